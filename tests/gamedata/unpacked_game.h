// A fixture game unpacked into a folder of its own and opened (OpenGame),
// with GEN loaded from its words and SOURCERPG naming it; the run's
// temporary folder is a second folder; the graphics core finds the game's
// sprite documents and palettes. Header-only.
#pragma once

#include "gamedata/gamedata_testing.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"

namespace qeltest {

class UnpackedGame {
  public:
    explicit UnpackedGame(const FixtureGame& g = FixtureGame())
        : game_((g.write_folder(dir_.path().string()), dir_.path().string()), "fixture",
                tmp_.path().string()),
          sourcerpg_(SOURCERPG) {
        for (int i = 0; i < GEN_WORDS; ++i) GEN[i] = g.gen[i];
        SOURCERPG = dir_.path().string() + ".rpgdir";
        // As the main program does at start-up: sprite documents and palettes
        // are found in the open game.
        install_gamedata_gfx_hooks();
    }
    ~UnpackedGame() { SOURCERPG = sourcerpg_; }
    UnpackedGame(const UnpackedGame&) = delete;
    UnpackedGame& operator=(const UnpackedGame&) = delete;

    // A file of the working folder, and a main lump ("fixture." + ext).
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string lump(const std::string& ext) const { return dir_.file("fixture." + ext); }
    const TempDir& dir() const { return dir_; }
    const TempDir& tmp() const { return tmp_; }

  private:
    TempDir dir_, tmp_;
    OpenGame game_;
    std::string sourcerpg_;
};

}  // namespace qeltest
