// The lump index: finding one lump among 2000 (beside std::unordered_map in
// the same run), and reading every lump of a 64 MiB archive through the index
// (beside one read of the whole file).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unordered_map>
#include <vector>

#include "foundation/errors.h"
#include "storage/lumpindex.h"

namespace {

constexpr int kLumps = 2000;
constexpr size_t kArchiveBytes = 64u << 20;

// An archive on disk with the index opened over it. The LUMP pointers the benchmarks use come from
// this index, so they must not outlive it.
struct IndexedArchive {
    std::string dir, archive;
    std::vector<std::string> names;
    std::unique_ptr<LUMPINDEX> index;
    // Both count lump data alone: largest sizes the read buffer, total gives the bytes per pass.
    int64_t largest = 0, total = 0;

    IndexedArchive() {
        std::string base = std::filesystem::temp_directory_path().string() + "/qelbench-XXXXXX";
        if (!mkdtemp(base.data())) std::abort();
        dir = base;
        archive = dir + "/game.rpg";
        set_debug_hook([](ErrorLevel, const char*) {});
        FILE* f = std::fopen(archive.c_str(), "wb");
        // One block of 67108 bytes serves as the content of every lump, each writing a prefix of
        // it. The longest possible lump is 16777 + 33553 = 50330 bytes, so the fwrite below stays
        // inside the block.
        std::vector<char> data(kArchiveBytes / kLumps * 2);
        uint32_t x = 99;
        for (char& c : data) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
        for (int i = 0; i < kLumps; ++i) {
            const uint32_t size = static_cast<uint32_t>(kArchiveBytes / kLumps / 2 +
                                                        (i * 7919u) % (kArchiveBytes / kLumps));
            names.push_back("lump" + std::to_string(i) + ".bin");
            // High 16-bit half first, low byte first within each half.
            const unsigned char head[4] = {static_cast<unsigned char>(size >> 16),
                                           static_cast<unsigned char>(size >> 24),
                                           static_cast<unsigned char>(size),
                                           static_cast<unsigned char>(size >> 8)};
            std::fwrite(names.back().c_str(), 1, names.back().size() + 1, f);
            std::fwrite(head, 1, 4, f);
            std::fwrite(data.data(), 1, size, f);
            largest = std::max<int64_t>(largest, size);
            total += size;
        }
        std::fclose(f);
        // The index is made only after fclose has flushed the last buffered bytes to the file.
        index = INDEXLUMPFILE(archive, true);
        if (!index || index->LUMPS.NUMITEMS != kLumps) std::abort();
    }
    ~IndexedArchive() {
        // Members are destroyed after the destructor's body, so without this reset the index would
        // still exist while its archive is being deleted.
        index.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

IndexedArchive& archive() {
    static IndexedArchive a;
    return a;
}

void BM_FindLump(benchmark::State& state) {
    IndexedArchive& a = archive();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(LUMPINDEX_FINDLUMP(*a.index, a.names[i]));
        // 7 shares no factor with 2000, so the walk visits each name once before repeating, yet
        // not in the order of the archive: after 1995 comes 2002 % 2000 = 2.
        i = (i + 7) % a.names.size();
    }
}

void BM_FindInUnorderedMap(benchmark::State& state) {
    IndexedArchive& a = archive();
    std::unordered_map<std::string, LUMP*> map;
    // The map is filled before timing starts and holds the same pointers the index returns, so the
    // loop below measures the lookup alone, with the same stride as BM_FindLump.
    for (const std::string& name : a.names) map[name] = LUMPINDEX_FINDLUMP(*a.index, name);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(map.find(a.names[i]));
        i = (i + 7) % a.names.size();
    }
}

void BM_ReadEveryLumpThroughTheIndex(benchmark::State& state) {
    IndexedArchive& a = archive();
    std::vector<char> buf(static_cast<size_t>(a.largest));
    for (auto _ : state) {
        // Follows the index's own linked list, so no name lookup is timed. Every lump lands at the
        // start of the same buffer, and a short read aborts the run.
        for (auto* lump = static_cast<LUMP*>(a.index->LUMPS.FIRST); lump;
             lump = static_cast<LUMP*>(lump->SEQ.NEXT))
            if (LUMP_READ(lump, 0, buf.data(), lump->LENGTH) != lump->LENGTH) std::abort();
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * a.total);
}

// Opening and closing the file are part of each timed pass here, while the index was opened
// beforehand.
void BM_ReadTheWholeFileOnce(benchmark::State& state) {
    IndexedArchive& a = archive();
    const auto size = static_cast<size_t>(std::filesystem::file_size(a.archive));
    std::vector<char> buf(size);
    for (auto _ : state) {
        const int fd = ::open(a.archive.c_str(), O_RDONLY);
        size_t done = 0;
        // read may return fewer bytes than asked for, so it is repeated from where it stopped.
        // Zero counts as failure too, since a file that ended early would otherwise loop forever.
        while (done < size) {
            const ssize_t n = ::read(fd, buf.data() + done, size - done);
            if (n <= 0) std::abort();
            done += static_cast<size_t>(n);
        }
        ::close(fd);
        benchmark::ClobberMemory();
    }
    // Uses total, not size, so both rates are over the same lump bytes. The 32890 bytes of names
    // and headers also read here are left out.
    state.SetBytesProcessed(state.iterations() * a.total);
}

}  // namespace

BENCHMARK(BM_FindLump);
BENCHMARK(BM_FindInUnorderedMap);
// A pass over the whole archive is long beside a single lookup, so a minimum of two seconds
// gathers more passes to average.
BENCHMARK(BM_ReadEveryLumpThroughTheIndex)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_ReadTheWholeFileOnce)->Unit(benchmark::kMillisecond)->MinTime(2.0);
