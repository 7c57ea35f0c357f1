/*
 * Checks tile lookup, layer drawing and MXS page files by building small inputs with known
 * contents and comparing single pixels, return values and reports. Most drawing tests make a strip
 * whose pixel colours follow from tile number and column, fill a map with chosen tile numbers,
 * draw it into a new Frame or registered page, and work out by hand which strip pixel must land
 * where. The border tile, the two animation offsets, the clip and the page table are global, so
 * the fixture saves and resets the first two kinds around each test. Frames and pages are released
 * by the test that made them.
 */
#include "graphics/tilemap.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"
#include "graphics_testing.h"
#include "support/scoped_hooks.h"
#include "sprite_testing.h"

namespace {

using namespace gfxtest;

// The shared drawing settings, put back after each test.
class TileMapTest : public ::testing::Test {
  protected:
    // The current values are saved before SETOUTSIDE and SETANIM change them; in the other order
    // TearDown would put back the test's own settings. Each test then starts with border tile 0
    // and both animation offsets at 0, whatever ran before it.
    void SetUp() override {
        saved_border_ = BORDERTILE;
        saved_anim1_ = ANIM1;
        saved_anim2_ = ANIM2;
        SETOUTSIDE(0);
        SETANIM(0, 0);
    }
    void TearDown() override {
        BORDERTILE = saved_border_;
        ANIM1 = saved_anim1_;
        ANIM2 = saved_anim2_;
    }

  private:
    int32_t saved_border_ = 0, saved_anim1_ = 0, saved_anim2_ = 0;
};

// Pixel (px, any row) of tile t in the test strips: every tile's columns differ.
int strip_colour(int t, int px) {
    // The result lies in 1 to 255, so 0 on a cleared destination means that nothing was drawn
    // there. Tile 1, column 0 gives 8 and tile 9, column 19 gives 83. Colours do repeat between
    // tiles: tile 0, column 7 is also 8, so an expected pixel has to be chosen with its column in
    // mind.
    return (t * 7 + px) % 255 + 1;
}

// Tiles are stacked downwards, so tile t starts at row t * TILE_SIZE. All rows of a tile are
// alike, which means a check on one pixel proves the tile and the column but not the row within
// the tile. The caller owns the strip and unloads it.
Frame* make_strip(int tiles, bool withmask = false) {
    Frame* strip = FRAME_NEW(TILE_SIZE, TILE_SIZE * tiles, 1, true, withmask);
    for (int t = 0; t < tiles; t++)
        for (int py = 0; py < TILE_SIZE; py++)
            for (int px = 0; px < TILE_SIZE; px++)
                strip->image[(t * TILE_SIZE + py) * strip->pitch + px] =
                    (uint8_t)strip_colour(t, px);
    return strip;
}

// The size is widened to size_t before multiplying, so the product isn't computed in int. DATA
// gets exactly w * h bytes; tests that want a short buffer shrink it afterwards.
TILEMAP make_map(int w, int h, int layernum, uint8_t fill = 0) {
    TILEMAP map;
    map.WIDE = w;
    map.HIGH = h;
    map.LAYERNUM = layernum;
    map.DATA.assign((size_t)w * h, fill);
    return map;
}

// Tile (x, y) of a map holds y * wide + x + 1: every tile of a small map differs.
TILEMAP numbered_map(int w, int h, int layernum) {
    TILEMAP map = make_map(w, h, layernum);
    // The cast keeps the low byte, so the numbers stay distinct only up to 255 tiles. A 10 * 10
    // map holds 1 to 100, which also stays below 160, where animated tile numbers start.
    for (int i = 0; i < w * h; i++) map.DATA[i] = (uint8_t)(i + 1);
    return map;
}

// Reads the 8-bit image through its pitch with no bounds check, so x and y must lie inside the
// Frame. A 32-bit page has to be read through its surface instead.
int pixel(const Frame* f, int x, int y) {
    return f->image[y * f->pitch + x];
}

// Unloading the local handle doesn't end the page: the tests go on drawing to it through VPAGES.
// The caller gives the page back with FREEPAGE.
int register_page(int w, int h) {
    Frame* frame = FRAME_NEW(w, h, 1, true);
    const int page = REGISTERPAGE(frame);
    FRAME_UNLOAD(&frame);
    return page;
}

// ---- Tile maps and the tile choice ---------------------------------------------------------------

TEST_F(TileMapTest, ReadblockOutsideTheMapReportsOnlyWithoutADefault) {
    TILEMAP map = numbered_map(4, 3, 0);
    Reports reports;
    // Tile (2, 1) of the 4-wide map is 1 * 4 + 2 + 1 = 7. The later calls pass a default and the
    // report count stays at 1, even where that default is 0, the same value the reporting call
    // returns.
    EXPECT_EQ(7, READBLOCK(map, 2, 1));
    EXPECT_EQ(0, READBLOCK(map, -1, 0));
    ASSERT_EQ(1u, reports.all().size());
    EXPECT_EQ("illegal readblock call -1 0", reports.all()[0].msg);
    EXPECT_EQ(errShowBug, reports.all()[0].level);
    EXPECT_EQ(0, READBLOCK(map, -1, 0, 0));
    EXPECT_EQ(55, READBLOCK(map, 4, 0, 55));
    EXPECT_EQ(1u, reports.all().size());
}

TEST_F(TileMapTest, WriteblockStoresTheLowByteInsideOnly) {
    TILEMAP map = make_map(4, 3, 0);
    Reports reports;
    // Tile (3, 2) is index 2 * 4 + 3 = 11, the last byte, and 0x1FF is cut to 0xFF. The final
    // comparison covers the other 11 bytes, so a refused write that landed elsewhere in the map
    // would show.
    WRITEBLOCK(map, 3, 2, 0x1FF);
    EXPECT_EQ(0xFF, map.DATA[11]);
    WRITEBLOCK(map, 0, 3, 9);
    EXPECT_TRUE(reports.saw("illegal writeblock call 0 3"));
    EXPECT_EQ(std::vector<uint8_t>(11, 0), std::vector<uint8_t>(map.DATA.begin(), map.DATA.end() - 1));
}

// A record whose DATA holds fewer bytes than WIDE * HIGH is read as outside, never past its end.
TEST_F(TileMapTest, AShortTileBufferIsNeverReadPastItsEnd) {
    TILEMAP map = make_map(10, 10, 0, 3);
    map.DATA.resize(15);
    Reports reports;
    // With 15 bytes left, (4, 1) is index 14, the last one present, and (5, 1) is index 15, the
    // first one gone, although both lie inside WIDE and HIGH.
    EXPECT_EQ(3, READBLOCK(map, 4, 1));
    EXPECT_EQ(0, READBLOCK(map, 5, 1));
    EXPECT_TRUE(reports.saw("illegal readblock call 5 1"));
}

TEST_F(TileMapTest, AnimatedTilesFollowTheirPatternOffsets) {
    struct Case {
        int anim1, anim2, tile, want;
    };
    // Tiles below 160 pass unchanged. From 160 the offset within the first 48 is added to anim1:
    // 207 gives 47 + 5 = 52. From 208 the second offset applies: 210 gives 2 + 150 = 152, while
    // 220 gives 12 + 150 = 162, which wraps at 160 to 2.
    const Case cases[] = {
        {5, 150, 0, 0},   {5, 150, 159, 159}, {5, 150, 160, 5},  {5, 150, 207, 52},
        {5, 150, 210, 152}, {5, 150, 220, 2}, {0, 0, 208, 0},    {17, 0, 180, 37},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tile);
        SETANIM(c.anim1, c.anim2);
        EXPECT_EQ(c.want, TRANSLATE_ANIMATED_TILE(c.tile));
    }
    TILESETDATA tileset;
    // Each offset is the pattern's start tile plus its current cycle: 3 + 2 = 5 and 100 + 16 =
    // 116. The second pattern's start is read from TASTUF[20].
    tileset.TASTUF[0] = 3;
    tileset.TASTUF[20] = 100;
    tileset.ANIM[0].CYCLE = 2;
    tileset.ANIM[1].CYCLE = 16;
    SETANIM(tileset);
    EXPECT_EQ(5, ANIM1);
    EXPECT_EQ(116, ANIM2);
}

TEST_F(TileMapTest, CalcblockEdgesEmptyTilesAndTheOverheadPass) {
    TILEMAP layer0 = numbered_map(10, 10, 0), layer1 = numbered_map(10, 10, 1),
            layer2 = numbered_map(10, 10, 2);
    // Tile 0 is needed on both layers because it means different things: drawn on layer 0, empty
    // (-1) on layer 2.
    layer0.DATA[0] = layer2.DATA[0] = 0;
    TILEMAP pass = make_map(10, 10, 0);
    pass.DATA[1] = 128 + 15;  // tile (1, 0) overhead
    pass.DATA[2] = 15;        // tile (2, 0) not
    // Covers only tiles (0, 0) to (1, 1) of the 10 * 10 layers. Tile (5, 5) falls outside it and
    // counts as not overhead, so mode 1 draws it as 5 * 10 + 5 + 1 = 56 and mode 2 skips it.
    TILEMAP smallpass = make_map(2, 2, 0);
    struct Case {
        const char* what;
        int border;
        const TILEMAP* map;
        int x, y, mode;
        const TILEMAP* pmap;
        int want;
    };
    // Border -1 wraps both coordinates with a non-negative remainder: (-1, 12) becomes (9, 2),
    // which holds 2 * 10 + 9 + 1 = 30. Both far coordinates reduce to 9, giving 100. With border 5
    // an outside tile is 5 on layer 0, but -1 on a higher layer or in mode 2, so the border isn't
    // drawn twice when both passes run.
    const Case cases[] = {
        {"wrapping reads (9, 2)", -1, &layer0, -1, 12, 0, nullptr, 30},
        {"wrapping far away", -1, &layer0, 1000000009, -1000000001, 0, nullptr, 100},
        {"border on layer 0", 5, &layer0, -1, 0, 0, nullptr, 5},
        {"border in mode 1", 5, &layer0, 10, 3, 1, &pass, 5},
        {"no border on layer 1", 5, &layer1, 0, -1, 0, nullptr, -1},
        {"no border in mode 2", 5, &layer0, 3, 10, 2, &pass, -1},
        {"tile 0 on layer 0 is drawn", 5, &layer0, 0, 0, 0, nullptr, 0},
        {"tile 0 on layer 2 is not", 5, &layer2, 0, 0, 0, nullptr, -1},
        {"overhead skipped in mode 1", 5, &layer0, 1, 0, 1, &pass, -1},
        {"overhead drawn in mode 2", 5, &layer0, 1, 0, 2, &pass, 2},
        {"plain drawn in mode 1", 5, &layer0, 2, 0, 1, &pass, 3},
        {"plain skipped in mode 2", 5, &layer0, 2, 0, 2, &pass, -1},
        {"mode 0 ignores the pass map", 5, &layer0, 1, 0, 0, &pass, 2},
        {"outside a small pass map in mode 1", 5, &layer0, 5, 5, 1, &smallpass, 56},
        {"outside a small pass map in mode 2", 5, &layer0, 5, 5, 2, &smallpass, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SETOUTSIDE(c.border);
        // A new collector for each case, so an unexpected report is charged to the case that
        // caused it. The outside pass map lookups must also stay silent.
        Reports reports;
        EXPECT_EQ(c.want, CALCBLOCK(*c.map, c.x, c.y, c.mode, c.pmap));
        EXPECT_TRUE(reports.all().empty());
    }
    Reports reports;
    EXPECT_EQ(-1, CALCBLOCK(layer0, 3, 3, 1, nullptr));
    ASSERT_EQ(1u, reports.all().size());
    EXPECT_EQ("calcblock: overheadmode but passmap ptr is NULL", reports.all()[0].msg);
    EXPECT_EQ(errShowBug, reports.all()[0].level);
}

// ---- Drawing a layer ---------------------------------------------------------------------------

TEST_F(TileMapTest, ACameraLeftOfTheMapShowsTheBorderTileOnTheBottomLayerOnly) {
    Frame* strip = make_strip(160);
    TILEMAP layer0 = make_map(10, 10, 0, 1), layer1 = make_map(10, 10, 1, 1);
    SETOUTSIDE(7);
    for (const TILEMAP* layer : {&layer0, &layer1}) {
        SCOPED_TRACE(layer->LAYERNUM);
        Frame* dest = FRAME_NEW(60, 20, 1, true);
        // The camera's x is subtracted from each tile's place, so map column 0 starts at x = 5. On
        // layer 1 the strip left of it keeps the 0 of the cleared Frame.
        DRAWMAP(*layer, -5, 0, strip, dest);
        // Column -1 is drawn at destination x = -15: its pixels 15 to 19 show.
        for (int x = 0; x < 5; x++)
            EXPECT_EQ(layer->LAYERNUM == 0 ? strip_colour(7, 15 + x) : 0, pixel(dest, x, 10));
        EXPECT_EQ(strip_colour(1, 0), pixel(dest, 5, 0));
        EXPECT_EQ(strip_colour(1, 19), pixel(dest, 24, 19));
        EXPECT_EQ(strip_colour(1, 0), pixel(dest, 25, 0));
        FRAME_UNLOAD(&dest);
    }
    FRAME_UNLOAD(&strip);
}

TEST_F(TileMapTest, AWrappingMapShowsItsLastColumnLeftOfColumnZero) {
    Frame* strip = make_strip(160);
    TILEMAP map = make_map(10, 10, 0);
    for (int x = 0; x < 10; x++) map.DATA[x] = (uint8_t)(x + 1);
    SETOUTSIDE(-1);
    Frame* dest = FRAME_NEW(40, 20, 1, true);
    DRAWMAP(map, -20, 0, strip, dest);
    EXPECT_EQ(strip_colour(10, 0), pixel(dest, 0, 0));
    EXPECT_EQ(strip_colour(10, 19), pixel(dest, 19, 0));
    EXPECT_EQ(strip_colour(1, 0), pixel(dest, 20, 0));
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&strip);
}

// Far camera positions reduce to the map at once; nothing overflows.
TEST_F(TileMapTest, FarCameraPositionsWrapInOneStep) {
    Frame* strip = make_strip(160);
    TILEMAP map = make_map(10, 10, 0);
    // Adds ten times the row modulo 3 to the column, so that both axes affect the number: column
    // 7, row 7 holds 7 + 10 + 1 = 18. Row 0 simply holds column + 1.
    for (int i = 0; i < 100; i++) map.DATA[i] = (uint8_t)(i % 10 + 10 * (i / 10 % 3) + 1);
    SETOUTSIDE(-1);
    Frame* dest = FRAME_NEW(40, 40, 1, true);
    // INT32_MIN = -107374183 * 20 + 12: tile column -107374183, which is 7 of 10,
    // drawn at x = -12; the same for the rows.
    DRAWMAP(map, INT32_MIN, INT32_MIN, strip, dest);
    const int row = 7 % 3;  // tile row 7 of the pattern above
    EXPECT_EQ(strip_colour(7 + 10 * row + 1, 12), pixel(dest, 0, 0));
    // INT32_MAX = 107374182 * 20 + 7: column 2 of 10, drawn at x = -7.
    DRAWMAP(map, INT32_MAX, 0, strip, dest);
    EXPECT_EQ(strip_colour(2 + 1, 7), pixel(dest, 0, 0));
    // This pixel lies past INT32_MAX in map coordinates. Tile column 107374183 is column 3 of 10,
    // so tile 4 has to follow tile 3 without the sum overflowing.
    EXPECT_EQ(strip_colour(3 + 1, 0), pixel(dest, 13, 0));
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&strip);
}

TEST_F(TileMapTest, AnimatedTileNumbersAreDrawnThroughTheirPatterns) {
    Frame* strip = make_strip(160);
    TILEMAP map = make_map(4, 1, 0);
    map.DATA = {160, 207, 210, 220};
    TILESETDATA tileset;
    tileset.SPR = strip;
    tileset.TASTUF[0] = 5;
    tileset.TASTUF[20] = 140;
    tileset.ANIM[1].CYCLE = 10;  // pattern 1 at 150
    const int page = register_page(80, 20);
    // The tileset form takes the animation offsets from the tileset: 5 for the first pattern and
    // 140 + 10 = 150 for the second. That turns 160, 207, 210 and 220 into 5, 52, 152 and 2.
    DRAWMAP(map, 0, 0, tileset, page);
    const int want[] = {5, 52, 152, 2};
    for (int i = 0; i < 4; i++) EXPECT_EQ(strip_colour(want[i], 0), pixel(VPAGES[page], 20 * i, 0));
    // A large tileset takes the numbers as they are.
    Frame* big = make_strip(256);
    // The last argument turns the translation off, so 207 is drawn as strip tile 207 and not as
    // 52. The strip needs 256 tiles here, since the map's numbers reach past 160.
    DRAWMAP(map, 0, 0, big, page, false, 0, nullptr, 0, -1, true);
    EXPECT_EQ(strip_colour(207, 0), pixel(VPAGES[page], 20, 0));
    FREEPAGE(page);
    FRAME_UNLOAD(&big);
    FRAME_UNLOAD(&strip);
}

// A tile number beyond a short strip draws nothing instead of reading past it.
TEST_F(TileMapTest, TilesBeyondTheStripAreNotDrawn) {
    Frame* strip = make_strip(3);
    TILEMAP map = make_map(2, 1, 0);
    // The strip holds tiles 0 to 2, so 2 is the last one that exists and 3 the first one beyond
    // it.
    map.DATA = {2, 3};
    Frame* dest = FRAME_NEW(40, 20, 1, true);
    DRAWMAP(map, 0, 0, strip, dest, false, 0, nullptr, true);
    EXPECT_EQ(strip_colour(2, 0), pixel(dest, 0, 0));
    EXPECT_EQ(0, pixel(dest, 20, 0));
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&strip);
}

TEST_F(TileMapTest, TheOverheadPassesSplitALayerByThePassMap) {
    Frame* strip = make_strip(160);
    // Tile 2 has transparent columns 0 to 9.
    for (int py = 0; py < TILE_SIZE; py++)
        for (int px = 0; px < 10; px++) strip->image[(2 * TILE_SIZE + py) * TILE_SIZE + px] = 0;
    TILEMAP map = make_map(3, 1, 0, 2);
    TILEMAP pass = make_map(3, 1, 0);
    // Bit 128 alone marks a tile as overhead; 128 + 3 shows that other bits in the same byte don't
    // matter. Modes 1 and 2 together draw each of the three tiles once.
    pass.DATA = {128, 0, 128 + 3};
    struct Case {
        int mode;
        bool drawn[3];
    };
    const Case cases[] = {{0, {true, true, true}}, {1, {false, true, false}}, {2, {true, false, true}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        Frame* dest = FRAME_NEW(60, 20, 1, true);
        // Tile 2 uses colours 15 to 34, so 250 can't come from the strip and marks a pixel left
        // alone. A background of 0 couldn't tell a skipped pixel from a copied transparent one.
        FRAME_CLEAR(dest, 250);
        DRAWMAP(map, 0, 0, strip, dest, true, c.mode, &pass);
        for (int i = 0; i < 3; i++) {
            EXPECT_EQ(250, pixel(dest, 20 * i + 5, 0));  // transparent in every pass
            EXPECT_EQ(c.drawn[i] ? strip_colour(2, 15) : 250, pixel(dest, 20 * i + 15, 0));
        }
        FRAME_UNLOAD(&dest);
    }
    // Without a pass map an overhead pass draws nothing, with one report.
    Frame* dest = FRAME_NEW(60, 20, 1, true);
    {
        Reports reports;
        DRAWMAP(map, 0, 0, strip, dest, true, 2, nullptr);
        EXPECT_EQ(1u, reports.all().size());
    }
    EXPECT_EQ(0, pixel(dest, 15, 0));
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&strip);
}

TEST_F(TileMapTest, ThePageBandFormDrawsWithinTheBandAndThePagesClip) {
    Frame* strip = make_strip(160);
    TILEMAP map = numbered_map(10, 10, 0);
    const int page = register_page(60, 60);
    Frame* pg = VPAGES[page];
    FRAME_CLEAR(pg, 250);
    SETCLIP(5, 0, 59, 59, pg);
    // The band starts at page row 10 and is 25 rows high, so it covers rows 10 to 34. Row 34 shows
    // camera row 44, in tile row 2, whose first tile is 21.
    DRAWMAP(map, 0, 20, strip, page, false, 0, nullptr, 10, 25, false);
    // Camera row 20 (tile row 1) lands on page row 10; rows 35 on are not in the band.
    EXPECT_EQ(250, pixel(pg, 10, 9));
    EXPECT_EQ(strip_colour(11, 10), pixel(pg, 10, 10));
    EXPECT_EQ(strip_colour(21, 10), pixel(pg, 10, 34));
    EXPECT_EQ(250, pixel(pg, 10, 35));
    EXPECT_EQ(250, pixel(pg, 4, 10));  // left of the page's clip
    EXPECT_EQ(strip_colour(11, 5), pixel(pg, 5, 10));
    // The clip must come back with its full height, 0 to 59, and not stay narrowed to the band;
    // otherwise later drawing on the page would be cut off.
    const CLIPSTATE after = GET_CLIPRECT();
    EXPECT_EQ(pg, after.frame);
    EXPECT_EQ(5, after.l);
    EXPECT_EQ(0, after.t);
    EXPECT_EQ(59, after.b);
    // A clip on another Frame is not the page's: the whole page is drawn
    // (yheight -1 runs to its bottom), and the other clip is kept.
    Frame* other = FRAME_NEW(5, 5, 1, true);
    // There is one current clip, so this replaces the page's own one. Column 0, left untouched by
    // the first draw, is now painted.
    SETCLIP(1, 2, 3, 4, other);
    FRAME_CLEAR(pg, 250);
    DRAWMAP(map, 0, 0, strip, page, false, 0, nullptr, 30, -1, false);
    EXPECT_EQ(250, pixel(pg, 0, 29));
    EXPECT_EQ(strip_colour(1, 0), pixel(pg, 0, 30));
    EXPECT_EQ(strip_colour(11, 0), pixel(pg, 0, 59));
    const CLIPSTATE kept = GET_CLIPRECT();
    EXPECT_EQ(other, kept.frame);
    EXPECT_EQ(1, kept.l);
    EXPECT_EQ(4, kept.b);
    FRAME_UNLOAD(&other);
    FREEPAGE(page);
    FRAME_UNLOAD(&strip);
}

TEST_F(TileMapTest, Layers32BitPagesAreDrawnThroughTheShownPalette) {
    Frame* strip = make_strip(160);
    TILEMAP map = make_map(1, 1, 0, 4);
    qeltest::ScopedHooks<FrameHooks> saved{frame_hooks};
    // Static because the hook is a plain function pointer: a lambda converts to one only if it
    // captures nothing, so it can't refer to a local array. ScopedHooks puts the former hook back
    // when the test ends.
    static RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i * 0x010203u;
    frame_hooks.intpal = [] { return (const RGBcolor*)pal; };
    Frame* dest = FRAME_NEW(20, 20, 1, true, false, true);
    DRAWMAP(map, 0, 0, strip, dest);
    // Tile 4, column 3 is index 32, whose entry is 0xFF204060. The pixel is read from the surface
    // because the page holds colours, not palette indices.
    EXPECT_EQ(pal[strip_colour(4, 3)].col, dest->surf->pixel32(3, 0).col);
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&strip);
}

TEST_F(TileMapTest, LayersAreComposedAtOneTileUntilAnOverheadBottomTile) {
    Frame* strip0 = make_strip(160);
    Frame* strip1 = make_strip(160);
    for (int py = 0; py < TILE_SIZE; py++)  // tile 9 of layer 1: only column 19 is opaque
        for (int px = 0; px < 19; px++) strip1->image[(9 * TILE_SIZE + py) * TILE_SIZE + px] = 0;
    TILESETDATA ts0, ts1;
    ts0.SPR = strip0;
    ts1.SPR = strip1;
    // Only layer 1's tileset sends tile 160 to tile 9, so the pixel checks also prove that each
    // layer is translated with its own tileset.
    ts1.TASTUF[0] = 9;  // tile 160 of layer 1 shows tile 9
    std::vector<TILEMAP> layers = {make_map(2, 1, 0, 4), make_map(2, 1, 1, 160)};
    std::vector<TILESETDATA*> tilesets = {&ts0, &ts1};
    TILEMAP pass = make_map(2, 1, 0);
    pass.DATA[1] = 128;
    for (int tx = 0; tx < 2; tx++) {
        SCOPED_TRACE(tx);
        Frame* tile = FRAME_NEW(20, 20, 1, true);
        DRAW_LAYERS_AT_TILE(tile, layers, tilesets, tx, 0, &pass);
        EXPECT_EQ(strip_colour(4, 0), pixel(tile, 0, 0));
        // At tx 0, layer 1's one opaque column covers column 19 (colour 83) and layer 0 shows
        // elsewhere. At tx 1 the bottom tile is overhead, so layer 1 is left out and column 19
        // keeps layer 0's colour 48.
        EXPECT_EQ(tx == 0 ? strip_colour(9, 19) : strip_colour(4, 19), pixel(tile, 19, 5));
        FRAME_UNLOAD(&tile);
    }
    FRAME_UNLOAD(&strip0);
    FRAME_UNLOAD(&strip1);
}

// ---- MXS pages -----------------------------------------------------------------------------------

TEST_F(TileMapTest, AnMxsPageFromThePlaneLayoutBecomesATilesetStrip) {
    GameFolder game;
    make_lump({"mxs", game.lump("til"), "2", "0:20:0:9", "0:3:199:4", "1:318:5:77"});
    Frame* page = FRAME_LOAD_MXS(game.lump("til"), 0);
    ASSERT_NE(nullptr, page);
    EXPECT_EQ(9, pixel(page, 20, 0));
    EXPECT_EQ(4, pixel(page, 3, 199));
    Frame* strip = MXS_FRAME_TO_TILESET(page);
    ASSERT_NE(nullptr, strip);
    EXPECT_EQ(20, strip->w);
    EXPECT_EQ(3200, strip->h);
    // The page is cut into 16 tiles per row and 10 rows, 160 tiles in all, hence the height of
    // 3200. Page pixel (20, 0) is the top left of tile 1 and moves to (0, 20). Pixel (3, 199) is
    // in tile row 9, so tile 9 * 16 = 144, and moves to row 144 * 20 + 19 = 2899.
    EXPECT_EQ(9, pixel(strip, 0, 20));  // tile 1
    EXPECT_EQ(4, pixel(strip, 3, 9 * 16 * 20 + 19));  // tile 144, its last row
    FRAME_UNLOAD(&strip);
    Frame* second = FRAME_LOAD_MXS(game.lump("til"), 1);
    EXPECT_EQ(77, pixel(second, 318, 5));
    EXPECT_EQ(0, pixel(second, 20, 0));
    // Through the sprite loader: type 11 is the page, 12 the strip.
    Frame* tileset = FRAME_LOAD(SPRTYPETILESET, 1);
    Frame* tilestrip = FRAME_LOAD(SPRTYPETILESETSTRIP, 0);
    EXPECT_EQ(77, pixel(tileset, 318, 5));
    EXPECT_EQ(9, pixel(tilestrip, 0, 20));
    EXPECT_EQ(nullptr, tileset->sprset);
    FRAME_UNLOAD(&tileset);
    FRAME_UNLOAD(&tilestrip);
    FRAME_UNLOAD(&second);
    FRAME_UNLOAD(&page);
}

TEST_F(TileMapTest, StoremxsWritesWhatFrameLoadMxsRead) {
    GameFolder game;
    make_lump({"mxs-pattern", game.file("in.mxs"), "3"});
    Frame* page = FRAME_LOAD_MXS(game.file("in.mxs"), 2);
    ASSERT_NE(nullptr, page);
    // Pixel (5, 9) of page 2 is 35 + 117 + 10 = 162. Checking the loaded page against the formula
    // first matters: a load and store that scrambled pixels in matching ways would still give
    // identical files.
    EXPECT_EQ((5 * 7 + 9 * 13 + 10) % 256, pixel(page, 5, 9));
    EXPECT_EQ((319 * 7 + 199 * 13 + 10) % 256, pixel(page, 319, 199));
    for (int p = 0; p < 3; p++) {
        Frame* each = FRAME_LOAD_MXS(game.file("in.mxs"), p);
        STOREMXS(game.file("out.mxs"), p, each);
        FRAME_UNLOAD(&each);
    }
    EXPECT_EQ(0, qeltest::run_program({"/usr/bin/cmp", game.file("in.mxs"), game.file("out.mxs")},
                                      "/"))
        << "cmp (package diffutils) found a difference or is missing";
    // LOADMXS clears the destination and draws the page at 0, 0.
    Frame* dest = FRAME_NEW(330, 210, 1, true);
    FRAME_CLEAR(dest, 99);
    LOADMXS(game.file("in.mxs"), 2, dest);
    EXPECT_EQ(pixel(page, 5, 9), pixel(dest, 5, 9));
    EXPECT_EQ(0, pixel(dest, 325, 205));
    FRAME_UNLOAD(&dest);
    FRAME_UNLOAD(&page);
}

TEST_F(TileMapTest, AnMxsPageThatCannotBeReadIsBlank) {
    GameFolder game;
    make_lump({"mxs", game.file("two.mxs"), "2", "1:0:0:5"});
    const std::string file = game.file("two.mxs");
    struct Case {
        std::string file;
        int record;
        std::string logged;
        ErrorLevel level;  // 0: logged only
    };
    // Two pages of 320 * 200 bytes make 128000, so record 2 is the first one past the end. A short
    // or missing file is only logged, while a negative record is reported as a bug.
    const Case cases[] = {
        {file, 2, "frame_load_mxs: wanted page 2; " + file + " is only 128000 bytes", ErrorLevel(0)},
        {file, -1, "frame_load_mxs: attempted to read a negative record number -1", errBug},
        {game.file("none.mxs"), 0, "frame_load_mxs: Couldn't open " + game.file("none.mxs"),
         ErrorLevel(0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record);
        Reports reports;
        Frame* page = FRAME_LOAD_MXS(c.file, c.record);
        // Even a failed load returns a full-size page of zeros, not null, and the caller has to
        // unload it like a loaded one.
        ASSERT_NE(nullptr, page);
        EXPECT_EQ(320, page->w);
        EXPECT_EQ(200, page->h);
        EXPECT_EQ(Rows(200, std::vector<int>(320, 0)), rows_of(page));
        if (c.level)
            EXPECT_TRUE(reports.saw(c.logged)) << c.logged;
        else
            EXPECT_TRUE(reports.logged(c.logged)) << c.logged;
        FRAME_UNLOAD(&page);
    }
}

TEST_F(TileMapTest, PagesWithoutPixelsAreRefused) {
    Frame* noimage = FRAME_NEW(320, 200, 1, false, false, false, true);
    Reports reports;
    EXPECT_EQ(nullptr, MXS_FRAME_TO_TILESET(noimage));
    EXPECT_TRUE(reports.saw("MXS_FRAME_TO_TILESET:  NULL Frame.image"));
    STOREMXS("/nonexistent/x.mxs", 0, noimage);
    EXPECT_TRUE(reports.saw("STOREMXS:  NULL Frame.image"));
    // Exactly one error from each of the two calls. A null result alone wouldn't cover STOREMXS,
    // which is checked here only through its report.
    EXPECT_EQ(2, reports.levels(errError));
    FRAME_UNLOAD(&noimage);
}

}  // namespace
