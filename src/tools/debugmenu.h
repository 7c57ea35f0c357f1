// The map mode's debug actions: one table walked by the debug keys each tick
// and by the debug menu. The debug keys are map mode's CHECK_DEBUG_KEYS
// (game/gameseams.h), which install_debug_menu_hooks fills with a key-mode
// walk of this table. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "game/debugmenudef.h"

// Walks the table once in its fixed order; each row whose condition holds
// asks dbg.DEF and, on YES, runs its action before the next row is tested.
void DEBUG_MENU_FUNCTIONS(DEBUGMENUDEF& dbg);
// The "Debug Menu": the captions of every row that exists now; the one
// picked runs. The script command opens it even with the debug keys off.
void DEBUG_MENU();

// The row index chosen last, the menu's cursor next time (for the run).
int32_t debug_menu_default();
void set_debug_menu_default(int32_t n);

// The tick-length message: the value as a double of up to 16 significant
// digits and no trailing point, then "ms/frame".
std::string tick_length_message(double ms);

void install_debug_menu_hooks();
