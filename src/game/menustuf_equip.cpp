// The equip screen: a hero's stats and slots, the items it can wear, and how
// each stat would move with the highlighted one.
#include "game/menustuf_equip.h"

#include <algorithm>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/bmodsubs.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menusounds.h"
#include "game/menustuf.h"
#include "game/menustuf_internal.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/textboxes.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/text.h"

using menustuf::item_record;

namespace {

// These index the words of a record from item_record, which is long enough even for item -1.
// ITEM_WORD_BONUSES is the first of a run, so the bonus of stat s is at 54 + s.
constexpr int32_t ITEM_WORD_SLOT = 49, ITEM_WORD_WEP_PIC = 52, ITEM_WORD_WEP_PAL = 53,
                  ITEM_WORD_BONUSES = 54;
// Rows below ROW_REMOVE are the equipment slots themselves, so a row of 0..4 is used directly as
// an index into EQ and EQUIP; rows 5 and 6 must never be.
constexpr int32_t ROW_REMOVE = 5, ROW_EXIT = 6;
constexpr int32_t LIST_ROWS = 17;  // the item list's SIZE: 18 rows shown
// Top-left corners and sizes of boxes that EQUIP_MENU_DRAW gives by their centres, so the two must
// change together: the name box centred on 84, 18 and 140 x 16 starts at 84 - 70 = 14, 18 - 8 =
// 10.
constexpr RECTTYPE NAME_BOX{14, 10, 140, 16}, SLOT_BOX{196, 36, 80, 78}, LIST_BOX{188, 24, 96, 152};

// The right and bottom edges are outside: NAME_BOX takes x from 14 to 153. Rows stacked without a
// gap therefore never claim the same pixel.
bool inside(const RECTTYPE& r, XYPAIR p) {
    return p.X >= r.X && p.X < r.X + r.WIDE && p.Y >= r.Y && p.Y < r.Y + r.HIGH;
}

// The mouse in the view page's coordinates.
XYPAIR mouse_on_view(const MOUSEINFO& m) {
    // On a 640 x 400 page the origin is 160, 100, so a mouse at 174, 110 becomes 14, 10, the first
    // pixel of NAME_BOX. With no page the origin is 0, 0.
    const Frame* vis = VPAGES[VPAGE];
    const XYPAIR origin{vis ? (vis->w - 320) / 2 : 0, vis ? (vis->h - 200) / 2 : 0};
    return {m.x - origin.X, m.y - origin.Y};
}

bool valid_place(int32_t who, int32_t where) {
    return who >= 0 && who < PARTY_SLOTS && where >= 0 && where < EQUIP_SLOTS;
}

// DOEQUIP and UNEQUIP both end with this. As each can call the other, one swap may run it twice,
// the first time while the slot is still empty.
void equip_tags() {
    EVALITEMTAGS();
    EVALHEROTAGS();
    TAG_UPDATES(true);
}

// ITEM_INFO is a stored copy that the drawing prints as it stands. Call this after MODE, SLOT, WHO
// or the list cursor has changed, since it reads them to pick the item.
void refresh_info(EQUIPMENUSTATE& st) {
    st.ITEM_INFO =
        st.MODE == 0 ? EQUIP_MENU_EQUIPPED_ITEM_INFO(st) : EQUIP_MENU_AVAILABLE_ITEM_INFO(st);
}

void activate_slot_row(EQUIPMENUSTATE& st) {
    const int32_t row = st.SLOT;
    if (row < ROW_REMOVE) {
        // A worn item is reason enough to open the list even when nothing else fits, because the
        // list's extra row can take it off. An empty slot with no candidates stays closed.
        if (GAM.HERO[st.WHO].EQUIP[row].ID >= 0 || st.EQ[row].COUNT > 0) {
            st.MODE = 1;
            st.EQ_CURSOR.PT = 0;
            st.EQ_CURSOR.TOP = 0;
            st.EQ_CURSOR.FIRST = 0;
            // LAST is one past the last item: with COUNT 3, rows 0..2 are items and row 3 is the
            // extra one that removes or restores the default weapon. With COUNT 0 only that row
            // exists.
            st.EQ_CURSOR.LAST = st.EQ[row].COUNT;
            EQUIP_MENU_STAT_BONUS(st);
            MENUSOUND(GEN[genAcceptSound]);
            refresh_info(st);
        }
        EVALITEMTAGS();
    } else if (row == ROW_REMOVE) {
        MENUSOUND(GEN[genCancelSound]);
        // The true matters only for slot 0, which gets the default weapon back; armour slots
        // simply end up empty.
        for (int32_t s = 0; s < EQUIP_SLOTS; ++s) UNEQUIP(st.WHO, s, true);
        EQUIP_MENU_SETUP(st);
        EVALITEMTAGS();
    } else {
        st.QUIT = YES;
    }
}

// SLOT is kept, so the description shown next is for the same slot of the new hero. The setup has
// to follow the change of WHO, as names and lists belong to one hero.
void switch_hero(EQUIPMENUSTATE& st, int32_t direction) {
    st.WHO = LOOP_ACTIVE_PARTY_SLOT(st.WHO, direction);
    EQUIP_MENU_SETUP(st);
    MENUSOUND(GEN[genCursorSound]);
    refresh_info(st);
}

void accept_item(EQUIPMENUSTATE& st) {
    const EQUIPPABLELIST& list = st.EQ[st.SLOT];
    // The extra row has no inventory entry behind it, so it must be caught before OFFSET is read
    // with the cursor.
    if (st.EQ_CURSOR.PT >= list.COUNT) {
        UNEQUIP(st.WHO, st.SLOT, true);
        EQUIP_MENU_BACK_TO_MENU(st);
        MENUSOUND(GEN[genCancelSound]);
        return;
    }
    // The item's ID is passed by value, so it stays good while equipping changes the inventory
    // that the list points into.
    EQUIP_MENU_DO_EQUIP(st, INVENTORY[list.OFFSET[st.EQ_CURSOR.PT]].ID);
}

void print_at(const std::string& s, int32_t x, int32_t y, int32_t fg, int32_t bg, int32_t page) {
    TEXTCOLOR(fg, bg);
    PRINTSTR(s, x, y, page);
}

void draw_stats(const EQUIPMENUSTATE& st, int32_t page) {
    const HEROSTATE& h = GAM.HERO[st.WHO];
    int32_t row = 0;
    for (int32_t s = 0; s < STAT_COUNT; ++s) {
        if (SHOULD_HIDE_HERO_STAT(st.HERO, s)) continue;
        // The row advances only for stats that are shown, so hidden ones leave no gap: with stat 1
        // hidden, stat 0 is at y 42 and stat 2 at y 52.
        const int32_t y = 42 + 10 * row++;
        std::string bonus;
        int32_t value = h.STAT.MAX.STA(s), col = UILOOK[UI_MENU_ITEM];
        if (st.MODE == 1) {
            const int32_t b = st.STAT_BONUS[s];
            // While an item is being chosen the value is a forecast: base plus the equipment total
            // as it would be after the swap. The sum is made in 64 bits so that it can't overflow
            // before the clamp.
            value = clamp_to_int32(int64_t{h.STAT.BASE.STA(s)} + st.STAT_TOTAL_BONUS[s]);
            if (PREFBIT(prefMinimumStatsZero) != NO) value = std::max(value, 0);
            if (b < 0) {
                bonus = std::to_string(b);
                col = UILOOK[UI_DISABLED];
            } else if (b > 0) {
                bonus = "+" + std::to_string(b);
                col = UILOOK[UI_SELECTED + st.TOG];
            }
            // A cap below 1 means no limit. With a cap of 99, a base of 95 and a total bonus of
            // 10, the forecast of 105 is shown as 99, while the bonus text still gives the full
            // change.
            const int32_t cap = GEN[genStatCaps + s];
            if (cap >= 1 && value > cap) {
                value = cap;
                if (b != 0) {
                    bonus = FGCOL_TEXT(bonus, UILOOK[UI_SELECTED_DISABLED]);
                    col = UILOOK[UI_SELECTED_DISABLED + st.TOG];
                }
            }
        }
        const std::string name = s < static_cast<int32_t>(STATNAMES.size()) ? STATNAMES[s] : "";
        EDGEPRINT(name + bonus, 20, y, UILOOK[UI_MENU_ITEM], page, true);
        const std::string v = std::to_string(value);
        // Right-aligned to x 148 at 8 pixels a character: "120" starts at 124.
        EDGEPRINT(v, 148 - 8 * static_cast<int32_t>(v.size()), y, col, page);
    }
}

void draw_slot_rows(const EQUIPMENUSTATE& st, int32_t page) {
    const HEROSTATE& h = GAM.HERO[st.WHO];
    for (int32_t i = 0; i < 7; ++i) {
        // The row test comes first because rows 5 and 6 have no entry in EQ. It also guards the
        // EQUIP lookup below, which runs only when this is true.
        const bool empty_list = i < ROW_REMOVE && st.EQ[i].COUNT == 0;
        int32_t fg = UILOOK[UI_MENU_ITEM], bg = UILOOK[UI_HIGHLIGHT_A];
        if (empty_list && h.EQUIP[i].ID < 0) bg = BOXLOOK[0].BGCOL;
        if (i == st.SLOT) {
            fg = UILOOK[UI_SELECTED + st.TOG];
            bg = UILOOK[st.TOG ? UI_HIGHLIGHT_B : UI_HIGHLIGHT_A];
            // A selected slot with no candidates gets fixed colours instead of flashing with TOG.
            if (empty_list) {
                fg = UILOOK[UI_SELECTED];
                bg = UILOOK[UI_HIGHLIGHT_B];
            }
        }
        print_at(st.MENU[i], 204, 45 + 9 * i, fg, bg, page);
    }
    if (st.SLOT < ROW_REMOVE) {
        const std::string& name = st.SLOT_NAME[st.SLOT];
        const int32_t len = static_cast<int32_t>(name.size());
        // The box is 8 pixels wider than the name on each side: "Weapon" makes it 64 wide from x
        // 204, with the text from 212.
        CENTERBOX(236, 22, 8 * len + 16, 16, 3 + 1, page);
        EDGEPRINT(name, 236 - 4 * len, 17, UILOOK[UI_TEXT], page);
    }
}

void draw_item_list(const EQUIPMENUSTATE& st, int32_t page) {
    CENTERBOX(236, 100, 96, 152, 3 + 1, page);
    const MENUSTATE& c = st.EQ_CURSOR;
    // The last row is inclusive and may equal COUNT, the extra row. With TOP 5 and COUNT 40, rows
    // 5..22 are drawn, which is 18.
    const int32_t last = std::min(c.TOP + LIST_ROWS, st.EQ[st.SLOT].COUNT);
    for (int32_t i = c.TOP; i <= last; ++i) {
        const bool cursor = i == c.PT;
        print_at(EQUIP_MENU_AVAILABLE_ITEM_CAPTION(st, i), 192, 28 + 8 * (i - c.TOP),
                 cursor ? UILOOK[UI_SELECTED + st.TOG] : UILOOK[UI_MENU_ITEM],
                 cursor ? UILOOK[UI_HIGHLIGHT_B] : 0, page);
    }
}

// The row of the slot list under p, or -1.
int32_t slot_row_at(XYPAIR p) {
    // Same geometry as draw_slot_rows: eight characters wide and 9 pixels a row, so y 60 falls in
    // row 1, which covers 54..62. The margin of SLOT_BOX matches no row.
    for (int32_t i = 0; i < 7; ++i)
        if (inside(RECTTYPE{204, 45 + 9 * i, 64, 9}, p)) return i;
    return -1;
}

}  // namespace

// ---- Equipping -----------------------------------------------------------------------------

bool DOEQUIP(int32_t toequip, int32_t who, int32_t where) {
    // Refusing a negative item is relied on by UNEQUIP, which passes DEF_WEP - 1, or -1, for a
    // hero without a default weapon.
    if (!valid_place(who, where) || toequip < 0) return false;
    HEROSTATE& h = GAM.HERO[who];
    const int32_t old = h.EQUIP[where].ID;
    // DEF_WEP holds the item number plus one, with 0 for none: 8 means item 7. The default weapon
    // lives outside the inventory, so it is neither taken from it when put on nor returned when
    // taken off.
    const bool new_is_default = where == 0 && toequip == h.DEF_WEP - 1;
    const bool old_returns = old >= 0 && !(where == 0 && old == h.DEF_WEP - 1);
    bool taken = false;
    if (old_returns && ROOM_FOR_ITEM(old, 1) != YES) {
        // Taking the new item out first may free the slot the old one needs.
        const auto before = INVENTORY;
        if (!new_is_default) DELITEM(toequip, 1);
        if (ROOM_FOR_ITEM(old, 1) != YES) {
            // The copy undoes the trial removal. Nothing else has been touched yet, so a refused
            // equip leaves slot, stats and inventory as they were.
            INVENTORY = before;
            DEBUG("doequip: no room for item " + std::to_string(old) + ", equip of " +
                  std::to_string(toequip) + " refused");
            return false;
        }
        taken = true;
    }
    // False, because the slot is filled just below; true would first put the default weapon in and
    // run its stat and picture updates for nothing.
    if (old >= 0) UNEQUIP(who, where, false);
    h.EQUIP[where].ID = toequip;
    UPDATE_HERO_MAX_AND_CUR_STATS(who);
    if (where == 0) {
        const std::vector<int32_t> rec = item_record(toequip);
        h.WEP_PIC = rec[ITEM_WORD_WEP_PIC];
        h.WEP_PAL = rec[ITEM_WORD_WEP_PAL];
    }
    // When the item already went out to make room, a second removal would cost the player another
    // copy.
    if (!new_is_default && !taken) DELITEM(toequip, 1);
    equip_tags();
    return true;
}

void UNEQUIP(int32_t who, int32_t where, bool resetdefwep) {
    if (!valid_place(who, where)) return;
    HEROSTATE& h = GAM.HERO[who];
    const int32_t item = h.EQUIP[where].ID;
    if (item < 0) return;
    if (!(where == 0 && h.DEF_WEP == item + 1)) GETITEM(item, 1);
    // The slot is cleared before the default weapon goes in, so the DOEQUIP below finds no old
    // item and doesn't call back here. That ends the recursion after one step.
    h.EQUIP[where].ID = -1;
    UPDATE_HERO_MAX_AND_CUR_STATS(who);
    if (where == 0 && resetdefwep) DOEQUIP(h.DEF_WEP - 1, who, 0);
    equip_tags();
}

// ---- The screen's state ----------------------------------------------------------------------

void EQUIP_MENU_SETUP(EQUIPMENUSTATE& st) {
    const HEROSTATE& h = GAM.HERO[st.WHO];
    LOADHERODATA(st.HERO, h.ID);
    // A hero without a default weapon, or one whose name is blank, falls back to UNEQUIP_CAPTION,
    // which must therefore be set before the first setup.
    st.DEFAULT_WEAPON_NAME = RPAD(h.DEF_WEP > 0 ? READITEMNAME(h.DEF_WEP - 1) : "", " ", 11);
    if (TRIM_SPACES(st.DEFAULT_WEAPON_NAME).empty()) st.DEFAULT_WEAPON_NAME = st.UNEQUIP_CAPTION;
    for (int32_t s = 0; s < EQUIP_SLOTS; ++s)
        st.MENU[s] =
            h.EQUIP[s].ID >= 0 ? RPAD(READITEMNAME(h.EQUIP[s].ID), " ", 8) : std::string(8, ' ');
    // Only the counts are reset. Old OFFSET entries stay behind but are not read, as readers stop
    // at COUNT.
    for (EQUIPPABLELIST& l : st.EQ) l.COUNT = 0;
    std::vector<int32_t> buf = item_record(-1);
    const int32_t last = LAST_INV_SLOT();
    for (int32_t i = 0; i <= last && i < INVENTORY_SLOTS; ++i) {
        if (INVENTORY[i].USED == NO) continue;
        LOADITEMDATA(buf, INVENTORY[i].ID);
        // Only words 1..5 name an equipment slot.
        const int32_t slot = buf[ITEM_WORD_SLOT] - 1;
        // Word 1 becomes slot 0 and word 5 slot 4; word 0 becomes -1 and is skipped. The equip bit
        // is looked up by the hero's own ID, not by the party slot.
        if (slot < 0 || slot >= EQUIP_SLOTS || !ITEM_READ_EQUIPBIT(buf, h.ID)) continue;
        EQUIPPABLELIST& l = st.EQ[slot];
        // Entries are inventory positions, not item numbers. An item held in two inventory slots
        // is listed twice, and the lists must be rebuilt after the inventory changes.
        l.OFFSET[l.COUNT++] = i;
    }
}

int32_t EQUIP_MENU_AVAILABLE_ITEM_ID(const EQUIPMENUSTATE& st) {
    const EQUIPPABLELIST& l = st.EQ[st.SLOT];
    const int32_t pt = st.EQ_CURSOR.PT;
    if (pt >= 0 && pt < l.COUNT) return INVENTORY[l.OFFSET[pt]].ID;
    // The extra row stands for the default weapon in slot 0 and for no item in an armour slot.
    // Without a default weapon both give -1.
    return st.SLOT == 0 ? GAM.HERO[st.WHO].DEF_WEP - 1 : -1;
}

std::string EQUIP_MENU_AVAILABLE_ITEM_CAPTION(const EQUIPMENUSTATE& st, int32_t i) {
    const EQUIPPABLELIST& l = st.EQ[st.SLOT];
    if (i >= 0 && i < l.COUNT) return INVENTORY[l.OFFSET[i]].TEXT;
    return st.SLOT == 0 ? st.DEFAULT_WEAPON_NAME : st.UNEQUIP_CAPTION;
}

std::string EQUIP_MENU_EQUIPPED_ITEM_INFO(const EQUIPMENUSTATE& st) {
    if (st.SLOT < 0 || st.SLOT >= EQUIP_SLOTS) return "";
    const int32_t item = GAM.HERO[st.WHO].EQUIP[st.SLOT].ID;
    return item >= 0 ? READITEMDESCRIPTION(item) : "";
}

std::string EQUIP_MENU_AVAILABLE_ITEM_INFO(const EQUIPMENUSTATE& st) {
    const int32_t item = EQUIP_MENU_AVAILABLE_ITEM_ID(st);
    return item >= 0 ? READITEMDESCRIPTION(item) : "";
}

// SLOT must be 0..4 here, as it indexes EQ and EQUIP unchecked; MODE 1 is entered only from those
// rows.
void EQUIP_MENU_STAT_BONUS(EQUIPMENUSTATE& st) {
    const int32_t highlighted = EQUIP_MENU_AVAILABLE_ITEM_ID(st);
    const int32_t current = GAM.HERO[st.WHO].EQUIP[st.SLOT].ID;
    const std::vector<int32_t> a = item_record(highlighted), b = item_record(current);
    std::array<int32_t, STAT_COUNT> total{};
    HERO_TOTAL_EQUIPMENT_BONUSES(st.WHO, total);
    for (int32_t s = 0; s < STAT_COUNT; ++s) {
        // With +5 highlighted, +3 worn and a total of 10, the change is 2 and the new total 12.
        // The extra row in an armour slot counts as zero, giving -3 and 7.
        st.STAT_BONUS[s] = (highlighted >= 0 ? a[ITEM_WORD_BONUSES + s] : 0) -
                           (current >= 0 ? b[ITEM_WORD_BONUSES + s] : 0);
        st.STAT_TOTAL_BONUS[s] = total[s] + st.STAT_BONUS[s];
    }
}

void EQUIP_MENU_DO_EQUIP(EQUIPMENUSTATE& st, int32_t item) {
    const bool done = DOEQUIP(item, st.WHO, st.SLOT);
    EQUIP_MENU_BACK_TO_MENU(st);
    MENUSOUND(GEN[done ? genAcceptSound : genCancelSound]);
}

void EQUIP_MENU_BACK_TO_MENU(EQUIPMENUSTATE& st) {
    st.MODE = 0;
    EQUIP_MENU_SETUP(st);
}

// ---- Controls ----------------------------------------------------------------------------

void EQUIP_MENU_CONTROLS_SLOT_PICKER(EQUIPMENUSTATE& st) {
    if (KEYVAL(ctlCancel) > 1) {
        st.QUIT = YES;
        return;
    }
    if (st.ALLOW_SWITCH != NO) {
        if (KEYVAL(ctlLeft) > 1) switch_hero(st, -1);
        if (KEYVAL(ctlRight) > 1) switch_hero(st, 1);
    }
    // Built afresh each tick from SLOT, which holds the real position. SIZE is one less than the
    // seven rows, the same convention as LIST_ROWS.
    MENUSTATE rows;
    rows.FIRST = 0;
    rows.LAST = ROW_EXIT;
    rows.SIZE = ROW_EXIT;
    rows.PT = st.SLOT;
    USEMENUSOUNDS();
    if (USEMENU(rows)) {
        st.SLOT = rows.PT;
        refresh_info(st);
    }
    if (KEYVAL(ctlUse) > 1) activate_slot_row(st);
    if (st.QUIT != NO || !GET_GEN_BOOL("/mouse/mouse_menus")) return;

    const MOUSEINFO& mouse = READMOUSE();
    const XYPAIR p = mouse_on_view(mouse);
    const bool left = (mouse.release & MOUSELEFT) != 0;
    if (left && inside(NAME_BOX, p)) {
        if (st.ALLOW_SWITCH != NO) switch_hero(st, 1);
        // Returning even when switching is off keeps a click on the name from reaching the test
        // below, where a click outside the boxes leaves the screen.
        return;
    }
    if (left && !inside(NAME_BOX, p) && !inside(SLOT_BOX, p)) {
        st.QUIT = YES;
        return;
    }
    const int32_t row = inside(SLOT_BOX, p) ? slot_row_at(p) : -1;
    // Taken after the keyboard has moved the cursor, so that move isn't given a second sound at
    // the end.
    const int32_t was = st.SLOT;
    if (left && row >= 0) {
        // The first click on a row selects it and a click on the selected row activates it; only
        // the exit row acts at once. This is decided before SLOT changes, since afterwards the two
        // would always match.
        const bool activate = row == st.SLOT || row == ROW_EXIT;
        st.SLOT = row;
        if (activate) activate_slot_row(st);
    }
    // A right release after a drag of 10 or more is not a click. A right click on a row only
    // selects it; anywhere else it leaves.
    if ((mouse.release & MOUSERIGHT) && mouse.drag_dist < 10) {
        if (row < 0) {
            st.QUIT = YES;
            return;
        }
        st.SLOT = row;
    }
    if (st.SLOT != was) {
        MENUSOUND(GEN[genCursorSound]);
        refresh_info(st);
    }
}

void EQUIP_MENU_CONTROLS_EQUIP_CHANGE(EQUIPMENUSTATE& st) {
    MENUSTATE& c = st.EQ_CURSOR;
    const bool mouse_on = GET_GEN_BOOL("/mouse/mouse_menus");
    const MOUSEINFO& mouse = READMOUSE();
    const XYPAIR p = mouse_on_view(mouse);
    int32_t hovered = -1;
    if (mouse_on) {
        const int32_t last = std::min(c.TOP + LIST_ROWS, st.EQ[st.SLOT].COUNT);
        for (int32_t i = c.TOP; i <= last; ++i)
            if (inside(RECTTYPE{192, 28 + 8 * (i - c.TOP), 88, 8}, p)) hovered = i;
    }
    const bool back =
        KEYVAL(ctlCancel) > 1 ||
        (mouse_on && (mouse.release & MOUSELEFT) && !inside(LIST_BOX, p)) ||
        (mouse_on && (mouse.release & MOUSERIGHT) && mouse.drag_dist < 10 && hovered < 0);
    if (back) {
        // Nothing was equipped, so the lists are still good and only the mode is reset. It must be
        // 0 before refresh_info, which would otherwise describe the highlighted item.
        st.MODE = 0;
        MENUSOUND(GEN[genCancelSound]);
        refresh_info(st);
        return;
    }
    USEMENUSOUNDS();
    if (USEMENU(c)) {
        EQUIP_MENU_STAT_BONUS(st);
        refresh_info(st);
    }
    bool accept = KEYVAL(ctlUse) > 1;
    if (mouse_on) {
        const int32_t was = c.PT;
        if ((mouse.release & MOUSELEFT) && hovered >= 0) {
            // Compared before the cursor moves, otherwise the first click on a row would already
            // accept it.
            accept = accept || hovered == c.PT;
            c.PT = hovered;
        }
        if ((mouse.release & MOUSERIGHT) && mouse.drag_dist < 10 && hovered >= 0) c.PT = hovered;
        c.HOVER = hovered;
        c.SPACING = 8;
        MOUSE_SCROLL_MENU(c);
        MOUSE_DRAG_MENU(c, MOUSERIGHT, 10, 1.0);
        // Clicks, scrolling and dragging can each move the cursor, so one comparison after them
        // all refreshes the forecast once.
        if (c.PT != was) {
            MENUSOUND(GEN[genCursorSound]);
            EQUIP_MENU_STAT_BONUS(st);
            refresh_info(st);
        }
    }
    // Last, because accepting uses the cursor's final position and then rebuilds the lists.
    if (accept) accept_item(st);
}

// ---- The screen --------------------------------------------------------------------------

void EQUIP_MENU_INIT(EQUIPMENUSTATE& st, int32_t who, bool allow_switch) {
    st.WHO = who;
    st.ALLOW_SWITCH = allow_switch ? YES : NO;
    st.SLOT_NAME[0] = READGLOBALSTRING(38, "Weapon", 10);
    for (int32_t s = 1; s < EQUIP_SLOTS; ++s)
        st.SLOT_NAME[s] = READGLOBALSTRING(24 + s, "Armor" + std::to_string(s), 10);
    // Rows 5 and 6 are written once here; EQUIP_MENU_SETUP rewrites only rows 0..4.
    st.MENU[ROW_REMOVE] = RPAD(READGLOBALSTRING(39, "-REMOVE-", 8), " ", 8);
    st.MENU[ROW_EXIT] = RPAD(READGLOBALSTRING(40, "-EXIT-", 8), " ", 8);
    st.UNEQUIP_CAPTION = RPAD(READGLOBALSTRING(110, "Nothing", 10), " ", 11);
    st.MODE = 0;
    // Opening a list resets the cursor's other fields but not SIZE, so it has to be set here.
    st.EQ_CURSOR.SIZE = LIST_ROWS;
    EQUIP_MENU_SETUP(st);
    refresh_info(st);
}

void EQUIP_MENU_DRAW(const EQUIPMENUSTATE& st, int32_t page) {
    const HEROSTATE& h = GAM.HERO[st.WHO];
    CENTERFUZ(160, 100, 304, 184, 0 + 1, page);
    CENTERBOX(84, 18, 140, 16, 3 + 1, page);
    EDGEPRINT(h.NAME, 84 - 4 * static_cast<int32_t>(h.NAME.size()), 13, UILOOK[UI_TEXT], page);
    CENTERBOX(84, 102, 140, 130, 3 + 1, page);
    draw_stats(st, page);
    CENTERBOX(236, 75, 80, 78, 3 + 1, page);
    if (st.MODE == 0)
        draw_slot_rows(st, page);
    else
        draw_item_list(st, page);
    CENTERBOX(160, 192, 312, 16, 3 + 1, page);
    EDGEPRINT(st.ITEM_INFO, 160 - 4 * static_cast<int32_t>(st.ITEM_INFO.size()), 187,
              UILOOK[UI_TEXT], page);
}

void EQUIP_MENU(int32_t who, bool allow_switch) {
    if (who < 0 || who > 3) return;
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, who, allow_switch);
    {
        const menustuf::HeldScreen screen;
        SHOW_VIRTUAL_GAMEPAD();
        MENUSOUND(GEN[genAcceptSound]);
        SETKEYS(false);
        // One tick reads input, lets the controls for the current MODE change the state, then
        // draws it. QUIT is tested in between, so a screen that is closing is not drawn again.
        for (;;) {
            menustuf::tick_start(st.TOG);
            if (st.MODE == 0)
                EQUIP_MENU_CONTROLS_SLOT_PICKER(st);
            else
                EQUIP_MENU_CONTROLS_EQUIP_CHANGE(st);
            if (st.QUIT != NO) break;
            // The held picture goes back first, or this tick's drawing would land on top of the
            // last one.
            screen.restore();
            EQUIP_MENU_DRAW(st, screen.page);
            SETVISPAGE(VPAGE);
            DOWAIT();
        }
        SETKEYS(false);
    }
    MENUSOUND(GEN[genCancelSound]);
}
