// The commands for heroes walking on the map: walking, placing, turning and
// reading the caterpillar's heroes by caterpillar rank, their speed and
// height, the hero-wall and caterpillar suspension, wall tests and hero
// pathfinding. The commands set what is left to walk (XGO, YGO: positive
// walks left and up; a tile is 20 pixels); map mode's ticks walk it.
// Main thread only.
#pragma once

#include <cstdint>

// The remaining walk of one tile step in direction 0..3 (up, right, down,
// left) of n tiles in the walk's sign convention: x for 1 and 3, y for 0 and 2.
// Shared with the NPC walking commands.
void WALK_STEP(int32_t direction, int32_t tiles, int32_t& xgo, int32_t& ygo);
// A direction argument as a facing: its absolute value mod 4, taken in 64 bits.
int32_t SCRIPT_DIRECTION(int32_t arg);

// Puts the family's bodies into the command table.
void register_herowalking_commands();
