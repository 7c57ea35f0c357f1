// The A* search on its hot path: NPCs and the leader search again for every
// step. Across a 64 x 64 maze (about 2000 open tiles) beside a plain
// breadth-first search over the same tiles with the same wall test in the
// same run, and a limited search of a 200 x 200 map to an unreachable tile.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/game_udts.h"
#include "game/pathfinding.h"
#include "game/walkabouts.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"

namespace {

uint32_t next_random(uint32_t& seed) {
    seed = seed * 1103515245u + 12345u;
    return seed >> 8;
}

void empty_map(int32_t w, int32_t h) {
    GMAP.assign(400, 0);
    PASS.WIDE = w;
    PASS.HIGH = h;
    PASS.DATA.assign(static_cast<size_t>(w) * h, 0);
    CLEANZONEMAP(ZMAP, w, h);
    MAPSIZETILES = {w, h};
}

// A perfect maze of 32 x 32 cells on the even tiles, carved by a seeded
// depth-first walk; every other tile is walled on all four sides.
void maze_map() {
    empty_map(64, 64);
    for (int32_t y = 0; y < 64; y++)
        for (int32_t x = 0; x < 64; x++) WRITEBLOCK(PASS, x, y, 15);
    std::vector<bool> seen(32 * 32, false);
    std::vector<XYPAIR> stack{{0, 0}};
    seen[0] = true;
    WRITEBLOCK(PASS, 0, 0, 0);
    uint32_t seed = 11;
    while (!stack.empty()) {
        const XYPAIR c = stack.back();
        XYPAIR options[4];
        int n = 0;
        for (int32_t d = 0; d < 4; d++) {
            XYPAIR next = c;
            AHEADXY(next, d, 1);
            if (next.X >= 0 && next.Y >= 0 && next.X < 32 && next.Y < 32 && !seen[next.Y * 32 + next.X])
                options[n++] = next;
        }
        if (n == 0) {
            stack.pop_back();
            continue;
        }
        const XYPAIR next = options[next_random(seed) % n];
        seen[next.Y * 32 + next.X] = true;
        WRITEBLOCK(PASS, c.X + next.X, c.Y + next.Y, 0);  // the passage between
        WRITEBLOCK(PASS, next.X * 2, next.Y * 2, 0);
        stack.push_back(next);
    }
}

void BM_AStarAcrossMaze(benchmark::State& state) {
    maze_map();
    int32_t steps = 0;
    for (auto _ : state) {
        ASTARPATHFINDER pf({0, 0}, {62, 62}, 0);
        pf.CALCULATE(nullptr, false, false, false);
        steps = pf.PATH_LENGTH();
        benchmark::DoNotOptimize(steps);
    }
    state.counters["path"] = steps;
}
BENCHMARK(BM_AStarAcrossMaze);

// The baseline: breadth-first over the same tiles and walls.
void BM_BreadthFirstAcrossMaze(benchmark::State& state) {
    maze_map();
    std::vector<int32_t> dist(64 * 64);
    std::vector<XYPAIR> queue;
    queue.reserve(64 * 64);
    for (auto _ : state) {
        std::fill(dist.begin(), dist.end(), -1);
        queue.clear();
        queue.push_back({0, 0});
        dist[0] = 0;
        for (size_t head = 0; head < queue.size(); head++) {
            const XYPAIR c = queue[head];
            if (c.X == 62 && c.Y == 62) break;
            for (int32_t d = 0; d < 4; d++) {
                XYPAIR next = c;
                WRAPAHEADXY(next, d, 1, 1);
                if (next.X < 0 || next.Y < 0 || next.X >= 64 || next.Y >= 64) continue;
                if (dist[next.Y * 64 + next.X] >= 0) continue;
                if (CHECK_WALL_EDGES(c.X, c.Y, d, false, true, false)) continue;
                dist[next.Y * 64 + next.X] = dist[c.Y * 64 + c.X] + 1;
                queue.push_back(next);
            }
        }
        benchmark::DoNotOptimize(dist[62 * 64 + 62]);
    }
    state.counters["path"] = dist[62 * 64 + 62] + 1;
}
BENCHMARK(BM_BreadthFirstAcrossMaze);

void BM_AStarLimitedToUnreachable(benchmark::State& state) {
    empty_map(200, 200);
    WRITEBLOCK(PASS, 150, 150, 15);
    for (auto _ : state) {
        ASTARPATHFINDER pf({10, 10}, {150, 150}, 1000);
        pf.CALCULATE(nullptr, false, false, false);
        benchmark::DoNotOptimize(pf.PATH);
    }
}
BENCHMARK(BM_AStarLimitedToUnreachable)->Unit(benchmark::kMicrosecond);

}  // namespace
