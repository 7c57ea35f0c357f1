// List menus: layout, the input routines, the mouse, STANDARDMENU and the
// colours of its rows.
#include "ui/menus.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "backends/input.h"
#include "foundation/errors.h"
#include "gamedata/general_reld.h"
#include "gamedata/uicolors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "ui/menus_internal.h"
#include "ui/widgets.h"

using namespace menus_detail;

MenuHooks menu_hooks;

// ---- Vector type tables ----------------------------------------------------------------

namespace {

// These let the vector code copy and free records without knowing T. What record_copy returns
// comes from new, so it has to go to the record_delete of the same T.
template <class T>
void* record_copy(const void* elem) {
    return new T(*static_cast<const T*>(elem));
}
template <class T>
void record_delete(void* box) {
    delete static_cast<T*>(box);
}

// Field by field in record order: equal records are equal, and the order is
// the first differing field's.
int compare_basic(const BASICMENUITEM& a, const BASICMENUITEM& b) {
    // The text decides first, and the numbers matter only between equal texts: "A" with COL 1
    // sorts before "A" with COL 2, whatever the later fields hold.
    if (int c = a.TEXT.compare(b.TEXT)) return c < 0 ? -1 : 1;
    const int32_t fa[] = {a.COL, a.DISABLED_COL, a.BGCOL, a.UNSELECTABLE, a.DISABLED};
    const int32_t fb[] = {b.COL, b.DISABLED_COL, b.BGCOL, b.UNSELECTABLE, b.DISABLED};
    for (size_t i = 0; i < std::size(fa); i++)
        if (fa[i] != fb[i]) return fa[i] < fb[i] ? -1 : 1;
    return 0;
}
int basic_compare(const void* a, const void* b) {
    return compare_basic(*static_cast<const BASICMENUITEM*>(a),
                         *static_cast<const BASICMENUITEM*>(b));
}
int simple_compare(const void* a, const void* b) {
    const auto& x = *static_cast<const SIMPLEMENUITEM*>(a);
    const auto& y = *static_cast<const SIMPLEMENUITEM*>(b);
    if (int c = compare_basic(x, y)) return c;
    return x.DAT == y.DAT ? 0 : (x.DAT < y.DAT ? -1 : 1);
}
int menudefitem_compare(const void* a, const void* b) {
    const auto& x = *static_cast<const MENUDEFITEM*>(a);
    const auto& y = *static_cast<const MENUDEFITEM*>(b);
    if (int c = compare_basic(x.BASE, y.BASE)) return c;
    if (int c = x.CAPTION.compare(y.CAPTION)) return c < 0 ? -1 : 1;
    // fx and fy must name the same fields in the same order. A field left out of both would make
    // records that differ only there compare as equal.
    const int32_t fx[] = {x.HANDLE, x.T, x.SUB_T, x.TAG1, x.TAG2, x.SETTAG, x.TOGTAG, x.EXTRA[0],
                          x.EXTRA[1], x.EXTRA[2], x.HIDE_IF_DISABLED, x.CLOSE_WHEN_ACTIVATED,
                          x.SKIP_CLOSE_SCRIPT};
    const int32_t fy[] = {y.HANDLE, y.T, y.SUB_T, y.TAG1, y.TAG2, y.SETTAG, y.TOGTAG, y.EXTRA[0],
                          y.EXTRA[1], y.EXTRA[2], y.HIDE_IF_DISABLED, y.CLOSE_WHEN_ACTIVATED,
                          y.SKIP_CLOSE_SCRIPT};
    for (size_t i = 0; i < std::size(fx); i++)
        if (fx[i] != fy[i]) return fx[i] < fy[i] ? -1 : 1;
    return 0;
}

// The table is filled by position, so the entries must stay in the order in which typetable
// declares its members.
template <class T>
constexpr typetable record_table(FnCompare comp, const char* name) {
    return {sizeof(T),          PASS_BYREF,       record_ctor<T>, record_copyctor<T>,
            record_dtor<T>,     record_copy<T>,   record_delete<T>, comp,
            nullptr,            nullptr,          nullptr,        name,
            record_relocate<T>};
}

}  // namespace

const typetable type_tbl_BasicMenuItem =
    record_table<BASICMENUITEM>(basic_compare, "BasicMenuItem");
const typetable type_tbl_SimpleMenuItem =
    record_table<SIMPLEMENUITEM>(simple_compare, "SimpleMenuItem");
const typetable type_tbl_MenuDefItem = record_table<MENUDEFITEM>(menudefitem_compare, "MenuDefItem");

// n is not checked here; the callers in this file keep it below array_length.
BASICMENUITEM& menu_item_at(BASICMENUITEM* menu, int32_t n) {
    // A SIMPLEMENUITEM vector passes as its BASICMENUITEM parts: step by the
    // vector's own element size.
    const size_t step = array_type(menu)->element_len;
    return *reinterpret_cast<BASICMENUITEM*>(reinterpret_cast<char*>(menu) + step * size_t(n));
}

// SIZE is one less than the number of visible rows, here and in the functions below: 21 items need
// no bar at SIZE 20 but do at SIZE 19. A menu that is scrolled down counts as having one even if
// its items would fit.
bool MENUSTATE::WOULD_HAVE_SCROLLBAR() const {
    const int64_t count = int64_t{LAST} - FIRST + 1;
    return count > 0 && (TOP > FIRST || int64_t{SIZE} + 1 < count);
}

// ---- Layout and initialisation --------------------------------------------------------------

void CALC_MENUSTATE_SIZE(MENUSTATE& state, const MENUOPTIONS& menuopts, int32_t x, int32_t y,
                         int32_t page, BASICMENUITEM* menu) {
    page = resolve_page(page);
    // Set as soon as a layout exists, not when pixels are drawn. From here on the mouse code
    // trusts RECT, and RECALC_MENU_SIZE reports a SPACING of 0 as a bug.
    state.HAS_BEEN_DRAWN = YES;
    // Has to come before RECALC_MENU_SIZE, which divides by it. An edged menu with ITEMSPACING 1
    // gets rows 10 pixels apart.
    state.SPACING = (menuopts.EDGED ? 9 : 8) + menuopts.ITEMSPACING;
    if (state.SIZE == 0 || state.AUTOSIZE) RECALC_MENU_SIZE(state);
    // With CALC_SIZE, WIDE is a minimum that longer items stretch, and the scroll bar's 6 pixels
    // come on top: WIDE 100 and a longest item of 120 give 126.
    int64_t width = menuopts.WIDE;
    if (menuopts.CALC_SIZE && menu) {
        const int32_t last = std::min(array_length(menu) - 1, state.LAST);
        for (int32_t i = 0; i <= last; i++)
            width = std::max<int64_t>(width, TEXTWIDTH(menu_item_at(menu, i).TEXT, 0, true, true));
    }
    if (menuopts.SCROLLBAR) width += 6;
    const XYPAIR size = page_size(page);
    const int64_t rows = menuopts.CALC_SIZE ? int64_t{state.LAST} - state.FIRST + 1
                                            : int64_t{state.SIZE} + 1;
    state.RECT.WIDE = clamp32(std::min<int64_t>(size.X, width));
    state.RECT.HIGH = clamp32(std::min<int64_t>(size.Y, int64_t{state.SPACING} * rows));
    state.RECT.X = RELATIVE_POS(x, size.X, state.RECT.WIDE);
    state.RECT.Y = RELATIVE_POS(y, size.Y, state.RECT.HIGH);
    // Cut a second time now that the position is known: a width of 100 starting at 250 on a page
    // 320 wide becomes 70.
    state.RECT.WIDE = clamp32(std::min<int64_t>(state.RECT.WIDE, int64_t{size.X} - state.RECT.X));
    state.RECT.HIGH = clamp32(std::min<int64_t>(state.RECT.HIGH, int64_t{size.Y} - state.RECT.Y));
}

void RECALC_MENU_SIZE(MENUSTATE& state) {
    // Before the first layout a SPACING of 0 is expected, and SIZE is left as it is.
    if (state.SPACING == 0) {
        if (state.HAS_BEEN_DRAWN) debugc(errBug, "recalc_menu_size: .spacing didn't get set");
        return;
    }
    const int32_t dpage = menu_hooks.dpage ? menu_hooks.dpage() : vpage();
    // On a page 200 high with SPACING 8 and nothing to ignore, SIZE becomes 200 / 8 - 1 = 24, that
    // is 25 rows. An ignored line takes at least 10 pixels, so one of them leaves 190 and gives
    // 22.
    const int64_t room = int64_t{page_size(dpage).Y} -
                         int64_t{std::max(state.SPACING, 10)} * state.AUTOSIZE_IGNORE_LINES -
                         state.AUTOSIZE_IGNORE_PIXELS;
    state.SIZE = clamp32(room / state.SPACING - 1);
}

void INIT_MENU_STATE(MENUSTATE& state, const StrArray& menu, const MENUOPTIONS& menuopts) {
    // A SIZE left at 0 turns autosizing on, so later USEMENU calls keep fitting the menu to the
    // page.
    if (state.SIZE == 0) state.AUTOSIZE = YES;
    // Called for SPACING and SIZE, which CORRECT_MENU_STATE and the mouse code need. The rectangle
    // is provisional, and STANDARDMENU works it out again with the real position.
    CALC_MENUSTATE_SIZE(state, menuopts, 0, 0, -1, nullptr);
    state.FIRST = menu.lbound();
    state.LAST = menu.ubound();
    CORRECT_MENU_STATE(state);
}

void INIT_MENU_STATE(MENUSTATE& state, BASICMENUITEM* menu, const MENUOPTIONS& menuopts) {
    CALC_MENUSTATE_SIZE(state, menuopts, 0, 0, -1, nullptr);
    state.FIRST = 0;
    state.LAST = array_length(menu) - 1;
    if (state.SIZE < 1) state.SIZE = 20;
    state.HOVER = -1;
    if (state.LAST < 0) {
        state.PT = -1;
    } else {
        state.PT = BOUND(state.PT, state.FIRST, state.LAST);
        // A cursor on an unselectable row goes to the first selectable one from the top, not the
        // nearest; with none it stays at -1.
        if (menu_item_at(menu, state.PT).UNSELECTABLE) {
            state.PT = -1;
            for (int32_t i = 0; i <= state.LAST; i++) {
                if (!menu_item_at(menu, i).UNSELECTABLE) {
                    state.PT = i;
                    break;
                }
            }
        }
    }
    // Leaves a row in view on both sides of the cursor where the list allows it: with SIZE 20 and
    // PT 30, TOP is held to 11 to 29, so a TOP of 0 becomes 11 and rows 11 to 31 show. The next
    // line then wins at the ends of the list.
    if (state.PT != -1) state.TOP = BOUND(state.TOP, state.PT - state.SIZE + 1, state.PT - 1);
    state.TOP = BOUND(state.TOP, 0, std::max(state.LAST - state.SIZE, 0));
}

void APPEND_SIMPLEMENU_ITEM(SIMPLEMENUITEM*& menu, const std::string& caption,
                            int32_t unselectable, int32_t col, int32_t dat, int32_t where) {
    if (!menu) V_NEW(menu, 0, 2);
    SIMPLEMENUITEM* item = nullptr;
    if (where == -1) {
        // Growing the vector may move it, so item is taken afterwards, and menu is a reference so
        // that the caller gets the new pointer.
        v_resize(menu, array_length(menu) + 1);
        item = &menu[array_length(menu) - 1];
    } else if (where >= 0 && where < array_length(menu)) {
        item = &menu[where];
    } else {
        showbug("append_simplemenu_item: no item " + std::to_string(where) + " to overwrite");
        return;
    }
    item->TEXT = caption;
    item->COL = col;
    item->BGCOL = 0;
    item->UNSELECTABLE = unselectable;
    item->DISABLED = NO;
    item->DAT = dat;
}

void STANDARD_TO_BASIC_MENU(const StrArray& menu, const MENUSTATE& state,
                            BASICMENUITEM*& basicmenu, const IntArray* shaded) {
    // Entry i stands for item FIRST + i: FIRST 1 and LAST 3 make entries 0 to 2. The range comes
    // from state, and an index outside the array gives an empty row.
    const int32_t count = std::max(0, state.LAST - state.FIRST + 1);
    V_NEW(basicmenu, count, 0);
    for (int32_t i = 0; i < count; i++) {
        const int32_t index = state.FIRST + i;
        BASICMENUITEM& item = basicmenu[i];
        item.TEXT = menu.in_bounds(index) ? menu[index] : std::string();
        item.COL = 0;
        // A shaded row is disabled and unselectable at once, so it takes the disabled colour and
        // gets no hover tint.
        if (shaded && shaded->in_bounds(index)) item.DISABLED = item.UNSELECTABLE = (*shaded)[index];
    }
}

// ---- Input ------------------------------------------------------------------------------------

bool USEMENU(MENUSTATE& state, int32_t deckey, int32_t inckey) {
    if (state.AUTOSIZE) RECALC_MENU_SIZE(state);
    const int32_t oldptr = state.PT, oldtop = state.TOP;
    if (state.FIRST < state.LAST) {
        if (pressed(deckey)) LOOPVAR(state.PT, state.FIRST, state.LAST, -1);
        if (pressed(inckey)) LOOPVAR(state.PT, state.FIRST, state.LAST, 1);
        // The page keys may carry PT past the ends. CORRECT_MENU_STATE brings it back, so they
        // stop there, whereas deckey and inckey wrap round.
        if (pressed(scPageUp)) state.PT = clamp32(int64_t{state.PT} - state.SIZE);
        if (pressed(scPageDown)) state.PT = clamp32(int64_t{state.PT} + state.SIZE);
        if (pressed(scHome)) state.PT = state.FIRST;
        if (pressed(scEnd)) state.PT = state.LAST;
    }
    // PT and TOP are settled before the mouse is looked at, since the row under the pointer
    // depends on TOP.
    CORRECT_MENU_STATE(state);
    if (MOUSE_UPDATE_HOVER(state)) MOUSE_UPDATE_SELECTION(state);
    MOUSE_SCROLL_MENU(state);
    // The result covers keys and mouse alike, and a change of TOP alone counts too.
    if (state.PT == oldptr && state.TOP == oldtop) return false;
    RESET_MENU_EDIT_STATE();
    return true;
}

bool USEMENU(int32_t& pt, int32_t& top, int32_t first, int32_t last, int32_t size, int32_t deckey,
             int32_t inckey) {
    // Works on a temporary state from which only the cursor and the scroll position are carried
    // back; the hover row is lost on return.
    MENUSTATE state;
    state.PT = pt;
    state.TOP = top;
    state.FIRST = first;
    state.LAST = last;
    state.SIZE = size;
    const bool changed = USEMENU(state, deckey, inckey);
    pt = state.PT;
    top = state.TOP;
    return changed;
}

bool USEMENU(MENUSTATE& state, const IntArray& selectable, int32_t deckey, int32_t inckey) {
    if (state.EMPTY()) {
        CORRECT_MENU_STATE(state);
        return false;
    }
    if (state.AUTOSIZE) RECALC_MENU_SIZE(state);
    const auto sel = [&](int32_t i) { return selectable.in_bounds(i) && selectable[i] != 0; };
    // The stepping loop below runs until it meets a selectable item and would not end without one.
    // Such a menu is scrolled instead, with PT outside the list.
    bool any = false;
    for (int32_t i = state.FIRST; i <= state.LAST && !any; i++) any = sel(i);
    if (!any) {
        state.PT = state.FIRST - 1;
        return SCROLLMENU(state, deckey, inckey);
    }

    const int32_t oldptr = state.PT, oldtop = state.TOP;
    int32_t d = 0, moved_d = 0;
    if (pressed(deckey)) d = -1;
    if (pressed(inckey)) d = 1;
    if (pressed(scPageUp)) {
        // Lands SIZE rows higher and goes on up to a selectable row. If it reaches FIRST without
        // finding one, d = 1 makes the stepping loop search back down. Page Down does the same the
        // other way.
        state.PT = std::max(clamp32(int64_t{state.PT} - state.SIZE), state.FIRST);
        while (!sel(state.PT) && state.PT > state.FIRST) state.PT--;
        if (!sel(state.PT)) d = 1;
        moved_d = -1;
    }
    if (pressed(scPageDown)) {
        state.PT = std::min(clamp32(int64_t{state.PT} + state.SIZE), state.LAST);
        while (!sel(state.PT) && state.PT < state.LAST) state.PT++;
        if (!sel(state.PT)) d = -1;
        moved_d = 1;
    }
    // Home starts on the last item and steps down once, which wraps to FIRST and runs on past
    // headings: with items 0 to 9 and a heading at 0, PT goes 9, 0, 1. End is the mirror image.
    if (pressed(scHome)) {
        state.PT = state.LAST;
        d = 1;
    }
    if (pressed(scEnd)) {
        state.PT = state.FIRST;
        d = -1;
    }
    if (d != 0) {
        moved_d = d;
        // At least one step; some item is selectable, so a lap finds it.
        do {
            state.TOP = BOUND(state.TOP, clamp32(int64_t{state.PT} - state.SIZE), state.PT);
            LOOPVAR(state.PT, state.FIRST, state.LAST, d);
        } while (!sel(state.PT));
    }
    if (moved_d != 0) {
        // Keep the headings next to the cursor in view.
        int64_t lookahead = int64_t{state.PT} + moved_d;
        while (lookahead >= state.FIRST && lookahead <= state.LAST &&
               !sel(static_cast<int32_t>(lookahead)))
            lookahead += moved_d;
        const int32_t ahead = clamp32(std::clamp<int64_t>(lookahead, state.FIRST, state.LAST));
        state.TOP = BOUND(state.TOP, clamp32(int64_t{ahead} - state.SIZE), ahead);
    }
    // Coming after the look ahead, this lets the cursor win when a long run of headings and the
    // cursor don't fit in the view together.
    CORRECT_MENU_STATE(state);
    // HOVER may rest on an unselectable row, but a click there does not move the cursor.
    if (MOUSE_UPDATE_HOVER(state) && sel(state.HOVER)) MOUSE_UPDATE_SELECTION(state);
    MOUSE_SCROLL_MENU(state);
    if (state.PT == oldptr && state.TOP == oldtop) return false;
    RESET_MENU_EDIT_STATE();
    return true;
}

bool USEMENU(MENUSTATE& state, BASICMENUITEM* menu, int32_t deckey, int32_t inckey) {
    const int32_t count = array_length(menu);
    if (state.EMPTY() || count == 0) {
        CORRECT_MENU_STATE(state);
        return false;
    }
    // Indexed from 0 like the vector. If state.LAST goes beyond the vector, the rows past its end
    // count as unselectable.
    IntArray selectable(0, count - 1);
    for (int32_t i = 0; i < count; i++)
        selectable[i] = menu_item_at(menu, i).UNSELECTABLE ? 0 : 1;
    return USEMENU(state, selectable, deckey, inckey);
}

bool SCROLLMENU(MENUSTATE& state, int32_t deckey, int32_t inckey) {
    if (state.AUTOSIZE) RECALC_MENU_SIZE(state);
    const int32_t oldtop = state.TOP;
    // The largest TOP that still fills the view: LAST 30 and SIZE 9 give 21, showing rows 21 to
    // 30. If the list fits, this is FIRST and the keys have nothing to move.
    const int32_t lasttop = std::max(state.FIRST, clamp32(int64_t{state.LAST} - state.SIZE));
    if (pressed(deckey)) LOOPVAR(state.TOP, state.FIRST, lasttop, -1);
    if (pressed(inckey)) LOOPVAR(state.TOP, state.FIRST, lasttop, 1);
    if (pressed(scPageUp)) state.TOP = std::max(state.FIRST, clamp32(int64_t{state.TOP} - state.SIZE));
    if (pressed(scPageDown)) state.TOP = std::min(lasttop, clamp32(int64_t{state.TOP} + state.SIZE));
    if (pressed(scHome)) state.TOP = state.FIRST;
    if (pressed(scEnd)) state.TOP = lasttop;
    MOUSE_UPDATE_HOVER(state);
    MOUSE_SCROLL_MENU(state);
    return state.TOP != oldtop;
}

void CORRECT_MENU_STATE_TOP(MENUSTATE& state) {
    // The limit at the end of the list is applied before the one at FIRST, so a list shorter than
    // the view starts at FIRST and not above it.
    state.TOP = std::max(std::min(state.TOP, clamp32(int64_t{state.LAST} - state.SIZE)),
                         state.FIRST);
    // A valid cursor then pulls the view along: SIZE 9, PT 25 and TOP 10 give TOP 16, with the
    // cursor on the bottom row.
    if (state.PT_VALID())
        state.TOP = BOUND(state.TOP, clamp32(int64_t{state.PT} - state.SIZE), state.PT);
}

void CORRECT_MENU_STATE(MENUSTATE& state) {
    // FIRST - 1 stands for "no item", in PT as in HOVER.
    state.PT = state.EMPTY() ? state.FIRST - 1 : BOUND(state.PT, state.FIRST, state.LAST);
    CORRECT_MENU_STATE_TOP(state);
    MOUSE_UPDATE_HOVER(state);
}

// ---- The mouse ----------------------------------------------------------------------------

int32_t FIND_MENU_ITEM_AT_POINT(const MENUSTATE& state, int32_t x, int32_t y) {
    if (state.HAS_BEEN_DRAWN && state.SPACING != 0) {
        const int32_t row = RECT_COLLIDE_POINT_VERTICAL_CHUNK(state.RECT, {x, y}, state.SPACING);
        if (row >= 0) {
            // The rectangle can be taller than the visible rows or the list, so the index is
            // checked against both.
            const int64_t index = int64_t{row} + state.TOP;
            if (index >= state.FIRST && index <= state.LAST && index <= int64_t{state.TOP} + state.SIZE)
                return static_cast<int32_t>(index);
        }
    }
    return state.FIRST - 1;
}

bool MOUSE_UPDATE_HOVER(MENUSTATE& state) {
    const MOUSEINFO& mouse = READMOUSE();
    // HOVER is reset here, not kept, so no row stays tinted when the mouse is out of use.
    if (!mouse_menus_on() || !mouse.active) {
        state.HOVER = state.FIRST - 1;
        return false;
    }
    state.HOVER = FIND_MENU_ITEM_AT_POINT(state, mouse.x, mouse.y);
    return state.HOVER >= state.FIRST;
}

// Copies HOVER without a check, so it is called only after MOUSE_UPDATE_HOVER has returned true.
void MOUSE_UPDATE_SELECTION(MENUSTATE& state) {
    const MOUSEINFO& mouse = READMOUSE();
    // Held buttons count unless SELECT_BY_MOUSE_RELEASE is set, so moving with the left button
    // down carries the cursor along. The right button selects only while the drag distance is
    // below 10.
    const int32_t buttons =
        state.SELECT_BY_MOUSE_RELEASE ? mouse.release : mouse.release | mouse.buttons;
    if (buttons & MOUSELEFT)
        state.PT = state.HOVER;
    else if ((buttons & MOUSERIGHT) && mouse.drag_dist < 10)
        state.PT = state.HOVER;
}

void MOUSE_SCROLL_MENU(MENUSTATE& state) {
    const MOUSEINFO& mouse = READMOUSE();
    const int32_t lasttop = std::max(state.FIRST, clamp32(int64_t{state.LAST} - state.SIZE));
    if (state.HOVER >= state.FIRST && !(mouse.buttons & MOUSERIGHT)) {
        // A delta of 120 moves 4 rows. The division drops fractions, so a delta of less than 30 in
        // either direction moves nothing.
        const int64_t top = int64_t{state.TOP} + int64_t{mouse.wheel_delta} * 4 / 120;
        state.TOP = clamp32(std::clamp<int64_t>(top, state.FIRST, lasttop));
        state.PT = BOUND(state.PT, state.TOP, clamp32(int64_t{state.TOP} + state.SIZE));
    }
}

void MOUSE_DRAG_MENU(MENUSTATE& state, int32_t button, int32_t threshold, double magnify) {
    if (state.SPACING == 0) return;
    const MOUSEINFO& mouse = READMOUSE();
    // FIRST - 1 marks that no drag is under way. Resetting it once the button is up makes the next
    // drag start from the TOP of its own moment.
    if (!(mouse.dragging & button)) state.DRAG_START_TOP = state.FIRST - 1;
    const int32_t lasttop = std::max(state.FIRST, clamp32(int64_t{state.LAST} - state.SIZE));
    if (state.HOVER >= state.FIRST && (mouse.dragging & button)) {
        if (state.DRAG_START_TOP < state.FIRST) state.DRAG_START_TOP = state.TOP;
        // The distance is taken from where the button went down and added to the TOP of that time,
        // so ticks do not add up. With SPACING 8 and magnify 1, 24 pixels up add 3 rows, and floor
        // turns 4 pixels down into a full row back.
        if (mouse.drag_dist > threshold) {
            const double rows =
                std::floor(double(int64_t{mouse.clickstart.Y} - mouse.y) / state.SPACING * magnify);
            // Clamped while still a double, so a large magnify cannot push the value out of range
            // before the cast.
            const double top = std::clamp(state.DRAG_START_TOP + rows, double(state.FIRST),
                                          double(lasttop));
            state.TOP = static_cast<int32_t>(top);
            state.PT = BOUND(state.PT, state.TOP, clamp32(int64_t{state.TOP} + state.SIZE));
        }
    }
}

// ---- Drawing --------------------------------------------------------------------------------

int32_t MENU_ITEM_COLOR(const MENUSTATE& state, int32_t itemno, bool disabled, bool unselectable,
                        int32_t c_normal, int32_t c_disabled, int32_t def_normal,
                        int32_t def_disabled) {
    const bool cursor = itemno == state.PT && state.ACTIVE;
    int32_t code;
    // A colour of 0 counts as not set: the item's own comes first, then the menu's default, then a
    // fixed code. The cursor row ignores these and alternates between two neighbouring codes as
    // TOG flips.
    if (!disabled) {
        if (cursor)
            code = ui_code(UI_SELECTED + state.TOG);
        else
            code = c_normal ? c_normal : (def_normal ? def_normal : -2);
    } else {
        if (cursor)
            code = ui_code(UI_SELECTED_DISABLED + state.TOG);
        else
            code = c_disabled ? c_disabled : (def_disabled ? def_disabled : -3);
    }
    int32_t col = COLORINDEX(code);
    if (itemno == state.HOVER && itemno != state.PT && state.ACTIVE && !unselectable)
        col = MOUSE_HOVER_TINTED_COLOR(col);
    return col;
}

void STANDARDMENU(BASICMENUITEM* menu, MENUSTATE& state, int32_t x, int32_t y, int32_t page,
                  const MENUOPTIONS& menuopts) {
    // Row numbers are used directly as vector indices, which start at 0. String arrays with
    // another lower bound are shifted by standardmenu_of_array first.
    if (state.FIRST != 0) {
        debugc(errShowBug, "STANDARDMENU: state.first <> 0 not supported for BasicMenuItem menus!");
        return;
    }
    page = resolve_page(page);
    // Laid out afresh at each draw, so the mouse routines work with the rectangle last drawn, and
    // x and y become positions on the page.
    CALC_MENUSTATE_SIZE(state, menuopts, x, y, page, menu);
    x = state.RECT.X;
    y = state.RECT.Y;
    const int32_t wide = state.RECT.WIDE;
    if (state.ACTIVE) state.TOG ^= 1;
    if (menuopts.SCROLLBAR)
        DRAW_SCROLLBAR(state, state.RECT, 0, page, ALIGNRIGHT);
    else if (menuopts.FULLSCREEN_SCROLLBAR)
        DRAW_FULLSCREEN_SCROLLBAR(state, 0, page, ALIGNRIGHT);

    Frame* frame = page_frame(page);
    if (!frame) return;
    // This is a copy, while GET_CLIPRECT gives a reference through which the last line puts it
    // back. A return in between would leave the page clipped to the menu.
    const CLIPSTATE saved = GET_CLIPRECT(frame);
    SHRINKCLIP(x, 0, int32_t(int64_t{x} + wide - 1), 999999, frame);
    const int32_t count = array_length(menu);
    const int32_t font = menuopts.EDGED ? 1 : 0;
    const int64_t last = int64_t{state.TOP} + state.SIZE;
    for (int64_t row = state.TOP; row <= last; row++, y += state.SPACING) {
        // Rows outside the vector are skipped, but y still advances, so the others keep their
        // places.
        if (row < 0 || row >= count) continue;
        const int32_t i = static_cast<int32_t>(row);
        const BASICMENUITEM& item = menu_item_at(menu, i);
        const int32_t linewidth = TEXTWIDTH(item.TEXT, font, true, true);
        if (item.BGCOL != 0) RECTANGLE(x, y, wide, state.SPACING, COLORINDEX(item.BGCOL), page);
        // The bar is as wide as the text. An empty text has no width, so the bar gets 9999 and the
        // clip cuts it to the menu.
        const int32_t barwidth = linewidth ? linewidth : 9999;
        if (i == state.PT && state.ACTIVE && menuopts.HIGHLIGHT)
            RECTANGLE(x, y, barwidth, state.SPACING, UILOOK[UI_HIGHLIGHT_A], page);
        else if (menuopts.BGFUZZ)
            FUZZYRECT(x, y, barwidth, state.SPACING, UILOOK[UI_BACKGROUND], page, 50, true, 1);
        const int32_t col =
            MENU_ITEM_COLOR(state, i, item.DISABLED != NO, item.UNSELECTABLE != NO, item.COL,
                            item.DISABLED_COL, menuopts.NORMAL_COL, menuopts.DISABLED_COL);
        // A line too long for the menu is shifted left until its end shows: x 10, width 100 and a
        // text of 140 give -30, and the clip hides the start.
        int32_t drawx = x;
        if (state.ACTIVE && linewidth > wide && !menuopts.NEVERSHOWRIGHT &&
            (i == state.PT || menuopts.SHOWRIGHT))
            drawx = x + wide - linewidth;
        if (menuopts.EDGED) {
            EDGEPRINT(item.TEXT, drawx, y, col, page, true, false);
        } else {
            TEXTCOLOR(col, 0);
            PRINTSTR(item.TEXT, drawx, y, page, true, 0);
        }
    }
    GET_CLIPRECT(frame) = saved;
}

namespace {

// Draws a string-array menu as a vector with FIRST moved to 0.
void standardmenu_of_array(const StrArray& menu, MENUSTATE& state, const IntArray* shaded,
                           int32_t x, int32_t y, int32_t page, const MENUOPTIONS& menuopts) {
    BASICMENUITEM* basic = nullptr;
    STANDARD_TO_BASIC_MENU(menu, state, basic, shaded);
    // PT, TOP and HOVER move together with FIRST, so that comparisons between them still hold:
    // with FIRST 1, PT 3 becomes 2 and a HOVER of 0, meaning none, becomes -1. The caller's own
    // state is passed on, so the new RECT, SIZE and TOG remain after the shift is undone.
    const int32_t first = state.FIRST;
    state.TOP -= first;
    state.PT -= first;
    state.HOVER -= first;
    state.LAST -= first;
    state.FIRST = 0;
    STANDARDMENU(basic, state, x, y, page, menuopts);
    state.TOP += first;
    state.PT += first;
    state.HOVER += first;
    state.LAST += first;
    state.FIRST = first;
    v_free(basic);
}

}  // namespace

void STANDARDMENU(const StrArray& menu, MENUSTATE& state, int32_t x, int32_t y, int32_t page,
                  const MENUOPTIONS& menuopts) {
    standardmenu_of_array(menu, state, nullptr, x, y, page, menuopts);
}

void STANDARDMENU(const StrArray& menu, MENUSTATE& state, const IntArray& shaded, int32_t x,
                  int32_t y, int32_t page, const MENUOPTIONS& menuopts) {
    // shaded has to cover the whole range of menu; if it does not, nothing is drawn and state
    // stays as it was.
    if (shaded.lbound() > menu.lbound() || shaded.ubound() < menu.ubound()) {
        debugc(errShowBug, "STANDARDMENU: shaded() too small");
        return;
    }
    standardmenu_of_array(menu, state, &shaded, x, y, page, menuopts);
}
