// Dissolves: one step of a sprite vanishing over a number of ticks in one of
// eleven styles. Each step is computed afresh from the sprite, the length and
// the tick, on a copy of the 8-bit picture and its mask; running the ticks
// backwards makes the sprite appear. Main thread only ("Vapourise" draws from
// the program's random generator).
#pragma once

#include <cstdint>

#include "graphics/frame.h"

// The styles as callers store them.
enum DissolveStyle : int32_t {
    dissolveRandomScatter = 0,
    dissolveCrossfade = 1,
    dissolveDiagonalVanish = 2,
    dissolveSinkIntoGround = 3,
    dissolveSquash = 4,
    dissolveMelt = 5,
    dissolveVapourise = 6,
    dissolvePhaseOut = 7,
    dissolveSqueeze = 8,
    dissolveShrink = 9,
    dissolveFlicker = 10,
};
constexpr int32_t DISSOLVE_STYLES = 11;
// The names shown for the styles, by number.
extern const char* const DISSOLVE_STYLE_NAMES[DISSOLVE_STYLES];

// A new one-element Frame (the caller's one reference) showing spr at tick t
// of a dissolve tlength ticks long, or null (a Frame without 8-bit pixels is
// reported). t < 1 gives an untouched copy, t > tlength an empty one (every
// pixel 0 and transparent); an unknown style gives the copy with a mask.
Frame* FRAME_DISSOLVED(Frame* spr, int32_t tlength, int32_t t, int32_t style);
// The usual length in ticks: w / 5 for styles 4, 6, 7, 8 and 9, w / 2 for
// the others, rounded half to even; h is not used.
int32_t DEFAULT_DISSOLVE_TIME(int32_t style, int32_t w, int32_t h);
