// The frame-buffer window library under the softwin backend, over Xlib: one
// window holding a directly addressable picture of 8 or 32 bits a pixel (8-bit
// pictures are converted through the 256-entry palette at flip), windowed or
// covering the screen; the window's events (key press, repeat and release with
// the key's scancode and Latin-1 character; focus gained and lost), the state
// of every key by scancode, a key buffer, the mouse, and joysticks through the
// Linux joystick devices.
//
// Scancodes are the PC keyboard's: 1 Esc .. 83 Delete, 87 F11, 88 F12, 91-93
// the Windows and menu keys. Keys that exist twice report one code: both
// Shifts 42 and 54 apart, but both Ctrls 29, both Alts 56, either Enter 28,
// either slash 53, PrintScreen with the keypad's asterisk 55, Pause with
// NumLock 69; the cursor block shares 71-83 with the keypad, told apart by
// the character (the keypad's digit under NumLock, none for the cursor keys).
//
// Every call may come from any thread; they are serialised inside.
#pragma once

#include <cstdint>
#include <string>

enum FbEventType : int32_t {
    FB_EVENT_KEY_PRESS = 1,
    FB_EVENT_KEY_REPEAT = 2,
    FB_EVENT_KEY_RELEASE = 3,
    FB_EVENT_WINDOW_GOT_FOCUS = 4,
    FB_EVENT_WINDOW_LOST_FOCUS = 5,
};

struct FbEvent {
    FbEventType type;
    int32_t scancode;  // 0 for a key this library has no code for
    int32_t ascii;     // the Latin-1 character the key typed, 0 for none
};

// The key buffer's code for the window's close button.
constexpr int32_t FB_KEY_CLOSE = 27647;
// The value of a joystick axis that does not exist.
constexpr float FB_AXIS_ABSENT = -1000.0f;

// The screen the window would open on; false without a display.
bool fb_desktop_mode(int& width, int& height, int& depth, int& refresh_rate);
// The name of the drawing method of the mode now set ("X11", "X11 MIT-SHM").
std::string fb_driver_name();

// Opens the window (or changes the open one) for a picture of width x height
// at depth 8 or 32; fullscreen covers the screen with the picture centred.
// False, with the reason in fb_error(), when no display or visual serves.
bool fb_screenres(int width, int height, int depth, bool fullscreen);
// Back to no window at all.
void fb_close();
bool fb_has_window();
std::string fb_error();

// 256 entries of red, green, blue; used by 8-bit modes at the next flip.
void fb_set_palette(const uint8_t rgb[256][3]);
// The picture's pixels and its row length in bytes; null without a window.
// Holds the library until fb_unlock.
void* fb_lock(int& pitch_bytes);
void fb_unlock();
// Shows the picture.
void fb_flip();

void fb_set_title(const std::string& title);
// The window's id, for the clipboard; null without a window.
void* fb_window_handle();

// The next event, gathering what the window received; false when none waits.
bool fb_next_event(FbEvent& event);
bool fb_key_down(int scancode);
// The next code of the key buffer (a character, 255 + 256 x scancode for a
// key without one, FB_KEY_CLOSE for the close button), or 0 when empty.
int32_t fb_getkey();

// False while the pointer is outside the window (or there is none). The
// position is in picture pixels, the wheel counts clicks (up positive), the
// buttons are bit 0 left, 1 right, 2 middle.
bool fb_get_mouse(int& x, int& y, int& wheel, int& buttons);
void fb_set_mouse(int x, int y);
// Keeps the pointer inside the window while on.
void fb_clip_mouse(bool on);
void fb_show_cursor(bool shown);

// Joystick n: its buttons (bit b: button b) and eight axes from -1.0 to 1.0,
// FB_AXIS_ABSENT for an axis it lacks. False when there is no such device
// (or it was unplugged).
bool fb_get_joystick(int n, uint32_t& buttons, float axes[8]);
// Where joystick n's device is: this + n. Tests point it elsewhere.
extern std::string FB_JOYSTICK_DEVICE_PREFIX;
