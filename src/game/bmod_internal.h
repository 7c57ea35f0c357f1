// What the attack side's modules share: saturation, the slot of a script or
// target number, the point harm texts rise from, and spawning into free
// formation slots. The battle rounds with round_to_int32_saturating
// (foundation/numbers.h): an attack's or a unit's floats may be NaN or
// infinite in a damaged game.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>

#include "foundation/numbers.h"
#include "game/bmod.h"

namespace battle_internal {

inline int32_t saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline bool is_unit(int32_t slot) {
    return slot >= 0 && slot < UNIT_COUNT;
}

// Slot n of the 25, or null for a number outside them.
inline BATTLESPRITE* slot_at(BattleSlots& bslot, int32_t n) {
    return n >= 0 && n < BATTLE_SLOT_COUNT ? &bslot[static_cast<size_t>(n)] : nullptr;
}

// The middle of the slot, where its harm text starts.
inline XYPAIR harm_centre(const BATTLESPRITE& b) {
    return {round_to_int32_saturating(b.X() + b.W() * 0.5), round_to_int32_saturating(b.Y() + b.H() * 0.5)};
}

// how_many of enemy into free formation slots, each loaded without dead
// enemies; a full formation skips that one.
inline void spawn_enemies(int32_t enemy, int32_t how_many, BATTLESTATE& bat, BattleSlots& bslot,
                          FORMATION& formdata) {
    for (int32_t n = 0; n < how_many; n++) {
        const int32_t free_slot = FIND_EMPTY_ENEMY_SLOT(formdata);
        if (free_slot < 0) continue;
        formdata.SLOTS[free_slot].ID = enemy;
        LOADFOE(free_slot, formdata, bat, bslot, false);
    }
}

}  // namespace battle_internal
