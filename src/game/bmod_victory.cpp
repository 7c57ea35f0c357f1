// The battle's rewards: the party's share of experience.
#include <algorithm>
#include <cstdint>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/bmodsubs.h"
#include "game/game_udts.h"
#include "gamedata/general.h"

namespace {
// Preference bits: dead heroes share the experience; every hero gets the
// whole amount instead of a share.
constexpr int32_t PREF_DEAD_HEROES_GAIN_EXP = 19;
constexpr int32_t PREF_NO_EXP_DIVISION = 30;
// Percentages of a share that reserve heroes get, unlocked and locked.
constexpr int32_t GEN_RESERVE_EXP_PERCENT = 90;
constexpr int32_t GEN_LOCKED_RESERVE_EXP_PERCENT = 91;
constexpr int32_t ACTIVE_SLOTS = 4;

double experience_weight(int32_t slot) {
    const HEROSTATE& h = GAM.HERO[slot];
    if (h.ID == -1) return 0.0;
    if (h.STAT.CUR.HP <= 0 && PREFBIT(PREF_DEAD_HEROES_GAIN_EXP) == NO) return 0.0;
    if (slot < ACTIVE_SLOTS) return 1.0;
    return GEN[h.LOCKED != NO ? GEN_LOCKED_RESERVE_EXP_PERCENT : GEN_RESERVE_EXP_PERCENT] / 100.0;
}

// Rounded halves to even, held to the 32-bit range (a share of less than one
// whole hero can exceed the amount).
int32_t rounded(double x) {
    return round_to_int32(std::clamp(x, -2147483648.0, 2147483647.0));
}
}  // namespace

int32_t DISTRIBUTE_PARTY_EXPERIENCE(int32_t e) {
    double weights[PARTY_SLOTS];
    double sum = 0.0;
    for (int32_t slot = 0; slot < PARTY_SLOTS; slot++) {
        weights[slot] = experience_weight(slot);
        sum += weights[slot];
    }
    if (sum > 0.0 && PREFBIT(PREF_NO_EXP_DIVISION) == NO) e = rounded(e / sum);
    for (int32_t slot = 0; slot < PARTY_SLOTS; slot++) {
        if (GAM.HERO[slot].ID == -1) continue;
        GIVEHEROEXPERIENCE(slot, rounded(weights[slot] * e));
        UPDATESTATSLEVELUP(slot, false);
    }
    return e;
}
