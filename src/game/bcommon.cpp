/*
 * Works out a hero's damage factor for each element by merging the hero's own value with those of
 * five equipment entries. The values are laid out as six rows, and each element's column goes
 * through the one merging rule that the game's formula number selects. NaN stands for no value,
 * and all three rules skip whatever is not finite.
 */
#include "game/bcommon.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"

void CALC_HERO_ELEMENTALS(std::span<float> elemental_resists, int32_t who) {
    if (who < 0 || who >= PARTY_SLOTS) return;
    const HEROSTATE& hero = GAM.HERO[who];
    // Bounded by the row length and the caller's span; entries of the span past this count keep
    // their old values.
    const int32_t count = std::min(std::clamp(GEN[genNumElements], 0, MAX_ELEMENTS),
                                   static_cast<int32_t>(elemental_resists.size()));
    constexpr float none = std::numeric_limits<float>::quiet_NaN();
    // Row 0 the hero's own, rows 1..5 the equipment entries (NaN where empty).
    std::array<std::vector<float>, 6> rows;
    rows[0].assign(hero.ELEMENTALS, hero.ELEMENTALS + MAX_ELEMENTS);
    for (int32_t j = 0; j < 5; ++j) {
        std::vector<float>& row = rows[1 + j];
        if (hero.EQUIP[j].ID >= 0) LOADITEMELEMENTALS(hero.EQUIP[j].ID, row);
        // The column loop indexes every row up to count, so a short row is padded with NaN, which
        // merging ignores.
        row.resize(MAX_ELEMENTS, none);
        if (hero.EQUIP[j].ID < 0) std::fill(row.begin(), row.end(), none);
    }
    const int32_t formula = GEN[genEquipMergeFormula];
    std::array<float, 6> column{};
    for (int32_t k = 0; k < count; ++k) {
        for (size_t r = 0; r < rows.size(); ++r) column[r] = rows[r][k];
        elemental_resists[k] = EQUIP_ELEMENTAL_MERGE(column, formula);
    }
}

float EQUIP_ELEMENTAL_MERGE(std::span<const float> values, int32_t formula) {
    switch (formula) {
        case 0:
            return AWFUL_COMPATIBLE_EQUIP_ELEMENTAL_MERGING(values);
        case 1:
            return MULTIPLICATIVE_EQUIP_ELEMENTAL_MERGING(values);
        case 2:
            return ADDITIVE_EQUIP_ELEMENTAL_MERGING(values);
        default:
            return 0.0f;
    }
}

// Rises from 0 at 0.12 to 1 at 0.24, falls back to 0 at 1.0, then grows without limit: 0.18 gives
// 0.5, 0.62 gives 0.5 and 1.5 gives 0.5.
double FUZZY_STRONG_AMOUNT(double value) {
    if (!(value > 0.12)) return 0.0;  // NaN too
    if (value <= 0.24) return (value - 0.12) / 0.12;
    if (value <= 1.0) return (1.0 - value) / 0.76;
    return value - 1.0;
}

// The old editor's rule, kept for the games made with it: weakness below 1,
// strength above it and immunity near 0 are each judged by fuzzy ramps.
float AWFUL_COMPATIBLE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values) {
    double sign = 1.0, weak_bit = -1.0, strong_amount = -1.0, immunemult = 1.0;
    for (float f : values) {
        const double v = f;
        if (!std::isfinite(v)) continue;
        if (v < 0) sign = -1.0;
        const double absval = std::fabs(v);
        // Only the largest weakness and the largest strength count, so two values of 1.5
        // strengthen no more than one; the immunity factors multiply.
        weak_bit = std::max(weak_bit, FUZZYTHRESHOLD(absval, 1.0, 0.24));
        strong_amount = std::max(strong_amount, FUZZY_STRONG_AMOUNT(absval));
        immunemult *= FUZZYTHRESHOLD(absval, 0.0, 0.12);
    }
    // Equals 1 - 0.88 * weak_bit: 0 gives 1 and 1 gives 0.12. The next line likewise equals 1 +
    // strong_amount.
    const double weakmult = 0.12 * weak_bit - weak_bit + 1.0;
    const double strongmult = 2.0 * strong_amount - strong_amount + 1.0;
    return static_cast<float>(sign * weakmult * strongmult * immunemult);
}

float MULTIPLICATIVE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values) {
    double product = 1.0, sign = 1.0;
    for (float f : values) {
        const double v = f;
        if (!std::isfinite(v)) continue;
        // One negative value makes the result negative and a second does not cancel it: -2 and
        // -0.5 give -1.
        if (v < 0) sign = -1.0;
        product *= std::fabs(v);
    }
    return static_cast<float>(sign * product);
}

float ADDITIVE_EQUIP_ELEMENTAL_MERGING(std::span<const float> values) {
    double sum = 1.0;
    for (float f : values) {
        const double v = f;
        // Adds each value's distance from the neutral 1.0: 1.5 and 1.25 give 1.75, while 0.5 and
        // 0.25 give -0.25.
        if (std::isfinite(v)) sum += v - 1.0;
    }
    return static_cast<float>(sum);
}
