// Walking and talking. One tick of hero movement while all four ranks start
// a step among 300 shown NPCs (1200 walker tests), beside the 1200
// WRAPCOLLISION calls it is built around; and opening an eight-line text box
// with two embed codes a line and its slices, beside reading the record alone.
#include <benchmark/benchmark.h>

#include <cstdlib>

#include <fstream>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "foundation/debuglog.h"
#include "game/embedtext.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/heromove.h"
#include "game/textbox.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "gamedata/textboxes.h"
#include "gamedata/zonemap.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "slices/slices.h"
#include "support/test_backend.h"

namespace {

// A 100 x 100 map, the party on row 50, 300 NPCs elsewhere.
void walking_map() {
    PASS.WIDE = PASS.HIGH = 100;
    PASS.DATA.assign(10000, 0);
    CLEANZONEMAP(ZMAP, 100, 100);
    MAPSIZETILES = {100, 100};
    GMAP.assign(400, 0);
    NPCS.assign(1, NPCTYPE{});
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPC[i] = NPCINST{};
        NPC[i].ID = 1;
        NPC[i].X = (i % 30) * 60;
        NPC[i].Y = (i / 30) * 60 + 1200;
    }
}

void start_steps() {
    for (int32_t r = 0; r < 4; r++) {
        HEROX(r) = 400 + 200 * r;
        HEROY(r) = 1000;
        HEROW[r].SPEED = 4;
        HEROW[r].XGO = -20;
        HEROW[r].YGO = 0;
    }
}

void BM_1200_WRAPCOLLISION(benchmark::State& state) {
    walking_map();
    start_steps();
    int64_t hits = 0;
    for (auto _ : state) {
        for (int32_t r = 0; r < 4; r++) {
            for (const NPCINST& n : NPC) hits += WRAPCOLLISION(n.POS(), n.XYGO(), HEROPOS(r), HEROW[r].XYGO());
        }
        benchmark::DoNotOptimize(hits);
    }
}
BENCHMARK(BM_1200_WRAPCOLLISION)->Unit(benchmark::kMicrosecond);

void BM_UPDATE_HEROES_300_npcs_four_ranks_starting(benchmark::State& state) {
    walking_map();
    for (auto _ : state) {
        state.PauseTiming();
        start_steps();
        state.ResumeTiming();
        UPDATE_HEROES(false);
    }
    if (HEROW[0].XGO != -16) state.SkipWithError("the leader did not walk");
}
BENCHMARK(BM_UPDATE_HEROES_300_npcs_four_ranks_starting)->Unit(benchmark::kMicrosecond);

// A game folder holding only ".say": box 1 of eight lines with two codes each.
struct BoxGame {
    BoxGame() {
        WORKINGDIR = path;
        GAME = path + "/bench";
        // Without "binsize.bin" the records have the lump's old size.
        const size_t reclen = static_cast<size_t>(GETBINSIZE(8));
        std::vector<char> rec(2 * reclen, 0);
        for (size_t line = 0; line < 8; line++) {
            const std::string text = "${H0} and ${V" + std::to_string(line) + "} x";
            text.copy(rec.data() + reclen + 38 * line, text.size());
        }
        std::ofstream(GAME + ".say", std::ios::binary).write(rec.data(), static_cast<std::streamsize>(rec.size()));
        GEN[genLastTextBox] = 5;
        GEN[genLastHero] = 3;
        GAM.HERO[0].ID = 0;
        GAM.HERO[0].NAME = "Ava";
    }
    ~BoxGame() {
        GAME.clear();
        WORKINGDIR.clear();
    }
    BenchDir tmp;
    const std::string& path = tmp.path;
};

void BM_LOADTEXTBOX_alone(benchmark::State& state) {
    BoxGame game;
    TEXTBOX box;
    for (auto _ : state) {
        LOADTEXTBOX(box, 1);
        benchmark::DoNotOptimize(box.TEXT.data());
    }
}
BENCHMARK(BM_LOADTEXTBOX_alone)->Unit(benchmark::kMicrosecond);

void BM_LOADSAY_eight_lines_two_codes_each(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    BoxGame game;
    SLICES_INIT();
    SETUPGAMESLICES();
    install_embed_code_hooks();
    for (auto _ : state) LOADSAY(1);
    if (TXT.BOX.TEXT[0] != "Ava and 0 x") state.SkipWithError(("the codes did not expand: " + TXT.BOX.TEXT[0]).c_str());
    CLEANUP_TEXT_BOX();
    CLEANUP_GAME_SLICES();
}
BENCHMARK(BM_LOADSAY_eight_lines_two_codes_each)->Unit(benchmark::kMicrosecond);

}  // namespace
