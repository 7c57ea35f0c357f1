// The characters typed during a tick, in the engine's 8-bit code page: from
// the backend's native text input, or from the engine's own US-layout key
// tables when that is unavailable or switched off. Holding Alt types the
// font's icon characters (130..176, with Shift 177..223). Main thread only.
#pragma once

#include <array>
#include <string>

#include "graphics/fonts.h"

// Tables by scancode 0..53: 0 plain, 1 Shift, 2 Alt, 3 Alt+Shift.
extern const std::array<std::array<std::string, 54>, 4> KEY2TEXT;
// Scancodes 104..116.
extern const std::string NUMPAD2TEXT[13];

// The text typed since the previous tick; called only by SETKEYS.
std::string READ_INPUTTEXT();
// The text from the key tables, read from the real keyboard.
std::string GET_ASCII_INPUTTEXT();
// This tick's text of the active input state (a replay's recorded text).
std::string GETINPUTTEXT();

struct TextInputHooks {
    // The type of the game's current font. Default: FTYPEASCII.
    FONTTYPEENUM (*current_font_type)() = nullptr;
};
extern TextInputHooks textinput_hooks;
