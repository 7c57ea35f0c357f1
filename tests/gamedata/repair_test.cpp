#include "gamedata/repair.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/input.h"
#include "foundation/errors.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/unpacked_game.h"
#include "gamedata/upgrade.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/help_exit.h"
#include "support/reports.h"
#include "support/test_backend.h"
#include "support/scoped.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

int64_t size_of(const std::string& path) {
    return static_cast<int64_t>(fs::file_size(path));
}

// The six lumps of a map, each a few bytes (their contents do not matter).
void write_map_lumps(const UnpackedGame& game, int map, const std::string& skip = "") {
    char digits[8];
    std::snprintf(digits, sizeof digits, "%02d", map);
    for (const char* ext : {"t", "p", "e", "l", "n", "d"})
        if (skip != ext) write_file(game.lump(std::string(ext) + digits), std::string("x"));
}

}  // namespace

// ---- Record counts -------------------------------------------------------------------------

TEST(RecordCount, LongLumpIsPaddedAndCounted) {
    UnpackedGame game;
    write_file(game.lump("dt0"), std::vector<uint8_t>(2 * 858 + 100, 7));
    GEN[genLastHero] = 0;
    ReportCatcher reports;
    FIX_RECORD_COUNT(GEN[genLastHero], 858, game.lump("dt0"), "Heroes", 0, 0);
    EXPECT_EQ(reports.logged("! fix_record_count mismatch for Heroes lump, 1816 is not evenly "
                             "divisible by 858 (file long by 958 bytes)"),
              1)
        << reports.all();
    EXPECT_EQ(reports.logged("! Expanded Heroes lump to 2574 bytes"), 1) << reports.all();
    EXPECT_EQ(reports.logged("rpgfix:Adjusting record count for Heroes lump, 1 -> 3 (diff 2)"), 1)
        << reports.all();
    EXPECT_EQ(size_of(game.lump("dt0")), 2574);
    EXPECT_EQ(GEN[genLastHero], 2);
    // The old bytes stay, the padding is zeros.
    const std::vector<uint8_t> bytes = read_file(game.lump("dt0"));
    EXPECT_EQ(bytes[1815], 7);
    EXPECT_EQ(bytes[1816], 0);
    EXPECT_EQ(bytes[2573], 0);
}

TEST(RecordCount, ShortLumpIsPaddedWithoutAdjusting) {
    UnpackedGame game;
    write_file(game.lump("dt0"), std::vector<uint8_t>(1000, 1));
    GEN[genLastHero] = 1;
    ReportCatcher reports;
    FIX_RECORD_COUNT(GEN[genLastHero], 858, game.lump("dt0"), "Heroes", 0, 0);
    EXPECT_EQ(reports.logged("1000 is not evenly divisible by 858 (file short by -716 bytes)"), 1)
        << reports.all();
    EXPECT_EQ(size_of(game.lump("dt0")), 1716);
    EXPECT_EQ(GEN[genLastHero], 1);
    EXPECT_EQ(reports.logged("Adjusting"), 0) << reports.all();
}

TEST(RecordCount, HeaderOffsetMissingAndEmptyLumps) {
    UnpackedGame game;
    {
        // A 16-byte header, then 2.5 records of 16 bytes.
        write_file(game.lump("pal"), std::vector<uint8_t>(16 + 40, 1));
        GEN[genLastPal16] = 0;
        ReportCatcher reports;
        FIX_RECORD_COUNT(GEN[genLastPal16], 16, game.lump("pal"), "16-color Palettes", 16, 0);
        EXPECT_EQ(size_of(game.lump("pal")), 16 + 48);
        EXPECT_EQ(GEN[genLastPal16], 2);
        EXPECT_EQ(reports.logged("40 is not evenly divisible by 16 (file long by 24 bytes)"), 1)
            << reports.all();
    }
    {
        // Backdrops keep a count (offset -1).
        write_file(game.lump("mxs"), std::vector<uint8_t>(7 * 64000, 0));
        GEN[100] = 5;
        ReportCatcher reports;
        FIX_RECORD_COUNT(GEN[100], 64000, game.lump("mxs"), "Backdrops", 0, -1);
        EXPECT_EQ(GEN[100], 7);
        EXPECT_EQ(reports.logged("Adjusting record count for Backdrops lump, 5 -> 7 (diff 2)"), 1)
            << reports.all();
    }
    {
        GEN[100] = 5;
        ReportCatcher reports;
        FIX_RECORD_COUNT(GEN[100], 64000, game.lump("absent"), "Backdrops", 0, -1);
        EXPECT_EQ(GEN[100], 1) << "minus the offset: one record";
        EXPECT_EQ(reports.logged("fix_record_count: Backdrops lump fixture.absent does not exist."),
                  1)
            << reports.all();
    }
    {
        write_file(game.lump("say"), std::string());
        GEN[genLastTextBox] = 4;
        ReportCatcher reports;
        FIX_RECORD_COUNT(GEN[genLastTextBox], 422, game.lump("say"), "Text Boxes", 0, 0);
        EXPECT_EQ(GEN[genLastTextBox], 0);
        EXPECT_EQ(reports.logged("fix*_record_count: fixture.say (Text Boxes) has no "
                                 "records/doesn't exist"),
                  1)
            << reports.all();
        EXPECT_EQ(reports.logged("Adjusting record count for Text Boxes lump, 5 -> 1 (diff -4)"), 1)
            << reports.all();
        EXPECT_EQ(size_of(game.lump("say")), 0) << "an empty lump is not padded";
    }
}

TEST(RecordCount, RecordLengthZeroIsLoggedAndLeftAlone) {
    // "menus.bin" exists while binsize.bin lacks entry 5: its length reads 0.
    FixtureGame g;
    g.binsize.resize(5);
    g.put("menus.bin", std::vector<uint8_t>(100, 3));
    UnpackedGame game(g);
    GEN[genLastMenu] = 2;
    ReportCatcher reports;
    FIX_RECORD_COUNT(GEN[genLastMenu], GETBINSIZE(5), game.file("menus.bin"), "Menus", 0, 0);
    EXPECT_EQ(GEN[genLastMenu], 2);
    EXPECT_EQ(size_of(game.file("menus.bin")), 100);
    EXPECT_EQ(reports.logged("! fix_record_count: Menus lump menus.bin has record length 0"), 1)
        << reports.all();
}

TEST(RecordCount, AdjustTable) {
    struct Case {
        int32_t word, n, offset, want;
        bool message;
    };
    const Case cases[] = {
        {4, 5, 0, 4, false},  {4, 7, 0, 6, true},   {4, 0, 0, 0, true},
        {0, -3, 0, 0, false}, {5, 5, -1, 5, false}, {5, 8, -1, 8, true},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        int32_t word = c.word;
        ADJUST_RECORD_COUNT(word, c.n, "/x/y.bin", "Things", c.offset);
        EXPECT_EQ(word, c.want) << c.word << " " << c.n << " " << c.offset;
        EXPECT_EQ(reports.logged("rpgfix:Adjusting record count for Things lump"),
                  c.message ? 1 : 0)
            << reports.all();
    }
}

TEST(RecordCount, RecordlessLumpGetsOneRecord) {
    UnpackedGame game;
    {
        ReportCatcher reports;
        FIX_RECORDLESS_LUMP(game.lump("pt4"), 1600, 0);
        EXPECT_EQ(size_of(game.lump("pt4")), 1600);
        EXPECT_EQ(reports.logged("fix_recordless_lump: " + game.lump("pt4") +
                                 " didn't exist or was length 0"),
                  1)
            << reports.all();
    }
    write_file(game.lump("hdr"), std::vector<uint8_t>(7, 9));
    FIX_RECORDLESS_LUMP(game.lump("hdr"), 38, 7);
    EXPECT_EQ(size_of(game.lump("hdr")), 45);
    write_file(game.lump("one"), std::vector<uint8_t>(3, 9));
    FIX_RECORDLESS_LUMP(game.lump("one"), 38, 0);
    EXPECT_EQ(size_of(game.lump("one")), 3) << "a lump with data is left alone";
}

TEST(RecordCount, OldSpriteLumps) {
    UnpackedGame game;
    // Walkabouts: 20 x 20 x 8 frames of 4-bit pixels = 1600 bytes a record.
    write_file(game.lump("pt4"), std::vector<uint8_t>(3 * 1600 + 1, 0));
    GEN[30] = 9;
    ReportCatcher reports;
    FIX_PT_RECORD_COUNT(4);
    EXPECT_EQ(GEN[30], 3);
    EXPECT_EQ(size_of(game.lump("pt4")), 4 * 1600);
    EXPECT_EQ(
        reports.logged("Adjusting record count for Walkabout sprites lump, 10 -> 4 (diff -6)"), 1)
        << reports.all();
    // A missing lump is made, one blank record.
    GEN[31] = 3;
    FIX_PT_RECORD_COUNT(5);
    EXPECT_EQ(size_of(game.lump("pt5")), 24 * 24 * 2 / 2);
    EXPECT_EQ(GEN[31], 0);
}

// ---- Maps ------------------------------------------------------------------------------------

TEST(MapCount, CountsToTheFirstMapWithoutLumps) {
    UnpackedGame game;
    for (int m = 0; m <= 3; ++m) write_map_lumps(game, m, m == 2 ? "e" : "");
    write_map_lumps(game, 5);  // after a gap: not counted
    for (int32_t claimed : {0, 3, 40}) {
        GEN[genLastMap] = claimed;
        ReportCatcher reports;
        CHECK_MAP_COUNT();
        EXPECT_EQ(GEN[genLastMap], 3) << claimed;
        EXPECT_EQ(reports.logged("! ERROR: map 2 foemap is missing!"), 1) << reports.all();
        EXPECT_EQ(reports.logged("is missing!"), 1) << reports.all();
        EXPECT_EQ(reports.logged("rpgfix:Fixed number of maps from " + std::to_string(claimed + 1) +
                                 " to 4"),
                  claimed == 3 ? 0 : 1)
            << reports.all();
    }
}

TEST(MapCount, MapsFrom100AreNamedByNumber) {
    UnpackedGame game;
    for (int m = 0; m <= 100; ++m) {
        if (m < 100) {
            write_map_lumps(game, m);
        } else {
            for (const char* ext : {"t", "p", "e", "l", "n", "d"})
                write_file(game.file("100." + std::string(ext)), std::string("x"));
        }
    }
    ReportCatcher reports;
    CHECK_MAP_COUNT();
    EXPECT_EQ(GEN[genLastMap], 100);
}

TEST(MapCount, NoMapZeroEndsTheProgram) {
    UnpackedGame game;
    write_map_lumps(game, 1);
    EXPECT_HELP_EXIT(CHECK_MAP_COUNT(), 1, "Game has no maps!");
}

// ---- Sanity checks ---------------------------------------------------------------------------

namespace {

// Records the warning boxes and text boxes shown while alive.
class ShownBoxes {
  public:
    ShownBoxes() {
        warnings().clear();
        textboxes().clear();
        ui_hooks.pop_warning = [](const std::string& msg, bool autoquit) {
            warnings().push_back(msg + (autoquit ? " [autoquit]" : ""));
        };
        ui_hooks.basic_textbox = [](const std::string& msg, int32_t, int32_t page, int32_t ypos,
                                    int32_t width, bool, bool) {
            textboxes().push_back(msg + " [page " + std::to_string(page) + " y " +
                                  std::to_string(ypos) + " w " + std::to_string(width) + "]");
            return 0;
        };
    }
    static std::vector<std::string>& warnings() {
        static std::vector<std::string> w;
        return w;
    }
    static std::vector<std::string>& textboxes() {
        static std::vector<std::string> t;
        return t;
    }

  private:
    qeltest::ScopedHooks<UiHooks> saved_{ui_hooks};
};

// The graphics core over the test backend with a key pressed every other
// tick (so that every waiting screen closes), recording the boxes shown.
class WarningScreen {
  public:
    WarningScreen() { keys(); }
    // Keys for the next waits.
    void keys() {
        auto& script = gfx_.backend().key_script;
        script.clear();
        for (int i = 0; i < 400; ++i)
            script.push_back(i % 2 ? std::vector<int>{scQ} : std::vector<int>{});
    }

  private:
    GraphicsSandbox gfx_;
    ShownBoxes boxes_;
};

}  // namespace

TEST(SanityChecks, LongBinsizeWarnsOncePerGame) {
    FixtureGame g;
    g.binsize.push_back(12);  // 14 entries, 28 bytes
    UnpackedGame game(g);
    WarningScreen screen;
    ReportCatcher reports;
    RPG_SANITY_CHECKS();
    EXPECT_EQ(reports.logged("! binsize.bin length 28"), 1) << reports.all();
    EXPECT_EQ(reports.logged("! Unsupported RPG file!"), 1) << reports.all();
    ASSERT_EQ(ShownBoxes::textboxes().size(), 1u);
    EXPECT_NE(ShownBoxes::textboxes()[0].find("Unsupported RPG File"), std::string::npos);
    EXPECT_NE(ShownBoxes::textboxes()[0].find(
                  "This game has features that are not supported in this version of the "
                  "QELMARIN. Download the latest version at " +
                  QELMARIN_WEBSITE() +
                  "\nPress any key to continue, but be aware that some things might not work "
                  "right..."),
              std::string::npos)
        << ShownBoxes::textboxes()[0];
    EXPECT_NE(ShownBoxes::textboxes()[0].find("[page 0 y 40400000 w -1]"), std::string::npos);

    // Another sign in the same game: nothing more is shown.
    GEN[genNumElements] = 70;
    screen.keys();
    RPG_SANITY_CHECKS();
    EXPECT_EQ(ShownBoxes::textboxes().size(), 1u);
    EXPECT_EQ(GEN[genNumElements], 64);

    // Another game shows it again.
    SOURCERPG += "-other";
    screen.keys();
    FUTURE_RPG_WARNING();
    EXPECT_EQ(ShownBoxes::textboxes().size(), 2u);
}

TEST(SanityChecks, EntriesLargerThanThisEngineKnows) {
    FixtureGame g;
    g.binsize[10] = 900;  // heroes: 858 here
    UnpackedGame game(g);
    WarningScreen screen;
    ReportCatcher reports;
    RPG_SANITY_CHECKS();
    EXPECT_EQ(reports.logged("getbinsize(10) = 900, but curbinsize = 858"), 1) << reports.all();
    EXPECT_EQ(ShownBoxes::textboxes().size(), 1u);
}

TEST(SanityChecks, CurrentGameIsQuiet) {
    UnpackedGame game;
    ShownBoxes boxes;
    ReportCatcher reports;
    RPG_SANITY_CHECKS();
    EXPECT_TRUE(ShownBoxes::textboxes().empty());
    EXPECT_TRUE(ShownBoxes::warnings().empty());
    EXPECT_EQ(reports.logged("Unsupported"), 0) << reports.all();
}

TEST(SanityChecks, UnknownFixBits) {
    FixtureGame g;
    g.fixbits = fixbit_bytes({0, 30, 33, 47});
    UnpackedGame game(g);
    WarningScreen screen;
    ReportCatcher reports;
    RPG_SANITY_CHECKS();
    EXPECT_EQ(reports.logged("Unknown fixbit 33 set"), 1) << reports.all();
    EXPECT_EQ(reports.logged("Unknown fixbit 47 set"), 1) << reports.all();
    EXPECT_EQ(reports.logged("Unknown fixbit 30"), 0) << reports.all();
    EXPECT_EQ(ShownBoxes::textboxes().size(), 1u) << "one screen for every sign";
}

TEST(SanityChecks, ElementCountIsHeld) {
    UnpackedGame game;
    WarningScreen screen;
    GEN[genNumElements] = 64;
    RPG_SANITY_CHECKS();
    EXPECT_EQ(GEN[genNumElements], 64);
    EXPECT_TRUE(ShownBoxes::textboxes().empty());
    GEN[genNumElements] = 70;
    RPG_SANITY_CHECKS();
    EXPECT_EQ(GEN[genNumElements], 64);
    EXPECT_EQ(ShownBoxes::textboxes().size(), 1u);
}

TEST(SanityChecks, CompiledScriptHeaders) {
    struct Case {
        std::string zv;
        std::string warning;  // "" for none
        bool future_line;
    };
    const std::string future =
        "This game has scripts that are not supported in this version of the QELMARIN. Download "
        "the latest version at " +
        QELMARIN_WEBSITE();
    const Case cases[] = {
        {zv_header("3.4", 1, "3U", 3, 682), "", false},
        {zv_header("3.4", 1, "3U", 3, 683), future, true},
        {zv_header("3.4", 2, "3U", 3, 600), future, true},
        {zv_header("3.4", 1, "3U", 4, 600), future, true},
        {std::string("ZorvikVernal\x03-.2\r\n"), "", false},
        {"Zorvik\r\n", "The scripts in this game appear to be corrupt.", false},
    };
    for (const Case& c : cases) {
        FixtureGame g;
        g.put(g.lump_name("zvp"), zvp_archive(c.zv));
        UnpackedGame game(g);
        ShownBoxes boxes;
        ReportCatcher reports;
        RPG_SANITY_CHECKS();
        if (c.warning.empty()) {
            EXPECT_TRUE(ShownBoxes::warnings().empty()) << c.zv;
        } else {
            ASSERT_EQ(ShownBoxes::warnings().size(), 1u) << c.zv;
            EXPECT_EQ(ShownBoxes::warnings()[0], c.warning) << "shown until closed";
        }
        EXPECT_EQ(reports.logged("! Future ZV format: zorvik ver='3.4' plotscr ver='3U' zvp ver="),
                  c.future_line ? 1 : 0)
            << reports.all();
        EXPECT_TRUE(ShownBoxes::textboxes().empty()) << "not the future-data screen";
    }
    FixtureGame g;
    g.put(g.lump_name("zvp"), zvp_archive(zv_header("3.4", 1, "3U", 3, 683)));
    UnpackedGame game(g);
    ShownBoxes boxes;
    ReportCatcher reports;
    RPG_SANITY_CHECKS();
    EXPECT_EQ(reports.logged("! Future ZV format: zorvik ver='3.4' plotscr ver='3U' zvp ver=1 "
                             "(supported=1) zvz ver=3 (supported=3) max func=683 (supported=682)"),
              1)
        << reports.all();
    // The header lump was unpacked into the run's temporary folder to be read.
    EXPECT_TRUE(file_exists(game.tmp().file("zv")));
}

// ---- Sprite types ------------------------------------------------------------------------------

namespace {

// A sprite-set document with sets 0..sets-1 and, for "enemies.rgfx", the
// old numbers of the three enemy sizes (type x 1000000 + old number).
ReloadNode rgfx_document(int sets, const std::vector<int>& backcompat_keys = {}) {
    ReloadNode spritesets("spritesets");
    for (int n = 0; n < sets; ++n) spritesets.add(ReloadNode("spriteset").integer(n));
    ReloadNode root = ReloadNode("rgfx").add(ReloadNode("version").integer(1));
    root.add(spritesets);
    if (!backcompat_keys.empty()) {
        ReloadNode ids("backcompat_ids");
        int idx = 0;
        for (int key : backcompat_keys)
            ids.add(ReloadNode("key").integer(key).add(ReloadNode("idx").integer(idx++)));
        root.add(ids);
    }
    return root;
}

}  // namespace

TEST(SpriteCounts, FromDocumentsOrOldLumps) {
    FixtureGame g;
    g.put("walkabouts.rgfx", reload_bytes(rgfx_document(3)));
    g.put("enemies.rgfx", reload_bytes(rgfx_document(5, {1000000, 1000003, 2000000, 3000001})));
    g.put(g.lump_name("mxs"), std::vector<uint8_t>(7 * 64000, 0));
    g.put(g.lump_name("til"), std::vector<uint8_t>(2 * 64000, 0));
    UnpackedGame game(g);
    GEN[30] = 9;   // walkabouts
    GEN[220] = 0;  // combined enemies
    GEN[27] = 0;   // small enemies
    GEN[28] = 7;   // medium
    GEN[29] = 0;   // large
    GEN[100] = 5;  // backdrops: a count
    GEN[genLastTileset] = 0;
    ReportCatcher reports;
    for (int t = 0; t <= 12; ++t) FIX_SPRITE_RECORD_COUNT(t);
    EXPECT_EQ(GEN[30], 2);
    EXPECT_EQ(reports.logged(
                  "rpgfix:Adjusting record count for Walkabout sprites lump, 10 -> 3 (diff -7)"),
              1)
        << reports.all();
    EXPECT_EQ(GEN[220], 4);
    EXPECT_EQ(GEN[27], 3) << "old small enemies 0 and 3: four numbers";
    EXPECT_EQ(GEN[28], 0);
    EXPECT_EQ(GEN[29], 1);
    EXPECT_EQ(GEN[100], 7);
    EXPECT_EQ(GEN[genLastTileset], 1);
    // Types still in their old lumps got one blank record each.
    EXPECT_EQ(size_of(game.lump("pt0")), 32 * 40 * 8 / 2);
    EXPECT_FALSE(file_exists(game.lump("pt4"))) << "walkabouts have their document";
    EXPECT_FALSE(file_exists(game.lump("pt1"))) << "enemies have theirs";
}

TEST(SpriteCounts, EnemiesWithoutADocumentHaveOneSet) {
    UnpackedGame game;
    GEN[220] = 6;
    ReportCatcher reports;
    FIX_SPRITE_RECORD_COUNT(10);
    EXPECT_EQ(GEN[220], 0);
    EXPECT_EQ(reports.logged("fix*_record_count: enemies.rgfx (Enemy sprites) has no "
                             "records/doesn't exist"),
              1)
        << reports.all();
}
