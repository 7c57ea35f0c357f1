// List menus: the input forms, the mouse, select-by-typing, the row colours
// and STANDARDMENU.
#include "ui/menus.h"

#include <gtest/gtest.h>

#include "graphics/primitives.h"
#include "graphics/text.h"
#include "ui/ui_testing.h"

using namespace qeltest;
using namespace uitest;

namespace {

using ListMenus = MenuTest;

// Fills in the five position fields and leaves the rest at MENUSTATE's defaults, so the mouse code
// treats the state as not yet drawn until STANDARDMENU has been called on it. SIZE is one less
// than the number of rows shown.
MENUSTATE plain_state(int32_t first, int32_t last, int32_t size, int32_t pt, int32_t top) {
    MENUSTATE s;
    s.FIRST = first;
    s.LAST = last;
    s.SIZE = size;
    s.PT = pt;
    s.TOP = top;
    return s;
}

// One key press on a menu with the state before it and after it. The plain, selectable-aware and
// SCROLLMENU tests share it, each with its own bounds and SIZE, so a row's numbers make sense just
// beside the plain_state call that uses them.
struct KeyCase {
    const char* what;
    int key;
    int32_t pt, top;            // before
    int32_t want_pt, want_top;  // after
    bool changed;
};

// Ten items, SIZE 4 (rows TOP .. TOP + 4).
const KeyCase kPlainKeys[] = {
    {"Down on the last wraps to the first", scDown, 9, 5, 0, 0, true},
    {"Up on the first wraps to the last", scUp, 0, 0, 9, 5, true},
    {"Page Down from 7 stops on the last", scPageDown, 7, 3, 9, 5, true},
    {"Page Down from 2", scPageDown, 2, 0, 6, 2, true},
    {"End", scEnd, 0, 0, 9, 5, true},
    {"Page Up from 2 stops on the first", scPageUp, 2, 0, 0, 0, true},
    {"Home", scHome, 6, 3, 0, 0, true},
    {"no key", 0, 4, 1, 4, 1, false},
};

}  // namespace

TEST_F(ListMenus, PlainFormMovesTheCursorOneTickARow) {
    for (const KeyCase& c : kPlainKeys) {
        // Page Down moves by SIZE, not by the five rows shown: 2 + 4 = 6, and TOP rises just far
        // enough to show it, 6 - 4 = 2. From 7 the sum 11 is held at LAST 9, which puts TOP at 9 -
        // 4 = 5.
        MENUSTATE s = plain_state(0, 9, 4, c.pt, c.top);
        // Key 0 marks the case without a press, so it plays an empty tick instead. Either way one
        // tick has to be played before USEMENU, which reads that tick's input.
        if (c.key) press({c.key}); else input.play({});
        EXPECT_EQ(USEMENU(s), c.changed) << c.what;
        EXPECT_EQ(s.PT, c.want_pt) << c.what;
        EXPECT_EQ(s.TOP, c.want_top) << c.what;
    }
    expect_quiet();
}

// The same table through the overload that keeps no MENUSTATE: pt and top are changed in place,
// and first, last and size follow as 0, 9 and 4. The two forms must not drift apart.
TEST_F(ListMenus, LooseIntegerFormGivesTheSameAnswers) {
    for (const KeyCase& c : kPlainKeys) {
        int32_t pt = c.pt, top = c.top;
        if (c.key) press({c.key}); else input.play({});
        EXPECT_EQ(USEMENU(pt, top, 0, 9, 4), c.changed) << c.what;
        EXPECT_EQ(pt, c.want_pt) << c.what;
        EXPECT_EQ(top, c.want_top) << c.what;
    }
}

// With FIRST equal to LAST, wrapping and clamping both end on item 0. The result must then be
// false, since callers take true to mean that the cursor or view moved.
TEST_F(ListMenus, OneItemMenuIgnoresTheKeys) {
    for (int key : {int(scUp), int(scDown), int(scPageUp), int(scPageDown), int(scHome), int(scEnd)}) {
        MENUSTATE s = plain_state(0, 0, 4, 0, 0);
        press({key});
        EXPECT_FALSE(USEMENU(s)) << key;
        EXPECT_EQ(s.PT, 0) << key;
        EXPECT_EQ(s.TOP, 0) << key;
    }
}

TEST_F(ListMenus, PairedKeysOfAHorizontalMenu) {
    MENUSTATE s = plain_state(0, 3, 3, 1, 0);
    press({scRight});
    // The two controls passed here take the place of Up and Down: Right moves 1 to 2, and the Down
    // key pressed next no longer moves the cursor.
    EXPECT_TRUE(USEMENU(s, ctlLeft, ctlRight));
    EXPECT_EQ(s.PT, 2);
    press({scDown});
    EXPECT_FALSE(USEMENU(s, ctlLeft, ctlRight));
    EXPECT_EQ(s.PT, 2);
}

TEST_F(ListMenus, WheelScrollsADrawnMenuFourRowsANotch) {
    // Turns the mouse on for menus here, as the game's own setting is off by default.
    FORCE_USE_MOUSE = 1;
    BASICMENUITEM* items = basic_menu({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    MENUSTATE s = plain_state(0, 9, 4, 0, 0);
    STANDARDMENU(items, s, 0, 0, 0);
    // Drawing records the row height and the rectangle in the state. The mouse code needs both to
    // turn a y position into a row, so the draw has to come before the wheel tick.
    ASSERT_EQ(s.SPACING, 8);
    ASSERT_EQ(s.RECT.Y, 0);

    TickInput over_row_2;
    // y is 2 * 8 + 3 = 19, inside row 2, which covers 16 to 23.
    over_row_2.mouse = XYPAIR(10, 2 * 8 + 3);
    over_row_2.wheel = 120;
    input.play(over_row_2);
    EXPECT_TRUE(USEMENU(s));
    // The hovered row is worked out with the TOP from before the scroll: y 19 is item 2 while TOP
    // is 0, though the same spot shows item 6 once TOP is 4.
    EXPECT_EQ(s.HOVER, 2);
    EXPECT_EQ(s.TOP, 4);
    // The cursor was on item 0, which the scroll moved out of view, so it must be pulled along.
    // The test asks for a place among the visible rows 4 to 8, not for an exact one.
    EXPECT_GE(s.PT, s.TOP);
    EXPECT_LE(s.PT, s.TOP + s.SIZE);

    // With the right button held the wheel does nothing to the view (the
    // right button does pick the row under the mouse).
    TickInput right_held = over_row_2;
    right_held.buttons = MOUSERIGHT;
    input.play(right_held);
    // The result is left unchecked because the right button can move the cursor and so make it
    // true. What matters is that TOP stays at 4.
    USEMENU(s);
    EXPECT_EQ(s.TOP, 4);
    v_free(items);
}

TEST_F(ListMenus, MouseIsIgnoredBeforeTheFirstDrawAndWithoutMouseMenus) {
    BASICMENUITEM* items = basic_menu({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    TickInput wheel;
    wheel.mouse = XYPAIR(10, 19);
    wheel.wheel = 120;

    // The mouse is forced on here so that the missing draw is the one thing that can make USEMENU
    // ignore the wheel.
    FORCE_USE_MOUSE = 1;
    MENUSTATE never_drawn = plain_state(0, 9, 4, 0, 0);
    input.play(wheel);
    EXPECT_FALSE(USEMENU(never_drawn));
    EXPECT_EQ(never_drawn.HOVER, -1);
    EXPECT_EQ(never_drawn.TOP, 0);

    // The loose integer form is handed no rectangle or row height, so it cannot place the mouse
    // and leaves the wheel alone even with the mouse forced on.
    int32_t pt = 0, top = 0;
    input.play(wheel);
    EXPECT_FALSE(USEMENU(pt, top, 0, 9, 4));
    EXPECT_EQ(top, 0);

    // Drawn, but neither the game's setting (off by default) nor a forcing screen.
    FORCE_USE_MOUSE = 0;
    // The reverse case: the state now has its rectangle, but mouse menus are off, so neither HOVER
    // nor TOP may change.
    MENUSTATE drawn = plain_state(0, 9, 4, 0, 0);
    STANDARDMENU(items, drawn, 0, 0, 0);
    input.play(wheel);
    EXPECT_FALSE(USEMENU(drawn));
    EXPECT_EQ(drawn.HOVER, -1);
    EXPECT_EQ(drawn.TOP, 0);
    v_free(items);
}

TEST_F(ListMenus, LeftButtonPicksTheRowHeldOrOnlyOnRelease) {
    FORCE_USE_MOUSE = 1;
    BASICMENUITEM* items = basic_menu({"a", "b", "c", "d", "e"});
    MENUSTATE s = plain_state(0, 4, 4, 0, 0);
    // In this mode the tick with the button down must leave PT alone, and the pick is made on the
    // tick where the button comes up.
    s.SELECT_BY_MOUSE_RELEASE = YES;
    STANDARDMENU(items, s, 0, 0, 0);
    TickInput held;
    held.mouse = XYPAIR(5, 3 * 8 + 1);
    held.buttons = MOUSELEFT;
    input.play(held);
    EXPECT_FALSE(USEMENU(s));
    EXPECT_EQ(s.PT, 0);
    // This tick names no mouse position, yet row 3 is picked, so the place from the tick before
    // still counts.
    input.play({});  // released over row 3
    EXPECT_TRUE(USEMENU(s));
    EXPECT_EQ(s.PT, 3);

    // Without the release mode a held button is enough: y 9 lies in row 1, and PT moves there on
    // the very tick of the press.
    s.SELECT_BY_MOUSE_RELEASE = NO;
    held.mouse = XYPAIR(5, 1 * 8 + 1);
    input.play(held);
    EXPECT_TRUE(USEMENU(s));
    EXPECT_EQ(s.PT, 1);
    v_free(items);
}

// ---- The selectable-aware form ------------------------------------------------------------

namespace {

// Ten items with headings (unselectable) at 0, 4 and 9.
BASICMENUITEM* headed_menu() {
    // The headings sit at both ends and in the middle, so that Home, End, wrapping and single
    // steps each meet one. The caller owns the array and releases it with v_free.
    BASICMENUITEM* m = basic_menu({"Head", "a", "b", "c", "Head", "d", "e", "f", "g", "Head"});
    for (int i : {0, 4, 9}) m[i].UNSELECTABLE = YES;
    return m;
}

}  // namespace

TEST_F(ListMenus, SelectableAwareFormSkipsHeadingsAndKeepsThemInView) {
    // SIZE is 2, so three rows show. Page Up from 6 reaches 4, a heading, and goes on up to 3.
    // From 2 it reaches 0, has nothing selectable above, and turns forward to 1. End stops on 8
    // but sets TOP to 7, so that the heading at 9 is still seen. Up from 1 passes 0, wraps to 9
    // and settles on 8.
    const KeyCase cases[] = {
        {"Home lands on the first selectable", scHome, 5, 4, 1, 0, true},
        {"End lands on the last selectable", scEnd, 2, 0, 8, 7, true},
        {"Page Up from 6 lands on the heading and steps up", scPageUp, 6, 5, 3, 2, true},
        {"Page Up from 2 goes forward from the top heading", scPageUp, 2, 1, 1, 0, true},
        {"Down brings the heading after the cursor into view", scDown, 2, 1, 3, 3, true},
        {"Down steps over a heading", scDown, 3, 2, 5, 4, true},
        {"Up wraps past the top heading", scUp, 1, 0, 8, 7, true},
    };
    BASICMENUITEM* menu = headed_menu();
    for (const KeyCase& c : cases) {
        MENUSTATE s = plain_state(0, 9, 2, c.pt, c.top);
        press({c.key});
        // Passing the array selects the overload that reads UNSELECTABLE. The plain form used
        // above knows just the bounds and would stop on a heading.
        EXPECT_EQ(USEMENU(s, menu), c.changed) << c.what;
        EXPECT_EQ(s.PT, c.want_pt) << c.what;
        EXPECT_EQ(s.TOP, c.want_top) << c.what;
    }
    v_free(menu);
}

// When no item can hold the cursor, PT becomes -1 and the keys move the view instead. Down takes
// TOP from 0 to 1, and End takes it to 5 - 2 = 3, the last view that is still full.
TEST_F(ListMenus, EveryItemUnselectableScrollsInstead) {
    BASICMENUITEM* menu = basic_menu({"a", "b", "c", "d", "e", "f"});
    for (int i = 0; i < 6; i++) menu[i].UNSELECTABLE = YES;
    MENUSTATE s = plain_state(0, 5, 2, 2, 0);
    press({scDown});
    EXPECT_TRUE(USEMENU(s, menu));
    EXPECT_EQ(s.PT, -1);
    EXPECT_EQ(s.TOP, 1);
    press({scEnd});
    EXPECT_TRUE(USEMENU(s, menu));
    EXPECT_EQ(s.TOP, 3);
    v_free(menu);
}

TEST_F(ListMenus, InitMovesTheCursorOffAnUnselectableItem) {
    BASICMENUITEM* menu = headed_menu();
    MENUSTATE s;
    s.PT = 4;
    s.SIZE = 2;
    INIT_MENU_STATE(s, menu);
    // The cursor goes to the first selectable item of the whole menu, 1, and not to the nearest
    // one after the heading, which would be 5.
    EXPECT_EQ(s.PT, 1);
    EXPECT_EQ(s.FIRST, 0);
    EXPECT_EQ(s.LAST, 9);
    EXPECT_EQ(s.HOVER, -1);
    for (int i = 0; i < 10; i++) menu[i].UNSELECTABLE = YES;
    // SIZE is not set here, unlike in the state above, so INIT_MENU_STATE works it out from the
    // height of the screen.
    MENUSTATE none;
    none.PT = 3;
    INIT_MENU_STATE(none, menu);
    EXPECT_EQ(none.PT, -1);
    EXPECT_EQ(none.SIZE, 24) << "autosized to 200 / 8 - 1";

    // A null array counts as a menu of length zero. The state must come out empty with the cursor
    // at -1, and a key pressed on it must change nothing.
    BASICMENUITEM* empty = nullptr;
    MENUSTATE e;
    INIT_MENU_STATE(e, empty);
    EXPECT_EQ(e.PT, -1);
    EXPECT_TRUE(e.EMPTY());
    press({scDown});
    EXPECT_FALSE(USEMENU(e, empty));
    v_free(menu);
}

TEST_F(ListMenus, InitOfAStringArrayTakesItsBounds) {
    // The second argument is the lower bound, so the three strings are items 5 to 7.
    const StrArray menu = string_menu({"x", "y", "z"}, 5);
    MENUSTATE s;
    // Item 2 lies below the lower bound of 5, so the cursor is moved to the first item instead of
    // being kept.
    s.PT = 2;
    INIT_MENU_STATE(s, menu);
    EXPECT_EQ(s.FIRST, 5);
    EXPECT_EQ(s.LAST, 7);
    EXPECT_EQ(s.PT, 5);
    EXPECT_EQ(s.AUTOSIZE, YES);
    EXPECT_EQ(s.SIZE, 24);
}

TEST_F(ListMenus, AutosizeLeavesLinesAndPixelsToOthers) {
    MENUSTATE s;
    s.AUTOSIZE = YES;
    s.AUTOSIZE_IGNORE_LINES = 2;
    s.AUTOSIZE_IGNORE_PIXELS = 4;
    MENUOPTIONS opts;
    opts.EDGED = YES;
    // An edged row is 9 pixels high instead of 8. Each ignored line takes 10 pixels and the loose
    // pixels come off as well: 200 - 20 - 4 = 176, 176 / 9 = 19 rows in whole numbers, and SIZE is
    // one less, 18.
    CALC_MENUSTATE_SIZE(s, opts, 0, 0);
    EXPECT_EQ(s.SPACING, 9);
    EXPECT_EQ(s.SIZE, (200 - 10 * 2 - 4) / 9 - 1);

    // This state claims to have been drawn but has no SPACING to divide by. RECALC_MENU_SIZE must
    // report that once and keep the old SIZE of 3.
    MENUSTATE unset;
    unset.HAS_BEEN_DRAWN = YES;
    unset.SIZE = 3;
    RECALC_MENU_SIZE(unset);
    EXPECT_EQ(unset.SIZE, 3);
    const std::vector<Reported> r = take_reports();
    ASSERT_EQ(r.size(), 1u);
    EXPECT_NE(r[0].msg.find("recalc_menu_size: .spacing didn't get set"), std::string::npos);
}

// ---- Select by typing -----------------------------------------------------------------------

namespace {

// One burst of text: the time that passes on the fake clock before it, the characters that arrive
// in a single tick, and the item the cursor must be on afterwards.
struct Typed {
    double after_ms;
    const char* text;
    int32_t want_pt;
};

}  // namespace

TEST_F(ListMenus, TypingSelectsOnWordBoundariesOnTheFakeClock) {
    BASICMENUITEM* menu = basic_menu({"apple", "banana", "blueberry", "cherry", "brown rice"});
    MENUSTATE s;
    INIT_MENU_STATE(s, menu);
    SELECTTYPESTATE sel;
    // The cursor starts on "apple". The gaps of 300 ms continue the query and those of 800 ms
    // begin another. The third "b" passes over "cherry" to reach 4. "br" matches the item already
    // under the cursor, so it stays on 4, while "bl" has to search on past the end of the list to
    // come back to 2.
    const Typed typed[] = {
        {55, "b", 1},     // the next item after the cursor with a word starting "b"
        {300, "b", 2},    // "bb": the same letter again goes on to the next
        {300, "b", 4},
        {800, "br", 4},   // a new query, tried on the cursor item first
        {800, "bl", 2},
    };
    for (const Typed& t : typed) {
        TickInput tick;
        tick.text = t.text;
        input.play(tick, t.after_ms);
        // Typing takes two calls: SELECT_BY_TYPING collects this tick's text into the query and
        // says whether there was any, and the search after it moves the cursor. The search needs
        // the query, so the order matters.
        ASSERT_TRUE(SELECT_BY_TYPING(sel)) << t.text;
        SELECT_ON_WORD_BOUNDARY(menu, sel, s);
        EXPECT_EQ(s.PT, t.want_pt) << t.text << " after " << t.after_ms << " ms";
    }
    EXPECT_EQ(sel.QUERY, "bl");
    // QUERY_AT counts characters from 1, which leaves 0 free to mean that nothing was found.
    EXPECT_EQ(sel.QUERY_AT, 1);
    v_free(menu);
}

TEST_F(ListMenus, TypingPausesOfMoreThanSevenTenthsStartANewQuery) {
    SELECTTYPESTATE sel;
    TickInput b;
    b.text = "b";
    input.play(b);
    ASSERT_TRUE(SELECT_BY_TYPING(sel));
    // 699 and 701 ms lie on either side of the 700 ms limit. The first gap adds to the buffer,
    // giving "bb"; the second drops it, so just the new letter is left.
    input.play(b, 699);
    ASSERT_TRUE(SELECT_BY_TYPING(sel));
    EXPECT_EQ(sel.BUFFER, "bb");
    TickInput r;
    // Typed in upper case and expected in lower case below, as the buffer holds folded text.
    r.text = "R";
    input.play(r, 701);
    ASSERT_TRUE(SELECT_BY_TYPING(sel));
    EXPECT_EQ(sel.BUFFER, "r");
    EXPECT_EQ(sel.QUERY, "r");
    input.play({}, 10);
    EXPECT_FALSE(SELECT_BY_TYPING(sel));
}

TEST_F(ListMenus, NumbersAreLeftToANumberEditorWhenAsked) {
    SELECTTYPESTATE sel;
    for (const char* text : {"5", "-"}) {
        TickInput t;
        t.text = text;
        input.play(t);
        // With false as the second argument, digits and the minus sign are not taken as search
        // text, so a menu that edits numbers with the same keys does not jump about.
        EXPECT_FALSE(SELECT_BY_TYPING(sel, false)) << text;
    }
    TickInput digits;
    // A repeated letter steps on to the next match, but a repeated digit must stay in the query,
    // or item 55 could not be typed.
    digits.text = "55";
    input.play(digits);
    ASSERT_TRUE(SELECT_BY_TYPING(sel, true));
    EXPECT_EQ(sel.QUERY, "55") << "a number is searched as typed";
}

TEST_F(ListMenus, TypingInAnEmptyMenuChangesNothing) {
    BASICMENUITEM* empty = nullptr;
    MENUSTATE s;
    INIT_MENU_STATE(s, empty);
    SELECTTYPESTATE sel;
    TickInput a;
    a.text = "a";
    input.play(a);
    // The text is still accepted when there is nothing to search. It is the search that has to
    // cope with the null array, leaving PT at -1 and QUERY_AT at 0.
    ASSERT_TRUE(SELECT_BY_TYPING(sel));
    SELECT_ON_WORD_BOUNDARY(empty, sel, s);
    EXPECT_EQ(s.PT, -1);
    EXPECT_EQ(sel.QUERY_AT, 0);
    expect_quiet();
}

TEST_F(ListMenus, StringArraySearchesAnywhereOrOnWordsExcludingOne) {
    const StrArray menu = string_menu({"The Theme", "Other", "theatre"}, 1);
    MENUSTATE s;
    INIT_MENU_STATE(s, menu);
    SELECTTYPESTATE sel;
    // The query is set by hand, which tests the searches apart from the clock and the typing
    // buffer.
    sel.QUERY = "he";
    // This form matches in the middle of a word: "he" is found at character 2 of "The Theme", so
    // the cursor stays on item 1.
    SELECT_INSTR(menu, sel, s);
    EXPECT_EQ(s.PT, 1);
    EXPECT_EQ(sel.QUERY_AT, 2);
    sel.QUERY = "the";
    s.PT = 2;
    // The last argument is a prefix to be passed over, so that a list full of captions starting
    // with "The " can be searched by the word after it. Item 3, "theatre", is not affected, as its
    // "the" has no space behind it.
    SELECT_ON_WORD_BOUNDARY_EXCLUDING(menu, sel, s, "the ");
    EXPECT_EQ(s.PT, 3) << "\"Other\" has no word starting \"the\"";
    s.PT = 1;
    SELECT_ON_WORD_BOUNDARY_EXCLUDING(menu, sel, s, "the ");
    EXPECT_EQ(s.PT, 1) << "the second word, \"Theme\", still counts";
    // The match is "Theme" at character 5. The position is counted in the full caption, with the
    // skipped "The " included.
    EXPECT_EQ(sel.QUERY_AT, 5);
    sel.QUERY = "zz";
    // A query that matches nothing leaves the cursor where it was and sets QUERY_AT to 0.
    SELECT_ON_WORD_BOUNDARY(menu, sel, s);
    EXPECT_EQ(s.PT, 1);
    EXPECT_EQ(sel.QUERY_AT, 0);
}

TEST_F(ListMenus, TheMatchInTheCursorCaptionIsMarked) {
    BASICMENUITEM* menu = basic_menu({"apple", "banana", "blueberry", "cherry", "brown rice"});
    MENUSTATE s;
    INIT_MENU_STATE(s, menu);
    s.PT = 4;
    SELECTTYPESTATE sel;
    // REMEMBER_PT has to equal PT for the highlight to be drawn. A difference is taken to mean
    // that the cursor has moved since the typing.
    sel.REMEMBER_PT = 4;
    sel.QUERY = "br";
    SELECT_ON_WORD_BOUNDARY(menu, sel, s);
    ASSERT_EQ(sel.QUERY_AT, 1);
    BASICMENUITEM* display = nullptr;
    // The markup goes into a separate array that the function fills, so the captions in menu stay
    // free of colour codes and can be searched again.
    HIGHLIGHT_MENU_TYPING_SELECTION(menu, display, sel, s);
    ASSERT_EQ(array_length(display), 5);
    EXPECT_EQ(display[4].TEXT, BGCOL_TEXT("br", UILOOK[8]) + "own rice");
    EXPECT_EQ(display[3].TEXT, "cherry");
    EXPECT_EQ(menu[4].TEXT, "brown rice");

    // Not found: one character at the highlight in "Selected disabled".
    sel.QUERY = "xy";
    sel.QUERY_AT = 0;
    EXPECT_EQ(HIGHLIGHT_MENU_TYPING_SELECTION_STRING("cherry", sel),
              BGCOL_TEXT("c", UILOOK[5]) + "herry");
    // The cursor moved away: the state is cleared and nothing is marked.
    s.PT = 2;
    // REMEMBER_PT is still 4 while PT is 2. The call fills the display array afresh, which also
    // drops the mark left on it before.
    HIGHLIGHT_MENU_TYPING_SELECTION(menu, display, sel, s);
    EXPECT_EQ(display[2].TEXT, "blueberry");
    EXPECT_EQ(sel.QUERY, "");

    MENUSTATE wrong = s;
    // LAST must agree with the array, whose last index is 4. A state made for some other menu is
    // reported instead of being used to index this one.
    wrong.LAST = 2;
    HIGHLIGHT_MENU_TYPING_SELECTION(menu, display, sel, wrong);
    EXPECT_EQ(take("showbug"),
              std::vector<std::string>{"highlight_menu_typing_selection: bad MenuState"});
    v_free(display);
    v_free(menu);
}

// ---- Colours and drawing --------------------------------------------------------------------

TEST_F(ListMenus, RowColours) {
    // The cursor is on item 2 and the mouse over item 5, so the item number in each case decides
    // which of the two rules applies.
    MENUSTATE s = plain_state(0, 9, 9, 2, 0);
    s.HOVER = 5;
    struct Case {
        const char* what;
        int32_t item, tog;
        bool active, disabled, unselectable;
        int32_t c_normal, c_disabled, def_normal, def_disabled;
        int32_t want;
    };
    // Each case pins down which colour wins. A zero colour means none was set, so the choice falls
    // from the item's own colour to the menu's default and then to the standard one. The cursor's
    // colour beats them all while the menu is active. A negative colour names an entry of UILOOK:
    // -9 gives -1 - (-9) = 8.
    const Case cases[] = {
        {"cursor", 2, 0, true, false, false, 17, 0, 0, 0, UILOOK[3]},
        {"cursor flashing", 2, 1, true, false, false, 17, 0, 0, 0, COLORINDEX(-5)},
        {"disabled cursor", 2, 0, true, true, false, 0, 18, 0, 0, UILOOK[5]},
        {"own colour", 3, 0, true, false, false, 17, 0, -9, 0, 17},
        {"menu default", 3, 0, true, false, false, 0, 0, -9, 0, UILOOK[8]},
        {"default menu item", 3, 0, true, false, false, 0, 0, 0, 0, UILOOK[1]},
        {"own disabled colour", 3, 0, true, true, false, 17, 18, 0, 0, 18},
        {"default disabled", 3, 0, true, true, false, 0, 0, 0, 0, UILOOK[2]},
        {"inactive cursor", 2, 0, false, false, false, 0, 0, 0, 0, UILOOK[1]},
        {"under the mouse", 5, 0, true, false, false, 0, 0, 0, 0,
         MOUSE_HOVER_TINTED_COLOR(UILOOK[1])},
        {"unselectable under the mouse", 5, 0, true, false, true, 0, 0, 0, 0, UILOOK[1]},
        {"inactive under the mouse", 5, 0, false, false, false, 0, 0, 0, 0, UILOOK[1]},
    };
    for (const Case& c : cases) {
        s.TOG = c.tog;
        s.ACTIVE = c.active ? YES : NO;
        EXPECT_EQ(MENU_ITEM_COLOR(s, c.item, c.disabled, c.unselectable, c.c_normal, c.c_disabled,
                                  c.def_normal, c.def_disabled),
                  c.want)
            << c.what;
    }
}

TEST_F(ListMenus, StandardMenuEqualsTheComposedPage) {
    BASICMENUITEM* menu = basic_menu({"One", "Two", "A caption far too long", "Four"});
    menu[1].BGCOL = 40;
    menu[3].DISABLED = YES;
    MENUSTATE s;
    s.SIZE = 3;
    INIT_MENU_STATE(s, menu);
    s.PT = 2;
    MENUOPTIONS opts;
    opts.HIGHLIGHT = YES;
    opts.WIDE = 100;
    STANDARDMENU(menu, s, 10, 20, 0, opts);
    EXPECT_EQ(s.RECT.X, 10);
    EXPECT_EQ(s.RECT.Y, 20);
    EXPECT_EQ(s.RECT.WIDE, 100);
    // Four rows of 8 pixels each.
    EXPECT_EQ(s.RECT.HIGH, 32);
    // A draw flips TOG, which makes the cursor flash. It is 1 after this first draw, so the page
    // composed below uses the flashing colour for row 2.
    EXPECT_EQ(s.TOG, 1);

    // The expected picture is built from single drawing calls on another page and then compared
    // pixel by pixel with page 0.
    const int32_t want = spare_page();
    // The clip runs from x 10 to 109, the 100 pixels of WIDE, so long text must not spill out on
    // either side.
    SETCLIP(10, 0, 109, 199, VPAGES[want]);
    const auto row = [&](const std::string& text, int y, int32_t col, int x = 10) {
        TEXTCOLOR(col, 0);
        PRINTSTR(text, x, y, want, true, 0);
    };
    row("One", 20, UILOOK[1]);
    // An item's BGCOL fills the full width of the menu, not just the part behind its text.
    RECTANGLE(10, 28, 100, 8, 40, want);
    row("Two", 28, UILOOK[1]);
    const int32_t long_width = TEXTWIDTH("A caption far too long");
    RECTANGLE(10, 36, long_width, 8, UILOOK[7], want);
    // The caption under the cursor is too wide, so it is shifted left until its end meets the
    // right edge, and the clip hides its start.
    row("A caption far too long", 36, COLORINDEX(-5), 10 + 100 - long_width);
    row("Four", 44, UILOOK[2]);
    // Opens the clip on this page again before it is given back.
    SETCLIP(0, 0, 999999, 999999, VPAGES[want]);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
    v_free(menu);
}

TEST_F(ListMenus, StandardMenuRefusals) {
    const StrArray menu = string_menu({"a", "b", "c"}, 1);
    MENUSTATE s;
    INIT_MENU_STATE(s, menu);
    // The array covers 2 to 3 while the menu runs from 1 to 3, so item 1 would have no entry.
    IntArray shaded(2, 3);
    STANDARDMENU(menu, s, shaded, 0, 0, 0);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"STANDARDMENU: shaded() too small"});

    BASICMENUITEM* items = basic_menu({"a"});
    // The copied state has FIRST 1, but an array of BASICMENUITEM is indexed from 0.
    MENUSTATE offset = s;
    STANDARDMENU(items, offset, 0, 0, 0);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{
                                   "STANDARDMENU: state.first <> 0 not supported for "
                                   "BasicMenuItem menus!"});
    // Both refused calls were aimed at the top left corner. An untouched first line of pixels
    // shows that they returned before drawing.
    for (int x = 0; x < 320; x++) ASSERT_EQ(pixel(0, x, 0), kBackdrop) << "drew at " << x;
    v_free(items);
}

TEST_F(ListMenus, StringArrayMenuDrawsLikeItsVectorAndKeepsItsBounds) {
    const StrArray menu = string_menu({"first", "second", "third"}, 3);
    // The bounds need to cover those of the menu, not match them. Entries go by item number, so
    // index 4 shades "second".
    IntArray shaded(0, 9);
    shaded[4] = YES;
    MENUSTATE s;
    s.SIZE = 2;
    INIT_MENU_STATE(s, menu);
    s.PT = 5;
    STANDARDMENU(menu, s, shaded, 0, 0, 0);
    EXPECT_EQ(s.FIRST, 3);
    EXPECT_EQ(s.LAST, 5);
    EXPECT_EQ(s.PT, 5);

    BASICMENUITEM* as_vector = nullptr;
    // The vector starts at 0, so item 4 becomes index 4 - 3 = 1. A shaded item turns into one that
    // is both disabled and unselectable.
    STANDARD_TO_BASIC_MENU(menu, s, as_vector, &shaded);
    ASSERT_EQ(array_length(as_vector), 3);
    EXPECT_EQ(as_vector[1].TEXT, "second");
    EXPECT_EQ(as_vector[1].DISABLED, YES);
    EXPECT_EQ(as_vector[1].UNSELECTABLE, YES);
    MENUSTATE vs = s;
    // The same view in the vector's numbering: all positions drop by 3, the menu's lower bound.
    vs.FIRST = 0;
    vs.LAST = 2;
    vs.PT = 2;
    vs.TOP = s.TOP - 3;
    vs.HOVER = -1;
    // The first draw flipped the TOG of s, and vs copied it. Both start again from 0 so that the
    // cursor has the same colour in the two pictures.
    vs.TOG = 0;
    s.TOG = 0;
    const int32_t want = spare_page();
    STANDARDMENU(as_vector, vs, 0, 0, want);
    // Page 0 still holds the first draw, so it is cleared before the one that is compared.
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    STANDARDMENU(menu, s, shaded, 0, 0, 0);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
    v_free(as_vector);
}

TEST_F(ListMenus, SimpleMenuItemsAppendAndServeAsBasicItems) {
    // A null pointer is a valid empty array, and the append call allocates it and updates the
    // pointer.
    SIMPLEMENUITEM* menu = nullptr;
    APPEND_SIMPLEMENU_ITEM(menu, "Heading", YES, -3, 7);
    APPEND_SIMPLEMENU_ITEM(menu, "Go", NO, 0, 8);
    APPEND_SIMPLEMENU_ITEM(menu, "Stop", NO, 0, 9);
    // The last argument is the index to insert at. "Halt" takes 2 and "Stop" moves to 3; without
    // it the item goes at the end.
    APPEND_SIMPLEMENU_ITEM(menu, "Halt", NO, 12, 10, 2);
    ASSERT_EQ(array_length(menu), 3);
    EXPECT_EQ(menu[2].TEXT, "Halt");
    EXPECT_EQ(menu[2].COL, 12);
    EXPECT_EQ(menu[2].DAT, 10);
    EXPECT_STREQ(array_type(menu)->name, "SimpleMenuItem");
    MENUSTATE s;
    INIT_MENU_STATE(s, menu);
    EXPECT_EQ(s.PT, 1) << "the heading is skipped";
    press({scDown});
    EXPECT_TRUE(USEMENU(s, menu));
    EXPECT_EQ(s.PT, 2);
    EXPECT_EQ(menu_item_at(menu, s.PT).TEXT, "Halt");
    v_free(menu);
}

TEST_F(ListMenus, TypeTablesCopyCompareAndFree) {
    for (const typetable* t : {&type_tbl_BasicMenuItem, &type_tbl_SimpleMenuItem,
                               &type_tbl_MenuDefItem}) {
        SCOPED_TRACE(t->name);
        ASSERT_NE(t->copy, nullptr);
        ASSERT_NE(t->delete_, nullptr);
        ASSERT_NE(t->comp, nullptr);
        // Deleting null must do nothing, as the standard delete does.
        t->delete_(nullptr);
    }
    BASICMENUITEM a;
    a.TEXT = "same";
    a.COL = 3;
    // The copy is allocated by the table and must be released through the same table's delete_.
    void* copy = type_tbl_BasicMenuItem.copy(&a);
    EXPECT_EQ(type_tbl_BasicMenuItem.comp(&a, copy), 0);
    static_cast<BASICMENUITEM*>(copy)->DISABLED = YES;
    EXPECT_NE(type_tbl_BasicMenuItem.comp(&a, copy), 0);
    type_tbl_BasicMenuItem.delete_(copy);

    MENUDEFITEM mi;
    mi.CAPTION = "Caption";
    mi.EXTRA[2] = 5;
    void* mcopy = type_tbl_MenuDefItem.copy(&mi);
    EXPECT_EQ(type_tbl_MenuDefItem.comp(&mi, mcopy), 0);
    static_cast<MENUDEFITEM*>(mcopy)->EXTRA[2] = 6;
    // The sign follows the first field that differs: 5 is less than 6, so the result is negative.
    EXPECT_LT(type_tbl_MenuDefItem.comp(&mi, mcopy), 0);
    type_tbl_MenuDefItem.delete_(mcopy);

    BASICMENUITEM* v = basic_menu({"x", "y"});
    BASICMENUITEM* w = basic_menu({"x", "y"});
    array_t av = v, aw = w;
    // The two arrays are allocated apart, so they are equal by their elements and not by address.
    EXPECT_EQ(array_equal(&av, &aw), YES);
    v_free(v);
    v_free(w);
}

TEST_F(ListMenus, ScrollmenuMovesTheViewOnly) {
    // Ten lines, five shown: the view's last top is 5.
    const KeyCase cases[] = {
        {"Up at the top wraps to the last view", scUp, -1, 0, -1, 5, true},
        {"Down at the last view wraps to the top", scDown, -1, 5, -1, 0, true},
        {"Down", scDown, -1, 2, -1, 3, true},
        {"Page Down stops on the last view", scPageDown, -1, 3, -1, 5, true},
        {"Page Up stops on the top", scPageUp, -1, 2, -1, 0, true},
        {"Home", scHome, -1, 4, -1, 0, true},
        {"End", scEnd, -1, 1, -1, 5, true},
        {"End on the last view", scEnd, -1, 5, -1, 5, false},
    };
    // PT is -1 in each case and must stay there, since this form has no cursor. The return value
    // tells whether TOP changed, so End on the last view gives false.
    for (const KeyCase& c : cases) {
        MENUSTATE s = plain_state(0, 9, 4, c.pt, c.top);
        press({c.key});
        EXPECT_EQ(SCROLLMENU(s), c.changed) << c.what;
        EXPECT_EQ(s.TOP, c.want_top) << c.what;
        EXPECT_EQ(s.PT, c.want_pt) << c.what;
    }
    // Fewer lines than rows: nothing to scroll.
    MENUSTATE few = plain_state(0, 2, 4, -1, 0);
    press({scDown});
    EXPECT_FALSE(SCROLLMENU(few));
    EXPECT_EQ(few.TOP, 0);
}

TEST_F(ListMenus, DraggingScrollsByWholeRows) {
    FORCE_USE_MOUSE = 1;
    std::vector<std::string> captions;
    for (int i = 0; i < 20; i++) captions.push_back("row " + std::to_string(i));
    BASICMENUITEM* items = basic_menu(captions);
    MENUSTATE s = plain_state(0, 19, 4, 0, 0);
    STANDARDMENU(items, s, 0, 0, 0);
    // Plays one tick and then calls the two mouse steps directly, without USEMENU, so that nothing
    // else moves the cursor. The hover is updated first because the drag relies on it.
    const auto tick = [&](int y, int buttons) {
        TickInput t;
        t.mouse = XYPAIR(5, y);
        t.buttons = buttons;
        input.play(t);
        MOUSE_UPDATE_HOVER(s);
        MOUSE_DRAG_MENU(s);
    };
    tick(36, MOUSELEFT);  // pressed on row 4
    EXPECT_EQ(s.DRAG_START_TOP, -1) << "not dragging yet";
    // A drag begins on the second tick with the button held. DRAG_START_TOP then keeps the TOP of
    // that moment, and -1 means that no drag is going on.
    tick(36, MOUSELEFT);
    EXPECT_EQ(s.DRAG_START_TOP, 0);
    tick(30, MOUSELEFT);  // 6 pixels: under the threshold
    EXPECT_EQ(s.TOP, 0);
    tick(12, MOUSELEFT);  // 24 pixels up: three rows down the list
    // 36 - 12 = 24 pixels at 8 to a row is three rows. The cursor was on item 0, now out of view,
    // and is pulled to the new first row.
    EXPECT_EQ(s.TOP, 3);
    EXPECT_EQ(s.PT, 3) << "the cursor stays in view";
    // The pull is measured from where the drag began, not from the last tick, so going back past
    // that point undoes the scroll and stops at 0.
    tick(37, MOUSELEFT);  // back below the start: the top, not above it
    EXPECT_EQ(s.TOP, 0);
    tick(37, 0);
    EXPECT_EQ(s.DRAG_START_TOP, -1);
    EXPECT_EQ(s.TOP, 0);

    // Magnified: each row dragged scrolls two.
    tick(36, MOUSELEFT);
    tick(36, MOUSELEFT);
    tick(20, MOUSELEFT);
    // The tick just before has already scrolled by 16 / 8 = 2 rows. This call doubles that to 4,
    // counted from the start of the drag; adding to the current TOP would give 6.
    MOUSE_DRAG_MENU(s, MOUSELEFT, 10, 2.0);
    EXPECT_EQ(s.TOP, 4);
    v_free(items);
}
