// The developer tools' installers, and every floor's as the player fills
// them (tools.h).
#include "tools/tools.h"

#include "backends/input.h"
#include "backends/music_sdl.h"
#include "foundation/cmdline.h"
#include "game/game.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/upgrade.h"
#include "graphics/allmodex.h"
#include "graphics/overlays.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "script/scripttools.h"
#include "scriptcommands/scriptcommands.h"
#include "slices/slices.h"
#include "tools/debugmenu.h"
#include "tools/editorlink.h"
#include "tools/overlays.h"
#include "tools/sliceedit.h"
#include "ui/browse.h"
#include "ui/dialogs.h"
#include "ui/menus.h"

// Connects the player's floors by filling hooks through which lower code reaches higher code.
// install_player_hooks works upward from the music and input backends to the game and its script
// commands, then ends with install_tool_hooks, which runs the four tool installers.
void install_tool_hooks() {
    install_slice_editor_hooks();
    install_debug_menu_hooks();
    install_debug_overlay_hooks();
    install_editor_link_hooks();
}

void install_player_hooks() {
    // Assigned here directly, like common_setoption below, while the other lines call an installer
    // or initialiser that does its own wiring.
    backend_hooks.music_get_info = MUSIC_GET_INFO;
    install_input_hooks();
    install_gfx_option_hooks();
    cmdline_hooks.common_setoption = COMMON_SETOPTION;
    install_gamedata_gfx_hooks();
    install_overlay_hooks();
    SLICES_INIT();
    install_dialog_hooks();
    install_browse_hooks();
    install_menu_hooks();
    SCRIPTING_INIT();
    install_script_error_hooks();
    install_script_tool_hooks();
    install_game_hooks();
    install_script_command_hooks();
    install_tool_hooks();
}
