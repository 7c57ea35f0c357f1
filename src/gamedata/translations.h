// Translations: a game's player-visible texts replaced at run time by the
// texts of a plain-text translation file, each filed under a short code (the
// text box code asks for "tb" + box and "tb" + box + "c" + choice).
//
// The file, read line by line and counted from 1 (lines trimmed of spaces;
// empty ones and those starting with "#" skipped):
//   code [ws N] | text            one line; one space after the "|" is
//                                 skipped (all of them with ws), and the text
//                                 gets N leading spaces
//   code [ws N] < [first line]    several lines, read as they stand, up to
//   ...                           the line that holds the code in any letter
//   [last line] code >            case; with ws its leading spaces become N
// Embed codes in a text are normalised ("$ { K 5 }" becomes "${K5}") and the
// character-code form "${*65}" becomes that character. Every problem is
// logged and the parse goes on. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/hashtable.h"
#include "gamedata/udts.h"

struct TRANSLATIONSTRING {
    std::string DESCRIPTION;   // loaded entries have none
    std::string ORIGINAL;      // the untranslated text (not filled by the loader)
    std::string TEXT;          // the translation
    int32_t MAXLEN = 0;        // not filled by the loader
    bool DEDUPLICATE = false;  // as the caller of ADD_TRANSLATION passed it
    int32_t SORTORDER = 0;     // entries the table held when this one was added
};

// Code (lower-case) to TRANSLATIONSTRING*, 64 buckets; the table owns its
// entries. A code added twice is kept twice and a lookup finds the first.
// Not constructed (no buckets) until the first INIT_TRANSLATIONS.
extern STRHASHTABLE TRANSLATIONS;

// Makes TRANSLATIONS empty, freeing the entries it held.
void INIT_TRANSLATIONS();
// INIT_TRANSLATIONS, then parses the file; one that does not open leaves the
// table empty, without a message.
void LOAD_TRANSLATIONS(const std::string& filename);
// Adds an entry under code (lower-cased).
void ADD_TRANSLATION(const std::string& code, const std::string& text,
                     const std::string& description, bool deduplicate);
// The entry for code, or null when the table was never made, the code is
// absent or its text is empty. The table keeps the entry.
const TRANSLATIONSTRING* GET_TRANSLATION(const std::string& code);
// The translation of code when there is one, else untranslated; logs every
// lookup.
std::string TRANSLATE(const std::string& untranslated, const std::string& code);
// The box's lines become the text word-wrapped at 38 characters and split at
// its line breaks, however many lines that makes.
void TEXTBOX_TRANSLATION_TO_LINES(TEXTBOX& box, const std::string& text);

// The scanning pattern for a code template: "#" becomes "%d", "X" becomes
// "%9[^ }0-9-]" and "%n" is appended; "$ { X # }" gives
// "$ { %9[^ }0-9-] %d }%n".
std::string TRANSLATION_PRODUCE_SCAN_TEMPLATE(const std::string& code_template);
// The text with each embed code that matches the pattern (as sscanf reads
// such a pattern: a space matches any white space, "%N[set]" 1 to N
// characters of the set, "%d" a decimal number) rewritten: type charcode_tag
// with a number 1..255 becomes that character; any other type becomes
// "${" type number "}". A character code outside 1..255, or a number outside
// the 32-bit range, leaves the code as written (the former with a log line).
std::string UNESCAPE_STR_FOR_WEB_TRANSLATION(const std::string& text, const std::string& pattern,
                                             const std::string& charcode_tag);
// From position pos (from 1, updated): past every consecutive copy of token,
// then past all spaces when indent_width is not 0, else past at most one.
void SKIP_TO_TRANSLATION_START(const std::string& line, int32_t& pos, const std::string& token,
                               int32_t indent_width);
// Frees one entry; null is ignored. The table's value deleter.
void TRANSLATIONSTRING_DELETE(void* entry);
