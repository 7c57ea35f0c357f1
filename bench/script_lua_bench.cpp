// The interpreter beside Lua 5.4 on the same small programs, in the same
// process and run: a sum in a "while" loop and the same sum in a "for" loop, a
// recursive Fibonacci number (one script call per call), filling and reading
// the globals by computed variable ids (a table in a local on Lua's side), and
// the arithmetic "for" loop of script_bench.cpp. Each round runs both sides
// once, in turn first; each side's answer is checked (the script's 32-bit
// answer against Lua's modulo 2^32, both against the number worked out by
// hand) before and while anything is timed. The counters give each side's
// median and fastest round and the ratios, script over Lua.
//
// The scripts are what the script compiler makes of
//   sum:     variable(i, s) i := 1, s := 0
//            while (i <= 10000000) do (s := s + i, i += 1)
//   for sum: variable(i, s) s := 0
//            for (i, 1, 10000000) do (s := s + i)
//   fib:     script, fib, n: if (n <= 1) then (return(n))
//            else (return(fib(n -- 1) + fib(n -- 2)))
//   globals: for (i, 1, 50000) do (write global(i, i * 3))
//            for (i, 1, 50000) do (s := s + read global(i))
//   loop:    for (i, 1, 1000000) do (s := s + (i * 7) mod 13)
// with the answer left in global 0 (the driver's setvar). A global is read by
// a computed id the one way the interpreter has: increment by 0.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
#include <lualib.h>
}

#include "bench_scripts.h"
#include "script/scripting.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

// Math operation ids the assembler has no builder for.
constexpr int32_t kLessOrEqual = 14, kSetvar = 16, kInc = 17;

struct Program {
    int32_t script;    // the script the round triggers
    const char* lua;   // a chunk that returns the function a round calls
    uint32_t want;     // the answer, modulo 2^32
};

// sum of 1..10000000 = 50000005000000; fib(27) = 196418 after 635621
// calls; 3 * (1 + ... + 50000) = 3750075000; the loop's 6000001.
const Program kSum{1,
                   "return function() local s, i = 0, 1 "
                   "while i <= 10000000 do s = s + i i = i + 1 end return s end",
                   2290707264u};
const Program kForSum{6,
                      "return function() local s = 0 "
                      "for i = 1, 10000000 do s = s + i end return s end",
                      2290707264u};
const Program kFib{3,
                   "local function fib(n) if n <= 1 then return n "
                   "else return fib(n - 1) + fib(n - 2) end end "
                   "return function() return fib(27) end",
                   196418u};
// The table exists before a round, as the globals do (a new one would time
// its growth, which the globals never pay); the round works on it through a
// local, as a Lua author writes a hot loop.
const Program kGlobals{4,
                       "local t = {} return function() local g = t "
                       "for i = 1, 50000 do g[i] = i * 3 end local s = 0 "
                       "for i = 1, 50000 do s = s + g[i] end return s end",
                       3750075000u};
const Program kLoop{5,
                    "return function() local s = 0 "
                    "for i = 1, 1000000 do s = s + (i * 7) % 13 end return s end",
                    6000001u};
constexpr int32_t kFibScript = 2;

void write_programs() {
    static bool done = false;
    if (done) return;
    done = true;
    set_up_bench_game();
    const int32_t i = local_var(0), s = local_var(1);
    auto answer = [](ScriptNode value) { return setvar(0, std::move(value)); };
    write_bench_script(
        kSum.script,
        script_file(do_({setvar(i, num(1)), setvar(s, num(0)),
                         while_(math(kLessOrEqual, {local(0), num(10000000)}),
                                do_({setvar(s, add(local(1), local(0))), inc(i, num(1))})),
                         answer(local(1))}),
                    2));
    write_bench_script(kForSum.script,
                       script_file(do_({setvar(s, num(0)),
                                        for_(i, num(1), num(10000000), num(1),
                                             do_({setvar(s, add(local(1), local(0)))})),
                                        answer(local(1))}),
                                   2));
    write_bench_script(kFibScript,
                       script_file(do_({if_(math(kLessOrEqual, {local(0), num(1)}), then_({return_(local(0))}),
                                            else_({return_(add(call(kFibScript, {sub(local(0), num(1))}),
                                                               call(kFibScript, {sub(local(0), num(2))})))}))}),
                                   1, 1));
    write_bench_script(kFib.script, script_file(do_({answer(call(kFibScript, {num(27)}))})));
    write_bench_script(
        kGlobals.script,
        script_file(do_({for_(i, num(1), num(50000), num(1),
                              do_({math(kSetvar, {local(0), mul(local(0), num(3))})})),
                         setvar(s, num(0)),
                         for_(i, num(1), num(50000), num(1),
                              do_({setvar(s, add(local(1), math(kInc, {local(0), num(0)})))})),
                         answer(local(1))}),
                    2));
    write_bench_script(kLoop.script,
                       script_file(do_({setvar(0, num(0)),
                                        for_(i, num(1), num(1000000), num(1),
                                             do_({setvar(0, add(global(0), mod(mul(local(0), num(7)), num(13))))}))}),
                                   1));
}

uint32_t run_script(const Program& p) {
    GLOBAL[0] = 0;
    TRIGGER_SCRIPT(p.script, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return NOWSCRIPT == -1 ? static_cast<uint32_t>(GLOBAL[0]) : 0;
}

// A Lua state holding the program's function on top of its stack.
struct Lua {
    lua_State* L = luaL_newstate();
    bool ok = false;
    explicit Lua(const Program& p) {
        luaL_openlibs(L);
        ok = luaL_loadstring(L, p.lua) == LUA_OK && lua_pcall(L, 0, 1, 0) == LUA_OK && lua_isfunction(L, -1);
    }
    ~Lua() { lua_close(L); }
    Lua(const Lua&) = delete;
    Lua& operator=(const Lua&) = delete;
    uint32_t run() {
        lua_pushvalue(L, -1);
        if (lua_pcall(L, 0, 1, 0) != LUA_OK) {
            lua_pop(L, 1);
            return 0;
        }
        const lua_Integer v = lua_tointeger(L, -1);
        lua_pop(L, 1);
        return static_cast<uint32_t>(v);
    }
};

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void beside_lua(benchmark::State& state, const Program& p, double goal) {
    write_programs();
    Lua lua(p);
    if (!lua.ok) {
        state.SkipWithError("Lua does not compile the program");
        return;
    }
    const uint32_t script_answer = run_script(p), lua_answer = lua.run();
    if (script_answer != p.want || lua_answer != p.want) {
        state.SkipWithError(("answers differ: script " + std::to_string(script_answer) + ", Lua " +
                             std::to_string(lua_answer) + ", want " + std::to_string(p.want))
                                .c_str());
        return;
    }
    std::vector<double> script_ms, lua_ms;
    bool script_first = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; turn++) {
            const bool script_turn = (turn == 0) == script_first;
            const auto start = std::chrono::steady_clock::now();
            const uint32_t got = script_turn ? run_script(p) : lua.run();
            const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - start;
            if (got != p.want) {
                state.SkipWithError(script_turn ? "the script's answer changed" : "Lua's answer changed");
                return;
            }
            (script_turn ? script_ms : lua_ms).push_back(took.count());
        }
        state.SetIterationTime(script_ms.back() / 1000);
        script_first = !script_first;
    }
    const double script = median(script_ms), lua_side = median(lua_ms);
    // The fastest rounds too: the machine is shared, and what others do can
    // only add time to a round.
    const double script_min = *std::min_element(script_ms.begin(), script_ms.end());
    const double lua_min = *std::min_element(lua_ms.begin(), lua_ms.end());
    state.counters["script_ms"] = script;
    state.counters["lua_ms"] = lua_side;
    state.counters["ratio"] = script / lua_side;
    state.counters["ratio_fastest"] = script_min / lua_min;
    state.SetLabel(std::string(script / lua_side <= goal ? "within " : "OVER ") + "the goal of " +
                   std::to_string(goal).substr(0, 3) + "x");
}

void BM_SumInWhileLoop(benchmark::State& state) {
    beside_lua(state, kSum, 1.5);
}
void BM_SumInForLoop(benchmark::State& state) {
    beside_lua(state, kForSum, 1.5);
}
void BM_RecursiveFib27(benchmark::State& state) {
    beside_lua(state, kFib, 1.5);
}
void BM_GlobalsByComputedId(benchmark::State& state) {
    beside_lua(state, kGlobals, 1.5);
}
void BM_ArithmeticForLoop(benchmark::State& state) {
    beside_lua(state, kLoop, 1.2);
}
BENCHMARK(BM_SumInWhileLoop)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SumInForLoop)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RecursiveFib27)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlobalsByComputedId)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ArithmeticForLoop)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
