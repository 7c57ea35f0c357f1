// Map layers drawn onto a 320x200 page, and a sprite-cache hit, each beside
// a baseline of the same work done the plainest way in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <unordered_map>
#include <vector>

#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"
#include "graphics/tilemap.h"

namespace {

// A standard 160-tile strip; with holes, every third pixel is colour 0.
Frame* make_strip(bool holes) {
    Frame* strip = FRAME_NEW(TILE_SIZE, TILE_SIZE * TILESET_STRIP_TILES);
    for (int y = 0; y < strip->h; y++)
        for (int x = 0; x < TILE_SIZE; x++)
            strip->image[y * strip->pitch + x] =
                holes && (x + y) % 3 == 0 ? 0 : (uint8_t)(1 + (x * 7 + y * 3) % 250);
    return strip;
}

TILEMAP make_map(int layernum, uint32_t seed) {
    TILEMAP map;
    map.WIDE = 64;
    map.HIGH = 64;
    map.LAYERNUM = layernum;
    map.DATA.resize(64 * 64);
    for (uint8_t& t : map.DATA) {
        seed = seed * 1103515245u + 12345u;
        t = (uint8_t)((seed >> 16) % 256);
    }
    return map;
}

int page_320x200() {
    Frame* f = FRAME_NEW(320, 200, 1, true);
    const int page = REGISTERPAGE(f);
    FRAME_UNLOAD(&f);
    return page;
}

// The baseline: 64000 bytes of a 320x200 page copied in one go.
void BM_Memcpy64000(benchmark::State& state) {
    std::vector<uint8_t> a(64000, 1), b(64000);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), 64000);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Memcpy64000);

// One opaque bottom layer, the camera not on a tile boundary: 17 x 11 tiles.
void BM_DrawmapOpaqueLayer(benchmark::State& state) {
    Frame* strip = make_strip(false);
    TILEMAP map = make_map(0, 1);
    const int page = page_320x200();
    SETOUTSIDE(0);
    SETANIM(3, 40);
    for (auto _ : state) {
        DRAWMAP(map, 207, 113, strip, page, false, 0, nullptr, 0, -1, false);
        benchmark::ClobberMemory();
    }
    FREEPAGE(page);
    FRAME_UNLOAD(&strip);
}
BENCHMARK(BM_DrawmapOpaqueLayer);

// An upper layer with transparent pixels, only the tiles under the walkers
// (overhead mode 1, about half of them by the pass map).
void BM_DrawmapTransparentOverheadMode1(benchmark::State& state) {
    Frame* strip = make_strip(true);
    TILEMAP map = make_map(1, 2);
    TILEMAP pass = make_map(0, 3);
    const int page = page_320x200();
    SETOUTSIDE(0);
    SETANIM(3, 40);
    for (auto _ : state) {
        DRAWMAP(map, 207, 113, strip, page, true, 1, &pass, 0, -1, false);
        benchmark::ClobberMemory();
    }
    FREEPAGE(page);
    FRAME_UNLOAD(&strip);
}
BENCHMARK(BM_DrawmapTransparentOverheadMode1);

// The baseline of a cache hit: a std::unordered_map lookup and a count
// up and down.
void BM_UnorderedMapLookup(benchmark::State& state) {
    std::unordered_map<int32_t, Frame*> map;
    std::vector<Frame*> frames;
    for (int i = 0; i < 200; i++) {
        frames.push_back(FRAME_NEW(20, 20, 8));
        map[4000000 + i] = frames.back();
    }
    for (auto _ : state) {
        Frame* f = map.find(4000003)->second;
        f->refcount++;
        benchmark::DoNotOptimize(f);
        f->refcount--;
    }
    for (Frame*& f : frames) FRAME_UNLOAD(&f);
}
BENCHMARK(BM_UnorderedMapLookup);

// FRAME_LOAD of a sprite idle on the B list (among 200 others), then FRAME_UNLOAD.
void BM_SpriteCacheHit(benchmark::State& state) {
    for (int i = 0; i < 200; i++) {
        Frame* f = FRAME_NEW(20, 20, 8);
        SPRITE_ADD_CACHE(SPRTYPEWALKABOUT, i, f);
        FRAME_UNLOAD(&f);
    }
    for (auto _ : state) {
        Frame* f = FRAME_LOAD(SPRTYPEWALKABOUT, 3);
        benchmark::DoNotOptimize(f);
        FRAME_UNLOAD(&f);
    }
    SPRITE_EMPTY_CACHE(SPRTYPEINVALID, -1);
}
BENCHMARK(BM_SpriteCacheHit);

}  // namespace
