// Helpers of the tests of palettes, UI colours, boxes and sprite-set
// documents: a fixture game opened in a temporary folder with the game-data
// hooks of the graphics core installed, and the colour state put back after.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "gamedata/fades.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/palette16.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "graphics/spriteset.h"
#include "storage/records.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/scoped_hooks.h"

namespace qeltest {

// The colour state of the run (MASTER, UILOOK, BOXLOOK, fades and the
// remembered palette) and the graphics core's hooks, put back afterwards.
class ColourState {
  public:
    ColourState()
        : ui_(UILOOK),
          box_(BOXLOOK),
          fadestate_(FADESTATE),
          remembered_(MASTER_REMEMBERED),
          stack_(GFXIO_STATE_STACK) {
        std::memcpy(master_, MASTER, sizeof master_);
        std::memcpy(remember_, REMEMBER_MASTER, sizeof remember_);
        install_gamedata_gfx_hooks();
        SPRITE_CACHE_FREE();
        PALETTE16_EMPTY_CACHE();
    }
    ~ColourState() {
        SPRITE_CACHE_FREE();
        PALETTE16_EMPTY_CACHE();
        std::memcpy(MASTER, master_, sizeof master_);
        std::memcpy(REMEMBER_MASTER, remember_, sizeof remember_);
        UILOOK = ui_;
        BOXLOOK = box_;
        FADESTATE = fadestate_;
        MASTER_REMEMBERED = remembered_;
        GFXIO_STATE_STACK = stack_;
    }
    ColourState(const ColourState&) = delete;
    ColourState& operator=(const ColourState&) = delete;

  private:
    MasterPal master_, remember_;
    UiColors ui_;
    BoxStyles box_;
    bool fadestate_, remembered_;
    std::vector<SAVEDGFXIOSTATE> stack_;
    ScopedHooks<SpriteLoadHooks> sprite_{spriteload_hooks};
    ScopedHooks<SpriteSetHooks> sprset_{spriteset_hooks};
    ScopedHooks<Palette16Hooks> pal16_{palette16_hooks};
    ScopedHooks<PrimitiveHooks> prim_{primitive_hooks};
    ScopedHooks<AllmodexHooks> modex_{allmodex_hooks};
    ScopedHooks<PlayStateHooks> play_{playstate_hooks};
};

// A fixture game written to a temporary folder and opened for the test.
class GfxGame {
  public:
    explicit GfxGame(const FixtureGame& g) : colours_() {
        g.write_folder(dir_.path().string());
        const std::string gen = g.lump_name("gen");  // the short name + ".gen"
        open_ = std::make_unique<OpenGame>(dir_.path().string(), gen.substr(0, gen.size() - 4));
        XBLOAD(GAME + ".gen", GEN, "no .gen");
    }
    std::string file(const std::string& name) const { return dir_.file(name); }
    std::string folder() const { return dir_.path().string(); }

  private:
    TempDir dir_;
    ColourState colours_;
    std::unique_ptr<OpenGame> open_;
};

// 0xRRGGBB of a colour.
inline uint32_t rgb_of(RGBcolor c) {
    return (uint32_t)c.r << 16 | (uint32_t)c.g << 8 | c.b;
}

}  // namespace qeltest
