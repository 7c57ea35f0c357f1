// Doors, door links, entering a map and random formations, on the fixture's
// two maps joined by door 0.
#include <gtest/gtest.h>

#include "game/game_maps.h"
#include "game/moresubs.h"
#include "game/vehicles.h"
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
        SETUPGAMESLICES();
        GAM.MAP = MAPMODESTATE{};
        GAM.MAP.LASTMAP = -1;
    }
    void TearDown() override {
        UNLOADMAPTILESETS(TILESETS);
        RESET_VEHICLE();
        SETTAG(RIDING_TAG, NO);
        GAM.MAP = MAPMODESTATE{};
        GAM.NEED_FADE_IN = NO;
        GAM.FADE_IN_DELAY = 0;
        MapScreenTest::TearDown();
    }
    // Enters map 0 as a new game does.
    void enter(int32_t map) {
        GAM.MAP.ID = map;
        PREPARE_MAP(false, false);
    }
    // Riding a vehicle whose riding tag is on, as mounting leaves it.
    static void riding() {
        VSTATE.ACTIVE = YES;
        VSTATE.ID = 0;
        VSTATE.DAT.RIDING_TAG = RIDING_TAG;
        VSTATE.OLD_SPEED = 4;
        SETTAG(RIDING_TAG, YES);
    }
    static constexpr int32_t RIDING_TAG = 9;
};

TEST_F(DoorsTest, ADoorLeadsToTheLinkedDoorOfTheOtherMap) {
    FixtureGame g;
    std::vector<FixtureMap> maps = qeltest::two_maps_joined_by_a_door();
    maps[1].zones = std::vector<qeltest::FixtureZone>{{4, "Landing", {}, {{8, 2}}}};
    qeltest::put_maps(g, maps);
    OpenFixtureGame open(g);
    enter(0);
    EXPECT_EQ(MAPSIZETILES, (XYPAIR{20, 12}));
    riding();
    HEROW[1].CURZONES = {99};
    RGBcolor& fade = MASTER[UILOOK[47]];  // UI colour 47: the fade-out's
    fade.r = 11;
    fade.g = 22;
    fade.b = 33;
    USEDOOR(0, true);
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
    // Another map: the vehicle is left.
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(ISTAG(RIDING_TAG, NO), NO);
    EXPECT_EQ(HEROW[0].CURZONES, std::vector<int32_t>{4});
    EXPECT_EQ(HEROW[1].CURZONES, std::vector<int32_t>{99});  // the caterpillar is off: the leader alone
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
    riding();
    USEDOOR(0, false);
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(ISTAG(RIDING_TAG, NO), YES);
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
