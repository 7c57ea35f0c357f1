// The party, hero and NPC commands on their hot paths: a cached script of a
// thousand herox + npcx pairs beside the same script with a sum command in
// their place (the interpreter tests' cmdSum, a body that only adds its
// arguments) in the same run; createnpc on a map with 299 instances in use
// beside the same steps called in place; npcreference of the 300th copy
// beside a plain count over the instances; experiencetolevel of a million
// beside the level rule called directly. Each pair is checked to do the same
// work before anything is timed.
#include <benchmark/benchmark.h>

#include <array>
#include <fstream>
#include <string>

#include "bench_scripts.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/npcmove.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/levels.h"
#include "gamedata/npcs.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "slices/slices.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr int32_t kPairs = 1000;
constexpr int32_t kCommandScript = 1, kSumScript = 2;
constexpr int32_t kHeroX = 43, kNpcX = 45, kCreateNpc = 125, kNpcReference = 120, kExperienceToLevel = 270;
constexpr int32_t kSum = 2000;  // as the interpreter tests number it

// for (i, 1, 1000) do (s := s + a(0) + b(-1)), s global 0.
ScriptFile pairs_loop(int32_t a, int32_t b) {
    ScriptNode body = add(add(global(0), cmd(a, {num(0)})), cmd(b, {num(-1)}));
    return script_file(do_({for_(local_var(0), num(1), num(kPairs), num(1), do_({setvar(0, std::move(body))}))}), 1);
}

// The command table with a sum body at kSum, for the baseline's run.
std::array<ScriptCommandBody, kSum + 1> with_sum;

void sum_body(int32_t) {
    const int32_t argc = CURCMD->ARGC;
    for (int32_t i = 0; i < argc; i++)
        SCRIPTRET = static_cast<int32_t>(static_cast<uint32_t>(SCRIPTRET) + static_cast<uint32_t>(RETVALS[i]));
}

void use_table(const ScriptCommandBody* table, uint32_t count) {
    interpreter_hooks.script_functions = table;
    interpreter_hooks.script_function_count = count;
}

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    set_up_bench_game();
    install_script_command_hooks();
    // The map's slices, which created NPCs hang in.
    SLICES_INIT();
    GMAP.assign(400, 0);
    MAPSIZETILES = {20, 20};
    SETUPGAMESLICES();
    with_sum.fill(SCRIPT_COMMAND_DEFAULT);
    std::copy(SCRIPT_COMMAND_TABLE.begin(), SCRIPT_COMMAND_TABLE.end(), with_sum.begin());
    with_sum[kSum] = sum_body;
    write_bench_script(kCommandScript, pairs_loop(kHeroX, kNpcX));
    write_bench_script(kSumScript, pairs_loop(kSum, kSum));
    NPCS.assign(1, NPCTYPE{});
}

int32_t run_loop(int32_t script) {
    GLOBAL[0] = 0;
    TRIGGER_SCRIPT(script, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return GLOBAL[0];
}

// The sums add 0 and -1 a thousand times: -1000. The commands add the same:
// the leader stands on tile x 0, NPC instance 0 (reference -1) at pixel x -20,
// tile x -1.
void BM_ScriptOfHeroxAndNpcxPairs(benchmark::State& state) {
    set_up();
    use_table(SCRIPT_COMMAND_TABLE.data(), SCRIPT_COMMAND_COUNT);
    NPC[0].ID = 1;
    NPC[0].X = -20;
    if (run_loop(kCommandScript) != -kPairs) {
        state.SkipWithError("the pairs do not add -1 a thousand times");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_loop(kCommandScript));
}
BENCHMARK(BM_ScriptOfHeroxAndNpcxPairs)->Unit(benchmark::kMicrosecond);

void BM_ScriptOfSumPairs(benchmark::State& state) {
    set_up();
    use_table(with_sum.data(), static_cast<uint32_t>(with_sum.size()));
    if (run_loop(kSumScript) != -kPairs) {
        state.SkipWithError("the sums do not add -1 a thousand times");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_loop(kSumScript));
    use_table(SCRIPT_COMMAND_TABLE.data(), SCRIPT_COMMAND_COUNT);
}
BENCHMARK(BM_ScriptOfSumPairs)->Unit(benchmark::kMicrosecond);

// 299 instances in use (all but instance 150), definitions 0..3.
void set_up_crowd() {
    NPCS.assign(4, NPCTYPE{});
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        CLEANNPCINST(NPC[i]);
        NPC[i].ID = i == 150 ? 0 : 1 + i % 4;
    }
}

void BM_CreatenpcWith299InstancesUsed(benchmark::State& state) {
    set_up();
    set_up_crowd();
    RETVALS[0] = 2;
    RETVALS[1] = 3;
    RETVALS[2] = 4;
    RETVALS[3] = 1;
    SCRIPT_FUNCTIONS(kCreateNpc);
    if (SCRIPTRET != -151 || NPC[150].ID != 3 || NPC[150].X != 60) {
        state.SkipWithError("createnpc did not take instance 150");
        return;
    }
    for (auto _ : state) {
        CLEANNPCINST(NPC[150]);
        SCRIPT_FUNCTIONS(kCreateNpc);
        benchmark::DoNotOptimize(SCRIPTRET);
    }
    CLEANNPCINST(NPC[150]);
}
BENCHMARK(BM_CreatenpcWith299InstancesUsed);

// The same steps in place: the search from the top, the instance filled, its
// walkabout made and shown, its zones.
void BM_TheSameStepsInPlace(benchmark::State& state) {
    set_up();
    set_up_crowd();
    for (auto _ : state) {
        CLEANNPCINST(NPC[150]);
        int32_t i = MAX_NPC_INSTANCES - 1;
        while (i >= 0 && NPC[i].ID != 0) i--;
        NPCINST& npc = NPC[i];
        CLEANNPCINST(npc);
        npc.ID = 3;
        int32_t x = 3, y = 4;
        CROPPOSITION(x, y, 1);
        npc.X = x * 20;
        npc.Y = y * 20;
        npc.DIR = 1;
        npc.SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
        npc.SL->Context = new NPCSLICECONTEXT;
        SET_WALKABOUT_SPRITE(npc.SL, NPCS[2].PICTURE, NPCS[2].PALETTE);
        SET_WALKABOUT_VIS(npc.SL, YES);
        UPDATE_NPC_ZONES(i);
        benchmark::DoNotOptimize(i);
    }
    CLEANNPCINST(NPC[150]);
}
BENCHMARK(BM_TheSameStepsInPlace);

// Every instance of definition 0 (300 of them), the 300th asked for.
void BM_NpcreferenceOfThe300thCopy(benchmark::State& state) {
    set_up();
    NPCS.assign(1, NPCTYPE{});
    for (NPCINST& npc : NPC) {
        CLEANNPCINST(npc);
        npc.ID = 1;
    }
    RETVALS[0] = 0;
    RETVALS[1] = 299;
    SCRIPT_FUNCTIONS(kNpcReference);
    if (SCRIPTRET != -300) {
        state.SkipWithError("npcreference did not find the last instance");
        return;
    }
    for (auto _ : state) {
        SCRIPT_FUNCTIONS(kNpcReference);
        benchmark::DoNotOptimize(SCRIPTRET);
    }
}
BENCHMARK(BM_NpcreferenceOfThe300thCopy);

void BM_APlainCountOverTheInstances(benchmark::State& state) {
    int32_t copy = 299;
    for (auto _ : state) {
        benchmark::DoNotOptimize(copy);
        int32_t found = 0, handle = 0;
        for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
            if (NPC[i].ID - 1 != 0) continue;
            if (found++ == copy) {
                handle = -i - 1;
                break;
            }
        }
        benchmark::DoNotOptimize(handle);
    }
}
BENCHMARK(BM_APlainCountOverTheInstances);

void BM_ExperiencetolevelOfAMillion(benchmark::State& state) {
    set_up();
    RETVALS[0] = 1000000;
    RETVALS[1] = -1;  // the default curve
    SCRIPT_FUNCTIONS(kExperienceToLevel);
    if (SCRIPTRET != 2147483647) {
        state.SkipWithError("experiencetolevel did not saturate");
        return;
    }
    for (auto _ : state) {
        SCRIPT_FUNCTIONS(kExperienceToLevel);
        benchmark::DoNotOptimize(SCRIPTRET);
    }
}
BENCHMARK(BM_ExperiencetolevelOfAMillion);

void BM_TheLevelRuleDirectly(benchmark::State& state) {
    int32_t level = 1000000;
    for (auto _ : state) {
        benchmark::DoNotOptimize(level);
        benchmark::DoNotOptimize(TOTAL_EXP_TO_LEVEL(level, 0.2));
    }
}
BENCHMARK(BM_TheLevelRuleDirectly);

}  // namespace
