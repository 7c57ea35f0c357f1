// New games, resets and loads, in process on fixture games.
#include <gtest/gtest.h>

#include "game/game.h"
#include "game/game_maps.h"
#include "game/gameseams.h"
#include "gamedata/levels.h"
#include "game/menustuf.h"
#include "game/moresubs_reset.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/tilesets.h"
#include "mapscreen_testing.h"
#include "savegame_testing.h"
#include "script/plotdata.h"
#include "script/scripting.h"
#include "script/scriptlog.h"
#include "storage/reload.h"
#include "support/fixture_game.h"

namespace {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::OpenFixtureGame;
using qeltest::ReloadNode;

// Builds small games in memory, runs the new-game, reset and load routines on them and checks the
// global play state they leave. The usual path is to open the fixture game, set up the slices,
// reset the state, and then add a hero and prepare a map, or save and load. Since that state is
// global, tests plant odd values beforehand to tell a field that was written from one that was
// left alone. Script triggers are checked through the queue of fibres, without running the
// scripts.
class NewGameTest : public maptest::NewGameFixture {
  protected:
    // A game whose start map 0 is 24 x 15 with the words a new game reads.
    static FixtureGame start_game() {
        FixtureGame g;
        FixtureMap m;
        m.name = "Start";
        m.wide = 24;
        m.high = 15;
        m.layers.assign(2, std::vector<uint8_t>(24 * 15, 0));
        // The word is the song number plus one: 4 asks for song 3 and 0 for silence, while -1 has
        // a meaning of its own, shown in the music test.
        m.gmap[1] = 4;   // song 3
        m.gmap[4] = 30;  // name ticks
        m.gmap[7] = 3;   // autorun script
        m.gmap[8] = 12;  // its argument
        qeltest::put_maps(g, {m});
        g.gen[genStartHero] = 0;
        g.gen[96] = 250;  // money
        // Start tile (12, 9), which becomes pixel (240, 180) at 20 pixels a tile.
        g.gen[102] = 12;
        g.gen[103] = 9;
        g.gen[104] = 0;
        g.gen[genLevelCap] = 99;
        g.gen[genMaxLevel] = 99;
        g.record(FixtureGame::Def::dt0, 0).word(21, -1).word(23, 10).word(24, 100);
        return g;
    }
};

TEST_F(NewGameTest, ANewGameStartsOnTheStartTileOfTheStartMap) {
    FixtureGame g = start_game();
    g.record(FixtureGame::Def::dt0, 0).word(22, 3);             // default weapon: item 3
    g.record(FixtureGame::Def::itm, 3).word(52, 41).word(53, 7);  // its battle picture and palette
    // Makes item 3 the last item, so that the weapon's id lies within the game's items.
    g.gen[genLastItem] = 3;
    OpenFixtureGame open(g);
    const SCRIPTLOGGINGSTATE saved_log = SCRIPT_LOG;
    SCRIPT_LOG.ENABLED = true;
    SCRIPT_LOG.FILENAME = open.tmpfile("script_log.txt");
    SETUPGAMESLICES();
    RESET_GAME_STATE();
    INITGAMEDEFAULTS();
    // The hero joins while the party is still empty, which is what makes its level of -1 come out
    // as 0. The map is prepared afterwards, so the hero is there to be placed on it.
    ADDHERO(GEN[genStartHero], 0, -1);
    PREPARE_MAP(false, false);
    // The log is read while SCRIPT_LOG still names the temporary file; the saved settings go back
    // before the first check.
    const std::string trigger_log = qeltest::read_text(SCRIPT_LOG.FILENAME);
    SCRIPT_LOG = saved_log;
    EXPECT_NE(trigger_log.find("\r\nLoading map 0"), std::string::npos) << trigger_log;

    EXPECT_EQ(HEROX(0), 240);
    EXPECT_EQ(HEROY(0), 180);
    EXPECT_EQ(HERODIR(0), 2);
    for (const HEROWALKABOUT& w : HEROW) EXPECT_EQ(w.SPEED, 4);
    // The whole trail behind the leader starts on the leader's own spot, so followers have no
    // stale positions to walk through.
    for (int i = 1; i < CATS_ENTRIES; i++) EXPECT_EQ(CATS[i].POS(), (XYPAIR{240, 180})) << i;
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(GOLD, 250);
    for (const PLOTSTRING& ps : PLOTSTR) EXPECT_EQ(ps.COL, -1);
    EXPECT_EQ(GAM.SHOWTEXT, "Start");
    EXPECT_EQ(GAM.SHOWTEXT_TICKS, 30);
    EXPECT_EQ(GAM.DELAYED_MUSIC, 3);
    ASSERT_NE(LAST_QUEUED_SCRIPT, nullptr);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->ID, 3);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->SCRIPTTYPE, "map autorun");
    EXPECT_EQ(LAST_QUEUED_SCRIPT->TRIGGER_LOC, "map 0");
    EXPECT_TRUE(LAST_QUEUED_SCRIPT->DOUBLE_TRIGGER_CHECK);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->ARGC, 1);
    EXPECT_EQ(LAST_QUEUED_SCRIPT->ARGS[0], 12);
    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(h.LEV, 0);  // level -1: the average of an empty party
    EXPECT_EQ(h.STAT.CUR.HP, h.STAT.MAX.HP);
    EXPECT_EQ(h.EXP_NEXT, EXPTOLEVEL(1, h.EXP_MULT));
    EXPECT_EQ(h.EQUIP[0].ID, 3);
    // Kept as item id plus one, unlike the equipment slot above, which holds the plain id 3.
    EXPECT_EQ(h.DEF_WEP, 4);
    EXPECT_EQ(h.WEP_PIC, 41);
    EXPECT_EQ(h.WEP_PAL, 7);
    ASSERT_NE(HEROW[0].SL, nullptr);
    EXPECT_EQ(HEROW[0].SL->Parent, SLICETABLE.HEROLAYER);
    EXPECT_EQ(HEROW[0].SL->Context->DESCRIPTION(), "Hero rank 0: ID 0 " + h.NAME);
}

TEST_F(NewGameTest, MusicWordsAfterABattleAndOtherwise) {
    FixtureGame g = start_game();
    OpenFixtureGame open(g);
    SETUPGAMESLICES();
    struct Case {
        int16_t word1;
        bool afterbat;
        int32_t want;
    };
    // 4 queues song 3 and 0 queues -1. With -1 the map keeps the music: the 77 already waiting
    // stays, but after a battle the remembered 5 is queued instead.
    for (const Case c : {Case{4, false, 3}, Case{0, false, -1}, Case{-1, false, 77}, Case{-1, true, 5}}) {
        GAM.DELAYED_MUSIC = 77;
        GAM.REMEMBERMUSIC = 5;
        std::vector<FixtureMap> maps(1);
        maps[0].layers.assign(1, std::vector<uint8_t>(16 * 10, 0));
        maps[0].gmap[1] = c.word1;
        qeltest::put_maps(g, maps);
        // The maps in g have just changed, so the game is opened again for PREPARE_MAP to read the
        // new word.
        open.open(g);
        GAM.MAP.ID = 0;
        PREPARE_MAP(c.afterbat, false);
        EXPECT_EQ(GAM.DELAYED_MUSIC, c.want) << c.word1 << " " << c.afterbat;
    }
}

TEST_F(NewGameTest, AResetEmptiesThePlayState) {
    FixtureGame g = start_game();
    g.gen[97] = 2;  // shops 0..2
    g.general_reld = ReloadNode("general_data")
                         .add(ReloadNode("multiplayer_gamepads")
                                  .add(ReloadNode("player").integer(5))
                                  .add(ReloadNode("foo")));
    OpenFixtureGame open(g);
    SETUPGAMESLICES();
    GAM.HERO[3].ID = 2;
    GAM.HERO[3].EQUIP[2].ID = 4;
    MENUS.push_back(nullptr);
    MSTATES.resize(1);
    TOPMENU = 0;
    TAG[5] = 7;
    TIMERS[2].COUNT = 9;
    TIMERS[2].FINISHED_TICK = 33;
    // The numbers are all non-zero, so a field that the reset passed over would show in the checks
    // below.
    PLOTSTR[4] = {"shown", 1, 2, 3, 4, 1};
    // Drops the reports made so far, leaving just those of the reset for the later call.
    take_reports();
    RESETGAME();
    EXPECT_EQ(PLOTSTR[4].S, "");
    EXPECT_EQ(PLOTSTR[4].COL, -1);
    EXPECT_EQ(PLOTSTR[4].BGCOL, 0);
    EXPECT_EQ(PLOTSTR[4].X, 0);
    EXPECT_EQ(PLOTSTR[4].BITS, 0);
    for (const HEROSTATE& h : GAM.HERO) {
        EXPECT_EQ(h.ID, -1);
        for (const EQUIPSLOT& e : h.EQUIP) EXPECT_EQ(e.ID, -1);
    }
    EXPECT_EQ(TOPMENU, -1);
    EXPECT_TRUE(MENUS.empty());
    ASSERT_EQ(GAM.ORIGINAL_STOCK.size(), 3u);
    for (const auto& shop : GAM.ORIGINAL_STOCK)
        for (const ORIGINALSTOCK& s : shop) EXPECT_EQ(s.THINGTYPE, -1);
    EXPECT_EQ(TAG[5], 0);
    EXPECT_EQ(TIMERS[2].COUNT, 0);
    // A reset stops the timer by its count but leaves the tick at which it finished.
    EXPECT_EQ(TIMERS[2].FINISHED_TICK, 33);
    EXPECT_EQ(GAM.MAP.ID, 0);
    EXPECT_EQ(GAM.MAP.LASTMAP, -1);
    for (const HEROWALKABOUT& w : HEROW) EXPECT_NE(w.SL, nullptr);

    std::vector<std::string> lines;
    for (const slicetest::Reported& r : take_reports()) {
        // Other reports may come up during a reset, so just those about the gamepad node are kept,
        // in the order they were made: the bad player id, then the unknown child.
        if (r.msg.find("multiplayer_gamepads") != std::string::npos) lines.push_back(r.msg);
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "Ignore invalid multiplayer_gamepads.player id of 5");
    EXPECT_NE(lines[1].find("in reset_game_state: unexpected node root:/multiplayer_gamepads/foo"),
              std::string::npos)
        << lines[1];
}

TEST_F(NewGameTest, WithoutAGamepadNodeTheMultiplayerNodeIsMade) {
    OpenFixtureGame open(start_game());
    SETUPGAMESLICES();
    RESET_GAME_STATE();
    RELOAD::NODE* multi = RELOAD::GETCHILDBYNAME(GET_GENERAL_RELD(), "multiplayer_gamepads");
    ASSERT_NE(multi, nullptr);
    EXPECT_EQ(RELOAD::NUMCHILDREN(multi), 0);
    // A null node is accepted here and yields a map whose buttons are 0.
    const GAMEPADMAP pad = GAMEPADMAP_FROM_RELOAD(nullptr, true);
    EXPECT_EQ(pad.A, 0);
    EXPECT_EQ(pad.UD, 0);
}

TEST_F(NewGameTest, TheLoadGameScriptGetsTheSlotAndTheQueuedArguments) {
    FixtureGame g = start_game();
    g.gen[57] = 9;
    OpenFixtureGame open(g);
    SETUPGAMESLICES();
    RESET_GAME_STATE();
    savetest::SaveFolder saves;
    ASSERT_TRUE(SAVEGAME(2, "quick"));
    ASSERT_TRUE(SAVEGAME(2));
    GAM.WANT.SCRIPT_ARGS = {4, 5};
    DOLOADGAME(2, "quick");
    ASSERT_NE(LAST_QUEUED_SCRIPT, nullptr);
    // The map's autorun came after it; find the load-game trigger in the queue.
    const SCRIPTFIBRE* load = nullptr;
    // The last match wins, so an older load-game fibre still in the queue could be taken for the
    // one wanted.
    for (int32_t i = 0; i < array_length(MAINFIBREGROUP); i++) {
        if (MAINFIBREGROUP[i]->SCRIPTTYPE == "loadgame") load = MAINFIBREGROUP[i];
    }
    ASSERT_NE(load, nullptr);
    // One argument for the slot plus the two queued ones. The named save passes -1 in place of a
    // slot number, though it was loaded with slot 2.
    EXPECT_EQ(load->ARGC, 3);
    EXPECT_EQ(load->ARGS[0], -1);
    EXPECT_EQ(load->ARGS[1], 4);
    EXPECT_EQ(load->ARGS[2], 5);
    EXPECT_TRUE(GAM.WANT.SCRIPT_ARGS.empty());
    // Clears the first load's fibres, so that the search below can find just the second load's
    // trigger.
    DEQUEUE_SCRIPTS();
    DOLOADGAME(2, "");
    load = nullptr;
    for (int32_t i = 0; i < array_length(MAINFIBREGROUP); i++) {
        if (MAINFIBREGROUP[i]->SCRIPTTYPE == "loadgame") load = MAINFIBREGROUP[i];
    }
    ASSERT_NE(load, nullptr);
    // The first load used up the queued arguments, so now the slot number goes alone.
    EXPECT_EQ(load->ARGC, 1);
    EXPECT_EQ(load->ARGS[0], 2);
}

}  // namespace
