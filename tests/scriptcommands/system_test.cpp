// Suspend flags, platform, script control and system commands.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "foundation/array.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "graphics/allmodex.h"
#include "support/log_sandbox.h"
#include "support/scoped.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Checks commands that act on the engine's global state: suspend bits, settings, the vehicle, save
// slots, NPC references, script calls, developer hooks and switching games. Most tests set the
// globals directly, run a command through call() and compare its answer, the globals and reports_.
// The script control tests first install two small scripts that call or are called by others.
// Starting another game uses start_command() and resumed() instead, because a successful request
// does not let the script go on. Globals such as RUNNING_AS_SLAVE and SOURCERPG are put back by
// the test that handles them.
constexpr int32_t RUNSCRIPTBYID = 176, CHECKPOINT = 516, SCRIPTERROR = 566, GETSCRIPTNAME = 567,
                  GETCALLINGSCRIPTID = 568, NEXTNPCREFERENCE = 598, EMAILSAVEGAME = 604, DEBUGMENU = 618,
                  RUNGAME = 620, GAMEEXISTS = 627, MULTDIV = 649, SETLASTSAVESLOT = 674, LASTSAVESLOT_ = 167;

class SystemCommands : public WorldTest {};

TEST_F(SystemCommands, EachSuspendCommandSetsItsBitAndItsQueryReadsIt) {
    // Holds the command ids that set, clear and read one bit, and the number of that bit in
    // GEN[genSuspendBits].
    struct Row {
        int32_t suspend, resume, query, bit;
    };
    // -1: the bit has no command of that kind; the test sets it by hand.
    const Row rows[] = {
        {6, 8, 631, 1},     {27, 65, 640, 8},   {551, 552, 637, 10}, {84, 85, 639, 7}, {415, 416, 642, 11},
        {-1, -1, 632, 0},   {-1, -1, 633, 2},   {-1, -1, 634, 3},    {-1, -1, 635, 4}, {-1, -1, 636, 5},
        {-1, -1, 638, 6},   {-1, -1, 641, 9},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.query);
        // Starting from an empty word lets the comparison below show that no other bit was
        // touched: for bit 8 the whole word must be 256.
        GEN[genSuspendBits] = 0;
        EXPECT_EQ(call(r.query), 0);
        if (r.suspend >= 0) {
            call(r.suspend);
        } else {
            SETBIT(GEN, genSuspendBits, r.bit, 1);
        }
        EXPECT_EQ(GEN[genSuspendBits], 1 << r.bit);
        EXPECT_EQ(call(r.query), 1);
        if (r.resume >= 0) {
            call(r.resume);
            EXPECT_EQ(GEN[genSuspendBits], 0);
            EXPECT_EQ(call(r.query), 0);
        }
    }
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(SystemCommands, PlatformScreenSpeedAndBattlePauseSettings) {
    GEN[genResolutionX] = 640;
    GEN[genResolutionY] = 360;
    // Pairs of command id and expected answer. Commands 643 and 644 give back the resolution
    // stored just above, so that has to be set first.
    const std::pair<int32_t, int32_t> answers[] = {{554, 0}, {555, 0}, {600, 0}, {643, 640}, {644, 360},
                                                   {553, 1}, {595, 1}, {596, 0}, {597, 0}};
    for (const auto& [id, value] : answers) EXPECT_EQ(call(id), value) << id;
    call(648);
    EXPECT_FALSE(USE_SPEED_CONTROL);
    call(647);
    EXPECT_TRUE(USE_SPEED_CONTROL);
    EXPECT_EQ(call(570), 0);
    // The 5 counts as on and is read back as 1. The preference itself is compared with NO, since
    // only its being nonzero matters.
    call(571, {5});
    EXPECT_NE(PREFBIT(13), NO);
    EXPECT_EQ(call(570), 1);
    call(571, {0});
    EXPECT_EQ(PREFBIT(13), NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(SystemCommands, TheVehicleInUse) {
    EXPECT_EQ(call(666), -1);
    EXPECT_EQ(call(667), 0);
    // Until a vehicle is active the answers are -1 for its id and 0 for its NPC. Afterwards the
    // NPC is given as a reference, minus the index plus one, so index 4 becomes -5.
    VSTATE.ACTIVE = YES;
    VSTATE.ID = 3;
    VSTATE.NPC = 4;
    EXPECT_EQ(call(666), 3);
    EXPECT_EQ(call(667), -5);
}

TEST_F(SystemCommands, TheLastSaveSlot) {
    // Starts from 4 so that accepting slot 0 shows as a change.
    LASTSAVESLOT = 4;
    call(SETLASTSAVESLOT, {0});
    EXPECT_EQ(LASTSAVESLOT, 0);
    call(SETLASTSAVESLOT, {1000});
    EXPECT_EQ(call(LASTSAVESLOT_), 1000);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // The accepted range is 0 to 1000, and the values just outside it must leave the 1000 stored
    // above in place.
    for (int32_t bad : {1001, -1}) {
        reports_.clear();
        call(SETLASTSAVESLOT, {bad});
        EXPECT_EQ(only_report(), "[5] setlastsaveslot: invalid save slot " + std::to_string(bad));
        EXPECT_EQ(LASTSAVESLOT, 1000);
    }
}

TEST_F(SystemCommands, NextNpcReferenceStepsThroughThePresentInstances) {
    NPC[2].ID = 1;
    NPC[5].ID = 3;
    NPC[7].ID = -2;  // hidden: not present
    // A reference is minus the slot plus one, so slots 2 and 5 are -3 and -6. Starting from 0 or
    // from the empty slot 0 finds slot 2, and after slot 5 the walk ends because slot 7 is hidden.
    // INT32_MIN cannot be negated in 32 bits and must still end the walk without a report.
    const std::pair<int32_t, int32_t> steps[] = {{0, -3}, {-1, -3}, {-3, -6}, {-6, 0}, {-300, 0}, {INT32_MIN, 0}};
    for (const auto& [ref, next] : steps) EXPECT_EQ(call(NEXTNPCREFERENCE, {ref}), next) << ref;
    EXPECT_TRUE(reports_.empty()) << all_reports();
    EXPECT_EQ(call(NEXTNPCREFERENCE, {4}), 0);
    EXPECT_EQ(only_report(), "[5] nextnpcreference: invalid npc reference 4");
}

TEST_F(SystemCommands, MultdivKeepsTheProductAndRoundsHalfUp) {
    // The product needs more than 32 bits: 2000000000 times 3 is 6000000000, and a quarter of that
    // fits again. Halves round towards the larger number, so 3.5 gives 4, -3.5 gives -3 and -2.5
    // gives -2. Quotients outside the 32-bit range stop at its ends, as with INT32_MIN times -1,
    // which is one too large.
    const struct {
        int32_t a, b, c, result;
    } cases[] = {
        {7, 1, 2, 4},
        {-7, 1, 2, -3},
        {2000000000, 3, 4, 1500000000},
        {2000000000, 2, 1, 2147483647},
        {-2000000000, 2, 1, INT32_MIN},
        {INT32_MIN, -1, 1, 2147483647},
        {10, 10, -3, -33},
        {5, 1, -2, -2},
    };
    for (const auto& c : cases) EXPECT_EQ(call(MULTDIV, {c.a, c.b, c.c}), c.result) << c.a << "*" << c.b << "/" << c.c;
    EXPECT_TRUE(reports_.empty()) << all_reports();
    GLOBAL[RESULT] = 9;
    // A zero divisor is caught before dividing: the answer is 0 and the report lists the three
    // operands.
    EXPECT_EQ(call(MULTDIV, {7, 1, 0}), 0);
    EXPECT_EQ(only_report(), "[5] division by zero: 7*1/0");
}

TEST_F(SystemCommands, ScripterrorReportsItsStringOrTheFixedText) {
    PLOTSTR[4].S = "oops";
    // An argument of -1 means no message. A bad string id replaces the script's own error with a
    // report about the id.
    const struct {
        int32_t arg;
        std::string report;
    } cases[] = {
        {-1, "[5] (Triggered with \"scripterror\", no message)"},
        {4, "[5] (Triggered with \"scripterror\"):\noops"},
        {100, "[5] scripterror: invalid string ID 100"},
    };
    for (const auto& c : cases) {
        reports_.clear();
        EXPECT_EQ(call(SCRIPTERROR, {c.arg}), 0);
        EXPECT_EQ(only_report(), c.report);
    }
}

// Adds two scripts to the base fixture, each stored under the id its name is registered for. Id 99
// stays undefined, so the tests can use it as an unknown script.
class ScriptControl : public SystemCommands {
  protected:
    void SetUp() override {
        SystemCommands::SetUp();
        FixtureGame game;
        CompiledScripts scripts;
        scripts.names = {{50, "callee"}, {51, "asker"}};
        install_game(game, scripts);
        // callee (a, b): stores its two arguments, answers 42.
        put(50, script_file(do_({setvar(10, local(0)), setvar(11, local(1)), return_(num(42))}), 2, 2));
        // asker: answers the id of the script that called it.
        put(51, script_file(do_({return_(cmd(GETCALLINGSCRIPTID, {num(1)}))}), 0, 0));
    }
};

TEST_F(ScriptControl, RunscriptbyidRunsTheScriptWithTheArgumentsItTakes) {
    GLOBAL[10] = GLOBAL[11] = 0;
    // Zeroed first so that the 7 and 8 must come from this run. The callee takes two arguments, so
    // the extra 9 is dropped.
    EXPECT_EQ(call(RUNSCRIPTBYID, {50, 7, 8, 9}), 42);
    EXPECT_EQ(GLOBAL[10], 7);
    EXPECT_EQ(GLOBAL[11], 8);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // A script that cannot be loaded answers -1, which a script returning -1 would answer as well;
    // the report marks the failure.
    EXPECT_EQ(call(RUNSCRIPTBYID, {99, 1}), -1);
    EXPECT_TRUE(reported(6, "run script by id failed loading 99")) << all_reports();
}

TEST_F(ScriptControl, TheCallingScriptAndScriptNames) {
    // The asker called from the test's script answers that script's id.
    GLOBAL[RESULT] = 0;
    // The asker looks one level up, where it finds the script made by run(), whose id is 100.
    // Depth 0 would be the asker itself and is refused below.
    run({setvar(RESULT, qeltest::call(51))});
    EXPECT_EQ(GLOBAL[RESULT], 100);
    EXPECT_EQ(call(GETCALLINGSCRIPTID, {0}), 0);
    EXPECT_EQ(only_report(), "[5] get calling script id: expected a depth of at least 1");

    reports_.clear();
    PLOTSTR[2].S = "kept";
    call(GETSCRIPTNAME, {2, 99});
    EXPECT_EQ(only_report(), "[5] getscriptname: invalid script ID 99");
    EXPECT_EQ(PLOTSTR[2].S, "kept");
    reports_.clear();
    call(GETSCRIPTNAME, {2, 50});
    EXPECT_EQ(PLOTSTR[2].S, "callee");
    // The reports are not cleared after the successful lookup, so a message from it would still be
    // there when this one is read.
    call(GETSCRIPTNAME, {100, 50});
    EXPECT_EQ(only_report(), "[5] getscriptname: invalid string ID 100");
}

TEST_F(SystemCommands, CheckpointsOnlyInAutomatedTests) {
    // The message is looked for in the log and not in reports_, so the sandbox has to be open
    // before the command runs.
    qeltest::LogSandbox log;
    call(CHECKPOINT);
    EXPECT_NE(log.log().find("_checkpoint ignored"), std::string::npos) << log.log();
}

TEST_F(SystemCommands, TheDeveloperToolsHooksAndTheirDefaults) {
    {
        // Runs before hooks are assigned below: the debug menu command must cope without one, and
        // the mail command must log that it is unsupported.
        qeltest::LogSandbox log;
        call(DEBUGMENU);
        PLOTSTR[1].S = "subject";
        call(EMAILSAVEGAME, {0, 1, -1});
        EXPECT_NE(log.log().find("emailsavegame: not supported on this platform"), std::string::npos) << log.log();
    }
    // The profiler's clock: S stopped, T started again, M the menu.
    static std::string events;
    // Static, because lambdas without captures can reach static locals but not ordinary ones.
    // Statics outlive the test, so both are cleared before use.
    static std::vector<std::string> mails;
    events.clear();
    mails.clear();
    SCRIPTPROFILING = true;
    interpreter_hooks.stop_fibre_timing = [] { events += "S"; };
    interpreter_hooks.start_fibre_timing = [] { events += "T"; };
    system_command_hooks.debug_menu = [] { events += "M"; };
    system_command_hooks.email_save_to_developer = [](int32_t slot, const std::string& prefix,
                                                      const std::string& subject, const std::string& message) {
        mails.push_back(std::to_string(slot) + "|" + prefix + "|" + subject + "|" + message);
    };
    call(DEBUGMENU);
    // Searched for and not compared whole, since the clock may also stop and start around the
    // command. What counts is that it is stopped while the menu is open.
    EXPECT_NE(events.find("SMT"), std::string::npos) << events;
    PLOTSTR[1].S = "subject";
    PLOTSTR[2].S = "body";
    // Scripts count save slots from 1 and the hook gets one less, so 3 arrives as 2 and 0 as -1. A
    // string id of -1 gives empty text.
    call(EMAILSAVEGAME, {3, 1, 2});
    call(EMAILSAVEGAME, {0, -1, -1});
    reports_.clear();
    call(EMAILSAVEGAME, {0, 100, 2});
    EXPECT_EQ(only_report(), "[4] emailsavegame: invalid string ID 100");
    reports_.clear();
    call(EMAILSAVEGAME, {1001, 1, 2});
    EXPECT_EQ(only_report(), "[5] emailsavegame: invalid save slot 1001");
    SCRIPTPROFILING = false;
    // The bad subject id was reported but the mail still went out with an empty subject, which is
    // the third entry. The bad save slot sent nothing.
    EXPECT_EQ(mails, (std::vector<std::string>{"2||subject|body", "-1|||", "-1|||body"}));
}

TEST_F(SystemCommands, RungameAndGameexistsNameGamesBesideTheRunningOne) {
    const std::string working = WORKINGDIR;
    InFolder here(working);
    FixtureGame other;
    other.write_folder(working + "/other.rpgdir");
    std::filesystem::create_directory(working + "/empty.rpgdir");
    const std::string saved_sourcerpg = SOURCERPG;
    PLOTSTR[3].S = "other.rpgdir";
    // The same folder is found by its relative name but not by its full path, so this command
    // accepts games by name only beside the running one.
    EXPECT_EQ(call(GAMEEXISTS, {3}), 1);
    PLOTSTR[4].S = working + "/other.rpgdir";
    EXPECT_EQ(call(GAMEEXISTS, {4}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // The first row names a valid game, so the refusal can come only from RUNNING_AS_SLAVE. The
    // last row names a folder that exists but holds no game.
    const struct {
        std::string path;
        bool slave;
        std::string report;
    } refused[] = {
        {"other.rpgdir", true, "[5] Sorry, you can't use rungame while Testing Game"},
        {"missing.rpg", false, "[6] rungame: Can't find missing.rpg"},
        {"empty.rpgdir", false, "[6] rungame: Not a valid game: empty.rpgdir"},
    };
    for (const auto& r : refused) {
        reports_.clear();
        RUNNING_AS_SLAVE = r.slave;
        PLOTSTR[3].S = r.path;
        // A refused request must let the script continue and leave no game name waiting in
        // GAM.WANT.RUNGAME.
        start_command(RUNGAME, {3});
        EXPECT_TRUE(resumed());
        EXPECT_EQ(only_report(), r.report);
        EXPECT_TRUE(GAM.WANT.RUNGAME.empty());
    }
    RUNNING_AS_SLAVE = false;
    PLOTSTR[3].S = "other.rpgdir";
    start_command(RUNGAME, {3});
    // Even after a tick the script stays stopped, and the accepted name waits in GAM.WANT.RUNGAME.
    tick();
    EXPECT_FALSE(resumed());
    EXPECT_EQ(GAM.WANT.RUNGAME, "other.rpgdir");
    SOURCERPG = saved_sourcerpg;
}

}  // namespace
}  // namespace cmdtest
