// The active-time mode: ready meters filled by speed, poison and
// regeneration in real time, stun and mute wearing off once a nominal
// second, whose turn it is, and the backdrop's animation.
#include <algorithm>

#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "graphics/spritetype.h"
#include "slices/spriteslice.h"

using battle_internal::saturate;

namespace {

// Each call of ACTIVE_MODE_STATE_MACHINE moves the battle's time on if it may pass, then hands out
// turns. Speed fills a unit's READY_METER, a full meter sets READY, and the turn checks turn READY
// into HERO_TURN or ENEMY_TURN, each holding one unit at a time with -1 for nobody. The meters
// therefore have to run before the turn checks. Poison, regeneration and stun recovery sit in the
// same step as the meters, so whatever holds the meters holds them too.
constexpr int32_t METER_FULL = 1000;
// At speed 50 a condition acts on every 30th step; at speed 3 the minimum growth of 7 applies and
// it takes 215.
constexpr int32_t CONDITION_TICK_AT = 1500;
constexpr int32_t MIN_CONDITION_GROWTH = 7;
constexpr double IDEAL_TICKS_PER_SECOND = 18.3;
constexpr int32_t UI_BATTLE_POISON = 41, UI_BATTLE_REGEN = 42;

bool pref(int32_t bit) {
    return PREFBIT(bit) != NO;
}

// The stun register works downwards: at its maximum the unit is free, below it the unit is
// stunned.
bool stunned(const BATTLESPRITE& b) {
    return b.STAT.CUR.STUN < b.STAT.MAX.STUN;
}

// The condition's strength: how far its register is below its maximum.
int32_t condition_gap(const BATTLESPRITE& b, int32_t reg) {
    return saturate(int64_t{b.STAT.MAX.STA(reg)} - b.STAT.CUR.STA(reg));
}

// Poison's or regeneration's accumulator; true when it is due to act.
bool condition_due(BATTLESPRITE& b, int32_t reg, int32_t& repeat) {
    // A cured condition leaves the accumulator where it was, so the next poisoning carries on from
    // there.
    if (b.STAT.CUR.STA(reg) >= b.STAT.MAX.STA(reg)) return false;
    repeat = saturate(int64_t{repeat} + std::max(b.STAT.CUR.SPD, MIN_CONDITION_GROWTH));
    if (repeat < CONDITION_TICK_AT) return false;
    // The excess is dropped: 1490 + 50 passes 1500 and restarts at 0, not at 40.
    repeat = 0;
    return true;
}

void grow_meter(BATTLESTATE& bat, BattleSlots& bslot, int32_t i) {
    BATTLESPRITE& b = bslot[i];
    if (!READY_METER_MAY_GROW(bat, bslot, i)) return;
    // At speed 70 a meter of 960 stops at 1000 rather than 1030, so the test for exactly
    // METER_FULL below can rely on equality.
    b.READY_METER = static_cast<int32_t>(std::clamp<int64_t>(int64_t{b.READY_METER} + b.STAT.CUR.SPD, 0, METER_FULL));
    // During a wait the meter stays full without making the unit ready; a later step finds it full
    // again and goes on from here.
    if (b.READY_METER != METER_FULL || bat.WAIT_FRAMES != 0) return;
    // A filled meter counts as one of the unit's turns while its blocking
    // attack waits for them.
    if (HAS_BLOCKING_TURN_DELAYED_ATTACKS(i)) {
        b.READY_METER = 0;
        UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(i);
    } else {
        b.READY = YES;
    }
}

void recover_stun_and_mute(BATTLESTATE& bat, BattleSlots& bslot) {
    // Returning without touching LASTSTUN lets the ticks add up across calls until a whole second
    // has passed.
    if (bat.TICKS < bat.LASTSTUN + IDEAL_TICKS_PER_SECOND) return;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        BATTLESTATS& s = bslot[i].STAT;
        s.CUR.MUTE = std::min(saturate(int64_t{s.CUR.MUTE} + 1), s.MAX.MUTE);
        s.CUR.STUN = std::min(saturate(int64_t{s.CUR.STUN} + 1), s.MAX.STUN);
        // Tested after the step up: with a maximum of 100, a register of 98 becomes 99 and still
        // costs the unit its readiness and its turn, while 99 becomes 100 and frees it.
        if (!stunned(bslot[i])) continue;
        bslot[i].READY = NO;
        if (bat.HERO_TURN == i) bat.HERO_TURN = -1;
        if (bat.ENEMY_TURN == i) bat.ENEMY_TURN = -1;
    }
    bat.LASTSTUN = bat.TICKS;
}

// The harm of one poison or regeneration tick, then the death fade and check.
void condition_tick(int32_t who, int32_t harm, int32_t ui_colour, BATTLESTATE& bat, BattleSlots& bslot,
                    FORMATION& formdata) {
    QUICKINFLICT(harm, who, bslot, UILOOK[ui_colour]);
    TRIGGERFADE(who, bslot);
    FULLDEATHCHECK(-1, bat, bslot, formdata);
}

}  // namespace

void ACTIVE_MODE_STATE_MACHINE(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (BATTLE_TIME_CAN_PASS(bat)) {
        // A menu can hold the meters, but the delay check below still runs as long as time passes.
        if (BATTLE_METERS_CAN_ADVANCE(bat, bslot)) BATTLE_METERS(bat, bslot, formdata);
        BATTLE_CHECK_DELAYS(bat, bslot);
    }
    FULLDEATHCHECK(-1, bat, bslot, formdata);
    BATTLE_CHECK_FOR_HERO_TURNS(bat, bslot);
    BATTLE_CHECK_FOR_ENEMY_TURNS(bat, bslot);
}

// Time stands still while an attack is playing or victory has begun, and, if the preference asks
// for it, while a caption shows.
bool BATTLE_TIME_CAN_PASS(const BATTLESTATE& bat) {
    if (bat.ATK.ID != -1 || bat.VIC.STATE != VICNONE) return false;
    return !(pref(prefCaptionsPauseMeters) && bat.CAPTION_TIME > 0);
}

bool BATTLE_METERS_CAN_ADVANCE(const BATTLESTATE& bat, const BattleSlots& bslot) {
    // With no enemy left to aim at, no menu holds time back.
    if (bat.HERO_TURN < 0 || TARGENEMYCOUNT(bslot, false) == 0) return true;
    if (pref(prefPauseOnAllMenus)) return false;
    if (pref(prefPauseOnSpellItemMenus) && bat.MENU_MODE > BATMENUHERO) return false;
    if (pref(prefPauseWhenTargeting) && bat.TARG.MODE > TARGNONE) return false;
    return true;
}

void BATTLE_METERS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    // This also skips stun recovery and the attack queue's delays, not just the meters.
    if (bat.AWAY > 0) return;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        BATTLESPRITE& b = bslot[i];
        if (condition_due(b, STAT_POISON, b.POISON_REPEAT)) DO_POISON(i, bat, bslot, formdata);
        if (condition_due(b, STAT_REGEN, b.REGEN_REPEAT)) DO_REGEN(i, bat, bslot, formdata);
        grow_meter(bat, bslot, i);
    }
    // Runs after all meters, so a unit made ready in this same step loses that again if it is
    // still stunned.
    recover_stun_and_mute(bat, bslot);
    DECREMENT_ATTACK_QUEUE_DELAYS(bslot);
}

bool READY_METER_MAY_GROW(const BATTLESTATE& bat, const BattleSlots& bslot, int32_t who) {
    const BATTLESPRITE& b = bslot[who];
    if (b.ATTACK != 0 || b.DISSOLVE != 0 || stunned(b) || b.READY != NO) return false;
    return !BLOCKED_BY_ATTACK(bat, who);
}

void DO_POISON(int32_t who, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    condition_tick(who, RANGE(condition_gap(bslot[who], STAT_POISON), 20), UI_BATTLE_POISON, bat, bslot, formdata);
}

void DO_REGEN(int32_t who, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    // The cure goes on as negative harm, which QUICKINFLICT adds to HP and shows with a plus sign.
    const int32_t cure = RANGE(condition_gap(bslot[who], STAT_REGEN), 20);
    condition_tick(who, saturate(-int64_t{cure}), UI_BATTLE_REGEN, bat, bslot, formdata);
}

// Stun is not asked about here: READY stands for it, since recover_stun_and_mute takes READY from
// stunned units.
bool HERO_OR_ENEMY_CAN_TAKE_A_TURN(int32_t who, const BATTLESTATE& bat, const BattleSlots& bslot) {
    const BATTLESPRITE& b = bslot[who];
    return b.READY != NO && b.STAT.CUR.HP > 0 && bat.DEATH_MODE == DEATHNOBODY &&
           !HAS_BLOCKING_TURN_DELAYED_ATTACKS(who) && b.NO_ATTACK_THIS_TURN == NO;
}

bool BATTLE_CHECK_A_HERO_TURN(BATTLESTATE& bat, BattleSlots& bslot, int32_t who) {
    if (!HERO_OR_ENEMY_CAN_TAKE_A_TURN(who, bat, bslot)) return false;
    bat.HERO_TURN = who;
    bslot[who].MENUST.PT = 0;
    bat.MENU_MODE = BATMENUHERO;
    return true;
}

void BATTLE_CHECK_FOR_HERO_TURNS(BATTLESTATE& bat, BattleSlots& bslot) {
    // Every call, so that the first hero asked rotates.
    LOOPVAR(bat.NEXT_HERO, 0, 3, 1);
    // One hero at a time: the others stay READY until this turn is given up.
    if (bat.HERO_TURN >= 0) return;
    if (pref(prefMenusWaitForAttacks) && bat.ATK.ID > -1) return;
    // With NEXT_HERO at 2 the order asked is 2, 3, 0, 1, and the first who can act gets the menu.
    for (int32_t k = 0; k < 4; k++)
        if (BATTLE_CHECK_A_HERO_TURN(bat, bslot, (bat.NEXT_HERO + k) % 4)) return;
}

bool BATTLE_CHECK_AN_ENEMY_TURN(BATTLESTATE& bat, BattleSlots& bslot, int32_t who) {
    if (!HERO_OR_ENEMY_CAN_TAKE_A_TURN(who, bat, bslot)) return false;
    bat.ENEMY_TURN = who;
    return true;
}

void BATTLE_CHECK_FOR_ENEMY_TURNS(BATTLESTATE& bat, BattleSlots& bslot) {
    LOOPVAR(bat.NEXT_ENEMY, 4, 11, 1);
    if (bat.ENEMY_TURN != -1) return;
    // Enemies fill slots 4 to 11, so the offset is wrapped before 4 is added back: from NEXT_ENEMY
    // 10 the order is 10, 11, 4 and on to 9.
    for (int32_t k = 0; k < 8; k++)
        if (BATTLE_CHECK_AN_ENEMY_TURN(bat, bslot, 4 + (bat.NEXT_ENEMY - 4 + k) % 8)) return;
}

void BATTLE_BACKGROUND_ANIM(BATTLESTATE& bat, FORMATION& formdata) {
    if (formdata.BACKGROUND_FRAMES < 2) return;
    // A negative tick count is none: the backdrop changes every tick.
    LOOPVAR(bat.BG_TICK, 0, std::max(formdata.BACKGROUND_TICKS, 0), 1);
    if (bat.BG_TICK != 0) return;
    const int64_t last = int64_t{formdata.BACKGROUND} + formdata.BACKGROUND_FRAMES - 1;
    // A backdrop of 5 with 3 frames runs 5, 6, 7 and back to 5. The last frame is worked out in 64
    // bits so that a large number cannot overflow.
    bat.CURBG = bat.CURBG >= last ? formdata.BACKGROUND : bat.CURBG + 1;
    const int32_t backdrops = GEN[genNumBackdrops];
    // The remainder keeps the number within the known backdrops, and is skipped when the count is
    // below 1, as dividing by zero would be undefined.
    ChangeSpriteSlice(bat.BACKDROP_SL, SPRTYPEBACKDROP, backdrops >= 1 ? bat.CURBG % backdrops : bat.CURBG);
}
