// NPC movement tick by tick on hand-made wall maps, with a seeded RANDINT;
// the uses of NPCs are seen in the scripts they queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "game/gameseams.h"
#include "game/npcmove.h"
#include "game/pathfinding.h"
#include "gamedata/genwords.h"
#include "gamedata/npcs.h"
#include "mapscreen_testing.h"
#include "walking_testing.h"

namespace {

// Places NPCs on small wall maps, runs UPDATE_NPCS a set number of times and checks where they
// stand, which way they face and what state they keep. SetUp gives a bare 12 x 12 map with the
// leader in the far corner, and each test then adds walls, NPCs and a leader position.
// Definitions, instances, walls and the leader are globals shared by the helpers, so one call can
// affect NPCs placed earlier. Chance is tamed by seeding RANDINT, and uses of NPCs are read from
// the script queue.
class NpcMoveTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        SCRIPTING_INIT();
        DEQUEUE_SCRIPTS();
        set_map(12, 12, 1);
        NPCS.assign(4, NPCTYPE{});
        // Gives each definition a script, so that using an NPC leaves a trace in the queue.
        for (NPCTYPE& d : NPCS) d.SCRIPT = walktest::NPC_SCRIPT;
        leader_at({11, 11});
        TXT.SAYER = -1;
        TXT.SHOWING = NO;
        VSTATE = VEHICLESTATE{};
        RESEED_PRNG(1234);
    }
    void TearDown() override {
        CLEANNPCL(NPC);  // the zone lists
        VSTATE = VEHICLESTATE{};
        TXT.SHOWING = NO;
        DEQUEUE_SCRIPTS();
        MapScreenTest::TearDown();
    }
    static void leader_at(XYPAIR tile) {
        HEROX(0) = tile.X * 20;
        HEROY(0) = tile.Y * 20;
    }
    // Instance i of definition def (type, speed) standing on tile facing dir.
    static NPCINST& npc(int32_t i, int32_t def, XYPAIR tile, int32_t dir, int32_t movetype, int32_t speed) {
        // Type and speed belong to the definition, not to the instance: a second call with the
        // same def changes earlier NPCs of that def too. Tests that need different behaviour side
        // by side use different defs.
        NPCS[def].MOVETYPE = movetype;
        NPCS[def].SPEED = speed;
        CLEANNPCINST(NPC[i]);
        // An instance's ID is its definition plus one, and the tests take an NPC off the map by
        // setting it to 0.
        NPC[i].ID = def + 1;
        NPC[i].X = tile.X * 20;
        NPC[i].Y = tile.Y * 20;
        NPC[i].DIR = dir;
        return NPC[i];
    }
    // Adds to the bits already there, so a tile can gather several walls.
    static void wall(int32_t x, int32_t y, int32_t bits) { WRITEBLOCK(PASS, x, y, READBLOCK(PASS, x, y) | bits); }
    static void ticks(int n) {
        for (int i = 0; i < n; i++) UPDATE_NPCS();
    }
    // Division cuts off, so an NPC on its way counts for the tile its top-left pixel is in: x = 44
    // is still tile 2.
    static XYPAIR tile_of(const NPCINST& n) { return {n.X / 20, n.Y / 20}; }

};

constexpr int32_t RIGHT_WALL = 2, BOTTOM_WALL = 4;

TEST_F(NpcMoveTest, PacersTurnAtWallsAtOnceAndAtTheLeaderOnEveryFourthTick) {
    NPCINST& pacer = npc(0, 0, {5, 2}, 1, 2, 4);
    // Directions run clockwise from 0, up: 1 is right, 2 down and 3 left. The pacer spends one
    // tick turning from 1 to 3 and takes its first 4 pixels on the next.
    wall(5, 2, RIGHT_WALL);
    ticks(1);
    EXPECT_EQ(pacer.DIR, 3);
    EXPECT_EQ(pacer.X, 100);
    ticks(1);
    EXPECT_EQ(pacer.X, 96);

    NPCINST& bumper = npc(1, 1, {3, 5}, 1, 2, 4);
    leader_at({4, 5});
    std::vector<int32_t> dirs, frames;
    for (int i = 0; i < 4; i++) {
        ticks(1);
        dirs.push_back(bumper.DIR);
        frames.push_back(bumper.FRAME);
    }
    EXPECT_EQ(frames, (std::vector<int32_t>{1, 2, 3, 0}));
    // The leader blocks from the first tick, but the turn waits for the tick on which FRAME gets
    // to 3.
    EXPECT_EQ(dirs, (std::vector<int32_t>{1, 1, 3, 3}));
    EXPECT_EQ(bumper.X, 60 - 4);  // turned on the third tick, walked left on the fourth
}

TEST_F(NpcMoveTest, WalkersTurnRightLeftOrAtRandom) {
    struct Case {
        int32_t movetype, want_dir;
    };
    RESEED_PRNG(99);
    // Draws the number the walker should get. Seeding with 99 again just before the tick makes its
    // own first draw the same one.
    const int32_t random_dir = RANDINT(4);
    // Facing right into the wall, type 3 turns clockwise to 2, type 4 the other way to 0, and type
    // 5 takes the drawn direction.
    const Case cases[] = {{3, 2}, {4, 0}, {5, random_dir}};
    for (const Case& c : cases) {
        SCOPED_TRACE("type " + std::to_string(c.movetype));
        NPCINST& n = npc(0, 0, {5, 2}, 1, c.movetype, 4);
        PASS.DATA.assign(PASS.DATA.size(), 0);
        wall(5, 2, RIGHT_WALL);
        RESEED_PRNG(99);
        ticks(1);
        EXPECT_EQ(n.DIR, c.want_dir);
        EXPECT_EQ(n.X, 100);
    }
}

TEST_F(NpcMoveTest, DirectChaseClosesTheShorterGapFirstAndAvoidWidensTheLonger) {
    struct Case {
        const char* what;
        int32_t movetype;
        bool down_blocked;
        int32_t want_dir;
        XYPAIR want_pos;
    };
    // The leader is 3 tiles right and 1 down. Chasing closes the gap of 1 first and so goes down,
    // or right if a wall is in the way; avoiding widens the gap of 3 and so goes left.
    const Case cases[] = {
        {"chase", 9, false, 2, {40, 44}},
        {"chase, down walled", 9, true, 1, {44, 40}},
        {"avoid", 10, false, 3, {36, 40}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PASS.DATA.assign(PASS.DATA.size(), 0);
        if (c.down_blocked) wall(2, 2, BOTTOM_WALL);
        leader_at({5, 3});
        NPCINST& n = npc(0, 0, {2, 2}, 0, c.movetype, 4);
        ticks(1);
        EXPECT_EQ(n.DIR, c.want_dir);
        EXPECT_EQ(n.POS(), c.want_pos);
    }
    // On the leader's own tile the facing stays.
    leader_at({2, 2});
    NPCINST& n = npc(0, 0, {2, 2}, 3, 9, 4);
    ticks(1);
    EXPECT_EQ(n.DIR, 3);
}

TEST_F(NpcMoveTest, MeanderingChaseCrossesAWrappingEdgeTowardAFarLeader) {
    GMAP[5] = 1;
    // A seed whose first RANDINT(100) picks the horizontal way.
    uint32_t seed = 1;
    for (;; seed++) {
        // Looking at the draw uses it up, so the seed itself is kept and set again before each
        // tick that relies on it.
        RESEED_PRNG(seed);
        if (RANDINT(100) >= 50) break;
    }
    leader_at({10, 4});
    NPCINST& n = npc(0, 0, {0, 4}, 0, 6, 4);
    RESEED_PRNG(seed);
    ticks(1);
    EXPECT_EQ(n.DIR, 3);
    // From column 0 the leader in column 10 is 10 tiles to the right but 2 to the left across the
    // edge. The first step to -4 wraps to 240 - 4 = 236.
    EXPECT_EQ(n.X, 12 * 20 - 4);
    // Without the wrap it heads right, the direct way.
    n.ID = 0;
    GMAP[5] = 0;
    NPCINST& m = npc(1, 1, {0, 6}, 0, 6, 4);
    leader_at({10, 6});
    RESEED_PRNG(seed);
    UPDATE_NPCS();
    EXPECT_EQ(m.DIR, 1);
}

TEST_F(NpcMoveTest, StopForOthersWaitsForAnNpcAndTurnsAtAWall) {
    // Facing right, the walker has these bottom walls on its right-hand side, as a follower of
    // walls needs.
    for (int32_t x = 0; x < 12; x++) wall(x, 2, BOTTOM_WALL);  // the wall on its right
    NPCINST& walker = npc(0, 0, {2, 2}, 1, 13, 4);
    NPCINST& other = npc(1, 1, {3, 2}, 0, 0, 4);
    ticks(1);
    EXPECT_EQ(walker.FOLLOW_WALLS_WAITING, YES);
    EXPECT_EQ(walker.X, 40);
    // Waiting lasts as long as the other NPC stands there, and the facing is kept, so the walk
    // resumes on the very tick after it goes.
    ticks(3);
    EXPECT_EQ(walker.X, 40);
    EXPECT_EQ(walker.DIR, 1);
    other.ID = 0;
    ticks(1);
    EXPECT_EQ(walker.FOLLOW_WALLS_WAITING, NO);
    EXPECT_EQ(walker.X, 44);

    NPCINST& turner = npc(2, 2, {6, 2}, 1, 13, 4);
    wall(6, 2, RIGHT_WALL);
    ticks(1);
    // Wall ahead and wall below leave up as the way on. Unlike a pacer, it turns and steps within
    // the same tick.
    EXPECT_EQ(turner.DIR, 0);
    EXPECT_EQ(turner.POS(), (XYPAIR{120, 36}));
    EXPECT_EQ(turner.FOLLOW_WALLS_WAITING, NO);
}

TEST_F(NpcMoveTest, FollowingAThinWallVisitsTheTilesRoundIt) {
    set_map(5, 5, 1);
    // The usual corner (11, 11) lies outside this 5 x 5 map.
    leader_at({4, 0});
    wall(1, 2, RIGHT_WALL);  // one wall piece between (1, 2) and (2, 2)
    // Speed 20 covers a whole tile each tick, so each entry in visited is one decision of the
    // routine.
    NPCINST& n = npc(0, 0, {1, 2}, 0, 11, 20);
    std::vector<XYPAIR> visited;
    for (int i = 0; i < 7; i++) {
        ticks(1);
        visited.push_back(tile_of(n));
    }
    // Worked out by hand from the three steps of the routine, side +1.
    EXPECT_EQ(visited, (std::vector<XYPAIR>{{1, 1}, {2, 1}, {2, 2}, {2, 3}, {1, 3}, {1, 2}, {1, 1}}));
}

TEST_F(NpcMoveTest, SpeedZeroAndOddSpeeds) {
    NPCINST& still = npc(0, 0, {3, 3}, 1, 2, 0);
    // Type 8 marches on the spot: its frames go round even though speed 0 keeps it in place.
    NPCINST& marcher = npc(1, 1, {6, 6}, 2, 8, 0);
    std::vector<int32_t> frames{marcher.FRAME};
    for (int i = 0; i < 4; i++) {
        ticks(1);
        frames.push_back(marcher.FRAME);
    }
    EXPECT_EQ(still.POS(), (XYPAIR{60, 60}));
    EXPECT_EQ(still.XGO, 0);
    EXPECT_EQ(marcher.POS(), (XYPAIR{120, 120}));
    EXPECT_EQ(frames, (std::vector<int32_t>{0, 1, 2, 3, 0}));

    // A speed that does not divide 20 ends on the tile; a negative one is 0.
    NPCINST& odd = npc(2, 2, {1, 8}, 1, 2, 3);
    std::vector<int32_t> xs;
    for (int i = 0; i < 7; i++) {
        ticks(1);
        xs.push_back(odd.X);
    }
    // Six steps of 3 cover 18 pixels and the seventh is cut to 2, so the walk ends exactly on the
    // tile at 40.
    EXPECT_EQ(xs, (std::vector<int32_t>{23, 26, 29, 32, 35, 38, 40}));
    NPCINST& back = npc(3, 3, {1, 10}, 1, 0, -4);
    // A step to the left is already pending; with the speed taken as 0 it has to be dropped, or
    // the NPC would stay between turns.
    back.XGO = -20;
    ticks(1);
    EXPECT_EQ(back.X, 20);
    EXPECT_EQ(back.XGO, 0);
}

TEST_F(NpcMoveTest, AWandererStepsOnAQuarterOfItsTurnsAndATwentiethNextToTheLeader) {
    struct Case {
        XYPAIR leader;
        double low, high;
    };
    // Of 4000 turns about 1000 should step when the leader is far and about 200 when next to it;
    // the bounds allow 800 to 1200 and 100 to 300.
    const Case cases[] = {{{11, 11}, 0.20, 0.30}, {{6, 5}, 0.025, 0.075}};
    for (const Case& c : cases) {
        leader_at(c.leader);
        NPCINST& n = npc(0, 0, {5, 5}, 0, 1, 4);
        int steps = 0;
        for (int i = 0; i < 4000; i++) {
            // Clears the step chosen last time. UPDATE_NPCS is not run here, so the NPC stays on
            // (5, 5) and each turn is drawn under the same conditions.
            n.XGO = n.YGO = 0;
            NPCMOVE_RANDOM_WANDER(n);
            if (n.XGO != 0 || n.YGO != 0) steps++;
        }
        EXPECT_GE(steps, c.low * 4000);
        EXPECT_LE(steps, c.high * 4000);
    }
}

TEST_F(NpcMoveTest, SpeakersAndSuspendedNpcsStandUnlessAnOverrideMovesThem) {
    struct Case {
        const char* what;
        bool speaker, suspended, override;
        bool moves;
    };
    const Case cases[] = {
        {"free", false, false, false, true},
        {"speaking", true, false, false, false},
        {"NPCs suspended", false, true, false, false},
        {"speaking with an override", true, false, true, true},
        {"suspended with an override", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NPCINST& n = npc(4, 0, {2, 2}, 1, 2, 4);
        // SAYER holds an instance number, here that of the NPC placed above, not a definition.
        TXT.SAYER = c.speaker ? 4 : -1;
        GEN[genSuspendBits] = c.suspended ? 1 : 0;
        if (c.override) {
            n.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
            // On the NPC's own row, so that moving toward it shows in X like the ordinary pacing
            // does.
            n.PATHOVER.DEST_POS = {6, 2};
        }
        ticks(1);
        EXPECT_EQ(n.X != 40, c.moves);
    }
    // Lifted first, so that SUSPEND_AI alone can account for the NPC standing still.
    GEN[genSuspendBits] = 0;
    // SUSPEND_AI stops its own choices too.
    TXT.SAYER = -1;
    NPCINST& n = npc(4, 0, {2, 2}, 1, 2, 4);
    n.SUSPEND_AI = YES;
    ticks(2);
    EXPECT_EQ(n.X, 40);
}

TEST_F(NpcMoveTest, OverridesEndWhereThePartSays) {
    // To its own tile: cancelled at the next turn, without a step.
    NPCINST& home = npc(0, 0, {3, 3}, 2, 0, 4);
    home.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
    home.PATHOVER.DEST_POS = {3, 3};
    home.PATHOVER.STOP_AFTER_STILLTICKS = 5;
    ticks(1);
    // Ending an override also clears its settings, so that a later one does not inherit an old
    // goal or limit.
    EXPECT_EQ(home.PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::NONE);
    EXPECT_EQ(home.PATHOVER.DEST_POS, (XYPAIR{-1, -1}));
    EXPECT_EQ(home.PATHOVER.STOP_AFTER_STILLTICKS, 0);
    EXPECT_EQ(home.POS(), (XYPAIR{60, 60}));
    home.ID = 0;

    // Following another NPC until adjacent, across a wrapping edge.
    GMAP[5] = 1;
    NPCINST& follower = npc(1, 0, {10, 6}, 0, 0, 20);
    npc(2, 1, {1, 6}, 0, 0, 4);
    follower.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::NPC;
    follower.PATHOVER.DEST_NPC = 2;
    follower.PATHOVER.STOP_WHEN_NPC_REACHED = YES;
    std::vector<int32_t> xs;
    // At most four ticks, so an override that fails to end makes the test fail and not hang.
    for (int i = 0; i < 4 && follower.PATHOVER.OVERRIDE != NPCOVERRIDEMOVE::NONE; i++) {
        ticks(1);
        xs.push_back(follower.X / 20);
    }
    // On a map 12 wide the follower goes from 10 to 11 and over the edge to 0, next to column 1.
    // The third tick finds it adjacent and ends the override without a step.
    EXPECT_EQ(xs, (std::vector<int32_t>{11, 0, 0}));
    EXPECT_EQ(follower.PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::NONE);
    GMAP[5] = 0;

    // A destination NPC outside the instances counts as gone.
    NPCINST& lost = npc(3, 0, {5, 9}, 0, 0, 4);
    lost.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::NPC;
    lost.PATHOVER.DEST_NPC = 500;
    ticks(1);
    EXPECT_EQ(lost.PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::NONE);
    EXPECT_EQ(lost.POS(), (XYPAIR{100, 180}));
}

TEST_F(NpcMoveTest, AFailedSearchWaitsTenTurnsAndSpeedZeroGivesUp) {
    NPCINST& boxed = npc(0, 0, {4, 4}, 0, 0, 4);
    // All four walls, so no path can leave the tile.
    WRITEBLOCK(PASS, 4, 4, 15);
    boxed.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
    boxed.PATHOVER.DEST_POS = {8, 8};
    ticks(1);
    // The failed search sets the wait to 10, ten ticks bring it to 0, and the twelfth tick
    // searches again. The override itself stays, as a way might open later.
    EXPECT_EQ(boxed.PATHOVER.COOLDOWN, 10);
    ticks(10);
    EXPECT_EQ(boxed.PATHOVER.COOLDOWN, 0);
    ticks(1);
    EXPECT_EQ(boxed.PATHOVER.COOLDOWN, 10);  // searched again
    EXPECT_EQ(boxed.PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::POS);

    NPCINST& rooted = npc(1, 1, {1, 1}, 0, 0, 0);
    rooted.PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
    rooted.PATHOVER.DEST_POS = {8, 1};
    rooted.PATHOVER.STOP_AFTER_STILLTICKS = 3;
    // Already at the limit of 3; with speed 0 the goal could not be reached however long it
    // waited, so one tick gives up with a warning.
    rooted.STILLTICKS = 3;
    ticks(1);
    EXPECT_EQ(rooted.PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::NONE);
    EXPECT_NE(log_.log().find(
                  "warning: gave up NPC pathfinding because NPC has zero speed and stop_after_stillticks specified"),
              std::string::npos);
}

TEST_F(NpcMoveTest, TheRidingVehiclesNpcRidesUnderTheLeader) {
    NPCINST& boat = npc(7, 0, {2, 2}, 0, 1, 4);
    HEROX(0) = 93;
    HEROY(0) = 47;
    HEROZ(0) = 6;
    HERODIR(0) = 3;
    HEROW[0].WTOG = 2;
    VSTATE.ACTIVE = YES;
    VSTATE.NPC = 7;
    // While one of these stages is on, the vehicle is neither moved along with the leader nor
    // allowed to wander, though its type is a wanderer's. Each stage is switched off again so that
    // the next is tried alone.
    for (int32_t* stage : {&VSTATE.MOUNTING, &VSTATE.TRIGGER_CLEANUP, &VSTATE.AHEAD}) {
        *stage = YES;
        ticks(3);
        EXPECT_EQ(boat.POS(), (XYPAIR{40, 40}));
        EXPECT_EQ(boat.XGO | boat.YGO, 0);
        *stage = NO;
    }
    ticks(1);
    // Position, height, facing and step frame are taken from the leader, even off the tile grid.
    EXPECT_EQ(boat.POS(), (XYPAIR{93, 47}));
    EXPECT_EQ(boat.Z, 6);
    EXPECT_EQ(boat.DIR, 3);
    EXPECT_EQ(boat.FRAME, 2);
}

TEST_F(NpcMoveTest, ATouchNpcWalkingIntoTheLeaderIsUsedUnlessABoxShows) {
    NPCS[0].ACTIVATION = 1;
    leader_at({4, 5});
    npc(3, 0, {3, 5}, 1, 2, 4);
    TXT.SHOWING = YES;
    ticks(2);
    EXPECT_TRUE(walktest::npcs_used().empty());
    TXT.SHOWING = NO;
    ticks(1);
    // The list holds instance numbers, and a single entry means the touch was counted once.
    EXPECT_EQ(walktest::npcs_used(), std::vector<int32_t>{3});
}

TEST_F(NpcMoveTest, ZonesAndStillTicks) {
    // Zone 5 covers tile (3, 2), which the NPC reaches in one tick at speed 20; its zone list is
    // brought up to date on arrival.
    SETZONETILE(ZMAP, 5, 3, 2);
    NPCINST& n = npc(0, 0, {2, 2}, 1, 2, 20);
    ticks(1);
    ASSERT_EQ(array_length(n.CURZONES), 1);
    EXPECT_EQ(n.CURZONES[0], 5);
    EXPECT_EQ(n.STILLTICKS, 0);
    NPCINST& idle = npc(1, 1, {8, 8}, 0, 0, 4);
    ticks(3);
    EXPECT_EQ(idle.STILLTICKS, 3);
    EXPECT_EQ(array_length(idle.CURZONES), 0);
    NPCS[2].PATHFINDING_OBSTRUCTION_MODE = OBMODENPCSIGNORED;
    NPC[2].ID = 3;
    // The definition's own mode comes first; one that sets none takes the map's from GMAP[378],
    // and if that is unset too, NPCs obstruct.
    EXPECT_EQ(NPC_PATHFINDING_COLLISION_RULE(NPC[2]), OBMODENPCSIGNORED);
    EXPECT_EQ(NPC_PATHFINDING_COLLISION_RULE(idle), OBMODENPCSOBSTRUCT);
    GMAP[378] = OBMODENPCSIGNORED;
    EXPECT_EQ(NPC_PATHFINDING_COLLISION_RULE(idle), OBMODENPCSIGNORED);
}

}  // namespace
