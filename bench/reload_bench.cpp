// Loading and saving a RELOAD document of a million nodes, and reading one
// child of the root of it with delayed loading, beside plain file reads and
// writes of the same bytes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "storage/reload.h"

using namespace RELOAD;

namespace {

// The shape of large game data: sections of records of fields.
constexpr int kSections = 100;
constexpr int kRecords = 100;
constexpr int kFields = 99;  // 1 + 100 + 100*100 + 100*100*99 = 1,000,101 nodes

// Builds the big document once and keeps it in two forms: the tree in memory, which the save
// benchmark serializes, and big.reld on disk, which the load and read benchmarks open. The file's
// size becomes the byte count behind the MB/s figures.
struct Fixture {
    std::filesystem::path dir;
    std::string file;
    DOC* doc = nullptr;
    int64_t bytes = 0;

    Fixture() {
        // The random suffix keeps two runs at the same time out of each other's directory, which
        // matters because the destructor deletes all of it.
        dir = std::filesystem::temp_directory_path() / ("qel_reload_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        file = (dir / "big.reld").string();
        doc = CREATEDOCUMENT();
        NODE* root = CREATENODE(doc, "game");
        SETROOTNODE(doc, root);
        const char* names[] = {"hp", "mp", "name", "speed", "tag", "x", "y", "flags", "caption"};
        for (int s = 0; s < kSections; ++s) {
            NODE* section = APPENDCHILDNODE(root, "section", s);
            for (int r = 0; r < kRecords; ++r) {
                NODE* record = APPENDCHILDNODE(section, "record", r);
                for (int f = 0; f < kFields; ++f) {
                    // Names repeat every 9 fields and value types every 4, so one name carries
                    // different types: "hp" is an int at f = 0 and an int64_t at f = 9. The
                    // pairing repeats after 36 fields.
                    const char* name = names[f % 9];
                    switch (f % 4) {
                        case 0: APPENDCHILDNODE(record, name, f * 3); break;
                        // Adding r makes this value differ between the records of a section: f =
                        // 97 in record 99 gives 9700099. The other three cases depend on f alone,
                        // so their values recur in each record.
                        case 1: APPENDCHILDNODE(record, name, int64_t{100000} * f + r); break;
                        case 2: APPENDCHILDNODE(record, name, std::string("text value ") + std::to_string(f)); break;
                        default: APPENDCHILDNODE(record, name, 0.5 * f); break;
                    }
                }
            }
        }
        SERIALIZEBIN(file, doc);
        bytes = static_cast<int64_t>(std::filesystem::file_size(file));
    }
    ~Fixture() {
        FREEDOCUMENT(doc);
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // the destructor.
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
};

// Built on the first call and shared afterwards. The benchmarks call this before their timed loop,
// so neither building the million nodes nor the library's repeated calls of a benchmark function
// disturb the timings.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_SaveMillionNodes(benchmark::State& state) {
    Fixture& f = fixture();
    // A separate file, so that big.reld stays as it was for the load and read benchmarks.
    std::string out = (f.dir / "save.reld").string();
    for (auto _ : state) SERIALIZEBIN(out, f.doc);
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["file_MB"] = static_cast<double>(f.bytes) / 1e6;
}
// Real time counts the waits for file I/O, which CPU time would leave out. One iteration is slow,
// so the minimum time is raised to two seconds to get several.
BENCHMARK(BM_SaveMillionNodes)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_LoadMillionNodesWhole(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        DOC* doc = LOADDOCUMENT(f.file, OPTNODELAY);
        benchmark::DoNotOptimize(doc);
        // Freeing is part of the timed work; without it each iteration would leave another million
        // nodes in memory.
        FREEDOCUMENT(doc);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_LoadMillionNodesWhole)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// Open the document with delayed loading and fetch one child of the root:
// the header, the string table, the root and one level of heads.
void BM_DelayedLoadOneChildOfRoot(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        // No option is passed here, unlike the whole load above. No byte rate is reported either,
        // since the file's full size would overstate what was read.
        DOC* doc = LOADDOCUMENT(f.file);
        NODE* child = GETCHILDBYNAME(DOCUMENTROOT(doc), "section");
        benchmark::DoNotOptimize(child);
        FREEDOCUMENT(doc);
    }
}
BENCHMARK(BM_DelayedLoadOneChildOfRoot)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Per-file costs: a document of 50 nodes, like one record of game data.
void BM_LoadSmallDocument(benchmark::State& state) {
    Fixture& f = fixture();
    std::string small = (f.dir / "small.reld").string();
    DOC* doc = CREATEDOCUMENT();
    NODE* root = CREATENODE(doc, "hero");
    SETROOTNODE(doc, root);
    // With the root this makes 50 nodes. The names cycle through stat0 to stat11, so "stat3"
    // occurs four times, at i = 3, 15, 27 and 39.
    for (int i = 0; i < 49; ++i) APPENDCHILDNODE(root, "stat" + std::to_string(i % 12), i * 7);
    SERIALIZEBIN(small, doc);
    FREEDOCUMENT(doc);
    for (auto _ : state) {
        // The argument is the load option: OPTNONE in one run and OPTNODELAY in the other, over
        // the same file.
        DOC* d = LOADDOCUMENT(small, state.range(0));
        // Looking up a child inside the loop charges the delayed variant for fetching what it put
        // off.
        benchmark::DoNotOptimize(GETCHILDNODEINT(DOCUMENTROOT(d), "stat3"));
        FREEDOCUMENT(d);
    }
}
BENCHMARK(BM_LoadSmallDocument)->Arg(OPTNONE)->Arg(OPTNODELAY)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Baselines: the same bytes in one read and in one write.
void BM_BaselineReadFile(benchmark::State& state) {
    Fixture& f = fixture();
    // Allocated and zeroed before the loop, so that the loop times the file read and not the
    // memory's first use.
    std::vector<char> buf(static_cast<size_t>(f.bytes));
    for (auto _ : state) {
        std::FILE* fp = std::fopen(f.file.c_str(), "rb");
        size_t got = std::fread(buf.data(), 1, buf.size(), fp);
        std::fclose(fp);
        benchmark::DoNotOptimize(got);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_BaselineReadFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BaselineWriteFile(benchmark::State& state) {
    Fixture& f = fixture();
    std::vector<char> buf(static_cast<size_t>(f.bytes), 'x');
    std::string out = (f.dir / "plain.bin").string();
    for (auto _ : state) {
        std::FILE* fp = std::fopen(out.c_str(), "wb");
        std::fwrite(buf.data(), 1, buf.size(), fp);
        // Closing flushes what stdio still buffers, so it belongs inside the timed part. Nothing
        // here forces the data onto the disk.
        std::fclose(fp);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_BaselineWriteFile)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
