/*
 * Checks how names, floats and script strings are unpacked from 16-bit words and bytes, and how
 * lumps are cut short. The first tests work on buffers in memory; the later ones write small
 * record files into a temporary directory, open a game on it and read names back by record number.
 * Damaged input is a theme throughout: lengths that are negative or too long, short buffers,
 * missing files. Such input must give an empty, cut or zero-filled result, and where a report is
 * expected its text and count are compared.
 */
#include "gamedata/loading.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "foundation/errors.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/textformat.h"
#include "graphics/text.h"
#include "support/fixtures.h"
#include "support/lumps.h"
#include "support/reports.h"
#include "support/scoped.h"

using namespace qeltest;

namespace {

// Two bytes as the signed word a record holds them in.
int32_t word(uint8_t lo, uint8_t hi) {
    // The cast through int16_t extends the sign, so bytes 0xe9 and 0xff give 0xffe9, which is -23,
    // and not 65513.
    return static_cast<int16_t>(static_cast<uint16_t>(lo | (hi << 8)));
}

// A record's words with a one-character-a-word string at offset after skip words.
std::vector<int16_t> bad_string_record(int words, int offset, int skip, const std::string& s) {
    // With offset 24 and skip 1, "Fire" puts its length 4 in word 24, leaves word 25 at 0 and
    // fills words 26 to 29. Nothing checks the bounds, so the caller must pick a record long
    // enough for the text.
    std::vector<int16_t> rec(static_cast<size_t>(words), 0);
    rec[offset] = static_cast<int16_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i) rec[offset + skip + 1 + i] = static_cast<uint8_t>(s[i]);
    return rec;
}

// A record's words with a packed string at word 0.
std::vector<int16_t> packed_record(int words, const std::string& s) {
    // Even characters go in the low byte and odd ones in the high byte, so "Click" needs the
    // length word and three more, the last one half empty. The cast to uint8_t keeps a character
    // above 127 from spreading sign bits over its neighbour.
    std::vector<int16_t> rec(static_cast<size_t>(words), 0);
    rec[0] = static_cast<int16_t>(s.size());
    for (size_t i = 0; i < s.size(); ++i)
        rec[1 + i / 2] |= static_cast<int16_t>(static_cast<uint8_t>(s[i]) << (i % 2 ? 8 : 0));
    return rec;
}

// Catches what the script system's reporter is given.
struct ScriptErrors {
    // The member below is initialised before this body runs, so the previous hooks are already
    // held when the new one is installed. The list is shared by all instances and is therefore
    // emptied first.
    ScriptErrors() {
        list().clear();
        error_hooks.scripterr = [](const std::string& msg, int32_t lvl) {
            list().push_back({static_cast<ErrorLevel>(lvl), msg});
        };
    }
    // The list is a function-local static because the hook captures nothing and has no object
    // through which to reach a member.
    static std::vector<Report>& list() {
        static std::vector<Report> l;
        return l;
    }
    qeltest::ScopedHooks<ErrorHooks> saved{error_hooks};
};

}  // namespace

// ---- Packed strings -------------------------------------------------------------------

TEST(PackedString, WriteCoversWholeWordsAndCutsLongTexts) {
    // The expected words cover the whole field, so a write that stops after the text or runs past
    // the field shows up as a wrong word.
    struct Case {
        const char* text;
        int32_t maxlen;
        std::vector<int32_t> words;  // from the length word on
    };
    // The field is maxlen rounded up to whole words. A maxlen of 5 gives three words, so "abcd"
    // gets a zero word behind it, while "abcdefgh" keeps 6 characters, one more than maxlen. The
    // text with bytes 0xff and 0x80 shows that their word is stored as a signed value.
    const Case cases[] = {
        {"abcd", 5, {4, word('a', 'b'), word('c', 'd'), 0}},
        {"abcd", 4, {4, word('a', 'b'), word('c', 'd')}},
        {"abcdefgh", 5, {6, word('a', 'b'), word('c', 'd'), word('e', 'f')}},
        {"", 3, {0, 0, 0}},
        {"\xff\x80z", 4, {3, word(0xff, 0x80), word('z', 0)}},
    };
    for (const Case& c : cases) {
        // The buffer is filled with -7 so that words before and after the field can be seen to
        // stay as they were.
        std::vector<int32_t> buf(10, -7);
        WRITEBINSTRING(c.text, buf, 2, c.maxlen);
        for (size_t i = 0; i < buf.size(); ++i) {
            const bool in_field = i >= 2 && i < 2 + c.words.size();
            EXPECT_EQ(buf[i], in_field ? c.words[i - 2] : -7) << c.text << " word " << i;
        }
        // The 16-bit form lays the same words out.
        std::vector<int16_t> buf16(10, -7);
        // The values written to the 32-bit buffer are already sign-extended 16-bit words, so the
        // two buffers can be compared directly.
        WRITEBINSTRING(c.text, buf16, 2, c.maxlen);
        for (size_t i = 0; i < buf.size(); ++i) EXPECT_EQ(buf16[i], buf[i]) << c.text << " " << i;
    }
}

TEST(PackedString, ReadClampsTheLengthAndKeepsZeroBytes) {
    std::vector<int32_t> buf(25, 0);
    // The 24 words hold 48 bytes, more than the limit of 38. The stored length of 50 is thus cut
    // by the limit and not by the end of the buffer.
    for (int k = 0; k < 24; ++k) buf[1 + k] = word('a' + k % 26, 'A' + k % 26);
    buf[0] = 50;
    const std::string long_read = READBINSTRING(buf, 0, 38);
    EXPECT_EQ(long_read.size(), 38u);
    EXPECT_EQ(long_read.substr(0, 4), "aAbB");
    // A negative length counts as an empty string.
    buf[0] = -3;
    EXPECT_EQ(READBINSTRING(buf, 0, 38), "");

    // The length decides where the string ends, not a zero byte. The expected value needs its
    // explicit size of 3, since a plain literal would stop after the "x".
    std::vector<int32_t> zeros = {3, word('x', 0), word('y', 0)};
    EXPECT_EQ(READBINSTRING(zeros, 0, 10), std::string("x\0y", 3));
    // Signed words give their bytes back unchanged.
    std::vector<int32_t> high = {2, word(0xe9, 0xff)};
    // The single word here is -23; taking it apart into bytes must give 0xe9 and 0xff in that
    // order.
    EXPECT_EQ(READBINSTRING(high, 0, 2), "\xe9\xff");
    std::vector<int16_t> high16 = {2, static_cast<int16_t>(word(0xe9, 0xff))};
    EXPECT_EQ(READBINSTRING(high16, 0, 2), "\xe9\xff");
}

TEST(PackedString, FieldsOutsideTheBufferAreNeverTouched) {
    std::vector<int32_t> buf = {5, word('a', 'b')};
    // The length says 5 but the buffer ends: missing words read as zero bytes.
    EXPECT_EQ(READBINSTRING(buf, 0, 10), std::string("ab\0\0\0", 5));
    // A field that begins outside the buffer, on either side, has no length word to read and gives
    // an empty string.
    EXPECT_EQ(READBINSTRING(buf, 7, 10), "");
    EXPECT_EQ(READBINSTRING(buf, -1, 10), "");
    // The length word still fits at index 1 and is written as 6. The text would start at index 2,
    // past the end, so it is dropped, and the buffer does not grow.
    WRITEBINSTRING("abcdef", buf, 1, 6);
    EXPECT_EQ(buf, (std::vector<int32_t>{5, 6}));
}

// ---- One character a word ---------------------------------------------------------------

TEST(BadString, ReadSkipsWordsThatHoldNoByte) {
    // The word 300 does not fit in a byte and is left out, yet it uses up one of the three
    // positions. Hence a length of 3 yields two characters; the -1 below behaves the same way.
    std::vector<int32_t> buf = {3, 65, 300, 66};
    EXPECT_EQ(READBADBINSTRING(buf, 0, 10), "AB");
    buf = {3, 65, -1, 66};
    EXPECT_EQ(READBADBINSTRING(buf, 0, 10), "AB");
    // Attack names: one unused word after the length.
    buf = {4, 999, 'F', 'i', 'r', 'e', 'X'};
    // The 999 sits in the skipped word and the "X" lies past the length of 4, so neither may
    // appear. A limit of 2 then shortens the text itself.
    EXPECT_EQ(READBADBINSTRING(buf, 0, 10, 1), "Fire");
    EXPECT_EQ(READBADBINSTRING(buf, 0, 2, 1), "Fi");
    buf[0] = -4;
    EXPECT_EQ(READBADBINSTRING(buf, 0, 10, 1), "");
}

TEST(BadString, WriteZeroesThePositionsAfterTheText) {
    std::vector<int32_t> buf(8, -7);
    // The length goes to word 1, the skipped word 2 keeps its -7, and the five positions from word
    // 3 on take three characters and two zeros. Byte 0xe9 is stored as 233, not as a negative
    // number.
    WRITEBADBINSTRING("Hi\xe9", buf, 1, 5, 1);
    EXPECT_EQ(buf, (std::vector<int32_t>{-7, 3, -7, 'H', 'i', 0xe9, 0, 0}));
    // With a limit of 3 the field ends at word 4, so the 0xe9 left over from the first write must
    // still be in word 5.
    WRITEBADBINSTRING("toolong", buf, 1, 3, 0);
    EXPECT_EQ(buf, (std::vector<int32_t>{-7, 3, 't', 'o', 'o', 0xe9, 0, 0}));
    std::vector<int32_t> tiny(2, -7);
    // The buffer ends after two words. The length is still recorded as 3, and the characters that
    // do not fit are dropped.
    WRITEBADBINSTRING("abc", tiny, 0, 8);
    EXPECT_EQ(tiny, (std::vector<int32_t>{3, 'a'}));
}

// ---- Two-word floats -------------------------------------------------------------------

TEST(Singles, TwoSignExtendedHalves) {
    struct Case {
        float value;
        int32_t low, high;
    };
    // The low half of the float's bits comes first. 1.0f is 0x3F800000, giving 0 and 0x3F80 =
    // 16256; 0.1f is 0x3DCCCCCD, whose low half 0xCCCD reads as -13107 once signed.
    const Case cases[] = {
        {1.0f, 0, 16256},      {-1.0f, 0, -16512},        {0.0f, 0, 0},
        {0.1f, -13107, 15820}, {-2.5e-7f, 14269, -19322},
    };
    for (const Case& c : cases) {
        std::vector<int32_t> buf(4, 99);
        SERSINGLE(buf, 1, c.value);
        EXPECT_EQ(buf, (std::vector<int32_t>{99, c.low, c.high, 99})) << c.value;
        // An exact comparison is right here, because the bits are split and joined again without
        // any arithmetic.
        EXPECT_EQ(DESERSINGLE(buf, 1), c.value);
    }
    // Only the low 16 bits of each word count.
    std::vector<int32_t> wide = {0x70000, 0x13F80};
    // Cut to 16 bits, 0x70000 leaves 0 and 0x13F80 leaves 0x3F80, the two halves of 1.0f.
    EXPECT_EQ(DESERSINGLE(wide, 0), 1.0f);
    std::vector<int32_t> nan(2);
    SERSINGLE(nan, 0, std::numeric_limits<float>::quiet_NaN());
    // NaN is unequal even to itself, so the round trip has to be checked with isnan.
    EXPECT_TRUE(std::isnan(DESERSINGLE(nan, 0)));
}

// ---- Script data ---------------------------------------------------------------------

TEST(Read32BitString, LengthMustFitTheBytesLeft) {
    ScriptErrors errors;
    const std::vector<uint8_t> ok = Bytes().le32(3).str("abcXYZ").data();
    // A four-byte little-endian length comes first and the text after it. Bytes behind the text
    // are ignored without an error, as a length that ends exactly with the data is.
    EXPECT_EQ(READ32BITSTRING(ok), "abc");
    EXPECT_EQ(READ32BITSTRING(Bytes().le32(0).data()), "");
    EXPECT_EQ(READ32BITSTRING(Bytes().le32(2).str("ab").data()), "ab");
    EXPECT_TRUE(errors.list().empty());

    struct Case {
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The length is read as signed, so 0x80000000 and 0xFFFFFFFF appear as negative numbers and
    // are refused. The bytes left are counted after the length field. With fewer than four bytes
    // there is no length at all, and a different message reports that.
    const Case cases[] = {
        {Bytes().le32(7).str("abc").data(), "string of length 7 runs past the 3 bytes left"},
        {Bytes().le32(0x80000000u).str("abc").data(),
         "string of length -2147483648 runs past the 3 bytes left"},
        {Bytes().le32(0xFFFFFFFFu).data(), "string of length -1 runs past the 0 bytes left"},
        {Bytes().u8(1).u8(0).data(), "string length cut off (2 bytes left)"},
        {{}, "string length cut off (0 bytes left)"},
    };
    for (const Case& c : cases) {
        // Emptying the list for each case ties the single expected error to the string being read.
        errors.list().clear();
        EXPECT_EQ(READ32BITSTRING(c.bytes), "") << c.message;
        ASSERT_EQ(errors.list().size(), 1u) << c.message;
        EXPECT_EQ(errors.list()[0].level, 7);
        EXPECT_EQ(errors.list()[0].msg, std::string("script data corrupt: ") + c.message);
    }
}

// ---- Names by record number ----------------------------------------------------------

TEST(NameReaders, EachReadsItsFieldFromItsLump) {
    TempDir dir;
    OpenGame game(dir.path().string(), "quest");
    // Attack names start at word 24 and have one unused word between length and text. Enemy, item
    // and shop names start at word 0 without such a gap.
    write_record_file(dir.file("quest.dt6"), 40,
                      {bad_string_record(40, 24, 1, "Fire"), bad_string_record(40, 24, 1, "Ice")});
    write_record_file(dir.file("quest.dt1"), 160,
                      {bad_string_record(160, 0, 0, "Slime"), bad_string_record(160, 0, 0, "")});
    auto item = bad_string_record(100, 0, 0, "Potion");
    const auto desc = bad_string_record(100, 9, 0, "Heals 50 HP");
    // Name and description share one record. "Potion" ends at word 6, well before the description
    // at word 9. The 13 words copied are the length, the 11 characters and one zero.
    std::copy(desc.begin() + 9, desc.begin() + 9 + 13, item.begin() + 9);
    write_record_file(dir.file("quest.itm"), 100, {{}, item});
    write_record_file(dir.file("quest.sho"), 20, {bad_string_record(20, 0, 0, "General Store")});
    // Song and sound names use the packed form with two characters a word, and their files sit
    // beside the game's own lumps under fixed names.
    write_record_file(dir.file("songdata.bin"), 16,
                      {packed_record(16, "Overture"), packed_record(16, "Theme")});
    write_record_file(dir.file("sfxdata.bin"), 17, {packed_record(17, "Click")});

    ReportCatcher reports;
    EXPECT_EQ(READATTACKNAME(0), "Fire");
    EXPECT_EQ(READATTACKNAME(1), "Ice");
    EXPECT_EQ(READENEMYNAME(0), "Slime");
    EXPECT_EQ(READENEMYNAME(1), "");
    EXPECT_EQ(READITEMNAME(1), "Potion");
    EXPECT_EQ(READITEMDESCRIPTION(1), "Heals 50 HP");
    EXPECT_EQ(READSHOPNAME(0), "General Store");
    EXPECT_EQ(GETSONGNAME(1), "Theme");
    EXPECT_EQ(GETSONGNAME(1, true), "1 Theme");
    EXPECT_EQ(GETSONGNAME(0, true), "0 Overture");
    EXPECT_EQ(GETSFXNAME(0), "Click");
    EXPECT_TRUE(reports.quiet()) << reports.all();

    // A record past the end of the lump.
    EXPECT_EQ(READATTACKNAME(5), "");
    EXPECT_EQ(reports.logged("loadrecord: record 5 is off the end of " + dir.file("quest.dt6")), 1)
        << reports.all();
}

TEST(NameReaders, EnemyAndItemRecordsHaveTheGamesSize) {
    TempDir dir;
    OpenGame game(dir.path().string(), "quest");
    // This game stores enemies at the current 744 bytes and items at 478.
    write_file(dir.file("binsize.bin"), Bytes()
                                            .s16(602)
                                            .s16(84)
                                            .s16(32)
                                            .s16(34)
                                            .s16(758)
                                            .s16(56)
                                            .s16(68)
                                            .s16(126)
                                            .s16(422)
                                            .s16(38)
                                            .s16(858)
                                            .s16(744)
                                            .s16(478)
                                            .data());
    // The sizes in the file are bytes, so 744 and 478 become records of 372 and 239 words. With
    // the 160-word records of the test above, enemy 1 would be looked for at byte 320, inside the
    // first record, and "Rat" would not be found.
    write_record_file(dir.file("quest.dt1"), 372,
                      {bad_string_record(372, 0, 0, "Bat"), bad_string_record(372, 0, 0, "Rat")});
    write_record_file(dir.file("quest.itm"), 239, {{}, {}, bad_string_record(239, 0, 0, "Key")});
    EXPECT_EQ(READENEMYNAME(1), "Rat");
    EXPECT_EQ(READITEMNAME(2), "Key");
    // A lump size the game says is 0 reads no record, and nothing outside one.
    write_file(dir.file("binsize.bin"), Bytes()
                                            .s16(602)
                                            .s16(84)
                                            .s16(32)
                                            .s16(34)
                                            .s16(758)
                                            .s16(56)
                                            .s16(68)
                                            .s16(126)
                                            .s16(422)
                                            .s16(38)
                                            .s16(858)
                                            .s16(0)
                                            .s16(2)
                                            .data());
    // The reads above have already cached the sizes, so without this call the rewritten file would
    // go unnoticed. An item record of 2 bytes holds one word, which leaves the description at word
    // 9 outside it.
    CLEAR_BINSIZE_CACHE();
    EXPECT_EQ(READENEMYNAME(1), "");
    EXPECT_EQ(READITEMDESCRIPTION(2), "");
}

TEST(NameReaders, MissingFilesAndNegativeNumbers) {
    TempDir dir;
    OpenGame game(dir.path().string(), "quest");
    ReportCatcher reports;
    // A negative number means that there is no record, so nothing is logged even though none of
    // these files exist. Songs answer "-none-", and the number prefix is left off in that case.
    EXPECT_EQ(READATTACKNAME(-1), "");
    EXPECT_EQ(READENEMYNAME(-3), "");
    EXPECT_EQ(GETSONGNAME(-1), "-none-");
    EXPECT_EQ(GETSONGNAME(-1, true), "-none-");
    EXPECT_EQ(GETSFXNAME(-1), "");
    EXPECT_TRUE(reports.quiet()) << reports.all();

    EXPECT_EQ(READITEMNAME(3), "");
    EXPECT_EQ(reports.logged("File not found loading record 3 from " + dir.file("quest.itm")), 1)
        << reports.all();
    // The number prefix is added even when the name could not be read, which leaves "2 " with its
    // trailing space.
    EXPECT_EQ(GETSONGNAME(2, true), "2 ");
    EXPECT_EQ(reports.logged("File not found loading record 2 from " + dir.file("songdata.bin")),
              1);
}

TEST(ReadBadGenericName, MissingFileIsLoggedOnlyWhenExpected) {
    TempDir dir;
    ReportCatcher reports;
    // The last argument tells whether the file is expected to exist. The result is empty either
    // way; only the log differs.
    EXPECT_EQ(READBADGENERICNAME(0, dir.file("none.bin"), 20, 0, 8, 0, false), "");
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(READBADGENERICNAME(0, dir.file("none.bin"), 20, 0, 8, 0, true), "");
    EXPECT_EQ(reports.logged("File not found loading record 0 from"), 1);
    // A field larger than the record reads zeros beyond it.
    write_record_file(dir.file("short.bin"), 2, {{5, 'a'}});
    // The record is two words, given to the reader as 4 bytes. Its length of 5 is believed, so
    // four zero bytes follow the "a".
    EXPECT_EQ(READBADGENERICNAME(0, dir.file("short.bin"), 4, 0, 8, 0),
              std::string("a\0\0\0\0", 5));
}

// ---- Previews ----------------------------------------------------------------------------

TEST(TextboxPreview, LinesTrimmedJoinedAndCut) {
    DefaultFont font;
    TEXTBOX box;
    // Blank lines add neither text nor a separating space; otherwise "word" would be followed by
    // spaces.
    box.TEXT = {"", "  word  ", "", "", "", "", "", ""};
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(box, 200), "word");
    box.TEXT = {"Hello  ", "  there", "friend"};
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(box, 200), "Hello there friend");
    // 8 pixels a character: 80 pixels hold 10, "..." takes 3 of them.
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(box, 80), "Hello t...");
    box.TEXT = {"This first line is far too long for the preview", "never reached"};
    // 100 pixels hold 12 whole characters, so 9 remain beside the "...". The result is 96 pixels
    // wide, and the width check confirms that the dots are counted in.
    const std::string cut = TEXTBOX_PREVIEW_LINE(box, 100);
    EXPECT_EQ(cut, "This firs...");
    EXPECT_LE(TEXTWIDTH(cut), 100);
    box.TEXT.clear();
    EXPECT_EQ(TEXTBOX_PREVIEW_LINE(box, 100), "");
}

// ---- Cropping ------------------------------------------------------------------------------

namespace {

// A lump of n records of 2 words, record i holding i + 1 and -(i + 1).
std::vector<std::vector<int16_t>> numbered_records(int n) {
    // No two records are alike, so comparing the file afterwards shows which records were kept and
    // in what order.
    std::vector<std::vector<int16_t>> recs;
    for (int i = 0; i < n; ++i)
        recs.push_back({static_cast<int16_t>(i + 1), static_cast<int16_t>(-(i + 1))});
    return recs;
}

}  // namespace

TEST(CropAfter, KeepsRecordsUpToTheIndex) {
    TempDir dir, tmp;
    OpenGame game(dir.path().string(), "quest", tmp.path().string());
    const std::string lump = dir.file("quest.for");
    write_record_file(lump, 2, numbered_records(5));
    int32_t limit = 4;
    // The index is the last record to keep, so 2 leaves records 0 to 2 and limit is lowered to 2.
    // The 4 is the record size in bytes for two words. The temporary copy must be gone when the
    // call returns.
    CROPAFTER(2, limit, false, lump, 4, false);
    EXPECT_EQ(limit, 2);
    EXPECT_EQ(read_file(lump), record_file(2, numbered_records(3)).data());
    EXPECT_FALSE(file_exists(tmp.file("_cropped.tmp")));

    // With the third argument true the file keeps its length: records 0 and 1 stay and the other
    // three are overwritten with zeros, while limit still drops to 1.
    write_record_file(lump, 2, numbered_records(5));
    limit = 4;
    CROPAFTER(1, limit, true, lump, 4, false);
    EXPECT_EQ(limit, 1);
    auto kept = numbered_records(2);
    kept.insert(kept.end(), 3, {0, 0});
    EXPECT_EQ(read_file(lump), record_file(2, kept).data());
}

TEST(CropAfter, AsksTwiceAndOnlyAYesToBothDeletes) {
    TempDir dir, tmp;
    OpenGame game(dir.path().string(), "quest", tmp.path().string());
    const std::string lump = dir.file("quest.for");
    const std::string choice =
        "MULTICHOICE: Do you want to delete ALL records AFTER this one? "
        "[No, do not delete anything|Yes, DELETE!]";
    // A case pairs the scripted answers with the exact questions expected, so a second question
    // after a "No" would fail as surely as a missing one.
    struct Case {
        std::vector<int32_t> answers;
        std::vector<std::string> questions;
        bool cropped;
    };
    // Answer 0 picks "No" and -1 is a cancelled menu; both end after the first question. A 1 leads
    // to the second question, which needs another 1.
    const Case cases[] = {
        {{0}, {choice}, false},
        {{1, 0}, {choice, "YESNO: Are you SURE?"}, false},
        {{1, 1}, {choice, "YESNO: Are you SURE?"}, true},
        {{-1}, {choice}, false},
    };
    for (const Case& c : cases) {
        // The lump is written afresh for each case because a confirmed crop changes it. Four
        // records of 4 bytes make 16, and cropping after record 0 leaves 4.
        write_record_file(lump, 2, numbered_records(4));
        ScriptedUi ui;
        for (int32_t a : c.answers) ui.answer(a);
        int32_t limit = 3;
        CROPAFTER(0, limit, false, lump, 4, true);
        EXPECT_EQ(ui.questions(), c.questions);
        EXPECT_EQ(limit, c.cropped ? 0 : 3);
        EXPECT_EQ(read_file(lump).size(), c.cropped ? 4u : 16u);
    }
}

TEST(CropAfter, WithoutMenusTheQuestionIsLoggedAndNothingDeleted) {
    TempDir dir, tmp;
    OpenGame game(dir.path().string(), "quest", tmp.path().string());
    const std::string lump = dir.file("quest.for");
    write_record_file(lump, 2, numbered_records(4));
    ReportCatcher reports;
    int32_t limit = 3;
    // Prompting is on but no scripted interface exists, so the question counts as cancelled. Both
    // the file and limit have to stay as they were.
    CROPAFTER(0, limit, false, lump, 4, true);
    EXPECT_EQ(limit, 3);
    EXPECT_EQ(read_file(lump).size(), 16u);
    EXPECT_EQ(reports.logged("MULTICHOICE (no menus to show it): \"Do you want to delete ALL "
                             "records AFTER this one?\" -> cancelled, 0"),
              1)
        << reports.all();
}
