// UPGRADE as a whole, on fixture games of the old formats and of the current one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

#include "foundation/common.h"
#include "gamedata/attacks.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/npcs.h"
#include "gamedata/unpacked_game.h"
#include "gamedata/upgrade.h"
#include "storage/lumpfile.h"
#include "support/child_process.h"
#include "support/file_opens.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/help_exit.h"
#include "support/reports.h"
#include "support/test_backend.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// The upgrader's flags as at program start while alive.
class UpgraderFlags {
  public:
    UpgraderFlags() { FULL_UPGRADE = TIME_RPG_UPGRADE = false; }
    ~UpgraderFlags() { FULL_UPGRADE = TIME_RPG_UPGRADE = false; }
};

// A current game with the two fixture maps (a game needs map 0).
FixtureGame current_game() {
    FixtureGame g;
    put_maps(g, two_maps_joined_by_a_door());
    return g;
}

int16_t word_at(const std::vector<uint8_t>& b, size_t byte) {
    return static_cast<int16_t>(b.at(byte) | (b.at(byte + 1) << 8));
}

bool bit_set(const std::vector<uint8_t>& fixbits, int bit) {
    return static_cast<size_t>(bit / 8) < fixbits.size() && ((fixbits[bit / 8] >> (bit % 8)) & 1);
}

// Every file of a folder with its bytes, by name.
std::map<std::string, std::vector<uint8_t>> folder_files(const fs::path& dir) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().filename().string()] = read_file(e.path().string());
    return out;
}

// The messages of the format stages and of the one-time conversions.
const char* const kStageMessages[] = {
    "Ancient Pre-1999 format (1)",       "June 18 1999 format (2)",  "July 8 1999 format (3)",
    "Sept 15 2000 format (4)",           "March 31 2001 format (5)", "Vellanquist format (6)",
    "Bumping RPG format version number",
};
const char* const kOneTimeMessages[] = {
    "Zero new ammunition data...",
    "Reset hero hand points...",
    "Target disabling old stun attacks...",
    "Remove obsolete 'Damage MP' bit...",
    "Init attack elemental failure conditions...",
    "Initializing default enemy fade...",
    "Initializing default enemy fade (per enemy)...",
    "Initialising enemy elemental resists...",
    "Enabling 'Simulate pushable NPC bug' bitset...",
    "Disable redundant blank door links...",
    "Set default soundeffects...",
    "Initialize extended NPC data...",
    "Initialize hero ",
    "Initialize text box portrait data...",
    "Initialize damage display time/distance data...",
    "Set level cap to 99...",
    "Set max level to 99...",
    "Enabling 'Old attack positioning at bottom-left of target' bit",
    "Enabling 'Wrap map layers over edge of Crop maps' bit",
    "Enabling 'Simulate old fail vs. element resist bit' bitset",
    "Initialising default volumes ...",
    "Initialising equipment elemental resists...",
    "Initializing elementals for non-elemental spawning...",
    "Wiping gen(199...)",
};

}  // namespace

// ---- The oldest format -----------------------------------------------------------------------

TEST(UpgradeOldFormat, Version0EndsAt21InOneUpgrade) {
    UpgraderFlags flags;
    FixtureGame g = old_format_game(0);
    g.omit("archinym.lmp");
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);

    EXPECT_EQ(GEN[genVersion], 21);
    int previous = 0;
    for (const char* stage : kStageMessages) {
        // In order, each once.
        const std::string log = reports.all();
        const size_t at = log.find(std::string("rpgfix:") + stage);
        ASSERT_NE(at, std::string::npos) << stage << "\n" << log;
        EXPECT_GT(static_cast<int>(at), previous) << stage;
        previous = static_cast<int>(at);
        EXPECT_EQ(reports.logged(stage), 1) << stage;
    }
    EXPECT_EQ(reports.logged("rpgfix:Wow! Upgrading .RPG file from 1997"), 1) << reports.all();

    // The general data: a BSAVE file of 7 + 1000 bytes.
    const std::vector<uint8_t> gen = read_file(game.lump("gen"));
    ASSERT_EQ(gen.size(), 7u + 1000);
    EXPECT_EQ(word_at(gen, 7 + 2 * 95), 21);

    // archinym.lmp was made.
    std::vector<std::string> lines;
    std::string text = read_text(game.file("archinym.lmp"));
    EXPECT_EQ(text, "fixture\r\nQELMARIN wip 20190411(previous)\r\n");

    // The doors moved from ".dor" into record 0 of ".dox": 6000 words.
    const std::vector<uint8_t> dox = read_file(game.lump("dox"));
    ASSERT_EQ(dox.size(), 12000u);
    EXPECT_EQ(word_at(dox, 0), 4);
    EXPECT_EQ(word_at(dox, 200), 6);
    EXPECT_EQ(word_at(dox, 400), 1);

    // Tile 158 became the animated tile 206; nothing else changed.
    const std::vector<uint8_t> t = read_file(game.lump("t00"));
    ASSERT_EQ(t.size(), 11u + 160);
    EXPECT_EQ(t[11], 206);
    EXPECT_EQ(t[11 + 159], 206);
    EXPECT_EQ(t[11 + 1], 1);
    EXPECT_EQ(t[11 + 149], 149);

    // "palettes.bin": a 4-byte header (header and record lengths), then the
    // ".mas" colours, each 6-bit component v as 4v + 3 (0 stays 0).
    const std::vector<uint8_t> pals = read_file(game.file("palettes.bin"));
    ASSERT_GE(pals.size(), 4u + 768);
    EXPECT_EQ(word_at(pals, 0), 4);
    EXPECT_EQ(word_at(pals, 2), 768);
    for (int i = 0; i < 256; ++i)
        for (int c = 0; c < 3; ++c) {
            const int v = (i + c) % 64;
            ASSERT_EQ(pals[4 + i * 3 + c], v == 0 ? 0 : 4 * v + 3) << "colour " << i << " " << c;
        }
    EXPECT_EQ(GEN[genLastMasterPal], 0);

    // The 1997 map record: map 0's tileset from gen word 1, at the current size.
    const std::vector<uint8_t> map = read_file(game.lump("map"));
    ASSERT_EQ(map.size(), 758u);
    EXPECT_EQ(word_at(map, 0), 3);
    EXPECT_EQ(GEN[1], 0);
    // Every NPC faces down.
    std::vector<NPCINST> npcs(300);
    LOADNPCL(game.lump("l00"), npcs);
    EXPECT_EQ(npcs[0].DIR, 2);
    EXPECT_EQ(npcs[299].DIR, 2);

    // Lumps that did not exist yet.
    const std::vector<uint8_t> veh = read_file(game.lump("veh"));
    ASSERT_EQ(veh.size(), 80u);
    EXPECT_EQ(std::string(veh.begin() + 1, veh.begin() + 1 + veh[0]), "Vehicle");
    EXPECT_EQ(read_file(game.file("attack.bin")).size(), 602u);
    const std::vector<uint8_t> songs = read_file(game.file("songdata.bin"));
    ASSERT_EQ(songs.size(), 2u * 32);
    EXPECT_EQ(std::string(songs.begin() + 2, songs.begin() + 2 + word_at(songs, 0)),
              "Title, part 1");
    EXPECT_EQ(std::string(songs.begin() + 34, songs.begin() + 34 + word_at(songs, 32)), "Battle");
    EXPECT_TRUE(file_exists(game.lump("stf")));
    EXPECT_EQ(read_file(game.lump("fnt")).size(), 7u + 2048);

    // The old 16-colour palettes: one used, now behind the 4444 header.
    const std::vector<uint8_t> pal = read_file(game.lump("pal"));
    ASSERT_EQ(pal.size(), 2u * 16);
    EXPECT_EQ(word_at(pal, 0), 4444);
    EXPECT_EQ(word_at(pal, 2), 0);
    EXPECT_EQ(word_at(pal, 16), 1);

    // The Sept 2000 stage turned the old "damage MP" bit into TARG_STAT 1.
    const std::vector<uint8_t> dt6 = read_file(game.lump("dt6"));
    EXPECT_EQ(word_at(dt6, 2 * 18), 1);
    EXPECT_EQ(word_at(dt6, 2 * 23), 0);

    // Every record at its current size; the text box flushed of undefined data.
    const std::vector<uint8_t> binsize = read_file(game.file("binsize.bin"));
    const int16_t current[13] = {602, 84, 32, 34, 758, 56, 68, 126, 422, 38, 858, 744, 478};
    ASSERT_EQ(binsize.size(), 26u);
    for (int i = 0; i < 13; ++i) EXPECT_EQ(word_at(binsize, 2 * i), current[i]) << i;
    const std::vector<uint8_t> say = read_file(game.lump("say"));
    ASSERT_EQ(say.size(), 422u);
    EXPECT_EQ(std::string(say.begin(), say.begin() + 5), "Hello");
    EXPECT_EQ(word_at(say, 2 * 202), -1) << "portrait data initialised";
    EXPECT_EQ(read_file(game.lump("n00")).size(), 7u + 36 * 38);

    // Fix bits: everything a partial upgrade does; the costly ones stay clear.
    const std::vector<uint8_t> fixbits = read_file(game.file("fixbits.bin"));
    for (int bit = 0; bit <= 30; ++bit) {
        const bool full_only = bit == 4 || bit == 17 || bit == 18 || bit == 19 || bit == 21;
        const bool never = bit == 12 || bit == 23 || bit == 29 || bit == 30;
        EXPECT_EQ(bit_set(fixbits, bit), !full_only && !never) << "fix bit " << bit;
    }
    EXPECT_EQ(GEN[genNumElements], 16);
    EXPECT_EQ(GEN[genResolutionX], 320);
    EXPECT_EQ(GEN[genMillisecondsPerTick], 55);
}

TEST(UpgradeOldFormat, Version4PalettesFindTheLastUsedOne) {
    UpgraderFlags flags;
    UnpackedGame game(old_format_game(4));
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("rpgfix:Last used palette is 6"), 1) << reports.all();
    EXPECT_EQ(reports.logged("Upgrading .RPG file from 1997"), 0);
    EXPECT_EQ(reports.logged("June 18 1999"), 0) << "version 4 starts at the fifth stage";
    const std::vector<uint8_t> pal = read_file(game.lump("pal"));
    ASSERT_EQ(pal.size(), 128u);
    const std::vector<uint8_t> head = {0x5C, 0x11, 0x06, 0x00, 0, 0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(pal.begin(), pal.begin() + 8), head);
    // Palette j is record j + 1, unchanged.
    for (int j = 0; j <= 6; ++j)
        for (int w = 0; w < 8; ++w)
            ASSERT_EQ(word_at(pal, 16 * (j + 1) + 2 * w), j * 8 + w + 1) << j << " " << w;
    EXPECT_EQ(GEN[genLastPal16], 6);
}

TEST(UpgradeOldFormat, HeroElementalsFromTheOldBits) {
    UpgraderFlags flags;
    FixtureGame g = current_game();
    // Fix bit 15 clear: the hero still has the old weak/strong/absorb bits.
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 12 && n != 15 && n != 23) bits.push_back(n);
    g.fixbits = fixbit_bytes(bits);
    g.gen[genNumElements] = 3;
    // Element 0 weak (bit 0), 1 strong (bit 9), 2 absorbed (bit 18), 3 weak (bit 3).
    std::vector<uint8_t> hero = old_hero_record("Aster", {1 | (1 << 3) | (1 << 9), 1 << 2, 0});
    hero.resize(858, 0);
    g.put(g.lump_name("dt0"), hero);
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("rpgfix:Initialize hero elemental resists"), 1) << reports.all();
    HERODEF h;
    LOADHERODATA(h, 0);
    EXPECT_FLOAT_EQ(h.ELEMENTALS[0], 2.0f);
    EXPECT_FLOAT_EQ(h.ELEMENTALS[1], 0.12f);
    EXPECT_FLOAT_EQ(h.ELEMENTALS[2], -1.0f);
    EXPECT_FLOAT_EQ(h.ELEMENTALS[3], 1.0f) << "element 3 is not in use: its old bit is ignored";
    EXPECT_EQ(h.PORTRAIT, 0) << "fix bit 10 was set: portraits are left alone";
}

// ---- A current game -----------------------------------------------------------------------------

TEST(UpgradeCurrent, NoStageNoConversionStillRepairsAndSaves) {
    UpgraderFlags flags;
    FixtureGame g = current_game();
    g.gen[genStartTextbox] = 5;  // beyond genLastTextBox 0
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    for (const char* m : kStageMessages) EXPECT_EQ(reports.logged(m), 0) << m;
    for (const char* m : kOneTimeMessages) EXPECT_EQ(reports.logged(m), 0) << m;
    EXPECT_EQ(reports.logged("rpgfix:genStartTextbox invalid: 5"), 1) << reports.all();
    EXPECT_EQ(GEN[genStartTextbox], 0);
    EXPECT_EQ(reports.logged("Partial game data upgrade..."), 1);
    EXPECT_EQ(reports.logged("No detailed editor version info."), 1);
    EXPECT_EQ(reports.logged("archinym creation info: QELMARIN fixture writer"), 1);
    // The repairs: missing lumps made, the maps counted, GEN saved.
    EXPECT_TRUE(file_exists(game.lump("veh")));
    EXPECT_TRUE(file_exists(game.file("attack.bin")));
    EXPECT_EQ(GEN[genLastMap], 1);
    const std::vector<uint8_t> gen = read_file(game.lump("gen"));
    ASSERT_EQ(gen.size(), 1007u);
    EXPECT_EQ(word_at(gen, 7 + 2 * genStartTextbox), 0);
    EXPECT_EQ(word_at(gen, 7 + 2 * 86), 0);
    EXPECT_TRUE(file_exists(game.file("general.reld")));
}

TEST(UpgradeCurrent, SecondUpgradeChangesNoByte) {
    UpgraderFlags flags;
    for (int version : {0, 4, 21}) {
        FixtureGame g = version == 21 ? current_game() : old_format_game(version);
        UnpackedGame game(g);
        ReportCatcher reports;
        UPGRADE(false);
        TempDir first;
        for (const auto& [name, bytes] : folder_files(game.dir().path()))
            write_file(first.file(name), bytes);
        CLEAR_BINSIZE_CACHE();
        CLOSE_GENERAL_RELD();
        reports.clear();
        UPGRADE(false);
        for (const char* m : kStageMessages) EXPECT_EQ(reports.logged(m), 0) << version << " " << m;
        for (const char* m : kOneTimeMessages)
            EXPECT_EQ(reports.logged(m), 0) << version << " " << m;
        const auto after = folder_files(game.dir().path());
        EXPECT_EQ(after.size(), folder_files(first.path()).size()) << version;
        for (const auto& [name, bytes] : after)
            EXPECT_EQ(run_tool({"cmp", first.file(name), game.file(name)}), 0)
                << "version " << version << ": " << name << " changed";
    }
}

TEST(UpgradeCurrent, TheGameFileIsNeverWritten) {
    UpgraderFlags flags;
    TempDir store;
    const std::string rpg = store.file("old.rpg");
    old_format_game(0).write_rpg(rpg);
    const std::string before = program_output({on_path("sha1sum"), rpg});
    ASSERT_FALSE(before.empty()) << "sha1sum is needed";
    TempDir work, tmp;
    ASSERT_TRUE(UNLUMP(rpg, work.path().string() + "/"));
    {
        OpenGame game(work.path().string(), "fixture", tmp.path().string());
        install_gamedata_gfx_hooks();
        const std::vector<uint8_t> gen = read_file(work.file("fixture.gen"));
        for (int i = 0; i < GEN_WORDS; ++i) GEN[i] = word_at(gen, 7 + 2 * i);
        SOURCERPG = rpg;
        ReportCatcher reports;
        FULL_UPGRADE = true;
        UPGRADE(false);
        EXPECT_EQ(GEN[genVersion], 21);
    }
    EXPECT_EQ(program_output({on_path("sha1sum"), rpg}), before);
    EXPECT_EQ(folder_files(store.path()).size(), 1u) << "nothing new beside the game file";
}

TEST(UpgradeCurrent, UnwritableWorkingFolderEndsTheProgram) {
    UpgraderFlags flags;
    UnpackedGame game(current_game());
    fs::permissions(game.file("archinym.lmp"), fs::perms::owner_read | fs::perms::group_read);
    EXPECT_HELP_EXIT(UPGRADE(false), 1, "Upgrade failure: " + game.dir().path().string() + " not writeable");
}

// ---- Full and partial upgrades
// --------------------------------------------------------------------

namespace {

// A current game whose attack data predate the failure conditions: fix bits
// 17, 21 (and the other costly ones) clear, one attack with old failure bits
// against elements 0 and 9 and no obsolete "damage MP" bit.
FixtureGame old_attack_game() {
    FixtureGame g = current_game();
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 4 && n != 12 && n != 17 && n != 18 && n != 19 && n != 21 && n != 23)
            bits.push_back(n);
    g.fixbits = fixbit_bytes(bits);
    std::vector<uint8_t> dt6(80, 0);
    dt6[2 * 18] = 3;                                       // TARG_STAT
    dt6[2 * 21] = (1 << (21 + 0 - 16)) & 0xFF;             // bit 21: element 0 (word 21, bit 5)
    dt6[2 * 21 + 1] = ((1 << (21 + 9 - 16)) >> 8) & 0xFF;  // bit 30: element 9 (word 21, bit 14)
    g.put(g.lump_name("dt6"), dt6);
    g.put("attack.bin", std::vector<uint8_t>(602, 0));
    return g;
}

}  // namespace

TEST(UpgradeFull, CostlyConversionsOnlyInAFullUpgrade) {
    UpgraderFlags flags;
    ATTACKDATA loaded[2];
    for (bool full : {false, true}) {
        UnpackedGame game(old_attack_game());
        ReportCatcher reports;
        FULL_UPGRADE = full;
        UPGRADE(false);
        const std::vector<uint8_t> fixbits = read_file(game.file("fixbits.bin"));
        for (int bit : {4, 17, 18, 19, 21})
            EXPECT_EQ(bit_set(fixbits, bit), full) << (full ? "full" : "partial") << " bit " << bit;
        EXPECT_EQ(reports.logged("rpgfix:Init attack elemental failure conditions..."),
                  full ? 1 : 0);
        EXPECT_EQ(reports.logged("rpgfix:Remove obsolete 'Damage MP' bit..."), full ? 1 : 0);
        EXPECT_EQ(reports.logged("Converting sprites to heroes.rgfx"), full ? 1 : 0);
        EXPECT_EQ(file_exists(game.file("backdrops.rgfx")), full);
        LOADATTACKDATA(loaded[full], 0);
        if (full) {
            // The conditions are now stored at word 121 + 3k of the joined record.
            std::vector<int32_t> buf = attack_record_buffer();
            LOADATTACKDATA(buf, 0);
            EXPECT_EQ(buf[121], 3);
            EXPECT_EQ(buf[121 + 27], 5);
        }
    }
    const ATTACKDATA& partial = loaded[0];
    const ATTACKDATA& full = loaded[1];
    EXPECT_EQ(partial.TARG_STAT, 3);
    EXPECT_EQ(full.TARG_STAT, partial.TARG_STAT);
    EXPECT_EQ(full.OBSOLETE_DAMAGE_MP, partial.OBSOLETE_DAMAGE_MP);
    EXPECT_EQ(full.CANCEL_TARGETS_ATTACK, partial.CANCEL_TARGETS_ATTACK);
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(full.ELEMENTAL_FAIL_CONDS[k].COMP, partial.ELEMENTAL_FAIL_CONDS[k].COMP) << k;
        EXPECT_EQ(full.ELEMENTAL_FAIL_CONDS[k].VALUE, partial.ELEMENTAL_FAIL_CONDS[k].VALUE) << k;
        EXPECT_EQ(full.ELEMENTAL_DAMAGE[k], partial.ELEMENTAL_DAMAGE[k]) << k;
    }
    EXPECT_EQ(partial.ELEMENTAL_FAIL_CONDS[0].COMP, 3);
    EXPECT_EQ(partial.ELEMENTAL_FAIL_CONDS[9].COMP, 5);
    EXPECT_EQ(full.RANDOMIZATION, partial.RANDOMIZATION);
    EXPECT_EQ(full.ACC_MULT, partial.ACC_MULT);
}

// ---- Timing ------------------------------------------------------------------------------------

TEST(UpgradeTiming, TimeUpgradeLogsEachStepAndTheTotal) {
    UpgraderFlags flags;
    UnpackedGame game(current_game());
    ReportCatcher reports;
    TIME_RPG_UPGRADE = true;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("rpgfix:Updating record counts"), 1) << reports.all();
    EXPECT_EQ(reports.logged("rpgfix:Upgrades complete."), 1);
    EXPECT_GE(reports.logged("...done in "), 1);
    EXPECT_EQ(reports.logged("Total upgrade time = "), 1);
    for (const std::string& line : log_lines(reports.all()))
        if (line.find("Total upgrade time") != std::string::npos ||
            line.find("done in") != std::string::npos)
            std::cout << line << "\n";
}

// ---- One conversion at a time
// ---------------------------------------------------------------------

namespace {

// The fix bits of an upgraded game without those given.
std::vector<uint8_t> fixbits_without(std::initializer_list<int> clear) {
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 12 && n != 23 && std::find(clear.begin(), clear.end(), n) == clear.end())
            bits.push_back(n);
    return fixbit_bytes(bits);
}

void put_word(std::vector<uint8_t>& b, size_t byte, int v) {
    b.at(byte) = static_cast<uint8_t>(v & 0xFF);
    b.at(byte + 1) = static_cast<uint8_t>((v >> 8) & 0xFF);
}

}  // namespace

TEST(UpgradeConversions, HeroHandPointsOnlyWhenNoHeroHasAny) {
    UpgraderFlags flags;
    for (bool any_set : {false, true}) {
        FixtureGame g = current_game();
        g.fixbits = fixbits_without({1});
        g.gen[genLastHero] = 1;
        std::vector<uint8_t> dt0(2 * 858, 0);
        if (any_set) put_word(dt0, 858 + 2 * 300, 5);  // hero 1, word 300
        g.put(g.lump_name("dt0"), dt0);
        UnpackedGame game(g);
        ReportCatcher reports;
        UPGRADE(false);
        EXPECT_EQ(reports.logged("rpgfix:Reset hero hand points..."), 1);
        const std::vector<uint8_t> now = read_file(game.lump("dt0"));
        for (int hero = 0; hero < 2; ++hero) {
            EXPECT_EQ(word_at(now, hero * 858 + 2 * 297), any_set ? 0 : 24) << hero;
            EXPECT_EQ(word_at(now, hero * 858 + 2 * 299), any_set ? 0 : -20) << hero;
        }
        EXPECT_TRUE(bit_set(read_file(game.file("fixbits.bin")), 1)) << "set either way";
    }
}

// ---- The heroes' portraits and elemental resists --------------------------------------------

namespace {

using Def = FixtureGame::Def;
constexpr int kHeroes = 5;  // heroes 0-4
constexpr int kElements = 10;

// Heroes 0-4 in ".dt0", each with a portrait, the old weak, strong and absorb
// bits of other elements and multipliers of their own for elements 8 and 9;
// in "heroes.reld" hero 2 (twice: the first is the hero), hero 0 and hero 7,
// a number past the last hero, in that order, and a note. The fix bits of
// the conversion are clear, ten elements in use.
FixtureGame heroes_to_convert() {
    FixtureGame g = current_game();
    g.fixbits = fixbits_without({10, 15});
    g.gen[genLastHero] = kHeroes - 1;
    g.gen[genNumElements] = kElements;
    for (int n = 0; n < kHeroes; ++n) {
        WordRecord r = g.record(Def::dt0, n);
        r.chars(0, "Record " + std::to_string(n)).word(239, 10 + n).word(287, 20 + n);
        // Weak n, strong n + 1, absorbs n + 2 (bits k, 8 + k, 16 + k).
        r.word(240, (1 << n) | (1 << (8 + (n + 1) % 8))).word(241, 1 << ((n + 2) % 8));
        for (int k = 0; k < 64; ++k) r.single(301 + 2 * k, 1.0f);
        r.single(301 + 2 * 8, 3.0f).single(301 + 2 * 9, 0.25f);
    }
    auto pic_pal = [](const char* name, int pic, int pal) {
        return ReloadNode(name).add(ReloadNode("pic").integer(pic)).add(ReloadNode("pal").integer(pal));
    };
    auto element = [](int e, double damage) {
        return ReloadNode("element").integer(e).add(ReloadNode("damage").real(damage));
    };
    g.heroes_reld =
        ReloadNode("heroes")
            .add(ReloadNode("hero")
                     .integer(2)
                     .add(ReloadNode("name").text("Tree Two"))
                     .add(ReloadNode("appearance").add(pic_pal("portrait", 6, 2)).add(pic_pal("battle", 1, 0)))
                     .add(ReloadNode("battle_menus")
                              .add(ReloadNode("menu").add(ReloadNode("kind").add(ReloadNode("attack").integer(4)))))
                     .add(ReloadNode("elements").add(element(1, 0.5)).add(element(9, 2.5)))
                     .add(ReloadNode("stat_options").add(ReloadNode("stat").integer(3).add(ReloadNode("hide")))))
            .add(ReloadNode("hero")
                     .integer(0)
                     .add(ReloadNode("name").text("Tree Zero"))
                     .add(ReloadNode("appearance").add(pic_pal("portrait", 9, 1))))
            .add(ReloadNode("hero").integer(2).add(ReloadNode("name").text("Shadow")))
            .add(ReloadNode("hero").integer(7).add(ReloadNode("name").text("Beyond")))
            .add(ReloadNode("note").text("left as it is"));
    return g;
}

// The conversion of one hero: no portrait; the multipliers of elements 0-7
// from the old bits, 1.0 for the others in use.
void convert_hero(HERODEF& hero) {
    hero.PORTRAIT = hero.PORTRAIT_PAL = -1;
    auto bit = [&](int n) { return ((hero.BITS[n / 16] >> (n % 16)) & 1) != 0; };
    for (int k = 0; k < 8; ++k)
        hero.ELEMENTALS[k] = static_cast<float>(BACKCOMPAT_ELEMENT_DMG(bit(k), bit(k + 8), bit(k + 16)));
    for (int k = 8; k < kElements; ++k) hero.ELEMENTALS[k] = 1.0f;
}

// The game's files after the upgrade, the conversion done as saving hero
// by hero does it: each hero loaded, converted and saved in turn, every save
// reading "heroes.reld" and writing it again.
std::map<std::string, std::vector<uint8_t>> converted_hero_by_hero(const FixtureGame& g) {
    UnpackedGame game(g);
    SETFIXBIT(10, YES);
    SETFIXBIT(fixHeroElementals, YES);
    for (int n = 0; n < kHeroes; ++n) {
        HERODEF hero;
        LOADHERODATA(hero, n);
        convert_hero(hero);
        SAVEHERODATA(hero, n);
    }
    UPGRADE(false);
    return folder_files(game.dir().path());
}

}  // namespace

// Converting over one loaded document leaves the bytes saving hero by hero
// left, for every state the document may be in: present (heroes out of order,
// one twice, one past the last, others only in ".dt0"), missing, not a
// document, or one whose first level reads but not the whole (hero 0 comes
// from what reads; the first save then starts a new document).
TEST(UpgradeConversions, HeroPortraitsAndElementalsLeaveWhatSavingHeroByHeroLeft) {
    UpgraderFlags flags;
    const FixtureGame base = heroes_to_convert();
    struct Case {
        const char* what;
        std::optional<std::vector<uint8_t>> reld;
    };
    const Case cases[] = {
        {"both forms", reload_bytes(*base.heroes_reld)},
        {"records only", std::nullopt},
        {"not a document", std::vector<uint8_t>{'n', 'o', 't', ' ', 'R', 'E', 'L', 'D'}},
        {"damaged past hero 0", reload_bytes_damaged_at(*base.heroes_reld, "Shadow")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FixtureGame g = base;
        g.heroes_reld.reset();
        if (c.reld) g.put("heroes.reld", *c.reld);
        const auto want = converted_hero_by_hero(g);

        UnpackedGame game(g);
        ReportCatcher reports;
        UPGRADE(false);
        EXPECT_EQ(reports.logged("rpgfix:Initialize hero portraits and elemental resists"), 1) << reports.all();
        const auto got = folder_files(game.dir().path());
        for (const auto& [name, bytes] : want) {
            ASSERT_TRUE(got.count(name)) << name;
            EXPECT_TRUE(got.at(name) == bytes) << name << " differs";
        }
        EXPECT_EQ(got.size(), want.size());

        HERODEF hero;
        for (int n = 0; n < kHeroes; ++n) {
            LOADHERODATA(hero, n);
            EXPECT_EQ(hero.PORTRAIT, -1) << n;
            EXPECT_EQ(hero.ELEMENTALS[8], 1.0f) << n;
        }
        if (std::string(c.what) != "both forms") continue;
        // Each hero rewritten where it stood, the missing ones appended.
        std::vector<std::string> top;
        for (const std::string& line : decoded_tree(game.file("heroes.reld"), game.tmp()))
            if (line.rfind("1 ", 0) == 0) top.push_back(line);
        EXPECT_EQ(top, (std::vector<std::string>{"1 hero I 2", "1 hero I 0", "1 hero I 2", "1 hero I 7",
                                                 "1 note S left as it is", "1 hero I 1", "1 hero I 3",
                                                 "1 hero I 4"}));
        LOADHERODATA(hero, 2);
        EXPECT_EQ(hero.NAME, "Tree Two");
        EXPECT_TRUE(SHOULD_HIDE_HERO_STAT(hero, 3));
    }
}

// Saving hero by hero read and wrote the whole heroes document again for
// every hero: the square of the hero count. The conversion reads it once
// and writes it once, however many heroes there are.
TEST(UpgradeConversions, ManyHeroesReadAndWriteTheHeroesDocumentOnce) {
    UpgraderFlags flags;
    constexpr int kMany = 300;
    FixtureGame g = heroes_to_convert();
    g.gen[genLastHero] = kMany - 1;
    g.record(Def::dt0, kMany - 1).chars(0, "Last").word(239, 3);
    // Guessing the default palettes of the heroes' sprites would read every
    // hero once more: the game has them.
    g.put("defpal0.bin", defpal_file({0}));
    g.put("defpal4.bin", defpal_file({0}));
    UnpackedGame game(g);
    FileOpens heroes(game.dir().path().string(), "heroes.reld");
    ASSERT_TRUE(heroes.watching()) << "inotify: " << std::strerror(errno);
    UPGRADE(false);
    heroes.collect();
    ASSERT_FALSE(heroes.overflowed());
    EXPECT_EQ(heroes.opens(), 1);
    EXPECT_EQ(heroes.renames_onto(), 1);
    HERODEF hero;
    LOADHERODATA(hero, kMany - 1);
    EXPECT_EQ(hero.NAME, "Last");
    EXPECT_EQ(hero.PORTRAIT, -1);
}

TEST(UpgradeConversions, RedundantBlankDoorLinks) {
    UpgraderFlags flags;
    FixtureGame g;
    std::vector<FixtureMap> maps = two_maps_joined_by_a_door();
    // Link 0 (from door 0 to map 1) is the first without source door and tags
    // and stays; 1 and 2 lead from door 0 to door 0 of map 0 like blank links;
    // 3 leads to door 3; 4 is guarded by a tag; 5 is unused.
    maps[0].links[1] = {0, 0, 0, 0, 0};
    maps[0].links[2] = {0, 0, 0, 0, 0};
    maps[0].links[3] = {0, 3, 0, 0, 0};
    maps[0].links[4] = {0, 0, 0, 7, 0};
    put_maps(g, maps);
    g.fixbits = fixbits_without({7});
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("rpgfix:Disable redundant blank door links..."), 1);
    const std::vector<uint8_t> d = read_file(game.lump("d00"));
    ASSERT_EQ(d.size(), 2007u);
    EXPECT_EQ(std::vector<uint8_t>(d.begin(), d.begin() + 7),
              (std::vector<uint8_t>{0xFD, 0x99, 0x99, 0, 0, 0xD0, 0x07}));
    const int want_source[] = {0, -1, -1, 0, 0, -1};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(word_at(d, 7 + 2 * i), want_source[i]) << "link " << i;
}

TEST(UpgradeConversions, OldStunAttacksCancelTheirTargetsAttack) {
    UpgraderFlags flags;
    struct Case {
        int targ_stat, damage_math, extra, cure;
        bool cancels;
    };
    const Case cases[] = {
        {14, 3, 0, 0, true},  {14, 5, 0, 0, false}, {14, 6, 10, 0, false},
        {14, 5, -1, 0, true}, {14, 3, 0, 1, false}, {13, 3, 0, 0, false},
    };
    FixtureGame g = current_game();
    g.fixbits = fixbits_without({2});
    std::vector<uint8_t> dt6(80 * std::size(cases), 0);
    for (size_t i = 0; i < std::size(cases); ++i) {
        put_word(dt6, 80 * i + 2 * 18, cases[i].targ_stat);
        put_word(dt6, 80 * i + 2 * 5, cases[i].damage_math);
        put_word(dt6, 80 * i + 2 * 11, cases[i].extra);
        put_word(dt6, 80 * i + 2 * 20, cases[i].cure);  // bit 0 of set A
    }
    g.put(g.lump_name("dt6"), dt6);
    g.put("attack.bin", std::vector<uint8_t>(602 * std::size(cases), 0));
    g.gen[genLastAttack] = static_cast<int16_t>(std::size(cases) - 1);
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("rpgfix:Target disabling old stun attacks..."), 1);
    const std::vector<uint8_t> ext = read_file(game.file("attack.bin"));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Set B bit 12 is word 65, the extension's word 25.
        EXPECT_EQ((word_at(ext, 602 * i + 2 * 25) >> 12) & 1, cases[i].cancels ? 1 : 0) << i;
        ATTACKDATA atk;
        LOADATTACKDATA(atk, static_cast<int32_t>(i));
        EXPECT_EQ(atk.CANCEL_TARGETS_ATTACK, cases[i].cancels ? YES : NO) << i;
    }
}

TEST(UpgradeConversions, SoundsElementsAndTheWrapBit) {
    UpgraderFlags flags;
    for (int branch_revision : {0, 6472, 6473}) {
        FixtureGame g = current_game();
        g.fixbits = fixbits_without({8, 26, 27});
        g.gen[genAcceptSound] = 4;
        g.gen[genCancelSound] = 9;
        g.gen[genVersion] = 14;  // elements 8-15 count as non-elemental
        if (branch_revision)
            g.general_reld =
                ReloadNode("general_data")
                    .add(ReloadNode("editor_version")
                             .text("QELMARIN")
                             .add(ReloadNode("branch_revision").integer(branch_revision)));
        UnpackedGame game(g);
        ReportCatcher reports;
        UPGRADE(false);
        for (int w : {179, 181, 182, 183}) EXPECT_EQ(GEN[w], 4) << w;
        for (int w : {180, 184, 185}) EXPECT_EQ(GEN[w], 9) << w;
        const bool wrap = branch_revision < 6473;
        EXPECT_EQ(reports.logged("Enabling 'Wrap map layers over edge of Crop maps' bit"),
                  wrap ? 1 : 0)
            << branch_revision;
        EXPECT_EQ(PREFBIT(37), wrap ? YES : NO) << branch_revision;
        EXPECT_TRUE(bit_set(read_file(game.file("fixbits.bin")), 26));
        std::array<int32_t, 64> nonelemental{};
        LOAD_NON_ELEMENTAL_ELEMENTS(nonelemental);
        for (int k = 0; k < 64; ++k)
            EXPECT_EQ(nonelemental[k], k >= 8 && k <= 15 ? YES : NO) << "element " << k;
    }
}

TEST(UpgradeConversions, UiColoursForEveryMasterPalette) {
    UpgraderFlags flags;
    FixtureGame g = current_game();
    // Two master palettes; "uicolors.bin" holds a record for the first only,
    // whose "Vehicle shadow" (slot 17) is 0, which is transparent.
    std::vector<uint8_t> pals = {4, 0, 0, 3};
    pals.resize(4 + 2 * 768, 0);
    for (size_t i = 4; i < pals.size(); ++i) pals[i] = static_cast<uint8_t>(i * 7);
    pals[4] = pals[5] = pals[6] = 0;  // colour 0 of palette 0 is black
    pals[4 + 9 * 3] = pals[4 + 9 * 3 + 1] = pals[4 + 9 * 3 + 2] = 1;  // colour 9 nearly black
    g.put("palettes.bin", pals);
    g.gen[genLastMasterPal] = 1;
    std::vector<uint8_t> ui(126, 0);
    for (int slot = 0; slot < 17; ++slot) put_word(ui, 2 * slot, slot + 100);
    g.put("uicolors.bin", ui);
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("rpgfix:Adding default UI colors..."), 1) << reports.all();
    const std::vector<uint8_t> now = read_file(game.file("uicolors.bin"));
    ASSERT_EQ(now.size(), 2u * 126);
    EXPECT_EQ(word_at(now, 2 * 3), 103) << "palette 0 keeps its colours";
    EXPECT_NE(word_at(now, 2 * 17), 0) << "but gets a shadow colour";
    EXPECT_NE(word_at(now, 126 + 2 * 17), 0) << "the new record too";
}

TEST(UpgradeConversions, MenusWithoutARecordSize) {
    UpgraderFlags flags;
    FixtureGame g = current_game();
    g.binsize.resize(5);  // entries 5 and up take their defaults, 0 for menus
    g.put("menus.bin", std::vector<uint8_t>(100, 1));
    g.put("menuitem.bin", std::vector<uint8_t>(30, 1));
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("fix_record_count: Menus lump menus.bin has record length 0"), 1)
        << reports.all();
    EXPECT_EQ(reports.logged("fix_record_count: Menu Items lump menuitem.bin has record length 0"),
              1);
    EXPECT_EQ(read_file(game.file("menus.bin")).size(), 100u) << "not resized from an unknown size";
    const std::vector<uint8_t> binsize = read_file(game.file("binsize.bin"));
    EXPECT_EQ(word_at(binsize, 2 * 5), 56);
}

TEST(UpgradeConversions, ElementCountBelowOneIsShownAndReset) {
    UpgraderFlags flags;
    FixtureGame g = current_game();
    g.gen[genNumElements] = 0;
    UnpackedGame game(g);
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(reports.logged("genNumElements was invalid: 0. Resetting to 64"), 1) << reports.all();
    EXPECT_EQ(GEN[genNumElements], 64);
}

// ---- The old formats' own steps ----------------------------------------------------------------

TEST(UpgradeOldFormat, GeneralMapDataGarbageOf1999) {
    UpgraderFlags flags;
    FixtureGame g = current_game();
    g.binsize[4] = 40;
    std::vector<uint8_t> map(2 * 40, 0);
    put_word(map, 0, 3);
    put_word(map, 2 * 4, 9);  // garbage in map 0
    put_word(map, 40 + 2 * 19, 1);
    g.put(g.lump_name("map"), map);
    UnpackedGame game(g);
    ReportCatcher reports;
    GEN[genVersion] = 3;
    ZERO_OUT_PRE_JULY_8_1999_GENERAL_MAP_DATA_GARBAGE();
    EXPECT_EQ(reports.logged("Sanity test: zero_out_pre_july_8_1999_general_map_data_garbage() is "
                             "unsafe on games newer than July 8 1999"),
              1);
    EXPECT_EQ(read_file(game.lump("map")), map);
    GEN[genVersion] = 2;
    ZERO_OUT_PRE_JULY_8_1999_GENERAL_MAP_DATA_GARBAGE();
    EXPECT_EQ(reports.logged("general map data garbage found and cleared for map 0"), 1);
    EXPECT_EQ(reports.logged("general map data garbage found and cleared for map 1"), 1);
    const std::vector<uint8_t> now = read_file(game.lump("map"));
    EXPECT_EQ(word_at(now, 0), 3) << "word 0 is not garbage";
    EXPECT_EQ(word_at(now, 2 * 4), 0);
    EXPECT_EQ(word_at(now, 40 + 2 * 19), 0);
}

// A 1997 game whose count claims thousands of maps it has no lumps for: the
// conversion stops at the first map without any, so the count's repair
// brings it back to the maps there are and nothing is made for the others.
TEST(UpgradeOldFormat, A1997CountBeyondTheMapsMakesNoMaps) {
    UpgraderFlags flags;
    FixtureGame g = old_format_game(0);
    g.omit("archinym.lmp");
    UnpackedGame game(g);
    GEN[genLastMap] = 30000;
    ReportCatcher reports;
    UPGRADE(false);
    EXPECT_EQ(GEN[genLastMap], 0);
    EXPECT_EQ(reports.logged("Fixed number of maps from 30001 to 1"), 1) << reports.all();
    EXPECT_EQ(reports.logged("is missing!"), 0) << reports.all();
    EXPECT_TRUE(std::filesystem::exists(game.lump("l00")));
    EXPECT_FALSE(std::filesystem::exists(game.lump("l01")));
    EXPECT_EQ(read_file(game.lump("map")).size(), 758u) << "one map's record";
}

TEST(UpgradeOldFormat, TilesetWordsOf1997BeyondGenAreZero) {
    UpgraderFlags flags;
    FixtureGame g = old_format_game(0);
    for (int m = 1; m <= 500; ++m) {
        const std::string l = m < 100 ? map_lump_name(g, "l", m) : std::to_string(m) + ".l";
        g.put(l, std::vector<uint8_t>(3007, 0));
    }
    UnpackedGame game(g);
    GEN[genLastMap] = 500;
    for (int w = 1; w < 500; ++w) GEN[w] = static_cast<int16_t>(w % 50);
    ReportCatcher reports;
    UPGRADE_1997();
    const std::vector<uint8_t> map = read_file(game.lump("map"));
    ASSERT_EQ(map.size(), 501u * 40);
    EXPECT_EQ(word_at(map, 40 * 0), 1);
    EXPECT_EQ(word_at(map, 40 * 498), 499 % 50) << "gen word 499, the last";
    EXPECT_EQ(word_at(map, 40 * 499), 0) << "gen word 500 does not exist";
    EXPECT_EQ(word_at(map, 40 * 500), 0);
    // Word 101 now holds preference bits 0-15, of which 11 (skip the title) is set.
    for (int w = 1; w < 500; ++w) ASSERT_EQ(GEN[w], w == 101 ? 1 << 11 : 0) << w;
    EXPECT_EQ(PREFBIT(11), YES);
}

// ---- Messages on screen -------------------------------------------------------------------------

TEST(UpgradeMessagesShown, TheConsoleOpensAtTheFirstMessage) {
    UpgraderFlags flags;
    GraphicsSandbox gfx;
    DefaultFont font;
    UnpackedGame game(old_format_game(4));
    ReportCatcher reports;
    const size_t before = gfx.backend().presents.size();
    UPGRADE(true);
    EXPECT_TRUE(GOT_UPGRADE_MESSAGES);
    EXPECT_GT(gfx.backend().presents.size(), before + 3);
    EXPECT_EQ(reports.logged("Auto-updating game"), 0) << "shown, not logged";
}
