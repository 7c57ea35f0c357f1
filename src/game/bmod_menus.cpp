// The hero's menus in battle: the author's battle menu built from the hero
// definition's "battle_menus" node, the spell lists and the inventory, each
// run one tick at a time by keys or mouse until a choice starts targeting.
#include <algorithm>
#include <cmath>
#include <vector>

#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "game/bmod.h"
#include "game/game_udts.h"
#include "game/itemuse.h"
#include "game/menusounds.h"
#include "game/menustack.h"
#include "game/moresubs.h"
#include "gamedata/attacks.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/textboxes.h"
#include "storage/reload.h"

namespace {

// Kept in a menu item's T; menu_entry writes them, and UPDATE_BATTLE_MENU and HEROMENU choose by
// them. SUB_T then holds the attack number or the spell list.
constexpr int32_t KIND_ATTACK = 5, KIND_SPELLS = 6, KIND_ITEMS = 7;
constexpr int32_t HEROBIT_HIDE_EMPTY_SPELL_LISTS = 26;
// The spell cursor runs from 0 to 23 over eight rows of three, and 24 is the cancel entry below
// them.
constexpr int32_t CANCEL_ENTRY = 24;
constexpr int32_t CLICK_DRAG_LIMIT = 10;
constexpr int32_t MOUSE_RUN_TICKS = 10;
constexpr int32_t SPCLASS_LEVEL_MP = 1, SPCLASS_RANDOM = 2;
constexpr int32_t NEW_PRESS = 4;  // KEYVAL bit 2

bool pressed(int32_t key) {
    // A value of 1 is not enough; a new press, with bit 2 set, gives at least 4 and counts.
    return KEYVAL(key) > 1;
}

bool mouse_battles() {
    return GET_GEN_BOOL("/mouse/mouse_battles");
}

bool left_click(const MOUSEINFO& mouse) {
    // Acts on release, and a button that was dragged 10 or further no longer counts as a click.
    return (mouse.release & MOUSELEFT) != 0 && mouse.drag_dist < CLICK_DRAG_LIMIT;
}

bool right_click(const MOUSEINFO& mouse) {
    return (mouse.release & MOUSERIGHT) != 0 && mouse.drag_dist < CLICK_DRAG_LIMIT;
}

bool inside(int32_t x, int32_t y, int32_t w, int32_t h, XYPAIR p) {
    RECTTYPE r;
    r.X = x;
    r.Y = y;
    r.WIDE = w;
    r.HIGH = h;
    return RECT_COLLIDE_POINT(r, p);
}

void clear_clicks() {
    READMOUSE().CLEARCLICK(MOUSELEFT);
    READMOUSE().CLEARCLICK(MOUSERIGHT);
}

std::vector<int32_t> item_buffer() {
    // Sized so that itmUseRule is a valid index even if the item record is shorter than that.
    return std::vector<int32_t>(static_cast<size_t>(std::max(DIMBINSIZE(12), int32_t{itmUseRule}) + 1), 0);
}

// The attack of a "weapon" entry: the equipped weapon's, or attack 0.
int32_t weapon_attack(int32_t slot) {
    const int32_t weapon = GAM.HERO[slot].EQUIP[0].ID;
    if (weapon < 0) return 0;
    std::vector<int32_t> buf = item_buffer();
    LOADITEMDATA(buf, weapon);
    // The item stores its attack plus one: 8 gives attack 7, while 0, no attack, also ends as
    // attack 0.
    return std::max(buf[itmWeaponAttack] - 1, 0);
}

bool hero_bit(const HERODEF& st, int32_t bit) {
    // The bits are packed 16 to a word: bit 26 is bit 10 of word 1.
    return (st.BITS[bit / 16] >> (bit % 16) & 1) != 0;
}

// The item to append for one "menu" node, or false (logged where the node is
// damaged) when it adds none.
bool menu_entry(int32_t slot, const HERODEF& st, RELOAD::NODE* kindnode, std::string& caption, int32_t& t,
                int32_t& sub_t) {
    // The kind is told by the name of the first child, not by a value. A missing node gives an
    // empty name, which ends in the log line at the bottom.
    RELOAD::NODE* kind = kindnode ? RELOAD::FIRSTCHILD(kindnode) : nullptr;
    const std::string name = kind ? RELOAD::NODENAME(kind) : "";
    if (name == "weapon" || name == "attack") {
        sub_t = name == "weapon" ? weapon_attack(slot) : static_cast<int32_t>(RELOAD::GETINTEGER(kind));
        caption = READATTACKNAME(sub_t);
        t = KIND_ATTACK;
        return true;
    }
    if (name == "spells") {
        const int64_t list = RELOAD::GETINTEGER(kind);
        // The list number indexes LIST_NAME here and the hero's four spell lists later, so it must
        // be 0 to 3.
        if (list < 0 || list > 3) {
            DEBUG("populate_battle_menu_menudef: bad spell list " + std::to_string(list));
            return false;
        }
        sub_t = static_cast<int32_t>(list);
        caption = st.LIST_NAME[sub_t];
        t = KIND_SPELLS;
        // A list without a name is left out. One with no available spells is left out only when
        // the hero's bit asks for it.
        return !caption.empty() &&
               (!hero_bit(st, HEROBIT_HIDE_EMPTY_SPELL_LISTS) || COUNT_AVAILABLE_SPELLS(slot, sub_t) > 0);
    }
    if (name == "items") {
        caption = READGLOBALSTRING(34, "Item", 10);
        t = KIND_ITEMS;
        sub_t = 0;
        return !caption.empty();
    }
    DEBUG("Unknown battle menu item kind");
    return false;
}

int32_t list_type(const HeroDefs& st, int32_t hero, int32_t list) {
    // A list outside 0 to 3 gives -1, a type for which INIT_SPELL_MENU opens nothing.
    return list >= 0 && list < 4 ? st[hero].LIST_TYPE[list] : -1;
}

void set_item_desc(BATTLESTATE& bat) {
    const int32_t pt = bat.ITEM.PT;
    // An empty slot or a cursor outside the inventory clears the description, so the text of the
    // previous item does not linger.
    const bool used = pt >= 0 && pt < INVENTORY_SLOTS && INVENTORY[pt].USED != NO;
    bat.ITEM_DESC = used ? READITEMDESCRIPTION(INVENTORY[pt].ID) : "";
}

void spell_menu_keys(BATTLESTATE& bat, bool& cancel, bool& pick) {
    int32_t& p = bat.SPTR;
    // Moves by a row and keeps the column: 7 goes to 4. From the top row it wraps to the cancel
    // entry, and from there 24 goes to 21.
    if (pressed(ctlUp)) p = p > 2 ? p - 3 : CANCEL_ENTRY;
    // The bottom row leads to cancel whatever the column, as 22 + 3 is cut to 24; from cancel it
    // wraps to 0.
    if (pressed(ctlDown)) p = p < CANCEL_ENTRY ? std::min(p + 3, CANCEL_ENTRY) : 0;
    if (pressed(scHome)) p = 0;
    if (pressed(scEnd)) p = CANCEL_ENTRY;
    if (pressed(scPageUp)) p = p % 3;
    if (p < CANCEL_ENTRY) {
        // Last row, same column: 10 goes to 1 + 21 = 22.
        if (pressed(scPageDown)) p = p % 3 + 21;
        if (pressed(ctlLeft) && p > 0) {
            p--;
            MENUSOUND(GEN[genCursorSound]);
        }
        // No upper test is needed: the block is entered with p at most 23, so a step right from
        // the last spell lands on the cancel entry.
        if (pressed(ctlRight)) {
            p++;
            MENUSOUND(GEN[genCursorSound]);
        }
    }
    cancel = pressed(ctlCancel);
    pick = pressed(ctlUse);
}

void spell_menu_mouse(BATTLESTATE& bat, bool& cancel, bool& pick) {
    const MOUSEINFO& mouse = READMOUSE();
    const XYPAIR at = mouse.pos();
    bat.SPTR_HOVER = -1;
    const bool in_box = inside(5, 6, 310, 95, at);
    if (in_box) {
        // The hit boxes follow a grid of three columns, 104 wide and 8 high: spell 10 is column 1
        // of row 3, at x 120 and y 32.
        for (int32_t s = 0; s < 24; s++)
            if (inside(16 + 104 * (s % 3), 8 + 8 * (s / 3), 104, 8, at)) bat.SPTR_HOVER = s;
        if (inside(9, 90, 104, 8, at)) bat.SPTR_HOVER = CANCEL_ENTRY;
    }
    const int32_t hover = bat.SPTR_HOVER;
    if (left_click(mouse)) {
        if (!in_box) {
            cancel = true;
        } else if (hover >= 0) {
            // The first click on a spell moves the cursor to it and a second one picks it; the
            // cancel entry reacts to the first.
            if (hover == bat.SPTR || hover == CANCEL_ENTRY) {
                bat.SPTR = hover;
                pick = true;
            } else {
                MENUSOUND(GEN[genCursorSound]);
                bat.SPTR = hover;
            }
        }
    }
    if (right_click(mouse)) {
        // On an entry the right button just moves the cursor, which shows a spell without casting
        // it; elsewhere it backs out.
        if (hover >= 0) {
            MENUSOUND(GEN[genCursorSound]);
            bat.SPTR = hover;
        } else {
            cancel = true;
        }
    }
}

void item_menu_keys(BATTLESTATE& bat, int32_t last, bool& cancel, bool& pick) {
    int32_t& p = bat.ITEM.PT;
    if (pressed(ctlUp) && p > 2) p -= 3;
    // Unlike the spell list there is no wrapping: a step that would pass the last slot is not
    // taken.
    if (pressed(ctlDown) && p <= last - 3) p += 3;
    if (pressed(scPageUp)) {
        // Jumps eight rows, then comes back row by row so that the column survives: 7 becomes -17
        // and ends at 1.
        p -= 24;
        while (p < 0) p += 3;
    }
    if (pressed(scPageDown)) {
        p += 24;
        while (p > last) p -= 3;
    }
    if (pressed(scHome)) p = 0;
    if (pressed(scEnd)) p = last;
    if (pressed(ctlLeft) && p > 0) p--;
    if (pressed(ctlRight) && p < last) p++;
    cancel = pressed(ctlCancel);
    pick = pressed(ctlUse);
}

void item_menu_mouse(BATTLESTATE& bat, int32_t last, bool& cancel, bool& pick) {
    MENUSTATE& item = bat.ITEM;
    const MOUSEINFO& mouse = READMOUSE();
    const XYPAIR at = mouse.pos();
    // The box grows with the inventory up to 78: a last slot of 11 gives 4 * 8 + 8 = 40.
    const int32_t h = std::min(78, ((last + 1) / 3) * 8 + 8);
    item.HOVER = -1;
    const bool in_box = inside(8, 4, 304, h, at);
    if (in_box)
        for (int32_t k = std::max(item.TOP, 0); k <= std::min(item.TOP + 26, last); k++)
            if (inside(20 + 96 * (k % 3), 8 + 8 * ((k - item.TOP) / 3), 96, 8, at)) item.HOVER = k;
    if (left_click(mouse)) {
        if (!in_box) {
            cancel = true;
        } else if (item.HOVER >= 0) {
            // Compared before the cursor moves, so the first click selects a slot and the next one
            // on it picks.
            if (item.HOVER == item.PT) pick = true;
            item.PT = item.HOVER;
        }
    }
    if (right_click(mouse)) {
        if (item.HOVER >= 0)
            item.PT = item.HOVER;
        else
            cancel = true;
    }
    bool scrolled = false;
    if ((mouse.dragging & MOUSERIGHT) != 0 && mouse.drag_dist > CLICK_DRAG_LIMIT) {
        // Keeps the top row from the start of the drag, with -1 for no drag. The new top is worked
        // out from there on each tick, not added to the last one, so a drag held still does not go
        // on scrolling.
        if (bat.ITEM_DRAG_TOP < 0) bat.ITEM_DRAG_TOP = item.TOP;
        // Eight pixels of drag count as one step of nine slots, three rows: dragging up by 16
        // moves the top on by 18. A multiple of three keeps the columns in place.
        const double rows = std::nearbyint((mouse.clickstart.Y - at.Y) / 8.0);
        item.TOP = round_to_int32_saturating(bat.ITEM_DRAG_TOP + 9 * rows);
        scrolled = true;
    } else {
        bat.ITEM_DRAG_TOP = -1;
    }
    if (mouse.wheel_clicks != 0) {
        item.TOP += 9 * mouse.wheel_clicks;
        scrolled = true;
    }
    if (!scrolled) return;
    // With fewer than 27 slots there is nothing to scroll: the top stays 0.
    item.TOP = std::clamp(item.TOP, 0, std::max(0, last - 26));
    while (item.PT < item.TOP) item.PT += 3;
    while (item.PT > item.TOP + 24) item.PT -= 3;
}

}  // namespace

void POPULATE_BATTLE_MENU_MENUDEF(int32_t slot, MENUDEF& menu, const HERODEF& st) {
    // Starts from an empty menu, so filling it again for the same slot does not double its items.
    CLEARMENUDATA(menu);
    menu.OFFSET = {152, -95};
    menu.ANCHORHORIZ = 2;
    menu.ANCHORVERT = 0;
    menu.TEXTALIGN = 0;
    menu.BORDERSIZE = -5;
    menu.ITEMSPACING = -2;
    menu.HIGHLIGHT_SELECTION = YES;
    menu.MIN_CHARS = 10;
    menu.MAXROWS = 23;
    RELOAD::NODE* menus = st.RELD ? RELOAD::GETCHILDBYNAME(st.RELD, "battle_menus") : nullptr;
    if (menus) RELOAD::LOADNODE(menus, true);
    for (RELOAD::NODE* ch = menus ? RELOAD::FIRSTCHILD(menus) : nullptr; ch; ch = RELOAD::NEXTSIBLING(ch)) {
        // Read as the spells screen reads the node: without its source position.
        if (RELOAD::NODENAME(ch) != "menu") {
            DEBUG("in populate_battle_menu_menudef: unexpected node hero_node:/battle_menus/" + RELOAD::NODENAME(ch));
            continue;
        }
        std::string caption;
        int32_t t = 0, sub_t = 0;
        // Damaged or hidden entries are dropped and the rest of the menu is still built.
        if (!menu_entry(slot, st, RELOAD::GETCHILDBYNAME(ch, "kind"), caption, t, sub_t)) continue;
        const std::string own = RELOAD::GETCHILDNODESTR(ch, "caption");
        // Replaces the default caption only after menu_entry has accepted the entry, so a caption
        // of its own does not bring back a spell list without a name.
        if (!own.empty()) caption = own;
        const int32_t at = APPEND_MENU_ITEM(menu, caption, t, sub_t);
        MENUDEFITEM& mi = *menu.ITEMS[static_cast<size_t>(at)];
        mi.BASE.COL = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(ch, "color"));
        mi.TAG1 = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(ch, "enable_tag1"));
        mi.TAG2 = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(ch, "enable_tag2"));
        mi.HIDE_IF_DISABLED = RELOAD::GETCHILDNODEINT(ch, "hide_disabled") != 0 ? YES : NO;
    }
}

void UPDATE_BATTLE_MENU(BATTLESTATE& bat, BattleSlots& bslot) {
    const int32_t h = bat.HERO_TURN;
    if (h < 0 || h > 3) return;
    BATTLESPRITE& hero = bslot[h];
    for (MENUDEFITEM* mi : hero.BATMENU.ITEMS) {
        if (mi->T == KIND_ATTACK) {
            // Cleared before the tests, so an attack that was too costly earlier can be chosen
            // again once its costs can be met.
            mi->BASE.DISABLED = NO;
            ATTACKDATA atk;
            LOADATTACKDATA(atk, mi->SUB_T);
            // Costs are looked at here only for attacks that ask for it; the tags below can still
            // disable an item that passes.
            if (atk.CHECK_COSTS_AS_WEAPON != NO && !ATKALLOWED(atk, h, 0, 0, bslot)) mi->BASE.DISABLED = YES;
        }
        if (ISTAG(mi->TAG1, YES) == NO || ISTAG(mi->TAG2, YES) == NO) mi->BASE.DISABLED = YES;
    }
    // Follows the loop so that the menu state is set up from the flags just worked out.
    INIT_MENU_STATE(hero.MENUST, hero.BATMENU);
}

void HEROMENU(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st) {
    const int32_t h = bat.HERO_TURN;
    if (h < 0 || h > 3) return;
    BATTLESPRITE& hero = bslot[h];
    // A hero stunned while choosing loses the menu at once, but stays next in line through
    // NEXT_HERO.
    if (hero.STAT.CUR.STUN < hero.STAT.MAX.STUN) {
        bat.NEXT_HERO = h;
        bat.HERO_TURN = -1;
        return;
    }
    bool close = pressed(ctlCancel);
    USEMENUSOUNDS();
    USEMENU(hero.MENUST, hero.BATMENU);
    bool pick = pressed(ctlUse);
    MENUSTATE& state = hero.MENUST;
    auto under_cursor = [&]() -> MENUDEFITEM* {
        const int32_t pt = state.PT;
        return pt >= 0 && pt < static_cast<int32_t>(hero.BATMENU.ITEMS.size()) ? hero.BATMENU.ITEMS[pt] : nullptr;
    };
    if (mouse_battles()) {
        MOUSEINFO& mouse = READMOUSE();
        state.HOVER = FIND_MENU_ITEM_AT_POINT(state, mouse.x, mouse.y);
        if (state.HOVER < state.FIRST) state.HOVER = -1;
        // The release picks only the item the cursor is already on, and the click is cleared so
        // that targeting does not take it as its own.
        if (state.HOVER >= 0 && (mouse.release & MOUSELEFT) != 0 && state.PT == state.HOVER) {
            pick = true;
            mouse.CLEARCLICK(MOUSELEFT);
        }
        const MENUDEFITEM* mi = under_cursor();
        // With an attack under the cursor, a press of the left button off the menu goes straight
        // to targeting. The flag set here ties that click to a valid target under the mouse.
        if (mi && mi->T == KIND_ATTACK && (mouse.clicks & MOUSELEFT) != 0 && state.HOVER == -1) {
            pick = true;
            bat.TARG.MUST_HOVER_VALID_TARGET = YES;
        }
        if (right_click(mouse)) close = true;
        if (bat.MOUSE_RUNNING >= MOUSE_RUN_TICKS) close = true;
    }
    // Tested before pick, so closing wins when both happen in one tick.
    if (close) {
        bat.NEXT_HERO = h;
        bat.HERO_TURN = -1;
        if (bat.TURN.MODE == turnTURN && PREFBIT(prefNoEscChangesAttack) == NO) bat.TURN.REVERSE = YES;
        // A cancel key that is held down closes the menu without repeating the sound.
        if ((KEYVAL(ctlCancel) & NEW_PRESS) != 0) MENUSOUND(GEN[genCancelSound]);
        return;
    }
    if (!pick) return;
    MENUSOUND(GEN[genAcceptSound]);
    const MENUDEFITEM* mi = under_cursor();
    if (!mi || mi->BASE.DISABLED != NO) return;
    switch (mi->T) {
        case KIND_ATTACK:
            // Stored plus one because 0 stands for no attack: attack 0 is kept as 1.
            hero.ATTACK = mi->SUB_T + 1;
            bat.TARG.MODE = TARGSETUP;
            // Drops the key that made the choice, so that targeting does not read it as a
            // confirmation.
            CLEARKEYS();
            break;
        case KIND_SPELLS:
            // Must be set before the call, since INIT_SPELL_MENU reads the list from here.
            bat.LISTSLOT = mi->SUB_T;
            INIT_SPELL_MENU(bat, bslot, st);
            break;
        case KIND_ITEMS:
            bat.MENU_MODE = BATMENUITEM;
            bat.ITEM.PT = 0;
            bat.ITEM.TOP = 0;
            // Worked out on opening, because ITEMMENU only reads these bits to decide whether a
            // slot can be picked.
            CHECKITEMUSABILITY(bat.IUSE, bslot, h);
            set_item_desc(bat);
            break;
        default: break;
    }
}

void INIT_SPELL_MENU(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st) {
    const int32_t h = bat.HERO_TURN;
    if (h < 0 || h > 3) return;
    const int32_t list = bat.LISTSLOT;
    const int32_t type = list_type(st, h, list);
    const HEROSTATE& hero = GAM.HERO[h];
    // These two types open a menu to choose from. The random type skips it and goes on to
    // targeting with an attack drawn below; other types do nothing.
    if (type == 0 || type == SPCLASS_LEVEL_MP) {
        bat.MENU_MODE = BATMENUSPELL;
        bat.SPTR = 0;
        for (int32_t s = 0; s < 24; s++) {
            SPELLMENUITEM& e = bat.SPELL[s];
            // Wiped first, so a spell of another list does not show through in a slot that is
            // empty here.
            e = SPELLMENUITEM{};
            const int32_t spell = hero.SPELLS[list][s];
            if (spell > 0) {
                e.ATK_ID = spell - 1;
                ATTACKDATA atk;
                LOADATTACKDATA(atk, e.ATK_ID);
                e.NAME = atk.NAME;
                e.DESC = atk.DESCRIPTION;
                // The row is the spell's level for the cost: spell 7 is in row 2.
                e.COST = BSLOT_ATTACK_COST_INFO(bslot, atk, h, type, s / 3);
                e.ENABLE = ATKALLOWED(atk, h, type, s / 3, bslot) ? YES : NO;
            }
            e.NAME = RPAD(e.NAME, " ", 10);
        }
        return;
    }
    if (type != SPCLASS_RANDOM) return;
    // Holds just the filled slots, so the draw cannot land on an empty one; a spell listed twice
    // is twice as likely.
    std::vector<int32_t> spells;
    for (int32_t s = 0; s < 24; s++)
        if (hero.SPELLS[list][s] > 0) spells.push_back(hero.SPELLS[list][s] - 1);
    if (spells.empty()) return;
    bslot[h].ATTACK = spells[static_cast<size_t>(RANDINT(static_cast<int32_t>(spells.size())))] + 1;
    bat.TARG.MODE = TARGSETUP;
    CLEARKEYS();
}

void SPELLMENU(BATTLESTATE& bat, HeroDefs& st, BattleSlots& bslot) {
    const int32_t h = bat.HERO_TURN;
    if (h < 0 || h > 3) return;
    USEMENUSOUNDS();
    bool cancel = false, pick = false;
    spell_menu_keys(bat, cancel, pick);
    if (mouse_battles()) {
        spell_menu_mouse(bat, cancel, pick);
        if (cancel || pick) clear_clicks();
    }
    // Picking the cancel entry is turned into a cancel, so both ways out share one path.
    if (pick && bat.SPTR == CANCEL_ENTRY) cancel = true;
    if (cancel) {
        bat.MENU_MODE = BATMENUHERO;
        CLEARKEYS();
        MENUSOUND(GEN[genCancelSound]);
        return;
    }
    if (!pick || bat.SPTR < 0 || bat.SPTR >= 24) return;
    const SPELLMENUITEM& e = bat.SPELL[bat.SPTR];
    // A negative attack number marks an empty slot: it gives the cancel sound and the menu stays
    // open.
    if (e.ATK_ID < 0) {
        MENUSOUND(GEN[genCancelSound]);
        return;
    }
    const int32_t type = list_type(st, h, bat.LISTSLOT);
    ATTACKDATA atk;
    LOADATTACKDATA(atk, e.ATK_ID);
    // Asked again at the moment of choice and not read from ENABLE, which was worked out when the
    // menu opened.
    if (!ATKALLOWED(atk, h, type, bat.SPTR / 3, bslot)) {
        MENUSOUND(GEN[genCancelSound]);
        return;
    }
    MENUSOUND(GEN[genAcceptSound]);
    // Notes the row whose level MP the attack is to use, 0 to 7; other list types leave the field
    // alone.
    if (type == SPCLASS_LEVEL_MP) bslot[h].CONSUME_LMP = bat.SPTR / 3;
    bslot[h].ATTACK = e.ATK_ID + 1;
    bat.TARG.MODE = TARGSETUP;
    bat.MENU_MODE = BATMENUHERO;
    CLEARKEYS();
}

void ITEMMENU(BATTLESTATE& bat, BattleSlots& bslot) {
    const int32_t h = bat.HERO_TURN;
    if (h < 0 || h > 3) return;
    const int32_t last = LAST_INV_SLOT();
    MENUSTATE& item = bat.ITEM;
    // Taken before keys and mouse are read, so the sound and the new description come once,
    // however the cursor was moved.
    const int32_t old = item.PT;
    USEMENUSOUNDS();
    bool cancel = false, pick = false;
    item_menu_keys(bat, last, cancel, pick);
    if (mouse_battles()) {
        item_menu_mouse(bat, last, cancel, pick);
        if (cancel || pick) clear_clicks();
    }
    while (item.PT < item.TOP) item.TOP -= 3;
    while (item.PT >= item.TOP + 27) item.TOP += 3;
    if (item.PT > last) {
        DEBUGINFO("battle item cursor out of range " + std::to_string(item.PT) + " > " + std::to_string(last));
        item.PT = last;
    }
    if (item.PT != old) {
        MENUSOUND(GEN[genCursorSound]);
        set_item_desc(bat);
    }
    if (cancel) {
        bat.MENU_MODE = BATMENUHERO;
        CLEARKEYS();
        // Backing out must leave no item marked, or a later attack of this hero would use it up.
        bslot[h].CONSUME_ITEM = -1;
        MENUSOUND(GEN[genCancelSound]);
        return;
    }
    if (!pick || item.PT < 0 || item.PT >= INVENTORY_SLOTS || READBIT(bat.IUSE, 0, item.PT) == 0) return;
    MENUSOUND(GEN[genAcceptSound]);
    std::vector<int32_t> buf = item_buffer();
    LOADITEMDATA(buf, INVENTORY[item.PT].ID);
    // Stores the inventory slot, and only for a use rule of 1; an item with another rule is used
    // without being consumed.
    bslot[h].CONSUME_ITEM = buf[itmUseRule] == 1 ? item.PT : -1;
    // Copied as it is: the item already holds its attack plus one, the form ATTACK expects.
    bslot[h].ATTACK = buf[itmBattleAttack];
    bat.TARG.MODE = TARGSETUP;
    bat.MENU_MODE = BATMENUHERO;
    CLEARKEYS();
}

void CHECKITEMUSABILITY(std::array<int32_t, IUSE_WORDS>& iuse, BattleSlots& bslot, int32_t who) {
    std::vector<int32_t> buf = item_buffer();
    ATTACKDATA atk;
    for (int32_t slot = 0; slot < INVENTORY_SLOTS; slot++) {
        // Starts as unusable, so an empty slot or an item without a battle attack can be skipped
        // with its bit off.
        SETBIT(iuse, 0, slot, 0);
        if (INVENTORY[slot].USED == NO) continue;
        LOADITEMDATA(buf, INVENTORY[slot].ID);
        if (buf[itmBattleAttack] <= 0) continue;
        LOADATTACKDATA(atk, buf[itmBattleAttack] - 1);
        // Costs matter only to attacks that ask for the check as an item; others are usable by
        // whoever has the turn.
        const bool usable = atk.CHECK_COSTS_AS_ITEM == NO || ATKALLOWED(atk, who, 0, 0, bslot);
        SETBIT(iuse, 0, slot, usable ? 1 : 0);
    }
}
