// The tag debugger over a 320 x 200 page: its rows against a page composed
// from the rules, and its keys, one call a frame.
#include <gtest/gtest.h>

#include "game/moresubs.h"
#include "gamedata/general.h"
#include "gamedata/levels.h"
#include "gamedata/masterpal.h"
#include "graphics/colormatch.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "tools/tagdebugger.h"
#include "ui/menus.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;
using qeltest::FixtureGame;

// TAGDISPLAY draws straight onto the page it is given, so each test runs single frames and
// compares all pixels with a page composed by hand.
class TagList : public DebugToolsTest {
  protected:
    // Tag 2 "Door open", tag 3 "Hidden", which item 1 sets while carried;
    // word 56 (the last named tag) is 3.
    FixtureGame make_game() override {
        FixtureGame g;
        g.gen[genLastTagName] = 3;
        g.gen[genLastItem] = 1;
        g.record(FixtureGame::Def::tmn, 2).chars(0, "Door open");
        g.record(FixtureGame::Def::tmn, 3).chars(0, "Hidden");
        // Word 75 of item 1 names tag 3, which is what earns that tag its "[AUTOSET]" mark.
        g.record(FixtureGame::Def::itm, 1).word(75, 3);
        return g;
    }
    void SetUp() override {
        DebugToolsTest::SetUp();
        // Runs after the base SetUp because it gathers the automatic tags from the game's records,
        // which have to be in place.
        LOAD_SPECIAL_TAG_CACHES();
        // The menu state is global and carries the cursor from frame to frame, so it is reset on
        // both sides of a test.
        tagdisplay_state() = MENUSTATE{};
        TAG.fill(0);
        page_ = ALLOCATEPAGE(320, 200);
        CLEARPAGE(page_, 0);
    }
    void TearDown() override {
        FREEPAGE(page_);
        TAG.fill(0);
        tagdisplay_state() = MENUSTATE{};
        DebugToolsTest::TearDown();
    }
    // One frame of the overlay with these keys.
    void frame(std::vector<int> press = {}, std::vector<int> hold = {}) {
        TickInput t;
        t.press = std::move(press);
        t.hold = std::move(hold);
        m.input.play(t);
        TAGDISPLAY(page_);
    }
    // The page the rules give for these rows from `top`, the cursor on `pt`.
    std::vector<uint8_t> composed(const std::vector<std::string>& rows, const std::vector<bool>& set, int top,
                                  int pt) {
        const int32_t p = ALLOCATEPAGE(320, 200);
        CLEARPAGE(p, 0);
        const std::string help = "To scroll:\n+/-/pgup/down\nTAB to toggle\nF4 expand/quit";
        // The box is measured from the whole help text, while its lines are printed one by one
        // below to align each to the right edge.
        const XYPAIR hs = TEXTSIZE(help, 320, 1, true, p);
        FUZZYRECT(320 - hs.X, 0, hs.X, hs.Y, UILOOK[14], p, 50);
        const int lineh = LINEHEIGHT(1);
        int y = 0;
        for (const char* line : {"To scroll:", "+/-/pgup/down", "TAB to toggle", "F4 expand/quit"}) {
            WRAPPRINT(line, 320 - TEXTWIDTH(line, 1), y, UILOOK[1], p, 320, true, 1);
            y += lineh;
        }
        // The shaded boxes blend with what is already on the page, so they must be drawn before
        // the text that lies on them.
        FUZZYRECT(0, 0, 208, static_cast<int32_t>(rows.size()) * lineh, UILOOK[14], p, 50);
        const int32_t col0 = NEARCOLOR(MASTER, 140, 140, 140), col1 = NEARCOLOR(MASTER, 230, 230, 230);
        for (size_t i = 0; i < rows.size(); i++) {
            EDGEPRINT(rows[i], 8, static_cast<int32_t>(i) * lineh, set[i] ? col1 : col0, p);
            // The arrow belongs to the row whose tag number, top plus its place on the page,
            // equals the cursor.
            if (top + static_cast<int>(i) == pt) EDGEPRINT(std::string(1, char(26)), 0, int(i) * lineh, UILOOK[13], p);
        }
        std::vector<uint8_t> out = qeltest::ModalSandbox::pixels(p);
        FREEPAGE(p);
        return out;
    }
    std::vector<uint8_t> shown() const { return qeltest::ModalSandbox::pixels(page_); }
    int32_t page_ = 0;
};

TEST_F(TagList, SevenRowsWithNamesSignsAndMarks) {
    GAM.DEBUG_SHOWTAGS = 1;
    SETTAG(2, YES);
    frame();
    // Tag 4 is one past the last named tag, 3, and carries the notice; later rows have only number
    // and sign.
    const std::vector<std::string> rows = {"0 -Reserved Tag",      "1 -Reserved Tag", "2 +Door open",
                                           "3 -Hidden [AUTOSET]", "4 -[NO MORE NAMED TAGS]", "5 -", "6 -"};
    EXPECT_EQ(shown(), composed(rows, {false, false, true, false, false, false, false}, 0, 0));
}

TEST_F(TagList, TheExpandedListFillsTheHeight) {
    GAM.DEBUG_SHOWTAGS = 2;
    frame();
    const int lineh = LINEHEIGHT(1);
    EXPECT_EQ(tagdisplay_state().SIZE, 200 / lineh - 1);
    std::vector<std::string> rows = {"0 -Reserved Tag", "1 -Reserved Tag", "2 -Door open", "3 -Hidden [AUTOSET]",
                                     "4 -[NO MORE NAMED TAGS]"};
    while (static_cast<int>(rows.size()) < 200 / lineh) rows.push_back(std::to_string(rows.size()) + " -");
    EXPECT_EQ(shown(), composed(rows, std::vector<bool>(rows.size(), false), 0, 0));
}

TEST_F(TagList, TheKeysMoveSetClearAndToggle) {
    GAM.DEBUG_SHOWTAGS = 1;
    MENUSTATE& st = tagdisplay_state();
    // The reserved tags never change.
    frame({SC_EQUALS}, {SC_CTRL});
    frame({SC_TAB});
    EXPECT_EQ(ISTAG(0, 0), NO);
    frame({SC_MINUS});
    EXPECT_EQ(st.PT, 999) << "Minus on tag 0 wraps to the last tag";
    frame({SC_EQUALS});
    EXPECT_EQ(st.PT, 0);
    frame({SC_EQUALS});
    EXPECT_EQ(st.PT, 1);
    frame({SC_EQUALS}, {SC_CTRL});
    frame({SC_TAB});
    EXPECT_EQ(ISTAG(1, 0), NO);
    frame({SC_NUMPLUS});
    EXPECT_EQ(st.PT, 2);
    // Both keys arrive in one frame. Minus is handled before plus, so the tag ends up set; the
    // other order would leave it clear.
    frame({SC_MINUS, SC_EQUALS}, {SC_CTRL});
    EXPECT_EQ(ISTAG(2, 0), YES) << "cleared, then set in the same frame";
    frame({SC_TAB}, {SC_CTRL});
    EXPECT_EQ(ISTAG(2, 0), NO) << "Tab toggles with Ctrl held too";
    frame({SC_NUMMINUS}, {SC_CTRL});
    EXPECT_EQ(ISTAG(2, 0), NO);
    frame({SC_NUMPLUS}, {SC_CTRL});
    EXPECT_EQ(ISTAG(2, 0), YES);
    EXPECT_EQ(st.PT, 2) << "the cursor keys belong to the tags while Ctrl is held";
    // The list runs on to 999, but End stops at 3, the value in genLastTagName.
    frame({SC_END});
    EXPECT_EQ(st.PT, 3) << "End goes to the last named tag";
}

TEST_F(TagList, TheListEndsAtTheTagLimit) {
    GAM.DEBUG_SHOWTAGS = 1;
    // This bit raises the last tag from 999 to 15999, which Minus from tag 0 shows by wrapping.
    SETPREFBIT(32, YES);
    frame({SC_MINUS});
    EXPECT_EQ(tagdisplay_state().PT, 15999);
    SETPREFBIT(32, NO);
    // The limit is worked out again in each frame, so one frame without keys brings LAST back to
    // 999.
    frame();
    EXPECT_EQ(tagdisplay_state().LAST, 999);
    // A last named tag beyond the list: End stays inside it.
    GEN[genLastTagName] = 5000;
    frame({SC_END});
    EXPECT_EQ(tagdisplay_state().PT, 999);
    // A negative last named tag is held at the other end: End goes to tag 0.
    GEN[genLastTagName] = -4;
    frame({SC_END});
    EXPECT_EQ(tagdisplay_state().PT, 0);
}

}  // namespace
