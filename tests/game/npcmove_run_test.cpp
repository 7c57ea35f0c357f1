// The real program, headless: a pacing NPC between two walls, and the party
// mounting a vehicle NPC, riding it and getting off, checkpoint by
// checkpoint ("-autotest -autosnap 1"), each walker found by its colour.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/pal_lump.h"
#include "support/player_harness.h"
#include "support/replay_file.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::PlayerRun;

constexpr uint8_t SC_ENTER = 28, SC_RIGHT = 77;
// Colours of palette 3 (master 40 + index): the pacer 1 + direction, the
// vehicle 5, the hero 9 + direction. The tiles are colour 16.
constexpr int kPalette = 3, kPaletteBase = 40;
constexpr int kPacer = 1, kVehicle = 5, kHero = 9;
constexpr uint8_t kTileColour = 16;

// A walkabout set whose two frames of direction d are all colour(d).
template <class Colour>
qeltest::FixtureSpriteSet solid_walkabout(int32_t number, Colour colour) {
    qeltest::FixtureSpriteSet set;
    set.number = number;
    set.w = set.h = 20;
    for (int f = 0; f < 8; f++) set.frames.push_back(std::vector<uint8_t>(400, static_cast<uint8_t>(colour(f / 2))));
    set.frameids.assign(std::begin(qeltest::WALKABOUT_FRAME_IDS), std::end(qeltest::WALKABOUT_FRAME_IDS));
    return set;
}

FixtureGame scene_game() {
    FixtureGame game = qeltest::playable_game();
    game.put_graphics();
    // Tileset 0: every tile colour 16 (an MXS page of four planes).
    game.put(game.lump_name("til"), std::vector<uint8_t>(64000, kTileColour));
    qeltest::Pal16Colours npcs{};
    for (int i = 0; i < 16; i++) npcs[i] = static_cast<uint8_t>(kPaletteBase + i);
    game.put(game.lump_name("pal"), qeltest::pal_lump({qeltest::numbered_palette(0), qeltest::numbered_palette(1),
                                                       qeltest::numbered_palette(2), npcs}));
    game.gen[genLastPal16] = 3;
    game.put("walkabouts.rgfx",
             qeltest::reload_bytes(qeltest::rgfx_document({
                 solid_walkabout(0, [](int d) { return kHero + d; }),
                 solid_walkabout(1, [](int d) { return kPacer + d; }),
                 solid_walkabout(2, [](int) { return kVehicle; }),
             })));
    game.gen[30] = 2;
    game.record(FixtureGame::Def::dt0, 0).word(19, 0).word(20, kPalette);
    // Vehicle 0: speed 3 (10 pixels a tick), ground level, the use control dismounts.
    game.record(FixtureGame::Def::veh, 0).word(8, 3).word(12, 0).word(13, -1).word(21, 0);

    FixtureMap m;
    m.name = "Yard";
    m.layers = {std::vector<uint8_t>(16 * 10, 0)};
    m.pass.assign(16 * 10, 0);
    m.pass[2 * 16 + 3] = 8;  // a wall on the left side of (3, 2)
    m.pass[2 * 16 + 6] = 2;  // and on the right side of (6, 2)
    m.gmap[31] = 1;
    m.gmap[4] = 0;
    m.gmap[5] = 0;
    m.gmap[11] = 0;
    std::array<int16_t, 19> pacer{}, boat{};
    pacer[0] = 1;
    pacer[1] = kPalette;
    pacer[2] = 2;  // pace
    pacer[3] = 4;
    boat[0] = 2;
    boat[1] = kPalette;
    boat[3] = 4;
    boat[14] = 1;  // vehicle 0
    m.npc_defs = {pacer, boat};
    m.npcs = {{1, 4, 2, 1, 1, 0}, {2, 2, 5, 2, 2, 0}};
    qeltest::put_maps(game, {m});
    game.gen[genStartHero] = 0;
    game.gen[102] = 2;
    game.gen[103] = 4;
    game.gen[104] = 0;
    game.gen[genCameraMode] = 0;
    game.gen[genCameraArg1] = 0;
    // Preference bits 11 and 12 (no title, no load menu), bit 1 (caterpillar) clear.
    game.gen[101] = static_cast<int16_t>((game.gen[101] | (1 << 11) | (1 << 12)) & ~(1 << 1));
    return game;
}

// Where a colour range first shows (its top-left), and which colour.
struct Seen {
    int x = 0, y = 0, colour = 0;
};
std::optional<Seen> find(const qeltest::Bmp8& shot, int first, int last) {
    std::optional<Seen> seen;
    for (int y = 0; y < shot.height; y++) {
        for (int x = 0; x < shot.width; x++) {
            const int c = shot.pixels[static_cast<size_t>(y) * shot.width + x];
            if (c < kPaletteBase + first || c > kPaletteBase + last) continue;
            if (!seen || x < seen->x || (x == seen->x && y < seen->y)) seen = Seen{x, y, c};
        }
    }
    return seen;
}

TEST(NpcsAndVehiclesRun, APacerTurnsAtItsWallsAndThePartyRidesTheVehicleAndGetsOff) {
    PlayerRun run;
    scene_game().write_folder(run.at_start("g.rpgdir"));
    // 10 idle, Enter, 20 idle, Right held 12, 10 idle, Enter, 10 idle, Right held 10, 10 idle.
    const std::vector<qeltest::KeyHold> keys{{10, SC_ENTER, 1}, {31, SC_RIGHT, 12}, {53, SC_ENTER, 1},
                                             {64, SC_RIGHT, 10}};
    qeltest::write_file(run.at_start("keys.qelkeys"), qeltest::replay_bytes(keys));
    run.start({"-autotest", "-autosnap", "1", "-replayinput", "keys.qelkeys", "g.rpgdir"});
    ASSERT_TRUE(run.wait_for_log("The end of the playback file was reached.")) << run.log_text();
    const std::string last = run.at_start("checkpoint00090.bmp");
    ASSERT_TRUE(run.wait_for_path(last));
    run.close_window();
    EXPECT_EQ(run.wait_exit(), 0) << run.log_text();

    std::vector<std::optional<Seen>> pacer, vehicle, hero;
    for (int i = 1; i <= 90; i++) {
        char name[32];
        std::snprintf(name, sizeof name, "checkpoint%05d.bmp", i);
        const qeltest::Bmp8 shot = qeltest::read_bmp8(run.at_start(name));
        ASSERT_TRUE(shot.ok) << name << ": " << shot.error;
        pacer.push_back(find(shot, kPacer, kPacer + 3));
        vehicle.push_back(find(shot, kVehicle, kVehicle));
        hero.push_back(find(shot, kHero, kHero + 3));
    }

    // The pacer: 4 pixels a checkpoint, or standing where it turns at one of
    // its walls, its colour then turned.
    int turns_left = 0, turns_right = 0, steps = 0;
    for (size_t i = 1; i < pacer.size(); i++) {
        if (!pacer[i - 1] || !pacer[i]) continue;
        const int dx = pacer[i]->x - pacer[i - 1]->x;
        SCOPED_TRACE("checkpoint " + std::to_string(i + 1));
        EXPECT_EQ(pacer[i]->y, 40);
        if (dx == 0) {
            EXPECT_NE(pacer[i]->colour, pacer[i - 1]->colour);
            EXPECT_TRUE(pacer[i]->x == 60 || pacer[i]->x == 120) << pacer[i]->x;
            (pacer[i]->x == 60 ? turns_left : turns_right)++;
        } else {
            EXPECT_EQ(std::abs(dx), 4);
            EXPECT_EQ(pacer[i]->colour, pacer[i - 1]->colour);
            steps++;
        }
    }
    EXPECT_GE(turns_left, 1);
    EXPECT_GE(turns_right, 1);
    EXPECT_GT(steps, 40);

    // Riding: the vehicle moves 10 pixels a checkpoint while Right is held,
    // the leader hidden on it. Off again, the leader walks 4 a checkpoint and
    // the vehicle stays. Where the vehicle is not seen, the shown leader
    // stands over it.
    int ridden = 0, riding_moves = 0, walked = 0, walking_moves = 0;
    for (size_t i = 1; i < vehicle.size(); i++) {
        SCOPED_TRACE("checkpoint " + std::to_string(i + 1));
        if (!vehicle[i]) {
            ASSERT_TRUE(hero[i]);
            continue;
        }
        if (vehicle[i - 1] && vehicle[i]->y == 100 && vehicle[i - 1]->y == 100) {
            const int dx = vehicle[i]->x - vehicle[i - 1]->x;
            if (dx != 0) {
                EXPECT_EQ(dx, 10);
                EXPECT_FALSE(hero[i]);
                EXPECT_EQ(walked, 0);  // never after getting off
                ridden += dx;
                riding_moves++;
            }
        }
        if (ridden > 0 && hero[i] && hero[i - 1]) {
            const int hx = hero[i]->x - hero[i - 1]->x;
            if (hx != 0) {
                EXPECT_EQ(hx, 4);
                EXPECT_EQ(vehicle[i]->x, 160);
                walked += hx;
                walking_moves++;
            }
        }
    }
    EXPECT_EQ(ridden, 120);  // Right held 12 ticks
    EXPECT_EQ(riding_moves, 12);
    EXPECT_EQ(walked, 40);  // and 10 on foot
    EXPECT_EQ(walking_moves, 10);
}

}  // namespace
