// The GIF writer and Surface quantizing on 320x200 pictures. The writer is
// measured in MB/s of the frames it takes, beside a floor in the same run (a
// memcpy of a frame's bytes, which no encoder beats: not the same work);
// quantizing beside the same conversion by the plain linear nearest-colour
// search.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "graphics/colormatch.h"
#include "graphics/frame.h"
#include "graphics/gif.h"

namespace {

constexpr int W = 320, H = 200;

// A master palette like a game's: a 6x7x6 colour cube and a grey ramp.
const RGBcolor* game_palette() {
    static RGBcolor pal[256];
    static bool made = false;
    if (!made) {
        int n = 0;
        for (int r = 0; r < 6; r++)
            for (int g = 0; g < 7; g++)
                for (int b = 0; b < 6; b++) {
                    pal[n].r = (uint8_t)(r * 51);
                    pal[n].g = (uint8_t)(g * 42);
                    pal[n].b = (uint8_t)(b * 51);
                    pal[n++].a = 255;
                }
        for (; n < 256; n++) pal[n].r = pal[n].g = pal[n].b = (uint8_t)((n - 252) * 64 + 3), pal[n].a = 255;
        made = true;
    }
    return pal;
}

// A photograph stands in as smooth light and shade with grain: nearly every
// pixel a colour of its own.
std::vector<GifRGBA> photo() {
    std::mt19937 rng(17);
    std::vector<GifRGBA> img(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const double l = 0.5 + 0.5 * std::sin(x / 23.0) * std::cos(y / 17.0);
            GifRGBA& c = img[y * W + x];
            c.r = (uint8_t)std::clamp<int>((int)(200 * l + x / 8) + (int)(rng() % 13), 0, 255);
            c.g = (uint8_t)std::clamp<int>((int)(150 * l + y / 2) + (int)(rng() % 13), 0, 255);
            c.b = (uint8_t)std::clamp<int>((int)(90 + 100 * (1 - l)) + (int)(rng() % 13), 0, 255);
            c.a = 255;
        }
    return img;
}

// A game screen: tiles and sprites of the master palette, as recordings see it.
std::vector<uint8_t> game_screen(int shift) {
    std::vector<uint8_t> img(W * H);
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++) {
            const int tile = ((x / 20) * 7 + (y / 20) * 13) % 40;
            img[y * W + x] = (uint8_t)(tile * 5 + ((x + y) % 20 < 3 ? 1 : 0) + (x % 20 == 0));
        }
    // A 20x20 hero that walks.
    for (int y = 90; y < 110; y++)
        for (int x = 100 + shift; x < 120 + shift; x++) img[y * W + x] = (uint8_t)(200 + (x ^ y) % 40);
    return img;
}

std::vector<GifRGBA> through_palette(const std::vector<uint8_t>& img) {
    std::vector<GifRGBA> out(img.size());
    for (size_t i = 0; i < img.size(); i++) out[i] = game_palette()[img[i]];
    return out;
}

FILE* sink() {
    return fopen("/dev/null", "wb");
}

void BM_FloorMemcpyFrame32(benchmark::State& state) {
    std::vector<GifRGBA> a = photo(), b(a.size());
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size() * sizeof(GifRGBA));
        benchmark::DoNotOptimize(b.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * sizeof(GifRGBA));
}
BENCHMARK(BM_FloorMemcpyFrame32)->Unit(benchmark::kMicrosecond);

// Whole true-colour frames, no delta coding: palette build, conversion and LZW.
void write_truecolour(benchmark::State& state, const std::vector<GifRGBA>& frame) {
    GifWriter writer;
    GifBegin(&writer, sink(), W, H, 2, true);
    for (auto _ : state) benchmark::DoNotOptimize(GifWriteFrame(&writer, frame.data(), W, H, 2));
    GifEnd(&writer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H * sizeof(GifRGBA));
}
void BM_GifWriteFrameGameScreen(benchmark::State& state) {
    write_truecolour(state, through_palette(game_screen(0)));
}
BENCHMARK(BM_GifWriteFrameGameScreen)->Unit(benchmark::kMicrosecond);
void BM_GifWriteFramePhoto(benchmark::State& state) {
    write_truecolour(state, photo());
}
BENCHMARK(BM_GifWriteFramePhoto)->Unit(benchmark::kMicrosecond);

// A recording of 8-bit pages: each frame differs from the last where the hero walked.
void BM_GifWriteFrame8Delta(benchmark::State& state) {
    GifPalette pal{};
    pal.bitDepth = 8;
    for (int i = 0; i < 256; i++) pal.colors[i] = game_palette()[i];
    const std::vector<uint8_t> a = game_screen(0), b = game_screen(3);
    GifWriter writer;
    GifBegin(&writer, sink(), W, H, 2, false, &pal);
    GifWriteFrame8(&writer, a.data(), W, H, 2);
    bool odd = false;
    for (auto _ : state) {
        odd = !odd;
        benchmark::DoNotOptimize(GifWriteFrame8(&writer, (odd ? b : a).data(), W, H, 2));
    }
    GifEnd(&writer);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * W * H);
}
BENCHMARK(BM_GifWriteFrame8Delta)->Unit(benchmark::kMicrosecond);

Surface* photo_surface() {
    const std::vector<GifRGBA> img = photo();
    Surface* s = nullptr;
    gfx_surfaceCreate(W, H, SF_32bit, SU_Staging, &s);
    memcpy(s->pColorData, img.data(), img.size() * sizeof(GifRGBA));
    return s;
}

void BM_QuantizeSurfacePhoto(benchmark::State& state) {
    Surface* photo = photo_surface();
    QUANTIZEOPTIONS opt;
    opt.FIRSTINDEX = 1;
    for (auto _ : state) {
        state.PauseTiming();
        Surface* copy = surface_duplicate(photo);
        state.ResumeTiming();
        Frame* f = QUANTIZE_SURFACE(copy, game_palette(), opt);
        benchmark::DoNotOptimize(f->image);
        state.PauseTiming();
        FRAME_UNLOAD(&f);
        state.ResumeTiming();
    }
    gfx_surfaceDestroy(&photo);
}
BENCHMARK(BM_QuantizeSurfacePhoto)->Unit(benchmark::kMillisecond);

// The same conversion by NEARCOLOR's linear search, pixel by pixel; the
// answers are checked to be the same.
void BM_QuantizeLinearSearchPhoto(benchmark::State& state) {
    Surface* photo = photo_surface();
    std::vector<uint8_t> out(W * H);
    for (auto _ : state) {
        for (int i = 0; i < W * H; i++) {
            const RGBcolor c = photo->pColorData[i];
            out[i] = (uint8_t)NEARCOLOR(game_palette(), c.r, c.g, c.b, 1);
        }
        benchmark::DoNotOptimize(out.data());
    }
    Surface* copy = surface_duplicate(photo);
    QUANTIZEOPTIONS opt;
    opt.FIRSTINDEX = 1;
    Frame* f = QUANTIZE_SURFACE(copy, game_palette(), opt);
    state.counters["identical"] = memcmp(f->image, out.data(), out.size()) == 0;
    FRAME_UNLOAD(&f);
    gfx_surfaceDestroy(&photo);
}
BENCHMARK(BM_QuantizeLinearSearchPhoto)->Unit(benchmark::kMillisecond);

}  // namespace
