#include "game/gameseams.h"

#include "foundation/debuglog.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"

GameServiceHooks game_service_hooks;

bool BATTLE(int32_t formation) {
    if (game_service_hooks.battle) return game_service_hooks.battle(formation);
    DEBUGINFO("battle " + std::to_string(formation) + " skipped: no battle system");
    return true;
}

int32_t LIVEHEROCOUNT() {
    if (game_service_hooks.liveherocount) return game_service_hooks.liveherocount();
    int32_t count = 0;
    for (int32_t slot = 0; slot < 4; slot++) {
        const HEROSTATE& hero = GAM.HERO[slot];
        if (hero.ID >= 0 && hero.STAT.CUR.HP >= 1) count++;
    }
    return count;
}

void INIT_SAVE_SYSTEM() {
    if (game_service_hooks.init_save_system) game_service_hooks.init_save_system();
}

int32_t PICKLOAD(bool newgame_entry, bool beep_if_none) {
    if (game_service_hooks.pickload) return game_service_hooks.pickload(newgame_entry, beep_if_none);
    return -1;
}

void LOADGAME(int32_t slot, const std::string& prefix) {
    if (game_service_hooks.loadgame) game_service_hooks.loadgame(slot, prefix);
}

int32_t COUNT_USED_SAVE_SLOTS() {
    return game_service_hooks.count_used_save_slots ? game_service_hooks.count_used_save_slots() : 0;
}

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

void MAKEBACKUPS() {
    if (game_service_hooks.makebackups) game_service_hooks.makebackups();
}

void CHECK_DEBUG_KEYS() {
    if (game_service_hooks.check_debug_keys) game_service_hooks.check_debug_keys();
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

#undef QEL_MAPMODE_CALL
