// Rotation and zoom of Surfaces: a new Surface showing a source turned by any
// angle and scaled by separate factors in x and y, mirrored for negative
// factors, with optional bilinear smoothing of 32-bit sources. Positions are
// 16.16 fixed point throughout; float-to-integer conversions truncate.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

// A new Surface of src's format (the caller releases it with
// gfx_surfaceDestroy), or null when src is null or the Surface cannot be
// made. angle is in degrees; |angle| <= 0.001 counts as no rotation. A
// factor's sign only mirrors, its size is at least 0.001. smooth matters only
// for 32-bit sources. The result has two spare rows below its height, and
// every pixel that no source pixel reaches is 0.
Surface* rotozoomSurface(Surface* src, double angle, double zoomx, double zoomy, int smooth);
// The size rotozoomSurface gives; rotated results always have even sides.
void rotozoomSurfaceSize(int width, int height, double angle, double zoomx, double zoomy,
                         int* dstwidth, int* dstheight);
// The same, also giving sin and cos of the angle times the zooms (both left
// unset when there is no rotation).
void _rotozoomSurfaceSizeTrig(int width, int height, double angle, double zoomx, double zoomy,
                              int* dstwidth, int* dstheight, double* canglezoom,
                              double* sanglezoom);
// Both factors become max(|factor|, 0.001).
void _normaliseZoom(double& zoomx, double& zoomy);
// A new Surface turned by quarter turns clockwise (negative counts
// anticlockwise); a null src is reported and gives null.
Surface* rotateSurface90Degrees(Surface* src, int numClockwiseTurns);

// The drawing steps. dst must already have its final size. The zooms answer
// -1 (and draw nothing) when their position tables cannot be allocated.
int _zoomSurfaceRGBA(Surface* src, Surface* dst, int flipx, int flipy, int smooth);
int _zoomSurfaceY(Surface* src, Surface* dst, int flipx, int flipy);
// (cx, cy) is the destination's centre; isin and icos step the source
// position per destination pixel, in 16.16.
void _transformSurfaceRGBA(Surface* src, Surface* dst, int cx, int cy, int isin, int icos,
                           int flipx, int flipy, int smooth);
void _transformSurfaceY(Surface* src, Surface* dst, int cx, int cy, int isin, int icos, int flipx,
                        int flipy);
