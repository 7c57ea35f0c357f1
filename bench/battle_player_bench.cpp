// Battles, the player's side. CHECKITEMUSABILITY over 600 used inventory
// slots (items whose battle attacks check their costs as an item's) beside
// the same 600 item loads and attack loads timed alone. START_NEXT_TURN of a
// turn-based battle of 12 units with 16 queued attacks beside
// CALC_INITIATIVE_ORDER alone.
#include <benchmark/benchmark.h>

#include <vector>

#include "battle_game.h"
#include "foundation/array.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/attacks.h"
#include "gamedata/items.h"

namespace {

constexpr int32_t kItems = 10;

// Items 0-9, each used in battle with attack (n mod 4), whose costs are
// checked as an item's (bit 16 of set B).
void items_side(qeltest::FixtureGame& g) {
    for (int n = 0; n < kItems; n++)
        g.record(qeltest::FixtureGame::Def::itm, n).chars(0, "Item" + std::to_string(n)).word(47, n % 4 + 1);
    for (int a = 0; a < 4; a++) qeltest::JoinedAttack(g, a).name("Atk" + std::to_string(a)).bit(qeltest::atkword::SET_B, 16);
    g.gen[genLastItem] = kItems - 1;
}

void fill_inventory() {
    for (int32_t s = 0; s < INVENTORY_SLOTS; s++) {
        INVENTORY[s] = INVENTSLOT{};
        INVENTORY[s].USED = YES;
        INVENTORY[s].ID = s % kItems;
        INVENTORY[s].NUM = 1;
    }
}

struct LoadedBattle {
    BATTLESTATE bat;
    BattleSlots bslot;
    HeroDefs st;
    FORMATION formdata;
    explicit LoadedBattle(int32_t mode = turnACTIVE) {
        BATTL = &bat;
        bat.TURN.MODE = mode;
        BATTLE_INIT(bat, bslot);
        BATTLE_LOADALL(0, bat, bslot, st, formdata);
    }
    ~LoadedBattle() {
        if (bat.ROOT_SL) DeleteSlice(bat.ROOT_SL);
        BATTL = nullptr;
        CLEAR_ATTACK_QUEUE();
    }
};

void BM_CHECKITEMUSABILITY_600_slots(benchmark::State& state) {
    BattleGame game(items_side);
    fill_inventory();
    LoadedBattle b;
    for (auto _ : state) {
        CHECKITEMUSABILITY(b.bat.IUSE, b.bslot, 0);
        benchmark::DoNotOptimize(b.bat.IUSE.data());
    }
    if (READBIT(b.bat.IUSE, 0, 599) == 0) state.SkipWithError("slot 599 not usable");
    for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
}
BENCHMARK(BM_CHECKITEMUSABILITY_600_slots)->Unit(benchmark::kMicrosecond);

// The same item and attack loads, without the bits and the cost checks.
void BM_the_same_600_item_and_attack_loads(benchmark::State& state) {
    BattleGame game(items_side);
    fill_inventory();
    std::vector<int32_t> buf(static_cast<size_t>(std::max(DIMBINSIZE(12), int32_t{itmUseRule}) + 1), 0);
    ATTACKDATA atk;
    for (auto _ : state) {
        for (int32_t s = 0; s < INVENTORY_SLOTS; s++) {
            LOADITEMDATA(buf, INVENTORY[s].ID);
            LOADATTACKDATA(atk, buf[itmBattleAttack] - 1);
            benchmark::DoNotOptimize(atk.CHECK_COSTS_AS_ITEM);
        }
    }
    for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
}
BENCHMARK(BM_the_same_600_item_and_attack_loads)->Unit(benchmark::kMicrosecond);

// 16 entries, half blocking and waiting for turns that never come, so that
// every turn looks at all of them the same way.
void queue_sixteen() {
    CLEAR_ATTACK_QUEUE();
    for (int n = 0; n < 16; n++) {
        UnitList t;
        t.fill(-1);
        t[0] = 4 + n % 8;
        QUEUE_ATTACK(n % 4, n % 12, n, 1000000000, t, n % 2 == 0, false);
    }
}

void BM_START_NEXT_TURN_12_units_16_queued(benchmark::State& state) {
    BattleGame game;
    LoadedBattle b(turnTURN);
    queue_sixteen();
    for (auto _ : state) {
        START_NEXT_TURN(b.bat, b.bslot, b.formdata);
        benchmark::DoNotOptimize(b.bslot[11].INITIATIVE_ORDER);
    }
}
BENCHMARK(BM_START_NEXT_TURN_12_units_16_queued)->Unit(benchmark::kMicrosecond);

void BM_CALC_INITIATIVE_ORDER_12_units(benchmark::State& state) {
    BattleGame game;
    LoadedBattle b(turnTURN);
    for (auto _ : state) {
        CALC_INITIATIVE_ORDER(b.bslot, b.formdata);
        benchmark::DoNotOptimize(b.bslot[11].INITIATIVE_ORDER);
    }
}
BENCHMARK(BM_CALC_INITIATIVE_ORDER_12_units)->Unit(benchmark::kMicrosecond);

}  // namespace
