// The minimap screen over a 24 x 16 map of one-colour tiles on the 320 x 200
// page: placement, the blinking marker, what ends it, and the page depths.
#include <gtest/gtest.h>

#include "game/moresubs.h"
#include "gamedata/boxes.h"
#include "gamedata/minimap.h"
#include "gamedata/tilemaps.h"
#include "graphics/primitives.h"
#include "menuscreens_testing.h"

namespace {

using namespace menutest;

// Opens the minimap on a small map and compares the presented pages pixel for pixel with a picture
// composed by hand. The fixture fills the tile strip, the map, the walls and the tileset table;
// each test scripts its input ticks first, then calls MINIMAP, which returns once that input ends
// the screen, and last reads what was presented. The tile pattern steps by 1 across and by 2 down,
// so swapped axes or a shift by one tile would change the picture.
int tile_at(int x, int y) {
    return 1 + (x + 2 * y) % 5;
}

class MinimapScreen : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FixtureGame g;
        open(g);
        // Tile t is colour 100 + t all over.
        strip_ = FRAME_NEW(20, 3200, 1, true);
        // The strip stacks 160 tiles of 20 rows, so tile t starts at row t * 20: tile 5 fills rows
        // 100 to 119 with colour 105. From tile 156 on the colour wraps past 255, but tile_at
        // gives just 1 to 5.
        for (int t = 0; t < 160; ++t)
            for (int y = 0; y < 20; ++y)
                for (int x = 0; x < 20; ++x)
                    strip_->image[(t * 20 + y) * strip_->pitch + x] = static_cast<uint8_t>(100 + t);
        tileset_.SPR = strip_;
        MAPTILES.assign(1, TILEMAP{});
        CLEANTILEMAP(MAPTILES[0], 24, 16, 0);
        for (int y = 0; y < 16; y++)
            for (int x = 0; x < 24; x++)
                MAPTILES[0].DATA[y * 24 + x] = static_cast<uint8_t>(tile_at(x, y));
        CLEANTILEMAP(PASS, 24, 16, 0);
        TILESETS.fill(nullptr);
        TILESETS[0] = &tileset_;
        saved_clock_ = playtime_clock;
    }
    void TearDown() override {
        playtime_clock = saved_clock_;
        // The table points into this fixture, so it is emptied before the strip is unloaded.
        TILESETS.fill(nullptr);
        MAPTILES.assign(1, TILEMAP{});
        PASS = TILEMAP{};
        tileset_.SPR = nullptr;
        FRAME_UNLOAD(&strip_);
        MenuScreenTest::TearDown();
    }
    // The screen: the box, the picture at (16, 4), zoom 12, the marker in col.
    std::vector<uint8_t> composed(XYPAIR marker, int col) {
        const int32_t page = backdrop_page();
        // Zoom 12 turns 24 x 16 tiles into 288 x 192 pixels, leaving margins of (320 - 288) / 2 =
        // 16 and (200 - 192) / 2 = 4; the box reaches 2 pixels further on each side.
        EDGEBOXSTYLE(14, 2, 292, 196, 0, page);
        Frame* f = VPAGES[page];
        for (int y = 0; y < 192; y++)
            for (int x = 0; x < 288; x++)
                f->image[(4 + y) * f->pitch + 16 + x] =
                    static_cast<uint8_t>(100 + tile_at(x / 12, y / 12));
        RECTANGLE(marker.X, marker.Y, 12, 12, col, page);
        return take_page(page);
    }
    Frame* strip_ = nullptr;
    TILESETDATA tileset_;
    double (*saved_clock_)() = nullptr;
};

TEST_F(MinimapScreen, ThePictureIsCentredAndTheLeaderBlinks) {
    GEN[genMinimapAlgorithm] = MINIMAPMAJORITY;
    m.tick();
    m.tick();
    m.tick();
    m.tick({SC_F5});
    m.quiet(1);
    // Pixel (60, 100) is tile (3, 5), so the marker lies at 16 + 3 * 12 = 52 and 4 + 5 * 12 = 64.
    MINIMAP({60, 100});
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 2u);
    auto want = composed({52, 64}, UILOOK[3]);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
    want = composed({52, 64}, 0);
    EXPECT_EQ(shown[1], want) << diff(shown[1], want);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL}));
    EXPECT_FALSE(VPAGES_ARE_32BIT());
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(MinimapScreen, HalfTilesRoundToEven) {
    GEN[genMinimapAlgorithm] = MINIMAPMAJORITY;
    struct Case {
        int x;
        int tile;
    };
    // In tiles of 20 pixels: 1.5 goes up to 2, 2.5 down to 2, 3.5 up to 4, and 1.45 is no half and
    // goes to 1.
    for (const Case c : {Case{30, 2}, Case{50, 2}, Case{70, 4}, Case{29, 1}}) {
        m.input.schedule.clear();
        m.backend().presents.clear();
        qeltest::ModalSandbox::paint_backdrop(vis);
        m.tick();
        m.tick();
        m.tick({SC_ENTER});
        m.quiet(1);
        MINIMAP({c.x, 0});
        ASSERT_EQ(frames().size(), 1u);
        EXPECT_EQ(frames()[0], composed({16 + 12 * c.tile, 4}, UILOOK[3])) << c.x;
    }
}

TEST_F(MinimapScreen, AnyKeyJoystickButtonOrMouseButtonEndsIt) {
    GEN[genMinimapAlgorithm] = MINIMAPMAJORITY;
    m.tick();
    m.tick();
    mouse_tick({5, 5}, MOUSERIGHT);
    mouse_tick({5, 5}, 0);  // a button counts on its release
    m.quiet(1);
    MINIMAP({0, 0});
    EXPECT_EQ(frames().size(), 2u);
    EXPECT_EQ(m.overruns(), 0);

    // A joystick button pressed after the second tick's play time.
    static int calls = 0;
    // A function pointer takes no captures, so the lambda counts in a static, which needs setting
    // back here because its initialiser runs just once.
    calls = 0;
    playtime_clock = [] {
        if (++calls == 2) {
            qeltest::ScriptedInput::current->joystick.buttons_down = 1;
            qeltest::ScriptedInput::current->joystick.buttons_new = 1;
        }
        return 0.0;
    };
    m.backend().presents.clear();
    m.input.schedule.clear();
    m.quiet(10);
    MINIMAP({0, 0});
    EXPECT_EQ(frames().size(), 2u);
    qeltest::ScriptedInput::current->joystick.buttons_down = 0;
}

TEST_F(MinimapScreen, OnlyTheScaledPictureShowsOn32BitPages) {
    for (int algorithm : {MINIMAPSCALED, MINIMAPSCATTER, MINIMAPMAJORITY}) {
        GEN[genMinimapAlgorithm] = algorithm;
        m.backend().presents.clear();
        m.input.schedule.clear();
        m.tick();
        m.tick();
        m.tick({SC_ESC});
        m.quiet(1);
        MINIMAP({0, 0});
        ASSERT_EQ(m.backend().presents.size(), 1u) << algorithm;
        EXPECT_EQ(m.backend().presents[0].is32, algorithm == MINIMAPSCALED) << algorithm;
        EXPECT_FALSE(VPAGES_ARE_32BIT()) << algorithm;
    }
}

}  // namespace
