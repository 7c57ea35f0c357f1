// The 16-colour palette lump of a game, built from its palettes.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace qeltest {

using Pal16Colours = std::array<uint8_t, 16>;

// Current layout: header word 4444, the last palette's number (the count
// minus one unless last is given), six zero words, then 16 bytes a palette.
std::vector<uint8_t> pal_lump(const std::vector<Pal16Colours>& palettes, int last = -1);
// The older layout: a 7-byte header, then the palettes.
std::vector<uint8_t> pal_lump_old(const std::vector<Pal16Colours>& palettes);
// Palette n of a test: colour i is n * 16 + i (so each palette differs).
Pal16Colours numbered_palette(int n);

}  // namespace qeltest
