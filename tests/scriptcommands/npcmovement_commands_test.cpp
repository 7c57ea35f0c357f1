// The NPC movement and position commands: silent references, walks and
// facings, the map's edges, pathfinding overrides, and using an NPC through
// the main loop's request.
#include <gtest/gtest.h>

#include <climits>

#include "game/game.h"
#include "game/textbox.h"
#include "partycommands_testing.h"

namespace {

using namespace cmdtest;

// Checks the commands that move, turn, place and use an NPC, called by number against instance 4
// that SetUp() places on the map. Most tests read the result straight from the NPC's fields and
// then through the matching query command. The last one follows a request that the script only
// leaves in GAM.WANT, which ACT_ON_WANTS() carries out before the script may go on.
class NpcMovementCommands : public PartyCommandTest {
  protected:
    void SetUp() override {
        PartyCommandTest::SetUp();
        // Instance 4 holds ID 2, which is definition 1 plus one, on tile (6, 5). Scripts name an
        // instance n as -(n + 1), so -5 is this NPC, while 1 means the first instance of
        // definition 1.
        place_npc(4, 2, 6, 5);
    }
    void TearDown() override {
        // Closes the box the usenpc test leaves open, before the base class takes down its own
        // state.
        CLEANUP_TEXT_BOX();
        PartyCommandTest::TearDown();
    }
};

TEST_F(NpcMovementCommands, WalksFacingsAndPositions) {
    NPCINST& npc = NPC[4];
    // Two tiles are 2 * 20 = 40 pixels still to go. Positive XGO is leftwards and positive YGO
    // upwards.
    call(52, {-5, 3, 2});
    EXPECT_EQ(npc.XGO, 40);
    EXPECT_EQ(npc.DIR, 3);
    call(52, {1, 0, 1});  // by definition: its first instance
    EXPECT_EQ(npc.YGO, 20);
    EXPECT_EQ(npc.XGO, 40);
    call(52, {-5, 4, 9});
    EXPECT_EQ(npc.DIR, 0);
    // Directions are brought into 0 to 3: 4 became 0 above, and -6 becomes 2.
    call(54, {-5, -6});
    EXPECT_EQ(call(101, {-5}), 2);
    // Frame 5 is reduced to 1 and stored doubled as 2, and the query gives back 1.
    call(26, {-5, 5});
    EXPECT_EQ(npc.FRAME, 2);
    EXPECT_EQ(call(192, {-5}), 1);
    npc.X = 39;
    // A tile position is the pixel position divided by 20 and rounded down: 39 is still tile 1.
    EXPECT_EQ(call(45, {-5}), 1);
    EXPECT_EQ(call(140, {-5}), 39);
    // Positions are held to the map: tile -3 becomes 0, and pixel 1000 below becomes 460, the
    // start of the last column. A pixel position need not lie on a tile, so y 33 is kept.
    call(88, {-5, -3, 7});
    EXPECT_EQ(npc.X, 0);
    EXPECT_EQ(npc.Y, 140);
    EXPECT_EQ(call(46, {-5}), 7);
    call(136, {-5, 1000, 33});
    EXPECT_EQ(npc.X, 23 * 20);
    EXPECT_EQ(call(141, {-5}), 33);
    // Silent about references that name nothing: nothing changes, 0 answered.
    for (int32_t id : {52, 54, 26, 88, 136}) call(id, {-301, 1, 1});
    for (int32_t id : {101, 192, 45, 46, 140, 141, 177, 117, 259}) EXPECT_EQ(call(id, {9, 1}), 0) << id;
    expect_silent();
}

TEST_F(NpcMovementCommands, WalkingOrPathingCountsAsWalking) {
    EXPECT_EQ(call(177, {-5}), 0);
    EXPECT_EQ(call(117, {-5}), 1);
    // An override alone counts as walking.
    call(628, {-5, 9, 9, 0});
    EXPECT_EQ(NPC[4].PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::POS);
    EXPECT_EQ(NPC[4].PATHOVER.DEST_POS, XYPAIR(9, 9));
    EXPECT_EQ(call(177, {-5}), 1);
    EXPECT_EQ(call(117, {-5}), 0);
    call(630, {-5});
    EXPECT_EQ(NPC[4].PATHOVER.OVERRIDE, NPCOVERRIDEMOVE::NONE);
    NPC[4].YGO = -20;
    EXPECT_EQ(call(177, {-5}), 1);
    expect_silent();
}

TEST_F(NpcMovementCommands, PathfindingOverrides) {
    place_npc(8, 3, 1, 1);
    NPC[4].STILLTICKS = 12;
    call(629, {-5, -9, 1, 30});
    const PATHFINDEROVERRIDE& p = NPC[4].PATHOVER;
    EXPECT_EQ(p.OVERRIDE, NPCOVERRIDEMOVE::NPC);
    EXPECT_EQ(p.DEST_NPC, 8);
    EXPECT_EQ(p.STOP_WHEN_NPC_REACHED, YES);
    EXPECT_EQ(p.STOP_AFTER_STILLTICKS, 30);
    // The count starts afresh so that the limit of 30 is measured from this command.
    EXPECT_EQ(NPC[4].STILLTICKS, 0);
    NPC[4].STILLTICKS = 12;
    call(628, {-5, 2, 3, 0});  // a new override replaces the old; no limit keeps the count
    EXPECT_EQ(p.OVERRIDE, NPCOVERRIDEMOVE::POS);
    EXPECT_EQ(p.STOP_AFTER_STILLTICKS, 0);
    EXPECT_EQ(NPC[4].STILLTICKS, 12);
    expect_silent();
    CLEANNPCINST(NPC[8]);
    // Instance 8 is free now, so the command is refused and the earlier override to tile (2, 3)
    // stays in force.
    call(629, {-5, -9, 0, 0});
    expect_reports({{"pathnpctonpc: invalid npc reference -9 (maybe the NPC was deleted?)", 5}});
    EXPECT_EQ(p.OVERRIDE, NPCOVERRIDEMOVE::POS);
    EXPECT_EQ(p.DEST_POS, XYPAIR(2, 3));
    call(628, {3, 1, 1, 0});
    call(630, {-9});
    expect_reports({{"pathnpctotile: invalid npc reference; no NPCs of ID 3 exist", 5},
                    {"cancelnpcwalk: invalid npc reference -9 (maybe the NPC was deleted?)", 5}});
}

TEST_F(NpcMovementCommands, WallsAndEdges) {
    // On tile (0, 5) the map's left edge blocks direction 3. Direction 4 is taken as 0, up, which
    // is open.
    NPC[4].X = 0;
    const struct Row {
        int32_t direction, want;
    } rows[] = {{3, 1}, {1, 0}, {0, 0}, {4, 0}};
    for (const Row& r : rows) EXPECT_EQ(call(259, {-5, r.direction}), r.want) << r.direction;
    PASS.DATA[5 * PASS.WIDE + 0] = 4;  // a wall on the tile's bottom side
    EXPECT_EQ(call(259, {-5, 2}), 1);
}

TEST_F(NpcMovementCommands, UsenpcWaitsForTheMainLoopToUseIt) {
    NPCS[1].TEXTBOX = NOTE_BOX;
    game_.record(Def::say, NOTE_BOX).byte(0, 'H').byte(1, 'i');
    open_game();
    start_command(35, {-2});  // a free instance
    EXPECT_TRUE(resumed());
    // USENPC holds the instance number plus one, so 0 means no request and instance 4 shows as 5.
    // Naming a free instance makes no request, and the script does not wait.
    EXPECT_EQ(GAM.WANT.USENPC, 0);
    start_command(35, {-5});
    EXPECT_FALSE(resumed());
    EXPECT_EQ(GAM.WANT.USENPC, 5);
    EXPECT_EQ(TXT.SHOWING, NO);
    ACT_ON_WANTS();
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(TXT.ID, NOTE_BOX);
    tick();
    EXPECT_TRUE(resumed());
    expect_silent();
}

}  // namespace
