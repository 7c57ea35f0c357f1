// The attack animation script played tick by tick, and the animation of
// every slot: waits, motion counters, the end of an attack, frame patterns,
// the weak frame, the victory dance, dissolving and fleeing, fixed harm,
// skips, sounds and opcodes without a use; a script never reads below the
// battle's part of the stack.
#include <gtest/gtest.h>

#include "battle_attack_testing.h"
#include "gamedata/uicolors.h"
#include "graphics/spritetype.h"

namespace battletest {
namespace {

class Playback : public AttackTest {
  protected:
    // The scripts play as attack 0, a plain hit the game defines.
    Records& battle() {
        FixtureGame g = slot_game();
        JoinedAttack(g, 0).name("Hit").word(atkword::TURN_DELAY, 0);  // both files
        open_slot_game(g);
        return slot_battle();
    }
    // Plays the script the emitters wrote, as attack 0 of hero 0 against enemy 4.
    static void play(Records& r, const std::function<void()>& emit) {
        while (STACKPOS() > BSTACKSTART) POPDW();
        emit();
        ASSERT_TRUE(INVERTSTACK());
        r.bat.ATK.ID = 0;
        r.bat.ACTING = 0;
        r.bat.ANIM_T = {4, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        r.bat.ANIM_READY = YES;
        r.bat.WAIT_FRAMES = 0;
    }
    // A value of the slots after each of n ticks.
    template <typename Read>
    static std::vector<int32_t> over_ticks(Records& r, int n, Read read) {
        std::vector<int32_t> out;
        for (int i = 0; i < n; i++) {
            tick(r);
            out.push_back(read(r.bslot));
        }
        return out;
    }
};

// The tick on which the word after a wait is played.
TEST_F(Playback, WaitsResumeOnTheirTick) {
    struct Case {
        const char* what;
        int32_t wait;  // -1: ANIM_WAITFORALL
        int landed;
    };
    const Case cases[] = {
        {"wait 1 resumes on the next tick", 1, 2},  {"wait 0 does not pause", 0, 1},
        {"wait -3 resumes on the next tick", -3, 2}, {"wait 5 resumes five ticks on", 5, 6},
        {"waiting for all with nothing moving resumes on the next tick", -1, 2},
    };
    Records& r = battle();
    for (const Case& c : cases) {
        play(r, [&] {
            if (c.wait == -1)
                ANIM_WAITFORALL();
            else
                ANIM_WAIT(c.wait);
            ANIM_SETZ(4, 7);
            ANIM_WAIT(50);
        });
        r.bslot[4].Z(0);
        const std::vector<int32_t> z = over_ticks(r, 7, [](BattleSlots& b) { return b[4].Z(); });
        const int landed = static_cast<int>(std::find(z.begin(), z.end(), 7) - z.begin()) + 1;
        EXPECT_EQ(landed, c.landed) << c.what;
    }
}

TEST_F(Playback, MotionCounters) {
    Records& r = battle();
    // A negative tick count moves against its step: 4 left a tick for 5 ticks.
    play(r, [] {
        ANIM_SETMOVE(4, -5, 0, 4, 0);
        ANIM_WAIT(50);
    });
    EXPECT_EQ(over_ticks(r, 6, [](BattleSlots& b) { return b[4].X(); }), (std::vector<int32_t>{36, 32, 28, 24, 20, 20}));
    // 7 pixels over 2 ticks at the speed round(3.5) = 4: one past the goal.
    r.bslot[4].X(40);
    play(r, [] {
        ANIM_ABSMOVE(4, 47, 100, 2, 0);
        ANIM_WAIT(50);
    });
    EXPECT_EQ(over_ticks(r, 3, [](BattleSlots& b) { return b[4].X(); }), (std::vector<int32_t>{44, 48, 48}));
    // No ticks on an axis: no motion on it. The speed comes from where the
    // slot is when the word plays.
    r.bslot[4].POS({40, 100});
    play(r, [] {
        ANIM_WAIT(1);
        ANIM_ABSMOVE(4, 100, 150, 0, 2);
        ANIM_WAIT(50);
    });
    r.bslot[4].POS({40, 110});
    EXPECT_EQ(over_ticks(r, 3, [](BattleSlots& b) { return b[4].Y(); }), (std::vector<int32_t>{110, 130, 150}));
    EXPECT_EQ(r.bslot[4].X(), 40);
    // Heights, and the weapon (slot 24), which counters never move.
    SETUP_BATTLESPRITE_SLICE(r.bslot[24], r.bat, SPRTYPEWEAPON, 0, -1, false);
    r.bslot[24].POS({10, 10});
    play(r, [] {
        ANIM_ZMOVE(4, 3, 5);
        ANIM_SETMOVE(24, 4, 4, 3, 3);
        ANIM_RELMOVE(5, 9, 0, 3, 0);
        ANIM_WAIT(50);
    });
    EXPECT_EQ(over_ticks(r, 4, [](BattleSlots& b) { return b[4].Z(); }), (std::vector<int32_t>{5, 10, 15, 15}));
    EXPECT_EQ(r.bslot[24].POS(), XYPAIR(10, 10));
    EXPECT_EQ(r.bslot[5].X(), ENEMY5_AT.X + 9);
}

TEST_F(Playback, TheEndSendsUnitsHomeAtTheirHeight) {
    Records& r = battle();
    r.bslot[0].POS({200, 70});
    r.bslot[0].Z(9);
    r.bslot[4].POS({60, 60});
    r.bslot[5].POS({10, 90});
    r.bslot[5].FLEE = 1;
    play(r, [] { ANIM_END(); });
    tick(r);
    EXPECT_EQ(r.bat.ATK.ID, -1);
    EXPECT_EQ(r.bslot[0].POS(), HERO_AT);
    EXPECT_EQ(r.bslot[0].Z(), 9);
    EXPECT_EQ(r.bslot[4].POS(), ENEMY4_AT);
    EXPECT_EQ(r.bslot[5].POS(), XYPAIR(10, 90)) << "a fleeing enemy goes on fleeing";
}

TEST_F(Playback, ThePlacingWords) {
    Records& r = battle();
    // Enemy 4 34 x 34 at (40, 100), enemy 5 at (80, 90), the hero 32 x 40 at (240, 82).
    struct Case {
        const char* what;
        std::function<void()> emit;
        XYPAIR want;
        int32_t d;
    };
    const Case cases[] = {
        {"setpos", [] { ANIM_SETPOS(5, 11, 12, 1); }, {11, 12}, 1},
        {"align up", [] { ANIM_ALIGN(5, 0, 0, 3); }, {80, 85}, 0},
        {"align right", [] { ANIM_ALIGN(5, 0, 1, 3); }, {240 + 32 + 3 - 34, 90}, 0},
        {"align down", [] { ANIM_ALIGN(5, 0, 2, 3); }, {80, 82 + 40 + 3 - 34}, 0},
        {"align left", [] { ANIM_ALIGN(5, 0, 3, 3); }, {243, 90}, 0},
        {"centre over the hero, halves to even", [] { ANIM_SETCENTER(5, 0, 1, 0); }, {240, 85}, 0},
        {"align2 by the far edges", [] { ANIM_ALIGN2(5, 0, 1, 1, 2, 3); }, {240, 91}, 0},
        {"align2 by the near edges", [] { ANIM_ALIGN2(5, 0, 0, 0, 2, 3); }, {242, 85}, 0},
        {"setdir", [] { ANIM_SETDIR(5, 1); }, {80, 90}, 1},
    };
    for (const Case& c : cases) {
        r.bslot[5].POS(ENEMY5_AT);
        r.bslot[5].D = 0;
        play(r, [&] {
            c.emit();
            ANIM_WAIT(50);
        });
        tick(r);
        EXPECT_EQ(r.bslot[5].POS(), c.want) << c.what;
        EXPECT_EQ(r.bslot[5].D, c.d) << c.what;
    }
}

TEST_F(Playback, AttackSpriteFramePatterns) {
    Records& r = battle();
    SETUP_BATTLESPRITE_SLICE(r.bslot[12], r.bat, SPRTYPEATTACK, 0, -1, false);
    struct Case {
        int32_t pattern;
        std::vector<int32_t> frames;
    };
    const Case cases[] = {
        {0, {0, 1, 1, 2, 2, 0, 0, 1}},
        {1, {2, 1, 1, 0, 0, 2, 2, 1}},
        {2, {0, 1, 1, 2, 2, 1, 1, 0, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        r.bslot[12].VIS = YES;
        r.bslot[12].ANIM_PATTERN = c.pattern;
        r.bslot[12].ANIM_INDEX = 0;
        EXPECT_EQ(over_ticks(r, static_cast<int>(c.frames.size()), [](BattleSlots& b) { return b[12].FRAME(); }), c.frames)
            << "pattern " << c.pattern;
    }
    // Pattern 3: a new random frame each tick.
    r.bslot[12].ANIM_PATTERN = 3;
    std::set<int32_t> seen;
    for (int32_t f : over_ticks(r, 40, [](BattleSlots& b) { return b[12].FRAME(); })) seen.insert(f);
    EXPECT_EQ(seen, (std::set<int32_t>{0, 1, 2}));
    // An invisible sprite keeps its frame.
    r.bslot[12].VIS = NO;
    r.bslot[12].ANIM_PATTERN = 0;
    r.bslot[12].FRAME(2);
    EXPECT_EQ(over_ticks(r, 3, [](BattleSlots& b) { return b[12].FRAME(); }), (std::vector<int32_t>{2, 2, 2}));
}

TEST_F(Playback, TheWeakFrameTheDeadFrameAndTheVictoryDance) {
    Records& r = battle();
    GEN[genHeroWeakHP] = 20;
    struct Case {
        int32_t hp;
        int32_t vic;
        int32_t frame;
    };
    // Exactly at 20 per cent is not weak.
    const Case cases[] = {{20, VICNONE, 0}, {19, VICNONE, 6}, {19, VICGOLDEXP, 0}, {100, VICNONE, 0}};
    for (const Case& c : cases) {
        r.bslot[0].STAT.CUR.HP = c.hp;
        r.bat.VIC.STATE = c.vic;
        r.bslot[0].FRAME(0);
        ENFORCE_WEAK_PICTURE(0, r.bslot, r.bat);
        EXPECT_EQ(r.bslot[0].FRAME(), c.frame) << c.hp << " " << c.vic;
    }
    // The hero playing its attack keeps its attack frames.
    r.bslot[0].STAT.CUR.HP = 10;
    r.bat.VIC.STATE = VICNONE;
    play(r, [] {
        ANIM_SETFRAME(0, 3);
        ANIM_WAIT(50);
    });
    tick(r);
    EXPECT_EQ(r.bslot[0].FRAME(), 3);
    r.bat.ATK.ID = -1;
    tick(r);
    EXPECT_EQ(r.bslot[0].FRAME(), 6) << "weak again once the attack is over";
    // The victory dance: frames 0 and 2 in turn, on the ticks whose TOG is 0.
    r.bslot[0].STAT.CUR.HP = 100;
    r.bslot[0].FRAME(0);
    r.bat.VIC.STATE = VICGOLDEXP;
    r.bat.TOG = 0;  // the first tick flips it to 1
    EXPECT_EQ(over_ticks(r, 6, [](BattleSlots& b) { return b[0].FRAME(); }), (std::vector<int32_t>{0, 2, 2, 0, 0, 2}));
    // Walking toggles the frame on the ticks whose TOG is 1; a dead hero shows frame 7.
    r.bat.VIC.STATE = VICNONE;
    r.bslot[0].WALK = 1;
    r.bslot[0].FRAME(0);
    EXPECT_EQ(over_ticks(r, 4, [](BattleSlots& b) { return b[0].FRAME(); }), (std::vector<int32_t>{1, 1, 0, 0}));
    r.bslot[0].WALK = 0;
    r.bslot[0].DISSOLVE = 1;
    tick(r);
    EXPECT_EQ(r.bslot[0].FRAME(), 7);
    EXPECT_EQ(r.bslot[0].DISSOLVE, 1);
}

TEST_F(Playback, DissolvingFleeingAndAppearing) {
    Records& r = battle();
    r.bslot[4].DISSOLVE = 5;
    r.bslot[5].DISSOLVE = 3;
    r.bslot[5].FLEE = 1;
    EXPECT_EQ(over_ticks(r, 5, [](BattleSlots& b) { return b[4].VIS; }), (std::vector<int32_t>{YES, YES, YES, YES, NO}));
    EXPECT_EQ(r.bslot[5].X(), ENEMY5_AT.X - 30) << "10 to the left a tick for its 3 ticks";
    EXPECT_EQ(r.bslot[5].D, 1);
    EXPECT_EQ(r.bslot[5].VIS, NO);
    // Appearing counts up to one past the appear time.
    r.bslot[4].APPEARTYPE = 0;
    r.bslot[4]._APPEARTIME = 3;
    r.bslot[4].DISSOLVE_APPEAR = 0;
    EXPECT_EQ(over_ticks(r, 6, [](BattleSlots& b) { return b[4].DISSOLVE_APPEAR; }),
              (std::vector<int32_t>{1, 2, 3, 4, 4, 4}));
}

// Fixed harm: capped when it damages, not when it cures; the cure's text
// and colour; a cure never lifts HP past its maximum nor lowers it to it.
TEST_F(Playback, QuickInflict) {
    Records& r = battle();
    GEN[genDamageCap] = 50;
    GEN[genDamageDisplayTicks] = 10;
    struct Case {
        const char* what;
        int32_t harm, hp, col;
        int32_t want_hp;
        const char* text;
        int32_t want_col;  // a UI colour
    };
    const Case cases[] = {
        {"damage capped", 80, 100, -1, 50, "50", 38},
        {"a cure uncapped", -80, 10, -1, 90, "+80", 39},
        {"poison's colour", 30, 100, 41, 70, "30", 41},
        {"damage down to 0", 50, 20, -1, 0, "50", 38},
        {"a cure stops at the maximum", -80, 60, -1, 100, "+80", 39},
        {"a cure above the maximum keeps the HP", -5, 120, -1, 120, "+5", 39},
    };
    for (const Case& c : cases) {
        BATTLESPRITE& b = r.bslot[4];
        b.STAT.CUR.HP = c.hp;
        b.STAT.MAX.HP = 100;
        b.HARM.COL = UILOOK[38];
        QUICKINFLICT(c.harm, 4, r.bslot, c.col >= 0 ? UILOOK[c.col] : -1);
        EXPECT_EQ(b.STAT.CUR.HP, c.want_hp) << c.what;
        EXPECT_EQ(b.HARM.TEXT, c.text) << c.what;
        EXPECT_EQ(b.HARM.COL, UILOOK[c.want_col]) << c.what;
        EXPECT_EQ(b.HARM.TICKS, 10) << c.what;
        EXPECT_EQ(b.HARM.POS, XYPAIR(ENEMY4_AT.X + 17, ENEMY4_AT.Y + 17)) << c.what;
    }
}

TEST_F(Playback, SkippingAheadWhenTheTargetsAreGone) {
    Records& r = battle();
    struct Case {
        const char* what;
        bool targets_gone, marker;
        int32_t z4, z5;
        std::vector<std::string> bugs, shown;
    };
    const Case cases[] = {
        {"a target left: no skip", false, true, 3, 4, {}, {}},
        {"no target: skipped to the marker", true, true, 0, 4, {}, {}},
        {"no target and no marker: the rest skipped", true, false, 0, 0,
         {"(BUG) anim_skip_ahead_if_targetless: couldn't find point to skip to"}, {"Stack underflow"}},
    };
    for (const Case& c : cases) {
        r.bslot[4].STAT.CUR.HP = c.targets_gone ? 0 : 100;
        r.bslot[4].VIS = c.targets_gone ? NO : YES;
        r.bslot[4].Z(0);
        r.bslot[5].Z(0);
        play(r, [&] {
            ANIM_SKIP_AHEAD_IF_TARGETLESS();
            ANIM_SETZ(4, 3);
            if (c.marker) ANIM_SKIP_TO_HERE();
            ANIM_SETZ(5, 4);
            if (c.marker) ANIM_END();
        });
        take_reports();
        tick(r);
        EXPECT_EQ(r.bslot[4].Z(), c.z4) << c.what;
        EXPECT_EQ(r.bslot[5].Z(), c.z5) << c.what;
        EXPECT_EQ(r.bat.ATK.ID, -1) << c.what;
        std::vector<std::string> bugs, shown;
        for (const qeltest::ChannelReport& rep : take_reports()) {
            if (rep.channel == "DEBUG") bugs.push_back(rep.msg);
            if (rep.channel == "showbug") shown.push_back(rep.msg);
        }
        EXPECT_EQ(bugs, c.bugs) << c.what;
        EXPECT_EQ(shown, c.shown) << c.what;
    }
}

TEST_F(Playback, SoundsAndUnusedOpcodes) {
    Records& r = battle();
    // Opcode 1 takes no arguments: the words after it are the next opcode.
    play(r, [] {
        ANIM_SOUND(5);
        PUSHDW(1);
        ANIM_SETZ(4, 6);
        PUSHDW(12);
        PUSHDW(99);
        ANIM_END();
    });
    tick(r);
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].num, 5);
    EXPECT_EQ(sounds()[0].volume, 1.0f);
    EXPECT_EQ(r.bslot[4].Z(), 6);
    EXPECT_EQ(r.bat.ATK.ID, -1);
}

// Mended: the script ends where the battle's part of the stack begins; the
// words below it (another owner's) are never read.
TEST_F(Playback, AnEmptyScriptEndsWithoutReadingBelowIt) {
    FixtureGame g = slot_game();
    JoinedAttack(g, 0).word(atkword::ATTACK_ANIM, 12).word(atkword::HITS, 1);  // no such style
    open_slot_game(g);
    for (int i = 0; i < 3; i++) PUSHDW(7);  // 7 would be a SETFRAME
    Records& r = slot_battle();
    ASSERT_EQ(BSTACKSTART, 3);
    start(r, 0, 0, {4});
    EXPECT_EQ(r.bat.ANIM_READY, YES);
    EXPECT_EQ(STACKPOS(), 3) << "nothing written";
    take_reports();
    tick(r);
    EXPECT_EQ(r.bat.ATK.ID, -1);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"Stack underflow"});
    EXPECT_EQ(STACKPOS(), 3);
    EXPECT_EQ(READSTACKDW(-1), 7);
}

// BUFFER holds 16385 words: a script that long is turned round; a longer
// one is dropped with a bug report rather than written past it, and what
// lies below the battle's part of the stack stays.
TEST_F(Playback, AScriptLongerThanTheBufferIsDropped) {
    PUSHDW(-7);  // not the battle's
    battle();
    ASSERT_EQ(BSTACKSTART, 1);
    for (int32_t n : {16385, 16386}) {
        for (int32_t i = 0; i < n; i++) PUSHDW(i);
        take_reports();
        const bool kept = INVERTSTACK();
        EXPECT_EQ(kept, n <= 16385) << n;
        if (kept) {
            EXPECT_EQ(STACKPOS(), 1 + n);
            EXPECT_EQ(READSTACKDW(-1), 0);
            EXPECT_EQ(READSTACKDW(-n), n - 1);
            expect_quiet();
        } else {
            EXPECT_EQ(STACKPOS(), 1);
            EXPECT_EQ(take("showbug"),
                      std::vector<std::string>{"attack animation script of 16386 words is longer than 16385: dropped"});
        }
        while (STACKPOS() > 1) POPDW();
        EXPECT_EQ(READSTACKDW(-1), -7) << n;
    }
}

}  // namespace
}  // namespace battletest
