// The plain shapes drawn in a slice's rectangle: Rectangle (type 3: a box
// background with an optional border, behind every menu and text box), Line
// (type 13: from the top-left to the bottom-right corner) and Ellipse (type 8).
//
// Colours are codes: 0..255 a master-palette index, -1..-54 a UI colour
// (COLORINDEX resolves them when drawn, so a slice follows later changes of
// the UI colours). Each slice owns its data record through SliceData.
#pragma once

#include <cstdint>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "gamedata/boxes.h"
#include "slices/slices.h"

struct Frame;
namespace RELOAD {
struct NODE;
}

// ---- Rectangle ---------------------------------------------------------------------
struct RectangleSliceData {
    int32_t FgCol = 0;  // the border's colour
    // BORDERNONE, BORDERLINE, or a box style whose border sprite set draws the
    // border; BORDERUNDEF only means "keep" to ChangeRectangleSlice.
    int32_t Border = BORDERLINE;
    // A RECTTRANSTYPES; TRANSUNDEF only means "keep".
    int32_t Translucent = TRANSOPAQUE;
    // Percentage of stippled pixels (fuzzy) or the opacity (blended).
    int32_t FuzzFactor = 50;
    int32_t Fuzz_Stationary = NO;  // the stipple stays put on the screen
    int32_t Fuzz_Zoom = 1;         // the stipple's grain
    int32_t BgCol = 0;
    // A box style 0..14, whose colours and border replace BgCol, FgCol and
    // Border when it is applied; -1 none.
    int32_t Style = -1;
    // The style has been applied: its colours are looked up once, not on every draw.
    int32_t Style_Loaded = NO;
    // Draw the border from the sprite set Raw_Box_Border instead of Border.
    int32_t Use_Raw_Box_Border = NO;
    int32_t Raw_Box_Border = 0;
};

// Constructor: a new Rectangle slice under parent holding a copy of dat; its
// size is left as NewSlice made it. Null when memory runs out.
Slice* NewRectangleSlice(Slice* parent, const RectangleSliceData& dat);
void DrawRectangleSlice(Slice* sl, int32_t page);
void DisposeRectangleSlice(Slice* sl);
void CloneRectangleSlice(Slice* sl, Slice* cl);
void SaveRectangleSlice(Slice* sl, RELOAD::NODE* node);
void LoadRectangleSlice(Slice* sl, RELOAD::NODE* node);
// The record without a type check; null (logged) for a null slice.
RectangleSliceData* GetRectangleSliceData(Slice* sl);
// Copies the box style's colours and border into the record (a style beyond
// the last is logged as "bad rect style N" and changes nothing); either way
// the style counts as applied, so a bad one is not retried until changed.
void UpdateRectangleSliceStyle(RectangleSliceData* dat);
// Each argument keeps its property at these values: style -2 and below
// (-1 removes the style, keeping its colours), bgcol and fgcol -99 and below,
// border -3 and below, translucent -1, fuzzfactor 0 and below, raw_box_border
// -3 and below (-2 and -1 stand for the border argument). A colour, border or
// raw border ends the style; a style given with them wins.
void ChangeRectangleSlice(Slice* sl, int32_t style = -2, int32_t bgcol = -99, int32_t fgcol = -99,
                          int32_t border = BORDERUNDEF, int32_t translucent = TRANSUNDEF,
                          int32_t fuzzfactor = 0, int32_t raw_box_border = -3);

// ---- Line --------------------------------------------------------------------------
struct LineSliceData {
    int32_t Col = 0;
    void SetColor(int32_t col) { Col = col; }
};

Slice* NewLineSlice(Slice* parent, const LineSliceData& dat);
// A solid line from the screen position to the screen position plus the
// size (both ends drawn; a negative size goes left or up).
void DrawLineSlice(Slice* sl, int32_t page);
void DisposeLineSlice(Slice* sl);
void CloneLineSlice(Slice* sl, Slice* cl);
void SaveLineSlice(Slice* sl, RELOAD::NODE* node);
void LoadLineSlice(Slice* sl, RELOAD::NODE* node);
// The record without a type check or log line.
LineSliceData* GetLineSliceData(Slice* sl);

// ---- Ellipse -----------------------------------------------------------------------
struct ELLIPSESLICEDATA {
    int32_t BorderCol = 0;
    int32_t FillCol = 0;  // 0: hollow
    // The rendering the slice keeps (owned; null until first drawn) and what it
    // was rendered for: it is redrawn only when the size or a colour changes.
    XYPAIR Last_Draw_Size;
    int32_t Last_Draw_BorderCol = 0;
    int32_t Last_Draw_FillCol = 0;
    ::Frame* Frame = nullptr;
};

Slice* NewEllipseSlice(Slice* parent, const ELLIPSESLICEDATA& dat);
// Fills the slice's rectangle (a negative size counts from the other side).
void DrawEllipseSlice(Slice* sl, int32_t page);
void DisposeEllipseSlice(Slice* sl);
// Copies the colours; the clone renders its own image.
void CloneEllipseSlice(Slice* sl, Slice* cl);
void SaveEllipseSlice(Slice* sl, RELOAD::NODE* node);
void LoadEllipseSlice(Slice* sl, RELOAD::NODE* node);
// A negative colour keeps the current one.
void ChangeEllipseSlice(Slice* sl, int32_t bordercol = -1, int32_t fillcol = -1);
