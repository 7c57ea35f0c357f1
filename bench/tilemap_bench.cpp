// Map layers drawn onto a 320x200 page, and a sprite-cache hit, each beside
// a baseline of the same work done the plainest way in the same run: the
// same tiles blitted row by row, and a hash-map lookup. The page memcpy is
// a floor: no drawing can copy a page faster.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// The floor: 64000 bytes of a 320x200 page copied in one go.
void BM_FloorMemcpy64000(benchmark::State& state) {
    std::vector<uint8_t> a(64000, 1), b(64000);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), 64000);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_FloorMemcpy64000);

// The camera of both layers, not on a tile boundary: 17 x 11 tiles show.
constexpr int32_t kCameraX = 207, kCameraY = 113;

// What DRAWMAP draws at kCamera, by the plainest route: each cell's tile
// looked up in the map (layers above 0 skip tile 0, overhead mode 1 skips
// the pass map's overhead tiles, animated numbers go through the offsets of
// SETANIM(3, 40)), then its rows copied, or only their non-zero pixels,
// clipped to the page. The camera lies inside the map.
template <bool kTransparent>
void plain_tile_blits(const TILEMAP& map, const TILEMAP* pass, const Frame* strip, Frame* page) {
    for (int32_t dy = -(kCameraY % TILE_SIZE), ty = kCameraY / TILE_SIZE; dy < page->h; dy += TILE_SIZE, ty++)
        for (int32_t dx = -(kCameraX % TILE_SIZE), tx = kCameraX / TILE_SIZE; dx < page->w; dx += TILE_SIZE, tx++) {
            int32_t t = map.DATA[ty * map.WIDE + tx];
            if (map.LAYERNUM > 0 && t == 0) continue;
            if (pass && (pass->DATA[ty * pass->WIDE + tx] & 128)) continue;
            if (t >= 208)
                t = (40 + t - 48) % 160;
            else if (t >= 160)
                t = (3 + t) % 160;
            const int32_t x0 = std::max(0, dx), x1 = std::min(page->w, dx + TILE_SIZE);
            for (int32_t y = std::max(0, dy); y < std::min(page->h, dy + TILE_SIZE); y++) {
                const uint8_t* src = strip->image + (t * TILE_SIZE + y - dy) * strip->pitch + (x0 - dx);
                uint8_t* dst = page->image + y * page->pitch + x0;
                if (!kTransparent) {
                    memcpy(dst, src, x1 - x0);
                } else {
                    for (int32_t i = 0; i < x1 - x0; i++)
                        if (src[i]) dst[i] = src[i];
                }
            }
        }
}

// One layer at kCamera, drawn either way on a page of its own: the opaque
// bottom layer, or an upper layer with transparent pixels in overhead mode 1
// (only the tiles under the walkers, about half of them by the pass map).
struct LayerScene {
    Frame* strip;
    TILEMAP map, pass;
    bool upper;
    int page = page_320x200();

    explicit LayerScene(bool upper_layer)
        : strip(make_strip(upper_layer)), map(make_map(upper_layer ? 1 : 0, upper_layer ? 2 : 1)),
          pass(make_map(0, 3)), upper(upper_layer) {
        SETOUTSIDE(0);
        SETANIM(3, 40);
    }
    ~LayerScene() {
        FREEPAGE(page);
        FRAME_UNLOAD(&strip);
    }
    void drawmap(int p) {
        DRAWMAP(map, kCameraX, kCameraY, strip, p, upper, upper ? 1 : 0, upper ? &pass : nullptr, 0, -1, false);
    }
    void plain(int p) {
        if (upper)
            plain_tile_blits<true>(map, &pass, strip, VPAGES[p]);
        else
            plain_tile_blits<false>(map, nullptr, strip, VPAGES[p]);
    }
    // Both routes must draw the same page, or the pair compares nothing.
    bool same_page() {
        const int a = page_320x200(), b = page_320x200();
        drawmap(a);
        plain(b);
        const bool same = memcmp(VPAGES[a]->image, VPAGES[b]->image, 64000) == 0;
        FREEPAGE(a);
        FREEPAGE(b);
        return same;
    }
};

void drawmap_layer(benchmark::State& state, bool upper) {
    LayerScene scene(upper);
    for (auto _ : state) {
        scene.drawmap(scene.page);
        benchmark::ClobberMemory();
    }
}

void plain_blits_layer(benchmark::State& state, bool upper) {
    LayerScene scene(upper);
    if (!scene.same_page()) state.SkipWithError("the routes draw different pages");
    for (auto _ : state) {
        scene.plain(scene.page);
        benchmark::ClobberMemory();
    }
}

void BM_DrawmapOpaqueLayer(benchmark::State& state) { drawmap_layer(state, false); }
BENCHMARK(BM_DrawmapOpaqueLayer);
void BM_PlainTileBlitsOpaqueLayer(benchmark::State& state) { plain_blits_layer(state, false); }
BENCHMARK(BM_PlainTileBlitsOpaqueLayer);
void BM_DrawmapTransparentOverheadMode1(benchmark::State& state) { drawmap_layer(state, true); }
BENCHMARK(BM_DrawmapTransparentOverheadMode1);
void BM_PlainTileBlitsTransparentOverheadMode1(benchmark::State& state) { plain_blits_layer(state, true); }
BENCHMARK(BM_PlainTileBlitsTransparentOverheadMode1);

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
