// Waiting commands and the wait processor, tick by tick.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_slices.h"
#include "gamedata/genwords.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "slices/slices.h"

namespace cmdtest {
namespace {

// Each test starts a script on one waiting command, changes the play state the wait looks at, and
// ticks until the script goes on. start_command runs the command's body at once, so resumed()
// straight afterwards tells whether it waited at all; later changes come from the wait processor
// during tick(). GLOBAL[VALUE] holds what the command returned. Since the state is global,
// TearDown puts back the bodies, suspend bits, camera mode and text box flag.
class Waits : public CommandTest {
  protected:
    void TearDown() override {
        // Restores in the order of replacement, so waiting_body must be called at most once for an
        // id in a test; a second call would save the replacement and leave it in the table.
        for (const auto& [id, body] : replaced_) SCRIPT_COMMAND_TABLE[id] = body;
        GEN[genSuspendBits] = 0;
        GEN[genCameraMode] = 0;
        TXT.SHOWING = NO;
        CommandTest::TearDown();
    }

    // Ticks until the script resumed (at most limit); how many it took.
    int ticks_to_resume(int limit = 10) {
        // The first look comes after a tick, so a script that never waited would also give 1.
        // Callers check resumed() before using this. A wait longer than the limit gives -1.
        for (int n = 1; n <= limit; n++) {
            tick();
            if (resumed()) return n;
        }
        return -1;
    }
    // Only meaningful while a script is loaded, as it is just after start_command has left one
    // waiting.
    SCRIPTINST& top() { return SCRIPTINSTS[NOWSCRIPT]; }

    // Command id's body, while the test runs, starts a wait with its first
    // argument: the command of a family not built here, as its body will.
    void waiting_body(int32_t id) {
        replaced_.push_back({id, SCRIPT_COMMAND_TABLE[id]});
        SCRIPT_COMMAND_TABLE[id] = [](int32_t) { SCRIPT_START_WAITING(RETVALS[0], 0); };
    }

  private:
    std::vector<std::pair<int32_t, ScriptCommandBody>> replaced_;
};

TEST_F(Waits, WaitCountsTicks) {
    struct Case {
        int32_t ticks;
        int resumes_after;  // 0: the script never waited
    };
    // Zero and negative counts do not wait at all; a count of 1 ends at the first tick and 3 at
    // the third.
    for (const Case& c : {Case{0, 0}, Case{-5, 0}, Case{1, 1}, Case{3, 3}}) {
        SCOPED_TRACE(c.ticks);
        start_command(1, {c.ticks});
        if (c.resumes_after == 0) {
            EXPECT_TRUE(resumed());
        } else {
            EXPECT_FALSE(resumed());
            EXPECT_EQ(ticks_to_resume(), c.resumes_after);
        }
        EXPECT_EQ(GLOBAL[VALUE], 0);
    }
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(Waits, ATickWaitCountsItsArgumentDown) {
    // The long wait only serves to get a suspended script, whose wait is then overwritten with the
    // kind under test. With an argument of 2 it survives one tick and ends at the second.
    start_command(1, {100});
    top().WAITING = WAITINGONTICK;
    top().WAITARG = 2;
    tick();
    EXPECT_EQ(top().WAITING, WAITINGONTICK);
    tick();
    EXPECT_EQ(top().WAITING, WAITINGONNOTHING);
}

TEST_F(Waits, WaitForTextBox) {
    // Bit 7 is looked at twice: by the command, which then does not wait, and by the processor,
    // which ends a wait already begun even though the box still shows.
    SETBIT(GEN, genSuspendBits, 7, YES);
    start_command(59);
    EXPECT_TRUE(resumed()) << "advance suspended: no wait";
    SETBIT(GEN, genSuspendBits, 7, NO);
    TXT.SHOWING = YES;
    start_command(59);
    tick();
    EXPECT_FALSE(resumed());
    TXT.SHOWING = NO;
    tick();
    EXPECT_TRUE(resumed());
    TXT.SHOWING = YES;
    start_command(59);
    SETBIT(GEN, genSuspendBits, 7, YES);
    tick();
    EXPECT_TRUE(resumed()) << "advance suspended while waiting";
}

TEST_F(Waits, WaitForCameraEndsWhenNeitherPanningNorFocusing) {
    GEN[genCameraMode] = 2;
    start_command(42);
    tick();
    EXPECT_FALSE(resumed());
    GEN[genCameraMode] = 3;
    tick();
    EXPECT_FALSE(resumed());
    GEN[genCameraMode] = -1;
    tick();
    EXPECT_TRUE(resumed());
}

TEST_F(Waits, WaitForHero) {
    start_command(3, {7});
    EXPECT_TRUE(resumed());
    EXPECT_TRUE(reported(4, "waitforhero: invalid hero caterpillar party rank 7")) << all_reports();
    reports_.clear();

    // Movement left on either axis holds the wait, in either direction, so XGO and YGO are tried
    // one at a time and one of them is negative.
    HEROW[2].XGO = 20;
    start_command(3, {2});
    tick();
    EXPECT_FALSE(resumed());
    HEROW[2].XGO = 0;
    HEROW[2].YGO = -4;
    tick();
    EXPECT_FALSE(resumed());
    HEROW[2].YGO = 0;
    tick();
    EXPECT_TRUE(resumed());

    // A rank the command never accepts, met while testing.
    HEROW[1].XGO = 20;
    start_command(3, {1});
    // Changed behind the command's back, since the command itself would refuse 5. Hero 1 is still
    // walking, so the script resumes because of the bad rank and not because the hero stopped.
    top().WAITARG = 5;
    tick();
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 0);
    EXPECT_TRUE(reported(8, "waiting for nonexistant hero 5")) << all_reports();
}

TEST_F(Waits, WaitForNpc) {
    // Three definitions, 0 to 2, which makes 3 the first reference out of range. An NPC's ID is
    // its definition plus one, so the reference 1 finds NPC[4] with ID 2.
    NPCS.resize(3);
    NPC[4].ID = 2;  // definition 1
    NPC[4].XGO = 10;
    for (int32_t ref : {-301, 3, 1000}) {
        SCOPED_TRACE(ref);
        start_command(4, {ref});
        EXPECT_TRUE(resumed()) << "out of range: no wait";
    }
    EXPECT_TRUE(reports_.empty()) << all_reports();

    start_command(4, {1});
    tick();
    EXPECT_FALSE(resumed());
    NPC[4].XGO = 0;
    NPC[4].PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
    tick();
    EXPECT_FALSE(resumed()) << "still, but walking a path";
    NPC[4].PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::NONE;
    tick();
    EXPECT_TRUE(resumed());

    // The NPC deleted, or the map changed, while waiting.
    NPC[4].XGO = 10;
    // A negative reference names one NPC by its place in the array: -5 means NPC[4], as -1 would
    // mean NPC[0].
    start_command(4, {-5});
    tick();
    EXPECT_FALSE(resumed());
    NPC[4] = NPCINST{};
    tick();
    EXPECT_TRUE(resumed());
    NPC[4].ID = 2;
    NPC[4].XGO = 10;
    start_command(4, {1});
    // The NPC is still walking here, so the changed map alone ends the wait.
    GAM.MAP.ID = 6;
    tick();
    EXPECT_TRUE(resumed());
}

TEST_F(Waits, WaitForAll) {
    struct Case {
        const char* what;
        void (*hold)();
    };
    const Case cases[] = {
        {"a hero walking", [] { HEROW[3].YGO = 2; }},
        {"a hero finding its path", [] { GAM.HERO_PATHING[0].MODE = HEROPATHINGMODE_POS; }},
        {"an NPC finding its path", [] { NPC[9].PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::NPC; }},
        {"a walking NPC while NPCs are suspended",
         [] {
             NPC[9].XGO = 3;
             SETBIT(GEN, genSuspendBits, 0, YES);
         }},
        {"the camera panning", [] { GEN[genCameraMode] = 2; }},
        {"the camera focusing", [] { GEN[genCameraMode] = 3; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh NPC standing still in each round, so that only the case's own hold can keep the
        // script waiting.
        NPC[9] = NPCINST{};
        NPC[9].ID = 1;
        c.hold();
        start_command(2);
        tick();
        EXPECT_FALSE(resumed());
        // Undoes each hold except the NPC's XGO, which is still 3 after the suspended case.
        // Clearing the suspend bits is enough there, because a walking NPC counts only while NPCs
        // are suspended.
        HEROW[3] = HEROWALKABOUT{};
        GAM.HERO_PATHING[0] = HEROPATHING{};
        NPC[9].PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::NONE;
        GEN[genSuspendBits] = 0;
        GEN[genCameraMode] = 0;
        tick();
        EXPECT_TRUE(resumed());
    }
    // A walking NPC does not hold the wait while NPCs move on their own.
    NPC[9].XGO = 3;
    start_command(2);
    tick();
    EXPECT_TRUE(resumed());
    NPC[9] = NPCINST{};
}

TEST_F(Waits, RequestsOfTheMainLoopEndAtTheFirstTest) {
    for (int32_t id : {15, 35, 61}) {
        SCOPED_TRACE(id);
        waiting_body(id);
        start_command(id);
        EXPECT_FALSE(resumed());
        tick();
        EXPECT_TRUE(resumed());
        EXPECT_EQ(GLOBAL[VALUE], 0);
    }
    waiting_body(16);
    // The battle's outcome becomes the command's result. It is read when the wait ends, and comes
    // back as 1 or 0.
    for (int32_t won : {YES, NO}) {
        GAM.WONBATTLE = won;
        start_command(16);
        tick();
        EXPECT_TRUE(resumed());
        EXPECT_EQ(GLOBAL[VALUE], won ? 1 : 0);
    }
    GAM.WONBATTLE = NO;
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(Waits, TheEndsOfPlayNeverResume) {
    for (int32_t id : {174, 234, 620}) waiting_body(id);
    for (int32_t id : {73, 174, 234, 438, 620}) {
        SCOPED_TRACE(id);
        start_command(id, {7, 8});
        for (int i = 0; i < 5; i++) tick();
        EXPECT_FALSE(resumed());
        // The script would wait forever, so it has to be removed before the next command is
        // started.
        KILLALLSCRIPTS();
    }
    EXPECT_EQ(GAM.QUIT, YES);
    EXPECT_EQ(GAM.WANT.RESETGAME, YES);
    EXPECT_EQ(GAM.WANT.SCRIPT_ARGS, (std::vector<int32_t>{7, 8}));
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(Waits, ResetGameHandsOnExactlyItsArguments) {
    // Leftovers from an earlier request. A reset without arguments must replace them, not add to
    // them.
    GAM.WANT.SCRIPT_ARGS = {1, 2, 3, 4};
    start_command(438);
    EXPECT_EQ(GAM.WANT.RESETGAME, YES);
    EXPECT_TRUE(GAM.WANT.SCRIPT_ARGS.empty());
}

TEST_F(Waits, WaitForSlice) {
    waiting_body(508);
    SETUPGAMESLICES();
    Slice* sl = NewSliceOfType(slRectangle, SLICETABLE.SCRIPTSPRITE, 0);
    SET_PLOTSLICE_HANDLE(sl, 7);
    // Velocity and remaining target ticks are tried separately, as either one keeps the slice
    // moving and the script waiting.
    sl->Velocity = {2, 0};
    start_command(508, {7});
    tick();
    EXPECT_FALSE(resumed());
    sl->Velocity = {0, 0};
    sl->TargTicks = 4;
    tick();
    EXPECT_FALSE(resumed());
    sl->TargTicks = 0;
    tick();
    EXPECT_TRUE(resumed());
    EXPECT_TRUE(reports_.empty()) << all_reports();

    sl->Velocity = {0, 1};
    start_command(508, {7});
    // Deleted while it still has a velocity, so the wait ends because the handle is dead, with one
    // report at level 2.
    DeleteSlice(sl);
    tick();
    EXPECT_TRUE(resumed());
    ASSERT_EQ(reports_.size(), 1u) << all_reports();
    EXPECT_EQ(reports_[0].level, 2);
    EXPECT_NE(reports_[0].text.find(": slice handle 7 has already been deleted"), std::string::npos);
}

TEST_F(Waits, WaitForDissolve) {
    waiting_body(575);
    SETUPGAMESLICES();
    Slice* sl = NewSliceOfType(slSprite, SLICETABLE.SCRIPTSPRITE, 0);
    SET_PLOTSLICE_HANDLE(sl, 3);
    start_command(575, {3});
    tick();
    EXPECT_TRUE(resumed()) << "not dissolving";
    // The slice is gone before the processor first tests this wait, so it ends with a report,
    // unlike the silent end above.
    start_command(575, {3});
    DeleteSlice(sl);
    tick();
    EXPECT_TRUE(resumed());
    ASSERT_EQ(reports_.size(), 1u) << all_reports();
    EXPECT_EQ(reports_[0].level, 2);
    EXPECT_NE(reports_[0].text.find(": slice handle 3 has already been deleted"), std::string::npos);
}

TEST_F(Waits, AnIdWithoutAConditionEndsAtOnce) {
    waiting_body(77);
    start_command(77);
    tick();
    EXPECT_TRUE(resumed());
    EXPECT_EQ(GLOBAL[VALUE], 0);
    EXPECT_TRUE(reported(8, "illegal wait substate 77")) << all_reports();
}

}  // namespace
}  // namespace cmdtest
