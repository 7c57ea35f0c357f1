// Slice trees as RELOAD node trees, for the slice collection files
// ("slicetree_<kind>_<n>.reld", ".slice") that tests put into fixture games:
// the common properties, then the type's own, then the children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/item_collections.h"
#include "support/reload_writer.h"

namespace qeltest {

// slice_node (a shown slice of a type at a place) is item_collections.h's.
// A Rectangle without a style, background colour code bg, no border.
ReloadNode rect_node(int64_t lookup, int x, int y, int w, int h, int bg);
// A Text slice showing s in colour code col (0: the default).
ReloadNode text_node(int64_t lookup, int x, int y, const std::string& s, int col = 0);
// A Select slice showing child index.
ReloadNode select_node(int64_t lookup, int x, int y, int w, int h, int index = 0);
// Appends the children under a "children" node; returns parent.
ReloadNode& with_children(ReloadNode& parent, std::vector<ReloadNode> children);

}  // namespace qeltest
