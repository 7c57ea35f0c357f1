// Pathfinding: so far the record of tiles taken by NPCs that a path search
// fills once and the collision tests read (game/collision.h). The search
// itself comes with NPC movement. Main thread only.
#pragma once

#include <cstdint>
#include <vector>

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

  private:
    size_t index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * WIDE + x; }
};
