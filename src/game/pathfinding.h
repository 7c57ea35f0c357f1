// Pathfinding: the A* search over the map's tiles that NPCs and the leader
// run for every single step (the walker takes the first step of the path and
// forgets the rest), the record of tiles taken by NPCs that a search fills
// once and the collision tests read (game/collision.h), and the leader's and
// scripts' walks of caterpillar heroes. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/numbers.h"
#include "foundation/vector.h"
#include "game/collision.h"
#include "gamedata/udts.h"

struct NPCCOLLISIONCACHE {
    // OBSTRUCT(x, y) over WIDE x HIGH tiles, x fastest; non-zero marks a tile
    // taken by an NPC. Empty until filled.
    int32_t WIDE = 0, HIGH = 0;
    std::vector<int32_t> OBSTRUCT;

    void RESIZE(int32_t wide, int32_t high) {
        WIDE = wide > 0 ? wide : 0;
        HIGH = high > 0 ? high : 0;
        OBSTRUCT.assign(static_cast<size_t>(WIDE) * static_cast<size_t>(HIGH), 0);
    }
    // Outside the grid nothing is marked, and a mark there is not kept.
    bool MARKED(int32_t x, int32_t y) const {
        return x >= 0 && y >= 0 && x < WIDE && y < HIGH && OBSTRUCT[index(x, y)] != 0;
    }
    void MARK(int32_t x, int32_t y, int32_t value = 1) {
        if (x >= 0 && y >= 0 && x < WIDE && y < HIGH) OBSTRUCT[index(x, y)] = value;
    }
    // Clears the grid to size and marks the tile each shown, obstructing NPC
    // other than npci is heading to (its step's end); with ignore_step_on,
    // step-on NPCs mark nothing. A coordinate at or past the size becomes 0;
    // a negative one is wrapped on a wrapping map, else that NPC marks nothing.
    void POPULATE(XYPAIR size, const NPCINST* npci, bool ignore_step_on);

  private:
    size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * WIDE + x; }
};

// ---- The A* search -------------------------------------------------------------------------

enum class ASTARNODESTATUS : int32_t { EMPTY = 0, OPENED = 1, CLOSED = 2 };

// One tile's search state.
struct ASTARNODE {
    ASTARNODESTATUS STATUS = ASTARNODESTATUS::EMPTY;
    XYPAIR P;        // the tile, set when it is reached
    XYPAIR _PARENT;  // through PARENT
    int32_t HAS_PARENT = NO;
    int32_t COST_BEFORE = 0;         // steps from the start along the parents
    int32_t COST_AFTER = 0;          // Manhattan distance to the destination (wrapped)
    int32_t COST_AFTER_SQUARED = 0;  // squared straight-line distance, measured the same way

    // The tile it was reached from; without one, logs and gives _PARENT.
    XYPAIR PARENT() const;
    void PARENT(XYPAIR tile) {
        _PARENT = tile;
        HAS_PARENT = YES;
    }
};

// The open list's element table ("AStarNode"): bytewise, ordered by
// ASTARPATHFINDER::OPEN_NODE_COMPARE.
extern const typetable type_tbl_AStarNode;
void* ASTARNODE_COPY(const void* node);  // a new node, freed with ASTARNODE_DELETE
void ASTARNODE_DELETE(void* node);

// One search, owned by the caller for one step decision.
class ASTARPATHFINDER {
  public:
    XYPAIR STARTPOS;
    XYPAIR DESTPOS;
    int32_t MAXSEARCH = 0;  // open plus closed tiles at which no more are opened; 0 or less: none
    XYPAIR* PATH = nullptr;  // typed vector: the start to the tile found, both included
    int32_t CONSOLATION = NO;  // PATH leads to the nearest reachable tile, not DESTPOS
    // Indexed (x, y) over the map's tiles, x fastest.
    std::vector<ASTARNODE> NODES;
    XYPAIR NODES_SIZE;

    ASTARPATHFINDER(XYPAIR startpos, XYPAIR destpos, int32_t maxsearch);
    ~ASTARPATHFINDER();
    ASTARPATHFINDER(const ASTARPATHFINDER&) = delete;
    ASTARPATHFINDER& operator=(const ASTARPATHFINDER&) = delete;

    // npc: the walker, null for the leader. should_collide_with_hero: the
    // leader blocks. check_npcs_as_hero: with a null npc, moves are the
    // leader's (walls and the NPCs that obstruct heroes). should_collide_with_npcs:
    // NPCs are obstacles; without it only walls count. A start outside the
    // map gives an empty PATH (logged); a destination outside is never reached.
    void CALCULATE(NPCINST* npc, bool should_collide_with_hero, bool check_npcs_as_hero,
                   bool should_collide_with_npcs);
    void SET_RESULT_PATH(XYPAIR found_dest);
    // -1, 0, 1: by COST_BEFORE + COST_AFTER, then COST_AFTER_SQUARED.
    static int OPEN_NODE_COMPARE(const void* a, const void* b);
    // -1, 0, 1 by COST_AFTER_SQUARED alone.
    static int CLOSED_NODE_COMPARE(const void* a, const void* b);
    ASTARNODE& GETNODE(XYPAIR p);
    int32_t COST_BEFORE_NODE(const ASTARNODE& n);
    void GUESS_COST_AFTER_NODE(ASTARNODE& n);
    int32_t PATH_LENGTH() const { return array_length(PATH); }

  private:
    bool inside(XYPAIR p) const { return p.X >= 0 && p.Y >= 0 && p.X < NODES_SIZE.X && p.Y < NODES_SIZE.Y; }
    // Every search starts from a grid of cleared nodes. Walkers search for
    // every step, so the grid comes from a spare kept between searches, and
    // only the nodes a search reached (touched_) are cleared again.
    void clear_nodes(XYPAIR size);
    std::vector<size_t> touched_;
};

// The Manhattan distance from v1 to v2, each axis across the map edge on a
// wrapping map when that is shorter; squared_dist gets the squared
// straight-line distance of the same components.
int32_t XYPAIR_WRAPPED_DISTANCE(XYPAIR v1, XYPAIR v2, int32_t& squared_dist);

// ---- Hero pathfinding ----------------------------------------------------------------------
// A walk of a caterpillar rank to a tile or an NPC (GAM.HERO_PATHING): one A*
// step each time the hero stands still, until it arrives, is stuck for its
// still-tick limit, the map changes or something cancels it. The player's
// clicks walk the leader (BY_USER); scripts walk any rank.

void UPDATE_HERO_PATHFINDING_MENU_QUEUE();
// user_only: only a walk the player started.
void CANCEL_HERO_PATHFINDING(int32_t rank, bool user_only);
// The player's walk of the leader toward the mouse: to the NPC under it, else its tile.
void USER_TRIGGER_HERO_PATHFINDING();
// One step decision for a hero standing still.
void UPDATE_HERO_PATHFINDING(int32_t rank);

// A follower counts as walking only while the caterpillar is suspended.
bool HERO_IS_PATHFINDING(int32_t rank);
// A non-zero still-tick limit also restarts the rank's still-tick count.
void PATH_HERO_TO_TILE(int32_t rank, XYPAIR dest, int32_t stop_after_stillticks);
void PATH_HERO_TO_NPC(int32_t rank, int32_t npc, bool stop_when_npc_reached, int32_t stop_after_stillticks);
// Walks made on another map than the current one are cancelled.
void CHECK_PATHFINDING_FOR_MAP_CHANGE();
void HEROMOVE_WALK_AHEAD(int32_t rank);
void CLEAR_HERO_PATHFINDING_DISPLAY(int32_t rank);
// The destination marker of the player's walk (with
// "/mouse/move_hero/display_dest"): an ellipse under the map overlay layer.
void UPDATE_HERO_PATHFINDING_DISPLAY(XYPAIR tile, int32_t rank);

