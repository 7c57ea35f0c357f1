/*
 * Shuts the program down, fits the window and tick length to a loaded game, looks after temporary
 * folders, and runs the title screen and quit dialog. APPLY_GAME_WINDOW_SETTINGS settles
 * GAM.FULLSCREEN_CONFIG_FILE, which SAVE_GAME_CONFIG writes to when EXIT_GRACEFULLY leads to
 * EXITPROGRAM. SET_SPEEDCONTROL sets the SPEEDCONTROL that paces both interactive loops. The
 * keep-alive file that REFRESH_KEEPALIVE_FILE stamps and locks is what CLEANUP_OTHER_TEMP_FILES,
 * in another run, consults before deleting a folder.
 */
#include "game/yetmore2.h"

#include <algorithm>
#include <cctype>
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
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/os_posix.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "graphics/frame.h"
#include "graphics/spritecache.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/gamestrings.h"
#include "game/gameseams.h"
#include "game/moresubs.h"
#include "graphics/platform.h"
#include "graphics/spritetype.h"
#include "slices/spriteslice.h"
#include "gamedata/genwords.h"
#include "gamedata/textformat.h"
#include "gamedata/uiseams.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "slices/slices.h"
#include "ui/modalseams.h"

// ---- Program exit --------------------------------------------------------------------------

void EXITPROGRAM(bool need_fade_out, int32_t errorout) {
    DEBUGINFO("Cleaning up and terminating " + std::to_string(errorout));
    GAM.INGAME = NO;
    // The fade draws on the screen, so it needs an initialised video mode and has to come before
    // RESTOREMODE.
    if (need_fade_out && MODEX_INITIALISED) FADEOUT(UILOOK[UI_FADE_QUIT]);
    RELEASESTACK();
    RESETINTERPRETER();
    DESTROYSTACK(SCRST);
    CLOSEMUSIC();
    DEBUGINFO("Deleting tmpdir " + TMPDIR);
    // TMPDIR is empty until a folder has been chosen; an exit that early has nothing to delete.
    if (!TMPDIR.empty()) KILLDIR(TMPDIR, true);
    MODIFIED_LUMPS.clear();
    RESTOREMODE();
    DEBUGINFO("End.");
    if (errorout == 0) END_DEBUG();
    // std::_Exit does not flush stdio, so without this a failed run could lose buffered output.
    std::fflush(nullptr);
    if (errorout == 0) std::exit(0);
    // After a failure the program's state is not to be trusted: no destructors.
    std::_Exit(errorout);
}

void EXIT_GRACEFULLY(bool need_fade_out) {
    // With no game file open there is no game state to keep. The save has to come first because
    // EXITPROGRAM does not return.
    if (!SOURCERPG.empty()) SAVE_GAME_CONFIG();
    EXITPROGRAM(need_fade_out, 0);
}

// ---- Window settings -----------------------------------------------------------------------

void SAVE_GAME_CONFIG() {
    bool fullscreen = false;
    // The backend is asked only after a toggle by the player; if there was none, or it cannot
    // tell, the config file stays untouched.
    if (!USER_TOGGLED_FULLSCREEN || !TRY_CHECK_FULLSCREEN(fullscreen)) return;
    const int32_t state = fullscreen ? YES : NO;
    DEBUGINFO("write " + GAM.FULLSCREEN_CONFIG_FILE + " : gfx.fullscreen = " + std::to_string(state));
    WRITE_INI_VALUE(GAM.FULLSCREEN_CONFIG_FILE, "gfx.fullscreen", state);
}

double SPEEDCONTROL = 55;

namespace {

// Backend entry points are function pointers that may be null; a missing query counts as "no".
bool ask_backend(bool (*query)()) {
    return query && query();
}

void apply_game_resolution() {
    const XYPAIR want{GEN[genResolutionX], GEN[genResolutionY]};
    const XYPAIR now = GET_RESOLUTION();
    if (want.X == now.X && want.Y == now.Y) return;
    if (!ask_backend(Gfx_supports_variable_resolution)) {
        // In order of preference: the loop stops at the first backend that is available, whether
        // or not the switch succeeds.
        for (const char* name : {"sdl2", "sdl"}) {
            if (!HAVE_GFX_BACKEND(name)) continue;
            DEBUGINFO(std::string("Attempting to switch to gfx_") + name + " for flexible resolution");
            SWITCH_GFX(name);
            break;
        }
    }
    // Asked a second time because a switch above may have changed the answer. On failure the old
    // resolution and root slice size are both left alone.
    if (!ask_backend(Gfx_supports_variable_resolution)) {
        NOTIFICATION("This game requires use of the gfx_sdl/gfx_sdl2 backend; other graphics backends do "
                     "not support customisable resolution. Continuing anyway, but the game will probably "
                     "be unplayable!");
        return;
    }
    SET_RESOLUTION(want.X, want.Y);
    // The root slice has to match the new resolution: LIMITCAMERA, for one, takes its view size
    // from it.
    if (Slice* root = SLICETABLE.ROOT) {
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
    // Held to at least 1 because both are divisors below.
    const int64_t gamew = std::max<int32_t>(GEN[genResolutionX], 1);
    const int64_t gameh = std::max<int32_t>(GEN[genResolutionY], 1);
    if (w > 0 && h > 0) {
        // The tighter axis decides. For a 320 x 200 game on a 1920 x 1080 desktop with fraction
        // 0.8, the height gives 4.32 and the width 4.8, so the zoom is 4.
        const double fit = std::min(fraction * h / gameh, fraction * w / gamew);
        // Rounding may go up, and a fraction near 1 leaves no margin, so the loop steps back down.
        // A 320 x 180 game at fraction 1.0 on 1920 x 1080 starts at 6, but 1080 exceeds 1060, so
        // it ends at 5. Zoom 1 is kept even when it does not fit.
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
        // The window size is stored in tenths of the desktop, so 5 asks for half of it.
        const int32_t tenths = RUNNING_AS_SLAVE ? GEN[genTestWindowSize] : GEN[genWindowSize];
        SET_SCALE_FACTOR(AUTOMATIC_SCALE_FACTOR(tenths * 0.1), true);
    }
    // Must precede the read below. When the setting is shared, the file name chosen earlier stays,
    // so a later toggle is saved there.
    if (GAM.SHARED_FULLSCREEN_SETTING == NO) GAM.FULLSCREEN_CONFIG_FILE = CONFIG_FILE;
    if (SUPPORTS_FULLSCREEN_WELL() && !OVERRODE_DEFAULT_FULLSCREEN && !USER_TOGGLED_FULLSCREEN &&
        !RUNNING_AS_SLAVE && GAM.SHARED_FULLSCREEN_SETTING == NO) {
        // The default -2 marks a missing key, which is then replaced by the game's own preference.
        int32_t fullscreen = READ_INI_INT(GAM.FULLSCREEN_CONFIG_FILE, "gfx.fullscreen", -2);
        DEBUGINFO(GAM.FULLSCREEN_CONFIG_FILE + " : gfx.fullscreen = " + std::to_string(fullscreen) +
                  ", genFullscreen = " + std::to_string(GEN[genFullscreen]));
        if (fullscreen == -2) fullscreen = GEN[genFullscreen];
        // The backend call takes the opposite sense: 1 means windowed.
        if (Gfx_setwindowed) Gfx_setwindowed(fullscreen == 0 ? 1 : 0);
    } else {
        DEBUGINFO("Preserving fullscreen/windowed state");
    }
    // A game started by another keeps the sharing choice already made; only the first game in a
    // chain sets it.
    if (GAM.STARTED_BY_RUN_GAME != NO) {
        DEBUGINFO("A previous game set shared_fullscreen_setting");
        return;
    }
    DEBUGINFO("genRungameFullscreenIndependent: " + std::to_string(GEN[genRungameFullscreenIndependent]));
    // Set last, so the tests above still see the previous value; the new one counts from the next
    // call on.
    GAM.SHARED_FULLSCREEN_SETTING = GEN[genRungameFullscreenIndependent] == 0 ? YES : NO;
}

void SET_SPEEDCONTROL() {
    // Clamping comes before the comparisons below, so a stored 5 becomes 16 and then, without
    // vertical sync, 16.666.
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
    // localtime_r fills the caller's tm rather than the static buffer that localtime shares.
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &tm);
    return stamp;
}

namespace {

// The descriptor, -1 while nothing is open, and the path it was opened under; the two change
// together so that a moved TMPDIR is noticed.
int keepalive_fd = -1;
std::string keepalive_path;

bool is_datestr(const std::string& s) {
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return false;
    // The digit test must come before std::stoi, which throws on text that is not a number.
    for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    // Only ranges are checked, not the length of each month: 2023-02-31 passes, 2023-13-01 does
    // not.
    const int month = std::stoi(s.substr(5, 2)), day = std::stoi(s.substr(8, 2));
    return month >= 1 && month <= 12 && day >= 1 && day <= 31;
}

// The days since a "yyyy-mm-dd" date, or false when it is none.
bool age_of(const std::string& datestr, int32_t& days) {
    if (!is_datestr(datestr)) return false;
    days = DAYS_SINCE_DATESTR(datestr);
    return true;
}

std::string keepalive_date(const std::string& file) {
    return STRING_FROM_FILE(file).substr(0, 10);
}

// Turns "qelmarin20240506" plus any tail into "2024-05-06". A name too short gives an empty string
// and other text gives a malformed date; is_datestr turns down both.
std::string name_date(std::string name) {
    if (name.compare(0, 8, "qelmarin") == 0) name = name.substr(8);
    if (name.size() < 8) return "";
    return name.substr(0, 4) + "-" + name.substr(4, 2) + "-" + name.substr(6, 2);
}

void show_cleanup_progress(size_t index, size_t last) {
    if (!MODEX_INITIALISED) return;
    const Frame* page = VPAGES[VPAGE];
    CENTERBOX(page->w / 2, 65, 200, 16, 1, VPAGE);
    // With a single folder last is 0, and the maximum avoids dividing by it. Index 1 of last 4
    // shows 25%.
    const int64_t percent = static_cast<int64_t>(100.0 / std::max<size_t>(last, 1) * index);
    EDGEPRINT("Cleaning up files: " + std::to_string(percent) + "%", POS_CENTRE, 60, UILOOK[UI_TEXT], VPAGE);
    SETVISPAGE(VPAGE, false);
}

}  // namespace

void REFRESH_KEEPALIVE_FILE() {
    const std::string path = TMPDIR + "keepalive.tmp";
    // A TMPDIR recreated between games took the old file, and the lock, with it.
    if (keepalive_fd >= 0 && (path != keepalive_path || !REAL_ISFILE(path))) {
        close_locked_file(keepalive_fd);
        keepalive_fd = -1;
    }
    // The descriptor stays open between refreshes because the lock goes with it; other runs test
    // that lock through locked_elsewhere.
    if (keepalive_fd < 0) {
        keepalive_fd = open_and_lock_file(path);
        keepalive_path = path;
    }
    // A failed open or write is only logged, and a failed open is tried again at the next refresh.
    if (keepalive_fd < 0 || !rewrite_through(keepalive_fd, local_date_time()))
        DEBUG("Could not write " + path);
}

// An unreadable date gives 0, the same as today's. CLEANUP_OTHER_TEMP_FILES needs to tell the two
// apart, so it calls age_of itself.
int32_t READ_KEEPALIVE_AS_DAYS(const std::string& file) {
    int32_t days = 0;
    age_of(keepalive_date(file), days);
    return days;
}

int32_t GUESS_AGE_BY_TMPDIR_NAME(const std::string& name) {
    int32_t days = 0;
    age_of(name_date(name), days);
    return days;
}

void CLEANUP_OTHER_TEMP_FILES() {
    // The trailing slash goes first; otherwise the last path component would be empty instead of
    // the folder's name.
    const std::string parent = TRIMFILENAME(TRIM_TRAILING_SLASHES(TMPDIR));
    const std::string own = TRIMPATH(TRIM_TRAILING_SLASHES(TMPDIR));
    const std::vector<std::string> names = list_subdirs(parent, "*.*.tmp", false);
    for (size_t i = 0; i < names.size(); i++) {
        const std::string& name = names[i];
        const std::string path = parent + "/" + name;
        const std::string keepalive = path + "/keepalive.tmp";
        if (name == own) {
            DEBUGINFO("Ignore " + name + " because we are using it");
            continue;
        }
        if (!IS_TMPDIR_NAME(name)) {
            DEBUGINFO("Ignore " + name + " because it is not named like our temporary folders");
            continue;
        }
        // Tested before the keep-alive file is looked at, so a link or another user's folder is
        // passed over without reading inside it.
        if (!is_own_real_folder(path)) {
            DEBUGINFO("Ignore " + name + " because it is a link or belongs to someone else");
            continue;
        }
        // The lock outranks the date: a program left running for a week keeps its folder even if
        // its last refresh is old.
        if (locked_elsewhere(keepalive)) {
            DEBUGINFO("Ignore " + name + " because a running program holds it");
            continue;
        }
        const bool has_keepalive = REAL_ISFILE(keepalive);
        // The name's date is used only when there is no keep-alive file. One that exists but holds
        // no valid date does not fall back to the name, and the folder is kept.
        const std::string datestr = has_keepalive ? keepalive_date(keepalive) : name_date(name);
        // A folder 5 days old is deleted if its keep-alive file says so, but kept if only its name
        // does. Exactly 3 or 14 days is still kept, since the test is strictly greater.
        const int32_t threshold = has_keepalive ? 3 : 14;
        int32_t age = 0;
        if (!age_of(datestr, age)) {
            DEBUGINFO("Ignore " + name + " because its date cannot be read");
            continue;
        }
        if (age > threshold) {
            show_cleanup_progress(i, names.size() - 1);
            DEBUGINFO("CLEAN " + path + " because it has been dead for about " + std::to_string(age) + " days");
            KILLDIR(path, true);
        } else {
            DEBUGINFO("Ignore " + name + " because it has only been dead " + std::to_string(age) + " days");
        }
    }
}

// ---- Title screen --------------------------------------------------------------------------

bool TITLESCREEN() {
    Frame* backdrop = FRAME_LOAD(SPRTYPEBACKDROP, GEN[genTitle]);
    // The word holds the song number plus one; 0 means no title music.
    if (GEN[genTitleMusic] > 0) WRAPPEDSONG(GEN[genTitleMusic] - 1);
    SETKEYS(false);
    bool answer = true;
    for (;;) {
        SETWAIT(SPEEDCONTROL, 0);
        SETKEYS(false);
        if (GAM.NEED_FADE_IN == NO) {
            // Tested ahead of the any-key check, which would otherwise be able to take the cancel
            // key for a start.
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
        // Comes after the page is shown, so that the fade has the title picture to bring up.
        CHECK_FOR_QUEUED_FADE_IN();
        DOWAIT();
    }
    FRAME_UNLOAD(&backdrop);
    return answer;
}


// ---- Quit dialog ---------------------------------------------------------------------------

namespace {

constexpr int32_t QUIT_BOXSTYLE = 14;

// State of one quit dialog. VERIFY_QUIT fills it, and ptr2 ties the parts together: keys and mouse
// move it, the thresholds judge it, and draw places the leader and lights the answers by it.
struct QuitDialog {
    std::string prompt, yes, no;
    int32_t direction = 2;  // the leader faces down until walked
    XYPAIR box{200, 42};
    int32_t ptr2 = 0;  // the leader's walk so far; negative is towards "Yes"
    int32_t walkthreshold = 0, usethreshold = 0;
    // Animation counters: tog flips every frame and alternates the highlight colour; wtog runs
    // 0..3 and is halved, so each walking frame lasts two ticks.
    int32_t tog = 0, wtog = 0;
    Slice* leader = nullptr;
    Slice* sprite = nullptr;

    // The answer the leader's walk decides: quit when it went towards "Yes".
    static void choose(int32_t ptr2) {
        if (ptr2 < 0) {
            GAM.QUIT = YES;
            FADEOUT(UILOOK[UI_FADE_QUIT]);
        }
    }

    // The mouse's part of a frame; true when the dialog ends.
    bool mouse(const MOUSEINFO& m, XYPAIR centre) {
        const int32_t top = centre.Y - box.Y / 2;
        // Each answer's area runs from the box edge to usethreshold short of the centre. In a
        // 200-wide box that is 80 pixels a side, with a neutral strip of 40 between them.
        const int32_t w = box.X / 2 - usethreshold;
        const auto inside = [&](int32_t left) {
            return m.x >= left && m.x < left + w && m.y >= top && m.y < top + box.Y;
        };
        if (inside(centre.X - box.X / 2)) {
            // Hovering walks the leader but stops at walkthreshold, and VERIFY_QUIT decides only
            // beyond it, so the pointer alone never answers; it takes a click or the use key.
            ptr2 = std::max(ptr2 - 5, -walkthreshold);
            direction = 3;
            // The hover step has already been taken, so a click with the leader at rest sees -5
            // and counts as "Yes".
            if ((m.clicks & MOUSELEFT) && ptr2 <= 0) {
                choose(ptr2);
                return true;
            }
        } else if (inside(centre.X + usethreshold)) {
            ptr2 = std::min(ptr2 + 5, walkthreshold);
            direction = 1;
        }
        // Any other click, on "No" or outside the box, closes the dialog and leaves GAM.QUIT as it
        // was.
        return (m.clicks & (MOUSELEFT | MOUSERIGHT)) != 0;
    }

    void draw(int32_t holdscreen, XYPAIR centre) {
        COPYPAGE(holdscreen, VPAGE);
        CENTERBOX(centre.X, centre.Y - 5, box.X, box.Y, QUIT_BOXSTYLE + 1, VPAGE);
        // Two frames per direction: facing left (3) with wtog at 2 gives frame 7.
        if (sprite && sprite->SliceType == slSprite) ChangeSpriteSlice(sprite, SPRTYPEINVALID, -1, -2, direction * 2 + wtog / 2);
        if (leader) DrawSliceAt(leader, centre.X + ptr2 - 10, centre.Y + box.Y / 2 - 31, 20, 20, VPAGE, true);
        EDGEPRINT(prompt, POS_CENTRE, centre.Y - box.Y / 2 + 1, UILOOK[UI_TEXT], VPAGE);
        const auto colour = [&](bool chosen) { return UILOOK[chosen ? UI_SELECTED + tog : UI_MENU_ITEM]; };
        // An answer lights up only past usethreshold, exactly when the use key would accept it.
        EDGEPRINT(yes, centre.X - box.X / 2 + 10, centre.Y - 4, colour(ptr2 < -usethreshold), VPAGE);
        EDGEPRINT(no, centre.X + box.X / 2 - 10 - TEXTWIDTH(no, 1), centre.Y - 4, colour(ptr2 > usethreshold),
                  VPAGE);
    }
};

}  // namespace

void VERIFY_QUIT() {
    QuitDialog d;
    d.prompt = READGLOBALSTRING(55, "Quit Playing?", 20);
    d.yes = READGLOBALSTRING(57, "Yes", 10);
    d.no = READGLOBALSTRING(58, "No", 10);
    // A copy of the screen as it was; every frame starts from it, which erases the leader's last
    // position. It must be freed on the way out.
    const int32_t holdscreen = DUPLICATEPAGE(VPAGE);
    SHOW_VIRTUAL_GAMEPAD();

    d.leader = LEADER_SLICE();
    d.sprite = d.leader ? LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, d.leader, -1) : nullptr;
    // Without a sprite the dialog still runs, with the default box height.
    if (!d.sprite) {
        debugc(errShowBug, "verify_quit: null slice");
    } else {
        // The box grows with the sprite: a height of 20 gives 42, and 32 gives 54.
        d.box.Y = std::max(20, d.sprite->Height) + 22;
        d.sprite->Y = 0;
    }
    const Frame* page = VPAGES[VPAGE];
    // Narrow pages shrink the box, and the thresholds with it: a page 180 wide gives 174, with 43
    // to walk and 17 for the use key.
    d.box.X = std::min(200, page->w - 6);
    d.walkthreshold = d.box.X / 4;
    d.usethreshold = d.box.X / 10;
    SETKEYS(false);

    for (;;) {
        SETWAIT(SPEEDCONTROL, 0);
        SETKEYS(false);
        d.tog ^= 1;
        PLAYTIMER();
        d.wtog = (d.wtog + 1) % 4;
        if (KEYVAL(ctlCancel) > 1) break;
        // Judged before this frame's movement, so the step that crosses the threshold is drawn
        // once first. At 5 pixels a frame and a threshold of 50, the eleventh step reaches 55 and
        // the next frame ends the dialog. A walk to the right ends it too, but choose then does
        // nothing.
        if ((KEYVAL(ctlUse) > 1 && std::abs(d.ptr2) > d.usethreshold) || std::abs(d.ptr2) > d.walkthreshold) {
            QuitDialog::choose(d.ptr2);
            break;
        }
        const bool left = KEYVAL(ctlLeft) > 0, right = KEYVAL(ctlRight) > 0;
        if (left) {
            d.ptr2 -= 5;
            d.direction = 3;
        }
        if (right) {
            d.ptr2 += 5;
            d.direction = 1;
        }
        const Frame* vpage = VPAGES[VPAGE];
        const XYPAIR centre{vpage->w / 2, vpage->h / 2};
        // The mouse is left out while an arrow key is down, so a pointer resting on an answer
        // cannot pull against the keys.
        if (GET_GEN_BOOL("/mouse/mouse_menus") && !left && !right && d.mouse(READMOUSE(), centre)) break;
        d.draw(holdscreen, centre);
        SETVISPAGE(VPAGE, true);
        DOWAIT();
    }
    FREEPAGE(holdscreen);
    SETKEYS(false);
}
