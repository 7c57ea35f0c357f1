// The fixture-game writer against this floor's readers, the engine's unpacker,
// cmp and a reader written in Python from the byte layouts.
#include "support/fixture_game.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <sstream>

#include "gamedata/gamedata_testing.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "storage/lumpfile.h"
#include "storage/records.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/reports.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// Returned as a set because directory iteration has no fixed order; comparing sets then finds both
// missing and extra files.
std::set<std::string> file_names(const std::string& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
    return out;
}

// What read_gamedata.py prints for a lump, as numbers.
std::vector<int> python_words(const char* kind, const std::string& file) {
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/gamedata/read_gamedata.py";
    // Reading stops at the first thing that is not a number, so a script that fails gives a short
    // or empty list. Callers must check the size before indexing.
    std::istringstream in(program_output({"python3", script, kind, file}));
    std::vector<int> out;
    for (int v; in >> v;) out.push_back(v);
    return out;
}

// Values picked to expose conversion errors: a mixed-case name that must come back in lower case,
// and the largest and smallest signed 16-bit words, the latter in the last slot, 499.
FixtureGame chosen_game() {
    FixtureGame g;
    g.shortname = "MyQuest";
    g.gen[genLastMap] = 5;
    g.gen[genLastHero] = 3;
    g.gen[100] = 32767;
    g.gen[499] = -32768;
    g.binsize[8] = 400;  // text boxes still in the old size
    g.general_reld = ReloadNode("general_data")
                         .add(ReloadNode("mouse").add(ReloadNode("mouse_menus").integer(1)));
    return g;
}

// Reads the game in folder back through the readers and checks every value
// the writer was given.
void expect_reads_back(const FixtureGame& g, const std::string& folder) {
    // The helper runs once for each folder, so the trace tells which one a failure belongs to.
    SCOPED_TRACE(folder);
    const std::string name = READARCHINYM(folder, "fixture.rpg");
    EXPECT_EQ(name, "myquest");
    // Must come before the loads below: it sets GAME, from which their paths are built, and drops
    // cached record sizes, so the second folder is not answered from the first.
    OpenGame game(folder, name);
    XBLOAD(GAME + ".gen", GEN, "no .gen");
    for (int i = 0; i < GEN_WORDS; ++i) ASSERT_EQ(GEN[i], g.gen[i]) << "word " << i;
    EXPECT_EQ(GEN[genVersion], 21);
    for (int i = 0; i < BINSIZE_ENTRIES; ++i)
        EXPECT_EQ(GETBINSIZE(i), g.binsize[i]) << "entry " << i;
    // By default the writer sets bits 0 to 28 except 12 and 23; higher bits must read as NO.
    for (int n = 0; n <= MAX_FIXBIT; ++n)
        EXPECT_EQ(GETFIXBIT(n), (n <= 28 && n != 12 && n != 23) ? YES : NO) << "fix bit " << n;
    EXPECT_EQ(LOAD_GAMENAME(), g.browse_name);
    EXPECT_EQ(LOAD_ABOUTLINE(), g.browse_about);
    EXPECT_EQ(READ_ARCHINYM_VERSION(), g.archinym_version);
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/mouse_menus"));

    // The built-in table holds its words unsigned, a loaded lump sign-extended.
    std::array<int32_t, FONT_DATA_WORDS> font{}, builtin{};
    // Only the low 16 bits are compared below. A word 0x8001 is 0xFFFF8001 when loaded from the
    // lump but 0x00008001 in the built-in table.
    XBLOAD(GAME + ".fnt", font, "no .fnt");
    GETDEFAULTFONT(builtin.data());
    for (int i = 0; i < FONT_DATA_WORDS; ++i)
        ASSERT_EQ(font[i] & 0xFFFF, builtin[i] & 0xFFFF) << "font word " << i;
}

}  // namespace

TEST(FixtureGame, FolderAndArchiveReadBackThroughTheReaders) {
    TempDir dir;
    const FixtureGame g = chosen_game();
    const std::string folder = dir.file("game.rpgdir"), rpg = dir.file("game.rpg"),
                      unpacked = dir.file("unpacked");
    g.write_folder(folder);
    g.write_rpg(rpg);
    fs::create_directories(unpacked);
    ReportCatcher reports;
    // The same game takes two routes, written straight to a folder and packed then unpacked, and
    // both must end in identical files.
    UNLUMP(rpg, unpacked, false, false);
    EXPECT_TRUE(reports.quiet()) << reports.all();

    const std::set<std::string> want = {"archinym.lmp", "browse.txt",  "binsize.bin", "fixbits.bin",
                                        "general.reld", "myquest.fnt", "myquest.gen"};
    // The lumps are named myquest although the short name was given as MyQuest: the writer lowers
    // the case.
    EXPECT_EQ(file_names(folder), want);
    EXPECT_EQ(file_names(unpacked), want);
    for (const std::string& name : want)
        EXPECT_EQ(run_program({"/usr/bin/cmp", folder + "/" + name, unpacked + "/" + name},
                              dir.path().string()),
                  0)
            << name << " differs (cmp, from diffutils, must be installed)";

    expect_reads_back(g, folder);
    expect_reads_back(g, unpacked);
}

TEST(FixtureGame, AnIndependentReaderSeesTheSameWordsAndSizes) {
    TempDir dir;
    const FixtureGame g = chosen_game();
    g.write_folder(dir.path().string());
    const std::vector<int> gen = python_words("gen", dir.file("myquest.gen"));
    // An assertion rather than an expectation, since the loop below indexes 500 entries and would
    // run past a shorter list.
    ASSERT_EQ(gen.size(), 500u) << "python3 must run read_gamedata.py";
    for (int i = 0; i < 500; ++i) EXPECT_EQ(gen[i], g.gen[i]) << "word " << i;
    EXPECT_EQ(python_words("binsize", dir.file("binsize.bin")),
              (std::vector<int>{602, 84, 32, 34, 758, 56, 68, 126, 400, 38, 858, 744, 478}));

    // The reader's own checks bite.
    write_file(dir.file("short.gen"), std::vector<uint8_t>{0xFD, 0x99, 0x99, 0, 0, 0xE8, 0x03});
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/gamedata/read_gamedata.py";
    // The file is seven bytes long, far too short for 500 words, so the script must end with
    // status 1. Otherwise its agreement above would prove little.
    EXPECT_EQ(run_program({"/usr/bin/python3", script, "gen", dir.file("short.gen")},
                          dir.path().string()),
              1);
}

TEST(FixtureGame, TestsChangeWordsSizesAndLumps) {
    TempDir dir;
    FixtureGame g;
    EXPECT_EQ(g.lump_name("dt0"), "fixture.dt0");
    // The file then holds entries 0 to 3 only, so asking for entry 4 below goes past its end.
    g.binsize.resize(4);
    g.binsize[1] = 85;
    g.fixbits = fixbit_bytes({1, 17});
    g.put("fixture.dt0", std::vector<uint8_t>(858, 1));
    g.omit("archinym.lmp");
    g.omit("fixture.fnt");
    g.write_folder(dir.path().string());
    // There is no general.reld here, unlike in the chosen game, because this game was given no
    // such document.
    EXPECT_EQ(file_names(dir.path().string()),
              (std::set<std::string>{"browse.txt", "binsize.bin", "fixbits.bin", "fixture.dt0",
                                     "fixture.gen"}));
    // Bit n is bit n % 8 of byte n / 8: bit 1 gives 0x02 in byte 0, and bit 17 gives 0x02 in byte
    // 2.
    EXPECT_EQ(read_file(dir.file("fixbits.bin")), (std::vector<uint8_t>{0x02, 0x00, 0x02}));

    ReportCatcher reports;
    // With archinym.lmp omitted, the name has to come from the .gen file found in the folder,
    // which is logged once.
    EXPECT_EQ(READARCHINYM(dir.path().string(), "fixture.rpg"), "fixture");
    EXPECT_EQ(reports.logged("But found fixture.gen"), 1) << reports.all();
    OpenGame game(dir.path().string(), "fixture");
    EXPECT_EQ(GETBINSIZE(0), 602);
    EXPECT_EQ(GETBINSIZE(1), 64);  // damaged: the default
    EXPECT_EQ(GETBINSIZE(4), 40);  // past the file: the default
    EXPECT_EQ(GETFIXBIT(17), YES);
    EXPECT_EQ(GETFIXBIT(2), NO);

    // The lumps come in the order the engine's writer stores them.
    g.put("archinym.lmp", {'x', '\n'});
    // Putting a lump that was omitted earlier brings it back, with the given bytes in place of the
    // generated ones.
    const std::vector<Lump> lumps = g.lumps();
    ASSERT_GE(lumps.size(), 2u);
    EXPECT_EQ(lumps[0].name, "browse.txt");
    EXPECT_EQ(lumps[1].name, "archinym.lmp");
    EXPECT_EQ(lumps[1].data, (std::vector<uint8_t>{'x', '\n'}));
}

TEST(FixtureGame, DamagedArchinymLine) {
    TempDir dir;
    FixtureGame g;
    // The writer stores this line unchanged, while the reader refuses it as a lump name and falls
    // back to the name of the .gen file. That file is still called fixture.gen, because the short
    // name was left alone.
    g.archinym_line = "../escape";
    g.write_folder(dir.path().string());
    EXPECT_EQ(read_text(dir.file("archinym.lmp")), "../escape\r\nQELMARIN fixture writer\r\n");
    ReportCatcher reports;
    EXPECT_EQ(READARCHINYM(dir.path().string(), "fixture.rpg"), "fixture");
    EXPECT_EQ(reports.logged("not a usable lump name"), 1) << reports.all();
}
