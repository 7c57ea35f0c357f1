/*
 * Supplies the per-type defaults of the old sprite layout. SPRITE_SIZES is a writable copy of the
 * constant SIZE_TABLE, so entries changed at run time can be put back with SETUP_SPRITE_SIZES. The
 * other functions number the frames of hero and walkabout arrays and build the hero's default
 * animations in a set owned by a 1x1 Frame.
 */
#include "graphics/spritetype.h"

#include "graphics/frame.h"
#include "graphics/spriteset.h"

namespace {

// In order of type, from SPRTYPEFRAME (-1) to SPRTYPETILESETSTRIP (12).
const SPRITESIZE SIZE_TABLE[SPRTYPELAST + 2] = {
    {"Frame or Asset", {16, 16}, false, 1, 1, -1, 0},
    {"Hero", {32, 40}, false, 8, 4, 26, 0},
    {"Small Enemy", {34, 34}, false, 1, 1, 27, 0},
    {"Medium Enemy", {50, 50}, false, 1, 1, 28, 0},
    {"Large Enemy", {80, 80}, false, 1, 1, 29, 0},
    {"Walkabout", {20, 20}, false, 8, 4, 30, 0},
    {"Weapon", {24, 24}, false, 2, 1, 31, 0},
    {"Attack", {50, 50}, false, 3, 1, 32, 0},
    {"Box Border", {16, 16}, true, 16, 1, 83, 0},
    {"Portrait", {50, 50}, false, 1, 1, 84, 0},
    {"Backdrop", {320, 200}, false, 1, 1, 100, -1},
    {"Enemy", {0, 0}, false, 1, 1, 220, 0},
    {"Tileset", {320, 200}, true, 1, 1, 33, 0},
    {"Tileset (tilestrip)", {20, 3200}, true, 1, 1, 33, 0},
};

SPRITESIZETABLE filled_table() {
    SPRITESIZETABLE t;
    for (int i = 0; i < SPRTYPELAST + 2; i++) t.entries[i] = SIZE_TABLE[i];
    return t;
}

}  // namespace

// SIZE_TABLE must stay above this line: objects in one file are initialised in order, and its
// strings have to exist before they are copied.
SPRITESIZETABLE SPRITE_SIZES = filled_table();

SPRITESIZE& SPRITESIZETABLE::operator[](int32_t sprtype) {
    // Types start at -1, so hero (0) is entries[1] and tilestrip (12) is entries[13].
    return sprtype >= SPRTYPEFRAME && sprtype <= SPRTYPELAST ? entries[sprtype + 1] : entries[0];
}

void SETUP_SPRITE_SIZES() {
    SPRITE_SIZES = filled_table();
}

const int32_t DEFAULT_PT0_FRAMEIDS[8] = {0, 1, 100, 101, 200, 300, 400, 500};
const int32_t DEFAULT_PT4_FRAMEIDS[8] = {0, 1, 100, 101, 200, 201, 300, 301};

void INITIALISE_BACKCOMPAT_PT_FRAMEIDS(Frame* fr, int32_t sprtype) {
    const int32_t* ids = sprtype == SPRTYPEHERO        ? DEFAULT_PT0_FRAMEIDS
                         : sprtype == SPRTYPEWALKABOUT ? DEFAULT_PT4_FRAMEIDS
                                                       : nullptr;
    if (!fr || !ids) return;
    // Frames past the eighth keep the id they had.
    for (int32_t i = 0; i < fr->arraylen && i < 8; i++) fr[i].frameid = ids[i];
}

SpriteSet* DEFAULT_GLOBAL_ANIMATIONS(int32_t sprtype) {
    SpriteSet* ss = EMPTY_SPRITESET();
    if (!ss || sprtype != SPRTYPEHERO) return ss;
    ss->NEW_ANIMATION("idle")->APPEND(ANIMOPFRAME, 0);
    // The pointer from NEW_ANIMATION lasts only until the next animation is added, so "walk" is
    // completed before "attack" is made.
    ANIMATION* walk = ss->NEW_ANIMATION("walk", "left");
    walk->APPEND(ANIMOPFRAME, 0);
    walk->APPEND(ANIMOPWAIT, 110);
    walk->APPEND(ANIMOPFRAME, 1);
    walk->APPEND(ANIMOPWAIT, 110);
    walk->APPEND(ANIMOPREPEAT);
    ANIMATION* attack = ss->NEW_ANIMATION("attack", "left");
    attack->APPEND(ANIMOPFRAME, 2);
    attack->APPEND(ANIMOPWAIT, 110);
    attack->APPEND(ANIMOPFRAME, 3);
    attack->APPEND(ANIMOPWAIT, 110);
    attack->APPEND(ANIMOPFRAME, 0);
    return ss;
}
