// The slice editor's property screen and what the tree menu uses of it: the
// types a slice may be made as, the consistency rules between a slice's fill
// and cover-children settings, the arrow-key coordinate editor and the
// slice-type picker. The property screen itself (SLICE_EDIT_DETAIL) opens
// nothing yet. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

struct Slice;
struct SLICEEDITSTATE;

// The slice types an editor may make and that make no slice forbidden:
// Container, Sprite, Text, Rectangle, Line, Ellipse, Scroll, Select, Grid,
// Panel, and while a privileged editor runs also Layout. Each editor's main
// loop cuts it back to the first ten (adding Layout when privileged) and
// leaves it as it found it, so an outer editor keeps its own list.
extern std::vector<int32_t> EDITABLE_SLICE_TYPES;

// The property screen of sl in the editor ses, whose tree's root is edslice.
// Does nothing yet.
void SLICE_EDIT_DETAIL(SLICEEDITSTATE& ses, Slice* edslice, Slice* sl);

// After the property at dataptr of sl changed (its Width, Height, Fill,
// FillMode, CoverChildren or SliceType; any other address changes nothing):
// a slice never both fills and covers its children along one axis.
void SLICE_EDIT_UPDATES(Slice* sl, const void* dataptr);
// Removes the horizontal or vertical part of a set Fill (X or Y becomes 0).
void DISABLE_HORIZ_FILL(Slice* sl);
void DISABLE_VERT_FILL(Slice* sl);

// The modal arrow-key editor of x and y (focussl's X and Y, or its Width and
// Height), drawing rootsl's tree with ants around focussl while show_ants;
// held arrows step 1 a tick, 10 with Shift, without bounds. Ends on cancel,
// Enter or Space.
void SLICE_EDITOR_XY(int32_t& x, int32_t& y, Slice* focussl, Slice* rootsl, bool& show_ants);

// The choice of one of allowed_types, starting on slice_type; YES (and the
// type stored in slice_type) when one was chosen.
bool SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(int32_t& slice_type, const std::vector<int32_t>& allowed_types);
