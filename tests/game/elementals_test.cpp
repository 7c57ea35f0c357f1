// Elemental resistances: the three merging rules on the worked examples, and
// a hero's multipliers merged with what it wears.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/bcommon.h"
#include "gamedata/genwords.h"
#include "shop_testing.h"

namespace {

using shoptest::Def;
using shoptest::FixtureGame;

// Among a case's values NaN stands for a multiplier that is not set, which the merge skips as it
// does INF; as an expected result it marks a rule that is not checked.
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
constexpr float INF = std::numeric_limits<float>::infinity();

TEST(ElementalMerge, TheThreeRules) {
    struct Case {
        std::vector<float> values;  // the hero's first
        double compatible, multiplicative, additive;
    };
    const double skip = NaN;  // not stated for this case
    // Rule 1 is the product and rule 2 is 1 plus the sum of each value minus 1: {1, 0.5, 0.5}
    // gives 0.25 and 1 + 0 - 0.5 - 0.5 = 0.
    const Case cases[] = {
        {{2, 0.5}, 0.842105, 1, 1.5},
        {{1, 0.5, 0.5}, 0.698061, 0.25, 0},
        {{-1, 0.5}, -0.698061, -0.5, -1.5},
        {{2, 0.24}, 0.24, 0.48, 1.24},
        {{-1, -1}, skip, -1, -3},
        {{0, 2}, 0, 0, 1},
        {{0.06f}, 0.06, 0.06, 0.06},
        {{NaN, NaN}, 0, 1, 1},
        {{2, INF, NaN}, 2, 2, 2},
        {{1.5f}, 1.5, 1.5, 1.5},
        {{0.12f}, 0.12, 0.12, 0.12},
    };
    for (const Case& c : cases) {
        std::string what;
        for (float v : c.values) what += std::to_string(v) + " ";
        // EXPECT_NEAR fails whenever one side is NaN, so an unstated result has to be left out.
        if (!std::isnan(c.compatible)) {
            EXPECT_NEAR(EQUIP_ELEMENTAL_MERGE(c.values, 0), c.compatible, 1e-6) << what;
        }
        EXPECT_NEAR(EQUIP_ELEMENTAL_MERGE(c.values, 1), c.multiplicative, 1e-6) << what;
        EXPECT_NEAR(EQUIP_ELEMENTAL_MERGE(c.values, 2), c.additive, 1e-6) << what;
        EXPECT_EQ(EQUIP_ELEMENTAL_MERGE(c.values, 3), 0.0f) << what;
        EXPECT_EQ(EQUIP_ELEMENTAL_MERGE(c.values, -1), 0.0f) << what;
    }
}

TEST(ElementalMerge, FuzzyStrongAmount) {
    struct Case {
        double in, want;
    };
    // The amount climbs from 0 at 0.12 to 1 at 0.24 and falls back to 0 at 1, so 0.62 gives 0.38 /
    // 0.76 = 0.5; above 1 it is the excess, 3 - 1 = 2.
    for (const Case c : {Case{0.12, 0}, Case{0.18, 0.5}, Case{0.24, 1}, Case{0.62, 0.5}, Case{1, 0}, Case{3, 2},
                         Case{-1, 0}, Case{NaN, 0}})
        EXPECT_NEAR(FUZZY_STRONG_AMOUNT(c.in), c.want, 1e-12) << c.in;
}

class HeroElementals : public shoptest::ShopTest {};

TEST_F(HeroElementals, TheHeroAndWhatItWears) {
    FixtureGame g = shop_game();
    g.gen[genNumElements] = 8;
    g.gen[genEquipMergeFormula] = 1;
    // Item 2 halves element 0 and doubles element 7; item 3 is immune to element 1.
    auto elementals = [&](int item, std::vector<float> v) {
        qeltest::WordRecord r = g.record(Def::itm, item).chars(0, "Armour");
        // Elements past the given list get 1, the neutral multiplier, so the item leaves them
        // alone.
        for (int k = 0; k < 64; ++k) r.single(82 + 2 * k, k < static_cast<int>(v.size()) ? v[k] : 1.0f);
    };
    elementals(2, {0.5f, 1, 1, 1, 1, 1, 1, 2});
    elementals(3, {1, 0});
    open(g);
    HEROSTATE& h = GAM.HERO[1];
    h.ID = 0;
    for (float& e : h.ELEMENTALS) e = 1.0f;
    h.ELEMENTALS[0] = 2.0f;
    h.EQUIP[1].ID = 2;
    h.EQUIP[3].ID = 3;
    // The filler 9 shows which entries the call writes: those past the game's 8 elements must keep
    // it.
    std::vector<float> out(64, 9.0f);
    CALC_HERO_ELEMENTALS(out, 1);
    // Products of hero, item 2 and item 3: element 0 is 2 * 0.5 * 1 = 1, element 1 is 1 * 1 * 0 =
    // 0.
    const std::vector<float> want = {1, 0, 1, 1, 1, 1, 1, 2};
    for (int k = 0; k < 8; ++k) EXPECT_FLOAT_EQ(out[k], want[k]) << k;
    for (int k = 8; k < 64; ++k) EXPECT_EQ(out[k], 9.0f) << k << " kept";
    // The game is already open, so the formula is changed in GEN and not in g. Element 0 is now 1
    // + 1 - 0.5 + 0 = 1.5.
    GEN[genEquipMergeFormula] = 2;
    CALC_HERO_ELEMENTALS(out, 1);
    EXPECT_FLOAT_EQ(out[0], 1.5f);
    EXPECT_FLOAT_EQ(out[1], 0.0f);
    EXPECT_FLOAT_EQ(out[7], 2.0f);
}

}  // namespace
