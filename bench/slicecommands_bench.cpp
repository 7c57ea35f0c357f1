// The slice commands on their hot paths: a cached script of 1000 setslicex +
// slicex pairs on one handle beside the same script with the interpreter
// tests' sum command (id 2000, the sum of its arguments) in their place; and
// sliceatpixel counting the matches among 1000 children beside
// FindSliceAtPoint called directly over the same tree. Each pair is checked
// to do the same work before anything is timed.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "gamedata/opengame.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_slicehandles.h"
#include "slices/slices.h"
#include "support/script_assembler.h"

namespace {

using namespace qeltest;

constexpr int32_t kPairs = 1000;
constexpr int32_t kSliceScript = 1, kSumScript = 2;
constexpr int32_t kSetSliceX = 350, kSliceX = 348, kSliceAtPixel = 433, kSum = 2000;
constexpr int32_t kChildren = 1000;

// The real table, and the sum command at 2000.
std::vector<ScriptCommandBody> commands;
Slice* holder = nullptr;
int32_t handle = 0;

void cmd_sum(int32_t) {
    const int32_t argc = CURCMD ? CURCMD->ARGC : 0;
    for (int32_t i = 0; i < argc; i++) SCRIPTRET += RETVALS[i];
}

void write_script(int32_t id, const ScriptFile& f) {
    const std::vector<uint8_t> bytes = f.bytes();
    std::ofstream(compiled_scripts_folder() + std::to_string(id) + ".zvz", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// 1000 pairs (setter(h, k), global 0 := getter(h)).
ScriptFile pairs(int32_t setter, int32_t getter) {
    std::vector<ScriptNode> statements;
    for (int32_t k = 1; k <= kPairs; k++) {
        statements.push_back(cmd(setter, {num(handle), num(k)}));
        statements.push_back(setvar(0, cmd(getter, {num(handle)})));
    }
    return script_file(do_(std::move(statements)));
}

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    TMPDIR = GET_TMPDIR();
    WORKINGDIR = TMPDIR + "game";
    MAKEDIR(WORKINGDIR);
    GAME = WORKINGDIR + "/bench";
    SCRIPTING_INIT();
    LOAD_ZVP();
    install_script_command_hooks();
    commands.assign(SCRIPT_COMMAND_TABLE.begin(), SCRIPT_COMMAND_TABLE.end());
    commands.resize(kSum + 1, SCRIPT_COMMAND_DEFAULT);
    commands[kSum] = cmd_sum;
    interpreter_hooks.script_functions = commands.data();
    interpreter_hooks.script_function_count = static_cast<uint32_t>(commands.size());
    holder = NewSliceOfType(slContainer, nullptr, 0);
    handle = CREATE_PLOTSLICE_HANDLE(holder);
    write_script(kSliceScript, pairs(kSetSliceX, kSliceX));
    write_script(kSumScript, pairs(kSum, kSum));
}

int32_t run_script(int32_t script) {
    GLOBAL[0] = 0;
    TRIGGER_SCRIPT(script, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return GLOBAL[0];
}

void pairs_benchmark(benchmark::State& state, int32_t script, int32_t want) {
    set_up();
    if (run_script(script) != want) {
        state.SkipWithError("the script does not leave the last pair's value");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_script(script));
}

void BM_SetSliceXAndSliceXPairs(benchmark::State& state) {
    pairs_benchmark(state, kSliceScript, kPairs);
}
BENCHMARK(BM_SetSliceXAndSliceXPairs)->Unit(benchmark::kMicrosecond);

// The getter's sum is the handle alone.
void BM_SumCommandPairs(benchmark::State& state) {
    set_up();
    pairs_benchmark(state, kSumScript, handle);
}
BENCHMARK(BM_SumCommandPairs)->Unit(benchmark::kMicrosecond);

// 1000 children of 4 x 4 on a diagonal: every tenth one under the point.
Slice* crowd() {
    static Slice* parent = nullptr;
    if (parent) return parent;
    parent = NewSliceOfType(slContainer, holder, 0);
    parent->Width = parent->Height = 400;
    for (int32_t i = 0; i < kChildren; i++) {
        Slice* ch = NewSliceOfType(slContainer, parent, 0);
        ch->Width = ch->Height = 4;
        ch->X = ch->Y = i % 10 == 0 ? 1 : 10 + i % 97;
    }
    return parent;
}

void BM_SliceAtPixelCounting(benchmark::State& state) {
    set_up();
    Slice* parent = crowd();
    const int32_t args[] = {FIND_PLOTSLICE_HANDLE(parent), 2, 2, -1, 1};
    std::copy(std::begin(args), std::end(args), RETVALS);
    CURCMD = nullptr;  // no optional argument: visible only 0
    SCRIPT_FUNCTIONS(kSliceAtPixel);
    if (SCRIPTRET != kChildren / 10) {
        state.SkipWithError("sliceatpixel does not count the hundred");
        return;
    }
    for (auto _ : state) {
        std::copy(std::begin(args), std::end(args), RETVALS);
        SCRIPT_FUNCTIONS(kSliceAtPixel);
        benchmark::DoNotOptimize(SCRIPTRET);
    }
}
BENCHMARK(BM_SliceAtPixelCounting)->Unit(benchmark::kMicrosecond);

void BM_FindSliceAtPointDirectly(benchmark::State& state) {
    set_up();
    Slice* parent = crowd();
    for (auto _ : state) {
        RefreshSliceScreenPos(parent);
        int32_t count = -1;
        FindSliceAtPoint(parent, {2, 2}, count, true, false);
        benchmark::DoNotOptimize(count);
    }
    int32_t count = -1;
    FindSliceAtPoint(parent, {2, 2}, count, true, false);
    if (-1 - count != kChildren / 10) state.SkipWithError("FindSliceAtPoint does not count the hundred");
}
BENCHMARK(BM_FindSliceAtPointDirectly)->Unit(benchmark::kMicrosecond);

}  // namespace
