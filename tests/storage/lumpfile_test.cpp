/*
 * Checks unpacking, packing, copying and mask matching of lump archives with real files in
 * temporary folders. An archive is a run of entries, each a name ended by a 0 byte, four size
 * bytes and then the data. Archives come from the byte-building helpers or from a separate Python
 * tool, so the reader is not judged by its own writer alone. A typical test unpacks into a folder,
 * compares what folder_contents finds there and counts the messages a ReportCatcher gathered.
 * Where many inputs share one procedure they form a table of cases, and its loop keeps results
 * apart with a new folder or by deleting the old output.
 */
#include "storage/lumpfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "storage/filelayer.h"
#include "support/fixtures.h"
#include "support/lumps.h"
#include "support/reports.h"
#include "support/scoped_hooks.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

// Every file of a folder with its contents.
std::map<std::string, std::vector<uint8_t>> folder_contents(const std::string& folder) {
    // Keyed by file name, so the result is sorted whatever order the folder is listed in.
    // Subfolders are left out, which some tests rely on when a folder blocks a lump's path.
    std::map<std::string, std::vector<uint8_t>> out;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.is_regular_file()) out[e.path().filename().string()] = read_file(e.path().string());
    return out;
}

std::vector<uint8_t> text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Runs a shell command and returns what it wrote to standard output, final newline included. A
// command that can't be started gives an empty string, so the caller's comparison is what fails.
std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    char buf[256];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out.append(buf, n);
    // A non-zero exit marks the test as failed but the text is still returned. For a pipeline the
    // shell reports the status of its last command.
    EXPECT_EQ(pclose(p), 0) << command;
    return out;
}

// The script path is quoted for the shell; callers append a space, the subcommand and arguments
// that they quote themselves.
const std::string kTool =
    std::string("python3 '") + QEL_TEST_SOURCE_DIR + "/storage/make_archive.py'";

}  // namespace

// The Python tool packs four files and UNLUMP must give back exactly the same names and bytes. The
// inputs include an empty lump and one whose size doesn't fit in 16 bits.
TEST(Unlump, ArchiveBuiltIndependentlyUnpacksByteIdentical) {
    TempDir dir;
    const std::string in = dir.file("in"), out = dir.file("out"), rpg = dir.file("game.rpg");
    fs::create_directories(in);
    const std::map<std::string, std::vector<uint8_t>> inputs = {
        {"archinym.lmp", text("game\nQELMARIN\n")},
        {"game.gen", pattern_bytes(1000, 1)},
        {"big.bin", pattern_bytes(70000, 2)},
        {"empty.txt", {}},
    };
    // The map is walked in sorted order, so the tool gets archinym.lmp, big.bin, empty.txt and
    // game.gen, each path quoted separately.
    std::string args;
    for (const auto& [name, data] : inputs) {
        write_file(in + "/" + name, data);
        args += " '" + in + "/" + name + "'";
    }
    run(kTool + " build '" + rpg + "'" + args);

    // The 70000-byte lump's size is stored in the mixed order.
    const auto raw = read_file(rpg);
    // 70000 is 0x00011170. The high half 0x0001 comes first as 01 00, then the low half 0x1170 as
    // 70 11, each half with its low byte first.
    const std::vector<uint8_t> want_size = {0x01, 0x00, 0x70, 0x11};
    EXPECT_NE(std::search(raw.begin(), raw.end(), want_size.begin(), want_size.end()), raw.end());

    fs::create_directories(out);
    ReportCatcher reports;
    EXPECT_TRUE(UNLUMP(rpg, out, false, false));
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(folder_contents(out), inputs);
}

// The opposite direction: LUMPFILES writes the archive and the Python tool lists it. On the way
// the list is put in order and a name the format doesn't allow is left out.
TEST(Unlump, OwnWriterAgreesWithTheIndependentReader) {
    TempDir dir;
    const std::string in = dir.file("in");
    write_lump_folder(in, {{"browse.txt", text("My Game")},
                           {"archinym.lmp", text("game")},
                           {"big.bin", pattern_bytes(70000, 3)},
                           {"keep.tmp", text("x")},
                           {"bad name!.bin", text("x")}});
    std::vector<std::string> list = {"big.bin", "keep.tmp", "archinym.lmp", "bad name!.bin",
                                     "browse.txt"};
    // Reordering moves browse.txt and archinym.lmp to the front, drops keep.tmp and leaves the
    // others in their relative order. The bad name survives this step, as it is LUMPFILES that
    // rejects it.
    FIXLUMPORDER(list);
    EXPECT_EQ(list,
              (std::vector<std::string>{"browse.txt", "archinym.lmp", "big.bin", "bad name!.bin"}));
    ReportCatcher reports;
    // An empty string means success. One bad name is logged and passed over, and doesn't make the
    // whole call fail.
    EXPECT_EQ(LUMPFILES(list, dir.file("w.rpg"), in), "");
    EXPECT_EQ(reports.logged("lumpfiles: bad lump name 'bad name!.bin'. Ignoring and continuing"),
              1)
        << reports.all();
    const std::string listing = run(kTool + " list '" + dir.file("w.rpg") + "'");
    // Each listing line holds the stored upper-case name, the size and the SHA-1 of the data. The
    // newline that cut prints after the hash also ends the listing line, so none is added here.
    EXPECT_EQ(listing, "BROWSE.TXT 7 " + run("printf 'My Game' | sha1sum | cut -c1-40") +
                           "ARCHINYM.LMP 4 " + run("printf 'game' | sha1sum | cut -c1-40") +
                           "BIG.BIN 70000 " + run("sha1sum < '" + in + "/big.bin' | cut -c1-40"));

    // Failures come back as text: first an input that doesn't exist, then a destination whose
    // folder doesn't exist.
    EXPECT_EQ(LUMPFILES({"missing.bin"}, dir.file("m.rpg"), in),
              "Failed to open " + in + "/missing.bin for lumping");
    EXPECT_EQ(LUMPFILES({"big.bin"}, dir.file("nofolder/x.rpg"), in),
              "Could not write to destination file " + dir.file("nofolder/x.rpg"));
}

// Each archive is unpacked with an empty mask, and both the returned message and the files left
// behind are compared. Lumps ahead of the damage stay unpacked; the damaged one leaves no file.
TEST(Unlump, DamageAndNameRules) {
    // Both names are over the limit of 50. The position after @ is 1-based and points past the
    // bytes read: 51 name bytes and the terminator make 52, hence @ 53. With 64 bytes and no
    // terminator one more byte is read, hence @ 66.
    const std::string name64(64, 'n'), name51(51, 'm');
    struct Case {
        const char* what;
        Bytes archive;
        std::string result;
        // Must be written in sorted order, because it is compared with the keys of a map and not
        // with the archive's order.
        std::vector<std::string> unpacked;
    };
    // Names are compared in lower case, as unpacking lowers them before they appear in messages or
    // on disk. The size checks follow from the bytes: X, its terminator, 4 size bytes and 10 zeros
    // make a source size of 16. A top bit in the size is reported as the unsigned 2147483648 and
    // not as a negative number.
    const Case cases[] = {
        {"empty archive", Bytes(), "", {}},
        {"leading 0 byte",
         Bytes().u8(0).str("ABC"),
         "lump name length not in range 1--50: '' @ 2",
         {}},
        {"name with a slash",
         lump_entry("OK.BIN", {1}).str("A/B").u8(0).bytes(lump_size_bytes(0).data()),
         "unallowable lump name 'a/b'",
         {"ok.bin"}},
        {"backslash", lump_entry("A\\B", {1}), "unallowable lump name 'a\\b'", {}},
        {"byte outside ASCII",
         lump_entry("CAF\xC9.TXT", {1}),
         "unallowable lump name 'caf\xC9.txt'",
         {}},
        {"64 bytes without terminator",
         Bytes().str(name64).str("MORE"),
         "lump name length not in range 1--50: '" + name64 + "' @ 66",
         {}},
        {"51-byte name",
         lump_entry(name51, {1}),
         "lump name length not in range 1--50: '" + name51 + "' @ 53",
         {}},
        {"50-byte name is fine", lump_entry(std::string(50, 'Z'), {1}), "", {std::string(50, 'z')}},
        {"upper case, space and tilde",
         lump_entry("ABC.TXT", {1}).bytes(lump_entry("a b~.x", {2}).data()),
         "",
         {"a b~.x", "abc.txt"}},
        {"name at the very end is ignored",
         lump_entry("A.BIN", {1}).str("TAIL").u8(0),
         "",
         {"a.bin"}},
        {"size larger than the archive",
         Bytes().str("X").u8(0).bytes(lump_size_bytes(1000).data()).zeros(10),
         "bad lump size 1000 exceeds source size 16 (maybe the file is cut short)",
         {}},
        {"size with the top bit set",
         Bytes().str("X").u8(0).bytes(lump_size_bytes(0x80000000u).data()).zeros(10),
         "bad lump size 2147483648 exceeds source size 16 (maybe the file is cut short)",
         {}},
        {"last lump cut short",
         lump_entry("A.BIN", {1, 2}).str("B.BIN").u8(0).bytes(lump_size_bytes(10).data()).zeros(4),
         "lump 'b.bin' size 10 exceeds the 4 bytes left (the file is cut short)",
         {"a.bin"}},
        {"size itself cut short",
         lump_entry("A.BIN", {1}).str("B.BIN").u8(0).u8(0).u8(0),
         "lump 'b.bin' is cut short: its size needs 4 bytes but 2 remain",
         {"a.bin"}},
    };
    for (const Case& c : cases) {
        // A new folder for each case, so files unpacked by an earlier one can't show up in the
        // names.
        TempDir dir;
        const std::string rpg = dir.file("game.rpg"), out = dir.file("out");
        fs::create_directories(out);
        write_file(rpg, c.archive.data());
        EXPECT_EQ(UNLUMPFILE_INTERNAL(rpg, "", out, false, false), c.result) << c.what;
        std::vector<std::string> names;
        for (const auto& [n, data] : folder_contents(out)) names.push_back(n);
        EXPECT_EQ(names, c.unpacked) << c.what;
    }
}

// With the error screen turned off, damage must still reach the log, with the archive's path in
// front of the reason.
TEST(Unlump, CorruptArchiveIsLoggedWithoutShowErrors) {
    TempDir dir;
    const std::string rpg = dir.file("bad.rpg");
    write_file(rpg, lump_entry("A/B", {1}).data());
    ReportCatcher reports;
    UNLUMPFILE(rpg, "", dir.path().string(), false, false);
    EXPECT_EQ(reports.logged(rpg + " appears to be corrupt: unallowable lump name 'a/b'"), 1)
        << reports.all();
    // An archive that can't be opened is told apart from a damaged one by its own result text.
    EXPECT_EQ(UNLUMPFILE_INTERNAL(dir.file("none.rpg"), "", dir.path().string(), false, false),
              "Can't open file");
    // A truncated copy of a good archive is damage, not a shorter lump.
    write_lump_archive(rpg, {{"A.BIN", pattern_bytes(100, 4)}, {"B.BIN", pattern_bytes(5000, 5)}});
    auto bytes = read_file(rpg);
    // Dropping one byte leaves 4999 of the 5000 bytes that the last entry's size promises.
    bytes.resize(bytes.size() - 1);
    write_file(rpg, bytes);
    reports.clear();
    UNLUMPFILE(rpg, "", dir.file("out"), false, false);
    EXPECT_EQ(
        reports.logged("appears to be corrupt: lump 'b.bin' size 5000 exceeds the 4999 bytes left"),
        1)
        << reports.all();
    EXPECT_FALSE(file_exists(dir.file("out/b.bin")));
}

// One archive is read with different masks. A mask without wildcards stops at its first match, so
// plotscr.lst yields {3} and the bad X/Y entry is not reached. Wildcards and the empty mask go
// through to the end and report it.
TEST(Unlump, MasksPickLumps) {
    TempDir dir;
    const std::string rpg = dir.file("scripts.zvp");
    write_lump_archive(rpg, {{"A.ZVZ", {1}},
                             {".ZVZ", {2}},
                             {"PLOTSCR.LST", {3}},
                             {"B.ZVX", {4}},
                             {"PLOTSCR.LST", {5}},
                             {"X/Y", {6}}});  // damage that a stopped scan never reaches
    struct Case {
        std::string mask;
        std::string result;
        std::map<std::string, std::vector<uint8_t>> unpacked;
    };
    // The mask's case doesn't matter here. An entry named just .zvz fails *.zvz, since the star
    // needs at least one character. With the empty mask both PLOTSCR.LST entries are unpacked and
    // the later one, {5}, replaces the earlier.
    const Case cases[] = {
        {"*.zvz", "unallowable lump name 'x/y'", {{"a.zvz", {1}}}},
        {"*.ZVZ", "unallowable lump name 'x/y'", {{"a.zvz", {1}}}},
        {"plotscr.lst", "", {{"plotscr.lst", {3}}}},
        {"?.zv?", "unallowable lump name 'x/y'", {{"a.zvz", {1}}, {"b.zvx", {4}}}},
        {"",
         "unallowable lump name 'x/y'",
         {{"a.zvz", {1}}, {".zvz", {2}}, {"plotscr.lst", {5}}, {"b.zvx", {4}}}},
    };
    for (const Case& c : cases) {
        // The address difference is the case's index, giving out0, out1 and so on. It works
        // because c is a reference into the array; a copy would have an unrelated address.
        const std::string out = dir.file("out" + std::to_string(&c - cases));
        fs::create_directories(out);
        EXPECT_EQ(UNLUMPFILE_INTERNAL(rpg, c.mask, out, false, false), c.result) << c.mask;
        EXPECT_EQ(folder_contents(out), c.unpacked) << c.mask;
    }
}

TEST(Unlump, UnwritableTargetIsSkippedAndTheScanGoesOn) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg"), out = dir.file("out");
    write_lump_archive(rpg, {{"A.BIN", {1}}, {"B.BIN", {2, 2}}, {"C.BIN", {3}}});
    fs::create_directories(out + "/b.bin");  // a folder where the lump should go
    ReportCatcher reports;
    // A target that can't be written doesn't count as damage, so the result stays empty and C.BIN
    // after it is still unpacked.
    EXPECT_EQ(UNLUMPFILE_INTERNAL(rpg, "", out, false, false), "");
    EXPECT_EQ(reports.logged("unlumpfile(" + rpg + "): " + out + "/b.bin not writable, skipping"),
              1)
        << reports.all();
    EXPECT_EQ(reports.logged("(file already exists)"), 1);
    // The blocking folder b.bin is not in this list because folder_contents takes regular files
    // only.
    EXPECT_EQ(folder_contents(out),
              (std::map<std::string, std::vector<uint8_t>>{{"a.bin", {1}}, {"c.bin", {3}}}));
}

// EXTRACT_LUMP either copies the full size and leaves the archive just behind the lump, or writes
// nothing and puts the position back where it was.
TEST(ExtractLump, CopiesFromTheCurrentPositionAndNeverPadsAShortEnd) {
    TempDir dir;
    const std::string src = dir.file("src.rpg"), dest = dir.file("lump.bin");
    const std::vector<uint8_t> data = pattern_bytes(40000, 6);
    write_file(src, data);
    struct Case {
        int64_t from;  // 1-based position in the archive
        int32_t size;
        bool written;
        int64_t after;  // the archive's position afterwards
    };
    // The source has 40000 bytes. From position 39996 five bytes remain, so asking for 10 fails
    // and the position is 39996 again.
    const Case cases[] = {
        {3, 5, true, 8},
        {1, 40000, true, 40001},    // more than one copy chunk, to the last byte
        {101, 0, true, 101},        // an empty lump
        {39996, 10, false, 39996},  // the archive ends 5 bytes early
        {1, 40001, false, 1},       // one byte short, past a whole chunk
        {40001, 1, false, 40001},   // nothing left at all
    };
    for (const Case& c : cases) {
        // Removes the previous case's output, or the check for a missing file would find the old
        // one.
        std::filesystem::remove(dest);
        int32_t lf = 0;
        ASSERT_EQ(OPENFILE(src, FOR_BINARY | ACCESS_READ, lf), 0);
        ASSERT_TRUE(file_seek(lf, c.from));
        ReportCatcher reports;
        EXPECT_EQ(EXTRACT_LUMP(lf, src, dest, c.size, false), c.written) << c.from << "+" << c.size;
        EXPECT_EQ(file_tell(lf), c.after) << c.from << "+" << c.size;
        file_close(lf);
        if (c.written) {
            // Positions count from 1 and the vector from 0: position 3 with size 5 is the index
            // range from 2 up to but not including 7.
            EXPECT_EQ(read_file(dest), std::vector<uint8_t>(data.begin() + (c.from - 1),
                                                            data.begin() + (c.from - 1 + c.size)));
            EXPECT_TRUE(reports.quiet()) << reports.all();
        } else {
            EXPECT_FALSE(file_exists(dest)) << "no cut-short lump is left behind";
            EXPECT_EQ(reports.logged("Could not unlump " + dest + " from " + src +
                                     ": the archive is cut short"),
                      1)
                << reports.all();
        }
    }
}

TEST(Unlump, VerboseListsEachLump) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg");
    write_lump_archive(rpg, {{"ABC.TXT", {1, 2, 3, 4, 5}}, {"D", {}}});
    testing::internal::CaptureStdout();
    UNLUMPFILE(rpg, "", dir.path().string(), false, true);
    // Positions are 1-based starts of the data. ABC.TXT takes 7 name bytes, a terminator and 4
    // size bytes, so its data starts at 13 and ends at 17. D adds 6 more bytes of head, which
    // gives 24. The names are shown as stored, not lowered.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "lump 'ABC.TXT'\t at 13\t len 5\nlump 'D'\t at 24\t len 0\n");
}

TEST(Unlump, LumpSizeIsReadInTheMixedOrder) {
    TempDir dir;
    const std::string name = dir.file("s.bin");
    struct Case {
        std::vector<uint8_t> bytes;
        int32_t size;
    };
    // The first two bytes are the high half, the last two the low half. For 300, or 0x012C, the
    // high half is zero and the low half is 2C 01. A high half of 00 80 sets the sign bit of the
    // result.
    const Case cases[] = {
        {{0x01, 0x00, 0x70, 0x11}, 70000},
        {{0x00, 0x00, 0x2C, 0x01}, 300},
        {{0x00, 0x80, 0x00, 0x00}, INT32_MIN},
        {{0x01, 0x00}, 0x10000},  // missing bytes read as 0
    };
    for (const Case& c : cases) {
        write_file(name, c.bytes);
        int32_t fh = 0;
        ASSERT_EQ(OPENFILE(name, FOR_BINARY | ACCESS_READ, fh), 0);
        EXPECT_EQ(READ_LUMP_SIZE(fh), c.size);
        file_close(fh);
    }
}

// A star followed by more mask must take at least one character, while a star at the end may take
// none. A question mark takes exactly one, and an empty mask fits any name.
TEST(MatchMask, WildcardRules) {
    struct Case {
        const char* name;
        const char* mask;
        bool match;
    };
    // Letters are compared with their case, so callers must bring name and mask to the same case
    // first. The star has to try further than the first fit: in aXbYb the b after X is not the
    // last character, and the match succeeds at the second b. For **b each star wants a character
    // of its own, so ab is too short.
    const Case cases[] = {
        {"a.zvz", "*.zvz", true},
        {".zvz", "*.zvz", false},
        {"axb", "a*b", true},
        {"ab", "a*b", false},
        {"a", "a*", true},
        {"abc", "a*", true},
        {"abc", "", true},
        {"", "", true},
        {"", "*", true},
        {"abc", "a?c", true},
        {"ac", "a?c", false},
        {"abc", "abc", true},
        {"abcd", "abc", false},
        {"abc", "abcd", false},
        {"ABC", "abc", false},
        {".lmp", "*.lmp", false},
        {"x.lmp", "*.lmp", true},
        {"aXbYb", "a*b", true},
        {"aXbYc", "a*b", false},
        {"abab.x", "*ab.x", true},
        {"plotscr.lst", "plotscr.lst", true},
        {"aaab", "*ab", true},
        {"ab", "**b", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MATCHMASK(c.name, c.mask), c.match) << c.name << " ~ " << c.mask;
}

// From a folder, the source is found whatever its case and the copy gets the lower-case name. From
// an archive, the name may be a mask that picks several lumps.
TEST(CopyLump, FromAFolderInAnyCaseAndFromAnArchive) {
    TempDir dir;
    const std::string game = dir.file("game.rpgdir"), dest = dir.file("dest");
    write_lump_folder(game, {{"Archinym.LMP", text("game\n")}, {"GAME.GEN", {1, 2}}});
    fs::create_directories(dest);
    // The source is made read-only to show that its permissions are not carried over to the copy.
    fs::permissions(game + "/GAME.GEN", fs::perms::owner_read, fs::perm_options::replace);

    ReportCatcher reports;
    COPYLUMP(game, "archinym.lmp", dest, false);
    COPYLUMP(game, "game.gen", dest, false);
    // The last argument set to true keeps a missing lump silent; the same call with false further
    // down is logged.
    COPYLUMP(game, "missing.lmp", dest, true);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(folder_contents(dest), (std::map<std::string, std::vector<uint8_t>>{
                                         {"archinym.lmp", text("game\n")}, {"game.gen", {1, 2}}}));
    EXPECT_NE(fs::status(dest + "/game.gen").permissions() & fs::perms::owner_write,
              fs::perms::none)
        << "the copy is writable";

    COPYLUMP(game, "missing.lmp", dest, false);
    EXPECT_EQ(reports.logged("copylump: couldn't copy " + game + "/missing.lmp"), 1)
        << reports.all();

    const std::string rpg = dir.file("game.rpg"), dest2 = dir.file("dest2");
    write_lump_archive(rpg, {{"ARCHINYM.LMP", text("g")}, {"A.GEN", {1}}, {"B.GEN", {2}}});
    fs::create_directories(dest2);
    reports.clear();
    COPYLUMP(rpg, "*.gen", dest2, false);
    COPYLUMP(rpg, "nothere.lmp", dest2, false);  // a lump the archive lacks: no message
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(folder_contents(dest2),
              (std::map<std::string, std::vector<uint8_t>>{{"a.gen", {1}}, {"b.gen", {2}}}));
}

namespace {
// Lives outside the test because the hook is a plain function and can't capture anything. A test
// has to clear it before use.
std::vector<std::string> screens;
void catch_screen(void*, const std::string& msg, bool, bool) {
    screens.push_back(msg);
}
}  // namespace

// With the error screen turned on, an unwritable lump and the damage each raise one screen, in
// archive order. The first doesn't stop the scan, the second ends it.
TEST(Unlump, WithShowErrorsDamageAndUnwritableLumpsGoToTheErrorScreen) {
    TempDir dir;
    ScopedHooks<ErrorHooks> saved{error_hooks};
    error_hooks.showerror_internal = catch_screen;
    screens.clear();
    const std::string rpg = dir.file("game.rpg"), out = dir.file("out");
    write_file(rpg, lump_entry("A.BIN", {1})
                        .bytes(lump_entry("B.BIN", {2}).data())
                        .bytes(lump_entry("C/D", {}).data())
                        .data());
    fs::create_directories(out + "/b.bin");
    UNLUMP(rpg, out, true, false);
    // Stops the test here if the count is wrong, as the checks below index into the vector.
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0], "Could not unlump " + out + "/b.bin (file not writeable) from " + rpg +
                              ". Some game data will be missing.");
    EXPECT_EQ(
        screens[1],
        rpg +
            " appears to be corrupt: unallowable lump name 'c/d'\nIt might be possible to ignore "
            "this error, or to fix this file by running the 'unlump' tool with the --recover "
            "argument. "
            "Otherwise, email the developers for help. See " +
            UNLUMP_HELP_PAGE);
    EXPECT_EQ(read_file(out + "/a.bin"), std::vector<uint8_t>{1});
}
