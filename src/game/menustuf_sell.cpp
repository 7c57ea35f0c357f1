// The sell screen: the inventory as a grid of three columns, what this shop
// pays for each slot and what it will not take.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/menustuf_internal.h"
#include "game/menustuf_shop.h"
#include "game/moresubs.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "gamedata/loading.h"
#include "gamedata/shops.h"
#include "gamedata/textboxes.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "graphics/text.h"

namespace {

constexpr int32_t UI_MONEY = 16;
constexpr int32_t BINSIZE_STF = 1;
constexpr int32_t ITEM_WORD_VALUE = 46, ITEM_WORD_CONSUMABILITY = 73;
constexpr int32_t UNDROPPABLE = 2;
constexpr int32_t SHOP_WORD_LAST_STUFF = 16;
constexpr int32_t SOLD_ALERT_TICKS = 10;
// The key and clamp code uses 62, the offset of the last of these slots from TOP, so the two must
// change together.
constexpr int32_t GRID_SLOTS = 63;  // 21 rows of 3
constexpr RECTTYPE GRID_BOX{8, 4, 304, 180};

// Words of a stuff record the sell screen reads.
enum : int32_t {
    stfKind = 17,
    stfThing = 18,
    stfStock = 19,
    stfSellTag = 21,
    stfSellSetTag = 23,
    stfSellType = 26,
    stfSellPrice = 27,
    stfSellTrade = 28,
    stfSellTradeCount = 29,
    stfStockIdx = 37,
};
// How a sale treats the shop's stock: sellAcquire sets it to -1, sellIncrement adds one to a
// positive count, and sellRefuse bars the sale in the refresh.
enum : int32_t { sellNormal = 0, sellAcquire = 1, sellIncrement = 2, sellRefuse = 3 };

// Word w of record slot, or 0 when the record is too short to have it or the buffer ends before
// it. With records of 40 words, word 18 of slot 2 is at 98. slot must not be negative.
int32_t word(std::span<const int32_t> b, int32_t slot, int32_t recordsize, int32_t w) {
    const size_t at = static_cast<size_t>(slot) * recordsize + w;
    return w < recordsize && at < b.size() ? b[at] : 0;
}

bool marked(std::span<const int32_t> permask, int32_t slot) {
    return READBIT(permask, 0, slot) != 0;
}

// Takes 64 bits so that the caller's sum cannot overflow before it is limited.
int32_t clamp_gold(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, 0, 2000000000));
}

// Everything of one visit.
struct SellVisit {
    int32_t shop = 0;
    int32_t last_stuff = 0;
    int32_t recsize = 0;
    std::vector<int32_t> stuff;
    std::vector<int32_t> permask = std::vector<int32_t>(SELL_PERMASK_WORDS, 0);
    std::vector<int32_t> price = std::vector<int32_t>(SELL_PRICE_SLOTS, 0);
    SELLVIEW view;
    // The view's TOP when a right-button drag began, -1 while there is none.
    int32_t drag_top = -1;
    int32_t tog = 0;
    int32_t alert_ticks = 0;
    std::string alert, info, sold;

    void refresh() { SELLSTUFF_REFRESH(last_stuff, recsize, permask, price, stuff); }
    void infostr() { SELLSTUFF_INFOSTR(view.IC, info, stuff, permask, price, last_stuff, recsize); }
    void sell();
    void draw(int32_t page, MENUSTATE& bar) const;
};

void SellVisit::sell() {
    const int32_t ic = view.IC;
    if (ic < 0 || ic >= INVENTORY_SLOTS || INVENTORY[ic].USED == NO) return;
    if (marked(permask, ic)) {
        MENUSOUND(GEN[genCantSellSfx]);
        return;
    }
    // Read before CONSUMEITEM, since the slot may no longer hold this item afterwards.
    const int32_t item = INVENTORY[ic].ID;
    MENUSOUND(GEN[genSellSfx]);
    alert = sold + " " + READITEMNAME(item);
    alert_ticks = SOLD_ALERT_TICKS;
    GOLD = clamp_gold(static_cast<int64_t>(GOLD) + price[ic]);
    // Does not stop at the first match: each item record for this item sets its tag, hands over
    // its trade and adjusts its stock.
    for (int32_t s = 0; s <= last_stuff; ++s) {
        auto w = [&](int32_t n) { return word(stuff, s, recsize, n); };
        if (w(stfKind) != 0 || w(stfThing) != item) continue;
        SETTAG(w(stfSellSetTag), 4444);
        // The item is stored plus one, with 0 for no trade, and the count less one: a trade of 5
        // with a count of 2 gives three of item 4.
        if (w(stfSellTrade) > 0) GETITEM(w(stfSellTrade) - 1, w(stfSellTradeCount) + 1);
        if (w(stfSellType) > 0) {
            if (int32_t* stock = STOCK_ENTRY(shop, w(stfStockIdx) - 1)) {
                if (w(stfSellType) == sellAcquire) *stock = -1;
                // A save may leave any count: it stops at the range's end.
                if (w(stfSellType) == sellIncrement && *stock > 0) *stock = clamp_to_int32(int64_t{*stock} + 1);
            }
        }
    }
    CONSUMEITEM(ic);
    // The tags come before the refresh, because the refresh tests them to decide what may be sold;
    // the info line then reads the new prices and marks.
    EVALITEMTAGS();
    refresh();
    infostr();
}

void SellVisit::draw(int32_t page, MENUSTATE& bar) const {
    EDGEBOXSTYLE(GRID_BOX, 0, page);
    // The scroll bar counts rows of three slots, not slots.
    bar.TOP = view.TOP / 3;
    DRAW_SCROLLBAR(bar, GRID_BOX, 0, page, ALIGNRIGHT);
    const int32_t last = LAST_INV_SLOT();
    for (int32_t s = view.TOP; s < view.TOP + GRID_SLOTS && s < INVENTORY_SLOTS; ++s) {
        const bool mark = marked(permask, s);
        // A barred slot is drawn disabled. Under the cursor it takes a steady colour, while one
        // that can be sold flashes with tog.
        int32_t fg = UILOOK[mark ? UI_DISABLED : UI_MENU_ITEM], bg = 0;
        if (s == view.IC) {
            fg = mark ? UILOOK[UI_MONEY] : UILOOK[UI_SELECTED + tog];
            bg = UILOOK[UI_HIGHLIGHT_B];
        }
        TEXTCOLOR(fg, bg);
        const std::string text = s > last ? "OUTOFRANGE!" : INVENTORY[s].TEXT;
        // The column comes from s itself and the row from its distance to TOP, so rows stay whole
        // only while TOP is a multiple of 3. With TOP 63, slot 67 lands at x = 116, y = 20.
        PRINTSTR(text, s % 3 * 96 + 20, (s - view.TOP) / 3 * 8 + 12, page);
    }
    CENTERBOX(160, 192, 312, 14, 3 + 1, page);
    EDGEPRINT(info, 160 - static_cast<int32_t>(info.size()) * 4, 187, UILOOK[UI_TEXT], page);
    const std::string money = std::to_string(GOLD) + " " + READGLOBALSTRING(32, "$", 10);
    // At eight pixels a character the text ends at x = 310, however long the sum is.
    EDGEPRINT(money, 310 - static_cast<int32_t>(money.size()) * 8, 1, UILOOK[UI_MONEY], page);
}

}  // namespace

// Gives the index of the last record, not a count, so loops over it run up to and including it. A
// buffer too short for the word gives 0; 60 becomes 49 and -3 becomes 0.
int32_t SELLSTUFF_LAST_STUFF(int32_t shop, std::span<const int32_t> storebuf) {
    const int32_t last =
        storebuf.size() > SHOP_WORD_LAST_STUFF ? storebuf[SHOP_WORD_LAST_STUFF] : 0;
    if (last >= 0 && last < SHOP_STUFF_SLOTS) return last;
    // Game data: a last slot past 49 would read beyond the 50 stuff records.
    DEBUG("sellstuff: shop " + std::to_string(shop) + " says its last stuff slot is " +
          std::to_string(last) + "; reading slots 0 to " +
          std::to_string(std::clamp(last, 0, SHOP_STUFF_SLOTS - 1)));
    return std::clamp(last, 0, SHOP_STUFF_SLOTS - 1);
}

// Works out price and permask for each used inventory slot: first the item's own data, then the
// shop's records, which may replace the price or bar the sale.
void SELLSTUFF_REFRESH(int32_t last_stuff, int32_t recordsize, std::span<int32_t> permask,
                       std::span<int32_t> price, std::span<const int32_t> stuffdata) {
    last_stuff = std::clamp(last_stuff, 0, SHOP_STUFF_SLOTS - 1);
    std::vector<int32_t> buf = menustuf::item_record(-1);
    const int32_t last = std::min(LAST_INV_SLOT(), static_cast<int32_t>(price.size()) - 1);
    for (int32_t i = 0; i <= last; ++i) {
        const INVENTSLOT& inv = INVENTORY[i];
        if (inv.USED == NO) continue;
        LOADITEMDATA(buf, inv.ID);
        if (buf[ITEM_WORD_CONSUMABILITY] == UNDROPPABLE) SETBIT(permask, 0, i, 1);
        // The price when no record of the shop names the item: half its value rounded down, so 25
        // gives 12.
        price[i] = static_cast<int32_t>(std::floor(buf[ITEM_WORD_VALUE] * 0.5));
        for (int32_t s = 0; s <= last_stuff; ++s) {
            auto w = [&](int32_t n) { return word(stuffdata, s, recordsize, n); };
            if (w(stfThing) != inv.ID) continue;
            if (w(stfSellTag) != 0 && ISTAG(w(stfSellTag), NO) == NO) SETBIT(permask, 0, i, 1);
            if (w(stfKind) != 0) continue;
            // The last matching record decides the price, so 30 followed by 50 pays 50. A price of
            // 0 also replaces the half value.
            price[i] = w(stfSellPrice);
            if (w(stfSellType) == sellRefuse) SETBIT(permask, 0, i, 1);
        }
    }
}

// Describes the slot under the cursor from the tables SELLSTUFF_REFRESH filled, so it must run
// after a refresh. Despite its name, stuff_count is the index of the last record.
void SELLSTUFF_INFOSTR(int32_t ic, std::string& info, std::span<const int32_t> b,
                       std::span<const int32_t> permask, std::span<const int32_t> price,
                       int32_t stuff_count, int32_t recordsize) {
    info.clear();
    if (ic < 0 || ic >= INVENTORY_SLOTS || INVENTORY[ic].USED == NO) return;
    if (marked(permask, ic)) {
        info = READGLOBALSTRING(75, "CANNOT SELL", 20);
        return;
    }
    const int32_t item = INVENTORY[ic].ID;
    const int32_t p = static_cast<size_t>(ic) < price.size() ? price[ic] : 0;
    if (p > 0)
        info = READGLOBALSTRING(77, "Worth", 20) + " " + std::to_string(p) + " " +
               READGLOBALSTRING(32, "$", 10);
    stuff_count = std::clamp(stuff_count, 0, SHOP_STUFF_SLOTS - 1);
    for (int32_t s = 0; s <= stuff_count; ++s) {
        auto w = [&](int32_t n) { return word(b, s, recordsize, n); };
        if (w(stfKind) != 0 || w(stfThing) != item || w(stfSellTrade) <= 0) continue;
        // The count is stored less one. After a price of 50, a count of 2 reads "Worth 50 $ and 3"
        // and the item's name with the default strings, while a count of 0 reads "and a".
        const bool several = w(stfSellTradeCount) > 0;
        if (info.empty())
            info = READGLOBALSTRING(79, "Trade for", 20) + " ";
        else
            info +=
                " " +
                (several ? READGLOBALSTRING(153, "and", 10) : READGLOBALSTRING(81, "and a", 10)) +
                " ";
        if (several) info += std::to_string(static_cast<int64_t>(w(stfSellTradeCount)) + 1) + " ";
        info += READITEMNAME(w(stfSellTrade) - 1);
    }
    if (info.empty()) info = READGLOBALSTRING(82, "Worth Nothing", 20);
}

// Applies the keys without keeping the result in range: paging can take both IC and TOP below 0.
// SELLSTUFF_CLAMP_VIEW must run before either is used.
void SELLSTUFF_KEYS(SELLVIEW& v) {
    const int32_t last = LAST_INV_SLOT();
    if (KEYVAL(ctlUp) > 1 && v.IC > 2) {
        v.IC -= 3;
        if (v.IC < v.TOP) v.TOP -= 3;
    }
    if (KEYVAL(ctlDown) > 1 && v.IC <= last - 3) {
        v.IC += 3;
        if (v.IC > v.TOP + 62) v.TOP += 3;
    }
    // Left and right wrap within the row: left from slot 3 goes to 5, and right from 5 back to 3.
    if (KEYVAL(ctlLeft) > 1) v.IC += v.IC % 3 == 0 ? 2 : -1;
    if (KEYVAL(ctlRight) > 1) v.IC += v.IC % 3 == 2 ? -2 : 1;
    if (KEYVAL(scPageUp) > 1) {
        // Twenty rows of the 21 shown, so one row stays in sight, and the cursor keeps its place
        // in the view.
        v.IC -= 60;
        v.TOP -= 60;
    }
    if (KEYVAL(scPageDown) > 1) {
        v.IC += 60;
        v.TOP += 60;
    }
    if (KEYVAL(scHome) > 1) v.IC = v.TOP = 0;
    if (KEYVAL(scEnd) > 1) {
        v.IC = last;
        v.TOP = v.IC - 62;
    }
}

// Limits TOP first, then moves the cursor into view by whole rows so that it keeps its column.
// Page Up from slot 2 at the top leaves IC at -58, and twenty steps of 3 bring it back to 2. With
// fewer than 63 slots TOP stays 0.
void SELLSTUFF_CLAMP_VIEW(SELLVIEW& v) {
    v.TOP = std::max(0, std::min(v.TOP, LAST_INV_SLOT() - 62));
    while (v.IC < v.TOP) v.IC += 3;
    while (v.IC > v.TOP + 62) v.IC -= 3;
}

void SELLSTUFF(int32_t id, std::span<const int32_t> storebuf) {
    SellVisit st;
    st.shop = id;
    // The size is in bytes and a word takes two, so half of it is the number of words in a record.
    st.recsize = CURBINSIZE(BINSIZE_STF) / 2;
    st.stuff.assign(static_cast<size_t>(SHOP_STUFF_SLOTS) * st.recsize, 0);
    LOADSHOPSTUF(st.stuff, id);
    st.last_stuff = SELLSTUFF_LAST_STUFF(id, storebuf);
    const menustuf::HeldScreen screen;
    st.sold = READGLOBALSTRING(84, "Sold", 10);

    // Done before any sale, because sell() looks up and changes these stock entries. The stock
    // index is stored plus one.
    for (int32_t s = 0; s <= st.last_stuff; ++s) {
        auto w = [&](int32_t n) { return word(st.stuff, s, st.recsize, n); };
        // The kind as the buy screen's tree gives it, so both screens count one stock.
        INITIALIZE_STOCK(id, w(stfStockIdx) - 1, w(stfKind) == 1 ? 1 : 0, w(stfThing), w(stfStock));
    }

    MENUSOUND(GEN[genAcceptSound]);
    // Must come before infostr(), which reads the prices and marks set here.
    st.refresh();
    MENUSTATE bar;
    bar.FIRST = 0;
    bar.LAST = static_cast<int32_t>(std::nearbyint(LAST_INV_SLOT() / 3.0));
    bar.SIZE = 11;
    st.infostr();
    SHOW_VIRTUAL_GAMEPAD();
    SETKEYS(false);

    for (;;) {
        menustuf::tick_start(st.tog);
        // Compared after the clamp, so a move that is undone there makes no sound.
        const int32_t was = st.view.IC;
        SELLSTUFF_KEYS(st.view);
        // Both are only noted here, since the mouse may set them too. If both hold on one tick,
        // the sale is made before the screen closes.
        bool leave = KEYVAL(ctlCancel) > 1, sell = KEYVAL(ctlUse) > 1;
        if (GET_GEN_BOOL("/mouse/mouse_menus")) {
            MOUSEINFO& mouse = READMOUSE();
            const bool in_grid = mouse.x >= GRID_BOX.X && mouse.x < GRID_BOX.X + GRID_BOX.WIDE &&
                                 mouse.y >= GRID_BOX.Y && mouse.y < GRID_BOX.Y + GRID_BOX.HIGH;
            const bool left_release = (mouse.release & MOUSELEFT) != 0;
            // The distance limit keeps the end of a longer drag outside the grid from closing the
            // screen.
            if (!in_grid && left_release && mouse.drag_dist < 10) leave = true;
            if (in_grid) {
                for (int32_t s = st.view.TOP; s < st.view.TOP + GRID_SLOTS; ++s) {
                    // The same sums as in draw(); if one changes without the other, clicks land on
                    // the wrong slot.
                    const int32_t x = s % 3 * 96 + 20, y = (s - st.view.TOP) / 3 * 8 + 12;
                    if (mouse.x < x || mouse.x >= x + 96 || mouse.y < y || mouse.y >= y + 8)
                        continue;
                    if (left_release) {
                        // A click on the slot already under the cursor sells it; on another it
                        // only moves the cursor.
                        if (s == st.view.IC)
                            sell = true;
                        else
                            st.view.IC = s;
                    }
                    break;
                }
            }
            if (mouse.dragging & MOUSERIGHT) {
                if (st.drag_top == -1) st.drag_top = st.view.TOP;
                // Every 8 pixels move the view 9 slots, or three rows: dragging from y = 100 to 76
                // adds 27. It is added to drag_top and not to the current TOP, so holding still
                // does not keep scrolling.
                if (mouse.drag_dist > 10)
                    st.view.TOP =
                        static_cast<int32_t>(std::nearbyint((mouse.clickstart.Y - mouse.y) / 8.0)) *
                            9 +
                        st.drag_top;
            }
            st.view.TOP += mouse.wheel_clicks * 9;
            if ((mouse.release & MOUSERIGHT) && mouse.drag_dist < 10) leave = true;
            if (!(mouse.dragging & MOUSERIGHT)) st.drag_top = -1;
        }
        // After all keys and mouse moves, and before the info line, the sale and the drawing read
        // the view.
        SELLSTUFF_CLAMP_VIEW(st.view);
        if (st.view.IC != was) {
            MENUSOUND(GEN[genCursorSound]);
            st.infostr();
        }
        if (sell) st.sell();
        if (leave) break;

        // Each tick is drawn afresh over the held screen, so an alert vanishes once its ticks run
        // out.
        screen.restore();
        const int32_t page = screen.page;
        st.draw(page, bar);
        if (st.alert_ticks > 0) {
            st.alert_ticks -= 1;
            CENTERBOX(160, 178, static_cast<int32_t>(st.alert.size()) * 8 + 8, 14, 3 + 1, page);
            EDGEPRINT(st.alert, 160 - static_cast<int32_t>(st.alert.size()) * 4, 173,
                      UILOOK[UI_SELECTED + st.tog], page);
        }
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    MENUSOUND(GEN[genCancelSound]);
    EVALITEMTAGS();
    TAG_UPDATES(true);
}
