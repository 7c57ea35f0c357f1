// Attack costs (MP after focus, level MP, HP, money, items) for battle slots
// and for party heroes outside battle, and stealing.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmod_internal.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/loading.h"

using battle_internal::harm_centre;
using battle_internal::saturate;

namespace {

constexpr int64_t MAX_GOLD = 2000000000;
constexpr int32_t CAPTION_TICKS = 40;
constexpr int32_t LEVEL_MP_POOLS = 8;
constexpr int32_t SPCLASS_MP = 0, SPCLASS_LEVEL_MP = 1;

// Guards every index into LEVELMP in the cost code, since the pool number comes from the caller or
// from CONSUME_LMP.
bool valid_pool(int32_t lmplev) {
    return lmplev >= 0 && lmplev < LEVEL_MP_POOLS;
}

bool party_slot(int32_t slot) {
    return slot >= 0 && slot < PARTY_SLOTS;
}

void show_cost(BATTLESPRITE& b, const std::string& text) {
    b.HARM.TICKS = GEN[genDamageDisplayTicks];
    b.HARM.POS = harm_centre(b);
    b.HARM.TEXT = text;
}

// The theft's caption for 40 ticks and its sound.
void theft_outcome(BATTLESTATE& bat, const std::string& caption, int32_t sound_word) {
    SETBATCAP(bat, caption, CAPTION_TICKS, 0);
    MENUSOUND(GEN[sound_word]);
}

}  // namespace

// Focus is a percentage off, and the discount is rounded down. Cost 25 with focus 30: 25 / 3.33 is
// 7.5, the discount becomes 7 and the result is 18.
int32_t FOCUSCOST(int32_t cost, int32_t focus) {
    if (focus <= 0) return cost;
    return round_to_int32_saturating(cost - std::floor(cost / (100.0 / focus)));
}

bool ATKALLOWED(const ATTACKDATA& attack, int32_t attackerslot, int32_t spclass, int32_t lmplev,
                const BattleSlots& bslot) {
    if (!battle_internal::is_unit(attackerslot)) return false;
    const BATTLESPRITE& a = bslot[attackerslot];
    // A MUTE register below its maximum means muted, which stops only the attacks marked MUTABLE.
    if (a.STAT.CUR.MUTE < a.STAT.MAX.MUTE && attack.MUTABLE != NO) return false;
    // Negative MP counts as 0, so an attack that costs nothing stays allowed. MP is tested here
    // for every spclass, unlike in the overload for party heroes.
    if (int64_t{std::max(a.STAT.CUR.MP, 0)} - FOCUSCOST(attack.MP_COST, a.STAT.CUR.FOCUS) < 0) return false;
    if (!IS_HERO(attackerslot)) return true;  // enemies pay no level MP and no items
    // Level MP is kept in the party record even during battle, while HP and MP come from the
    // battle slot.
    if (spclass == SPCLASS_LEVEL_MP && (!valid_pool(lmplev) || GAM.HERO[attackerslot].LEVELMP[lmplev] < 1))
        return false;
    // Item IDs are stored plus one; an ID below 1 is an empty entry.
    for (const ATTACKDATAITEM& item : attack.ITEM)
        if (item.ID >= 1 && COUNTITEM(item.ID - 1) < item.NUMBER) return false;
    return true;
}

// Outside battle the party record is read directly, and MP matters only for SPCLASS_MP. Mute and
// item costs are not looked at.
bool ATKALLOWED(const ATTACKDATA& attack, int32_t attackerslot, int32_t spclass, int32_t lmplev) {
    if (!party_slot(attackerslot)) return false;
    const HEROSTATE& h = GAM.HERO[attackerslot];
    if (spclass == SPCLASS_MP && h.STAT.CUR.MP < FOCUSCOST(attack.MP_COST, h.STAT.CUR.FOCUS)) return false;
    if (spclass == SPCLASS_LEVEL_MP && (!valid_pool(lmplev) || h.LEVELMP[lmplev] == 0)) return false;
    return h.STAT.CUR.HP != 0;
}

// Affordability is not tested again, so ask ATKALLOWED first. MP, HP and money stop at 0 when the
// cost is larger than what is left.
void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& attack, int32_t attackerslot, BATTLESTATE&, BattleSlots& bslot) {
    if (!battle_internal::is_unit(attackerslot)) return;
    BATTLESPRITE& a = bslot[attackerslot];
    if (attack.MP_COST >= 1)
        a.STAT.CUR.MP = saturate(std::max<int64_t>(
            int64_t{a.STAT.CUR.MP} - FOCUSCOST(attack.MP_COST, a.STAT.CUR.FOCUS), 0));
    if (IS_HERO(attackerslot) && a.CONSUME_LMP >= 0) {
        if (valid_pool(a.CONSUME_LMP)) GAM.HERO[attackerslot].LEVELMP[a.CONSUME_LMP]--;
        // Clearing the pool number makes the level MP a single payment: a later attack by the same
        // unit does not charge it again.
        a.CONSUME_LMP = -1;
    }
    if (attack.HP_COST >= 1) {
        a.STAT.CUR.HP = saturate(std::max<int64_t>(int64_t{a.STAT.CUR.HP} - attack.HP_COST, 0));
        show_cost(a, std::to_string(attack.HP_COST));
        // The cost alone can bring the attacker to 0 HP, so the fade check belongs here as well as
        // after damage.
        TRIGGERFADE(attackerslot, bslot);
    }
    if (attack.MONEY_COST != 0) {
        // In 64 bits: a cost near the 32-bit limits must not wrap the purse.
        GOLD = static_cast<int32_t>(std::clamp<int64_t>(int64_t{GOLD} - attack.MONEY_COST, 0, MAX_GOLD));
        // A cost of 50 shows "50$", and a cost of -50, which pays the attacker, shows "50$+". This
        // replaces the HP cost's text when an attack has both.
        show_cost(a, std::to_string(std::llabs(int64_t{attack.MONEY_COST})) + "$" + (attack.MONEY_COST < 0 ? "+" : ""));
    }
    for (const ATTACKDATAITEM& item : attack.ITEM) {
        if (item.ID < 1) continue;
        // A negative NUMBER gives items: -3 adds three. The sign is turned in 64 bits because the
        // lowest int32_t has no positive counterpart.
        if (item.NUMBER >= 1)
            DELITEM(item.ID - 1, item.NUMBER);
        else if (item.NUMBER < 0)
            GETITEM(item.ID - 1, saturate(-int64_t{item.NUMBER}));
        EVALITEMTAGS();
    }
}

// Only MP and level MP are charged here; the attack's HP, money and item costs are left alone.
void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& attack, int32_t attackerslot, int32_t spclass, int32_t lmplev) {
    if (!party_slot(attackerslot)) return;
    HEROSTATE& h = GAM.HERO[attackerslot];
    // A negative cost restores MP, up to the maximum.
    const int64_t top = std::max(h.STAT.MAX.MP, h.STAT.CUR.MP);
    h.STAT.CUR.MP = static_cast<int32_t>(
        std::clamp<int64_t>(int64_t{h.STAT.CUR.MP} - FOCUSCOST(attack.MP_COST, h.STAT.CUR.FOCUS), 0, top));
    // A save or a script may leave any count, below 0 too: it stops at the range's end.
    if (spclass == SPCLASS_LEVEL_MP && valid_pool(lmplev))
        h.LEVELMP[lmplev] = clamp_to_int32(int64_t{h.LEVELMP[lmplev]} - 1);
}

// Returns the stolen item's number plus one, so that 0 can mean nothing and item 0 can still be
// reported. The rare item is rolled for only when the first roll fails.
int32_t CHECKTHEFTCHANCE(int32_t item, int32_t itemp, int32_t rareitem, int32_t rareitemp) {
    int32_t result = 0;
    // A damaged enemy record may name a negative item: nothing is stolen then,
    // rather than a slot of no item put into the inventory (and its save).
    if (RANDINT(100) < itemp) {
        if (item >= 0) {
            GETITEM(item, 1);
            // Saturating keeps the plus one from overflowing at the top of the range.
            result = saturate(int64_t{item} + 1);
        }
    } else if (RANDINT(100) < rareitemp) {
        if (rareitem >= 0) {
            GETITEM(rareitem, 1);
            result = saturate(int64_t{rareitem} + 1);
        }
    }
    EVALITEMTAGS();
    return result;
}

bool TRYTHEFT(BATTLESTATE& bat, int32_t who, int32_t targ, const ATTACKDATA& attack, BattleSlots& bslot) {
    if (!IS_HERO(who) || !IS_ENEMY(targ) || attack.CAN_STEAL_ITEM == NO) return false;
    ENEMYSTEALDEF& s = bslot[targ].ENEMY.STEAL;
    // THIEVABILITY below 0 means nothing is left to take, 0 allows one successful theft, and above
    // 0 allows repeated ones.
    if (s.THIEVABILITY < 0 || (s.ITEM_RATE < 1 && s.RARE_ITEM_RATE < 1)) {
        theft_outcome(bat, READGLOBALSTRING(111, "Has Nothing", 30), genStealNoItemSound);
        return false;
    }
    const int32_t stolen = CHECKTHEFTCHANCE(s.ITEM, s.ITEM_RATE, s.RARE_ITEM, s.RARE_ITEM_RATE);
    if (stolen == 0) {
        theft_outcome(bat, READGLOBALSTRING(114, "Cannot Steal", 30), genStealFailSound);
        return false;
    }
    // Only a success uses up the single theft; after a failed try the enemy can be tried again.
    // The mark goes on this slot's own ENEMY record.
    if (s.THIEVABILITY == 0) s.THIEVABILITY = -1;
    theft_outcome(bat, READGLOBALSTRING(117, "Stole", 30) + " " + READITEMNAME(stolen - 1), genStealSuccessSound);
    return true;
}
