// Doors, door links, entering a map and random formations, on the fixture's
// two maps joined by door 0.
#include <gtest/gtest.h>

#include "game/game_maps.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/tilesets.h"
#include "mapscreen_testing.h"
#include "support/fixture_game.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::OpenFixtureGame;

class DoorsTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        mapmode::SETUPGAMESLICES();
        mapentry_hooks = MapEntryHooks{};
        GAM.MAP = MAPMODESTATE{};
        GAM.MAP.LASTMAP = -1;
        forcedismounts_ = 0;
    }
    void TearDown() override {
        UNLOADMAPTILESETS(TILESETS);
        mapentry_hooks = MapEntryHooks{};
        GAM.MAP = MAPMODESTATE{};
        GAM.NEED_FADE_IN = NO;
        GAM.FADE_IN_DELAY = 0;
        MapScreenTest::TearDown();
    }
    // Enters map 0 as a new game does.
    void enter(int32_t map) {
        GAM.MAP.ID = map;
        mapmode::PREPARE_MAP(false, false);
    }
    static inline int forcedismounts_ = 0;
    static inline int hero_zone_updates_ = 0;
};

TEST_F(DoorsTest, ADoorLeadsToTheLinkedDoorOfTheOtherMap) {
    FixtureGame g;
    std::vector<FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    enter(0);
    EXPECT_EQ(MAPSIZETILES, (XYPAIR{20, 12}));
    mapentry_hooks.forcedismount = [] { forcedismounts_++; };
    mapentry_hooks.update_hero_zones = [](int32_t) { hero_zone_updates_++; };
    RGBcolor& fade = MASTER[UILOOK[47]];  // UI colour 47: the fade-out's
    fade.r = 11;
    fade.g = 22;
    fade.b = 33;
    mapmode::USEDOOR(0, true);
    for (int i : {0, 100, 255}) {  // faded out to UI colour 47's colour
        EXPECT_EQ(INTPAL[i].r, 11) << i;
        EXPECT_EQ(INTPAL[i].g, 22) << i;
        EXPECT_EQ(INTPAL[i].b, 33) << i;
    }
    EXPECT_EQ(GAM.MAP.ID, 1);
    EXPECT_EQ(MAPSIZETILES, (XYPAIR{16, 10}));
    EXPECT_EQ(HEROX(0), 8 * 20);
    EXPECT_EQ(HEROY(0), 2 * 20);
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    EXPECT_EQ(GAM.FADE_IN_DELAY, 1);
    EXPECT_EQ(GAM.FADE_IN_SCRIPT_OVERRIDABLE, NO);
    EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
    EXPECT_LE(GAM.RANDOM_BATTLE_COUNTDOWN, 159);
    EXPECT_EQ(forcedismounts_, 1);
    EXPECT_EQ(hero_zone_updates_, 1);  // the caterpillar is off: the leader alone
    EXPECT_EQ(GAM.MAP.SAME, NO);
    EXPECT_EQ(GAM.SHOWTEXT, "Cave");
}

TEST_F(DoorsTest, TheFirstLinkWhoseTagsHoldWins) {
    FixtureGame g;
    std::vector<FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    maps[0].links[0] = {0, 0, 1, 55, 0};  // tag 55 is off
    maps[0].links[1] = {0, 0, 0, 0, 0};   // no conditions: always
    maps[0].links[2] = {1, 150, 1, 0, 0};
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    enter(0);
    DOORLINK link;
    ASSERT_TRUE(FIND_DOORLINK(link, 0));
    EXPECT_EQ(link.DEST_MAP, 0);
    TAG[55 / 16] |= 1 << (55 % 16);
    ASSERT_TRUE(FIND_DOORLINK(link, 0));
    EXPECT_EQ(link.DEST_MAP, 1);
    TAG[55 / 16] = 0;

    take_reports();
    DOORLINK untouched;
    untouched.DEST = 42;
    EXPECT_FALSE(FIND_DOORLINK(untouched, 100));
    EXPECT_FALSE(FIND_DOORLINK(untouched, 1));
    EXPECT_EQ(untouched.DEST, 42);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"Tried to lookup out-of-range door 100 on map 0",
                                                        "door link 2 of map 0 leads to door 150, which does not exist"}));

    // A link back to the same map keeps the vehicle mounted.
    mapentry_hooks.forcedismount = [] { forcedismounts_++; };
    mapmode::USEDOOR(0, false);
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(forcedismounts_, 0);
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
}

TEST_F(DoorsTest, CheckDoorsTakesTheLowerDoorUnlessDoorsAreSuspended) {
    FixtureGame g;
    std::vector<FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    maps[0].doors[5] = {3, 4, 1};  // on door 0's tile, but with no link
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    enter(0);
    EXPECT_EQ(FIND_DOOR({3, 4}), 0);
    EXPECT_EQ(FIND_DOOR({4, 4}), -1);
    CATS[0].X = 3 * 20;
    CATS[0].Y = 4 * 20;
    GEN[genSuspendBits] = 1 << 10;
    CHECKDOORS();
    EXPECT_EQ(GAM.MAP.ID, 0);
    GEN[genSuspendBits] = 0;
    CHECKDOORS();
    EXPECT_EQ(GAM.MAP.ID, 1);
}

TEST_F(DoorsTest, RandomFormations) {
    FixtureGame g;
    g.record(FixtureGame::Def::efs, 0).word(1 + 6, 4);  // set 1: formation 3 in slot 6
    g.record(FixtureGame::Def::efs, 1).word(0, 10);     // set 2: no formation
    OpenFixtureGame open(g);
    for (int i = 0; i < 20; i++) EXPECT_EQ(RANDOM_FORMATION(1), 3);
    EXPECT_EQ(FORMATION_CURSOR, 6);
    FORMATION_CURSOR = 11;
    EXPECT_EQ(RANDOM_FORMATION(2), -1);
    EXPECT_EQ(FORMATION_CURSOR, 11);
}

}  // namespace
