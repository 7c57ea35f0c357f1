// The party slots, the inventory, the automatic tags and experience, case by
// case from the rules' worked examples.
#include <gtest/gtest.h>

#include <climits>

#include "game/bmodsubs.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"
#include "mapscreen_testing.h"
#include "support/fixture_game.h"

namespace {

using qeltest::FixtureGame;
using qeltest::OpenFixtureGame;
using Names = std::vector<std::string>;

class PartyTest : public maptest::MapScreenTest {
  protected:
    void SetUp() override {
        MapScreenTest::SetUp();
        clear_party();
        GEN[genItemStackSize] = 99;
        GEN[genLevelCap] = 99;
        GEN[genMaxLevel] = 99;
        TAG.fill(0);
    }
    void TearDown() override {
        clear_party();
        TAG.fill(0);
        HEROTAGS.clear();
        ITEMTAGS.clear();
        MapScreenTest::TearDown();
    }
    static void clear_party() {
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
    }
    static void put_hero(int slot, int id, int lev = 0, int hp = 10) {
        GAM.HERO[slot].ID = id;
        GAM.HERO[slot].LEV = lev;
        GAM.HERO[slot].STAT.CUR.HP = hp;
    }
    static void put_stack(int slot, int item, int num) { INVENTORY[slot] = {YES, item, num, "", 0}; }
    static bool tag(int t) { return ISTAG(t, NO) != NO; }
};

TEST_F(PartyTest, FindingHeroesAndForcingAParty) {
    put_hero(5, 1);
    put_hero(9, 2);
    EXPECT_EQ(FINDHERO(-1, 1, 0), 5);
    FORCEPARTY();
    EXPECT_EQ(GAM.HERO[0].ID, 1);
    EXPECT_EQ(GAM.HERO[5].ID, -1);

    clear_party();
    put_hero(2, 1);
    put_hero(40, 3);
    EXPECT_EQ(FINDHERO(-1, -1, 0), 40);
    EXPECT_EQ(PARTY_SIZE(), 2);
    take_reports();
    EXPECT_EQ(FINDHERO(7, 1, 4), -1);
    const std::vector<slicetest::Reported> reports = take_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].msg, "Couldn't find hero with ID 7 in the party");
    EXPECT_EQ(reports[0].level, 4);
}

TEST_F(PartyTest, RanksCountOnlyOccupiedActiveSlots) {
    put_hero(0, 4);
    put_hero(2, 6);
    EXPECT_EQ(RANK_TO_PARTY_SLOT(1), 2);
    EXPECT_EQ(RANK_TO_PARTY_SLOT(2), -1);
    EXPECT_EQ(HEROBYRANK(1), 6);
    EXPECT_EQ(LOOP_ACTIVE_PARTY_SLOT(0, 1), 2);
    EXPECT_EQ(LOOP_ACTIVE_PARTY_SLOT(2, 1), 0);
    EXPECT_EQ(LOOP_ACTIVE_PARTY_SLOT(2, 5), 2);
    put_hero(3, 4);
    EXPECT_EQ(RANKINCATERPILLAR(4), 2);  // the later slot's rank
    for (int s = 0; s < PARTY_SLOTS; s++) put_hero(s, 1);
    EXPECT_EQ(FREE_SLOTS_IN_PARTY(), 0);
    EXPECT_EQ(FIRST_FREE_SLOT_IN_PARTY(), -1);
}

TEST_F(PartyTest, AverageLevelRoundsHalvesToEven) {
    EXPECT_EQ(AVERAGELEV(), 0);
    put_hero(0, 1, 3);
    put_hero(1, 1, 4);
    EXPECT_EQ(AVERAGELEV(), 4);
    GAM.HERO[0].LEV = 5;
    EXPECT_EQ(AVERAGELEV(), 4);
}

TEST_F(PartyTest, AddheroAtTheDefinitionsLevelOrTheAverage) {
    FixtureGame g;
    g.record(FixtureGame::Def::dt0, 0).word(21, -1).word(22, 2).word(23, 10).word(24, 100).word(19, 6);
    g.record(FixtureGame::Def::itm, 2).word(52, 8).word(53, 9);
    g.gen[genLastItem] = 2;
    OpenFixtureGame open(g);
    GEN[genItemStackSize] = 99;
    ADDHERO(0, 0, -1);
    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(h.ID, 0);
    EXPECT_EQ(h.LEV, 0);
    EXPECT_EQ(h.STAT.BASE.HP, 10);
    EXPECT_EQ(h.STAT.CUR.HP, h.STAT.MAX.HP);
    EXPECT_EQ(h.EQUIP[0].ID, 2);
    EXPECT_EQ(h.WEP_PIC, 8);
    EXPECT_EQ(h.WEP_PAL, 9);
    EXPECT_EQ(h.DEF_WEP, 3);
    EXPECT_EQ(h.PIC, 6);
    EXPECT_EQ(h.EXP_NEXT, EXPTOLEVEL(1, h.EXP_MULT));
    GAM.HERO[0].LEV = 3;
    put_hero(1, 0, 4);
    ADDHERO(0, 2, -1);
    EXPECT_EQ(GAM.HERO[2].LEV, 4);
    ADDHERO(0, 2, 7);
    EXPECT_EQ(GAM.HERO[2].LEV, 7);
    EXPECT_EQ(GAM.HERO[2].STAT.BASE.HP, ATLEVEL(7, 10, 100));
    // A party a save left at the end of the range: the newcomer joins at
    // that average, and the next level is the one the curve gives there.
    GAM.HERO[0].LEV = GAM.HERO[1].LEV = INT32_MAX;
    GAM.HERO[2].ID = -1;
    ADDHERO(0, 2, -1);
    EXPECT_EQ(GAM.HERO[2].LEV, INT32_MAX);
    EXPECT_EQ(GAM.HERO[2].EXP_NEXT, EXPTOLEVEL(INT32_MAX, GAM.HERO[2].EXP_MULT));
}

TEST_F(PartyTest, ItemsTopUpStacksThenFillEmptySlots) {
    put_stack(0, 5, 98);
    GETITEM(5, 5);
    EXPECT_EQ(INVENTORY[0].NUM, 99);
    EXPECT_EQ(INVENTORY[1].ID, 5);
    EXPECT_EQ(INVENTORY[1].NUM, 4);

    for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
    put_stack(7, 3, 10);
    GETITEM(3, 2);
    EXPECT_EQ(INVENTORY[7].NUM, 12);
    EXPECT_EQ(INVENTORY[2].USED, NO);

    for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
    GEN[genInventorySlots] = 3;
    for (int i = 0; i < 6; i++) put_stack(i, 1, 99);
    EXPECT_EQ(ROOM_FOR_ITEM(9, 5), NO);
    take_reports();
    GETITEM(9, 5);
    EXPECT_EQ(INVENTORY[6].USED, NO);
    // Without a game the item records are missing too, which their reader logs.
    const auto room_lines = [this] {
        Names lines;
        for (const slicetest::Reported& r : take_reports()) {
            if (r.msg.find("room") != std::string::npos) lines.push_back(r.msg);
        }
        return lines;
    };
    Names logged = room_lines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].rfind("Didn't have room for ", 0), 0u) << logged[0];
    EXPECT_EQ(logged[0].substr(logged[0].size() - 2), "x5");
    DELITEM(1, 99);  // empties slot 0 only
    EXPECT_EQ(INVENTORY[1].NUM, 99);
    EXPECT_EQ(ROOM_FOR_ITEM(9, 99), YES);
    EXPECT_EQ(ROOM_FOR_ITEM(9, 100), NO);

    // A script may write any default stack size; at the bottom of the range
    // no stack has room, so a full bag takes nothing more.
    put_stack(0, 1, 99);
    GEN[genItemStackSize] = INT32_MIN;
    EXPECT_EQ(ROOM_FOR_ITEM(1, 1), NO);
    take_reports();
    GETITEM(1, 1);
    for (int i = 0; i < 6; i++) EXPECT_EQ(INVENTORY[i].NUM, 99) << i;
    logged = room_lines();
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0].substr(logged[0].size() - 2), "x1");
}

TEST_F(PartyTest, TakingAndUsingUpItems) {
    put_stack(0, 4, 3);
    put_stack(1, 4, 4);
    DELITEM(4, 5);
    EXPECT_EQ(INVENTORY[0].USED, NO);
    EXPECT_EQ(INVENTORY[1].NUM, 2);
    EXPECT_EQ(COUNTITEM(4), 2);
    put_stack(3, 8, 1);
    EXPECT_EQ(CONSUMEITEM(3), YES);
    EXPECT_EQ(INVENTORY[3].ID, 8);
    EXPECT_EQ(COUNTITEM(8), 0);
    put_hero(0, 1);
    GAM.HERO[0].EQUIP[1].ID = 8;
    GAM.HERO[0].EQUIP[2].ID = 8;
    put_hero(6, 1);
    GAM.HERO[6].EQUIP[0].ID = 8;
    EXPECT_EQ(COUNT_EQUIPPED_ITEM(8), 2);
}

TEST_F(PartyTest, HeroTagsAreRecomputedFromTheParty) {
    GEN[genLastHero] = 2;
    HEROTAGS.resize(3);
    HEROTAGS[0].HAVE_TAG = 10;
    HEROTAGS[0].ALIVE_TAG = 11;
    HEROTAGS[0].LEADER_TAG = 12;
    HEROTAGS[0].ACTIVE_TAG = 13;
    HEROTAGS[1].LEADER_TAG = 22;
    HEROTAGS[1].ACTIVE_TAG = 23;
    v_append(HEROTAGS[1].CHECKS, TAGRANGECHECK{LEVEL, 30, 5, 10});
    put_hero(5, 0, 1, 0);  // a reserve hero with 0 HP
    EVALHEROTAGS();
    EXPECT_TRUE(tag(10));
    EXPECT_FALSE(tag(11));
    EXPECT_FALSE(tag(13));

    put_hero(1, 1, 10);
    put_hero(3, 0, 1);
    put_hero(20, 1, 2);
    put_hero(8, 99);  // no definition there: skipped
    EVALHEROTAGS();
    EXPECT_TRUE(tag(22));  // slot 1 leads
    EXPECT_FALSE(tag(12));
    EXPECT_TRUE(tag(23));
    EXPECT_TRUE(tag(13));
    EXPECT_TRUE(tag(30));
    GAM.HERO[1].LEV = 11;
    EVALHEROTAGS();
    EXPECT_FALSE(tag(30));
}

TEST_F(PartyTest, ItemTagsFollowTheBagAndTheEquipment) {
    GEN[genLastItem] = 2;
    ITEMTAGS.resize(3);
    ITEMTAGS[2] = {40, 41, 42, 43};
    put_hero(7, 0);
    GAM.HERO[7].EQUIP[1].ID = 2;
    put_stack(0, -3, 1);  // a damaged slot
    EVALITEMTAGS();
    EXPECT_TRUE(tag(40));
    EXPECT_FALSE(tag(41));
    EXPECT_TRUE(tag(42));
    EXPECT_FALSE(tag(43));
}

TEST_F(PartyTest, ExperienceRaisesLevelsUpToTheCap) {
    put_hero(0, 0, 1);
    HEROSTATE& h = GAM.HERO[0];
    h.EXP_MULT = 0.2;
    h.EXP_NEXT = 41;
    GIVEHEROEXPERIENCE(0, 100);
    EXPECT_EQ(h.LEV, 3);
    EXPECT_EQ(h.LEV_GAIN, 2);
    EXPECT_EQ(h.EXP_CUR, 5);
    EXPECT_EQ(h.EXP_NEXT, 70);

    h.LEV = 1;
    h.EXP_CUR = 0;
    h.EXP_NEXT = 41;
    GEN[genLevelCap] = 3;
    GIVEHEROEXPERIENCE(0, 100);
    EXPECT_EQ(h.LEV, 3);
    EXPECT_EQ(h.EXP_CUR, 0);
}

TEST_F(PartyTest, SettingExperienceMovesStatsAlongTheCurve) {
    FixtureGame g;
    g.record(FixtureGame::Def::dt0, 0).word(23, 10).word(24, 100).word(25, 5).word(26, 50);
    // List 0 entry 0: attack 7 learned at level 1.
    g.record(FixtureGame::Def::dt0, 0).word(47, 8).word(48, 2);
    OpenFixtureGame open(g);
    GEN[genLevelCap] = 99;
    GEN[genMaxLevel] = 99;
    ADDHERO(0, 0, 10);
    HEROSTATE& h = GAM.HERO[0];
    const int32_t hp10 = h.STAT.BASE.HP, mp10 = h.STAT.BASE.MP;
    SETHEROEXPERIENCE(0, HERO_TOTAL_EXP(0), false);
    EXPECT_EQ(h.LEV, 10);
    EXPECT_EQ(h.LEV_GAIN, 0);
    EXPECT_EQ(h.STAT.BASE.HP, hp10);

    SETHEROEXPERIENCE(0, TOTAL_EXP_TO_LEVEL(5, h.EXP_MULT), false);
    EXPECT_EQ(h.LEV, 5);
    EXPECT_EQ(h.LEV_GAIN, -5);
    EXPECT_EQ(h.STAT.BASE.HP, hp10 - (ATLEVEL(10, 10, 100) - ATLEVEL(5, 10, 100)));
    EXPECT_EQ(h.STAT.BASE.MP, mp10 - (ATLEVEL(10, 5, 50) - ATLEVEL(5, 5, 50)));

    ADDHERO(0, 1, 0);
    HEROSTATE& s = GAM.HERO[1];
    EXPECT_EQ(s.SPELLS[0][0], 0);
    SETHEROEXPERIENCE(1, TOTAL_EXP_TO_LEVEL(1, s.EXP_MULT), true);
    EXPECT_EQ(s.SPELLS[0][0], 8);
    EXPECT_EQ(s.LEARNMASK[0] & 1, 1);
    SETHEROEXPERIENCE(1, 0, true);
    EXPECT_EQ(s.SPELLS[0][0], 0);
}

TEST_F(PartyTest, LevelMpAndStatCaps) {
    struct Case {
        int level;
        std::array<int32_t, 8> want;
    };
    for (const Case& c : {Case{0, {1, 0, 0, 0, 0, 0, 0, 0}}, Case{1, {2, 0, 0, 0, 0, 0, 0, 0}},
                          Case{2, {2, 1, 0, 0, 0, 0, 0, 0}}, Case{5, {3, 2, 1, 0, 0, 0, 0, 0}}}) {
        std::array<int32_t, 8> got{};
        GET_MAX_LEVELMP(got, c.level);
        EXPECT_EQ(got, c.want) << "level " << c.level;
    }
    // The rule's sweeps, step by step, beside the counted cycles: across
    // several cycles, and at a script's level of two billion (no wait).
    const auto by_steps = [](int32_t level) {
        std::array<int32_t, 8> ret{};
        int32_t p = 0, t = 0;
        for (int32_t i = 0; i <= level; i++) {
            ret[p]++;
            if (++p > t) {
                p = 0;
                t++;
            }
            if (t > 7) t = 0;
        }
        return ret;
    };
    for (int32_t level = -3; level <= 120; level++) {
        std::array<int32_t, 8> got{};
        GET_MAX_LEVELMP(got, level);
        EXPECT_EQ(got, by_steps(level)) << "level " << level;
    }
    std::array<int32_t, 8> top{};
    GET_MAX_LEVELMP(top, INT32_MAX);
    // 2^31 levels: 59652323 cycles of 36, then the sweeps of 1 to 5 slots and
    // five steps of the sweep of 6.
    EXPECT_EQ(top, (std::array<int32_t, 8>{477218590, 417566266, 357913942, 298261618, 238609294, 178956969,
                                           119304646, 59652323}));
    put_hero(0, 0);
    GAM.HERO[0].STAT.BASE.STR = 120;
    GAM.HERO[0].STAT.BASE.DEF = -5;
    GAM.HERO[0].STAT.CUR.DEF = -5;
    GEN[65 + 2] = 100;  // STR cap
    RECOMPUTE_HERO_MAX_STATS(0);
    EXPECT_EQ(GAM.HERO[0].STAT.MAX.STR, 100);
    EXPECT_EQ(GAM.HERO[0].STAT.MAX.DEF, -5);
    SETPREFBIT(43, YES);
    RECOMPUTE_HERO_MAX_STATS(0);
    EXPECT_EQ(GAM.HERO[0].STAT.MAX.DEF, 0);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.DEF, 0);
}

// Maximum = base + equipment and base = maximum - equipment, computed in 64
// bits and held to the 32-bit range: scripts and saves may put a stat at
// either end of it.
TEST_F(PartyTest, StatSumsStopAtTheEndsOfThe32BitRange) {
    FixtureGame g;
    g.gen[genLastItem] = 1;
    // Item 0: STR +2 (word 54 + 2), DEF -3 (word 54 + 4). Item 1: HP +32767.
    g.record(FixtureGame::Def::itm, 0).word(56, 2).word(58, -3);
    g.record(FixtureGame::Def::itm, 1).word(54, 32767);
    OpenFixtureGame open(g);
    constexpr int32_t MAX = INT32_MAX, MIN = INT32_MIN;
    struct Case {
        const char* what;
        bool from_max;               // base from maximum, else maximum from base
        int stat;
        std::vector<int32_t> items;  // equipped, slot by slot
        int32_t from;
        int32_t want;
    };
    const Case cases[] = {
        {"STR +2 on the largest base", false, 2, {0}, MAX, MAX},
        {"STR +2 reaching the largest exactly", false, 2, {0}, MAX - 2, MAX},
        {"DEF -3 on the smallest base", false, 4, {0}, MIN, MIN},
        {"DEF -3 from just above it", false, 4, {0}, MIN + 2, MIN},
        {"five times HP +32767", false, 0, {1, 1, 1, 1, 1}, MAX - 100000, MAX},
        {"an ordinary sum", false, 2, {0}, 10, 12},
        {"STR +2 under the smallest maximum", true, 2, {0}, MIN, MIN},
        {"DEF -3 under the largest maximum", true, 4, {0}, MAX, MAX},
        {"five times HP +32767 under a small one", true, 0, {1, 1, 1, 1, 1}, MIN + 100000, MIN},
        {"an ordinary difference", true, 4, {0}, 10, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clear_party();
        put_hero(0, 0);
        HEROSTATE& h = GAM.HERO[0];
        for (size_t e = 0; e < c.items.size(); e++) h.EQUIP[e].ID = c.items[e];
        if (c.from_max) {
            h.STAT.MAX.STA(c.stat) = c.from;
            COMPUTE_HERO_BASE_STATS_FROM_MAX(0);
            EXPECT_EQ(h.STAT.BASE.STA(c.stat), c.want);
        } else {
            h.STAT.BASE.STA(c.stat) = c.from;
            RECOMPUTE_HERO_MAX_STATS(0);
            EXPECT_EQ(h.STAT.MAX.STA(c.stat), c.want);
        }
    }
}

// Experience sums from a save's values: a negative experience to the next
// level, a curve whose total is negative.
TEST_F(PartyTest, ExperienceSumsStopAtTheEndsOfThe32BitRange) {
    GEN[genLevelCap] = 10;
    put_hero(0, 0, 1);
    HEROSTATE& h = GAM.HERO[0];
    h.EXP_MULT = 0.2;
    h.EXP_CUR = 0;
    h.EXP_NEXT = -5;
    GIVEHEROEXPERIENCE(0, INT32_MAX);
    EXPECT_EQ(h.LEV, 10) << "every level to the cap";
    EXPECT_EQ(h.EXP_CUR, 0);

    // Curve -100: 30 experience for level 1, 30 x -99 + 5 = -2965 for level 2.
    h.LEV = 2;
    h.EXP_MULT = -100.0;
    ASSERT_EQ(TOTAL_EXP_TO_LEVEL(2, h.EXP_MULT), -2935);
    SETHEROEXPERIENCE(0, INT32_MAX, false);
    EXPECT_EQ(h.LEV, 10);
    EXPECT_EQ(h.EXP_CUR, 0);

    // The total of that curve and a saved experience at the range's end
    // stops there rather than wrapping round to the top.
    h.LEV = 2;
    h.EXP_CUR = INT32_MIN;
    EXPECT_EQ(HERO_TOTAL_EXP(0), INT32_MIN);

    // Caps a script set at the range's top: the last level there is is
    // reached, and what the next would take is the curve's at that level.
    GEN[genLevelCap] = GEN[genMaxLevel] = INT32_MAX;
    h.LEV = INT32_MAX - 1;
    h.EXP_MULT = 0.2;
    h.EXP_CUR = 0;
    h.EXP_NEXT = 5;
    GIVEHEROEXPERIENCE(0, 10);
    EXPECT_EQ(h.LEV, INT32_MAX);
    EXPECT_EQ(h.EXP_CUR, 0);
    EXPECT_EQ(h.EXP_NEXT, EXPTOLEVEL(INT32_MAX, 0.2));
}

TEST_F(PartyTest, BattleUnitsTradeHpAndMpWithTheActiveParty) {
    put_hero(0, 0);
    put_hero(2, 1);
    std::array<BATTLESPRITE, 4> units{};
    units[0].STAT.CUR.HP = 7;
    units[1].STAT.CUR.HP = 99;
    units[2].STAT.CUR.MP = 3;
    EXPORT_BATTLE_HERO_STATS(units);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 7);
    EXPECT_EQ(GAM.HERO[1].STAT.CUR.HP, 0);
    EXPECT_EQ(GAM.HERO[2].STAT.CUR.MP, 3);
    GAM.HERO[2].STAT.CUR.HP = 44;
    IMPORT_BATTLE_HERO_STATS(units);
    EXPECT_EQ(units[2].STAT.CUR.HP, 44);
    EXPECT_EQ(units[1].STAT.CUR.HP, 99);
}

}  // namespace
