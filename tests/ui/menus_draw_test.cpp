// Placing and drawing author-defined menus: captions, the frame's size and
// place, the highlight bar, meters and the scrollbars. Pages are compared
// with pages composed from the primitives at the coordinates the layout
// rules give for a 320 x 200 page and the 8-pixel default font.
#include <gtest/gtest.h>

#include <functional>

#include "backends/audiofile.h"
#include "backends/backends.h"
#include "gamedata/boxes.h"
#include "gamedata/genwords.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "ui/menus.h"
#include "ui/ui_testing.h"

using namespace qeltest;
using namespace uitest;

namespace {

using MenuDrawing = MenuTest;

// Apple is 40 pixels wide, Banana and Cherry 48. With 8 pixels of border on each side, the default
// frame is 48 + 16 = 64 wide and 3 rows of 10 + 16 = 46 high, the figures that later coordinates
// build on. Apple being narrower is what makes a change of text alignment visible.
void fruit(MENUDEF& m) {
    for (const char* c : {"Apple", "Banana", "Cherry"}) APPEND_MENU_ITEM(m, c);
}

// A state for m as its owner has it by the first draw: initialised, and no
// item under the mouse (what USEMENU leaves without mouse menus).
MENUSTATE drawn_state(MENUDEF& m) {
    MENUSTATE s;
    INIT_MENU_STATE(s, m);
    s.HOVER = -1;
    return s;
}

// The cursor row's colour in flash phase tog, resolved as the draw resolves it.
int32_t cursor_colour(int32_t tog) { return COLORINDEX(-1 - (3 + tog)); }

// One placement: setup changes a menu that already holds the three fruit, and want is the frame
// POSITION_MENU must then leave in RECT. The description is printed on failure, since the loop
// gives no other hint of which case it was.
struct PlaceCase {
    const char* what;
    std::function<void(MENUDEF&)> setup;
    RECTTYPE want;
};

}  // namespace

TEST_F(MenuDrawing, FramesArePlacedByTheirAnchorsAlignsAndSizes) {
    // Each expected width below rests on 6 characters of 8 pixels, so a different font stops the
    // test here instead of failing every case.
    ASSERT_EQ(TEXTWIDTH("Banana"), 48);
    const PlaceCase cases[] = {
        {"default: centred on the page", [](MENUDEF&) {}, {128, 77, 64, 46}},
        {"MIN_CHARS 9999 is as wide as the page", [](MENUDEF& m) { m.MIN_CHARS = 9999; },
         {0, 77, 320, 46}},
        {"MIN_CHARS 10 widens the text area", [](MENUDEF& m) { m.MIN_CHARS = 10; },
         {112, 77, 96, 46}},
        {"MAXROWS 2 cuts it to two rows", [](MENUDEF& m) { m.MAXROWS = 2; }, {128, 82, 64, 36}},
        {"MAXROWS 5 leaves three rows alone", [](MENUDEF& m) { m.MAXROWS = 5; }, {128, 77, 64, 46}},
        {"bottom-right corner 4 pixels inside the page's",
         [](MENUDEF& m) {
             // The ALIGN fields choose a point on the page and the ANCHOR fields the point of the
             // frame that is laid on it. With both at the far end, X is 320 - 64 - 4 = 252 and Y
             // is 200 - 46 - 4 = 150.
             m.ANCHORHORIZ = m.ANCHORVERT = m.ALIGNHORIZ = m.ALIGNVERT = 2;
             m.OFFSET = XYPAIR(-4, -4);
         },
         {252, 150, 64, 46}},
        {"top-left", [](MENUDEF& m) { m.ANCHORHORIZ = m.ANCHORVERT = m.ALIGNHORIZ = m.ALIGNVERT = 0; },
         {0, 0, 64, 46}},
        {"not clamped to the page",
         [](MENUDEF& m) {
             // Only the page point moves to the left edge; the frame still hangs by its centre. X
             // is therefore 0 - 32 - 50 = -82, and it has to stay negative.
             m.ALIGNHORIZ = 0;
             m.OFFSET = XYPAIR(-50, 0);
         },
         {-82, 77, 64, 46}},
        {"border 2 and spacing 3",
         [](MENUDEF& m) {
             // The extra border counts on both sides and the spacing only between rows: 64 + 2 * 2
             // = 68 wide, and 30 + 2 * 3 + 2 * (8 + 2) = 56 high.
             m.BORDERSIZE = 2;
             m.ITEMSPACING = 3;
         },
         {126, 72, 68, 56}},
        {"a hidden item takes no room",
         [](MENUDEF& m) {
             // Hiding takes both flags, and the sort has to run after they are set for the row to
             // drop out. Two rows remain, 20 + 16 = 36 high; the width stays 64 because Cherry is
             // as wide as the hidden Banana.
             m.ITEMS[1]->HIDE_IF_DISABLED = m.ITEMS[1]->BASE.DISABLED = YES;
             SORTMENUITEMS(m);
         },
         {128, 82, 64, 36}},
    };
    for (const PlaceCase& c : cases) {
        MENUDEF m;
        fruit(m);
        // Nothing is drawn in this test, so the display text that the frame is measured from is
        // filled in by hand.
        for (MENUDEFITEM* mi : m.ITEMS) mi->BASE.TEXT = mi->CAPTION;
        c.setup(m);
        POSITION_MENU(m, 0);
        EXPECT_EQ(m.RECT.X, c.want.X) << c.what;
        EXPECT_EQ(m.RECT.Y, c.want.Y) << c.what;
        EXPECT_EQ(m.RECT.WIDE, c.want.WIDE) << c.what;
        EXPECT_EQ(m.RECT.HIGH, c.want.HIGH) << c.what;
    }
}

TEST_F(MenuDrawing, CaptionsSitByTheTextAlignment) {
    MENUDEF m;
    fruit(m);
    MENUSTATE s;
    INIT_MENU_STATE(s, m);
    // The draw fills in each item's BASE.TEXT and places the frame at (128, 77), both of which the
    // calls below depend on. Text then starts 8 pixels inside: the rows lie at 85, 95 and 105, and
    // Apple is centred at 136 + (48 - 40) / 2 = 140.
    DRAW_MENU(m, s, 0);
    const XYPAIR centred[] = {{140, 85}, {136, 95}, {136, 105}};
    for (int i = 0; i < 3; i++) {
        XYPAIR where;
        POSITION_MENU_ITEM(m, m.ITEMS[size_t(i)]->BASE.TEXT, i, where);
        EXPECT_EQ(where, centred[i]) << i;
    }
    XYPAIR where;
    m.TEXTALIGN = 0;
    POSITION_MENU_ITEM(m, "Apple", 0, where);
    EXPECT_EQ(where, XYPAIR(136, 85));
    m.TEXTALIGN = 2;
    POSITION_MENU_ITEM(m, "Apple", 2, where);
    EXPECT_EQ(where, XYPAIR(144, 105));
    // Centred in the whole frame: an odd leftover of 5 pixels rounds to the even 2.
    m.TEXTALIGN = 1;
    // RECT is altered directly, with no new draw or POSITION_MENU that would recompute it.
    // POSITION_MENU_ITEM works from the stored frame, so 45 - 40 leaves the 5 pixels to split.
    m.RECT.WIDE = 45;
    POSITION_MENU_ITEM(m, "Apple", 0, where);
    EXPECT_EQ(where.X, 128 + 2);
    m.RECT.WIDE = 47;
    POSITION_MENU_ITEM(m, "Apple", 0, where);
    EXPECT_EQ(where.X, 128 + 4) << "3.5 rounds to 4";
}

TEST_F(MenuDrawing, CaptionsComeFromTheItemType) {
    FixtureGame g = base_game();
    // Raising the last menu number to 7 makes menu 7 valid, while only record 2 gets a name. That
    // gives one case for the stored name and one for the numbered fallback.
    g.gen[genLastMenu] = 7;
    g.record(FixtureGame::Def::menus, 2).packed(0, "Shop");
    open_game(g);
    // t and sub_t pick the source of the text when the caption is empty. A max_chars of 0 means no
    // cut, and textalign matters here only for which end a cut keeps.
    struct Case {
        const char* what;
        std::string caption;
        int32_t t, sub_t;
        bool edit_mode;
        int32_t max_chars, textalign;
        std::string want;
    };
    const Case cases[] = {
        {"the author's caption", "Banana", 2, 2, false, 0, 1, "Banana"},
        {"a menu's name", "", 2, 2, false, 0, 1, "Shop"},
        {"a menu without a name", "", 2, 7, false, 0, 1, "Menu 7"},
        {"a text box", "", 3, 12, false, 0, 1, "Text Box 12"},
        {"a special item", "", 1, 0, false, 0, 1, "Items"},
        {"Order or Team: Order with preference bit 5 off", "", 1, 6, false, 0, 1, "Order"},
        {"special 12 reads as Map", "", 1, 12, false, 0, 1, "Map"},
        {"special 13 reads as Save", "", 1, 13, false, 0, 1, "Save"},
        {"special 15 is nothing", "", 1, 15, false, 0, 1, ""},
        {"an unknown special is nothing", "", 1, 99, false, 0, 1, ""},
        {"caption only, empty", "", 0, 0, false, 0, 1, ""},
        {"edit mode: spaces are blank", "   ", 0, 0, true, 0, 1, "[BLANK]"},
        {"edit mode: the annotation", "", 1, 11, true, 0, 1, "Volume [menu]"},
        {"edit mode: a blank special", "", 1, 15, true, 0, 1, "[BLANK]"},
        {"edit mode: Windowed", "", 1, 16, true, 0, 1, "Windowed [if fullscreen]"},
        {"MAX_CHARS right-aligned keeps the end", "Banana", 0, 0, false, 3, 2, "ana"},
        {"MAX_CHARS left keeps the start", "Banana", 0, 0, false, 3, 0, "Ban"},
        {"MAX_CHARS centred keeps the start", "Banana", 0, 0, false, 3, 1, "Ban"},
        {"MAX_CHARS longer than the caption", "Banana", 0, 0, false, 30, 2, "Banana"},
    };
    for (const Case& c : cases) {
        MENUDEF m;
        m.EDIT_MODE = c.edit_mode ? YES : NO;
        m.MAX_CHARS = c.max_chars;
        m.TEXTALIGN = c.textalign;
        APPEND_MENU_ITEM(m, c.caption, c.t, c.sub_t);
        EXPECT_EQ(GET_MENU_ITEM_CAPTION(*m.ITEMS[0], m), c.want) << c.what;
    }
    expect_quiet();
}

TEST_F(MenuDrawing, EmbedCodesAreExpandedBeforeTheCut) {
    MENUDEF m;
    // The code itself is 4 characters and fits in 6, so a cut made before the expansion would let
    // all 8 characters of the result through. Getting six shows the order.
    m.MAX_CHARS = 6;
    m.TEXTALIGN = 2;
    APPEND_MENU_ITEM(m, "${X}");
    EXPECT_EQ(GET_MENU_ITEM_CAPTION(*m.ITEMS[0], m), "${X}") << "no hook: unchanged";
    // The expectations inside the hook pin down its arguments as well: a limit of 0 and a save
    // slot of -1.
    menu_hooks.embedtext = [](std::string& text, int32_t limit, int32_t saveslot) {
        EXPECT_EQ(limit, 0);
        EXPECT_EQ(saveslot, -1);
        if (text == "${X}") text = "Expanded";
    };
    // Right alignment keeps the end, so the last 6 characters of "Expanded" remain.
    EXPECT_EQ(GET_MENU_ITEM_CAPTION(*m.ITEMS[0], m), "panded");
}

TEST_F(MenuDrawing, WhichItemsCanBeActivated) {
    struct Case {
        int32_t t, sub_t;
        bool want;
    };
    // Among captions, subtypes 1 and 2 refuse activation while 0 and 3 accept it. Specials 14, 18
    // and 19 are the margin, music and sound meters and refuse it too, whereas 11 leads to a
    // volume menu and accepts.
    const Case cases[] = {
        {0, 0, true},  {0, 1, false}, {0, 2, false},  {0, 3, true},  {1, 11, true},
        {1, 14, false}, {1, 18, false}, {1, 19, false}, {1, 1, true}, {2, 1, true},
        {4, 2, true},
    };
    for (const Case& c : cases) {
        MENUDEFITEM mi;
        mi.T = c.t;
        mi.SUB_T = c.sub_t;
        EXPECT_EQ(MENU_ITEM_IS_ACTIVATABLE(mi), c.want) << c.t << "/" << c.sub_t;
    }
    // Half of 65 is truncated to 32, and an anchor outside 0 to 2 falls back to 0. The first entry
    // names std::pair and so fixes the list's type for the bare braces after it.
    for (auto [anchor, want] : {std::pair{0, 0}, {1, 32}, {2, 65}, {3, 0}, {-1, 0}})
        EXPECT_EQ(ANCHOR_POINT(anchor, 65), want) << anchor;
}

TEST_F(MenuDrawing, DrawMenuEqualsTheComposedPage) {
    MENUDEF m;
    fruit(m);
    m.HIGHLIGHT_SELECTION = YES;
    MENUSTATE s = drawn_state(m);
    s.PT = 1;
    DRAW_MENU(m, s, 0);
    EXPECT_EQ(m.AGE, 1);
    EXPECT_EQ(s.TOG, 1);
    EXPECT_EQ(s.HAS_BEEN_DRAWN, YES);
    EXPECT_EQ(s.SPACING, 10);
    // The state's rectangle is the text area, the frame less 8 pixels on each side, not the frame
    // itself.
    EXPECT_EQ(s.RECT, RECTTYPE(136, 85, 48, 30));
    EXPECT_FALSE(s.WOULD_HAVE_SCROLLBAR());

    const int32_t want = spare_page();
    EDGEBOXSTYLE(128, 77, 64, 46, 0, want, false, false);
    // The bar is 4 pixels in from each side of the frame: 128 + 4 = 132, and 64 - 8 = 56 wide. It
    // must be painted after the box and before the captions, or it would vanish or cover Banana.
    RECTANGLE(132, 77 + 10 + 8, 56, 10, UILOOK[7], want);
    EDGEPRINT("Apple", 140, 85, UILOOK[1], want);
    EDGEPRINT("Banana", 136, 95, cursor_colour(1), want);  // the flash flipped to 1
    EDGEPRINT("Cherry", 136, 105, UILOOK[1], want);
    EXPECT_EQ(first_difference(0, want), "");

    // Translucent, tinted and spaced, drawn a second time (the flash flips back).
    m.TRANSLUCENT = YES;
    // The menu is repositioned on the next draw, so these changes need no call of their own.
    m.ITEMSPACING = 4;
    m.TEXTCOLOR = 40;
    m.BOXSTYLE = 2;
    m.ITEMS[2]->BASE.DISABLED = YES;
    // Both pages go back to the same backdrop before the second round. A translucent box mixes
    // with what lies beneath it, so leftovers of the first draw would show through.
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    DRAW_MENU(m, s, 0);
    EXPECT_EQ(m.AGE, 2);
    FRAME_CLEAR(VPAGES[want], kBackdrop);
    // 16 + 3 rows of 10 + 2 gaps of 4 = 54 high, at 100 - 27.
    EDGEBOXSTYLE(128, 73, 64, 54, 2, want, true, false);
    // The row step is now 10 + 4 = 14, and the bar fills all of it, starting half a gap above the
    // text: 73 + 14 + 8 - 2 = 93, with Banana at 95.
    RECTANGLE(132, 73 + 14 + 8 - 2, 56, 14, UILOOK[7], want);
    // The menu's TEXTCOLOR reaches only the plain row. The cursor row keeps its flash colour and
    // the disabled row takes UILOOK[2].
    EDGEPRINT("Apple", 140, 81, 40, want);
    EDGEPRINT("Banana", 136, 95, cursor_colour(0), want);
    EDGEPRINT("Cherry", 136, 109, UILOOK[2], want);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
}

TEST_F(MenuDrawing, ABoxlessMenuWithoutScrollbarDrawsOnlyItsRows) {
    MENUDEF m;
    fruit(m);
    m.NO_BOX = m.NO_SCROLLBAR = YES;
    m.MAXROWS = 2;
    MENUSTATE s = drawn_state(m);
    // With TOP at 1, item 1 lands on the first visible row, and item 2, under the cursor, on the
    // second. The rows stay where a framed menu of 36 pixels at Y 82 would have them, so the first
    // is at 90.
    s.TOP = 1;
    s.PT = 2;
    DRAW_MENU(m, s, 0);
    const int32_t want = spare_page();
    EDGEPRINT("Banana", 136, 90, UILOOK[1], want);
    EDGEPRINT("Cherry", 136, 100, cursor_colour(1), want);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
}

TEST_F(MenuDrawing, ACutMenuGetsAScrollbarInItsFrame) {
    MENUDEF m;
    fruit(m);
    m.MAXROWS = 2;
    MENUSTATE s = drawn_state(m);
    // SIZE is one less than the number of visible rows, so two rows give 1.
    EXPECT_EQ(s.SIZE, 1);
    DRAW_MENU(m, s, 0);
    ASSERT_EQ(m.RECT, RECTTYPE(128, 82, 64, 36));
    EXPECT_TRUE(s.WOULD_HAVE_SCROLLBAR());
    const int32_t want = spare_page();
    EDGEBOXSTYLE(128, 82, 64, 36, 0, want, false, false);
    // Track 32 high: 2 rows of 3 make a thumb of 21.33, drawn 21 high.
    RECTANGLE(128 + 58, 84, 4, 32, UILOOK[0], want);
    RECTANGLE(128 + 58, 84, 4, 21, BOXLOOK[0].EDGECOL, want);
    EDGEPRINT("Apple", 140, 90, cursor_colour(1), want);
    EDGEPRINT("Banana", 136, 100, UILOOK[1], want);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
}

TEST_F(MenuDrawing, SpecialItemsDrawTheirMeterCentredInTheFrame) {
    struct Case {
        const char* what;
        int32_t special;
        float music, sound;
        int32_t margin;
        int32_t want_meter;
    };
    const Case cases[] = {
        {"music at full volume", 18, 1.0f, 0.0f, 0, 80},
        {"volume follows the music", 11, 0.5f, 1.0f, 0, 40},
        {"sound effects", 19, 1.0f, 0.25f, 0, 20},
        {"margins in tenths", 14, 1.0f, 1.0f, 3, 24},
        {"another special item has an empty meter", 0, 1.0f, 1.0f, 0, 0},
    };
    // Static, so that the lambda below can read it without a capture while each case changes its
    // value.
    static float margin;
    const auto saved_margin = Gfx_get_safe_zone_margin;
    Gfx_get_safe_zone_margin = [] { return margin; };
    const int32_t want = spare_page();
    for (const Case& c : cases) {
        // The margin is a fraction, and ten hundredths fill the meter: 3 gives 0.03 and 3 / 10 *
        // 80 = 24 pixels.
        margin = float(c.margin) / 100.0f;
        SET_MUSIC_VOLUME(c.music);
        SET_GLOBAL_SFX_VOLUME(c.sound);
        MENUDEF m;
        m.MIN_CHARS = 14;
        APPEND_MENU_ITEM(m, "Music", 1, c.special);
        MENUSTATE s = drawn_state(m);
        FRAME_CLEAR(VPAGES[0], kBackdrop);
        DRAW_MENU(m, s, 0);
        // 14 characters of 8 and the borders: 128 wide, 26 high, at (96, 87).
        ASSERT_EQ(m.RECT, RECTTYPE(96, 87, 128, 26)) << c.what;
        FRAME_CLEAR(VPAGES[want], kBackdrop);
        EDGEBOXSTYLE(96, 87, 128, 26, 0, want, false, false);
        // A full meter is 80 pixels, centred in the 128-pixel frame: (128 - 80) / 2 = 24 from its
        // left side. A lower value shortens the right end only, so the left edge holds at 120.
        EDGEBOXSTYLE(96 + 24, 95, c.want_meter, 10, 0, want, false, true);
        EDGEPRINT("Music", 140, 95, cursor_colour(1), want);
        EXPECT_EQ(first_difference(0, want), "") << c.what;
    }
    Gfx_get_safe_zone_margin = saved_margin;
    // A narrow menu: the meter is as wide as the rows.
    SET_MUSIC_VOLUME(1.0f);
    // Without MIN_CHARS the text area is just the 40 pixels of "Music", which limits the full
    // meter to 40 instead of 80.
    MENUDEF narrow;
    APPEND_MENU_ITEM(narrow, "Music", 1, 18);
    MENUSTATE s = drawn_state(narrow);
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    DRAW_MENU(narrow, s, 0);
    ASSERT_EQ(narrow.RECT, RECTTYPE(132, 87, 56, 26));
    FRAME_CLEAR(VPAGES[want], kBackdrop);
    EDGEBOXSTYLE(132, 87, 56, 26, 0, want, false, false);
    EDGEBOXSTYLE(132 + 8, 95, 40, 10, 0, want, false, true);
    EDGEPRINT("Music", 140, 95, cursor_colour(1), want);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
}

TEST_F(MenuDrawing, ScrollbarTrackAndThumb) {
    // If track and thumb shared a colour, the page comparison could not tell where the thumb is.
    ASSERT_NE(UILOOK[0], BOXLOOK[0].EDGECOL);
    struct Case {
        const char* what;
        int32_t last, size, top;
        int32_t align;
        bool drawn;
        int32_t track_x, thumb_y, thumb_high;
    };
    // The track is 2 pixels short of the rectangle at top and bottom, 54 - 4 = 50 high. The
    // thumb's height is the share of items shown, 5 / 10 * 50 = 25, and its offset the share
    // scrolled past, so TOP 5 puts it at 2 + 25 = 27. A full list gets a bar only once TOP has
    // moved off the first item.
    const Case cases[] = {
        {"10 items showing 5 at the top: half the track", 9, 4, 0, ALIGNRIGHT, true, 94, 2, 25},
        {"scrolled to 5", 9, 4, 5, ALIGNRIGHT, true, 94, 27, 25},
        {"on the left", 9, 4, 0, ALIGNLEFT, true, 2, 2, 25},
        {"centred", 9, 4, 0, ALIGNCENTER, true, 48, 2, 25},
        {"5 items all shown: nothing", 4, 4, 0, ALIGNRIGHT, false, 0, 0, 0},
        {"scrolled although all would fit", 4, 4, 1, ALIGNRIGHT, true, 94, 12, 50},
    };
    const int32_t want = spare_page();
    for (const Case& c : cases) {
        MENUSTATE s;
        s.LAST = c.last;
        s.SIZE = c.size;
        s.TOP = c.top;
        FRAME_CLEAR(VPAGES[0], kBackdrop);
        DRAW_SCROLLBAR(s, RECTTYPE(0, 0, 100, 54), 0, 0, c.align);
        FRAME_CLEAR(VPAGES[want], kBackdrop);
        if (c.drawn) {
            RECTANGLE(c.track_x, 2, 4, 50, UILOOK[0], want);
            RECTANGLE(c.track_x, c.thumb_y, 4, c.thumb_high, BOXLOOK[0].EDGECOL, want);
        }
        EXPECT_EQ(first_difference(0, want), "") << c.what;
    }

    // Against the right edge of the whole page, in another box style's edge colour.
    MENUSTATE s;
    // Scrolling is measured from FIRST, not from zero. Items 3 to 12 make ten, and TOP 3 is the
    // very start, so the thumb sits at the top with 5 / 10 * 196 = 98 pixels.
    s.FIRST = 3;
    s.LAST = 12;
    s.TOP = 3;
    s.SIZE = 4;
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    DRAW_FULLSCREEN_SCROLLBAR(s, 3, 0);
    FRAME_CLEAR(VPAGES[want], kBackdrop);
    RECTANGLE(314, 2, 4, 196, UILOOK[0], want);
    RECTANGLE(314, 2, 4, 98, BOXLOOK[3].EDGECOL, want);
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
}

TEST_F(MenuDrawing, StandardMenuScrollbars) {
    BASICMENUITEM* items = basic_menu({"a", "b", "c", "d", "e", "f", "g", "h", "i", "j"});
    MENUSTATE s;
    // SIZE is given before the initialisation, which leaves it in place: 4 shows five of the ten
    // rows.
    s.SIZE = 4;
    INIT_MENU_STATE(s, items);
    MENUOPTIONS opts;
    opts.WIDE = 50;
    opts.SCROLLBAR = YES;
    STANDARDMENU(items, s, 0, 0, 0, opts);
    EXPECT_EQ(s.RECT.WIDE, 56) << "6 pixels kept for the bar";
    const int32_t want = spare_page();
    // The bar begins where the 50 pixels of text end. Five rows of 8 are 40 high, giving a track
    // of 36 and a half-length thumb of 18.
    RECTANGLE(50, 2, 4, 36, UILOOK[0], want);
    RECTANGLE(50, 2, 4, 18, BOXLOOK[0].EDGECOL, want);
    const char* rows[] = {"a", "b", "c", "d", "e"};
    for (int i = 0; i < 5; i++) {
        TEXTCOLOR(i == 0 ? cursor_colour(1) : UILOOK[1], 0);
        PRINTSTR(rows[i], 0, 8 * i, want, true, 0);
    }
    EXPECT_EQ(first_difference(0, want), "");

    opts.SCROLLBAR = NO;
    opts.FULLSCREEN_SCROLLBAR = YES;
    FRAME_CLEAR(VPAGES[0], kBackdrop);
    // The same state is drawn again, so the flash flips back to phase 0, and the cursor row is
    // expected in that colour below.
    STANDARDMENU(items, s, 0, 0, 0, opts);
    FRAME_CLEAR(VPAGES[want], kBackdrop);
    RECTANGLE(314, 2, 4, 196, UILOOK[0], want);
    RECTANGLE(314, 2, 4, 98, BOXLOOK[0].EDGECOL, want);
    for (int i = 0; i < 5; i++) {
        TEXTCOLOR(i == 0 ? cursor_colour(0) : UILOOK[1], 0);
        PRINTSTR(rows[i], 0, 8 * i, want, true, 0);
    }
    EXPECT_EQ(first_difference(0, want), "");
    FREEPAGE(want);
    // The items are held through a raw pointer, so no destructor releases them.
    v_free(items);
}
