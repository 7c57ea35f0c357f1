// The Map slice over a fixture tileset whose tiles carry their own colour and
// a marked top-left pixel, so that the page shows which tile lies where.
#include "slices/mapslice.h"

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/frame.h"
#include "container_slices_testing.h"

namespace {

using slicetest::Painting;
using slicetest::SliceTest;

// Tile colours used by the layer run from 51 to 200, so the mark can't be mistaken for a tile, nor
// a tile for the cleared page's 0.
constexpr int kMark = 255;

// Tile t is colour t + 50 with its top-left pixel kMark.
int tile_colour(int t) {
    return t + 50;
}

// Fixture with a tileset, a 64 x 50 layer and a pass map of the same size. Tests point a Map slice
// at them by address, draw it, and compare the page with painted_from(), which works the picture
// out pixel by pixel from the same layer data.
class MapSlice : public slicetest::ContainerSliceTest {
  protected:
    void SetUp() override {
        ContainerSliceTest::SetUp();
        // BORDERTILE is global, so it is saved before the drawing settings are changed, and
        // TearDown puts it back for later tests.
        saved_border_ = BORDERTILE;
        SETOUTSIDE(0);
        SETANIM(0, 0);
        // The strip is one tile wide with the tiles stacked downwards, so row py of tile t is
        // image row t * TILE_SIZE + py.
        tileset_.SPR = FRAME_NEW(TILE_SIZE, TILE_SIZE * TILESET_STRIP_TILES, 1, true);
        for (int t = 0; t < TILESET_STRIP_TILES; t++)
            for (int py = 0; py < TILE_SIZE; py++)
                for (int px = 0; px < TILE_SIZE; px++)
                    tileset_.SPR->image[(t * TILE_SIZE + py) * tileset_.SPR->pitch + px] =
                        static_cast<uint8_t>(px == 0 && py == 0 ? kMark : tile_colour(t));
        // 64 x 50 tiles; tile (x, y) holds (7x + 3y) mod 150 + 1.
        layer_.WIDE = 64;
        layer_.HIGH = 50;
        layer_.DATA.resize(64 * 50);
        // Neighbours differ by 7 across and 3 down, modulo 150, so a picture shifted by a single
        // tile does not match.
        for (int y = 0; y < 50; y++)
            for (int x = 0; x < 64; x++) layer_.DATA[y * 64 + x] = (7 * x + 3 * y) % 150 + 1;
        pass_.WIDE = 64;
        pass_.HIGH = 50;
        pass_.DATA.assign(64 * 50, 0);
    }
    void TearDown() override {
        // The tileset's frame is freed before the base class is torn down, in the reverse order of
        // SetUp.
        FRAME_UNLOAD(&tileset_.SPR);
        BORDERTILE = saved_border_;
        ContainerSliceTest::TearDown();
    }

    // The page as the layer at map pixel (mx0, my0) in its top-left corner shows it.
    Painting painted_from(int mx0, int my0) const {
        Painting want;
        for (int y = 0; y < Painting::H; y++)
            for (int x = 0; x < Painting::W; x++) {
                // There is no range check: the whole page has to lie within the layer, so mx0 and
                // my0 can't be negative. From (33, 47) the first pixel is in tile (1, 2), which
                // holds 7 + 6 + 1 = 14 and shows colour 64.
                const int mx = mx0 + x, my = my0 + y;
                const int tile = layer_.DATA[(my / TILE_SIZE) * 64 + mx / TILE_SIZE];
                const bool corner = mx % TILE_SIZE == 0 && my % TILE_SIZE == 0;
                want.put(x, y, corner ? kMark : tile_colour(tile));
            }
        return want;
    }

    TILESETDATA tileset_;
    TILEMAP layer_, pass_;

  private:
    int32_t saved_border_ = 0;
};

TEST_F(MapSlice, ANewMapSliceIsProtectedEmptyAndDrawsNothing) {
    Slice* map = NewSliceOfType(slMap, root(), 0);
    EXPECT_EQ(map->SliceType, slMap);
    EXPECT_EQ(map->Protect, YES);
    EXPECT_EQ(map->Size(), XYPAIR(0, 0));
    const MAPSLICEDATA* dat = GetMapSliceData(map);
    ASSERT_NE(dat, nullptr);
    EXPECT_EQ(dat->Tiles, nullptr);
    EXPECT_EQ(dat->Tileset, nullptr);
    EXPECT_EQ(dat->Pass, nullptr);
    EXPECT_EQ(dat->Transparent, NO);
    EXPECT_EQ(dat->Overlay, 0);
    // The page is not cleared between the three draws, so a stray pixel from an earlier one would
    // still fail a later check.
    DrawSlice(map, page());
    slicetest::expect_page(page_frame(), Painting{}, "new map slice");

    ChangeMapSliceTileset(map, &tileset_);
    DrawSlice(map, page());
    slicetest::expect_page(page_frame(), Painting{}, "a tileset but no tiles");
    ChangeMapSliceTileset(map, nullptr);
    ChangeMapSlice(map, &layer_, &pass_);
    DrawSlice(map, page());
    slicetest::expect_page(page_frame(), Painting{}, "tiles but no tileset");
    expect_quiet();
}

TEST_F(MapSlice, TheLayerSetsTheSizeAndKeepValuesChangeNothing) {
    Slice* map = NewSliceOfType(slMap, root(), 0);
    ChangeMapSlice(map, &layer_, &pass_, 0, 1);
    EXPECT_EQ(map->Size(), XYPAIR(1280, 1000));
    MAPSLICEDATA* dat = GetMapSliceData(map);
    // For the transparent argument -2 means keep, while for the overlay it is -1.
    ChangeMapSlice(map, MAPSLICE_KEEP, MAPSLICE_KEEP, -2, -1);
    EXPECT_EQ(dat->Tiles, &layer_);
    EXPECT_EQ(dat->Pass, &pass_);
    EXPECT_EQ(dat->Transparent, NO);
    EXPECT_EQ(dat->Overlay, 1);
    EXPECT_EQ(map->Size(), XYPAIR(1280, 1000));

    struct Case {
        int32_t transparent, overlay, want_transparent, want_overlay;
    };
    // The cases run in order on one slice, so a kept value comes from the case before. Any nonzero
    // transparent value but the keep value is stored as YES, even -1. An overlay of 3 is ignored
    // and leaves the 1 set earlier.
    const Case cases[] = {{5, 3, YES, 1}, {0, -1, NO, 1}, {-1, 2, YES, 2}, {-7, 0, YES, 0}};
    for (const Case& c : cases) {
        ChangeMapSlice(map, MAPSLICE_KEEP, MAPSLICE_KEEP, c.transparent, c.overlay);
        EXPECT_EQ(dat->Transparent, c.want_transparent) << c.transparent;
        EXPECT_EQ(dat->Overlay, c.want_overlay) << c.overlay;
    }

    // Null is a value of its own, unlike MAPSLICE_KEEP: it takes the layer away and the size falls
    // back to 0 x 0.
    ChangeMapSlice(map, nullptr, nullptr);
    EXPECT_EQ(map->Size(), XYPAIR(0, 0));
    EXPECT_EQ(dat->Tiles, nullptr);
    EXPECT_EQ(dat->Pass, nullptr);
    ChangeMapSliceTileset(map, &tileset_);
    DrawSlice(map, page());
    slicetest::expect_page(page_frame(), Painting{}, "null tiles draw nothing");
    expect_quiet();
}

TEST_F(MapSlice, DrawsTheLayerFromItsScreenPosition) {
    Slice* map = NewSliceOfType(slMap, root(), 0);
    ChangeMapSlice(map, &layer_, &pass_);
    ChangeMapSliceTileset(map, &tileset_);
    // A slice moved 40 left and 20 up puts map pixel (40, 20) in the page's corner, the first
    // pixel of tile (2, 1).
    map->X = -40;
    map->Y = -20;
    DrawSlice(map, page());
    EXPECT_EQ(pixel(0, 0), kMark) << "map pixel (40, 20) is a tile's corner";
    slicetest::expect_page(page_frame(), painted_from(40, 20), "at (-40, -20)");

    // The slice's size does not limit the drawing; a clipping parent does.
    map->X = -33;
    // This position is not a multiple of the tile size, so the top and left tiles are cut: the
    // first marked corner shows at page (40 - 33, 60 - 47) = (7, 13).
    map->Y = -47;
    map->Width = map->Height = 5;
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(map, page());
    slicetest::expect_page(page_frame(), painted_from(33, 47), "at (-33, -47)");
    expect_quiet();
}

TEST_F(MapSlice, WrongTypesNullsStorageAndCloning) {
    Slice* text = NewSliceOfType(slText, root(), 0);
    ChangeMapSlice(text, &layer_, &pass_, 0, 0);
    ChangeMapSliceTileset(text, &tileset_);
    // Both calls on the wrong type report the same text, with the slice's address in decimal, and
    // leave the slice as it was.
    const std::string want = "Attempt to use Text slice " +
                             std::to_string(reinterpret_cast<uintptr_t>(text)) + " as a map";
    EXPECT_EQ(take("REPORTERR"), (std::vector<std::string>{want, want}));
    EXPECT_EQ(text->Size(), XYPAIR(0, 0));

    ChangeMapSlice(nullptr);
    ChangeMapSliceTileset(nullptr, &tileset_);
    EXPECT_EQ(GetMapSliceData(nullptr), nullptr);
    Slice* map = NewSliceOfType(slMap, root(), 0);
    // A valid slice with a null node is reported in the same words as a null slice would be in the
    // load below.
    SaveMapSlice(map, nullptr);
    LoadMapSlice(nullptr, nullptr);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{"ChangeMapSlice null ptr", "ChangeMapSliceTileset null ptr",
                                        "GetMapSliceData null ptr", "SaveMapSlice null ptr",
                                        "LoadMapSlice null ptr"}));

    Slice* box = NewSliceOfType(slContainer, root(), 0);
    SetSliceParent(map, box);
    // This child under the map shows that the whole subtree is dropped, while the plain container
    // beside it is cloned.
    SliceTest::child(map, 0, 0, 1, 1);
    SliceTest::child(box, 0, 0, 1, 1);
    Slice* clone = CloneSliceTree(box, true, true);
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->NumChildren, 1) << "the Map slice and its subtree are left out";
    EXPECT_EQ(clone->FirstChild->SliceType, slContainer);
    DeleteSlice(clone);
    // When the slice to clone is itself a Map there is nothing left to copy, so the result is
    // null.
    EXPECT_EQ(CloneSliceTree(map, true, true), nullptr);
    expect_quiet();
}

}  // namespace
