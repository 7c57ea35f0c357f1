// How the program ends, and the window state a game keeps. Main thread only.
#pragma once

#include <cstdint>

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
