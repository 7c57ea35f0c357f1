// A 300 x 60 text box in a box style with a border sprite already in the
// sprite cache (menus draw several every tick), beside the same pixels drawn
// directly: the background fill, the one-pixel outline and the border's 50
// pieces blitted through their clips with the sprite and palette in hand
// (checked once to give the same page). Also the same box with a plain edge,
// and the bare background fill.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <cstring>
#include <vector>

#include "foundation/os_posix.h"
#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spritetype.h"

namespace {

void write_bytes(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary)
        .write((const char*)bytes.data(), (std::streamsize)bytes.size());
}

// A game folder holding border 0's default palette (palette 0 of the "pal"
// lump), written once for the run and removed at its end. It is used once its
// files have settled (file_stamp_settled), as a game's files have in play
// after its first seconds: a file changed within the last two seconds is read
// anew at every use, since a further change could leave its stamp alike.
class BoxFolder {
  public:
    BoxFolder() : dir_(std::filesystem::temp_directory_path() / "qel_boxes_bench") {
        std::filesystem::create_directories(dir_);
        write_bytes((dir_ / "defpal7.bin").string(), {0, 0});
        std::vector<uint8_t> pal = {0x5c, 0x11, 0, 0};  // 4444, last palette 0
        pal.resize(16, 0);
        for (int i = 0; i < 16; i++) pal.push_back((uint8_t)(32 + i));
        write_bytes((dir_ / "bench.pal").string(), pal);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!(file_stamp_settled(file_stamp((dir_ / "defpal7.bin").string())) &&
                 file_stamp_settled(file_stamp((dir_ / "bench.pal").string()))) &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ~BoxFolder() { std::filesystem::remove_all(dir_); }
    std::string path() const { return dir_.string(); }

  private:
    std::filesystem::path dir_;
};

const BoxFolder& box_folder() {
    static const BoxFolder folder;
    return folder;
}

// The folder as the open game, with border set 0 in the sprite cache: 16
// pieces of 16 x 16 as a sprite-set document gives them (no mask), colour 0
// in a checker.
class BoxGame {
  public:
    BoxGame() {
        WORKINGDIR = box_folder().path();
        GAME = WORKINGDIR + "/bench";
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
    }
    BoxGame(const BoxGame&) = delete;
    BoxGame& operator=(const BoxGame&) = delete;
    int page() const { return page_; }
    Frame* frame() const { return VPAGES[page_]; }

  private:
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

// The box of BM_EdgeboxstyleWithBorderSprite piece by piece: the fill, the
// outline, then the repeated top and bottom pieces, the sides, the ends and
// the corners, each blitted inside its own clip.
void draw_box_directly(Frame* page, Frame* border, Palette16* pal, int32_t x, int32_t y, int32_t w, int32_t h) {
    constexpr int32_t FREE = 999999;
    RECTANGLE(page, x, y, w, h, BOXLOOK[0].BGCOL);
    DRAWBOX(page, x, y, w, h, BOXLOOK[0].EDGECOL, 1);
    const int32_t right = x + w - 1, bottom = y + h - 1;
    auto piece = [&](int32_t frame, int32_t px, int32_t py, int32_t l, int32_t t, int32_t r, int32_t b) {
        SETCLIP(l, t, r, b, page);
        FRAME_DRAW(&border[frame], pal, px, py, 1, true, page);
    };
    for (int32_t px = x + 8; px <= x + w - 24; px += 16) {
        piece(2, px, y - 8, 0, 0, FREE, bottom);
        piece(13, px, y + h - 8, 0, y, FREE, FREE);
    }
    for (int32_t py = y + 8; py <= y + h - 24; py += 16) {
        piece(7, x - 8, py, 0, 0, right, FREE);
        piece(8, x + w - 8, py, x, 0, FREE, FREE);
    }
    piece(3, x + w - 24, y - 8, 0, 0, FREE, bottom);
    piece(1, x + 8, y - 8, 0, 0, FREE, bottom);
    piece(14, x + w - 24, y + h - 8, 0, y, FREE, FREE);
    piece(12, x + 8, y + h - 8, 0, y, FREE, FREE);
    piece(9, x - 8, y + h - 24, 0, 0, right, FREE);
    piece(5, x - 8, y + 8, 0, 0, right, FREE);
    piece(10, x + w - 8, y + h - 24, x, 0, FREE, FREE);
    piece(6, x + w - 8, y + 8, x, 0, FREE, FREE);
    piece(0, x - 8, y - 8, 0, 0, right, bottom);
    piece(4, x + w - 8, y - 8, x, 0, FREE, bottom);
    piece(11, x - 8, y + h - 8, 0, y, right, FREE);
    piece(15, x + w - 8, y + h - 8, x, y, FREE, FREE);
    SETCLIP(0, 0, FREE, FREE, page);
}

// The baseline: the same pixels by fills, lines and blits alone.
void BM_SameBoxByFillOutlineAndPieceBlits(benchmark::State& state) {
    BoxGame game;
    Frame* page = game.frame();
    Frame* border = FRAME_LOAD(SPRTYPEBOXBORDER, 0);
    Palette16* pal = PALETTE16_LOAD(-1, SPRTYPEBOXBORDER, 0);
    std::vector<uint8_t> want(page->image, page->image + page->pitch * page->h);
    FRAME_CLEAR(page, 0);
    EDGEBOXSTYLE(10, 120, 300, 60, 0, game.page());
    std::memcpy(want.data(), page->image, want.size());
    FRAME_CLEAR(page, 0);
    draw_box_directly(page, border, pal, 10, 120, 300, 60);
    if (std::memcmp(want.data(), page->image, want.size()) != 0) state.SkipWithError("not the box's pixels");
    for (auto _ : state) {
        draw_box_directly(page, border, pal, 10, 120, 300, 60);
        benchmark::ClobberMemory();
    }
    PALETTE16_UNLOAD(&pal);
    FRAME_UNLOAD(&border);
}
BENCHMARK(BM_SameBoxByFillOutlineAndPieceBlits);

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
