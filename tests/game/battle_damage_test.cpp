// Damage and aim: one attack on one unit, exact (the aim of formula 3 always
// hits and nothing is randomised), the expected harm worked out from the
// formulas by hand; the bookkeeping a hit leaves; the living-hero counts.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <functional>
#include <limits>

#include "battle_testing.h"
#include "game/embedtext.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"

namespace battletest {
namespace {

// Bit numbers as SETPREFBIT takes them. Bit 25 makes the elemental fail conditions compare the
// multiplier's absolute value, and bit 26 lets an immune target take 0 instead of 1.
constexpr int32_t PREF_OLD_FAIL_VS_RESIST = 25, PREF_IMMUNE_ZERO_DAMAGE = 26;

class Damage : public BattleTest {
  protected:
    // The game record is filled in before open. The 8 elements put index 9 outside the range that
    // counts, and the 7 display ticks are what a hit must leave in HARM.TICKS.
    void SetUp() override {
        BattleTest::SetUp();
        FixtureGame g;
        g.gen[genNumElements] = 8;
        g.gen[genDamageDisplayTicks] = 7;
        open(g);
    }
    // The tests that turn a bit on don't turn it off again themselves, so it happens here, for a
    // failed test as well, while the base fixture is still up.
    void TearDown() override {
        SETPREFBIT(PREF_OLD_FAIL_VS_RESIST, NO);
        SETPREFBIT(PREF_IMMUNE_ZERO_DAMAGE, NO);
        BattleTest::TearDown();
    }
};

// What a case expects on the target's side. A test compares these fields one by one, so a failure
// names the field that differs.
struct Outcome {
    ATTACKRESULT result;
    int32_t h;         // the harm passed out (unchanged on a miss or failure)
    int32_t target_hp;  // afterwards
    std::string text;
    int32_t col;  // the harm text's colour
};

// Each case starts from an attacker with STR 50 and HP 100/100, a target
// with HP 100/100 and DEF 0, and a plain attack of damage formula 3 (all of
// STR, no defence) that always hits; the setup changes what the case needs.
struct Case {
    const char* what;
    // Runs after the defaults are in place and just before INFLICT, so it may override anything
    // resolve has set. It may also change GEN or a preference bit; those outlive the case, and the
    // loop that runs the cases must put them back.
    std::function<void(ATTACKDATA&, BATTLESPRITE& attacker, BATTLESPRITE& target)> setup;
    Outcome want;
    // How many targets the attack is spread over. It matters where DIVIDE_SPREAD_DAMAGE is set: 15
    // harm over 2 is 7.5 and gives 8.
    int32_t tcount = 1;
};

// The target's outcome and what the hit left the attacker.
struct Sides {
    Outcome target;
    int32_t attacker_hp;
    std::string attacker_text;
};

// Builds both units and the attack afresh, lets the setup alter them, then runs INFLICT once.
// Nothing passes from one case to the next through the units; only global settings can. The want
// field is not read here, so callers may leave it empty.
Sides resolve(const Case& c) {
    BATTLESPRITE attacker, target;
    attacker.STAT.CUR.STR = attacker.STAT.MAX.STR = 50;
    attacker.STAT.CUR.HP = attacker.STAT.MAX.HP = 100;
    target.STAT.CUR.HP = target.STAT.MAX.HP = 100;
    // Every register from STAT_POISON to STAT_MUTE starts full. A value below its maximum means
    // the status is active: the stun case needs no more than 999 of 1000 to fail.
    for (int s = STAT_POISON; s <= STAT_MUTE; s++) {
        target.STAT.CUR.STA(s) = target.STAT.MAX.STA(s) = 1000;
        attacker.STAT.CUR.STA(s) = attacker.STAT.MAX.STA(s) = 1000;
    }
    ATTACKDATA atk;
    atk.ID = 7;
    atk.AIM_MATH = 3;
    atk.DAMAGE_MATH = 3;
    c.setup(atk, attacker, target);
    // The odd start value shows whether INFLICT wrote the harm at all. A miss or a failure must
    // leave -12345, which could not be told from a real harm of 0 if h started at 0.
    int32_t h = -12345, targstat = -1;
    // The attacker acts from slot 0 on slot 5. The two numbers feed the bookkeeping by slot, while
    // the harm comes from the two units passed beside them.
    const ATTACKRESULT result = INFLICT(h, targstat, 0, 5, attacker, target, atk, c.tcount);
    return {{result, h, target.STAT.CUR.HP, target.HARM.TEXT, target.HARM.COL}, attacker.STAT.CUR.HP, attacker.HARM.TEXT};
}

Outcome run(const Case& c) {
    return resolve(c).target;
}

// The numbers lie 100 above the UI colour indexes, as does the 140 expected for a drain's text.
// Misses and failures are shown in the damage colour too.
constexpr int32_t DAMAGE = 138, HEALING = 139;  // UI colours 38 and 39

TEST_F(Damage, TheFormulas) {
    const Case cases[] = {
        {"STR 10 against DEF 30: at least 1",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // 10 - 30 / 2 is -5. The result is raised to 1, so strong defence alone never turns
             // an attack into a cure.
             a.DAMAGE_MATH = 0;
             at.STAT.CUR.STR = 10;
             t.STAT.CUR.DEF = 30;
         },
         {ATKHIT, 1, 99, "1", DAMAGE}},
        {"STR 10 against DEF 30, may be zero",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             a.DAMAGE_MATH = 0;
             // Lowers the floor from 1 to 0 but does not remove it: the same -5 gives 0 here, not
             // a cure of 5.
             a.DAMAGE_CAN_BE_ZERO = YES;
             at.STAT.CUR.STR = 10;
             t.STAT.CUR.DEF = 30;
         },
         {ATKHIT, 0, 100, "0", DAMAGE}},
        {"STR 50 against DEF 20: 50 - 20 / 2",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             a.DAMAGE_MATH = 0;
             t.STAT.CUR.DEF = 20;
         },
         {ATKHIT, 40, 60, "40", DAMAGE}},
        {"formula 1: 0.8 STR - 0.1 DEF", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // 0.8 x 50 - 0.1 x 20 = 40 - 2 = 38.
             a.DAMAGE_MATH = 1;
             t.STAT.CUR.DEF = 20;
         },
         {ATKHIT, 38, 62, "38", DAMAGE}},
        {"formula 2: 1.3 STR - DEF", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // 1.3 x 50 - 20 = 65 - 20 = 45, with the defence counted in full rather than halved
             // as in formula 0.
             a.DAMAGE_MATH = 2;
             t.STAT.CUR.DEF = 20;
         },
         {ATKHIT, 45, 55, "45", DAMAGE}},
        {"an element the target is immune to: 1",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // 50 x 0 is 0, and the floor of 1 applies after the elements, so immunity still costs
             // 1 HP unless bit 26 is set.
             a.ELEMENTAL_DAMAGE[2] = YES;
             t.ELEMENTALDMG[2] = 0.0f;
         },
         {ATKHIT, 1, 99, "1", DAMAGE}},
        {"an element at -0.5 heals from 50",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // 40 x -0.5 = -20. A negative harm is a cure: it is passed out as -20, shown as +20
             // and takes HP from 50 to 70. The floor of 1 does not touch it.
             a.ELEMENTAL_DAMAGE[1] = YES;
             t.ELEMENTALDMG[1] = -0.5f;
             at.STAT.CUR.STR = 40;
             t.STAT.CUR.HP = 50;
         },
         {ATKHIT, -20, 70, "+20", HEALING}},
        {"an element beyond genNumElements counts for nothing",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             a.ELEMENTAL_DAMAGE[9] = YES;
             t.ELEMENTALDMG[9] = 0.0f;
         },
         {ATKHIT, 50, 50, "50", DAMAGE}},
        {"extra damage +50 %", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) { a.EXTRA_DAMAGE = 50; },
         {ATKHIT, 75, 25, "75", DAMAGE}},
        {"a cure of 5000 under the cap of 999",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // The cap works on the size of a cure as well: -5000 becomes -999 and HP goes from 1
             // to 1000. The maximum of 2000 leaves room, so it is the cap that limits the cure and
             // not the stat's maximum.
             GEN[genDamageCap] = 999;
             a.CURE_INSTEAD_OF_HARM = YES;
             at.STAT.CUR.STR = 5000;
             t.STAT.CUR.HP = 1;
             t.STAT.MAX.HP = 2000;
         },
         {ATKHIT, -999, 1000, "+999", HEALING}},
        {"shown without inflicting: uncapped, nothing changes",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             GEN[genDamageCap] = 999;
             a.CURE_INSTEAD_OF_HARM = YES;
             a.SHOW_DAMAGE_WITHOUT_INFLICTING = YES;
             at.STAT.CUR.STR = 5000;
             t.STAT.CUR.HP = 1;
             t.STAT.MAX.HP = 2000;
         },
         {ATKHIT, -5000, 1, "+5000", HEALING}},
        {"formula 5 sets half the maximum, whatever the cap",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // Formula 5 aims at a value of the stat: 100 less 50 % is 50, so a target at 80 loses
             // 30. A cap of 10 would have left it at 70.
             GEN[genDamageCap] = 10;
             a.DAMAGE_MATH = 5;
             a.EXTRA_DAMAGE = -50;
             t.STAT.CUR.HP = 80;
         },
         {ATKHIT, 30, 50, "30", DAMAGE}},
        {"formula 6 takes 20 % of the current value",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // Formula 6 works from the current 80 and not from the maximum of 100: 20 % of 80 is
             // 16, which leaves 64.
             a.DAMAGE_MATH = 6;
             a.EXTRA_DAMAGE = -20;
             t.STAT.CUR.HP = 80;
         },
         {ATKHIT, 16, 64, "16", DAMAGE}},
        {"formula 5 with percent damage: the maximum plus 10 %",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) {
             a.DAMAGE_MATH = 5;
             // With this flag the percentage is the harm itself and no longer the value to reach:
             // 100 plus 10 % is 110, which empties the stat.
             a.PERCENT_DAMAGE_NOT_SET = YES;
             a.EXTRA_DAMAGE = 10;
         },
         {ATKHIT, 110, 0, "110", DAMAGE}},
        {"formula 7, multiplier 500 on AP 100, no cap: a stat never goes below 0",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) {
             // 500 x 100 = 50000. The harm passed out and shown is the full figure, although the
             // target had just 100 HP to lose.
             a.DAMAGE_MATH = 7;
             a.ATK_MULT = 500.0f;
             a.BASE_ATK_STAT = 5;
         },
         {ATKHIT, 50000, 0, "50000", DAMAGE}},
        {"spread over 2: 15 gives 8 (half to even)",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE&) {
             // 15 / 2 = 7.5 goes up to 8, while 13 / 2 = 6.5 in the next case goes down to 6. The
             // pair is needed, since either case alone would also fit plain rounding up or down.
             a.DIVIDE_SPREAD_DAMAGE = YES;
             at.STAT.CUR.STR = 15;
         },
         {ATKHIT, 8, 92, "8", DAMAGE},
         2},
        {"spread over 2: 13 gives 6", [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE&) {
             a.DIVIDE_SPREAD_DAMAGE = YES;
             at.STAT.CUR.STR = 13;
         },
         {ATKHIT, 6, 94, "6", DAMAGE},
         2},
        {"no damage: hits a poisoned target, keeps the text",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // Formula 4 reports a hit with harm 0 even though the poison condition is met. The
             // text and colour planted here must survive, which shows that no harm text is
             // written.
             a.DAMAGE_MATH = 4;
             a.FAIL_IF_TARG_POISON = YES;
             t.STAT.CUR.POISON = 10;
             t.HARM.TEXT = "before";
             t.HARM.COL = 5;
         },
         {ATKHIT, 0, 100, "before", 5}},
        {"a cure on a unit harmed by cures harms it",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // The cure's sign is turned round for such a target, so the 30 comes out as ordinary
             // harm, without the plus and in the damage colour.
             a.CURE_INSTEAD_OF_HARM = YES;
             t.HARMED_BY_CURE = YES;
             at.STAT.CUR.STR = 30;
         },
         {ATKHIT, 30, 70, "30", DAMAGE}},
        {"aim 6 with ACC 0 misses", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) { a.AIM_MATH = 6; },
         {ATKMISS, -12345, 100, "miss", DAMAGE}},
        // Percentage aims against a dodge or will a save left at the range's end.
        {"aim 5 against DOG at the range's end hits",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // INT32_MIN has no positive counterpart in 32 bits, so a sum that negates or
             // subtracts it there would overflow. The sure hit depends on the aim being worked out
             // in a wider range.
             a.AIM_MATH = 5;
             at.STAT.CUR.ACC = 1;
             t.STAT.CUR.DOG = INT32_MIN;
         },
         {ATKHIT, 50, 50, "50", DAMAGE}},
        {"aim 7 against WIL at the range's end hits",
         [](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             a.AIM_MATH = 7;
             at.STAT.CUR.MAG = 1;
             t.STAT.CUR.WIL = INT32_MIN;
         },
         {ATKHIT, 50, 50, "50", DAMAGE}},
        {"a stunned target fails", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             a.FAIL_IF_TARG_STUN = YES;
             t.STAT.CUR.STUN = 999;
         },
         {ATKFAIL, -12345, 100, "fail", DAMAGE}},
        {"fail condition 5 at 1.5 against a multiplier of 2.0 fails",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // The conditions are tested against the target's multiplier even for an element the
             // attack does not deal: ELEMENTAL_DAMAGE[3] is not set here. 2.0 lies above the limit
             // of 1.5.
             a.ELEMENTAL_FAIL_CONDS[3] = {5, 1.5f};
             t.ELEMENTALDMG[3] = 2.0f;
         },
         {ATKFAIL, -12345, 100, "fail", DAMAGE}},
        {"... and misses with bit 32",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // Adding 32 leaves condition 5 as it was and changes only how its failure is
             // reported: ATKMISS and "miss" in place of ATKFAIL and "fail".
             a.ELEMENTAL_FAIL_CONDS[3] = {5 + 32, 1.5f};
             t.ELEMENTALDMG[3] = 2.0f;
         },
         {ATKMISS, -12345, 100, "miss", DAMAGE}},
        {"condition 3 at 0 against -0.5 fails",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // Condition 3 fails when the multiplier is below the limit, and -0.5 is below 0.
             a.ELEMENTAL_FAIL_CONDS[0] = {3, 0.0f};
             t.ELEMENTALDMG[0] = -0.5f;
         },
         {ATKFAIL, -12345, 100, "fail", DAMAGE}},
        {"... but not with bit 25 (the absolute value)",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
             // The comparison now uses 0.5, which is not below 0, so the attack goes through. The
             // harm stays 50 because the element is not among those the attack deals.
             SETPREFBIT(PREF_OLD_FAIL_VS_RESIST, YES);
             a.ELEMENTAL_FAIL_CONDS[0] = {3, 0.0f};
             t.ELEMENTALDMG[0] = -0.5f;
         },
         {ATKHIT, 50, 50, "50", DAMAGE}},
        {"a damage colour of its own", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) { a.DAMAGE_COLOR = 201; },
         {ATKHIT, 50, 50, "50", 200}},
        {"the attack's name shown", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) {
             a.SHOW_NAME = YES;
             a.NAME = "Bite";
         },
         {ATKHIT, 50, 50, "50 Bite", DAMAGE}},
    };
    for (const Case& c : cases) {
        // Setups change the cap and bit 25, so both go back before each case. A cap of 10 left by
        // the formula 5 case would otherwise cut the 50000 expected of formula 7.
        GEN[genDamageCap] = 0;
        SETPREFBIT(PREF_OLD_FAIL_VS_RESIST, NO);
        const Outcome got = run(c);
        EXPECT_EQ(got.result, c.want.result) << c.what;
        EXPECT_EQ(got.h, c.want.h) << c.what;
        EXPECT_EQ(got.target_hp, c.want.target_hp) << c.what;
        EXPECT_EQ(got.text, c.want.text) << c.what;
        EXPECT_EQ(got.col, c.want.col) << c.what;
    }
}

// The same attack as the immunity case in TheFormulas, where the harm was raised to 1. With the
// bit on it stays 0 and the target keeps its 100 HP.
TEST_F(Damage, ImmunityGivesZeroWithBit26) {
    SETPREFBIT(PREF_IMMUNE_ZERO_DAMAGE, YES);
    const Outcome got = run({"", [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
                                 a.ELEMENTAL_DAMAGE[2] = YES;
                                 t.ELEMENTALDMG[2] = 0.0f;
                             }, {}});
    EXPECT_EQ(got.h, 0);
    EXPECT_EQ(got.target_hp, 100);
}

// Three attacks run on the same two units, so each step builds on the last: HP goes from 100 to 60
// by harm and to 80 by the cure, and the final miss must undo the success the cure recorded.
TEST_F(Damage, AHitRemembersWhoDidWhat) {
    BATTLESPRITE attacker, target;
    attacker.STAT.CUR.STR = 50;
    target.STAT.CUR.HP = target.STAT.MAX.HP = 100;
    target.STAT.CUR.DEF = 20;
    ATTACKDATA atk;
    // DAMAGE_MATH is left at its default, which gives 50 - 20 / 2 = 40, the figure expected in
    // REVENGEHARM and REPEATHARM.
    atk.AIM_MATH = 3;
    atk.STORE_TARG = YES;
    atk.TARG_CLASS = 4;
    atk.RESET_POISON = YES;
    target.STAT.CUR.POISON = 3;
    target.STAT.MAX.POISON = 1000;
    // Starts at -1 so that the 0 read afterwards is known to have been written by INFLICT.
    int32_t h = 0, targstat = -1;
    EXPECT_EQ(INFLICT(h, targstat, 2, 6, attacker, target, atk, 1), ATKHIT);
    EXPECT_EQ(targstat, 0);
    EXPECT_EQ(target.REVENGE, 2);
    EXPECT_EQ(target.REVENGEMASK[2], YES);
    EXPECT_EQ(target.REVENGEHARM, 40);
    EXPECT_EQ(attacker.REPEATHARM, 40);
    EXPECT_EQ(target.COUNTER_TARGET, 2);
    EXPECT_EQ(target.STAT.CUR.POISON, 1000);
    EXPECT_EQ(attacker.LAST_TARGS[6], YES);
    EXPECT_EQ(attacker.STORED_TARGS[6], YES);
    EXPECT_EQ(attacker.STORED_TARGS_CAN_BE_DEAD, YES);  // class 4 from hero slot 2
    EXPECT_EQ(attacker.ATTACK_SUCCEEDED, YES);
    EXPECT_EQ(target.HARM.TICKS, 7);
    // A cure is thanked.
    atk.CURE_INSTEAD_OF_HARM = YES;
    atk.STORE_TARG = NO;
    // Storing is switched off at the same time, so the entry for slot 6 made by the first hit must
    // be gone after this one.
    atk.DELETE_STORED_TARGS = YES;
    attacker.STAT.CUR.STR = 30;
    // The attacker now acts from slot 1 instead of 2, which keeps the thanks for a cure apart from
    // the revenge record of the first hit.
    EXPECT_EQ(INFLICT(h, targstat, 1, 6, attacker, target, atk, 1), ATKHIT);
    EXPECT_EQ(target.STAT.CUR.HP, 80);  // 60 + 30 - 20 / 2
    EXPECT_EQ(target.THANKVENGE, 1);
    EXPECT_EQ(target.THANKVENGEMASK[1], YES);
    // The cure is 30 - 10 = 20 and is remembered as a positive amount, although the harm itself is
    // negative.
    EXPECT_EQ(target.THANKVENGECURE, 20);
    EXPECT_EQ(attacker.STORED_TARGS[6], NO);
    // A miss clears the attacker's success.
    atk.AIM_MATH = 6;
    // Neither unit was given ACC or DOG, so aim 6 has nothing to hit with and misses, as in
    // TheFormulas.
    EXPECT_EQ(INFLICT(h, targstat, 1, 6, attacker, target, atk, 1), ATKMISS);
    EXPECT_EQ(attacker.ATTACK_SUCCEEDED, NO);
}

// An attack of the damage formula that always hits and drains at rate.
ATTACKDATA draining(int32_t damage_math, float rate) {
    ATTACKDATA atk;
    atk.AIM_MATH = 3;
    atk.DAMAGE_MATH = damage_math;
    atk.ABSORB_DAMAGE = YES;
    atk.ABSORB_RATE = rate;
    return atk;
}

TEST_F(Damage, AHugeDrainLeavesTheAttackerAtItsMaximum) {
    BATTLESPRITE attacker, target;
    attacker.STAT.CUR.STR = 1000;
    attacker.STAT.CUR.HP = 10;
    attacker.STAT.MAX.HP = 100;
    target.STAT.CUR.HP = target.STAT.MAX.HP = 100;
    ATTACKDATA atk = draining(7, 1.5f);
    // 1000 x 2000000 = 2000000000 still fits in 32 bits, but the drained 1.5 times that,
    // 3000000000, does not. The share must be held in a wider type until the attacker's HP is
    // limited to 100.
    atk.ATK_MULT = 2000000.0f;
    int32_t h = 0, targstat = 0;
    EXPECT_EQ(INFLICT(h, targstat, 0, 4, attacker, target, atk, 1), ATKHIT);
    EXPECT_EQ(h, 2000000000);
    EXPECT_EQ(target.STAT.CUR.HP, 0);
    EXPECT_EQ(attacker.STAT.CUR.HP, 100);
    EXPECT_EQ(attacker.HARM.TEXT, "+3000000000");
    EXPECT_EQ(attacker.HARM.COL, 140);  // UI colour 40
    // An ordinary drain adds its share.
    attacker.STAT.CUR.HP = 10;
    // Both units are put back first: the huge drain left the target at 0 and the attacker at its
    // maximum, where no further gain would show.
    target.STAT.CUR.HP = 100;
    atk.ATK_MULT = 0.02f;  // 20 harm
    atk.ABSORB_RATE = 0.5f;
    EXPECT_EQ(INFLICT(h, targstat, 0, 4, attacker, target, atk, 1), ATKHIT);
    EXPECT_EQ(target.STAT.CUR.HP, 80);
    EXPECT_EQ(attacker.STAT.CUR.HP, 20);
    EXPECT_EQ(attacker.HARM.TEXT, "+10");
}

// The attacker's gain is round(H x rate) with ties to even, as all the
// damage maths round; the worked halves below are H x rate by hand. The
// attacker starts at HP 1000 of 2000000000, the target at 100 of 100, DEF 0.
TEST_F(Damage, AnAbsorbedHalfRoundsToEven) {
    struct Case {
        int32_t str;
        float rate;
        bool cure;
        // The signed change to the attacker's HP before it is limited; 64 bits because it can
        // reach 2^62 either way.
        int64_t gain;
        // The number shown is the size of the gain, and the plus follows the sign of the harm, not
        // of the gain. A cure of 5 gives "2" for a loss of 2, while a negative rate on real harm
        // still shows a plus.
        const char* text;
    };
    const Case cases[] = {
        {5, 0.5f, false, 2, "+2"},    // 2.5
        {1, 0.5f, false, 0, "+0"},    // 0.5
        {3, 0.5f, false, 2, "+2"},    // 1.5
        {7, 0.5f, false, 4, "+4"},    // 3.5
        {5, 1.5f, false, 8, "+8"},    // 7.5
        {1, 2.5f, false, 2, "+2"},    // 2.5
        {9, 0.5f, false, 4, "+4"},    // 4.5
        {5, 0.5f, true, -2, "2"},     // a cure of 5: -2.5
        {3, 0.5f, true, -2, "2"},     // -1.5
        {1, 0.5f, true, 0, "0"},      // -0.5
        {4, 0.5f, false, 2, "+2"},    // no half: 2
        {2147483647, 1.5f, false, 3221225470, "+3221225470"},  // 3221225470.5
        // A damaged rate: no number drains nothing; an absurd one is held
        // at 2^62 and never wraps the text or the sum.
        {5, std::numeric_limits<float>::quiet_NaN(), false, 0, "+0"},
        {2147483647, 1e30f, false, int64_t{1} << 62, "+4611686018427387904"},
        {2147483647, -1e30f, false, -(int64_t{1} << 62), "+4611686018427387904"},
    };
    for (const Case& c : cases) {
        BATTLESPRITE attacker, target;
        attacker.STAT.CUR.STR = c.str;
        // 1000 HP under a huge maximum leaves room on both sides, so a gain of 8 and a loss of 2
        // both show up exactly.
        attacker.STAT.CUR.HP = 1000;
        attacker.STAT.MAX.HP = 2000000000;
        target.STAT.CUR.HP = target.STAT.MAX.HP = 100;
        ATTACKDATA atk = draining(3, c.rate);
        atk.CURE_INSTEAD_OF_HARM = c.cure ? YES : NO;
        int32_t h = 0, targstat = -1;
        const std::string what = std::to_string(c.str) + " x " + std::to_string(c.rate) + (c.cure ? " (cure)" : "");
        EXPECT_EQ(INFLICT(h, targstat, 0, 4, attacker, target, atk, 1), ATKHIT) << what;
        // The harm passed out is the full strength, not the 100 HP the target has to lose, and the
        // drained share is taken from that full figure.
        EXPECT_EQ(h, c.cure ? -c.str : c.str) << what;
        EXPECT_EQ(attacker.HARM.TEXT, c.text) << what;
        // The sum is done in 64 bits before it is limited: 1000 + 3221225470 stops at 2000000000,
        // and 1000 - 2^62 stops at 0.
        const int64_t hp = std::clamp<int64_t>(1000 + c.gain, 0, 2000000000);
        EXPECT_EQ(attacker.STAT.CUR.HP, hp) << what;
    }
}

// The floats an attack and a unit carry, as a damaged or hostile game may
// hold them: a product that is no number rounds as 0 and an infinite one
// holds at the end of the 32-bit range (then the usual rules: a harm of 0 or
// less is 1, a stat stays within 0 and its maximum). The drained share is
// held at 2^62, as for any absurd rate. Each case starts as in TheFormulas:
// STR 50 against HP 100/100 and DEF 0, formula 3, always hitting; the
// attacker has HP 100/100 (10 where it drains). Aim 9 reads ACC and DOG 100
// (the attacker's and the target's HP) with multipliers 1, so a plain draw
// on either side lies within 25..174 and one from an infinity lies beyond
// 2^29 on its side: the outcomes are exact.
TEST_F(Damage, MultipliersAndRatesThatAreNoNumberOrInfinite) {
    constexpr float NaN = std::numeric_limits<float>::quiet_NaN();
    constexpr float INF = std::numeric_limits<float>::infinity();
    const auto element = [](float e) {
        // The multiplier is captured by value because the returned function is stored and called
        // after element has returned; a reference to e would dangle.
        return [e](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
            a.ELEMENTAL_DAMAGE[2] = YES;
            t.ELEMENTALDMG[2] = e;
        };
    };
    // The harm is 50 x atk - 10 x def. A defence multiplier of -inf makes that +inf, and a NaN on
    // either side spoils the whole difference: the harm becomes 1, not the 50 that attack alone
    // would give.
    const auto formula7 = [](float atk, float def) {
        return [atk, def](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE& t) {
            a.DAMAGE_MATH = 7;
            a.ATK_MULT = atk;
            a.DEF_MULT = def;
            t.STAT.CUR.DEF = 10;
        };
    };
    // With both sides plain, the two draws overlap and the outcome would be random, so each case
    // must make one side NaN or infinite. A NaN side counts as 0, which is below the other side's
    // least draw of 25.
    const auto aim9 = [](float accmult, float dogmult, float extra) {
        return [=](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) {
            a.AIM_MATH = 9;
            a.BASE_ACC_STAT = 0;
            a.BASE_DOG_STAT = 256;
            a.ACC_MULT = accmult;
            a.DOG_MULT = dogmult;
            a.AIM_EXTRA = extra;
        };
    };
    // The attacker drops to 10 HP so that all three outcomes differ: 10 when nothing is drained,
    // 100 for a gain without limit and 0 for a loss without limit.
    const auto drain = [](float rate) {
        return [rate](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE&) {
            a.ABSORB_DAMAGE = YES;
            a.ABSORB_RATE = rate;
            at.STAT.CUR.HP = 10;
        };
    };
    const Outcome one{ATKHIT, 1, 99, "1", DAMAGE}, plain{ATKHIT, 50, 50, "50", DAMAGE},
        held{ATKHIT, 2147483647, 0, "2147483647", DAMAGE}, missed{ATKMISS, -12345, 100, "miss", DAMAGE};
    // As Case, but with the attacker's side. The defaults, full HP and no harm text, mean that
    // nothing was drained, so the drain cases are the ones that spell these fields out.
    struct FloatCase {
        const char* what;
        std::function<void(ATTACKDATA&, BATTLESPRITE&, BATTLESPRITE&)> setup;
        Outcome want;
        int32_t tcount = 1;
        int32_t attacker_hp = 100;
        const char* attacker_text = "";
    };
    const FloatCase cases[] = {
        {"element NaN", element(NaN), one},
        {"element +inf", element(INF), held},
        {"element -inf absorbs: a cure held at 1 - 2^31, the stat at its maximum",
         [&](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // The harm is held at -2147483647 and not at INT32_MIN, so its size still fits when
             // the sign is dropped for the text. HP starts at 50 to make the cure visible.
             element(-INF)(a, at, t);
             t.STAT.CUR.HP = 50;
         },
         {ATKHIT, -2147483647, 100, "+2147483647", HEALING}},
        {"element +inf on no attack power: 0 x inf is no number",
         [&](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             element(INF)(a, at, t);
             at.STAT.CUR.STR = 0;
         },
         one},
        {"element +inf and extra damage -100 %: inf x 0 is no number",
         [&](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             element(INF)(a, at, t);
             a.EXTRA_DAMAGE = -100;
         },
         one},
        {"element +inf spread over 2: the held harm halved, to even",
         [&](ATTACKDATA& a, BATTLESPRITE& at, BATTLESPRITE& t) {
             // The infinite harm is held at 2147483647 before it is split. Half of that is
             // 1073741823.5, which goes to the even 1073741824; splitting first would leave it
             // infinite and the result at the limit.
             element(INF)(a, at, t);
             a.DIVIDE_SPREAD_DAMAGE = YES;
         },
         {ATKHIT, 1073741824, 0, "1073741824", DAMAGE}, 2},
        {"fail condition 3 at NaN never fails",
         [](ATTACKDATA& a, BATTLESPRITE&, BATTLESPRITE&) { a.ELEMENTAL_FAIL_CONDS[3] = {3, NaN}; }, plain},
        {"attack multiplier NaN", formula7(NaN, 1.0f), one},
        {"attack multiplier +inf", formula7(INF, 1.0f), held},
        {"attack multiplier -inf", formula7(-INF, 1.0f), one},
        {"defence multiplier NaN", formula7(1.0f, NaN), one},
        {"defence multiplier -inf", formula7(1.0f, -INF), held},
        {"aim: accuracy multiplier NaN aims at 0", aim9(NaN, 1.0f, 0.0f), missed},
        {"aim: extra aim +inf", aim9(1.0f, 1.0f, INF), plain},
        {"aim: extra aim -inf", aim9(1.0f, 1.0f, -INF), missed},
        {"aim: dodge multiplier NaN dodges with 0", aim9(1.0f, NaN, 0.0f), plain},
        {"aim: dodge multiplier +inf", aim9(1.0f, INF, 0.0f), missed},
        {"aim: dodge multiplier -inf", aim9(1.0f, -INF, 0.0f), plain},
        {"drain rate NaN drains nothing", drain(NaN), plain, 1, 10, "+0"},
        {"drain rate +inf", drain(INF), plain, 1, 100, "+4611686018427387904"},
        {"drain rate -inf", drain(-INF), plain, 1, 0, "+4611686018427387904"},
    };
    for (const FloatCase& c : cases) {
        // Without a cap the held harm can reach the full 2147483647 that several cases expect.
        GEN[genDamageCap] = 0;
        const Sides got = resolve({c.what, c.setup, {}, c.tcount});
        EXPECT_EQ(got.target.result, c.want.result) << c.what;
        EXPECT_EQ(got.target.h, c.want.h) << c.what;
        EXPECT_EQ(got.target.target_hp, c.want.target_hp) << c.what;
        EXPECT_EQ(got.target.text, c.want.text) << c.what;
        EXPECT_EQ(got.target.col, c.want.col) << c.what;
        EXPECT_EQ(got.attacker_hp, c.attacker_hp) << c.what;
        EXPECT_EQ(got.attacker_text, c.attacker_text) << c.what;
    }
}

// Each case has one bad base stat. The attack must log it and go on with the default.
TEST_F(Damage, BadBaseStatsAreLoggedAndTheDefaultsKept) {
    struct Case {
        int32_t aim, acc, dog, atk;
        const char* logged;
    };
    const Case cases[] = {
        {9, 700, -1, 0, "Invalid Base ACC stat"},
        {9, -1, 300, 0, "Invalid Base DOG stat"},
        {3, 0, 0, 63, "Unknown base stat 63 for attack 7"},
    };
    // Empties what was logged earlier, so the exact comparison below sees only the lines of this
    // test.
    take_reports();
    for (const Case& c : cases) {
        BATTLESPRITE attacker, target;
        attacker.STAT.CUR.STR = 50;
        target.STAT.CUR.HP = target.STAT.MAX.HP = 100;
        ATTACKDATA atk;
        atk.ID = 7;
        atk.AIM_MATH = c.aim;
        atk.DAMAGE_MATH = 3;
        atk.BASE_ACC_STAT = c.acc;
        atk.BASE_DOG_STAT = c.dog;
        atk.BASE_ATK_STAT = c.atk;
        atk.ACC_MULT = atk.DOG_MULT = 1.0f;
        int32_t h = 0, targstat = 0;
        INFLICT(h, targstat, 0, 4, attacker, target, atk, 1);
        // Compares the whole list, so a second message, or the same one logged twice, fails as
        // well.
        EXPECT_EQ(take("DEBUG"), std::vector<std::string>{c.logged});
        // The harm is checked for this case alone because its aim 3 always hits. The other two use
        // aim 9, whose draw may miss and leave h at 0.
        if (c.atk == 63) {
            EXPECT_EQ(h, 50) << "STR used";
        }
    }
}

TEST_F(Damage, ANegativePercentageIsLogged) {
    BATTLESPRITE attacker, target;
    target.STAT.CUR.HP = 50;
    // With no extra percentage the harm is the maximum itself, -40. It is passed out unchanged,
    // not raised to 1, and the negative value is what triggers the log line.
    target.STAT.MAX.HP = -40;  // a damaged record
    ATTACKDATA atk;
    atk.AIM_MATH = 3;
    atk.DAMAGE_MATH = 5;
    atk.PERCENT_DAMAGE_NOT_SET = YES;
    int32_t h = 0, targstat = 0;
    take_reports();
    EXPECT_EQ(INFLICT(h, targstat, 0, 4, attacker, target, atk, 1), ATKHIT);
    EXPECT_EQ(h, -40);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"inflict: negative h!"});
}

// Results are held to the signed 16-bit range: 100 - 50000 = -49900 stops at -32768 and 20000 x 3
// = 60000 at 32767. Products round halves to even, so 7.5 gives 8 and 12.5 gives 12.
TEST_F(Damage, SafeArithmetic) {
    EXPECT_EQ(SAFESUBTRACT(100, 50000), -32768);
    EXPECT_EQ(SAFESUBTRACT(-30000, -70000), 32767);
    EXPECT_EQ(SAFESUBTRACT(5, 7), -2);
    EXPECT_EQ(SAFEMULTIPLY(3, 2.5f), 8);
    EXPECT_EQ(SAFEMULTIPLY(5, 2.5f), 12);
    EXPECT_EQ(SAFEMULTIPLY(20000, 3.0f), 32767);
}

// The two counts read different records. On the map Ava and Bo count, because a hero without a
// maximum is not dead at HP 0. In battle Ava's 0 HP does count as dead, which leaves Bo alone.
TEST_F(Damage, LivingHeroes) {
    Records& r = records();
    put_hero(0, "Ava", 0, 0);   // no maximum: never dead on the map
    put_hero(1, "Bo", 5, 10);
    put_hero(2, "Cy", 0, 10);
    r.bslot[0].STAT.CUR.HP = 0;
    r.bslot[1].STAT.CUR.HP = 5;
    r.bslot[2].STAT.CUR.HP = 0;
    r.bslot[3].STAT.CUR.HP = 9;  // no hero in party slot 3
    EXPECT_EQ(LIVEHEROCOUNT(), 2);
    EXPECT_EQ(LIVEHEROCOUNT(r.bslot), 1);
    // Changes the map record only. With Bo at 0 the remaining one is Ava.
    GAM.HERO[1].STAT.CUR.HP = 0;
    EXPECT_EQ(LIVEHEROCOUNT(), 1);
}

TEST_F(Damage, TheCaptionExpandsItsCodes) {
    Records& r = records();
    put_hero(0, "Ava", 10, 10);
    {
        // Both sets of hooks are put under a guard before install_embed_code_hooks changes them,
        // so the change lasts no longer than this block.
        qeltest::ScopedHooks<EmbedCodeHooks> saved_embed{embedcode_hooks};
        qeltest::ScopedHooks<MenuHooks> saved_menu{menu_hooks};
        install_embed_code_hooks();
        SETBATCAP(r.bat, "Hi ${H0}!", 5, 2);
    }
    // Read after the block has closed, so the name must have been put in when SETBATCAP stored the
    // caption, not when it is shown.
    EXPECT_EQ(r.bat.CAPTION, "Hi Ava!");
    EXPECT_EQ(r.bat.CAPTION_TIME, 5);
    EXPECT_EQ(r.bat.CAPTION_DELAY, 2);
}

}  // namespace
}  // namespace battletest
