// Generating attack animations: the words of every animation style and
// every attacker style, against the words battle_script_words.py writes
// from the generator's rules for the slot fixture; the placement over a
// target; the hit count; the longest script; the instead chain that never
// ends; the attacks dropped before they play; the caption.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <set>
#include <sstream>

#include "battle_attack_testing.h"
#include "support/child_process.h"
#include "support/fixtures.h"

namespace battletest {
namespace {

// Bit numbers for SETPREFBIT. The tests that set one clear it again before they end.
constexpr int32_t PREF_OLD_POSITIONING = 36, PREF_IGNORE_EXTRA_HITS = 29;
// scene() hands this seed to the emitter and generated() reseeds the generator with it, so styles
// that draw random numbers can still be compared word for word.
constexpr int kSeed = 77;

// An attack of the fixture: its two styles, hits, sound 4, one target.
struct Styles {
    // Cases fill this by position: attacker style, animation, hits, target setting. The last two
    // may be left out for one hit at setting 0.
    int attacker_anim, attack_anim;
    int hits = 1, targ_set = 0;
};

// Writes attack n into the game data. The values must match what scene() tells the emitter,
// including the sound word 5, which stands for sound 4. The ignore bit keeps the attacker's extra
// hits out, so the script has exactly the number of hits given.
void put_attack(FixtureGame& g, int n, const Styles& s, const std::string& name = "Hit") {
    JoinedAttack(g, n)
        .name(name)
        .word(atkword::ATTACKER_ANIM, s.attacker_anim)
        .word(atkword::ATTACK_ANIM, s.attack_anim)
        .word(atkword::HITS, s.hits)
        .word(atkword::TARG_SET, s.targ_set)
        .word(atkword::SOUND_EFFECT, 5)
        .word(atkword::PAL, -1)
        .bit(atkword::SET_A, atkword::IGNORE_EXTRA_HITS);
}

// Compares two sources of the same words: scene() describes a battle as JSON, emitted() runs the
// Python emitter over such scenes, and generated() lets the battle code write its script for the
// same attack. Attack numbers and the order of the scenes have to be kept in step by each test.
class Scripts : public AttackTest {
  protected:
    // The scene the emitter reads, from the fixture's own values.
    static std::string scene(int attacker, const std::vector<int>& targets, const Styles& s, bool old = false) {
        // Positions and hand points come from the fixture's constants, so moving a fighter there
        // changes both sides together. Slot 12 is the attack's own 50 x 50 sprite. The sizes are
        // written out here and have to follow the fixture by hand.
        std::ostringstream o;
        o << "{\"attacker\": " << attacker << ", \"targets\": [";
        for (size_t i = 0; i < targets.size(); i++) o << (i ? ", " : "") << targets[i];
        o << "], \"slots\": {"
          << "\"0\": {\"x\": " << HERO_AT.X << ", \"y\": " << HERO_AT.Y << ", \"w\": 32, \"h\": 40}, "
          << "\"4\": {\"x\": " << ENEMY4_AT.X << ", \"y\": " << ENEMY4_AT.Y << ", \"w\": 34, \"h\": 34}, "
          << "\"5\": {\"x\": " << ENEMY5_AT.X << ", \"y\": " << ENEMY5_AT.Y << ", \"w\": 34, \"h\": 34}, "
          << "\"12\": {\"x\": 0, \"y\": 0, \"w\": 50, \"h\": 50}}, "
          << "\"hand\": [[" << HAND0.X << ", " << HAND0.Y << "], [" << HAND1.X << ", " << HAND1.Y << "]], "
          << "\"handle\": [[" << HANDLE0.X << ", " << HANDLE0.Y << "], [" << HANDLE1.X << ", " << HANDLE1.Y << "]], "
          << "\"seed\": " << kSeed << ", \"attack\": {\"attacker_anim\": " << s.attacker_anim
          << ", \"attack_anim\": " << s.attack_anim << ", \"hits\": " << s.hits << ", \"sound_effect\": 5"
          << ", \"targ_set\": " << s.targ_set << ", \"old_positioning\": " << (old ? "true" : "false") << "}}";
        return o.str();
    }
    // The emitter's words for each scene.
    static std::vector<std::vector<int32_t>> emitted(const std::vector<std::string>& scenes) {
        // One Python process handles all the scenes: each goes into its own file, the files are
        // passed in order, and line i of the output belongs to scene i.
        qeltest::TempDir dir;
        std::vector<std::string> args = {"/usr/bin/python3",
                                          std::string(QEL_TEST_SOURCE_DIR) + "/game/battle_script_words.py"};
        for (size_t i = 0; i < scenes.size(); i++) {
            const std::string file = dir.file("scene" + std::to_string(i) + ".json");
            qeltest::write_file(file, std::vector<uint8_t>(scenes[i].begin(), scenes[i].end()));
            args.push_back(file);
        }
        const std::string out = dir.file("words.txt");
        const std::string cmd = "'" + args[0] + "' '" + args[1] + "'";
        std::string all = cmd;
        for (size_t i = 2; i < args.size(); i++) all += " '" + args[i] + "'";
        // The shell is there for the redirection into words.txt, and the arguments are quoted so
        // that spaces in a path do not split them. A failed run is only recorded here and the
        // function goes on; callers assert the number of lines before they index them.
        EXPECT_EQ(qeltest::run_program({"/bin/sh", "-c", all + " > '" + out + "'"}, dir.path().string()), 0)
            << "python3 is needed";
        std::vector<std::vector<int32_t>> lines;
        std::istringstream in(qeltest::read_text(out));
        std::string line;
        while (std::getline(in, line)) {
            std::istringstream words(line);
            std::vector<int32_t> w;
            // Read as 64 bits and then narrowed, because a number outside the int32 range would
            // make a direct 32-bit read fail and cut the line short.
            int64_t v = 0;
            while (words >> v) w.push_back(static_cast<int32_t>(v));
            // An empty line still adds an empty script, which keeps the later lines matched to
            // their scenes.
            lines.push_back(w);
        }
        return lines;
    }
    // The script attack n of who against targets generates (its generator
    // seeded as the emitter's), taken off the stack.
    std::vector<int32_t> generated(int n, int who, const std::vector<int32_t>& targets) {
        Records& r = slot_battle();
        // Reseeding comes after the battle is set up and right before the attack starts, so
        // numbers drawn during the setup cannot shift the ones the script uses.
        RESEED_PRNG(kSeed);
        start(r, n, who, targets);
        // The words are copied first and then popped down to BSTACKSTART, so the next call starts
        // from an empty stack.
        std::vector<int32_t> words = script();
        while (STACKPOS() > BSTACKSTART) POPDW();
        return words;
    }
};

TEST_F(Scripts, EveryStyleWritesTheWordsOfItsRules) {
    FixtureGame g = slot_game();
    std::vector<Styles> styles;
    // Twelve animations with attacker style 0, then nine attacker styles with animation 0: 21
    // attacks, each style varied on its own and not in every combination. The index in this list
    // is also the attack's number.
    for (int anim = 0; anim <= 11; anim++) styles.push_back({0, anim});
    for (int attacker = 1; attacker <= 9; attacker++) styles.push_back({attacker, 0});
    for (size_t n = 0; n < styles.size(); n++) put_attack(g, static_cast<int>(n), styles[n]);
    open_slot_game(g);
    std::vector<std::string> scenes;
    for (const Styles& s : styles) {
        scenes.push_back(scene(0, {4, 5}, s));
        scenes.push_back(scene(4, {0}, s));
    }
    const std::vector<std::vector<int32_t>> want = emitted(scenes);
    ASSERT_EQ(want.size(), scenes.size());
    for (size_t n = 0; n < styles.size(); n++) {
        const std::string what = "attacker style " + std::to_string(styles[n].attacker_anim) + ", animation " +
                                 std::to_string(styles[n].attack_anim);
        EXPECT_EQ(generated(static_cast<int>(n), 0, {4, 5}), want[2 * n]) << what << ", the hero on both enemies";
        EXPECT_EQ(generated(static_cast<int>(n), 4, {0}), want[2 * n + 1]) << what << ", enemy 4 on the hero";
    }
}

TEST_F(Scripts, TheCornerCasesOfTheStyles) {
    struct Case {
        const char* what;
        Styles styles;
        int attacker;
        std::vector<int> targets;
        bool old_positioning = false;
    };
    // Case n is stored as attack n and answered by line n of the emitter. The two wave cases
    // differ only in the target setting, so that alone decides between column and row.
    const Case cases[] = {
        {"a hero striking itself stands 20 further left", {ATKRANIMSTRIKE, ATKANIMNORMAL}, 0, {0}},
        {"the old positioning", {ATKRANIMCAST, ATKANIMNORMAL}, 0, {4}, true},
        {"a wave on one target of setting 1 is a column", {ATKRANIMSTRIKE, ATKANIMWAVE, 1, 1}, 0, {4}},
        {"a wave on one target of setting 0 is a row", {ATKRANIMSTRIKE, ATKANIMWAVE, 1, 0}, 0, {4}},
        {"a ring on one target", {ATKRANIMCAST, ATKANIMRING}, 4, {0}},
        {"no hits: the advance and the retreat only", {ATKRANIMSTRIKE, ATKANIMNORMAL, 0}, 0, {4, 5}},
        {"two scattering hits", {ATKRANIMSTRIKE, ATKANIMSCATTER, 2}, 0, {4, 5}},
    };
    FixtureGame g = slot_game();
    for (size_t n = 0; n < std::size(cases); n++) put_attack(g, static_cast<int>(n), cases[n].styles);
    open_slot_game(g);
    std::vector<std::string> scenes;
    for (const Case& c : cases) scenes.push_back(scene(c.attacker, c.targets, c.styles, c.old_positioning));
    const std::vector<std::vector<int32_t>> want = emitted(scenes);
    ASSERT_EQ(want.size(), std::size(cases));
    for (size_t n = 0; n < std::size(cases); n++) {
        const Case& c = cases[n];
        // The preference is global state and not part of the attack, so it is set for each case to
        // match the flag its scene carried, and cleared after the loop.
        SETPREFBIT(PREF_OLD_POSITIONING, c.old_positioning ? YES : NO);
        EXPECT_EQ(generated(static_cast<int>(n), c.attacker, c.targets), want[n]) << c.what;
    }
    SETPREFBIT(PREF_OLD_POSITIONING, NO);
}

TEST_F(Scripts, WhereAnAttackSpriteStandsOverItsTarget) {
    FixtureGame g = slot_game();
    open_slot_game(g);
    Records& r = slot_battle();
    struct Case {
        const char* what;
        int target, acting;
        ATTACKERANIMATION style;
        bool old;
        XYZTRIPLE want;
    };
    // Hero 0: 32 x 40 at (240, 82); enemy 4: 34 x 34 at (40, 100). Centred
    // over the bottom of a 50 x 50 square: (32 - 50) div 2 = -9, 40 - 46,
    // (40 - 50) div 2 + 4 = -1; (34 - 50) div 2 = -8, 34 - 46, -8 + 4.
    const Case cases[] = {
        {"over the hero", 0, 4, ATKRANIMSTRIKE, false, {231, 76, -1}},
        {"over the enemy", 4, 0, ATKRANIMSTRIKE, false, {32, 88, -4}},
        {"over a hero that strikes itself", 0, 0, ATKRANIMSTRIKE, false, {211, 76, -1}},
        {"over a hero that jumps at itself", 0, 0, ATKRANIMJUMP, false, {211, 76, -1}},
        {"over a hero that dashes at itself", 0, 0, ATKRANIMDASHIN, false, {231, 76, -1}},
        {"over an enemy attacking itself", 4, 4, ATKRANIMSTRIKE, false, {32, 88, -4}},
        {"old positioning, over the hero", 0, 4, ATKRANIMSTRIKE, true, {240, 74, 0}},
        {"old positioning, over the enemy", 4, 0, ATKRANIMSTRIKE, true, {40, 86, 0}},
    };
    for (const Case& c : cases) {
        SETPREFBIT(PREF_OLD_POSITIONING, c.old ? YES : NO);
        ATTACKDATA atk;
        atk.ATTACKER_ANIM = c.style;
        // The placement compares the acting slot with the target to notice a self-attack, so
        // ACTING has to be set before the call.
        r.bat.ACTING = c.acting;
        const XYZTRIPLE p = ATTACK_PLACEMENT_OVER_TARGET(atk, c.target, r.bat, r.bslot);
        EXPECT_EQ(p.X, c.want.X) << c.what;
        EXPECT_EQ(p.Y, c.want.Y) << c.what;
        EXPECT_EQ(p.Z, c.want.Z) << c.what;
    }
    SETPREFBIT(PREF_OLD_POSITIONING, NO);
    // A projectile leaves half the attacker's width toward its foes.
    ATTACKDATA cast;
    cast.ATTACKER_ANIM = ATKRANIMCAST;
    r.bat.ACTING = 4;
    // The enemy's projectile starts to the right of its placement at 32, by half of 34. The hero's
    // starts to the left of 211, which already includes the shift of 20 for a hero placed over
    // itself, by half of 32.
    EXPECT_EQ(PROJECTILE_START_POSITION(cast, 4, r.bat, r.bslot).X, 32 + 17);
    r.bat.ACTING = 0;
    EXPECT_EQ(PROJECTILE_START_POSITION(cast, 0, r.bat, r.bslot).X, 211 - 16);
}

// Hits: the attack's own plus a draw of RANDINT(extra-hits stat + 1), at
// most 20; a negative stat adds none (mended: it asked RANDINT for a limit
// below 1) and fewer than none are none.
TEST_F(Scripts, TheHitCount) {
    struct Case {
        const char* what;
        int hits, extra;
        bool ignore;
        int want_min, want_max;
    };
    // Two hits with an extra-hits stat of 3 add a draw from 0 to 3, hence 2 to 5. The 25 hits are
    // over the limit before anything is added, so every seed must give 20.
    const Case cases[] = {
        {"25 hits with extra hits", 25, 5, false, 20, 20},
        {"two and up to three more", 2, 3, false, 2, 5},
        {"the extra hits ignored by the preference", 2, 3, true, 2, 2},
        {"a negative extra-hits stat adds none", 3, -4, false, 3, 3},
        {"a negative hit count plays none", -5, 0, false, 0, 0},
    };
    FixtureGame g = slot_game();
    // The null animation gives each hit the same short ending, which makes the hits countable in
    // the script.
    for (size_t n = 0; n < std::size(cases); n++)
        JoinedAttack(g, static_cast<int>(n)).word(atkword::HITS, cases[n].hits).word(atkword::ATTACK_ANIM, ATKANIMNULL);
    open_slot_game(g);
    for (size_t n = 0; n < std::size(cases); n++) {
        const Case& c = cases[n];
        SETPREFBIT(PREF_IGNORE_EXTRA_HITS, c.ignore ? YES : NO);
        std::set<int> seen;
        // The range is judged from what forty fixed seeds produce. With four possible results,
        // that is enough to meet both ends, and the outcome is the same on every run.
        for (int seed = 1; seed <= 40; seed++) {
            Records& r = slot_battle();
            // The stat is changed between setting up the battle and starting the attack, because
            // the number of hits is settled while the script is written.
            r.bslot[0].STAT.CUR.HITS = c.extra;
            RESEED_PRNG(seed);
            start(r, static_cast<int>(n), 0, {4});
            const std::vector<int32_t> w = script();
            // A null-style hit ends with its skip: one a hit.
            int hits = 0;
            // The bound is written as i + 3 < size because size() - 3 would wrap around to a huge
            // number for a script of fewer than three words.
            for (size_t i = 0; i + 3 < w.size(); i++)
                if (w[i] == 25 && w[i + 1] == 6 && w[i + 2] == 24 && w[i + 3] == 22) hits++;
            seen.insert(hits);
            while (STACKPOS() > BSTACKSTART) POPDW();
        }
        // A std::set is sorted, so its first element is the smallest count seen and its last the
        // largest.
        EXPECT_EQ(*seen.begin(), c.want_min) << c.what;
        EXPECT_EQ(*seen.rbegin(), c.want_max) << c.what;
    }
    SETPREFBIT(PREF_IGNORE_EXTRA_HITS, NO);
}

// A ring over twelve targets, twenty hits and a hero's weapon swings: the
// longest script the generator writes fits in BUFFER.
TEST_F(Scripts, TheLongestScriptFitsInTheBuffer) {
    FixtureGame g = slot_game();
    FixtureFormation f;
    // Eight enemies fill every formation slot and, with the four heroes, make the twelve targets 0
    // to 11. They go into formation 1, so formation 0 stays as the slot fixture has it.
    for (int n = 0; n < 8; n++) f.slots[n] = {0, 10 + 20 * n, 50 + 10 * n};
    qeltest::put_formation(g, 1, f);
    // Twenty is the most hits an attack can play. The next line opens the same attack again to
    // widen its targeting, replacing the setting of 0 that put_attack wrote.
    put_attack(g, 0, {ATKRANIMSTRIKE, ATKANIMRING, 20});
    JoinedAttack(g, 0).word(atkword::TARG_CLASS, 3).word(atkword::TARG_SET, 1);
    open_slot_game(g);
    for (int i = 1; i < 4; i++) put_hero(i, "Hero" + std::to_string(i), 50, 50);
    Records& r = loaded(1);
    start(r, 0, 0, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    EXPECT_EQ(r.bat.ANIM_READY, YES);
    const size_t words = script().size();
    // The lower bound shows that the long script was really written; an attack dropped early would
    // pass the upper bound without testing anything.
    EXPECT_GT(words, 10000u);
    EXPECT_LT(words, BUFFER.size()) << "16385 words at the most";
}

// A save or a script may put a hero's hand points anywhere: the swing's
// offsets from the weapon's handles stop at the range's ends, and the
// attack plays to its end.
TEST_F(Scripts, HandPointsAtTheEndsOfTheRangeSwingTheWeapon) {
    FixtureGame g = slot_game();
    put_attack(g, 0, {ATKRANIMSTRIKE, ATKANIMNORMAL});
    open_slot_game(g);
    // One value for each end of the int32 range, since a plain subtraction of the handle could
    // overflow downwards from the first and upwards from the second.
    for (const XYPAIR hand : {XYPAIR{INT32_MIN, INT32_MIN}, XYPAIR{INT32_MAX, INT32_MAX}}) {
        // Both hand points are set, so both positions of the swing are worked out from the extreme
        // value.
        GAM.HERO[0].HAND_POS[0] = GAM.HERO[0].HAND_POS[1] = hand;
        Records& r = slot_battle();
        start(r, 0, 0, {4});
        EXPECT_EQ(r.bat.ANIM_READY, YES) << hand.X;
        EXPECT_LT(play_out(r), 2000) << hand.X;
    }
}

TEST_F(Scripts, AnEndlessInsteadChainPlaysNothing) {
    FixtureGame g = slot_game();
    put_attack(g, 3, {ATKRANIMSTRIKE, ATKANIMNORMAL}, "Fire");
    JoinedAttack fire(g, 3);
    // Attack 3 names itself as its own replacement, so following the chain can never reach an
    // attack that plays.
    qeltest::put_chain(fire, qeltest::ChainKind::instead, {3, 100, 0});
    open_slot_game(g);
    Records& r = slot_battle();
    // Earlier reports are taken away first, because the last check compares the complete list of
    // DEBUG messages.
    take_reports();
    start(r, 3, 0, {4});
    EXPECT_EQ(r.bat.ATK.ID, -1);
    EXPECT_EQ(r.bat.ANIM_READY, NO);
    EXPECT_EQ(STACKPOS(), BSTACKSTART);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"Endless instead-chain loop detected for Fire"});
}

// Dropped before it plays: no script, no caption.
TEST_F(Scripts, AnAttackThatCannotHappenWritesNothing) {
    enum class Why { item_gone, costs_recheck, targets_gone, unknown_style };
    struct Case {
        const char* what;
        Why why;
    };
    const Case cases[] = {
        {"the item it uses is gone", Why::item_gone},
        {"its costs fail their recheck", Why::costs_recheck},
        {"its only target is dead and invisible", Why::targets_gone},
    };
    FixtureGame g = slot_game();
    put_attack(g, 0, {ATKRANIMSTRIKE, ATKANIMNORMAL});
    // The costs and the caption belong to the same attack in all the cases. Its caption would be
    // visible at once if an attack was dropped only after the caption had been set.
    JoinedAttack(g, 0)
        .packed(atkword::CAPTION, "Slash")
        .word(atkword::CAPTION_TIME, 30)
        .word(atkword::MP_COST, 10)
        .bit(atkword::SET_B, atkword::RECHECK_COSTS_AFTER_DELAY);
    open_slot_game(g);
    for (const Case& c : cases) {
        Records& r = slot_battle();
        // The MP are set to 50 for every case, enough for the cost of 10, so only the case about
        // costs can fail on them.
        r.bslot[0].STAT.CUR.MP = 50;
        if (c.why == Why::item_gone) r.bslot[0].CONSUME_ITEM = 7;  // an empty inventory slot
        // One short of the cost.
        if (c.why == Why::costs_recheck) r.bslot[0].STAT.CUR.MP = 9;
        if (c.why == Why::targets_gone) {
            // Being dead and being invisible are set together; the case makes no claim about
            // either one alone.
            r.bslot[4].STAT.CUR.HP = 0;
            r.bslot[4].VIS = NO;
        }
        start(r, 0, 0, {4});
        // A dropped attack shows in four places: the attack's ID is back at -1, no animation is
        // ready, the script stack is empty and the caption is unset.
        EXPECT_EQ(r.bat.ATK.ID, -1) << c.what;
        EXPECT_EQ(r.bat.ANIM_READY, NO) << c.what;
        EXPECT_EQ(STACKPOS(), BSTACKSTART) << c.what;
        EXPECT_EQ(r.bat.CAPTION_TIME, 0) << c.what;
        EXPECT_EQ(r.bat.CAPTION, "") << c.what;
    }
    // Payable, with its target: it plays, captioned.
    Records& r = slot_battle();
    // The counterpart to the cases above: the same attack with nothing in its way. Without it, the
    // checks would also pass if this attack could never play.
    r.bslot[0].STAT.CUR.MP = 50;
    start(r, 0, 0, {4});
    EXPECT_EQ(r.bat.ANIM_READY, YES);
    EXPECT_EQ(r.bat.CAPTION, "Slash");
    EXPECT_EQ(r.bat.CAPTION_TIME, 30);
}

// Caption time 0: shown for the attack's length, 16383 + the delay ticks,
// and ended with the attack.
TEST_F(Scripts, ACaptionForTheAttacksLength) {
    FixtureGame g = slot_game();
    put_attack(g, 0, {ATKRANIMSTRIKE, ATKANIMNORMAL});
    // The time of 0 asks for a caption as long as the attack, and the delay of 4 ticks is added so
    // that waiting does not shorten it: 16383 + 4 = 16387.
    JoinedAttack(g, 0)
        .packed(atkword::CAPTION, "Slash")
        .word(atkword::CAPTION_TIME, 0)
        .word(atkword::CAPTION_DELAY, 4)
        .word(atkword::DAMAGE_MATH, 4);
    open_slot_game(g);
    Records& r = slot_battle();
    start(r, 0, 0, {4});
    EXPECT_EQ(r.bat.CAPTION_TIME, 16383 + 4);
    EXPECT_EQ(r.bat.CAPTION_DELAY, 4);
    // Playing the attack out is what clears the caption. No attack lasts 16387 ticks here, so a
    // time of 0 afterwards means it was ended and did not run down.
    EXPECT_GT(play_out(r), 0);
    EXPECT_EQ(r.bat.CAPTION_TIME, 0);
    EXPECT_EQ(r.bat.CAPTION_DELAY, 0);
}

}  // namespace
}  // namespace battletest
