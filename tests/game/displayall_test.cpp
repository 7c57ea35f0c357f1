// The map-mode frame's overlays, each page compared with one composed from
// the text and rectangle primitives at the places the drawing rules give.
#include <gtest/gtest.h>

#include "graphics/primitives.h"
#include "graphics/text.h"
#include "mapscreen_testing.h"
#include "script/plotdata.h"
#include "slices/mapslice.h"
#include "ui/menus.h"

namespace {

// UI colours 13 and 0 under the fixture's colours.
constexpr int32_t TEXT_COLOUR = 100 + UI_TEXT;
constexpr int32_t BACKGROUND_COLOUR = 100 + UI_BACKGROUND;

// A test sets the global text state, runs DISPLAYALL, then draws the expected page by hand in the
// same order and compares the two. Order matters wherever items overlap.
class DisplayAllTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        // The strings and show texts are globals, so they are cleared before and after each test;
        // a leftover would be drawn into the next test's page.
        for (PLOTSTRING& ps : PLOTSTR) ps = PLOTSTRING{};
        GAM.SHOWSTRING.clear();
        GAM.SHOWTEXT.clear();
        GAM.SHOWTEXT_TICKS = 0;
        SETUPGAMESLICES();
        REFRESH_MAP_SLICE();
    }
    void TearDown() override {
        for (PLOTSTRING& ps : PLOTSTR) ps = PLOTSTRING{};
        GAM.SHOWSTRING.clear();
        GAM.SHOWTEXT.clear();
        GAM.SHOWTEXT_TICKS = 0;
        // DISPLAYALL clears the flag itself, but a test that stops before drawing would leave it
        // on.
        HARMTILEFLASH = NO;
        MapScreenTest::TearDown();
    }
    void expect_same(int want, const char* what) {
        // Comparing with an empty list, not a bool, makes a failure print the differences.
        EXPECT_EQ(differences(want), std::vector<std::string>{}) << what;
    }
};

TEST_F(DisplayAllTest, ScriptStringsDrawInIdOrderInTheirStyles) {
    // Colour -1 falls back to the UI text colour. Bit 1 shows the string and bit 2 draws it flat
    // instead of edged.
    PLOTSTR[3] = {"edged", 10, 20, -1, 0, 1};
    // Two pixels off the string before it, so the two overlap and a wrong id order would change
    // the page.
    PLOTSTR[5] = {"plain", 12, 22, 40, 0, 1 | 2};
    PLOTSTR[7] = {"boxed", 100, 50, 41, 42, 1 | 2};
    // Without bit 1 nothing is drawn, so this one is absent from the expected page.
    PLOTSTR[8] = {"hidden", 100, 90, 43, 0, 2};
    DISPLAYALL();

    const int want = expected_page(BACKGROUND_COLOUR);
    EDGEPRINT("edged", 10, 20, TEXT_COLOUR, want);
    TEXTCOLOR(40, 0);
    PRINTSTR("plain", 12, 22, want);
    TEXTCOLOR(41, 42);
    PRINTSTR("boxed", 100, 50, want);
    expect_same(want, "script strings");
    // Two blank pages would also compare equal; this proves something was drawn.
    EXPECT_GT(count_not(BACKGROUND_COLOUR), 0);
}

TEST_F(DisplayAllTest, ShowStringSitsOnTheBottomAndShowTextLastsItsTicks) {
    GAM.SHOWSTRING = "a line a script shows";
    GAM.SHOWTEXT = "Map name";
    // One tick covers one frame: the text is drawn, then the count falls to 0 and the second frame
    // leaves it out.
    GAM.SHOWTEXT_TICKS = 1;
    // Placed at the height of the show text, which is drawn after the script strings and so lies
    // on top.
    PLOTSTR[0] = {"under the show text", 0, 178, 50, 0, 1};
    DISPLAYALL();
    const int want = expected_page(BACKGROUND_COLOUR);
    WRAPPRINT("a line a script shows", 0, POS_END, TEXT_COLOUR, want, 320, true, 1);
    EDGEPRINT("under the show text", 0, 178, 50, want);
    WRAPPRINT("Map name", POS_CENTRE, POS_END - 10, TEXT_COLOUR, want, 320, true, 1);
    expect_same(want, "first frame");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 0);

    DISPLAYALL();
    const int later = expected_page(BACKGROUND_COLOUR);
    WRAPPRINT("a line a script shows", 0, POS_END, TEXT_COLOUR, later, 320, true, 1);
    EDGEPRINT("under the show text", 0, 178, 50, later);
    expect_same(later, "second frame");
}

// A menu of two items, its captions as its texts, with its state.
void two_item_menu(MENUDEF& menu, MENUSTATE& state) {
    // Both the open menu and its twin on the expected page are built here, so they must draw
    // alike.
    APPEND_MENU_ITEM(menu, "First item");
    APPEND_MENU_ITEM(menu, "Second item");
    for (MENUDEFITEM* mi : menu.ITEMS) mi->BASE.TEXT = mi->CAPTION;
    INIT_MENU_STATE(state, menu);
}

TEST_F(DisplayAllTest, StringsCoverAnOpenMenuAndTheShowStringWrapsAtTheScreenWidth) {
    auto menu = std::make_unique<MENUDEF>();
    MENUSTATE state;
    two_item_menu(*menu, state);
    // MENUS takes ownership and MSTATES holds the state at the same index; TOPMENU names that
    // index, so all three must agree.
    MENUS.push_back(std::move(menu));
    MSTATES.push_back(state);
    TOPMENU = 0;
    PLOTSTR[2] = {"over the menu", 120, 95, 50, 0, 1};
    const std::string long_line = "a line a script shows that is far too long for one line of the screen";
    GAM.SHOWSTRING = long_line;
    DISPLAYALL();

    const int want = expected_page(BACKGROUND_COLOUR);
    // A separate twin keeps the expected page independent of the menu DISPLAYALL has already
    // drawn.
    MENUDEF same;
    MENUSTATE same_state;
    two_item_menu(same, same_state);
    DRAW_MENU(same, same_state, want);
    WRAPPRINT(long_line, 0, POS_END, TEXT_COLOUR, want, 320, true, 1);
    EDGEPRINT("over the menu", 120, 95, 50, want);
    expect_same(want, "menu, then the strings");
    // The line is wider than the screen, so its block stands two lines high
    // on the bottom edge: text above the last line's band too.
    const Frame* f = page_frame();
    int boxed = 0;  // the menu's box, above the string that covers it
    // Rows are pitch bytes apart, which need not equal the 320 visible pixels. The loop stops at
    // 95, where the string begins, so what it counts is the menu's.
    for (int y = 60; y < 95; y++)
        for (int x = 0; x < 320; x++) boxed += f->image[y * f->pitch + x] != BACKGROUND_COLOUR;
    EXPECT_GT(boxed, 0);
    int above = 0;
    for (int y = 170; y < 190; y++)
        for (int x = 0; x < 320; x++) above += f->image[y * f->pitch + x] != BACKGROUND_COLOUR;
    EXPECT_GT(above, 0);
    // Guards the premise: if the font made the line fit in 320 pixels, no wrap would be tested.
    EXPECT_GT(TEXTWIDTH(long_line, 1), 320);
}

TEST_F(DisplayAllTest, HarmFlashCoversTheTreeButNotTheStrings) {
    // Map word 10 gives the flash its colour, which fills the whole 320 by 200 screen.
    GMAP[10] = 77;
    HARMTILEFLASH = YES;
    PLOTSTR[1] = {"over the flash", 5, 5, 60, 0, 1};
    DISPLAYALL();
    const int want = expected_page(BACKGROUND_COLOUR);
    RECTANGLE(0, 0, 320, 200, 77, want);
    EDGEPRINT("over the flash", 5, 5, 60, want);
    expect_same(want, "flash frame");
    // Drawing uses the flag up, so the flash lasts a single frame.
    EXPECT_EQ(HARMTILEFLASH, NO);
    DISPLAYALL();
    const int after = expected_page(BACKGROUND_COLOUR);
    EDGEPRINT("over the flash", 5, 5, 60, after);
    expect_same(after, "next frame");
}

TEST_F(DisplayAllTest, TheMapRootFollowsTheCameraAndTheOverlayIsSuspendable) {
    set_map(40, 40, 1);
    // SetUp fitted the slices to the earlier map, so they are refreshed for the new size.
    REFRESH_MAP_SLICE();
    MAPX = 33;
    MAPY = 44;
    // Every bit of word 45 is on and the overlay still shows; bit 8 of word 44, set below, is the
    // one that suspends it.
    GEN[45] = -1;
    DISPLAYALL();
    // The root moves against the camera: at MAPX 33 the map's left edge lies 33 pixels off the
    // screen.
    EXPECT_EQ(SLICETABLE.MAPROOT->Pos(), (XYPAIR{-33, -44}));
    EXPECT_EQ(SLICETABLE.MAPLAYER[0]->MapData()->Overlay, 1);
    EXPECT_EQ(SLICETABLE.OBSOLETEOVERHEAD->Visible, YES);
    GEN[44] = 1 << 8;
    DISPLAYALL();
    EXPECT_EQ(SLICETABLE.MAPLAYER[0]->MapData()->Overlay, 0);
    EXPECT_EQ(SLICETABLE.OBSOLETEOVERHEAD->Visible, NO);
}

}  // namespace
