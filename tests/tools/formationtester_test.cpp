// The formation tester on a fixture map whose foe layer holds set 2 at tile
// (2, 3) and set 3 at (5, 5), with the battle standing in for every fight
// (won at once, the formation noted); and the feedback save, which only
// logs what it would send.
#include <gtest/gtest.h>

#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "game/battle_probe.h"
#include "gamedata/opengame.h"
#include "game/bmod.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/moresubs_reset.h"
#include "game/savegame.h"
#include "game/savegame_testing.h"
#include "gamedata/npcs.h"
#include "gamedata/tilesets.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands_system.h"
#include "tools/debugmenu.h"
#include "tools/formationtester.h"
#include "ui/menus.h"
#include "ui/thingbrowser.h"
#include "support/fixtures.h"
#include "support/log_sandbox.h"
#include "debugtools_testing.h"

namespace {

using namespace debugtest;
using menutest::SC_DOWN;
using menutest::SC_ENTER;
using menutest::SC_ESC;
using menutest::SC_UP;

std::vector<int32_t> fought;

class Formations : public DebugToolsTest {
  protected:
    FixtureGame make_game() override {
        FixtureGame g;
        qeltest::FixtureMap field;
        field.name = "Field";
        field.layers.assign(1, std::vector<uint8_t>(16 * 10, 0));
        field.foe.assign(16 * 10, 0);
        field.foe[3 * 16 + 2] = 2;
        field.foe[5 * 16 + 5] = 3;
        field.npc_defs.resize(1);
        qeltest::put_maps(g, {field});
        g.put(g.lump_name("til"), std::vector<uint8_t>(64000, 0));
        g.gen[genLastFormation] = 3;
        // Set 2: frequency 30, formations 3 and 1; set 3: formation 2.
        g.record(FixtureGame::Def::efs, 1).word(0, 30).word(1, 3 + 1).word(2, 1 + 1);
        g.record(FixtureGame::Def::efs, 2).word(0, 10).word(1, 2 + 1);
        return g;
    }
    void SetUp() override {
        DebugToolsTest::SetUp();
        SCRIPTING_INIT();
        GAM.HERO[0].ID = 0;
        GAM.HERO[0].STAT.CUR.HP = GAM.HERO[0].STAT.MAX.HP = 10;
        SETUPGAMESLICES();
        GAM.MAP = MAPMODESTATE{};
        GAM.MAP.LASTMAP = -1;
        PREPARE_MAP(false, false);
        DEQUEUE_SCRIPTS();
        fought.clear();
        // Each battle notes its formation at its first tick and is won at once.
        battletest::probe_each_tick([](BATTLESTATE& bat, BattleSlots&) {
            if (bat.VIC.STATE == VICEXITDELAY) return;
            fought.push_back(LASTFORMATION);
            bat.VIC.STATE = VICEXITDELAY;
        });
        thingbrowser_hooks.describe_formation = [](const FORMATION&) {
            return std::string("Slime, Slime, Giant Bat, Giant Rat, Goblin King");
        };
        formation_tester_defaultval() = 0;
        formation_tester_prev_set() = 0;
    }
    void TearDown() override {
        DEQUEUE_SCRIPTS();
        CLEANUP_GAME_SLICES();
        UNLOADMAPTILESETS(TILESETS);
        CLEANNPCL(NPC);
        LASTFORMATION = -1;
        FADESTATE = true;
        FATAL = false;
        GAM.DEBUG_SHOWTAGS = 0;
        GAM.MAP = MAPMODESTATE{};
        for (CATERPILLARHISTORY& c : CATS) c = CATERPILLARHISTORY{};
        formation_tester_defaultval() = 0;
        formation_tester_prev_set() = 0;
        DebugToolsTest::TearDown();
    }
    // The tester's first reading, these keys one a tick, and its last reading.
    void keys(std::initializer_list<int> presses) {
        m.input.schedule.clear();
        m.quiet(1);
        for (int k : presses) m.tick({k});
        m.quiet(1);
    }
    static void leader_at(int x, int y) {
        HEROX(0) = x * 20;
        HEROY(0) = y * 20;
    }

  private:
    qeltest::ScopedHooks<ThingBrowserHooks> browser_{thingbrowser_hooks};
};

TEST_F(Formations, ARowPerFormationCutToThirtyFiveCharacters) {
    MENUDEF menu;
    BATTLE_FORMATION_TESTING_MENU_ADD(menu, 2);
    BATTLE_FORMATION_TESTING_MENU_ADD(menu, -1);
    ASSERT_EQ(menu.ITEMS.size(), 1u);
    EXPECT_EQ(menu.ITEMS[0]->CAPTION, "2: Slime, Slime, Giant Bat, Giant Rat,");
    EXPECT_EQ(menu.ITEMS[0]->EXTRA[0], 2);
}

TEST_F(Formations, EveryFormationFromTheFirstRowOn) {
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_DOWN, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(true);
    EXPECT_EQ(fought, (std::vector<int32_t>{0})) << "four rows, 0 to 3: the fourth Down wraps to the first";
    keys({SC_DOWN, SC_DOWN, SC_DOWN, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(true);
    keys({SC_UP, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(true);
    EXPECT_EQ(fought, (std::vector<int32_t>{0, 3, 2})) << "reopened on the row left";
    keys({SC_F1, SC_ESC});
    BATTLE_FORMATION_TESTING_MENU(true);
    EXPECT_EQ(calls(), (std::vector<std::string>{"SHOW_HELP game_all_formations_testing"}));
    EXPECT_EQ(fought.size(), 3u);
}

TEST_F(Formations, TheSetUnderTheLeader) {
    leader_at(0, 0);
    keys({SC_DOWN, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_TRUE(fought.empty()) << "no set: one header row, which closes the tester";
    EXPECT_EQ(m.overruns(), 0);

    leader_at(2, 3);
    keys({SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_EQ(fought, (std::vector<int32_t>{3})) << "the cursor starts below the header";
    EXPECT_EQ(GAM.MAP.ID, 0);

    leader_at(2, 3);
    keys({SC_DOWN, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_EQ(fought, (std::vector<int32_t>{3, 1}));
    leader_at(2, 3);
    keys({SC_UP, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_EQ(fought, (std::vector<int32_t>{3, 1, 3})) << "reopened on the same set, on the row left";

    leader_at(2, 3);
    keys({SC_UP, SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_EQ(fought.size(), 3u) << "the header row closes the tester";
    leader_at(5, 5);
    keys({SC_ENTER});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_EQ(fought, (std::vector<int32_t>{3, 1, 3, 2})) << "another set: row 1 again";
    keys({SC_F1, SC_ESC});
    BATTLE_FORMATION_TESTING_MENU(false);
    EXPECT_EQ(calls().back(), "SHOW_HELP game_formation_testing");
}

// ---- The feedback save -----------------------------------------------------------------------

class Feedback : public DebugToolsTest {
  protected:
    FixtureGame make_game() override {
        FixtureGame g;
        g.put("distrib.reld", qeltest::reload_bytes(qeltest::ReloadNode("distrib").add(
                                  qeltest::ReloadNode("email").text("author@example.org"))));
        return g;
    }
    std::vector<std::string> emailed() {
        std::vector<std::string> out;
        for (const std::string& line : qeltest::log_lines(log_.log()))
            for (const char* mark : {"Emailing ", " subject: '", "email_files only"})
                if (line.find(mark) != std::string::npos) out.push_back(line.substr(line.find(mark)));
        return out;
    }
    savetest::SaveFolder saves_;
};

TEST_F(Feedback, WithoutASaveNothingIsAttachedAndTheDefaultsAreUsed) {
    EMAIL_SAVE_TO_DEVELOPER(-1, "", "", "");
    const std::string name = GETDISPLAYNAME(TRIMPATH(SOURCERPG));
    EXPECT_EQ(emailed(), (std::vector<std::string>{
                             "Emailing    to author@example.org",
                             " subject: '" + name + " feedback' body: '(Please include a helpful description of the problem here)'",
                             "email_files only supported on Android"}));
    const std::string log = log_.log();
    EXPECT_NE(log.find("! email_files only supported on Android"), std::string::npos) << "marked important";
}

// The script commands reach the tools' own routines once the tools are installed.
TEST_F(Feedback, TheScriptCommandsReachTheTools) {
    EXPECT_EQ(system_command_hooks.debug_menu, &DEBUG_MENU);
    scriptcommands::EMAIL_SAVE_TO_DEVELOPER(-1, "", "Stuck", "");
    const std::vector<std::string> lines = emailed();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], "Emailing    to author@example.org");
}

TEST_F(Feedback, ASavedSlotIsAttachedWithTheLogs) {
    qeltest::write_file(saves_.slot(2), "x");
    EMAIL_SAVE_TO_DEVELOPER(2, "", "Stuck", "On the bridge");
    const std::string log1 = LOG_DIR + "g_debug.txt";
    std::vector<std::string> want = {"Emailing " + saves_.slot(2) + " " + log1 + "  to author@example.org",
                                     " subject: 'Stuck' body: 'On the bridge'", "email_files only supported on Android"};
    EXPECT_EQ(emailed(), want);

    qeltest::write_file(LOG_DIR + "g_debug_archive.txt", "old");
    EMAIL_SAVE_TO_DEVELOPER(2, "", "Stuck", "On the bridge");
    EXPECT_EQ(emailed()[3], "Emailing " + saves_.slot(2) + " " + log1 + " " + LOG_DIR + "g_debug_archive.txt" +
                                " to author@example.org");
    // A slot with no file attaches nothing.
    EMAIL_SAVE_TO_DEVELOPER(5, "", "a", "b");
    EXPECT_EQ(emailed()[6], "Emailing    to author@example.org");
}

TEST_F(Feedback, APrefixHoldingAFolderIsRefused) {
    EMAIL_SAVE_TO_DEVELOPER(2, "a/b", "", "");
    EXPECT_TRUE(emailed().empty());
    bool reported = false;
    for (const auto& r : take_reports())
        reported = reported || r.msg.find("EMAIL_SAVE_TO_DEVELOPER: save slot prefix may not include path") != std::string::npos;
    EXPECT_TRUE(reported);
}

}  // namespace
