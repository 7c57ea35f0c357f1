#include "support/slice_nodes.h"

namespace qeltest {

ReloadNode rect_node(int64_t lookup, int x, int y, int w, int h, int bg) {
    ReloadNode n = slice_node("Rectangle", lookup, x, y, w, h);
    if (bg) n.add(ReloadNode("bg").integer(bg));
    n.add(ReloadNode("border").integer(-2));  // BORDERNONE
    return n;
}

ReloadNode text_node(int64_t lookup, int x, int y, const std::string& s, int col) {
    ReloadNode n = slice_node("Text", lookup, x, y, 8 * static_cast<int>(s.size()), 8);
    n.add(ReloadNode("s").text(s));
    if (col) n.add(ReloadNode("col").integer(col));
    return n;
}

ReloadNode select_node(int64_t lookup, int x, int y, int w, int h, int index) {
    ReloadNode n = slice_node("Select", lookup, x, y, w, h);
    n.add(ReloadNode("index").integer(index));
    return n;
}

ReloadNode& with_children(ReloadNode& parent, std::vector<ReloadNode> children) {
    ReloadNode kids("children");
    for (ReloadNode& c : children) kids.add(std::move(c));
    parent.add(std::move(kids));
    return parent;
}

}  // namespace qeltest
