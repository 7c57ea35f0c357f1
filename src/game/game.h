// The player's spine: the process start, the choice and preparation of the
// game, and the player's own command-line options. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/os_posix.h"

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
