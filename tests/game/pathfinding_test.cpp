// The A* pathfinder on hand-made wall maps, and the NPC collision cache.
#include <gtest/gtest.h>

#include <vector>

#include "game/pathfinding.h"
#include "mapscreen_testing.h"
#include "support/channel_reports.h"

namespace {

// Copies the PATH_LENGTH() tiles that PATH points to into a vector, so that a whole path can be
// compared in one check. A search without a path gives an empty vector.
std::vector<XYPAIR> path_of(const ASTARPATHFINDER& pf) {
    return std::vector<XYPAIR>(pf.PATH, pf.PATH + pf.PATH_LENGTH());
}

class AStarTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        // Drops what the set-up logged, so that the later checks on reports see only what the test
        // itself caused.
        take_reports();
    }
    void TearDown() override {
        MapScreenTest::TearDown();
    }
    // Walls on every side of a tile (its neighbours' sides toward it stay open,
    // but a tile's own wall bits block entering it from each side).
    static void wall_in(int32_t x, int32_t y) { WRITEBLOCK(PASS, x, y, 15); }
    // ID holds the definition number plus 1, since 0 marks an empty slot. Tiles become pixels at
    // 20 a tile, and XGO and YGO are left as they were.
    static void place_npc(int32_t i, int32_t def, XYPAIR tile) {
        NPC[i].ID = def + 1;
        NPC[i].X = tile.X * 20;
        NPC[i].Y = tile.Y * 20;
    }
};

TEST_F(AStarTest, PathsOnHandMadeMaps) {
    struct Case {
        const char* what;
        XYPAIR size;
        bool wrap;
        std::vector<XYPAIR> walled;  // tiles with all four walls
        XYPAIR start, dest;
        std::vector<XYPAIR> want;
        // YES when the path stops at the nearest tile reached instead of the destination. For (9,
        // 1) on a map 6 wide that is (5, 1), in the last column.
        int32_t consolation;
    };
    const Case cases[] = {
        {"start is the destination", {10, 10}, false, {}, {4, 4}, {4, 4}, {{4, 4}}, NO},
        // Right first: (1, 0) is 5 away squared, (0, 1) 9; both guess 3 steps.
        {"open map", {10, 10}, false, {}, {0, 0}, {3, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {3, 1}}, NO},
        // Four tiles are 1 away squared; (4, 5) is closed first and kept.
        {"walled-in destination", {10, 10}, false, {{5, 5}}, {2, 5}, {5, 5}, {{2, 5}, {3, 5}, {4, 5}}, YES},
        {"across the wrapping edge", {20, 5}, true, {}, {1, 0}, {18, 0}, {{1, 0}, {0, 0}, {19, 0}, {18, 0}}, NO},
        {"no wrap on a cropped map", {20, 1}, false, {}, {1, 0}, {4, 0}, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, NO},
        {"destination outside the map", {6, 6}, false, {}, {1, 1}, {9, 1}, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}, YES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        set_map(c.size.X, c.size.Y, 1);
        // Written for both kinds of map, so that no case depends on the edge setting of the one
        // before.
        GMAP[5] = c.wrap ? 1 : 0;
        for (XYPAIR t : c.walled) wall_in(t.X, t.Y);
        ASTARPATHFINDER pf(c.start, c.dest, 0);
        pf.CALCULATE(nullptr, false, false, true);
        EXPECT_EQ(path_of(pf), c.want);
        EXPECT_EQ(pf.CONSOLATION, c.consolation);
    }
    // Destinations that are walled in or off the map are ordinary input: they give a consolation
    // path and log nothing, unlike a start outside the map.
    expect_quiet();
}

TEST_F(AStarTest, TheGuessCountsTheShorterWayRoundAWrappingMap) {
    set_map(20, 5, 1);
    GMAP[5] = 1;
    ASTARPATHFINDER pf({1, 0}, {18, 0}, 0);
    pf.CALCULATE(nullptr, false, false, false);
    // Straight along the row, x 1 to 18 is 17 steps; across the edge it is 20 - 17 = 3, and the
    // squared guess is 3 x 3 = 9.
    EXPECT_EQ(pf.GETNODE({1, 0}).COST_AFTER, 3);
    EXPECT_EQ(pf.GETNODE({1, 0}).COST_AFTER_SQUARED, 9);
    struct Case {
        const char* what;
        bool wrap;
        XYPAIR from, to;
        int32_t want, want_squared;
    };
    // Each axis takes its own shorter way before the two are added: across 20 - 17 = 3, down 5 - 3
    // = 2, so 5 steps and 9 + 4 = 13 squared.
    const Case cases[] = {
        {"5 high: 3 across becomes 2", true, {1, 1}, {18, 4}, 3 + 2, 9 + 4},
        {"without the wrap", false, {1, 1}, {18, 4}, 17 + 3, 289 + 9},
        // A script may set any destination; both sums stop at the range's top.
        {"a destination at the range's bottom", false, {0, 0}, {INT32_MIN, INT32_MIN}, INT32_MAX, INT32_MAX},
        {"a destination at the range's top", false, {0, 0}, {INT32_MAX, INT32_MAX}, INT32_MAX, INT32_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GMAP[5] = c.wrap ? 1 : 0;
        int32_t sq = 0;
        // The step count is the return value; the squared distance comes back through the third
        // argument.
        EXPECT_EQ(XYPAIR_WRAPPED_DISTANCE(c.from, c.to, sq), c.want);
        EXPECT_EQ(sq, c.want_squared);
    }
}

TEST_F(AStarTest, TheSearchLimitStopsOpeningAndReturnsTheBestClosed) {
    set_map(200, 200, 1);
    // With its destination closed off the search cannot end by arriving, and 40000 tiles are far
    // more than the limit of 1000, so it is the limit that ends it.
    wall_in(150, 150);
    ASTARPATHFINDER pf({10, 10}, {150, 150}, 1000);
    pf.CALCULATE(nullptr, false, false, true);
    // The nearest closed tile is worked out here from the nodes themselves, as a check on the
    // pathfinder's own choice.
    int32_t closed = 0, opened = 0, best_sq = INT32_MAX;
    for (const ASTARNODE& n : pf.NODES) {
        if (n.STATUS == ASTARNODESTATUS::CLOSED) {
            closed++;
            best_sq = std::min(best_sq, n.COST_AFTER_SQUARED);
        }
        if (n.STATUS == ASTARNODESTATUS::OPENED) opened++;
    }
    // Opening stops once open + closed reach 1000 with one more tile (the
    // one being expanded) out of both lists; every opened tile is closed.
    EXPECT_EQ(closed, 1001);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(pf.CONSOLATION, YES);
    const std::vector<XYPAIR> path = path_of(pf);
    // Has to stop the test on failure, because front() and back() of an empty vector are
    // undefined.
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), (XYPAIR{10, 10}));
    // Compares distances rather than tiles, since several closed tiles may be equally near the
    // destination.
    EXPECT_EQ(pf.GETNODE(path.back()).COST_AFTER_SQUARED, best_sq);
    for (size_t i = 1; i < path.size(); i++) EXPECT_EQ(XYPAIR_MANHATTAN_DISTANCE(path[i - 1], path[i]), 1);
}

TEST_F(AStarTest, WhoIsBlockedByWhichNpcs) {
    // A corridor one tile high leaves no way round, so whatever blocks a tile cuts the path just
    // before it.
    set_map(8, 1, 1);
    NPCS.assign(2, NPCTYPE{});
    NPCS[0].ACTIVATION = 2;  // step-on
    place_npc(0, 0, {3, 0});
    place_npc(1, 1, {0, 0});
    const std::vector<XYPAIR> whole{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}, {6, 0}};
    {
        ASTARPATHFINDER pf({0, 0}, {6, 0}, 1000);
        // The third argument leaves step-on NPCs out, so the one on tile 3 is walked over. NPC 1
        // stands on the start tile, which the path only leaves.
        pf.CALCULATE(nullptr, false, true, true);  // the leader walking
        EXPECT_EQ(path_of(pf), whole);
    }
    {
        ASTARPATHFINDER pf({0, 0}, {6, 0}, 1000);
        // With the third argument false the step-on NPC does block, and the path ends on tile 2.
        // The walker is passed in so that it doesn't obstruct itself.
        pf.CALCULATE(&NPC[1], false, false, true);
        EXPECT_EQ(path_of(pf), (std::vector<XYPAIR>{{0, 0}, {1, 0}, {2, 0}}));
        EXPECT_EQ(pf.CONSOLATION, YES);
    }
    {
        ASTARPATHFINDER pf({0, 0}, {6, 0}, 1000);
        pf.CALCULATE(&NPC[1], false, false, false);  // the NPC ignores NPCs: walls only
        EXPECT_EQ(path_of(pf), whole);
    }
    // The leader standing in the corridor blocks an NPC only when asked to.
    NPC[0].ID = 0;
    CATS[0].X = 4 * 20;
    CATS[0].Y = 0;
    {
        ASTARPATHFINDER pf({0, 0}, {6, 0}, 1000);
        pf.CALCULATE(&NPC[1], false, false, true);
        EXPECT_EQ(path_of(pf), whole);
    }
    {
        ASTARPATHFINDER pf({0, 0}, {6, 0}, 1000);
        // The second argument makes the leader an obstacle: at 80 px he stands on tile 4, so the
        // path ends on tile 3.
        pf.CALCULATE(&NPC[1], true, false, true);
        EXPECT_EQ(path_of(pf), (std::vector<XYPAIR>{{0, 0}, {1, 0}, {2, 0}, {3, 0}}));
    }
}

TEST_F(AStarTest, PopulateMarksWhereEachNpcIsHeading) {
    set_map(40, 20, 1);
    NPCS.assign(2, NPCTYPE{});
    NPCS[1].ACTIVATION = 2;
    struct Case {
        XYPAIR pos, go;
        int32_t def;
        bool wrap;
        std::vector<XYPAIR> marked;
    };
    // The marked tile is the position minus the distance still to go, rounded to the nearest tile
    // with halves going up. In the first case 30 + 20 = 50 px is 2.5 tiles, so x is 3, and 10 px
    // is half a tile, so y is 1. Likewise -30 px is -1.5 tiles and becomes -1.
    const Case cases[] = {
        {{30, 10}, {-20, 0}, 0, false, {{3, 1}}},
        {{799, 45}, {0, 0}, 0, false, {{0, 2}}},    // x 40 is the map's width: 0
        {{-30, 45}, {0, 0}, 0, false, {}},          // x -1 on a cropped map: nothing
        {{-30, 45}, {0, 0}, 0, true, {{39, 2}}},    // wrapped into the grid
        {{100, 100}, {0, 20}, 1, false, {{5, 4}}},  // step-on counts unless ignored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.pos.X) + "," + std::to_string(c.pos.Y));
        GMAP[5] = c.wrap ? 1 : 0;
        for (NPCINST& n : NPC) n = NPCINST{};
        NPC[7].ID = c.def + 1;
        NPC[7].X = c.pos.X;
        NPC[7].Y = c.pos.Y;
        NPC[7].XGO = c.go.X;
        NPC[7].YGO = c.go.Y;
        NPCCOLLISIONCACHE cache;
        cache.POPULATE(MAPSIZETILES, nullptr, false);
        std::vector<XYPAIR> marked;
        for (int32_t y = 0; y < cache.HIGH; y++)
            for (int32_t x = 0; x < cache.WIDE; x++)
                if (cache.MARKED(x, y)) marked.push_back({x, y});
        EXPECT_EQ(marked, c.marked);
        cache.POPULATE(MAPSIZETILES, &NPC[7], false);  // the walker itself marks nothing
        cache.POPULATE(MAPSIZETILES, nullptr, true);
        if (c.def == 1) {
            // The first fill of this same cache marked (5, 4), so this also requires POPULATE to
            // clear old marks before it sets new ones.
            EXPECT_FALSE(cache.MARKED(5, 4));
        }
    }
    for (NPCINST& n : NPC) n = NPCINST{};
    NPC[2].ID = 1;
    NPC[2].NOT_OBSTRUCTION = YES;
    NPC[3].ID = -1;  // hidden
    NPCCOLLISIONCACHE cache;
    cache.POPULATE(MAPSIZETILES, nullptr, false);
    EXPECT_FALSE(cache.MARKED(0, 0));
}

TEST_F(AStarTest, BadStartsAndMisusedNodesAreLogged) {
    set_map(0, 0, 1);
    // With no tiles at all, even (0, 0) lies outside the map.
    MAPSIZETILES = {};
    ASTARPATHFINDER none({0, 0}, {1, 1}, 1000);
    none.CALCULATE(nullptr, false, true, true);
    EXPECT_EQ(none.PATH_LENGTH(), 0);
    set_map(10, 10, 1);
    ASTARPATHFINDER off({-3, 2}, {1, 1}, 1000);
    off.CALCULATE(nullptr, false, true, true);
    EXPECT_EQ(off.PATH_LENGTH(), 0);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"A* search from 0,0, which is outside the map: no path",
                                                       "A* search from -3,2, which is outside the map: no path"}));

    // A finished search supplies the node at (2, 2) that serves as a parent below.
    ASTARPATHFINDER pf({0, 0}, {5, 5}, 0);
    pf.CALCULATE(nullptr, false, false, false);
    ASTARNODE orphan;
    orphan.P = {4, 7};
    // A node without a parent costs INT32_MAX and logs nothing by itself; the line for 4,7 comes
    // from asking for PARENT() next.
    EXPECT_EQ(pf.COST_BEFORE_NODE(orphan), INT32_MAX);
    orphan.PARENT();
    ASTARNODE empty;
    empty.P = {2, 3};
    empty.PARENT({2, 2});
    // Having a parent is not enough: while the status is still empty the cost is INT32_MAX and an
    // error is logged. Once opened, the node costs one step more than its parent.
    EXPECT_EQ(pf.COST_BEFORE_NODE(empty), INT32_MAX);
    empty.STATUS = ASTARNODESTATUS::OPENED;
    EXPECT_EQ(pf.COST_BEFORE_NODE(empty), pf.GETNODE({2, 2}).COST_BEFORE + 1);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{
                                 "AStarNode.parent: Attempted to access non-existant parent for node 4,7",
                                 "ERROR empty node in cost_before_node at 2,3",
                             }));
}

TEST_F(AStarTest, TheOpenListTableOrdersByCostThenSquaredDistance) {
    EXPECT_STREQ(type_tbl_AStarNode.name, "AStarNode");
    EXPECT_EQ(type_tbl_AStarNode.element_len, sizeof(ASTARNODE));
    EXPECT_EQ(type_tbl_AStarNode.comp, &ASTARPATHFINDER::OPEN_NODE_COMPARE);
    auto node = [](int32_t before, int32_t after, int32_t sq) {
        ASTARNODE n;
        n.COST_BEFORE = before;
        n.COST_AFTER = after;
        n.COST_AFTER_SQUARED = sq;
        return n;
    };
    struct Case {
        ASTARNODE a, b;
        int open, closed;
    };
    // Open nodes compare by COST_BEFORE + COST_AFTER, then by squared distance: 1 + 3 = 4 comes
    // before 2 + 3 = 5, and at 4 against 4 the 9 loses to the 5. Closed nodes compare by squared
    // distance alone, so the first pair comes out the other way round.
    const Case cases[] = {
        {node(1, 3, 9), node(2, 3, 5), -1, 1},
        {node(2, 2, 9), node(1, 3, 5), 1, 1},
        {node(2, 2, 5), node(1, 3, 5), 0, 0},
        {node(INT32_MAX, 5, 0), node(0, 3, 1), 1, -1},  // no overflow
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ASTARPATHFINDER::OPEN_NODE_COMPARE(&c.a, &c.b), c.open);
        EXPECT_EQ(ASTARPATHFINDER::CLOSED_NODE_COMPARE(&c.a, &c.b), c.closed);
    }
    // The copy belongs to the caller and is released with ASTARNODE_DELETE, which also accepts
    // null.
    ASTARNODE* copy = static_cast<ASTARNODE*>(ASTARNODE_COPY(&cases[0].a));
    EXPECT_EQ(copy->COST_AFTER_SQUARED, 9);
    ASTARNODE_DELETE(copy);
    ASTARNODE_DELETE(nullptr);
}

}  // namespace
