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
        mapmode::SETUPGAMESLICES();
        set_map(16, 10, 1);
        leader_at(5, 4, 1);  // facing (6, 4)
        mounts_.clear();
        tag_updates_.clear();
        party_hooks.tag_updates = [](bool vis) { tag_updates_.push_back(vis); };
    }
    struct Mount { int32_t vehicle, npc; bool force; int32_t items, onetime; size_t queued; };
    static inline std::vector<Mount> mounts_;
    static inline std::vector<bool> tag_updates_;
};

TEST_F(NpcUseTest, ItemTagScriptVehicleAndBoxInThatOrder) {
    FixtureGame g = box_game();
    say_box(g, 3, {"Hi"});
    OpenFixtureGame open(g);
    NPCTYPE& d = NPCS[0];
    d.ITEM = 3;
    d.USETAG = 12;
    d.SCRIPT = 40;
    d.SCRIPTARG = 77;
    d.VEHICLE = 2;
    d.TEXTBOX = 3;
    npc_at(0, 0, 6, 4);
    mapmode_hooks.try_mount_vehicle = [](int32_t vehicle, int32_t npc, bool force) {
        mounts_.push_back({vehicle, npc, force, COUNTITEM(2), ISTAG(ONETIME, 12, NO),
                           static_cast<size_t>(array_length(MAINFIBREGROUP))});
        EXPECT_EQ(TXT.SHOWING, NO);
    };
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), 0);
    mapmode::USENPC(0, 0);
    ASSERT_EQ(mounts_.size(), 1u);
    EXPECT_EQ(mounts_[0].vehicle, 1);
    EXPECT_EQ(mounts_[0].npc, 0);
    EXPECT_FALSE(mounts_[0].force);
    EXPECT_EQ(mounts_[0].items, 1);
    EXPECT_EQ(mounts_[0].onetime, YES);
    EXPECT_EQ(mounts_[0].queued, 1u);
    const std::vector<Queued> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, 40);
    EXPECT_EQ(q[0].type, "NPC");
    EXPECT_EQ(q[0].loc, "NPC ID 0 at 120,80");
    EXPECT_EQ(q[0].args, (std::vector<int32_t>{77, -1}));
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(TXT.ID, 3);
    EXPECT_EQ(TXT.SAYER, 0);
    EXPECT_EQ(NPC[0].DIR, 3);
    EXPECT_EQ(tag_updates_.back(), false);
}

TEST_F(NpcUseTest, AWalkingNpcIsFoundAndTurnsBackOnlyWhenWalkingAway) {
    NPCINST& away = npc_at(0, 0, 6, 4);
    away.X = 122;  // 2 px into a step to (7, 4)
    away.XGO = -18;
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), 0);
    EXPECT_EQ(away.XGO, 2);

    NPCINST& toward = npc_at(0, 0, 7, 4);
    toward.X = 138;  // 2 px into a step to (6, 4)
    toward.XGO = 18;
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), 0);
    EXPECT_EQ(toward.XGO, 18);
}

TEST_F(NpcUseTest, StepOnSuspendedAndVehicleNpcsAreNotFound) {
    NPCS[1].ACTIVATION = 2;
    npc_at(0, 1, 6, 4);
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), -1);
    NPCINST& n = npc_at(0, 0, 6, 4);
    n.SUSPEND_USE = YES;
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), -1);
    NPCS[0].SCRIPT = 5;
    mapmode::USENPC(0, 0);
    EXPECT_TRUE(queued().empty());
    mapmode::USENPC(2, 0);  // a script's use works, without a turn
    EXPECT_EQ(queued().size(), 1u);
    EXPECT_EQ(n.DIR, 2);
    EXPECT_EQ(TXT.OLD_DIR, -1);
    n.SUSPEND_USE = NO;
    VSTATE.ACTIVE = YES;
    VSTATE.NPC = 0;
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), -1);
}

TEST_F(NpcUseTest, FacingRuleTwoKeepsItsDirectionAndAUsedOnceNpcHidesAtOnce) {
    NPCS[0].FACETYPE = 2;
    NPCINST& n = npc_at(0, 0, 6, 4, 0);
    mapmode::USENPC(0, 0);
    EXPECT_EQ(n.DIR, 0);
    EXPECT_EQ(TXT.OLD_DIR, -1);
    ASSERT_EQ(tag_updates_.size(), 1u);
    EXPECT_TRUE(tag_updates_[0]) << "no box: NPC visibility follows at once";
}

TEST_F(NpcUseTest, AnEmptyOrUnknownSlotIsRefused) {
    qeltest::ReportCatcher reports;
    NPCS[0].SCRIPT = 5;
    NPC[3].ID = 0;
    NPC[4].ID = 50;
    NPC[4].X = 120;
    NPC[4].Y = 80;
    mapmode::USENPC(2, 3);
    mapmode::USENPC(0, 4);
    mapmode::USENPC(0, -1);
    mapmode::USENPC(0, 300);
    EXPECT_TRUE(queued().empty());
    EXPECT_TRUE(tag_updates_.empty());
    EXPECT_EQ(mapmode::FIND_USEABLE_NPC(), -1);
    EXPECT_EQ(reports.logged("USENPC: NPC slot 3 has ID 0"), 1) << reports.all();
    // A script's use of a hidden instance uses its definition.
    npc_at(5, 0, 1, 1).ID = -1;
    mapmode::USENPC(2, 5);
    EXPECT_EQ(queued().size(), 1u);
}

}  // namespace
