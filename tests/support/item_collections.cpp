/*
 * Builds the item screen's slice trees in memory as ReloadNode values. slice_node() writes the
 * fields common to the slices, with_children() hangs finished nodes under a parent, and the two
 * collection functions combine these into whole trees. Nodes are passed by value and moved into
 * their parent, so a subtree must be complete before it is attached.
 */
#include "support/item_collections.h"

#include <utility>
#include <vector>

namespace qeltest {

namespace {

// The lookup codes of the item screen's collections.
constexpr int64_t ITEMLIST = -102010, EXITBUTTON = -102011, SORTBUTTON = -102012, TRASHBUTTON = -102013;
// Buttons and planks give this code to both their rectangle and their text.
constexpr int64_t SELECTABLE = -102014;

// The child slices go into one "children" node, added after the fields n already has.
ReloadNode with_children(ReloadNode n, std::vector<ReloadNode> children) {
    ReloadNode list("children");
    for (ReloadNode& c : children) list.add(std::move(c));
    n.add(std::move(list));
    return n;
}

ReloadNode button(int64_t lookup, int x, const std::string& caption) {
    return with_children(slice_node("Container", lookup, x, 170, 60, 10),
                         {slice_node("Rectangle", SELECTABLE, 0, 0, 60, 10), text_slice_node(caption, SELECTABLE)});
}

}  // namespace

ReloadNode slice_node(const std::string& type, int64_t lookup, int x, int y, int w, int h) {
    ReloadNode n("");
    n.add(ReloadNode("vis").integer(-1));
    // A lookup of 0 means none, and the node is then left out altogether.
    if (lookup) n.add(ReloadNode("lookup").integer(lookup));
    n.add(ReloadNode("x").integer(x)).add(ReloadNode("y").integer(y));
    n.add(ReloadNode("w").integer(w)).add(ReloadNode("h").integer(h));
    n.add(ReloadNode("type").text(type));
    return n;
}

ReloadNode text_slice_node(const std::string& s, int64_t lookup) {
    return slice_node("Text", lookup, 0, 0, 8, 10).add(ReloadNode("s").text(s));
}

ReloadNode item_screen_collection(int slots, bool with_list) {
    std::vector<ReloadNode> parts;
    // Rounds up to whole rows of three: 7 slots give 3 rows and a grid 60 high, while 0 slots give
    // no rows.
    const int rows = (slots + 2) / 3;
    if (with_list)
        parts.push_back(slice_node("Grid", ITEMLIST, 0, 0, 240, 20 * rows)
                            .add(ReloadNode("cols").integer(3))
                            .add(ReloadNode("rows").integer(rows)));
    parts.push_back(button(EXITBUTTON, 0, "${EXIT}"));
    parts.push_back(button(SORTBUTTON, 80, "${SORT}"));
    parts.push_back(button(TRASHBUTTON, 160, "${TRASH}"));
    parts.push_back(text_slice_node("${DESC}"));
    return with_children(slice_node("Container", 0, 0, 0, 320, 200), std::move(parts));
}

ReloadNode item_plank_collection() {
    return with_children(slice_node("Container", 0, 0, 0, 80, 20),
                         {slice_node("Rectangle", SELECTABLE, 0, 0, 80, 20),
                          text_slice_node("${ITEM}${NUM}", SELECTABLE)});
}

}  // namespace qeltest
