// One present of a 320x200 8-bit page through the softwin backend at zoom 2
// into a private Xvfb: the palette taken into TRUEPAL, the enlargement
// through it into the 640x400 32-bit frame buffer and the transfer to the X
// server. Beside it, the same enlargement into memory alone, and a memcpy
// of the frame buffer's bytes as the floor.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/framebuffer_x11.h"
#include "backends/gfx_softwin.h"
#include "graphics/blit.h"
#include "support/xvfb.h"

namespace {

struct Page {
    Surface surf{};
    std::vector<uint8_t> pixels = std::vector<uint8_t>(320 * 200);
    RGBPalette pal{};
    Page() {
        surf.width = surf.pitch = 320;
        surf.height = 200;
        surf.format = SF_8bit;
        surf.pPaletteData = pixels.data();
        for (size_t i = 0; i < pixels.size(); i++) pixels[i] = (uint8_t)(i * 7 + i / 320);
        for (int i = 0; i < 256; i++) pal.col[i].col = 0xFF000000u | (uint32_t)(i * 0x010203);
    }
};

void BM_softwin_present_320x200_8bit_zoom2(benchmark::State& state) {
    qeltest::Xvfb server(1024, 768);
    if (!server.ok()) {
        state.SkipWithError(server.why().c_str());
        return;
    }
    setenv("DISPLAY", server.display().c_str(), 1);
    gfx_softwin_setprocptrs();
    char info[256] = "";
    if (!gfx_softwin_init(nullptr, "", info, sizeof info)) {
        state.SkipWithError(info);
        return;
    }
    state.SetLabel(info);
    Page page;
    for (auto _ : state) gfx_softwin_present(&page.surf, &page.pal);
    gfx_softwin_close();
}
BENCHMARK(BM_softwin_present_320x200_8bit_zoom2)->Unit(benchmark::kMicrosecond);

void BM_enlarge_320x200_8_to_32bit_zoom2(benchmark::State& state) {
    Page page;
    std::vector<RGBcolor> screen(640 * 400);
    for (auto _ : state) {
        smoothzoomblit_8_to_32bit(page.pixels.data(), screen.data(), 320, 200, 640, 2, 0, page.pal.col);
        benchmark::DoNotOptimize(screen.data());
    }
}
BENCHMARK(BM_enlarge_320x200_8_to_32bit_zoom2)->Unit(benchmark::kMicrosecond);

void BM_FloorMemcpy640x400x32bit(benchmark::State& state) {
    std::vector<uint32_t> from(640 * 400, 0x12345678), to(640 * 400);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_FloorMemcpy640x400x32bit)->Unit(benchmark::kMicrosecond);

}  // namespace
