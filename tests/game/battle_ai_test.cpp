// The enemy AI: which of its three lists an enemy uses, the helpers it
// calls when alone, the fall-backs, turns that end without an attack, the
// MP idiot, and what a chosen attack changes in either time mode.
#include <gtest/gtest.h>

#include "battle_attack_testing.h"

namespace battletest {
namespace {

// These are zero-based attack numbers. The AI lists and SPAWN.WHEN_ALONE store a number plus one
// instead, so 0 there can mean an empty entry.
enum : int32_t { BITE = 0, HOWL = 1, RAGE = 2, DRAIN = 3 };  // Drain costs 50 MP
constexpr int32_t BAT_ENEMY = 1;

using AiList = std::array<int32_t, 5>;
// Gives all five entries the same attack, so the random draw cannot change which one is queued.
// all(RAGE), for example, is {3, 3, 3, 3, 3}.
AiList all(int32_t atk) {
    return {atk + 1, atk + 1, atk + 1, atk + 1, atk + 1};
}

class EnemyAi : public AttackTest {
  protected:
    // Two Imps (slots 4 and 5, HP 100 of 100, MP 0, ready) against Ava;
    // each Imp bites, howls when weak and rages when alone.
    Records& battle() {
        FixtureGame g = slot_game();
        const char* names[] = {"Bite", "Howl", "Rage", "Drain"};
        for (int n = 0; n < 4; n++) JoinedAttack(g, n).name(names[n]).word(atkword::TURN_DELAY, 0);
        // The Imps have MP 0, so Drain sits in a list without being usable until a test raises
        // their MP.
        JoinedAttack(g, DRAIN).word(atkword::MP_COST, 50);
        FixtureEnemy bat;
        bat.name = "Bat";
        bat.pal = 0;
        bat.stats[0] = 5;
        qeltest::put_enemy(g, BAT_ENEMY, bat);
        open_slot_game(g);
        // Set once the game is open. With a maximum of 100, HP 24 is weak and HP 25 is not.
        GEN[genEnemyWeakHP] = 25;
        Records& r = slot_battle();
        for (int32_t e : {4, 5}) {
            BATTLESPRITE& b = r.bslot[e];
            b.STAT.CUR.MP = 0;
            b.ENEMY.REGULAR_AI = all(BITE);
            b.ENEMY.DESPERATION_AI = all(HOWL);
            b.ENEMY.ALONE_AI = all(RAGE);
            // slot_battle() leaves nothing ready and every meter at 0. Starting from YES and 1000
            // lets a test see whether a turn used them up.
            b.READY = YES;
            b.READY_METER = 1000;
        }
        // The queue is global and battle() runs several times in one test, so entries from an
        // earlier round must not be counted.
        CLEAR_ATTACK_QUEUE();
        return r;
    }
    // The attacks the Imp in slot 4 has queued.
    static std::vector<int32_t> queued_by(int32_t who) {
        std::vector<int32_t> out;
        // Results come in the order of the queue's slots, so tests that expect two attacks depend
        // on that order too.
        for (const ATTACKQUEUE& q : ATKQ)
            if (q.USED != NO && q.ATTACKER == who) out.push_back(q.ATTACK);
        return out;
    }
    // Hands the turn to a slot and runs the AI once. The turn must be given back as -1 whether or
    // not an attack was queued, or the same slot would still hold it.
    static void turn(Records& r, int32_t who = 4) {
        r.bat.ENEMY_TURN = who;
        ENEMY_AI(r.bat, r.bslot, r.formdata);
        EXPECT_EQ(r.bat.ENEMY_TURN, -1) << "after every call";
    }
};

// The order of preference is alone, then weak, then regular. A list without a usable attack,
// either empty or too dear, passes the choice on to the next.
TEST_F(EnemyAi, WhichList) {
    struct Case {
        const char* what;
        int32_t hp;
        AiList regular, desperation, alone;
        bool other_dead, other_ignored;
        int32_t want;  // the attack queued, -1 none
    };
    const AiList empty{};
    const Case cases[] = {
        {"healthy: the regular list", 100, all(BITE), all(HOWL), all(RAGE), false, false, BITE},
        {"weak: the desperation list", 24, all(BITE), all(HOWL), all(RAGE), false, false, HOWL},
        {"25 of 100 is not weak", 25, all(BITE), all(HOWL), all(RAGE), false, false, BITE},
        {"alone: the alone list", 100, all(BITE), all(HOWL), all(RAGE), true, false, RAGE},
        {"alone and weak: the alone list", 10, all(BITE), all(HOWL), all(RAGE), true, false, RAGE},
        {"the other ignored for being alone", 100, all(BITE), all(HOWL), all(RAGE), false, true, RAGE},
        {"weak, an empty desperation list: regular", 10, all(BITE), empty, all(RAGE), false, false, BITE},
        {"weak, an unaffordable desperation list: regular", 10, all(BITE), all(DRAIN), all(RAGE), false, false, BITE},
        {"alone, an empty alone list: regular", 100, all(BITE), all(HOWL), empty, true, false, BITE},
        {"alone and weak, an empty alone list: desperation", 10, all(BITE), all(HOWL), empty, true, false, HOWL},
        {"alone and weak, neither alone nor desperation", 10, all(BITE), all(DRAIN), empty, true, false, BITE},
        {"a lone usable entry among empty ones", 100, {0, 0, 0, BITE + 1, 0}, empty, empty, false, false, BITE},
        {"nothing usable anywhere", 10, all(DRAIN), empty, all(DRAIN), true, false, -1},
    };
    for (const Case& c : cases) {
        // A fresh battle for each case, because the lists, HP, flags and queue changed below would
        // otherwise carry over.
        Records& r = battle();
        BATTLESPRITE& imp = r.bslot[4];
        imp.STAT.CUR.HP = c.hp;
        imp.ENEMY.REGULAR_AI = c.regular;
        imp.ENEMY.DESPERATION_AI = c.desperation;
        imp.ENEMY.ALONE_AI = c.alone;
        if (c.other_dead) {
            r.bslot[5].STAT.CUR.HP = 0;
            r.bslot[5].VIS = NO;
        }
        // The second Imp stays alive and visible here, so only the flag can make slot 4 count as
        // alone.
        if (c.other_ignored) r.bslot[5].IGNORE_FOR_ALONE = YES;
        turn(r);
        EXPECT_EQ(queued_by(4), c.want >= 0 ? std::vector<int32_t>{c.want} : std::vector<int32_t>{}) << c.what;
        // An attack ends the turn with the meter; no attack leaves the Imp ready.
        EXPECT_EQ(imp.READY, c.want >= 0 ? NO : YES) << c.what;
        EXPECT_EQ(imp.READY_METER, c.want >= 0 ? 0 : 1000) << c.what;
    }
}

// Alone, it calls WHEN_ALONE - 1 HOW_MANY times at each alone turn.
TEST_F(EnemyAi, HelpersWhenAlone) {
    Records& r = battle();
    r.bslot[5].STAT.CUR.HP = 0;
    r.bslot[5].VIS = NO;
    // Stored plus one like an AI entry: enemy 1 is written as 2.
    r.bslot[4].ENEMY.SPAWN.WHEN_ALONE = BAT_ENEMY + 1;
    r.bslot[4].ENEMY.SPAWN.HOW_MANY = 2;
    auto bats = [&] {
        int n = 0;
        // Counts formation slots by enemy number and not by life, so dead Bats still count. That
        // is why the last total is 2 + 2 = 4.
        for (const FORMATIONSLOT& s : r.formdata.SLOTS) n += s.ID == BAT_ENEMY;
        return n;
    };
    turn(r);
    EXPECT_EQ(bats(), 2);
    // Calling helpers does not cost the Imp its attack, and it still uses the alone list although
    // two Bats have just joined.
    EXPECT_EQ(queued_by(4), std::vector<int32_t>{RAGE});
    // Not alone any more: no helpers.
    r.bslot[4].READY = YES;
    turn(r);
    EXPECT_EQ(bats(), 2);
    // Alone again: two more.
    for (int32_t s = 6; s < 12; s++) {
        r.bslot[s].STAT.CUR.HP = 0;
        r.bslot[s].VIS = NO;
    }
    turn(r);
    EXPECT_EQ(bats(), 4);
}

// An MP idiot that draws Drain wastes its turn and meter although it could
// bite; a sensible enemy always bites.
TEST_F(EnemyAi, TheMpIdiot) {
    for (bool idiot : {true, false}) {
        int wasted = 0, bitten = 0;
        for (int seed = 1; seed <= 30; seed++) {
            Records& r = battle();
            BATTLESPRITE& imp = r.bslot[4];
            imp.MP_IDIOT = idiot ? YES : NO;
            // Two of the five entries are Drain, which an Imp with MP 0 cannot pay for, so an
            // idiot can draw either kind.
            imp.ENEMY.REGULAR_AI = {DRAIN + 1, BITE + 1, BITE + 1, DRAIN + 1, BITE + 1};
            // Seeded after battle(), so that nothing drawn during set-up shifts the AI's own draw.
            RESEED_PRNG(seed);
            turn(r);
            const std::vector<int32_t> q = queued_by(4);
            // A wasted turn also uses up READY and the meter, unlike the turn in WhichList where
            // no list holds anything usable.
            EXPECT_EQ(imp.READY, NO);
            EXPECT_EQ(imp.READY_METER, 0);
            if (q.empty())
                wasted++;
            else if (q == std::vector<int32_t>{BITE})
                bitten++;
        }
        if (idiot) {
            EXPECT_GT(wasted, 0);
            EXPECT_GT(bitten, 0);
            // The split depends on the seeds, but the sum rules out a third outcome, such as a
            // queued Drain or two attacks in one turn.
            EXPECT_EQ(wasted + bitten, 30);
        } else {
            EXPECT_EQ(bitten, 30);
        }
    }
}

TEST_F(EnemyAi, TheTimeModes) {
    for (TURNMODE mode : {turnACTIVE, turnTURN}) {
        Records& r = battle();
        r.bat.TURN.MODE = mode;
        // Gives the Imp an older attack with a turn delay of 2, so the test can see whether its
        // next turn counts that down.
        QUEUE_ATTACK(HOWL, 4, 0, 2, r.bat.ANIM_T, true, false);
        turn(r);
        const bool active = mode == turnACTIVE;
        // In active mode the delay goes from 2 to 1 and the slot's turn number from 0 to 1. In
        // turn mode this call changes neither.
        EXPECT_EQ(ATKQ[0].TURN_DELAY, active ? 1 : 2) << "turn delays advance first";
        EXPECT_EQ(r.bslot[4].ACTIVE_TURN_NUM, active ? 1 : 0);
        EXPECT_EQ(queued_by(4), (std::vector<int32_t>{HOWL, BITE}));
    }
    // A turn given to no enemy ends.
    Records& r = battle();
    turn(r, 2);
    turn(r, -1);
    EXPECT_TRUE(queued_by(2).empty());
}

TEST_F(EnemyAi, CountsOfAttacksAndEnemies) {
    Records& r = battle();
    BATTLESPRITE& imp = r.bslot[4];
    // With MP 0 the empty entry and Drain drop out, leaving Bite, Bite and Howl. MP of exactly 50
    // then pays for Drain and makes it 4.
    imp.ENEMY.REGULAR_AI = {BITE + 1, 0, BITE + 1, DRAIN + 1, HOWL + 1};
    EXPECT_EQ(COUNT_ATTACKS_IN_AI_LIST(AINORMAL, 4, r.bslot), 3) << "repeats count each time";
    imp.STAT.CUR.MP = 50;
    EXPECT_EQ(COUNT_ATTACKS_IN_AI_LIST(AINORMAL, 4, r.bslot), 4);
    EXPECT_EQ(COUNT_ATTACKS_IN_AI_LIST(AIALONE, 4, r.bslot), 5);
    imp.ENEMY.DESPERATION_AI = {};
    EXPECT_EQ(COUNT_ATTACKS_IN_AI_LIST(AIWEAK, 4, r.bslot), 0);
    // Weakness below the percentage of the maximum.
    struct Case {
        int32_t hp, maxhp, percent;
        bool weak;
    };
    // The comparison is strict and must not lose fractions: 34 percent of 3 is 1.02, so HP 1 is
    // weak, while 33 percent is 0.99 and it is not. A maximum of 0 is never weak.
    const Case cases[] = {{24, 100, 25, true}, {25, 100, 25, false}, {0, 0, 25, false}, {1, 3, 34, true},
                          {1, 3, 33, false},   {50, 100, 0, false}};
    for (const Case& c : cases) {
        GEN[genEnemyWeakHP] = c.percent;
        imp.STAT.CUR.HP = c.hp;
        imp.STAT.MAX.HP = c.maxhp;
        EXPECT_EQ(ENEMY_IS_WEAK(4, r.bslot), c.weak) << c.hp << " of " << c.maxhp << " at " << c.percent;
    }
    // Enemies above HP 0.
    imp.STAT.CUR.HP = 10;
    EXPECT_EQ(ENEMYCOUNT(r.bslot), 2);
    r.bslot[5].STAT.CUR.HP = 0;
    EXPECT_EQ(ENEMYCOUNT(r.bslot), 1);
    // Any enemy slot with HP counts, even one the formation left empty, but the hero in slot 0
    // does not. Slots 4 and 11 make 2.
    r.bslot[11].STAT.CUR.HP = 3;
    r.bslot[0].STAT.CUR.HP = 30;
    EXPECT_EQ(ENEMYCOUNT(r.bslot), 2);
}

}  // namespace
}  // namespace battletest
