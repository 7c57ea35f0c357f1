// The help viewer and help files, in a temporary documents folder: loading
// and saving pages, the viewer's dead keys, the incremental search and its
// footers, editing and the save question (answered through the choice seam).
#include "ui/helpviewer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "foundation/folders.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "gamedata/textformat.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "support/scoped.h"
#include "ui/dialogs.h"
#include "ui/helpviewer_internal.h"
#include "ui/modalseams.h"
#include "ui/stredit.h"

using namespace qeltest;

namespace {

class Help : public testing::Test {
  protected:
    void SetUp() override {
        install_dialog_hooks();
        saved_docs_ = DOCUMENTS_DIR;
        DOCUMENTS_DIR = home.path().string();
        asked.clear();
        answer = 0;
        quit_while_asked = false;
        ui_hooks.multichoice = [](const std::string& capt, const std::vector<std::string>& choices, int32_t,
                                  int32_t, const std::string&, bool, const std::string&) {
            asked.push_back(capt);
            EXPECT_EQ(choices, (std::vector<std::string>{"Yes", "No"}));
            if (quit_while_asked) SETQUITFLAG(true);
            return answer;
        };
        ui_hooks.pop_warning = [](const std::string& msg, bool) { asked.push_back(msg); };
    }
    void TearDown() override {
        DOCUMENTS_DIR = saved_docs_;
        SETQUITFLAG(false);
    }
    std::string help_dir() const { return home.file("qelhelp"); }
    void put_page(const std::string& key, const std::string& text) {
        std::filesystem::create_directories(help_dir());
        write_file(help_dir() + "/" + key + ".txt", std::string_view(text));
    }
    // One tick of the viewer after this input.
    bool step(HelpViewer& v, std::vector<int> press, std::vector<int> hold = {}, std::string text = "") {
        TickInput t;
        t.press = std::move(press);
        t.hold = std::move(hold);
        t.text = std::move(text);
        m.input.play(t, 17, true);
        return v.step();
    }

    // Ctrl+E, then the text becomes "a\nb  \n\n", then cancel: what the tick gave.
    bool edit_and_cancel(HelpViewer& v) {
        step(v, {scE}, {scCtrl});
        EXPECT_TRUE(v.editing);
        step(v, {scEnd}, {scCtrl});
        step(v, {}, {}, "b  ");
        step(v, {scEnter});
        step(v, {scEnter});
        EXPECT_EQ(v.help_str, "a\nb  \n\n");
        return step(v, {scEsc});
    }

    ModalSandbox m;
    TempDir home;
    ScopedEnv home_env{"HOME", home.path().c_str()};
    static inline std::vector<std::string> asked;
    static inline int32_t answer = 0;
    static inline bool quit_while_asked = false;

  private:
    std::string saved_docs_;
};

TEST_F(Help, PagesLoadAndSave) {
    EXPECT_EQ(LOAD_HELP_FILE("nokey"), "No help found for \"nokey\"");
    put_page("two", "first\r\nsecond");
    EXPECT_EQ(LOAD_HELP_FILE("two"), "first\nsecond\n");
    // Saved with LF ends and without trailing blanks.
    SAVE_HELP_FILE("k", "a\nb  \n\n");
    EXPECT_EQ(read_text(help_dir() + "/k.txt"), "a\nb\n");
    EXPECT_EQ(LOAD_HELP_FILE("k"), "a\nb\n");
    // A shorter page replaces a longer one whole.
    SAVE_HELP_FILE("k", "c");
    EXPECT_EQ(read_text(help_dir() + "/k.txt"), "c\n");
}

TEST_F(Help, F6EditsTheViewersOwnSlicesWhichAreKeptFromDeletion) {
    put_page("k", "Some help");
    qeltest::ScopedHooks<ModalHooks> saved{modal_hooks};
    static std::vector<std::string> calls;
    static Slice* edited = nullptr;
    calls.clear();
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        edited = root;
        calls.push_back(std::to_string(group) + " '" + file + "' " + (recursive ? "recursive" : "-") + " " +
                        (privileged ? "privileged" : "-"));
    };
    HelpViewer v("k");
    v.deadkeys = 0;
    EXPECT_TRUE(step(v, {64}));
    EXPECT_EQ(calls, std::vector<std::string>{"-1 '' - -"});
    EXPECT_EQ(edited, v.root);
    // The viewer keeps pointers to its slices: none may be deleted by an
    // editor that is not privileged.
    int slices = 0;
    for (Slice* sl = v.root; sl; sl = NextDescendent(sl, v.root), slices++)
        EXPECT_NE(sl->Protect, NO) << SLICETYPENAME(sl) << " " << slices;
    EXPECT_GE(slices, 8);
}

TEST_F(Help, KeysAreDeadWhileTheViewerSlidesIn) {
    put_page("k", "Some help");
    m.quiet();  // the state push
    for (int i = 0; i < 25; i++) m.tick({scEsc});
    m.tick({scEsc});
    m.quiet(2);  // text input off, the state pop
    SHOW_HELP("k");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(m.input.ticks_played, 29);
}

TEST_F(Help, TypingSearchesAndTheChordsWrap) {
    put_page("k", "the cat sat; a CAT");
    HelpViewer v("k");
    v.deadkeys = 0;
    const int32_t& at = v.text->TextData()->Insert;
    EXPECT_EQ(v.footerstring, "Type to search");
    ASSERT_TRUE(step(v, {}, {}, "cat"));
    EXPECT_EQ(v.searchstring, "cat");
    EXPECT_EQ(at, 5);
    EXPECT_EQ(v.footerstring, "Search: " + FGTAG(UILOOK[13], BGTAG(SEARCH_HIGHLIGHT_COLOR(), "cat")));
    EXPECT_EQ(v.footerstring2, "Ctrl+S: next (2 matches)");
    // Typed text under Ctrl is not searched for.
    step(v, {}, {scCtrl}, "x");
    EXPECT_EQ(v.searchstring, "cat");
    struct Move {
        int key;
        int32_t want;
    };
    const Move moves[] = {{scS, 16}, {scS, 5}, {scR, 16}, {scR, 5}, {scR, 16}};
    for (const Move& mv : moves) {
        step(v, {mv.key}, {scCtrl});
        EXPECT_EQ(at, mv.want) << mv.key;
    }
    EXPECT_EQ(v.footerstring2, "Ctrl+S: next (2 matches)");
    // The first cancel clears the search, the second leaves without asking.
    EXPECT_TRUE(step(v, {scEsc}));
    EXPECT_EQ(v.searchstring, "");
    EXPECT_EQ(v.footerstring, "Type to search");
    EXPECT_EQ(v.footerstring2, "");
    EXPECT_FALSE(step(v, {scEsc}));
    EXPECT_TRUE(asked.empty());
}

TEST_F(Help, LeavingAfterAnEditAsksToSave) {
    struct Case {
        int32_t answer;
        bool quit;
        bool leaves;
        const char* file;
    };
    const Case cases[] = {
        {0, false, true, "a\nb\n"},  // Yes
        {1, false, true, "a"},       // No: the file as it was
        {-1, false, false, "a"},     // cancelled: editing goes on
        {0, true, true, "a"},        // a quit request while asked counts as No
    };
    for (const Case& c : cases) {
        put_page("k", "a");
        asked.clear();
        answer = c.answer;
        quit_while_asked = c.quit;
        HelpViewer v("k");
        v.deadkeys = 0;
        EXPECT_EQ(edit_and_cancel(v), !c.leaves) << c.answer;
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(asked[0], "Save changes to help for \"k\"?");
        EXPECT_EQ(read_text(help_dir() + "/k.txt"), c.file) << c.answer;
        // The quit request stays pending.
        EXPECT_EQ(GETQUITFLAG(), c.quit);
        SETQUITFLAG(false);
    }
}

TEST_F(Help, AnUnwritableHelpFolderRefusesEditing) {
    // No copy in the documents folder, and none beside the test program.
    HelpViewer v("k");
    v.deadkeys = 0;
    step(v, {scE}, {scCtrl});
    EXPECT_FALSE(v.editing);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Your \"" + GET_HELP_DIR("") + "\" folder is not writable. Try making a copy of it at \"" +
                            home.path().string() + "/qelhelp\"");
}

}  // namespace

// Every message that sends the player to a page of "qelhelp/" names a page
// that is there (the build copies the folder beside the program).
TEST(HelpPages, EveryPageAMessageNamesExists) {
    namespace fs = std::filesystem;
    const fs::path root = fs::path(QEL_TEST_SOURCE_DIR).parent_path();
    const std::string prefix = "qelhelp/";
    int pages = 0;
    for (const auto& entry : fs::recursive_directory_iterator(root / "src")) {
        if (entry.path().extension() != ".cpp" && entry.path().extension() != ".h") continue;
        const std::string source = read_text(entry.path().string());
        for (size_t at = source.find(prefix); at != std::string::npos; at = source.find(prefix, at + 1)) {
            // A page's name: letters, digits and "_", then ".txt".
            size_t end = at + prefix.size();
            while (end < source.size() && (std::isalnum(static_cast<unsigned char>(source[end])) || source[end] == '_'))
                ++end;
            if (source.compare(end, 4, ".txt") != 0) continue;
            const std::string page = source.substr(at + prefix.size(), end + 4 - at - prefix.size());
            ++pages;
            EXPECT_TRUE(fs::is_regular_file(root / "qelhelp" / page)) << entry.path() << " names " << page;
        }
    }
    EXPECT_GT(pages, 0) << "no message names a help page: the search is broken";
}
