// The hero's target cursor: how each target setting starts, the direction
// keys over layouts of targets, the optional spread, roulette, the mouse,
// an attack the hero can no longer pay, and the confirmation that queues the
// attack. Hero 0 aims at up to six enemies in battle slots 4-9.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "battle_attack_testing.h"
#include "support/input_script.h"

namespace battletest {
namespace {

using qeltest::ReloadNode;

constexpr int ACCEPT = 21, CANCEL = 22, CURSOR = 23;  // menu sounds + 1
constexpr int AIM = 1;  // the attack aimed
constexpr int AUTOMATIC_TARG = 54;  // bit of set A

class Targetting : public AttackTest {
  protected:
    // Enemies in battle slots 4-9, every one valid for an attack on foes;
    // the hero holds attack AIM (target setting set, its bits of set A and
    // set B given) and the menus.
    Records& battle(int set, std::vector<int> bits_a = {}, std::vector<int> bits_b = {}, bool mouse = false,
                    int mp_cost = 0, int targ_class = 0) {
        FixtureGame g = slot_game();
        FixtureFormation f;
        for (int i = 0; i < 6; i++) f.slots[i] = {0, 20 + 30 * i, 60 + 10 * i};
        f.music = -2;
        qeltest::put_formation(g, 0, f);
        JoinedAttack a(g, AIM);
        a.name("Aim").word(atkword::TARG_SET, set).word(atkword::MP_COST, mp_cost).word(atkword::TARG_CLASS, targ_class);
        for (int b : bits_a) a.bit(atkword::SET_A, b);
        // Set B lies in "attack.bin": written every time, so that no earlier case's record is left.
        a.word(atkword::SET_B, 0);
        for (int b : bits_b) a.bit(atkword::SET_B, b);
        g.gen[genAcceptSound] = ACCEPT;
        g.gen[genCancelSound] = CANCEL;
        g.gen[genCursorSound] = CURSOR;
        if (mouse)
            g.general_reld =
                ReloadNode("general_data").add(ReloadNode("mouse").add(ReloadNode("mouse_battles").integer(1)));
        open_slot_game(g);
        GAM.HERO[0].STAT.CUR.MP = GAM.HERO[0].STAT.MAX.MP = 10;
        Records& r = slot_battle();
        r.bat.HERO_TURN = 0;
        r.bslot[0].READY = YES;
        r.bslot[0].READY_METER = 1000;
        r.bslot[0].ATTACK = AIM + 1;
        r.bat.TARG.MODE = TARGSETUP;
        CLEAR_ATTACK_QUEUE();
        sounds().clear();
        return r;
    }
    void tick(Records& r, const qeltest::TickInput& in = {}) {
        m.input.play(in);
        BATTLE_TARGETTING(r.bat, r.bslot);
    }
    void press(Records& r, int key) { tick(r, qeltest::pressing({key})); }
    static std::vector<int> heard() {
        std::vector<int> out;
        for (const Sound& s : sounds()) out.push_back(s.num + 1);
        sounds().clear();
        return out;
    }
    static std::vector<int32_t> selected(const TARGETTINGSTATE& targ) {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < UNIT_COUNT; i++)
            if (targ.SELECTED[i] != NO) out.push_back(i);
        return out;
    }
    static std::vector<int32_t> queued_targets() {
        for (const ATTACKQUEUE& q : ATKQ)
            if (q.USED != NO) {
                std::vector<int32_t> out;
                for (int32_t t : q.T)
                    if (t >= 0) out.push_back(t);
                return out;
            }
        return {};
    }
    // Only the given enemies valid, at the given places.
    static void layout(Records& r, const std::vector<std::pair<int32_t, XYPAIR>>& at) {
        r.bat.TARG.MASK.fill(NO);
        for (const auto& [slot, pos] : at) {
            r.bat.TARG.MASK[slot] = YES;
            r.bslot[slot].POS(pos);
        }
    }
};

TEST_F(Targetting, EachSettingStartsItsOwnWay) {
    struct Case {
        const char* what;
        int set;
        int32_t interactive, roulette, force_first, opt_spread;
        std::vector<int32_t> selected;
    };
    const Case cases[] = {
        {"one target", 0, YES, NO, NO, 0, {}},
        {"all targets", 1, NO, NO, NO, 0, {4, 5, 6, 7, 8, 9}},
        {"optional spread", 2, YES, NO, NO, 1, {}},
        {"roulette", 3, NO, YES, NO, 0, {}},
        {"the first target", 4, NO, NO, YES, 0, {}},
    };
    for (const Case& c : cases) {
        Records& r = battle(c.set);
        SETUP_TARGETTING(r.bat, r.bslot);
        const TARGETTINGSTATE& t = r.bat.TARG;
        EXPECT_EQ(t.MODE, TARGMANUAL) << c.what;
        EXPECT_EQ(t.INTERACTIVE, c.interactive) << c.what;
        EXPECT_EQ(t.ROULETTE, c.roulette) << c.what;
        EXPECT_EQ(t.FORCE_FIRST, c.force_first) << c.what;
        EXPECT_EQ(t.OPT_SPREAD, c.opt_spread) << c.what;
        EXPECT_EQ(selected(t), c.selected) << c.what;
        ASSERT_GE(t.POINTER, 0) << c.what;
        EXPECT_EQ(t.MASK[t.POINTER], YES) << c.what;
    }
    {
        // Automatic targeting skips the cursor: queued and done in one tick.
        Records& r = battle(0, {AUTOMATIC_TARG});
        tick(r);
        EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
        EXPECT_EQ(r.bat.HERO_TURN, -1);
        EXPECT_EQ(queued_targets().size(), 1u);
        EXPECT_TRUE(heard().empty());
    }
    // Nothing to aim at (class 10: dead allies, and none is dead): the choice
    // ends, the hero keeps its menus.
    Records& r = battle(0, {}, {}, false, 0, 10);
    tick(r);
    EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
    EXPECT_EQ(r.bat.HERO_TURN, 0);
    EXPECT_TRUE(ATKQ.empty() || queued_targets().empty());
}

// An up press from the pointer at (100, 100): the in-sector target nearest
// ahead, else the one at the smallest angle, ties to the lower slot.
TEST_F(Targetting, TheDirectionKeysOverLayouts) {
    struct Case {
        const char* what;
        int key;
        std::vector<std::pair<int32_t, XYPAIR>> others;
        int32_t want;
    };
    const Case cases[] = {
        {"the nearest in the sector", scUp, {{5, {100, 80}}, {6, {110, 90}}}, 6},
        {"outside the sector is passed over", scUp, {{5, {100, 50}}, {6, {150, 90}}}, 5},
        {"no sector: the smallest angle", scUp, {{5, {150, 95}}, {6, {60, 90}}}, 6},
        {"a tie goes to the lower slot", scUp, {{6, {90, 90}}, {5, {110, 90}}}, 5},
        {"nothing ahead: it stays", scUp, {{5, {100, 120}}}, 4},
        {"down", scDown, {{5, {100, 130}}, {6, {100, 70}}}, 5},
        {"right", scRight, {{5, {130, 100}}, {6, {70, 100}}}, 5},
        {"left", scLeft, {{5, {130, 100}}, {6, {70, 100}}}, 6},
        {"a stacked target first", scDown, {{5, {100, 110}}, {7, {100, 100}}}, 7},
    };
    for (const Case& c : cases) {
        Records& r = battle(0);
        SETUP_TARGETTING(r.bat, r.bslot);
        std::vector<std::pair<int32_t, XYPAIR>> at = c.others;
        at.push_back({4, {100, 100}});
        layout(r, at);
        r.bat.TARG.POINTER = 4;
        heard();
        press(r, c.key);
        EXPECT_EQ(r.bat.TARG.POINTER, c.want) << c.what;
        EXPECT_EQ(heard(), std::vector<int>{CURSOR}) << c.what;
    }
}

TEST_F(Targetting, TheOptionalSpread) {
    Records& r = battle(2);
    SETUP_TARGETTING(r.bat, r.bslot);
    layout(r, {{4, {40, 100}}, {5, {80, 100}}});
    r.bat.TARG.POINTER = 4;
    // Left at the leftmost target: all of them.
    press(r, scLeft);
    EXPECT_EQ(r.bat.TARG.OPT_SPREAD, 2);
    EXPECT_EQ(selected(r.bat.TARG), (std::vector<int32_t>{4, 5}));
    // Left (or right) again: one target.
    press(r, scLeft);
    EXPECT_EQ(r.bat.TARG.OPT_SPREAD, 1);
    EXPECT_TRUE(selected(r.bat.TARG).empty());
    press(r, scRight);
    EXPECT_EQ(r.bat.TARG.POINTER, 5);
    press(r, scRight);
    EXPECT_EQ(r.bat.TARG.OPT_SPREAD, 2);
    // Confirmed as a spread.
    press(r, scEnter);
    EXPECT_EQ(queued_targets(), (std::vector<int32_t>{4, 5}));
}

TEST_F(Targetting, RouletteJumpsOneOrTwoValidTargetsEveryTick) {
    Records& r = battle(3);
    SETUP_TARGETTING(r.bat, r.bslot);
    layout(r, {{4, {40, 100}}, {6, {80, 100}}, {9, {120, 100}}});
    r.bat.TARG.POINTER = 4;  // the start was drawn from all six
    const std::vector<int32_t> ring = {4, 6, 9};
    std::set<int> steps;
    int32_t before = r.bat.TARG.POINTER;
    for (int t = 0; t < 60; t++) {
        press(r, scUp);  // the keys do not steer it
        const int32_t now = r.bat.TARG.POINTER;
        ASSERT_EQ(r.bat.TARG.MASK[now], YES) << t;
        const int from = static_cast<int>(std::find(ring.begin(), ring.end(), before) - ring.begin());
        const int to = static_cast<int>(std::find(ring.begin(), ring.end(), now) - ring.begin());
        steps.insert((to - from + 3) % 3);
        before = now;
    }
    EXPECT_EQ(steps, (std::set<int>{1, 2}));
}

TEST_F(Targetting, TheFirstTargetStaysFirst) {
    Records& r = battle(4);
    SETUP_TARGETTING(r.bat, r.bslot);
    layout(r, {{6, {40, 100}}, {8, {80, 100}}});
    r.bat.TARG.POINTER = 8;
    press(r, scRight);
    EXPECT_EQ(r.bat.TARG.POINTER, 6);
}

TEST_F(Targetting, ConfirmingQueuesTheAttackAndEndsTheTurn) {
    const int32_t NONBLOCKING = 20;  // bit of set B
    struct Case {
        const char* what;
        std::vector<int> bits_b;
        int32_t mode, blocking, turns;
    };
    const Case cases[] = {
        {"active time, blocking", {}, turnACTIVE, YES, 1},
        {"active time, not blocking", {NONBLOCKING}, turnACTIVE, NO, 1},
        {"turn-based", {}, turnTURN, YES, 0},
    };
    for (const Case& c : cases) {
        Records& r = battle(1, {}, c.bits_b);
        r.bat.TURN.MODE = c.mode;
        tick(r);
        layout(r, {{7, {40, 100}}, {5, {80, 100}}});
        r.bat.TARG.SELECTED = r.bat.TARG.MASK;
        r.bat.TARG.POINTER = 7;
        heard();
        press(r, scEnter);
        EXPECT_EQ(heard(), std::vector<int>{ACCEPT}) << c.what;
        EXPECT_EQ(queued_targets(), (std::vector<int32_t>{5, 7})) << c.what;
        int32_t blocking = -99;
        for (const ATTACKQUEUE& q : ATKQ)
            if (q.USED != NO) {
                blocking = q.BLOCKING;
                EXPECT_EQ(q.ATTACK, AIM) << c.what;
                EXPECT_EQ(q.ATTACKER, 0) << c.what;
            }
        EXPECT_EQ(blocking, c.blocking) << c.what;
        const BATTLESPRITE& ava = r.bslot[0];
        EXPECT_EQ(ava.READY_METER, 0) << c.what;
        EXPECT_EQ(ava.READY, NO) << c.what;
        EXPECT_EQ(ava.ATTACK, 0) << c.what;
        EXPECT_EQ(ava.ACTIVE_TURN_NUM, c.turns) << c.what;
        EXPECT_EQ(r.bat.HERO_TURN, -1) << c.what;
        EXPECT_EQ(r.bat.TARG.MODE, TARGNONE) << c.what;
    }
}

TEST_F(Targetting, CancellingAndCostsNoLongerMet) {
    {
        Records& r = battle(0);
        tick(r);
        press(r, scEsc);
        EXPECT_EQ(heard(), std::vector<int>{CANCEL});
        EXPECT_EQ(r.bslot[0].ATTACK, 0);
        EXPECT_EQ(r.bslot[0].CONSUME_LMP, -1);
        EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
        EXPECT_EQ(r.bat.HERO_TURN, 0) << "back in the menus";
    }
    // 12 MP the hero no longer has: back in the menus without a sound.
    Records& r = battle(0, {}, {}, false, 12);
    tick(r);
    EXPECT_EQ(r.bslot[0].ATTACK, 0);
    EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
    EXPECT_EQ(r.bat.HERO_TURN, 0);
    EXPECT_TRUE(heard().empty());
    EXPECT_TRUE(queued_targets().empty());
}

TEST_F(Targetting, TheMouse) {
    auto at = [](XYPAIR p, int buttons = 0) {
        qeltest::TickInput in;
        in.mouse = p;
        in.buttons = buttons;
        return in;
    };
    // The places: enemy 4's middle, hero 0's middle, empty ground.
    struct Case {
        const char* what;
        XYPAIR where;
        int button;
        std::vector<int> sounds;
        int32_t mode, attack;
        bool queued;
    };
    const Case cases[] = {
        {"a left click on the pointer confirms", {57, 117}, MOUSELEFT, {ACCEPT}, TARGNONE, 0, true},
        {"a left click on empty ground cancels", {300, 190}, MOUSELEFT, {CANCEL}, TARGNONE, 0, false},
        {"a left click on the hero only sounds", {256, 102}, MOUSELEFT, {CANCEL}, TARGMANUAL, AIM + 1, false},
        {"a right click cancels", {57, 117}, MOUSERIGHT, {CANCEL}, TARGNONE, 0, false},
    };
    for (const Case& c : cases) {
        Records& r = battle(0, {}, {}, true);
        tick(r, at(c.where));
        layout(r, {{4, {40, 100}}, {5, {120, 100}}});
        r.bat.TARG.POINTER = 4;
        tick(r, at(c.where, c.button));
        heard();
        tick(r, at(c.where));
        EXPECT_EQ(heard(), c.sounds) << c.what;
        EXPECT_EQ(r.bat.TARG.MODE, c.mode) << c.what;
        EXPECT_EQ(r.bslot[0].ATTACK, c.attack) << c.what;
        EXPECT_EQ(!queued_targets().empty(), c.queued) << c.what;
    }
    // A drag of more than 20 pixels with an optional spread selects all
    // targets, once per drag; the next drag selects none again.
    Records& r = battle(2, {}, {}, true);
    tick(r, at({300, 150}));
    layout(r, {{4, {40, 100}}, {5, {120, 100}}});
    for (int drag = 0; drag < 2; drag++) {
        tick(r, at({300, 150}, MOUSELEFT));
        for (int dx = 5; dx <= 40; dx += 5) tick(r, at({300 - dx, 150}, MOUSELEFT));
        const std::vector<int32_t> want = drag == 0 ? std::vector<int32_t>{4, 5} : std::vector<int32_t>{};
        EXPECT_EQ(selected(r.bat.TARG), want) << drag;
        tick(r, at({300, 150}, MOUSELEFT));  // back where it began: no second toggle
        tick(r, at({300, 150}));  // released after a drag: not a click
        EXPECT_EQ(r.bat.TARG.MODE, TARGMANUAL) << drag;
    }
}

}  // namespace
}  // namespace battletest
