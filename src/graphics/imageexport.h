// Writing an 8-bit Frame or a 32-bit Surface to an image file whose format
// follows the file's extension: BMP (24, 8 or 4 bits), PNG (paletted or RGB)
// and GIF (one still image). An 8-bit image takes its colours from a master
// palette of 256 entries, through a Palette16 when it is a 16-colour sprite
// (its pixels are then Palette16 indices). Failures are logged; only the PNG
// writers answer whether they succeeded.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/frame.h"
#include "graphics/gifpalette.h"
#include "graphics/palette16.h"
#include "graphics/surface.h"

// The engine's name for the GIF writer's palette record.
using GIFPALETTE = GifPalette;

// ---- By extension ----------------------------------------------------------------------
// BMP, PNG and GIF; anything else is logged and nothing is written.
void FRAME_EXPORT_IMAGE(Frame* fr, const std::string& filename, const RGBcolor* masterpal,
                        Palette16* pal = nullptr);
// The same with the shown palette (INTPAL) as master palette.
void SURFACE_EXPORT_IMAGE(Surface* surf, const std::string& filename);

// ---- BMP ---------------------------------------------------------------------------------
// 4 bits with a Palette16; a Surface-backed Frame as its Surface; else 8 bits.
void FRAME_EXPORT_BMP(const std::string& filename, Frame* fr, const RGBcolor* masterpal,
                      Palette16* pal = nullptr);
// 32-bit as 24 bits; an 8-bit view of a Frame as that Frame in 8 bits.
void SURFACE_EXPORT_BMP(const std::string& filename, Surface* surf, const RGBcolor* masterpal);
void SURFACE_EXPORT_BMP24(const std::string& filename, Surface* surf);
void FRAME_EXPORT_BMP8(const std::string& filename, Frame* fr, const RGBcolor* masterpal);
void FRAME_EXPORT_BMP4(const std::string& filename, Frame* fr, const RGBcolor* masterpal,
                       Palette16* pal);

// ---- PNG ---------------------------------------------------------------------------------
// fast: a deflate window of 512 bytes instead of 4096. True when written.
bool FRAME_EXPORT_PNG(Frame* fr, const std::string& filename, const RGBcolor* masterpal,
                      Palette16* pal = nullptr, bool fast = false);
// 32-bit: RGB (LodePNG picks the smallest lossless colour type). 8-bit:
// paletted, 256 entries or the Palette16's colours, 4 bits deep for 16 or fewer.
bool SURFACE_EXPORT_PNG(Surface* surf, const std::string& filename, const RGBcolor* masterpal,
                        Palette16* pal = nullptr, bool fast = false);

// ---- GIF ---------------------------------------------------------------------------------
// With transparent, index 0 is the GIF's transparent colour; without, pixels
// of index 0 are written as its twin and stay opaque.
void FRAME_EXPORT_GIF(Frame* fr, const std::string& filename, const RGBcolor* masterpal,
                      Palette16* pal = nullptr, bool transparent = false);
void SURFACE_EXPORT_GIF(Surface* surf, const std::string& filename, bool dither = false);
// The master palette at 8 bits, or the Palette16's colours plus, below 256
// of them, one more entry repeating colour 0, at the depth they need.
void GIFPALETTE_FROM_PAL(GIFPALETTE& gpal, const RGBcolor* masterpal, const Palette16* pal = nullptr);
// The bits that index n colours: 0 for 0 or 1, 1 for 2, 5 for 17, 8 for 256.
int32_t BITDEPTH_NEEDED(int32_t n);
