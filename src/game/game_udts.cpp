#include "game/game_udts.h"

#include "slices/slices.h"

TEXTBOXSTATE::~TEXTBOXSTATE() {
    if (SL) DeleteSlice(SL);
}

// Defined in the reverse of their teardown order, since a translation unit's
// globals are destroyed last-constructed first: the menus go before the zone
// map, the vehicle and the walkers, and the text box and the game state last.
// The script strings and timers are the interpreter floor's.
GAMESTATE GAM;
TEXTBOXSTATE TXT;
std::array<INVENTSLOT, INVENTORY_SLOTS> INVENTORY;
std::array<HEROWALKABOUT, 4> HEROW;
VEHICLESTATE VSTATE;
ZONEMAP ZMAP;
MENUSET MENU_SET;
std::vector<std::unique_ptr<MENUDEF>> MENUS;
std::vector<MENUSTATE> MSTATES;

int32_t TOPMENU = -1;
std::vector<int32_t> REMEMBERED_MENU_PTS(1);
std::array<int32_t, TAG_WORDS> TAG{};
std::array<int32_t, TAG_WORDS> ONETIME{};
std::array<CATERPILLARHISTORY, CATS_ENTRIES> CATS;
std::array<NPCINST, MAX_NPC_INSTANCES> NPC;
std::vector<NPCTYPE> NPCS(1);
std::vector<int32_t> GMAP(1);
std::vector<TILEMAP> MAPTILES(1);
TILEMAP PASS, FOEMAP;
XYPAIR MAPSIZETILES;
std::array<TILESETDATA*, MAP_LAYERS> TILESETS{};
int32_t MAPX = 0, MAPY = 0;
int32_t GOLD = 0;
int32_t LASTSAVESLOT = 0;
int32_t LASTFORMATION = -1;

bool FATAL = false;
bool CHECKFATAL = false;
int32_t PRESENTSONG = -1;
