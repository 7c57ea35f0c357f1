// Map states and save slots. Scripts number save slots 1..1000, the save
// system 0..999.
#include <algorithm>
#include <string>

#include "foundation/common.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "game/savegame.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

namespace {

constexpr int32_t LAST_SCRIPT_STORE = 31;
constexpr int32_t MAP_OWN_STORE = 255;
constexpr int32_t PART_MASK = 255;
const std::string SCRIPT_STORE_PREFIX = "state";
const std::string MAP_STORE_PREFIX = "map";

bool script_store(int32_t store) {
    return store >= 0 && store <= LAST_SCRIPT_STORE;
}

void cmd_savemapstate(int32_t) {
    // Only the low eight bits of the part argument count: 257 acts as 1, and -1 selects all eight.
    const int32_t mask = RETVALS[0] & PART_MASK, store = RETVALS[1];
    // Stores 0 to 31 share the script prefix. 255 means the current map's own state, keyed by map
    // ID. Any other number matches neither branch, so the command does nothing.
    if (script_store(store)) {
        SAVEMAPSTATE_BITMASK(store, mask, SCRIPT_STORE_PREFIX);
    } else if (store == MAP_OWN_STORE) {
        SAVEMAPSTATE_BITMASK(GAM.MAP.ID, mask, MAP_STORE_PREFIX);
    }
}

// A script store never falls back: a part it does not hold stays as it is.
void cmd_loadmapstate(int32_t) {
    const int32_t mask = RETVALS[0] & PART_MASK, store = RETVALS[1];
    if (script_store(store)) {
        LOADMAPSTATE_BITMASK(store, mask, SCRIPT_STORE_PREFIX, true);
    } else if (store == MAP_OWN_STORE) {
        LOADMAPSTATE_BITMASK(GAM.MAP.ID, mask, MAP_STORE_PREFIX, false);
    }
}

void cmd_resetmapstate(int32_t) {
    LOADMAP_BITMASK(GAM.MAP.ID, RETVALS[0] & PART_MASK);
}

void cmd_deletemapstate(int32_t) {
    // Deletes only under the map prefix, so a state kept in script stores 0 to 31 is not reached
    // from here.
    DELETEMAPSTATE(GAM.MAP.ID, RETVALS[0] & PART_MASK, MAP_STORE_PREFIX);
}

bool valid_slot(int32_t slot) {
    return scriptcommands::VALID_SAVE_SLOT(slot);
}

void cmd_saveinslot(int32_t) {
    if (valid_slot(RETVALS[0])) SAVEGAME(RETVALS[0] - 1, "");
}

void cmd_lastsaveslot(int32_t) {
    SCRIPTRET = LASTSAVESLOT;
}

void cmd_saveslotused(int32_t) {
    // An invalid slot leaves SCRIPTRET as it was.
    if (valid_slot(RETVALS[0])) SCRIPTRET = SAVE_SLOT_USED(RETVALS[0] - 1, "") ? 1 : 0;
}

void cmd_deletesave(int32_t) {
    if (valid_slot(RETVALS[0])) ERASE_SAVE_SLOT(RETVALS[0] - 1);
}

void cmd_loadfromslot(int32_t) {
    const int32_t argc = COMMAND_ARGC();
    // Checked before RETVALS[0] is read. It also guarantees that the argument range copied below
    // does not end before it starts.
    if (argc < 1) {
        SCRIPTERR("load from slot: Expected save slot as argument", 5);
        return;
    }
    const int32_t slot = RETVALS[0];
    if (!valid_slot(slot) || !SAVE_SLOT_USED(slot - 1, "")) return;
    // Only a request is recorded here, and the script is then set waiting. The value is the
    // script's own number, not slot - 1 as in the direct save calls.
    GAM.WANT.LOADGAME = slot;
    // Passes on the arguments after the slot: with argc 3 these are RETVALS[1] and RETVALS[2],
    // with argc 1 none. The cap keeps the copy within MAX_COMMAND_ARGS.
    GAM.WANT.SCRIPT_ARGS.assign(RETVALS + 1, RETVALS + std::min(argc, MAX_COMMAND_ARGS));
    SCRIPT_START_WAITING(0, 0);
}

bool global_id(int32_t id) {
    return id >= 0 && id <= MAX_GLOBAL;
}

void cmd_importglobals(int32_t) {
    const int32_t slot = RETVALS[0];
    if (!valid_slot(slot)) return;
    // The -1 defaults choose the form: slot alone imports every global, one ID only reads the
    // saved value, and two IDs import that range.
    const int32_t first = GET_OPTIONAL_ARG(1, -1), last = GET_OPTIONAL_ARG(2, -1);
    if (first == -1) {
        LOADGLOBALVARS(slot - 1, 0, MAX_GLOBAL);
        return;
    }
    if (!global_id(first)) return;
    if (last == -1) {
        // Only the answer: the running game's global keeps its value.
        const int32_t kept = GLOBAL[first];
        // Loading overwrites the running global, so the old value must be held first. With 7
        // running and 42 saved, the script gets 42 and the global returns to 7.
        LOADGLOBALVARS(slot - 1, first, first);
        SCRIPTRET = GLOBAL[first];
        GLOBAL[first] = kept;
        return;
    }
    // A reversed range imports nothing. Since first has passed global_id, last >= first also rules
    // out a negative last.
    if (last >= first && last <= MAX_GLOBAL) LOADGLOBALVARS(slot - 1, first, last);
}

void cmd_exportglobals(int32_t) {
    const int32_t slot = RETVALS[0], first = RETVALS[1], last = RETVALS[2];
    if (!valid_slot(slot)) return;
    // The chain holds both ends inside 0 to MAX_GLOBAL. Unlike the import, there are no defaults:
    // all three arguments are read as given.
    if (first >= 0 && first <= last && last <= MAX_GLOBAL) SAVEGLOBALVARS(slot - 1, first, last);
}

constexpr ScriptCommandEntry MAPSTATE_COMMANDS[] = {
    {166, cmd_saveinslot},
    {167, cmd_lastsaveslot},
    {171, cmd_saveslotused},
    {172, cmd_importglobals},
    {173, cmd_exportglobals},
    {174, cmd_loadfromslot},
    {175, cmd_deletesave},
    {245, cmd_savemapstate},
    {246, cmd_loadmapstate},
    {247, cmd_resetmapstate},
    {248, cmd_deletemapstate},
};

}  // namespace

void register_mapstate_commands() {
    REGISTER_SCRIPT_COMMANDS("mapstate", MAPSTATE_COMMANDS);
}
