// The title screen and the quit dialog, run in-process over the test backend
// with a scripted input schedule (one entry per SETKEYS: the first is the
// flush before the loop). Frames are compared with pages composed here from
// the drawing primitives at the dialog's coordinates.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/yetmore2.h"
#include "gamedata/boxes.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxhooks.h"
#include "graphics/spriteload.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "graphics/text.h"
#include "slices/shapeslices.h"
#include "support/channel_reports.h"
#include "support/modal_sandbox.h"
#include "support/reload_writer.h"

namespace {

using namespace qeltest;

constexpr int SC_LEFT = 75, SC_RIGHT = 77, SC_ENTER = 28, SC_SPACE = 57, SC_ESC = 1;

// ---- The quit dialog -----------------------------------------------------------------------

class QuitDialog : public ModalScreenTest, public ChannelReports {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        GAM.QUIT = NO;
        leader_ = nullptr;
        HEROW[0].SL = nullptr;
        // The fixture has no general.reld: made on this first read, which says so.
        GET_GEN_BOOL("/mouse/mouse_menus");
        take_reports();
    }
    void TearDown() override {
        HEROW[0].SL = nullptr;
        if (leader_) DeleteSlice(leader_);
        GAM.QUIT = NO;
    }
    // A leader whose sprite component is a plain rectangle of colour 77, h high.
    void give_leader(int32_t h) {
        leader_ = NewSliceOfType(slContainer, nullptr, 0);
        leader_->X = 300;  // its own offset, which the dialog ignores
        leader_->Y = 300;
        HEROW[0].SL = leader_;
        Slice* sprite = NewSliceOfType(slRectangle, leader_, -100013);
        sprite->Width = 20;
        sprite->Height = h;
        sprite->Y = 17;  // the dialog sets it to 0
        ChangeRectangleSlice(sprite, -2, 77, 77, BORDERNONE);
    }
    // n frames with the given scancodes held.
    void hold(int n, std::vector<int> keys) {
        for (int i = 0; i < n; i++) m.tick({}, keys);
    }
    // Runs the dialog from the flush on: left held for left_frames frames, then
    // one frame for each of then (a key pressed, 0 none), then the closing flush.
    void answer(int left_frames, std::vector<int> then) {
        GAM.QUIT = NO;
        m.input.schedule.clear();
        m.input.ticks_played = 0;
        m.tick();
        hold(left_frames, {SC_LEFT});
        for (int key : then) m.tick(key ? std::vector<int>{key} : std::vector<int>{});
        m.quiet(1);
        VERIFY_QUIT();
        take_reports();
    }
    // Frames the dialog read input for (without the flushes before and after).
    int frames() const { return m.input.ticks_played - 2; }
    RGBcolor last_palette_colour() { return m.backend().palettes.back()[0]; }

    static inline Slice* leader_ = nullptr;
    // A game open, so that the dialog's setting is read from a folder of the test's own.
    OpenFixtureGame game_{FixtureGame{}};
};

TEST_F(QuitDialog, WalkingPastAQuarterOfTheBoxDecides) {
    struct Case {
        int key;
        bool quits;
    };
    for (const Case c : {Case{SC_LEFT, true}, Case{SC_RIGHT, false}}) {
        GAM.QUIT = NO;
        m.input.ticks_played = 0;
        m.tick();
        hold(20, {c.key});
        VERIFY_QUIT();
        take_reports();
        // 320 wide: box 200, threshold 50, passed after 11 steps of 5, seen in frame 12.
        EXPECT_EQ(frames(), 12) << c.key;
        EXPECT_EQ(GAM.QUIT, c.quits ? YES : NO) << c.key;
        if (c.quits) {
            const RGBcolor fade = MASTER[UILOOK[46]];
            const RGBcolor got = last_palette_colour();
            EXPECT_EQ(got.r, fade.r);
            EXPECT_EQ(got.g, fade.g);
            EXPECT_EQ(got.b, fade.b);
        }
        m.input.schedule.clear();
    }
}

TEST_F(QuitDialog, UseDecidesOncePastATenthOfTheBox) {
    struct Case {
        int left_frames;
        bool quits;
        int frames;
    };
    // Threshold 20: 5 steps are 25 past it, 4 steps only reach it; standing still, use does nothing.
    for (const Case c : {Case{5, true, 6}, Case{4, false, 7}, Case{0, false, 3}}) {
        answer(c.left_frames, {SC_SPACE, 0, SC_ESC});
        EXPECT_EQ(GAM.QUIT, c.quits ? YES : NO) << c.left_frames;
        EXPECT_EQ(frames(), c.frames) << c.left_frames;
        EXPECT_EQ(m.overruns(), 0);
    }
}

TEST_F(QuitDialog, ANarrowScreenNarrowsTheBoxAndItsThresholds) {
    m.backend().variable_resolution = true;
    SET_RESOLUTION(100, 200);
    ASSERT_EQ(VPAGES[VPAGE]->w, 100);
    // Box 94: walking decides past 23 (5 steps), use past 9 (2 steps, not 1).
    answer(10, {});
    EXPECT_EQ(frames(), 6);
    EXPECT_EQ(GAM.QUIT, YES);

    answer(1, {SC_SPACE, SC_ESC});
    EXPECT_EQ(GAM.QUIT, NO);
    answer(2, {SC_SPACE});
    EXPECT_EQ(GAM.QUIT, YES);
    EXPECT_EQ(frames(), 3);
}

// The page of a frame: the screen as it was, the box, the leader's sprite,
// the prompt and the two answers, "Yes" chosen when chosen_yes.
std::vector<uint8_t> composed(const std::vector<uint8_t>& backdrop, int box_h, int ptr2, int sprite_h,
                              bool chosen_yes, int tog) {
    const int32_t page = ALLOCATEPAGE(320, 200);
    Frame* f = VPAGES[page];
    for (int y = 0; y < 200; y++) std::copy_n(&backdrop[y * 320], 320, f->image + y * f->pitch);
    CENTERBOX(160, 95, 200, box_h, 15, page);
    const int sx = 160 + ptr2 - 10, sy = 100 + box_h / 2 - 31;
    for (int y = 0; y < sprite_h; y++)
        for (int x = 0; x < 20; x++)
            if (sy + y >= 0 && sy + y < 200) f->image[(sy + y) * f->pitch + sx + x] = 77;
    EDGEPRINT("Quit Playing?", POS_CENTRE, 100 - box_h / 2 + 1, UILOOK[13], page);
    EDGEPRINT("Yes", 160 - 100 + 10, 96, UILOOK[chosen_yes ? 3 + tog : 1], page);
    EDGEPRINT("No", 160 + 100 - 10 - TEXTWIDTH("No", 1), 96, UILOOK[1], page);
    std::vector<uint8_t> out = ModalSandbox::pixels(page);
    FREEPAGE(page);
    return out;
}

TEST_F(QuitDialog, AFrameShowsTheBoxTheLeaderAndTheAnswers) {
    give_leader(30);  // box height 30 + 22
    m.tick();
    hold(5, {SC_LEFT});
    m.tick({SC_ESC});
    m.quiet(1);
    VERIFY_QUIT();
    EXPECT_EQ(GAM.QUIT, NO);
    ASSERT_GE(m.backend().presents.size(), 5u);
    // Frame 1: 5 to the left, "Yes" not chosen yet; frame 5: 25, chosen, flashing (TOG 1).
    const size_t first = m.backend().presents.size() - 5;
    EXPECT_EQ(m.backend().presents[first].pixels8, composed(backdrop, 52, -5, 30, false, 1));
    EXPECT_EQ(m.backend().presents[first + 4].pixels8, composed(backdrop, 52, -25, 30, true, 1));
    EXPECT_EQ(LookupSlice(-100013, leader_, -1)->Y, 0);
    EXPECT_EQ(ModalSandbox::pages_in_use(), pages);
    expect_quiet();
}

TEST_F(QuitDialog, ALeaderWithoutASpriteIsReportedOnceAndTheBoxIs42High) {
    m.tick();
    hold(2, {});
    m.tick({SC_ESC});
    m.quiet(1);
    VERIFY_QUIT();
    std::vector<std::string> bugs;
    for (const ChannelReport& r : take_reports())
        if (r.channel == "showbug") bugs.push_back(r.msg);
    EXPECT_EQ(bugs, std::vector<std::string>{"verify_quit: null slice"});
    ASSERT_FALSE(m.backend().presents.empty());
    EXPECT_EQ(m.backend().presents.back().pixels8, composed(backdrop, 42, 0, 0, false, 0));
}

// ---- The title screen ----------------------------------------------------------------------

class TitleScreen : public ModalScreenTest, public ChannelReports {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        install_gamedata_gfx_hooks();  // sprites from the game's ".rgfx" lumps
        FixtureGame g;
        g.put_graphics();
        g.put("backdrops.rgfx", reload_bytes(rgfx_document({fixture_pattern_set(0, 1, 32, 20)})));
        g.gen[genNumBackdrops] = 1;
        game_.open(g);
        GEN[genTitle] = 0;
        GEN[genTitleMusic] = 0;
        GAM.NEED_FADE_IN = NO;
        GAM.FADE_IN_DELAY = 0;
    }
    void TearDown() override {
        GAM.NEED_FADE_IN = NO;
    }
    OpenFixtureGame game_;  // puts the sprite loader's hooks back
};

TEST_F(TitleScreen, CancelSaysNoAnyOtherKeyYesAndTheBackdropIsCentred) {
    m.tick();
    m.tick();
    m.tick({SC_ESC});
    EXPECT_FALSE(TITLESCREEN());
    ASSERT_FALSE(m.backend().presents.empty());
    // Pattern set 0's one frame, opaque, centred: (144, 90), 32 x 20, on colour 0.
    std::vector<uint8_t> want(320 * 200, 0);
    for (int y = 0; y < 20; y++)
        for (int x = 0; x < 32; x++) want[(90 + y) * 320 + 144 + x] = static_cast<uint8_t>((x + 2 * y) % 16);
    const std::vector<uint8_t>& got = m.backend().presents.back().pixels8;
    ASSERT_EQ(got.size(), want.size());
    int shown = 0;
    for (size_t i = 0; i < got.size() && shown < 5; i++)
        if (got[i] != want[i]) {
            ADD_FAILURE() << "(" << i % 320 << ", " << i / 320 << "): " << int(got[i]) << " for " << int(want[i]);
            shown++;
        }

    m.input.schedule.clear();
    m.tick();
    m.tick({SC_ENTER});
    EXPECT_TRUE(TITLESCREEN());
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(TitleScreen, KeysBeforeTheQueuedFadeInCountForNothing) {
    GAM.NEED_FADE_IN = YES;
    m.tick();
    m.tick({SC_ENTER});  // ignored; the fade-in follows this frame (and flushes the input)
    m.tick();
    m.tick({SC_ENTER});
    EXPECT_TRUE(TITLESCREEN());
    EXPECT_EQ(m.input.ticks_played, 4);
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
}

// ---- The program's exit --------------------------------------------------------------------

// A failed run's exit logs to the end and leaves its log as it is.
TEST(ProgramExitDeathTest, AFailedExitLogsEndAndKeepsTheLog) {
    GTEST_FLAG_SET(death_test_style, "fast");  // the child writes the parent's log
    qeltest::LogSandbox log;
    EXPECT_EXIT(EXITPROGRAM(false, 1), testing::ExitedWithCode(1), "");
    const std::vector<std::string> lines = qeltest::log_lines(log.log());
    ASSERT_GE(lines.size(), 2u);
    EXPECT_NE(lines[lines.size() - 2].find("Deleting tmpdir"), std::string::npos) << log.log();
    EXPECT_NE(lines.back().find("End."), std::string::npos) << log.log();
    EXPECT_NE(log.log().find("Cleaning up and terminating 1"), std::string::npos);
}

}  // namespace
