// Shared by the slice commands' tests: the command test's play state with the
// game's slice tree built (root, map layers, walkabout, script and text box
// layers), the four heroes' walkabout slices with their contexts, and a
// "commands.bin" that names every id from the id table, so that every
// report starts with the command's name. Header-only.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/game_slices.h"
#include "game/gameseams.h"
#include "game/walkabouts.h"
#include "scriptcommands/scriptcommands_slicehandles.h"
#include "scriptcommands/scriptcommands_testing.h"
#include "slices/slices.h"

namespace cmdtest {

// Every id's name from the id table ("-" for none).
inline std::map<int32_t, std::string> command_names_from_table() {
    std::ifstream in(std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/command_ids.txt");
    std::map<int32_t, std::string> names;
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

class SliceCommandTest : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        CompiledScripts scripts;
        scripts.command_names = command_names_from_table();
        install(scripts);
        // Heroes and NPCs share the walkabout layer.
        GMAP[16] = 2;  // the general-map word of the walkabout layering
        SETUPGAMESLICES();
        for (int32_t rank = 0; rank < 4; rank++) {
            HEROW[rank].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
            auto* context = new HEROSLICECONTEXT;
            context->RANK = rank;
            HEROW[rank].SL->Context = context;
        }
    }

    // The name of an id, as reports start.
    static std::string name(int32_t id) { return names_.at(id); }
    // The slice's handle, made on first use.
    static int32_t h(Slice* sl) { return FIND_PLOTSLICE_HANDLE(sl); }
    static Slice* layer() { return SLICETABLE.SCRIPTSPRITE; }
    static Slice* root() { return SLICETABLE.ROOT; }
    static Slice* map_layer(int32_t n) { return SLICETABLE.MAPLAYER[n]; }
    // A new slice of that type under parent (the script layer by default).
    static Slice* make(int32_t type = slContainer, Slice* parent = nullptr) {
        return NewSliceOfType(type, parent ? parent : layer(), 0);
    }

    // The reports since the last check, exactly, and then forgets them.
    void expect_reports(const std::vector<Report>& want, const std::string& where = "") {
        std::vector<std::string> got_text, want_text;
        for (const Report& r : reports_) got_text.push_back("[" + std::to_string(r.level) + "] " + r.text);
        for (const Report& r : want) want_text.push_back("[" + std::to_string(r.level) + "] " + r.text);
        EXPECT_EQ(got_text, want_text) << where;
        reports_.clear();
    }
    void expect_silent(const std::string& where = "") { expect_reports({}, where); }

  private:
    static inline const std::map<int32_t, std::string> names_ = command_names_from_table();
};

}  // namespace cmdtest
