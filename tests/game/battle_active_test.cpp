// The active-time mode tick by tick: ready meters, poison and regeneration,
// stun and mute wearing off, the pause rules of the preference bits, whose
// turn comes next, turns spent waiting on a blocking attack, and the
// backdrop's animation.
#include <gtest/gtest.h>

#include "battle_attack_testing.h"
#include "graphics/spritetype.h"
#include "slices/spriteslice.h"

namespace battletest {
namespace {

constexpr int32_t PREF_PAUSE_ON_SPELL_ITEM_MENUS = 0, PREF_PAUSE_ON_ALL_MENUS = 13, PREF_CAPTIONS_PAUSE = 21,
                  PREF_MENUS_WAIT_FOR_ATTACKS = 23, PREF_PAUSE_WHEN_TARGETING = 35;

class ActiveTime : public AttackTest {
  protected:
    // Ava against the two Imps, every meter at 0, every speed 0, HP 1000.
    Records& battle() {
        FixtureGame g = slot_game();
        JoinedAttack(g, 0).name("Fire").word(atkword::TURN_DELAY, 0);
        open_slot_game(g);
        Records& r = slot_battle();
        for (int32_t i : {0, 4, 5}) {
            BATTLESPRITE& b = r.bslot[i];
            b.STAT.CUR.SPD = 0;
            b.STAT.CUR.HP = b.STAT.MAX.HP = 1000;
        }
        CLEAR_ATTACK_QUEUE();
        return r;
    }
    // One tick of the mode as the loop runs it.
    static void tick(Records& r, int n = 1) {
        for (int i = 0; i < n; i++) {
            ACTIVE_MODE_STATE_MACHINE(r.bat, r.bslot, r.formdata);
            r.bat.TICKS++;
        }
    }
    void TearDown() override {
        for (int32_t bit : {PREF_PAUSE_ON_SPELL_ITEM_MENUS, PREF_PAUSE_ON_ALL_MENUS, PREF_CAPTIONS_PAUSE,
                            PREF_MENUS_WAIT_FOR_ATTACKS, PREF_PAUSE_WHEN_TARGETING})
            SETPREFBIT(bit, NO);
        AttackTest::TearDown();
    }
};

TEST_F(ActiveTime, TheReadyMeter) {
    Records& r = battle();
    BATTLESPRITE& imp = r.bslot[4];
    // SPD 100 from 0: full, and ready, on the tenth tick.
    imp.STAT.CUR.SPD = 100;
    tick(r, 9);
    EXPECT_EQ(imp.READY_METER, 900);
    EXPECT_EQ(imp.READY, NO);
    tick(r);
    EXPECT_EQ(imp.READY_METER, 1000);
    EXPECT_EQ(imp.READY, YES);
    EXPECT_EQ(r.bat.ENEMY_TURN, 4);
    // Full while WAIT_FRAMES is above 0: it waits, and becomes ready at the
    // first later tick with 0.
    r.bat.ENEMY_TURN = -1;
    imp.READY = NO;
    imp.READY_METER = 950;
    r.bat.WAIT_FRAMES = 2;
    tick(r, 3);
    EXPECT_EQ(imp.READY_METER, 1000);
    EXPECT_EQ(imp.READY, NO);
    r.bat.WAIT_FRAMES = 0;
    tick(r);
    EXPECT_EQ(imp.READY, YES);
    // SPD 0, and below: never.
    BATTLESPRITE& other = r.bslot[5];
    for (int32_t spd : {0, -40}) {
        other.STAT.CUR.SPD = spd;
        other.READY_METER = 0;
        tick(r, 300);
        EXPECT_EQ(other.READY_METER, 0) << spd;
        EXPECT_EQ(other.READY, NO) << spd;
    }
    // A meter held back: a chosen attack, a fade, stun.
    struct Case {
        const char* what;
        int32_t attack, dissolve, stun;
    };
    const Case cases[] = {{"a chosen attack", 3, 0, 10}, {"fading", 0, 5, 10}, {"stunned", 0, 0, 4}};
    for (const Case& c : cases) {
        BATTLESPRITE& b = r.bslot[5];
        b.READY = NO;
        b.STAT.CUR.SPD = 100;
        b.STAT.CUR.HP = b.STAT.MAX.HP = 10;
        b.ATTACK = c.attack;
        b.DISSOLVE = c.dissolve;
        b.STAT.MAX.STUN = 10;
        b.STAT.CUR.STUN = c.stun;
        EXPECT_FALSE(READY_METER_MAY_GROW(r.bat, r.bslot, 5)) << c.what;
    }
}

TEST_F(ActiveTime, PoisonAndRegeneration) {
    Records& r = battle();
    GEN[genDamageCap] = 0;
    // Poison with a gap of 100 on a unit of SPD 0: 7 a tick, due on the 215th.
    BATTLESPRITE& imp = r.bslot[4];
    imp.STAT.MAX.POISON = 100;
    imp.STAT.CUR.POISON = 0;
    imp.POISON_REPEAT = 0;  // the battle starts it at random
    // Regeneration with the same gap on one of SPD 500: due on the third.
    BATTLESPRITE& other = r.bslot[5];
    other.STAT.MAX.REGEN = 100;
    other.STAT.CUR.REGEN = 0;
    other.REGEN_REPEAT = 0;
    other.STAT.CUR.SPD = 500;
    other.STAT.CUR.HP = 500;
    other.READY_METER = 0;
    int poisoned_at = 0, regenerated_at = 0, ticks = 0;
    while (ticks < 300 && (!poisoned_at || !regenerated_at)) {
        const int32_t hp4 = imp.STAT.CUR.HP, hp5 = other.STAT.CUR.HP;
        other.READY = NO;  // nobody takes the Imp's turn here
        r.bat.ENEMY_TURN = -1;
        tick(r);
        ticks++;
        if (!poisoned_at && imp.STAT.CUR.HP != hp4) {
            poisoned_at = ticks;
            EXPECT_EQ(imp.POISON_REPEAT, 0);
            const int32_t harm = hp4 - imp.STAT.CUR.HP;
            EXPECT_GE(harm, 80);
            EXPECT_LE(harm, 119);
            EXPECT_EQ(imp.HARM.COL, UILOOK[41]);
            EXPECT_EQ(imp.HARM.TEXT, std::to_string(harm));
        }
        if (!regenerated_at && other.STAT.CUR.HP != hp5) {
            regenerated_at = ticks;
            const int32_t cure = other.STAT.CUR.HP - hp5;
            EXPECT_GE(cure, 80);
            EXPECT_LE(cure, 119);
            EXPECT_EQ(other.HARM.COL, UILOOK[42]);
            EXPECT_EQ(other.HARM.TEXT, "+" + std::to_string(cure));
        }
    }
    EXPECT_EQ(poisoned_at, 215);
    EXPECT_EQ(regenerated_at, 3);
    EXPECT_EQ(imp.STAT.CUR.POISON, 0) << "poison lasts";
    // No gap, no accumulation.
    r.bslot[0].STAT.MAX.POISON = r.bslot[0].STAT.CUR.POISON = 50;
    r.bslot[0].POISON_REPEAT = 0;
    tick(r, 5);
    EXPECT_EQ(r.bslot[0].POISON_REPEAT, 0);
}

TEST_F(ActiveTime, StunAndMuteWearOffOnceANominalSecond) {
    Records& r = battle();
    BATTLESPRITE& imp = r.bslot[4];
    imp.STAT.MAX.STUN = imp.STAT.MAX.MUTE = 100;
    imp.STAT.CUR.STUN = imp.STAT.CUR.MUTE = 0;
    std::vector<int32_t> at;
    auto watch = [&](int n) {
        for (int i = 0; i < n; i++) {
            const int32_t stun = imp.STAT.CUR.STUN, now = r.bat.TICKS;
            tick(r);
            if (imp.STAT.CUR.STUN != stun) {
                at.push_back(now);
                EXPECT_EQ(imp.STAT.CUR.MUTE, imp.STAT.CUR.STUN);
            }
        }
    };
    watch(60);
    EXPECT_EQ(at, (std::vector<int32_t>{19, 38, 57}));
    // No time passes while an attack plays; after it, one point at once,
    // then one a nominal second again.
    at.clear();
    r.bat.ATK.ID = 0;
    watch(100);
    EXPECT_TRUE(at.empty());
    r.bat.ATK.ID = -1;
    watch(40);
    EXPECT_EQ(at, (std::vector<int32_t>{160, 179, 198}));
    EXPECT_EQ(imp.STAT.CUR.STUN, 6);
    // A stunned hero loses its readiness and its menus.
    BATTLESPRITE& ava = r.bslot[0];
    ava.STAT.MAX.STUN = 10;
    ava.STAT.CUR.STUN = 5;
    ava.READY = YES;
    r.bat.HERO_TURN = 0;
    r.bat.LASTSTUN = r.bat.TICKS - 19;
    tick(r);
    EXPECT_EQ(ava.STAT.CUR.STUN, 6);
    EXPECT_EQ(ava.READY, NO);
    EXPECT_EQ(r.bat.HERO_TURN, -1);
}

// Which preference bits stop the meters (or the hero turns) in which state.
TEST_F(ActiveTime, ThePauseRules) {
    enum class Watch { meters, hero_turn };
    struct Case {
        const char* what;
        int32_t bit;  // -1 none
        int32_t hero_turn, menu_mode, targ_mode, caption_time, atk_id;
        bool enemies_gone;
        Watch watch;
        bool stops;
    };
    const Case cases[] = {
        {"no bit: a hero's menu stops nothing", -1, 0, BATMENUSPELL, TARGMANUAL, 0, -1, false, Watch::meters, false},
        {"bit 0: the spell menu", PREF_PAUSE_ON_SPELL_ITEM_MENUS, 0, BATMENUSPELL, TARGNONE, 0, -1, false,
         Watch::meters, true},
        {"bit 0: the item menu", PREF_PAUSE_ON_SPELL_ITEM_MENUS, 0, BATMENUITEM, TARGNONE, 0, -1, false,
         Watch::meters, true},
        {"bit 0: the hero menu", PREF_PAUSE_ON_SPELL_ITEM_MENUS, 0, BATMENUHERO, TARGNONE, 0, -1, false,
         Watch::meters, false},
        {"bit 13: any menu", PREF_PAUSE_ON_ALL_MENUS, 0, BATMENUHERO, TARGNONE, 0, -1, false, Watch::meters, true},
        {"bit 13: no hero's turn", PREF_PAUSE_ON_ALL_MENUS, -1, BATMENUHERO, TARGNONE, 0, -1, false, Watch::meters,
         false},
        {"bit 13: no enemy left to aim at", PREF_PAUSE_ON_ALL_MENUS, 0, BATMENUSPELL, TARGMANUAL, 0, -1, true,
         Watch::meters, false},
        {"bit 35: targeting", PREF_PAUSE_WHEN_TARGETING, 0, BATMENUHERO, TARGMANUAL, 0, -1, false, Watch::meters, true},
        {"bit 35: no targeting", PREF_PAUSE_WHEN_TARGETING, 0, BATMENUSPELL, TARGNONE, 0, -1, false, Watch::meters,
         false},
        {"bit 35: no enemy left", PREF_PAUSE_WHEN_TARGETING, 0, BATMENUHERO, TARGMANUAL, 0, -1, true, Watch::meters,
         false},
        {"bit 21: a caption", PREF_CAPTIONS_PAUSE, -1, BATMENUHERO, TARGNONE, 5, -1, false, Watch::meters, true},
        {"no bit: a caption stops nothing", -1, -1, BATMENUHERO, TARGNONE, 5, -1, false, Watch::meters, false},
        {"an attack playing stops time", -1, -1, BATMENUHERO, TARGNONE, 0, 0, false, Watch::meters, true},
        {"bit 23: no hero turn while an attack plays", PREF_MENUS_WAIT_FOR_ATTACKS, -1, BATMENUHERO, TARGNONE, 0, 0,
         false, Watch::hero_turn, true},
        {"no bit: a hero turn while an attack plays", -1, -1, BATMENUHERO, TARGNONE, 0, 0, false, Watch::hero_turn,
         false},
    };
    for (const Case& c : cases) {
        Records& r = battle();
        if (c.bit >= 0) SETPREFBIT(c.bit, YES);
        r.bat.HERO_TURN = c.hero_turn;
        r.bat.MENU_MODE = static_cast<BATTLEMENUMODE>(c.menu_mode);
        r.bat.TARG.MODE = static_cast<TARGETMODE>(c.targ_mode);
        r.bat.CAPTION_TIME = c.caption_time;
        r.bat.ATK.ID = c.atk_id;
        if (c.enemies_gone) {
            for (int32_t e : {4, 5}) {
                r.bslot[e].STAT.CUR.HP = 0;
                r.bslot[e].VIS = NO;
            }
        }
        // Watched: a hero ready for its turn, or the meter of an ally of SPD 10.
        r.bslot[1].STAT.CUR.SPD = 10;
        r.bslot[1].STAT.CUR.HP = 10;
        r.bslot[1].READY_METER = 0;
        if (c.watch == Watch::hero_turn) r.bslot[0].READY = YES;
        tick(r);
        if (c.watch == Watch::meters)
            EXPECT_EQ(r.bslot[1].READY_METER, c.stops ? 0 : 10) << c.what;
        else
            EXPECT_EQ(r.bat.HERO_TURN, c.stops ? -1 : 0) << c.what;
        if (c.bit >= 0) SETPREFBIT(c.bit, NO);
    }
}

TEST_F(ActiveTime, WhoseTurnComesNext) {
    Records& r = battle();
    // From NEXT_ENEMY 0 the first slot asked is 9.
    r.bslot[9].READY = YES;
    r.bslot[9].STAT.CUR.HP = 10;
    r.bslot[4].READY = YES;
    ASSERT_EQ(r.bat.NEXT_ENEMY, 0);
    tick(r);
    EXPECT_EQ(r.bat.NEXT_ENEMY, 9);
    EXPECT_EQ(r.bat.ENEMY_TURN, 9);
    r.bslot[9].READY = NO;
    r.bslot[9].STAT.CUR.HP = 0;
    // One enemy at a time: the other waits until the AI is done.
    r.bslot[5].READY = YES;
    r.bat.ENEMY_TURN = 4;
    tick(r);
    EXPECT_EQ(r.bat.ENEMY_TURN, 4);
    // The first hero asked rotates every tick.
    for (int i = 1; i < 4; i++) {
        put_hero(i, "Hero" + std::to_string(i), 10, 10);
        r.bslot[i].STAT.CUR.HP = 10;
    }
    std::vector<int32_t> turns;
    for (int i = 0; i < 4; i++) {
        for (int h = 0; h < 4; h++) r.bslot[h].READY = YES;
        r.bat.HERO_TURN = -1;
        tick(r);
        turns.push_back(r.bat.HERO_TURN);
    }
    std::sort(turns.begin(), turns.end());
    EXPECT_EQ(turns, (std::vector<int32_t>{0, 1, 2, 3}));
    // What keeps a ready unit from its turn.
    struct Case {
        const char* what;
        int32_t hp, no_attack_this_turn;
        bool blocking_turn_delayed;
        bool can;
    };
    const Case cases[] = {
        {"ready", 10, NO, false, true},
        {"dead", 0, NO, false, false},
        {"no attack this turn", 10, YES, false, false},
        {"waiting on its blocking attack", 10, NO, true, false},
    };
    for (const Case& c : cases) {
        CLEAR_ATTACK_QUEUE();
        r.bslot[5].READY = YES;
        r.bslot[5].STAT.CUR.HP = c.hp;
        r.bslot[5].NO_ATTACK_THIS_TURN = c.no_attack_this_turn;
        if (c.blocking_turn_delayed) QUEUE_ATTACK(0, 5, 0, 2, r.bat.ANIM_T, true, false);
        EXPECT_EQ(HERO_OR_ENEMY_CAN_TAKE_A_TURN(5, r.bat, r.bslot), c.can) << c.what;
    }
}

// A unit whose blocking attack waits for turns spends each filled meter as
// one of them, without becoming ready.
TEST_F(ActiveTime, AFilledMeterIsATurnOfTheWaitingAttack) {
    Records& r = battle();
    QUEUE_ATTACK(0, 4, 0, 2, r.bat.ANIM_T, true, false);
    BATTLESPRITE& imp = r.bslot[4];
    imp.STAT.CUR.SPD = 500;
    tick(r, 2);
    EXPECT_EQ(imp.READY_METER, 0);
    EXPECT_EQ(imp.READY, NO);
    EXPECT_EQ(ATKQ[0].TURN_DELAY, 1);
    tick(r, 2);
    EXPECT_EQ(ATKQ[0].TURN_DELAY, 0);
    EXPECT_EQ(imp.READY, NO) << "the turns it waited for are spent";
}

TEST_F(ActiveTime, TheBackdropAnimation) {
    struct Case {
        const char* what;
        int32_t frames, ticks;
        std::vector<int32_t> shown;  // after ticks 1, 2, ...
    };
    const Case cases[] = {
        {"three frames from 2, every second tick", 3, 1, {2, 3, 3, 4, 4, 2, 2}},
        {"every tick", 3, 0, {3, 4, 2, 3}},
        // Mended: a negative count once divided by zero.
        {"a negative count is every tick", 3, -1, {3, 4, 2, 3}},
        {"one frame never changes", 1, 0, {2, 2, 2}},
    };
    for (const Case& c : cases) {
        Records& r = battle();
        GEN[genNumBackdrops] = 6;
        r.formdata.BACKGROUND = 2;
        r.formdata.BACKGROUND_FRAMES = c.frames;
        r.formdata.BACKGROUND_TICKS = c.ticks;
        r.bat.CURBG = 2;
        r.bat.BG_TICK = 0;
        ChangeSpriteSlice(r.bat.BACKDROP_SL, SPRTYPEBACKDROP, 2);
        std::vector<int32_t> shown;
        for (size_t i = 0; i < c.shown.size(); i++) {
            BATTLE_BACKGROUND_ANIM(r.bat, r.formdata);
            shown.push_back(GetSpriteSliceData(r.bat.BACKDROP_SL)->Record);
        }
        EXPECT_EQ(shown, c.shown) << c.what;
    }
    // The backdrop number wraps at the game's count.
    Records& r = battle();
    GEN[genNumBackdrops] = 4;
    r.formdata.BACKGROUND = 3;
    r.formdata.BACKGROUND_FRAMES = 2;
    r.formdata.BACKGROUND_TICKS = 0;
    r.bat.CURBG = 3;
    BATTLE_BACKGROUND_ANIM(r.bat, r.formdata);
    EXPECT_EQ(r.bat.CURBG, 4);
    EXPECT_EQ(GetSpriteSliceData(r.bat.BACKDROP_SL)->Record, 0);
}

}  // namespace
}  // namespace battletest
