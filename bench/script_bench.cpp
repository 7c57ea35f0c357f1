// The interpreter on its hot path: a counting loop of arithmetic, triggered and
// run from the cache, beside the same arithmetic as a plain C++ loop; and one
// trigger of a one-statement script, queued and run by the script step. Both
// loops must give 6000001, which is checked before anything is timed. The
// same loop beside Lua 5.4 is in script_lua_bench.cpp.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_scripts.h"
#include "script/scripting.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr int32_t kLoops = 1000000;
constexpr int32_t kWant = 6000001;
constexpr int32_t kLoopScript = 1, kOneStatementScript = 2;

// The two scripts, once.
void set_up_interpreter() {
    static bool done = false;
    if (done) return;
    done = true;
    set_up_bench_game();
    // for (i, 1, 1000000, 1) do (s := s + (i * 7) mod 13), s global 0.
    const int32_t i = local_var(0);
    write_bench_script(kLoopScript,
                       script_file(do_({for_(i, num(1), num(kLoops), num(1),
                                             do_({setvar(0, add(global(0), mod(mul(local(0), num(7)), num(13))))}))}),
                                   1));
    write_bench_script(kOneStatementScript, script_file(do_({setvar(1, num(5))})));
}

int32_t run_loop_script() {
    GLOBAL[0] = 0;
    TRIGGER_SCRIPT(kLoopScript, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return GLOBAL[0];
}

void BM_InterpreterLoop(benchmark::State& state) {
    set_up_interpreter();
    if (run_loop_script() != kWant) {
        state.SkipWithError("the script's loop does not give 6000001");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_loop_script());
}
BENCHMARK(BM_InterpreterLoop)->Unit(benchmark::kMillisecond);

__attribute__((noinline)) int32_t cpp_loop(int32_t n) {
    int32_t s = 0;
    for (int32_t i = 1; i <= n; i++) s += (i * 7) % 13;
    return s;
}

void BM_CppLoop(benchmark::State& state) {
    int32_t n = kLoops;
    benchmark::DoNotOptimize(n);
    if (cpp_loop(n) != kWant) {
        state.SkipWithError("the C++ loop does not give 6000001");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(cpp_loop(n));
    }
}
BENCHMARK(BM_CppLoop)->Unit(benchmark::kMillisecond);

void BM_OneTriggerOfACachedScript(benchmark::State& state) {
    set_up_interpreter();
    GLOBAL[1] = 0;
    TRIGGER_SCRIPT(kOneStatementScript, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    if (GLOBAL[1] != 5 || NOWSCRIPT != -1) {
        state.SkipWithError("the one-statement script did not run");
        return;
    }
    for (auto _ : state) {
        TRIGGER_SCRIPT(kOneStatementScript, 0, false, "bench", "", MAINFIBREGROUP);
        INTERPRET_SCRIPTS();
    }
    benchmark::DoNotOptimize(GLOBAL[1]);
}
BENCHMARK(BM_OneTriggerOfACachedScript);

}  // namespace
