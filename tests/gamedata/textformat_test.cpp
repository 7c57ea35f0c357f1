/*
 * Checks the helpers that build colour markup, shorten text to a pixel width, put times, tags and
 * numbers into words, and turn unprintable bytes into backslash codes and back. Many results
 * depend on globals: CURRENT_FONT decides text width and which bytes can be shown, UILOOK and
 * GLOBAL_TOG the default highlight, and EDITING_PERCENT which variable shows its typed text. Small
 * scope objects change the font type and colours and put them back at the end of the scope. One
 * broad table comes first, and later tests take single helpers further, including escaping and
 * decoding as a round trip. Warnings are caught and compared as text.
 */
#include "gamedata/textformat.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "backends/input.h"
#include "gamedata/definitions_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/text.h"
#include "support/input_script.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

// CURRENT_FONT of the given type for one scope.
struct FontType {
    // The whole font is saved before the body runs, but only word 0, the type, is replaced. The
    // remaining words stay as they were.
    explicit FontType(FONTTYPEENUM type) : saved(CURRENT_FONT) { CURRENT_FONT[0] = type; }
    ~FontType() { CURRENT_FONT = saved; }
    std::array<int32_t, FONT_DATA_WORDS> saved;
};

// What f gives with CURRENT_FONT of that type.
template <typename F>
std::string with_font(FONTTYPEENUM type, F f) {
    // The font type is put back when this function returns, after f has run. So f has to do all
    // its work inside the call and hand back a finished string.
    FontType font(type);
    return f();
}

// UILOOK with recognisable highlight colours for one scope.
struct HighlightColours {
    // The two colours are 100 plus their index, so "${K103}" in a result shows that UILOOK[3] was
    // used. GLOBAL_TOG is saved as well, which lets a test set it freely while this object lives.
    HighlightColours() : saved(UILOOK), tog(GLOBAL_TOG) {
        UILOOK[3] = 103;
        UILOOK[4] = 104;
    }
    ~HighlightColours() {
        UILOOK = saved;
        GLOBAL_TOG = tog;
    }
    UiColors saved;
    int32_t tog;
};

}  // namespace

// Every edge case the utilities are known by, in one table. Widths are those
// of the 8-pixel default font; tag 5 of the game is named "abcdefgh".
TEST(TextFormat, EdgeCases) {
    FixtureGame g;
    // Only tag 5 has a name. Tag 4 has none and is therefore described with empty brackets, "IF
    // TAG 4=ON ()".
    g.gen[genLastTagName] = 5;
    g.record(Def::tmn, 5).chars(0, "abcdefgh");
    OpenFixtureGame game(g);
    DefaultFont font;
    HighlightColours colours;
    // Set after colours has saved the old value. At 0 the default highlight is UILOOK[3], which
    // the "${K103}" rows rely on.
    GLOBAL_TOG = 0;
    ReportCatcher reports;  // "\\299" is warned about
    // DECODE_BACKSLASH_CODES takes this flag by reference and can change it, so it has to be a
    // variable and not a literal.
    bool quiet = false;
    auto decode = [&](const std::string& s) { return DECODE_BACKSLASH_CODES(s, "t", quiet); };
    // The expected exponent form comes from the platform's own printf, because the number of
    // exponent digits isn't the same everywhere.
    char general[32];
    std::snprintf(general, sizeof general, "%.3g", 1.5e10);

    // got is worked out while the table is being built, so the globals at that moment count. Rows
    // that need another font type wrap their call in with_font; the loop below only compares
    // strings.
    struct Case {
        const char* what;
        std::string got, want;
    };
    // Widths are 8 pixels a character. Sixteen letters need 128, so for 80 the ellipsis takes 24
    // and the other 56 hold seven: "abcdefg...". A tag condition is cut the same way but keeps its
    // closing bracket: "IF TAG 5=ON...)" is 15 characters, exactly 120 pixels. INT32_MIN is there
    // because its positive value doesn't fit in 32 bits. FORMAT_FLOAT drops trailing zeros and
    // never shows a negative zero, so -0.0001 gives "0".
    const Case cases[] = {
        // Markup.
        {"FGTAG(14, x)", FGTAG(14, "x"), "${K14}x${K-1}"},
        {"FGTAG(14, '')", FGTAG(14, ""), "${K14}"},
        {"BGTAG(3, y)", BGTAG(3, "y"), "${KB3}y${KB-1}"},
        {"BGTAG(3, '')", BGTAG(3, ""), "${KB3}"},
        {"HILITE(abc, 15)", HILITE("abc", 15), "${K15}abc${K-1}"},
        {"HILITE('', 15)", HILITE("", 15), "${K15}${K-1}"},
        {"HILITE(x)", HILITE("x"), "${K103}x${K-1}"},
        {"TICKLITE(a`b`c, 15)", TICKLITE("a`b`c", 15), "a${K15}b${K-1}c"},
        {"TICKLITE(a`b, 15)", TICKLITE("a`b", 15), "a${K15}b"},
        {"TICKLITE(`a``b`, -1)", TICKLITE("`a``b`"), "${K103}a${K-1}${K103}b${K-1}"},
        {"TICKLITE(plain, 15)", TICKLITE("plain", 15), "plain"},
        // Time.
        {"SECONDS2STR %h:%M:%S", SECONDS2STR(3725, "%h:%M:%S"), "1:02:05"},
        {"SECONDS2STR %H:%M", SECONDS2STR(3725, "%H:%M"), "01:02"},
        {"SECONDS2STR %m", SECONDS2STR(3725, "%m"), "62"},
        {"SECONDS2STR %s", SECONDS2STR(3725, "%s"), "3725"},
        {"SECONDS2STR 100%%", SECONDS2STR(3725, "100%%"), "100%"},
        {"SECONDS2STR %x", SECONDS2STR(3725, "%x"), ""},
        // Width.
        {"SHORTEN_TO_RIGHT fits", SHORTEN_TO_RIGHT("abcdefghij", 80), "abcdefghij"},
        {"SHORTEN_TO_RIGHT", SHORTEN_TO_RIGHT("abcdefghijklmnop", 80), "abcdefg..."},
        {"SHORTEN_TO_LEFT fits", SHORTEN_TO_LEFT("abcdefghij", 80), "abcdefghij"},
        {"SHORTEN_TO_LEFT", SHORTEN_TO_LEFT("abcdefghijklmnop", 80), "...jklmnop"},
        {"SHORTEN_TO_LEFT nothing fits", SHORTEN_TO_LEFT("abcdef", 10), "..."},
        // Words.
        {"ONOROFF(0)", ONOROFF(0), "ON"},
        {"ONOROFF(7)", ONOROFF(7), "ON"},
        {"ONOROFF(-3)", ONOROFF(-3), "OFF"},
        {"YESORNO(2)", YESORNO(2, "YES", "NO"), "YES"},
        {"YESORNO(0)", YESORNO(0, "YES", "NO"), "NO"},
        {"YESORNO(-1, Y, N)", YESORNO(-1, "Y", "N"), "Y"},
        {"DESCRIBE_TAG_CONDITION(0)", DESCRIBE_TAG_CONDITION(0, "NONE", 300), "NONE"},
        {"DESCRIBE_TAG_CONDITION(1)", DESCRIBE_TAG_CONDITION(1, "NONE", 300), "NEVER"},
        {"DESCRIBE_TAG_CONDITION(-1)", DESCRIBE_TAG_CONDITION(-1, "NONE", 300), "ALWAYS"},
        {"DESCRIBE_TAG_CONDITION(-5)", DESCRIBE_TAG_CONDITION(-5, "", 300),
         "IF TAG 5=OFF (abcdefgh)"},
        {"DESCRIBE_TAG_CONDITION(5, 120)", DESCRIBE_TAG_CONDITION(5, "", 120), "IF TAG 5=ON...)"},
        {"DESCRIBE_TAG_CONDITION(4)", DESCRIBE_TAG_CONDITION(4, "", 300), "IF TAG 4=ON ()"},
        {"DESCRIBE_TAG_CONDITION(INT32_MIN)", DESCRIBE_TAG_CONDITION(INT32_MIN, "", 300),
         "IF TAG 2147483648=OFF ()"},
        // Numbers.
        {"FORMAT_FLOAT(3.14159, 3)", FORMAT_FLOAT(3.14159, 3), "3.14"},
        {"FORMAT_FLOAT(2.5, 3)", FORMAT_FLOAT(2.5, 3), "2.5"},
        {"FORMAT_FLOAT(2.0, 3)", FORMAT_FLOAT(2.0, 3), "2"},
        {"FORMAT_FLOAT(100, 3)", FORMAT_FLOAT(100, 3), "100"},
        {"FORMAT_FLOAT(0.001234, 3)", FORMAT_FLOAT(0.001234, 3), "0.001"},
        {"FORMAT_FLOAT(123456, 2)", FORMAT_FLOAT(123456, 2), "123456"},
        {"FORMAT_FLOAT(0, 3)", FORMAT_FLOAT(0, 3), "0"},
        {"FORMAT_FLOAT(-2.25, 2)", FORMAT_FLOAT(-2.25, 2), "-2.2"},
        {"FORMAT_FLOAT(-0.0001, 3)", FORMAT_FLOAT(-0.0001, 3), "0"},
        {"FORMAT_FLOAT(1.5e10, 3)", FORMAT_FLOAT(1.5e10, 3), general},
        {"FORMAT_PERCENT(0.5, 3)", FORMAT_PERCENT(0.5, 3), "50%"},
        {"FORMAT_PERCENT(0.1234, 3)", FORMAT_PERCENT(0.1234, 3), "12.3%"},
        // Escapes: both font types.
        {"ESCAPE backslash", ESCAPE_NONPRINTABLE_ASCII("\\"), "\\\\"},
        {"ESCAPE newline", ESCAPE_NONPRINTABLE_ASCII("\n"), "\\n"},
        {"ESCAPE 1", ESCAPE_NONPRINTABLE_ASCII("\x01"), "\\001"},
        {"ESCAPE 200 ASCII",
         with_font(FTYPEASCII, [] { return ESCAPE_NONPRINTABLE_ASCII("\xc8"); }), "\\200"},
        {"ESCAPE 200 Latin-1",
         with_font(FTYPELATIN1, [] { return ESCAPE_NONPRINTABLE_ASCII("\xc8"); }), "\xc8"},
        {"DECODE backslashes", decode("\\\\"), "\\"},
        {"DECODE \\n", decode("\\n"), "\n"},
        {"DECODE \\001", decode("\\001"), "\x01"},
        {"DECODE \\200", with_font(FTYPEASCII, [&] { return decode("\\200"); }), "\xc8"},
        {"DECODE \\3a", decode("\\3a"), "\\3a"},
        {"DECODE \\255", decode("\\255"), "\xff"},
        {"DECODE \\299", decode("\\299"), ""},
        {"DECODE leading tab", decode("\tx"), "    x"},
        {"DECODE tab after two", decode("ab\tx"), "ab  x"},
        {"REMOVE_NONPRINTABLE_ASCII",
         with_font(FTYPEASCII,
                   [] {
                       // The literal is split because a hex escape takes in every hex digit after
                       // it: "\x01b" would be the single byte 0x1b and not 0x01 followed by 'b'.
                       return REMOVE_NONPRINTABLE_ASCII(
                           "a\x01"
                           "b\x7f\xc8"
                           "c\n",
                           "");
                   }),
         "abc"},
        {"REMOVE_NONPRINTABLE_ASCII Latin-1",
         with_font(FTYPELATIN1, [] { return REMOVE_NONPRINTABLE_ASCII("a\x01\xa0\xc8", "?"); }),
         "a??\xc8"},
        {"SANITIZE(my name-2!, false)", SANITIZE_SCRIPT_IDENTIFIER("my name-2!", false), "myname2"},
        {"SANITIZE(my name-2!, true)", SANITIZE_SCRIPT_IDENTIFIER("my name-2!", true), "my name2"},
        {"SANITIZE punctuation",
         SANITIZE_SCRIPT_IDENTIFIER("`!@#$%^&*()-+=[]{}\\|<>,.;/\"x", false), "x"},
        {"SANITIZE keeps", SANITIZE_SCRIPT_IDENTIFIER("a_b:c?d~e'f9\tz", true), "a_b:c?d~e'f9z"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;

    // want is a position counted from 1, and 0 means not found.
    struct Search {
        const char* haystack;
        const char* needle;
        const char* exclude;
        int32_t want;
    };
    // A match has to start a word: "do" is found at 9, while "ig" inside "big" isn't found. Digits
    // belong to words, so "2b" in "a2b 2b" matches at 5 and not at 2. Case matters. An empty
    // needle finds the first word, at 4 in "  -x". With "the " excluded, "the theme" skips
    // position 1 and gives 5.
    const Search searches[] = {
        {"the big dog", "do", "", 9},    {"the big dog", "ig", "", 0}, {"the big dog", "", "", 1},
        {"the theme", "the", "the ", 5}, {"  -x", "", "", 4},          {"", "", "", 0},
        {"the the", "the", "the", 1},  // the needle begins with the excluded word
        {"The dog", "the", "", 0},       {"a2b 2b", "2b", "", 5},      {"dog", "dogs", "", 0},
    };
    for (const Search& s : searches)
        EXPECT_EQ(FIND_ON_WORD_BOUNDARY_EXCLUDING(s.haystack, s.needle, s.exclude), s.want)
            << s.haystack << " / " << s.needle << " / " << s.exclude;
    EXPECT_EQ(FIND_ON_WORD_BOUNDARY("the big dog", "do"), 9);

    // Two characters across give 16 pixels, and two lines of 10 give 20. In the next check the
    // markup takes no room, so three letters make 24 by 10.
    EXPECT_EQ(STR_RECT("ab\ncd", 3, 4), RECTTYPE(3, 4, 16, 20));
    EXPECT_EQ(STR_RECT("${K5}abc", -1, 0), RECTTYPE(-1, 0, 24, 10));
}

TEST(TextFormat, EscapeThenDecodeKeepsEveryByte) {
    // All 256 byte values, with the zero byte first, so neither function may stop at a terminator.
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    for (FONTTYPEENUM type : {FTYPEASCII, FTYPELATIN1}) {
        FontType font(type);
        ReportCatcher reports;
        bool warn = true;
        // Escaping and decoding must see the same font, since it decides which bytes become codes.
        // A tab survives because it is escaped as \t; a raw tab would be decoded into spaces. No
        // report may appear even with warnings on, as no unprintable byte is left in the escaped
        // text.
        EXPECT_EQ(DECODE_BACKSLASH_CODES(ESCAPE_NONPRINTABLE_ASCII(all), "t", warn), all) << type;
        EXPECT_TRUE(reports.quiet()) << reports.all();
    }
}

TEST(FormatPercent, TheEditedVariableShowsWhatIsTyped) {
    // d and other hold the same value on purpose: the typed text belongs to a variable, found by
    // its address, and not to a number.
    double d = 0.25;
    float f = 0.5f;
    const double other = 0.25;
    // The pointer takes the address of a double or a float; further down it is set to f. While it
    // matches, the typed text is shown as it is, even when half finished as in "12.%".
    EDITING_PERCENT = &d;
    EDITING_PERCENT_REPR = "12.%";
    EXPECT_EQ(FORMAT_PERCENT(d, 3), "12.%");
    EXPECT_EQ(FORMAT_PERCENT(other, 3), "25%");
    EXPECT_EQ(FORMAT_PERCENT(f, 3), "50%");
    // A literal has no variable behind it, so it can't match the edited address and is formatted
    // normally.
    EXPECT_EQ(FORMAT_PERCENT(0.25, 3), "25%");
    EDITING_PERCENT = &f;
    EXPECT_EQ(FORMAT_PERCENT(f, 3), "12.%");
    EXPECT_EQ(FORMAT_PERCENT(d, 3), "25%");
    // The pointer refers to a local variable, so it must be cleared before the test ends.
    EDITING_PERCENT = nullptr;
    EDITING_PERCENT_REPR.clear();
    EXPECT_EQ(FORMAT_PERCENT(f, 3), "50%");
    EXPECT_EQ(FORMAT_PERCENT(1.0f / 3, 2), "33%");
}

TEST(FormatFloat, LargeSmallAndNonFiniteValues) {
    // What printf's %g gives, used wherever FORMAT_FLOAT is expected to fall back to general
    // notation.
    auto general = [](double v, int figs) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.*g", figs, v);
        return std::string(buf);
    };
    EXPECT_EQ(FORMAT_FLOAT(1.0e300, 3), general(1.0e300, 3));
    EXPECT_EQ(FORMAT_FLOAT(-7.25e12, 2), general(-7.25e12, 2));
    // Very small values don't go over to exponent form; they round to a plain "0". Only large and
    // non-finite values use the general format.
    EXPECT_EQ(FORMAT_FLOAT(1.0e-300, 3), "0");
    EXPECT_EQ(FORMAT_FLOAT(HUGE_VAL, 3), general(HUGE_VAL, 3));
    EXPECT_EQ(FORMAT_FLOAT(std::nan(""), 3), general(std::nan(""), 3));
    // Fixed notation down to 4 places left of the last figure, then general.
    EXPECT_EQ(FORMAT_FLOAT(12345678, 4), "12345678");
    // With 4 figures, fixed notation reaches 4 + 4 = 8 digits. 12345678 still fits; 123456789 has
    // nine and goes over to the general form.
    EXPECT_EQ(FORMAT_FLOAT(123456789, 4), general(123456789, 4));
    // Absurd figure counts stay cheap and defined.
    EXPECT_EQ(FORMAT_FLOAT(0.5, INT32_MAX), "0.5");
    // A negative figure count behaves like printf's negative precision, which counts as left out
    // and so means 6.
    EXPECT_EQ(FORMAT_FLOAT(2.5e20, INT32_MIN), general(2.5e20, 6));
    // Only the first digits are compared, since those beyond a double's precision carry no
    // meaning.
    EXPECT_EQ(FORMAT_FLOAT(1.0 / 3, 30).substr(0, 8), "0.333333");
}

TEST(Hilite, WrapsInColourMarkup) {
    EXPECT_EQ(HILITE("abc", 15), "${K15}abc${K-1}");
    EXPECT_EQ(HILITE("", 15), "${K15}${K-1}");
    // 0 is an ordinary colour number here. Only -1, the default, stands for the blinking
    // highlight.
    EXPECT_EQ(HILITE("x", 0), "${K0}x${K-1}");

    // -1 blinks between UI colours 3 and 4.
    HighlightColours colours;
    GLOBAL_TOG = 0;
    EXPECT_EQ(HILITE("x"), "${K103}x${K-1}");
    EXPECT_EQ(TICKLITE("`x`"), "${K103}x${K-1}");
    // The colour is looked up at each call, so changing GLOBAL_TOG switches the next result to
    // UILOOK[4] without any other step.
    GLOBAL_TOG = 1;
    EXPECT_EQ(HILITE("x", -1), "${K104}x${K-1}");
    EXPECT_EQ(TICKLITE("`x`", -1), "${K104}x${K-1}");
}

TEST(Seconds2Str, PatternCodes) {
    struct Case {
        int32_t sec;
        const char* pattern;
        const char* want;
    };
    // 3725 seconds are 1 hour, 2 minutes and 5 seconds. %M gives the minutes within the hour, 02,
    // while %m gives all of them, 62. Capital letters pad to two digits but don't cut, so 360000
    // seconds show 100 hours. An unknown code disappears together with its letter, and so does a
    // lone % at the end.
    const Case cases[] = {
        {3725, "%h:%M:%S", "1:02:05"}, {3725, "%H:%M", "01:02"},   {3725, "%m", "62"},
        {3725, "%s", "3725"},          {3725, "100%%", "100%"},    {3725, "%x", ""},
        {3725, "a%xb", "ab"},          {3725, "end%", "end"},      {59, "%M:%S", "00:59"},
        {360000, "%H", "100"},         {0, "%h:%M:%S", "0:00:00"}, {75, "t=%m'%S\"", "t=1'15\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SECONDS2STR(c.sec, c.pattern), c.want) << c.sec << " " << c.pattern;
}

TEST(ShortenToRight, FitsTheWidthWithAnEllipsis) {
    DefaultFont font;
    EXPECT_EQ(SHORTEN_TO_RIGHT("short", 40), "short");
    // Five letters need exactly 40 pixels, so 39 is one too few. The ellipsis takes 24, and the 15
    // left hold a single letter.
    EXPECT_EQ(SHORTEN_TO_RIGHT("short", 39), "s...");
    EXPECT_EQ(SHORTEN_TO_RIGHT("", 0), "");
    const std::string cut = SHORTEN_TO_RIGHT("a rather long caption", 100);
    // 100 - 24 leaves 76 pixels, enough for nine characters. The ninth is a space, and it is kept
    // before the ellipsis.
    EXPECT_EQ(cut, "a rather ...");
    EXPECT_LE(TEXTWIDTH(cut), 100);
    // Markup has no width: the colour tags are kept whole when they fit.
    EXPECT_EQ(SHORTEN_TO_RIGHT("${K5}abcdef${K-1}", 48), "${K5}abcdef${K-1}");
    // Eight letters need 64 pixels. Beside the ellipsis 48 - 24 = 24 are left, which is three
    // letters; the closing tag goes with the part cut off.
    EXPECT_EQ(SHORTEN_TO_RIGHT("${K5}abcdefgh${K-1}", 48), "${K5}abc...");
    // Nothing fits beside the ellipsis.
    EXPECT_EQ(SHORTEN_TO_RIGHT("abcdef", 10), "...");
}

TEST(EscapeNonprintable, EscapesWhatTheFontCannotShow) {
    struct Case {
        std::string in;
        std::string ascii, latin1;
    };
    // The codes are decimal and have three digits: byte 0x1f is \031 and 0xc8 is \200. Latin-1
    // shows the bytes from 0xa1 up as they are but still escapes 0x7f and 0xa0. Strings with a
    // zero byte in them need an explicit length, or they would end there.
    const Case cases[] = {
        {"a\\b", "a\\\\b", "a\\\\b"},
        {"line\nnext", "line\\nnext", "line\\nnext"},
        {"cr\r tab\t", "cr\\r tab\\t", "cr\\r tab\\t"},
        {std::string("\x01", 1), "\\001", "\\001"},
        {std::string("\0z", 2), "\\000z", "\\000z"},
        {"\x1f", "\\031", "\\031"},
        {"\xc8", "\\200", "\xc8"},
        {"\x7f", "\\127", "\\127"},
        {"\xa0\xa1", "\\160\\161", "\\160\xa1"},
        {"\xff", "\\255", "\xff"},
        {"plain ~text~", "plain ~text~", "plain ~text~"},
    };
    for (const Case& c : cases) {
        {
            // The braces end this object's life before the Latin-1 one is made, so that one saves
            // and later restores the font the test started with.
            FontType ascii(FTYPEASCII);
            EXPECT_EQ(ESCAPE_NONPRINTABLE_ASCII(c.in), c.ascii) << c.in;
        }
        FontType latin1(FTYPELATIN1);
        EXPECT_EQ(ESCAPE_NONPRINTABLE_ASCII(c.in), c.latin1) << c.in;
    }
}

TEST(DecodeBackslashCodes, ReversesTheEscapes) {
    FontType ascii(FTYPEASCII);
    ReportCatcher reports;
    bool warn = true;
    // The sample with two backslashes before the n must not turn into a newline: each backslash is
    // doubled, and decoding has to take them in pairs from the left. The length 4 keeps the zero
    // byte and the x after it.
    const std::string samples[] = {
        "a\\b", "line\nnext", std::string("\x01\x02\0x", 4), "\xc8\xff", "\\\\n is not a newline",
        "cr\r"};
    for (const std::string& s : samples) {
        // A fresh flag for each string, because decoding may write to it.
        bool quiet = false;
        EXPECT_EQ(DECODE_BACKSLASH_CODES(ESCAPE_NONPRINTABLE_ASCII(s), "test", quiet), s) << s;
    }
    EXPECT_EQ(reports.count(""), 0) << reports.all();

    struct Case {
        const char* in;
        std::string want;
    };
    // Raw tabs are filled with spaces up to the next multiple of four columns: "ab" gets two,
    // "abcd" four, and the two tabs after "abc" one and then four. An escaped \t stays a real tab.
    // \3a and \q don't begin a known code and are kept as written.
    const Case cases[] = {
        {"\\001", std::string("\x01", 1)},
        {"\\255", "\xff"},
        {"\\3a", "\\3a"},
        {"\\q", "\\q"},
        {"\\t\\r", "\t\r"},
        {"\tx", "    x"},
        {"ab\tx", "ab  x"},
        {"abcd\tx", "abcd    x"},
        {"abc\t\tx", "abc     x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DECODE_BACKSLASH_CODES(c.in, "test", warn), c.want) << c.in;
    // Decoding may switch the flag off, but only a cancelled warning should do that; ordinary text
    // leaves it on.
    EXPECT_TRUE(warn);
}

TEST(DecodeBackslashCodes, BogusCodesAreShownAndDropped) {
    struct Case {
        const char* in;
        std::string want;
        const char* message;
    };
    // A code above 255 is dropped whole. In "\1x" the x breaks off the number and is dropped with
    // it, which leaves "2b" from the rest. At the end of the string the message tells where
    // decoding stopped: mode 1 right after the backslash, mode 2 among the digits.
    const Case cases[] = {
        {"\\299", "",
         "menus.txt:3 Bogus backslash ascii escape code (larger than 255) in string \"\\299\""},
        {"a\\299b", "ab",
         "menus.txt:3 Bogus backslash ascii escape code (larger than 255) in string \"a\\299b\""},
        {"a\\1x2b", "a2b", "menus.txt:3 Bogus backslash ascii escape code in string \"a\\1x2b\""},
        {"end\\", "end", "menus.txt:3 Bogus backslash code (mode=1) at end of string \"end\\\""},
        {"end\\12", "end",
         "menus.txt:3 Bogus backslash code (mode=2) at end of string \"end\\12\""},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        // The messages are expected although warnings are off: the flag doesn't silence bogus
        // codes.
        bool warn = false;
        EXPECT_EQ(DECODE_BACKSLASH_CODES(c.in, "menus.txt:3", warn), c.want) << c.in;
        EXPECT_EQ(reports.logged(c.message), 1) << reports.all();
    }
}

TEST(DecodeBackslashCodes, CharactersMissingFromTheFontAreWarnedAbout) {
    ScriptedInput input;
    FontType latin1(FTYPELATIN1);
    const std::string warning =
        "songs.txt This string contains characters which apparently aren't in your font. Maybe "
        "your text editor saved the file using the wrong encoding? Expected Latin-1. (Press ESC "
        "to skip warnings)";
    {
        ReportCatcher reports;
        bool warn = true;
        // The literal is split so that the b isn't read as part of the hex escape. Byte 0x81 is
        // reported as 129, while 0xe9 is a Latin-1 letter and passes. Both bytes stay in the
        // result: the warning changes nothing in the text.
        EXPECT_EQ(DECODE_BACKSLASH_CODES("a\x81"
                                         "b\xe9",
                                         "songs.txt", warn),
                  "a\x81"
                  "b\xe9");
        EXPECT_EQ(reports.logged("decode_backslash_codes: found nonprintable char 129"), 1)
            << reports.all();
        EXPECT_EQ(reports.logged(warning), 1) << reports.all();
        // No key is held yet, so showing the warning leaves the flag on.
        EXPECT_TRUE(warn);

        // Without show_warnings only the plain log line stays.
        reports.clear();
        bool off = false;
        DECODE_BACKSLASH_CODES("\x81", "songs.txt", off);
        EXPECT_EQ(reports.logged("found nonprintable char 129"), 1);
        EXPECT_EQ(reports.logged("apparently aren't in your font"), 0);
        // A newline is printable; other control bytes are not.
        reports.clear();
        DECODE_BACKSLASH_CODES("a\nb\x05", "songs.txt", off);
        // One report for the whole string, and the next check ties it to byte 5, so the newline
        // caused none.
        EXPECT_EQ(reports.logged("found nonprintable char"), 1) << reports.all();
        EXPECT_EQ(reports.logged("found nonprintable char 5"), 1);
    }
    // Holding cancel while the warning shows stops the warnings for the file.
    input.press({scEsc});
    // The press has to take effect before the decode call, which is where the warning looks for
    // it.
    input.tick();
    ReportCatcher reports;
    bool warn = true;
    DECODE_BACKSLASH_CODES("\x90", "songs.txt", warn);
    // The flag is cleared through the reference, so a caller that passes the same variable for the
    // following strings gets no more of these warnings. The one being cancelled is still logged
    // once.
    EXPECT_FALSE(warn);
    EXPECT_EQ(reports.logged("Expected Latin-1"), 1);
}
