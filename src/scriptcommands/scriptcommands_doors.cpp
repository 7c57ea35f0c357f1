// Doors and door links, using a door, teleporting, and vehicles. Using a
// door and teleporting change the map, which only the main loop may do: both
// leave a request in GAM.WANT and wait.
#include <string>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "gamedata/udts.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

namespace {

constexpr int32_t TILE_PIXELS = 20;

void cmd_usedoor(int32_t) {
    GAM.WANT.DOOR = RETVALS[0] + 1;
    GAM.WANT.DOOR_FADESCREEN = to_flag(GET_OPTIONAL_ARG(1, 1) != 0);
    SCRIPT_START_WAITING(0, 0);
}

// The map number and the leader's place change at once, so that the rest of
// the script step sees them; the main loop loads the map.
void cmd_teleporttomap(int32_t) {
    if (!VALID_MAP(RETVALS[0])) return;
    GAM.MAP.ID = RETVALS[0];
    // Any tile a script names; the map's loading crops the leader onto it.
    HEROX(0) = wrap_mul(RETVALS[1], TILE_PIXELS);
    HEROY(0) = wrap_mul(RETVALS[2], TILE_PIXELS);
    GAM.WANT.TELEPORT = YES;
    SCRIPT_START_WAITING(0, 0);
}

void cmd_currentmap(int32_t) {
    SCRIPTRET = GAM.MAP.ID;
}

void cmd_doorxy(int32_t cmdid) {
    SCRIPTRET = -1;
    DOOR door;
    if (!GET_DOOR_ON_MAP(door, RETVALS[0], GET_OPTIONAL_ARG(1, -1))) return;
    if (!VALID_DOOR(door, RETVALS[0])) return;
    SCRIPTRET = cmdid == 521 ? door.POS.X : door.POS.Y;
}

void cmd_doorexists(int32_t) {
    DOOR door;
    if (GET_DOOR_ON_MAP(door, RETVALS[0], GET_OPTIONAL_ARG(1, -1))) SCRIPTRET = door.EXISTS != NO ? 1 : 0;
}

void cmd_doordestination(int32_t cmdid) {
    SCRIPTRET = -1;
    const int32_t map = GET_OPTIONAL_ARG(1, -1);
    if (map != -1 && !VALID_MAP(map)) return;
    DOORLINK link;
    if (!FIND_DOORLINK(link, RETVALS[0], map)) return;
    SCRIPTRET = cmdid == 523 ? link.DEST : link.DEST_MAP;
}

void cmd_dooratspot(int32_t) {
    SCRIPTRET = FIND_DOOR(XYPAIR{RETVALS[0], RETVALS[1]});
}

void cmd_mountvehicle(int32_t) {
    const int32_t npc = GET_VALID_NPC(RETVALS[0], 5);
    if (npc >= 0) FORCEMOUNTVEHICLE(npc);
}

void cmd_dismountvehicle(int32_t) {
    FORCEDISMOUNT();
}

constexpr ScriptCommandEntry DOOR_COMMANDS[] = {
    {15, cmd_usedoor},
    {34, cmd_dismountvehicle},
    {61, cmd_teleporttomap},
    {80, cmd_currentmap},
    {521, cmd_doorxy},
    {522, cmd_doorxy},
    {523, cmd_doordestination},
    {524, cmd_doordestination},
    {525, cmd_doorexists},
    {550, cmd_dooratspot},
    {665, cmd_mountvehicle},
};

}  // namespace

void register_door_commands() {
    REGISTER_SCRIPT_COMMANDS("doors", DOOR_COMMANDS);
}
