// Word access for the record loaders of this floor. A record buffer holds one
// 16-bit word per element; an index outside it reads as 0 and is not written,
// so a buffer shorter than a layout never leads outside it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string_view>

#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "storage/reload.h"

namespace gamedata_detail {

template <typename T>
int32_t word_at(std::span<const T> a, int64_t i) {
    return i >= 0 && i < static_cast<int64_t>(a.size()) ? a[i] : 0;
}

// Keeps the low 16 bits, sign-extended, as the file will.
template <typename T>
void set_word(std::span<T> a, int64_t i, int32_t v) {
    if (i >= 0 && i < static_cast<int64_t>(a.size()))
        a[i] = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint32_t>(v) & 0xFFFF));
}

// The same for integer buffers of any kind (vectors, arrays).
inline int32_t word_at(std::span<const int32_t> a, int64_t i) {
    return word_at<int32_t>(a, i);
}
inline void set_word(std::span<int32_t> a, int64_t i, int32_t v) {
    set_word<int32_t>(a, i, v);
}

// Bit b of the bit set that starts at word w: bit b mod 16 of word w + b div 16.
inline bool rec_bit(std::span<const int32_t> a, int32_t w, int32_t b) {
    return (static_cast<uint32_t>(word_at(a, int64_t{w} + b / 16)) >> (b % 16)) & 1;
}
inline void set_rec_bit(std::span<int32_t> a, int32_t w, int32_t b, bool on) {
    const int64_t at = int64_t{w} + b / 16;
    const uint32_t mask = 1u << (b % 16);
    const uint32_t old = static_cast<uint32_t>(word_at(a, at));
    set_word(a, at, static_cast<int32_t>(on ? old | mask : old & ~mask));
}

// genNumElements held to 0..64, so that loops over the elements in use stay
// inside the 64-element arrays whatever the general data says.
inline int32_t elements_in_use() {
    return std::clamp(GEN[genNumElements], 0, 64);
}

// One walk over parent's children in stored order: known(child, name) reads a
// child and answers whether it knew the name; the others are logged as
// unexpected nodes of `function`, with the caller's source position, and
// skipped. A null parent has no children.
// (std::source_location is not in every compiler the fuzzers build with.)
template <class F>
void walk_children(RELOAD::NODE* parent, const char* function, F&& known,
                   const char* srcfile = __builtin_FILE(), int line = __builtin_LINE()) {
    if (!parent) return;
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(parent); ch; ch = RELOAD::NEXTSIBLING(ch))
        if (!known(ch, std::string_view(ch->NAME ? ch->NAME : "")))
            unexpected_node(srcfile, line, function, ch);
}

}  // namespace gamedata_detail
