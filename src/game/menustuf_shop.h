// Shops: the stock a shop has left, the buy and hire screen, the sell screen,
// the shop menu and inns. The screens they open elsewhere (hero picker, equip
// screen, team, minimap) are called directly, saves through game/gameseams.h.
// Stock lives in GAM.STOCK / GAM.ORIGINAL_STOCK ([shop][stock index], shops
// 0..gen 97, indexes 0..49). Main thread only.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "backends/input.h"
#include "foundation/numbers.h"

#include "storage/reload.h"
#include "ui/menus.h"

struct Slice;

// ---- Stock ---------------------------------------------------------------------------------
// The slot's stock after counting, as STOCK encodes it: -1 unlimited, n >= 1
// means n - 1 left. A shop outside 0..gen 97 (or the arrays a reset sized) or
// an index outside 0..49 has no place in the arrays: it reads -1 (unlimited)
// and nothing is stored.
int32_t INITIALIZE_STOCK(int32_t shop_id, int32_t stockidx, int32_t thingtype, int32_t thingid,
                         int32_t initial_stock);
// The same for a "stuff_slot" node of LOAD_SHOP_STUFF's tree.
int32_t INITIALIZE_STOCK(int32_t shop_id, RELOAD::NODE* slot);
// The stored count of a shop's stock index, or null outside the arrays.
int32_t* STOCK_ENTRY(int32_t shop_id, int32_t stockidx);

// ---- The buy and hire screen ---------------------------------------------------------------
constexpr int32_t SHOPTYPE_BUY = 0, SHOPTYPE_HIRE = 1;

// One visit of the buy screen. The slices belong to ROOT_SL's tree; STUFF_LIST
// and SELECTED to the visit's document.
struct SHOPBUYSTATE {
    int32_t SHOP_ID = 0;
    int32_t SHOPTYPE = SHOPTYPE_BUY;
    RELOAD::NODE* STUFF_LIST = nullptr;
    RELOAD::NODE* SELECTED = nullptr;
    int32_t CURSLOT = 0;
    Slice* ROOT_SL = nullptr;
    Slice* MONEY_SL = nullptr;
    Slice* INFO_SL = nullptr;
    Slice* HERO_BOX = nullptr;
    Slice* PARTY_BOX[4] = {};
    Slice* PARTY_SL[4] = {};
    Slice* PRICE_BOX = nullptr;
    Slice* PRICE_SL = nullptr;
    Slice* ALERT_BOX = nullptr;
    Slice* ALERT_SL = nullptr;
    int32_t ALERT_TICKS = 0;
    Slice* HIRE_BOX = nullptr;
    Slice* HIRE_SL = nullptr;
    Slice* PORTRAIT_BOX = nullptr;
    Slice* PORTRAIT_SL = nullptr;
    int32_t TOG = 0;
    int32_t WALK = 0;  // 0..15, into the walk table
    MENUDEF INFO;
    MENUSTATE INFO_ST;
};

// The frame shown at WALK: 1, 0, 1, 0, 1, 0, 1, 0, 1, 0, 1, 2, 2, 3, 3, 0.
int32_t BUYSTUFF_WALK_FRAME(int32_t walk);

// The modal screen: buy (SHOPTYPE_BUY) or hire (SHOPTYPE_HIRE) from shop_id.
void BUYSTUFF(int32_t shop_id, int32_t shoptype);
void BUYSTUFF_MAKE_SLICES(SHOPBUYSTATE& buyst);
// The offer list's look and layout, on an empty menu.
void BUYSTUFF_INIT_OFFER_LIST(MENUDEF& menu, MENUSTATE& st);
void BUYSTUFF_REFRESH_MENU(SHOPBUYSTATE& buyst, MENUDEF& menu, MENUSTATE& st);
bool BUYSTUFF_CAN_SHOW(RELOAD::NODE* slot, SHOPBUYSTATE& buyst);
bool BUYSTUFF_CAN_BUY(RELOAD::NODE* thing, SHOPBUYSTATE& buyst, bool sound_and_alert);
void BUYSTUFF_DO_PURCHASE(SHOPBUYSTATE& buyst, RELOAD::NODE* thing, int32_t thing_slot);
void BUYSTUFF_REFRESH_SELECTED(SHOPBUYSTATE& buyst, RELOAD::NODE* thing);
void BUYSTUFF_REFRESH_EMPTY(SHOPBUYSTATE& buyst);
void BUYSTUFF_INIT_INFO_MENU(SHOPBUYSTATE& buyst);
void BUYSTUFF_SET_ALERT(SHOPBUYSTATE& buyst, const std::string& alert, int32_t ticks);
// The price line of a thing's terms ("buy" or "hire" node); "" when free.
std::string BUYSTUFF_PRICE_TEXT(RELOAD::NODE* terms, const std::string& trade_caption);

// ---- The sell screen -----------------------------------------------------------------------
// Inventory slots 0..599 (the last one a game may use, see LAST_INV_SLOT).
constexpr int32_t SELL_PERMASK_WORDS = 38;  // a bit per inventory slot, 16 to a word
constexpr int32_t SELL_PRICE_SLOTS = 601;

// The grid's cursor and view: IC an inventory slot, TOP the first shown (a multiple of 3).
struct SELLVIEW {
    int32_t IC = 0, TOP = 0;
};

// The modal screen for shop id; storebuf is the shop record (20 words).
void SELLSTUFF(int32_t id, std::span<const int32_t> storebuf);
// Prices of every used inventory slot and their marks (only ever added).
// stuffdata holds the shop's 50 records of recordsize words; last_stuff is
// clamped to 0..49.
void SELLSTUFF_REFRESH(int32_t last_stuff, int32_t recordsize, std::span<int32_t> permask,
                       std::span<int32_t> price, std::span<const int32_t> stuffdata);
void SELLSTUFF_INFOSTR(int32_t ic, std::string& info, std::span<const int32_t> b,
                       std::span<const int32_t> permask, std::span<const int32_t> price,
                       int32_t stuff_count, int32_t recordsize);
// The grid's keys and the view clamp of one tick (new presses read by KEYVAL).
void SELLSTUFF_KEYS(SELLVIEW& view);
void SELLSTUFF_CLAMP_VIEW(SELLVIEW& view);
// The shop record's last stuff slot held to 0..49; logged when it was not.
int32_t SELLSTUFF_LAST_STUFF(int32_t shop, std::span<const int32_t> storebuf);

// ---- The shop menu and inns ----------------------------------------------------------------
// Services in menu order (bit n of shop record word 17 switches on service n).
enum ShopService : int32_t {
    shopBuy = 0,
    shopSell = 1,
    shopHire = 2,
    shopInn = 3,
    shopEquip = 4,
    shopSave = 5,
    shopMap = 6,
    shopTeam = 7,
    shopExit = 8,  // always last, never switched
};
constexpr int32_t SHOP_RECORD_WORDS = 20;

// The shop's menu: captions and codes of the switched-on services in table
// order, "Exit" last unless nothing is on (then empty) or exactly one is
// (then that one alone: the menu picks it by itself).
struct SHOPMENU {
    std::vector<std::string> CAPTION;
    std::vector<int32_t> CODE;
    bool AUTOPICK = false;
};
SHOPMENU SHOP_MENU_ITEMS(std::span<const int32_t> shoprec);

// The modal shop menu of shop id (0-based).
void SHOP(int32_t id);
// The inn's prompt over holdscreen (the caller's page). True when the party
// paid: price is already taken from GOLD; the caller rests the party.
bool USEINN(int32_t price, int32_t holdscreen);
// Heals the active party (a dead hero only unless preference bit 4 is set).
void INNRESTORE();
