// Vehicles: mounting a vehicle NPC, riding it with its speed, wall rules and
// buttons, and getting off, as stages of VSTATE advanced once a tick; the
// wall rules and the questions hero movement asks of the vehicle in use.
// Main thread only.
//
// Stages: mounting (the party scrambles onto the NPC's tile) -> rising (to
// ELEVATION) -> riding -> falling -> the dismount check -> scrambling ahead
// (DISMOUNT_AHEAD) -> cleanup -> no vehicle. FORCEDISMOUNT leaves any stage
// at once.
#pragma once

#include <cstdint>

// A wall rule 0..8 judged on a wall-map byte (bits 16 and 32 are the
// author's vehicle bits A and B); rule 0 and unknown rules give deflt.
bool VEHPASS(int32_t rule, int32_t tile, int32_t deflt);

// The walk-through-walls cheat, a vehicle that passes walls, or one whose
// OVERRIDE_WALLS rule holds on the tile under the hero of that rank.
bool HERO_SHOULD_IGNORE_WALLS(int32_t rank);
// A step is just starting (XGO or YGO a non-zero multiple of 20) and the hero
// does not ignore walls.
bool WANT_TO_CHECK_FOR_WALLS(int32_t rank);
// Mounting, rising, falling or any stage of dismounting is under way.
bool VEHICLE_IS_ANIMATING();

// VSTATE destroyed and built again: no vehicle, ID -1.
void RESET_VEHICLE();
// The per-tick step while a vehicle is in use.
void UPDATE_VEHICLE_STATE();
// Mounts vehicle record vehicle, whose NPC is instance npc. Unless force, a
// leader standing where MOUNT_FROM forbids it is refused (ID and DAT stay
// loaded, nothing is in use).
void TRY_MOUNT_VEHICLE(int32_t vehicle, int32_t npc, bool force);

// For a script command that checked npc is an instance: a shown instance
// whose definition names a vehicle leaves the one in use and mounts that.
void FORCEMOUNTVEHICLE(int32_t npc);
// One tick of steering the active party onto pixel (x, y); true when every
// active hero is there (the on-mount action has then run).
bool VEHSCRAMBLE(int32_t x, int32_t y);
// The dismount button, or a vehicle whose NPC is gone after a load.
void VEHICLE_GRACEFUL_DISMOUNT();
// Off at once: no lowering, no ground check, the NPC left as it is.
void FORCEDISMOUNT();
// The use control this tick (a repeat too), or with "/mouse/move_hero" a
// left-button release over the leader.
bool USER_TRIGGERED_VEHICLE_USE_ACTION();
// After the vehicle data changed during test play.
void RELOAD_VEHICLE();

