// Walkabout collision and lookup: whether a hero or NPC can make a step, and
// what stops it; which walker stands on a tile or covers a pixel; cutting a
// walk short. The tests read the walkers and the map and change only their
// by-reference arguments (the _AT forms put the walker back). A null cache
// scans all NPCs. Main thread only.
#pragma once

#include <cstdint>

#include "foundation/numbers.h"
#include "gamedata/udts.h"

struct NPCCOLLISIONCACHE;

enum WALKABOUTCOLLISIONTYPE : int32_t {
    COLLIDENONE = 0,
    COLLIDEWALL = 1,       // a wall or the map edge
    COLLIDEMOVEZONE = 2,   // the step leaves the NPC's allowed zone
    COLLIDEAVOIDZONE = 3,  // the step enters the NPC's forbidden zone
    COLLIDENPC = 4,
    COLLIDEHERO = 5,
};

// YES when npci cannot make the pending move (xgo, ygo) from where it stands.
bool NPC_COLLISION_CHECK(const NPCINST& npci, const NPCTYPE& npcdata, int32_t xgo, int32_t ygo,
                         WALKABOUTCOLLISIONTYPE& collision_type, const NPCCOLLISIONCACHE* npc_ccache = nullptr);
// A one-tile step in direction.
bool NPC_COLLISION_CHECK(const NPCINST& npci, const NPCTYPE& npcdata, int32_t direction,
                         WALKABOUTCOLLISIONTYPE& collision_type, const NPCCOLLISIONCACHE* npc_ccache);
// With the instance's own definition (|ID| - 1), hidden ones too. An empty
// slot or a definition that is not loaded answers YES with COLLIDEWALL.
bool NPC_COLLISION_CHECK(const NPCINST& npci, int32_t direction, WALKABOUTCOLLISIONTYPE& collision_type,
                         const NPCCOLLISIONCACHE* npc_ccache = nullptr);
bool HERO_COLLISION_CHECK(int32_t rank, int32_t xgo, int32_t ygo, WALKABOUTCOLLISIONTYPE& collision_type,
                          const NPCCOLLISIONCACHE* npc_ccache = nullptr);
bool HERO_COLLISION_CHECK(int32_t rank, int32_t direction, WALKABOUTCOLLISIONTYPE& collision_type,
                          const NPCCOLLISIONCACHE* npc_ccache);
// The direction test as if the walker stood still on tile.
bool NPC_COLLISION_CHECK_AT(NPCINST& npci, XYPAIR tile, int32_t direction,
                            WALKABOUTCOLLISIONTYPE& collision_type, const NPCCOLLISIONCACHE* npc_ccache = nullptr);
bool HERO_COLLISION_CHECK_AT(int32_t rank, XYPAIR tile, int32_t direction,
                             WALKABOUTCOLLISIONTYPE& collision_type, const NPCCOLLISIONCACHE* npc_ccache = nullptr);
// Only NPCs and the leader count.
bool NPC_COLLISION_CHECK_NPCS_AND_HEROES(const NPCINST& npci, int32_t direction);
// Only walls and zones count.
bool NPC_COLLISION_CHECK_WALLS_AND_ZONES(const NPCINST& npci, int32_t direction);
bool NPC_COLLISION_CHECK_AT_WALLS_AND_ZONES(NPCINST& npci, XYPAIR tile, int32_t direction);

// The copynum-th (from 0) shown instance whose POS \ 20 is tilepos, or -1.
int32_t NPC_AT_SPOT(XYPAIR tilepos, int32_t copynum);
int32_t COUNT_NPCS_AT_SPOT(XYPAIR tilepos);
// The copynum-th instance whose 20 x 20 box at (X, Y + GMAP word 11) holds
// the map pixel; hidden ones count only with allow_disabled. -1 if none.
int32_t NPC_AT_PIXEL(XYPAIR pixelpos, int32_t copynum = 0, bool allow_disabled = false);
// The first rank 0..3 whose box holds the pixel, or -1.
int32_t HERO_AT_PIXEL(XYPAIR pixelpos);

// The walker finishes the tile it is crossing and drops further whole tiles.
void CANCEL_NPC_WALK(NPCINST& npci);
void CANCEL_HERO_WALK(int32_t rank);

// The definition a slot names (|ID| - 1), or null for an empty slot or one
// beyond the loaded definitions; every refusal is logged with what.
const NPCTYPE* npc_definition(const NPCINST& npci, const char* what);
