// Helpers of the map-data tests: a fixture game written to a folder of its own
// and opened for one scope (lumps, GEN, the sprite loader's and the audio
// front end's view of the game), and the peak memory of a call.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <vector>
#include <string>

#include "backends/audiofile.h"
#include "foundation/numbers.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/mapdata_internal.h"
#include "gamedata/opengame.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "support/fixture_game.h"
#include "support/child_process.h"
#include "support/fixtures.h"

// Failure messages show positions as "x,y".
inline void PrintTo(const XYPAIR& p, std::ostream* os) {
    *os << STR(p);
}

namespace qeltest {
// definitions_testing.h has an OpenFixtureGame of its own; the inline
// namespace keeps the two header-only classes apart for the linker.
inline namespace maps {

class OpenFixtureGame {
  public:
    OpenFixtureGame() : sprites_(spriteload_hooks), audio_(audiofile_hooks) {
        NPC_RECORD_LENGTH_REPORTED = false;
        DOOR_UNKNOWN_BITS_REPORTED = false;
    }
    ~OpenFixtureGame() {
        open_.reset();
        SPRITE_CACHE_FREE();
        spriteload_hooks = sprites_;
        audiofile_hooks = audio_;
    }
    OpenFixtureGame(const OpenFixtureGame&) = delete;
    OpenFixtureGame& operator=(const OpenFixtureGame&) = delete;

    // Writes the game and makes it the open one, its GEN loaded.
    void open(const FixtureGame& game) {
        game.write_folder(folder());
        open_.reset();
        open_ = std::make_unique<OpenGame>(folder(), game.shortname);
        for (int i = 0; i < GEN_WORDS; ++i) GEN[i] = game.gen[i];
        spriteload_hooks.game = &GAME;
        spriteload_hooks.workingdir = &WORKINGDIR;
        audiofile_hooks.game = &GAME;
        audiofile_hooks.workingdir = &WORKINGDIR;
        SPRITE_CACHE_FREE();
    }
    std::string folder() const { return dir_.path().string(); }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    TempDir dir_;
    std::unique_ptr<OpenGame> open_;
    SpriteLoadHooks sprites_;
    AudiofileHooks audio_;
};

// The tree of a RELOAD file as the independent decoder tests/storage/reload_dump.py
// (written from the byte layout) reads it: one "depth name kind value" line a
// node, names and strings as their bytes.
inline std::vector<std::string> decoded_reload_tree(const std::string& file, const TempDir& dir) {
    const auto unhex = [](const std::string& hex) {
        std::string out;
        for (size_t i = 0; i + 1 < hex.size(); i += 2)
            out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
        return out;
    };
    const std::string script = std::string(QEL_TEST_SOURCE_DIR) + "/storage/reload_dump.py";
    const std::string out = dir.file("dump.txt");
    EXPECT_EQ(run_program({"/usr/bin/python3", script, file, out}, dir.path().string()), 0)
        << "python3 and reload_dump.py must run";
    std::vector<std::string> lines;
    std::istringstream in(file_exists(out) ? read_text(out) : "");
    std::string depth, name, kind;
    while (in >> depth >> name >> kind) {
        std::string rest;
        std::getline(in, rest);
        std::string value = rest.empty() ? "" : rest.substr(1);
        if (kind == "S") value = unhex(value);
        lines.push_back(depth + " " + unhex(name) + " " + kind + (value.empty() ? "" : " " + value));
    }
    return lines;
}

// The process's peak resident memory in KiB since the last reset_peak_memory().
inline long peak_memory_kib() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
    return -1;
}
inline bool reset_peak_memory() {
    std::ofstream refs("/proc/self/clear_refs");
    refs << "5";
    refs.flush();
    return refs.good();
}

}  // namespace maps
}  // namespace qeltest
