#include "game/gameseams.h"

#include <algorithm>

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

void INFLICT(int32_t& h, int32_t& targstat, int32_t attackerslot, int32_t targetslot, BATTLESPRITE& attacker,
             BATTLESPRITE& target, const ATTACKDATA& attack, int32_t tcount) {
    if (game_service_hooks.inflict) {
        game_service_hooks.inflict(h, targstat, attackerslot, targetslot, attacker, target, attack, tcount);
        return;
    }
    DEBUGINFO("inflict: no battle system");
}

bool ATTACK_CAN_HIT_DEAD(int32_t attackerslot, const ATTACKDATA& attack, bool stored_targs_can_be_dead) {
    if (game_service_hooks.attack_can_hit_dead)
        return game_service_hooks.attack_can_hit_dead(attackerslot, attack, stored_targs_can_be_dead);
    return attack.TARG_CLASS == 10;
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

int32_t PICKSAVE() {
    return game_service_hooks.picksave ? game_service_hooks.picksave() : -1;
}

void SAVEGAME(int32_t slot, const std::string& prefix) {
    if (game_service_hooks.savegame) game_service_hooks.savegame(slot, prefix);
}

void ERASE_SAVE_SLOT(int32_t slot) {
    if (game_service_hooks.erase_save_slot) game_service_hooks.erase_save_slot(slot);
}

bool SAVE_SLOT_USED(int32_t slot, const std::string& prefix) {
    return game_service_hooks.save_slot_used && game_service_hooks.save_slot_used(slot, prefix);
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
