// What the builders of the built-in slice collections share: the engine
// lookup codes their trees carry, colour codes by UI colour, and one row of a
// tree as the screens' tables give it. Only the sourceslices modules include it.
#pragma once

#include <cstdint>
#include <span>

#include "foundation/numbers.h"
#include "gamedata/uicolors.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/sourceslices.h"

namespace sourceslices {

// ---- Colour codes ---------------------------------------------------------------------------
// A slice stores UI colour n as the code -n - 1, so that it follows later
// changes of the game's UI colours.
constexpr int32_t ui_code(int32_t slot) {
    return -slot - 1;
}
constexpr int32_t COL_BACKGROUND = ui_code(UI_BACKGROUND);
constexpr int32_t COL_MENU_ITEM = ui_code(UI_MENU_ITEM);
constexpr int32_t COL_SELECTED_DISABLED = ui_code(UI_SELECTED_DISABLED);
constexpr int32_t COL_HIGHLIGHT_A = ui_code(UI_HIGHLIGHT_A);
constexpr int32_t COL_HIGHLIGHT_B = ui_code(UI_HIGHLIGHT_B);
constexpr int32_t COL_TEXT = ui_code(UI_TEXT);
constexpr int32_t COL_SPELL_DESCRIPTION = ui_code(15);  // "Spell description"
constexpr int32_t COL_MONEY = ui_code(16);              // "Money"

// The Change operations' keep values for a colour and a box style.
constexpr int32_t KEEP_COL = -99;
constexpr int32_t KEEP_STYLE = -2;

// Type properties many rows share.
template <int32_t STYLE>
void box_style(Slice* sl) {
    ChangeRectangleSlice(sl, STYLE);
}
// Style and check depth stay the Scroll's defaults.
inline void keep_scroll(Slice* sl) {
    ChangeScrollSlice(sl);
}

// ---- Rows -----------------------------------------------------------------------------------
enum class FillKind : uint8_t { no, yes, horiz, vert };

struct Padding {
    int32_t top = 0, left = 0, right = 0, bottom = 0;
};

// One slice of a built-in tree, in the columns of the screens' tables; a
// field left out is an empty cell, the default of a new slice. Row 0 is the
// given slice; rows are numbered from 1 in tree order, and a parent is always
// an earlier row. The type properties go through the type's Change operation
// with keep values for what the row leaves out; null: none.
struct TreeRow {
    int32_t num = 0;
    int32_t parent = 0;
    int32_t type = slContainer;
    int32_t lookup = 0;
    XYPAIR pos = {};
    XYPAIR size = {};
    ALIGNTYPE align_h = ALIGNLEFT, align_v = ALIGNTOP;
    ALIGNTYPE anchor_h = ALIGNLEFT, anchor_v = ALIGNTOP;
    Padding padding = {};
    FillKind fill = FillKind::no;
    bool clip = false;  // turned on; false leaves the type's default
    void (*type_props)(Slice* sl) = nullptr;
};

// For the tables: rows numbered 1, 2, ... in order, each parent before its child.
constexpr bool rows_in_tree_order(std::span<const TreeRow> rows) {
    for (size_t i = 0; i < rows.size(); i++)
        if (rows[i].num != static_cast<int32_t>(i + 1) || rows[i].parent < 0 ||
            rows[i].parent >= rows[i].num)
            return false;
    return true;
}

// The first step of every builder: sl takes a parentless Container's type,
// data and hooks and fills its parent; nothing else of it changes.
void become_collection_root(Slice* sl);
// The second: a new slice of the row's type with its lookup code and
// properties, its type properties set, appended as the parent's last child.
// Null, making nothing, when memory runs out or the parent is null.
Slice* append_row(Slice* parent, const TreeRow& row);
// Both steps for a tree given whole as rows: root, then every row in order.
void build_collection(Slice* root, std::span<const TreeRow> rows);

}  // namespace sourceslices
