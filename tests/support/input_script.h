// Scripted input devices for the input layer's tests: while alive, the
// backend table's key, mouse, text, joystick and window slots are this
// object's, the input states are as at program start, recording and replay
// are off, and the fake clock runs. tick() plays one tick through SETKEYS.
//
// For modal loops, which call SETKEYS themselves, a schedule holds one
// TickInput per SETKEYS; each SETKEYS takes the next one, and the loop's
// SETWAIT / DOWAIT move the fake clock.
#pragma once

#include <deque>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "backends/input.h"
#include "support/test_backend.h"

namespace qeltest {

// What the devices report at one SETKEYS of a schedule.
struct TickInput {
    // Keys down this tick as a new press, and keys down without one (held
    // since an earlier tick); every other key is up.
    std::vector<int> press;
    std::vector<int> hold;
    // Typed this tick, in the engine's code page (bytes 1..255).
    std::string text;
    // The pointer in engine pixels; unset keeps where it was.
    std::optional<XYPAIR> mouse;
    // Mouse buttons held (MOUSELEFT, ...); buttons newly held are clicks.
    int buttons = 0;
    // The wheel movement of the tick as the engine reads it (WHEEL_DELTA):
    // 120 a notch.
    int wheel = 0;
};

// A tick with these keys newly pressed and nothing else.
inline TickInput pressing(std::vector<int> keys) {
    TickInput t;
    t.press = std::move(keys);
    return t;
}

class ScriptedInput {
  public:
    ScriptedInput();
    ~ScriptedInput();
    ScriptedInput(const ScriptedInput&) = delete;
    ScriptedInput& operator=(const ScriptedInput&) = delete;

    // ---- What the devices report at the next SETKEYS
    std::set<int> down;       // keys down now
    std::set<int> taps;       // pressed and released since the previous call
    std::u16string text;      // native text input; consumed by one call
    bool native_text = true;  // false: the backend has no Io_textinput
    int mouse_x = 0, mouse_y = 0, wheel = 0, buttons = 0, clicks = 0;
    IOJOYSTICKSTATE joystick;  // joystick 0; the others report nothing
    WINDOWSTATE window{WINDOWSTATE_SZ, 1, 0, 0, 0, 1, {640, 400}, 2};
    std::vector<bool> textinput_calls;  // Io_enable_textinput arguments

    // One entry for each coming SETKEYS, taken in order. Once it has run
    // out, every further SETKEYS counts in overruns and reports Esc (the
    // cancel key) newly pressed, so that a modal loop under test still ends.
    std::deque<TickInput> schedule;
    int overruns = 0;
    int ticks_played = 0;  // schedule entries taken so far

    // Advances the clock by ms and runs SETKEYS with the given text flag.
    void tick(double ms = 55, bool textinput = false);
    // Appends n ticks of no new input (the mouse where it was).
    void quiet(int n = 1);
    // One tick of the schedule outside a modal loop: t, after ms on the clock.
    void play(const TickInput& t, double ms = 55, bool textinput = true);
    // Presses (down from now) or releases keys.
    void press(std::initializer_list<int> keys);
    void release(std::initializer_list<int> keys);

    static ScriptedInput* current;

    // Takes the next schedule entry into the device fields (from Io_keybits,
    // the first device SETKEYS reads after the joysticks).
    void play_schedule();

  private:
    FakeClock clock_;
    bool scheduled_ = false;     // a schedule entry has been taken
    int wheel_total_ = 0;        // the engine's wheel reading so far
    std::set<int> reported_down_;
    void* saved_[8];
};

}  // namespace qeltest
