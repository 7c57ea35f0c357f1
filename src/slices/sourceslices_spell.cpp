// The built-in spell screen (kind 5), spell-list plank (kind 6) and spell
// plank (kind 7): a fuzzy box with the spell lists and the hero's name above
// the spell grid and its description lines. No screen of the player asks for
// these kinds; a game's scripts may.
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/sourceslices_internal.h"
#include "slices/textslice.h"

using namespace sourceslices;

namespace {

// A line 1 pixel high across its part.
void description_line(Slice* sl) {
    // Rows 22 and 24 of the spell screen share this and set the height of 1 themselves; the helper
    // gives just colour and border. The description colour goes in the first colour argument,
    // whereas the highlight helpers below use the second.
    ChangeRectangleSlice(sl, KEEP_STYLE, COL_SPELL_DESCRIPTION, 0, BORDERLINE);
}
// Used by the sample cell of the spell grid, row 20, and by the spell plank's rectangle, so a
// change here recolours both.
void highlight_a_rect(Slice* sl) {
    ChangeRectangleSlice(sl, KEEP_STYLE, 0, COL_HIGHLIGHT_A, BORDERNONE);
}
// The same for the spell lists: sample row 9 and the list plank's rectangle take their colour from
// here.
void highlight_b_rect(Slice* sl) {
    ChangeRectangleSlice(sl, KEEP_STYLE, 0, COL_HIGHLIGHT_B, BORDERNONE);
}

// Each row names its parent by number, and 0 stands outside the table. Sibling order counts: row
// 15 splits itself between rows 16 and 21, and row 21's 26 pixels hold two halves of 13, the
// description with its lines at y 0 and 12, and the bottom-aligned row 25. Text sizes are 8 pixels
// per character of the placeholder by 10 per line, so the 11 characters of ${HERONAME} give 88 by
// 10. Rows 22 and 23 carry the same lookup code, so code that hides by it must reach both; row 24
// has none.
constexpr TreeRow spell_screen_rows[] = {
    {.num = 1, .parent = 0, .padding = {9, 5, 5, 8}, .fill = FillKind::yes},
    // Fuzzy with the default fuzz factor (50).
    {.num = 2, .parent = 1, .type = slRectangle, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangeRectangleSlice(sl, 0, KEEP_COL, KEEP_COL, BORDERUNDEF, TRANSFUZZY); }},
    {.num = 3, .parent = 2, .type = slPanel, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangePanelSlice(sl, YES, 0, 0, 0.42, 0); }},
    {.num = 4, .parent = 3, .type = slPanel, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangePanelSlice(sl, NO, 0, 98, 0.0, 0); }},
    {.num = 5, .parent = 4, .padding = {11, 10, 4, 6}, .fill = FillKind::yes},
    {.num = 6, .parent = 5, .type = slRectangle, .padding = {4, 2, 2, 4}, .fill = FillKind::yes,
     .type_props = box_style<1>},
    {.num = 7, .parent = 6, .type = slScroll, .fill = FillKind::yes, .type_props = keep_scroll},
    {.num = 8, .parent = 7, .type = slGrid, .lookup = SL_SPELL_LISTLIST, .size = {0, 8}, .fill = FillKind::horiz,
     .type_props = [](Slice* sl) { ChangeGridSlice(sl); }},
    // Sample contents of the list grid's first cell.
    {.num = 9, .parent = 8, .type = slRectangle, .fill = FillKind::yes, .type_props = highlight_b_rect},
    {.num = 10, .parent = 4, .padding = {19, 5, 9, 8}, .fill = FillKind::yes},
    {.num = 11, .parent = 10, .type = slRectangle, .size = {0, 17}, .fill = FillKind::horiz,
     .type_props = box_style<1>},
    {.num = 12, .parent = 11, .type = slText, .size = {88, 10}, .align_h = ALIGNCENTER, .align_v = ALIGNMIDDLE,
     .anchor_h = ALIGNCENTER, .anchor_v = ALIGNMIDDLE,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${HERONAME}", COL_TEXT, NO, NO); }},
    {.num = 13, .parent = 3, .padding = {0, 2, 2, 10}, .fill = FillKind::yes},
    {.num = 14, .parent = 13, .type = slRectangle, .fill = FillKind::yes, .type_props = box_style<1>},
    {.num = 15, .parent = 14, .type = slPanel, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangePanelSlice(sl, YES, 1, 26, 0.0, 0); }},
    {.num = 16, .parent = 15, .padding = {4, 6, 6, 4}, .fill = FillKind::yes},
    {.num = 17, .parent = 16, .type = slScroll, .fill = FillKind::yes, .type_props = keep_scroll},
    {.num = 18, .parent = 17, .type = slGrid, .lookup = SL_SPELL_SPELLLIST, .size = {0, 8},
     .fill = FillKind::horiz, .type_props = [](Slice* sl) { ChangeGridSlice(sl, 0, 3); }},
    // Sample contents of the spell grid's first cell.
    {.num = 19, .parent = 18, .fill = FillKind::yes},
    {.num = 20, .parent = 19, .type = slRectangle, .size = {84, 0}, .fill = FillKind::vert,
     .type_props = highlight_a_rect},
    {.num = 21, .parent = 15, .fill = FillKind::yes},
    {.num = 22, .parent = 21, .type = slRectangle, .lookup = SL_SPELL_HIDE_IF_NO_LIST, .size = {0, 1},
     .fill = FillKind::horiz, .type_props = description_line},
    {.num = 23, .parent = 21, .type = slText, .lookup = SL_SPELL_HIDE_IF_NO_LIST, .pos = {4, 3},
     .size = {56, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${DESC}", COL_SPELL_DESCRIPTION, NO, NO); }},
    {.num = 24, .parent = 21, .type = slRectangle, .pos = {0, 12}, .size = {0, 1}, .fill = FillKind::horiz,
     .type_props = description_line},
    {.num = 25, .parent = 21, .size = {0, 13}, .align_v = ALIGNBOTTOM, .anchor_v = ALIGNBOTTOM,
     .fill = FillKind::horiz},
    {.num = 26, .parent = 25, .type = slText, .pos = {12, 2}, .size = {72, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${CANCEL}", COL_MENU_ITEM, NO, NO); }},
    {.num = 27, .parent = 25, .type = slText, .pos = {-10, 2}, .size = {56, 10}, .align_h = ALIGNRIGHT,
     .anchor_h = ALIGNRIGHT,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${COST}", COL_SPELL_DESCRIPTION, NO, NO); }},
};
// Stops the build if the rows are out of order. A new row has to be placed and numbered to fit,
// and the parent numbers of later rows moved along with it.
static_assert(rows_in_tree_order(spell_screen_rows));

// In both planks the text is a child of the rectangle.
constexpr TreeRow spell_list_plank_rows[] = {
    {.num = 1, .parent = 0, .lookup = SL_PLANK_HOLDER, .pos = {110, 90}, .size = {88, 8}},
    {.num = 2, .parent = 1, .type = slRectangle, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {88, 0},
     .fill = FillKind::vert, .type_props = highlight_b_rect},
    {.num = 3, .parent = 2, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {88, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${LISTNAME}", COL_MENU_ITEM, NO, NO); }},
};
static_assert(rows_in_tree_order(spell_list_plank_rows));

// Holder and rectangle are 88 wide, as in the list plank, but the text is 72, from the 9
// characters of ${ATTACK}. The rectangle takes its height of 8 from the holder while the text
// keeps its own 10. Rows 2 and 3 share a lookup code, so a search for SL_PLANK_MENU_SELECTABLE has
// two matches.
constexpr TreeRow spell_spell_plank_rows[] = {
    {.num = 1, .parent = 0, .lookup = SL_PLANK_HOLDER, .pos = {110, 90}, .size = {88, 8}},
    {.num = 2, .parent = 1, .type = slRectangle, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {88, 0},
     .fill = FillKind::vert, .type_props = highlight_a_rect},
    {.num = 3, .parent = 2, .type = slText, .lookup = SL_PLANK_MENU_SELECTABLE, .size = {72, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${ATTACK}", COL_MENU_ITEM, NO, NO); }},
};
static_assert(rows_in_tree_order(spell_spell_plank_rows));

}  // namespace

// What the screen contains comes from the constant table, so no state is kept here between calls.
void DEFAULT_SPELL_SCREEN(Slice* SL1) {
    build_collection(SL1, spell_screen_rows);
}

// Row 1, which carries SL_PLANK_HOLDER, is the root from which the plank's other rows hang.
void DEFAULT_SPELL_LIST_PLANK(Slice* SL1) {
    build_collection(SL1, spell_list_plank_rows);
}

// Differs from the list plank in the highlight colour and in the text and its width.
void DEFAULT_SPELL_SPELL_PLANK(Slice* SL1) {
    build_collection(SL1, spell_spell_plank_rows);
}
