// Feeds arbitrary bytes to the definition loaders: the input is written as
// every definition lump of a game at once (the tree documents and the record
// lumps alike), with a few general-data words taken from its first bytes,
// and every loader reads from it; what the tree readers made is written back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "foundation/folders.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/attacks.h"
#include "gamedata/enemies.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/heroes.h"
#include "gamedata/items.h"
#include "gamedata/levels.h"
#include "gamedata/opengame.h"
#include "gamedata/shops.h"
#include "gamedata/textboxes.h"
#include "gamedata/vehicles.h"
#include "storage/reload.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    const std::string dir = fuzzscratch::fresh_folder("game");
    WORKINGDIR = dir;
    GAME = dir + "/fz";
    TMPDIR = dir + "/";
    CLEAR_BINSIZE_CACHE();
    CLOSE_GENERAL_RELD();

    // Small counts keep each run short; the element count may be anything.
    const GenWord small[] = {genLastHero, genLastItem, genLastTextBox, genLastFormation,
                             genLastShop, genLastMenu, genLastTagName, genNumBackdrops};
    GEN.fill(0);
    for (size_t i = 0; i < std::size(small); ++i) GEN[small[i]] = i < size ? data[i] % 8 : 0;
    GEN[genNumElements] = size > 8 ? static_cast<int8_t>(data[8]) : 16;
    const size_t skip = std::min<size_t>(size, 9);
    const uint8_t* body = data + skip;
    const size_t len = size - skip;

    // The input is the tree documents or the record lumps, by its first byte.
    const bool trees = size > 0 && data[0] & 0x80;
    if (trees) {
        for (const char* name : {"heroes.reld", "heroform.reld", "general.reld"})
            fuzzscratch::write_input((std::string("game/") + name).c_str(), body, len);
    } else {
        for (const char* name : {"attack.bin", "binsize.bin"})
            fuzzscratch::write_input((std::string("game/") + name).c_str(), body, len);
        for (const char* ext :
             {"dt0", "itm", "dt6", "dt1", "for", "efs", "say", "veh", "sho", "stf", "stt", "tmn"})
            fuzzscratch::write_input((std::string("game/fz.") + ext).c_str(), body, len);
    }

    RELOAD::DOC* out = RELOAD::CREATEDOCUMENT();
    RELOAD::SETROOTNODE(out, RELOAD::CREATENODE(out, "heroes"));
    for (int32_t n = -1; n <= 3; ++n) {
        HERODEF hero;
        LOADHERODATA(hero, n);
        SAVE_HERO_AS_RELOAD(hero, RELOAD::APPENDCHILDNODE(RELOAD::DOCUMENTROOT(out), "hero", n));
        SHOULD_HIDE_HERO_STAT(hero, n);
        ATTACKDATA atk;
        LOADATTACKDATA(atk, n);
        ENEMYDEF enemy;
        LOADENEMYDATA(enemy, n);
        ITEMDEF item;
        LOADITEMDATA(item, n);
        std::vector<float> elementals;
        LOADITEMELEMENTALS(n, elementals);
        TEXTBOX box;
        LOADTEXTBOX(box, n);
        GET_TEXT_BOX_HEIGHT(box);
        VEHICLEDATA vehicle;
        LOADVEHICLE(GAME + ".veh", vehicle, n);
        FORMATION form;
        LOADFORMATION(form, GAME + ".for", n);
        FORMATIONSET set;
        LOADFORMATIONSET(set, n + 2);
        HEROFORMATION heroform;
        LOAD_HERO_FORMATION(heroform, n);
        LOAD_TAG_NAME(n);
        RELOAD::NODE* stuff = RELOAD::APPENDCHILDNODE(RELOAD::DOCUMENTROOT(out), "stuff", n);
        LOAD_SHOP_STUFF(n, stuff);
    }
    RELOAD::FREEDOCUMENT(out);
    LAST_HERO_FORMATION_ID();
    int32_t non_elemental[64];
    LOAD_NON_ELEMENTAL_ELEMENTS(non_elemental);
    LOADGLOBALSTRINGS();
    std::vector<std::string> names;
    GETELEMENTNAMES(names);
    GETSTATNAMES(names);
    LOAD_SPECIAL_TAG_CACHES();
    TAG_IS_AUTOSET(3);
    DESCRIBE_TAG_AUTOSET_PLACES(-2);
    CLEANUP_GLOBAL_RELOAD_DOC();
    CLOSE_GENERAL_RELD();
    GLOBAL_STRINGS_BUFFER.clear();
    return 0;
}
