// Shared by the tests of the attack side: the slot fixture (hero 0 at
// (240, 82), 32 x 40, with hand positions (4, 20) and (6, 18) and a weapon
// whose handles are (2, 3) and (5, 6); enemies 4 and 5, 34 x 34, at
// (40, 100) and (80, 90)), attack sprites of 50 x 50 in three frames, the
// script's words read back from the stack, and ticks played as the battle
// loop plays them. Sounds are recorded at the audio front end.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "battle_testing.h"
#include "foundation/array.h"
#include "game/menustack.h"
#include "support/scoped_hooks.h"

namespace battletest {

constexpr int ATTACK_COLOUR = 12, WEAPON_COLOUR = 14;  // of the 16 sprite colours
constexpr XYPAIR HERO_AT{240, 82}, ENEMY4_AT{40, 100}, ENEMY5_AT{80, 90};
constexpr XYPAIR HAND0{4, 20}, HAND1{6, 18}, HANDLE0{2, 3}, HANDLE1{5, 6};

class AttackTest : public BattleTest {
  protected:
    void SetUp() override {
        BattleTest::SetUp();
        sounds().clear();
        while (STACKPOS() > 0) POPDW();
    }
    void TearDown() override {
        while (STACKPOS() > 0) POPDW();
        for (int32_t w : {genNumElements, genDamageCap, genDefaultCounterProvoke, genHeroWeakHP, genEnemyWeakHP})
            GEN[w] = 0;
        BattleTest::TearDown();
    }

    // The fixture's game before the test adds its attacks: enemy 0 "Imp"
    // (HP 100) twice in formation 0, item 0 a weapon with the fixture's
    // handles, the attack and weapon sprites. The counterattack default is 1
    // (always), as the upgrader leaves it.
    static FixtureGame slot_game() {
        FixtureGame g;
        FixtureEnemy e;
        e.name = "Imp";
        e.pal = 0;
        e.stats[0] = 100;
        qeltest::put_enemy(g, 0, e);
        FixtureFormation f;
        f.slots[0] = {0, ENEMY4_AT.X, ENEMY4_AT.Y};
        f.slots[1] = {0, ENEMY5_AT.X, ENEMY5_AT.Y};
        f.music = -2;
        qeltest::put_formation(g, 0, f);
        g.record(FixtureGame::Def::itm, 0)
            .word(78, HANDLE1.X)
            .word(79, HANDLE1.Y)
            .word(80, HANDLE0.X)
            .word(81, HANDLE0.Y);
        qeltest::put_attack_sprites(g, {qeltest::marked_set(0, 50, 50, ATTACK_COLOUR, ATTACK_COLOUR, 3)},
                                    {qeltest::marked_set(0, 24, 24, WEAPON_COLOUR, WEAPON_COLOUR, 2)});
        g.gen[genDefaultCounterProvoke] = 1;
        g.gen[genNumElements] = 16;
        return g;
    }
    // Opens the game; hero 0 "Ava" (HP 100) holds the weapon.
    void open_slot_game(FixtureGame& g) {
        if (g.gen[genLastAttack] == 0) g.gen[genLastAttack] = 40;
        if (g.gen[genLastItem] == 0) g.gen[genLastItem] = 5;
        open(g);
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float volume) { sounds().push_back({num, volume}); };
        HEROSTATE& h = put_hero(0, "Ava", 100, 100);
        h.HAND_POS[0] = HAND0;
        h.HAND_POS[1] = HAND1;
        h.EQUIP[0].ID = 0;
        h.WEP_PIC = 0;
        h.WEP_PAL = -1;
    }
    // The battle loaded from formation 0, every meter at 0 and nothing ready.
    Records& slot_battle() {
        SETPREFBIT(22, YES);
        Records& r = loaded(0);
        SETPREFBIT(22, NO);
        r.bslot[0].POS(HERO_AT);
        r.bslot[0].BASEPOS = HERO_AT;
        return r;
    }
    // Starts attack n by slot who against targs as the queue would, and
    // generates its script.
    static void start(Records& r, int32_t n, int32_t who, std::vector<int32_t> targs) {
        r.bat.ATK.ID = n;
        r.bat.ACTING = who;
        r.bat.ANIM_T.fill(-1);
        for (size_t i = 0; i < targs.size(); i++) r.bat.ANIM_T[i] = targs[i];
        r.bat.ANIM_READY = NO;
        GENERATE_ATKSCRIPT(r.attack, r.bat, r.bslot, r.bat.ANIM_T);
    }
    // The words of the script now on the stack, in the order the playback
    // takes them, left in place.
    static std::vector<int32_t> script() {
        std::vector<int32_t> words;
        for (int32_t at = -1; STACKPOS() + at >= BSTACKSTART; at--) words.push_back(READSTACKDW(at));
        return words;
    }
    // One tick of the attack as the battle loop runs it: the playback while
    // an attack plays, then the slots' animation.
    static void tick(Records& r) {
        r.bat.TOG = 1 - r.bat.TOG;
        if (r.bat.ATK.ID >= 0 && r.bat.ANIM_READY != NO) BATTLE_ATTACK_ANIM_PLAYBACK(r.attack, r.bat, r.bslot, r.formdata);
        BATTLE_ANIMATE(r.bat, r.bslot);
        r.bat.TICKS++;
    }
    // Ticks until the attack ends (at most limit).
    static int play_out(Records& r, int limit = 2000) {
        int n = 0;
        while (r.bat.ATK.ID >= 0 && n < limit) {
            tick(r);
            n++;
        }
        return n;
    }

    struct Sound {
        int32_t num;
        float volume;
    };
    static std::vector<Sound>& sounds() {
        static std::vector<Sound> s;
        return s;
    }

  private:
    qeltest::ScopedHooks<AudiofileHooks> audio_{audiofile_hooks};
};

}  // namespace battletest
