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
