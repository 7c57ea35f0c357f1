// Door, vehicle and teleport commands, on the fixture's two maps joined by
// door 0 in a game of 20 maps.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/doors.h"
#include "gamedata/genwords.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Runs the door, teleport and vehicle commands and checks their answers, their reports and the
// requests they leave in the shared game state. Plain queries go through a direct call, while
// commands that may suspend the script are started and then asked whether the script resumed.
// Reports pile up in one list, so tests clear it between steps that expect different reports.
constexpr int32_t USEDOOR = 15, DISMOUNTVEHICLE = 34, TELEPORTTOMAP = 61, CURRENTMAP = 80, DOORX = 521,
                  DOORY = 522, DOORDESTINATION = 523, DOORDESTINATIONMAP = 524, DOOREXISTS = 525,
                  DOORATSPOT = 550, MOUNTVEHICLE = 665;

class DoorCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        FixtureGame g;
        put_maps(g, two_maps_joined_by_a_door());
        install_game(g);
        GEN[genLastMap] = 19;
        GAM.MAP.ID = 0;
        // Loads map 0's doors into the live map state after the game is installed, as the records
        // come from its files.
        for (int32_t d = 0; d < MAX_DOORS; d++) READ_ONE_DOOR(GAM.MAP.DOOR[d], 0, d);
    }
};

TEST_F(DoorCommands, DoorsOfThisAndOtherMaps) {
    // Arguments are the door and an optional map, where -1 means the current one: door 1 answers
    // 12 there, though map 1 has no door 1. Door ids -1 and 150 answer -1 silently, while the
    // missing door 5 is reported. A bad map is reported alone, even with door 5. Door 1 exists but
    // leads nowhere, so its destination is -1 without a report.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string report;
    } cases[] = {
        {DOORX, {0}, 3, ""},
        {DOORY, {0}, 4, ""},
        {DOORX, {1, -1}, 12, ""},
        {DOORX, {0, 1}, 8, ""},
        {DOORY, {0, 1}, 2, ""},
        {DOORX, {150}, -1, ""},
        {DOORX, {-1}, -1, ""},
        {DOORX, {5}, -1, "[5] doorx: invalid (non-existent) door object id 5"},
        {DOORY, {5, 1}, -1, "[5] doory: invalid (non-existent) door object id 5"},
        {DOORX, {0, 999}, -1, "[5] doorx: invalid map number 999"},
        {DOOREXISTS, {0}, 1, ""},
        {DOOREXISTS, {5}, 0, ""},
        {DOOREXISTS, {0, 1}, 1, ""},
        {DOOREXISTS, {1, 1}, 0, ""},
        {DOOREXISTS, {0, 999}, 0, "[5] doorexists: invalid map number 999"},
        {DOORDESTINATION, {0}, 0, ""},
        {DOORDESTINATIONMAP, {0}, 1, ""},
        {DOORDESTINATIONMAP, {0, 1}, 0, ""},
        {DOORDESTINATION, {1}, -1, ""},
        {DOORDESTINATION, {5, 999}, -1, "[5] doordestination: invalid map number 999"},
        {DOORDESTINATIONMAP, {5, -2}, -1, "[5] doordestinationmap: invalid map number -2"},
        {DOORATSPOT, {3, 4}, 0, ""},
        {DOORATSPOT, {12, 9}, 1, ""},
        {DOORATSPOT, {0, 0}, -1, ""},
        {CURRENTMAP, {}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + (c.args.empty() ? "" : std::to_string(c.args[0])));
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), c.result);
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
    }
}

TEST_F(DoorCommands, UsingADoorAsksTheMainLoopAndWaits) {
    start_command(USEDOOR, {3, 0});
    EXPECT_FALSE(resumed());
    // The request holds the door id plus one, so door 3 gives 4 and door 0 gives 1, distinct from
    // zero. A second argument of 0 turns the fade off; left out, the fade is on.
    EXPECT_EQ(GAM.WANT.DOOR, 4);
    EXPECT_EQ(GAM.WANT.DOOR_FADESCREEN, NO);
    tick();
    EXPECT_TRUE(resumed());
    GAM.WANT = SCRIPTWANTSIGNALS{};
    start_command(USEDOOR, {0});
    EXPECT_EQ(GAM.WANT.DOOR, 1);
    EXPECT_NE(GAM.WANT.DOOR_FADESCREEN, NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(DoorCommands, TeleportingWritesTheMapAndPlaceAtOnce) {
    // A starting place unlike the target's pixels, so a refused teleport that moved the hero would
    // show.
    HEROX(0) = 100;
    HEROY(0) = 120;
    start_command(TELEPORTTOMAP, {99, 1, 1});
    // A refused map does not suspend the script and leaves map, place and request untouched.
    EXPECT_TRUE(resumed());
    EXPECT_EQ(only_report(), "[5] teleporttomap: invalid map number 99");
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(HEROX(0), 100);
    EXPECT_EQ(HEROY(0), 120);
    EXPECT_EQ(GAM.WANT.TELEPORT, NO);
    reports_.clear();
    start_command(TELEPORTTOMAP, {1, 2, 3});
    EXPECT_FALSE(resumed());
    EXPECT_EQ(GAM.MAP.ID, 1);
    // Tiles become pixels at 20 to a tile: 2 gives 40 and 3 gives 60. Both are set before the
    // script resumes.
    EXPECT_EQ(HEROX(0), 40);
    EXPECT_EQ(HEROY(0), 60);
    EXPECT_NE(GAM.WANT.TELEPORT, NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(DoorCommands, MountingNeedsAnNpcOfTheMap) {
    call(MOUNTVEHICLE, {-5});
    EXPECT_EQ(only_report(), "[5] mountvehicle: invalid npc reference -5 (maybe the NPC was deleted?)");
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    reports_.clear();
    // Dismounting with no vehicle active changes nothing and reports nothing.
    call(DISMOUNTVEHICLE);
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

}  // namespace
}  // namespace cmdtest
