// The graphics core's side of one present: SETVISPAGE of a 320x200 8-bit page
// through the tests' backend at zoom 2 (the player's real present through SDL is
// sdl_present_bench):
// the page copy, the palette made from INTPAL and the enlargement through
// it into the backend's 640x400 32-bit screen. Beside it, a memcpy of the
// enlarged screen's bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "graphics/allmodex.h"
#include "support/test_backend.h"

namespace {

void BM_SETVISPAGE_320x200_8bit_zoom2_test_backend(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    gfx.backend().record_presents = false;
    gfx.backend().zoom = 2;
    RGBcolor pal[256];
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)(i * 0x010203);
    SETPAL(pal);
    Frame* page = VPAGES[0];
    for (int i = 0; i < page->w * page->h; i++) page->image[i] = (uint8_t)(i * 7 + i / 320);
    for (auto _ : state) {
        SETVISPAGE(0, false);
        benchmark::DoNotOptimize(gfx.backend().screen.data());
    }
}
BENCHMARK(BM_SETVISPAGE_320x200_8bit_zoom2_test_backend)->Unit(benchmark::kMicrosecond);

void BM_FloorMemcpy640x400x32bit(benchmark::State& state) {
    std::vector<uint32_t> from(640 * 400, 0x12345678), to(640 * 400);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_FloorMemcpy640x400x32bit)->Unit(benchmark::kMicrosecond);

}  // namespace
