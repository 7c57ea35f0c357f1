/*
 * Checks the in-memory index over a lump archive or an unpacked folder. INDEXLUMPFILE and
 * INDEXUNLUMPEDDIR build an index whose lumps sit both in a list, in archive order, and in hash
 * buckets for lookup by name. A lump found there is read directly with LUMP_READ, through a
 * FileWrapper that keeps a position, or is written out as a file. Lumps of an archive are read
 * through the index, while a folder's lumps must be opened before they are read and closed as
 * often as they were opened. Further tests cover damaged archives, temporary files and an index
 * filled by hand.
 */
#include "storage/lumpindex.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "storage/filelayer.h"
#include "support/fixtures.h"
#include "support/lumps.h"
#include "support/reports.h"

using namespace qeltest;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> text(const std::string& s) {
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Three lumps, one larger than the index's read chunk.
const std::vector<Lump> kThree = {
    {"ARCHINYM.LMP", text("game\nQELMARIN\n")},
    {"big.bin", pattern_bytes(70000, 7)},
    {"Empty.Txt", {}},
};

// Asks for 10 bytes more than the lump holds and keeps as many as the call says it read. A read
// that ran into the next entry would make the result too long, and bytes counted but not written
// would show as 0xEE.
std::vector<uint8_t> read_whole(LUMP* lump) {
    std::vector<uint8_t> out(static_cast<size_t>(lump->LENGTH) + 10, 0xEE);
    out.resize(static_cast<size_t>(LUMP_READ(lump, 0, out.data(), lump->LENGTH + 10)));
    return out;
}

// Reads the lump in pieces of 1000 bytes until a read returns nothing, so 70000 bytes take 70
// reads and a last empty one. The wrapper has to be closed for the lump's open count to fall back.
std::vector<uint8_t> read_wrapped(LUMP* lump) {
    std::vector<uint8_t> out;
    auto fw = FileWrapper_open(lump);
    uint8_t buf[1000];
    while (size_t n = FileWrapper_read(*fw, buf, 1, sizeof buf)) out.insert(out.end(), buf, buf + n);
    FileWrapper_close(std::move(fw));
    return out;
}

// The temporary folder of the run, pointed at a test's own folder.
struct ScopedTmpDir {
    // Member initialisers run before the constructor's body, so this holds the old value by the
    // time TMPDIR is changed.
    std::string saved = TMPDIR;
    // The slash is added here, so callers pass the folder without one.
    explicit ScopedTmpDir(const std::string& dir) { TMPDIR = dir + "/"; }
    // Also runs when a failed ASSERT leaves the test early, so later tests get their own temporary
    // folder back.
    ~ScopedTmpDir() { TMPDIR = saved; }
};

}  // namespace

// Runs once with the archive's handle kept open in the index and once without; reads must give the
// same bytes both ways.
TEST(LumpIndex, EveryLumpOfAnArchiveReadsBackByteForByte) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg");
    write_lump_archive(rpg, kThree);
    ReportCatcher reports;
    for (const bool keepopen : {true, false}) {
        auto index = INDEXLUMPFILE(rpg, keepopen);
        ASSERT_TRUE(index);
        EXPECT_EQ(index->FHANDLE != 0, keepopen);
        EXPECT_EQ(index->LUMPS.NUMITEMS, 3);
        for (const Lump& l : kThree) {
            // The index holds names in lower case, while kThree keeps them as they were written to
            // the archive.
            LUMP* lump = LUMPINDEX_FINDLUMP(*index, LCASE_ASCII(l.name));
            ASSERT_TRUE(lump) << l.name;
            EXPECT_EQ(lump->TYPE, LT_LUMPED);
            EXPECT_EQ(lump->LENGTH, static_cast<int64_t>(l.data.size()));
            EXPECT_EQ(read_whole(lump), l.data) << l.name;
            EXPECT_EQ(read_wrapped(lump), l.data) << l.name;
            // The wrapper used in read_wrapped opened and closed the lump, so the count must be
            // back at zero.
            EXPECT_EQ(lump->OPENCOUNT, 0);
        }
        // Names are looked up exactly, as the archive stores them after reading.
        EXPECT_EQ(LUMPINDEX_FINDLUMP(*index, "ARCHINYM.LMP"), nullptr);
        EXPECT_EQ(LUMPINDEX_FINDLUMP(*index, "missing.bin"), nullptr);
        // Archive order: the first data byte of the first lump follows its 18-byte head.
        auto* first = static_cast<LUMPEDLUMP*>(index->LUMPS.FIRST);
        EXPECT_EQ(first->LUMPNAME, "archinym.lmp");
        // ARCHINYM.LMP is 12 bytes, with the terminator and 4 size bytes 17, so the data begins at
        // position 18 counted from 1.
        EXPECT_EQ(first->OFFSET, 18);
    }
    EXPECT_TRUE(reports.quiet()) << reports.all();
}

// Positions within a lump count from 0, unlike offsets in the archive. A second lump follows the
// first, so a read that isn't cut at the end would pick up foreign bytes.
TEST(LumpIndex, ReadsAreClippedToTheLump) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg");
    write_lump_archive(rpg, {{"a.txt", text("abcdef")}, {"b.txt", text("XYZ")}});
    auto index = INDEXLUMPFILE(rpg);
    LUMP* a = LUMPINDEX_FINDLUMP(*index, "a.txt");
    ASSERT_TRUE(a);
    struct Case {
        int64_t position, size;
        std::string want;
    };
    // From position 4 of 6 bytes, a request for 100 gives just "ef". A start at the end, beyond it
    // or below 0 reads nothing.
    const Case cases[] = {
        {0, 6, "abcdef"}, {4, 100, "ef"}, {6, 1, ""}, {100, 1, ""}, {-1, 3, ""}, {2, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[128] = {};
        const int64_t got = LUMP_READ(a, c.position, buf, c.size);
        EXPECT_EQ(std::string(buf, static_cast<size_t>(got)), c.want)
            << "at " << c.position << " size " << c.size;
    }
}

// The position stays between 0 and the lump's length however far a seek goes, and a clamped seek
// still returns 0 for success.
TEST(LumpIndex, FileWrapperSeeksAreClampedAndReadsWholeItems) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg");
    write_lump_archive(rpg, {{"ten.bin", text("0123456789")}, {"next.bin", text("nn")}});
    auto index = INDEXLUMPFILE(rpg);
    LUMP* lump = LUMPINDEX_FINDLUMP(*index, "ten.bin");
    auto fw = FileWrapper_open(lump);
    EXPECT_EQ(lump->OPENCOUNT, 1);

    struct Seek {
        int64_t offset;
        int32_t whence;
        int64_t want;
    };
    // The seeks build on each other: 3, then 4 further is 7, then 100 further stops at 10, the
    // length. SEEK_END with -4 gives 6. The two extreme offsets must end at the bounds too.
    const Seek seeks[] = {
        {3, SEEK_SET, 3},   {4, SEEK_CUR, 7},   {100, SEEK_CUR, 10}, {-4, SEEK_END, 6},
        {5, SEEK_END, 10},  {-50, SEEK_CUR, 0}, {INT64_MAX, SEEK_SET, 10},
        {INT64_MIN, SEEK_END, 0},
    };
    for (const Seek& s : seeks) {
        EXPECT_EQ(FileWrapper_seek(*fw, s.offset, s.whence), 0);
        EXPECT_EQ(fw->POS, s.want) << s.offset << " from " << s.whence;
    }
    EXPECT_EQ(FileWrapper_seek(*fw, 0, 42), -1);

    // Items of 4 bytes from position 3: "3456", then only 3 bytes are left.
    FileWrapper_seek(*fw, 3, SEEK_SET);
    char buf[16] = {};
    // Seven bytes are left from position 3, which is one whole item of 4. The position moves to 7
    // and not to 10, so the rest can still be read as single bytes below.
    EXPECT_EQ(FileWrapper_read(*fw, buf, 4, 3), 1u);
    EXPECT_EQ(std::string(buf, 4), "3456");
    EXPECT_EQ(fw->POS, 7);
    EXPECT_EQ(FileWrapper_read(*fw, buf, 4, 1), 0u);
    EXPECT_EQ(fw->POS, 7);
    EXPECT_EQ(FileWrapper_read(*fw, buf, 1, 10), 3u);
    EXPECT_EQ(std::string(buf, 3), "789");
    FileWrapper_close(std::move(fw));
    EXPECT_EQ(lump->OPENCOUNT, 0);
}

// The dump of a sound index must log its frame and lumps without a complaint. Then the index is
// damaged by hand to see each check respond.
TEST(LumpIndex, DebugDumpIsFramedAndFindsNothingWrong) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg");
    write_lump_archive(rpg, kThree);
    auto index = INDEXLUMPFILE(rpg);
    ReportCatcher reports;
    LUMPINDEX_DEBUG(*index);
    EXPECT_EQ(reports.logged("===LumpIndex_debug==="), 1) << reports.all();
    EXPECT_EQ(reports.logged("====================="), 1);
    EXPECT_EQ(reports.logged("archinym.lmp (14)"), 1);
    // Problem lines carry this lower-case prefix. The opening frame spells it with capitals, so it
    // isn't counted here.
    EXPECT_EQ(reports.logged("lumpindex_debug"), 0) << reports.all();

    // A lump put into the wrong bucket by hand, and a broken last link, are found.
    LUMP* big = LUMPINDEX_FINDLUMP(*index, "big.bin");
    // One bucket further than the name's own, wrapping round at the table size.
    LUMP** head = &index->TABLE[(STRHASH("big.bin") + 1) % LUMPINDEX::TABLESIZE];
    // The bucket must be empty, or overwriting its head would cut off the lumps chained there. As
    // big.bin also stays in its right bucket, the dump counts 4 in the buckets against 3 in the
    // list.
    ASSERT_EQ(*head, nullptr);
    *head = big;
    void* last = index->LUMPS.LAST;
    index->LUMPS.LAST = big;
    reports.clear();
    LUMPINDEX_DEBUG(*index);
    EXPECT_EQ(reports.logged("big.bin is in the wrong bucket"), 1) << reports.all();
    EXPECT_EQ(reports.logged("4 lumps in the buckets, 3 in the list"), 1) << reports.all();
    EXPECT_EQ(reports.logged("the list's last link is wrong"), 1) << reports.all();
    *head = nullptr;
    // Puts the index back together before it is destroyed, with each lump again in one bucket and
    // the true last link.
    index->LUMPS.LAST = last;
}

// Damage ends the indexing but still gives an index, and the lumps ahead of it must be found and
// readable.
TEST(LumpIndex, DamagedArchivesAreIndexedUpToTheDamage) {
    TempDir dir;
    const Bytes first = lump_entry("first.txt", text("hello"));
    struct Case {
        const char* what;
        Bytes bytes;
        std::string message;
        // How many lumps come before the damage: 1 for the good first entry, 0 when the archive
        // starts with an empty name.
        int32_t lumps;
    };
    const std::string rpg = dir.file("bad.rpg");
    // Source sizes add up from the parts: first.txt takes 9 + 1 + 4 + 5 = 19 bytes and second.bin
    // 10 + 1 + 4 + 5 = 20, together 39. Unlike when unpacking, a name at the very end with no size
    // after it is reported, as garbage.
    const Case cases[] = {
        {"second size past the end",
         Bytes(first).str("second.bin").u8(0).bytes(lump_size_bytes(50).data()).str("short"),
         rpg + ": corrupt lump size 50 exceeds source size 39", 1},
        {"size with the top bit set",
         Bytes(first).str("x.bin").u8(0).bytes(lump_size_bytes(0x80000001u).data()),
         rpg + ": corrupt lump size 2147483649 exceeds source size 29", 1},
        {"51-character name", Bytes(first).str(std::string(51, 'a')).u8(0).zeros(8),
         "indexlumpfile: corrupt lump file " + rpg + " : lump name too long: '" +
             std::string(51, 'a') + "'",
         1},
        {"name with a slash", Bytes(first).str("../up.txt").u8(0).zeros(4),
         "corrupt lump file " + rpg + " : unallowable lump name '../up.txt'", 1},
        {"name at the very end", Bytes(first).str("tail.bin").u8(0),
         "indexlumpfile: corrupt lump file " + rpg + " : garbage", 1},
        {"size cut short", Bytes(first).str("tail.bin").u8(0).u8(1).u8(0),
         "indexlumpfile: corrupt lump file " + rpg + " : garbage", 1},
        {"empty name first", Bytes().u8(0).bytes(first.data()),
         "indexlumpfile: corrupt lump file " + rpg + " : empty lump name", 0},
    };
    for (const Case& c : cases) {
        write_file(rpg, c.bytes.data());
        ReportCatcher reports;
        auto index = INDEXLUMPFILE(rpg);
        ASSERT_TRUE(index) << c.what;
        EXPECT_EQ(reports.logged(c.message), 1) << c.what << "\n" << reports.all();
        EXPECT_EQ(index->LUMPS.NUMITEMS, c.lumps) << c.what;
        if (c.lumps) {
            LUMP* lump = LUMPINDEX_FINDLUMP(*index, "first.txt");
            ASSERT_TRUE(lump) << c.what;
            EXPECT_EQ(read_whole(lump), text("hello")) << c.what;
        }
    }
}

// No archive gives a null index and a message, while an archive of zero bytes gives a valid index
// without lumps.
TEST(LumpIndex, AMissingArchiveGivesNoIndex) {
    TempDir dir;
    ReportCatcher reports;
    EXPECT_EQ(INDEXLUMPFILE(dir.file("none.rpg")), nullptr);
    EXPECT_EQ(reports.logged("indexlumpfile: could not read " + dir.file("none.rpg")), 1)
        << reports.all();
    // The comma operator writes the file first and then yields the index, so both happen in one
    // initialiser.
    auto empty = (write_file(dir.file("empty.rpg"), std::vector<uint8_t>{}),
                  INDEXLUMPFILE(dir.file("empty.rpg")));
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->LUMPS.NUMITEMS, 0);
}

// LUMP_OPEN just counts users; the file itself is opened by the first read and closed when the
// last user is gone. Names are looked up in lower case, but FILENAME keeps the case on disk.
TEST(LumpIndex, FolderLumpsOpenOnFirstReadAndRefuseReadsBeforeOpening) {
    TempDir dir;
    const std::string folder = dir.file("game.rpgdir");
    write_lump_folder(folder, {{"Archinym.LMP", text("game")}, {"data.bin", pattern_bytes(40000, 3)}});
    fs::create_directory(folder + "/sub");
    ReportCatcher reports;
    auto index = INDEXUNLUMPEDDIR(folder);
    ASSERT_TRUE(index);
    EXPECT_EQ(index->LUMPS.NUMITEMS, 2);  // the subfolder is no lump
    auto* lump = static_cast<FILELUMP*>(LUMPINDEX_FINDLUMP(*index, "archinym.lmp"));
    ASSERT_TRUE(lump);
    EXPECT_EQ(lump->TYPE, LT_FILE);
    EXPECT_EQ(lump->FILENAME, folder + "/Archinym.LMP");
    EXPECT_EQ(lump->LENGTH, 4);

    char buf[8] = {};
    // Without an open the read returns 0 bytes and logs a message.
    EXPECT_EQ(LUMP_READ(lump, 0, buf, 4), 0);
    EXPECT_EQ(reports.logged("open FileLump before read"), 1) << reports.all();

    LUMP_OPEN(lump);
    EXPECT_EQ(lump->FHANDLE, 0);  // not until it is read
    // The lump has 4 bytes, so from position 1 the request for 10 is cut to 3, which also keeps it
    // within the 8-byte buffer.
    EXPECT_EQ(LUMP_READ(lump, 1, buf, 10), 3);
    EXPECT_EQ(std::string(buf, 3), "ame");
    EXPECT_NE(lump->FHANDLE, 0);
    EXPECT_EQ(get_filename(lump->FHANDLE), lump->FILENAME);
    // A second user: the first close below must leave the handle open and the second must release
    // it.
    LUMP_OPEN(lump);
    LUMP_CLOSE(lump);
    EXPECT_NE(lump->FHANDLE, 0);  // still opened once
    LUMP_CLOSE(lump);
    EXPECT_EQ(lump->FHANDLE, 0);

    LUMP* data = LUMPINDEX_FINDLUMP(*index, "data.bin");
    EXPECT_EQ(read_wrapped(data), pattern_bytes(40000, 3));
    EXPECT_EQ(INDEXUNLUMPEDDIR(dir.file("nowhere")), nullptr);
}

// Follows lumps out of the index into files: a plain unpack into a folder, then a temporary file
// lump whose lifetime decides how long the file exists.
TEST(LumpIndex, LumpsUnpackToFoldersAndTemporaryFiles) {
    TempDir dir;
    const std::string rpg = dir.file("game.rpg"), out = dir.file("out");
    fs::create_directory(out);
    write_lump_archive(rpg, kThree);
    auto index = INDEXLUMPFILE(rpg);
    LUMP* big = LUMPINDEX_FINDLUMP(*index, "big.bin");
    ASSERT_TRUE(LUMP_UNLUMPFILE(big, out));
    EXPECT_EQ(read_file(out + "/big.bin"), kThree[1].data);

    // A file lump writes its file out as a copy.
    const std::string folder = dir.file("game.rpgdir");
    write_lump_folder(folder, {{"Song.Txt", text("la la")}});
    auto folder_index = INDEXUNLUMPEDDIR(folder);
    // The copy is named after the lump, in lower case, and not after Song.Txt on disk.
    ASSERT_TRUE(LUMP_UNLUMPFILE(LUMPINDEX_FINDLUMP(*folder_index, "song.txt"), out));
    EXPECT_EQ(read_file(out + "/song.txt"), text("la la"));

    ReportCatcher reports;
    // A null lump and a folder that doesn't exist both return false and are logged.
    EXPECT_FALSE(LUMP_UNLUMPFILE(nullptr, out));
    EXPECT_EQ(reports.logged("Null lump error"), 1);
    EXPECT_FALSE(LUMP_UNLUMPFILE(big, dir.file("no/such/folder")));
    EXPECT_EQ(reports.logged("Could not unlump to " + dir.file("no/such/folder") + "/big.bin"), 1)
        << reports.all();

    // An archived lump becomes a temporary file that goes with its lump.
    const std::string tmp = dir.file("tmp");
    fs::create_directory(tmp);
    // Declared after dir, so TMPDIR is restored before the test's folder is removed.
    ScopedTmpDir scoped(tmp);
    std::string tempname;
    {
        FileLumpPtr temp = FILELUMP_TEMPFROMLUMP(big);
        ASSERT_TRUE(temp);
        EXPECT_TRUE(temp->ISTEMP);
        tempname = temp->FILENAME;
        EXPECT_EQ(fs::path(tempname).parent_path(), fs::path(tmp));
        const std::string base = fs::path(tempname).filename().string();
        // "_big.bin" has 8 characters. The size test comes first so that substr gets a valid
        // start, and it also demands something in front of the underscore.
        EXPECT_TRUE(base.size() > 8 && base.substr(base.size() - 8) == "_big.bin") << base;
        EXPECT_EQ(read_file(tempname), kThree[1].data);
        EXPECT_EQ(read_wrapped(temp.get()), kThree[1].data);
    }
    EXPECT_FALSE(file_exists(tempname));
    // Its name draws nothing from the game's generator (a replay's seed
    // repeats the game however many names were taken in the folder).
    RESEED_PRNG(99);
    const int32_t first = RANDINT(1000000);
    RESEED_PRNG(99);
    EXPECT_TRUE(FILELUMP_TEMPFROMLUMP(big));
    // With the same seed the first draw must repeat. Had naming the file used the generator, this
    // would be a later number of the sequence.
    EXPECT_EQ(RANDINT(1000000), first);
    // A file lump's temporary twin is its own file, which stays.
    LUMP* song = LUMPINDEX_FINDLUMP(*folder_index, "song.txt");
    FileLumpPtr twin = FILELUMP_TEMPFROMLUMP(song);
    ASSERT_TRUE(twin);
    EXPECT_FALSE(twin->ISTEMP);
    // Letting go of the twin must not delete the file, because it belongs to the folder and isn't
    // marked as temporary.
    twin.reset();
    EXPECT_TRUE(file_exists(folder + "/Song.Txt"));
}

// Fills an index without any archive. With 2000 names in 512 buckets at least one chain holds four
// or more, so lookups have to walk the chains.
TEST(LumpIndex, HandBuiltIndexChainsCollidingNames) {
    LUMPINDEX index;
    CONSTRUCT_LUMPINDEX(index);
    // 2000 names share 512 buckets: every one is still found, in list order.
    for (int i = 0; i < 2000; ++i)
        LUMPINDEX_ADDLUMP(index, new_lumped_lump("lump" + std::to_string(i) + ".bin", 1, i));
    // Steps of 37 look up 55 lumps across the range. Each was given its number as length, so a
    // wrong lump of the same bucket would be noticed.
    for (int i = 0; i < 2000; i += 37) {
        LUMP* lump = LUMPINDEX_FINDLUMP(index, "lump" + std::to_string(i) + ".bin");
        ASSERT_TRUE(lump);
        EXPECT_EQ(lump->LENGTH, i);
        EXPECT_EQ(lump->INDEX, &index);
    }
    EXPECT_EQ(static_cast<LUMP*>(index.LUMPS.LAST)->LUMPNAME, "lump1999.bin");
    DESTRUCT_LUMPINDEX(index);
    EXPECT_EQ(index.LUMPS.NUMITEMS, 0);
    // The buckets must be emptied as well as the list, or this lookup would follow a pointer to a
    // destroyed lump.
    EXPECT_EQ(LUMPINDEX_FINDLUMP(index, "lump1.bin"), nullptr);
}
