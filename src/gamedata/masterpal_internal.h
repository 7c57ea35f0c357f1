// What the colour modules of game data share and nobody else needs.
#pragma once

#include <cstdint>

#include "graphics/surface.h"

// The index of pal's colour nearest to (red, green, blue) among first..255,
// never avoid (-1: none): the red-mean weighted distance, the lowest index of
// equally near ones. The components may lie outside 0..255.
int32_t nearest_colour(const RGBcolor* pal, int32_t red, int32_t green, int32_t blue,
                       int32_t first = 0, int32_t avoid = -1);
