// A look into a running battle once a tick: the probe runs where the battle
// screen draws the tag overlay (after the tick's menus, state machine and
// run handling, before the victory display), with the live records. It turns
// the overlay on; the fixture that calls it puts mapscreen_hooks and
// GAM.DEBUG_SHOWTAGS back.
#pragma once

#include "game/bmod.h"
#include "game/game_slices.h"
#include "game/game_udts.h"

namespace battletest {

using TickProbe = void (*)(BATTLESTATE& bat, BattleSlots& bslot);

inline TickProbe& tick_probe() {
    static TickProbe probe = nullptr;
    return probe;
}

inline void probe_each_tick(TickProbe probe) {
    tick_probe() = probe;
    GAM.DEBUG_SHOWTAGS = 1;
    mapscreen_hooks.tagdisplay = [](int32_t) {
        if (BATTL && BATTLE_SLOTS && tick_probe()) tick_probe()(*BATTL, *BATTLE_SLOTS);
    };
}

}  // namespace battletest
