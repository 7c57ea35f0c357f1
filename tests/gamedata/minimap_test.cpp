// Minimaps: the automatic zoom, the three sampling methods and how a map's
// layers are composed first. Tiles come from a strip built in the test; the
// majority method is checked against tests/gamedata/minimap_majority.py, a
// second reading of the rule, and a block worked out by hand.
#include "gamedata/minimap.h"

#include <gtest/gtest.h>

#include <sstream>

#include "gamedata/mapdata_testing.h"
#include "gamedata/tilemaps.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/surface.h"
#include "support/child_process.h"
#include "support/reports.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// The pattern of minimap_majority.py.
int pattern(int x, int y) {
    // Colours 0 to 4, with 0 wherever x + y is a multiple of 7. For example (1, 0) gives 2, (0, 1)
    // gives 4 and (1, 1) gives 2. A change here must be made in the script too, or the majority
    // test fails.
    return (x + y) % 7 == 0 ? 0 : 1 + (x * x + 3 * y + x * y) % 4;
}

// The vpage hook set in SetUp() captures nothing, so it has to find the page in a global.
int page_for_test = 0;

class Minimap : public ::testing::Test {
  protected:
    ReportCatcher reports;
    Frame* strip = nullptr;
    TILESETDATA tileset;
    // SetUp() replaces the vpage hook and TearDown() does not put it back; that is left to this
    // member, which is destroyed after TearDown() has run.
    qeltest::ScopedHooks<AllmodexHooks> saved{allmodex_hooks};

    void SetUp() override {
        // Tile 0: the pattern; tile t > 0: colour 100 + t all over.
        strip = FRAME_NEW(20, 3200, 1, true);
        // 100 + t passes 255 from tile 156 on and wraps in the cast, so tile 156 has colour 0. The
        // tests keep to tiles 0 to 9.
        for (int t = 0; t < 160; ++t)
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    strip->image[(t * 20 + y) * strip->pitch + x] =
                        static_cast<uint8_t>(t == 0 ? pattern(x, y) : 100 + t);
        tileset.SPR = strip;
        // The automatic zoom is measured against this page, so the numbers expected in the zoom
        // test depend on 320 x 200.
        page_for_test = ALLOCATEPAGE(320, 200, 8);
        allmodex_hooks.vpage = [] { return page_for_test; };
    }
    void TearDown() override {
        FREEPAGE(page_for_test);
        FRAME_UNLOAD(&strip);
    }
    // The layer number matters for tile 0: it is drawn on layer 0 and is empty on the layers
    // above.
    static TILEMAP layer(int w, int h, int tile, int layernum = 0) {
        TILEMAP m;
        CLEANTILEMAP(m, w, h, layernum);
        m.DATA.assign(size_t(w) * h, static_cast<uint8_t>(tile));
        return m;
    }
    static int px(const Frame* f, int x, int y) { return f->image[y * f->pitch + x]; }
};

TEST_F(Minimap, TheZoomIsTheLargestThatFits) {
    // The zoom is the smaller of 320 / width and 200 / height, rounded down and kept within 1 to
    // 20. A map of 32 x 10 gives min(10, 20) = 10; with 10 pixels of width set aside, 310 / 32
    // gives 9. A map of 1000 x 1000 would give 0 and is raised to 1, and an empty map must not
    // divide by zero.
    EXPECT_EQ(MINIMAP_ZOOM_AMOUNT({10, 10}), 20);
    EXPECT_EQ(MINIMAP_ZOOM_AMOUNT({200, 100}), 1);
    EXPECT_EQ(MINIMAP_ZOOM_AMOUNT({32, 10}), 10);
    EXPECT_EQ(MINIMAP_ZOOM_AMOUNT({32, 10}, {10, 0}), 9);
    EXPECT_EQ(MINIMAP_ZOOM_AMOUNT({1000, 1000}), 1);
    EXPECT_EQ(MINIMAP_ZOOM_AMOUNT({0, 0}), 20);
    TILEMAP small = layer(10, 10, 5);
    TILESETDATA* sets[1] = {&tileset};
    // -1 asks for the automatic zoom, and the zoom used is written back into the variable.
    int32_t zoom = -1;
    Frame* mini = CREATEMINIMAP(std::span<const TILEMAP>(&small, 1), sets, nullptr, zoom, MINIMAPSCATTER);
    EXPECT_EQ(zoom, 20);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(mini->w, 200);
    EXPECT_EQ(mini->h, 200);
    FRAME_UNLOAD(&mini);
    // Other values are moved into 1 to 20 and written back. -5 becomes 1; it does not count as a
    // request for the automatic zoom.
    for (auto [asked, kept] : {std::pair{0, 1}, {-5, 1}, {21, 20}, {3, 3}}) {
        zoom = asked;
        mini = CREATEMINIMAP(small, &tileset, zoom, MINIMAPMAJORITY);
        EXPECT_EQ(zoom, kept) << asked;
        ASSERT_NE(mini, nullptr);
        EXPECT_EQ(mini->w, 10 * kept) << asked;
        FRAME_UNLOAD(&mini);
    }
}

TEST_F(Minimap, AtZoom20BothSamplingMethodsCopyTheTile) {
    TILEMAP m = layer(2, 1, 0);
    for (int algorithm : {MINIMAPSCATTER, MINIMAPMAJORITY}) {
        // At 20 a minimap pixel covers exactly one tile pixel, so neither the random draw nor the
        // count has a choice to make.
        int32_t zoom = 20;
        Frame* mini = CREATEMINIMAP(m, &tileset, zoom, algorithm);
        ASSERT_NE(mini, nullptr);
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x)
                ASSERT_EQ(px(mini, x, y), pattern(x % 20, y)) << algorithm << " at " << x << "," << y;
        FRAME_UNLOAD(&mini);
    }
    Frame* tile = FRAME_NEW(20, 20, 1, true);
    DRAW_LAYERS_AT_TILE(tile, std::span<const TILEMAP>(&m, 1), std::array<TILESETDATA*, 1>{&tileset}, 0, 0);
    uint32_t state = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // The 1.0f is the number of tile pixels per minimap pixel, 20 / 20, while the
            // reservoir function takes the zoom itself.
            EXPECT_EQ(MINIMAP_PIXEL_SCATTER(x, y, 1.0f, state, tile), pattern(x, y));
            EXPECT_EQ(MINIMAP_PIXEL_RESERVOIR(x, y, 20, tile), pattern(x, y));
        }
    FRAME_UNLOAD(&tile);
}

TEST_F(Minimap, AOneColourTileGivesThatColourByEveryMethod) {
    TILEMAP m = layer(3, 2, 9);  // colour 109
    const RGBcolor saved_colour = INTPAL[109];
    // Red, green and blue differ, so swapped components would show in the 32-bit check below.
    INTPAL[109].col = 0xFF5A3C1E;
    for (int algorithm : {MINIMAPSCATTER, MINIMAPMAJORITY}) {
        // 3, 7 and 13 do not divide 20, so the blocks sampled are of uneven size.
        for (int32_t z : {1, 3, 7, 13}) {
            int32_t zoom = z;
            Frame* mini = CREATEMINIMAP(m, &tileset, zoom, algorithm);
            ASSERT_NE(mini, nullptr);
            for (int y = 0; y < mini->h; ++y)
                for (int x = 0; x < mini->w; ++x)
                    ASSERT_EQ(px(mini, x, y), 109) << algorithm << " zoom " << z;
            FRAME_UNLOAD(&mini);
        }
    }
    // The scaled method draws in 32 bits if the pages are 32-bit. The switch back comes before the
    // ASSERTs, so a failure there cannot leave later tests on 32-bit pages.
    SWITCH_TO_32BIT_VPAGES();
    int32_t zoom = 7;
    Frame* mini = CREATEMINIMAP(m, &tileset, zoom, MINIMAPSCALED);
    SWITCH_TO_8BIT_VPAGES();
    ASSERT_NE(mini, nullptr);
    ASSERT_NE(mini->surf, nullptr) << "the scaled method draws in 32 bits";
    EXPECT_EQ(mini->w, 21);
    for (int y = 0; y < mini->h; ++y)
        for (int x = 0; x < mini->w; ++x) {
            const RGBcolor c = mini->surf->pixel32(x, y);
            ASSERT_EQ(c.r, INTPAL[109].r);
            ASSERT_EQ(c.g, INTPAL[109].g);
            ASSERT_EQ(c.b, INTPAL[109].b);
        }
    FRAME_UNLOAD(&mini);
    INTPAL[109] = saved_colour;
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

TEST_F(Minimap, AScatterDrawOfExactlyOneStaysInsideTheTile) {
    // The state whose next step is 2^32 - 1, so that SIMPLE_RAND gives 1.0:
    // (2^32 - 1 - 12345) times the inverse of 1103515245 modulo 2^32.
    uint32_t inverse = 1103515245u;
    // Newton's step for an inverse modulo 2^32. An odd number is its own inverse in the lowest 3
    // bits, and each step doubles the correct bits: 6, 12, 24, 48. Five steps are more than the 32
    // bits need.
    for (int i = 0; i < 5; ++i) inverse *= 2u - 1103515245u * inverse;
    uint32_t state = (0xFFFFFFFFu - 12345u) * inverse;
    // SIMPLE_RAND advances the state it is given, so the check runs on a copy and the prepared
    // state is kept for the call under test.
    uint32_t probe = state;
    ASSERT_EQ(SIMPLE_RAND(probe), 1.0);
    TILEMAP m = layer(1, 1, 0);
    Frame* tile = FRAME_NEW(20, 20, 1, true);
    DRAW_LAYERS_AT_TILE(tile, std::span<const TILEMAP>(&m, 1), std::array<TILESETDATA*, 1>{&tileset}, 0, 0);
    // The last pixel is the critical one: 19 plus a full draw of 1.0 is 20, one past the tile's
    // edge. The result must still be the colour at (19, 19), which is 4.
    EXPECT_EQ(MINIMAP_PIXEL_SCATTER(19, 19, 1.0f, state, tile), pattern(19, 19));
    FRAME_UNLOAD(&tile);
}

TEST_F(Minimap, TheMajorityMethodFollowsItsRule) {
    TILEMAP m = layer(1, 1, 0);
    int32_t zoom = 7;
    Frame* mini = CREATEMINIMAP(m, &tileset, zoom, MINIMAPMAJORITY);
    ASSERT_NE(mini, nullptr);
    // Block (0, 0) at zoom 7 is columns 0-1, rows 0-1: colours 0, 4 (column 0)
    // and 2, 2 (column 1). 0 counts up the first (0, 0) slot; 4 takes slot 0
    // over (its count falls to 0); 2 takes slot 1; the second 2 makes it 2,
    // the highest count.
    EXPECT_EQ(px(mini, 0, 0), 2);

    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/gamedata/minimap_majority.py";
    std::istringstream want(program_output({"/usr/bin/python3", script, "7"}));
    int x = 0, y = 0, colour = 0, checked = 0;
    // The script prints one "x y colour" triple per pixel. With no output the loop would check
    // nothing and pass, so the count of 7 * 7 = 49 is checked after it.
    while (want >> x >> y >> colour) {
        EXPECT_EQ(px(mini, x, y), colour) << x << "," << y;
        ++checked;
    }
    EXPECT_EQ(checked, 49) << "python3 must run the script";
    FRAME_UNLOAD(&mini);

    // The scaled method on 8-bit pages is the majority method.
    ASSERT_FALSE(VPAGES_ARE_32BIT());
    zoom = 7;
    Frame* scaled = CREATEMINIMAP(m, &tileset, zoom, MINIMAPSCALED);
    // The zoom is passed by reference and may be changed by the call, so it is set again.
    zoom = 7;
    Frame* majority = CREATEMINIMAP(m, &tileset, zoom, MINIMAPMAJORITY);
    ASSERT_NE(scaled, nullptr);
    EXPECT_EQ(scaled->surf, nullptr);
    for (int yy = 0; yy < 7; ++yy)
        for (int xx = 0; xx < 7; ++xx) EXPECT_EQ(px(scaled, xx, yy), px(majority, xx, yy));
    FRAME_UNLOAD(&scaled);
    FRAME_UNLOAD(&majority);
}

TEST_F(Minimap, LayersAreComposedAndAnUpperLayerAloneStandsOnTheBackground) {
    std::vector<TILEMAP> layers = {layer(2, 1, 1), layer(2, 1, 0, 1)};
    layers[1].DATA[1] = 2;  // an upper tile over map tile 1; 0 is empty on upper layers
    TILESETDATA* sets[2] = {&tileset, &tileset};
    // At zoom 1 each map tile becomes a single pixel, so x in the checks below is the map column.
    int32_t zoom = 1;
    Frame* mini = CREATEMINIMAP(layers, sets, nullptr, zoom, MINIMAPMAJORITY);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(px(mini, 0, 0), 101);
    EXPECT_EQ(px(mini, 1, 0), 102);
    FRAME_UNLOAD(&mini);

    // Upper layer passed alone: the work tile starts as UI colour 0.
    {
        ScopedHooks<PrimitiveHooks> saved_prim{primitive_hooks};
        // Slot 0 alone gives 77, so a background taken from another slot would show as 1. The
        // enclosing block ends the replacement before the checks.
        primitive_hooks.uicolor = [](int32_t slot) { return slot == 0 ? 77 : 1; };
        zoom = 1;
        mini = CREATEMINIMAP(layers[1], &tileset, zoom, MINIMAPMAJORITY);
    }
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(px(mini, 0, 0), 77);
    EXPECT_EQ(px(mini, 1, 0), 102);
    FRAME_UNLOAD(&mini);

    // An overhead tile of the bottom layer hides the layers above it.
    TILEMAP pass = layer(2, 1, 0);
    // 128 is the overhead bit of the pass map. Map tile 1 now shows 101 from the bottom layer,
    // where the same layers without a pass map gave 102.
    pass.DATA[1] = 128;
    zoom = 1;
    mini = CREATEMINIMAP(layers, sets, &pass, zoom, MINIMAPMAJORITY);
    ASSERT_NE(mini, nullptr);
    EXPECT_EQ(px(mini, 1, 0), 101);
    FRAME_UNLOAD(&mini);
}

TEST_F(Minimap, NoLayersOrAnImpossibleSizeGiveNothing) {
    int32_t zoom = 5;
    EXPECT_EQ(CREATEMINIMAP(std::span<const TILEMAP>(), std::span<TILESETDATA* const>(), nullptr, zoom,
                            MINIMAPMAJORITY),
              nullptr);
    EXPECT_EQ(reports.logged("createminimap: no tile layers"), 1);
    TILEMAP huge;
    // Just the size is set and no tile data is filled in, so the map has to be refused by its size
    // before any tile is read.
    huge.WIDE = huge.HIGH = 30000;  // 600000 x 600000 pixels at zoom 20
    zoom = 20;
    EXPECT_EQ(CREATEMINIMAP(huge, &tileset, zoom, MINIMAPMAJORITY), nullptr);
    EXPECT_EQ(reports.logged("cannot be made"), 1);
}

}  // namespace
