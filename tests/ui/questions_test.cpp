// The choice menu and its yes/no form, and the file-name prompt, over the
// per-tick input schedule. Each dialog leaves the screen as it found it.
#include <gtest/gtest.h>

#include "foundation/files.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "ui/dialogs.h"

using namespace qeltest;

namespace {

class Questions : public ModalScreenTest {
  protected:
    void SetUp() override {
        install_question_hooks();
        ModalScreenTest::SetUp();
    }
    // The last frame a choice menu showed before it was cancelled.
    std::vector<uint8_t> shown_with_cursor_on(int32_t item, const std::vector<std::string>& choices) {
        m.quiet(2);
        m.tick({scEsc});
        m.quiet();
        EXPECT_EQ(MULTICHOICE("Pick", choices, item, -1), -1);
        return m.last_present();
    }
};

TEST_F(Questions, YesNoStartsOnItsDefault) {
    struct Case {
        bool defaultval;
        std::vector<int> keys;  // pressed on the second tick
        bool want;
    };
    const Case cases[] = {
        {false, {scEnter}, false}, {true, {scEnter}, true}, {false, {scEsc}, false},
        {false, {scUp, scEnter}, false},  // the confirm acts before the cursor moves
        {true, {scDown}, false},          // then Enter on the third tick
    };
    for (const Case& c : cases) {
        m.quiet(2);  // the state push, and a first drawing
        m.tick(c.keys);
        if (c.keys == std::vector<int>{scDown}) m.tick({scEnter});
        m.quiet();  // the state pop
        EXPECT_EQ(YESNO("Sure?", c.defaultval, false), c.want) << c.defaultval << " " << c.keys.size();
        EXPECT_EQ(m.overruns(), 0);
        expect_screen_restored("yesno");
    }
}

TEST_F(Questions, EscapeValueForClicksOutsideAndRightClicks) {
    const std::vector<std::string> choices = {"One", "Two", "Three"};
    // A right click anywhere.
    m.quiet(2);
    m.tick().buttons = MOUSERIGHT;
    m.tick();
    m.quiet();
    EXPECT_EQ(MULTICHOICE("Pick", choices, 1, -1), -1);
    expect_screen_restored("right click");

    // A left click in a corner, far from the menu.
    m.quiet(2);
    m.tick().mouse = XYPAIR{2, 2};
    m.tick().buttons = MOUSELEFT;
    m.tick();
    m.quiet();
    EXPECT_EQ(MULTICHOICE("Pick", choices, 1, -1), -1);
    expect_screen_restored("left click outside");

    // Confirm and cancel in one tick: the confirm wins.
    m.quiet(2);
    m.tick({scEnter, scEsc});
    m.quiet();
    EXPECT_EQ(MULTICHOICE("Pick", choices, 2, -1), 2);
    expect_screen_restored("both");
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Questions, ALeftReleaseOnTheSelectedItemChoosesIt) {
    const std::vector<std::string> choices = {"One", "Two", "Three"};
    // Where the rows of items 0 and 1 are drawn: what differs between the
    // cursor on one and on the other. Item 1 is the lower half.
    const std::vector<uint8_t> on0 = shown_with_cursor_on(0, choices), on1 = shown_with_cursor_on(1, choices);
    ASSERT_EQ(on0.size(), on1.size());
    int x0 = 9999, y0 = 9999, x1 = -1, y1 = -1;
    for (int i = 0; i < int(on0.size()); i++)
        if (on0[i] != on1[i]) {
            const int x = i % 320, y = i / 320;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    ASSERT_GE(x1, 0);
    const XYPAIR row{(x0 + x1) / 2, y0 + (y1 - y0) * 3 / 4};
    // Below the caption, which is raised 15 pixels above the middle.
    ASSERT_GT(row.Y, 100);
    ASSERT_LT(row.Y, 130);

    m.quiet(2);
    m.tick().mouse = row;
    m.tick().buttons = MOUSELEFT;
    m.tick();
    m.quiet();
    EXPECT_EQ(MULTICHOICE("Pick", choices, 1, -1), 1);
    expect_screen_restored("click");
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Questions, ACaptionTallerThanThePageStillLeavesARow) {
    std::string tall;
    for (int i = 0; i < 40; i++) tall += "line " + std::to_string(i) + "\n";
    m.quiet(2);
    m.tick({scDown});
    m.tick({scEnter});
    m.quiet();
    EXPECT_EQ(MULTICHOICE(tall, {"a", "b"}, 0, -1), 1);
    expect_screen_restored("tall caption");
}

// ---- The file-name prompt ---------------------------------------------------------------

class FileNamePrompt : public Questions {
  protected:
    void SetUp() override {
        Questions::SetUp();
        asked.clear();
        ui_hooks.yesno = [](const std::string& capt, bool, bool) {
            asked.push_back(capt);
            return answer;
        };
        error_hooks.notification = [](const std::string& msg, bool) {
            asked.push_back(msg);
            return int(scSpace);
        };
    }
    TempDir dir;
    static inline std::vector<std::string> asked;
    static inline bool answer = true;
};

TEST_F(FileNamePrompt, TypedNameInTheFolder) {
    std::string folder = dir.path().string();
    m.tick({}, {}, "no");
    m.tick({}, {}, "tes");
    m.tick({scEnter});
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help"), folder + "/notes");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_TRUE(asked.empty());

    // The default fills the name in; characters no file name may hold go.
    m.tick({scEnter});
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help", "a/b"), folder + "/ab");
    // An empty name and Enter does nothing; cancel gives "".
    m.tick({scEnter});
    m.tick({scEsc});
    m.quiet();  // text input off
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help"), "");
    // A file path given as the folder means the file's folder.
    write_file(dir.file("other.bin"), std::string_view("x"));
    std::string file_given = dir.file("other.bin");
    m.tick({}, {}, "n");
    m.tick({scEnter});
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", file_given, "help"), folder + "/n");
}

TEST_F(FileNamePrompt, AnExistingFile) {
    std::string folder = dir.path().string();
    write_file(dir.file("notes.txt"), std::string_view("old"));
    // Overwriting off: the notice, and the prompt stays open.
    m.tick({}, {}, "notes");
    m.tick({scEnter});
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help", "", false), "");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "notes.txt already exists");

    // Overwriting on: asked, and the path given on Yes.
    asked.clear();
    m.tick({}, {}, "notes");
    m.tick({scEnter});
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help"), folder + "/notes");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "That already exists, overwrite?");
    answer = false;
    m.tick({}, {}, "notes");
    m.tick({scEnter});
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help"), "");
    answer = true;
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(FileNamePrompt, TabPicksAWritableFolder) {
    std::string folder = dir.path().string();
    static std::string picked;
    picked = dir.path().string() + "/sub";
    std::filesystem::create_directory(picked);
    ui_hooks.browse = [](int32_t filetype, std::string&, const std::string&, const std::string& helpkey,
                         bool) -> std::string {
        EXPECT_EQ(filetype, 10);
        EXPECT_EQ(helpkey, "browse_for_folder");
        return picked;
    };
    m.tick({scTab});
    m.tick({}, {}, "x");
    m.tick({scEnter});
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", folder, "help"), picked + "/x");
    EXPECT_EQ(folder, picked);
    // A folder that does not exist is ignored.
    picked = dir.path().string() + "/missing";
    std::string start = dir.path().string();
    m.tick({scTab});
    m.tick({}, {}, "y");
    m.tick({scEnter});
    EXPECT_EQ(INPUTFILENAME("Export to?", ".txt", start, "help"), dir.path().string() + "/y");
}

}  // namespace
