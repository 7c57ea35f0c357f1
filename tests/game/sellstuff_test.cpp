// The sell screen: prices, marks and the info line from the shop's stuff
// records, sales and their effects on money, tags and stock, the grid's keys
// and view, and whole visits in process.
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "foundation/array.h"
#include "game/menustuf_shop.h"
#include "game/moresubs.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "ui/menus.h"
#include "gamedata/shops.h"
#include "gamedata/textboxes.h"
#include "shop_testing.h"

namespace {

using shoptest::Def;
using shoptest::FixtureGame;
using qeltest::WordRecord;

constexpr int SND_ACCEPT = 1, SND_CANCEL = 2, SND_CURSOR = 3, SND_SELL = 13, SND_CANT_SELL = 15;
constexpr int SC_ENTER = 28, SC_ESC = 1, SC_UP = 72, SC_RIGHT = 77, SC_LEFT = 75, SC_PGUP = 73, SC_HOME = 71,
              SC_END = 79, SC_DOWN = 80;
constexpr int POTION = 0, GEM = 1, ORE = 2, ROCK = 3;

WordRecord item(FixtureGame& g, int n, const std::string& name, int value) {
    return g.record(Def::itm, n).chars(0, name).word(46, value);
}
// Item stuff slot s of shop 0 for item.
WordRecord stuff(FixtureGame& g, int s, int thing, int sellprice) {
    return g.record(Def::stf, s).word(17, 0).word(18, thing).word(19, -1).word(27, sellprice);
}

FixtureGame sell_game(int last_slot) {
    FixtureGame g = shoptest::ShopTest::shop_game();
    g.gen[173] = SND_ACCEPT;
    g.gen[174] = SND_CANCEL;
    g.gen[175] = SND_CURSOR;
    g.gen[183] = SND_SELL;
    g.gen[185] = SND_CANT_SELL;
    item(g, POTION, "Potion", 7);
    item(g, GEM, "Gem", 100);
    item(g, ORE, "Ore", 10);
    item(g, ROCK, "Rock", 10).word(73, 2);  // cannot be discarded
    g.record(Def::sho, 0).chars(0, "Shop").word(16, last_slot).word(17, 2);
    return g;
}

class SellTest : public shoptest::ShopScreenTest {
  protected:
    void open_game(const FixtureGame& g) {
        open(g);
        sounds().clear();
        shop = std::vector<int32_t>(20, 0);
        LOADRECORD(shop, GAME + ".sho", 20, 0);
        recsize = CURBINSIZE(1) / 2;
        stuffdata.assign(50 * recsize, 0);
        LOADSHOPSTUF(stuffdata, 0);
        permask.assign(SELL_PERMASK_WORDS, 0);
        price.assign(SELL_PRICE_SLOTS, 0);
    }
    void refresh() { SELLSTUFF_REFRESH(shop[16], recsize, permask, price, stuffdata); }
    std::string info(int ic) {
        std::string s;
        SELLSTUFF_INFOSTR(ic, s, stuffdata, permask, price, shop[16], recsize);
        return s;
    }
    // A visit of shop 0: the flush, then one tick a press.
    void visit(std::vector<std::vector<int>> presses) {
        m.tick();
        for (auto& keys : presses) m.tick(keys);
        std::vector<int32_t> rec(20, 0);
        LOADRECORD(rec, GAME + ".sho", 20, 0);
        SELLSTUFF(0, rec);
    }
    bool is_marked(int ic) { return READBIT(permask, 0, ic) != 0; }
    static void put(int slot, int item, int num = 1) { INVENTORY[slot] = {YES, item, num, "", 0}; }

    std::vector<int32_t> shop, stuffdata, permask, price;
    int32_t recsize = 0;
};

TEST_F(SellTest, PricesMarksAndTheInfoLine) {
    FixtureGame g = sell_game(5);
    stuff(g, 0, GEM, 40).word(28, ORE + 1).word(29, 0);           // 40 and an Ore
    stuff(g, 1, ORE, 0).word(28, GEM + 1).word(29, 2);            // nothing but three Gems
    stuff(g, 2, POTION + 10, 0);                                  // for no item we have
    g.record(Def::stf, 3).word(17, 1).word(18, 4).word(21, 30);   // a hero slot, tag 30 off
    g.record(Def::stf, 4).word(17, 0).word(18, 5).word(26, 3);    // refuse
    g.record(Def::stf, 5).word(17, 0).word(18, 6).word(27, 0);    // sells for nothing
    item(g, 4, "Tiara", 50);
    item(g, 5, "Crown", 50);
    item(g, 6, "Leaf", 50);
    open_game(g);
    put(0, POTION);
    put(1, GEM);
    put(2, ORE);
    put(3, ROCK);
    put(4, 4);
    put(5, 5);
    put(6, 6);
    refresh();
    struct Case {
        int slot;
        int32_t price;
        bool marked;
        std::string info;
    };
    const Case cases[] = {
        {0, 3, false, "Worth 3 $"},
        {1, 40, false, "Worth 40 $ and a Ore"},
        {2, 0, false, "Trade for 3 Gem"},
        {3, 5, true, "CANNOT SELL"},
        {4, 25, true, "CANNOT SELL"},
        {5, 0, true, "CANNOT SELL"},
        {6, 0, false, "Worth Nothing"},
        {7, 0, false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(price[c.slot], c.price) << "slot " << c.slot;
        EXPECT_EQ(is_marked(c.slot), c.marked) << "slot " << c.slot;
        EXPECT_EQ(info(c.slot), c.info) << "slot " << c.slot;
    }
    // The hero slot's tag on again: the mark stays for the visit.
    SETTAG(30, YES);
    refresh();
    EXPECT_TRUE(is_marked(4));
}

TEST_F(SellTest, SalesPayTradeTagAndRestock) {
    FixtureGame g = sell_game(3);
    stuff(g, 0, GEM, 40).word(23, -21).word(21, 21).word(28, ORE + 1).word(29, 1).word(26, 1).word(37, 0);
    stuff(g, 1, ORE, 5).word(26, 2).word(37, 8);
    stuff(g, 2, POTION, -50);
    g.record(Def::sho, 0).word(16, 3);
    stuff(g, 3, ROCK + 5, 1).word(19, 3).word(26, 2);
    open_game(g);
    SETTAG(21, YES);
    GOLD = 1999999990;
    put(0, GEM, 2);
    put(1, ORE);
    put(2, POTION);
    INITIALIZE_STOCK(0, 0, 0, GEM, 3);
    // Enter sells the Gem; right, Enter the Ore; right, Enter the Potion; Enter on the sold-out Gem ...
    GAM.STOCK[0][7] = 4;  // index word 37 - 1 of the Ore's slot
    visit({{SC_ENTER}, {SC_ENTER}, {SC_RIGHT}, {SC_ENTER}, {SC_RIGHT}, {SC_ENTER}, {SC_ESC}});
    EXPECT_EQ(GAM.STOCK[0][0], -1) << "acquire";
    EXPECT_EQ(GAM.STOCK[0][7], 5) << "increment";
    EXPECT_EQ(ISTAG(21, NO), NO) << "the sale's tag";
    // The first sale paid 40 (to the cap), the second refused (tag 21 now off), then 5, then -50.
    EXPECT_EQ(GOLD, 2000000000 - 50) << "the Ore's 5 went over the cap too";
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_SELL, SND_CANT_SELL, SND_CURSOR, SND_SELL,
                                             SND_CURSOR, SND_SELL, SND_CANCEL}));
    EXPECT_EQ(COUNTITEM(GEM), 1);
    EXPECT_EQ(COUNTITEM(ORE), 2) << "two Ore for the Gem, the Ore sold";
    EXPECT_EQ(COUNTITEM(POTION), 0);
    // An increment of a sold-out count (1) makes it one left.
    EXPECT_EQ(GAM.STOCK[0][3], 4) << "counted on opening";
}

TEST_F(SellTest, NegativePricesNeverTakeMoneyBelowZero) {
    FixtureGame g = sell_game(0);
    stuff(g, 0, POTION, -50);
    open_game(g);
    GOLD = 20;
    put(0, POTION);
    visit({{SC_ENTER}, {SC_ESC}});
    EXPECT_EQ(GOLD, 0);
}

// A count a save brought at the end of the range stays there.
TEST_F(SellTest, IncrementRaisesASoldOutCount) {
    FixtureGame g = sell_game(0);
    stuff(g, 0, ORE, 1).word(26, 2);
    open_game(g);
    for (const auto& [count, want] : {std::pair<int32_t, int32_t>{1, 2}, {INT32_MAX, INT32_MAX}}) {
        put(0, ORE, 3);
        GAM.STOCK[0][0] = count;
        GAM.ORIGINAL_STOCK[0][0] = {0, ORE, -1};
        visit({{SC_ENTER}, {SC_ESC}});
        EXPECT_EQ(GAM.STOCK[0][0], want) << count;
    }
}

TEST_F(SellTest, TheGridsKeysAndView) {
    open_game(sell_game(0));
    struct Case {
        const char* what;
        int ic, top, key;
        int want_ic, want_top;
    };
    const Case cases[] = {
        {"page up from 4", 4, 0, SC_PGUP, 1, 0},
        {"end", 10, 0, SC_END, 599, 537},
        {"home", 300, 270, SC_HOME, 0, 0},
        {"left wraps in the row", 3, 0, SC_LEFT, 5, 0},
        {"right wraps in the row", 5, 0, SC_RIGHT, 3, 0},
        {"up from the first row stays", 1, 0, SC_UP, 1, 0},
        {"down past the view scrolls", 62, 0, SC_DOWN, 65, 3},
        {"down from the last row stays", 598, 537, SC_DOWN, 598, 537},
    };
    for (const Case& c : cases) {
        SELLVIEW v{c.ic, c.top};
        m.input.play(qeltest::TickInput{{c.key}, {}, "", {}, 0, 0});
        SELLSTUFF_KEYS(v);
        SELLSTUFF_CLAMP_VIEW(v);
        EXPECT_EQ(v.IC, c.want_ic) << c.what;
        EXPECT_EQ(v.TOP, c.want_top) << c.what;
    }
    GEN[genInventorySlots] = 2;
    ASSERT_EQ(LAST_INV_SLOT(), 2);
    SELLVIEW v{2, 0};
    m.input.play(qeltest::TickInput{{SC_END}, {}, "", {}, 0, 0});
    SELLSTUFF_KEYS(v);
    SELLSTUFF_CLAMP_VIEW(v);
    EXPECT_EQ(v.TOP, 0) << "never scrolls";
    EXPECT_EQ(v.IC, 2);
}

TEST_F(SellTest, TheFrameOfASmallInventory) {
    FixtureGame g = sell_game(0);
    g.gen[genInventorySlots] = 2;
    open_game(g);
    INVENTORY[0] = {YES, POTION, 1, "Potion", 0};
    CLEARPAGE(VPAGE, 0);
    m.tick();
    m.tick();
    m.tick({SC_ESC});
    std::vector<int32_t> rec(20, 0);
    SELLSTUFF(0, rec);
    ASSERT_EQ(m.backend().presents.size(), 1u);

    // The page composed from the primitives at the screen's coordinates; the
    // first drawn tick has the flash toggle at 1.
    const int p = expected_page(0);
    EDGEBOXSTYLE(RECTTYPE{8, 4, 304, 180}, 0, p);
    MENUSTATE bar;
    bar.LAST = 1;  // round(2 / 3)
    bar.SIZE = 11;
    DRAW_SCROLLBAR(bar, RECTTYPE{8, 4, 304, 180}, 0, p, ALIGNRIGHT);
    for (int s = 0; s < 63; ++s) {
        TEXTCOLOR(s == 0 ? UILOOK[4] : UILOOK[1], s == 0 ? UILOOK[8] : 0);
        PRINTSTR(s == 0 ? "Potion" : s <= 2 ? "" : "OUTOFRANGE!", s % 3 * 96 + 20, s / 3 * 8 + 12, p);
    }
    CENTERBOX(160, 192, 312, 14, 4, p);
    // The shop's missing slot 0 reads as zeros: item 0 (the Potion) at sell price 0.
    EDGEPRINT("Worth Nothing", 160 - 13 * 4, 187, UILOOK[13], p);
    EDGEPRINT("0 $", 310 - 3 * 8, 1, UILOOK[16], p);
    const Frame* want = VPAGES[p];
    const std::vector<uint8_t>& got = m.backend().presents[0].pixels8;
    int differ = 0;
    std::string first;
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            if (got[y * 320 + x] != want->image[y * want->pitch + x] && differ++ < 8)
                first += " " + std::to_string(x) + "," + std::to_string(y) + ":" + std::to_string(got[y * 320 + x]) +
                         "/" + std::to_string(want->image[y * want->pitch + x]);
    EXPECT_EQ(differ, 0) << first;
}

TEST_F(SellTest, ALastSlotPastTheRecordsReadsFiftySlots) {
    FixtureGame g = sell_game(75);
    stuff(g, 49, POTION, 9);
    g.record(Def::stf, 50).word(17, 0).word(18, POTION).word(27, 40);  // shop 1's slot 0
    open_game(g);
    put(0, POTION);
    take_log();
    std::vector<int32_t> rec(20, 0);
    LOADRECORD(rec, GAME + ".sho", 20, 0);
    EXPECT_EQ(SELLSTUFF_LAST_STUFF(0, rec), 49);
    EXPECT_EQ(take_log(), std::vector<std::string>{"sellstuff: shop 0 says its last stuff slot is 75; reading slots 0 to 49"});
    SELLSTUFF_REFRESH(75, recsize, permask, price, stuffdata);
    EXPECT_EQ(price[0], 9) << "slot 49 is the last read";
    EXPECT_EQ(info(0), "Worth 9 $");
}

TEST_F(SellTest, BothScreensCountOneStockWhateverTheKindWord) {
    FixtureGame g = sell_game(0);
    g.record(Def::stf, 0).word(17, 2).word(18, GEM).word(19, 3);
    open_game(g);
    visit({{SC_ESC}});
    EXPECT_EQ(GAM.STOCK[0][0], 4);
    GAM.STOCK[0][0] = 2;  // two bought
    // The buy screen's tree calls a kind-2 slot an item: the count goes on.
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    RELOAD::NODE* list = RELOAD::CREATENODE(doc, "stuff_list");
    RELOAD::SETROOTNODE(doc, list);
    LOAD_SHOP_STUFF(0, list);
    EXPECT_EQ(INITIALIZE_STOCK(0, RELOAD::FIRSTCHILD(list)), 2);
    RELOAD::FREEDOCUMENT(doc);
}

}  // namespace

namespace {

TEST_F(SellTest, TheMouseMovesThenSellsAndLeaves) {
    FixtureGame g = sell_game(0);
    stuff(g, 0, GEM, 8);
    open_game(g);
    SET_GEN_BOOL("/mouse/mouse_menus", true);
    put(0, POTION);
    put(1, GEM);
    // Slot 1's cell: x 116..211, y 12..19. A click moves the cursor there, a
    // second sells; a click outside the grid box leaves.
    m.tick();
    click({130, 14});
    click({130, 14});
    click({2, 190});
    std::vector<int32_t> rec(20, 0);
    LOADRECORD(rec, GAME + ".sho", 20, 0);
    SELLSTUFF(0, rec);
    EXPECT_EQ(GOLD, 8);
    EXPECT_EQ(COUNTITEM(GEM), 0);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_CURSOR, SND_SELL, SND_CANCEL}));
    EXPECT_EQ(m.overruns(), 0);
}

}  // namespace

namespace {

// A marked slot's caption is drawn in UI colour 2; marked under the cursor
// in UI colour 16 on UI colour 8.
TEST_F(SellTest, MarkedSlotsAreDrawnDisabled) {
    FixtureGame g = sell_game(0);
    g.record(Def::stf, 0).word(17, 0).word(18, GEM).word(26, 3);  // refuse Gems
    open_game(g);
    INVENTORY[0] = {YES, ROCK, 1, "Rock", 0};
    INVENTORY[1] = {YES, GEM, 1, "Gem", 0};
    CLEARPAGE(VPAGE, 0);
    visit({{}, {SC_ESC}});
    ASSERT_EQ(m.backend().presents.size(), 1u);
    const int p = expected_page(0);
    COPYPAGE(VPAGE, p);
    const std::vector<uint8_t>& got = m.backend().presents[0].pixels8;
    Frame* want = VPAGES[p];
    for (int i = 0; i < 320 * 200; i++) want->image[i / 320 * want->pitch + i % 320] = got[i];
    TEXTCOLOR(UILOOK[16], UILOOK[8]);
    PRINTSTR("Rock", 20, 12, p);
    TEXTCOLOR(UILOOK[2], 0);
    PRINTSTR("Gem", 116, 12, p);
    EXPECT_EQ(differences(0, p), 0);
    refresh();
    EXPECT_EQ(info(1), "CANNOT SELL");
}

}  // namespace
