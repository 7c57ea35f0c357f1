// Script errors, command names and the stuck-script dialog.
//
// Every script problem reaches SCRIPTERR (gamedata/scripterr.h), which drops
// what lies at or below ERR_SUPPRESS_LVL and hands the rest to the reporter
// here (installed as error_hooks.scripterr): it logs the report with the call
// chain and, when the level is one to show, opens the script error screen,
// whose choices can silence later reports, stop the script, quit, or open the
// slice editor, the script debugger or a script reload. The names that such
// messages use come from here too: a built-in command's name by id (the
// game's "commands.bin" overrides the built-in table), the command running
// now and the chain of scripts that called the current one.
//
// The error screen and the stuck-script dialog are modal loops of 55 ms ticks
// on the drawing page, with the graphics and input state saved and reset
// around them; they stop the profiler's clock while open and put the next
// stuck-script check 1.1 s after they close. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// ---- Error sources -------------------------------------------------------------------------
// Where a report came from: the top instance's script id, node and node
// depth. The whole triple is the key, so no two places share one.
struct ERROR_SOURCE {
    int32_t ID = 0;
    int32_t PTR = 0;
    int32_t DEPTH = 0;
    bool operator==(const ERROR_SOURCE&) const = default;
};

// The sources the user chose to suppress; never cleared during the run. The
// source of a report made while no script runs ({0, 0, 0}) is never looked up.
extern std::vector<ERROR_SOURCE> IGNORELIST;
// The error screens open at once; a report made while one is open opens
// another on top (items 6 and 7 are offered only by the first).
extern int32_t RECURSIVECALL;
// A report made while this many screens are open is only logged, so that a
// report raised by drawing a screen cannot open screens without end.
constexpr int32_t MAX_NESTED_ERROR_SCREENS = 5;

// The source of a report now: the top instance's, or {0, 0, 0}.
ERROR_SOURCE CURRENT_ERROR_SOURCE();

// ---- Reporting -----------------------------------------------------------------------------
// YES for levels 6 and above, and for every level while the game's debug mode
// (genDebugMode) is on.
bool SHOULD_DISPLAY_ERROR_TO_USER(int32_t errlvl);
// The reporter behind SCRIPTERR and the interpreter's REPORTERR route: logs
// "Scripterr(level): chain: msg" and shows the error screen when the level is
// shown and the source is not suppressed. Does not return when the user
// chooses to quit.
void report_script_error(const std::string& msg, int32_t errlvl);
// The title of the error screen for a level.
std::string SCRIPTERR_TITLE(int32_t errlvl);

// The option "errlvl" (the player's own option handler asks this): sets
// ERR_SUPPRESS_LVL to the number that follows, or to 3 when none does. The
// words used: 2, 1 without a number, 0 for any other option.
int32_t ERRLVL_SETOPTION(const std::string& opt, const std::string& arg);

// ---- Names -----------------------------------------------------------------------------------
constexpr int32_t CMD_DEFAULT_NAME_COUNT = 438;
constexpr int32_t CMD_DEFAULT_NAME_FIELD = 25;
// The built-in names of command ids 0 to 437, zero-padded, "" where an id has
// none. Messages use COMMANDNAME, never this table.
extern const char CMD_DEFAULT_NAMES[CMD_DEFAULT_NAME_COUNT][CMD_DEFAULT_NAME_FIELD];

// The name of command id: the compiled scripts' "commands.bin" (in the folder
// the scripts are unpacked into) when it names the id, else the built-in
// name, else "cmd" + id. Names are cached per GAME_UNIQUE_ID.
std::string COMMANDNAME(int32_t id);
// The running command's name, or "(no command)" when no command node runs.
std::string CURRENT_COMMAND_NAME();
// The running command's name + ": ", or "" when the current node is not a
// command; outside the interpreter a bug report and "".
std::string INTERPRETER_CONTEXT_NAME();
// The scripts of the running fibre from the outermost caller to the current
// one, joined by " -> "; "(No scripts running)" when none runs. With trim, a
// chain longer than 150 characters is " ..." and its last 150.
std::string SCRIPT_CALL_CHAIN(bool trim);

// ---- The stuck-script dialog ---------------------------------------------------------------
// Offered when the user presses the interrupt keys while a script runs long:
// true when scripts were stopped or the debugger entered.
bool SCRIPT_INTERRUPT();

// Installs the reporter (error_hooks.scripterr, script_context_name,
// error_level_shown), the stuck-script dialog and the two-choice dialog
// (interpreter_hooks). The main program calls it at start-up.
void install_script_error_hooks();
