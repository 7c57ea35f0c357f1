// Which units an attack may hit, and the automatic choice among them.
#include <cmath>

#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game_udts.h"
#include "gamedata/attacks.h"

namespace {

// A negative ID marks an empty place in the party. Callers must pass a hero slot, which
// class_allows checks with IS_HERO first.
bool party_hero(int32_t slot) {
    return GAM.HERO[slot].ID >= 0;
}

bool visible(const BattleSlots& bslot, int32_t slot) {
    return bslot[slot].VIS != NO;
}

// The attacker's allies are its own side: heroes 0-3 or enemies 4-11.
bool allies(int32_t who, int32_t other) {
    return IS_HERO(who) == IS_HERO(other);
}

bool in_mask(const UnitList& mask, int32_t slot) {
    return slot >= 0 && slot < UNIT_COUNT && mask[slot] != NO;
}

// The lowest valid slot, or -1 for an empty mask. FIND_PREFERRED_TARGET falls back on it whenever
// a preference settles on nobody.
int32_t first_valid(const UnitList& tmask) {
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (tmask[i] != NO) return i;
    return -1;
}

// The class table: which units are valid before the filters.
bool class_allows(int32_t cls, int32_t who, int32_t i, const BATTLESPRITE& attacker, const BattleSlots& bslot) {
    const bool vis = visible(bslot, i);
    switch (cls) {
        case 0: return vis && !allies(who, i);
        case 1: return vis && allies(who, i);
        // Holds even when the attacker is not visible.
        case 2: return i == who;
        case 3: return vis;
        // Heroes reach every party member here, visible or not, which lets the attack land on the
        // fallen. Enemies reach only their visible allies.
        case 4: return IS_HERO(who) ? IS_HERO(i) && party_hero(i) : vis && allies(who, i);
        case 5: return vis && allies(who, i) && i != who;
        case 6: return attacker.REVENGE == i && vis;
        case 7: return attacker.REVENGEMASK[i] != NO && vis;
        case 8: return attacker.LAST_TARGS[i] != NO && vis;
        // Stored targets may be invisible only if the attacker's own flag allows dead ones.
        case 9: return attacker.STORED_TARGS[i] != NO && (vis || attacker.STORED_TARGS_CAN_BE_DEAD != NO);
        // Only fallen party members, and only for an attacking hero; an enemy using this class
        // gets an empty mask.
        case 10: return IS_HERO(who) && IS_HERO(i) && party_hero(i) && bslot[i].STAT.CUR.HP == 0;
        case 11: return attacker.THANKVENGE == i && vis;
        case 12: return attacker.THANKVENGEMASK[i] != NO && vis;
        case 13: return attacker.COUNTER_TARGET == i && vis;
        // Both sides, but heroes count by party membership and enemies by visibility.
        case 14: return IS_HERO(i) ? party_hero(i) : vis;
        default: return false;
    }
}

// The stat a preference compares: PREFER_TARG_STAT - 1, else the attack's own.
int32_t preference_stat(const ATTACKDATA& atk) {
    // The field is stored one too high so that 0 can mean unset: 1 selects stat 0.
    return atk.PREFER_TARG_STAT != 0 ? atk.PREFER_TARG_STAT - 1 : atk.TARG_STAT;
}

// Hundredths of a per cent of the stat's maximum (the maximum is not 0).
double relative_value(const BATTLESPRITE& b, int32_t stat) {
    // For 50 out of 200 this gives 10000 / 200 * 50 = 2500. Callers deal with a maximum of 0
    // before they get here.
    return std::floor(10000.0 / b.STAT.MAX.STA(stat) * b.STAT.CUR.STA(stat));
}

}  // namespace

// Builds the mask from the class table, then only takes units away. An attacker outside the slots
// gets an empty mask, so callers must handle having no target at all.
void GET_VALID_TARGS(UnitList& tmask, int32_t who, const ATTACKDATA& atk, const BattleSlots& bslot) {
    tmask.fill(NO);
    if (who < 0 || who >= UNIT_COUNT) return;
    const BATTLESPRITE& attacker = bslot[who];
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (class_allows(atk.TARG_CLASS, who, i, attacker, bslot)) tmask[i] = YES;
    // Enemy slot n is battle slot n + 4, so 0 to 7 cover 4 to 11.
    for (int32_t n = 0; n < 8; n++)
        if (atk.CANNOT_TARGET_ENEMY_SLOT[n] != NO) tmask[n + 4] = NO;
    for (int32_t n = 0; n < 4; n++)
        if (atk.CANNOT_TARGET_HERO_SLOT[n] != NO) tmask[n] = NO;
    // Units in the middle of a bequest are out of reach, except to themselves, so that a bequest
    // can still be aimed at its own user.
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (i != who && bslot[i].BEQUESTING != NO) tmask[i] = NO;
    // Attacks on oneself skip the untargetable flags, but the slot bans and the filters above
    // still apply to them.
    if (atk.TARG_CLASS == 2) return;
    for (int32_t i = 0; i < UNIT_COUNT; i++) {
        // The flag is picked by the attacker's side, not the target's: HERO_UNTARGETABLE hides a
        // unit from heroes, whichever side it is on.
        const bool untargetable = IS_HERO(who) ? bslot[i].HERO_UNTARGETABLE != NO : bslot[i].ENEMY_UNTARGETABLE != NO;
        if (untargetable) tmask[i] = NO;
    }
}

// Answers from the target class and the attacker's side alone, without looking at any unit. The
// queue and the cursor use it to decide whether a dead unit may stay a target.
bool ATTACK_CAN_HIT_DEAD(int32_t who, const ATTACKDATA& atk, bool stored_targs_can_be_dead) {
    switch (atk.TARG_CLASS) {
        case 4:
        case 10: return IS_HERO(who);
        case 9: return IS_HERO(who) && stored_targs_can_be_dead;
        case 14: return true;
        default: return false;
    }
}

bool ATTACK_CAN_HIT_DEAD(int32_t who, int32_t attack, bool stored_targs_can_be_dead) {
    ATTACKDATA atk;
    LOADATTACKDATA(atk, attack);
    return ATTACK_CAN_HIT_DEAD(who, atk, stored_targs_can_be_dead);
}

int32_t TARGETMASKCOUNT(const UnitList& tmask) {
    int32_t n = 0;
    for (int32_t v : tmask)
        if (v != 0) n++;
    return n;
}

// Counts enemies that are both alive and visible. For the alone check, those flagged
// IGNORE_FOR_ALONE are left out as well.
int32_t TARGENEMYCOUNT(const BattleSlots& bslot, bool for_alone_ai) {
    int32_t n = 0;
    for (int32_t i = 4; i < UNIT_COUNT; i++) {
        const BATTLESPRITE& b = bslot[i];
        if (b.STAT.CUR.HP < 1 || b.VIS == NO) continue;
        if (for_alone_ai && b.IGNORE_FOR_ALONE != NO) continue;
        n++;
    }
    return n;
}

// Works out the valid units afresh, empties t and lets TARG_SET pick who goes in. The result tells
// whether anybody was found. With queue set, the attack is queued even with an empty list, and
// BATTLE_CHECK_DELAYS drops it when it comes due.
bool AUTOTARGET(int32_t who, const ATTACKDATA& atk, BattleSlots& bslot, UnitList& t, bool queue,
                int32_t override_blocking, bool dont_retarget) {
    UnitList tmask{};
    GET_VALID_TARGS(tmask, who, atk, bslot);
    // The helpers below write only the entries they choose, so the rest must already be -1.
    t.fill(-1);
    switch (atk.TARG_SET) {
        case 0:
        case 3: CONFIRM_AUTO_FOCUS(who, tmask, atk, bslot, t); break;
        case 1: CONFIRM_AUTO_SPREAD(who, tmask, bslot, t); break;
        case 2:
            // One time in three the choice spreads.
            if (RANDINT(100) >= 33)
                CONFIRM_AUTO_FOCUS(who, tmask, atk, bslot, t);
            else
                CONFIRM_AUTO_SPREAD(who, tmask, bslot, t);
            break;
        case 4: CONFIRM_AUTO_FIRST(who, tmask, bslot, t); break;
        default: break;
    }
    bool found = false;
    for (int32_t v : t) found = found || v >= 0;
    if (queue) QUEUE_ATTACK(atk.ID, who, t, override_blocking, dont_retarget);
    return found;
}

// For callers that want only the queueing or the yes or no answer; the chosen list is thrown away.
bool AUTOTARGET(int32_t who, const ATTACKDATA& atk, BattleSlots& bslot, bool queue, int32_t override_blocking,
                bool dont_retarget) {
    UnitList scratch{};
    return AUTOTARGET(who, atk, bslot, scratch, queue, override_blocking, dont_retarget);
}

// Takes an attack number instead of loaded data, as BATTLE_CHECK_DELAYS does when it replaces a
// dead target.
bool AUTOTARGET(int32_t who, int32_t attack, BattleSlots& bslot, UnitList& t, bool queue, int32_t override_blocking,
                bool dont_retarget) {
    ATTACKDATA atk;
    LOADATTACKDATA(atk, attack);
    return AUTOTARGET(who, atk, bslot, t, queue, override_blocking, dont_retarget);
}

bool AUTOTARGET(int32_t who, int32_t attack, BattleSlots& bslot, bool queue, int32_t override_blocking,
                bool dont_retarget) {
    UnitList scratch{};
    return AUTOTARGET(who, attack, bslot, scratch, queue, override_blocking, dont_retarget);
}

void CONFIRM_AUTO_FOCUS(int32_t who, const UnitList& tmask, const ATTACKDATA& atk, BattleSlots& bslot,
                        UnitList& t) {
    // This is -1 when the mask is empty, which AUTOTARGET then reports as nothing found.
    t[0] = FIND_PREFERRED_TARGET(tmask, who, atk, bslot);
}

// Packs the valid slots without gaps: a mask holding 4 and 6 gives 4, 6, then the -1 left by the
// caller. Readers of the list take -1 at index 0 to mean no targets.
void CONFIRM_AUTO_SPREAD(int32_t, const UnitList& tmask, BattleSlots&, UnitList& t) {
    int32_t n = 0;
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (tmask[i] != NO) t[n++] = i;
}

void CONFIRM_AUTO_FIRST(int32_t, const UnitList& tmask, BattleSlots&, UnitList& t) {
    const int32_t first = first_valid(tmask);
    if (first >= 0) t[0] = first;
}

// Returns a slot from the mask, or -1 only when the mask is empty. Each scan compares strictly, so
// equal candidates go to the lower slot.
int32_t FIND_PREFERRED_TARGET(const UnitList& tmask, int32_t who, const ATTACKDATA& atk, const BattleSlots& bslot) {
    const int32_t first = first_valid(tmask);
    if (first < 0) return -1;
    switch (atk.PREFER_TARG) {
        case 0: {
            ATTACKDATA with_default = atk;
            // Preference 0 stands for a default: random for enemies and for heroes with TARG_SET
            // 3, first valid for other heroes. It never becomes 0 again, so the call below
            // recurses just once.
            with_default.PREFER_TARG = IS_HERO(who) ? (atk.TARG_SET == 3 ? 4 : 1) : 4;
            return FIND_PREFERRED_TARGET(tmask, who, with_default, bslot);
        }
        case 1:
            // These classes cover both sides, and heroes have the lower slots. Without this pass a
            // hero's attack would start on its own party.
            if (IS_HERO(who) && (atk.TARG_CLASS == 3 || atk.TARG_CLASS == 14))
                for (int32_t i = 4; i < UNIT_COUNT; i++)
                    if (tmask[i] != NO) return i;
            return first;
        case 2:
        case 3: {
            const bool closest = atk.PREFER_TARG == 2;
            // Squared distances. As closest, only a unit under 200000, or about 447 pixels away,
            // is taken; if all are farther, the first valid slot is used.
            int64_t best = closest ? 200000 : -1;
            int32_t found = -1;
            for (int32_t i = 0; i < UNIT_COUNT; i++) {
                if (tmask[i] == NO) continue;
                const int64_t d = QUICK_BATTLE_DISTANCE(who, i, bslot);
                if (closest ? d < best : d > best) {
                    best = d;
                    found = i;
                }
            }
            return found >= 0 ? found : first;
        }
        case 4:
            // Drawing until a valid slot comes up gives every valid unit the same chance. The cap
            // guarantees an end, and even with a single valid unit a thousand misses are next to
            // impossible.
            for (int32_t tries = 0; tries < 1000; tries++) {
                const int32_t i = RANDINT(12);
                if (tmask[i] != NO) return i;
            }
            return first;
        case 5:
        case 6: {
            const int32_t stat = preference_stat(atk);
            const bool lowest = atk.PREFER_TARG == 5;
            // The lowest stat has to be under 32767 and the highest over -1 to be picked;
            // otherwise the first valid slot is returned.
            int32_t best = lowest ? 32767 : -1;
            int32_t found = -1;
            for (int32_t i = 0; i < UNIT_COUNT; i++) {
                if (tmask[i] == NO) continue;
                const int32_t v = bslot[i].STAT.CUR.STA(stat);
                if (lowest ? v < best : v > best) {
                    best = v;
                    found = i;
                }
            }
            return found >= 0 ? found : first;
        }
        case 7:
        case 8: {
            const int32_t stat = preference_stat(atk);
            const bool lowest = atk.PREFER_TARG == 7;
            // A full stat gives 10000, so 10001 lets a unit at its maximum still be chosen as the
            // weakest.
            double best = lowest ? 10001 : -1;
            int32_t found = -1;
            for (int32_t i = 0; i < UNIT_COUNT; i++) {
                if (tmask[i] == NO) continue;
                if (bslot[i].STAT.MAX.STA(stat) == 0) {
                    // No maximum: below every value for the weakest, never the strongest.
                    if (lowest) return i;
                    continue;
                }
                const double v = relative_value(bslot[i], stat);
                if (lowest ? v < best : v > best) {
                    best = v;
                    found = i;
                }
            }
            return found >= 0 ? found : first;
        }
        default: return first;
    }
}

// Squared distance between the horizontal middles and the bottom edges of two units. Offsets of 30
// and 40 give 900 + 1600 = 2500. The sum is done in double and saturates, so far-off positions
// cannot wrap round.
int32_t QUICK_BATTLE_DISTANCE(int32_t who1, int32_t who2, const BattleSlots& bslot) {
    const BATTLESPRITE& a = bslot[who1];
    const BATTLESPRITE& b = bslot[who2];
    const double dx = std::abs((static_cast<double>(a.X()) + a.W() / 2) - (static_cast<double>(b.X()) + b.W() / 2));
    const double dy = std::abs((static_cast<double>(a.Y()) + a.H()) - (static_cast<double>(b.Y()) + b.H()));
    return round_to_int32_saturating(dx * dx + dy * dy);
}

// The true distance, the root of the above: 50 for 2500. The squared form is enough where only the
// order matters.
int32_t BATTLE_DISTANCE(int32_t who1, int32_t who2, const BattleSlots& bslot) {
    return round_to_int32_saturating(std::sqrt(static_cast<double>(QUICK_BATTLE_DISTANCE(who1, who2, bslot))));
}

// A target still counts while it has HP or is still visible, so a dead unit remains one until it
// is hidden. Stored targets are assumed to allow dead ones here, whatever the attacker's flag
// says.
bool CHECK_HAS_REMAINING_TARGETS(const BATTLESTATE& bat, const BattleSlots& bslot, const UnitList& targs) {
    if (ATTACK_CAN_HIT_DEAD(bat.ACTING, bat.ATK.ID, true)) return true;
    for (int32_t t : targs)
        if (t >= 0 && t < UNIT_COUNT && (bslot[t].STAT.CUR.HP > 0 || bslot[t].VIS != NO)) return true;
    return false;
}

// Takes a unit that has died out of every queued attack and out of the hero's open target cursor.
void BATTLE_REEVALUATE_DEAD_TARGETS(int32_t deadguy, BATTLESTATE& bat, BattleSlots& bslot) {
    for (ATTACKQUEUE& q : ATKQ) {
        if (q.USED == NO) continue;
        ATTACKDATA atk;
        LOADATTACKDATA(atk, q.ATTACK);
        const bool stored = q.ATTACKER >= 0 && q.ATTACKER < UNIT_COUNT &&
                            bslot[q.ATTACKER].STORED_TARGS_CAN_BE_DEAD != NO;
        if (!ATTACK_CAN_HIT_DEAD(q.ATTACKER, atk, stored)) BATTLE_SORT_AWAY_DEAD_T_TARGET(deadguy, q.T);
        // New targets are sought only when the list has run empty; an attack with survivors on its
        // list goes on against those.
        if (q.T[0] == -1) {
            if (q.DONT_RETARGET != NO)
                q = ATTACKQUEUE{};
            else
                AUTOTARGET(q.ATTACKER, atk, bslot, q.T, false, -2, false);
        }
    }
    TARGETTINGSTATE& targ = bat.TARG;
    // A cursor for an attack that can hit the dead keeps the unit selectable.
    if (targ.HIT_DEAD != NO || deadguy < 0 || deadguy >= UNIT_COUNT) return;
    // Has to be cleared before the loop below, which moves the pointer only while its slot is not
    // in the mask.
    targ.MASK[deadguy] = NO;
    targ.SELECTED[deadguy] = NO;
    if (targ.POINTER != deadguy) return;
    while (!in_mask(targ.MASK, targ.POINTER)) {
        targ.POINTER++;
        if (targ.POINTER > 11) {
            targ.MODE = TARGNONE;
            return;
        }
    }
}

// Swaps the dead unit step by step to the last place and blanks it, so the others keep their order
// and close the gap: 4, 6, 7 without 6 becomes 4, 7, -1. Expects the unit at most once in the
// list.
void BATTLE_SORT_AWAY_DEAD_T_TARGET(int32_t deadguy, UnitList& t) {
    for (int32_t i = 0; i <= 10; i++)
        if (t[i] == deadguy) std::swap(t[i], t[i + 1]);
    if (t[11] == deadguy) t[11] = -1;
}
