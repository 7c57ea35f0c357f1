// Attack resolution on each target: the tags by outcome, forced endings,
// costs taken once, the last hero's death, stun and cancelling, erased
// rewards, revival, spawning on hit, the used item, and the clean-up.
#include <gtest/gtest.h>

#include "battle_attack_testing.h"
#include "foundation/array.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "gamedata/attacks.h"

namespace battletest {
namespace {

// Plain enemy record ids. The spawn fields of an enemy take the id plus one, so that 0 can stand
// for no spawn: a Bat goes in as 2 and comes out in the formation slots as 1.
constexpr int BAT_ENEMY = 1, RAT_ENEMY = 2;

// How one hit is to end. A kill and a hit both land and differ just in the attacker's strength; a
// miss is decided by the aim, a fail by a condition on the target's stun.
enum class Outcome { kill, hit, miss, fail };

// Tests call battle() for the records, outcome() to fix how the next hit ends, then inflict() to
// run that hit. Since outcome() rewrites HP, stun, strength and aim, a test that wants its own
// value in one of these has to write it after outcome() and before inflict().
class Resolution : public AttackTest {
  protected:
    // Attack 0 "Fire" (a plain attack of the game), attack 1 one that no
    // attack can cancel; enemies 1 "Bat" and 2 "Rat" to spawn.
    Records& battle() {
        FixtureGame g = slot_game();
        JoinedAttack(g, 0).name("Fire").word(atkword::TURN_DELAY, 0);
        JoinedAttack(g, 1).name("Guard").bit(atkword::SET_B, atkword::NOT_CANCELLABLE_BY_ATTACKS);
        for (int n : {BAT_ENEMY, RAT_ENEMY}) {
            FixtureEnemy e;
            e.name = n == BAT_ENEMY ? "Bat" : "Rat";
            e.pal = 0;
            e.stats[0] = 5;
            qeltest::put_enemy(g, n, e);
        }
        open_slot_game(g);
        // Elements count from 0, so 8 takes in the elements 2 and 5 that the spawn test hits with.
        GEN[genNumElements] = 8;
        // Stands in for the real victory step and counts its calls. The lambda captures nothing,
        // so the count lives in a function's static instead of the fixture.
        battle_hooks.trigger_victory = [](BATTLESTATE& bat, BattleSlots&) {
            victories()++;
            bat.VIC.STATE = VICGOLDEXP;
        };
        // The static outlives a test, so each battle starts the count again.
        victories() = 0;
        Records& r = slot_battle();
        LOADATTACKDATA(r.attack, 0);
        r.attack.AIM_MATH = 3;  // never misses
        r.bat.ACTING = 0;
        r.bat.ATK.ID = 0;
        // Marked as already paid, so that a hit takes no MP or item unless a test sets this back
        // to NO.
        r.bat.ATK.HAS_CONSUMED_COSTS = YES;
        return r;
    }
    // Makes the next hit of attack on targ end as o.
    static void outcome(Records& r, ATTACKDATA& atk, int32_t targ, Outcome o) {
        // The attacker is whoever ACTING names, so ACTING must hold a valid slot before this call.
        BATTLESPRITE& a = r.bslot[r.bat.ACTING];
        BATTLESPRITE& t = r.bslot[targ];
        // Refilled at each call, so an earlier hit can't turn a plain hit into a kill: strength 10
        // leaves some of the 100 HP, strength 1000 leaves none.
        t.STAT.CUR.HP = t.STAT.MAX.HP = 100;
        t.STAT.CUR.DEF = 0;
        t.STAT.CUR.STUN = t.STAT.MAX.STUN = 10;
        a.STAT.CUR.STR = o == Outcome::kill ? 1000 : 10;
        // With accuracy 0 the draw for a miss would have to be below 0, which can't happen, so the
        // miss is certain.
        a.STAT.CUR.ACC = 0;
        atk.AIM_MATH = o == Outcome::miss ? 6 : 3;  // 6: RANDINT(100) < ACC
        atk.FAIL_IF_TARG_STUN = o == Outcome::fail ? YES : NO;
        // A stun value below its maximum means stunned. 5 of 10 meets the fail condition while the
        // aim still can't miss, which keeps a fail apart from a miss.
        if (o == Outcome::fail) t.STAT.CUR.STUN = 5;
    }
    // Runs one hit on one target, without the queue or the animation. Tests that hit slots 4 and 5
    // as one attack pass a tcount of 2 in both calls.
    static void inflict(Records& r, int32_t targ, int32_t tcount = 1) {
        BATTLE_ATTACK_DO_INFLICT(targ, tcount, r.attack, r.bat, r.bslot, r.formdata);
    }
    static int& victories() {
        static int n = 0;
        return n;
    }
};

TEST_F(Resolution, TheTagsOfEachOutcome) {
    struct Case {
        const char* what;
        Outcome o;
        ATTACKTAGCONDITIONENUM c0, c1;
        // A positive check tag must be on, a negative one off, and 0 asks nothing. Tag 30 is off
        // after the fill, so 30 holds record 1 back and -30 lets it through. The 10 passes because
        // record 0 has set tag 10 earlier in the same hit.
        int32_t check1;  // the second record's check tag
        bool tag10, tag11;
    };
    // Record 0 sets tag 10, record 1 tag 11.
    const Case cases[] = {
        {"a kill: on hit and on kill", Outcome::kill, ATKTAGONHIT, ATKTAGONKILL, 0, true, true},
        {"a hit that does not kill", Outcome::hit, ATKTAGONHIT, ATKTAGONKILL, 0, true, false},
        {"a miss: on miss only", Outcome::miss, ATKTAGONMISS, ATKTAGONHIT, 0, true, false},
        {"a failure: on miss only", Outcome::fail, ATKTAGONKILL, ATKTAGONMISS, 0, false, true},
        {"a kill is no miss", Outcome::kill, ATKTAGONMISS, ATKTAGONMISS, 0, false, false},
        {"on use, whatever comes", Outcome::miss, ATKTAGONUSE, ATKTAGONUSE, 0, true, true},
        {"on use comes before the hit's own", Outcome::hit, ATKTAGONUSE, ATKTAGONHIT, 10, true, true},
        {"a check tag that is off", Outcome::kill, ATKTAGONHIT, ATKTAGONKILL, 30, true, false},
        {"a check tag that must be off", Outcome::kill, ATKTAGONHIT, ATKTAGONKILL, -30, true, true},
    };
    Records& r = battle();
    for (const Case& c : cases) {
        TAG.fill(0);
        outcome(r, r.attack, 4, c.o);
        r.attack.TAGSET[0] = {10, c.c0, 0};
        r.attack.TAGSET[1] = {11, c.c1, c.check1};
        inflict(r, 4);
        EXPECT_EQ(ISTAG(10, 0) != NO, c.tag10) << c.what;
        EXPECT_EQ(ISTAG(11, 0) != NO, c.tag11) << c.what;
    }
    // On use for every target: a record that clears tag 12 clears it again
    // at the second target.
    TAG.fill(0);
    r.attack.TAGSET[0] = {-12, ATKTAGONUSE, 0};
    // Empties the record the last case left behind, which would otherwise still act on tag 11.
    r.attack.TAGSET[1] = {};
    // Both targets can be prepared ahead because the two calls write the same attacker and attack
    // values. With different outcomes the second call would override the first.
    outcome(r, r.attack, 4, Outcome::miss);
    outcome(r, r.attack, 5, Outcome::miss);
    SETTAG(12, 4444);
    inflict(r, 4, 2);
    EXPECT_EQ(ISTAG(12, 0), NO);
    // Put on again, or the tag would still be off from the first target and the check below would
    // hold without a second clearing.
    SETTAG(12, 4444);
    inflict(r, 5, 2);
    EXPECT_EQ(ISTAG(12, 0), NO);
}

// The endings have an order: run, then victory, then exit. A run that is refused still uses up the
// turn: in the third case victory is forced as well, yet none is counted.
TEST_F(Resolution, ForcedEndings) {
    struct Case {
        const char* what;
        bool run, victory, exit, unescapable;
        Outcome o;
        // 0 is no running, 1 the start of the run-off, and 11 a value past its end, which a forced
        // exit sets at once.
        int32_t away;
        bool alert;
        int victories;
    };
    const Case cases[] = {
        {"a forced run", true, false, false, false, Outcome::hit, 1, false, 0},
        {"running wins over victory", true, true, true, false, Outcome::hit, 1, false, 0},
        {"no running from an unescapable enemy", true, true, false, true, Outcome::hit, 0, true, 0},
        {"a forced victory", false, true, true, false, Outcome::hit, 0, false, 1},
        {"a forced exit", false, false, true, false, Outcome::hit, 11, false, 0},
        {"a miss forces nothing", true, true, true, false, Outcome::miss, 0, false, 0},
    };
    Records& r = battle();
    for (const Case& c : cases) {
        // All cases share one battle, so what an earlier ending left behind has to go before the
        // next hit.
        r.bat.AWAY = 0;
        r.bat.ALERT = "";
        r.bat.ALERT_TICKS = 0;
        r.bat.VIC.STATE = VICNONE;
        victories() = 0;
        // The flag sits on slot 5 while the hit lands on slot 4: an enemy other than the target is
        // enough to forbid the run.
        r.bslot[5].UNESCAPABLE = c.unescapable ? YES : NO;
        outcome(r, r.attack, 4, c.o);
        r.attack.FORCE_RUN = c.run ? YES : NO;
        r.attack.FORCE_VICTORY = c.victory ? YES : NO;
        r.attack.FORCE_BATTLE_EXIT = c.exit ? YES : NO;
        inflict(r, 4);
        EXPECT_EQ(r.bat.AWAY, c.away) << c.what;
        EXPECT_EQ(r.bat.ALERT, c.alert ? "CANNOT RUN!" : "") << c.what;
        EXPECT_EQ(r.bat.ALERT_TICKS, c.alert ? 10 : 0) << c.what;
        EXPECT_EQ(victories(), c.victories) << c.what;
    }
    // The forced exit ends the battle on the next tick, without the run-off.
    r.bat.AWAY = 11;
    EXPECT_TRUE(BATTLE_RUN_AWAY(r.bat, r.bslot));
    r.bat.AWAY = 1;
    EXPECT_FALSE(BATTLE_RUN_AWAY(r.bat, r.bslot)) << "a run runs off first";
}

TEST_F(Resolution, CostsAndTheUsedItemOnceEvenWhenEveryHitMisses) {
    Records& r = battle();
    GETITEM(0, 3);
    const int32_t slot = 0;  // the inventory slot the weapon went to
    ASSERT_EQ(INVENTORY[slot].ID, 0);
    // Set by hand so that the test can tell a stack with items left, where the bit stays on, from
    // a used-up one, where it goes off.
    SETBIT(r.bat.IUSE, 0, slot, YES);
    r.attack.MP_COST = 5;
    r.bslot[0].STAT.CUR.MP = 20;
    r.bslot[0].CONSUME_ITEM = slot;
    r.bat.ATK.HAS_CONSUMED_COSTS = NO;
    // Two hits on two targets make four calls. Paid once, 20 MP become 15 and three items two;
    // paid at each call, the MP would be down to 0.
    for (int hit = 0; hit < 2; hit++)
        for (int32_t t : {4, 5}) {
            outcome(r, r.attack, t, Outcome::miss);
            inflict(r, t, 2);
        }
    EXPECT_EQ(r.bslot[0].STAT.CUR.MP, 15);
    EXPECT_EQ(INVENTORY[slot].NUM, 2);
    EXPECT_EQ(r.bslot[0].CONSUME_ITEM, -1);
    EXPECT_NE(READBIT(r.bat.IUSE, 0, slot), 0) << "the stack is not used up";
    // The last of a stack clears its bit.
    r.bat.ATK.HAS_CONSUMED_COSTS = NO;
    // The first payment set this to -1, so the item has to be named again for the second.
    r.bslot[0].CONSUME_ITEM = slot;
    INVENTORY[slot].NUM = 1;
    outcome(r, r.attack, 4, Outcome::hit);
    inflict(r, 4);
    EXPECT_EQ(COUNTITEM(0), 0);
    EXPECT_EQ(READBIT(r.bat.IUSE, 0, slot), 0);
}

// The Imp's three bites on Ava, the only hero: the first that kills her
// ends the attack, so its later hits play no sound.
TEST_F(Resolution, KillingTheLastHeroStopsTheAttack) {
    FixtureGame g = slot_game();
    JoinedAttack(g, 0)
        .name("Bite")
        .word(atkword::HITS, 3)
        .word(atkword::SOUND_EFFECT, 6)
        .word(atkword::AIM_MATH, 3)
        .bit(atkword::SET_A, atkword::IGNORE_EXTRA_HITS);
    open_slot_game(g);
    // Each hit plays one sound, so the sounds count the hits that ran. Strength 1 leaves Ava alive
    // through all three; strength 1000 kills her with the first, and one sound remains.
    for (bool kills : {false, true}) {
        Records& r = slot_battle();
        r.bslot[0].STAT.CUR.HP = 100;
        r.bslot[0].STAT.CUR.DEF = 0;
        r.bslot[4].STAT.CUR.STR = kills ? 1000 : 1;
        sounds().clear();
        start(r, 0, 4, {0});
        ASSERT_EQ(r.bat.ANIM_READY, YES);
        play_out(r);
        EXPECT_EQ(r.bat.ATK.ID, -1);
        EXPECT_EQ(sounds().size(), kills ? 1u : 3u) << (kills ? "a kill" : "no kill");
        EXPECT_EQ(r.bslot[0].STAT.CUR.HP == 0, kills);
    }
}

TEST_F(Resolution, StunAndCancelling) {
    Records& r = battle();
    // A stunned hero whose menu is open loses it and its chosen attack.
    struct Case {
        const char* what;
        bool stunned, cancels, menu_open;
        bool loses;
    };
    const Case cases[] = {
        {"stunned, its menu open", true, false, true, true},
        {"a cancelling attack on the open hero", false, true, true, true},
        {"neither", false, false, true, false},
        {"stunned, another's menu open", true, true, false, false},
    };
    // An enemy attacks here. This has to come before outcome(), which writes the strength of the
    // acting slot.
    r.bat.ACTING = 4;
    for (const Case& c : cases) {
        outcome(r, r.attack, 0, Outcome::hit);
        // Written after outcome(), which has just refilled the stun to 10; 3 is below that maximum
        // and so counts as stunned.
        r.bslot[0].STAT.CUR.STUN = c.stunned ? 3 : 10;
        r.attack.CANCEL_TARGETS_ATTACK = c.cancels ? YES : NO;
        r.bat.HERO_TURN = c.menu_open ? 0 : 1;
        r.bat.TARG.MODE = TARGMANUAL;
        // Any value but 0 would do: losing the turn resets the field to 0, so a 7 left in place
        // shows that the choice was kept.
        r.bslot[0].ATTACK = 7;
        inflict(r, 0);
        EXPECT_EQ(r.bat.HERO_TURN, c.loses ? -1 : (c.menu_open ? 0 : 1)) << c.what;
        EXPECT_EQ(r.bat.TARG.MODE, c.loses ? TARGNONE : TARGMANUAL) << c.what;
        EXPECT_EQ(r.bslot[0].ATTACK, c.loses ? 0 : 7) << c.what;
    }
    // A cancelling attack clears the target's queued entries, except those
    // no attack cancels.
    CLEAR_ATTACK_QUEUE();
    const UnitList targs = {4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    // One entry for each way through: hero 0's ordinary attack goes, its uncancellable one stays,
    // and hero 1's stays because hero 1 is not the target.
    QUEUE_ATTACK(0, 0, 5, 0, targs, true, false);
    QUEUE_ATTACK(1, 0, 5, 0, targs, true, false);
    QUEUE_ATTACK(0, 1, 5, 0, targs, true, false);
    r.bat.HERO_TURN = -1;
    r.attack.CANCEL_TARGETS_ATTACK = YES;
    outcome(r, r.attack, 0, Outcome::hit);
    inflict(r, 0);
    std::vector<std::pair<int32_t, int32_t>> left;
    for (const ATTACKQUEUE& q : ATKQ)
        if (q.USED != NO) left.push_back({q.ATTACK, q.ATTACKER});
    EXPECT_EQ(left, (std::vector<std::pair<int32_t, int32_t>>{{1, 0}, {0, 1}}));
    // Missing cancels nothing.
    QUEUE_ATTACK(0, 1, 5, 0, targs, true, false);
    // Hero 1 now has two entries, the one that survived above and the one just queued. The attack
    // still cancels, so both remaining shows that the miss is what spares them.
    outcome(r, r.attack, 1, Outcome::miss);
    inflict(r, 1);
    int by_one = 0;
    for (const ATTACKQUEUE& q : ATKQ) by_one += q.USED != NO && q.ATTACKER == 1;
    EXPECT_EQ(by_one, 2);
}

TEST_F(Resolution, RewardsRevivalAndSpawns) {
    Records& r = battle();
    // Erased rewards keep the item ids.
    ENEMYREWARDDEF& reward = r.bslot[4].ENEMY.REWARD;
    reward = {};
    reward.GOLD = 50;
    reward.EXPER = 60;
    reward.ITEM = 3;
    reward.ITEM_RATE = 40;
    reward.RARE_ITEM = 4;
    reward.RARE_ITEM_RATE = 10;
    r.attack.ERASE_REWARDS = YES;
    outcome(r, r.attack, 4, Outcome::miss);
    inflict(r, 4);
    EXPECT_EQ(reward.GOLD, 50) << "a miss erases nothing";
    outcome(r, r.attack, 4, Outcome::hit);
    inflict(r, 4);
    EXPECT_EQ(std::vector<int32_t>({reward.GOLD, reward.EXPER, reward.ITEM_RATE, reward.RARE_ITEM_RATE, reward.ITEM,
                                    reward.RARE_ITEM}),
              std::vector<int32_t>({0, 0, 0, 0, 3, 4}));
    r.attack.ERASE_REWARDS = NO;
    // A cure on a fading slot shows it again.
    outcome(r, r.attack, 5, Outcome::hit);
    // Written after outcome(), which would put the HP back to 100. Zero HP, hidden and with
    // dissolve steps left is an enemy in the middle of fading out.
    r.bslot[5].STAT.CUR.HP = 0;
    r.bslot[5].VIS = NO;
    r.bslot[5].DISSOLVE = 4;
    r.attack.CURE_INSTEAD_OF_HARM = YES;
    inflict(r, 5);
    EXPECT_GT(r.bslot[5].STAT.CUR.HP, 0);
    EXPECT_EQ(r.bslot[5].VIS, YES);
    EXPECT_EQ(r.bslot[5].DISSOLVE, 0);
    r.attack.CURE_INSTEAD_OF_HARM = NO;

    // Elements 2 and 5 on an enemy that spawns a Bat for element 2 and a Rat
    // for element 5, two of each.
    struct Case {
        const char* what;
        bool all_elements, no_spawn, non_elemental;
        std::vector<int32_t> spawned;  // enemy ids in slots 6, 7, ...
    };
    const Case cases[] = {
        {"the lower element only", false, false, false, {BAT_ENEMY, BAT_ENEMY}},
        {"every element", true, false, false, {BAT_ENEMY, BAT_ENEMY, RAT_ENEMY, RAT_ENEMY}},
        {"an attack that spawns nothing", true, true, false, {}},
        {"a non-elemental attack", false, false, true, {RAT_ENEMY, RAT_ENEMY}},
    };
    for (const Case& c : cases) {
        // A new battle for each case, so that the spawns of one case neither take up slots in the
        // next nor get counted there.
        Records& fresh = battle();
        ENEMYSPAWNDEF& s = fresh.bslot[4].ENEMY.SPAWN;
        // The number holds for each element that spawns, not for the whole hit: with both elements
        // counted, two Bats and two Rats appear.
        s.HOW_MANY = 2;
        s.ELEMENTAL_HIT[2] = BAT_ENEMY + 1;
        s.ELEMENTAL_HIT[5] = RAT_ENEMY + 1;
        s.NON_ELEMENTAL_HIT = c.non_elemental ? RAT_ENEMY + 1 : 0;
        s.ALL_ELEMENTS_ON_HIT = c.all_elements ? YES : NO;
        // Set directly on the running attack, because inflict() goes straight to the hit and no
        // start step fills them in.
        fresh.bat.ATK.ELEMENTAL.fill(NO);
        fresh.bat.ATK.NON_ELEMENTAL = c.non_elemental ? YES : NO;
        if (!c.non_elemental) fresh.bat.ATK.ELEMENTAL[2] = fresh.bat.ATK.ELEMENTAL[5] = YES;
        fresh.attack.NO_SPAWN_ON_ATTACK = c.no_spawn ? YES : NO;
        outcome(fresh, fresh.attack, 4, Outcome::hit);
        inflict(fresh, 4);
        std::vector<int32_t> spawned;
        // Formation slots count the enemies alone, so slot 2 here is battle slot 6. Slots 0 and 1
        // belong to battle slots 4 and 5 and are left out; a negative id marks an empty slot.
        for (int slot = 2; slot < 8; slot++)
            if (fresh.formdata.SLOTS[slot].ID >= 0) spawned.push_back(fresh.formdata.SLOTS[slot].ID);
        EXPECT_EQ(spawned, c.spawned) << c.what;
    }
}

TEST_F(Resolution, TheCleanUp) {
    Records& r = battle();
    // Without an attacker: logged, and the rest of the script goes.
    PUSHDW(7);
    PUSHDW(8);
    r.bat.ACTING = -1;
    // No attack is running by its id, so the name Fire in the log comes from the attack data that
    // battle() loaded.
    r.bat.ATK.ID = -1;
    BATTLE_ATTACK_ANIM_CLEANUP(r.attack, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(STACKPOS(), BSTACKSTART);
    EXPECT_NE(log_.log().find("cleaning up attack Fire with no attacker set"), std::string::npos);
    // With one: it may bequeath again.
    r.bat.ACTING = 4;
    // Set first, so that finding NO afterwards proves the clean-up cleared it.
    r.bslot[4].SELF_BEQUESTING = YES;
    BATTLE_ATTACK_ANIM_CLEANUP(r.attack, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bslot[4].SELF_BEQUESTING, NO);
}

}  // namespace
}  // namespace battletest
