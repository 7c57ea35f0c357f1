// Engine string utilities: padding, searching, parsing, rewriting, captions,
// word wrapping and splitting, dates and durations, and the command-line words.
//
// Engine strings are std::string holding bytes in the engine's code page; one
// byte is one character. Positions count from 1 and a search that finds
// nothing gives 0. Nothing here keeps state between calls or throws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <ctime>
#include <string>
#include <vector>

// How the fill-to-width operations shorten a text that is too long.
enum CLIPDIR : int32_t {
    CLIPNONE = 0,   // never shorten
    CLIPLEFT = 1,   // drop characters at the start, keep the last ones
    CLIPRIGHT = 2,  // drop characters at the end, keep the first ones
};

// ---- Engine strings and zero-terminated text ----------------------------------
// Valid while s is unchanged; never null.
inline const char* CSTRING(const std::string& s) { return s.c_str(); }
// A copy on the general heap (length + 1 bytes): the caller releases it with free().
// A null text copies as the empty text.
char* COPY_ZSTRING(const char* z);
// Exactly len bytes from p, zero bytes included. A null p gives "".
std::string BLOB_TO_STRING(const void* p, size_t len);

// ---- Filling to a width -----------------------------------------------------------
// Only the first character of pad_char is used; an empty pad_char fills nothing.
std::string RPAD(const std::string& s, const std::string& pad_char, int32_t size, CLIPDIR clip = CLIPNONE);
std::string LPAD(const std::string& s, const std::string& pad_char, int32_t size, CLIPDIR clip = CLIPNONE);
// LPAD(RPAD(s, pad_char, pad_right, CLIPNONE), pad_char, pad_left, clip).
std::string RLPAD(const std::string& s, const std::string& pad_char, int32_t pad_right, int32_t pad_left,
                  CLIPDIR clip = CLIPNONE);

// ---- Searching and comparing ---------------------------------------------------------
// Position of the nth occurrence at or after start (matches may overlap), or 0.
int32_t INSTR_NTH(int32_t start, const std::string& s, const std::string& substring, int32_t nth);
int32_t INSTR_NTH(const std::string& s, const std::string& substring, int32_t nth);
// Length of the common prefix (case-sensitive).
int32_t LENGTH_MATCHING(const std::string& s1, const std::string& s2);
// Skips consecutive copies of tok at position idx (from 1), advancing idx past
// them, at most maxskips times (0 or less: no limit). Returns how many.
int32_t SKIP_OVER(const std::string& text, int32_t& idx, const char* tok, int32_t maxskips);
bool STARTS_WITH(const std::string& s, const std::string& prefix);
bool ENDS_WITH(const std::string& s, const std::string& suffix);

// ---- Parsing ---------------------------------------------------------------------------
// True, with the value in *ret (when ret is not null), when the whole text is a
// decimal integer in the 32-bit range; otherwise false and *ret untouched.
// Lenient parsing skips leading white space; strict refuses leading zeros.
// Trailing white space and "+" are never accepted.
bool PARSE_INT(const char* stri, int32_t* ret, bool strict = false);
inline bool PARSE_INT(const std::string& stri, int32_t* ret, bool strict = false) {
    return PARSE_INT(stri.c_str(), ret, strict);
}
int32_t STR2INT(const std::string& stri, int32_t default_value = 0, bool strict = false);
// 1 to 4 ASCII letters then a strict integer, as "tag5". The letters go to
// action as soon as there are any, even when the rest does not parse.
bool SPLIT_STR_INT(const char* z, std::string& action, int32_t* arg);
// "yes"/"true"/"on" or a non-zero integer give YES; "no"/"false"/"off" or 0 give
// NO (letter case and surrounding spaces ignored); anything else default_value.
int32_t STR2BOOL(const std::string& q, int32_t default_value);

// ---- Rewriting ----------------------------------------------------------------------------
// Gives the replacement for one matched text (as written in the buffer).
using ReplaceFunc = std::string (*)(const std::string& matched, void* arg);
// Replace occurrences in buffer, scanning on after each inserted text so a
// replacement never matches itself. A negative maxtimes means no limit.
// Returns how many were replaced.
int32_t REPLACESTR(std::string& buffer, const std::string& replacewhat, const std::string& withwhat,
                   int32_t maxtimes = -1, bool caseinsensitive = false);
int32_t REPLACESTR(std::string& buffer, const std::string& replacewhat, ReplaceFunc replacefunc, void* arg,
                   int32_t maxtimes = -1, bool caseinsensitive = false);
// Every "\r\n" and "\n" becomes newline; a lone "\r" stays.
std::string NORMALIZE_NEWLINES(const std::string& buffer, const std::string& newline = "\n");
std::string EXCLUDE(const std::string& s, const std::string& x);
std::string EXCLUSIVE(const std::string& s, const std::string& x);
// A backslash before every character that occurs in chars.
std::string ESCAPE_STRING(const std::string& s, const std::string& chars);
// First character upper-cased, the rest lower-cased (ASCII letters only).
std::string TITLECASE(const std::string& word);
// Every byte b becomes (b + o) mod 256.
std::string ROTASCII(const std::string& s, int32_t o);
// ASCII letters only: the engine's code page has no locale here.
std::string LCASE_ASCII(const std::string& s);
// Without its leading and trailing spaces (other blanks stay).
std::string TRIM_SPACES(const std::string& s);

// ---- Captions ------------------------------------------------------------------------------
// Numbers are written as an optional minus sign and digits.
std::string ZERO_DEFAULT(int32_t n, const std::string& default_caption);
std::string DEFAULTINT(int32_t n, const std::string& default_caption, int32_t default_value);
std::string BLANK_DEFAULT(const std::string& s, const std::string& blankcaption);
std::string SIGN_STRING(int32_t n, const std::string& neg_str, const std::string& zero_str,
                        const std::string& pos_str);
// A caption array's first element has index lbound (0 unless the array says otherwise).
std::string CAPTION_OR_INT(std::span<const std::string> captions, int32_t n, int32_t lbound = 0);
// The caption, or "Invalid " + description + " " + index when out of bounds.
std::string SAFE_CAPTION(std::span<const std::string> caption_array, int32_t index,
                         const std::string& description, int32_t lbound = 0);
std::string SAFE_CAPTIONZ(std::span<const char* const> caption_array, int32_t index,
                          const std::string& description, int32_t lbound = 0);

// ---- Text layout ------------------------------------------------------------------------------
// Lines of at most wid characters joined by sep; breaks at a space in the last
// half of the width, else cuts hard. A text no longer than wid comes back as is.
std::string WORDWRAP(const std::string& z, int32_t wid, const std::string& sep = "\n");
// ret becomes the pieces between the separators (one more than there are
// separators; only sep's first character counts as the separator's width).
void SPLIT(const std::string& in, std::vector<std::string>& ret, const std::string& sep = "\n");
// For lines made from text by SPLIT or WORDWRAP, the offset (from 0) at which
// each begins. Lines that do not fit the text are reported through showbug.
void SPLIT_LINE_POSITIONS(const std::string& text, const std::vector<std::string>& lines,
                          std::vector<int32_t>& line_starts, const std::string& sep = "\n");

// ---- Dates and durations ------------------------------------------------------------------------
// Whole days from the start of a "yyyy-mm-dd" local date to now, rounded to
// nearest (negative for a future date); 0 and a log line for a bad text.
int32_t DAYS_SINCE_DATESTR(const std::string& datestr);
// The "now" DAYS_SINCE_DATESTR counts to; tests put their own.
extern std::time_t (*datestr_clock)();
// Seconds as "4.25s", "1m15.5s" or "1h2m05s" with decimal_places decimals.
std::string FORMAT_DURATION(double length, int32_t decimal_places);

// ---- Command line -------------------------------------------------------------------------------
// Appends to cmdargs the lines of args_file (when it is not empty and names a
// readable file; empty lines included), then argv[1] .. argv[argc - 1]. Empty
// words are kept like any other.
void GET_COMMANDLINE_ARGS(std::vector<std::string>& cmdargs, const std::string& args_file, int argc,
                          const char* const* argv);
