// Map lumps come from game files. The first byte picks the reader, the
// second the game's NPC record length; the rest is the lump: a tilemap lump
// (inspected, loaded both ways, merged with itself), a zone map document
// (loaded, saved and loaded again, then changed), NPC definitions and
// locations, an NPC instances document, or the doors and door links.
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/errors.h"
#include "fuzz/fuzz_scratch.h"
#include "gamedata/doors.h"
#include "gamedata/general.h"
#include "gamedata/npcs.h"
#include "gamedata/opengame.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"
#include "storage/reload.h"

namespace {

void quiet() {
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    error_hooks.notification = [](const std::string&, bool) { return 0; };
}

void tilemaps(const std::string& file) {
    TILEMAPINFO info;
    GETTILEMAPINFO(file, info);
    std::vector<TILEMAP> layers;
    LOADTILEMAPS(layers, file, true);
    LOADTILEMAPS(layers, file);
    MERGETILEMAPS(layers, file, file);
    TILEMAP one;
    LOADTILEMAP(one, file);
    MERGETILEMAP(one, file, file);
}

void zonemap(const std::string& file) {
    // A legal size may still ask for 2 bytes a tile of a 32678 x 32678 map;
    // the fuzzer's memory limit is lower than that.
    {
        RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
        if (!doc || !RELOAD::DOCUMENTROOT(doc.get())) return;
        const int64_t w = RELOAD::GETCHILDNODEINT(RELOAD::DOCUMENTROOT(doc.get()), "w");
        const int64_t h = RELOAD::GETCHILDNODEINT(RELOAD::DOCUMENTROOT(doc.get()), "h");
        if (w > 0 && h > 0 && w * h > (int64_t{1} << 22)) return;
    }
    ZONEMAP z;
    LOADZONEMAP(z, file);
    const std::string again = fuzzscratch::folder() + "/again.z";
    SAVEZONEMAP(z, again);
    ZONEMAP back;
    LOADZONEMAP(back, again);
    for (int32_t y = 0; y < back.HIGH && y < 8; ++y)
        for (int32_t x = 0; x < back.WIDE && x < 8; ++x) {
            SETZONETILE(back, 1 + x, x, y);
            UNSETZONETILE(back, 1 + y, x, y);
            CHECKZONEATTILE(back, 2, x, y);
        }
    DEBUGZONEMAP(back, 0, 0);
}

void npcs(const std::string& file) {
    std::vector<NPCTYPE> defs;
    LOADNPCD(file, defs);
    std::vector<NPCINST> inst(MAX_NPC_INSTANCES);
    LOADNPCL(file, inst);
    LOAD_NPC_INSTANCES(file, inst);
    CLEANNPCL(inst);
}

void doors(const std::string& file) {
    std::vector<DOOR> d(MAX_DOORS);
    DESERDOORS(file, d, 0);
    DESERDOORS(file, d, 1);
    std::vector<DOORLINK> links(MAX_DOORLINKS);
    DESERDOORLINKS(file, links);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    quiet();
    WORKINGDIR = fuzzscratch::folder();
    const uint8_t binsize[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, data[1], 0};
    fuzzscratch::write_input("binsize.bin", binsize, sizeof binsize);
    CLEAR_BINSIZE_CACHE();
    const std::string file = fuzzscratch::write_input("lump", data + 2, size - 2);
    switch (data[0] % 4) {
        case 0: tilemaps(file); break;
        case 1: zonemap(file); break;
        case 2: npcs(file); break;
        default: doors(file); break;
    }
    return 0;
}
