// Unpacking a 64 MiB archive of 2000 lumps, beside the plainest possible copy
// of the same bytes (one read and one write per lump) in the same run.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "storage/lumpfile.h"

namespace {

constexpr int kLumps = 2000;
constexpr size_t kTotal = 64u << 20;

// Writes the archive by hand and keeps the place and size of each lump's data, so that the plain
// copy can go straight to the bytes without parsing anything.
struct Fixture {
    std::string dir, archive;
    std::vector<std::string> names;
    std::vector<uint64_t> offsets, sizes;

    Fixture() {
        std::string base = std::filesystem::temp_directory_path().string() + "/qelbench-XXXXXX";
        // mkdtemp fills in the X's inside base itself, so dir may be taken from base only after
        // this call.
        if (!mkdtemp(base.data())) std::abort();
        dir = base;
        archive = dir + "/game.rpg";
        std::filesystem::create_directory(dir + "/unlumped");
        std::filesystem::create_directory(dir + "/copied");
        FILE* f = std::fopen(archive.c_str(), "wb");
        uint32_t x = 12345;
        uint64_t at = 0;
        std::vector<char> data;
        // kTotal / kLumps is 33554, so sizes lie between 16777 and 50330: lump 0 has 16777 bytes,
        // lump 1 has 24696, and lump 5 wraps round to 22818. Their sum is near kTotal, not exactly
        // it.
        for (int i = 0; i < kLumps; ++i) {
            // Sizes vary around the mean so that chunking is exercised unevenly.
            const size_t size =
                kTotal / kLumps / 2 + (static_cast<size_t>(i) * 7919) % (kTotal / kLumps);
            names.push_back("LUMP" + std::to_string(i) + ".BIN");
            data.resize(size);
            for (char& c : data) {
                // x runs on from one lump to the next, so the lumps don't repeat one another's
                // content. The top byte is used because the low bits of such a generator cycle
                // quickly.
                x = x * 1103515245u + 12345u;
                c = static_cast<char>(x >> 24);
            }
            // The length goes out as two 16-bit halves, high half first, each with its low byte
            // first: 24696 (0x6078) becomes 00 00 78 60.
            const unsigned char header[4] = {
                static_cast<unsigned char>(size >> 16), static_cast<unsigned char>(size >> 24),
                static_cast<unsigned char>(size), static_cast<unsigned char>(size >> 8)};
            std::fwrite(names.back().c_str(), 1, names.back().size() + 1, f);
            std::fwrite(header, 1, 4, f);
            std::fwrite(data.data(), 1, size, f);
            // Name, NUL and four length bytes precede the data: for LUMP0.BIN that is 14, so its
            // data starts at 14 and that of LUMP1.BIN at 14 + 16777 + 14 = 16805.
            at += names.back().size() + 5;
            offsets.push_back(at);
            sizes.push_back(size);
            at += size;
        }
        std::fclose(f);
        set_debug_hook([](ErrorLevel, const char*) {});
    }
    ~Fixture() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    uint64_t bytes() const {
        uint64_t n = 0;
        for (uint64_t s : sizes) n += s;
        return n;
    }
};

// Built on the first call, which both benchmarks make before their timed loop, and deleted at
// program exit.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_Unlump(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) UNLUMP(f.archive, f.dir + "/unlumped", false, false);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes()));
}

void BM_CopyOneReadOneWritePerLump(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char> buf;
    for (auto _ : state) {
        int in = ::open(f.archive.c_str(), O_RDONLY);
        for (int i = 0; i < kLumps; ++i) {
            buf.resize(f.sizes[i]);
            // The recorded offset already points past the name and header.
            if (::pread(in, buf.data(), f.sizes[i], static_cast<off_t>(f.offsets[i])) < 0)
                std::abort();
            const std::string out = f.dir + "/copied/lump" + std::to_string(i) + ".bin";
            int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
            if (::write(o, buf.data(), buf.size()) < 0) std::abort();
            ::close(o);
        }
        ::close(in);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes()));
}

}  // namespace

// Both sides wait on the file system far longer than they compute: wall time.
BENCHMARK(BM_Unlump)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
BENCHMARK(BM_CopyOneReadOneWritePerLump)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
