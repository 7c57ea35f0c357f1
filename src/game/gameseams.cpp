#include "game/gameseams.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"

GameServiceHooks game_service_hooks;

void TRIGGER_ONKEYPRESS_SCRIPT() {
    if (game_service_hooks.trigger_onkeypress_script) game_service_hooks.trigger_onkeypress_script();
}

bool HANDSHAKE_WITH_MASTER() {
    return game_service_hooks.handshake_with_master && game_service_hooks.handshake_with_master();
}

void CHECK_GAME_VELKOR_VERSIONS_MATCH() {
    if (game_service_hooks.check_game_velkor_versions_match)
        game_service_hooks.check_game_velkor_versions_match();
}

void TRY_TO_RELOAD_LUMPS_ONMAP() {
    if (game_service_hooks.try_to_reload_lumps_onmap) game_service_hooks.try_to_reload_lumps_onmap();
}

void TRY_RELOAD_LUMPS_ANYWHERE() {
    if (game_service_hooks.try_reload_lumps_anywhere) game_service_hooks.try_reload_lumps_anywhere();
}

void CHECK_DEBUG_KEYS() {
    if (game_service_hooks.check_debug_keys) game_service_hooks.check_debug_keys();
}

void CALC_HERO_ELEMENTALS(float* elementals, int32_t hero_slot) {
    if (game_service_hooks.calc_hero_elementals) {
        game_service_hooks.calc_hero_elementals(elementals, hero_slot);
        return;
    }
    for (int32_t i = 0; i < MAX_ELEMENTS; i++)
        elementals[i] = hero_slot >= 0 && hero_slot < PARTY_SLOTS ? GAM.HERO[hero_slot].ELEMENTALS[i] : 1.0f;
}

int32_t ASSIGN_MENU_HANDLES(MENUDEF& menu) {
    if (game_service_hooks.assign_menu_handles) return game_service_hooks.assign_menu_handles(menu);
    static int32_t next_handle = 1;
    menu.HANDLE = next_handle++;
    for (MENUDEFITEM* mi : menu.ITEMS) mi->HANDLE = next_handle++;
    return menu.HANDLE;
}

int32_t FIND_MENU_ID(int32_t id) {
    if (game_service_hooks.find_menu_id) return game_service_hooks.find_menu_id(id);
    for (int32_t i = std::min<int32_t>(TOPMENU, static_cast<int32_t>(MENUS.size()) - 1); i >= 0; i--)
        if (MENUS[i] && MENUS[i]->RECORD == id) return i;
    return -1;
}

int32_t FIND_MENU_HANDLE(int32_t handle) {
    if (game_service_hooks.find_menu_handle) return game_service_hooks.find_menu_handle(handle);
    for (int32_t i = std::min<int32_t>(TOPMENU, static_cast<int32_t>(MENUS.size()) - 1); i >= 0; i--)
        if (MENUS[i] && MENUS[i]->HANDLE == handle) return i;
    return -1;
}

bool VALID_SAVE_SLOT(int32_t slot) {
    if (game_service_hooks.valid_save_slot) return game_service_hooks.valid_save_slot(slot);
    return slot >= 1 && slot <= 1000;
}

bool ATKALLOWED(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level) {
    return !game_service_hooks.atkallowed || game_service_hooks.atkallowed(atk, hero, magic_type, lmp_level);
}

void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level) {
    if (game_service_hooks.subtract_attack_costs)
        game_service_hooks.subtract_attack_costs(atk, hero, magic_type, lmp_level);
}

std::string HERO_ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level) {
    if (!game_service_hooks.hero_attack_cost_info) return "";
    return game_service_hooks.hero_attack_cost_info(atk, hero, magic_type, lmp_level);
}

// ---- Map mode -------------------------------------------------------------------------------

MapModeHooks mapmode_hooks;

// A call through a member that does nothing when null.
#define QEL_MAPMODE_CALL(member, ...) \
    if (mapmode_hooks.member) mapmode_hooks.member(__VA_ARGS__)

void SETUPGAMESLICES() { QEL_MAPMODE_CALL(setupgameslices); }
void CLEANUP_GAME_SLICES() { QEL_MAPMODE_CALL(cleanup_game_slices); }
Slice* LEADER_SLICE() { return mapmode_hooks.leader_slice ? mapmode_hooks.leader_slice() : nullptr; }

void DISPLAYALL() {
    if (mapmode_hooks.displayall) {
        mapmode_hooks.displayall();
        return;
    }
    CLEARPAGE(DPAGE, UILOOK[0]);
}

void RESET_GAME_STATE() { QEL_MAPMODE_CALL(reset_game_state); }
void RESETGAME() { QEL_MAPMODE_CALL(resetgame); }
void INITGAMEDEFAULTS() { QEL_MAPMODE_CALL(initgamedefaults); }
void DOLOADGAME(int32_t slot, const std::string& prefix) { QEL_MAPMODE_CALL(doloadgame, slot, prefix); }
void ADDHERO(int32_t who, int32_t slot, int32_t forcelevel) { QEL_MAPMODE_CALL(addhero, who, slot, forcelevel); }
void EVALHEROTAGS() { QEL_MAPMODE_CALL(evalherotags); }
void PREPARE_MAP(bool afterbat, bool afterload) { QEL_MAPMODE_CALL(prepare_map, afterbat, afterload); }
void USEDOOR(int32_t door, bool fadescreen) { QEL_MAPMODE_CALL(usedoor, door, fadescreen); }
void LOADSAY(int32_t box) { QEL_MAPMODE_CALL(loadsay, box); }
void ADVANCE_TEXT_BOX() { QEL_MAPMODE_CALL(advance_text_box); }
void CHOICEBOX_CONTROLS() { QEL_MAPMODE_CALL(choicebox_controls); }
void CLEANUP_TEXT_BOX() { QEL_MAPMODE_CALL(cleanup_text_box); }
bool USER_TEXTBOX_ADVANCE() { return mapmode_hooks.user_textbox_advance && mapmode_hooks.user_textbox_advance(); }
void UPDATE_HEROES(bool force_step_check) { QEL_MAPMODE_CALL(update_heroes, force_step_check); }
int32_t FIND_USEABLE_NPC() { return mapmode_hooks.find_useable_npc ? mapmode_hooks.find_useable_npc() : -1; }
void USENPC(int32_t cause, int32_t npcnum) { QEL_MAPMODE_CALL(usenpc, cause, npcnum); }
void UPDATE_NPCS() { QEL_MAPMODE_CALL(update_npcs); }
void UPDATE_VEHICLE_STATE() { QEL_MAPMODE_CALL(update_vehicle_state); }
void RESET_VEHICLE() { QEL_MAPMODE_CALL(reset_vehicle); }
void UPDATE_HERO_PATHFINDING_MENU_QUEUE() { QEL_MAPMODE_CALL(update_hero_pathfinding_menu_queue); }
void CANCEL_HERO_PATHFINDING(int32_t rank, bool user_only) { QEL_MAPMODE_CALL(cancel_hero_pathfinding, rank, user_only); }
void USER_TRIGGER_HERO_PATHFINDING() { QEL_MAPMODE_CALL(user_trigger_hero_pathfinding); }
void UPDATE_HERO_PATHFINDING(int32_t rank) { QEL_MAPMODE_CALL(update_hero_pathfinding, rank); }
void UPDATE_MENU_ITEMS() { QEL_MAPMODE_CALL(update_menu_items); }
void PLAYER_MENU_KEYS() { QEL_MAPMODE_CALL(player_menu_keys); }
bool MENUS_ALLOW_PLAYER() { return !mapmode_hooks.menus_allow_player || mapmode_hooks.menus_allow_player(); }
bool NORMAL_CONTROLS_DISABLED() {
    return mapmode_hooks.normal_controls_disabled && mapmode_hooks.normal_controls_disabled();
}
bool USER_TRIGGERED_MAIN_MENU() {
    return mapmode_hooks.user_triggered_main_menu && mapmode_hooks.user_triggered_main_menu();
}
bool ALLOWED_TO_OPEN_MAIN_MENU() {
    return !mapmode_hooks.allowed_to_open_main_menu || mapmode_hooks.allowed_to_open_main_menu();
}
void ADD_MENU(int32_t record, bool allow_duplicate) { QEL_MAPMODE_CALL(add_menu, record, allow_duplicate); }
void MENUSOUND(int32_t s) { QEL_MAPMODE_CALL(menusound, s); }
int32_t ONWHO(const std::string& caption, bool skip_if_alone) {
    return mapmode_hooks.onwho ? mapmode_hooks.onwho(caption, skip_if_alone) : -1;
}
void OLD_SPELLS_MENU(int32_t who) { QEL_MAPMODE_CALL(old_spells_menu, who); }
void STATUS_SCREEN(int32_t slot) { QEL_MAPMODE_CALL(status_screen, slot); }
void EQUIP_MENU(int32_t who, bool allow_switch) { QEL_MAPMODE_CALL(equip_menu, who, allow_switch); }
void HERO_SWAP_MENU(bool reserve) { QEL_MAPMODE_CALL(hero_swap_menu, reserve); }
void MINIMAP(XYPAIR center) { QEL_MAPMODE_CALL(minimap, center); }
void TRY_MOUNT_VEHICLE(int32_t vehicle, int32_t npc, bool force) { QEL_MAPMODE_CALL(try_mount_vehicle, vehicle, npc, force); }
void SHOP(int32_t id) { QEL_MAPMODE_CALL(shop, id); }
bool USEINN(int32_t price, int32_t holdscreen) { return mapmode_hooks.useinn && mapmode_hooks.useinn(price, holdscreen); }
void INNRESTORE() { QEL_MAPMODE_CALL(innrestore); }

#undef QEL_MAPMODE_CALL
