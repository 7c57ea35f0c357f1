// The game author's tools over running scripts, put to work: the debugger,
// the trigger log and the profiler behind the interpreter's seams, the
// "scriptlog" option, and the three debug actions the developer tools bind to
// F10, Ctrl+F10 and Ctrl+F9 and to the debug menu. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Fills interpreter_hooks' debugger, trigger-log and profiler members and the
// modal screens' way into the debugger (modal_hooks.scriptwatcher), and
// names the trigger log's file (LOG_DIR + "script_log.txt", so LOG_DIR must
// be final). Called once at start-up, after the command line.
void install_script_tool_hooks();

// The player's option "scriptlog": the trigger log is on from the start (its
// file begins when a game is loaded). The words used, as option handlers
// answer.
int32_t SCRIPT_TOOLS_SETOPTION(const std::string& opt, const std::string& arg);

// F10: DEBUG_SCRIPTS 0, 1, 2, then 0 again (3 goes to 0 too).
void cycle_script_debugger();
// Ctrl+F10: logging on starts a new file; off shows "Script logging disabled."
void toggle_script_logging();
// Ctrl+F9: on shows "Timings will be printed to g_debug.txt"; off writes the
// report, clears the counters and shows "Script timings printed to
// g_debug.txt". Outside the interpreter only (no clock is open there).
void toggle_script_profiling();
// The debug menu's captions of the last two.
std::string script_logging_menu_caption();
std::string script_profiling_menu_caption();
