// The camera, the caterpillar and the map geometry, case by case from the
// rules' own worked examples.
#include <gtest/gtest.h>

#include <climits>

#include "gamedata/genwords.h"
#include "slices/spriteslice.h"
#include "mapscreen_testing.h"

namespace {

using maptest::MapScreenTest;

constexpr int32_t PREF_KEEP_CATERPILLAR_LENGTH = 41;

TEST_F(MapScreenTest, CropMapsHoldTheCameraInsideOrCentred) {
    SETUPGAMESLICES();  // the view is the root: 320 x 200
    struct Case {
        int32_t tiles_wide, pixel_shrink, x, want;
    };
    const Case cases[] = {
        {10, 0, 0, -60}, {10, 0, 500, -60}, {10, 0, -99, -60}, {16, 0, 77, 0}, {16, 0, -5, 0},
    };
    for (const Case& c : cases) {
        set_map(c.tiles_wide, 15, 1);
        int32_t x = c.x, y = 0;
        LIMITCAMERA(x, y);
        EXPECT_EQ(x, c.want) << c.tiles_wide << " wide from " << c.x;
    }
    // Whatever the camera mode asks, a 200-pixel crop map stays at -60.
    set_map(10, 15, 1);
    for (int32_t mode : {-1, 0, 1, 2, 3, 4}) {
        GEN[genCameraMode] = mode;
        GEN[genCameraArg1] = mode == 3 ? 300 : 1;
        GEN[genCameraArg2] = 5;
        GEN[genCameraArg3] = 50;
        MAPX = 77;
        SETMAPXY();
        EXPECT_EQ(MAPX, -60) << "mode " << mode;
    }
    GEN[genCameraMode] = GEN[genCameraArg1] = GEN[genCameraArg2] = GEN[genCameraArg3] = 0;
    // 21 pixels narrower than the screen: the pad truncates toward zero.
    SLICETABLE.ROOT->Width = 341;
    set_map(16, 15, 1);
    int32_t x = 30, y = 0;
    LIMITCAMERA(x, y);
    EXPECT_EQ(x, -10);
    // Nothing loaded: no edge.
    MAPSIZETILES = {0, 0};
    x = 33;
    LIMITCAMERA(x, y);
    EXPECT_EQ(x, 33);
}

TEST_F(MapScreenTest, PanAndFocusStepTheCamera) {
    SETUPGAMESLICES();
    set_map(100, 100, 1);
    MAPX = 20;
    GEN[genCameraMode] = 2;
    GEN[genCameraArg1] = 3;
    GEN[genCameraArg2] = 10;
    GEN[genCameraArg3] = 4;
    for (int32_t want : {16, 12, 8, 4, 0}) {
        SETMAPXY();
        EXPECT_EQ(MAPX, want);
        EXPECT_EQ(GEN[genCameraMode], 2);
    }
    SETMAPXY();
    EXPECT_EQ(MAPX, 0);
    EXPECT_EQ(GEN[genCameraMode], -1);

    MAPX = 100;
    MAPY = 50;
    GEN[genCameraMode] = 3;
    GEN[genCameraArg1] = 110;
    GEN[genCameraArg2] = 50;
    GEN[genCameraArg3] = 4;
    GEN[genCameraArg4] = 4;
    SETMAPXY();
    EXPECT_EQ(MAPX, 104);
    EXPECT_EQ(GEN[genCameraArg4], 0);  // already there
    SETMAPXY();
    EXPECT_EQ(MAPX, 108);
    EXPECT_EQ(GEN[genCameraMode], 3);
    SETMAPXY();
    EXPECT_EQ(MAPX, 110);
    EXPECT_EQ(GEN[genCameraArg3], 0);
    EXPECT_EQ(GEN[genCameraMode], -1);
}

TEST_F(MapScreenTest, LostCameraTargetsStopTheCamera) {
    SETUPGAMESLICES();
    set_map(100, 100, 1);
    struct Case {
        int32_t mode, arg;
    };
    for (const Case c : {Case{0, 7}, Case{0, -1}, Case{1, -1}, Case{1, 300}, Case{1, 5}, Case{4, 3}}) {
        GEN[genCameraMode] = c.mode;
        GEN[genCameraArg1] = c.arg;
        MAPX = 40;
        SETMAPXY();
        EXPECT_EQ(GEN[genCameraMode], -1) << c.mode << " " << c.arg;
        EXPECT_EQ(MAPX, 40);
    }
    CENTER_CAMERA_ON_SLICE(nullptr);
    EXPECT_EQ(bug_reports(), (std::vector<std::string>{"CENTER_CAMERA_ON_SLICE: NULL slice"}));
}

// The two backdrop words hold a backdrop + 1 as a save or a script left
// them: the text box's wins, and any value shows the backdrop one less, held
// to the game's ten backdrops (a record below 0 keeps the slice's record).
TEST_F(MapScreenTest, BackdropWordsOfAnyValueShowOneLess) {
    SETUPGAMESLICES();
    GEN[genNumBackdrops] = 10;
    Slice* backdrop = SLICETABLE.BACKDROP;
    ASSERT_NE(backdrop, nullptr);
    struct Case {
        int32_t textbox, script;
        bool visible;
        int32_t record;
    };
    const Case cases[] = {
        {0, 0, false, 0},        {3, 0, true, 2},         {0, 5, true, 4},
        {2, 5, true, 1},         {INT32_MAX, 0, true, 9},
        {INT32_MIN, 0, true, 9},  // one less than INT32_MIN is no record: the last one stays
        {0, INT32_MIN, true, 9}, {0, -1, true, 9}, {1, 0, true, 0},
    };
    for (const Case& c : cases) {
        GEN[genTextBoxBackdrop] = c.textbox;
        GEN[genScriptBackdrop] = c.script;
        UPDATE_BACKDROP_SLICE();
        EXPECT_EQ(backdrop->Visible != NO, c.visible) << c.textbox << " " << c.script;
        if (c.visible) {
            EXPECT_EQ(GetSpriteSliceData(backdrop)->Record, c.record) << c.textbox << " " << c.script;
        }
    }
    GEN[genTextBoxBackdrop] = GEN[genScriptBackdrop] = 0;
}

TEST_F(MapScreenTest, FollowingAHeroCentresOnItsTile) {
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    HEROW[0].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
    GAM.HERO[0].ID = 0;
    CATS[0].X = 240;
    CATS[0].Y = 180;
    UPDATE_WALKABOUT_SLICES();
    SETMAPXY();  // mode 0 on rank 0
    EXPECT_EQ(MAPX, 240 + 10 - 160);
    EXPECT_EQ(MAPY, 180 + 10 - 100);
}

TEST_F(MapScreenTest, WrappingAndCropping) {
    set_map(30, 20, 1);
    GMAP[gmapEdgeMode] = 1;
    int32_t x = -4, y = 0;
    WRAPXY(x, y, 20);
    EXPECT_EQ(x, 596);
    EXPECT_EQ(CLOSESTWRAPPEDPOS(-5, 320, 400), -5);
    EXPECT_EQ(CLOSESTWRAPPEDPOS(390, 320, 400), -10);
    // A step left from column 0 reads column 29's walls.
    PASS.DATA[29] = 2;  // right wall of (29, 0)
    EXPECT_TRUE(CHECK_WALL_EDGES(0, 0, 3, false, true, false));

    GMAP[gmapEdgeMode] = 0;
    set_map(10, 10, 1);
    XYPAIR pos{184, 0}, xygo{-16, 0};
    EXPECT_TRUE(CROPMOVEMENT(pos, xygo));
    EXPECT_EQ(pos.X, 180);
    EXPECT_EQ(xygo.X, 0);
    MAPSIZETILES = {0, 0};
    x = -33;
    y = 7;
    WRAPXY(x, y, 20);
    CROPPOSITION(x, y, 20);
    EXPECT_EQ(x, -33);
    EXPECT_EQ(y, 7);
}

TEST_F(MapScreenTest, WallsBlockBothSidesAndZone10000IsOneWay) {
    set_map(10, 10, 1);
    PASS.DATA[4 * 10 + 3] = 2;  // right side of (3, 4)
    EXPECT_TRUE(CHECK_WALL_EDGES(3, 4, 1, false, true, false));
    EXPECT_TRUE(CHECK_WALL_EDGES(4, 4, 3, false, true, false));
    EXPECT_FALSE(CHECK_WALL_EDGES(4, 4, 1, false, true, false));
    // Top row of a crop map: the edge blocks, with or without the wall map.
    int32_t xgo = 0, ygo = 20;
    EXPECT_TRUE(WRAPPASS(5, 0, xgo, ygo, false, false));
    EXPECT_EQ(ygo, 0);
    ygo = 20;
    EXPECT_TRUE(WRAPPASS(5, 0, xgo, ygo, false, true));
    ygo = 20;
    EXPECT_FALSE(WRAPPASS(3, 5, xgo, ygo, false, true));
    PASS.DATA[5 * 10 + 3] = 1;  // a top wall, which IGNORE_PASSMAP ignores
    ygo = 20;
    EXPECT_FALSE(WRAPPASS(3, 5, xgo, ygo, false, true));
    // In zone 10000 that top wall is one-way: up and out, not down in.
    EXPECT_TRUE(CHECK_WALL_EDGES(3, 5, 0, false, true, false));
    ASSERT_TRUE(SETZONETILE(ZMAP, 10000, 3, 5));
    EXPECT_FALSE(CHECK_WALL_EDGES(3, 5, 0, false, true, false));
    EXPECT_TRUE(CHECK_WALL_EDGES(3, 4, 2, false, true, false));
    ygo = 20;
    EXPECT_FALSE(WRAPPASS(3, 5, xgo, ygo, false, false));
    EXPECT_EQ(ygo, 20);
    ygo = -20;
    EXPECT_TRUE(WRAPPASS(3, 4, xgo, ygo, false, false));
    EXPECT_EQ(ygo, 0);
}

TEST_F(MapScreenTest, SweepsStopAtWallsAndCorners) {
    set_map(10, 10, 1);
    PASS.DATA[2 * 10 + 2] = 2;  // right side of (2, 2)
    XYPAIR pos;
    EXPECT_EQ(CHECK_WALLMAP_COLLISION({40, 40}, pos, {20, 20}, {5, 0}, false, true), 2);
    EXPECT_EQ(pos, (XYPAIR{40, 40}));
    EXPECT_EQ(CHECK_WALLMAP_COLLISION({40, 40}, pos, {20, 20}, {-5, 0}, false, true), 0);
    EXPECT_EQ(pos, (XYPAIR{35, 40}));

    // Moving down-right from (20, 20) to the corner of tile (2, 2), whose only
    // wall is its top side.
    set_map(10, 10, 1);
    PASS.DATA[2 * 10 + 2] = 1;
    const int32_t corner = CHECK_WALLMAP_COLLISION({20, 20}, pos, {20, 20}, {10, 10}, false, true);
    EXPECT_NE(corner & ~0xFFFFFF, 0);
    EXPECT_EQ(corner & 15, 0);
    EXPECT_EQ(pos, (XYPAIR{20, 20}));
    // The sliding form drops the smaller component (x on a tie) and goes on.
    EXPECT_EQ(SLIDING_WALLMAP_COLLISION({20, 20}, pos, {20, 20}, {10, 12}, false, true, 0) & 15, 0);
    EXPECT_EQ(pos.X, 20);
    EXPECT_GT(pos.Y, 20);
}

TEST_F(MapScreenTest, ABoxMillionsOfTilesTallSweepsAsOneOfTheMapsSize) {
    // A script may give a sweep any size: one wall of a 10 x 10 map must
    // still stop it, and no wall must let it through, without a walk over
    // millions of tiles (a cropped map with open edges; a wrapping one).
    const struct {
        int32_t edge_mode;
        bool walls_over_edges;
    } maps[] = {{0, false}, {MAPEDGEWRAP, true}};
    for (const auto& m : maps) {
        SCOPED_TRACE(m.edge_mode);
        for (bool wall : {true, false}) {
            set_map(10, 10, 1);
            GMAP[gmapEdgeMode] = m.edge_mode;
            if (wall) PASS.DATA[7 * 10 + 2] = 2;  // right side of (2, 7)
            XYPAIR pos;
            const int32_t ret =
                CHECK_WALLMAP_COLLISION({40, -1000000000}, pos, {20, 2000000000}, {5, 0}, false, m.walls_over_edges);
            EXPECT_EQ(ret, wall ? 2 : 0);
            EXPECT_EQ(pos, (XYPAIR{wall ? 40 : 45, -1000000000}));
        }
    }
    GMAP[gmapEdgeMode] = 0;
}

TEST_F(MapScreenTest, DirectionsAndRotation) {
    set_map(10, 10, 1);
    EXPECT_EQ(XYPAIR_DIRECTION_TO({0, 0}, {2, 2}, 9), 9);
    EXPECT_EQ(XYPAIR_DIRECTION_TO({0, 0}, {0, 0}, 7), 7);
    EXPECT_EQ(XYPAIR_DIRECTION_TO({1, 0}, {8, 0}, 0), 1);
    GMAP[gmapEdgeMode] = 1;
    EXPECT_EQ(XYPAIR_DIRECTION_TO({1, 0}, {8, 0}, 0), 3);
    EXPECT_EQ(WALKROTATE(1, -1, 3), 2);
    EXPECT_EQ(WALKROTATE(0, -1, 1), 3);
}

TEST_F(MapScreenTest, CaterpillarSpacingFollowsTheLeadersSpeed) {
    HEROW[0].SPEED = 10;
    EXPECT_EQ(CATINDEX(1), 5);  // bit 41 off: always as at speed 4
    EXPECT_EQ(CATINDEX(3), 15);
    SETPREFBIT(PREF_KEEP_CATERPILLAR_LENGTH, YES);
    // Anchors of speed 5 at 0, 4, 8, 12 move to 0, 2, 4, 6 at speed 10.
    HEROW[0].SPEED = 5;
    for (int i = 0; i < CATS_ENTRIES; i++) CATS[i].X = 1000 + i;
    CATS[0].X = 0;
    CATS[4].X = 40;
    CATS[8].X = 80;
    CATS[12].X = 120;
    CHANGE_HERO_SPEED(0, 10);
    EXPECT_EQ(CATS[0].X, 0);
    EXPECT_EQ(CATS[2].X, 40);
    EXPECT_EQ(CATS[4].X, 80);
    EXPECT_EQ(CATS[6].X, 120);
    EXPECT_EQ(CATS[1].X, 20);
    EXPECT_EQ(CATS[3].X, 60);
    EXPECT_EQ(HEROX(1), 40);

    // An old speed of 0 acts as 1 (followers 20 entries apart).
    for (CATERPILLARHISTORY& c : CATS) c = {};
    CATS[20].X = 77;
    HEROW[0].SPEED = 3;
    INTERPOLATECAT(0);
    EXPECT_EQ(CATS[7].X, 77);  // speed 3's anchors: 0, 7, 13, 20
    HEROW[0].SPEED = 0;
    EXPECT_EQ(CATLEADERSPEED(), 1);

    HEROW[0].SPEED = 1;
    for (CATERPILLARHISTORY& c : CATS) c = {};
    RESETCATERPILLAR_FOR_ONE_HERO(3, 9, 8);
    for (int i = 0; i < 60; i++) EXPECT_EQ(CATS[i].X, 0) << i;
    EXPECT_EQ(CATS[60].X, 9);
    EXPECT_EQ(CATS[60].Y, 8);

    // Anchors from a save at opposite ends of the 32-bit range (speed 4,
    // anchors 5 apart): the steps of the rule, taken in 64 bits; a step
    // that rounds past the range's end stops there.
    HEROW[0].SPEED = 4;
    SETPREFBIT(PREF_KEEP_CATERPILLAR_LENGTH, NO);
    for (CATERPILLARHISTORY& c : CATS) c = {};
    CATS[5] = {INT32_MAX, INT32_MIN, 0, 2};
    CATS[10] = {INT32_MIN, INT32_MAX, 0, 3};
    CATS[15].X = INT32_MAX - 3;
    CATS[20].X = INT32_MAX;
    INTERPOLATECAT(-1);
    // (2147483647 - 0) / 5 = 429496729.4 and -2147483648 / 5 = -429496729.6.
    EXPECT_EQ(CATS[4].X, 4 * 429496729);
    EXPECT_EQ(CATS[4].Y, 4 * -429496730);
    // Between the two ends: (2^32 - 1) / 5 = 858993459 exactly, each way.
    EXPECT_EQ(CATS[6].X, INT32_MAX - 858993459);
    EXPECT_EQ(CATS[9].X, INT32_MAX - 4LL * 858993459);
    EXPECT_EQ(CATS[9].Y, INT32_MIN + 4LL * 858993459);
    EXPECT_EQ(CATS[9].D, 2);
    // 3 / 5 rounds to 1: the fourth step would pass the end.
    EXPECT_EQ(CATS[18].X, INT32_MAX);
    EXPECT_EQ(CATS[19].X, INT32_MAX);
    EXPECT_EQ(CATS[16].X, INT32_MAX - 2);

    CATS[0].X = 39;
    EXPECT_EQ(HEROTX(0), 1);
    CATS[0].X = 40;
    EXPECT_EQ(HEROTX(0), 2);
}

// A save, a script or the free camera can leave a walker or the camera
// anywhere in the 32-bit range. Differences are exact; a screen position
// too far for the range is held at its end, so that a walker that far away
// is off screen and never wraps round onto it.
TEST_F(MapScreenTest, WalkersAndTheCameraMeetAtTheEndsOfTheRange) {
    set_map(30, 20, 1);  // 600 x 400 pixels
    struct Framed {
        XYPAIR pos, camera, want;
        bool on_screen;
    };
    const Framed cropped[] = {
        {{240, 180}, {90, 80}, {150, 100}, true},
        {{INT_MIN, INT_MIN}, {30, 30}, {INT_MIN, INT_MIN}, false},
        {{INT_MAX, INT_MAX}, {-30, -30}, {INT_MAX, INT_MAX}, false},
        // 32 bits would wrap this one round to (106, 106).
        {{INT_MIN + 5, INT_MIN + 5}, {INT_MAX - 100, INT_MAX - 100}, {INT_MIN, INT_MIN}, false},
        {{INT_MAX, INT_MAX}, {INT_MAX - 100, INT_MAX - 60}, {100, 60}, true},
        {{INT_MIN, INT_MAX}, {INT_MIN, INT_MAX - 19}, {0, 19}, true},
    };
    for (const Framed& c : cropped) {
        MAPX = c.camera.X;
        MAPY = c.camera.Y;
        XYPAIR screen;
        EXPECT_EQ(FRAMEWALKABOUT(c.pos, screen, {600, 400}, MAPEDGECROP, 0), c.on_screen) << STR(c.pos);
        EXPECT_EQ(screen, c.want) << STR(c.pos) << " from " << STR(c.camera) << ": " << STR(screen);
    }
    // On a wrapping map the copy nearest the screen, from the exact
    // difference: INT_MIN - 30 = -2147483678, which is -278 (so 322) modulo
    // 600, where the 32-bit wrap would give 218.
    MAPX = 30;
    MAPY = 0;
    XYPAIR screen;
    FRAMEWALKABOUT({INT_MIN, 0}, screen, {600, 400}, MAPEDGEWRAP, -1);
    EXPECT_EQ(screen.X, 322);
    // -4294967295 is -495, so 105, modulo 600 (wrapped to 32 bits it is 1).
    EXPECT_EQ(CLOSESTWRAPPEDPOS(int64_t{INT_MIN} - INT_MAX, 320, 600), 105);

    // Touching: a 32-bit difference of the two ends is 1.
    EXPECT_FALSE(WRAPTOUCH({INT_MIN, 0}, {INT_MAX, 0}, 20));
    EXPECT_TRUE(WRAPTOUCH({INT_MAX, INT_MIN}, {INT_MAX - 20, INT_MIN + 20}, 20));
    EXPECT_EQ(XYPAIR_DIRECTION_TO({INT_MIN, 0}, {INT_MAX, 0}, 9), 1);
    EXPECT_EQ(XYPAIR_DIRECTION_TO({0, INT_MAX}, {0, INT_MIN}, 9), 0);
    EXPECT_FALSE(WRAPCOLLISION({INT_MIN, 0}, {20, 0}, {INT_MAX, 0}, {0, 0}));
    EXPECT_TRUE(WRAPCOLLISION({INT_MIN, INT_MAX}, {0, -20}, {INT_MIN, INT_MAX}, {0, -20}));
    GMAP[gmapEdgeMode] = MAPEDGEWRAP;
    // -4294967290 is -10 modulo the 580 of a touch's wrapped distance.
    EXPECT_TRUE(WRAPTOUCH({INT_MIN + 5, 0}, {INT_MAX, 0}, 20));
    GMAP[gmapEdgeMode] = MAPEDGECROP;

    // Steps and the free camera stop at the ends.
    int32_t x = INT_MAX, y = INT_MIN;
    AHEADXY(x, y, 1, 4);
    AHEADXY(x, y, 0, 4);
    EXPECT_EQ(x, INT_MAX);
    EXPECT_EQ(y, INT_MIN);
    int32_t go = INT_MIN, coord = INT_MAX;
    step_axis(go, coord, 4);
    EXPECT_EQ(go, INT_MIN + 4);
    EXPECT_EQ(coord, INT_MAX);

    // A wrapping map's camera centre is wrapped from the exact position:
    // INT_MAX + 160 is 407 modulo 600, INT_MIN + 100 is 52 modulo 400.
    SETUPGAMESLICES();  // the view is the root: 320 x 200
    GMAP[gmapEdgeMode] = MAPEDGEWRAP;
    x = INT_MAX;
    y = INT_MIN;
    LIMITCAMERA(x, y);
    EXPECT_EQ(x, 407 - 160);
    EXPECT_EQ(y, 52 - 100);
}

// Following a leader at the ends of the range where nothing limits the
// camera: the camera stops at the range's end, the leader's slice is drawn
// where the camera then sees it, and the next frames keep both there.
TEST_F(MapScreenTest, TheCameraFollowsALeaderToTheEndOfTheRangeAndStays) {
    SETUPGAMESLICES();
    REFRESH_MAP_SLICE();
    GMAP[gmapEdgeMode] = MAPEDGEDEFAULTTILE;
    HEROW[0].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
    GAM.HERO[0].ID = 0;
    CATS[0].X = INT_MIN;
    CATS[0].Y = INT_MAX;
    MAPX = 30;
    MAPY = 30;
    for (int frame = 0; frame < 3; frame++) {
        DISPLAYALL();
        // The centre would be INT_MIN + 10 - 160, beyond the range; the
        // vertical one, INT_MAX + 10 - 100, is inside it.
        EXPECT_EQ(MAPX, INT_MIN) << frame;
        EXPECT_EQ(MAPY, INT_MAX - 90) << frame;
        RefreshSliceScreenPos(HEROW[0].SL);
        EXPECT_EQ(HEROW[0].SL->ScreenX, 0) << frame;
        EXPECT_EQ(HEROW[0].SL->ScreenY, 90) << frame;
    }
}

}  // namespace
