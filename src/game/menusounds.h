// The menus' shared sound rule: the cursor sound for a list's keys. The
// sounds themselves play through MENUSOUND (game/gameseams.h). Main thread only.
#pragma once

#include <cstdint>

// Plays gen's cursor sound when deckey, inckey (scancodes or control codes),
// Page Up, Page Down, Home or End is pressed or repeating this tick.
void USEMENUSOUNDS(int32_t deckey = -2, int32_t inckey = -3);
