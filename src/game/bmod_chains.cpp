// Attack chains (instead, then chain or else-chain) and counterattacks.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"

using battle_internal::is_unit;

namespace {

constexpr int32_t MENU_ITEM_ATTACK = 5, MENU_ITEM_SPELLS = 6;
constexpr int32_t STAT_ERROR_LEVEL = 7;

// The chain condition's view of the battle: the attacker and the targets.
struct ChainCheck {
    const ATTACKDATACHAIN& ch;
    const BATTLESTATE& bat;
    const BattleSlots& bslot;

    int32_t cur(int32_t slot, int32_t stat) const { return bslot[slot].STAT.CUR.STA(stat); }
    int32_t max(int32_t slot, int32_t stat) const { return bslot[slot].STAT.MAX.STA(stat); }
    // Entries of ANIM_T that are not unit slots are dropped here, so the tests can index bslot
    // with every value returned. A slot listed twice stays twice, which changes neither an any nor
    // an all test.
    std::vector<int32_t> targets() const {
        std::vector<int32_t> out;
        for (int32_t t : bat.ANIM_T)
            if (is_unit(t)) out.push_back(t);
        return out;
    }
    // Some target (or, with all, at least one and every target) passes.
    template <typename Test>
    bool targets_pass(bool all, Test test) const {
        const std::vector<int32_t> t = targets();
        // std::all_of is true for an empty range, so without the emptiness test an attack with no
        // targets would pass every all-target mode. std::any_of is already false there.
        if (all) return !t.empty() && std::all_of(t.begin(), t.end(), test);
        return std::any_of(t.begin(), t.end(), test);
    }
    // r < value / VAL2, in floating point; with VAL2 0 compared without
    // dividing: true exactly when the value is 0 or more.
    bool ratio_above(double r, int32_t value) const {
        if (ch.VAL2 == 0) return value >= 0;
        // The cast keeps the fraction: a value of 30 with VAL2 100 gives 0.3, so r = 0.25 passes,
        // where integer division would give 0.
        return r < static_cast<double>(value) / ch.VAL2;
    }
    // VAL2 percent of the slot's maximum: MAX 250 with VAL2 30 gives 75. A current value of
    // exactly 75 is then neither above nor below, so the > and < modes both fail.
    double percent_of(int32_t slot, int32_t stat) const { return static_cast<double>(max(slot, stat)) * ch.VAL2 / 100.0; }
};

// Both tags must pass. The magnitudes are taken in 64 bits because the absolute value of the
// lowest int32_t does not fit in 32.
bool tags_on(const ATTACKDATACHAIN& ch) {
    const int64_t limit = MAX_TAG();
    if (std::llabs(int64_t{ch.VAL1}) > limit || std::llabs(int64_t{ch.VAL2}) > limit) {
        DEBUG("chain: invalid tag check " + std::to_string(ch.VAL1) + " " + std::to_string(ch.VAL2));
        return false;
    }
    return ISTAG(ch.VAL1, YES) != NO && ISTAG(ch.VAL2, YES) != NO;
}

// Modes 2-19; false when a stat number is invalid.
bool stat_condition(const ChainCheck& c, int32_t a) {
    const ATTACKDATACHAIN& ch = c.ch;
    const int32_t v1 = ch.VAL1, v2 = ch.VAL2;
    struct Context {
        int32_t mode;
        const char* text;
    };
    static constexpr Context contexts[] = {
        {2, "check_attack_chain() attacker [>n]"},    {3, "check_attack_chain() attacker [<n]"},
        {4, "check_attack_chain() attacker [>n%]"},   {5, "check_attack_chain() attacker [<n%]"},
        {6, "check_attack_chain() any target [>n]"},  {7, "check_attack_chain() any target [<n]"},
        {8, "check_attack_chain() any target [>n%]"}, {9, "check_attack_chain() any target [<n%]"},
        {10, "check_attack_chain() all target [>n]"}, {11, "check_attack_chain() all target [<n]"},
        {12, "check_attack_chain() all target [>n%]"}, {13, "check_attack_chain() all target [<n%]"},
    };
    const char* context = "check_attack_chain()";
    // The text serves only the error report; modes 14 to 19 have no entry and keep the general
    // name.
    for (const Context& k : contexts)
        if (k.mode == ch.MODE) context = k.text;
    if (!VALID_STATNUM(v1, context)) return false;
    // VAL2 is checked only where it indexes a stat. In the other modes it may rightly exceed the
    // stat range.
    if (ch.MODE >= 14 && ch.MODE <= 16 && !VALID_STATNUM(v2, context)) return false;
    switch (ch.MODE) {
        case 2: return c.cur(a, v1) > v2;
        case 3: return c.cur(a, v1) < v2;
        case 4: return c.cur(a, v1) > c.percent_of(a, v1);
        case 5: return c.cur(a, v1) < c.percent_of(a, v1);
        // The paired modes share a comparison: the lower number needs one passing target, the
        // higher needs all of them.
        case 6:
        case 10: return c.targets_pass(ch.MODE == 10, [&](int32_t t) { return c.cur(t, v1) > v2; });
        case 7:
        case 11: return c.targets_pass(ch.MODE == 11, [&](int32_t t) { return c.cur(t, v1) < v2; });
        case 8:
        case 12: return c.targets_pass(ch.MODE == 12, [&](int32_t t) { return c.cur(t, v1) > c.percent_of(t, v1); });
        case 9:
        case 13: return c.targets_pass(ch.MODE == 13, [&](int32_t t) { return c.cur(t, v1) < c.percent_of(t, v1); });
        // Each target's VAL1 stat is compared with the attacker's VAL2 stat, and every target must
        // pass.
        case 14: return c.targets_pass(true, [&](int32_t t) { return c.cur(t, v1) > c.cur(a, v2); });
        case 15: return c.targets_pass(true, [&](int32_t t) { return c.cur(t, v1) < c.cur(a, v2); });
        case 16: return c.cur(a, v1) < c.cur(a, v2);
        case 17: return c.ratio_above(RANDO(), c.cur(a, v1));
        case 18:
        case 19: {
            const double r = RANDO();  // one draw for all the targets
            // With one shared r and a positive VAL2, the highest stat among the targets decides
            // mode 18 and the lowest decides mode 19.
            return c.targets_pass(ch.MODE == 19, [&](int32_t t) { return c.ratio_above(r, c.cur(t, v1)); });
        }
        default: return false;
    }
}

}  // namespace

bool VALID_STATNUM(int32_t statnum, const char* context) {
    return BOUND_ARG(statnum, 0, BATTLE_STAT_COUNT - 1, "stat number", context, STAT_ERROR_LEVEL);
}

bool CHECK_ATTACK_CHAIN(const ATTACKDATACHAIN& ch, BATTLESTATE& bat, BattleSlots& bslot) {
    const int32_t a = bat.ACTING;
    if (!is_unit(a)) return false;
    // A draw of 30 passes with RATE 31 and fails with RATE 30. This refusal and the ones around it
    // return at once, so INVERT_CONDITION never turns them into a success.
    if (RANDINT(100) >= ch.RATE) return false;
    // ATK_ID is stored plus one, while KNOWS_ATTACK takes the attack number counted from 0.
    if (ch.MUST_KNOW != NO && !KNOWS_ATTACK(a, ch.ATK_ID - 1, bslot)) return false;
    bool ret = false;
    if (ch.MODE == 0) {
        ret = true;
    } else if (ch.MODE == 1) {
        ret = tags_on(ch);
    } else if (ch.MODE >= 2 && ch.MODE <= 19) {
        ret = stat_condition(ChainCheck{ch, bat, bslot}, a);
    } else {
        DEBUG("attack chain mode " + std::to_string(ch.MODE) + " unsupported");
    }
    // Only the mode's own result is inverted. With INVERT_CONDITION set, mode 0 therefore never
    // chains.
    return ch.INVERT_CONDITION != NO ? !ret : ret;
}

bool SPAWN_CHAINED_ATTACK(const ATTACKDATACHAIN& ch, bool instead_chain, const ATTACKDATA& attack,
                          BATTLESTATE& bat, BattleSlots& bslot) {
    const int32_t a = bat.ACTING;
    // An ATK_ID below 1 means that no attack is chained, and an attacker whose HP ran out starts
    // nothing more.
    if (ch.ATK_ID < 1 || !is_unit(a) || bslot[a].STAT.CUR.HP < 1) return false;
    // INFLICT clears ATTACK_SUCCEEDED on entry and finish_hit() sets it, so after several targets
    // it holds the outcome of the last one. An instead-chain skips this test.
    if (!instead_chain && attack.NO_CHAIN_ON_FAILURE != NO && bslot[a].ATTACK_SUCCEEDED == NO) return false;
    if (!CHECK_ATTACK_CHAIN(ch, bat, bslot)) return false;
    // The battle state changes only from here on: a refusal above leaves bat as it was, and the
    // caller can try another chain.
    bat.WAIT_FRAMES = 0;
    bat.ANIM_READY = NO;
    ATTACKDATA c;
    LOADATTACKDATA(c, ch.ATK_ID - 1);
    const bool delayed = (c.ATTACK_DELAY >= 1 || c.TURN_DELAY >= 1) && ch.NO_DELAY == NO;
    // An ID of 0 or more names the attack to go on with directly against the present targets; -1
    // means that it was handed to QUEUE_ATTACK or AUTOTARGET instead.
    bat.ATK.ID = delayed ? -1 : c.ID;
    bool blocking = false;
    // The chained attack blocks only if the current one had a blocking delay and neither the chain
    // nor the chained attack is marked nonblocking.
    if (bat.ANIM_BLOCKING_DELAY != NO && ch.NONBLOCKING == NO) blocking = c.NONBLOCKING == NO;
    const int32_t override_blocking = blocking ? YES : NO;
    // The old targets serve only an attack that aims in the same way. TARG_SET 3 or a PREFER_TARG
    // above 0 forces a new choice even when both attacks have equal settings.
    const bool retarget =
        c.TARG_SET != attack.TARG_SET || c.TARG_CLASS != attack.TARG_CLASS || c.TARG_SET == 3 || c.PREFER_TARG > 0;
    if (retarget) {
        AUTOTARGET(a, c, bslot, true, override_blocking, ch.DONT_RETARGET != NO);
        bat.ATK.ID = -1;
    } else if (delayed) {
        QUEUE_ATTACK(c.ID, a, bat.ANIM_T, override_blocking, ch.DONT_RETARGET != NO);
    }
    return true;
}

bool KNOWS_ATTACK(int32_t who, int32_t atk, const BattleSlots& bslot) {
    if (IS_HERO(who)) {
        // A hero knows what the battle menu offers, either as a direct attack item or through a
        // spell list that the menu opens.
        for (const MENUDEFITEM* item : bslot[who].BATMENU.ITEMS) {
            if (item->T == MENU_ITEM_ATTACK && item->SUB_T == atk) return true;
            // SUB_T selects one of four spell lists here, so it must be in range before it indexes
            // SPELLS.
            if (item->T != MENU_ITEM_SPELLS || item->SUB_T < 0 || item->SUB_T > 3) continue;
            const int32_t(&list)[24] = GAM.HERO[who].SPELLS[item->SUB_T];
            // Spell lists hold the attack number plus one; attack 0 is stored as 1, and an entry
            // of 0 matches no valid attack.
            if (std::find(std::begin(list), std::end(list), atk + 1) != std::end(list)) return true;
        }
        return false;
    }
    if (IS_ENEMY(who)) {
        const ENEMYDEF& e = bslot[who].ENEMY;
        // All three lists count, whichever of them the enemy is using at the moment.
        for (const auto* ai : {&e.REGULAR_AI, &e.DESPERATION_AI, &e.ALONE_AI})
            if (std::find(ai->begin(), ai->end(), atk + 1) != ai->end()) return true;
    }
    return false;
}

// At most one counter starts, tried in the order elemental, non-elemental, stat. The unit that was
// attacked, who, is the one that strikes back.
void BATTLE_COUNTERATTACKS(BATTLESTATE& bat, int32_t h, int32_t targstat, int32_t who, const ATTACKDATA& attack,
                           BattleSlots& bslot, ATTACKRESULT atkresult) {
    if (!is_unit(who)) return;
    const int32_t deflt = GEN[genDefaultCounterProvoke];
    const int32_t provoke = attack.COUNTERATTACK_PROVOKE == PROVOKEDEFAULT ? deflt : attack.COUNTERATTACK_PROVOKE;
    bool provoked = true;
    switch (provoke) {
        case PROVOKEALWAYS: break;
        case PROVOKENEVER: provoked = false; break;
        case PROVOKEHIT: provoked = atkresult == ATKHIT; break;
        case PROVOKEFAIL: provoked = atkresult == ATKFAIL; break;
        case PROVOKEMISS: provoked = atkresult == ATKMISS; break;
        case PROVOKEDIDNTHIT: provoked = atkresult != ATKHIT; break;
        case PROVOKEDIDNTFAIL: provoked = atkresult != ATKFAIL; break;
        case PROVOKEDIDNTMISS: provoked = atkresult != ATKMISS; break;
        default:
            showbug("Invalid counterattack_provoke " + std::to_string(provoke) + ", def: " + std::to_string(deflt));
            break;
    }
    if (!provoked) return;
    // Counters wait for their turn only in the turn-based mode.
    const int32_t blocking = bat.TURN.MODE == turnTURN ? YES : NO;
    const BATTLESPRITE& target = bslot[who];
    // Counter fields hold the attack number plus one, so values below 1 mean no counter.
    auto counter = [&](int32_t attack_plus_one) { AUTOTARGET(who, attack_plus_one - 1, bslot, true, blocking, false); };
    if (attack.NEVER_TRIGGER_ELEMENTAL_COUNTERATTACKS == NO) {
        const int32_t elements = std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS);
        for (int32_t i = 0; i < elements; i++) {
            // The lowest-numbered match wins: if elements 1 and 3 both qualify, only the counter
            // for 1 starts.
            if (attack.ELEMENTAL_DAMAGE[i] == NO || target.ELEM_COUNTER_ATTACK[i] < 1) continue;
            counter(target.ELEM_COUNTER_ATTACK[i]);
            return;
        }
    }
    if (bat.ATK.NON_ELEMENTAL != NO && target.NON_ELEM_COUNTER_ATTACK >= 1) {
        counter(target.NON_ELEM_COUNTER_ATTACK);
        return;
    }
    // Unlike the counters above, this one needs real harm: an h of 0 or a negative h, which is
    // healing, starts nothing. INFLICT can return stat numbers up to BATTLE_STAT_COUNT - 1, hence
    // the range test before indexing.
    if (h >= 1 && targstat >= 0 && targstat < STAT_COUNT && target.STAT_COUNTER_ATTACK[targstat] >= 1)
        counter(target.STAT_COUNTER_ATTACK[targstat]);
}
