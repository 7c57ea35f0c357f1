// The built-in status screen (kind 3) and stat plank (kind 4): a fuzzy box
// holding the hero's name, level and pictures above a two-page select, the
// stat list beside the HP, MP and money lines on page 0 and the elements on
// page 1.
#include "graphics/spritetype.h"
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/sourceslices_internal.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"

using namespace sourceslices;

namespace {

// Shared by rows 17 and 20, the scroll areas of the two columns on page 0, so that both are inset
// alike. Giving one of the rows its own value would put the stat list and the lines beside it out
// of step.
constexpr Padding SCROLL_PADDING{2, 4, 4, 2};

// Sibling order carries meaning: rows 15 and 28, the children of the select in row 14, are pages 0
// and 1 in that order, and another child put between them would shift the second page. In row 20
// the blocks stand at fixed heights 31 apart, HP at 3, MP at 34 and LMP at 65, each value 10 below
// its label. The LMP values are 20 high, so they end at 95 and the money line follows at 101. Row
// 12 carries the code for hiding the portrait, and the picture in row 13 is its child, so frame
// and picture go together.
constexpr TreeRow status_screen_rows[] = {
    {.num = 1, .parent = 0, .padding = {8, 8, 8, 8}, .fill = FillKind::yes},
    {.num = 2, .parent = 1, .type = slRectangle, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangeRectangleSlice(sl, 3, KEEP_COL, KEEP_COL, BORDERUNDEF, TRANSFUZZY, 45); }},
    {.num = 3, .parent = 2, .type = slPanel, .padding = {8, 8, 8, 12}, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangePanelSlice(sl, YES, 0, 42, 0.0, 8); }},
    {.num = 4, .parent = 3, .type = slRectangle, .fill = FillKind::yes, .type_props = box_style<3>},
    {.num = 5, .parent = 4, .type = slPanel, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangePanelSlice(sl, NO, 1, 45, 0.0, 0); }},
    {.num = 6, .parent = 5, .fill = FillKind::yes},
    {.num = 7, .parent = 6, .type = slText, .pos = {0, 4}, .size = {88, 10}, .align_h = ALIGNCENTER,
     .anchor_h = ALIGNCENTER, .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${HERONAME}", KEEP_COL, NO, NO); }},
    {.num = 8, .parent = 6, .type = slText, .pos = {0, 14}, .size = {144, 10}, .align_h = ALIGNCENTER,
     .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${LEVLABEL} ${LEV}", KEEP_COL, NO, NO); }},
    // Wider than the screen until its codes are filled; placed by its centre,
    // so the filled text stays 4 pixels right of the centre.
    {.num = 9, .parent = 6, .type = slText, .pos = {4, 24}, .size = {360, 10}, .align_h = ALIGNCENTER,
     .anchor_h = ALIGNCENTER, .type_props = [](Slice* sl) {
         // The width of 360 is the 45 characters of this text, codes included, at 8 pixels each.
         // The other texts that have a size follow the same rule, such as 18 characters and 144
         // for the level line, so a changed text needs its size worked out again.
         ChangeTextSlice(sl, "${EXPNEED} ${EXPLABEL} ${FORNEXT} ${LEVLABEL}", KEEP_COL, NO, NO);
     }},
    {.num = 10, .parent = 5, .fill = FillKind::yes},
    {.num = 11, .parent = 10, .type = slSprite, .lookup = SL_STATUS_BATTLESPRITE, .pos = {1, 0},
     .size = {32, 40}, .align_h = ALIGNCENTER, .align_v = ALIGNMIDDLE, .anchor_h = ALIGNCENTER,
     .anchor_v = ALIGNMIDDLE, .type_props = [](Slice* sl) { ChangeSpriteSlice(sl); }},
    {.num = 12, .parent = 10, .type = slRectangle, .lookup = SL_STATUS_HIDE_IF_NO_PORTRAIT, .pos = {8, -8},
     .size = {50, 50}, .align_h = ALIGNRIGHT, .anchor_h = ALIGNRIGHT, .type_props = box_style<3>},
    {.num = 13, .parent = 12, .type = slSprite, .lookup = SL_STATUS_PORTRAIT, .size = {50, 50},
     .align_h = ALIGNCENTER, .align_v = ALIGNMIDDLE, .anchor_h = ALIGNCENTER, .anchor_v = ALIGNMIDDLE,
     .type_props = [](Slice* sl) { ChangeSpriteSlice(sl, SPRTYPEPORTRAIT); }},
    {.num = 14, .parent = 3, .type = slSelect, .lookup = SL_STATUS_PAGE_SELECT, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangeSelectSlice(sl); }},
    // Page 0: the stat list beside the HP, MP and money lines.
    {.num = 15, .parent = 14, .type = slPanel, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangePanelSlice(sl, NO, 0, 0, 0.5, 12); }},
    {.num = 16, .parent = 15, .type = slRectangle, .fill = FillKind::yes, .type_props = box_style<3>},
    {.num = 17, .parent = 16, .type = slScroll, .padding = SCROLL_PADDING, .fill = FillKind::yes,
     .type_props = keep_scroll},
    {.num = 18, .parent = 17, .type = slGrid, .lookup = SL_STATUS_STATLIST, .size = {0, 10},
     .fill = FillKind::horiz, .type_props = [](Slice* sl) { ChangeGridSlice(sl); }},
    {.num = 19, .parent = 15, .type = slRectangle, .fill = FillKind::yes, .type_props = box_style<3>},
    {.num = 20, .parent = 19, .type = slScroll, .padding = SCROLL_PADDING, .fill = FillKind::yes,
     .clip = true, .type_props = keep_scroll},
    {.num = 21, .parent = 20, .type = slText, .lookup = SL_STATUS_HIDE_IF_NO_HP, .pos = {0, 3},
     .size = {80, 10}, .align_h = ALIGNCENTER, .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${HPLABEL}", KEEP_COL, NO, NO); }},
    {.num = 22, .parent = 20, .type = slText, .lookup = SL_STATUS_HIDE_IF_NO_HP, .pos = {0, 13},
     .size = {136, 10}, .align_h = ALIGNCENTER, .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${HPCUR}/${HPMAX}", KEEP_COL, NO, NO); }},
    {.num = 23, .parent = 20, .type = slText, .lookup = SL_STATUS_HIDE_IF_NO_MP, .pos = {0, 34},
     .size = {80, 10}, .align_h = ALIGNCENTER, .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${MPLABEL}", KEEP_COL, NO, NO); }},
    {.num = 24, .parent = 20, .type = slText, .lookup = SL_STATUS_HIDE_IF_NO_MP, .pos = {0, 44},
     .size = {136, 10}, .align_h = ALIGNCENTER, .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${MPCUR}/${MPMAX}", KEEP_COL, NO, NO); }},
    {.num = 25, .parent = 20, .type = slText, .lookup = SL_STATUS_HIDE_IF_NO_LMP, .pos = {0, 65},
     .size = {104, 10}, .align_h = ALIGNCENTER, .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${LEVMPLABEL}", KEEP_COL, NO, NO); }},
    {.num = 26, .parent = 20, .type = slText, .lookup = SL_STATUS_HIDE_IF_NO_LMP, .pos = {0, 75},
     .size = {248, 20}, .align_h = ALIGNCENTER, .anchor_h = ALIGNCENTER, .type_props = [](Slice* sl) {
         // The line break gives two lines of 31 characters, hence 248 by 20 in the row: 31 times 8
         // wide and 2 times 10 high. All eight values sit in one slice and so share one lookup
         // code.
         ChangeTextSlice(sl, "${LMP1}/${LMP2}/${LMP3}/${LMP4}\n${LMP5}/${LMP6}/${LMP7}/${LMP8}", KEEP_COL, NO, NO);
     }},
    {.num = 27, .parent = 20, .type = slText, .pos = {0, 101}, .size = {176, 10}, .align_h = ALIGNCENTER,
     .anchor_h = ALIGNCENTER,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${MONEY} ${MONEYLABEL}", COL_MONEY, NO, NO); }},
    // Page 1: the elements.
    {.num = 28, .parent = 14, .type = slRectangle, .padding = {4, 8, 8, 4}, .fill = FillKind::yes,
     .type_props = box_style<3>},
    {.num = 29, .parent = 28, .type = slText, .fill = FillKind::yes,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${ELEMENTS}", KEEP_COL, NO, YES); }},
};
// A table whose rows break the order fails here at compile time rather than when the screen is
// opened.
static_assert(rows_in_tree_order(status_screen_rows));

// The label is 64 wide from the left edge and the value 48 wide at the right edge, so in a holder
// of 129 there are 17 pixels between them. Because the value is anchored on the right, a filled
// number of any length still ends at that edge and the numbers line up down the list. The holder's
// height of 10 equals that of the stat list, row 18 of the status screen.
constexpr TreeRow stat_plank_rows[] = {
    // Each shown stat gets a clone of row 1, which then fills its cell of the stat list.
    {.num = 1, .parent = 0, .lookup = SL_PLANK_HOLDER, .pos = {70, 50}, .size = {129, 10}},
    {.num = 2, .parent = 1, .type = slText, .size = {64, 10},
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${LABEL}", KEEP_COL, NO, NO); }},
    {.num = 3, .parent = 1, .type = slText, .size = {48, 10}, .align_h = ALIGNRIGHT, .anchor_h = ALIGNRIGHT,
     .type_props = [](Slice* sl) { ChangeTextSlice(sl, "${CUR}", KEEP_COL, NO, NO); }},
};
static_assert(rows_in_tree_order(stat_plank_rows));

}  // namespace

// No picture is chosen in the table: row 11 gets no sprite type and row 13 just the portrait type.
// Their lookup codes let other code find them and fill them in.
void DEFAULT_STATUS_SCREEN(Slice* SL1) {
    build_collection(SL1, status_screen_rows);
}

// The plank is a tree apart from the screen, so its rows are numbered from 1 again.
void DEFAULT_STATUS_STAT_PLANK(Slice* SL1) {
    build_collection(SL1, stat_plank_rows);
}
