// The A* pathfinder and the NPC collision cache.
#include "game/pathfinding.h"

#include <climits>
#include <cstdlib>
#include <string>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/tilemaps.h"

namespace {

bool map_wraps() {
    return gmap_word(gmapEdgeMode) == MAPEDGEWRAP;
}

std::string tile_text(XYPAIR p) {
    return std::to_string(p.X) + "," + std::to_string(p.Y);
}

int32_t clamp32(int64_t v) {
    return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<int32_t>(v);
}

int sign_of(int64_t v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

}  // namespace

// ---- The collision cache ---------------------------------------------------------------------

void NPCCOLLISIONCACHE::POPULATE(XYPAIR size, const NPCINST* npci, bool ignore_step_on) {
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
            if (!wraps || WIDE == 0 || HIGH == 0) continue;
            tx = ((tx % WIDE) + WIDE) % WIDE;
            ty = ((ty % HIGH) + HIGH) % HIGH;
        }
        MARK(static_cast<int32_t>(tx), static_cast<int32_t>(ty));
    }
}

// ---- Nodes -----------------------------------------------------------------------------------

XYPAIR ASTARNODE::PARENT() const {
    if (HAS_PARENT == NO) {
        DEBUG("AStarNode.parent: Attempted to access non-existant parent for node " + tile_text(P));
    }
    return _PARENT;
}

void* ASTARNODE_COPY(const void* node) {
    return new ASTARNODE(*static_cast<const ASTARNODE*>(node));
}

void ASTARNODE_DELETE(void* node) {
    delete static_cast<ASTARNODE*>(node);
}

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
        if (dx > MAPSIZETILES.X / 2) dx = MAPSIZETILES.X - dx;
        if (dy > MAPSIZETILES.Y / 2) dy = MAPSIZETILES.Y - dy;
    }
    // Script destinations can lie far outside the map; the sums saturate.
    squared_dist = clamp32(dx * dx + dy * dy);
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
    for (size_t i : touched_) NODES[i] = ASTARNODE{};
    if (NODES.size() >= spare_nodes.size()) spare_nodes.swap(NODES);
}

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
    const int64_t ca = static_cast<int64_t>(na.COST_BEFORE) + na.COST_AFTER;
    const int64_t cb = static_cast<int64_t>(nb.COST_BEFORE) + nb.COST_AFTER;
    if (ca != cb) return ca < cb ? -1 : 1;
    return (na.COST_AFTER_SQUARED > nb.COST_AFTER_SQUARED) - (na.COST_AFTER_SQUARED < nb.COST_AFTER_SQUARED);
}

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
    ASTARNODE n = GETNODE(found_dest);
    const int64_t mapsize = static_cast<int64_t>(NODES_SIZE.X) * NODES_SIZE.Y;
    int64_t safety = 0;
    while (n.HAS_PARENT != NO) {
        const XYPAIR parent = n.PARENT();
        v_append(PATH, parent);
        if (parent == STARTPOS) break;
        n = GETNODE(parent);
        safety++;
        if (safety > mapsize) {
            showbug("AStar result path safety check: " + std::to_string(safety) + " iterations is bigger than mapsize");
            break;
        }
    }
    array_t h = PATH;
    array_reverse(&h);
    PATH = static_cast<XYPAIR*>(h);
    CONSOLATION = found_dest == DESTPOS ? NO : YES;
}

void ASTARPATHFINDER::CALCULATE(NPCINST* npc, bool should_collide_with_hero, bool check_npcs_as_hero,
                                bool should_collide_with_npcs) {
    clear_nodes({MAPSIZETILES.X > 0 ? MAPSIZETILES.X : 0, MAPSIZETILES.Y > 0 ? MAPSIZETILES.Y : 0});
    v_resize(PATH, 0);
    CONSOLATION = NO;
    if (!inside(STARTPOS)) {
        DEBUG("A* search from " + tile_text(STARTPOS) + ", which is outside the map: no path");
        return;
    }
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
        cache.POPULATE(NODES_SIZE, nullptr, true);
        npc_ccache = &cache;
    }
    const bool walker_rules = npc || check_npcs_as_hero;
    const bool wraps = map_wraps();

    array_t openlist = nullptr;
    array_new(&openlist, 0, 64, &type_tbl_AStarNode);

    XYPAIR cursor = STARTPOS;
    {
        ASTARNODE& start = GETNODE(cursor);
        touched_.push_back(static_cast<size_t>(cursor.Y) * NODES_SIZE.X + cursor.X);
        start.P = cursor;
        start.STATUS = ASTARNODESTATUS::OPENED;
        GUESS_COST_AFTER_NODE(start);
    }
    XYPAIR best = cursor;
    int64_t tiles_closed = 0;
    const int64_t mapsize = static_cast<int64_t>(NODES_SIZE.X) * NODES_SIZE.Y;
    bool finished = false;  // reached, or given up with PATH empty

    for (;;) {
        ASTARNODE& cursornode = GETNODE(cursor);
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
            if (MAXSEARCH >= 1 && array_length(openlist) + tiles_closed >= MAXSEARCH) continue;
            bool collide;
            if (walker_rules) {
                WALKABOUTCOLLISIONTYPE col_type = COLLIDENONE;
                collide = npc ? NPC_COLLISION_CHECK_AT(*npc, cursor, direction, col_type, npc_ccache)
                              : HERO_COLLISION_CHECK_AT(0, cursor, direction, col_type, npc_ccache);
                if (collide && col_type == COLLIDEHERO && !should_collide_with_hero) collide = false;
            } else {
                collide = CHECK_WALL_EDGES(cursor.X, cursor.Y, direction, false, true, false);
            }
            if (collide) continue;
            touched_.push_back(static_cast<size_t>(nearby.Y) * NODES_SIZE.X + nearby.X);
            node.P = nearby;
            node.PARENT(cursor);
            node.STATUS = ASTARNODESTATUS::OPENED;
            node.COST_BEFORE = COST_BEFORE_NODE(node);
            GUESS_COST_AFTER_NODE(node);
            array_heappush(&openlist, &node);
        }
        if (cursornode.STATUS != ASTARNODESTATUS::OPENED) showbug("A*: open list corrupted");
        tiles_closed++;
        cursornode.STATUS = ASTARNODESTATUS::CLOSED;
        // Strictly less: of tiles equally near, the one closed first stays.
        if (CLOSED_NODE_COMPARE(&cursornode, &GETNODE(best)) < 0) best = cursor;
        if (array_length(openlist) == 0) break;
        cursor = static_cast<const ASTARNODE*>(openlist)[0].P;
        array_heappop(&openlist);
        if (tiles_closed > mapsize) {
            showbug("A* infinite loop: " + std::to_string(tiles_closed) + " iterations is bigger than mapsize");
            finished = true;
            break;
        }
    }
    if (!finished) SET_RESULT_PATH(best);
    array_free(&openlist);
}
