// Map mode's spine. One tick (ONE_TICK) on a quiet map, beside the bare
// frame it is built around (SETWAIT, SETKEYS, SETVISPAGE, DOWAIT), both over
// the tests' backend and its fake clock, so that neither sleeps. The map is
// what a new game leaves before anything happens: the built-in fonts, the
// game's slice tree, the party's walkabout slices and one hero standing, no
// script running, nothing moving. The tick runs once with every seam at its
// default and once with the seams the player fills (the debug keys, the
// editor link's input hook), and a tick that logs a line is an error: a
// quiet tick reports nothing. The pair also runs side by side, rounds of
// each alternating in one run, whose counters give the ratio a busy machine
// shifts least. And the end-of-game cleanup over a folder of
// 1000 foreign "*.*.tmp" folders and 100 of live runs of ours, whose
// keep-alive files are held locked as a running program holds them.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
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
#include "game/game_slices.h"
#include "game/game_maps.h"
#include "game/gameseams.h"
#include "game/moresubs_reset.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/allmodex.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands_system.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "support/scoped_hooks.h"
#include "support/test_backend.h"
#include "tools/debugmenu.h"
#include "tools/editorlink.h"

namespace {

namespace fs = std::filesystem;

void bare_frame() {
    SETWAIT(SPEEDCONTROL, 0);
    SETKEYS(false);
    SETVISPAGE(0, true);
    DOWAIT();
}

void BM_bare_frame_test_backend(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    gfx.backend().record_presents = false;
    for (auto _ : state) bare_frame();
}
BENCHMARK(BM_bare_frame_test_backend)->Unit(benchmark::kMicrosecond);

// The quiet map of a new game, its pages the tick's own.
class QuietMap {
  public:
    QuietMap() {
        gfx_.backend().record_presents = false;
        LOAD_DEFAULT_MASTER_PALETTE(MASTER);
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        GETDEFAULTFONT(font_.data());
        SETFONT(font_.data());
        SCRIPTING_INIT();
        SLICES_INIT();
        SETUPGAMESLICES();
        RESET_GAME_STATE();
        GAM.HERO[0].ID = 0;
        GAM.HERO[0].NAME = "Hero";
        Frame* walker = FRAME_NEW(20, 20, 8);
        for (int f = 0; f < 8; f++)
            for (int i = 0; i < 400; i++) walker[f].image[i] = (i % 5 == 0) ? 0 : (uint8_t)(f * 20 + i % 13 + 1);
        SetSpriteToFrame(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, HEROW[0].SL, -1), walker, nullptr, -2);
        CATS[0].X = 100;
        CATS[0].Y = 80;
        RESETCATERPILLAR();
        VPAGE = 0;
        DPAGE = 1;
        GAM.QUIT = NO;
    }
    ~QuietMap() {
        external_log_sink = nullptr;
        CLEANUP_GAME_SLICES();
        for (HEROWALKABOUT& w : HEROW) w.SL = nullptr;
        GAM.HERO[0] = HEROSTATE{};
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    QuietMap(const QuietMap&) = delete;
    QuietMap& operator=(const QuietMap&) = delete;

    // Runs the ticks; a tick that ends the play-through or logs is an error.
    void run(benchmark::State& state) {
        listen();
        for (auto _ : state) tick(state);
        judge(state);
    }

    // Rounds of bare frames and of ticks, alternating.
    void run_beside_bare_frame(benchmark::State& state) {
        constexpr int kFramesARound = 200;
        using Clock = std::chrono::steady_clock;
        std::vector<double> tick_us, frame_us;
        listen();
        for (auto _ : state) {
            auto start = Clock::now();
            for (int i = 0; i < kFramesARound; i++) bare_frame();
            const std::chrono::duration<double, std::micro> frames = Clock::now() - start;
            start = Clock::now();
            for (int i = 0; i < kFramesARound; i++) tick(state);
            const std::chrono::duration<double, std::micro> ticks = Clock::now() - start;
            frame_us.push_back(frames.count() / kFramesARound);
            tick_us.push_back(ticks.count() / kFramesARound);
            state.SetIterationTime(ticks.count() / kFramesARound / 1e6);
        }
        judge(state);
        const double tick = median(tick_us), frame = median(frame_us);
        state.counters["tick_us"] = tick;
        state.counters["frame_us"] = frame;
        state.counters["ratio"] = tick / frame;
        state.counters["ratio_fastest"] = *std::min_element(tick_us.begin(), tick_us.end()) /
                                          *std::min_element(frame_us.begin(), frame_us.end());
    }

  private:
    static double median(std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
    static inline std::string first_line;
    static inline int lines = 0;
    void listen() {
        first_line.clear();
        lines = 0;
        external_log_sink = [](const std::string& msg) {
            if (lines++ == 0) first_line = msg;
        };
    }
    void tick(benchmark::State& state) {
        if (ONE_TICK() != TickEnd::GO_ON) state.SkipWithError("the tick ended the play-through");
    }
    void judge(benchmark::State& state) {
        external_log_sink = nullptr;
        if (lines > 0) state.SkipWithError(("a quiet tick logged " + first_line).c_str());
    }

    BenchDir dir_;
    qeltest::GraphicsSandbox gfx_;
    std::vector<int32_t> font_ = std::vector<int32_t>(FONT_DATA_WORDS);
};

void BM_ONE_TICK_default_seams_test_backend(benchmark::State& state) {
    QuietMap map;
    map.run(state);
}
BENCHMARK(BM_ONE_TICK_default_seams_test_backend)->Unit(benchmark::kMicrosecond);

// The debug keys and the editor link's hook on every SETKEYS installed, as
// the player runs outside test play, for the object's life.
struct PlayerSeams {
    PlayerSeams() {
        install_debug_menu_hooks();
        install_editor_link_hooks();
    }
    qeltest::ScopedHooks<GameServiceHooks> service{game_service_hooks};
    qeltest::ScopedHooks<InputHooks> input{input_hooks};
    qeltest::ScopedHooks<SystemCommandHooks> system{system_command_hooks};
    qeltest::ScopedHooks<MapEntryHooks> mapentry{mapentry_hooks};
    qeltest::ScopedHooks<InterpreterHooks> interpreter{interpreter_hooks};
};

void BM_ONE_TICK_player_seams_test_backend(benchmark::State& state) {
    QuietMap map;
    PlayerSeams seams;
    map.run(state);
}
BENCHMARK(BM_ONE_TICK_player_seams_test_backend)->Unit(benchmark::kMicrosecond);

void BM_ONE_TICK_beside_bare_frame_test_backend(benchmark::State& state) {
    QuietMap map;
    map.run_beside_bare_frame(state);
}
BENCHMARK(BM_ONE_TICK_beside_bare_frame_test_backend)
    ->Iterations(25)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ONE_TICK_player_seams_beside_bare_frame_test_backend(benchmark::State& state) {
    QuietMap map;
    PlayerSeams seams;
    map.run_beside_bare_frame(state);
}
BENCHMARK(BM_ONE_TICK_player_seams_beside_bare_frame_test_backend)
    ->Iterations(25)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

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
