// For the tests of the definition records: a fixture game written to a
// folder of its own and open for one scope, with its ".gen" in GEN and a
// temporary folder of its own as TMPDIR.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gamedata/gamedata_testing.h"
#include "gamedata/general.h"
#include "gamedata/opengame.h"
#include "storage/records.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"

namespace qeltest {

class OpenFixtureGame {
  public:
    explicit OpenFixtureGame(const FixtureGame& g) { open(g); }
    // Writes the game again over the same folder (lumps not written stay).
    void rewrite(const FixtureGame& g) { open(g); }
    // A file in the game's folder or in its temporary folder.
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string tmpfile(const std::string& name) const { return tmp_.file(name); }
    const TempDir& dir() const { return dir_; }

  private:
    void open(const FixtureGame& g) {
        game_.reset();
        g.write_folder(dir_.path().string());
        std::string name = g.shortname;
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        game_ = std::make_unique<OpenGame>(dir_.path().string(), name, tmp_.path().string());
        XBLOAD(GAME + ".gen", GEN, "the fixture game has no .gen");
    }
    TempDir dir_, tmp_;
    std::unique_ptr<OpenGame> game_;
};

// A file's bytes as the words of records of recwords words: record n.
inline std::vector<int16_t> file_record(const std::string& path, int recwords, int n) {
    const std::vector<uint8_t> bytes = read_file(path);
    std::vector<int16_t> out(static_cast<size_t>(recwords), 0);
    for (int i = 0; i < recwords; ++i) {
        const size_t at = (static_cast<size_t>(n) * recwords + i) * 2;
        if (at + 1 < bytes.size()) out[i] = static_cast<int16_t>(bytes[at] | (bytes[at + 1] << 8));
    }
    return out;
}

}  // namespace qeltest
