// A 300 x 60 text box in a box style with a border sprite already in the
// sprite cache (menus draw several every tick), beside the same box with a
// plain edge and the bare background fill in the same run.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"

namespace {

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// A game folder holding border 0's default palette (palette 0 of the "pal"
// lump), with border set 0 in the sprite cache: 16 pieces of 16 x 16 as a
// sprite-set document gives them (no mask), colour 0 in a checker.
class BoxGame {
  public:
    BoxGame() : dir_(std::filesystem::temp_directory_path() / "qel_boxes_bench") {
        std::filesystem::create_directories(dir_);
        WORKINGDIR = dir_.string();
        GAME = WORKINGDIR + "/bench";
        write_bytes(WORKINGDIR + "/defpal7.bin", {0, 0});
        std::vector<uint8_t> pal = {0x5c, 0x11, 0, 0};  // 4444, last palette 0
        pal.resize(16, 0);
        for (int i = 0; i < 16; i++) pal.push_back((uint8_t)(32 + i));
        write_bytes(GAME + ".pal", pal);
        install_gamedata_gfx_hooks();
        GEN[genLastBoxBorder] = 0;
        BOXLOOK[0] = {7, 3, 1};
        Frame* border = FRAME_NEW(16, 16, 16, true);
        for (int k = 0; k < 16; k++)
            for (int y = 0; y < 16; y++)
                for (int x = 0; x < 16; x++)
                    border[k].image[y * 16 + x] = (x + y) % 2 ? (uint8_t)(1 + k % 15) : 0;
        SPRITE_ADD_CACHE(SPRTYPEBOXBORDER, 0, border);
        FRAME_UNLOAD(&border);
        Frame* page = FRAME_NEW(320, 200, 1, true);
        page_ = REGISTERPAGE(page);
        FRAME_UNLOAD(&page);
    }
    ~BoxGame() {
        FREEPAGE(page_);
        SPRITE_CACHE_FREE();
        std::filesystem::remove_all(dir_);
    }
    int page() const { return page_; }

  private:
    std::filesystem::path dir_;
    int page_ = -1;
};

void BM_EdgeboxstyleWithBorderSprite(benchmark::State& state) {
    BoxGame game;
    for (auto _ : state) {
        EDGEBOXSTYLE(10, 120, 300, 60, 0, game.page());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EdgeboxstyleWithBorderSprite);

// The same box with its edge drawn as a line.
void BM_EdgeboxstyleSuppressedBorder(benchmark::State& state) {
    BoxGame game;
    for (auto _ : state) {
        EDGEBOXSTYLE(10, 120, 300, 60, 0, game.page(), false, true);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EdgeboxstyleSuppressedBorder);

// The baseline: only the background, one filled rectangle.
void BM_RectangleOnly(benchmark::State& state) {
    BoxGame game;
    for (auto _ : state) {
        RECTANGLE(10, 120, 300, 60, 3, game.page());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_RectangleOnly);

}  // namespace
