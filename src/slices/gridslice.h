// The Grid slice (type 7): equal cells, Rows by Cols, filled by the children in
// sibling order row by row; optional cell lines; when it clips, each child is
// clipped to its own cell.
#pragma once

#include <cstdint>

#include "slices/slices.h"

// Owned by the slice through SliceData.
struct GRIDSLICEDATA {
    // Non-zero: the outline and cell lines are drawn in UI colour 13.
    int32_t Show = NO;
    // Below 1 counts as 1 wherever the cells are measured.
    int32_t Rows = 1;
    int32_t Cols = 1;
};

// Fills type 7's entry of slice_type_hooks; SLICE_TYPES_INIT calls it.
void GRID_SLICE_INIT();

// Only NewSliceOfType calls it: always 1 x 1 cells, Show taken from dat.
Slice* NewGridSlice(Slice* parent, const GRIDSLICEDATA& dat);
// The record without a type check; null (logged) for a null slice.
GRIDSLICEDATA* GetGridSliceData(Slice* sl);
// rows and cols are set when above 0, show when above -2 (stored as given).
void ChangeGridSlice(Slice* sl, int32_t rows = 0, int32_t cols = 0, int32_t show = -2);

// ---- The hooks ------------------------------------------------------------------------
// The outline and each cell's top and left lines; only the cells whose lines
// can reach the page's clip rectangle are visited.
void DrawGridSlice(Slice* sl, int32_t page);
void DisposeGridSlice(Slice* sl);
void CloneGridSlice(Slice* src, Slice* clone);
void SaveGridSlice(Slice* sl, RELOAD::NODE* node);
void LoadGridSlice(Slice* sl, RELOAD::NODE* node);
// The child's cell less the grid's padding is its support; rows go on below
// the grid beyond Rows.
void GridChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly);
// Clipping: each child inside its cell, and none beyond Rows x Cols.
void GridChildDraw(Slice* sl, int32_t page);
