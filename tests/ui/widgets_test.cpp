// The value grabbers and input helpers, one scripted tick per step.
#include "ui/widgets.h"

#include <gtest/gtest.h>

#include <limits>

#include "gamedata/textformat.h"
#include "graphics/allmodex.h"
#include "ui/ui_testing.h"

using namespace qeltest;
using namespace uitest;

namespace {

using Grabbers = MenuTest;

// One tick: keys newly pressed and keys held.
struct Keys {
    // Both lists default to empty, so {} stands for a quiet tick, {{sc5}} for a press, and {{},
    // {scEnter}} for a key that is held but not newly pressed.
    Keys(std::vector<int> p = {}, std::vector<int> h = {}) : press(std::move(p)), hold(std::move(h)) {}
    std::vector<int> press;
    std::vector<int> hold;
};

// The keys of one tick, the value expected after it, and the answer the grabber must give. Steps
// of a case share one running value, so each want is where the next step starts.
struct Step {
    Keys keys;
    int64_t want;
    bool changed;
};

// The two trailing flags are positional: a lone false in the table turns autoclamp off, while
// true, true keeps autoclamp and turns returninput on.
struct IntCase {
    const char* what;
    int64_t n, min, max;
    std::vector<Step> steps;
    bool autoclamp = true;
    bool returninput = false;
};

constexpr int kF3 = 61;

}  // namespace

// The grabbers read the tick that was last played, so input.play must come before each call. The
// value is edited in place, and the answer normally says whether it changed.
TEST_F(Grabbers, IntegerGrabberEdgeCases) {
    // A typed digit is appended to the number: 2 on -5 gives -52, and 5 on 9 gives 95, which is
    // held at 10. Digits pressed in one tick are taken in the order 1 to 9, then 0, whatever order
    // the list has. With returninput, 5 on 10 gives 105, held at 10 again, yet the answer is true
    // because a key was handled.
    const IntCase cases[] = {
        {"minus on 0 waits for a digit", 0, -100, 100,
         {{{{scMinus}}, 0, false}, {{{sc5}}, -5, true}, {{{sc2}}, -52, true}}},
        {"minus on 5", 5, -100, 100, {{{{scMinus}}, -5, true}}},
        {"numpad minus", 5, -100, 100, {{{{scNumpadMinus}}, -5, true}}},
        {"equals on -5", -5, -100, 100, {{{{scEquals}}, 5, true}, {{{scEquals}}, 5, false}}},
        {"numpad plus on -5", -5, -100, 100, {{{{scNumpadPlus}}, 5, true}}},
        {"no sign keys without both signs", 5, 0, 100, {{{{scMinus}}, 5, false}}},
        {"a range of non-positive numbers types negatives", 0, -100, 0, {{{{sc7}}, -7, true}}},
        {"more wraps to the least, less to the most", 10, 0, 10,
         {{{{scRight}}, 0, true}, {{{scLeft}}, 10, true}}},
        {"less and more together cancel", 4, 0, 10, {{{{scLeft, scRight}}, 4, false}}},
        {"stepping clamps first", 50, 0, 10, {{{{scLeft}}, 9, true}}},
        {"typing clamps", 9, 0, 10, {{{{sc5}}, 10, true}}},
        {"without autoclamp the value waits for an edit", 150, 0, 100,
         {{{}, 150, false}, {{{sc5}}, 100, true}}, false},
        {"with autoclamp it is clamped at once", 150, 0, 100, {{{}, 100, true}}},
        {"backspace on -15", -15, -100, 100, {{{{scBackspace}}, -1, true}, {{{scBackspace}}, 0, true}}},
        {"backspace on -5", -5, -100, 100, {{{{scBackspace}}, 0, true}}},
        {"shift holds back the digit row", 1, 0, 1000, {{{{sc1}, {scLeftShift}}, 1, false}}},
        {"but not the keypad", 1, 0, 1000,
         {{{{scNumpad3}, {scLeftShift}}, 13, true}, {{{scNumpad9}}, 139, true}}},
        {"several digits in one tick: 1 to 9, then 0", 0, 0, 100000,
         {{{{sc0, sc2, sc1}}, 120, true}, {{{scNumpad0, sc4}}, 12040, true}}},
        {"returninput answers for handled input", 10, 0, 10, {{{{sc5}}, 10, true}}, true, true},
        {"returninput: no input, no answer", 10, 0, 10, {{{}, 10, false}}, true, true},
    };
    for (const IntCase& c : cases) {
        // A minus typed on 0 is remembered outside n, so without this reset a pending sign or
        // other edit state could leak from one case into the next.
        RESET_MENU_EDIT_STATE();
        // A 64-bit copy, so the table stays constant and the steps accumulate in n.
        int64_t n = c.n;
        int step = 0;
        for (const Step& s : c.steps) {
            TickInput t;
            t.press = s.keys.press;
            t.hold = s.keys.hold;
            input.play(t);
            EXPECT_EQ(INTGRABBER(n, c.min, c.max, -4, -5, c.returninput, true, c.autoclamp),
                      s.changed)
                << c.what << ", step " << step;
            EXPECT_EQ(n, s.want) << c.what << ", step " << step;
            step++;
        }
    }
    // The minus waiting on a 0 is forgotten when the cursor moves.
    int32_t n = 0;
    // Zero cannot carry a sign, so INTGRABBER notes the minus in NEGATIVE_ZERO and leaves n at 0.
    press({scMinus});
    INTGRABBER(n, -100, 100);
    EXPECT_EQ(NEGATIVE_ZERO, YES);
    // The reset is called directly, with no menu involved. Were the sign still pending, the next 5
    // would give -5, as in the first case of the table.
    RESET_MENU_EDIT_STATE();
    press({sc5});
    INTGRABBER(n, -100, 100);
    EXPECT_EQ(n, 5);
}

// The digits typed here run past what the type can hold. The grabber must stop at the end of the
// range, and further keys must leave the value there instead of wrapping it round.
TEST_F(Grabbers, SixtyFourBitGrabberSaturates) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    constexpr int64_t kMin = std::numeric_limits<int64_t>::min();
    int64_t n = 0;
    // The largest 64-bit value has 19 digits. The alternating 9 and 8 pass it at the nineteenth
    // key, so the remaining six keys test typing on a value already at its limit.
    for (int i = 0; i < 25; i++) {
        press({i % 2 ? sc8 : sc9});
        INTGRABBER(n, kMin, kMax);
    }
    EXPECT_EQ(n, kMax);
    press({scMinus});
    EXPECT_TRUE(INTGRABBER(n, kMin, kMax));
    // Negating the largest value lands on -kMax, which is one above kMin. Typing another digit
    // then leaves it at -kMax, although the range passed in reaches one lower.
    EXPECT_EQ(n, -kMax);
    press({sc1});
    INTGRABBER(n, kMin, kMax);
    EXPECT_EQ(n, -kMax) << "still held at the end";
    // kMin has no positive counterpart in 64 bits, so a backspace that negated it first would
    // overflow. Dropping its last digit leaves -922337203685477580, the same as -(kMax / 10).
    n = kMin;
    press({scBackspace});
    INTGRABBER(n, kMin, kMax);
    EXPECT_EQ(n, -(kMax / 10));
    // The 32-bit form keeps its own range.
    int32_t small = 0;
    // Ten nines already exceed 2147483647, so the last two rounds press on a value that is being
    // held.
    for (int i = 0; i < 12; i++) {
        press({sc9});
        INTGRABBER(small, INT32_MIN, INT32_MAX);
    }
    EXPECT_EQ(small, INT32_MAX);
}

TEST_F(Grabbers, IntegerClipboardAndWheel) {
    int32_t n = 42;
    TickInput copy;
    copy.press = {scC};
    copy.hold = {scCtrl};
    input.play(copy);
    // Copying leaves n as it was, so the answer is false even though the key chord was handled.
    EXPECT_FALSE(INTGRABBER(n, 0, 100));
    n = 7;
    TickInput paste;
    paste.press = {scInsert};
    paste.hold = {scLeftShift};
    input.play(paste);
    EXPECT_TRUE(INTGRABBER(n, 0, 100));
    EXPECT_EQ(n, 42);
    // The clipboard still holds 42 from the copy above. If n stays 7, it is the argument that
    // blocks the paste and not an empty clipboard.
    n = 7;
    input.play(paste);
    EXPECT_FALSE(INTGRABBER(n, 0, 100, -4, -5, false, false));
    EXPECT_EQ(n, 7) << "the clipboard is off";

    struct WheelCase {
        WHEELHANDLINGENUM mode;
        int buttons;
        int32_t want;
    };
    // A wheel movement of 240 is worth two steps, from 3 to 5. WHEELRIGHTBUTTON lets it through
    // while the right button is down, WHEELALWAYS without any button, and WHEELNEVER not even with
    // the right button.
    const WheelCase wheel[] = {
        {WHEELRIGHTBUTTON, 0, 3},          {WHEELRIGHTBUTTON, MOUSERIGHT, 5},
        {WHEELALWAYS, 0, 5},               {WHEELNEVER, MOUSERIGHT, 3},
    };
    for (const WheelCase& c : wheel) {
        int32_t v = 3;
        TickInput t;
        t.wheel = 240;
        t.buttons = c.buttons;
        input.play(t);
        INTGRABBER(v, 0, 10, -4, -5, false, true, true, c.mode);
        EXPECT_EQ(v, c.want) << "mode " << c.mode << " buttons " << c.buttons;
        input.play({});  // buttons up again
    }
}

TEST_F(Grabbers, OffsetAndEncodedGrabbers) {
    struct Case {
        const char* what;
        char kind;  // 'z' ZINTGRABBER(-1..10), 'x' XINTGRABBER, 'k' KEYGRABBER(0..3)
        // The stored form, in which 0 means none for 'z' and 'x'. For 'z' a stored n is the value
        // n - 1. For 'x' a positive n is the value n - 1 + pmin, so 8 with pmin 5 is the value 12,
        // and a negative n is the value itself. For 'k' n is plain.
        int32_t n;
        Keys keys;
        int32_t want;
        bool changed;
        // Read by the 'x' cases alone. The negative range runs away from zero, from nmin -1 to
        // nmax -5, and the pair 1, 0 means there is no negative range.
        int32_t pmin = 0, pmax = 10, nmin = -1, nmax = -5;
    };
    // Typing works on the value, not on the stored number: value 4 with a 2 typed is 42, held at
    // 10 and stored as 11. Value -1 with a 2 typed is -12, held at -5. Value 12 with pmin 5 loses
    // its last digit and becomes 1, below the least, hence none. For 'k', 9 steps to 10, which
    // wraps over the four values 0 to 3 to give 2.
    const Case cases[] = {
        {"none, typing 3", 'z', 0, {{sc3}}, 4, true},
        {"value 0, backspace: none", 'z', 1, {{scBackspace}}, 0, true},
        {"value 4, more", 'z', 5, {{scRight}}, 6, true},
        {"value 4, typing 2", 'z', 5, {{sc2}}, 11, true},
        {"none, no key", 'z', 0, {}, 0, false},
        {"the top, more wraps to the negative end", 'x', 11, {{scRight}}, -5, true},
        {"the negative end, less wraps to the top", 'x', -5, {{scLeft}}, 11, true},
        {"none, typing 3", 'x', 0, {{sc3}}, 4, true},
        {"value 3, typing 2 clamps", 'x', 4, {{sc2}}, 11, true},
        {"value -1, typing 2 clamps to the far end", 'x', -1, {{sc2}}, -5, true},
        {"value -2, typing 0 clamps", 'x', -2, {{sc0}}, -5, true},
        {"value 0, backspace is none", 'x', 1, {{scBackspace}}, 0, true},
        {"value 2, backspace is 0", 'x', 3, {{scBackspace}}, 1, true},
        {"none, backspace is none", 'x', 0, {{scBackspace}}, 0, true},
        {"value 12, backspace below the least", 'x', 8, {{scBackspace}}, 0, true, 5, 20},
        {"no negative range: less from none wraps", 'x', 0, {{scLeft}}, 11, true, 0, 10, 1, 0},
        {"none, no key", 'x', 0, {}, 0, false},
        {"more wraps", 'k', 3, {{scRight}}, 0, true},
        {"less wraps", 'k', 0, {{scLeft}}, 3, true},
        {"digits are not its", 'k', 2, {{sc1}}, 2, false},
        {"no clamping beforehand: the step wraps around the range", 'k', 9, {{scRight}}, 2, true},
    };
    for (const Case& c : cases) {
        TickInput t;
        t.press = c.keys.press;
        input.play(t);
        int32_t n = c.n;
        bool changed = false;
        if (c.kind == 'z') changed = ZINTGRABBER(n, -1, 10);
        if (c.kind == 'x') changed = XINTGRABBER(n, c.pmin, c.pmax, c.nmin, c.nmax);
        if (c.kind == 'k') changed = KEYGRABBER(n, 0, 3);
        EXPECT_EQ(n, c.want) << c.kind << ": " << c.what;
        EXPECT_EQ(changed, c.changed) << c.kind << ": " << c.what;
    }
}

TEST_F(Grabbers, EncodedGrabberTypingIsHeldAtItsRange) {
    int32_t n = 1;  // the value 0
    // The value goes 9, 99, 999 and is then held at 1000, which is stored as 1001. The other
    // rounds must not move it.
    for (int i = 0; i < 25; i++) {
        press({sc9});
        XINTGRABBER(n, 0, 1000, -1, -1000);
    }
    EXPECT_EQ(n, 1001);
    n = -1;  // the value -1
    for (int i = 0; i < 25; i++) {
        press({sc9});
        XINTGRABBER(n, 0, 1000, -1, -1000);
    }
    EXPECT_EQ(n, -1000);
    // All ten digit keys at once on the largest value: held, not overflowed.
    n = INT32_MAX;
    press({sc1, sc2, sc3, sc4, sc5, sc6, sc7, sc8, sc9, sc0});
    // The stored form adds 1 to the value, so INT32_MAX - 1 is the largest upper bound that still
    // fits in n.
    XINTGRABBER(n, 0, INT32_MAX - 1, 1, 0);
    EXPECT_EQ(n, INT32_MAX);
}

// A text such as 50. has the same value as 50, so the double cannot tell them apart. The grabber
// therefore keeps the typed text itself, and these steps follow it from tick to tick.
TEST_F(Grabbers, PercentagesKeepTheTypedText) {
    double v = 0.5;
    const auto tick = [&](const std::string& text, std::vector<int> keys = {}) {
        TickInput t;
        t.text = text;
        t.press = keys;
        input.play(t);
        std::string repr;  // callers may pass nothing every tick
        const bool changed = PERCENT_GRABBER(v, repr, 0.0, 1.0, 4);
        return std::pair{repr, changed};
    };
    EXPECT_EQ(tick(""), std::pair(std::string("50%"), false));
    // The text changed but the value did not, so the answer is false.
    EXPECT_EQ(tick("."), std::pair(std::string("50.%"), false));
    EXPECT_EQ(v, 0.5);
    EXPECT_EQ(FORMAT_PERCENT(v, 4), "50.%") << "the row shows what is typed";
    EXPECT_EQ(tick("2"), std::pair(std::string("50.2%"), true));
    EXPECT_DOUBLE_EQ(v, 0.502);
    // The right control adds one unit of the last decimal typed.
    EXPECT_EQ(tick("", {scRight}), std::pair(std::string("50.3%"), true));
    EXPECT_DOUBLE_EQ(v, 0.503);
    // Backspace takes off the 3 and leaves the period waiting, so the text is 50. and not 50,
    // while the value falls back to 0.5.
    EXPECT_EQ(tick("", {scBackspace}), std::pair(std::string("50.%"), true));
    EXPECT_DOUBLE_EQ(v, 0.5);
    // The text is 50. at this point, so the x and both further periods are dropped and 7 and 5 are
    // appended. That makes the four figures allowed by the last argument, which is why 123 has no
    // effect afterwards.
    EXPECT_EQ(tick("x7.5."), std::pair(std::string("50.75%"), true)) << "digits and one period";
    EXPECT_EQ(tick("123"), std::pair(std::string("50.75%"), false)) << "four figures, no more";

    // A cursor move forgets the text.
    v = 0.5;
    tick(".");
    MENUSTATE s;
    s.LAST = 2;
    s.SIZE = 2;
    press({scDown});
    // If the cursor did not move, the next check would say nothing about forgetting, so the test
    // stops here.
    ASSERT_TRUE(USEMENU(s));
    EXPECT_EQ(tick(""), std::pair(std::string("50%"), false));

    // Clamped, negated, leading zeros.
    EXPECT_EQ(tick("00"), std::pair(std::string("100%"), true)) << "5000% is held at 100%";
    double signed_value = 0.25;
    std::string repr;
    press({scMinus});
    EXPECT_TRUE(PERCENT_GRABBER(signed_value, repr, -1.0, 1.0, 2));
    EXPECT_EQ(repr, "-25%");
    EXPECT_DOUBLE_EQ(signed_value, -0.25);
    repr.clear();
    press({scEquals});
    EXPECT_TRUE(PERCENT_GRABBER(signed_value, repr, -1.0, 1.0, 2));
    EXPECT_DOUBLE_EQ(signed_value, 0.25);

    // The single-precision form remembers its own variable.
    float f = 0.25f;
    std::string frepr;
    TickInput dot;
    dot.text = ".";
    input.play(dot);
    PERCENT_GRABBER(f, frepr, 0.0, 1.0, 3);
    EXPECT_EQ(frepr, "25.%");
    // The address kept must be that of f itself and not of a temporary double, or FORMAT_PERCENT
    // could not match the typed text to this variable.
    EXPECT_EQ(EDITING_PERCENT, static_cast<const void*>(&f));
    EXPECT_EQ(FORMAT_PERCENT(f, 3), "25.%");
}

// The value is copied from one variable and pasted into another, with a different key chord for
// each. Three figures are enough for 12.5%, so nothing is lost on the way.
TEST_F(Grabbers, PercentageClipboard) {
    double a = 0.125, b = 0.5;
    std::string repr;
    TickInput copy;
    copy.press = {scInsert};
    copy.hold = {scCtrl};
    input.play(copy);
    PERCENT_GRABBER(a, repr, 0.0, 1.0, 3);
    repr.clear();
    TickInput paste;
    paste.press = {scV};
    paste.hold = {scCtrl};
    input.play(paste);
    EXPECT_TRUE(PERCENT_GRABBER(b, repr, 0.0, 1.0, 3));
    EXPECT_DOUBLE_EQ(b, 0.125);
    EXPECT_EQ(repr, "12.5%");
}

TEST_F(Grabbers, BitsAndFlags) {
    MENUSTATE s;
    int32_t bits = 0b1010;
    input.play({});
    // With no key pressed, neither the answer nor NEED_UPDATE may report a change.
    EXPECT_FALSE(BITGRABBER(bits, 0b0110, s));
    EXPECT_EQ(s.NEED_UPDATE, NO);
    press({scRight});
    EXPECT_TRUE(BITGRABBER(bits, 0b0110, s));
    // Each bit in the mask is flipped on its own: 1010 with mask 0110 becomes 1100. Mixed bits are
    // not first brought to a common state.
    EXPECT_EQ(bits, 0b1100);
    EXPECT_EQ(s.NEED_UPDATE, YES);

    int32_t words[3] = {0, 0, 0};
    s.NEED_UPDATE = NO;
    press({scSpace});
    // A bit set keeps 16 bits in each 32-bit word, so bit 17 is bit 1 of words[1], which gives the
    // value 2.
    EXPECT_TRUE(BITSETGRABBER(words, 0, 17, s));
    EXPECT_EQ(words[0], 0);
    EXPECT_EQ(words[1], 2);
    EXPECT_EQ(s.NEED_UPDATE, YES);
    press({scEnter});
    // The second argument is the word to start from. Bit 1 counted from word 1 is the same bit as
    // 17 counted from word 0, so this turns it off again.
    EXPECT_TRUE(BITSETGRABBER(words, 1, 1, s));
    EXPECT_EQ(words[1], 0);

    // A flag that is neither YES nor NO is brought to YES and reported on the debug channel. That
    // repair does not count as an edit, so the answer is still false.
    int32_t flag = 5;
    input.play({});
    EXPECT_FALSE(BOOLGRABBER(flag, s));
    EXPECT_EQ(flag, YES);
    // The message is taken here so that expect_quiet at the end can demand that nothing else was
    // reported.
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"boolgrabber: fixed badness"});
    press({scLeft});
    EXPECT_TRUE(BOOLGRABBER(flag, s));
    EXPECT_EQ(flag, NO);
    press({scEnter});
    EXPECT_TRUE(BOOLGRABBER(flag, s));
    EXPECT_EQ(flag, YES);
    expect_quiet();
}

// ---- Predicates ---------------------------------------------------------------------------

TEST_F(Grabbers, KeyChordsAndConfirmKeys) {
    struct Case {
        const char* what;
        Keys keys;
        bool copy, paste;
        // 1 for the next match, -1 for the previous one, 0 for neither.
        int32_t find;
        bool crop_selected, crop_unselected, enter_or_space;
    };
    // Shift turns the search round for F3 and Meta+G but not for Ctrl+S, which has Ctrl+R for
    // that. Shift+Delete copies even when both keys are merely held, whereas Enter has to be newly
    // pressed. Delete crops when the item is selected, Shift+Backspace in either state.
    const Case cases[] = {
        {"nothing", {}, false, false, 0, false, false, false},
        {"Ctrl+Insert", {{scInsert}, {scCtrl}}, true, false, 0, false, false, false},
        {"Shift and Delete held", {{}, {scLeftShift, scDelete}}, true, false, 0, false, false, false},
        {"Ctrl+C", {{scC}, {scCtrl}}, true, false, 0, false, false, false},
        {"Shift+Insert", {{scInsert}, {scRightShift}}, false, true, 0, false, false, false},
        {"Ctrl+V", {{scV}, {scCtrl}}, false, true, 0, false, false, false},
        {"Insert alone", {{scInsert}}, false, false, 0, false, false, false},
        {"C alone", {{scC}}, false, false, 0, false, false, false},
        {"Ctrl+S", {{scS}, {scCtrl}}, false, false, 1, false, false, false},
        {"Ctrl+Shift+S", {{scS}, {scCtrl, scLeftShift}}, false, false, 1, false, false, false},
        {"Ctrl+R", {{scR}, {scCtrl}}, false, false, -1, false, false, false},
        {"Ctrl pressed is the use control", {{scCtrl}}, false, false, 0, false, false, true},
        {"F3", {{kF3}}, false, false, 1, false, false, false},
        {"Shift+F3", {{kF3}, {scLeftShift}}, false, false, -1, false, false, false},
        {"Meta+G", {{scG}, {scLeftMeta}}, false, false, 1, false, false, false},
        {"Shift+Meta+G", {{scG}, {scRightMeta, scRightShift}}, false, false, -1, false, false, false},
        {"G alone", {{scG}}, false, false, 0, false, false, false},
        {"Delete", {{scDelete}}, false, false, 0, true, false, false},
        {"Shift+Backspace", {{scBackspace}, {scLeftShift}}, false, false, 0, true, true, false},
        {"Backspace", {{scBackspace}}, false, false, 0, false, false, false},
        {"Enter", {{scEnter}}, false, false, 0, false, false, true},
        {"keypad Enter", {{scNumpadEnter}}, false, false, 0, false, false, true},
        {"Space", {{scSpace}}, false, false, 0, false, false, true},
        {"Enter held from before", {{}, {scEnter}}, false, false, 0, false, false, false},
    };
    for (const Case& c : cases) {
        TickInput t;
        t.press = c.keys.press;
        t.hold = c.keys.hold;
        // Modifiers would otherwise carry over between rows: the Ctrl+R row holds Ctrl, and the
        // row after it needs Ctrl to be newly pressed.
        input.play({});  // every key up in between
        input.play(t);
        EXPECT_EQ(COPY_KEYCHORD(), c.copy) << c.what;
        EXPECT_EQ(PASTE_KEYCHORD(), c.paste) << c.what;
        EXPECT_EQ(FIND_NEXT_OR_PREV_KEYCHORD(), c.find) << c.what;
        EXPECT_EQ(CROPAFTER_KEYCOMBO(true), c.crop_selected) << c.what;
        EXPECT_EQ(CROPAFTER_KEYCOMBO(false), c.crop_unselected) << c.what;
        EXPECT_EQ(ENTER_OR_SPACE(), c.enter_or_space) << c.what;
    }
}

TEST_F(Grabbers, ClicksOnTheCursorRow) {
    BASICMENUITEM* items = basic_menu({"a", "b", "c", "d"});
    MENUSTATE s;
    INIT_MENU_STATE(s, items);
    s.PT = 2;
    STANDARDMENU(items, s, 0, 0, 0);
    // A click counts when the button is let go, so the press and the release take a tick each.
    // Rows are 8 pixels high from the top of the page, so row 2 is aimed at y = 18. The hover is
    // updated last, because MENU_CLICK needs to know the row under the mouse.
    const auto release_over = [&](int row) {
        TickInput down;
        down.mouse = XYPAIR(3, row * 8 + 2);
        down.buttons = MOUSELEFT;
        input.play(down);
        input.play({});
        MOUSE_UPDATE_HOVER(s);
    };
    release_over(2);
    EXPECT_FALSE(MENU_CLICK(s)) << "mouse menus off";
    FORCE_USE_MOUSE = 1;
    release_over(2);
    SHOW_OVERLAY_MESSAGE("notice", 5);
    EXPECT_TRUE(MENU_CLICK(s));
    EXPECT_FALSE(OVERLAY_MESSAGE_VISIBLE());
    // MENU_CLICK does not use up the release, so the same click still satisfies the two checks
    // that follow it.
    EXPECT_TRUE(ENTER_SPACE_CLICK(s));
    EXPECT_TRUE(TOGGLE_ITEM(s));
    release_over(1);
    SHOW_OVERLAY_MESSAGE("notice", 5);
    // The mouse is over row 1 while the cursor is still on row 2.
    EXPECT_FALSE(MENU_CLICK(s));
    EXPECT_FALSE(OVERLAY_MESSAGE_VISIBLE()) << "cleared whatever the row";
    SHOW_OVERLAY_MESSAGE("", 0);

    // The global setting turns mouse menus on as well.
    FORCE_USE_MOUSE = 0;
    FixtureGame g = base_game();
    g.general_reld = ReloadNode("general_data")
                         .add(ReloadNode("mouse").add(ReloadNode("mouse_menus").integer(1)));
    open_game(g);
    release_over(2);
    EXPECT_TRUE(MENU_CLICK(s));
    v_free(items);
}

TEST_F(Grabbers, ClicksOutsideAnAuthorMenu) {
    FORCE_USE_MOUSE = 1;
    MENUDEF m;
    // The rectangle covers 100 to 149 on both axes, so the point 149, 149 used further down is its
    // last pixel.
    m.RECT = RECTTYPE(100, 100, 50, 50);
    // The number of times the menu has been drawn. A click has to be younger than that to count,
    // so the one that opened a menu does not close it at once. A click without via points is held
    // for two ticks, which is refused at an age of 2 and accepted at 3.
    m.AGE = 5;
    // A click pressed at from, held while it moves to each of via, released at the last.
    const auto click = [&](int button, XYPAIR from, std::vector<XYPAIR> via = {}) {
        input.play({});  // the click's age starts at 0
        TickInput t;
        t.mouse = from;
        t.buttons = button;
        input.play(t);
        input.play(t);  // held: the drag starts counting
        for (XYPAIR p : via) {
            t.mouse = p;
            input.play(t);
        }
        // The release falls in this last tick, and the checks after a click read it from there.
        input.play({});
    };
    click(MOUSELEFT, {10, 10});
    EXPECT_TRUE(MENU_CLICK_OUTSIDE(m));
    EXPECT_FALSE(MENU_RIGHT_CLICK_CLOSE(m));
    click(MOUSELEFT, {120, 120});
    EXPECT_FALSE(MENU_CLICK_OUTSIDE(m)) << "inside";
    click(MOUSELEFT, {10, 10}, {{19, 10}});
    EXPECT_TRUE(MENU_CLICK_OUTSIDE(m)) << "a 9-pixel drag is a click";
    click(MOUSELEFT, {10, 10}, {{20, 10}});
    EXPECT_FALSE(MENU_CLICK_OUTSIDE(m)) << "a 10-pixel drag";
    m.AGE = 2;
    click(MOUSELEFT, {10, 10});
    EXPECT_FALSE(MENU_CLICK_OUTSIDE(m)) << "begun before the menu was drawn 2 times";
    m.AGE = 3;
    click(MOUSELEFT, {10, 10});
    EXPECT_TRUE(MENU_CLICK_OUTSIDE(m));

    click(MOUSERIGHT, {10, 10});
    EXPECT_TRUE(MENU_RIGHT_CLICK_CLOSE(m));
    EXPECT_FALSE(MENU_CLICK_OUTSIDE(m));
    click(MOUSERIGHT, {149, 149});
    EXPECT_FALSE(MENU_RIGHT_CLICK_CLOSE(m)) << "inside";
    click(MOUSERIGHT, {10, 10}, {{10, 30}});
    EXPECT_FALSE(MENU_RIGHT_CLICK_CLOSE(m)) << "a drag";
    FORCE_USE_MOUSE = 0;
    // CLICK_DISMISS below takes this same release, so no other tick may be played in between.
    click(MOUSERIGHT, {10, 10});
    EXPECT_FALSE(MENU_RIGHT_CLICK_CLOSE(m)) << "mouse menus off";

    // Any release dismisses, whether or not mouse menus are on, and is consumed.
    EXPECT_TRUE(CLICK_DISMISS());
    EXPECT_EQ(READMOUSE().release, 0);
    EXPECT_FALSE(CLICK_DISMISS());
}

TEST_F(Grabbers, GridCoordinates) {
    struct XyCase {
        int32_t n, wide, high;
        XYPAIR want;
    };
    // Cells are counted row by row and wrap over the whole grid: -1 in 16 x 16 is cell 255, or 15,
    // 15, and 259 is cell 3. In 4 x 4, -17 is cell 15, or 3, 3. A width or height of zero or less
    // gives 0, 0 and so avoids a division by zero.
    const XyCase to_xy[] = {
        {-1, 16, 16, {15, 15}}, {17, 16, 16, {1, 1}}, {259, 16, 16, {3, 0}}, {5, 0, 16, {0, 0}},
        {5, 16, 0, {0, 0}},     {5, -4, -4, {0, 0}},  {-17, 4, 4, {3, 3}},
    };
    for (const XyCase& c : to_xy)
        EXPECT_EQ(XY_FROM_INT(c.n, c.wide, c.high), c.want) << c.n << " in " << c.wide << "x" << c.high;
    // Within this test the name hides the IntCase declared at the top.
    struct IntCase {
        XYPAIR pair;
        int32_t want;
    };
    // The opposite direction clamps where the other wraps, and it does so on the final number, not
    // on the coordinates. 20, 0 therefore passes as 20 although a row has 16 cells, while 16, 15
    // comes to 256 and is held at 255.
    const IntCase to_int[] = {{{20, 0}, 20}, {{15, 15}, 255}, {{16, 15}, 255}, {{-3, 0}, 0}, {{2, 1}, 18}};
    for (const IntCase& c : to_int)
        EXPECT_EQ(INT_FROM_XY(c.pair, 16, 16), c.want) << c.pair.X << ", " << c.pair.Y;
}
