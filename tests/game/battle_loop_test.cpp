// The battle loop: what BATTLE does around the ticks, the four endings, the
// pause screen, the integer stack around the animation scripts and the alert
// line, with recording fakes in battle_hooks (the debug keys' entry, called
// early in every tick, watches the ticks) and the input layer's per-tick
// hook, scripted input and the fake clock.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "battle_testing.h"
#include "foundation/array.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "game/menustack.h"
#include "graphics/primitives.h"
#include "graphics/spriteset.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "script/scriptlog.h"
#include "support/fixtures.h"
#include "ui/menus.h"

namespace battletest {
namespace {

constexpr int SC_PAUSE = 118, SC_SPACE = 57;

// What one tick of the battle showed the debug keys: NEXT_HERO turns once a
// tick in the active-time mode's state machine.
struct Tick {
    int32_t ticks, lastformation, in_battle, ms_per_frame;
    double clock;
    int32_t next_hero;
};

// What each SETKEYS saw.
struct Keys {
    size_t presents, palettes;
    int32_t need_fade_in;
};

class BattleLoop : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        ticks().clear();
        keys().clear();
        end_at() = 3;
        how_to_end() = End::victory;
        saved_timers_ = TIMERS;
        saved_log_ = SCRIPT_LOG;
        battle_hooks.check_battle_debug_keys = [](BATTLESTATE& bat, BattleSlots&, FORMATION&) {
            ticks().push_back({bat.TICKS + 1, LASTFORMATION, GAM.PAD.IN_BATTLE, MS_PER_FRAME,
                               qeltest::FakeClock::now(), bat.NEXT_HERO});
            if (static_cast<int32_t>(ticks().size()) != end_at()) return;
            switch (how_to_end()) {
                case End::victory: bat.VIC.STATE = VICGOLDEXP; break;
                case End::heroes_dead: bat.DEATH_MODE = DEATHHEROES; break;
                case End::nothing: break;
            }
        };
        // The victory display's last page, at once.
        battle_hooks.show_victory = [](BATTLESTATE& bat, BattleSlots&, int32_t) { bat.VIC.STATE = VICEXITDELAY; };
        input_hooks.global_setkeys_hook = [] {
            keys().push_back({active_backend().presents.size(), active_backend().palettes.size(),
                              GAM.NEED_FADE_IN});
        };
    }
    void TearDown() override {
        TIMERS = saved_timers_;
        SCRIPT_LOG = saved_log_;
        BattleTest::TearDown();
    }
    // Formation 7: one enemy, victory tag 5, the given death action; hero Ava.
    void open_game(int death_action = 0, int victory_tag = 5) {
        FixtureGame g = loop_game(death_action, victory_tag);
        open(g);
        put_hero(0, "Ava", 30, 30);
    }
    static FixtureGame loop_game(int death_action = 0, int victory_tag = 5) {
        FixtureGame g;
        FixtureEnemy e;
        e.name = "Imp";
        e.pal = 0;
        e.stats[0] = 10;
        qeltest::put_enemy(g, 0, e);
        qeltest::FixtureFormation f;
        f.slots[0] = {0, 228, 96};
        f.music = -2;
        f.victory_tag = victory_tag;
        f.death_action = death_action;
        qeltest::put_formation(g, 7, f);
        g.gen[genMillisecondsPerTick] = 30;
        return g;
    }
    static qeltest::TestBackendState& active_backend() { return *qeltest::active_test_backend(); }
    // Every colour of the last palette sent is UI colour ui's master colour.
    static bool faded_to(const std::array<RGBcolor, 256>& pal, int32_t ui) {
        const RGBcolor c = MASTER[UILOOK[ui]];
        for (const RGBcolor& p : pal)
            if (p.r != c.r || p.g != c.g || p.b != c.b) return false;
        return true;
    }
    bool last_fade_to(int32_t ui) { return faded_to(m.backend().palettes.back(), ui); }

    enum class End { victory, heroes_dead, nothing };
    static std::vector<Tick>& ticks() {
        static std::vector<Tick> t;
        return t;
    }
    static std::vector<Keys>& keys() {
        static std::vector<Keys> k;
        return k;
    }
    static int& end_at() {
        static int n = 3;
        return n;
    }
    static End& how_to_end() {
        static End e = End::victory;
        return e;
    }

    // Where two frames differ: a count and the first places.
    static std::string differences(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
        if (got.size() != want.size()) return "sizes differ";
        std::string out;
        int n = 0;
        for (size_t i = 0; i < got.size(); i++) {
            if (got[i] == want[i]) continue;
            if (n++ < 6)
                out += " (" + std::to_string(i % 320) + "," + std::to_string(i / 320) + ") " + std::to_string(got[i]) +
                       " not " + std::to_string(want[i]);
        }
        return std::to_string(n) + " differ:" + out;
    }

  private:
    std::vector<PLOTTIMER> saved_timers_;
    SCRIPTLOGGINGSTATE saved_log_;
};

TEST_F(BattleLoop, AroundTheTicks) {
    open_game();
    const qeltest::TempDir dir;
    SCRIPT_LOG.ENABLED = true;
    SCRIPT_LOG.FILENAME = dir.file("script_log.txt");
    // An open menu's item that tag 5 enables.
    ADD_MENU(-1, false);
    APPEND_MENU_ITEM(*MENUS[TOPMENU], "Won");
    MENUS[TOPMENU]->ITEMS[0]->TAG1 = 5;
    UPDATE_MENU_ITEMS();
    ASSERT_EQ(MENUS[TOPMENU]->ITEMS[0]->BASE.DISABLED, YES);
    m.quiet(20);
    const size_t presents_before = m.backend().presents.size();
    EXPECT_TRUE(BATTLE(7));

    std::ifstream in(SCRIPT_LOG.FILENAME, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    // The line, then what map mode's fade-in notes.
    EXPECT_EQ(text.str().substr(0, 31), "\r\nFighting battle (formation 7)");
    EXPECT_EQ(LASTFORMATION, 7);
    EXPECT_EQ(GAM.PAD.IN_BATTLE, NO);
    EXPECT_EQ(MS_PER_FRAME, 30);
    EXPECT_NE(TAG[0] & (1 << 5), 0);  // the victory tag
    EXPECT_EQ(MENUS[TOPMENU]->ITEMS[0]->BASE.DISABLED, NO) << "the open menus follow the tags after the battle";
    REMOVE_MENU(TOPMENU, false);
    // Four ticks, 55 ms apart though the game's ticks are 30 ms (the first
    // is longer by the fade-in at its end).
    ASSERT_EQ(ticks().size(), 4u);
    for (size_t i = 0; i < ticks().size(); i++) {
        EXPECT_EQ(ticks()[i].ticks, static_cast<int32_t>(i + 1));
        EXPECT_EQ(ticks()[i].lastformation, 7);
        EXPECT_EQ(ticks()[i].in_battle, YES);
        EXPECT_EQ(ticks()[i].ms_per_frame, 55);
        if (i > 1) {
            EXPECT_NEAR((ticks()[i].clock - ticks()[i - 1].clock) * 1000, 55, 0.5) << i;
        }
    }
    // Faded out to UI colour 49 with the fade-in queued before the first
    // SETKEYS; the first tick presented while still faded out, then faded in.
    ASSERT_GE(keys().size(), 2u);
    EXPECT_TRUE(faded_to(m.backend().palettes[keys()[0].palettes - 1], 49));
    EXPECT_EQ(keys()[0].need_fade_in, YES);
    EXPECT_EQ(keys()[0].presents, presents_before);
    const qeltest::PresentedFrame& first = m.backend().presents[presents_before];
    EXPECT_TRUE(faded_to(first.palette, 49));
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
    const qeltest::PresentedFrame& second = m.backend().presents[presents_before + 1];
    for (int c = 0; c < 256; c++) {
        EXPECT_EQ(second.palette[c].r, MASTER[c].r) << c;
        EXPECT_EQ(second.palette[c].b, MASTER[c].b) << c;
    }
    // Won: the tick after the last victory page is drawn, then the fade to UI colour 50.
    EXPECT_EQ(m.backend().presents.size(), presents_before + 3);
    EXPECT_TRUE(last_fade_to(50));
}

TEST_F(BattleLoop, TheEndings) {
    struct Case {
        const char* what;
        int death_action, victory_tag;
        End end;
        bool timer;
        bool result, fatal;
        int fade;
        bool tag5;
    };
    const Case cases[] = {
        {"won", 0, 5, End::victory, false, true, false, 50, true},
        {"the party dies, death action 0: game over", 0, 5, End::heroes_dead, false, false, true, 45, false},
        {"the party dies, death action -1: play goes on", -1, 5, End::heroes_dead, false, false, false, 51, false},
        {"the party dies, death action 3: play goes on", 3, 5, End::heroes_dead, false, false, false, 51, false},
        {"won without a victory tag", 0, 0, End::victory, false, true, false, 50, true},
        {"a timer ends it", 0, 5, End::nothing, true, false, false, 51, false},
    };
    for (const Case& c : cases) {
        open_game(c.death_action, c.victory_tag);
        ticks().clear();
        end_at() = 2;
        how_to_end() = c.end;
        FATAL = false;
        TAG.fill(0);
        TAG[0] = 1 << 5;  // set before, to see it cleared
        if (c.timer) {
            TIMERS[3] = PLOTTIMER{};
            TIMERS[3].COUNT = 1;
            TIMERS[3].SPEED = 1;
            TIMERS[3].TRIGGER = -1;
            TIMERS[3].FLAGS = 1 | 2;  // ends a battle, counts in battle
        }
        m.quiet(30);
        const size_t presents_before = m.backend().presents.size();
        EXPECT_EQ(BATTLE(7), c.result) << c.what;
        EXPECT_EQ(FATAL, c.fatal) << c.what;
        EXPECT_TRUE(last_fade_to(c.fade)) << c.what;
        EXPECT_EQ((TAG[0] & (1 << 5)) != 0, c.tag5) << c.what;
        // The timer ends the battle before its second tick is shown.
        if (c.timer) {
            EXPECT_EQ(m.backend().presents.size(), presents_before + 1) << c.what;
        }
        TIMERS[3] = PLOTTIMER{};
    }
}

TEST_F(BattleLoop, AnInvalidTimeModeIsActiveTimeAfterOneWarning) {
    open_game();
    GEN[genBattleMode] = 2;
    static int turn_ticks = 0;
    turn_ticks = 0;
    battle_hooks.turn_mode_state_machine = [](BATTLESTATE&, BattleSlots&, FORMATION&) { turn_ticks++; };
    take_reports();
    m.quiet(20);
    EXPECT_TRUE(BATTLE(7));
    EXPECT_EQ(turn_ticks, 0);
    ASSERT_EQ(ticks().size(), 4u);
    // The active-time mode's turn rotation ran every tick.
    for (size_t i = 0; i < ticks().size(); i++) EXPECT_EQ(ticks()[i].next_hero, static_cast<int32_t>(i % 4)) << i;
    int warnings = 0;
    for (const qeltest::ChannelReport& r : take_reports())
        warnings += r.msg == "WARNING: invalid gen(genBattleMode) 2 resorting to turnACTIVE";
    EXPECT_EQ(warnings, 1);
    // Mode 1 is turn-based.
    GEN[genBattleMode] = 1;
    battle_hooks.turn_mode_state_machine = [](BATTLESTATE& bat, BattleSlots&, FORMATION&) {
        if (++turn_ticks == 2) bat.VIC.STATE = VICGOLDEXP;
    };
    ticks().clear();
    end_at() = 0;  // the recorder ends nothing
    m.quiet(20);
    EXPECT_TRUE(BATTLE(7));
    EXPECT_EQ(turn_ticks, 3);  // the exit tick runs it too
    // The active-time mode never ran: nothing turned the rotation.
    ASSERT_EQ(ticks().size(), 3u);
    for (const Tick& t : ticks()) EXPECT_EQ(t.next_hero, 0);
}

TEST_F(BattleLoop, TheSlotClasses) {
    struct Case {
        int32_t slot;
        bool hero, enemy, attack, weapon;
    };
    const Case cases[] = {
        {-1, false, false, false, false}, {0, true, false, false, false},  {3, true, false, false, false},
        {4, false, true, false, false},   {11, false, true, false, false}, {12, false, false, true, false},
        {23, false, false, true, false},  {24, false, false, false, true}, {25, false, false, false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IS_HERO(c.slot), c.hero) << c.slot;
        EXPECT_EQ(IS_ENEMY(c.slot), c.enemy) << c.slot;
        EXPECT_EQ(IS_ATTACK(c.slot), c.attack) << c.slot;
        EXPECT_EQ(IS_WEAPON(c.slot), c.weapon) << c.slot;
    }
}

// The pause screen over the last frame: the 50 % stipple in box style 0's
// background and "PAUSE" in UI colour 13 centred at y 95; the battle's
// ticks wait meanwhile.
TEST_F(BattleLoop, ThePause) {
    open_game();
    end_at() = 4;
    m.quiet(3);          // the start, tick 1 and its fade-in's flush
    m.tick({SC_PAUSE});  // tick 2
    m.quiet(3);          // the pause waits
    m.tick({SC_SPACE});  // any key
    m.quiet(20);
    const size_t presents_before = m.backend().presents.size();
    EXPECT_TRUE(BATTLE(7));
    const std::vector<qeltest::PresentedFrame>& p = m.backend().presents;
    // Tick 1, then the pause screen over it.
    ASSERT_GE(p.size(), presents_before + 2);
    const int32_t want = ALLOCATEPAGE(320, 200);
    Frame* f = VPAGES[want];
    for (int y = 0; y < 200; y++)
        std::copy_n(&p[presents_before].pixels8[static_cast<size_t>(y) * 320], 320, f->image + y * f->pitch);
    FUZZYRECT(0, 0, 320, 200, BOXLOOK[0].BGCOL, want, 50, false, 1);
    EDGEPRINT("PAUSE", POS_CENTRE, 95, 113, want);
    EXPECT_EQ(differences(p[presents_before + 1].pixels8, qeltest::ModalSandbox::pixels(want)), "0 differ:");
    FREEPAGE(want);
    ASSERT_EQ(ticks().size(), 5u);  // the fourth brings the victory, the fifth ends it
    for (size_t i = 0; i < ticks().size(); i++) EXPECT_EQ(ticks()[i].ticks, static_cast<int32_t>(i + 1));
}

// Five words stacked before the battle: they are not the battle's. An attack
// script that the battle's end interrupts is trimmed silently; a stack found
// below where the battle's scripts began is a bug.
TEST_F(BattleLoop, TheStackAroundTheAnimationScripts) {
    struct Case {
        const char* what;
        bool attack;       // the Imp's attack starts in tick 1 and still plays when the battle is won
        int32_t popped;    // words taken from below in tick 1
        std::vector<std::string> bugs;
        int32_t left;
    };
    const Case cases[] = {
        {"an attack still playing", true, 0, {}, 5},
        {"two words taken from below", false, 2, {"bstack underflow 3 5"}, 3},
    };
    for (const Case& c : cases) {
        FixtureGame g = loop_game();
        g.gen[genLastAttack] = 0;
        // No damage, one hit: the Imp's strike waits a tick before it lands.
        JoinedAttack(g, 0).name("Poke").word(atkword::DAMAGE_MATH, 4).word(atkword::HITS, 1);
        open(g);
        put_hero(0, "Ava", 30, 30);
        static const Case* current = nullptr;
        current = &c;
        ticks().clear();
        while (STACKPOS() > 0) POPDW();
        for (int i = 0; i < 5; i++) PUSHDW(100 + i);
        battle_hooks.check_battle_debug_keys = [](BATTLESTATE& bat, BattleSlots&, FORMATION&) {
            ticks().push_back({});
            if (ticks().size() == 1) {
                if (current->attack) {
                    bat.ATK.ID = 0;
                    bat.ACTING = 4;
                    bat.ANIM_T = {0, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
                    bat.ANIM_READY = NO;
                }
                for (int i = 0; i < current->popped; i++) POPDW();
            }
            if (ticks().size() == 2) {
                if (current->attack) {
                    EXPECT_GT(STACKPOS(), 5) << current->what << ": the script is on the stack";
                }
                bat.VIC.STATE = VICGOLDEXP;
            }
        };
        take_reports();
        m.quiet(20);
        EXPECT_TRUE(BATTLE(7)) << c.what;
        std::vector<std::string> bugs;
        for (const qeltest::ChannelReport& r : take_reports())
            if (r.channel == "showbug") bugs.push_back(r.msg);
        EXPECT_EQ(bugs, c.bugs) << c.what;
        EXPECT_EQ(STACKPOS(), c.left) << c.what;
        if (c.left == 5) {
            EXPECT_EQ(READSTACKDW(-1), 104) << c.what;
        }
        while (STACKPOS() > 0) POPDW();
    }
}

// Ten ticks of the alert line over the same battle without it: a stippled
// box in style 2, 104 x 16, centred on (160, 190), and "CANNOT RUN!" from
// y 185 in UI colour 3 + TOG.
TEST_F(BattleLoop, TheAlertLine) {
    auto fight = [this](bool alert) {
        open_game();
        ticks().clear();
        end_at() = 12;
        static bool with_alert = false;
        with_alert = alert;
        battle_hooks.check_battle_debug_keys = [](BATTLESTATE& bat, BattleSlots&, FORMATION&) {
            ticks().push_back({});
            if (ticks().size() == 1 && with_alert) {
                bat.ALERT = bat.CANNOT_RUN_CAPTION;
                bat.ALERT_TICKS = 10;
            }
            if (ticks().size() == 12) bat.VIC.STATE = VICGOLDEXP;
        };
        RESEED_PRNG(3);
        m.quiet(30);
        const size_t before = m.backend().presents.size();
        EXPECT_TRUE(BATTLE(7));
        std::vector<std::vector<uint8_t>> frames;
        for (size_t i = before; i < m.backend().presents.size(); i++) frames.push_back(m.backend().presents[i].pixels8);
        return frames;
    };
    const std::vector<std::vector<uint8_t>> plain = fight(false);
    const std::vector<std::vector<uint8_t>> alerted = fight(true);
    ASSERT_EQ(plain.size(), alerted.size());
    ASSERT_GE(plain.size(), 12u);
    for (size_t t = 0; t < 12; t++) {
        const int32_t want = ALLOCATEPAGE(320, 200);
        Frame* f = VPAGES[want];
        for (int y = 0; y < 200; y++) std::copy_n(&plain[t][static_cast<size_t>(y) * 320], 320, f->image + y * f->pitch);
        if (t < 10) {
            const int32_t tog = (t + 1) % 2;  // TOG is 1 in the first tick
            CENTERFUZ(160, 190, 104, 16, 3, want);
            EDGEPRINT("CANNOT RUN!", 116, 185, 100 + 3 + tog, want);
        }
        EXPECT_EQ(differences(alerted[t], qeltest::ModalSandbox::pixels(want)), "0 differ:") << "tick " << t + 1;
        FREEPAGE(want);
    }
}

}  // namespace
}  // namespace battletest


