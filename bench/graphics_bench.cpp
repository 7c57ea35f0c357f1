// The sprite blitters and the window enlarger beside a plain memcpy of a
// page: the same work as the opaque page draw, and for the transparent
// sprites and the enlarger a floor (they read or write those bytes and more).
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"

namespace {

void fill(Frame* f) {
    for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++) f->image[y * f->pitch + x] = (uint8_t)((x * 7 + y * 3) & 15);
}

void BM_FloorMemcpy64000(benchmark::State& state) {
    std::vector<uint8_t> a(64000, 1), b(64000);
    for (auto _ : state) {
        memcpy(b.data(), a.data(), 64000);
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
}
BENCHMARK(BM_FloorMemcpy64000);

void BM_FrameDrawOpaque320x200(benchmark::State& state) {
    Frame* src = FRAME_NEW(320, 200);
    Frame* dest = FRAME_NEW(320, 200, 1, true);
    fill(src);
    for (auto _ : state) {
        FRAME_DRAW(src, nullptr, 0, 0, 1, false, dest);
        benchmark::DoNotOptimize(dest->image);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * 64000);
    FRAME_UNLOAD(&src);
    FRAME_UNLOAD(&dest);
}
BENCHMARK(BM_FrameDrawOpaque320x200);

// Transparent 20x20 sprites through a Palette16 at spread-out positions on a page.
void BM_TransparentSprite20x20Palette16(benchmark::State& state) {
    Frame* spr = FRAME_NEW(20, 20);
    fill(spr);
    Frame* page = FRAME_NEW(320, 200, 1, true);
    Palette16* pal = PALETTE16_NEW_IDENTITY(16);
    for (int i = 0; i < 16; i++) pal->col[i] = (uint8_t)(100 + i);
    int n = 0;
    for (auto _ : state) {
        const int x = (n * 37) % 300, y = (n * 53) % 180;
        FRAME_DRAW(spr, pal, x, y, 1, true, page);
        n++;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 400);
    state.counters["Mpixel/s"] =
        benchmark::Counter((double)state.iterations() * 400 / 1e6, benchmark::Counter::kIsRate);
    PALETTE16_UNLOAD(&pal);
    FRAME_UNLOAD(&spr);
    FRAME_UNLOAD(&page);
}
BENCHMARK(BM_TransparentSprite20x20Palette16);

void BM_Enlarge320x200To32bitZoom4Smooth(benchmark::State& state) {
    std::vector<uint8_t> page(320 * 200);
    for (int i = 0; i < 320 * 200; i++) page[i] = (uint8_t)((i / 320 / 9 + i % 320 / 11) & 7);
    std::vector<RGBcolor> window(1280 * 800);
    RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)i * 0x010203u;
    for (auto _ : state) {
        smoothzoomblit_8_to_32bit(page.data(), window.data(), 320, 200, 1280, 4, 1, pal);
        benchmark::DoNotOptimize(window.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Enlarge320x200To32bitZoom4Smooth)->Unit(benchmark::kMicrosecond);

}  // namespace
