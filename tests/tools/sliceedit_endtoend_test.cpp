// The slice editor in the real program: F8 on the item screen opens it on the
// screen's tree, a slice is hidden there or recoloured on its property
// screen, and the screen goes on with the edited tree; nothing is written
// into the game.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/slice_nodes.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28, SC_DOWN = 80, SC_RIGHT = 77, SC_V = 47, SC_F8 = 66;
constexpr int kLastCheckpoint = 70;

// Bits 11 and 12: no title screen, no load menu. The item screen's
// collection: a Rectangle of colour 77 filling the screen, holding one of
// colour 88 at (100, 80), 40 x 20.
FixtureGame edited_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    qeltest::put_plain_start_map(game);
    game.gen[101] |= (1 << 11) | (1 << 12);
    qeltest::ReloadNode screen = qeltest::rect_node(0, 0, 0, 320, 200, 77);
    screen.add(qeltest::ReloadNode("fill").integer(-1));
    qeltest::with_children(screen, {qeltest::rect_node(0, 100, 80, 40, 20, 88)});
    game.put("slicetree_1_0.reld", qeltest::reload_bytes(screen));
    return game;
}

// The ticks: the main menu, Items, F8; in the editor two idle ticks, Down
// and V, Esc; five ticks of the item screen; Esc out of it and of the menu.
std::vector<qeltest::KeyHold> replayed_keys() {
    return {{10, SC_ESC, 1}, {15, SC_ENTER, 1}, {25, SC_F8, 1}, {28, SC_DOWN, 1},
            {30, SC_V, 1},   {32, SC_ESC, 1},   {40, SC_ESC, 1}, {45, SC_ESC, 1}};
}

std::map<std::string, std::vector<uint8_t>> files_under(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        if (entry.is_regular_file()) out[entry.path().string()] = qeltest::read_file(entry.path().string());
    return out;
}

uint8_t pixel(const qeltest::Bmp8& bmp, int x, int y) {
    return bmp.pixels[static_cast<size_t>(y) * bmp.width + x];
}

TEST(SliceEditorEndToEnd, TheItemScreenGoesOnWithTheEditedTree) {
    PlayerRun run;
    const FixtureGame game = edited_game();
    const std::string folder = run.at_start("g.rpgdir");
    game.write_folder(folder);
    const auto game_files = files_under(folder);
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(replayed_keys(), 0, 20));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", kLastCheckpoint);
    ASSERT_TRUE(run.wait_for_path(run.at_start(name), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    // The item screen fills the page with colour 77; before the editor its
    // inner rectangle shows at (110, 85), after it that rectangle is hidden.
    int first_inner = -1, hidden_after = -1;
    for (int i = 0; i <= kLastCheckpoint; i++) {
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", i);
        const qeltest::Bmp8 shot = qeltest::read_bmp8(run.at_start(name));
        ASSERT_TRUE(shot.ok) << name << ": " << shot.error;
        const bool item_screen = pixel(shot, 5, 5) == 77;
        if (item_screen && pixel(shot, 110, 85) == 88 && first_inner < 0) first_inner = i;
        if (item_screen && pixel(shot, 110, 85) == 77 && first_inner >= 0 && hidden_after < 0) hidden_after = i;
    }
    EXPECT_GE(first_inner, 0) << "the item screen before the editor";
    EXPECT_GT(hidden_after, first_inner) << "the item screen after it";

    // The game is as it was, and no collection was saved or exported anywhere.
    EXPECT_EQ(files_under(folder), game_files);
    for (const auto& [path, bytes] : files_under(run.start_folder())) {
        const std::string file = std::filesystem::path(path).filename().string();
        EXPECT_FALSE(file.size() > 6 && file.substr(file.size() - 6) == ".slice") << path;
        if (file.rfind("slicetree_", 0) == 0) {
            EXPECT_TRUE(game_files.count(path)) << path;
        }
    }
}

// The ticks: the main menu, Items, F8; in the editor two idle ticks, Down
// to the inner rectangle, Enter; on its property screen eleven Down taps to
// "  Background color: ", Right three times, Esc; Esc out of the editor;
// five ticks of the item screen; Esc out of it and of the menu.
std::vector<qeltest::KeyHold> property_keys() {
    std::vector<qeltest::KeyHold> keys = {{10, SC_ESC, 1}, {15, SC_ENTER, 1}, {25, SC_F8, 1}, {28, SC_DOWN, 1},
                                          {30, SC_ENTER, 1}};
    for (int i = 0; i < 11; i++) keys.push_back({32 + 2 * i, SC_DOWN, 1});
    for (int i = 0; i < 3; i++) keys.push_back({54 + 2 * i, SC_RIGHT, 1});
    keys.insert(keys.end(), {{60, SC_ESC, 1}, {62, SC_ESC, 1}, {68, SC_ESC, 1}, {73, SC_ESC, 1}});
    return keys;
}

TEST(SliceEditorEndToEnd, ThePropertyScreenRecoloursTheItemScreensRectangle) {
    PlayerRun run;
    const FixtureGame game = edited_game();
    const std::string folder = run.at_start("g.rpgdir");
    game.write_folder(folder);
    const auto game_files = files_under(folder);
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(property_keys(), 0, 20));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    constexpr int last = 90;
    char name[32];
    std::snprintf(name, sizeof name, "checkpoint%05d.bmp", last);
    ASSERT_TRUE(run.wait_for_path(run.at_start(name), 300)) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    // Before the editor the inner rectangle shows colour 88 at (110, 85); on
    // the item screen after it, 88 + 3.
    int first_inner = -1, recoloured = -1;
    for (int i = 0; i <= last; i++) {
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", i);
        const qeltest::Bmp8 shot = qeltest::read_bmp8(run.at_start(name));
        ASSERT_TRUE(shot.ok) << name << ": " << shot.error;
        if (pixel(shot, 5, 5) != 77) continue;
        if (pixel(shot, 110, 85) == 88 && first_inner < 0) first_inner = i;
        if (pixel(shot, 110, 85) == 91 && first_inner >= 0 && recoloured < 0) recoloured = i;
    }
    EXPECT_GE(first_inner, 0) << "the item screen before the editor";
    EXPECT_GT(recoloured, first_inner) << "the item screen after it";

    // Nothing was written into the game, not even the names of lookup codes.
    EXPECT_EQ(files_under(folder), game_files);
    EXPECT_FALSE(std::filesystem::exists(folder + "/slicelookup.txt"));
}

}  // namespace
