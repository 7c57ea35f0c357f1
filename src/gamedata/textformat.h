// Small text builders for what the widgets, tools and game-data code show:
// colour markup, durations, texts cut to a pixel width and the backslash
// escapes of text files. None keeps state; all return new strings. Widths are
// measured in font 0 with markup and newlines counted (graphics/text.h).
#pragma once

#include <cstdint>
#include <string>

// "${K" + col + "}" + what + "${K-1}". col -1 is the blinking highlight: the
// palette index of UI colour 3 ("Selected") or 4 ("Selected (Flash)") by GLOBAL_TOG.
std::string HILITE(const std::string& what, int32_t col = -1);

// The pattern with %s total seconds, %S seconds 00-59, %m total minutes, %M
// minutes 00-59, %h hours, %H hours with two digits, %% a "%". Any other byte
// after "%" is dropped with it. Division truncates toward zero.
std::string SECONDS2STR(int32_t sec, const std::string& f);

// text when it fits in wide pixels, else its longest beginning that fits in
// wide less the width of "...", followed by "...".
std::string SHORTEN_TO_RIGHT(const std::string& text, int32_t wide);

// For writing text files: backslash, newline, carriage return and tab become
// "\\", "\n", "\r" and "\t"; every other byte below 32 or outside the current
// font's printable range (127-160 for a Latin-1 font, 127-255 for an ASCII
// one; CURRENT_FONT's type) becomes a backslash and three decimal digits.
std::string ESCAPE_NONPRINTABLE_ASCII(const std::string& istr);

// The inverse, for a line read from a text file: "\\", "\n", "\r", "\t" and
// "\" + three digits up to 255 become their characters, a tab becomes spaces
// to the next multiple of 4, and a backslash before anything else stays as
// written. Bogus codes are shown with VISIBLE_DEBUG, each message starting
// with context. When show_warnings is set and the text holds characters the
// font cannot show, that is shown too; holding the cancel control while it is
// dismissed clears show_warnings, so the caller stops warning for the file.
std::string DECODE_BACKSLASH_CODES(const std::string& s, const std::string& context,
                                   bool& show_warnings);
