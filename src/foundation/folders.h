// Where the program's own folders are, and where it finds the data files that
// come with the engine (as opposed to a game's files).
//
// On this system: settings under $XDG_CONFIG_HOME (else ~/.config), home and
// documents from $HOME, the program folder from the running program file.
// Environment variables are read at the moment of use; unset or empty ones
// are skipped. Folders are returned without a trailing separator unless noted.
#pragma once

#include <string>

// Set by the main program at start-up, in this order, after ORIG_DIR and APP_DIR.
extern std::string SETTINGS_DIR;   // GET_SETTINGS_DIR()
extern std::string DOCUMENTS_DIR;  // GET_DOCUMENTS_DIR()
extern std::string TMPDIR;         // GET_TMPDIR(), ending in "/"

// The folder of the running program file.
std::string program_dir();

// The settings folder: $XDG_CONFIG_HOME/QELMARIN (made with its missing
// parents), else $HOME/.config/QELMARIN when HOME names a folder (only
// ".config" and "QELMARIN" are made in it), else program folder +
// "/QELMARIN-settings". Without create only the path is worked out (a run
// that only prints its help or version leaves nothing behind); a failure to
// make a folder is only logged.
std::string GET_SETTINGS_DIR(bool create = true);
// $HOME, possibly empty.
std::string GET_HOME_DIR();
// The first writable of: the documents folder, home + "/Desktop", the current
// folder; else the program folder (not tested). Without a home folder the
// documents folder is "", which stands for the current folder and comes back
// as "" when that is writable.
std::string GET_DOCUMENTS_DIR();
// The "qelhelp" folder that holds helpfile (or exists, for an empty name): the
// documents copy wins over the program's own, which is the fallback anyway.
std::string GET_HELP_DIR(const std::string& helpfile);
bool HELP_DIR_HELPER(const std::string& dir, const std::string& helpfile);

// The path of an engine data file (folder), or "". Tried in order: the name
// itself, "data/" + name, program folder + "/" + name, program folder +
// "/data/" + name; only an entry of exactly that kind counts. error_if_missing
// shows the not-installed-properly error when nothing is found.
std::string FINDDATAFILE(const std::string& filename, bool error_if_missing = true);
std::string FINDDATADIR(const std::string& dirname, bool error_if_missing = true);
// The engine's "data" folder: the program's, else "data" in the current
// folder, made there when missing; "" when it cannot be made.
std::string GET_DATA_DIR();
// The path of an asset relative to GET_DATA_DIR(), with "/" separators, or ""
// after a notice when it lies outside.
std::string FILENAME_RELATIVE_TO_DATADIR(const std::string& filename);
// The current game's title, or default_name when it has none.
std::string GETDISPLAYNAME(const std::string& default_name);

// ---- Seams to higher subsystems ---------------------------------------------
struct FoldersHooks {
    // Game data's LOAD_GAMENAME: the title in the working folder's "browse.txt"
    // for an empty file name. Until installed there is no title.
    std::string (*load_gamename)(const std::string& filename) = nullptr;
};
extern FoldersHooks folders_hooks;
