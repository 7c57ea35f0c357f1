// The turn-based mode: every valid unit readies at the start of a turn, the
// heroes then the enemies choose one a tick, and the queued attacks play in
// order of delay and initiative until no blocking attack of the turn is left.
// Also the script timer shown in battles of both modes.
#include <algorithm>
#include <array>

#include "foundation/array.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/game_udts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "script/plotdata.h"

using battle_internal::saturate;

namespace {

// READY and READY_METER are written together: a ready unit gets this value and sit_out puts the
// meter back to 0, so neither should be changed alone.
constexpr int32_t METER_FULL = 1000;
// A mask, not a bit number: it is ANDed with the timer's FLAGS.
constexpr int32_t TIMER_SHOWN_IN_BATTLE = 2;
constexpr int32_t OUTLINE_FONT = 1;

// The counter rests at its maximum, and what it lacks is the number of turns to sit out, as
// offer_turns gives back one a turn. With MAX 100 and CUR 97 the unit misses three turns.
bool stunned(const BATTLESPRITE& b) {
    return b.STAT.CUR.STUN < b.STAT.MAX.STUN;
}

// Units 0 to 3 are heroes; enemies start at 4, so unit 6 is formation slot 2.
bool present(int32_t unit, const FORMATION& formdata) {
    return IS_HERO(unit) ? GAM.HERO[unit].ID >= 0 : formdata.SLOTS[unit - 4].ID >= 0;
}

bool valid_for_turn(int32_t unit, const BattleSlots& bslot, const FORMATION& formdata) {
    return present(unit, formdata) && bslot[unit].STAT.CUR.HP >= 1;
}

// The mark stays until READY_ALL_VALID_UNITS clears it at the next turn, and step_back_a_hero
// passes over heroes that carry it.
void sit_out(BATTLESPRITE& b) {
    b.READY = NO;
    b.READY_METER = 0;
    b.NO_ATTACK_THIS_TURN = YES;
}

// The player went back from a hero's menu: the previous hero that may act
// chooses again, without the blocking attack it had queued.
void step_back_a_hero(BATTLESTATE& bat, BattleSlots& bslot) {
    while (true) {
        bat.NEXT_HERO = std::max(0, bat.NEXT_HERO - 1);
        BATTLESPRITE& b = bslot[bat.NEXT_HERO];
        if (b.STAT.CUR.HP > 0 && b.NO_ATTACK_THIS_TURN == NO) {
            CANCEL_BLOCKING_ATTACKS_FOR_HERO_OR_ENEMY(bat.NEXT_HERO);
            b.READY = YES;
            b.READY_METER = METER_FULL;
            break;
        }
        // The floor of 0 would make this loop endless when hero 0 is dead or sitting out. Leaving
        // here lets offer_turns walk forward again from hero 0.
        if (bat.NEXT_HERO == 0) break;
    }
    bat.TURN.REVERSE = NO;
}

// Steps b to e of choosing; true while someone still has to choose.
bool offer_turns(BATTLESTATE& bat, BattleSlots& bslot) {
    // The index moves on before the return, so the next call resumes with the unit after the one
    // that took its turn. Units that decline are passed in the same tick.
    while (bat.NEXT_HERO <= 3) {
        const bool took = BATTLE_CHECK_A_HERO_TURN(bat, bslot, bat.NEXT_HERO);
        bat.NEXT_HERO++;
        if (took) return true;
    }
    while (bat.NEXT_ENEMY <= 11) {
        const bool took = BATTLE_CHECK_AN_ENEMY_TURN(bat, bslot, bat.NEXT_ENEMY);
        bat.NEXT_ENEMY++;
        if (took) return true;
    }
    // Reached when both walks are done. Mute and stun recover here, after START_NEXT_TURN has
    // tested for stun, so a counter one short of its maximum still costs the unit this turn.
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        BATTLESTATS& s = bslot[i].STAT;
        s.CUR.MUTE = std::min(saturate(int64_t{s.CUR.MUTE} + 1), s.MAX.MUTE);
        s.CUR.STUN = std::min(saturate(int64_t{s.CUR.STUN} + 1), s.MAX.STUN);
    }
    APPLY_INITIATIVE_ORDER(bslot);
    bat.TURN.CHOOSING_ATTACKS = NO;
    return false;
}

}  // namespace

// Called again and again, it moves one step at a time and waits while a victory, a death, an
// attack or an open hero or enemy turn is under way.
void TURN_MODE_STATE_MACHINE(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (bat.VIC.STATE != VICNONE || bat.DEATH_MODE != DEATHNOBODY || bat.ATK.ID >= 0 || bat.HERO_TURN >= 0 ||
        bat.ENEMY_TURN >= 0)
        return;
    if (bat.TURN.CHOOSING_ATTACKS != NO) {
        if (bat.TURN.REVERSE != NO) step_back_a_hero(bat, bslot);
        // Once nobody is left to choose, control falls through, and the queue is looked at in the
        // same tick.
        if (offer_turns(bat, bslot)) return;
    }
    if (PENDING_ATTACKS_FOR_THIS_TURN(bat, bslot))
        TURN_MODE_TIME_PASSAGE(bat, bslot);
    else
        START_NEXT_TURN(bat, bslot, formdata);
}

void START_NEXT_TURN(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    bat.TURN.NUMBER++;
    bat.TURN.CHOOSING_ATTACKS = YES;
    bat.NEXT_HERO = 0;
    bat.NEXT_ENEMY = 4;
    // Must come before the loop: it clears NO_ATTACK_THIS_TURN and readies the living, and sit_out
    // then takes that back from stunned units and those held by a queued attack.
    READY_ALL_VALID_UNITS(bslot, formdata);
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        BATTLESPRITE& b = bslot[i];
        if (b.STAT.CUR.POISON < b.STAT.MAX.POISON) DO_POISON(i, bat, bslot, formdata);
        if (b.STAT.CUR.REGEN < b.STAT.MAX.REGEN) DO_REGEN(i, bat, bslot, formdata);
        if (stunned(b)) sit_out(b);
        if (HAS_BLOCKING_TURN_DELAYED_ATTACKS(i)) sit_out(b);
    }
    // After poison and regeneration, so that the order is drawn from the HP they leave behind.
    CALC_INITIATIVE_ORDER(bslot, formdata);
    // Kept out of the loop above, so that the test for turn-delayed attacks sees the queue as it
    // stood before this update.
    for (int32_t i = 0; i < UNIT_COUNT; i++) UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(i);
}

void READY_ALL_VALID_UNITS(BattleSlots& bslot, const FORMATION& formdata) {
    // The mark is cleared for dead and missing units too; READY is set just for the valid ones.
    for (int32_t i = 0; i < UNIT_COUNT; i++) bslot[i].NO_ATTACK_THIS_TURN = NO;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        if (!valid_for_turn(i, bslot, formdata)) continue;
        bslot[i].READY = YES;
        bslot[i].READY_METER = METER_FULL;
    }
}

void CALC_INITIATIVE_ORDER(BattleSlots& bslot, const FORMATION& formdata) {
    std::array<int32_t, UNIT_COUNT> keys{};
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        bslot[i].INITIATIVE_ORDER = 0;
        if (!valid_for_turn(i, bslot, formdata)) {
            keys[i] = -1;
            continue;
        }
        // A negative speed would give a key of -1 or less, which the walk
        // below takes for the end of the valid units: it counts as 0.
        const int64_t speed = std::max(bslot[i].STAT.CUR.SPD, 0);
        // Speed decides, and the random part settles ties as long as it stays below 100: speed 12
        // gives keys from 1200, speed 13 from 1300.
        keys[i] = saturate(speed * 100 + RANDINT(100));
    }
    IntArray order;
    SORT_INTEGERS_INDICES(order, keys.data(), UNIT_COUNT, sizeof(int32_t));
    int32_t place = 0;
    // The sort is ascending, so the walk starts at the top and the fastest unit gets place 0.
    // Invalid units, with key -1, lie at the bottom and keep the 0 set above; a place of 0
    // therefore doesn't prove that a unit is valid.
    for (int32_t k = UNIT_COUNT - 1; k >= 0; k--) {
        const int32_t unit = order[k];
        if (keys[unit] == -1) break;
        bslot[unit].INITIATIVE_ORDER = place++;
    }
}

// A caption still on show keeps the turn open as well. Queued attacks that don't block let the
// next turn begin.
bool PENDING_ATTACKS_FOR_THIS_TURN(const BATTLESTATE& bat, const BattleSlots& bslot) {
    if (bat.ATK.ID >= 0 || bat.CAPTION_TIME > 0) return true;
    return std::any_of(ATKQ.begin(), ATKQ.end(), [&bslot](const ATTACKQUEUE& q) {
        return ATKQ_ATTACK_ACTIVE(q, bslot) && q.BLOCKING != NO;
    });
}

void TURN_MODE_TIME_PASSAGE(BATTLESTATE& bat, BattleSlots& bslot) {
    if (bat.ATK.ID >= 0 || bat.CAPTION_TIME > 0 || bat.AWAY > 0) return;
    // An open menu stops the delays while there are enemies to target; with none left it holds
    // nothing up.
    if (TARGENEMYCOUNT(bslot, false) > 0 && (bat.MENU_MODE > BATMENUHERO || bat.HERO_TURN >= 0)) return;
    // Counted down first, so that the check works on this tick's delays.
    TURN_MODE_DECREMENT_ATTACK_QUEUE_DELAYS(bslot);
    BATTLE_CHECK_DELAYS(bat, bslot);
}

void SHOW_FIRST_BATTLE_TIMER(int32_t page) {
    if (PREFBIT(prefHideTimersInBattle) != NO) return;
    for (int32_t i = 0; i < TIMER_COUNT && i < static_cast<int32_t>(TIMERS.size()); i++) {
        const PLOTTIMER& t = TIMERS[i];
        if (t.SPEED <= 0 || t.ST <= 0 || (t.FLAGS & TIMER_SHOWN_IN_BATTLE) == 0) continue;
        // ST counts from 1, with 0 for no string. A number past the table ends the search without
        // trying later timers.
        if (t.ST > PLOTSTR_COUNT) return;
        const std::string& text = PLOTSTR[t.ST - 1].S;
        const Frame* f = VPAGES[page];
        // Aligned to the lower right: the text ends 10 pixels from the right edge, whatever its
        // width.
        const int32_t x = f->w - 10 - TEXTWIDTH(text, OUTLINE_FONT, false);
        const int32_t y = f->h - 5 - LINEHEIGHT(OUTLINE_FONT);
        EDGEPRINT(text, x, y, UILOOK[UI_TEXT], page);
        return;
    }
}
