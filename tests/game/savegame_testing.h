// Shared by the save-game tests: a save folder of the test's own, the fixture
// game they save (two maps, the second with save offset (2, 1), three hero
// definitions, items, three shops and a vehicle), the warnings of a load as
// they reached the log, and the two outside scripts written from the
// formats' tables: tests/game/rsav_read.py, which reads a ".rsav" through the
// independent RELOAD decoder, and tests/game/sav_write.py, which writes an
// older ".sav" file from its word tables.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <new>
#include <sstream>
#include <string>
#include <vector>

#include "foundation/files.h"
#include "game/game_slices.h"
#include "game/moresubs_reset.h"
#include "game/savegame.h"
#include "gamedata/fades.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/genwords.h"
#include "mapscreen_testing.h"
#include "script/oldzvinterpreter.h"
#include "support/fixture_game.h"
#include "support/reload_writer.h"
#include "support/child_process.h"
#include "support/fixtures.h"

namespace savetest {

using qeltest::FixtureGame;
using qeltest::FixtureMap;
using qeltest::ReloadNode;

// SAVEDIR and OLD_SAVEFILE in a temporary folder of their own for one scope;
// LASTSAVESLOT and the globals the save system sets are put back afterwards.
class SaveFolder {
  public:
    SaveFolder() : dir_(SAVEDIR), old_(OLD_SAVEFILE), last_(LASTSAVESLOT) {
        SAVEDIR = temp_.file("game.saves");
        MAKEDIR(SAVEDIR);
        OLD_SAVEFILE = temp_.file("game.sav");
    }
    ~SaveFolder() {
        SAVEDIR = dir_;
        OLD_SAVEFILE = old_;
        LASTSAVESLOT = last_;
        CURRENT_SAVE_SLOT = -1;
        CURRENT_SAVE_PREFIX.clear();
    }
    SaveFolder(const SaveFolder&) = delete;
    SaveFolder& operator=(const SaveFolder&) = delete;

    std::string slot(int n, const std::string& prefix = "") const {
        return SAVEDIR + "/" + prefix + std::to_string(n) + ".rsav";
    }
    const qeltest::TempDir& temp() const { return temp_; }

  private:
    qeltest::TempDir temp_;
    std::string dir_, old_;
    int32_t last_;
};

// What rsav_read.py finds in a slot file, one fact a line.
inline std::vector<std::string> rsav_facts(const std::string& file) {
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/game/rsav_read.py";
    const std::string out = qeltest::program_output({"python3", script, file});
    EXPECT_FALSE(out.empty()) << "python3 and rsav_read.py must run on " << file;
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The facts that start with key + " ".
inline std::vector<std::string> facts_of(const std::vector<std::string>& facts, const std::string& key) {
    std::vector<std::string> out;
    for (const std::string& f : facts)
        if (f.rfind(key + " ", 0) == 0) out.push_back(f);
    return out;
}

// An older save file written by sav_write.py from a JSON description.
inline void write_sav(const std::string& path, const std::string& json) {
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/game/sav_write.py";
    const std::string spec = path + ".json";
    qeltest::write_file(spec, json);
    ASSERT_EQ(qeltest::run_program({"/usr/bin/python3", script, spec, path}, "/"), 0) << "sav_write.py " << json;
}

// A warning line of the save readers with its line number made "N", so that
// tables can name the text; the number must be there.
inline std::string without_line(const std::string& line) {
    const std::string mark = "savegame:";
    const size_t at = line.find(mark);
    if (at == std::string::npos) return line;
    size_t end = at + mark.size();
    while (end < line.size() && line[end] >= '0' && line[end] <= '9') end++;
    if (end == at + mark.size() || line.compare(end, 5, ", in ") != 0) return line;
    return line.substr(0, at) + mark + "N" + line.substr(end);
}

// The fixture game: map 0 (16 x 10) and map 1 (20 x 12, save offset (2, 1)),
// hero definitions 0..2 (walkabouts 0 and 1, portraits 5 + id, element 3 at
// 0.75), items 0..30,
// shops 0..2 (last stuff slots 9, 49 and 5), vehicle 0, gen 191 = 99.
inline FixtureGame save_game(bool strings = true, bool sprite_layer = true) {
    FixtureGame g;
    std::vector<FixtureMap> maps(2);
    maps[0].name = "Town";
    maps[0].layers.assign(1, std::vector<uint8_t>(16 * 10, 0));
    maps[0].npc_defs.resize(1);
    maps[1].name = "Cave";
    maps[1].wide = 20;
    maps[1].high = 12;
    maps[1].layers.assign(1, std::vector<uint8_t>(20 * 12, 0));
    maps[1].gmap[20] = 2;
    maps[1].gmap[21] = 1;
    maps[1].npc_defs.resize(1);
    qeltest::put_maps(g, maps);
    g.gen[genLastHero] = 2;
    for (int id = 0; id <= 2; id++) {
        g.record(FixtureGame::Def::dt0, id)
            .chars(0, "Hero" + std::to_string(id))
            .word(17, id)       // battle sprite
            .word(18, -1)
            .word(19, id % 2)   // walkabout
            .word(20, -1)
            .word(22, 1)        // default weapon item 1
            .word(239, 5 + id)  // portrait
            .word(287, 2)       // its palette
            .word(297, 3).word(298, 4).word(299, 5).word(300, 6)  // hand positions
            .single(301 + 2 * 3, 0.75f);                          // element 3's multiplier; the others 0
    }
    g.gen[genLastItem] = 30;
    for (int i = 0; i <= 30; i++) g.record(FixtureGame::Def::itm, i).chars(0, "Item" + std::to_string(i));
    g.gen[genLastShop] = 2;
    g.record(FixtureGame::Def::sho, 0).word(16, 9);
    g.record(FixtureGame::Def::sho, 1).word(16, 49);
    g.record(FixtureGame::Def::sho, 2).word(16, 5);
    g.gen[genLastVehicle] = 0;
    g.record(FixtureGame::Def::veh, 0).word(8, 3);
    g.gen[genMaxLevel] = 99;
    g.gen[genLevelCap] = 99;
    ReloadNode saved("saved_games");
    if (strings) saved.add(ReloadNode("strings"));
    if (sprite_layer) saved.add(ReloadNode("sprite_layer"));
    g.general_reld = ReloadNode("general_data").add(saved);
    return g;
}

// A new-game fixture with the save folder and an open save game: the game's
// slice tree is built and the play state reset as the main loop leaves it.
class SaveGameTest : public maptest::NewGameFixture {
  protected:
    void SetUp() override {
        NewGameFixture::SetUp();
        saved_fadestate_ = FADESTATE;
    }
    void TearDown() override {
        FADESTATE = saved_fadestate_;
        std::fill(std::begin(GLOBAL), std::end(GLOBAL), 0);
        VSTATE.~VEHICLESTATE();
        new (&VSTATE) VEHICLESTATE();
        game_.reset();
        NewGameFixture::TearDown();
    }
    void open(const FixtureGame& g) {
        game_.reset();  // before the next: each puts back what it found
        game_ = std::make_unique<qeltest::OpenFixtureGame>(g);
        RESETGAME();  // which builds the slice tree anew
    }
    // The save readers' warnings since the last call, line numbers as "N".
    std::vector<std::string> warnings() {
        std::vector<std::string> out;
        for (const qeltest::ChannelReport& r : take_reports())
            if (r.channel == "DEBUG" && r.msg.rfind("Save slot ", 0) == 0) out.push_back(without_line(r.msg));
        return out;
    }

    SaveFolder saves_;
    std::unique_ptr<qeltest::OpenFixtureGame> game_;

  private:
    bool saved_fadestate_ = true;
};

}  // namespace savetest
