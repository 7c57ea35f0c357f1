// Script errors, command names and call chains: the built-in names against a
// golden list written from the names' table, "commands.bin" written from its
// byte layout, and chains of assembled scripts.
#include "script/scripterrors.h"

#include <gtest/gtest.h>

#include <sstream>

#include "script_testing.h"
#include "support/child_process.h"

namespace scripttest {
namespace {

// COMMANDNAME caches names per GAME_UNIQUE_ID: each test names its own game.
class CommandNames : public testing::Test {
  protected:
    // The serial number goes up before each test, so a name cached by an earlier test in the same
    // process is not found under this test's identity.
    void SetUp() override { GAME_UNIQUE_ID = "command-names-" + std::to_string(++serial_); }
    void TearDown() override { GAME_UNIQUE_ID = saved_id_; }
    // The "+" must follow the write: it changes the cache's key, so the next COMMANDNAME reads the
    // new file. Without it, a loop that writes several files would keep getting names from an
    // earlier one.
    void put_commands(const std::vector<uint8_t>& bytes) {
        write_file(sb.scripts_dir() + "commands.bin", bytes);
        GAME_UNIQUE_ID += "+";
    }
    ScriptSandbox sb;

  private:
    // Taken when the fixture is constructed, before SetUp replaces the identity.
    std::string saved_id_ = GAME_UNIQUE_ID;
    static inline int serial_ = 0;
};

TEST_F(CommandNames, BuiltInNamesEqualTheGoldenList) {
    TempDir dir;
    const std::string made = dir.file("command_names.txt");
    const std::string golden = QEL_TEST_SOURCE_DIR "/script/golden/command_names.txt";
    // The list is made again and compared first, so that a stale golden file stops the test before
    // COMMANDNAME is judged by it.
    ASSERT_EQ(run_tool({"python3", QEL_TEST_SOURCE_DIR "/script/golden/make_command_names.py", made}), 0)
        << "python3 is needed to write the list";
    ASSERT_EQ(read_text(made), read_text(golden)) << "the golden list differs from what its maker writes";

    std::istringstream lines(read_text(golden));
    std::string line;
    int32_t count = 0;
    while (std::getline(lines, line)) {
        // A line is an id, a space and a name. With no space, find gives npos, substr takes the
        // whole line as the id, and the name stays empty: "14" alone expects "cmd14".
        const size_t space = line.find(' ');
        const int32_t id = std::stoi(line.substr(0, space));
        const std::string name = space == std::string::npos ? "" : line.substr(space + 1);
        // Ids must run from 0 without gaps or repeats, which lets the final count stand for the
        // size of the built-in table.
        EXPECT_EQ(id, count);
        EXPECT_EQ(COMMANDNAME(id), name.empty() ? "cmd" + std::to_string(id) : name) << "id " << id;
        count++;
    }
    EXPECT_EQ(count, CMD_DEFAULT_NAME_COUNT);
    EXPECT_EQ(COMMANDNAME(14), "cmd14");
    EXPECT_EQ(COMMANDNAME(500), "cmd500");
    EXPECT_EQ(COMMANDNAME(-3), "cmd-3");
}

TEST_F(CommandNames, CommandsBinOverridesOnlyWhatItsIndexNames) {
    struct Case {
        const char* what;
        std::map<int32_t, std::string> names;
        int16_t format;
        int32_t count;
        int32_t id;
        std::string want;
    };
    // A name of length 0 still overrides, giving "" and not "wait", while an id the index leaves
    // at offset 0 falls back. Id 14 in the file with a count of 40 falls back twice: the file has
    // no name for it and neither has the built-in table, so "cmd14" results.
    const Case cases[] = {
        {"a named id wins", {{1, "hold"}}, 0, -1, 1, "hold"},
        {"a negative format is read", {{1, "hold"}}, -1, -1, 1, "hold"},
        {"length 0 names nothing", {{1, ""}}, 0, -1, 1, ""},
        {"an id past the count keeps the built-in", {{1, "hold"}}, 0, -1, 2, "waitforall"},
        {"a newer format keeps the built-in", {{1, "hold"}}, 1, -1, 1, "wait"},
        {"offset 0 keeps the built-in", {{0, "zero"}, {3, "three"}}, 0, -1, 1, "wait"},
        {"an unnamed id keeps cmd + id", {{20, "x"}}, 0, 40, 14, "cmd14"},
        {"a name of 50 bytes", {{2, std::string(50, 'n')}}, 0, -1, 2, std::string(50, 'n')},
        {"a length over 50 is cut", {{2, std::string(60, 'm')}}, 0, -1, 2, std::string(50, 'm')},
    };
    for (const Case& c : cases) {
        put_commands(commands_bin(c.names, c.format, c.count));
        EXPECT_EQ(COMMANDNAME(c.id), c.want) << c.what;
    }
}

TEST_F(CommandNames, CachedPerGameUntilTheGameIdentityChanges) {
    put_commands(commands_bin({{5, "first"}}));
    EXPECT_EQ(COMMANDNAME(5), "first");
    // Written directly and not through put_commands, so the identity stays the same and the old
    // name is still expected.
    write_file(sb.scripts_dir() + "commands.bin", commands_bin({{5, "second"}}));
    EXPECT_EQ(COMMANDNAME(5), "first") << "a cached name is not read again";
    GAME_UNIQUE_ID += "-reloaded";
    EXPECT_EQ(COMMANDNAME(5), "second");
    // A damaged file (offsets outside it, a cut-off header) reads nothing
    // outside it and keeps the built-in names.
    put_commands({0x06, 0x00});
    EXPECT_EQ(COMMANDNAME(5), "suspendnpcs");
    // The first word places the index. At -200 it lies before the start of the file, so no entry
    // can be read for id 6.
    put_commands(Bytes().s16(-200).s16(0).s16(10).data());
    EXPECT_EQ(COMMANDNAME(6), "suspendplayer");
    // Three 16-bit words fill 6 bytes, so the index starts right after them and 30000 is the entry
    // for id 0, far beyond this 8-byte file. The entry itself is readable, so the result is an
    // empty name and not the built-in one.
    put_commands(Bytes().s16(6).s16(0).s16(10).s16(30000).data());
    EXPECT_EQ(COMMANDNAME(0), "") << "a record past the end reads as length 0";
}

// ---- Chains and the running command ---------------------------------------------------------

struct Seen {
    std::string chain, trimmed, command, context;
};

class CallChains : public testing::Test {
  protected:
    void SetUp() override {
        GAME_UNIQUE_ID = "call-chains";
        // The chain and the command exist only while a script is running, so they are sampled
        // inside the hook and checked after the tick. The tests place cmdAdvance where they want a
        // sample.
        sb.command_hook = [this] {
            seen.push_back({SCRIPT_CALL_CHAIN(false), SCRIPT_CALL_CHAIN(true), CURRENT_COMMAND_NAME(),
                            INTERPRETER_CONTEXT_NAME()});
        };
    }
    void TearDown() override { GAME_UNIQUE_ID = saved_id_; }
    ScriptSandbox sb;
    std::vector<Seen> seen;

  private:
    std::string saved_id_ = GAME_UNIQUE_ID;
};

TEST_F(CallChains, OutermostCallerFirstStoppingAtTheSuspendedFibre) {
    sb.name_scripts({{1, "Outer"}, {2, "A"}, {3, "B"}, {4, "C"}});
    // Outer triggers A, which starts on top of it as a fibre of its own.
    sb.put(1, do_({cmd(cmdTrigger, {num(2)})}));
    // call() stays in the caller's fibre, unlike cmdTrigger, so the chain reaches back to A and
    // leaves out Outer, which is suspended beneath it.
    sb.put(2, do_({call(3)}));
    sb.put(3, do_({call(4)}));
    // Advancing by 0 leaves the clock alone; the command is here for its hook.
    sb.put(4, do_({cmd(cmdAdvance, {num(0)})}));
    sb.trigger(1);
    sb.tick();
    ASSERT_EQ(seen.size(), 1u) << sb.all_reports();
    EXPECT_EQ(seen[0].chain, "A -> B -> C");
    EXPECT_EQ(seen[0].trimmed, "A -> B -> C");
    EXPECT_EQ(seen[0].command, "cmd2005");
    EXPECT_EQ(seen[0].context, "cmd2005: ");
}

TEST_F(CallChains, LongChainsShowTheirLast150Characters) {
    std::vector<ScriptTableRecord> names;
    std::string want;
    for (int16_t id = 1; id <= 5; id++) {
        // Each name has 36 characters, so five names and four " -> " make 5 * 36 + 4 * 4 = 196.
        const std::string name = std::string(35, static_cast<char>('a' + id)) + std::to_string(id);
        names.push_back({id, name});
        want += (id > 1 ? " -> " : "") + name;
        sb.put(id, do_({id < 5 ? call(id + 1) : cmd(cmdAdvance, {num(0)})}));
    }
    sb.name_scripts(names);
    sb.trigger(1);
    sb.tick();
    ASSERT_EQ(seen.size(), 1u) << sb.all_reports();
    ASSERT_GT(want.size(), 150u);
    EXPECT_EQ(seen[0].chain, want);
    // Of the 196 characters the first 46 go: the first name, its arrow and 6 letters of the second
    // name. The cut may fall inside a name, and the " ..." comes on top of the 150.
    EXPECT_EQ(seen[0].trimmed, " ..." + want.substr(want.size() - 150));
}

TEST_F(CallChains, OutsideTheInterpreter) {
    EXPECT_EQ(SCRIPT_CALL_CHAIN(true), "(No scripts running)");
    EXPECT_EQ(CURRENT_COMMAND_NAME(), "(no command)");
    EXPECT_EQ(INTERPRETER_CONTEXT_NAME(), "");
    // Only the context name reports a bug when no script runs; the other two calls just return
    // their placeholder texts.
    ASSERT_EQ(sb.shown_.size(), 1u);
    EXPECT_EQ(sb.shown_[0].msg, "interpreter_context_name called outside interpreter");
    EXPECT_TRUE(sb.shown_[0].isbug);
}

TEST_F(CallChains, AMathNodeIsNoCommand) {
    // Division by zero is reported while the current node is a math node.
    static std::vector<Seen> at_report;
    // The vector is static so that the captureless hook can reach it, and so it must be emptied in
    // case the test is repeated in one process.
    at_report.clear();
    error_hooks.scripterr = [](const std::string&, int32_t) {
        at_report.push_back({"", "", CURRENT_COMMAND_NAME(), INTERPRETER_CONTEXT_NAME()});
    };
    // The command after the division shows that the script runs on past the error and that the
    // command name is available again once the math node is left.
    sb.put(1, do_({div(num(1), num(0)), cmd(cmdAdvance, {num(0)})}));
    sb.trigger(1);
    sb.tick();
    ASSERT_EQ(at_report.size(), 1u);
    EXPECT_EQ(at_report[0].command, "(no command)");
    EXPECT_EQ(at_report[0].context, "");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].command, "cmd2005");
}

// ---- Levels and the option ----------------------------------------------------------------------

TEST(ScriptErrorLevels, ShownLevelsAndTitles) {
    ScriptSandbox sb;
    GEN[genDebugMode] = 0;
    for (int32_t level = -1; level <= 9; level++)
        EXPECT_EQ(SHOULD_DISPLAY_ERROR_TO_USER(level), level >= 6) << level;
    GEN[genDebugMode] = 1;
    for (int32_t level = -1; level <= 9; level++) EXPECT_TRUE(SHOULD_DISPLAY_ERROR_TO_USER(level)) << level;

    struct Case {
        int32_t level;
        const char *inside, *outside;
    };
    const Case cases[] = {
        {0, "", ""},
        {1, "Script Diagnostic", "Diagnostic"},
        {2, "Script Warning", "Warning"},
        {3, "Script Warning", "Warning"},
        {4, "Script Error!", "Error!"},
        {6, "Script Error!", "Error!"},
        {7, "Script Error!", "Error!"},
        {8, "Impossible error/engine bug!", "Impossible error/engine bug!"},
        {12, "Impossible error/engine bug!", "Impossible error/engine bug!"},
    };
    for (const Case& c : cases) {
        INSIDEINTERPRETER = true;
        EXPECT_EQ(SCRIPTERR_TITLE(c.level), c.inside) << c.level;
        // False comes last in each round, so the global flag is left clear for later tests.
        INSIDEINTERPRETER = false;
        EXPECT_EQ(SCRIPTERR_TITLE(c.level), c.outside) << c.level;
    }
}

// The result is the number of arguments used: 2 with a number, 1 when the argument is no number
// and the level becomes 3, 0 when the option is a different one.
TEST(ScriptErrorLevels, ErrlvlOption) {
    const int32_t saved = ERR_SUPPRESS_LVL;
    struct Case {
        const char *opt, *arg;
        int32_t used, level;
    };
    const Case cases[] = {
        {"errlvl", "4", 2, 4}, {"errlvl", "", 1, 3},  {"errlvl", "x", 1, 3},
        {"errlvl", "-2", 2, -2}, {"errlvl", "07", 2, 7}, {"errlvlx", "4", 0, 99},
    };
    for (const Case& c : cases) {
        // Set again for each case, so that 99 afterwards proves the level was not touched, as with
        // "errlvlx".
        ERR_SUPPRESS_LVL = 99;
        EXPECT_EQ(ERRLVL_SETOPTION(c.opt, c.arg), c.used) << c.opt << " " << c.arg;
        EXPECT_EQ(ERR_SUPPRESS_LVL, c.level) << c.opt << " " << c.arg;
    }
    ERR_SUPPRESS_LVL = saved;
}

}  // namespace
}  // namespace scripttest
