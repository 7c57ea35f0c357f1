// Battles: the modal battle loop and its set-up and tear-down, running away,
// the attack queue, valid targets and automatic targeting, damage and aim,
// the enemy slots and the death check, the battle screen, and the attack
// side: the animation scripts and their generator, the resolution of each
// hit, costs and theft, chains and counterattacks, the active-time mode and
// the enemy AI. Map mode calls
// BATTLE; the menus call INFLICT and ATTACK_CAN_HIT_DEAD on free-standing
// units and the spells screen the party forms of ATKALLOWED and
// SUBTRACT_ATTACK_COSTS; the spine's death check calls LIVEHEROCOUNT().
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

// ---- What the player's side of a battle does -------------------------------------------------
// The player's menus, targeting, the turn-based mode, the victory display and
// the debug tools are not built yet: these stand-ins let a battle run without
// them. Each member's default is noted; a null member takes it. Tests fill
// them with recording fakes.
using HeroDefs = std::array<HERODEF, 4>;

struct BattleHooks {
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

// ---- The attack animation script (bmod_anim.cpp) ----------------------------------------------
// A script is a flat run of words on the foundation's integer stack above
// BSTACKSTART: each emitter pushes its opcode, then its arguments. Once the
// generator has written a whole script, INVERTSTACK turns it round so that
// POPDW gives the words in emission order; the playback then runs it over
// the following ticks. The script never reads below BSTACKSTART: popping an
// empty script reports "Stack underflow" and gives 0 (ANIM_END).

// The word ANIM_SKIP_TO_HERE writes twice after its opcode.
constexpr int32_t ANIM_SKIP_MARKER = 1861213935;
// Scratch for INVERTSTACK: one script has at most this many words.
extern std::array<int32_t, 16385> BUFFER;

void ANIM_END();
void ANIM_SETMOVE(int32_t who, int32_t xmove_ticks, int32_t ymove_ticks, int32_t xstep, int32_t ystep);
void ANIM_SETPOS(int32_t who, int32_t x, int32_t y, int32_t direction);
void ANIM_APPEAR(int32_t who);
void ANIM_DISAPPEAR(int32_t who);
void ANIM_SETFRAME(int32_t who, int32_t frame);
void ANIM_ABSMOVE(int32_t who, int32_t tox, int32_t toy, int32_t xticks, int32_t yticks);
void ANIM_WAITFORALL();
void ANIM_INFLICT(int32_t who, int32_t target_count);
void ANIM_SETZ(int32_t who, int32_t z);
void ANIM_WAIT(int32_t ticks);
void ANIM_WALKTOGGLE(int32_t who);
void ANIM_ZMOVE(int32_t who, int32_t zticks, int32_t zstep);
void ANIM_SOUND(int32_t which);
// dire: 0 up, 1 right, 2 down, 3 left.
void ANIM_ALIGN(int32_t who, int32_t target, int32_t dire, int32_t offset);
void ANIM_SETCENTER(int32_t who, int32_t target, int32_t offx, int32_t offy);
void ANIM_ALIGN2(int32_t who, int32_t target, int32_t edgex, int32_t edgey, int32_t offx, int32_t offy);
void ANIM_RELMOVE(int32_t who, int32_t byx, int32_t byy, int32_t xticks, int32_t yticks);
void ANIM_SETDIR(int32_t who, int32_t d);
void ANIM_SKIP_AHEAD_IF_TARGETLESS();
void ANIM_SKIP_TO_HERE();
void ANIM_ABSZMOVE(int32_t who, int32_t toz, int32_t zticks);
void ANIM_CHECKPOINT();
// Reverses the words above BSTACKSTART through BUFFER. A script longer than
// BUFFER is dropped whole (false, with a bug report) instead of overrunning it.
bool INVERTSTACK();
// One tick of the playing attack's script; when the attack ends (ATK.ID -1)
// the same call runs BATTLE_ATTACK_ANIM_CLEANUP.
void BATTLE_ATTACK_ANIM_PLAYBACK(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
// Every tick, whether or not an attack plays: walking, weak frames and the
// victory dance, the motion counters of slots 0-23, the attack sprites'
// frame patterns, dissolving and fleeing, appearing.
void BATTLE_ANIMATE(BATTLESTATE& bat, BattleSlots& bslot);
// A target's flinch and its return, emitted while a script is generated.
void ANIM_FLINCHSTART(int32_t who, const BattleSlots& bslot, const ATTACKDATA& attack);
void ANIM_FLINCHDONE(int32_t who, const BattleSlots& bslot, const ATTACKDATA& attack);
// Heroes only: frame 6 while HP is below gen word 188 per cent of the maximum.
void ENFORCE_WEAK_PICTURE(int32_t who, BattleSlots& bslot, BATTLESTATE& bat);
// A fixed harm (negative: a cure) at once, with its harm text; col is a
// master-palette index for the text, -1 for the usual colours.
void QUICKINFLICT(int32_t harm, int32_t targ, BattleSlots& bslot, int32_t col);

// ---- Generating attack animations (bmod_generate.cpp) -----------------------------------------

struct XYZTRIPLE {
    int32_t X = 0, Y = 0, Z = 0;
};

// Writes the whole script of the attack ATK.ID by the acting slot against
// the targets t (edited in place), or drops the attack (ATK.ID -1, nothing
// written) when its item is gone, its costs fail a recheck, it has no target
// left or its instead chain never ends.
void GENERATE_ATKSCRIPT(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, UnitList& t);
// Where an attack sprite stands over a target, taken as 50 x 50 whatever its size.
XYZTRIPLE ATTACK_PLACEMENT_OVER_TARGET(const ATTACKDATA& attack, int32_t targslot, const BATTLESTATE& bat,
                                       const BattleSlots& bslot);
XYZTRIPLE PROJECTILE_START_POSITION(const ATTACKDATA& attack, int32_t attacker, const BATTLESTATE& bat,
                                    const BattleSlots& bslot);
// True when target t(index) is invisible and the attack may not act on it.
bool CHECK_FOR_UNHITTABLE_INVISIBLE_FOE(int32_t index, const ATTACKDATA& attack, const BATTLESTATE& bat,
                                        const BattleSlots& bslot, const UnitList& t);
// The attacker's movement by its style: the step in, each hit's motion (for
// a hero or an enemy), and the step back.
void ANIM_ADVANCE(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot, const UnitList& t);
void ANIM_HERO(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot, const UnitList& t);
void ANIM_ENEMY(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot, const UnitList& t);
void ANIM_RETREAT(int32_t who, const ATTACKDATA& attack, const BattleSlots& bslot);

// ---- Attack resolution (bmod_inflict.cpp) ------------------------------------------------------

// The playing attack on slot targ, one of tcount targets: the hit, then its
// tags, transmogrifying, cancelling, rewards, forced endings, theft, death
// fade, spawns, counterattacks and (once per attack) the costs and used item.
void BATTLE_ATTACK_DO_INFLICT(int32_t targ, int32_t tcount, ATTACKDATA& attack, BATTLESTATE& bat,
                              BattleSlots& bslot, FORMATION& formdata);
// The end of a played attack: caption, death check, the rest of the script
// discarded, then its chain or else-chain.
void BATTLE_ATTACK_ANIM_CLEANUP(ATTACKDATA& attack, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void BATTLE_SPAWN_ON_HIT(int32_t targ, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void BATTLE_ATTACK_CANCEL_TARGET_ATTACK(int32_t targ, BATTLESTATE& bat, BattleSlots& bslot,
                                        const ATTACKDATA& attack);
// Sets the tag of t when check is its condition and its check tag allows.
void CHECKTAGCOND(const ATTACKDATATAG& t, int32_t check);

// ---- Costs and theft (bmod_costs.cpp) ----------------------------------------------------------

// The MP cost after focus (a focus above 100 makes it negative).
int32_t FOCUSCOST(int32_t cost, int32_t focus);
// Whether battle slot attackerslot can pay for attack; spclass 1 is a
// level-MP list of pool lmplev.
bool ATKALLOWED(const ATTACKDATA& attack, int32_t attackerslot, int32_t spclass, int32_t lmplev,
                const BattleSlots& bslot);
// The same for party slot attackerslot outside battle (spclass 0 an MP list,
// 1 a level-MP list).
bool ATKALLOWED(const ATTACKDATA& attack, int32_t attackerslot, int32_t spclass, int32_t lmplev);
// Takes MP, level MP, HP, money and item costs from battle slot attackerslot.
void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& attack, int32_t attackerslot, BATTLESTATE& bat, BattleSlots& bslot);
// Takes MP and level MP from party slot attackerslot, nothing else.
void SUBTRACT_ATTACK_COSTS(const ATTACKDATA& attack, int32_t attackerslot, int32_t spclass, int32_t lmplev);
// Rolls the two steal chances (per cent) and gives the item: its id + 1, or 0.
int32_t CHECKTHEFTCHANCE(int32_t item, int32_t itemp, int32_t rareitem, int32_t rareitemp);
// A hero's stealing attack on an enemy: true when an item was stolen; the
// caption tells the outcome.
bool TRYTHEFT(BATTLESTATE& bat, int32_t who, int32_t targ, const ATTACKDATA& attack, BattleSlots& bslot);

// ---- Chains and counterattacks (bmod_chains.cpp) -----------------------------------------------

// Whether chain ch of the playing attack fires now: its rate, the knowledge
// it asks for and its condition mode.
bool CHECK_ATTACK_CHAIN(const ATTACKDATACHAIN& ch, BATTLESTATE& bat, BattleSlots& bslot);
// Starts (ATK.ID) or queues the attack of chain ch of attack; true when it did.
bool SPAWN_CHAINED_ATTACK(const ATTACKDATACHAIN& ch, bool instead_chain, const ATTACKDATA& attack,
                          BATTLESTATE& bat, BattleSlots& bslot);
bool KNOWS_ATTACK(int32_t who, int32_t atk, const BattleSlots& bslot);
// 0-15; another number is reported at error level 7 with context as the place.
bool VALID_STATNUM(int32_t statnum, const char* context);
// Queues who's counterattack to a hit of attack (h and targstat as INFLICT
// reported them) when the attack's provoke rule allows.
void BATTLE_COUNTERATTACKS(BATTLESTATE& bat, int32_t h, int32_t targstat, int32_t who, const ATTACKDATA& attack,
                           BattleSlots& bslot, ATTACKRESULT atkresult);

// ---- The active-time mode (bmod_active.cpp) ----------------------------------------------------
// Whose turn it is (shared with the turn-based mode), poison and
// regeneration, and the backdrop animation of both modes.

void ACTIVE_MODE_STATE_MACHINE(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
// No attack plays, no victory runs and (preference bit 21) no caption shows.
bool BATTLE_TIME_CAN_PASS(const BATTLESTATE& bat);
// False while a menu pause rule (preference bits 0, 13, 35) holds.
bool BATTLE_METERS_CAN_ADVANCE(const BATTLESTATE& bat, const BattleSlots& bslot);
void BATTLE_METERS(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
bool READY_METER_MAY_GROW(const BATTLESTATE& bat, const BattleSlots& bslot, int32_t who);
void DO_POISON(int32_t who, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void DO_REGEN(int32_t who, BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
void BATTLE_CHECK_FOR_HERO_TURNS(BATTLESTATE& bat, BattleSlots& bslot);
bool BATTLE_CHECK_A_HERO_TURN(BATTLESTATE& bat, BattleSlots& bslot, int32_t who);
void BATTLE_CHECK_FOR_ENEMY_TURNS(BATTLESTATE& bat, BattleSlots& bslot);
bool BATTLE_CHECK_AN_ENEMY_TURN(BATTLESTATE& bat, BattleSlots& bslot, int32_t who);
bool HERO_OR_ENEMY_CAN_TAKE_A_TURN(int32_t who, const BATTLESTATE& bat, const BattleSlots& bslot);
void BATTLE_BACKGROUND_ANIM(BATTLESTATE& bat, FORMATION& formdata);

// ---- Enemy AI (bmod_ai.cpp) --------------------------------------------------------------------

enum ENEMYAIENUM : int32_t { AINORMAL = 0, AIWEAK = 1, AIALONE = 2 };

// Chooses and queues the attack of the enemy in ENEMY_TURN; ENEMY_TURN is -1 afterwards.
void ENEMY_AI(BATTLESTATE& bat, BattleSlots& bslot, FORMATION& formdata);
bool ENEMY_IS_WEAK(int32_t slot, const BattleSlots& bslot);
// The entries of the list that name an attack the slot can pay for now
// (repeats counted each time).
int32_t COUNT_ATTACKS_IN_AI_LIST(ENEMYAIENUM list, int32_t slot, const BattleSlots& bslot);
// Enemy slots with HP above 0.
int32_t ENEMYCOUNT(const BattleSlots& bslot);
