// The Text slice (type 5): every caption, menu line, text-box body and prompt.
// Two renderers: a plain one of 8-pixel character cells and 10-pixel lines
// that can show a window of the lines, and the markup renderer of the
// graphics core (proportional fonts, inline tags). Both show a blinking
// insert cursor for the string editors. The slice's height, and unless it
// wraps its width, follow the text.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "slices/slices.h"

namespace RELOAD {
struct NODE;
}

struct TextSliceData {
    // Colour codes (0..255 palette index, -1..-54 UI colour). Col 0 is the UI
    // colour "Text"; BgCol 0 is transparent.
    int32_t Col = 0;
    int32_t BgCol = 0;
    // Outlined text: the plain renderer's outlined print, font 1 for markup.
    int32_t Outline = NO;
    std::string S;       // newlines split lines
    std::string S_Orig;  // the plank menus' text before expansion; not drawn or saved
    int32_t Wrap = NO;   // wrap to the slice's width
    int32_t Use_Render_Text = NO;
    // The insert cursor: a 0-based byte offset into S, shown when Show_Insert.
    int32_t Insert = 0;
    int32_t Show_Insert = NO;
    // The cursor's blink phase (0 or 1), flipped by every draw.
    int32_t Insert_Tog = 0;
    // The plain renderer's window of lines: the first shown (raised to 0 when
    // drawn) and how many at most (-1 all). Line_Count is what its layout found.
    int32_t First_Line = 0;
    int32_t Line_Limit = -1;
    int32_t Line_Count = 0;
};

// A new Text slice under parent with a copy of dat, as wide as S in font 0
// (markup and newlines counted) and 0 high until it is updated or drawn.
Slice* NewTextSlice(Slice* parent, const TextSliceData& dat);
void DrawTextSlice(Slice* sl, int32_t page);
void DisposeTextSlice(Slice* sl);
// Copies S, Col, Outline, Wrap and BgCol.
void CloneTextSlice(Slice* sl, Slice* cl);
void SaveTextSlice(Slice* sl, RELOAD::NODE* node);
// Reads the text's properties, then re-measures the slice.
void LoadTextSlice(Slice* sl, RELOAD::NODE* node);

// The string that means "keep the text" to ChangeTextSlice: the bytes 1 and 255.
extern const std::string TEXT_SLICE_KEEP;
// Sets what is not a keep value, then re-measures: s TEXT_SLICE_KEEP, col
// -99 and below, outline and wrap -2 and below, bgcol below 0 (so a UI colour
// cannot be a background this way) keep.
void ChangeTextSlice(Slice* sl, const std::string& s = TEXT_SLICE_KEEP, int32_t col = -99,
                     int32_t outline = -2, int32_t wrap = -2, int32_t bgcol = -1);
// Re-measures the slice after its text or flags changed.
void UpdateTextSlice(Slice* sl);
// The record without a type check; null (logged) for a null slice.
TextSliceData* GetTextSliceData(Slice* sl);
// A copy of S; "" for a null slice (logged) or another type (level 5).
std::string GetTextSliceString(Slice* sl);
// Where the markup renderer puts character charnum (from 1) of S, relative to
// the slice's top-left corner; (0, 0) for a null slice or record.
XYPAIR TextSliceCharPos(Slice* sl, int32_t charnum);
// The plain renderer's lines; sets Line_Count. A wrapping slice of width 7 or
// less wraps to what is left of the page right of its X, at least 1 character.
void WrapTextSlice(Slice* sl, std::vector<std::string>& lines);
// The markup renderer's right margin (an x coordinate on the page): the
// slice's width plus xoffset when wrapping (the page width for a width of 7
// or less), else no margin.
int32_t TextSliceRenderTextWide(Slice* sl, const TextSliceData* dat, int32_t xoffset);
// A plainly rendered slice's height: 10 pixels a line, at most Line_Limit lines.
void UpdateTextSliceHeight(Slice* sl, const std::vector<std::string>& lines);
