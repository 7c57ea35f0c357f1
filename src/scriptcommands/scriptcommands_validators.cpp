// The argument checks of the command bodies and the argument services.
#include "scriptcommands/scriptcommands_validators.h"

#include <string>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "game/game_udts.h"
#include "gamedata/doors.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/scripterr.h"
#include "gamedata/textboxes.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripterrors.h"

// Judges the arguments of script commands and supplies a few lookups that depend on the running
// command or the current map. Plain ranges go to BOUND_ARG, with limits from the constants below
// or from the game's general data; checks that look at play state, such as doors, tiles and party
// slots, word their own message and send it through report. The lookups at the end answer without
// a report of their own, apart from the map check inside GET_DOOR_ON_MAP.
int32_t BACKCOMPAT_SOUND_SLOTS[BACKCOMPAT_SOUND_SLOT_COUNT] = {};
bool BACKCOMPAT_SOUND_SLOT_MODE = false;

namespace {
constexpr int32_t LAST_HERO_PARTY_SLOT = 40;
constexpr int32_t LAST_STAT = 11;
constexpr int32_t LAST_ZONE = 10000;
constexpr int32_t LAST_SAVE_SLOT = 1000;
constexpr int32_t LAST_UI_COLOR_CODE = -54;
constexpr int32_t LAST_JOYSTICK = 15;
constexpr int32_t LAST_FORMATION_SLOT = 7;

void report(const std::string& what, int32_t errlvl) {
    // The command's name is put directly before the text, so callers start theirs with a colon and
    // a space.
    SCRIPTERR(CURRENT_COMMAND_NAME() + what, errlvl);
}
}  // namespace

bool VALID_JOYSTICK(int32_t joynum) {
    return BOUND_ARG(joynum, 0, LAST_JOYSTICK, "joystick", nullptr, 5);
}

bool VALID_ITEM_SLOT(int32_t item_slot) {
    return BOUND_ARG(item_slot, 0, LAST_INV_SLOT(), "item slot", nullptr, 4);
}

bool VALID_ITEM(int32_t itemid) {
    return BOUND_ARG(itemid, 0, GEN[genLastItem], "item ID", nullptr, 4);
}

bool VALID_HERO_CATERPILLAR_RANK(int32_t who) {
    return BOUND_ARG(who, 0, 3, "hero caterpillar party rank", nullptr, 4);
}

bool VALID_HERO_PARTY(int32_t who, int32_t minimum) {
    // Only the range is tested, so an empty slot passes; REALLY_VALID_HERO_PARTY is the check for
    // a hero being there. A caller may lower minimum to let special negative values through.
    return BOUND_ARG(who, minimum, LAST_HERO_PARTY_SLOT, "hero party slot", nullptr, 4);
}

bool VALID_STAT(int32_t statid) {
    return BOUND_ARG(statid, 0, LAST_STAT, "stat ID", nullptr, 5);
}

bool VALID_PLOTSTR(int32_t n, int32_t errlvl) {
    return BOUND_ARG(n, 0, PLOTSTR_COUNT - 1, "string ID", nullptr, errlvl);
}

bool VALID_FORMATION(int32_t form) {
    return BOUND_ARG(form, 0, GEN[genLastFormation], "formation ID", nullptr, 4);
}

bool VALID_FORMATION_SLOT(int32_t form, int32_t slot) {
    // The slot is looked at only after the formation passed, so a bad formation gives one report
    // and not two.
    return VALID_FORMATION(form) && BOUND_ARG(slot, 0, LAST_FORMATION_SLOT, "formation slot", nullptr, 4);
}

bool VALID_ZONE(int32_t id) {
    return BOUND_ARG(id, 1, LAST_ZONE, "zone ID", nullptr, 5);
}

bool VALID_MAP(int32_t map_id) {
    return BOUND_ARG(map_id, 0, GEN[genLastMap], "map number", nullptr, 5);
}

bool VALID_COLOR(int32_t index) {
    return BOUND_ARG(index, LAST_UI_COLOR_CODE, 255, "color index (0-255) or UI color constant", nullptr, 5);
}

bool REALLY_VALID_HERO_PARTY(int32_t who, int32_t maxslot, int32_t errlvl) {
    if (!BOUND_ARG(who, 0, maxslot, "hero party slot", nullptr, errlvl)) return false;
    // The comparison with PARTY_SLOTS must stay before the array access, because a caller's
    // maxslot may reach past the array. Such a slot is reported as empty.
    if (who >= PARTY_SLOTS || GAM.HERO[who].ID == -1) {
        report(": Party hero slot " + std::to_string(who) + " is empty", errlvl);
        return false;
    }
    return true;
}

bool scriptcommands::VALID_SAVE_SLOT(int32_t slot) {
    return BOUND_ARG(slot, 1, LAST_SAVE_SLOT, "save slot", nullptr, 5);
}

bool VALID_DOOR(const DOOR& thisdoor, int32_t id) {
    if (thisdoor.EXISTS != NO) return true;
    report(": invalid (non-existent) door object" + (id >= 0 ? " id " + std::to_string(id) : std::string()), 5);
    return false;
}

bool VALID_TILE_POS(int32_t x, int32_t y) {
    // Positions count from 0, so a map 64 tiles wide takes x from 0 to 63.
    if (x >= 0 && y >= 0 && x < MAPSIZETILES.W && y < MAPSIZETILES.H) return true;
    report(": invalid map position " + std::to_string(x) + "," + std::to_string(y) + " -- map is " +
               std::to_string(MAPSIZETILES.W) + "*" + std::to_string(MAPSIZETILES.H) + " tiles",
           5);
    return false;
}

bool VALID_MAP_LAYER(int32_t layer, int32_t errorlevel) {
    // The size is made signed before 1 is taken off, so a map without layers gives -1 and every
    // layer is refused.
    const int32_t last = static_cast<int32_t>(MAPTILES.size()) - 1;
    if (layer >= 0 && layer <= last) return true;
    report(": invalid map layer " + std::to_string(layer) + " -- last map layer is " + std::to_string(last),
           errorlevel);
    return false;
}

bool GET_DOOR_ON_MAP(DOOR& thisdoor, int32_t door_id, int32_t map_id) {
    // Giving the current map's own ID takes the same path as -1, so both see the doors as they
    // stand in play.
    if (map_id == -1 || map_id == GAM.MAP.ID) {
        if (door_id < 0 || door_id >= MAX_DOORS) return false;
        // The record is copied even if no door exists there, so true must be followed by
        // VALID_DOOR where a real door is needed. Changes to the copy don't reach the map.
        thisdoor = GAM.MAP.DOOR[door_id];
        return true;
    }
    return VALID_MAP(map_id) && READ_ONE_DOOR(thisdoor, map_id, door_id);
}

int32_t GET_OPTIONAL_ARG(int32_t retval_index, int32_t deflt) {
    // With no current command the count is 0 and the default is returned. Given two arguments,
    // index 1 is read from RETVALS and index 2 yields the default, not a value left there earlier.
    const int32_t argc = CURCMD ? CURCMD->ARGC : 0;
    if (retval_index < 0 || retval_index >= MAX_COMMAND_ARGS || argc < retval_index + 1) return deflt;
    return RETVALS[retval_index];
}

bool ALLOW_GMAP_IDX(int32_t gmap_idx) {
    return (gmap_idx >= 0 && gmap_idx <= 19) || gmap_idx == 32 || gmap_idx == 33 || gmap_idx == 378;
}

int32_t BACKCOMPAT_SOUND_ID(int32_t id) {
    if (!BACKCOMPAT_SOUND_SLOT_MODE) return id;
    // Slots store the effect plus one: a slot holding 13 means effect 12.
    if (id >= 0 && id < BACKCOMPAT_SOUND_SLOT_COUNT) return BACKCOMPAT_SOUND_SLOTS[id] - 1;
    return 0;
}
