// The debug actions that save and load: quick-save and quick-load in slot 0
// with the prefix "quick", the save and load pickers, in a save folder of
// the test's own. Loads are only requested (GAM.WANT.LOADGAME).
#include <gtest/gtest.h>

#include "foundation/files.h"
#include "game/savegame.h"
#include "game/savegame_testing.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;

// Drives the debug save and load keys through a small one-map game and judges them by the files in
// the test's save folder and the load request left in GAM. Each test feeds keys in through keys or
// keys_then, with prompt answers or picker input queued first. No load is carried out here, so the
// requested slot and prefix are what gets checked.
class DebugSaves : public DebugToolsTest {
  protected:
    FixtureGame make_game() override {
        FixtureGame g;
        qeltest::FixtureMap town;
        town.name = "Town";
        town.layers.assign(1, std::vector<uint8_t>(16 * 10, 0));
        qeltest::put_maps(g, {town});
        return g;
    }
    void SetUp() override {
        DebugToolsTest::SetUp();
        // Runs after the base set-up; a slot left by an earlier test would otherwise decide where
        // the pickers open.
        LASTSAVESLOT = 0;
    }
    // This tick's debug keys, with the screens they open reading `later`.
    void keys_then(std::vector<int> press, std::vector<int> hold, std::vector<TickInput> later) {
        TickInput t;
        t.press = std::move(press);
        t.hold = std::move(hold);
        m.input.play(t);
        for (TickInput& l : later) m.input.schedule.push_back(l);
        // The picker opens and finishes inside this call, so its input has to be in the schedule
        // already.
        CHECK_DEBUG_KEYS();
    }
    savetest::SaveFolder saves_;
};

// The order matters: the empty-slot case must come before F2, because the quick-save then stays in
// the folder for both prompts.
TEST_F(DebugSaves, QuickLoadAsksOnlyWhenTheQuickSlotHoldsAGame) {
    keys({SC_F3});
    EXPECT_EQ(GAM.SHOWTEXT, "Quick-save slot is empty");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 20);
    EXPECT_TRUE(calls().empty());
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);

    keys({SC_F2});
    EXPECT_TRUE(ISFILE(saves_.slot(0, "quick")));
    EXPECT_FALSE(ISFILE(saves_.slot(0)));
    EXPECT_EQ(GAM.SHOWTEXT, "Quick-saved. Press F3 to quick-load");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 20);

    yesno_answers().push_back(false);
    keys({SC_F3});
    EXPECT_EQ(calls(), (std::vector<std::string>{"YESNO Load quick-saved game?"}));
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    EXPECT_TRUE(GAM.WANT.LOADGAME_PREFIX.empty());

    yesno_answers().push_back(true);
    keys({SC_F3});
    // The request is the slot plus one, so quick slot 0 gives 1 and 0 can mean that nothing is
    // wanted.
    EXPECT_EQ(GAM.WANT.LOADGAME, 1);
    EXPECT_EQ(GAM.WANT.LOADGAME_PREFIX, "quick");
}

TEST_F(DebugSaves, TheSavePickerSavesTheSlotChosenAndCancelSavesNothing) {
    LASTSAVESLOT = 4;  // the picker opens on slot index 3
    keys_then({SC_F2}, {SC_CTRL}, {TickInput{}, qeltest::pressing({menutest::SC_ENTER})});
    EXPECT_TRUE(ISFILE(saves_.slot(3)));
    EXPECT_FALSE(ISFILE(saves_.slot(0, "quick"))) << "the Ctrl chord is not F2's quick-save";
    EXPECT_EQ(m.overruns(), 0);

    keys_then({SC_F2}, {SC_CTRL}, {TickInput{}, qeltest::pressing({menutest::SC_ESC})});
    EXPECT_FALSE(ISFILE(saves_.slot(0)));
    EXPECT_FALSE(ISFILE(saves_.slot(1)));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(DebugSaves, TheLoadPickerRequestsTheSlotChosenPlusOne) {
    // One-based like the request: 1 opens the save picker on index 0, so Enter writes slot 0.
    LASTSAVESLOT = 1;
    keys_then({SC_F2}, {SC_CTRL}, {TickInput{}, qeltest::pressing({menutest::SC_ENTER})});
    ASSERT_TRUE(ISFILE(saves_.slot(0)));
    // The picker opens on slot 0.
    keys_then({SC_F3}, {SC_CTRL}, {TickInput{}, qeltest::pressing({menutest::SC_ENTER})});
    EXPECT_EQ(GAM.WANT.LOADGAME, 1);
    EXPECT_TRUE(GAM.WANT.LOADGAME_PREFIX.empty());

    // Clears the 1 left by the request above, which would otherwise look like a load from the
    // cancelled picker.
    GAM.WANT.LOADGAME = 0;
    keys_then({SC_F3}, {SC_CTRL}, {TickInput{}, qeltest::pressing({menutest::SC_ESC})});
    EXPECT_LE(GAM.WANT.LOADGAME, 0) << "a cancelled picker requests no load";
    EXPECT_EQ(m.overruns(), 0);
}

}  // namespace
