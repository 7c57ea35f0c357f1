// The two palette tweaks.
#include "scriptcommands/scriptcommands_palette.h"

#include <cmath>

#include "foundation/numbers.h"
#include "gamedata/masterpal.h"
#include "script/oldzvinterpreter.h"

namespace {

// 64 bits: a script's change times 4 overflows 32.
uint8_t shifted(uint8_t channel, int32_t change) {
    // A channel of 250 with a change of 3 sums to 262 and is cut to 255; 5 with a change of -2
    // gives -3 and becomes 0.
    return static_cast<uint8_t>(BOUND(channel + 4 * static_cast<int64_t>(change), int64_t{0}, int64_t{255}));
}

}  // namespace

void TWEAKPALETTE(int32_t r, int32_t g, int32_t b, int32_t first, int32_t last) {
    // These limits keep the index inside the 256 entries even for a negative first or a last above
    // 255.
    for (int32_t i = LARGE(first, 0); i <= last && i < 256; i++) {
        RGBcolor& c = MASTER[i];
        c.r = shifted(c.r, r);
        c.g = shifted(c.g, g);
        c.b = shifted(c.b, b);
    }
}

void GREYSCALEPAL() {
    const int32_t first = BOUND(RETVALS[0], 0, 255);
    const int32_t last = BOUND(RETVALS[1], 0, 255);
    for (int32_t i = first; i <= last; i++) {
        RGBcolor& c = MASTER[i];
        // The weights add up to 1, so white keeps its brightness; pure green at 255 gives 150.45
        // and becomes 150 in all three channels.
        const double grey = c.r * 0.3 + c.g * 0.59 + c.b * 0.11;
        const auto v = static_cast<uint8_t>(BOUND(static_cast<int32_t>(std::nearbyint(grey)), 0, 255));
        c.r = c.g = c.b = v;
    }
}
