/*
 * Writes small translation files, loads them and compares the entries of the shared TRANSLATIONS
 * table with the texts wanted. Each load replaces the table's contents, so cases in a loop do not
 * see one another's entries. Raw reads go through stored(), which tells an empty text from an
 * absent entry, while GET_TRANSLATION answers null for both. The rewriting of embed codes is held
 * against fixed results and against a second implementation built on sscanf. A ReportCatcher must
 * be created before the load whose messages it is to count.
 */
#include "gamedata/translations.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "support/fixtures.h"
#include "support/reports.h"

using namespace qeltest;

namespace {

// The scan form of "$ { X # }". A blank matches any run of white space, even none, so "${K5}" fits
// as well as "$ { K 5 }". The type is one to nine characters other than space, closing brace,
// digit and hyphen.
const std::string kPattern = "$ { %9[^ }0-9-] %d }%n";

// Loads a translation file of these lines (CR LF ends) and gives its path.
std::string load(const TempDir& dir, const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\r\n";
    const std::string path = dir.file("lang.txt");
    write_file(path, text);
    LOAD_TRANSLATIONS(path);
    return path;
}

// The stored text of the first entry under code, whether or not it is empty;
// "<absent>" when there is none.
std::string stored(const std::string& code) {
    // The null default marks an absent code; an entry with empty text still comes back as a
    // pointer.
    const auto* e = static_cast<const TRANSLATIONSTRING*>(TRANSLATIONS.GET(code, nullptr));
    return e ? e->TEXT : "<absent>";
}

// The same rewrite as the loader's, made with the C library's own sscanf on
// the pattern: the judge for texts whose numbers sscanf can hold.
std::string unescape_by_sscanf(std::string s) {
    size_t pos = 0;
    for (size_t d; (d = s.find('$', pos)) != std::string::npos;) {
        // Nine characters at most from the %9 in the pattern, plus the terminating zero.
        char type[10] = {};
        int number = 0, consumed = 0;
        std::sscanf(s.c_str() + d, kPattern.c_str(), type, &number, &consumed);
        // %n is reached only when the closing brace has matched too. The return value of sscanf
        // would not show a missing brace, as both conversions are done by then.
        if (consumed == 0) {
            // Steps over this "$" alone, so in "$${n 1}" the second "$" still gets its own try.
            pos = d + 1;
            continue;
        }
        // Type "*" with 65 gives "A", and with 300 it keeps the matched text. Other types are
        // written without blanks or plus sign: "${ab +4}" becomes "${ab4}".
        std::string rep = std::string(type) == "*"
                              ? (number >= 1 && number <= 255 ? std::string(1, char(number))
                                                              : s.substr(d, consumed))
                              : "${" + std::string(type) + std::to_string(number) + "}";
        s.replace(d, consumed, rep);
        // Goes on after the replacement, so a "$" made by "${*36}" is not taken as the start of
        // another code.
        pos = d + rep.size();
    }
    return s;
}

}  // namespace

TEST(Translations, ScanTemplate) {
    EXPECT_EQ(TRANSLATION_PRODUCE_SCAN_TEMPLATE("$ { X # }"), kPattern);
    EXPECT_EQ(TRANSLATION_PRODUCE_SCAN_TEMPLATE("#X#"), "%d%9[^ }0-9-]%d%n");
}

TEST(Translations, SingleLineEntries) {
    TempDir dir;
    struct Case {
        const char* line;
        const char* code;
        const char* want;
    };
    // Without ws one blank after the bar is dropped and further ones stay. With ws N the text
    // starts with N blanks: "WS3|x" gains three that the line does not have.
    const Case cases[] = {
        {"tb5 | word", "tb5", "word"},
        {"TB5 |  word", "tb5", " word"},
        {"tb5 ws 2 |   word", "tb5", "  word"},
        {"Tb7 WS3|x", "tb7", "   x"},
        {"   tb5 | two words   ", "tb5", "two words"},
        {"tb5 ||| word", "tb5", "word"},
        {"tb5c0 | a | b < c", "tb5c0", "a | b < c"},
        {"tb5 < a | b", "tb5", "b"},  // a "|" makes it a one-line entry
    };
    for (const Case& c : cases) {
        load(dir, {c.line});
        EXPECT_EQ(TRANSLATIONS.NUMITEMS, 1) << c.line;
        EXPECT_EQ(stored(c.code), c.want) << c.line;
    }
}

TEST(Translations, MultiLineEntries) {
    TempDir dir;
    struct Case {
        std::vector<std::string> lines;
        const char* want;
    };
    // A whole line keeps its line end, but text standing before the end token gets none: "second
    // TB5 >" adds just "second". In the ws 3 case the five blanks before "one" become three, and
    // "two" is not indented.
    const Case cases[] = {
        {{"tb5 <", "one", "two", "tb5 >"}, "one\ntwo\n"},
        {{"tb5 < first", "second TB5 >"}, "first\nsecond"},
        {{"tb5 <", "  kept as it stands  ", "# not a comment here", "", "tb5   >   "},
         "  kept as it stands  \n# not a comment here\n\n"},
        {{"tb5 ws 3 <", "     one", "two", "tb5 >"}, "   one\ntwo\n"},
        {{"tb5 ws 1 <  first", "tb5>"}, " first\n"},
        {{"tb5 <<<", "x tb5 >"}, "x"},
    };
    for (const Case& c : cases) {
        ReportCatcher reports;
        load(dir, c.lines);
        EXPECT_EQ(stored("tb5"), c.want) << c.lines[0] << " ... " << c.lines.back();
        EXPECT_EQ(reports.logged("expected to see"), 0) << reports.all();
    }
}

TEST(Translations, BadClosingLineStillCloses) {
    TempDir dir;
    ReportCatcher reports;
    // "tb6 | next" shows that the entry was closed: otherwise it would be swallowed as text. The
    // comment counts as a line, which makes the bad closing line number 4.
    const std::string path = load(dir, {"# comment", "tb5 <", "text", "tb5 ]", "tb6 | next"});
    EXPECT_EQ(stored("tb5"), "text\n");
    EXPECT_EQ(stored("tb6"), "next");
    EXPECT_EQ(reports.logged("! " + path +
                             " line 4: expected to see >, instead found (and will ignore): ]"),
              1)
        << reports.all();
}

TEST(Translations, EndOfFileBeforeTheEndToken) {
    TempDir dir;
    ReportCatcher reports;
    load(dir, {"tb5 < start", "more", "tb6 | swallowed"});
    // The last line gets no line end here, although the file itself ends with one.
    EXPECT_EQ(stored("tb5"), "start\nmore\ntb6 | swallowed");
    EXPECT_EQ(stored("tb6"), "<absent>");
    EXPECT_EQ(reports.logged("! End token 'tb5 >' is missing, hit the end of the file"), 1)
        << reports.all();
}

TEST(Translations, MalformedLinesAreLoggedAndSkipped) {
    TempDir dir;
    ReportCatcher reports;
    // A code with neither "|" nor "<" after it is malformed. Blank and comment lines are counted,
    // hence the 4 for "tb6".
    const std::string path = load(dir, {"tb5 word", "", "  # comment", "tb6", "tb7 | ok"});
    EXPECT_EQ(reports.logged("! " + path + " line 1 malformed, ignored: tb5 word"), 1)
        << reports.all();
    EXPECT_EQ(reports.logged("! " + path + " line 4 malformed, ignored: tb6"), 1) << reports.all();
    EXPECT_EQ(TRANSLATIONS.NUMITEMS, 1);
    EXPECT_EQ(stored("tb7"), "ok");
}

TEST(Translations, EmbedCodes) {
    TempDir dir;
    ReportCatcher reports;
    struct Case {
        const char* line;
        const char* want;
    };
    // In "${V-3}" the hyphen ends the type and is then read as the number's sign. "${K5" lacks its
    // brace, "${1}" has no type, and a tenth letter stands where the number should be, so these
    // stay as written.
    const Case cases[] = {
        {"tb1 | $ { K 5 }", "${K5}"},
        {"tb1 | ${*65}", "A"},
        {"tb1 | a${*65}${* 66 }b", "aABb"},
        {"tb1 | ${V-3} and ${ab +4}", "${V-3} and ${ab4}"},
        {"tb1 | $5 costs $", "$5 costs $"},
        {"tb1 | $${n 1}", "$${n1}"},
        {"tb1 | ${K5", "${K5"},
        {"tb1 | ${1}", "${1}"},
        {"tb1 | ${abcdefghij1}", "${abcdefghij1}"},  // a type of ten characters
        {"tb1 | ${abcdefghi1}", "${abcdefghi1}"},
        {"tb1 | ${*255}", "\xFF"},
    };
    for (const Case& c : cases) {
        load(dir, {c.line});
        EXPECT_EQ(stored("tb1"), c.want) << c.line;
    }
    EXPECT_EQ(reports.logged("no character"), 0) << reports.all();
}

TEST(Translations, CharacterCodesOutsideOneTo255StayAsWritten) {
    TempDir dir;
    for (const char* code : {"${*300}", "${*0}", "${* -1 }"}) {
        ReportCatcher reports;
        load(dir, {std::string("tb1 | x") + code + "y"});
        EXPECT_EQ(stored("tb1"), std::string("x") + code + "y");
        EXPECT_EQ(reports.logged("no character"), 1) << code << "\n" << reports.all();
    }
    // A number no 32-bit integer holds is no embed code at all.
    load(dir, {"tb1 | ${*99999999999} ${K4294967296}"});
    // 4294967296 is 2 to the power 32; cut to 32 bits it would be 0 and the text would turn into
    // "${K0}".
    EXPECT_EQ(stored("tb1"), "${*99999999999} ${K4294967296}");
}

TEST(Translations, UnescapeAgreesWithSscanf) {
    // The set in the pattern excludes the space but not the tab, so in "${ v\t7\n}" the type is
    // "v" with the tab. "${a 1 2}" fails because a digit stands where the brace should be.
    const char* texts[] = {
        "$ { K 5 }",
        "${*65}",
        "${ v\t7\n}",
        "$ {x 12}z${y-2}",
        "no codes",
        "$",
        "$$$$",
        "${}",
        "${K}",
        "${K 5",
        "${ *  70 }${*71}",
        "${abc+9}",
        "${a1b}",
        "${a 1 2}",
        "${*-5}",
        "pre ${*72}${*73} post",
        "${tag99}${TAG-99}",
        "${\x01\x02 3}",
        "${[x] 4}",
        "${^ 5}",
    };
    for (const char* t : texts)
        EXPECT_EQ(UNESCAPE_STR_FOR_WEB_TRANSLATION(t, kPattern, "*"), unescape_by_sscanf(t)) << t;
    // A zero byte ends a match as it ends sscanf's input.
    const std::string with_zero("${K\0 5}", 7);
    EXPECT_EQ(UNESCAPE_STR_FOR_WEB_TRANSLATION(with_zero, kPattern, "*"), with_zero);
}

TEST(Translations, TableFirstAddedWinsAndEmptyTextsAreNone) {
    TempDir dir;
    load(dir, {"tb1 | first", "TB1 | second", "tb2 |", "tb3 | third"});
    EXPECT_EQ(TRANSLATIONS.TABLESIZE, 64u);
    // The duplicate and the empty entry are stored and counted too, so "tb3" has sort order 3 and
    // the entry added later gets 4.
    EXPECT_EQ(TRANSLATIONS.NUMITEMS, 4);
    const TRANSLATIONSTRING* e = GET_TRANSLATION("tb1");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->TEXT, "first");
    EXPECT_EQ(e->SORTORDER, 0);
    EXPECT_EQ(e->DESCRIPTION, "");
    EXPECT_FALSE(e->DEDUPLICATE);
    ASSERT_NE(GET_TRANSLATION("TB3"), nullptr);
    EXPECT_EQ(GET_TRANSLATION("tb3")->SORTORDER, 3);
    EXPECT_EQ(stored("tb2"), "") << "stored";
    EXPECT_EQ(GET_TRANSLATION("tb2"), nullptr) << "but not found";
    EXPECT_EQ(GET_TRANSLATION("tb9"), nullptr);

    ReportCatcher reports;
    // An entry with empty text gives the caller's own text back, and the code is logged whether or
    // not a translation is found.
    EXPECT_EQ(TRANSLATE("Hello", "tb2"), "Hello");
    EXPECT_EQ(TRANSLATE("Hello", "tb1"), "first");
    EXPECT_EQ(reports.logged("! translate tb2"), 1) << reports.all();
    EXPECT_EQ(reports.logged("! translate tb1"), 1) << reports.all();
    EXPECT_EQ(reports.logged("! found '''first'''"), 1) << reports.all();

    ADD_TRANSLATION("MENU3", "added", "a menu caption", true);
    ASSERT_NE(GET_TRANSLATION("menu3"), nullptr);
    EXPECT_EQ(GET_TRANSLATION("menu3")->DESCRIPTION, "a menu caption");
    EXPECT_TRUE(GET_TRANSLATION("menu3")->DEDUPLICATE);
    EXPECT_EQ(GET_TRANSLATION("menu3")->SORTORDER, 4);
}

TEST(Translations, EachLoadStartsEmptyAndAMissingFileLeavesItEmpty) {
    TempDir dir;
    load(dir, {"tb1 | one"});
    ASSERT_NE(GET_TRANSLATION("tb1"), nullptr);
    ReportCatcher reports;
    LOAD_TRANSLATIONS(dir.file("absent.txt"));
    // The old entries go even though there is no file to read, and nothing is logged about it.
    EXPECT_EQ(TRANSLATIONS.NUMITEMS, 0);
    EXPECT_EQ(GET_TRANSLATION("tb1"), nullptr);
    EXPECT_TRUE(reports.quiet()) << reports.all();

    TRANSLATIONS.DESTRUCT();
    EXPECT_EQ(GET_TRANSLATION("tb1"), nullptr) << "never made";
    EXPECT_EQ(TRANSLATE("x", "tb1"), "x");
}

TEST(Translations, HugeIndentationIsHeld) {
    TempDir dir;
    ReportCatcher reports;
    load(dir, {"tb1 ws 99999999999 | x"});
    // The number exceeds 32 bits, yet the result is the limit of 1000 blanks and not a wrapped
    // count.
    EXPECT_EQ(stored("tb1"), std::string(1000, ' ') + "x");
    EXPECT_EQ(reports.logged("indentation above 1000"), 1) << reports.all();
}

TEST(Translations, TextBoxLines) {
    TEXTBOX box;
    box.TEXT.assign(8, "old");
    TEXTBOX_TRANSLATION_TO_LINES(
        box, "A translated sentence that is longer than one box line.\nSecond\n\nFourth");
    // The first piece has 36 characters and would have 41 with " than", so it breaks at that
    // blank, which is dropped. The empty line is kept, and none of the eight old lines remain.
    const std::vector<std::string> want = {"A translated sentence that is longer",
                                           "than one box line.", "Second", "", "Fourth"};
    EXPECT_EQ(box.TEXT, want);
    TEXTBOX_TRANSLATION_TO_LINES(box, "short");
    EXPECT_EQ(box.TEXT, std::vector<std::string>{"short"});
}
