// The shop menu and inns: the menu a shop record makes, its services, the
// inn's prompt and the rest, run in process over the input schedule.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/menustuf_shop.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/minimap.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics/tilemap.h"
#include "script/scripting.h"
#include "shop_testing.h"

namespace {

using shoptest::Def;
using shoptest::FixtureGame;

// Checks the shop screen, its list of services, the inn prompt and the rest by scheduling input
// ticks ahead of a call and comparing what the call leaves behind. A typical test writes a shop
// record into a fixture game, opens it, puts heroes and gold in place, queues ticks and calls
// SHOP, USEINN or INNRESTORE. Opening clears heroes and gold, so they have to be set after it.
// Results are read from the recorded sounds, the presented frames, the money, the hero stats and
// the overrun count.
constexpr int SND_ACCEPT = 1, SND_CANCEL = 2, SND_CURSOR = 3;
constexpr int SC_ENTER = 28, SC_ESC = 1, SC_DOWN = 80, SC_RIGHT = 77;
constexpr int PREF_INNS_DONT_REVIVE = 4;

// The last shop number goes up from the fixture's 2 to 5, so shop 5 can have a record and shop 4
// is a number in range without one. The three gens hold the numbers the sound recorder reports,
// which are the played effect + 1. Word 17 is the set of service bits, word 18 the inn's price and
// word 19 its script, 0 for none.
FixtureGame menu_game(int shop, int services, int inn_price, int inn_script = 0) {
    FixtureGame g = shoptest::ShopTest::shop_game();
    g.gen[genLastShop] = 5;
    g.gen[173] = SND_ACCEPT;
    g.gen[174] = SND_CANCEL;
    g.gen[175] = SND_CURSOR;
    g.record(Def::sho, shop).chars(0, "Rest").word(17, services).word(18, inn_price).word(19, inn_script);
    return g;
}

class ShopMenuTest : public shoptest::ShopScreenTest {
  protected:
    void SetUp() override {
        ShopScreenTest::SetUp();
        SCRIPTING_INIT();
        DEQUEUE_SCRIPTS();
        // Cleared up front, so that a YES seen after a rest was set by the rest.
        GAM.NEED_FADE_IN = NO;
    }
    void TearDown() override {
        DEQUEUE_SCRIPTS();
        GAM.NEED_FADE_IN = NO;
        // The table points at tileset_, a member whose sprite is strip_, so its entries are
        // cleared before the strip is unloaded and the fixture goes away.
        TILESETS.fill(nullptr);
        FRAME_UNLOAD(&strip_);
        ShopScreenTest::TearDown();
    }
    void open_game(const FixtureGame& g) {
        open(g);
        // The recorded sounds live in a static vector; anything played while opening would
        // otherwise be counted in the test's first comparison.
        sounds().clear();
    }
    // LEVELMP is zeroed at level 10, so a non-zero entry afterwards shows that level MP was
    // refilled. The default 3 of 9 MP leaves room to see a refill too.
    static void put_hero(int slot, const std::string& name, int hp, int maxhp, int mp = 3, int maxmp = 9) {
        HEROSTATE& h = GAM.HERO[slot];
        h.ID = 0;
        h.NAME = name;
        h.STAT.CUR.HP = hp;
        h.STAT.MAX.HP = maxhp;
        h.STAT.CUR.MP = mp;
        h.STAT.MAX.MP = maxmp;
        h.LEV = 10;
        for (int32_t& l : h.LEVELMP) l = 0;
    }
    // Puts one empty tick ahead of the listed ones for the screen's opening flush, so keys({})
    // schedules one tick, not none.
    void keys(std::vector<std::vector<int>> presses) {
        m.tick();
        for (auto& p : presses) m.tick(p);
    }
    int presents() { return static_cast<int>(m.backend().presents.size()); }
    // A 24 x 16 map of tile 1 (colour 101) for the minimap, which then shows
    // at zoom 12 from (16, 4), and the leader on tile (3, 5): the marker's
    // 12 x 12 square is at (52, 64).
    void minimap_of_the_leader() {
        strip_ = FRAME_NEW(20, 3200, 1, true);
        // 160 tiles of 20 x 20 in one column, each of a single colour: rows 20 to 39 are tile 1
        // and get 100 + 1 = 101. From tile 156 on the sum passes 255 and the cast wraps it, which
        // does not matter to a map of tile 1.
        for (int y = 0; y < 3200; ++y)
            for (int x = 0; x < 20; ++x) strip_->image[y * strip_->pitch + x] = static_cast<uint8_t>(100 + y / 20);
        tileset_.SPR = strip_;
        set_map(24, 16, 1);
        for (uint8_t& t : MAPTILES[0].DATA) t = 1;
        TILESETS.fill(nullptr);
        TILESETS[0] = &tileset_;
        GEN[genMinimapAlgorithm] = MINIMAPMAJORITY;
        // In pixels, 20 to a tile: 60 / 20 = 3 and 100 / 20 = 5. The marker then starts at 16 + 3
        // * 12 = 52 and 4 + 5 * 12 = 64.
        CATS[0].X = 60;
        CATS[0].Y = 100;
    }
    // Whether presented frame `frame` holds the marker's square in col.
    bool marker_shown(int frame, int col) {
        // at() throws for a frame that was not presented instead of reading past the vector.
        const std::vector<uint8_t>& px = m.backend().presents.at(frame).pixels8;
        for (int y = 64; y < 76; y++)
            for (int x = 52; x < 64; x++)
                if (px[y * 320 + x] != col) return false;
        return true;
    }
    Frame* strip_ = nullptr;
    TILESETDATA tileset_;
};

TEST_F(ShopMenuTest, TheMenuHoldsTheSwitchedOnServicesInTableOrder) {
    struct Case {
        int bits;
        std::vector<std::string> captions;
        bool autopick;
    };
    // Bits count from 0, so the first case is 66, the second and seventh services. A single
    // service stands without an Exit and is picked at once; with none the list is empty, not a
    // lone Exit.
    const Case cases[] = {
        {(1 << 1) | (1 << 6), {"Sell", "Map", "Exit"}, false},
        {0xFF, {"Buy", "Sell", "Hire", "Inn", "Equip", "Save", "Map", "Team", "Exit"}, false},
        {1 << 3, {"Inn"}, true},
        {0, {}, false},
        {1 << 8, {}, false},  // only the eight services count
    };
    for (const Case& c : cases) {
        std::vector<int32_t> rec(20, 0);
        rec[17] = c.bits;
        const SHOPMENU menu = SHOP_MENU_ITEMS(rec);
        EXPECT_EQ(menu.CAPTION, c.captions) << c.bits;
        EXPECT_EQ(menu.AUTOPICK, c.autopick) << c.bits;
        EXPECT_EQ(menu.CAPTION.size(), menu.CODE.size());
    }
}

TEST_F(ShopMenuTest, AShopWithoutServicesReturnsAtOnce) {
    open_game(menu_game(0, 0, 0));
    keys({});
    SHOP(0);
    SHOP(4);  // no record at all
    EXPECT_TRUE(sounds().empty());
    EXPECT_EQ(presents(), 0);
    // One tick is scheduled and neither call takes it, so both return before an opening flush.
    EXPECT_EQ(m.input.ticks_played, 0);
}

TEST_F(ShopMenuTest, TheFrameOfTheMenuAndItsServices) {
    open_game(menu_game(0, (1 << 1) | (1 << 6), 0));
    put_hero(0, "Ann", 5, 5);
    minimap_of_the_leader();
    CLEARPAGE(VPAGE, 0);
    // "Map": the minimap's flush, its one frame, the key that ends it and its
    // closing flush come between the shop's ticks.
    keys({{}, {SC_DOWN}, {SC_ENTER}, {}, {}, {SC_ESC}, {}, {SC_DOWN}, {SC_ENTER}});
    SHOP(0);
    // The second Down lands on Exit, so the cursor stayed on Map while the minimap was up.
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_CURSOR, SND_ACCEPT, SND_CANCEL, SND_CURSOR, SND_CANCEL}));
    // Frames 0 and 1 are the shop on the empty tick and on Down, 2 is the minimap, 3 the shop
    // after it and 4 the shop on the second Down. The last Enter closes without a frame.
    ASSERT_EQ(presents(), 5) << "the shop's ticks after the flush but the last, the minimap's frame and the shop's "
                                "frame after it";
    EXPECT_TRUE(marker_shown(2, UILOOK[UI_SELECTED])) << "the minimap around the leader";
    EXPECT_EQ(m.overruns(), 0);
    // The first frame, composed from the primitives at the menu's coordinates
    // (the flash toggle is 1 on the first tick).
    const int p = expected_page(0);
    // A centred string starts at 160 minus 4 per character: 16 for Sell, 12 for Map. Rows are 10
    // apart, and the selected one, Sell, has colour 4 while the toggle is 1.
    EDGEBOXSTYLE(112, 104, 96, 40, 0, p);
    CENTERBOX(160, 90, 4 * 8 + 8, 16, 1, p);
    EDGEPRINT("Rest", 160 - 16, 85, UILOOK[13], p);
    EDGEPRINT("Sell", 160 - 16, 109, UILOOK[4], p);
    EDGEPRINT("Map", 160 - 12, 119, UILOOK[1], p);
    EDGEPRINT("Exit", 160 - 16, 129, UILOOK[1], p);
    EXPECT_EQ(differences(0, p), 0);
}

TEST_F(ShopMenuTest, AnInnAloneGoesStraightToThePromptAndClosesAfterIt) {
    for (bool pay : {true, false}) {
        open_game(menu_game(0, 1 << 3, 25));
        put_hero(0, "Ann", 1, 30);
        GOLD = 25;
        // The sandbox outlives a pass of the loop, so its schedule, tick count and frames are put
        // back by hand.
        m.input.schedule.clear();
        m.input.ticks_played = 0;
        m.backend().presents.clear();
        // The shop's flush and its first tick, the prompt's flush, then the prompt's ticks.
        m.tick();
        keys({{}, pay ? std::vector<int>{SC_ENTER} : std::vector<int>{SC_ESC}});
        SHOP(0);
        EXPECT_EQ(m.overruns(), 0) << pay;
        EXPECT_EQ(GOLD, pay ? 0 : 25) << "exact money";
        EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, pay ? 30 : 1);
        EXPECT_EQ(presents(), 0) << "the prompt closed on its first tick and so did the shop";
        if (pay) {
            EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_ACCEPT, SND_ACCEPT}));
            EXPECT_EQ(GAM.NEED_FADE_IN, YES);
            EXPECT_EQ(GAM.FADE_IN_DELAY, 0);
            EXPECT_EQ(GAM.FADE_IN_SCRIPT_OVERRIDABLE, NO);
            ASSERT_FALSE(m.backend().palettes.empty());
            const RGBcolor got = m.backend().palettes.back()[0];
            const RGBcolor fade = MASTER[UILOOK[48]];
            EXPECT_EQ(got.r, fade.r);
            EXPECT_EQ(got.g, fade.g);
            EXPECT_EQ(got.b, fade.b);
        } else {
            EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_ACCEPT, SND_CANCEL}));
        }
        // Keeps the fade left pending by the paid pass out of the next one.
        GAM.NEED_FADE_IN = NO;
    }
}

TEST_F(ShopMenuTest, TooLittleMoneyKeepsThePromptOpen) {
    open_game(menu_game(0, 0, 0));
    GOLD = 24;
    const int hold = ALLOCATEPAGE();
    // Enter on Pay is refused with the cancel sound, Right moves to Cancel and the second Enter
    // closes. The first two ticks each present a frame and the closing one does not.
    keys({{SC_ENTER}, {SC_RIGHT}, {SC_ENTER}});
    EXPECT_FALSE(USEINN(25, hold));
    FREEPAGE(hold);
    EXPECT_EQ(GOLD, 24);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_CANCEL, SND_CURSOR, SND_CANCEL}));
    EXPECT_EQ(presents(), 2);
}

TEST_F(ShopMenuTest, TheRestRevivesTheDeadUnlessThePreferenceSaysNot) {
    for (bool keep_dead : {true, false}) {
        open_game(menu_game(0, 0, 0));
        SETPREFBIT(PREF_INNS_DONT_REVIVE, keep_dead ? YES : NO);
        // Slot 1 stays empty, so the rest has to pass over a gap to reach slot 2.
        put_hero(0, "Ann", 0, 30);
        put_hero(2, "Bo", 4, 20);
        put_hero(5, "Cy", 1, 40);  // in reserve
        INNRESTORE();
        const HEROSTATE& dead = GAM.HERO[0];
        EXPECT_EQ(dead.STAT.CUR.HP, keep_dead ? 0 : 30) << keep_dead;
        EXPECT_EQ(dead.STAT.CUR.MP, keep_dead ? 3 : 9) << keep_dead;
        // A hero left dead gets nothing from the rest: HP 0, MP 3 and level MP 0 all stay.
        EXPECT_EQ(dead.LEVELMP[0] != 0, !keep_dead) << keep_dead;
        EXPECT_EQ(GAM.HERO[2].STAT.CUR.HP, 20);
        EXPECT_EQ(GAM.HERO[2].STAT.CUR.MP, 9);
        EXPECT_EQ(GAM.HERO[5].STAT.CUR.HP, 1) << "reserve heroes are not touched";
        EXPECT_EQ(GAM.HERO[5].STAT.CUR.MP, 3);
    }
}

TEST_F(ShopMenuTest, AnInnScriptIsQueuedAndTheShopClosesWithoutAFade) {
    open_game(menu_game(5, 1 << 3, 10, 7));
    GOLD = 10;
    // Counted once the game is open, so only palettes set during SHOP make a difference.
    const size_t palettes = m.backend().palettes.size();
    m.tick();
    keys({{}, {SC_ENTER}});
    SHOP(5);
    ASSERT_NE(LAST_QUEUED_SCRIPT, nullptr);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->ID, 7);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->ARGC, 0);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->SCRIPTTYPE, "inn");
    EXPECT_EQ(LAST_QUEUED_SCRIPT->TRIGGER_LOC, "ID 5");
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
    EXPECT_EQ(m.backend().palettes.size(), palettes) << "no fade";
}

TEST_F(ShopMenuTest, TheFrameOfTheInnPrompt) {
    open_game(menu_game(0, 0, 0));
    put_hero(0, "Ann", 5, 30);
    put_hero(2, "Bo", 12, 20);
    GOLD = 70;
    const int hold = ALLOCATEPAGE();
    CLEARPAGE(hold, 0);
    keys({{}, {SC_ESC}});
    EXPECT_FALSE(USEINN(25, hold));
    FREEPAGE(hold);
    ASSERT_EQ(presents(), 1);
    const int p = expected_page(0);
    // Two heroes give 2 * 10 + 4 = 24 pixels of height. The empty slot 1 takes no row, so slot 2
    // is drawn at 15, right below. Names end at x 128 and HP starts at 136.
    EDGEBOXSTYLE(0, 3, 218, 2 * 10 + 4, 0, p);
    EDGEPRINT("Ann", 128 - 24, 5, UILOOK[13], p);
    EDGEPRINT("5/30", 136, 5, UILOOK[13], p);
    EDGEPRINT("Bo", 128 - 16, 15, UILOOK[13], p);
    EDGEPRINT("12/20", 136, 15, UILOOK[13], p);
    CENTERFUZ(160, 90, 200, 60, 1, p);
    RECTANGLE(130, 92, 60, 22, UILOOK[7], p);
    const std::string costs = "THE INN COSTS 25 $", have = "You have 70 $";
    // 18 characters here, so x is 160 - 72 = 88.
    EDGEPRINT(costs, 160 - static_cast<int>(costs.size()) * 4, 70, UILOOK[13], p);
    EDGEPRINT(have, 160 - static_cast<int>(have.size()) * 4, 80, UILOOK[13], p);
    EDGEPRINT("Pay", 160 - 12, 94, UILOOK[4], p);
    EDGEPRINT("Cancel", 160 - 24, 102, UILOOK[1], p);
    EXPECT_EQ(differences(0, p), 0);
}

}  // namespace

namespace {

TEST_F(ShopMenuTest, TheMouseInTheMenuAndThePrompt) {
    open_game(menu_game(0, (1 << 1) | (1 << 6), 10));
    SET_GEN_BOOL("/mouse/mouse_menus", true);
    minimap_of_the_leader();
    // A release on the second row ("Map") picks it (the minimap's flush, one
    // frame, a key that ends it and its closing flush); a click outside the
    // box leaves.
    m.tick();
    click({150, 121});
    m.tick();
    m.tick({SC_ESC});
    m.tick();
    click({10, 10});
    SHOP(0);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_ACCEPT, SND_CANCEL, SND_CANCEL}));
    EXPECT_EQ(m.overruns(), 0);

    // The prompt: a release on "Cancel" (130, 102) answers no; a right click anywhere too.
    for (XYPAIR at : {XYPAIR{150, 104}, XYPAIR{-1, -1}}) {
        sounds().clear();
        // Five times the price, so a no comes from the mouse and not from a lack of money.
        GOLD = 50;
        const int hold = ALLOCATEPAGE();
        m.input.schedule.clear();
        m.tick();
        // A negative x marks the right-click case, sent at (5, 5), away from both answers.
        if (at.X < 0)
            click({5, 5}, MOUSERIGHT);
        else
            click(at);
        EXPECT_FALSE(USEINN(10, hold));
        FREEPAGE(hold);
        EXPECT_EQ(GOLD, 50);
        EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_CANCEL})) << at.X;
        EXPECT_EQ(m.overruns(), 0);
    }
}

}  // namespace
