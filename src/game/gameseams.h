// What the spine asks of subsystems that stand beside or above map mode and
// are not built yet: the key-press script, the script commands' save-slot
// check, the battle system's attack costs and the developer tools' editor
// link and debug keys. Each member's default is noted;
// a null member takes it. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "foundation/numbers.h"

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
    // The hero's 64 damage multipliers. Default: the hero's own (its definition's).
    void (*calc_hero_elementals)(float* elementals, int32_t hero_slot) = nullptr;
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
void TRIGGER_ONKEYPRESS_SCRIPT();
bool HANDSHAKE_WITH_MASTER();
void CHECK_GAME_VELKOR_VERSIONS_MATCH();
void TRY_TO_RELOAD_LUMPS_ONMAP();
void TRY_RELOAD_LUMPS_ANYWHERE();
void CHECK_DEBUG_KEYS();
void CALC_HERO_ELEMENTALS(float* elementals, int32_t hero_slot);
int32_t ASSIGN_MENU_HANDLES(MENUDEF& menu);
int32_t FIND_MENU_ID(int32_t id);
int32_t FIND_MENU_HANDLE(int32_t handle);
bool VALID_SAVE_SLOT(int32_t slot);
bool ATKALLOWED(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);
void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);
std::string HERO_ATTACK_COST_INFO(const ATTACKDATA& atk, int32_t hero, int32_t magic_type, int32_t lmp_level);

// What the spine asks of the later map-mode and menu modules: the game's
// slice tree and drawing, new games, resets and loads, maps and doors, the
// party, text boxes, hero and NPC movement, vehicles and pathfinding, and the
// game menu stack. Defaults: nothing, unless noted.
struct MapModeHooks {
    // The game's slice tree and the frame.
    void (*setupgameslices)() = nullptr;
    void (*cleanup_game_slices)() = nullptr;
    // The leader's walkabout slice. Default: null.
    Slice* (*leader_slice)() = nullptr;
    // Draws the frame on DPAGE. Default: DPAGE cleared to UI colour 0.
    void (*displayall)() = nullptr;
    // New game, reset and loading.
    void (*reset_game_state)() = nullptr;
    void (*resetgame)() = nullptr;
    void (*initgamedefaults)() = nullptr;
    void (*doloadgame)(int32_t slot, const std::string& prefix) = nullptr;
    // The party.
    void (*addhero)(int32_t who, int32_t slot, int32_t forcelevel) = nullptr;
    void (*evalherotags)() = nullptr;
    // Maps and doors.
    void (*prepare_map)(bool afterbat, bool afterload) = nullptr;
    void (*usedoor)(int32_t door, bool fadescreen) = nullptr;
    // Text boxes.
    void (*loadsay)(int32_t box) = nullptr;
    void (*advance_text_box)() = nullptr;
    void (*choicebox_controls)() = nullptr;
    void (*cleanup_text_box)() = nullptr;
    // Default: false.
    bool (*user_textbox_advance)() = nullptr;
    // Heroes and NPCs.
    void (*update_heroes)(bool force_step_check) = nullptr;
    // The NPC ahead of the leader. Default: -1 (none).
    int32_t (*find_useable_npc)() = nullptr;
    void (*usenpc)(int32_t cause, int32_t npcnum) = nullptr;
    void (*update_npcs)() = nullptr;
    // Vehicles.
    void (*update_vehicle_state)() = nullptr;
    void (*reset_vehicle)() = nullptr;
    // Hero pathfinding.
    void (*update_hero_pathfinding_menu_queue)() = nullptr;
    void (*cancel_hero_pathfinding)(int32_t rank, bool user_only) = nullptr;
    void (*user_trigger_hero_pathfinding)() = nullptr;
    void (*update_hero_pathfinding)(int32_t rank) = nullptr;
    // The game menu stack.
    void (*update_menu_items)() = nullptr;
    void (*player_menu_keys)() = nullptr;
    // Defaults: true, false, false, true. (MENUS_ALLOW_GAMEPLAY is asked of
    // debugger_hooks, script/scriptdebugger.h.)
    bool (*menus_allow_player)() = nullptr;
    bool (*normal_controls_disabled)() = nullptr;
    bool (*user_triggered_main_menu)() = nullptr;
    bool (*allowed_to_open_main_menu)() = nullptr;
    void (*add_menu)(int32_t record, bool allow_duplicate) = nullptr;
    // Plays sound effect s - 1 (0 silent).
    void (*menusound)(int32_t s) = nullptr;
    // The modal screens the game menus open. ONWHO answers a party slot, -1
    // when cancelled (the default); the others default to nothing.
    int32_t (*onwho)(const std::string& caption, bool skip_if_alone) = nullptr;
    void (*old_spells_menu)(int32_t who) = nullptr;
    void (*status_screen)(int32_t slot) = nullptr;
    void (*equip_menu)(int32_t who, bool allow_switch) = nullptr;
    void (*hero_swap_menu)(bool reserve) = nullptr;
    void (*minimap)(XYPAIR center) = nullptr;
    // Vehicles: mounts vehicle record vehicle whose NPC is instance npc.
    void (*try_mount_vehicle)(int32_t vehicle, int32_t npc, bool force) = nullptr;
    // Shops and inns: the shop menu; the inn's question at price (true when
    // the party stayed and paid; default false), drawn over holdscreen;
    // restoring the party.
    void (*shop)(int32_t id) = nullptr;
    bool (*useinn)(int32_t price, int32_t holdscreen) = nullptr;
    void (*innrestore)() = nullptr;
};
extern MapModeHooks mapmode_hooks;

void SETUPGAMESLICES();
void CLEANUP_GAME_SLICES();
Slice* LEADER_SLICE();
void DISPLAYALL();
void RESET_GAME_STATE();
void RESETGAME();
void INITGAMEDEFAULTS();
void DOLOADGAME(int32_t slot, const std::string& prefix);
void ADDHERO(int32_t who, int32_t slot, int32_t forcelevel);
void EVALHEROTAGS();
void PREPARE_MAP(bool afterbat, bool afterload);
void USEDOOR(int32_t door, bool fadescreen);
void LOADSAY(int32_t box);
void ADVANCE_TEXT_BOX();
void CHOICEBOX_CONTROLS();
void CLEANUP_TEXT_BOX();
bool USER_TEXTBOX_ADVANCE();
void UPDATE_HEROES(bool force_step_check);
int32_t FIND_USEABLE_NPC();
void USENPC(int32_t cause, int32_t npcnum);
void UPDATE_NPCS();
void UPDATE_VEHICLE_STATE();
void RESET_VEHICLE();
void UPDATE_HERO_PATHFINDING_MENU_QUEUE();
void CANCEL_HERO_PATHFINDING(int32_t rank, bool user_only);
void USER_TRIGGER_HERO_PATHFINDING();
void UPDATE_HERO_PATHFINDING(int32_t rank);
void UPDATE_MENU_ITEMS();
void PLAYER_MENU_KEYS();
bool MENUS_ALLOW_PLAYER();
bool NORMAL_CONTROLS_DISABLED();
bool USER_TRIGGERED_MAIN_MENU();
bool ALLOWED_TO_OPEN_MAIN_MENU();
void ADD_MENU(int32_t record, bool allow_duplicate);
void MENUSOUND(int32_t s);
int32_t ONWHO(const std::string& caption, bool skip_if_alone);
void OLD_SPELLS_MENU(int32_t who);
void STATUS_SCREEN(int32_t slot);
void EQUIP_MENU(int32_t who, bool allow_switch);
void HERO_SWAP_MENU(bool reserve);
void MINIMAP(XYPAIR center);
void TRY_MOUNT_VEHICLE(int32_t vehicle, int32_t npc, bool force);
void SHOP(int32_t id);
bool USEINN(int32_t price, int32_t holdscreen);
void INNRESTORE();
