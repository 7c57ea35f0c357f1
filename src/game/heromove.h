// Hero movement: one tick of the party's walking (UPDATE_HEROES), harm
// tiles, the heroes' zone lists and the zone-event hooks, and the suspend
// queries for the player and the caterpillar. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct HEROSTATE;

// force_step_check: run the leader's end-of-step events (but doors) for the
// tile it stands on, as at the start of a play-through.
void UPDATE_HEROES(bool force_step_check);

bool HARMTILES_ENABLED();
// Current HP less GMAP word 9, at least 0; capped at the maximum when
// preference bit 46 is set. Computed in 64 bits.
void APPLY_HARMTILE_TO(HEROSTATE& hero);
void UPDATE_HERO_ZONES(int32_t who);
// The zone-event hooks; they visit the zones and take no action.
void PROCESS_ZONE_EACHSTEP_TRIGGERS(const std::string& who, const std::vector<int32_t>& zones);
void PROCESS_ZONE_ENTRY_TRIGGERS(const std::string& who, const std::vector<int32_t>& oldzones,
                                 const std::vector<int32_t>& newzones);
bool CATERPILLAR_IS_SUSPENDED();
bool PLAYER_IS_SUSPENDED();
