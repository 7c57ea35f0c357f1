// The commands for heroes walking on the map, their walks followed tick by
// tick through map mode's own hero movement: distances and facings, the map's
// edges, the caterpillar and its suspension, and hero pathfinding.
#include <gtest/gtest.h>

#include <climits>

#include "game/heromove.h"
#include "game/pathfinding.h"
#include "gamedata/genbits.h"
#include "partycommands_testing.h"

namespace {

using namespace cmdtest;

// Two heroes walk in a caterpillar, all ranks starting at pixel (100, 100), which is tile (5, 5)
// with tiles of 20 pixels. At speed 4 a tile takes five ticks, and the tick counts in the tests
// rest on that.
class HeroWalkingCommands : public PartyCommandTest {
  protected:
    void SetUp() override {
        PartyCommandTest::SetUp();
        SETPREFBIT(prefCaterpillar, YES);
        join(0, 0);
        join(1, 1);
        // All four ranks get a speed and a place though only two are filled, because positions and
        // speeds belong to the rank and some tests address ranks 2 and 3.
        for (int32_t rank = 0; rank < 4; rank++) HEROW[rank].SPEED = 4;
        RESETCATERPILLAR();
        for (int32_t rank = 0; rank < 4; rank++) RESETCATERPILLAR_FOR_ONE_HERO(rank, 100, 100);
    }
    // One tick of the heroes' walking.
    static void walk_tick() { UPDATE_HEROES(false); }
    // Reads the suspend bits from GEN, so a test sees the stored state and not a command's answer.
    static bool suspended(int32_t bit) { return READBIT(GEN, genSuspendBits, bit) != 0; }
};

TEST_F(HeroWalkingCommands, WalkheroSetsTheDistanceAndTheLeaderWalksItAtItsSpeed) {
    // Directions are 0 up, 1 right, 2 down, 3 left. The distance left is kept with the opposite
    // sign of the movement: three tiles down are YGO -60 while Y grows.
    call(10, {0, 2, 3});
    EXPECT_EQ(HEROW[0].YGO, -60);
    EXPECT_EQ(HEROW[0].XGO, 0);
    EXPECT_EQ(HERODIR(0), 2);
    // 60 pixels at 4 a tick take 15 ticks. The extra tick afterwards must not move the hero past
    // 160.
    for (int t = 1; t <= 15; t++) {
        walk_tick();
        EXPECT_EQ(HEROY(0), 100 + 4 * t) << t;
    }
    EXPECT_EQ(HEROW[0].YGO, 0);
    walk_tick();
    EXPECT_EQ(HEROY(0), 160);
    const struct Row {
        int32_t direction, tiles, xgo, ygo;
    } rows[] = {{0, 2, 0, 40}, {1, 2, -40, 40}, {3, 1, 20, 40}, {2, -1, 20, 20}, {4, 5, 20, 20}, {-1, 5, 20, 20}};
    // No tick runs between the rows, so distances stay pending and each call replaces only its own
    // axis: after {1, 2} YGO is still 40 from the row before. Directions 4 and -1 change neither.
    for (const Row& r : rows) {
        call(10, {0, r.direction, r.tiles});
        EXPECT_EQ(HEROW[0].XGO, r.xgo) << r.direction;
        EXPECT_EQ(HEROW[0].YGO, r.ygo) << r.direction;
    }
    // The last valid row was direction 2 with -1 tiles, so the hero faces down though its distance
    // leads up.
    EXPECT_EQ(HERODIR(0), 2);  // direction 4 and -1 left the last facing
    // The wrapped product is -20, since INT_MAX x 20 is 20 short of a multiple of 2^32.
    call(10, {0, 0, INT_MAX});  // tiles x 20 wraps, never traps
    EXPECT_EQ(HEROW[0].YGO, static_cast<int32_t>(static_cast<uint32_t>(INT_MAX) * 20u));
    expect_silent();
}

TEST_F(HeroWalkingCommands, FacingsPositionsAndSpeeds) {
    // The facing is the remainder of the number's magnitude by 4: -7 gives 3, as 7 does. A modulus
    // that wraps upwards would turn -3 into 1.
    const struct Row {
        int32_t arg, want;
    } facings[] = {{-3, 3}, {6, 2}, {INT_MIN, 0}, {-7, 3}};
    for (const Row& r : facings) {
        call(53, {0, r.arg});
        EXPECT_EQ(call(102, {0}), r.want) << r.arg;
    }
    // Tile positions are clamped to the map, -5 to column 0 and 99 to its last column and row. Row
    // 3 reads as pixel 60.
    call(87, {0, -5, 3});
    EXPECT_EQ(call(43, {0}), 0);
    EXPECT_EQ(call(44, {0}), 3);
    EXPECT_EQ(call(139, {0}), 60);
    call(87, {0, 99, 99});
    EXPECT_EQ(HEROTX(0), 23);
    EXPECT_EQ(HEROTY(0), 14);
    // Pixel positions need not lie on a tile: 33 is kept, and only -4 is raised to 0.
    call(135, {1, 33, -4});
    EXPECT_EQ(call(138, {1}), 33);
    EXPECT_EQ(call(139, {1}), 0);
    call(81, {0, 25});
    EXPECT_EQ(call(321, {0}), 20);
    call(81, {0, -3});
    EXPECT_EQ(HEROW[0].SPEED, 0);
    // Frame 5 is held to 1 and stored doubled, as WTOG 2.
    call(25, {2, 5});
    EXPECT_EQ(HEROW[2].WTOG, 2);
    EXPECT_EQ(call(191, {2}), 1);
    // This command clamps the rank, 9 to 3, instead of refusing it, which is why 96 is not in the
    // list below.
    call(96, {9, -7});
    EXPECT_EQ(call(544, {3}), -7);
    expect_silent();
    // Rank 4 is the first past the caterpillar's 0 to 3. The four arguments are enough for the
    // longest of these commands.
    const int32_t ranked[] = {10, 25, 43, 44, 53, 81, 87, 102, 116, 135, 138, 139, 191, 258, 321, 544, 668, 670};
    for (int32_t id : ranked) {
        EXPECT_EQ(call(id, {4, 1, 1, 1}), 0) << id;
        expect_reports({{name(id) + ": invalid hero caterpillar party rank 4", 4}}, name(id));
    }
}

TEST_F(HeroWalkingCommands, WallsAndEdges) {
    // Column 0 puts the map's left edge beside the leader, so direction 3 is blocked with no wall
    // drawn. Directions outside 0 to 3 count as free.
    call(87, {0, 0, 3});
    const struct Row {
        int32_t direction, want;
    } rows[] = {{3, 1}, {1, 0}, {0, 0}, {2, 0}, {7, 0}, {-1, 0}};
    for (const Row& r : rows) EXPECT_EQ(call(258, {0, r.direction}), r.want) << r.direction;
    // A wall on the tile's right side.
    PASS.DATA[3 * PASS.WIDE + 0] = 2;
    // The wall is on tile (0, 3), where the leader stands; the same question was answered 0 in the
    // table above.
    EXPECT_EQ(call(258, {0, 1}), 1);
    call(49);
    EXPECT_TRUE(suspended(suspendHeroWalls));
    call(51);
    EXPECT_FALSE(suspended(suspendHeroWalls));
}

TEST_F(HeroWalkingCommands, TheCaterpillarFollowsUnlessSuspended) {
    call(10, {0, 1, 2});
    // Rank 1 has no distance of its own, yet it counts as walking: while the caterpillar is active
    // the leader's walk answers for it. Once suspended, the same question gives 0.
    EXPECT_EQ(call(116, {1}), 1);  // only the leader walks
    EXPECT_EQ(call(116, {0}), 1);
    for (int t = 0; t < 10; t++) walk_tick();
    EXPECT_GT(HEROX(1), 100);  // it trailed
    for (int t = 0; t < 10; t++) walk_tick();

    // Commands 57 and 118 both suspend, and 119 and 58 both resume. They are paired crosswise here
    // to show that they share one bit.
    call(57);
    EXPECT_TRUE(suspended(suspendCaterpillar));
    call(10, {0, 1, 2});
    EXPECT_EQ(call(116, {1}), 0);
    const int32_t follower_x = HEROX(1);
    for (int t = 0; t < 10; t++) walk_tick();
    EXPECT_EQ(HEROX(1), follower_x);
    // One tile down is 20 pixels, so five ticks bring it from 100 to 120 on its own distance.
    call(10, {1, 2, 1});  // it walks alone
    for (int t = 0; t < 5; t++) walk_tick();
    EXPECT_EQ(HEROY(1), 120);

    call(119);
    EXPECT_FALSE(suspended(suspendCaterpillar));
    const int32_t before = HEROX(1);
    call(10, {0, 1, 2});
    for (int t = 0; t < 10; t++) walk_tick();
    EXPECT_GT(HEROX(1), before);  // trailing again
    call(118);
    EXPECT_TRUE(suspended(suspendCaterpillar));
    call(58);
    EXPECT_FALSE(suspended(suspendCaterpillar));
    expect_silent();
}

TEST_F(HeroWalkingCommands, PathfindingStartsAndStops) {
    call(668, {0, 8, 5, 0});
    EXPECT_TRUE(HERO_IS_PATHFINDING(0));
    EXPECT_EQ(call(116, {0}), 1);
    call(670, {0});
    EXPECT_FALSE(HERO_IS_PATHFINDING(0));
    // Stopping may leave a distance, but only in whole tiles, so the hero does not end between two
    // of them.
    EXPECT_EQ(HEROW[0].XGO % 20, 0);

    place_npc(4, 1, 9, 9);
    call(668, {0, 8, 5, 0});
    // An NPC reference is negative, minus the index minus one, so -5 is NPC[4]. Its path takes
    // over from the tile path without a report.
    call(669, {0, -5, 1, 0});
    expect_silent();
    EXPECT_TRUE(HERO_IS_PATHFINDING(0));
    // The NPC's slot is emptied, so the same reference now leads to nobody. The failed command
    // must not cancel the tile path started just before it.
    CLEANNPCINST(NPC[4]);
    call(670, {0});
    call(668, {0, 8, 5, 0});
    call(669, {0, -5, 1, 0});
    expect_reports({{"pathherotonpc: invalid npc reference -5 (maybe the NPC was deleted?)", 5}});
    EXPECT_TRUE(HERO_IS_PATHFINDING(0));  // the tile path goes on
}

}  // namespace
