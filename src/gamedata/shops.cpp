/*
 * Builds a shop's stock tree from fixed-length binary records, or copies the same records into a
 * flat array of words. The tree path takes the last slot from the shop record, then reads one
 * stock record per slot into a reused buffer and turns it into nodes. The array path reads all 50
 * slots at once and doesn't look at the shop record. Both replace a stock index of 0 with the
 * slot's own, counted from 0 in the tree and from 1 in the array.
 */
#include "gamedata/shops.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/debuglog.h"
#include "gamedata/general.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "storage/records.h"

using namespace RELOAD;

namespace {

constexpr int32_t kShopWords = 20, kLastSlotWord = 16;
constexpr int32_t kStuffWords = 42;  // this engine's record: 84 bytes

// Words of a ".stf" record.
enum StuffWord : int32_t {
    stfKind = 17,  // 1 hero, else item
    stfThing = 18,
    stfStock = 19,  // -1 unlimited, >= 0 in stock, below -1 no stock information
    stfBuyTag = 20,
    stfSellTag = 21,
    stfBuySetTag = 22,
    stfSellSetTag = 23,
    stfPrice = 24,
    stfTrade1 = 25,       // item + 1
    stfLevelOrSell = 26,  // hero: level (< 0 not given); item: sell type
    stfSellTrade = 28,    // item + 1, then its count - 1
    stfTrade1Count = 30,
    stfMoreTrades = 31,  // three (item + 1, count - 1) pairs
    stfStockIdx = 37,    // stock slot + 1; 0 the slot's own
};

// The position is the stored sell type, so 2 is "increment"; reordering the names would change
// what existing records mean.
const char* const kSellTypes[] = {"normal", "acquire", "increment", "refuse"};

// Reads words up to 37 without a size check, so w must hold at least 38. An all-zero record
// becomes item 0 with a stock of 0.
void append_stuff_slot(NODE* list, int32_t slot, const std::vector<int32_t>& w) {
    NODE* slotnode = APPENDCHILDNODE(list, "stuff_slot", slot);
    const bool hero = w[stfKind] == 1;
    NODE* thing = APPENDCHILDNODE(slotnode, hero ? "hero" : "item", w[stfThing]);
    NODE* buy = nullptr;
    if (hero) {
        if (w[stfLevelOrSell] >= 0) SETCHILDNODE(thing, "level", w[stfLevelOrSell]);
        buy = SETCHILDNODE(thing, "hire");
    } else {
        buy = SETCHILDNODE(thing, "buy");
    }
    // Heroes get no sell node, and the null pointer ends the function before the sell words are
    // read.
    NODE* sell = hero ? nullptr : SETCHILDNODE(thing, "sell");

    SETCHILDNODE(thing, "name", READBADBINSTRING(w, 0, 16));
    if (w[stfStock] == -1)
        SETCHILDNODE(thing, "infinite");
    else if (w[stfStock] >= 0)
        SETCHILDNODE(thing, "stock", w[stfStock]);
    // A stored 5 gives index 4 whatever the slot, while a stored 0 in slot 2 gives 2.
    SETCHILDNODE(thing, "stockidx", w[stfStockIdx] == 0 ? slot : w[stfStockIdx] - 1);

    SETCHILDNODE(buy, "require_tag", w[stfBuyTag]);
    SETCHILDNODE(buy, "set_tag", w[stfBuySetTag]);
    SETCHILDNODE(buy, "price", w[stfPrice]);
    // The first trade's count lies apart from its item, in word 30 against 25. The three further
    // trades are adjacent pairs at words 31, 33 and 35.
    APPEND_TRADE_NODE(buy, w[stfTrade1], w[stfTrade1Count]);
    for (int32_t p = 0; p < 3; ++p)
        APPEND_TRADE_NODE(buy, w[stfMoreTrades + 2 * p], w[stfMoreTrades + 2 * p + 1]);

    if (!sell) return;
    SETCHILDNODE(sell, "require_tag", w[stfSellTag]);
    SETCHILDNODE(sell, "set_tag", w[stfSellSetTag]);
    APPEND_TRADE_NODE(sell, w[stfSellTrade], w[stfSellTrade + 1]);
    const int32_t type = w[stfLevelOrSell];
    // A type outside the table adds no "sell_type" node.
    if (type >= 0 && type < static_cast<int32_t>(std::size(kSellTypes)))
        SETCHILDNODE(sell, "sell_type", kSellTypes[type]);
}

}  // namespace

void LOAD_SHOP_STUFF(int32_t shopnum, RELOAD::NODE* list) {
    if (!list) return;
    // The upper limit keeps the record number 50 * shopnum + i within 32 bits: the highest shop
    // let through, 42949671, ends at record 2147483599.
    if (shopnum < 0 || shopnum > INT32_MAX / SHOP_STUFF_SLOTS - 1) {
        DEBUG("load_shop_stuff: invalid shop number " + std::to_string(shopnum));
        return;
    }
    if (NUMCHILDREN(list) > 0)
        DEBUG("WARNING: load_shop_stuff, stuff_list node should start empty");
    std::vector<int32_t> shop(kShopWords, 0);
    LOADRECORD(shop, GAME + ".sho", kShopWords, shopnum);
    int32_t last = shop[kLastSlotWord];
    if (last < 0 || last >= SHOP_STUFF_SLOTS) {
        const int32_t held = std::clamp(last, 0, SHOP_STUFF_SLOTS - 1);
        DEBUG("load_shop_stuff: shop " + std::to_string(shopnum) + " says its last stuff slot is " +
              std::to_string(last) + "; reading slots 0 to " + std::to_string(held));
        last = held;
    }
    const int32_t recwords = GETBINSIZE(1) / 2;
    // At least 42 words even when the game's records are shorter, so the fields a short record
    // lacks can still be read, as 0.
    std::vector<int32_t> stuff(static_cast<size_t>(std::max(DIMBINSIZE(1) + 1, kStuffWords)), 0);
    for (int32_t i = 0; i <= last; ++i) {
        // Without this, a short or failed read could leave the previous slot's words in place.
        std::fill(stuff.begin(), stuff.end(), 0);
        LOADRECORD(stuff, GAME + ".stf", recwords, SHOP_STUFF_SLOTS * shopnum + i);
        append_stuff_slot(list, i, stuff);
    }
}

void APPEND_TRADE_NODE(RELOAD::NODE* parent, int32_t stored_item, int32_t stored_count) {
    // Items are stored one up, so 0 means no trade and 1 means item 0. A stored pair of 6 and 2
    // gives item 5 with a count of 3.
    if (stored_item <= 0) return;
    SETCHILDNODE(APPENDCHILDNODE(parent, "trade", stored_item - 1), "count", stored_count + 1);
}

void LOADSHOPSTUF(std::span<int32_t> array, int32_t id) {
    const int32_t f = GETBINSIZE(1) / 2, c = CURBINSIZE(1) / 2;
    const size_t used = std::min(array.size(), static_cast<size_t>(SHOP_STUFF_SLOTS) * c);
    // Cleared before the shop number is checked, so a refused call leaves zeros and not old stock.
    std::fill(array.begin(), array.begin() + static_cast<std::ptrdiff_t>(used), 0);
    if (id < 0) {
        DEBUG("loadshopstuf: invalid shop number " + std::to_string(id));
        return;
    }
    if (f <= 0 || c <= 0) return;
    // All 50 records are one record of the file's stride.
    std::vector<int32_t> raw(static_cast<size_t>(SHOP_STUFF_SLOTS) * f, 0);
    // With 50 records taken as one, record id starts at stock record 50 * id: shop 2 begins at
    // 100.
    LOADRECORD(raw, GAME + ".stf", SHOP_STUFF_SLOTS * f, id, false);
    const int32_t copy = std::min(f, c);
    for (int32_t slot = 0; slot < SHOP_STUFF_SLOTS; ++slot) {
        const size_t to = static_cast<size_t>(slot) * c;
        if (to + c > array.size()) break;
        std::copy_n(raw.begin() + static_cast<std::ptrdiff_t>(slot) * f, copy,
                    array.begin() + static_cast<std::ptrdiff_t>(to));
        // Skipped when this engine's record is too short to have word 37. A 0 in slot 3 becomes 4.
        if (stfStockIdx < c && array[to + stfStockIdx] == 0) array[to + stfStockIdx] = slot + 1;
    }
}
