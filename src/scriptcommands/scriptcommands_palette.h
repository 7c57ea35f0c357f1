// Palette tweaks for scripts: shifting and greying a range of the master
// palette MASTER. Only the palette in memory changes; the screen shows it
// when a script next sends the palette (updatepalette or a fade). Main
// thread only.
#pragma once

#include <cstdint>

// Adds 4 times r, g and b (the scripts' 0-63 scale) to each colour of first..last
// (none when first > last), every channel clamped to 0..255. The indexes are
// the caller's to check.
void TWEAKPALETTE(int32_t r, int32_t g, int32_t b, int32_t first, int32_t last);
// Greys the entries from the command's argument 0 to its argument 1 (each
// clamped to 0..255): 0.3 red + 0.59 green + 0.11 blue, a half rounding to
// even; alpha stays.
void GREYSCALEPAL();
