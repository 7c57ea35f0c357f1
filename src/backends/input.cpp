/*
 * Turns the raw key, joystick and mouse reports of the loaded backend into per-tick state bits
 * that the engine looks up by scancode. SETKEYS drives a tick: it measures the elapsed time, reads
 * the joysticks and the keyboard, folds both into the control array, advances a running replay,
 * and then reads the mouse. Queries go through input_for, which picks the real or the replayed
 * state, and key repeat is worked out from held times at the moment of asking. Quit and fullscreen
 * requests arrive through callbacks that set atomic flags, and main-thread code acts on them
 * later.
 */
#include "backends/input.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "backends/polling.h"
#include "backends/replay.h"
#include "backends/textinput.h"
#include "foundation/crash.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/os_posix.h"
#include "graphics/allmodex.h"
#include "graphics/overlays.h"
#include "graphics/screenshot.h"

INPUTSTATE REAL_INPUT;
INPUTSTATE REPLAY_INPUT;
InputHooks input_hooks;

// Clock reading in seconds at the previous SETKEYS. It starts at 0, so the first tick may measure
// a long time, which the clamp in SETKEYS cuts to 255 ms.
double LAST_SETKEYS_TIME = 0;
bool INPUTTEXT_ENABLED = false;
std::atomic<bool> USER_TOGGLED_FULLSCREEN{false};
bool MOUSE_GRAB_REQUESTED = false;
// While this and MOUSE_GRAB_REQUESTED are both set, the next click makes UPDATE_MOUSE_STATE apply
// the remembered rectangle again.
bool MOUSE_GRAB_OVERRIDDEN = false;
// Held in MOUSERECT's argument order: xmin, xmax, ymin, ymax.
int32_t REMEMBER_MOUSE_GRAB[4] = {-1, -1, -1, -1};

namespace {

// Set by backends from their event handling, possibly on another thread.
std::atomic<bool> CLOSEREQUEST{false};

// Unlike the keys, the mouse has a single record, used whether or not a replay is active.
MOUSEINFO MOUSESTATE;
// Wheel total after the sign change in UPDATE_MOUSE_STATE, so it must be compared with the negated
// reading.
int32_t last_wheel_total = 0;
bool last_focused = false;
// Set while the global hook runs, so that a SETKEYS called from inside the hook does not start it
// again.
bool in_setkeys_hook = false;

WINDOWSTATE* window_state() {
    return Gfx_getwindowstate ? Gfx_getwindowstate() : nullptr;
}
// structsize tells how many fields the backend filled in; a record too short to hold the focus
// flag counts as unfocused, as does a missing one.
bool window_focused(const WINDOWSTATE* ws) {
    return ws && ws->structsize >= 2 && ws->focused;
}
bool mouse_over_window(const WINDOWSTATE* ws) {
    return ws && ws->structsize >= 6 && ws->mouse_over;
}

double elapsed_ms_since(double start) {
    return (allmodex_clock.now() - start) * 1000.0;
}

int32_t keyval_in(const INPUTSTATE& st, int32_t scancode, int32_t wait, int32_t rate);

// A bad key is logged, while a bad joystick number quietly reads as 0. Keys from JOY_LEFT (32) up
// are directions and repeat from the shared arrow time.
int32_t joykeyval_in(const INPUTSTATE& st, int32_t key, int32_t joynum, int32_t wait,
                     int32_t rate) {
    if (key < 0 || key >= 36) {
        debugc(errShowError, "JOYKEYVAL: bad scancode " + std::to_string(key));
        return 0;
    }
    if (joynum < 0 || joynum >= 4) return 0;
    return st.joys[joynum].KEY_REPEATING(key, key >= JOY_LEFT, wait, rate, st);
}

// Sorts the scancode by range: -8..-2 are the virtual controls, -1 is any control, 0..127 the
// keyboard and 128..163 joystick 0.
int32_t keyval_in(const INPUTSTATE& st, int32_t scancode, int32_t wait, int32_t rate) {
    if (scancode < ctlMenu || scancode > scJoyLAST) {
        debugc(errShowError, "KEYVAL_EX: bad scancode " + std::to_string(scancode));
        return 0;
    }
    if (scancode == ctlAny) {
        // ORs the codes -8..127 together. Skipping ctlAny itself is what stops the recursion.
        // Joysticks take part through the virtual controls, so a joystick button bound to no
        // control does not count here.
        int32_t all = 0;
        for (int code = ctlMenu; code <= scLAST; code++)
            if (code != ctlAny) all |= keyval_in(st, code, 0, 0);
        return all;
    }
    if (scancode < 0) {
        // With default timing the array built by the last tick is enough. Custom timing needs a
        // fresh one, because the repeat bits in carray were computed with the state's own wait and
        // rate.
        if (wait == 0 && rate == 0) return st.carray[scancode];
        CARRAYTYPE temp;
        st.UPDATE_CARRAY(temp, wait, rate);
        return temp[scancode];
    }
    if (scancode <= scLAST) {
        // Lock keys answer their stored bits, with no repeat added however long the down bit stays
        // set.
        if (scancode == scCapsLock || scancode == scNumLock || scancode == scScrollLock)
            return st.kb.keys[scancode];
        const bool arrow =
            scancode == scUp || scancode == scDown || scancode == scLeft || scancode == scRight;
        return st.kb.KEY_REPEATING(scancode, arrow, wait, rate, st);
    }
    return joykeyval_in(st, KEYBD_TO_JOY_SCANCODE(scancode), 0, wait, rate);
}

INPUTSTATE& input_for(bool real_keys) {
    return (REPLAY.active && !real_keys) ? REPLAY_INPUT : REAL_INPUT;
}

// Leaving bit 1 makes a held key read as held rather than newly pressed. Zeroing the held time as
// well makes its repeat wait start over; keeping it lets a running repeat go on.
void clearkey_in(INPUTSTATE& st, int32_t scancode, bool clear_key_down_ms) {
    if (scancode < 0 || scancode > scLAST) return;
    st.kb.keys[scancode] &= 1;
    if (clear_key_down_ms) st.kb.key_down_ms[scancode] = 0;
}

void set_cursor(int32_t visibility) {
    CURSORVISIBILITY = visibility;
    if (Io_setmousevisibility) Io_setmousevisibility(visibility);
}

// The hook normally ends the program itself; std::exit covers a missing hook or one that returns,
// which a noreturn function must not do.
[[noreturn]] void quit_now() {
    if (input_hooks.graceful_exit) input_hooks.graceful_exit();
    std::exit(0);
}

}  // namespace

// ---- Key arrays ------------------------------------------------------------------------

void KEYARRAY::INIT(int highest_key) {
    keys.assign(highest_key + 1, 0);
    key_down_ms.assign(highest_key + 1, 0);
    arrow_key_down_ms = 0;
    // Pure virtual in this class, so INIT may run from a derived constructor, where the override
    // is in place, but not from a constructor of KEYARRAY.
    INIT_CONTROLS();
}

void KEYARRAY::CLEARKEYS() {
    for (auto& k : keys) k &= 1;
    std::fill(key_down_ms.begin(), key_down_ms.end(), 0);
    // Directions repeat from this time and not from key_down_ms, so it has to be cleared
    // separately.
    arrow_key_down_ms = 0;
}

// Computes the repeat from the held time without storing anything, so callers with different waits
// can ask about the same key in one tick. A key that is up returns its stored bits, which keeps a
// tap of 6 visible.
int32_t KEYARRAY::KEY_REPEATING(int key, bool is_arrow, int32_t repeat_wait, int32_t repeat_rate,
                                const INPUTSTATE& state) const {
    int32_t v = keys[key];
    if (!(v & 1)) return v;
    const int32_t wait = repeat_wait ? repeat_wait : state.repeat_wait;
    // The rate is a divisor below, so it is kept at 1 or more.
    const int32_t rate = std::max(1, repeat_rate ? repeat_rate : state.repeat_rate);
    // With wait 500, rate 55 and 20 ms ticks, held 540 compares 0 > 0 and gives no repeat, 560
    // compares 1 > 0 and gives one, and 580 compares 1 > 1 and gives none. The first repeat thus
    // falls due at wait plus rate, here 555 ms.
    const int32_t held = is_arrow ? arrow_key_down_ms : key_down_ms[key];
    // A repeat is due when a multiple of the rate past the wait was crossed during this tick.
    if (held >= wait && (held - wait) / rate > (held - wait - state.elapsed_ms) / rate) v |= 2;
    return v;
}

// Needs this tick's key bits and elapsed_ms to be in place already.
void KEYARRAY::UPDATE_KEYDOWN_TIMES(const INPUTSTATE& state) {
    for (size_t i = 0; i < keys.size(); i++) {
        // A real press restarts the count even if the key was also down last tick, as when it was
        // released and pressed again in between.
        if ((keys[i] & 4) || !(keys[i] & 1)) key_down_ms[i] = 0;
        if (keys[i] & 1) key_down_ms[i] += state.elapsed_ms;
    }
    UPDATE_ARROW_KEYDOWN_TIME();
}

// Takes the longest held of the four directions, so changing direction keeps the repeat going:
// with Up held for 600 ms, a Right just added repeats on the same 600 ms and does not wait anew.
void KEYARRAY::arrow_time_of(int a, int b, int c, int d) {
    arrow_key_down_ms = std::max({key_down_ms[a], key_down_ms[b], key_down_ms[c], key_down_ms[d]});
}

KEYBOARDSTATE::KEYBOARDSTATE() {
    INIT(127);
}

// One key may feed several controls: Esc sets both cancel and menu.
void KEYBOARDSTATE::INIT_CONTROLS() {
    controls = {{scUp, ctlUp},      {scDown, ctlDown}, {scLeft, ctlLeft}, {scRight, ctlRight},
                {scCtrl, ctlUse},   {scSpace, ctlUse}, {scEnter, ctlUse}, {scAlt, ctlCancel},
                {scEsc, ctlCancel}, {scEsc, ctlMenu},  {scTab, ctlMenu}};
}

void KEYBOARDSTATE::UPDATE_ARROW_KEYDOWN_TIME() {
    arrow_time_of(scUp, scDown, scLeft, scRight);
}

void KEYBOARDSTATE::RESET() {
    INIT(static_cast<int>(keys.size()) - 1);
    delayed_alt_keydown = false;
    inputtext.clear();
}

// Reads the backend's bits into the same array, derives the combined keys, and then filters Alt
// and Ctrl chords. The combined keys come first because the filter tests scAlt.
void KEYBOARDSTATE::UPDATE_KEYBITS() {
    const WINDOWSTATE* ws = window_state();
    // The previous bits stay when the call is refused.
    with_gfx_lock([&] {
        if (Io_keybits) Io_keybits(keys.data());
    });
    auto& k = keys;
    if (((k[scLeftShift] | k[scRightShift]) & 3) != (k[scShift] & 3))
        k[scShift] = k[scLeftShift] | k[scRightShift];
    k[scAnyEnter] = k[scEnter] | k[scNumpadEnter];
    k[scMeta] = k[scLeftMeta] | k[scRightMeta];
    // scUnfilteredAlt keeps the raw state for callers that need to know whether Alt is physically
    // down, such as WAITFORKEYRELEASE.
    k[scAlt] = k[scUnfilteredAlt];

    // Alt+Enter is the fullscreen toggle and Alt+Ctrl a system chord: neither
    // must reach the game as a press.
    if ((k[scAlt] & 1) || delayed_alt_keydown) {
        if (k[scEnter] & 6) {
            k[scEnter] &= 1;
            // Enter has used up the pending Alt, so letting go of Alt afterwards does not count as
            // a press of Alt alone.
            delayed_alt_keydown = false;
        }
        k[scCtrl] &= 1;
        k[scLeftCtrl] &= 1;
        k[scRightCtrl] &= 1;
    }

    for (int code = 0; code <= scLAST; code++) {
        // Bit 4 is rebuilt from bit 2 here, before any query can add bit 2 for a repeat; that is
        // how a real press stays distinguishable from a repeat.
        k[code] &= 3;
        if (code != scAlt) {
            if (k[code] & 2) k[code] |= 4;
            continue;
        }
        // Alt alone acts on release, so that Alt as a modifier never counts as a press.
        if (k[code] & 2) {
            // On the press, 3 becomes 1 and the key is marked pending; on the release, 0 becomes
            // 6. A tap within one tick arrives as 2, is cut to 0 and becomes 6 at once.
            if (!delayed_alt_keydown) k[code] &= ~2;
            delayed_alt_keydown = true;
        }
        // Losing focus drops the pending Alt, so switching windows with Alt+Tab does not reach the
        // game as an Alt press.
        if (!window_focused(ws)) delayed_alt_keydown = false;
        if (!(k[code] & 1) && delayed_alt_keydown) {
            k[code] = 6;
            delayed_alt_keydown = false;
        }
    }
}

JOYSTICKSTATE::JOYSTICKSTATE() {
    // Highest index 35: 32 buttons and four directions.
    INIT(35);
}

void JOYSTICKSTATE::INIT_CONTROLS() {
    controls = {{JOY_UP, ctlUp}, {JOY_DOWN, ctlDown}, {JOY_LEFT, ctlLeft}, {JOY_RIGHT, ctlRight},
                {0, ctlUse},     {1, ctlCancel},      {1, ctlMenu},        {2, ctlUse},
                {3, ctlCancel},  {3, ctlMenu}};
}

void JOYSTICKSTATE::UPDATE_ARROW_KEYDOWN_TIME() {
    arrow_time_of(JOY_LEFT, JOY_RIGHT, JOY_UP, JOY_DOWN);
}

void JOYSTICKSTATE::UPDATE_KEYBITS(int joynum) {
    // Starts from an empty record, so a joystick that reports nothing reads as centred with no
    // buttons down.
    state = IOJOYSTICKSTATE{};
    const double start = allmodex_clock.now();
    int32_t x = 0, y = 0;
    if (Io_get_joystick_state) {
        Io_get_joystick_state(joynum, &state);
        x = state.axes[0];
        y = state.axes[1];
    } else if (Io_readjoysane) {
        int buttons = 0, jx = 0, jy = 0;
        if (Io_readjoysane(joynum, &buttons, &jx, &jy)) {
            state.buttons_down = static_cast<uint32_t>(buttons);
            // Brings this reader's values to the scale of the axes, about -1000..1000, which
            // xy_threshold expects.
            x = jx * 10;
            y = jy * 10;
            state.axes[0] = x;
            state.axes[1] = y;
        }
    }
    const double took = elapsed_ms_since(start);
    if (took > 10)
        DEBUGINFO("JOYSTICKSTATE.UPDATE_KEYBITS(" + std::to_string(joynum) + ") took " +
                  std::to_string(static_cast<int>(took)) + "ms");

    // The old down bit stays and bit 3 marks what is down now, which lets the conversion below
    // tell a new press from a hold.
    for (auto& kv : keys) kv &= 1;
    const double dist = std::sqrt(double(x) * x + double(y) * y);
    // One unit is 30 degrees, counted from the right, with y negated so that up is positive. Each
    // direction covers 120 degrees and neighbours overlap to give diagonals: x 700, y -700 gives
    // 1.5, both up and right, while x 1000, y -300 gives about 0.56, right alone.
    const double angle = std::atan2(-double(y), double(x)) * 6 / 3.14159265;
    if (dist >= xy_threshold) {
        if (angle > 1 && angle < 5) keys[JOY_UP] |= 8;
        if (angle > -5 && angle < -1) keys[JOY_DOWN] |= 8;
        if (angle > -2 && angle < 2) keys[JOY_RIGHT] |= 8;
        if (angle > 4 || angle < -4) keys[JOY_LEFT] |= 8;
    }
    // The hat bits run left, right, up, down, in the same order as the JOY_ constants; bit 2 lands
    // on 34, JOY_UP.
    for (int b = 0; b < 4; b++)
        if (state.hats[0] & (1 << b)) keys[JOY_LEFT + b] |= 8;
    for (int b = 0; b < 32; b++)
        if (state.buttons_down & (1u << b)) keys[b] |= 8;
    KEYSTATE_CONVERT_BIT3_TO_KEYBITS(keys.data(), static_cast<int>(keys.size()));
    for (auto& kv : keys)
        if (kv & 2) kv |= 4;
    // A button pressed and released between two reads is missing from buttons_down, but it gets 4
    // here, which still tests above 1.
    for (int b = 0; b < 32; b++)
        if (state.buttons_new & (1u << b)) keys[b] |= 4;
}

bool INPUTSTATE::is_real() const {
    return this == &REAL_INPUT;
}

void INPUTSTATE::UPDATE_CARRAY(CARRAYTYPE& out, int32_t wait, int32_t rate) const {
    out = CARRAYTYPE{};
    // Bits from several sources are ORed: Space held (1) with Enter newly pressed (7) gives ctlUse
    // 7. An unused entry with ckey 0 must be skipped, since it would index v[-2].
    for (const auto& c : kb.controls)
        if (c.ckey) out[c.ckey] |= keyval_in(*this, c.scancode, wait, rate);
    for (int j = 0; j < 4; j++)
        for (const auto& c : joys[j].controls)
            if (c.ckey) out[c.ckey] |= joykeyval_in(*this, c.scancode, j, wait, rate);
}

INPUTSTATE& active_input() {
    return input_for(false);
}

// ---- Key queries ---------------------------------------------------------------------------

int32_t KEYVAL(int32_t scancode) {
    return KEYVAL_EX(scancode, 0, 0, false);
}
int32_t REAL_KEYVAL(int32_t scancode) {
    return KEYVAL_EX(scancode, 0, 0, true);
}

int32_t KEYVAL_EX(int32_t scancode, int32_t repeat_wait, int32_t repeat_rate, bool real_keys) {
    return keyval_in(input_for(real_keys), scancode, repeat_wait, repeat_rate);
}

// The press itself counts, and then the repeats: with ms 100 and 20 ms ticks, the held times 200,
// 300 and so on.
bool SLOWKEY(int32_t scancode, int32_t ms) {
    return KEYVAL_EX(scancode, ms, ms, false) > 1;
}

int32_t JOYKEYVAL(int32_t joykey, int32_t joynum, int32_t repeat_wait, int32_t repeat_rate,
                  bool real_keys) {
    return joykeyval_in(input_for(real_keys), joykey, joynum, repeat_wait, repeat_rate);
}

// Directions 144..147 become 32..35, buttons 128..143 become 0..15 and 148..163 become 16..31. The
// directions sit between the two button ranges, hence the separate offsets.
int32_t KEYBD_TO_JOY_SCANCODE(int32_t scancode) {
    if (scancode >= scJoyLeft && scancode <= scJoyDown) return scancode - scJoyLeft + JOY_LEFT;
    if (scancode >= scJoyButton1 && scancode <= scJoyButton16) return scancode - scJoyButton1;
    if (scancode >= scJoyButton17 && scancode <= scJoyLAST) return scancode - 132;
    debugc(errShowError, "KEYBD_TO_JOY_SCANCODE: Bad scancode " + std::to_string(scancode));
    return 0;
}

int32_t NUM_JOYSTICKS() {
    // The number of joystick slots, not of connected devices.
    return 4;
}

void CLEARKEY(int32_t scancode, bool clear_key_down_ms) {
    clearkey_in(active_input(), scancode, clear_key_down_ms);
}

void REAL_CLEARKEY(int32_t scancode, bool clear_key_down_ms) {
    clearkey_in(REAL_INPUT, scancode, clear_key_down_ms);
}

void CLEARKEYS() {
    INPUTSTATE& st = active_input();
    st.kb.CLEARKEYS();
    for (auto& j : st.joys) j.CLEARKEYS();
    // The controls are derived from the key arrays, so without this ctlUse and the others would go
    // on reporting the cleared presses until the next tick.
    st.UPDATE_CARRAY(st.carray, 0, 0);
    MOUSESTATE.CLEARCLICK(MOUSELEFT | MOUSERIGHT | MOUSEMIDDLE);
}

// Returns the first match, keyboard before joysticks before mouse, or 0. Level 0 accepts held
// keys, 1 wants a press or a repeat, and 3 wants bit 4, a real press. For the mouse, level 0 looks
// at held buttons and higher levels at released ones.
int32_t ANYKEYPRESSED(bool checkjoystick, bool checkmouse, int32_t trigger_level) {
    for (int code = 0; code <= scLAST; code++) {
        // The raw Alt keys are passed over because scAlt, tested in the same loop, reports Alt
        // after its modifier handling.
        switch (code) {
            case scLeftAlt:
            case scRightAlt:
            case scUnfilteredAlt:
            case scCapsLock:
            case scNumLock:
            case scScrollLock:
                continue;
        }
        if (KEYVAL(code) > trigger_level) return code;
    }
    if (checkjoystick)
        for (int j = 0; j < 4; j++)
            for (int code = scJoyButton1; code <= scJoyLAST; code++)
                if (JOYKEYVAL(KEYBD_TO_JOY_SCANCODE(code), j) > trigger_level) return code;
    if (checkmouse) {
        const int32_t bits = trigger_level < 1 ? MOUSESTATE.buttons : MOUSESTATE.release;
        for (int b = 0; b < 16; b++)
            if (bits & (1 << b)) return scMouseBase + b;
    }
    return 0;
}

void SETKEYREPEAT(int32_t repeat_wait, int32_t repeat_rate) {
    active_input().repeat_wait = repeat_wait;
    active_input().repeat_rate = repeat_rate;
}

// ---- Waiting loops --------------------------------------------------------------------------

int32_t WAITFORANYKEY(bool wait_for_resize) {
    const bool saved_speed_control = USE_SPEED_CONTROL;
    USE_SPEED_CONTROL = true;
    const XYPAIR start_size = WINDOWSIZE;
    SKIPPED_FRAME.SHOW();
    // Uses up presses made before the wait, so the key that opened it does not end it.
    SETKEYS();
    int32_t result = 0;
    for (int rounds = 0;; rounds++) {
        SETWAIT(60, 200);
        if (Io_pollkeyevents) Io_pollkeyevents();
        SETKEYS();
        // Joysticks and the mouse may still be settling from whatever opened the wait.
        const bool devices = rounds >= 5;
        // At level 3 a key held since before the wait does not end it, even while it repeats as 3.
        result = ANYKEYPRESSED(devices, devices, 3);
        if (result) {
            if (input_hooks.snapshot_check) input_hooks.snapshot_check();
            // Another tick moves past the press, so the caller does not see the same key as newly
            // pressed.
            SETKEYS();
            break;
        }
        if (wait_for_resize && (WINDOWSIZE.X != start_size.X || WINDOWSIZE.Y != start_size.Y)) {
            result = 183;
            break;
        }
        if (DOWAIT()) SETVISPAGE(GETVISPAGE());
    }
    USE_SPEED_CONTROL = saved_speed_control;
    return result;
}

// Level 0 waits until held keys are up too. Raw Alt is tested separately because ANYKEYPRESSED
// skips it, and a quit request ends the wait even with a key down.
void WAITFORKEYRELEASE() {
    SETKEYS();
    while ((ANYKEYPRESSED(true, true, 0) || (KEYVAL(scUnfilteredAlt) & 1)) && !GETQUITFLAG()) {
        if (Io_pollkeyevents) Io_pollkeyevents();
        SETWAIT(15, 0);
        SETKEYS();
        DOWAIT();
    }
}

// Lets long-running work notice a press without a full SETKEYS: the bits go into local arrays and
// the key arrays stay as they were. It does not return once a quit has been requested.
bool INTERRUPTING_KEYPRESS() {
    int keys[128] = {};
    int x = 0, y = 0, wheel = 0, buttons = 0, clicks = 0;
    const double start = allmodex_clock.now();
    if (Io_pollkeyevents) Io_pollkeyevents();
    with_gfx_lock([&] {
        if (Io_keybits) Io_keybits(keys);
        if (Io_mousebits) Io_mousebits(&x, &y, &wheel, &buttons, &clicks);
    });
    const double took = elapsed_ms_since(start);
    if (LOG_SLOW && took > 5)
        DEBUGINFO("INTERRUPTING_KEYPRESS() took " + std::to_string(static_cast<int>(took)) + "ms");
    // Page Up and Page Down held together with a new press of Esc requests a quit, carried out on
    // the next line.
    if ((keys[scPageUp] & 1) && (keys[scPageDown] & 1) && keys[scEsc] > 1) CLOSEREQUEST = true;
    if (CLOSEREQUEST) quit_now();
    bool pressed = clicks != 0;
    // Bit 2 marks a new press, so a key that is merely held does not interrupt.
    for (int k : keys) pressed = pressed || (k & 2);
    if (pressed) {
        if (RECORD.active)
            STOP_RECORDING_INPUT("Recording ended by interrupting keypress", errError);
        if (REPLAY.active) STOP_REPLAYING_INPUT("Replay ended by interrupting keypress", errError);
    }
    return pressed;
}

// ---- Mouse ---------------------------------------------------------------------------------

void MOUSEINFO::CLEARCLICK(int32_t button) {
    clicks &= ~button;
    release &= ~button;
    dragging &= ~button;
}

MOUSEINFO& READMOUSE() {
    return MOUSESTATE;
}

void UPDATE_MOUSE_STATE() {
    MOUSEINFO& m = MOUSESTATE;
    const double start = allmodex_clock.now();
    // Position and buttons must be saved before the read overwrites them; movement, releases and
    // drags are all differences against them.
    m.lastpos = m.pos();
    m.last_buttons = m.buttons;
    with_gfx_lock([&] {
        if (Io_mousebits) Io_mousebits(&m.x, &m.y, &m.wheel, &m.buttons, &m.clicks);
    });
    // Buttons 3 before and 1 now give release 2.
    m.release = m.last_buttons & ~m.buttons & 0xFFFF;
    if ((m.buttons | m.release) & MOUSELEFT)
        m.left_click_age++;
    else
        m.left_click_age = 0;
    m.wheel = -m.wheel;
    m.wheel_delta = m.wheel - last_wheel_total;
    // Subtracting whole notches of the totals lets small movements add up: going from 100 to 130
    // is a delta of 30 but one click, as 130 / 120 is 1 and 100 / 120 is 0.
    m.wheel_clicks = m.wheel / 120 - last_wheel_total / 120;
    // The click that gives the window focus is not the game's.
    if (!last_focused) {
        m.buttons = 0;
        m.clicks = 0;
    }
    last_wheel_total = m.wheel;
    const WINDOWSTATE* ws = window_state();
    // Renewed after the test above, which therefore sees the focus of the previous update. Moving
    // this up would let the focusing click through.
    last_focused = window_focused(ws);
    const int32_t dx = m.x - m.lastpos.X, dy = m.y - m.lastpos.Y;
    m.moved = dx != 0 || dy != 0;
    m.moved_dist = static_cast<int32_t>(std::lround(std::sqrt(double(dx) * dx + double(dy) * dy)));
    m.active = window_focused(ws) && mouse_over_window(ws);

    // The click's own tick records clickstart. If the button is still down a tick later, the drag
    // begins, and drag_dist grows from the tick after that. It adds up the path travelled, not the
    // distance from the start.
    if (m.dragging == 0) {
        m.drag_dist = 0;
        for (int b = 0; b < 16; b++) {
            const int32_t bit = 1 << b;
            if (m.clicks & bit) {
                m.clickstart = m.pos();
            } else if (m.buttons & bit) {
                m.dragging = bit;
                break;
            }
        }
    } else if ((m.clicks & m.dragging) || !(m.buttons & m.dragging)) {
        // drag_dist is left alone here, so the tick that ends the drag still shows its final
        // length; the next update clears it.
        m.dragging = 0;
    } else {
        m.drag_dist += m.moved_dist;
    }

    if (m.clicks && MOUSE_GRAB_REQUESTED && MOUSE_GRAB_OVERRIDDEN)
        MOUSERECT(REMEMBER_MOUSE_GRAB[0], REMEMBER_MOUSE_GRAB[1], REMEMBER_MOUSE_GRAB[2],
                  REMEMBER_MOUSE_GRAB[3]);
    const double took = elapsed_ms_since(start);
    if (LOG_SLOW && took > 5)
        DEBUGINFO("UPDATE_MOUSE_STATE(" + std::to_string(m.clicks) + ") took " +
                  std::to_string(static_cast<int>(took)) + "ms");
}

// The record changes at once, so reads in the same tick see the new place. The next update takes
// it as lastpos, which keeps the jump itself from counting as movement.
void MOVEMOUSE(int32_t x, int32_t y) {
    if (Io_setmouse) Io_setmouse(x, y);
    MOUSESTATE.x = x;
    MOUSESTATE.y = y;
}

void MOUSERECT(int32_t xmin, int32_t xmax, int32_t ymin, int32_t ymax) {
    const bool freeing = xmin == -1 && xmax == -1 && ymin == -1 && ymax == -1;
    if (GFXBACKEND == "sdl" || GFXBACKEND == "softwin") {
        if (freeing) {
            MOUSE_GRAB_REQUESTED = false;
            SETTEMPORARYWINDOWTITLE(REMEMBER_TITLE);
        } else {
            // Remembered so that a click can restore the grab after it has been overridden.
            REMEMBER_MOUSE_GRAB[0] = xmin;
            REMEMBER_MOUSE_GRAB[1] = xmax;
            REMEMBER_MOUSE_GRAB[2] = ymin;
            REMEMBER_MOUSE_GRAB[3] = ymax;
            MOUSE_GRAB_REQUESTED = true;
            MOUSE_GRAB_OVERRIDDEN = false;
            SETTEMPORARYWINDOWTITLE(REMEMBER_TITLE + " (ScrlLock to free mouse)");
        }
    }
    with_gfx_lock([&] {
        if (Io_mouserect) Io_mouserect(xmin, xmax, ymin, ymax);
    });
    if (!freeing) {
        // std::clamp requires its upper bound to be no lower than its lower one; the max ensures
        // that for a rectangle given with xmax below xmin.
        MOUSESTATE.x = std::clamp(MOUSESTATE.x, xmin, std::max(xmin, xmax));
        MOUSESTATE.y = std::clamp(MOUSESTATE.y, ymin, std::max(ymin, ymax));
    }
}

void HIDEMOUSECURSOR() {
    set_cursor(0);
}
void SHOWMOUSECURSOR() {
    set_cursor(-1);
}
void DEFAULTMOUSECURSOR() {
    set_cursor(-2);
}

void SETCURSORVISIBILITY(int32_t state) {
    if (state != -1 && state != 0 && state != -2) {
        showbug("Bad setcursorvisibility(" + std::to_string(state) + ") call");
        return;
    }
    set_cursor(state);
}

int32_t GETCURSORVISIBILITY() {
    return CURSORVISIBILITY;
}
bool HAVEMOUSE() {
    return true;
}

// ---- Joysticks ------------------------------------------------------------------------------

int32_t JOYSTICK_AXIS(int32_t axis, int32_t joynum) {
    if (joynum < 0 || joynum >= 4) return 0;
    const IOJOYSTICKSTATE& s = active_input().joys[joynum].state;
    // Checked against both the device's axis count and the array's size of 8, since a device may
    // report more axes than the record holds.
    if (axis < 0 || axis >= s.info.num_axes || axis >= 8) return 0;
    return s.axes[axis];
}

const JOYSTICKINFO* JOYSTICK_INFO(int32_t joynum) {
    if (joynum < 0 || joynum >= 4) return nullptr;
    // Points into the live state, whose contents are refilled by later ticks; copy what has to
    // last.
    return &active_input().joys[joynum].state.info;
}

// ---- The tick update -------------------------------------------------------------------------

void SETKEYS(bool enable_inputtext) {
    const double start = allmodex_clock.now();
    if (!REPLAY.active && !DISABLE_NATIVE_TEXT_INPUT && enable_inputtext != INPUTTEXT_ENABLED) {
        INPUTTEXT_ENABLED = enable_inputtext;
        if (Io_enable_textinput) Io_enable_textinput(enable_inputtext);
    }
    const double now = allmodex_clock.now();
    const double ms = std::round(1000.0 * (now - LAST_SETKEYS_TIME));
    // The clamp keeps a long pause from counting fully as held time: 2 seconds away adds 255 ms. A
    // clock that stepped back gives 0.
    REAL_INPUT.elapsed_ms = static_cast<int32_t>(std::clamp(ms, 0.0, 255.0));
    LAST_SETKEYS_TIME = now;

    for (int j = 0; j < 4; j++) {
        REAL_INPUT.joys[j].UPDATE_KEYBITS(j);
        REAL_INPUT.joys[j].UPDATE_KEYDOWN_TIMES(REAL_INPUT);
    }
    REAL_INPUT.kb.UPDATE_KEYBITS();
    REAL_INPUT.kb.UPDATE_KEYDOWN_TIMES(REAL_INPUT);
    REAL_INPUT.kb.inputtext = READ_INPUTTEXT();
    // Comes after the joysticks and the keyboard, because the controls combine the bits and held
    // times of both.
    REAL_INPUT.UPDATE_CARRAY(REAL_INPUT.carray, 0, 0);

    // The real devices have been read above even during a replay, so REAL_KEYVAL goes on answering
    // for the physical keys.
    if (REPLAY.active) {
        REPLAY_INPUT_TICK();
        REPLAY_INPUT.kb.UPDATE_KEYDOWN_TIMES(REPLAY_INPUT);
        for (auto& j : REPLAY_INPUT.joys) j.UPDATE_KEYDOWN_TIMES(REPLAY_INPUT);
        REPLAY_INPUT.UPDATE_CARRAY(REPLAY_INPUT.carray, 0, 0);
    }
    const double took = elapsed_ms_since(start);
    if (LOG_SLOW && took > 5)
        DEBUGINFO("SETKEYS(" + std::string(REPLAY.active ? "-1" : "0") + ") took " +
                  std::to_string(static_cast<int>(took)) + "ms");

    ALLMODEX_CONTROLS();
    if (RECORD.active) RECORD_INPUT_TICK();
    UPDATE_MOUSE_STATE();

    if (!in_setkeys_hook && input_hooks.global_setkeys_hook) {
        in_setkeys_hook = true;
        input_hooks.global_setkeys_hook();
        in_setkeys_hook = false;
    }
}

// ---- The quit request
// ----------------------------------------------------------------------------

void SETQUITFLAG(bool newstate) {
    CLOSEREQUEST = newstate;
}
bool GETQUITFLAG() {
    return CLOSEREQUEST;
}

void post_terminate_signal() {
    CLOSEREQUEST = true;
}

// Event 0 requests the quit and 1 notes a fullscreen toggle, both answering 0. An unknown event is
// logged and answers INT_MIN without touching a flag.
int post_event(int event, intptr_t arg1, intptr_t arg2) {
    switch (event) {
        case 0:
            CLOSEREQUEST = true;
            return 0;
        case 1:
            USER_TOGGLED_FULLSCREEN = true;
            return 0;
    }
    DEBUGINFO("post_event: unknown event " + std::to_string(event) + " " + std::to_string(arg1) +
              " " + std::to_string(arg2));
    return INT_MIN;
}

void install_input_hooks() {
    backend_hooks.post_terminate_signal = post_terminate_signal;
    on_terminal_hangup(post_terminate_signal);
    on_terminate_request(post_terminate_signal);
    backend_hooks.post_event = post_event;
    Io_amx_keybits = io_amx_keybits;
    Io_amx_mousebits = io_amx_mousebits;
    allmodex_hooks.polling_thread = POLLINGTHREAD;
    allmodex_hooks.start_recording_input = START_RECORDING_INPUT;
    allmodex_hooks.start_replaying_input = START_REPLAYING_INPUT;
    // Wrapped because STOP_RECORDING_INPUT takes parameters with defaults, and defaults are not
    // applied through a function pointer.
    allmodex_hooks.stop_recording_input = [] { STOP_RECORDING_INPUT(); };
    install_screen_recording_hooks();
}

void install_screen_recording_hooks() {
    overlay_hooks.mouse = [](int32_t& x, int32_t& y, int32_t& buttons) {
        const MOUSEINFO& m = READMOUSE();
        x = m.x;
        y = m.y;
        buttons = m.buttons;
    };
    overlay_hooks.keys = [](int32_t* keybits) {
        const std::vector<int32_t>& keys = active_input().kb.keys;
        // Writes exactly 128 entries, 0 for those past the end of the key array, so the receiver's
        // buffer must hold that many.
        for (size_t k = 0; k < 128; k++) keybits[k] = k < keys.size() ? keys[k] : 0;
    };
    overlay_hooks.replay = [](ReplayPosition& pos) {
        if (!REPLAY.active) return false;
        pos = {REPLAY.tick,           REPLAY.length_ticks, REPLAY.play_position_ms,
               REPLAY.length_ms,      REPLAY.repeat_count, REPLAY.repeats_done};
        return true;
    };
    // Uses the real keyboard so that the screenshot key works while a replay supplies the game's
    // keys.
    screenshot_hooks.real_keyval = REAL_KEYVAL;
    // The held time stays: F12 held must go on repeating.
    screenshot_hooks.real_clearkey = [](int32_t scancode) { REAL_CLEARKEY(scancode, false); };
    input_hooks.snapshot_check = SNAPSHOT_CHECK;
    hotkey_hooks.toggle_recording_gif = TOGGLE_RECORDING_GIF;
    hotkey_hooks.interrupt_self = interrupt_self;
    replay_hooks.hide_overlays = HIDE_OVERLAYS;
}

// Resets variables without calling the backend: a pointer confined by MOUSERECT stays confined
// there, and the installed hooks remain.
void RESET_INPUT_STATE() {
    CLOSEREQUEST = false;
    USER_TOGGLED_FULLSCREEN = false;
    REAL_INPUT = INPUTSTATE{};
    REPLAY_INPUT = INPUTSTATE{};
    MOUSESTATE = MOUSEINFO{};
    last_wheel_total = 0;
    last_focused = false;
    LAST_SETKEYS_TIME = 0;
    INPUTTEXT_ENABLED = false;
    MOUSE_GRAB_REQUESTED = false;
    MOUSE_GRAB_OVERRIDDEN = false;
    std::fill(std::begin(REMEMBER_MOUSE_GRAB), std::end(REMEMBER_MOUSE_GRAB), -1);
}

// The callbacks merely set the flag; the exit itself runs here, on the caller's thread.
void quit_if_requested() {
    if (CLOSEREQUEST) quit_now();
}
