// One tick's input update with 20 key events queued since the previous tick
// (20 keys changing state, half of them typing), beside a floor: copying the
// keyboard state, which every update does at the least.
#include <benchmark/benchmark.h>

#include <string>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/textinput.h"

namespace {

int g_phase = 0;

// Twenty keys flip between down and up on every call.
void keybits(int* keybd) {
    g_phase ^= 1;
    for (int i = 0; i < 128; i++) keybd[i] = 0;
    for (int i = 0; i < 20; i++) {
        const int sc = scQ + i;
        keybd[sc] = g_phase ? 3 : 0;
    }
}

void textinput(uint16_t* buf, int size) {
    if (!g_phase) return;
    for (int i = 0; i < 10 && i + 1 < size; i++) buf[i] = static_cast<uint16_t>('a' + i);
}

void mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks) {
    *x = 10 + g_phase;
    *y = 20;
    *wheel = 0;
    *buttons = g_phase;
    *clicks = g_phase;
}

void BM_SETKEYS_20_events(benchmark::State& state) {
    Io_keybits = keybits;
    Io_textinput = textinput;
    Io_mousebits = mousebits;
    RESET_INPUT_STATE();
    for (auto _ : state) {
        SETKEYS(true);
        benchmark::DoNotOptimize(KEYVAL(ctlUse));
        benchmark::DoNotOptimize(GETINPUTTEXT());
    }
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    RESET_INPUT_STATE();
}
BENCHMARK(BM_SETKEYS_20_events);

void BM_FloorCopyKeyboardState(benchmark::State& state) {
    KEYBOARDSTATE a, b;
    for (auto _ : state) {
        b = a;
        benchmark::DoNotOptimize(b.keys.data());
        a.keys[5]++;
    }
}
BENCHMARK(BM_FloorCopyKeyboardState);

}  // namespace
