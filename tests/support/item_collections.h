// Slice collections of the item screen written node by node after the slice
// document's node table (vis, lookup, x, y, w, h, type, the type's own nodes,
// children), for the item screen's tests and benchmark.
#pragma once

#include <cstdint>
#include <string>

#include "support/reload_writer.h"

namespace qeltest {

// A slice node of the given type, shown, at (x, y) and w x h.
ReloadNode slice_node(const std::string& type, int64_t lookup, int x, int y, int w, int h);
// A Text slice node holding s.
ReloadNode text_slice_node(const std::string& s, int64_t lookup = 0);

// Kind 1: a Grid (lookup item_itemlist, 3 columns of 80 x 20 cells, enough
// rows for slots), the exit, sort and trash buttons (a selectable rectangle
// and text each, under the button's lookup) at y 170 and a "${DESC}" text.
// Without with_list the grid is left out.
ReloadNode item_screen_collection(int slots, bool with_list = true);
// Kind 2: an 80 x 20 plank, a selectable rectangle behind the selectable
// text "${ITEM}${NUM}".
ReloadNode item_plank_collection();

}  // namespace qeltest
