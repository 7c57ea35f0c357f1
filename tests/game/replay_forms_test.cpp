// One replay, two forms of one game: played on the game's folder and on its
// archive, the same recorded keys and seed make the same game, so the slots
// the two runs save hold the same document. What the random generator gives
// the game (a wandering NPC's steps, the random battles and the countdowns
// drawn for them) must not depend on how the game was unpacked or on the
// probes of the folders it runs in. Only the play time may differ: it counts
// seconds of the clock, not ticks, so it follows how long each run took.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "savegame_testing.h"
#include "support/battle_records.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_ESC = 1, SC_ENTER = 28, SC_DOWN = 80, SC_RIGHT = 77;

// "fix": no title screen and no load menu; menu 0 holds Save. Map 0 allows
// saving; the leader starts on tile (2, 4), and (3, 4) and (4, 4) are foe
// tiles of formation set 1, whose frequency 200 makes every step onto them
// fight: the countdown is drawn anew there, then the formation and the
// battle draw. Formation 0 is one "Imp" that need not die, so each battle is
// won at once. NPC 0 wanders at random from (12, 8), drawing every tick it
// stands on the map.
FixtureGame forms_game() {
    FixtureGame game;
    game.shortname = "fix";
    game.put_graphics();
    qeltest::put_battle_sprites(game, {qeltest::marked_set(0, 32, 40, 1, 9, 8)}, {qeltest::marked_set(0, 34, 34, 10, 11)},
                                {qeltest::marked_set(0, 320, 200, 60, 92)});
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, 5));

    qeltest::FixtureMap start;
    start.name = "Start";
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    start.gmap[3] = 1;
    start.foe.assign(size_t{16} * 10, 0);
    start.foe[4 * 16 + 3] = 1;
    start.foe[4 * 16 + 4] = 1;
    std::array<int16_t, 19> wanderer{};
    wanderer[0] = 1;  // walkabout 1
    wanderer[2] = 1;  // random wander
    wanderer[3] = 4;  // speed
    start.npc_defs = {wanderer};
    start.npcs = {{0, 12, 8, 1, 2, 0}};
    qeltest::put_maps(game, {start});

    game.record(FixtureGame::Def::dt0, 0).chars(0, "Ava").word(23, 30).word(24, 30);
    game.record(FixtureGame::Def::efs, 0).word(0, 200).word(1, 1);
    qeltest::FixtureEnemy imp;
    imp.name = "Imp";
    imp.pal = 0;
    imp.stats[0] = 10;
    imp.flags = {qeltest::EnemyFlag::death_unneeded};
    qeltest::put_enemy(game, 0, imp);
    qeltest::FixtureFormation formation;
    formation.slots[0] = {0, 228, 96};
    formation.music = -2;
    qeltest::put_formation(game, 0, formation);

    game.gen[101] |= (1 << 11) | (1 << 12);  // no title, no load menu
    game.gen[102] = 2;                        // start tile x
    game.gen[103] = 4;                        // start tile y
    game.gen[192] = 0;                        // active time
    qeltest::put_main_menu_of_save_only(game);
    return game;
}

// 10 idle ticks; Right held 5, one tile, into the first battle; after 80
// ticks for it, Right held 5 into the second; after 80 more the main menu,
// its Save, and the picker from CANCEL down to slot 0.
std::vector<qeltest::KeyHold> saving_keys() {
    return {{10, SC_RIGHT, 5}, {95, SC_RIGHT, 5}, {180, SC_ESC, 1}, {186, SC_ENTER, 1}, {192, SC_DOWN, 1},
            {196, SC_ENTER, 1}};
}

// Plays the replay on the game at `game_path` (already written in the run's
// start folder) until slot 0 is saved and the playback ends.
void save_slot(PlayerRun& run, const std::string& game_path) {
    qeltest::write_file(run.at_start("save.qelkeys"), qeltest::replay_bytes(saving_keys(), 4321.0, 10));
    run.start({"-autotest", "-scriptlog", "-replayinput", "save.qelkeys", game_path});
    const std::string slot = run.at_start("fix.saves/0.rsav");
    EXPECT_TRUE(run.wait_for_log("Saving in slot 0")) << run.log_text();
    EXPECT_TRUE(run.wait_for_path(slot)) << run.log_text();
    EXPECT_TRUE(run.wait_for_log("The end of the playback file was reached.")) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    // Both steps fought.
    const std::string log = qeltest::read_text(run.at_start("script_log.txt"));
    const size_t first = log.find("Fighting battle (formation 0)");
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_NE(log.find("Fighting battle (formation 0)", first + 1), std::string::npos) << log;
}

// Slot 0's document as the independent decoder reads it, one node a line
// ("depth name kind value"), with the values under "playtime" blanked.
std::vector<std::string> slot_tree(const PlayerRun& run) {
    std::vector<std::string> tree = qeltest::decoded_tree(run.at_start("fix.saves/0.rsav"), run.dir());
    int playtime_depth = -1;
    for (std::string& line : tree) {
        std::istringstream fields(line);
        int depth = 0;
        std::string name, kind;
        fields >> depth >> name >> kind;
        if (depth <= playtime_depth) playtime_depth = -1;
        if (playtime_depth >= 0) line = std::to_string(depth) + " " + name + " " + kind + " (seconds of the clock)";
        if (name == "playtime") playtime_depth = depth;
    }
    return tree;
}

TEST(ReplayForms, TheFolderAndTheArchiveSaveTheSameSlot) {
    const FixtureGame game = forms_game();
    PlayerRun folder_run, archive_run;
    game.write_folder(folder_run.at_start("fix.rpgdir"));
    game.write_rpg(archive_run.at_start("fix.rpg"));
    save_slot(folder_run, "fix.rpgdir");
    save_slot(archive_run, "fix.rpg");
    const std::vector<std::string> from_folder = slot_tree(folder_run);
    const std::vector<std::string> from_archive = slot_tree(archive_run);
    ASSERT_FALSE(from_folder.empty());

    // Both battles were fought and the walk went on to the save: the leader
    // on tile (4, 4), facing right.
    const std::vector<std::string> facts = savetest::rsav_facts(folder_run.at_start("fix.saves/0.rsav"));
    EXPECT_NE(std::find(facts.begin(), facts.end(), "hero 0 80 80 1"), facts.end());
    ASSERT_EQ(from_folder.size(), from_archive.size());
    for (size_t i = 0; i < from_folder.size(); i++) EXPECT_EQ(from_folder[i], from_archive[i]) << "node " << i;
}

}  // namespace
