/*
 * Decides whether a walking NPC or hero would run into a wall, a zone border or another walker,
 * and finds which walker stands on a tile or under a pixel. The checks by direction turn it into a
 * one-tile move and pass it to the checks by xgo and ygo, which test walls first and walkers last
 * and report the first hit. The checks "at" a tile move the walker there, ask the same question
 * and put it back. All of them read the shared NPC and hero tables and the map settings, and the
 * "at" checks also write to them for a moment.
 */
#include "game/collision.h"

#include <cmath>
#include <functional>
#include <string>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/util.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/pathfinding.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/tilemaps.h"

namespace {

constexpr int32_t GMAP_FOOT_OFFSET = 11;

bool suspended(int32_t bit) {
    return READBIT(GEN, genSuspendBits, bit) != 0;
}

// The tile a destination pixel rounds to (halves to even), wrapped, as the
// collision cache counts tiles.
XYPAIR cache_tile(XYPAIR pos, int32_t xgo, int32_t ygo) {
    // In doubles, so that no position and move can overflow the difference.
    XYPAIR t{round_to_int32_saturating((static_cast<double>(pos.X) - xgo) / 20.0),
             round_to_int32_saturating((static_cast<double>(pos.Y) - ygo) / 20.0)};
    WRAPXY(t, 1);
    return t;
}

// One tile in pixels, pointing the way the walker faces. The checks take the opposite sign,
// because xgo and ygo are subtracted from a position to get its destination: from X 100, an xgo of
// -20 leads to 120.
XYPAIR step_of(int32_t direction) {
    XYPAIR go{0, 0};
    XYPAIR_MOVE(go, direction, 20);
    return go;
}

// start.Y comes with the foot offset added, so it is taken apart: pixel,
// walker and offset may each lie anywhere in the 32-bit range.
bool in_box(XYPAIR pixel, XYPAIR start, int32_t foot) {
    // The far edges are outside, so neighbouring boxes don't overlap: a walker at X 100 covers 100
    // to 119.
    const int64_t dx = int64_t{pixel.X} - start.X, dy = int64_t{pixel.Y} - start.Y - foot;
    return dx >= 0 && dx < 20 && dy >= 0 && dy < 20;
}

}  // namespace

// The sign of an ID marks an enabled or disabled NPC, and its size is the definition plus one: 3
// and -3 both mean NPCS[2]. An ID of 0 or one past the table gives null, which callers must
// handle.
const NPCTYPE* npc_definition(const NPCINST& npci, const char* what) {
    // Widened first, as the absolute value of the lowest 32-bit number has no 32-bit form.
    const int64_t def = std::abs(int64_t{npci.ID}) - 1;
    if (def < 0 || def >= static_cast<int64_t>(NPCS.size())) {
        // A copy (a test's, a path search's) has no slot number.
        const std::less<const NPCINST*> before;
        // std::less orders pointers into different objects reliably, which a plain < doesn't
        // promise.
        const bool in_table = !before(&npci, NPC.data()) && before(&npci, NPC.data() + MAX_NPC_INSTANCES);
        DEBUG(std::string(what) + ": NPC slot " + (in_table ? std::to_string(&npci - NPC.data()) : std::string("?")) +
              " has ID " + std::to_string(npci.ID) + ", which names no loaded NPC definition");
        return nullptr;
    }
    return &NPCS[def];
}

bool NPC_COLLISION_CHECK(const NPCINST& npci, const NPCTYPE& npcdata, int32_t xgo, int32_t ygo,
                         WALKABOUTCOLLISIONTYPE& collision_type, const NPCCOLLISIONCACHE* npc_ccache) {
    collision_type = COLLIDENONE;
    // Adding half a tile picks the nearest one for walls and zones: X 109 belongs to tile 5, X 110
    // to tile 6. The walker tests below use the exact position instead.
    const XYPAIR tilepos{static_cast<int32_t>((int64_t{npci.X} + 10) / 20),
                         static_cast<int32_t>((int64_t{npci.Y} + 10) / 20)};
    const XYPAIR pixelpos{tilepos.X * 20, tilepos.Y * 20};
    // Suspended or ignored walls switch off both zone tests too.
    if (!suspended(suspendNpcWalls) && npci.IGNORE_WALLS == NO) {
        if (WRAPPASS(tilepos.X, tilepos.Y, xgo, ygo, false, npcdata.IGNORE_PASSMAP != 0)) {
            collision_type = COLLIDEWALL;
            return true;
        }
        // The definition's own zone comes first and 0 falls back to the map's. If that is below 1
        // as well, the NPC is not confined.
        int32_t zone = npcdata.DEFAULTZONE != 0 ? npcdata.DEFAULTZONE : gmap_word(gmapDefaultZone);
        if (zone >= 1 && !WRAPZONECHECK(zone, pixelpos, {xgo, ygo})) {
            collision_type = COLLIDEMOVEZONE;
            return true;
        }
        // The opposite sense to the zone above: here being inside the zone is what stops the NPC.
        zone = npcdata.DEFAULTWALLZONE != 0 ? npcdata.DEFAULTWALLZONE : gmap_word(gmapDefaultWallZone);
        if (zone >= 1 && WRAPZONECHECK(zone, pixelpos, {xgo, ygo})) {
            collision_type = COLLIDEAVOIDZONE;
            return true;
        }
    }
    if (!suspended(suspendObstruction) && npci.NOT_OBSTRUCTION == NO) {
        if (!npc_ccache) {
            for (const NPCINST& other : NPC) {
                // The NPC leaves itself out by address. A copy of a table entry doesn't match, and
                // can collide with the original.
                if (other.ID <= 0 || &other == &npci || other.NOT_OBSTRUCTION != NO) continue;
                if (WRAPCOLLISION(npci.POS(), {xgo, ygo}, other.POS(), other.XYGO())) {
                    collision_type = COLLIDENPC;
                    return true;
                }
            }
        } else {
            // The cache is asked about the destination tile alone; the other NPC's own movement,
            // its kind and its identity play no part here.
            const XYPAIR t = cache_tile(npci.POS(), xgo, ygo);
            if (npc_ccache->MARKED(t.X, t.Y)) {
                collision_type = COLLIDENPC;
                return true;
            }
        }
        // Only the leader blocks an NPC, and not one with activation 2; HERO_COLLISION_CHECK lets
        // heroes through the same kind.
        if (npcdata.ACTIVATION != 2 && WRAPCOLLISION(npci.POS(), {xgo, ygo}, HEROPOS(0), HEROW[0].XYGO())) {
            collision_type = COLLIDEHERO;
            return true;
        }
    }
    return false;
}

bool NPC_COLLISION_CHECK(const NPCINST& npci, const NPCTYPE& npcdata, int32_t direction,
                         WALKABOUTCOLLISIONTYPE& collision_type, const NPCCOLLISIONCACHE* npc_ccache) {
    const XYPAIR go = step_of(direction);
    return NPC_COLLISION_CHECK(npci, npcdata, -go.X, -go.Y, collision_type, npc_ccache);
}

bool NPC_COLLISION_CHECK(const NPCINST& npci, int32_t direction, WALKABOUTCOLLISIONTYPE& collision_type,
                         const NPCCOLLISIONCACHE* npc_ccache) {
    const NPCTYPE* def = npc_definition(npci, "NPC_COLLISION_CHECK");
    // An NPC without a definition is treated as walled in, so it stays where it is.
    if (!def) {
        collision_type = COLLIDEWALL;
        return true;
    }
    return NPC_COLLISION_CHECK(npci, *def, direction, collision_type, npc_ccache);
}

bool HERO_COLLISION_CHECK(int32_t rank, int32_t xgo, int32_t ygo, WALKABOUTCOLLISIONTYPE& collision_type,
                          const NPCCOLLISIONCACHE* npc_ccache) {
    collision_type = COLLIDENONE;
    const XYPAIR tilepos = HEROTPOS(rank);
    if (!suspended(suspendHeroWalls)) {
        // The wall is tested first, so leave to ignore walls is looked up only when one is in the
        // way. Heroes have no zone test.
        if (WRAPPASS(tilepos.X, tilepos.Y, xgo, ygo, false, false) && !HERO_SHOULD_IGNORE_WALLS(rank)) {
            collision_type = COLLIDEWALL;
            return true;
        }
    }
    if (!suspended(suspendObstruction)) {
        const XYPAIR pos = HEROPOS(rank);
        if (!npc_ccache) {
            for (const NPCINST& npc : NPC) {
                if (npc.ID <= 0 || npc.NOT_OBSTRUCTION != NO) continue;
                const NPCTYPE* def = npc_definition(npc, "HERO_COLLISION_CHECK");
                // An NPC whose definition can't be found doesn't block heroes, unlike the check
                // for its own steps, which stops it.
                if (!def || def->ACTIVATION == 2) continue;
                if (WRAPCOLLISION(npc.POS(), npc.XYGO(), pos, {xgo, ygo})) {
                    collision_type = COLLIDENPC;
                    return true;
                }
            }
        } else {
            const XYPAIR t = cache_tile(pos, xgo, ygo);
            if (npc_ccache->MARKED(t.X, t.Y)) {
                collision_type = COLLIDENPC;
                return true;
            }
        }
    }
    return false;
}

bool HERO_COLLISION_CHECK(int32_t rank, int32_t direction, WALKABOUTCOLLISIONTYPE& collision_type,
                          const NPCCOLLISIONCACHE* npc_ccache) {
    const XYPAIR go = step_of(direction);
    return HERO_COLLISION_CHECK(rank, -go.X, -go.Y, collision_type, npc_ccache);
}

bool NPC_COLLISION_CHECK_AT(NPCINST& npci, XYPAIR tile, int32_t direction, WALKABOUTCOLLISIONTYPE& collision_type,
                            const NPCCOLLISIONCACHE* npc_ccache) {
    // The NPC is moved in place, not copied, so that the check still recognises it in the table
    // and leaves it out. Position and movement are restored before the return, so any new exit in
    // between has to restore them as well.
    const XYPAIR savepos = npci.POS(), savego = npci.XYGO();
    // Wraps on overflow, since a huge tile number would otherwise overflow a signed
    // multiplication.
    npci.X = wrap_mul(tile.X, 20);
    npci.Y = wrap_mul(tile.Y, 20);
    npci.XGO = npci.YGO = 0;
    const bool result = NPC_COLLISION_CHECK(npci, direction, collision_type, npc_ccache);
    npci.X = savepos.X;
    npci.Y = savepos.Y;
    npci.XGO = savego.X;
    npci.YGO = savego.Y;
    return result;
}

bool HERO_COLLISION_CHECK_AT(int32_t rank, XYPAIR tile, int32_t direction, WALKABOUTCOLLISIONTYPE& collision_type,
                             const NPCCOLLISIONCACHE* npc_ccache) {
    HEROWALKABOUT& w = HEROW[rank & 3];
    const XYPAIR savepos = HEROPOS(rank), savego = w.XYGO();
    HEROX(rank) = wrap_mul(tile.X, 20);
    HEROY(rank) = wrap_mul(tile.Y, 20);
    w.XGO = w.YGO = 0;
    const bool result = HERO_COLLISION_CHECK(rank, direction, collision_type, npc_ccache);
    HEROX(rank) = savepos.X;
    HEROY(rank) = savepos.Y;
    w.XGO = savego.X;
    w.YGO = savego.Y;
    return result;
}

// Walls and zones are tested first, so a walker standing behind a wall is not reported: the type
// is then the wall's and the result false.
bool NPC_COLLISION_CHECK_NPCS_AND_HEROES(const NPCINST& npci, int32_t direction) {
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    NPC_COLLISION_CHECK(npci, direction, type);
    return type == COLLIDENPC || type == COLLIDEHERO;
}

namespace {
// Relies on walls and zones being tested before walkers: if a walker was hit, the walls and zones
// had already let the step pass.
bool walls_and_zones_only(bool collided, WALKABOUTCOLLISIONTYPE type) {
    return collided && type != COLLIDENPC && type != COLLIDEHERO;
}
}  // namespace

bool NPC_COLLISION_CHECK_WALLS_AND_ZONES(const NPCINST& npci, int32_t direction) {
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    const bool collided = NPC_COLLISION_CHECK(npci, direction, type);
    return walls_and_zones_only(collided, type);
}

bool NPC_COLLISION_CHECK_AT_WALLS_AND_ZONES(NPCINST& npci, XYPAIR tile, int32_t direction) {
    WALKABOUTCOLLISIONTYPE type = COLLIDENONE;
    const bool collided = NPC_COLLISION_CHECK_AT(npci, tile, direction, type);
    return walls_and_zones_only(collided, type);
}

int32_t NPC_AT_SPOT(XYPAIR tilepos, int32_t copynum) {
    int32_t found = 0;
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        const NPCINST& npc = NPC[i];
        // Plain division without the half tile added in NPC_COLLISION_CHECK: an NPC at X 119 is on
        // tile 5 here, while its collision check starts from tile 6.
        if (npc.ID <= 0 || npc.X / 20 != tilepos.X || npc.Y / 20 != tilepos.Y) continue;
        // copynum counts from 0 in slot order: with two NPCs on the tile, 0 and 1 find them and 2
        // gives -1.
        if (found++ == copynum) return i;
    }
    return -1;
}

// Uses the same test as NPC_AT_SPOT, so that function finds an NPC for each copynum from 0 to this
// count less one.
int32_t COUNT_NPCS_AT_SPOT(XYPAIR tilepos) {
    int32_t count = 0;
    for (const NPCINST& npc : NPC) {
        if (npc.ID > 0 && npc.X / 20 == tilepos.X && npc.Y / 20 == tilepos.Y) count++;
    }
    return count;
}

int32_t NPC_AT_PIXEL(XYPAIR pixelpos, int32_t copynum, bool allow_disabled) {
    const int32_t foot = gmap_word(GMAP_FOOT_OFFSET);
    int32_t found = 0;
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        const NPCINST& npc = NPC[i];
        // ID 0 is an empty slot and is skipped even when disabled NPCs, which have negative IDs,
        // are allowed.
        if (npc.ID == 0 || (npc.ID < 0 && !allow_disabled)) continue;
        if (!in_box(pixelpos, npc.POS(), foot)) continue;
        if (found++ == copynum) return i;
    }
    return -1;
}

int32_t HERO_AT_PIXEL(XYPAIR pixelpos) {
    const int32_t foot = gmap_word(GMAP_FOOT_OFFSET);
    for (int32_t rank = 0; rank < 4; rank++) {
        const XYPAIR pos = HEROPOS(rank);
        // Where heroes overlap, the lowest rank wins, so the leader comes first.
        if (in_box(pixelpos, pos, foot)) return rank;
    }
    return -1;
}

// Drops the whole tiles still to go and keeps the step under way, so the walker doesn't stop
// between tiles: 50 pixels left become 10, and -50 become -10.
void CANCEL_NPC_WALK(NPCINST& npci) {
    npci.XGO %= 20;
    npci.YGO %= 20;
}

void CANCEL_HERO_WALK(int32_t rank) {
    // Masked to two bits, so the index stays within ranks 0 to 3.
    HEROWALKABOUT& w = HEROW[rank & 3];
    w.XGO %= 20;
    w.YGO %= 20;
}
