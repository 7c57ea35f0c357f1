// Using NPCs: finding the NPC the use key reaches and carrying out a use
// (item, turn, one-time tag, script, vehicle, text box). Main thread only.
#pragma once

#include <cstdint>

// Causes of a use.
enum NPCUSECAUSE : int32_t { USE_BY_KEY = 0, USE_BY_TOUCH = 1, USE_BY_SCRIPT = 2 };

// The instance 0..299 the use key reaches, or -1. May turn the found NPC
// back toward the tile the leader faces.
int32_t FIND_USEABLE_NPC();
// A negative npcnum, an empty slot and one naming no loaded definition do
// nothing (the last two logged).
void USENPC(int32_t cause, int32_t npcnum);
