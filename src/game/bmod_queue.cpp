// The attack queue: every decided action waits in ATKQ until it is due.
// Entries are scanned in index order, which breaks every tie.
#include <algorithm>
#include <limits>

#include "game/bmod.h"
#include "game/game.h"
#include "gamedata/attacks.h"
#include "gamedata/loading.h"
#include "gamedata/uicolors.h"
#include "graphics/text.h"

namespace {

// The turn-based delay is ordered by the attack's own delay first, then by
// the attacker's initiative, which adds at most 1000 per place.
constexpr int32_t TURN_DELAY_SCALE = 1001;
// Multiplies the attacker's INITIATIVE_ORDER. A delay of 2 queued in turn-based mode is stored as
// 2002, and place 1 lifts it to 3002.
constexpr int32_t INITIATIVE_SCALE = 1000;

// BATTL may be null, and an attack queued then keeps its delay unscaled.
bool turn_based() {
    return BATTL && BATTL->TURN.MODE == turnTURN;
}

// Guards every index into the battle slots here, since an entry's attacker or target may be -1.
bool valid_unit(int32_t slot) {
    return slot >= 0 && slot < UNIT_COUNT;
}

}  // namespace

// Fills in the delays and the blocking default from the attack's own data, then hands over to the
// overload that takes them explicitly.
void QUEUE_ATTACK(int32_t attack, int32_t who, const UnitList& targs, int32_t override_blocking,
                  bool dont_retarget) {
    ATTACKDATA atk;
    LOADATTACKDATA(atk, attack);
    bool blocking = atk.NONBLOCKING == NO;
    // An override of -2 or lower keeps the attack's own setting. From -1 up, NO makes the entry
    // non-blocking and any other value makes it blocking.
    if (override_blocking > -2) blocking = override_blocking != NO;
    QUEUE_ATTACK(attack, who, atk.ATTACK_DELAY, atk.TURN_DELAY, targs, blocking, dont_retarget);
}

void QUEUE_ATTACK(int32_t attack, int32_t who, int32_t delay, int32_t turn_delay, const UnitList& targs,
                  bool blocking, bool dont_retarget) {
    if (turn_based()) {
        // Widened to 64 bits because a delay of 3,000,000 would scale to 3,003,000,000, which does
        // not fit in int32_t. The clamp stores the int32_t maximum instead.
        const int64_t scaled = static_cast<int64_t>(delay) * TURN_DELAY_SCALE;
        delay = static_cast<int32_t>(std::clamp<int64_t>(scaled, std::numeric_limits<int32_t>::min(),
                                                         std::numeric_limits<int32_t>::max()));
    }
    // The lowest free slot is reused, so a newer attack can sit before an older one and win a tie
    // against it.
    int32_t slot = -1;
    for (size_t i = 0; i < ATKQ.size(); i++)
        if (ATKQ[i].USED == NO) {
            slot = static_cast<int32_t>(i);
            break;
        }
    if (slot < 0) {
        // The old size is the index of the first entry that the resize adds. The other 15 hold the
        // same default value that clearing gives and are found by later searches.
        slot = static_cast<int32_t>(ATKQ.size());
        ATKQ.resize(ATKQ.size() + 16);
    }
    SET_ATTACK_QUEUE_SLOT(slot, attack, who, delay, turn_delay, targs, blocking, dont_retarget);
}

// Overwrites whatever the slot held, used or not. A slot outside the queue is ignored; the queue
// grows only in QUEUE_ATTACK.
void SET_ATTACK_QUEUE_SLOT(int32_t slot, int32_t attack, int32_t who, int32_t delay, int32_t turn_delay,
                           const UnitList& targs, bool blocking, bool dont_retarget) {
    if (slot < 0 || slot >= static_cast<int32_t>(ATKQ.size())) return;
    ATTACKQUEUE& q = ATKQ[slot];
    q.USED = YES;
    q.ATTACK = attack;
    q.ATTACKER = who;
    q.DELAY = delay;
    q.TURN_DELAY = turn_delay;
    // The entry owns its copy of the targets, which retargeting and the removal of dead units
    // rewrite in place.
    q.T = targs;
    q.BLOCKING = blocking ? YES : NO;
    q.DONT_RETARGET = dont_retarget ? YES : NO;
}

// Resets the whole entry but keeps its place, so the indices of the other entries do not shift.
void CLEAR_ATTACK_QUEUE_SLOT(int32_t slot) {
    if (slot >= 0 && slot < static_cast<int32_t>(ATKQ.size())) ATKQ[slot] = ATTACKQUEUE{};
}

void CLEAR_ATTACK_QUEUE() {
    for (ATTACKQUEUE& q : ATKQ) q = ATTACKQUEUE{};
}

bool HAS_QUEUED_ATTACKS(int32_t who) {
    return std::any_of(ATKQ.begin(), ATKQ.end(),
                       [who](const ATTACKQUEUE& q) { return q.USED != NO && q.ATTACKER == who; });
}

// Decides whether an entry's delay may run and whether it may start. Its turn delay must be used
// up, where values below zero count too, and its attacker must be a real slot with STUN at its
// maximum. With STUN at 9 of 10 the entry is frozen, not lost.
bool ATKQ_ATTACK_ACTIVE(const ATTACKQUEUE& entry, const BattleSlots& bslot) {
    if (entry.USED == NO || entry.TURN_DELAY > 0 || entry.ATTACKER < 0) return false;
    if (!valid_unit(entry.ATTACKER)) return false;
    const BATTLESTATS& stat = bslot[entry.ATTACKER].STAT;
    return stat.CUR.STUN >= stat.MAX.STUN;
}

// Takes one tick off each active entry and stops at 0. Entries of stunned attackers keep their
// delay and resume from it later.
void DECREMENT_ATTACK_QUEUE_DELAYS(const BattleSlots& bslot) {
    for (ATTACKQUEUE& q : ATKQ)
        if (ATKQ_ATTACK_ACTIVE(q, bslot)) q.DELAY = std::max(0, q.DELAY - 1);
}

// Skips the waiting: the smallest active delay is subtracted from all active entries, so the next
// attack is due at once and the gaps between them stay. Delays 2002, 3003 and 5005 become 0, 1001
// and 3003.
void TURN_MODE_DECREMENT_ATTACK_QUEUE_DELAYS(const BattleSlots& bslot) {
    bool any = false;
    int32_t least = 0;
    for (const ATTACKQUEUE& q : ATKQ) {
        if (!ATKQ_ATTACK_ACTIVE(q, bslot)) continue;
        // The first active entry seeds the minimum, so no start value has to be larger than every
        // possible delay.
        if (!any || q.DELAY < least) least = q.DELAY;
        any = true;
    }
    if (!any) return;
    for (ATTACKQUEUE& q : ATKQ)
        if (ATKQ_ATTACK_ACTIVE(q, bslot)) q.DELAY -= least;
}

// Starts at most one due attack per call by copying it into the battle state and freeing its slot.
// Other due entries wait for a later call.
void BATTLE_CHECK_DELAYS(BATTLESTATE& bat, BattleSlots& bslot) {
    for (size_t i = 0; i < ATKQ.size(); i++) {
        ATTACKQUEUE& q = ATKQ[i];
        if (!ATKQ_ATTACK_ACTIVE(q, bslot) || q.DELAY > 0) continue;
        // Target lists are packed from index 0, so -1 here means the list is empty. Such an entry
        // is dropped and the scan goes on.
        const int32_t first = q.T[0];
        if (first == -1) {
            CLEAR_ATTACK_QUEUE_SLOT(static_cast<int32_t>(i));
            continue;
        }
        const BATTLESPRITE& attacker = bslot[q.ATTACKER];
        // A bequesting attacker may be at 0 HP and aim at itself, and must not be retargeted for
        // that.
        const bool own_bequest = first == q.ATTACKER && attacker.BEQUESTING != NO;
        if (valid_unit(first) && bslot[first].STAT.CUR.HP < 1 && !own_bequest &&
            !ATTACK_CAN_HIT_DEAD(q.ATTACKER, q.ATTACK, attacker.STORED_TARGS_CAN_BE_DEAD != NO)) {
            if (q.DONT_RETARGET != NO) {
                CLEAR_ATTACK_QUEUE_SLOT(static_cast<int32_t>(i));
                // Unlike the empty list above, this drop ends the call, so later entries wait for
                // the next one.
                return;
            }
            // Rewrites the entry's own list. Queueing is off because the attack already has its
            // slot.
            AUTOTARGET(q.ATTACKER, q.ATTACK, bslot, q.T, false, -2, false);
        }
        bat.ATK.ID = q.ATTACK;
        bat.ACTING = q.ATTACKER;
        bat.ANIM_T = q.T;
        bat.ANIM_BLOCKING_DELAY = q.BLOCKING;
        bat.ANIM_READY = NO;
        // Must come after the copies above, since q refers to the slot being cleared.
        CLEAR_ATTACK_QUEUE_SLOT(static_cast<int32_t>(i));
        return;
    }
}

// In turnACTIVE mode an attack blocks only once its turn delay is used up and its delay is still
// running. In other modes either delay blocks. An entry with TURN_DELAY 2 and DELAY 0 therefore
// blocks outside turnACTIVE only.
bool BLOCKED_BY_ATTACK(const BATTLESTATE& bat, int32_t who) {
    for (const ATTACKQUEUE& q : ATKQ) {
        if (q.USED == NO || q.ATTACKER != who || q.BLOCKING == NO) continue;
        if (bat.TURN.MODE == turnACTIVE) {
            if (q.TURN_DELAY <= 0 && q.DELAY > 0) return true;
        } else if (q.DELAY > 0 || q.TURN_DELAY > 0) {
            return true;
        }
    }
    return false;
}

// Covers the entries that BLOCKED_BY_ATTACK passes over in turnACTIVE mode.
bool HAS_BLOCKING_TURN_DELAYED_ATTACKS(int32_t who) {
    return std::any_of(ATKQ.begin(), ATKQ.end(), [who](const ATTACKQUEUE& q) {
        return q.USED != NO && q.ATTACKER == who && q.BLOCKING != NO && q.TURN_DELAY > 0;
    });
}

// Counts one turn of this attacker. There is no floor: an entry that has not started goes on to -1
// and below, which still counts as active.
void UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(int32_t who) {
    for (ATTACKQUEUE& q : ATKQ)
        if (q.USED != NO && q.ATTACKER == who) q.TURN_DELAY -= 1;
}

// Non-blocking attacks of the same unit stay queued.
void CANCEL_BLOCKING_ATTACKS_FOR_HERO_OR_ENEMY(int32_t who) {
    for (ATTACKQUEUE& q : ATKQ)
        if (q.USED != NO && q.ATTACKER == who && q.BLOCKING != NO) q = ATTACKQUEUE{};
}

// Only entries with a turn delay of exactly 0 are shifted, and each call adds the offset again to
// those still at 0.
void APPLY_INITIATIVE_ORDER(const BattleSlots& bslot) {
    for (ATTACKQUEUE& q : ATKQ) {
        if (q.USED == NO || q.TURN_DELAY != 0 || !valid_unit(q.ATTACKER)) continue;
        const int64_t key = static_cast<int64_t>(q.DELAY) +
                            static_cast<int64_t>(INITIATIVE_SCALE) * bslot[q.ATTACKER].INITIATIVE_ORDER;
        q.DELAY = static_cast<int32_t>(std::clamp<int64_t>(key, std::numeric_limits<int32_t>::min(),
                                                           std::numeric_limits<int32_t>::max()));
    }
}

// Prints one row per slot, with "-" for a free one. A used row reads turn delay/delay, name:slot,
// attack:number, the targets, then B or N for blocking and d for no retargeting.
void DISPLAY_ATTACK_QUEUE(const BattleSlots& bslot) {
    for (size_t i = 0; i < ATKQ.size(); i++) {
        const ATTACKQUEUE& q = ATKQ[i];
        std::string line = "-";
        if (q.USED != NO) {
            const std::string who = valid_unit(q.ATTACKER) ? bslot[q.ATTACKER].NAME : "";
            line = std::to_string(q.TURN_DELAY) + "/" + std::to_string(q.DELAY) + " " + who + ":" +
                   std::to_string(q.ATTACKER) + " " + READATTACKNAME(q.ATTACK) + ":" + std::to_string(q.ATTACK) +
                   " ";
            for (int32_t t : q.T)
                if (t >= 0) line += std::string(1, static_cast<char>(24)) + std::to_string(t);
            line += " ";
            line += q.BLOCKING != NO ? "B" : "N";
            if (q.DONT_RETARGET != NO) line += "d";
        }
        EDGEPRINT(line, 0, static_cast<int32_t>(10 * i), UILOOK[UI_TEXT], VPAGE);
    }
}
