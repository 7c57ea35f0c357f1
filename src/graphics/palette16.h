// Sprite palettes: maps from a sprite's colour numbers to master-palette
// indices, and the cache that lets every sprite using one palette share it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/spritetype.h"
#include "graphics/surface.h"

// Palettes from PALETTE16_NEW* and PALETTE16_DUPLICATE are uncounted (one
// owner; unloading deletes them). Palettes from PALETTE16_LOAD are counted
// and stay in the cache even at refcount 0, until evicted or the cache is emptied.
struct Palette16 {
    int32_t numcolors;  // used entries, at most 256; entries from numcolors on are 0
    int32_t refcount;   // PAL16_UNCOUNTED, PAL16_FREED or the number of holders
    uint8_t col[256];   // master-palette index of each colour
};

constexpr int32_t PAL16_UNCOUNTED = -1234;
constexpr int32_t PAL16_FREED = -4321;

enum COLORMIXMETHOD : int32_t { MIXBLEND = 0, MIXMULT = 1 };
enum COLOROPERATOR : int32_t { COPLUMINANCE = 0, COPGREYSCALE = 0, COPVALUE = 1, COPTINTVALUE = 2 };

// One slot of the palette cache; an empty key is a free slot.
struct PALETTE16CACHE {
    std::string s;  // file name without folder + "#" + palette number
    Palette16* p = nullptr;
};

// The palette cache, 51 slots at start; slots are only ever added.
extern std::vector<PALETTE16CACHE> PALCACHE;

// What this module needs from the layers above it, installed at start-up.
struct Palette16Hooks {
    // Path of a graphics lump of the loaded game (GRAPHICS_FILE): given ".pal".
    std::string (*graphics_file)(const std::string& lumpname) = nullptr;
    // The default palette of a sprite type and record (GETDEFAULTPAL); -1 for none.
    int32_t (*getdefaultpal)(int32_t sprtype, int32_t record) = nullptr;
    // The shown master palette (INTPAL) that mixing and greying match against;
    // when null, frame_hooks.intpal's is used.
    const RGBcolor* (*intpal)() = nullptr;
};
extern Palette16Hooks palette16_hooks;

Palette16* PALETTE16_NEW(int32_t numcolors = 16);
Palette16* PALETTE16_NEW_IDENTITY(int32_t numcolors = 16);
// Null (after a report) for more than 256 indices.
Palette16* PALETTE16_NEW_FROM_INDICES(const std::vector<int32_t>& pal);
Palette16* PALETTE16_DUPLICATE(const Palette16* pal);

// A counted reference to palette num of the file, through the cache, or null.
// A negative num asks for the default palette of autotype/spr (none for
// SPRTYPEINVALID: null).
Palette16* PALETTE16_LOAD(const std::string& fil, int32_t num, int32_t autotype = SPRTYPEINVALID,
                          int32_t spr = 0);
// The same from the game's own ".pal" lump; with default_blank a failure
// gives a new blank uncounted 16-colour palette.
Palette16* PALETTE16_LOAD(int32_t num, int32_t autotype = SPRTYPEINVALID, int32_t spr = 0,
                          bool default_blank = true);
// Deletes an uncounted palette, drops one reference of a counted one; nulls the pointer.
void PALETTE16_UNLOAD(Palette16** p);
// Frees whatever the count; nulls the pointer.
void PALETTE16_DELETE(Palette16** f);

PALETTE16CACHE* PALETTE16_FIND_CACHE(const std::string& s);
void PALETTE16_ADD_CACHE(const std::string& s, Palette16* p, int fr = 0);
void PALETTE16_EMPTY_CACHE();
// Re-reads a cached palette in place (its holders see the new colours).
void PALETTE16_UPDATE_CACHE(const std::string& fil, int32_t num);

void PALETTE16_MIX_N_MATCH(Palette16* pal, RGBcolor col, double colfrac, COLORMIXMETHOD method,
                           double scale = 1.0);
void PALETTE16_TRANSFORM_N_MATCH(Palette16* pal, COLOROPERATOR method);

std::string PALETTE16_DESCRIBE(const Palette16* pal);
