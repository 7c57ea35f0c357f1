// The shop menu, which runs the shop's services, and the inn's prompt and rest.
#include "game/menustuf_shop.h"

#include <algorithm>
#include <string>
#include <vector>

#include "game/bcommon.h"
#include "game/bmodsubs.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menusounds.h"
#include "game/menustuf.h"
#include "game/menustuf_equip.h"
#include "game/menustuf_internal.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "script/scripting.h"
#include "storage/records.h"

namespace {

// Runs a shop visit as a modal loop. SHOP loads the record, SHOP_MENU_ITEMS turns its service bits
// into captions and codes, and each pick goes to run_service or, for the inn, to stay_at_inn. The
// inn path charges through USEINN first and calls INNRESTORE only when that returned true. SHOP
// owns the saved backdrop page and lends it to the inn prompt, so it must stay allocated until the
// loop has ended. Tags and party state are brought up to date once the loop is left.
constexpr int32_t SHOP_WORD_SERVICES = 17, SHOP_WORD_INN_PRICE = 18, SHOP_WORD_INN_SCRIPT = 19;
// Matches the CENTERFUZ box USEINN draws: centred on 160, 90 and 200 by 60 in size, it starts at
// 60, 60. Change both together, or clicks near the edge will count as outside.
constexpr RECTTYPE INN_BOX{60, 60, 200, 60};

// A global string number and the text used as its default. The position in SERVICE_CAPTIONS is the
// service code and also its bit number, so the rows can't be reordered on their own.
struct ServiceCaption {
    int32_t string;
    const char* deflt;
};
// Global strings of the services, in code order.
constexpr ServiceCaption SERVICE_CAPTIONS[] = {
    {70, "Buy"},   {71, "Sell"}, {73, "Hire"}, {72, "Inn"},
    {63, "Equip"}, {66, "Save"}, {68, "Map"},  {65, "Team"},
};

// The right and bottom edges are excluded, so rows stacked without a gap never both claim the same
// point.
bool inside(const RECTTYPE& r, int32_t x, int32_t y) {
    return x >= r.X && x < r.X + r.WIDE && y >= r.Y && y < r.Y + r.HIGH;
}
// A release counts as a click only when the pointer was dragged less than 10, so the end of a
// longer drag doesn't cancel a menu.
bool click(const MOUSEINFO& m, int32_t button) {
    return (m.release & button) && m.drag_dist < 10;
}

// Takes 8 pixels a character, so half the width is 4 a character: "Sell" starts at 160 - 16 = 144.
void centred_print(const std::string& s, int32_t y, int32_t col, int32_t page) {
    EDGEPRINT(s, 160 - static_cast<int32_t>(s.size()) * 4, y, col, page);
}

// Runs a service other than the inn and Exit.
void run_service(int32_t id, int32_t code, std::span<const int32_t> shoprec) {
    switch (code) {
        case shopBuy:
            BUYSTUFF(id, SHOPTYPE_BUY);
            break;
        case shopSell:
            SELLSTUFF(id, shoprec);
            break;
        case shopHire:
            BUYSTUFF(id, SHOPTYPE_HIRE);
            break;
        case shopEquip: {
            const int32_t who = ONWHO(READGLOBALSTRING(108, "Equip Who?", 20), true);
            // A negative result means no hero was chosen, and the shop menu simply goes on.
            if (who >= 0) EQUIP_MENU(who, true);
            break;
        }
        case shopSave: {
            const int32_t slot = PICKSAVE();
            // A negative slot means the picker was left without a choice, so nothing is written.
            if (slot >= 0) SAVEGAME(slot, "");
            break;
        }
        case shopMap:
            MINIMAP(HEROPOS(0));
            break;
        case shopTeam:
            HERO_SWAP_MENU(true);
            break;
        default:
            break;
    }
}

// The inn service: true when the shop must close at once (an inn script runs).
bool stay_at_inn(int32_t id, std::span<const int32_t> shoprec, int32_t holdpage) {
    // USEINN has already taken the price from GOLD when it returns true, so the rest must follow
    // on every path below.
    if (!USEINN(shoprec[SHOP_WORD_INN_PRICE], holdpage)) return false;
    INNRESTORE();
    // The party is healed before the script starts. On this path no fade is made here.
    if (shoprec[SHOP_WORD_INN_SCRIPT] > 0) {
        TRIGGER_SCRIPT(shoprec[SHOP_WORD_INN_SCRIPT], 0, false, "inn", "ID " + std::to_string(id),
                       MAINFIBREGROUP, 0);
        return true;
    }
    FADEOUT(UILOOK[UI_FADE_INN]);
    // The fade in is only queued: SHOP's loop plays it after the menu has been drawn again, so the
    // screen doesn't come back showing the prompt.
    QUEUE_FADE_IN(0, false);
    COPYPAGE(holdpage, VPAGE);
    return false;
}

}  // namespace

// Packs the switched-on services to the front by swapping. With bits 10 (services 1 and 3), n = 1
// swaps with place 0 and n = 3 with place 1, which leaves Sell, Inn. Entry n is still untouched
// when it is reached, because earlier swaps only moved places below n; that is why table order
// survives.
SHOPMENU SHOP_MENU_ITEMS(std::span<const int32_t> shoprec) {
    SHOPMENU menu;
    std::vector<std::string> caption;
    std::vector<int32_t> code;
    for (int32_t n = 0; n < 8; ++n) {
        caption.push_back(
            READGLOBALSTRING(SERVICE_CAPTIONS[n].string, SERVICE_CAPTIONS[n].deflt, 10));
        code.push_back(n);
    }
    // A record too short to hold the services word counts as having no services.
    const int32_t bits = shoprec.size() > SHOP_WORD_SERVICES ? shoprec[SHOP_WORD_SERVICES] : 0;
    int32_t last = 0;
    for (int32_t n = 0; n < 8; ++n) {
        // Only bits 0 to 7 are looked at; higher bits in the word have no effect.
        if (!((bits >> n) & 1)) continue;
        std::swap(caption[n], caption[last]);
        std::swap(code[n], code[last]);
        ++last;
    }
    caption.resize(last);
    code.resize(last);
    // Exit is left out for a single service, since SHOP runs that one and closes by itself.
    menu.AUTOPICK = last == 1;
    if (last > 1) {
        caption.push_back(READGLOBALSTRING(74, "Exit", 10));
        code.push_back(shopExit);
    }
    menu.CAPTION = std::move(caption);
    menu.CODE = std::move(code);
    return menu;
}

void SHOP(int32_t id) {
    std::vector<int32_t> shoprec(SHOP_RECORD_WORDS, 0);
    // A negative id leaves the record all zero, so no service is on and SHOP returns below.
    if (id >= 0) LOADRECORD(shoprec, GAME + ".sho", SHOP_RECORD_WORDS, id, false);
    const std::string name = READBADBINSTRING(shoprec, 0, 15);
    const SHOPMENU menu = SHOP_MENU_ITEMS(shoprec);
    // Must come before the pages are allocated, because this return skips the cleanup at the end.
    if (menu.CODE.empty()) return;

    MENUSTATE st;
    st.SIZE = 22;
    st.PT = 0;
    st.LAST = static_cast<int32_t>(menu.CODE.size()) - 1;
    // Leaves 5 pixels above and below the rows. With LAST = 3 the box is 50 high from y 104, and
    // the rows fill y 109 to 148.
    const RECTTYPE box{112, 104, 96, st.LAST * 10 + 20};

    MENUSOUND(GEN[genAcceptSound]);
    // A copy of the screen as it was on entry. Each tick starts from it, which wipes what the last
    // tick or a service drew.
    const int32_t holdpage = DUPLICATEPAGE(VPAGE);
    const int32_t page = COMPATPAGE();
    SHOW_VIRTUAL_GAMEPAD();
    SETKEYS(false);
    int32_t tog = 0;
    bool first = true;
    for (;;) {
        menustuf::tick_start(tog);
        USEMENUSOUNDS();
        USEMENU(st);
        bool cancel = KEYVAL(ctlCancel) > 1, pick = KEYVAL(ctlUse) > 1;
        // The mouse is ignored for a single service, as its menu is never drawn and there is
        // nothing to click on.
        if (!menu.AUTOPICK && GET_GEN_BOOL("/mouse/mouse_menus")) {
            const MOUSEINFO& mouse = READMOUSE();
            if (!inside(box, mouse.x, mouse.y)) {
                if (click(mouse, MOUSELEFT)) cancel = true;
            } else {
                for (int32_t row = 0; row <= st.LAST; ++row) {
                    if (!inside(RECTTYPE{112, row * 10 + 109, 96, 10}, mouse.x, mouse.y)) continue;
                    // Holding the button drags the selection along the rows; letting go over a row
                    // picks it.
                    if (mouse.buttons & MOUSELEFT) st.PT = row;
                    if (mouse.release & MOUSELEFT) {
                        st.PT = row;
                        pick = true;
                    }
                }
            }
            if (click(mouse, MOUSERIGHT)) cancel = true;
        }
        // Tested before the pick, so cancel wins when both arrive in the same tick.
        if (cancel) {
            MENUSOUND(GEN[genCancelSound]);
            break;
        }
        // With a single service the first pass picks it without input, and the loop ends below
        // before the menu is drawn.
        if (pick || (menu.AUTOPICK && first)) {
            const int32_t code = menu.CODE[st.PT];
            if (code == shopExit) {
                MENUSOUND(GEN[genCancelSound]);
                break;
            }
            if (code == shopInn) {
                // Leaves by break rather than return, so the pages are still freed and the tags
                // still updated.
                if (stay_at_inn(id, shoprec, holdpage)) break;
            } else {
                run_service(id, code, shoprec);
            }
            if (menu.AUTOPICK) break;
            SHOW_VIRTUAL_GAMEPAD();
        }
        first = false;

        COPYPAGE(holdpage, VPAGE);
        EDGEBOXSTYLE(box, 0, page);
        CENTERBOX(160, 90, static_cast<int32_t>(name.size()) * 8 + 8, 16, 0 + 1, page);
        centred_print(name, 85, UILOOK[UI_TEXT], page);
        for (int32_t row = 0; row <= st.LAST; ++row) {
            const int32_t col = row == st.PT ? UILOOK[UI_SELECTED + tog] : UILOOK[UI_MENU_ITEM];
            centred_print(menu.CAPTION[row], row * 10 + 109, col, page);
        }
        SETVISPAGE(VPAGE);
        // Comes after SETVISPAGE so that a fade queued by the inn reveals the redrawn menu.
        CHECK_FOR_QUEUED_FADE_IN();
        DOWAIT();
    }
    CLEARKEYS();
    FREEPAGE(page);
    FREEPAGE(holdpage);
    EVALITEMTAGS();
    PARTY_CHANGE_UPDATES();
}

// Loops until the party pays or backs out. Choosing Pay with too little gold only sounds the
// cancel sound and keeps the prompt open.
bool USEINN(int32_t price, int32_t holdscreen) {
    const std::string entries[2] = {READGLOBALSTRING(49, "Pay", 10),
                                    READGLOBALSTRING(50, "Cancel", 10)};
    const std::string costs = READGLOBALSTRING(143, "THE INN COSTS", 20);
    const std::string have = READGLOBALSTRING(145, "You have", 20);
    const std::string money = READGLOBALSTRING(32, "$", 10);
    MENUSTATE st;
    st.LAST = 1;
    st.SIZE = 2;
    st.PT = 0;

    MENUSOUND(GEN[genAcceptSound]);
    const int32_t page = COMPATPAGE();
    SHOW_VIRTUAL_GAMEPAD();
    SETKEYS(false);
    int32_t tog = 0;
    bool paid = false;
    for (;;) {
        menustuf::tick_start(tog);
        bool cancel = KEYVAL(ctlCancel) > 1;
        USEMENUSOUNDS();
        USEMENU(st);
        if (KEYVAL(ctlLeft) > 1 || KEYVAL(ctlRight) > 1) {
            MENUSOUND(GEN[genCursorSound]);
            // Flips between entries 0 and 1, so left and right do the same thing.
            st.PT = 1 - st.PT;
        }
        bool pick = KEYVAL(ctlUse) > 1;
        if (GET_GEN_BOOL("/mouse/mouse_menus")) {
            const MOUSEINFO& mouse = READMOUSE();
            if (inside(INN_BOX, mouse.x, mouse.y)) {
                for (int32_t i = 0; i < 2; ++i) {
                    if (!inside(RECTTYPE{130, i * 8 + 94, 60, 8}, mouse.x, mouse.y)) continue;
                    if (mouse.buttons & MOUSELEFT) st.PT = i;
                    if (mouse.release & MOUSELEFT) {
                        st.PT = i;
                        pick = true;
                    }
                }
            } else if (click(mouse, MOUSELEFT)) {
                cancel = true;
            }
            if (click(mouse, MOUSERIGHT)) cancel = true;
        }
        if (cancel) {
            MENUSOUND(GEN[genCancelSound]);
            break;
        }
        if (pick) {
            if (st.PT == 0 && GOLD >= price) {
                // Worked out in 64 bits and capped because a negative price adds gold: 1999999990
                // with a price of -50 would give 2000000040 and is stored as 2000000000.
                GOLD = static_cast<int32_t>(
                    std::min<int64_t>(static_cast<int64_t>(GOLD) - price, 2000000000));
                MENUSOUND(GEN[genAcceptSound]);
                paid = true;
                break;
            }
            MENUSOUND(GEN[genCancelSound]);
            // Reached with entry 0 only when the gold was short, so just Cancel leaves here, with
            // paid still false.
            if (st.PT == 1) break;
        }

        COPYPAGE(holdscreen, VPAGE);
        EDGEBOXSTYLE(0, 3, 218, ACTIVE_PARTY_SIZE() * 10 + 4, 0, page);
        // Counted apart from slot so that an empty party slot leaves no blank line.
        int32_t rows = 0;
        for (int32_t slot = 0; slot < 4; ++slot) {
            const HEROSTATE& h = GAM.HERO[slot];
            if (h.ID < 0) continue;
            const int32_t y = rows * 10 + 5;
            // Right-aligned to end at x 128: a name of 5 characters starts at 88.
            EDGEPRINT(h.NAME, 128 - static_cast<int32_t>(h.NAME.size()) * 8, y, UILOOK[UI_TEXT],
                      page);
            EDGEPRINT(std::to_string(h.STAT.CUR.HP) + "/" + std::to_string(h.STAT.MAX.HP), 136, y,
                      UILOOK[UI_TEXT], page);
            ++rows;
        }
        CENTERFUZ(160, 90, 200, 60, 0 + 1, page);
        RECTANGLE(130, 92, 60, 22, UILOOK[UI_HIGHLIGHT_A], page);
        centred_print(costs + " " + std::to_string(price) + " " + money, 70, UILOOK[UI_TEXT], page);
        centred_print(have + " " + std::to_string(GOLD) + " " + money, 80, UILOOK[UI_TEXT], page);
        for (int32_t i = 0; i < 2; ++i) {
            const int32_t col = i == st.PT ? UILOOK[UI_SELECTED + tog] : UILOOK[UI_MENU_ITEM];
            centred_print(entries[i], i * 8 + 94, col, page);
        }
        SETVISPAGE(VPAGE);
        CHECK_FOR_QUEUED_FADE_IN();
        DOWAIT();
    }
    // holdscreen belongs to the caller and must not be freed here.
    FREEPAGE(page);
    PARTY_CHANGE_UPDATES();
    return paid;
}

void INNRESTORE() {
    for (int32_t slot = 0; slot < 4; ++slot) {
        HEROSTATE& h = GAM.HERO[slot];
        if (h.ID < 0) continue;
        // Skips the whole hero, so one left dead gets no MP back either.
        if (h.STAT.CUR.HP <= 0 && PREFBIT(prefInnsDontRevive) != NO) continue;
        h.STAT.CUR.HP = h.STAT.MAX.HP;
        h.STAT.CUR.MP = h.STAT.MAX.MP;
        RESET_LEVELMP(slot);
    }
    PARTY_CHANGE_UPDATES();
}
