#include "game/yetmore2.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "backends/audiofile.h"
#include "backends/backends.h"
#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/fades.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/textformat.h"
#include "gamedata/uiseams.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "slices/slices.h"
#include "ui/modalseams.h"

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

double SPEEDCONTROL = 55;

namespace {

bool ask_backend(bool (*query)()) {
    return query && query();
}

void apply_game_resolution() {
    const XYPAIR want{GEN[genResolutionX], GEN[genResolutionY]};
    const XYPAIR now = GET_RESOLUTION();
    if (want.X == now.X && want.Y == now.Y) return;
    if (!ask_backend(Gfx_supports_variable_resolution)) {
        for (const char* name : {"sdl2", "sdl"}) {
            if (!HAVE_GFX_BACKEND(name)) continue;
            DEBUGINFO(std::string("Attempting to switch to gfx_") + name + " for flexible resolution");
            SWITCH_GFX(name);
            break;
        }
    }
    if (!ask_backend(Gfx_supports_variable_resolution)) {
        NOTIFICATION("This game requires use of the gfx_sdl/gfx_sdl2 backend; other graphics backends do "
                     "not support customisable resolution. Continuing anyway, but the game will probably "
                     "be unplayable!");
        return;
    }
    SET_RESOLUTION(want.X, want.Y);
    if (Slice* root = game_slice_root()) {
        root->Width = want.X;
        root->Height = want.Y;
    }
    if (Gfx_recenter_window_hint) Gfx_recenter_window_hint();
    SETVISPAGE(VPAGE, false);
    UpdateScreenSlice(false);
}

}  // namespace

int32_t AUTOMATIC_SCALE_FACTOR(double fraction) {
    int32_t zoom = 2;
    int32_t w = 0, h = 0;
    GET_SCREEN_SIZE(w, h);
    DEBUGINFO("automatic_scale_factor(" + FORMAT_FLOAT(fraction, 6) + "), screen size: " + std::to_string(w) +
              "*" + std::to_string(h));
    const int64_t gamew = std::max<int32_t>(GEN[genResolutionX], 1);
    const int64_t gameh = std::max<int32_t>(GEN[genResolutionY], 1);
    if (w > 0 && h > 0) {
        const double fit = std::min(fraction * h / gameh, fraction * w / gamew);
        zoom = static_cast<int32_t>(std::max(1.0, std::nearbyint(fit)));
        while (zoom != 1 && (gamew * zoom > w || gameh * zoom > h - 20)) zoom--;
    }
    return zoom;
}

void APPLY_GAME_WINDOW_SETTINGS() {
    if (GEN[genResolutionX] < 10 || GEN[genResolutionY] < 10) return;
    LOCK_RESOLUTION();
    apply_game_resolution();
    if (!OVERRODE_DEFAULT_ZOOM) {
        const int32_t tenths = RUNNING_AS_SLAVE ? GEN[genTestWindowSize] : GEN[genWindowSize];
        SET_SCALE_FACTOR(AUTOMATIC_SCALE_FACTOR(tenths * 0.1), true);
    }
    if (GAM.SHARED_FULLSCREEN_SETTING == NO) GAM.FULLSCREEN_CONFIG_FILE = CONFIG_FILE;
    if (SUPPORTS_FULLSCREEN_WELL() && !OVERRODE_DEFAULT_FULLSCREEN && !USER_TOGGLED_FULLSCREEN &&
        !RUNNING_AS_SLAVE && GAM.SHARED_FULLSCREEN_SETTING == NO) {
        int32_t fullscreen = READ_INI_INT(GAM.FULLSCREEN_CONFIG_FILE, "gfx.fullscreen", -2);
        DEBUGINFO(GAM.FULLSCREEN_CONFIG_FILE + " : gfx.fullscreen = " + std::to_string(fullscreen) +
                  ", genFullscreen = " + std::to_string(GEN[genFullscreen]));
        if (fullscreen == -2) fullscreen = GEN[genFullscreen];
        if (Gfx_setwindowed) Gfx_setwindowed(fullscreen == 0 ? 1 : 0);
    } else {
        DEBUGINFO("Preserving fullscreen/windowed state");
    }
    if (GAM.STARTED_BY_RUN_GAME != NO) {
        DEBUGINFO("A previous game set shared_fullscreen_setting");
        return;
    }
    DEBUGINFO("genRungameFullscreenIndependent: " + std::to_string(GEN[genRungameFullscreenIndependent]));
    GAM.SHARED_FULLSCREEN_SETTING = GEN[genRungameFullscreenIndependent] == 0 ? YES : NO;
}

void SET_SPEEDCONTROL() {
    double ms = std::clamp<int32_t>(GEN[genMillisecondsPerTick], 16, 200);
    if (!ask_backend(Gfx_vsync_supported)) {
        if (ms == 16) ms = 16.666;
        if (ms == 33) ms = 33.333;
    }
    SPEEDCONTROL = ms;
}

// ---- Temporary folders ---------------------------------------------------------------------

std::string local_date_time() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    return stamp;
}

void REFRESH_KEEPALIVE_FILE() {
    STRING_TO_FILE(local_date_time(), TMPDIR + "keepalive.tmp");
}

// ---- Title screen --------------------------------------------------------------------------

bool TITLESCREEN() {
    constexpr int32_t SPRTYPE_BACKDROP = 9;
    Frame* backdrop = FRAME_LOAD(SPRTYPE_BACKDROP, GEN[genTitle]);
    if (GEN[genTitleMusic] > 0) WRAPPEDSONG(GEN[genTitleMusic] - 1);
    SETKEYS(false);
    bool answer = true;
    for (;;) {
        SETWAIT(SPEEDCONTROL, 0);
        SETKEYS(false);
        if (GAM.NEED_FADE_IN == NO) {
            if (KEYVAL(ctlCancel) > 1) {
                answer = false;
                break;
            }
            if (ANYKEYPRESSED(true, true, 1)) break;
        }
        CLEARPAGE(VPAGE);
        Frame* page = VPAGES[VPAGE];
        if (backdrop)
            FRAME_DRAW(backdrop, nullptr, (page->w - backdrop->w) / 2, (page->h - backdrop->h) / 2, 1, false,
                       page);
        SETVISPAGE(VPAGE, true);
        CHECK_FOR_QUEUED_FADE_IN();
        DOWAIT();
    }
    FRAME_UNLOAD(&backdrop);
    return answer;
}

void CLEANUP_OTHER_TEMP_FILES() {
    // The judging of other runs' folders is not built yet: nothing is deleted.
}
