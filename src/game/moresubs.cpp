#include "game/moresubs.h"

#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "game/game_udts.h"
#include "gamedata/levels.h"
#include "gamedata/mapseams.h"

// ---- Tags ----------------------------------------------------------------------------------

namespace {

int64_t magnitude(int64_t t) {
    return t < 0 ? -t : t;
}

int64_t bitset_bits(size_t words) {
    return static_cast<int64_t>(words) * 16;
}

// The reference a tag number has in ONETIME, or the number itself in TAG.
bool is_onetime(int64_t tag, int64_t& ref) {
    const int64_t maxtag = MAX_TAG();
    if (magnitude(tag) <= maxtag) {
        ref = tag;
        return false;
    }
    ref = tag - (maxtag + 1) * (tag < 0 ? -1 : 1);
    return true;
}

int32_t istag_ref(std::span<const int32_t> bitset, int64_t tag, int32_t deflt) {
    if (tag == 0) return deflt;
    if (tag == 1) return NO;
    if (tag == -1) return YES;
    const int64_t bit = magnitude(tag);
    if (bit >= bitset_bits(bitset.size())) return deflt;
    const bool set = READBIT(bitset, 0, static_cast<int32_t>(bit)) != 0;
    return (tag > 0) == set ? YES : NO;
}

void write_bit(std::span<int32_t> bitset, int64_t bit, int32_t value) {
    if (bit >= bitset_bits(bitset.size())) {
        // SETBIT's own report, with the number as it was asked for.
        debugc(errBug, ("setbit overflow: ub " + std::to_string(int64_t(bitset.size()) - 1) +
                        ", wordnum 0, bitnum " + std::to_string(bit) + ", v " + std::to_string(value))
                           .c_str());
        return;
    }
    SETBIT(bitset, 0, static_cast<int32_t>(bit), value);
}

void settag_ref(std::span<int32_t> bitset, int64_t tag, int32_t value) {
    if (value == 4444) {
        if (tag < -1) write_bit(bitset, -tag, 0);
        if (tag > 1) write_bit(bitset, tag, 1);
        return;
    }
    if (magnitude(tag) > 1) write_bit(bitset, magnitude(tag), value != 0 ? 1 : 0);
}

}  // namespace

int32_t ISTAG(std::span<const int32_t> bitset, int32_t tag, int32_t deflt) {
    return istag_ref(bitset, tag, deflt);
}

int32_t ISTAG(int32_t tag, int32_t deflt) {
    int64_t ref;
    if (is_onetime(tag, ref)) return istag_ref(ONETIME, ref, deflt);
    return istag_ref(TAG, ref, deflt);
}

void SETTAG(std::span<int32_t> bitset, int32_t tag, int32_t value) {
    settag_ref(bitset, tag, value);
}

void SETTAG(int32_t tag, int32_t value) {
    int64_t ref;
    if (is_onetime(tag, ref)) {
        settag_ref(ONETIME, ref, value);
    } else {
        settag_ref(TAG, ref, value);
    }
}

void install_tag_hooks() {
    mapdata_hooks.istag = [](int32_t tag) { return ISTAG(tag, NO) != NO; };
}
