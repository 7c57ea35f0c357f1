// What a shop has left: counts re-based when the game's data changed since
// they began.
#include "game/menustuf_shop.h"

#include <algorithm>

#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/shops.h"

using namespace RELOAD;

namespace {

// The sign of shop_id is tested before the casts to size_t, where a negative id would turn huge.
// genLastShop is the last id itself, hence <=. The array sizes are tested as well because the
// arrays are sized once, at a reset, while GEN can change later.
bool in_arrays(int32_t shop_id, int32_t stockidx) {
    return shop_id >= 0 && shop_id <= GEN[genLastShop] && stockidx >= 0 &&
           stockidx < SHOP_STUFF_SLOTS && static_cast<size_t>(shop_id) < GAM.STOCK.size() &&
           static_cast<size_t>(shop_id) < GAM.ORIGINAL_STOCK.size();
}

}  // namespace

// Gives null for a shop or slot outside the arrays, so the caller has to test the pointer before
// using it.
int32_t* STOCK_ENTRY(int32_t shop_id, int32_t stockidx) {
    return in_arrays(shop_id, stockidx) ? &GAM.STOCK[shop_id][stockidx] : nullptr;
}

int32_t INITIALIZE_STOCK(int32_t shop_id, int32_t stockidx, int32_t thingtype, int32_t thingid,
                         int32_t initial_stock) {
    if (!in_arrays(shop_id, stockidx)) return -1;
    int32_t& s = GAM.STOCK[shop_id][stockidx];
    ORIGINALSTOCK& o = GAM.ORIGINAL_STOCK[shop_id][stockidx];
    // A THINGTYPE of 0 or more means a starting record is already held for this slot. The branches
    // below set it back to -1 to have the record rewritten further down.
    if (o.THINGTYPE >= 0) {
        // Another thing in the slot, or a change between counted and endless stock, makes the old
        // count meaningless. Zero marks it as not begun, and the end of the function fills it
        // afresh.
        if (o.THINGTYPE != thingtype || o.THINGID != thingid ||
            (o.STOCK < 0) != (initial_stock < 0)) {
            s = 0;
            o.THINGTYPE = -1;
        } else if (o.STOCK != initial_stock) {
            // Keeps what was already bought. With a start of 5 and a count of 4 (3 left), a new
            // start of 8 gives 4 + 8 - 5 = 7, so 6 are left. The floor is 1, meaning sold out,
            // because 0 would be taken as not begun and refilled.
            const int64_t moved = static_cast<int64_t>(s) + initial_stock - o.STOCK;
            s = static_cast<int32_t>(std::clamp<int64_t>(moved, 1, INT32_MAX));
            o.THINGTYPE = -1;
        }
    }
    if (o.THINGTYPE < 0) o = {thingtype, thingid, initial_stock};
    // A count is kept as what is left + 1; a record's stock at the range's
    // top is held there.
    if (s == 0) s = initial_stock < 0 ? initial_stock : clamp_to_int32(int64_t{initial_stock} + 1);
    return s;
}

int32_t INITIALIZE_STOCK(int32_t shop_id, NODE* slot) {
    if (!slot) return -1;
    NODE* hero = GETCHILDBYNAME(slot, "hero");
    NODE* item = GETCHILDBYNAME(slot, "item");
    NODE* thing = hero ? hero : item;
    const int32_t kind = item ? 0 : 1;
    const int64_t slotnum = GETINTEGER(slot);
    int64_t stockidx = slotnum, id = 0, initial = 0;
    if (thing) {
        // The slot's own number is the index unless the thing names another one.
        stockidx = GETCHILDNODEINT(thing, "stockidx", slotnum);
        id = GETINTEGER(thing);
        // An explicit stock wins over the infinite mark; with neither, the slot starts at 0 and is
        // sold out.
        if (GETCHILDNODEEXISTS(thing, "stock"))
            initial = GETCHILDNODEINT(thing, "stock");
        else if (GETCHILDNODEEXISTS(thing, "infinite"))
            initial = -1;
    }
    // Values of a damaged tree beyond 32 bits land outside the arrays.
    auto narrow = [](int64_t v) {
        return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
    };
    return INITIALIZE_STOCK(shop_id, narrow(stockidx), kind, narrow(id), narrow(initial));
}
