// Master palettes, UI colours and sprite-set documents come from game files.
// The first byte picks the file the rest of the input becomes:
//   0  "palettes.bin": palettes 0-3 read, one saved and read back;
//   1  "uicolors.bin": the records of palettes 0-3 read;
//   2  "general.reld": its "uicolors" nodes read for palettes 0-3 and saved;
//   3+ a sprite-set document ("walkabouts.rgfx", or "enemies.rgfx" when the
//      byte is odd): opened, every set counted, found and loaded, and each
//      loaded set stored into a new document and read back.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/rgfx.h"
#include "gamedata/uicolors.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "storage/reload.h"

namespace {

// A frameset header may ask for 2048 x 2048 x 4 bytes a frame; a tiny input
// must not make the fuzzer's memory limit the finding.
bool modest(RELOAD::NODE* set) {
    RELOAD::NODE* fs = RELOAD::GETCHILDBYNAME(set, "frameset");
    if (!fs) return true;
    const int64_t w = RELOAD::GETCHILDNODEINT(fs, "w"), h = RELOAD::GETCHILDNODEINT(fs, "h");
    const int64_t n = RELOAD::COUNTCHILDREN(fs, "frame");
    return w >= 0 && h >= 0 && w <= 2048 && h <= 2048 && w * h * 4 * n <= (32 << 20);
}

void palettes() {
    MasterPal pal;
    for (int32_t n = -1; n < 4; n++) LOADPALETTE(pal, n);
    GEN[genMasterPalette] = 7;  // not the one saved: no ".mas" lump
    if (SAVEPALETTE(pal, 2)) {
        MasterPal back;
        LOADPALETTE(back, 2);
        if (std::memcmp(back, pal, sizeof pal) != 0) __builtin_trap();
    }
}

void uicolors() {
    UiColors ui{};
    BoxStyles box{};
    for (int32_t n = -1; n < 5; n++) LOADUICOLORS(ui, box, n);
}

void general_reld() {
    uicolors();
    UiColors ui{};
    BoxStyles box{};
    LOADUICOLORS(ui, box, 1);
    SAVEUICOLORS(ui, box, 1);
    UiColors back{};
    BoxStyles backbox{};
    LOADUICOLORS(back, backbox, 1);
    if (back != ui) __builtin_trap();
    CLOSE_GENERAL_RELD();
}

void document(int32_t sprtype) {
    RELOAD::DOC* doc = RGFX_OPEN(sprtype, false);
    if (!doc) return;
    for (int32_t t = 0; t <= SPRTYPELASTLOADABLE; t++) RGFX_NUM_SPRITESETS(doc, t);
    RGFX_FIND_SPRITESET(doc, SPRTYPESMALLENEMY, 0);
    RELOAD::DOC* out = RGFX_CREATE_DOC();
    RELOAD::NODE* sets = RELOAD::GETCHILDBYNAME(RELOAD::DOCUMENTROOT(doc), "spritesets");
    int visited = 0;
    for (RELOAD::NODE* set = RELOAD::FIRSTCHILD(sets, "spriteset"); set && visited < 32;
         set = RELOAD::NEXTSIBLING(set, "spriteset"), visited++) {
        if (!modest(set)) continue;
        const int32_t setnum = (int32_t)RELOAD::GETINTEGER(set);
        Frame* fr = RGFX_LOAD_SPRITESET(doc, sprtype, setnum, visited % 2 == 0);
        if (!fr) continue;
        RGFX_SAVE_SPRITESET(out, fr, SPRTYPEPORTRAIT, setnum, visited);
        Frame* back = RGFX_LOAD_SPRITESET(out, SPRTYPEPORTRAIT, setnum, false);
        if (!back || back->arraylen != fr->arraylen) __builtin_trap();
        if (fr->sprset && back->sprset->ANIMATIONS.size() != fr->sprset->ANIMATIONS.size())
            __builtin_trap();
        FRAME_UNLOAD(&back);
        FRAME_UNLOAD(&fr);
    }
    SpriteSet* anims = RGFX_LOAD_GLOBAL_ANIMATIONS(doc);
    RGFX_SAVE_GLOBAL_ANIMATIONS(out, anims);
    SPRITESET_UNLOAD(&anims);
    RELOAD::FREEDOCUMENT(out);
    RELOAD::FREEDOCUMENT(doc);
    SPRITE_CACHE_FREE();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzscratch::folder();  // the quiet error hook
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    static const bool installed = (install_gamedata_gfx_hooks(), true);
    (void)installed;
    if (size < 1) return 0;
    WORKINGDIR = fuzzscratch::fresh_folder("game");
    GAME = WORKINGDIR + "/fuzz";
    CLOSE_GENERAL_RELD();
    CLEAR_BINSIZE_CACHE();
    GEN.fill(0);
    GEN[genLastMasterPal] = 3;
    // binsize.bin: "uicolors.bin" records of the current 126 bytes.
    const uint8_t sizes[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 126, 0};
    fuzzscratch::write_input("game/binsize.bin", sizes, sizeof sizes);
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    const uint8_t kind = data[0];
    static const char* const files[] = {"palettes.bin", "uicolors.bin", "general.reld"};
    const std::string name =
        kind < 3 ? files[kind] : (kind % 2 ? "enemies.rgfx" : "walkabouts.rgfx");
    fuzzscratch::write_input(("game/" + name).c_str(), data + 1, size - 1);
    switch (kind) {
        case 0:
            palettes();
            break;
        case 1:
            uicolors();
            break;
        case 2:
            general_reld();
            break;
        default:
            document(kind % 2 ? SPRTYPEENEMY : SPRTYPEWALKABOUT);
            break;
    }
    CLOSE_GENERAL_RELD();
    return 0;
}
