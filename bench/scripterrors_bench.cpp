// The string editor on a long text, a suppressed script error and a cached
// command name, each beside a baseline of the plain work it cannot avoid:
// copying and scanning the text once, a call through a function pointer, a
// hash-map lookup with a string copy.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>

#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "script/scripterrors.h"
#include "ui/stredit.h"

namespace {

// 20000 characters of words of 2 to 9 letters.
std::string long_text() {
    std::string text;
    for (int i = 0; text.size() < 20000; i++) {
        text.append(2 + (i * 7) % 8, static_cast<char>('a' + i % 26));
        text += (i % 13 == 12) ? '\n' : ' ';
    }
    text.resize(20000);
    return text;
}

// One tick without input of a field of 18 lines of 38 characters, the cursor
// in the middle.
void BM_STREDIT_20000(benchmark::State& state) {
    std::string text = long_text();
    int32_t insert = 10000;
    for (auto _ : state) {
        const int32_t line = STREDIT(text, insert, 9999999, 18, 38);
        benchmark::DoNotOptimize(line);
    }
    state.counters["chars"] = static_cast<double>(text.size());
}
BENCHMARK(BM_STREDIT_20000)->Unit(benchmark::kMicrosecond);

void BM_Baseline_CopyAndScanText(benchmark::State& state) {
    const std::string text = long_text();
    for (auto _ : state) {
        std::string copy = text;
        size_t breaks = 0;
        for (char c : copy) breaks += c == ' ' || c == '\n';
        benchmark::DoNotOptimize(breaks);
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_Baseline_CopyAndScanText)->Unit(benchmark::kMicrosecond);

void BM_SCRIPTERR_Suppressed(benchmark::State& state) {
    const int32_t saved = ERR_SUPPRESS_LVL;
    ERR_SUPPRESS_LVL = 7;
    const std::string msg = "Unsupported script command 900";
    for (auto _ : state) SCRIPTERR(msg, 5);
    ERR_SUPPRESS_LVL = saved;
}
BENCHMARK(BM_SCRIPTERR_Suppressed);

void report_nothing(const std::string& msg, int32_t level) {
    benchmark::DoNotOptimize(msg.data());
    benchmark::DoNotOptimize(level);
}
void (*volatile g_report)(const std::string&, int32_t) = report_nothing;

void BM_Baseline_CallThroughPointer(benchmark::State& state) {
    const std::string msg = "Unsupported script command 900";
    for (auto _ : state) g_report(msg, 5);
}
BENCHMARK(BM_Baseline_CallThroughPointer);

void BM_COMMANDNAME_Cached(benchmark::State& state) {
    GAME_UNIQUE_ID = "bench";
    COMMANDNAME(437);  // fills the cache (there is no commands.bin)
    for (auto _ : state) {
        std::string name = COMMANDNAME(437);
        benchmark::DoNotOptimize(name.data());
    }
}
BENCHMARK(BM_COMMANDNAME_Cached);

void BM_Baseline_HashMapLookupAndCopy(benchmark::State& state) {
    std::unordered_map<int32_t, std::string> names;
    for (int32_t id = 0; id < 32; id++) names[id * 13] = "cmd" + std::to_string(id);
    for (auto _ : state) {
        std::string name = names.find(13 * 31)->second;
        benchmark::DoNotOptimize(name.data());
    }
}
BENCHMARK(BM_Baseline_HashMapLookupAndCopy);

}  // namespace
