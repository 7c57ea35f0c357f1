// A list menu's tick and loading an author-defined menu, each beside the
// least work the same job can take in the same run: printing the visible
// captions straight onto the page, and reading the whole item file once.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/gfxhooks.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "ui/menus.h"

namespace {

constexpr int32_t kItems = 500;
constexpr int32_t kRows = 20;

struct Screen {
    int32_t page = -1;
    Screen() {
        std::vector<int32_t> data(FONT_DATA_WORDS);
        GETDEFAULTFONT(data.data());
        SETFONT(data.data());
        install_gamedata_gfx_hooks();
        LOAD_DEFAULT_MASTER_PALETTE(MASTER);
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        page = REGISTERPAGE(FRAME_NEW(320, 200, 1, true));
        // A developer screen's menu: the mouse counts whatever the game says.
        FORCE_USE_MOUSE = 1;
    }
    ~Screen() {
        Frame* fr = VPAGES[size_t(page)];
        VPAGES[size_t(page)] = nullptr;
        FRAME_UNLOAD(&fr);
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
        FORCE_USE_MOUSE = 0;
    }
};

BASICMENUITEM* big_menu() {
    BASICMENUITEM* menu = nullptr;
    V_NEW(menu, kItems, 0);
    for (int32_t i = 0; i < kItems; i++) {
        menu[i].TEXT = "Item number " + std::to_string(i);
        menu[i].UNSELECTABLE = i % 25 == 0 ? YES : NO;  // a heading now and then
        menu[i].DISABLED = i % 7 == 0 ? YES : NO;
    }
    return menu;
}

// One tick of a 500-item list showing 20 rows: the selectable-aware input
// (which builds its table of 500 every tick) and the drawing; the cursor
// walks down the list so the view scrolls.
void BM_UsemenuAndStandardmenu500(benchmark::State& state) {
    Screen screen;
    BASICMENUITEM* menu = big_menu();
    MENUSTATE st;
    st.SIZE = kRows - 1;
    INIT_MENU_STATE(st, menu);
    MENUOPTIONS opts;
    opts.HIGHLIGHT = YES;
    opts.SCROLLBAR = YES;
    for (auto _ : state) {
        st.PT = (st.PT + 1) % kItems;
        USEMENU(st, menu);
        STANDARDMENU(menu, st, 0, 0, screen.page, opts);
        benchmark::DoNotOptimize(VPAGES[size_t(screen.page)]->image);
    }
    v_free(menu);
}
BENCHMARK(BM_UsemenuAndStandardmenu500)->Unit(benchmark::kMicrosecond);

// Baseline: the 20 visible captions printed straight onto the page.
void BM_Print20Captions(benchmark::State& state) {
    Screen screen;
    BASICMENUITEM* menu = big_menu();
    int32_t top = 0;
    for (auto _ : state) {
        top = (top + 1) % (kItems - kRows);
        TEXTCOLOR(UILOOK[1], 0);
        for (int32_t r = 0; r < kRows; r++) PRINTSTR(menu[top + r].TEXT, 0, r * 8, screen.page, true, 0);
        benchmark::DoNotOptimize(VPAGES[size_t(screen.page)]->image);
    }
    v_free(menu);
}
BENCHMARK(BM_Print20Captions)->Unit(benchmark::kMicrosecond);

// ---- Loading -----------------------------------------------------------------------

constexpr int kMenuBytes = 56, kItemBytes = 68;
constexpr int kItemRecords = 5000, kMenuItems = 30;

void put_word(std::vector<uint8_t>& bytes, size_t at, int v) {
    bytes[at] = static_cast<uint8_t>(v & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}

// A game folder whose menu 0 has 30 items spread over a 5000-record
// menuitem.bin, in reverse position order, the rest belonging to menus 1 .. 9.
struct MenuFiles {
    std::filesystem::path dir;
    MenuFiles() {
        dir = std::filesystem::temp_directory_path() / ("qel_menus_bench_" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        std::vector<uint8_t> binsize(7 * 2, 0);
        for (int i = 0; i < 5; i++) put_word(binsize, size_t(i) * 2, DEFBINSIZE(i));
        put_word(binsize, 10, kMenuBytes);
        put_word(binsize, 12, kItemBytes);
        write("binsize.bin", binsize);
        std::vector<uint8_t> menus(10 * kMenuBytes, 0);
        put_word(menus, 0, 4);
        for (int i = 0; i < 4; i++) menus[2 + size_t(i)] = static_cast<uint8_t>("Main"[i]);
        write("menus.bin", menus);
        std::vector<uint8_t> items(size_t(kItemRecords) * kItemBytes, 0);
        int position = kMenuItems;
        for (int r = 0; r < kItemRecords; r++) {
            const size_t at = size_t(r) * kItemBytes;
            const bool mine = r % (kItemRecords / kMenuItems) == 7 && position > 0;
            put_word(items, at, mine ? 1 : 2 + r % 9);
            put_word(items, at + 2, 6);
            for (int i = 0; i < 6; i++) items[at + 4 + size_t(i)] = static_cast<uint8_t>('a' + (r + i) % 26);
            put_word(items, at + 21 * 2, mine ? --position : r / 9);
            put_word(items, at + 22 * 2, 1);
            put_word(items, at + 23 * 2, r % 20);
        }
        write("menuitem.bin", items);
        WORKINGDIR = dir.string();
        BINSIZE_CACHE_LOADED = false;
        GEN[genLastMenu] = 9;
        GEN[genLastMenuItem] = kItemRecords - 1;
    }
    ~MenuFiles() {
        std::filesystem::remove_all(dir);
        WORKINGDIR.clear();
        BINSIZE_CACHE_LOADED = false;
    }
    void write(const char* name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(dir / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

void BM_LoadMenuData30Of5000(benchmark::State& state) {
    MenuFiles files;
    const MENUSET set = game_menu_set();
    MENUDEF menu;
    for (auto _ : state) {
        LOADMENUDATA(set, menu, 0);
        if (menu.NUMITEMS() != kMenuItems) state.SkipWithError("menu 0 did not load its 30 items");
        benchmark::DoNotOptimize(menu.ITEMS.data());
    }
}
BENCHMARK(BM_LoadMenuData30Of5000)->Unit(benchmark::kMicrosecond);

// Baseline: the whole item file read once, every member word looked at.
void BM_ReadItemFileWhole(benchmark::State& state) {
    MenuFiles files;
    const std::string path = (files.dir / "menuitem.bin").string();
    std::vector<uint8_t> bytes(size_t(kItemRecords) * kItemBytes);
    for (auto _ : state) {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        const size_t got = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
        if (f) std::fclose(f);
        int mine = 0;
        for (size_t r = 0; r * kItemBytes < got; r++) mine += bytes[r * kItemBytes] == 1;
        benchmark::DoNotOptimize(mine);
    }
}
BENCHMARK(BM_ReadItemFileWhole)->Unit(benchmark::kMicrosecond);

}  // namespace
