// Shared by the battle tests: the modal sandbox (the test backend at 320 x
// 200, scripted input, the fake clock), fixture games with battle sprites,
// UI colour n = palette index 100 + n and box style s in 200 + s / 220 + s,
// the battle's records made by hand for the routines that take them, and the
// hooks and play state a battle changes put back afterwards.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "gamedata/fades.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/gfxdata_testing.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "slices/slicetypes_testing.h"
#include "support/battle_records.h"
#include "support/channel_reports.h"
#include "support/fixture_game.h"
#include "support/modal_sandbox.h"
#include "support/scoped_hooks.h"

namespace battletest {

using qeltest::FixtureEnemy;
using qeltest::FixtureFormation;
using qeltest::FixtureGame;
using qeltest::JoinedAttack;
namespace atkword = qeltest::atkword;

// The fixture's sprites: hero battle set 0 (frames in colours 1-8, left
// column 9), small enemy 0 (colour 10, left column 11) and backdrop 0
// (colour 60, left column 92). Palette 0 maps sprite colour i to master i;
// backdrops have no palette.
constexpr int HERO_COLOUR = 1, ENEMY_COLOUR = 10, BACKDROP_COLOUR = 60;
constexpr int HERO_MARK = 9, ENEMY_MARK = 11, BACKDROP_MARK = 92;

// The battle's own records, for the routines that take them by reference.
struct Records {
    BATTLESTATE bat;
    BattleSlots bslot;
    FORMATION formdata;
    HeroDefs st;
    ATTACKDATA attack;  // the attack being animated
    ~Records() {
        if (bat.ROOT_SL) DeleteSlice(bat.ROOT_SL);
        BATTL = nullptr;
    }
};

class BattleTest : public qeltest::ModalScreenTest, public qeltest::ChannelReports {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        saved_vpage_ = VPAGE;
        VPAGE = vis;
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        slicetest::known_ui_colours();
    }
    void TearDown() override {
        records_.reset();
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        TAG.fill(0);
        CLEAR_ATTACK_QUEUE();
        ATKQ.resize(16);
        FATAL = false;
        LASTFORMATION = -1;
        GAM.PAD.IN_BATTLE = NO;
        GAM.NEED_FADE_IN = NO;
        FADESTATE = true;  // a battle ends faded out
        PRESENTSONG = -1;
        GAM.DEBUG_SHOWTAGS = 0;
        VPAGE = saved_vpage_;
    }

    // The fixture's sprites, then the game written and opened, its working
    // copies of enemies and formations made, and the known UI colours; the
    // input schedule starts empty.
    void open(FixtureGame& g) {
        m.input.schedule.clear();  // input left over from an earlier battle of the test
        g.put_graphics();
        std::vector<qeltest::FixtureSpriteSet> enemies = {qeltest::marked_set(0, 34, 34, ENEMY_COLOUR, ENEMY_MARK)};
        enemies.insert(enemies.end(), extra_enemy_sets.begin(), extra_enemy_sets.end());
        qeltest::put_battle_sprites(g, {qeltest::marked_set(0, 32, 40, HERO_COLOUR, HERO_MARK, 8)}, enemies,
                                    {qeltest::marked_set(0, 320, 200, BACKDROP_COLOUR, BACKDROP_MARK)});
        if (g.gen[genLastEnemy] == 0) g.gen[genLastEnemy] = 10;
        if (g.gen[genLastFormation] == 0) g.gen[genLastFormation] = 10;
        game_.open(g);
        MAKEBACKUPS();
        slicetest::known_ui_colours();
    }
    // A hero of definition 0 in a party slot.
    static HEROSTATE& put_hero(int slot, const std::string& name, int hp, int maxhp) {
        HEROSTATE& h = GAM.HERO[slot];
        h = HEROSTATE{};
        h.ID = 0;
        h.NAME = name;
        h.STAT.CUR.HP = hp;
        h.STAT.MAX.HP = maxhp;
        return h;
    }
    // Fresh records with formation form loaded into them as a battle starts.
    Records& loaded(int32_t form) {
        Records& r = records();
        BATTLE_LOADALL(form, r.bat, r.bslot, r.st, r.formdata);
        return r;
    }
    // Fresh battle records with the slices and the state as BATTLE_INIT leaves them.
    Records& records() {
        records_ = std::make_unique<Records>();
        BATTL = &records_->bat;
        BATTLE_INIT(records_->bat, records_->bslot);
        return *records_;
    }
    // A unit for the routines that read only its stats and flags.
    static void unit(BATTLESPRITE& b, int hp, int maxhp, bool vis = true) {
        b.STAT.CUR.HP = hp;
        b.STAT.MAX.HP = maxhp;
        b.VIS = vis ? YES : NO;
    }

    // Small enemy sets 1, 2, ... besides set 0, for the next open().
    std::vector<qeltest::FixtureSpriteSet> extra_enemy_sets;
    // The graphics core's game-data hooks (sprite sets from the game's
    // documents), put back with the colours afterwards.
    qeltest::ColourState colours_;
    qeltest::OpenFixtureGame game_;

  private:
    std::unique_ptr<Records> records_;
    qeltest::ScopedHooks<BattleHooks> battle_{battle_hooks, BattleHooks{}};
    qeltest::ScopedHooks<GameServiceHooks> service_{game_service_hooks};
    qeltest::ScopedHooks<MapScreenHooks> screen_{mapscreen_hooks};
    int32_t saved_vpage_ = 0;
};

}  // namespace battletest
