/*
 * Routes map mode's requests through the function pointers in game_service_hooks. A filled pointer
 * takes over the call entirely, while a null one falls back to the default here. The pointers are
 * tested on each call, so filling or clearing one takes effect at the next call. The default menu
 * lookups search the open menus for the ids and handles stored in them.
 */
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

int32_t ASSIGN_MENU_HANDLES(MENUDEF& menu) {
    if (game_service_hooks.assign_menu_handles) return game_service_hooks.assign_menu_handles(menu);
    static int32_t next_handle = 1;
    // The menu takes its number before its items. In a fresh run a menu with three items gets 1,
    // its items 2, 3 and 4, and the next menu starts at 5.
    menu.HANDLE = next_handle++;
    for (MENUDEFITEM* mi : menu.ITEMS) mi->HANDLE = next_handle++;
    return menu.HANDLE;
}

int32_t FIND_MENU_ID(int32_t id) {
    if (game_service_hooks.find_menu_id) return game_service_hooks.find_menu_id(id);
    // Searching from the top down makes the uppermost menu win when an id is open twice. The
    // smaller bound keeps i inside MENUS, and with no menu open the loop is skipped and -1
    // returned.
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

std::string HERO_ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level) {
    if (!game_service_hooks.hero_attack_cost_info) return "";
    return game_service_hooks.hero_attack_cost_info(atk, hero, magic_type, lmp_level);
}
