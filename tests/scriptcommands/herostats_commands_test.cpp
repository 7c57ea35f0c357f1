// The hero stat, level and experience commands: the stat-type table, moving a
// maximum, levels and experience through the party's own rules (huge levels
// included), level MP, elementals in percent and the stat caps.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <utility>

#include "game/bmodsubs.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "gamedata/levels.h"
#include "partycommands_testing.h"
#include "script/scripting.h"

namespace {

using namespace cmdtest;

// The tag that hero 0's definition names for being alive; any test can read it back after a change
// of HP.
constexpr int32_t ALIVE = 30;

// The tag goes into the definition before the game opens and the hero joins, so the joined hero
// has it from the start. No equipment is put on, which lets the tests expect maximum and base to
// agree unless they add a sword or a cap.
class HeroStatCommands : public PartyCommandTest {
  protected:
    void SetUp() override {
        PartyCommandTest::SetUp();
        hero(0).word(heroword::ALIVE_TAG, ALIVE);
        open_game();
        join(0, 0);
    }
};

TEST_F(HeroStatCommands, GetherostatReadsTheStatTypeTable) {
    HEROSTATE& h = GAM.HERO[0];
    // Three different values for one stat show which sheet was read: type 0 is current, 1 maximum,
    // 2 base.
    h.STAT.CUR.STR = 7;
    h.STAT.MAX.STR = 8;
    h.STAT.BASE.STR = 9;
    h.LEV = 4;
    h.LEV_GAIN = 2;
    h.WEP_PIC = 6;
    h.WEP_PAL = 3;
    GAM.HERO[40].STAT.CUR.HP = 77;
    // Numbers 12 and 13 are not stats but pairs chosen by the type: level and levels gained, then
    // weapon picture and palette. Hence 20, clamped to 13, reads WEP_PIC 6 with type 0, and -4
    // becomes stat 0, HP.
    struct Row {
        std::vector<int32_t> args;
        int32_t want;
    } rows[] = {
        {{0, 2, 0}, 7},  {{0, 2, 1}, 8},  {{0, 2, 2}, 9},
        {{0, 12, 0}, 4}, {{0, 12, 1}, 2}, {{0, 13, 0}, 6}, {{0, 13, 1}, 3},
        {{0, 20, 0}, 6},   // stat clamped to 13
        {{0, -4, 1}, h.STAT.MAX.HP},
        {{99, 0, 0}, 77},  // slot clamped to 40
    };
    for (const Row& r : rows) EXPECT_EQ(call(64, r.args), r.want) << r.args[1] << "/" << r.args[2];
    expect_silent();
    // The type is not clamped as stat and slot are. Type 2 is valid for real stats only, since 12
    // and 13 have no base.
    EXPECT_EQ(call(64, {0, 0, 3}), 0);
    EXPECT_EQ(call(64, {0, 12, 2}), 0);
    expect_reports({{"get hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", 5},
                    {"getherostat: invalid stat ID 12", 5}});
}

TEST_F(HeroStatCommands, SetherostatMovesTheBaseWithTheMaximum) {
    HEROSTATE& h = GAM.HERO[0];
    h.STAT.BASE.HP = 250;
    h.STAT.MAX.HP = 300;
    h.STAT.CUR.HP = 120;
    // The base moves by as much as the maximum: 500 - 300 = 200, so 250 becomes 450. Current HP is
    // left alone.
    call(83, {0, 0, 500, 1});
    EXPECT_EQ(h.STAT.BASE.HP, 450);
    EXPECT_EQ(h.STAT.MAX.HP, 500);
    EXPECT_EQ(h.STAT.CUR.HP, 120);
    // The same pairs as in reading: type 1 writes levels gained and weapon palette, type 0 level
    // and weapon picture.
    call(83, {0, 12, 5, 1});
    call(83, {0, 13, 4, 1});
    call(83, {0, 12, 9, 0});
    call(83, {0, 13, 8, 0});
    EXPECT_EQ(h.LEV_GAIN, 5);
    EXPECT_EQ(h.WEP_PAL, 4);
    EXPECT_EQ(h.LEV, 9);
    EXPECT_EQ(h.WEP_PIC, 8);
    // The base of type 2 recomputes the maximum from base and equipment (none).
    call(83, {0, 3, 40, 2});
    EXPECT_EQ(h.STAT.BASE.ACC, 40);
    EXPECT_EQ(h.STAT.MAX.ACC, 40);
    // The base moves by a difference that may not fit 32 bits: it stops at the range's end, never traps.
    h.STAT.BASE.DEF = INT_MAX;
    h.STAT.MAX.DEF = INT_MIN;
    // The difference is INT_MAX - INT_MIN = 4294967295, and the base already stands at INT_MAX
    // with no room to move up.
    call(83, {0, 4, INT_MAX, 1});
    EXPECT_EQ(h.STAT.MAX.DEF, INT_MAX);
    expect_silent();
    call(83, {0, 0, 1, 7});
    expect_reports({{"set hero stat: stat type not 'current stat', 'maximum stat' or 'base stat'", 5}});
}

// Maximum = base + equipment in 64 bits, held to the 32-bit range; the base
// a new maximum moves stops at the ends too, so that recomputing keeps the
// maximum's sign.
TEST_F(HeroStatCommands, StatsAtTheEndsOfTheRangeStopThere) {
    HEROSTATE& h = GAM.HERO[0];
    h.EQUIP[0].ID = SWORD;  // STR +5
    // Base plus sword is 2147483647 + 5, so the maximum has to stop at INT_MAX instead of turning
    // negative.
    call(83, {0, 2, INT_MAX, 2});
    EXPECT_EQ(h.STAT.BASE.STR, INT_MAX);
    EXPECT_EQ(h.STAT.MAX.STR, INT_MAX);

    call(83, {0, 2, 0, 2});
    // An assertion that ends the test, because the next step's arithmetic starts from exactly base
    // 0 and maximum 5.
    ASSERT_EQ(h.STAT.MAX.STR, 5);
    // The base should become -2147483653, which is below the range and stops at INT_MIN. Wrapped,
    // it would be 2147483643, and the next recompute would turn a hugely negative maximum into a
    // hugely positive one.
    call(83, {0, 2, INT_MIN, 1});  // base 0 + INT_MIN - 5
    EXPECT_EQ(h.STAT.BASE.STR, INT_MIN);
    EXPECT_EQ(h.STAT.MAX.STR, INT_MIN);
    // Accuracy's base is set only to trigger the recompute. Strength comes out as INT_MIN + 5: the
    // sword's 5 is added again to the stopped base, so the value shifts slightly but stays
    // negative.
    call(83, {0, 3, 7, 2});  // any base recomputes every maximum
    EXPECT_EQ(h.STAT.MAX.STR, INT_MIN + 5);
    expect_silent();
}

TEST_F(HeroStatCommands, CurrentHpSetsTheAliveTagAtOnce) {
    // A direct write to the field leaves the tags stale, so they are evaluated by hand to start
    // from "dead". After the command no such call is made: it has to update the tag itself.
    GAM.HERO[0].STAT.CUR.HP = 0;
    EVALHEROTAGS();
    EXPECT_EQ(ISTAG(ALIVE, NO), NO);
    call(83, {0, 0, 5, 0});
    EXPECT_EQ(ISTAG(ALIVE, NO), YES);
}

TEST_F(HeroStatCommands, LevelsAndExperience) {
    HEROSTATE& h = GAM.HERO[0];
    // LEV_GAIN is the new level minus the old one, here 3 - 0. Setting level 3 again further down
    // therefore makes it 0.
    call(183, {0, 3, 0});
    EXPECT_EQ(h.LEV, 3);
    EXPECT_EQ(h.LEV_GAIN, 3);
    EXPECT_EQ(h.STAT.BASE.HP, ATLEVEL(3, 100, 1000));
    EXPECT_EQ(h.EXP_NEXT, EXPTOLEVEL(4, 0.2));
    EXPECT_EQ(call(185, {0}), 3);
    // The marker 17 shows that a negative level is ignored entirely and silently, while setting
    // the level the hero already has still clears the experience towards the next.
    h.EXP_CUR = 17;
    call(183, {0, -1, 0});
    EXPECT_EQ(h.LEV, 3);
    EXPECT_EQ(h.EXP_CUR, 17);
    call(183, {0, 3, 0});
    EXPECT_EQ(h.LEV_GAIN, 0);
    EXPECT_EQ(h.EXP_CUR, 0);
    EXPECT_EQ(call(271, {0}), EXPTOLEVEL(4, 0.2));
    EXPECT_EQ(call(269, {0}), TOTAL_EXP_TO_LEVEL(3, 0.2));

    // This lowers the total: level 3 starts at 30 + 41 + 54 = 125, and 100 is below that. A
    // negative total is ignored without a report.
    call(272, {0, 100, 0});
    EXPECT_EQ(HERO_TOTAL_EXP(0), 100);
    call(272, {0, -5, 0});
    EXPECT_EQ(HERO_TOTAL_EXP(0), 100);
    expect_silent();

    // Without a slot the command uses the default curve; with slot 0 it uses that hero's, which
    // here gives the same sum. An empty slot and a slot past 40 both return 0 but are reported at
    // different levels.
    EXPECT_EQ(call(270, {5}), 284);  // 30 + 41 + 54 + 70 + 89 on curve 0.2
    EXPECT_EQ(call(270, {5, 0}), 284);
    EXPECT_EQ(call(270, {5, 3}), 0);
    EXPECT_EQ(call(270, {5, 41}), 0);
    expect_reports({{"experiencetolevel: empty hero slot 3", 5},
                    {"experiencetolevel: invalid hero party slot 41", 4}});
    // One argument list serves all four commands, as the slot comes first in each. The reports are
    // compared in call order, so the ids and the expected texts must stay in step.
    for (int32_t id : {269, 271, 272, 183}) call(id, {41, 1, 0});
    expect_reports({{"totalexperience: invalid hero party slot 41", 4},
                    {"experiencetonextlevel: invalid hero party slot 41", 4},
                    {"setexperience: invalid hero party slot 41", 4},
                    {"setherolevel: invalid hero party slot 41", 4}});
}

TEST_F(HeroStatCommands, HugeLevelsSaturate) {
    EXPECT_EQ(call(270, {1000000}), INT_MAX);
    call(183, {0, 1000000, 0});
    EXPECT_EQ(call(269, {0}), INT_MAX);
    const HEROSTATE& h = GAM.HERO[0];
    for (int s = 0; s < 12; s++) {
        EXPECT_GT(h.STAT.BASE.STA(s), 1000) << s;  // the curve's top, not a wrapped negative
        EXPECT_LE(h.STAT.BASE.STA(s), INT_MAX);
    }
    // HP returns to exactly 100, the level 0 value, so the base is taken from the curve for the
    // new level and nothing of the huge values remains.
    call(183, {0, 0, 0});  // and back down the same curve
    EXPECT_EQ(h.STAT.BASE.HP, 100);
}

TEST_F(HeroStatCommands, GiveexperienceSharesAsABattleDoesOrGivesOneHero) {
    join(1, 1);
    // Slot -1 means the whole party: 100 points over two living heroes are 50 each. That passes
    // the 30 for level 1 but not the 71 for level 2.
    call(184, {-1, 100});
    EXPECT_EQ(HERO_TOTAL_EXP(0), 50);
    EXPECT_EQ(HERO_TOTAL_EXP(1), 50);
    EXPECT_EQ(GAM.HERO[0].LEV, 1);  // 30 points to level 1
    // A slot of 0 or more gives that hero the full amount with no sharing: 50 + 40 = 90.
    call(184, {1, 40});
    EXPECT_EQ(HERO_TOTAL_EXP(0), 50);
    EXPECT_EQ(HERO_TOTAL_EXP(1), 90);
    expect_silent();
    // A dead hero gets no share; the other takes it whole.
    GAM.HERO[1].STAT.CUR.HP = 0;
    call(184, {-1, 30});
    EXPECT_EQ(HERO_TOTAL_EXP(0), 80);
    EXPECT_EQ(HERO_TOTAL_EXP(1), 90);
    call(184, {41, 30});
    expect_reports({{"giveexperience: invalid hero party slot 41", 4}});
}

TEST_F(HeroStatCommands, LevelMp) {
    HEROSTATE& h = GAM.HERO[0];
    // Maximum level MP depends on the hero's level, so the level must be 20 before it is compared
    // with GET_MAX_LEVELMP for 20.
    call(183, {0, 20, 0});
    // Current level MP is stored as given, negative values included. Reading without a type
    // returns this current value; type 1 returns the maximum for the level.
    call(288, {0, 2, -9});
    EXPECT_EQ(h.LEVELMP[2], -9);
    EXPECT_EQ(call(287, {0, 2}), -9);
    std::array<int32_t, 8> maxima{};
    GET_MAX_LEVELMP(maxima, 20);
    EXPECT_EQ(call(287, {0, 2, 1}), maxima[2]);
    expect_silent();
    // MP levels run from 0 to 7, and neither they nor the type are clamped.
    call(287, {0, 8, 0});
    call(288, {0, -1, 0});
    call(287, {0, 1, 2});
    expect_reports({{"getlevelmp: invalid mp level 8", 4},
                    {"setlevelmp: invalid mp level -1", 4},
                    {"getlevelmp: stat type should be currentstat (0) or maximumstat (1), not 2", 5}});
}

TEST_F(HeroStatCommands, ElementalsInPercent) {
    // Scripts work in whole percent while the hero holds a multiplier, so 150 is stored as 1.5 and
    // must come back as 150.
    call(497, {0, 3, 150});
    EXPECT_FLOAT_EQ(GAM.HERO[0].ELEMENTALS[3], 1.5f);
    EXPECT_EQ(call(498, {0, 3}), 150);
    EXPECT_EQ(call(499, {0, 3}), 150);  // no equipment to merge
    call(497, {0, 4, -33});
    EXPECT_EQ(call(498, {0, 4}), -33);
    // As a damaged save or record may hold them: no number reads as 0, an
    // infinity as the end of the 32-bit range.
    const std::pair<float, int32_t> damaged[] = {{std::numeric_limits<float>::quiet_NaN(), 0},
                                                 {std::numeric_limits<float>::infinity(), INT32_MAX},
                                                 {-std::numeric_limits<float>::infinity(), INT32_MIN}};
    for (const auto& [multiplier, percent] : damaged) {
        // Written straight into the field, since the command takes whole percents and could not
        // produce these values.
        GAM.HERO[0].ELEMENTALS[5] = multiplier;
        EXPECT_EQ(call(498, {0, 5}), percent) << multiplier;
    }
    expect_silent();
    // The count itself is the first invalid number, as elements are numbered from 0. It is read
    // from the game so that the expected text follows it.
    const int32_t elements = GEN[genNumElements];
    call(497, {0, elements, 10});
    call(498, {2, 0});
    expect_reports({{"setherobaseelemental: invalid element number " + std::to_string(elements), 4},
                    {"herobaseelemental: Party hero slot 2 is empty", 5}});
    // Both the count and the hero's 64 entries limit the number: 70 is below the count of 80 yet
    // past the array, and 64 is the first entry that does not exist.
    GEN[genNumElements] = 80;  // a script may write the count past the 64 a hero holds
    call(497, {0, 70, 10});
    call(499, {0, 64});
    expect_reports({{"setherobaseelemental: invalid element number 70", 4},
                    {"heroelemental: invalid element number 64", 4}});
}

TEST_F(HeroStatCommands, StatCapsRecomputeEveryHero) {
    // A second hero far outside the active party shows that a cap reaches the reserves too.
    join(0, 30);
    // Writing the cap directly recomputes nothing, so both heroes are updated by hand. The command
    // must do that for the whole party itself.
    GEN[genStatCaps + 0] = 50;
    UPDATE_HERO_MAX_AND_CUR_STATS(0);
    UPDATE_HERO_MAX_AND_CUR_STATS(30);
    EXPECT_EQ(GAM.HERO[30].STAT.MAX.HP, 50);
    EXPECT_EQ(call(545, {0}), 50);
    // A cap of 0 means no cap: the maximum goes from 50 back to the base.
    call(546, {0, 0});
    EXPECT_EQ(GEN[genStatCaps], 0);
    EXPECT_EQ(GAM.HERO[0].STAT.MAX.HP, GAM.HERO[0].STAT.BASE.HP);
    EXPECT_EQ(GAM.HERO[30].STAT.MAX.HP, GAM.HERO[30].STAT.BASE.HP);
    call(546, {1, 7});
    EXPECT_EQ(GAM.HERO[30].STAT.MAX.MP, 7);
    expect_silent();
    call(546, {0, -1});
    call(545, {12});
    expect_reports({{"set hero stat cap: invalid negative cap value -1", 5}, {"herostatcap: invalid stat ID 12", 5}});
    // The refused calls leave the MP cap of 7 in place.
    EXPECT_EQ(GEN[genStatCaps + 1], 7);
}

TEST_F(HeroStatCommands, UseattackoutsidebattleChecksItsThreeArguments) {
    // Attack numbers start at 1, so 0 is refused like 11. The slots are refused at either end, 41
    // and -2, and each refusal returns 0 to the script.
    const struct Row {
        std::vector<int32_t> args;
        std::string report;
    } rows[] = {
        {{0, 0, -1}, "useattackoutsidebattle: invalid attack ID 0"},
        {{11, 0, -1}, "useattackoutsidebattle: invalid attack ID 11"},
        {{1, 41, -1}, "useattackoutsidebattle: invalid hero party slot 41"},
        {{1, 0, -2}, "useattackoutsidebattle: invalid hero party slot -2"},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(call(467, r.args), 0);
        expect_reports({{r.report, 4}}, r.report);
    }
}

}  // namespace
