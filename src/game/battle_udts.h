// The records of a battle: the battle state, the 25 battle slots, the attack
// queue, the target choice, rewards and the victory display. BATTLE owns one
// BATTLESTATE, 25 BATTLESPRITEs, the formation and the four hero definitions
// for the length of the call; the attack queue ATKQ is the program's and
// outlives battles. Main thread only.
//
// Slots 0-3 are the heroes of the four active party positions, 4-11 the
// formation's eight enemy slots (enemy slot n is slot n + 4), 12-23 attack
// sprites and 24 the weapon. Only the twelve units (0-11) have stats, turns
// and targets: target lists and masks have 12 entries. Flags are YES (-1) and
// NO (0).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "gamedata/udts.h"
#include "ui/menus.h"

struct Slice;

constexpr int32_t BATTLE_SLOT_COUNT = 25;
constexpr int32_t UNIT_COUNT = 12;
// A target list holds slot numbers, the used ones first, -1 in the rest; a
// target mask holds YES or NO per unit.
using UnitList = std::array<int32_t, UNIT_COUNT>;

// ---- Enumerations ---------------------------------------------------------------------------

enum BATTLEMENUMODE : int32_t { BATMENUHERO = 0, BATMENUSPELL = 1, BATMENUITEM = 2 };

enum DEATHMODE : int32_t {
    DEATHNOBODY = 0,
    DEATHENEMIES = 1,  // every enemy that must die is dead
    DEATHHEROES = 2,   // the party is dead
};

enum TARGETMODE : int32_t { TARGNONE = 0, TARGSETUP = 1, TARGMANUAL = 2, TARGAUTO = 3 };

enum VICTORYSTATEENUM : int32_t {
    VICNONE = 0,
    VICGOLDEXP = 1,
    VICLEVELUP = 2,
    VICSPELLS = 3,
    VICITEMS = 4,
    VICEXITDELAY = -1,
    VICEXIT = -2,
};

enum TURNMODE : int32_t { turnACTIVE = 0, turnTURN = 1 };

enum ATTACKRESULT : int32_t { ATKFAIL = 0, ATKMISS = 1, ATKHIT = 2 };

// Battle stat numbers past the twelve of STATS: the four status registers.
// A register below its maximum means the condition is on.
enum BATTLEREGISTER : int32_t { STAT_POISON = 12, STAT_REGEN = 13, STAT_STUN = 14, STAT_MUTE = 15 };
constexpr int32_t BATTLE_STAT_COUNT = 16;

// ---- The slots ------------------------------------------------------------------------------

// One row (current or maximum) of the sixteen battle stats: the twelve of
// STATS, then the registers. Assigning a STATS sets the twelve and keeps the
// registers.
struct BATTLESTATROW : STATS {
    int32_t POISON = 0, REGEN = 0, STUN = 0, MUTE = 0;

    BATTLESTATROW& operator=(const STATS& stats) {
        static_cast<STATS&>(*this) = stats;
        return *this;
    }
    // Stat i of 0..15; another i is reported and reaches a scratch word.
    int32_t& STA(int32_t i);
    int32_t STA(int32_t i) const;
};

struct BATTLESTATS {
    BATTLESTATROW CUR, MAX;
};

// The floating damage text over a unit: TICKS left to show it, rising from POS.
struct HARMTEXT {
    std::string TEXT;
    int32_t COL = 0;  // a master-palette index
    XYPAIR POS;
    int32_t TICKS = 0;
};

// One battle slot. The position and size live in the SL container slice, the
// height above ground and the frame in the SPRITE slice inside it: the
// property functions read and write the slices, and without them read 0 and
// ignore writes. The slot's slices belong to the battle's slice tree.
struct BATTLESPRITE {
    std::string NAME;
    Slice* SL = nullptr;
    Slice* SPRITE = nullptr;
    XYPAIR BASEPOS;  // home position
    int32_t D = 0;   // facing: 0 normal, 1 turned round
    // Motion ticks left per axis (the sign gives the direction) and pixels per tick.
    int32_t XMOV = 0, YMOV = 0, ZMOV = 0;
    int32_t XSPEED = 0, YSPEED = 0, ZSPEED = 0;
    int32_t VIS = NO;
    BATTLESTATS STAT;
    // Damage multiplier per element; a unit outside battle starts at 1.0 (normal).
    std::array<float, MAX_ELEMENTS> ELEMENTALDMG = [] {
        std::array<float, MAX_ELEMENTS> normal{};
        normal.fill(1.0f);
        return normal;
    }();
    int32_t CONSUME_LMP = 0;   // level-MP slot the chosen attack uses up, -1 none
    int32_t CONSUME_ITEM = 0;  // inventory slot the chosen item uses up, -1 none
    MENUDEF BATMENU;
    MENUSTATE MENUST;
    int32_t DISSOLVE = 0;         // ticks of death fade or flight left
    int32_t DISSOLVE_APPEAR = 0;  // ticks of appear fade left
    int32_t FLEE = 0;             // enemy flight in progress
    int32_t ATTACK_SUCCEEDED = NO;
    int32_t WALK = 0;
    int32_t ANIM_PATTERN = 0, ANIM_INDEX = 0;
    int32_t DEATHTYPE = 0, _DEATHTIME = 0;    // 0: the style's default length
    int32_t APPEARTYPE = 0, _APPEARTIME = 0;  // APPEARTYPE -1: none
    int32_t DEATH_SFX = 0;                    // -1 none
    // Last harm taken, last cure taken, last harm done.
    int32_t REVENGEHARM = 0, THANKVENGECURE = 0, REPEATHARM = 0;
    XYPAIR CURSORPOS;  // target cursor offset
    HARMTEXT HARM;
    std::array<XYPAIR, 2> HAND;  // weapon hand positions (slot 24)
    int32_t INITIATIVE_ORDER = 0;
    int32_t NO_ATTACK_THIS_TURN = NO;
    int32_t ACTIVE_TURN_NUM = 0;
    int32_t POISON_REPEAT = 0, REGEN_REPEAT = 0;
    int32_t READY_METER = 0;  // 0 to 1000
    int32_t READY = NO;
    int32_t ATTACK = 0;  // attack chosen in the hero menu + 1, 0 none
    int32_t REVENGE = 0, THANKVENGE = 0;  // slot, -1 none
    UnitList REVENGEMASK{}, THANKVENGEMASK{};
    int32_t COUNTER_TARGET = 0;  // slot, -1 none
    UnitList LAST_TARGS{}, STORED_TARGS{};
    int32_t STORED_TARGS_CAN_BE_DEAD = NO;
    // The enemy flags, copied from the definition.
    int32_t HARMED_BY_CURE = NO, MP_IDIOT = NO, IS_BOSS = NO, UNESCAPABLE = NO, DIE_WITHOUT_BOSS = NO,
            FLEE_INSTEAD_OF_DIE = NO, ENEMY_UNTARGETABLE = NO, HERO_UNTARGETABLE = NO,
            DEATH_UNNEEDED = NO, NEVER_FLINCH = NO, IGNORE_FOR_ALONE = NO;
    std::array<int32_t, MAX_ELEMENTS> ELEM_COUNTER_ATTACK{};
    int32_t NON_ELEM_COUNTER_ATTACK = 0;
    std::array<int32_t, STAT_COUNT> STAT_COUNTER_ATTACK{};
    ENEMYDEF ENEMY;  // the slot's own copy
    double LIFEMETER = 0, MPMETER = 0;  // drawn bar widths in pixels
    int32_t BEQUESTING = NO, SELF_BEQUESTING = NO;
    // The enemy has made its bequest: it makes none at a later death, however
    // many death checks its bequest spanned. Kept until another enemy takes
    // the slot (a load or a transmogrification).
    int32_t BEQUEST_DONE = NO;

    // ---- Properties through the slices
    XYPAIR POS() const;
    void POS(XYPAIR pos);
    int32_t X() const;
    void X(int32_t x);
    int32_t Y() const;
    void Y(int32_t y);
    // Height above ground: minus the SPRITE slice's y.
    int32_t Z() const;
    void Z(int32_t z);
    XYPAIR SIZE() const;
    void SIZE(XYPAIR size);
    int32_t W() const;
    void W(int32_t w);
    int32_t H() const;
    void H(int32_t h);
    // The SPRITE slice's frame when it is a sprite slice, else 0.
    int32_t FRAME() const;
    void FRAME(int32_t frame);
    // _DEATHTIME / _APPEARTIME, or below 1 the style's default for the size.
    int32_t DEATHTIME() const;
    int32_t APPEARTIME() const;
};

using BattleSlots = std::array<BATTLESPRITE, BATTLE_SLOT_COUNT>;

// ---- The battle state -----------------------------------------------------------------------

struct TURNMANAGER {
    int32_t MODE = turnACTIVE;  // TURNMODE, set once at the start of BATTLE
    int32_t CHOOSING_ATTACKS = NO;
    int32_t NUMBER = 0;
    int32_t REVERSE = NO;
};

// The attack being played; ID -1 none.
struct ATTACKSTATE {
    int32_t ID = 0;
    int32_t WAS_ID = 0;  // the last attack whose script was generated
    int32_t NON_ELEMENTAL = NO;
    std::array<int32_t, MAX_ELEMENTS> ELEMENTAL{};
    int32_t HAS_CONSUMED_COSTS = NO;
};

// Attack-sprite frame numbers ended by -1.
struct ATTACKANIMATIONPATTERN {
    std::array<int32_t, 11> FRAME{};
};

// A hero's choice of targets (the cursor's use is the target cursor's).
struct TARGETTINGSTATE {
    int32_t MODE = TARGNONE;
    int32_t POINTER = 0;
    int32_t HIT_DEAD = NO;
    UnitList MASK{};
    UnitList SELECTED{};
    // 0 no optional spread; 1 possible, one target now; 2 spread over all now.
    int32_t OPT_SPREAD = 0;
    int32_t INTERACTIVE = NO;
    int32_t ROULETTE = NO;
    int32_t FORCE_FIRST = NO;
    ATTACKDATA ATK;
    int32_t HOVER = 0;  // -1 none
    int32_t MOUSE_OPTIONAL_SPREAD = NO;
    int32_t MUST_HOVER_VALID_TARGET = NO;
};

struct REWARDSSTATEITEM {
    int32_t ID = 0;
    int32_t NUM = 0;  // 0: unused entry
};

struct REWARDSSTATE {
    int32_t PLUNDER = 0;
    int32_t EXPER = 0;
    std::array<REWARDSSTATEITEM, 17> FOUND{};  // in order of first finding

    // Merges count of item into FOUND; a kind that finds no entry is lost
    // with the debug line "Found items array full!".
    void ADD_ITEM(int32_t item, int32_t count);
};

struct VICTORYSTATE {
    int32_t STATE = VICNONE;
    int32_t BOX = NO;
    int32_t SHOWLEARN = NO;
    int32_t LEARNWHO = 0, LEARNLIST = 0, LEARNSLOT = 0;
    std::string ITEM_NAME;
    int32_t FOUND_INDEX = 0;
    std::string GOLD_CAPTION, EXP_CAPTION, ITEM_CAPTION, PLURAL_ITEM_CAPTION, GOLD_NAME, EXP_NAME,
        LEVEL_UP_CAPTION, LEVELS_UP_CAPTION, LEARNED_CAPTION;
    int32_t DISPLAY_TICKS = 0;
};

struct SPELLMENUITEM {
    std::string NAME, DESC, COST;
    int32_t ATK_ID = -1;
    int32_t ENABLE = NO;
};
using SPELLMENUSTATE = std::array<SPELLMENUITEM, 24>;

// Inventory slots 0-599 as bits, 16 a word.
constexpr int32_t IUSE_WORDS = 38;

struct BATTLESTATE {
    Slice* ROOT_SL = nullptr;  // owned: BATTLE_CLEANUP deletes it
    Slice* BATTLEFIELD_SL = nullptr;
    TURNMANAGER TURN;
    int32_t TICKS = 0;
    int32_t ACTING = 0;
    int32_t HERO_TURN = 0;   // -1 none
    int32_t ENEMY_TURN = 0;  // -1 none
    int32_t NEXT_HERO = 0, NEXT_ENEMY = 0;
    int32_t MENU_MODE = BATMENUHERO;
    int32_t DEATH_MODE = DEATHNOBODY;
    TARGETTINGSTATE TARG;
    ATTACKSTATE ATK;
    int32_t LISTSLOT = 0, SPTR = 0, SPTR_HOVER = 0;
    MENUSTATE ITEM;
    int32_t ITEM_DRAG_TOP = 0;
    std::string ITEM_DESC;
    std::string CAPTION;
    int32_t CAPTION_TIME = 0, CAPTION_DELAY = 0;
    int32_t ANIM_READY = NO;
    UnitList ANIM_T{};
    int32_t ANIM_BLOCKING_DELAY = NO;
    std::array<ATTACKANIMATIONPATTERN, 4> ANIMPAT = {{
        {{0, 0, 1, 1, 2, 2, -1}},
        {{2, 2, 1, 1, 0, 0, -1}},
        {{0, 0, 1, 1, 2, 2, 1, 1, 0, 0, -1}},
        {{-1, -1}},
    }};
    Slice* BACKDROP_SL = nullptr;
    int32_t CURBG = 0;
    int32_t BG_TICK = 0;
    int32_t WAIT_FRAMES = 0;  // 0 none, n ticks, -1 until no slot moves
    std::string LEVEL_MP_CAPTION, CANNOT_RUN_CAPTION, CANCEL_SPELL_CAPTION;
    int32_t FLEE = 0;
    int32_t AWAY = 0;
    int32_t MOUSE_RUNNING = 0;
    int32_t ALERT_TICKS = 0;
    std::string ALERT;
    int32_t TOG = 0;
    int32_t LASTSTUN = 0;
    VICTORYSTATE VIC;
    REWARDSSTATE REW;
    SPELLMENUSTATE SPELL;
    MENUSTATE INV_SCROLL;
    RECTTYPE INV_SCROLL_RECT;
    std::array<int32_t, IUSE_WORDS> IUSE{};
    int32_t SHOW_INFO_MODE = 0;  // 0 none, 1 enemy meters, 2 attack queue
};

// ---- The attack queue -----------------------------------------------------------------------

// One queued attack; a new entry is a cleared one.
struct ATTACKQUEUE {
    int32_t USED = NO;
    int32_t ATTACK = -1;
    int32_t ATTACKER = -1;
    UnitList T = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    int32_t BLOCKING = YES;
    // Active time: ticks until it may start. Turn-based: an ordering key.
    int32_t DELAY = 0;
    int32_t TURN_DELAY = 0;
    int32_t DONT_RETARGET = NO;
};

// ---- Globals ----------------------------------------------------------------------------------

// The live battle's state while BATTLE runs; meaningless otherwise.
extern BATTLESTATE* BATTL;
// Its 25 slots, likewise, for code with no parameter for them (a per-tick
// probe reads them through it).
extern BattleSlots* BATTLE_SLOTS;
// 16 entries at program start, grown by 16 when full, never shrunk; a battle
// clears it when it begins.
extern std::vector<ATTACKQUEUE> ATKQ;
// Integer-stack depth at which the battle's animation scripts begin.
extern int32_t BSTACKSTART;
