// Colour matching: the nearest master-palette entry to a colour, mapping a
// foreign palette onto the master palette, converting 32-bit Surfaces to
// 8-bit Frames (nearest colour or dithered), and importing any image file as
// an 8-bit Frame in the master palette. Index 0 is the Frames' transparent
// colour, so the import never chooses it for a visible pixel.
//
// The distance is the red-mean weighted one, in 32-bit integer arithmetic:
// with rmean = (r1 + r2) >> 1 and dr, dg, db the differences,
//   (((512 + rmean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rmean) * db * db) >> 8)
// It is 0 exactly for equal colours. Palettes are 256 entries (0 to 255).
#pragma once

#include <cstdint>
#include <string>

#include "graphics/frame.h"
#include "graphics/surface.h"

struct QUANTIZEOPTIONS {
    int32_t FIRSTINDEX = 0;  // lowest index a converted pixel may take
    // The colour that becomes index 0, compared as a whole 32-bit value with
    // the pixel's colour with its alpha byte cleared: one with an alpha byte
    // matches nothing (all ones is the usual "none").
    RGBcolor TRANSPARENCY = {0xFFFFFFFFu};
    bool DITHER = false;
};

// The nearest entry of pal to (RED, GREEN, BLUE) among FIRSTINDEX .. 255,
// skipping AVOIDCOL; the lowest index of equally near ones, an exact match
// ending the search. INDEXHINT (-1 for none) is tried first and answered when
// it holds exactly that colour. RED is held to 0..255 only for rmean. 0 when
// FIRSTINDEX is above 255.
int32_t NEARCOLOR(const RGBcolor* pal, int32_t RED, int32_t GREEN, int32_t BLUE,
                  int32_t FIRSTINDEX = 0, int32_t INDEXHINT = -1, int32_t AVOIDCOL = -1);
// The nearest entry to the colour of entry INDEX (itself, or a lower twin,
// when INDEX >= FIRSTINDEX).
int32_t NEARCOLOR(const RGBcolor* pal, int32_t INDEX, int32_t FIRSTINDEX = 0);
int32_t COLOR_DISTANCE(const RGBcolor* pal, int32_t INDEX1, int32_t INDEX2);
// mapping[i] = the master entry nearest to inputpal[i], for i from 0 to the
// smaller of the two sizes minus one; the old mapping[i] is the hint.
void FIND_PALETTE_MAPPING(const RGBcolor* inputpal, int32_t inputsize, const RGBcolor* masterpal,
                          int32_t* mapping, int32_t mappingsize, int32_t FIRSTINDEX = 0);

// A new 8-bit Frame of surf's size, by the threshold rule (or dithered and
// then the threshold rule without matching). Consumes surf: its reference is
// released and the pointer cleared, also on failure. Null for an 8-bit Surface.
Frame* QUANTIZE_SURFACE(Surface*& surf, const RGBcolor* pal, const QUANTIZEOPTIONS& options);
// Per pixel of the 32-bit surf into fr (same size), row by row: 0 for the
// transparency colour or alpha 0; else with quantizing the nearest colour
// from FIRSTINDEX, without it the byte already there stays.
void QUANTIZE_SURFACE_THRESHOLD(Surface* surf, Frame* fr, const RGBcolor* pal,
                                const QUANTIZEOPTIONS& options, bool quantizing);

// Any importable file through a 32-bit Surface; null on failure.
Frame* IMAGE_IMPORT_AS_FRAME_QUANTIZED(const std::string& filename, const RGBcolor* pal,
                                       const QUANTIZEOPTIONS& options);
// A new Frame in masterpal: a paletted file through its own palette mapped
// onto masterpal from index 1 (index 0 kept when KEEP_COL0), anything else
// quantized from index 1 with TRANSPARENCY. Null when the file is refused.
Frame* IMAGE_IMPORT_AS_FRAME_8BIT(const std::string& filename, const RGBcolor* masterpal,
                                  bool KEEP_COL0 = true, RGBcolor TRANSPARENCY = {0});

// ---- Matching many colours against one palette --------------------------------------
// NEARCOLOR(pal, r, g, b, firstindex, -1, -1) for colours 0..255 per channel,
// with identical answers, for many colours: the entries sit in a grid of
// 8 x 8 x 8 cells, and cells are visited outward from the colour's own while
// their nearest corner alone (4 dg^2 + 2 dr^2 + 2 db^2, which the distance
// never undercuts) costs no more than the best so far.
class NearColorSearch {
  public:
    NearColorSearch(const RGBcolor* pal, int32_t firstindex);
    // near: an index likely to be close (the last answer), or -1; it only
    // makes the search shorter.
    int32_t find(uint8_t r, uint8_t g, uint8_t b, int32_t near = -1) const;

  private:
    static constexpr int kCells = 8, kShift = 5;  // cells of 32 values a side
    static int cell_of(int r, int g, int b) {
        return ((g >> kShift) * kCells + (r >> kShift)) * kCells + (b >> kShift);
    }
    struct Entry {
        int32_t r, g, b, index;
    };
    Entry entries_[256];  // grouped by cell
    int16_t cell_start_[kCells * kCells * kCells + 1];
    Entry by_index_[256];
    int32_t first_ = 0;
};
