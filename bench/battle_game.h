// The battle benchmarks' game, written with the tests' fixture toolkit and
// opened over the tests' backend.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "foundation/folders.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "graphics/text.h"
#include "script/plotdata.h"
#include "slices/slices.h"
#include "storage/records.h"
#include "support/battle_records.h"
#include "support/fixture_game.h"
#include "support/test_backend.h"

// A game of its own: hero 0, enemy 0 of the small set 0, formation 0 of
// eight of them, attacks 0-3 (normal ones), the fixture's sprites, opened
// with its working copies made and four heroes in the party. more() adds to
// the game before it is written.
struct BattleGame {
    BenchDir dir;
    qeltest::GraphicsSandbox gfx;
    std::vector<int32_t> font = std::vector<int32_t>(FONT_DATA_WORDS);

    explicit BattleGame(const std::function<void(qeltest::FixtureGame&)>& more = {}) {
        gfx.backend().record_presents = false;
        qeltest::FixtureGame g;
        g.put_graphics();
        qeltest::put_battle_sprites(g, {qeltest::marked_set(0, 32, 40, 1, 9, 8)},
                                    {qeltest::marked_set(0, 34, 34, 10, 11)},
                                    {qeltest::marked_set(0, 320, 200, 60, 92)});
        g.gen[genLastEnemy] = 0;
        g.gen[genLastFormation] = 0;
        g.gen[genLastAttack] = 3;
        qeltest::FixtureEnemy e;
        e.name = "Imp";
        e.pal = 0;
        e.stats = {50, 10, 5, 5, 5, 5, 5, 5, 5, 0, 0, 0};
        e.death_sound = -1;
        qeltest::put_enemy(g, 0, e);
        qeltest::FixtureFormation f;
        for (int n = 0; n < 8; n++) f.slots[n] = {0, 20 + 25 * n, 60 + 10 * (n % 3)};
        f.music = -2;
        qeltest::put_formation(g, 0, f);
        g.record(qeltest::FixtureGame::Def::dt0, 0).chars(0, "Hero").word(23, 40).word(24, 40);
        if (more) more(g);
        const std::string folder = dir.path + "/game";
        g.write_folder(folder);
        std::filesystem::create_directories(dir.path + "/tmp");
        WORKINGDIR = folder;
        GAME = folder + "/fixture";
        TMPDIR = dir.path + "/tmp/";
        CLEAR_BINSIZE_CACHE();
        CLOSE_GENERAL_RELD();
        XBLOAD(GAME + ".gen", GEN, "no .gen");
        install_gamedata_gfx_hooks();
        spriteload_hooks.game = &GAME;
        spriteload_hooks.workingdir = &WORKINGDIR;
        SPRITE_CACHE_FREE();
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        SLICES_INIT();
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        MAKEBACKUPS();
        for (int i = 0; i < 4; i++) {
            HEROSTATE& h = GAM.HERO[i];
            h = HEROSTATE{};
            h.ID = 0;
            h.NAME = "Hero" + std::to_string(i);
            h.STAT.CUR.HP = h.STAT.MAX.HP = 40;
        }
        VPAGE = 0;
        DPAGE = 1;
    }
    ~BattleGame() {
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        SPRITE_CACHE_FREE();
        for (FONT*& fnt : FONTS) FONT_UNLOAD(&fnt);
        WORKINGDIR.clear();
        GAME.clear();
        TMPDIR.clear();
    }
};

// Runs the battle of formation 0 for ticks ticks (a script timer ends it).
inline void run_battle(benchmark::State& state, int ticks) {
    TIMERS[0] = PLOTTIMER{};
    TIMERS[0].COUNT = ticks - 1;
    TIMERS[0].SPEED = 1;
    TIMERS[0].TRIGGER = -1;
    TIMERS[0].FLAGS = 1 | 2;
    if (BATTLE(0)) state.SkipWithError("the battle did not run its ticks");
    if (LASTFORMATION != 0) state.SkipWithError("no battle");
}

// The timer put back, and the time per tick.
inline void per_tick(benchmark::State& state, int ticks) {
    TIMERS[0] = PLOTTIMER{};
    state.counters["per_tick"] =
        benchmark::Counter(ticks, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
