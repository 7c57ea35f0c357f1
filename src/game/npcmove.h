// NPC movement: once a tick every shown NPC either chooses its next step by
// its definition's movement type (or by a script's pathfinding override) or
// walks the step it has, testing walls, zones, other NPCs and the leader at
// the start of each tile; the NPC of the vehicle in use rides under the
// leader instead. Also the NPCs' still-tick counts and zone lists, and touch
// NPCs that walk into the leader. Main thread only.
//
// Movement types (NPCTYPE::MOVETYPE): 0 stand still (also negative and above
// 15), 1 wander, 2 pace (turn around at walls), 3 and 4 walk and turn right
// or left, 5 walk and turn at random, 6 and 7 meander toward or away from the
// leader, 8 walk in place, 9 and 10 chase or avoid the leader directly,
// 11 and 12 follow walls on the right or left, 13 and 14 the same stopping
// for others, 15 chase the leader by A*.
#pragma once

#include <cstdint>

#include "game/collision.h"
#include "gamedata/udts.h"

void UPDATE_NPCS();

// The next step of a standing NPC: the override's walk when there is one,
// else (speed not 0, or type 8) its movement type's.
void PICK_NPC_ACTION(NPCINST& npci, const NPCTYPE& npcdata);
// One tick of a pending step; true when the step ended this tick. A speed
// that does not divide 20 ends exactly on the tile; a negative one is 0.
bool PERFORM_NPC_MOVE(int32_t npcnum, NPCINST& npci, const NPCTYPE& npcdata);
// The movement type's reaction to being blocked; none while the NPC's AI is
// suspended or an override is active.
void NPCHITWALL(NPCINST& npci, const NPCTYPE& npcdata, WALKABOUTCOLLISIONTYPE collision_type);
void CANCEL_NPC_MOVEMENT_OVERRIDE(NPCINST& npci);
// The definition's mode, else GMAP word 378, else OBMODENPCSOBSTRUCT.
PATHFINDINGOBSTRUCTIONMODE NPC_PATHFINDING_COLLISION_RULE(const NPCINST& npci);
// The zones at the NPC's tile become its CURZONES (label "npc" + npcref).
void UPDATE_NPC_ZONES(int32_t npcref);

// The step routines.
void NPCMOVE_WALK_AHEAD(NPCINST& npci);
void NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(NPCINST& npci, int32_t new_dir);
void NPCMOVE_RANDOM_WANDER(NPCINST& npci);
void NPCMOVE_MEANDERING_CHASE(NPCINST& npci, bool avoid_instead);
void NPCMOVE_MEANDERING_AVOID(NPCINST& npci);
void NPCMOVE_WALK_IN_PLACE(NPCINST& npci);
void NPCMOVE_DIRECT_CHASE(NPCINST& npci, const NPCTYPE& npcdata);
void NPCMOVE_DIRECT_AVOID(NPCINST& npci, const NPCTYPE& npcdata);
// side +1 keeps a wall on the NPC's right, -1 on its left.
void NPCMOVE_FOLLOW_WALLS(NPCINST& npci, const NPCTYPE& npcdata, int32_t side);
void NPCMOVE_FOLLOW_WALLS_STOP_FOR_OTHERS(NPCINST& npci, const NPCTYPE& npcdata, int32_t side);
void NPCMOVE_PATHFINDING_CHASE(NPCINST& npci, const NPCTYPE& npcdata);

