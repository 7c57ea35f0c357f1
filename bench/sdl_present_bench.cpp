// The player's real present: a 320x200 8-bit page through the SDL backend
// into a 32-bit window at zooms 1, 2 and 4, with and without smoothing
// (enlargement, palette, the window's pixel format and the flip), beside
// SDL's own flip of the same window, under SDL's dummy driver and under X11
// into a private Xvfb. Each round times one present and one flip, in turn
// first; the counters give each side's median and fastest round and the
// ratios, present over flip. A memcpy of the window's bytes is the floor.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "backends/gfx_sdl.h"
#include "backends/gfx_sdl_internal.h"
#include "support/xvfb.h"

namespace {

enum Driver { dummy = 0, x11 = 1 };

// One X server for every X11 round of the run.
const qeltest::Xvfb& xserver() {
    static const auto server = std::make_unique<qeltest::Xvfb>(1600, 1000);
    return *server;
}

// A window at the zoom asked for; closed again at the end of the benchmark.
struct SdlWindow {
    std::string why;
    SdlWindow(Driver driver, int zoom, bool smooth) {
        if (driver == x11) {
            if (!xserver().ok()) {
                why = "no Xvfb: " + xserver().why();
                return;
            }
            setenv("DISPLAY", xserver().display().c_str(), 1);
        }
        setenv("SDL_VIDEODRIVER", driver == x11 ? "x11" : "dummy", 1);
        gfx_sdl_setoption("zoom", std::to_string(zoom).c_str());
        gfx_sdl_setoption("smooth", smooth ? "1" : "0");
        char info[256] = "";
        if (gfx_sdl_init(nullptr, "", info, sizeof info) == 0 || !sdlbackend::SCREENSURFACE)
            why = std::string("no SDL window: ") + info;
        else if (sdlbackend::SCREENSURFACE->format->BitsPerPixel != 32)
            why = "the window is not 32-bit";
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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_SdlPresentBesideFlip(benchmark::State& state) {
    const auto driver = static_cast<Driver>(state.range(0));
    const int zoom = (int)state.range(1);
    const bool smooth = state.range(2) != 0;
    SdlWindow window(driver, zoom, smooth);
    if (!window.why.empty()) {
        state.SkipWithError(window.why.c_str());
        return;
    }
    Page page;
    gfx_sdl_present(&page.surf, &page.pal);  // the window takes the page's size first
    std::vector<double> present_us, flip_us;
    bool present_first = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; turn++) {
            const bool present_turn = (turn == 0) == present_first;
            const auto start = std::chrono::steady_clock::now();
            if (present_turn)
                gfx_sdl_present(&page.surf, &page.pal);
            else
                SDL_Flip(sdlbackend::SCREENSURFACE);
            const std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            (present_turn ? present_us : flip_us).push_back(took.count());
        }
        state.SetIterationTime(present_us.back() / 1e6);
        present_first = !present_first;
    }
    const double present = median(present_us), flip = median(flip_us);
    const double present_min = *std::min_element(present_us.begin(), present_us.end());
    const double flip_min = *std::min_element(flip_us.begin(), flip_us.end());
    state.counters["present_us"] = present;
    state.counters["flip_us"] = flip;
    state.counters["ratio"] = present / flip;
    state.counters["ratio_fastest"] = present_min / flip_min;
    state.SetLabel(std::string(driver == x11 ? "x11 " : "dummy ") + std::to_string(320 * zoom) + "x" +
                   std::to_string(200 * zoom) + (smooth ? " smooth" : "") +
                   (present / flip <= 1.2 ? " within" : " OVER") + " the goal of 1.2x");
}
BENCHMARK(BM_SdlPresentBesideFlip)
    ->ArgNames({"x11", "zoom", "smooth"})
    ->ArgsProduct({{dummy, x11}, {1, 2, 4}, {0, 1}})
    ->UseManualTime()
    ->MinTime(0.5)
    ->Unit(benchmark::kMicrosecond);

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
