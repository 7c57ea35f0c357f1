// Four small modal widgets: the 256-colour picker, the arrow sets that let one
// widget serve the keyboard and up to four gamepads (with the players'
// gamepad mappings from the general data), the gamepad's virtual keyboard,
// and the progress spinner. None keeps anything between calls. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "storage/reload.h"

// Engine key codes as KEYVAL takes them; 0 is no key.
struct ARROWSET {
    int32_t U = 0, R = 0, D = 0, L = 0;
    int32_t CONFIRM = 0, CONFIRM2 = 0, CONFIRM3 = 0;
    int32_t CANCEL = 0, CANCEL2 = 0;
    bool operator==(const ARROWSET&) const = default;
};

// Up, Right, Down, Left, Enter, Space, Ctrl, Esc, Alt.
ARROWSET DEFAULT_ARROWSET();
// YES when the field (any of the confirm or cancel fields) is set and its key
// is pressed this tick.
int32_t KEYVAL_ARROWSET_UP(const ARROWSET& arr);
int32_t KEYVAL_ARROWSET_RIGHT(const ARROWSET& arr);
int32_t KEYVAL_ARROWSET_DOWN(const ARROWSET& arr);
int32_t KEYVAL_ARROWSET_LEFT(const ARROWSET& arr);
int32_t KEYVAL_ARROWSET_CONFIRM(const ARROWSET& arr);
int32_t KEYVAL_ARROWSET_CANCEL(const ARROWSET& arr);
// Player 0 is the general data's "gamepad", players 1 to 3
// "/multiplayer_gamepads/player[n]" (made when missing); others, or no node,
// the default (logged).
ARROWSET ARROWSET_FOR_MULTIPLAYER_GAMEPAD(int32_t player);
// The mapping node's "UP", "RIGHT", "DOWN", "LEFT", "A" (confirm), "B" and "X"
// (cancels); the keyboard's extra confirms are dropped.
ARROWSET ARROWSET_FROM_RELOAD(RELOAD::NODE* gamepad);

// The chosen colour index; start_color when cancelled.
int32_t COLOR_BROWSER_256(int32_t start_color);

// A string typed with a direction pad and two buttons; max_length -1 is
// unlimited. multi_player -1 takes the keyboard's arrow set, 0..3 that
// player's gamepad. A quit request ends it with what was typed so far.
std::string GAMEPAD_VIRTUAL_KEYBOARD(const std::string& default_str, int32_t max_length = -1,
                                     int32_t multi_player = -1);
std::string GAMEPAD_VIRTUAL_KEYBOARD(const ARROWSET& arr, const std::string& default_str,
                                     int32_t max_length);

// Shows caption with pulsing dots until exit_condition gives YES (YES) or
// timeout_seconds have passed (NO). A condition met at once draws nothing.
using SpinnerConditionFn = int32_t (*)();
int32_t PROGRESS_SPINNER(SpinnerConditionFn exit_condition, const std::string& caption,
                         double timeout_seconds);
