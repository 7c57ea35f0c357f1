// Test play's reload passes beside the plainest work they stand on, in the
// same run: the general pass with nothing waiting against one zero-timeout
// poll of the same socket, and a merge reload of a changed 200 x 200 tilemap
// of four layers against loading the two lumps it compares.
#include <benchmark/benchmark.h>
#include <poll.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/tilesets.h"
#include "tools/editorlink.h"
#include "tools/livereload.h"
#include "tools/mapreload.h"

namespace {

// A connected channel pair on a socket in the folder; the player's end is MASTER_CHANNEL.
struct Link {
    explicit Link(const std::string& folder) {
        const std::string path = folder + "/editor.sock";
        channel_open_server(editor, path);
        channel_open_client(MASTER_CHANNEL, path);
        channel_wait_for_client_connection(editor, 3000);
        RUNNING_AS_SLAVE = true;
    }
    ~Link() {
        channel_close(MASTER_CHANNEL);
        channel_close(editor);
        RUNNING_AS_SLAVE = false;
    }
    IPCChannel editor = nullptr;
};

void BM_ReloadPassWithNothingWaiting(benchmark::State& state) {
    BenchDir dir;
    Link link(dir.path);
    MODIFIED_LUMPS.clear();
    for (auto _ : state) testplay::TRY_RELOAD_LUMPS_ANYWHERE();
}
BENCHMARK(BM_ReloadPassWithNothingWaiting);

void BM_OneZeroTimeoutPoll(benchmark::State& state) {
    BenchDir dir;
    Link link(dir.path);
    for (auto _ : state) {
        pollfd p{MASTER_CHANNEL->FH, POLLIN, 0};
        benchmark::DoNotOptimize(poll(&p, 1, 0));
    }
}
BENCHMARK(BM_OneZeroTimeoutPoll);

constexpr int kSide = 200, kLayers = 4;

void write_tilemap(const std::string& file, int changed) {
    std::vector<uint8_t> b(7, 0);
    for (int v : {kSide, kSide}) {
        b.push_back(static_cast<uint8_t>(v & 0xFF));
        b.push_back(static_cast<uint8_t>(v >> 8));
    }
    for (int layer = 0; layer < kLayers; layer++)
        for (int i = 0; i < kSide * kSide; i++)
            b.push_back(static_cast<uint8_t>((i + layer) % 160 == 0 ? changed : (i + layer) % 160));
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                               static_cast<std::streamsize>(b.size()));
}

// A game folder of one map: the editor's tilemap, the backup taken on entry
// (which differs from it in every 160th tile), the ".map" lump and a tileset.
struct MergeGame {
    MergeGame() {
        WORKINGDIR = dir.path;
        GAME = dir.path + "/bench";
        TMPDIR = dir.path + "/";
        write_tilemap(MAPLUMPNAME(0, "t"), 7);
        write_tilemap(TMPDIR + "mapbackup.t", 3);
        std::ofstream(GAME + ".map", std::ios::binary) << std::string(static_cast<size_t>(GETBINSIZE(4)), '\0');
        std::ofstream(GAME + ".til", std::ios::binary) << std::string(64000, '\1');
        GAM.MAP.ID = 0;
        GMAP.assign(static_cast<size_t>(DIMBINSIZE(4) + 1), 0);
        LOADTILEMAPS(MAPTILES, MAPLUMPNAME(0, "t"));
        MAPSIZETILES = MAPTILES[0].SIZE();
        LOADMAPTILESETS(TILESETS, GMAP, true);  // later loads come from the cache
    }
    ~MergeGame() {
        UNLOADMAPTILESETS(TILESETS);
        MAPTILES.clear();
    }
    BenchDir dir;
};

void BM_MergeReloadOfATilemap(benchmark::State& state) {
    MergeGame game;
    for (auto _ : state) testplay::RELOADMAP_TILEMAP_AND_TILESETS(true);
}
BENCHMARK(BM_MergeReloadOfATilemap)->Unit(benchmark::kMicrosecond);

void BM_LoadingBothTilemapLumps(benchmark::State& state) {
    MergeGame game;
    std::vector<TILEMAP> theirs, base;
    for (auto _ : state) {
        LOADTILEMAPS(theirs, MAPLUMPNAME(0, "t"));
        LOADTILEMAPS(base, TMPDIR + "mapbackup.t");
        benchmark::DoNotOptimize(theirs.data());
        benchmark::DoNotOptimize(base.data());
    }
}
BENCHMARK(BM_LoadingBothTilemapLumps)->Unit(benchmark::kMicrosecond);

}  // namespace
