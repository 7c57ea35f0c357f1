// The attack side of battles. GENERATE_ATKSCRIPT of the longest script it
// writes (a ring over twelve targets, twenty hits, the hero's weapon swings;
// sprite sets cached) beside pushing the same words onto the integer stack
// and turning them round. A battle tick in the active-time mode with twelve
// units, sixteen queued attacks and an attack always playing, beside a tick
// of the same battle in which nothing attacks.
#include <benchmark/benchmark.h>

#include <vector>

#include "battle_game.h"
#include "foundation/array.h"
#include "game/bmod.h"
#include "game/game.h"

namespace {

constexpr int kTicks = 1000;  // battle ticks per iteration
constexpr int32_t RING = 4, SLASH = 5;

// The benchmarks' game with attack 4 (the ring: strike, twenty hits, every
// unit), attack 5 (one harmless strike), the attack and weapon sprites, and
// item 0 a weapon.
void attack_side(qeltest::FixtureGame& g) {
    namespace atkword = qeltest::atkword;
    qeltest::JoinedAttack(g, RING)
        .name("Ring")
        .word(atkword::ATTACKER_ANIM, 0)
        .word(atkword::ATTACK_ANIM, RING)
        .word(atkword::HITS, 20)
        .word(atkword::TARG_CLASS, 3)
        .word(atkword::TARG_SET, 1)
        .word(atkword::SOUND_EFFECT, 1)
        .bit(atkword::SET_A, atkword::IGNORE_EXTRA_HITS);
    qeltest::JoinedAttack(g, SLASH).name("Slash").word(atkword::DAMAGE_MATH, 4).word(atkword::HITS, 1);
    qeltest::put_attack_sprites(g, {qeltest::marked_set(0, 50, 50, 12, 12, 3)}, {qeltest::marked_set(0, 24, 24, 13, 13, 2)});
    g.record(qeltest::FixtureGame::Def::itm, 0).word(78, 5).word(79, 6).word(80, 2).word(81, 3);
    g.gen[genLastAttack] = SLASH;
    g.gen[genLastItem] = 1;
}

void arm_hero() {
    HEROSTATE& h = GAM.HERO[0];
    h.HAND_POS[0] = {4, 20};
    h.HAND_POS[1] = {6, 18};
    h.EQUIP[0].ID = 0;
    h.WEP_PIC = 0;
    h.WEP_PAL = -1;
}

// A loaded battle of formation 0: four heroes, eight enemies.
struct LoadedBattle {
    BATTLESTATE bat;
    BattleSlots bslot;
    HeroDefs st;
    FORMATION formdata;
    ATTACKDATA attack;
    LoadedBattle() {
        BATTL = &bat;
        BATTLE_INIT(bat, bslot);
        BATTLE_LOADALL(0, bat, bslot, st, formdata);
    }
    ~LoadedBattle() {
        while (STACKPOS() > BSTACKSTART) POPDW();
        if (bat.ROOT_SL) DeleteSlice(bat.ROOT_SL);
        BATTL = nullptr;
    }
    void generate_ring() {
        bat.ATK.ID = RING;
        bat.ACTING = 0;
        for (int32_t i = 0; i < UNIT_COUNT; i++) bat.ANIM_T[static_cast<size_t>(i)] = i;
        bat.ANIM_READY = NO;
        GENERATE_ATKSCRIPT(attack, bat, bslot, bat.ANIM_T);
    }
};

void BM_GENERATE_ATKSCRIPT_longest(benchmark::State& state) {
    BattleGame game(attack_side);
    arm_hero();
    LoadedBattle b;
    b.generate_ring();  // the sprite sets are cached from here on
    const int32_t words = STACKPOS() - BSTACKSTART;
    if (b.bat.ANIM_READY == NO || words < 10000) state.SkipWithError("no ring script");
    while (STACKPOS() > BSTACKSTART) POPDW();
    for (auto _ : state) {
        b.generate_ring();
        benchmark::DoNotOptimize(STACKPOS());
        while (STACKPOS() > BSTACKSTART) POPDW();
    }
    state.counters["words"] = words;
}
BENCHMARK(BM_GENERATE_ATKSCRIPT_longest)->Unit(benchmark::kMicrosecond);

void BM_push_the_longest_script(benchmark::State& state) {
    BattleGame game(attack_side);
    arm_hero();
    LoadedBattle b;
    b.generate_ring();
    // The words in the order the generator pushed them.
    std::vector<int32_t> words;
    for (int32_t at = BSTACKSTART - STACKPOS(); at < 0; at++) words.push_back(READSTACKDW(at));
    std::vector<int32_t> pushed(words.rbegin(), words.rend());
    while (STACKPOS() > BSTACKSTART) POPDW();
    for (auto _ : state) {
        for (int32_t w : pushed) PUSHDW(w);
        INVERTSTACK();
        benchmark::DoNotOptimize(STACKPOS());
        while (STACKPOS() > BSTACKSTART) POPDW();
    }
    state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_push_the_longest_script)->Unit(benchmark::kMicrosecond);

// Early in every tick: sixteen attacks queued far ahead, and hero 0's
// strike on enemy 4 started again whenever none plays.
void keep_attacking(BATTLESTATE& bat, BattleSlots&, FORMATION&) {
    int32_t queued = 0;
    for (const ATTACKQUEUE& q : ATKQ) queued += q.USED != NO;
    for (int32_t n = queued; n < 16; n++) {
        UnitList t;
        t.fill(-1);
        t[0] = n % 4;
        QUEUE_ATTACK(SLASH, 4 + n % 8, 100000, 0, t, true, false);
    }
    if (bat.ATK.ID >= 0) return;
    bat.ATK.ID = SLASH;
    bat.ACTING = 0;
    bat.ANIM_T.fill(-1);
    bat.ANIM_T[0] = 4;
    bat.ANIM_READY = NO;
}

void BM_active_tick_with_an_attack_playing(benchmark::State& state) {
    BattleGame game(attack_side);
    arm_hero();
    const BattleHooks saved = battle_hooks;
    battle_hooks.check_battle_debug_keys = keep_attacking;
    for (auto _ : state) run_battle(state, kTicks);
    battle_hooks = saved;
    per_tick(state, kTicks);
}
BENCHMARK(BM_active_tick_with_an_attack_playing)->Unit(benchmark::kMillisecond);

// The same battle, in which the meters fill but nobody has an attack to use.
void BM_active_tick_nothing_attacks(benchmark::State& state) {
    BattleGame game(attack_side);
    arm_hero();
    for (auto _ : state) run_battle(state, kTicks);
    per_tick(state, kTicks);
}
BENCHMARK(BM_active_tick_nothing_attacks)->Unit(benchmark::kMillisecond);

}  // namespace
