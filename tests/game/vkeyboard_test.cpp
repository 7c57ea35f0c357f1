// The on-screen keyboard over a three-page test collection, worked with the
// pointer by the schedule.
#include <gtest/gtest.h>

#include "menuscreens_testing.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/textslice.h"

namespace {

using namespace menutest;
using qeltest::rect_node;
using qeltest::select_node;
using qeltest::slice_node;
using qeltest::text_node;
using qeltest::with_children;

// Each point is the middle of a 20 by 20 key, worked out from the offsets in keyboard(): "bc" lies
// at x 30 of a page that starts at y 100, so its middle is 30 + 10, 100 + 10. NOWHERE lies over no
// key. Moving a key there means moving its point here.
constexpr XYPAIR KEY_A{10, 110}, KEY_BC{40, 110}, SHIFT{10, 160}, SYMBOLS{40, 160}, DEL{70, 160},
    ENTER{100, 160}, NOWHERE{300, 10};

// With no text the key is a bare rectangle without a child slice, as the control keys are.
ReloadNode key(int64_t lookup, int x, int y, const std::string& text = "") {
    ReloadNode k = rect_node(lookup, x, y, 20, 20, 5);
    if (!text.empty()) with_children(k, {text_node(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, 2, 2, text)});
    return k;
}

// A page is as large as the select slice that holds it, so key offsets within a page are offsets
// within the select too.
ReloadNode page(std::vector<ReloadNode> keys) {
    ReloadNode p = slice_node("Container", 0, 0, 0, 320, 40);
    return with_children(p, std::move(keys));
}

// The test collection: the entry text and the prompt, the pages (plain: "a"
// and "bc"; shifted: "A"; symbols: "1") and the four control keys.
ReloadNode keyboard(bool entry = true, bool enter = true) {
    // Clearing a flag leaves that slice out altogether, so a lookup of its code finds nothing.
    std::vector<ReloadNode> parts;
    if (entry) parts.push_back(text_node(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, 10, 10, ""));
    parts.push_back(text_node(5, 10, 30, "${PROMPT}"));
    // The order of the pages matters: the tests expect index 0 for plain, 1 for shifted and 2 for
    // symbols.
    ReloadNode sel = select_node(SL_VIRTUAL_KEYBOARD_SELECT, 0, 100, 320, 40);
    with_children(sel, {page({key(SL_VIRTUAL_KEYBOARD_BUTTON, 0, 0, "a"),
                              key(SL_VIRTUAL_KEYBOARD_BUTTON, 30, 0, "bc")}),
                        page({key(SL_VIRTUAL_KEYBOARD_BUTTON, 0, 0, "A")}),
                        page({key(SL_VIRTUAL_KEYBOARD_BUTTON, 0, 0, "1")})});
    parts.push_back(sel);
    parts.push_back(key(SL_VIRTUAL_KEYBOARD_SHIFT, 0, 150));
    parts.push_back(key(SL_VIRTUAL_KEYBOARD_SYMBOLS, 30, 150));
    parts.push_back(key(SL_VIRTUAL_KEYBOARD_DEL, 60, 150));
    if (enter) parts.push_back(key(SL_VIRTUAL_KEYBOARD_ENTER, 90, 150));
    ReloadNode root = slice_node("Container", 0, 0, 0, 320, 200);
    return with_children(root, std::move(parts));
}

// Most tests queue their whole input first and then call TOUCH_VIRTUAL_KEYBOARD, which works
// through it until the keyboard closes. The others build the state with load_state and call the
// keyboard's routines directly, with no input queued.
class VirtualKeyboard : public MenuScreenTest {
  protected:
    void open_with(const ReloadNode* collection) {
        FixtureGame g;
        if (collection) g.put("slicetree_21_0.reld", qeltest::reload_bytes(*collection));
        open(g);
        // Drops the reports made while opening the game, so that a test sees just its own.
        take_reports();
    }
    // The keyboard's state over the collection, drawn once so that keys have screen places.
    void load_state(VIRTUALKEYBOARDSCREENSTATE& st, const std::string& prompt = "") {
        // The caller owns this root and must delete it at the end of the test.
        st.SL = NewSliceOfType(slSpecial, nullptr, 0);
        st.SL->Fill = YES;
        st.PROMPT = prompt;
        LOAD_SLICE_COLLECTION(st.SL, 21, 0);
        // The prompt has to be in the state by now, as the "${PROMPT}" code is expanded from the
        // state passed here.
        EXPAND_SLICE_TEXT_INSERT_CODES(st.SL, EXPANDTEXTVIRTUALKEYBOARD, &st);
        VIRTUAL_KEYBOARD_REFRESH_ARRAY(st);
        st.ENTRY_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, st.SL, -1);
        st.SELECT_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, st.SL, -1);
        DrawSlice(st.SL, vis);
    }
    void enter() {
        m.quiet(1);
        tap(ENTER);
    }
};

TEST_F(VirtualKeyboard, AKeyActsOnlyWhenReleasedOverIt) {
    const ReloadNode kb = keyboard();
    open_with(&kb);
    m.quiet(1);
    // The button stays down for three ticks and comes up in the fourth, over the key where it went
    // down, and still no "a" is typed.
    mouse_tick(KEY_A, MOUSELEFT);
    mouse_tick(NOWHERE, MOUSELEFT);  // slid off: the press is abandoned
    mouse_tick(KEY_A, MOUSELEFT);    // back on: no new press before a release
    mouse_tick(KEY_A, 0);
    tap(KEY_BC);
    enter();
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "bc");
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CURSOR, CURSOR, ACCEPT}));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(VirtualKeyboard, F8OpensTheSliceEditorAndTheKeysAreFoundAgain) {
    const ReloadNode kb = keyboard();
    open_with(&kb);
    // Static, so that the lambda can set it without a capture.
    static Slice* edited = nullptr;
    // The initializer above runs just once in a process; this clears the pointer when the test is
    // repeated.
    edited = nullptr;
    // The author deletes the "a" key in the editor.
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        edited = root;
        EXPECT_EQ(group, 0);
        EXPECT_EQ(file, "");
        EXPECT_FALSE(recursive);
        EXPECT_FALSE(privileged);
        // Both plain keys carry the same lookup code; the first one found is "a".
        Slice* a = LookupSlice(SL_VIRTUAL_KEYBOARD_BUTTON, root, -1);
        DeleteSlice(a);
    };
    m.quiet(1);
    m.tick({SC_F8});
    m.quiet(1);
    // Nothing is typed where the deleted key stood. A key list kept from before the edit would
    // still point to the deleted slice.
    tap(KEY_A);
    tap(KEY_BC);
    enter();
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "bc");
    EXPECT_NE(edited, nullptr);
}

TEST_F(VirtualKeyboard, TheLimitStopsLettersButNotDeleteOrEnter) {
    const ReloadNode kb = keyboard();
    open_with(&kb);
    m.quiet(1);
    tap(KEY_A);   // 8 of 8: nothing
    tap(DEL);     // 7
    tap(KEY_BC);  // tested before appending: 9
    enter();
    // Enter still closes the keyboard with nine characters, one past the limit.
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("abcdefgh", 8, ""), "abcdefgbc");
}

TEST_F(VirtualKeyboard, ShiftAndSymbolsChooseThePageInView) {
    const ReloadNode kb = keyboard();
    open_with(&kb);
    VIRTUALKEYBOARDSCREENSTATE st;
    load_state(st);
    ASSERT_NE(st.SELECT_SL, nullptr);
    // Keys on the pages out of view are not counted, so the size follows the page: two letters and
    // four controls here, one and four on the symbols page.
    EXPECT_EQ(st.ARR.size(), 6u);  // a, bc and the four control keys
    VIRTUAL_KEYBOARD_PUSH_BUTTON(st, LookupSlice(SL_VIRTUAL_KEYBOARD_SHIFT, st.SL, -1));
    EXPECT_TRUE(st.SHIFT);
    EXPECT_EQ(st.SELECT_SL->SelectData()->Index, 1);
    VIRTUAL_KEYBOARD_PUSH_BUTTON(st, LookupSlice(SL_VIRTUAL_KEYBOARD_SYMBOLS, st.SL, -1));
    EXPECT_FALSE(st.SHIFT);
    EXPECT_TRUE(st.SYMBOLS);
    EXPECT_EQ(st.SELECT_SL->SelectData()->Index, 2);
    EXPECT_EQ(st.ARR.size(), 5u);
    // The symbols page has not been drawn yet, and finding a key by position needs its screen
    // place. Its "1" lies where "a" does on the plain page.
    DrawSlice(st.SL, vis);
    VIRTUAL_KEYBOARD_PUSH_BUTTON(st, VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, KEY_A));
    EXPECT_EQ(st.RESULT, "1");
    VIRTUAL_KEYBOARD_PUSH_BUTTON(st, LookupSlice(SL_VIRTUAL_KEYBOARD_SYMBOLS, st.SL, -1));
    EXPECT_EQ(st.SELECT_SL->SelectData()->Index, 0);  // not back to the shifted page
    EXPECT_FALSE(st.SHIFT);
    DeleteSlice(st.SL);
}

TEST_F(VirtualKeyboard, TheTypedTextAndTheKeysColoursAreShown) {
    const ReloadNode kb = keyboard();
    open_with(&kb);
    VIRTUALKEYBOARDSCREENSTATE st;
    load_state(st, "Your name?");
    st.RESULT = "ab";
    Slice* a = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, KEY_A);
    Slice* bc = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, KEY_BC);
    Slice* enter_key = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, ENTER);
    Slice* del = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, DEL);
    // The colour checks below would dereference a null key.
    ASSERT_TRUE(a && bc && enter_key && del);
    st.PUSHED_SL = a;
    VIRTUAL_KEYBOARD_DISPLAY_REFRESH(st);
    EXPECT_EQ(GetTextSliceString(st.ENTRY_SL), "ab");
    EXPECT_EQ(GetTextSliceString(LookupSlice(5, st.SL, -1)), "Your name?");
    EXPECT_EQ(a->RectData()->BgCol, UILOOK[2]);
    EXPECT_EQ(bc->RectData()->BgCol, UILOOK[1]);
    EXPECT_EQ(enter_key->RectData()->BgCol, UILOOK[8]);
    EXPECT_EQ(del->RectData()->BgCol, UILOOK[5]);
    // Moving the push to another key shows that a refresh also gives the earlier key its usual
    // colour back.
    st.PUSHED_SL = enter_key;
    VIRTUAL_KEYBOARD_DISPLAY_REFRESH(st);
    EXPECT_EQ(enter_key->RectData()->BgCol, UILOOK[7]);
    EXPECT_EQ(a->RectData()->BgCol, UILOOK[1]);
    // Neither call has a key to work on; the test asks only that both return.
    VIRTUAL_KEYBOARD_PUSH_BUTTON(st, nullptr);
    VIRTUAL_KEYBOARD_BUTTON_FOCUS(nullptr);
    DeleteSlice(st.SL);

    std::vector<Slice*> none;
    take_reports();
    GET_VIRTUAL_KEYBOARD_BUTTONS(nullptr, none);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"get_virtual_keyboard_buttons null ptr"});
}

TEST_F(VirtualKeyboard, TheDefaultTextIsDeletedCharacterByCharacter) {
    const ReloadNode kb = keyboard();
    open_with(&kb);
    m.quiet(1);
    tap(DEL);
    tap(DEL);
    // The third delete meets an empty text and leaves it empty.
    tap(DEL);
    enter();
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("ab", -1, ""), "");
}

TEST_F(VirtualKeyboard, WithoutTheEntryTextThePlayerIsToldOnceAndTypesBlind) {
    const ReloadNode kb = keyboard(false);
    open_with(&kb);
    m.quiet(2);
    tap(KEY_A);
    enter();
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "a");
    // Several ticks pass before the keyboard closes, so a report made on each tick would be
    // counted more than once.
    int told = 0;
    for (const qeltest::ChannelReport& r : take_reports())
        told +=
            r.msg ==
            "touch_virtual_keyboard: no text slice has SL_VIRTUAL_KEYBOARD_ENTRYTEXT lookup code";
    EXPECT_EQ(told, 1);
}

TEST_F(VirtualKeyboard, WithoutAnEnterKeyCancelLeavesWithTheDefaultText) {
    const ReloadNode kb = keyboard(true, false);
    open_with(&kb);
    m.quiet(1);
    tap(KEY_A);
    m.tick({SC_ESC});
    // The typed "a" is dropped: the result is "x", not "xa".
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("x", -1, ""), "x");
    EXPECT_EQ(sounds().back(), CANCEL);
    EXPECT_EQ(m.overruns(), 0);
}

}  // namespace
