// What the engine's screens may ask of the platform: which kind of machine
// this is, and the features only some platforms have (on-screen keyboard and
// gamepad, a television safe zone, sending files by e-mail). This is a
// desktop program: most answers are fixed, and the backend slots it calls
// may be empty (nothing happens then).
#pragma once

#include <cstdint>
#include <string>

// The scancodes one virtual gamepad sends.
struct GAMEPADMAP {
    int32_t UD = 0;  // up, right, down, left
    int32_t RD = 0;
    int32_t DD = 0;
    int32_t LD = 0;
    int32_t A = 0;
    int32_t B = 0;
    int32_t X = 0;
    int32_t Y = 0;
    int32_t L1 = 0;
    int32_t R1 = 0;
    int32_t L2 = 0;
    int32_t R2 = 0;
};

// YES on this platform; the other three NO.
bool RUNNING_ON_DESKTOP();
bool RUNNING_ON_CONSOLE();
bool RUNNING_ON_OUYA();
bool RUNNING_ON_MOBILE();

void SHOW_VIRTUAL_KEYBOARD();
void HIDE_VIRTUAL_KEYBOARD();
void SHOW_VIRTUAL_GAMEPAD();
void HIDE_VIRTUAL_GAMEPAD();
void REMAP_ANDROID_GAMEPAD(int32_t player, const GAMEPADMAP& gp);
// The on-screen button then sends that key.
void REMAP_TOUCHSCREEN_BUTTON(int32_t button_id, int32_t ohr_scancode);

// The backend's margin as a percentage, 0 to 10.
int32_t GET_SAFE_ZONE_MARGIN();
// margin is a percentage, held to 0..10.
void SET_SAFE_ZONE_MARGIN(int32_t margin);
bool SUPPORTS_SAFE_ZONE_MARGIN();

// Sends nothing here: only logs what would have been sent.
void EMAIL_FILES(const std::string& address, const std::string& subject,
                 const std::string& message, const std::string& file1 = "",
                 const std::string& file2 = "", const std::string& file3 = "");
