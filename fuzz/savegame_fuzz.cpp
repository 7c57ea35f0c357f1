// Save slots come from disk and may be damaged. The first byte picks the
// reader and the second a slot; the rest is a save document (".rsav": read
// into the play state, its walkers and camera framed, previewed, queried,
// its globals read and written, and the play state it left saved and loaded
// again) or an older save file (".sav": loaded, previewed, counted, its
// globals read, erased).
#include <cstdint>
#include <string>

#include "foundation/errors.h"
#include "fuzz/fuzz_scratch.h"
#include "game/game_udts.h"
#include "game/savegame.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "gamedata/uiseams.h"
#include "script/oldzvinterpreter.h"
#include "storage/reload.h"

namespace {

// A game of three maps, four heroes, 21 items, three shops and 16 elements,
// whose lumps are all missing (they read as zeros).
void open_empty_game() {
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    error_hooks.notification = [](const std::string&, bool) { return 0; };
    ui_hooks.pop_warning = [](const std::string&, bool) {};
    WORKINGDIR = fuzzscratch::folder();
    GAME = WORKINGDIR + "/fuzz";
    SAVEDIR = fuzzscratch::fresh_folder("saves");
    OLD_SAVEFILE = fuzzscratch::folder() + "/fuzz.sav";
    GEN.fill(0);
    GEN[genLastMap] = 2;
    GEN[genLastHero] = 3;
    GEN[genLastItem] = 20;
    GEN[genLastShop] = 2;
    GEN[genNumElements] = 16;
    GEN[genMaxLevel] = 99;
    GAM.STOCK.assign(3, {});
    GAM.ORIGINAL_STOCK.assign(3, {});
}

void document(const std::string& file, int32_t slot) {
    {
        RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
        RELOAD::NODE* root = doc ? RELOAD::DOCUMENTROOT(doc.get()) : nullptr;
        if (!root) return;
        // A newer version fades the screen, which a fuzzer has not.
        RELOAD::NODE* ver = RELOAD::GETCHILDBYNAME(root, "ver");
        if (RELOAD::GETINTEGER(ver) > 3) RELOAD::SETCONTENT(ver, 3);
        GAMESTATE_FROM_RELOAD(root);
    }
    // The frame drawn right after a load meets the loaded caterpillar and
    // camera before any step brings the party onto the map: the caterpillar
    // is laid out, and each rank framed on a cropped and a wrapping map and
    // tested against the leader.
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
    SAVEGAME(slot + 1);
    NEW_LOADGAME(slot + 1);
}

void older_file(int32_t slot) {
    OLD_LOADGAME(slot);
    SAVESLOTPREVIEW pv;
    OLD_GET_SAVE_SLOT_PREVIEW(slot, pv);
    OLD_SAVE_SLOT_USED(slot);
    OLD_COUNT_USED_SAVE_SLOTS();
    OLD_LOADGLOBALVARS(slot, 1000, 1100);
    OLD_ERASE_SAVE_SLOT(slot);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    open_empty_game();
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
