// What the modules of the interpreter floor share and nothing else needs: the
// calls through interpreter_hooks with their defaults.
#pragma once

#include <cstdint>

// The profiler's fibre clocks, only while SCRIPTPROFILING (they guard themselves).
void profiler_start_fibre_timing();
void profiler_stop_fibre_timing();
// The trigger log is on.
bool script_log_enabled();
// The debugger's mode word, DEBUG_SCRIPTS; 0 without a debugger.
int32_t& debug_scripts_word();
// BREAKPOINT(DEBUG_SCRIPTS, callspot).
void script_breakpoint(int32_t callspot);
