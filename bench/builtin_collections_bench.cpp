// The built-in slice collections beside baselines in the same run: loading
// the on-screen keyboard's collection (358 slices built) beside cloning the
// finished tree; rebuilding the item screen's 600 planks over the built-in
// trees beside the same rebuild with the item plank read from a game file
// that holds the built plank, and the one step in which the two differ,
// loading the plank template, on its own.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "bench_dir.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/itemscreen.h"
#include "game/menustack.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "graphics/fonts.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "slices/sourceslices.h"
#include "storage/records.h"
#include "support/test_backend.h"

namespace {

// WORKINGDIR and GAME in a folder of their own (no collection files), the
// default font, and one blank item record filling all 600 slots.
struct EmptyGame {
    EmptyGame() {
        saved_workingdir = WORKINGDIR;
        saved_game = GAME;
        WORKINGDIR = tmp.path;
        GAME = tmp.path + "/bench";
        SLICES_INIT();
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        install_menustack_hooks();
        STORERECORD(std::vector<int32_t>(static_cast<size_t>(GETBINSIZE(12) / 2), 0), GAME + ".itm",
                    GETBINSIZE(12) / 2, 0);
        GEN.fill(0);
        for (int32_t slot = 0; slot < INVENTORY_SLOTS; slot++) {
            INVENTORY[slot].USED = YES;
            INVENTORY[slot].ID = 0;
            INVENTORY[slot].NUM = 1 + slot % 99;
        }
    }
    ~EmptyGame() {
        WORKINGDIR = saved_workingdir;
        GAME = saved_game;
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    qeltest::GraphicsSandbox gfx;
    BenchDir tmp;
    std::string saved_workingdir, saved_game;
};

void BM_LOAD_SLICE_COLLECTION_keyboard(benchmark::State& state) {
    EmptyGame game;
    for (auto _ : state) {
        Slice* sl = NewSliceOfType(slSpecial, nullptr, 0);
        LOAD_SLICE_COLLECTION(sl, SL_COLLECT_VIRTUALKEYBOARDSCREEN, 0);
        benchmark::DoNotOptimize(sl->NumChildren);
        DeleteSlice(sl);
    }
}
BENCHMARK(BM_LOAD_SLICE_COLLECTION_keyboard)->Unit(benchmark::kMicrosecond);

// Baseline: the finished keyboard tree copied whole.
void BM_CloneSliceTree_keyboard(benchmark::State& state) {
    EmptyGame game;
    Slice* tree = NewSliceOfType(slSpecial, nullptr, 0);
    LOAD_SLICE_COLLECTION(tree, SL_COLLECT_VIRTUALKEYBOARDSCREEN, 0);
    for (auto _ : state) {
        Slice* copy = CloneSliceTree(tree, true, true);
        benchmark::DoNotOptimize(copy->NumChildren);
        DeleteSlice(copy);
    }
    DeleteSlice(tree);
}
BENCHMARK(BM_CloneSliceTree_keyboard)->Unit(benchmark::kMicrosecond);

// The built item plank saved as the game's own "slicetree_2_0.reld".
void put_plank_file() {
    Slice* plank = NewSliceOfType(slSpecial, nullptr, 0);
    LOAD_SLICE_COLLECTION(plank, SL_COLLECT_ITEMPLANK, 0);
    SliceSaveToFile(plank, WORKINGDIR + "/slicetree_2_0.reld");
    DeleteSlice(plank);
}

void load_plank_template(benchmark::State& state) {
    for (auto _ : state) {
        Slice* sl = NewSliceOfType(slSpecial, nullptr, 0);
        LOAD_SLICE_COLLECTION(sl, SL_COLLECT_ITEMPLANK, 0);
        benchmark::DoNotOptimize(sl->NumChildren);
        DeleteSlice(sl);
    }
}

void BM_LOAD_SLICE_COLLECTION_item_plank_built_in(benchmark::State& state) {
    EmptyGame game;
    load_plank_template(state);
}
BENCHMARK(BM_LOAD_SLICE_COLLECTION_item_plank_built_in)->Unit(benchmark::kMicrosecond);

void BM_LOAD_SLICE_COLLECTION_item_plank_file(benchmark::State& state) {
    EmptyGame game;
    put_plank_file();
    load_plank_template(state);
}
BENCHMARK(BM_LOAD_SLICE_COLLECTION_item_plank_file)->Unit(benchmark::kMicrosecond);

void refresh_600_slots(benchmark::State& state) {
    VPAGE = 0;
    ITEMSCREENSTATE st;
    st.PS.M = NewSliceOfType(slSpecial, nullptr, 0);
    st.PS.M->Fill = YES;
    RefreshSliceScreenPos(st.PS.M);
    st.PS.IS_PLANK_CALLBACK = IS_ITEM_PLANK;
    st.PS.STATE_CALLBACK = SET_ITEM_PLANK_STATE;
    LOAD_SLICE_COLLECTION(st.PS.M, SL_COLLECT_ITEMSCREEN, 0);
    for (auto _ : state) ITEM_SCREEN_REFRESH(st);
    DeleteSlice(st.PS.M);
}

void BM_ITEM_SCREEN_REFRESH_600_slots_built_in(benchmark::State& state) {
    EmptyGame game;
    refresh_600_slots(state);
}
BENCHMARK(BM_ITEM_SCREEN_REFRESH_600_slots_built_in)->Unit(benchmark::kMillisecond);

// Baseline: the same plank, read from the game's file on every refresh.
void BM_ITEM_SCREEN_REFRESH_600_slots_plank_file(benchmark::State& state) {
    EmptyGame game;
    put_plank_file();
    refresh_600_slots(state);
}
BENCHMARK(BM_ITEM_SCREEN_REFRESH_600_slots_plank_file)->Unit(benchmark::kMillisecond);

}  // namespace
