// Helpers of the sprite and tile-map tests: a loaded game in a temporary
// folder, the layout script that writes old graphics lumps, and a count of
// the files opened through the file layer.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/spritecache.h"
#include "graphics/spriteload.h"
#include "storage/filelayer.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/scoped_hooks.h"

namespace gfxtest {

// A game whose lumps are <folder>/game.<extension>, loaded for the test's
// lifetime; the sprite cache starts and ends empty.
class GameFolder {
  public:
    GameFolder() : game_(dir_.file("game")), folder_(dir_.path().string()) {
        spriteload_hooks.game = &game_;
        spriteload_hooks.workingdir = &folder_;
        SPRITE_CACHE_FREE();
    }
    ~GameFolder() {
        SPRITE_CACHE_FREE();
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // The path of the game's lump with this extension.
    std::string lump(const std::string& extension) const { return game_ + "." + extension; }
    std::string file(const std::string& name) const { return dir_.file(name); }

  private:
    qeltest::TempDir dir_;
    std::string game_, folder_;
    qeltest::ScopedHooks<SpriteLoadHooks> saved_{spriteload_hooks};
};

// Runs tests/graphics/make_sprite_lumps.py with the arguments.
inline void make_lump(const std::vector<std::string>& args) {
    const std::string python = "/usr/bin/python3";
    ASSERT_TRUE(qeltest::file_exists(python)) << "python3 is needed (package python3)";
    std::vector<std::string> argv = {python,
                                      std::string(QEL_TEST_SOURCE_DIR) + "/graphics/make_sprite_lumps.py"};
    argv.insert(argv.end(), args.begin(), args.end());
    ASSERT_EQ(0, qeltest::run_program(argv, "/"));
}

// Counts every file opened through OPENFILE while alive.
class OpenCounter {
  public:
    OpenCounter() {
        opens() = 0;
        set_OPEN_hook(count, true, nullptr);
    }
    ~OpenCounter() { set_OPEN_hook(nullptr, true, nullptr); }
    int opened() const { return opens(); }

  private:
    static int& opens() {
        static int n = 0;
        return n;
    }
    static FilterActionEnum count(const std::string&, int32_t, int32_t) {
        opens()++;
        return DONT_HOOK;
    }
};

}  // namespace gfxtest
