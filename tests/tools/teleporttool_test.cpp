// The teleport tool over a fixture game: map 0 (the current one, 20 x 15,
// previewed from its live layers) and map 1 (40 x 10, from its lumps);
// maps 2 to 4 are counted by word 0 but have no lumps.
#include <gtest/gtest.h>

#include "gamedata/minimap.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "graphics/frame.h"
#include "game/game_slices.h"
#include "script/scripting.h"
#include "tools/teleporttool.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;
using menutest::SC_DOWN;
using menutest::SC_ENTER;
using menutest::SC_ESC;
using menutest::SC_LEFT;
using menutest::SC_RIGHT;
using menutest::SC_UP;

constexpr int SC_SHIFT_KEY = 42;

class Teleport : public DebugToolsTest {
  protected:
    FixtureGame make_game() override {
        FixtureGame g;
        qeltest::FixtureMap town, field;
        town.name = "Town";
        town.wide = 20;
        town.high = 15;
        town.layers.assign(1, std::vector<uint8_t>(20 * 15, 1));
        field.name = "Field";
        field.wide = 40;
        field.high = 10;
        field.layers.assign(2, std::vector<uint8_t>(40 * 10, 2));
        qeltest::put_maps(g, {town, field});
        g.put(g.lump_name("til"), std::vector<uint8_t>(2 * 64000, 0));
        g.gen[genLastMap] = 4;
        g.gen[genMinimapAlgorithm] = MINIMAPMAJORITY;
        return g;
    }
    void SetUp() override {
        DebugToolsTest::SetUp();
        GAM.MAP.ID = 0;
        LOADTILEMAPS(MAPTILES, MAPLUMPNAME(0, "t"));
        LOADTILEMAP(PASS, MAPLUMPNAME(0, "p"));
        MAPSIZETILES = {20, 15};
        for (CATERPILLARHISTORY& c : CATS) c = CATERPILLARHISTORY{};
        HEROX(0) = 3 * 20;
        HEROY(0) = 4 * 20;
        HEROX(1) = 2 * 20;
        HEROY(1) = 4 * 20;
    }
    void TearDown() override {
        MAPTILES.assign(1, TILEMAP{});
        PASS = TILEMAP{};
        MAPSIZETILES = {};
        GAM.MAP = MAPMODESTATE{};
        DebugToolsTest::TearDown();
    }
    // The tool's ticks: these keys one a tick (with Shift held where asked),
    // then its reading on the way out.
    void keys(std::vector<TickInput> ticks) {
        for (TickInput& t : ticks) m.input.schedule.push_back(t);
        m.quiet(1);
    }
    static TickInput key(int k, bool shift = false) {
        TickInput t;
        t.press = {k};
        if (shift) t.hold = {SC_SHIFT_KEY};
        return t;
    }
    static std::vector<TickInput> quiet(int n) { return std::vector<TickInput>(n); }
    static std::vector<TickInput> join(std::initializer_list<std::vector<TickInput>> parts) {
        std::vector<TickInput> out;
        for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
        return out;
    }
    void expect_schedule_used() {
        EXPECT_TRUE(m.input.schedule.empty());
        EXPECT_EQ(m.overruns(), 0);
    }
    // Reports of tile lumps that could not be opened, since the last call.
    int unopened_tilemaps() {
        int n = 0;
        for (const auto& r : take_reports()) n += r.msg.find("Couldn't open tilemaps file") != std::string::npos;
        return n;
    }
};

TEST_F(Teleport, TheMinimapFitsThePageOrScrolls) {
    struct Case {
        int w, h;
        int zoom, maxzoom;
        XYPAIR offset, minisize;
    };
    const Case cases[] = {
        {20, 15, 13, 20, {30, 3}, {260, 194}},
        {200, 200, 4, 4, {0, 0}, {320, 200}},
        {40, 10, 8, 20, {0, 60}, {320, 80}},
    };
    for (const Case& c : cases) {
        std::vector<TILEMAP> layers(1);
        CLEANTILEMAP(layers[0], c.w, c.h, 0);
        TILEMAP pass;
        CLEANTILEMAP(pass, c.w, c.h, 0);
        std::array<TILESETDATA*, MAP_LAYERS> tilesets{};
        Frame* mini = nullptr;
        int32_t zoom = -1, maxzoom = 0;
        XYPAIR mapsize, minisize, offset, camera;
        TELEPORTTOOL_GENERATE_MINIMAP(mini, layers, pass, tilesets, zoom, maxzoom, mapsize, minisize, offset, camera,
                                      {c.w - 1, c.h - 1});
        EXPECT_EQ(zoom, c.zoom) << c.w;
        EXPECT_EQ(maxzoom, c.maxzoom) << c.w;
        EXPECT_EQ(offset.X, c.offset.X) << c.w;
        EXPECT_EQ(offset.Y, c.offset.Y) << c.w;
        EXPECT_EQ(minisize.X, c.minisize.X) << c.w;
        EXPECT_EQ(minisize.Y, c.minisize.Y) << c.w;
        EXPECT_EQ(mapsize.X, c.w);
        // The window into a larger minimap ends at its far corner.
        EXPECT_EQ(camera.X, std::max(0, c.zoom * c.w - c.minisize.X)) << c.w;
        ASSERT_TRUE(mini);
        FRAME_UNLOAD(&mini);
    }
    // A zoom given is kept, and a layer list without layers changes nothing.
    std::vector<TILEMAP> none;
    TILEMAP pass;
    std::array<TILESETDATA*, MAP_LAYERS> tilesets{};
    Frame* mini = nullptr;
    int32_t zoom = 7, maxzoom = 9;
    XYPAIR mapsize{5, 6}, minisize, offset, camera;
    TELEPORTTOOL_GENERATE_MINIMAP(mini, none, pass, tilesets, zoom, maxzoom, mapsize, minisize, offset, camera, {});
    EXPECT_EQ(mini, nullptr);
    EXPECT_EQ(zoom, 7);
    EXPECT_EQ(mapsize.X, 5);
}

TEST_F(Teleport, CancelAtOnceChangesNothing) {
    keys({key(SC_ESC)});
    EXPECT_FALSE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(HEROPOS(0).X, 60);
    EXPECT_EQ(HEROPOS(0).Y, 80);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{menutest::ACCEPT, menutest::CANCEL}));
}

TEST_F(Teleport, WithinTheMapOnlyTheLeaderMovesAndShiftStepsFarStoppingAtTheEdges) {
    // From (3, 4): Shift+Right 8, Shift+Right 8 stops at 19; Shift+Down 5
    // twice stops at 14; Left 1; then Up 1.
    keys({key(SC_ENTER), key(SC_RIGHT, true), key(SC_RIGHT, true), key(SC_RIGHT, true), key(SC_DOWN, true),
          key(SC_DOWN, true), key(SC_LEFT), key(SC_UP), key(SC_ENTER)});
    EXPECT_FALSE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(HEROPOS(0).X, 18 * 20);
    EXPECT_EQ(HEROPOS(0).Y, 13 * 20);
    EXPECT_EQ(HEROPOS(1).X, 40) << "the rest of the party stays";
    EXPECT_EQ(HEROPOS(1).Y, 80);
}

TEST_F(Teleport, AnotherMapIsPreviewedEightTicksAfterTheLastChange) {
    // Right to map 1, 2, 3 within three ticks, then back to 2; on the 7th
    // tick after (the cancel's) map 2 has not been loaded (its lumps are
    // missing, which is reported).
    keys(join({{key(SC_RIGHT), key(SC_RIGHT), key(SC_RIGHT), key(SC_LEFT)}, quiet(6), {key(SC_ESC)}}));
    EXPECT_FALSE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(unopened_tilemaps(), 0);
    // On the eighth it is, once; maps 1 and 3 never were.
    m.input.overruns = 0;
    keys(join({{key(SC_RIGHT), key(SC_RIGHT), key(SC_RIGHT), key(SC_LEFT)}, quiet(7), {key(SC_ESC)}}));
    EXPECT_FALSE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(unopened_tilemaps(), 1);
}

TEST_F(Teleport, AMapWithoutLayersIsNeverLandedOn) {
    keys(join({{key(SC_RIGHT), key(SC_RIGHT)}, quiet(8), {key(SC_ENTER), key(SC_ENTER), key(SC_ESC), key(SC_ESC)}}));
    EXPECT_FALSE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(HEROPOS(0).X, 60);
}

TEST_F(Teleport, AnotherMapIsEnteredFromInsideItsSize) {
    // To map 1 (40 x 10) from tile (3, 12) of the taller map 0: the tile is
    // brought inside the new map at the preview load.
    HEROY(0) = 12 * 20;
    keys(join({{key(SC_RIGHT)}, quiet(8), {key(SC_ENTER), key(SC_ENTER)}}));
    EXPECT_TRUE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(GAM.MAP.ID, 1);
    EXPECT_EQ(HEROPOS(0).X, 3 * 20);
    EXPECT_EQ(HEROPOS(0).Y, 9 * 20);
    EXPECT_EQ(MAPSIZETILES.X, 20) << "the current map's data is only read";
}

TEST_F(Teleport, BeforeThePreviewLoadsTheMapCannotBeLandedOn) {
    keys({key(SC_RIGHT), key(SC_ENTER), key(SC_ENTER), key(SC_ESC), key(SC_ESC)});
    EXPECT_FALSE(TELEPORTTOOL());
    expect_schedule_used();
    EXPECT_EQ(GAM.MAP.ID, 0);
}

TEST_F(Teleport, TheTableRowEntersTheMapTheToolMovedTo) {
    SETUPGAMESLICES();
    TickInput ctrl_f1;
    ctrl_f1.press = {SC_F1};
    ctrl_f1.hold = {SC_CTRL};
    m.input.play(ctrl_f1);
    keys(join({{key(SC_RIGHT)}, quiet(8), {key(SC_ENTER), key(SC_ENTER)}}));
    CHECK_DEBUG_KEYS();
    expect_schedule_used();
    EXPECT_EQ(GAM.MAP.ID, 1);
    EXPECT_EQ(MAPSIZETILES.X, 40) << "PREPARE_MAP loaded map 1";
    EXPECT_EQ(MAPSIZETILES.Y, 10);
    DEQUEUE_SCRIPTS();
    CLEANUP_GAME_SLICES();
    UNLOADMAPTILESETS(TILESETS);
}

}  // namespace
