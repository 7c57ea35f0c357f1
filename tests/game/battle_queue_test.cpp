// The attack queue: growing, the turn-based keys, which due entry starts and
// what a dead first target does to it, blocking, and the debug listing.
#include <gtest/gtest.h>

#include "battle_testing.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"

namespace battletest {
namespace {

UnitList targets(std::initializer_list<int32_t> used) {
    UnitList t = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t i = 0;
    for (int32_t v : used) t[i++] = v;
    return t;
}

class AttackQueue : public BattleTest {
  protected:
    // Attack 1 is blocking and takes the first valid target; attack 2 is
    // NONBLOCKING; attack 3 reaches the dead (target class 14); attack 5 is
    // "Fire" with delay 3.
    void SetUp() override {
        BattleTest::SetUp();
        FixtureGame g;
        g.gen[genLastAttack] = 6;
        JoinedAttack(g, 1).word(qeltest::atkword::PREFER_TARG, 1);
        JoinedAttack(g, 2).bit(qeltest::atkword::SET_B, qeltest::atkword::NONBLOCKING);
        JoinedAttack(g, 3).word(qeltest::atkword::TARG_CLASS, 14);
        JoinedAttack(g, 5).name("Fire").word(qeltest::atkword::ATTACK_DELAY, 3);
        open(g);
        CLEAR_ATTACK_QUEUE();
    }
};

TEST_F(AttackQueue, AFullQueueGrowsBySixteenClearedEntries) {
    Records& r = records();
    for (int i = 0; i < 16; i++) QUEUE_ATTACK(1, 4, 0, 0, targets({0}), true, false);
    ASSERT_EQ(ATKQ.size(), 16u);
    QUEUE_ATTACK(5, 6, 7, 2, targets({1, 2}), false, true);
    ASSERT_EQ(ATKQ.size(), 32u);
    const ATTACKQUEUE& q = ATKQ[16];
    EXPECT_EQ(q.USED, YES);
    EXPECT_EQ(q.ATTACK, 5);
    EXPECT_EQ(q.ATTACKER, 6);
    EXPECT_EQ(q.DELAY, 7);
    EXPECT_EQ(q.TURN_DELAY, 2);
    EXPECT_EQ(q.T, targets({1, 2}));
    EXPECT_EQ(q.BLOCKING, NO);
    EXPECT_EQ(q.DONT_RETARGET, YES);
    for (size_t i = 17; i < 32; i++) {
        EXPECT_EQ(ATKQ[i].USED, NO) << i;
        EXPECT_EQ(ATKQ[i].ATTACK, -1) << i;
        EXPECT_EQ(ATKQ[i].ATTACKER, -1) << i;
        EXPECT_EQ(ATKQ[i].T, targets({})) << i;
        EXPECT_EQ(ATKQ[i].BLOCKING, YES) << i;
    }
    // A battle clears every entry and keeps the size.
    put_hero(0, "Ava", 10, 10);
    m.quiet(40);
    EXPECT_TRUE(BATTLE(0));
    EXPECT_EQ(ATKQ.size(), 32u);
    for (const ATTACKQUEUE& e : ATKQ) EXPECT_EQ(e.USED, NO);
    (void)r;
}

TEST_F(AttackQueue, TurnBasedKeysSortByDelayThenInitiative) {
    Records& r = records();
    r.bat.TURN.MODE = turnTURN;
    QUEUE_ATTACK(1, 0, 0, 0, targets({4}), true, false);
    QUEUE_ATTACK(1, 1, 1, 0, targets({4}), true, false);
    QUEUE_ATTACK(1, 2, 1, 1, targets({4}), true, false);  // still waiting for a turn
    EXPECT_EQ(ATKQ[0].DELAY, 0);
    EXPECT_EQ(ATKQ[1].DELAY, 1001);
    EXPECT_EQ(ATKQ[2].DELAY, 1001);
    r.bslot[0].INITIATIVE_ORDER = 3;
    r.bslot[1].INITIATIVE_ORDER = 0;
    r.bslot[2].INITIATIVE_ORDER = 1;
    APPLY_INITIATIVE_ORDER(r.bslot);
    EXPECT_EQ(ATKQ[0].DELAY, 3000);
    EXPECT_EQ(ATKQ[1].DELAY, 1001);
    EXPECT_EQ(ATKQ[2].DELAY, 1001);  // its turn delay keeps it out
    // Time jumps to the first due entry.
    for (int i = 0; i < 3; i++) unit(r.bslot[i], 10, 10);
    ATKQ[2].TURN_DELAY = 0;
    TURN_MODE_DECREMENT_ATTACK_QUEUE_DELAYS(r.bslot);
    EXPECT_EQ(ATKQ[0].DELAY, 1999);
    EXPECT_EQ(ATKQ[1].DELAY, 0);
    EXPECT_EQ(ATKQ[2].DELAY, 0);
    // Outside a battle's turn-based mode the delay is not scaled.
    r.bat.TURN.MODE = turnACTIVE;
    QUEUE_ATTACK(1, 0, 1, 0, targets({4}), true, false);
    EXPECT_EQ(ATKQ[3].DELAY, 1);
}

// Which entry one BATTLE_CHECK_DELAYS call starts, over a table of queues.
TEST_F(AttackQueue, TheFirstDueEntryStarts) {
    struct Entry {
        int32_t attack, attacker, delay;
        UnitList t;
        bool dont_retarget = false;
    };
    struct Case {
        const char* what;
        std::vector<Entry> queue;
        int32_t dead_slot;     // a unit at HP 0, -1 none
        int32_t started;       // ATK.ID afterwards
        int32_t acting;        // ACTING afterwards, when one started
        UnitList anim_t;       // ANIM_T afterwards, when one started
        std::vector<int32_t> used;  // entries still used afterwards
    };
    const Case cases[] = {
        {"no targets: dropped, the next one starts",
         {{1, 4, 0, targets({})}, {5, 5, 0, targets({2})}}, -1, 5, 5, targets({2}), {}},
        {"equal delays: the lower index",
         {{1, 4, 2, targets({0})}, {5, 5, 0, targets({1})}, {1, 6, 0, targets({3})}}, -1, 5, 5, targets({1}), {0, 2}},
        {"a dead first target without retargeting: dropped, nothing starts",
         {{1, 4, 0, targets({0}), true}, {5, 5, 0, targets({1})}}, 0, -1, 0, targets({}), {1}},
        {"a dead first target: retargeted in place (the first visible foe) and started",
         {{1, 4, 0, targets({0}), false}}, 0, 1, 4, targets({1}), {}},
        {"an attack that reaches the dead keeps its target",
         {{3, 4, 0, targets({0}), true}}, 0, 3, 4, targets({0}), {}},
        {"nothing due", {{1, 4, 1, targets({0})}}, -1, -1, 0, targets({}), {0}},
    };
    for (const Case& c : cases) {
        Records& r = records();
        for (int i = 0; i < 4; i++) {
            put_hero(i, "Hero", 10, 10);
            unit(r.bslot[i], 10, 10);
        }
        for (int i = 4; i < 8; i++) unit(r.bslot[i], 10, 10);
        if (c.dead_slot >= 0) unit(r.bslot[c.dead_slot], 0, 10, false);
        CLEAR_ATTACK_QUEUE();
        for (const Entry& e : c.queue) QUEUE_ATTACK(e.attack, e.attacker, e.delay, 0, e.t, true, e.dont_retarget);
        BATTLE_CHECK_DELAYS(r.bat, r.bslot);
        EXPECT_EQ(r.bat.ATK.ID, c.started) << c.what;
        if (c.started >= 0) {
            EXPECT_EQ(r.bat.ACTING, c.acting) << c.what;
            EXPECT_EQ(r.bat.ANIM_T, c.anim_t) << c.what;
            EXPECT_EQ(r.bat.ANIM_READY, NO) << c.what;
        }
        std::vector<int32_t> used;
        for (size_t i = 0; i < ATKQ.size(); i++)
            if (ATKQ[i].USED != NO) used.push_back(static_cast<int32_t>(i));
        EXPECT_EQ(used, c.used) << c.what;
    }
}

TEST_F(AttackQueue, AStunnedAttackerNeitherCountsNorStartsButBlocksTurnBased) {
    Records& r = records();
    unit(r.bslot[4], 10, 10);
    unit(r.bslot[0], 10, 10);
    r.bslot[4].STAT.CUR.STUN = 999;  // below its maximum of 1000
    QUEUE_ATTACK(1, 4, 2, 0, targets({0}), true, false);
    EXPECT_FALSE(ATKQ_ATTACK_ACTIVE(ATKQ[0], r.bslot));
    DECREMENT_ATTACK_QUEUE_DELAYS(r.bslot);
    EXPECT_EQ(ATKQ[0].DELAY, 2);
    ATKQ[0].DELAY = 0;
    BATTLE_CHECK_DELAYS(r.bat, r.bslot);
    EXPECT_EQ(r.bat.ATK.ID, -1);
    EXPECT_EQ(ATKQ[0].USED, YES);
    // It still blocks in the turn-based mode: the delay waits, stunned or not.
    ATKQ[0].DELAY = 1;
    r.bat.TURN.MODE = turnTURN;
    EXPECT_TRUE(BLOCKED_BY_ATTACK(r.bat, 4));
    // Not stunned, it counts down once a tick.
    r.bslot[4].STAT.CUR.STUN = 1000;
    ATKQ[0].DELAY = 2;
    DECREMENT_ATTACK_QUEUE_DELAYS(r.bslot);
    EXPECT_EQ(ATKQ[0].DELAY, 1);
}

TEST_F(AttackQueue, BlockingFlagsAndWhatBlocks) {
    Records& r = records();
    struct Case {
        int32_t attack, override_blocking;
        int32_t blocking;
    };
    const Case cases[] = {{1, -2, YES}, {2, -2, NO}, {1, 0, NO}, {2, 1, YES}, {2, -1, YES}};
    for (const Case& c : cases) {
        CLEAR_ATTACK_QUEUE();
        QUEUE_ATTACK(c.attack, 4, targets({0}), c.override_blocking, false);
        EXPECT_EQ(ATKQ[0].BLOCKING, c.blocking) << c.attack << " " << c.override_blocking;
    }
    // Attack 5's own delay of 3 is queued.
    CLEAR_ATTACK_QUEUE();
    QUEUE_ATTACK(5, 4, targets({0}));
    EXPECT_EQ(ATKQ[0].DELAY, 3);

    // Active time: only an entry counting down blocks; turn-based, any wait.
    struct Block {
        int32_t mode, delay, turn_delay;
        bool blocked;
    };
    const Block blocks[] = {{turnACTIVE, 1, 0, true},  {turnACTIVE, 0, 0, false}, {turnACTIVE, 1, 1, false},
                            {turnTURN, 1, 0, true},    {turnTURN, 0, 1, true},    {turnTURN, 0, 0, false}};
    for (const Block& b : blocks) {
        CLEAR_ATTACK_QUEUE();
        QUEUE_ATTACK(1, 4, b.delay, b.turn_delay, targets({0}), true, false);
        r.bat.TURN.MODE = b.mode;
        EXPECT_EQ(BLOCKED_BY_ATTACK(r.bat, 4), b.blocked) << b.mode << " " << b.delay << " " << b.turn_delay;
        EXPECT_FALSE(BLOCKED_BY_ATTACK(r.bat, 5));
        EXPECT_EQ(HAS_BLOCKING_TURN_DELAYED_ATTACKS(4), b.turn_delay > 0);
    }
    UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(4);
    UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(4);
    EXPECT_EQ(ATKQ[0].TURN_DELAY, -2);  // may go below 0
    QUEUE_ATTACK(1, 4, 0, 0, targets({0}), false, false);
    CANCEL_BLOCKING_ATTACKS_FOR_HERO_OR_ENEMY(4);
    EXPECT_EQ(ATKQ[0].USED, NO);
    EXPECT_EQ(ATKQ[1].USED, YES);
    EXPECT_TRUE(HAS_QUEUED_ATTACKS(4));
    EXPECT_FALSE(HAS_QUEUED_ATTACKS(5));
}

// The listing against a page composed with the same outlined text at (0, 10 i).
TEST_F(AttackQueue, TheDebugListing) {
    Records& r = records();
    r.bslot[0].NAME = "Ava";
    QUEUE_ATTACK(5, 0, 3, 0, targets({4, 6}), true, true);
    CLEARPAGE(VPAGE, 0);
    DISPLAY_ATTACK_QUEUE(r.bslot);
    const std::vector<uint8_t> got = qeltest::ModalSandbox::pixels(VPAGE);
    const int32_t want = ALLOCATEPAGE(320, 200);
    CLEARPAGE(want, 0);
    const std::string arrow(1, static_cast<char>(24));
    EDGEPRINT("0/3 Ava:0 Fire:5 " + arrow + "4" + arrow + "6 Bd", 0, 0, 113, want);
    for (int i = 1; i < 16; i++) EDGEPRINT("-", 0, 10 * i, 113, want);
    EXPECT_EQ(got, qeltest::ModalSandbox::pixels(want));
    FREEPAGE(want);
}

}  // namespace
}  // namespace battletest
