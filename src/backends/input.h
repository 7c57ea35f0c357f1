// The engine's view of the input devices: per-device key arrays of state
// bits looked up by engine scancode, key repeat, the seven virtual controls,
// the once-per-tick update SETKEYS, the mouse state, joystick queries, the
// quit request and the small loops that wait for a key. Main thread only,
// except post_terminate_signal and post_event, which backends may call from
// their event handling at any time.
//
// Key state bits: 1 down now, 2 pressed since the previous tick or repeating
// (through the repeating queries), 4 really pressed since the previous tick.
// A new press reads 7, a held key 1, a repeat 3, a tap between two ticks 6;
// callers test "pressed" as a value above 1.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "backends/backends.h"

// ---- Engine scancodes -----------------------------------------------------------------
// 1..119 keyboard keys, 120/121 derived, 128..163 joystick 0, -1 any control,
// -2..-8 the virtual controls; 180 + n only from ANYKEYPRESSED (mouse button n).
enum Scancode : int32_t {
    scEsc = 1,
    sc1 = 2,
    sc2 = 3,
    sc3 = 4,
    sc4 = 5,
    sc5 = 6,
    sc6 = 7,
    sc7 = 8,
    sc8 = 9,
    sc9 = 10,
    sc0 = 11,
    scMinus = 12,
    scEquals = 13,
    scBackspace = 14,
    scTab = 15,
    scQ = 16,
    scW = 17,
    scE = 18,
    scR = 19,
    scT = 20,
    scY = 21,
    scU = 22,
    scI = 23,
    scO = 24,
    scP = 25,
    scLeftBracket = 26,
    scRightBracket = 27,
    scEnter = 28,
    scCtrl = 29,
    scA = 30,
    scS = 31,
    scD = 32,
    scF = 33,
    scG = 34,
    scH = 35,
    scJ = 36,
    scK = 37,
    scL = 38,
    scSemicolon = 39,
    scQuote = 40,
    scBackquote = 41,
    scLeftShift = 42,
    scBackslash = 43,
    scZ = 44,
    scX = 45,
    scC = 46,
    scV = 47,
    scB = 48,
    scN = 49,
    scM = 50,
    scComma = 51,
    scPeriod = 52,
    scSlash = 53,
    scRightShift = 54,
    scNumpadAsterisk = 55,
    scUnfilteredAlt = 56,
    scSpace = 57,
    scCapsLock = 58,
    scF1 = 59,
    scF4 = 62,
    scF8 = 66,
    scF10 = 68,
    scNumLock = 69,
    scScrollLock = 70,
    scHome = 71,
    scUp = 72,
    scPageUp = 73,
    scNumpadMinus = 74,
    scLeft = 75,
    scNumpad5Unused = 76,
    scRight = 77,
    scNumpadPlus = 78,
    scEnd = 79,
    scDown = 80,
    scPageDown = 81,
    scInsert = 82,
    scDelete = 83,
    scF11 = 87,
    scF12 = 88,
    scLeftMeta = 91,
    scRightMeta = 92,
    scContext = 93,
    scF13 = 94,
    scF14 = 95,
    scF15 = 96,
    scShift = 97,
    scLeftAlt = 98,
    scRightAlt = 99,
    scLeftCtrl = 100,
    scRightCtrl = 101,
    scNumpadSlash = 102,
    scNumpadEnter = 103,
    scNumpad7 = 104,
    scNumpad8 = 105,
    scNumpad9 = 106,
    scNumpad4 = 108,
    scNumpad5 = 109,
    scNumpad6 = 110,
    scNumpad1 = 112,
    scNumpad2 = 113,
    scNumpad3 = 114,
    scNumpad0 = 115,
    scNumpadPeriod = 116,
    scPrintScreen = 117,
    scPause = 118,
    scAlt = 119,
    scAnyEnter = 120,
    scMeta = 121,
    scLAST = 127,
    scJoyButton1 = 128,
    scJoyButton16 = 143,
    scJoyLeft = 144,
    scJoyRight = 145,
    scJoyUp = 146,
    scJoyDown = 147,
    scJoyButton17 = 148,
    scJoyLAST = 163,
    scMouseBase = 180,
};

enum ControlCode : int32_t {
    ctlAny = -1,
    ctlUp = -2,
    ctlDown = -3,
    ctlLeft = -4,
    ctlRight = -5,
    ctlUse = -6,
    ctlCancel = -7,
    ctlMenu = -8,
};

// Joystick keys: 0..31 buttons 1..32, then the four directions.
constexpr int JOY_LEFT = 32, JOY_RIGHT = 33, JOY_UP = 34, JOY_DOWN = 35;

// ---- Backend joystick record ----------------------------------------------------------------
struct JOYSTICKINFO {
    int32_t instance_id = 0;
    uint8_t model_guid[16] = {};
    char name[40] = {};
    int32_t num_buttons = 0, num_axes = 0, num_hats = 0, num_balls = 0;
};

// Filled by Io_get_joystick_state; structsize is set to 11 before each call.
struct IOJOYSTICKSTATE {
    int32_t structsize = 11;
    uint32_t buttons_down = 0;  // bit b: button b+1 down
    uint32_t buttons_new = 0;   // pressed since the previous call
    int32_t axes[8] = {};       // about -1000..1000; y positive downwards
    int32_t hats[4] = {};       // bit 0 left, 1 right, 2 up, 3 down
    JOYSTICKINFO info;
};

// ---- Key arrays ---------------------------------------------------------------------------
struct CONTROLKEY {
    int32_t scancode = 0;
    int32_t ckey = 0;  // ctlUp..ctlMenu, 0 unused
};

struct INPUTSTATE;

class KEYARRAY {
  public:
    std::vector<int32_t> keys;         // state bits per key
    std::vector<int32_t> key_down_ms;  // held time, counted in tick lengths
    int32_t arrow_key_down_ms = 0;     // shared by the four direction keys for repeat
    std::vector<CONTROLKEY> controls;

    virtual ~KEYARRAY() = default;
    virtual void INIT_CONTROLS() = 0;
    virtual void UPDATE_ARROW_KEYDOWN_TIME() = 0;

    void INIT(int highest_key);
    // Every key keeps only its down bit; held times become 0.
    void CLEARKEYS();
    int32_t KEY_REPEATING(int key, bool is_arrow, int32_t repeat_wait, int32_t repeat_rate,
                          const INPUTSTATE& state) const;
    void UPDATE_KEYDOWN_TIMES(const INPUTSTATE& state);

  protected:
    void arrow_time_of(int a, int b, int c, int d);
};

class KEYBOARDSTATE : public KEYARRAY {
  public:
    bool delayed_alt_keydown = false;
    std::string inputtext;  // typed this tick, in the engine's code page

    KEYBOARDSTATE();
    void INIT_CONTROLS() override;
    void UPDATE_ARROW_KEYDOWN_TIME() override;
    void UPDATE_KEYBITS();
    void RESET();
};

class JOYSTICKSTATE : public KEYARRAY {
  public:
    IOJOYSTICKSTATE state;
    int32_t xy_threshold = 500;

    JOYSTICKSTATE();
    void INIT_CONTROLS() override;
    void UPDATE_ARROW_KEYDOWN_TIME() override;
    void UPDATE_KEYBITS(int joynum);
};

// The control array is indexed by control code -8..-2.
struct CARRAYTYPE {
    int32_t v[7] = {};
    int32_t& operator[](int code) { return v[-code - 2]; }
    int32_t operator[](int code) const { return v[-code - 2]; }
};

struct INPUTSTATE {
    int32_t elapsed_ms = 0;  // 0..255
    int32_t repeat_wait = 500;
    int32_t repeat_rate = 55;
    KEYBOARDSTATE kb;
    JOYSTICKSTATE joys[4];
    CARRAYTYPE carray;

    bool is_real() const;
    void UPDATE_CARRAY(CARRAYTYPE& carray_out, int32_t repeat_wait, int32_t repeat_rate) const;
};

extern INPUTSTATE REAL_INPUT;
extern INPUTSTATE REPLAY_INPUT;
// REPLAY_INPUT while a replay is active, else REAL_INPUT.
INPUTSTATE& active_input();

// ---- Key queries ---------------------------------------------------------------------------
int32_t KEYVAL(int32_t scancode);
int32_t REAL_KEYVAL(int32_t scancode);
// 0 for repeat_wait or repeat_rate means the input state's own.
int32_t KEYVAL_EX(int32_t scancode, int32_t repeat_wait = 0, int32_t repeat_rate = 0,
                  bool real_keys = false);
bool SLOWKEY(int32_t scancode, int32_t ms);
int32_t JOYKEYVAL(int32_t joykey, int32_t joynum, int32_t repeat_wait = 0, int32_t repeat_rate = 0,
                  bool real_keys = false);
int32_t KEYBD_TO_JOY_SCANCODE(int32_t scancode);
int32_t NUM_JOYSTICKS();
void CLEARKEY(int32_t scancode, bool clear_key_down_ms = true);
void REAL_CLEARKEY(int32_t scancode, bool clear_key_down_ms = true);
void CLEARKEYS();
int32_t ANYKEYPRESSED(bool checkjoystick = true, bool checkmouse = true, int32_t trigger_level = 1);
void SETKEYREPEAT(int32_t repeat_wait = 500, int32_t repeat_rate = 55);
int32_t WAITFORANYKEY(bool wait_for_resize = false);
void WAITFORKEYRELEASE();
bool INTERRUPTING_KEYPRESS();

// ---- Mouse ---------------------------------------------------------------------------------
enum MOUSEBUTTON : int32_t { MOUSELEFT = 1, MOUSERIGHT = 2, MOUSEMIDDLE = 4 };

struct MOUSEINFO {
    int32_t x = 0, y = 0;  // in engine pixels, as the backend reports them
    XYPAIR lastpos{0, 0};
    bool moved = false;
    int32_t moved_dist = 0;
    bool active = false;  // focused and the pointer over the window
    int32_t clicks = 0, buttons = 0, release = 0, last_buttons = 0;
    int32_t wheel = 0, wheel_delta = 0, wheel_clicks = 0;
    int32_t dragging = 0, drag_dist = 0;
    XYPAIR clickstart{0, 0};
    int32_t left_click_age = 0;

    XYPAIR pos() const { return {x, y}; }
    // Consumes a click: the bits leave clicks, release and dragging.
    void CLEARCLICK(int32_t button);
};

MOUSEINFO& READMOUSE();
void UPDATE_MOUSE_STATE();
void MOVEMOUSE(int32_t x, int32_t y);
// All four -1 frees the pointer.
void MOUSERECT(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax);
void HIDEMOUSECURSOR();
void SHOWMOUSECURSOR();
void DEFAULTMOUSECURSOR();
void SETCURSORVISIBILITY(int32_t state);
int32_t GETCURSORVISIBILITY();
bool HAVEMOUSE();

extern bool MOUSE_GRAB_REQUESTED;
extern bool MOUSE_GRAB_OVERRIDDEN;
extern int32_t REMEMBER_MOUSE_GRAB[4];

// ---- Joysticks --------------------------------------------------------------------------------
int32_t JOYSTICK_AXIS(int32_t axis, int32_t joynum);
// Null for a joystick of 4 or more.
const JOYSTICKINFO* JOYSTICK_INFO(int32_t joynum);

// ---- The tick update and the quit request ---------------------------------------------------
void SETKEYS(bool enable_inputtext = false);
extern double LAST_SETKEYS_TIME;
extern bool INPUTTEXT_ENABLED;
extern std::atomic<bool> USER_TOGGLED_FULLSCREEN;

void SETQUITFLAG(bool newstate = true);
bool GETQUITFLAG();
// Handed to backends as their terminate and event callbacks; they only set flags.
void post_terminate_signal();
int post_event(int event, intptr_t arg1, intptr_t arg2);
// While the quit request is set: the graceful exit, which does not return.
void quit_if_requested();

// Every input state of this module back to how the program starts (the quit
// request, both input states, the mouse, the tick clock, the grab).
void RESET_INPUT_STATE();

// ---- Seams to the layers above and to the other input modules --------------------------------
// A null member does nothing (or the default noted).
struct InputHooks {
    // The graceful exit of the main loop (saves window settings). Default:
    // std::exit(0).
    void (*graceful_exit)() = nullptr;
    // Called at the end of every SETKEYS (the editor link during test play).
    void (*global_setkeys_hook)() = nullptr;
    // The screenshot key, checked when WAITFORANYKEY sees a key.
    void (*snapshot_check)() = nullptr;
};
extern InputHooks input_hooks;

// Installs this layer's receivers and defaults into the backend table's seams
// and the graphics core's hooks (terminate/event callbacks, the polling
// thread, the polled key and mouse readers, recording and replay), and makes
// a hangup of the terminal a quit request like the window's close. Call once
// before the first backend is loaded.
void install_input_hooks();
// The part of it for the graphics core's screenshots, recorders and overlays:
// the real keyboard, the mouse and the replay for them, and the hotkeys'
// recorder toggle and debugger break.
void install_screen_recording_hooks();
