/*
 * Checks the text conversions between Latin-1, the engine's code page, UTF-8 and 16-bit text,
 * along with the filters and key names built on byte values. Most tests walk a table of inputs
 * chosen at the borders of a range and compare the results in hex, so that a failure shows the
 * bytes. For two larger questions, which byte sequences are valid UTF-8 and which character pairs
 * compose, the results are written to a file and a python3 script judges them. Bad input has a
 * defined result in each conversion, and those results differ between the functions.
 */
#include "foundation/encoding.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "support/child_process.h"
#include "support/fixtures.h"

using namespace qeltest;

namespace {

std::string hex(const std::string& s) {
    std::string out;
    char buf[4];
    // The bytes are read as unsigned, because a negative char would widen to something like
    // FFFFFFE9 and not fit. Two digits, a space and the terminator fill the four-byte buffer.
    for (unsigned char b : s) {
        std::snprintf(buf, sizeof buf, "%02X ", b);
        out += buf;
    }
    return out;
}

// Runs a python3 script with one argument file; gives its standard output.
std::string run_python(const std::string& script, const std::string& arg) {
    return program_output({"python3", script, arg});
}

}  // namespace

TEST(Encoding, Utf8ToLatin1ComposesAndReplaces) {
    struct Case {
        const char* utf8;
        std::string want;
    };
    // Composition comes before the range check: A with U+0304 joins to U+0100 and gives a single
    // "?", not "A?". A second accent finds its base already composed and is replaced by itself.
    // Malformed input isn't repaired in part but returned unchanged.
    const Case cases[] = {
        {"caf\xC3\xA9", "caf\xE9"},
        {"e\xCC\x81", "\xE9"},                  // e + U+0301
        {"e\xCC\x81\xCC\x81", "\xE9?"},         // the second mark has nothing to join
        {"A\xCC\x81", "\xC1"},
        {"A\xCC\x84", "?"},                     // composes to U+0100, outside Latin-1
        {"\xE2\x82\xAC", "?"},                  // the euro sign is no Latin-1 character
        {"\xF0\x9F\x98\x80", "?"},              // above U+FFFF
        {"\xC2\x80", "\x80"},                   // U+0080 is byte 128 under Latin-1
        {"plain", "plain"},
        {"", ""},
        {"caf\xC3", "caf\xC3"},                 // ends inside a sequence: passed through
        {"ab\xFF", "ab\xFF"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(UTF8_TO_LATIN1(c.utf8)), hex(c.want)) << hex(c.utf8);
}

TEST(Encoding, Latin1ToUtf8RoundTrips) {
    EXPECT_EQ(hex(LATIN1_TO_UTF8("caf\xE9")), hex("caf\xC3\xA9"));
    EXPECT_EQ(hex(LATIN1_TO_UTF8("\x80")), hex("\xC2\x80"));
    EXPECT_EQ(hex(LATIN1_TO_UTF8("\xFF")), hex("\xC3\xBF"));
    std::string all;
    // Starts at 1 because the length check below takes a C string and would stop at a zero byte.
    // The 127 ASCII bytes stay single and the other 128 double, giving 383 bytes for 255
    // characters.
    for (int b = 1; b < 256; b++) all += static_cast<char>(b);
    const std::string utf8 = LATIN1_TO_UTF8(all);
    EXPECT_LE(utf8.size(), all.size() * 2);
    EXPECT_EQ(utf8_length(utf8.c_str()), 255);
    EXPECT_EQ(UTF8_TO_LATIN1(utf8), all);
}

TEST(Encoding, Utf8LengthRejectsMalformedWithCharacterIndex) {
    struct Case {
        const char* text;
        int32_t want;
    };
    // A negative result tells what went wrong and where. -1 means the text ends inside a sequence;
    // otherwise a bad character at index n gives -(n + 2). So "\xC0\x80" fails at index 0 with -2,
    // and "ab\xFF" at index 2 with -4. The offset of two keeps index 0 apart from both a valid
    // length and -1.
    const Case cases[] = {
        {"", 0},
        {"abc", 3},
        {"caf\xC3\xA9", 4},
        {"\xF4\x8F\xBF\xBF", 1},        // U+10FFFF, the last character
        {"\xED\x9F\xBF", 1},            // U+D7FF, just below the surrogates
        {"\xC0\x80", -2},               // overlong zero
        {"\xE0\x80\xAF", -2},           // overlong three-byte form
        {"\xF0\x80\x80\x80", -2},       // overlong four-byte form
        {"\xED\xA0\x80", -2},           // a surrogate
        {"\xF4\x90\x80\x80", -2},       // above U+10FFFF
        {"\xF5\x80\x80\x80", -2},
        {"\xC3", -1},                   // ends inside a sequence
        {"ab\xE2\x82", -1},
        {"ab\xFF", -4},
        {"ab\x80", -4},                 // stray continuation byte
        {"a\xC3" "b", -3},              // sequence broken by a letter
    };
    for (const Case& c : cases) EXPECT_EQ(utf8_length(c.text), c.want) << hex(c.text);
    EXPECT_EQ(utf8_length(nullptr), 0);
}

TEST(Encoding, Utf8ValidationAgreesWithPython) {
    // Every one- and two-byte text, and the three- and four-byte texts around
    // each lead byte's limits, judged by python3's strict UTF-8 decoder.
    std::string lines;
    // Writes one line per text, its bytes in hex and then our verdict as 1 or 0. The bytes must
    // not include zero, which would end the C string early while python judged the whole.
    auto add = [&lines](const std::string& bytes) {
        lines += hex(bytes) + (utf8_length(bytes.c_str()) >= 0 ? "1\n" : "0\n");
    };
    // Holds both sides of the limits on a second byte: E0 needs at least A0, ED at most 9F, F0 at
    // least 90 and F4 at most 8F. Testing these instead of all values keeps the three- and
    // four-byte texts to 32 * (100 + 1000) = 35200 lines.
    const int edges[] = {0x01, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xFF};
    for (int a = 1; a < 256; a++) {
        add(std::string(1, static_cast<char>(a)));
        for (int b = 1; b < 256; b++) add(std::string{static_cast<char>(a), static_cast<char>(b)});
    }
    for (int a = 0xE0; a < 0x100; a++)
        for (int b : edges)
            for (int c : edges) {
                add(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c)});
                for (int d : edges)
                    add(std::string{static_cast<char>(a), static_cast<char>(b), static_cast<char>(c),
                                    static_cast<char>(d)});
            }
    TempDir dir;
    write_file(dir.file("cases.txt"), lines);
    // The last field of a line is our verdict and the fields before it are the bytes. Up to four
    // disagreements are printed before the total, so the first few appear in the failure message.
    write_file(dir.file("check.py"), std::string_view(R"PY(
import sys
bad = 0
for line in open(sys.argv[1]):
    *hexes, ours = line.split()
    data = bytes(int(h, 16) for h in hexes)
    try:
        data.decode('utf-8')
        ok = '1'
    except UnicodeDecodeError:
        ok = '0'
    if ok != ours:
        bad += 1
        if bad < 5:
            print(' '.join(hexes), 'ours', ours)
print('ok' if bad == 0 else 'bad %d' % bad)
)PY"));
    const std::string verdict = run_python(dir.file("check.py"), dir.file("cases.txt"));
    EXPECT_EQ(verdict, "ok\n");
}

TEST(Encoding, Utf8DecodeGivesOneUnitPerCharacter) {
    int32_t len = -1;
    // The character above U+FFFF becomes one "?" and not a surrogate pair, so units and characters
    // stay equal in number, here 4.
    auto wide = utf8_decode("a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", &len);
    ASSERT_TRUE(wide.has_value());
    EXPECT_EQ(*wide, (std::u16string{u'a', 0xE9, 0x20AC, u'?'}));
    EXPECT_EQ(len, 4);
    EXPECT_FALSE(utf8_decode("\xC0\x80", &len).has_value());
    // A null text is valid and empty, unlike malformed text, which gives no value at all.
    wide = utf8_decode(nullptr, &len);
    ASSERT_TRUE(wide.has_value());
    EXPECT_TRUE(wide->empty());
    EXPECT_EQ(len, 0);
}

TEST(Encoding, EncodeCharAndLengths) {
    struct Case {
        int32_t cp;
        int32_t len;
        std::string bytes;
    };
    const Case cases[] = {
        {0x41, 1, "A"},
        {0xE9, 2, "\xC3\xA9"},
        {0x7FF, 2, "\xDF\xBF"},
        {0x800, 3, "\xE0\xA0\x80"},
        {0xD800, 3, "\xED\xA0\x80"},     // surrogates are written as asked
        {0xFFFF, 3, "\xEF\xBF\xBF"},
        {0x10000, 4, "\xF0\x90\x80\x80"},
        {0x10FFFF, 4, "\xF4\x8F\xBF\xBF"},
        {0x110000, 0, ""},
        {-1, 0, ""},
    };
    for (const Case& c : cases) {
        char buf[4] = {'x', 'x', 'x', 'x'};
        EXPECT_EQ(utf8_charlen(c.cp), c.len) << c.cp;
        EXPECT_EQ(utf8_encode_char(buf, c.cp), c.len) << c.cp;
        // Built with the expected length, because the buffer has room for the longest form but not
        // for a terminator after it.
        EXPECT_EQ(hex(std::string(buf, static_cast<size_t>(c.len))), hex(c.bytes)) << c.cp;
    }

    const char16_t units[] = {u'a', 0xE9, 0xD83D, 0xDE00};
    int32_t size = 0;
    // Units are encoded one by one, so the surrogate pair isn't joined: each half becomes three
    // bytes. That makes 1 + 2 + 3 + 3 = 9, and the size also counts a terminator, hence 10 here
    // and 1 for an empty text.
    EXPECT_EQ(hex(utf8_encode(units, 4, &size)), hex("a\xC3\xA9\xED\xA0\xBD\xED\xB8\x80"));
    EXPECT_EQ(size, 10);
    EXPECT_EQ(utf8_encode(units, 0, &size), "");
    EXPECT_EQ(size, 1);
}

TEST(Encoding, OffsetsAndCharacterNumbers) {
    const char* text = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
    // The last entry is the end of the text: number 5, just past z, is still a legal position at
    // offset 11, while 6 gives -1.
    const int32_t offsets[] = {0, 1, 3, 6, 10, 11};
    for (int32_t n = 0; n < 6; n++) EXPECT_EQ(utf8_offset(text, n), offsets[n]) << n;
    EXPECT_EQ(utf8_offset(text, 6), -1);
    EXPECT_EQ(utf8_offset(text, -1), -1);
    for (int32_t n = 0; n < 6; n++) EXPECT_EQ(utf8_charnum(text, offsets[n]), n) << n;
    // The number returned is how many characters start before the offset, so an offset inside a
    // character counts that one as passed. Offsets past the end give the full count, 5 here.
    EXPECT_EQ(utf8_charnum(text, 2), 2);  // é starts before offset 2
    EXPECT_EQ(utf8_charnum(text, 99), 5);
    // A lead byte at the very end is never read past.
    EXPECT_EQ(utf8_charnum("a\xC3", 5), 2);
}

TEST(Encoding, CompositionKeepsWholeCharactersAndRespectsOutsize) {
    const char16_t input[] = {u'A', 0x0304, u'e', 0x0301, 0x0301, u'x', 0};
    char16_t wide[8];
    // The result is a count of units without the terminator. One mark is joined to each base, and
    // the second U+0301 stays as a unit of its own.
    EXPECT_EQ(partially_normalise_unicode(input, wide, 8), 4);
    EXPECT_EQ(std::u16string(wide), (std::u16string{0x0100, 0xE9, 0x0301, u'x'}));

    char narrow[8];
    EXPECT_EQ(wstring_to_latin1(input, narrow, 8), 4);
    EXPECT_EQ(hex(narrow), hex("?\xE9?x"));
    // The size includes the terminator, so 3 leaves room for two characters. Size 0 leaves no room
    // even for that, and the buffer must stay as it was.
    EXPECT_EQ(wstring_to_latin1(input, narrow, 3), 2);
    EXPECT_EQ(hex(narrow), hex("?\xE9"));
    narrow[0] = 'k';
    EXPECT_EQ(wstring_to_latin1(input, narrow, 0), 0);
    EXPECT_EQ(narrow[0], 'k');
}

TEST(Encoding, ComposeTableAgreesWithUnicodeDatabase) {
    // python3's own character database judges every row, and that no
    // qualifying character is missing.
    TempDir dir;
    std::string rows;
    // Rows go out in table order and the script compares them with a sorted list, so the table
    // must be ordered by base, then mark, as well as complete.
    for (const ComposeEntry& e : compose_table) rows += std::to_string(e.base) + " " + std::to_string(e.mark) + " " + std::to_string(e.composed) + "\n";
    write_file(dir.file("rows.txt"), rows);
    // Takes the characters from U+0080 to U+04FF that split into exactly two parts, the second
    // being a mark. A decomposition starting with "<" is a compatibility form and is left out.
    write_file(dir.file("check.py"), std::string_view(R"PY(
import sys, unicodedata as u
rows = [tuple(int(x) for x in l.split()) for l in open(sys.argv[1]) if l.strip()]
want = []
for cp in range(0x80, 0x500):
    d = u.decomposition(chr(cp))
    if not d or d.startswith('<'):
        continue
    parts = [int(x, 16) for x in d.split()]
    if len(parts) == 2 and u.category(chr(parts[1])).startswith('M'):
        want.append((parts[0], parts[1], cp))
want.sort()
print("ok" if rows == want else "differ %d %d" % (len(rows), len(want)))
)PY"));
    EXPECT_EQ(run_python(dir.file("check.py"), dir.file("rows.txt")), "ok\n");
    EXPECT_EQ(compose_table.size(), 328u);
}

TEST(Encoding, CodePagesOfTheSystemInterfaces) {
    // Byte 128 is the euro sign in the engine's code page, U+0080 under Latin-1.
    EXPECT_EQ(QELToWstring("\x80"), u"\u20AC");
    EXPECT_EQ(MBstringToWstring("\x80", CP_LATIN1), std::u16string(1, 0x80));
    // 0x9F becomes U+0178, while 0x81 keeps its own value as U+0081. The round trip below needs
    // this: if two bytes shared a wide character, one of them would be lost.
    EXPECT_EQ(QELToWstring("caf\xE9\x9F\x81"), (std::u16string{u'c', u'a', u'f', 0xE9, 0x178, 0x81}));
    EXPECT_EQ(hex(WstringToQEL(u"\u20AC\u0178\u00E9\u0100")), hex("\x80\x9F\xE9?"));
    // The two units of a surrogate pair count as one character and give a single "?".
    EXPECT_EQ(hex(WstringToQEL(u"\U0001F600")), hex("?"));
    EXPECT_EQ(hex(WstringToMBstring(u"\u20AC", CP_LATIN1)), hex("?"));

    // Every engine byte survives the trip to wide text and back.
    std::string all;
    for (int b = 0; b < 256; b++) all += static_cast<char>(b);
    EXPECT_EQ(WstringToQEL(QELToWstring(all)), all);

    // Here a surrogate pair is joined into one four-byte sequence, and a lone half becomes U+FFFD.
    // utf8_encode differs on both: it writes each half as three bytes.
    EXPECT_EQ(hex(WstringToMBstring(u"\u00E9\U0001F600", CP_UTF8_TEXT)), hex("\xC3\xA9\xF0\x9F\x98\x80"));
    EXPECT_EQ(hex(WstringToMBstring(std::u16string(1, 0xD800), CP_UTF8_TEXT)), hex("\xEF\xBF\xBD"));
    EXPECT_EQ(MBstringToWstring("\xC3\xA9\xF0\x9F\x98\x80", CP_UTF8_TEXT), u"\u00E9\U0001F600");
    // The broken sequence costs one U+FFFD and the letter after it survives. The literal is split
    // because "b" would otherwise be read as part of the hex escape.
    EXPECT_EQ(MBstringToWstring("a\xC3" "b\xFF", CP_UTF8_TEXT), u"a\uFFFDb\uFFFD");
    EXPECT_EQ(MBstringToWstring("a\xE2\x82", CP_UTF8_TEXT), u"a\uFFFD");
    // A code page these functions don't handle, such as 437, gives empty text in both directions.
    EXPECT_EQ(MBstringToWstring("x", 437), u"");
    EXPECT_EQ(WstringToMBstring(u"x", 437), "");
}

TEST(Encoding, FiltersAndScancodeNames) {
    // Bytes up to 7E and from A1 on pass; 7F, 80 and A0 each turn into one "?", so the length
    // stays the same.
    EXPECT_EQ(hex(DECODE_FILENAME("\x7E\xA1\x7F\x80\xA0")), hex("\x7E\xA1???"));
    EXPECT_EQ(DECODE_FILENAME(""), "");
    EXPECT_EQ(SPECIAL_CHAR_SANITIZE("A\tB"), "AB");
    EXPECT_EQ(SPECIAL_CHAR_SANITIZE("\xA9 2024 \x86\xE9"), "(C) 2024 (C)");

    struct Case {
        int32_t k;
        const char* want;
    };
    // A number without a name, even a negative one, is spelled as "scancode" plus the number. 119
    // and 120 stand on either side of the last named key tried here.
    const Case cases[] = {
        {1, "Esc"},          {0, "scancode0"},   {57, "Space"},     {59, "F1"},
        {68, "F10"},         {76, "scancode76"}, {88, "F12"},       {119, "Alt"},
        {120, "scancode120"}, {-3, "scancode-3"}, {200, "scancode200"}, {55, "NumpadAsterisk"},
    };
    for (const Case& c : cases) EXPECT_EQ(SCANCODENAME(c.k), c.want) << c.k;
}
