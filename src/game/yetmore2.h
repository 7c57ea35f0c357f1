// How the program ends, and the window state a game keeps. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The one way out: logs "Cleaning up and terminating <code>", fades to UI
// colour 46 when asked, stops scripts and music, deletes TMPDIR, restores the
// screen mode, logs "End." and exits. Only exit code 0 closes the debug log;
// a failed run's log stays as it was. Filled into error_hooks.exitprogram.
[[noreturn]] void EXITPROGRAM(bool need_fade_out, int32_t errorout);
// Writes a loaded game's window state (SAVE_GAME_CONFIG), then EXITPROGRAM
// with exit code 0. What closing the window leads to, from any loop.
[[noreturn]] void EXIT_GRACEFULLY(bool need_fade_out);

// When the player toggled full screen during the game and the backend can
// tell the state: "gfx.fullscreen" (YES full screen, NO windowed) into
// GAM.FULLSCREEN_CONFIG_FILE, after the log line "write <file> : gfx.fullscreen = <state>".
void SAVE_GAME_CONFIG();

// Tick length in milliseconds (55 until a game sets it).
extern double SPEEDCONTROL;

// The loaded game's resolution (gen 194 x 195; nothing at all when either is
// below 10), its zoom unless one was given, and its full-screen state (shared
// with the game that started this one, or "gfx.fullscreen" of its config file,
// else its own preference) unless an option, a toggle, the editor or sharing
// decides it.
void APPLY_GAME_WINDOW_SETTINGS();
// The largest zoom at which the game fills about fraction of the desktop and
// still fits in it (20 pixels left for the frame and task bar); 2 when the
// desktop size is unknown.
int32_t AUTOMATIC_SCALE_FACTOR(double fraction);
// gen 198 held to 16..200; without vertical sync 16 and 33 become 16.666 and
// 33.333, so that they run at exactly 60 and 30 ticks a second.
void SET_SPEEDCONTROL();

// ---- Temporary folders ---------------------------------------------------------------------

// The local date and time as "yyyy-mm-dd hh:mm:ss".
std::string local_date_time();
// TMPDIR + "keepalive.tmp" holds the local "yyyy-mm-dd hh:mm:ss" of the last
// refresh. The run keeps it open and locked from the first refresh on, and
// rewrites it through that descriptor; a TMPDIR made anew gets a new file
// and lock.
void REFRESH_KEEPALIVE_FILE();

// ---- Title screen --------------------------------------------------------------------------

// The backdrop of gen 1 and the music of gen 2 until a key is pressed (true)
// or cancel (false); keys before the queued fade-in has happened count for nothing.
bool TITLESCREEN();
// The quit dialog: the leader walks left to "Yes" (GAM.QUIT := YES, a fade
// to UI colour 46) or right to "No"; past a quarter of the box width decides
// at once, past a tenth the use key does, cancel leaves.
void VERIFY_QUIT();

// Days from a keep-alive file's date (its first 10 bytes) to today.
int32_t READ_KEEPALIVE_AS_DAYS(const std::string& file);
// Days from the date in a temporary folder's name ("qelmarin" dropped, then
// yyyymmdd) to today.
int32_t GUESS_AGE_BY_TMPDIR_NAME(const std::string& name);
// At the end of every game: deletes the folders of dead runs beside TMPDIR.
// Only folders named as GET_TMPDIR names them, owned by this user and not
// links, are judged; a run that holds its keep-alive file's lock is alive;
// otherwise a keep-alive date more than 3 days old, or without one a name
// date more than 14 days old, is dead. A date that cannot be read keeps.
// Every folder judged or passed over gets its log line.
void CLEANUP_OTHER_TEMP_FILES();
