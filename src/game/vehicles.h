// Vehicles: so far the wall rules and the questions hero movement asks of
// the vehicle in use (VSTATE). Mounting, riding and dismounting come with NPC
// movement. Main thread only.
#pragma once

#include <cstdint>

// The spine and the map screen call VEHPASS by its plain name through
// mapscreen_hooks; install_walking_hooks() (game/heromove.h) puts this there.
namespace mapmode {
// A wall rule 0..8 judged on a wall-map byte (bits 16 and 32 are the
// author's vehicle bits A and B); rule 0 and unknown rules give deflt.
bool VEHPASS(int32_t rule, int32_t tile, int32_t deflt);
}  // namespace mapmode

// The walk-through-walls cheat, a vehicle that passes walls, or one whose
// OVERRIDE_WALLS rule holds on the tile under the hero of that rank.
bool HERO_SHOULD_IGNORE_WALLS(int32_t rank);
// A step is just starting (XGO or YGO a non-zero multiple of 20) and the hero
// does not ignore walls.
bool WANT_TO_CHECK_FOR_WALLS(int32_t rank);
// Mounting, rising, falling or any stage of dismounting is under way.
bool VEHICLE_IS_ANIMATING();
