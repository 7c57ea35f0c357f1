// The general data and the small game-wide tables beside it: the 500 words of
// GEN, the preference bits kept in seven of them, the fix bits of
// "fixbits.bin" (which one-time conversions this game has had), the record
// sizes of "binsize.bin", the game's short name from "archinym.lmp" and the
// rule that names the per-map lumps. Every file named here lives in
// WORKINGDIR (gamedata/opengame.h). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "gamedata/genwords.h"

// ---- The general data -------------------------------------------------------
// Stored in GAME + ".gen" as a BSAVE file of GEN_BYTES bytes: the words as
// signed 16-bit values, so only -32768..32767 survive a save. The main loop
// loads it with XBLOAD when a game opens; only the upgrader writes it back.
constexpr int32_t GEN_WORDS = 500;
constexpr int32_t GEN_BYTES = GEN_WORDS * 2;
extern std::array<int32_t, GEN_WORDS> GEN;

// ---- Preference bits --------------------------------------------------------
// Bits 0-15 live in word 101, 16-47 from word 177, 48-111 from word 222, 16
// bits a word; the seven words 101, 177, 178, 222..225 form one bit array.
constexpr int32_t PREFBIT_COUNT = 112;
// YES or NO.
int32_t PREFBIT(int32_t bitnum);
// Sets the bit for a non-zero value, clears it for 0. Only GEN in memory
// changes; nothing is saved.
void SETPREFBIT(int32_t bitnum, int32_t value);

// ---- Fix bits ---------------------------------------------------------------
// "fixbits.bin" is a plain byte string: bit n is bit n mod 8 of byte n div 8.
// A missing file or a byte past its end reads as clear.
enum FixBit : int32_t {
    fixHeroElementals = 15,  // hero elemental multipliers initialised
};
// The highest bit that can be set; setting a higher one ends the program.
constexpr int32_t MAX_FIXBIT = 30;
// YES or NO, read from the file afresh on every call.
int32_t GETFIXBIT(int32_t bitnum);
// Writes through at once, extending the file as needed. bitnum above
// MAX_FIXBIT, or a file that cannot be written, ends the program.
void SETFIXBIT(int32_t bitnum, int32_t value);

// ---- Record sizes -----------------------------------------------------------
// Entry i of "binsize.bin" is the record length in bytes with which lump i of
// the table in general.cpp is stored in this game. An entry the file does not
// reach has its DEFBINSIZE (the length before the table existed; 0 = the lump
// did not exist); this engine writes every such lump at CURBINSIZE.
constexpr int32_t BINSIZE_ENTRIES = 13;
// 0 for an entry outside the table.
int32_t DEFBINSIZE(int32_t id);
int32_t CURBINSIZE(int32_t id);
// The game's size for entry 0..12, loading the table on first use. Another id
// is reported and gives 0. Never negative and never odd: a damaged entry
// reads as its default (see LOAD_BINSIZE_CACHE).
int32_t GETBINSIZE(int32_t id);
// The last index of a word buffer that holds one record of either this
// engine's or the game's size: max(CURBINSIZE, GETBINSIZE) / 2 - 1.
int32_t DIMBINSIZE(int32_t id);
// Writes size at entry id of "binsize.bin" (created when missing; a gap before
// it reads as size 0) and into the table, without loading the rest of it.
void SETBINSIZE(int32_t id, int32_t size);
// Forgets the loaded table: a new game, a reset or a live reload must call it
// before the new sizes are used.
void CLEAR_BINSIZE_CACHE();
// Fills the table from the defaults and "binsize.bin". An entry that reads
// negative or odd cannot be a record length: it is reported and replaced by
// its default.
void LOAD_BINSIZE_CACHE();

// The table in memory and whether it holds the game's values.
extern std::array<int32_t, BINSIZE_ENTRIES> BINSIZE_CACHE;
extern bool BINSIZE_CACHE_LOADED;

// ---- Short name and lump names ----------------------------------------------
// The longest short name accepted: with an extension a lump name stays well
// inside the archive format's 50 characters.
constexpr size_t MAX_SHORT_NAME = 40;
// The game's short name, lower-cased: the first line of folder's
// "archinym.lmp". It names every lump read and written, so only a name made
// of letters, digits, "_", "-" and "." that does not start with "." and has
// at most MAX_SHORT_NAME characters is taken; any other line is logged and,
// like a missing file, the folder's only ".gen" lump gives the name. Without
// exactly one, the program ends with a message naming gamefile.
std::string READARCHINYM(const std::string& folder, const std::string& gamefile);
// Line 2 of WORKINGDIR's "archinym.lmp" (the version note of the engine that
// made it), or "".
std::string READ_ARCHINYM_VERSION();
// Maps 0-99: GAME + "." + ext + the map as two digits; from 100:
// WORKINGDIR + "/" + the map + "." + ext. A negative map is reported and
// still given a name by the first rule.
std::string MAPLUMPNAME(int32_t map, const std::string& ext);
