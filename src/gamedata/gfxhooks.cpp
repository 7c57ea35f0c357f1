#include "gamedata/gfxhooks.h"

#include <string>

#include "foundation/folders.h"
#include "gamedata/defaultpals.h"
#include "gamedata/general_reld.h"
#include "gamedata/opengame.h"
#include "gamedata/rgfx.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/palette16.h"
#include "graphics/primitives.h"
#include "graphics/spriteload.h"
#include "graphics/spriteset.h"

namespace {

// The palette cache names the lump by its extension with the dot; as a
// GRAPHICS_FILE argument a name with a dot would be a whole lump name.
std::string graphics_extension_file(const std::string& ext) {
    return GRAPHICS_FILE(!ext.empty() && ext[0] == '.' ? ext.substr(1) : ext);
}

int32_t ui_colour(int32_t slot) {
    return slot >= 0 && slot < UICOLOR_SLOTS ? UILOOK[slot] : 0;
}

}  // namespace

void install_gamedata_gfx_hooks() {
    spriteload_hooks.game = &GAME;
    spriteload_hooks.workingdir = &WORKINGDIR;
    spriteload_hooks.rgfx_load_spriteset = [](int32_t sprtype, int32_t setnum, bool expect) {
        return RGFX_LOAD_SPRITESET(sprtype, setnum, expect);
    };
    spriteset_hooks.rgfx_open = [](int32_t sprtype, bool expect) {
        return RGFX_OPEN(sprtype, expect);
    };
    spriteset_hooks.rgfx_load_global_animations = RGFX_LOAD_GLOBAL_ANIMATIONS;
    spriteset_hooks.load_animations_node = LOAD_ANIMATIONS_NODE;
    palette16_hooks.graphics_file = graphics_extension_file;
    palette16_hooks.getdefaultpal = GETDEFAULTPAL;
    primitive_hooks.uicolor = ui_colour;
    allmodex_hooks.ui_background_colour = [] { return UILOOK[0]; };
    // The window title and the game's display name read "browse.txt" through it.
    folders_hooks.load_gamename = [](const std::string& path) { return LOAD_GAMENAME(path); };
}
