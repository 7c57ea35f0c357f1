// Master palettes: the 256 colours everything on screen is drawn in. A game
// keeps its master palettes in "palettes.bin" (older games one palette in the
// BSAVE lump GAME + ".mas", 6 bits a component); the engine has a built-in
// default palette for when no game's palette can be used. Also the colour
// strings "rgb(r,g,b)" through which authors name a colour. Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "graphics/surface.h"

// A whole master palette; the alpha bytes are left 0 by everything here.
using MasterPal = RGBcolor[256];

// The current master palette. Start-up and the error screen fill it with
// LOAD_DEFAULT_MASTER_PALETTE; a game loading or changing its palette fills
// it with LOADPALETTE and then loads the UI colours of the same number.
extern MasterPal MASTER;

// "palettes.bin": a 16-bit header length and a 16-bit record length, then
// palette n at byte header + n * record, 256 red, green, blue byte triples;
// bytes of a record past the first 768 are not colours.
constexpr int32_t PALETTES_BIN_HEADER = 4;
constexpr int32_t PALETTE_BYTES = 768;

// ---- Loading and saving -------------------------------------------------------------
// Palette palnum of "palettes.bin" (a number past the last stored palette
// reads as black; it is not compared with genLastMasterPal). A negative
// palnum is logged and palette 0 loaded. Without "palettes.bin" the old
// ".mas" lump is read whatever palnum is, and without that the program ends
// ("master palette missing from " + SOURCERPG). A "palettes.bin" whose
// header is shorter than 4 bytes or whose records are shorter than 768
// bytes is reported as damaged and gives the built-in default palette.
void LOADPALETTE(MasterPal& pal, int32_t palnum);
// Writes pal as palette palnum of "palettes.bin" (made with header 4 and
// records of 768 bytes when missing or shorter than its header), the rest of
// the record zero; when palnum is the game's starting palette (genMasterPalette)
// also rewrites the ".mas" lump. A damaged header, or a negative palnum, is
// shown as an error and nothing is written; false then.
bool SAVEPALETTE(const MasterPal& pal, int32_t palnum);
// 768 six-bit components (red, green, blue of colour 0, then of colour 1...)
// into pal: 0 stays 0, v becomes 4v + 3. Components past the span read as 0.
void CONVERTPALETTE(std::span<const int32_t> oldwords, MasterPal& pal);
// Rewrites the ".mas" lump (1536 bytes) from the palette genMasterPalette,
// each component shifted right by 2.
void UNCONVERTPALETTE();
// The built-in default palette: 16 rows of 16, a ramp of tinted greys down
// the first column and a ramp of one hue along each row.
void LOAD_DEFAULT_MASTER_PALETTE(MasterPal& pal);

// ---- Developer aids (no caller in the player) -----------------------------------------
// Writes values 0..lastindex to the debug log as an initialised C++ array:
// declaration + " = {", the values as "0x" + digits hexadecimal digits
// separated by commas, a new line (indented by 8 spaces) once a line passes
// 88 characters, then "};".
void DUMP_INTEGER_ARRAY_AS_HEX(const std::string& declaration, std::span<const int32_t> values,
                               int32_t lastindex, int32_t digits);
// The palette as "int32_t colorcodes[256]" of 6-digit RRGGBB values.
void DUMP_MASTER_PALETTE_AS_HEX(const MasterPal& pal);

// ---- Colour strings --------------------------------------------------------------------
// "rgb(" red "," green "," blue ")", decimal, no spaces.
std::string RGB_TO_STRING(RGBcolor col);
// True for a text starting, in any letter case, with "rgb(" and holding three
// comma-separated numbers and a ")" after them. Each number is the leading
// integer of the text after "rgb(" or a comma, and its low 8 bits go into
// red, green and blue in turn; those already read stay set when the answer is
// false. The alpha byte is left alone.
bool STRING_TO_RGB(const std::string& text, RGBcolor& col);
// A colour string gives MASTER's nearest colour from index 1 (never the
// transparent 0); an integer text 0..255 gives itself; anything else is
// logged ("invalid color string " + text) and gives default_col.
int32_t STRING_TO_COLOR(const std::string& text, int32_t default_col);
