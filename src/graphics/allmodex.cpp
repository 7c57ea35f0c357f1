#include "graphics/allmodex.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <thread>

#include "foundation/array.h"
#include "foundation/cmdline.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "graphics/spritecache.h"

// ---- State ---------------------------------------------------------------------------------

bool MODEX_INITIALISED = false;
std::string REMEMBER_TITLE;
int32_t CURSORVISIBILITY = -2;
bool LOADED_SCREENSHOT_SETTINGS = false;
bool DISABLE_NATIVE_TEXT_INPUT = false;
int32_t GIF_MAX_FPS = 30;
bool GIF_SHOW_KEYS = false;
bool GIF_SHOW_MOUSE = false;
std::string MACROFILE;
POLLINGTHREADSTATE POLLTHREAD;

std::vector<Frame*> VPAGES;
Frame** VPAGESP = nullptr;
int32_t DEFAULT_PAGE_BITDEPTH = 8;
XYPAIR WINDOWSIZE{320, 200};
XYPAIR MINWINSIZE{0, 0};
bool RESIZING_ENABLED = false;

double WAITTIME = 0;
double FLAGTIME = 0;
bool SETWAIT_CALLED = false;
int32_t TICKCOUNT = 0;
int32_t GLOBAL_TOG = 0;
bool USE_SPEED_CONTROL = true;
double BASE_FPS_MULTIPLIER = 1.0;
double FPS_MULTIPLIER = 1.0;
bool LOG_SLOW = false;
int32_t MAX_DISPLAY_FPS = 90;
double LASTFRAME = 0;
int32_t LAST_SETVISPAGE = -1;
SKIPPEDFRAME SKIPPED_FRAME;
bool SCREENSHOT_RECORD_OVERLAYS = false;
std::unique_ptr<VIDEORECORDER> RECORDVID;
RGBcolor INTPAL[256] = {};
bool UPDATEPAL = false;
std::string OVERLAY_MESSAGE;
double OVERLAY_HIDE_TIME = 0;
bool OVERLAY_REPLAY_DISPLAY = false;
int32_t OVERLAY_SHOWFPS = 0;
bool OVERLAYS_ENABLED = true;

std::mutex GFXMUTEX;
bool MAIN_THREAD_IN_GFX_BACKEND = false;
AllmodexHooks allmodex_hooks;

double real_timer() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}
void real_sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
AllmodexClock allmodex_clock{real_timer, real_sleep_ms};

namespace {

double now() { return allmodex_clock.now(); }

// The Frames reach the pages and the shown palette through their hooks:
// from program start, and again whenever graphics start.
void install_frame_hooks() {
    frame_hooks.vpage = [](int page) -> Frame* {
        return page >= 0 && (size_t)page < VPAGES.size() ? VPAGES[page] : nullptr;
    };
    frame_hooks.intpal = []() -> const RGBcolor* { return INTPAL; };
}
[[maybe_unused]] const bool frame_hooks_installed = (install_frame_hooks(), true);

int32_t current_vpage() { return allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0; }
int32_t ui_background() {
    return allmodex_hooks.ui_background_colour ? allmodex_hooks.ui_background_colour() : 0;
}
void fps_count(bool presented) {
    if (allmodex_hooks.fps_count) allmodex_hooks.fps_count(presented);
}
bool page_in_table(int32_t page) {
    return page >= 0 && (size_t)page < VPAGES.size() && VPAGES[page] != nullptr;
}

// The page's Frame, or null after reporting the caller's fault.
Frame* page_frame(int32_t page, const char* caller) {
    if (page_in_table(page)) return VPAGES[page];
    showbug(std::string(caller) + ": invalid page " + std::to_string(page));
    return nullptr;
}

}  // namespace

// ---- The graphics lock ---------------------------------------------------------------------------

bool GFX_ENTER() {
    if (MAIN_THREAD_IN_GFX_BACKEND) {
        debugc(errBug, "GFX_ENTER reentered!");
        return false;
    }
    MAIN_THREAD_IN_GFX_BACKEND = true;
    GFXMUTEX.lock();
    return true;
}

void GFX_EXIT() {
    GFXMUTEX.unlock();
    MAIN_THREAD_IN_GFX_BACKEND = false;
}

// ---- Start-up and shut-down --------------------------------------------------------------------

void MODEX_INIT() {
    install_frame_hooks();
    backend_hooks.switch_gfx = SWITCH_GFX;
    for (Frame*& page : VPAGES) FRAME_UNLOAD(&page);
    VPAGES.assign(4, nullptr);
    for (Frame*& page : VPAGES) page = FRAME_NEW(320, 200, 1, true);
    VPAGESP = VPAGES.data();
    SPRITE_CACHE_CREATE();
    MACROFILE = TMPDIR + "macro" + std::to_string(get_process_id()) + ".qelkeys";
}

void AFTER_BACKEND_INIT() {
    POLLTHREAD.wantquit = false;
    POLLTHREAD.mousebuttons = 0;
    POLLTHREAD.mouselastbuttons = 0;
    if (WANTPOLLINGTHREAD) {
        DEBUGINFO("Starting IO polling thread");
        if (allmodex_hooks.polling_thread)
            POLLTHREAD.threadptr = std::make_unique<std::thread>(allmodex_hooks.polling_thread);
    }
    if (Io_init) Io_init();
    if (allmodex_hooks.fps_reset) allmodex_hooks.fps_reset();
    if (!Gfx_supports_variable_resolution()) {
        DEBUGINFO("Resolution changing not supported");
        WINDOWSIZE = {320, 200};
        SCREEN_SIZE_UPDATE();
    }
}

void BEFORE_BACKEND_QUIT() {
    if (POLLTHREAD.threadptr) {
        POLLTHREAD.wantquit = true;
        POLLTHREAD.threadptr->join();
        POLLTHREAD.threadptr.reset();
    }
    SKIPPED_FRAME.DROP();
    FLUSH_GFX_CONFIG_SETTINGS();
}

void MODEX_QUIT() {
    if (allmodex_hooks.stop_recording_input) allmodex_hooks.stop_recording_input();
    STOP_RECORDING_VIDEO();
    for (Frame*& page : VPAGES) FRAME_UNLOAD(&page);
    VPAGES.clear();
    VPAGESP = nullptr;
    if (allmodex_hooks.fonts_free) allmodex_hooks.fonts_free();
    SPRITE_CACHE_FREE();
    RELEASESTACK();
    std::error_code ignored;
    if (!MACROFILE.empty()) std::filesystem::remove(MACROFILE, ignored);
}

void SETMODEX() {
    MODEX_INIT();
    INIT_PREFERRED_GFX_BACKEND();
    AFTER_BACKEND_INIT();
    MODEX_INITIALISED = true;
}

void RESTOREMODE() {
    if (!MODEX_INITIALISED) return;
    MODEX_INITIALISED = false;
    DEBUGINFO("Closing gfx backend & allmodex...");
    BEFORE_BACKEND_QUIT();
    if (Gfx_close) Gfx_close();
    MODEX_QUIT();
    DEBUGINFO("...done");
}

void SWITCH_GFX(const std::string& backendname) {
    DEBUGINFO("switch_gfx " + backendname);
    BEFORE_BACKEND_QUIT();
    SWITCH_GFX_BACKEND(backendname);
    AFTER_BACKEND_INIT();
    SETWINDOWTITLE(REMEMBER_TITLE);
    if (Io_setmousevisibility) Io_setmousevisibility(CURSORVISIBILITY);
}

void FLUSH_GFX_CONFIG_SETTINGS() { LOADED_SCREENSHOT_SETTINGS = false; }

void SETTEMPORARYWINDOWTITLE(const std::string& title) {
    with_gfx_lock([&] {
        if (Gfx_windowtitle) Gfx_windowtitle(title.c_str());
    });
}

void SETWINDOWTITLE(const std::string& title) {
    REMEMBER_TITLE = title;
    SETTEMPORARYWINDOWTITLE(title);
}

// ---- The graphics core's options ------------------------------------------------------------------

int32_t ALLMODEX_SETOPTION(const std::string& opt, const std::string& arg) {
    if (opt == "no-native-kbd") {
        DISABLE_NATIVE_TEXT_INPUT = true;
        DEBUGINFO("Native text input disabled");
        return 1;
    }
    if (opt == "native-kbd") {
        DISABLE_NATIVE_TEXT_INPUT = false;
        DEBUGINFO("Native text input enabled");
        return 1;
    }
    if (opt == "runfast") {
        DEBUGINFO("Running without speed control");
        USE_SPEED_CONTROL = false;
        return 1;
    }
    if (opt == "maxfps" || opt == "giffps") {
        const int32_t fps = STR2INT(arg, -1);
        if (fps < 1) DISPLAY_HELP_STRING("--" + opt + ": invalid fps", 1);
        (opt == "maxfps" ? MAX_DISPLAY_FPS : GIF_MAX_FPS) = fps;
        return 2;
    }
    if (opt == "recordoverlays") {
        SCREENSHOT_RECORD_OVERLAYS = true;
        return 1;
    }
    if (opt == "hideoverlays") {
        OVERLAYS_ENABLED = false;
        return 1;
    }
    if (opt == "recordinput") {
        const std::string file = ABSOLUTE_WITH_ORIG_PATH(arg, false);
        if (!FILEISWRITEABLE(file))
            DISPLAY_HELP_STRING("input cannot be recorded to \"" + file +
                                        "\" because the file is not writeable.\r\n",
                                    1);
        if (allmodex_hooks.start_recording_input) allmodex_hooks.start_recording_input(file);
        return 2;
    }
    if (opt == "replayinput") {
        const std::string file = ABSOLUTE_WITH_ORIG_PATH(arg, false);
        if (!FILEISREADABLE(file))
            DISPLAY_HELP_STRING("input cannot be replayed from \"" + file +
                                        "\" because the file is not readable.\r\n",
                                    1);
        if (allmodex_hooks.start_replaying_input) allmodex_hooks.start_replaying_input(file, 1);
        return 2;
    }
    if (opt == "showkeys") {
        GIF_SHOW_KEYS = true;
        return 1;
    }
    if (opt == "showmouse") {
        GIF_SHOW_MOUSE = true;
        return 1;
    }
    if (opt == "logslow") {
        LOG_SLOW = true;
        return 1;
    }
    return 0;
}

// ---- Video pages -----------------------------------------------------------------------------------

int32_t REGISTERPAGE(Frame* spr) {
    if (!spr) {
        showbug("registerpage: NULL frame");
        return -1;
    }
    if (spr->refcount != FRAME_UNCOUNTED) spr->refcount++;
    auto empty = std::find(VPAGES.begin(), VPAGES.end(), nullptr);
    if (empty != VPAGES.end()) {
        *empty = spr;
        return (int32_t)(empty - VPAGES.begin());
    }
    VPAGES.push_back(spr);
    VPAGESP = VPAGES.data();
    return (int32_t)VPAGES.size() - 1;
}

namespace {

// Registers a Frame made here and drops the maker's reference: the table holds the only one.
int32_t register_own(Frame* fr, const char* caller) {
    if (!fr) {
        showbug(std::string(caller) + ": could not make the page");
        return -1;
    }
    const int32_t page = REGISTERPAGE(fr);
    FRAME_UNLOAD(&fr);
    return page;
}

}  // namespace

int32_t ALLOCATEPAGE(int32_t w, int32_t h, int32_t bitdepth) {
    if (w < 0) w = WINDOWSIZE.X;
    if (h < 0) h = WINDOWSIZE.Y;
    if (bitdepth < 0) bitdepth = DEFAULT_PAGE_BITDEPTH;
    if (bitdepth != 8 && bitdepth != 32) {
        showbug("allocatepage: Bad bitdepth " + std::to_string(bitdepth));
        bitdepth = 8;
    }
    return register_own(FRAME_NEW(w, h, 1, true, false, bitdepth == 32), "allocatepage");
}

int32_t DUPLICATEPAGE(int32_t page) {
    Frame* fr = page_frame(page, "duplicatepage");
    if (!fr) return -1;
    return register_own(FRAME_DUPLICATE(fr), "duplicatepage");
}

void FREEPAGE(int32_t page) {
    if (!page_in_table(page)) {
        showbug("Tried to free unallocated/invalid page " + std::to_string(page));
        return;
    }
    // A dropped frame of this page must not be shown later, when the number
    // may name another page.
    if (SKIPPED_FRAME.page == page) SKIPPED_FRAME.DROP();
    FRAME_UNLOAD(&VPAGES[page]);
}

void COPYPAGE(int32_t src, int32_t dest) {
    Frame* from = page_frame(src, "copypage");
    Frame* to = page_frame(dest, "copypage");
    if (!from || !to) return;
    FRAME_DRAW(from, INTPAL, nullptr, 0, 0, 1, false, to);
}

void CLEARPAGE(int32_t page, int32_t colour) {
    Frame* fr = page_frame(page, "clearpage");
    if (!fr) return;
    FRAME_CLEAR(fr, colour == -1 ? ui_background() : colour);
}

void RESIZEPAGE(int32_t page, int32_t w, int32_t h) {
    if (page < 0 || (size_t)page >= VPAGES.size()) {
        showbug("RESIZEPAGE: invalid page " + std::to_string(page));
        return;
    }
    if (!VPAGES[page]) {
        debugc(errShowBug, "RESIZEPAGE: NULL page");
        return;
    }
    Frame* resized = FRAME_RESIZED(VPAGES[page], w, h, 0, 0, ui_background());
    if (!resized) return;
    resized->noresize = VPAGES[page]->noresize;
    FRAME_ASSIGN(&VPAGES[page], resized);
}

Frame* COMPATPAGE_INTERNAL(Frame* pageframe) {
    // Halves round to even, so an odd margin of 1 pixel puts the extra one on the right.
    const int x = (int)std::nearbyint((pageframe->w - 320) / 2.0);
    const int y = (int)std::nearbyint((pageframe->h - 200) / 2.0);
    return FRAME_NEW_VIEW(pageframe, x, y, 320, 200);
}

int32_t COMPATPAGE() {
    Frame* base = page_frame(current_vpage(), "compatpage");
    if (!base) return -1;
    return register_own(COMPATPAGE_INTERNAL(base), "compatpage");
}

namespace {

// Where a view page sits in its base, from the pixel addresses of the two.
struct ViewPlace {
    int32_t page;
    int x, y;
};

ViewPlace view_place(int32_t page) {
    Frame* view = VPAGES[page];
    Frame* base = view->base;
    intptr_t offset = 0, pitch = 1;
    if (view->surf && base->surf) {
        const size_t px = base->surf->format == SF_32bit ? 4 : 1;
        offset = ((const uint8_t*)view->surf->pRawData - (const uint8_t*)base->surf->pRawData) /
                 (intptr_t)px;
        pitch = base->surf->pitch;
    } else if (view->image && base->image) {
        offset = view->image - base->image;
        pitch = base->pitch;
    }
    if (pitch < 1) pitch = 1;
    return {page, (int)(offset % pitch), (int)(offset / pitch)};
}

// A depth switch gives every base page new pixels, which would leave its view
// pages looking at freed memory: note where each view sits before the switch,
// then make it again afterwards over the base's new pixels.
template <typename Convert>
void switch_page_depth(Convert&& convert) {
    std::vector<ViewPlace> views;
    for (int32_t i = 0; i < (int32_t)VPAGES.size(); i++)
        if (VPAGES[i] && VPAGES[i]->isview && VPAGES[i]->base) views.push_back(view_place(i));
    for (Frame* page : VPAGES)
        if (page && !page->isview) convert(page);
    for (const ViewPlace& v : views) {
        Frame* old = VPAGES[v.page];
        Frame* remade = FRAME_NEW_VIEW(old->base, v.x, v.y, old->w, old->h);
        if (remade) FRAME_ASSIGN(&VPAGES[v.page], remade);
    }
}

}  // namespace

void SWITCH_TO_32BIT_VPAGES() {
    if (DEFAULT_PAGE_BITDEPTH == 32) return;
    DEFAULT_PAGE_BITDEPTH = 32;
    switch_page_depth([](Frame* page) { FRAME_CONVERT_TO_32BIT(page, INTPAL, nullptr); });
}

void SWITCH_TO_8BIT_VPAGES() {
    if (DEFAULT_PAGE_BITDEPTH == 8) return;
    DEFAULT_PAGE_BITDEPTH = 8;
    const int32_t bg = ui_background();
    switch_page_depth([bg](Frame* page) {
        FRAME_DROP_SURFACE(page);
        FRAME_CLEAR(page, bg);
    });
}

bool VPAGES_ARE_32BIT() { return DEFAULT_PAGE_BITDEPTH == 32; }

void LOCK_PAGE_SIZE(int32_t page, int32_t w, int32_t h) {
    RESIZEPAGE(page, w, h);
    if (page_in_table(page)) VPAGES[page]->noresize = 1;
}

void UNLOCK_PAGE_SIZE(int32_t page) {
    RESIZEPAGE(page, WINDOWSIZE.X, WINDOWSIZE.Y);
    if (page_in_table(page)) VPAGES[page]->noresize = 0;
}

void SCREEN_SIZE_UPDATE() {
    if (Gfx_get_resize(&WINDOWSIZE))
        SHOW_OVERLAY_MESSAGE(std::to_string(WINDOWSIZE.X) + " x " + std::to_string(WINDOWSIZE.Y),
                             0.7);
    // Each resize unloads the old Frame, so the views' bases are matched by
    // address against this copy only, never dereferenced.
    const std::vector<Frame*> oldvpages = VPAGES;
    for (int32_t i = 0; i < (int32_t)VPAGES.size(); i++) {
        Frame* fr = VPAGES[i];
        if (fr && !fr->isview && !fr->noresize && (fr->w != WINDOWSIZE.X || fr->h != WINDOWSIZE.Y))
            RESIZEPAGE(i, WINDOWSIZE.X, WINDOWSIZE.Y);
    }
    for (Frame*& fr : VPAGES) {
        if (!fr || !fr->isview) continue;
        for (size_t p2 = 0; p2 < oldvpages.size(); p2++) {
            if (fr->base != oldvpages[p2] || VPAGES[p2] == oldvpages[p2]) continue;
            Frame* remade = COMPATPAGE_INTERNAL(VPAGES[p2]);
            if (remade) FRAME_ASSIGN(&fr, remade);
            break;
        }
    }
    if (allmodex_hooks.update_screen_slice) allmodex_hooks.update_screen_slice();
}

// ---- Resolution and window --------------------------------------------------------------------------

XYPAIR GET_RESOLUTION() { return WINDOWSIZE; }

void SET_RESOLUTION(int32_t w, int32_t h) {
    if (!Gfx_supports_variable_resolution()) return;
    DEBUGINFO("set_resolution " + std::to_string(w) + "*" + std::to_string(h));
    WINDOWSIZE = {std::max(w, MINWINSIZE.X), std::max(h, MINWINSIZE.Y)};
    XYPAIR discarded;
    Gfx_get_resize(&discarded);
    SCREEN_SIZE_UPDATE();
    SETVISPAGE(current_vpage(), false);
}

void UNLOCK_RESOLUTION(int32_t min_w, int32_t min_h) {
    MINWINSIZE = {min_w, min_h};
    if (!Gfx_supports_variable_resolution()) return;
    DEBUGINFO("unlock_resolution(" + std::to_string(min_w) + "," + std::to_string(min_h) + ")");
    RESIZING_ENABLED = Gfx_set_resizable(true, min_w, min_h);
    WINDOWSIZE = {std::max(WINDOWSIZE.X, min_w), std::max(WINDOWSIZE.Y, min_h)};
    SCREEN_SIZE_UPDATE();
}

void LOCK_RESOLUTION() {
    DEBUGINFO("lock_resolution()");
    RESIZING_ENABLED = Gfx_set_resizable(false, 0, 0);
}

bool RESOLUTION_UNLOCKED() { return RESIZING_ENABLED; }

void SET_SCALE_FACTOR(int32_t scale, bool change_windowsize) {
    scale = std::clamp(scale, 1, 16);
    DEBUGINFO("Setting graphics scaling to x" + std::to_string(scale) +
              " change_windowsize=" + std::to_string(to_flag(change_windowsize)));
    if (!change_windowsize) {
        WINDOWSTATE* state = Gfx_getwindowstate ? Gfx_getwindowstate() : nullptr;
        if (state && state->structsize >= 8) {
            const XYPAIR res{state->windowsize.X / scale, state->windowsize.Y / scale};
            DEBUGINFO(" ...current window size " + STR(state->windowsize));
            if (res.X < 320 || res.Y < 200) {
                DEBUGINFO(" ...too small, increasing res");
                SET_RESOLUTION(std::max(res.X, 320), std::max(res.Y, 200));
                change_windowsize = true;
            }
        }
    }
    if (!Gfx_setoption) return;
    const std::string scaletext = std::to_string(scale);
    if (!change_windowsize && Gfx_setoption("zoomonly", scaletext.c_str()) != 0) return;
    if (Gfx_setoption("zoom", scaletext.c_str()) == 0) {
        Gfx_setoption("width", std::to_string(scale * WINDOWSIZE.X).c_str());
        Gfx_setoption("height", std::to_string(scale * WINDOWSIZE.Y).c_str());
    }
}

void GET_SCREEN_SIZE(int32_t& screenwidth, int32_t& screenheight) {
    screenwidth = screenheight = 0;
    os_get_screen_size(&screenwidth, &screenheight);
    if (screenwidth < 1 || screenheight < 1) {
        DEBUGINFO("Falling back to gfx_get_screen_size");
        int w = 0, h = 0;
        Gfx_get_screen_size(&w, &h);
        screenwidth = w;
        screenheight = h;
    }
    DEBUGINFO("Desktop resolution: " + std::to_string(screenwidth) + "*" +
              std::to_string(screenheight));
}

bool TRY_CHECK_FULLSCREEN(bool& fullscreen) {
    WINDOWSTATE* state = Gfx_getwindowstate ? Gfx_getwindowstate() : nullptr;
    if (!state || state->structsize < 4) return false;
    fullscreen = state->fullscreen != 0;
    return true;
}

bool SUPPORTS_FULLSCREEN_WELL() { return true; }

// ---- Timing ---------------------------------------------------------------------------------------------

void SETWAIT(double ms, double flagms) {
    if (!USE_SPEED_CONTROL) ms = 0.001;
    ms /= FPS_MULTIPLIER;
    const double t = now();
    // BOUND tests the upper limit first, which decides when the limits cross.
    WAITTIME = BOUND(WAITTIME + ms / 1000, t + 0.5 * ms / 1000, t + 1.5 * ms / 1000);
    if (flagms <= 0) flagms = ms;
    if (t > FLAGTIME) FLAGTIME = BOUND(FLAGTIME + flagms / 1000, t + 0.0165, t + 1.5 * flagms / 1000);
    SETWAIT_CALLED = true;
}

bool DOWAIT() {
    TICKCOUNT = (int32_t)((uint32_t)TICKCOUNT + 1);
    GLOBAL_TOG ^= 1;
    const double start = now();
    for (double t = start; t <= WAITTIME - 0.0005; t = now()) {
        allmodex_clock.sleep_ms(std::clamp((int)std::lround((WAITTIME - t) * 1000), 1, 5));
        Io_waitprocessing();
    }
    const double end = now();
    const double overrun = end - std::max(start, WAITTIME);
    if (LOG_SLOW && overrun > 0.1)
        DEBUGINFO("DOWAIT() took " + std::to_string((int)std::nearbyint(overrun * 1000)) + "ms");
    if (SETWAIT_CALLED)
        SETWAIT_CALLED = false;
    else
        DEBUG("dowait called without setwait");
    return end >= FLAGTIME;
}

int32_t GET_TICKCOUNT() { return TICKCOUNT; }

// ---- Presenting ------------------------------------------------------------------------------------------

void SKIPPEDFRAME::SHOW() {
    const int32_t shown = page;
    if (shown >= 0) SETVISPAGE(shown, false);
    page = -1;
}

namespace {

// Hands surf to the backend with a palette made from INTPAL when it is 8-bit.
void present_surface(Surface* surf) {
    RGBPalette* pal = nullptr;
    if (surf->format == SF_8bit) gfx_paletteFromRGB(INTPAL, &pal);
    if (Gfx_present) Gfx_present(surf, pal);
    UPDATEPAL = false;
    if (pal) gfx_paletteDestroy(&pal);
}

void log_slow(const char* what, double seconds) {
    if (LOG_SLOW && seconds > 0.017)
        DEBUGINFO(std::string(what) + " took " + std::to_string((int)std::lround(seconds * 1000)) +
                  "ms");
}

}  // namespace

void PRESENT_INTERNAL_FRAME(int32_t drawpage) {
    Surface* surf = nullptr;
    if (gfx_surfaceCreateFrameView(VPAGES[drawpage], &surf) != 0 || !surf) return;
    present_surface(surf);
    gfx_surfaceDestroy(&surf);
}

void PRESENT_INTERNAL_SURFACE(int32_t drawpage) { present_surface(VPAGES[drawpage]->surf); }

void SETVISPAGE(int32_t page, bool skippable) {
    const double start = now();
    LAST_SETVISPAGE = page;
    if (!page_frame(page, "setvispage")) return;
    if (skippable && start - LASTFRAME < 1.0 / MAX_DISPLAY_FPS) {
        SKIPPED_FRAME.DROP();
        SKIPPED_FRAME.page = page;
        fps_count(false);
        return;
    }
    fps_count(true);
    LASTFRAME = start;

    if (!Gfx_supports_variable_resolution() && (VPAGES[page]->w != 320 || VPAGES[page]->h != 200)) {
        RESIZEPAGE(page, 320, 200);
        showbug("setvispage: page was not 320x200 even though gfx backend forbade it");
    }
    const bool is32 = VPAGES[page]->surf != nullptr;
    const int32_t copy = DUPLICATEPAGE(page);
    if (copy < 0) return;
    if (allmodex_hooks.draw_recordable_overlays) allmodex_hooks.draw_recordable_overlays(VPAGES[copy]);
    if (SCREENSHOT_RECORD_OVERLAYS && allmodex_hooks.draw_overlays)
        allmodex_hooks.draw_overlays(VPAGES[copy]);
    if (allmodex_hooks.snapshot_check) allmodex_hooks.snapshot_check(page);
    if (RECORDVID) RECORDVID->RECORD_FRAME(VPAGES[copy], INTPAL);
    if (!SCREENSHOT_RECORD_OVERLAYS && allmodex_hooks.draw_overlays)
        allmodex_hooks.draw_overlays(VPAGES[copy]);

    const double present_start = now();
    with_gfx_lock([&] {
        if (is32)
            PRESENT_INTERNAL_SURFACE(copy);
        else
            PRESENT_INTERNAL_FRAME(copy);
    });
    const double present_time = now() - present_start;

    FREEPAGE(copy);
    SKIPPED_FRAME.DROP();
    SCREEN_SIZE_UPDATE();
    log_slow("SETVISPAGE(gfx_present)", present_time);
    log_slow("SETVISPAGE()", now() - start - present_time);
}

int32_t GETVISPAGE() {
    if (page_in_table(LAST_SETVISPAGE)) return LAST_SETVISPAGE;
    return current_vpage();
}

// ---- Palette and fades --------------------------------------------------------------------------------

void SETPAL(const RGBcolor* pal) {
    std::memcpy(INTPAL, pal, sizeof(INTPAL));
    UPDATEPAL = true;
}

void MAYBE_DO_GFX_SETPAL() {
    UPDATEPAL = true;
    const double t = now();
    if (t - LASTFRAME < 1.0 / MAX_DISPLAY_FPS) {
        fps_count(false);
        return;
    }
    fps_count(true);
    LASTFRAME = t;
    // A send skipped by a re-entry leaves the change pending, as a skipped present does.
    with_gfx_lock([] {
        if (Gfx_setpal) Gfx_setpal(INTPAL);
        UPDATEPAL = false;
    });
}

namespace {

void record_shown_page() {
    if (!RECORDVID) return;
    const int32_t shown = GETVISPAGE();
    if (page_in_table(shown)) RECORDVID->RECORD_FRAME(VPAGES[shown], INTPAL);
}

// One channel moves towards its target by at most 8.
uint8_t fade_step(uint8_t value, uint8_t target) {
    const int diff = (int)value - (int)target;
    if (diff > 0) return (uint8_t)(value - std::min(diff, 8));
    if (diff < 0) return (uint8_t)(value + std::min(-diff, 8));
    return value;
}

void fade_towards(const RGBcolor* targets, bool one_colour) {
    SKIPPED_FRAME.SHOW();
    if (UPDATEPAL) {
        MAYBE_DO_GFX_SETPAL();
        record_shown_page();
    }
    for (int i = 1; i <= 32; i++) {
        SETWAIT(16.67);
        for (int c = 0; c < 256; c++) {
            const RGBcolor& target = targets[one_colour ? 0 : c];
            INTPAL[c].r = fade_step(INTPAL[c].r, target.r);
            INTPAL[c].g = fade_step(INTPAL[c].g, target.g);
            INTPAL[c].b = fade_step(INTPAL[c].b, target.b);
        }
        MAYBE_DO_GFX_SETPAL();
        if (i % 3 == 0) record_shown_page();
        DOWAIT();
    }
    SETWAIT(0, 0);
}

}  // namespace

void FADETO(int32_t red, int32_t green, int32_t blue) {
    RGBcolor target{};
    target.r = (uint8_t)std::clamp(red, 0, 255);
    target.g = (uint8_t)std::clamp(green, 0, 255);
    target.b = (uint8_t)std::clamp(blue, 0, 255);
    fade_towards(&target, true);
}

void FADETOPAL(const RGBcolor* pal) { fade_towards(pal, false); }

// ---- Overlays and recording -----------------------------------------------------------------------------

void SHOW_OVERLAY_MESSAGE(const std::string& msg, double seconds) {
    OVERLAY_MESSAGE = msg;
    OVERLAY_HIDE_TIME = now() + seconds;
    OVERLAY_REPLAY_DISPLAY = false;
}

bool OVERLAY_MESSAGE_VISIBLE() { return !OVERLAY_MESSAGE.empty() && OVERLAY_HIDE_TIME > now(); }

void TOGGLE_FPS_DISPLAY() { OVERLAY_SHOWFPS = (OVERLAY_SHOWFPS + 1) % 3; }

void STOP_RECORDING_VIDEO() {
    if (!RECORDVID) return;
    RECORDVID->STOP();
    RECORDVID.reset();
}

// ---- The option chain ---------------------------------------------------------------------------------

void install_gfx_option_hooks() {
    cmdline_hooks.allmodex_setoption = ALLMODEX_SETOPTION;
    cmdline_hooks.max_display_fps = [] { return MAX_DISPLAY_FPS; };
    install_backend_option_hooks();
}
