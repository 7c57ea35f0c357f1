// The A* pathfinder and the NPC collision cache.
#include "game/pathfinding.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "backends/input.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/heromove.h"
#include "game/walkabouts.h"
#include "gamedata/general_reld.h"
#include "gamedata/tilemaps.h"
#include "gamedata/uicolors.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"

namespace {

bool map_wraps() {
    return gmap_word(gmapEdgeMode) == MAPEDGEWRAP;
}

std::string tile_text(XYPAIR p) {
    return std::to_string(p.X) + "," + std::to_string(p.Y);
}

// Saturates instead of wrapping, so an oversized cost stays large and never turns negative.
int32_t clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int sign_of(int64_t v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

// ---- The collision cache ---------------------------------------------------------------------

void NPCCOLLISIONCACHE::POPULATE(XYPAIR size, const NPCINST* npci, bool ignore_step_on) {
    // Marks the tiles held by NPCs once for a whole search, so the collision tests need not go
    // through all instances for every tile and direction. The walker itself is left out, as it
    // would block its own start.
    RESIZE(size.X, size.Y);
    const bool wraps = map_wraps();
    for (const NPCINST& npc : NPC) {
        if (npc.ID <= 0 || &npc == npci || npc.NOT_OBSTRUCTION != NO) continue;
        if (ignore_step_on && static_cast<size_t>(npc.ID - 1) < NPCS.size() && NPCS[npc.ID - 1].ACTIVATION == 2)
            continue;
        // Division truncating toward zero, as the walkers' own tile tests do.
        int64_t tx = (static_cast<int64_t>(npc.X) - npc.XGO + 10) / 20;
        int64_t ty = (static_cast<int64_t>(npc.Y) - npc.YGO + 10) / 20;
        if (tx >= WIDE) tx = 0;
        if (ty >= HIGH) ty = 0;
        if (tx < 0 || ty < 0) {
            // Without wrapping, an NPC off the top or left blocks nothing. The size tests also
            // keep the remainders below from dividing by zero.
            if (!wraps || WIDE == 0 || HIGH == 0) continue;
            // The remainder of a negative number is not positive in C++, hence the added width: -1
            // on a map 30 wide gives 29.
            tx = ((tx % WIDE) + WIDE) % WIDE;
            ty = ((ty % HIGH) + HIGH) % HIGH;
        }
        MARK(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
    }
}

// ---- Nodes -----------------------------------------------------------------------------------

XYPAIR ASTARNODE::PARENT() const {
    if (HAS_PARENT == NO) {
        // Only logged; the stored value is still returned, so callers check HAS_PARENT first.
        DEBUG("AStarNode.parent: Attempted to access non-existant parent for node " + tile_text(P));
    }
    return _PARENT;
}

// The open list holds its own copies of nodes; this and ASTARNODE_DELETE let the untyped array
// create and destroy them.
void* ASTARNODE_COPY(const void* node) {
    return new ASTARNODE(*static_cast<const ASTARNODE*>(node));
}

void ASTARNODE_DELETE(void* node) {
    delete static_cast<ASTARNODE*>(node);
}

// Gives the open list its element size, copying and comparison. The heap calls go through
// OPEN_NODE_COMPARE, so that function alone decides which tile is searched next.
const typetable type_tbl_AStarNode = {
    sizeof(ASTARNODE),
    PASS_BYVAL,
    nullptr,
    nullptr,
    nullptr,
    ASTARNODE_COPY,
    ASTARNODE_DELETE,
    ASTARPATHFINDER::OPEN_NODE_COMPARE,
    nullptr,
    nullptr,
    nullptr,
    "AStarNode",
};

// ---- The search ------------------------------------------------------------------------------

int32_t XYPAIR_WRAPPED_DISTANCE(XYPAIR v1, XYPAIR v2, int32_t& squared_dist) {
    int64_t dx = std::llabs(static_cast<int64_t>(v2.X) - v1.X);
    int64_t dy = std::llabs(static_cast<int64_t>(v2.Y) - v1.Y);
    if (map_wraps()) {
        // The way across the edge is shorter beyond half the map: columns 2 and 27 of a map 30
        // wide are 25 apart directly but 5 around the edge.
        if (dx > MAPSIZETILES.X / 2) dx = MAPSIZETILES.X - dx;
        if (dy > MAPSIZETILES.Y / 2) dy = MAPSIZETILES.Y - dy;
    }
    // Script destinations can lie far outside the map; the sums saturate.
    // Two differences of 2^31 or more square to a sum past 64 bits; each is
    // held below that first, as its square is past the 32-bit top anyway.
    const int64_t sx = std::min<int64_t>(dx, INT32_MAX), sy = std::min<int64_t>(dy, INT32_MAX);
    squared_dist = clamp32(sx * sx + sy * sy);
    return clamp32(dx + dy);
}

ASTARPATHFINDER::ASTARPATHFINDER(XYPAIR startpos, XYPAIR destpos, int32_t maxsearch)
    : STARTPOS(startpos), DESTPOS(destpos), MAXSEARCH(maxsearch) {
    V_NEW(PATH, 0, 2);
}

namespace {
// All cleared; main thread only, as the searches are.
std::vector<ASTARNODE> spare_nodes;
}  // namespace

ASTARPATHFINDER::~ASTARPATHFINDER() {
    v_free(PATH);
    // The nodes have to be cleared before the swap, because the next search takes spare_nodes as
    // already blank.
    for (size_t i : touched_) NODES[i] = ASTARNODE{};
    // The larger grid is kept and the smaller one is freed along with this object.
    if (NODES.size() >= spare_nodes.size()) spare_nodes.swap(NODES);
}

// Provides a blank grid for the map's size. When a grid of that size is at hand only the touched
// nodes are reset: a map of 300 by 300 has 90000 nodes, while a limited search touches about a
// thousand.
void ASTARPATHFINDER::clear_nodes(XYPAIR size) {
    const size_t count = static_cast<size_t>(size.X) * static_cast<size_t>(size.Y);
    if (NODES.empty() && spare_nodes.size() == count) NODES.swap(spare_nodes);
    if (NODES.size() == count) {
        for (size_t i : touched_) NODES[i] = ASTARNODE{};
    } else {
        NODES.assign(count, ASTARNODE{});
    }
    touched_.clear();
    NODES_SIZE = size;
}

// The heap's comparison runs a few times for every tile a search touches.
int ASTARPATHFINDER::OPEN_NODE_COMPARE(const void* a, const void* b) {
    const ASTARNODE& na = *static_cast<const ASTARNODE*>(a);
    const ASTARNODE& nb = *static_cast<const ASTARNODE*>(b);
    // Summed in 64 bits because COST_BEFORE can be INT32_MAX.
    const int64_t ca = static_cast<int64_t>(na.COST_BEFORE) + na.COST_AFTER;
    const int64_t cb = static_cast<int64_t>(nb.COST_BEFORE) + nb.COST_AFTER;
    if (ca != cb) return ca < cb ? -1 : 1;
    // Among equal totals the tile nearer in a straight line goes first: 3 across and 3 down (18)
    // comes before 6 across (36), though both are 6 steps away.
    return (na.COST_AFTER_SQUARED > nb.COST_AFTER_SQUARED) - (na.COST_AFTER_SQUARED < nb.COST_AFTER_SQUARED);
}

// Ranks closed tiles by straight-line nearness to the destination alone. CALCULATE uses it to pick
// the tile to walk to when the destination cannot be reached.
int ASTARPATHFINDER::CLOSED_NODE_COMPARE(const void* a, const void* b) {
    return sign_of(static_cast<int64_t>(static_cast<const ASTARNODE*>(a)->COST_AFTER_SQUARED) -
                   static_cast<const ASTARNODE*>(b)->COST_AFTER_SQUARED);
}

ASTARNODE& ASTARPATHFINDER::GETNODE(XYPAIR p) {
    if (!inside(p)) {
        // Only a caller's stray tile gets here; it reads as a fresh node.
        static ASTARNODE outside;
        outside = ASTARNODE{};
        outside.P = p;
        return outside;
    }
    return NODES[static_cast<size_t>(p.Y) * static_cast<size_t>(NODES_SIZE.X) + static_cast<size_t>(p.X)];
}

int32_t ASTARPATHFINDER::COST_BEFORE_NODE(const ASTARNODE& n) {
    if (n.P == STARTPOS) return 0;
    if (n.HAS_PARENT == NO) return INT32_MAX;
    // The status must already be set when this is called, so CALCULATE stores position, parent and
    // status before asking for the cost. Every step costs 1.
    if (n.STATUS != ASTARNODESTATUS::EMPTY) return clamp32(static_cast<int64_t>(GETNODE(n.PARENT()).COST_BEFORE) + 1);
    DEBUG("ERROR empty node in cost_before_node at " + tile_text(n.P));
    return INT32_MAX;
}

void ASTARPATHFINDER::GUESS_COST_AFTER_NODE(ASTARNODE& n) {
    n.COST_AFTER = XYPAIR_WRAPPED_DISTANCE(n.P, DESTPOS, n.COST_AFTER_SQUARED);
}

void ASTARPATHFINDER::SET_RESULT_PATH(XYPAIR found_dest) {
    v_resize(PATH, 0);
    v_append(PATH, found_dest);
    // A copy, so that moving on to the parent below does not overwrite the node in the grid.
    ASTARNODE n = GETNODE(found_dest);
    const int64_t mapsize = static_cast<int64_t>(NODES_SIZE.X) * NODES_SIZE.Y;
    int64_t safety = 0;
    // Follows the parents from the end back to the start. If the end is the start itself there is
    // no parent and PATH holds one tile, which callers treat as no step to take.
    while (n.HAS_PARENT != NO) {
        const XYPAIR parent = n.PARENT();
        v_append(PATH, parent);
        if (parent == STARTPOS) break;
        n = GETNODE(parent);
        safety++;
        // A path cannot hold more tiles than the map has, so going past that means the parents
        // form a loop.
        if (safety > mapsize) {
            showbug("AStar result path safety check: " + std::to_string(safety) + " iterations is bigger than mapsize");
            break;
        }
    }
    array_t h = PATH;
    // The tiles were collected from the end; reversed, PATH[0] is the start and PATH[1] the first
    // step.
    array_reverse(&h);
    PATH = static_cast<XYPAIR*>(h);
    CONSOLATION = found_dest == DESTPOS ? NO : YES;
}

// Runs one search and leaves its result in PATH: empty if the start lies outside the map,
// otherwise from the start to the destination or, with CONSOLATION set, to the closed tile nearest
// to it.
void ASTARPATHFINDER::CALCULATE(NPCINST* npc, bool should_collide_with_hero, bool check_npcs_as_hero,
                                bool should_collide_with_npcs) {
    clear_nodes({MAPSIZETILES.X > 0 ? MAPSIZETILES.X : 0, MAPSIZETILES.Y > 0 ? MAPSIZETILES.Y : 0});
    v_resize(PATH, 0);
    CONSOLATION = NO;
    if (!inside(STARTPOS)) {
        DEBUG("A* search from " + tile_text(STARTPOS) + ", which is outside the map: no path");
        return;
    }
    // With both cleared the search uses CHECK_WALL_EDGES alone, so should_collide_with_hero has no
    // effect either.
    if (!should_collide_with_npcs) {
        npc = nullptr;
        check_npcs_as_hero = false;
    }
    NPCCOLLISIONCACHE cache;
    const NPCCOLLISIONCACHE* npc_ccache = nullptr;
    if (npc) {
        cache.POPULATE(NODES_SIZE, npc, false);
        npc_ccache = &cache;
    } else if (check_npcs_as_hero) {
        // For a hero, NPCs that are stepped on do not block; for an NPC walker, above, they do.
        cache.POPULATE(NODES_SIZE, nullptr, true);
        npc_ccache = &cache;
    }
    const bool walker_rules = npc || check_npcs_as_hero;
    const bool wraps = map_wraps();

    array_t openlist = nullptr;
    // Created after the early return and freed at the single exit, so each way out of the loop has
    // to be a break.
    array_new(&openlist, 0, 64, &type_tbl_AStarNode);

    XYPAIR cursor = STARTPOS;
    {
        ASTARNODE& start = GETNODE(cursor);
        touched_.push_back(static_cast<size_t>(cursor.Y) * NODES_SIZE.X + cursor.X);
        start.P = cursor;
        // The start is not pushed, being the first cursor already. Marked as opened, it cannot be
        // reached again from a neighbour.
        start.STATUS = ASTARNODESTATUS::OPENED;
        GUESS_COST_AFTER_NODE(start);
    }
    XYPAIR best = cursor;
    int64_t tiles_closed = 0;
    const int64_t mapsize = static_cast<int64_t>(NODES_SIZE.X) * NODES_SIZE.Y;
    bool finished = false;  // reached, or given up with PATH empty

    for (;;) {
        ASTARNODE& cursornode = GETNODE(cursor);
        // Tested when a tile is taken from the open list, not when it is first reached.
        if (cursor == DESTPOS) {
            SET_RESULT_PATH(DESTPOS);
            finished = true;
            break;
        }
        for (int32_t direction = 0; direction < 4; direction++) {
            XYPAIR nearby = cursor;
            if (wraps) {
                WRAPAHEADXY(nearby, direction, 1, 1);
            } else {
                AHEADXY(nearby, direction, 1);
            }
            if (!inside(nearby)) continue;
            ASTARNODE& node = GETNODE(nearby);
            // A tile keeps the parent and costs it was first reached with.
            if (node.STATUS != ASTARNODESTATUS::EMPTY) continue;
            // At the limit no new tiles are opened, but those already open are still taken and
            // closed. The loop therefore drains the list and best can still improve. A limit below
            // 1 means none.
            if (MAXSEARCH >= 1 && array_length(openlist) + tiles_closed >= MAXSEARCH) continue;
            bool collide;
            if (walker_rules) {
                WALKABOUTCOLLISIONTYPE col_type = COLLIDENONE;
                collide = npc ? NPC_COLLISION_CHECK_AT(*npc, cursor, direction, col_type, npc_ccache)
                              : HERO_COLLISION_CHECK_AT(0, cursor, direction, col_type, npc_ccache);
                // Only a collision reported as the hero is forgiven; walls and NPCs still block.
                if (collide && col_type == COLLIDEHERO && !should_collide_with_hero) collide = false;
            } else {
                collide = CHECK_WALL_EDGES(cursor.X, cursor.Y, direction, false, true, false);
            }
            if (collide) continue;
            // Recorded before the node is written, since clear_nodes and the destructor reset only
            // the nodes listed here. The index must match the one GETNODE computes.
            touched_.push_back(static_cast<size_t>(nearby.Y) * NODES_SIZE.X + nearby.X);
            node.P = nearby;
            node.PARENT(cursor);
            node.STATUS = ASTARNODESTATUS::OPENED;
            node.COST_BEFORE = COST_BEFORE_NODE(node);
            GUESS_COST_AFTER_NODE(node);
            // The heap stores a copy. That copy cannot go stale, because a tile's costs are not
            // changed after it is first reached.
            array_heappush(&openlist, &node);
        }
        if (cursornode.STATUS != ASTARNODESTATUS::OPENED) showbug("A*: open list corrupted");
        tiles_closed++;
        cursornode.STATUS = ASTARNODESTATUS::CLOSED;
        // Strictly less: of tiles equally near, the one closed first stays.
        if (CLOSED_NODE_COMPARE(&cursornode, &GETNODE(best)) < 0) best = cursor;
        // Nothing is left to search and the destination was not reached, so the path to best is
        // used below.
        if (array_length(openlist) == 0) break;
        // The position is copied out first, because the pop removes this element.
        cursor = static_cast<const ASTARNODE*>(openlist)[0].P;
        array_heappop(&openlist);
        // Each tile can be closed only once, so more closings than tiles means the search is going
        // in circles. PATH then stays empty.
        if (tiles_closed > mapsize) {
            showbug("A* infinite loop: " + std::to_string(tiles_closed) + " iterations is bigger than mapsize");
            finished = true;
            break;
        }
    }
    if (!finished) SET_RESULT_PATH(best);
    array_free(&openlist);
}

// ---- Hero pathfinding ------------------------------------------------------------------------

namespace {

constexpr int32_t GMAP_WALKABOUT_OFFSET = 11;
constexpr int32_t PATHFINDING_SEARCH_LIMIT = 1000;
constexpr int32_t USER_WALK_STILLTICKS = 10;
constexpr int32_t UI_HIGHLIGHT = 7;
constexpr int32_t MARKER_SIZE = 25;

HEROPATHING& pathing(int32_t rank) {
    // The mask only keeps the index within 0 to 3: rank 5 would quietly become 1, so functions
    // that take a rank call valid_rank first.
    return GAM.HERO_PATHING[static_cast<size_t>(rank & 3)];
}

bool valid_rank(int32_t rank) {
    return rank >= 0 && rank < 4;
}

}  // namespace

bool HERO_IS_PATHFINDING(int32_t rank) {
    if (!valid_rank(rank) || pathing(rank).MODE == HEROPATHINGMODE_NONE) return false;
    // A follower's order counts only while the caterpillar is suspended; otherwise it trails the
    // leader.
    return rank == 0 || CATERPILLAR_IS_SUSPENDED();
}

void CANCEL_HERO_PATHFINDING(int32_t rank, bool user_only) {
    if (!valid_rank(rank)) return;
    HEROPATHING& p = pathing(rank);
    // With user_only, a walk ordered by a script is left running. QUEUED_MENU is not reset here,
    // so a queued menu outlasts the cancelled walk.
    if (user_only && p.BY_USER == NO) return;
    p.MODE = HEROPATHINGMODE_NONE;
    p.BY_USER = NO;
    p.ON_MAP = -1;
    p.STOP_WHEN_NPC_REACHED = NO;
    p.STOP_AFTER_STILLTICKS = 0;
    CLEAR_HERO_PATHFINDING_DISPLAY(rank);
}

void PATH_HERO_TO_TILE(int32_t rank, XYPAIR dest, int32_t stop_after_stillticks) {
    if (!valid_rank(rank)) return;
    HEROPATHING& p = pathing(rank);
    p.MODE = HEROPATHINGMODE_POS;
    p.DEST_POS = dest;
    p.STOP_AFTER_STILLTICKS = stop_after_stillticks;
    // Without the reset, a hero who had already stood that long would give up before the first
    // step.
    if (stop_after_stillticks != 0) GAM.STILLTICKS[static_cast<size_t>(rank)] = 0;
    p.BY_USER = NO;
    p.ON_MAP = GAM.MAP.ID;
}

void PATH_HERO_TO_NPC(int32_t rank, int32_t npc, bool stop_when_npc_reached, int32_t stop_after_stillticks) {
    if (!valid_rank(rank)) return;
    HEROPATHING& p = pathing(rank);
    p.MODE = HEROPATHINGMODE_NPC;
    // Stored unchecked; UPDATE_HERO_PATHFINDING tests the number every tick, since the NPC may
    // also vanish during the walk.
    p.DEST_NPC = npc;
    p.STOP_WHEN_NPC_REACHED = stop_when_npc_reached ? YES : NO;
    p.STOP_AFTER_STILLTICKS = stop_after_stillticks;
    if (stop_after_stillticks != 0) GAM.STILLTICKS[static_cast<size_t>(rank)] = 0;
    p.BY_USER = NO;
    p.ON_MAP = GAM.MAP.ID;
}

void USER_TRIGGER_HERO_PATHFINDING() {
    XYPAIR clickpos = map_pixel_at(READMOUSE().pos());
    WRAPXY(clickpos, 20);
    HEROPATHING& p = pathing(0);
    const int32_t npc_index = NPC_AT_PIXEL(clickpos, 0, false);
    if (npc_index < 0) {
        // Removes the vertical offset that the destination marker adds, so the click is matched to
        // the tile it appears on. The subtraction is done in 64 bits and clamped.
        clickpos.Y = clamp_to_int32(int64_t{clickpos.Y} - gmap_word(GMAP_WALKABOUT_OFFSET));
        p.DEST_POS = idiv(clickpos, 20);
        p.MODE = HEROPATHINGMODE_POS;
    } else {
        p.MODE = HEROPATHINGMODE_NPC;
        p.STOP_WHEN_NPC_REACHED = YES;
        p.DEST_NPC = npc_index;
    }
    p.STOP_AFTER_STILLTICKS = USER_WALK_STILLTICKS;
    GAM.STILLTICKS[0] = 0;
    p.BY_USER = YES;
    p.ON_MAP = GAM.MAP.ID;
}

void UPDATE_HERO_PATHFINDING_MENU_QUEUE() {
    if (!HERO_IS_PATHFINDING(0) || !USER_TRIGGERED_MAIN_MENU()) return;
    if (!GET_GEN_BOOL("/mouse/move_hero/cancel_on_menu")) return;
    // The menu is queued even when the walk came from a script, but the call below cancels only a
    // walk ordered by the player.
    pathing(0).QUEUED_MENU = YES;
    CANCEL_HERO_PATHFINDING(0, true);
}

void CHECK_PATHFINDING_FOR_MAP_CHANGE() {
    for (int32_t rank = 0; rank < 4; rank++) {
        if (HERO_IS_PATHFINDING(rank) && pathing(rank).ON_MAP != GAM.MAP.ID) CANCEL_HERO_PATHFINDING(rank, false);
    }
}

void UPDATE_HERO_PATHFINDING(int32_t rank) {
    if (!valid_rank(rank)) return;
    HEROPATHING& p = pathing(rank);
    const auto cancel = [rank] { CANCEL_HERO_PATHFINDING(rank, false); };
    if (p.MODE == HEROPATHINGMODE_NONE) {
        CLEAR_HERO_PATHFINDING_DISPLAY(rank);
        return;
    }
    // Only the player's own walk ends here; one ordered by a script goes on while the player is
    // suspended.
    if (p.BY_USER != NO && PLAYER_IS_SUSPENDED()) {
        CANCEL_HERO_PATHFINDING(rank, true);
        return;
    }
    if (p.STOP_AFTER_STILLTICKS > 0 && GAM.STILLTICKS[static_cast<size_t>(rank)] >= p.STOP_AFTER_STILLTICKS) {
        cancel();
        return;
    }
    // Followers trail the leader unless the caterpillar is suspended.
    if (rank >= 1 && !CATERPILLAR_IS_SUSPENDED()) {
        cancel();
        return;
    }
    if (p.ON_MAP != GAM.MAP.ID) {
        DEBUG("Cancelled pathing for rank " + std::to_string(rank) + " because of changing from map " +
              std::to_string(p.ON_MAP) + " to map " + std::to_string(GAM.MAP.ID));
        cancel();
        return;
    }
    const XYPAIR t1 = HEROTPOS(rank);
    XYPAIR t2;
    if (p.MODE == HEROPATHINGMODE_POS) {
        t2 = p.DEST_POS;
        if (t1 == t2) {
            cancel();
            return;
        }
    } else {
        // A script's number outside the instances counts as an NPC that is gone.
        if (p.DEST_NPC < 0 || p.DEST_NPC >= MAX_NPC_INSTANCES || NPC[p.DEST_NPC].ID <= 0) {
            cancel();
            return;
        }
        NPCINST& npc = NPC[p.DEST_NPC];
        t2 = idiv(npc.POS(), 20);
        // A clicked NPC is used on arrival: the leader turns to it and uses whatever
        // FIND_USEABLE_NPC finds on the faced tile. If that is -1, USENPC does nothing.
        if (rank == 0 && p.BY_USER != NO && XYPAIR_MANHATTAN_DISTANCE(t1, t2) == 1) {
            HERODIR(rank) = XYPAIR_DIRECTION_TO(t1, t2, HERODIR(rank));
            USENPC(0, FIND_USEABLE_NPC());
            if (npc.ID < 0) {  // used up and hidden
                cancel();
                return;
            }
        }
        // A step-on NPC is walked onto instead.
        const bool step_on = npc.ID > 0 && static_cast<size_t>(npc.ID - 1) < NPCS.size() && NPCS[npc.ID - 1].ACTIVATION == 2;
        int32_t squared = 0;
        if (p.STOP_WHEN_NPC_REACHED != NO && !step_on && XYPAIR_WRAPPED_DISTANCE(t1, t2, squared) < 2) {
            cancel();
            return;
        }
    }
    ASTARPATHFINDER pf(t1, t2, PATHFINDING_SEARCH_LIMIT);
    // Uses the leader's collision rules with the NPC cache and ignores collisions with heroes.
    pf.CALCULATE(nullptr, false, true, true);
    const int32_t maxpath = p.BY_USER != NO ? GET_GEN_INT("/mouse/move_hero/max_path_length") : 0;
    // PATH includes the starting tile, so 6 tiles are 5 steps; an empty path gives -1. The length
    // limit applies only to the player's walks, and 0 means no limit.
    const int32_t pathlen = pf.PATH_LENGTH() - 1;
    // Otherwise the walk stays and is tried again next tick, until cancelled.
    if (pathlen >= 1 && (maxpath == 0 || pathlen <= maxpath)) {
        // Takes one step only. The path may also be one that ends at the nearest reachable tile,
        // so the hero approaches a blocked destination.
        HERODIR(rank) = XYPAIR_DIRECTION_TO(pf.PATH[0], pf.PATH[1], HERODIR(rank));
        HEROMOVE_WALK_AHEAD(rank);
        UPDATE_HERO_PATHFINDING_DISPLAY(t2, rank);
    }
}

void HEROMOVE_WALK_AHEAD(int32_t rank) {
    if (!valid_rank(rank)) return;
    HEROWALKABOUT& w = HEROW[static_cast<size_t>(rank)];
    switch (HERODIR(rank)) {
        // The same signs as for NPCs: the step is what remains to be subtracted from the position,
        // so 20 leads up.
        case 0: w.YGO = 20; break;
        case 1: w.XGO = -20; break;
        case 2: w.YGO = -20; break;
        case 3: w.XGO = 20; break;
        default: break;
    }
}

void CLEAR_HERO_PATHFINDING_DISPLAY(int32_t rank) {
    if (!valid_rank(rank)) return;
    HEROPATHING& p = pathing(rank);
    if (p.DEST_DISPLAY_SL) DeleteSlice(p.DEST_DISPLAY_SL);
}

void UPDATE_HERO_PATHFINDING_DISPLAY(XYPAIR tile, int32_t rank) {
    if (rank != 0) return;
    HEROPATHING& p = pathing(0);
    if (p.BY_USER == NO || !GET_GEN_BOOL("/mouse/move_hero/display_dest")) return;
    // The marker is created once, on the first step that shows it, and then only moved until the
    // walk is cancelled.
    if (!p.DEST_DISPLAY_SL) {
        if (!SLICETABLE.MAPOVERLAY) return;
        Slice* sl = NewSliceOfType(slEllipse, SLICETABLE.MAPOVERLAY, SL_PATHFIND_DEST_DISPLAY);
        sl->Width = MARKER_SIZE;
        sl->Height = MARKER_SIZE;
        sl->AnchorHoriz = ALIGNCENTER;
        sl->AnchorVert = ALIGNCENTER;
        ChangeEllipseSlice(sl, UILOOK[UI_HIGHLIGHT]);
        p.DEST_DISPLAY_SL = sl;
    }
    Slice* sl = p.DEST_DISPLAY_SL;
    const NPCINST* npc = p.MODE == HEROPATHINGMODE_NPC && p.DEST_NPC >= 0 && p.DEST_NPC < MAX_NPC_INSTANCES
                             ? &NPC[p.DEST_NPC]
                             : nullptr;
    if (npc && npc->SL) {
        // Follows the NPC as it walks.
        // Slice positions wrap as the walkabouts' do (UPDATE_WALKABOUT_POS):
        // the NPC may stand at the end of the 32-bit range.
        sl->X = wrap_add(npc->X, 10);
        sl->Y = wrap_add(npc->Y, wrap_add(gmap_word(GMAP_WALKABOUT_OFFSET), 10));
        return;
    }
    // The copy of the tile nearest the screen on a wrapping map.
    XYPAIR screen;
    FRAMEWALKABOUT(tile * 20 + XYPAIR{10, 10}, screen, MAPSIZETILES * 20, gmap_word(gmapEdgeMode), -1);
    // FRAMEWALKABOUT gives a position on the screen; adding the camera's position turns it back
    // into one on the map.
    sl->X = wrap_add(screen.X, MAPX);
    sl->Y = wrap_add(wrap_add(screen.Y, MAPY), gmap_word(GMAP_WALKABOUT_OFFSET));
}
