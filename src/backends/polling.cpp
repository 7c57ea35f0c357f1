/*
 * Samples the keyboard and mouse on a separate thread and latches the results in POLLTHREAD, so
 * that a tap shorter than a game tick still reaches the main thread. POLLINGTHREAD fills the
 * latches, while io_amx_keybits and io_amx_mousebits hand them out and clear them; both sides rely
 * on GFXMUTEX being held. The rest runs in the main thread's key update: ALLMODEX_CONTROLS acts on
 * the global hotkeys, some read from the active input and some from the real keyboard, and passes
 * Ctrl+F11 on to MACRO_CONTROLS.
 */
#include "backends/polling.h"

#include <chrono>
#include <thread>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/replay.h"
#include "foundation/debuglog.h"
#include "graphics/allmodex.h"

HotkeyHooks hotkey_hooks;

namespace {

double seconds_now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

void log_if_slow(const char* what, double start) {
    const double ms = (seconds_now() - start) * 1000.0;
    if (LOG_SLOW && ms > 5)
        DEBUGINFO(std::string("POLLINGTHREAD(") + what + ") took " +
                  std::to_string(static_cast<int>(ms)) + "ms");
}

bool held(int32_t scancode) {
    return KEYVAL(scancode) >= 1;
}
bool pressed(int32_t scancode) {
    return KEYVAL(scancode) > 1;
}
bool real_held(int32_t scancode) {
    return REAL_KEYVAL(scancode) >= 1;
}
bool real_pressed(int32_t scancode) {
    return REAL_KEYVAL(scancode) > 1;
}
bool real_new_press(int32_t scancode) {
    // Tests bit 2 alone: a state of 3 passes real_pressed but not this, so the toggles that use it
    // ignore such a state.
    return REAL_KEYVAL(scancode) & 4;
}

bool in_macro_controls = false;

}  // namespace

void KEYSTATE_CONVERT_BIT3_TO_KEYBITS(int* keys, int count) {
    for (int i = 0; i < count; i++) {
        int k = keys[i];
        // A state of 8 (down, not down before) ends as 3, 9 (still down) as 1, and 1 (released) as
        // 0. A 2 stays 2, so a tap that is already over remains visible until io_amx_keybits
        // collects it.
        if ((k & 8) && !(k & 1)) k |= 2;
        keys[i] = ((k & 8) ? 1 : 0) | (k & 2);
    }
}

void POLLINGTHREAD() {
    while (!POLLTHREAD.wantquit) {
        {
            // The lock's scope closes before the sleep, which leaves the main thread a chance to
            // take the mutex between samples.
            std::lock_guard<std::mutex> lock(GFXMUTEX);
            double start = seconds_now();
            if (Io_updatekeys) Io_updatekeys(POLLTHREAD.keybdstate);
            log_if_slow("io_updatekeys", start);
            start = seconds_now();
            KEYSTATE_CONVERT_BIT3_TO_KEYBITS(POLLTHREAD.keybdstate, 128);
            int x = 0, y = 0, wheel = 0, buttons = 0;
            if (Io_getmouse) Io_getmouse(&x, &y, &wheel, &buttons);
            // Adds just the buttons that went down since the last sample: with 1 held before and 3
            // now, bit 2 is latched. It accumulates until io_amx_mousebits clears it.
            POLLTHREAD.mousebuttons |= buttons & ~POLLTHREAD.mouselastbuttons;
            POLLTHREAD.mouselastbuttons = buttons;
            log_if_slow("io_getmouse", start);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(15));
    }
}

void io_amx_keybits(int* keybd) {
    for (int i = 0; i < 128; i++) {
        keybd[i] = POLLTHREAD.keybdstate[i];
        // Keeps the held bit for the next comparison and drops the press bit, so each press is
        // reported once.
        POLLTHREAD.keybdstate[i] &= 1;
    }
}

void io_amx_mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks) {
    *x = *y = *wheel = *buttons = 0;
    if (Io_getmouse) Io_getmouse(x, y, wheel, buttons);
    *clicks = (*buttons & ~POLLTHREAD.mouselastbuttons) | POLLTHREAD.mousebuttons;
    // The thread compares its next sample with this value, so a click reported here is not latched
    // a second time.
    POLLTHREAD.mouselastbuttons = *buttons;
    POLLTHREAD.mousebuttons = 0;
    // A tap between two ticks still reads as held for the tick that reports it.
    *buttons |= *clicks;
}

void ALLMODEX_CONTROLS() {
    if (real_held(scPageUp) && real_held(scPageDown) && real_pressed(scEsc)) SETQUITFLAG(true);
    quit_if_requested();

    if (held(scTab) && held(scShift) && pressed(scF4) && hotkey_hooks.interrupt_self)
        hotkey_hooks.interrupt_self();
    if (held(scCtrl) && pressed(scF8)) GFX_BACKEND_MENU();
    if (real_held(scCtrl) && real_new_press(scF12) && hotkey_hooks.toggle_recording_gif)
        hotkey_hooks.toggle_recording_gif();
    if (real_held(scCtrl) && real_new_press(scBackquote)) TOGGLE_FPS_DISPLAY();

    // Recomputed from the base on each call, so the sixfold boost ends with the keys and does not
    // compound.
    FPS_MULTIPLIER = BASE_FPS_MULTIPLIER;
    if (real_held(scShift) && real_held(scTab)) FPS_MULTIPLIER *= 6;

    if (REPLAY.active) REPLAY_CONTROLS();

    if (real_held(scCtrl) && real_pressed(scF11)) {
        REAL_CLEARKEY(scF11, true);
        MACRO_CONTROLS();
    }

    if ((RECORD.active || REPLAY.active) && real_pressed(scPause)) {
        REAL_CLEARKEY(scPause, true);
        PAUSE_REPLAYING_INPUT();
        PAUSE_RECORDING_INPUT();
        if (hotkey_hooks.notification) hotkey_hooks.notification("Replaying/recording is PAUSED");
        RESUME_REPLAYING_INPUT();
        RESUME_RECORDING_INPUT();
    }

    if (held(scShift) && held(sc1)) {
        const XYPAIR res = GET_RESOLUTION();
        if (pressed(scRightBracket)) SET_RESOLUTION(res.W + 10, res.H + 10);
        if (pressed(scLeftBracket)) SET_RESOLUTION(res.W - 10, res.H - 10);
        if (pressed(scR) && Gfx_set_resizable)
            RESIZING_ENABLED = Gfx_set_resizable(!RESIZING_ENABLED, MINWINSIZE.W, MINWINSIZE.H);
    }

    if (MOUSE_GRAB_REQUESTED && pressed(scScrollLock)) {
        CLEARKEY(scScrollLock, true);
        MOUSERECT(-1, -1, -1, -1);
        // Set after MOUSERECT, so the request stays recorded whatever that call does to the flag.
        MOUSE_GRAB_REQUESTED = true;
        MOUSE_GRAB_OVERRIDDEN = true;
    }
}

void MACRO_CONTROLS() {
    // Guards against a second Ctrl+F11 arriving while the macro menu is still running.
    if (in_macro_controls) return;
    in_macro_controls = true;
    if (RECORD.active) {
        STOP_RECORDING_INPUT("Recorded macro, CTRL+F11 to play", errInfo);
    } else if (REPLAY.active) {
        SHOW_OVERLAY_MESSAGE("Ended macro playback early", 2);
        STOP_REPLAYING_INPUT("", errError);
    } else if (hotkey_hooks.macro_menu) {
        hotkey_hooks.macro_menu();
    }
    in_macro_controls = false;
}
