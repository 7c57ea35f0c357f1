/*
 * Draws the engine's pages, enlarged, into a window of the fb_ library and turns that library's
 * events, mouse and joystick readings into engine input. Registration stores a loader, the loader
 * fills the Gfx_ and Io_ pointers, and init then opens the window. Options change module
 * variables, from which calculate_screen_res derives the window size and the offset that drawing
 * and mouse conversion share. The event drain collects typed text and the key states that need
 * telling apart; the input calls read them under INPUT_LOCK.
 */
#include "backends/gfx_softwin.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/gfx_softwin_internal.h"
#include "backends/input.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/os_posix.h"
#include "foundation/util.h"
#include "graphics/allmodex.h"
#include "graphics/blit.h"

namespace softwinbackend {

// While this is NO, options and window switches only store their values; init applies them when it
// sets the first mode.
int INIT_GFX = NO;
int ZOOM = 2;
int DEPTH = 32;
int BORDERED = 0;
int SMOOTH = 0;
int SCREENMODEX = 640, SCREENMODEY = 400;
// Window rows above the picture: drawing adds it, and mouse positions have it added or subtracted.
int SCREEN_BUFFER_OFFSET = 0;
WINDOWSTATE WINDOW_STATE{8, YES, NO, NO, 0, NO, {640, 400}, 2};
std::string REMEMBER_WINDOWTITLE;
// Each entry is 0xFFRRGGBB, kept at both depths so that a later change to 8 bits still has the
// colours to send.
uint32_t TRUEPAL[256];
int MOUSECLIPPED = NO;
int MXMIN = -1, MXMAX = -1, MYMIN = -1, MYMAX = -1;
int MOUSE_VISIBILITY = -2;
// The last good reading, in engine pixels; it is handed out again while the library has no mouse
// position to give.
int LASTX = 0, LASTY = 0, LASTWHEEL = 0, LASTBUTTONS = 0;
std::string INPUTTEXT;
// Indexed by scancode: 71 to 83 for the cursor block, 104 to 116 for the keypad. Nonzero means
// held.
int EXTRAKEYS[128];
// 0 marks a joystick as not connected; otherwise the number it got when it was first seen or came
// back.
int JOYSTICK_IDS[16];
int JOYSTICK_COUNTER = 0;
std::mutex INPUT_LOCK;

namespace {

void terminate() {
    if (backend_hooks.post_terminate_signal) backend_hooks.post_terminate_signal();
}

// Cuts the text to fit and always terminates it: a bufsize of 8 keeps 7 characters. A null or
// empty buffer is left alone.
void write_info(char* buf, int bufsize, const std::string& text) {
    if (!buf || bufsize <= 0) return;
    const size_t n = std::min(text.size(), (size_t)bufsize - 1);
    memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// The library's palette from TRUEPAL.
void send_truepal() {
    uint8_t rgb[256][3];
    for (int i = 0; i < 256; i++) {
        rgb[i][0] = (uint8_t)(TRUEPAL[i] >> 16);
        rgb[i][1] = (uint8_t)(TRUEPAL[i] >> 8);
        rgb[i][2] = (uint8_t)TRUEPAL[i];
    }
    fb_set_palette(rgb);
}

// The cursor block's library scancodes, which the keypad shares.
bool shared_with_keypad(int scancode) {
    return (scancode >= 71 && scancode <= 73) || (scancode >= 75 && scancode <= 77) ||
           (scancode >= 79 && scancode <= 83);
}

// The enlargers read a packed picture; a page whose rows are longer is packed here first.
std::vector<uint8_t> packed;

// Pitch counts pixels, not bytes. A 32-bit page 320 wide with a pitch of 352 is read in steps of
// 1408 bytes and packed into rows of 1280. The result is either the page itself or the shared
// buffer, which the next packed page overwrites, so it must not be kept.
const void* packed_rows(const Surface* surf, int bytes_per_pixel) {
    if (surf->pitch == surf->width) return surf->pRawData;
    const size_t row = (size_t)surf->width * bytes_per_pixel;
    packed.resize(row * surf->height);
    for (int y = 0; y < surf->height; y++)
        memcpy(&packed[row * y],
               static_cast<const uint8_t*>(surf->pRawData) + (size_t)surf->pitch * bytes_per_pixel * y,
               row);
    return packed.data();
}

}  // namespace

// Derives the mode from ZOOM, DEPTH and BORDERED, and may change BORDERED: zoom 1 at 32 bits
// forces the border on, zoom 3 and up forces it off. With zoom 2 and a border the mode is 640 x
// 440 and the offset 20, so a 200-row page fills rows 20 to 419. Must run before
// gfx_softwin_screenres, which uses the results.
void calculate_screen_res() {
    if (ZOOM == 1) {
        SCREENMODEX = 320;
        if (DEPTH == 32) BORDERED = 1;
        SCREENMODEY = DEPTH == 32 ? 240 : 200 + 20 * BORDERED;
    } else if (ZOOM == 2) {
        SCREENMODEX = 640;
        SCREENMODEY = 400 + 40 * BORDERED;
    } else {
        BORDERED = 0;
        SCREEN_BUFFER_OFFSET = 0;
        SCREENMODEX = ZOOM * 320;
        SCREENMODEY = ZOOM * 200;
    }
    if (BORDERED == 1 && ZOOM < 3) SCREEN_BUFFER_OFFSET = ZOOM * 10;
}

// A failure is only logged here; init finds out by asking whether a window exists. Cursor
// visibility is applied again after every attempt.
void gfx_softwin_screenres() {
    if (!fb_screenres(SCREENMODEX, SCREENMODEY, DEPTH, WINDOW_STATE.fullscreen == YES))
        DEBUG("gfx_softwin: could not set the screen mode " + std::to_string(SCREENMODEX) + "x" +
              std::to_string(SCREENMODEY) + "x" + std::to_string(DEPTH) + ": " + fb_error());
    update_mouse_visibility();
}

// Applies changed options to an open window. The flag is tested before GFXMUTEX is taken, because
// locking a std::mutex again on the same thread is undefined behaviour; a nested call is reported
// and dropped.
void gfx_softwin_update_screen_mode() {
    if (!INIT_GFX) return;
    if (MAIN_THREAD_IN_GFX_BACKEND) {
        debugc(errBug, "GFX_ENTER reentered!");
        return;
    }
    MAIN_THREAD_IN_GFX_BACKEND = true;
    {
        std::lock_guard<std::mutex> lock(GFXMUTEX);
        calculate_screen_res();
        gfx_softwin_screenres();
        fb_set_title(REMEMBER_WINDOWTITLE);
        // At 32 bits a new palette is only stored in TRUEPAL, so a switch to 8 bits has to send it
        // to the library here.
        if (DEPTH == 8) send_truepal();
    }
    MAIN_THREAD_IN_GFX_BACKEND = false;
}

// The cursor block and the keypad share scancodes, and the character tells them apart. Scancode 71
// without one is stored at 71, with one at 71 + 33 = 104.
void process_key_event(const FbEvent& event, int value) {
    if (!shared_with_keypad(event.scancode)) return;
    if (event.ascii == 0)
        EXTRAKEYS[event.scancode] = value;  // Home, Up, PageUp, ... Insert, Delete
    else
        EXTRAKEYS[event.scancode + 33] = value;  // the keypad: Numpad7 .. NumpadPeriod
}

// Empties both the event queue and the key queue. Takes no lock itself: callers hold INPUT_LOCK,
// which is not recursive.
void process_events() {
    FbEvent ev;
    while (fb_next_event(ev)) {
        switch (ev.type) {
            case FB_EVENT_WINDOW_LOST_FOCUS:
                // The cursor is shown while another window has the focus, whatever the engine
                // asked for; regaining focus restores the engine's setting.
                fb_show_cursor(true);
                WINDOW_STATE.focused = NO;
                break;
            case FB_EVENT_WINDOW_GOT_FOCUS:
                update_mouse_visibility();
                WINDOW_STATE.focused = YES;
                break;
            case FB_EVENT_KEY_PRESS:
                if (ev.ascii) INPUTTEXT += (char)ev.ascii;
                process_key_event(ev, 8);
                break;
            // A repeat adds text but leaves EXTRAKEYS alone, since the press already marked the
            // key as held.
            case FB_EVENT_KEY_REPEAT:
                if (ev.ascii) INPUTTEXT += (char)ev.ascii;
                break;
            case FB_EVENT_KEY_RELEASE:
                process_key_event(ev, 0);
                break;
        }
    }
    // Drops the oldest characters, so text nobody reads cannot grow without limit: of 130
    // characters the last 128 stay.
    if (INPUTTEXT.size() > 128) INPUTTEXT.erase(0, INPUTTEXT.size() - 128);
    for (int32_t key = fb_getkey(); key; key = fb_getkey())
        if (key == 256 || key == FB_KEY_CLOSE) terminate();
    if (fb_key_down(56) && fb_key_down(62)) terminate();
}

void update_mouse_visibility() { fb_show_cursor(MOUSE_VISIBILITY == -1); }

}  // namespace softwinbackend

using namespace softwinbackend;

// Returns 1 on success and 0 on failure, with the reason in info_buffer. A call while already
// running skips the window set-up, leaves info_buffer untouched and only resets the window state.
int gfx_softwin_init(void (*)(), const char*, char* info_buffer, int info_buffer_size) {
    if (!INIT_GFX) {
        int w = 0, h = 0, depth = 0, rate = 0;
        if (!fb_desktop_mode(w, h, depth, rate)) {
            write_info(info_buffer, info_buffer_size, "gfx_softwin: " + fb_error());
            return 0;
        }
        DEBUGINFO("gfx_softwin: native screensize=" + std::to_string(w) + "*" + std::to_string(h) +
                  " bitdepth=" + std::to_string(depth) + " refreshrate=" + std::to_string(rate));
        // A 24-bit desktop is driven as 32 bits, the size the 32-bit drawing path works with.
        if (DEPTH == 0) DEPTH = depth == 24 ? 32 : depth;
        calculate_screen_res();
        gfx_softwin_screenres();
        if (!fb_has_window()) {
            write_info(info_buffer, info_buffer_size, "gfx_softwin: " + fb_error());
            fb_close();
            return 0;
        }
        INIT_GFX = YES;
        write_info(info_buffer, info_buffer_size,
                   std::to_string(DEPTH) + "bpp, " + std::to_string(rate) + "Hz, " + fb_driver_name() +
                       " driver");
    }
    // FULLSCREEN keeps what the mode was set with (an option may have asked for it).
    WINDOW_STATE.structsize = 8;
    WINDOW_STATE.focused = YES;
    WINDOW_STATE.minimised = NO;
    WINDOW_STATE.mouse_over = NO;
    return 1;
}

void gfx_softwin_close() {
    fb_close();
    INIT_GFX = NO;
}

int gfx_softwin_getversion() { return 1; }

int gfx_softwin_present(Surface* surface, RGBPalette* pal) {
    const bool is32 = surface->format == SF_32bit;
    // A 32-bit page cannot be shown in 8 bits, so the mode changes first. This comes before the
    // frame buffer is locked and before the offset is used, as at zoom 1 the change also turns the
    // border on and moves the offset to 10.
    if (is32 && DEPTH != 32) {
        DEBUGINFO("gfx_softwin_present: switching to 32 bit mode");
        DEPTH = 32;
        calculate_screen_res();
        gfx_softwin_screenres();
    }
    if (!is32 && pal) gfx_softwin_setpal(pal->col);
    const void* src = packed_rows(surface, is32 ? 4 : 1);
    const int w = surface->width, h = surface->height;

    int pitch = 0;
    auto* fbmem = static_cast<uint8_t*>(fb_lock(pitch));
    if (!fbmem) {
        fb_unlock();
        return 0;
    }
    // Bytes per window pixel. The lock's pitch is in bytes, so the 32-bit enlargers below get
    // pitch / 4.
    const int bpp = DEPTH == 32 ? 4 : 1;
    // A page larger than the mode (which fits 320 x 200 pages) is not drawn
    // past the frame buffer's end.
    if ((int64_t)w * ZOOM * bpp <= pitch && (int64_t)h * ZOOM + SCREEN_BUFFER_OFFSET <= SCREENMODEY) {
        uint8_t* dest = fbmem + (size_t)SCREEN_BUFFER_OFFSET * pitch;
        if (is32)
            smoothzoomblit_32_to_32bit(static_cast<const RGBcolor*>(src), reinterpret_cast<RGBcolor*>(dest),
                                       w, h, pitch / 4, ZOOM, SMOOTH);
        else if (DEPTH == 8)
            smoothzoomblit_8_to_8bit(static_cast<const uint8_t*>(src), dest, w, h, pitch, ZOOM, SMOOTH);
        else
            smoothzoomblit_8_to_32bit(static_cast<const uint8_t*>(src), reinterpret_cast<RGBcolor*>(dest),
                                      w, h, pitch / 4, ZOOM, SMOOTH,
                                      reinterpret_cast<const RGBcolor*>(TRUEPAL));
    }
    fb_unlock();
    fb_flip();
    return 0;
}

// Red 1, green 2, blue 3 becomes 0xFF010203.
void gfx_softwin_setpal(const RGBcolor* pal) {
    for (int i = 0; i < 256; i++)
        TRUEPAL[i] = 0xFF000000u | (uint32_t)pal[i].r << 16 | (uint32_t)pal[i].g << 8 | pal[i].b;
    if (DEPTH == 8) send_truepal();
}

int gfx_softwin_screenshot(const char*) { return 0; }

void gfx_softwin_setwindowed(int iswindow) {
    const int fullscreen = iswindow == 0 ? YES : NO;
    // Asking for the current state returns early, which spares setting the mode again.
    if (fullscreen == WINDOW_STATE.fullscreen) return;
    WINDOW_STATE.fullscreen = fullscreen;
    gfx_softwin_update_screen_mode();
}

void gfx_softwin_windowtitle(const char* title) {
    REMEMBER_WINDOWTITLE = title ? title : "";
    fb_set_title(REMEMBER_WINDOWTITLE);
}

// Returns the module's own record, not a copy. Size and zoom are refreshed here; focus and
// mouse_over are as the last event drain and mouse reading left them.
WINDOWSTATE* gfx_softwin_getwindowstate() {
    WINDOW_STATE.windowsize = XYPAIR{SCREENMODEX, SCREENMODEY};
    WINDOW_STATE.zoom = ZOOM;
    return &WINDOW_STATE;
}

void gfx_softwin_get_screen_size(int* width, int* height) {
    int depth = 0, rate = 0;
    *width = *height = 0;
    fb_desktop_mode(*width, *height, depth, rate);
}

// Returns 0 for an unknown option, 2 when the argument parsed as a number and 1 otherwise. A zoom
// of 20 therefore returns 2 yet leaves ZOOM as it was.
int gfx_softwin_setoption(const char* opt, const char* arg) {
    const std::string name = opt ? opt : "";
    // Stays -1 when no argument is given, which border and smooth take as on and depth takes as 8
    // bits.
    int32_t value = -1;
    const bool value_ok = arg && *arg && PARSE_INT(arg, &value);
    if (name == "zoom" || name == "z") {
        if (value >= 1 && value <= 16) ZOOM = value;
        gfx_softwin_update_screen_mode();
    } else if (name == "depth" || name == "d") {
        DEPTH = (value == 24 || value == 32) ? 32 : 8;
        gfx_softwin_update_screen_mode();
    } else if (name == "border" || name == "b") {
        BORDERED = (value == 1 || value == -1) ? 1 : 0;
        gfx_softwin_update_screen_mode();
    } else if (name == "smooth" || name == "s") {
        SMOOTH = (value == 1 || value == -1) ? 1 : 0;
    } else {
        return 0;
    }
    return value_ok ? 2 : 1;
}

const char* gfx_softwin_describe_options() {
    return "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
           "-b -border [0|1]    Add a letterbox border (default off)\r\n"
           "-d -depth [8|32]    Set color bit-depth (default 8-bit)\r\n"
           "-s -smooth          Enable smoothing filter for zoom modes (default off)";
}

void io_softwin_init() {}

void io_softwin_pollkeyevents() {
    std::lock_guard<std::mutex> lock(INPUT_LOCK);
    process_events();
}

void io_softwin_waitprocessing() {}

// Drains events first so that EXTRAKEYS is current, then sets bit 8 for each key held. Other bits,
// and keys that are up, are left as the caller passed them.
void io_softwin_updatekeys(int* keybd) {
    std::lock_guard<std::mutex> lock(INPUT_LOCK);
    process_events();
    auto set_if = [&](int key, bool down) {
        if (down) keybd[key] |= 8;
    };
    for (int i = 0; i <= 70; i++) set_if(i, fb_key_down(i));
    for (int i : {74, 78}) set_if(i, fb_key_down(i));
    for (int i = 84; i <= 93; i++) set_if(i, fb_key_down(i));
    // Scancodes 74, 76 and 78 are not shared, so the library is asked about them directly; 109,
    // which is 76 + 33, is skipped below for the same reason.
    for (int i = 71; i <= 83; i++)
        if (shared_with_keypad(i)) set_if(i, EXTRAKEYS[i] != 0);
    for (int i = 104; i <= 116; i++)
        if (i != 109) set_if(i, EXTRAKEYS[i] != 0);
    set_if(scNumpad5, fb_key_down(76));
    // Keys the library reports once for both sides or both uses.
    set_if(scShift, fb_key_down(scLeftShift) || fb_key_down(scRightShift));
    set_if(scLeftAlt, fb_key_down(56));
    set_if(scRightAlt, fb_key_down(56));
    set_if(scLeftCtrl, fb_key_down(29));
    set_if(scRightCtrl, fb_key_down(29));
    set_if(scNumpadSlash, fb_key_down(53));
    set_if(scNumpadEnter, fb_key_down(28));
    set_if(scPrintScreen, fb_key_down(55));
    set_if(scPause, fb_key_down(69));
}

// Hands over text from earlier drains without draining again. bufsize is in bytes: 256 gives room
// for 127 characters, and what does not fit waits for the next call.
void io_softwin_textinput(uint16_t* buf, int bufsize) {
    std::lock_guard<std::mutex> lock(INPUT_LOCK);
    const int room = bufsize / 2 - 1;
    if (room <= 0) return;
    const size_t n = std::min((size_t)room, INPUTTEXT.size());
    // The cast to unsigned keeps a character such as 0xE9 from being sign-extended to 0xFFE9.
    for (size_t i = 0; i < n; i++) buf[i] = (uint8_t)INPUTTEXT[i];
    INPUTTEXT.erase(0, n);
}

// The caller owns the malloc'd copy and must free it; null if the allocation failed.
char* io_softwin_get_clipboard_text() {
    const std::string text = WIN_GetClipboardText(fb_window_handle());
    char* out = static_cast<char*>(malloc(text.size() + 1));
    if (out) memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

void io_softwin_set_clipboard_text(const char* text) {
    WIN_SetClipboardText(fb_window_handle(), text ? text : "");
}

void io_softwin_show_virtual_keyboard() {}
void io_softwin_hide_virtual_keyboard() {}

void io_softwin_setmousevisibility(int visibility) {
    MOUSE_VISIBILITY = visibility;
    update_mouse_visibility();
}

void io_softwin_getmouse(int* x, int* y, int* wheel, int* buttons) {
    int mx = 0, my = 0, mwheel = 0, mbuttons = 0;
    if (fb_get_mouse(mx, my, mwheel, mbuttons)) {
        WINDOW_STATE.mouse_over = YES;
        if (MOUSECLIPPED) {
            // std::clamp requires its upper bound not to be below the lower one, hence the
            // std::max for a reversed rectangle.
            const int cx = std::clamp(mx, MXMIN, std::max(MXMIN, MXMAX));
            const int cy = std::clamp(my, MYMIN, std::max(MYMIN, MYMAX));
            if (cx != mx || cy != my) fb_set_mouse(cx, cy);
            mx = cx;
            my = cy;
        }
        LASTX = mx / ZOOM;
        // Undoes the drawing transform: at zoom 2 with an offset of 20, window row 121 is engine
        // row 50.
        LASTY = (my - SCREEN_BUFFER_OFFSET) / ZOOM;
        LASTWHEEL = mwheel * 120;
        LASTBUTTONS = mbuttons;
    } else {
        WINDOW_STATE.mouse_over = NO;
    }
    *x = LASTX;
    *y = LASTY;
    *wheel = LASTWHEEL;
    *buttons = LASTBUTTONS;
}

void io_softwin_setmouse(int x, int y) { fb_set_mouse(x * ZOOM, y * ZOOM + SCREEN_BUFFER_OFFSET); }

// Turns engine pixels into inclusive window limits. The far edges take in the whole enlarged
// pixel: at zoom 2 an xmax of 319 gives 639. A negative xmin lifts the confinement.
void io_softwin_mouserect(int xmin, int xmax, int ymin, int ymax) {
    MXMIN = xmin * ZOOM;
    MXMAX = xmax * ZOOM + ZOOM - 1;
    MYMIN = ymin * ZOOM + SCREEN_BUFFER_OFFSET;
    MYMAX = ymax * ZOOM + ZOOM - 1 + SCREEN_BUFFER_OFFSET;
    MOUSECLIPPED = xmin < 0 ? NO : YES;
    fb_clip_mouse(MOUSECLIPPED == YES);
}

// Returns 0 for a normal reading, -1 for the first reading after connecting, 1 for no such
// joystick, 2 once when one disappears, and 3 without focus. state_out is filled only for 0 and
// -1. As focus is tested first, a joystick unplugged meanwhile is noticed at the first call after
// focus returns.
int io_softwin_get_joystick_state(int joynum, void* state_out) {
    if (WINDOW_STATE.focused != YES) return 3;
    if (joynum < 0 || joynum >= 16) return 1;
    uint32_t buttons = 0;
    float axes[8];
    if (!fb_get_joystick(joynum, buttons, axes)) {
        if (JOYSTICK_IDS[joynum] == 0) return 1;
        JOYSTICK_IDS[joynum] = 0;  // unplugged; it counts as new when it comes back
        return 2;
    }
    auto* state = static_cast<IOJOYSTICKSTATE*>(state_out);
    state->info.num_axes = 0;
    state->info.num_hats = 0;
    state->hats[0] = 0;
    // Absent axes are closed up: if only 0, 1 and 3 exist, they land in slots 0, 1 and 2. Values
    // are scaled by 1000, so 0.5 becomes 500.
    for (int a = 0; a < 6; a++)
        if (axes[a] != FB_AXIS_ABSENT) state->axes[state->info.num_axes++] = (int32_t)std::lround(axes[a] * 1000);
    // Axes 6 and 7 are the hat.
    if (axes[6] != FB_AXIS_ABSENT || axes[7] != FB_AXIS_ABSENT) state->info.num_hats = 1;
    if (axes[6] != FB_AXIS_ABSENT && axes[6] < 0) state->hats[0] |= 1;
    if (axes[6] != FB_AXIS_ABSENT && axes[6] > 0) state->hats[0] |= 2;
    if (axes[7] != FB_AXIS_ABSENT && axes[7] < 0) state->hats[0] |= 4;
    if (axes[7] != FB_AXIS_ABSENT && axes[7] > 0) state->hats[0] |= 8;
    state->buttons_down = buttons;
    if (JOYSTICK_IDS[joynum] == 0) {
        JOYSTICK_IDS[joynum] = ++JOYSTICK_COUNTER;
        return -1;
    }
    return 0;
}

// Only fills in the function table; no window is opened until Gfx_init is called.
int gfx_softwin_setprocptrs() {
    Gfx_init = gfx_softwin_init;
    Gfx_close = gfx_softwin_close;
    Gfx_getversion = gfx_softwin_getversion;
    Gfx_setpal = gfx_softwin_setpal;
    Gfx_screenshot = gfx_softwin_screenshot;
    Gfx_setwindowed = gfx_softwin_setwindowed;
    Gfx_windowtitle = gfx_softwin_windowtitle;
    Gfx_getwindowstate = gfx_softwin_getwindowstate;
    Gfx_get_screen_size = gfx_softwin_get_screen_size;
    Gfx_setoption = gfx_softwin_setoption;
    Gfx_describe_options = gfx_softwin_describe_options;
    Gfx_present = gfx_softwin_present;
    Io_init = io_softwin_init;
    Io_pollkeyevents = io_softwin_pollkeyevents;
    Io_waitprocessing = io_softwin_waitprocessing;
    Io_keybits = Io_amx_keybits;
    Io_mousebits = Io_amx_mousebits;
    Io_updatekeys = io_softwin_updatekeys;
    Io_textinput = io_softwin_textinput;
    Io_get_clipboard_text = io_softwin_get_clipboard_text;
    Io_set_clipboard_text = io_softwin_set_clipboard_text;
    Io_show_virtual_keyboard = io_softwin_show_virtual_keyboard;
    Io_hide_virtual_keyboard = io_softwin_hide_virtual_keyboard;
    Io_setmousevisibility = io_softwin_setmousevisibility;
    Io_getmouse = io_softwin_getmouse;
    Io_setmouse = io_softwin_setmouse;
    Io_mouserect = io_softwin_mouserect;
    Io_get_joystick_state = io_softwin_get_joystick_state;
    return 1;
}

void gfx_softwin_register() { SOFTWIN_STUFF.load = gfx_softwin_setprocptrs; }
