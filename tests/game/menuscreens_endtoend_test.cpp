// The menu screens in the real program: a start hero that is named on joining,
// the status screen and the minimap from the default main menu, replayed
// keys and typed text, judged checkpoint by checkpoint by a script that reads
// the fixture game's own files.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/slice_nodes.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28, SC_DOWN = 80, SC_SPACE = 57;
constexpr int kTileBase = 16;  // tile t is colour 16 + t
constexpr int kWide = 24, kHigh = 16;

int tile_at(int x, int y) {
    return 1 + (x + 2 * y) % 5;
}

// The tileset page as an MXS page (four planes of the columns x mod 4) of one-colour tiles.
std::vector<uint8_t> tileset_mxs() {
    std::vector<uint8_t> page(64000);
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++)
            page[(x % 4) * 16000 + y * 80 + x / 4] =
                static_cast<uint8_t>(kTileBase + (y / 20) * 16 + x / 20);
    return page;
}

FixtureGame menu_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    game.put(game.lump_name("til"), tileset_mxs());
    qeltest::FixtureMap map;
    map.name = "Field";
    map.wide = kWide;
    map.high = kHigh;
    std::vector<uint8_t> layer(kWide * kHigh);
    for (int y = 0; y < kHigh; y++)
        for (int x = 0; x < kWide; x++) layer[y * kWide + x] = static_cast<uint8_t>(tile_at(x, y));
    map.layers = {layer};
    map.pass.assign(kWide * kHigh, 0);
    map.gmap[2] = 1;  // the minimap is allowed
    map.gmap[4] = 0;
    map.npc_defs.resize(1);
    qeltest::put_maps(game, {map});
    game.gen[genStartHero] = 0;
    game.gen[102] = 3;  // the leader starts on tile (3, 5)
    game.gen[103] = 5;
    game.gen[genMinimapAlgorithm] = 2;
    // Hero 0, no name, renamed on joining (bit 24 of the bits at word 240).
    game.record(FixtureGame::Def::dt0, 0).bit(240, 24);
    // Preference bits 11 and 12: a key at the title starts a new game.
    game.gen[101] = static_cast<int16_t>(game.gen[101] | (1 << 11) | (1 << 12));
    qeltest::ReloadNode status = qeltest::slice_node("Container", 0, 0, 0, 320, 200);
    qeltest::with_children(status, {qeltest::text_node(0, 8, 8, "${HERONAME}", 5)});
    game.put("slicetree_3_0.reld", qeltest::reload_bytes(status));
    return game;
}

TEST(MenuScreensEndToEnd, ANamedHerosStatusAndTheMinimap) {
    PlayerRun run;
    const FixtureGame game = menu_game();
    const std::string folder = run.at_start("g.rpgdir");
    game.write_folder(folder);
    std::vector<qeltest::KeyHold> keys = {{5, SC_ENTER, 1},  {40, SC_ENTER, 1},  {55, SC_ESC, 1},
                                          {65, SC_DOWN, 1},  {70, SC_DOWN, 1},   {80, SC_ENTER, 1},
                                          {100, SC_ESC, 1},  {110, SC_DOWN, 1},  {115, SC_DOWN, 1},
                                          {120, SC_DOWN, 1}, {130, SC_ENTER, 1}, {150, SC_SPACE, 1},
                                          {165, SC_ESC, 1}};
    qeltest::write_file(run.at_start("keys.qelkeys"),
                        qeltest::replay_bytes(keys, 0, 0, {{30, "Bob"}}));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    constexpr int kLast = 180;
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", kLast);
    ASSERT_TRUE(run.wait_for_path(run.at_start(name), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    const std::string out = run.at_start("judged.json");
    std::vector<std::string> args = {"/usr/bin/python3",
                                     std::string(QEL_TEST_SOURCE_DIR) + "/game/menuscreens_e2e.py",
                                     out,
                                     folder + "/" + game.lump_name("fnt"),
                                     folder + "/uicolors.bin",
                                     folder + "/" + qeltest::map_lump_name(game, "t", 0),
                                     std::to_string(kTileBase)};
    for (int i = 0; i < kLast; i++) {
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", i);
        args.push_back(run.at_start(name));
    }
    ASSERT_EQ(qeltest::run_program(args, run.start_folder()), 0) << "python3 is needed";
    const std::string summary = qeltest::read_text(out);
    EXPECT_NE(summary.find("\"prompt\": "), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"prompt\": 0,"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"status\": 0,"), std::string::npos) << summary;
    EXPECT_EQ(summary.find("\"minimap\": 0,"), std::string::npos) << summary;
    EXPECT_NE(summary.find("\"minimap_bad_pixels\": 0,"), std::string::npos) << summary;
    // The marker blinks: each minimap checkpoint shows it whole, in colour 0
    // and in UI colour 3 (103) by turns.
    EXPECT_NE(summary.find("\"marker_alternates\": true"), std::string::npos) << summary;
}

}  // namespace
