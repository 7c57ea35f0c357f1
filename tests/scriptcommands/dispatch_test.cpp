// The command table: which family owns each id, the shared bodies, and the
// default body of every id that is not built.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "scriptcommands/scriptcommands_testing.h"

namespace cmdtest {
namespace {

// Checks the script command table against a text list of ids and against what the commands do when
// called. One reader turns the list into rows, and the table tests compare those rows with the
// built-in names, the registered families and the shared bodies. The later tests call commands
// through the interpreter fixture and look at results, reports and waiting. The script command
// hooks must be installed before the table is inspected.
struct IdLine {
    int32_t id = -1;
    std::string name, family, partner;
};

// Splits each line on white space into id, name, family and partner, skipping blank lines and
// those that begin with '#'. A file that cannot be opened gives an empty table, which the size
// assertion of the first test catches.
std::vector<IdLine> id_table() {
    std::ifstream in(std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/command_ids.txt");
    std::vector<IdLine> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        IdLine l;
        fields >> l.id >> l.name >> l.family >> l.partner;
        lines.push_back(l);
    }
    return lines;
}

// The families whose modules are built. Each command family that lands adds
// its name here.
const std::set<std::string> LANDED = {"frame", "strings", "screen", "input", "sound", "slicetree",
                                      "slicegeometry", "slicemotion", "spriteslices", "shapeslices",
                                      "containerslices", "party", "herostats", "spellsequip", "heropictures",
                                      "herowalking", "npcs", "npcmovement", "items", "globals", "textboxes",
                                      "menus", "system", "builtinmenus", "doors", "maptiles", "zones", "mapstate",
                                      "formations"};

TEST(CommandIdTable, HasEveryIdOnceAndTheBuiltInNames) {
    const std::vector<IdLine> table = id_table();
    // This must stop the test on a mismatch, since the loop below indexes the table by id without
    // a bounds check.
    ASSERT_EQ(table.size(), static_cast<size_t>(SCRIPT_COMMAND_COUNT));
    // The ids whose built-in name is empty; the check runs both ways, so an unlisted id must have
    // a name and a listed one must not.
    const std::set<int32_t> unnamed = {14, 36, 92, 93, 94, 117, 149, 155, 156, 189, 195, 196, 237};
    for (int32_t id = 0; id < SCRIPT_COMMAND_COUNT; id++) {
        const IdLine& l = table[id];
        SCOPED_TRACE(id);
        // Row position and id must agree, because a partner's row is found by using its id as the
        // index.
        EXPECT_EQ(l.id, id);
        if (id < CMD_DEFAULT_NAME_COUNT) {
            const std::string builtin = CMD_DEFAULT_NAMES[id];
            EXPECT_EQ(builtin.empty(), unnamed.count(id) == 1);
            if (!builtin.empty()) {
                EXPECT_EQ(l.name, builtin);
            }
        }
        if (l.partner == "unsupported") {
            EXPECT_EQ(l.family, "-");
        } else if (l.partner != "-") {
            // Here the partner is a decimal id. If row 5 named partner 9, row 9 would have to name
            // 5 and belong to the same family.
            const IdLine& other = table[std::stoi(l.partner)];
            EXPECT_EQ(other.partner, std::to_string(id)) << "a shared body is shared both ways";
            EXPECT_EQ(other.family, l.family);
        }
    }
}

TEST(CommandIdTable, RegisteredIdsAreExactlyTheLandedFamilies) {
    install_script_command_hooks();
    for (const IdLine& l : id_table()) {
        SCOPED_TRACE(std::to_string(l.id) + " " + l.name);
        const char* family = SCRIPT_COMMAND_FAMILY(l.id);
        // A landed family must own its ids with a body other than the default; ids of other
        // families must have no family and the default body, so a family registered without being
        // added to LANDED fails here.
        if (LANDED.count(l.family)) {
            ASSERT_NE(family, nullptr);
            EXPECT_EQ(std::string(family), l.family);
            EXPECT_NE(SCRIPT_COMMAND_TABLE[l.id], &SCRIPT_COMMAND_DEFAULT);
        } else {
            EXPECT_EQ(family, nullptr);
            EXPECT_EQ(SCRIPT_COMMAND_TABLE[l.id], &SCRIPT_COMMAND_DEFAULT);
        }
        if (l.partner != "-" && l.partner != "unsupported") {
            // Partners must hold the same function, not merely two that behave alike.
            EXPECT_EQ(SCRIPT_COMMAND_TABLE[l.id], SCRIPT_COMMAND_TABLE[std::stoi(l.partner)]);
        }
    }
}

TEST(CommandIdTable, ARegistrationCannotTakeAnotherFamilysId) {
    install_script_command_hooks();
    qeltest::LogSandbox log;
    std::vector<std::string> bugs;
    // The hook's lambda captures nothing, so it reaches the local list through this static
    // pointer, which needs no capture.
    static std::vector<std::string>* seen = nullptr;
    seen = &bugs;
    error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool isbug) {
        if (isbug) seen->push_back(msg);
    };
    const ScriptCommandBody before = SCRIPT_COMMAND_TABLE[210];
    // Id 210 is already held by "strings" and must keep its body, while 683 is refused with a
    // message that names no holder.
    const ScriptCommandEntry stray[] = {{210, [](int32_t) {}}, {683, [](int32_t) {}}, {14, nullptr}};
    REGISTER_SCRIPT_COMMANDS("stray", std::span<const ScriptCommandEntry>(stray, 2));
    EXPECT_EQ(SCRIPT_COMMAND_TABLE[210], before);
    EXPECT_STREQ(SCRIPT_COMMAND_FAMILY(210), "strings");
    ASSERT_EQ(bugs.size(), 2u);
    EXPECT_EQ(bugs[0], "REGISTER_SCRIPT_COMMANDS: stray registers id 210, which strings holds");
    EXPECT_EQ(bugs[1], "REGISTER_SCRIPT_COMMANDS: stray registers id 683");
    // Installing again registers the same bodies and reports nothing.
    install_script_command_hooks();
    EXPECT_EQ(bugs.size(), 2u);
}

class Dispatch : public CommandTest {};

TEST_F(Dispatch, UnsupportedAndOutOfRangeIdsReportAtLevelSevenAndGiveZero) {
    const int32_t ids[] = {14, 36, 149, 156, 471, 484, 485, 486, 561, 562, 563, 564,
                           683, -1, INT_MAX, INT_MIN};
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        // Cleared for each id so that the size of one below counts this call's report alone.
        reports_.clear();
        // A marker value: the default body must leave script globals as they were.
        GLOBAL[7] = 77;
        EXPECT_EQ(call(id, {5, 6}), 0);
        ASSERT_EQ(reports_.size(), 1u) << all_reports();
        EXPECT_EQ(reports_[0].level, 7);
        // With no name from the game, the text falls back to "cmd" and the id, so -1 reads
        // "cmd-1".
        EXPECT_EQ(reports_[0].text, "Unsupported script command " + std::to_string(id) + " cmd" +
                                        std::to_string(id) + ". Try downloading the latest version of the QELMARIN.");
        EXPECT_EQ(GLOBAL[7], 77);
    }
}

TEST_F(Dispatch, TheNameComesFromTheGamesCommandTable) {
    CompiledScripts scripts;
    scripts.command_names = {{14, "foo"}};
    install(scripts);
    EXPECT_EQ(call(14), 0);
    EXPECT_TRUE(reported(7, "Unsupported script command 14 foo. Try downloading the latest version of the QELMARIN."))
        << all_reports();
}

TEST_F(Dispatch, EveryCommandStartsFromAResultOfZero) {
    PLOTSTR[3].S = "fives";
    // Starting from -9 shows that both variables were really written. The second command runs
    // after one that answered 5, so a result not reset between commands would leave 5 in global 3
    // instead of 0.
    GLOBAL[2] = GLOBAL[3] = -9;
    // stringlength gives 5, clearstring sets no result.
    run({setvar(2, cmd(216, {num(3)})), setvar(3, cmd(211, {num(4)}))});
    EXPECT_EQ(GLOBAL[2], 5);
    EXPECT_EQ(GLOBAL[3], 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

// Compiled scripts call the pure commands without writing out where they
// stand, so none of them may wait, report or look at the interpreter: each
// answers the same flagged and unflagged, and outside any script with no
// command node to read; and none is a row of the wait processor.
TEST_F(Dispatch, PureCommandsAnswerAlikeFlaggedOrNotAndNeverWait) {
    MAPX = 37;
    MAPY = -5;
    GOLD = 1234;
    LASTSAVESLOT = 3;
    // Flags are set per id, so a repeated id would raise the list's size but not the number of
    // true flags.
    EXPECT_EQ(std::count(SCRIPT_COMMAND_PURE.begin(), SCRIPT_COMMAND_PURE.end(), true),
              static_cast<ptrdiff_t>(PURE_SCRIPT_COMMANDS.size()))
        << "an id listed twice";
    std::set<int32_t> answers;
    for (int32_t id : PURE_SCRIPT_COMMANDS) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(SCRIPT_COMMAND_PURE[size_t(id)]);
        const int32_t flagged = call(id);
        // Without the hook the interpreter has no purity flags to consult, which gives the
        // unflagged answer; the hook is put back before the next id is called.
        interpreter_hooks.script_function_pure = nullptr;
        const int32_t unflagged = call(id);
        interpreter_hooks.script_function_pure = SCRIPT_COMMAND_PURE.data();
        EXPECT_NE(flagged, NOT_RETURNED);
        EXPECT_EQ(flagged, unflagged);
        answers.insert(flagged);
        ASSERT_LT(NOWSCRIPT, 0);
        SCRIPTCOMMAND* const node = CURCMD;
        // The body is called straight from the table with no current node, so one that read its
        // arguments or position from CURCMD would fail here. The node is restored before scripts
        // run again.
        CURCMD = nullptr;
        // Cleared by hand because this direct call bypasses the interpreter, and a leftover answer
        // from the call before would hide a body that sets none.
        SCRIPTRET = 0;
        SCRIPT_COMMAND_TABLE[size_t(id)](id);
        CURCMD = node;
        EXPECT_EQ(SCRIPTRET, flagged);
        EXPECT_TRUE(reports_.empty()) << all_reports();

        // A wait on it (a script waiting in "wait", its id put in) ends at
        // once as one the wait processor has no row for.
        start_command(1, {5});
        ASSERT_FALSE(resumed());
        // Replaces the value the suspended wait stands on with the pure command's id, so the wait
        // processor meets an id it must reject with a level 8 report; the script then resumes on
        // the next tick.
        SCRIPTINSTS[NOWSCRIPT].CURVALUE = id;
        PROCESS_WAIT_CONDITIONS();
        EXPECT_TRUE(reported(8, "illegal wait substate " + std::to_string(id))) << all_reports();
        tick();
        EXPECT_TRUE(resumed());
        // Drops the expected wait report, or the check for no reports would fail on the next id.
        reports_.clear();
    }
    // The state set above reaches some of them.
    for (int32_t v : {37, -5, 1234, 3}) EXPECT_EQ(answers.count(v), 1u) << v;
}

}  // namespace
}  // namespace cmdtest
