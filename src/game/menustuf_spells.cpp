// The spells screen: a hero's spell lists, their spells, and casting them
// outside battle again and again while the hero can pay.
#include <algorithm>
#include <string>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/itemuse.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/attacks.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/heroes.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "storage/reload.h"

using namespace menuscreens;

namespace {

// Drives the spells screen as a two-state loop: MSET 0 chooses a spell list, MSET 1 picks a spell
// in it. Each tick SPELLS_MENU_CONTROL reads input for the current state, then SPELLS_MENU_PAINT
// draws the shared SPELLSMENUSTATE. Changing hero rebuilds the lists, and changing list rebuilds
// the 24 spell slots, so the slots must be refreshed before MSET becomes 1. A successful cast sets
// RE_USE, which makes the next tick cast the same spell again without input until the target
// picker is declined or the spell can't be used.
constexpr int32_t HEROBIT_HIDE_EMPTY_SPELL_LISTS = 26;
// The cursor position just past the spells, which take 0 to 23.
constexpr int32_t CANCEL_ENTRY = 24;

// Makes short names fill ten characters, so their highlight has an even width; longer names are
// not cut.
std::string pad10(std::string s) {
    if (s.size() < 10) s.append(10 - s.size(), ' ');
    return s;
}

// Takes off the blanks pad10 added, so the target picker gets the bare name.
std::string rtrim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// False for the EXIT entry, which keeps the default MAGIC_TYPE; kept lists have type 0 or 1.
bool is_list(const SPELLSMENUSTATE& sp) {
    return sp.LISTS[sp.LISTNUM].MAGIC_TYPE >= 0;
}

// LISTNUM stays where it was and is only pulled back if the new hero has fewer lists. MSET isn't
// touched, so a caller in the spell grid must reset it first.
void next_hero(SPELLSMENUSTATE& sp, int32_t direction) {
    sp.HERO = LOOP_ACTIVE_PARTY_SLOT(sp.HERO, direction);
    cursor_sound();
    SPELLS_MENU_REFRESH_HERO(sp);
}

// On EXIT this closes the screen; on a list it enters the grid at the first spell.
void activate(SPELLSMENUSTATE& sp) {
    if (!is_list(sp)) {
        sp.QUIT = YES;
        return;
    }
    accept_sound();
    sp.MSET = 1;
    sp.CURSOR = 0;
}

// The list entry whose row (16, 25 + 10 l, 128 x 10) holds the point, or -1.
int32_t list_entry_at(const SPELLSMENUSTATE& sp, XYPAIR p) {
    for (int32_t l = 0; l <= sp.LAST; l++)
        if (in_rect(p, 16, 25 + 10 * l, 128, 10)) return l;
    return -1;
}

bool in_spell_area(XYPAIR p) {
    return in_rect(p, 6, 86, 308, 96);
}
bool in_list_area(XYPAIR p) {
    return in_rect(p, 14, 20, 84, 60);
}
bool in_hero_area(XYPAIR p) {
    return in_rect(p, 106, 28, 200, 17);
}
bool right_click(const MOUSEINFO& m) {
    return (m.release & MOUSERIGHT) && m.drag_dist < 10;
}

// The mouse's part of choosing a list; false when the tick stops here.
bool which_list_mouse(SPELLSMENUSTATE& sp, bool& activated) {
    const MOUSEINFO& m = READMOUSE();
    const XYPAIR p = compat_mouse();
    const int32_t before = sp.LISTNUM;
    // A click on the grid enters it directly, with the cursor on the spell under the pointer. The
    // cancel entry and the gaps count as spell 0.
    if (in_spell_area(p) && (m.release & (MOUSELEFT | MOUSERIGHT))) {
        if (is_list(sp)) {
            const int32_t h = SPELLS_MENU_CONTROL_HOVER(sp);
            sp.MSET = 1;
            sp.CURSOR = h >= 0 && h < CANCEL_ENTRY ? h : 0;
        }
        return false;
    }
    const int32_t entry = list_entry_at(sp, p);
    if (in_list_area(p)) {
        // Holding the button already selects the entry under the pointer, so the release then
        // finds it selected and activates it. The last entry, EXIT, needs no earlier selection.
        if ((m.release & MOUSELEFT) && entry >= 0 && (entry == sp.LISTNUM || entry == sp.LAST)) {
            sp.LISTNUM = entry;
            activated = true;
        }
        if ((m.buttons & MOUSELEFT) && entry >= 0) sp.LISTNUM = entry;
    } else if (in_hero_area(p)) {
        if (m.release & MOUSELEFT) next_hero(sp, 1);
    } else if (m.release & MOUSELEFT) {
        sp.QUIT = YES;
        return false;
    }
    // A right click on an entry only selects it; anywhere else it closes the screen.
    if (right_click(m)) {
        if (entry < 0)
            sp.QUIT = YES;
        else
            sp.LISTNUM = entry;
    }
    if (sp.LISTNUM != before) cursor_sound();
    return true;
}

void pick(SPELLSMENUSTATE& sp) {
    // Cleared first, so each early return below also ends the repeat casting.
    sp.RE_USE = NO;
    if (sp.CURSOR == CANCEL_ENTRY) {
        sp.MSET = 0;
        cancel_sound();
        return;
    }
    const SPELLSMENUSLOT& slot = sp.SPELL[sp.CURSOR];
    if (slot.CAN_USE == NO) {
        cancel_sound();
        return;
    }
    ATTACKDATA atk;
    LOADATTACKDATA(atk, slot.ID);
    // The main loop paints only after control returns, so without this the screen would still show
    // the state before this tick while the target is picked.
    SPELLS_MENU_PAINT(sp);
    // Costs are taken only after this succeeds, so backing out of the picker is free.
    if (!MENU_ATTACK_TARG_PICKER(slot.ID, -1, sp.HERO, rtrim(slot.NAME), 36, true)) {
        cancel_sound();
        return;
    }
    // Three spells make a row, and the row number is passed on with the cost: cursor 13 is in row
    // 4.
    SUBTRACT_ATTACK_COSTS(atk, sp.HERO, sp.LISTS[sp.LISTNUM].MAGIC_TYPE, sp.CURSOR / 3);
    // Works out CAN_USE again from what the hero has left, which is what stops the repeat when the
    // next cast can't be paid.
    SPELLS_MENU_REFRESH_HERO(sp);
    sp.RE_USE = YES;
}

// Plain text in fg on bg (0: no background).
void print_at(const std::string& s, int32_t x, int32_t y, int32_t fg, int32_t bg, int32_t page) {
    TEXTCOLOR(fg, bg);
    PRINTSTR(s, x, y, page);
}

}  // namespace

// ---- Building ---------------------------------------------------------------------------------

void SPELLS_MENU_REFRESH_HERO(SPELLSMENUSTATE& sp) {
    HERODEF def;
    if (slot_holds_hero(sp.HERO)) LOADHERODATA(def, GAM.HERO[sp.HERO].ID);
    // Clears every entry, as a MAGIC_TYPE left from the last hero could make the EXIT entry pass
    // for a list.
    for (SPELLSMENULIST& l : sp.LISTS) l = SPELLSMENULIST{};
    int32_t kept = 0;
    RELOAD::NODE* menus = RELOAD::GETCHILDBYNAME(def.RELD, "battle_menus");
    if (menus) RELOAD::LOADNODE(menus, true);
    for (RELOAD::NODE* ch = menus ? RELOAD::FIRSTCHILD(menus) : nullptr; ch;
         ch = RELOAD::NEXTSIBLING(ch)) {
        if (RELOAD::NODENAME(ch) != "menu") {
            DEBUG("spells_menu_refresh_hero: unexpected node hero_node:/battle_menus/" +
                  RELOAD::NODENAME(ch));
            continue;
        }
        RELOAD::NODE* spells = RELOAD::GETCHILDBYNAME(RELOAD::GETCHILDBYNAME(ch, "kind"), "spells");
        // Caps the lists at four, so EXIT lands at index 4 at most and LISTS needs room for five
        // entries.
        if (!spells || kept >= 4) continue;
        const int64_t list = RELOAD::GETINTEGER(spells);
        // The number indexes the hero's list types, names and spells, so anything outside 0 to 3
        // is logged and skipped.
        if (list < 0 || list > 3) {
            DEBUG("spells_menu_refresh_hero: bad spell list " + std::to_string(list));
            continue;
        }
        const int32_t type = def.LIST_TYPE[list];
        // Bit 26 sits in word 26 / 16 = 1 at position 26 % 16 = 10.
        const bool hide_empty = (def.BITS[HEROBIT_HIDE_EMPTY_SPELL_LISTS / 16] >>
                                 (HEROBIT_HIDE_EMPTY_SPELL_LISTS % 16)) &
                                1;
        if (type != 0 && type != 1) continue;
        if (hide_empty && COUNT_AVAILABLE_SPELLS(sp.HERO, static_cast<int32_t>(list)) <= 0)
            continue;
        if (def.LIST_NAME[list].empty()) continue;
        // The place on screen can differ from the hero's list number. If list 0 is skipped, list 1
        // is kept at place 0 with MENU_INDEX 1, and spells are looked up by that.
        sp.LISTS[kept].MENU_INDEX = static_cast<int32_t>(list);
        sp.LISTS[kept].MAGIC_TYPE = type;
        sp.LISTS[kept].NAME = pad10(def.LIST_NAME[list]);
        kept++;
    }
    // LAST is the index of EXIT, so 0 means the hero has no lists to show.
    sp.LAST = kept;
    sp.LISTS[kept].NAME = pad10(READGLOBALSTRING(46, "EXIT", 10));
    // Going from LISTNUM 3 to a hero with one list puts the selection on 1, that hero's EXIT.
    if (sp.LISTNUM > sp.LAST) sp.LISTNUM = sp.LAST;
    SPELLS_MENU_REFRESH_LIST(sp);
}

void SPELLS_MENU_REFRESH_LIST(SPELLSMENUSTATE& sp) {
    const SPELLSMENULIST& list = sp.LISTS[sp.LISTNUM];
    // On EXIT the old slots stay as they are; painting skips the grid for that entry.
    if (list.MAGIC_TYPE < 0) return;
    for (int32_t i = 0; i < 24; i++) {
        SPELLSMENUSLOT& slot = sp.SPELL[i];
        slot = SPELLSMENUSLOT{};
        // Stored as attack number plus one, with 0 for an empty slot: 5 means attack 4.
        const int32_t n =
            slot_holds_hero(sp.HERO) ? GAM.HERO[sp.HERO].SPELLS[list.MENU_INDEX][i] : 0;
        if (n > 0) {
            slot.ID = n - 1;
            ATTACKDATA atk;
            LOADATTACKDATA(atk, slot.ID);
            // Attacks for battle only keep the default CAN_USE but still get their name,
            // description and cost.
            if (atk.USEABLE_OUTSIDE_BATTLE) {
                slot.CAN_USE = ATKALLOWED(atk, sp.HERO, list.MAGIC_TYPE, i / 3) ? YES : NO;
                slot.TARGT = atk.TARG_SET;
                slot.TSTAT = atk.TARG_STAT;
            }
            slot.NAME = atk.NAME;
            slot.DESC = atk.DESCRIPTION;
            slot.COST = HERO_ATTACK_COST_INFO(atk, sp.HERO, list.MAGIC_TYPE, i / 3);
        }
        // Empty slots are padded too, so the cursor's highlight shows on them.
        slot.NAME = pad10(slot.NAME);
    }
}

// ---- Input ------------------------------------------------------------------------------------

void SPELLS_MENU_CONTROL(SPELLSMENUSTATE& sp) {
    if (sp.MSET == 1)
        SPELLS_MENU_CONTROL_PICK_SPELL(sp);
    else
        SPELLS_MENU_CONTROL_WHICH_LIST(sp);
}

// Spells lie in three columns 104 apart and 96 wide, with rows 8 high. The point 130, 100 is in
// column 1 and row 1, which gives 4; the 8 pixels between columns give -1.
int32_t SPELLS_MENU_CONTROL_HOVER(const SPELLSMENUSTATE&) {
    const XYPAIR p = compat_mouse();
    for (int32_t i = 0; i < 24; i++)
        if (in_rect(p, 12 + 104 * (i % 3), 90 + 8 * (i / 3), 96, 8)) return i;
    if (in_rect(p, 9, 171, 96, 8)) return CANCEL_ENTRY;
    return -1;
}

void SPELLS_MENU_CONTROL_WHICH_LIST(SPELLSMENUSTATE& sp) {
    if (KEYVAL(ctlCancel) > 1) {
        sp.QUIT = YES;
        return;
    }
    const int32_t before = sp.LISTNUM;
    if (KEYVAL(ctlLeft) > 1) next_hero(sp, -1);
    if (KEYVAL(ctlRight) > 1) next_hero(sp, 1);
    // Starts from 0 each tick, since the five entries at most need no scrolling.
    int32_t top = 0;
    if (USEMENU(sp.LISTNUM, top, 0, sp.LAST, 5)) cursor_sound();
    bool activated = KEYVAL(ctlUse) > 1;
    if (mouse_menus() && !which_list_mouse(sp, activated)) return;
    // One refresh covers moves by key and by mouse. It has to run before activate, so that the
    // grid opens with the spells of the chosen list.
    if (sp.LISTNUM != before) SPELLS_MENU_REFRESH_LIST(sp);
    if (activated) activate(sp);
}

void SPELLS_MENU_CONTROL_PICK_SPELL(SPELLSMENUSTATE& sp) {
    // While a cast repeats, keys and mouse are skipped and the same spell goes straight to pick.
    if (sp.RE_USE == NO) {
        if (KEYVAL(ctlCancel) > 1) {
            sp.MSET = 0;
            cancel_sound();
        }
        if (KEYVAL(ctlUp) > 1) {
            // The top row goes up to the cancel entry, and from there up leads to 24 - 3 = 21, the
            // first spell of the bottom row.
            sp.CURSOR = sp.CURSOR < 3 ? CANCEL_ENTRY : sp.CURSOR - 3;
            cursor_sound();
        }
        if (KEYVAL(ctlDown) > 1) {
            // The minimum sends the whole bottom row to the cancel entry: 22 + 3 = 25 becomes 24.
            sp.CURSOR = sp.CURSOR == CANCEL_ENTRY ? 0 : std::min(sp.CURSOR + 3, CANCEL_ENTRY);
            cursor_sound();
        }
        // The cancel entry has no column, so sideways and page keys apply only to spells.
        if (sp.CURSOR < CANCEL_ENTRY) {
            const int32_t col = sp.CURSOR % 3, rowstart = sp.CURSOR - col;
            if (KEYVAL(ctlLeft) > 1) {
                // Adding 2 modulo 3 steps left and wraps within the row: cursor 9 goes to 11.
                sp.CURSOR = rowstart + (col + 2) % 3;
                cursor_sound();
            }
            if (KEYVAL(ctlRight) > 1) {
                sp.CURSOR = rowstart + (col + 1) % 3;
                cursor_sound();
            }
            if (KEYVAL(scPageUp) > 1) {
                sp.CURSOR = col;
                cursor_sound();
            }
            if (KEYVAL(scPageDown) > 1) {
                // 21 is the first slot of the bottom row, so the column is kept.
                sp.CURSOR = col + 21;
                cursor_sound();
            }
        }
    }
    bool want_pick = KEYVAL(ctlUse) > 1 || sp.RE_USE != NO;
    if (mouse_menus() && sp.RE_USE == NO) {
        const MOUSEINFO& m = READMOUSE();
        const XYPAIR p = compat_mouse();
        const int32_t h = SPELLS_MENU_CONTROL_HOVER(sp);
        const int32_t mouse_before = sp.CURSOR;
        if (in_spell_area(p)) {
            if (h >= 0 && (m.release & MOUSELEFT)) {
                // The first click on a spell moves the cursor and a second one picks it; the
                // cancel entry works at once.
                if (h == sp.CURSOR || h == CANCEL_ENTRY) want_pick = true;
                sp.CURSOR = h;
            }
        } else if (in_list_area(p)) {
            if (m.release & MOUSELEFT) {
                sp.MSET = 0;
                return;
            }
        } else if (in_hero_area(p)) {
            if (m.release & MOUSELEFT) {
                // Must be reset before the hero changes, because the new hero's selection may fall
                // on EXIT, which has no spells to pick.
                sp.MSET = 0;
                next_hero(sp, 1);
            }
        } else if (m.release & MOUSELEFT) {
            sp.QUIT = YES;
            return;
        }
        if (right_click(m)) {
            if (h < 0)
                sp.MSET = 0;
            else
                sp.CURSOR = h;
        }
        if (sp.CURSOR != mouse_before) cursor_sound();
    }
    // MSET is tested again because a key or click earlier in this tick may have left the grid.
    if (want_pick && sp.MSET == 1) pick(sp);
}

// ---- Drawing ----------------------------------------------------------------------------------

void SPELLS_MENU_PAINT(SPELLSMENUSTATE& sp) {
    const int32_t page = sp.PAGE;
    CENTERFUZ(160, 100, 312, 184, 1, page);
    CENTERBOX(206, 36, 200, 17, 2, page);
    CENTERBOX(56, 50, 84, 60, 2, page);
    CENTERBOX(160, 134, 308, 96, 2, page);
    RECTANGLE(6, 168, 308, 1, BOXLOOK[1].EDGECOL, page);
    for (int32_t l = 0; l <= sp.LAST; l++) {
        int32_t fg = UILOOK[UI_MENU_ITEM], bg = 0;
        if (l == sp.LISTNUM) {
            // The chosen list keeps its background but stops flashing once the cursor is in the
            // grid.
            fg = sp.MSET == 1 ? UILOOK[UI_MENU_ITEM] : UILOOK[UI_SELECTED + sp.TOG];
            bg = UILOOK[UI_HIGHLIGHT_B];
        }
        print_at(sp.LISTS[l].NAME, 16, 25 + 10 * l, fg, bg, page);
    }
    if (is_list(sp)) {
        for (int32_t i = 0; i < 24; i++) {
            const SPELLSMENUSLOT& slot = sp.SPELL[i];
            const bool usable = slot.CAN_USE != NO;
            int32_t fg = UILOOK[usable ? UI_MENU_ITEM : UI_DISABLED], bg = 0;
            if (sp.MSET == 1 && i == sp.CURSOR) {
                // A spell that can't be used doesn't flash under the cursor, which tells it apart
                // from one that can.
                fg = usable ? UILOOK[UI_SELECTED + sp.TOG] : UILOOK[UI_MENU_ITEM];
                bg = UILOOK[UI_HIGHLIGHT_A];
            }
            print_at(slot.NAME, 12 + 104 * (i % 3), 90 + 8 * (i / 3), fg, bg, page);
        }
    }
    if (sp.MSET == 1) {
        const bool on_cancel = sp.CURSOR == CANCEL_ENTRY;
        print_at(sp.CANCEL_MENU_CAPTION, 9, 171,
                 UILOOK[on_cancel ? UI_SELECTED + sp.TOG : UI_MENU_ITEM],
                 on_cancel ? UILOOK[UI_HIGHLIGHT_A] : 0, page);
        // The cursor can be 24 here, so SPELL needs an entry beyond the 24 that
        // SPELLS_MENU_REFRESH_LIST fills.
        const SPELLSMENUSLOT& slot = sp.SPELL[sp.CURSOR];
        if (!slot.DESC.empty()) RECTANGLE(6, 155, 308, 1, BOXLOOK[2].EDGECOL, page);
        // Keeps the last 30 characters, so a cost of 34 loses its first 4; it is then
        // right-aligned to x 312.
        const std::string cost =
            slot.COST.size() > 30 ? slot.COST.substr(slot.COST.size() - 30) : slot.COST;
        print_at(cost, 312 - TEXTWIDTH(cost, 0), 171, UILOOK[UI_SPELL_DESCRIPTION], 0, page);
        print_at(slot.DESC, 9, 158, UILOOK[UI_SPELL_DESCRIPTION], 0, page);
    }
    const std::string name = slot_holds_hero(sp.HERO) ? GAM.HERO[sp.HERO].NAME : "";
    if (sp.LAST == 0)
        EDGEPRINT(name + " " + sp.HAS_NONE_CAPTION, POS_CENTRE, 120, UILOOK[UI_TEXT], page);
    EDGEPRINT(name, 206 - TEXTWIDTH(name, 1) / 2, 31, UILOOK[UI_TEXT], page);
}

// ---- The screen -------------------------------------------------------------------------------

void OLD_SPELLS_MENU(int32_t who) {
    SPELLSMENUSTATE sp;
    sp.HERO = who;
    sp.LISTNUM = 0;
    sp.CANCEL_MENU_CAPTION = READGLOBALSTRING(51, "(CANCEL)", 10);
    sp.HAS_NONE_CAPTION = READGLOBALSTRING(133, "has no spells", 20);
    SPELLS_MENU_REFRESH_HERO(sp);
    sp.PAGE = COMPATPAGE();
    // Holds the screen as it was on entry. It is copied back before each paint, which would
    // otherwise draw over the last one.
    const int32_t holdpage = ALLOCATEPAGE(320, 200);
    COPYPAGE(sp.PAGE, holdpage);
    accept_sound();
    SETKEYS();
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        sp.TOG ^= 1;
        PLAYTIMER();
        SPELLS_MENU_CONTROL(sp);
        if (sp.QUIT != NO) break;
        COPYPAGE(holdpage, sp.PAGE);
        SPELLS_MENU_PAINT(sp);
        SETVISPAGE(VPAGE);
        // During a repeat the wait is skipped, so the target picker comes up again without delay.
        if (sp.RE_USE == NO) DOWAIT();
    }
    cancel_sound();
    SETKEYS();
    FREEPAGE(holdpage);
    FREEPAGE(sp.PAGE);
    // Set on every exit, even when nothing was cast, and the tags are likewise evaluated again
    // because casting may have changed what they depend on.
    CHECKFATAL = true;
    EVALHEROTAGS();
    EVALITEMTAGS();
    TAG_UPDATES(true);
}
