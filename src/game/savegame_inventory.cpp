// The groups "inventory" (item slots and the inventory size), "shops" (the
// stock counters of every shop's stuff slots) and "vehicle" (the vehicle
// being ridden).
#include <algorithm>
#include <array>
#include <map>
#include <vector>

#include "game/game_udts.h"
#include "game/herotext.h"
#include "game/menustuf_shop.h"
#include "game/savegame.h"
#include "game/savegame_internal.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/loading.h"
#include "gamedata/opengame.h"
#include "gamedata/shops.h"
#include "gamedata/textboxes.h"
#include "gamedata/vehicles.h"
#include "storage/filelayer.h"
#include "storage/records.h"

using RELOAD::NODE;
using namespace savegame;

namespace {

constexpr int32_t LAST_INVENTORY_SETTING = INVENTORY_SLOTS - 1;

// The last stuff slot of shop n (word 16 of its ".sho" record), at most 49.
int32_t last_stuff_slot(int32_t shop) {
    // Word 16 is the last index and not a count: 7 means slots 0 to 7, eight in all, and 60 is cut
    // to 49. The record is loaded anew on each call, so callers ask once per shop and keep the
    // answer.
    std::vector<int32_t> rec(SHOP_RECORD_WORDS, 0);
    LOADRECORD(rec, GAME + ".sho", SHOP_RECORD_WORDS, shop, false);
    return std::min(rec[16], SHOP_STUFF_SLOTS - 1);
}

// Callers index STOCK and ORIGINAL_STOCK with the same pair, so the shop has to lie inside both
// tables. A shop number within genLastShop is not taken as proof that either table reaches that
// far.
bool stock_slot_exists(int32_t shop, int32_t slot) {
    return shop >= 0 && static_cast<size_t>(shop) < GAM.STOCK.size() &&
           static_cast<size_t>(shop) < GAM.ORIGINAL_STOCK.size() && slot >= 0 && slot < SHOP_STUFF_SLOTS;
}

// Records in the game's ".veh" lump.
int64_t vehicle_records() {
    int32_t fh = 0;
    // A lump that cannot be opened counts as holding no records, which makes the vehicle reader
    // refuse every id from 0 up.
    if (OPENFILE(GAME + ".veh", FOR_BINARY | ACCESS_READ, fh) != 0) return 0;
    const int64_t len = file_lof(fh);
    file_close(fh);
    // Record sizes are given in 16-bit words, hence the factor 2. The division drops an incomplete
    // record at the end, so its id is not accepted.
    return len / (VEHICLE_RECORD_WORDS * 2);
}

// Entry f names the flag that entry f of vehicle_flags points to. A new flag has to go in the same
// position in both lists, and the array sizes of 6 must grow with them.
constexpr const char* VEHICLE_FLAGS[] = {"mounting", "rising", "falling", "init_dismount", "trigger_cleanup", "ahead"};

// The pointers lead into v itself, so writing through them changes the vehicle state, and they
// must not be kept longer than v exists.
std::array<int32_t*, 6> vehicle_flags(VEHICLESTATE& v) {
    return {&v.MOUNTING, &v.RISING, &v.FALLING, &v.INIT_DISMOUNT, &v.TRIGGER_CLEANUP, &v.AHEAD};
}

}  // namespace

void REBUILD_INVENTORY_CAPTIONS(std::span<INVENTSLOT>) {
    // Each item's name is read from its lump once, however many slots hold it.
    std::map<int32_t, std::string> names;
    for (int32_t slot = 0; slot < INVENTORY_SLOTS; slot++) {
        INVENTSLOT& s = INVENTORY[slot];
        if (s.USED == NO) {
            UPDATE_INVENTORY_CAPTION(slot);
            continue;
        }
        // try_emplace adds an empty name only for an id not met before and says so in fresh. If
        // three slots hold item 5, the first one reads the name and the other two find it in the
        // map.
        auto [name, fresh] = names.try_emplace(s.ID);
        if (fresh) name->second = READITEMNAME(s.ID);
        s.TEXT = INVENTORY_CAPTION(s, name->second);
    }
}

// ---- "inventory" ---------------------------------------------------------------------------

void GAMESTATE_INVENTORY_TO_RELOAD(NODE* parent) {
    NODE* inventory = RELOAD::SETCHILDNODE(parent, "inventory");
    RELOAD::APPENDCHILDNODE(inventory, "size", GEN[genInventorySlots]);
    NODE* slots = RELOAD::APPENDCHILDNODE(inventory, "slots");
    // Goes over the whole array and not just the current inventory size, so a used slot beyond
    // that size is written too.
    for (int32_t i = 0; i < INVENTORY_SLOTS; i++) {
        if (INVENTORY[i].USED == 0) continue;
        // Empty slots are skipped, so the node carries its slot number as its value: with only
        // slots 0 and 7 in use there are two nodes, valued 0 and 7.
        NODE* slot = RELOAD::APPENDCHILDNODE(slots, "slot", i);
        RELOAD::APPENDCHILDNODE(slot, "item", INVENTORY[i].ID);
        RELOAD::APPENDCHILDNODE(slot, "num", INVENTORY[i].NUM);
    }
}

void GAMESTATE_INVENTORY_FROM_RELOAD(NODE* node) {
    static const char* const routine = "gamestate_inventory_from_reload";
    // Held in 64 bits so that the limits are tested, and the warning printed, with the number as
    // saved. The narrowed copy stored next is replaced when either test fails.
    const int64_t size = RELOAD::GETCHILDNODEINT(node, "size");
    GEN[genInventorySlots] = static_cast<int32_t>(size);
    if (size > LAST_INVENTORY_SETTING) {
        warn(routine, "inventory size exceeds limit: " + std::to_string(size));
        GEN[genInventorySlots] = LAST_INVENTORY_SETTING;
    } else if (size < 0) {
        warn(routine, "inventory size below 0: " + std::to_string(size));
        GEN[genInventorySlots] = 0;
    }
    const int32_t last = LAST_INV_SLOT();
    NODE* slots = RELOAD::GETCHILDBYNAME(node, "slots");
    if (!slots) warn(routine, "Expected node node:/slots missing");
    // Nothing is cleared here: a slot the document does not mention keeps what it held, so the
    // inventory must have been emptied before this group is read. If a slot number occurs twice,
    // the later node wins.
    read_children(slots, routine, "node:/slots/", {
        {"slot", Need::optional, [last](NODE* slot) {
            const int64_t i = RELOAD::GETINTEGER(slot);
            if (i < 0 || i > last) {
                warn(routine, "invalid inventory slot id " + std::to_string(i));
                return;
            }
            NODE* item = RELOAD::GETCHILDBYNAME(slot, "item");
            if (!item) warn(routine, "Expected node n:/item missing");
            NODE* num = RELOAD::GETCHILDBYNAME(slot, "num");
            if (!num) warn(routine, "Expected node n:/num missing");
            const int64_t id = RELOAD::GETINTEGER(item);
            // An item the game has no record for would reach the loaders unchecked.
            if (id < 0 || id > GEN[genLastItem]) {
                warn(routine, "invalid inventory item " + std::to_string(id) + " in slot " + std::to_string(i));
                return;
            }
            INVENTSLOT& s = INVENTORY[i];
            s.USED = YES;
            s.ID = static_cast<int32_t>(id);
            s.NUM = int_of(num);
        }},
    });
    // Captions are built from the ids and amounts, so this waits until every slot has been read.
    // It also runs when "slots" is missing or some of its nodes were refused.
    REBUILD_INVENTORY_CAPTIONS(INVENTORY);
}

// ---- "shops" -------------------------------------------------------------------------------

void GAMESTATE_SHOPS_TO_RELOAD(NODE* parent) {
    NODE* shops = RELOAD::SETCHILDNODE(parent, "shops");
    // genLastShop is the last id, so a value of 4 writes five shops. A shop gets its node even
    // when it has no stock to store.
    for (int32_t n = 0; n <= GEN[genLastShop]; n++) {
        NODE* slots = RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(shops, "shop", n), "slots");
        const int32_t last = last_stuff_slot(n);
        for (int32_t i = 0; i <= last; i++) {
            // Zero stock is left out, and the reader does not touch a slot without a node. Such a
            // slot therefore comes back as 0 only if the stock tables were reset before loading.
            if (!stock_slot_exists(n, i) || GAM.STOCK[n][i] == 0) continue;
            NODE* slot = RELOAD::APPENDCHILDNODE(slots, "slot", i);
            RELOAD::APPENDCHILDNODE(slot, "stock", GAM.STOCK[n][i]);
            const ORIGINALSTOCK& orig = GAM.ORIGINAL_STOCK[n][i];
            // A negative type marks a slot without a recorded original, so the three "orig" nodes
            // are left out together.
            if (orig.THINGTYPE < 0) continue;
            RELOAD::APPENDCHILDNODE(slot, "orig_type", orig.THINGTYPE);
            RELOAD::APPENDCHILDNODE(slot, "orig_id", orig.THINGID);
            RELOAD::APPENDCHILDNODE(slot, "orig_stock", orig.STOCK);
        }
    }
}

void GAMESTATE_SHOPS_FROM_RELOAD(NODE* node) {
    static const char* const routine = "gamestate_shops_from_reload";
    read_children(node, routine, "node:/", {
        {"shop", Need::optional, [](NODE* shop) {
            const int64_t n = RELOAD::GETINTEGER(shop);
            if (n < 0 || n > GEN[genLastShop]) {
                warn(routine, "invalid shop id " + std::to_string(n));
                return;
            }
            const int32_t s = static_cast<int32_t>(n);
            const int32_t last = last_stuff_slot(s);
            NODE* slots = RELOAD::GETCHILDBYNAME(shop, "slots");
            if (!slots) warn(routine, "Expected node n:/slots missing");
            read_children(slots, routine, "n:/slots/", {
                {"slot", Need::optional, [s, last](NODE* slot) {
                    const int64_t i = RELOAD::GETINTEGER(slot);
                    // The test against last comes first, so the number is known to be between 0
                    // and 49 by the time it is narrowed for the table check.
                    if (i < 0 || i > last || !stock_slot_exists(s, static_cast<int32_t>(i))) {
                        warn(routine, "invalid shop " + std::to_string(s) + " stuff slot " + std::to_string(i));
                        return;
                    }
                    GAM.STOCK[s][i] = child_int(slot, "stock");
                    // The default of -1 matches the writer, which leaves these nodes out for a
                    // negative type: the slot comes back as type -1, id 0, stock 0 and again
                    // counts as having no recorded original.
                    GAM.ORIGINAL_STOCK[s][i] = {child_int(slot, "orig_type", -1), child_int(slot, "orig_id"),
                                                child_int(slot, "orig_stock")};
                }},
            });
        }},
    });
}

// ---- "vehicle" -----------------------------------------------------------------------------

void GAMESTATE_VEHICLE_TO_RELOAD(NODE* parent) {
    NODE* vehicle = RELOAD::SETCHILDNODE(parent, "vehicle");
    // With no vehicle the group is still written, but empty. The main reader then finds the node
    // it requires, and the missing "id" tells the vehicle reader that there is nothing to restore.
    if (VSTATE.ID < 0) return;
    RELOAD::APPENDCHILDNODE(vehicle, "id", VSTATE.ID);
    NODE* state = RELOAD::APPENDCHILDNODE(vehicle, "state");
    RELOAD::APPENDCHILDNODE(state, "active", VSTATE.ACTIVE);
    RELOAD::APPENDCHILDNODE(state, "npc", VSTATE.NPC);
    RELOAD::APPENDCHILDNODE(state, "old_speed", VSTATE.OLD_SPEED);
    const auto flags = vehicle_flags(VSTATE);
    // A flag is stored by the mere presence of its node, without a value, so any non-zero flag is
    // read back as YES.
    for (size_t f = 0; f < flags.size(); f++)
        if (*flags[f] != 0) RELOAD::APPENDCHILDNODE(state, VEHICLE_FLAGS[f]);
}

void GAMESTATE_VEHICLE_FROM_RELOAD(NODE* node) {
    static const char* const routine = "gamestate_vehicle_from_reload";
    if (!RELOAD::GETCHILDBYNAME(node, "id")) return;
    // Read aside first: a vehicle that cannot exist leaves the state as the reset left it.
    int64_t id = 0, npc = 0;
    int32_t active = NO, old_speed = 0;
    std::array<int32_t, 6> flags{};
    std::vector<Rule> state_rules = {
        {"active", Need::defaulted, [&](NODE* n) { active = int_of(n); }},
        {"npc", Need::defaulted, [&](NODE* n) { npc = RELOAD::GETINTEGER(n); }},
        {"old_speed", Need::defaulted, [&](NODE* n) { old_speed = int_of(n); }},
    };
    // The loop index is captured by value because it changes before the handlers run; flags can be
    // captured by reference since the rules are used only within this function.
    for (size_t f = 0; f < flags.size(); f++)
        state_rules.push_back({VEHICLE_FLAGS[f], Need::defaulted, [&flags, f](NODE* n) { flags[f] = n ? YES : NO; }});
    read_children(node, routine, "node:/", {
        {"state", Need::defaulted, [&](NODE* state) { read_children(state, routine, "_ch1://", state_rules); }},
        {"id", Need::defaulted, [&](NODE* n) { id = RELOAD::GETINTEGER(n); }},
    });
    // An id of -1 is let through and simply stores "no vehicle". With 3 records the accepted ids
    // are -1 to 2, tested in 64 bits so that 4294967297 is not mistaken for 1.
    if (id < -1 || id >= vehicle_records()) {
        warn(routine, "invalid vehicle id " + std::to_string(id));
        return;
    }
    if (npc < 0 || npc >= MAX_NPC_INSTANCES) {
        warn(routine, "invalid vehicle npc " + std::to_string(npc));
        return;
    }
    VSTATE.ID = static_cast<int32_t>(id);
    VSTATE.ACTIVE = active;
    VSTATE.NPC = static_cast<int32_t>(npc);
    VSTATE.OLD_SPEED = old_speed;
    const auto dest = vehicle_flags(VSTATE);
    for (size_t f = 0; f < flags.size(); f++) *dest[f] = flags[f];
    // The vehicle's own data is not part of the save; it is loaded again from the game's lump, and
    // only for a real id, which the record count above has already confirmed.
    if (VSTATE.ID >= 0) LOADVEHICLE(GAME + ".veh", VSTATE.DAT, VSTATE.ID);
}
