/*
 * Builds palette lumps in two layouts, each a header followed by the palettes' bytes in list
 * order, and makes palettes that tests can tell apart.
 */
#include "support/pal_lump.h"

#include "support/fixtures.h"

namespace qeltest {

std::vector<uint8_t> pal_lump(const std::vector<Pal16Colours>& palettes, int last) {
    Bytes b;
    // Three palettes without last give 2 here, and an empty list gives -1.
    b.s16(4444).s16((int16_t)(last >= 0 ? last : (int)palettes.size() - 1)).zeros(12);
    for (const Pal16Colours& p : palettes) b.bytes(std::vector<uint8_t>(p.begin(), p.end()));
    return b.data();
}

std::vector<uint8_t> pal_lump_old(const std::vector<Pal16Colours>& palettes) {
    Bytes b;
    b.u8(0xFD).zeros(6);
    for (const Pal16Colours& p : palettes) b.bytes(std::vector<uint8_t>(p.begin(), p.end()));
    return b.data();
}

Pal16Colours numbered_palette(int n) {
    Pal16Colours p;
    // The cast keeps the low byte, so numbers 0 to 15 give different palettes and 16 repeats 0.
    for (int i = 0; i < 16; i++) p[i] = (uint8_t)(n * 16 + i);
    return p;
}

}  // namespace qeltest
