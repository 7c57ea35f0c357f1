// The author's script tools on the interpreter's hot path: a script calling a
// one-statement script 100000 times with the profiler off and on (the goal:
// on within 1.5x of off), and one trigger-log entry (open, append 60
// characters, close) beside the same through C stdio (the goal: under
// 100 us).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench_scripts.h"
#include "foundation/files.h"
#include "script/scripting.h"
#include "script/scriptlog.h"
#include "script/scripttools.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr int32_t kCalls = 100000;
constexpr int32_t kCaller = 1, kCallee = 2;
const std::string kEntry(60, 'x');

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    set_up_bench_game();
    install_script_tool_hooks();
    // for (i, 1, 100000, 1) do (callee), the callee adding 1 to global 0.
    write_bench_script(kCaller, script_file(do_({for_(local_var(0), num(1), num(kCalls), num(1), do_({call(kCallee)}))}), 1));
    write_bench_script(kCallee, script_file(do_({setvar(0, add(global(0), num(1)))})));
}

bool run_calls() {
    GLOBAL[0] = 0;
    TRIGGER_SCRIPT(kCaller, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return GLOBAL[0] == kCalls && NOWSCRIPT == -1;
}

void calls(benchmark::State& state, bool profiling) {
    set_up();
    SCRIPTPROFILING = profiling;
    if (!run_calls()) state.SkipWithError("the caller did not make 100000 calls");
    for (auto _ : state) benchmark::DoNotOptimize(run_calls());
    SCRIPTPROFILING = false;
}
void BM_100000CallsProfilerOff(benchmark::State& state) {
    calls(state, false);
}
void BM_100000CallsProfilerOn(benchmark::State& state) {
    calls(state, true);
}
BENCHMARK(BM_100000CallsProfilerOff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_100000CallsProfilerOn)->Unit(benchmark::kMillisecond);

void BM_TriggerLogEntry(benchmark::State& state) {
    set_up();
    SCRIPT_LOG.FILENAME = TMPDIR + "bench_script_log.txt";
    START_SCRIPT_TRIGGER_LOG();
    if (!SCRIPT_LOG.ENABLED) state.SkipWithError("the log could not be started");
    for (auto _ : state) SCRIPT_LOG_OUT(kEntry);
    SCRIPT_LOG.ENABLED = false;
    SAFEKILL(SCRIPT_LOG.FILENAME);
}
BENCHMARK(BM_TriggerLogEntry)->Unit(benchmark::kMicrosecond);

void BM_StdioAppendBaseline(benchmark::State& state) {
    set_up();
    const std::string file = TMPDIR + "bench_stdio_log.txt";
    for (auto _ : state) {
        FILE* f = std::fopen(file.c_str(), "ab");
        std::fwrite(kEntry.data(), 1, kEntry.size(), f);
        std::fclose(f);
    }
    SAFEKILL(file);
}
BENCHMARK(BM_StdioAppendBaseline)->Unit(benchmark::kMicrosecond);

}  // namespace
