// Elemental resistances: a hero's own damage multipliers merged with those of
// what it wears, by the rule the game's general data chooses (gen word 88:
// 0 compatible, 1 multiplicative, 2 additive; another value gives 0). Merges
// compute in double precision, skip values that are not finite and round
// the result to single precision. Main thread only.
#pragma once

#include <cstdint>
#include <span>

// Fills resists(k), k = 0 .. genNumElements - 1 (held to the span's size),
// for the hero in party slot who; later entries are left alone. Others call
// it by its plain name through game_service_hooks.
namespace mapmode {
void CALC_HERO_ELEMENTALS(std::span<float> elemental_resists, int32_t who);
}
float EQUIP_ELEMENTAL_MERGE(std::span<const float> values, int32_t formula);
float AWFUL_COMPATIBLE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values);
float MULTIPLICATIVE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values);
float ADDITIVE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values);
double FUZZY_STRONG_AMOUNT(double value);
