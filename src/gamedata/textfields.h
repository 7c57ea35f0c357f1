// The values of the older text lumps and headers (the compiled-scripts header,
// the song names of ".sng"), read as the original editor's line input read
// them: a value ends at a comma or the line's end; one starting (after
// blanks) with a double quote runs to the closing quote, commas included;
// blanks around an unquoted value are dropped. A comma that ends a line
// starts no empty value, and a blank line holds none.
#pragma once

#include <string>
#include <vector>

// Appends the values of one line (without its line break) to values.
void APPEND_TEXT_FIELDS(const std::string& line, std::vector<std::string>& values);
