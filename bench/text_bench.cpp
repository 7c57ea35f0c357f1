// Text drawing and measuring against a baseline page copy.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"

namespace {

Frame* g_page = nullptr;

struct World {
    World() {
        std::vector<int32_t> data(FONT_DATA_WORDS);
        GETDEFAULTFONT(data.data());
        SETFONT(data.data());
        g_page = FRAME_NEW(320, 200, 1, true);
        frame_hooks.vpage = [](int) { return g_page; };
        primitive_hooks.uicolor = [](int32_t slot) { return slot; };
    }
    ~World() {
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
        FRAME_UNLOAD(&g_page);
        frame_hooks.vpage = nullptr;
        primitive_hooks = {};
    }
};

// 20 lines of 40 visible characters, each line in four colours.
std::string colour_page() {
    std::string text;
    for (int line = 0; line < 20; line++) {
        for (int part = 0; part < 4; part++) {
            text += "${K" + std::to_string(2 + (line + part) % 12) + "}";
            for (int i = 0; i < 10; i++) text += (char)('A' + (line * 7 + part * 10 + i) % 58);
        }
        text += "${K-1}\n";
    }
    return text;
}

void BM_EdgedColourPage(benchmark::State& state) {
    World world;
    const std::string text = colour_page();
    for (auto _ : state) {
        EDGEPRINT(text, 0, 0, 15, 0, true, true);
        benchmark::DoNotOptimize(g_page->image);
    }
}
BENCHMARK(BM_EdgedColourPage)->Unit(benchmark::kMicrosecond);

void BM_TextsizeWrapped200(benchmark::State& state) {
    World world;
    std::string text;
    while (text.size() < 200) text += "lorem ipsum dolor sit amet ";
    text.resize(200);
    for (auto _ : state) benchmark::DoNotOptimize(TEXTSIZE(text, 160));
}
BENCHMARK(BM_TextsizeWrapped200)->Unit(benchmark::kMicrosecond);

// Baseline: copying one whole 8-bit page.
void BM_PageMemcpy(benchmark::State& state) {
    std::vector<uint8_t> a(320 * 200, 1), b(320 * 200);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size());
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_PageMemcpy)->Unit(benchmark::kMicrosecond);

}  // namespace
