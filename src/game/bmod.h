// Battles: the modal battle loop and its set-up and tear-down, running away,
// the attack queue, valid targets and automatic targeting, damage and aim,
// the enemy slots and the death check, and the battle screen. Map mode calls
// BATTLE; the menus call INFLICT and ATTACK_CAN_HIT_DEAD on free-standing
// units; the spine's death check calls LIVEHEROCOUNT().
//
// Every routine receives the battle's records by reference (BattleSlots is
// all 25 slots); BATTL points at the live state while BATTLE runs. Random
// numbers come only from the foundation's generator, so a seed repeats a
// battle exactly. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "game/battle_udts.h"

// ---- What the attack and player sides of a battle do -----------------------------------------
// The attack animations, the active-time mode and the enemy AI (battle_hooks'
// first group), and the player's menus, targeting, the turn-based mode, the
// victory display and the debug tools (the second), are not built yet: these
// stand-ins let a battle run without them. Each member's default is noted; a
// null member takes it. Tests fill them with recording fakes.
using HeroDefs = std::array<HERODEF, 4>;

struct BattleHooks {
    // Writes the current attack's animation script. Default: drops it (ATK.ID := -1).
    void (*generate_atkscript)(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, UnitList& t) = nullptr;
    // One tick of the attack's script. Default: drops it (ATK.ID := -1).
    void (*battle_attack_anim_playback)(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot,
                                        FORMATION& formdata) = nullptr;
    // Slot motion and frames. Default: nothing.
    void (*battle_animate)(BATTLESTATE& bat, BattleSlots& bslot) = nullptr;
    // A hero's weak frame. Default: nothing.
    void (*enforce_weak_picture)(int32_t who, BattleSlots& bslot, BATTLESTATE& bat) = nullptr;
    // One tick of the active-time mode. Default: nothing.
    void (*active_mode_state_machine)(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) = nullptr;
    // One tick of the backdrop animation. Default: nothing.
    void (*battle_background_anim)(BATTLESTATE& bat, FORMATION& formdata) = nullptr;
    // Chooses the attack of the enemy in ENEMY_TURN. Default: ENEMY_TURN := -1.
    void (*enemy_ai)(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) = nullptr;

    // One tick of the turn-based mode. Default: nothing.
    void (*turn_mode_state_machine)(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) = nullptr;
    // One tick of the hero, spell and item menus. Defaults: nothing.
    void (*heromenu)(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st) = nullptr;
    void (*spellmenu)(BATTLESTATE& bat, HeroDefs& st, BattleSlots& bslot) = nullptr;
    void (*itemmenu)(BATTLESTATE& bat, BattleSlots& bslot) = nullptr;
    // The battle debug keys. Default: nothing.
    void (*check_battle_debug_keys)(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata) = nullptr;
    // The enemy-state overlay. Default: nothing.
    void (*show_enemy_meters)(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata, int32_t page) = nullptr;
    // The first visible script timer. Default: nothing.
    void (*show_first_battle_timer)(int32_t page) = nullptr;
    // One tick of the victory display. Default: nothing.
    void (*show_victory)(BATTLESTATE& bat, BattleSlots& bslot, int32_t page) = nullptr;
    // Which inventory slots the hero may use in battle. Default: nothing.
    void (*checkitemusability)(std::array<int32_t, IUSE_WORDS>& iuse, BattleSlots& bslot, int32_t who) = nullptr;
    // One tick of the hero's target choice. Default: ends it (TARG.MODE := TARGNONE).
    void (*battle_targetting)(BATTLESTATE& bat, BattleSlots& bslot) = nullptr;
    // Builds a hero's battle menu. Default: an empty menu.
    void (*populate_battle_menu_menudef)(int32_t slot, MENUDEF& menu, const HERODEF& st) = nullptr;
    // Refreshes the turn hero's menu. Default: INIT_MENU_STATE of its menu.
    void (*update_battle_menu)(BATTLESTATE& bat, BattleSlots& bslot) = nullptr;
    // Pays the rewards and starts the victory display. Default: the battle is
    // won at the next tick, nothing paid (VIC.STATE := VICEXITDELAY).
    void (*trigger_victory)(BATTLESTATE& bat, BattleSlots& bslot) = nullptr;
};
extern BattleHooks battle_hooks;

void GENERATE_ATKSCRIPT(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, UnitList& t);
void BATTLE_ATTACK_ANIM_PLAYBACK(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void BATTLE_ANIMATE(BATTLESTATE& bat, BattleSlots& bslot);
void ENFORCE_WEAK_PICTURE(int32_t who, BattleSlots& bslot, BATTLESTATE& bat);
void ACTIVE_MODE_STATE_MACHINE(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void BATTLE_BACKGROUND_ANIM(BATTLESTATE& bat, FORMATION& formdata);
void ENEMY_AI(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void TURN_MODE_STATE_MACHINE(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void HEROMENU(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st);
void SPELLMENU(BATTLESTATE& bat, HeroDefs& st, BattleSlots& bslot);
void ITEMMENU(BATTLESTATE& bat, BattleSlots& bslot);
void CHECK_BATTLE_DEBUG_KEYS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void SHOW_ENEMY_METERS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata, int32_t page);
void SHOW_FIRST_BATTLE_TIMER(int32_t page);
void SHOW_VICTORY(BATTLESTATE& bat, BattleSlots& bslot, int32_t page);
void CHECKITEMUSABILITY(std::array<int32_t, IUSE_WORDS>& iuse, BattleSlots& bslot, int32_t who);
void BATTLE_TARGETTING(BATTLESTATE& bat, BattleSlots& bslot);
void POPULATE_BATTLE_MENU_MENUDEF(int32_t slot, MENUDEF& menu, const HERODEF& st);
void UPDATE_BATTLE_MENU(BATTLESTATE& bat, BattleSlots& bslot);
void TRIGGER_VICTORY(BATTLESTATE& bat, BattleSlots& bslot);

// ---- The battle loop (bmod.cpp) ---------------------------------------------------------------

// Fights formation form: true when the party won; false when it lost, ran
// away, or a script timer or a closed window ended the battle.
bool BATTLE(int32_t form);
void BATTLE_INIT(BATTLESTATE& bat, BattleSlots& bslot);
void BATTLE_CLEANUP(BATTLESTATE& bat, BattleSlots& bslot, bool result);
// The pause screen over VPAGE; waits for any key.
void BATTLE_PAUSE();
// Creates the battle's slices and resets the state's fields.
void RESET_BATTLE_STATE(BATTLESTATE& bat);
void RESET_TARGETTING(BATTLESTATE& bat);
void RESET_ATTACK(BATTLESTATE& bat);
void RESET_REWARDS_STATE(REWARDSSTATE& rew);
void RESET_VICTORY_STATE(VICTORYSTATE& vic);
bool IS_HERO(int32_t slot);
bool IS_ENEMY(int32_t slot);
bool IS_ATTACK(int32_t slot);
bool IS_WEAPON(int32_t slot);
// Under test play: the editor's reloads that work in any mode.
void TRY_TO_RELOAD_FILES_INBATTLE();
// A debugging line at the bottom of video pages 0 and 1.
void TRACESHOW(const std::string& text);

// ---- Loading (bmod_load.cpp) ------------------------------------------------------------------

void BATTLE_LOADALL(int32_t form, BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st, FORMATION& formdata);
// The run's working copies of the enemy and formation lumps, "dt1.tmp" and
// "for.tmp" in TMPDIR, which battles and the battle-data commands read and
// change; made writable, at every game load.
void MAKEBACKUPS();

// ---- Running away (bmod_run.cpp) ------------------------------------------------------------

// Once a tick; true when the party's run-off is over and the battle ends.
bool BATTLE_RUN_AWAY(BATTLESTATE& bat, BattleSlots& bslot);
void BATTLE_CRAPPY_RUN_HANDLER(BATTLESTATE& bat, BattleSlots& bslot);
// A living, visible, unescapable enemy is present.
bool CHECKNORUNBIT(const BattleSlots& bslot);
void BATTLE_ANIMATE_RUNNING_AWAY(BattleSlots& bslot);

// ---- The attack queue (bmod_queue.cpp) ------------------------------------------------------

// Queues attack with its own delays; blocking is NOT its NONBLOCKING unless
// override_blocking is above -2, which then gives the flag (0 NO, else YES).
void QUEUE_ATTACK(int32_t attack, int32_t who, const UnitList& targs, int32_t override_blocking = -2,
                  bool dont_retarget = false);
// Turn-based, the delay is scaled by 1001.
void QUEUE_ATTACK(int32_t attack, int32_t who, int32_t delay, int32_t turn_delay, const UnitList& targs,
                  bool blocking, bool dont_retarget);
void SET_ATTACK_QUEUE_SLOT(int32_t slot, int32_t attack, int32_t who, int32_t delay, int32_t turn_delay,
                           const UnitList& targs, bool blocking, bool dont_retarget);
void CLEAR_ATTACK_QUEUE_SLOT(int32_t slot);
void CLEAR_ATTACK_QUEUE();
bool HAS_QUEUED_ATTACKS(int32_t who);
// Counting down: used, no turn delay left, an attacker that is not stunned.
bool ATKQ_ATTACK_ACTIVE(const ATTACKQUEUE& entry, const BattleSlots& bslot);
void DECREMENT_ATTACK_QUEUE_DELAYS(const BattleSlots& bslot);
void TURN_MODE_DECREMENT_ATTACK_QUEUE_DELAYS(const BattleSlots& bslot);
// Starts at most one due entry as the current attack.
void BATTLE_CHECK_DELAYS(BATTLESTATE& bat, BattleSlots& bslot);
bool BLOCKED_BY_ATTACK(const BATTLESTATE& bat, int32_t who);
bool HAS_BLOCKING_TURN_DELAYED_ATTACKS(int32_t who);
void UPDATE_TURN_DELAYS_IN_ATTACK_QUEUE(int32_t who);
void CANCEL_BLOCKING_ATTACKS_FOR_HERO_OR_ENEMY(int32_t who);
void APPLY_INITIATIVE_ORDER(const BattleSlots& bslot);
// The debug listing, one line an entry, on VPAGE.
void DISPLAY_ATTACK_QUEUE(const BattleSlots& bslot);

// ---- Targets (bmod_targets.cpp) ---------------------------------------------------------------

void GET_VALID_TARGS(UnitList& tmask, int32_t who, const ATTACKDATA& atk, const BattleSlots& bslot);
// Whether the attack's target class reaches dead units for attacker slot who.
bool ATTACK_CAN_HIT_DEAD(int32_t who, const ATTACKDATA& atk, bool stored_targs_can_be_dead);
bool ATTACK_CAN_HIT_DEAD(int32_t who, int32_t attack, bool stored_targs_can_be_dead);
int32_t TARGETMASKCOUNT(const UnitList& tmask);
int32_t TARGENEMYCOUNT(const BattleSlots& bslot, bool for_alone_ai = false);
// Chooses targets into t; true when one was found. With queue set the attack
// is queued, even without targets.
bool AUTOTARGET(int32_t who, const ATTACKDATA& atk, BattleSlots& bslot, UnitList& t, bool queue = true,
                int32_t override_blocking = -2, bool dont_retarget = false);
bool AUTOTARGET(int32_t who, const ATTACKDATA& atk, BattleSlots& bslot, bool queue = true,
                int32_t override_blocking = -2, bool dont_retarget = false);
bool AUTOTARGET(int32_t who, int32_t attack, BattleSlots& bslot, UnitList& t, bool queue = true,
                int32_t override_blocking = -2, bool dont_retarget = false);
bool AUTOTARGET(int32_t who, int32_t attack, BattleSlots& bslot, bool queue = true,
                int32_t override_blocking = -2, bool dont_retarget = false);
void CONFIRM_AUTO_FOCUS(int32_t who, const UnitList& tmask, const ATTACKDATA& atk, BattleSlots& bslot,
                        UnitList& t);
void CONFIRM_AUTO_SPREAD(int32_t who, const UnitList& tmask, BattleSlots& bslot, UnitList& t);
void CONFIRM_AUTO_FIRST(int32_t who, const UnitList& tmask, BattleSlots& bslot, UnitList& t);
// -1 when the mask is empty.
int32_t FIND_PREFERRED_TARGET(const UnitList& tmask, int32_t who, const ATTACKDATA& atk, const BattleSlots& bslot);
// The squared distance between the foot points of two slots.
int32_t QUICK_BATTLE_DISTANCE(int32_t who1, int32_t who2, const BattleSlots& bslot);
int32_t BATTLE_DISTANCE(int32_t who1, int32_t who2, const BattleSlots& bslot);
bool CHECK_HAS_REMAINING_TARGETS(const BATTLESTATE& bat, const BattleSlots& bslot, const UnitList& targs);
void BATTLE_REEVALUATE_DEAD_TARGETS(int32_t deadguy, BATTLESTATE& bat, BattleSlots& bslot);
void BATTLE_SORT_AWAY_DEAD_T_TARGET(int32_t deadguy, UnitList& t);

// ---- Damage and aim (bmod_damage.cpp) ---------------------------------------------------------

// Resolves attack on one target. h receives the harm (damage positive, cure
// negative; untouched on a miss or failure), targstat the stat acted on.
// Outside battle the units are free-standing (no slices) in slots 0 and 1.
ATTACKRESULT INFLICT(int32_t& h, int32_t& targstat, int32_t attackerslot, int32_t targetslot, BATTLESPRITE& attacker,
                     BATTLESPRITE& target, const ATTACKDATA& attack, int32_t tcount);
// a - b held to -32768..32767.
int32_t SAFESUBTRACT(int32_t a, int32_t b);
// round(a * x) held to -32768..32767.
int32_t SAFEMULTIPLY(int32_t a, float x);
// The caption with its embed codes expanded.
void SETBATCAP(BATTLESTATE& bat, const std::string& cap, int32_t captime, int32_t capdelay);
// Occupied hero slots whose battle HP is 1 or more.
int32_t LIVEHEROCOUNT(const BattleSlots& bslot);
// Occupied active party slots with HP 1 or more, or a maximum HP of 0 or less
// (such a hero never counts as dead).
int32_t LIVEHEROCOUNT();

// ---- Enemy slots and the death check (bmod_enemies.cpp) ---------------------------------------

// Fills slot i + 4 from formation slot i (0-7); nothing when it is empty.
void LOADFOE(int32_t i, FORMATION& formdata, BATTLESTATE& bat, BattleSlots& bslot, bool allow_dead);
void SETUP_NON_VOLATILE_ENEMY_STATE(BATTLESPRITE& bspr);
void TRANSFER_ENEMY_BITS(BATTLESPRITE& bspr);
void TRANSFER_ENEMY_COUNTERATTACKS(BATTLESPRITE& bspr);
void RESET_ENEMY_STATE(BATTLESPRITE& bspr);
// Transmogrifies the enemy in formation slot slot (0-7).
void CHANGEFOE(BATTLESTATE& bat, int32_t slot, const TRANSMOGDATA& transmog, FORMATION& formdata,
               BattleSlots& bslot);
void CHANGE_FOE_STAT(BATTLESPRITE& bspr, int32_t stat, int32_t new_max, int32_t rule);
// The first empty formation slot, -1 none.
int32_t FIND_EMPTY_ENEMY_SLOT(const FORMATION& formdata);
void SPAWN_ON_DEATH(int32_t deadguy, int32_t killing_attack, BATTLESTATE& bat, FORMATION& formdata,
                    BattleSlots& bslot);
// The whole death check; sets DEATH_MODE. killing_attack -1: none.
void FULLDEATHCHECK(int32_t killing_attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void CHECK_DEATH(int32_t slot, int32_t killing_attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void DEAD_ENEMY(int32_t slot, int32_t killing_attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void ENEMY_DEATH_REWARDS(BATTLESTATE& bat, const BATTLESPRITE& bspr);
void ENEMY_DEATH_SFX(const BATTLESPRITE& bspr);
// True, with the slot's HP set to 0, when it dies for want of a living boss.
bool DIEWOBOSS(int32_t slot, BattleSlots& bslot);
void TRIGGERFADE(int32_t slot, BattleSlots& bslot);
int32_t COUNT_DISSOLVING_ENEMIES(const BattleSlots& bslot);
bool IS_AMONG_TARGETS(int32_t slot, const UnitList& t);

// ---- The battle screen (bmod_display.cpp) -----------------------------------------------------

void SETUP_BATTLE_SLICES(BATTLESTATE& bat);
// Unless keep_existing and the slot has slices, replaces them with a new
// container under the battlefield holding a sprite of the given set.
void SETUP_BATTLESPRITE_SLICE(BATTLESPRITE& bspr, BATTLESTATE& bat, int32_t sprtype, int32_t spritenum,
                              int32_t pal, bool keep_existing);
void SETUP_ENEMY_SLICE(BATTLESPRITE& bspr, BATTLESTATE& bat, bool keep_existing);
void UPDATE_BATTLE_SLICES(BattleSlots& bslot);
void DRAW_DAMAGE_TEXT(BattleSlots& bslot, int32_t page);
// Eases meter toward length x current / maximum and picks its colour (a
// master-palette index) from UI colour uicol.
void UPDATE_STAT_METER(const BATTLESTATE& bat, double& meter, int32_t length, int32_t current, int32_t maximum,
                       int32_t uicol, int32_t& col);
void BATTLE_DISPLAY(BATTLESTATE& bat, BattleSlots& bslot, HeroDefs& st, int32_t page);
