// The player's real present: a 320x200 8-bit page through the SDL backend
// (SDL's dummy video driver, a 32-bit window) at zooms 1, 2 and 4, with and
// without smoothing: enlargement, palette, the window's pixel format and the
// flip. Beside them, in the same run, SDL's flip of the same window alone and
// a memcpy of the window's bytes as the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "backends/gfx_sdl.h"
#include "backends/gfx_sdl_internal.h"

namespace {

// A window at the zoom asked for; closed again at the end of the benchmark.
struct SdlWindow {
    bool ok = false;
    SdlWindow(int zoom, bool smooth) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        gfx_sdl_setoption("zoom", std::to_string(zoom).c_str());
        gfx_sdl_setoption("smooth", smooth ? "1" : "0");
        char info[256] = "";
        ok = gfx_sdl_init(nullptr, "", info, sizeof info) != 0 && sdlbackend::SCREENSURFACE &&
             sdlbackend::SCREENSURFACE->format->BitsPerPixel == 32;
    }
    ~SdlWindow() { gfx_sdl_close(); }
};

// A page with edges in every direction and runs of every length, so that the
// smoothing has work and no row repeats the one above it.
struct Page {
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    Surface surf{};
    RGBPalette pal{};
    Page() {
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                pixels[y * 320 + x] = (uint8_t)((x / 7 + y / 5 + (x * y) / 97) & 31);
        surf.width = 320;
        surf.height = 200;
        surf.pitch = 320;
        surf.format = SF_8bit;
        surf.pPaletteData = pixels.data();
        for (int i = 0; i < 256; i++) {
            pal.col[i].r = (uint8_t)(i * 3);
            pal.col[i].g = (uint8_t)(255 - i);
            pal.col[i].b = (uint8_t)(i * 7);
            pal.col[i].a = 255;
        }
    }
};

void BM_SdlPresent8bit(benchmark::State& state) {
    const int zoom = (int)state.range(0);
    const bool smooth = state.range(1) != 0;
    SdlWindow window(zoom, smooth);
    if (!window.ok) {
        state.SkipWithError("no 32-bit window from SDL's dummy driver");
        return;
    }
    Page page;
    for (auto _ : state) {
        gfx_sdl_present(&page.surf, &page.pal);
        benchmark::DoNotOptimize(sdlbackend::SCREENSURFACE->pixels);
    }
    state.SetLabel(std::to_string(320 * zoom) + "x" + std::to_string(200 * zoom) +
                   (smooth ? " smooth" : ""));
}
BENCHMARK(BM_SdlPresent8bit)
    ->ArgNames({"zoom", "smooth"})
    ->ArgsProduct({{1, 2, 4}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

// What SDL itself does with a finished window: the flip alone, the part of
// every present that the backend cannot change.
void BM_SdlFlip(benchmark::State& state) {
    SdlWindow window((int)state.range(0), false);
    if (!window.ok) {
        state.SkipWithError("no 32-bit window from SDL's dummy driver");
        return;
    }
    for (auto _ : state) SDL_Flip(sdlbackend::SCREENSURFACE);
}
BENCHMARK(BM_SdlFlip)->ArgName("zoom")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

// The floor: copying a 32-bit window's bytes.
void BM_MemcpyWindow32bit(benchmark::State& state) {
    const int zoom = (int)state.range(0);
    const size_t bytes = (size_t)320 * zoom * 200 * zoom * 4;
    std::vector<uint8_t> from(bytes, 0x5A), to(bytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), bytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)bytes);
}
BENCHMARK(BM_MemcpyWindow32bit)->ArgName("zoom")->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace
