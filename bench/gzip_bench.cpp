// decompress_gzip of a 16 MiB member beside zlib inflating the same member
// by itself (its own gzip wrapper, window bits 16 + 15) into a buffer of the
// right size, in the same run.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/gzip.h"

namespace {

constexpr size_t kOutput = 16u << 20;

struct Member {
    std::vector<uint8_t> plain, gz;
    Member() {
        // Text-like data: words drawn from a small vocabulary, as game text compresses.
        static const char* const words[] = {"the ", "hero ", "walks ", "into ", "a ", "dark ",
                                            "cave ", "and ", "finds ", "gold ", "\n"};
        uint32_t x = 7;
        while (plain.size() < kOutput) {
            x = x * 1103515245u + 12345u;
            const char* w = words[(x >> 16) % 11];
            plain.insert(plain.end(), w, w + std::strlen(w));
        }
        plain.resize(kOutput);
        if (compress_gzip(plain.data(), plain.size(), gz) != 0) std::abort();
    }
};

Member& member() {
    static Member m;
    return m;
}

void BM_DecompressGzip(benchmark::State& state) {
    Member& m = member();
    std::vector<uint8_t> out;
    for (auto _ : state) {
        if (decompress_gzip(m.gz.data(), m.gz.size(), out) != 0) std::abort();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kOutput));
}

void BM_ZlibInflateOfTheMember(benchmark::State& state) {
    Member& m = member();
    std::vector<uint8_t> out(kOutput);
    for (auto _ : state) {
        z_stream zs = {};
        if (inflateInit2(&zs, 16 + MAX_WBITS) != Z_OK) std::abort();
        zs.next_in = m.gz.data();
        zs.avail_in = static_cast<uInt>(m.gz.size());
        zs.next_out = out.data();
        zs.avail_out = static_cast<uInt>(out.size());
        if (inflate(&zs, Z_FINISH) != Z_STREAM_END || zs.total_out != kOutput) std::abort();
        inflateEnd(&zs);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kOutput));
}

}  // namespace

BENCHMARK(BM_DecompressGzip)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ZlibInflateOfTheMember)->Unit(benchmark::kMillisecond);
