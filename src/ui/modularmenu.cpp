// The modular menus' rows, loop and drawing (modularmenu.h).
#include "ui/modularmenu.h"

#include "backends/input.h"
#include "gamedata/boxes.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "ui/menus_internal.h"

namespace {

using menus_detail::page_size;
using menus_detail::pressed;
using menus_detail::ui_code;
using menus_detail::vpage;


// An emptied list has upper bound -1, so the first value lands at index 0.
template <class T>
void append(GrowArray<T>& arr, const T& value) {
    const int32_t at = arr.ubound() + 1;
    arr.redim_preserve(0, at);
    arr[at] = value;
}

}  // namespace

MODULARMENU::MODULARMENU() { CLEAR_MENU(); }

// Adds one entry to each of the five lists, so that one index means the same row in all of them.
void MODULARMENU::ADD_ITEM(int32_t itemtype, int32_t id, const std::string& text, bool canselect,
                           bool heading) {
    append(ITEMTYPES, itemtype);
    append(ITEMIDS, id);
    append(MENU, text);
    append(SELECTABLE, canselect ? YES : NO);
    append(SHADED, heading ? YES : NO);
}

void MODULARMENU::ADD_SPACER() { ADD_ITEM(0, -1, "", false, true); }

void MODULARMENU::HEADER(const std::string& text) {
    ADD_SPACER();
    ADD_ITEM(0, -1, text, false, true);
}

void MODULARMENU::CLEAR_MENU() {
    MENU.redim(0, -1);
    SELECTABLE.redim(0, -1);
    SHADED.redim(0, -1);
    ITEMTYPES.redim(0, -1);
    ITEMIDS.redim(0, -1);
    STATE.LAST = -1;
}

// Rebuilds the rows from nothing through UPDATE and then fits STATE to them. The cursor is
// corrected after INIT_MENU_STATE, and the scroll position last, because it depends on the final
// PT.
void MODULARMENU::UPDATE_WRAPPER() {
    CLEAR_MENU();
    UPDATE();
    INIT_MENU_STATE(STATE, MENU, MENUOPTIONS());
    // UPDATE may fill MENU without ADD_ITEM; this gives SHADED an entry for each row.
    SHADED.redim_preserve(0, MENU.ubound());
    if (USE_SELECTABLE) {
        // Only over rows that exist: an empty menu has none to look at.
        const auto unselectable = [&](int32_t i) { return !SELECTABLE.in_bounds(i) || SELECTABLE[i] == 0; };
        while (STATE.PT > STATE.FIRST && STATE.PT_VALID() && unselectable(STATE.PT)) STATE.PT--;
    }
    CORRECT_MENU_STATE_TOP(STATE);
}

void MODULARMENU::RUN() {
    RUNNING = YES;
    if (FLOATING) {
        HOLDSCREEN = DUPLICATEPAGE(vpage());
        MENUOPTS.WIDE = 80;
        MENUOPTS.CALC_SIZE = YES;
    }
    STATE.AUTOSIZE = YES;
    // A full-screen title takes two more lines: 3 are ignored with it, 1 without it or when
    // floating.
    STATE.AUTOSIZE_IGNORE_LINES = 1 + (!FLOATING && !TITLE.empty() ? 2 : 0);
    MENUOPTS.SCROLLBAR = YES;
    MENUOPTS.DISABLED_COL = ui_code(UI_TEXT);
    UPDATE_WRAPPER();
    // DRAW places a floating title by STATE.RECT before it measures the rows, so this pass, not
    // yet shown, gives the first shown frame a measured size.
    if (FLOATING) DRAW();
    for (;;) {
        SETWAIT(55);
        SETKEYS(true);
        if (USE_SELECTABLE)
            USEMENU(STATE, SELECTABLE, -2, -3);
        else
            USEMENU(STATE, -2, -3);
        if (pressed(ctlCancel)) break;
        if (!HELPKEY.empty() && pressed(scF1)) SHOW_HELP(HELPKEY);
        // Both flags are set before EACH_TICK and the typed search runs after it, so a derived
        // class can claim the text first.
        CAN_USE_STRGRABBER = SELECTST.QUERY.empty() ? YES : NO;
        USING_STRGRABBER = NO;
        if (EACH_TICK()) break;
        // Rows are rebuilt before the search, which then looks at the same MENU that STATE
        // describes.
        if (STATE.NEED_UPDATE) {
            STATE.NEED_UPDATE = NO;
            UPDATE_WRAPPER();
        }
        if (!USING_STRGRABBER && SELECT_BY_TYPING(SELECTST, false))
            SELECT_ON_WORD_BOUNDARY(MENU, SELECTST, STATE);
        DRAW();
        SETVISPAGE(vpage());
        DOWAIT();
    }
    SETKEYS(false);
    // HOLDSCREEN goes back to 0 so that a later DRAW does not copy a freed page.
    if (HOLDSCREEN) {
        COPYPAGE(HOLDSCREEN, vpage());
        FREEPAGE(HOLDSCREEN);
        HOLDSCREEN = 0;
    }
    CLEAR_MENU();
    RUNNING = NO;
}

void MODULARMENU::DRAW() {
    const int32_t page = vpage();
    if (FLOATING && HOLDSCREEN)
        COPYPAGE(HOLDSCREEN, page);
    else
        CLEARPAGE(page);
    DRAW_UNDERLAYS();
    const XYPAIR res = page_size(page);
    int32_t x = 4, y = 4;
    if (!TITLE.empty()) {
        if (!FLOATING) {
            WRAPPRINT(TITLE, 4, 4, UILOOK[UI_TEXT], page, res.X - 4, true, 1);
            y = 4 + TEXTSIZE(TITLE, res.X - 4, 0, true).Y + 4;
        } else {
            const XYPAIR size = TEXTSIZE(TITLE, res.X - 20, 1, true);
            const int32_t top = res.Y / 2 - 14 - STATE.RECT.HIGH / 2 - size.Y;
            CENTERBOX(res.X / 2, top + size.Y / 2, size.X + 12, size.Y + 6, 1, page);
            WRAPPRINT(TITLE, POS_CENTRE, top, UILOOK[UI_TEXT], page,
                      res.X - 20, true, 1);
        }
    }
    if (FLOATING) {
        // The temporary vector exists for measuring alone; the rows drawn come from display.
        BASICMENUITEM* rows = nullptr;
        STANDARD_TO_BASIC_MENU(MENU, STATE, rows);
        CALC_MENUSTATE_SIZE(STATE, MENUOPTS, x, y, page, rows);
        v_free(rows);
        EDGEBOXSTYLE(res.X / 2 - (STATE.RECT.WIDE + 10) / 2, res.Y / 2 - (STATE.RECT.HIGH + 10) / 2,
                     STATE.RECT.WIDE + 10, STATE.RECT.HIGH + 10, 1, page);
        x = y = POS_CENTRE;
    }
    StrArray display;
    // The mark goes into a copy, so its text codes do not reach MENU, where the typed search would
    // meet them.
    HIGHLIGHT_MENU_TYPING_SELECTION(MENU, display, SELECTST, STATE);
    STANDARDMENU(display, STATE, SHADED, x, y, page, MENUOPTS);
    if (!TOOLTIP.empty()) EDGEPRINT(TOOLTIP, 0, POS_END, UILOOK[UI_TEXT], page, false, false);
}
