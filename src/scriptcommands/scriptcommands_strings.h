// The script string commands: editing the 100 script strings PLOTSTR as byte
// strings (1-based positions), numbers to text and back, formatting,
// comparing and searching, placing and colouring a string for the screen,
// and script traces in the debug log. String ids are checked first (level 4
// unless a command says otherwise); a bad position, code or bit does nothing
// without a report. Main thread only.
#pragma once

#include <cstdint>

// The widest pad appendnumber makes: a script's width is data, and a
// billion-character pad would ask for a gigabyte.
constexpr int32_t APPENDNUMBER_MAX_WIDTH = 1000;

// Puts the family's bodies into the command table.
void register_string_commands();
