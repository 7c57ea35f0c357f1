// The real program plays a fixture game whose new-game script builds a screen
// of slices (rectangles, a child aligned in its padded parent, a hidden
// rectangle, a text, a flipped walkabout frame, a grid of two filling
// rectangles) and glides one more rectangle; every checkpoint from the first
// that shows them is compared with the picture a short script
// (draw_slice_scene.py) draws from the script's numbers and the fixture's
// bytes alone.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/pal_lump.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

// Runs the real player on a generated game and checks its screen pixel by pixel against pictures
// made outside it. One Numbers value feeds both sides: script_of turns it into script commands,
// which slice_game packs into a game folder with graphics and a map, and expected_picture writes
// the same values as JSON for the Python drawing script. The test makes one picture for each step
// of the glide and matches the saved checkpoints with them in file order. A shape, colour or
// position added to the script therefore has to reach the JSON too, or no checkpoint will match.
constexpr int16_t NEW_GAME_SCRIPT = 1;
// The whole tileset is filled with this colour, so the map behind the slices is flat. It has to
// differ from a's background, 5, because the test finds the first checkpoint that shows a by that
// colour.
constexpr uint8_t MAP_COLOUR = 100;
// Both sides use these: the frame number goes to setspriteframe and also picks the pixels written
// to the JSON, and palette 2 is the third entry slice_game puts into the palette lump.
constexpr int32_t SPRITE_FRAME = 3, SPRITE_PALETTE = 2;

// The script's numbers.
struct Numbers {
    // a covers x 20 to 119 and y 30 to 69. With 4 pixels of right padding, the right-aligned b, 30
    // wide, spans x 86 to 115; centred in the height of 40, its 10 rows start at y 45.
    int a[5] = {20, 30, 100, 40, 5};  // x, y, w, h, background
    int b[3] = {30, 10, 6};           // w, h, background
    int a_right_padding = 4;
    int text_x = 20, text_y = 90, text_colour = 15;
    int sprite_x = 200, sprite_y = 120;
    // Two columns share the width of 40, so each filling rectangle grows from 5 by 5 to 20 by 10.
    int grid[5] = {200, 20, 40, 10, 2};  // x, y, w, h, columns
    int cells[2] = {8, 9};
    int c[5] = {0, 150, 10, 10, 7};
    // 50 pixels in 5 ticks is 10 a tick. Keep c_move a multiple of c_ticks, as the expected
    // positions come from an integer division; the final checks and the failure text also count on
    // five steps of 10.
    int c_move = 50, c_ticks = 5;
};

// Called by slice_game and again by expected_picture, so it has to give the same bytes for the
// same number. With clear, each pixel becomes 0; set 0 is made this way, and as the JSON has no
// entry for it, visible pixels from it would spoil the match.
FixtureSpriteSet walkabout_set(int32_t number, bool clear) {
    FixtureSpriteSet set = fixture_pattern_set(number, 8, 20, 20);
    if (clear)
        for (auto& frame : set.frames) std::fill(frame.begin(), frame.end(), 0);
    set.frameids.assign(std::begin(qeltest::WALKABOUT_FRAME_IDS), std::end(qeltest::WALKABOUT_FRAME_IDS));
    return set;
}
Pal16Colours sprite_palette() {
    Pal16Colours pal{};
    // Gives 150, 155 and so on up to 225, which fits a byte and stays apart from the colours of
    // the map, the text and the rectangles.
    for (int i = 0; i < 16; i++) pal[i] = static_cast<uint8_t>(150 + 5 * i);
    return pal;
}

// The locals of the script's handles.
enum Local : int32_t { A, B, HIDDEN, TEXT, SPRITE, GRID, CELL, C, LOCALS };

// Lists the commands in running order. The test counts on everything up to movesliceby taking
// effect together: the first checkpoint that shows a must already show c at 10.
ScriptNode script_of(const Numbers& n) {
    const auto h = [](Local l) { return local(l); };
    const auto set = [](Local l, ScriptNode v) { return setvar(local_var(l), std::move(v)); };
    // The hidden rectangle has no entry in the JSON, so the match breaks if it is drawn. String 0
    // is filled before setslicetext uses it, and its offset is worked out from the list {"Hi"},
    // which must equal file.strings in slice_game.
    std::vector<ScriptNode> s = {
        set(A, cmd(370, {num(n.a[2]), num(n.a[3]), num(-1)})),  // createrect
        cmd(324, {h(A), num(n.a[0]), num(n.a[1])}),             // placesprite
        cmd(381, {h(A), num(-2)}),                              // setrectborder
        cmd(379, {h(A), num(n.a[4])}),                          // setrectbgcol
        cmd(398, {h(A), num(n.a_right_padding)}),               // setrightpadding
        set(B, cmd(370, {num(n.b[0]), num(n.b[1]), num(-1)})),
        cmd(365, {h(B), h(A)}),                                 // setparent
        cmd(354, {h(B), num(2)}),                               // sethorizalign right
        cmd(355, {h(B), num(1)}),                               // setvertalign middle
        cmd(356, {h(B), num(2)}),                               // sethorizanchor
        cmd(357, {h(B), num(1)}),                               // setvertanchor
        cmd(379, {h(B), num(n.b[2])}),
        set(HIDDEN, cmd(370, {num(60), num(60), num(3)})),
        cmd(324, {h(HIDDEN), num(120), num(60)}),
        cmd(417, {h(HIDDEN), num(0)}),                          // setslicevisible
        set(TEXT, cmd(421)),                                    // createtext
        cmd(251, {num(0), num(string_offset({"Hi"}, 0))}),      // $0 = "Hi"
        cmd(422, {h(TEXT), num(0)}),                            // setslicetext
        cmd(424, {h(TEXT), num(n.text_colour)}),                // settextcolor
        cmd(431, {h(TEXT), num(0)}),                            // setoutline
        cmd(324, {h(TEXT), num(n.text_x), num(n.text_y)}),
        set(SPRITE, cmd(329, {num(1), num(SPRITE_PALETTE)})),   // loadwalkaboutsprite
        cmd(328, {h(SPRITE), num(SPRITE_FRAME)}),               // setspriteframe
        cmd(388, {h(SPRITE), num(1)}),                          // horizflipsprite
        cmd(324, {h(SPRITE), num(n.sprite_x), num(n.sprite_y)}),
        set(GRID, cmd(453, {num(n.grid[2]), num(n.grid[3]), num(1), num(n.grid[4])})),  // creategrid
        cmd(324, {h(GRID), num(n.grid[0]), num(n.grid[1])}),
    };
    // CELL is overwritten on the second pass; the first rectangle stays in the tree under the
    // grid, and its handle is not needed again.
    for (int bg : n.cells) {
        s.push_back(set(CELL, cmd(370, {num(5), num(5), num(-1)})));
        s.push_back(cmd(379, {h(CELL), num(bg)}));
        // The parenting order follows n.cells, the order in which the JSON lists the cells.
        s.push_back(cmd(365, {h(CELL), h(GRID)}));
        s.push_back(cmd(400, {h(CELL), num(1)}));  // fillparent
    }
    const std::vector<ScriptNode> last = {
        set(C, cmd(370, {num(n.c[2]), num(n.c[3]), num(-1)})),
        cmd(324, {h(C), num(n.c[0]), num(n.c[1])}),
        cmd(379, {h(C), num(n.c[4])}),
        cmd(507, {h(C), num(n.c_move), num(0), num(n.c_ticks)}),  // movesliceby
        cmd(508, {h(C)}),                                         // waitforslice
        cmd(1, {num(1000)}),
    };
    s.insert(s.end(), last.begin(), last.end());
    return do_(std::move(s));
}

FixtureGame slice_game(const Numbers& n) {
    FixtureGame game = playable_game();
    game.put_graphics();
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, MAP_COLOUR));
    game.put(game.lump_name("pal"), pal_lump({numbered_palette(0), numbered_palette(1), sprite_palette()}));
    game.gen[38] = 2;
    game.put("walkabouts.rgfx", reload_bytes(rgfx_document({walkabout_set(0, true), walkabout_set(1, false)})));
    game.gen[30] = 1;
    game.record(FixtureGame::Def::dt0, 0).word(19, 0).word(20, SPRITE_PALETTE);
    FixtureMap start;
    start.name = "Start";
    start.wide = 16;
    start.high = 10;
    // 160 tiles, all number 0. As the tileset is one flat colour, the choice of tile makes no
    // difference to the picture.
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    start.gmap[4] = 0;  // no map name shown
    start.npc_defs.resize(1);
    put_maps(game, {start});
    game.gen[genStartHero] = 0;
    game.gen[41] = NEW_GAME_SCRIPT;
    // 3 << 11 is 6144, and |= leaves the other bits of the word as they were.
    game.gen[101] |= 3 << 11;  // preference bits 11 and 12: no title, no load menu
    CompiledScripts scripts;
    scripts.zv = zv_header("3.2", 1, "3U ", 1, 682);
    // LOCALS closes the enum and so equals 8, the number of handles before it; a new local has to
    // go in front of it.
    ScriptFile file = script_file(script_of(n), LOCALS);
    file.strings = {"Hi"};
    scripts.scripts[NEW_GAME_SCRIPT] = file.bytes();
    scripts.names = {{NEW_GAME_SCRIPT, "slices"}};
    put_compiled_scripts(game, scripts);
    return game;
}

// A length above 1 means something already follows the opening bracket, so a comma is due: {200,
// 120} gives [200,120] and an empty list gives [].
std::string list(std::initializer_list<int> v) {
    std::string out = "[";
    for (int x : v) out += (out.size() > 1 ? "," : "") + std::to_string(x);
    return out + "]";
}
// Takes arrays and vectors. list stays separate because a braced list cannot be deduced as Seq.
template <typename Seq>
std::string list_of(const Seq& v) {
    std::string out = "[";
    for (auto x : v) out += (out.size() > 1 ? "," : "") + std::to_string(int(x));
    return out + "]";
}

// The picture with c at x, drawn by the script.
std::vector<uint8_t> expected_picture(const Numbers& n, const std::string& font, int cx) {
    TempDir dir;
    const FixtureSpriteSet set = walkabout_set(1, false);
    std::ostringstream json;
    // The frame goes out as stored, so the drawing script has to do the mirroring that
    // horizflipsprite does in the game.
    json << "{\"map_colour\":" << int(MAP_COLOUR) << ",\"font\":\"" << font << "\",\"a\":" << list_of(n.a)
         << ",\"b\":" << list_of(n.b) << ",\"a_right_padding\":" << n.a_right_padding << ",\"text\":["
         << n.text_x << "," << n.text_y << "," << n.text_colour << ",\"Hi\"],\"sprite\":"
         << list({n.sprite_x, n.sprite_y}) << ",\"frame\":" << list_of(set.frames[SPRITE_FRAME])
         << ",\"palette\":" << list_of(sprite_palette()) << ",\"w\":20,\"h\":20,\"grid\":" << list_of(n.grid)
         << ",\"cells\":[[" << n.cells[0] << "],[" << n.cells[1] << "]],\"c\":"
         << list({cx, n.c[1], n.c[2], n.c[3], n.c[4]}) << "}";
    write_file(dir.file("scene.json"), std::string_view(json.str()));
    const std::vector<std::string> args = {"/usr/bin/python3",
                                           std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/draw_slice_scene.py",
                                           dir.file("scene.json"), dir.file("picture.raw")};
    // EXPECT rather than ASSERT, which needs a function returning void; after a failure the code
    // still goes on to read the picture.
    EXPECT_EQ(run_program(args, dir.path().string()), 0) << "python3 is needed";
    return read_file(dir.file("picture.raw"));
}

TEST(SliceCommandsEndToEnd, AScriptBuiltScreenAndAGlide) {
    const Numbers n;
    PlayerRun run;
    const FixtureGame game = slice_game(n);
    game.write_folder(run.at_start("g.rpgdir"));
    write_file(run.at_start("keys.qelkeys"), replay_bytes({}, 0, 40));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    // Waiting for the file instead of a fixed time allows for a slow run. Checkpoints saved after
    // this one, before the window closes, are compared as well.
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00030.bmp"))) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.stderr_text();

    const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
    std::vector<std::vector<uint8_t>> pictures;  // c at 10, 20, ... 50
    // Picture i holds c at 10 * (i + 1): step 1 gives 0 + 1 * 50 / 5 = 10 and step 5 gives 50.
    // There is no picture with c at 0, so a checkpoint showing a before the glide's first step
    // fails.
    for (int step = 1; step <= n.c_ticks; step++)
        pictures.push_back(expected_picture(n, font, n.c[0] + step * n.c_move / n.c_ticks));

    std::vector<std::string> shots;
    for (const auto& e : std::filesystem::directory_iterator(run.start_folder()))
        if (e.path().filename().string().rfind("checkpoint", 0) == 0) shots.push_back(e.path().string());
    // Directory order is unspecified. The numbers in the names are zero-padded, so text order is
    // also number order, which the glide check relies on.
    std::sort(shots.begin(), shots.end());
    std::vector<int> seen;  // the picture each checkpoint from the first showing a equals
    // One pixel inside a's top left corner and clear of b: (30 + 1) * 320 + 20 + 1 = 9941.
    const size_t a_pixel = size_t(n.a[1] + 1) * 320 + n.a[0] + 1;
    for (const std::string& path : shots) {
        const Bmp8 shot = read_bmp8(path);
        ASSERT_TRUE(shot.ok) << shot.error;
        ASSERT_EQ(shot.width, 320);
        ASSERT_EQ(shot.height, 200);
        // Passes over the checkpoints before the script's screen appears. Once one has matched,
        // seen is no longer empty and each later checkpoint must match too, even if a has
        // vanished.
        if (seen.empty() && shot.pixels[a_pixel] != n.a[4]) continue;
        int match = -1;
        for (size_t i = 0; i < pictures.size(); i++)
            if (shot.pixels == pictures[i]) match = int(i);
        if (match < 0) {
            // The nearest picture and where it differs first.
            size_t best = 0, best_count = SIZE_MAX, best_first = 0;
            for (size_t i = 0; i < pictures.size(); i++) {
                size_t count = 0, first = SIZE_MAX;
                for (size_t p = 0; p < shot.pixels.size() && p < pictures[i].size(); p++)
                    if (shot.pixels[p] != pictures[i][p]) {
                        count++;
                        first = std::min(first, p);
                    }
                // Strictly less keeps the earlier picture on a tie; the commas put all three
                // assignments under the one condition.
                if (count < best_count) best = i, best_count = count, best_first = first;
            }
            // A pixel's index is y * 320 + x, so 9941 would be shown as x 21, y 31.
            ADD_FAILURE() << path << " equals no picture; nearest c at " << n.c[0] + (best + 1) * 10 << ", "
                          << best_count << " pixels differ, first at x " << best_first % 320 << ", y "
                          << best_first / 320 << ": " << int(shot.pixels[best_first]) << " for "
                          << int(pictures[best][best_first]);
            return;
        }
        seen.push_back(match);
    }
    // Five glide positions and at least one checkpoint after them; stopping here also keeps
    // begin() + 5 below within the vector.
    ASSERT_GE(seen.size(), 6u);
    const std::vector<int> glide(seen.begin(), seen.begin() + 5);
    // The sequence is exact: a tick that left c in place would give 0, 0, 1 and a doubled step 0,
    // 2, 3, and both fail.
    EXPECT_EQ(glide, (std::vector<int>{0, 1, 2, 3, 4})) << "c at 10, 20, 30, 40 and 50 in one checkpoint each";
    for (size_t i = 5; i < seen.size(); i++) EXPECT_EQ(seen[i], 4) << "c stays at 50";
}

}  // namespace
