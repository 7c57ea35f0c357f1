// Battles in the real program: a step onto the foe tile fights formation 0;
// the party holds the run control until it escapes, and the map returns.
// Seen in the checkpoints of "-autosnap 1": the fades' palettes, the first
// battle frame against draw_battle_screen.py's picture of the fixture, the
// panel's texts against font_text.py's ink of the game's own font, and the
// map after. Variants: the enemy not needed (won at once), the party dead at
// the start (game over, or play going on), and an enemy nobody can run from.
// Then a Wolf that bites: the checkpoints of "-autotest" alone, one a hit,
// against the picture script with the attack's frame, and the HP they show.
// Then a battle the player wins with Ava's one menu entry, in both time
// modes: the target cursor, the victory box, the won fade and the map. Last
// a Slime whose bequest cures itself: it stands up once and is won the
// second time it falls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <tuple>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "gamedata/genwords.h"
#include "support/battle_records.h"
#include "support/child_process.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/player_harness.h"
#include "support/reload_writer.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::PlayerRun;

constexpr uint8_t SC_RIGHT = 77, SC_TAB = 15;
// Master colours: sprites through palette 0 (colour i is master i), the
// backdrop and tiles as they are, UI colour n = 100 + n.
constexpr int TILE = 5, HERO_WALK = 12, NPC_WALK = 4;  // walkabouts: + direction
constexpr int HERO = 1, HERO_MARK = 9, ENEMY = 10, ENEMY_MARK = 11, BACKDROP = 60, BACKDROP_MARK = 92;
constexpr int UI = 100;

struct Variant {
    std::vector<qeltest::EnemyFlag> enemy_flags;
    int hero_max_hp = 30;
    int death_action = 0;
};

// A single hit on one foe, without attacker or attack animation: the
// attack record both played battles start from.
qeltest::JoinedAttack one_hit_attack(FixtureGame& game, int id, const std::string& name) {
    namespace atkword = qeltest::atkword;
    qeltest::JoinedAttack attack(game, id);
    attack.name(name)
        .word(atkword::TARG_CLASS, 0)
        .word(atkword::TARG_SET, 0)
        .word(atkword::AIM_MATH, 3)
        .word(atkword::DAMAGE_MATH, 0)
        .word(atkword::ATTACKER_ANIM, 0)
        .word(atkword::ATTACK_ANIM, 0)
        .word(atkword::HITS, 1);
    return attack;
}

// Map 0 of one tile colour, Ava on tile (2, 4), the foe tile (3, 4) of
// formation set 1 (frequency 200: the first step fights), formation 0: the
// enemy "Imp" at (228, 96), victory tag 5; NPC 0 on (8, 4) only while tag 5
// is off. No title and no load menu; the ready meters start at 0.
FixtureGame battle_game(const Variant& v = {}) {
    FixtureGame game;
    game.put_graphics();
    game.put("walkabouts.rgfx", qeltest::reload_bytes(qeltest::rgfx_document(
                                    {qeltest::solid_walkabout(0, HERO_WALK), qeltest::solid_walkabout(1, NPC_WALK)})));
    qeltest::put_battle_sprites(game, {qeltest::marked_set(0, 32, 40, HERO, HERO_MARK, 8)},
                                {qeltest::marked_set(0, 34, 34, ENEMY, ENEMY_MARK)},
                                {qeltest::marked_set(0, 320, 200, BACKDROP, BACKDROP_MARK)});
    game.general_reld = qeltest::ReloadNode("general_data")
                            .add(qeltest::uicolors_node([](int n) { return UI + n; }, [](int s) { return 200 + s; },
                                                        [](int s) { return 220 + s; }));
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, TILE));

    qeltest::FixtureMap start;
    start.name = "Start";
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    start.foe.assign(size_t{16} * 10, 0);
    start.foe[4 * 16 + 3] = 1;
    std::array<int16_t, 19> npc{};
    npc[0] = 1;   // walkabout 1
    npc[3] = 4;   // speed
    npc[9] = -5;  // shown while tag 5 is off
    start.npc_defs = {npc};
    start.npcs = {{0, 8, 4, 1, 2, 0}};
    qeltest::put_maps(game, {start});

    game.record(FixtureGame::Def::dt0, 0).chars(0, "Ava").word(19, 0).word(20, 0).word(23, v.hero_max_hp).word(
        24, v.hero_max_hp);
    game.record(FixtureGame::Def::efs, 0).word(0, 200).word(1, 1);
    qeltest::FixtureEnemy imp;
    imp.name = "Imp";
    imp.pal = 0;
    imp.stats[0] = 10;
    imp.flags = v.enemy_flags;
    qeltest::put_enemy(game, 0, imp);
    qeltest::FixtureFormation f;
    f.slots[0] = {0, 228, 96};
    f.music = -2;
    f.victory_tag = 5;
    f.death_action = v.death_action;
    qeltest::put_formation(game, 0, f);
    game.gen[102] = 2;  // start tile x
    game.gen[103] = 4;  // start tile y
    game.gen[101] |= (1 << 11) | (1 << 12);  // no title, no load menu
    game.gen[177] |= 1 << (22 - 16);          // preference bit 22: ready meters start at 0
    game.gen[192] = 0;                         // active time
    return game;
}

std::string checkpoint(const PlayerRun& run, int n) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "checkpoint%05d.bmp", n);
    return run.at_start(buf);
}

// Plays the replay to its end and one checkpoint more, then closes the
// window; the checkpoints in order.
std::vector<qeltest::Bmp8> play(PlayerRun& run, const FixtureGame& game, const std::vector<qeltest::KeyHold>& keys,
                                double seed, int idle, int* exit_code = nullptr) {
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys, seed, idle));
    run.start({"-autotest", "-autosnap", "1", "-scriptlog", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    std::vector<qeltest::Bmp8> shots;
    if (!run.wait_for_log("The end of the playback file was reached.")) return shots;
    int last = 0;
    while (qeltest::file_exists(checkpoint(run, last + 1))) last++;
    EXPECT_TRUE(run.wait_for_path(checkpoint(run, last + 2)));
    run.close_window();
    const int rc = run.wait_exit();
    if (exit_code)
        *exit_code = rc;
    else
        EXPECT_EQ(rc, 0) << run.log_text();
    for (int n = 0; qeltest::file_exists(checkpoint(run, n)); n++) shots.push_back(qeltest::read_bmp8(checkpoint(run, n)));
    return shots;
}

// The acceptance's replay: 10 idle ticks, Right held 5, 30 idle, Tab held 450, 30 idle.
const std::vector<qeltest::KeyHold> kRunAway = {{10, SC_RIGHT, 5}, {45, SC_TAB, 450}};
constexpr int kRunAwayIdle = 30;

// The master colour of palette index i, as the fixture's palette gives it.
uint32_t master(int i) {
    return qeltest::fixture_master()[static_cast<size_t>(i)];
}

bool palette_all(const qeltest::Bmp8& shot, uint32_t colour) {
    if (!shot.ok || shot.palette.size() != 256) return false;
    for (uint32_t c : shot.palette)
        if (c != colour) return false;
    return true;
}

bool master_palette(const qeltest::Bmp8& shot) {
    if (!shot.ok || shot.palette.size() != 256) return false;
    for (int i = 0; i < 256; i++)
        if (shot.palette[static_cast<size_t>(i)] != master(i)) return false;
    return true;
}

int at(const qeltest::Bmp8& shot, int x, int y) {
    return shot.pixels[static_cast<size_t>(y) * 320 + x];
}

// The first index from `from` whose shot satisfies pred, or -1.
template <typename Pred>
int find_from(const std::vector<qeltest::Bmp8>& shots, int from, Pred pred) {
    for (int i = std::max(from, 0); i < static_cast<int>(shots.size()); i++)
        if (pred(shots[static_cast<size_t>(i)])) return i;
    return -1;
}

// The map after the battle: the leader's centre on tile (3, 4) facing right,
// and NPC 0's centre when shown.
bool map_shown(const qeltest::Bmp8& s, bool npc) {
    return master_palette(s) && at(s, 70, 90) == HERO_WALK + 1 && at(s, 0, 0) == TILE &&
           (at(s, 170, 90) == NPC_WALK + 2) == npc;
}

// The picture of the battlefield, drawn by the script: the backdrop, then
// Ava's frame 0 at (240, 82), then the enemy at (228, 96) in front.
std::vector<uint8_t> battlefield_picture() {
    qeltest::TempDir dir;
    const std::string out = dir.file("picture.raw");
    std::vector<std::string> args = {"/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/game/draw_battle_screen.py",
                                     out};
    for (int v : {0, 0, 320, 200, BACKDROP, BACKDROP_MARK, 240, 82, 32, 40, HERO, HERO_MARK, 228, 96, 34, 34, ENEMY,
                  ENEMY_MARK})
        args.push_back(std::to_string(v));
    EXPECT_EQ(qeltest::run_program(args, dir.path().string()), 0) << "python3 is needed";
    return qeltest::read_file(out);
}

bool rows_match(const qeltest::Bmp8& s, const std::vector<uint8_t>& picture, int from_row) {
    if (!s.ok || picture.size() != 64000) return false;
    for (size_t i = static_cast<size_t>(from_row) * 320; i < 64000; i++)
        if (s.pixels[i] != picture[i]) return false;
    return true;
}

// The ink of outlined texts printed at (x, y), from the game's font lump.
std::vector<std::pair<int, int>> ink_of(const std::string& font, const std::vector<std::tuple<int, int, std::string>>& texts) {
    qeltest::TempDir dir;
    const std::string file = dir.file("ink.txt");
    std::vector<std::string> args = {"/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/game/font_text.py", font,
                                     file};
    for (const auto& [x, y, text] : texts) {
        args.push_back(std::to_string(x));
        args.push_back(std::to_string(y));
        args.push_back(text);
    }
    EXPECT_EQ(qeltest::run_program(args, dir.path().string()), 0) << "python3 is needed";
    std::vector<std::pair<int, int>> pixels;
    std::istringstream in(qeltest::read_text(file));
    int px = 0, py = 0;
    while (in >> px >> py) pixels.emplace_back(px, py);
    return pixels;
}

bool inked(const qeltest::Bmp8& s, const std::vector<std::pair<int, int>>& ink, std::set<int> colours) {
    if (!s.ok || ink.empty()) return false;
    for (const auto& [x, y] : ink)
        if (!colours.count(at(s, x, y))) return false;
    return true;
}

// The checkpoint after which the battle's exit fade (UI colour 51) shows.
int exit_fade(const std::vector<qeltest::Bmp8>& shots) {
    return find_from(shots, 0, [](const qeltest::Bmp8& s) { return palette_all(s, master(UI + 51)); });
}

TEST(BattleEndToEnd, AStepFightsTheFormationAndHoldingTheMenuControlRunsAway) {
    PlayerRun run;
    const FixtureGame game = battle_game();
    const std::vector<qeltest::Bmp8> shots = play(run, game, kRunAway, 1234.0, kRunAwayIdle);
    ASSERT_FALSE(shots.empty()) << run.log_text();
    EXPECT_NE(qeltest::read_text(run.at_start("script_log.txt")).find("Fighting battle (formation 0)"),
              std::string::npos);

    // The map, then the fade into the battle (UI colour 49).
    const int entered = find_from(shots, 0, [](const qeltest::Bmp8& s) { return palette_all(s, master(UI + 49)); });
    ASSERT_GT(entered, 0) << run.log_text();
    EXPECT_NE(find_from(shots, 0,
                        [](const qeltest::Bmp8& s) {
                            return master_palette(s) && at(s, 50, 90) >= HERO_WALK && at(s, 50, 90) <= HERO_WALK + 3;
                        }),
              -1)
        << "the map before, the leader on tile (2, 4)";
    // The battlefield, in the master palette, as the script draws it below the panel.
    const std::vector<uint8_t> picture = battlefield_picture();
    const int first = find_from(shots, entered, [&](const qeltest::Bmp8& s) { return master_palette(s) && rows_match(s, picture, 16); });
    ASSERT_GT(first, entered) << "no checkpoint shows the battlefield";
    const qeltest::Bmp8& b = shots[static_cast<size_t>(first)];
    EXPECT_EQ(at(b, 200, 9), UI + 11) << "the HP bar";
    const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
    const auto name = ink_of(font, {{128 - 8 * 3, 5, "Ava"}});
    ASSERT_FALSE(name.empty());
    int right = 0;
    for (const auto& [x, y] : name) right = std::max(right, x);
    EXPECT_LE(right, 128);
    EXPECT_TRUE(inked(b, name, {UI + 1})) << "the name, right-aligned to x 128";
    EXPECT_TRUE(inked(b, ink_of(font, {{136, 5, "30/30"}}), {UI + 1})) << "the HP from x 136";
    // After the hold the exit fade, then the map with the leader on the foe
    // tile and NPC 0 (the victory tag stays off).
    const int left = exit_fade(shots);
    ASSERT_GT(left, first);
    EXPECT_NE(find_from(shots, left, [](const qeltest::Bmp8& s) { return map_shown(s, true); }), -1)
        << "the map after the battle";

    // The same again: the same checkpoints, byte for byte. How many idle ticks
    // follow the end of the playback before the window closes depends on the
    // machine, so the runs are compared as far as both went (past the battle).
    PlayerRun again;
    const std::vector<qeltest::Bmp8> shots2 = play(again, game, kRunAway, 1234.0, kRunAwayIdle);
    const size_t common = std::min(shots.size(), shots2.size());
    ASSERT_GT(common, static_cast<size_t>(left));
    for (size_t i = 0; i < common; i++)
        EXPECT_EQ(qeltest::read_file(checkpoint(again, static_cast<int>(i))), qeltest::read_file(checkpoint(run, static_cast<int>(i))))
            << "checkpoint " << i;
}

TEST(BattleEndToEnd, TheSeedDecidesWhenThePartyEscapes) {
    std::set<int> ends;
    for (int seed = 1; seed <= 5; seed++) {
        PlayerRun run;
        const std::vector<qeltest::Bmp8> shots = play(run, battle_game(), kRunAway, seed, kRunAwayIdle);
        const int left = exit_fade(shots);
        EXPECT_GT(left, 0) << "seed " << seed;
        ends.insert(left);
    }
    EXPECT_GT(ends.size(), 1u);
}

TEST(BattleEndToEnd, AnEnemyThatNeedNotDieIsWonAtOnce) {
    PlayerRun run;
    Variant v;
    v.enemy_flags = {qeltest::EnemyFlag::death_unneeded};
    const std::vector<qeltest::Bmp8> shots = play(run, battle_game(v), {{10, SC_RIGHT, 5}}, 1234.0, 40);
    const int won = find_from(shots, 0, [](const qeltest::Bmp8& s) { return palette_all(s, master(UI + 50)); });
    ASSERT_GT(won, 0) << run.log_text();
    EXPECT_EQ(exit_fade(shots), -1);
    EXPECT_NE(find_from(shots, won, [](const qeltest::Bmp8& s) { return map_shown(s, false); }), -1)
        << "the map without NPC 0 (tag 5 set)";
}

TEST(BattleEndToEnd, APartyDeadAtTheStartLoses) {
    // Death action 0: the game is over, and the run ends by itself (its last
    // fade, to UI colour 45, comes after the last checkpoint).
    {
        PlayerRun run;
        Variant v;
        v.hero_max_hp = 0;
        const FixtureGame game = battle_game(v);
        game.write_folder(run.at_start("g.rpgdir"));
        qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes({{10, SC_RIGHT, 5}}, 1234.0, 200));
        run.start({"-autotest", "-autosnap", "1", "-scriptlog", "-replayinput", "keys.qelkeys", "g.rpgdir"});
        EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
        EXPECT_NE(qeltest::read_text(run.at_start("script_log.txt")).find("Fighting battle (formation 0)"),
                  std::string::npos);
        EXPECT_FALSE(qeltest::file_exists(checkpoint(run, 100))) << "ended before the replay did";
    }
    // Death action -1: the exit fade, and play goes on with NPC 0.
    PlayerRun run;
    Variant v;
    v.hero_max_hp = 0;
    v.death_action = -1;
    const std::vector<qeltest::Bmp8> shots = play(run, battle_game(v), {{10, SC_RIGHT, 5}}, 1234.0, 40);
    const int left = exit_fade(shots);
    ASSERT_GT(left, 0) << run.log_text();
    EXPECT_NE(find_from(shots, left, [](const qeltest::Bmp8& s) { return map_shown(s, true); }), -1);
}

TEST(BattleEndToEnd, NobodyRunsFromAnUnescapableEnemy) {
    PlayerRun run;
    Variant v;
    v.enemy_flags = {qeltest::EnemyFlag::unescapable};
    const FixtureGame game = battle_game(v);
    const std::vector<qeltest::Bmp8> shots = play(run, game, {{10, SC_RIGHT, 5}, {45, SC_TAB, 60}}, 1234.0, 5);
    ASSERT_FALSE(shots.empty()) << run.log_text();
    const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
    const auto alert = ink_of(font, {{116, 185, "CANNOT RUN!"}});
    int alerted = 0, mirrored = 0;
    for (const qeltest::Bmp8& s : shots) {
        if (!master_palette(s)) continue;
        alerted += inked(s, alert, {UI + 3, UI + 4});
        // Ava's marked column is on the right of her frame when she faces away.
        mirrored += at(s, 240 + 31, 100) == HERO_MARK && at(s, 240, 100) == HERO;
    }
    EXPECT_GT(alerted, 0) << "the alert line";
    EXPECT_EQ(mirrored, 0);
    EXPECT_EQ(exit_fade(shots), -1) << "still fighting when the window closed";
}

// The attack side: the foe tile leads to formation 2, the Wolf (SPD 50,
// STR 60) at (40, 100), whose regular AI is all attack 1 "Bite" (a foe, one
// hit that never misses, struck with the normal style, attack sprite 0 of
// three frames in one colour); Ava has HP 30, the given DEF and SPD 0. The
// harm shows 10 ticks, nobody looks weak, and preference bit 29 ignores
// extra hits.
constexpr int ATTACK = 12;  // a colour of the 16 that no other sprite uses
FixtureGame wolf_game(int ava_def) {
    FixtureGame game = battle_game();
    game.record(FixtureGame::Def::dt0, 0).word(31, ava_def).word(32, ava_def);
    game.record(FixtureGame::Def::efs, 0).word(1, 3);
    qeltest::FixtureEnemy wolf;
    wolf.name = "Wolf";
    wolf.pal = 0;
    wolf.stats[0] = 100;
    wolf.stats[2] = 60;
    wolf.stats[8] = 50;
    wolf.regular_ai = {2, 2, 2, 2, 2};
    qeltest::put_enemy(game, 1, wolf);
    qeltest::FixtureFormation f;
    f.slots[0] = {1, 40, 100};
    f.music = -2;
    qeltest::put_formation(game, 2, f);
    namespace atkword = qeltest::atkword;
    one_hit_attack(game, 1, "Bite")
        .word(atkword::PICTURE, 0)
        .word(atkword::PAL, 0)
        .word(atkword::ATTACK_DELAY, 0)
        .word(atkword::SOUND_EFFECT, 0)
        .word(atkword::TURN_DELAY, 0);
    qeltest::FixtureSpriteSet bite = qeltest::marked_set(0, 50, 50, ATTACK, ATTACK);
    bite.frames.resize(3, bite.frames[0]);
    qeltest::put_attack_sprites(game, {bite}, {qeltest::marked_set(0, 24, 24, ATTACK, ATTACK, 2)});
    game.gen[186] = 10;
    game.gen[188] = 0;
    game.gen[genLastAttack] = 5;
    game.gen[genLastEnemy] = 5;
    game.gen[genLastFormation] = 5;
    game.gen[177] |= 1 << (29 - 16);
    return game;
}

// The checkpoints ANIM_CHECKPOINT wrote, in order.
std::vector<qeltest::Bmp8> checkpoints(const PlayerRun& run) {
    std::vector<qeltest::Bmp8> shots;
    for (int n = 0; n < 1000; n++)
        if (qeltest::file_exists(checkpoint(run, n))) shots.push_back(qeltest::read_bmp8(checkpoint(run, n)));
    return shots;
}

// "-autotest" without "-autosnap": 10 idle ticks, Right held 5, 300 idle.
void start_wolf(PlayerRun& run, const FixtureGame& game) {
    game.write_folder(run.at_start("g.rpgdir"));
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes({{10, SC_RIGHT, 5}}, 1234.0, 300));
    run.start({"-autotest", "-scriptlog", "-replayinput", "keys.qelkeys", "g.rpgdir"});
}

// One bite kills Ava: one checkpoint, the moment before the hit, with the
// Bite's frame over her; then the game is over and the run ends by itself.
TEST(BattleEndToEnd, TheWolfBitesOnceAndThePartyDies) {
    PlayerRun run;
    start_wolf(run, wolf_game(0));
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    EXPECT_EQ(run.log_text().find("The end of the playback file was reached."), std::string::npos)
        << "ended before the replay did";
    const std::vector<qeltest::Bmp8> shots = checkpoints(run);
    ASSERT_EQ(shots.size(), 1u) << run.log_text();
    EXPECT_TRUE(master_palette(shots[0]));
    // The backdrop, Ava's frame 0 at (240, 82), the Wolf at (40, 100) and the
    // Bite over Ava: (W - 50) div 2 = -9 across, H - 50 + 4 = -6 down and the
    // height (H - 50) div 2 + 4 = -1 drawn one lower, for 32 x 40.
    qeltest::TempDir dir;
    const std::string out = dir.file("picture.raw");
    std::vector<std::string> args = {"/usr/bin/python3", std::string(QEL_TEST_SOURCE_DIR) + "/game/draw_battle_screen.py",
                                     out};
    for (int v : {0, 0, 320, 200, BACKDROP, BACKDROP_MARK, 240, 82, 32, 40, HERO, HERO_MARK, 40, 100, 34, 34, ENEMY,
                  ENEMY_MARK, 231, 77, 50, 50, ATTACK, ATTACK})
        args.push_back(std::to_string(v));
    ASSERT_EQ(qeltest::run_program(args, dir.path().string()), 0) << "python3 is needed";
    EXPECT_TRUE(rows_match(shots[0], qeltest::read_file(out), 16));
}

// With DEF 200 every bite deals 1: each checkpoint shows the HP before its bite.
TEST(BattleEndToEnd, EveryBiteOfTheWolfShowsItsCheckpoint) {
    PlayerRun run;
    const FixtureGame game = wolf_game(200);
    start_wolf(run, game);
    ASSERT_TRUE(run.wait_for_log("The end of the playback file was reached.")) << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();
    const std::vector<qeltest::Bmp8> shots = checkpoints(run);
    ASSERT_GE(shots.size(), 2u) << run.log_text();
    const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
    for (size_t k = 1; k <= shots.size(); k++) {
        const std::string hp = std::to_string(31 - static_cast<int>(k)) + "/30";
        EXPECT_TRUE(inked(shots[k - 1], ink_of(font, {{136, 5, hp}}), {UI + 1})) << "checkpoint " << k << ": " << hp;
    }
}

// The player's side: the foe tile leads to formation 3, one "Slime" (HP 10,
// gold 30, experience 20, no AI, a death fade of 4 ticks) at (40, 100); Ava
// (SPD 100, STR 20, level 1) has one battle menu entry, "attack" 1 "Slash"
// (one hit that never misses, the strike and normal styles). Preference bit
// 29 as for the Wolf; pages never advance by themselves.
FixtureGame slime_game(int time_mode) {
    FixtureGame game = battle_game();
    game.record(FixtureGame::Def::efs, 0).word(1, 4);
    qeltest::FixtureEnemy slime;
    slime.name = "Slime";
    slime.pal = 0;
    slime.stats[0] = 10;
    slime.gold = 30;
    slime.exper = 20;
    slime.dissolve_length = 4;
    qeltest::put_enemy(game, 2, slime);
    qeltest::FixtureFormation f;
    f.slots[0] = {2, 40, 100};
    f.music = -2;
    f.victory_tag = 5;
    qeltest::put_formation(game, 3, f);
    one_hit_attack(game, 1, "Slash");
    qeltest::put_attack_sprites(game, {qeltest::marked_set(0, 50, 50, ATTACK, ATTACK, 3)},
                                {qeltest::marked_set(0, 24, 24, ATTACK, ATTACK, 2)});
    using qeltest::ReloadNode;
    auto stats = [](const char* name, int hp, int str, int spd) {
        ReloadNode node(name);
        for (const auto& [s, v] : std::vector<std::pair<int, int>>{{0, hp}, {2, str}, {8, spd}})
            node.add(ReloadNode("stat").integer(s).add(ReloadNode("value").integer(v)));
        return node;
    };
    auto pic_pal = [](const char* name) {
        return ReloadNode(name).add(ReloadNode("pic").integer(0)).add(ReloadNode("pal").integer(0));
    };
    game.heroes_reld = ReloadNode("heroes").add(
        ReloadNode("hero")
            .integer(0)
            .add(ReloadNode("name").text("Ava"))
            .add(ReloadNode("appearance").add(pic_pal("walkabout")).add(pic_pal("battle")))
            .add(ReloadNode("default_level").integer(1))
            .add(stats("stats_at_zero", 30, 20, 100))
            .add(stats("stats_at_max", 30, 20, 100))
            .add(ReloadNode("battle_menus")
                     .add(ReloadNode("menu").add(ReloadNode("kind").add(ReloadNode("attack").integer(1))))));
    game.gen[genLastAttack] = 5;
    game.gen[genLastEnemy] = 5;
    game.gen[genLastFormation] = 5;
    game.gen[177] |= 1 << (29 - 16);
    game.gen[214] = 0;
    game.gen[192] = static_cast<int16_t>(time_mode);
    return game;
}

// 10 idle ticks, Right held 5, 20 idle, Enter tapped every 10 ticks (30
// times by default), 30 idle.
std::vector<qeltest::KeyHold> enter_taps(int taps = 30) {
    std::vector<qeltest::KeyHold> keys = {{10, SC_RIGHT, 5}};
    for (int n = 0; n < taps; n++) keys.push_back({35 + 10 * n, 28, 1});
    return keys;
}

TEST(BattleEndToEnd, ThePlayerWinsWithTheHeroMenu) {
    for (int mode : {0, 1}) {
        PlayerRun run;
        const FixtureGame game = slime_game(mode);
        const std::vector<qeltest::Bmp8> shots = play(run, game, enter_taps(), 1234.0, 30);
        ASSERT_FALSE(shots.empty()) << run.log_text();
        const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
        // The cursor over the Slime: the arrow at (53, 94), the name centred on x 57 above it.
        const auto cursor = ink_of(font, {{53, 94, "\x18"}, {57 - 5 * 4, 84, "Slime"}});
        const int aimed = find_from(shots, 0, [&](const qeltest::Bmp8& s) {
            return master_palette(s) && inked(s, cursor, {UI + 3, UI + 4});
        });
        ASSERT_GE(aimed, 0) << "mode " << mode << ": no checkpoint shows the target cursor\n" << run.log_text();
        const auto victory = ink_of(font, {{116, 16, "Found 30 $!"}, {76, 28, "Gained 20 Experience!"}});
        const int won = find_from(shots, aimed, [&](const qeltest::Bmp8& s) {
            return master_palette(s) && inked(s, victory, {UI + 13});
        });
        ASSERT_GT(won, aimed) << "mode " << mode << ": the victory box";
        const int faded = find_from(shots, won, [](const qeltest::Bmp8& s) { return palette_all(s, master(UI + 50)); });
        ASSERT_GT(faded, won) << "mode " << mode << ": the won fade";
        EXPECT_EQ(exit_fade(shots), -1) << "mode " << mode;
        EXPECT_NE(find_from(shots, faded, [](const qeltest::Bmp8& s) { return map_shown(s, false); }), -1)
            << "mode " << mode << ": the map without NPC 0";
    }
}

// The Slime of the hero-menu battle with STR 10 and a bequest, attack 2
// "Mend": aimed at itself, a cure of its STR, one hit without animations.
FixtureGame phoenix_slime_game() {
    FixtureGame game = slime_game(0);
    qeltest::FixtureEnemy slime;
    slime.name = "Slime";
    slime.pal = 0;
    slime.stats[0] = 10;
    slime.stats[2] = 10;
    slime.gold = 30;
    slime.exper = 20;
    slime.dissolve_length = 4;
    slime.bequest_attack = 3;
    qeltest::put_enemy(game, 2, slime);
    namespace atkword = qeltest::atkword;
    one_hit_attack(game, 2, "Mend")
        .word(atkword::TARG_CLASS, 2)
        .word(atkword::DAMAGE_MATH, 3)
        .bit(atkword::SET_A, atkword::CURE_INSTEAD_OF_HARM);
    return game;
}

// The bequest is made once: the Slime cures itself at its first fall (its
// harm text in the healing colour, UI colour 39), and at its second it dies.
// Ava aims at it twice, then the victory box, the won fade and the map follow.
TEST(BattleEndToEnd, AnEnemyWhoseBequestCuresItselfFallsTheSecondTime) {
    PlayerRun run;
    const FixtureGame game = phoenix_slime_game();
    const std::vector<qeltest::Bmp8> shots = play(run, game, enter_taps(60), 1234.0, 30);
    ASSERT_FALSE(shots.empty()) << run.log_text();
    const std::string font = run.at_start("g.rpgdir/" + game.lump_name("fnt"));
    const auto victory = ink_of(font, {{116, 16, "Found 30 $!"}, {76, 28, "Gained 20 Experience!"}});
    const int won = find_from(shots, 0, [&](const qeltest::Bmp8& s) {
        return master_palette(s) && inked(s, victory, {UI + 13});
    });
    ASSERT_GT(won, 0) << "the victory box: the battle was never won (" << shots.size() << " checkpoints)";
    // The cursor over the Slime wherever it stands (its marked left column
    // at x on row 117): the arrow at x + 13, the name centred on x + 17.
    std::map<int, std::vector<std::pair<int, int>>> cursors;
    auto aimed = [&](const qeltest::Bmp8& s) {
        if (!master_palette(s)) return false;
        int x = 0;
        while (x < 320 && at(s, x, 117) != ENEMY_MARK) x++;
        if (x == 320) return false;
        if (!cursors.count(x)) cursors[x] = ink_of(font, {{x + 13, 94, "\x18"}, {x + 17 - 5 * 4, 84, "Slime"}});
        return inked(s, cursors[x], {UI + 3, UI + 4});
    };
    int aims = 0, cured = 0;
    for (int i = 0; i < won; i++) {
        const qeltest::Bmp8& s = shots[static_cast<size_t>(i)];
        if (aimed(s) && (i == 0 || !aimed(shots[static_cast<size_t>(i) - 1]))) aims++;
        if (master_palette(s) && std::count(s.pixels.begin() + 16 * 320, s.pixels.end(), UI + 39) > 0) cured++;
    }
    EXPECT_EQ(aims, 2) << "one Slash for each fall";
    EXPECT_GT(cured, 0) << "the cure's harm text";
    const int faded = find_from(shots, won, [](const qeltest::Bmp8& s) { return palette_all(s, master(UI + 50)); });
    ASSERT_GT(faded, won) << "the won fade";
    EXPECT_EQ(exit_fade(shots), -1);
    EXPECT_NE(find_from(shots, faded, [](const qeltest::Bmp8& s) { return map_shown(s, false); }), -1)
        << "the map without NPC 0";
}

}  // namespace
