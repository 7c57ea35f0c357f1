// The SDL 1.2 graphics backend ("sdl"): one window showing the engine's pages
// enlarged by an integer zoom, and the keyboard, mouse, joysticks, typed text
// and clipboard behind it. It reports key and mouse state on demand, so it
// needs no polling thread. Everything runs on the main thread.
#pragma once

#include <cstdint>

#include "backends/backends.h"
#include "backends/input.h"

// Fills the backend function table with this backend's procedures; answers 1.
int gfx_sdl_setprocptrs();
// Makes the "sdl" choice of the backend table load this backend. The main
// program calls it once before the backend is chosen.
void gfx_sdl_register();

// What the layers above provide; a null member keeps the noted default.
struct GfxSdlHooks {
    // Whether the player runs under the editor (the window then opens at 5,5
    // instead of centred). Default: no.
    bool (*running_as_slave)() = nullptr;
    // The engine name of a scancode, for the input debug log. Default: the number.
    const char* (*scancodename)(int scancode) = nullptr;
};
extern GfxSdlHooks gfx_sdl_hooks;

// ---- The procedures of the table --------------------------------------------------
int gfx_sdl_init(void (*terminate_signal)(), const char* windowicon, char* info_buffer,
                 int info_buffer_size);
void gfx_sdl_close();
int gfx_sdl_getversion();
int gfx_sdl_present(Surface* surface, RGBPalette* pal);
void gfx_sdl_setpal(const RGBcolor* pal);
int gfx_sdl_screenshot(const char* basename);
void gfx_sdl_setwindowed(int iswindow);
void gfx_sdl_windowtitle(const char* title);
WINDOWSTATE* gfx_sdl_getwindowstate();
void gfx_sdl_get_screen_size(int* width, int* height);
bool gfx_sdl_supports_variable_resolution();
bool gfx_sdl_vsync_supported();
bool gfx_sdl_get_resize(XYPAIR* newsize);
bool gfx_sdl_set_resizable(bool enable, int min_width, int min_height);
void gfx_sdl_recenter_window_hint();
int gfx_sdl_setoption(const char* opt, const char* arg);
const char* gfx_sdl_describe_options();
float gfx_sdl_get_safe_zone_margin();
void gfx_sdl_set_safe_zone_margin(float margin);
bool gfx_sdl_supports_safe_zone_margin();

void io_sdl_init();
void io_sdl_pollkeyevents();
void io_sdl_waitprocessing();
// 128 entries: bit 0 down, bit 1 pressed since the previous call. Also sets
// the merged Shift (97), UnfilteredAlt (56) and Ctrl (29) from their halves.
void io_sdl_keybits(int* keybd);
void io_sdl_updatekeys(int* keybd);
void io_sdl_enable_textinput(bool enable);
// Hands out at most bufsize / 2 - 1 characters; the rest wait for the next call.
void io_sdl_textinput(uint16_t* buf, int bufsize);
char* io_sdl_get_clipboard_text();
void io_sdl_set_clipboard_text(const char* text);
void io_sdl_show_virtual_keyboard();
void io_sdl_hide_virtual_keyboard();
void io_sdl_show_virtual_gamepad();
void io_sdl_hide_virtual_gamepad();
void io_sdl_remap_android_gamepad(int player, const void* gamepadmap);
void io_sdl_remap_touchscreen_button(int button_id, int ohr_scancode);
bool io_sdl_running_on_console();
bool io_sdl_running_on_ouya();
void io_sdl_setmousevisibility(int visibility);
// Position in engine pixels; buttons and clicks in the engine's order
// (bit 0 left, bit 1 right, bit 2 middle).
void io_sdl_mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks);
void io_sdl_getmouse(int* x, int* y, int* wheel, int* buttons);
void io_sdl_setmouse(int x, int y);
// Engine pixels, inclusive; xmin -1 ends the confinement.
void io_sdl_mouserect(int xmin, int xmax, int ymin, int ymax);
// state is an IOJOYSTICKSTATE (layout below).
int io_sdl_get_joystick_state(int joynum, void* state);

