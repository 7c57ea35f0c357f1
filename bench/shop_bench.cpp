// Shops. The sell screen's prices and marks over 600 used inventory slots and
// 50 stuff records (SELLSTUFF_REFRESH), beside 600 reads of the same item
// records (LOADITEMDATA) that it is built on; and one tick of the buy screen
// on a 50-slot shop without its wait: the list's input, the info side of the
// thing under the cursor, the slice tree and both menus drawn on 320 x 200,
// over the tests' backend.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "foundation/debuglog.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustuf_shop.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/items.h"
#include "gamedata/opengame.h"
#include "gamedata/shops.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "slices/slices.h"
#include "storage/records.h"
#include "support/test_backend.h"

namespace {

constexpr int ITEMS = 200;

// A game folder of its own: 200 items, shop 0 with 50 stuff slots selling
// items 0..49 (every other one with a sale trade-in and a sell tag), binsize
// at this engine's sizes.
struct ShopGame {
    BenchDir tmp;
    const std::string& path = tmp.path;
    ShopGame() {
        WORKINGDIR = path;
        GAME = path + "/bench";
        CLEAR_BINSIZE_CACHE();
        SETBINSIZE(1, CURBINSIZE(1));
        SETBINSIZE(12, CURBINSIZE(12));
        CLEAR_BINSIZE_CACHE();
        GEN[genLastItem] = ITEMS - 1;
        GEN[genLastShop] = 0;
        GEN[genInventorySlots] = 0;
        std::vector<int32_t> item(CURBINSIZE(12) / 2, 0);
        for (int i = 0; i < ITEMS; i++) {
            const std::string name = "Item" + std::to_string(i);
            item.assign(item.size(), 0);
            item[0] = static_cast<int32_t>(name.size());
            for (size_t c = 0; c < name.size(); c++) item[1 + c] = static_cast<uint8_t>(name[c]);
            item[46] = 10 + i;
            item[49] = i % 6;
            item[54] = i % 5 - 2;
            SAVEITEMDATA(item, i);
        }
        std::vector<int32_t> shop(20, 0);
        shop[16] = 49;
        shop[17] = 3;
        STORERECORD(shop, GAME + ".sho", 20, 0);
        const int32_t words = CURBINSIZE(1) / 2;
        std::vector<int32_t> stuff(words, 0);
        for (int s = 0; s < 50; s++) {
            stuff.assign(stuff.size(), 0);
            stuff[18] = s;
            stuff[19] = s % 3 == 0 ? -1 : 5;
            stuff[21] = s % 2 ? 20 : 0;
            stuff[24] = 10 * s;
            stuff[25] = s % 4 ? 0 : s + 1;
            stuff[27] = 5 + s;
            stuff[28] = s % 2 ? s + 2 : 0;
            STORERECORD(stuff, GAME + ".stf", words, s);
        }
        GAM.STOCK.assign(1, {});
        GAM.ORIGINAL_STOCK.assign(1, {});
        for (int i = 0; i < INVENTORY_SLOTS; i++) INVENTORY[i] = {YES, (i * 7) % ITEMS, 1 + i % 9, "", 0};
        GOLD = 1000;
    }
    ~ShopGame() { CLEAR_BINSIZE_CACHE(); }
};

void BM_SELLSTUFF_REFRESH_600_slots_50_stuff(benchmark::State& state) {
    ShopGame game;
    const int32_t words = CURBINSIZE(1) / 2;
    std::vector<int32_t> stuff(50 * words), permask(SELL_PERMASK_WORDS), price(SELL_PRICE_SLOTS);
    LOADSHOPSTUF(stuff, 0);
    for (auto _ : state) {
        SELLSTUFF_REFRESH(49, words, permask, price, stuff);
        benchmark::DoNotOptimize(price.data());
    }
}
BENCHMARK(BM_SELLSTUFF_REFRESH_600_slots_50_stuff);

// The baseline: the item records of the same 600 slots, read one by one.
void BM_LOADITEMDATA_600_same_items(benchmark::State& state) {
    ShopGame game;
    std::vector<int32_t> buf(static_cast<size_t>(DIMBINSIZE(12) + 1));
    for (auto _ : state) {
        for (int i = 0; i < INVENTORY_SLOTS; i++) LOADITEMDATA(buf, INVENTORY[i].ID);
        benchmark::DoNotOptimize(buf.data());
    }
}
BENCHMARK(BM_LOADITEMDATA_600_same_items);

void BM_buy_screen_tick_50_slots(benchmark::State& state) {
    qeltest::GraphicsSandbox gfx;
    std::vector<int32_t> font(FONT_DATA_WORDS);
    GETDEFAULTFONT(font.data());
    SETFONT(font.data());
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    SLICES_INIT();
    ShopGame game;
    SHOPBUYSTATE buyst;
    RELOAD::DOC* doc = RELOAD::CREATEDOCUMENT();
    buyst.STUFF_LIST = RELOAD::CREATENODE(doc, "stuff_list");
    RELOAD::SETROOTNODE(doc, buyst.STUFF_LIST);
    LOAD_SHOP_STUFF(0, buyst.STUFF_LIST);
    BUYSTUFF_MAKE_SLICES(buyst);
    MENUDEF menu;
    MENUSTATE st;
    BUYSTUFF_REFRESH_MENU(buyst, menu, st);
    const int32_t page = ALLOCATEPAGE(320, 200, 8);
    int row = 0;
    for (auto _ : state) {
        SETKEYS(false);
        USEMENU(st, menu);
        st.PT = row++ % static_cast<int>(menu.ITEMS.size());
        BUYSTUFF_REFRESH_SELECTED(buyst, static_cast<RELOAD::NODE*>(menu.ITEMS[st.PT]->DATAPTR));
        CLEARPAGE(page, 0);
        DrawSlice(buyst.ROOT_SL, page);
        DRAW_MENU(buyst.INFO, buyst.INFO_ST, page);
        DRAW_MENU(menu, st, page);
        benchmark::ClobberMemory();
    }
    state.counters["offers"] = static_cast<double>(menu.ITEMS.size());
    FREEPAGE(page);
    DeleteSlice(buyst.ROOT_SL);
    RELOAD::FREEDOCUMENT(doc);
    for (FONT*& f : FONTS) FONT_UNLOAD(&f);
}
BENCHMARK(BM_buy_screen_tick_50_slots)->Unit(benchmark::kMicrosecond);

}  // namespace
