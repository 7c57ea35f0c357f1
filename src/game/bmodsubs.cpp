// Experience, levels and stats.
#include "game/bmodsubs.h"

#include <algorithm>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "game/menustuf.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/levels.h"

namespace {

// Index of the first stat bonus in an item's record; the others follow in stat order.
constexpr int32_t ITEM_WORD_STAT_BONUSES = 54;

bool valid_slot(int32_t slot) {
    return slot >= 0 && slot < PARTY_SLOTS;
}

// An index outside the party is clamped to the nearest slot, so -1 gives slot 0. Use valid_slot
// where a bad slot must be told apart.
HEROSTATE& hero(int32_t slot) {
    return GAM.HERO[BOUND(slot, 0, PARTY_SLOTS - 1)];
}

}  // namespace

int32_t HERO_TOTAL_EXP(int32_t hero_slot) {
    const HEROSTATE& h = hero(hero_slot);
    // EXP_CUR counts from the start of the current level, so the points that led to that level are
    // added.
    return clamp_to_int32(int64_t{TOTAL_EXP_TO_LEVEL(h.LEV, h.EXP_MULT)} + h.EXP_CUR);
}

int32_t ALLOWED_TO_GAIN_LEVELS(int32_t heroslot) {
    if (!valid_slot(heroslot) || GAM.HERO[heroslot].ID < 0) return NO;
    return GAM.HERO[heroslot].LEV < CURRENT_MAX_LEVEL() ? YES : NO;
}

void GIVEHEROEXPERIENCE(int32_t who, int32_t exper) {
    HEROSTATE& h = hero(who);
    // Cleared before the early return, so a hero at the level cap doesn't keep the gain of an
    // earlier call.
    h.LEV_GAIN = 0;
    if (ALLOWED_TO_GAIN_LEVELS(who) == NO) return;
    h.EXP_CUR = static_cast<int32_t>(BOUND(int64_t{h.EXP_CUR} + exper, int64_t{INT32_MIN}, int64_t{INT32_MAX}));
    // Each pass pays for one level. With 250 points and steps of 100 and 120, the hero rises twice
    // and keeps 30.
    while (h.EXP_CUR >= h.EXP_NEXT) {
        // A save may hold a negative experience to the next level.
        h.EXP_CUR = clamp_to_int32(int64_t{h.EXP_CUR} - h.EXP_NEXT);
        h.LEV++;
        h.LEV_GAIN++;
        // The level caps may be any a script wrote, the range's top too.
        h.EXP_NEXT = EXPTOLEVEL(clamp_to_int32(int64_t{h.LEV} + 1), h.EXP_MULT);
        // Points beyond the cap are dropped. This exit also ends the loop when EXP_NEXT is 0,
        // where the loop's own test would stay true.
        if (h.LEV >= CURRENT_MAX_LEVEL()) {
            h.EXP_CUR = 0;
            break;
        }
    }
}

void UPDATESTATSLEVELUP(int32_t hero_slot, bool allowforget) {
    HEROSTATE& h = hero(hero_slot);
    // Cleared even without a gain, so that spells learned earlier aren't announced again.
    for (int32_t& w : h.LEARNMASK) w = 0;
    if (h.LEV_GAIN == 0) return;
    HERODEF def;
    LOADHERODATA(def, h.ID);
    std::array<int32_t, STAT_COUNT> bonus{};
    if (PREFBIT(prefOldLevelUpBonusBug) != NO) HERO_TOTAL_EQUIPMENT_BONUSES(hero_slot, bonus);
    // The base moves by the curve's difference between old and new level and keeps whatever else
    // has changed it: a base of 33, where the curve goes from 30 to 38, becomes 41. A negative
    // LEV_GAIN, as SETHEROEXPERIENCE may leave, lowers it the same way.
    for (int32_t s = 0; s < STAT_COUNT; s++) {
        // Saturating: a script's level can put the curve at either end of
        // the 32-bit range.
        int64_t base = int64_t{h.STAT.BASE.STA(s)} + ATLEVEL(h.LEV, def.LEV0.STA(s), def.LEVMAX.STA(s)) -
                       ATLEVEL(wrap_sub(h.LEV, h.LEV_GAIN), def.LEV0.STA(s), def.LEVMAX.STA(s));
        base = std::clamp<int64_t>(base, INT32_MIN, INT32_MAX);
        // With this preference the equipment bonus also goes into the base for every level gained:
        // two levels with a bonus of 3 add 6.
        if (PREFBIT(prefOldLevelUpBonusBug) != NO)
            base = std::clamp<int64_t>(base + int64_t{h.LEV_GAIN} * bonus[s], INT32_MIN, INT32_MAX);
        h.STAT.BASE.STA(s) = static_cast<int32_t>(base);
    }
    // The refills below copy MAX, so it has to be up to date first.
    RECOMPUTE_HERO_MAX_STATS(hero_slot);
    if (PREFBIT(prefNoHpRefillOnLevelUp) == NO) h.STAT.CUR.HP = h.STAT.MAX.HP;
    if (PREFBIT(prefNoMpRefillOnLevelUp) == NO) {
        h.STAT.CUR.MP = h.STAT.MAX.MP;
        RESET_LEVELMP(hero_slot);
    }
    // Stats 0 and 1 are HP and MP, which have their own refill preferences above; the rest simply
    // follow MAX.
    for (int32_t s = 2; s < STAT_COUNT; s++) h.STAT.CUR.STA(s) = h.STAT.MAX.STA(s);
    LEARN_SPELLS_FOR_CURRENT_LEVEL(hero_slot, allowforget);
}

void SETHEROEXPERIENCE(int32_t who, int32_t amount, bool allowforget) {
    HEROSTATE& h = hero(who);
    int32_t orig_lev = h.LEV;
    const int32_t total = TOTAL_EXP_TO_LEVEL(h.LEV, h.EXP_MULT);
    bool lost = false;
    // Enough for the present level: the hero stays on it and receives the excess. With orig_lev at
    // 0, LEV_GAIN remains what GIVEHEROEXPERIENCE counted.
    if (amount >= total) {
        // A damaged curve's total can be negative.
        amount = clamp_to_int32(int64_t{amount} - total);
        orig_lev = 0;
    } else {
        // Too little for the present level: the hero climbs again from level 0. EXP_NEXT must be
        // reset as well, for it still holds the cost of the old level. If a hero of level 5 gets
        // back to 3, LEV_GAIN ends as 3 - 5 = -2.
        h.LEV = 0;
        h.EXP_NEXT = EXPTOLEVEL(1, h.EXP_MULT);
        lost = true;
    }
    h.EXP_CUR = 0;
    GIVEHEROEXPERIENCE(who, amount);
    // Counted from the old level, so that the stats move by the curve's
    // difference between the two levels.
    h.LEV_GAIN -= orig_lev;
    UPDATESTATSLEVELUP(who, allowforget);
    // After a loss, spells picked up on the way are not reported as newly learned.
    if (lost) {
        for (int32_t& w : h.LEARNMASK) w = 0;
    }
    EVALHEROTAGS();
    TAG_UPDATES(true);
}

void LEARN_SPELLS_FOR_CURRENT_LEVEL(int32_t who, bool allowforget) {
    HEROSTATE& h = hero(who);
    for (int32_t& w : h.LEARNMASK) w = 0;
    HERODEF def;
    LOADHERODATA(def, h.ID);
    for (int32_t j = 0; j < 4; j++) {
        for (int32_t o = 0; o < 24; o++) {
            const SPELLLIST& sp = def.SPELL_LISTS[j][o];
            // LEARNED is the level plus one, so 6 means level 5 and 0 means not learned by level.
            // Just empty slots are filled; a spell put there by other means stays.
            if (h.SPELLS[j][o] == 0 && sp.ATTACK >= 1 && sp.LEARNED >= 1 && h.LEV >= sp.LEARNED - 1) {
                h.SPELLS[j][o] = sp.ATTACK;
                // 24 bits a list in words of 16 bits: list 2, slot 5 is bit 53, which is bit 5 of
                // word 3.
                const int32_t bit = j * 24 + o;
                h.LEARNMASK[bit / 16] |= 1 << (bit % 16);
            }
            // A spell is forgotten only if the slot still holds the one this list teaches.
            if (allowforget && h.LEV < sp.LEARNED - 1 && h.SPELLS[j][o] == sp.ATTACK) h.SPELLS[j][o] = 0;
        }
    }
}

void HERO_TOTAL_EQUIPMENT_BONUSES(int32_t hero_slot, std::array<int32_t, STAT_COUNT>& bonuses) {
    bonuses.fill(0);
    std::vector<int32_t> buf(static_cast<size_t>(DIMBINSIZE(12) + 1), 0);
    for (const EQUIPSLOT& e : hero(hero_slot).EQUIP) {
        if (e.ID < 0) continue;
        LOADITEMDATA(buf, e.ID);
        for (int32_t s = 0; s < STAT_COUNT; s++) {
            const size_t w = static_cast<size_t>(ITEM_WORD_STAT_BONUSES + s);
            // The record's length comes from DIMBINSIZE, so a bonus word beyond its end counts as
            // no bonus.
            if (w < buf.size()) bonuses[s] += buf[w];
        }
    }
}

void RECOMPUTE_HERO_MAX_STATS(int32_t hero_slot) {
    HEROSTATE& h = hero(hero_slot);
    std::array<int32_t, STAT_COUNT> bonus{};
    HERO_TOTAL_EQUIPMENT_BONUSES(hero_slot, bonus);
    for (int32_t s = 0; s < STAT_COUNT; s++) {
        // Scripts and saves may put a base anywhere in the 32-bit range.
        int32_t v = clamp_to_int32(int64_t{h.STAT.BASE.STA(s)} + bonus[s]);
        // A cap of 0 or less means no cap. It applies to base and equipment together, and the base
        // itself stays uncut.
        const int32_t cap = GEN[genStatCaps + s];
        if (cap >= 1) v = SMALL(v, cap);
        if (PREFBIT(prefMinimumStatsZero) != NO) {
            v = LARGE(v, 0);
            h.STAT.CUR.STA(s) = LARGE(h.STAT.CUR.STA(s), 0);
        }
        h.STAT.MAX.STA(s) = v;
    }
}

// The reverse of RECOMPUTE_HERO_MAX_STATS, for when MAX was set directly: MAX 120 with bonuses of
// 20 gives base 100. Recomputing returns 120 again unless a cap or the zero minimum steps in.
void COMPUTE_HERO_BASE_STATS_FROM_MAX(int32_t hero_slot) {
    HEROSTATE& h = hero(hero_slot);
    std::array<int32_t, STAT_COUNT> bonus{};
    HERO_TOTAL_EQUIPMENT_BONUSES(hero_slot, bonus);
    for (int32_t s = 0; s < STAT_COUNT; s++) h.STAT.BASE.STA(s) = clamp_to_int32(int64_t{h.STAT.MAX.STA(s)} - bonus[s]);
}

void UPDATE_HERO_MAX_AND_CUR_STATS(int32_t who) {
    HEROSTATE& h = hero(who);
    RECOMPUTE_HERO_MAX_STATS(who);
    // HP and MP are cut to the new maximum but not raised to it, so a change of maximum doesn't
    // heal.
    h.STAT.CUR.HP = SMALL(h.STAT.CUR.HP, h.STAT.MAX.HP);
    h.STAT.CUR.MP = SMALL(h.STAT.CUR.MP, h.STAT.MAX.MP);
    for (int32_t s = 2; s < STAT_COUNT; s++) h.STAT.CUR.STA(s) = h.STAT.MAX.STA(s);
}

void GET_MAX_LEVELMP(std::array<int32_t, 8>& ret, int32_t hero_level) {
    // Levels 0, 1, 2, ... fill rounds of 1, 2, ..., 8 slots from slot 0 up,
    // then start again: one cycle of 36 levels gives slot k 8 - k. Counted in
    // whole cycles, so that a script's level of two billion costs no more
    // than level 99.
    ret.fill(0);
    // Level 0 already counts as one level; anything below gives no slots.
    const int64_t levels = std::max<int64_t>(int64_t{hero_level} + 1, 0);
    const int64_t cycles = levels / 36;
    for (int32_t k = 0; k < 8; k++) ret[k] = static_cast<int32_t>(cycles * (8 - k));
    // Level 39 is 40 levels: one cycle gives 8, 7, 6 and so on, and the other 4 go to slots 0, 0,
    // 1, 0, making 11, 8, 6. At most 35 are left over, so the rounds don't run past slot 7.
    int64_t rest = levels % 36;
    for (int32_t round = 1; rest > 0; round++) {
        for (int32_t k = 0; k < round && rest > 0; k++, rest--) ret[k]++;
    }
}

void RESET_LEVELMP(int32_t who) {
    std::array<int32_t, 8> maxima{};
    GET_MAX_LEVELMP(maxima, hero(who).LEV);
    std::copy(maxima.begin(), maxima.end(), hero(who).LEVELMP);
}

// Only current HP and MP cross over; changes to other stats during the battle don't reach the
// party.
void EXPORT_BATTLE_HERO_STATS(std::span<const BATTLESPRITE> bslot) {
    for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(bslot.size()); i++) {
        if (GAM.HERO[i].ID < 0) continue;
        GAM.HERO[i].STAT.CUR.HP = bslot[i].STAT.CUR.HP;
        GAM.HERO[i].STAT.CUR.MP = bslot[i].STAT.CUR.MP;
    }
}

// MAX is not copied, so after a level-up the battle sprite may hold more HP than its own maximum.
void IMPORT_BATTLE_HERO_STATS(std::span<BATTLESPRITE> bslot) {
    for (int32_t i = 0; i < 4 && i < static_cast<int32_t>(bslot.size()); i++) {
        if (GAM.HERO[i].ID < 0) continue;
        bslot[i].STAT.CUR.HP = GAM.HERO[i].STAT.CUR.HP;
        bslot[i].STAT.CUR.MP = GAM.HERO[i].STAT.CUR.MP;
    }
}
