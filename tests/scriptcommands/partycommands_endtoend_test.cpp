// The real program plays a fixture game whose new-game script creates an NPC,
// walks the leader three tiles right, then the NPC two tiles up, turns the
// leader down and traces one result of each other family. Every checkpoint
// is read for where the leader's and the NPC's colours stand; the expected
// track comes from the script's numbers and the colours given to the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/pal_lump.h"
#include "support/player_harness.h"
#include "support/replay_file.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr int16_t NEW_GAME_SCRIPT = 1;
constexpr uint8_t MAP_COLOUR = 100;
// The sprite sets' palettes: colour index i of the leader shows as 150 + i,
// of the NPC as 180 + i. Frame f (direction f / 2, step f % 2) is index f + 1.
constexpr int LEADER_BASE = 150, NPC_BASE = 180;
constexpr int LEADER_SET = 1, NPC_SET = 0, LEADER_PAL = 1, NPC_PAL = 2;
// The script's numbers.
constexpr int START_X = 2, START_Y = 4, HERO_TILES = 3;  // walkhero(0, right, 3)
constexpr int NPC_X = 6, NPC_Y = 4, NPC_TILES = 2;       // createnpc(0, 6, 4, down), walknpc(up, 2)
constexpr int SPEED = 4;
constexpr int LEADER_HP = 30;

int colour_of(int base, int direction, int step) {
    return base + direction * 2 + step + 1;
}

FixtureSpriteSet walkabout_set(int32_t number) {
    FixtureSpriteSet set;
    set.number = number;
    set.w = set.h = 20;
    for (int f = 0; f < 8; f++) set.frames.push_back(std::vector<uint8_t>(400, static_cast<uint8_t>(f + 1)));
    set.frameids.assign(std::begin(qeltest::WALKABOUT_FRAME_IDS), std::end(qeltest::WALKABOUT_FRAME_IDS));
    return set;
}

Pal16Colours based_palette(int base) {
    Pal16Colours pal{};
    for (int i = 0; i < 16; i++) pal[i] = static_cast<uint8_t>(base + i);
    return pal;
}

ScriptNode trace_value(const std::vector<std::string>& strings, int i, ScriptNode value) {
    return cmd(466, {num(string_offset(strings, i)), std::move(value)});
}

const std::vector<std::string> kNames = {"slot", "hp", "taught", "money", "picture"};

ScriptNode new_game_script() {
    return do_({
        setvar(local_var(0), cmd(125, {num(0), num(NPC_X), num(NPC_Y), num(2)})),  // createnpc
        cmd(10, {num(0), num(1), num(HERO_TILES)}),                               // walkhero right
        cmd(3, {num(0)}),                                                         // waitforhero
        cmd(52, {local(0), num(0), num(NPC_TILES)}),                              // walknpc up
        cmd(4, {local(0)}),                                                       // waitfornpc
        cmd(53, {num(0), num(2)}),                                                // setherodirection down
        trace_value(kNames, 0, cmd(66, {num(1)})),                                // addhero
        trace_value(kNames, 1, cmd(64, {num(0), num(0), num(1)})),                // getherostat max HP
        trace_value(kNames, 2, cmd(127, {num(0), num(1)})),                       // teachspell
        cmd(20, {num(25)}),                                                       // getmoney
        trace_value(kNames, 3, cmd(249)),                                         // partymoney
        trace_value(kNames, 4, cmd(112, {num(0), num(1)})),                       // getheropicture
        cmd(1, {num(1000)}),
    });
}

FixtureGame walking_game() {
    FixtureGame game = playable_game();
    game.put_graphics();
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, MAP_COLOUR));
    game.put(game.lump_name("pal"), pal_lump({numbered_palette(0), based_palette(LEADER_BASE), based_palette(NPC_BASE)}));
    game.gen[38] = 2;
    game.put("walkabouts.rgfx", reload_bytes(rgfx_document({walkabout_set(0), walkabout_set(1)})));
    game.gen[30] = 1;
    game.gen[genLastHero] = 1;
    game.record(FixtureGame::Def::dt0, 0).chars(0, "Lead").word(19, LEADER_SET).word(20, LEADER_PAL);
    game.record(FixtureGame::Def::dt0, 0).word(23, LEADER_HP).word(24, 10 * LEADER_HP);
    game.record(FixtureGame::Def::dt0, 0).word(47, 1).word(48, 0);  // list 0 slot 0 offers attack 0, taught only
    game.record(FixtureGame::Def::dt0, 1).chars(0, "Next").word(19, 0).word(20, 0);
    FixtureMap start;
    start.name = "Start";
    start.wide = 16;
    start.high = 10;
    start.layers = {std::vector<uint8_t>(size_t{16} * 10, 0)};
    start.gmap[4] = 0;  // no map name shown
    std::array<int16_t, 19> npc{};
    npc[0] = NPC_SET;
    npc[1] = NPC_PAL;
    npc[3] = SPEED;
    start.npc_defs = {npc};
    put_maps(game, {start});
    game.gen[genStartHero] = 0;
    game.gen[genStartX] = START_X;
    game.gen[genStartY] = START_Y;
    game.gen[41] = NEW_GAME_SCRIPT;
    game.gen[101] |= 3 << 11;  // preference bits 11 and 12: no title, no load menu
    CompiledScripts scripts;
    scripts.zv = zv_header("3.2", 1, "3U ", 1, 682);
    ScriptFile file = script_file(new_game_script(), 1);
    file.strings = kNames;
    scripts.scripts[NEW_GAME_SCRIPT] = file.bytes();
    scripts.names = {{NEW_GAME_SCRIPT, "walks"}};
    put_compiled_scripts(game, scripts);
    return game;
}

// Where a walker's colours stand in a checkpoint: the centre of their box and
// the colours seen, or no box.
struct Seen {
    bool found = false;
    int cx = 0, cy = 0;
    std::set<int> colours;
    bool operator==(const Seen& o) const { return found == o.found && cx == o.cx && cy == o.cy; }
};

Seen find(const Bmp8& shot, int base) {
    Seen s;
    int x0 = 320, y0 = 200, x1 = -1, y1 = -1;
    for (int y = 0; y < shot.height; y++) {
        for (int x = 0; x < shot.width; x++) {
            const int c = shot.pixels[size_t(y) * shot.width + x];
            if (c <= base || c > base + 8) continue;
            s.colours.insert(c);
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    }
    if (x1 < 0) return s;
    s.found = true;
    s.cx = (x0 + x1 + 1) / 2;
    s.cy = (y0 + y1 + 1) / 2;
    return s;
}

TEST(PartyCommandsEndToEnd, TheLeaderThenTheNpcWalkTheirTilesTickByTick) {
    PlayerRun run;
    walking_game().write_folder(run.at_start("g.rpgdir"));
    write_file(run.at_start("keys.qelkeys"), replay_bytes({}, 0, 60));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_path(run.at_start("checkpoint00045.bmp"))) << run.log_text();
    EXPECT_TRUE(run.log_in_order({"TRACE: slot = 1", "TRACE: hp = " + std::to_string(LEADER_HP), "TRACE: taught = -1",
                                  "TRACE: money = 25", "TRACE: picture = " + std::to_string(LEADER_SET)}))
        << run.log_text();
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.stderr_text();

    std::vector<std::string> shots;
    for (const auto& e : std::filesystem::directory_iterator(run.start_folder()))
        if (e.path().filename().string().rfind("checkpoint", 0) == 0) shots.push_back(e.path().string());
    std::sort(shots.begin(), shots.end());
    ASSERT_GE(shots.size(), 40u);
    // From the first checkpoint that shows the map (the screen fades in first).
    std::vector<Seen> leader, npc;
    for (const std::string& path : std::vector<std::string>(shots)) {
        const Bmp8 shot = read_bmp8(path);
        ASSERT_TRUE(shot.ok) << shot.error;
        const Seen l = find(shot, LEADER_BASE);
        if (leader.empty() && !l.found) {
            shots.erase(std::find(shots.begin(), shots.end(), path));
            continue;
        }
        leader.push_back(l);
        npc.push_back(find(shot, NPC_BASE));
    }
    ASSERT_GE(shots.size(), 30u);
    // The tracks, one entry per checkpoint that moved the walker.
    std::vector<int> leader_x = {}, npc_y = {};
    for (size_t i = 0; i < shots.size(); i++) {
        SCOPED_TRACE(shots[i]);
        ASSERT_TRUE(leader[i].found);
        EXPECT_EQ(leader[i].cy, START_Y * 20 + 10);
        const bool leader_moved = i > 0 && leader[i].cx != leader[i - 1].cx;
        const bool npc_moved = i > 0 && npc[i].found && npc[i - 1].found && !(npc[i] == npc[i - 1]);
        EXPECT_FALSE(leader_moved && npc_moved) << "both walkers moved in one checkpoint";
        if (leader_x.empty() || leader_moved) leader_x.push_back(leader[i].cx);
        if (leader_moved) {
            for (int c : leader[i].colours) EXPECT_TRUE(c == colour_of(LEADER_BASE, 1, 0) || c == colour_of(LEADER_BASE, 1, 1)) << c;
        }
        if (npc[i].found) {
            EXPECT_EQ(npc[i].cx, NPC_X * 20 + 10);
            if (npc_y.empty() || npc_moved) npc_y.push_back(npc[i].cy);
            if (npc_moved) {
                for (int c : npc[i].colours) EXPECT_TRUE(c == colour_of(NPC_BASE, 0, 0) || c == colour_of(NPC_BASE, 0, 1)) << c;
            }
        }
    }
    // The program's first checkpoint shows the map before the walkers; the
    // next shows the leader after the step of the tick it starts walking in.
    std::vector<int> want_x, want_y;
    for (int x = START_X * 20 + 10 + SPEED; x <= (START_X + HERO_TILES) * 20 + 10; x += SPEED) want_x.push_back(x);
    for (int y = NPC_Y * 20 + 10; y >= (NPC_Y - NPC_TILES) * 20 + 10; y -= SPEED) want_y.push_back(y);
    EXPECT_EQ(leader_x, want_x);
    EXPECT_EQ(npc_y, want_y);
    // The leader's last moves come before the NPC's first.
    size_t last_leader_move = 0, first_npc_move = shots.size();
    for (size_t i = 1; i < shots.size(); i++) {
        if (leader[i].cx != leader[i - 1].cx) last_leader_move = i;
        if (first_npc_move == shots.size() && npc[i].found && npc[i - 1].found && !(npc[i] == npc[i - 1]))
            first_npc_move = i;
    }
    EXPECT_LT(last_leader_move, first_npc_move);
    const Bmp8 last = read_bmp8(shots.back());
    const int centre = last.pixels[size_t((START_Y * 20 + 10) * 320 + (START_X + HERO_TILES) * 20 + 10)];
    EXPECT_TRUE(centre == colour_of(LEADER_BASE, 2, 0) || centre == colour_of(LEADER_BASE, 2, 1)) << centre;
}

}  // namespace
