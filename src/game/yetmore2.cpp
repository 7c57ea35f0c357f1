#include "game/yetmore2.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/fades.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"

// ---- Program exit --------------------------------------------------------------------------

void EXITPROGRAM(bool need_fade_out, int32_t errorout) {
    DEBUGINFO("Cleaning up and terminating " + std::to_string(errorout));
    GAM.INGAME = NO;
    if (need_fade_out && MODEX_INITIALISED) FADEOUT(UILOOK[46]);
    RELEASESTACK();
    RESETINTERPRETER();
    DESTROYSTACK(SCRST);
    CLOSEMUSIC();
    DEBUGINFO("Deleting tmpdir " + TMPDIR);
    if (!TMPDIR.empty()) KILLDIR(TMPDIR, true);
    MODIFIED_LUMPS.clear();
    RESTOREMODE();
    DEBUGINFO("End.");
    if (errorout == 0) END_DEBUG();
    std::fflush(nullptr);
    if (errorout == 0) std::exit(0);
    // After a failure the program's state is not to be trusted: no destructors.
    std::_Exit(errorout);
}

void EXIT_GRACEFULLY(bool need_fade_out) {
    if (!SOURCERPG.empty()) SAVE_GAME_CONFIG();
    EXITPROGRAM(need_fade_out, 0);
}

// ---- Window settings -----------------------------------------------------------------------

void SAVE_GAME_CONFIG() {
    bool fullscreen = false;
    if (!USER_TOGGLED_FULLSCREEN || !TRY_CHECK_FULLSCREEN(fullscreen)) return;
    const int32_t state = fullscreen ? YES : NO;
    DEBUGINFO("write " + GAM.FULLSCREEN_CONFIG_FILE + " : gfx.fullscreen = " + std::to_string(state));
    WRITE_INI_VALUE(GAM.FULLSCREEN_CONFIG_FILE, "gfx.fullscreen", state);
}
