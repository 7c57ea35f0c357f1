// Small text builders for what the widgets, tools and game-data code show:
// colour markup, durations, texts cut to a pixel width, yes/no words, tag
// conditions, numbers, the backslash escapes of text files, identifier
// clean-up and word-boundary search. Apart from the percentage grabber's
// remembered text (EDITING_PERCENT), none keeps state; all return new
// strings. Widths are measured in font 0 with markup and newlines counted
// (graphics/text.h).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/numbers.h"

// ---- Markup -------------------------------------------------------------------------------
// "${K" + col + "}" + text + "${K-1}"; an empty text gives only the opening tag,
// so the colour stays switched.
std::string FGTAG(int32_t col, const std::string& text);
// The same with the background tags "${KB" + col + "}" and "${KB-1}".
std::string BGTAG(int32_t col, const std::string& text);
// "${K" + col + "}" + what + "${K-1}". col -1 is the blinking highlight: the
// palette index of UI colour 3 ("Selected") or 4 ("Selected (Flash)") by GLOBAL_TOG.
std::string HILITE(const std::string& what, int32_t col = -1);
// Backquotes alternately open and close a colour tag (col -1 as for HILITE) and
// disappear; an odd count leaves the colour switched at the end.
std::string TICKLITE(const std::string& what, int32_t col = -1);

// The pattern with %s total seconds, %S seconds 00-59, %m total minutes, %M
// minutes 00-59, %h hours, %H hours with two digits, %% a "%". Any other byte
// after "%" is dropped with it. Division truncates toward zero.
std::string SECONDS2STR(int32_t sec, const std::string& f);

// text when it fits in wide pixels, else its longest beginning that fits in
// wide less the width of "...", followed by "...".
std::string SHORTEN_TO_RIGHT(const std::string& text, int32_t wide);
// text when it fits, else "..." followed by as many of its last characters as
// SHORTEN_TO_RIGHT would keep of its first.
std::string SHORTEN_TO_LEFT(const std::string& text, int32_t wide);

// ---- Words --------------------------------------------------------------------------------
// "OFF" for a negative tag number (a test for the tag being off), else "ON".
std::string ONOROFF(int32_t n);
std::string YESORNO(int32_t n, const std::string& yes_cap = "YES",
                    const std::string& no_cap = "NO");
// zerocap for tag 0, "NEVER" for 1, "ALWAYS" for -1, else "IF TAG 5=ON (name)"
// with the tag's name (LOAD_TAG_NAME), cut so that the whole fits in maxwidth.
std::string DESCRIBE_TAG_CONDITION(int32_t tag, const std::string& zerocap, int32_t maxwidth);

// ---- Numbers ------------------------------------------------------------------------------
// About sigfigs significant figures: fixed notation without trailing zeros
// ("3.14", "2", "123456") down to 4 places left of the last figure, the
// printf general format ("%.3g") for larger numbers, zero and non-finite ones.
std::string FORMAT_FLOAT(double value, int32_t sigfigs);
// FORMAT_FLOAT(value * 100, sigfigs) + "%"; but for the variable the
// percentage grabber is editing (EDITING_PERCENT) the text being typed,
// exactly. A value that is no variable (a temporary) is never the one edited,
// so these two serve for plain values too.
std::string FORMAT_PERCENT(const double& value, int32_t sigfigs);
std::string FORMAT_PERCENT(const float& value, int32_t sigfigs);

// The percentage grabber's state, written only by it (and cleared by the
// menus' RESET_MENU_EDIT_STATE): the address of the percentage variable whose
// typed text is remembered (a double, or a float for the single-precision
// grabber; compared by address only, never read through), null for none; and
// that text as last shown, ending in "%".
extern const void* EDITING_PERCENT;
extern std::string EDITING_PERCENT_REPR;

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
// s with every byte below 32 or outside the current font's printable range
// replaced by replacement (dropped when it is empty).
std::string REMOVE_NONPRINTABLE_ASCII(const std::string& s, const std::string& replacement = "");
// Removes the punctuation "`!@#$%^&*()-+=[]{}\|<>,.;/\"" (and the space unless
// allow_whitespace), then the nonprintable bytes. Letters, digits and "_:?~'"
// stay.
std::string SANITIZE_SCRIPT_IDENTIFIER(const std::string& ident, bool allow_whitespace);

// ---- Search -------------------------------------------------------------------------------
// The 1-based position of the first word start (an ASCII letter or digit not
// after one) where haystack continues with needle but not with excludeword
// (unless excludeword is empty or needle itself begins with it); 0 for none.
// Case-sensitive. An empty needle matches at the first word start.
int32_t FIND_ON_WORD_BOUNDARY_EXCLUDING(const std::string& haystack, const std::string& needle,
                                        const std::string& excludeword);
int32_t FIND_ON_WORD_BOUNDARY(const std::string& haystack, const std::string& needle);

// ---- Geometry -----------------------------------------------------------------------------
// {x, y, width, height} of s in font 0, unwrapped, markup and newlines counted.
RECTTYPE STR_RECT(const std::string& s, int32_t x, int32_t y);
