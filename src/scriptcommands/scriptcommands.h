// The script commands' floor: the frame every built-in command runs in.
//
// The interpreter evaluates a command call's arguments into RETVALS, points
// CURCMD at the call's node and calls SCRIPT_FUNCTIONS with the id. Dispatch
// is one unsigned bounds test and one indirect call through
// SCRIPT_COMMAND_TABLE, 683 bodies for the ids 0 to 682. Every entry starts
// as the default body (the level-7 "Unsupported script command" report); each
// family of commands puts its own bodies in from its own module through
// REGISTER_SCRIPT_COMMANDS, so an id whose family is not built yet reports
// itself unsupported. A body receives the id it runs for, so that the pairs of
// ids that share one body can tell them apart.
//
// The conventions of every body: arguments are read from RETVALS (argument 0
// first; only the first CURCMD->ARGC belong to the call, GET_OPTIONAL_ARG
// reads the ones older scripts may omit); SCRIPTRET is 0 when the body starts
// and is the result unless the body starts a wait; truth values are 1 and 0;
// every problem goes to SCRIPTERR with the command's name in front and never
// stops the script by itself; after a failed check the body does nothing more.
// A body that must wait calls SCRIPT_START_WAITING as its last act, and
// PROCESS_WAIT_CONDITIONS (once a tick, for the top instance) ends the wait.
//
// The commands of this module are the waits and the ends of play (ids 0 to
// 4, 9, 42, 59, 73, 244 and 438). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "script/scripting.h"

// ---- Dispatch ------------------------------------------------------------------------------
constexpr int32_t LAST_SCRIPT_COMMAND = 682;
constexpr int32_t SCRIPT_COMMAND_COUNT = LAST_SCRIPT_COMMAND + 1;

// A command body is the interpreter's ScriptCommandBody (script/scripting.h):
// void(int32_t cmdid), cmdid being the id it was called for.

// The jump table, indexed by command id. Filled by the families' registrations;
// every other entry is SCRIPT_COMMAND_DEFAULT.
extern std::array<ScriptCommandBody, SCRIPT_COMMAND_COUNT> SCRIPT_COMMAND_TABLE;

// Runs command cmdid: SCRIPTRET := 0, then the id's body, or the default body
// for an id outside 0..682 (negative ids included). The interpreter does the
// same through the table itself (interpreter_hooks.script_functions).
void SCRIPT_FUNCTIONS(int32_t cmdid);
// The body of the unsupported ids: SCRIPTERR level 7 "Unsupported script
// command " + id + " " + COMMANDNAME(id) + ". Try downloading the latest
// version of the QELMARIN."; nothing else.
void SCRIPT_COMMAND_DEFAULT(int32_t cmdid);

// The commands whose bodies are plain reads of the game's state into SCRIPTRET:
// no argument, no report, no wait, no script started, nothing of the
// interpreter looked at. Installed as interpreter_hooks.script_function_pure,
// so that compiled scripts call them without first writing out where they
// stand. Opt-in, one id at a time: a command that waits, reports or reads an
// instance, a frame or the current command never joins it.
extern const std::array<int32_t, 14> PURE_SCRIPT_COMMANDS;
// Entry id true for the ids of PURE_SCRIPT_COMMANDS.
extern const std::array<bool, SCRIPT_COMMAND_COUNT> SCRIPT_COMMAND_PURE;

// ---- Registration --------------------------------------------------------------------------
struct ScriptCommandEntry {
    int32_t id;
    ScriptCommandBody body;
};
// Puts a family's bodies in the table under the family's name. An id outside
// 0..682 or one that another registration holds already is an engine bug
// (reported with showbug; the first registration stays). Registering the same
// family again, with the same bodies, changes nothing.
void REGISTER_SCRIPT_COMMANDS(const char* family, std::span<const ScriptCommandEntry> entries);
// The family that registered id, or null for an id running the default body.
const char* SCRIPT_COMMAND_FAMILY(int32_t id);

// The profiler's clocks stop around a modal screen a command opens (a fade, a
// menu), as around the interpreter's own dialogs: through interpreter_hooks,
// only while SCRIPTPROFILING.
void stop_fibre_timing();
void start_fibre_timing();

// ---- Waiting -------------------------------------------------------------------------------
// The wait processor (interpreter_hooks.process_wait_conditions): for the top
// instance, counts a tick wait down, or tests the condition of the command
// whose id is its CURVALUE and ends the wait with the command's result. An id
// with no condition ends at once after level 8 "illegal wait substate " + id.
void PROCESS_WAIT_CONDITIONS();

// ---- Keys ----------------------------------------------------------------------------------
// The key state for scripts (bit 0 down, bit 1 pressed or repeated this tick,
// bit 2 really pressed this tick) of key -8..163; joynum picks the joystick
// for 128..163. Unless preference bit 24, a key's twin on the numeric pad (or
// off it) adds its state; unless bit 47, so does the control the key drives.
// Another key: level 4 "<command>: invalid scancode keyval(" + key + ")", 0.
int32_t SCRIPT_KEYVAL(int32_t key, int32_t joynum = 0);

// The map's key-press script, queued once a tick while a key is held (the
// spine calls it while the menus allow gameplay); not while the top script
// waits in waitforkey. In a namespace because game/'s seam of the same name
// calls it.
namespace scriptcommands {
void TRIGGER_ONKEYPRESS_SCRIPT();
}  // namespace scriptcommands

// ---- Start-up ------------------------------------------------------------------------------
// Registers every family's commands and fills what the lower floors ask of
// this one: interpreter_hooks' command table (script_functions,
// script_function_count, unsupported_script_command, the pure commands) and
// .process_wait_conditions,
// game_service_hooks' key-press script, menu handles, save slots and script
// strings, and mapscreen_hooks.valid_plotslice. The main program calls it
// after install_game_hooks(); calling it again changes nothing.
void install_script_command_hooks();
