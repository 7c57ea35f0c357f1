// The input-polling thread for backends that can only say what is down at
// the moment of asking, and the global hotkeys checked in every SETKEYS.
//
// The polled state (POLLTHREAD's keybdstate, mousebuttons, mouselastbuttons)
// is touched only under GFXMUTEX: by the thread around its backend calls, and
// by the main thread inside Io_keybits / Io_mousebits calls made under the
// lock.
#pragma once

#include <string>

// The thread body: samples keys and mouse every 15 ms until POLLTHREAD.wantquit.
void POLLINGTHREAD();
// A key with bit 3 (down now) and not bit 0 gets bit 1; bit 0 becomes bit 3;
// bit 1 is kept, everything else cleared.
void KEYSTATE_CONVERT_BIT3_TO_KEYBITS(int* keys, int count);
// The default Io_keybits / Io_mousebits of polling backends: hand the latched
// state out once. Call under GFXMUTEX.
void io_amx_keybits(int* keybd);
void io_amx_mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks);

// The global hotkeys; called only by SETKEYS.
void ALLMODEX_CONTROLS();
// Ctrl+F11: stop a macro recording or replay, else the macro menu.
void MACRO_CONTROLS();

// Seams to the layers above. A null member does nothing.
struct HotkeyHooks {
    // Break into an attached debugger; must not end the program without one.
    void (*interrupt_self)() = nullptr;
    void (*toggle_recording_gif)() = nullptr;
    // A message box that waits for a key.
    void (*notification)(const std::string& msg) = nullptr;
    // The macro menu (needs the menus, file browser and prompts).
    void (*macro_menu)() = nullptr;
};
extern HotkeyHooks hotkey_hooks;
