// Damage and aim: one attack against one target.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/embedtext.h"
#include "game/game_udts.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"

namespace {

constexpr int32_t UI_BATTLE_DAMAGE = 38, UI_BATTLE_HEALING = 39, UI_BATTLE_ABSORB = 40;
// Tolerance for comparing element multipliers, so that float rounding does not decide whether a
// value counts as 0 or as equal to a threshold.
constexpr double ELEMENT_EPSILON = 0.000005;

using battle_internal::saturate;

bool unit(int32_t slot) {
    return battle_internal::is_unit(slot);
}

XYPAIR centre(const BATTLESPRITE& b) {
    return battle_internal::harm_centre(b);
}

// The aim inputs of step 5: ACC and DOG and their multipliers.
struct Aim {
    int32_t acc, dog;
    float accmult = 1.0f, dogmult = 0.25f;
};

// Maths below 9 use fixed stats and multipliers; from 9 on the attack names its own stats and
// multipliers.
Aim aim_inputs(const BATTLESPRITE& attacker, const BATTLESPRITE& target, const ATTACKDATA& attack, int32_t tcount) {
    Aim a{attacker.STAT.CUR.ACC, target.STAT.CUR.DOG};
    const int32_t math = attack.AIM_MATH;
    // Maths not listed here keep the dodge multiplier 0.25.
    if (math == 1) a.dogmult = 0.5f;
    if (math == 2) a.dogmult = 1.0f;
    if (math == 4) a.dogmult = 1.25f;
    // These maths pit MAG against WIL in place of ACC against DOG.
    if (math == 4 || math == 7 || math == 8) {
        a.acc = attacker.STAT.CUR.MAG;
        a.dog = target.STAT.CUR.WIL;
    }
    if (math < 9) return a;
    a.accmult = attack.ACC_MULT;
    a.dogmult = attack.DOG_MULT;
    // The number picks both the stat and its owner: 0 to 11 the attacker, 256 to 267 the target,
    // 512 to 523 the attacker with the multiplier shared among the targets. 258 is thus the
    // target's stat 2. An unknown number is logged and leaves the attacker's ACC in place.
    const int32_t accstat = attack.BASE_ACC_STAT;
    if (accstat == -1)
        a.acc = 1;
    else if (accstat >= 0 && accstat <= 11)
        a.acc = attacker.STAT.CUR.STA(accstat);
    else if (accstat >= 256 && accstat <= 267)
        a.acc = target.STAT.CUR.STA(accstat - 256);
    else if (accstat >= 512 && accstat <= 523) {
        a.acc = attacker.STAT.CUR.STA(accstat - 512);
        // With 4 targets a multiplier of 1 becomes 0.25. INFLICT raises tcount to at least 1,
        // which this division relies on.
        a.accmult /= static_cast<float>(tcount);
    } else
        DEBUG("Invalid Base ACC stat");
    // Same numbering as for accuracy, but without the shared block at 512.
    const int32_t dogstat = attack.BASE_DOG_STAT;
    if (dogstat == -1)
        a.dog = 1;
    else if (dogstat >= 0 && dogstat <= 11)
        a.dog = attacker.STAT.CUR.STA(dogstat);
    else if (dogstat >= 256 && dogstat <= 267)
        a.dog = target.STAT.CUR.STA(dogstat - 256);
    else
        DEBUG("Invalid Base DOG stat");
    return a;
}

// Step 6: the first test always draws, then the aim formula decides.
bool hits(const Aim& a, const ATTACKDATA& attack) {
    const double acc = a.acc, dog = a.dog, accmult = a.accmult, dogmult = a.dogmult, extra = attack.AIM_EXTRA;
    // The attacker's draw goes into a variable first because C++ does not fix the order in which
    // the operands of >= are evaluated. Written inline, the two draws could swap and change the
    // random sequence.
    const int32_t left = RANGE(a.acc, 75);
    bool hit = left >= RANGE(round_to_int32_saturating(dog * dogmult), 75);
    switch (attack.AIM_MATH) {
        case 3: hit = true; break;
        case 5:
        // With acc 90 and dog 20 the limit is 90 * 80 / 100 = 72, so a draw of 71 hits and 72
        // misses. The product is taken in 64 bits to avoid overflow.
        case 7: hit = RANDINT(100) < static_cast<double>(int64_t{a.acc} * (100 - int64_t{a.dog})) / 100; break;
        case 6:
        // Accuracy itself is the limit here; the target's dodge plays no part.
        case 8: hit = RANDINT(100) < a.acc; break;
        case 9: {
            const int32_t l = RANGE(round_to_int32_saturating(acc * accmult + extra), 75);
            hit = l >= RANGE(round_to_int32_saturating(dog * dogmult), 75);
            break;
        }
        // AIM_EXTRA is added after dodge here, but before it in math 12. With acc 80, accmult 1,
        // dog 40, dogmult 0.5 and extra 5, this gives 5 + 80 * 80 / 100 = 69, while math 12 gives
        // 85 * 80 / 100 = 68.
        case 10: hit = RANDINT(100) < extra + acc * accmult * (100 - dog * dogmult) / 100; break;
        // The error function turns the difference into a smooth chance: equal sides give 0.5, and
        // a lead of 1 gives about 0.92.
        case 11: hit = RANDO() < (1 + std::erf(acc * accmult + extra - dog * dogmult)) / 2; break;
        case 12: hit = RANDINT(100) < (acc * accmult + extra) * (100 - dog * dogmult) / 100; break;
        default: break;
    }
    return hit;
}

bool condition_fails(const BATTLESPRITE& target, const ATTACKDATA& attack) {
    const BATTLESTATS& s = target.STAT;
    // A register at its maximum means unaffected. Poison and regen count only below it, stun and
    // mute on any difference from it.
    return (attack.FAIL_IF_TARG_POISON != NO && s.CUR.POISON < s.MAX.POISON) ||
           (attack.FAIL_IF_TARG_REGEN != NO && s.CUR.REGEN < s.MAX.REGEN) ||
           (attack.FAIL_IF_TARG_STUN != NO && s.CUR.STUN != s.MAX.STUN) ||
           (attack.FAIL_IF_TARG_MUTE != NO && s.CUR.MUTE != s.MAX.MUTE);
}

// Step 9: attack power and defence.
void power_and_defence(const BATTLESPRITE& attacker, const BATTLESPRITE& target, const ATTACKDATA& attack,
                       int32_t tcount, int32_t& ap, int32_t& dp) {
    const BATTLESTATS& as = attacker.STAT;
    const BATTLESTATS& ts = target.STAT;
    // Base 0, and any number not matched below, keeps STR against DEF.
    ap = as.CUR.STR;
    dp = ts.CUR.DEF;
    // Four blocks of twelve cover the plain stats: 6 to 17 the attacker's current values, 23 to 34
    // the target's, 35 to 46 the attacker's maximums, 47 to 58 the target's. Base 25 is thus the
    // target's current stat 2.
    const int32_t base = attack.BASE_ATK_STAT;
    // Only this base changes the defence along with the power; the others leave DEF in place.
    if (base == 1) {
        ap = as.CUR.MAG;
        dp = ts.CUR.WIL;
    } else if (base == 2)
        ap = as.CUR.HP;
    else if (base == 3)
        ap = saturate(static_cast<int64_t>(as.MAX.HP) - as.CUR.HP);
    else if (base == 4)
        ap = RANDINT(1000);
    else if (base == 5)
        ap = 100;
    else if (base >= 6 && base <= 17)
        ap = as.CUR.STA(base - 6);
    else if (base == 18)
        ap = attacker.REPEATHARM;
    else if (base == 19)
        ap = attacker.REVENGEHARM;
    else if (base == 20)
        ap = target.REVENGEHARM;
    else if (base == 21)
        ap = attacker.THANKVENGECURE;
    else if (base == 22)
        ap = target.THANKVENGECURE;
    else if (base >= 23 && base <= 34)
        ap = ts.CUR.STA(base - 23);
    else if (base >= 35 && base <= 46)
        ap = as.MAX.STA(base - 35);
    else if (base >= 47 && base <= 58)
        ap = ts.MAX.STA(base - 47);
    else if (base == 59)
        ap = saturate(static_cast<int64_t>(tcount) * 100);
    else if (base == 60)
        ap = saturate(static_cast<int64_t>(as.MAX.MP) - as.CUR.MP);
    else if (base == 61)
        ap = saturate(static_cast<int64_t>(ts.MAX.MP) - ts.CUR.MP);
    else if (base == 62)
        ap = saturate(static_cast<int64_t>(ts.CUR.HP) - ts.MAX.HP);
    else if (base >= 63)
        DEBUG("Unknown base stat " + std::to_string(base) + " for attack " + std::to_string(attack.ID));
    // BASE_DEF_STAT counts from 1, so 0 means no override. It comes last and therefore also
    // replaces the WIL chosen by base 1.
    if (attack.BASE_DEF_STAT >= 1 && attack.BASE_DEF_STAT <= 16) dp = ts.CUR.STA(attack.BASE_DEF_STAT - 1);
}

// Step 10: the multipliers of the damage formula.
void damage_multipliers(const ATTACKDATA& attack, double& atkmult, double& defmult) {
    switch (attack.DAMAGE_MATH) {
        case 0: atkmult = 1.0, defmult = 0.5; break;
        case 1: atkmult = 0.8, defmult = 0.1; break;
        case 2: atkmult = 1.3, defmult = 1.0; break;
        case 3: atkmult = 1.0, defmult = 0; break;
        case 7: atkmult = attack.ATK_MULT, defmult = attack.DEF_MULT; break;
        // Maths 5 and 6 land here: INFLICT replaces their harm with a share of the target's stat,
        // so the power formula does not matter to them.
        default: atkmult = 0, defmult = 0; break;
    }
}

// Step 11.2: the fail condition of one element; ATKHIT when it holds.
ATTACKRESULT element_condition(const ATTACKELEMENTCONDITION& cond, float e) {
    float v = e;
    // The low four bits select the comparison and the higher bits modify it: 16 ignores the sign,
    // 32 reports a miss instead of a fail, 64 scales by a random factor. COMP 37 is 32 + 5: a miss
    // when the element value exceeds VALUE.
    const int32_t t = cond.COMP & 15;
    if (cond.COMP & 16) v = std::fabs(v);
    if (cond.COMP & 64) v = static_cast<float>(RANDO()) * v;
    // The preference drops the sign for the two less-than tests only, so that a negative,
    // absorbing element value does not pass as a small one.
    if ((t == 3 || t == 4) && PREFBIT(prefOldFailVsResist) != NO) v = std::fabs(v);
    const double value = cond.VALUE;
    // The strict tests need a clear margin and the inclusive ones allow for rounding: against
    // VALUE 0.5, a value of 0.500001 counts as equal. Any other comparison number never fails.
    const bool fails = (t == 3 && v < value - ELEMENT_EPSILON) || (t == 4 && v <= value + ELEMENT_EPSILON) ||
                       (t == 5 && v > value + ELEMENT_EPSILON) || (t == 6 && v >= value - ELEMENT_EPSILON);
    if (!fails) return ATKHIT;
    return (cond.COMP & 32) ? ATKMISS : ATKFAIL;
}

std::string miss_text() {
    return READGLOBALSTRING(120, "miss", 20);
}

std::string fail_text() {
    return READGLOBALSTRING(122, "fail", 20);
}

// The attacker's share of a harm, rounded half to even as all the damage
// maths are. Kept in 64 bits, so a huge harm drained at a high rate shows its
// whole gain; a rate from a damaged file that is no number gives none, and an
// absurd one is held at 2^62, where neither the sum with a stat nor the
// magnitude of the text can overflow.
int64_t drained(int32_t harm, float rate) {
    constexpr double LIMIT = 4611686018427387904.0;  // 2^62
    // In the default rounding mode a harm of 5 at rate 0.5 gives 2 and a harm of 7 gives 4.
    const double gain = std::nearbyint(static_cast<double>(harm) * rate);
    if (std::isnan(gain)) return 0;
    return static_cast<int64_t>(std::clamp(gain, -LIMIT, LIMIT));
}

// The common ending of every hit, including DAMAGE_MATH 4. Misses and fails never get here, so
// they leave the registers, COUNTER_TARGET and the cleared success flag alone.
void finish_hit(int32_t attackerslot, BATTLESPRITE& attacker, BATTLESPRITE& target, const ATTACKDATA& attack) {
    target.COUNTER_TARGET = attackerslot;
    if (attack.SHOW_NAME != NO) {
        if (!target.HARM.TEXT.empty()) target.HARM.TEXT += " ";
        target.HARM.TEXT += attack.NAME;
    }
    BATTLESTATS& ts = target.STAT;
    // These resets follow the damage, so an attack that both harms a register and resets it leaves
    // it at its maximum.
    if (attack.RESET_POISON != NO) ts.CUR.POISON = ts.MAX.POISON;
    if (attack.RESET_REGEN != NO) ts.CUR.REGEN = ts.MAX.REGEN;
    if (attack.RESET_STUN != NO) ts.CUR.STUN = ts.MAX.STUN;
    if (attack.RESET_MUTE != NO) ts.CUR.MUTE = ts.MAX.MUTE;
    attacker.ATTACK_SUCCEEDED = YES;
}

}  // namespace

// h and targstat are outputs. A miss or a fail leaves h as the caller passed it, though targstat
// is already set; DAMAGE_MATH 4 sets h to 0 and leaves targstat alone.
ATTACKRESULT INFLICT(int32_t& h, int32_t& targstat, int32_t attackerslot, int32_t targetslot, BATTLESPRITE& attacker,
                     BATTLESPRITE& target, const ATTACKDATA& attack, int32_t tcount) {
    tcount = std::max(tcount, 1);
    attacker.ATTACK_SUCCEEDED = NO;
    if (unit(targetslot)) attacker.LAST_TARGS[targetslot] = YES;
    if (attack.STORE_TARG != NO) {
        if (unit(targetslot)) attacker.STORED_TARGS[targetslot] = YES;
        attacker.STORED_TARGS_CAN_BE_DEAD = ATTACK_CAN_HIT_DEAD(attackerslot, attack, false) ? YES : NO;
    }
    // Deleting follows storing, so an attack that has both flags ends with no stored targets.
    if (attack.DELETE_STORED_TARGS != NO) {
        attacker.STORED_TARGS.fill(NO);
        attacker.STORED_TARGS_CAN_BE_DEAD = NO;
    }
    // This math hits without an aim roll, fail conditions or any stat damage, but finish_hit()
    // still applies its resets and name text.
    if (attack.DAMAGE_MATH == 4) {
        h = 0;
        finish_hit(attackerslot, attacker, target, attack);
        return ATKHIT;
    }

    target.HARM.TEXT.clear();
    target.HARM.TICKS = GEN[genDamageDisplayTicks];
    target.HARM.COL = UILOOK[UI_BATTLE_DAMAGE];
    target.HARM.POS = centre(target);

    // TARG_STAT comes from the attack data and indexes the stats below, so it is forced into
    // range. The obsolete MP flag redirects stat 0 only.
    const int32_t stat = std::clamp(attack.TARG_STAT, 0, BATTLE_STAT_COUNT - 1);
    targstat = stat == 0 && attack.OBSOLETE_DAMAGE_MP != NO ? 1 : stat;
    const bool is_register = targstat >= STAT_POISON;

    // Aim is tested before the fail conditions, so an attack that misses shows "miss" even if it
    // would also have failed.
    if (!hits(aim_inputs(attacker, target, attack, tcount), attack)) {
        target.HARM.TEXT = miss_text();
        return ATKMISS;
    }
    if (condition_fails(target, attack)) {
        target.HARM.TEXT = fail_text();
        return ATKFAIL;
    }

    int32_t ap = 0, dp = 0;
    power_and_defence(attacker, target, attack, tcount, ap, dp);
    double atkmult = 0, defmult = 0;
    damage_multipliers(attack, atkmult, defmult);
    // With DAMAGE_MATH 0, power 50 against defence 40 gives 50 - 20 = 30.
    double harmf = ap * atkmult - dp * defmult;

    bool immune = false, absorb = false;
    const int32_t elements = std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS);
    for (int32_t i = 0; i < elements; i++) {
        const float e = target.ELEMENTALDMG[i];
        if (attack.ELEMENTAL_DAMAGE[i] != NO) {
            // Multipliers combine by product, so 2.0 and 0.5 cancel out. The sign is kept aside in
            // absorb: two absorbed elements still heal rather than turning back into harm.
            harmf *= std::fabs(e);
            if (std::fabs(e) < ELEMENT_EPSILON)
                immune = true;
            else if (e < 0)
                absorb = true;
        }
        // Conditions are tested for every element, even those the attack does not carry. No stat
        // has changed yet, so returning here needs nothing undone.
        const ATTACKRESULT cond = element_condition(attack.ELEMENTAL_FAIL_CONDS[i], e);
        if (cond == ATKHIT) continue;
        target.HARM.TEXT = cond == ATKMISS ? miss_text() : fail_text();
        return cond;
    }

    harmf *= 1 + attack.EXTRA_DAMAGE / 100.0;
    int32_t harm = round_to_int32_saturating(harmf);
    harm = RANGE(harm, attack.RANDOMIZATION);
    // The split follows the random spread and precedes the minimum: a harm of 1 over 4 targets
    // rounds to 0, and the step below raises it to 1 unless the attack allows zero.
    if (attack.DIVIDE_SPREAD_DAMAGE != NO) harm = round_to_int32_saturating(static_cast<double>(harm) / tcount);
    if (immune && PREFBIT(prefImmuneZeroDamage) != NO)
        harm = 0;
    else if (harm <= 0)
        harm = attack.DAMAGE_CAN_BE_ZERO != NO ? 0 : 1;

    // These are references into the sprites. If the caller passes the same sprite as attacker and
    // target, both name one value, and a drain adds to what the subtraction left.
    int32_t& tcur = target.STAT.CUR.STA(targstat);
    int32_t& acur = attacker.STAT.CUR.STA(targstat);
    const int32_t tmax = target.STAT.MAX.STA(targstat);
    const int32_t amax = attacker.STAT.MAX.STA(targstat);
    if (attack.RESET_TARG_STAT_BEFORE_HIT != NO && attack.SHOW_DAMAGE_WITHOUT_INFLICTING == NO) tcur = tmax;
    // Taken after the optional reset, so the limits and the revenge amounts below count from the
    // reset value.
    const int32_t tstart = tcur, astart = acur;

    const int64_t extra = attack.EXTRA_DAMAGE;
    // Here the percentage is the damage itself: math 5 with a maximum of 200 and EXTRA_DAMAGE -50
    // harms by 100. Math 6 does the same with the current value. The elemental result is
    // discarded, but a cure can still turn the sign below.
    if (attack.PERCENT_DAMAGE_NOT_SET != NO) {
        if (attack.DAMAGE_MATH == 5) {
            harm = round_to_int32_saturating(tmax + static_cast<double>(tmax * extra) / 100);
            absorb = false;
        } else if (attack.DAMAGE_MATH == 6) {
            harm = round_to_int32_saturating(tstart + static_cast<double>(tstart * extra) / 100);
            absorb = false;
        }
        if (harm < 0) DEBUG("inflict: negative h!");
    }
    // Absorbing and curing share one sign change, so an absorbed cure still heals.
    if (absorb)
        harm = saturate(-static_cast<int64_t>(harm));
    else if (attack.CURE_INSTEAD_OF_HARM != NO && target.HARMED_BY_CURE == NO)
        harm = saturate(-static_cast<int64_t>(harm));
    bool cap = true;
    // Here the percentage sets the stat's new value. With current 80, maximum 200 and EXTRA_DAMAGE
    // -50, math 5 gives 80 - 200 + 100 = -20, healing up to 100; math 6 gives 40, leaving 40. This
    // comes after the sign change, and cap = false keeps the limits below from spoiling the
    // result.
    if (attack.PERCENT_DAMAGE_NOT_SET == NO) {
        if (attack.DAMAGE_MATH == 5) {
            harm = round_to_int32_saturating(static_cast<double>(tstart) - tmax -
                                             static_cast<double>(tmax * extra) / 100);
            cap = false;
        } else if (attack.DAMAGE_MATH == 6) {
            harm = round_to_int32_saturating(-static_cast<double>(tstart * extra) / 100);
            cap = false;
        }
    }
    // With 30 of 100 left, a harm of 45 becomes 30 and a healing of 90 becomes 70. A stat already
    // above its maximum skips the healing limit.
    if (cap && attack.DO_NOT_EXCEED_TARG_STAT != NO) {
        if (harm > 0) harm = std::min(harm, tcur);
        if (harm < 0 && tmax >= tcur) harm = std::max(harm, saturate(-(static_cast<int64_t>(tmax) - tcur)));
    }

    // When damage is only shown, stats, drain and revenge records stay untouched, but h, the text
    // and finish_hit() work as usual.
    if (attack.SHOW_DAMAGE_WITHOUT_INFLICTING == NO) {
        const int32_t damage_cap = GEN[genDamageCap];
        // The cap limits harm and healing alike; 0 or less turns it off.
        if (cap && damage_cap > 0) harm = std::clamp(harm, -damage_cap, damage_cap);
        tcur = SAFESUBTRACT(tcur, harm);
        if (attack.ABSORB_DAMAGE != NO) {
            // The drain is taken from harm, not from what the target really lost: a harm of 40 on
            // a target with 10 left still yields 20 at rate 0.5. Negative harm makes the attacker
            // pay.
            const int64_t gain = drained(harm, attack.ABSORB_RATE);
            if (attack.DO_NOT_DISPLAY_DAMAGE == NO)
                attacker.HARM.TEXT = (harm > 0 ? "+" : "") + std::to_string(std::llabs(gain));
            attacker.HARM.TICKS = GEN[genDamageDisplayTicks];
            attacker.HARM.COL = UILOOK[UI_BATTLE_ABSORB];
            attacker.HARM.POS = centre(attacker);
            acur = saturate(acur + gain);
        }
        if ((targstat == STAT_POISON || targstat == STAT_REGEN) && attack.POISON_IS_NEGATIVE_REGEN != NO) {
            const int32_t other = targstat == STAT_POISON ? STAT_REGEN : STAT_POISON;
            // Any excess over the maximum is taken off the opposite register: 120 of 100 poison
            // becomes 100, and a regen of 100 falls to 80. The attacker is included because a
            // drain may have raised its register too.
            for (BATTLESPRITE* b : {&attacker, &target}) {
                int32_t& cur = b->STAT.CUR.STA(targstat);
                const int32_t max = b->STAT.MAX.STA(targstat);
                const int64_t excess = static_cast<int64_t>(cur) - max;
                if (excess >= 1) {
                    int32_t& o = b->STAT.CUR.STA(other);
                    o = saturate(o - excess);
                    cur = max;
                }
            }
        }
        tcur = std::max(tcur, 0);
        acur = std::max(acur, 0);
        if (is_register || attack.ALLOW_CURE_TO_EXCEED_MAXIMUM == NO) {
            // The starting value counts as a limit as well: a stat already at 120 of 100 is not
            // cut back, but it cannot rise further. Registers are held to this even when the
            // attack allows exceeding the maximum.
            tcur = std::min(tcur, std::max(tmax, tstart));
            acur = std::min(acur, std::max(amax, astart));
        }
        // Revenge and thanks record the real change after all limits: a harm of 50 on a target
        // with 30 left stores 30, although the text shows 50.
        if (tcur < tstart) {
            if (unit(attackerslot)) target.REVENGEMASK[attackerslot] = YES;
            target.REVENGE = attackerslot;
            target.REVENGEHARM = saturate(static_cast<int64_t>(tstart) - tcur);
            attacker.REPEATHARM = target.REVENGEHARM;
        } else if (tcur > tstart) {
            if (unit(attackerslot)) target.THANKVENGEMASK[attackerslot] = YES;
            target.THANKVENGE = attackerslot;
            target.THANKVENGECURE = saturate(static_cast<int64_t>(tcur) - tstart);
        }
    }

    if (attack.DO_NOT_DISPLAY_DAMAGE == NO) {
        target.HARM.TEXT = std::to_string(std::llabs(static_cast<int64_t>(harm)));
        if (harm < 0) {
            target.HARM.TEXT = "+" + target.HARM.TEXT;
            target.HARM.COL = UILOOK[UI_BATTLE_HEALING];
        }
        // DAMAGE_COLOR is stored plus one, with 0 for none, and replaces the healing colour as
        // well.
        if (attack.DAMAGE_COLOR >= 1) target.HARM.COL = attack.DAMAGE_COLOR - 1;
    }
    // This must follow the text above, which would otherwise overwrite the attack name that
    // finish_hit() appends.
    finish_hit(attackerslot, attacker, target, attack);
    h = harm;
    return ATKHIT;
}

int32_t SAFESUBTRACT(int32_t a, int32_t b) {
    // The subtraction is done in 64 bits and held to the 16-bit range: 32000 minus -1000 gives
    // 32767.
    return static_cast<int32_t>(std::clamp<int64_t>(static_cast<int64_t>(a) - b, -32768, 32767));
}

int32_t SAFEMULTIPLY(int32_t a, float x) {
    return std::clamp(round_to_int32_saturating(static_cast<double>(a) * x), -32768, 32767);
}

void SETBATCAP(BATTLESTATE& bat, const std::string& cap, int32_t captime, int32_t capdelay) {
    bat.CAPTION = cap;
    // The text codes are expanded in the battle's own copy, so the caller's string stays as it
    // was.
    EMBEDTEXT(bat.CAPTION);
    bat.CAPTION_TIME = captime;
    bat.CAPTION_DELAY = capdelay;
}

int32_t LIVEHEROCOUNT(const BattleSlots& bslot) {
    int32_t n = 0;
    // A negative ID marks an empty party slot. HP is read from the battle slot, since the party
    // record need not match it during a fight.
    for (int32_t i = 0; i < 4; i++)
        if (GAM.HERO[i].ID >= 0 && bslot[i].STAT.CUR.HP >= 1) n++;
    return n;
}

int32_t LIVEHEROCOUNT() {
    int32_t n = 0;
    for (int32_t i = 0; i < 4; i++) {
        const HEROSTATE& hero = GAM.HERO[i];
        // Outside battle a hero whose maximum HP is 0 or less counts as alive even with no HP.
        if (hero.ID >= 0 && (hero.STAT.CUR.HP >= 1 || hero.STAT.MAX.HP <= 0)) n++;
    }
    return n;
}
