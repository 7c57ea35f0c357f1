// One tick of NPC movement with 300 wandering NPCs on a 64 x 64 map (every
// one tests walls, zones, the other NPCs and the leader when a step starts),
// beside a baseline tick that only walks the same NPCs' pending steps.
#include <benchmark/benchmark.h>

#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "game/npcmove.h"
#include "game/walkabouts.h"
#include "gamedata/npcs.h"
#include "gamedata/tilemaps.h"
#include "gamedata/zonemap.h"

namespace {

void wanderers() {
    GMAP.assign(400, 0);
    PASS.WIDE = PASS.HIGH = 64;
    PASS.DATA.assign(64 * 64, 0);
    for (int32_t i = 0; i < 64 * 64; i += 7) PASS.DATA[i] = 2;  // a scatter of walls
    CLEANZONEMAP(ZMAP, 64, 64);
    for (int32_t y = 10; y < 20; y++)
        for (int32_t x = 10; x < 30; x++) SETZONETILE(ZMAP, 3, x, y);
    MAPSIZETILES = {64, 64};
    NPCS.assign(1, NPCTYPE{});
    NPCS[0].MOVETYPE = 1;
    NPCS[0].SPEED = 4;
    CLEANNPCL(NPC);
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPC[i].ID = 1;
        NPC[i].X = (i * 13 % 64) * 20;
        NPC[i].Y = (i * 7 % 64) * 20;
    }
    HEROX(0) = HEROY(0) = 32 * 20;
    RESEED_PRNG(5);
}

void BM_UpdateNpcs300Wanderers(benchmark::State& state) {
    wanderers();
    for (auto _ : state) UPDATE_NPCS();
    CLEANNPCL(NPC);
}
BENCHMARK(BM_UpdateNpcs300Wanderers)->Unit(benchmark::kMicrosecond);

// The baseline: the same instances' pending steps walked, nothing tested.
void BM_WalkPendingStepsOnly(benchmark::State& state) {
    wanderers();
    for (auto _ : state) {
        for (NPCINST& n : NPC) {
            if (n.XGO == 0 && n.YGO == 0) n.XGO = (n.X & 1) ? 20 : -20;
            step_axis(n.XGO, n.X, 4);
            step_axis(n.YGO, n.Y, 4);
        }
        benchmark::DoNotOptimize(NPC.data());
    }
    CLEANNPCL(NPC);
}
BENCHMARK(BM_WalkPendingStepsOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
