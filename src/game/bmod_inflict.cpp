// Attack resolution: each ANIM_INFLICT of a script resolves the playing
// attack on one target and applies what follows from the hit, in a fixed
// order; the clean-up ends a played attack and follows its chains.
#include <algorithm>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/game_udts.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "gamedata/attacks.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"

using battle_internal::is_unit;
using battle_internal::spawn_enemies;

namespace {

constexpr int32_t ALERT_TICKS = 10;
// Past the run-off's 10 ticks: the battle ends at the next tick without it.
constexpr int32_t AWAY_AT_ONCE = 11;

// The whole set is offered in order and CHECKTAGCOND drops the entries that wait for another
// event, so one event may set several tags.
void check_both(const ATTACKDATA& attack, int32_t condition) {
    for (const ATTACKDATATAG& t : attack.TAGSET) CHECKTAGCOND(t, condition);
}

// Step 3.4: a forced run, victory or exit.
void forced_ending(const ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot) {
    // The three endings exclude one another, with running first: a run that is blocked shows its
    // caption and does not fall through to victory or exit.
    if (attack.FORCE_RUN != NO) {
        if (CHECKNORUNBIT(bslot)) {
            bat.ALERT = bat.CANNOT_RUN_CAPTION;
            bat.ALERT_TICKS = ALERT_TICKS;
        } else {
            bat.AWAY = 1;
        }
    } else if (attack.FORCE_VICTORY != NO) {
        TRIGGER_VICTORY(bat, bslot);
    } else if (attack.FORCE_BATTLE_EXIT != NO) {
        bat.AWAY = AWAY_AT_ONCE;
    }
}

// Step 9: the attack's costs and its used item, once per attack.
void consume_costs(const ATTACKDATA& attack, int32_t a, BATTLESTATE& bat, BattleSlots& bslot) {
    SUBTRACT_ATTACK_COSTS(attack, a, bat, bslot);
    BATTLESPRITE& attacker = bslot[a];
    // CONSUME_ITEM is an inventory slot, not an item number, and negative when the attack uses up
    // nothing. ITEMMENU sets it when the item is chosen.
    if (attacker.CONSUME_ITEM >= 0) {
        if (CONSUMEITEM(attacker.CONSUME_ITEM) != NO) {
            SETBIT(bat.IUSE, 0, attacker.CONSUME_ITEM, NO);
            EVALITEMTAGS();
        }
        // Reset whatever CONSUMEITEM returned, so the unit's next attack does not take from the
        // same slot again.
        attacker.CONSUME_ITEM = -1;
    }
    bat.ATK.HAS_CONSUMED_COSTS = YES;
}

}  // namespace

void CHECKTAGCOND(const ATTACKDATATAG& t, int32_t check) {
    if (check != t.CONDITION) return;
    // A TAGCHECK of 0 means no further condition; otherwise that tag must hold before TAG is set.
    if (t.TAGCHECK != 0 && ISTAG(t.TAGCHECK, 0) == NO) return;
    SETTAG(t.TAG, 4444);
    TAG_UPDATES(false);
}

void BATTLE_ATTACK_DO_INFLICT(int32_t targ, int32_t tcount, ATTACKDATA& attack, BATTLESTATE& bat,
                              BattleSlots& bslot, FORMATION& formdata) {
    const int32_t a = bat.ACTING;
    // Both numbers index bslot below, so they are checked before any reference is formed.
    if (!is_unit(a) || !is_unit(targ)) return;
    BATTLESPRITE& target = bslot[targ];
    check_both(attack, ATKTAGONUSE);
    int32_t harm = 0, targstat = 0;
    // INFLICT also fills harm and targstat, which the counterattacks need further down.
    const ATTACKRESULT result = INFLICT(harm, targstat, a, targ, bslot[a], target, attack, tcount);
    if (result == ATKHIT) {
        if (attack.TRANSMOG.ENEMY >= 0 && IS_ENEMY(targ))
            CHANGEFOE(bat, targ - 4, attack.TRANSMOG, formdata, bslot);
        BATTLE_ATTACK_CANCEL_TARGET_ATTACK(targ, bat, bslot, attack);
        // Follows the change of enemy, so the rewards zeroed are those of the enemy now in the
        // slot.
        if (attack.ERASE_REWARDS != NO) {
            ENEMYREWARDDEF& reward = target.ENEMY.REWARD;
            reward.GOLD = reward.EXPER = reward.ITEM_RATE = reward.RARE_ITEM_RATE = 0;
        }
        forced_ending(attack, bat, bslot);
        check_both(attack, ATKTAGONHIT);
        // A hit that kills has already run its on-hit tags; the on-kill ones come on top of them.
        if (target.STAT.CUR.HP == 0) check_both(attack, ATKTAGONKILL);
        if (TRYTHEFT(bat, a, targ, attack, bslot) && bat.HERO_TURN >= 0)
            CHECKITEMUSABILITY(bat.IUSE, bslot, bat.HERO_TURN);
    } else {
        check_both(attack, ATKTAGONMISS);
    }
    TRIGGERFADE(targ, bslot);
    // A revived or healed unit shows again.
    if (target.STAT.CUR.HP >= 1) {
        target.VIS = YES;
        target.DISSOLVE = 0;
    }
    if (attack.NO_SPAWN_ON_ATTACK == NO && IS_ENEMY(targ)) BATTLE_SPAWN_ON_HIT(targ, bat, bslot, formdata);
    BATTLE_COUNTERATTACKS(bat, harm, targstat, targ, attack, bslot, result);
    // The first target of the first hit pays, whatever the result.
    if (bat.ATK.HAS_CONSUMED_COSTS == NO) consume_costs(attack, a, bat, bslot);
    // Comes last, so the counterattacks and the costs are still handled when this hit leaves no
    // hero alive.
    if (LIVEHEROCOUNT(bslot) == 0) bat.ATK.ID = -1;
}

void BATTLE_ATTACK_CANCEL_TARGET_ATTACK(int32_t targ, BATTLESTATE& bat, BattleSlots& bslot,
                                        const ATTACKDATA& attack) {
    const bool cancels = attack.CANCEL_TARGETS_ATTACK != NO;
    // Clears the target's waiting attacks, except those whose own data forbids it. The part after
    // the loop closes the menu of a target that is just choosing.
    if (cancels) {
        for (size_t i = 0; i < ATKQ.size(); i++) {
            if (ATKQ[i].USED == NO || ATKQ[i].ATTACKER != targ) continue;
            ATTACKDATA queued;
            LOADATTACKDATA(queued, ATKQ[i].ATTACK);
            if (queued.NOT_CANCELLABLE_BY_ATTACKS == NO) CLEAR_ATTACK_QUEUE_SLOT(static_cast<int32_t>(i));
        }
    }
    if (!is_unit(targ) || targ != bat.HERO_TURN) return;
    const BATTLESTATS& stat = bslot[targ].STAT;
    // A stun meter below its maximum means stunned, which takes the turn away even when the attack
    // itself cancels nothing.
    if (cancels || stat.CUR.STUN < stat.MAX.STUN) {
        bat.TARG.MODE = TARGNONE;
        bat.HERO_TURN = -1;
        // Attacks are kept here as number plus one, so 0 means none chosen.
        bslot[targ].ATTACK = 0;
    }
}

void BATTLE_SPAWN_ON_HIT(int32_t targ, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (!IS_ENEMY(targ)) return;
    // Copied: the spawns load other slots, never this one, but the counts
    // are read before any of them.
    const ENEMYSPAWNDEF s = bslot[targ].ENEMY.SPAWN;
    // Spawn fields hold the enemy number plus one: 5 spawns enemy 4, and 0 spawns nothing.
    if (s.NON_ELEMENTAL_HIT >= 1 && bat.ATK.NON_ELEMENTAL != NO)
        spawn_enemies(s.NON_ELEMENTAL_HIT - 1, s.HOW_MANY, bat, bslot, formdata);
    const int32_t elements = std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS);
    for (int32_t i = 0; i < elements; i++) {
        if (s.ELEMENTAL_HIT[i] < 1 || bat.ATK.ELEMENTAL[i] == NO) continue;
        spawn_enemies(s.ELEMENTAL_HIT[i] - 1, s.HOW_MANY, bat, bslot, formdata);
        // Unless all elements count, the first match ends the search: with spawns set for elements
        // 1 and 3 and an attack of both, only element 1 spawns.
        if (s.ALL_ELEMENTS_ON_HIT == NO) break;
    }
}

void BATTLE_ATTACK_ANIM_CLEANUP(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) {
    if (attack.CAPTION_TIME == 0) bat.CAPTION_TIME = bat.CAPTION_DELAY = 0;
    if (bat.ACTING < 0)
        DEBUGINFO("cleaning up attack " + attack.NAME + " with no attacker set");
    else if (is_unit(bat.ACTING))
        bslot[bat.ACTING].SELF_BEQUESTING = NO;
    // Needs WAS_ID, so it runs before that is reset, and before a chained attack is set up.
    FULLDEATHCHECK(bat.ATK.WAS_ID, bat, bslot, formdata);
    bat.ATK.WAS_ID = -1;
    while (STACKPOS() > BSTACKSTART) POPDW();
    // The else-chain is tried only when the normal chain did not spawn an attack.
    if (!SPAWN_CHAINED_ATTACK(attack.CHAIN, false, attack, bat, bslot))
        SPAWN_CHAINED_ATTACK(attack.ELSECHAIN, false, attack, bat, bslot);
}
