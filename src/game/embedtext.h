// Text embed codes ("${H0}", "${V12}", ...) with live values from the
// running game or a save slot, and the printf-like formatting of script
// strings. The scanner is the menus' floor's (ui/embedcodes.h); the codes
// reach it through embedcode_hooks, which install_embed_code_hooks() fills.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

// The expansion of a code with a valid argument, from the running game.
// letter is as written (compared in upper case).
std::string STANDARD_EMBED_CODES(char letter, int32_t arg);
// The same from save slot saveslot (0-based) through the save-slot readers
// of game_service_hooks; a slot that cannot be opened leaves the code as
// written.
std::string SAVESLOT_EMBED_CODES(int32_t saveslot, char letter, int32_t arg);
// The text with its codes expanded (saveslot -1: the running game), then cut
// to its first limit characters when limit > 0.
void EMBEDTEXT(std::string& text, int32_t limit = 0, int32_t saveslot = -1);
// Formats script string RETVALS(1) with RETVALS(2 ..) of a command given
// argcount arguments; problems are script errors of level 5.
std::string SCRIPT_SPRINTF(int32_t argcount);
// The same with the current command's own argument count.
std::string SCRIPT_SPRINTF();

// Points embedcode_hooks.builtin and menu_hooks.embedtext at these, so that
// captions, the map name and slice texts expand.
void install_embed_code_hooks();
