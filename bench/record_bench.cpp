// Recording a presented frame and rotating a sprite, each in MB/s of the
// page or sprite it makes, beside a floor in the same run: a memcpy of those
// bytes, which no encoder or rotation can beat (not the same work).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "graphics/allmodex.h"
#include "graphics/rotozoom.h"
#include "graphics/screenshot.h"

namespace {

constexpr int W = 320, H = 200;

// A game screen: tiles of the master palette with a few sprites on them.
void draw_screen(Frame* page) {
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            page->image[y * page->pitch + x] = (uint8_t)(((x / 20 + y / 20) % 7) * 16 + (x ^ y) % 5);
}

const RGBcolor* palette() {
    static RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i * 0x030507u;
    return pal;
}

// RECORD_FRAME of a screen where a 16x16 sprite moves each frame: the
// recorder's delay, the writer's palette check, delta coding and LZW.
void BM_RecordFrame8(benchmark::State& state) {
    MODEX_INIT();
    Frame* page = VPAGES[0];
    draw_screen(page);
    SETPAL(palette());
    GIFRECORDER rec("/dev/null", "");
    if (!rec.ACTIVE()) state.SkipWithError("the recorder did not start");
    int at = 0;
    for (auto _ : state) {
        for (int y = 0; y < 16; y++)
            std::memset(page->image + (y + 90) * page->pitch + (at % 300), (uint8_t)(at * 7), 16);
        at += 3;
        WAITTIME = rec.LAST_FRAME_END_TIME + 0.05;  // every frame is due
        rec.RECORD_FRAME(page, INTPAL);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H);
    rec.STOP();
    MODEX_QUIT();
}
BENCHMARK(BM_RecordFrame8)->Unit(benchmark::kMicrosecond);

void BM_FloorMemcpyPage8(benchmark::State& state) {
    std::vector<uint8_t> from(W * H, 3), to(W * H);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H);
}
BENCHMARK(BM_FloorMemcpyPage8)->Unit(benchmark::kMicrosecond);

Surface* sprite32() {
    Surface* s = nullptr;
    gfx_surfaceCreate(100, 100, SF_32bit, SU_Staging, &s);
    for (int y = 0; y < 100; y++)
        for (int x = 0; x < 100; x++)
            s->pixel32(x, y).col = 0xFF000000u | (uint32_t)(x * 2) << 16 | (uint32_t)(y * 2) << 8 |
                                   (uint32_t)((x + y) & 255);
    return s;
}

// A 100 x 100 sprite turned by 30 degrees at zoom 2 (274 x 274), smoothed.
void BM_RotozoomSmooth(benchmark::State& state) {
    Surface* src = sprite32();
    const int smooth = (int)state.range(0);
    for (auto _ : state) {
        Surface* out = rotozoomSurface(src, 30, 2, 2, smooth);
        benchmark::DoNotOptimize(out->pRawData);
        gfx_surfaceDestroy(&out);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 274 * 276 * sizeof(RGBcolor));
    gfx_surfaceDestroy(&src);
}
BENCHMARK(BM_RotozoomSmooth)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

void BM_FloorMemcpyRotozoomResult(benchmark::State& state) {
    std::vector<RGBcolor> from(274 * 276), to(274 * 276);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(RGBcolor));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 274 * 276 * sizeof(RGBcolor));
}
BENCHMARK(BM_FloorMemcpyRotozoomResult)->Unit(benchmark::kMicrosecond);

}  // namespace
