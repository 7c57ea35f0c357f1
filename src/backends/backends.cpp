/*
 * Holds the Gfx_ and Io_ function pointers through which graphics and input calls reach a backend,
 * and chooses, loads, starts and replaces that backend. GFX_CHOICES lists the candidates in order
 * of preference. LOAD_BACKEND resets the slots, then lets the choice's load procedure or its
 * shared library fill them; INIT_PREFERRED_GFX_BACKEND walks the list until a choice both loads
 * and starts. CURRENTGFXBACKEND tells what is loaded, which is not yet started. A started backend
 * needs Gfx_close before UNLOAD_BACKEND, because unloading resets that slot too.
 */
#include "backends/backends.h"

#include <dlfcn.h>

#include <algorithm>
#include <cstring>

#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/os_posix.h"

// ---- The slots --------------------------------------------------------------------

namespace {

// Reports every key as up. The caller's array must have room for 128 ints, since all of them are
// written.
void amx_keybits_standin(int* keybd) { std::fill(keybd, keybd + 128, 0); }
void amx_mousebits_standin(int* x, int* y, int* wheel, int* buttons, int* clicks) {
    *x = *y = *wheel = *buttons = *clicks = 0;
}

}  // namespace

// These two are themselves replaceable. SET_DEFAULT_GFX_FUNCTION_PTRS copies their current values
// into Io_keybits and Io_mousebits, so a replacement takes effect at the next reset, not at the
// moment of assignment.
void (*Io_amx_keybits)(int*) = amx_keybits_standin;
void (*Io_amx_mousebits)(int*, int*, int*, int*, int*) = amx_mousebits_standin;

// Each slot starts at its default, as SET_DEFAULT_GFX_FUNCTION_PTRS sets it:
// the input layer may read keys and mouse before any backend is loaded.
int (*Gfx_init)(void (*)(), const char*, char*, int) = nullptr;
void (*Gfx_close)() = nullptr;
// Optional in a library and without a dummy, so it can be null even while a backend is loaded;
// LOAD_BACKEND tests it before the call.
void (*Gfx_setdebugfunc)(void (*)(int32_t, const char*)) = nullptr;
int (*Gfx_getversion)() = nullptr;
int (*Gfx_present)(Surface*, RGBPalette*) = nullptr;
void (*Gfx_setpal)(const RGBcolor*) = nullptr;
int (*Gfx_screenshot)(const char*) = nullptr;
void (*Gfx_setwindowed)(int) = nullptr;
void (*Gfx_windowtitle)(const char*) = nullptr;
WINDOWSTATE* (*Gfx_getwindowstate)() = nullptr;
void (*Gfx_get_screen_size)(int*, int*) = gfx_dummy_get_screen_size;
bool (*Gfx_supports_variable_resolution)() = gfx_dummy_supports_variable_resolution;
bool (*Gfx_get_resize)(XYPAIR*) = gfx_dummy_get_resize;
bool (*Gfx_set_resizable)(bool, int, int) = gfx_dummy_set_resizable;
void (*Gfx_recenter_window_hint)() = gfx_dummy_recenter_window_hint;
bool (*Gfx_vsync_supported)() = gfx_dummy_vsync_supported_false;
// A slot that starts as null has no harmless substitute. Code that may run before a backend is
// loaded has to test it, as loaded_backend_setoption does with this one.
int (*Gfx_setoption)(const char*, const char*) = nullptr;
const char* (*Gfx_describe_options)() = nullptr;
void (*Gfx_printchar)(int, int, int, int) = nullptr;
float (*Gfx_get_safe_zone_margin)() = gfx_dummy_get_safe_zone_margin;
void (*Gfx_set_safe_zone_margin)(float) = gfx_dummy_set_safe_zone_margin;
bool (*Gfx_supports_safe_zone_margin)() = gfx_dummy_supports_safe_zone_margin;

void (*Io_init)() = nullptr;
void (*Io_pollkeyevents)() = io_dummy_pollkeyevents;
void (*Io_waitprocessing)() = io_dummy_waitprocessing;
void (*Io_keybits)(int*) = amx_keybits_standin;
void (*Io_updatekeys)(int*) = io_dummy_updatekeys;
void (*Io_enable_textinput)(bool) = io_dummy_enable_textinput;
// Unlike its neighbours this has no dummy, and the export is optional, so null here is also the
// sign that the loaded library offers no text input.
void (*Io_textinput)(uint16_t*, int) = nullptr;
char* (*Io_get_clipboard_text)() = io_dummy_get_clipboard_text;
void (*Io_set_clipboard_text)(const char*) = io_dummy_set_clipboard_text;
void (*Io_show_virtual_keyboard)() = io_dummy_show_virtual_keyboard;
void (*Io_hide_virtual_keyboard)() = io_dummy_hide_virtual_keyboard;
void (*Io_show_virtual_gamepad)() = io_dummy_show_virtual_gamepad;
void (*Io_hide_virtual_gamepad)() = io_dummy_hide_virtual_gamepad;
void (*Io_remap_android_gamepad)(int, const void*) = io_dummy_remap_android_gamepad;
void (*Io_remap_touchscreen_button)(int, int) = io_dummy_remap_touchscreen_button;
bool (*Io_running_on_console)() = io_dummy_running_on_console;
bool (*Io_running_on_ouya)() = io_dummy_running_on_ouya;
void (*Io_mousebits)(int*, int*, int*, int*, int*) = amx_mousebits_standin;
void (*Io_getmouse)(int*, int*, int*, int*) = io_dummy_getmouse;
void (*Io_setmouse)(int, int) = nullptr;
void (*Io_setmousevisibility)(int) = nullptr;
void (*Io_mouserect)(int, int, int, int) = nullptr;
// This slot and Io_get_joystick_state stay null when a library lacks the exports, since both are
// optional; test them before calling.
int (*Io_readjoysane)(int, int*, int*, int*) = nullptr;
int (*Io_get_joystick_state)(int, void*) = nullptr;
int (*Gfx_Initialize)(const GFXINITDATA*) = nullptr;

// ---- Dummies ------------------------------------------------------------------------

void gfx_dummy_get_screen_size(int* width, int* height) {
    *width = 0;
    *height = 0;
}
bool gfx_dummy_supports_variable_resolution() { return false; }
// False means no resize is pending, and the XYPAIR is left unwritten, so a caller may read it only
// after true.
bool gfx_dummy_get_resize(XYPAIR*) { return false; }
bool gfx_dummy_set_resizable(bool, int, int) { return false; }
void gfx_dummy_recenter_window_hint() {}
bool gfx_dummy_vsync_supported_false() { return false; }
bool gfx_dummy_vsync_supported_true() { return true; }
float gfx_dummy_get_safe_zone_margin() { return 0.0f; }
void gfx_dummy_set_safe_zone_margin(float) {}
bool gfx_dummy_supports_safe_zone_margin() { return false; }
void io_dummy_waitprocessing() {}
void io_dummy_pollkeyevents() {}
void io_dummy_updatekeys(int*) {}
void io_dummy_mousebits(int*, int*, int*, int*, int*) {}
// Writes none of its outputs. As this is the default of Io_getmouse, callers must give their
// variables a value before the call.
void io_dummy_getmouse(int*, int*, int*, int*) {}
void io_dummy_enable_textinput(bool) {}
// Null stands for no clipboard text, so the result has to be tested before it is used as a string.
char* io_dummy_get_clipboard_text() { return nullptr; }
void io_dummy_set_clipboard_text(const char*) {}
void io_dummy_show_virtual_keyboard() {}
void io_dummy_hide_virtual_keyboard() {}
void io_dummy_show_virtual_gamepad() {}
void io_dummy_hide_virtual_gamepad() {}
void io_dummy_remap_android_gamepad(int, const void*) {}
void io_dummy_remap_touchscreen_button(int, int) {}
bool io_dummy_running_on_console() { return false; }
bool io_dummy_running_on_ouya() { return false; }

void DEFAULT_GFX_RENDER_PROCS() { surface_api_use_software(); }

// Repeats the initial values of the slot definitions. A new slot needs its default in both places,
// otherwise it would keep the pointer of the previous backend after a reset, possibly into a
// library that has been closed.
void SET_DEFAULT_GFX_FUNCTION_PTRS() {
    // The drawing procedures are switched back along with the slots, so that they too no longer
    // depend on the backend being dropped.
    DEFAULT_GFX_RENDER_PROCS();
    Gfx_init = nullptr;
    Gfx_close = nullptr;
    Gfx_setdebugfunc = nullptr;
    Gfx_getversion = nullptr;
    Gfx_present = nullptr;
    Gfx_setpal = nullptr;
    Gfx_screenshot = nullptr;
    Gfx_setwindowed = nullptr;
    Gfx_windowtitle = nullptr;
    Gfx_getwindowstate = nullptr;
    Gfx_get_screen_size = gfx_dummy_get_screen_size;
    Gfx_supports_variable_resolution = gfx_dummy_supports_variable_resolution;
    Gfx_get_resize = gfx_dummy_get_resize;
    Gfx_set_resizable = gfx_dummy_set_resizable;
    Gfx_recenter_window_hint = gfx_dummy_recenter_window_hint;
    Gfx_vsync_supported = gfx_dummy_vsync_supported_false;
    Gfx_setoption = nullptr;
    Gfx_describe_options = nullptr;
    Gfx_printchar = nullptr;
    Gfx_get_safe_zone_margin = gfx_dummy_get_safe_zone_margin;
    Gfx_set_safe_zone_margin = gfx_dummy_set_safe_zone_margin;
    Gfx_supports_safe_zone_margin = gfx_dummy_supports_safe_zone_margin;
    Io_init = nullptr;
    Io_pollkeyevents = io_dummy_pollkeyevents;
    Io_waitprocessing = io_dummy_waitprocessing;
    Io_keybits = Io_amx_keybits;
    Io_updatekeys = io_dummy_updatekeys;
    Io_enable_textinput = io_dummy_enable_textinput;
    Io_textinput = nullptr;
    Io_get_clipboard_text = io_dummy_get_clipboard_text;
    Io_set_clipboard_text = io_dummy_set_clipboard_text;
    Io_show_virtual_keyboard = io_dummy_show_virtual_keyboard;
    Io_hide_virtual_keyboard = io_dummy_hide_virtual_keyboard;
    Io_show_virtual_gamepad = io_dummy_show_virtual_gamepad;
    Io_hide_virtual_gamepad = io_dummy_hide_virtual_gamepad;
    Io_remap_android_gamepad = io_dummy_remap_android_gamepad;
    Io_remap_touchscreen_button = io_dummy_remap_touchscreen_button;
    Io_running_on_console = io_dummy_running_on_console;
    Io_running_on_ouya = io_dummy_running_on_ouya;
    Io_mousebits = Io_amx_mousebits;
    Io_getmouse = io_dummy_getmouse;
    Io_setmouse = nullptr;
    Io_setmousevisibility = nullptr;
    Io_mouserect = nullptr;
    Io_readjoysane = nullptr;
    Io_get_joystick_state = nullptr;
    Gfx_Initialize = nullptr;
}

// ---- Choices and state ----------------------------------------------------------------

GFXBACKENDSTUFF DIRECTX_STUFF{"directx", "", "gfx_directx", nullptr, false, nullptr};
GFXBACKENDSTUFF SDL_STUFF{"sdl", "", "", nullptr, false, nullptr};
GFXBACKENDSTUFF SOFTWIN_STUFF{"softwin", "", "", nullptr, true, nullptr};
// The order is the preference, first one tried first. PREFER_GFX_BACKEND reorders this list, so an
// index into it is good only until the next call of that function.
std::vector<GFXBACKENDSTUFF*> GFX_CHOICES{&DIRECTX_STUFF, &SDL_STUFF, &SOFTWIN_STUFF};
// The names accepted as backend names at all, whether or not this build has them. GFX_CHOICES says
// what is there to load; keeping the two apart lets an unknown name and an absent backend get
// different messages.
const char* const VALID_GFX_BACKENDS[8] = {"alleg", "directx", "softwin", "sdl",
                                           "sdl2",  "console", "sdlpp",   "sdl++"};

// Null when nothing is loaded. Set by LOAD_BACKEND before the backend is started, so a non-null
// value alone does not prove that a window exists.
GFXBACKENDSTUFF* CURRENTGFXBACKEND = nullptr;
std::string GFXBACKEND;
std::string GFXBACKENDINFO;
bool WANTPOLLINGTHREAD = false;
// Holds the latest reason a backend was turned down: a library with the wrong API version, or the
// text a failing Gfx_init left in its buffer.
std::string QUEUE_ERROR;
std::string MUSICBACKEND;
std::string MUSICBACKENDINFO;
std::string SYSTEMINFO;
// Joined to the file name as it stands, so a directory here must end in a slash: "/opt/lib/" and
// "gfx_directx.so" give "/opt/lib/gfx_directx.so".
std::string GFX_LIBRARY_DIR;
BackendHooks backend_hooks;

// ---- Loading a library ------------------------------------------------------------------

namespace {

// Looks up one symbol and writes the slot only when it is found; this is what lets an optional
// slot keep its dummy. Fn is deduced from the slot, and the cast checks nothing, so the export
// must really have the signature the slot declares.
template <typename Fn>
bool HTRYLOAD(void* hfile, Fn*& slot, const char* procedure) {
    void* sym = dlsym(hfile, procedure);
    if (!sym) return false;
    slot = reinterpret_cast<Fn*>(sym);
    return true;
}

// One export: its name, whether loading fails without it, and how to store it.
struct Export {
    const char* name;
    bool required;
    // A plain function pointer, because the slots have different types and could not share one
    // pointer type in the table; each load_into instance knows its own slot.
    bool (*load)(void* hfile, const char* name);
};

// The slot is a template argument, so each slot gets its own function of the same type, which is
// what the table stores. Slot must therefore be a global variable, not a local one.
template <auto& Slot>
bool load_into(void* hfile, const char* name) {
    return HTRYLOAD(hfile, Slot, name);
}

// In the order the exports are looked up; gfx_init's requirement depends on
// whether gfx_Initialize was found and is decided in GFX_LOAD_LIBRARY.
const Export library_exports[] = {
    {"gfx_close", true, load_into<Gfx_close>},
    {"gfx_setdebugfunc", false, load_into<Gfx_setdebugfunc>},
    {"gfx_setpal", true, load_into<Gfx_setpal>},
    {"gfx_screenshot", true, load_into<Gfx_screenshot>},
    {"gfx_setwindowed", true, load_into<Gfx_setwindowed>},
    {"gfx_windowtitle", true, load_into<Gfx_windowtitle>},
    {"gfx_getwindowstate", true, load_into<Gfx_getwindowstate>},
    {"gfx_get_screen_size", false, load_into<Gfx_get_screen_size>},
    {"gfx_supports_variable_resolution", false, load_into<Gfx_supports_variable_resolution>},
    {"gfx_get_resize", false, load_into<Gfx_get_resize>},
    {"gfx_set_resizable", false, load_into<Gfx_set_resizable>},
    {"gfx_recenter_window_hint", false, load_into<Gfx_recenter_window_hint>},
    {"gfx_setoption", true, load_into<Gfx_setoption>},
    {"gfx_describe_options", false, load_into<Gfx_describe_options>},
    {"gfx_printchar", false, load_into<Gfx_printchar>},
    {"gfx_get_safe_zone_margin", false, load_into<Gfx_get_safe_zone_margin>},
    {"gfx_set_safe_zone_margin", false, load_into<Gfx_set_safe_zone_margin>},
    {"gfx_supports_safe_zone_margin", false, load_into<Gfx_supports_safe_zone_margin>},
    {"gfx_present", true, load_into<Gfx_present>},
    {"io_init", true, load_into<Io_init>},
    {"io_pollkeyevents", false, load_into<Io_pollkeyevents>},
    {"io_waitprocessing", false, load_into<Io_waitprocessing>},
    {"io_keybits", false, load_into<Io_keybits>},
    {"io_updatekeys", false, load_into<Io_updatekeys>},
    {"io_enable_textinput", false, load_into<Io_enable_textinput>},
    {"io_textinput", false, load_into<Io_textinput>},
    {"io_get_clipboard_text", false, load_into<Io_get_clipboard_text>},
    {"io_set_clipboard_text", false, load_into<Io_set_clipboard_text>},
    {"io_show_virtual_keyboard", false, load_into<Io_show_virtual_keyboard>},
    {"io_hide_virtual_keyboard", false, load_into<Io_hide_virtual_keyboard>},
    {"io_show_virtual_gamepad", false, load_into<Io_show_virtual_gamepad>},
    {"io_hide_virtual_gamepad", false, load_into<Io_hide_virtual_gamepad>},
    {"io_remap_android_gamepad", false, load_into<Io_remap_android_gamepad>},
    {"io_remap_touchscreen_button", false, load_into<Io_remap_touchscreen_button>},
    {"io_running_on_console", false, load_into<Io_running_on_console>},
    {"io_running_on_ouya", false, load_into<Io_running_on_ouya>},
    {"io_mousebits", false, load_into<Io_mousebits>},
    {"io_setmousevisibility", true, load_into<Io_setmousevisibility>},
    {"io_getmouse", false, load_into<Io_getmouse>},
    {"io_setmouse", true, load_into<Io_setmouse>},
    {"io_mouserect", true, load_into<Io_mouserect>},
    {"io_readjoysane", false, load_into<Io_readjoysane>},
    {"io_get_joystick_state", false, load_into<Io_get_joystick_state>},
};

// A refused library is closed; no slot may keep pointing into it.
bool refuse_library(void* hfile) {
    // Nothing from the library may be called after this line; the reset that follows removes the
    // slots filled before the refusal. The choice's dylib is still null at this point, so
    // UNLOAD_BACKEND will not close the same handle again.
    dlclose(hfile);
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    return false;
}

bool missing_required(void* hfile, const std::string& filename, const char* procedure) {
    DEBUG(filename + " - Could not load required procedure " + procedure);
    return refuse_library(hfile);
}

void debugc_for_backend(int32_t errorlevel, const char* message) {
    // The message comes from the backend as a C string; null is turned into an empty text because
    // building a std::string from null is undefined.
    debugc(static_cast<ErrorLevel>(errorlevel), message ? message : "");
}

void post_terminate_signal_seam() {
    if (backend_hooks.post_terminate_signal) backend_hooks.post_terminate_signal();
}

// Without a hook the event is dropped and the backend gets 0.
int post_event_seam(int event, intptr_t arg1, intptr_t arg2) {
    return backend_hooks.post_event ? backend_hooks.post_event(event, arg1, arg2) : 0;
}

}  // namespace

bool GFX_LOAD_LIBRARY(GFXBACKENDSTUFF* choice, const std::string& filename) {
    // A library already held is not opened twice.
    if (choice->dylib) return true;
    // No export in the table fills this slot, so the answer is set here by the name of the
    // backend. It has to come after the reset in LOAD_BACKEND, which puts the slot back to false.
    if (choice->name == "directx") Gfx_vsync_supported = gfx_dummy_vsync_supported_true;

    // The name is ours (a fixed prefix and a known backend name), never the
    // user's text, so it cannot point the loader elsewhere.
    const std::string path = GFX_LIBRARY_DIR + filename;
    // RTLD_NOW makes a library with unresolved symbols fail here, where the next choice can still
    // be tried, rather than at some later call. RTLD_LOCAL keeps its symbols from being used to
    // resolve those of other libraries.
    void* hfile = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!hfile) return false;

    // The version is checked before any other export is looked up, since a library of another API
    // version may have the same names with different signatures.
    if (!HTRYLOAD(hfile, Gfx_getversion, "gfx_getversion"))
        return missing_required(hfile, filename, "gfx_getversion");
    const int apiver = Gfx_getversion();
    if (apiver != GFX_API_VERSION) {
        QUEUE_ERROR = "gfx_version: " + filename + " supports API version " +
                      std::to_string(apiver) + " rather than current version " +
                      std::to_string(GFX_API_VERSION);
        DEBUG(QUEUE_ERROR);
        return refuse_library(hfile);
    }

    const bool have_initialize = HTRYLOAD(hfile, Gfx_Initialize, "gfx_Initialize");
    // The lookup stands before the test of have_initialize so that Gfx_init is filled even when
    // gfx_Initialize exists; start_backend falls back from one to the other. The library is
    // refused only if both are missing.
    if (!HTRYLOAD(hfile, Gfx_init, "gfx_init") && !have_initialize)
        return missing_required(hfile, filename, "gfx_init");

    bool needpolling = false;
    for (const Export& e : library_exports) {
        // A missing optional export simply leaves the default set by LOAD_BACKEND in its slot.
        if (e.load(hfile, e.name)) continue;
        if (e.required) return missing_required(hfile, filename, e.name);
        // Without its own key or mouse state function the library is marked as wanting the polling
        // thread; one of the two missing is enough.
        if (!std::strcmp(e.name, "io_keybits") || !std::strcmp(e.name, "io_mousebits"))
            needpolling = true;
    }

    // Recorded only once every required export was found, so a non-null dylib means a completely
    // loaded library that UNLOAD_BACKEND has to close.
    choice->dylib = hfile;
    choice->wantpolling = needpolling;
    return true;
}

// ---- Loading, choosing, starting ------------------------------------------------------

bool LOAD_BACKEND(GFXBACKENDSTUFF* choice) {
    // A choice that is loaded already counts as success and keeps its slots. This is how a backend
    // loaded while reading the command line can later be started without loading it again.
    if (choice == CURRENTGFXBACKEND) return true;
    if (CURRENTGFXBACKEND) UNLOAD_BACKEND(CURRENTGFXBACKEND);
    SET_DEFAULT_GFX_FUNCTION_PTRS();

    // A load procedure takes precedence over a library name. It fills the slots itself and returns
    // 0 to refuse.
    if (choice->load) {
        if (choice->load() == 0) {
            // What a refusing load procedure filled in belongs to nothing loaded.
            SET_DEFAULT_GFX_FUNCTION_PTRS();
            return false;
        }
    } else if (choice->libname.empty() || !GFX_LOAD_LIBRARY(choice, choice->libname + ".so")) {
        return false;
    }

    // Done before the backend is started, so that messages from its initialisation already reach
    // the log.
    if (Gfx_setdebugfunc) Gfx_setdebugfunc(debugc_for_backend);
    CURRENTGFXBACKEND = choice;
    GFXBACKENDINFO = "gfx_" + choice->name;
    GFXBACKEND = choice->name;
    WANTPOLLINGTHREAD = choice->wantpolling;
    return true;
}

// Drops the backend without shutting it down: Gfx_close is not called here. A caller whose backend
// was started must do that first, as SWITCH_GFX_BACKEND does; afterwards the slot is null.
void UNLOAD_BACKEND(GFXBACKENDSTUFF* choice) {
    // A choice that did not come from a library has no handle to close, only slots to reset.
    if (choice->dylib) {
        dlclose(choice->dylib);
        choice->dylib = nullptr;
    }
    // Nothing is loaded now: no slot may go on calling into a freed library,
    // nor into a backend that never started (a later shut-down would close it).
    SET_DEFAULT_GFX_FUNCTION_PTRS();
    CURRENTGFXBACKEND = nullptr;
    GFXBACKENDINFO.clear();
    GFXBACKEND.clear();
}

bool VALID_GFX_BACKEND(const std::string& name) {
    return std::any_of(std::begin(VALID_GFX_BACKENDS), std::end(VALID_GFX_BACKENDS),
                       [&](const char* valid) { return name == valid; });
}

GFXBACKENDSTUFF* LOOKUP_GFX_BACKEND(const std::string& name) {
    // The test for an empty alt_name keeps a search for an empty name from matching a choice that
    // has no second name.
    for (GFXBACKENDSTUFF* choice : GFX_CHOICES)
        if (choice->name == name || (!choice->alt_name.empty() && choice->alt_name == name))
            return choice;
    return nullptr;
}

bool HAVE_GFX_BACKEND(const std::string& name) { return LOOKUP_GFX_BACKEND(name) != nullptr; }

void PREFER_GFX_BACKEND(GFXBACKENDSTUFF* choice) {
    auto at = std::find(GFX_CHOICES.begin(), GFX_CHOICES.end(), choice);
    if (at == GFX_CHOICES.end()) return;
    // Moves the choice to the front and keeps the others in their order: directx, sdl, softwin
    // with softwin preferred becomes softwin, directx, sdl.
    std::rotate(GFX_CHOICES.begin(), at, at + 1);
}

void PREFER_GFX_BACKEND(const std::string& name) {
    if (!VALID_GFX_BACKEND(name)) {
        VISIBLE_DEBUG("Invalid graphics backend " + name);
        return;
    }
    GFXBACKENDSTUFF* choice = LOOKUP_GFX_BACKEND(name);
    if (!choice) {
        DEBUGINFO("prefer_gfx_backend: gfx backend " + name + " isn't available");
        return;
    }
    PREFER_GFX_BACKEND(choice);
}

// Loads the first choice that can be loaded but does not start it. Option handling needs the slots
// before there is a window; INIT_PREFERRED_GFX_BACKEND does the starting.
void LOAD_PREFERRED_GFX_BACKEND() {
    if (CURRENTGFXBACKEND) return;
    for (GFXBACKENDSTUFF* choice : GFX_CHOICES)
        if (LOAD_BACKEND(choice)) return;
    DISPLAY_HELP_STRING(
        "Could not load any graphic backend! (Who forgot to compile without at least "
        "gfx_softwin?)",
        1);
}

namespace {

bool start_backend(GFXBACKENDSTUFF* choice) {
    DEBUGINFO("Initialising gfx_" + choice->name);
    // Gfx_Initialize is tried first when present. If it returns 0, the older style Gfx_init below
    // still gets its chance, and only when that fails as well is the choice given up.
    if (Gfx_Initialize) {
        GFXINITDATA initdata{6,
                             "Q.E.L.MAR.I.N.",
                             "QELMARIN_ICON",
                             post_terminate_signal_seam,
                             debugc_for_backend,
                             post_event_seam};
        if (Gfx_Initialize(&initdata) != 0) return true;
    }
    if (Gfx_init) {
        char info[512] = {};
        // The length passed is one less than the buffer, which starts zeroed, so a backend that
        // keeps to 511 bytes leaves the text terminated. On success the text is added to
        // GFXBACKENDINFO, as in gfx_sdl "text"; on failure it becomes QUEUE_ERROR.
        if (Gfx_init(post_terminate_signal_seam, "QELMARIN_ICON", info, 511) != 0) {
            if (info[0]) {
                GFXBACKENDINFO += " \"" + std::string(info) + "\"";
                DEBUGINFO(GFXBACKENDINFO);
            }
            return true;
        }
        QUEUE_ERROR = info;
        DEBUG(QUEUE_ERROR);
    }
    return false;
}

}  // namespace

void INIT_PREFERRED_GFX_BACKEND() {
    // A copy: a choice that fails is unloaded, never reordered, but keep the
    // walk independent of the list all the same.
    const std::vector<GFXBACKENDSTUFF*> order = GFX_CHOICES;
    for (GFXBACKENDSTUFF* choice : order) {
        if (!LOAD_BACKEND(choice)) continue;
        if (start_backend(choice)) return;
        // Without this the slots of the failed choice would stay in place, and CURRENTGFXBACKEND
        // would still name it after the last choice has failed.
        UNLOAD_BACKEND(choice);
    }
    DISPLAY_HELP_STRING("No working graphics backend!", 1);
}

// True only if the named backend itself is now in use; false may also mean that another one was
// started in its place.
bool SWITCH_GFX_BACKEND(const std::string& name) {
    GFXBACKENDSTUFF* choice = LOOKUP_GFX_BACKEND(name);
    if (!choice) {
        debugc(errShowBug, "SWITCH_GFX_BACKEND: Invalid backend " + name);
        return false;
    }
    if (GFXBACKENDSTUFF* running = CURRENTGFXBACKEND) {
        // Second in the order, so a new backend that fails to start falls back to it.
        PREFER_GFX_BACKEND(running);
        // Has to come before UNLOAD_BACKEND, which sets Gfx_close to null and may close the
        // library that holds it.
        if (Gfx_close) Gfx_close();
        UNLOAD_BACKEND(running);
    }
    // Preferred last, so it ends up first. From directx, sdl, softwin with sdl running, a switch
    // to softwin gives sdl, directx, softwin and then softwin, sdl, directx.
    PREFER_GFX_BACKEND(choice);
    INIT_PREFERRED_GFX_BACKEND();
    return CURRENTGFXBACKEND == choice;
}

// Returns 2 when both opt and arg were used, 1 when only opt was, and 0 when the option is not one
// handled here.
int BACKENDS_SETOPTION(const std::string& opt, const std::string& arg) {
    if (opt == "gfx") {
        if (CURRENTGFXBACKEND)
            DISPLAY_HELP_STRING(
                "Can't specify --gfx after a backend is loaded! (The backend is loaded "
                "automatically to process unknown commandline options, so put --gfx first)",
                1);
        if (!VALID_GFX_BACKEND(arg))
            DISPLAY_HELP_STRING("\"" + arg + "\" is not a valid graphics backend", 1);
        GFXBACKENDSTUFF* choice = LOOKUP_GFX_BACKEND(arg);
        if (!choice) DISPLAY_HELP_STRING("gfx_" + arg + " support is not enabled in this build", 1);
        PREFER_GFX_BACKEND(choice);
        if (!LOAD_BACKEND(choice)) DISPLAY_HELP_STRING("gfx_" + arg + " could not be loaded!", 1);
        return 2;
    }
    // Any option other than gfx gets this far, known or not, and loads a backend; that fixes the
    // choice, which is why gfx has to be given before the others.
    LOAD_PREFERRED_GFX_BACKEND();
    if (opt == "w" || opt == "windowed") {
        if (Gfx_setwindowed) Gfx_setwindowed(1);
        return 1;
    }
    if (opt == "f" || opt == "fullscreen") {
        if (Gfx_setwindowed) Gfx_setwindowed(0);
        return 1;
    }
    return 0;
}

void READ_BACKEND_INFO() {
    MUSICBACKEND = "sdl";
    MUSICBACKENDINFO = backend_hooks.music_get_info ? backend_hooks.music_get_info() : "";
    SYSTEMINFO = get_windows_version();
}

void GFX_BACKEND_MENU() {
    const std::string configured = READ_CONFIG_STR("gfx.backend", "");
    std::vector<std::string> lines;
    // One line for each choice in list order, so that the picked line number can be used as an
    // index into GFX_CHOICES.
    for (const GFXBACKENDSTUFF* choice : GFX_CHOICES) {
        std::string line = "gfx_" + choice->name;
        if (choice == CURRENTGFXBACKEND)
            line += " (Current)";
        else if (choice->name == configured)
            line += " (Selected default)";
        lines.push_back(line);
    }
    const std::string caption =
        "Switch to which graphics backend?\n(EXPERIMENTAL! Switching may crash the "
        "program!)\nYour selection will be remembered for " +
        EXENAME;
    // -1 stands for no choice, and is also the result when no menu hook is installed, so nothing
    // is switched or saved then.
    const int picked = backend_hooks.multichoice ? backend_hooks.multichoice(caption, lines, 0, -1) : -1;
    if (picked < 0 || picked >= (int)GFX_CHOICES.size()) return;
    // Copied before switching: SWITCH_GFX_BACKEND reorders GFX_CHOICES, after which picked could
    // point to a different backend.
    const std::string name = GFX_CHOICES[picked]->name;
    if (backend_hooks.switch_gfx) backend_hooks.switch_gfx(name);
    WRITE_INI_VALUE(GLOBAL_CONFIG_FILE, "game.gfx.backend", name);
}

namespace {

// Passes an option on to the loaded backend. Returns 0, the value for an option not handled, when
// there is no backend to ask.
int32_t loaded_backend_setoption(const std::string& opt, const std::string& arg) {
    if (!CURRENTGFXBACKEND || !Gfx_setoption) return 0;
    return Gfx_setoption(opt.c_str(), arg.c_str());
}

}  // namespace

// Connects the command line code to this one through function pointers. Call it before options are
// parsed, or the gfx, windowed and fullscreen options will not arrive here.
void install_backend_option_hooks() {
    cmdline_hooks.backends_setoption = [](const std::string& opt, const std::string& arg) {
        return (int32_t)BACKENDS_SETOPTION(opt, arg);
    };
    cmdline_hooks.backend_setoption = loaded_backend_setoption;
    cmdline_hooks.load_preferred_gfx_backend = LOAD_PREFERRED_GFX_BACKEND;
    cmdline_hooks.gfx_backend_name = [] { return GFXBACKEND; };
    cmdline_hooks.gfx_describe_options = []() -> const char* {
        // Null when no backend is loaded or it has no description, since the export is optional.
        return CURRENTGFXBACKEND && Gfx_describe_options ? Gfx_describe_options() : nullptr;
    };
    cmdline_hooks.gfx_backend_choices = [] {
        std::string names;
        // Each name is followed by a space, the last one too: "directx sdl softwin " in the
        // initial order. Preferences set earlier change the order shown.
        for (const GFXBACKENDSTUFF* choice : GFX_CHOICES) names += choice->name + " ";
        return names;
    };
}
