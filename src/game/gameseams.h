// What the spine asks of subsystems that stand beside or above map mode and
// are not built yet: battles, save games, the key-press script and the
// developer tools' editor link and debug keys. Each member's default is noted;
// a null member takes it. Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct GameServiceHooks {
    // Fights formation; true when the party won. Default: logs
    // "battle <n> skipped: no battle system" and answers true.
    bool (*battle)(int32_t formation) = nullptr;
    // Living heroes of the active party. Default: active slots with HP of 1 or more.
    int32_t (*liveherocount)() = nullptr;
    // Chooses and creates the loaded game's save folder. Default: nothing.
    void (*init_save_system)() = nullptr;
    // The load picker: a slot (0 or more), -1 new game, -2 quit, below that
    // cancelled. Default: -1.
    int32_t (*pickload)(bool newgame_entry, bool beep_if_none) = nullptr;
    // Restores the play state from a slot. Default: nothing.
    void (*loadgame)(int32_t slot, const std::string& prefix) = nullptr;
    // Default: 0.
    int32_t (*count_used_save_slots)() = nullptr;
    // Queues the on-keypress script once per tick. Default: nothing.
    void (*trigger_onkeypress_script)() = nullptr;
    // Under the editor: reads its opening lines and sets SOURCERPG and
    // WORKINGDIR, true when it did. Default: false (the command line decides).
    bool (*handshake_with_master)() = nullptr;
    // Warns when the editor's version differs. Default: nothing.
    void (*check_game_velkor_versions_match)() = nullptr;
    // Once a tick under the editor: reloads what it changed. Default: nothing.
    void (*try_to_reload_lumps_onmap)() = nullptr;
    // Copies the enemy and formation lumps into TMPDIR. Default: nothing.
    void (*makebackups)() = nullptr;
    // The map-mode debug keys. Default: nothing.
    void (*check_debug_keys)() = nullptr;
};
extern GameServiceHooks game_service_hooks;

// The calls through game_service_hooks, with their defaults.
bool BATTLE(int32_t formation);
int32_t LIVEHEROCOUNT();
void INIT_SAVE_SYSTEM();
int32_t PICKLOAD(bool newgame_entry, bool beep_if_none);
void LOADGAME(int32_t slot, const std::string& prefix);
int32_t COUNT_USED_SAVE_SLOTS();
void TRIGGER_ONKEYPRESS_SCRIPT();
bool HANDSHAKE_WITH_MASTER();
void CHECK_GAME_VELKOR_VERSIONS_MATCH();
void TRY_TO_RELOAD_LUMPS_ONMAP();
void MAKEBACKUPS();
void CHECK_DEBUG_KEYS();
