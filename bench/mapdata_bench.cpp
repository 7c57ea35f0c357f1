// Map data on its hot paths: the zone queries map mode makes for every step
// and every NPC, and loading a large map's layers and zones, each beside a
// baseline of the same work done the plainest way in the same run.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unordered_set>
#include <vector>

#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"

namespace {

uint32_t next_random(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

// A 300 x 300 map with 200 rectangular zones of 2-40 tiles a side, and six
// blocks where 20 zones meet, so that some tiles are crowded.
struct ZoneFixture {
    ZONEMAP z;
    std::unordered_set<uint64_t> members;  // the baseline: (id, x, y) packed
    std::vector<std::pair<int32_t, int32_t>> queries;
    std::vector<int32_t> ids;

    ZoneFixture() {
        CLEANZONEMAP(z, 300, 300);
        uint32_t seed = 7;
        const auto add = [&](int32_t id, int32_t x, int32_t y) {
            if (SETZONETILE(z, id, x, y)) members.insert(key(id, x, y));
        };
        for (int32_t id = 1; id <= 200; ++id) {
            const int32_t w = 2 + next_random(seed) % 39, h = 2 + next_random(seed) % 39;
            const int32_t x0 = next_random(seed) % (300 - w), y0 = next_random(seed) % (300 - h);
            for (int32_t y = y0; y < y0 + h; ++y)
                for (int32_t x = x0; x < x0 + w; ++x) add(id, x, y);
        }
        for (int32_t b = 0; b < 6; ++b) {
            const int32_t bx = 4 * (10 + 7 * b), by = 4 * (20 + 5 * b);
            for (int32_t id = 1; id <= 20; ++id) add(id * 9, bx + id % 4, by + (id / 4) % 4);
        }
        for (int i = 0; i < 4096; ++i) {
            // One query in eight lands on a crowded block.
            if (i % 8 == 0) {
                const int32_t b = next_random(seed) % 6;
                queries.push_back({4 * (10 + 7 * b) + int32_t(next_random(seed) % 4),
                                   4 * (20 + 5 * b) + int32_t(next_random(seed) % 4)});
            } else {
                queries.push_back({int32_t(next_random(seed) % 300), int32_t(next_random(seed) % 300)});
            }
            ids.push_back(1 + next_random(seed) % 200);
        }
    }
    static uint64_t key(int32_t id, int32_t x, int32_t y) {
        return (uint64_t(id) << 40) | (uint64_t(x) << 20) | uint64_t(y);
    }
};

ZoneFixture& zones() {
    static ZoneFixture f;
    return f;
}

// The baseline: the same membership test in a std::unordered_set.
void BM_ZoneMembershipUnorderedSet(benchmark::State& state) {
    ZoneFixture& f = zones();
    size_t i = 0;
    for (auto _ : state) {
        const auto [x, y] = f.queries[i & 4095];
        benchmark::DoNotOptimize(f.members.count(ZoneFixture::key(f.ids[i & 4095], x, y)));
        ++i;
    }
}
BENCHMARK(BM_ZoneMembershipUnorderedSet);

void BM_CheckZoneAtTile(benchmark::State& state) {
    ZoneFixture& f = zones();
    state.counters["crowded tiles"] = f.z.EXTRAID_HASH.NUMITEMS;
    size_t i = 0;
    for (auto _ : state) {
        const auto [x, y] = f.queries[i & 4095];
        benchmark::DoNotOptimize(CHECKZONEATTILE(f.z, f.ids[i & 4095], x, y));
        ++i;
    }
}
BENCHMARK(BM_CheckZoneAtTile);

// Only queries on the blocks where 20 zones meet, whose crowded tiles take a
// hash lookup.
void BM_CheckZoneOnCrowdedBlocks(benchmark::State& state) {
    ZoneFixture& f = zones();
    size_t i = 0;
    for (auto _ : state) {
        const auto [x, y] = f.queries[(i & 511) * 8];
        benchmark::DoNotOptimize(CHECKZONEATTILE(f.z, f.ids[i & 4095], x, y));
        ++i;
    }
}
BENCHMARK(BM_CheckZoneOnCrowdedBlocks);

void BM_GetZonesAtTile(benchmark::State& state) {
    ZoneFixture& f = zones();
    std::vector<int32_t> found;
    size_t i = 0, total = 0;
    for (auto _ : state) {
        const auto [x, y] = f.queries[i & 4095];
        GETZONESATTILE(f.z, found, x, y, MAX_ZONE_ID);
        total += found.size();
        benchmark::DoNotOptimize(found.data());
        ++i;
    }
    state.counters["zones a query"] = double(total) / double(std::max<size_t>(i, 1));
}
BENCHMARK(BM_GetZonesAtTile);

// ---- Loading a 200 x 200 map of 8 layers with its zones ------------------------------------

struct LoadFixture {
    std::filesystem::path dir;
    std::string tiles, zonefile;

    LoadFixture() {
        dir = std::filesystem::temp_directory_path() /
              ("qel_mapdata_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        tiles = (dir / "big.t00").string();
        zonefile = (dir / "big.z00").string();
        std::vector<TILEMAP> layers;
        CLEANTILEMAPS(layers, 200, 200, 8);
        uint32_t seed = 3;
        for (TILEMAP& l : layers)
            for (uint8_t& t : l.DATA) t = static_cast<uint8_t>(next_random(seed));
        SAVETILEMAPS(layers, tiles);
        ZONEMAP z;
        CLEANZONEMAP(z, 200, 200);
        for (int32_t id = 1; id <= 200; ++id) {
            const int32_t w = 2 + next_random(seed) % 30, h = 2 + next_random(seed) % 30;
            const int32_t x0 = next_random(seed) % (200 - w), y0 = next_random(seed) % (200 - h);
            for (int32_t y = y0; y < y0 + h; ++y)
                for (int32_t x = x0; x < x0 + w; ++x) SETZONETILE(z, id, x, y);
        }
        SAVEZONEMAP(z, zonefile);
    }
    ~LoadFixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

LoadFixture& big_map() {
    static LoadFixture f;
    return f;
}

// The baseline: what LOADTILEMAPS does by the plainest route: the tile
// lump's 320011 bytes read with one fread, the size words of its header
// checked, and each layer's bytes copied into its own vector.
void BM_ReadTileLumpPlainly(benchmark::State& state) {
    LoadFixture& f = big_map();
    std::vector<uint8_t> bytes;
    std::vector<std::vector<uint8_t>> layers;
    for (auto _ : state) {
        FILE* in = std::fopen(f.tiles.c_str(), "rb");
        if (!in) std::abort();
        std::fseek(in, 0, SEEK_END);
        bytes.resize(static_cast<size_t>(std::ftell(in)));
        std::fseek(in, 0, SEEK_SET);
        if (std::fread(bytes.data(), 1, bytes.size(), in) != bytes.size()) std::abort();
        std::fclose(in);
        const size_t wide = bytes[7] | bytes[8] << 8, high = bytes[9] | bytes[10] << 8;
        const size_t count = (bytes.size() - 11) / (wide * high);
        layers.resize(count);
        for (size_t l = 0; l < count; l++)
            layers[l].assign(bytes.begin() + 11 + l * wide * high, bytes.begin() + 11 + (l + 1) * wide * high);
        benchmark::DoNotOptimize(layers.data());
    }
    if (layers.size() != 8 || layers[7].size() != 40000) state.SkipWithError("not the 8 layers of 200 x 200");
}
BENCHMARK(BM_ReadTileLumpPlainly)->Unit(benchmark::kMillisecond);

void BM_LoadTilemaps(benchmark::State& state) {
    LoadFixture& f = big_map();
    std::vector<TILEMAP> layers;
    for (auto _ : state) {
        LOADTILEMAPS(layers, f.tiles);
        benchmark::DoNotOptimize(layers.data());
    }
}
BENCHMARK(BM_LoadTilemaps)->Unit(benchmark::kMillisecond);

void BM_LoadZoneMap(benchmark::State& state) {
    LoadFixture& f = big_map();
    ZONEMAP z;
    for (auto _ : state) {
        LOADZONEMAP(z, f.zonefile);
        benchmark::DoNotOptimize(z.BITMAP.data());
    }
}
BENCHMARK(BM_LoadZoneMap)->Unit(benchmark::kMillisecond);

void BM_LoadTilemapsAndZoneMap(benchmark::State& state) {
    LoadFixture& f = big_map();
    std::vector<TILEMAP> layers;
    ZONEMAP z;
    for (auto _ : state) {
        LOADTILEMAPS(layers, f.tiles);
        LOADZONEMAP(z, f.zonefile);
        benchmark::DoNotOptimize(z.BITMAP.data());
    }
}
BENCHMARK(BM_LoadTilemapsAndZoneMap)->Unit(benchmark::kMillisecond);

}  // namespace
