// The SDL backend's input half: draining SDL's events into key, text, click
// and wheel state that the engine reads once per tick, the software mouse
// confinement (SDL 1.2 cannot hold the pointer itself), joysticks opened on
// first query, and the clipboard.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "backends/gfx_sdl.h"
#include "backends/gfx_sdl_internal.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/os_posix.h"

namespace sdlbackend {

// Indexed by SDL key symbol and holding engine scancodes; 0 means the key has no scancode and
// leaves KEYBDSTATE alone. It stays all zero until init_scantrans runs.
std::array<int, SDLKEY_COUNT> SCANTRANS{};
// Indexed by engine scancode. Bit 0 (1): held. Bit 1 (2): newly pressed since io_sdl_keybits last
// ran. Bit 2 (4): released since then. The last bit is internal and is stripped before the engine
// sees the state.
int KEYBDSTATE[128];
// Typed characters waiting for io_sdl_textinput. The key-down handler keeps at most 127 by
// dropping the oldest.
std::u16string INPUT_BUFFER;
// Buttons pressed since the last io_sdl_mousebits, still in SDL's bit order; fix_buttons converts
// them on the way out.
int MOUSECLICKS = 0;
// Running total, 120 per wheel notch, positive for up. Reading it does not reset it, unlike
// MOUSECLICKS.
int MOUSEWHEEL = 0;
bool MOUSECLIPPED = false;
// The confinement last asked for through io_sdl_mouserect, in engine pixels.
// internal_set_mouserect does not touch it, so a rectangle applied directly leaves this one as it
// was.
XYPAIR REMEMBER_MOUSERECT_P1{-1, -1}, REMEMBER_MOUSERECT_P2{-1, -1};
// The limits in force, in window pixels and inclusive. They are consulted only while MOUSECLIPPED
// is set.
int MXMIN = -1, MXMAX = -1, MYMIN = -1, MYMAX = -1;
// The mouse position the engine is told about, in window pixels. While clipped it is separate from
// the real pointer, which is kept near the window's centre.
int PRIVATEMX = 0, PRIVATEMY = 0;
// Where the real pointer was at the last clipped update; the next movement is measured from here.
// Whoever warps the pointer while clipped must set these to the target, or the warp itself counts
// as movement.
int LASTMX = 0, LASTMY = 0;
// Null until get_joystick first opens the device, and null again after quit_joystick_subsystem.
SDL_Joystick* JOYSTICKHANDLES[8];
SdlJoystickInfo JOYSTICKINFO[8];
// Source of instance ids. It is not reset when joysticks are closed, so a reopened stick gets a
// new id.
int JOYSTICK_COUNTER = 0;
// The debug text last logged for each joystick, so that an unchanged state is not logged again.
std::string LAST_STATE[8];

namespace {

// The translation table's scancodes are the input layer's (backends/input.h).
static_assert(scA == 30 && scZ == 44 && scSpace == 57 && scF1 == 59 && scNumLock == 69);
static_assert(scEnd == 79 && scDelete == 83 && scShift == 97 && scRightCtrl == 101);
static_assert(scNumpad9 == 106 && scNumpad3 == 114 && scPause == 118);

struct KeyPair {
    SDLKey sym;
    int scancode;
};
// Several symbols may share a scancode, since a layout can report a sign as its own symbol: both
// SDLK_MINUS and SDLK_UNDERSCORE give scMinus. If one symbol were listed twice, the later row
// would win in init_scantrans.
const KeyPair key_table[] = {
    {SDLK_a, scA}, {SDLK_b, scB}, {SDLK_c, scC}, {SDLK_d, scD}, {SDLK_e, scE}, {SDLK_f, scF},
    {SDLK_g, scG}, {SDLK_h, scH}, {SDLK_i, scI}, {SDLK_j, scJ}, {SDLK_k, scK}, {SDLK_l, scL},
    {SDLK_m, scM}, {SDLK_n, scN}, {SDLK_o, scO}, {SDLK_p, scP}, {SDLK_q, scQ}, {SDLK_r, scR},
    {SDLK_s, scS}, {SDLK_t, scT}, {SDLK_u, scU}, {SDLK_v, scV}, {SDLK_w, scW}, {SDLK_x, scX},
    {SDLK_y, scY}, {SDLK_z, scZ},
    {SDLK_1, sc1}, {SDLK_2, sc2}, {SDLK_3, sc3}, {SDLK_4, sc4}, {SDLK_5, sc5}, {SDLK_6, sc6},
    {SDLK_7, sc7}, {SDLK_8, sc8}, {SDLK_9, sc9}, {SDLK_0, sc0},
    // The shifted signs land on the key that carries them.
    {SDLK_EXCLAIM, sc1}, {SDLK_AT, sc2}, {SDLK_HASH, sc3}, {SDLK_DOLLAR, sc4},
    {SDLK_CARET, sc6}, {SDLK_AMPERSAND, sc7}, {SDLK_ASTERISK, sc8}, {SDLK_LEFTPAREN, sc9},
    {SDLK_RIGHTPAREN, sc0},
    {SDLK_MINUS, scMinus}, {SDLK_UNDERSCORE, scMinus},
    {SDLK_EQUALS, scEquals}, {SDLK_PLUS, scEquals}, {SDLK_KP_EQUALS, scEquals},
    {SDLK_BACKSPACE, scBackspace}, {SDLK_TAB, scTab}, {SDLK_RETURN, scEnter},
    {SDLK_ESCAPE, scEsc}, {SDLK_SPACE, scSpace},
    {SDLK_LEFTBRACKET, scLeftBracket}, {SDLK_RIGHTBRACKET, scRightBracket},
    {SDLK_BACKSLASH, scBackslash}, {SDLK_BACKQUOTE, scBackquote},
    {SDLK_SEMICOLON, scSemicolon}, {SDLK_COLON, scSemicolon},
    {SDLK_QUOTE, scQuote}, {SDLK_QUOTEDBL, scQuote},
    {SDLK_COMMA, scComma}, {SDLK_LESS, scComma}, {SDLK_PERIOD, scPeriod},
    {SDLK_GREATER, scPeriod}, {SDLK_SLASH, scSlash}, {SDLK_QUESTION, scSlash},
    {SDLK_F1, scF1}, {SDLK_F2, scF1 + 1}, {SDLK_F3, scF1 + 2}, {SDLK_F4, scF1 + 3},
    {SDLK_F5, scF1 + 4}, {SDLK_F6, scF1 + 5}, {SDLK_F7, scF1 + 6}, {SDLK_F8, scF1 + 7},
    {SDLK_F9, scF1 + 8}, {SDLK_F10, scF10}, {SDLK_F11, scF11}, {SDLK_F12, scF12},
    {SDLK_F13, scF13}, {SDLK_F14, scF14}, {SDLK_F15, scF15},
    {SDLK_UP, scUp}, {SDLK_DOWN, scDown}, {SDLK_LEFT, scLeft}, {SDLK_RIGHT, scRight},
    {SDLK_INSERT, scInsert}, {SDLK_DELETE, scDelete}, {SDLK_HOME, scHome}, {SDLK_END, scEnd},
    {SDLK_PAGEUP, scPageUp}, {SDLK_PAGEDOWN, scPageDown},
    {SDLK_KP7, scNumpad7}, {SDLK_KP8, scNumpad8}, {SDLK_KP9, scNumpad9},
    {SDLK_KP4, scNumpad4}, {SDLK_KP5, scNumpad5}, {SDLK_KP6, scNumpad6},
    {SDLK_KP1, scNumpad1}, {SDLK_KP2, scNumpad2}, {SDLK_KP3, scNumpad3},
    {SDLK_KP0, scNumpad0}, {SDLK_KP_PERIOD, scNumpadPeriod},
    {SDLK_KP_DIVIDE, scNumpadSlash}, {SDLK_KP_MULTIPLY, scNumpadAsterisk},
    {SDLK_KP_MINUS, scNumpadMinus}, {SDLK_KP_PLUS, scNumpadPlus}, {SDLK_KP_ENTER, scNumpadEnter},
    {SDLK_NUMLOCK, scNumLock}, {SDLK_CAPSLOCK, scCapsLock}, {SDLK_SCROLLOCK, scScrollLock},
    {SDLK_LSHIFT, scLeftShift}, {SDLK_RSHIFT, scRightShift},
    {SDLK_LCTRL, scLeftCtrl}, {SDLK_RCTRL, scRightCtrl},
    {SDLK_LALT, scLeftAlt}, {SDLK_RALT, scRightAlt}, {SDLK_MODE, scRightAlt},
    {SDLK_LMETA, scLeftMeta}, {SDLK_LSUPER, scLeftMeta},
    {SDLK_RMETA, scRightMeta}, {SDLK_RSUPER, scRightMeta},
    {SDLK_MENU, scContext}, {SDLK_PRINT, scPrintScreen}, {SDLK_SYSREQ, scPrintScreen},
    {SDLK_PAUSE, scPause}, {SDLK_BREAK, scPause},
};

// The range check keeps an unexpected symbol from indexing outside the table; it is treated like
// an unmapped key.
int scan_of(SDLKey sym) { return (sym >= 0 && sym < SDLKEY_COUNT) ? SCANTRANS[sym] : 0; }

std::string scan_name(int scan) {
    if (gfx_sdl_hooks.scancodename) return gfx_sdl_hooks.scancodename(scan);
    return std::to_string(scan);
}

bool have_input_focus() { return (sdl_get_app_state() & SDL_APPINPUTFOCUS) != 0; }

void terminate() {
    if (backend_hooks.post_terminate_signal) backend_hooks.post_terminate_signal();
}

// Negative coordinates are raised to 0 because the cast to Uint16 would turn -1 into 65535. The
// pump afterwards lets SDL take in the move, so the next SDL_GetMouseState does not start from the
// old position.
void warp(int x, int y) {
    SDL_WarpMouse((Uint16)std::max(0, x), (Uint16)std::max(0, y));
    SDL_PumpEvents();
}

std::string key_details(const SDL_KeyboardEvent& k, int scan) {
    return std::to_string(k.keysym.sym) + " -> scan=" + std::to_string(scan) + " (" +
           scan_name(scan) + ") char=" + std::to_string(k.keysym.unicode) +
           " prev_keystate=" + std::to_string(scan ? KEYBDSTATE[scan] : 0);
}

std::string button_details(const SDL_MouseButtonEvent& b) {
    return std::to_string(b.which) + " button " + std::to_string(b.button) + " at " +
           std::to_string(b.x) + "," + std::to_string(b.y);
}

}  // namespace

// Must run before key events are handled; until then each key looks unmapped, though its character
// would still be buffered.
void init_scantrans() {
    SCANTRANS.fill(0);
    for (const KeyPair& kp : key_table) SCANTRANS[kp.sym] = kp.scancode;
}

// Forgets the confinement without warping the pointer back, unlike internal_set_mouserect with -1.
// The wheel total and the joysticks are left alone.
void clear_input_state() {
    memset(KEYBDSTATE, 0, sizeof KEYBDSTATE);
    INPUT_BUFFER.clear();
    MOUSECLICKS = 0;
    MOUSECLIPPED = false;
    REMEMBER_MOUSERECT_P1 = XYPAIR{-1, -1};
    REMEMBER_MOUSERECT_P2 = XYPAIR{-1, -1};
    MXMIN = MXMAX = MYMIN = MYMAX = -1;
}

// Pumping comes first because SDL_PeepEvents and SDL_GetMouseState only report what SDL has
// already gathered.
void update_state() {
    SDL_PumpEvents();
    update_mouse();
    gfx_sdl_process_events();
}

// Removes only quit events from the queue. Key, mouse and resize events stay there in order for
// gfx_sdl_process_events.
void take_close_requests() {
    SDL_PumpEvents();
    SDL_Event evnt;
    while (SDL_PeepEvents(&evnt, 1, SDL_GETEVENT, SDL_QUITMASK) > 0) {
        if (DEBUGGING_IO) DEBUGINFO("SDL_QUIT");
        terminate();
    }
}

// Called for each key press before it is recorded, so Enter or F4 pressed with Alt still reaches
// the engine as an ordinary key too.
void keycombos_logic(const SDL_KeyboardEvent& evnt) {
    if (!(evnt.keysym.mod & KMOD_ALT)) return;
    if (evnt.keysym.sym == SDLK_RETURN) {
        gfx_sdl_setwindowed(WINDOWEDMODE ? 0 : 1);
        // WINDOWEDMODE is read again after the switch, so the event carries the mode now in force:
        // NO when windowed, YES when fullscreen.
        if (backend_hooks.post_event) backend_hooks.post_event(1, WINDOWEDMODE ? NO : YES, 0);
    } else if (evnt.keysym.sym == SDLK_F4) {
        terminate();
    }
}

// Does not pump by itself; it empties the queue that the caller's SDL_PumpEvents filled.
void gfx_sdl_process_events() {
    SDL_Event evnt;
    while (SDL_PeepEvents(&evnt, 1, SDL_GETEVENT, SDL_ALLEVENTS) > 0) {
        switch (evnt.type) {
        case SDL_QUIT:
            if (DEBUGGING_IO) DEBUGINFO("SDL_QUIT");
            terminate();
            break;
        case SDL_KEYDOWN: {
            keycombos_logic(evnt.key);
            const int scan = scan_of(evnt.key.keysym.sym);
            // Makes room before appending: with 127 characters waiting, one is erased, leaving
            // 126, and the new one brings it back to 127.
            if (INPUT_BUFFER.size() >= 127) INPUT_BUFFER.erase(0, INPUT_BUFFER.size() - 126);
            // Taken even when the key has no scancode, so characters from unmapped keys still
            // arrive as text.
            if (evnt.key.keysym.unicode) INPUT_BUFFER += (char16_t)evnt.key.keysym.unicode;
            if (DEBUGGING_IO) DEBUGINFO("SDL_KEYDOWN " + key_details(evnt.key, scan));
            if (scan) {
                // Only a key with no bits set counts as a new press. Key repeat finds bit 0 set
                // and adds nothing. A held key released and pressed again between two reads goes
                // 1, 4, 5, and is reported as still held, not as pressed anew.
                if (KEYBDSTATE[scan] == 0) KEYBDSTATE[scan] |= 2;
                KEYBDSTATE[scan] |= 1;
            }
            break;
        }
        case SDL_KEYUP: {
            const int scan = scan_of(evnt.key.keysym.sym);
            if (DEBUGGING_IO) DEBUGINFO("SDL_KEYUP " + key_details(evnt.key, scan));
            // Keeps the pressed bit, so a tap that begins and ends between two reads is not lost:
            // the state goes 3, then 6, and io_sdl_keybits reports 2.
            if (scan) KEYBDSTATE[scan] = (KEYBDSTATE[scan] & 2) | 4;
            break;
        }
        case SDL_MOUSEBUTTONDOWN: {
            const SDL_MouseButtonEvent& b = evnt.button;
            // Button numbers start at 1, so button 3 sets bit 2 (value 4). The range check keeps
            // the shift within 32 bits.
            if (b.button >= 1 && b.button <= 32) MOUSECLICKS |= (int)(1u << (b.button - 1));
            // SDL 1.2 delivers the wheel as button presses. These set click bits as well, which
            // fix_buttons later drops.
            if (b.button == SDL_BUTTON_WHEELUP) MOUSEWHEEL += 120;
            if (b.button == SDL_BUTTON_WHEELDOWN) MOUSEWHEEL -= 120;
            if (DEBUGGING_IO) DEBUGINFO("SDL_MOUSEBUTTONDOWN mouse " + button_details(b));
            break;
        }
        case SDL_MOUSEBUTTONUP:
            if (DEBUGGING_IO) DEBUGINFO("SDL_MOUSEBUTTONUP   mouse " + button_details(evnt.button));
            break;
        case SDL_ACTIVEEVENT: {
            const SDL_ActiveEvent& a = evnt.active;
            // The event also reports pointer and minimise changes; only keyboard focus matters
            // here.
            if (!(a.state & SDL_APPINPUTFOCUS)) break;
            if (DEBUGGING_IO)
                DEBUGINFO("SDL_ACTIVEEVENT state=" + std::to_string(a.state) +
                          " gain=" + std::to_string(a.gain));
            // On losing focus the system cursor is shown whatever the engine chose, and a clipped
            // pointer is moved from near the centre to where the engine's cursor was.
            if (!a.gain) {
                SDL_ShowCursor(1);
                if (MOUSECLIPPED) warp(PRIVATEMX, PRIVATEMY);
            } else {
                update_mouse_visibility();
                if (MOUSECLIPPED) {
                    // The pointer may have moved anywhere while unfocused. Restarting both the
                    // position and the reference point from it makes the next difference zero
                    // instead of a jump; update_mouse then clamps it to the limits.
                    SDL_GetMouseState(&PRIVATEMX, &PRIVATEMY);
                    LASTMX = PRIVATEMX;
                    LASTMY = PRIVATEMY;
                }
            }
            break;
        }
        case SDL_VIDEORESIZE: {
            const SDL_ResizeEvent& r = evnt.resize;
            if (DEBUGGING_IO)
                DEBUGINFO("SDL_VIDEORESIZE: w=" + std::to_string(r.w) + " h=" + std::to_string(r.h));
            if (RESIZABLE) {
                // Rounds up so the engine's page covers the whole window: 641 window pixels at
                // zoom 2 give (641 + 1) / 2 = 321.
                RESIZE_REQUEST = XYPAIR{(r.w + ZOOM - 1) / ZOOM, (r.h + ZOOM - 1) / ZOOM};
                // A size equal to the present frame raises no request.
                if (RESIZE_REQUEST.W != FRAMESIZE.W || RESIZE_REQUEST.H != FRAMESIZE.H)
                    RESIZE_REQUESTED = true;
            }
            break;
        }
        default:
            break;
        }
    }
}

// -1 shows the cursor always, -2 only in a window; other values hide it.
void update_mouse_visibility() {
    const bool shown = MOUSE_VISIBILITY == -1 || (MOUSE_VISIBILITY == -2 && WINDOWEDMODE);
    SDL_ShowCursor(shown ? 1 : 0);
}

// SDL has middle at bit 1 and right at bit 2, the engine the reverse. Right alone goes from 4 to
// 2, middle from 2 to 4. Higher bits, the wheel's among them, are dropped.
int fix_buttons(int sdl_buttons) {
    return (sdl_buttons & 1) | ((sdl_buttons & 4) >> 1) | ((sdl_buttons & 2) << 1);
}

// Returns the held buttons in SDL's order and refreshes PRIVATEMX and PRIVATEMY. Without a screen
// or input focus the position stays frozen, but the buttons are still returned.
int update_mouse() {
    int x = 0, y = 0;
    const int buttons = SDL_GetMouseState(&x, &y);
    if (!SCREENSURFACE || !have_input_focus()) return buttons;
    if (!MOUSECLIPPED) {
        PRIVATEMX = x;
        PRIVATEMY = y;
        return buttons;
    }
    // While clipped, only the distance moved since the last update counts, not where the real
    // pointer stands.
    PRIVATEMX += x - LASTMX;
    PRIVATEMY += y - LASTMY;
    const int w = SCREENSURFACE->w, h = SCREENSURFACE->h;
    // The pointer is recentred once it leaves the middle quarter of the window, so it never runs
    // out of room at an edge. At width 640 the band is 240 to 400: moving from 320 to 410 adds 90
    // to PRIVATEMX, then the pointer and LASTMX return to 320.
    if (x < w * 3 / 8 || x > w * 5 / 8 || y < h * 3 / 8 || y > h * 5 / 8) {
        warp(w / 2, h / 2);
        LASTMX = w / 2;
        LASTMY = h / 2;
        if (DEBUGGING_IO) DEBUGINFO("gfx_sdl: clipped mouse warped");
    } else {
        LASTMX = x;
        LASTMY = y;
    }
    // Clamped after the movement is added, so pushing against a limit builds up no hidden
    // distance: moving back takes effect at once.
    PRIVATEMX = std::clamp(PRIVATEMX, MXMIN, MXMAX);
    PRIVATEMY = std::clamp(PRIVATEMY, MYMIN, MYMAX);
    return buttons;
}

// Takes engine pixels. A call with xmin 0 or more while already clipped only changes the limits;
// the position is brought inside them at the next update_mouse.
void internal_set_mouserect(int xmin, int xmax, int ymin, int ymax) {
    if (!MOUSECLIPPED && xmin >= 0) {
        MOUSECLIPPED = true;
        // Read before the warp, so the engine's cursor starts where the pointer was and not at the
        // centre.
        SDL_GetMouseState(&PRIVATEMX, &PRIVATEMY);
        if (SCREENSURFACE) {
            // The reference point must match the warp target. Without focus no warp is made; the
            // focus-gained event sets the reference afresh.
            LASTMX = SCREENSURFACE->w / 2;
            LASTMY = SCREENSURFACE->h / 2;
            if (have_input_focus()) warp(LASTMX, LASTMY);
        }
    } else if (MOUSECLIPPED && xmin == -1) {
        MOUSECLIPPED = false;
        warp(PRIVATEMX, PRIVATEMY);
    }
    MXMIN = xmin * ZOOM;
    // The far edge takes in the whole enlarged pixel: xmax 319 at zoom 2 gives 639, which divides
    // back to 319.
    MXMAX = xmax * ZOOM + ZOOM - 1;
    MYMIN = ymin * ZOOM;
    MYMAX = ymax * ZOOM + ZOOM - 1;
}

// Answers 3 without input focus, 1 when the joystick is absent or cannot be opened, 0 when already
// open, and -1 when this call opened it. The handle may be used only after 0 or -1.
int get_joystick(int n) {
    if (!have_input_focus()) return 3;
    if (n < 0 || n > 7 || n >= SDL_NumJoysticks()) return 1;
    if (JOYSTICKHANDLES[n]) return 0;
    JOYSTICKHANDLES[n] = SDL_JoystickOpen(n);
    if (!JOYSTICKHANDLES[n]) {
        DEBUG("Couldn't open joystick " + std::to_string(n) + ": " + SDL_GetError());
        return 1;
    }
    SDL_Joystick* joy = JOYSTICKHANDLES[n];
    SdlJoystickInfo& info = JOYSTICKINFO[n];
    info = SdlJoystickInfo{};
    const char* name = SDL_JoystickName(n);
    snprintf(info.name, sizeof info.name, "%s", name ? name : "(NULL)");
    info.num_buttons = SDL_JoystickNumButtons(joy);
    info.num_axes = SDL_JoystickNumAxes(joy);
    info.num_hats = SDL_JoystickNumHats(joy);
    info.num_balls = SDL_JoystickNumBalls(joy);
    info.instance_id = ++JOYSTICK_COUNTER;
    char msg[200];
    snprintf(msg, sizeof msg, "Opened joystick %d %s (id %d) -- %d buttons %d axes %d hats %d balls",
             n, info.name, info.instance_id, info.num_buttons, info.num_axes, info.num_hats,
             info.num_balls);
    DEBUGINFO(msg);
    // Trimmed after logging, so the log shows the device's real counts. The loops in
    // io_sdl_get_joystick_state run up to these limits, and 32 is the most that its 32-bit button
    // mask can hold.
    info.num_buttons = std::min(info.num_buttons, 32);
    info.num_axes = std::min(info.num_axes, 8);
    info.num_hats = std::min(info.num_hats, 4);
    return -1;
}

void quit_joystick_subsystem() {
    const int count = std::min(SDL_NumJoysticks(), 8);
    for (int i = 0; i < count; i++)
        if (JOYSTICKHANDLES[i]) SDL_JoystickClose(JOYSTICKHANDLES[i]);
    // Cleared so that a later get_joystick opens the device again instead of using a handle that
    // died with the subsystem.
    for (SDL_Joystick*& h : JOYSTICKHANDLES) h = nullptr;
    SDL_QuitSubSystem(SDL_INIT_JOYSTICK);
}

}  // namespace sdlbackend

using namespace sdlbackend;

void io_sdl_init() {}

// Flips the surface before gathering input; a failed flip is logged and input is still processed.
void io_sdl_pollkeyevents() {
    if (SCREENSURFACE && SDL_Flip(SCREENSURFACE) != 0)
        DEBUG(std::string("pollkeyevents: SDL_Flip failed: ") + SDL_GetError());
    update_state();
}

void io_sdl_waitprocessing() { update_state(); }

// Reads what gfx_sdl_process_events has recorded and does not handle waiting key events itself.
// Reading uses up the pressed and released bits: a key held across two calls gives 3, then 1.
void io_sdl_keybits(int* keybd) {
    take_close_requests();
    std::string report;
    for (int n = 0; n < 128; n++) {
        KEYBDSTATE[n] &= ~4;
        keybd[n] = KEYBDSTATE[n] & 3;
        KEYBDSTATE[n] &= ~2;
        if (DEBUGGING_IO && keybd[n])
            report += "  key[" + std::to_string(n) + "](" + scan_name(n) + ")=" + std::to_string(keybd[n]);
    }
    if (!report.empty()) DEBUGINFO("io_sdl_keybits returning:" + report);
    // Merged after the loop, because the loop writes these entries too and would overwrite the
    // result. Pressing one half while the other is held gives 3 | 1 = 3, a new press.
    keybd[scShift] = keybd[scLeftShift] | keybd[scRightShift];
    keybd[scUnfilteredAlt] = keybd[scLeftAlt] | keybd[scRightAlt];
    keybd[scCtrl] = keybd[scLeftCtrl] | keybd[scRightCtrl];
}

void io_sdl_updatekeys(int*) {}

// SDL fills in a key event's character only while this is on, so it decides whether INPUT_BUFFER
// receives anything.
void io_sdl_enable_textinput(bool enable) {
    const int previous = SDL_EnableUNICODE(enable ? 1 : 0);
    if (DEBUGGING_IO)
        DEBUGINFO("SDL_EnableUNICODE(" + std::to_string(enable ? 1 : 0) + ") = " +
                  std::to_string(previous) + " (prev state)");
}

void io_sdl_textinput(uint16_t* buf, int bufsize) {
    // bufsize is in bytes and a character takes two: 64 bytes leave room for 31. With no room,
    // nothing is written or removed.
    const int room = bufsize / 2 - 1;
    if (room <= 0) return;
    const size_t n = std::min((size_t)room, INPUT_BUFFER.size());
    for (size_t i = 0; i < n; i++) buf[i] = INPUT_BUFFER[i];
    INPUT_BUFFER.erase(0, n);
}

// The result is allocated with malloc and belongs to the caller, who releases it with free. It is
// null when the window information cannot be loaded or memory runs out; an empty clipboard text
// gives an empty string.
char* io_sdl_get_clipboard_text() {
    if (!load_wminfo()) return nullptr;
    const std::string text = WIN_GetClipboardText(&WMINFO);
    char* out = static_cast<char*>(malloc(text.size() + 1));
    if (out) memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

void io_sdl_set_clipboard_text(const char* text) {
    if (!load_wminfo()) return;
    WIN_SetClipboardText(&WMINFO, text ? text : "");
}

void io_sdl_show_virtual_keyboard() {}
void io_sdl_hide_virtual_keyboard() {}
void io_sdl_show_virtual_gamepad() {}
void io_sdl_hide_virtual_gamepad() {}
void io_sdl_remap_android_gamepad(int, const void*) {}
void io_sdl_remap_touchscreen_button(int, int) {}
bool io_sdl_running_on_console() { return false; }
bool io_sdl_running_on_ouya() { return false; }

void io_sdl_setmousevisibility(int visibility) {
    MOUSE_VISIBILITY = visibility;
    update_mouse_visibility();
}

void io_sdl_mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks) {
    // Must come before the reads below, as it refreshes the position they divide by the zoom.
    // Clicks are also merged into the held buttons, so a press and release between two calls still
    // shows as down once.
    const int held = update_mouse();
    *x = PRIVATEMX / ZOOM;
    *y = PRIVATEMY / ZOOM;
    *wheel = MOUSEWHEEL;
    *clicks = fix_buttons(MOUSECLICKS);
    *buttons = fix_buttons(held | MOUSECLICKS);
    MOUSECLICKS = 0;
}

void io_sdl_getmouse(int*, int*, int*, int*) {}

// While clipped only the engine's position moves, and the next update_mouse clamps it; the real
// pointer stays put. Otherwise the real pointer is warped, but only with focus, so another
// window's pointer is not disturbed.
void io_sdl_setmouse(int x, int y) {
    if (MOUSECLIPPED) {
        PRIVATEMX = x * ZOOM;
        PRIVATEMY = y * ZOOM;
    } else if (have_input_focus()) {
        warp(x * ZOOM, y * ZOOM);
    }
}

void io_sdl_mouserect(int xmin, int xmax, int ymin, int ymax) {
    REMEMBER_MOUSERECT_P1 = XYPAIR{xmin, ymin};
    REMEMBER_MOUSERECT_P2 = XYPAIR{xmax, ymax};
    internal_set_mouserect(xmin, xmax, ymin, ymax);
}

// Passes on get_joystick's status; on 1 or 3 the state is left untouched. Button bits are only
// added to buttons_down, so the caller must hand in a cleared state.
int io_sdl_get_joystick_state(int joynum, void* state_out) {
    const int status = get_joystick(joynum);
    if (status != 0 && status != -1) return status;
    auto* state = static_cast<IOJOYSTICKSTATE*>(state_out);
    SDL_Joystick* joy = JOYSTICKHANDLES[joynum];
    const SdlJoystickInfo& info = sdlbackend::JOYSTICKINFO[joynum];
    state->info = info;
    for (int b = 0; b < info.num_buttons; b++)
        if (SDL_JoystickGetButton(joy, b)) state->buttons_down |= 1u << b;
    // Scales SDL's 16-bit range to -1000..1000: 16384 becomes 500 and 32767 becomes 1000.
    for (int a = 0; a < info.num_axes; a++)
        state->axes[a] = std::max(-1000, SDL_JoystickGetAxis(joy, a) * 1000 / 32767);
    for (int h = 0; h < info.num_hats; h++) {
        const Uint8 hat = SDL_JoystickGetHat(joy, h);
        // Reorders SDL's hat bits to left 1, right 2, up 4, down 8; a diagonal sets two, so up and
        // left give 5.
        state->hats[h] = ((hat & SDL_HAT_LEFT) ? 1 : 0) | ((hat & SDL_HAT_RIGHT) ? 2 : 0) |
                         ((hat & SDL_HAT_UP) ? 4 : 0) | ((hat & SDL_HAT_DOWN) ? 8 : 0);
    }
    if (DEBUGGING_IO) {
        std::string bits;
        // Goes from the highest button down, so button 0 is the rightmost digit, as in a written
        // binary number.
        for (int b = info.num_buttons - 1; b >= 0; b--) bits += (state->buttons_down >> b) & 1 ? '1' : '0';
        char part[64];
        snprintf(part, sizeof part, "joy %d buttons: 0b", joynum);
        std::string text = part + bits;
        for (int a = 0; a < info.num_axes; a++) {
            snprintf(part, sizeof part, " axis%d: %6d", a, state->axes[a]);
            text += part;
        }
        for (int h = 0; h < info.num_hats; h++) {
            snprintf(part, sizeof part, " hat%d: 0x%x", h, state->hats[h]);
            text += part;
        }
        for (int b = 0; b < info.num_balls; b++) {
            int dx = 0, dy = 0;
            SDL_JoystickGetBall(joy, b, &dx, &dy);
            snprintf(part, sizeof part, " ball%d: %d,%d", b, dx, dy);
            text += part;
        }
        if (text != LAST_STATE[joynum]) {
            DEBUGINFO(text);
            LAST_STATE[joynum] = text;
        }
    }
    return status;
}
