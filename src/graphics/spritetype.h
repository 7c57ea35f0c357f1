// The kinds of sprite a game has (SPRITETYPE) and what each kind looks like
// in the old sprite layout: default size and frame count, the frame ids
// given to old-layout frames, and the built-in default animations.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/numbers.h"

struct Frame;
struct SpriteSet;

enum SPRITETYPE : int32_t {
    SPRTYPEINVALID = -2,
    SPRTYPEFRAME = -1,
    SPRTYPEFIRST = -1,
    SPRTYPEHERO = 0,
    SPRTYPESMALLENEMY = 1,
    SPRTYPEMEDIUMENEMY = 2,
    SPRTYPELARGEENEMY = 3,
    SPRTYPEWALKABOUT = 4,
    SPRTYPEWEAPON = 5,
    SPRTYPEATTACK = 6,
    SPRTYPEBOXBORDER = 7,
    SPRTYPEPORTRAIT = 8,
    SPRTYPEBACKDROP = 9,
    SPRTYPEENEMY = 10,
    SPRTYPETILESET = 11,
    SPRTYPETILESETSTRIP = 12,
    SPRTYPELASTPT = 8,  // the last type that had a 4-bit ".pt" lump
    SPRTYPELASTPICKABLE = 10,
    SPRTYPELASTLOADABLE = 12,
    SPRTYPELAST = 12,
};

struct SPRITESIZE {
    std::string NAME;  // caption
    XYPAIR SIZE;       // default size in pixels
    bool FIXED_SIZE;   // sprites of the type always have SIZE
    int32_t FRAMES;    // frames per sprite set
    int32_t DIRECTIONS;
    int32_t GENMAX;  // the general-data word holding the record count, -1 for none
    int32_t GENMAX_OFFSET;
};

// Indexed by sprite type, SPRTYPEFRAME (-1) to SPRTYPELAST (12); any other
// index reads the SPRTYPEFRAME entry.
struct SPRITESIZETABLE {
    SPRITESIZE entries[SPRTYPELAST + 2];
    SPRITESIZE& operator[](int32_t sprtype);
};
// Holds the table from program start; SETUP_SPRITE_SIZES writes it again.
extern SPRITESIZETABLE SPRITE_SIZES;
void SETUP_SPRITE_SIZES();

// Frame ids of frames 0 to 7 of an old-layout hero and walkabout.
extern const int32_t DEFAULT_PT0_FRAMEIDS[8];
extern const int32_t DEFAULT_PT4_FRAMEIDS[8];
// Gives the frames of an old-layout hero or walkabout array (fr is its first
// Frame) their frame ids; other types keep theirs.
void INITIALISE_BACKCOMPAT_PT_FRAMEIDS(Frame* fr, int32_t sprtype);

// A new sprite set over a 1x1 Frame holding the built-in default animations
// of the type (only heroes have any). The caller holds the Frame's one
// reference and releases it with SPRITESET_UNLOAD.
SpriteSet* DEFAULT_GLOBAL_ANIMATIONS(int32_t sprtype);
