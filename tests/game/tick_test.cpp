// One tick of map mode in-process over a fixture game's two maps: the
// scripts' requests, the leader's steps from held keys, a load asked while
// paused and the party's death, with scripted input and the fake clock. The
// battle and the save games are stand-ins still, whose fakes note what the
// tick left at their call; everything else is the real map mode, seen in
// what it changes and the scripts it queues.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "backends/gfx_sdl.h"
#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/cmdline.h"
#include "foundation/errors.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/mapseams.h"
#include "gamedata/npcs.h"
#include "gamedata/tilesets.h"
#include "graphics/allmodex.h"
#include "script/plotdata.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "slices/slices.h"
#include "ui/embedcodes.h"
#include "ui/menus.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"
#include "gamedata/gamedata_testing.h"
#include "savegame_testing.h"
#include "support/modal_sandbox.h"
#include "support/scoped_hooks.h"
#include "walking_testing.h"
#include "battle_probe.h"
#include "support/reload_writer.h"

namespace {

using namespace qeltest;

constexpr int SC_UP = 72, SC_RIGHT = 77, SC_SPACE = 57, SC_ESC = 1, SC_ENTER = 28;

// Scripts the maps and NPCs run, by what queues them.
constexpr int16_t TOWN_AUTORUN = 31, CAVE_AUTORUN = 32, CAVE_AFTERBATTLE = 34, CAVE_NPC_SCRIPT = 35,
                  TOWN_AFTERBATTLE = 36, CAT_SCRIPT = 40;

class OneTick : public ModalScreenTest {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        SCRIPTING_INIT();
        DEQUEUE_SCRIPTS();
        calls_.clear();
        GEN.fill(0);
        GAM.WANT = SCRIPTWANTSIGNALS{};
        GAM.QUIT = NO;
        GAM.PAUSED = NO;
        HEROW[0] = HEROWALKABOUT{};
        VSTATE = decltype(VSTATE){};
        CLEANUP_TEXT_BOX();
        FATAL = false;
        saved_dpage_ = DPAGE;
        saved_vpage_ = VPAGE;
        VPAGE = vis;
        DPAGE = ALLOCATEPAGE();
        own_dpage_ = DPAGE;
        // The fixture games hold no formations, so every formation is empty
        // and won at once by a living hero; the victory notes which one was
        // fought, and where.
        GAM.HERO[0].ID = 0;
        GAM.HERO[0].STAT.CUR.HP = GAM.HERO[0].STAT.MAX.HP = 10;
        GAM.HERO[0].EXP_NEXT = 1000000;  // no level from the victory's share of nothing
        battletest::probe_each_tick([](BATTLESTATE& bat, BattleSlots&) {
            if (bat.VIC.STATE != VICGOLDEXP) return;
            record("BATTLE(" + std::to_string(LASTFORMATION) + ") box " + std::to_string(TXT.ID) + " on map " +
                   std::to_string(GAM.MAP.ID));
            NPC[3].DIR = 1;  // a mark the map's NPCs lose when they are loaded again
        });
    }
    void TearDown() override {
        CLEANUP_TEXT_BOX();
        while (TOPMENU >= 0) REMOVE_MENU(TOPMENU, false);
        if (game_) {
            CLEANUP_GAME_SLICES();
            UNLOADMAPTILESETS(TILESETS);
            CLEANNPCL(NPC);
            MENU_SET = MENUSET{};
            game_.reset();
        }
        // What a battle leaves: the last formation and a faded-out screen.
        LASTFORMATION = -1;
        FADESTATE = true;
        FREEPAGE(own_dpage_);
        DPAGE = saved_dpage_;
        VPAGE = saved_vpage_;
        GAM.WANT = SCRIPTWANTSIGNALS{};
        GAM.QUIT = NO;
        GAM.PAUSED = NO;
        GAM.DEBUG_SHOWTAGS = 0;
        GAM.MAP = MAPMODESTATE{};
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (HEROWALKABOUT& w : HEROW) w = HEROWALKABOUT{};
        for (CATERPILLARHISTORY& c : CATS) c = CATERPILLARHISTORY{};
        TAG.fill(0);
        ONETIME.fill(0);
        FATAL = false;
        DEQUEUE_SCRIPTS();
        GEN.fill(0);
    }
    static void record(const std::string& call) { calls_.push_back(call); }

    // The town (map 0) and the cave (map 1) joined by door 0 of each; door 1
    // of the town leads to the cave too. The cave's NPC 3 has a script of its
    // own; the town's ambient music is left alone.
    static FixtureGame two_map_game() {
        FixtureGame g = walktest::box_game();
        std::vector<FixtureMap> maps = two_maps_joined_by_a_door();
        FixtureMap& town = maps[0];
        FixtureMap& cave = maps[1];
        town.gmap[1] = -1;
        town.gmap[7] = TOWN_AUTORUN;
        town.gmap[12] = TOWN_AFTERBATTLE;
        town.links[1] = {1, 0, 1, 0, 0};
        cave.gmap[1] = -1;
        cave.gmap[7] = CAVE_AUTORUN;
        cave.gmap[12] = CAVE_AFTERBATTLE;
        cave.npc_defs[0][12] = CAVE_NPC_SCRIPT;
        cave.npcs = {{3, 2, 2, 1, 2, 0}};
        put_maps(g, maps);
        g.put(g.lump_name("til"), std::vector<uint8_t>(5 * 64000, 0));  // tilesets 0..4
        walktest::say_box(g, 3, {"Three"});
        g.record(FixtureGame::Def::menus, 0).packed(0, "Main");
        return g;
    }
    // Opens g and enters its map 0 as a new game does; the scripts that
    // queues are dropped.
    void start_on_map(const FixtureGame& g = two_map_game()) {
        if (game_) {
            CLEANUP_GAME_SLICES();
            UNLOADMAPTILESETS(TILESETS);
            game_.reset();  // closes its game before the next one opens
        }
        game_ = std::make_unique<OpenFixtureGame>(g);
        MENU_SET = {game_->file("menus.bin"), game_->file("menuitem.bin")};
        SETUPGAMESLICES();
        GAM.MAP = MAPMODESTATE{};
        GAM.MAP.LASTMAP = -1;
        GAM.MAP.ID = 0;
        PREPARE_MAP(false, false);
        DEQUEUE_SCRIPTS();
    }
    // The ids of the queued scripts, oldest first; the queue is emptied.
    static std::vector<int32_t> queued() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < array_length(MAINFIBREGROUP); i++) out.push_back(MAINFIBREGROUP[i]->ID);
        DEQUEUE_SCRIPTS();
        return out;
    }
    // The leader on tile (x, y) facing dir, standing.
    static void leader_at(int32_t x, int32_t y, int32_t dir) {
        CATS[0].X = x * 20;
        CATS[0].Y = y * 20;
        CATS[0].D = dir;
        HEROW[0].XGO = HEROW[0].YGO = 0;
    }

    static inline std::vector<std::string> calls_;
    std::unique_ptr<OpenFixtureGame> game_;
    ScopedHooks<GameServiceHooks> services_{game_service_hooks};
    ScopedHooks<MapScreenHooks> screen_{mapscreen_hooks};
    ScopedHooks<DebuggerHooks> debugger_{debugger_hooks};
    int32_t saved_dpage_ = 1, saved_vpage_ = 0, own_dpage_ = 0;
};

TEST_F(OneTick, EveryRequestOfTheScriptsIsCarriedOutInOrderAndCleared) {
    start_on_map();
    for (int round = 0; round < 20; round++) {
        SCOPED_TRACE("round " + std::to_string(round));
        GAM.MAP.ID = 0;
        PREPARE_MAP(false, false);
        DEQUEUE_SCRIPTS();
        CLEANUP_TEXT_BOX();
        calls_.clear();
        GAM.WANT.BOX = 3;
        GAM.WANT.DOOR = 2;
        GAM.WANT.BATTLE = 5;
        GAM.WANT.TELEPORT = YES;
        GAM.WANT.USENPC = 4;
        m.quiet(1);  // the battle's input flush
        ACT_ON_WANTS();
        // Box 3, then door 1 to the cave (its autorun script), then the
        // battle; the cave prepared after it (its after-battle script), then
        // again for the teleport (its autorun script, its NPCs loaded
        // afresh), then the use of its NPC 3 by a script.
        ASSERT_EQ(calls_, std::vector<std::string>{"BATTLE(4) box 3 on map 1"});
        EXPECT_EQ(queued(), (std::vector<int32_t>{CAVE_AUTORUN, CAVE_AFTERBATTLE, CAVE_AUTORUN, CAVE_NPC_SCRIPT}));
        EXPECT_EQ(NPC[3].DIR, 2) << "loaded again after the battle";
        EXPECT_EQ(TXT.ID, 3);
        EXPECT_EQ(GAM.MAP.ID, 1);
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
    FixtureGame g = two_map_game();
    g.gen[genStartingMoney] = 55;
    start_on_map(g);
    // Slot 2 holds a game with 12 gold pieces.
    savetest::SaveFolder saves;
    GOLD = 12;
    ASSERT_TRUE(SAVEGAME(2));
    GOLD = 77;
    GAM.PAUSED = YES;
    GAM.WANT.LOADGAME = 3;
    m.quiet(2);
    const size_t frames = m.backend().presents.size();
    EXPECT_EQ(ONE_TICK(), TickEnd::GO_ON);
    EXPECT_EQ(GOLD, 12) << "slot 2 loaded";
    EXPECT_EQ(GAM.QUIT, NO);
    EXPECT_EQ(m.backend().presents.size(), frames + 1) << "the frame is drawn";
    EXPECT_NE(m.log.log().find("  Loadgame requested; resetgame"), std::string::npos);
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    // Paused, the queued fade-in waits.
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    GAM.NEED_FADE_IN = NO;
}

TEST_F(OneTick, HeldDirectionsStartAStepAndKeepUseAndTheMenuAway) {
    start_on_map();
    leader_at(5, 5, 2);
    HEROW[0].SPEED = 4;
    // Up and right held: the first in the table's order, up, wins; the step
    // starts at once (4 of its 20 pixels).
    m.tick({}, {SC_UP, SC_RIGHT});
    ONE_TICK();
    EXPECT_EQ(HEROW[0].YGO, 16);
    EXPECT_EQ(HEROW[0].XGO, 0);
    EXPECT_EQ(CATS[0].D, 0);

    // The cat (the town's NPC definition 1, whose script is 40) ahead of the
    // leader, who faces it.
    const auto cat_ahead = [] {
        leader_at(5, 5, 0);
        CLEANNPCINST(NPC[7]);
        NPC[7].ID = 2;
        NPC[7].X = 5 * 20;
        NPC[7].Y = 4 * 20;
    };
    // Use while a direction is held: no NPC is used.
    cat_ahead();
    m.tick({SC_SPACE}, {SC_RIGHT});
    ONE_TICK();
    EXPECT_TRUE(queued().empty());
    // Use alone uses the NPC ahead.
    cat_ahead();
    m.tick({SC_SPACE});
    ONE_TICK();
    ASSERT_EQ(array_length(MAINFIBREGROUP), 1);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, CAT_SCRIPT);
    EXPECT_EQ(MAINFIBREGROUP[0]->ARGS[1], -8) << "NPC 7";
    DEQUEUE_SCRIPTS();

    // The menu key while the leader is mid-step does nothing; standing, it opens menu 0.
    leader_at(5, 5, 0);
    HEROW[0].SPEED = 0;  // held mid-step
    HEROW[0].XGO = 5;
    m.tick({SC_ESC});
    ONE_TICK();
    EXPECT_EQ(TOPMENU, -1);
    leader_at(5, 5, 0);
    m.tick({SC_ESC});
    ONE_TICK();
    ASSERT_EQ(TOPMENU, 0);
    EXPECT_EQ(MENUS[0]->RECORD, 0);
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(OneTick, DeathWithoutAGameOverScriptFadesOutAndQuits) {
    start_on_map();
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
    start_on_map();
    GEN[genEscMenuScript] = 9;
    m.tick({SC_ESC});
    ONE_TICK();
    EXPECT_EQ(TOPMENU, -1);
    EXPECT_EQ(queued(), std::vector<int32_t>{9});
}

TEST_F(OneTick, DeathWithAGameOverScriptTriggersItAndPlaysOn) {
    start_on_map();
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
    start_on_map();
    leader_at(5, 5, 0);
    NPC[7].ID = 2;  // the cat ahead: a use would queue its script
    NPC[7].X = 5 * 20;
    NPC[7].Y = 4 * 20;
    ADD_MENU(-1, false);
    MENUS[TOPMENU]->ALLOW_GAMEPLAY = NO;
    TIMERS[1] = {.COUNT = 5, .SPEED = 18, .TRIGGER = -1, .FLAGS = 0};  // counts in play only
    TIMERS[2] = {.COUNT = 5, .SPEED = 18, .TRIGGER = -1, .FLAGS = 4};  // also under blocking menus
    m.tick({SC_SPACE}, {SC_UP});
    ONE_TICK();
    EXPECT_EQ(HEROW[0].YGO, 0);
    EXPECT_TRUE(queued().empty());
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
        // The bits are the game's: quitting resets the play state from it.
        FixtureGame g = two_map_game();
        g.gen[101] = static_cast<int16_t>((c.bit11 ? 1 << 11 : 0) | (c.bit12 ? 1 << 12 : 0));
        start_on_map(g);
        savetest::SaveFolder saves;
        if (c.used_slots > 0) write_reload(saves.slot(0), ReloadNode("rsav").add(ReloadNode("ver").integer(3)));
        GAM.QUIT = YES;
        m.quiet(1);
        EXPECT_EQ(ONE_TICK(), c.want) << c.bit11 << c.bit12 << c.used_slots;
        GAM.QUIT = NO;
    }
}


TEST_F(OneTick, QueuedMusicPlaysAtTheEndOfTheNextTickUnlessASongIntervenes) {
    start_on_map();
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
    start_on_map();
    ScopedHooks<InterpreterHooks> saved{interpreter_hooks};
    interpreter_hooks.act_on_wants = ACT_ON_WANTS;
    GAM.WANT.BATTLE = 5;
    // The tick; the battle's start, its first tick and its fade-in's flush,
    // the victory's four empty pages, the tick that ends it and its end; the
    // flush after it.
    m.quiet(11);
    ONE_TICK();
    // The battle, then the town prepared again after it.
    EXPECT_EQ(calls_, std::vector<std::string>{"BATTLE(4) box -1 on map 0"});  // no box open
    EXPECT_EQ(queued(), std::vector<int32_t>{TOWN_AFTERBATTLE});
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    m.quiet(2);  // the tick and the fade-in's flush
    ONE_TICK();
    EXPECT_EQ(GAM.NEED_FADE_IN, NO);
    EXPECT_EQ(m.overruns(), 0);
}


TEST_F(OneTick, TheSlicesOfTheMapsTreeMoveTickByTick) {
    start_on_map();
    Slice* sl = NewSliceOfType(slRectangle, SLICETABLE.SCRIPTSPRITE, 0);
    sl->X = 10;
    sl->Y = 20;
    sl->Velocity = {3, -2};
    sl->VelTicks = {-1, 2};  // x for ever, y for two ticks
    const XYPAIR want[] = {{13, 18}, {16, 16}, {19, 16}, {22, 16}};
    for (const XYPAIR& w : want) {
        m.quiet(1);
        ONE_TICK();
        EXPECT_EQ((XYPAIR{sl->X, sl->Y}), w);
    }
    EXPECT_EQ(sl->Velocity.Y, 0);
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(OneTick, AnNpcPutAboveEveryUsedSlotAfterQuietTicksWalksAndIsPlaced) {
    start_on_map();
    leader_at(15, 10, 0);
    m.quiet(2);
    ONE_TICK();
    ONE_TICK();
    // Where a script's new NPC goes: the first free slot from the top. The
    // guard (definition 0) walks 10 pixels a tick.
    NPCINST& npc = NPC[299];
    CLEANNPCINST(npc);
    npc.ID = 1;
    npc.X = 10 * 20;
    npc.Y = 8 * 20;
    npc.XGO = 20;
    npc.SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
    // And a slice left in an empty slot just below it, to be swept.
    NPC[298].SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
    m.quiet(1);
    ONE_TICK();
    EXPECT_EQ(npc.X, 190) << "its step goes on";
    EXPECT_EQ(npc.XGO, 10);
    EXPECT_EQ(npc.SL->X, 190) << "its slice follows";
    EXPECT_EQ(npc.SL->Y, 160);
    EXPECT_EQ(npc.SL->Sorter, 299);
    ASSERT_NE(NPC[0].SL, nullptr);
    EXPECT_EQ(npc.SL->ScreenX - NPC[0].SL->ScreenX, 190 - NPC[0].X) << "placed by the frame's draw";
    EXPECT_EQ(npc.SL->ScreenY - NPC[0].SL->ScreenY, 160 - NPC[0].Y);
    EXPECT_EQ(NPC[298].SL, nullptr);
    EXPECT_NE(m.log.log().find("Sloppy housekeeping: delete npc sl 298"), std::string::npos);
}

// NPCs at the corners of the 32-bit range, which the instance reader takes
// as it finds them, on each edge mode while the leader walks on the map:
// every tick draws them, tests the leader's step against them and lets the
// chaser choose and try its move, by each way of chasing. One stands still
// with the camera still beside it where nothing limits the camera: it is
// drawn where it stands. The chaser at the opposite corner is off screen,
// as a 32-bit difference would not leave it; on a wrapping map each is
// drawn at a copy of its own position.
TEST_F(OneTick, NpcsAtTheEndsOfTheRangeAreDrawnWhereTheyStandAndPlayGoesOn) {
    const auto opposite = [](int32_t end) { return end == INT32_MAX ? INT32_MIN : INT32_MAX; };
    for (int32_t edge : {MAPEDGECROP, MAPEDGEWRAP, MAPEDGEDEFAULTTILE})
        for (int32_t cx : {INT32_MIN, INT32_MAX})
            for (int32_t cy : {INT32_MIN, INT32_MAX}) {
                const std::string which = "edge " + std::to_string(edge) + " at " + STR(XYPAIR{cx, cy});
                start_on_map();
                GMAP[gmapEdgeMode] = edge;
                leader_at(8, 8, 1);
                HEROW[0].SPEED = 4;
                NPCS[0].MOVETYPE = 0;  // the guard stands
                // The cat chases (meandering, direct or by pathfinding), and is used by touch.
                NPCS[1].MOVETYPE = edge == MAPEDGECROP ? 6 : edge == MAPEDGEWRAP ? 9 : 15;
                NPCS[1].SPEED = 4;
                NPCS[1].ACTIVATION = 1;
                NPC[0].X = cx;
                NPC[0].Y = cy;
                NPC[4].X = opposite(cx);
                NPC[4].Y = opposite(cy);
                const bool still_camera = edge == MAPEDGEDEFAULTTILE;
                GEN[genCameraMode] = still_camera ? -1 : 0;
                if (still_camera) {
                    MAPX = cx == INT32_MAX ? cx - 100 : cx;
                    MAPY = cy == INT32_MAX ? cy - 60 : cy;
                }
                for (int t = 0; t < 6; t++) {
                    m.tick({}, {SC_RIGHT});
                    ONE_TICK();
                }
                ASSERT_NE(NPC[0].SL, nullptr) << which;
                ASSERT_NE(NPC[4].SL, nullptr) << which;
                RefreshSliceScreenPos(NPC[0].SL);
                RefreshSliceScreenPos(NPC[4].SL);
                const XYPAIR guard{NPC[0].SL->ScreenX, NPC[0].SL->ScreenY};
                const XYPAIR cat{NPC[4].SL->ScreenX, NPC[4].SL->ScreenY};
                EXPECT_EQ(NPC[0].POS(), (XYPAIR{cx, cy})) << which;
                if (edge == MAPEDGEWRAP) {
                    // Congruent to the exact position modulo the map's 400 x 240 pixels.
                    for (const auto& [npc, at] : {std::pair{&NPC[0], guard}, std::pair{&NPC[4], cat}}) {
                        EXPECT_EQ((int64_t{at.X} + MAPX - npc->X) % 400, 0) << which << " " << STR(at);
                        EXPECT_EQ((int64_t{at.Y} + MAPY - npc->Y) % 240, 0) << which << " " << STR(at);
                    }
                    continue;
                }
                if (still_camera) {
                    EXPECT_EQ(guard, (XYPAIR{cx == INT32_MAX ? 100 : 0, cy == INT32_MAX ? 60 : 0})) << which;
                }
                // Walls beyond the edge keep the cat where it was.
                EXPECT_EQ(NPC[4].POS(), (XYPAIR{opposite(cx), opposite(cy)})) << which;
                EXPECT_TRUE(cat.X < -20 || cat.X >= 320 || cat.Y < -20 || cat.Y >= 200) << which << " " << STR(cat);
                EXPECT_EQ(HEROX(0), 8 * 20 + 6 * 4) << which << ": the leader walked on";
            }
    EXPECT_EQ(m.overruns(), 0);
}

// Every table install_game_hooks() fills, put back afterwards.
struct GameHookTables {
    ScopedHooks<ModalHooks> modal{modal_hooks, ModalHooks{}};
    ScopedHooks<InterpreterHooks> interpreter{interpreter_hooks, InterpreterHooks{}};
    ScopedHooks<DebuggerHooks> debugger{debugger_hooks, DebuggerHooks{}};
    ScopedHooks<ErrorHooks> errors{error_hooks};
    ScopedHooks<InputHooks> input{input_hooks};
    ScopedHooks<GfxSdlHooks> gfx_sdl{gfx_sdl_hooks};
    ScopedHooks<AllmodexHooks> allmodex{allmodex_hooks};
    ScopedHooks<MenuHooks> menu{menu_hooks};
    ScopedHooks<PlayStateHooks> playstate{playstate_hooks};
    ScopedHooks<CommandLineHooks> cmdline{cmdline_hooks};
    ScopedHooks<EmbedCodeHooks> embed{embedcode_hooks};
    ScopedHooks<MapDataHooks> mapdata{mapdata_hooks};
};

TEST(GameHooks, TheMapsTreeIsTheRootTheModalScreensAskFor) {
    GameHookTables tables;
    EXPECT_EQ(game_slice_root(), nullptr);
    install_game_hooks();
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    SLICETABLE.ROOT = root;
    EXPECT_EQ(game_slice_root(), root);
    SLICETABLE.ROOT = nullptr;
    DeleteSlice(root);
}

TEST(GameHooks, TheStartUpCheckNamesEveryNullHookTheInstallersFill) {
    GameHookTables tables;
    const auto named = [](const char* hook) {
        const std::vector<std::string> missing = unfilled_hooks();
        return std::find(missing.begin(), missing.end(), hook) != missing.end();
    };
    for (const char* hook : {"modal_hooks.game_slice_root", "interpreter_hooks.act_on_wants",
                             "debugger_hooks.menus_allow_gameplay", "modal_hooks.scriptwatcher"})
        EXPECT_TRUE(named(hook)) << hook;
    install_game_hooks();
    for (const char* hook : {"modal_hooks.game_slice_root", "interpreter_hooks.act_on_wants",
                             "debugger_hooks.menus_allow_gameplay"})
        EXPECT_FALSE(named(hook)) << hook;
    EXPECT_TRUE(named("modal_hooks.scriptwatcher")) << "the script tools' own installer fills it";
}

// A new play-through without title or load menu (preference bits 11 and 12)
// over a fixture game: the new-game script gets the scripts' arguments.
TEST_F(OneTick, ANewGameHandsTheScriptsArgumentsToTheNewGameScript) {
    FixtureGame g;
    g.put_graphics();
    put_plain_start_map(g);
    g.gen[101] |= (1 << 11) | (1 << 12);
    g.gen[genNewGameScript] = 9;
    g.gen[genStartingMoney] = 55;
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
    // The new game's defaults, and map 0 entered.
    EXPECT_EQ(GOLD, 55);
    EXPECT_EQ(GAM.MAP.NAME, "Start");
    EXPECT_EQ(MAPSIZETILES, (XYPAIR{16, 10}));
    CLEANUP_GAME_SLICES();
    UNLOADMAPTILESETS(TILESETS);
}


// With the title and the load menu on and a saved game, a key at the title
// opens the load menu once; its NEW GAME starts a new game.
TEST_F(OneTick, AKeyAtTheTitleOpensTheLoadMenuOnce) {
    FixtureGame g;
    g.put_graphics();
    put_plain_start_map(g);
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
    CLEANUP_GAME_SLICES();
    UNLOADMAPTILESETS(TILESETS);
}

}  // namespace
