// Shared by the tests of the world, text, menu and system families: the
// command fixture with a fixture game of the test's own in its game folder
// (written, then the binsize cache and the scripts reread), and the play
// state these commands change put back afterwards. Header-only.
#pragma once

#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "foundation/util.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "gamedata/general.h"
#include "graphics/allmodex.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "storage/records.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands_system.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "support/battle_records.h"

namespace cmdtest {

class WorldTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        CLEAR_BINSIZE_CACHE();
        saved_datestr_clock_ = datestr_clock;
        TIMERS.assign(TIMER_COUNT, PLOTTIMER{});
        FixtureGame game;
        install_game(game);
    }
    void TearDown() override {
        datestr_clock = saved_datestr_clock_;
        TIMERS.assign(TIMER_COUNT, PLOTTIMER{});
        USE_SPEED_CONTROL = true;
        LASTSAVESLOT = 0;
        LASTFORMATION = -1;
        AUTOTESTMODE = false;
        RUNNING_AS_SLAVE = false;
        VSTATE.ACTIVE = NO;
        VSTATE.ID = -1;
        VSTATE.NPC = 0;
        GAM.TIMER_OFFSET = 0;
        GAM.GETINPUTTEXT_ENABLED = NO;
        GAM.SHOWSTRING.clear();
        LUMP_RELOADING = LUMPRELOADOPTIONS{};
        CLEAR_BINSIZE_CACHE();
        SPRITE_CACHE_FREE();
        CommandTest::TearDown();
    }

    // Writes the game (with the scripts) into the test's game folder and
    // rereads what the commands take from it.
    void install_game(FixtureGame& game, CompiledScripts scripts = {}) {
        for (const auto& [id, name] : id_table_names()) scripts.command_names.emplace(id, name);
        put_compiled_scripts(game, scripts);
        game.write_folder(WORKINGDIR);
        CLEAR_BINSIZE_CACHE();
        LOAD_SCRIPT_TRIGGERS_AND_NAMES();
        LOAD_ZVP();
    }
    std::string game_file(const std::string& ext) const { return GAME + "." + ext; }
    // The game's general data into GEN, and its sprites within reach, as
    // opening the game leaves them.
    void load_general_data() {
        XBLOAD(GAME + ".gen", GEN, "the fixture game has no .gen");
        spriteload_hooks.game = &GAME;
        spriteload_hooks.workingdir = &WORKINGDIR;
        SPRITE_CACHE_FREE();
    }

    // The one report of a call, as "[level] text".
    static std::string only_report() {
        if (reports_.size() != 1) return "not one report:\n" + all_reports();
        return "[" + std::to_string(reports_[0].level) + "] " + reports_[0].text;
    }

    // The commands' names as the id table gives them, for the games'
    // "commands.bin", so that reports carry the names.
    static std::map<int32_t, std::string> id_table_names() {
        std::map<int32_t, std::string> names;
        std::ifstream in(std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/command_ids.txt");
        std::string line;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            int32_t id = -1;
            std::string name;
            fields >> id >> name;
            if (name != "-") names[id] = name;
        }
        return names;
    }

    qeltest::ScopedHooks<SystemCommandHooks> system_hooks_{system_command_hooks, SystemCommandHooks{}};
    qeltest::ScopedHooks<SpriteLoadHooks> sprite_hooks_{spriteload_hooks};

  private:
    std::time_t (*saved_datestr_clock_)() = nullptr;
};

}  // namespace cmdtest
