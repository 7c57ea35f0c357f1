// String editing: the editor's rules a tick at a time over scripted input,
// the clipboard through the OS layer's in-process clipboard, and the search
// helpers.
#include "ui/stredit.h"

#include <gtest/gtest.h>

#include "backends/backends.h"
#include "foundation/os_posix.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/colormatch.h"
#include "graphics/fonts.h"
#include "slices/slices.h"
#include "support/input_script.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// Checks the text functions that work without a modal loop. The fixture plays one tick of scripted
// input and calls STREDIT once; text and cursor go in by reference, so a sequence of calls carries
// them from tick to tick. Its clipboard goes through two function pointers, which SetUp points at
// the small adapters here and TearDown puts back. The search tests need none of that and call
// their functions directly with 1-based character positions.
char* os_clipboard_text() {
    const std::string text = WIN_GetClipboardText(nullptr);
    // The string dies when the function returns, so the text goes out in a malloc'd buffer that
    // the caller then owns; the extra byte is the terminating zero.
    char* out = static_cast<char*>(malloc(text.size() + 1));
    memcpy(out, text.c_str(), text.size() + 1);
    return out;
}
void os_set_clipboard_text(const char* text) {
    WIN_SetClipboardText(nullptr, text);
}

// Scripted keys and text, and the backend's clipboard slots on the OS
// layer's clipboard (in this process: no display).
class StringEditing : public testing::Test {
  protected:
    void SetUp() override {
        // Saved before the slots are overwritten, or TearDown would put the adapters back instead
        // of the backend's own functions.
        saved_get_ = Io_get_clipboard_text;
        saved_set_ = Io_set_clipboard_text;
        Io_get_clipboard_text = os_clipboard_text;
        Io_set_clipboard_text = os_set_clipboard_text;
        // The clipboard outlives a test, so text left by the one before is cleared.
        WIN_SetClipboardText(nullptr, "");
    }
    void TearDown() override {
        Io_get_clipboard_text = saved_get_;
        Io_set_clipboard_text = saved_set_;
    }
    // One tick of input, then one STREDIT call.
    int32_t edit(const TickInput& t, std::string& s, int32_t& insert, int32_t maxl = 100, int32_t numlines = 0,
                 int32_t line_length = 40) {
        // The tick has to be played first, because STREDIT reads the keys and text of the current
        // tick.
        input.play(t);
        return STREDIT(s, insert, maxl, numlines, line_length);
    }
    // A member, so it is in force before SetUp first touches the clipboard and lasts until after
    // TearDown.
    ScopedEnv no_display{"DISPLAY", nullptr};
    ScriptedInput input;

  private:
    char* (*saved_get_)() = nullptr;
    void (*saved_set_)(const char*) = nullptr;
};

// `press` lists keys that go down in this tick, `hold` the modifiers held meanwhile, and `text`
// the characters typed, which are separate from the keys.
TickInput keys(std::vector<int> press, std::vector<int> hold = {}, std::string text = "") {
    TickInput t;
    t.press = std::move(press);
    t.hold = std::move(hold);
    t.text = std::move(text);
    return t;
}

TEST_F(StringEditing, OneTickAtATime) {
    struct Step {
        TickInput in;
        std::string want;
        int32_t want_insert;
    };
    struct Case {
        const char* what;
        std::string text;
        int32_t insert, maxl, numlines;
        std::vector<Step> steps;
    };
    const std::vector<int> ctrl = {scCtrl};
    // A NUMLINES of 0 makes a one-line field, 5 a multi-line one. Word deletion takes the blanks
    // next to the cursor along with the word: "hello world" with two trailing blanks becomes
    // "hello ", and "  foo bar" becomes " bar". Backspace and Delete in one tick take one
    // character on either side, so "abcd" at 2 gives "ad" at 1. Home at the start of a hard line
    // goes on to the line before, here from 4 to 0.
    const Case cases[] = {
        {"Ctrl+Left by words", "ab cd", 5, 100, 0,
         {{keys({scLeft}, ctrl), "ab cd", 3}, {keys({scLeft}, ctrl), "ab cd", 0}}},
        {"Ctrl+Right by words", "ab cd", 0, 100, 0,
         {{keys({scRight}, ctrl), "ab cd", 3}, {keys({scRight}, ctrl), "ab cd", 5}}},
        {"Alt+Left is word-wise too", "ab cd", 5, 100, 0, {{keys({scLeft}, {scUnfilteredAlt}), "ab cd", 3}}},
        {"plain arrows", "abc", 1, 100, 0,
         {{keys({scLeft}), "abc", 0}, {keys({scLeft}), "abc", 0}, {keys({scRight}), "abc", 1}}},
        {"a negative cursor is the end", "abc", -1, 100, 0, {{keys({}), "abc", 3}}},
        {"Ctrl+Backspace", "hello world  ", 13, 100, 0, {{keys({scBackspace}, ctrl), "hello ", 6}}},
        {"Ctrl+Delete", "  foo bar", 0, 100, 0, {{keys({scDelete}, ctrl), " bar", 0}}},
        {"Backspace and Delete in one tick", "abcd", 2, 100, 0, {{keys({scBackspace, scDelete}), "ad", 1}}},
        {"typing at the cursor", "ad", 1, 100, 0, {{keys({}, {}, "bc"), "abcd", 3}}},
        {"typing at MAXL does nothing", "abcd", 4, 4, 0, {{keys({}, {}, "e"), "abcd", 4}}},
        {"typing is cut at MAXL", "ab", 2, 4, 0, {{keys({}, {}, "cdef"), "abcd", 6}}},
        {"Ctrl+Space types nothing", "ab", 2, 100, 0, {{keys({scSpace}, ctrl, " x"), "ab", 2}}},
        {"one-line Enter types nothing", "ab", 1, 100, 0, {{keys({scEnter}, {}, "x"), "ab", 1}}},
        {"one-line Home and End stay", "abc", 1, 100, 0, {{keys({scHome}), "abc", 1}, {keys({scEnd}), "abc", 1}}},
        {"Ctrl+Home and Ctrl+End move", "abc", 1, 100, 0,
         {{keys({scHome}, ctrl), "abc", 0}, {keys({scEnd}, ctrl), "abc", 3}}},
        {"multi-line empty text", "", 0, 100, 5, {{keys({scDown}), "", 0}, {keys({scUp}), "", 0}}},
        {"multi-line Enter types a line feed", "ab", 1, 100, 5, {{keys({scEnter}), "a\nb", 2}}},
        {"multi-line Home and End keep to the hard line", "one\ntwo\nsix", 5, 100, 5,
         {{keys({scEnd}), "one\ntwo\nsix", 7}, {keys({scHome}), "one\ntwo\nsix", 4},
          {keys({scHome}), "one\ntwo\nsix", 0}}},
    };
    for (const Case& c : cases) {
        // Text and cursor are set once per case; each later step starts from what the step before
        // left.
        std::string s = c.text;
        int32_t insert = c.insert;
        int step = 0;
        for (const Step& st : c.steps) {
            edit(st.in, s, insert, c.maxl, c.numlines);
            EXPECT_EQ(s, st.want) << c.what << ", tick " << step;
            EXPECT_EQ(insert, st.want_insert) << c.what << ", tick " << step;
            step++;
        }
    }
}

TEST_F(StringEditing, LinesOfAMultiLineField) {
    // Wrapped at 10: "the quick" / "brown fox" / "jumps".
    const std::string text = "the quick brown fox jumps";
    struct Case {
        const char* what;
        int32_t insert;
        TickInput in;
        int32_t want_insert, want_line;
    };
    // The wrapped lines start at 0, 10 and 20, and the text ends at 25. Down from 2 keeps column 2
    // and gives 12; Down from 18 wants column 8, but "jumps" has five characters, so the cursor
    // stops at 25. With a NUMLINES of 4, PageDown goes two lines on, from 1 to 21, and PageUp two
    // back, from 24 to 4. A wheel value of 120 is one notch.
    const Case cases[] = {
        {"the line of the cursor", 12, keys({}), 12, 1},
        {"Down keeps the column", 2, keys({scDown}), 12, 1},
        {"Down on the last line goes to the end", 21, keys({scDown}), 25, 3},
        {"Up on line 0 stays on it", 3, keys({scUp}), 3, 0},
        {"a shorter line takes its end", 18, keys({scDown}), 25, 2},
        {"PageDown moves NUMLINES - 2 lines", 1, keys({scPageDown}), 21, 2},
        {"PageUp moves back", 24, keys({scPageUp}), 4, 0},
        {"the wheel moves 3 lines a notch", 0, [] { TickInput t; t.wheel = 120; return t; }(), 25, 3},
    };
    for (const Case& c : cases) {
        std::string s = text;
        int32_t insert = c.insert;
        const int32_t line = edit(c.in, s, insert, 100, 4, 10);
        EXPECT_EQ(s, text) << c.what;
        EXPECT_EQ(insert, c.want_insert) << c.what;
        EXPECT_EQ(line, c.want_line) << c.what;
    }
}

TEST_F(StringEditing, CopyAndPaste) {
    std::string s = "0123456789";
    int32_t insert = 3;
    // Copies the whole text although the cursor stands at 3; there is no selection.
    edit(keys({scC}, {scCtrl}), s, insert);
    EXPECT_EQ(WIN_GetClipboardText(nullptr), "0123456789");
    // A paste longer than MAXL is cut, and replaces the whole text.
    std::string t = "xy";
    insert = 1;
    edit(keys({scV}, {scCtrl}), t, insert, 5);
    EXPECT_EQ(t, "01234");
    EXPECT_EQ(insert, 1);

    // An empty system clipboard gives back the last text copied inside.
    WIN_SetClipboardText(nullptr, "");
    // The fallback text comes from the Ctrl+C at the top of this test, so the order of these parts
    // matters.
    std::string u = "old";
    insert = 0;
    edit(keys({scInsert}, {scLeftShift, scShift}), u, insert);
    EXPECT_EQ(u, "0123456789");

    // The clipboard holds UTF-8; the text is the engine's 8-bit code page.
    std::string e = "\xE9";
    // Ctrl+Insert copies and Shift+Insert pastes, beside Ctrl+C and Ctrl+V. The byte E9 goes out
    // as the two bytes C3 A9, and the paste below turns C3 AF back into the single byte EF.
    insert = 1;
    edit(keys({scInsert}, {scCtrl}), e, insert);
    EXPECT_EQ(WIN_GetClipboardText(nullptr), "\xC3\xA9");
    WIN_SetClipboardText(nullptr, "na\xC3\xAFve");
    std::string f;
    edit(keys({scV}, {scCtrl}), f, insert);
    EXPECT_EQ(f, "na\xEFve");
}

TEST_F(StringEditing, TheGrabberAppendsAfterTheDeleteKeys) {
    struct Case {
        std::string text;
        int32_t maxl;
        TickInput in;
        std::string want;
        bool changed;
    };
    // There is no cursor here: typing goes to the end. In the first case Backspace makes "ab"
    // before "de" is added, which just fits a limit of 4; typing first would have been cut at
    // "abcd" and ended as "abc". The result is true when the text changed, so typing at the limit
    // or deleting from empty text gives false.
    const Case cases[] = {
        {"abc", 4, keys({scBackspace}, {}, "de"), "abde", true},
        {"abcd", 4, keys({}, {}, "e"), "abcd", false},
        {"ab", 3, keys({}, {}, "cdef"), "abc", true},
        {"two words", 20, keys({scBackspace}, {scCtrl}), "two ", true},
        {"", 5, keys({scDelete}), "", false},
    };
    for (const Case& c : cases) {
        std::string s = c.text;
        input.play(c.in);
        EXPECT_EQ(STRGRABBER(s, c.maxl), c.changed) << c.text;
        EXPECT_EQ(s, c.want) << c.text;
    }
}

// ---- Search ------------------------------------------------------------------------------

TEST(IncrementalSearch, NextPreviousAndWrapping) {
    const std::string text = "the cat; THE dog";
    struct Case {
        int32_t charnum, dir, want;
    };
    // Positions count from 1: the matches stand at 1 and 10, whatever their case. Direction 1 and
    // -1 step to the next or previous match and wrap around. Direction 0 stays on a match the
    // cursor is on, as from 1, and otherwise goes to the next one, as from 2 to 10.
    const Case cases[] = {
        {1, 1, 10}, {10, 1, 1}, {1, -1, 10}, {10, -1, 1}, {1, 0, 1}, {2, 0, 10}, {0, 0, 1},
    };
    for (const Case& c : cases) {
        int32_t charnum = c.charnum, y = -7;
        ADVANCE_INCREMENTAL_SEARCH(text, "The", charnum, c.dir, y, nullptr);
        EXPECT_EQ(charnum, c.want) << c.charnum << " " << c.dir;
        EXPECT_EQ(y, 0) << c.charnum << " " << c.dir;
    }
    // A search without a match leaves both the position and the scroll value as they were, hence
    // the odd -7.
    int32_t charnum = 4, y = -7;
    ADVANCE_INCREMENTAL_SEARCH(text, "bird", charnum, 1, y, nullptr);
    EXPECT_EQ(charnum, 4);
    EXPECT_EQ(y, -7);
}

TEST(IncrementalSearch, TheMatchScrollsToItsLine) {
    // At a width of 80 pixels (10 cells of font 0) the second line starts at "three".
    std::vector<int32_t> font(FONT_DATA_WORDS);
    GETDEFAULTFONT(font.data());
    SETFONT(font.data());
    Slice* sl = NewSlice(nullptr);
    sl->Width = 80;
    int32_t charnum = 1, y = -1;
    ADVANCE_INCREMENTAL_SEARCH("one two three", "three", charnum, 1, y, sl);
    // "one two " fills eight of the ten cells, so the five letters of "three" wrap; the match is
    // character 9 and its line lies below 0.
    EXPECT_EQ(charnum, 9);
    EXPECT_GT(y, 0);
    DeleteSlice(sl);
}

TEST(IncrementalSearch, HighlightingMarksEveryMatch) {
    // The palette and the interface colours come first, as the expected tags are built from both.
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    const int32_t col = NEARCOLOR(MASTER, 150, 150, 0);
    const std::string bg = "${KB" + std::to_string(col) + "}";
    const std::string fg = "${K" + std::to_string(UILOOK[3]) + "}";
    int32_t matches = -1;
    // Position 10 is the second match, the current one: it gets the text colour on top of the
    // background, and both are closed after it. The match at 1 gets the background alone.
    EXPECT_EQ(HIGHLIGHT_FOR_INCREMENTAL_SEARCH("the cat; THE dog", "The", 10, matches),
              "${KB" + std::to_string(col) + "}the${KB-1} cat; " + fg + bg + "THE${KB-1}${K-1} dog");
    EXPECT_EQ(matches, 2);
    // The current match's own tag is never searched: a search for a digit
    // of the colour numbers finds only the text's digits.
    const std::string digit = std::to_string(UILOOK[3]).substr(0, 1);
    matches = 0;
    const std::string out = HIGHLIGHT_FOR_INCREMENTAL_SEARCH("a" + digit + "b", digit, 2, matches);
    EXPECT_EQ(matches, 1);
    EXPECT_EQ(out, "a" + fg + bg + digit + "${KB-1}${K-1}b");
    // A position that is no match gets no colour of its own.
    matches = 0;
    EXPECT_EQ(HIGHLIGHT_FOR_INCREMENTAL_SEARCH("xx", "x", 9, matches), bg + "x${KB-1}" + bg + "x${KB-1}");
    EXPECT_EQ(matches, 2);
    // An empty search changes nothing, the count included.
    matches = 5;
    EXPECT_EQ(HIGHLIGHT_FOR_INCREMENTAL_SEARCH("abc", "", 1, matches), "abc");
    EXPECT_EQ(matches, 5);
}

}  // namespace
