// Scripted input devices for the input layer's tests: while alive, the
// backend table's key, mouse, text, joystick and window slots are this
// object's, the input states are as at program start, recording and replay
// are off, and the fake clock runs. tick() plays one tick through SETKEYS.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "backends/input.h"
#include "support/test_backend.h"

namespace qeltest {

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

    // Advances the clock by ms and runs SETKEYS with the given text flag.
    void tick(double ms = 55, bool textinput = false);
    // Presses (down from now) or releases keys.
    void press(std::initializer_list<int> keys);
    void release(std::initializer_list<int> keys);

    static ScriptedInput* current;

  private:
    FakeClock clock_;
    std::set<int> reported_down_;
    void* saved_[8];
};

}  // namespace qeltest
