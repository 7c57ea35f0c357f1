// The warning that slides in and the string prompt laid out from the shipped
// "prompt_for_string.slice" (and from layouts written by the fixture toolkit),
// over the per-tick input schedule.
#include <gtest/gtest.h>

#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "foundation/folders.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "support/reload_writer.h"
#include "support/scoped.h"
#include "ui/dialogs.h"
#include "ui/modalseams.h"

using namespace qeltest;

namespace {

class SliceDialogs : public ModalScreenTest {
  protected:
    void SetUp() override {
        install_dialog_hooks();
        ModalScreenTest::SetUp();
    }
    // Whether the last present differs from the backdrop at (x, y).
    bool drawn_at(int x, int y) {
        const std::vector<uint8_t> shown = m.last_present();
        return !shown.empty() && shown[y * 320 + x] != backdrop[y * 320 + x];
    }
};

TEST_F(SliceDialogs, TheWarningIgnoresKeysForFifteenTicks) {
    for (int i = 0; i < 15; i++) m.tick({scSpace, scEsc});
    m.tick({scSpace});
    POP_WARNING("Careful!\nThis cannot be undone.");
    EXPECT_EQ(m.input.ticks_played, 16);
    EXPECT_EQ(m.overruns(), 0);
    expect_screen_restored("pop_warning");
}

TEST_F(SliceDialogs, TheWarningSlidesUpIntoTheMiddle) {
    // After 20 ticks the box stands centred: its 280 x 160 pixels cover the
    // middle, not the top rows.
    m.quiet(20);
    m.tick({scEnter});
    POP_WARNING("Middle");
    EXPECT_EQ(m.overruns(), 0);
    // Some frame shows it settled: 280 x 160 pixels from (20, 20); none shows
    // it above that.
    bool settled = false;
    for (const auto& present : m.backend().presents) {
        const std::vector<uint8_t>& p = present.pixels8;
        auto drawn = [&](int x, int y) { return p[y * 320 + x] != backdrop[y * 320 + x]; };
        EXPECT_FALSE(drawn(160, 19));
        if (drawn(160, 20) && drawn(20, 100) && drawn(299, 179) && !drawn(19, 100) && !drawn(300, 100) &&
            !drawn(160, 180))
            settled = true;
    }
    EXPECT_TRUE(settled);
    expect_screen_restored("slid");
}

TEST_F(SliceDialogs, AnAutoquitWarningClosesWhenTheWindowLosesFocus) {
    m.input.window.focused = 0;
    m.tick();
    POP_WARNING("Gone soon", true);
    EXPECT_EQ(m.input.ticks_played, 1);
    EXPECT_EQ(m.overruns(), 0);
    expect_screen_restored("autoquit");
}

TEST_F(SliceDialogs, TheShippedLayoutHoldsBothCodes) {
    const std::string file = FINDDATAFILE("prompt_for_string.slice");
    ASSERT_FALSE(file.empty());
    // The data file is what its script writes.
    TempDir dir;
    ASSERT_EQ(run_tool({"python3", QEL_TEST_SOURCE_DIR "/../scripts/make_prompt_for_string.py",
                        dir.file("made.slice")}),
              0);
    EXPECT_EQ(read_file(dir.file("made.slice")), read_file(file));
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(root, file);
    EXPECT_NE(LookupSlice(-301, root, -1), nullptr);
    Slice* text = LookupSlice(-300, root, slText);
    EXPECT_NE(text, nullptr);
    DeleteSlice(root);
}

TEST_F(SliceDialogs, PromptConfirmedOrCancelled) {
    std::string s = "old";
    for (int i = 0; i < 3; i++) m.tick({scBackspace});
    m.tick({}, {}, "abc");
    m.tick({scEnter});
    m.quiet();  // text input off
    EXPECT_TRUE(PROMPT_FOR_STRING(s, "Name?", 10));
    EXPECT_EQ(s, "abc");
    expect_screen_restored("confirmed");

    m.tick({}, {}, "xyz");
    m.tick({scEsc});
    m.quiet();
    EXPECT_FALSE(PROMPT_FOR_STRING(s, "Name?", 10));
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(m.overruns(), 0);
    expect_screen_restored("cancelled");
    EXPECT_EQ(m.log.log().find("missing"), std::string::npos) << m.log.log();
}

TEST_F(SliceDialogs, ThePromptGrowsWithItsText) {
    // 300 pixels wide, centred, for a short text: the page's edges stay.
    std::string s = "abc";
    m.quiet();
    m.tick({scEsc});
    m.quiet();
    PROMPT_FOR_STRING(s, "Name?", 60);
    EXPECT_TRUE(drawn_at(160, 100));
    EXPECT_TRUE(drawn_at(15, 100));
    EXPECT_FALSE(drawn_at(5, 100));
    // 40 characters want 378 pixels: the screen's width.
    s = std::string(40, 'w');
    m.quiet();
    m.tick({scEsc});
    m.quiet();
    PROMPT_FOR_STRING(s, "Name?", 60);
    EXPECT_TRUE(drawn_at(1, 100));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(SliceDialogs, ALayoutWithoutTheCaptionStillWorks) {
    // A layout of one Text slice with code -300 and nothing else.
    TempDir dir;
    ReloadNode text("");
    text.add(ReloadNode("lookup").integer(-300))
        .add(ReloadNode("w").integer(8))
        .add(ReloadNode("h").integer(10))
        .add(ReloadNode("vis").integer(-1))
        .add(ReloadNode("type").text("Text"))
        .add(ReloadNode("s").text(""));
    ReloadNode root("");
    root.add(ReloadNode("w").integer(300))
        .add(ReloadNode("h").integer(20))
        .add(ReloadNode("vis").integer(-1))
        .add(ReloadNode("type").text("Container"))
        .add(ReloadNode("children").add(text));
    write_reload(dir.file("prompt_for_string.slice"), root);
    InFolder here(dir.path());

    std::string s;
    m.tick({}, {}, "abc");
    m.tick({scEnter});
    m.quiet();
    EXPECT_TRUE(PROMPT_FOR_STRING(s, "Name?", 10));
    EXPECT_EQ(s, "abc");
    EXPECT_NE(m.log.log().find("Builtin slice collection missing any slice with lookup code -301"),
              std::string::npos)
        << m.log.log();
    EXPECT_EQ(m.log.log().find("lookup code -300"), std::string::npos);
    expect_screen_restored("no caption");
}

TEST_F(SliceDialogs, F6EditsThePromptsLayoutAndThePromptFindsItsPartsAgain) {
    qeltest::ScopedHooks<ModalHooks> saved{modal_hooks};
    struct Call {
        Slice* root;
        int32_t group;
        std::string file;
        bool recursive, privileged;
    };
    static std::vector<Call> calls;
    calls.clear();
    // The author deletes the text slice and the caption, as a privileged editor may.
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        calls.push_back({root, group, file, recursive, privileged});
        for (int32_t code : {-300, -301})
            while (Slice* sl = LookupSlice(code, root, -1)) DeleteSlice(sl);
    };
    std::string s;
    m.tick({64});
    m.tick({}, {}, "abc");
    m.tick({scEnter});
    m.quiet();
    EXPECT_TRUE(PROMPT_FOR_STRING(s, "Name?", 10));
    EXPECT_EQ(s, "abc") << "typed into the text slice made in place of the deleted one";
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0].root, nullptr);
    EXPECT_EQ(calls[0].group, -1);
    EXPECT_EQ(calls[0].file, FINDDATAFILE("prompt_for_string.slice")) << "the file the layout came from";
    EXPECT_FALSE(calls[0].recursive);
    EXPECT_TRUE(calls[0].privileged);
    EXPECT_EQ(m.overruns(), 0);
}

}  // namespace
