// Valid targets and automatic targeting: the class table from a hero and
// from an enemy over one slot fixture (masks worked out by hand), the
// filters, which classes reach the dead, the preferences, distances, and
// repairing targets after a death.
#include <gtest/gtest.h>

#include <set>

#include "battle_testing.h"
#include "slices/slices.h"

namespace battletest {
namespace {

UnitList mask_of(std::set<int32_t> slots) {
    UnitList m{};
    for (int32_t s : slots) m[s] = YES;
    return m;
}

std::set<int32_t> slots_of(const UnitList& mask) {
    std::set<int32_t> out;
    for (int32_t i = 0; i < UNIT_COUNT; i++)
        if (mask[i] != NO) out.insert(i);
    return out;
}

class Targets : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        FixtureGame g;
        open(g);
    }
    // Heroes 0 and 2 alive, hero 1 dead and hidden, party slot 3 empty;
    // enemies 4, 5 and 6 alive (5 enemy-untargetable, 6 hero-untargetable),
    // 7 dead and hidden, 8 visible at HP 0, 9-11 empty. Hero 0 is itself
    // hero-untargetable.
    Records& slot_fixture() {
        Records& r = records();
        for (int i : {0, 1, 2}) put_hero(i, "H" + std::to_string(i), 10, 10);
        for (int i = 0; i < UNIT_COUNT; i++) unit(r.bslot[i], 0, 10, false);
        for (int i : {0, 2, 4, 5, 6}) unit(r.bslot[i], 10, 10);
        unit(r.bslot[8], 0, 10);
        r.bslot[0].HERO_UNTARGETABLE = YES;
        r.bslot[5].ENEMY_UNTARGETABLE = YES;
        r.bslot[6].HERO_UNTARGETABLE = YES;
        BATTLESPRITE& hero = r.bslot[0];
        hero.REVENGE = 5;
        hero.REVENGEMASK = mask_of({4, 7});
        hero.LAST_TARGS = mask_of({2, 6});
        hero.STORED_TARGS = mask_of({1, 4});
        hero.THANKVENGE = 2;
        hero.THANKVENGEMASK = mask_of({1, 2});
        hero.COUNTER_TARGET = 4;
        BATTLESPRITE& enemy = r.bslot[4];
        enemy.REVENGE = 1;
        enemy.REVENGEMASK = mask_of({0, 2});
        enemy.LAST_TARGS = mask_of({5, 7});
        enemy.STORED_TARGS = mask_of({2, 7});
        enemy.STORED_TARGS_CAN_BE_DEAD = YES;
        enemy.THANKVENGE = 8;
        enemy.THANKVENGEMASK = mask_of({4, 8});
        enemy.COUNTER_TARGET = 3;
        return r;
    }
    static ATTACKDATA attack(int32_t cls) {
        ATTACKDATA a;
        a.TARG_CLASS = cls;
        return a;
    }
    // Gives slot i a container of w x h at (x, y).
    static void place(Records& r, int32_t i, int32_t x, int32_t y, int32_t w, int32_t h) {
        BATTLESPRITE& b = r.bslot[i];
        if (!b.SL) b.SL = NewSliceOfType(slContainer, r.bat.BATTLEFIELD_SL, 0);
        b.POS({x, y});
        b.SIZE({w, h});
    }
};

TEST_F(Targets, TheClassTableFromAHeroAndFromAnEnemy) {
    struct Case {
        int32_t cls;
        std::set<int32_t> from_hero, from_enemy;
    };
    const Case cases[] = {
        {0, {4, 5, 8}, {0, 2}},
        {1, {2}, {4, 6, 8}},
        {2, {0}, {4}},  // the attacker itself, whatever its flags
        {3, {2, 4, 5, 8}, {0, 2, 4, 6, 8}},
        {4, {1, 2}, {4, 6, 8}},  // a hero reaches the dead hero 1
        {5, {2}, {6, 8}},
        {6, {5}, {}},  // the enemy's avenger, hero 1, is hidden
        {7, {4}, {0, 2}},
        {8, {2}, {}},
        {9, {4}, {2, 7}},  // the enemy's stored targets may be dead
        {10, {1}, {}},
        {11, {2}, {8}},
        {12, {2}, {4, 8}},
        {13, {4}, {}},
        {14, {1, 2, 4, 5, 8}, {0, 1, 2, 4, 6, 8}},
        {15, {}, {}},
        {-1, {}, {}},
    };
    Records& r = slot_fixture();
    for (const Case& c : cases) {
        UnitList mask{};
        GET_VALID_TARGS(mask, 0, attack(c.cls), r.bslot);
        EXPECT_EQ(slots_of(mask), c.from_hero) << "class " << c.cls << " from hero 0";
        GET_VALID_TARGS(mask, 4, attack(c.cls), r.bslot);
        EXPECT_EQ(slots_of(mask), c.from_enemy) << "class " << c.cls << " from enemy slot 4";
    }
}

TEST_F(Targets, SlotBansAndBequests) {
    Records& r = slot_fixture();
    ATTACKDATA a = attack(3);
    a.CANNOT_TARGET_ENEMY_SLOT[2] = YES;
    a.CANNOT_TARGET_HERO_SLOT[0] = YES;
    UnitList mask{};
    GET_VALID_TARGS(mask, 4, a, r.bslot);
    EXPECT_EQ(slots_of(mask), (std::set<int32_t>{2, 4, 8}));
    // A dead enemy in its bequest is a target of itself alone.
    r.bslot[8].BEQUESTING = YES;
    GET_VALID_TARGS(mask, 4, attack(3), r.bslot);
    EXPECT_EQ(slots_of(mask), (std::set<int32_t>{0, 2, 4, 6}));
    GET_VALID_TARGS(mask, 8, attack(2), r.bslot);
    EXPECT_EQ(slots_of(mask), (std::set<int32_t>{8}));
    GET_VALID_TARGS(mask, 8, attack(1), r.bslot);
    EXPECT_EQ(slots_of(mask), (std::set<int32_t>{4, 6, 8}));
    EXPECT_EQ(TARGETMASKCOUNT(mask), 3);
}

TEST_F(Targets, WhichClassesReachTheDead) {
    struct Case {
        int32_t cls, who;
        bool stored, reaches;
    };
    const Case cases[] = {
        {4, 0, false, true},  {4, 4, false, false}, {10, 3, false, true}, {10, 5, false, false},
        {9, 0, false, false}, {9, 0, true, true},   {9, 4, true, false},  {14, 0, false, true},
        {14, 11, false, true}, {0, 0, true, false},  {2, 0, true, false},  {3, 4, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ATTACK_CAN_HIT_DEAD(c.who, attack(c.cls), c.stored), c.reaches)
            << "class " << c.cls << " from " << c.who << (c.stored ? " stored" : "");
}

TEST_F(Targets, AliveEnemies) {
    Records& r = slot_fixture();
    EXPECT_EQ(TARGENEMYCOUNT(r.bslot), 3);  // 8 is visible at HP 0
    r.bslot[6].IGNORE_FOR_ALONE = YES;
    EXPECT_EQ(TARGENEMYCOUNT(r.bslot, true), 2);
    EXPECT_EQ(TARGENEMYCOUNT(r.bslot, false), 3);
}

TEST_F(Targets, DistancesBetweenFootPoints) {
    Records& r = records();
    place(r, 0, 0, 0, 32, 40);
    place(r, 4, 30, 0, 34, 34);
    EXPECT_EQ(QUICK_BATTLE_DISTANCE(0, 4, r.bslot), 997);  // 31 across, 6 up
    EXPECT_EQ(BATTLE_DISTANCE(0, 4, r.bslot), 32);
    EXPECT_EQ(QUICK_BATTLE_DISTANCE(4, 0, r.bslot), 997);
    // Without slices a slot stands at (0, 0), 0 x 0.
    EXPECT_EQ(QUICK_BATTLE_DISTANCE(0, 5, r.bslot), 16 * 16 + 40 * 40);
}

TEST_F(Targets, Preferences) {
    struct Case {
        const char* what;
        int32_t prefer, who;
        std::set<int32_t> valid;
        int32_t want;
    };
    // Positions: hero 0 at (0, 0); enemies 4 and 5 equally far at (100, 0)
    // and (100, 0), 6 further at (200, 0), 7 nearest at (50, 0); all 10 x 10.
    // HP (current / maximum): 4 5000/10000, 5 2500/10000, 6 32767/40000,
    // 7 40/40.
    const Case cases[] = {
        {"closest, a tie to the lower slot", 2, 0, {4, 5}, 4},
        {"closest", 2, 0, {4, 5, 6, 7}, 7},
        {"farthest", 3, 0, {4, 5, 6, 7}, 6},
        {"farthest, a tie to the lower slot", 3, 0, {4, 5}, 4},
        {"first", 1, 0, {5, 6}, 5},
        {"lowest HP", 5, 0, {4, 5, 7}, 7},
        {"lowest HP never 32767", 5, 0, {6}, 6},  // none qualifies: the first valid
        {"highest HP", 6, 0, {4, 5, 6}, 6},
        {"weakest relative: 25 % before 50 %", 7, 0, {4, 5}, 5},
        {"strongest relative", 8, 0, {4, 5, 6, 7}, 7},
        {"unknown preference: the first", 9, 0, {5, 6}, 5},
        {"nothing valid", 2, 0, {}, -1},
    };
    Records& r = records();
    place(r, 0, 0, 0, 10, 10);
    place(r, 4, 100, 0, 10, 10);
    place(r, 5, 100, 0, 10, 10);
    place(r, 6, 200, 0, 10, 10);
    place(r, 7, 50, 0, 10, 10);
    unit(r.bslot[4], 5000, 10000);
    unit(r.bslot[5], 2500, 10000);
    unit(r.bslot[6], 32767, 40000);
    unit(r.bslot[7], 40, 40);
    for (const Case& c : cases) {
        ATTACKDATA a = attack(0);
        a.PREFER_TARG = c.prefer;
        EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of(c.valid), c.who, a, r.bslot), c.want) << c.what;
    }
    // A zero maximum counts as the weakest of all and never the strongest.
    unit(r.bslot[6], 0, 0);
    ATTACKDATA a = attack(0);
    a.PREFER_TARG = 7;
    EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of({4, 5, 6}), 0, a, r.bslot), 6);
    a.PREFER_TARG = 8;
    EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of({6, 5}), 0, a, r.bslot), 5);
    // The stat compared: PREFER_TARG_STAT - 1 before the attack's own.
    r.bslot[4].STAT.CUR.STR = 3;
    r.bslot[5].STAT.CUR.STR = 9;
    a.PREFER_TARG = 5;
    a.PREFER_TARG_STAT = 3;
    EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of({4, 5}), 0, a, r.bslot), 4);
    a.PREFER_TARG_STAT = 0;
    a.TARG_STAT = 2;
    EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of({4, 5}), 0, a, r.bslot), 4);
    // "First" from a hero of class 3 or 14 looks at the enemies first.
    a = attack(3);
    a.PREFER_TARG = 1;
    EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of({2, 5}), 0, a, r.bslot), 5);
    EXPECT_EQ(FIND_PREFERRED_TARGET(mask_of({2, 5}), 4, a, r.bslot), 2);
}

TEST_F(Targets, AutomaticChoicesBySetting) {
    Records& r = slot_fixture();
    struct Case {
        int32_t set;
        UnitList want;
        bool found;
    };
    const UnitList none = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    UnitList all = none;
    all[0] = 4, all[1] = 5, all[2] = 8;
    UnitList first = none;
    first[0] = 4;
    const Case cases[] = {{1, all, true}, {4, first, true}, {7, none, false}};
    for (const Case& c : cases) {
        ATTACKDATA a = attack(0);
        a.TARG_SET = c.set;
        UnitList t{};
        CLEAR_ATTACK_QUEUE();
        EXPECT_EQ(AUTOTARGET(0, a, r.bslot, t, false), c.found) << c.set;
        EXPECT_EQ(t, c.want) << c.set;
        EXPECT_EQ(ATKQ[0].USED, NO);
    }
    // Nothing valid still queues, without targets.
    ATTACKDATA a = attack(6);
    r.bslot[0].REVENGE = -1;
    a.ID = 3;
    UnitList t{};
    EXPECT_FALSE(AUTOTARGET(0, a, r.bslot, t, true));
    EXPECT_EQ(ATKQ[0].USED, YES);
    EXPECT_EQ(ATKQ[0].ATTACK, 3);
    EXPECT_EQ(ATKQ[0].T, none);
}

TEST_F(Targets, RemovingADeadTargetKeepsTheOrder) {
    UnitList t = {5, 7, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    BATTLE_SORT_AWAY_DEAD_T_TARGET(5, t);
    EXPECT_EQ(t, (UnitList{7, 9, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1}));
    UnitList full = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
    BATTLE_SORT_AWAY_DEAD_T_TARGET(11, full);
    EXPECT_EQ(full, (UnitList{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, -1}));
    BATTLE_SORT_AWAY_DEAD_T_TARGET(3, full);
    EXPECT_EQ(full, (UnitList{0, 1, 2, 4, 5, 6, 7, 8, 9, 10, -1, -1}));
}

TEST_F(Targets, AfterADeathTheCursorMovesUpToTheNextValidSlot) {
    Records& r = records();
    TARGETTINGSTATE& targ = r.bat.TARG;
    struct Case {
        int32_t pointer;
        std::set<int32_t> valid;
        int32_t deadguy, want_pointer, want_mode;
    };
    const Case cases[] = {
        {5, {5, 6, 9}, 5, 6, TARGMANUAL},
        {5, {5, 9}, 6, 5, TARGMANUAL},  // the cursor was elsewhere
        {10, {4, 10}, 10, 12, TARGNONE},  // past 11 the choice ends
    };
    for (const Case& c : cases) {
        targ.MODE = TARGMANUAL;
        targ.POINTER = c.pointer;
        targ.MASK = mask_of(c.valid);
        targ.SELECTED = mask_of(c.valid);
        BATTLE_REEVALUATE_DEAD_TARGETS(c.deadguy, r.bat, r.bslot);
        EXPECT_EQ(targ.MASK[c.deadguy], NO);
        EXPECT_EQ(targ.SELECTED[c.deadguy], NO);
        EXPECT_EQ(targ.MODE, c.want_mode) << c.deadguy;
        if (c.want_mode != TARGNONE) {
            EXPECT_EQ(targ.POINTER, c.want_pointer) << c.deadguy;
        }
    }
    // An attack that may aim at the dead keeps its choice.
    targ.MODE = TARGMANUAL;
    targ.HIT_DEAD = YES;
    targ.POINTER = 5;
    targ.MASK = mask_of({5});
    BATTLE_REEVALUATE_DEAD_TARGETS(5, r.bat, r.bslot);
    EXPECT_EQ(targ.MASK[5], YES);
    EXPECT_EQ(targ.POINTER, 5);
}

}  // namespace
}  // namespace battletest
