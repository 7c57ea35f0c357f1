// The NPC reference, creation and property commands over the current map's
// instances: the three ways a reference resolves, creating an NPC with every
// instance taken, definitions changed for the visit, and the flags the walk
// and the player's use read.
#include <gtest/gtest.h>

#include <climits>

#include "game/game.h"
#include "game/game_maps.h"
#include "game/heromove.h"
#include "game/textbox.h"
#include "gamedata/genbits.h"
#include "partycommands_testing.h"
#include "slices/spriteslice.h"

namespace {

using namespace cmdtest;

// Checks how scripts find, create, retype, alter and remove NPCs. Two global tables work together:
// NPC holds the instances and NPCS the definitions. An instance's ID is its definition plus one,
// negative while tags hide it and 0 when it is free. Commands take either -(instance + 1) or a
// definition number, and the tests compare the answers with the fields of both tables. Some
// commands pass over a bad reference silently and others report it, so each test settles its
// reports by expect_silent() or expect_reports().
class NpcCommands : public PartyCommandTest {
  protected:
    void TearDown() override {
        CLEANUP_TEXT_BOX();
        // DefinitionsChangeForTheVisit sets the dirty mark in this global and also expects it to
        // be clear at the start, so it must not carry over between tests.
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        PartyCommandTest::TearDown();
    }
    static bool suspended(int32_t bit) { return READBIT(GEN, genSuspendBits, bit) != 0; }
};

TEST_F(NpcCommands, ReferencesFindInstancesInOrder) {
    place_npc(0, -4, 1, 1);  // definition 3, hidden by its tags
    place_npc(5, 4, 2, 2);
    place_npc(9, 4, 3, 3);
    place_npc(12, 2, 3, 3);
    // Definition 3 has instance 0, hidden, and instances 5 and 9. Command 120 counts copies from 0
    // and skips the hidden one, so copy 0 is instance 5, answered as -6. With a third argument of
    // 1 the hidden one counts too, and copy 0 becomes -1. Command 123 counts only the two that
    // show. In 121 and 165 a last argument of -1 asks for the number of NPCs at the spot, and
    // others pick one of them. Tile 3 covers pixels 60 to 79, so 79 hits and 80 misses.
    const struct Row {
        int32_t id;
        std::vector<int32_t> args;
        int32_t want;
    } rows[] = {
        {120, {3, 0}, -6},     {120, {3, 1}, -10},   {120, {3, 2}, 0},   {120, {3, 0, 1}, -1},
        {120, {3, 2, 1}, -10}, {120, {7, 0}, 0},     {120, {-1, 0}, 0},  {120, {3, -1}, 0},
        {122, {-1}, 3},        {122, {-6}, 3},       {122, {3}, 3},      {122, {-2}, -1},
        {122, {-301}, -1},     {122, {5}, -1},       {560, {-1}, 1},     {560, {-6}, 0},
        {560, {-2}, 1},        {560, {4}, 1},        {560, {1}, 0},      {123, {3}, 2},
        {123, {-1}, 0},        {123, {9}, 0},        {121, {3, 3, -1}, 2}, {121, {3, 3, 1}, -13},
        {121, {3, 3, 2}, 0},   {121, {1, 1, 0}, 0},  {121, {7, 7, -1}, 0}, {165, {62, 79, 0}, -10},
        {165, {79, 60, -1}, 2}, {165, {80, 60, -1}, 0}, {165, {25, 25, -1}, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(call(r.id, r.args), r.want) << r.id << " " << r.args[0];
    expect_silent();
}

TEST_F(NpcCommands, CreatenpcTakesAFreeInstanceFromTheTop) {
    NPCS[2].TAG1 = 5;  // the definition is hidden by a tag that is off
    // Free instances are taken from the highest down: 299 first, answered as -300, and then 298. A
    // new NPC is shown at first even though its definition's tag would hide it.
    EXPECT_EQ(call(125, {2, 5, 5, -1}), -300);
    const NPCINST& npc = NPC[299];
    EXPECT_EQ(npc.ID, 3);
    EXPECT_EQ(npc.X, 100);
    EXPECT_EQ(npc.Y, 100);
    // Direction -1 comes out as 1, not as the 3 that wrapping would give, and INT_MIN below comes
    // out as 0.
    EXPECT_EQ(npc.DIR, 1);
    ASSERT_NE(npc.SL, nullptr);
    EXPECT_TRUE(npc.SL->Visible);
    EXPECT_EQ(npc.SL->Parent, NPC_LAYER());
    EXPECT_EQ(call(125, {1, -4, 99, INT_MIN}), -299);
    // The tile is held to the map: x -4 becomes 0 and y 99 becomes 14, the last row.
    EXPECT_EQ(NPC[298].X, 0);
    EXPECT_EQ(NPC[298].Y, 14 * 20);
    EXPECT_EQ(NPC[298].DIR, 0);
    EXPECT_EQ(call(125, {5, 1, 1, 0}), 0);
    EXPECT_EQ(call(125, {-1, 1, 1, 0}), 0);
    expect_silent();
}

TEST_F(NpcCommands, CreatenpcWithEveryInstanceTaken) {
    // ID 1 marks each instance as a visible copy of definition 0, so none is free and none may be
    // overwritten.
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) NPC[i].ID = 1;
    EXPECT_EQ(call(125, {2, 2, 3, 0}), 0);
    expect_reports({{"create NPC: trying to create NPC id 2 at 40,60; failed: too many NPCs exist", 5}});
    NPC[7].ID = -4;
    NPC[7].X = 20;
    NPC[7].Y = 40;
    // A second hidden instance at a lower number shows the order of the search: instance 7 is
    // sacrificed, hence -8, and not instance 3. Losing a hidden NPC is only a warning at level 2,
    // whereas the failure above is level 5.
    NPC[3].ID = -2;
    EXPECT_EQ(call(125, {2, 2, 3, 0}), -8);
    expect_reports({{"create NPC: trying to create NPC id 2 at 40,60; warning: had to overwrite tag-disabled NPC id 3 "
                     "at 20,40: too many NPCs exist",
                     2}});
    EXPECT_EQ(NPC[7].ID, 3);
    EXPECT_EQ(NPC[7].X, 40);
}

TEST_F(NpcCommands, DestroyAndRetype) {
    place_npc(4, 2, 1, 1);
    NPCS[3].PICTURE = 7;
    call(124, {-5, 3});
    EXPECT_EQ(NPC[4].ID, 4);
    // Changing the definition must also reload the picture on the NPC's slice, not just its ID.
    EXPECT_EQ(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, NPC[4].SL, -1)->SpriteData()->Record, 7);
    // Neither an unknown definition nor a free instance changes anything: instance 4 keeps its ID
    // and instance 5 is not brought to life.
    call(124, {-5, 9});
    call(124, {-6, 1});
    EXPECT_EQ(NPC[4].ID, 4);
    EXPECT_EQ(NPC[5].ID, 0);
    call(126, {3});
    EXPECT_EQ(NPC[4].ID, 0);
    EXPECT_EQ(NPC[4].SL, nullptr);
    call(126, {-400});
    expect_silent();
}

TEST_F(NpcCommands, DefinitionsChangeForTheVisit) {
    place_npc(4, 2, 1, 1);
    NPCS[1].TEXTBOX = 6;
    EXPECT_EQ(call(182, {-5, 4}), 6);
    EXPECT_EQ(call(182, {1, 0}), 1);  // a definition without instances
    EXPECT_EQ(LUMP_RELOADING.NPCD.DIRTY, NO);
    // Picture 9999 is refused and the old one stays, but the definitions are marked as changed all
    // the same.
    call(78, {-5, 0, 9999});
    EXPECT_EQ(NPCS[1].PICTURE, 1);
    EXPECT_EQ(LUMP_RELOADING.NPCD.DIRTY, YES);
    // A change to the definition reaches the instances already on the map, so both the table and
    // the sprite are checked.
    call(78, {-5, 0, 12});
    EXPECT_EQ(NPCS[1].PICTURE, 12);
    EXPECT_EQ(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, NPC[4].SL, -1)->SpriteData()->Record, 12);
    call(78, {-5, 1, 3});
    EXPECT_EQ(NPCS[1].PALETTE, 3);
    EXPECT_EQ(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, NPC[4].SL, -1)->SpriteData()->Pal, 3);
    call(78, {1, 3, 10});
    EXPECT_EQ(NPCS[1].SPEED, 10);
    expect_silent();
    // Four refused calls in a row: their reports must come in the order of the calls, all at level
    // 4.
    call(182, {-5, 19});
    call(78, {-5, -1, 0});
    call(182, {-9, 0});
    call(78, {5, 0, 0});
    expect_reports({{"readnpc: invalid NPCstat: constant 19", 4},
                    {"alternpc: invalid NPCstat: constant -1", 4},
                    {"readnpc: invalid NPC reference -9 (maybe the NPC was deleted?)", 4},
                    {"alternpc: invalid NPC ID 5", 4}});
}

TEST_F(NpcCommands, InstanceDataAndFlags) {
    place_npc(4, 2, 6, 5);
    // Each instance has its own numbered values, and one never written reads 0. A bad reference or
    // index is passed over without a report.
    call(194, {-5, 2, 77});
    EXPECT_EQ(call(193, {-5, 2}), 77);
    EXPECT_EQ(call(193, {-5, 3}), 0);
    EXPECT_EQ(call(193, {-9, 0}), 0);
    call(194, {-5, -1, 5});
    call(549, {1, 9});
    EXPECT_EQ(call(548, {-5}), 9);
    // Only IGNORE_WALLS is stored the way the script states it. The other three hold the opposite:
    // setting command 474 to 1 stores NO in NOT_OBSTRUCTION, and command 475 still answers 1.
    const struct Row {
        int32_t set, get;
        int32_t NPCINST::*field;
        int32_t on_when_set_to_one;
    } flags[] = {{472, 473, &NPCINST::IGNORE_WALLS, YES},
                 {474, 475, &NPCINST::NOT_OBSTRUCTION, NO},
                 {476, 477, &NPCINST::SUSPEND_USE, NO},
                 {478, 479, &NPCINST::SUSPEND_AI, NO}};
    for (const Row& r : flags) {
        call(r.set, {-5, 1});
        EXPECT_EQ(NPC[4].*r.field, r.on_when_set_to_one) << r.set;
        EXPECT_EQ(call(r.get, {-5}), 1) << r.get;
        call(r.set, {-5, 0});
        EXPECT_EQ(call(r.get, {-5}), 0) << r.get;
        EXPECT_NE(NPC[4].*r.field, r.on_when_set_to_one) << r.set;
    }
    expect_silent();
    // Unlike the numbered values above, these commands report a bad reference, each under its own
    // name.
    for (int32_t id : {548, 549, 472, 473, 474, 475, 476, 477, 478, 479}) {
        call(id, {-9, 1});
        expect_reports({{name(id) + ": invalid npc reference -9 (maybe the NPC was deleted?)", 5}}, name(id));
    }
    call(473, {3});
    expect_reports({{"npcignoreswalls: invalid npc reference; no NPCs of ID 3 exist", 5}});
}

TEST_F(NpcCommands, AnNpcThatDoesNotObstructLetsTheLeaderThrough) {
    SETPREFBIT(prefCaterpillar, YES);
    join(0, 0);
    HEROW[0].SPEED = 4;
    RESETCATERPILLAR();
    // Puts the leader on tile (5, 5), right beside the NPC on tile (6, 5).
    for (int32_t rank = 0; rank < 4; rank++) RESETCATERPILLAR_FOR_ONE_HERO(rank, 100, 100);
    place_npc(4, 2, 6, 5);
    const auto walk_right = [] {
        // One tile to the right at 4 pixels a tick takes five ticks, so six are enough to arrive.
        // Negative XGO is rightwards.
        HEROW[0].XGO = -20;
        for (int t = 0; t < 6; t++) UPDATE_HEROES(false);
        return HEROX(0);
    };
    EXPECT_EQ(walk_right(), 100);  // blocked
    call(474, {-5, 0});
    EXPECT_EQ(walk_right(), 120);
}

TEST_F(NpcCommands, SuspendBits) {
    const struct Row {
        // Each row is a suspend command, its resume command and the bit they share in the suspend
        // word: the first must set it and the second clear it.
        int32_t suspend, resume, bit;
    } rows[] = {{5, 7, suspendNpcs}, {47, 48, suspendObstruction}, {50, 95, suspendNpcWalls}};
    for (const Row& r : rows) {
        call(r.suspend);
        EXPECT_TRUE(suspended(r.bit)) << r.suspend;
        call(r.resume);
        EXPECT_FALSE(suspended(r.bit)) << r.resume;
    }
}

}  // namespace
