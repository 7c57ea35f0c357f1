// The on-screen keyboard over its built-in tree (a game without a keyboard
// collection of its own), at 320 x 200, worked with the pointer. Where the
// keys are comes from the tree's layout: the top quarter (50 rows) is the
// entry line; the four key rows below are 37 pixels high from y 50, 87, 124
// and 161; row 1 has ten 32-pixel cells from x 0, the other rows and the
// function keys nine from x 16; a key lies 2 pixels inside its cell.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/textslice.h"

namespace {

using namespace menutest;

constexpr XYPAIR Q{16, 68}, W{48, 68}, ENTER_KEY{300, 180}, SHIFT_KEY{10, 140},
    SYMBOLS_KEY{10, 180};

class BuiltInKeyboard : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FixtureGame g;
        open(g);
        take_reports();
    }
    // The screen's state as TOUCH_VIRTUAL_KEYBOARD makes it, drawn once so
    // that the keys have screen places.
    void load_state(VIRTUALKEYBOARDSCREENSTATE& st) {
        st.SL = NewSliceOfType(slSpecial, nullptr, 0);
        st.SL->Fill = YES;
        RefreshSliceScreenPos(st.SL);
        ASSERT_TRUE(LOAD_SLICE_COLLECTION(st.SL, 21, 0));
        EXPAND_SLICE_TEXT_INSERT_CODES(st.SL, EXPANDTEXTVIRTUALKEYBOARD, &st);
        VIRTUAL_KEYBOARD_REFRESH_ARRAY(st);
        st.ENTRY_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, st.SL, -1);
        st.SELECT_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, st.SL, -1);
        DrawSlice(st.SL, vis);
    }
    // Pushes a key as the screen does, then draws again (a new page moves the keys).
    static void push(VIRTUALKEYBOARDSCREENSTATE& st, Slice* key) {
        VIRTUAL_KEYBOARD_PUSH_BUTTON(st, key);
        DrawSlice(st.SL, GETVISPAGE());
    }
    // A key's caption, or the name of a function key.
    static std::string name_of(Slice* key) {
        if (!key) return "none";
        switch (key->Lookup) {
            case SL_VIRTUAL_KEYBOARD_SHIFT:
                return "shift";
            case SL_VIRTUAL_KEYBOARD_DEL:
                return "delete";
            case SL_VIRTUAL_KEYBOARD_SYMBOLS:
                return "symbols";
            case SL_VIRTUAL_KEYBOARD_ENTER:
                return "enter";
            default:
                return GetTextSliceString(LookupSlice(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, key, slText));
        }
    }
    static std::vector<std::string> listed(const VIRTUALKEYBOARDSCREENSTATE& st) {
        std::vector<std::string> out;
        for (Slice* key : st.ARR) out.push_back(name_of(key));
        return out;
    }
    static std::vector<std::string> keys(const std::string& captions) {
        std::vector<std::string> out;
        for (char c : captions) out.push_back(std::string(1, c));
        return out;
    }
};

TEST_F(BuiltInKeyboard, TheKeysAreListedRowByRowThenTheFunctionKeys) {
    VIRTUALKEYBOARDSCREENSTATE st;
    load_state(st);
    std::vector<std::string> want = keys("qwertyuiopasdfghjklzxcvbnm/ .");
    for (const char* f : {"shift", "delete", "symbols", "enter"}) want.push_back(f);
    EXPECT_EQ(listed(st), want);
    EXPECT_EQ(st.ARR.size(), 33u);
    push(st, VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, SYMBOLS_KEY));
    want = keys("1234567890@#$%&-+()*\"':;!?,_ \\.");
    for (const char* f : {"shift", "delete", "symbols", "enter"}) want.push_back(f);
    EXPECT_EQ(listed(st), want);
    EXPECT_EQ(st.ARR.size(), 35u);
    DeleteSlice(st.SL);
    expect_quiet();
}

TEST_F(BuiltInKeyboard, ShiftStaysOnUntilPressedAgainAndEnterEndsTheScreen) {
    m.quiet(1);
    for (XYPAIR p : {Q, SHIFT_KEY, Q, W}) tap(p);
    tap(ENTER_KEY);
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "qQW");
    EXPECT_EQ(m.overruns(), 0);

    // Symbols with shift on shows the symbols page; symbols again the plain page, not page 1.
    m.input.schedule.clear();
    m.quiet(1);
    for (XYPAIR p : {SHIFT_KEY, SYMBOLS_KEY, Q, SYMBOLS_KEY, Q}) tap(p);
    tap(ENTER_KEY);
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "1q");
    EXPECT_EQ(m.overruns(), 0);
    // Esc is no way out of the built-in keyboard: only its enter key ends it.
    m.input.schedule.clear();
    m.quiet(1);
    m.tick({SC_ESC});
    tap(W);
    tap(ENTER_KEY);
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("a", -1, ""), "aw");
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(BuiltInKeyboard, WhatThePointerHitsOnEachPage) {
    struct Case {
        int page;  // 0 plain, 1 shifted, 2 symbols
        XYPAIR at;
        const char* hits;
        const char* types;
    };
    const Case cases[] = {
        {0, {88, 180}, " ", " "},  // 56 pixels left of the space key's cell, over the fillers
        {0, {231, 180}, " ", " "},
        {0, {80, 180}, "none", ""},  // a filler beyond the space key's reach
        {0, {31, 68}, "none", ""},   // the gap between "q" and "w"
        {0, {33, 68}, "none", ""},
        {0, {34, 68}, "w", "w"},
        {0, SHIFT_KEY, "shift", ""},  // over the blank cell 1 of row 3, 6 pixels past its left edge
        {1, SHIFT_KEY, "shift", ""},
        {2, SHIFT_KEY, "shift", ""},
        {0, {2, 127}, "shift", ""},  // the shift key reaches 14 pixels into the inset
        {0, {1, 140}, "none", ""},
        {0, {46, 140}, "none", ""},  // 2 pixels short of its cell's right edge
        {1, Q, "Q", "Q"},
        {2, {96, 105}, "$", "$"},  // a lone dollar sign is no insert code
        {2, {224, 180}, "\\", "\\"},
        {2, {88, 180}, "_", "_"},
        {2, {116, 180}, " ", " "},  // 30 pixels reach on the symbols page
        {2, {112, 180}, "none", ""},
        {0, {300, 140}, "delete", ""},
        {0, ENTER_KEY, "enter", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.page) + " at " + std::to_string(c.at.X) + "," +
                     std::to_string(c.at.Y));
        VIRTUALKEYBOARDSCREENSTATE st;
        load_state(st);
        if (c.page == 1) push(st, VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, SHIFT_KEY));
        if (c.page == 2) push(st, VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, SYMBOLS_KEY));
        ASSERT_EQ(st.SELECT_SL->SelectData()->Index, c.page);
        Slice* key = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, c.at);
        EXPECT_EQ(name_of(key), c.hits);
        if (key && key->Lookup == SL_VIRTUAL_KEYBOARD_BUTTON) {
            VIRTUAL_KEYBOARD_PUSH_BUTTON(st, key);
            EXPECT_EQ(st.RESULT, c.types);
        }
        DeleteSlice(st.SL);
    }
}

TEST_F(BuiltInKeyboard, EachFrameShowsTheTypedTextAndTheKeysColours) {
    // Tick 1 idle; "q" held on ticks 2 to 4 and let go on 5; shift held on
    // 6 and 7 and let go on 8; enter held on 9 and let go on 10, which ends
    // the screen before drawing.
    m.quiet(1);
    for (int i = 0; i < 3; i++) mouse_tick(Q, MOUSELEFT);
    mouse_tick(Q, 0);
    for (int i = 0; i < 2; i++) mouse_tick(SHIFT_KEY, MOUSELEFT);
    mouse_tick(SHIFT_KEY, 0);
    mouse_tick(ENTER_KEY, MOUSELEFT);
    mouse_tick(ENTER_KEY, 0);
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "q");
    EXPECT_EQ(m.overruns(), 0);

    enum Held { none, q_key, shift_key, enter_key };
    struct Frame {
        const char* typed;
        Held held;
    };
    const Frame want[] = {{"", none},       {"", q_key}, {"", q_key},
                          {"", q_key},      {"q", none}, {"q", shift_key},
                          {"q", shift_key}, {"q", none}, {"q", enter_key}};
    const auto shown = frames();
    ASSERT_EQ(shown.size(), std::size(want));
    // Inside each key, clear of its caption; UI colour n is 100 + n.
    const XYPAIR q_inside{4, 54}, shift_inside{4, 128}, enter_inside{316, 164};
    auto at = [](const std::vector<uint8_t>& f, XYPAIR p) { return int{f[p.Y * 320 + p.X]}; };
    for (size_t i = 0; i < shown.size(); i++) {
        SCOPED_TRACE("frame " + std::to_string(i + 1));
        const Frame& w = want[i];
        // "Menu item" at rest, "Disabled menu item" held; the letter key at
        // that place is "Q" once shift is on, coloured the same.
        EXPECT_EQ(at(shown[i], q_inside), 100 + (w.held == q_key ? 2 : 1));
        // "Selected disabled" at rest.
        EXPECT_EQ(at(shown[i], shift_inside), 100 + (w.held == shift_key ? 2 : 5));
        // "Highlight B" at rest, "Highlight A" held.
        EXPECT_EQ(at(shown[i], enter_inside), 100 + (w.held == enter_key ? 7 : 8));

        // The entry text: centred in the opaque entry box (palette index 0,
        // 4 pixels in from the screen's edges and the top quarter's bottom),
        // 5 pixels below its middle, in the UI colour "Text".
        const int32_t page = ALLOCATEPAGE(320, 200);
        RECTANGLE(4, 4, 312, 42, 0, page);
        const int32_t width = 8 * static_cast<int32_t>(std::string(w.typed).size());
        TEXTCOLOR(100 + 13, 0);
        PRINTSTR(w.typed, 4 + (312 - width) / 2, 4 + 21 + 5 - 5, page);
        const std::vector<uint8_t> expected = take_page(page);
        int wrong = 0;
        for (int y = 4; y < 46; y++)
            for (int x = 4; x < 316; x++) wrong += shown[i][y * 320 + x] != expected[y * 320 + x];
        EXPECT_EQ(wrong, 0);
    }
}

}  // namespace
