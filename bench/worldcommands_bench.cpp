// The map tile and map-state commands. A cached script of 1000 pairs of
// readmapblock inside writemapblock beside the same script with a sum command
// (the interpreter tests' body, put at an unused id) in their place; and
// savemapstate then loadmapstate of every part of a 64 x 64 three-layer map
// with 300 NPC instances beside a plain write and read of the same bytes in
// as many files. Each pair is checked to do the same work before anything
// is timed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_scripts.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"
#include "graphics/tilemap.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "slices/slices.h"
#include "support/script_assembler.h"
#include "support/test_backend.h"

namespace {

using namespace qeltest;
namespace fs = std::filesystem;

constexpr int32_t kPairs = 1000;
constexpr int32_t kTileScript = 1, kSumScript = 2;
constexpr int32_t kReadMapBlock = 97, kWriteMapBlock = 98, kSaveMapState = 245, kLoadMapState = 246;
// An id no family registers, for the sum body.
constexpr int32_t kSum = 14;
constexpr int32_t kSide = 64, kLayers = 3;

// The interpreter tests' sum command: its arguments added, wrapping in 32 bits.
void sum_body(int32_t) {
    const int32_t argc = CURCMD->ARGC;
    for (int32_t i = 0; i < argc; i++)
        SCRIPTRET = static_cast<int32_t>(static_cast<uint32_t>(SCRIPTRET) + static_cast<uint32_t>(RETVALS[i]));
}

// 1000 statements outer(x, y, inner(x, y)), the last storing into global 0.
ScriptFile pairs_script(int32_t outer, int32_t inner) {
    std::vector<ScriptNode> statements;
    for (int32_t i = 0; i < kPairs; i++) {
        const int32_t x = i % kSide, y = i / kSide;
        statements.push_back(cmd(outer, {num(x), num(y), cmd(inner, {num(x), num(y)})}));
    }
    statements.push_back(setvar(0, num(kPairs)));
    return script_file(do_(std::move(statements)), 0);
}

void set_map() {
    MAPTILES.assign(kLayers, TILEMAP{});
    for (int32_t l = 0; l < kLayers; l++) {
        MAPTILES[l].WIDE = MAPTILES[l].HIGH = kSide;
        MAPTILES[l].LAYERNUM = l;
        MAPTILES[l].DATA.assign(size_t{kSide} * kSide, 0);
        for (size_t i = 0; i < MAPTILES[l].DATA.size(); i++) MAPTILES[l].DATA[i] = static_cast<uint8_t>((i * 7 + l) % 160);
    }
    PASS.WIDE = PASS.HIGH = kSide;
    PASS.DATA.assign(size_t{kSide} * kSide, 3);
    CLEANZONEMAP(ZMAP, kSide, kSide);
    for (int32_t i = 0; i < 200; i++) WRITEZONETILE(ZMAP, 1 + i % 9, i % kSide, i / kSide, 1);
    MAPSIZETILES = {kSide, kSide};
    GMAP.assign(400, 0);
    NPCS.assign(20, NPCTYPE{});
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPC[i] = NPCINST{};
        NPC[i].ID = 1 + i % 20;
        NPC[i].X = (i % kSide) * 20;
        NPC[i].Y = (i / kSide) * 20;
    }
}

void set_up() {
    static bool done = false;
    if (done) return;
    done = true;
    set_up_bench_game();
    // binsize.bin of a current game: every record at its current size.
    {
        std::ofstream bin(WORKINGDIR + "/binsize.bin", std::ios::binary);
        for (int32_t id = 0; id < BINSIZE_ENTRIES; id++) {
            const int32_t size = CURBINSIZE(id);
            const char le[2] = {static_cast<char>(size & 255), static_cast<char>(size >> 8 & 255)};
            bin.write(le, 2);
        }
    }
    CLEAR_BINSIZE_CACHE();
    install_script_command_hooks();
    SCRIPT_COMMAND_TABLE[kSum] = sum_body;
    GAM.MAP.ID = 0;
    set_map();
    // The game's own lumps of map 0, whose sizes a loaded state must match.
    SAVETILEMAPS(MAPTILES, MAPLUMPNAME(0, "t"));
    SAVETILEMAP(PASS, MAPLUMPNAME(0, "p"));
    write_bench_script(kTileScript, pairs_script(kWriteMapBlock, kReadMapBlock));
    write_bench_script(kSumScript, pairs_script(kSum, kSum));
}

int32_t run_script(int32_t script) {
    GLOBAL[0] = 0;
    TRIGGER_SCRIPT(script, 0, false, "bench", "", MAINFIBREGROUP);
    INTERPRET_SCRIPTS();
    return GLOBAL[0];
}

void script_benchmark(benchmark::State& state, int32_t script) {
    GraphicsSandbox gfx;
    SLICES_INIT();
    set_up();
    if (run_script(script) != kPairs) {
        state.SkipWithError("the script does not run to its end");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(run_script(script));
}

void BM_ThousandReadAndWriteMapBlockPairs(benchmark::State& state) {
    script_benchmark(state, kTileScript);
}
BENCHMARK(BM_ThousandReadAndWriteMapBlockPairs)->Unit(benchmark::kMicrosecond);

void BM_ThousandSumCommandPairs(benchmark::State& state) {
    script_benchmark(state, kSumScript);
}
BENCHMARK(BM_ThousandSumCommandPairs)->Unit(benchmark::kMicrosecond);

void run_command(int32_t id, int32_t a, int32_t b) {
    RETVALS[0] = a;
    RETVALS[1] = b;
    SCRIPT_FUNCTIONS(id);
}

// The files of script store 0, and their sizes.
std::vector<std::pair<std::string, uintmax_t>> store_files() {
    std::vector<std::pair<std::string, uintmax_t>> out;
    for (const auto& e : fs::directory_iterator(TMPDIR)) {
        const std::string name = e.path().filename().string();
        if (name.rfind("state", 0) == 0 && e.path().extension() == ".tmp") out.push_back({e.path().string(), e.file_size()});
    }
    return out;
}

void BM_SaveThenLoadMapStateOfEveryPart(benchmark::State& state) {
    GraphicsSandbox gfx;
    SLICES_INIT();
    set_up();
    SETUPGAMESLICES();
    set_map();
    run_command(kSaveMapState, 63, 0);
    WRITEBLOCK(MAPTILES[2], 5, 5, 200);
    run_command(kLoadMapState, 63, 0);
    if (READBLOCK(MAPTILES[2], 5, 5) != (5 * kSide + 5) * 7 % 160 + 2 || store_files().size() < 6) {
        state.SkipWithError("the state does not come back");
        return;
    }
    for (auto _ : state) {
        run_command(kSaveMapState, 63, 0);
        run_command(kLoadMapState, 63, 0);
    }
    state.counters["bytes"] = 0;
    for (const auto& f : store_files()) state.counters["bytes"] += static_cast<double>(f.second);
    CLEANUP_GAME_SLICES();
}
BENCHMARK(BM_SaveThenLoadMapStateOfEveryPart)->Unit(benchmark::kMillisecond);

// The same bytes in as many files, written and read back whole.
void BM_PlainWriteAndReadOfTheSameBytes(benchmark::State& state) {
    GraphicsSandbox gfx;
    SLICES_INIT();
    set_up();
    SETUPGAMESLICES();
    set_map();
    run_command(kSaveMapState, 63, 0);
    std::vector<std::pair<std::string, std::vector<char>>> files;
    for (const auto& [path, size] : store_files())
        files.push_back({path + ".plain", std::vector<char>(size, 'x')});
    CLEANUP_GAME_SLICES();
    for (auto _ : state) {
        for (const auto& [path, bytes] : files) {
            std::FILE* f = std::fopen(path.c_str(), "wb");
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        for (auto& [path, bytes] : files) {
            std::FILE* f = std::fopen(path.c_str(), "rb");
            const size_t got = std::fread(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
            benchmark::DoNotOptimize(got);
        }
    }
    double total = 0;
    for (const auto& f : files) total += static_cast<double>(f.second.size());
    state.counters["bytes"] = total;
}
BENCHMARK(BM_PlainWriteAndReadOfTheSameBytes)->Unit(benchmark::kMillisecond);

}  // namespace
