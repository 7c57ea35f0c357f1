// Text embed codes: a name written between "${" and "}" in an author's text
// (a text-box line, a menu caption, a slice text) is replaced when the text is
// shown. The scanner and the callback that screens give it live here, below
// the menus that use them; the engine's built-in replacements of the
// one-letter codes ("${H3}", "${V12}", ...) come from map mode through
// embedcode_hooks. Main thread only.
#pragma once

#include <cstdint>
#include <string>

// Called for every code found, with the text between the braces and the
// replacement so far (the built-in one, or the code as written with its
// braces); it may overwrite the replacement. The three arguments are the
// caller's, passed through.
using EmbedCodeCallback = void (*)(const std::string& code, std::string& insert, void* arg0,
                                   void* arg1, void* arg2);

struct EmbedCodeHooks {
    // The built-in replacement of a code of one letter (as written) and a
    // non-negative number, from the running game for a negative saveslot,
    // else from that save slot. Null: the code stays as written.
    void (*builtin)(char letter, int32_t arg, int32_t saveslot, std::string& insert) = nullptr;
};
extern EmbedCodeHooks embedcode_hooks;

// The text with every code replaced, left to right: the built-in replacement
// when the code is a letter and a valid number (decimal, leading blanks
// allowed, and "0"s only when it is 0), then the callback's. A replacement is
// never scanned again; a code nobody replaces stays as written. A code holds
// at least two characters: "}" is looked for from the second one on.
std::string EMBED_TEXT_CODES(const std::string& text, int32_t saveslot,
                             EmbedCodeCallback callback = nullptr, void* arg0 = nullptr,
                             void* arg1 = nullptr, void* arg2 = nullptr);
