// Slice trees as RELOAD node trees, for the slice collection files
// ("slicetree_<kind>_<n>.reld", ".slice") that tests put into fixture games:
// the common properties in the order the slice node table writes them, then
// the type's own, then the children.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/reload_writer.h"

namespace qeltest {

// A visible slice of a type name ("Container", "Rectangle", ...): "lookup"
// (when not 0), "x", "y" (when not 0), "w", "h", "vis", "type".
ReloadNode slice_node(const std::string& type, int64_t lookup = 0, int x = 0, int y = 0, int w = 0, int h = 0);
// A Rectangle without a style, background colour code bg, no border.
ReloadNode rect_node(int64_t lookup, int x, int y, int w, int h, int bg);
// A Text slice showing s in colour code col (0: the default).
ReloadNode text_node(int64_t lookup, int x, int y, const std::string& s, int col = 0);
// A Select slice showing child index.
ReloadNode select_node(int64_t lookup, int x, int y, int w, int h, int index = 0);
// Appends the children under a "children" node; returns parent.
ReloadNode& with_children(ReloadNode& parent, std::vector<ReloadNode> children);

}  // namespace qeltest
