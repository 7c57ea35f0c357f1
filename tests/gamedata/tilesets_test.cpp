// The tilesets of a map's layers, the ".tap" animation patterns and their
// ticks, animated tile numbers, the edge mode and PLAYSONGNUM. Tileset pages
// and ".tap" records are written from their layouts.
#include "gamedata/tilesets.h"

#include <gtest/gtest.h>

#include <array>

#include "backends/audiofile.h"
#include "backends/music_sdl.h"
#include "gamedata/mapdata_testing.h"
#include "gamedata/mapseams.h"
#include "graphics/frame.h"
#include "support/audio.h"
#include "support/fixture_game.h"
#include "support/reports.h"
#include "support/scoped.h"

using namespace qeltest;

// PLAYSONGNUM starts the mixer, which keeps a few bytes past its shut-down.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer finds this function by its exact C name. Each line of the string drops leak
    // reports whose stack passes through a matching library, so other leaks still fail the run.
    return "leak:libSDL_mixer-1.2.so\nleak:libSDL-1.2.so\n";
}

namespace {

using Tap = std::array<int16_t, 40>;

// A pattern at word 0 (pattern 0) or 20 (pattern 1) of a ".tap" record.
void set_pattern(Tap& rec, int pattern, int16_t first_tile, int16_t disable_tag,
                 std::vector<std::pair<int16_t, int16_t>> steps) {
    // A pattern takes 20 words: first tile, disabling tag, nine op codes and then nine arguments.
    // Step i has its code at p + 2 + i and its argument at p + 11 + i, so more than nine steps
    // would run into the arguments. Words of steps not given keep what the record held.
    const int p = 20 * pattern;
    rec[p] = first_tile;
    rec[p + 1] = disable_tag;
    for (size_t i = 0; i < steps.size(); ++i) {
        rec[p + 2 + i] = steps[i].first;
        rec[p + 11 + i] = steps[i].second;
    }
}

int32_t tastuf_of(const Tap& rec, int32_t (&out)[41]) {
    // The record has 40 words but the array 41, so the last entry is set to zero instead of being
    // read from past the record.
    for (int i = 0; i < 41; ++i) out[i] = i < 40 ? rec[i] : 0;
    return 0;
}

// Every tag above 1 holds when it is in this set.
std::vector<int32_t>& tags_on() {
    // The set lives outside the fixture because the hook is a plain function with no access to it.
    // It outlasts a test, so SetUp empties it.
    static std::vector<int32_t> on;
    return on;
}
bool fake_istag(int32_t tag) {
    // A negative tag asks for the opposite: with 7 in the set, 7 gives true and -7 gives false.
    const bool on = std::find(tags_on().begin(), tags_on().end(), tag < 0 ? -tag : tag) != tags_on().end();
    return tag < 0 ? !on : on;
}

// Fixture with a small game on disk: eight one-colour tilesets, six animation records and a tag
// check the tests control. saved_hooks is built before SetUp puts fake_istag into the global
// hooks, so it sees them as they were.
class Tilesets : public ::testing::Test {
  protected:
    FixtureGame game;
    OpenFixtureGame open;
    ReportCatcher reports;
    // The pointers start as null, which marks a layer without a tileset.
    std::array<TILESETDATA*, 16> layers{};
    qeltest::ScopedHooks<MapDataHooks> saved_hooks{mapdata_hooks};

    void SetUp() override {
        tags_on().clear();
        mapdata_hooks.istag = fake_istag;
        // Tileset pages of one colour each: tileset n is colour 10 * (n + 1).
        std::vector<uint8_t> til;
        for (int n = 0; n < 8; ++n) til.insert(til.end(), 64000, static_cast<uint8_t>(10 * (n + 1)));
        game.put(game.lump_name("til"), til);
        std::vector<Tap> taps(6, Tap{});
        // The first tile doubles as a label that shows which record was loaded. Tileset 1 is the
        // exception: the next line gives it 16 and the one real animation: right 1, wait 2, left
        // 1, wait 2, end.
        for (int n = 0; n < 6; ++n) taps[n][0] = static_cast<int16_t>(n);  // first tile = n
        set_pattern(taps[1], 0, 16, 0, {{3, 1}, {5, 2}, {4, 1}, {5, 2}, {0, 0}});
        put_tile_animations(game, taps);
        // The lumps are written before the game is opened, so the tests find them in place.
        open.open(game);
    }
    void TearDown() override {
        UNLOADMAPTILESETS(layers);
    }
    // A page has a single colour, so its first pixel identifies the tileset. A missing record or
    // strip gives -1, which matches no page.
    static int colour(const TILESETDATA* t) { return t && t->SPR ? t->SPR->image[0] : -1; }
};

TEST_F(Tilesets, EachLayersWordNamesItsTileset) {
    // A layer's word is 0 for the map's default or the tileset's number plus one, so 5 means
    // tileset 4 and 1 means tileset 0. Words left at zero here fall back to tileset 3 from word 0.
    std::vector<int32_t> gmap(379, 0);
    gmap[0] = 3;     // the map's default tileset
    gmap[22] = 0;    // layer 0: the default
    gmap[23] = 5;    // layer 1: tileset 4
    gmap[24] = 1;    // layer 2: tileset 0
    gmap[26] = 6;    // layer 3: tileset 5
    gmap[30] = 2;    // layer 7
    gmap[370] = 3;   // layer 8
    gmap[377] = 4;   // layer 15
    LOADMAPTILESETS(layers, gmap, true);
    const int want[16] = {3, 4, 0, 5, 3, 3, 3, 1, 2, 3, 3, 3, 3, 3, 3, 3};
    for (int l = 0; l < 16; ++l) {
        ASSERT_NE(layers[l], nullptr) << l;
        EXPECT_EQ(layers[l]->NUM, want[l]) << l;
        EXPECT_EQ(colour(layers[l]), 10 * (want[l] + 1)) << l;
        EXPECT_EQ(layers[l]->TASTUF[0], want[l] == 1 ? 16 : want[l]) << "the .tap record of layer " << l;
    }
    EXPECT_NE(layers[0], layers[4]) << "every layer has its own record";
    EXPECT_EQ(layers[0]->SPR, layers[4]->SPR) << "one strip from the sprite cache";

    // The words come in three runs: 22 to 24 for layers 0 to 2, 26 to 30 for layers 3 to 7, and
    // 370 to 377 for layers 8 to 15. Word 25 belongs to no layer.
    const int expected_word[16] = {22, 23, 24, 26, 27, 28, 29, 30, 370, 371, 372, 373, 374, 375, 376, 377};
    for (int l = 0; l < 16; ++l) EXPECT_EQ(LAYER_TILESET_INDEX(l), expected_word[l]);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    // A bad layer number is reported and answered with 0, which is the word of the map's default
    // tileset.
    EXPECT_EQ(LAYER_TILESET_INDEX(16), 0);
    EXPECT_EQ(reports.logged("(BUG) ERROR: layer_tileset_index: Bad map layer 16"), 1);
    EXPECT_EQ(LAYER_TILESET_INDEX(-1), 0);
    EXPECT_EQ(reports.logged("layer_tileset_index: Bad map layer -1"), 1);

    reports.clear();
    MAPTILESETSPRINT(layers);
    EXPECT_EQ(reports.logged("1: 4"), 1);
    // Unloading also clears the caller's pointer, which the printout then shows as NULL.
    UNLOADTILESETDATA(layers[1]);
    EXPECT_EQ(layers[1], nullptr);
    MAPTILESETSPRINT(layers);
    EXPECT_EQ(reports.logged("1: NULL"), 1);
}

TEST_F(Tilesets, LoadingTheSameTilesetAgainKeepsItsState) {
    LOADTILESETDATA(layers, 0, 1);
    TILESETDATA* first = layers[0];
    // One tick moves the animation off its start. Without it a kept state and a fresh one would
    // look alike.
    CYCLETILE(first->ANIM, first->TASTUF);
    EXPECT_EQ(first->ANIM[0].CYCLE, 1);
    LOADTILESETDATA(layers, 0, 1);
    EXPECT_EQ(layers[0], first);
    EXPECT_EQ(layers[0]->ANIM[0].CYCLE, 1);
    // A different tileset number does replace the state, so CYCLE is back at 0.
    LOADTILESETDATA(layers, 0, 2);
    EXPECT_EQ(layers[0]->NUM, 2);
    EXPECT_EQ(layers[0]->ANIM[0].CYCLE, 0);
}

TEST_F(Tilesets, ALayerTakingAnotherLayersTilesetAnimatesInStep) {
    LOADTILESETDATA(layers, 0, 1);
    LOADTILESETDATA(layers, 1, 2);
    ANIMATETILESETS(layers);
    ANIMATETILESETS(layers);
    ANIMATETILESETS(layers);
    LOADTILESETDATA(layers, 2, 1);
    // After three ticks the pattern has moved right and back left, so CYCLE is 0 again, as in a
    // fresh record. PT and SKIP are compared as well to tell joining in step from starting over.
    EXPECT_EQ(layers[2]->ANIM[0].CYCLE, layers[0]->ANIM[0].CYCLE);
    EXPECT_EQ(layers[2]->ANIM[0].PT, layers[0]->ANIM[0].PT);
    EXPECT_EQ(layers[2]->ANIM[0].SKIP, layers[0]->ANIM[0].SKIP);
    // The pattern repeats after four ticks, so twelve ticks cover three full rounds.
    for (int tick = 0; tick < 12; ++tick) {
        ANIMATETILESETS(layers);
        ASSERT_EQ(layers[2]->ANIM[0].CYCLE, layers[0]->ANIM[0].CYCLE) << tick;
        ASSERT_EQ(layers[2]->ANIM[0].PT, layers[0]->ANIM[0].PT) << tick;
    }

    // LOADMAPTILESETS with resetanimations starts them all again.
    std::vector<int32_t> gmap(379, 0);
    gmap[0] = 1;
    LOADMAPTILESETS(std::span(layers.data(), 3), gmap, false);
    // Layer 1 held tileset 2 until now. Its word is 0, so it takes the map's default, tileset 1.
    EXPECT_EQ(layers[1]->NUM, 1);
    LOADMAPTILESETS(std::span(layers.data(), 3), gmap, true);
    for (int l = 0; l < 3; ++l) EXPECT_EQ(layers[l]->ANIM[0].PT, 0);
}

TEST_F(Tilesets, ARecordTwiceInTheArrayAdvancesOnce) {
    LOADTILESETDATA(layers, 0, 1);
    TILESETDATA* shared[3] = {layers[0], layers[0], nullptr};
    ANIMATETILESETS(shared);
    EXPECT_EQ(layers[0]->ANIM[0].CYCLE, 1);
    // The first tick moves right and sets the wait to 2. A second advance in the same call would
    // already have counted it down to 1.
    EXPECT_EQ(layers[0]->ANIM[0].SKIP, 2);
}

TEST_F(Tilesets, StepsRunUntilAWaitAndAtMostTenATick) {
    struct Case {
        const char* what;
        std::vector<std::pair<int16_t, int16_t>> steps;
        std::vector<int32_t> cycles;  // CYCLE after ticks 1, 2, ...
    };
    // Nine steps fill the pattern and leave no room for an end. After the ninth the first follows
    // again, so the limit of ten steps gives 10 tiles a tick.
    const std::vector<std::pair<int16_t, int16_t>> nine_right(9, {3, 1});
    // Right and left move by 1 tile, down and up by 16, so down 2 and up 1 give 32 - 16 = 16. An
    // end sets CYCLE to 0 and goes back to the first step without closing the tick, which is why
    // the first case shows 1 again at tick 5. Left 3 with an end runs five times within the ten
    // steps and stops on an end, at 0.
    const Case cases[] = {
        {"right, wait 2, left, wait 2, end", {{3, 1}, {5, 2}, {4, 1}, {5, 2}, {0, 0}},
         {1, 1, 0, 0, 1, 1, 0, 0}},
        {"nine steps right", nine_right, {10, 20, 30}},
        {"down 2, up 1, wait 1, end", {{2, 2}, {1, 1}, {5, 1}, {0, 0}}, {16, 16, 16, 16}},
        {"empty", {}, {0, 0, 0}},
        {"unknown op codes only step", {{9, 5}, {3, 1}, {5, 1}, {0, 0}}, {1, 1, 1}},
        {"left 3 then end at once", {{4, 3}, {0, 0}}, {0, 0}},
    };
    for (const Case& c : cases) {
        Tap rec{};
        // The steps go into pattern 1 while pattern 0 stays empty, so the check on st[0] shows
        // that the two do not mix.
        set_pattern(rec, 1, 0, 0, c.steps);
        int32_t tastuf[41];
        tastuf_of(rec, tastuf);
        TILEANIMSTATE st[2];
        for (size_t t = 0; t < c.cycles.size(); ++t) {
            CYCLETILE(st, tastuf);
            EXPECT_EQ(st[1].CYCLE, c.cycles[t]) << c.what << ", tick " << t + 1;
            EXPECT_EQ(st[0].CYCLE, 0) << c.what;
        }
    }
    Tap rec{};
    int32_t tastuf[41];
    tastuf_of(rec, tastuf);
    EXPECT_TRUE(TILE_ANIM_IS_EMPTY(0, tastuf));
    set_pattern(rec, 0, 0, 0, {{3, 1}});
    tastuf_of(rec, tastuf);
    EXPECT_FALSE(TILE_ANIM_IS_EMPTY(0, tastuf));
    // Filling pattern 0 does not make pattern 1 count as filled.
    EXPECT_TRUE(TILE_ANIM_IS_EMPTY(1, tastuf));
}

TEST_F(Tilesets, TagsStopAPatternOrSendItBack) {
    Tap rec{};
    // Pattern 0 is stopped while tag 7 is on. Pattern 1 has no such tag, but its second step lets
    // it go on only while tag 8 holds.
    set_pattern(rec, 0, 0, 7, {{3, 1}, {5, 3}, {0, 0}});
    set_pattern(rec, 1, 0, 0, {{3, 1}, {6, 8}, {3, 5}, {5, 1}, {0, 0}});
    int32_t tastuf[41];
    tastuf_of(rec, tastuf);
    TILEANIMSTATE st[2];
    CYCLETILE(st, tastuf);
    EXPECT_EQ(st[0].CYCLE, 1);
    EXPECT_EQ(st[0].SKIP, 3);
    // Tag 8 is off: the "if tag" step sends pattern 1 back to the start.
    EXPECT_EQ(st[1].CYCLE, 0);
    EXPECT_EQ(st[1].PT, 0) << "ten steps: right, back, right, back, ..., back";

    tags_on() = {7, 8};
    const TILEANIMSTATE held = st[0];
    // Each of the four ticks finishes the wait of 1, passes the end and plays the pattern again
    // from 0, so CYCLE stands at 6 and does not add up.
    for (int t = 0; t < 4; ++t) CYCLETILE(st, tastuf);
    EXPECT_EQ(st[0].SKIP, held.SKIP) << "a disabled pattern does not count down";
    EXPECT_EQ(st[0].CYCLE, held.CYCLE);
    EXPECT_EQ(st[0].PT, held.PT);
    EXPECT_EQ(st[1].CYCLE, 6) << "tag 8 holds now: right 1, then right 5 after the check";

    // Without map mode's tags every tag is off, so "not tag n" holds.
    mapdata_hooks.istag = nullptr;
    // Apart from tag 0, each call passes the opposite of the result it expects, which shows that
    // the second argument does not decide those tags. Tag 0 gives back the true it was passed.
    EXPECT_FALSE(MAP_ISTAG(7, true));
    EXPECT_TRUE(MAP_ISTAG(-7, false));
    EXPECT_TRUE(MAP_ISTAG(0, true));
    EXPECT_FALSE(MAP_ISTAG(1, true));
    EXPECT_TRUE(MAP_ISTAG(-1, false));
}

TEST_F(Tilesets, AnimatedTileNumbers) {
    // Tiles 160 to 207 show pattern 0 and 208 to 255 pattern 1, 48 tiles each. Lower numbers are
    // plain tiles and give -1.
    const std::pair<int, int> patterns[] = {{159, -1}, {160, 0}, {207, 0}, {208, 1}, {255, 1}, {0, -1}};
    for (auto [tile, want] : patterns) EXPECT_EQ(TILE_ANIM_PATTERN_NUMBER(tile), want) << tile;

    Tap rec{};
    rec[0] = 48;
    rec[20] = 100;
    int32_t tastuf[41];
    tastuf_of(rec, tastuf);
    struct Case {
        int tile, pattern, animated;
    };
    // The offset within the 48 is added to the pattern's first tile: 170 - 160 + 48 = 58, and 255
    // - 208 + 100 = 147.
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(170, tastuf), 58);
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(208, tastuf), 100);
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(255, tastuf), 147);
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(12, tastuf), 12);
    // Pattern 0 covers plain tiles 48 to 95, so 58 becomes 58 - 48 + 160 = 170 and 96 gives -1. An
    // animated number is first turned back into its plain tile: 209 is tile 101 and returns as 209
    // through pattern 1, while 170 is tile 58, outside that pattern's 100 to 147. Pattern -1 asks
    // for the plain tile.
    const Case cases[] = {
        {58, 0, 170}, {100, 0, -1}, {48, 0, 160}, {95, 0, 207}, {96, 0, -1}, {47, 0, -1},
        {100, 1, 208}, {147, 1, 255}, {170, 1, -1}, {170, -1, 58}, {30, -1, 30}, {209, 1, 209},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TILE_ANIM_ANIMATE_TILE(c.tile, c.pattern, tastuf), c.animated)
            << c.tile << " through " << c.pattern;

    // Without a ".tap" record the animated numbers show the tile at their offset.
    int32_t none[41] = {};
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(160, none), 0);
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(209, none), 1);
    // A first tile whose 48 run past 159 wraps as the map drawing does.
    rec[20] = 130;
    tastuf_of(rec, tastuf);
    // 130 + 47 = 177 is past the 160 plain tiles and wraps to 17.
    EXPECT_EQ(TILE_ANIM_DEANIMATE_TILE(255, tastuf), (130 + 47) % 160);
}

TEST_F(Tilesets, AnimationPatternsAreReadAndWrittenPerTileset) {
    int32_t tastuf[41];
    LOAD_TILE_ANIMS(1, tastuf);
    EXPECT_EQ(tastuf[0], 16);
    EXPECT_EQ(tastuf[2], 3);
    // Word 12 is the argument of the second step, the wait of 2, and word 2 is the code of the
    // first.
    EXPECT_EQ(tastuf[12], 2);
    LOAD_TILE_ANIMS(50, tastuf);  // past the lump: zeros
    EXPECT_EQ(tastuf[0], 0);
    // Word 21 is the disabling tag of pattern 1, the second word of the record's second half.
    tastuf[21] = 9;
    SAVE_TILE_ANIMS(7, tastuf);
    int32_t back[41];
    LOAD_TILE_ANIMS(7, back);
    EXPECT_EQ(back[21], 9);
    // The file had six records. Saving number 7 makes it eight records of 80 bytes, so the gap at
    // number 6 is filled too.
    EXPECT_EQ(read_file(GAME + ".tap").size(), 8u * 80);

    // Reloading takes the changed record into every layer and restarts it.
    std::vector<int32_t> gmap(379, 0);
    gmap[0] = 7;
    LOADMAPTILESETS(std::span(layers.data(), 2), gmap, true);
    // The state is moved by hand so that the restart after reloading can be seen.
    layers[0]->ANIM[1].CYCLE = 4;
    back[22] = 3;
    SAVE_TILE_ANIMS(7, back);
    RELOADTILEANIMATIONS(std::span(layers.data(), 2), gmap);
    EXPECT_EQ(layers[0]->TASTUF[22], 3);
    EXPECT_EQ(layers[1]->TASTUF[22], 3);
    EXPECT_EQ(layers[0]->ANIM[1].CYCLE, 0);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    // The third layer was never loaded. Its null pointer is reported by layer number instead of
    // being followed.
    RELOADTILEANIMATIONS(std::span(layers.data(), 3), gmap);
    EXPECT_EQ(reports.logged("reloadtileanimations: layer 2 has no tileset"), 1);
}

TEST_F(Tilesets, TheEdgeModeSetsWhatLiesOutside) {
    struct Case {
        int mode;
        bool wrap_crop;
        int before, want;
    };
    // Mode 0 uses the tile from word 6 unless the caller asks for wrap_crop, mode 1 gives -1 and
    // mode 2 uses the tile in both cases. Other modes leave the value alone, and 33 is neither 7
    // nor -1, so an untouched value can be told apart.
    const Case cases[] = {
        {0, false, 33, 7}, {0, true, 33, -1}, {1, false, 33, -1}, {1, true, 33, -1},
        {2, false, 33, 7}, {2, true, 33, 7},  {3, false, 33, 33}, {-1, true, 33, 33},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> gmap(379, 0);
        gmap[5] = c.mode;
        gmap[6] = 7;
        SETOUTSIDE(c.before);
        SET_MAP_EDGE_DRAW_MODE(gmap, c.wrap_crop);
        EXPECT_EQ(BORDERTILE, c.want) << "mode " << c.mode << " wrap " << c.wrap_crop;
    }
    // BORDERTILE outlives the test, so it is put back to -1 for those that follow.
    SETOUTSIDE(-1);
}

TEST(PlaySongNum, PlaysASongThatExistsAndOtherwiseKeepsTheMusic) {
    // SDL reads the driver name when audio starts, so it must be set before SETUPMUSIC. The dummy
    // driver needs no sound hardware.
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
    AudioSandbox audio;
    FixtureGame game;
    // An old BAM song under its legacy name, GAME + ".2".
    Bytes bam;
    bam.str("CBMF").u8(0x10).u8(60).u8(0xA0).u8(0x20).u8(0x00).u8(0x00);
    game.put(game.lump_name("2"), bam.data());
    OpenFixtureGame open;
    open.open(game);
    SETUPMUSIC();
    PLAYSONGNUM(2);
    ASSERT_NE(MUSIC_SONG, nullptr) << audio.log().log();
    const auto* playing = MUSIC_SONG;
    PLAYSONGNUM(5);
    // No lump was written for song 5. The unchanged pointer shows that the current song was
    // neither stopped nor loaded anew.
    EXPECT_EQ(MUSIC_SONG, playing);
    LOADSONG("");
}

}  // namespace
