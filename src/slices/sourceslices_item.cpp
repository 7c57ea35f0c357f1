// The built-in item screen (kind 1) and item plank (kind 2): a box in box
// style 0 holding the three buttons over a three-column item grid, and a
// description bar in box style 1 at the bottom of the screen.
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/sourceslices_internal.h"
#include "slices/textslice.h"

using namespace sourceslices;

namespace {

// The plank's and the buttons' selection rectangles: the plank state sets
// what shows of them; their border colour never shows (no border).
void selection_rect_19(Slice* sl) {
    // The style is left alone. Colours of 0 and up are not UI codes, which are negative (UI colour
    // 0 is stored as -1), so 0 and 19 stay put when the game's UI colours change.
    ChangeRectangleSlice(sl, KEEP_STYLE, 0, 19, BORDERNONE);
}
void selection_rect_20(Slice* sl) {
    ChangeRectangleSlice(sl, KEEP_STYLE, 0, 20, BORDERNONE);
}

// The order is top, left, right, bottom: 4 at each side and none above or below, so a filling
// rectangle is 8 narrower than the button's grid cell.
constexpr Padding BUTTON_PADDING{0, 4, 4, 0};

// Row 1 keeps 16 free at the bottom, exactly the height of row 15, so the box ends where the
// description bar begins; changing one means changing the other. Row 14 starts at Y 8 because the
// button grid in row 4 is 8 high. Rows 5, 8 and 11 are direct children of that grid and so take
// its three columns in order; in each the rectangle precedes the text, which is therefore drawn
// over it.
constexpr TreeRow item_screen_rows[] = {
    {.num = 1, .parent = 0, .padding = {5, 8, 8, 16}, .fill = FillKind::yes},
    {.num = 2, .parent = 1, .type = slRectangle, .padding = {6, 6, 6, 5}, .fill = FillKind::yes,
     .type_props = box_style<0>},
    {.num = 3, .parent = 2, .type = slScroll, .fill = FillKind::yes,
     .type_props = keep_scroll},
    {.num = 4, .parent = 3, .type = slGrid, .size = {0, 8}, .fill = FillKind::horiz,
     .type_props = [](Slice* sl) { ChangeGridSlice(sl, 0, 3); }},
    {.num = 5, .parent = 4, .lookup = SL_ITEM_EXITBUTTON, .padding = BUTTON_PADDING, .fill = FillKind::yes},
    {.num = 6, .parent = 5, .type = slRectangle, .lookup = SL_PLANK_MENU_SELECTABLE, .fill = FillKind::yes,
     .type_props = selection_rect_20},
    {.num = 7, .parent = 5, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {56, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${EXIT}", COL_MENU_ITEM, NO, NO); }},
    {.num = 8, .parent = 4, .lookup = SL_ITEM_SORTBUTTON, .padding = BUTTON_PADDING, .fill = FillKind::yes},
    {.num = 9, .parent = 8, .type = slRectangle, .lookup = SL_PLANK_MENU_SELECTABLE, .fill = FillKind::yes,
     .type_props = selection_rect_20},
    {.num = 10, .parent = 8, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {56, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${SORT}", COL_MENU_ITEM, NO, NO); }},
    {.num = 11, .parent = 4, .lookup = SL_ITEM_TRASHBUTTON, .padding = BUTTON_PADDING, .fill = FillKind::yes},
    {.num = 12, .parent = 11, .type = slRectangle, .lookup = SL_PLANK_MENU_SELECTABLE, .fill = FillKind::yes,
     .type_props = selection_rect_20},
    {.num = 13, .parent = 11, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {64, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${TRASH}", COL_MENU_ITEM, NO, NO); }},
    {.num = 14, .parent = 3, .type = slGrid, .lookup = SL_ITEM_ITEMLIST, .pos = {0, 8}, .size = {0, 8},
     .fill = FillKind::horiz, .type_props = [](Slice* sl) { ChangeGridSlice(sl, 0, 3); }},
    {.num = 15, .parent = 0, .size = {0, 16}, .align_h = ALIGNRIGHT, .align_v = ALIGNBOTTOM,
     .anchor_h = ALIGNCENTER, .anchor_v = ALIGNBOTTOM, .padding = {0, 2, 2, 0}, .fill = FillKind::horiz},
    {.num = 16, .parent = 15, .type = slRectangle, .fill = FillKind::yes,
     .type_props = box_style<1>},
    {.num = 17, .parent = 16, .type = slText, .size = {56, 10}, .align_h = ALIGNCENTER, .align_v = ALIGNMIDDLE,
     .anchor_h = ALIGNCENTER, .anchor_v = ALIGNMIDDLE,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${DESC}", COL_TEXT, YES, NO); }},
};
// build_collection uses made[row.parent] unchecked, so a parent not yet built would read past the
// vector. A row put in the middle means renumbering the later rows and the parents that refer to
// them; a parent naming the wrong earlier row still compiles.
static_assert(rows_in_tree_order(item_screen_rows));

// Rows 3 and 4 sit at the left and right of the same holder, after the rectangle so that they are
// drawn over it. KEEP_COL leaves their colour alone, where the button captions set theirs.
constexpr TreeRow item_plank_rows[] = {
    // Each inventory slot gets a clone of row 1, which then fills its grid
    // cell whatever its own position and size.
    {.num = 1, .parent = 0, .lookup = SL_PLANK_HOLDER, .pos = {140, 70}, .size = {117, 8},
     .padding = {0, 4, 4, 0}},
    {.num = 2, .parent = 1, .type = slRectangle, .lookup = SL_PLANK_MENU_SELECTABLE, .fill = FillKind::yes,
     .type_props = selection_rect_19},
    {.num = 3, .parent = 1, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {56, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${ITEM}", KEEP_COL, NO, NO); }},
    {.num = 4, .parent = 1, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {48, 10},
     .align_h = ALIGNRIGHT, .anchor_h = ALIGNRIGHT,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${NUM}", KEEP_COL, NO, NO); }},
};
static_assert(rows_in_tree_order(item_plank_rows));

}  // namespace

void DEFAULT_ITEM_SCREEN(Slice* SL1) {
    // SL1 counts as row 0, so the box of row 1 and the bar of row 15 become its children.
    build_collection(SL1, item_screen_rows);
}

void DEFAULT_ITEM_PLANK(Slice* SL1) {
    build_collection(SL1, item_plank_rows);
}
