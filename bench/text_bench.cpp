// Text drawing and measuring: the edged colour page beside the same glyphs
// drawn by a plain loop, in the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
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

// One run of text in one colour, as colour_page lays it out.
struct Run {
    int32_t x, y, colour;
    std::string chars;
};

std::vector<Run> colour_page_runs() {
    std::vector<Run> runs;
    for (int line = 0; line < 20; line++)
        for (int part = 0; part < 4; part++) {
            Run r{part * 10 * 8, line * 10, 2 + (line + part) % 12, ""};
            for (int i = 0; i < 10; i++) r.chars += (char)('A' + (line * 7 + part * 10 + i) % 58);
            runs.push_back(r);
        }
    return runs;
}

// One glyph of a font layer in colour, its pen at (x, y), clipped to the page.
void plain_glyph(Frame* page, const FONT& font, const FONTLAYER& layer, uint8_t c, int32_t x, int32_t y,
                 uint8_t colour) {
    const FONTCHAR& g = layer.CHDATA[c];
    const uint8_t* pixels = layer.SPR->image + g.OFFSET;
    const int32_t left = x + font.OFFSET.X + g.OFFX, top = y + font.OFFSET.Y + g.OFFY;
    for (int32_t gy = 0; gy < g.H; gy++) {
        const int32_t py = top + gy;
        if (py < 0 || py >= page->h) continue;
        for (int32_t gx = 0; gx < g.W; gx++) {
            const int32_t px = left + gx;
            if (px >= 0 && px < page->w && pixels[gy * g.W + gx]) page->image[py * page->pitch + px] = colour;
        }
    }
}

// The same page by a plain loop over the same glyphs of the edged font: a
// line's outlines (UI colour 14) first, then its letters in their colours.
void plain_colour_page(Frame* page, const std::vector<Run>& runs) {
    const FONT& font = *FONTS[1];
    for (size_t first = 0; first < runs.size(); first += 4) {
        for (size_t r = first; r < first + 4; r++)
            for (size_t i = 0; i < runs[r].chars.size(); i++)
                plain_glyph(page, font, *font.LAYERS[0], (uint8_t)runs[r].chars[i], runs[r].x + 8 * (int32_t)i,
                            runs[r].y, 14);
        for (size_t r = first; r < first + 4; r++)
            for (size_t i = 0; i < runs[r].chars.size(); i++)
                plain_glyph(page, font, *font.LAYERS[1], (uint8_t)runs[r].chars[i], runs[r].x + 8 * (int32_t)i,
                            runs[r].y, (uint8_t)runs[r].colour);
    }
}

void BM_PlainLoopColourPage(benchmark::State& state) {
    World world;
    const std::vector<Run> runs = colour_page_runs();
    // Both routes must draw the same page, or the pair compares nothing.
    FRAME_CLEAR(g_page, 0);
    EDGEPRINT(colour_page(), 0, 0, 15, 0, true, true);
    std::vector<uint8_t> edged(g_page->image, g_page->image + g_page->pitch * g_page->h);
    FRAME_CLEAR(g_page, 0);
    plain_colour_page(g_page, runs);
    if (!std::equal(edged.begin(), edged.end(), g_page->image)) state.SkipWithError("the routes draw different pages");
    for (auto _ : state) {
        plain_colour_page(g_page, runs);
        benchmark::DoNotOptimize(g_page->image);
    }
}
BENCHMARK(BM_PlainLoopColourPage)->Unit(benchmark::kMicrosecond);

}  // namespace
