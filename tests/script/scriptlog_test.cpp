// The script trigger log: its header, the entries of queued, started,
// waiting, interrupting and finished scripts, the tick lines and their
// repeated wait messages, the files that cannot be opened, and the option and
// debug key that switch it.
#include <gtest/gtest.h>

#include <filesystem>

#include "foundation/cmdline.h"
#include "graphics/allmodex.h"
#include "script_tools_testing.h"

namespace scripttest {
namespace {

// The lines written after the header.
std::vector<std::string> body_lines(const std::string& text, const std::string& header) {
    EXPECT_EQ(text.substr(0, header.size()), header);
    return log_lines(text.size() > header.size() ? text.substr(header.size()) : "");
}

struct NotificationCapture {
    NotificationCapture() {
        shown.clear();
        error_hooks.notification = [](const std::string& msg, bool) {
            shown.push_back(msg);
            return 0;
        };
    }
    static inline std::vector<std::string> shown;
};

TEST(ScriptTriggerLog, HeaderIsSixteenLinesWithTheDateAndTitle) {
    ToolsSandbox sb;
    START_SCRIPT_TRIGGER_LOG();
    EXPECT_TRUE(SCRIPT_LOG.ENABLED);
    const std::string text = sb.log_text();
    EXPECT_EQ(text, golden_crlf("script_log_header.txt"));
    const std::vector<std::string> lines = log_lines(text);
    ASSERT_EQ(lines.size(), 16u);
    EXPECT_EQ(lines[0], "Script trigger log for Test Game, 03-07-2024 09:05:01");
    // A game without a title is named by its file.
    ToolsSandbox::title = "";
    SOURCERPG = "/somewhere/quest.rpg";
    START_SCRIPT_TRIGGER_LOG();
    EXPECT_EQ(log_lines(sb.log_text())[0], "Script trigger log for quest.rpg, 03-07-2024 09:05:01");
    EXPECT_EQ(log_lines(sb.log_text()).size(), 16u) << "a new start begins a new file";
}

TEST(ScriptTriggerLog, EntriesOfATickByTickRun) {
    ToolsSandbox sb;
    sb.name_scripts({{1, "alpha"}, {2, "beta"}, {3, "gamma"}, {4, "delta"}, {5, "epsilon"}});
    sb.put(1, do_({}));
    sb.put(2, do_({}), 1, 1);
    sb.put(3, do_({wait(3)}));
    sb.put(4, do_({cmd(cmdTrigger, {num(5), num(7)})}));
    sb.put(5, do_({}), 1, 1);
    START_SCRIPT_TRIGGER_LOG();
    const std::string header = sb.log_text();

    sb.trigger_map(3);
    for (int i = 0; i < 4; i++) sb.main_tick();  // ticks 0-3: gamma waits, then ends
    sb.trigger_map(1);
    sb.trigger_map(2, {{"x", 5}});
    sb.main_tick();  // tick 4
    TRIGGER_SCRIPT(4, 0, false, "map", "npc 3", MAINFIBREGROUP);
    sb.main_tick();  // tick 5: delta's command triggers epsilon, which interrupts it
    sb.main_tick();  // tick 6: nothing happens, nothing is written
    SCRIPT_LOG_RESETGAME();

    EXPECT_EQ(body_lines(sb.log_text(), header), golden_lines("script_log_entries.txt"));
    EXPECT_EQ(SCRIPT_LOG.TICK, 0);
    EXPECT_EQ(SCRIPT_LOG.WAIT_MSG_REPEATS, 0);
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptTriggerLog, AQueuedPairAsTheLinesRead) {
    ToolsSandbox sb;
    sb.name_scripts({{1, "alpha"}, {2, "beta"}});
    sb.put(1, do_({}));
    sb.put(2, do_({}), 1, 1);
    START_SCRIPT_TRIGGER_LOG();
    const std::string header = sb.log_text();
    sb.trigger_map(1);
    sb.trigger_map(2, {{"x", 5}});
    sb.main_tick();
    EXPECT_EQ(sb.log_text(), header + "\r\n           +alpha() map script (queued)"
                                      "\r\n           : +beta(x=5) map script ... finished"
                                      "\r\n           *alpha started ... finished"
                                      "\r\ntick 0     ");
}

TEST(ScriptTriggerLog, TheProfilerAddsTheRunTimeToFinishedLines) {
    ToolsSandbox sb;
    sb.name_scripts({{1, "slow"}});
    sb.put(1, do_({cmd(cmdAdvance, {num(250)})}));
    SCRIPTPROFILING = true;
    START_SCRIPT_TRIGGER_LOG();
    const std::string header = sb.log_text();
    sb.trigger_map(1);
    sb.main_tick();
    EXPECT_EQ(body_lines(sb.log_text(), header),
              (std::vector<std::string>{"", "           +slow() map script ... finished  (took 250.0ms)",
                                        "tick 0     "}));
}

TEST(ScriptTriggerLog, TickLines) {
    ToolsSandbox sb;
    sb.name_scripts({{3, "gamma"}});
    START_SCRIPT_TRIGGER_LOG();
    const std::string header = sb.log_text();
    // Only the last five digits of the tick show.
    SCRIPT_LOG.TICK = 123456;
    SCRIPT_LOG_OUT("note");
    SCRIPT_LOG_TICK();
    // Nothing new: no line.
    SCRIPT_LOG_TICK();
    // A script waiting for ticks (nothing in the interpreter sets that wait).
    NOWSCRIPT = 0;
    SCRIPTINSTS[0] = SCRIPTINST{};
    SCRIPTINSTS[0].ID = 3;
    SCRIPTINSTS[0].WAITING = WAITINGONTICK;
    SCRIPTINSTS[0].WAITARG = 4;
    SCRIPT_LOG.TICK = 7;
    SCRIPT_LOG_TICK();
    NOWSCRIPT = -1;
    SCRIPTINSTS[0] = SCRIPTINST{};
    EXPECT_EQ(body_lines(sb.log_text(), header),
              (std::vector<std::string>{"note", "tick 23456 ", "tick 7          (waiting 4 ticks in gamma)"}));
}

TEST(ScriptTriggerLog, RepeatsAreCountedWhileLoggingIsOff) {
    ToolsSandbox sb;
    sb.name_scripts({{3, "gamma"}});
    sb.put(3, do_({wait(10)}));
    sb.trigger_map(3);
    sb.main_tick();  // off: the first tick of the message is counted
    START_SCRIPT_TRIGGER_LOG();
    const std::string header = sb.log_text();
    sb.main_tick();
    sb.main_tick();
    // gamma was triggered while the log was off: it has no bar.
    EXPECT_EQ(body_lines(sb.log_text(), header),
              (std::vector<std::string>{"", "tick 1          (...as above...)"}));
    // Without a running script the count stands still.
    KILLALLSCRIPTS();
    const int32_t repeats = SCRIPT_LOG.WAIT_MSG_REPEATS;
    SCRIPT_LOG_TICK();
    EXPECT_EQ(SCRIPT_LOG.WAIT_MSG_REPEATS, repeats);
}

TEST(ScriptTriggerLog, FilesThatCannotBeOpened) {
    ToolsSandbox sb;
    NotificationCapture notes;
    TempDir dir;
    const std::string folder = dir.path().string() + "/missing";
    SCRIPT_LOG.FILENAME = folder + "/script_log.txt";
    START_SCRIPT_TRIGGER_LOG();
    EXPECT_FALSE(SCRIPT_LOG.ENABLED);
    EXPECT_EQ(notes.shown, (std::vector<std::string>{"Could not open " + folder +
                                                     "/script_log.txt. Script logging disabled."}));
    // A later entry that cannot be written switches logging off silently.
    SCRIPT_LOG.FILENAME = dir.file("script_log.txt");
    START_SCRIPT_TRIGGER_LOG();
    ASSERT_TRUE(SCRIPT_LOG.ENABLED);
    std::filesystem::remove(SCRIPT_LOG.FILENAME);
    std::filesystem::create_directory(SCRIPT_LOG.FILENAME);  // not openable, even for root
    SCRIPT_LOG.OUTPUT_FLAG = false;
    SCRIPT_LOG_OUT("lost");
    EXPECT_FALSE(SCRIPT_LOG.ENABLED);
    EXPECT_FALSE(SCRIPT_LOG.OUTPUT_FLAG);
    EXPECT_EQ(notes.shown.size(), 1u);
}

TEST(ScriptTriggerLog, SwitchedByTheOptionAndTheDebugKey) {
    ToolsSandbox sb;
    EXPECT_EQ(SCRIPT_TOOLS_SETOPTION("scriptlog", "next"), 1);
    EXPECT_TRUE(SCRIPT_LOG.ENABLED);
    EXPECT_FALSE(file_exists(sb.log_file())) << "the file begins when a game is loaded";
    EXPECT_EQ(SCRIPT_TOOLS_SETOPTION("scriptlogs", ""), 0);

    toggle_script_logging();
    EXPECT_FALSE(SCRIPT_LOG.ENABLED);
    EXPECT_EQ(OVERLAY_MESSAGE, "Script logging disabled.");
    SCRIPT_LOG_OUT("not written");
    EXPECT_FALSE(file_exists(sb.log_file()));
    toggle_script_logging();
    EXPECT_TRUE(SCRIPT_LOG.ENABLED);
    EXPECT_EQ(sb.log_text(), golden_crlf("script_log_header.txt"));
    EXPECT_EQ(script_logging_menu_caption(), "Toggle script logging (Ctrl-F10)");
}

}  // namespace
}  // namespace scripttest
