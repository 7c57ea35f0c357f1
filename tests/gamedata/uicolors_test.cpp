// UI colours and box styles in their two stores, their defaults and guesses,
// colour codes and colour strings. Stores are written from their layouts and
// what the engine writes is read by tests/storage/reload_dump.py and byte by
// byte.
#include "gamedata/uicolors.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "gamedata/gfxdata_testing.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// The Part's default slots 0..17 and (background, edge) of styles 0..14.
constexpr int32_t kDefaultUi[18] = {0,   144, 80,  110, 240, 102, 144, 244, 215,
                                    242, 67,  212, 215, 240, 0,   220, 110, 0};
constexpr int32_t kDefaultBoxes[15][2] = {
    {242, 40},  {211, 221}, {83, 90},   {182, 173}, {100, 159}, {115, 60}, {132, 156}, {98, 105},
    {195, 204}, {70, 66},   {217, 210}, {87, 82},   {108, 232}, {54, 116}, {48, 160}};
// What OLDDEFAULTUICOLORS gives for slots 0..17; its box styles follow a formula and need no
// table.
constexpr int32_t kOldDefaultUi[18] = {0,  7,  8,  14, 15, 6,   7,  1,  2,
                                       18, 21, 35, 37, 15, 240, 10, 14, 240};

// A master palette of 256 greys i*1 with colour 0 the only black.
void grey_master() {
    // The factor puts i into all three components, so grey 140 is 0x8c8c8c and sits at index 140.
    // A nearest-colour search for a grey thus answers with the grey value itself.
    for (int i = 0; i < 256; i++) MASTER[i].col = (uint32_t)i * 0x010101u;
}

// The slot is the node's own value and the colour sits in a child, the form in which SAVEUICOLORS
// writes it too.
ReloadNode uilook(int slot, int col) {
    return ReloadNode("uilook").integer(slot).add(ReloadNode("col").integer(col));
}

ReloadNode boxlook(int style, int bg, int edge, int border) {
    return ReloadNode("boxlook")
        .integer(style)
        .add(ReloadNode("bgcol").integer(bg))
        .add(ReloadNode("edgecol").integer(edge))
        .add(ReloadNode("border").integer(border));
}

// A game whose general.reld holds "forpalette" children for the palettes given.
FixtureGame game_with_uicolors(std::vector<ReloadNode> forpalettes) {
    FixtureGame g;
    ReloadNode uicolors("uicolors");
    // The vector is the function's own copy, so its nodes can be moved out without changing the
    // caller's.
    for (ReloadNode& n : forpalettes) uicolors.add(std::move(n));
    g.general_reld = ReloadNode("general_data").add(uicolors);
    return g;
}

}  // namespace

// ---- Defaults and guesses -------------------------------------------------------------

TEST(UiColors, DefaultsOfTheTableAndGuessesForTheRest) {
    ColourState colours;
    // Must come before DEFAULTUICOLORS, which is given no palette but whose slots from 18 on are
    // compared with guesses made from MASTER.
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    UiColors ui;
    BoxStyles box;
    DEFAULTUICOLORS(ui, box);
    for (int s = 0; s < 18; s++) EXPECT_EQ(ui[s], kDefaultUi[s]) << "slot " << s;
    for (int s = 0; s < 15; s++) {
        EXPECT_EQ(box[s].BGCOL, kDefaultBoxes[s][0]) << "style " << s;
        EXPECT_EQ(box[s].EDGECOL, kDefaultBoxes[s][1]) << "style " << s;
        EXPECT_EQ(box[s].BORDER, 0) << "style " << s;
    }
    UiColors guess;
    BoxStyles guessbox;
    GUESSDEFAULTUICOLORS(MASTER, guess, guessbox);
    for (int s = 18; s < UICOLOR_SLOTS; s++) EXPECT_EQ(ui[s], guess[s]) << "slot " << s;
    // The built-in palette holds every default colour where the table says:
    // guessing it gives the table back (slot 17 never takes 0, so it finds
    // the other black, 241).
    for (int s = 0; s < 17; s++) EXPECT_EQ(guess[s], kDefaultUi[s]) << "slot " << s;
    EXPECT_EQ(guess[17], 241);
    for (int s = 0; s < 15; s++) {
        EXPECT_EQ(guessbox[s].BGCOL, kDefaultBoxes[s][0]) << "style " << s;
        EXPECT_EQ(guessbox[s].EDGECOL, kDefaultBoxes[s][1]) << "style " << s;
    }

    OLDDEFAULTUICOLORS(ui, box);
    for (int s = 0; s < 18; s++) EXPECT_EQ(ui[s], kOldDefaultUi[s]) << "slot " << s;
    for (int s = 0; s < 15; s++) {
        // Steps of 16 per style: style 2 has background 50 and edge 60, style 14 has 242 and 252.
        EXPECT_EQ(box[s].BGCOL, 18 + 16 * s) << "style " << s;
        EXPECT_EQ(box[s].EDGECOL, 28 + 16 * s) << "style " << s;
    }
}

TEST(UiColors, GuessingNeverGivesZeroToTheVehicleShadow) {
    ColourState colours;
    grey_master();
    UiColors ui;
    BoxStyles box;
    GUESSDEFAULTUICOLORS(MASTER, ui, box);
    EXPECT_EQ(ui[0], 0);   // "Background" black: index 0
    EXPECT_EQ(ui[14], 0);  // "Text outline" black: index 0
    EXPECT_EQ(ui[17], 1);  // "Vehicle shadow" black: the nearest from index 1
    EXPECT_EQ(ui[13], 255);
    // 8c8c8c is grey 140; a guess is the nearest colour, whatever its index.
    EXPECT_EQ(ui[37], 140);
    for (const BOXSTYLE& b : box) EXPECT_EQ(b.BORDER, 0);
}

TEST(UiColors, MissingSlotsCopyTheirFollowedSlotInIncreasingOrder) {
    ColourState colours;
    grey_master();
    UiColors ui{};
    // Values 100 to 117 let a copied colour tell which slot it came from.
    for (int s = 0; s < 18; s++) ui[s] = 100 + s;
    const struct {
        int slot, from;
    } copies[] = {{18, 5},  {19, 3}, {20, 4}, {21, 13}, {22, 1},  {23, 16}, {24, 1},  {25, 2},
                  {26, 18}, {27, 4}, {28, 4}, {29, 6},  {30, 6},  {31, 19}, {32, 19}, {33, 8},
                  {34, 8},  {35, 7}, {36, 8}, {38, 13}, {39, 13}, {41, 13}, {42, 13}};
    // The order matters: slot 26 copies slot 18, and slots 31 and 32 copy slot 19, so the lower
    // ones must be filled first. Slot 18 takes 105 from slot 5, and slot 26 then takes that 105.
    for (int s = 18; s < UICOLOR_SLOTS; s++) ui[s] = FILLMISSINGUICOLOR(s, ui);
    for (const auto& c : copies) EXPECT_EQ(ui[c.slot], ui[c.from]) << "slot " << c.slot;
    EXPECT_EQ(ui[26], 105);
    EXPECT_EQ(ui[31], 103);
    UiColors guess;
    BoxStyles box;
    GUESSDEFAULTUICOLORS(MASTER, guess, box);
    // These slots follow no other slot; their colour is guessed from MASTER, which must therefore
    // be set before the filling.
    for (int s : {37, 40, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53})
        EXPECT_EQ(ui[s], guess[s]) << "slot " << s;

    ReportCatcher reports;
    // Slots below 18 have nothing to copy from, so asking for one gives its guess and logs a
    // message.
    EXPECT_EQ(FILLMISSINGUICOLOR(3, ui), guess[3]);
    EXPECT_EQ(reports.logged("FillMissingUIColor was called for old ui color 3"), 1);
}

// ---- The stores ---------------------------------------------------------------------------

TEST(UiColors, NodeWithOnlyTheOldSlotsFillsTheRest) {
    std::vector<ReloadNode> children;
    ReloadNode pal("forpalette");
    pal.integer(0);
    // Gives slots 0..17 only, so every slot from 18 on has to be filled by the loader.
    for (int s = 0; s < 18; s++) pal.add(uilook(s, 30 + s));
    pal.add(boxlook(2, 7, 8, 3));
    children.push_back(pal);
    GfxGame game(game_with_uicolors(std::move(children)));
    grey_master();
    UiColors ui{};
    BoxStyles box{};
    // The initialiser order is edge, background, border, unlike the arguments of boxlook(), which
    // take the background first.
    box[5] = {1, 2, 3};
    ReportCatcher reports;
    LOADUICOLORS(ui, box, 0);
    EXPECT_EQ(ui[5], 35);
    // Slot 18 copies slot 5, which the node sets to 30 + 5, and slot 19 copies slot 3, which is
    // 33.
    EXPECT_EQ(ui[18], 35);
    EXPECT_EQ(ui[26], 35);
    EXPECT_EQ(ui[19], 33);
    EXPECT_EQ(box[2].BGCOL, 7);
    EXPECT_EQ(box[2].EDGECOL, 8);
    EXPECT_EQ(box[2].BORDER, 3);
    EXPECT_EQ(box[5].EDGECOL, 1);  // styles the node does not give keep their values
    EXPECT_EQ(box[5].BGCOL, 2);
    // That message belongs to missing slots below 18, and the node gives all of those.
    EXPECT_EQ(reports.logged("FillMissingUIColor"), 0) << reports.all();
}

TEST(UiColors, NodeWinsOverTheOldFileEvenAboveTheLastPalette) {
    ReloadNode pal("forpalette");
    pal.integer(3);
    for (int s = 0; s < UICOLOR_SLOTS; s++) pal.add(uilook(s, 200 - s));
    // The node for palette 1 comes first, so the right one has to be found by its number and not
    // by its place.
    FixtureGame g = game_with_uicolors({ReloadNode("forpalette").integer(1), pal});
    UiColorsRecord rec;
    // Nines in all four records make the sources easy to tell apart: a 9 comes from the file, 200
    // - s from the node.
    rec.ui.fill(9);
    g.put("uicolors.bin", uicolors_bin({rec, rec, rec, rec}));
    g.gen[genLastMasterPal] = 1;
    GfxGame game(g);
    UiColors ui{};
    BoxStyles box{};
    LOADUICOLORS(ui, box, 3);
    for (int s = 0; s < UICOLOR_SLOTS; s++) ASSERT_EQ(ui[s], 200 - s) << s;
    // Palette 2 has no node and is above word 79: the defaults.
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    // The file does have a record 2, full of nines; getting 144 shows that the last palette number
    // decides before the record is used.
    LOADUICOLORS(ui, box, 2);
    EXPECT_EQ(ui[1], 144);
    EXPECT_EQ(box[0].BGCOL, 242);
}

TEST(UiColors, OldFileRecordsAndTheirFilledSlots) {
    FixtureGame g;
    UiColorsRecord rec0, rec1;
    for (int s = 0; s < 18; s++) rec1.ui[s] = (int16_t)(50 + s);
    for (int s = 0; s < 15; s++) {
        rec1.bgcol[s] = (int16_t)(150 + s);
        rec1.edgecol[s] = (int16_t)(170 + s);
        rec1.border[s] = (int16_t)s;
    }
    rec1.ui[2] = 300;  // out of range: held to 255
    rec1.ui[3] = -4;   // and to 0
    // Records are 140 bytes apart here instead of the 126 bytes that the values fill, and binsize
    // says the same. Record 1 is thus found at byte 140, and a loader that assumed 126 would read
    // the wrong words.
    g.put("uicolors.bin", uicolors_bin({rec0, rec1}, 140));
    g.binsize[7] = 140;
    g.gen[genLastMasterPal] = 2;
    GfxGame game(g);
    grey_master();
    UiColors ui{};
    BoxStyles box{};
    LOADUICOLORS(ui, box, 1);
    EXPECT_EQ(ui[0], 50);
    EXPECT_EQ(ui[2], 255);
    EXPECT_EQ(ui[3], 0);
    EXPECT_EQ(ui[17], 67);
    // The old record has no word for slot 18, so it is filled from slot 5, and slot 26 in turn
    // from slot 18.
    EXPECT_EQ(ui[18], ui[5]);
    EXPECT_EQ(ui[26], ui[5]);
    for (int s = 0; s < 15; s++) {
        EXPECT_EQ(box[s].BGCOL, 150 + s);
        EXPECT_EQ(box[s].EDGECOL, 170 + s);
        EXPECT_EQ(box[s].BORDER, s);
    }
    // Palette 2 lies past the end of the file: zeros.
    LOADUICOLORS(ui, box, 2);
    EXPECT_EQ(ui[1], 0);
    EXPECT_EQ(box[4].EDGECOL, 0);
    // No file: the defaults.
    std::remove(game.file("uicolors.bin").c_str());
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    // The game has stayed open since the loads above, so the presence of the file is looked up at
    // each load.
    LOADUICOLORS(ui, box, 1);
    EXPECT_EQ(ui[1], 144);
}

TEST(UiColors, BadNodesAreLoggedAndSkipped) {
    ReloadNode pal("forpalette");
    // Slots run from 0 to 53 and styles from 0 to 14, so 54, -1 and 15 are the nearest numbers
    // outside.
    pal.integer(0)
        .add(uilook(54, 1))
        .add(uilook(-1, 1))
        .add(boxlook(15, 1, 1, 1))
        .add(ReloadNode("shade").integer(4))
        .add(uilook(7, 999));
    GfxGame game(game_with_uicolors({ReloadNode("colours"), pal}));
    ReportCatcher reports;
    UiColors ui{};
    BoxStyles box{};
    LOADUICOLORS(ui, box, 0);
    EXPECT_EQ(reports.logged("uilook out of range (54)"), 1) << reports.all();
    EXPECT_EQ(reports.logged("uilook out of range (-1)"), 1);
    EXPECT_EQ(reports.logged("boxlook out of range (15)"), 1);
    EXPECT_EQ(reports.logged("LOADUICOLORSNODE"), 1);
    EXPECT_EQ(reports.logged("shade"), 1);
    // Counts two because the LOADUICOLORSNODE message contains this name as well; the other one is
    // for "colours".
    EXPECT_EQ(reports.logged("LOADUICOLORS"), 2);  // the unexpected "colours" too
    // A colour out of range does not make the node bad: 999 is held to 255 and the slot is set.
    EXPECT_EQ(ui[7], 255);
}

TEST(UiColors, SavingWritesBothStores) {
    FixtureGame g;
    g.gen[genLastMasterPal] = 2;
    UiColorsRecord old;
    old.ui.fill(77);
    // Three records of 77 let the test see whether the save of palette 1 spills into the record
    // before or after it.
    g.put("uicolors.bin", uicolors_bin({old, old, old}));
    GfxGame game(g);
    UiColors ui;
    BoxStyles box;
    for (int s = 0; s < UICOLOR_SLOTS; s++) ui[s] = s + 1;
    // Edge first, then background: style 0 has edge 100 and background 120.
    for (int s = 0; s < 15; s++) box[s] = {100 + s, 120 + s, s % 3};
    SAVEUICOLORS(ui, box, 1);

    // 63 words at 1 * 126: slots 0-17, (bg, edge) pairs, borders; the others untouched.
    const std::vector<uint8_t> bin = read_file(game.file("uicolors.bin"));
    ASSERT_EQ(bin.size(), 3u * 126);
    // Words are stored low byte first; the cast restores the sign of a negative value.
    auto word = [&](size_t at) { return (int16_t)(bin[at] | bin[at + 1] << 8); };
    // The record is laid out as 36 bytes of slots, 15 pairs of 4 bytes from 36, and 15 borders of
    // 2 bytes from 96, ending at 126. Slots from 18 on have no place in it and are kept in
    // general.reld alone.
    for (int s = 0; s < 18; s++) EXPECT_EQ(word(126 + 2 * s), s + 1) << s;
    for (int s = 0; s < 15; s++) {
        EXPECT_EQ(word(126 + 36 + 4 * s), 120 + s) << s;
        EXPECT_EQ(word(126 + 38 + 4 * s), 100 + s) << s;
        EXPECT_EQ(word(126 + 96 + 2 * s), s % 3) << s;
    }
    // Bytes 0 and 252 are the first words of records 0 and 2.
    EXPECT_EQ(word(0), 77);
    EXPECT_EQ(word(252), 77);

    // general.reld: a "forpalette" 1 with every slot and style, in order.
    const auto tree = decoded_tree(game.file("general.reld"), TempDir());
    // A line of the tree is depth, name, type letter and value. A slot takes two lines, so slot 53
    // is at 2 * 53 + 1 and the first style follows the 54 slots at 2 * 54 + 1.
    auto at = std::find(tree.begin(), tree.end(), "2 forpalette I 1");
    ASSERT_NE(at, tree.end());
    EXPECT_EQ(*(at - 1), "1 uicolors N");
    EXPECT_EQ(*(at + 1), "3 uilook I 0");
    EXPECT_EQ(*(at + 2), "4 col I 1");
    EXPECT_EQ(*(at + 2 * 53 + 1), "3 uilook I 53");
    EXPECT_EQ(*(at + 2 * 54 + 1), "3 boxlook I 0");
    EXPECT_EQ(*(at + 2 * 54 + 2), "4 bgcol I 120");
    EXPECT_EQ(*(at + 2 * 54 + 3), "4 edgecol I 100");
    EXPECT_EQ(*(at + 2 * 54 + 4), "4 border I 0");
    // One line for the node, 108 for the slots and 60 for the styles, 169 in all, reach the end of
    // the tree: nothing is written after this node.
    EXPECT_EQ(tree.end() - at, 1 + 2 * 54 + 4 * 15);

    // Saving again rewrites the same node.
    ui[0] = 9;
    SAVEUICOLORS(ui, box, 1);
    const auto again = decoded_tree(game.file("general.reld"), TempDir());
    // The second save must replace the node: a second "forpalette" 1 would leave two sets of
    // colours for one palette.
    EXPECT_EQ(std::count(again.begin(), again.end(), "2 forpalette I 1"), 1);
    EXPECT_NE(std::find(again.begin(), again.end(), "4 col I 9"), again.end());
    UiColors back{};
    BoxStyles backbox{};
    LOADUICOLORS(back, backbox, 1);
    // The slots from 18 on can come back equal only through the node, since the old file does not
    // hold them.
    EXPECT_EQ(back, ui);
}

TEST(UiColors, SavingForANonexistentPaletteWritesNothing) {
    FixtureGame g;
    g.gen[genLastMasterPal] = 4;
    // With the old file left out from the start, finding either store afterwards would mean that a
    // refused save had written it.
    g.omit("uicolors.bin");
    GfxGame game(g);
    ReportCatcher reports;
    UiColors ui{};
    BoxStyles box{};
    // 5 is the first number above the last palette, and -1 lies below the first.
    for (int palnum : {5, -1}) {
        SAVEUICOLORS(ui, box, palnum);
        EXPECT_EQ(reports.count(errShowBug,
                                "SAVEUICOLORS: attempt to save UIcols for nonexistent palette " +
                                    std::to_string(palnum)),
                  1)
            << reports.all();
    }
    EXPECT_FALSE(file_exists(game.file("uicolors.bin")));
    EXPECT_FALSE(file_exists(game.file("general.reld")));
}

// ---- Codes, captions, strings -------------------------------------------------------------

TEST(UiColors, ColourCodesAndFlashingSlots) {
    ColourState colours;
    // Neighbouring slots differ by one, so a flash to the slot before shows as a value one lower.
    for (int s = 0; s < UICOLOR_SLOTS; s++) UILOOK[s] = 100 + s;
    const int32_t saved_ticks = TICKCOUNT;
    // On even ticks these slots show the colour of the slot before them, and on odd ticks their
    // own. Code -5 means slot 4, so it gives 103 at tick 10 and 104 at tick 11.
    const int flashing[] = {4, 6, 20, 28, 30, 32, 34, 36};
    for (int tick : {10, 11}) {
        TICKCOUNT = tick;
        EXPECT_EQ(COLORINDEX(-5), tick % 2 ? 104 : 103) << tick;
        EXPECT_EQ(COLORINDEX(-4), 103) << tick;
        EXPECT_EQ(COLORINDEX(-54), 153) << tick;
        EXPECT_EQ(COLORINDEX(-1), 100) << tick;
        for (int s = 0; s < UICOLOR_SLOTS; s++) {
            const bool flashes = std::count(std::begin(flashing), std::end(flashing), s) > 0;
            EXPECT_EQ(COLORINDEX(-s - 1), 100 + s - (flashes && tick % 2 == 0)) << s;
        }
        // Codes from 0 to 255 are palette indexes already and come back unchanged.
        EXPECT_EQ(COLORINDEX(0), 0);
        EXPECT_EQ(COLORINDEX(255), 255);
    }
    TICKCOUNT = saved_ticks;
    ReportCatcher reports;
    // Code -55 would be slot 54, one past the last; it is logged and answered with 0.
    EXPECT_EQ(COLORINDEX(-55), 0);
    EXPECT_EQ(COLORINDEX(256), 0);
    EXPECT_EQ(reports.logged("Error: Invalid slice color -55"), 1) << reports.all();
    EXPECT_EQ(reports.logged("Error: Invalid slice color 256"), 1);
    EXPECT_EQ(LOWCOLORCODE(), -54);
}

TEST(UiColors, Captions) {
    const struct {
        int slot;
        const char* caption;
    } cases[] = {{0, "Background"},
                 {1, "Menu item"},
                 {4, "Selected (Flash)"},
                 {17, "Vehicle shadow"},
                 {26, "Items: undroppable item"},
                 {37, "Mouse hover over menu item"},
                 {53, "MP bar overfull"},
                 {-1, "-1(!?)"},
                 {54, "54(!?)"}};
    // A slot outside 0..53 gets its number followed by "(!?)" instead of a name.
    for (const auto& c : cases) EXPECT_EQ(UICOLORCAPTION(c.slot), c.caption) << c.slot;
}

TEST(UiColors, MouseHoverTint) {
    ColourState colours;
    grey_master();
    UILOOK[1] = 100;
    UILOOK[37] = 140;
    // The tint is the step from slot 1 to slot 37, here 140 - 100 = 40. For -1 the answer is slot
    // 37's colour, and 100 moved by 40 arrives at the same index.
    EXPECT_EQ(MOUSE_HOVER_TINTED_COLOR(-1), 140);
    EXPECT_EQ(MOUSE_HOVER_TINTED_COLOR(100), 140);
    // 60 + 40: grey 100, searching everything but 60 itself.
    EXPECT_EQ(MOUSE_HOVER_TINTED_COLOR(60), 100);
    // 240 + 40 = 280, unclamped: the nearest is white, 255.
    EXPECT_EQ(MOUSE_HOVER_TINTED_COLOR(240), 255);
    // The colour itself is never the answer: moving by nothing finds a neighbour.
    UILOOK[37] = 100;
    // Greys 59 and 61 are equally near to 60; the lower index is the one returned.
    EXPECT_EQ(MOUSE_HOVER_TINTED_COLOR(60), 59);
}

TEST(UiColors, ColourStrings) {
    RGBcolor col{};
    EXPECT_TRUE(STRING_TO_RGB("RGB(1,2,3)", col));
    EXPECT_EQ(rgb_of(col), 0x010203u);
    // Case, blanks around the numbers, letters after a number and text after the bracket do not
    // matter.
    EXPECT_TRUE(STRING_TO_RGB("rgb( 10 , 20x, 30 ) trailing", col));
    EXPECT_EQ(rgb_of(col), 0x0a141eu);
    col = {};
    EXPECT_FALSE(STRING_TO_RGB("rgb(4,5,6", col));
    EXPECT_EQ(rgb_of(col), 0x040506u);  // the components are set all the same
    // Clearing the colour first makes sure that no component is left over from the call before;
    // the missing third one reads as 0.
    col = {};
    EXPECT_FALSE(STRING_TO_RGB("rgb(7,8)", col));
    EXPECT_EQ(rgb_of(col), 0x070800u);
    EXPECT_TRUE(STRING_TO_RGB("rgb(300,-1,0)", col));
    // Each component keeps its low eight bits: 300 - 256 is 44, and -1 becomes 255.
    EXPECT_EQ(col.r, 44);
    EXPECT_EQ(col.g, 255);
    EXPECT_FALSE(STRING_TO_RGB("rg(1,2,3)", col));
    EXPECT_FALSE(STRING_TO_RGB("", col));
    EXPECT_EQ(RGB_TO_STRING(RGBcolor{0x00FF1007}), "rgb(255,16,7)");

    ColourState colours;
    grey_master();
    MASTER[9].col = 0;  // a second black
    ReportCatcher reports;
    // The second argument is the answer for a string that is no colour; a plain number must lie
    // within 0..255.
    EXPECT_EQ(STRING_TO_COLOR("12", 5), 12);
    EXPECT_EQ(STRING_TO_COLOR("0", 5), 0);
    EXPECT_EQ(STRING_TO_COLOR("256", 5), 5);
    EXPECT_EQ(STRING_TO_COLOR("x", 5), 5);
    EXPECT_EQ(STRING_TO_COLOR("rgb(0,0,0)", 5), 9);  // never the transparent 0
    EXPECT_EQ(STRING_TO_COLOR("rgb(51,51,51)", 5), 51);
    EXPECT_EQ(reports.logged("invalid color string 256"), 1) << reports.all();
    EXPECT_EQ(reports.logged("invalid color string x"), 1);
}

TEST(UiColors, GameFontText) {
    // UTF8_TO_QEL follows the type set in the global CURRENT_FONT, so the font is put back at the
    // end for other tests.
    const auto saved = CURRENT_FONT;
    GETDEFAULTFONT(CURRENT_FONT.data());
    SET_FONT_TYPE(CURRENT_FONT.data(), FTYPELATIN1);
    // U+00E9, U+00A0, U+007F, U+00A1 and a character Latin-1 lacks.
    const std::string text = "a\xc3\xa9\xc2\xa0\x7f\xc2\xa1";
    // One "?" stands for a whole character and not for each byte: U+00A0 takes two bytes in UTF-8
    // and gives a single mark.
    EXPECT_EQ(UTF8_TO_QEL(text), "a\xe9??\xa1");
    SET_FONT_TYPE(CURRENT_FONT.data(), FTYPEASCII);
    EXPECT_EQ(UTF8_TO_QEL(text), "a????");
    EXPECT_EQ(UTF8_TO_QEL("plain ~"), "plain ~");
    CURRENT_FONT = saved;
}
