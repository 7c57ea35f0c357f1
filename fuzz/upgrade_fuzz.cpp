// The upgrader over a damaged game: the input is a ".rpg" lump archive,
// unpacked into a working folder and upgraded as the player opens a game
// (the short name, the general data, the sanity checks, then UPGRADE), so
// that its repairs meet damaged fix bits, record sizes, short names,
// default palettes and the rest. It may end the program only where the
// Parts say (a game it cannot read, no maps, a file it cannot write); it
// writes nothing outside the working folder; and a second run over what the
// first left changes nothing.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/files.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "gamedata/repair.h"
#include "gamedata/upgrade.h"
#include "graphics/spritecache.h"
#include "storage/lumpfile.h"
#include "storage/records.h"

namespace fs = std::filesystem;

namespace {

// A fatal report, thrown out of the error screen's hook to the harness.
struct FatalEnd {
    std::string msg;
};

// The ends a damaged game may come to, by their messages.
const char* const kAllowedEnds[] = {
    "doesn't appear to be an QELMARIN game", "general game data missing", "Game has no maps!",
    "Impossible to upgrade game", "Upgrade failure",
};

using Tree = std::map<std::string, std::string>;


// Every file and folder below dir with its bytes (folders: "/").
Tree snapshot(const fs::path& dir) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        tree[name] = e.is_directory() ? "/" : fuzzscratch::read_file(e.path().string());
    }
    return tree;
}

void forget_the_game() {
    CLEAR_BINSIZE_CACHE();
    CLOSE_GENERAL_RELD();
    SPRITE_CACHE_FREE();
}

// Opens the unpacked game as the player does, then upgrades it.
void open_and_upgrade(const std::string& work, const std::string& rpg) {
    forget_the_game();
    const std::string archinym = READARCHINYM(work, rpg);
    GAME = work + "/" + archinym;
    GEN.fill(0);
    XBLOAD(GAME + ".gen", GEN, "general game data missing from " + rpg);
    RPG_SANITY_CHECKS();
    UPGRADE(false);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::folder();
    static const bool installed = (install_gamedata_gfx_hooks(), true);
    (void)installed;
    error_hooks.showerror_internal = [](void*, const std::string& msg, bool isfatal, bool) {
        if (isfatal) throw FatalEnd{msg};
    };
    error_hooks.notification = [](const std::string&, bool) { return 0; };

    const fs::path root = fuzzscratch::fresh_folder("upgrade");
    const fs::path work = root / "work", tmp = root / "tmp";
    fs::create_directory(work);
    fs::create_directory(tmp);
    const std::string rpg = fuzzscratch::write_input("upgrade/game.rpg", data, size);
    const std::string sentinel = "left alone";
    fuzzscratch::write_input("upgrade/outside.txt", reinterpret_cast<const uint8_t*>(sentinel.data()),
                             sentinel.size());
    const Tree around = {{"game.rpg", fuzzscratch::read_file(rpg)}, {"outside.txt", sentinel}, {"tmp", "/"}};
    WORKINGDIR = work.string();
    TMPDIR = tmp.string() + "/";
    SOURCERPG = rpg;

    try {
        UNLUMP(rpg, WORKINGDIR, false, false);
        open_and_upgrade(WORKINGDIR, rpg);
        Tree outside = snapshot(root);
        std::erase_if(outside, [](const auto& kv) { return kv.first.rfind("work", 0) == 0; });
        if (outside != around) __builtin_trap();

        const Tree first = snapshot(work);
        open_and_upgrade(WORKINGDIR, rpg);
        if (snapshot(work) != first) __builtin_trap();
    } catch (const FatalEnd& end) {
        bool allowed = false;
        for (const char* msg : kAllowedEnds) allowed = allowed || end.msg.find(msg) != std::string::npos;
        if (!allowed) __builtin_trap();
    }
    forget_the_game();
    return 0;
}
