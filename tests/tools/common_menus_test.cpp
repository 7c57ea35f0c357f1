// The settings editors, driven by the per-tick input schedule: the array
// editor, the preference-bit editors and the mouse options editor. What
// they change is read from the game's data; frames are compared with pages
// composed from the rules.
#include <gtest/gtest.h>

#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/levels.h"
#include "graphics/text.h"
#include "tools/common_menus.h"
#include "ui/menus.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;
using menutest::SC_DOWN;
using menutest::SC_ENTER;
using menutest::SC_ESC;
using menutest::SC_LEFT;
using menutest::SC_RIGHT;
using menutest::SC_UP;

constexpr int SC_A = 30, SC_0 = 11;

class Editors : public DebugToolsTest {
  protected:
    FixtureGame make_game() override {
        FixtureGame g;
        g.general_reld = qeltest::ReloadNode("general_data");  // no "/mouse" at all
        return g;
    }
    void TearDown() override {
        for (int w : {101, 177, 178, 222, 223, 224, 225}) GEN[w] = 0;
        DebugToolsTest::TearDown();
    }
    // The entry's own reading (SETKEYS or the state push), then one key a
    // tick, then cancel and the reading on the way out.
    void keys(std::initializer_list<int> presses, bool cancel = true, int entry_reads = 1) {
        m.quiet(entry_reads);
        for (int k : presses) m.tick({k});
        if (cancel) m.tick({SC_ESC});
        m.quiet(1);
    }
    // The main keyboard's digit keys for each digit, one a tick.
    void type(const std::string& digits) {
        for (char c : digits) m.tick({c == '0' ? 11 : c - '1' + 2});
    }
    // The mouse editor reads input three times outside its loop: the state
    // push, its own first reading and the state pop.
    static constexpr int MOUSE_ENTRY = 2;
    void expect_schedule_used() {
        EXPECT_TRUE(m.input.schedule.empty());
        EXPECT_EQ(m.overruns(), 0);
    }
    std::vector<std::vector<uint8_t>> frames_shown() { return frames(); }
};

// ---- The array editor ------------------------------------------------------------------------

TEST_F(Editors, TheArrayEditorEditsIndexValueAndBits) {
    GEN[95] = 12;
    m.quiet(1);
    type("95");
    m.tick({SC_UP});  // stays on row 0
    m.tick({SC_DOWN});
    m.tick({SC_DOWN});
    m.tick({SC_DOWN});  // stays on row 2
    m.tick({SC_A});
    m.tick({SC_0});
    m.tick({SC_ESC});
    PATCHARRAY(GEN, "gen");
    expect_schedule_used();
    EXPECT_EQ(GEN[95], 12 ^ (1 << 10) ^ 1);

    // The frame after the first typed digits: gen(95), its value and bits.
    const auto shown = frames_shown();
    ASSERT_GE(shown.size(), 2u);
    const int32_t p = ALLOCATEPAGE(320, 200);
    CLEARPAGE(p, UILOOK[0]);
    auto centred = [](const std::string& s) { return 160 - TEXTWIDTH(s, 1, false) / 2; };
    EDGEPRINT("DEBUG MODE", centred("DEBUG MODE"), 50, UILOOK[13], p);
    CENTERBOX(160, 100, 140, 60, 1, p);
    const char* rows[3] = {"gen(95)", "value = 12", "0011000000000000"};
    for (int i = 0; i < 3; i++) EDGEPRINT(rows[i], centred(rows[i]), 80 + 10 * i, UILOOK[i == 0 ? 3 : 1], p);
    EDGEPRINT("0123456789ABCDEF", centred("0123456789ABCDEF"), 110, UILOOK[5], p);
    EXPECT_EQ(shown[1], qeltest::ModalSandbox::pixels(p)) << "the second frame, the cursor row not flashing";
    FREEPAGE(p);
}

TEST_F(Editors, TheArrayEditorClampsTypedIndexesAndValues) {
    // The index stops at 9, and the value typed there at 32767.
    std::vector<int32_t> small(10, 0);
    m.quiet(1);
    type("99999");
    m.tick({SC_DOWN});
    type("99999");
    m.tick({SC_ESC});
    PATCHARRAY(small, "gmap");
    expect_schedule_used();
    EXPECT_EQ(small[9], 32767);
    EXPECT_EQ(std::count(small.begin(), small.end(), 0), 9);
}

// ---- The preference bits ---------------------------------------------------------------------

TEST_F(Editors, TheGeneralTableHasThirtyRowsOfWhichTwentyTwoAreBits) {
    const auto rows = general_bit_captions();
    EXPECT_EQ(rows.size(), 30u);
    EXPECT_EQ(std::count_if(rows.begin(), rows.end(), [](const INTSTRPAIR& p) { return p.I >= 0; }), 22);
    const auto back = backcompat_bit_captions();
    std::vector<int> listed;
    for (size_t i = 0; i < back.size(); i++)
        if (!back[i].empty()) listed.push_back(int(i));
    EXPECT_EQ(listed, (std::vector<int>{9, 16, 24, 25, 27, 28, 32, 33, 34, 36, 37, 39}));
    // The three tables together name every bit from 0 to 49 but 45.
    std::vector<bool> named(50, false);
    for (const auto& p : rows)
        if (p.I >= 0) named[p.I] = true;
    for (int b : listed) named[b] = true;
    for (const auto& p : battle_bit_captions()) named[p.I] = true;
    for (int b = 0; b < 50; b++) EXPECT_EQ(named[b], b != 45) << b;
}

TEST_F(Editors, TheCursorStepsOverSpacersAndHeaders) {
    const auto rows = general_bit_captions();
    GenBits bits{};
    for (int downs = 1; downs <= 22; downs++) {
        m.input.schedule.clear();
        m.quiet(1);
        for (int i = 0; i < downs; i++) m.tick({SC_DOWN});
        m.tick({SC_ESC});
        m.quiet(1);
        int32_t pt = -1;
        EXPECT_EQ(EDITBITSET(bits, 0, rows, "general_game_bitsets", pt), 0);
        ASSERT_GE(pt, 0) << downs;
        EXPECT_GE(rows[pt].I, 0) << downs << " downs rest on " << rows[pt].S;
    }
}

TEST_F(Editors, LeftRightAndEnterFollowTheCaptionsSense) {
    const auto rows = general_bit_captions();
    const int skip_title = 19, restore_hp = 2;
    ASSERT_EQ(rows[skip_title].S, "Skip title screen");
    ASSERT_EQ(rows[restore_hp].S, "!Restore HP on levelup");
    struct Case {
        int row, key, start, want;
    };
    const Case cases[] = {
        {skip_title, SC_LEFT, 1, 0}, {skip_title, SC_LEFT, 0, 0}, {skip_title, SC_RIGHT, 0, 1},
        {restore_hp, SC_LEFT, 0, 1}, {restore_hp, SC_LEFT, 1, 1}, {restore_hp, SC_RIGHT, 1, 0},
        {skip_title, SC_ENTER, 1, 0}, {restore_hp, SC_ENTER, 0, 1}, {restore_hp, SC_ENTER, 1, 0},
    };
    for (const Case& c : cases) {
        const int bit = rows[c.row].I;
        GenBits bits{};
        SETBIT(bits, 0, bit, c.start);
        m.input.schedule.clear();
        keys({c.key});
        int32_t pt = c.row;
        EDITBITSET(bits, 0, rows, "general_game_bitsets", pt);
        EXPECT_EQ(READBIT(bits, 0, bit), c.want) << rows[c.row].S << " key " << c.key << " from " << c.start;
        EXPECT_EQ(pt, c.row);
    }
}

TEST_F(Editors, ResultsAndTheLeaveRow) {
    const auto rows = general_bit_captions();
    GenBits bits{};
    int32_t pt = -1;
    keys({SC_ENTER}, false);
    EXPECT_EQ(EDITBITSET(bits, 0, rows, "k", pt), 1) << "Enter on Previous Menu";
    pt = 2;
    keys({SC_RIGHT, SC_LEFT}, false);
    EXPECT_EQ(EDITBITSET(bits, 0, rows, "k", pt, true), 2) << "immediate quit after the first change";
    EXPECT_EQ(READBIT(bits, 0, 2), 1);
    keys({59});
    EXPECT_EQ(EDITBITSET(bits, 0, rows, "the_help", pt), 0);
    EXPECT_EQ(calls(), (std::vector<std::string>{"SHOW_HELP the_help"}));
    expect_schedule_used();
}

TEST_F(Editors, TheGlobalEditorsWriteBackOnEveryWayOutAndLeaveTheUnlistedWords) {
    GEN[223] = 0x1234;
    GEN[224] = 0x7fff;
    GEN[225] = 5;
    SETPREFBIT(11, 1);
    // Previous Menu, Down to "!Restore HP on levelup", Left sets bit 2, cancel.
    keys({SC_DOWN, SC_LEFT});
    EDIT_GENERAL_BITSETS();
    EXPECT_EQ(PREFBIT(2), YES);
    EXPECT_EQ(PREFBIT(11), YES);
    EXPECT_EQ(GEN[223], 0x1234);
    EXPECT_EQ(GEN[224], 0x7fff);
    EXPECT_EQ(GEN[225], 5);
    expect_schedule_used();

    // The tag limit follows "!Limit maximum tags to 999" at once.
    SETPREFBIT(32, 0);
    EXPECT_EQ(MAX_TAG(), 999);
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_ENTER});
    EDIT_BACKCOMPAT_BITSETS();
    EXPECT_EQ(PREFBIT(32), YES);
    EXPECT_EQ(MAX_TAG(), 15999);
}

// ---- The mouse options -----------------------------------------------------------------------

// The page the rules give for these rows with the cursor on pt (each row's
// type is its code), and the lines the cursor row covers.
struct MousePage {
    std::vector<uint8_t> pixels;
    int cursor_top = 0, cursor_bottom = 0;
};
MousePage mouse_page(const std::vector<std::string>& rows, int pt) {
    MENUDEF menu;
    INITLIKESTANDARDMENU(menu);
    const bool all = rows.size() == 12;
    const std::vector<int> codes = all ? std::vector<int>{0, 1, 2, 3, 4, 5, 6, 9, 10, 20, 11, 12}
                                       : std::vector<int>{0, 1, 9, 10, 20, 11, 12};
    for (size_t i = 0; i < rows.size(); i++) APPEND_MENU_ITEM(menu, rows[i], codes[i]);
    MENUSTATE st;
    st.ACTIVE = YES;
    INIT_MENU_STATE(st, menu);
    st.PT = pt;
    const int32_t p = ALLOCATEPAGE(320, 200);
    CLEARPAGE(p, UILOOK[0]);
    // A modal screen takes the mouse (the pointer rests at 0, 0 over row 0).
    FORCE_USE_MOUSE++;
    MOUSE_UPDATE_HOVER(st);
    DRAW_MENU(menu, st, p);
    FORCE_USE_MOUSE--;
    MousePage out{qeltest::ModalSandbox::pixels(p), st.RECT.Y + (pt - st.TOP) * st.SPACING,
                  st.RECT.Y + (pt - st.TOP + 1) * st.SPACING};
    FREEPAGE(p);
    return out;
}

// Whether the frame shows those rows with the cursor on pt. The cursor row
// flashes with the program's tick count, so its lines are compared only
// for being unlike the same row without the cursor.
testing::AssertionResult shows(const std::vector<uint8_t>& frame, const std::vector<std::string>& rows, int pt) {
    const MousePage want = mouse_page(rows, pt);
    const MousePage plain = mouse_page(rows, pt == 0 ? 1 : 0);
    size_t differ = 0;
    bool cursor_drawn = false;
    for (size_t i = 0; i < frame.size() && i < want.pixels.size(); i++) {
        const int y = static_cast<int>(i / 320);
        if (y >= want.cursor_top && y < want.cursor_bottom)
            cursor_drawn = cursor_drawn || frame[i] != plain.pixels[i];
        else
            differ += frame[i] != want.pixels[i];
    }
    if (frame.size() != want.pixels.size()) return testing::AssertionFailure() << "frame size " << frame.size();
    if (differ) return testing::AssertionFailure() << differ << " pixels differ outside the cursor row " << pt;
    if (!cursor_drawn) return testing::AssertionFailure() << "no cursor on row " << pt;
    return testing::AssertionSuccess();
}

const std::vector<std::string> MOUSE_OFF = {
    "Previous menu...",
    "Click on map to move the hero: NO",
    "Show cursor even in full-screen: NO",
    "Open main menu on right-click: NO",
    "Click to advance text boxes: NO",
    "Mouse support on menus: NO",
    "Mouse support in battles: NO",
};

TEST_F(Editors, TheMouseRowsOfAGameWithoutMouseSettings) {
    keys({}, true, MOUSE_ENTRY + 1);
    EDIT_MOUSE_OPTIONS();
    expect_schedule_used();
    const auto shown = frames_shown();
    ASSERT_FALSE(shown.empty());
    EXPECT_TRUE(shows(shown[0], MOUSE_OFF, 0));
}

TEST_F(Editors, MovingTheHeroByClicksBringsItsFiveRows) {
    m.quiet(MOUSE_ENTRY);
    for (int k : {SC_DOWN, SC_RIGHT, SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN}) m.tick({k});
    type("200000");
    m.tick({SC_ENTER});
    m.tick({SC_UP});
    m.tick({SC_UP});
    m.tick({SC_UP});
    m.tick({SC_UP});
    m.tick({SC_UP});
    m.tick({SC_LEFT});
    m.quiet(1);
    m.tick({SC_ESC});
    m.quiet(1);
    EDIT_MOUSE_OPTIONS();
    expect_schedule_used();
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/move_hero") == false) << "toggled on and off again";
    EXPECT_EQ(GET_GEN_INT("/mouse/move_hero/max_path_length"), 100000) << "kept while its row is hidden";
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/move_hero/cancel_on_menu"));

    const auto shown = frames_shown();
    // A change shows from the next frame on (the rows are rebuilt at the
    // start of a tick). Frame 2: the five rows, the cursor moved onto the
    // first of them.
    const std::vector<std::string> on = {
        "Previous menu...",
        "Click on map to move the hero: YES",
        " Display destination: NO",
        " Cancel move on battles: YES",
        " Cancel move on textboxes: YES",
        " Cancel move on menus: YES",
        " Max tiles to walk: 0 (no limit)",
        "Show cursor even in full-screen: NO",
        "Open main menu on right-click: NO",
        "Click to advance text boxes: NO",
        "Mouse support on menus: NO",
        "Mouse support in battles: NO",
    };
    ASSERT_EQ(shown.size(), 21u);
    EXPECT_TRUE(shows(shown[2], on, 2));
    EXPECT_TRUE(shows(shown[6], on, 6));
    std::vector<std::string> typed = on;
    typed[6] = " Max tiles to walk: 100000";
    EXPECT_TRUE(shows(shown[13], typed, 6)) << "Enter does nothing";
    EXPECT_TRUE(shows(shown[14], typed, 5)) << "200000 typed stops at 100000";
    EXPECT_TRUE(shows(shown[20], MOUSE_OFF, 1));
}

}  // namespace
