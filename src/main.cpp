// The player's main program. Until the map mode exists it does the start-up
// steps of the foundation and leaves through the exit path.
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "backends/backends.h"
#include "backends/gfx_sdl.h"
#include "backends/gfx_softwin.h"
#include "backends/music_sdl.h"
#include "backends/input.h"
#include "game/moresubs.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "gamedata/upgrade.h"
#include "graphics/allmodex.h"
#include "graphics/overlays.h"
#include "script/scripterrors.h"
#include "slices/slices.h"
#include "ui/dialogs.h"

namespace {

// The program folder, ending in a separator.
std::string APP_DIR;

std::string current_folder() {
    std::error_code ec;
    const std::filesystem::path p = std::filesystem::current_path(ec);
    return ec ? std::string(".") : p.string();
}

std::string with_slash(const std::string& folder) {
    return !folder.empty() && folder.back() == '/' ? folder : folder + "/";
}

// Runs on every exit, fatal ones included: the run's temporary folder never outlives it.
void cleanup_at_exit() {
    if (!TMPDIR.empty()) KILLDIR(TMPDIR, true);
}

}  // namespace

int main(int argc, char** argv) {
    LOWLEVEL_INIT(argc, argv);
    ORIG_DIR = current_folder();
    APP_DIR = with_slash(program_dir());
    LOG_DIR = with_slash(current_folder());
    external_log("starting debug log...");
    START_NEW_DEBUG("Starting QELMARIN Game");

    SETTINGS_DIR = GET_SETTINGS_DIR();
    DOCUMENTS_DIR = GET_DOCUMENTS_DIR();
    TMPDIR = GET_TMPDIR();
    error_hooks.cleanup = cleanup_at_exit;
    SET_GLOBAL_CONFIG_FILE();
    CONFIG_PREFIX = "game.";
    gfx_sdl_register();
    gfx_softwin_register();
    backend_hooks.music_get_info = MUSIC_GET_INFO;
    install_input_hooks();
    input_hooks.graceful_exit = [] { exit_program(false, 0); };
    const std::string preferred_backend = READ_CONFIG_STR("gfx.backend", "");
    if (!preferred_backend.empty()) PREFER_GFX_BACKEND(preferred_backend);

    install_gfx_option_hooks();
    cmdline_hooks.common_setoption = COMMON_SETOPTION;
    install_gamedata_gfx_hooks();
    // Until a game's own palette is loaded, and for the error screen.
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    install_overlay_hooks();
    SLICES_INIT();
    install_dialog_hooks();
    install_script_error_hooks();
    install_tag_hooks();
    // The player's own options; map mode's handler will take this over.
    cmdline_hooks.game_setoption = ERRLVL_SETOPTION;

    std::vector<std::string> cmdline_args;
    PROCESSCOMMANDLINE(cmdline_args, GAMEVELKOR_SETOPTION, ORIG_DIR + "/qelmarin_arguments.txt",
                       argc, argv);
    for (const std::string& word : cmdline_args) {
        // Games and folders are the game choice's; anything else was a mistake.
        const std::string ext = LCASE_ASCII(JUSTEXTENSION(word));
        if (ISDIR(word) || (ext == "rpg" && ISFILE(word))) continue;
        REPORT_UNRECOGNISED_ARGUMENT(word);
    }
    exit_program(false, 0);
}
