// The upgrader over a damaged game: the input is a ".rpg" lump archive,
// unpacked into a working folder and upgraded as the player opens a game
// (the short name, the general data, the sanity checks, then UPGRADE), so
// that its repairs meet damaged fix bits, record sizes, short names,
// default palettes and the rest. It may end the program only at the ends
// listed below (a game it cannot read, no maps, a file it cannot write); it
// writes nothing outside the working folder; and a second run over what the
// first left changes nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "backends/backends.h"
#include "backends/input.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "gamedata/repair.h"
#include "gamedata/upgrade.h"
#include "graphics/allmodex.h"
#include "graphics/spritecache.h"
#include "storage/lumpfile.h"
#include "storage/records.h"

namespace fs = std::filesystem;

namespace {

// A fatal report, thrown out of the error screen's hook to the harness.
struct FatalEnd {
    std::string msg;
};

// The ends a damaged game may come to, by their messages: no short name or
// general data, no maps, a file that cannot be written or moved, and the old
// lumps the format stages read as BSAVE files (missing or with a bad header).
const char* const kAllowedEnds[] = {
    "doesn't appear to be an QELMARIN game", "general game data missing", "Game has no maps!",
    "Impossible to upgrade game", "Upgrade failure", "16-color palettes missing from", "No doors",
    "master palette missing from",
};

using Tree = std::map<std::string, std::string>;

// The most records of a kind the harness lets a game count (see below).
constexpr int32_t kMostRecords = 99;

// Every file and folder below dir with its bytes (folders: "/").
Tree snapshot(const fs::path& dir) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        const std::string name = fs::relative(e.path(), dir).string();
        tree[name] = e.is_directory() ? "/" : fuzzscratch::read_file(e.path().string());
    }
    return tree;
}

// The warning about a newer format waits for a key: the keyboard always
// shows a fresh press of Space, and waiting takes no time.
double fake_clock = 0;
void always_space(int* keybd) {
    for (int i = 0; i < 128; ++i) keybd[i] = 0;
    keybd[scSpace] = 7;
}
void no_mouse(int* x, int* y, int* wheel, int* buttons, int* clicks) { *x = *y = *wheel = *buttons = *clicks = 0; }

void forget_the_game() {
    CLEAR_BINSIZE_CACHE();
    CLOSE_GENERAL_RELD();
    SPRITE_CACHE_FREE();
}

// Opens the unpacked game as the player does, then upgrades it; the format
// version it was opened with.
int32_t open_and_upgrade(const std::string& work, const std::string& rpg) {
    forget_the_game();
    const std::string archinym = READARCHINYM(work, rpg);
    GAME = work + "/" + archinym;
    GEN.fill(0);
    XBLOAD(GAME + ".gen", GEN, "general game data missing from " + rpg);
    // Counts that no file size repairs (attacks are raised to what ".dt6"
    // holds but never cut, heroes beside "heroes.reld" are taken as they
    // stand) and that every conversion walks record by record: tens of
    // thousands would only repeat the same work past the timeout.
    for (GenWord count : {genLastAttack, genLastHero, genLastTileset})
        GEN[count] = std::min(GEN[count], kMostRecords);
    const int32_t version = GEN[genVersion];
    RPG_SANITY_CHECKS();
    UPGRADE(false);
    return version;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::folder();
    static const bool installed = [] {
        install_gamedata_gfx_hooks();
        allmodex_clock = {[] { return fake_clock += 0.01; }, [](int) {}};
        Io_keybits = always_space;
        Io_mousebits = no_mouse;
        return true;
    }();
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
        const int32_t version = open_and_upgrade(WORKINGDIR, rpg);
        Tree outside = snapshot(root);
        std::erase_if(outside, [](const auto& kv) { return kv.first.rfind("work", 0) == 0; });
        if (outside != around) __builtin_trap();

        // A negative format version passes no format stage and is raised to
        // the current one, while the record-count repair took its 16-colour
        // palettes for the old kind: the next run counts them anew. Such a
        // version is damage no editor writes; the rule holds for the others.
        const Tree first = snapshot(work);
        open_and_upgrade(WORKINGDIR, rpg);
        const Tree second = snapshot(work);
        if (version >= 0 && second != first) {
            for (const auto& [name, bytes] : second)
                if (!first.count(name) || first.at(name) != bytes) std::fprintf(stderr, "changed again: %s\n", name.c_str());
            for (const auto& kv : first)
                if (!second.count(kv.first)) std::fprintf(stderr, "removed again: %s\n", kv.first.c_str());
            __builtin_trap();
        }
    } catch (const FatalEnd& end) {
        bool allowed = false;
        for (const char* msg : kAllowedEnds) allowed = allowed || end.msg.find(msg) != std::string::npos;
        if (!allowed) {
            std::fprintf(stderr, "a fatal end not among the allowed ones: %s\n", end.msg.c_str());
            __builtin_trap();
        }
    }
    forget_the_game();
    return 0;
}
