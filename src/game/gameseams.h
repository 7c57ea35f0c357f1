// What map mode asks of parts not built yet and of the floors above it; the
// members are of two kinds.
// - Stand-ins for battles and save games, which are game/'s own but not built
//   yet: battle, liveherocount, makebackups, inflict, attack_can_hit_dead,
//   atkallowed, subtract_attack_costs, hero_attack_cost_info; init_save_system,
//   pickload, loadgame, count_used_save_slots, picksave, savegame,
//   erase_save_slot, save_slot_used, saveslot_*. Each goes, with its default,
//   when its part lands and the caller calls the real code.
// - Upward hooks, filled by a higher floor: the script commands
//   (trigger_onkeypress_script, the menu handles, valid_save_slot) and the
//   developer tools (the editor link: handshake_with_master,
//   check_game_velkor_versions_match, try_to_reload_lumps_onmap; the debug
//   keys).
// Each member's default is noted; a null member takes it. Main thread only.
//
// Map mode's own operations are plain functions of their modules (PREPARE_MAP
// in game_maps.h, DISPLAYALL in game_slices.h, LOADSAY in textbox.h, ...),
// called directly; this header includes those modules' headers for its users.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/numbers.h"
#include "game/bcommon.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/heromove.h"
#include "game/menusounds.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/menustuf_equip.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_shop.h"
#include "game/moresubs_reset.h"
#include "game/npcmove.h"
#include "game/npcuse.h"
#include "game/pathfinding.h"
#include "game/textbox.h"
#include "game/vehicles.h"

struct Slice;
struct MENUDEF;
struct ATTACKDATA;
struct BATTLESPRITE;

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
    // The battle system's damage routine on two units: changes target's
    // current stats. Default: target unchanged, logs "inflict: no battle system".
    void (*inflict)(int32_t& h, int32_t& targstat, int32_t attackerslot, int32_t targetslot,
                    BATTLESPRITE& attacker, BATTLESPRITE& target, const ATTACKDATA& attack,
                    int32_t tcount) = nullptr;
    // Whether the attack's target class reaches dead units. Default: target
    // class 10 (dead only) alone.
    bool (*attack_can_hit_dead)(int32_t attackerslot, const ATTACKDATA& attack,
                                bool stored_targs_can_be_dead) = nullptr;
    // Script handles of open menus and their items. Defaults: fresh handles
    // from one run-wide counter starting at 1; the topmost open menu with
    // the id; the open menu with the handle; -1 when none.
    int32_t (*assign_menu_handles)(MENUDEF& menu) = nullptr;
    int32_t (*find_menu_id)(int32_t id) = nullptr;
    int32_t (*find_menu_handle)(int32_t handle) = nullptr;
    // Save slots (0-based). The save picker: a slot, or -1 when cancelled
    // (the default). Saving and erasing default to nothing; SAVE_SLOT_USED to
    // false. VALID_SAVE_SLOT takes a 1-based number: default 1..1000, silent.
    int32_t (*picksave)() = nullptr;
    void (*savegame)(int32_t slot, const std::string& prefix) = nullptr;
    void (*erase_save_slot)(int32_t slot) = nullptr;
    bool (*save_slot_used)(int32_t slot, const std::string& prefix) = nullptr;
    bool (*valid_save_slot)(int32_t slot) = nullptr;
    // What the save-slot embed codes read of a slot's stored game; each
    // answers false when the slot cannot be opened (the default). The party
    // is 41 slots of {hero ID (-1 empty), name}.
    bool (*saveslot_party)(int32_t slot, std::vector<std::pair<int32_t, std::string>>& party) = nullptr;
    bool (*saveslot_global)(int32_t slot, int32_t id, int32_t& value) = nullptr;
    bool (*saveslot_string)(int32_t slot, int32_t id, std::string& text) = nullptr;
    // The battle system's attack costs for party hero slot `hero`, of a spell
    // list of type magic_type (1 level MP) at level-MP level lmp_level.
    // Defaults: YES, nothing, "".
    bool (*atkallowed)(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level) = nullptr;
    void (*subtract_attack_costs)(const ATTACKDATA& atk, int32_t hero, int32_t magic_type,
                                  int32_t lmp_level) = nullptr;
    std::string (*hero_attack_cost_info)(const ATTACKDATA& atk, int32_t hero, int32_t magic_type,
                                         int32_t lmp_level) = nullptr;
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
void INFLICT(int32_t& h, int32_t& targstat, int32_t attackerslot, int32_t targetslot, BATTLESPRITE& attacker,
             BATTLESPRITE& target, const ATTACKDATA& attack, int32_t tcount);
bool ATTACK_CAN_HIT_DEAD(int32_t attackerslot, const ATTACKDATA& attack, bool stored_targs_can_be_dead);
int32_t ASSIGN_MENU_HANDLES(MENUDEF& menu);
int32_t FIND_MENU_ID(int32_t id);
int32_t FIND_MENU_HANDLE(int32_t handle);
int32_t PICKSAVE();
void SAVEGAME(int32_t slot, const std::string& prefix = "");
void ERASE_SAVE_SLOT(int32_t slot);
bool SAVE_SLOT_USED(int32_t slot, const std::string& prefix = "");
bool VALID_SAVE_SLOT(int32_t slot);
bool ATKALLOWED(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);
void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);
std::string HERO_ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);
