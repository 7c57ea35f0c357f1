// Elemental resistances: a hero's own damage multipliers merged with those of
// what it wears, by the rule the game's general data chooses (gen word 88:
// 0 compatible, 1 multiplicative, 2 additive; another value gives 0). Merges
// compute in double precision, skip values that are not finite and round
// the result to single precision. Main thread only.
#pragma once

#include <cstdint>
#include <span>

#include "gamedata/udts.h"

// Fills resists(k), k = 0 .. genNumElements - 1 (held to the span's size),
// for the hero in party slot who; later entries, and every entry for a slot
// outside the party, are left alone.
void CALC_HERO_ELEMENTALS(std::span<float> elemental_resists, int32_t who);
// The same into an array of MAX_ELEMENTS multipliers (a battle unit's).
inline void CALC_HERO_ELEMENTALS(float* elementals, int32_t who) {
    CALC_HERO_ELEMENTALS(std::span<float>(elementals, MAX_ELEMENTS), who);
}
float EQUIP_ELEMENTAL_MERGE(std::span<const float> values, int32_t formula);
float AWFUL_COMPATIBLE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values);
float MULTIPLICATIVE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values);
float ADDITIVE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values);
double FUZZY_STRONG_AMOUNT(double value);
