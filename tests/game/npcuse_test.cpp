// Using NPCs: what a use gives in its order, which NPC the use key finds
// (walking ones included), suspended and step-on NPCs, bad slots.
#include <gtest/gtest.h>

#include "gamedata/gamedata_testing.h"
#include "support/reports.h"
#include "walking_testing.h"

namespace {

using namespace walktest;
using qeltest::FixtureGame;
using qeltest::OpenFixtureGame;

class NpcUseTest : public WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        SETUPGAMESLICES();
        set_map(16, 10, 1);
        leader_at(5, 4, 1);  // facing (6, 4)
    }
    // Vehicle record 1 (the NPC's VEHICLE 2) with riding tag RIDING_TAG, to
    // be mounted from a tile whose wall byte passes wall rule mount_from.
    static void put_vehicle(FixtureGame& g, int32_t mount_from) {
        g.record(FixtureGame::Def::veh, 1).word(14, RIDING_TAG).word(19, mount_from);
    }
    static constexpr int32_t RIDING_TAG = 25;
};

TEST_F(NpcUseTest, ItemTagScriptVehicleAndBoxInThatOrder) {
    FixtureGame g = box_game();
    put_vehicle(g, 0);
    // Box 3 gives way to box 4 once the vehicle's riding tag is on: the
    // mount comes before the box.
    say_box(g, 3, {"Hi"}).s16_at(sayInsteadTag, RIDING_TAG).s16_at(sayInstead, 4);
    say_box(g, 4, {"Aboard"});
    OpenFixtureGame open(g);
    NPCTYPE& d = NPCS[0];
    d.ITEM = 3;
    d.USETAG = 12;
    d.SCRIPT = 40;
    d.SCRIPTARG = 77;
    d.VEHICLE = 2;
    d.TEXTBOX = 3;
    npc_at(0, 0, 6, 4);
    EXPECT_EQ(FIND_USEABLE_NPC(), 0);
    USENPC(0, 0);
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(VSTATE.ID, 1);
    EXPECT_EQ(VSTATE.NPC, 0);
    EXPECT_EQ(VSTATE.MOUNTING, YES);
    EXPECT_EQ(COUNTITEM(2), 1);
    EXPECT_EQ(ISTAG(ONETIME, 12, NO), YES);
    const std::vector<Queued> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, 40);
    EXPECT_EQ(q[0].type, "NPC");
    EXPECT_EQ(q[0].loc, "NPC ID 0 at 120,80");
    EXPECT_EQ(q[0].args, (std::vector<int32_t>{77, -1}));
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(TXT.ID, 4);
    EXPECT_EQ(TXT.SAYER, 0);
    EXPECT_EQ(NPC[0].DIR, 3);
    EXPECT_GT(NPC[0].ID, 0) << "used once, but visibility waits for the box";
}

TEST_F(NpcUseTest, AVehicleIsMountedOnlyFromATileItsRuleAllows) {
    FixtureGame g = box_game();
    put_vehicle(g, 1);  // rule 1: vehicle bit A, which the leader's tile lacks
    OpenFixtureGame open(g);
    NPCS[0].VEHICLE = 2;
    npc_at(0, 0, 6, 4);
    USENPC(0, 0);
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(ISTAG(RIDING_TAG, NO), NO);
    wall(5, 4, 16);
    USENPC(0, 0);
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(ISTAG(RIDING_TAG, NO), YES);
}

TEST_F(NpcUseTest, AWalkingNpcIsFoundAndTurnsBackOnlyWhenWalkingAway) {
    NPCINST& away = npc_at(0, 0, 6, 4);
    away.X = 122;  // 2 px into a step to (7, 4)
    away.XGO = -18;
    EXPECT_EQ(FIND_USEABLE_NPC(), 0);
    EXPECT_EQ(away.XGO, 2);

    NPCINST& toward = npc_at(0, 0, 7, 4);
    toward.X = 138;  // 2 px into a step to (6, 4)
    toward.XGO = 18;
    EXPECT_EQ(FIND_USEABLE_NPC(), 0);
    EXPECT_EQ(toward.XGO, 18);
}

TEST_F(NpcUseTest, StepOnSuspendedAndVehicleNpcsAreNotFound) {
    NPCS[1].ACTIVATION = 2;
    npc_at(0, 1, 6, 4);
    EXPECT_EQ(FIND_USEABLE_NPC(), -1);
    NPCINST& n = npc_at(0, 0, 6, 4);
    n.SUSPEND_USE = YES;
    EXPECT_EQ(FIND_USEABLE_NPC(), -1);
    NPCS[0].SCRIPT = 5;
    USENPC(0, 0);
    EXPECT_TRUE(queued().empty());
    USENPC(2, 0);  // a script's use works, without a turn
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(n.DIR, 2);
    EXPECT_EQ(TXT.OLD_DIR, -1);
    n.SUSPEND_USE = NO;
    VSTATE.ACTIVE = YES;
    VSTATE.NPC = 0;
    EXPECT_EQ(FIND_USEABLE_NPC(), -1);
}

TEST_F(NpcUseTest, FacingRuleTwoKeepsItsDirectionAndAUsedOnceNpcHidesAtOnce) {
    NPCS[0].FACETYPE = 2;
    NPCS[0].USETAG = 13;
    NPCINST& n = npc_at(0, 0, 6, 4, 0);
    USENPC(0, 0);
    EXPECT_EQ(n.DIR, 0);
    EXPECT_EQ(TXT.OLD_DIR, -1);
    EXPECT_EQ(n.ID, -1) << "no box: NPC visibility follows at once";
}

TEST_F(NpcUseTest, AnEmptyOrUnknownSlotIsRefused) {
    qeltest::ReportCatcher reports;
    NPCS[0].SCRIPT = 5;
    NPCS[1].TAG1 = 20;  // off: instance 6 shows only until the tags are next followed
    npc_at(6, 1, 9, 9);
    NPC[3].ID = 0;
    NPC[4].ID = 50;
    NPC[4].X = 120;
    NPC[4].Y = 80;
    USENPC(2, 3);
    USENPC(0, 4);
    USENPC(0, -1);
    USENPC(0, 300);
    EXPECT_TRUE(queued().empty());
    EXPECT_EQ(NPC[6].ID, 2) << "a refused use follows no tags";
    EXPECT_EQ(FIND_USEABLE_NPC(), -1);
    EXPECT_EQ(reports.logged("USENPC: NPC slot 3 has ID 0"), 1) << reports.all();
    // A script's use of a hidden instance uses its definition.
    npc_at(5, 0, 1, 1).ID = -1;
    USENPC(2, 5);
    EXPECT_EQ(queued().size(), 1u);
}

}  // namespace
