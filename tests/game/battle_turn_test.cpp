// The turn-based mode: a turn's start, who chooses when, the initiative
// orders (against battle_initiative.py, written from the rules with the
// game's generator), units that sit a turn out, going back to the previous
// hero, what the turn waits for, and the script timer shown in battles.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "battle_attack_testing.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/input_script.h"

namespace battletest {
namespace {

constexpr int32_t PREF_NO_ESC_CHANGES_ATTACK = 48, PREF_HIDE_TIMERS = 38;
constexpr int HIT = 1;  // an attack that does nothing

// The initiative orders the rules give (none: "-" for an invalid unit).
std::vector<int32_t> predicted(const std::vector<std::string>& args, int64_t* tie_seed = nullptr) {
    qeltest::TempDir dir;
    std::string cmd = "/usr/bin/python3 '" + std::string(QEL_TEST_SOURCE_DIR) + "/game/battle_initiative.py'";
    for (const std::string& a : args) cmd += " '" + a + "'";
    const std::string out = dir.file("orders.txt");
    EXPECT_EQ(qeltest::run_program({"/bin/sh", "-c", cmd + " > '" + out + "'"}, dir.path().string()), 0)
        << "python3 is needed";
    std::istringstream in(qeltest::read_text(out));
    if (tie_seed) in >> *tie_seed;
    std::vector<int32_t> orders;
    int32_t o = 0;
    while (in >> o) orders.push_back(o);
    return orders;
}

class TurnBased : public AttackTest {
  protected:
    void TearDown() override {
        SETPREFBIT(PREF_NO_ESC_CHANGES_ATTACK, NO);
        SETPREFBIT(PREF_HIDE_TIMERS, NO);
        for (PLOTTIMER& t : TIMERS) t = PLOTTIMER{};
        PLOTSTR[4].S.clear();
        AttackTest::TearDown();
    }
    // Heroes Ava and Bo against the two Imps, turn-based, nobody stunned.
    Records& battle() {
        FixtureGame g = slot_game();
        JoinedAttack(g, HIT).name("Hit").word(atkword::DAMAGE_MATH, 4).word(atkword::SET_B, 0);
        g.gen[genBattleMode] = turnTURN;
        open_slot_game(g);
        put_hero(1, "Bo", 100, 100);
        Records& r = slot_battle();
        r.bat.TURN.MODE = turnTURN;
        CLEAR_ATTACK_QUEUE();
        return r;
    }
    // Units made valid (a speed) or not (no entry) without loading them.
    static void units(Records& r, const std::vector<std::pair<int32_t, int32_t>>& speeds) {
        for (HEROSTATE& h : GAM.HERO) h.ID = -1;
        for (FORMATIONSLOT& s : r.formdata.SLOTS) s.ID = -1;
        for (int32_t i = 0; i < UNIT_COUNT; i++) r.bslot[i].STAT.CUR.HP = 0;
        for (const auto& [slot, spd] : speeds) {
            if (IS_HERO(slot))
                GAM.HERO[slot].ID = 0;
            else
                r.formdata.SLOTS[slot - 4].ID = 0;
            r.bslot[slot].STAT.CUR.HP = 1;
            r.bslot[slot].STAT.CUR.SPD = spd;
        }
    }
    static std::vector<int32_t> orders(const Records& r) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < UNIT_COUNT; i++) out.push_back(r.bslot[i].INITIATIVE_ORDER);
        return out;
    }
    // One tick of the mode; a hero or enemy offered its turn queues a Hit on
    // the other side at once. Who was offered the tick, -1 nobody.
    static int32_t tick(Records& r) {
        TURN_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
        const int32_t who = r.bat.HERO_TURN >= 0 ? r.bat.HERO_TURN : r.bat.ENEMY_TURN;
        if (who >= 0) choose(r, who);
        return who;
    }
    static void choose(Records& r, int32_t who, bool blocking = true, int32_t turn_delay = 0) {
        UnitList t;
        t.fill(-1);
        t[0] = IS_HERO(who) ? 4 : 0;
        QUEUE_ATTACK(HIT, who, 0, turn_delay, t, blocking, false);
        r.bslot[who].READY = NO;
        r.bslot[who].READY_METER = 0;
        r.bat.HERO_TURN = r.bat.ENEMY_TURN = -1;
    }
    static bool offered(Records& r, int32_t who, int ticks) {
        for (int t = 0; t < ticks; t++)
            if (tick(r) == who) return true;
        return false;
    }
};

TEST_F(TurnBased, ATurnReadiesEveryoneAndOffersThemInSlotOrder) {
    Records& r = battle();
    r.bslot[5].STAT.CUR.HP = 0;  // a dead Imp takes no turn
    EXPECT_EQ(tick(r), -1);
    EXPECT_EQ(r.bat.TURN.NUMBER, 1) << "the first turn starts at the first tick";
    EXPECT_EQ(r.bat.TURN.CHOOSING_ATTACKS, YES);
    for (int32_t i : {0, 1, 4}) {
        EXPECT_EQ(r.bslot[i].READY, YES) << i;
        EXPECT_EQ(r.bslot[i].READY_METER, 1000) << i;
    }
    EXPECT_EQ(r.bslot[5].READY, NO);
    std::vector<int32_t> who;
    for (int t = 0; t < 3; t++) who.push_back(tick(r));
    EXPECT_EQ(who, (std::vector<int32_t>{0, 1, 4}));
    // Everyone has chosen: the queue plays, one attack a tick as nothing else plays.
    EXPECT_EQ(tick(r), -1);
    EXPECT_EQ(r.bat.TURN.CHOOSING_ATTACKS, NO);
    EXPECT_GE(r.bat.ATK.ID, 0) << "the first queued attack started";
    const int32_t first = r.bat.ACTING;
    r.bat.ATK.ID = -1;
    tick(r);
    EXPECT_NE(r.bat.ACTING, first);
    EXPECT_EQ(r.bat.TURN.NUMBER, 1);
    // The queue empty and nothing playing: the next turn.
    r.bat.ATK.ID = -1;
    tick(r);
    r.bat.ATK.ID = -1;
    tick(r);
    EXPECT_EQ(r.bat.TURN.NUMBER, 2);
}

TEST_F(TurnBased, InitiativeOrdersAsTheRulesPredict) {
    struct Case {
        int64_t seed;
        std::vector<std::pair<int32_t, int32_t>> speeds;
    };
    const Case cases[] = {
        {5, {{0, 5}, {2, 10}, {3, -3}, {4, 5}, {6, 0}}},
        {77, {{0, 20}, {1, 20}, {2, 20}, {3, 20}, {4, 20}, {5, 20}, {6, 20}, {7, 20}, {8, 20}, {9, 20}, {10, 20}, {11, 20}}},
        {1234, {{1, 99}, {7, 1}, {11, 50}}},
    };
    for (const Case& c : cases) {
        Records& r = records();
        units(r, c.speeds);
        std::vector<std::string> args = {std::to_string(c.seed)};
        for (int32_t i = 0; i < UNIT_COUNT; i++) {
            std::string spd = "-";
            for (const auto& [slot, s] : c.speeds)
                if (slot == i) spd = std::to_string(s);
            args.push_back(spd);
        }
        RESEED_PRNG(static_cast<double>(c.seed));
        CALC_INITIATIVE_ORDER(r.bslot, r.formdata);
        EXPECT_EQ(orders(r), predicted(args)) << c.seed;
    }
    // A valid unit of negative speed comes after the units of speed 5.
    Records& r = records();
    units(r, {{0, 5}, {3, -3}, {4, 5}});
    for (int n = 0; n < 20; n++) {
        CALC_INITIATIVE_ORDER(r.bslot, r.formdata);
        EXPECT_EQ(r.bslot[3].INITIATIVE_ORDER, 2) << n;
    }
    // Equal speeds that draw alike: the higher slot first.
    int64_t seed = 0;
    const std::vector<int32_t> want =
        predicted({"--tie", "-", "-", "-", "-", "7", "-", "-", "-", "-", "7", "-", "-"}, &seed);
    units(r, {{4, 7}, {9, 7}});
    RESEED_PRNG(static_cast<double>(seed));
    CALC_INITIATIVE_ORDER(r.bslot, r.formdata);
    EXPECT_EQ(orders(r), want);
    EXPECT_EQ(r.bslot[9].INITIATIVE_ORDER, 0);
    EXPECT_EQ(r.bslot[4].INITIATIVE_ORDER, 1);
}

TEST_F(TurnBased, SittingTurnsOut) {
    {
        // Stunned at the turn's start: out for the turn, though the stun
        // ends when the choosing closes.
        Records& r = battle();
        r.bslot[4].STAT.CUR.STUN = 999;
        r.bslot[4].STAT.CUR.MUTE = 998;
        EXPECT_FALSE(offered(r, 4, 6));
        EXPECT_EQ(r.bslot[4].NO_ATTACK_THIS_TURN, YES);
        EXPECT_EQ(r.bslot[4].STAT.CUR.STUN, 1000);
        EXPECT_EQ(r.bslot[4].STAT.CUR.MUTE, 999) << "one point a turn";
    }
    // A blocking attack with a turn delay of 2 sits out the next two turns.
    Records& r = battle();
    choose(r, 0, true, 2);
    for (int turn = 1; turn <= 3; turn++) {
        START_NEXT_TURN(r.bat, r.bslot, r.formdata);
        EXPECT_EQ(r.bslot[0].NO_ATTACK_THIS_TURN, turn <= 2 ? YES : NO) << turn;
        EXPECT_EQ(r.bslot[1].NO_ATTACK_THIS_TURN, NO) << turn;
    }
}

TEST_F(TurnBased, CancellingGoesBackToThePreviousHero) {
    for (bool bit48 : {false, true}) {
        Records& r = battle();
        SETPREFBIT(PREF_NO_ESC_CHANGES_ATTACK, bit48 ? YES : NO);
        tick(r);                // the turn starts
        EXPECT_EQ(tick(r), 0);  // Ava chose (a blocking attack)
        TURN_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
        ASSERT_EQ(r.bat.HERO_TURN, 1);
        m.input.play(qeltest::pressing({scEsc}));
        HEROMENU(r.bat, r.bslot, r.st);
        ASSERT_EQ(r.bat.HERO_TURN, -1);
        int queued = 0;
        for (const ATTACKQUEUE& q : ATKQ) queued += q.USED != NO && q.ATTACKER == 0;
        EXPECT_EQ(queued, 1);
        TURN_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
        queued = 0;
        for (const ATTACKQUEUE& q : ATKQ) queued += q.USED != NO && q.ATTACKER == 0;
        EXPECT_EQ(r.bat.HERO_TURN, bit48 ? 1 : 0) << bit48;
        EXPECT_EQ(queued, bit48 ? 1 : 0) << bit48;
        EXPECT_EQ(r.bat.TURN.REVERSE, NO);
    }
}

TEST_F(TurnBased, WhatTheTurnWaitsFor) {
    Records& r = battle();
    tick(r);
    // No queued attack plays while a hero has the menus.
    choose(r, 4);
    TURN_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
    ASSERT_EQ(r.bat.HERO_TURN, 0);
    for (int t = 0; t < 3; t++) TURN_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bat.ATK.ID, -1);
    // Even with no targetable enemy left.
    r.bslot[4].STAT.CUR.HP = r.bslot[5].STAT.CUR.HP = 0;
    TURN_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bat.ATK.ID, -1);
    // A non-blocking attack does not hold the turn: it carries into the next.
    Records& s = battle();
    s.bat.TURN.NUMBER = 3;
    choose(s, 4, false);
    EXPECT_FALSE(PENDING_ATTACKS_FOR_THIS_TURN(s.bat, s.bslot));
    TURN_MODE_STATE_MACHINE(s.bat, s.bslot, s.formdata);
    EXPECT_EQ(s.bat.TURN.NUMBER, 4);
    int used = 0;
    for (const ATTACKQUEUE& q : ATKQ) used += q.USED != NO;
    EXPECT_EQ(used, 1);
    // A caption holds it; so does a blocking attack counting down.
    s.bat.CAPTION_TIME = 5;
    EXPECT_TRUE(PENDING_ATTACKS_FOR_THIS_TURN(s.bat, s.bslot));
    s.bat.CAPTION_TIME = 0;
    choose(s, 5, true);
    EXPECT_TRUE(PENDING_ATTACKS_FOR_THIS_TURN(s.bat, s.bslot));
}

TEST_F(TurnBased, TheFirstShownScriptTimer) {
    Records& r = records();
    (void)r;
    PLOTSTR[4].S = "0:42";
    PLOTSTR[5].S = "other";
    // Timer 1 has no string, timer 2 is not shown in battles, timer 3 is
    // stopped: timer 4 is drawn, and timer 5 after it is not.
    TIMERS[1] = {5, 1, 0, 0, 2, 0, 0};
    TIMERS[2] = {5, 1, 0, 0, 1, 6, 0};
    TIMERS[3] = {5, 0, 0, 0, 2, 6, 0};
    TIMERS[4] = {5, 1, 0, 0, 2 | 1, 5, 0};
    TIMERS[5] = {5, 1, 0, 0, 2, 6, 0};
    CLEARPAGE(vis, 0);
    SHOW_FIRST_BATTLE_TIMER(vis);
    const int32_t want = ALLOCATEPAGE(320, 200);
    CLEARPAGE(want, 0);
    // Font 1's text is 10 high: its top at 200 - 5 - 10, its right edge at 310.
    EDGEPRINT("0:42", 310 - TEXTWIDTH("0:42", 1, false), 185, UILOOK[13], want);
    EXPECT_EQ(qeltest::ModalSandbox::pixels(vis), qeltest::ModalSandbox::pixels(want));
    CLEARPAGE(want, 0);
    EXPECT_NE(qeltest::ModalSandbox::pixels(vis), qeltest::ModalSandbox::pixels(want));
    // Bit 38 hides it.
    SETPREFBIT(PREF_HIDE_TIMERS, YES);
    CLEARPAGE(vis, 0);
    SHOW_FIRST_BATTLE_TIMER(vis);
    EXPECT_EQ(qeltest::ModalSandbox::pixels(vis), qeltest::ModalSandbox::pixels(want));
    FREEPAGE(want);
}

}  // namespace
}  // namespace battletest
