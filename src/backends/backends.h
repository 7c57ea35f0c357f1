// The backend function table: the one door between the engine and whatever
// shows the window and reads the input devices. The graphics core and the
// input layer call the slots below without knowing which backend filled them;
// a backend is either built in (its load procedure fills the table) or a
// shared library "gfx_" + name + ".so" whose exports are looked up by the
// slots' lower-case names. Everything here runs on the main thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "graphics/surface.h"

// What the backend reports about its window. structsize counts the 32-bit
// fields the backend filled in; a field beyond it must not be read
// (4 covers fullscreen, 8 covers windowsize).
struct WINDOWSTATE {
    int32_t structsize;
    int32_t focused;
    int32_t minimised;
    int32_t fullscreen;
    int32_t unused;
    int32_t mouse_over;
    XYPAIR windowsize;  // in screen pixels
    int32_t zoom;
};
constexpr int32_t WINDOWSTATE_SZ = 9;

// Handed to a library's gfx_Initialize. structsize is always 6.
struct GFXINITDATA {
    int32_t structsize;
    const char* windowtitle;
    const char* windowicon;
    void (*PostTerminateSignal)();
    void (*DebugMsg)(int32_t errorlevel, const char* message);
    int (*PostEvent)(int event, intptr_t arg1, intptr_t arg2);
};

// The interface version a library must answer to gfx_getversion.
constexpr int GFX_API_VERSION = 2;

// ---- The slots ------------------------------------------------------------------
// The first entries of the table are the Surface API's render procedures
// (graphics/surface.h); DEFAULT_GFX_RENDER_PROCS points them at the software
// implementations and no backend replaces them. The backend slots follow, in
// the order of the library's exports. Texts cross as zero-terminated byte
// strings in the engine's code page; an empty slot is null and every caller
// tests it first.

// Required unless gfx_Initialize exists. terminate_signal is called when the
// user closes the window; on success the buffer may hold a description of the
// backend, on failure the error text. Answers nonzero on success.
extern int (*Gfx_init)(void (*terminate_signal)(), const char* windowicon, char* info_buffer,
                       int info_buffer_size);
extern void (*Gfx_close)();
extern void (*Gfx_setdebugfunc)(void (*debugc)(int32_t errorlevel, const char* message));
extern int (*Gfx_getversion)();
// pal is null for a 32-bit surface. Called under the graphics lock.
extern int (*Gfx_present)(Surface* surface, RGBPalette* pal);
// 256 entries. Called under the graphics lock.
extern void (*Gfx_setpal)(const RGBcolor* pal);
// Nonzero when the backend saved the screenshot itself (base name + its own extension).
extern int (*Gfx_screenshot)(const char* basename);
// 1 windowed, 0 fullscreen.
extern void (*Gfx_setwindowed)(int iswindow);
extern void (*Gfx_windowtitle)(const char* title);
extern WINDOWSTATE* (*Gfx_getwindowstate)();
extern void (*Gfx_get_screen_size)(int* width, int* height);
extern bool (*Gfx_supports_variable_resolution)();
// True when the user resized the window since the last call; the new size is written.
extern bool (*Gfx_get_resize)(XYPAIR* newsize);
// Answers whether the window is now resizable.
extern bool (*Gfx_set_resizable)(bool enable, int min_width, int min_height);
extern void (*Gfx_recenter_window_hint)();
extern bool (*Gfx_vsync_supported)();
// 0: not the backend's option, 1: option used, 2: option and argument used.
extern int (*Gfx_setoption)(const char* opt, const char* arg);
// The help text of the backend's own options, or null.
extern const char* (*Gfx_describe_options)();
extern void (*Gfx_printchar)(int ch, int x, int y, int col);
extern float (*Gfx_get_safe_zone_margin)();
extern void (*Gfx_set_safe_zone_margin)(float margin);
extern bool (*Gfx_supports_safe_zone_margin)();

extern void (*Io_init)();
extern void (*Io_pollkeyevents)();
extern void (*Io_waitprocessing)();
// 128 entries: bit 0 down now, bit 1 pressed since the previous call.
extern void (*Io_keybits)(int* keybd);
// Polling backends: sets bit 3 of every key that is down now.
extern void (*Io_updatekeys)(int* keybd);
extern void (*Io_enable_textinput)(bool enable);
// The engine clears the buffer first and reads up to the first 0.
extern void (*Io_textinput)(uint16_t* buf, int bufsize);
// A new text allocated with malloc (the caller frees it), or null for none.
extern char* (*Io_get_clipboard_text)();
extern void (*Io_set_clipboard_text)(const char* text);
extern void (*Io_show_virtual_keyboard)();
extern void (*Io_hide_virtual_keyboard)();
extern void (*Io_show_virtual_gamepad)();
extern void (*Io_hide_virtual_gamepad)();
extern void (*Io_remap_android_gamepad)(int player, const void* gamepadmap);
extern void (*Io_remap_touchscreen_button)(int button_id, int ohr_scancode);
extern bool (*Io_running_on_console)();
extern bool (*Io_running_on_ouya)();
extern void (*Io_mousebits)(int* x, int* y, int* wheel, int* buttons, int* clicks);
extern void (*Io_getmouse)(int* x, int* y, int* wheel, int* buttons);
extern void (*Io_setmouse)(int x, int y);
// 0 hidden, -1 shown, -2 the backend's own choice.
extern void (*Io_setmousevisibility)(int visibility);
// All four -1 frees the pointer.
extern void (*Io_mouserect)(int xmin, int xmax, int ymin, int ymax);
extern int (*Io_readjoysane)(int joynum, int* button, int* x, int* y);
// 0 or -1 on success, 1 no such joystick, 2 unplugged, 3 no input focus.
extern int (*Io_get_joystick_state)(int joynum, void* state);
extern int (*Gfx_Initialize)(const GFXINITDATA* info);

// ---- Defaults -------------------------------------------------------------------
void DEFAULT_GFX_RENDER_PROCS();
// The render procedures, then every backend slot back to its default.
void SET_DEFAULT_GFX_FUNCTION_PTRS();

void gfx_dummy_get_screen_size(int* width, int* height);
bool gfx_dummy_supports_variable_resolution();
bool gfx_dummy_get_resize(XYPAIR* newsize);
bool gfx_dummy_set_resizable(bool enable, int min_width, int min_height);
void gfx_dummy_recenter_window_hint();
bool gfx_dummy_vsync_supported_false();
bool gfx_dummy_vsync_supported_true();
float gfx_dummy_get_safe_zone_margin();
void gfx_dummy_set_safe_zone_margin(float margin);
bool gfx_dummy_supports_safe_zone_margin();
void io_dummy_waitprocessing();
void io_dummy_pollkeyevents();
void io_dummy_updatekeys(int* keybd);
void io_dummy_mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks);
void io_dummy_getmouse(int* x, int* y, int* wheel, int* buttons);
void io_dummy_enable_textinput(bool enable);
char* io_dummy_get_clipboard_text();
void io_dummy_set_clipboard_text(const char* text);
void io_dummy_show_virtual_keyboard();
void io_dummy_hide_virtual_keyboard();
void io_dummy_show_virtual_gamepad();
void io_dummy_hide_virtual_gamepad();
void io_dummy_remap_android_gamepad(int player, const void* gamepadmap);
void io_dummy_remap_touchscreen_button(int button_id, int ohr_scancode);
bool io_dummy_running_on_console();
bool io_dummy_running_on_ouya();

// The key and mouse readers of polling backends (the polling thread's copies).
// Stand-ins until the polling thread exists: they report nothing held.
extern void (*Io_amx_keybits)(int* keybd);
extern void (*Io_amx_mousebits)(int* x, int* y, int* wheel, int* buttons, int* clicks);

// ---- Backend choices --------------------------------------------------------------
struct GFXBACKENDSTUFF {
    std::string name;
    std::string alt_name;
    std::string libname;      // empty for a built-in backend
    int (*load)() = nullptr;  // a built-in backend fills the table and answers nonzero
    bool wantpolling = false;
    void* dylib = nullptr;
};

// A built-in choice's load procedure is set by its module ("sdl", "softwin");
// a choice with neither a load procedure nor a library does not load.
extern GFXBACKENDSTUFF DIRECTX_STUFF;
extern GFXBACKENDSTUFF SDL_STUFF;
extern GFXBACKENDSTUFF SOFTWIN_STUFF;
// The preference order; at start directx, sdl, softwin.
extern std::vector<GFXBACKENDSTUFF*> GFX_CHOICES;
extern const char* const VALID_GFX_BACKENDS[8];

extern GFXBACKENDSTUFF* CURRENTGFXBACKEND;
extern std::string GFXBACKEND;
extern std::string GFXBACKENDINFO;
extern bool WANTPOLLINGTHREAD;
extern std::string QUEUE_ERROR;
extern std::string MUSICBACKEND;
extern std::string MUSICBACKENDINFO;
extern std::string SYSTEMINFO;
// The folder, ending in "/", in which backend libraries are looked up; empty
// leaves the search to the system's library path.
extern std::string GFX_LIBRARY_DIR;

// Loads the library filename (inside GFX_LIBRARY_DIR) for choice and fills the
// table from its exports. Reasons for refusing go to QUEUE_ERROR and the log.
bool GFX_LOAD_LIBRARY(GFXBACKENDSTUFF* choice, const std::string& filename);
bool LOAD_BACKEND(GFXBACKENDSTUFF* choice);
// Frees the choice's library, leaves nothing loaded and puts every slot back
// to its default (never calls Gfx_close: the window must be closed already).
void UNLOAD_BACKEND(GFXBACKENDSTUFF* choice);
bool VALID_GFX_BACKEND(const std::string& name);
GFXBACKENDSTUFF* LOOKUP_GFX_BACKEND(const std::string& name);
bool HAVE_GFX_BACKEND(const std::string& name);
void PREFER_GFX_BACKEND(GFXBACKENDSTUFF* choice);
void PREFER_GFX_BACKEND(const std::string& name);
// Loads (without starting) the first choice that loads, when none is loaded.
void LOAD_PREFERRED_GFX_BACKEND();
// Loads and starts choices in preference order until one works; when none
// does, "No working graphics backend!" ends the program.
void INIT_PREFERRED_GFX_BACKEND();
// Closes the running backend and starts the named one, falling back to the
// previous one. Answers whether the named one runs now.
bool SWITCH_GFX_BACKEND(const std::string& name);
// The backends' command-line options: "gfx", "w"/"windowed", "f"/"fullscreen".
int BACKENDS_SETOPTION(const std::string& opt, const std::string& arg);
void READ_BACKEND_INFO();
// The run-time switch menu: one line per choice in preference order; the
// choice is switched to and remembered in the global config file.
void GFX_BACKEND_MENU();

// ---- Seams to the layers above ------------------------------------------------------
struct BackendHooks {
    // The input layer's receivers of the backend's window events. Default: nothing.
    void (*post_terminate_signal)() = nullptr;
    int (*post_event)(int event, intptr_t arg1, intptr_t arg2) = nullptr;
    // The music library's description. Default: empty.
    std::string (*music_get_info)() = nullptr;
    // The menus' choice box: the chosen line's index, or escchoice when
    // cancelled. Default: cancelled.
    int (*multichoice)(const std::string& caption, const std::vector<std::string>& choices,
                       int defaultchoice, int escchoice) = nullptr;
    // The graphics core's run-time switch (SWITCH_GFX), which also keeps the
    // pages, title and cursor; installed by the graphics core when it starts.
    void (*switch_gfx)(const std::string& backendname) = nullptr;
};
extern BackendHooks backend_hooks;

// Installs the backends' links of the command line's option chain: this
// handler, the loaded backend's own Gfx_setoption, and what the help text
// asks of the backends.
void install_backend_option_hooks();
