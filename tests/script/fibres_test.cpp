// Triggers and fibres: the queue and its order, the double-trigger check,
// waiting fibres, triggers from commands, arguments, stopping fibres, the
// wait protocol, the seams' defaults and the stuck-script check.
#include <gtest/gtest.h>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "graphics/allmodex.h"
#include "script_testing.h"
#include "support/input_script.h"
#include "support/scoped_hooks.h"

namespace scripttest {
namespace {

// A trace command node appends its argument to ScriptSandbox::trace, so the tests read the order
// in which scripts ran straight from that vector.
ScriptNode trace(int32_t v) {
    return cmd(cmdTrace, {num(v)});
}
// A wait of n started in one tick ends in the n-th tick after it: wait(3) begun in tick 0 lets the
// script go on in tick 3.
ScriptNode wait(int32_t ticks) {
    return cmd(cmdWait, {num(ticks)});
}

TEST(ScriptFibres, TheTriggerQueuedLastRunsFirst) {
    ScriptSandbox sb;
    sb.put(1, do_({trace(1)}));
    sb.put(2, do_({trace(2)}));
    sb.trigger(1);
    sb.trigger(2);
    // Triggering just queues a fibre; no script has run before the tick, which is why both are
    // still counted here.
    EXPECT_EQ(array_length(MAINFIBREGROUP), 2);
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(array_length(MAINFIBREGROUP), 0);
    EXPECT_EQ(LAST_QUEUED_SCRIPT, nullptr);
}

TEST(ScriptFibres, DoubleTriggerCheck) {
    for (bool permit : {false, true}) {
        ScriptSandbox sb;
        // The bit has to be set before the triggers, because the same pair of checked triggers
        // gives two runs or one depending on it.
        SETPREFBIT(10, permit ? YES : NO);
        sb.put(1, do_({trace(1)}));
        // The third argument asks for the double-trigger check. The calls further down leave it
        // out and so start the script twice whatever bit 10 says.
        sb.trigger(1, {}, true);
        sb.trigger(1, {}, true);
        sb.tick();
        EXPECT_EQ(sb.trace.size(), permit ? 2u : 1u) << "preference bit 10 " << permit;
        // Without the check it always starts twice.
        sb.trace.clear();
        sb.trigger(1);
        sb.trigger(1);
        sb.tick();
        EXPECT_EQ(sb.trace.size(), 2u);
    }
}

TEST(ScriptFibres, AWaitingFibreBlocksTheOneBelow) {
    ScriptSandbox sb;
    sb.put(1, do_({trace(10), wait(1), trace(11)}));
    sb.put(2, do_({trace(20), wait(3), trace(21)}));
    sb.trigger(1);
    sb.trigger(2);
    std::vector<std::vector<int32_t>> ticks;
    for (int i = 0; i < 5; i++) {
        // Clearing before each tick makes every entry of ticks hold that tick's traces alone, so
        // an empty entry means the whole group was held up.
        sb.trace.clear();
        sb.tick();
        ticks.push_back(sb.trace);
    }
    // 2 waits three ticks; 1, below it, starts in the tick 2 ends.
    EXPECT_EQ(ticks, (std::vector<std::vector<int32_t>>{{20}, {}, {}, {21, 10}, {11}}));
    // NOWSCRIPT is the index of the top entry in SCRIPTINSTS, so -1 means no instance is left and
    // 0 means exactly one.
    EXPECT_EQ(NOWSCRIPT, -1);
}

TEST(ScriptFibres, ATriggerFromACommandStartsAtOnce) {
    ScriptSandbox sb;
    // The 7 after the script id is the first argument of script 2, which reads it back as
    // local(0). Seeing 7 between 1 and 3 proves that script 2 ran to its end before script 1 took
    // its next step.
    sb.put(1, do_({trace(1), cmd(cmdTrigger, {num(2), num(7)}), trace(3)}));
    sb.put(2, do_({cmd(cmdTrace, {local(0)})}), 1, 1);
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 7, 3}));
    // A triggered fibre that waits holds the triggering script back.
    sb.clear();
    sb.put(3, do_({trace(1), cmd(cmdTrigger, {num(4)}), trace(3)}));
    sb.put(4, do_({trace(2), wait(1), trace(4)}));
    sb.trigger(3);
    // The first tick stops at script 4's wait. The second ends that wait, traces 4, and then lets
    // script 3 go on to its 3 within the same tick.
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 2}));
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 2, 4, 3}));
}

TEST(ScriptFibres, TriggerArguments) {
    ScriptSandbox sb;
    std::vector<ScriptNode> traces;
    for (int32_t i = 0; i < 40; i++) traces.push_back(cmd(cmdTrace, {local(i)}));
    sb.put(1, do_(traces), 40, 40);
    std::vector<int32_t> args;
    // Argument i carries the value i + 1, so a local that reads 0 afterwards can't be mistaken for
    // a stored argument.
    for (int32_t i = 1; i <= 40; i++) args.push_back(i);
    sb.trigger(1, args);
    EXPECT_TRUE(sb.shown("trigger_script: too many args: 40")) << sb.all_reports();
    EXPECT_TRUE(sb.shown("TRIGGER_SCRIPT_ARG: test triggering is broken: bad arg num 35")) << sb.all_reports();
    int bad = 0;
    for (const Shown& s : sb.shown_) bad += s.msg.find("bad arg num") != std::string::npos;
    // Numbers 0 to 31 are accepted, and 32 to 39 give one report each: 40 - 32 = 8.
    EXPECT_EQ(bad, 8);
    sb.tick();
    ASSERT_EQ(sb.trace.size(), 40u);
    // The script still starts despite the surplus arguments; the locals beyond the first 32 keep
    // 0.
    for (int32_t i = 0; i < 40; i++) EXPECT_EQ(sb.trace[i], i < 32 ? i + 1 : 0) << "argument " << i;
    // An argument number the trigger did not announce.
    sb.clear();
    // Two arguments are announced, so 0 and 1 are the valid numbers; 2 and -1 lie just outside at
    // either end.
    TRIGGER_SCRIPT(1, 2, false, "npc", "", MAINFIBREGROUP);
    TRIGGER_SCRIPT_ARG(2, 5);
    TRIGGER_SCRIPT_ARG(-1, 5);
    EXPECT_TRUE(sb.shown("TRIGGER_SCRIPT_ARG: npc triggering is broken: bad arg num 2"));
    EXPECT_TRUE(sb.shown("TRIGGER_SCRIPT_ARG: npc triggering is broken: bad arg num -1"));
    // The direct trigger above left a fibre in the queue that no tick takes up, so it is removed
    // by hand.
    DEQUEUE_SCRIPTS();
}

TEST(ScriptFibres, KillScriptThreadPopsTheWholeFibre) {
    ScriptSandbox sb;
    // Script 2 starts a fibre of its own on top of this one, and the calls to 3 and 4 belong to
    // that fibre. The kill in 4 therefore drops 4, 3 and 2, whose traces 6, 7 and 8 don't appear,
    // while script 1 goes on to trace 9.
    sb.put(1, do_({trace(1), cmd(cmdTrigger, {num(2)}), trace(9)}));
    sb.put(2, do_({call(3), trace(8)}));
    sb.put(3, do_({call(4), trace(7)}));
    sb.put(4, do_({cmd(cmdKill), trace(6)}));
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 9}));
    EXPECT_EQ(NOWSCRIPT, -1);
    // The scripts stay in the cache after the kill, but each popped instance must have given back
    // its reference.
    for (int32_t id : {2, 3, 4}) EXPECT_EQ(SCRIPTCACHE_FIND(id)->REFCOUNT, 0) << id;
    EXPECT_NE(sb.log().find("Killing script fibre; last script = [id 4]"), std::string::npos);
    // Outside the interpreter it does nothing.
    sb.put(5, do_({wait(1)}));
    sb.trigger(5);
    sb.tick();
    KILLSCRIPTTHREAD();
    EXPECT_TRUE(sb.shown("KILLSCRIPTTHREAD: Inappropriate call"));
    // Script 5 is waiting between ticks when the call comes, and its instance must survive the
    // refused kill at index 0.
    EXPECT_EQ(NOWSCRIPT, 0);
}

TEST(ScriptFibres, SimulatedBug430EndsAResumedWaitATickSooner) {
    for (bool bug430 : {false, true}) {
        ScriptSandbox sb;
        SETPREFBIT(33, bug430 ? YES : NO);
        // The trigger comes first so that script 1 has been resumed from under another fibre when
        // it starts its wait. With the bit clear, that wait of 2 begins in tick 1 and ends in tick
        // 3; with it set, in tick 2.
        sb.put(1, do_({cmd(cmdTrigger, {num(2)}), wait(2), trace(1)}));
        sb.put(2, do_({trace(2)}));
        sb.trigger(1);
        int tick = 0;
        // The limit of 10 ticks makes a wait that doesn't end fail the comparison below instead of
        // hanging the test.
        while (sb.trace.size() < 2 && tick < 10) {
            sb.tick();
            tick++;
        }
        EXPECT_EQ(tick, bug430 ? 2 : 3) << "bit 33 " << bug430;
    }
}

TEST(ScriptFibres, WaitProtocolMisuse) {
    ScriptSandbox sb;
    SCRIPT_START_WAITING(1, 0);
    EXPECT_TRUE(sb.reported(8, "script_start_waiting called outside interpreter")) << sb.all_reports();
    SCRIPT_STOP_WAITING(0);
    EXPECT_TRUE(sb.reported(8, "script_stop_waiting: script isn't waiting")) << sb.all_reports();
    // Inside a command of a script that does not wait.
    sb.clear();
    // The hook is run by the cmdAdvance command, which puts the call inside the interpreter while
    // its script is not waiting.
    sb.command_hook = [] { SCRIPT_STOP_WAITING(3); };
    sb.put(1, do_({cmd(cmdAdvance, {num(0)}), trace(1)}));
    sb.trigger(1);
    sb.tick();
    EXPECT_TRUE(sb.reported(8, "script_stop_waiting: script isn't waiting")) << sb.all_reports();
    // The misuse is reported but does not stop the script, which goes on to its next command.
    EXPECT_EQ(sb.trace, std::vector<int32_t>{1});
}

TEST(ScriptFibres, SeamDefaults) {
    ScriptSandbox sb;
    // This drops the sandbox's own command bodies too, so even trace and wait become unsupported.
    // The wait then holds nothing up, and the script ends within one tick.
    interpreter_hooks = InterpreterHooks{};
    sb.put(1, do_({cmd(cmdTrace, {num(5)}), cmd(cmdWait, {num(3)})}));
    sb.trigger(1);
    sb.tick();
    EXPECT_TRUE(sb.reported(7, "Unsupported script command 2006")) << sb.all_reports();
    EXPECT_TRUE(sb.reported(7, "Unsupported script command 1")) << sb.all_reports();
    EXPECT_TRUE(sb.trace.empty());
    EXPECT_EQ(NOWSCRIPT, -1);
    // A wait nothing can end is ended with 0 by the default wait processor.
    sb.clear();
    sb.install_commands([](int32_t) { SCRIPT_START_WAITING(RETVALS[0], 0); }, 78);
    // Two waits in a row show that ending the first resumes the script: tick 1 starts the wait
    // with 3, tick 2 ends it and starts the one with 4, tick 3 ends that and the script.
    sb.put(2, do_({cmd(77, {num(3)}), cmd(77, {num(4)})}));
    sb.trigger(2);
    sb.tick();
    EXPECT_EQ(NOWSCRIPT, 0);
    sb.tick();
    EXPECT_TRUE(sb.reported(8, "illegal wait substate 77")) << sb.all_reports();
    EXPECT_EQ(SCRIPTINSTS[0].WAITARG, 4);
    sb.tick();
    EXPECT_EQ(NOWSCRIPT, -1);
}

// The command jump table: a body runs with its own id and gives 0 unless it
// sets a result; an id past the table (negative ids compare as large unsigned
// numbers) or with an empty entry goes to the default body, or without one to
// the level-7 report.
TEST(ScriptFibres, CommandsRunThroughTheJumpTable) {
    ScriptSandbox sb;
    struct Ran {
        bool table;  // else the default body
        int32_t id;
        bool operator==(const Ran&) const = default;
    };
    // Static, because the command bodies are lambdas without captures and can't reach an ordinary
    // local. It outlives each pass and is cleared in every one.
    static std::vector<Ran> ran;
    // The size makes cmdTrace the last id inside the table and cmdTrace + 1 the first one past it.
    // Entries 1 and 4 stay null to stand for empty ones.
    std::vector<ScriptCommandBody> table(cmdTrace + 1, nullptr);
    table[0] = table[2] = table[3] = [](int32_t id) {
        ran.push_back({true, id});
        if (id == 3) SCRIPTRET = RETVALS[0] * 10;
    };
    // This table replaces the sandbox's commands, so trace needs an entry here; the outer trace in
    // each script records the value of the command under test.
    table[cmdTrace] = [](int32_t) { ScriptSandbox::current->trace.push_back(RETVALS[0]); };
    interpreter_hooks.script_functions = table.data();
    interpreter_hooks.script_function_count = static_cast<uint32_t>(table.size());
    struct Case {
        int32_t id;
        int32_t want;  // the command's value
        bool in_table;
    };
    // The argument's addition leaves 5 in SCRIPTRET just before the call.
    const Case cases[] = {{0, 0, true},           {1, 0, false},  {2, 0, true},
                          {3, 50, true},          {4, 0, false},  {cmdTrace + 1, 0, false},
                          {-1, 0, false},         {INT32_MIN, 0, false}};
    for (const Case& c : cases) {
        for (bool with_default : {false, true}) {
            SCOPED_TRACE("command " + std::to_string(c.id) + (with_default ? " with" : " without") +
                         " a default body");
            sb.clear();
            ran.clear();
            const ScriptCommandBody fallback = [](int32_t id) { ran.push_back({false, id}); };
            interpreter_hooks.unsupported_script_command = with_default ? fallback : nullptr;
            // A script of its own each time: the cache keeps the last one.
            const int32_t script = 1 + static_cast<int32_t>(&c - cases) * 2 + with_default;
            // The sum 2 + 3 is both the argument and a leftover result. A body that sets nothing
            // must yield 0, not 5, while id 3 yields 5 * 10 = 50.
            sb.put(script, do_({cmd(cmdTrace, {cmd(c.id, {add(num(2), num(3))})})}));
            sb.trigger(script);
            sb.tick();
            EXPECT_EQ(sb.trace, std::vector<int32_t>{c.want});
            const bool reported = sb.reported(7, "Unsupported script command " + std::to_string(c.id));
            EXPECT_EQ(reported, !c.in_table && !with_default) << sb.all_reports();
            if (c.in_table || with_default) {
                // The body for cmdTrace does not write to ran, so exactly one entry is expected,
                // from the command under test.
                EXPECT_EQ(ran, (std::vector<Ran>{{c.in_table, c.id}}));
            } else {
                EXPECT_TRUE(ran.empty());
            }
        }
    }
}

TEST(ScriptFibres, ErrorHooksAnswerWhetherAScriptRuns) {
    ScriptSandbox sb;
    std::vector<bool> running;
    sb.command_hook = [&] { running.push_back(error_hooks.script_running()); };
    sb.put(1, do_({cmd(cmdAdvance, {num(0)})}));
    sb.trigger(1);
    sb.tick();
    running.push_back(error_hooks.script_running());
    EXPECT_EQ(running, (std::vector<bool>{true, false}));
}

TEST(ScriptFibres, KillAllAndResetEmptyEverything) {
    ScriptSandbox sb;
    sb.put(1, do_({wait(5)}));
    sb.trigger(1);
    sb.tick();
    // The second trigger stays queued while the first instance waits, so the kill has both a
    // running and a queued fibre to remove.
    sb.trigger(1);
    KILLALLSCRIPTS();
    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_EQ(array_length(MAINFIBREGROUP), 0);
    // Killing releases the script but leaves it cached; it takes the reset below to empty the
    // cache.
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->REFCOUNT, 0);
    RESETINTERPRETER();
    EXPECT_EQ(NUMLOADEDSCR, 0);
    EXPECT_EQ(SCRIPTCACHE_FIND(1), nullptr);
}

TEST(ScriptFibres, MissingTriggersStartNothing) {
    ScriptSandbox sb;
    // Ids from 16384 up index this table: 16384 is its first entry, whose id 0 means no script,
    // and 16385 is the second, which leads to script 3.
    write_file(sb.game_dir() + "/lookup1.bin", script_table({{0, "gone"}, {3, "three"}}));
    LOAD_SCRIPT_TRIGGERS_AND_NAMES();
    sb.put(3, do_({trace(3)}));
    sb.trigger(16384);
    sb.trigger(16385);
    sb.tick();
    EXPECT_EQ(sb.trace, std::vector<int32_t>{3});
    EXPECT_TRUE(sb.reported(6, "Script gone is used but is missing (no script with that name)"))
        << sb.all_reports();
}

// ---- The stuck-script check ---------------------------------------------------------------------

int clock_reads = 0;
// Takes the place of allmodex_clock.now to count reads while passing on the fake time unchanged.
double counted_now() {
    clock_reads++;
    return FakeClock::now();
}

TEST(ScriptInterruption, StuckLoopIsInterruptedAfterTheGracePeriod) {
    ScriptSandbox sb;
    ScriptedInput input;
    const AllmodexClock saved = allmodex_clock;
    allmodex_clock.now = counted_now;
    clock_reads = 0;
    const double start = FakeClock::now();

    // while(1) do(advance(1)): each round moves the clock 1 ms and taps a key;
    // a check that polled the keys took the tap.
    std::vector<double> key_checks;
    std::vector<int> reads_per_round;
    sb.command_hook = [&] {
        reads_per_round.push_back(clock_reads);
        // The hook runs after the round's 1 ms has been added, so that is subtracted to get the
        // time of the check before the round.
        if (input.taps.empty()) key_checks.push_back(FakeClock::now() - start - 0.001);
        input.taps.insert(scA);
    };
    static double interrupted_at = 0;
    static double t0 = 0;
    t0 = start;
    interpreter_hooks.script_interrupt = [] {
        interrupted_at = FakeClock::now() - t0;
        KILLALLSCRIPTS();
        return true;
    };
    sb.put(1, do_({while_(num(1), do_({cmd(cmdAdvance, {num(1)})}))}));
    // A key is tapped before the start as well; otherwise the first round would find no tap and
    // record a check that did not happen.
    input.taps.insert(scA);
    sb.trigger(1);
    sb.tick();
    // Put back before the assertions, since a failing ASSERT leaves the function at once and would
    // keep the counting clock installed.
    allmodex_clock = saved;

    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_NEAR(interrupted_at, 1.5, 1e-9);
    ASSERT_EQ(reads_per_round.size(), 1500u);
    // One read when the run starts, then one per 250 rounds; past the first
    // check time each check also polls the keys (which reads the clock twice).
    for (size_t round = 1; round < reads_per_round.size(); round++) {
        const int step = reads_per_round[round] - reads_per_round[round - 1];
        const int want = round % 250 != 0 ? 0 : round < 1250 ? 1 : 3;
        EXPECT_EQ(step, want) << "before round " << round + 1;
    }
    // The check at 1.5 s also takes a tap, but it ends the script, so no later round is there to
    // record it.
    ASSERT_EQ(key_checks.size(), 1u);
    EXPECT_NEAR(key_checks[0], 1.25, 1e-9);
    const std::string log = sb.log();
    const size_t ignoring = log.find("Script interpreter: ignoring interruption");
    const size_t received = log.find("Script interpreter: received interruption");
    ASSERT_NE(ignoring, std::string::npos) << log;
    ASSERT_NE(received, std::string::npos) << log;
    EXPECT_LT(ignoring, received);
}

TEST(ScriptInterruption, ContinuingAfterTheDialogChecksEveryTenthOfASecond) {
    ScriptSandbox sb;
    ScriptedInput input;
    static std::vector<double> asked;
    static double t0 = 0;
    asked.clear();
    t0 = FakeClock::now();
    sb.command_hook = [&] { input.taps.insert(scA); };
    interpreter_hooks.script_interrupt = [] {
        asked.push_back(FakeClock::now() - t0);
        // The first two calls return false and the loop goes on. The third kills the scripts and
        // returns true, long before the million rounds are through.
        if (asked.size() == 3) KILLALLSCRIPTS();
        return asked.size() == 3;
    };
    // A for loop counting far, each round 1 ms.
    sb.put(1, do_({for_(local_var(0), num(1), num(1000000), num(1), do_({cmd(cmdAdvance, {num(1)})}))}), 1);
    sb.trigger(1);
    sb.tick();
    ASSERT_EQ(asked.size(), 3u);
    // Declined at 1.5 s, the next checks are 0.1 s after each (at the next
    // 250-round boundary past it).
    EXPECT_NEAR(asked[0], 1.5, 1e-9);
    // 1.5 + 0.1 is 1.6 s, and the next boundary is 1.75; from there 1.85 s is rounded up to 2.0 in
    // the same way.
    EXPECT_NEAR(asked[1], 1.75, 1e-9);
    EXPECT_NEAR(asked[2], 2.0, 1e-9);
}

}  // namespace
}  // namespace scripttest

namespace scripttest {
namespace {

// The trigger log, the profiler and the debugger are reached at their places.
struct SeamCalls {
    // A static member can be reached from hooks that are lambdas without captures.
    static inline std::vector<std::string> calls;
};

TEST(ScriptSeams, TriggerLogProfilerAndDebuggerAreCalledAtTheirPlaces) {
    ScriptSandbox sb;
    {
        // The trigger log's calls.
        qeltest::ScopedHooks<InterpreterHooks> log_calls{interpreter_hooks};
        SeamCalls::calls.clear();
        interpreter_hooks.script_log_enabled = [] { return true; };
        // As the trigger log does, the top instance becomes watched.
        interpreter_hooks.watched_script_triggered = [](SCRIPTFIBRE& f) {
            SCRIPTINSTS[NOWSCRIPT].WATCHED = true;
            SeamCalls::calls.push_back("triggered " + f.LOG_LINE + " " + f.TRIGGER_LOC);
        };
        interpreter_hooks.watched_script_resumed = [] { SeamCalls::calls.push_back("resumed"); };
        interpreter_hooks.watched_script_finished = [] {
            SeamCalls::calls.push_back("finished " + std::to_string(SCRIPTINSTS[NOWSCRIPT].ID));
        };
        interpreter_hooks.script_log_tick = [] { SeamCalls::calls.push_back("tick"); };
        interpreter_hooks.act_on_wants = [] { SeamCalls::calls.push_back("wants"); };
        sb.name_scripts({{1, "outer"}, {2, "inner"}});
        sb.put(1, do_({cmd(cmdTrigger, {num(2), num(4), num(5)})}));
        sb.put(2, do_({cmd(cmdTrace, {local(1)})}), 2, 2);
        TRIGGER_SCRIPT(1, 1, false, "test", "at 3,4", MAINFIBREGROUP);
        // A named argument appears in the log line as who=9, whereas those given by the trigger
        // command appear as bare values, 4 and 5.
        TRIGGER_SCRIPT_ARG(0, 9, "who");
        sb.tick();
        EXPECT_EQ(sb.trace, std::vector<int32_t>{5});
        EXPECT_EQ(SeamCalls::calls,
                  (std::vector<std::string>{"triggered outer(who=9 at 3,4", "triggered inner(4, 5 here",
                                            "finished 2", "resumed", "finished 1", "tick", "wants"}));
    }

    // The profiler's calls, only while it is on.
    SeamCalls::calls.clear();
    sb.clear();
    interpreter_hooks.start_fibre_timing = [] { SeamCalls::calls.push_back("start"); };
    interpreter_hooks.stop_fibre_timing = [] { SeamCalls::calls.push_back("stop"); };
    interpreter_hooks.script_call_timing = [] { SeamCalls::calls.push_back("call"); };
    interpreter_hooks.script_return_timing = [] { SeamCalls::calls.push_back("return"); };
    sb.put(3, do_({call(4)}));
    sb.put(4, do_());
    sb.trigger(3);
    sb.tick();
    EXPECT_TRUE(SeamCalls::calls.empty());
    SCRIPTPROFILING = true;
    sb.trigger(3);
    sb.tick();
    EXPECT_EQ(SeamCalls::calls,
              (std::vector<std::string>{"start", "start", "call", "return", "return", "stop"}));
    // Script 3 has run twice, but just the run made with profiling on is counted.
    EXPECT_EQ(SCRIPTCACHE_FIND(3)->NUMCALLS, 1);
    // The switch is global, so it is turned off again for whatever runs next.
    SCRIPTPROFILING = false;

    // The debugger's break checks: flag 8 at each next step and when a fibre
    // resumes, flag 64 at each test of a for loop.
    static std::vector<int32_t> spots;
    spots.clear();
    static int32_t debug_word = 0;
    interpreter_hooks.debug_scripts = &debug_word;
    interpreter_hooks.breakpoint = [](int32_t& mode, int32_t spot) {
        EXPECT_EQ(&mode, &debug_word);
        spots.push_back(spot);
    };
    sb.put(5, do_({for_(local_var(0), num(1), num(2), num(1), do_())}), 1);
    debug_word = 64;
    sb.trigger(5);
    sb.tick();
    // Counting from 1 to 2 tests the counter at 1, 2 and 3, the last of which ends the loop: three
    // breaks.
    EXPECT_EQ(spots, (std::vector<int32_t>{5, 5, 5}));
    spots.clear();
    debug_word = 8;
    // Triggering script 4 from a command makes script 6 resume afterwards, which is what reaches
    // spot 2.
    sb.put(6, do_({cmd(cmdTrigger, {num(4)})}));
    sb.trigger(6);
    sb.tick();
    EXPECT_NE(std::find(spots.begin(), spots.end(), 2), spots.end());
    EXPECT_GT(std::count(spots.begin(), spots.end(), 1), 2);
    interpreter_hooks.debug_scripts = nullptr;
}

}  // namespace
}  // namespace scripttest
