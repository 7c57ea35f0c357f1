// Walking and talking in the real program: the leader walks up to an NPC,
// talks to it and closes its box, seen in the checkpoints of "-autosnap 1".
// The expected colours are the ones given to the game writer; the text's ink
// comes from text_ink.py, which reads the game's own ".fnt" bytes.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/reload_writer.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ENTER = 28, SC_RIGHT = 77;
// Master colours (each 16-colour palette 0 maps colour i to master i).
constexpr int TILE = 0, HERO_BASE = 10, NPC_BASE = 4;  // + direction, inside the 16 colours
constexpr int UI_TEXT_COLOUR = 113, STYLE0_BG = 200;

FixtureGame talking_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    game.put("walkabouts.rgfx", qeltest::reload_bytes(qeltest::rgfx_document(
                                    {qeltest::solid_walkabout(0, HERO_BASE), qeltest::solid_walkabout(1, NPC_BASE)})));
    game.put("uicolors.bin", qeltest::uicolors_bin({qeltest::plain_uicolors()}));  // no border pictures
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, TILE));

    qeltest::FixtureMap start;
    start.name = "Start";
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    std::array<int16_t, 19> npc{};
    npc[0] = 1;  // walkabout 1
    npc[1] = 0;  // palette 0
    npc[3] = 4;  // speed
    npc[4] = 1;  // text box 1
    npc[5] = 1;  // "Face Player"
    start.npc_defs = {npc};
    start.npcs = {{0, 6, 4, 1, 2, 0}};
    qeltest::put_maps(game, {start});

    game.record(FixtureGame::Def::dt0, 0).chars(0, "Ava").word(19, 0).word(20, 0);
    qeltest::WordRecord box = game.record(FixtureGame::Def::say, 1);
    const std::string lines[2] = {"${H0} here", "Hello, traveller."};
    for (int l = 0; l < 2; l++)
        for (size_t j = 0; j < lines[l].size(); j++) box.byte(static_cast<int>(38 * l + j), lines[l][j]);
    box.byte(348, 4);      // opaque; style 0, no vertical offset
    box.s16_at(388, -1);   // fitted to the text
    game.gen[39] = 1;  // the last text box
    game.gen[102] = 2;  // start tile x
    game.gen[103] = 4;  // start tile y
    game.gen[101] |= (1 << 11) | (1 << 12);  // no title, no load menu
    return game;
}

struct Shot {
    qeltest::Bmp8 bmp;
    int at(int x, int y) const { return bmp.pixels[static_cast<size_t>(y) * 320 + x]; }
};

std::vector<std::pair<int, int>> ink(const std::string& font, int x, int y, const std::string& text) {
    qeltest::TempDir dir;
    const std::string out = dir.file("ink.txt");
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/game/text_ink.py";
    EXPECT_EQ(qeltest::run_program({"/bin/sh", "-c",
                                    "/usr/bin/python3 \"$0\" \"$1\" \"$2\" \"$3\" \"$4\" > \"$5\"", script, font,
                                    std::to_string(x), std::to_string(y), text, out},
                                   dir.path().string()),
              0)
        << "python3 must run text_ink.py";
    std::vector<std::pair<int, int>> pixels;
    std::istringstream in(qeltest::read_text(out));
    int px = 0, py = 0;
    char comma = 0;
    while (in >> px >> comma >> py) pixels.emplace_back(px, py);
    return pixels;
}

TEST(WalkingRun, TheLeaderWalksUpTalksAndTheBoxCloses) {
    PlayerRun run;
    const FixtureGame game = talking_game();
    game.write_folder(run.at_start("g.rpgdir"));
    // Right held 30 ticks, Enter tapped twice, then 10 idle ticks.
    std::vector<qeltest::KeyHold> keys = {{10, SC_RIGHT, 30}, {50, SC_ENTER, 1}, {61, SC_ENTER, 1}};
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys, 0, 10));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("The end of the playback file was reached."));
    // One more checkpoint after the end of the playback.
    int last = 0;
    auto name = [&](int n) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "checkpoint%05d.bmp", n);
        return run.at_start(buf);
    };
    while (qeltest::file_exists(name(last + 1))) last++;
    ASSERT_TRUE(run.wait_for_path(name(last + 2)));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    std::vector<Shot> shots;
    for (int n = 0; qeltest::file_exists(name(n)); n++) {
        shots.push_back({qeltest::read_bmp8(name(n))});
        ASSERT_TRUE(shots.back().bmp.ok) << name(n) << ": " << shots.back().bmp.error;
    }
    const std::string font = run.at_start("g.rpgdir/fixture.fnt");
    std::vector<std::pair<int, int>> text = ink(font, 8, 7, "Ava here");
    const std::vector<std::pair<int, int>> second = ink(font, 8, 17, "Hello, traveller.");
    ASSERT_FALSE(text.empty());
    text.insert(text.end(), second.begin(), second.end());
    auto box_ink = [](const Shot& s) {
        for (int y = 4; y < 36; y++)
            for (int x = 4; x < 316; x++)
                if (s.at(x, y) == UI_TEXT_COLOUR) return true;
        return false;
    };

    // Standing in front of the NPC, no box.
    size_t i = 0;
    while (i < shots.size() && !(shots[i].at(110, 90) == HERO_BASE + 1 && shots[i].at(130, 90) == NPC_BASE + 2 &&
                                 shots[i].at(160, 30) == TILE))
        i++;
    ASSERT_LT(i, shots.size()) << "the leader never stood before the NPC\n" << run.log_text();
    // The box opens empty, the NPC turned to the leader.
    while (i < shots.size() && shots[i].at(160, 30) != STYLE0_BG) i++;
    ASSERT_LT(i, shots.size()) << "no box opened\n" << run.log_text();
    EXPECT_EQ(shots[i].at(130, 90), NPC_BASE + 3) << "checkpoint " << i;
    EXPECT_FALSE(box_ink(shots[i])) << "checkpoint " << i;
    // The next one shows both lines.
    ASSERT_LT(i + 1, shots.size());
    int wrong = 0;
    for (const auto& [x, y] : text) wrong += shots[i + 1].at(x, y) != UI_TEXT_COLOUR;
    EXPECT_EQ(wrong, 0) << "of " << text.size() << " ink pixels, checkpoint " << i + 1;
    // Closed: the NPC faces down again, the leader still stands there facing right.
    const Shot& end = shots.back();
    EXPECT_EQ(end.at(160, 30), TILE);
    EXPECT_EQ(end.at(130, 90), NPC_BASE + 2);
    EXPECT_EQ(end.at(110, 90), HERO_BASE + 1);
}

}  // namespace
