// The script commands on their hot paths: a cached script looping a million
// times over camerapixelx beside the same loop over a math node (and beside
// the camerapixelx loop without the flag that the command never looks at the
// interpreter); one command through SCRIPT_FUNCTIONS beside its body's work
// done in place; and the wait test of waitforall over 300 NPC instances beside
// a plain loop over the same fields. Each pair is checked to do the same
// work before anything is timed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "bench_scripts.h"
#include "foundation/array.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game_udts.h"
#include "game/pathfinding.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr int32_t kLoops = 1000000;
constexpr int32_t kCommandLoop = 1, kMathLoop = 2, kWaitForAll = 3, kUnflaggedLoop = 4;
constexpr int32_t kCameraPixelX = 142, kWaitForAllId = 2;

// for (i, 1, 1000000, 1) do (s := s + body), s global 0.
ScriptFile counting_loop(ScriptNode body) {
    return script_file(do_({for_(local_var(0), num(1), num(kLoops), num(1),
                                 do_({setvar(0, add(global(0), std::move(body)))}))}),
                       1);
}

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    set_up_bench_game();
    install_script_command_hooks();
    write_bench_script(kCommandLoop, counting_loop(cmd(kCameraPixelX)));
    // global 1 holds 0, so that each round adds 1 as camerapixelx does.
    write_bench_script(kMathLoop, counting_loop(add(global(1), num(1))));
    write_bench_script(kUnflaggedLoop, counting_loop(cmd(kCameraPixelX)));
    write_bench_script(kWaitForAll, script_file(do_({cmd(kWaitForAllId)})));
    MAPX = 1;
}

int32_t run_loop(int32_t script) {
    GLOBAL[0] = GLOBAL[1] = 0;
    TRIGGER_SCRIPT(script, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return GLOBAL[0];
}

void loop_benchmark(benchmark::State& state, int32_t script) {
    set_up();
    if (run_loop(script) != kLoops) {
        state.SkipWithError("the loop does not add 1 a million times");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_loop(script));
}

void BM_LoopOverCameraPixelX(benchmark::State& state) {
    loop_benchmark(state, kCommandLoop);
}
BENCHMARK(BM_LoopOverCameraPixelX)->Unit(benchmark::kMillisecond);

void BM_LoopOverAMathNode(benchmark::State& state) {
    loop_benchmark(state, kMathLoop);
}
BENCHMARK(BM_LoopOverAMathNode)->Unit(benchmark::kMillisecond);

// The camerapixelx loop as any command runs, without the flag that it never
// looks at the interpreter (its script's program made without it).
void BM_LoopOverCameraPixelXUnflagged(benchmark::State& state) {
    set_up();
    const bool* const pure = interpreter_hooks.script_function_pure;
    interpreter_hooks.script_function_pure = nullptr;
    loop_benchmark(state, kUnflaggedLoop);
    interpreter_hooks.script_function_pure = pure;
}
BENCHMARK(BM_LoopOverCameraPixelXUnflagged)->Unit(benchmark::kMillisecond);

void BM_OneCommandThroughScriptFunctions(benchmark::State& state) {
    set_up();
    SCRIPT_FUNCTIONS(kCameraPixelX);
    if (SCRIPTRET != MAPX) {
        state.SkipWithError("camerapixelx does not answer MAPX");
        return;
    }
    int32_t id = kCameraPixelX;
    for (auto _ : state) {
        benchmark::DoNotOptimize(id);
        SCRIPT_FUNCTIONS(id);
        benchmark::DoNotOptimize(SCRIPTRET);
    }
}
BENCHMARK(BM_OneCommandThroughScriptFunctions);

// The body's work written in place: the result cleared, then MAPX.
void BM_TheBodysWorkInPlace(benchmark::State& state) {
    set_up();
    for (auto _ : state) {
        SCRIPTRET = 0;
        benchmark::ClobberMemory();
        SCRIPTRET = MAPX;
        benchmark::DoNotOptimize(SCRIPTRET);
    }
}
BENCHMARK(BM_TheBodysWorkInPlace);

// 300 NPC instances in use and still while NPCs are suspended (so that each
// one's movement is tested), the heroes still, and the last NPC walking a path,
// so that the wait goes on and every test walks the whole array.
void set_up_crowd() {
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPC[i] = NPCINST{};
        NPC[i].ID = 1 + i % 7;
    }
    NPC[MAX_NPC_INSTANCES - 1].PATHOVER.OVERRIDE = NPCOVERRIDEMOVE::POS;
    SETBIT(GEN, genSuspendBits, 0, YES);
    GEN[genCameraMode] = 0;
}

bool crowd_is_still() {
    for (int32_t rank = 0; rank < 4; rank++)
        if (HEROW[rank].XGO != 0 || HEROW[rank].YGO != 0 || HERO_IS_PATHFINDING(rank)) return false;
    return std::all_of(NPC.begin(), NPC.end(), [](const NPCINST& n) {
               return n.ID <= 0 || (n.XGO == 0 && n.YGO == 0 && n.PATHOVER.OVERRIDE == NPCOVERRIDEMOVE::NONE);
           }) &&
           GEN[genCameraMode] != 2 && GEN[genCameraMode] != 3;
}

void BM_WaitForAllOver300Npcs(benchmark::State& state) {
    set_up();
    set_up_crowd();
    KILLALLSCRIPTS();
    TRIGGER_SCRIPT(kWaitForAll, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    if (NOWSCRIPT < 0 || SCRIPTINSTS[NOWSCRIPT].CURVALUE != kWaitForAllId) {
        state.SkipWithError("the script does not wait in waitforall");
        return;
    }
    for (auto _ : state) {
        PROCESS_WAIT_CONDITIONS();
        benchmark::ClobberMemory();
    }
    if (SCRIPTINSTS[NOWSCRIPT].WAITING != WAITINGONCMD) state.SkipWithError("the wait ended");
    KILLALLSCRIPTS();
}
BENCHMARK(BM_WaitForAllOver300Npcs);

void BM_APlainLoopOverTheSameFields(benchmark::State& state) {
    set_up_crowd();
    if (crowd_is_still()) {
        state.SkipWithError("the crowd is still");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(crowd_is_still());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_APlainLoopOverTheSameFields);

}  // namespace
