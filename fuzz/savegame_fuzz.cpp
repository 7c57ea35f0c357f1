// Save slots come from disk and may be damaged. The first byte picks the
// reader and the second a slot; the rest is a save document (".rsav": read
// into the play state, its walkers and camera framed, previewed, queried,
// its globals read and written) or an older save file (".sav": previewed,
// counted, its globals read). Either is then loaded as the main loop loads a
// slot it was asked for (the document as the quick-save), and played a few
// ticks of the main loop on a small game, as the save sweep's cases begin: a
// step to the right, the main menu opened and closed, a save to another
// slot and its load. Last the older file's slot is erased.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "fuzz/fuzz_scratch.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/moresubs.h"
#include "game/moresubs_reset.h"
#include "game/savegame.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "script/scripting.h"
#include "slices/slices.h"
#include "storage/records.h"
#include "storage/reload.h"
#include "ui/menus.h"

namespace {

double fake_now = 1000;
// The keys held at the next SETKEYS.
std::vector<int> held;

// The game's files: the record sizes and conversions an upgraded game has,
// the general data (no title, no load menu, the leader on tile (3, 4); four
// heroes, items, shops and the game's one map, which the readers check
// against), map 0 (16 x 10 tiles without walls, one NPC definition) and a
// master palette.
void write_game() {
    for (int32_t id = 0; id < BINSIZE_ENTRIES; id++) SETBINSIZE(id, CURBINSIZE(id));
    for (int32_t bit = 0; bit <= 28; bit++)
        if (bit != 12 && bit != 23) SETFIXBIT(bit, YES);
    GEN.fill(0);
    GEN[genLastMap] = 0;
    GEN[genLastHero] = 3;
    GEN[genLastItem] = 20;
    GEN[genLastAttack] = 5;
    GEN[genLastShop] = 2;
    GEN[genNumElements] = 16;
    GEN[genMaxLevel] = 99;
    GEN[genItemStackSize] = 99;
    GEN[genMillisecondsPerTick] = 55;
    GEN[genStartX] = 3;
    GEN[genStartY] = 4;
    SETPREFBIT(prefSkipTitle, YES);
    SETPREFBIT(prefSkipLoadMenu, YES);
    XBSAVE(GAME + ".gen", GEN, GEN_BYTES);
    MAPTILES.assign(1, TILEMAP{});
    MAPTILES[0].WIDE = PASS.WIDE = 16;
    MAPTILES[0].HIGH = PASS.HIGH = 10;
    MAPTILES[0].DATA.assign(160, 0);
    PASS.DATA.assign(160, 0);
    SAVETILEMAPS(MAPTILES, MAPLUMPNAME(0, "t"));
    SAVETILEMAP(PASS, MAPLUMPNAME(0, "p"));
    GMAP.assign(400, 0);
    STORERECORD(GMAP, GAME + ".map", GETBINSIZE(4) / 2, 0);
    NPCS.resize(1);
    SAVENPCD(MAPLUMPNAME(0, "n"), NPCS);
    // "palettes.bin": header length 4, records of 768 bytes, one grey ramp.
    std::string palettes = {4, 0, 0, 3};
    for (int32_t i = 0; i < 768; i++) palettes.push_back(static_cast<char>(i / 3));
    fuzzscratch::write_input("game/palettes.bin", reinterpret_cast<const uint8_t*>(palettes.data()), palettes.size());
}

// One tick of the main loop with these keys held.
void tick(std::vector<int> keys = {}) {
    held = std::move(keys);
    ONE_TICK();
}

// What the main loop does after a load it was asked for, as a player plays
// on: a step right, the main menu opened and closed, a save to slot 3 and
// its load.
void play_after_loading(int32_t slot, const std::string& prefix) {
    GAM.WANT.LOADGAME = slot + 1;
    GAM.WANT.LOADGAME_PREFIX = prefix;
    GAM.QUIT = NO;
    tick();
    for (int i = 0; i < 6; i++) tick({77});
    tick({1});
    tick();
    tick({1});
    tick();
    if (SAVEGAME(3)) {
        GAM.WANT.LOADGAME = 4;
        tick();
        tick({77});
    }
    GAM.WANT = SCRIPTWANTSIGNALS{};
    GAM.QUIT = NO;
}

void document(const std::string& file, int32_t slot) {
    {
        RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
        RELOAD::NODE* root = doc ? RELOAD::DOCUMENTROOT(doc.get()) : nullptr;
        if (!root) return;
        // A newer version asks for a key, which a fuzzer has not: the file
        // is taken as version 3.
        RELOAD::NODE* ver = RELOAD::GETCHILDBYNAME(root, "ver");
        if (RELOAD::GETINTEGER(ver) > 3) {
            RELOAD::SETCONTENT(ver, 3);
            RELOAD::SERIALIZEBIN(file, doc.get());
        }
        GAMESTATE_FROM_RELOAD(root);
    }
    // The document's walkers and camera as they stand, before any step
    // brings the party onto the map: each rank framed on a cropped and on a
    // wrapping map, and tested against the leader.
    INTERPOLATECAT(-1);
    for (int32_t r = 0; r < 4; r++) {
        XYPAIR screen;
        FRAMEWALKABOUT(HEROPOS(r), screen, {60, 60}, MAPEDGECROP, 0);
        FRAMEWALKABOUT(HEROPOS(r), screen, {60, 60}, MAPEDGEWRAP, 0);
        WRAPTOUCH(HEROPOS(r), HEROPOS(0), 20);
        XYPAIR_DIRECTION_TO(HEROPOS(r), HEROPOS(0), 0);
    }
    SAVESLOTPREVIEW pv;
    NEW_GET_SAVE_SLOT_PREVIEW(slot, pv);
    if (RELOAD::NODE* root = SAVESLOT_QUICK_ROOT_NODE(slot)) {
        for (int32_t s = 0; s < 4; s++) SAVESLOT_HERO_NAME_BY_SLOT(root, SAVESLOT_RANK_TO_PARTY_SLOT(root, s));
        SAVESLOT_FINDHERO(root, 1);
        SAVESLOT_GLOBAL(root, 7);
        SAVESLOT_PLOTSTR(root, 3);
        RELOAD::FREEDOCUMENT(RELOAD::GETDOCUMENT(root));
    }
    NEW_LOADGLOBALVARS(slot, 0, 100);
    SAVEGLOBALVARS(slot, 5, 10);
    // The quick-save slot holds the same document.
    std::error_code ec;
    std::filesystem::copy_file(file, SAVEDIR + "/quick0.rsav", std::filesystem::copy_options::overwrite_existing, ec);
    play_after_loading(0, "quick");
}

void older_file(int32_t slot) {
    SAVESLOTPREVIEW pv;
    OLD_GET_SAVE_SLOT_PREVIEW(slot, pv);
    OLD_SAVE_SLOT_USED(slot);
    OLD_COUNT_USED_SAVE_SLOTS();
    OLD_LOADGLOBALVARS(slot, 1000, 1100);
    // No document in the slot: the main loop's load reads the older file.
    play_after_loading(slot, "");
    OLD_ERASE_SAVE_SLOT(slot);
}

}  // namespace

// The small game opened, started and on its map once, as the player starts
// one (no window, no sound, keys from the harness, a clock that moves a tenth
// of a second a reading and a second of play a tick).
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    error_hooks.notification = [](const std::string&, bool) { return 0; };
    ui_hooks.pop_warning = [](const std::string&, bool) {};
    TMPDIR = fuzzscratch::fresh_folder("tmp") + "/";
    WORKINGDIR = fuzzscratch::fresh_folder("game");
    GAME = WORKINGDIR + "/fuzz";
    SAVEDIR = fuzzscratch::fresh_folder("saves");
    OLD_SAVEFILE = fuzzscratch::folder() + "/fuzz.sav";
    allmodex_clock.now = [] { return fake_now += 0.1; };
    allmodex_clock.sleep_ms = [](int) {};
    playtime_clock = [] { return fake_now += 1.0; };
    Io_keybits = [](int* keys) {
        for (int i = 0; i < 128; i++) keys[i] = 0;
        for (int k : held) keys[k] = 1;
    };
    SLICES_INIT();
    SCRIPTING_INIT();
    install_menu_hooks();
    install_game_hooks();
    MODEX_INIT();
    // The pages live in a vector of pointers, which the exit would drop
    // while they still hold their pictures.
    std::atexit([] { MODEX_QUIT(); });
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    GETDEFAULTFONT(CURRENT_FONT.data());
    SETFONT(CURRENT_FONT.data());
    write_game();
    INIT_SAVE_SYSTEM();
    SAVEDIR = fuzzscratch::folder() + "/saves";
    OLD_SAVEFILE = fuzzscratch::folder() + "/fuzz.sav";
    GMAP.assign(400, 0);
    SETUPGAMESLICES();
    RESET_GAME_STATE();
    PLAYTHROUGH_START();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    fuzzscratch::fresh_folder("saves");
    const int32_t slot = data[1] % 4;
    if (data[0] % 2 == 0) {
        document(fuzzscratch::write_input(("saves/" + std::to_string(slot) + ".rsav").c_str(), data + 2, size - 2),
                 slot);
    } else {
        fuzzscratch::write_input("fuzz.sav", data + 2, size - 2);
        older_file(slot);
    }
    return 0;
}
