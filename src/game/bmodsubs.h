// Experience, levels and stats of the heroes in the party slots, and the
// hand-over of HP and MP between the party and a battle. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "game/battle_udts.h"
#include "gamedata/udts.h"

int32_t HERO_TOTAL_EXP(int32_t hero_slot);
int32_t ALLOWED_TO_GAIN_LEVELS(int32_t heroslot);
// Stats are not touched: UPDATESTATSLEVELUP follows.
void GIVEHEROEXPERIENCE(int32_t who, int32_t exper);
void UPDATESTATSLEVELUP(int32_t hero_slot, bool allowforget);
void SETHEROEXPERIENCE(int32_t who, int32_t amount, bool allowforget);
void LEARN_SPELLS_FOR_CURRENT_LEVEL(int32_t who, bool allowforget);
void HERO_TOTAL_EQUIPMENT_BONUSES(int32_t hero_slot, std::array<int32_t, STAT_COUNT>& bonuses);
void RECOMPUTE_HERO_MAX_STATS(int32_t hero_slot);
void COMPUTE_HERO_BASE_STATS_FROM_MAX(int32_t hero_slot);
void UPDATE_HERO_MAX_AND_CUR_STATS(int32_t who);
void GET_MAX_LEVELMP(std::array<int32_t, 8>& ret, int32_t hero_level);
void RESET_LEVELMP(int32_t hero);
// bslot holds at least the four hero units.
void EXPORT_BATTLE_HERO_STATS(std::span<const BATTLESPRITE> bslot);
void IMPORT_BATTLE_HERO_STATS(std::span<BATTLESPRITE> bslot);
