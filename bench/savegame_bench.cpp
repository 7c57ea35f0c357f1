// Save games. SAVEGAME of a full play state (every global 0..50000 non-zero,
// 41 heroes with full spell lists, 600 items, 16000 tags) in a folder in
// memory, where its two syncs cost nothing, and on the disk, where they do;
// NEW_LOADGAME of it; beside a plain write and a plain read of the same
// bytes. And over 1001 used slots of about 20 KB: COUNT_USED_SAVE_SLOTS, and
// opening the picker (its previews of 1000 slots) over the tests' backend.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/opengame.h"
#include "script/oldzvinterpreter.h"
#include "storage/records.h"
#include "support/input_script.h"
#include "support/test_backend.h"

namespace {

namespace fs = std::filesystem;

// A game folder on the disk and a save folder in memory (/dev/shm), the
// heroes' records written, and the full play state.
struct FullSave {
    // Destroyed after the destructor's body has run, so the fallback save folder inside it can
    // still be removed first.
    BenchDir disk;
    std::string memory;
    int64_t bytes = 0;

    FullSave() {
        // mkdtemp replaces the X's in place, so this must be a writable array and not a pointer to
        // a literal.
        char templ[] = "/dev/shm/qelsavebench.XXXXXX";
        // Without a usable /dev/shm the save folder falls back to the disk, and the "in memory"
        // figures then include the disk's cost.
        memory = fs::is_directory("/dev/shm") && mkdtemp(templ) ? templ : disk.path + "/memory";
        fs::create_directories(memory);
        WORKINGDIR = disk.path;
        GAME = disk.path + "/bench";
        // These limits must agree with the records written below: heroes 0..2, items 0..99, shops
        // 0..2 and the one map, 0.
        GEN[genLastMap] = 0;
        GEN[genLastHero] = 2;
        GEN[genLastItem] = 99;
        GEN[genLastShop] = 2;
        GEN[genNumElements] = 64;
        GEN[genMaxLevel] = 99;
        SETPREFBIT(32, YES);  // 16000 tags
        // The records a save and a load read: heroes, items, the map's and the shops'.
        CLEAR_BINSIZE_CACHE();
        // Kinds 4 and 12 give the lengths of the map and item records, so the sizes are settled
        // before those records are written.
        for (int kind : {4, 10, 12}) SETBINSIZE(kind, CURBINSIZE(kind));
        CLEAR_BINSIZE_CACHE();
        SETFIXBIT(fixHeroElementals, YES);
        for (int i = 0; i <= 2; i++) SAVEHERODATA(HERODEF(i), i);
        std::vector<int32_t> item(static_cast<size_t>(CURBINSIZE(12) / 2), 0);
        for (int i = 0; i <= 99; i++) {
            const std::string name = "Item" + std::to_string(i);
            // The buffer is reused from item to item, so it is cleared before each name is laid
            // in.
            item.assign(item.size(), 0);
            // The name is stored as its length followed by one character per element: "Item42"
            // gives 6, then 'I' in item[1] through '2' in item[6].
            item[0] = static_cast<int32_t>(name.size());
            for (size_t c = 0; c < name.size(); c++) item[1 + c] = static_cast<uint8_t>(name[c]);
            SAVEITEMDATA(item, i);
        }
        STORERECORD(std::vector<int32_t>(static_cast<size_t>(CURBINSIZE(4) / 2), 0), GAME + ".map",
                    CURBINSIZE(4) / 2, 0);
        std::vector<int32_t> shop(20, 0);
        shop[16] = 49;
        for (int s = 0; s <= 2; s++) STORERECORD(shop, GAME + ".sho", 20, s);
        GAM.STOCK.assign(3, {});
        GAM.ORIGINAL_STOCK.assign(3, {});
        for (int s = 0; s <= 2; s++)
            for (int j = 0; j < 50; j++) GAM.STOCK[s][j] = j + 1;
        // The + 1 keeps global 0 from being zero: the values run from 1 to 350001, so no global
        // holds a zero.
        for (int g = 0; g <= MAX_GLOBAL; g++) GLOBAL[g] = g * 7 + 1;
        for (int t = 2; t < 16000; t++) SETTAG(t, t % 3 == 0);
        for (int i = 0; i < PARTY_SLOTS; i++) {
            HEROSTATE& h = GAM.HERO[i];
            // Cycling through 0, 1 and 2 keeps each party member on one of the three hero records
            // saved above.
            h.ID = i % 3;
            h.NAME = "Hero" + std::to_string(i);
            for (int j = 0; j < STAT_COUNT; j++) h.STAT.BASE.STA(j) = h.STAT.CUR.STA(j) = h.STAT.MAX.STA(j) = 10 + j;
            for (auto& list : h.SPELLS)
                for (int s = 0; s < 24; s++) list[s] = 1 + s;
            for (int e = 0; e < 5; e++) h.EQUIP[e].ID = e;
            for (float& e : h.ELEMENTALS) e = 0.5f;
        }
        // Fills each slot with an id in 0..99 and a count in 1..99: slot 98 holds 99 of item 98,
        // and slot 99 holds 1 of item 99.
        for (int i = 0; i < INVENTORY_SLOTS; i++) INVENTORY[i] = {YES, i % 100, 1 + i % 99, "", 0};
        // Saved last, once the state is complete. Slot 0 is what the load and the plain read use
        // later, and its size sets the byte counts.
        SAVEDIR = memory;
        SAVEGAME(0);
        bytes = static_cast<int64_t>(fs::file_size(SAVE_SLOT_FILE(0)));
    }
    ~FullSave() {
        std::error_code ec;
        // The folder may lie in /dev/shm, outside the disk directory, so it needs its own removal.
        fs::remove_all(memory, ec);
    }
};

// Shared by the benchmarks and built on first use. The play state itself lives in globals, so
// whoever changes it must put it back.
FullSave& full() {
    static FullSave f;
    return f;
}

void BM_SAVEGAME_full_in_memory(benchmark::State& state) {
    FullSave& f = full();
    // SAVEDIR is a global that the benchmarks point at different folders, so each sets it for
    // itself and does not depend on the order of runs.
    SAVEDIR = f.memory;
    for (auto _ : state)
        if (!SAVEGAME(1)) state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * f.bytes);
    state.counters["file_KB"] = static_cast<double>(f.bytes) / 1e3;
}
BENCHMARK(BM_SAVEGAME_full_in_memory)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SAVEGAME_full_on_disk_synced(benchmark::State& state) {
    FullSave& f = full();
    // The same state and slot number as the benchmark above; just the folder differs, so the gap
    // between the two is the cost of the disk.
    SAVEDIR = f.disk.path;
    for (auto _ : state)
        if (!SAVEGAME(1)) state.SkipWithError("the save failed");
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_SAVEGAME_full_on_disk_synced)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_NEW_LOADGAME_full(benchmark::State& state) {
    FullSave& f = full();
    SAVEDIR = f.memory;
    // NEW_LOADGAME returns an empty result on success. Slot 0 holds the full state, so loading it
    // leaves that state in the globals for the next benchmark.
    for (auto _ : state)
        if (!NEW_LOADGAME(0).empty()) state.SkipWithError("the load failed");
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_NEW_LOADGAME_full)->Unit(benchmark::kMillisecond)->UseRealTime();

// Baselines: the same bytes in one write and in one read, in the same folder.
void BM_baseline_write_same_bytes(benchmark::State& state) {
    FullSave& f = full();
    std::vector<char> buf(static_cast<size_t>(f.bytes), 'x');
    const std::string out = f.memory + "/plain.bin";
    for (auto _ : state) {
        std::FILE* fp = std::fopen(out.c_str(), "wb");
        std::fwrite(buf.data(), 1, buf.size(), fp);
        std::fclose(fp);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_baseline_write_same_bytes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_baseline_read_same_bytes(benchmark::State& state) {
    FullSave& f = full();
    std::vector<char> buf(static_cast<size_t>(f.bytes));
    // Slot 0's file, written by FullSave; the timed saves go to slot 1 and leave it alone.
    const std::string in = f.memory + "/0.rsav";
    for (auto _ : state) {
        std::FILE* fp = std::fopen(in.c_str(), "rb");
        benchmark::DoNotOptimize(std::fread(buf.data(), 1, buf.size(), fp));
        std::fclose(fp);
    }
    state.SetBytesProcessed(state.iterations() * f.bytes);
}
BENCHMARK(BM_baseline_read_same_bytes)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1001 used slots of about 20 KB: two heroes of four spells a list and 16
// elements, 100 items, 100 globals, 1000 tags.
struct ManySlots {
    std::string folder;
    int64_t slot_bytes = 0;
    ManySlots() {
        // Must come first: it supplies the state trimmed below and the parent folder, whose
        // removal also takes these slots away.
        FullSave& f = full();
        folder = f.memory + "/many";
        fs::create_directories(folder);
        // Copies of all that is trimmed below, taken before the first change. MAX_GLOBAL is itself
        // a valid index, hence the + 1.
        std::vector<int32_t> globals(GLOBAL, GLOBAL + MAX_GLOBAL + 1);
        std::array<HEROSTATE, PARTY_SLOTS> party = GAM.HERO;
        std::array<INVENTSLOT, INVENTORY_SLOTS> bag = INVENTORY;
        const int32_t elements = GEN[genNumElements];
        std::fill(GLOBAL + 100, GLOBAL + MAX_GLOBAL + 1, 0);
        for (int i = 0; i < PARTY_SLOTS; i++) {
            if (i >= 2) GAM.HERO[i] = HEROSTATE{};
            // Keeps the first four spells of each list and clears the remaining 20.
            for (auto& list : GAM.HERO[i].SPELLS) std::fill(list + 4, list + 24, 0);
        }
        for (int i = 100; i < INVENTORY_SLOTS; i++) INVENTORY[i] = INVENTSLOT{};
        GEN[genNumElements] = 16;
        // Switches from 16000 tags to 1000 for this one save; the tags themselves are not touched.
        SETPREFBIT(32, NO);
        SAVEDIR = folder;
        SAVEGAME(0);
        SETPREFBIT(32, YES);
        // Brings the full state back, so that a full save timed after this still writes the large
        // file. SAVEDIR is left pointing at this folder.
        std::copy(globals.begin(), globals.end(), GLOBAL);
        GAM.HERO = party;
        INVENTORY = bag;
        GEN[genNumElements] = elements;
        slot_bytes = static_cast<int64_t>(fs::file_size(folder + "/0.rsav"));
        // Slots 1 to 1000 are byte copies of slot 0, which is much quicker than saving 1000 times
        // and gives 1001 files in all.
        for (int s = 1; s <= 1000; s++) fs::copy_file(folder + "/0.rsav", folder + "/" + std::to_string(s) + ".rsav");
    }
};

ManySlots& many() {
    static ManySlots m;
    return m;
}

void BM_COUNT_USED_SAVE_SLOTS_1001(benchmark::State& state) {
    ManySlots& m = many();
    SAVEDIR = m.folder;
    for (auto _ : state)
        if (COUNT_USED_SAVE_SLOTS() != 1001) state.SkipWithError("a slot was not counted");
    state.counters["slot_KB"] = static_cast<double>(m.slot_bytes) / 1e3;
}
BENCHMARK(BM_COUNT_USED_SAVE_SLOTS_1001)->Unit(benchmark::kMillisecond)->UseRealTime();

// The load picker over slots 0..999, cancelled on its first frame.
void BM_PICKLOAD_open_1000_slots(benchmark::State& state) {
    ManySlots& m = many();
    SAVEDIR = m.folder;
    // Limits the picker to slots 0..999, one fewer than the folder holds.
    GEN[genSaveSlotCount] = 1000;
    qeltest::GraphicsSandbox gfx;
    gfx.backend().record_presents = false;
    qeltest::ScriptedInput input;
    for (auto _ : state) {
        // The input script is rebuilt for each opening: one quiet tick, then a tick that presses
        // key 1, which cancels.
        input.schedule.clear();
        input.quiet(1);
        qeltest::TickInput esc;
        esc.press = {1};
        input.schedule.push_back(esc);
        // -2 is the picker's result for a cancel; another value means the key did not arrive as
        // planned and the timing is void.
        if (PICKLOAD(false, false) != -2) state.SkipWithError("the picker did not cancel");
    }
}
BENCHMARK(BM_PICKLOAD_open_1000_slots)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
