// Sprite types' record counts and frame groups, sprites with their palettes,
// the "defpal" files (the game's and the engine's "defaultgfx" data) and
// writing palettes into a "pal" lump, checked byte by byte.
#include "gamedata/defaultpals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "foundation/os_posix.h"
#include "gamedata/gfxdata_testing.h"
#include "graphics/frame.h"
#include "support/child_process.h"
#include "support/pal_lump.h"
#include "support/reports.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// Word k of a file.
int file_word(const std::vector<uint8_t>& f, size_t k) {
    return (int16_t)(f[2 * k] | f[2 * k + 1] << 8);
}

Palette16 palette_of(int first) {
    Palette16 p{};
    p.numcolors = 16;
    for (int i = 0; i < 16; i++) p.col[i] = (uint8_t)(first + 7 * i);
    return p;
}

}  // namespace

// ---- Sprite types ----------------------------------------------------------------------

TEST(SpriteTypes, LastRecordsFromTheGeneralData) {
    OpenGame game("/nonexistent", "x");  // GEN is put back afterwards
    GEN.fill(0);
    GEN[100] = 5;  // backdrops: a count
    GEN[26] = 5;   // heroes: the last record
    GEN[220] = 12;
    GEN[83] = 2;
    EXPECT_EQ(LASTREC(SPRITE_SIZES[SPRTYPEBACKDROP]), 4);
    EXPECT_EQ(LASTREC(SPRITE_SIZES[SPRTYPEHERO]), 5);
    EXPECT_EQ(LASTREC(SPRITE_SIZES[SPRTYPEENEMY]), 12);
    EXPECT_EQ(LASTREC(SPRITE_SIZES[SPRTYPEBOXBORDER]), 2);
    EXPECT_EQ(LASTREC(SPRITE_SIZES[SPRTYPEWALKABOUT]), 0);
    EXPECT_EQ(LASTREC(SPRITE_SIZES[SPRTYPEFRAME]), -1);  // no general-data word
}

TEST(SpriteTypes, FrameGroups) {
    std::vector<FRAMEGROUPINFO> info;
    DEFAULT_FRAME_GROUP_INFO(SPRTYPEHERO, info);
    ASSERT_EQ(info.size(), 6u);
    const struct {
        int id;
        const char* name;
        int count;
    } hero[] = {{0, "Stand/Walk", 2}, {100, "Attack", 2}, {200, "Cast/Use", 1},
                {300, "Hurt", 1},     {400, "Weak", 1},   {500, "Dead", 1}};
    for (size_t i = 0; i < info.size(); i++) {
        EXPECT_EQ(info[i].FRAMEID, hero[i].id);
        EXPECT_EQ(info[i].NAME, hero[i].name);
        EXPECT_EQ(info[i].DEFAULT_NUM, hero[i].count);
    }
    DEFAULT_FRAME_GROUP_INFO(SPRTYPEWALKABOUT, info);
    ASSERT_EQ(info.size(), 4u);
    EXPECT_EQ(info[3].NAME, "Left");
    EXPECT_EQ(info[3].FRAMEID, 300);
    DEFAULT_FRAME_GROUP_INFO(SPRTYPEBOXBORDER, info);
    ASSERT_EQ(info.size(), 16u);
    EXPECT_EQ(info[0].NAME, "Top Left Corner");
    EXPECT_EQ(info[8].NAME, "Right Edge");
    EXPECT_EQ(info[15].NAME, "Bottom Right Corner");
    EXPECT_EQ(info[15].FRAMEID, 15);
    const struct {
        int type, count;
    } single[] = {{SPRTYPEWEAPON, 2},   {SPRTYPEATTACK, 3},  {SPRTYPEPORTRAIT, 1},
                  {SPRTYPEBACKDROP, 1}, {SPRTYPETILESET, 1}, {-1, 1}};
    for (const auto& c : single) {
        DEFAULT_FRAME_GROUP_INFO(c.type, info);
        ASSERT_EQ(info.size(), 1u) << c.type;
        EXPECT_EQ(info[0].FRAMEID, 0);
        EXPECT_EQ(info[0].NAME, "");
        EXPECT_EQ(info[0].DEFAULT_NUM, c.count) << c.type;
    }
}

// ---- Default palettes --------------------------------------------------------------------

TEST(DefaultPalettes, FromTheGamesFiles) {
    FixtureGame g;
    g.put("defpal4.bin", defpal_file({3, -1, 5, 7}));
    GfxGame game(g);
    ReportCatcher reports;
    EXPECT_EQ(GETDEFAULTPAL(4, 0), 3);
    EXPECT_EQ(GETDEFAULTPAL(4, 1), -1);
    EXPECT_EQ(GETDEFAULTPAL(4, 3), 7);
    EXPECT_EQ(GETDEFAULTPAL(4, 4), 0);  // past the end of the file
    EXPECT_EQ(GETDEFAULTPAL(4, 1000000), 0);
    EXPECT_EQ(GETDEFAULTPAL(5, 0), -1);  // no file
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(GETDEFAULTPAL(9, 0), -1);
    EXPECT_EQ(GETDEFAULTPAL(-1, 0), -1);
    EXPECT_EQ(reports.count(errBug, "getdefaultpal: bad fileset 9"), 1) << reports.all();
    EXPECT_EQ(reports.count(errBug, "getdefaultpal: bad fileset -1"), 1);

    EXPECT_EQ(ABS_PAL_NUM(-2, 4, 3), 0);
    EXPECT_EQ(reports.logged("decode_default_pal: invalid palette -2"), 1) << reports.all();
    EXPECT_EQ(ABS_PAL_NUM(-1, 4, 3), 7);
    EXPECT_EQ(ABS_PAL_NUM(6, 4, 3), 6);
    EXPECT_EQ(ABS_PAL_NUM(0, 4, 3), 0);

    std::vector<int32_t> poffset(6, 99);
    LOADDEFAULTPALS(4, poffset);
    EXPECT_EQ(poffset, (std::vector<int32_t>{3, -1, 5, 7, 0, 0}));
    LOADDEFAULTPALS(7, poffset);  // no file: guessed, and box borders have no users
    EXPECT_EQ(poffset, std::vector<int32_t>(6, 0));
}

// The numbers are kept between reads, so every way the file can change must
// show in the next answer: rewritten at once in the same size, removed,
// written anew, saved by the player.
TEST(DefaultPalettes, FollowTheirFileThroughEveryChange) {
    FixtureGame g;
    g.put("defpal4.bin", defpal_file({3, 5}));
    GfxGame game(g);
    const std::string f = game.file("defpal4.bin");
    EXPECT_EQ(GETDEFAULTPAL(4, 1), 5);
    write_file(f, defpal_file({3, 6}));
    EXPECT_EQ(GETDEFAULTPAL(4, 1), 6);
    std::filesystem::remove(f);
    EXPECT_EQ(GETDEFAULTPAL(4, 1), -1);
    write_file(f, defpal_file({8}));
    EXPECT_EQ(GETDEFAULTPAL(4, 0), 8);
    EXPECT_EQ(GETDEFAULTPAL(4, 1), 0);  // past the new end
    SAVEDEFAULTPALS(4, {2, 9}, 1);
    EXPECT_EQ(GETDEFAULTPAL(4, 1), 9);
}

// A file last changed long enough ago is answered from what was read, and
// a change of the same size still shows at once.
TEST(DefaultPalettes, ASettledFileIsReadAgainOnceItChanges) {
    FixtureGame g;
    g.put("defpal7.bin", defpal_file({4, 1}));
    GfxGame game(g);
    const std::string f = game.file("defpal7.bin");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!file_stamp_settled(file_stamp(f)) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(file_stamp_settled(file_stamp(f)));
    EXPECT_EQ(GETDEFAULTPAL(7, 1), 1);
    EXPECT_EQ(GETDEFAULTPAL(7, 0), 4);
    write_file(f, defpal_file({4, 2}));
    EXPECT_EQ(GETDEFAULTPAL(7, 1), 2);
    EXPECT_EQ(GETDEFAULTPAL(7, 0), 4);
}

TEST(DefaultPalettes, SavingWritesTheFileAnew) {
    FixtureGame g;
    g.put("defpal6.bin", defpal_file({9, 9, 9, 9, 9, 9, 9, 9}));
    GfxGame game(g);
    SAVEDEFAULTPALS(6, {4, -2, 300}, 1);
    EXPECT_EQ(read_file(game.file("defpal6.bin")), (std::vector<uint8_t>{4, 0, 0xFE, 0xFF}));
    SAVEDEFAULTPALS(6, {4, -2, 300}, 4);  // entries the array lacks are 0
    const auto f = read_file(game.file("defpal6.bin"));
    ASSERT_EQ(f.size(), 10u);
    EXPECT_EQ(file_word(f, 2), 300);
    EXPECT_EQ(file_word(f, 4), 0);
}

TEST(DefaultPalettes, WithoutAGameFromTheEngineData) {
    ColourState colours;
    const std::string saved_game = GAME;
    GAME.clear();
    InFolder repo(std::filesystem::path(QEL_TEST_SOURCE_DIR).parent_path());
    for (int type = 0; type <= 8; type++) {
        EXPECT_EQ(GETDEFAULTPAL(type, 0), type);
        EXPECT_EQ(GETDEFAULTPAL(type, 255), type);
        EXPECT_EQ(GETDEFAULTPAL(type, 256), 0);  // past the files' end
    }
    // The palettes those numbers name: row t of the default master palette.
    Palette16* p = PALETTE16_LOAD(-1, SPRTYPEWALKABOUT, 3, true);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->col[0], 0);
    EXPECT_EQ(p->col[1], 4 * 16 + 1);
    EXPECT_EQ(p->col[15], 4 * 16 + 15);
    PALETTE16_UNLOAD(&p);
    GAME = saved_game;
}

TEST(DefaultPalettes, EngineDataIsTheScriptsOutput) {
    TempDir dir;
    const std::string root = std::filesystem::path(QEL_TEST_SOURCE_DIR).parent_path().string();
    ASSERT_EQ(
        run_program({"/usr/bin/python3", root + "/scripts/make_defaultgfx.py", dir.path().string()},
                    "/"),
        0)
        << "python3 must run";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(dir.path())) {
        const std::string name = e.path().filename().string();
        EXPECT_EQ(read_file(e.path().string()), read_file(root + "/data/defaultgfx/" + name))
            << name;
        files++;
    }
    EXPECT_EQ(files, 10);
    // Their layout, read here from the bytes.
    const auto defpal3 = read_file(root + "/data/defaultgfx/defpal3.bin");
    ASSERT_EQ(defpal3.size(), 512u);
    EXPECT_EQ(file_word(defpal3, 200), 3);
    const auto pal = read_file(root + "/data/defaultgfx/qelmarin.pal");
    ASSERT_EQ(pal.size(), 16u + 16 * 16);
    EXPECT_EQ(file_word(pal, 0), 4444);
    EXPECT_EQ(file_word(pal, 1), 15);
    EXPECT_EQ(pal[16 + 16 * 2 + 5], 2 * 16 + 5);
}

// ---- Sprites with their palettes ---------------------------------------------------------

TEST(GraphicPair, LoadsTheSpriteAndItsPaletteTogether) {
    FixtureGame g;
    g.put_graphics();
    GfxGame game(g);
    ReportCatcher reports;
    GRAPHICPAIR img;
    LOAD_SPRITE_AND_PAL(img, SPRTYPEWALKABOUT, 1);
    ASSERT_NE(img.SPRITE, nullptr);
    EXPECT_EQ(img.SPRITE->w, 20);
    EXPECT_EQ(img.SPRITE->arraylen, 8);
    EXPECT_EQ(img.SPRITE[2].frameid, 100);
    EXPECT_EQ(READPIXEL(img.SPRITE, 5, 5), 1 + (0 + 1) % 15);
    ASSERT_NE(img.PAL, nullptr);
    EXPECT_EQ(img.PAL->col[2], 16 + 2);  // palette 1, the walkabout's default
    // Another palette asked for by number.
    LOAD_SPRITE_AND_PAL(img, SPRTYPEWALKABOUT, 1, 3);
    EXPECT_EQ(img.PAL->col[2], 48 + 2);

    // A bad type empties img first and leaves it empty.
    LOAD_SPRITE_AND_PAL(img, -1, 0);
    EXPECT_EQ(img.SPRITE, nullptr);
    EXPECT_EQ(img.PAL, nullptr);
    EXPECT_EQ(reports.logged("load_sprite_and_pal: bad spritetype -1 (index 0 pal -1)"), 1)
        << reports.all();

    // Tilesets and backdrops have no palette.
    LOAD_SPRITE_AND_PAL(img, SPRTYPEBACKDROP, 0);
    EXPECT_NE(img.SPRITE, nullptr);
    EXPECT_EQ(img.PAL, nullptr);
    LOAD_SPRITE_AND_PAL(img, SPRTYPETILESETSTRIP, 0);
    EXPECT_EQ(img.PAL, nullptr);
    UNLOAD_SPRITE_AND_PAL(img);
    EXPECT_EQ(img.SPRITE, nullptr);
    // The walkabout went back to the cache's idle list: nobody holds it.
    SPRITE_EMPTY_CACHE();
    EXPECT_EQ(SPRCACHE.NUMITEMS, 0);
}

// ---- Writing 16-colour palettes ----------------------------------------------------------

TEST(Pal16Lump, SavingPastTheLastPaletteAddsZeroedOnes) {
    FixtureGame g;
    std::vector<Pal16Colours> ten;
    for (int n = 0; n < 10; n++) ten.push_back(numbered_palette(n));
    g.put(g.lump_name("pal"), pal_lump(ten));
    GfxGame game(g);
    const std::string lump = GAME + ".pal";
    const Palette16 pal = palette_of(3);
    PALETTE16_SAVE_TO_PAL(&pal, lump, 12);
    const auto f = read_file(lump);
    ASSERT_EQ(f.size(), 16u * 14);
    const std::vector<int> header = {4444, 12, 0, 0, 0, 0, 0, 0};
    for (size_t k = 0; k < 8; k++) EXPECT_EQ(file_word(f, k), header[k]) << k;
    for (int n = 0; n < 10; n++)
        for (int i = 0; i < 16; i++) ASSERT_EQ(f[16 + 16 * n + i], n * 16 + i) << n;
    for (size_t i = 16 * 11; i < 16 * 13; i++) EXPECT_EQ(f[i], 0) << i;  // palettes 10 and 11
    for (int i = 0; i < 16; i++) EXPECT_EQ(f[16 * 13 + i], 3 + 7 * i) << i;

    // Within the lump: only that record changes.
    const Palette16 other = palette_of(100);
    PALETTE16_SAVE_TO_PAL(&other, lump, 4);
    const auto g2 = read_file(lump);
    ASSERT_EQ(g2.size(), f.size());
    EXPECT_EQ(file_word(g2, 1), 12);
    for (size_t i = 0; i < g2.size(); i++) {
        if (i < 16 * 5 || i >= 16 * 6) {
            ASSERT_EQ(g2[i], f[i]) << i;
        }
    }
    EXPECT_EQ(g2[16 * 5], 100);
}

TEST(Pal16Lump, OlderOrMissingLumpsAreNeverWritten) {
    FixtureGame g;
    g.put(g.lump_name("pal"), pal_lump_old({numbered_palette(0), numbered_palette(1)}));
    GfxGame game(g);
    const std::string lump = GAME + ".pal";
    const auto before = read_file(lump);
    ReportCatcher reports;
    const Palette16 pal = palette_of(3);
    PALETTE16_SAVE_TO_PAL(&pal, lump, 1);
    EXPECT_EQ(read_file(lump), before);
    PALETTE16_SAVE_TO_PAL(&pal, game.file("none.pal"), 0);
    EXPECT_FALSE(file_exists(game.file("none.pal")));
    EXPECT_EQ(reports.logged("Did not save 16-color palette: pal file appears corrupt"), 2)
        << reports.all();
    // A palette number the header word cannot hold.
    const std::string good = game.file("good.pal");
    write_file(good, pal_lump({numbered_palette(0)}));
    PALETTE16_SAVE_TO_PAL(&pal, good, 40000);
    EXPECT_EQ(read_file(good), pal_lump({numbered_palette(0)}));
    EXPECT_EQ(reports.logged("Did not save 16-color palette 40000"), 1) << reports.all();
}

TEST(Pal16Lump, SavingTheGamesPaletteChangesSpritesShowingIt) {
    FixtureGame g;
    g.put_graphics();
    GfxGame game(g);
    Palette16* shown = PALETTE16_LOAD(2, SPRTYPEINVALID, 0, true);
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->col[1], 32 + 1);
    const Palette16 pal = palette_of(9);
    PALETTE16_SAVE(&pal, 2);
    EXPECT_EQ(shown->col[1], 9 + 7);
    const auto f = read_file(GAME + ".pal");
    EXPECT_EQ(f[16 * 3 + 1], 9 + 7);
    PALETTE16_UNLOAD(&shown);
}

// ---- Guessing from the records -----------------------------------------------------------

TEST(DefaultPalettes, GuessedFromTheRecordsThatUseTheSprites) {
    using Def = FixtureGame::Def;
    FixtureGame g;
    // Heroes: battle sprite (words 17, 18) and walkabout (19, 20).
    g.record(Def::dt0, 0).word(17, 2).word(18, 4).word(19, 3).word(20, 5);
    g.record(Def::dt0, 1).word(17, 2).word(18, 6).word(19, 9).word(20, 2);
    g.gen[genLastHero] = 1;
    // An NPC definition of map 0 using walkabout 3 with palette 7.
    FixtureMap map;
    std::array<int16_t, 19> npc{};
    npc[0] = 3, npc[1] = 7;
    map.npc_defs.push_back(npc);
    put_maps(g, {map});
    // Enemies: picture, palette, size (words 53, 54, 55).
    g.record(Def::dt1, 0).word(53, 4).word(54, 8).word(55, 1);
    g.record(Def::dt1, 1).word(53, 4).word(54, 9).word(55, 0);
    g.gen[genLastEnemy] = 1;
    // Items: equipped in slot 1 (word 49) with weapon picture and palette (52, 53).
    g.record(Def::itm, 0).word(49, 1).word(52, 2).word(53, 11);
    g.record(Def::itm, 1).word(49, 2).word(52, 2).word(53, 12);
    g.gen[genLastItem] = 1;
    // Attacks: picture, palette (words 0, 1).
    g.record(Def::dt6, 0).word(0, 1).word(1, 13);
    g.gen[genLastAttack] = 0;
    GfxGame game(g);

    const struct {
        int fileset;
        std::vector<int32_t> want;
    } cases[] = {
        {SPRTYPEHERO, {0, 0, 6, 0, 0}},         // the later hero wins
        {SPRTYPESMALLENEMY, {0, 0, 0, 0, 9}},   // size 0
        {SPRTYPEMEDIUMENEMY, {0, 0, 0, 0, 8}},  // size 1
        {SPRTYPELARGEENEMY, {0, 0, 0, 0, 0}},
        {SPRTYPEWALKABOUT,
         {0, 0, 0, 7, 0}},                  // the NPC after the hero; walkabout 9 is out of bounds
        {SPRTYPEWEAPON, {0, 0, 11, 0, 0}},  // only the item equipped as a weapon
        {SPRTYPEATTACK, {0, 13, 0, 0, 0}},
        {SPRTYPEBOXBORDER, {0, 0, 0, 0, 0}},
        {SPRTYPEPORTRAIT, {0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        std::vector<int32_t> poffset(5, 99);
        GUESSDEFAULTPALS(c.fileset, poffset);
        EXPECT_EQ(poffset, c.want) << "fileset " << c.fileset;
    }
    // LOADDEFAULTPALS guesses only without a file.
    std::vector<int32_t> poffset(5, 99);
    LOADDEFAULTPALS(SPRTYPEWALKABOUT, poffset);
    EXPECT_EQ(poffset[3], 7);
    SAVEDEFAULTPALS(SPRTYPEWALKABOUT, {1, 1, 1, 1, 1}, 4);
    LOADDEFAULTPALS(SPRTYPEWALKABOUT, poffset);
    EXPECT_EQ(poffset[3], 1);
}
