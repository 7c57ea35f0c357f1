// Converting the costliest BAM song of 64 KiB there is: nested loops over
// notes, voices and waits, which only the work budget (BAM2MID_MAX_COMMANDS)
// ends; it must stay well under 0.1 s. Beside it a floor in the same run:
// as many command bytes walked by a plain switch that writes nothing.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "backends/bam2mid.h"
#include "bench_dir.h"

namespace {

// Label 1, x, label 2, x, then 64 KiB of voice, note on, 20 waits and note
// off, then an inner and an outer jump of count 253 each, and the end.
std::vector<uint8_t> hostile_song() {
    std::vector<uint8_t> b = {'C', 'B', 'M', 'F', 0x51, 0x40, 0x52, 0x40};
    const uint8_t voice[11] = {0x21, 0x31, 0x4F, 0x80, 0xF2, 0x72, 0x52, 0x73, 0x00, 0x00, 0x06};
    while (b.size() < (64 << 10)) {
        b.push_back(0x30);
        b.insert(b.end(), voice, voice + 11);
        b.insert(b.end(), {0x10, 60});
        b.insert(b.end(), 20, 0x90);
        b.push_back(0x20);
    }
    b.insert(b.end(), {0x62, 253, 0x61, 253, 0x00, 0x00});
    return b;
}

void BM_BAM2MID_64KiB_NestedLoops(benchmark::State& state) {
    BenchDir dir;
    const std::string in = dir.path + "/song.bam", out = dir.path + "/song.bmd";
    const std::vector<uint8_t> song = hostile_song();
    FILE* f = std::fopen(in.c_str(), "wb");
    if (!f || std::fwrite(song.data(), 1, song.size(), f) != song.size()) std::abort();
    std::fclose(f);
    for (auto _ : state) BAM2MID(in, out);
}
BENCHMARK(BM_BAM2MID_64KiB_NestedLoops)->Unit(benchmark::kMillisecond);

// The floor: BAM2MID_MAX_COMMANDS command bytes of the song's loop body,
// each dispatched by its high four bits, the waits summed.
void BM_FloorWalkAsManyCommands(benchmark::State& state) {
    const std::vector<uint8_t> song = hostile_song();
    for (auto _ : state) {
        int64_t ticks = 0, other = 0;
        size_t pos = 8;
        for (int64_t n = 0; n <= BAM2MID_MAX_COMMANDS; n++) {
            const uint8_t cmd = song[pos];
            switch (cmd >> 4) {
                case 0x1: pos += 2; other++; break;
                case 0x3: pos += 12; other++; break;
                case 0x2: pos += 1; other++; break;
                default:
                    if (cmd >= 0x80) ticks += (cmd - 127) * 4;
                    pos += 1;
            }
            if (pos + 12 >= song.size() - 6) pos = 8;
        }
        benchmark::DoNotOptimize(ticks);
        benchmark::DoNotOptimize(other);
    }
}
BENCHMARK(BM_FloorWalkAsManyCommands)->Unit(benchmark::kMillisecond);

}  // namespace
