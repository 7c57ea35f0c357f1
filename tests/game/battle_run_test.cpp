// Running away: the run counter under the held menu control (Tab) in 55 ms
// ticks, the escape on the tick a script of the generator predicts, the
// run-off, unescapable enemies, the modes and menus that forbid running, and
// the right mouse button held still.
#include <gtest/gtest.h>

#include "backends/input.h"
#include "battle_testing.h"
#include "support/child_process.h"
#include "support/fixtures.h"

namespace battletest {
namespace {

constexpr int SC_TAB = 15;
constexpr int32_t PREF_NO_RANDOM_READY = 22;

// What the enemy-meters overlay saw in one tick (after the run handling and
// the slots' motion of the tick).
struct Seen {
    int32_t flee, away, alert_ticks, mouse_running;
    int32_t d0, d1, xmov0, xspeed0, xmov1;
    int32_t x0, x1;
};

class Running : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        seen().clear();
        end_at() = 40;
        // The overlay is on from the first tick's debug keys; it draws
        // after the victory step, so the battle ends in the tick it asks.
        battle_hooks.check_battle_debug_keys = [](BATTLESTATE& bat, BattleSlots&, FORMATION&) {
            bat.SHOW_INFO_MODE = 1;
        };
        battle_hooks.show_enemy_meters = [](BATTLESTATE& bat, BattleSlots& bslot, FORMATION&, int32_t) {
            seen().push_back({bat.FLEE, bat.AWAY, bat.ALERT_TICKS, bat.MOUSE_RUNNING, bslot[0].D, bslot[1].D,
                              bslot[0].XMOV, bslot[0].XSPEED, bslot[1].XMOV, bslot[0].X(), bslot[1].X()});
            if (static_cast<int>(seen().size()) == end_at()) bat.VIC.STATE = VICEXIT;
        };
    }
    void TearDown() override {
        SETPREFBIT(PREF_NO_RANDOM_READY, NO);
        BattleTest::TearDown();
    }
    // Formation 0: an enemy of SPD 25 (unescapable when asked); heroes Ava
    // (alive) and Bo (dead).
    void open_game(bool unescapable = false, bool mouse = false) {
        FixtureGame g;
        FixtureEnemy e;
        e.name = "Ogre";
        e.pal = 0;
        e.stats[0] = 10;
        e.stats[8] = 25;
        if (unescapable) e.flags = {qeltest::EnemyFlag::unescapable};
        qeltest::put_enemy(g, 0, e);
        qeltest::FixtureFormation f;
        f.slots[0] = {0, 40, 90};
        f.music = -2;
        qeltest::put_formation(g, 0, f);
        if (mouse)
            g.general_reld = qeltest::ReloadNode("general_data")
                                 .add(qeltest::ReloadNode("mouse").add(
                                     qeltest::ReloadNode("mouse_battles").integer(1)));
        open(g);
        SETPREFBIT(PREF_NO_RANDOM_READY, YES);
        put_hero(0, "Ava", 30, 30);
        put_hero(1, "Bo", 0, 30);
    }
    // The start's input flush, then Tab pressed on tick 1 and held for held
    // ticks in all (the fade-in at the end of tick 1 reads the input once
    // more), then nothing.
    void hold_tab(int held) {
        m.quiet(1);
        m.tick({SC_TAB});
        m.tick({}, {SC_TAB});
        for (int t = 2; t <= held; t++) m.tick({}, {SC_TAB});
        m.quiet(60);
    }
    // The tick on which the Tab pressed on tick 1 first repeats, as the
    // input layer's repeat wait and rate make it: the first tick after 1 on
    // which the counter is 1 again.
    static int first_repeat() {
        for (size_t i = 1; i < seen().size(); i++)
            if (seen()[i].flee == 1) return static_cast<int>(i + 1);
        return 0;
    }
    // The counter 1, then 0 until the first repeat r, then r - 1 less than the tick.
    static std::vector<int32_t> held_counts(int r, int upto) {
        std::vector<int32_t> want = {1};
        for (int t = 2; t <= upto; t++) want.push_back(t < r ? 0 : t - (r - 1));
        return want;
    }
    static std::vector<Seen>& seen() {
        static std::vector<Seen> s;
        return s;
    }
    static int& end_at() {
        static int n = 40;
        return n;
    }
    static std::vector<int32_t> flee_counts(size_t upto) {
        std::vector<int32_t> out;
        for (size_t i = 0; i < upto && i < seen().size(); i++) out.push_back(seen()[i].flee);
        return out;
    }
};

// The script's escape tick: seed 7, the 24 draws of the battle's start (the
// poison and regeneration phases of 12 units; the ready meters start at 0),
// rolls from the tick the counter passes 4, against 400 + 25.
int predicted_escape(int first_repeat) {
    qeltest::TempDir dir;
    const std::string out = dir.file("tick.txt");
    const std::string cmd = "/usr/bin/python3 '" + std::string(QEL_TEST_SOURCE_DIR) + "/game/predict_escape.py' 7 24 " +
                            std::to_string(first_repeat + 4) + " " + std::to_string(first_repeat - 1) + " 425 > '" +
                            out + "'";
    EXPECT_EQ(qeltest::run_program({"/bin/sh", "-c", cmd}, dir.path().string()), 0) << "python3 is needed";
    return std::stoi("0" + qeltest::read_text(out));
}

TEST_F(Running, HeldTheCounterCountsOnPressesAndRepeatsThenTheEscapeAndTheRunOff) {
    // Held all along: the counter, and the first escape where the script puts it.
    open_game();
    RESEED_PRNG(7);
    hold_tab(100);
    end_at() = 100;
    EXPECT_FALSE(BATTLE(0));
    const int r = first_repeat();
    ASSERT_GT(r, 2) << "pressed, then no repeat for a while";
    int escape = 0;
    for (size_t i = 0; i < seen().size() && !escape; i++)
        if (seen()[i].away > 0) escape = static_cast<int>(i + 1);
    EXPECT_EQ(escape, predicted_escape(r));
    ASSERT_GT(escape, r + 4);
    std::vector<int32_t> want = held_counts(r, escape - 1);
    want.push_back(2);  // the escape sets it to 2
    EXPECT_EQ(flee_counts(escape), want);
    // Holding past four turns the living hero round; the dead one not.
    for (int t = r + 4; t < escape; t++) {
        EXPECT_EQ(seen()[t - 1].d0, 1) << t;
        EXPECT_EQ(seen()[t - 1].d1, 0) << t;
        EXPECT_EQ(seen()[t - 1].away, 0) << t;
    }

    // Released on the escape's tick: the run-off lasts 10 ticks from it, the
    // last ending the battle before the overlay draws; the living hero runs
    // off 6 pixels a tick (its counters renewed to 10 and stepped once a
    // tick), the dead one stays; faded out to UI colour 51.
    open_game();
    seen().clear();
    RESEED_PRNG(7);
    hold_tab(escape);
    EXPECT_FALSE(BATTLE(0));
    ASSERT_EQ(seen().size(), static_cast<size_t>(escape + 8));
    for (int t = escape; t <= escape + 8; t++) {
        const Seen& s = seen()[t - 1];
        EXPECT_EQ(s.away, t - escape + 2) << t;
        EXPECT_EQ(s.xmov0, 9) << t;
        EXPECT_EQ(s.xspeed0, 6) << t;
        EXPECT_EQ(s.x0, seen()[t - 2].x0 + 6) << t;
        EXPECT_EQ(s.d0, 1) << t;
        EXPECT_EQ(s.xmov1, 0) << "the dead hero stays, tick " << t;
        EXPECT_EQ(s.x1, seen()[0].x1) << "the dead hero stays, tick " << t;
    }
    const std::array<RGBcolor, 256>& pal = m.backend().palettes.back();
    EXPECT_EQ(pal[0].r, MASTER[UILOOK[51]].r);
    EXPECT_EQ(pal[255].g, MASTER[UILOOK[51]].g);
}

TEST_F(Running, AShortHoldTurnsNobodyAndAnUnescapableEnemyAlertsEveryFourthCount) {
    // Held against an unescapable enemy: "CANNOT RUN!" whenever the count
    // reaches 4, which starts it again; nobody turns.
    open_game(true);
    hold_tab(40);
    end_at() = 30;
    EXPECT_TRUE(BATTLE(0));
    const int r = first_repeat();
    ASSERT_GT(r, 2);
    std::vector<int32_t> alerts, want_alerts;
    for (size_t i = 0; i < seen().size(); i++)
        if (seen()[i].alert_ticks == 10) alerts.push_back(static_cast<int32_t>(i + 1));
    for (int t = r + 3; t <= 30; t += 4) want_alerts.push_back(t);
    EXPECT_EQ(alerts, want_alerts);
    for (const Seen& s : seen()) {
        EXPECT_EQ(s.d0, 0);
        EXPECT_LE(s.flee, 4);
        EXPECT_EQ(s.away, 0);
    }
    // Released when the count is 3: back to 0, nobody turned.
    open_game();
    seen().clear();
    hold_tab(r + 2);
    end_at() = r + 6;
    EXPECT_TRUE(BATTLE(0));
    std::vector<int32_t> want = held_counts(r, r + 2);
    want.insert(want.end(), {0, 0, 0, 0});
    EXPECT_EQ(flee_counts(r + 6), want);
    for (const Seen& s : seen()) EXPECT_EQ(s.d0, 0);
}

// Enemy speeds far below zero leave a chance of 1 (a reading of ours): the
// first roll escapes.
TEST_F(Running, ASpeedBelowZeroStillLeavesAChance) {
    open_game();
    FixtureGame g;
    FixtureEnemy e;
    e.name = "Snail";
    e.pal = 0;
    e.stats[0] = 10;
    e.stats[8] = -1000;
    qeltest::put_enemy(g, 0, e);
    qeltest::FixtureFormation f;
    f.slots[0] = {0, 40, 90};
    qeltest::put_formation(g, 0, f);
    open(g);
    SETPREFBIT(PREF_NO_RANDOM_READY, YES);
    put_hero(0, "Ava", 30, 30);
    hold_tab(40);
    BATTLE(0);  // held on, every roll escapes again
    const int r = first_repeat();
    ASSERT_GT(r, 2);
    ASSERT_GE(seen().size(), static_cast<size_t>(r + 4));
    EXPECT_EQ(seen()[r + 2].away, 0);
    EXPECT_EQ(seen()[r + 3].away, 2) << "the first roll, on tick " << r + 4;
}

TEST_F(Running, OnlyALivingVisibleUnescapableEnemyForbidsRunning) {
    open_game();
    Records& r = records();
    struct Case {
        int hp;
        bool vis, unescapable, forbids;
    };
    const Case cases[] = {
        {5, true, true, true}, {0, true, true, false}, {5, false, true, false}, {5, true, false, false}};
    for (const Case& c : cases) {
        unit(r.bslot[7], c.hp, 10, c.vis);
        r.bslot[7].UNESCAPABLE = c.unescapable ? YES : NO;
        EXPECT_EQ(CHECKNORUNBIT(r.bslot), c.forbids) << c.hp << c.vis << c.unescapable;
    }
}

TEST_F(Running, NothingTurnBasedOrInTheSpellOrItemMenu) {
    struct Case {
        int32_t mode, menu;
    };
    const Case cases[] = {{turnTURN, BATMENUHERO}, {turnACTIVE, BATMENUSPELL}, {turnACTIVE, BATMENUITEM}};
    for (const Case& c : cases) {
        open_game();
        GEN[genBattleMode] = c.mode;
        static int32_t menu = 0;
        menu = c.menu;
        // Before the run handling of every tick.
        battle_hooks.check_battle_debug_keys = [](BATTLESTATE& bat, BattleSlots&, FORMATION&) {
            bat.MENU_MODE = menu;
            bat.SHOW_INFO_MODE = 1;
        };
        seen().clear();
        hold_tab(30);
        end_at() = 20;
        EXPECT_TRUE(BATTLE(0));
        for (const Seen& s : seen()) EXPECT_EQ(s.flee, 0) << c.mode << " " << c.menu;
    }
}

TEST_F(Running, TheRightButtonHeldStill) {
    open_game(false, true);
    m.tick().mouse = XYPAIR(100, 100);
    for (int t = 1; t <= 15; t++) m.tick().buttons = MOUSERIGHT;  // with the fade-in's flush
    m.quiet(30);
    end_at() = 14;  // before the rolls begin
    EXPECT_TRUE(BATTLE(0));
    // Running from its eleventh tick, counted every tick it is held.
    std::vector<int32_t> mouse, flee;
    for (const Seen& s : seen()) {
        mouse.push_back(s.mouse_running);
        flee.push_back(s.flee);
    }
    EXPECT_EQ(mouse, (std::vector<int32_t>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}));
    EXPECT_EQ(flee, (std::vector<int32_t>{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 4}));
    // A drag of 10 pixels while held starts the count again.
    open_game(false, true);
    seen().clear();
    m.tick().mouse = XYPAIR(100, 100);
    for (int entry = 1; entry <= 9; entry++) {  // tick 1, the flush, ticks 2 to 8
        qeltest::TickInput& in = m.tick();
        in.buttons = MOUSERIGHT;
        in.mouse = XYPAIR(100 + (entry >= 6 ? 10 : 0), 100);  // moved on tick 5
    }
    m.quiet(30);
    end_at() = 8;
    EXPECT_TRUE(BATTLE(0));
    mouse.clear();
    for (const Seen& s : seen()) mouse.push_back(s.mouse_running);
    EXPECT_EQ(mouse, (std::vector<int32_t>{1, 2, 3, 4, 0, 0, 0, 0}));
}

}  // namespace
}  // namespace battletest
