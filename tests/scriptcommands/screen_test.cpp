// The camera, screen and palette commands on a 320 x 200 screen over a map
// larger than it.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <string>
#include <vector>

#include "gamedata/fades.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "graphics/allmodex.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "support/scoped.h"

namespace cmdtest {
namespace {

// Ids the tests hand to call(), which wraps the command in a small script and runs it for one
// tick, so arguments and results pass through the interpreter as they do for a game's script.
enum : int32_t {
    cmdShowBackdrop = 32,
    cmdShowMap = 33,
    cmdFollowHero = 38,
    cmdFollowNpc = 39,
    cmdPan = 40,
    cmdFocus = 41,
    cmdFadeOut = 75,
    cmdFadeIn = 76,
    cmdResetPalette = 103,
    cmdTweak = 104,
    cmdReadColor = 105,
    cmdWriteColor = 106,
    cmdUpdatePalette = 107,
    cmdGrey = 109,
    cmdPutCamera = 137,
    cmdCameraX = 142,
    cmdCameraY = 143,
    cmdGetColor = 263,
    cmdSetColor = 264,
    cmdRgb = 265,
    cmdExtract = 266,
    cmdLoadPalette = 268,
    cmdFocusPixel = 603,
    cmdWallX = 623,
    cmdWallY = 624,
    cmdSetResolution = 645,
    cmdScreenshot = 660,
    cmdNearest = 682,
};

// Gathers the four words in argument order, so a case can compare them by index. What they hold
// depends on genCameraMode: a pan stores direction, ticks and speed, a focus stores x, y and two
// speeds.
std::array<int32_t, 4> camera_words() {
    return {GEN[genCameraArg1], GEN[genCameraArg2], GEN[genCameraArg3], GEN[genCameraArg4]};
}

RGBcolor rgb(uint8_t r, uint8_t g, uint8_t b) {
    RGBcolor c{};
    c.r = r;
    c.g = g;
    c.b = b;
    return c;
}

// Compares the three components only. A whole .col comparison would also take in the top byte,
// which rgb() leaves at 0 while getcolor's result below carries 0xFF there.
bool same_rgb(RGBcolor a, RGBcolor b) {
    return a.r == b.r && a.g == b.g && a.b == b.b;
}

// Fixture for commands that write to globals: general data words, the master palette and the
// pending fade-in. Whatever a test changes there outlives it unless TearDown or the test itself
// puts it back.
class ScreenCommands : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        // With a 320 x 200 screen the camera's top left corner can go from 0, 0 to 480, 400 (800 -
        // 320 and 600 - 200). The limits expected in the camera tests come from these numbers.
        set_map(40, 30, 1);  // 800 x 600 pixels
        // MASTER is global and several tests overwrite all 256 entries, so the copy must be taken
        // before the test body runs.
        saved_master_.assign(MASTER, MASTER + 256);
        CompiledScripts scripts;
        // Command names for this fixture's scripts. The reports expected from the resolution and
        // wall commands begin with the names given here.
        scripts.command_names = {{cmdFocusPixel, "focuscameraonpixel"}, {cmdWallX, "wallcollisionx"},
                                 {cmdWallY, "wallcollisiony"},          {cmdSetResolution, "setscreenresolution"},
                                 {cmdScreenshot, "takescreenshot"}};
        install(scripts);
    }
    // Undoes the changes to shared state before the base class takes its own down. A camera mode,
    // a running profiler flag or a pending fade-in left behind would be the next test's starting
    // state.
    void TearDown() override {
        std::copy(saved_master_.begin(), saved_master_.end(), MASTER);
        GEN[genCameraMode] = 0;
        SCRIPTPROFILING = false;
        GAM.NEED_FADE_IN = NO;
        GAM.FADE_IN_DELAY = 0;
        GAM.FADE_IN_SCRIPT_OVERRIDABLE = NO;
        CommandTest::TearDown();
    }
    std::vector<RGBcolor> saved_master_;
};

TEST_F(ScreenCommands, TheCameraCommandsSetTheModeAndItsWords) {
    ASSERT_EQ(GET_RESOLUTION(), (XYPAIR{320, 200}));
    // One command call and the camera state it must leave. Words from index `set` on are not the
    // command's to write and must keep the marker value.
    struct Case {
        const char* what;
        int32_t id;
        std::vector<int32_t> args;
        int32_t mode;
        std::array<int32_t, 4> words;  // of the words the command sets
        int set;                       // how many of them
    };
    // Pan ticks are the distance in pixels over the speed, rounded up: 3 tiles are 60 px, at speed
    // 4 that is 15 ticks; 20 px at speed 3 is 7. Speed 0 counts as 1 and a negative distance gives
    // 0 ticks. Focusing on a tile centres its middle: 10 * 20 + 10 - 160 = 50 and 5 * 20 + 10 -
    // 100 = 10. Focusing on a pixel adds no half tile: 300 - 160 = 140. A negative speed loses its
    // sign, and INT_MIN becomes INT_MAX.
    const Case cases[] = {
        {"follow rank 7", cmdFollowHero, {7}, 0, {3}, 1},
        {"follow rank -1", cmdFollowHero, {-1}, 0, {0}, 1},
        {"pan 3 tiles at speed 4", cmdPan, {1, 3, 4}, 2, {1, 15, 4}, 3},
        {"pan 1 tile at speed 3 (6.67 ticks)", cmdPan, {1, 1, 3}, 2, {1, 7, 3}, 3},
        {"pan at speed 0", cmdPan, {2, 1, 0}, 2, {2, 20, 1}, 3},
        {"pan -2 tiles", cmdPan, {3, -2, 4}, 2, {3, 0, 4}, 3},
        {"pan direction 9", cmdPan, {9, 1, 20}, 2, {3, 1, 20}, 3},
        {"pan a distance whose pixels pass 2^31", cmdPan, {0, INT_MAX, 1}, 2, {0, INT_MAX, 1}, 3},
        {"focus on tile 10, 5", cmdFocus, {10, 5, -4}, 3, {50, 10, 4, 4}, 4},
        {"focus held to the map", cmdFocus, {0, 100, 7}, 3, {0, 400, 7, 7}, 4},
        {"focus on a tile whose pixels pass 2^31", cmdFocus, {INT_MAX, 0, INT_MIN}, 3, {480, 0, INT_MAX, INT_MAX}, 4},
        {"focus on pixel 300, 200", cmdFocusPixel, {300, 200, 2}, 3, {140, 100, 2, 2}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // -77 is a value no case expects, so a word the command did not write can be told from one
        // it set to 0.
        GEN[genCameraArg1] = GEN[genCameraArg2] = GEN[genCameraArg3] = GEN[genCameraArg4] = -77;
        EXPECT_EQ(call(c.id, c.args), 0);
        EXPECT_EQ(GEN[genCameraMode], c.mode);
        const std::array<int32_t, 4> got = camera_words();
        for (int i = 0; i < 4; i++) EXPECT_EQ(got[i], i < c.set ? c.words[i] : -77) << "word " << 46 + i;
    }
    // Out-of-range camera arguments are held to their limits silently; a report here would mean a
    // command had started to reject them.
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

// An instance stores its definition's number plus 1, so NPC[6] with ID 2 is the one instance of
// definition 1. Definition 0 exists but has no instance, and the command then leaves the mode as
// it was.
TEST_F(ScreenCommands, FollowingAnNpcNeedsOne) {
    NPCS.resize(2);
    NPC[6].ID = 2;
    GEN[genCameraMode] = 0;
    call(cmdFollowNpc, {0});
    EXPECT_EQ(GEN[genCameraMode], 0) << "no NPC of definition 0";
    call(cmdFollowNpc, {1});
    EXPECT_EQ(GEN[genCameraMode], 1);
    EXPECT_EQ(GEN[genCameraArg1], 6);
    // A negative argument refers to an instance directly, as -(index + 1): -9 gives instance 8.
    call(cmdFollowNpc, {-9});
    EXPECT_EQ(GEN[genCameraArg1], 8);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

// Starts from the pan mode to show that placing the camera ends it: the mode becomes -1. The
// position is held to 0..480 and 0..400, so -5, 999 lands on 0, 400.
TEST_F(ScreenCommands, PutCameraStopsItInsideTheMap) {
    GEN[genCameraMode] = 2;
    call(cmdPutCamera, {-5, 999});
    EXPECT_EQ(GEN[genCameraMode], -1);
    EXPECT_EQ(call(cmdCameraX), 0);
    EXPECT_EQ(call(cmdCameraY), 400);
    call(cmdPutCamera, {33, 44});
    EXPECT_EQ(call(cmdCameraX), 33);
    EXPECT_EQ(call(cmdCameraY), 44);
}

TEST_F(ScreenCommands, Backdrops) {
    GEN[genNumBackdrops] = 4;
    struct Case {
        int32_t backdrop, word;
    };
    // The word holds the backdrop number plus 1, with 0 for none, and is held to
    // 0..genNumBackdrops: 1 gives 2, 9 gives 4 and -1 gives 0. INT_MAX checks that adding the 1
    // does not wrap to a negative number.
    for (const Case& c : {Case{9, 4}, Case{-1, 0}, Case{1, 2}, Case{INT_MAX, 4}, Case{INT_MIN, 0}}) {
        SCOPED_TRACE(c.backdrop);
        call(cmdShowBackdrop, {c.backdrop});
        EXPECT_EQ(GEN[genScriptBackdrop], c.word);
    }
    call(cmdShowBackdrop, {2});
    call(cmdShowMap);
    EXPECT_EQ(GEN[genScriptBackdrop], 0);
}

TEST_F(ScreenCommands, ColourComponentsOnTheScriptsScale) {
    struct Case {
        int32_t written, byte, read;
    };
    // A written value is held to 0..63 and stored as 4 * n + 3, except that 0 stays 0: 31 gives
    // 127. Reading divides by 4 and rounds, 127 / 4 = 31.75 to 32, so a nonzero value reads back
    // one higher than it was written.
    for (const Case& c : {Case{63, 255, 64}, Case{1, 7, 2}, Case{0, 0, 0}, Case{99, 255, 64}, Case{-4, 0, 0},
                          Case{31, 127, 32}}) {
        SCOPED_TRACE(c.written);
        for (int32_t component = 0; component < 3; component++) {
            call(cmdWriteColor, {9, component, c.written});
            const RGBcolor col = MASTER[9];
            EXPECT_EQ(component == 0 ? col.r : component == 1 ? col.g : col.b, c.byte);
            EXPECT_EQ(call(cmdReadColor, {9, component}), c.read);
        }
    }
    MASTER[5] = rgb(10, 2, 6);
    EXPECT_EQ(call(cmdReadColor, {5, 0}), 2) << "2.5 rounds to even";
    EXPECT_EQ(call(cmdReadColor, {5, 1}), 0) << "0.5 rounds to even";
    EXPECT_EQ(call(cmdReadColor, {5, 2}), 2) << "1.5 rounds to even";
    EXPECT_EQ(call(cmdReadColor, {5, 3}), 0);
    EXPECT_EQ(call(cmdReadColor, {256, 0}), 0);
    // Keeps the packed value, so that a write landing on any byte of the entry would show.
    // Component 3 and index -1 must both be ignored without a report.
    const RGBcolor before = MASTER[5];
    call(cmdWriteColor, {5, 3, 20});
    call(cmdWriteColor, {-1, 0, 20});
    EXPECT_EQ(MASTER[5].col, before.col);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(ScreenCommands, PackedColours) {
    // Red sits in bits 16 to 23, green in 8 to 15, blue in 0 to 7, and the top byte is 0xFF, so
    // pure red is 0xFFFF0000, or -65536 as a signed script value. Components are held to 0..255:
    // 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(call(cmdRgb, {255, 0, 0}), -65536);
    EXPECT_EQ(call(cmdRgb, {300, -5, 128}), static_cast<int32_t>(0xFFFF0080u));
    EXPECT_EQ(call(cmdExtract, {-65536, 0}), 255);
    EXPECT_EQ(call(cmdExtract, {0x123456, 0}), 0x12);
    EXPECT_EQ(call(cmdExtract, {0x123456, 1}), 0x34);
    EXPECT_EQ(call(cmdExtract, {0x123456, 2}), 0x56);
    EXPECT_EQ(call(cmdExtract, {0x123456, 3}), 0);
    // The top byte given to setcolor does not survive: 0x00 goes in and 0xFF comes back.
    call(cmdSetColor, {7, 0x00123456});
    EXPECT_EQ(call(cmdGetColor, {7}), static_cast<int32_t>(0xFF123456u));
    EXPECT_EQ(call(cmdGetColor, {256}), 0);
    call(cmdSetColor, {-1, 5});
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(ScreenCommands, TweakShiftsARangeAndChecksItsEnds) {
    for (int i = 0; i < 256; i++) MASTER[i] = rgb(250, 10, 2);
    // Each step of a tweak is worth 4 in the stored byte: 250 + 4 = 254, 10 is unchanged, and 2 -
    // 4 is held at 0.
    EXPECT_EQ(call(cmdTweak, {1, 0, -1}), 0);  // first and last left out: the whole palette
    EXPECT_TRUE(same_rgb(MASTER[0], rgb(254, 10, 0)));
    EXPECT_TRUE(same_rgb(MASTER[255], rgb(254, 10, 0)));
    // The range 3..4 includes both ends, which the checks on entries 2 and 5 show from outside.
    // The huge amounts must be limited before or during the scaling by 4, or the sum would
    // overflow.
    call(cmdTweak, {2, 2000000000, INT_MIN, 3, 4});
    EXPECT_TRUE(same_rgb(MASTER[3], rgb(255, 255, 0))) << "no wrap past 255 or below 0";
    EXPECT_TRUE(same_rgb(MASTER[2], rgb(254, 10, 0)));
    EXPECT_TRUE(same_rgb(MASTER[5], rgb(254, 10, 0)));
    call(cmdTweak, {-1, 0, 0, 6, 5});
    EXPECT_TRUE(same_rgb(MASTER[5], rgb(254, 10, 0))) << "first above last: nothing";
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // Unlike a reversed range, an end outside 0..255 is reported, and the whole command is
    // dropped: entry 0 lies in the first range yet keeps its colour.
    call(cmdTweak, {1, 1, 1, 0, 256});
    call(cmdTweak, {1, 1, 1, -1, 9});
    EXPECT_TRUE(reported(4, "tweakpalette: invalid end pal index 256")) << all_reports();
    EXPECT_TRUE(reported(4, "tweakpalette: invalid start pal index -1")) << all_reports();
    EXPECT_TRUE(same_rgb(MASTER[0], rgb(254, 10, 0)));
}

TEST_F(ScreenCommands, GreyPalette) {
    MASTER[0] = rgb(255, 0, 0);
    MASTER[1] = rgb(0, 255, 0);
    MASTER[2] = rgb(0, 0, 255);
    MASTER[3] = rgb(255, 255, 255);
    MASTER[255] = rgb(10, 0, 0);
    call(cmdGrey, {20, 10});
    EXPECT_TRUE(same_rgb(MASTER[0], rgb(255, 0, 0))) << "first above last: nothing";
    // Here the ends are held to 0..255 instead of being reported, so entries 0 and 255 both turn
    // grey.
    call(cmdGrey, {-10, 300});
    // The values fit weights of 0.30, 0.59 and 0.11 for red, green and blue: 255 * 0.59 = 150.45
    // gives 150, and 10 * 0.30 = 3 for entry 255.
    const uint8_t greys[] = {76, 150, 28, 255};
    for (int i = 0; i < 4; i++) EXPECT_TRUE(same_rgb(MASTER[i], rgb(greys[i], greys[i], greys[i]))) << i;
    EXPECT_TRUE(same_rgb(MASTER[255], rgb(3, 3, 3)));
}

TEST_F(ScreenCommands, PaletteChangesReachTheScreenOnlyWhenSent) {
    MasterColours second{};
    // The modulo keeps the product free of carries between components: the largest blue is 3 * 79
    // = 237. Entry 40 comes out as 40, 80, 120.
    for (int i = 0; i < 256; i++) second[i] = 0x010203u * (i % 80);
    FixtureGame game;
    game.put("palettes.bin", palettes_bin({fixture_master(), second}));
    game.write_folder(WORKINGDIR);
    // The last valid palette number, so the file's palettes are 0 and 1 and loading 2 is refused.
    GEN[genLastMasterPal] = 1;
    GAM.CURRENT_MASTER_PALETTE = 0;
    // INTPAL is the palette that goes out with the next present.
    INTPAL[40] = rgb(1, 1, 1);
    call(cmdLoadPalette, {1});
    EXPECT_TRUE(same_rgb(MASTER[40], rgb(40, 80, 120)));
    EXPECT_TRUE(same_rgb(INTPAL[40], rgb(1, 1, 1))) << "nothing sent before updatepalette";
    call(cmdUpdatePalette);
    EXPECT_TRUE(same_rgb(INTPAL[40], rgb(40, 80, 120)));

    call(cmdLoadPalette, {2});
    EXPECT_TRUE(same_rgb(MASTER[40], rgb(40, 80, 120))) << "past the last palette: nothing";
    // Resetting reads palette 0 again, because loadpalette did not change CURRENT_MASTER_PALETTE.
    // Like loading, it changes MASTER alone, so INTPAL still has the colours sent before.
    call(cmdResetPalette);
    EXPECT_TRUE(same_rgb(MASTER[40], rgb(40, 200, 215))) << "the game's current palette, not the one loaded";
    EXPECT_TRUE(same_rgb(INTPAL[40], rgb(40, 80, 120)));
    GAM.CURRENT_MASTER_PALETTE = -1;
}

TEST_F(ScreenCommands, FadesPauseTheProfilerAndSettleAPendingFadeIn) {
    // The hook lambdas capture nothing and can reach only variables with static storage. Such
    // variables keep their contents between runs, so both are set afresh below.
    static std::vector<std::string> events;
    static TestBackendState* backend = nullptr;
    events.clear();
    backend = &m.backend();
    SCRIPTPROFILING = true;
    // Each event records how many palettes had been sent at that moment, which places the clock
    // calls relative to the fade's output.
    interpreter_hooks.stop_fibre_timing = [] { events.push_back("stop " + std::to_string(backend->palettes.size())); };
    interpreter_hooks.start_fibre_timing = [] { events.push_back("start " + std::to_string(backend->palettes.size())); };
    const size_t sent = m.backend().palettes.size();

    GAM.NEED_FADE_IN = YES;
    GAM.FADE_IN_SCRIPT_OVERRIDABLE = YES;
    // Fade colours use the same 0..63 scale as writecolor: 63 gives 255, 32 gives 4 * 32 + 3 = 131
    // and 0 stays 0. The last palette sent must have this colour in every entry.
    call(cmdFadeOut, {63, 32, 0});
    const size_t faded = m.backend().palettes.size();
    ASSERT_GT(faded, sent);
    for (const RGBcolor& c : m.backend().palettes.back()) ASSERT_TRUE(same_rgb(c, rgb(255, 131, 0)));
    // The interpreter's own clock calls come around the script; the fade's
    // palettes all go out between the command's stop and start.
    const auto stop = std::find(events.begin(), events.end(), "stop " + std::to_string(sent));
    ASSERT_NE(stop, events.end()) << testing::PrintToString(events);
    // Guards the stop[1] access below, which would read past the end if the stop were the last
    // event.
    ASSERT_NE(stop + 1, events.end());
    EXPECT_EQ(stop[1], "start " + std::to_string(faded));
    EXPECT_EQ(GAM.NEED_FADE_IN, NO) << "an overridable fade-in is cancelled";

    GAM.NEED_FADE_IN = YES;
    GAM.FADE_IN_SCRIPT_OVERRIDABLE = NO;
    call(cmdFadeOut, {0, 0, 0});
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    for (const RGBcolor& c : m.backend().palettes.back()) ASSERT_TRUE(same_rgb(c, rgb(0, 0, 0)));
    call(cmdFadeOut, {INT_MAX, INT_MIN, 1});
    for (const RGBcolor& c : m.backend().palettes.back()) ASSERT_TRUE(same_rgb(c, rgb(255, 0, 7)));

    // The fade itself runs whether or not there is a delay, ending on MASTER's colours; the delay
    // decides only whether the pending request is cleared. The overridable flag is still NO here,
    // so it does not keep fadein from clearing it.
    GAM.FADE_IN_DELAY = 3;
    call(cmdFadeIn);
    EXPECT_EQ(GAM.NEED_FADE_IN, YES) << "a fade-in with a delay stays";
    EXPECT_TRUE(same_rgb(m.backend().palettes.back()[17], MASTER[17]));
    GAM.FADE_IN_DELAY = 0;
    call(cmdFadeIn);
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
}

TEST_F(ScreenCommands, ScreenResolution) {
    GEN[genResolutionX] = 320;
    GEN[genResolutionY] = 200;
    EXPECT_EQ(call(cmdSetResolution, {9, 200}), 0);
    EXPECT_TRUE(reported(4, "setscreenresolution: invalid resolution 9,200 should be in the range of 10,10 to "
                            "1280,960"))
        << all_reports();
    // One value just outside a limit in each case: width above 1280, height below 10, height above
    // 960. With the call above that makes four reports, and the accepted 1280 x 10 adds none, as
    // the limits themselves are valid.
    for (const XYPAIR bad : {XYPAIR{1281, 100}, XYPAIR{100, 9}, XYPAIR{100, 961}}) {
        call(cmdSetResolution, {bad.W, bad.H});
        EXPECT_EQ(GEN[genResolutionX], 320);
    }
    EXPECT_EQ(reports_.size(), 4u);
    call(cmdSetResolution, {1280, 10});
    EXPECT_EQ(GEN[genResolutionX], 1280);
    EXPECT_EQ(GEN[genResolutionY], 10);
    EXPECT_EQ(reports_.size(), 4u);
    // TearDown of this fixture does not touch the resolution words, so the test sets them back
    // itself.
    GEN[genResolutionX] = 320;
    GEN[genResolutionY] = 200;
}

TEST_F(ScreenCommands, AScreenshotIsWrittenAndAnnounced) {
    TempDir here;
    // Declared after the temporary folder, so it is destroyed first, before the folder goes away.
    InFolder in(here.path());
    call(cmdScreenshot);
    std::vector<std::string> files;
    // The command picks the file name, so the test learns it from the folder, and then expects the
    // message to show that name without a path.
    for (const auto& e : std::filesystem::directory_iterator(here.path())) files.push_back(e.path().filename());
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(OVERLAY_MESSAGE, "Saved screenshot " + files[0]);
    EXPECT_TRUE(OVERLAY_MESSAGE_VISIBLE());
}

TEST_F(ScreenCommands, AScreenshotThatCouldNotBeWrittenIsNotAnnounced) {
    TempDir gone;
    InFolder in(gone.path());
    // With its folder gone the screenshot has nowhere to be written. The message is cleared next,
    // since text left from an earlier screenshot would look like an announcement.
    std::filesystem::remove_all(gone.path());
    OVERLAY_MESSAGE.clear();
    call(cmdScreenshot);
    EXPECT_EQ(OVERLAY_MESSAGE, "");
}

TEST_F(ScreenCommands, WallCollision) {
    PASS.DATA[1] = 2;                 // tile (1, 0): a wall on its right side
    PASS.DATA[1 * PASS.WIDE] = 4;     // tile (0, 1): a wall on its bottom side
    // The box's right edge starts at 20 and the wall is at x = 40, so 20 of the 50 pixels are
    // allowed; the y case is the same with the wall at y = 40. Where nothing is in the way, as at
    // 100, 100, the requested step comes back unchanged.
    EXPECT_EQ(call(cmdWallX, {0, 0, 20, 20, 50, 0}), 20);
    EXPECT_EQ(call(cmdWallY, {0, 0, 20, 20, 0, 50}), 20);
    EXPECT_EQ(call(cmdWallX, {0, 0, 20, 20, -30, 0}), 0) << "the map's edge is a wall";
    EXPECT_EQ(call(cmdWallX, {100, 100, 20, 20, 30, -10}), 30);
    EXPECT_EQ(call(cmdWallY, {100, 100, 20, 20, 30, -10}), -10);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_EQ(call(cmdWallX, {0, 0, -1, 20, 50, 0}), 0);
    EXPECT_EQ(call(cmdWallY, {0, 0, 20, -1, 50, 0}), 0);
    EXPECT_TRUE(reported(5, "wallcollisionx: negative width or height not allowed")) << all_reports();
    EXPECT_TRUE(reported(5, "wallcollisiony: negative width or height not allowed")) << all_reports();
    // Script values at the ends of the 32-bit range: the sweep's sums stay
    // in range (UBSan quiet). Held at 2^26 = 67108864, far off the map, the
    // box reaches its next tile boundary (20 px steps: 12 on, 16 back) and
    // stops there, as every edge outside the map is a wall.
    reports_.clear();
    // The box's right edge is at 2^26 + 2^26 = 134217728, 8 past a multiple of 20, which leaves
    // 12. In the y case the height is 0 and the top edge, -67108864, is 16 past a multiple of 20,
    // so it moves back 16.
    EXPECT_EQ(call(cmdWallX, {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX}), 12);
    EXPECT_EQ(call(cmdWallY, {INT32_MIN, INT32_MIN, 0, 0, INT32_MIN, INT32_MIN}), -16);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(ScreenCommands, NearestColour) {
    for (int i = 0; i < 256; i++) MASTER[i] = rgb(static_cast<uint8_t>(i), 0, 0);
    EXPECT_EQ(call(cmdNearest, {100, 0, 0, 0}), 100);
    // Entry 100 matches exactly but lies before the start index, so the closest of 200..255 is
    // returned.
    EXPECT_EQ(call(cmdNearest, {100, 0, 0, 200}), 200) << "from the first index on";
    EXPECT_EQ(call(cmdNearest, {0, 0, 0, 0}), 0);
}

}  // namespace
}  // namespace cmdtest
