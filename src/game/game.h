// The player's spine: the process start, the choice and preparation of the
// game, and the player's own command-line options. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/os_posix.h"
#include "game/game_udts.h"

// ---- Process-wide state ------------------------------------------------------------------

extern std::string APP_DIR;   // the program's folder, with "/"
extern std::string PREFSDIR;  // SETTINGS_DIR + "/" + the game's id
extern bool RUNNING_AS_SLAVE;  // the "slave" option opened the editor channel
extern IPCChannel MASTER_CHANNEL;
// The game's lumps are used where they lie: under the editor, and for a game
// folder between its choice and its copy into "playing.tmp".
extern bool USEPREUNLUMP;
extern std::vector<std::string> MODIFIED_LUMPS;
extern bool AUTOTESTMODE;
extern bool ALWAYS_ENABLE_DEBUG_KEYS;
extern int32_t AUTOSNAP;  // ticks between checkpoint screenshots; 0 never

// ---- Options -------------------------------------------------------------------------------

// The player's link of the option chain: "errlvl", "autotest", "scriptlog",
// "debugkeys", "autosnap" and "slave". The words used: 0 (not ours), 1 or 2.
// A "slave" channel that cannot be opened ends the program with exit code 1.
int32_t GAME_SETOPTION(const std::string& opt, const std::string& arg);

// ---- Choosing the game ---------------------------------------------------------------------

// A file whose name ends in ".rpg" (any case).
bool IS_RPG(const std::string& path);
// A folder holding "archinym.lmp", whatever its name.
bool IS_RPGDIR(const std::string& path);
// Makes path the game (SOURCERPG absolute, WORKINGDIR the folder itself for a
// game folder) when it is one; false and nothing changed otherwise.
bool SELECT_RPG_OR_RPGDIR(const std::string& path);
// where + "/" + gamename + ".rpg", then the same + ".rpgdir".
bool SEEK_RPG_OR_RPGDIR_AND_SELECT_IT(const std::string& where, const std::string& gamename);

// The game start's choice: under the editor its handshake; otherwise a fresh
// "playing.tmp" in TMPDIR, then the game queued by the previous game, the
// first game among args (folders before it become the browser's start, other
// words are reported), a game named like the program beside it, or the file
// browser, whose cancel ends the program with exit code 0.
void CHOOSE_GAME(const std::vector<std::string>& args);

// ---- Screenshots for automated tests -------------------------------------------------------

// The visible page as "checkpoint" + the last five digits of a per-process
// counter (from 0) + ".bmp", beside ORIG_DIR.
void WRITE_CHECKPOINT();

// ---- The pages of map mode -----------------------------------------------------------------

// Map mode draws on DPAGE, then swaps the two and shows VPAGE.
extern int32_t VPAGE, DPAGE;

// ---- Starting -------------------------------------------------------------------------------

// The once-per-process start-up, up to the window and the audio: the debug
// log, the folders, the config file, the option chain over the command line
// and "qelmarin_arguments.txt". The words no option took are kept for the
// game choice (PROCESS_ARGS).
void PROCESS_START(int argc, char** argv);
extern std::vector<std::string> PROCESS_ARGS;

// The head of the per-game loop: the default look and window, the game
// choice, its settings folder and config prefix, the game's own debug log in
// its folder, the working copy, the general data, font, upgrade and compiled
// scripts, the game's window settings, its slice tree and a reset play state.
void GAME_START();
// The working copy and the general data (part of GAME_START): ".gen" through
// TMPDIR, the version test, then the lumps unpacked or copied into
// "playing.tmp" (under the editor a folder is used in place). Sets the
// archinym it returns.
std::string PREPARE_WORKING_COPY();

// ---- The loops -----------------------------------------------------------------------------

// One pass of the per-game loop after GAME_START: play-throughs until one
// leaves, then the end of the game (RESET_GAME_FINAL_CLEANUP, and the program's
// end or a fresh TMPDIR for the next pass).
void PLAY_GAME();
// The head of the play-through loop: the game's palette and tick, defaults,
// the title screen and load menu, then a new or loaded game. False when the
// loop is to be left instead (title cancelled, quit in the load menu).
bool PLAYTHROUGH_START();
enum class TickEnd { GO_ON, NEW_PLAYTHROUGH, LEAVE };
// One tick of map mode, in its fixed order.
TickEnd ONE_TICK();
// The scripts' requests of this tick, in the order text box, door, battle,
// teleport, NPC use (after INTERPRET_SCRIPTS ran the scripts).
void ACT_ON_WANTS();
bool CHECKFORDEATH();
// Ends a game: unloads it, saves its window state, cleans old temporary
// folders; then EXITPROGRAM unless a game is queued or the browser waits.
void RESET_GAME_FINAL_CLEANUP();

// Music and fade-in queued for the end of a tick.
void QUEUE_MUSIC_CHANGE(int32_t song);
void CHECK_FOR_QUEUED_MUSIC_CHANGE();
void WRAPPEDSONG(int32_t song);
void STOPSONG();
void QUEUE_FADE_IN(int32_t delay, bool script_overridable);
void CHECK_FOR_QUEUED_FADE_IN();

// The virtual gamepad (never shown on this desktop build).
void A_SCRIPT_WANTS_KEYS();
void UPDATE_VIRTUAL_GAMEPAD_DISPLAY();
bool CALC_VIRTUAL_GAMEPAD_STATE();

// ---- Script timers -------------------------------------------------------------------------

// Counts every running timer for one tick of the context (TIMERCONTEXTENUM);
// nothing while timers are suspended (gen 44 bit 11). A game-over timer
// that runs out ends the counting for this tick.
void DOTIMER(int32_t context);
// DOTIMER(TIMER_BATTLE); true while a timer that ended (SPEED below 0) has flag 1.
bool DOTIMERBATTLE();
bool SHOULD_SKIP_THIS_TIMER(int32_t context, const PLOTTIMER& timer);

// Fills the lower floors' seams with map mode's state and exit path.
void install_game_hooks();
// The members, by name ("modal_hooks.game_slice_root"), of the hooks that
// the program's installers fill at start-up and that are still null. A null
// hook silently does nothing, so a debug build reports each after start-up.
std::vector<std::string> unfilled_hooks();
