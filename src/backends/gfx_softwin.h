// The softwin graphics backend ("softwin"): the engine's pages shown in the
// frame-buffer window library's window (backends/framebuffer_x11) at a fixed
// set of window sizes derived from the zoom, with an optional letterbox
// border. It cannot say on demand which keys are down: the engine's polling
// thread calls io_softwin_updatekeys and io_softwin_getmouse every 15 ms under
// the graphics lock, and the engine's polled-state readers hand that out.
#pragma once

#include <cstdint>

#include "backends/backends.h"

// Fills the backend function table with this backend's procedures; answers 1.
int gfx_softwin_setprocptrs();
// Makes the "softwin" choice of the backend table load this backend.
void gfx_softwin_register();

int gfx_softwin_init(void (*terminate_signal)(), const char* windowicon, char* info_buffer,
                     int info_buffer_size);
void gfx_softwin_close();
int gfx_softwin_getversion();
// Called under the graphics lock; a 32-bit page switches the mode to 32 bits for good.
int gfx_softwin_present(Surface* surface, RGBPalette* pal);
void gfx_softwin_setpal(const RGBcolor* pal);
int gfx_softwin_screenshot(const char* basename);
void gfx_softwin_setwindowed(int iswindow);
void gfx_softwin_windowtitle(const char* title);
WINDOWSTATE* gfx_softwin_getwindowstate();
void gfx_softwin_get_screen_size(int* width, int* height);
int gfx_softwin_setoption(const char* opt, const char* arg);
const char* gfx_softwin_describe_options();

void io_softwin_init();
// Drains the window's events. Takes the backend's input lock, which the
// polling thread's calls take too.
void io_softwin_pollkeyevents();
void io_softwin_waitprocessing();
// Polling thread, under the graphics lock: drains the events, then sets bit 3
// of every key that is down now; the other bits are the caller's.
void io_softwin_updatekeys(int* keybd);
// Hands out at most bufsize / 2 - 1 characters; the rest wait for the next call.
void io_softwin_textinput(uint16_t* buf, int bufsize);
char* io_softwin_get_clipboard_text();
void io_softwin_set_clipboard_text(const char* text);
void io_softwin_show_virtual_keyboard();
void io_softwin_hide_virtual_keyboard();
void io_softwin_setmousevisibility(int visibility);
// Polling thread, under the graphics lock. Engine pixels; outside the
// window the last reading is answered again.
void io_softwin_getmouse(int* x, int* y, int* wheel, int* buttons);
void io_softwin_setmouse(int x, int y);
void io_softwin_mouserect(int xmin, int xmax, int ymin, int ymax);
// state is an IOJOYSTICKSTATE (backends/input.h).
int io_softwin_get_joystick_state(int joynum, void* state);
