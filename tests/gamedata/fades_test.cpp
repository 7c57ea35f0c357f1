// Fades, the remembered palette and the modal graphics state, over the test
// backend with a clock that moves only when the fade waits.
#include "gamedata/fades.h"

#include <gtest/gtest.h>

#include "backends/input.h"
#include "gamedata/gfxdata_testing.h"
#include "gamedata/uiseams.h"
#include "support/reports.h"
#include "support/test_backend.h"

using namespace qeltest;

namespace {

// Index of fixture_master() in the palettes.bin that game() writes; entry 0 there is black. The
// current_master_palette hook returns it.
constexpr int32_t kGamePalette = 1;

// Kept at namespace scope because the ingame hook is a lambda without captures, so a test can
// change the answer after the constructor has run.
bool g_ingame = false;

// A running graphics core over a test backend that lets the window be
// resized, and a game whose master palette 1 is fixture_master().
class ModalTest : public ::testing::Test {
  protected:
    ModalTest() : graphics_(false), game_(game()) {
        test_backend("directx").variable_resolution = true;
        SETMODEX();
        GEN[genResolutionX] = 320;
        GEN[genResolutionY] = 200;
        playstate_hooks.ingame = [] { return g_ingame; };
        playstate_hooks.current_master_palette = [] { return kGamePalette; };
        g_ingame = true;
        saved_force_ = FORCE_USE_MOUSE;
        saved_speed_ = USE_SPEED_CONTROL;
        // What a script did: the screen shows a palette of its own.
        for (int i = 0; i < 256; i++) MASTER[i].col = 0x010101u * (uint32_t)(255 - i);
        // Entry i is the grey 255 - i, so entry 0 is 0xFFFFFF and entry 55 is 0xC8C8C8. SETPAL
        // brings these colours to INTPAL, which shows() reads.
        SETPAL(MASTER);
        // The state stack and both flags are globals that outlive a test, so each test starts from
        // an empty stack, nothing remembered and a screen that counts as faded in.
        GFXIO_STATE_STACK.clear();
        MASTER_REMEMBERED = false;
        FADESTATE = true;
    }
    ~ModalTest() override {
        FORCE_USE_MOUSE = saved_force_;
        USE_SPEED_CONTROL = saved_speed_;
        g_ingame = false;
    }
    // Static because it runs in the constructor's initialiser list, before game_ exists.
    static FixtureGame game() {
        FixtureGame g;
        MasterColours black{};
        g.put("palettes.bin", palettes_bin({black, fixture_master()}));
        g.gen[genLastMasterPal] = 1;
        return g;
    }
    // Compares INTPAL, the colours on screen, and not MASTER. The two differ after a fade out, so
    // tests that care about MASTER compare it separately.
    static bool shows(const MasterColours& want) {
        for (int i = 0; i < 256; i++)
            if (rgb_of(INTPAL[i]) != want[i]) return false;
        return true;
    }
    static bool shows_black() { return shows(MasterColours{}); }

    // Members are built in this order and destroyed in reverse, so the graphics sandbox exists
    // before the game is opened and outlasts it.
    GraphicsSandbox graphics_;
    GfxGame game_;
    int32_t saved_force_ = 0;
    bool saved_speed_ = true;
};

// The defaulted comparison covers every field, so a field added here also needs a value in
// settings() and a place in the printed form.
struct Settings {
    int32_t cursor;
    int32_t force_mouse;
    bool resizable;
    bool speed;
    bool operator==(const Settings&) const = default;
};

Settings settings() {
    return {GETCURSORVISIBILITY(), FORCE_USE_MOUSE, RESOLUTION_UNLOCKED(), USE_SPEED_CONTROL};
}

std::ostream& operator<<(std::ostream& os, const Settings& s) {
    return os << "cursor " << s.cursor << ", force_mouse " << s.force_mouse << ", resizable "
              << s.resizable << ", speed " << s.speed;
}

}  // namespace

TEST_F(ModalTest, PushesAndPopsRestoreTheSettingsOfEachLevel) {
    // Each setting starts at a value other than the one a push resets it to, so a setting that the
    // push left alone would show up below.
    SETCURSORVISIBILITY(0);
    FORCE_USE_MOUSE = 0;
    LOCK_RESOLUTION();
    USE_SPEED_CONTROL = false;
    const Settings outside = settings();
    ASSERT_EQ(outside, (Settings{0, 0, false, false}));

    PUSH_AND_RESET_GFXIO_STATE();
    const Settings first = settings();
    EXPECT_EQ(first, (Settings{-1, 1, true, true}));
    EXPECT_EQ(MINWINSIZE, XYPAIR(320, 200));
    // The screen inside changes things again before a second screen opens.
    DEFAULTMOUSECURSOR();
    USE_SPEED_CONTROL = false;
    const Settings inside = settings();
    PUSH_AND_RESET_GFXIO_STATE();
    // The mouse setting rises with depth, from 0 outside to 1 and then 2, while the other three
    // return to the same reset values as after the first push.
    EXPECT_EQ(settings(), (Settings{-1, 2, true, true}));
    EXPECT_EQ(GFXIO_STATE_STACK.size(), 2u);

    POP_GFXIO_STATE();
    EXPECT_EQ(settings(), inside);
    POP_GFXIO_STATE();
    EXPECT_EQ(settings(), outside);
    EXPECT_TRUE(GFXIO_STATE_STACK.empty());

    // With the stack already empty, another pop must report the bug once and leave the settings as
    // they are.
    ReportCatcher reports;
    POP_GFXIO_STATE();
    EXPECT_EQ(reports.count(errShowBug, "POP_GFXIO_STATE: Unmatched call!"), 1) << reports.all();
    EXPECT_EQ(settings(), outside);
}

TEST_F(ModalTest, NestedScreensAfterAFadeOutKeepTheGamesPaletteUntilTheLastCloses) {
    MasterColours script_palette;
    // Copied before the push, because the push replaces MASTER with the game's palette and the
    // last pop has to bring these colours back.
    for (int i = 0; i < 256; i++) script_palette[i] = rgb_of(MASTER[i]);
    FADEOUT(0, 0, 0);
    EXPECT_FALSE(FADESTATE);
    ASSERT_TRUE(shows_black());

    PUSH_AND_RESET_GFXIO_STATE();
    EXPECT_TRUE(shows(fixture_master())) << "the modal screen shows the game's palette";
    PUSH_AND_RESET_GFXIO_STATE();
    EXPECT_TRUE(shows(fixture_master()));
    // Only the outer push found the screen faded out. The inner pop must neither fade again nor
    // bring back the script's palette.
    POP_GFXIO_STATE();
    EXPECT_TRUE(shows(fixture_master())) << "the outer screen is still readable";
    MasterColours master_now;
    for (int i = 0; i < 256; i++) master_now[i] = rgb_of(MASTER[i]);
    EXPECT_EQ(master_now, fixture_master());
    // This pop restores two things that differ: INTPAL goes back to black, while MASTER gets the
    // script's greys again, ready for a later fade in.
    POP_GFXIO_STATE();
    EXPECT_TRUE(shows_black()) << "faded out again";
    for (int i = 0; i < 256; i++) ASSERT_EQ(rgb_of(MASTER[i]), script_palette[i]) << i;
    EXPECT_FALSE(MASTER_REMEMBERED);
}

TEST_F(ModalTest, OutsideAGameThePaletteIsNotReloaded) {
    g_ingame = false;
    MasterColours script_palette;
    for (int i = 0; i < 256; i++) script_palette[i] = rgb_of(MASTER[i]);
    PUSH_AND_RESET_GFXIO_STATE();
    EXPECT_TRUE(shows(script_palette));
    POP_GFXIO_STATE();
    EXPECT_TRUE(shows(script_palette));
}

TEST_F(ModalTest, RememberingAndRestoringOnTheirOwn) {
    MasterColours script_palette;
    for (int i = 0; i < 256; i++) script_palette[i] = rgb_of(MASTER[i]);
    ENSURE_NORMAL_PALETTE();
    EXPECT_TRUE(MASTER_REMEMBERED);
    EXPECT_TRUE(shows(fixture_master()));
    // A second call remembers nothing new: the game's palette is not what comes back.
    ENSURE_NORMAL_PALETTE();
    RESTORE_PREVIOUS_PALETTE();
    EXPECT_TRUE(shows(script_palette));
    EXPECT_FALSE(MASTER_REMEMBERED);
    // Restoring with nothing remembered puts back what was remembered last.
    for (int i = 0; i < 256; i++) MASTER[i].col = 0x123456;
    // The filler 0x123456 is not a grey and so matches no entry of the script's palette; the check
    // below passes only if the restore rewrote MASTER.
    RESTORE_PREVIOUS_PALETTE();
    for (int i = 0; i < 256; i++) ASSERT_EQ(rgb_of(MASTER[i]), script_palette[i]) << i;
}

TEST_F(ModalTest, FadesRecordTheirDirection) {
    FADEOUT(7);
    EXPECT_FALSE(FADESTATE);
    // FADEOUT with one argument takes a palette index. Entry 7 is the grey 255 - 7 = 248, or
    // 0xF8F8F8, and it can be read after the fade because fading leaves MASTER alone.
    const RGBcolor seven = MASTER[7];
    for (int i = 0; i < 256; i++) ASSERT_EQ(rgb_of(INTPAL[i]), rgb_of(seven)) << i;
    FADEIN();
    EXPECT_TRUE(FADESTATE);
    for (int i = 0; i < 256; i++) ASSERT_EQ(rgb_of(INTPAL[i]), rgb_of(MASTER[i])) << i;
    FADEOUT(10, 20, 30);
    EXPECT_FALSE(FADESTATE);
    // The three components 10, 20 and 30 are 0x0A, 0x14 and 0x1E in hexadecimal, packed with red
    // highest.
    EXPECT_EQ(rgb_of(INTPAL[200]), 0x0a141eu);
}
