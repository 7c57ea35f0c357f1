// The zones of the current map.
#include <algorithm>
#include <string>
#include <vector>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "gamedata/scripterr.h"
#include "gamedata/zonemap.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripterrors.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

namespace {

// Lets scripts test, paint and describe the zones of the current map. The bodies check their
// arguments first and then work directly on the shared ZMAP; a failed check leaves both the map
// and SCRIPTRET alone. The two commands that change zone data, writing a tile and setting an
// extra, also mark the zone map dirty in LUMP_RELOADING, which any new command that edits ZMAP has
// to do as well.
constexpr int32_t LAST_EXTRA = 2;

void cmd_readzone(int32_t) {
    if (VALID_ZONE(RETVALS[0]) && VALID_TILE_POS(RETVALS[1], RETVALS[2]))
        SCRIPTRET = CHECKZONEATTILE(ZMAP, RETVALS[0], RETVALS[1], RETVALS[2]) ? 1 : 0;
}

void cmd_writezone(int32_t) {
    const int32_t x = RETVALS[1], y = RETVALS[2];
    if (!VALID_ZONE(RETVALS[0]) || !VALID_TILE_POS(x, y)) return;
    // A refusal means the tile already lies in 15 zones. The body then leaves before the dirty
    // mark, and SCRIPTRET is not set to 1.
    if (!WRITEZONETILE(ZMAP, RETVALS[0], x, y, RETVALS[3])) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": the maximum number of zones, 15, already overlap at " +
                      std::to_string(x) + "," + std::to_string(y) + "; attempt to add another failed",
                  5);
        return;
    }
    LUMP_RELOADING.ZONEMAP.DIRTY = YES;
    SCRIPTRET = 1;
}

void cmd_zoneatspot(int32_t) {
    const int32_t x = RETVALS[0], y = RETVALS[1], count = RETVALS[2];
    if (!VALID_TILE_POS(x, y)) return;
    // A count of -1 is valid and asks for the number of zones; only lower values are errors.
    if (count < -1) {
        SCRIPTERR("zone at spot: bad 'count' argument " + std::to_string(count), 5);
        return;
    }
    std::vector<int32_t> zones;
    GETZONESATTILE(ZMAP, zones, x, y);
    // Sorting makes count pick by zone ID: for zones 9, 2 and 5, count 0 gives 2, count 2 gives 9
    // and -1 gives 3. Count 3 is past the end and leaves SCRIPTRET as it was.
    std::sort(zones.begin(), zones.end());
    if (count == -1) {
        SCRIPTRET = static_cast<int32_t>(zones.size());
    } else if (static_cast<size_t>(count) < zones.size()) {
        SCRIPTRET = zones[count];
    }
}

void cmd_zonenumtiles(int32_t) {
    if (VALID_ZONE(RETVALS[0])) SCRIPTRET = GETZONEINFO(ZMAP, RETVALS[0]).NUMTILES;
}

void cmd_getzonename(int32_t) {
    // Both checks run before either result is used, so a call with a bad string and a bad zone
    // reports both.
    const bool string_ok = VALID_PLOTSTR(RETVALS[0], 4);
    const bool zone_ok = VALID_ZONE(RETVALS[1]);
    if (string_ok && zone_ok) PLOTSTR[RETVALS[0]].S = GETZONEINFO(ZMAP, RETVALS[1]).NAME;
}

// The zone's record once the zone and the extra index passed.
ZONEINFO* zone_extra_arg() {
    if (!VALID_ZONE(RETVALS[0]) || !BOUND_ARG(RETVALS[1], 0, LAST_EXTRA, "extra data number", nullptr, 5))
        return nullptr;
    // This points at the record inside ZMAP, not at a copy, which is why cmd_setzoneextra can
    // write through it.
    return &GETZONEINFO(ZMAP, RETVALS[0]);
}

void cmd_zoneextra(int32_t) {
    if (const ZONEINFO* info = zone_extra_arg()) SCRIPTRET = info->EXTRA[RETVALS[1]];
}

void cmd_setzoneextra(int32_t) {
    ZONEINFO* info = zone_extra_arg();
    if (!info) return;
    info->EXTRA[RETVALS[1]] = RETVALS[2];
    LUMP_RELOADING.ZONEMAP.DIRTY = YES;
}

constexpr ScriptCommandEntry ZONE_COMMANDS[] = {
    {480, cmd_readzone},
    {481, cmd_writezone},
    {482, cmd_zoneatspot},
    {483, cmd_zonenumtiles},
    {487, cmd_getzonename},
    {488, cmd_zoneextra},
    {489, cmd_setzoneextra},
};

}  // namespace

void register_zone_commands() {
    REGISTER_SCRIPT_COMMANDS("zones", ZONE_COMMANDS);
}
