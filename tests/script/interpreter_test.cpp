// The interpreter core: math, flow control, calls and variables, and damaged
// words. Expected values come from the rules of the language (integer
// division truncates, halves round to even, comparisons give 1), not from
// running the interpreter.
#include <gtest/gtest.h>

#include "script_testing.h"

namespace scripttest {
namespace {

// Math operation ids.
enum : int32_t {
    // Ids 16 to 18 are skipped because their first argument is a variable id, not a plain value.
    // The tests reach variables through inc and setvar nodes instead.
    opRandom = 0, opExponent = 1, opMod = 2, opDivide = 3, opMultiply = 4, opSubtract = 5,
    opAdd = 6, opXor = 7, opOr = 8, opAnd = 9, opEqual = 10, opNotEqual = 11, opLess = 12,
    opGreater = 13, opLessEqual = 14, opGreaterEqual = 15, opNot = 19, opLogicalAnd = 20,
    opLogicalOr = 21, opLogicalXor = 22, opAbs = 23, opSign = 24, opSqrt = 25,
};

// Wraps the expression in a return as script 1 and runs it. Each call overwrites script 1, so the
// cached copy has to go before the run or the previous expression would answer. sb.run also adds
// the result to sb.trace, so tests that read the trace afterwards must count on that entry.
int32_t eval(ScriptSandbox& sb, const ScriptNode& expr) {
    sb.put(1, do_({return_(expr)}));
    FREESCRIPTS(0);
    return sb.run(1);
}

TEST(ScriptMath, OperationsGiveTheLanguagesValues) {
    struct Case {
        int32_t op, a, b, want;
    };
    // The results are the low 32 bits of the exact one. INT32_MIN / -1 would be 2147483648, which
    // wraps back to INT32_MIN, and its remainder is 0; in plain C++ both are undefined, so the
    // interpreter has to handle them itself. 65536 * 65536 is 2^32, which leaves 0, and 2 to the
    // 31st becomes INT32_MIN. 7 / -2 is -3.5, cut to -3, with remainder 1. A random range from 9
    // to 9 has a single possible value, so it can sit in a table of fixed results.
    const Case cases[] = {
        {opDivide, 7, -2, -3},
        {opDivide, -7, 2, -3},
        {opDivide, INT32_MIN, -1, INT32_MIN},
        {opMod, 7, -2, 1},
        {opMod, -7, 2, -1},
        {opMod, INT32_MIN, -1, 0},
        {opExponent, 2, -1, 0},  // 0.5 rounds to the even 0
        {opExponent, 0, 0, 1},
        {opExponent, 2, 31, INT32_MIN},
        {opExponent, -3, 3, -27},
        {opExponent, 2, 30, 1073741824},
        {opMultiply, 65536, 65536, 0},
        {opAdd, INT32_MAX, 1, INT32_MIN},
        {opSubtract, INT32_MIN, 1, INT32_MAX},
        {opXor, 12, 10, 6},
        {opOr, 12, 10, 14},
        {opAnd, 12, 10, 8},
        {opEqual, 3, 3, 1},
        {opNotEqual, 3, 4, 1},
        {opLess, 3, 4, 1},
        {opGreater, 4, 3, 1},
        {opLessEqual, 4, 4, 1},
        {opGreaterEqual, 3, 4, 0},
        {opLogicalXor, 5, 0, 1},
        {opLogicalXor, 5, 7, 0},
        {opRandom, 9, 9, 9},
    };
    // One sandbox serves both tables, so the report count after them covers all the cases at once.
    ScriptSandbox sb;
    for (const Case& c : cases)
        EXPECT_EQ(eval(sb, math(c.op, {num(c.a), num(c.b)})), c.want)
            << "op " << c.op << " of " << c.a << ", " << c.b;

    struct Unary {
        int32_t op, a, want;
    };
    // The root is rounded, not truncated: sqrt(8) is 2.83 and gives 3, sqrt(2) is 1.41 and gives
    // 1. INT32_MIN has no positive counterpart in 32 bits, so its absolute value is itself.
    const Unary unary[] = {
        {opSqrt, 8, 3}, {opSqrt, 2, 1}, {opSqrt, 0, 0}, {opNot, 0, 1}, {opNot, 7, 0},
        {opAbs, -5, 5}, {opAbs, INT32_MIN, INT32_MIN}, {opSign, -9, -1}, {opSign, 0, 0}, {opSign, 4, 1},
    };
    for (const Unary& c : unary)
        EXPECT_EQ(eval(sb, math(c.op, {num(c.a)})), c.want) << "op " << c.op << " of " << c.a;
    // Wrapping and negative remainders are ordinary results and must not raise a report.
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();

    // Both bounds belong to the range, so -3 to 4 has eight possible values. The loop checks the
    // bounds and does not ask that each value turn up.
    for (int i = 0; i < 50; i++) {
        const int32_t r = eval(sb, math(opRandom, {num(-3), num(4)}));
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 4);
    }
}

// The second argument is a command with a visible effect: had it been evaluated, its number would
// stand in the trace.
TEST(ScriptMath, LogicalOperatorsSkipTheirSecondArgument) {
    ScriptSandbox sb;
    EXPECT_EQ(eval(sb, math(opLogicalAnd, {num(0), cmd(cmdTrace, {num(1)})})), 0);
    // The result is 1 and not the deciding 3: logical operators give a truth value, not an
    // operand.
    EXPECT_EQ(eval(sb, math(opLogicalOr, {num(3), cmd(cmdTrace, {num(2)})})), 1);
    // The trace holds only the two results (the drivers' traces), never 1 or 2.
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{0, 1}));
    sb.trace.clear();
    // Here the first argument does not settle the result, so the second one decides it.
    EXPECT_EQ(eval(sb, math(opLogicalAnd, {num(3), num(4)})), 1);
    EXPECT_EQ(eval(sb, math(opLogicalOr, {num(0), num(0)})), 0);
    // A command as the second argument runs when it is needed.
    sb.trace.clear();
    // 2 + 3 gives 5, and 1 and 5 together give the truth value 1. The script is triggered instead
    // of run, so the trace holds just what the script itself wrote.
    sb.put(1, do_({cmd(cmdTrace, {math(opLogicalAnd, {num(1), cmd(cmdSum, {num(2), num(3)})})})}));
    FREESCRIPTS(0);
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(sb.trace, std::vector<int32_t>{1});
}

TEST(ScriptMath, ErrorsReportAndLeaveTheLastValue) {
    // want is the value left behind after the failure. A constant does not touch SCRIPTRET: in
    // div(add(3, 4), 0) the 0 is evaluated after the add, yet 7 remains. Where the failing operand
    // is computed, that operand is what remains: 3 + -4 leaves -1 and -2 + -2 leaves -4. Failed
    // math reports at level 5, an unknown operation id at level 7.
    struct Case {
        ScriptNode expr;
        int32_t want;
        int32_t level;
        const char* msg;
    };
    // Each error leaves SCRIPTRET as the add before it made it: 7.
    const Case cases[] = {
        {div(add(num(3), num(4)), num(0)), 7, 5, "division by zero: 7/0"},
        {mod(add(num(3), num(4)), num(0)), 7, 5, "division by zero: 7,mod,0"},
        {math(opExponent, {num(0), add(num(3), num(-4))}), -1, 5, "Tried to take negative power of zero, 0^-1"},
        {math(opSqrt, {add(num(-2), num(-2))}), -4, 5, "Tried to take squareroot of -4"},
        {math(26, {add(num(3), num(4)), num(1)}), 7, 7, "unsupported math function id 26"},
        {math(-1, {add(num(3), num(4)), num(1)}), 7, 7, "unsupported math function id -1"},
    };
    ScriptSandbox sb;
    for (const Case& c : cases) {
        // Clearing first makes sure that the report found below comes from this case.
        sb.clear();
        EXPECT_EQ(eval(sb, c.expr), c.want) << c.msg;
        EXPECT_TRUE(sb.reported(c.level, c.msg)) << sb.all_reports();
    }
}

// The same errors inside a called script: script 50 stores its expression of
// its one argument (0) in global 41, triggered by itself and called by script
// 60, once loaded by the call and once already cached.
TEST(ScriptMath, ErrorsInACalledScriptLeaveTheLastValue) {
    struct Case {
        ScriptNode expr;
        int32_t want;
        const char* msg;
    };
    // The argument is 0, so 1 != 0 leaves 1 before the division, 0 - 1 leaves -1 for the root and
    // 0 - 7 leaves -7 for the exponent. Reading the local as the divisor does not replace the
    // value before it, just as a constant does not.
    const Case cases[] = {
        {div(math(opNotEqual, {num(1), num(0)}), local(0)), 1, "division by zero: 1/0"},
        {mod(add(num(2), num(3)), local(0)), 5, "division by zero: 5,mod,0"},
        {math(opSqrt, {sub(local(0), num(1))}), -1, "Tried to take squareroot of -1"},
        {math(opExponent, {num(0), sub(local(0), num(7))}), -7, "Tried to take negative power of zero, 0^-7"},
    };
    ScriptSandbox sb;
    sb.put(60, do_({call(50, {num(0)})}));
    for (const Case& c : cases) {
        // One slot and one argument, so local(0) is the argument passed in. Script 60 stays the
        // same for all cases.
        sb.put(50, do_({setvar(41, c.expr)}), 1, 1);
        FREESCRIPTS(0);
        // The order matters. The cache has just been emptied, so the first call has to load script
        // 50 and the second finds it there. The first letter of the label picks the way of
        // starting: 't' for the direct trigger, otherwise the call through 60.
        for (const char* how : {"called, loaded by the call", "called, cached", "triggered"}) {
            sb.clear();
            // A value that no case expects, so an assignment that never happened cannot pass for a
            // right one.
            GLOBAL[41] = 12345;
            if (how[0] == 't') {
                sb.trigger(50, {0});
            } else {
                sb.trigger(60);
            }
            sb.tick();
            EXPECT_EQ(GLOBAL[41], c.want) << c.msg << ", " << how;
            EXPECT_TRUE(sb.reported(5, c.msg)) << how << "\n" << sb.all_reports();
            // NOWSCRIPT is the slot of the running instance; -1 means that none is left, so the
            // error did not leave the caller or callee hanging.
            EXPECT_EQ(NOWSCRIPT, -1) << c.msg << ", " << how;
        }
    }
}

TEST(ScriptMath, GlobalsOutOfRange) {
    ScriptSandbox sb;
    // inc of global 50001 reports the read and the write and gives 0 + 1.
    EXPECT_EQ(eval(sb, inc(50001, num(1))), 1);
    EXPECT_TRUE(sb.reported(5, "Cannot read global 50001. Out of range")) << sb.all_reports();
    EXPECT_TRUE(sb.reported(5, "Cannot write global 50001. Out of range")) << sb.all_reports();
    // 50000 is the last valid id: the write lands in GLOBAL and nothing is dropped.
    EXPECT_EQ(eval(sb, inc(50000, num(5))), 5);
    EXPECT_EQ(GLOBAL[50000], 5);

    // A global node of id 50001 stops the scripts: the fibre below goes too.
    sb.clear();
    // Script 2 must already be waiting when script 3 starts, hence the trigger and tick for each
    // in turn. It would trace 2 once its wait is over.
    sb.put(2, do_({cmd(cmdTrace, {num(1)}), cmd(cmdWait, {num(1)}), cmd(cmdTrace, {num(2)})}));
    sb.put(3, do_({cmd(cmdTrace, {num(3)}), cmd(cmdTrace, {global(50001)}), cmd(cmdTrace, {num(4)})}));
    sb.trigger(2);
    sb.tick();
    sb.trigger(3);
    sb.tick();
    EXPECT_TRUE(sb.reported(5, "Illegal global variable id 50001")) << sb.all_reports();
    EXPECT_EQ(NOWSCRIPT, -1);
    // One more tick gives script 2 the chance to wake. The trace still ends at 3, so it was
    // stopped along with script 3, and script 3 never reached its 4.
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 3}));
}

// ---- Flow ---------------------------------------------------------------------------------------

std::vector<int32_t> run_trace(ScriptSandbox& sb, const ScriptNode& root, int32_t vars = 2) {
    // Starts from an empty trace and no reports, so what a test checks afterwards belongs to this
    // run alone. There is a single tick, so a script that waits would show just what it traced
    // before the wait.
    sb.clear();
    sb.put(1, root, vars);
    FREESCRIPTS(0);
    sb.trigger(1);
    sb.tick();
    return sb.trace;
}
// Builds the node that writes a value to the trace, the way these tests see which statements ran
// and in which order.
ScriptNode trace(ScriptNode v) {
    return cmd(cmdTrace, {std::move(v)});
}

// The read after the loop shows the counter's final value: 4 after counting 1 to 3, 0 after
// counting 3 down to 1, and 5 when the start is already past the end. A break skips the step, so a
// loop left at 4 leaves 4.
TEST(ScriptFlow, ForCountsToItsEndAndLeavesTheCounterPastIt) {
    ScriptSandbox sb;
    // local_var gives the variable id that a loop or assignment writes to, while local builds the
    // node that reads the slot.
    const int32_t i = local_var(0);
    EXPECT_EQ(run_trace(sb, do_({for_(i, num(1), num(3), num(1), do_({trace(local(0))})), trace(local(0))})),
              (std::vector<int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(run_trace(sb, do_({for_(i, num(3), num(1), num(-1), do_({trace(local(0))})), trace(local(0))})),
              (std::vector<int32_t>{3, 2, 1, 0}));
    // A global counter, and a loop that never runs.
    EXPECT_EQ(run_trace(sb, do_({for_(7, num(5), num(4), num(1), do_({trace(num(99))})), trace(global(7))})),
              (std::vector<int32_t>{5}));
    // break leaves the loop, continue goes on with the next round.
    EXPECT_EQ(run_trace(sb, do_({for_(i, num(1), num(5), num(1),
                                     do_({if_(eq(local(0), num(2)), then_({continue_()})),
                                          if_(eq(local(0), num(4)), then_({break_()})), trace(local(0))})),
                                trace(local(0))})),
              (std::vector<int32_t>{1, 3, 4}));
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptFlow, WhileIfAndReturn) {
    ScriptSandbox sb;
    // The slot starts at 0, so three rounds run and the condition fails at 3.
    EXPECT_EQ(run_trace(sb, do_({while_(lt(local(0), num(3)), do_({inc(local_var(0), num(1))})), trace(local(0))})),
              (std::vector<int32_t>{3}));
    EXPECT_EQ(run_trace(sb, do_({if_(num(1), then_({trace(num(1))}), else_({trace(num(2))})),
                                 if_(num(0), then_({trace(num(3))}), else_({trace(num(4))}))})),
              (std::vector<int32_t>{1, 4}));
    // Without an else-block a false condition gives 0 and the script goes on.
    EXPECT_EQ(run_trace(sb, do_({trace(add(num(5), if_(num(0), then_({trace(num(9))})))),
                                 flow(4, {num(0)}), trace(num(6))})),
              (std::vector<int32_t>{5, 6}));
    // return sets the value and goes on; exitreturn leaves.
    sb.put(5, do_({return_(num(8)), trace(num(1))}));
    // The 2 must never appear: exitreturn ends the script at once, whereas script 5 still traces 1
    // after its return and keeps 8 as its value.
    sb.put(6, do_({exitreturn_(num(9)), trace(num(2))}));
    sb.put(7, do_({trace(num(3)), exit_(), trace(num(4))}));
    sb.clear();
    EXPECT_EQ(sb.run(5), 8);
    EXPECT_EQ(sb.run(6), 9);
    EXPECT_EQ(sb.run(7), 0);
    // Each run adds its result after the script's own entries: 1 then 8 from script 5, 9 from
    // script 6, 3 then 0 from script 7, whose plain exit leaves no value.
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 8, 9, 3, 0}));
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptFlow, IfOfTwoArgumentsAtTheEndOfTheWordsReadsNothingPastThem) {
    // do(if(0, then())) with the if node last: its third argument index would lie
    // past the words.
    ScriptSandbox sb;
    // do at 0 (one statement, at 11), the condition 0 at 4, then() at 7, one
    // unused word, the if at 11 ending the words.
    ScriptFile f;
    // A node is its kind, its value, its argument count and then one word index per argument. The
    // if is {2, 4, 2, 4, 7}: two arguments, at words 4 and 7. It fills words 11 to 15, so an index
    // for an else would be read from word 16, one past the end.
    f.words = {2, 0, 1, 11, 1, 0, 0, 2, 5, 0, 0, 2, 4, 2, 4, 7};
    sb.put(1, f);
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptFlow, SwitchCasesBlocksFallThroughAndBreak) {
    ScriptSandbox sb;
    // The switch takes pairs of a value and a block, and an odd block at the end is the default.
    // Block 1 varies per check, and the closing 7 shows that the script goes on after the switch.
    auto cases = [](int32_t v, std::vector<ScriptNode> block1) {
        return do_({switch_(num(v), {num(1), do_(std::move(block1)), num(2), do_({trace(num(2))}),
                                     do_({trace(num(99))})}),
                    trace(num(7))});
    };
    EXPECT_EQ(run_trace(sb, cases(2, {trace(num(1))})), (std::vector<int32_t>{2, 7}));
    // No case matches: the last block runs.
    EXPECT_EQ(run_trace(sb, cases(5, {trace(num(1))})), (std::vector<int32_t>{99, 7}));
    // continue in a case runs the next block; break leaves the switch.
    EXPECT_EQ(run_trace(sb, cases(1, {trace(num(1)), continue_(), trace(num(9))})),
              (std::vector<int32_t>{1, 2, 7}));
    // The 2 is missing here, so leaving by break does not fall into the next block, and the 7
    // shows that it ends the switch and not the script.
    EXPECT_EQ(run_trace(sb, cases(1, {trace(num(1)), break_(), trace(num(9))})),
              (std::vector<int32_t>{1, 7}));
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptFlow, BreakAndContinuePastTheRoot) {
    ScriptSandbox sb;
    // Five levels are more than the one do() around the statement. Breaking out past the root ends
    // the script quietly; the same count on continue ends it with a report.
    EXPECT_EQ(run_trace(sb, do_({trace(num(1)), break_(5), trace(num(2))})), (std::vector<int32_t>{1}));
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_EQ(run_trace(sb, do_({trace(num(1)), continue_(5), trace(num(2))})), (std::vector<int32_t>{1}));
    EXPECT_TRUE(sb.reported(5, "continue used outside of a do(), script will be exited")) << sb.all_reports();
    EXPECT_EQ(NOWSCRIPT, -1);
}

TEST(ScriptFlow, FlowNodesWithMoreArgumentsThanTheirFormStopTheScripts) {
    struct Case {
        ScriptNode node;
        const char* msg;
    };
    // Each node has one argument more than its longest form: four for an if, three for a while,
    // six for a for. The surplus is noticed once the regular arguments are done.
    const Case cases[] = {
        {flow(4, {num(0), then_(), else_(), do_()}), "if statement overstepped bounds"},
        {flow(10, {num(1), do_(), do_()}), "while statement has jumped the curb"},
        {flow(7, {num(-1), num(1), num(2), num(1), do_(), do_()}), "for statement is being difficult"},
    };
    ScriptSandbox sb;
    // A bystander that waits in its own fibre. It traces 1 first and would trace 2 later, which
    // tells whether the failure stops the other scripts too.
    sb.put(20, do_({trace(num(1)), cmd(cmdWait, {num(1)}), trace(num(2))}));
    for (const Case& c : cases) {
        sb.clear();
        // One slot, since the for case counts in variable -1, which is slot 0.
        sb.put(1, do_({c.node, trace(num(5))}), 1);
        FREESCRIPTS(0);
        sb.trigger(20);
        sb.tick();
        sb.trigger(1);
        sb.tick();
        EXPECT_TRUE(sb.reported(8, c.msg)) << sb.all_reports();
        EXPECT_EQ(NOWSCRIPT, -1) << c.msg;
        EXPECT_EQ(sb.trace, std::vector<int32_t>{1}) << c.msg;
    }
    // A state no transition makes.
    sb.clear();
    sb.put(2, do_({cmd(cmdAdvance, {num(0)}), trace(num(3))}));
    // The hook runs inside the advance command and overwrites the state of the script that called
    // it, so the interpreter meets 42 when it goes on. The number in the message is the slot, 0,
    // and not the script id, 2.
    sb.command_hook = [] { SCRAT[NOWSCRIPT].STATE = 42; };
    sb.trigger(2);
    sb.tick();
    EXPECT_TRUE(sb.reported(8, "script 0 became stateless")) << sb.all_reports();
    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_TRUE(sb.trace.empty());
}

// ---- Calls and variables ----------------------------------------------------------------------

TEST(ScriptCalls, ArgumentsReachTheCalleesSlotsAndItsReturnValueTheCaller) {
    ScriptSandbox sb;
    // The two arguments are weighted differently, so swapped or lost ones show: 3 and 4 give 34,
    // and with the second dropped its slot stays 0 and gives 30.
    const ScriptNode body = do_({return_(add(mul(local(0), num(10)), local(1)))});
    sb.put(7, body, 2, 2);
    EXPECT_EQ(sb.run(7, {3, 4}), 34);
    // ARGS 1: the second argument is dropped.
    sb.put(8, body, 2, 1);
    EXPECT_EQ(sb.run(8, {3, 4}), 30);
    // A script run by a command gets its arguments through SETSCRIPTARG.
    sb.put(9, do_({trace(cmd(cmdRun, {num(7), num(5), num(6)}))}));
    sb.trigger(9);
    sb.tick();
    // 5 * 10 + 6. The last entry is checked because the value comes back through the command to
    // the trace around it.
    EXPECT_EQ(sb.trace.back(), 56);
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptCalls, LocalsPastTheArgumentsStartAtZeroOnEveryCall) {
    // The callee leaves 5 and 6 in its last two locals after returning; the
    // second call takes the same heap words, already cached.
    const ScriptNode body = do_({return_(add(add(mul(local(0), num(100)), mul(local(1), num(10))), local(2))),
                                 setvar(local_var(1), num(5)), setvar(local_var(2), num(6))});
    struct Case {
        std::vector<int32_t> args;
        int32_t callee_args, want;
    };
    // The weights 100, 10 and 1 show each slot as one digit. {7, 8} with ARGS 2 gives 780, while
    // {7, 8, 9} with ARGS 1 gives 700. If a second call found the old 5 and 6 in its slots, the
    // first case would give 756 instead of 700.
    const Case cases[] = {
        {{7}, 1, 700}, {{7, 8}, 2, 780}, {{7, 8, 9}, 1, 700}, {{}, 2, 0}, {{7, 8, 9}, 3, 789},
    };
    for (const Case& c : cases) {
        // A new sandbox per case, so the same script ids can be used again without a cached copy
        // from the case before.
        ScriptSandbox sb;
        sb.put(7, body, 3, c.callee_args);
        std::vector<ScriptNode> args;
        for (int32_t a : c.args) args.push_back(num(a));
        sb.put(2, do_({trace(call(7, args)), trace(call(7, args))}));
        sb.trigger(2);
        sb.tick();
        EXPECT_EQ(sb.trace, (std::vector<int32_t>{c.want, c.want})) << c.args.size() << " of " << c.callee_args;
        EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
    }
}

TEST(ScriptCalls, NestedScriptSeesItsParentsFrame) {
    ScriptSandbox sb;
    // Parent 3 (VARS 3) sets its slot 2, calls 8, and reads the slot again.
    sb.put(3, do_({setvar(local_var(2), num(42)), trace(call(8)), trace(local(2))}), 3);
    // A nonlocal id is depth * 256 + slot, so depth 1 and slot 2 make 258. To write it, the
    // variable id is its negative less one, -259, just as -1 stands for local slot 0.
    ScriptFile nested = script_file(do_({trace(nonlocal(1, 2)), setvar(-259, num(7)), return_(nonlocal(1, 2))}));
    nested.parent = 3;
    nested.nestdepth = 1;
    ASSERT_EQ(nonlocal(1, 2).value, 258);
    sb.put(8, nested);
    sb.trigger(3);
    sb.tick();
    // The nested script reads the parent's 42 and writes 7 over it. The first 7 is its return
    // value, the second is the parent reading its own slot afterwards.
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{42, 7, 7}));
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();

    // Started without its parent below it, the nested script cannot run.
    sb.clear();
    sb.trigger(8);
    sb.tick();
    EXPECT_TRUE(sb.reported(8, "Could not find parent call frame on scrat stack")) << sb.all_reports();
    EXPECT_TRUE(sb.reported(7, "failed to load test script 8 [id 8], corrupt/unsupported script"))
        << sb.all_reports();
}

TEST(ScriptCalls, HeapAndInstanceLimits) {
    ScriptSandbox sb;
    sb.name_scripts({{5, "foo"}, {7, "bar"}});
    // 32 frames of 256 slots fill the heap; the 33rd does not fit.
    sb.put(7, do_({call(7)}), 256);
    // The script calls itself without end, so the heap limit is what stops it. At 256 slots a
    // frame, 32 frames take 8192 slots.
    sb.trigger(7);
    sb.tick();
    EXPECT_TRUE(sb.reported(7, "failed to load indirect script 7 bar, script heap overflow")) << sb.all_reports();
    // Exactly one report: after the refused call the whole chain ends instead of trying again on
    // the way back.
    EXPECT_EQ(sb.reports_containing("heap overflow"), 1);
    EXPECT_EQ(NOWSCRIPT, -1);

    // 128 instances; the 129th is refused and RUNSCRIPT gives 0.
    sb.clear();
    std::vector<int32_t> runscript;
    // The advance command comes before the recursive call, so the hook runs once in each new
    // instance while that instance is on top.
    sb.put(5, do_({cmd(cmdAdvance, {num(0)}), call(5)}));
    sb.command_hook = [&] {
        // Slots count from 0, so this is the 128th instance. With the slots full, a further start
        // from here has to be refused and return 0.
        if (NOWSCRIPT == MAX_SCRIPT_INSTANCES - 1) runscript.push_back(RUNSCRIPT(5, false, false, "indirect"));
    };
    sb.trigger(5);
    sb.tick();
    EXPECT_EQ(runscript, std::vector<int32_t>{0});
    EXPECT_TRUE(sb.reported(6, "Can't load indirect script foo, too many scripts running")) << sb.all_reports();
    EXPECT_EQ(NOWSCRIPT, -1);
}

TEST(ScriptCalls, AncestorScriptIdStopsAtTheFibreBelow) {
    ScriptSandbox sb;
    std::vector<int32_t> ids;
    // The trigger command starts script 21 as a fibre of its own above script 20, whereas 21
    // reaches 22 by a call within that fibre.
    sb.put(20, do_({cmd(cmdTrigger, {num(21)}), trace(num(1))}));
    sb.put(21, do_({call(22)}));
    sb.put(22, do_({cmd(cmdAdvance, {num(0)})}));
    sb.command_hook = [&] {
        // Depth 0 is script 22 itself and depth 1 its caller 21. Depth 2 would be script 20, but
        // it lies in another fibre, so the answer is 0, as it is for depth 3.
        for (int32_t depth : {0, 1, 2, 3}) ids.push_back(ANCESTOR_SCRIPT_ID(NOWSCRIPT, depth));
    };
    sb.trigger(20);
    sb.tick();
    EXPECT_EQ(ids, (std::vector<int32_t>{22, 21, 0, 0}));
    EXPECT_EQ(sb.trace, std::vector<int32_t>{1});
}

TEST(ScriptVariables, LocalAndNonlocalIds) {
    ScriptSandbox sb;
    // Variable id -1 is local slot 0.
    sb.put(1, do_({setvar(-1, num(11)), setvar(-2, num(12)), trace(local(0)), trace(local(1)),
                   trace(inc(-1, num(4)))}),
           2);
    // Slot 0 receives 11 and slot 1 receives 12; the inc then gives the new value, 11 + 4 = 15.
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(sb.trace, (std::vector<int32_t>{11, 12, 15}));
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

// ---- Damaged words ----------------------------------------------------------------------------

TEST(ScriptRobustness, DamagedWordsAreReportedAndStopped) {
    struct Case {
        const char* what;
        std::function<ScriptFile()> make;
        const char* msg;
    };
    // Takes the words as they are, since the node builders lay out correct indexes and counts and
    // could not produce this damage.
    auto words = [](std::vector<int32_t> w, int32_t vars = 0) {
        ScriptFile f;
        f.vars = vars;
        f.words = std::move(w);
        return f;
    };
    // Node numbers in the messages are word indexes. A do() with one statement takes words 0 to 3,
    // so the statement is node 4, and a trace there takes words 4 to 7, which puts its argument at
    // node 8. Nonlocal 512 is 2 * 256 + 0, so depth 2 and slot 0.
    const Case cases[] = {
        {"an argument past SIZE", [&] { return words({2, 0, 2, 5, 900, 6, 2006, 1, 9, 1, 1, 0}); },
         "script data corrupt: argument 1 of node 0 points at word 900, outside the script's 12 words"},
        {"a node that is its own argument", [&] { return words({2, 0, 1, 0}); },
         "script data corrupt: node 0 contains itself (argument 0 of node 0)"},
        {"local slot 300 of VARS 2",
         [] { return script_file(do_({cmd(cmdTrace, {num(1)}), cmd(cmdTrace, {local(300)})}), 2); },
         "script data corrupt: local variable slot 300 of node 16 is outside the script's 2 slots"},
        {"nonlocal depth 2 of NESTDEPTH 1",
         [] {
             ScriptFile f = script_file(do_({cmd(cmdTrace, {nonlocal(2, 0)})}));
             f.nestdepth = 1;
             return f;
         },
         "script data corrupt: nonlocal variable 512 of node 8 reaches depth 2, beyond the script's "
         "nesting depth 1"},
        {"a one-argument switch", [] { return script_file(do_({flow(15, {num(1)})})); },
         "script data corrupt: switch node 4 has 1 arguments, fewer than 2"},
        {"a break without its count", [] { return script_file(do_({flow(11)})); },
         "script data corrupt: flow node 4 (id 11) has 0 arguments instead of 1"},
        {"a shared statement", [&] { return words({2, 0, 2, 5, 5, 6, 2006, 1, 9, 1, 1, 0}); },
         "script data corrupt: node 5 is an argument of more than one node"},
        {"a node longer than the words", [&] { return words({2, 0, 1, 4, 6, 2006, 9}); },
         "script data corrupt: node 4 has 9 arguments, more than the script's 7 words hold"},
        // Believed, the count would reserve gigabytes of evaluation stack.
        {"a root longer than the words", [&] { return words({2, 0, 0x19191919}); },
         "script data corrupt: node 0 has 421075225 arguments, more than the script's 3 words hold"},
    };
    ScriptSandbox sb;
    // Waits in its own fibre while the damaged script is started; its 2 must never be traced,
    // since the damage stops it as well.
    sb.put(50, do_({cmd(cmdTrace, {num(1)}), cmd(cmdWait, {num(1)}), cmd(cmdTrace, {num(2)})}));
    sb.put(60, do_({cmd(cmdTrace, {num(60)})}));
    int32_t id = 100;
    for (const Case& c : cases) {
        sb.clear();
        // A new id for each case, so a script cached under an earlier id cannot be run in its
        // place.
        sb.put(++id, c.make());
        sb.trigger(50);
        sb.tick();
        sb.trigger(id);
        sb.tick();
        // One report in total and, below, that same one with the expected text: the damage is
        // named once and does not set off further reports.
        EXPECT_EQ(sb.reports_containing("script data corrupt"), 1) << c.what << "\n" << sb.all_reports();
        EXPECT_EQ(sb.reports_containing(c.msg), 1) << c.what << "\n" << sb.all_reports();
        EXPECT_EQ(NOWSCRIPT, -1) << c.what;
        // The evaluation stack must not have grown to fit an argument count that the words merely
        // claim.
        EXPECT_LT(SCRST.SIZE, 100000) << c.what;
        // The next trigger runs.
        sb.trigger(60);
        sb.tick();
        // The 1 is from script 50 and the 60 from script 60. The damaged script with slot 300
        // begins with a trace of 1 as well, and its absence shows that the words are checked
        // before the first statement runs.
        EXPECT_EQ(sb.trace, (std::vector<int32_t>{1, 60})) << c.what;
    }
}

TEST(ScriptRobustness, ArgumentsBeyondTheFrameAreDropped) {
    ScriptSandbox sb;
    // No ARGS field (999), VARS 2.
    ScriptFile callee = script_file(do_({return_(add(mul(local(0), num(1000)), local(1)))}), 2);
    callee.headerlen = 4;
    sb.put(7, callee);
    // A pattern that no argument matches, so a word written beyond the callee's two slots shows up
    // in the loop below.
    std::fill(std::begin(HEAP), std::end(HEAP), 0x5A5A);
    std::vector<int32_t> args;
    for (int32_t i = 1; i <= 40; i++) args.push_back(i);
    // 1 * 1000 + 2: the first two of the 40 arguments fill the two slots and the other 38 go
    // nowhere.
    EXPECT_EQ(sb.run(7, args), 1002);
    // The driver (slot 0) has no locals, so the callee's frame was HEAP 0..1.
    for (int32_t i = 2; i < 60; i++) EXPECT_EQ(HEAP[i], 0x5A5A) << "heap word " << i;
    EXPECT_EQ(sb.report_count(), 0u) << sb.all_reports();
}

TEST(ScriptRobustness, VariableIdsOutsideTheFramesStopTheScript) {
    ScriptSandbox sb;
    // Variable -301 is slot 300 of a frame of 2. Unlike a bad local node, the target is checked
    // when the write is made, so the 1 before it is still traced and the 2 after it is not.
    sb.put(1, do_({cmd(cmdTrace, {num(1)}), setvar(-301, num(5)), cmd(cmdTrace, {num(2)})}), 2);
    sb.trigger(1);
    sb.tick();
    EXPECT_EQ(sb.trace, std::vector<int32_t>{1});
    EXPECT_EQ(sb.reports_containing("script data corrupt: variable -301"), 1) << sb.all_reports();
    EXPECT_EQ(NOWSCRIPT, -1);
    // A for counter outside the frame too.
    sb.clear();
    // -40 is slot 39. The counter is refused before the first round, so the body traces nothing.
    sb.put(2, do_({for_(-40, num(1), num(3), num(1), do_({cmd(cmdTrace, {num(1)})}))}), 2);
    sb.trigger(2);
    sb.tick();
    EXPECT_TRUE(sb.trace.empty());
    EXPECT_EQ(sb.reports_containing("script data corrupt: variable -40"), 1) << sb.all_reports();
}

}  // namespace
}  // namespace scripttest
