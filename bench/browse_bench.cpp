// The file browser's listing of a folder of 1000 files (its two sorts are
// quadratic) beside the least a listing must do: reading the folder and
// sorting the names; and a thing browser's list of 2000 things with the base
// planks beside building the same planks alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "foundation/files.h"
#include "graphics/fonts.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "ui/browse.h"
#include "ui/plankmenu.h"
#include "ui/thingbrowser.h"

namespace {

// A folder of n files, removed at the end of the benchmark.
struct Folder {
    std::filesystem::path path;
    explicit Folder(int n) {
        path = std::filesystem::temp_directory_path() / ("qel_browse_bench_" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        // Names in no order, upper and lower case, so that both sorts work.
        for (int i = 0; i < n; i++) {
            const int k = (i * 7919) % n;
            std::ofstream(path / ((k % 3 ? "file" : "File") + std::to_string(k) + ".dat")) << "x";
        }
    }
    ~Folder() { std::filesystem::remove_all(path); }
    std::string dir() const { return path.string() + "/"; }
};

void BM_FindFilesAndSort1000(benchmark::State& state) {
    Folder folder(1000);
    for (auto _ : state) {
        std::vector<std::string> names;
        FINDFILES(folder.dir(), "*.dat", FIND_FILES, false, names);
        std::sort(names.begin(), names.end());
        benchmark::DoNotOptimize(names.data());
    }
}
BENCHMARK(BM_FindFilesAndSort1000)->Unit(benchmark::kMillisecond);

void BM_BuildListing1000(benchmark::State& state) {
    Folder folder(1000);
    for (auto _ : state) {
        BROWSEMENUSTATE br;
        br.NOWDIR = folder.dir();
        br.FMASK = "*.dat";
        BrowseTree tree;
        BUILD_LISTING(tree, br);
        benchmark::DoNotOptimize(tree.data());
    }
}
BENCHMARK(BM_BuildListing1000)->Unit(benchmark::kMillisecond);

void use_default_font() {
    static std::vector<int32_t> font(FONT_DATA_WORDS);
    GETDEFAULTFONT(font.data());
    SETFONT(font.data());
}

// The base plank's three slices, 2000 times.
void BM_Make2000BasePlanks(benchmark::State& state) {
    SLICES_INIT();
    use_default_font();
    for (auto _ : state) {
        Slice* list = NewSliceOfType(slContainer, nullptr, 0);
        for (int32_t id = 0; id < 2000; id++) {
            Slice* plank = NewSliceOfType(slContainer, list, SL_PLANK_HOLDER);
            NewSliceOfType(slRectangle, plank, SL_PLANK_MENU_SELECTABLE)->Fill = YES;
            ChangeTextSlice(NewSliceOfType(slText, plank, SL_PLANK_MENU_SELECTABLE), std::to_string(id));
        }
        DeleteSlice(list);
    }
}
BENCHMARK(BM_Make2000BasePlanks)->Unit(benchmark::kMillisecond);

class TwoThousand : public THINGBROWSER {
    int32_t HIGHEST_ID() override { return 1999; }
};

void BM_BuildThingList2000(benchmark::State& state) {
    SLICES_INIT();
    use_default_font();
    TwoThousand b;
    b.ROOT = NewSliceOfType(slContainer, nullptr, 0);
    Slice* grid = NewSliceOfType(slGrid, b.ROOT, SL_EDITOR_THINGBROWSER_THINGLIST);
    grid->Width = 304;
    for (auto _ : state) b.BUILD_THING_LIST();
    DeleteSlice(b.ROOT);
}
BENCHMARK(BM_BuildThingList2000)->Unit(benchmark::kMillisecond);

}  // namespace
