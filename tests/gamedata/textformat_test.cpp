#include "gamedata/textformat.h"

#include <gtest/gtest.h>

#include "backends/input.h"
#include "gamedata/gamedata_testing.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "support/input_script.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// CURRENT_FONT of the given type for one scope.
struct FontType {
    explicit FontType(FONTTYPEENUM type) : saved(CURRENT_FONT) { CURRENT_FONT[0] = type; }
    ~FontType() { CURRENT_FONT = saved; }
    std::array<int32_t, FONT_DATA_WORDS> saved;
};

}  // namespace

TEST(Hilite, WrapsInColourMarkup) {
    EXPECT_EQ(HILITE("abc", 15), "${K15}abc${K-1}");
    EXPECT_EQ(HILITE("", 15), "${K15}${K-1}");
    EXPECT_EQ(HILITE("x", 0), "${K0}x${K-1}");

    // -1 blinks between UI colours 3 and 4.
    const PrimitiveHooks saved = primitive_hooks;
    const int32_t tog = GLOBAL_TOG;
    primitive_hooks.uicolor = [](int32_t slot) { return 100 + slot; };
    GLOBAL_TOG = 0;
    EXPECT_EQ(HILITE("x"), "${K103}x${K-1}");
    GLOBAL_TOG = 1;
    EXPECT_EQ(HILITE("x", -1), "${K104}x${K-1}");
    GLOBAL_TOG = tog;
    primitive_hooks = saved;
}

TEST(Seconds2Str, PatternCodes) {
    struct Case {
        int32_t sec;
        const char* pattern;
        const char* want;
    };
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
    EXPECT_EQ(SHORTEN_TO_RIGHT("short", 39), "s...");
    EXPECT_EQ(SHORTEN_TO_RIGHT("", 0), "");
    const std::string cut = SHORTEN_TO_RIGHT("a rather long caption", 100);
    EXPECT_EQ(cut, "a rather ...");
    EXPECT_LE(TEXTWIDTH(cut), 100);
    // Markup has no width: the colour tags are kept whole when they fit.
    EXPECT_EQ(SHORTEN_TO_RIGHT("${K5}abcdef${K-1}", 48), "${K5}abcdef${K-1}");
    EXPECT_EQ(SHORTEN_TO_RIGHT("${K5}abcdefgh${K-1}", 48), "${K5}abc...");
    // Nothing fits beside the ellipsis.
    EXPECT_EQ(SHORTEN_TO_RIGHT("abcdef", 10), "...");
}

TEST(EscapeNonprintable, EscapesWhatTheFontCannotShow) {
    struct Case {
        std::string in;
        std::string ascii, latin1;
    };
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
    const std::string samples[] = {
        "a\\b", "line\nnext", std::string("\x01\x02\0x", 4), "\xc8\xff", "\\\\n is not a newline",
        "cr\r"};
    for (const std::string& s : samples) {
        bool quiet = false;
        EXPECT_EQ(DECODE_BACKSLASH_CODES(ESCAPE_NONPRINTABLE_ASCII(s), "test", quiet), s) << s;
    }
    EXPECT_EQ(reports.count(""), 0) << reports.all();

    struct Case {
        const char* in;
        std::string want;
    };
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
    EXPECT_TRUE(warn);
}

TEST(DecodeBackslashCodes, BogusCodesAreShownAndDropped) {
    struct Case {
        const char* in;
        std::string want;
        const char* message;
    };
    const Case cases[] = {
        {"a\\299b", "ab",
         "menus.txt:3 Bogus backslash ascii escape code (larger than 255) in string \"a\\299b\""},
        {"a\\1x2b", "a2b", "menus.txt:3 Bogus backslash ascii escape code in string \"a\\1x2b\""},
        {"end\\", "end", "menus.txt:3 Bogus backslash code (mode=1) at end of string \"end\\\""},
        {"end\\12", "end",
         "menus.txt:3 Bogus backslash code (mode=2) at end of string \"end\\12\""},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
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
        EXPECT_EQ(DECODE_BACKSLASH_CODES("a\x81"
                                         "b\xe9",
                                         "songs.txt", warn),
                  "a\x81"
                  "b\xe9");
        EXPECT_EQ(reports.logged("decode_backslash_codes: found nonprintable char 129"), 1)
            << reports.all();
        EXPECT_EQ(reports.logged(warning), 1) << reports.all();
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
        EXPECT_EQ(reports.logged("found nonprintable char"), 1) << reports.all();
        EXPECT_EQ(reports.logged("found nonprintable char 5"), 1);
    }
    // Holding cancel while the warning shows stops the warnings for the file.
    input.press({scEsc});
    input.tick();
    ReportCatcher reports;
    bool warn = true;
    DECODE_BACKSLASH_CODES("\x90", "songs.txt", warn);
    EXPECT_FALSE(warn);
    EXPECT_EQ(reports.logged("Expected Latin-1"), 1);
}
