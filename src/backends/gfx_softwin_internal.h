// The softwin backend's module state, read and reset by its tests.
#pragma once

#include <mutex>
#include <string>

#include "backends/framebuffer_x11.h"
#include "backends/gfx_softwin.h"

namespace softwinbackend {

extern int INIT_GFX;  // YES/NO: a screen mode is set
extern int ZOOM;      // 1..16
extern int DEPTH;     // 8 or 32 (0: the desktop's, at start-up)
extern int BORDERED;  // 0 or 1: letterbox border above and below the picture
extern int SMOOTH;    // 0 or 1
extern int SCREENMODEX, SCREENMODEY;  // the mode's size in window pixels
extern int SCREEN_BUFFER_OFFSET;      // the top border's height in window rows
extern WINDOWSTATE WINDOW_STATE;
extern std::string REMEMBER_WINDOWTITLE;
extern uint32_t TRUEPAL[256];  // 0xFFrrggbb: the last palette, for 8-bit pages at 32 bits
extern int MOUSECLIPPED;       // YES/NO
extern int MXMIN, MXMAX, MYMIN, MYMAX;  // window pixels
extern int MOUSE_VISIBILITY;            // -1 shown, 0 hidden, -2 default (hidden)
extern int LASTX, LASTY, LASTWHEEL, LASTBUTTONS;
extern std::string INPUTTEXT;  // typed, not yet handed out; at most 128
extern int EXTRAKEYS[128];     // 8 = down: keys the key-state query cannot tell apart
extern int JOYSTICK_IDS[16];
extern int JOYSTICK_COUNTER;
// The backend's own lock around INPUTTEXT, EXTRAKEYS and the event queue:
// the polling thread and the main thread both drain the events.
extern std::mutex INPUT_LOCK;

void calculate_screen_res();
void gfx_softwin_screenres();
void gfx_softwin_update_screen_mode();
void process_events();
void process_key_event(const FbEvent& event, int value);
void update_mouse_visibility();

}  // namespace softwinbackend
