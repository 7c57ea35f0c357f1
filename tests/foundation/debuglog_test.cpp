/*
 * Checks the debug log by running its calls in a sandbox folder and comparing the exact bytes of
 * the log, the archive and the in-memory copy. A message goes to the log file, to LOG_BUFFER while
 * remembering is on, and to an outside sink if one is set. START_NEW_DEBUG and END_DEBUG bracket a
 * phase; whether anything important was logged decides if the file outlives it, and LASTLOGFILE
 * decides if the next phase continues that file. All of this is global state, so each test begins
 * with a new LogSandbox.
 */
#include <gtest/gtest.h>

#include <thread>

#include "foundation/debuglog.h"
#include "foundation/debuglog_internal.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"

using namespace qeltest;

namespace {

// Stands before the newly archived log, even when there was no archive before. Its leading line
// end keeps it off the last line of older text.
const char kSeparator[] =
    "\r\n  +++|=========>  APPLY SWORD, CUT HERE (Please send whole sections)\r\n\r\n";
// END_DEBUG leaves this among the remembered lines when it deletes a log, so a later log shows
// that the rest of that phase is absent.
const char kEndNote[] =
    "end_debug: no debug/error messages during startup (skipping rest of startup)";

// A text of `size` bytes made of numbered lines ending in "\r\n", so that any
// cut can be checked against where lines start.
std::string numbered_lines(size_t size, const std::string& tag) {
    // The text is cut to the exact size, so its last line may lack its end. Size 0 gives an empty
    // text.
    std::string text;
    for (int n = 0; text.size() < size; n++)
        text += tag + std::to_string(n) + " ........................\r\n";
    text.resize(size);
    return text;
}

// What the archive keeps of `text` when `amount` bytes of its end are taken:
// from just after the first line feed in that stretch.
std::string tail_after_lf(const std::string& text, size_t amount) {
    // The amount must not exceed the text's size, or the unsigned subtraction wraps and substr
    // throws. With "ab\ncd\n" and 5 the stretch is "b\ncd\n" and "cd\n" is kept. With 3 the
    // stretch "cd\n" begins right at a line, yet that line is dropped too and nothing is left.
    const std::string stretch = text.substr(text.size() - amount);
    const size_t lf = stretch.find('\n');
    return lf == std::string::npos ? "" : stretch.substr(lf + 1);
}

// Shared by the tests that install the sink; each of them clears it first.
std::vector<std::string> recorded;
void record_external(const std::string& msg) {
    recorded.push_back(msg);
}

}  // namespace

TEST(DebugLog, TimestampsCountSecondsSinceStart) {
    LogSandbox box;
    struct Case {
        double seconds;
        const char* stamp;
    };
    // One decimal, padded on the left to four characters, then two spaces. Rounding may widen the
    // stamp: 99.95 becomes "100.0", one character longer than the rest of its range.
    const Case cases[] = {
        {0, " 0.0  "}, {12.5, "12.5  "}, {9.94, " 9.9  "}, {99.95, "100.0  "}, {123.44, "123.4  "}};
    for (const auto& c : cases) {
        LogSandbox::set_time(c.seconds);
        EXPECT_EQ(GET_TIMESTAMP(), c.stamp) << c.seconds;
    }
    PROGRAM_START_TIMER_SET = false;
    EXPECT_EQ(GET_TIMESTAMP(), "");
}

TEST(DebugLog, LinesCarryStampsMarksAndWindowsLineEnds) {
    LogSandbox box;
    LogSandbox::set_time(0);
    DEBUGINFO("routine");
    EXPECT_FALSE(IMPORTANTDEBUG);
    LogSandbox::set_time(12.5);
    DEBUG("important");
    EXPECT_TRUE(IMPORTANTDEBUG);
    // One call gets one stamp, however many lines it holds. The bare "\n" gains a "\r", the
    // existing "\r\n" isn't doubled, and a "\r" without a line feed is left alone.
    DEBUGINFO("two\nlines\r\nand a lone \r stays");
    EXPECT_EQ(box.log(),
              " 0.0  routine\r\n"
              "12.5  ! important\r\n"
              "12.5  two\r\nlines\r\nand a lone \r stays\r\n");
}

TEST(DebugLog, EveryMessageReachesThePlatformLogAndEarlyNotesHaveNoStamp) {
    LogSandbox box;
    recorded.clear();
    external_log_sink = record_external;
    EARLY_DEBUGINFO("early note");
    DEBUGINFO("plain");
    DEBUG("marked");
    // The sink receives the text without stamp or line end but with the "! " mark, while
    // LOG_BUFFER holds the finished lines.
    EXPECT_EQ(recorded, (std::vector<std::string>{"early note", "plain", "! marked"}));
    EXPECT_EQ(LOG_BUFFER, "early note\r\n 0.0  plain\r\n 0.0  ! marked\r\n");
}

TEST(DebugLog, RoutinePhaseLeavesNoLogAndTheNextBeginsWithItsLines) {
    LogSandbox box;
    EARLY_DEBUGINFO("crash handler note");
    START_NEW_DEBUG("Starting QELMARIN Game");
    DEBUGINFO("routine line");
    ASSERT_TRUE(file_exists(box.log_file()));
    // No DEBUG call was made in this phase, so the file is deleted and LASTLOGFILE emptied. The
    // lines live on in LOG_BUFFER, from which the next phase opens its log.
    END_DEBUG();
    EXPECT_FALSE(file_exists(box.log_file()));
    EXPECT_EQ(LASTLOGFILE, "");

    // The game's phase in the same folder: a new log that opens with the
    // remembered lines and the note END_DEBUG left.
    START_NEW_DEBUG("Loading game");
    // Switched off after the phase has begun, so the title line is still remembered. Later lines
    // go to the file alone.
    REMEMBER_DEBUG_MESSAGES = false;
    DEBUGINFO("game line");
    const std::vector<std::string> want = {"crash handler note",
                                           " 0.0   ----Starting QELMARIN Game----",
                                           " 0.0  routine line",
                                           kEndNote,
                                           "",
                                           " 0.0   ----Loading game----",
                                           " 0.0  game line"};
    EXPECT_EQ(log_lines(box.log()), want);
    // The first phase's log was already deleted when the second began, so there was nothing to
    // archive.
    EXPECT_FALSE(file_exists(box.archive_file()));
}

TEST(DebugLog, KeptPhaseIsContinuedWithoutArchivingOrRepeating) {
    LogSandbox box;
    START_NEW_DEBUG("first");
    DEBUG("worth keeping");
    // The important line keeps the file. Its flag is cleared all the same, so that the next phase
    // is judged by its own messages.
    END_DEBUG();
    ASSERT_TRUE(file_exists(box.log_file()));
    EXPECT_FALSE(IMPORTANTDEBUG);
    EXPECT_NE(LASTLOGFILE, "");

    // The log path is the one remembered in LASTLOGFILE, so the phase is added to that file.
    // Archiving would split one run in two, and replaying LOG_BUFFER would show the first lines
    // twice.
    START_NEW_DEBUG("second");
    const std::vector<std::string> want = {" 0.0   ----first----", " 0.0  ! worth keeping",
                                           " 0.0   ----second----"};
    EXPECT_EQ(log_lines(box.log()), want);
    EXPECT_FALSE(file_exists(box.archive_file()));
}

TEST(DebugLog, NewLogFileArchivesThePreviousRun) {
    LogSandbox box;
    write_file(box.log_file(), std::string_view("last run\r\n"));
    START_NEW_DEBUG("Starting QELMARIN Game");
    EXPECT_EQ(read_text(box.archive_file()), std::string(kSeparator) + "last run\r\n");
    EXPECT_EQ(box.log(), " 0.0   ----Starting QELMARIN Game----\r\n");
}

TEST(DebugLog, RememberedLinesStopNearTenThousandCharacters) {
    LogSandbox box;
    const std::string line(97, 'x');  // 105 bytes remembered with stamp and line end
    for (int i = 0; i < 200; i++) DEBUGINFO(line);
    // The limit is a threshold, not a hard maximum: the line that crosses it is still stored
    // whole. The overshoot is thus less than one line of 105 bytes, and the 21000 bytes offered
    // here are mostly left out.
    EXPECT_GE(LOG_BUFFER.size(), LOG_BUFFER_LIMIT);
    EXPECT_LT(LOG_BUFFER.size(), LOG_BUFFER_LIMIT + 105);
    EXPECT_EQ(LOG_BUFFER.size() % 105, 0u);  // only whole lines

    LOG_BUFFER.clear();
    REMEMBER_DEBUG_MESSAGES = false;
    DEBUGINFO("not remembered");
    EXPECT_EQ(LOG_BUFFER, "");
    EXPECT_NE(box.log().find("not remembered"), std::string::npos);
}

TEST(DebugLog, CapTakesWhatFitsThenNoticeOnceThenNothing) {
    LogSandbox box;
    const std::string fits = " 0.0  still taken\r\n";
    // Leaves room for exactly one line: 6 bytes of stamp, 11 of text and 2 of line end make 19.
    write_file(box.log_file(), std::string(DEBUG_LOG_CAP - fits.size(), 'a'));
    DEBUGINFO("still taken");  // ends the log exactly at the cap
    DEBUGINFO("dropped 1");
    DEBUGINFO("dropped 2");
    const std::string text = box.log();
    // The notice is written past the cap, so a full log is slightly larger than DEBUG_LOG_CAP. The
    // second dropped line must not repeat it.
    EXPECT_EQ(text.substr(DEBUG_LOG_CAP - fits.size()),
              fits + "too much debug() output, not printing any more messages\r\n");

    // A new phase archives the big log, and its fresh log takes lines again.
    START_NEW_DEBUG("after archive");
    DEBUGINFO("taken again");
    EXPECT_EQ(log_lines(box.log()).back(), " 0.0  taken again");
}

TEST(DebugLog, ALineLongerThanTheRoomLeftIsCutAtTheCap) {
    const std::string notice = "too much debug() output, not printing any more messages\r\n";
    struct Case {
        size_t before;   // bytes in the log already
        size_t line;     // characters of the one long line
        std::string tail;  // what follows the old bytes
    };
    // The cut counts the stamp as well. With 100 bytes left, 6 go to the stamp and 94 to the text;
    // with 1 left, just the stamp's first space fits. A cut line still gets its line end, so that
    // the notice starts on a line of its own. In the last case 17 bytes are left for a line of 18.
    const Case cases[] = {
        {DEBUG_LOG_CAP - 100, 50u << 20, " 0.0  " + std::string(94, 'x') + "\r\n" + notice},
        {DEBUG_LOG_CAP - 1, 10, " \r\n" + notice},
        {DEBUG_LOG_CAP, 10, notice},
        // The cut falls on the line's own line end: it is not doubled.
        {DEBUG_LOG_CAP - 17, 10, " 0.0  xxxxxxxxxx\r\n" + notice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        LogSandbox box;
        write_file(box.log_file(), std::string(c.before, 'a'));
        DEBUGINFO(std::string(c.line, 'x'));
        // A second message after the cut must add nothing, not even another notice; the size check
        // below would show it.
        DEBUGINFO("dropped");
        const std::string text = box.log();
        EXPECT_EQ(text.size(), c.before + c.tail.size());
        EXPECT_EQ(text.substr(c.before), c.tail);
    }
}

TEST(DebugLog, ArchiveKeepsTheLogsLast128KStartingAfterALineFeed) {
    LogSandbox box;
    // Longer than the 131072 bytes the archive keeps, so the cut falls inside the log and the
    // helper works out where the first whole line begins.
    const std::string log = numbered_lines(200000, "L");
    write_file(box.log_file(), log);
    ARCHIVE_LOG_FILE(box.log_file(), box.archive_file());
    const std::string archive = read_text(box.archive_file());
    const std::string kept = tail_after_lf(log, DEBUG_ARCHIVE_KEEP);
    EXPECT_EQ(archive, std::string(kSeparator) + kept);
    EXPECT_LE(kept.size(), 131072u);
    EXPECT_EQ(kept.substr(0, 1), "L");
    EXPECT_FALSE(file_exists(box.log_file()));
}

TEST(DebugLog, ArchiveKeepsTheNewestOfTheOldArchiveThenTheWholeLog) {
    LogSandbox box;
    struct Case {
        size_t archive_size, log_size;
    };
    // The log is served first and the old archive gets what is left of 131072 bytes. For 131000
    // and 1000 that is 130072 bytes of old text, less its first partial line. For 500 and 1000
    // everything would fit, yet the old text still loses its first line. A log of exactly 131072
    // bytes is kept whole and leaves no room.
    const Case cases[] = {{131000, 1000}, {500, 1000}, {5000, 131072}, {0, 10}};
    for (const auto& c : cases) {
        const std::string old = numbered_lines(c.archive_size, "A");
        const std::string log = numbered_lines(c.log_size, "L");
        write_file(box.archive_file(), old);
        write_file(box.log_file(), log);
        ARCHIVE_LOG_FILE(box.log_file(), box.archive_file());
        // The size is tested before subtracting because size_t would wrap. The separator isn't
        // counted against the budget.
        size_t keep =
            c.log_size >= 131072 ? 0 : std::min<size_t>(131072 - c.log_size, c.archive_size);
        const std::string kept = keep ? tail_after_lf(old, keep) : "";
        EXPECT_EQ(read_text(box.archive_file()), kept + kSeparator + log)
            << c.archive_size << " + " << c.log_size;
    }
}

TEST(DebugLog, ArchiveOfAStretchWithNoLineFeedKeepsNothingOfIt) {
    LogSandbox box;
    write_file(box.archive_file(), std::string(3000, 'a'));
    // The log is over the limit and has no line feed, so no line start can be found and the whole
    // stretch goes. It also uses up the room of the old archive, which leaves the separator alone.
    write_file(box.log_file(), std::string(140000, 'b'));
    ARCHIVE_LOG_FILE(box.log_file(), box.archive_file());
    EXPECT_EQ(read_text(box.archive_file()), kSeparator);
}

TEST(DebugLog, LogThatCannotBeOpenedCostsOnlyThatLine) {
    LogSandbox box;
    recorded.clear();
    external_log_sink = record_external;
    // The folder is never created, so opening the log must fail.
    LOG_DIR = box.dir().file("missing-folder") + "/";
    testing::internal::CaptureStdout();
    DEBUGINFO("lost line");
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string note = "Couldn't open debug log " + LOG_DIR + "g_debug.txt";
    EXPECT_EQ(out, note + "\n");
    // The sink gets the message first and then the note about the failure. The note isn't put in
    // LOG_BUFFER, where the lost line itself is still kept.
    EXPECT_EQ(recorded, (std::vector<std::string>{"lost line", note}));
    EXPECT_EQ(LOG_BUFFER, " 0.0  lost line\r\n");
}

TEST(DebugLog, NoFileBeforeTheFolderIsKnown) {
    LogSandbox box;
    LOG_DIR.clear();
    DEBUG("kept in memory only");
    START_NEW_DEBUG("early");
    END_DEBUG();
    // Without a folder END_DEBUG has no file to drop, so its closing note is absent from the
    // buffer.
    EXPECT_EQ(LOG_BUFFER, " 0.0  ! kept in memory only\r\n 0.0   ----early----\r\n");
    // An empty folder name joined to the file name would mean the current directory, so that is
    // where a stray log would show up.
    EXPECT_FALSE(file_exists("g_debug.txt"));
}

TEST(DebugLog, LinesFromManyThreadsNeverInterleave) {
    LogSandbox box;
    constexpr int kThreads = 8, kLines = 150;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; t++)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; i++)
                DEBUGINFO("thread " + std::to_string(t) + " line " + std::to_string(i) + " " +
                          std::string(40, static_cast<char>('a' + t)));
        });
    for (auto& th : threads) th.join();

    std::vector<int> next(kThreads, 0);
    const auto lines = log_lines(box.log());
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    for (const auto& line : lines) {
        int t = -1, i = -1;
        ASSERT_EQ(std::sscanf(line.c_str(), " 0.0  thread %d line %d", &t, &i), 2) << line;
        // Stops the test before a garbled number can be used as an index into next.
        ASSERT_TRUE(t >= 0 && t < kThreads) << line;
        EXPECT_EQ(i, next[t]++) << line;  // each thread's lines in order, none lost
        // The run of 40 letters belongs to one thread, so a line pieced together from two writers
        // would show here even if its numbers still parsed.
        EXPECT_EQ(line.substr(line.size() - 40), std::string(40, static_cast<char>('a' + t)));
    }
}

TEST(DebugLog, GamesInOtherFoldersBeginWithTheStartupLines) {
    LogSandbox box;
    TempDir game_dir;
    const std::string startup_log = box.log_file();
    const std::string game_log = game_dir.file("g_debug.txt");

    START_NEW_DEBUG("Starting QELMARIN Game");
    DEBUG("startup problem");
    // A game is chosen: the start-up phase ends, the game's folder takes the log.
    END_DEBUG();
    // Changed after END_DEBUG, so that the start-up log is closed in its own folder. The new path
    // differs from LASTLOGFILE, and the next phase therefore opens with the remembered start-up
    // lines instead of continuing a file.
    LOG_DIR = game_dir.path().string() + "/";
    START_NEW_DEBUG("Loading game.rpg");
    REMEMBER_DEBUG_MESSAGES = false;
    DEBUGINFO("playing");
    const std::vector<std::string> startup = {" 0.0   ----Starting QELMARIN Game----",
                                              " 0.0  ! startup problem"};
    EXPECT_EQ(log_lines(read_text(startup_log)), startup);  // kept where it was
    std::vector<std::string> want = startup;
    want.insert(want.end(), {"", " 0.0   ----Loading game.rpg----", " 0.0  playing"});
    EXPECT_EQ(log_lines(read_text(game_log)), want);

    // Quitting to load another game remembers again; the next game's log in
    // the first folder archives the old start-up log there.
    REMEMBER_DEBUG_MESSAGES = true;
    // Logged once remembering is on again, so the next log shows it, while "playing" from the game
    // itself appears nowhere in it.
    DEBUGINFO("...Quit the game.");
    END_DEBUG();
    EXPECT_FALSE(file_exists(game_log));  // nothing important while playing
    LOG_DIR = box.dir().path().string() + "/";
    START_NEW_DEBUG("Loading other.rpg");
    // The start-up log had stayed in the first folder because of its important line. It is no
    // longer the last log used, so the new phase archives it.
    EXPECT_NE(read_text(box.archive_file()).find("! startup problem"), std::string::npos);
    want = startup;  // with the game's title line, logged before remembering stopped
    want.insert(want.end(), {" 0.0   ----Loading game.rpg----", " 0.0  ...Quit the game.", kEndNote,
                             "", " 0.0   ----Loading other.rpg----"});
    EXPECT_EQ(log_lines(box.log()), want);
}
