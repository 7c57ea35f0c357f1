// What the bytes of engine text mean, and conversions to and from the outside
// world's encodings: UTF-8 (the clipboard, the backends' text input), UTF-16
// wide text, and code pages. Also the filters that make engine text safe to
// show or store, and the names of keyboard scancodes.
//
// Two byte mappings are in use and differ only in 128..159: the engine's code
// page (Windows-1252) for the wide-text conversions, and Latin-1 (byte b is
// U+00b) for the UTF-8 conversions. A character the target cannot hold becomes
// "?" (the code-page conversions) or U+FFFD (into UTF-16 and UTF-8 from bytes
// that are not text).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

// The code page number of engine text.
extern int32_t QELCodePage;

// The code pages this system converts: the engine's own, Latin-1 and UTF-8.
constexpr int32_t CP_WINDOWS_1252 = 1252;
constexpr int32_t CP_LATIN1 = 28591;
constexpr int32_t CP_UTF8_TEXT = 65001;

// ---- Code pages ----------------------------------------------------------------------
// An unknown code page converts to the empty text. Into UTF-8, surrogate pairs
// are joined and lone surrogates become U+FFFD; from UTF-8, malformed bytes
// become U+FFFD and characters above U+FFFF become surrogate pairs.
std::string WstringToMBstring(std::u16string_view wide, int32_t codepage);
std::u16string MBstringToWstring(std::string_view text, int32_t codepage);
// The same with QELCodePage.
std::u16string QELToWstring(const std::string& text);
std::string WstringToQEL(std::u16string_view wide);

// ---- UTF-8 and engine text ---------------------------------------------------------------
// Composes a letter and a following combining mark where Latin-1 has the
// composed letter. Malformed UTF-8 is logged and passed through unchanged, and
// a text that validates but cannot be decoded gives "[CORRUPTED]".
std::string UTF8_TO_LATIN1(const std::string& text);
// Each byte b becomes the UTF-8 encoding of U+00b.
std::string LATIN1_TO_UTF8(const std::string& text);

// ---- Low-level UTF-8 (zero-terminated byte texts) -------------------------------------------
// Characters in text; 0 for null or empty; -1 when the text ends inside a
// sequence; -2 - k when character k (from 0) is malformed. Only well-formed
// UTF-8 passes: no overlong forms, surrogates, values above U+10FFFF, stray
// continuation bytes.
int32_t utf8_length(const char* text);
// Validates first; nullopt for malformed text. One UTF-16 unit per character
// ("?" above U+FFFF). *length, when given, receives the number of characters.
std::optional<std::u16string> utf8_decode(const char* text, int32_t* length);
// Bytes needed for a code point: 1..4, or 0 above U+10FFFF (or negative).
int32_t utf8_charlen(int32_t codepoint);
// Writes the 1..4 bytes of codepoint to dest (room for 4) and returns how many;
// 0 and nothing written above U+10FFFF. Surrogates are not refused.
int32_t utf8_encode_char(char* dest, int32_t codepoint);
// Encodes each unit on its own (a surrogate pair becomes two 3-byte sequences).
// *length, when given, receives the size including a terminator.
std::string utf8_encode(const char16_t* units, int32_t count, int32_t* length);
// For valid UTF-8: the byte offset of character n (from 0), the text's length
// for n equal to its character count, -1 for n outside that range.
int32_t utf8_offset(const char* text, int32_t n);
// For valid UTF-8: how many characters start before byte offset.
int32_t utf8_charnum(const char* text, int32_t offset);

// One entry of the composition table: base, combining mark, composed character.
struct ComposeEntry {
    uint16_t base;
    uint16_t mark;
    uint16_t composed;
};
// Sorted by base, then mark: every character U+0080..U+04FF whose canonical
// decomposition is one base character and one combining mark.
extern const std::span<const ComposeEntry> compose_table;

// Converts zero-terminated UTF-16 to Latin-1 bytes, composing a character and
// a following mark where the table has the pair; anything above 255 becomes "?".
// Writes at most outsize - 1 bytes and a terminator; returns the bytes before it.
int32_t wstring_to_latin1(const char16_t* input, char* output, int32_t outsize);
// The same composition pass writing UTF-16 units, so composed characters keep
// their full value.
int32_t partially_normalise_unicode(const char16_t* input, char16_t* output, int32_t outsize);

// ---- Filters and names ------------------------------------------------------------------------
// Bytes 127..160 become "?", for showing a file name to the user.
std::string DECODE_FILENAME(const std::string& filename);
// Keeps bytes 32..126, writes bytes 134 and 169 as "(C)", drops the rest.
std::string SPECIAL_CHAR_SANITIZE(const std::string& s);
// The name of an engine scancode, or "scancode" + k where there is none.
std::string SCANCODENAME(int32_t k);
