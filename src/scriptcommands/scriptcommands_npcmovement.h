// The NPC movement and position commands: walking, placing, turning and
// reading the current map's NPC instances by NPC reference, wall tests, NPC
// pathfinding overrides, and using an NPC as the player would (the main loop
// does it after the script step while the command waits). Most of them are
// silent about a reference that names no NPC; the pathfinding ones report it
// at level 5. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_npcmovement_commands();
