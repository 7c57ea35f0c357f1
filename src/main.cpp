// The player's main program: the process start, then one pass of the
// per-game loop for each game played. It never returns: every way out goes
// through EXITPROGRAM.
#include <string>

#include "backends/gfx_sdl.h"
#include "backends/gfx_softwin.h"
#include "foundation/errors.h"
#include "game/game.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "tools/tools.h"

#if defined(__SANITIZE_ADDRESS__)
// SDL (the 1.2 layer over SDL 2, and SDL 2's drivers) keeps allocations of its
// own past SDL_Quit, and so do the libraries its X11 driver loads and
// SDL_mixer's MIDI decoder. Only frames in those libraries are named, so a
// leak of the player's own is still reported by a sanitizer build.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libSDL-1.2.so\nleak:libSDL2-2.0.so\nleak:libX11.so\nleak:libxcb\nleak:libdbus-1.so\n"
           "leak:libSDL_mixer-1.2.so\n";
}
#endif

namespace {

// What the lower floors ask of the floors above them, before anything runs.
void install_hooks() {
    gfx_sdl_register();
    gfx_softwin_register();
    install_player_hooks();
}

}  // namespace

int main(int argc, char** argv) {
    install_hooks();
    // Until a game's own palette is loaded, and for the error screen.
    LOAD_DEFAULT_MASTER_PALETTE(MASTER);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    PROCESS_START(argc, argv);
#ifndef NDEBUG
    for (const std::string& hook : unfilled_hooks()) debugc(errBug, "hook not installed at start-up: " + hook);
#endif
    for (;;) {
        GAME_START();
        PLAY_GAME();
    }
}
