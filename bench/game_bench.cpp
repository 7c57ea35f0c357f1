// Map mode's spine. One tick (ONE_TICK) with every seam at its default,
// beside the bare frame it is built around (SETWAIT, SETKEYS, SETVISPAGE,
// DOWAIT), both over the tests' backend and its fake clock, so that neither
// sleeps. And the end-of-game cleanup over a folder of 1000 foreign
// "*.*.tmp" folders and 100 of live runs of ours, whose keep-alive files are
// held locked as a running program holds them.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/yetmore2.h"
#include "graphics/allmodex.h"
#include "script/scripting.h"
#include "support/test_backend.h"

namespace {

namespace fs = std::filesystem;

void BM_bare_frame_test_backend(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    gfx.backend().record_presents = false;
    for (auto _ : state) {
        SETWAIT(SPEEDCONTROL, 0);
        SETKEYS(false);
        SETVISPAGE(0, true);
        DOWAIT();
    }
}
BENCHMARK(BM_bare_frame_test_backend)->Unit(benchmark::kMicrosecond);

void BM_ONE_TICK_default_seams_test_backend(benchmark::State& state) {
    BenchDir dir;
    qeltest::GraphicsSandbox gfx;
    gfx.backend().record_presents = false;
    SCRIPTING_INIT();
    VPAGE = 0;
    DPAGE = 1;
    GAM.QUIT = NO;
    for (auto _ : state) {
        if (ONE_TICK() != TickEnd::GO_ON) state.SkipWithError("the tick ended the play-through");
    }
}
BENCHMARK(BM_ONE_TICK_default_seams_test_backend)->Unit(benchmark::kMicrosecond);

void BM_CLEANUP_OTHER_TEMP_FILES_1000_foreign_100_live(benchmark::State& state) {
    BenchDir dir;
    for (int i = 0; i < 1000; i++) fs::create_directories(dir.path + "/foreign" + std::to_string(i) + ".x.tmp");
    std::vector<int> locks;
    for (int i = 0; i < 100; i++) {
        const std::string f = dir.path + "/qelmarin20260615" + std::to_string(100000 + i) + "." +
                              std::to_string(i) + ".tmp";
        fs::create_directories(f);
        locks.push_back(open_and_lock_file(f + "/keepalive.tmp"));
    }
    TMPDIR = dir.path + "/qelmarin20260615090000.999.tmp/";
    fs::create_directories(TMPDIR);
    for (auto _ : state) {
        CLEANUP_OTHER_TEMP_FILES();
        LOG_BUFFER.clear();
    }
    for (int fd : locks) close_locked_file(fd);
    TMPDIR.clear();
    if (fs::exists(dir.path + "/qelmarin20260615100000.0.tmp") == false) state.SkipWithError("a live folder went");
}
BENCHMARK(BM_CLEANUP_OTHER_TEMP_FILES_1000_foreign_100_live)->Unit(benchmark::kMillisecond);

}  // namespace
