/*
 * Times the script interpreter on two generated scripts, a doubly recursive Fibonacci and a
 * counting loop, and prints the code values of the Fibonacci script's program. Each benchmark
 * calls setup first, and a static flag there makes the game and the scripts get written just once
 * per process. The timed loops then trigger a script and run the interpreter.
 */
#include <benchmark/benchmark.h>
#include "bench_scripts.h"
#include "script/scripting.h"
#include "support/script_assembler.h"
using namespace qeltest;
namespace {
void setup() {
    static bool done = false; if (done) return; done = true;
    set_up_bench_game();
    write_bench_script(2, script_file(do_({if_(math(14, {local(0), num(1)}), then_({return_(local(0))}),
        else_({return_(add(call(2, {sub(local(0), num(1))}), call(2, {sub(local(0), num(2))})))}))}), 1, 1));
    write_bench_script(3, script_file(do_({setvar(0, call(2, {num(27)}))})));
    const int32_t i = local_var(0), s = local_var(1);
    write_bench_script(1, script_file(do_({setvar(i, num(1)), setvar(s, num(0)),
        while_(math(14, {local(0), num(10000000)}), do_({setvar(s, add(local(1), local(0))), inc(i, num(1))})),
        setvar(0, local(1))}), 2));
}
// Script 3 stores fib(27) in global 0. With fib(0) = 0 and fib(1) = 1 that is 196418, so another
// value marks the run as failed.
void BM_Fib(benchmark::State& st) { setup(); for (auto _ : st) { TRIGGER_SCRIPT(3, 0, false, "b", "", MAINFIBREGROUP); INTERPRET_SCRIPTS(); if (GLOBAL[0] != 196418) st.SkipWithError("bad"); } }
BENCHMARK(BM_Fib)->Unit(benchmark::kMillisecond)->Iterations(2);
void BM_Sum(benchmark::State& st) { setup(); for (auto _ : st) { TRIGGER_SCRIPT(1, 0, false, "b", "", MAINFIBREGROUP); INTERPRET_SCRIPTS(); } }
BENCHMARK(BM_Sum)->Unit(benchmark::kMillisecond)->Iterations(3);
}
#include <cstdio>
namespace {
void BM_Dump(benchmark::State& st) {
    setup();
    SCRIPTDATA* r = LOADSCRIPT(2);
    for (auto _ : st) {}
    const ScriptProgram& p = *r->PROGRAM;
    for (size_t i = 0; i < p.code.size(); i++) std::printf("%d ", p.code[i]);
    std::printf("\n");
}
BENCHMARK(BM_Dump)->Iterations(1);
}
