// The modal text editor over the input schedule, with the questions, the
// file prompt and the file browser answered through their seams; export and
// import in a temporary folder.
#include <gtest/gtest.h>

#include "foundation/errors.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "ui/dialogs.h"
#include "ui/stredit.h"

using namespace qeltest;

namespace {

// Scripts the modal editor from outside: a test queues ticks on the sandbox, then makes the
// blocking call, which plays them and returns. SetUp puts recorders into the UI and error hooks;
// they log what they were asked as strings in the shared `calls` and answer from `answer`,
// `file_name` and `browsed`. The tests then compare that log with the returned text, the files
// written or the screen. What the hooks should answer has to be set before the call, since nothing
// can step in while it runs.
constexpr int scF2 = 60, scF3 = 61;

class TextEditor : public testing::Test {
  protected:
    void SetUp() override {
        install_dialog_hooks();
        // Static members outlive a test, so the log and the answer start afresh here; `file_name`
        // and `browsed` keep their last value until a test assigns them.
        calls.clear();
        answer = 0;
        vis = GETVISPAGE();
        ModalSandbox::paint_backdrop(vis);
        backdrop = ModalSandbox::pixels(vis);
        ui_hooks.show_help = [](const std::string& key) { calls.push_back("help " + key); };
        ui_hooks.multichoice = [](const std::string& capt, const std::vector<std::string>&, int32_t, int32_t,
                                  const std::string&, bool, const std::string&) {
            // Pushed before the return below counts the log, so the eleventh entry is the first to
            // get 1 whatever `answer` holds.
            calls.push_back(capt);
            // A loop that keeps asking would never end otherwise.
            return calls.size() > 10 ? 1 : answer;
        };
        ui_hooks.yesno = [](const std::string& capt, bool, bool) {
            calls.push_back(capt);
            // One `answer` drives both kinds of question: 0 is yes here, while 1 and -1 both come
            // out as false.
            return answer == 0;
        };
        ui_hooks.inputfilename = [](const std::string& query, const std::string& ext, std::string&,
                                    const std::string& helpkey, const std::string&, bool) {
            calls.push_back("name " + query + " " + ext + " " + helpkey);
            return file_name;
        };
        ui_hooks.browse = [](int32_t kind, std::string&, const std::string& mask, const std::string& helpkey,
                             bool) {
            calls.push_back("browse " + std::to_string(kind) + " " + mask + " " + helpkey);
            return browsed;
        };
        error_hooks.notification = [](const std::string& msg, bool) {
            calls.push_back("notice " + msg);
            return int32_t(scSpace);
        };
    }
    ModalSandbox m;
    TempDir dir;
    int32_t vis = 0;
    std::vector<uint8_t> backdrop;
    // Static because the hooks are lambdas without captures, which cannot reach members of the
    // fixture object.
    static inline std::vector<std::string> calls;
    static inline int32_t answer = 0;
    static inline std::string file_name, browsed;
};

TEST_F(TextEditor, TheFunctionKeysWaitTwentyFiveTicks) {
    file_name = browsed = "";
    for (int i = 0; i < 25; i++) m.tick({scF1, scF2, scF3});
    // The 26th tick is the first that counts. Its three keys act in the order F1, F2, F3, and the
    // exact log below shows that the 25 ticks before it asked nothing.
    m.tick({scF1, scF2, scF3});
    m.tick({scEsc});
    m.quiet();  // text input off
    EXPECT_EQ(MULTILINE_STRING_EDITOR("", "texthelp"), "");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{
                         "help texthelp",
                         "name Name of text file to export to? .txt export_string_to_file",
                         "browse 0 *.txt import_string_from_file",
                     }));
    EXPECT_EQ(ModalSandbox::pixels(vis), backdrop);
}

TEST_F(TextEditor, CancellingAfterAnEditAsks) {
    struct Case {
        int32_t answer;
        bool prompt;
        const char* want;
        size_t questions;
    };
    // The typed "x" lands in front of "orig", so the cursor starts at 0.
    const Case cases[] = {
        {1, true, "orig", 1},    // "No": the original
        {0, true, "xorig", 1},   // "Yes": the edit
        {0, false, "xorig", 0},  // not asked
    };
    for (const Case& c : cases) {
        calls.clear();
        answer = c.answer;
        m.tick({}, {}, "x");
        m.tick({scEsc});
        m.quiet();
        EXPECT_EQ(MULTILINE_STRING_EDITOR("orig", "", c.prompt), c.want) << c.answer;
        ASSERT_EQ(calls.size(), c.questions);
        if (c.questions) {
            EXPECT_EQ(calls[0], "Keep changes to this text?");
        }
    }
    // Cancelling the question goes on editing; unchanged text leaves unasked.
    calls.clear();
    answer = -1;
    m.tick({}, {}, "x");
    m.tick({scEsc});
    // Takes the "x" out again, so the text equals the original and the second Esc leaves without a
    // second question: one entry in the log, not two.
    m.tick({scBackspace});
    m.tick({scEsc});
    m.quiet();
    EXPECT_EQ(MULTILINE_STRING_EDITOR("orig", ""), "orig");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(TextEditor, ExportWritesCrlfLines) {
    file_name = dir.file("out");
    EXPORT_STRING_TO_FILE("a\nb");
    // The line feed becomes 0D 0A and no line end is added after the last line: three characters
    // give four bytes.
    EXPECT_EQ(read_file(dir.file("out.txt")), (std::vector<uint8_t>{0x61, 0x0D, 0x0A, 0x62}));
    ASSERT_EQ(calls.size(), 2u);
    // The notice of VISIBLE_DEBUG, which adds its own line.
    const std::string told = "notice Successfully wrote the text to \"" + dir.file("out.txt") + "\"\n";
    EXPECT_EQ(calls[1].substr(0, told.size()), told);

    // An existing file and "No": left as it was.
    calls.clear();
    answer = 1;
    EXPORT_STRING_TO_FILE("other");
    // Still the four bytes of the first export; "other" would have made five.
    EXPECT_EQ(read_file(dir.file("out.txt")).size(), 4u);
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1], "\"" + dir.file("out.txt") + "\" already exists. Do you want to overwrite it?");

    // A name given up on writes nothing.
    calls.clear();
    file_name = "";
    EXPORT_STRING_TO_FILE("x");
    EXPECT_EQ(calls.size(), 1u);
}

TEST_F(TextEditor, ImportAppendsOrReplaces) {
    write_file(dir.file("in.txt"), std::string_view("l1\r\nl2"));
    browsed = dir.file("in.txt");
    struct Case {
        const char* before;
        int32_t answer;
        const char* after;
    };
    // The file's CRLF becomes a line feed, and its last line gets one though the file has none.
    // Appending puts a line feed after "old" first. The 5 in the last case is never used, as empty
    // text raises no question.
    const Case cases[] = {
        {"old", 0, "old\nl1\nl2\n"}, {"old", 1, "l1\nl2\n"}, {"old", -1, "old"}, {"", 5, "l1\nl2\n"},
    };
    for (const Case& c : cases) {
        calls.clear();
        answer = c.answer;
        std::string s = c.before;
        IMPORT_STRING_FROM_FILE(s);
        EXPECT_EQ(s, c.after) << c.before << " " << c.answer;
        // Asked only when there is text to keep.
        EXPECT_EQ(calls.empty() ? "" : calls[0],
                  *c.before ? "Do you want to append to the text or replace it?" : "browse 0 *.txt import_string_from_file");
    }
}

}  // namespace
