/*
 * Checks the general helpers for text, numbers, captions, dates and command lines, chiefly with
 * tables in which each row holds one call and its expected result. A loop runs the rows and prints
 * the input on failure. Output variables are often filled with a marker value first, which shows
 * whether a call wrote to them or left them alone. Text positions in the searching and skipping
 * functions count from 1, with 0 for not found, while the line offsets and caption lists count
 * from 0 by default. The tests share no state and can run in any order.
 */
#include "foundation/util.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "support/fixtures.h"
#include "support/reports.h"

using namespace qeltest;

TEST(Util, PaddingFillsAndClipsByDirection) {
    struct Case {
        const char* s;
        const char* pad;
        int32_t size;
        CLIPDIR clip;
        bool left;
        const char* want;
    };
    // Clipping and padding sides are independent. CLIPLEFT cuts on the left, so "abcdef" at size 3
    // leaves "def", whichever side would be padded. CLIPNONE lets a long text through whole. A
    // negative size with clipping leaves nothing, and an empty pad text cannot fill.
    const Case cases[] = {
        {"abc", " ", 5, CLIPNONE, false, "abc  "},
        {"abcdef", " ", 3, CLIPNONE, false, "abcdef"},
        {"abcdef", " ", 3, CLIPRIGHT, false, "abc"},
        {"abcdef", " ", 3, CLIPLEFT, false, "def"},
        {"7", "0", 3, CLIPNONE, true, "007"},
        {"7", "0xyz", 3, CLIPNONE, true, "007"},  // only the first character pads
        {"abcdef", ".", 3, CLIPLEFT, true, "def"},
        {"ab", "-", 4, CLIPRIGHT, true, "--ab"},
        {"ab", "-", -2, CLIPRIGHT, false, ""},
        {"ab", "", 4, CLIPNONE, false, "ab"},
    };
    for (const Case& c : cases) {
        const std::string got = c.left ? LPAD(c.s, c.pad, c.size, c.clip) : RPAD(c.s, c.pad, c.size, c.clip);
        EXPECT_EQ(got, c.want) << c.s << " size " << c.size << " clip " << c.clip << (c.left ? " L" : " R");
    }
    // The right side is filled to the first size and then the left side to the second: "ab"
    // becomes "ab*" and then "**ab*". Only the second size clips, so in the next line "abcd" is
    // cut to 3 and not to 2.
    EXPECT_EQ(RLPAD("ab", "*", 3, 5, CLIPNONE), "**ab*");
    EXPECT_EQ(RLPAD("abcd", "*", 2, 3, CLIPLEFT), "bcd");
}

TEST(Util, SearchingFindsOverlapsAndPrefixes) {
    // The search moves on by one character after a match, so "aa" is found in "aaaa" at 1, 2 and
    // 3, and a fourth does not exist. An occurrence number of 0 or an empty search text finds
    // nothing.
    EXPECT_EQ(INSTR_NTH("aaaa", "aa", 3), 3);
    EXPECT_EQ(INSTR_NTH("aaaa", "aa", 4), 0);
    EXPECT_EQ(INSTR_NTH("abc", "b", 0), 0);
    EXPECT_EQ(INSTR_NTH("abc", "", 1), 0);
    // With a leading start position the search skips the "b" at 2 and finds the one at 5. The
    // result still counts from the start of the whole text, not from position 3.
    EXPECT_EQ(INSTR_NTH(3, "abcabc", "b", 1), 5);
    EXPECT_EQ(INSTR_NTH(7, "abcabc", "b", 1), 0);
    EXPECT_EQ(INSTR_NTH(1, "x.y.z", ".", 2), 4);

    EXPECT_EQ(LENGTH_MATCHING("abcd", "abxd"), 2);
    EXPECT_EQ(LENGTH_MATCHING("ab", "abc"), 2);
    EXPECT_EQ(LENGTH_MATCHING("Ab", "ab"), 0);

    EXPECT_TRUE(STARTS_WITH("abc", ""));
    EXPECT_TRUE(STARTS_WITH("abc", "ab"));
    EXPECT_FALSE(STARTS_WITH("ab", "abc"));
    EXPECT_TRUE(ENDS_WITH("file.rpg", ".rpg"));
    EXPECT_FALSE(ENDS_WITH("rpg", "x.rpg"));
}

TEST(Util, SkipOverCountsCopiesAndAdvances) {
    struct Case {
        const char* text;
        int32_t idx;
        const char* tok;
        int32_t maxskips;
        int32_t want_count;
        int32_t want_idx;
    };
    // From position 1, two "ab" are skipped and the index moves to 5. A limit of 0 means no limit,
    // just like -1. When the text is used up the index stands one past its end, as 4 for "aba",
    // and an index that begins beyond the end stays where it was.
    const Case cases[] = {
        {"ababx", 1, "ab", -1, 2, 5},
        {"ababx", 1, "ab", 1, 1, 3},
        {"ababx", 1, "ab", 0, 2, 5},
        {"  x", 2, " ", -1, 1, 3},
        {"x", 1, " ", -1, 0, 1},
        {"", 1, " ", -1, 0, 1},
        {"aaa", 9, "a", -1, 0, 9},
        {"aba", 1, "aba", -1, 1, 4},
    };
    for (const Case& c : cases) {
        int32_t idx = c.idx;
        EXPECT_EQ(SKIP_OVER(c.text, idx, c.tok, c.maxskips), c.want_count) << c.text << " @" << c.idx;
        EXPECT_EQ(idx, c.want_idx) << c.text << " @" << c.idx;
    }
}

TEST(Util, ParseIntIsWholeTextAndRefusesOutOfRange) {
    struct Case {
        const char* in;
        bool strict;
        bool ok;
        int32_t value;
    };
    // Without strict, leading white space and leading zeros are accepted; strict refuses both.
    // Trailing characters and a plus sign are refused either way. 4294967297 is 2^32 + 1 and would
    // turn into 1 if it were cut to 32 bits, so it must be refused. The longest number exceeds
    // even 64 bits.
    const Case cases[] = {
        {" 42", false, true, 42},
        {" 42", true, false, 0},
        {"\t\n\v\f\r7", false, true, 7},
        {"42 ", false, false, 0},
        {"42 ", true, false, 0},
        {"007", false, true, 7},
        {"007", true, false, 0},
        {"0", true, true, 0},
        {"-0", true, true, 0},
        {"-007", true, false, 0},
        {"-12", true, true, -12},
        {" -5", false, true, -5},
        {"+5", false, false, 0},
        {"-", false, false, 0},
        {"", false, false, 0},
        {"   ", false, false, 0},
        {"1x", false, false, 0},
        {"- 1", false, false, 0},
        {"2147483647", true, true, 2147483647},
        {"-2147483648", true, true, INT32_MIN},
        {"2147483648", true, false, 0},
        {"-2147483649", true, false, 0},
        {"4294967297", false, false, 0},
        {"99999999999999999999999", false, false, 0},
    };
    for (const Case& c : cases) {
        // A refused text must leave the caller's value alone, so the marker 12345 has to survive.
        int32_t ret = 12345;
        EXPECT_EQ(PARSE_INT(c.in, &ret, c.strict), c.ok) << '"' << c.in << "\" strict " << c.strict;
        EXPECT_EQ(ret, c.ok ? c.value : 12345) << '"' << c.in << "\" strict " << c.strict;
    }
    // A null text is refused, and the result pointer may be null when the caller wants just the
    // verdict.
    EXPECT_FALSE(PARSE_INT(static_cast<const char*>(nullptr), nullptr, false));
    EXPECT_TRUE(PARSE_INT("5", nullptr, true));

    // Callers fall back to their default on anything that is not a plain integer.
    EXPECT_EQ(STR2INT("4294967297", -3), -3);
    EXPECT_EQ(STR2INT(" 17", -3), 17);
    EXPECT_EQ(STR2INT(" 17", -3, true), -3);
}

TEST(Util, SplitStrIntTakesUpToFourLetters) {
    struct Case {
        const char* in;
        bool ok;
        const char* action;
        int32_t arg;
    };
    // After at most four letters the rest must be a strict integer, so "tag05" fails on its
    // leading zero. In "abcde5" the letters stop at "abcd" and "e5" is no number. The letters are
    // stored even when the number fails, but the number is written only on success. Without a
    // leading letter neither changes.
    const Case cases[] = {
        {"tag5", true, "tag", 5},
        {"abcd-12", true, "abcd", -12},
        {"abcde5", false, "abcd", 99},
        {"5", false, "untouched", 99},
        {"tag", false, "tag", 99},
        {"tag05", false, "tag", 99},
        {"x 5", false, "x", 99},
    };
    for (const Case& c : cases) {
        std::string action = "untouched";
        int32_t arg = 99;
        EXPECT_EQ(SPLIT_STR_INT(c.in, action, &arg), c.ok) << c.in;
        EXPECT_EQ(action, c.action) << c.in;
        EXPECT_EQ(arg, c.arg) << c.in;
    }
    std::string action = "untouched";
    EXPECT_FALSE(SPLIT_STR_INT(nullptr, action, nullptr));
    EXPECT_EQ(action, "untouched");
}

TEST(Util, Str2BoolWordsNumbersAndDefault) {
    struct Case {
        const char* in;
        int32_t want;
    };
    // Surrounding blanks and letter case do not matter. Besides the words, a whole integer counts,
    // with every nonzero value tested here giving YES. Anything else falls back to the caller's
    // default, here 7; this includes "1.5" and the short form "y".
    const Case cases[] = {
        {" On ", YES}, {"TRUE", YES}, {"yes", YES}, {"off", NO}, {"False", NO}, {" no", NO},
        {"0", NO},     {"2", YES},    {"-1", YES},  {" 0 ", NO}, {"maybe", 7},  {"", 7},
        {"   ", 7},    {"1.5", 7},    {"y", 7},
    };
    for (const Case& c : cases) EXPECT_EQ(STR2BOOL(c.in, 7), c.want) << '"' << c.in << '"';
}

TEST(Util, ReplaceNeverMatchesItsOwnReplacement) {
    struct Case {
        const char* buffer;
        const char* what;
        const char* with;
        int32_t maxtimes;
        bool ci;
        const char* want;
        int32_t count;
    };
    // The scan goes on behind the inserted text, so turning "a" into "aa" ends after 3
    // replacements with six letters instead of running forever. A limit of -1 means none, while 0
    // forbids replacing. The count is of replacements made, even if the text ends up the same, as
    // in "xAx".
    const Case cases[] = {
        {"aaa", "a", "aa", -1, false, "aaaaaa", 3},
        {"aaa", "a", "aa", 0, false, "aaa", 0},
        {"aaa", "a", "b", 2, false, "bba", 2},
        {"a\nb\n", "\n", "\r\n", -1, false, "a\r\nb\r\n", 2},
        {"Hello hello", "HELLO", "bye", -1, true, "bye bye", 2},
        {"Hello hello", "HELLO", "bye", -1, false, "Hello hello", 0},
        {"abc", "", "x", -1, false, "abc", 0},
        {"xAx", "a", "A", -1, true, "xAx", 1},
        {"AAA", "aa", "b", -1, true, "bA", 1},
    };
    for (const Case& c : cases) {
        std::string buffer = c.buffer;
        EXPECT_EQ(REPLACESTR(buffer, c.what, c.with, c.maxtimes, c.ci), c.count) << c.buffer << " / " << c.what;
        EXPECT_EQ(buffer, c.want) << c.buffer << " / " << c.what;
    }

    // The callback sees each match as written in the buffer.
    std::string buffer = "Tag tAG";
    std::vector<std::string> seen;
    // The vector reaches the callback through the untyped argument, so the cast must name the very
    // type whose address is passed below.
    const ReplaceFunc record = [](const std::string& matched, void* arg) {
        static_cast<std::vector<std::string>*>(arg)->push_back(matched);
        return std::string("[") + matched + "]";
    };
    EXPECT_EQ(REPLACESTR(buffer, "tag", record, &seen, -1, true), 2);
    EXPECT_EQ(buffer, "[Tag] [tAG]");
    EXPECT_EQ(seen, (std::vector<std::string>{"Tag", "tAG"}));
}

TEST(Util, RewritingFilters) {
    // Both "\r\n" and a lone "\n" count as one line end, but a lone "\r" is ordinary text. In
    // "a\r\r\nb" the first "\r" therefore stays and the pair after it becomes the new separator.
    EXPECT_EQ(NORMALIZE_NEWLINES("a\r\nb\nc\r", "\r\n"), "a\r\nb\r\nc\r");
    EXPECT_EQ(NORMALIZE_NEWLINES("a\r\nb\nc\r", "\n"), "a\nb\nc\r");
    EXPECT_EQ(NORMALIZE_NEWLINES("a\r\r\nb", "|"), "a\r|b");
    EXPECT_EQ(EXCLUDE("a-b_c", "-_"), "abc");
    EXPECT_EQ(EXCLUSIVE("a1b22c", "0123456789"), "122");
    // The list of characters to escape includes the backslash itself; otherwise an original
    // backslash could not be told from an added one.
    EXPECT_EQ(ESCAPE_STRING("say \"hi\"\\", "\"\\"), "say \\\"hi\\\"\\\\");
    EXPECT_EQ(TITLECASE("hELLO wORLD"), "Hello world");
    EXPECT_EQ(TITLECASE(""), "");
    EXPECT_EQ(TITLECASE("\xE9t\xC9"), "\xE9t\xC9");  // only ASCII letters change case
    EXPECT_EQ(ROTASCII("az", 1), "b{");
    // Bytes wrap at 256 and not within the alphabet: 255 + 2 is 257, which leaves 1. INT32_MIN is
    // a multiple of 256, so shifting by it changes nothing.
    EXPECT_EQ(ROTASCII("\xFF", 2), std::string("\x01"));
    EXPECT_EQ(ROTASCII("b", -1), "a");
    EXPECT_EQ(ROTASCII("b", INT32_MIN), "b");
}

TEST(Util, CaptionsShowNumberOrWord) {
    EXPECT_EQ(ZERO_DEFAULT(0, "none"), "none");
    EXPECT_EQ(ZERO_DEFAULT(-5, "none"), "-5");
    // The last argument is the number that shows the word, so here 0 is printed as a number.
    EXPECT_EQ(DEFAULTINT(-1, "default", -1), "default");
    EXPECT_EQ(DEFAULTINT(0, "default", -1), "0");
    EXPECT_EQ(BLANK_DEFAULT("", "(blank)"), "(blank)");
    EXPECT_EQ(BLANK_DEFAULT("x", "(blank)"), "x");
    EXPECT_EQ(SIGN_STRING(-3, "neg", "zero", "pos"), "neg");
    EXPECT_EQ(SIGN_STRING(0, "neg", "zero", "pos"), "zero");
    EXPECT_EQ(SIGN_STRING(9, "neg", "zero", "pos"), "pos");

    const std::vector<std::string> five = {"a", "b", "c", "d", "e"};
    // Outside the list, SAFE_CAPTION names the kind and the number, while CAPTION_OR_INT gives
    // just the number.
    EXPECT_EQ(SAFE_CAPTION(five, 7, "filetype"), "Invalid filetype 7");
    EXPECT_EQ(SAFE_CAPTION(five, -1, "filetype"), "Invalid filetype -1");
    EXPECT_EQ(SAFE_CAPTION(five, 4, "filetype"), "e");
    EXPECT_EQ(CAPTION_OR_INT(five, 0), "a");
    EXPECT_EQ(CAPTION_OR_INT(five, 5), "5");
    EXPECT_EQ(CAPTION_OR_INT(five, INT32_MIN), "-2147483648");
    // An array whose first element is index -1.
    EXPECT_EQ(CAPTION_OR_INT(five, -1, -1), "a");
    // With a base of -1 the five elements have the indexes -1 to 3. So 3 is the last, "e", and 4
    // is already outside.
    EXPECT_EQ(CAPTION_OR_INT(five, 4, -1), "4");
    EXPECT_EQ(SAFE_CAPTION(five, 3, "x", -1), "e");

    // A null entry within the array is a valid index with an empty caption; only index 3, past the
    // three entries, is invalid.
    const char* const names[] = {"nonexistent", "a file", nullptr};
    EXPECT_EQ(SAFE_CAPTIONZ(names, 1, "filetype"), "a file");
    EXPECT_EQ(SAFE_CAPTIONZ(names, 2, "filetype"), "");
    EXPECT_EQ(SAFE_CAPTIONZ(names, 3, "filetype"), "Invalid filetype 3");
}

TEST(Util, WordwrapBreaksAtSpacesOrCutsHard) {
    struct Case {
        const char* in;
        int32_t wid;
        const char* want;
    };
    // The space at a break is replaced by the line end and not kept, so "one two three" at width 7
    // breaks right after "two". A line end already in the text starts the count again: after "ab"
    // the rest is cut into "cdef" and "gh". Words longer than the width are cut at it.
    const Case cases[] = {
        {"aaaa bbbb", 4, "aaaa\nbbbb"},
        {"abcdefghij", 4, "abcd\nefgh\nij"},
        {"abcd", 4, "abcd"},
        {"", 3, ""},
        {"ab\ncdefgh", 4, "ab\ncdef\ngh"},
        {"one two three", 7, "one two\nthree"},
        {"a bcdefgh", 6, "a bcde\nfgh"},   // the space lies before half the width: cut hard
        {"abcdefgh ", 4, "abcd\nefgh\n"},  // ends exactly at a break
        {"ab cd", 1, "a\nb\nc\nd"},
    };
    for (const Case& c : cases) EXPECT_EQ(WORDWRAP(c.in, c.wid), c.want) << c.in << " / " << c.wid;
    EXPECT_EQ(WORDWRAP("aaaa bbbb", 4, "|"), "aaaa|bbbb");
    // A width below 1 could never consume the text.
    EXPECT_EQ(WORDWRAP("abcdef", 0), "abcdef");
}

TEST(Util, SplitKeepsEmptyPiecesAndLinePositionsRecoverOffsets) {
    struct Case {
        const char* in;
        const char* sep;
        std::vector<std::string> want;
    };
    // There is one piece more than there are separators, so "a,,b," with three commas gives four
    // pieces and an empty text gives one empty piece.
    const std::vector<Case> cases = {
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"", ",", {""}},
        {"abc", ",", {"abc"}},
        {",", ",", {"", ""}},
        {"l1\nl2", "\n", {"l1", "l2"}},
    };
    for (const Case& c : cases) {
        // The old entry must be gone afterwards: the function replaces the contents of the list
        // and does not append.
        std::vector<std::string> got = {"stale"};
        SPLIT(c.in, got, c.sep);
        EXPECT_EQ(got, c.want) << '"' << c.in << '"';
    }

    // Wrapping removes the space at 7 and splitting removes the line end at 13. The lines
    // themselves no longer tell where they began, so the positions 8 and 14 have to be found again
    // in the original text.
    const std::string text = "one two three\nfour";
    std::vector<std::string> lines;
    SPLIT(WORDWRAP(text, 8), lines, "\n");
    ASSERT_EQ(lines, (std::vector<std::string>{"one two", "three", "four"}));
    std::vector<int32_t> starts;
    SPLIT_LINE_POSITIONS(text, lines, starts, "\n");
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 8, 14}));
    for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(text.compare(starts[i], lines[i].size(), lines[i]), 0);

    // Lines from another text: the offsets computed so far stay.
    SPLIT_LINE_POSITIONS("one", lines, starts, "\n");
    // The 8 and 14 from the previous call must not survive. The list still has one entry per line,
    // though "one two" does not occur in "one".
    EXPECT_EQ(starts, (std::vector<int32_t>{0, 0, 0}));
}

TEST(Util, DaysSinceDatestrCountsLocalDays) {
    // A day some weeks back, written from the local calendar.
    const std::time_t now = std::time(nullptr);
    // Forty days of 86400 seconds. If midnight passes between reading the clock and the call, the
    // answer is 41, so both are accepted. For the same reason the future date below may give -29
    // instead of -30.
    std::time_t then = now - 40 * 86400;
    std::tm local{};
    localtime_r(&then, &local);
    char buf[16];
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    const int32_t days = DAYS_SINCE_DATESTR(buf);
    EXPECT_TRUE(days == 40 || days == 41) << buf << " gave " << days;

    std::time_t ahead = now + 30 * 86400;
    localtime_r(&ahead, &local);
    std::strftime(buf, sizeof buf, "%Y-%m-%d", &local);
    const int32_t future = DAYS_SINCE_DATESTR(buf);
    EXPECT_TRUE(future == -30 || future == -29) << buf << " gave " << future;

    // A date without two-digit months is not read. The answer 0 is the same as for today, so
    // callers cannot tell a bad date from the current day.
    EXPECT_EQ(DAYS_SINCE_DATESTR("2019-4-11"), 0);
    EXPECT_EQ(DAYS_SINCE_DATESTR(""), 0);
}

TEST(Util, FormatDurationRollsOverMinutesAndHours) {
    struct Case {
        double length;
        int32_t places;
        const char* want;
    };
    // The length is rounded to the wanted places before it is split up: 59.97 becomes 60.0 and so
    // "1m00.0s", not "60.0s". 3725 is one hour, two minutes and 5 seconds. Seconds get two digits
    // once minutes are shown, but minutes are not padded.
    const Case cases[] = {
        {75.5, 1, "1m15.5s"}, {59.97, 1, "1m00.0s"}, {3725, 0, "1h2m05s"}, {4.25, 2, "4.25s"},
        {0, 0, "0s"},         {59.4, 0, "59s"},      {59.6, 0, "1m00s"},   {3600, 1, "1h0m00.0s"},
        {61, 3, "1m01.000s"},
    };
    for (const Case& c : cases) EXPECT_EQ(FORMAT_DURATION(c.length, c.places), c.want) << c.length;
}

TEST(Util, CommandLineArgsReadFileThenKeepEveryWord) {
    TempDir dir;
    const std::string args_file = dir.file("qelmarin_arguments.txt");
    // Each line is one word, even with spaces in it or when empty, and the "\r" of a Windows line
    // end is removed. The final line end does not add another empty word.
    write_file(args_file, std::string_view("-log\r\n/logs\n\nlast line with spaces\n"));
    const char* argv[] = {"qelmarin", "game.rpg", "", "-w", nullptr};

    std::vector<std::string> words = {"kept"};
    // Words are appended to what the list already holds, first those from the file and then the
    // real ones. The program name in argv[0] is skipped, and an empty argument is kept.
    GET_COMMANDLINE_ARGS(words, args_file, 4, argv);
    EXPECT_EQ(words,
              (std::vector<std::string>{"kept", "-log", "/logs", "", "last line with spaces", "game.rpg", "", "-w"}));

    // A missing file or no file at all adds only the real words, quietly.
    for (const std::string& none : {dir.file("missing.txt"), std::string()}) {
        ReportCatcher reports;
        std::vector<std::string> only;
        GET_COMMANDLINE_ARGS(only, none, 4, argv);
        EXPECT_EQ(only, (std::vector<std::string>{"game.rpg", "", "-w"})) << none;
        EXPECT_TRUE(reports.quiet()) << reports.all();
    }
}

TEST(Util, AnArgumentsFileThatCannotBeReadIsReported) {
    // It exists, so someone meant it: the line reader says why it gave nothing.
    TempDir dir;
    const std::string folder = dir.file("qelmarin_arguments.txt");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.file("fifo_arguments.txt");
    // Opening a fifo for reading normally waits until someone writes to it. With no writer here,
    // such a wait would hang the test, so the reader has to refuse the fifo without blocking.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const char* argv[] = {"qelmarin", "game.rpg", nullptr};
    for (const std::string& unreadable : {folder, fifo}) {
        ReportCatcher reports;
        std::vector<std::string> words;
        GET_COMMANDLINE_ARGS(words, unreadable, 2, argv);
        EXPECT_EQ(words, (std::vector<std::string>{"game.rpg"})) << unreadable;
        // The failure is logged exactly once and the announcement of extra arguments does not
        // appear, but the real command line is still taken over.
        EXPECT_EQ(reports.logged("ERROR: lines_from_file: Couldn't open " + unreadable), 1) << reports.all();
        EXPECT_EQ(reports.logged("Reading additional commandline arguments"), 0) << reports.all();
    }
}

TEST(Util, ZeroTerminatedConversions) {
    char* copy = COPY_ZSTRING("abc");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    free(copy);
    // A null text also gives an allocated, empty copy, so the caller can use and free() the result
    // without a special case.
    copy = COPY_ZSTRING(nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "");
    free(copy);

    // The length decides and not the first zero byte, so all three bytes arrive. A null pointer
    // gives an empty string even though the length says 3.
    const char blob[] = {'a', '\0', 'b'};
    EXPECT_EQ(BLOB_TO_STRING(blob, 3), std::string("a\0b", 3));
    EXPECT_EQ(BLOB_TO_STRING(nullptr, 3), "");
    const std::string empty;
    EXPECT_STREQ(CSTRING(empty), "");
}
