/*
 * Checks the general-data functions against small files written byte by byte: preference bits in
 * GEN, fix bits, record sizes, map lump names and the game's short name. A test opens a game on a
 * folder, puts the input file there, calls the function, then compares the returned value, the
 * bytes left on disk and the messages held by a ReportCatcher. Record sizes are cached after the
 * first read, so a test that rewrites binsize.bin must clear the cache before it can see the new
 * contents. Cases that end the program go through EXPECT_HELP_EXIT, which takes the expected exit
 * code and message.
 */
#include "gamedata/general.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "foundation/common.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/opengame.h"
#include "storage/records.h"
#include "support/fixtures.h"
#include "support/help_exit.h"
#include "support/lumps.h"
#include "support/reports.h"
#include "support/scoped.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// Where a preference bit lives, from the table of bit ranges and words.
struct PrefPlace {
    int word, bit;
};
// Relies on the ranges being listed from the highest start down, so the first one that starts at
// or below n is the one that holds it. For n = 100 that is {96, 225}, giving word 225 and bit 100
// - 96 = 4; for n = 47 it is {32, 178}, giving bit 15.
PrefPlace pref_place(int n) {
    const struct {
        int first, word;
    } ranges[] = {{96, 225}, {80, 224}, {64, 223}, {48, 222}, {32, 178}, {16, 177}, {0, 101}};
    for (const auto& r : ranges)
        if (n >= r.first) return {r.word, n - r.first};
    // Reached by a negative n alone, because the last range starts at 0. The result must not be
    // used as an index into GEN.
    return {-1, -1};
}

// Every file below root with its contents, except those inside `skip`.
std::map<std::string, std::vector<uint8_t>> files_outside(const fs::path& root,
                                                          const fs::path& skip) {
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string p = e.path().string();
        // The comparison is made on the leading text of the path, so root and skip have to be
        // spelled in the same way; the folder skip itself is left out together with its contents.
        if (p.compare(0, skip.string().size(), skip.string()) == 0) continue;
        // Folders have no contents to compare and are left out of the map, which is why
        // paths_outside exists beside this function.
        if (e.is_regular_file()) out[p] = read_file(p);
    }
    return out;
}

// Whether anything exists below root outside `skip`, by path.
std::vector<std::string> paths_outside(const fs::path& root, const fs::path& skip) {
    std::vector<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(root)) {
        const std::string p = e.path().string();
        // Folders are listed here as well as files, so a stray empty folder shows up too.
        if (p.compare(0, skip.string().size(), skip.string()) != 0) out.push_back(p);
    }
    return out;
}

}  // namespace

// ---- Preference bits ---------------------------------------------------------------

TEST(PrefBits, EachBitReadsAndWritesOnlyItsOwnWordBit) {
    // The folder need not exist, since preference bits are read and written in GEN in memory.
    OpenGame game("/nonexistent", "x");
    for (int n = 0; n < PREFBIT_COUNT; ++n) {
        // The expected place comes from the table in pref_place, so the functions under test do
        // not supply their own answer.
        const PrefPlace at = pref_place(n);
        GEN.fill(0);
        GEN[at.word] = 1 << at.bit;
        for (int m = 0; m < PREFBIT_COUNT; ++m)
            ASSERT_EQ(PREFBIT(m), m == n ? YES : NO) << "bit " << n << " set, reading " << m;

        // Setting and clearing changes that one bit of a busy GEN.
        for (int w = 0; w < GEN_WORDS; ++w) GEN[w] = (w * 7919) & 0x7FFF;
        // The pattern leaves a mixture of set and clear bits across the words, and comparing the
        // whole array makes a write to a neighbouring bit or another word show up.
        const auto before = GEN;
        SETPREFBIT(n, YES);
        auto want = before;
        want[at.word] |= 1 << at.bit;
        ASSERT_EQ(GEN, want) << "SETPREFBIT(" << n << ", YES)";
        EXPECT_EQ(PREFBIT(n), YES);
        SETPREFBIT(n, NO);
        // Clearing continues from the array with the bit set instead of returning to before: if
        // the pattern already had this bit set, the final array differs from before by that bit.
        want[at.word] &= ~(1 << at.bit);
        ASSERT_EQ(GEN, want) << "SETPREFBIT(" << n << ", NO)";
        EXPECT_EQ(PREFBIT(n), NO);
    }
}

// Spells the places out as literals, so a mistake in the pref_place table cannot pass unseen in
// both tests. The cases sit at both ends of ranges: 47 is the last bit of word 178 and 48 the
// first of word 222.
TEST(PrefBits, NamedPlaces) {
    OpenGame game("/nonexistent", "x");
    struct Case {
        int bit, word, wordbit;
    };
    const Case cases[] = {{16, 177, 0}, {47, 178, 15}, {48, 222, 0},  {100, 225, 4},
                          {0, 101, 0},  {15, 101, 15}, {111, 225, 15}};
    for (const Case& c : cases) {
        GEN.fill(0);
        GEN[c.word] = 1 << c.wordbit;
        EXPECT_EQ(PREFBIT(c.bit), YES) << c.bit;
        // The opposite picture: the other fifteen low bits are set and this one is clear, so a
        // reader that looked at the wrong bit would answer YES.
        GEN[c.word] = 0xFFFF & ~(1 << c.wordbit);
        EXPECT_EQ(PREFBIT(c.bit), NO) << c.bit;
    }
    // A non-zero value sets, whatever it is.
    GEN.fill(0);
    // Bit 100 is bit 4 of word 225, so the word becomes 1 << 4 = 16. Shifting the value itself
    // would have given 5 << 4 = 80.
    SETPREFBIT(100, 5);
    EXPECT_EQ(GEN[225], 16);
}

// ---- Fix bits -------------------------------------------------------------------------

TEST(FixBits, ReadsPastTheEndAsClearAndSetsByExtending) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    const std::string file = dir.file("fixbits.bin");
    // Bit n lives in byte n / 8 at position n % 8, counted from the lowest. 0x81 in byte 1
    // therefore sets bits 8 and 15, while bit 17 belongs to byte 2, which the file does not have.
    write_file(file, std::vector<uint8_t>{0xFF, 0x81});
    ReportCatcher reports;
    EXPECT_EQ(GETFIXBIT(17), NO);
    EXPECT_EQ(GETFIXBIT(8), YES);
    EXPECT_EQ(GETFIXBIT(9), NO);
    EXPECT_EQ(GETFIXBIT(15), YES);
    EXPECT_TRUE(reports.quiet()) << reports.all();

    // 17 = 2 * 8 + 1, so the file grows by one byte holding 0x02 and the two bytes already there
    // stay as they were.
    SETFIXBIT(17, YES);
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{0xFF, 0x81, 0x02}));
    EXPECT_EQ(GETFIXBIT(17), YES);
    SETFIXBIT(0, NO);
    // 30 = 3 * 8 + 6 adds a fourth byte of 0x40, while clearing bit 0 just before turned 0xFF into
    // 0xFE.
    SETFIXBIT(30, YES);
    EXPECT_EQ(read_file(file), (std::vector<uint8_t>{0xFE, 0x81, 0x02, 0x40}));
    SETFIXBIT(17, NO);
    EXPECT_EQ(GETFIXBIT(17), NO);
    EXPECT_EQ(read_file(file)[2], 0);
}

TEST(FixBits, MissingFileIsAllClearAndStaysMissing) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReportCatcher reports;
    // Reading must not create the file; the check for its absence comes before the first write,
    // which does create it.
    for (int n = 0; n <= MAX_FIXBIT; ++n) EXPECT_EQ(GETFIXBIT(n), NO) << n;
    EXPECT_FALSE(file_exists(dir.file("fixbits.bin")));
    EXPECT_TRUE(reports.quiet()) << reports.all();
    SETFIXBIT(5, YES);
    EXPECT_EQ(read_file(dir.file("fixbits.bin")), std::vector<uint8_t>{0x20});
}

TEST(FixBitsDeathTest, BitBeyondTheFileEndsTheProgram) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    // Bit 30 is accepted in the test above and 31 is the first one refused. The refusal comes
    // before the write, so no file is left behind.
    EXPECT_HELP_EXIT(SETFIXBIT(31, YES), 1, "setfixbit\\(31\\): sizefixbits wrong!");
    EXPECT_FALSE(file_exists(dir.file("fixbits.bin")));
}

TEST(FixBitsDeathTest, UnwritableFileEndsTheProgram) {
    TempDir dir;
    // The game is opened on a folder that was not created, which makes the write itself fail.
    OpenGame game(dir.file("missing folder"), "x");
    EXPECT_HELP_EXIT(SETFIXBIT(3, YES), 1,
                     "Impossible to upgrade game: Could not write .*missing folder/fixbits.bin");
}

// ---- Record sizes --------------------------------------------------------------------

TEST(BinSize, TableOfDefaultAndCurrentSizes) {
    // Both tables are indexed by the entry number in binsize.bin. Where the default is 0, as for
    // entry 5, a game without a stored size has none for that lump.
    const int32_t def[13] = {0, 64, 0, 0, 40, 0, 0, 0, 400, 30, 636, 320, 200};
    const int32_t cur[13] = {602, 84, 32, 34, 758, 56, 68, 126, 422, 38, 858, 744, 478};
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ(DEFBINSIZE(i), def[i]) << i;
        EXPECT_EQ(CURBINSIZE(i), cur[i]) << i;
    }
    for (int id : {-1, 13, 1000}) {
        EXPECT_EQ(DEFBINSIZE(id), 0) << id;
        EXPECT_EQ(CURBINSIZE(id), 0) << id;
    }
}

TEST(BinSize, WithoutAFileEveryEntryHasItsDefault) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReportCatcher reports;
    EXPECT_EQ(GETBINSIZE(10), 636);
    EXPECT_EQ(GETBINSIZE(5), 0);
    // The expected dimension is the larger of the stored and current sizes in words, less one.
    // Entry 10 is stored as 636 by default but is currently 858, so the result is 858 / 2 - 1 =
    // 428; entry 0 gives 602 / 2 - 1 = 300.
    EXPECT_EQ(DIMBINSIZE(10), 428);
    EXPECT_EQ(DIMBINSIZE(0), 300);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_FALSE(file_exists(dir.file("binsize.bin")));
}

TEST(BinSize, ShortFileSetsOnlyTheEntriesItHolds) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    struct Case {
        std::vector<uint8_t> bytes;
        int entries;  // read from the file
    };
    // An entry counts when both of its bytes are present: nine bytes give four entries, and a
    // single byte gives none.
    const Case cases[] = {
        {Bytes().s16(602).s16(84).s16(32).s16(34).data(), 4},
        {Bytes().s16(602).s16(84).s16(32).s16(34).u8(0x10).data(), 4},  // odd last byte
        {Bytes().u8(0x10).data(), 0},
        {{}, 0},
    };
    const int32_t file_sizes[13] = {602, 84, 32, 34, 758, 56, 68, 126, 422, 38, 858, 744, 478};
    for (const Case& c : cases) {
        write_file(dir.file("binsize.bin"), c.bytes);
        // Without this the sizes cached for the previous case would be returned for the new file.
        CLEAR_BINSIZE_CACHE();
        for (int i = 0; i < 13; ++i)
            EXPECT_EQ(GETBINSIZE(i), i < c.entries ? file_sizes[i] : DEFBINSIZE(i))
                << c.bytes.size() << " bytes, entry " << i;
    }
    // Words past the 13th are ignored.
    Bytes all;
    // The words are 100, 102 and so on up to 128. Entry 12 is the last in the table and must read
    // 100 + 2 * 12 = 124.
    for (int i = 0; i < 15; ++i) all.s16(static_cast<int16_t>(100 + 2 * i));
    write_file(dir.file("binsize.bin"), all.data());
    CLEAR_BINSIZE_CACHE();
    EXPECT_EQ(GETBINSIZE(12), 124);
}

TEST(BinSize, TheTableStaysLoadedUntilCleared) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    write_file(dir.file("binsize.bin"), Bytes().s16(100).data());
    EXPECT_EQ(GETBINSIZE(0), 100);
    // The file now says 200, but the table was loaded by the first GETBINSIZE, so 100 is still
    // expected until the cache is cleared.
    write_file(dir.file("binsize.bin"), Bytes().s16(200).data());
    EXPECT_EQ(GETBINSIZE(0), 100);
    EXPECT_TRUE(BINSIZE_CACHE_LOADED);
    CLEAR_BINSIZE_CACHE();
    EXPECT_FALSE(BINSIZE_CACHE_LOADED);
    EXPECT_EQ(GETBINSIZE(0), 200);
}

TEST(BinSize, UnknownEntriesAreReported) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    ReportCatcher reports;
    // The table ends at entry 12. Numbers outside it read as 0 with a report, and the setter
    // refuses them before creating a file.
    EXPECT_EQ(GETBINSIZE(13), 0);
    EXPECT_EQ(reports.count(errShowBug, "GETBINSIZE: Request for unknown binsize entry 13"), 1);
    EXPECT_EQ(GETBINSIZE(-1), 0);
    EXPECT_EQ(reports.count(errShowBug, "GETBINSIZE: Request for unknown binsize entry -1"), 1);
    SETBINSIZE(14, 2);
    EXPECT_EQ(reports.count(errShowBug, "SETBINSIZE: Unknown binsize entry 14"), 1);
    EXPECT_FALSE(file_exists(dir.file("binsize.bin")));
}

// A stored length that is negative or odd is no record length: the readers
// would start before a record or between words.
TEST(BinSize, NegativeOrOddEntriesFallBackToTheDefaultOnce) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    Bytes b;
    // Three entries are spoiled in different ways: 40000 read as a signed word is 40000 - 65536 =
    // -25536, 0xFFFE is -2, and 85 is odd. The others hold an acceptable 100.
    for (int i = 0; i < 13; ++i) b.le16(i == 10 ? 40000 : i == 1 ? 85 : i == 8 ? 0xFFFE : 100);
    write_file(dir.file("binsize.bin"), b.data());
    // READSHORT counts bytes from 1, so entry 10, at offset 20, is read at position 21.
    EXPECT_EQ(READSHORT(dir.file("binsize.bin"), 21), -25536);

    ReportCatcher reports;
    EXPECT_EQ(GETBINSIZE(10), 636);
    EXPECT_EQ(GETBINSIZE(1), 64);
    EXPECT_EQ(GETBINSIZE(8), 400);
    EXPECT_EQ(GETBINSIZE(0), 100);
    EXPECT_EQ(DIMBINSIZE(10), 428);
    // These repeats must add no further log lines: the complaint is made when the table is loaded,
    // not at each request.
    for (int i = 0; i < 5; ++i) GETBINSIZE(10);
    EXPECT_EQ(reports.logged("binsize.bin entry 10 (.dt0) is -25536, not a record size; using 636"),
              1)
        << reports.all();
    EXPECT_EQ(reports.logged("binsize.bin entry 1 (.stf) is 85"), 1);
    EXPECT_EQ(reports.logged("binsize.bin entry 8 (.say) is -2"), 1);
    EXPECT_EQ(reports.logged("not a record size"), 3);
}

TEST(BinSize, SetWritesOneEntryAndTheTable) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    const std::string file = dir.file("binsize.bin");
    write_file(file, Bytes().s16(602).s16(84).data());
    // Entry 5 occupies bytes 10 and 11 of a file that was 4 bytes long, so entries 2 to 4 come
    // into being as zeros.
    SETBINSIZE(5, 56);
    // The gap before the new entry reads as size 0.
    EXPECT_EQ(read_file(file), Bytes().s16(602).s16(84).s16(0).s16(0).s16(0).s16(56).data());
    EXPECT_EQ(BINSIZE_CACHE[5], 56);
    // The setter updates its own entry but does not mark the table as loaded, so the next
    // GETBINSIZE reads the other entries from the file.
    EXPECT_FALSE(BINSIZE_CACHE_LOADED);
    EXPECT_EQ(GETBINSIZE(5), 56);
    EXPECT_EQ(GETBINSIZE(3), 0);
    SETBINSIZE(10, 858);
    EXPECT_EQ(GETBINSIZE(10), 858);
    EXPECT_EQ(READSHORT(file, 21), 858);
    EXPECT_EQ(DIMBINSIZE(10), 428);
    // A stored size above the current one raises the dimension: 1000 / 2 - 1 = 499.
    SETBINSIZE(10, 1000);
    EXPECT_EQ(DIMBINSIZE(10), 499);
}

TEST(BinSize, UnwritableFileIsShownAndChangesNothing) {
    TempDir dir;
    OpenGame game(dir.file("missing folder"), "x");
    ReportCatcher reports;
    SETBINSIZE(3, 34);
    EXPECT_EQ(reports.logged("Failed to write binsize.bin(3), this will definitely cause data "
                             "corruption!!"),
              1)
        << reports.all();
    // The failed write must not leave 34 in the cache; the entry keeps its default of 0.
    EXPECT_EQ(GETBINSIZE(3), 0);
}

// ---- Lump names ---------------------------------------------------------------------

TEST(MapLumpName, TwoDigitsBelowOneHundredThenTheFolder) {
    OpenGame game("/games/work", "quest");
    struct Case {
        int32_t map;
        const char* ext;
        const char* want;
    };
    const Case cases[] = {
        {7, "t", "/games/work/quest.t07"},  {0, "t", "/games/work/quest.t00"},
        {42, "n", "/games/work/quest.n42"}, {99, "d", "/games/work/quest.d99"},
        {100, "t", "/games/work/100.t"},    {123, "n", "/games/work/123.n"},
    };
    ReportCatcher reports;
    for (const Case& c : cases) EXPECT_EQ(MAPLUMPNAME(c.map, c.ext), c.want) << c.map;
    EXPECT_TRUE(reports.quiet()) << reports.all();
    // A negative number is reported yet still yields a name in the two-digit form, because it is
    // below 100.
    EXPECT_EQ(MAPLUMPNAME(-5, "t"), "/games/work/quest.t-5");
    EXPECT_EQ(reports.count(errShowBug, "maplumpname: Bad map -5"), 1);
}

TEST(Archinym, FirstLineLowerCasedAndSecondLineAsVersion) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    struct Case {
        const char* file;
        const char* name;
        const char* version;
    };
    // The cases cover both line endings, a missing second line, and a name of 40 characters, the
    // longest taken here; one of 41 is refused further down.
    const Case cases[] = {
        {"MyGame\r\nQELMARIN 2019\r\n", "mygame", "QELMARIN 2019"},
        {"quest\nmade by hand", "quest", "made by hand"},
        {"a-b_c.d9\n", "a-b_c.d9", ""},
        {"0123456789012345678901234567890123456789", "0123456789012345678901234567890123456789",
         ""},
    };
    for (const Case& c : cases) {
        write_file(dir.file("archinym.lmp"), std::string_view(c.file));
        ReportCatcher reports;
        EXPECT_EQ(READARCHINYM(dir.path().string(), "game.rpg"), c.name) << c.file;
        EXPECT_EQ(READ_ARCHINYM_VERSION(), c.version) << c.file;
        EXPECT_TRUE(reports.quiet()) << reports.all();
    }
}

TEST(Archinym, MissingFileFallsBackToTheOnlyGenLump) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    // The .dt0 beside it shows that the search looks at the extension and not merely for some
    // lump.
    write_file(dir.file("x.gen"), bsave_file(std::vector<int16_t>(500)).data());
    write_file(dir.file("x.dt0"), std::string_view("not a gen"));
    ReportCatcher reports;
    EXPECT_EQ(READARCHINYM(dir.path().string(), "game.rpg"), "x");
    EXPECT_EQ(reports.logged(dir.file("archinym.lmp") + " unreadable"), 1) << reports.all();
    EXPECT_EQ(reports.logged("But found x.gen"), 1) << reports.all();
    EXPECT_EQ(READ_ARCHINYM_VERSION(), "");

    // A folder unpacked elsewhere may spell it in capitals.
    fs::rename(dir.file("x.gen"), dir.file("Old.GEN"));
    // Drops the messages of the first call, so that the count below belongs to the second one.
    reports.clear();
    EXPECT_EQ(READARCHINYM(dir.path().string(), "game.rpg"), "old");
    EXPECT_EQ(reports.logged("But found Old.GEN"), 1) << reports.all();
}

// The short name names every lump read and written: a line that could lead a
// path out of the working folder, or cannot be a lump name, is not taken.
TEST(Archinym, UnusableFirstLinesAreRefused) {
    TempDir dir;
    const fs::path work = dir.path() / "work";
    fs::create_directories(work);
    write_file(dir.file("outside.txt"), std::string_view("keep me"));
    write_file(dir.file("up.gen"), std::string_view("keep me too"));
    write_file((work / "x.gen").string(), bsave_file(std::vector<int16_t>(500)).data());
    // Covers parent and absolute paths, both kinds of separator, a leading dot, an empty line, a
    // space, a name of 41 characters and a byte outside ASCII.
    const char* lines[] = {"../up",   "a/b",  "/abs",
                           ".hidden", "..",   "",
                           "my game", "a\\b", "01234567890123456789012345678901234567890",
                           "caf\xe9"};
    for (const char* line : lines) {
        OpenGame game(work.string(), "x");
        write_file((work / "archinym.lmp").string(), std::string(line) + "\r\nv\r\n");
        // Taken after archinym.lmp is written but before the name is read, so a change made by the
        // calls below shows as a difference.
        const auto before = files_outside(dir.path(), work);
        ReportCatcher reports;
        const std::string name = READARCHINYM(work.string(), "game.rpg");
        EXPECT_EQ(name, "x") << line;
        EXPECT_EQ(reports.logged("not a usable lump name"), 1) << line << "\n" << reports.all();
        EXPECT_EQ(reports.logged("But found x.gen"), 1) << line;

        // Writing the game's files afterwards stays inside the working folder.
        GAME = work.string() + "/" + name;
        // Two of these files have fixed names and the third is built from GAME. As the name is x,
        // the last call overwrites x.gen and adds no second .gen, which would spoil the fallback
        // for the next line.
        SETFIXBIT(3, YES);
        SETBINSIZE(1, 84);
        XBSAVE(GAME + ".gen", GEN, GEN_BYTES);
        EXPECT_EQ(files_outside(dir.path(), work), before) << line;
        // The map counts files while the list also counts folders, so equal sizes mean that no
        // folder appeared outside either.
        EXPECT_EQ(paths_outside(dir.path(), work).size(), before.size()) << line;
    }
}

TEST(ArchinymDeathTest, NoSingleGenLumpEndsTheProgram) {
    TempDir dir;
    OpenGame game(dir.path().string(), "x");
    EXPECT_HELP_EXIT(READARCHINYM(dir.path().string(), "/games/empty.rpg"), 1,
                     "/games/empty.rpg doesn't appear to be an QELMARIN game: doesn't contain "
                     "crucial data files");
    // Two .gen lumps leave the fallback without a single candidate, and the first line of
    // archinym.lmp is unusable, so neither way yields a name.
    write_file(dir.file("a.gen"), std::string_view(""));
    write_file(dir.file("b.gen"), std::string_view(""));
    write_file(dir.file("archinym.lmp"), std::string_view("../b\n"));
    EXPECT_HELP_EXIT(READARCHINYM(dir.path().string(), "two.rpg"), 1,
                     "two.rpg doesn't appear to be an QELMARIN game");
}

// Without an open game the fixed-name files are looked for in the current
// folder, never in the root of the file system.
TEST(OpenGameFiles, NoWorkingFolderMeansTheCurrentFolder) {
    TempDir dir;
    OpenGame game("", "");
    // The working folder is empty, so the relative names resolve against the current folder, which
    // is moved to the temporary one for this test.
    InFolder here(dir.path());
    EXPECT_EQ(workingdir_file("fixbits.bin"), "fixbits.bin");
    SETFIXBIT(2, YES);
    EXPECT_EQ(read_file(dir.file("fixbits.bin")), std::vector<uint8_t>{0x04});
    EXPECT_EQ(MAPLUMPNAME(100, "t"), "100.t");
}
