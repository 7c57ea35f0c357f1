// Writes the small test game a newcomer plays: the fixture writer's game
// with real palettes and walkabouts, a walled field of coloured tiles, an
// NPC who wanders and talks, and a second NPC who stands and talks.
//   make_test_game FOLDER   (FOLDER should end in ".rpgdir")
#include <array>
#include <cstdio>
#include <string>
#include <vector>

#include "gamedata/genwords.h"
#include "support/fixture_game.h"

using qeltest::FixtureGame;
using qeltest::FixtureMap;

namespace {

constexpr int kWide = 20, kHigh = 12;
constexpr uint8_t kGrass = 0, kFlowers = 1, kWall = 2;
constexpr uint8_t kWallOnEverySide = 15;

// A tileset page in the MXS layout: four planes of 16000 bytes, plane p
// holding the columns x with x mod 4 = p, 80 bytes a row; tile t at column
// (t mod 16) x 20, row (t div 16) x 20. Each tile is a colour with a few
// darker dots, so that walking over it shows.
std::vector<uint8_t> tileset_page() {
    std::vector<uint8_t> page(64000, 0);
    const uint8_t colours[] = {60, 90, 200};
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) {
            const int tile = (y / 20) * 16 + x / 20;
            const int tx = x % 20, ty = y % 20;
            uint8_t c = colours[tile % 3];
            if ((tx * 7 + ty * 3) % 11 == 0) c = static_cast<uint8_t>(c + 20);
            if (tile % 3 == kWall && (tx == 0 || ty == 0)) c = 230;
            page[(x % 4) * 16000 + y * 80 + x / 4] = c;
        }
    return page;
}

// A text box of up to 8 lines of 38 characters (the ".say" record's start).
void say(FixtureGame& g, int n, const std::vector<std::string>& lines) {
    qeltest::WordRecord r = g.record(FixtureGame::Def::say, n);
    for (size_t i = 0; i < lines.size() && i < 8; i++)
        for (size_t j = 0; j < lines[i].size() && j < 38; j++) r.byte(static_cast<int>(38 * i + j), lines[i][j]);
}

FixtureGame test_game() {
    FixtureGame g;
    g.browse_name = "Test Game";
    g.browse_about = "Made by the fixture writer";
    g.put_graphics();
    g.put(g.lump_name("til"), tileset_page());
    g.gen[genLastTextBox] = 2;
    // The records the menus and the start of a game read: a hero, an item,
    // an enemy and an attack, so that nothing is missing.
    g.record(FixtureGame::Def::dt0, 0).chars(0, "Hero");
    g.record(FixtureGame::Def::itm, 0).chars(0, "Pebble");
    g.record(FixtureGame::Def::dt1, 0).chars(0, "Slime");
    g.record(FixtureGame::Def::dt6, 0).chars(0, "Hit");
    // No title screen and no load menu (preference bits 11 and 12): the
    // game starts on the field.
    g.gen[101] = static_cast<int16_t>(g.gen[101] | (1 << 11) | (1 << 12));

    FixtureMap field;
    field.name = "The Field";
    field.wide = kWide;
    field.high = kHigh;
    std::vector<uint8_t> tiles(kWide * kHigh, kGrass);
    field.pass.assign(kWide * kHigh, 0);
    for (int y = 0; y < kHigh; y++)
        for (int x = 0; x < kWide; x++) {
            const size_t at = static_cast<size_t>(y) * kWide + x;
            if (x == 0 || y == 0 || x == kWide - 1 || y == kHigh - 1) {
                tiles[at] = kWall;
                field.pass[at] = kWallOnEverySide;
            } else if ((x * 3 + y * 5) % 7 == 0) {
                tiles[at] = kFlowers;
            }
        }
    field.layers = {tiles};
    // NPC 0 wanders (movement 1) and says box 1; NPC 1 stands and says box 2.
    std::array<int16_t, 19> wanderer{}, sitter{};
    wanderer[0] = 1;   // walkabout 1
    wanderer[1] = -1;  // its default palette
    wanderer[2] = 1;
    wanderer[3] = 4;
    wanderer[4] = 1;
    sitter[0] = 0;
    sitter[1] = -1;
    sitter[3] = 4;
    sitter[4] = 2;
    field.npc_defs = {wanderer, sitter};
    field.npcs = {{0, 6, 4, 1, 2, 0}, {1, 14, 7, 2, 2, 0}};  // ids count definitions from 1
    qeltest::put_maps(g, {field});
    g.gen[genStartX] = 3;
    g.gen[genStartY] = 3;
    say(g, 1, {"Hello! I walk about this field.", "Arrow keys walk, Space or Enter", "talks, Esc opens the menu."});
    say(g, 2, {"This game was written by the", "project's fixture writer, the same", "one the tests use."});
    return g;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER.rpgdir\n", argc > 0 ? argv[0] : "make_test_game");
        return 2;
    }
    test_game().write_folder(argv[1]);
    return 0;
}
