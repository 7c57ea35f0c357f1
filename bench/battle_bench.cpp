// Battles. One tick of a battle with every battle_hooks entry at its default,
// four heroes and eight small enemies on a 320 x 200 8-bit page, over the
// tests' backend and its fake clock (no wait), beside the same picture drawn
// with the same primitives directly: the backdrop, the twelve frames and the
// panel's boxes, bars and texts. INFLICT of a hitting normal attack beside a
// bare RANDINT. FULLDEATHCHECK after a death with 32 attacks queued beside
// the 32 LOADATTACKDATA calls it makes to repair their targets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "battle_game.h"
#include "bench_dir.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/attacks.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "slices/slices.h"
#include "storage/records.h"
#include "support/battle_records.h"
#include "support/fixture_game.h"
#include "support/test_backend.h"

namespace {

constexpr int kTicks = 1000;  // battle ticks per iteration

void BM_battle_tick_default_hooks(benchmark::State& state) {
    BattleGame game;
    for (auto _ : state) run_battle(state, kTicks);
    per_tick(state, kTicks);
}
BENCHMARK(BM_battle_tick_default_hooks)->Unit(benchmark::kMillisecond);

// The same picture with the primitives alone, tick for tick.
void BM_battle_picture_with_primitives(benchmark::State& state) {
    BattleGame game;
    Frame* backdrop = FRAME_LOAD(SPRTYPEBACKDROP, 0);
    Frame* hero = FRAME_LOAD(SPRTYPEHERO, 0);
    Frame* enemy = FRAME_LOAD(SPRTYPESMALLENEMY, 0);
    Palette16* pal = PALETTE16_LOAD(0, SPRTYPEHERO, 0, true);
    for (auto _ : state) {
        for (int t = 0; t < kTicks; t++) {
            SETWAIT(55, 0);
            SETKEYS(false);
            const int32_t page = COMPATPAGE();
            CLEARPAGE(VPAGE, -1);
            FRAME_DRAW(backdrop, nullptr, 0, 0, 1, true, page);
            for (int i = 0; i < 4; i++) FRAME_DRAW(hero, pal, 240 + 8 * i, 42 + 20 * i, 1, true, page);
            for (int n = 0; n < 8; n++) FRAME_DRAW(enemy, pal, 20 + 25 * n, 60 + 10 * (n % 3), 1, true, page);
            for (int i = 0; i < 4; i++) {
                const int32_t row = 10 * i;
                EDGEBOXSTYLE(1, row + 4, 132, 11, 0, page, true, true);
                RECTANGLE(2, row + 5, 30, 9, UILOOK[9], page);
                EDGEBOXSTYLE(136, row + 4, 89, 11, 0, page, true, true);
                RECTANGLE(137, row + 5, 87, 9, UILOOK[11], page);
                EDGEPRINT("Hero" + std::to_string(i), 128 - 40, row + 5, UILOOK[1], page);
                EDGEPRINT("40/40", 136, row + 5, UILOOK[1], page);
            }
            FREEPAGE(page);
            SETVISPAGE(VPAGE, true);
            DOWAIT();
        }
    }
    PALETTE16_UNLOAD(&pal);
    FRAME_UNLOAD(&backdrop);
    FRAME_UNLOAD(&hero);
    FRAME_UNLOAD(&enemy);
    state.counters["per_tick"] =
        benchmark::Counter(kTicks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_battle_picture_with_primitives)->Unit(benchmark::kMillisecond);

void BM_INFLICT_hitting_normal_attack(benchmark::State& state) {
    BATTLESPRITE attacker, target;
    attacker.STAT.CUR.STR = 40;
    attacker.STAT.CUR.ACC = 1000;
    target.STAT.CUR.HP = target.STAT.MAX.HP = 30000;
    target.STAT.CUR.DEF = 10;
    target.STAT.CUR.DOG = 1;
    for (int s = STAT_POISON; s <= STAT_MUTE; s++) target.STAT.CUR.STA(s) = target.STAT.MAX.STA(s) = 1000;
    ATTACKDATA atk;  // damage formula 0, aim 0, randomised by 20 %
    atk.RANDOMIZATION = 20;
    GEN[genNumElements] = 16;
    int32_t h = 0, targstat = 0;
    for (auto _ : state) {
        if (INFLICT(h, targstat, 0, 4, attacker, target, atk, 1) != ATKHIT) state.SkipWithError("missed");
        target.STAT.CUR.HP = 30000;
        benchmark::DoNotOptimize(h);
    }
}
BENCHMARK(BM_INFLICT_hitting_normal_attack);

void BM_RANDINT(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(RANDINT(100));
}
BENCHMARK(BM_RANDINT);

// A loaded battle whose enemy 4 has just died, with 32 attacks of the
// heroes queued at it.
struct DeathCheck {
    BattleGame game;
    std::unique_ptr<BATTLESTATE> bat = std::make_unique<BATTLESTATE>();
    std::unique_ptr<BattleSlots> bslot = std::make_unique<BattleSlots>();
    std::unique_ptr<HeroDefs> st = std::make_unique<HeroDefs>();
    FORMATION formdata;
    UnitList targets{4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};

    DeathCheck() {
        BATTL = bat.get();
        BATTLE_INIT(*bat, *bslot);
        BATTLE_LOADALL(0, *bat, *bslot, *st, formdata);
        CLEAR_ATTACK_QUEUE();
        ATKQ.resize(32);
    }
    ~DeathCheck() {
        DeleteSlice(bat->ROOT_SL);
        BATTL = nullptr;
        CLEAR_ATTACK_QUEUE();
        ATKQ.resize(16);
    }
    void kill() {
        for (int i = 0; i < 32; i++) SET_ATTACK_QUEUE_SLOT(i, i % 4, i % 4, 0, 0, targets, true, false);
        formdata.SLOTS[0].ID = 0;
        BATTLESPRITE& b = (*bslot)[4];
        b.VIS = YES;
        b.STAT.CUR.HP = 0;
    }
};

void BM_FULLDEATHCHECK_after_a_death_32_queued(benchmark::State& state) {
    DeathCheck d;
    for (auto _ : state) {
        state.PauseTiming();
        d.kill();
        state.ResumeTiming();
        FULLDEATHCHECK(-1, *d.bat, *d.bslot, d.formdata);
    }
    if (ATKQ[0].T[0] != 5) state.SkipWithError("the targets were not repaired");
}
BENCHMARK(BM_FULLDEATHCHECK_after_a_death_32_queued)->Unit(benchmark::kMicrosecond);

void BM_LOADATTACKDATA_32(benchmark::State& state) {
    BattleGame game;
    ATTACKDATA atk;
    for (auto _ : state) {
        for (int i = 0; i < 32; i++) LOADATTACKDATA(atk, i % 4);
        benchmark::DoNotOptimize(atk.ID);
    }
}
BENCHMARK(BM_LOADATTACKDATA_32)->Unit(benchmark::kMicrosecond);

}  // namespace
