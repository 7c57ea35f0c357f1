// Renaming a hero: the desktop prompt typed at the keyboard, its frame, the
// fades around it, and the console and mobile paths through the platform seam.
#include <gtest/gtest.h>

#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"

namespace {

using namespace menutest;
using qeltest::rect_node;
using qeltest::slice_node;
using qeltest::text_node;
using qeltest::with_children;

// Each test queues its ticks first and calls RENAMEHERO afterwards: the call runs the whole prompt
// and plays the queued input before it returns, so a script has to end with input that closes the
// prompt.
class Rename : public MenuScreenTest {
  protected:
    // Hero 0 with a name limit (0: none set) in slot 0 named `name`.
    void open_with(int maxlen, const std::string& name, FixtureGame g = FixtureGame{}) {
        ReloadNode n("name");
        n.text("Def");
        // With 0 the node is left out altogether, which is how a hero without a limit looks in the
        // data.
        if (maxlen) n.add(ReloadNode("maxlen").integer(maxlen));
        // The game is passed by value and completed before it is opened, so a caller can put in
        // lumps of its own first, as the on-screen keyboard test does.
        g.heroes_reld = ReloadNode("heroes").add(ReloadNode("hero").integer(0).add(n));
        open(g);
        put_hero(0, 0, name);
    }
    // Builds the expected frame on the backdrop with the drawing primitives. The order matters:
    // the field covers the box and the name goes over the field. The field is centred on x 160, so
    // a width of 64 starts at 128 and one of 160 at 80.
    std::vector<uint8_t> composed(const std::string& name, int field_w) {
        const int32_t page = backdrop_page();
        CENTERBOX(160, 100, 168, 32, 1, page);
        EDGEPRINT("Name the Hero", POS_CENTRE, 90, UILOOK[13], page);
        RECTANGLE(160 - field_w / 2, 101, field_w, 10, UILOOK[7], page);
        EDGEPRINT(name, POS_CENTRE, 100, UILOOK[1], page);
        return take_page(page);
    }
};

TEST_F(Rename, WithoutALimitANameGrowsTo16Characters) {
    open_with(0, "");
    // 21 letters arrive in a single tick; the 16 up to "p" stay and the last five are dropped.
    m.tick({}, {}, "abcdefghijklmnopqrstu");
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, false));
    EXPECT_EQ(GAM.HERO[0].NAME, "abcdefghijklmnop");
    EXPECT_EQ(sounds(), std::vector<int32_t>{ACCEPT});
    EXPECT_EQ(m.input.textinput_calls.empty(), false);
    // The count of pages is back at the fixture's figure, so the prompt has given back what it
    // took.
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
}

TEST_F(Rename, ALongNameWidensTheField) {
    open_with(8, "Twentycharactername!");
    m.tick();
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, true));
    const auto shown = frames();
    // An assertion that stops the test, because shown[0] below would read past the end of an empty
    // list.
    ASSERT_EQ(shown.size(), 1u);
    // The name has 20 characters of 8 pixels, so the field is 160 wide although the limit is 8.
    const auto want = composed("Twentycharactername!", 160);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
    // The limit is 8: the frame of an 8-character name is 64 wide.
    m.backend().presents.clear();
    put_hero(0, 0, "Bob");
    m.tick();
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, true));
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames()[0], composed("Bob", 64));
}

TEST_F(Rename, CancelRestoresTheOldNameAndLeavesOnlyAnEscapablePrompt) {
    open_with(0, "Ann");
    m.tick({}, {}, "xy");
    m.tick({SC_ESC});
    // With false as second argument Esc only puts the old name back and the prompt stays open, so
    // this Enter is needed to end it, accepting "Ann".
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, false));
    EXPECT_EQ(GAM.HERO[0].NAME, "Ann");
    EXPECT_EQ(sounds(), (std::vector<int32_t>{CANCEL, ACCEPT}));

    sounds().clear();
    m.tick({}, {}, "xy");
    m.tick({SC_ESC});
    // With true, Esc also closes the prompt, and the result false tells the caller that the rename
    // was cancelled.
    EXPECT_FALSE(RENAMEHERO(0, true));
    EXPECT_EQ(GAM.HERO[0].NAME, "Ann");
    EXPECT_EQ(sounds(), std::vector<int32_t>{CANCEL});
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Rename, SpaceTypesASpaceAndAnEmptyNameIsRefused) {
    open_with(0, "");
    m.tick({SC_ENTER});  // empty: refused
    m.tick({}, {}, "A");
    // The space comes both as a key press and as typed text, yet must enter the name once: "A B",
    // not two spaces.
    m.tick({SC_SPACE}, {}, " ");
    m.tick({}, {}, "B");
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, false));
    EXPECT_EQ(GAM.HERO[0].NAME, "A B");
    EXPECT_EQ(sounds(), (std::vector<int32_t>{CANCEL, ACCEPT}));
}

TEST_F(Rename, AFadedOutScreenIsFadedInForThePromptAndOutAfterwards) {
    open_with(0, "Ann");
    FADEOUT(0, 0, 0);
    ASSERT_FALSE(FADESTATE);
    // Palettes set before this point are skipped, so the search below sees just those of the
    // prompt and of the fade after it.
    const size_t from = m.backend().palettes.size();
    m.tick();
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, false));
    EXPECT_FALSE(FADESTATE);
    // The prompt was shown in the game's own colours in between.
    bool faded_in = false;
    for (size_t i = from; i < m.backend().palettes.size(); i++) {
        const auto& pal = m.backend().palettes[i];
        const RGBcolor text = MASTER[UILOOK[13]];
        // The last condition rules out a black text colour, which would also match the faded-out
        // palette and prove nothing.
        faded_in = faded_in || (pal[UILOOK[13]].r == text.r && pal[UILOOK[13]].g == text.g &&
                                pal[UILOOK[13]].b == text.b && (text.r | text.g | text.b) != 0);
    }
    EXPECT_TRUE(faded_in);
    // The closing fade ends on the colour of UILOOK[43], whatever colour the screen had been faded
    // to before the call.
    const RGBcolor want = MASTER[UILOOK[43]];
    const RGBcolor got = m.backend().palettes.back()[0];
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
}

TEST_F(Rename, ConsolesUseTheGamepadGridAndMobilesTheOnScreenKeyboard) {
    // The on-screen keyboard's collection: one key "z" and enter.
    ReloadNode kb = slice_node("Container", 0, 0, 0, 320, 200);
    // The key covers x 0 to 19 and y 100 to 119, so the tap at (10, 110) hits its middle; the one
    // at (50, 110) hits enter, which starts at x 40.
    ReloadNode z = rect_node(SL_VIRTUAL_KEYBOARD_BUTTON, 0, 100, 20, 20, 5);
    with_children(z, {text_node(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, 2, 2, "z")});
    with_children(kb, {text_node(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, 0, 0, ""), z,
                       rect_node(SL_VIRTUAL_KEYBOARD_ENTER, 40, 100, 20, 20, 6)});
    FixtureGame g;
    g.put("slicetree_21_0.reld", qeltest::reload_bytes(kb));
    open_with(0, "Ann", g);

    menuscreen_hooks.running_on_console = [] { return true; };
    m.tick({SC_LEFT});  // to the buttons column
    m.tick({SC_DOWN});  // "DONE"
    m.tick({SC_ENTER});
    EXPECT_TRUE(RENAMEHERO(0, true));
    EXPECT_EQ(GAM.HERO[0].NAME, "Ann");
    EXPECT_EQ(sounds(), std::vector<int32_t>{ACCEPT});

    sounds().clear();
    // The console answer is turned off again before the mobile one is turned on, so that the
    // second call meets a mobile platform alone.
    menuscreen_hooks.running_on_console = [] { return false; };
    menuscreen_hooks.running_on_mobile = [] { return true; };
    // Set to shown so that the check after the call can tell that the mobile path hid the pad.
    GAM.PAD.BEING_SHOWN = YES;
    m.quiet(1);
    tap({10, 110});
    m.quiet(1);
    tap({50, 110});
    EXPECT_TRUE(RENAMEHERO(0, false));
    // The keyboard starts from the present name, so the tapped "z" is added to "Ann".
    EXPECT_EQ(GAM.HERO[0].NAME, "Annz");
    EXPECT_EQ(GAM.PAD.BEING_SHOWN, NO);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CURSOR, CURSOR, ACCEPT, ACCEPT}));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(Rename, ASlotWithoutAHeroIsRefusedAtOnce) {
    open_with(0, "Ann");
    // Drops whatever opening the game reported, so that the list compared below holds the three
    // refusals alone.
    take_reports();
    // 41 is the first index past the party's 41 slots and -1 lies before them; 3 is in range but
    // holds no hero.
    EXPECT_FALSE(RENAMEHERO(41, false));
    EXPECT_FALSE(RENAMEHERO(-1, false));
    EXPECT_FALSE(RENAMEHERO(3, false));
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"renamehero: no hero in slot 41",
                                                       "renamehero: no hero in slot -1",
                                                       "renamehero: no hero in slot 3"}));
    // No input was queued, and none was asked for: the refusal comes before the prompt's first
    // tick.
    EXPECT_EQ(m.input.ticks_played, 0);
}

}  // namespace
