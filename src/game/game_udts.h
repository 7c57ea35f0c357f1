// The play state: everything a play-through changes and a save game stores.
// One instance of each record, owned by map mode for the whole run; a new or
// loaded game resets them in place, and every map-mode and menu module reads
// and writes them directly. Main thread only.
//
// Fields are zero, NO or empty after construction unless a comment says
// otherwise. Requests in GAM.WANT hold a number plus one (0 = none), except
// BOX, which holds the text box number itself.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "gamedata/udts.h"
#include "gamedata/uiseams.h"
#include "gamedata/zonemap.h"
#include "graphics/tilemap.h"
#include "script/plotdata.h"
#include "script/scriptlog.h"
#include "ui/menus.h"

struct Slice;

// ---- Records -------------------------------------------------------------------------------

struct MAPMODESTATE {
    int32_t ID = 0;        // the current map
    int32_t LASTMAP = 0;   // map whose state was loaded last; resets make it -1 (none)
    int32_t SAME = NO;     // the map being entered is the one the party is on
    std::string NAME;
    std::array<::DOOR, MAX_DOORS> DOOR;
};

struct SCRIPTWANTSIGNALS {
    int32_t BOX = 0;  // text box number (not plus one)
    int32_t DOOR = 0;
    int32_t DOOR_FADESCREEN = NO;
    int32_t BATTLE = 0;
    int32_t TELEPORT = NO;
    int32_t USENPC = 0;
    std::string RUNGAME;  // path of a game to run next
    int32_t LOADGAME = 0;
    std::string LOADGAME_PREFIX;
    int32_t RESETGAME = NO;
    int32_t DONT_QUIT_TO_LOADMENU = NO;
    // For the next new-game or load-game script; emptied once passed.
    std::vector<int32_t> SCRIPT_ARGS;
};

struct VIRTUALGAMEPADSTATE {
    int32_t IN_BATTLE = NO;
    int32_t SCRIPT_HIDE_VIRTUAL_GAMEPAD = NO;
    int32_t SCRIPT_SHOW_VIRTUAL_GAMEPAD = NO;
    int32_t SCRIPT_WANTS_KEYS = 0;  // a countdown in ticks
    int32_t BEING_SHOWN = NO;
};

enum HEROPATHINGMODE : int32_t { HEROPATHINGMODE_NONE = 0, HEROPATHINGMODE_NPC = 1, HEROPATHINGMODE_POS = 2 };

// One caterpillar rank's walk to a place.
struct HEROPATHING {
    int32_t MODE = HEROPATHINGMODE_NONE;
    XYPAIR DEST_POS;       // tile
    int32_t DEST_NPC = 0;  // NPC instance
    int32_t ON_MAP = 0;    // -1 after a cancel
    int32_t STOP_AFTER_STILLTICKS = 0;
    int32_t STOP_WHEN_NPC_REACHED = NO;
    int32_t BY_USER = NO;
    int32_t QUEUED_MENU = NO;
    Slice* DEST_DISPLAY_SL = nullptr;  // the tree owns it
};

struct EQUIPSLOT {
    int32_t ID = -1;  // item number, -1 nothing
};

struct HEROSTATS {
    STATS BASE, CUR, MAX;
};

// One party slot; ID -1 is an empty slot.
struct HEROSTATE {
    int32_t ID = -1;
    std::string NAME;
    int32_t LOCKED = NO;
    HEROSTATS STAT;
    int32_t SPELLS[4][24] = {};  // attack + 1, 0 empty
    int32_t LEVELMP[8] = {};
    std::array<EQUIPSLOT, 5> EQUIP;  // 0 weapon, 1..4 armour
    int32_t LEV = 0;
    int32_t LEV_GAIN = 0;
    int32_t LEARNMASK[6] = {};  // 96 bits, 16 a word
    int32_t EXP_CUR = 0;
    int32_t EXP_NEXT = 0;
    int32_t WEP_PIC = 0, WEP_PAL = 0;
    int32_t BATTLE_PIC = 0, BATTLE_PAL = 0;
    double EXP_MULT = 0;
    int32_t DEF_WEP = 0;  // item + 1
    int32_t PIC = 0, PAL = 0;
    int32_t PORTRAIT_PIC = 0, PORTRAIT_PAL = 0;
    int32_t RENAME_ON_STATUS = NO;
    float ELEMENTALS[MAX_ELEMENTS] = {};
    XYPAIR HAND_POS[2];
    int32_t HAND_POS_OVERRIDDEN = NO;
};

constexpr int32_t PARTY_SLOTS = 41;  // 0..3 active, 4..40 reserve

// The stock a shop slot was counted from.
struct ORIGINALSTOCK {
    int32_t THINGTYPE = -1;  // 0 item, 1 hero, -1 nothing recorded
    int32_t THINGID = 0;
    int32_t STOCK = 0;
};

struct GAMESTATE {
    MAPMODESTATE MAP;
    int32_t WONBATTLE = NO;
    int32_t REMEMBERMUSIC = 0;  // resets make it -1 (none)
    int32_t MUSIC_CHANGE_DELAY = 0;
    int32_t DELAYED_MUSIC = 0;
    int32_t RANDOM_BATTLE_COUNTDOWN = 0;
    // [shop][slot], shops 0..gen 97 and slots 0..49, sized by a reset.
    std::vector<std::array<int32_t, 50>> STOCK;
    std::vector<std::array<ORIGINALSTOCK, 50>> ORIGINAL_STOCK;
    int32_t WALK_THROUGH_WALLS = NO;
    int32_t MOUSE_ENABLED = NO;
    std::array<HEROSTATE, PARTY_SLOTS> HERO;
    int32_t DEBUG_NPC_INFO = 0, DEBUG_TEXTBOX_INFO = 0, DEBUG_CAMERA_PAN = 0, DEBUG_SCRIPTS = 0,
            DEBUG_SHOWTAGS = 0;
    int32_t PAUSED = NO;
    int32_t AUTORUNGAME = NO;
    int32_t RETURN_TO_BROWSER = NO;
    int32_t INGAME = NO;
    int32_t STARTED_BY_RUN_GAME = NO;
    int32_t SHARED_FULLSCREEN_SETTING = NO;
    std::string FULLSCREEN_CONFIG_FILE;
    int32_t NEED_FADE_IN = NO, FADE_IN_DELAY = 0, FADE_IN_SCRIPT_OVERRIDABLE = NO;
    int32_t CURRENT_MASTER_PALETTE = -1;  // -1 before a game is loaded
    std::string SHOWTEXT;
    int32_t SHOWTEXT_TICKS = 0;
    std::string SHOWSTRING;
    int32_t GETINPUTTEXT_ENABLED = NO;
    double TIMER_OFFSET = 0;
    // The interpreter's trigger-log state, which is the one SCRIPT_LOG.
    SCRIPTLOGGINGSTATE& SCRIPT_LOG = ::SCRIPT_LOG;
    SCRIPTWANTSIGNALS WANT;
    int32_t QUIT = NO;
    VIRTUALGAMEPADSTATE PAD;
    std::array<int32_t, MAX_ELEMENTS> NON_ELEMENTAL_ELEMENTS{};
    std::array<HEROPATHING, 4> HERO_PATHING;
    std::array<int32_t, 4> STILLTICKS{};  // per caterpillar rank: ticks without a change of position

    GAMESTATE() = default;
    GAMESTATE(const GAMESTATE&) = delete;
    GAMESTATE& operator=(const GAMESTATE&) = delete;
};

// One caterpillar rank's walker on the map.
struct HEROWALKABOUT {
    Slice* SL = nullptr;  // the slice tree owns it
    int32_t XGO = 0, YGO = 0;  // positive XGO moves left, positive YGO up
    int32_t WTOG = 0;
    int32_t SPEED = 0;
    std::vector<int32_t> CURZONES;  // sorted
    XYPAIR XYGO() const { return {XGO, YGO}; }
};

struct CATERPILLARHISTORY {
    int32_t X = 0, Y = 0, Z = 0, D = 0;
    XYPAIR POS() const { return {X, Y}; }
};

enum TIMERCONTEXTENUM : int32_t { TIMER_NORMAL = 0, TIMER_BATTLE = 1, TIMER_BLOCKINGMENUS = 2 };

// PLOTTIMER FLAGS: 1 running out ends a battle, 2 counts in battles, 4 counts
// behind menus that block gameplay. PLOTSTRING, PLOTTIMER, PLOTSTR and TIMERS
// are the interpreter floor's (script/plotdata.h), where the debugger reads them.

// The open text box.
struct TEXTBOXSTATE {
    int32_t ID = -1;
    TEXTBOX BOX;
    int32_t SHOWING = NO;
    int32_t FULLY_SHOWN = NO;
    MENUSTATE CHOICESTATE;
    int32_t REMEMBER_MUSIC = 0;
    int32_t SHOW_LINES = 0;
    int32_t SAYER = -1;
    int32_t OLD_DIR = 0;
    Slice* SL = nullptr;  // owned: deleted with the record

    TEXTBOXSTATE() = default;
    TEXTBOXSTATE(const TEXTBOXSTATE&) = delete;
    TEXTBOXSTATE& operator=(const TEXTBOXSTATE&) = delete;
    ~TEXTBOXSTATE();
};

// The vehicle in use; reset by destroying and constructing it again.
struct VEHICLESTATE {
    int32_t ACTIVE = NO;
    int32_t ID = -1;
    VEHICLEDATA DAT;
    int32_t NPC = 0;
    int32_t OLD_SPEED = 0;
    int32_t MOUNTING = NO, RISING = NO, FALLING = NO, INIT_DISMOUNT = NO, TRIGGER_CLEANUP = NO,
            AHEAD = NO;
};

// ---- The globals ---------------------------------------------------------------------------

constexpr int32_t TAG_WORDS = 1001;  // bits 0..16015
constexpr int32_t CATS_ENTRIES = 61;
constexpr int32_t MAP_LAYERS = 16;

extern GAMESTATE GAM;
extern std::array<int32_t, TAG_WORDS> TAG;
extern std::array<int32_t, TAG_WORDS> ONETIME;
extern std::array<HEROWALKABOUT, 4> HEROW;
extern std::array<CATERPILLARHISTORY, CATS_ENTRIES> CATS;
extern std::array<NPCINST, MAX_NPC_INSTANCES> NPC;
extern std::vector<NPCTYPE> NPCS;       // 0..0 until a map's definitions load
extern std::vector<int32_t> GMAP;       // sized per game to the map record
extern std::vector<TILEMAP> MAPTILES;   // 0..0 until a map loads
extern TILEMAP PASS, FOEMAP;
extern ZONEMAP ZMAP;
extern XYPAIR MAPSIZETILES;
extern std::array<TILESETDATA*, MAP_LAYERS> TILESETS;
extern int32_t MAPX, MAPY;
extern int32_t GOLD;
extern std::array<INVENTSLOT, INVENTORY_SLOTS> INVENTORY;
extern TEXTBOXSTATE TXT;
extern VEHICLESTATE VSTATE;
extern int32_t LASTSAVESLOT;
extern int32_t LASTFORMATION;

// The open game menus, bottom first; TOPMENU (-1 none) indexes the top one,
// and MSTATES runs parallel to MENUS.
extern std::vector<std::unique_ptr<MENUDEF>> MENUS;
extern std::vector<MENUSTATE> MSTATES;
extern int32_t TOPMENU;
extern MENUSET MENU_SET;
extern std::vector<int32_t> REMEMBERED_MENU_PTS;  // per menu id, 0..genLastMenu

// Process-wide flags of the tick.
extern bool FATAL;       // the party has died
extern bool CHECKFATAL;  // a death test is wanted this tick
extern int32_t PRESENTSONG;  // -1 none
