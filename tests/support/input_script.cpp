/*
 * Stands in for the input devices by putting plain functions into the backend's slots, which read
 * and consume the fields of the one live ScriptedInput. A tick moves the fake clock and calls
 * SETKEYS; the key function then takes the next schedule entry into the fields, and the mouse and
 * text functions report from them. One-time events such as taps, clicks and text are cleared once
 * reported, while held keys and buttons stay.
 */
#include "support/input_script.h"

#include <cstring>

#include "backends/replay.h"

namespace qeltest {

// The slot functions get no object argument and find the fields through this pointer, so only one
// ScriptedInput may be alive at a time.
ScriptedInput* ScriptedInput::current = nullptr;

namespace {

// Bit 1 means down and bit 2 newly pressed: a held key reads 1, a fresh press 3, a tap already
// released 2.
void keybits(int* keybd) {
    ScriptedInput& s = *ScriptedInput::current;
    s.play_schedule();
    for (int i = 0; i < 128; i++) keybd[i] = 0;
    for (int k : s.down)
        if (k >= 0 && k < 128) keybd[k] = 1;
    for (int k : s.taps)
        if (k >= 0 && k < 128) keybd[k] |= 2;
    s.taps.clear();
}

void mousebits(int* x, int* y, int* wheel, int* buttons, int* clicks) {
    ScriptedInput& s = *ScriptedInput::current;
    *x = s.mouse_x;
    *y = s.mouse_y;
    *wheel = s.wheel;
    *buttons = s.buttons | s.clicks;
    *clicks = s.clicks;
    s.clicks = 0;
}

void textinput(uint16_t* buf, int size) {
    ScriptedInput& s = *ScriptedInput::current;
    // At most size - 1 units are copied; what does not fit is dropped by the clear below.
    for (int i = 0; i + 1 < size && i < static_cast<int>(s.text.size()); i++) buf[i] = s.text[i];
    s.text.clear();
}

int joystick_state(int joynum, void* state) {
    if (joynum != 0) return 1;
    auto* st = static_cast<IOJOYSTICKSTATE*>(state);
    *st = ScriptedInput::current->joystick;
    st->structsize = 11;
    // New buttons are reported once; the rest of the joystick state stays for later calls.
    ScriptedInput::current->joystick.buttons_new = 0;
    return 0;
}

WINDOWSTATE* windowstate() {
    return &ScriptedInput::current->window;
}
void enable_textinput(bool on) {
    ScriptedInput::current->textinput_calls.push_back(on);
}

template <typename T>
void* as_void(T fn) {
    return reinterpret_cast<void*>(fn);
}
template <typename T>
T from_void(void* p) {
    return reinterpret_cast<T>(p);
}

}  // namespace

// The old slots are saved before any is replaced. Each index of saved_ must match the one the
// destructor restores from.
ScriptedInput::ScriptedInput() {
    current = this;
    saved_[0] = as_void(Io_keybits);
    saved_[1] = as_void(Io_mousebits);
    saved_[2] = as_void(Io_textinput);
    saved_[3] = as_void(Io_get_joystick_state);
    saved_[4] = as_void(Gfx_getwindowstate);
    saved_[5] = as_void(Io_enable_textinput);
    saved_[6] = as_void(Io_readjoysane);
    Io_keybits = keybits;
    Io_mousebits = mousebits;
    Io_textinput = textinput;
    Io_get_joystick_state = joystick_state;
    Gfx_getwindowstate = windowstate;
    Io_enable_textinput = enable_textinput;
    Io_readjoysane = nullptr;
    STOP_RECORDING_INPUT();
    STOP_REPLAYING_INPUT();
    RESET_INPUT_STATE();
    joystick.info.num_axes = 2;
    joystick.info.num_buttons = 4;
}

ScriptedInput::~ScriptedInput() {
    STOP_RECORDING_INPUT();
    STOP_REPLAYING_INPUT();
    RESET_INPUT_STATE();
    Io_keybits = from_void<decltype(Io_keybits)>(saved_[0]);
    Io_mousebits = from_void<decltype(Io_mousebits)>(saved_[1]);
    Io_textinput = from_void<decltype(Io_textinput)>(saved_[2]);
    Io_get_joystick_state = from_void<decltype(Io_get_joystick_state)>(saved_[3]);
    Gfx_getwindowstate = from_void<decltype(Gfx_getwindowstate)>(saved_[4]);
    Io_enable_textinput = from_void<decltype(Io_enable_textinput)>(saved_[5]);
    Io_readjoysane = from_void<decltype(Io_readjoysane)>(saved_[6]);
    // Cleared after the slots are restored, since the installed functions dereference it.
    current = nullptr;
}

void ScriptedInput::tick(double ms, bool textinput_on) {
    // Set anew each tick, so a test can switch native_text between ticks.
    Io_textinput = native_text ? textinput : nullptr;
    FakeClock::advance_ms(ms);
    SETKEYS(textinput_on);
}

// The entry goes to the back of the schedule, so entries already waiting are taken before it.
void ScriptedInput::play(const TickInput& t, double ms, bool textinput) {
    schedule.push_back(t);
    tick(ms, textinput);
}

void ScriptedInput::quiet(int n) {
    for (int i = 0; i < n; i++) schedule.push_back({});
}

void ScriptedInput::play_schedule() {
    if (schedule.empty()) {
        // Until a first entry has been taken, an empty schedule leaves fields set by hand alone.
        if (!scheduled_) return;
        overruns++;
        down = {scEsc};
        taps = {scEsc};
        text.clear();
        return;
    }
    const TickInput t = std::move(schedule.front());
    schedule.pop_front();
    scheduled_ = true;
    ticks_played++;
    down.clear();
    for (int k : t.press) {
        down.insert(k);
        taps.insert(k);
    }
    for (int k : t.hold) down.insert(k);
    text.clear();
    // Going through unsigned char keeps bytes above 127 from being sign-extended: 0xE9 becomes
    // 0x00E9.
    for (unsigned char ch : t.text) text += static_cast<char16_t>(ch);
    if (t.mouse) {
        mouse_x = t.mouse->X;
        mouse_y = t.mouse->Y;
    }
    // Must come before buttons is overwritten: going from 1 to 3 gives clicks 2, and holding 3
    // then gives 0.
    clicks = t.buttons & ~buttons;
    buttons = t.buttons;
    // The engine reads the backend's total negated.
    wheel_total_ += t.wheel;
    // The slot reports a running total, not a step: two ticks of 120 report -120, then -240.
    wheel = -wheel_total_;
}

void ScriptedInput::press(std::initializer_list<int> keys) {
    for (int k : keys) {
        down.insert(k);
        taps.insert(k);
    }
}

void ScriptedInput::release(std::initializer_list<int> keys) {
    for (int k : keys) down.erase(k);
}

}  // namespace qeltest
