// The script profiler: self time, childtime and switches of calls, recursion,
// waiting and interrupting fibres; the report's tables; the garbage checks;
// stopped fibres; the debug key.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "graphics/allmodex.h"
#include "script_tools_testing.h"

namespace scripttest {
namespace {

// The report's lines in the debug log, stamps and "! " stripped: from the
// legend's first line up to the log's end.
std::vector<std::string> report_lines(const std::string& log) {
    std::vector<std::string> out;
    bool in_report = false;
    for (const std::string& line : log_lines(log)) {
        const size_t mark = line.find("  ! ");
        const std::string text = mark == std::string::npos ? line : line.substr(mark + 4);
        if (text == "=== Script profiling information ===") {
            in_report = true;
            out.clear();
        }
        if (in_report) out.push_back(text);
    }
    return out;
}

struct Counters {
    int32_t numcalls, entered;
    double totaltime, childtime;
    bool operator==(const Counters&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Counters& c) {
    return os << "{calls " << c.numcalls << ", switches " << c.entered << ", time " << c.totaltime << ", childtime "
              << c.childtime << "}";
}
Counters counters(int32_t id) {
    const SCRIPTDATA* s = SCRIPTCACHE_FIND(id);
    if (!s) return {-1, -1, -1, -1};
    return {s->NUMCALLS, s->ENTERED, s->TOTALTIME, s->CHILDTIME};
}

class Profiled : public ToolsSandbox {
  public:
    Profiled() { SCRIPTPROFILING = true; }
};

TEST(ScriptProfiler, ACallAndItsReport) {
    Profiled sb;
    FakeClock clock(1.0);
    sb.name_scripts({{1, "a"}, {2, "b"}});
    sb.put(1, do_({advance(250), call(2), advance(500)}));
    sb.put(2, do_({advance(250)}));
    sb.trigger_map(1);
    sb.main_tick();
    EXPECT_EQ(counters(1), (Counters{1, 2, 0.75, 1.0}));
    EXPECT_EQ(counters(2), (Counters{1, 1, 0.25, 0.25}));
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->CALLS_IN_STACK, 0);
    EXPECT_FALSE(TIMING_FIBRE);

    PRINT_SCRIPT_PROFILING();
    EXPECT_EQ(report_lines(sb.log()), golden_lines("profile_report.txt"));
    EXPECT_TRUE(sb.shown_.empty()) << sb.all_reports();
}

TEST(ScriptProfiler, ARecursiveScriptCountsItsChildtimeOnce) {
    Profiled sb;
    sb.name_scripts({{1, "r"}});
    // r(n): advance 250 ms, then r(n - 1) while n > 0.
    sb.put(1, do_({advance(250), if_(math(13, {local(0), num(0)}), then_({call(1, {sub(local(0), num(1))})}))}),
           1, 1);
    std::vector<int32_t> in_stack;
    sb.command_hook = [&] { in_stack.push_back(SCRIPTCACHE_FIND(1)->CALLS_IN_STACK); };
    const double start = FakeClock::now();
    sb.trigger(1, {2});
    sb.main_tick();
    EXPECT_EQ(in_stack, (std::vector<int32_t>{1, 2, 3}));
    // Three starts, two calls into it and two returns into a caller.
    EXPECT_EQ(counters(1), (Counters{3, 5, 0.75, 0.75}));
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->LASTSTART, start);
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->CALLS_IN_STACK, 0);
}

TEST(ScriptProfiler, WaitingAddsNoTimeAndOneSwitchPerResumption) {
    Profiled sb;
    sb.put(1, do_({advance(250), wait(3), advance(250)}));
    sb.trigger(1);
    for (int i = 0; i < 5; i++) {
        sb.main_tick();
        FakeClock::advance_ms(1000);  // the rest of the tick, outside the interpreter
    }
    EXPECT_EQ(NOWSCRIPT, -1);
    EXPECT_EQ(counters(1), (Counters{1, 2, 0.5, 0.5}));
}

TEST(ScriptProfiler, ANewFibreClosesTheOlderOnesClocksFirst) {
    Profiled sb;
    sb.put(1, do_({advance(250), cmd(cmdTrigger, {num(2)}), advance(250)}));
    sb.put(2, do_({advance(250)}));
    sb.trigger(1);
    sb.main_tick();
    EXPECT_EQ(counters(1), (Counters{1, 2, 0.5, 0.5}));
    EXPECT_EQ(counters(2), (Counters{1, 1, 0.25, 0.25}));
    EXPECT_EQ(SCRIPTCACHE_FIND(2)->TRIGGER_TYPE, "test");
    EXPECT_TRUE(sb.shown_.empty()) << sb.all_reports();
}

TEST(ScriptProfiler, AStoppedFibreLeavesNoGarbage) {
    Profiled sb;
    sb.put(1, do_({call(2)}));
    sb.put(2, do_({advance(250), cmd(cmdKill)}));
    sb.trigger(1);
    sb.main_tick();
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->CALLS_IN_STACK, 0);
    EXPECT_EQ(SCRIPTCACHE_FIND(2)->CALLS_IN_STACK, 0);
    EXPECT_EQ(counters(2), (Counters{1, 1, 0.25, 0.25}));
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->CHILDTIME, 0.25);
    sb.trigger(2);
    sb.main_tick();
    EXPECT_TRUE(sb.shown_.empty()) << sb.all_reports();
}

TEST(ScriptProfiler, GarbageCallsInStackIsReportedAndCountingGoesOn) {
    Profiled sb;
    sb.put(1, do_({advance(0), wait(1)}));
    ASSERT_NE(LOADSCRIPT(1), nullptr);
    SCRIPTCACHE_FIND(1)->CALLS_IN_STACK = 3;
    sb.command_hook = [] { SCRIPTCACHE_FIND(1)->CALLS_IN_STACK -= 1; };
    sb.trigger(1);
    sb.main_tick();
    // Opened on 3: reported, then 4; the command made it 3; closing left 2.
    ASSERT_EQ(sb.shown_.size(), 2u) << sb.all_reports();
    EXPECT_EQ(sb.shown_[0].msg, "Garbage calls_in_stack=3 value for script 1");
    EXPECT_EQ(sb.shown_[1].msg, "Garbage calls_in_stack=2 value for script 1 slot 0");
    EXPECT_EQ(SCRIPTCACHE_FIND(1)->CALLS_IN_STACK, 2);
}

TEST(ScriptProfiler, TheClocksGuardThemselves) {
    Profiled sb;
    sb.put(1, do_({wait(1)}));
    sb.trigger(1);
    sb.main_tick();
    const Counters waiting = counters(1);
    // Outside the interpreter, with the clocks closed, or with the profiler off.
    START_FIBRE_TIMING();
    STOP_FIBRE_TIMING();
    INSIDEINTERPRETER = true;
    STOP_FIBRE_TIMING();
    SCRIPTPROFILING = false;
    START_FIBRE_TIMING();
    INSIDEINTERPRETER = false;
    EXPECT_EQ(counters(1), waiting);
    EXPECT_FALSE(TIMING_FIBRE);
    // Clearing inside the interpreter while profiling is refused.
    SCRIPTPROFILING = true;
    INSIDEINTERPRETER = true;
    CLEAR_PROFILING_STATS();
    EXPECT_EQ(counters(1), waiting);
    INSIDEINTERPRETER = false;
    CLEAR_PROFILING_STATS();
    EXPECT_EQ(counters(1), (Counters{0, 0, 0, 0}));
}

TEST(ScriptProfiler, ReportsOfAnEmptyCacheAndOfAStaleRecord) {
    Profiled sb;
    PRINT_SCRIPT_PROFILING();
    EXPECT_EQ(report_lines(sb.log()), golden_lines("profile_report_empty.txt"));

    // A stale record keeps its script's name; one that never ran shows 0 per call.
    sb.name_scripts({{7, "seven"}});
    auto stale = std::make_unique<SCRIPTDATA>();
    stale->ID = -7;
    stale->TRIGGER_TYPE = "npc";
    SCRIPTCACHE_ADD(-7, std::move(stale));
    NUMLOADEDSCR++;  // as LOADSCRIPT counts the records it adds
    PRINT_SCRIPT_PROFILING();
    const std::vector<std::string> lines = report_lines(sb.log());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[19], "  0.00         0ms         0ms          0us           0           0  seven");
    EXPECT_EQ(lines[23], "  0.00         0ms         0.0ms         0                 npc  seven");
}

TEST(ScriptProfiler, ResettingTheInterpreterPrintsTheReport) {
    Profiled sb;
    sb.put(1, do_({}));
    sb.trigger(1);
    sb.main_tick();
    RESETINTERPRETER();
    EXPECT_EQ(report_lines(sb.log()).size(), 25u);
    EXPECT_EQ(NUMLOADEDSCR, 0);
    EXPECT_TRUE(SCRIPTPROFILING);
}

TEST(ScriptProfiler, TheDebugKeyTwice) {
    ToolsSandbox sb;
    sb.name_scripts({{1, "a"}});
    sb.put(1, do_({advance(250)}));
    EXPECT_EQ(script_profiling_menu_caption(), "Start script profiling (Ctrl-F9)");
    toggle_script_profiling();
    EXPECT_TRUE(SCRIPTPROFILING);
    EXPECT_EQ(OVERLAY_MESSAGE, "Timings will be printed to g_debug.txt");
    EXPECT_EQ(script_profiling_menu_caption(), "Stop script profiling (Ctrl-F9)");
    sb.trigger_map(1);
    sb.main_tick();
    EXPECT_EQ(counters(1), (Counters{1, 1, 0.25, 0.25}));
    toggle_script_profiling();
    EXPECT_FALSE(SCRIPTPROFILING);
    EXPECT_EQ(OVERLAY_MESSAGE, "Script timings printed to g_debug.txt");
    const std::vector<std::string> lines = report_lines(sb.log());
    ASSERT_EQ(lines.size(), 25u);
    EXPECT_EQ(lines[19], "100.00       250ms       250ms     250000us           1           1  a");
    EXPECT_EQ(counters(1), (Counters{0, 0, 0, 0}));
}

TEST(ScriptProfiler, ThePerformanceCounterKeepsTime) {
    // The default clock, measured against the monotonic clock over one interval.
    // A loaded machine may stop the thread between the two clocks' readings,
    // which shows as a wrong rate: the best of a few intervals is judged.
    double (*const counter)() = script_profiler_clock;
    double best = 0;
    for (int attempt = 0; attempt < 10 && std::abs(best - 1.0) > 0.02; attempt++) {
        const double c0 = counter(), t0 = real_timer();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const double c1 = counter(), t1 = real_timer();
        const double rate = (c1 - c0) / (t1 - t0);
        if (std::abs(rate - 1.0) < std::abs(best - 1.0)) best = rate;
    }
    EXPECT_NEAR(best, 1.0, 0.02);
}

}  // namespace
}  // namespace scripttest
