// The settings editors of the debug menu: the array editor, the preference
// bit editors and the mouse options editor. Each is a modal loop that
// changes the game's data in memory at once and writes no file. Main thread
// only.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "foundation/array.h"

// One element at a time of an integer array: its index, its value and its
// 16 low bits, at the game's tick length. N is the name shown ("gen").
void PATCHARRAY(std::span<int32_t> ARRAY, const std::string& N);
// The keys that flip bits 0..15 of the array editor's bit row: the main
// keyboard's 0..9, then A..F.
extern const std::array<int32_t, 16> HEXK;

// The seven general-data words that hold the 112 preference bits, in order.
using GenBits = std::array<int32_t, 7>;
void GATHER_GEN_BITS(GenBits& BITTEMP);
void SCATTER_GEN_BITS(const GenBits& BITTEMP);

void EDIT_GENERAL_BITSETS();
void EDIT_BACKCOMPAT_BITSETS();
// Runs EDITBITSET on the gathered words and writes them back however the
// editor was left.
void EDIT_GLOBAL_BITSETS(const std::vector<INTSTRPAIR>& BITS, const std::string& HELPFILE);
void EDIT_GLOBAL_BITSETS(const std::vector<std::string>& BITNAME, const std::string& HELPFILE);

// The list editor of bits counted from word WOF of ARRAY. Rows: the leave
// row (-1, captioned PREVMENU), then BITS in order; I -1 is a spacer or
// header. A caption beginning with "!" names a bit whose option is on when
// it is 0. REMEM_PT is the starting row in, the row left on out. Result: 0
// left with cancel, 1 the leave row confirmed, 2 IMMEDIATE_QUIT after the
// first change.
int32_t EDITBITSET(std::span<int32_t> ARRAY, int32_t WOF, const std::vector<INTSTRPAIR>& BITS,
                   const std::string& HELPKEY, int32_t& REMEM_PT, bool IMMEDIATE_QUIT = false,
                   const std::string& TITLE = "", const std::string& PREVMENU = "Previous Menu",
                   bool SHOW_INDEX = false, bool SHOW_HIDDEN = false);
// NAMES is indexed by bit; without SHOW_ALL the empty captions are left out.
int32_t EDITBITSET(std::span<int32_t> ARRAY, int32_t WOF, const std::vector<std::string>& NAMES,
                   const std::string& HELPKEY, int32_t& REMEM_PT, bool IMMEDIATE_QUIT = false,
                   const std::string& TITLE = "", const std::string& PREVMENU = "Previous Menu",
                   bool SHOW_INDEX = false, bool SHOW_ALL = false);

// The caption tables, as the editors list them; the battle bits have no
// screen (bit 17 names the right-click when mouse support in battles is on).
std::vector<INTSTRPAIR> general_bit_captions();
std::vector<std::string> backcompat_bit_captions();
std::vector<INTSTRPAIR> battle_bit_captions();

// The game's "/mouse" settings.
void EDIT_MOUSE_OPTIONS();
