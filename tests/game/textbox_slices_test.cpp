// Text box slices: the layout, the reveal and its line sound, the choice's
// colours and place, portraits, pages composed from the primitives at the
// layout's coordinates; and the player's advance and choice by key and mouse.
#include <gtest/gtest.h>

#include "gamedata/boxes.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general_reld.h"
#include "graphics/spritetype.h"
#include "graphics/text.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "support/modal_sandbox.h"
#include "support/scoped_hooks.h"
#include "walking_testing.h"

namespace {

using namespace walktest;

// Colours are written as 100 plus a UI constant, the same form in which a text slice's Col is read
// back in the flash test.
constexpr int32_t TEXT_COLOUR = 100 + UI_TEXT;
constexpr int32_t BACKGROUND_COLOUR = 100 + UI_BACKGROUND;

// A box of these lines, opened as LOADSAY leaves it (no file needed).
void open_box(std::vector<std::string> lines, std::vector<std::string> choices = {}) {
    // Starting from a fresh TEXTBOX drops the last box's choice, offset and portrait, so a test
    // sets such fields after this call and before show_box().
    TXT.BOX = TEXTBOX{};
    lines.resize(8);
    TXT.BOX.TEXT = lines;
    // Pass two choices or none: both entries are read as soon as the list is not empty.
    if (!choices.empty()) {
        TXT.BOX.CHOICE_ENABLED = YES;
        TXT.BOX.CHOICE = {choices[0], choices[1]};
    }
}
// Sets by hand the state of a box just opened and builds its slices from TXT.BOX. A later change
// to TXT.BOX, such as another portrait type, needs another call, which also restarts the reveal.
void show_box() {
    TXT.ID = 1;
    TXT.CHOICESTATE.PT = 0;
    TXT.CHOICESTATE.SIZE = 2;
    TXT.CHOICESTATE.LAST = 1;
    TXT.CHOICESTATE.HOVER = -1;
    TXT.SHOWING = YES;
    TXT.FULLY_SHOWN = NO;
    TXT.SHOW_LINES = -1;
    INIT_TEXT_BOX_SLICES(TXT);
}

// Needs show_box() first, as the text slice is looked up under TXT.SL.
int32_t line_limit() {
    return GetTextSliceData(LookupSlice(SL_TEXTBOX_TEXT, TXT.SL, slText))->Line_Limit;
}

class TextBoxSliceTest : public WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        SETUPGAMESLICES();
        REFRESH_MAP_SLICE();
    }
    void expect_same(int want, const std::string& what) {
        // Comparing with an empty list, rather than testing for emptiness, makes a failure print
        // the differences themselves.
        EXPECT_EQ(differences(want), std::vector<std::string>{}) << what;
    }
};

TEST_F(TextBoxSliceTest, EightLinesShowOneMoreAFrameWithTheirSound) {
    // The fourth line holds only spaces: it still takes its frame of the reveal, but that frame
    // must be silent.
    open_box({"one", "two", "three", "  ", "five", "six", "seven", "eight"});
    TXT.BOX.LINE_SOUND = 5;
    show_box();
    EXPECT_EQ(line_limit(), 0);
    for (int32_t frame = 1; frame <= 8; frame++) {
        sounds.clear();
        UPDATE_TEXTBOX();
        // The limit runs one behind the frame: 0 on frame 1, which shows no text yet, and 6 on
        // frame 7. Frame 8 ends the reveal, and the limit becomes -1 together with FULLY_SHOWN.
        EXPECT_EQ(line_limit(), frame < 8 ? frame - 1 : -1) << "frame " << frame;
        EXPECT_EQ(TXT.FULLY_SHOWN, frame == 8 ? YES : NO) << "frame " << frame;
        EXPECT_EQ(sounds, frame == 4 ? std::vector<int32_t>{} : std::vector<int32_t>{5}) << "frame " << frame;
    }
    struct Case { int32_t line_sound, gen176; std::vector<int32_t> want; };
    // A line sound of -1 is silent even with a default set, while 0 falls back to the game's
    // default: 9 plays, and a default of 0 plays nothing.
    for (const Case& c : {Case{-1, 9, {}}, Case{0, 0, {}}, Case{0, 9, {9}}}) {
        TXT.BOX.LINE_SOUND = c.line_sound;
        GEN[genTextboxLineSfx] = c.gen176;
        show_box();
        sounds.clear();
        UPDATE_TEXTBOX();
        EXPECT_EQ(sounds, c.want) << c.line_sound << " " << c.gen176;
    }
}

// Empty lines at the end do not count towards the reveal, so with no text at all there is nothing
// to wait for and the limit is lifted at once.
TEST_F(TextBoxSliceTest, ABlankBoxIsFullyShownOnTheFirstFrame) {
    open_box({});
    show_box();
    UPDATE_TEXTBOX();
    EXPECT_EQ(TXT.FULLY_SHOWN, YES);
    EXPECT_EQ(line_limit(), -1);
}

TEST_F(TextBoxSliceTest, ATwoLineBoxDrawsAtItsOffset) {
    open_box({"Hello there", "second line"});
    TXT.BOX.VERTICAL_OFFSET = 2;
    TXT.BOX.OPAQUE = YES;
    show_box();
    // DISPLAYALL() moves the reveal on as well as drawing, so each call here is one frame.
    DISPLAYALL();  // frame 1: no line yet
    int want = expected_page(BACKGROUND_COLOUR);
    // The offset counts steps of four pixels: a box without one has its top at 4, so offset 2
    // gives 4 + 2 * 4 = 12.
    EDGEBOXSTYLE(4, 12, 312, 32, 0, want);
    expect_same(want, "frame 1");
    DISPLAYALL();
    ASSERT_EQ(TXT.FULLY_SHOWN, YES);
    // The text starts 4 pixels in and 3 down from the box's corner at (4, 12), and each further
    // line is 10 lower.
    EDGEPRINT("Hello there", 8, 15, TEXT_COLOUR, want);
    EDGEPRINT("second line", 8, 25, TEXT_COLOUR, want);
    expect_same(want, "frame 2");
}

TEST_F(TextBoxSliceTest, TheChoiceBoxSitsBelowTheBoxOrHigherUp) {
    open_box({"Well?", "Hm"}, {"Yes", "No way"});
    show_box();
    // The screen positions read below are worked out by this refresh; building the slices is not
    // enough.
    RefreshSliceTreeScreenPos(SLICETABLE.ROOT);
    Slice* box = LookupSlice(SL_TEXTBOX_BOX, TXT.SL, slRectangle);
    Slice* cbox = LookupSlice(SL_TEXTBOX_CHOICE_BOX, TXT.SL, slRectangle);
    ASSERT_NE(cbox, nullptr);
    EXPECT_EQ(box->ScreenX, 4);
    EXPECT_EQ(box->Size(), (XYPAIR{312, 32}));
    EXPECT_EQ(cbox->Size(), (XYPAIR{58, 24}));
    // Centred on the 320-pixel screen: (320 - 58) / 2 = 131.
    EXPECT_EQ(cbox->ScreenX, 131);
    EXPECT_EQ(cbox->ScreenY, 4 + 32 + 12);
    open_box({"a", "b", "c"}, {"Yes", "No way"});
    // Offset 30 puts the box's top at 4 + 30 * 4 = 124, so low that the choice is expected above
    // it, at 32, instead of 12 pixels below.
    TXT.BOX.VERTICAL_OFFSET = 30;
    show_box();
    RefreshSliceTreeScreenPos(SLICETABLE.ROOT);
    EXPECT_EQ(LookupSlice(SL_TEXTBOX_CHOICE_BOX, TXT.SL, slRectangle)->ScreenY, 32);
    EXPECT_NE(LookupSlice(SL_TEXTBOX_CHOICE0, SLICETABLE.ROOT, slText), nullptr);
    EXPECT_NE(LookupSlice(SL_TEXTBOX_CHOICE1, SLICETABLE.ROOT, slText), nullptr);
}

TEST_F(TextBoxSliceTest, TheChosenChoiceFlashesAndTheOtherIsPlain) {
    open_box({"Well?"}, {"Yes", "No way"});
    show_box();
    auto colour = [](int32_t lookup) { return GetTextSliceData(LookupSlice(lookup, SLICETABLE.ROOT, slText))->Col; };
    int32_t first = -1;
    for (int32_t frame = 0; frame < 4; frame++) {
        UPDATE_TEXTBOX();
        const int32_t chosen = colour(SL_TEXTBOX_CHOICE0);
        // The flash may start on either colour, so the first frame's is taken as it comes and the
        // rest must alternate from it: 103, 104, 103, 104 or the reverse.
        if (frame == 0) first = chosen;
        EXPECT_EQ(chosen, frame % 2 == 0 ? first : (first == 103 ? 104 : 103)) << frame;
        EXPECT_TRUE(chosen == 103 || chosen == 104) << chosen;
        EXPECT_EQ(colour(SL_TEXTBOX_CHOICE1), 101);
    }
    // The first choice is still the chosen one, so this shows that the mouse colours a choice
    // without choosing it.
    TXT.CHOICESTATE.HOVER = 1;
    UPDATE_TEXTBOX();
    EXPECT_EQ(colour(SL_TEXTBOX_CHOICE1), 100 + UI_HOVER);
}

TEST_F(TextBoxSliceTest, APortraitOfAHeroOutsideThePartyComesFromItsDefinition) {
    qeltest::FixtureGame g;
    g.gen[genLastHero] = 4;
    g.record(qeltest::FixtureGame::Def::dt0, 2).chars(0, "Cy").word(239, 6).word(287, 3);
    qeltest::OpenFixtureGame open(g);
    GEN[SPRITE_SIZES[SPRTYPEPORTRAIT].GENMAX] = 50;  // portraits enough to name
    open_box({"Hi"});
    // For this type PORTRAIT_ID is a hero's ID, not a party slot: below, hero 2 is found in slot
    // 1.
    TXT.BOX.PORTRAIT_TYPE = 4;
    TXT.BOX.PORTRAIT_ID = 2;
    TXT.BOX.PORTRAIT_POS = {10, 20};
    show_box();
    Slice* pbox = LookupSlice(SL_TEXTBOX_PORTRAIT_BOX, TXT.SL, slRectangle);
    ASSERT_NE(pbox, nullptr);
    // The position is relative to the inside of the text box: 10 - 4 and 20 - 3.
    EXPECT_EQ(pbox->Pos(), (XYPAIR{6, 17}));
    EXPECT_EQ(pbox->Size(), (XYPAIR{50, 50}));
    const SPRITESLICEDATA* dat = GetSpriteSliceData(LookupSlice(SL_TEXTBOX_PORTRAIT, TXT.SL, slSprite));
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat->Record, 6);
    EXPECT_EQ(dat->Pal, 3);
    // In the party, the slot's own portrait.
    GAM.HERO[1].ID = 2;
    GAM.HERO[1].PORTRAIT_PIC = 9;
    show_box();
    EXPECT_EQ(GetSpriteSliceData(LookupSlice(SL_TEXTBOX_PORTRAIT, TXT.SL, slSprite))->Record, 9);
    // Without a portrait type the portrait's box is not built at all, rather than left empty.
    TXT.BOX.PORTRAIT_TYPE = 0;
    show_box();
    EXPECT_EQ(LookupSlice(SL_TEXTBOX_PORTRAIT_BOX, TXT.SL, slRectangle), nullptr);
}

// ---- Input ---------------------------------------------------------------------------------

constexpr int SC_ENTER = 28;

class TextBoxInputTest : public testing::Test {
  protected:
    void SetUp() override {
        // The hook gets sound numbers from 0 while the game data counts from 1, so one is added
        // back: cursor sound 3 arrives as 2 and is noted as 3.
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) { walktest::sounds.push_back(num + 1); };
        GET_GEN_BOOL("/mouse/click_textboxes");  // makes the general data
    }
    void TearDown() override {
        CLEANUP_TEXT_BOX();
        // These bits live in the general data, which outlasts the fixture, and would otherwise
        // change how later tests read the mouse.
        SET_GEN_BOOL("/mouse/click_textboxes", false);
        SET_GEN_BOOL("/mouse/mouse_menus", false);
    }
    // Plays one reading of the input. Buttons are those held down at that moment, so a click takes
    // two ticks: one with MOUSELEFT, then one with 0 for the release.
    void tick(std::vector<int> press = {}, std::vector<int> hold = {}, std::optional<XYPAIR> mouse = {},
              int buttons = 0) {
        qeltest::TickInput t;
        t.press = std::move(press);
        t.hold = std::move(hold);
        t.mouse = mouse;
        t.buttons = buttons;
        m.input.play(t);
    }
    qeltest::ModalSandbox m;
    qeltest::ScopedHooks<AudiofileHooks> audio_{audiofile_hooks};
};

TEST_F(TextBoxInputTest, WithBoxTapsAReleaseOutsideTheChoiceDoesNotAdvanceTheUseKeyDoes) {
    SET_GEN_BOOL("/mouse/click_textboxes", true);
    open_box({"Choose"}, {"Yes", "No"});
    show_box();
    RefreshSliceTreeScreenPos(TXT.SL);
    tick({}, {}, XYPAIR{10, 190}, MOUSELEFT);
    tick({}, {}, XYPAIR{10, 190}, 0);  // released far from the choice box
    EXPECT_FALSE(USER_TEXTBOX_ADVANCE());
    Slice* cbox = LookupSlice(SL_TEXTBOX_CHOICE_BOX, TXT.SL, slRectangle);
    const XYPAIR inside{cbox->ScreenX + 5, cbox->ScreenY + 5};
    tick({}, {}, inside, MOUSELEFT);
    tick({}, {}, inside, 0);
    EXPECT_TRUE(USER_TEXTBOX_ADVANCE());
    tick({SC_ENTER});
    EXPECT_TRUE(USER_TEXTBOX_ADVANCE());
}

TEST_F(TextBoxInputTest, UseHeldFromTheFirstFrameAdvancesOnlyOnceFullyShownOnARepeat) {
    open_box({"a", "b", "c"});
    show_box();
    int advanced_at = -1;
    tick({SC_ENTER});
    // The three lines need three updates, and each turn tests before it updates, so turn 4 is the
    // earliest that can advance. The bound of 40 makes a key that does not repeat fail the
    // assertion below instead of looping for ever.
    for (int t = 1; t < 40 && advanced_at < 0; t++) {
        if (TXT.FULLY_SHOWN == YES && USER_TEXTBOX_ADVANCE()) advanced_at = t;
        UPDATE_TEXTBOX();
        tick({}, {SC_ENTER});
    }
    ASSERT_GT(advanced_at, 3);
    EXPECT_GT(KEYVAL(ctlUse), 0);
}

TEST_F(TextBoxInputTest, TheChoiceMovesByKeyAndByTheMouse) {
    SET_GEN_BOOL("/mouse/mouse_menus", true);
    open_box({"Choose"}, {"Yes", "No way"});
    show_box();
    RefreshSliceTreeScreenPos(TXT.SL);
    walktest::sounds.clear();
    const int32_t cursor_sound = GEN[genCursorSound];
    // The cursor sound is changed only around the key press and put back before the checks.
    GEN[genCursorSound] = 3;
    tick({80});  // down
    CHOICEBOX_CONTROLS();
    GEN[genCursorSound] = cursor_sound;
    EXPECT_EQ(TXT.CHOICESTATE.PT, 1);
    EXPECT_EQ(walktest::sounds, std::vector<int32_t>{3});
    Slice* yes = LookupSlice(SL_TEXTBOX_CHOICE0, TXT.SL, slText);
    const XYPAIR on_yes{yes->ScreenX + 2, yes->ScreenY + 2};
    // Moving onto a choice sets only HOVER; PT stays on the second choice until the button goes
    // down in the next tick.
    tick({}, {}, on_yes, 0);
    CHOICEBOX_CONTROLS();
    EXPECT_EQ(TXT.CHOICESTATE.HOVER, 0);
    EXPECT_EQ(TXT.CHOICESTATE.PT, 1);
    tick({}, {}, on_yes, MOUSELEFT);
    CHOICEBOX_CONTROLS();
    EXPECT_EQ(TXT.CHOICESTATE.PT, 0);
}

}  // namespace
