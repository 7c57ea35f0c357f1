// The SDL backend's module state, shared by its graphics and input halves and
// read by its tests. One window per process.
#pragma once

#include <SDL.h>
#include <SDL_syswm.h>

#include <array>
#include <string>

#include "backends/gfx_sdl.h"

namespace sdlbackend {

// ---- Window and presenting
extern int ZOOM;           // 1..16
extern int REMEMBER_ZOOM;  // the zoom asked for before the first automatic reduction, or -1
extern int SMOOTH;         // 0 or 1
extern bool WINDOWEDMODE;
extern int SCREEN_WIDTH, SCREEN_HEIGHT;  // the desktop, measured at start-up
extern SDL_Surface* SCREENSURFACE;       // the window's; null while there is none
extern SDL_Surface* SCREENBUFFER;        // 8-bit, ZOOM * FRAMESIZE, for 8-bit pages
extern XYPAIR FRAMESIZE;                 // engine pixels
extern SDL_Rect DEST_RECT;
extern XYPAIR LASTWINDOWSIZE;
extern bool RESIZABLE;
extern bool RESIZE_REQUESTED;
extern XYPAIR RESIZE_REQUEST;  // engine pixels
extern bool FORCE_VIDEO_RESET;
extern bool ALWAYS_FORCE_VIDEO_RESET;
extern std::string REMEMBER_WINDOWTITLE;
extern int MOUSE_VISIBILITY;  // -1 shown, 0 hidden, -2 shown only when windowed
extern bool DEBUGGING_IO;
extern SDL_Color SDLPALETTE[256];
extern float SAFE_ZONE_MARGIN;
extern SDL_SysWMinfo WMINFO;
extern WINDOWSTATE STATE;

// ---- Input
constexpr int SDLKEY_COUNT = 323;
extern std::array<int, SDLKEY_COUNT> SCANTRANS;
extern int KEYBDSTATE[128];    // 1 down, 2 pressed since read, 4 released since read
extern std::u16string INPUT_BUFFER;  // at most 127 characters
extern int MOUSECLICKS;        // SDL button order
extern int MOUSEWHEEL;
extern bool MOUSECLIPPED;
extern XYPAIR REMEMBER_MOUSERECT_P1, REMEMBER_MOUSERECT_P2;  // engine pixels; -1 when none
extern int MXMIN, MXMAX, MYMIN, MYMAX;                       // window pixels
extern int PRIVATEMX, PRIVATEMY;
extern int LASTMX, LASTMY;
extern SDL_Joystick* JOYSTICKHANDLES[8];
// The array shares its name with the record type, hence the alias.
using SdlJoystickInfo = struct JOYSTICKINFO;
extern SdlJoystickInfo JOYSTICKINFO[8];
extern int JOYSTICK_COUNTER;
extern std::string LAST_STATE[8];

// ---- SDL calls that tests replace to reach states the dummy driver never
// gives (input focus, a desktop too small for the zoom)
extern Uint8 (*sdl_get_app_state)();
extern SDL_Surface* (*sdl_set_video_mode)(int width, int height, int bpp, Uint32 flags);

// ---- Internal operations
int gfx_sdl_set_screen_mode(int bitdepth, bool quiet);
void gfx_sdl_present_internal(const void* pixels, int w, int h, int bitdepth);
void gfx_sdl_8bit_update_screen();
// The palette in a 32-bit window format, as SDL_MapRGB maps it.
void map_window_colours(const SDL_PixelFormat* format, const SDL_Color* palette, RGBcolor* colours);
void gfx_sdl_set_zoom(int value, bool change_windowsize);
void quit_video_subsystem();
bool load_wminfo();

void init_scantrans();
void clear_input_state();  // keys, text, clicks and confinement back to none
void update_state();
// A close request that came while the engine was busy waits in SDL's queue
// for the next present's drain: taken out when the tick reads its keys, it
// ends the program before another frame is drawn. Every other event stays
// queued, in order, for the drain.
void take_close_requests();
void gfx_sdl_process_events();
void keycombos_logic(const SDL_KeyboardEvent& evnt);
void update_mouse_visibility();
int fix_buttons(int sdl_buttons);
int update_mouse();
void internal_set_mouserect(int xmin, int xmax, int ymin, int ymax);
int get_joystick(int n);
void quit_joystick_subsystem();

}  // namespace sdlbackend
