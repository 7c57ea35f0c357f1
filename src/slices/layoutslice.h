// The Layout slice (type 12): its children flow into rows like words into
// lines, rows growing along a primary direction and following each other
// along a secondary one. The whole flow is laid out again each time the
// children are refreshed or drawn; a Layout slice draws nothing itself.
#pragma once

#include <cstdint>
#include <vector>

#include "slices/slices.h"

// Owned by the slice through SliceData; the defaults are a new slice's.
// Directions number 0 up, 1 right, 2 down, 3 left; a direction outside 0..3
// is taken by its low two bits (the stored value stays). Alignments are
// absolute: 0 left or top, 1 middle, 2 right or bottom.
struct LayoutSliceData {
    int32_t Primary_Dir = 1;
    int32_t Secondary_Dir = 2;
    int32_t Primary_Padding = 0;    // between neighbours in a row
    int32_t Secondary_Padding = 0;  // between rows
    int32_t Skip_Hidden = NO;       // hidden children take no place and are not placed
    int32_t Min_Row_Breadth = 0;
    int32_t Justified = NO;  // rows of two or more are spread to fill the row
    int32_t Last_Row_Justified = NO;
    ALIGNTYPE Cell_Alignment = ALIGNLEFT;  // a child across its row
    ALIGNTYPE Row_Alignment = ALIGNLEFT;   // an unjustified row along the primary axis
    // The spacing of the last justified row of the current refresh.
    double _Previous_Row_Spacing = 0.0;

    // Puts the two directions on different axes: on the same axis the
    // secondary one becomes 0 (up) for a horizontal primary axis, else 1.
    void Validate();
    // sl, or with Skip_Hidden the first visible slice from sl on along the
    // sibling chain (null when none is).
    Slice* SkipForward(Slice* sl) const;
    // Lays out the row that starts at first: offsets gets each child's offset
    // along the primary axis (axis 0 x, 1 y; sign 1 or -1), breadth the row's
    // extent across it.
    void SpaceRow(Slice* par, Slice* first, int32_t axis, int32_t sign,
                  std::vector<int64_t>& offsets, int64_t& breadth);
};

// Fills type 12's entry of slice_type_hooks; SLICE_TYPES_INIT calls it.
void LAYOUT_SLICE_INIT();

// Only NewSliceOfType calls it.
Slice* NewLayoutSlice(Slice* parent, const LayoutSliceData& dat);
// The record without a type check; null (not logged) for a null slice.
LayoutSliceData* GetLayoutSliceData(Slice* sl);

// ---- The hooks ------------------------------------------------------------------------
// Places every child the flow takes (and sizes the filling ones).
void LayoutChildrenRefresh(Slice* par);
void DisposeLayoutSlice(Slice* sl);
void CloneLayoutSlice(Slice* src, Slice* clone);
void SaveLayoutSlice(Slice* sl, RELOAD::NODE* node);
void LoadLayoutSlice(Slice* sl, RELOAD::NODE* node);
