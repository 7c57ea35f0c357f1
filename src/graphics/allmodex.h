// The graphics core's frame of every screen loop: start-up and shut-down of
// graphics around a backend, the numbered video pages and the window's
// resolution, presenting a page, the master palette hand-over and fades, and
// the tick timing (SETWAIT / DOWAIT). Main thread only, unless noted.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/backends.h"
#include "graphics/frame.h"

// ---- Start-up, shut-down, backend switching ------------------------------------------

// YES between SETMODEX and RESTOREMODE; the error screen asks it.
extern bool MODEX_INITIALISED;
// The title last given to SETWINDOWTITLE; set again after a backend switch.
extern std::string REMEMBER_TITLE;
// The mouse cursor visibility (0 hidden, -1 shown, -2 backend default),
// applied again after a backend switch.
extern int32_t CURSORVISIBILITY;
extern bool LOADED_SCREENSHOT_SETTINGS;
// YES: the backend's native text input is ignored.
extern bool DISABLE_NATIVE_TEXT_INPUT;
// Targets of the graphics options for the recorders and overlays.
extern int32_t GIF_MAX_FPS;
extern bool GIF_SHOW_KEYS;
extern bool GIF_SHOW_MOUSE;
// File name of the input-macro recording, set by MODEX_INIT.
extern std::string MACROFILE;

void SETMODEX();
void RESTOREMODE();
void SWITCH_GFX(const std::string& backendname);
void FLUSH_GFX_CONFIG_SETTINGS();
void SETWINDOWTITLE(const std::string& title);
void SETTEMPORARYWINDOWTITLE(const std::string& title);
// The graphics core's command-line options: 0 not one of them, 1 taken
// alone, 2 taken with arg. Bad arguments end the program after a message.
int32_t ALLMODEX_SETOPTION(const std::string& opt, const std::string& arg);

// The input-polling thread's record. The thread runs from AFTER_BACKEND_INIT
// to the next BEFORE_BACKEND_QUIT and ends itself once wantquit is set.
struct POLLINGTHREADSTATE {
    std::unique_ptr<std::thread> threadptr;
    std::atomic<bool> wantquit{false};
    int keybdstate[128] = {};
    int mousebuttons = 0;
    int mouselastbuttons = 0;
};
extern POLLINGTHREADSTATE POLLTHREAD;

void MODEX_INIT();
void AFTER_BACKEND_INIT();
void BEFORE_BACKEND_QUIT();
void MODEX_QUIT();

// ---- Video pages and resolution ----------------------------------------------------------

// One counted reference per occupied slot; an empty slot is null. Never shrinks.
extern std::vector<Frame*> VPAGES;
// Element 0 of VPAGES, re-pointed whenever the table grows.
extern Frame** VPAGESP;
extern int32_t DEFAULT_PAGE_BITDEPTH;
// The resolution: the size of the window's pages.
extern XYPAIR WINDOWSIZE;
extern XYPAIR MINWINSIZE;
extern bool RESIZING_ENABLED;

// The table takes its own reference (unless spr is uncounted); the caller keeps its.
int32_t REGISTERPAGE(Frame* spr);
// -1 means WINDOWSIZE's width, its height, DEFAULT_PAGE_BITDEPTH.
int32_t ALLOCATEPAGE(int32_t w = -1, int32_t h = -1, int32_t bitdepth = -1);
int32_t DUPLICATEPAGE(int32_t page);
void FREEPAGE(int32_t page);
void COPYPAGE(int32_t src, int32_t dest);
// -1: UI colour 0, the background colour.
void CLEARPAGE(int32_t page, int32_t colour = -1);
void RESIZEPAGE(int32_t page, int32_t w, int32_t h);
// A 320x200 view centred in the current page VPAGE, registered as a new page.
int32_t COMPATPAGE();
Frame* COMPATPAGE_INTERNAL(Frame* pageframe);
void SWITCH_TO_32BIT_VPAGES();
void SWITCH_TO_8BIT_VPAGES();
bool VPAGES_ARE_32BIT();
void LOCK_PAGE_SIZE(int32_t page, int32_t w, int32_t h);
void UNLOCK_PAGE_SIZE(int32_t page);

XYPAIR GET_RESOLUTION();
void SET_RESOLUTION(int32_t w, int32_t h);
void UNLOCK_RESOLUTION(int32_t min_w, int32_t min_h);
void LOCK_RESOLUTION();
bool RESOLUTION_UNLOCKED();
void SET_SCALE_FACTOR(int32_t scale, bool change_windowsize);
void GET_SCREEN_SIZE(int32_t& screenwidth, int32_t& screenheight);
bool TRY_CHECK_FULLSCREEN(bool& fullscreen);
bool SUPPORTS_FULLSCREEN_WELL();
// Makes the pages follow the window size (after a user's resize or a new resolution).
void SCREEN_SIZE_UPDATE();

// ---- Presenting and frame timing -----------------------------------------------------------

// The page whose presentation was dropped; -1 for none.
struct SKIPPEDFRAME {
    int32_t page = -1;
    void DROP() { page = -1; }
    // Presents the dropped page, which drops it.
    void SHOW();
};

// Receives every presented frame while a recording runs.
class VIDEORECORDER {
  public:
    virtual ~VIDEORECORDER() = default;
    virtual bool ACTIVE() const { return false; }
    virtual void STOP() = 0;
    // palette colours an 8-bit frame (256 entries).
    virtual void RECORD_FRAME(Frame* frame, const RGBcolor* palette) = 0;
};

extern double WAITTIME;
extern double FLAGTIME;
extern bool SETWAIT_CALLED;
extern int32_t TICKCOUNT;
extern int32_t GLOBAL_TOG;
extern bool USE_SPEED_CONTROL;
extern double BASE_FPS_MULTIPLIER;
extern double FPS_MULTIPLIER;
extern bool LOG_SLOW;
extern int32_t MAX_DISPLAY_FPS;
extern double LASTFRAME;
extern int32_t LAST_SETVISPAGE;
extern SKIPPEDFRAME SKIPPED_FRAME;
extern bool SCREENSHOT_RECORD_OVERLAYS;
extern std::unique_ptr<VIDEORECORDER> RECORDVID;
extern RGBcolor INTPAL[256];
extern bool UPDATEPAL;
extern std::string OVERLAY_MESSAGE;
extern double OVERLAY_HIDE_TIME;
extern bool OVERLAY_REPLAY_DISPLAY;
extern int32_t OVERLAY_SHOWFPS;
extern bool OVERLAYS_ENABLED;

// Starts a tick of ms milliseconds; flagms is the period of DOWAIT's flag
// (0 or less: the tick length).
void SETWAIT(double ms, double flagms = 0);
// Sleeps until the tick's deadline; true when the flag time has come.
bool DOWAIT();
int32_t GET_TICKCOUNT();
void SETVISPAGE(int32_t page, bool skippable = true);
int32_t GETVISPAGE();
// Stores only; the palette goes out with the next present or palette send.
void SETPAL(const RGBcolor* pal);
void FADETO(int32_t red, int32_t green, int32_t blue);
void FADETOPAL(const RGBcolor* pal);
void SHOW_OVERLAY_MESSAGE(const std::string& msg, double seconds);
bool OVERLAY_MESSAGE_VISIBLE();
void TOGGLE_FPS_DISPLAY();
void STOP_RECORDING_VIDEO();

void PRESENT_INTERNAL_FRAME(int32_t drawpage);
void PRESENT_INTERNAL_SURFACE(int32_t drawpage);
// Sends INTPAL to the backend between presents, within the frame-rate limit.
void MAYBE_DO_GFX_SETPAL();

// ---- The graphics lock ------------------------------------------------------------------------
// Held by the main thread around every present, palette send and title change,
// and by the input-polling thread around its backend calls.
extern std::mutex GFXMUTEX;
extern bool MAIN_THREAD_IN_GFX_BACKEND;
// GFX_ENTER answers false, after reporting "GFX_ENTER reentered!", when the
// main thread already holds the lock; the guarded call is then skipped.
// Main thread only: the flag is the main thread's, so the polling thread
// locks GFXMUTEX itself.
bool GFX_ENTER();
void GFX_EXIT();
// Runs body under the lock; answers whether it ran.
template <typename Body>
bool with_gfx_lock(Body&& body) {
    if (!GFX_ENTER()) return false;
    body();
    GFX_EXIT();
    return true;
}

// ---- The clock ------------------------------------------------------------------------------
// Every time of this module is read through here: seconds as a double from a
// monotonic high-resolution counter, and sleeps in whole milliseconds. Tests
// install their own pair.
struct AllmodexClock {
    double (*now)();
    void (*sleep_ms)(int ms);
};
extern AllmodexClock allmodex_clock;
// The real clock.
double real_timer();
void real_sleep_ms(int ms);

// ---- Seams to the subsystems that are not built into this module --------------------------
// Each null member means "nothing happens" (or the default noted beside it).
struct AllmodexHooks {
    // The game's current drawing page VPAGE. Default 0.
    int32_t (*vpage)() = nullptr;
    // UI colour 0, the background colour of the current look. Default 0.
    int32_t (*ui_background_colour)() = nullptr;
    // Overlays: the mouse cursor and held keys for recordings, then the others
    // (frame rate, overlay message).
    void (*draw_recordable_overlays)(Frame* page) = nullptr;
    void (*draw_overlays)(Frame* page) = nullptr;
    // The screenshot key; page is the caller's page.
    void (*snapshot_check)(int32_t page) = nullptr;
    // The frame-rate counter: a frame handed over (true) or dropped (false); restart.
    void (*fps_count)(bool presented) = nullptr;
    void (*fps_reset)() = nullptr;
    // The body of the input-polling thread, for backends that need one; it
    // returns once POLLTHREAD.wantquit is set. Null: no thread is started.
    void (*polling_thread)() = nullptr;
    // Input recording and replay.
    void (*start_recording_input)(const std::string& filename) = nullptr;
    void (*start_replaying_input)(const std::string& filename, int32_t num_repeats) = nullptr;
    void (*stop_recording_input)() = nullptr;
    // The fonts of the core.
    void (*fonts_free)() = nullptr;
    // Resizes the root screen slice to the resolution (the changed flag is kept).
    void (*update_screen_slice)() = nullptr;
};
extern AllmodexHooks allmodex_hooks;

// Installs the graphics core's and the backends' links of the command line's
// option chain (foundation/cmdline.h). The main program calls it before it
// processes the command line.
void install_gfx_option_hooks();
