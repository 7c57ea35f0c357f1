// The 8-bit sprite blitters and the window enlargers. None of them checks
// bounds: callers pass rectangles that lie inside both images.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

struct Frame;
struct Palette16;

// Copies the destination rectangle startx..endx, starty..endy (inclusive) from
// spr, whose matching pixel is at startoffset. trans skips transparent pixels
// (the mask's zeros, or colour 0 without a mask); pal remaps; write_mask also
// copies the source opacity into destspr's mask, drawn or not.
void blitqel(Frame* spr, Frame* destspr, Palette16* pal, int32_t startoffset, int32_t startx,
             int32_t starty, int32_t endx, int32_t endy, int trans, int write_mask);
// The same with each source pixel a scale*scale block; (x, y) is where the
// source's top-left pixel lands.
void blitqelscaled(Frame* spr, Frame* destspr, Palette16* pal, int32_t x, int32_t y, int32_t startx,
                   int32_t starty, int32_t endx, int32_t endy, int trans, int write_mask,
                   int32_t scale);

// Enlarge a packed w*h image by zoom (1..16) into a buffer pitch pixels wide,
// with edge smoothing when smooth is 1 (and multistage zoom for 4, 6, 8, 9, 12, 16).
void smoothzoomblit_8_to_8bit(const uint8_t* srcbuffer, uint8_t* destbuffer, int w, int h,
                              int pitch, int zoom, int smooth, const RGBcolor* dummypal = nullptr);
void smoothzoomblit_8_to_32bit(const uint8_t* srcbuffer, RGBcolor* destbuffer, int w, int h,
                               int pitch, int zoom, int smooth, const RGBcolor* pal);
void smoothzoomblit_32_to_32bit(const RGBcolor* srcbuffer, RGBcolor* destbuffer, int w, int h,
                                int pitch, int zoom, int smooth,
                                const RGBcolor* dummypal = nullptr);
// 1 when it did the whole enlargement, 0 when the caller must do it.
int multismoothblit(int srcbitdepth, int destbitdepth, const void* srcbuffer, void* destbuffer,
                    int w, int h, int pitch, int zoom, int* smooth, const RGBcolor* pal);
