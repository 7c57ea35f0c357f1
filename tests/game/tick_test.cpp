// One tick of map mode in-process: the scripts' requests, the leader's steps
// from held keys, a load asked while paused and the party's death, with the
// later modules' seams replaced by fakes that record their calls, scripted
// input and the fake clock.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/array.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "script/plotdata.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "gamedata/gamedata_testing.h"
#include "savegame_testing.h"
#include "support/modal_sandbox.h"
#include "support/reload_writer.h"

namespace {

using namespace qeltest;

constexpr int SC_UP = 72, SC_RIGHT = 77, SC_SPACE = 57, SC_ENTER = 28;

class OneTick : public ModalScreenTest {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        saved_map_ = mapmode_hooks;
        saved_service_ = game_service_hooks;
        saved_battle_ = battle_hooks;
        SCRIPTING_INIT();
        calls_.clear();
        menu_key_ = false;
        GEN.fill(0);
        GAM.WANT = SCRIPTWANTSIGNALS{};
        GAM.QUIT = NO;
        GAM.PAUSED = NO;
        HEROW[0] = HEROWALKABOUT{};
        VSTATE = decltype(VSTATE){};
        FATAL = false;
        saved_dpage_ = DPAGE;
        saved_vpage_ = VPAGE;
        VPAGE = vis;
        DPAGE = ALLOCATEPAGE();
        own_dpage_ = DPAGE;
        MapModeHooks& h = mapmode_hooks;
        h.loadsay = [](int32_t box) { record("LOADSAY(" + std::to_string(box) + ")"); };
        h.usedoor = [](int32_t door, bool fade) {
            record("USEDOOR(" + std::to_string(door) + (fade ? ", YES)" : ", NO)"));
        };
        h.prepare_map = [](bool afterbat, bool afterload) {
            record(std::string("PREPARE_MAP(") + (afterbat ? "YES" : "NO") + ", " + (afterload ? "YES" : "NO") + ")");
        };
        h.usenpc = [](int32_t cause, int32_t npc) {
            record("USENPC(" + std::to_string(cause) + ", " + std::to_string(npc) + ")");
        };
        h.resetgame = [] { record("RESETGAME"); };
        h.initgamedefaults = [] { record("INITGAMEDEFAULTS"); };
        h.doloadgame = [](int32_t slot, const std::string&) { record("DOLOADGAME(" + std::to_string(slot) + ")"); };
        h.displayall = [] { record("DISPLAYALL"); };
        h.find_useable_npc = [] { return 7; };
        h.user_triggered_main_menu = [] { return menu_key_; };
        h.add_menu = [](int32_t record_, bool) { record("ADD_MENU(" + std::to_string(record_) + ")"); };
        // No game is open, so every formation is empty and won at once by a
        // living hero; the victory says which one was fought.
        GAM.HERO[0].ID = 0;
        GAM.HERO[0].STAT.CUR.HP = GAM.HERO[0].STAT.MAX.HP = 10;
        battle_hooks.trigger_victory = [](BATTLESTATE& bat, BattleSlots&) {
            record("BATTLE(" + std::to_string(LASTFORMATION) + ")");
            bat.VIC.STATE = VICEXITDELAY;
        };
    }
    void TearDown() override {
        mapmode_hooks = saved_map_;
        game_service_hooks = saved_service_;
        battle_hooks = saved_battle_;
        GAM.HERO[0] = HEROSTATE{};
        // What a battle leaves: the last formation and a faded-out screen.
        LASTFORMATION = -1;
        FADESTATE = true;
        FREEPAGE(own_dpage_);
        DPAGE = saved_dpage_;
        VPAGE = saved_vpage_;
        GAM.WANT = SCRIPTWANTSIGNALS{};
        GAM.QUIT = NO;
        GAM.PAUSED = NO;
        HEROW[0] = HEROWALKABOUT{};
        FATAL = false;
        DEQUEUE_SCRIPTS();
        GEN.fill(0);
    }
    static void record(const std::string& call) { calls_.push_back(call); }
    // The calls other than the frame's drawing.
    static std::vector<std::string> calls() {
        std::vector<std::string> out;
        for (const std::string& c : calls_)
            if (c != "DISPLAYALL") out.push_back(c);
        return out;
    }

    static inline std::vector<std::string> calls_;
    static inline bool menu_key_ = false;
    MapModeHooks saved_map_;
    GameServiceHooks saved_service_;
    BattleHooks saved_battle_;
    int32_t saved_dpage_ = 1, saved_vpage_ = 0, own_dpage_ = 0;
};

TEST_F(OneTick, EveryRequestOfTheScriptsIsCarriedOutInOrderAndCleared) {
    for (int round = 0; round < 20; round++) {
        calls_.clear();
        GAM.WANT.BOX = 3;
        GAM.WANT.DOOR = 2;
        GAM.WANT.BATTLE = 5;
        GAM.WANT.TELEPORT = YES;
        GAM.WANT.USENPC = 4;
        m.quiet(1);  // the battle's input flush
        ACT_ON_WANTS();
        ASSERT_EQ(calls(), (std::vector<std::string>{"LOADSAY(3)", "USEDOOR(1, NO)", "BATTLE(4)",
                                                     "PREPARE_MAP(YES, NO)", "PREPARE_MAP(NO, NO)", "USENPC(2, 3)"}));
        EXPECT_EQ(GAM.WANT.BOX, 0);
        EXPECT_EQ(GAM.WANT.DOOR, 0);
        EXPECT_EQ(GAM.WANT.BATTLE, 0);
        EXPECT_EQ(GAM.WANT.TELEPORT, NO);
        EXPECT_EQ(GAM.WANT.USENPC, 0);
        EXPECT_EQ(GAM.WONBATTLE, YES);
        EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
        EXPECT_LE(GAM.RANDOM_BATTLE_COUNTDOWN, 159);
    }
}

TEST_F(OneTick, ALoadAskedWhilePausedStillResetsAndLoadsAndTheFrameIsDrawn) {
    GAM.PAUSED = YES;
    GAM.WANT.LOADGAME = 3;
    m.quiet(2);
    EXPECT_EQ(ONE_TICK(), TickEnd::GO_ON);
    EXPECT_EQ(calls_, (std::vector<std::string>{"RESETGAME", "INITGAMEDEFAULTS", "DOLOADGAME(2)", "DISPLAYALL"}));
    EXPECT_NE(m.log.log().find("  Loadgame requested; resetgame"), std::string::npos);
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    // Paused, the queued fade-in waits.
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    GAM.NEED_FADE_IN = NO;
}

TEST_F(OneTick, HeldDirectionsStartAStepAndKeepUseAndTheMenuAway) {
    // Up and right held: the first in the table's order, up, wins.
    m.tick({}, {SC_UP, SC_RIGHT});
    ONE_TICK();
    EXPECT_EQ(HEROW[0].YGO, 20);
    EXPECT_EQ(HEROW[0].XGO, 0);
    EXPECT_EQ(CATS[0].D, 0);

    // Use while a direction is held: no NPC is used.
    HEROW[0] = HEROWALKABOUT{};
    calls_.clear();
    m.tick({SC_SPACE}, {SC_RIGHT});
    ONE_TICK();
    EXPECT_EQ(calls(), std::vector<std::string>{});
    // Use alone uses the NPC ahead.
    HEROW[0] = HEROWALKABOUT{};
    m.tick({SC_SPACE});
    ONE_TICK();
    EXPECT_EQ(calls(), std::vector<std::string>{"USENPC(0, 7)"});

    // The menu key while the leader is mid-step does nothing; standing, it opens menu 0.
    calls_.clear();
    menu_key_ = true;
    HEROW[0].XGO = 5;
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(calls(), std::vector<std::string>{});
    HEROW[0].XGO = 0;
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(calls(), std::vector<std::string>{"ADD_MENU(0)"});
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(OneTick, DeathWithoutAGameOverScriptFadesOutAndQuits) {
    FATAL = true;
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(GAM.QUIT, YES);
    const RGBcolor want = MASTER[UILOOK[45]];
    const RGBcolor got = m.backend().palettes.back()[0];
    EXPECT_EQ(got.r, want.r);
    EXPECT_EQ(got.g, want.g);
    EXPECT_EQ(got.b, want.b);
}

TEST_F(OneTick, TheMenuKeyRunsTheGamesEscScriptInsteadOfMenu0) {
    menu_key_ = true;
    GEN[genEscMenuScript] = 9;
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(calls(), std::vector<std::string>{});
    ASSERT_EQ(array_length(MAINFIBREGROUP), 1);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, 9);
}

TEST_F(OneTick, DeathWithAGameOverScriptTriggersItAndPlaysOn) {
    GEN[genGameoverScript] = 12;
    FATAL = true;
    m.quiet(1);
    EXPECT_EQ(ONE_TICK(), TickEnd::GO_ON);
    EXPECT_FALSE(FATAL);
    EXPECT_EQ(GAM.QUIT, NO);
    ASSERT_EQ(array_length(MAINFIBREGROUP), 1);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, 12);
    EXPECT_EQ(MAINFIBREGROUP[0]->SCRIPTTYPE, "death");
}

TEST_F(OneTick, BlockingMenusStopTheLeaderAndTheScriptsAndCountOnlyTheirTimers) {
    debugger_hooks.menus_allow_gameplay = [] { return false; };
    TIMERS[1] = {.COUNT = 5, .SPEED = 18, .TRIGGER = -1, .FLAGS = 0};  // counts in play only
    TIMERS[2] = {.COUNT = 5, .SPEED = 18, .TRIGGER = -1, .FLAGS = 4};  // also under blocking menus
    m.tick({SC_SPACE}, {SC_UP});
    ONE_TICK();
    debugger_hooks.menus_allow_gameplay = nullptr;
    EXPECT_EQ(HEROW[0].YGO, 0);
    EXPECT_EQ(calls(), std::vector<std::string>{});
    EXPECT_EQ(TIMERS[1].TICKS, 0);
    EXPECT_EQ(TIMERS[2].TICKS, 1);
    TIMERS[1] = TIMERS[2] = PLOTTIMER{};
}

TEST_F(OneTick, QuittingLeavesOrReturnsToTheLoadMenuByThePreferenceBits) {
    struct Case {
        bool bit11, bit12;
        int used_slots;
        TickEnd want;
    };
    const Case cases[] = {
        {true, true, 1, TickEnd::LEAVE},             // quit always leaves
        {true, false, 1, TickEnd::NEW_PLAYTHROUGH},  // a saved game to load: the load menu
        {true, false, 0, TickEnd::LEAVE},            // nothing to load
        {false, true, 0, TickEnd::NEW_PLAYTHROUGH},  // the title screen again
    };
    for (const Case& c : cases) {
        SETPREFBIT(11, c.bit11 ? YES : NO);
        SETPREFBIT(12, c.bit12 ? YES : NO);
        savetest::SaveFolder saves;
        if (c.used_slots > 0) write_reload(saves.slot(0), ReloadNode("rsav").add(ReloadNode("ver").integer(3)));
        GAM.QUIT = YES;
        m.quiet(1);
        EXPECT_EQ(ONE_TICK(), c.want) << c.bit11 << c.bit12 << c.used_slots;
        GAM.QUIT = NO;
    }
}


TEST_F(OneTick, QueuedMusicPlaysAtTheEndOfTheNextTickUnlessASongIntervenes) {
    PRESENTSONG = 5;
    QUEUE_MUSIC_CHANGE(-1);  // in tick n
    m.quiet(2);
    ONE_TICK();
    EXPECT_EQ(PRESENTSONG, 5);
    ONE_TICK();  // n + 1
    EXPECT_EQ(PRESENTSONG, -1);

    PRESENTSONG = 5;
    QUEUE_MUSIC_CHANGE(-1);
    m.quiet(2);
    ONE_TICK();
    WRAPPEDSONG(5);  // a script plays a song directly
    ONE_TICK();
    EXPECT_EQ(PRESENTSONG, 5);
    PRESENTSONG = -1;
}

TEST_F(OneTick, TheFadeInAfterABattleComesAtTheEndOfTheSecondTickAfter) {
    const auto saved = interpreter_hooks.act_on_wants;
    interpreter_hooks.act_on_wants = ACT_ON_WANTS;
    GAM.WANT.BATTLE = 5;
    // The tick; the battle's start, its two ticks, its fade-in's flush and
    // its end; the flush after it.
    m.quiet(7);
    ONE_TICK();
    EXPECT_EQ(calls(), (std::vector<std::string>{"BATTLE(4)", "PREPARE_MAP(YES, NO)"}));
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    m.quiet(2);  // the tick and the fade-in's flush
    ONE_TICK();
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
    EXPECT_EQ(m.overruns(), 0);
    interpreter_hooks.act_on_wants = saved;
}


// A new play-through without title or load menu (preference bits 11 and 12)
// over a fixture game: the new-game script gets the scripts' arguments.
TEST_F(OneTick, ANewGameHandsTheScriptsArgumentsToTheNewGameScript) {
    FixtureGame g;
    g.put_graphics();
    g.gen[101] |= (1 << 11) | (1 << 12);
    g.gen[genNewGameScript] = 9;
    OpenFixtureGame game(g);
    GAM.WANT.SCRIPT_ARGS = {7, 8};
    m.quiet(1);
    ASSERT_TRUE(PLAYTHROUGH_START());
    EXPECT_TRUE(GAM.WANT.SCRIPT_ARGS.empty());
    ASSERT_EQ(array_length(MAINFIBREGROUP), 1);
    const SCRIPTFIBRE& f = *MAINFIBREGROUP[0];
    EXPECT_EQ(f.ID, 9);
    EXPECT_EQ(f.SCRIPTTYPE, "newgame");
    ASSERT_EQ(f.ARGC, 2);
    EXPECT_EQ(f.ARGS[0], 7);
    EXPECT_EQ(f.ARGS[1], 8);
    EXPECT_EQ(calls(), (std::vector<std::string>{"INITGAMEDEFAULTS", "PREPARE_MAP(NO, NO)"}));
}


// With the title and the load menu on and a saved game, a key at the title
// opens the load menu once; its NEW GAME starts a new game.
TEST_F(OneTick, AKeyAtTheTitleOpensTheLoadMenuOnce) {
    FixtureGame g;
    g.put_graphics();
    OpenFixtureGame game(g);
    savetest::SaveFolder saves;
    write_reload(saves.slot(0), ReloadNode("rsav").add(ReloadNode("ver").integer(3)));
    m.quiet(2);          // the title's flush; its first frame waits for the fade-in
    m.quiet(1);          // the fade-in's flush
    m.tick({SC_SPACE});  // the key
    m.quiet(1);          // the picker's first reading
    m.tick({SC_UP});     // from slot 0 to NEW GAME
    m.tick({SC_ENTER});
    m.quiet(1);          // the new game's flush
    ASSERT_TRUE(PLAYTHROUGH_START());
    EXPECT_TRUE(m.input.schedule.empty());
    EXPECT_EQ(m.overruns(), 0);
}

}  // namespace
