// What map mode asks of parts not built yet and of the floors above it; the
// members are of two kinds.
// - A stand-in for the battle menus' cost captions, game/'s own but not built
//   yet: hero_attack_cost_info. It goes, with its default, when its part
//   lands and the caller calls the real code.
// - Upward hooks, filled by a higher floor: the script commands
//   (trigger_onkeypress_script, the menu handles, valid_save_slot) and the
//   developer tools (the editor link: handshake_with_master,
//   check_game_velkor_versions_match, try_to_reload_lumps_onmap,
//   try_reload_lumps_anywhere; the debug keys).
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

struct GameServiceHooks {
    // Queues the on-keypress script once per tick. Default: nothing.
    void (*trigger_onkeypress_script)() = nullptr;
    // Under the editor: reads its opening lines and sets SOURCERPG and
    // WORKINGDIR, true when it did. Default: false (the command line decides).
    bool (*handshake_with_master)() = nullptr;
    // Warns when the editor's version differs. Default: nothing.
    void (*check_game_velkor_versions_match)() = nullptr;
    // Once a tick under the editor: reloads what it changed. Default: nothing.
    void (*try_to_reload_lumps_onmap)() = nullptr;
    // Under the editor, in a battle: reloads what it changed that can be
    // reloaded in any mode. Default: nothing.
    void (*try_reload_lumps_anywhere)() = nullptr;
    // The map-mode debug keys. Default: nothing.
    void (*check_debug_keys)() = nullptr;
    // Script handles of open menus and their items. Defaults: fresh handles
    // from one run-wide counter starting at 1; the topmost open menu with
    // the id; the open menu with the handle; -1 when none.
    int32_t (*assign_menu_handles)(MENUDEF& menu) = nullptr;
    int32_t (*find_menu_id)(int32_t id) = nullptr;
    int32_t (*find_menu_handle)(int32_t handle) = nullptr;
    // Whether a 1-based save slot number is one scripts may name; filled by
    // the script commands. Default: 1..1000, silent.
    bool (*valid_save_slot)(int32_t slot) = nullptr;
    // The script commands' check of a script string id (0..99, else "invalid
    // string ID " + id at errlvl, after the command's name). Default: the same
    // check through BOUND_ARG.
    bool (*valid_plotstr)(int32_t id, int32_t errlvl) = nullptr;
    // The caption of an attack's costs for party hero slot `hero`, of a spell
    // list of type magic_type (1 level MP) at level-MP level lmp_level.
    // Default: "".
    std::string (*hero_attack_cost_info)(const ATTACKDATA& atk, int32_t hero, int32_t magic_type,
                                         int32_t lmp_level) = nullptr;
};
extern GameServiceHooks game_service_hooks;

// The calls through game_service_hooks, with their defaults.
void TRIGGER_ONKEYPRESS_SCRIPT();
bool HANDSHAKE_WITH_MASTER();
void CHECK_GAME_VELKOR_VERSIONS_MATCH();
void TRY_TO_RELOAD_LUMPS_ONMAP();
void TRY_RELOAD_LUMPS_ANYWHERE();
void CHECK_DEBUG_KEYS();
int32_t ASSIGN_MENU_HANDLES(MENUDEF& menu);
int32_t FIND_MENU_ID(int32_t id);
int32_t FIND_MENU_HANDLE(int32_t handle);
bool VALID_SAVE_SLOT(int32_t slot);
std::string HERO_ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);
