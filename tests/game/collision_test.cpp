// Walkabout collision and lookup: zones, walls, NPCs and the leader in the
// way, the cache's tile rounding, lookups by tile and pixel, cancelled walks.
#include <gtest/gtest.h>

#include "game/pathfinding.h"
#include "gamedata/tilemaps.h"
#include "support/reports.h"
#include "walking_testing.h"

namespace {

// Each test starts from a clear 16 by 10 map with the leader parked at tile (0, 0). Directions run
// 0 up, 1 right, 2 down, 3 left, and a tile is 20 pixels wide.
class CollisionTest : public walktest::WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        set_map(16, 10, 1);
        leader_at(0, 0, 2);
    }
};

TEST_F(CollisionTest, AnAllowedZoneKeepsAnNpcInUnlessItIgnoresWalls) {
    // Zone 5 covers x 0 to 5 of row 4 and the NPC stands on its right end: direction 1 leads out
    // to (6, 4), direction 3 stays inside at (4, 4).
    for (int32_t x = 0; x <= 5; x++) SETZONETILE(ZMAP, 5, x, 4);
    NPCS[0].DEFAULTZONE = 5;
    NPCINST& n = npc_at(0, 0, 5, 4);
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    EXPECT_TRUE(NPC_COLLISION_CHECK(n, 1, type));
    EXPECT_EQ(type, COLLIDEMOVEZONE);
    EXPECT_FALSE(NPC_COLLISION_CHECK(n, 3, type));
    // The check writes the type on a free step too, so the zone hit from the call before does not
    // linger.
    EXPECT_EQ(type, COLLIDENONE);
    n.IGNORE_WALLS = YES;
    EXPECT_FALSE(NPC_COLLISION_CHECK(n, 1, type));

    n.IGNORE_WALLS = NO;
    NPCS[0].DEFAULTZONE = 0;  // the map's default: word 32 = 0, no limit
    EXPECT_FALSE(NPC_COLLISION_CHECK(n, 1, type));
    // With DEFAULTZONE 0 the map's word decides, so setting it to 5 brings the same limit back.
    GMAP[gmapDefaultZone] = 5;
    EXPECT_TRUE(NPC_COLLISION_CHECK(n, 1, type));
    EXPECT_EQ(type, COLLIDEMOVEZONE);

    NPCS[0].DEFAULTZONE = -1;
    // The step left to (4, 4) was free while zone 5 was the allowed zone. As the forbidden zone it
    // blocks that step.
    NPCS[0].DEFAULTWALLZONE = 5;  // a forbidden zone
    EXPECT_TRUE(NPC_COLLISION_CHECK(n, 3, type));
    EXPECT_EQ(type, COLLIDEAVOIDZONE);
}

TEST_F(CollisionTest, WallsAndTheMapEdgeStopNpcsAndHeroes) {
    NPCINST& n = npc_at(0, 0, 0, 3);
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    // From x 0 a step left leaves the map, which counts as a wall although no wall is set there.
    EXPECT_TRUE(NPC_COLLISION_CHECK(n, 3, type));
    EXPECT_EQ(type, COLLIDEWALL);
    wall(0, 3, 4);
    EXPECT_TRUE(NPC_COLLISION_CHECK(n, 2, type));
    EXPECT_EQ(type, COLLIDEWALL);
    // Bit 4 lifts walls for NPCs; the leader, tested below on the same tile, is still stopped
    // until WALK_THROUGH_WALLS is on.
    SETBIT(GEN, genSuspendBits, 4, 1);
    EXPECT_FALSE(NPC_COLLISION_CHECK(n, 2, type));
    leader_at(0, 3, 2);
    // ID 0 empties the slot, taking the NPC off the leader's tile.
    n.ID = 0;
    EXPECT_TRUE(HERO_COLLISION_CHECK(0, 2, type, nullptr));
    EXPECT_EQ(type, COLLIDEWALL);
    GAM.WALK_THROUGH_WALLS = YES;
    EXPECT_FALSE(HERO_COLLISION_CHECK(0, 2, type, nullptr));
}

TEST_F(CollisionTest, WalkersInTheWay) {
    // Two NPCs stepping to one tile: the second tested is blocked.
    NPCINST& a = npc_at(0, 0, 4, 4);
    NPCINST& b = npc_at(1, 0, 6, 4);
    // XGO is the distance left and is subtracted from X: 80 - (-20) = 100, tile 5. The check must
    // compare where walkers are going, because a still stands on tile 4.
    a.XGO = -20;  // toward (5, 4), already under way
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    EXPECT_TRUE(NPC_COLLISION_CHECK(b, 3, type));
    EXPECT_EQ(type, COLLIDENPC);
    a.XGO = 0;

    // A step-on NPC blocks NPCs but never the heroes.
    NPCS[1].ACTIVATION = 2;
    npc_at(2, 1, 5, 4);
    EXPECT_TRUE(NPC_COLLISION_CHECK(b, 3, type));
    EXPECT_EQ(type, COLLIDENPC);
    // From (5, 5), direction 0 leads to (5, 4), the tile the step-on NPC holds.
    leader_at(5, 5, 0);
    EXPECT_FALSE(HERO_COLLISION_CHECK(0, 0, type, nullptr));
    NPC[2].ID = 0;

    // The leader blocks NPCs; a follower does not.
    leader_at(9, 9, 0);
    // Pixels (100, 80) are tile (5, 4), where b wants to step.
    HEROX(1) = 100;
    HEROY(1) = 80;
    EXPECT_FALSE(NPC_COLLISION_CHECK(b, 3, type));
    HEROX(0) = 100;
    HEROY(0) = 80;
    EXPECT_TRUE(NPC_COLLISION_CHECK(b, 3, type));
    EXPECT_EQ(type, COLLIDEHERO);
    // The check also comes in two halves. Walkers and terrain are judged apart, so the leader
    // shows up in the first half and not in the second.
    EXPECT_TRUE(NPC_COLLISION_CHECK_NPCS_AND_HEROES(b, 3));
    EXPECT_FALSE(NPC_COLLISION_CHECK_WALLS_AND_ZONES(b, 3));
}

TEST_F(CollisionTest, TheAtFormPutsTheNpcBackMidStep) {
    NPCINST& n = npc_at(0, 0, 4, 4);
    // The NPC is 13 pixels short of x 100. The check borrows its position for tile (0, 2), so both
    // the place and the distance left must be restored or the walk would end off the grid.
    n.X = 87;
    n.XGO = -13;
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    EXPECT_TRUE(NPC_COLLISION_CHECK_AT(n, {0, 2}, 3, type));
    EXPECT_EQ(type, COLLIDEWALL);
    EXPECT_EQ(n.POS(), (XYPAIR{87, 80}));
    EXPECT_EQ(n.XYGO(), (XYPAIR{-13, 0}));
    EXPECT_TRUE(NPC_COLLISION_CHECK_AT_WALLS_AND_ZONES(n, {0, 2}, 3));
    HEROW[2].YGO = 5;
    HEROX(2) = 33;
    EXPECT_TRUE(HERO_COLLISION_CHECK_AT(2, {0, 0}, 0, type));
    EXPECT_EQ(HEROX(2), 33);
    EXPECT_EQ(HEROW[2].YGO, 5);
}

TEST_F(CollisionTest, TheCacheRoundsHalvesToEven) {
    NPCCOLLISIONCACHE cache;
    cache.RESIZE(16, 10);
    // No NPC is placed on the marked tiles, so a hit there comes from the cache.
    cache.MARK(2, 0);
    cache.MARK(4, 0);
    NPCINST& n = npc_at(0, 0, 0, 0);
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    struct Case { int32_t x; bool hit; };
    // Destinations x 30 (1.5 -> 2), 50 (2.5 -> 2), 70 (3.5 -> 4), 90 (4.5 -> 4), 110 (5.5 -> 6).
    for (const Case c : {Case{30, true}, Case{50, true}, Case{70, true}, Case{90, true}, Case{110, false}}) {
        leader_at(0, 9, 0);
        // The 20 passed below is subtracted from X, which makes the destination c.x. Rounding
        // halves up would send 50 to tile 3 and 90 to tile 5, both unmarked; cutting the fraction
        // off would lose 30 and 70.
        n.X = c.x + 20;
        EXPECT_EQ(NPC_COLLISION_CHECK(n, NPCS[0], 20, 0, type, &cache), c.hit) << c.x;
        EXPECT_EQ(type, c.hit ? COLLIDENPC : COLLIDENONE) << c.x;
        HEROX(0) = c.x + 20;
        HEROY(0) = 0;
        EXPECT_EQ(HERO_COLLISION_CHECK(0, 20, 0, type, &cache), c.hit) << "hero " << c.x;
    }
}

TEST_F(CollisionTest, AnEmptyOrUnknownInstanceIsAWall) {
    qeltest::ReportCatcher reports;
    const size_t defs = NPCS.size();
    // An ID is the definition's index plus one, negated while hidden. 0 is empty, and 9 and -9
    // both point to definition 8, which is not loaded.
    for (const int32_t id : {0, 9, -9}) {
        NPCINST n;
        n.ID = id;
        WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
        EXPECT_TRUE(NPC_COLLISION_CHECK(n, 1, type)) << id;
        EXPECT_EQ(type, COLLIDEWALL) << id;
    }
    // Looking up a missing definition must not add one.
    EXPECT_EQ(NPCS.size(), defs);
    EXPECT_EQ(reports.logged("names no loaded NPC definition"), 3) << reports.all();
    // A hidden instance keeps its definition.
    NPCINST hidden = npc_at(0, 1, 5, 5);
    // -2 is definition 1, hidden.
    hidden.ID = -2;
    WALKABOUTCOLLISIONTYPE type = COLLIDEWALL;
    EXPECT_FALSE(NPC_COLLISION_CHECK(hidden, 1, type));
}

TEST_F(CollisionTest, LookupsByTileAndPixel) {
    npc_at(3, 0, 2, 2);
    npc_at(7, 1, 2, 2).X = 59;  // still tile 2
    npc_at(9, 0, 2, 2).ID = -1;
    // The second argument picks among the matches in slot order, and running past the last gives
    // -1. Slot 9 is hidden and is not counted.
    EXPECT_EQ(NPC_AT_SPOT({2, 2}, 0), 3);
    EXPECT_EQ(NPC_AT_SPOT({2, 2}, 1), 7);
    EXPECT_EQ(NPC_AT_SPOT({2, 2}, 2), -1);
    EXPECT_EQ(COUNT_NPCS_AT_SPOT({2, 2}), 2);

    // The map's offset lifts walkers 10 pixels, so an NPC at y 40 is hit from y 30 to 49: pixel 30
    // finds it and 55 does not.
    GMAP[11] = -10;
    for (NPCINST& n : NPC) n = NPCINST{};
    npc_at(4, 0, 2, 2);  // (40, 40)
    EXPECT_EQ(NPC_AT_PIXEL({45, 30}), 4);
    EXPECT_EQ(NPC_AT_PIXEL({45, 55}), -1);
    NPC[4].ID = -1;
    EXPECT_EQ(NPC_AT_PIXEL({45, 30}), -1);
    EXPECT_EQ(NPC_AT_PIXEL({45, 30}, 0, true), 4);
    leader_at(1, 1, 0);
    HEROX(3) = 100;
    EXPECT_EQ(HERO_AT_PIXEL({105, 15}), 3);
    // The leader at (20, 20) covers y 10 to 29, so these two pixels test the first row and the one
    // just past the last.
    EXPECT_EQ(HERO_AT_PIXEL({20, 10}), 0);
    EXPECT_EQ(HERO_AT_PIXEL({20, 30}), -1);
}

TEST_F(CollisionTest, CancellingAWalkFinishesTheTile) {
    struct Case { int32_t go, left; };
    // Whole tiles still to go are dropped and the remainder keeps its sign: -27 leaves -7. A
    // remainder of 13 instead would turn the walker round.
    for (const Case c : {Case{27, 7}, Case{-27, -7}, Case{40, 0}, Case{13, 13}}) {
        HEROW[1].XGO = c.go;
        HEROW[1].YGO = c.go;
        CANCEL_HERO_WALK(1);
        EXPECT_EQ(HEROW[1].XGO, c.left) << c.go;
        EXPECT_EQ(HEROW[1].YGO, c.left) << c.go;
        NPCINST n;
        n.XGO = c.go;
        CANCEL_NPC_WALK(n);
        EXPECT_EQ(n.XGO, c.left) << c.go;
    }
}

}  // namespace
