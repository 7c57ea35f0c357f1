/*
 * Checks reading and writing of fixed-size records, single shorts and bytes, fixed-length strings
 * and XBSAVE files against real files in temporary folders. The tests lay out bytes with the
 * fixture writers, call the routines, then compare the returned values, the raw file content and
 * the reports raised. File positions count from 1 while record numbers count from 0, so record 3
 * of 20 words starts at position 121. A ReportCatcher has to exist before the call whose messages
 * are counted.
 */
#include "storage/records.h"

#include <gtest/gtest.h>

#include <chrono>
#include <numeric>

#include "storage/filelayer.h"
#include "support/fixtures.h"
#include "support/lumps.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// The handle comes back through OPENFILE's third argument and belongs to the caller, who closes it
// with file_close. A failed open is a non-fatal failure, so the test goes on with whatever value
// fh then has.
int32_t open_rw(const std::string& name) {
    int32_t fh = 0;
    EXPECT_EQ(OPENFILE(name, FOR_BINARY, fh), 0) << name;
    return fh;
}

std::vector<int16_t> iota_words(int n, int16_t from) {
    std::vector<int16_t> w(n);
    std::iota(w.begin(), w.end(), from);
    return w;
}

}  // namespace

// A 130-byte file of 20-word records: records 0..2 whole, record 3 has 5 words.
class RecordFile : public ::testing::Test {
  protected:
    void SetUp() override {
        // Word j of record i holds 100 * (i + 1) + j, so a value names its own place: 219 is word
        // 19 of record 1. PartialRecordAtTheEnd computes its expected words from that formula, so
        // the two have to change together.
        Bytes b = record_file(20, {iota_words(20, 100), iota_words(20, 200), iota_words(20, 300)});
        for (int16_t w : iota_words(5, 400)) b.s16(w);
        ASSERT_EQ(b.size(), 130u);
        write_file(name, b.data());
    }
    TempDir dir;
    // Initialised from dir, so dir has to stay declared above it: members are constructed in
    // declaration order.
    std::string name = dir.file("heroes.dt0");
};

TEST_F(RecordFile, PartialRecordAtTheEnd) {
    struct Case {
        int32_t record;
        bool partial_retval;
        bool result;
        int filled;          // words that come from the file
        const char* logged;  // "" = nothing logged
    };
    const Case cases[] = {
        {3, true, true, 5, ""},
        {3, false, false, 5, "loadrecord: record 3 is partially off the end of "},
        {10, true, false, 0, "loadrecord: record 10 is off the end of "},
        {2, false, true, 20, ""},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        // The fill of 7777 shows that words the file cannot supply are set to zero rather than
        // left as they were.
        std::vector<int32_t> buf(20, 7777);
        EXPECT_EQ(LOADRECORD(buf, name, 20, c.record, true, c.partial_retval), c.result)
            << c.record;
        for (int i = 0; i < 20; ++i) {
            // For record 3, word 4 is 100 * 4 + 4 = 404, the last one in the file; words 5 to 19
            // must be 0. Record 10 has filled = 0, so its whole buffer must read as zeros.
            const int32_t want = i < c.filled ? 100 * (c.record + 1) + i : 0;
            EXPECT_EQ(buf[i], want) << "record " << c.record << " word " << i;
        }
        if (*c.logged) {
            EXPECT_EQ(reports.logged(c.logged + name), 1) << reports.all();
            // The bool converts to 0 or 1 here, so a record wholly off the end must not be
            // reported with the wording for a partial one.
            EXPECT_EQ(reports.logged("partially"),
                      std::string(c.logged).find("partially") != std::string::npos);
        } else {
            EXPECT_TRUE(reports.quiet()) << reports.all();
        }
    }
}

TEST_F(RecordFile, OpenFileFormReadsInSequenceAndLeavesTheRestOfTheBuffer) {
    const int32_t fh = open_rw(name);
    std::vector<int32_t> buf(22, -5);
    EXPECT_TRUE(LOADRECORD(buf, fh, 20, 1));
    EXPECT_EQ(buf[0], 200);
    EXPECT_EQ(buf[19], 219);
    EXPECT_EQ(buf[20], -5) << "elements beyond the record are left alone";
    EXPECT_TRUE(LOADRECORD(buf, fh, 20, -1)) << "-1 reads on from the current position";
    EXPECT_EQ(buf[0], 300);
    // Records 1 and 2 end with byte 120 of the file, so the next position is 121.
    EXPECT_EQ(file_tell(fh), 121);

    ReportCatcher reports;
    std::vector<int32_t> small(10, -5);
    // A buffer shorter than the record still gives success: the first 10 words arrive, the rest is
    // dropped and one bug report is raised. Record 0 is 40 bytes, so a sequential read would go on
    // at 41, where record 1 begins.
    EXPECT_TRUE(LOADRECORD(small, fh, 20, 0));
    EXPECT_EQ(small[9], 109);
    EXPECT_EQ(reports.count(errShowBug,
                            "loadrecord: 20 ints will not fit in 10 element array, in " + name),
              1)
        << reports.all();
    EXPECT_EQ(file_tell(fh), 41) << "the position still moves past the whole record";
    EXPECT_FALSE(LOADRECORD(small, fh, 0, 0));
    file_close(fh);
}

TEST_F(RecordFile, BadRecordNumbersAreRefusedNotWrapped) {
    struct Case {
        int32_t recordsize;
        int32_t record;
        const char* message;
    };
    const Case cases[] = {
        {20, -2, "invalid record number -2"},
        {20, INT32_MIN, "invalid record number -2147483648"},
        // 60000000 * 40 bytes is past 2 GiB; in 32 bits it would wrap to a small offset.
        {20, 60000000, "lies beyond the file format"},
        {32767, 70000, "lies beyond the file format"},
    };
    for (const Case& c : cases) {
        const auto before = read_file(name);
        ReportCatcher reports;
        // The buffer has exactly recordsize elements, so its size gives no reason for refusal. The
        // last case asks for offset 70000 * 65534 = 4587380000, past 32 bits even when unsigned.
        std::vector<int32_t> buf(c.recordsize, 1);
        EXPECT_FALSE(LOADRECORD(buf, name, c.recordsize, c.record)) << c.record;
        EXPECT_EQ(buf[0], 0);
        STORERECORD(buf, name, c.recordsize, c.record);
        // Two reports: one from the load and one from the store with the same bad number.
        EXPECT_EQ(reports.count(errShowBug, c.message), 2) << reports.all();
        EXPECT_EQ(read_file(name), before) << "nothing is written anywhere";
    }
}

TEST(Records, MissingFileReadsAsZeros) {
    TempDir dir;
    const std::string name = dir.file("none.bin");
    for (bool expect : {true, false}) {
        ReportCatcher reports;
        // Four elements for a three-word record: the 9 in the last one must survive while the
        // record's own words become 0. The expect flag changes the log and not the result.
        std::vector<int32_t> buf(4, 9);
        EXPECT_FALSE(LOADRECORD(buf, name, 3, 2, expect));
        EXPECT_EQ(buf, (std::vector<int32_t>{0, 0, 0, 9}));
        EXPECT_EQ(reports.logged("File not found loading record 2 from " + name), expect ? 1 : 0)
            << reports.all();
    }
}

TEST(Records, StoringCreatesExtendsAndKeepsOtherRecords) {
    TempDir dir;
    const std::string name = dir.file("new.bin");
    std::vector<int32_t> rec(20);
    std::iota(rec.begin(), rec.end(), 1);
    STORERECORD(rec, name, 20, 5);
    const auto bytes = read_file(name);
    // Record 5 starts at 5 * 40 = 200 and ends at 240, so storing it first creates the file with a
    // zero-filled gap for records 0 to 4.
    ASSERT_EQ(bytes.size(), 240u);
    for (size_t i = 0; i < 200; ++i) ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[200], 1);
    EXPECT_EQ(bytes[238], 20);

    // Values keep their low 16 bits on the way to the file: 65535 comes back as -1, and 70000
    // (0x11170) is stored as 0x1170, low byte first. With 4-word records, record 1 is bytes 8 to
    // 15, inside the gap before the record stored above.
    std::vector<int32_t> two = {-1, 65535, 70000, -32768};
    STORERECORD(std::span<const int32_t>(two).first(2), name, 4,
                1);  // short array: rest written as 0
    std::vector<int32_t> back(20);
    EXPECT_TRUE(LOADRECORD(back, name, 20, 5));
    EXPECT_EQ(back, rec) << "other records stay";
    std::vector<int32_t> four(4, 5);
    EXPECT_TRUE(LOADRECORD(four, name, 4, 1));
    EXPECT_EQ(four, (std::vector<int32_t>{-1, -1, 0, 0}));
    STORERECORD(two, name, 4, 1);
    const auto again = read_file(name);
    EXPECT_EQ(std::vector<uint8_t>(again.begin() + 8, again.begin() + 16),
              (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x00, 0x80}));
}

TEST(Records, StoreIntoTooSmallArrayIsReported) {
    TempDir dir;
    ReportCatcher reports;
    std::vector<int32_t> buf = {1, 2};
    STORERECORD(buf, dir.file("s.bin"), 3, 0);
    EXPECT_EQ(reports.count(errBug, "storerecord: array has only 2 elements, record is 3 ints"), 1)
        << reports.all();
    EXPECT_EQ(read_file(dir.file("s.bin")), (std::vector<uint8_t>{1, 0, 2, 0, 0, 0}));
}

TEST(Records, CompareFilesByRecord) {
    TempDir dir;
    const std::string three = dir.file("three.bin"), five = dir.file("five.bin"),
                      empty = dir.file("empty.bin");
    write_record_file(three, 4, {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 9, 9, 9}});
    Bytes b = record_file(4, {{1, 2, 3, 4}, {5, 6, 0, 8}, {9, 9, 9, 1}, {0}, {0}});
    b.u8(1);  // a trailing part record does not count
    write_file(five, b.data());
    write_file(empty, std::string_view(""));

    struct Case {
        std::string left, right;
        const int32_t* mask;
        std::vector<int32_t> want;
    };
    // Result codes by record: 0 equal, 1 different, 2 present in the left file alone, -2 in the
    // right alone. A non-zero mask entry selects a word for comparison. Record 1 differs at word
    // 2, so this mask hides it; record 2 differs at word 3 and still counts.
    static const int32_t mask_word3[] = {0, 0, 0, 1};
    const Case cases[] = {
        {three, five, nullptr, {0, 1, 1, -2, -2}},    {five, three, nullptr, {0, 1, 1, 2, 2}},
        {three, five, mask_word3, {0, 0, 1, -2, -2}}, {empty, empty, nullptr, {}},
        {three, three, nullptr, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starting with two stale entries shows that the result is resized and overwritten, down
        // to empty for two empty files.
        std::vector<int32_t> diff = {42, 42};
        EXPECT_TRUE(COMPARE_FILES_BY_RECORD(diff, c.left, c.right, 4, c.mask));
        EXPECT_EQ(diff, c.want) << c.left << " vs " << c.right;
    }
    std::vector<int32_t> diff;
    EXPECT_FALSE(COMPARE_FILES_BY_RECORD(diff, three, dir.file("missing"), 4));
    EXPECT_EQ(diff, std::vector<int32_t>{0});
    EXPECT_FALSE(COMPARE_FILES_BY_RECORD(diff, three, five, 0));
    // Records larger than either file: nothing to compare, so nothing of that
    // size is allocated (gigabytes of buffers would take many seconds, or fail).
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(COMPARE_FILES_BY_RECORD(diff, three, five, INT32_MAX));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_EQ(diff, std::vector<int32_t>{});
}

TEST(Fields, ShortsAndBytesAtPositions) {
    TempDir dir;
    const std::string name = dir.file("f.bin");
    write_file(name, std::vector<uint8_t>{0xFF, 0xFF, 0x34, 0x12, 0x80});
    const int32_t fh = open_rw(name);
    EXPECT_EQ(READSHORT(fh, 1), -1);
    EXPECT_EQ(READSHORT(fh, -1), 0x1234);
    EXPECT_EQ(READBYTE(fh, 0), 0x80) << "0 means the current position too";
    EXPECT_EQ(READSHORT(fh, -1), 0) << "past the end reads zeros";
    EXPECT_EQ(READSHORT(fh, -2), 0);
    EXPECT_EQ(READBYTE(fh, 2), 0xFF);

    // 70000 keeps 0x1170 and lands in file bytes 5 and 6; -1 puts FE FF right behind it; 0x1AB
    // keeps AB in byte 9. The file grows from 5 to 10 bytes.
    WRITESHORT(fh, 6, 70000);
    WRITESHORT(fh, -1, int16_t{-2});
    WRITEBYTE(fh, 0x1AB, 10);  // value first, then position
    WRITESHORT(fh, -5, 1);     // below -1: nothing
    file_close(fh);
    EXPECT_EQ(read_file(name),
              (std::vector<uint8_t>{0xFF, 0xFF, 0x34, 0x12, 0x80, 0x70, 0x11, 0xFE, 0xFF, 0xAB}));

    EXPECT_EQ(READSHORT(name, 3), 0x1234);
    EXPECT_EQ(READSHORT(dir.file("missing"), 1), 0);
    WRITESHORT(dir.file("created"), 3, -1);
    EXPECT_EQ(read_file(dir.file("created")), (std::vector<uint8_t>{0, 0, 0xFF, 0xFF}));
}

TEST(Fields, FixedSizeStrings) {
    TempDir dir;
    struct Case {
        bool words;
        int32_t maxlen;
        std::string text;
        std::vector<uint8_t> bytes;
    };
    // A field is a 16-bit length and then room for maxlen characters, two bytes each with
    // WRITEVSTR and one with WRITEBYTESTR. Longer text is cut and the cut length stored; shorter
    // text is padded with zeros, so the field size depends on maxlen alone.
    const Case cases[] = {
        {true, 5, "abcdefg", {5, 0, 'a', 0, 'b', 0, 'c', 0, 'd', 0, 'e', 0}},
        {true, 3, "x", {1, 0, 'x', 0, 0, 0, 0, 0}},
        {false, 4, "hi", {2, 0, 'h', 'i', 0, 0}},
        {false, 2, "hello", {2, 0, 'h', 'e'}},
        {false, 0, "gone", {0, 0}},
    };
    for (const Case& c : cases) {
        const std::string name = dir.file("s.bin");
        write_file(name, std::string_view(""));
        int32_t fh = open_rw(name);
        if (c.words)
            WRITEVSTR(fh, c.maxlen, c.text);
        else
            WRITEBYTESTR(fh, c.maxlen, c.text);
        file_close(fh);
        EXPECT_EQ(read_file(name), c.bytes) << c.text;
        fh = open_rw(name);
        const std::string back = c.words ? READVSTR(fh, c.maxlen) : READBYTESTR(fh, c.maxlen);
        EXPECT_EQ(back, c.text.substr(0, c.maxlen));
        EXPECT_EQ(file_tell(fh), static_cast<int64_t>(c.bytes.size()) + 1);
        file_close(fh);
    }
    // A stored length beyond the field gives maxlen characters and still skips the field.
    const std::string name = dir.file("long.bin");
    Bytes b;
    b.le16(9);
    for (char ch : std::string("abcdefghi")) b.le16(static_cast<uint8_t>(ch));
    write_file(name, b.data());
    int32_t fh = open_rw(name);
    EXPECT_EQ(READVSTR(fh, 5), "abcde");
    // The length word plus 5 two-byte characters is 12 bytes, so the next field starts at 13
    // although the stored length says 9.
    EXPECT_EQ(file_tell(fh), 13);
    file_seek(fh, 21);
    EXPECT_EQ(READBYTESTR(fh, 3), "") << "reading past the end gives an empty field";
    file_close(fh);
    write_file(name, Bytes().s16(-3).str("abc").data());
    fh = open_rw(name);
    EXPECT_EQ(READBYTESTR(fh, 3), "");
    file_close(fh);
}

TEST(Bsave, WritesTheHeaderAndReadsBack) {
    TempDir dir;
    const std::string name = dir.file("b.bin");
    std::vector<int32_t> words(768);
    for (int i = 0; i < 768; ++i) words[i] = i * 37 - 9000;
    XBSAVE(name, words, 1536);
    const auto bytes = read_file(name);
    ASSERT_EQ(bytes.size(), 1543u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 7),
              (std::vector<uint8_t>{0xFD, 0x99, 0x99, 0x00, 0x00, 0x00, 0x06}));
    std::vector<int32_t> back(800, 1);
    XBLOAD(name, back, "no file");
    EXPECT_EQ(std::vector<int32_t>(back.begin(), back.begin() + 768), words);
    EXPECT_EQ(back[768], 1) << "elements beyond the data are left alone";

    struct Case {
        int32_t bsize;
        std::vector<int32_t> array;
        std::vector<uint8_t> data;
    };
    const Case cases[] = {
        {3, {0x0201, 0x0403}, {0x01, 0x02, 0x03}},
        {5,
         {0x0201},
         {0x01, 0x02, 0x00, 0x00, 0x01}},  // shorter array: zeros, last element's low byte
        {0, {7}, {}},
    };
    for (const Case& c : cases) {
        XBSAVE(name, c.array, c.bsize);
        const auto got = read_file(name);
        ASSERT_EQ(got.size(), 7 + c.data.size());
        EXPECT_EQ(got[5], c.bsize);
        EXPECT_EQ(std::vector<uint8_t>(got.begin() + 7, got.end()), c.data);
    }
    ReportCatcher reports;
    XBSAVE(dir.file("big.bin"), words, 40000);
    EXPECT_FALSE(file_exists(dir.file("big.bin")));
    EXPECT_EQ(reports.count(errShowBug, "40000 bytes do not fit"), 1) << reports.all();
}

TEST(Bsave, OddLengthsReadTheWordsTheFormatSays) {
    TempDir dir;
    const std::string name = dir.file("o.bin");
    struct Case {
        uint16_t length;
        int words;  // n + 1, n = length / 2 - 1 rounded halves to even
    };
    // Length 1 gives n = -0.5, rounded to 0, so one word; 5 gives 1.5, rounded to 2, so three; 7
    // gives 2.5, also rounded to 2, so three again. The file holds six words every time, so the
    // length field decides and not the file size.
    const Case cases[] = {{0, 0}, {1, 1}, {2, 1}, {3, 1}, {5, 3}, {7, 3}, {8, 4}};
    for (const Case& c : cases) {
        Bytes b;
        b.u8(0xFD).le16(0).le16(0).le16(c.length);
        for (int i = 0; i < 6; ++i) b.le16(static_cast<uint16_t>(i + 1));
        write_file(name, b.data());
        std::vector<int32_t> arr(6, -1);
        XBLOAD(name, arr, "x");
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(arr[i], i < c.words ? i + 1 : -1) << c.length << " word " << i;
    }
}

TEST(BsaveDeathTest, MissingOrBadFilesEndTheProgram) {
    TempDir dir;
    write_file(dir.file("bad.bin"), std::vector<uint8_t>{0xFE, 0, 0, 0, 0, 2, 0, 1, 1});
    write_file(dir.file("neg.bin"), std::vector<uint8_t>{0xFD, 0, 0, 0, 0, 0, 0x80});
    std::vector<int32_t> arr(4);
    // EXPECT_EXIT runs the statement in a child process, so the exit with code 1 does not end the
    // test run.
    EXPECT_EXIT(XBLOAD(dir.file("none.bin"), arr, "palette missing"), ::testing::ExitedWithCode(1),
                "");
    EXPECT_EXIT(XBLOAD(dir.file("bad.bin"), arr, "palette damaged"), ::testing::ExitedWithCode(1),
                "");
    EXPECT_EXIT(XBLOAD(dir.file("neg.bin"), arr, "palette damaged"), ::testing::ExitedWithCode(1),
                "");
}
