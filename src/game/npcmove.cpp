// NPC movement.
#include "game/npcmove.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/heromove.h"
#include "game/pathfinding.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"

namespace {

constexpr int32_t GMAP_DEFAULT_PATHFINDING_MODE = 378;
// Passed as MAXSEARCH: once the open and closed tiles together reach 1000 a search opens no more,
// which bounds what one chase may cost on a large map.
constexpr int32_t PATHFINDING_SEARCH_LIMIT = 1000;
// Counted down in NPCMOVE_PATHFINDING_CHASE: after a search that yields no step, the next 10 calls
// only count down and the 11th searches again, so an enclosed NPC does not run a full search every
// tick.
constexpr int32_t FAILED_SEARCH_COOLDOWN = 10;

bool map_wraps() {
    return gmap_word(gmapEdgeMode) == MAPEDGEWRAP;
}

// The definition of a shown instance; a slot naming no loaded definition
// (a damaged lump or save) takes no turn. The collision tests report such a
// slot when something else asks about it.
const NPCTYPE* shown_definition(const NPCINST& npc) {
    // IDs are one-based, so ID 1 is NPCS[0]; 0 is an empty slot and a negative ID is a hidden
    // instance.
    if (npc.ID <= 0 || static_cast<size_t>(npc.ID - 1) >= NPCS.size()) return nullptr;
    return &NPCS[npc.ID - 1];
}

// The NPC's tile in the step routines: its position over 20, halves to even.
XYPAIR npc_tile(const NPCINST& npci) {
    return npci.POS() / 20.0;
}

// Follow-walls with all its tests, or with the walls-and-zones-only ones of
// the stop-for-others types.
void follow_walls(NPCINST& npci, const NPCTYPE& npcdata, int32_t side, bool walls_and_zones_only) {
    // Directions run clockwise (0 up, 1 right, 2 down, 3 left), so with side 1 an NPC facing 0
    // looks for its wall in direction 1. The routine only picks a direction and sets a step;
    // PERFORM_NPC_MOVE still tests that step.
    WALKABOUTCOLLISIONTYPE unused = COLLIDENONE;
    const auto blocked = [&](int32_t dir) {
        return walls_and_zones_only ? NPC_COLLISION_CHECK_WALLS_AND_ZONES(npci, dir)
                                    : NPC_COLLISION_CHECK(npci, npcdata, dir, unused, nullptr);
    };
    const auto blocked_at = [&](XYPAIR tile, int32_t dir) {
        return walls_and_zones_only ? NPC_COLLISION_CHECK_AT_WALLS_AND_ZONES(npci, tile, dir)
                                    : NPC_COLLISION_CHECK_AT(npci, tile, dir, unused, nullptr);
    };
    int32_t d = WALKROTATE(npci.DIR, side, 1);  // toward the wall side
    if (!blocked(d)) {
        XYPAIR tile = npc_tile(npci);
        XYPAIR_MOVE(tile, d, 1);
        // From the side tile the way back past the NPC is walled: the wall turns the corner here.
        if (blocked_at(tile, WALKROTATE(d, side, 1))) {
            NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(npci, d);
            return;
        }
        d = WALKROTATE(d, side, 1);
        XYPAIR_MOVE(tile, d, 1);
        // Diagonally behind on the wall side: the followed wall ends just behind.
        if (blocked_at(tile, WALKROTATE(d, side, 1))) {
            NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(npci, WALKROTATE(d, -side, 1));
            return;
        }
    }
    if (blocked(npci.DIR)) {
        // The new direction is not tested here. In a dead end facing 0 with side 1, the NPC turns
        // to 3 and PERFORM_NPC_MOVE drops that step; on the next tick 0 and 3 are both blocked, so
        // it turns to 2 and walks out.
        NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(npci, WALKROTATE(npci.DIR, -side, 1));
    } else {
        NPCMOVE_WALK_AHEAD(npci);
    }
}

// The axis a direct chase (or, with avoid, a direct avoid) steps along.
void direct_step(NPCINST& npci, const NPCTYPE& npcdata, bool avoid) {
    // Measured in tiles as a plain difference, without a way across the edge of a wrapping map.
    // Negating it for an avoid lets the same code choose a direction leading away.
    XYPAIR dist = HEROTPOS(0) - npc_tile(npci);
    if (avoid) dist = -dist;
    const int32_t ax = std::abs(dist.X), ay = std::abs(dist.Y);
    int32_t axis;
    if (dist.X == 0) {
        axis = 1;
    } else if (dist.Y == 0) {
        axis = 0;
    } else {
        // The chase closes the shorter gap first, the avoid widens the longer.
        if (ax == ay) {
            axis = 0;
        } else {
            // For a distance of 2 across and 5 down, the chase gets axis 0 (2 < 5 is true, and
            // differs from avoid being false), while the avoid gets axis 1.
            axis = (ax < ay) != avoid ? 0 : 1;
        }
        bool obstructed[2];
        for (int32_t i = 0; i < 2; i++) {
            WALKABOUTCOLLISIONTYPE unused = COLLIDENONE;
            obstructed[i] = NPC_COLLISION_CHECK(npci, npcdata, XYPAIR_DIRECTION(dist, i, npci.DIR), unused, nullptr);
        }
        // The other axis is taken even if it is obstructed too; PERFORM_NPC_MOVE then drops the
        // step.
        if (obstructed[axis]) axis = 1 - axis;
    }
    npci.DIR = XYPAIR_DIRECTION(dist, axis, npci.DIR);
    NPCMOVE_WALK_AHEAD(npci);
}

// Compares element by element, so both lists must be in the same order. UPDATE_NPC_ZONES sorts
// each list before comparing and storing it.
bool same_zones(const int32_t* typed, const std::vector<int32_t>& zones) {
    const int32_t n = array_length(const_cast<int32_t*>(typed));
    if (n != static_cast<int32_t>(zones.size())) return false;
    return std::equal(zones.begin(), zones.end(), typed);
}

}  // namespace

// ---- The tick --------------------------------------------------------------------------------

void UPDATE_NPCS() {
    // Read once before the loop, so a change made by something that runs during the loop counts
    // from the next tick.
    const bool npcs_suspended = READBIT(GEN, genSuspendBits, suspendNpcs) != 0;
    for (int32_t o = 0; o < MAX_NPC_INSTANCES; o++) {
        NPCINST& npc = NPC[o];
        const NPCTYPE* def = shown_definition(npc);
        if (!def) continue;
        if (VSTATE.ACTIVE != NO && o == VSTATE.NPC) {
            // Under the party; left where it is while the party climbs on or off.
            if (VSTATE.MOUNTING == NO && VSTATE.TRIGGER_CLEANUP == NO && VSTATE.AHEAD == NO) {
                npc.X = HEROX(0);
                npc.Y = HEROY(0);
                npc.Z = HEROZ(0);
                npc.DIR = HERODIR(0);
                npc.FRAME = HEROW[0].WTOG;
            }
        } else if (npc.XGO == 0 && npc.YGO == 0) {
            // An override moves the NPC even while NPCs are suspended or it speaks.
            const bool own_choice = o != TXT.SAYER && !npcs_suspended && npc.SUSPEND_AI == NO;
            if (own_choice || npc.PATHOVER.OVERRIDE != NPCOVERRIDEMOVE::NONE) PICK_NPC_ACTION(npc, *def);
        }
        // Taken after the vehicle's NPC has been placed under the leader, so being carried along
        // does not count as moving for STILLTICKS.
        const XYPAIR oldpos = npc.POS();
        // A step chosen just above starts in this same tick. A standing NPC skips the call, so its
        // walking frame does not advance here.
        const bool finished = (npc.XGO != 0 || npc.YGO != 0) && PERFORM_NPC_MOVE(o, npc, *def);
        npc.STILLTICKS = npc.POS() == oldpos ? npc.STILLTICKS + 1 : 0;
        // Must come before the each-step triggers, which read CURZONES and would otherwise run for
        // the zones of the tile just left.
        UPDATE_NPC_ZONES(o);
        if (finished) {
            const int32_t n = array_length(npc.CURZONES);
            PROCESS_ZONE_EACHSTEP_TRIGGERS("npc" + std::to_string(o),
                                           std::vector<int32_t>(npc.CURZONES, npc.CURZONES + n));
        }
    }
}

void PICK_NPC_ACTION(NPCINST& npci, const NPCTYPE& npcdata) {
    // Tested before the speed, so an override on an NPC of speed 0 still reaches the code that
    // gives it up.
    if (npci.PATHOVER.OVERRIDE != NPCOVERRIDEMOVE::NONE) {
        NPCMOVE_PATHFINDING_CHASE(npci, npcdata);
        return;
    }
    if (npcdata.MOVETYPE != 8 && npcdata.SPEED == 0) return;
    switch (npcdata.MOVETYPE) {
        case 1: NPCMOVE_RANDOM_WANDER(npci); break;
        // Types 2 to 5 all walk straight on here; they differ only in how NPCHITWALL turns them
        // once they are blocked.
        case 2:
        case 3:
        case 4:
        case 5: NPCMOVE_WALK_AHEAD(npci); break;
        case 6: NPCMOVE_MEANDERING_CHASE(npci, false); break;
        case 7: NPCMOVE_MEANDERING_AVOID(npci); break;
        case 8: NPCMOVE_WALK_IN_PLACE(npci); break;
        case 9: NPCMOVE_DIRECT_CHASE(npci, npcdata); break;
        case 10: NPCMOVE_DIRECT_AVOID(npci, npcdata); break;
        case 11: NPCMOVE_FOLLOW_WALLS(npci, npcdata, 1); break;
        case 12: NPCMOVE_FOLLOW_WALLS(npci, npcdata, -1); break;
        case 13: NPCMOVE_FOLLOW_WALLS_STOP_FOR_OTHERS(npci, npcdata, 1); break;
        case 14: NPCMOVE_FOLLOW_WALLS_STOP_FOR_OTHERS(npci, npcdata, -1); break;
        case 15: NPCMOVE_PATHFINDING_CHASE(npci, npcdata); break;
        default: break;
    }
}

bool PERFORM_NPC_MOVE(int32_t npcnum, NPCINST& npci, const NPCTYPE& npcdata) {
    // Advances on every tick with a pending step, including a blocked one, so it also serves as
    // the one-in-four counter for bumping into the leader.
    LOOPVAR(npci.FRAME, 0, 3, 1);
    bool hit_something = false;
    bool didgo = false;
    if (MOVDIVIS(npci.XGO) || MOVDIVIS(npci.YGO)) {
        WALKABOUTCOLLISIONTYPE collision_type = COLLIDENONE;
        if (NPC_COLLISION_CHECK(npci, npcdata, npci.XGO, npci.YGO, collision_type, nullptr)) {
            // The step is dropped whatever was hit, so the NPC stands and chooses again next tick.
            // Only the reaction below is held back for the leader.
            npci.XGO = npci.YGO = 0;
            // An NPC bumping into the leader reacts on every fourth tick.
            if (collision_type != COLLIDEHERO || npci.FRAME == 3 || npcdata.MOVETYPE == 13 ||
                npcdata.MOVETYPE == 14) {
                NPCHITWALL(npci, npcdata, collision_type);
                hit_something = true;
            }
        }
    }
    if (!hit_something) {
        const int32_t speed = std::max(npcdata.SPEED, 0);
        if (speed != 0) {
            if (npci.XGO != 0 || npci.YGO != 0) {
                step_axis(npci.XGO, npci.X, speed);
                step_axis(npci.YGO, npci.Y, speed);
                // True whenever both remainders are whole tiles. At speed 4 a step of 20 leaves
                // 16, 12, 8, 4 and 0, so the fifth tick reports the end of the step.
                didgo = npci.XGO % 20 == 0 && npci.YGO % 20 == 0;
            }
        } else {
            // An NPC without speed could never finish the step. Dropping the override as well
            // keeps PICK_NPC_ACTION from setting the same step again next tick.
            npci.XGO = npci.YGO = 0;
            CANCEL_NPC_MOVEMENT_OVERRIDE(npci);
        }
        XYPAIR pos = npci.POS(), xygo = npci.XYGO();
        // Works on copies of the position and the remaining step, which are then written back.
        // Being cropped counts as hitting a wall, so pacing and turning NPCs react at the map's
        // edge too.
        const bool cropped = CROPMOVEMENT(pos, xygo);
        npci.X = pos.X;
        npci.Y = pos.Y;
        npci.XGO = xygo.X;
        npci.YGO = xygo.Y;
        if (cropped) NPCHITWALL(npci, npcdata, COLLIDEWALL);
    }
    // Comes last because USENPC can run a script or box that reloads NPCS, after which npcdata
    // must not be read. Cause 1 is USE_BY_TOUCH.
    if (npcdata.ACTIVATION == 1 && TXT.SHOWING == NO && WRAPTOUCH(npci.POS(), HEROPOS(0), 20)) USENPC(1, npcnum);
    return didgo;
}

void NPCHITWALL(NPCINST& npci, const NPCTYPE& npcdata, WALKABOUTCOLLISIONTYPE collision_type) {
    if (npci.SUSPEND_AI != NO || npci.PATHOVER.OVERRIDE != NPCOVERRIDEMOVE::NONE) return;
    switch (npcdata.MOVETYPE) {
        // Adds 2 within 0 to 3, so 1 becomes 3. The new direction takes effect when the next step
        // is chosen.
        case 2: LOOPVAR(npci.DIR, 0, 3, 2); break;
        case 3: LOOPVAR(npci.DIR, 0, 3, 1); break;
        case 4: LOOPVAR(npci.DIR, 0, 3, -1); break;
        // May pick the blocked direction again, in which case the NPC is stopped and draws anew.
        case 5: npci.DIR = RANDINT(4); break;
        case 13:
        case 14:
            // A wall does not set the wait, since follow_walls steers around walls by itself.
            if (collision_type == COLLIDENPC || collision_type == COLLIDEHERO) npci.FOLLOW_WALLS_WAITING = YES;
            break;
        default: break;
    }
}

void CANCEL_NPC_MOVEMENT_OVERRIDE(NPCINST& npci) {
    // Resets every field to its default, so the cooldown and the still-tick limit go along with
    // the destination.
    npci.PATHOVER = PATHFINDEROVERRIDE{};
    // No map tile has these coordinates, whereas 0,0 would be a real one.
    npci.PATHOVER.DEST_POS = {-1, -1};
}

PATHFINDINGOBSTRUCTIONMODE NPC_PATHFINDING_COLLISION_RULE(const NPCINST& npci) {
    int32_t mode = OBMODEDEFAULT;
    // A hidden instance has a negated ID, so -5 and 5 both give index 4. Widening first keeps the
    // absolute value of the lowest 32-bit number from overflowing.
    const int64_t def = std::abs(int64_t{npci.ID}) - 1;
    if (def >= 0 && def < static_cast<int64_t>(NPCS.size())) mode = NPCS[def].PATHFINDING_OBSTRUCTION_MODE;
    if (mode == OBMODEDEFAULT) mode = gmap_word(GMAP_DEFAULT_PATHFINDING_MODE);
    if (mode == OBMODEDEFAULT) mode = OBMODENPCSOBSTRUCT;
    return static_cast<PATHFINDINGOBSTRUCTIONMODE>(mode);
}

void UPDATE_NPC_ZONES(int32_t npcref) {
    if (npcref < 0 || npcref >= MAX_NPC_INSTANCES) return;
    NPCINST& npc = NPC[npcref];
    static std::vector<int32_t> zones;  // kept between calls: 300 NPCs ask every tick
    GETZONESATTILE(ZMAP, zones, npc.X / 20, npc.Y / 20, 65534);
    // Sorted so that the comparison below sees only real changes of membership, not a different
    // order.
    std::sort(zones.begin(), zones.end());
    if (same_zones(npc.CURZONES, zones)) return;  // nothing entered or left
    const int32_t n = array_length(npc.CURZONES);
    // Needs the old and the new list together, so it must run before CURZONES is overwritten.
    PROCESS_ZONE_ENTRY_TRIGGERS("npc" + std::to_string(npcref), std::vector<int32_t>(npc.CURZONES, npc.CURZONES + n),
                                zones);
    if (!npc.CURZONES) V_NEW(npc.CURZONES);
    v_resize(npc.CURZONES, static_cast<int32_t>(zones.size()));
    std::copy(zones.begin(), zones.end(), npc.CURZONES);
}

// ---- Step routines ---------------------------------------------------------------------------

void NPCMOVE_WALK_AHEAD(NPCINST& npci) {
    // XGO and YGO hold the distance still to go with its sign reversed: the target is X - XGO, so
    // YGO = 20 leads up and XGO = -20 leads right. Nothing moves until PERFORM_NPC_MOVE. Any other
    // direction sets no step.
    switch (npci.DIR) {
        case 0: npci.YGO = 20; break;
        case 1: npci.XGO = -20; break;
        case 2: npci.YGO = -20; break;
        case 3: npci.XGO = 20; break;
        default: break;
    }
}

void NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(NPCINST& npci, int32_t new_dir) {
    npci.DIR = new_dir;
    NPCMOVE_WALK_AHEAD(npci);
}

void NPCMOVE_RANDOM_WANDER(NPCINST& npci) {
    // A percentage for each tick spent standing: a wanderer touching the leader starts to walk
    // five times less often, which makes it easier to reach.
    const int32_t chance = WRAPTOUCH(npci.POS(), HEROPOS(0), 20) ? 5 : 25;
    if (RANDINT(100) < chance) {
        npci.DIR = RANDINT(4);
        NPCMOVE_WALK_AHEAD(npci);
    }
}

void NPCMOVE_MEANDERING_CHASE(NPCINST& npci, bool avoid_instead) {
    int32_t d = 0;
    const bool wraps = map_wraps();
    // On a wrapping map a leader more than half the map away is nearer across the edge.
    if (RANDINT(100) < 50) {
        // In 64 bits: either may stand anywhere in the 32-bit range.
        const int64_t hy = HEROY(0), half = int64_t{10} * MAPSIZETILES.Y;
        if (hy < npci.Y) d = 0;
        if (npci.Y < hy) d = 2;
        // Overrides the plain choice above. On a map 30 tiles high half is 300 pixels; an NPC at
        // 40 with the leader at 500 satisfies 40 < 200 and walks up, 140 pixels across the edge
        // instead of 460 down.
        if (wraps && npci.Y < hy - half) d = 0;
        if (wraps && npci.Y > hy + half) d = 2;
        if (npci.Y == hy) d = RANDINT(4);
    } else {
        const int64_t hx = HEROX(0), half = int64_t{10} * MAPSIZETILES.X;
        if (hx < npci.X) d = 3;
        if (npci.X < hx) d = 1;
        if (wraps && npci.X < hx - half) d = 3;
        if (wraps && npci.X > hx + half) d = 1;
        if (npci.X == hx) d = RANDINT(4);
    }
    // Turning by 2 reverses the direction toward the leader, so 0 becomes 2.
    if (avoid_instead) LOOPVAR(d, 0, 3, 2);
    NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(npci, d);
}

void NPCMOVE_MEANDERING_AVOID(NPCINST& npci) {
    NPCMOVE_MEANDERING_CHASE(npci, true);
}

void NPCMOVE_WALK_IN_PLACE(NPCINST& npci) {
    // Sets no step, so PERFORM_NPC_MOVE is not called and the frame advances just once a tick.
    LOOPVAR(npci.FRAME, 0, 3, 1);
}

void NPCMOVE_DIRECT_CHASE(NPCINST& npci, const NPCTYPE& npcdata) {
    direct_step(npci, npcdata, false);
}

void NPCMOVE_DIRECT_AVOID(NPCINST& npci, const NPCTYPE& npcdata) {
    direct_step(npci, npcdata, true);
}

void NPCMOVE_FOLLOW_WALLS(NPCINST& npci, const NPCTYPE& npcdata, int32_t side) {
    follow_walls(npci, npcdata, side, false);
}

void NPCMOVE_FOLLOW_WALLS_STOP_FOR_OTHERS(NPCINST& npci, const NPCTYPE& npcdata, int32_t side) {
    if (npci.FOLLOW_WALLS_WAITING == NO) {
        // Walks on into others; PERFORM_NPC_MOVE stops it and sets it waiting.
        follow_walls(npci, npcdata, side, true);
        return;
    }
    // While waiting the NPC keeps its direction and only asks whether the others have gone; walls
    // are looked at again once it moves.
    if (!NPC_COLLISION_CHECK_NPCS_AND_HEROES(npci, npci.DIR)) {
        NPCMOVE_WALK_AHEAD(npci);
        npci.FOLLOW_WALLS_WAITING = NO;
    }
}

void NPCMOVE_PATHFINDING_CHASE(NPCINST& npci, const NPCTYPE& npcdata) {
    PATHFINDEROVERRIDE& over = npci.PATHOVER;
    // Checked ahead of the cooldown so that waiting between searches cannot delay giving up.
    if (over.STOP_AFTER_STILLTICKS > 0 && npci.STILLTICKS >= over.STOP_AFTER_STILLTICKS) {
        if (npcdata.SPEED == 0) {
            DEBUGINFO("warning: gave up NPC pathfinding because NPC has zero speed and stop_after_stillticks specified");
        }
        CANCEL_NPC_MOVEMENT_OVERRIDE(npci);
        return;
    }
    if (over.COOLDOWN >= 1) {
        over.COOLDOWN--;
        return;
    }
    const XYPAIR t1 = npc_tile(npci);
    XYPAIR t2;
    bool should_collide_with_hero = true;
    switch (over.OVERRIDE) {
        case NPCOVERRIDEMOVE::NONE:
            t2 = HEROTPOS(0);
            // The leader stands on the destination tile; counting that as a collision would keep
            // the search from ever reaching it.
            should_collide_with_hero = false;
            break;
        case NPCOVERRIDEMOVE::NPC: {
            // A script's number outside the instances counts as an NPC that is gone.
            if (over.DEST_NPC < 0 || over.DEST_NPC >= MAX_NPC_INSTANCES || NPC[over.DEST_NPC].ID <= 0) {
                CANCEL_NPC_MOVEMENT_OVERRIDE(npci);
                return;
            }
            t2 = npc_tile(NPC[over.DEST_NPC]);
            int32_t squared = 0;
            // Below 2 means the same tile or one directly beside it; a diagonal neighbour is at
            // distance 2 and does not count.
            if (over.STOP_WHEN_NPC_REACHED != NO && XYPAIR_WRAPPED_DISTANCE(t1, t2, squared) < 2) {
                CANCEL_NPC_MOVEMENT_OVERRIDE(npci);
                return;
            }
            break;
        }
        case NPCOVERRIDEMOVE::POS:
            t2 = over.DEST_POS;
            if (t1 == t2) {
                CANCEL_NPC_MOVEMENT_OVERRIDE(npci);
                return;
            }
            break;
    }
    const bool should_collide_with_npcs = NPC_PATHFINDING_COLLISION_RULE(npci) != OBMODENPCSIGNORED;
    ASTARPATHFINDER pf(t1, t2, PATHFINDING_SEARCH_LIMIT);
    pf.CALCULATE(&npci, should_collide_with_hero, false, should_collide_with_npcs);
    if (pf.PATH_LENGTH() < 2) {
        // With a still-tick limit there is no cooldown: the search is repeated every tick until
        // the limit ends the override.
        if (over.STOP_AFTER_STILLTICKS == 0) over.COOLDOWN = FAILED_SEARCH_COOLDOWN;
        return;
    }
    // PATH[0] is the NPC's own tile and PATH[1] the next one. Only this one step is used; the path
    // is searched afresh at the next tile, which is how a moving target is followed.
    NPCMOVE_CHANGE_DIR_AND_WALK_AHEAD(npci, XYPAIR_DIRECTION_TO(pf.PATH[0], pf.PATH[1], npci.DIR));
}
