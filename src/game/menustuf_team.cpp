// The team order screen: the active party as a row of walkabout sprites and,
// in its "Team" form, the reserve as a list below; two picks exchange heroes.
#include <algorithm>
#include <string>

#include "backends/input.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/primitives.h"
#include "graphics/text.h"

using namespace menuscreens;

namespace {

// Rows are 10 pixels high wherever the list is measured, drawn or clicked.
constexpr int32_t VISIBLE_ROWS = 8;

// slot_holds_hero is asked first, so the hero array is read only for a slot it accepts. slot_of
// can hand in -1.
bool locked(int32_t slot) {
    return slot_holds_hero(slot) && GAM.HERO[slot].LOCKED != NO;
}

XYPAIR centre(const ORDERTEAMSTATE& st) {
    const Frame* f = VPAGES[st.PAGE];
    return {f->w / 2, f->h / 2};
}

// The hero slot a position stands for: a party slot, or a reserve entry's slot
// (-1 for the removal entry when the reserve is full).
int32_t slot_of(const ORDERTEAMSTATE& st, int32_t position) {
    // Positions 0 to 3 are the party row and those from 4 on are list entries, so position 6 is
    // entry 2 and its slot is SWINDEX[2]. SWAPME holds a position in this numbering, not a slot.
    return position < 4 ? position : st.SWINDEX[position - 4];
}

// A RESERVE.PT of -1 means that the cursor is in the party row, whose column PARTY.PT keeps while
// the cursor is in the list.
int32_t cursor_position(const ORDERTEAMSTATE& st) {
    return st.RESERVE.PT == -1 ? st.PARTY.PT : 4 + st.RESERVE.PT;
}

// Shared by the mouse and the drawing so that both agree on the list's place. A CHARSIZE of 7 by 3
// gives a box 72 wide and 40 high; its top lies 5 pixels above the first row, which starts at the
// centre line.
RECTTYPE reserve_box(const ORDERTEAMSTATE& st) {
    const XYPAIR c = centre(st);
    RECTTYPE r;
    r.WIDE = 8 * st.CHARSIZE.X + 16;
    r.HIGH = 10 * std::min(st.CHARSIZE.Y, VISIBLE_ROWS) + 10;
    r.X = c.X - r.WIDE / 2;
    r.Y = c.Y - 5;
    return r;
}

// Keeps the cursor among the visible entries.
void scroll_to_cursor(ORDERTEAMSTATE& st) {
    // Moves TOP no further than needed. With TOP 0 and the cursor on entry 10, TOP becomes 3 and
    // entries 3 to 10 show.
    MENUSTATE& r = st.RESERVE;
    if (r.PT < 0) return;
    if (r.PT < r.TOP) r.TOP = r.PT;
    if (r.PT > r.TOP + VISIBLE_ROWS - 1) r.TOP = r.PT - (VISIBLE_ROWS - 1);
    r.TOP = std::max(r.TOP, 0);
}

// Whether exchanging the first pick with position `second` is refused.
bool exchange_refused(const ORDERTEAMSTATE& st, int32_t second) {
    // HERO_SWAP_MENU_INIT puts the removal entry last, so its position is 4 + LAST. Both orders of
    // picking are tested, since either pick may be the hero and the other the place to put them.
    const int32_t first = st.SWAPME;
    const bool first_in_party = first < 4, second_in_party = second < 4;
    const int32_t removal = 4 + st.RESERVE.LAST;
    const bool would_empty = ACTIVE_PARTY_SIZE() <= 1 && ((first == removal && second_in_party) ||
                                                          (second == removal && first_in_party));
    // A lock only stops a hero from crossing between party and reserve; two places within the
    // party may still be exchanged here.
    const bool locked_out = (first_in_party && !second_in_party && locked(first)) ||
                            (second_in_party && !first_in_party && locked(second));
    // A full reserve leaves the removal entry no slot to stand for.
    const bool nowhere = slot_of(st, first) < 0 || slot_of(st, second) < 0;
    return would_empty || locked_out || nowhere;
}

// Works in two steps: the first pick is only remembered in SWAPME, the second makes the exchange.
// A refused exchange leaves SWAPME as it is, so the player can choose another target or cancel.
void do_pick(ORDERTEAMSTATE& st) {
    const int32_t here = cursor_position(st);
    if (PREFBIT(prefLockedHeroesStayPut) != NO) {
        // Only the party row needs the test at the cursor, as locked heroes are left out of the
        // reserve list. With this preference on, a locked hero cannot even change places within
        // the row.
        const bool cursor_locked = st.RESERVE.PT == -1 && locked(st.PARTY.PT);
        const bool first_locked = st.SWAPME >= 0 && locked(slot_of(st, st.SWAPME));
        if (cursor_locked || first_locked) {
            cancel_sound();
            return;
        }
    }
    accept_sound();
    if (st.SWAPME < 0) {
        st.SWAPME = here;
        return;
    }
    if (exchange_refused(st, here)) return;
    // Both positions are turned into slots before the list is rebuilt, because the rebuild gives
    // SWINDEX new contents and the old positions may then stand for other slots.
    DOSWAP(slot_of(st, here), slot_of(st, st.SWAPME));
    st.SWAPME = -1;
    HERO_SWAP_MENU_INIT(st);
    // The list may have shrunk under the cursor.
    st.RESERVE.PT = std::min(st.RESERVE.PT, st.RESERVE.LAST);
}

void keys(ORDERTEAMSTATE& st) {
    if (KEYVAL(ctlCancel) > 1) {
        // Cancel drops a pending first pick before it closes the menu, so leaving from there takes
        // two presses.
        if (st.SWAPME == -1) {
            st.DO_QUIT = YES;
        } else {
            st.SWAPME = -1;
            cancel_sound();
        }
    }
    MENUSTATE& r = st.RESERVE;
    if (st.SHOW_RESERVE != NO) {
        // The party row counts as one more stop, -1, in the vertical cycle. With LAST at 2, going
        // down runs -1, 0, 1, 2 and back to -1, and going up runs the other way.
        for (const auto& [key, down] : {std::pair{ctlUp, false}, std::pair{ctlDown, true}}) {
            if (KEYVAL(key) <= 1) continue;
            if (down)
                r.PT = r.PT == -1 ? 0 : r.PT == r.LAST ? -1 : r.PT + 1;
            else
                r.PT = r.PT == -1 ? r.LAST : r.PT - 1;
            cursor_sound();
            scroll_to_cursor(st);
            st.PARTY.NEED_UPDATE = YES;
        }
    }
    if (r.PT == -1) {
        // A step of 3 modulo 4 is one to the left without passing through a negative number: from
        // 0 it gives 3, from 2 it gives 1.
        for (const auto& [key, step] : {std::pair{ctlLeft, 3}, std::pair{ctlRight, 1}}) {
            if (KEYVAL(key) <= 1) continue;
            st.PARTY.PT = (st.PARTY.PT + step) % 4;
            cursor_sound();
            st.PARTY.NEED_UPDATE = YES;
        }
    }
    // Only raises a flag. The mouse raises the same one, so a click and a key in the same tick
    // make a single pick.
    if (KEYVAL(ctlUse) > 1) st.DO_PICK = YES;
}

}  // namespace

// Rebuilds the list from the hero slots: the unlocked reserve heroes in slot order, then the
// removal entry. Must run again after each exchange, as names, slots and the length may all have
// changed.
void HERO_SWAP_MENU_INIT(ORDERTEAMSTATE& st) {
    MENUSTATE& r = st.RESERVE;
    r.LAST = -1;
    st.CHARSIZE.X = 0;
    for (int32_t slot = 4; slot < PARTY_SLOTS; slot++) {
        const HEROSTATE& h = GAM.HERO[slot];
        // Locked reserve heroes are not listed, so they can't be picked from here.
        if (h.ID < 0 || h.LOCKED != NO) continue;
        r.LAST++;
        st.SWINDEX[r.LAST] = slot;
        st.SWNAME[r.LAST] = h.NAME;
        st.CHARSIZE.X = std::max(st.CHARSIZE.X, static_cast<int32_t>(h.NAME.size()));
    }
    r.LAST++;
    st.SWNAME[r.LAST] = READGLOBALSTRING(48, "REMOVE", 10);
    // The removal entry stands for an empty reserve slot. The loop runs downwards and overwrites,
    // so the lowest empty slot wins; -1 remains when there is none, and exchange_refused then
    // turns the exchange down.
    st.SWINDEX[r.LAST] = -1;
    for (int32_t slot = PARTY_SLOTS - 1; slot >= 4; slot--)
        if (GAM.HERO[slot].ID < 0) st.SWINDEX[r.LAST] = slot;
    // The loop above measured hero names only. The floor of 7 leaves room for the default text
    // REMOVE, 6 letters, when the reserve is empty or its names are short.
    st.CHARSIZE.X = std::max(st.CHARSIZE.X, 7);
    // SIZE is one less than the number of rows shown: 7 for a full 8 rows, while CHARSIZE.Y below
    // holds the number itself.
    r.SIZE = std::min(7, r.LAST);
    r.SPACING = 10;
    st.CHARSIZE.Y = std::min(VISIBLE_ROWS, r.LAST + 1);
    st.PARTY.NEED_UPDATE = YES;
}

// Only moves the cursor and raises flags. Exchanging and quitting are left to the main loop, so
// that mouse and keys share the same path.
void HERO_SWAP_MENU_MOUSE_CONTROL(ORDERTEAMSTATE& st) {
    const MOUSEINFO& m = READMOUSE();
    const XYPAIR p = m.pos(), c = centre(st);
    // A click counts when the button is let go, not when it goes down.
    const bool click = (m.release & MOUSELEFT) != 0;
    const int32_t party_before = st.PARTY.PT, reserve_before = st.RESERVE.PT,
                  swap_before = st.SWAPME;
    const RECTTYPE box = reserve_box(st);
    // The same area as the party box drawn by HERO_SWAP_MENU_DISPLAY: 130 by 38 around a point 34
    // above the centre, so its corner is 65 to the left and 34 + 19 = 53 up.
    if (in_rect(p, c.X - 65, c.Y - 53, 130, 38)) {
        int32_t slot = -1;
        for (int32_t i = 0; i < 4; i++)
            if (in_rect(p, c.X - 55 + 30 * i, c.Y - 40, 30, 30)) slot = i;
        if (click && slot >= 0) {
            // With nothing picked yet, a click on another column just moves the cursor there, and
            // a second click picks. Once a first pick is pending, a single click is enough to
            // finish the exchange.
            if (slot != st.PARTY.PT && st.SWAPME < 0) {
                st.PARTY.PT = slot;
            } else {
                st.PARTY.PT = slot;
                st.DO_PICK = YES;
            }
            st.RESERVE.PT = -1;
        }
    } else if (st.SHOW_RESERVE != NO && in_rect(p, box.X, box.Y, box.WIDE, box.HIGH)) {
        int32_t entry = -1;
        for (int32_t l = st.RESERVE.TOP;
             l <= std::min(st.RESERVE.TOP + VISIBLE_ROWS - 1, st.RESERVE.LAST); l++)
            if (in_rect(p, box.X, c.Y + 10 * (l - st.RESERVE.TOP), box.WIDE, 10)) entry = l;
        if (click && entry >= 0) {
            // Tested before the cursor moves; afterwards the entry would match the cursor every
            // time and each click would pick.
            if (entry == st.RESERVE.PT || st.SWAPME >= 0) st.DO_PICK = YES;
            st.RESERVE.PT = entry;
        }
        MOUSE_SCROLL_MENU(st.RESERVE);
        MOUSE_DRAG_MENU(st.RESERVE, MOUSERIGHT, 10, 1.0);
    } else if (click && m.drag_dist < 10) {
        // A click outside both boxes closes the menu, unless the mouse was dragged 10 or more
        // before the release.
        st.DO_QUIT = YES;
    }
    // Comparing with the values taken on entry gives one sound and one refresh, however the cursor
    // was moved above.
    if (st.PARTY.PT != party_before || st.RESERVE.PT != reserve_before ||
        st.SWAPME != swap_before) {
        cursor_sound();
        st.PARTY.NEED_UPDATE = YES;
    }
    // The right button also drags the list, so only a release with little movement counts as
    // cancel. It then behaves like the cancel key: first the pending pick, then the menu.
    if ((m.release & MOUSERIGHT) && m.drag_dist < 10) {
        if (st.SWAPME == -1) {
            st.DO_QUIT = YES;
        } else {
            st.SWAPME = -1;
            cancel_sound();
        }
    }
}

void HERO_SWAP_MENU_DISPLAY(ORDERTEAMSTATE& st) {
    const int32_t page = st.PAGE;
    const XYPAIR c = centre(st);
    CENTERBOX(c.X, c.Y - 34, 130, 38, 1, page);
    int32_t n = 0;
    for (int32_t i = 0; i < 4; i++) {
        const bool occupied = GAM.HERO[i].ID >= 0;
        const int32_t x = c.X - 55 + 30 * i, y = c.Y - 40;
        // An empty slot gets its square only while it is the first pick, since it has no sprite
        // that could show the pick by being raised.
        if (occupied || st.SWAPME == i) RECTANGLE(x, y, 20, 20, BOXLOOK[0].BGCOL, page);
        if (!occupied) continue;
        // Walkabouts are numbered by the heroes present, not by slot. With slots 0 and 2 filled,
        // slot 2 asks for number 1. The count goes on even if no walkabout comes back.
        Slice* walkabout = hero_walkabout(n++);
        if (!walkabout) continue;
        SET_WALKABOUT_FRAME(walkabout, 2, 0);
        if (Slice* sprite = LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, walkabout, -1))
            DrawSliceAt(sprite, x, y - (st.SWAPME == i ? 6 : 0), 20, 20, page, true);
    }
    const int32_t tog = st.PARTY.TOG;
    // The marker's offset of -49 is the first column's -55 plus 6, which centres an 8 pixel
    // character over a 20 pixel square.
    if (st.RESERVE.PT == -1)
        EDGEPRINT(std::string(1, '\x18'), c.X - 49 + 30 * st.PARTY.PT, c.Y - 48,
                  UILOOK[UI_SELECTED + tog], page);
    if (st.SHOW_RESERVE != NO) {
        const RECTTYPE box = reserve_box(st);
        EDGEBOXSTYLE(box, 0, page);
        DRAW_SCROLLBAR(st.RESERVE, box, 0, page);
        const bool party_pick = st.SWAPME >= 0 && st.SWAPME < 4;
        for (int32_t l = st.RESERVE.TOP;
             l <= std::min(st.RESERVE.TOP + VISIBLE_ROWS - 1, st.RESERVE.LAST); l++) {
            const bool picked = st.SWAPME == 4 + l, at_cursor = st.RESERVE.PT == l;
            int32_t col = picked ? UI_SELECTED_DISABLED : UI_MENU_ITEM;
            // Adding tog, which is 0 or 1, alternates between two neighbouring colour entries, so
            // those entries must stay side by side.
            if (at_cursor) col = (picked ? UI_SELECTED_DISABLED : UI_SELECTED) + tog;
            const bool refused =
                party_pick &&
                ((l == st.RESERVE.LAST && ACTIVE_PARTY_SIZE() <= 1) || locked(st.PARTY.PT));
            // Overrides the colours chosen above, so an entry marked as refused shows it even
            // under the cursor, where the two colours alternate.
            if (refused) col = at_cursor && tog ? UI_HIGHLIGHT_B : UI_TIME_BAR;
            const std::string& name = st.SWNAME[l];
            EDGEPRINT(name, c.X - TEXTWIDTH(name, 1) / 2, c.Y + 10 * (l - st.RESERVE.TOP),
                      UILOOK[col], page);
        }
    }
    if (!st.INFO.empty()) {
        CENTERBOX(c.X, c.Y - 56, 8 * static_cast<int32_t>(st.INFO.size()) + 16, 14, 1, page);
        EDGEPRINT(st.INFO, c.X - TEXTWIDTH(st.INFO, 1) / 2, c.Y - 61, UILOOK[UI_TEXT], page);
    }
}

void HERO_SWAP_MENU(bool reserve_too) {
    ORDERTEAMSTATE st;
    st.SHOW_RESERVE = reserve_too ? YES : NO;
    st.RESERVE.PT = -1;
    st.SWAPME = -1;
    st.PAGE = VPAGE;
    // A copy of the screen as it was before the menu. It is put back under the menu in every tick,
    // so that raised sprites and moved markers leave no traces, and it must be freed on the way
    // out.
    const int32_t holdpage = DUPLICATEPAGE(VPAGE);
    HERO_SWAP_MENU_INIT(st);
    SHOW_VIRTUAL_GAMEPAD();
    accept_sound();
    SETKEYS();
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        st.PARTY.TOG ^= 1;
        PLAYTIMER();
        if (mouse_menus()) HERO_SWAP_MENU_MOUSE_CONTROL(st);
        keys(st);
        // Tested before the pick, so a cancel and a pick in the same tick close the menu without
        // an exchange.
        if (st.DO_QUIT != NO) break;
        if (st.DO_PICK != NO) {
            st.DO_PICK = NO;
            do_pick(st);
        }
        // INFO changes only when something asked for it. HERO_SWAP_MENU_INIT asks as well, so the
        // first tick shows the name under the cursor and an exchange brings the new one at once.
        if (st.PARTY.NEED_UPDATE != NO) {
            st.PARTY.NEED_UPDATE = NO;
            st.INFO = st.RESERVE.PT == -1 && slot_holds_hero(st.PARTY.PT)
                          ? GAM.HERO[st.PARTY.PT].NAME
                          : "";
        }
        COPYPAGE(holdpage, st.PAGE);
        HERO_SWAP_MENU_DISPLAY(st);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    CLEARKEYS();
    cancel_sound();
    FREEPAGE(holdpage);
    // Runs once as the menu closes, whether or not anything was exchanged.
    PARTY_CHANGE_UPDATES();
}
