// Record fields and the small record readers: the string layouts inside game
// records, two-word floats, the length-prefixed strings of script data, the
// readers that fetch one name of a record by number straight from its lump
// (so they work without the whole definition loaded), and record-lump
// cropping. Record buffers hold one 16-bit word per element, each in the
// signed 16-bit range. Word indexes outside a buffer read as 0 and are not
// written, so a short buffer never leads outside it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "gamedata/udts.h"
#include "storage/reload.h"

// ---- Tree documents -------------------------------------------------------------
// Node readers walk a node's children once in stored order; a child they do
// not know is logged with this one line (an important one) and skipped.
void unexpected_node(const char* srcfile, int line, const char* function, RELOAD::NODE* child);
#define LOG_UNEXPECTED_NODE(function, child) unexpected_node(__FILE__, __LINE__, function, child)

// ---- Packed strings: a length word, then two characters a word, low byte first
// The length is clamped to 0..maxlen; zero bytes inside are kept.
std::string READBINSTRING(std::span<const int32_t> array, int32_t offset, int32_t maxlen);
std::string READBINSTRING(std::span<const int16_t> array, int32_t offset, int32_t maxlen);
// The field always covers whole words (an odd maxlen is rounded up) and is
// overwritten entirely: the text is cut to it and padded with zero bytes.
void WRITEBINSTRING(const std::string& savestr, std::span<int32_t> array, int32_t offset,
                    int32_t maxlen);
void WRITEBINSTRING(const std::string& savestr, std::span<int16_t> array, int32_t offset,
                    int32_t maxlen);

// ---- One character a word: the older layout of attack, enemy and item names.
// Character i (from 1) is word offset + skip + i; skip is the count of unused
// words after the length word.
// Words that hold no byte value (outside 0..255) are left out.
std::string READBADBINSTRING(std::span<const int32_t> array, int32_t offset, int32_t maxlen,
                             int32_t skip = 0);
// Characters past the text are written as 0.
void WRITEBADBINSTRING(const std::string& savestr, std::span<int32_t> array, int32_t offset,
                       int32_t maxlen, int32_t skip = 0);
// Record `index` of a file of recsize-byte records, read with LOADRECORD
// (which logs a missing file when expect_exists), and its one-character-a-word
// string; "" for a negative index or a record that cannot be read.
std::string READBADGENERICNAME(int32_t index, const std::string& filename, int32_t recsize,
                               int32_t offset, int32_t maxlen, int32_t skip,
                               bool expect_exists = true);

// ---- Script data --------------------------------------------------------------
// A 32-bit little-endian length and that many bytes, from the bytes that
// remain of the data. A length that is negative or runs past them is reported
// as corrupt script data (level 7) and gives "".
std::string READ32BITSTRING(std::span<const uint8_t> remaining);

// ---- Two-word floats: word index holds the low, index + 1 the high 16 bits
// of the IEEE 754 single, each stored sign-extended.
float DESERSINGLE(std::span<const int32_t> buf, int32_t index);
void SERSINGLE(std::span<int32_t> buf, int32_t index, float value);

// ---- Names by record number ---------------------------------------------------
// Each reads one record of the open game's lump; a missing file is logged and
// gives "", as does a record past its end.
std::string READATTACKNAME(int32_t index);       // GAME + ".dt6"
// The packed string at word 73 of the joined attack record (gamedata/attacks.h).
std::string READATTACKCAPTION(int32_t index);
std::string READENEMYNAME(int32_t index);        // GAME + ".dt1"
std::string READITEMNAME(int32_t index);         // GAME + ".itm"
std::string READITEMDESCRIPTION(int32_t index);  // GAME + ".itm"
std::string READSHOPNAME(int32_t index);         // GAME + ".sho"
// "songdata.bin": "-none-" for song -1; with prefixnum the number, a space and
// the name.
std::string GETSONGNAME(int32_t num, bool prefixnum = false);
// "sfxdata.bin".
std::string GETSFXNAME(int32_t num);

// The box's lines trimmed and joined by single spaces, as far as maxwidth
// pixels reach, then cut to maxwidth with "..." (SHORTEN_TO_RIGHT).
std::string TEXTBOX_PREVIEW_LINE(const TEXTBOX& box, int32_t maxwidth);
// Box number index loaded (gamedata/textboxes.h) and previewed; "" for 0 and
// below or beyond genLastTextBox.
std::string TEXTBOX_PREVIEW_LINE(int32_t index, int32_t maxwidth);

// Deletes every record after `index` from a lump of recsize-byte records and
// sets limit (the highest record number) to index; with flushafter the
// records index + 1 .. limit are kept as zeroed records instead. With prompt
// the user is asked twice first (ui_hooks), and any answer but "Yes, DELETE!"
// and then yes leaves the lump alone.
void CROPAFTER(int32_t index, int32_t& limit, bool flushafter, const std::string& lump,
               int32_t recsize, bool prompt = true);
