// The in-game menus' hot paths beside baselines in the same run: rebuilding
// the item screen's 600 planks from the tests' collections (ITEM_SCREEN_REFRESH)
// beside cloning the plank template 600 times; the same rebuild in the
// built-in item screen with an author's plank of 10, 300 and 3000 slices
// (and of 300 and 3000 whose labels name the item) beside the floor of
// copying that plank 600 times, to show the growth; sorting 600 filled slots in
// reverse order by caption (INVENTORY_AUTOSORT mode 2) beside std::stable_sort
// of the same captions; one quiet tick's UPDATE_MENU_ITEMS and
// PLAYER_MENU_KEYS over five open menus of 20 items beside the same
// decisions taken over plain arrays (each item's two tags read from a bit
// set and its state compared, the top menu's keys read from a key array).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "backends/input.h"
#include "foundation/debuglog.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/herotext.h"
#include "game/itemscreen.h"
#include "game/menustack.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "graphics/fonts.h"
#include "slices/slices.h"
#include "storage/records.h"
#include "support/item_collections.h"
#include "support/test_backend.h"

// The toolkit's file writer, whose own module needs GoogleTest.
namespace qeltest {
void write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}
}  // namespace qeltest

namespace {

// A game folder holding the two collections and one item record, and the
// globals pointing at it; 600 filled slots.
struct ItemGame {
    ItemGame() {
        saved_workingdir = WORKINGDIR;
        saved_game = GAME;
        WORKINGDIR = dir;
        GAME = dir + "/bench";
        install_menustack_hooks();
        qeltest::write_reload(dir + "/slicetree_1_0.reld", qeltest::item_screen_collection(INVENTORY_SLOTS));
        qeltest::write_reload(dir + "/slicetree_2_0.reld", qeltest::item_plank_collection());
        std::vector<int32_t> record(static_cast<size_t>(GETBINSIZE(12) / 2), 0);
        const std::string name = "Potion";
        record[0] = static_cast<int32_t>(name.size());
        for (size_t i = 0; i < name.size(); i++) record[i + 1] = static_cast<unsigned char>(name[i]);
        STORERECORD(record, GAME + ".itm", GETBINSIZE(12) / 2, 0);
        GEN.fill(0);
        GEN[genLastItem] = 0;
        for (int32_t slot = 0; slot < INVENTORY_SLOTS; slot++) {
            INVENTORY[slot].USED = YES;
            INVENTORY[slot].ID = 0;
            INVENTORY[slot].NUM = 1 + slot % 99;
            UPDATE_INVENTORY_CAPTION(slot);
        }
    }
    ~ItemGame() {
        WORKINGDIR = saved_workingdir;
        GAME = saved_game;
    }
    BenchDir tmp;
    const std::string& dir = tmp.path;
    std::string saved_workingdir, saved_game;
};

// The item screen as ITEM_SCREEN opens it (collection kind 1), rebuilt once
// an iteration.
void refresh_item_screen(benchmark::State& state) {
    VPAGE = 0;
    ITEMSCREENSTATE st;
    st.PS.M = NewSliceOfType(slSpecial, nullptr, 0);
    st.PS.M->Fill = YES;
    RefreshSliceScreenPos(st.PS.M);
    st.PS.IS_PLANK_CALLBACK = IS_ITEM_PLANK;
    st.PS.STATE_CALLBACK = SET_ITEM_PLANK_STATE;
    LOAD_SLICE_COLLECTION(st.PS.M, 1, 0);
    for (auto _ : state) ITEM_SCREEN_REFRESH(st);
    DeleteSlice(st.PS.M);
}

// Each iteration deletes the last one's copies, then copies plank into a
// list once for every inventory slot.
void clone_into_list(benchmark::State& state, Slice* plank) {
    Slice* list = NewSliceOfType(slContainer, nullptr, 0);
    for (auto _ : state) {
        DeleteSliceChildren(list);
        for (int32_t i = 0; i < INVENTORY_SLOTS; i++)
            SetSliceParent(CloneSliceTree(plank, true, true), list);
    }
    DeleteSlice(list);
}

void BM_ITEM_SCREEN_REFRESH_600_slots(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    ItemGame game;
    refresh_item_screen(state);
}
BENCHMARK(BM_ITEM_SCREEN_REFRESH_600_slots)->Unit(benchmark::kMillisecond);

// Baseline: the plank template cloned into the list 600 times.
void BM_clone_plank_600_times(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    ItemGame game;
    Slice* templ = NewSliceOfType(slSpecial, nullptr, 0);
    LOAD_SLICE_COLLECTION(templ, 2, 0);
    clone_into_list(state, templ);
    DeleteSlice(templ);
}
BENCHMARK(BM_clone_plank_600_times)->Unit(benchmark::kMillisecond);

// ---- Large item planks ----------------------------------------------------------------------
// An author's item plank of n slices: a selectable rectangle, the selectable
// "${ITEM}" and "${NUM}" texts and n - 3 more labels, each a Text slice of
// its own, every one under the plank holder. Labels that name the item
// carry its name's code too.
qeltest::ReloadNode large_item_plank(int n, bool labels_name_the_item) {
    qeltest::ReloadNode holder = qeltest::slice_node("Container", SL_PLANK_HOLDER, 0, 0, 80, 20);
    qeltest::ReloadNode kids("children");
    kids.add(qeltest::slice_node("Rectangle", SL_PLANK_MENU_SELECTABLE, 0, 0, 80, 20));
    kids.add(qeltest::text_slice_node("${ITEM}", SL_PLANK_MENU_SELECTABLE));
    kids.add(qeltest::text_slice_node("${NUM}", SL_PLANK_MENU_SELECTABLE));
    const std::string label = labels_name_the_item ? "${ITEM} label " : "Label ";
    for (int i = 3; i < n; i++) kids.add(qeltest::text_slice_node(label + std::to_string(i)));
    holder.add(std::move(kids));
    return holder;
}

// ItemGame with the slice types and the default font installed, as in the
// program, the built-in item screen (its Scroll over the item Grid) and an
// item plank of state.range(0) slices, its labels naming the item when
// state.range(1) is 1.
struct LargePlankGame {
    explicit LargePlankGame(const benchmark::State& state) {
        SLICES_INIT();
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        qeltest::write_reload(
            game.dir + "/slicetree_2_0.reld",
            large_item_plank(static_cast<int>(state.range(0)), state.range(1) == 1));
        std::filesystem::remove(game.dir + "/slicetree_1_0.reld");
    }
    ~LargePlankGame() {
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    qeltest::GraphicsSandbox gfx;
    ItemGame game;
};

void BM_ITEM_SCREEN_REFRESH_600_slots_large_plank(benchmark::State& state) {
    LargePlankGame g(state);
    refresh_item_screen(state);
}
// Sizes 10, 300 and 3000 with plain labels, then 300 and 3000 with labels
// that name the item.
void large_plank_sizes(benchmark::internal::Benchmark* b) {
    b->ArgNames({"slices", "named"});
    for (int64_t n : {10, 300, 3000}) b->Args({n, 0});
    for (int64_t n : {300, 3000}) b->Args({n, 1});
    b->Unit(benchmark::kMillisecond);
}
BENCHMARK(BM_ITEM_SCREEN_REFRESH_600_slots_large_plank)->Apply(large_plank_sizes);

// The floor: the plank the rebuild copies, copied 600 times into a list
// (and the last 600 copies deleted), which any rebuild must at least do.
void BM_Floor_clone_large_plank_600_times(benchmark::State& state) {
    LargePlankGame g(state);
    Slice* templ = NewSliceOfType(slSpecial, nullptr, 0);
    LOAD_SLICE_COLLECTION(templ, 2, 0);
    clone_into_list(state, LookupSlice(SL_PLANK_HOLDER, templ, -1));
    DeleteSlice(templ);
}
BENCHMARK(BM_Floor_clone_large_plank_600_times)->Apply(large_plank_sizes);

// 600 filled slots whose captions run in reverse order.
void reverse_bag() {
    for (int32_t slot = 0; slot < INVENTORY_SLOTS; slot++) {
        INVENTORY[slot].USED = YES;
        INVENTORY[slot].ID = 0;
        INVENTORY[slot].NUM = 1;
        char caption[16];
        std::snprintf(caption, sizeof caption, "Item%04d", INVENTORY_SLOTS - slot);
        INVENTORY[slot].TEXT = caption;
    }
}

void BM_INVENTORY_AUTOSORT_mode2_600_reversed(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    ItemGame game;
    GEN[190] = 2;
    for (auto _ : state) {
        state.PauseTiming();
        reverse_bag();
        state.ResumeTiming();
        INVENTORY_AUTOSORT();
    }
}
BENCHMARK(BM_INVENTORY_AUTOSORT_mode2_600_reversed)->Unit(benchmark::kMicrosecond);

void BM_stable_sort_600_captions(benchmark::State& state) {
    reverse_bag();
    std::vector<std::string> captions;
    for (const INVENTSLOT& s : INVENTORY) captions.push_back(s.TEXT);
    for (auto _ : state) {
        std::vector<std::string> copy = captions;
        std::stable_sort(copy.begin(), copy.end());
        benchmark::DoNotOptimize(copy.data());
    }
}
BENCHMARK(BM_stable_sort_600_captions)->Unit(benchmark::kMicrosecond);

// Five open menus of 20 items, each item behind two tags.
struct FiveMenus {
    FiveMenus() {
        install_menustack_hooks();
        GEN.fill(0);
        for (int32_t m = 0; m < 5; m++) {
            ADD_MENU(-1, false);
            MENUDEF& menu = *MENUS[TOPMENU];
            menu.RECORD = 10 + m;
            for (int32_t i = 0; i < 20; i++) {
                APPEND_MENU_ITEM(menu, "Item " + std::to_string(i));
                menu.ITEMS.back()->TAG1 = 2 + i;
                menu.ITEMS.back()->TAG2 = -(3 + i);
            }
            MSTATES[TOPMENU].PT = 0;
            INIT_MENU_STATE(MSTATES[TOPMENU], menu);
        }
    }
    ~FiveMenus() {
        while (TOPMENU >= 0) REMOVE_MENU(TOPMENU, false);
    }
};

void BM_UPDATE_MENU_ITEMS_and_PLAYER_MENU_KEYS_5x20(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    FiveMenus menus;
    for (auto _ : state) {
        UPDATE_MENU_ITEMS();
        PLAYER_MENU_KEYS();
    }
}
BENCHMARK(BM_UPDATE_MENU_ITEMS_and_PLAYER_MENU_KEYS_5x20)->Unit(benchmark::kMicrosecond);

// The baseline: a quiet tick's decisions without the menus. Tag t of an
// item is bit |t| of a plain bit set, negated for a negative t; an item is
// disabled unless both hold, and its state is compared with the last tick's;
// then the cursor and use controls of the top menu are read.
void BM_plain_tag_checks_and_keys_5x20(benchmark::State& state) {
    std::vector<uint8_t> tags(64, 0);
    for (size_t t = 0; t < tags.size(); t += 3) tags[t] = 1;
    struct Item {
        int32_t tag1, tag2;
        bool disabled;
    };
    std::vector<Item> items;
    for (int32_t m = 0; m < 5; m++)
        for (int32_t i = 0; i < 20; i++) items.push_back({2 + i, -(3 + i), false});
    auto holds = [&tags](int32_t tag) {
        const bool on = tags[static_cast<size_t>(std::abs(tag))] != 0;
        return tag < 0 ? !on : on;
    };
    for (Item& it : items) it.disabled = !(holds(it.tag1) && holds(it.tag2));
    const std::vector<int32_t> keys(128, 0);
    for (auto _ : state) {
        int changed = 0;
        for (Item& it : items) {
            const bool disabled = !(holds(it.tag1) && holds(it.tag2));
            changed += disabled != it.disabled;
            it.disabled = disabled;
        }
        const int pressed = keys[72] + keys[80] + keys[28] + keys[1] + keys[57];
        benchmark::DoNotOptimize(changed);
        benchmark::DoNotOptimize(pressed);
    }
}
BENCHMARK(BM_plain_tag_checks_and_keys_5x20)->Unit(benchmark::kMicrosecond);

}  // namespace
