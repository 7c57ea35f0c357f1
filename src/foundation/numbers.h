// Numbers and geometry: XYPAIR, RECTTYPE, clamping and wrap-around helpers,
// relative positions, and the game's random numbers.
#pragma once

#include <cstdint>

// Reseeds the program's one random generator; -1 takes the seed from the timer.
void RESEED_PRNG(double seed);
