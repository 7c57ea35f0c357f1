// The script string commands, run from scripts over PLOTSTR.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "scriptcommands/scriptcommands_testing.h"
#include "support/scoped.h"

namespace cmdtest {
namespace {

// Drives the script string commands through call() and compares the answer, the text left in
// PLOTSTR and the messages gathered in reports_. Two table tests load fresh text into string 0, or
// strings 0 and 1, for each row, so no row depends on the one before it. The later tests cover
// display fields and bits, bad string ids, constants taken from a script's string table, the debug
// log and formatted text. Where an offset into a string table is passed, the same table has to go
// along with the call. Commands that have no name here are called by their bare number.
enum : int32_t {
    cmdAppendAscii = 212,
    cmdAppendNumber = 213,
    cmdCopyString = 214,
    cmdConcatenate = 215,
    cmdDeleteChar = 217,
    cmdReplaceChar = 218,
    cmdAsciiFromString = 219,
    cmdSetStringBit = 221,
    cmdGetStringBit = 222,
    cmdStringColor = 223,
    cmdStringCompare = 229,
    cmdTrace = 232,
    cmdSearchString = 238,
    cmdTrimString = 239,
    cmdSetFromTable = 251,
    cmdAppendFromTable = 252,
    cmdNumberFromString = 358,
    cmdTraceValue = 466,
    cmdStringSprintf = 565,
    cmdAssertEqual = 659,
};

class StringCommands : public CommandTest {
  protected:
    // PLOTSTR is global, so text, colours and bits set by one test would show up in the next
    // unless each entry went back to its default.
    void TearDown() override {
        for (PLOTSTRING& p : PLOTSTR) p = PLOTSTRING{};
        CommandTest::TearDown();
    }
};

// Commands that edit string 0, from its text before to its text after.
TEST_F(StringCommands, EditsOfOneString) {
    // The result column is the command's answer: the append commands answer the new length, as 4
    // for "x  7", and 0 when they refuse the character, while the delete, replace, trim and clear
    // rows answer 0 even when they changed the text.
    struct Case {
        const char* what;
        std::string before;
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string after;
    };
    // A positive width pads on the left, a negative one on the right and then with spaces even if
    // zero fill is asked for. Zeros go after the sign, so -7 at width 4 gives -007, and a width
    // never cuts a longer number. Character positions count from 1: replacing at 1 turns "abc"
    // into "Zbc". Trimming 5 characters from position 2 stops at the end and leaves "bc". With a
    // start of 5 and a length of INT_MAX the sum no longer fits in 32 bits, yet the result has to
    // be "ef".
    const Case cases[] = {
        {"appendnumber, width 3 and zero fill", "", cmdAppendNumber, {0, 7, 3, 1}, 3, "007"},
        {"appendnumber, width -3", "", cmdAppendNumber, {0, 7, -3, 0}, 3, "7  "},
        {"appendnumber, width -3 and zero fill", "", cmdAppendNumber, {0, 7, -3, 1}, 3, "7  "},
        {"appendnumber, width 3", "x", cmdAppendNumber, {0, 7, 3, 0}, 4, "x  7"},
        {"appendnumber, width 1", "", cmdAppendNumber, {0, 7, 1, 1}, 1, "7"},
        {"appendnumber, a negative number with zero fill", "", cmdAppendNumber, {0, -7, 4, 1}, 4, "-007"},
        {"appendnumber, a number wider than the width", "", cmdAppendNumber, {0, -12345, 3, 1}, 6, "-12345"},
        {"appendnumber without the optional arguments", "n", cmdAppendNumber, {0, 42}, 3, "n42"},
        {"appendascii", "ab", cmdAppendAscii, {0, 65}, 3, "abA"},
        {"appendascii 255", "", cmdAppendAscii, {0, 255}, 1, "\xff"},
        {"appendascii 256", "ab", cmdAppendAscii, {0, 256}, 0, "ab"},
        {"appendascii -1", "ab", cmdAppendAscii, {0, -1}, 0, "ab"},
        {"deletechar at 0", "abc", cmdDeleteChar, {0, 0}, 0, "abc"},
        {"deletechar at len + 1", "abc", cmdDeleteChar, {0, 4}, 0, "abc"},
        {"deletechar at 3", "abc", cmdDeleteChar, {0, 3}, 0, "ab"},
        {"replacechar with 256", "abc", cmdReplaceChar, {0, 1, 256}, 0, "abc"},
        {"replacechar at len + 1", "abc", cmdReplaceChar, {0, 4, 90}, 0, "abc"},
        {"replacechar at 1", "abc", cmdReplaceChar, {0, 1, 90}, 0, "Zbc"},
        {"trimstring 0, 2", "abc", cmdTrimString, {0, 0, 2}, 0, "ab"},
        {"trimstring 2, 5", "abc", cmdTrimString, {0, 2, 5}, 0, "bc"},
        {"trimstring from 4", "abc", cmdTrimString, {0, 4, 1}, 0, ""},
        {"trimstring of length 0", "abc", cmdTrimString, {0, 1, 0}, 0, ""},
        {"trimstring whose end passes 2^31", "abcdef", cmdTrimString, {0, 5, INT_MAX}, 0, "ef"},
        {"trimstring -1 trims spaces and keeps tabs", "  a b\t ", cmdTrimString, {0, -1, 0}, 0, "a b\t"},
        {"trimstring -1 of blanks", "   ", cmdTrimString, {0, -1, 0}, 0, ""},
        {"clearstring", "abc", 211, {0}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PLOTSTR[0].S = c.before;
        EXPECT_EQ(call(c.id, c.args), c.result);
        EXPECT_EQ(PLOTSTR[0].S, c.after);
    }
    // The character codes 256 and -1 and the positions 0 and len + 1 are ignored silently, so even
    // those rows must leave no report behind.
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

// The width is limited to 1000 in both directions, so 2000000000 gives 999 zeros and the digit.
// INT_MIN has no positive counterpart in 32 bits, so it cannot simply be negated to get a width;
// it has to come out as the digit followed by 999 spaces.
TEST_F(StringCommands, AnAppendedNumberIsPaddedToAtMostAThousandCharacters) {
    PLOTSTR[0].S = "";
    EXPECT_EQ(call(cmdAppendNumber, {0, 7, 2000000000, 1}), 1000);
    EXPECT_EQ(PLOTSTR[0].S, std::string(999, '0') + "7");
    PLOTSTR[0].S = "";
    EXPECT_EQ(call(cmdAppendNumber, {0, 7, INT_MIN, 1}), 1000);
    EXPECT_EQ(PLOTSTR[0].S, "7" + std::string(999, ' '));
}

// Commands that read strings 0 and 1.
TEST_F(StringCommands, Readings) {
    // Only the answer is compared here, not the text afterwards. That matters for the
    // concatenation row, whose 5 is the joined length of "ab" and "cde".
    struct Case {
        const char* what;
        std::string s0, s1;
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
    };
    // A search answers a position counted from 1, or 0 for no match. The start is pulled into the
    // text: in "abcb" the letter b sits at 2 and 4, so starting at -10 finds 2 and starting at 99
    // still finds 4. The byte 0xc8 must read as 200, which needs an unsigned character, since a
    // signed one would give -56. The second argument of numberfromstring is the answer for text
    // that holds no number.
    const Case cases[] = {
        {"searchstring from 3", "abcb", "b", cmdSearchString, {0, 1, 3}, 4},
        {"searchstring from -10", "abcb", "b", cmdSearchString, {0, 1, -10}, 2},
        {"searchstring from past the end", "abcb", "b", cmdSearchString, {0, 1, 99}, 4},
        {"searchstring without a match", "abcb", "bb", cmdSearchString, {0, 1, 1}, 0},
        {"searchstring in an empty string", "", "b", cmdSearchString, {0, 1, 1}, 0},
        {"asciifromstring of an empty string", "", "", cmdAsciiFromString, {0, 1}, 0},
        {"asciifromstring of a high byte", "a\xc8", "", cmdAsciiFromString, {0, 2}, 200},
        {"asciifromstring at 0", "a", "", cmdAsciiFromString, {0, 0}, 0},
        {"stringcompare of equal texts", "ab", "ab", cmdStringCompare, {0, 1}, 1},
        {"stringcompare by case", "ab", "aB", cmdStringCompare, {0, 1}, 0},
        {"concatenatestrings", "ab", "cde", cmdConcatenate, {0, 1}, 5},
        {"stringlength", "abcd", "", 216, {0}, 4},
        {"numberfromstring", " 42", "", cmdNumberFromString, {0, 9}, 42},
        {"numberfromstring's default", "x", "", cmdNumberFromString, {0, 9}, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PLOTSTR[0].S = c.s0;
        PLOTSTR[1].S = c.s1;
        EXPECT_EQ(call(c.id, c.args), c.result);
    }
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(StringCommands, DisplayFieldsAndBits) {
    // The two colours have different lower limits: -5 becomes -1 for COL but 0 for BGCOL, while
    // 300 becomes 255 for both.
    EXPECT_EQ(call(cmdStringColor, {4, 300, -5}), 0);
    EXPECT_EQ(PLOTSTR[4].COL, 255);
    EXPECT_EQ(PLOTSTR[4].BGCOL, 0);
    call(cmdStringColor, {4, -5, 300});
    EXPECT_EQ(PLOTSTR[4].COL, -1);
    EXPECT_EQ(PLOTSTR[4].BGCOL, 255);

    // Both values are stored as given, the negative one included, and are read back by two
    // separate commands.
    call(220, {4, -3, 70});
    EXPECT_EQ(call(224, {4}), -3);
    EXPECT_EQ(call(225, {4}), 70);

    // The 9 counts as on and sets bit 3, which is the value 8. Bits 16 and -1 are out of range and
    // must leave the word at 8.
    call(cmdSetStringBit, {4, 3, 9});
    call(cmdSetStringBit, {4, 16, 1});
    call(cmdSetStringBit, {4, -1, 1});
    EXPECT_EQ(PLOTSTR[4].BITS, 8);
    EXPECT_EQ(call(cmdGetStringBit, {4, 3}), 1);
    EXPECT_EQ(call(cmdGetStringBit, {4, 2}), 0);
    // Bit 16 is planted by hand to show that the query refuses the index instead of reading the
    // word, and that clearing bit 3 leaves the higher bit alone.
    PLOTSTR[4].BITS = 0x10000;
    EXPECT_EQ(call(cmdGetStringBit, {4, 16}), 0);
    call(cmdSetStringBit, {4, 3, 0});
    EXPECT_EQ(PLOTSTR[4].BITS, 0x10000);

    PLOTSTR[4].S = "hello";
    call(210, {4});
    EXPECT_EQ(GAM.SHOWSTRING, "hello");
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(StringCommands, BadStringIdsAreReportedAndChangeNothing) {
    PLOTSTR[0].S = "keep";
    struct Case {
        int32_t id;
        std::vector<int32_t> args;
        std::string report;
    };
    const Case cases[] = {
        {cmdCopyString, {100, 0}, "copystring: invalid string ID 100"},
        {cmdCopyString, {0, -1}, "copystring: invalid string ID -1"},
        {cmdConcatenate, {0, 100}, "concatenatestrings: invalid string ID 100"},
        {cmdSearchString, {100, 0, 1}, "searchstring: invalid string ID 100"},
        {cmdNumberFromString, {100, 5}, "numberfromstring: invalid string ID 100"},
        {cmdTrimString, {-5, 1, 1}, "trimstring: invalid string ID -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        // Cleared for each row so that the count below covers this call alone.
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), 0);
        // This has to be an ASSERT, because the next lines index reports_[0] and would read past
        // the end of an empty list.
        ASSERT_EQ(reports_.size(), 1u) << all_reports();
        EXPECT_EQ(reports_[0].text, c.report);
        EXPECT_EQ(reports_[0].level, 4);
        EXPECT_EQ(PLOTSTR[0].S, "keep");
    }
}

TEST_F(StringCommands, TableConstantsNameTheStatementInTheirReports) {
    const std::vector<std::string> strings = {"hello", " world"};
    EXPECT_EQ(call(cmdSetFromTable, {7, string_offset(strings, 0)}, strings), 7);
    EXPECT_EQ(call(cmdAppendFromTable, {7, string_offset(strings, 1)}, strings), 7);
    EXPECT_EQ(PLOTSTR[7].S, "hello world");
    // Nested: the id they return is the string they filled.
    GLOBAL[RESULT] = -1;
    // The inner command fills string 8 with " world" and answers 8, which the length command then
    // takes as its string id. The 6 includes the leading space.
    run({setvar(RESULT, cmd(216, {cmd(cmdSetFromTable, {num(8), num(string_offset(strings, 1))})}))}, strings);
    EXPECT_EQ(GLOBAL[RESULT], 6);
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // A refused id answers 0, which is also a valid string id, so the report is what shows the
    // failure.
    EXPECT_EQ(call(cmdSetFromTable, {100, string_offset(strings, 0)}, strings), 0);
    EXPECT_EQ(call(cmdAppendFromTable, {-1, string_offset(strings, 0)}, strings), 0);
    EXPECT_TRUE(reported(4, "$# = \"...\": invalid string ID 100")) << all_reports();
    EXPECT_TRUE(reported(4, "$# + \"...\": invalid string ID -1")) << all_reports();
}

TEST_F(StringCommands, AssertEqualWritesItsMessageOnlyWhenTheValuesDiffer) {
    const std::vector<std::string> strings = {"msg"};
    PLOTSTR[5].S = "untouched";
    // The arguments are the two values, the string that receives the message and the message's
    // offset in the table.
    EXPECT_EQ(call(cmdAssertEqual, {3, 3, 5, string_offset(strings, 0)}, strings), 0);
    EXPECT_EQ(PLOTSTR[5].S, "untouched");
    EXPECT_EQ(call(cmdAssertEqual, {3, 4, 5, string_offset(strings, 0)}, strings), 1);
    EXPECT_EQ(PLOTSTR[5].S, "msg [actual values were 3 == 4]");
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // With a bad string id the answer is 0 even though 3 and 4 differ, the same as for equal
    // values; the report tells the two apart.
    EXPECT_EQ(call(cmdAssertEqual, {3, 4, 100, string_offset(strings, 0)}, strings), 0);
    EXPECT_TRUE(reported(4, "assert expression string: invalid string ID 100")) << all_reports();
}

TEST_F(StringCommands, TracesGoToTheDebugLog) {
    const std::vector<std::string> strings = {"a", "b"};
    const int32_t a = string_offset(strings, 0), b = string_offset(strings, 1);
    PLOTSTR[2].S = "plain";
    call(cmdTrace, {2});
    call(cmdTraceValue, {a, 1, b, 2}, strings);
    // Names and values alternate, so an odd count leaves the last name without a value. It is
    // still logged, with nothing after the equals sign.
    call(cmdTraceValue, {a, 1, b}, strings);
    EXPECT_TRUE(logged(m.log, "TRACE: plain"));
    EXPECT_TRUE(logged(m.log, "TRACE: a = 1, b = 2\r\n")) << m.log.log();
    EXPECT_TRUE(logged(m.log, "TRACE: a = 1, b = \r\n")) << m.log.log();
}

TEST_F(StringCommands, SprintfChecksBothIdsAndItsStringCodes) {
    CompiledScripts scripts;
    scripts.command_names = {{cmdStringSprintf, "stringsprintf"}};
    install(scripts);
    PLOTSTR[1].S = "%d-%s!";
    PLOTSTR[2].S = "yo";
    // After the destination and the format string come the values. %d takes 5 as a number, while
    // %s takes 2 as a string id and inserts "yo".
    EXPECT_EQ(call(cmdStringSprintf, {3, 1, 5, 2}), 3);
    EXPECT_EQ(PLOTSTR[3].S, "5-yo!");
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // A bad id behind %s drops out as empty text and is reported, but the rest is still formatted
    // and the destination id is still the answer.
    EXPECT_EQ(call(cmdStringSprintf, {3, 1, 5, 100}), 3);
    EXPECT_EQ(PLOTSTR[3].S, "5-!");
    EXPECT_TRUE(reported(5, "stringsprintf: invalid string ID 100")) << all_reports();
    reports_.clear();
    EXPECT_EQ(call(cmdStringSprintf, {100, 1, 5, 2}), 0);
    EXPECT_EQ(call(cmdStringSprintf, {3, 100, 5, 2}), 0);
    // A bad destination and a bad format give the same message, so the count is needed to show
    // that both calls reported.
    EXPECT_EQ(reports_.size(), 2u) << all_reports();
    EXPECT_TRUE(reported(5, "stringsprintf: invalid string ID 100")) << all_reports();
    EXPECT_EQ(PLOTSTR[3].S, "5-!");
}

}  // namespace
}  // namespace cmdtest
