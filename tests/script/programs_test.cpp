// Programs against the node walk: a script runs once walked node by node (its
// program dropped) and once through its program, and what anything outside
// the interpreter's loop can see must agree at every command, report and
// break spot: every instance's registers and saved nodes, the evaluation
// stack (and the entries a finished node consumed just above it, which the
// debugger shows), RETVALS, SCRIPTRET, the debugger's rendering of the
// statement, the use counter; and at the end the trace and the globals.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

#include "foundation/numbers.h"
#include "script/scriptdebugger.h"
#include "script_testing.h"

namespace scripttest {
namespace {

std::vector<std::string> observed;
bool observing = false;

std::string snapshot(const std::string& what) {
    std::string out = what;
    if (NOWSCRIPT < 0) return out + " (no script)";
    observing = true;
    for (int32_t slot = 0; slot <= NOWSCRIPT + 1 && slot < SCRAT_SLOTS; slot++) {
        const OLDSCRIPTSTATE& s = SCRAT[slot];
        const SCRIPTINST& inst = SCRIPTINSTS[slot];
        out += " | " + std::to_string(slot) + ": heapend " + std::to_string(s.HEAPEND);
        if (slot > NOWSCRIPT) break;
        out += " ptr " + std::to_string(s.PTR) + " depth " + std::to_string(s.DEPTH) + " argn " +
               std::to_string(s.CURARGN) + " state " + std::to_string(s.STATE) + " base " +
               std::to_string(s.STACKBASE) + " ret " + std::to_string(s.RET) + " id " + std::to_string(s.ID) +
               " frames";
        for (const OLDSCRIPTFRAME& f : s.FRAMES) out += " " + std::to_string(f.HEAP) + "+" + std::to_string(f.SIZE);
        out += " inst " + std::to_string(inst.ID) + " cur " + std::to_string(inst.CURKIND) + "," +
               std::to_string(inst.CURVALUE) + "," + std::to_string(inst.CURARGC) + " waiting " +
               std::to_string(inst.WAITING) + " " + std::to_string(inst.WAITARG) + " " +
               std::to_string(inst.WAITARG2) + (inst.WATCHED ? " watched" : "") + (inst.STARTED ? " started" : "") +
               (s.SCR == inst.SCR && s.SCR ? "" : " records differ");
    }
    // The cache's counts, which every start and finish moves.
    out += " | cache " + std::to_string(NUMLOADEDSCR) + " " + std::to_string(TOTALSCRMEM) + " " +
           std::to_string(UNUSED_SCRIPT_CACHE_MEM);
    for (int32_t id : {1, 2})
        if (const SCRIPTDATA* rec = SCRIPTCACHE_FIND(id))
            out += " " + std::to_string(id) + ":" + std::to_string(rec->REFCOUNT) + "," + std::to_string(rec->LASTUSE);
    const OLDSCRIPTSTATE& s = SCRAT[NOWSCRIPT];
    out += " | cmd " + std::to_string(reinterpret_cast<int32_t*>(CURCMD) - s.SCRDATA) + " scriptret " +
           std::to_string(SCRIPTRET) + " retvals";
    for (int32_t i = 0; i < 4; i++) out += " " + std::to_string(RETVALS[i]);
    out += " ctr " + std::to_string(SCRIPTCTR) + " stack";
    for (int32_t* p = SCRST.BOTTOM; p < SCRST.POS; p++) out += " " + std::to_string(*p);
    // What a finished node consumed, as the debugger reads it.
    if ((s.STATE == streturn || s.STATE == stwait) && CURCMD) {
        out += " consumed";
        for (int32_t i = 0; i < CURCMD->ARGC && SCRST.POS + i < SCRST.BOTTOM + SCRST.SIZE; i++)
            out += " " + std::to_string(SCRST.POS[i]);
    }
    out += " | " + SCRIPTSTATE(-1, 2);
    observing = false;
    return out;
}

// A command that never looks at the interpreter, its value from its two
// arguments alone; flagged pure, a program calls it without writing out
// where the script stands.
constexpr int32_t cmdPurePair = cmdTrace + 1;
int pure_calls = 0, pure_calls_unsettled = 0;
void pure_pair(int32_t) {
    // Counted where the walk's registers do not stand at the command, which
    // only a program that honours the flag leaves so.
    pure_calls++;
    if (!CURCMD || CURCMD->KIND != tyfunct || CURCMD->VALUE != cmdPurePair) pure_calls_unsettled++;
    SCRIPTRET = static_cast<int32_t>(static_cast<uint32_t>(RETVALS[0]) * 3u + static_cast<uint32_t>(RETVALS[1]));
}

// Whether the pure command is flagged: never; while the run goes on; or when
// the program is made and withdrawn before it runs (the program must then
// treat it as any other command).
enum class Pure { never, flagged, withdrawn };

// How a run flips the debugger's break request: never, or on at the first
// report or the first advance command and off again after a few breaks (as
// an author stepping from the error screen and then going on).
enum class Breaks { never, from_reports };

struct Run {
    std::vector<std::string> seen;
    int32_t breaks = 0;
};

// Triggers the first of the scripts (already in the scripts folder) and runs
// the script steps until no instance is left.
// The pure command is seen before it runs only while it is not flagged.
std::vector<std::string> run_observed(ScriptSandbox& sb, const std::vector<int32_t>& scripts, bool programs,
                                      int32_t debug, Breaks flips = Breaks::never, Pure pure = Pure::never) {
    observed.clear();
    // Every command is seen before it runs. The table is in place before the
    // scripts load, since their programs are made for it.
    static const ScriptCommandBody* forward = nullptr;
    forward = interpreter_hooks.script_functions;
    const uint32_t forward_count = interpreter_hooks.script_function_count;
    static std::vector<ScriptCommandBody> probes;
    probes.assign(std::max<uint32_t>(forward_count, cmdPurePair + 1), [](int32_t id) {
        observed.push_back(snapshot("command " + std::to_string(id)));
        forward[id](id);
    });
    static std::unique_ptr<bool[]> pure_flags;
    pure_flags = std::make_unique<bool[]>(probes.size());
    if (pure == Pure::flagged) {
        probes[cmdPurePair] = pure_pair;
    } else {
        probes[cmdPurePair] = [](int32_t id) {
            observed.push_back(snapshot("command " + std::to_string(id)));
            pure_pair(id);
        };
    }
    pure_flags[cmdPurePair] = pure != Pure::never;
    interpreter_hooks.script_functions = probes.data();
    interpreter_hooks.script_function_count = static_cast<uint32_t>(probes.size());
    interpreter_hooks.script_function_pure_of = probes.data();
    interpreter_hooks.script_function_pure = pure_flags.get();
    auto restore = [&, pure_of = interpreter_hooks.script_function_pure_of,
                    flags = interpreter_hooks.script_function_pure] {
        interpreter_hooks.script_functions = forward;
        interpreter_hooks.script_function_count = forward_count;
        interpreter_hooks.script_function_pure_of = pure_of;
        interpreter_hooks.script_function_pure = flags;
    };
    FREESCRIPTS(0);
    for (int32_t id : scripts) {
        SCRIPTDATA* rec = LOADSCRIPT(id);
        EXPECT_NE(rec, nullptr);
        if (!rec) {
            restore();
            return {};
        }
        if (!programs) rec->PROGRAM.reset();
    }
    if (pure == Pure::withdrawn) pure_flags[cmdPurePair] = false;
    static int32_t debug_word = 0, breaks = 0;
    static Breaks flipping = Breaks::never;
    debug_word = debug;
    breaks = 0;
    flipping = flips;
    error_hooks.scripterr = [](const std::string& msg, int32_t level) {
        if (observing) return;
        observed.push_back(snapshot("report " + std::to_string(level) + " " + msg));
        if (flipping == Breaks::from_reports && breaks == 0) debug_word = 8;
    };
    interpreter_hooks.debug_scripts = &debug_word;
    interpreter_hooks.breakpoint = [](int32_t& mode, int32_t spot) {
        observed.push_back(snapshot("break " + std::to_string(spot)));
        if (flipping != Breaks::never && ++breaks >= 3) mode = 0;
    };
    sb.command_hook = [] {
        if (flipping == Breaks::from_reports && breaks == 0) debug_word = 8;
    };
    // Both runs start from the same instance slots (the debugger shows the
    // one above the top).
    std::fill(std::begin(SCRAT), std::end(SCRAT), OLDSCRIPTSTATE{});
    std::fill(std::begin(SCRIPTINSTS), std::end(SCRIPTINSTS), SCRIPTINST{});
    std::fill(std::begin(GLOBAL), std::begin(GLOBAL) + 10, 0);
    std::fill(std::begin(RETVALS), std::end(RETVALS), 0);
    SCRIPTRET = 0;
    SCRIPTCTR = 0;
    RESEED_PRNG(1);
    GLOBAL[5] = 6;
    sb.trace.clear();
    sb.trigger(scripts.front());
    for (int tick = 0; tick < 12 && (tick == 0 || NOWSCRIPT >= 0); tick++) sb.tick();
    KILLALLSCRIPTS();
    restore();
    error_hooks.scripterr = nullptr;
    interpreter_hooks.debug_scripts = nullptr;
    interpreter_hooks.breakpoint = nullptr;
    sb.command_hook = nullptr;
    std::vector<std::string> all = observed;
    std::string end = "trace";
    for (int32_t v : sb.trace) end += " " + std::to_string(v);
    for (int32_t g = 0; g < 10; g++) end += " g" + std::to_string(GLOBAL[g]);
    all.push_back(end);
    return all;
}

std::vector<std::string> run_observed(ScriptSandbox& sb, const ScriptFile& file, bool programs, int32_t debug) {
    sb.put(1, file);
    return run_observed(sb, std::vector<int32_t>{1}, programs, debug);
}

TEST(ScriptPrograms, CompiledExpressionsLeaveTheNodeWalksStates) {
    struct Case {
        const char* what;
        ScriptFile file;
        int32_t debug;
    };
    auto with_vars = [](ScriptFile f, int32_t vars) {
        f.vars = vars;
        return f;
    };
    const Case cases[] = {
        {"division by zero deep inside",
         script_file(do_({cmd(cmdTrace, {add(mul(num(2), num(3)), div(add(num(1), global(5)), sub(num(4), num(4))))}),
                          cmd(cmdTrace, {mod(num(7), num(0))}), setvar(3, div(global(5), num(0)))})),
         0},
        {"a local outside the frame inside an expression",
         with_vars(script_file(do_({cmd(cmdTrace, {add(num(1), setvar(-40, num(3)))}), cmd(cmdTrace, {num(9)})})), 2),
         0},
        {"operations the node walk finishes",
         script_file(do_({cmd(cmdTrace, {add(num(5), math(25, {sub(num(0), num(4))}))}),
                          cmd(cmdTrace, {math(1, {num(2), add(num(1), num(2))})}), inc(50001, mul(num(2), num(2))),
                          cmd(cmdTrace, {math(6, {num(1)})}), cmd(cmdTrace, {math(6, {num(1), num(2), num(3)})})})),
         0},
        {"a return's value after a variable is the descent's 0, not the last value",
         with_vars(script_file(do_({setvar(1, num(5)), return_(nonlocal(0, 0)),
                                    if_(num(1), then_({return_(nonlocal(0, 0))})), cmd(cmdTrace, {num(1)})})),
                   1),
         0},
        {"a loop over a block with the debugger stepping",
         with_vars(script_file(do_({for_(local_var(0), num(1), num(3), num(1),
                                         do_({setvar(1, add(global(1), mul(local(0), num(10)))), do_({num(4)})})),
                                    cmd(cmdTrace, {global(1)})})),
                   1),
         8},
        {"setvars of math in a for loop's body: a value that cannot stop, one with a command, one that "
         "divides by 0 in the second round",
         with_vars(script_file(do_({for_(local_var(0), num(1), num(3), num(1),
                                         do_({setvar(1, add(global(1), mul(local(0), num(10)))),
                                              setvar(2, add(global(5), cmd(cmdTrace, {local(0)}))),
                                              setvar(3, div(global(2), sub(local(0), num(2)))),
                                              cmd(cmdTrace, {global(3)})})),
                                    cmd(cmdTrace, {global(1), global(2), global(3)})})),
                   1),
         0},
        {"the same loop with the loop flag",
         with_vars(script_file(do_({for_(local_var(0), num(1), num(3), num(1),
                                         do_({setvar(1, add(global(1), mul(local(0), num(10))))})),
                                    cmd(cmdTrace, {global(1)})})),
                   1),
         64},
    };
    ScriptSandbox sb;
    for (const Case& c : cases) {
        const std::vector<std::string> walked = run_observed(sb, c.file, false, c.debug);
        const std::vector<std::string> compiled = run_observed(sb, c.file, true, c.debug);
        EXPECT_EQ(compiled, walked) << c.what;
        EXPECT_GE(walked.size(), 2u) << c.what;
    }
}

// A script called from a program starts with only the part of its record
// that its own run needs, and the rest is written where it first stops. The
// cases make that first stop deep inside such callees in each way a stop
// comes (a command, a wait, a report and a command with the debugger stepping
// from them, the stuck-script check of a loop), let callees return through
// callers that never stopped, and call into slots that earlier instances
// left behind.
TEST(ScriptPrograms, ScriptsCalledWithoutStoppingLeaveTheNodeWalksStates) {
    struct Case {
        const char* what;
        std::vector<ScriptFile> scripts;  // ids 1, 2, ...; script 1 is triggered
        Breaks flips;
    };
    // Script 2 of one argument n calls itself down to 0 and adds n on the
    // way back; at 0 it runs `bottom` (local 1 is 0 there).
    auto down = [](std::vector<ScriptNode> bottom) {
        return script_file(do_({if_(local(0), then_({return_(add(call(2, {sub(local(0), num(1))}), local(0)))}),
                                    else_(std::move(bottom)))}),
                           2, 1);
    };
    // Script 3 does the same without ever stopping.
    const ScriptFile silent = script_file(
        do_({if_(local(0), then_({return_(add(call(3, {sub(local(0), num(1))}), num(1)))}), else_({return_(num(0))}))}),
        1, 1);
    const Case cases[] = {
        {"a command four calls down, then commands of the callers that returned without stopping",
         {script_file(do_({cmd(cmdTrace, {call(2, {num(3)})}), cmd(cmdTrace, {call(3, {num(2)})}),
                           cmd(cmdTrace, {num(1)})})),
          down({cmd(cmdTrace, {local(0)}), return_(num(100))}), silent},
         Breaks::never},
        {"a wait three calls down, then the same slot reached again stopping at a command",
         {script_file(do_({setvar(0, num(1)), cmd(cmdTrace, {call(2, {num(2)})}), setvar(0, num(0)),
                           cmd(cmdTrace, {call(2, {num(2)})})})),
          down({if_(global(0), then_({cmd(cmdWait, {num(1)})}), else_({cmd(cmdTrace, {num(4)})})), return_(num(5))}),
          silent},
         Breaks::never},
        {"a division by zero three calls down, the debugger stepping from its report",
         {script_file(do_({cmd(cmdTrace, {call(2, {num(2)})})})), down({return_(div(num(7), local(1)))}), silent},
         Breaks::from_reports},
        {"a command three calls down that has the debugger step",
         {script_file(do_({cmd(cmdTrace, {call(2, {num(2)})})})),
          down({cmd(cmdAdvance, {num(0)}), return_(num(3))}), silent},
         Breaks::from_reports},
        {"the stuck-script check of a for loop three calls down, then the caller's command",
         {script_file(do_({cmd(cmdTrace, {call(2, {num(2)})})})),
          down({for_(local_var(1), num(1), num(300), num(1), do_({inc(5, local(1))})), return_(local(1))}), silent},
         Breaks::never},
        {"the stuck-script check of a while loop three calls down, then a command there",
         {script_file(do_({cmd(cmdTrace, {call(2, {num(2)})})})),
          down({while_(lt(local(1), num(300)), do_({inc(local_var(1), num(1))})), cmd(cmdTrace, {local(1)}),
                return_(local(1))}),
          silent},
         Breaks::never},
        {"a return value set before the command that first stops",
         {script_file(do_({cmd(cmdTrace, {call(2, {num(1)})})})), down({return_(num(9)), cmd(cmdTrace, {num(1)})}),
          silent},
         Breaks::never},
        {"callees that never stop called in a loop, then another script in their slot stopping",
         {script_file(do_({for_(local_var(0), num(1), num(4), num(1),
                                do_({setvar(local_var(1), add(local(1), call(3, {local(0)})))})),
                           cmd(cmdTrace, {local(1), call(2, {num(0)})})}),
                      2),
          down({cmd(cmdTrace, {num(2)}), return_(num(6))}), silent},
         Breaks::never},
    };
    ScriptSandbox sb;
    for (const Case& c : cases) {
        std::vector<int32_t> ids;
        for (size_t i = 0; i < c.scripts.size(); i++) {
            ids.push_back(static_cast<int32_t>(i + 1));
            sb.put(ids.back(), c.scripts[i]);
        }
        // Both runs meet the stuck-script check in the same round.
        CALLS_SINCE_CHECK = 0;
        const std::vector<std::string> walked = run_observed(sb, ids, false, 0, c.flips);
        CALLS_SINCE_CHECK = 0;
        const std::vector<std::string> compiled = run_observed(sb, ids, true, 0, c.flips);
        EXPECT_EQ(compiled, walked) << c.what;
        EXPECT_GE(walked.size(), 2u) << c.what;
    }
}

// Random scripts over the whole language: every node kind and flow statement,
// math of every id with zero to three arguments, variables in and out of
// range, commands, calls, waits, loops that end, "break" and "continue" in
// their bodies, "switch"; in the called scripts, often math that fails. Locals 0-3 and globals 0-7 are the scripts' own;
// locals 4-5 and globals 8-9 count loops and nothing else writes them.
class ScriptGenerator {
  public:
    // The called script has 2 slots and calls nothing; nested, it sees its
    // parent's frame of 6 slots (slot 6 lies outside it).
    enum Kind { caller, callee, nested_callee };
    // pure: the pure command stands beside cmdSum.
    ScriptGenerator(uint32_t seed, Kind kind, bool pure = false)
        : rng_(seed), vars_(kind == caller ? 6 : 2), nested_(kind == nested_callee), calls_(kind == caller),
          pure_(pure), failing_(kind != caller), loops_(kind == caller ? 0 : 2) {}

    ScriptNode script() {
        std::vector<ScriptNode> body = statements(0);
        // A called script whose first stop is a failed operation.
        if (failing_ && chance(40)) body.insert(body.begin(), setvar(target(), failing_math(1)));
        body.push_back(cmd(cmdTrace, {local(0), local(1), global(0)}));
        return do_(std::move(body));
    }

  private:
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    bool chance(int percent) { return pick(100) < percent; }

    ScriptNode leaf() {
        if (chance(12)) return nested_ ? nonlocal(1, pick(7)) : nonlocal(0, pick(vars_));
        switch (pick(10)) {
            case 0:
                return num(std::array<int32_t, 6>{0, 1, -1, INT32_MIN, INT32_MAX, 50001}[size_t(pick(6))]);
            case 1:
            case 2:
            case 3:
                return num(pick(21) - 10);
            case 4:
            case 5:
                return local(pick(vars_));
            case 6:
                return chance(3) ? global(50001) : global(pick(10));
            default:
                return global(pick(8));
        }
    }

    // A variable id the scripts may write: mostly their own, sometimes out of
    // range or outside the frame.
    int32_t target() {
        if (chance(4)) return std::array<int32_t, 3>{50001, -7, -300}[size_t(pick(3))];
        return chance(50) ? local_var(pick(std::min(vars_, 4))) : pick(8);
    }

    ScriptNode expr(int depth) {
        if (depth > 4 || chance(35)) return leaf();
        if (failing_ && chance(15)) return failing_math(depth);
        switch (pick(12)) {
            case 0:
            case 1:
            case 2:
            case 3: {
                const int32_t op = pick(10) == 0 ? 26 : pick(26);
                if (op >= 16 && op <= 18) {
                    // A computed id stays off the loop counters.
                    ScriptNode id =
                        chance(70) ? num(target()) : add(num(pick(7)), mod(local(pick(2)), num(2)));
                    return math(op, {std::move(id), expr(depth + 1)});
                }
                const int argc = chance(8) ? std::array<int, 2>{0, 3}[size_t(pick(2))] : 1 + pick(2);
                std::vector<ScriptNode> args;
                for (int i = 0; i < argc; i++) args.push_back(expr(depth + 1));
                return math(op, std::move(args));
            }
            case 4:
                return math(20 + pick(3), {expr(depth + 1), expr(depth + 1)});
            case 5:
                if (pure_ && chance(60)) return cmd(cmdPurePair, {expr(depth + 1), expr(depth + 1)});
                return cmd(cmdSum, {expr(depth + 1), expr(depth + 1)});
            case 6:
                if (!calls_) return leaf();
                return call(2, {expr(depth + 1), expr(depth + 1)});
            case 7:
                return if_(expr(depth + 1), then_({expr(depth + 1)}), else_({expr(depth + 1)}));
            case 8:
                return do_({expr(depth + 1), expr(depth + 1)});
            default:
                return math(pick(16), {expr(depth + 1), leaf()});
        }
    }

    // Math that reports and leaves SCRIPTRET as it was: division and modulo
    // by zero, the root of a negative, a negative power of zero. The value
    // before it is mostly the last argument's, a node's that sets SCRIPTRET.
    ScriptNode failing_math(int depth) {
        auto zero = [&] { return chance(50) ? num(0) : mul(expr(depth + 1), num(0)); };
        auto negative = [&] { return chance(20) ? num(-1 - pick(5)) : sub(expr(depth + 1), num(11 + pick(5))); };
        switch (pick(4)) {
            case 0:
                return div(expr(depth + 1), zero());
            case 1:
                return mod(expr(depth + 1), zero());
            case 2:
                return math(25, {negative()});
            default:
                return math(1, {num(0), negative()});
        }
    }

    std::vector<ScriptNode> statements(int depth) {
        std::vector<ScriptNode> out;
        const int n = 1 + pick(3);
        for (int i = 0; i < n; i++) out.push_back(statement(depth));
        return out;
    }

    ScriptNode loop_body(int depth, std::vector<ScriptNode> first) {
        std::vector<ScriptNode> body = std::move(first);
        for (ScriptNode& s : statements(depth + 1)) body.push_back(std::move(s));
        if (chance(30)) body.insert(body.begin() + 1 + pick(int(body.size())), chance(50) ? break_() : continue_());
        return do_(std::move(body));
    }

    ScriptNode statement(int depth) {
        if (depth > 3) return setvar(target(), expr(depth));
        switch (pick(16)) {
            case 0:
            case 1:
                return setvar(target(), expr(depth));
            case 2:
                return inc(target(), expr(depth));
            case 3:
                if (pure_ && chance(30)) return setvar(target(), cmd(cmdPurePair, {expr(depth), leaf()}));
                return cmd(cmdTrace, {expr(depth), expr(depth)});
            case 4:
                return if_(expr(depth), then_(statements(depth + 1)), else_(statements(depth + 1)));
            case 5:
                return if_(expr(depth), then_(statements(depth + 1)));
            case 6: {
                if (loops_ >= 2) return cmd(cmdTrace, {expr(depth)});
                const int32_t counter = loops_++ % 2 ? 4 : 5;
                ScriptNode loop = for_(chance(50) ? local_var(counter) : 8 + counter % 2, num(pick(5) - 2),
                                       num(pick(7) - 3), num(chance(50) ? 1 : -1 - pick(2)),
                                       loop_body(depth, {}));
                loops_--;
                return loop;
            }
            case 7: {
                if (loops_ >= 2) return cmd(cmdTrace, {expr(depth)});
                const int32_t counter = loops_++ % 2 ? 4 : 5;
                ScriptNode loop = do_({setvar(local_var(counter), num(0)),
                                       while_(math(12, {local(counter), num(1 + pick(4))}),
                                              loop_body(depth, {inc(local_var(counter), num(1))}))});
                loops_--;
                return loop;
            }
            case 8: {
                std::vector<ScriptNode> cases;
                const int n = 1 + pick(3);
                for (int i = 0; i < n; i++) {
                    cases.push_back(num(pick(4)));
                    cases.push_back(do_(statements(depth + 1)));
                }
                if (chance(50)) cases.push_back(do_(statements(depth + 1)));
                return switch_(expr(depth), std::move(cases));
            }
            case 9:
                if (chance(70)) return return_(chance(40) ? leaf() : expr(depth));
                return chance(50) ? exitreturn_(expr(depth)) : exit_();
            case 10:
                return chance(50) ? cmd(cmdWait, {num(pick(2))}) : cmd(cmdAdvance, {num(0)});
            case 11:
                return do_(statements(depth + 1));
            default:
                return cmd(cmdTrace, {expr(depth)});
        }
    }

    std::mt19937 rng_;
    int vars_;
    bool nested_, calls_, pure_;
    bool failing_;  // failing math is more frequent (the called scripts)
    int loops_;  // loops open (a nested script has no counters for them)
};

TEST(ScriptPrograms, RandomScriptsLeaveTheNodeWalksStates) {
    ScriptSandbox sb;
    int compared = 0;
    for (uint32_t seed = 1; seed <= 300; seed++) {
        // Script 1 calls script 2 with two arguments; every other seed script
        // 2 is nested in script 1.
        const bool nested = seed % 2;
        ScriptGenerator gen(seed, ScriptGenerator::caller);
        ScriptGenerator called(seed + 1000, nested ? ScriptGenerator::nested_callee : ScriptGenerator::callee);
        sb.put(1, script_file(gen.script(), 6));
        ScriptFile callee = script_file(called.script(), 2, 2);
        callee.parent = nested ? 1 : 0;
        callee.nestdepth = nested ? 1 : 0;
        sb.put(2, callee);
        for (Breaks flips : {Breaks::never, Breaks::from_reports}) {
            const std::vector<std::string> walked = run_observed(sb, {1, 2}, false, 0, flips);
            const std::vector<std::string> compiled = run_observed(sb, {1, 2}, true, 0, flips);
            ASSERT_EQ(compiled, walked) << "seed " << seed << (flips == Breaks::never ? "" : " with breaks");
            compared += static_cast<int>(walked.size());
        }
    }
    // The scripts reach the interpreter's seams often, not only at their ends.
    EXPECT_GT(compared, 3000);
}

// The same with a command flagged as never looking at the interpreter: the
// program calls it without writing out where the script stands, so that only
// it may see the registers elsewhere; everything else anything outside sees
// (other commands, reports, break spots, the end) is the walk's. Withdrawn
// after the program was made, the flag must leave the command as any other,
// seen at its call as the walk leaves it.
TEST(ScriptPrograms, RandomScriptsWithAPureCommandLeaveTheNodeWalksStates) {
    ScriptSandbox sb;
    int walked_unsettled = 0, compiled_unsettled = 0, compiled_calls = 0;
    for (uint32_t seed = 1; seed <= 200; seed++) {
        const bool nested = seed % 2;
        ScriptGenerator gen(seed + 5000, ScriptGenerator::caller, true);
        ScriptGenerator called(seed + 6000, nested ? ScriptGenerator::nested_callee : ScriptGenerator::callee, true);
        sb.put(1, script_file(gen.script(), 6));
        ScriptFile callee = script_file(called.script(), 2, 2);
        callee.parent = nested ? 1 : 0;
        callee.nestdepth = nested ? 1 : 0;
        sb.put(2, callee);
        for (Breaks flips : {Breaks::never, Breaks::from_reports}) {
            const std::string what = "seed " + std::to_string(seed) + (flips == Breaks::never ? "" : " with breaks");
            pure_calls_unsettled = 0;
            const std::vector<std::string> walked_blind = run_observed(sb, {1, 2}, false, 0, flips, Pure::flagged);
            const std::vector<std::string> walked = run_observed(sb, {1, 2}, false, 0, flips, Pure::withdrawn);
            walked_unsettled += pure_calls_unsettled;
            pure_calls = pure_calls_unsettled = 0;
            const std::vector<std::string> flagged = run_observed(sb, {1, 2}, true, 0, flips, Pure::flagged);
            compiled_unsettled += pure_calls_unsettled;
            compiled_calls += pure_calls;
            ASSERT_EQ(flagged, walked_blind) << what;
            ASSERT_EQ(run_observed(sb, {1, 2}, true, 0, flips, Pure::withdrawn), walked) << what << " withdrawn";
        }
    }
    EXPECT_EQ(walked_unsettled, 0);
    // The flag is honoured: most calls find the registers of an earlier stop.
    EXPECT_GT(compiled_calls, 200);
    EXPECT_GT(compiled_unsettled, compiled_calls / 2);
}

}  // namespace
}  // namespace scripttest
