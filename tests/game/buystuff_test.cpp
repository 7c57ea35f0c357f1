// The buy and hire screen: what is offered, the refusals in their order, the
// purchases, the info side and the price line, case by case; then whole
// visits in process over the input schedule.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/menustuf_shop.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "game/moresubs.h"
#include "gamedata/shops.h"
#include "gamedata/textboxes.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "shop_testing.h"
#include "support/reload_writer.h"
#include "support/scoped_hooks.h"
#include "ui/modalseams.h"

namespace {

using namespace RELOAD;
using shoptest::Def;
using shoptest::FixtureGame;
using qeltest::WordRecord;

constexpr int SND_ACCEPT = 1, SND_CANCEL = 2, SND_BUY = 11, SND_HIRE = 12, SND_CANT_BUY = 14;
constexpr int SC_ENTER = 28, SC_ESC = 1, SC_F8 = 66;
constexpr int POTION = 0, GEM = 1, ORE = 2, SWORD = 3, JUNK = 9;

WordRecord item(FixtureGame& g, int n, const std::string& name) {
    return g.record(Def::itm, n).chars(0, name);
}
// Stuff slot s of shop 0.
WordRecord stuff(FixtureGame& g, int s, int kind, int id, int stock, int price) {
    return g.record(Def::stf, s).word(17, kind).word(18, id).word(19, stock).word(24, price);
}

FixtureGame buy_game(int last_slot) {
    FixtureGame g = shoptest::ShopTest::shop_game();
    g.gen[genLastHero] = 3;
    g.gen[genLevelCap] = g.gen[genMaxLevel] = 99;
    g.gen[173] = SND_ACCEPT;
    g.gen[174] = SND_CANCEL;
    g.gen[181] = SND_BUY;
    g.gen[182] = SND_HIRE;
    g.gen[184] = SND_CANT_BUY;
    item(g, POTION, "Potion").chars(9, "Heals a little");
    item(g, GEM, "Gem");
    item(g, ORE, "Ore");
    item(g, SWORD, "Sword").word(49, 1).word(54, 2).word(56, -3);
    item(g, JUNK, "Junk");
    // Ann: default level -1, HP 20 at level 0 and 500 at 99, the sword her default weapon.
    g.record(Def::dt0, 0).chars(0, "Ann").word(21, -1).word(22, SWORD).word(23, 20).word(24, 500).word(239, -1);
    g.record(Def::sho, 0).chars(0, "Shop").word(16, last_slot).word(17, 1);
    return g;
}

class BuyTest : public shoptest::ShopScreenTest {
  protected:
    // One visit's state without its loop: slices, document, offer list.
    struct Visit {
        SHOPBUYSTATE st;
        DOC* doc = nullptr;
        MENUDEF menu;
        MENUSTATE mst;
        Visit(int32_t shop, int32_t type) {
            st.SHOP_ID = shop;
            st.SHOPTYPE = type;
            doc = CREATEDOCUMENT();
            st.STUFF_LIST = CREATENODE(doc, "stuff_list");
            SETROOTNODE(doc, st.STUFF_LIST);
            LOAD_SHOP_STUFF(shop, st.STUFF_LIST);
            BUYSTUFF_MAKE_SLICES(st);
            refresh();
        }
        ~Visit() {
            DeleteSlice(st.ROOT_SL);
            FREEDOCUMENT(doc);
        }
        void refresh() { BUYSTUFF_REFRESH_MENU(st, menu, mst); }
        NODE* thing(int row) { return static_cast<NODE*>(menu.ITEMS.at(row)->DATAPTR); }
        std::vector<std::string> offers() {
            std::vector<std::string> out;
            for (MENUDEFITEM* mi : menu.ITEMS) out.push_back(mi->CAPTION + (mi->BASE.DISABLED ? " (disabled)" : ""));
            return out;
        }
        std::vector<std::string> info() {
            std::vector<std::string> out;
            for (MENUDEFITEM* mi : st.INFO.ITEMS) out.push_back(mi->CAPTION);
            return out;
        }
        std::string alert() { return GetTextSliceString(st.ALERT_SL); }
        std::string price() { return GetTextSliceString(st.PRICE_SL); }
    };

    void open_game(const FixtureGame& g) {
        open(g);
        GETSTATNAMES(STATNAMES);
        sounds().clear();
    }
    static void put_hero(int slot, int id, int lev) {
        GAM.HERO[slot].ID = id;
        GAM.HERO[slot].LEV = lev;
        GAM.HERO[slot].NAME = "H" + std::to_string(slot);
    }
    // The schedule of a visit: the flush before the loop, then one entry a tick.
    void keys(std::vector<std::vector<int>> presses) {
        m.tick();
        for (auto& p : presses) m.tick(p);
    }
};

TEST_F(BuyTest, RefusalsInTheTablesOrder) {
    FixtureGame g = buy_game(4);
    stuff(g, 0, 0, POTION, -1, 50);
    stuff(g, 1, 1, 0, -1, 50);                                   // Ann, for hire
    stuff(g, 2, 0, GEM, -1, 10).word(25, ORE + 1).word(30, 1);  // and two Ore
    stuff(g, 3, 0, JUNK, -1, 0);
    stuff(g, 4, 1, 0, -1, 0);
    open_game(g);
    GOLD = 40;
    {
        Visit v(0, SHOPTYPE_BUY);
        EXPECT_EQ(v.offers(), (std::vector<std::string>{"Potion (disabled)", "Gem (disabled)", "Junk"}));
        EXPECT_FALSE(BUYSTUFF_CAN_BUY(v.thing(0), v.st, true));
        EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CANT_BUY});
        EXPECT_EQ(v.alert(), "Cannot Afford");
        EXPECT_EQ(v.st.ALERT_TICKS, 18);
        EXPECT_EQ(v.st.ALERT_BOX->Visible, YES);
        EXPECT_EQ(v.st.ALERT_BOX->Width, v.st.ALERT_SL->Width + 16);
        INVENTORY[0] = {YES, ORE, 1, "", 0};
        EXPECT_FALSE(BUYSTUFF_CAN_BUY(v.thing(1), v.st, false)) << "one Ore of two";
        INVENTORY[0].NUM = 2;
        EXPECT_TRUE(BUYSTUFF_CAN_BUY(v.thing(1), v.st, false));
        // A full bag is named before the money.
        GOLD = 0;
        for (int s = 0; s <= LAST_INV_SLOT(); ++s) INVENTORY[s] = {YES, ORE, 99, "", 0};
        sounds().clear();
        EXPECT_FALSE(BUYSTUFF_CAN_BUY(v.thing(0), v.st, true));
        EXPECT_EQ(v.alert(), "No room in inventory");
        EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CANT_BUY});
        // Without sound and alert nothing is played or shown.
        v.st.ALERT_TICKS = 0;
        sounds().clear();
        EXPECT_FALSE(BUYSTUFF_CAN_BUY(v.thing(0), v.st, false));
        EXPECT_TRUE(sounds().empty());
        EXPECT_EQ(v.st.ALERT_TICKS, 0);
    }
    for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
    Visit hire(0, SHOPTYPE_HIRE);
    ASSERT_EQ(hire.offers().size(), 2u);
    EXPECT_FALSE(BUYSTUFF_CAN_BUY(hire.thing(0), hire.st, true));
    EXPECT_EQ(hire.alert(), "Cannot Hire");
    for (int s = 0; s < 4; ++s) put_hero(s, 0, 1);
    GOLD = 100;
    EXPECT_EQ(FREE_SLOTS_IN_PARTY(), 37);
    EXPECT_FALSE(BUYSTUFF_CAN_BUY(hire.thing(1), hire.st, true)) << "free reserve slots do not count";
    EXPECT_EQ(hire.alert(), "No room in party");
}

TEST_F(BuyTest, RequireTagsReadThePlainTagSetAndSetTagsActBySign) {
    FixtureGame g = buy_game(3);
    stuff(g, 0, 0, POTION, -1, 0).word(20, 1002);
    stuff(g, 1, 0, GEM, -1, 0).word(20, 20000);
    stuff(g, 2, 0, ORE, -1, 0).word(22, -5);
    stuff(g, 3, 0, JUNK, -1, 0).word(22, 1);
    open_game(g);
    SETTAG(1002, YES);  // one-time bit 2
    ASSERT_NE(ISTAG(1002, NO), NO);
    Visit v(0, SHOPTYPE_BUY);
    EXPECT_EQ(v.offers(), (std::vector<std::string>{"Gem", "Ore", "Junk"}));
    SETTAG(5, YES);
    const auto tags = TAG;
    BUYSTUFF_DO_PURCHASE(v.st, v.thing(2), 3);
    EXPECT_EQ(TAG, tags) << "set tag 1 changes nothing";
    BUYSTUFF_DO_PURCHASE(v.st, v.thing(1), 2);
    EXPECT_EQ(ISTAG(5, NO), NO);
}

TEST_F(BuyTest, ThePriceLine) {
    FixtureGame g = buy_game(3);
    stuff(g, 0, 0, POTION, -1, 50).word(25, GEM + 1).word(30, 2);
    stuff(g, 1, 0, SWORD, -1, 0).word(25, GEM + 1).word(30, 0).word(31, ORE + 1).word(32, 0);
    stuff(g, 2, 0, JUNK, -1, 0);
    stuff(g, 3, 1, 0, -1, 7).word(35, GEM + 1).word(36, 0);
    open_game(g);
    GOLD = 100;
    INVENTORY[0] = {YES, GEM, 5, "", 0};
    INVENTORY[1] = {YES, ORE, 1, "", 0};
    Visit v(0, SHOPTYPE_BUY);
    EXPECT_EQ(v.price(), std::string("50 $, Gem\x01") + "3");
    EXPECT_EQ(v.st.PRICE_BOX->Visible, YES);
    EXPECT_EQ(v.st.PRICE_BOX->Width, v.st.PRICE_SL->Width + 16);
    BUYSTUFF_REFRESH_SELECTED(v.st, v.thing(1));
    EXPECT_EQ(v.price(), "Trade for Gem, Ore");
    BUYSTUFF_REFRESH_SELECTED(v.st, v.thing(2));
    EXPECT_EQ(v.st.PRICE_BOX->Visible, NO) << "a free thing has no price line";
    BUYSTUFF_DO_PURCHASE(v.st, v.thing(1), 1);
    EXPECT_EQ(COUNTITEM(GEM), 4);
    EXPECT_EQ(COUNTITEM(ORE), 0);
    EXPECT_EQ(COUNTITEM(SWORD), 1);
    Visit hire(0, SHOPTYPE_HIRE);
    BUYSTUFF_REFRESH_SELECTED(hire.st, hire.thing(0));
    EXPECT_EQ(hire.price(), "7 $, Gem");
    EXPECT_EQ(BUYSTUFF_PRICE_TEXT(GETCHILDBYNAME(hire.thing(0), "hire"), "Joins for"), "7 $, Gem");
}

TEST_F(BuyTest, TheInfoSideOfAnItemAndOfAHero) {
    FixtureGame g = buy_game(1);
    stuff(g, 0, 0, SWORD, 3, 5);
    stuff(g, 1, 1, 0, -1, 5);
    open_game(g);
    put_hero(0, 0, 3);
    put_hero(2, 1, 4);
    GAM.HERO[2].EQUIP[0].ID = SWORD;
    INVENTORY[4] = {YES, SWORD, 1, "", 0};
    Visit v(0, SHOPTYPE_BUY);
    // An empty description is one empty line.
    EXPECT_EQ(v.info(), (std::vector<std::string>{"Sword", "", "Equip: Weapon", "+2 " + STATNAMES[0],
                                                  "-3 " + STATNAMES[2], "3 in stock", "You own 1", "Equipped 1"}));
    EXPECT_EQ(v.st.INFO.ITEMS[3]->BASE.COL, -4) << "UI colour 3";
    EXPECT_EQ(v.st.INFO.ITEMS[4]->BASE.COL, -6) << "UI colour 5";
    EXPECT_EQ(v.st.HERO_BOX->Visible, YES);
    EXPECT_EQ(v.st.HIRE_BOX->Visible, NO);
    // Ann (hero 0) may not equip it unless the item says so.
    EXPECT_EQ(v.st.PARTY_SL[0]->Extra[0], 0);
    EXPECT_EQ(v.st.PARTY_SL[1]->Visible, NO);

    // The hire line: level 5 of HP 20..500 (28) and the sword's HP bonus 2.
    FixtureGame h = buy_game(0);
    stuff(h, 0, 1, 0, -1, 5).word(26, 5);
    open_game(h);
    Visit hire(0, SHOPTYPE_HIRE);
    EXPECT_EQ(hire.info(), (std::vector<std::string>{"Ann", "30 HP"}));
    for (MENUDEFITEM* mi : hire.st.INFO.ITEMS) EXPECT_EQ(mi->BASE.DISABLED, YES);
    EXPECT_EQ(hire.st.HERO_BOX->Visible, NO);
    EXPECT_EQ(hire.st.HIRE_BOX->Visible, YES);
    EXPECT_EQ(hire.st.PORTRAIT_BOX->Visible, NO) << "portrait -1";
}

// HP -32768 at level 0 and 32767 at 99 passes the 32-bit range by level
// 32767: the curve stops at the top, and the sword's +2 with it.
TEST_F(BuyTest, AHireLineAtTheTopOfTheRange) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 1, 0, -1, 5).word(26, 32767);
    g.record(Def::dt0, 0).word(23, -32768).word(24, 32767);
    open_game(g);
    Visit hire(0, SHOPTYPE_HIRE);
    EXPECT_EQ(hire.info(), (std::vector<std::string>{"Ann", "2147483647 HP"}));
}

TEST_F(BuyTest, AHireWithoutALevelJoinsAtThePartysAverage) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 1, 0, -1, 0).word(26, -1);  // no "level"
    g.record(Def::dt0, 1).chars(0, "Bo");
    open_game(g);
    put_hero(0, 1, 3);
    put_hero(1, 1, 4);
    Visit v(0, SHOPTYPE_HIRE);
    BUYSTUFF_DO_PURCHASE(v.st, v.thing(0), 0);
    EXPECT_EQ(GAM.HERO[2].ID, 0);
    EXPECT_EQ(GAM.HERO[2].LEV, 4);
    EXPECT_EQ(sounds(), std::vector<int32_t>{SND_HIRE});
    EXPECT_EQ(v.alert(), GAM.HERO[2].NAME + " Joined!");
}

TEST_F(BuyTest, TheLastOfAStockEmptiesTheShopWhichClosesAfterTheAlert) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, 1, 30);
    open_game(g);
    GOLD = 100;
    keys({{SC_ENTER}});
    m.quiet(40);
    BUYSTUFF(0, SHOPTYPE_BUY);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_BUY})) << "no cancel sound on the way out";
    EXPECT_EQ(GOLD, 70);
    EXPECT_EQ(COUNTITEM(POTION), 1);
    EXPECT_EQ(GAM.STOCK[0][0], 1) << "sold out";
    // The buying tick and 17 more show the alert (style 2's background, 202);
    // the tick the alert runs out closes the screen undrawn.
    EXPECT_EQ(frames_with(202), 18);
    EXPECT_EQ(static_cast<int>(m.backend().presents.size()), 18);
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(BuyTest, AnEmptyShopCancelsAndClosesOnTheFirstTick) {
    FixtureGame g = buy_game(1);
    stuff(g, 0, 0, POTION, 0, 30);          // none for sale
    stuff(g, 1, 0, GEM, -1, 0).word(20, 7);  // tag 7 off
    open_game(g);
    keys({});
    m.quiet(3);
    BUYSTUFF(0, SHOPTYPE_BUY);
    EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CANCEL});
    EXPECT_TRUE(m.backend().presents.empty());
    EXPECT_EQ(m.input.ticks_played, 2);
}

TEST_F(BuyTest, AnUnaffordablePickShowsTheAlertFor18Frames) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, -1, 50);
    open_game(g);
    GOLD = 40;
    keys({{SC_ENTER}});
    m.quiet(25);
    m.tick({SC_ESC});
    BUYSTUFF(0, SHOPTYPE_BUY);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_CANT_BUY, SND_CANCEL}));
    EXPECT_EQ(frames_with(202), 18);
    EXPECT_EQ(GOLD, 40);
}

TEST_F(BuyTest, F8EditsTheScreensTreeAndTheListIsRebuilt) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, -1, 50);
    open_game(g);
    GOLD = 40;
    static Slice* edited = nullptr;
    edited = nullptr;
    qeltest::ScopedHooks<ModalHooks> saved{modal_hooks};
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        edited = root;
        EXPECT_EQ(group, 0);
        EXPECT_EQ(file, "");
        EXPECT_FALSE(recursive);
        EXPECT_FALSE(privileged);
        EXPECT_NE(LookupSlice(-102027, root, -1), nullptr);
        // The screen keeps pointers to its slices: the editor may not delete any.
        for (Slice* sl = root; sl; sl = NextDescendent(sl, root)) EXPECT_NE(sl->Protect, NO) << SLICETYPENAME(sl);
        GOLD = 60;  // now affordable, once the list is rebuilt
    };
    keys({{SC_F8}, {SC_ENTER}, {SC_ESC}});
    BUYSTUFF(0, SHOPTYPE_BUY);
    EXPECT_NE(edited, nullptr);
    EXPECT_EQ(GOLD, 10);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_BUY, SND_CANCEL}));
}

TEST_F(BuyTest, BadInputIsLoggedAndRefused) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, -1, 0);
    open_game(g);
    Visit v(0, SHOPTYPE_BUY);
    NODE* weapon = CREATENODE(v.doc, "weapon");
    NODE* bare = CREATENODE(v.doc, "stuff_slot");
    take_log();
    EXPECT_FALSE(BUYSTUFF_CAN_BUY(nullptr, v.st, true));
    EXPECT_FALSE(BUYSTUFF_CAN_BUY(weapon, v.st, false));
    EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CANT_BUY}) << "an unknown kind always plays";
    BUYSTUFF_DO_PURCHASE(v.st, nullptr, 0);
    BUYSTUFF_DO_PURCHASE(v.st, weapon, 0);
    EXPECT_FALSE(BUYSTUFF_CAN_SHOW(bare, v.st));
    // A stray child of the list is skipped with a line naming it.
    APPENDCHILDNODE(v.st.STUFF_LIST, "junk");
    v.refresh();
    EXPECT_EQ(v.offers(), std::vector<std::string>{"Potion"});
    Slice* info = v.st.INFO_SL;
    v.st.INFO_SL = nullptr;
    BUYSTUFF_INIT_INFO_MENU(v.st);
    v.st.INFO_SL = info;
    const std::vector<std::string> lines = take_log();
    const std::vector<std::string> want = {
        "buystuff_can_buy: null thing ptr",
        "buystuff_can_buy: unknown stuff kind \"weapon\"",
        "buystuff_do_purchase null thing ptr",
        "buystuff_do_purchase: invalid thing \"weapon\"",
        "buystuff_can_show: no hero or item node",
        "buystuff_refresh_menu: stuff_list has an unexpected child \"junk\"",
        "buyst.info_sl null ptr",
    };
    EXPECT_EQ(lines, want);
    FREENODE(weapon);
    FREENODE(bare);
}

}  // namespace

namespace {

// The money box and the price box of the first frame against boxes and
// outlined prints composed at the tree's coordinates: the money box (style
// 3) spans the 168-wide right panel at y 4, 18 high; the price box (style
// 0) stands 3 pixels above the bottom, 16 high, its text's width + 16 wide;
// both texts are centred in their boxes.
TEST_F(BuyTest, TheMoneyAndPriceBoxesOfAFrame) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, -1, 30);
    open_game(g);
    GOLD = 40;
    CLEARPAGE(VPAGE, 0);
    keys({{}, {SC_ESC}});
    BUYSTUFF(0, SHOPTYPE_BUY);
    ASSERT_EQ(m.backend().presents.size(), 1u);
    const std::vector<uint8_t>& got = m.backend().presents[0].pixels8;

    const int p = expected_page(0);
    EDGEBOXSTYLE(152, 4, 168, 18, 3, p);
    const std::string money = "You have 40 $", price = "30 $";
    const int mw = 8 * static_cast<int>(money.size());
    EDGEPRINT(money, 152 + (168 - mw) / 2, 4 + (18 - 10) / 2, UILOOK[16], p);
    const int pw = 8 * static_cast<int>(price.size()) + 16;
    EDGEBOXSTYLE(160 - pw / 2, 200 - 3 - 16, pw, 16, 0, p);
    EDGEPRINT(price, 160 - pw / 2 + 8, 200 - 3 - 16 + 3, UILOOK[13], p);
    const Frame* want = VPAGES[p];
    auto region_differs = [&](int x0, int y0, int w, int h) {
        int n = 0;
        for (int y = y0; y < y0 + h; y++)
            for (int x = x0; x < x0 + w; x++) n += got[y * 320 + x] != want->image[y * want->pitch + x];
        return n;
    };
    EXPECT_EQ(region_differs(152, 4, 168, 18), 0) << "the money box";
    EXPECT_EQ(region_differs(160 - pw / 2, 181, pw, 16), 0) << "the price box";
}

}  // namespace

namespace {

TEST_F(BuyTest, TheMouseLeavesFromOutsideTheListAndOnlyByRightClickOverThePanel) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, -1, 30);
    open_game(g);
    SET_GEN_BOOL("/mouse/mouse_menus", true);
    GOLD = 100;
    struct Case {
        XYPAIR at;
        int button;
        bool leaves;
    };
    for (const Case c : {Case{{200, 100}, MOUSELEFT, false}, Case{{200, 100}, MOUSERIGHT, true},
                         Case{{60, 190}, MOUSELEFT, true}}) {
        sounds().clear();
        m.input.schedule.clear();
        m.input.overruns = 0;
        m.tick();
        m.tick();
        click(c.at, c.button);
        m.quiet(2);
        BUYSTUFF(0, SHOPTYPE_BUY);
        // A run that does not leave ends by the schedule's overrun (Esc).
        EXPECT_EQ(m.overruns() > 0, !c.leaves) << c.at.X << "," << c.at.Y << " button " << c.button;
        EXPECT_EQ(GOLD, 100);
    }
}

}  // namespace

namespace {

// The pages a buy screen's first frame is composed on, from the tree's table
// and the two lists' settings: boxes as styled boxes, texts as outlined
// prints, the lists as MENUDEFs set up here and drawn by the menus.
struct ComposedBuyFrame {
    // The right panel (168 x 176 at the right edge, top padding 25: the money
    // box at y 4, the info box filling the rest) and the price box 3 pixels
    // above the bottom, its text centred.
    static void boxes(int p, const std::string& money, const std::string& price) {
        EDGEBOXSTYLE(152, 4, 168, 18, 3, p);
        EDGEPRINT(money, 152 + (168 - 8 * static_cast<int>(money.size())) / 2, 8, UILOOK[16], p);
        EDGEBOXSTYLE(152, 25, 168, 151, 0, p);
        const int pw = 8 * static_cast<int>(price.size()) + 16;
        EDGEBOXSTYLE(160 - pw / 2, 181, pw, 16, 0, p);
        EDGEPRINT(price, 160 - pw / 2 + 8, 184, UILOOK[13], p);
    }
    // The info lines over the 160 x 99 info area at (156, 29).
    static void info(int p, const std::vector<std::pair<std::string, int>>& lines) {
        MENUDEF menu;
        menu.OFFSET = {76, 29 - 102};
        menu.ANCHORVERT = 0;
        menu.BORDERSIZE = -8;
        menu.MAXROWS = 12;
        menu.ITEMSPACING = -2;
        menu.MIN_CHARS = menu.MAX_CHARS = 20;
        menu.NO_BOX = YES;
        for (const auto& [text, col] : lines) {
            APPEND_MENU_ITEM(menu, text);
            menu.ITEMS.back()->BASE.COL = col;
        }
        MENUSTATE st;
        INIT_MENU_STATE(st, menu);
        st.ACTIVE = NO;
        DRAW_MENU(menu, st, p);
    }
    // The offer list of one item drawn over a copy of p, its cursor row in
    // either phase of its flash: the fewer differing pixels of the two.
    template <typename Fixture>
    static int best_with_offer(Fixture& t, int p, const std::string& caption) {
        int best = 64000;
        for (int tog : {0, 1}) {
            const int q = t.page_like(p);
            MENUDEF offers;
            offers.TEXTALIGN = 0;
            offers.ANCHORHORIZ = offers.ANCHORVERT = 0;
            offers.OFFSET = {-155, -95};
            offers.BORDERSIZE = -2;
            offers.MAXROWS = 16;
            offers.MIN_CHARS = offers.MAX_CHARS = 16;
            offers.HIGHLIGHT_SELECTION = YES;
            APPEND_MENU_ITEM(offers, caption, 5, 0);
            MENUSTATE st;
            INIT_MENU_STATE(st, offers);
            st.TOG = tog;
            DRAW_MENU(offers, st, q);
            best = std::min(best, t.differences(0, q));
        }
        return best;
    }
};

class BuyFrameTest : public BuyTest {
  public:
    int page_like(int p) {
        const int q = expected_page(0);
        COPYPAGE(p, q);
        return q;
    }
    using BuyTest::differences;

  protected:
    // The first frame of shop 0 with GOLD 40.
    void first_frame() {
        GOLD = 40;
        CLEARPAGE(VPAGE, 0);
        keys({{}, {SC_ESC}});
        BUYSTUFF(0, SHOPTYPE_BUY);
        ASSERT_EQ(m.backend().presents.size(), 1u);
    }
};

TEST_F(BuyFrameTest, TheFrameOfAOneItemShop) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, POTION, -1, 30);
    open_game(g);
    first_frame();
    const int p = expected_page(0);
    ComposedBuyFrame::boxes(p, "You have 40 $", "30 $");
    ComposedBuyFrame::info(p, {{"Potion", 0}, {"Heals a little", -3}});
    EXPECT_EQ(ComposedBuyFrame::best_with_offer(*this, p, "Potion"), 0);
}

// With equipment on offer the hero boxes show: a style 3 box for the hero
// who can wear it, style 0 for the others, each with a line border, four
// 38 x 44 boxes 40 apart from (160, 128).
TEST_F(BuyFrameTest, TheFrameOfAnEquipmentShop) {
    FixtureGame g = buy_game(0);
    stuff(g, 0, 0, SWORD, -1, 30);
    g.record(Def::itm, SWORD).bit(66, 0);  // hero 0 may wear it
    open_game(g);
    put_hero(0, 0, 3);
    first_frame();
    const int p = expected_page(0);
    ComposedBuyFrame::boxes(p, "You have 40 $", "30 $");
    for (int i = 0; i < 4; i++) EDGEBOXSTYLE(156 + 40 * i + 4, 128, 38, 44, i == 0 ? 3 : 0, p, false, true);
    ComposedBuyFrame::info(p, {{"Sword", 0},
                               {"", -3},
                               {"Equip: Weapon", 0},
                               {"+2 " + STATNAMES[0], -4},
                               {"-3 " + STATNAMES[2], -6}});
    EXPECT_EQ(ComposedBuyFrame::best_with_offer(*this, p, "Sword"), 0);
}

}  // namespace
