// Records shared by the game-data code and its users, each declared once
// here with its constructor's defaults. Their loaders and writers live with
// the data they read (gamedata/loading.h, gamedata/general_reld.h, ...).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/numbers.h"

// One text box of GAME + ".say". Every action group is guarded by the tag
// condition listed first in it (a tag number, negative for NOT). Flags are
// stored YES/NO; references to boxes and scripts are >= 0 for a box and the
// negated script id below 0.
struct TEXTBOX {
    std::vector<std::string> TEXT;  // the lines; 8 once loaded
    int32_t INSTEAD_TAG = 0, INSTEAD = 0;
    int32_t SETTAG_TAG = 0, SETTAG1 = 0, SETTAG2 = 0;
    int32_t BATTLE_TAG = 0, BATTLE = 0;
    int32_t SHOP_TAG = 0, SHOP = 0;
    int32_t HERO_TAG = 0, HERO_ADDREM = 0, HERO_SWAP = 0, HERO_LOCK = 0;
    int32_t GAME_TAG = 0, GAME_DELETE = 0, GAME_SAVE = 0, GAME_LOAD = 0;
    int32_t AFTER_TAG = 0, AFTER = 0;
    int32_t MONEY_TAG = 0, MONEY = 0;
    int32_t DOOR_TAG = 0, DOOR = 0;
    int32_t ITEM_TAG = 0, ITEM = 0;
    int32_t MENU_TAG = 0, MENU = 0;
    int32_t CHOICE_ENABLED = NO;
    std::array<std::string, 2> CHOICE;
    std::array<int32_t, 2> CHOICE_TAG{};
    int32_t NO_BOX = NO;
    int32_t OPAQUE = NO;
    int32_t VERTICAL_OFFSET = 0;
    int32_t SHRINK = -1;  // height reduction in steps of 4 pixels; -1 fits the text
    int32_t TEXTCOLOR = 0;
    int32_t BOXSTYLE = 0;
    int32_t BACKDROP = 0;
    int32_t BACKDROP_TRANS = NO;
    int32_t PORTRAIT_BOX = NO;
    int32_t PORTRAIT_TYPE = 0;
    int32_t PORTRAIT_ID = 0;
    int32_t PORTRAIT_PAL = -1;
    XYPAIR PORTRAIT_POS;
    int32_t RESTORE_MUSIC = NO;
    int32_t MUSIC = 0;
    int32_t SOUND_EFFECT = 0;
    int32_t STOP_SOUND_AFTER = NO;
    int32_t LINE_SOUND = 0;
};

// ---- Definition records ---------------------------------------------------------
// Loaded by number from the game's lumps (gamedata/heroes.h, items.h,
// attacks.h, enemies.h, levels.h, vehicles.h); the caller owns the record for
// as long as it uses it. Stored flags are YES/NO; references to attacks,
// enemies and items are mostly kept as number + 1 (0 none), as the lumps do.

namespace RELOAD {
struct NODE;
}

// The twelve stats in their fixed order; a stat number is an index into it.
constexpr int32_t STAT_COUNT = 12;
struct STATS {
    int32_t HP = 0, MP = 0, STR = 0, ACC = 0, DEF = 0, DOG = 0, MAG = 0, WIL = 0, SPD = 0,
            CTR = 0, FOCUS = 0, HITS = 0;
    // Stat i of 0..11 in that order; another i is reported and reaches a
    // scratch word, never another field.
    int32_t& STA(int32_t i);
    int32_t STA(int32_t i) const;
};

// The most elements a game can use (genNumElements is 1 to this).
constexpr int32_t MAX_ELEMENTS = 64;

// One spell-list slot: ATTACK is attack + 1 (0 empty), LEARNED the level + 1
// at which it is learned (0: only from an item).
struct SPELLLIST {
    int32_t ATTACK = 0;
    int32_t LEARNED = 0;
};

enum TAGRANGECHECKKIND : int32_t { LEVEL = 1 };
// A tag a hero keeps set while its level lies in MIN..MAX. Plain data, 16
// bytes, held in typed vectors through type_tbl_TagRangeCheck (levels.h).
struct TAGRANGECHECK {
    TAGRANGECHECKKIND KIND = LEVEL;
    int32_t TAG = 0;
    int32_t MIN = 0;
    int32_t MAX = 0;
};

// Owns one node of the scratch document GLOBAL_RELOAD_DOC (heroes.h): a copy
// copies the subtree into it, destruction or assignment frees the node held.
// Reads as the node pointer (null when none is held).
class ScratchNode {
  public:
    ScratchNode() = default;
    ~ScratchNode();
    ScratchNode(const ScratchNode& other);
    ScratchNode& operator=(const ScratchNode& other);
    ScratchNode(ScratchNode&& other) noexcept;
    ScratchNode& operator=(ScratchNode&& other) noexcept;
    // Takes node over (null frees what was held).
    ScratchNode& operator=(RELOAD::NODE* node);
    operator RELOAD::NODE*() const { return node_; }
    RELOAD::NODE* get() const { return node_; }

  private:
    RELOAD::NODE* node_ = nullptr;
};

// A hero definition. RELD is its own node in the scratch document: the
// battle menus, stat options and the rest of the stored node.
struct HERODEF {
    std::string NAME;
    int32_t SPRITE = 0, SPRITE_PAL = -1;
    int32_t WALK_SPRITE = 0, WALK_SPRITE_PAL = -1;
    int32_t PORTRAIT = 0, PORTRAIT_PAL = -1;
    int32_t DEF_LEVEL = 0;
    double EXP_MULT = 0.2;  // the experience curve's increment (EXPTOLEVEL)
    int32_t DEF_WEAPON = 0;
    STATS LEV0;    // stats at level 0
    STATS LEVMAX;  // stats at the maximum level
    std::array<std::array<SPELLLIST, 24>, 4> SPELL_LISTS{};
    std::array<float, MAX_ELEMENTS> ELEMENTALS;  // damage multiplier per element, 1.0 each
    std::array<int32_t, MAX_ELEMENTS> ELEM_COUNTER_ATTACK{};
    int32_t NON_ELEM_COUNTER_ATTACK = 0;
    std::array<int32_t, STAT_COUNT> STAT_COUNTER_ATTACK{};
    // 48 flags: 24 rename when added, 25 rename from the status screen, 26
    // hide empty spell lists; 0-23 the old per-element flags of ".dt0".
    std::array<int32_t, 3> BITS{};
    std::array<std::string, 4> LIST_NAME;
    std::array<int32_t, 4> LIST_TYPE{};  // 0 normal, 1 level-MP, 2 random
    int32_t HAVE_TAG = 0, ALIVE_TAG = 0, LEADER_TAG = 0, ACTIVE_TAG = 0;
    std::vector<TAGRANGECHECK> CHECKS;
    int32_t MAX_NAME_LEN = 0;  // 0: not set
    std::array<XYPAIR, 2> HAND_POS;
    ScratchNode RELD;

    // RELD starts as the blank hero node valued heronum (CREATE_BLANK_HERO_RELD).
    explicit HERODEF(int32_t heronum = -1);
};

// The automatic tags of an item (".itm" words 74-77; 0 none).
struct ITEMDEFTAGS {
    int32_t HAVE_TAG = 0;
    int32_t IN_INVENTORY_TAG = 0;
    int32_t IS_EQUIPPED_TAG = 0;
    int32_t IS_ACTIVELY_EQUIPPED_TAG = 0;
};

// The small typed view of an item; most users read the raw record.
struct ITEMDEF {
    std::string NAME;
    std::string INFO;
    int32_t STACKSIZE = 0;  // as stored: 0 means the game's default
    std::array<XYPAIR, 2> WEP_HANDLE;
    ITEMDEFTAGS TAGS;
};

enum ATTACKERANIMATION : int32_t {
    ATKRANIMSTRIKE = 0,
    ATKRANIMCAST = 1,
    ATKRANIMDASHIN = 2,
    ATKRANIMSPINSTRIKE = 3,
    ATKRANIMJUMP = 4,
    ATKRANIMLAND = 5,
    ATKRANIMNULL = 6,
    ATKRANIMSTANDINGCAST = 7,
    ATKRANIMTELEPORT = 8,
    ATKRANIMSTANDINGSTRIKE = 9,
};
enum ATTACKANIMATION : int32_t {
    ATKANIMNORMAL = 0,
    ATKANIMPROJECTILE = 1,
    ATKANIMREVERSEPROJECTILE = 2,
    ATKANIMDROP = 3,
    ATKANIMRING = 4,
    ATKANIMWAVE = 5,
    ATKANIMSCATTER = 6,
    ATKANIMSEQUENTIALPROJECTILE = 7,
    ATKANIMMETEOR = 8,
    ATKANIMDRIVEBY = 9,
    ATKANIMNULL = 10,
    ATKANIMSCREENCENTER = 11,
};
enum ATTACKTAGCONDITIONENUM : int32_t {
    ATKTAGONUSE = 1,
    ATKTAGONHIT = 2,
    ATKTAGONMISS = 3,
    ATKTAGONKILL = 4,
};
enum TRANSMOGSTATSRULE : int32_t {
    TRANSMOGKEEPCURRENT = 0,
    TRANSMOGUSENEWMAX = 1,
    TRANSMOGKEEPCURRENTPERCENT = 2,
    TRANSMOGKEEPCURRENTCROPMAX = 3,
};
enum COUNTERPROKEENUM : int32_t {
    PROVOKEDEFAULT = 0,
    PROVOKEALWAYS = 1,
    PROVOKENEVER = 2,
    PROVOKEHIT = 3,
    PROVOKEFAIL = 4,
    PROVOKEMISS = 5,
    PROVOKEDIDNTHIT = 6,
    PROVOKEDIDNTFAIL = 7,
    PROVOKEDIDNTMISS = 8,
    PROVOKELAST = 8,
};

struct ATTACKDATATAG {
    int32_t TAG = 0;
    ATTACKTAGCONDITIONENUM CONDITION{};
    int32_t TAGCHECK = 0;
};
struct ATTACKDATAITEM {
    int32_t ID = 0;
    int32_t NUMBER = 0;
};
// COMP: the kind of comparison in the low 4 bits (0 none, 3 fails below
// VALUE, 5 fails above it, ...), option bits above; battle evaluates it.
struct ATTACKELEMENTCONDITION {
    int32_t COMP = 0;
    float VALUE = 0.0f;
};
struct ATTACKDATACHAIN {
    int32_t ATK_ID = 0, RATE = 0, MODE = 0, VAL1 = 0, VAL2 = 0;
    int32_t MUST_KNOW = NO, NO_DELAY = NO, NONBLOCKING = NO, DONT_RETARGET = NO,
            INVERT_CONDITION = NO;
};
struct TRANSMOGDATA {
    int32_t ENEMY = 0;  // -1 none
    TRANSMOGSTATSRULE HP_RULE{};
    TRANSMOGSTATSRULE OTHER_STATS_RULE{};
    int32_t REWARDS_RULE = 0;
};

// An attack definition, converted from its joined record (attacks.h). A new
// one is all zeros and empty strings.
struct ATTACKDATA {
    int32_t ID = 0;
    std::string NAME, DESCRIPTION;
    int32_t PICTURE = 0, PAL = 0;
    int32_t OVERRIDE_WEP_PIC = NO, WEP_PICTURE = 0, WEP_PAL = 0;
    std::array<XYPAIR, 2> WEP_HANDLE;
    int32_t ANIM_PATTERN = 0, TARG_CLASS = 0, TARG_SET = 0, DAMAGE_MATH = 0, AIM_MATH = 0;
    int32_t BASE_ATK_STAT = 0, BASE_DEF_STAT = 0;
    int32_t MP_COST = 0, HP_COST = 0, MONEY_COST = 0, EXTRA_DAMAGE = 0;
    ATTACKERANIMATION ATTACKER_ANIM{};
    ATTACKANIMATION ATTACK_ANIM{};
    int32_t ATTACK_DELAY = 0, TURN_DELAY = 0, DRAMATIC_PAUSE = 0;
    int32_t HITS = 0, TARG_STAT = 0, PREFER_TARG = 0, PREFER_TARG_STAT = 0;
    int32_t CAPTION_TIME = 0;
    std::string CAPTION;
    int32_t CAPTION_DELAY = 0;
    std::array<ATTACKDATATAG, 2> TAGSET{};
    std::array<ATTACKDATAITEM, 3> ITEM{};
    std::array<ATTACKELEMENTCONDITION, MAX_ELEMENTS> ELEMENTAL_FAIL_CONDS{};
    int32_t SOUND_EFFECT = 0;
    ATTACKDATACHAIN CHAIN, ELSECHAIN, INSTEAD;
    int32_t LEARN_SOUND_EFFECT = 0;
    TRANSMOGDATA TRANSMOG;
    int32_t BASE_ACC_STAT = 0, BASE_DOG_STAT = 0;
    float ACC_MULT = 0.0f, DOG_MULT = 0.0f, ATK_MULT = 0.0f, DEF_MULT = 0.0f, AIM_EXTRA = 0.0f;
    int32_t RANDOMIZATION = 0;
    float ABSORB_RATE = 0.0f;
    int32_t DAMAGE_COLOR = 0;
    int32_t CURE_INSTEAD_OF_HARM = NO, DIVIDE_SPREAD_DAMAGE = NO, ABSORB_DAMAGE = NO,
            UNREVERSABLE_PICTURE = NO, CAN_STEAL_ITEM = NO;
    std::array<int32_t, MAX_ELEMENTS> ELEMENTAL_DAMAGE{};
    std::array<int32_t, 8> CANNOT_TARGET_ENEMY_SLOT{};
    std::array<int32_t, 4> CANNOT_TARGET_HERO_SLOT{};
    int32_t IGNORE_EXTRA_HITS = NO, ERASE_REWARDS = NO, SHOW_DAMAGE_WITHOUT_INFLICTING = NO,
            STORE_TARG = NO, DELETE_STORED_TARGS = NO, AUTOMATIC_TARG = NO, SHOW_NAME = NO,
            DO_NOT_DISPLAY_DAMAGE = NO, RESET_TARG_STAT_BEFORE_HIT = NO,
            ALLOW_CURE_TO_EXCEED_MAXIMUM = NO, USEABLE_OUTSIDE_BATTLE = NO,
            OBSOLETE_DAMAGE_MP = NO, DO_NOT_RANDOMIZE = NO, DAMAGE_CAN_BE_ZERO = NO,
            FORCE_RUN = NO;
    int32_t FORCE_VICTORY = NO, FORCE_BATTLE_EXIT = NO;
    int32_t MUTABLE = NO;
    int32_t FAIL_IF_TARG_POISON = NO, FAIL_IF_TARG_REGEN = NO, FAIL_IF_TARG_STUN = NO,
            FAIL_IF_TARG_MUTE = NO;
    int32_t PERCENT_DAMAGE_NOT_SET = NO, CHECK_COSTS_AS_WEAPON = NO, NO_CHAIN_ON_FAILURE = NO;
    int32_t RESET_POISON = NO, RESET_REGEN = NO, RESET_STUN = NO, RESET_MUTE = NO;
    int32_t CANCEL_TARGETS_ATTACK = NO, NOT_CANCELLABLE_BY_ATTACKS = NO, NO_SPAWN_ON_ATTACK = NO,
            NO_SPAWN_ON_KILL = NO, CHECK_COSTS_AS_ITEM = NO, RECHECK_COSTS_AFTER_DELAY = NO,
            TARG_DOES_NOT_FLINCH = NO, DO_NOT_EXCEED_TARG_STAT = NO, NONBLOCKING = NO;
    COUNTERPROKEENUM COUNTERATTACK_PROVOKE{};
    int32_t NEVER_TRIGGER_ELEMENTAL_COUNTERATTACKS = NO, POISON_IS_NEGATIVE_REGEN = NO;
};

// An item and its chance (in percent) as an enemy drops it or has it stolen.
struct ITEMCHANCE {
    int32_t ITEM = 0, ITEM_RATE = 0, RARE_ITEM = 0, RARE_ITEM_RATE = 0;
};
struct ENEMYSTEALDEF : ITEMCHANCE {
    int32_t THIEVABILITY = 0;
};
struct ENEMYREWARDDEF : ITEMCHANCE {
    int32_t GOLD = 0, EXPER = 0;
};
// Enemies spawned (enemy + 1; 0 none).
struct ENEMYSPAWNDEF {
    int32_t HOW_MANY = 1;
    int32_t ON_DEATH = 0, NON_ELEMENTAL_DEATH = 0, WHEN_ALONE = 0, NON_ELEMENTAL_HIT = 0;
    std::array<int32_t, MAX_ELEMENTS> ELEMENTAL_HIT{};
    int32_t ALL_ELEMENTS_ON_HIT = NO;
};

// An enemy definition (enemies.h). Attack references are attack + 1.
struct ENEMYDEF {
    std::string NAME;
    ENEMYSTEALDEF STEAL;
    ENEMYREWARDDEF REWARD;
    int32_t DISSOLVE = 0, DISSOLVE_LENGTH = 0, DISSOLVE_IN = 0, DISSOLVE_IN_LENGTH = 0;
    int32_t DEATH_SOUND = 0;
    XYPAIR CURSOR_OFFSET;
    int32_t PIC = 0, PAL = -1, SIZE = 0;
    STATS STAT;
    std::array<float, MAX_ELEMENTS> ELEMENTALS;  // 1.0 each
    ENEMYSPAWNDEF SPAWN;
    std::array<int32_t, 5> REGULAR_AI{}, DESPERATION_AI{}, ALONE_AI{};
    std::array<int32_t, MAX_ELEMENTS> ELEM_COUNTER_ATTACK{};
    int32_t NON_ELEM_COUNTER_ATTACK = 0;
    std::array<int32_t, STAT_COUNT> STAT_COUNTER_ATTACK{};
    int32_t BEQUEST_ATTACK = 0;
    int32_t HARMED_BY_CURE = NO, MP_IDIOT = NO, IS_BOSS = NO, UNESCAPABLE = NO,
            DIE_WITHOUT_BOSS = NO, FLEE_INSTEAD_OF_DIE = NO, ENEMY_UNTARGETABLE = NO,
            HERO_UNTARGETABLE = NO, DEATH_UNNEEDED = NO, NEVER_FLINCH = NO,
            IGNORE_FOR_ALONE = NO;

    ENEMYDEF();
};

// One fighter's place in a battle formation or a hero formation.
struct FORMATIONSLOT {
    int32_t ID = -1;  // enemy (or hero slot); -1 empty
    XYPAIR POS;
};

// A battle formation: up to eight enemies on a backdrop, with music.
struct FORMATION {
    std::array<FORMATIONSLOT, 8> SLOTS;
    int32_t MUSIC = -1;
    int32_t BACKGROUND = 0;
    int32_t BACKGROUND_FRAMES = 1;
    int32_t BACKGROUND_TICKS = 0;
    int32_t VICTORY_TAG = 0;
    int32_t DEATH_ACTION = 0;
    int32_t HERO_FORM = 0;
};

// The formations a random battle of set 1..255 picks from (-1 empty).
struct FORMATIONSET {
    int32_t FREQUENCY = 0;
    std::array<int32_t, 20> FORMATIONS;
    int32_t TAG = 0;

    FORMATIONSET() { FORMATIONS.fill(-1); }
};

// Where the four heroes stand on the battlefield (pixels), per hero formation.
struct HEROFORMATION {
    std::array<FORMATIONSLOT, 4> SLOTS;
};

// A vehicle (vehicles.h); flags YES/NO, behaviour in map mode.
struct VEHICLEDATA {
    std::string NAME;
    int32_t SPEED = 0, RANDOM_BATTLES = 0, USE_BUTTON = 0, MENU_BUTTON = 0, RIDING_TAG = 0,
            ON_MOUNT = 0, ON_DISMOUNT = 0, OVERRIDE_WALLS = 0, BLOCKED_BY = 0, MOUNT_FROM = 0,
            DISMOUNT_TO = 0, ELEVATION = 0;
    int32_t PASS_WALLS = NO, PASS_NPCS = NO, ENABLE_NPC_ACTIVATION = NO, ENABLE_DOOR_USE = NO,
            DO_NOT_HIDE_LEADER = NO, DO_NOT_HIDE_PARTY = NO, DISMOUNT_AHEAD = NO,
            PASS_WALLS_WHILE_DISMOUNTING = NO, DISABLE_FLYING_SHADOW = NO, IGNORE_HARMTILES = NO;
};

// An engine version node read back (gamedata/general_reld.h): who wrote a
// document. The default record says nothing was recorded.
struct ENGINEVERSION {
    bool RECORDED = false;  // the node existed
    std::string NAME;       // the node's value, the engine's name
    std::string LONG_VERSION;
    std::string BRANCH_NAME;
    int32_t REVISION = 0;
    int32_t BRANCH_REVISION = 0;
};

// The game's packaging and author information from "distrib.reld".
struct DISTRIBSTATE {
    std::string PKGNAME;
    std::string GAMENAME;
    std::string AUTHOR;
    std::string EMAIL;
    std::string WEBSITE;
    std::string DESCRIPTION;
    std::string MORE_DESCRIPTION;
    std::string LICENSE;
    std::string COPYRIGHT_YEAR;
};

// ---- Map objects: NPCs, doors and door links, inventory slots -------------------
// Their lumps and documents are read and written by gamedata/npcs.h,
// gamedata/doors.h and gamedata/oldsave.h. Map positions of NPCs are pixels
// (a tile is 20), doors are in tiles.

struct Slice;

// How an NPC counts for the pathfinding of others.
enum PATHFINDINGOBSTRUCTIONMODE : int32_t {
    OBMODEDEFAULT = 0,
    OBMODENPCSOBSTRUCT = 1,
    OBMODENPCSIGNORED = 2,
};

// One NPC definition of a map's "n" lump. The fields are numbered 0-18 in
// declaration order (GETNPCD / SETNPCD, and the words of the lump).
struct NPCTYPE {
    int32_t PICTURE = 0;        // walkabout sprite set
    int32_t PALETTE = -1;       // -1: the sprite's default palette
    int32_t MOVETYPE = 0;       // 0 (stand still) to 15
    int32_t SPEED = 4;          // pixels a tick; the lump stores 10 as 3
    int32_t TEXTBOX = 0;
    int32_t FACETYPE = 0;
    int32_t ITEM = 0;
    int32_t PUSHTYPE = 0;
    int32_t ACTIVATION = 0;
    int32_t TAG1 = 0;
    int32_t TAG2 = 0;
    int32_t USETAG = 0;
    int32_t SCRIPT = 0;
    int32_t SCRIPTARG = 0;
    int32_t VEHICLE = 0;
    int32_t DEFAULTZONE = 0;      // 0: the map's default, below 0: none
    int32_t DEFAULTWALLZONE = 0;  // 0: the map's default, below 0: none
    int32_t IGNORE_PASSMAP = 0;
    int32_t PATHFINDING_OBSTRUCTION_MODE = OBMODEDEFAULT;
};

enum class NPCOVERRIDEMOVE : int32_t { NONE = 0, NPC = 1, POS = 2 };

// A scripted movement that overrides an NPC's own.
struct PATHFINDEROVERRIDE {
    NPCOVERRIDEMOVE OVERRIDE = NPCOVERRIDEMOVE::NONE;
    int32_t COOLDOWN = 0;
    XYPAIR DEST_POS;
    int32_t DEST_NPC = 0;
    int32_t STOP_WHEN_NPC_REACHED = NO;
    int32_t STOP_AFTER_STILLTICKS = 0;
};

// One of the 300 NPC slots of a map. ID 0 is an empty slot; n > 0 an
// instance of definition n - 1; -n the same, hidden. The instance owns SL
// and CURZONES, which CLEANNPCINST frees: a copy shares them, so only one of
// the two may be cleaned.
struct NPCINST {
    Slice* SL = nullptr;
    int32_t X = 0, Y = 0;
    int32_t Z = 0;
    int32_t ID = 0;
    int32_t XGO = 0, YGO = 0;
    int32_t DIR = 0;  // 0 up, 1 right, 2 down, 3 left
    int32_t FRAME = 0;
    int32_t EXTRA[3] = {};
    int32_t IGNORE_WALLS = NO;
    int32_t NOT_OBSTRUCTION = NO;
    int32_t SUSPEND_USE = NO;
    int32_t SUSPEND_AI = NO;
    int32_t* CURZONES = nullptr;  // an integer vector (foundation/vector.h), or null
    int32_t STILLTICKS = 0;
    PATHFINDEROVERRIDE PATHOVER;
    int32_t FOLLOW_WALLS_WAITING = 0;

    XYPAIR POS() const { return {X, Y}; }
    XYPAIR XYGO() const { return {XGO, YGO}; }
};

constexpr int32_t MAX_NPC_INSTANCES = 300;
constexpr int32_t MAX_DOORS = 100;
constexpr int32_t MAX_DOORLINKS = 200;

// A door of a map, in tiles.
struct DOOR {
    XYPAIR POS;
    int32_t EXISTS = NO;
};

// SOURCE -1 marks an unused link.
struct DOORLINK {
    int32_t SOURCE = -1;  // door on this map
    int32_t DEST = 0;    // door on DEST_MAP
    int32_t DEST_MAP = 0;
    int32_t TAG1 = 0;
    int32_t TAG2 = 0;
};

// One inventory slot; a slot whose USED is NO is empty, whatever the rest says.
struct INVENTSLOT {
    int32_t USED = NO;
    int32_t ID = 0;
    int32_t NUM = 0;
    std::string TEXT;  // the caption shown for the slot
    int32_t SORTORDER = 0;
};

constexpr int32_t INVENTORY_SLOTS = 600;
