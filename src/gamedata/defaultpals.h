// What game data adds to the sprite types of the graphics core
// (graphics/spritetype.h): each type's highest record number, its frame
// groups, sprites loaded together with their 16-colour palette, the default
// palette of every sprite (the "defpal" files, and guessing them from the
// records that use the sprites), and writing 16-colour palettes into a
// "pal" lump. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/palette16.h"
#include "graphics/spriteset.h"
#include "graphics/spritetype.h"

struct Frame;

// ---- Sprite types ----------------------------------------------------------------------
// SPRITESIZE.LASTREC: GEN(GENMAX) + GENMAX_OFFSET, the highest record number
// of the entry's type; -1 for a type without a general-data word.
int32_t LASTREC(const SPRITESIZE& size);

// The captions of the 16 frames of a box border, top left corner first.
extern const char* const BOX_BORDER_CAPTIONS[16];
// The frame groups of a sprite type (frame id, name, default frame count).
void DEFAULT_FRAME_GROUP_INFO(int32_t sprtype, std::vector<FRAMEGROUPINFO>& info);

// ---- Sprites with their palettes ---------------------------------------------------------
// Loaded and freed together; both null when empty.
struct GRAPHICPAIR {
    Frame* SPRITE = nullptr;
    Palette16* PAL = nullptr;
};
// Empties img, then loads sprite index of the type through the sprite cache
// with palette palnum (-1: the sprite's default palette; a palette that
// cannot be loaded is a blank one). Backdrops and tilesets have no palette.
// A type outside 0..12 is logged and leaves img empty.
void LOAD_SPRITE_AND_PAL(GRAPHICPAIR& img, int32_t spritetype, int32_t index, int32_t palnum = -1);
void UNLOAD_SPRITE_AND_PAL(GRAPHICPAIR& img);

// ---- Default palettes --------------------------------------------------------------------
// Types 0..8 have a file "defpal" + type + ".bin": one signed 16-bit word per
// sprite record, the number of its default palette in the "pal" lump.
constexpr int32_t DEFPAL_LAST_FILESET = 8;

// The default palette of sprite index (0 past the end of the file), from the
// working folder, or from the engine's "defaultgfx" folder while no game is
// open. -1 when the file cannot be opened; a type outside 0..8 is reported
// ("getdefaultpal: bad fileset ") and gives -1 too.
int32_t GETDEFAULTPAL(int32_t fileset, int32_t index);
// num itself when 0 or more, the default palette for -1; anything lower is
// logged ("decode_default_pal: invalid palette ") and gives 0.
int32_t ABS_PAL_NUM(int32_t num, int32_t sprtype, int32_t spr);
// Every entry of poffset from the game's "defpal" file of the type, or
// guessed when there is none.
void LOADDEFAULTPALS(int32_t fileset, std::vector<int32_t>& poffset);
// Writes the game's "defpal" file of the type anew: entries 0..maxset
// (entries poffset lacks as 0).
void SAVEDEFAULTPALS(int32_t fileset, const std::vector<int32_t>& poffset, int32_t maxset);
// Every entry 0, then for each record that names a sprite of the type and its
// palette, in record order, poffset(sprite) = palette (a later record wins;
// sprites beyond poffset are left out).
void GUESSDEFAULTPALS(int32_t fileset, std::vector<int32_t>& poffset);

// ---- 16-colour palette lumps ---------------------------------------------------------------
// Writes pal's 16 colours as palette pal_num of the "pal" lump fname, adding
// zeroed palettes up to it when the lump ends before it. A lump without the
// 4444 header (missing, or of the older layout) is never written: that is
// shown as an error.
void PALETTE16_SAVE_TO_PAL(const Palette16* pal, const std::string& fname, int32_t pal_num);
// Into the game's own lump; sprites showing that palette change at once.
void PALETTE16_SAVE(const Palette16* pal, int32_t pal_num);
