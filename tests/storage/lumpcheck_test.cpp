/*
 * Builds small lump archives in temporary folders, runs ISLUMPFILE and RECOVER_LUMPED_FILE on
 * them, and checks the results together with the messages reported. An entry is the name, a zero
 * byte, four size bytes and then the data, so the offsets and byte counts in the expected messages
 * follow from the lengths chosen here. Damage is made by splicing raw bytes into or between such
 * entries. The last test needs no archive: it hands CHECK_EXPECTED_LUMPS a list of names and
 * compares what it prints.
 */
#include "storage/lumpcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "support/fixtures.h"
#include "support/lumps.h"
#include "support/reports.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// No terminating zero is added, so a lump's data is exactly as long as the string: text("x") is
// one byte.
std::vector<uint8_t> text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Keyed by bare file name, so two folders' contents compare equal whatever order the directory is
// read in. The iterator throws if the folder does not exist, so callers first assert that recovery
// succeeded.
std::map<std::string, std::vector<uint8_t>> folder_contents(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::directory_iterator(folder))
        out[e.path().filename().string()] = read_file(e.path().string());
    return out;
}

std::vector<std::string> folder_names(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    // Directory iteration order is unspecified; without the sort, comparing against a fixed list
    // could fail at random.
    std::sort(names.begin(), names.end());
    return names;
}

// Filler whose last byte is no name character, so that the next head's name
// is not taken to begin inside this lump's data.
std::vector<uint8_t> lump_data(size_t n, uint32_t seed) {
    std::vector<uint8_t> data = pattern_bytes(n, seed);
    // Needs n to be at least 1, since back() on an empty vector is undefined.
    data.back() = 0xFF;
    return data;
}

}  // namespace

TEST(IsLumpFile, FindsMasksAndReportsDamage) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg");
    write_lump_archive(rpg, {{"ARCHINYM.LMP", text("game")},
                             {"QELMARIN.GEN", pattern_bytes(500, 1)},
                             {"qelmarin.mxs", pattern_bytes(64000, 2)}});
    struct Case {
        const char* mask;
        bool found;
    };
    // Matching ignores case in both directions and covers the whole name: "*.gen" finds
    // QELMARIN.GEN, while "*.lm" does not find ARCHINYM.LMP.
    const Case cases[] = {
        {"*.gen", true}, {"*.xyz", false}, {"QELMARIN.GEN", true}, {"*.mxs", true},
        {"archinym.*", true}, {"*.lm", false}, {"", true},
    };
    ReportCatcher reports;
    for (const Case& c : cases) EXPECT_EQ(ISLUMPFILE(rpg, c.mask), c.found) << c.mask;
    // A mask that matches nothing is an ordinary answer, so the misses above must not log anything
    // either.
    EXPECT_TRUE(reports.quiet()) << reports.all();

    const std::string bad = dir.file("bad.rpg");
    struct Damage {
        Bytes bytes;
        std::string message;
    };
    const std::string longname(51, 'n');
    // The second and third archives hold a name that fits "*.gen", yet the search must still fail
    // because that entry is damaged. In the third, the first entry takes 11 bytes and the bare
    // head of b.gen 10, which gives the source size of 21 and leaves none of the declared 9 bytes.
    const Damage damages[] = {
        {lump_entry("a.txt", text("x")).str(longname).u8(0).zeros(4),
         "islumpfile: corrupt lump file " + bad + " : lump name too long: '" + longname + "'"},
        // The unpacker takes a tilde; this check does not.
        {lump_entry("a.txt", text("x")).bytes(lump_entry("back~up.gen", text("y")).data()),
         "corrupt lump file " + bad + " : unallowable lump name 'back~up.gen'"},
        {lump_entry("a.txt", text("x")).str("b.gen").u8(0).bytes(lump_size_bytes(9).data()),
         bad + ": corrupt lump size 9 exceeds source size 21"},
    };
    for (const Damage& d : damages) {
        write_file(bad, d.bytes.data());
        // Counts add up across calls, so reports from the previous archive have to be dropped
        // before exactly one is expected.
        reports.clear();
        EXPECT_FALSE(ISLUMPFILE(bad, "*.gen"));
        EXPECT_EQ(reports.logged(d.message), 1) << reports.all();
        // A match before the damage is found without reading as far as the damage.
        reports.clear();
        EXPECT_TRUE(ISLUMPFILE(bad, "a.txt"));
        EXPECT_TRUE(reports.quiet()) << reports.all();
    }
    reports.clear();
    EXPECT_FALSE(ISLUMPFILE(dir.file("none.rpg"), "*"));
    EXPECT_EQ(reports.logged("islumpfile: Can't open " + dir.file("none.rpg")), 1) << reports.all();
}

TEST(RecoverLumpedFile, JunkInASecondLumpLosesOnlyThatLump) {
    TempDir dir;
    const std::vector<Lump> lumps = {
        {"first.txt", lump_data(300, 11)},
        {"Second.BIN", lump_data(1000, 12)},
        {"third.dat", lump_data(500, 13)},
        {"fourth.lmp", lump_data(200, 14)},
    };
    // 100 bytes of junk pushed into the middle of the second lump's data.
    Bytes archive = lump_entry(lumps[0].name, lumps[0].data);
    const Bytes second = lump_entry(lumps[1].name, lumps[1].data);
    // The head is the name plus 5 bytes, so the cut falls at 10 + 5 + 500 = 515, halfway through
    // the data. The size in the head stays 1000 although 1100 bytes now follow it.
    const size_t middle = lumps[1].name.size() + 5 + 500;
    std::vector<uint8_t> damaged(second.data().begin(), second.data().begin() + middle);
    damaged.insert(damaged.end(), 100, 0xA5);
    damaged.insert(damaged.end(), second.data().begin() + middle, second.data().end());
    archive.bytes(damaged).bytes(lump_entry(lumps[2].name, lumps[2].data).data());
    archive.bytes(lump_entry(lumps[3].name, lumps[3].data).data());
    const std::string rpg = dir.file("damaged.rpg"), out = dir.file("out");
    write_file(rpg, archive.data());

    ReportCatcher reports;
    // A fatal check, because reading the output folder below makes sense only if it was written.
    ASSERT_TRUE(RECOVER_LUMPED_FILE(rpg, out));
    const auto got = folder_contents(out);
    ASSERT_EQ(got.size(), 4u) << reports.all();
    EXPECT_EQ(got.at("first.txt"), lumps[0].data);
    EXPECT_EQ(got.at("third.dat"), lumps[2].data);
    EXPECT_EQ(got.at("fourth.lmp"), lumps[3].data);
    // The damaged lump keeps its declared size: half of it, the junk, and what followed.
    std::vector<uint8_t> want(lumps[1].data.begin(), lumps[1].data.begin() + 500);
    // The declared 1000 bytes are used up by 500 original, 100 junk and 400 original bytes. The
    // last 100 original bytes are left over and show up as the skipped bytes reported before
    // third.dat. The file name comes out in lower case, while the report keeps Second.BIN.
    want.insert(want.end(), 100, 0xA5);
    want.insert(want.end(), lumps[1].data.begin() + 500, lumps[1].data.begin() + 900);
    EXPECT_EQ(got.at("second.bin"), want);

    // Reported positions count from 1. The first entry takes 14 + 300 bytes, putting the second at
    // 315; that one takes 15 + 1100, putting the third at 1430.
    const int64_t third_at = 1 + 300 + 14 + 15 + 1100;
    EXPECT_EQ(reports.logged("possible lump 'first.txt' length 300 at 1"), 1) << reports.all();
    EXPECT_EQ(reports.logged("possible lump 'Second.BIN' length 1000 at 315"), 1);
    EXPECT_EQ(reports.logged("possible lump 'third.dat' length 500 at " + std::to_string(third_at)),
              1);
    EXPECT_EQ(reports.logged("possible lump 'fourth.lmp'"), 1);
    EXPECT_EQ(reports.logged("   ...skipping 100 unclaimed bytes"), 1) << reports.all();
    EXPECT_EQ(reports.logged("unclaimed bytes at end of file"), 0);
}

TEST(RecoverLumpedFile, WritesOnlyInsideItsFolder) {
    TempDir dir;
    const std::string rpg = dir.file("evil.rpg"), out = dir.file("out");
    // Junk before the first head and after the last lump; a name that climbs out.
    Bytes archive;
    // The 8 junk bytes and the "../" that is cut off the name make up the 11 unclaimed bytes
    // expected below; "/etc/" in the next entry gives the 5.
    archive.str("@@@@@@@@").bytes(lump_entry("../x.txt", text("evil")).data());
    archive.bytes(lump_entry("/etc/y.cfg", text("worse")).data()).str("\xff\xff\xff");
    write_file(rpg, archive.data());
    ReportCatcher reports;
    ASSERT_TRUE(RECOVER_LUMPED_FILE(rpg, out));
    // The separators end the names, so both lumps land inside the folder.
    EXPECT_EQ(folder_names(dir.path().string()), (std::vector<std::string>{"evil.rpg", "out"}));
    EXPECT_EQ(folder_contents(out), (std::map<std::string, std::vector<uint8_t>>{
                                        {"x.txt", text("evil")}, {"y.cfg", text("worse")}}));
    EXPECT_EQ(reports.logged("   ...skipping 11 unclaimed bytes"), 1) << reports.all();
    EXPECT_EQ(reports.logged("   ...skipping 5 unclaimed bytes"), 1) << reports.all();
    EXPECT_EQ(reports.logged("3 unclaimed bytes at end of file"), 1) << reports.all();
}

TEST(RecoverLumpedFile, AMissingArchiveWritesNothing) {
    TempDir dir;
    ReportCatcher reports;
    EXPECT_FALSE(RECOVER_LUMPED_FILE(dir.file("none.rpg"), dir.file("out")));
    EXPECT_EQ(reports.logged("recover_lumped_file: could not open " + dir.file("none.rpg")), 1)
        << reports.all();
    // The output folder itself must not be created when the archive cannot be opened.
    EXPECT_TRUE(folder_names(dir.path().string()).empty());
}

TEST(CheckExpectedLumps, PrintsWhatAGameLacks) {
    std::vector<std::string> lumps = {
        "archinym.lmp", "attack.bin",   "browse.txt",      "defpass.bin",  "fixbits.bin",
        "lookup1.bin",  "sfxdata.bin",  "songdata.bin",    "palettes.bin", "plotscr.lst",
        "menuitem.bin", "menus.bin",    "uicolors.bin",    "slicelookup.txt", "distrib.reld",
        "heroes.reld",  "heroform.reld",
    };
    for (const char* ext : {"gen", "dox", "dt0", "dt1", "dt6", "efs", "for", "fnt", "hsp", "itm",
                            "map", "mas", "mn",  "mxs", "pal", "say", "sho", "sng", "stf", "stt",
                            "tap", "til", "tmn", "veh"})
        lumps.push_back(std::string("qelmarin.") + ext);
    // Five maps with seven lumps each, leaving out only qelmarin.t03. The letters are wrapped in a
    // std::string because looping over the bare literal would also visit its terminating zero.
    for (int map = 0; map <= 4; ++map)
        for (char kind : std::string("tpedlnz")) {
            const std::string name = std::string("qelmarin.") + kind + "0" + std::to_string(map);
            if (name != "qelmarin.t03") lumps.push_back(name);
        }
    for (int n = 0; n <= 8; ++n) {
        lumps.push_back("qelmarin.pt" + std::to_string(n));
        lumps.push_back("defpal" + std::to_string(n) + ".bin");
    }
    // Capturing has to start before the call. The whole text is compared, so a complaint about any
    // lump other than binsize.bin and qelmarin.t03 fails the test, as does a last map other than
    // 4.
    testing::internal::CaptureStdout();
    CHECK_EXPECTED_LUMPS(lumps);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Didn't see binsize.bin\nlastmap = 4\nDidn't see qelmarin.t03\n");
}
