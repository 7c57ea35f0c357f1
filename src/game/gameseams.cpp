#include "game/gameseams.h"

#include "foundation/debuglog.h"
#include "game/game_udts.h"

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
