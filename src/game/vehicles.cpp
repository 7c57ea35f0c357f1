#include "game/vehicles.h"

#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "graphics/tilemap.h"

namespace mapmode {

bool VEHPASS(int32_t rule, int32_t tile, int32_t deflt) {
    const bool a = (tile & 16) != 0, b = (tile & 32) != 0;
    switch (rule) {
        case 1: return a;
        case 2: return b;
        case 3: return a && b;
        case 4: return a || b;
        case 5: return !a;
        case 6: return !b;
        case 7: return !a && !b;
        case 8: return true;
        default: return deflt != 0;
    }
}

}  // namespace mapmode

bool HERO_SHOULD_IGNORE_WALLS(int32_t rank) {
    if (GAM.WALK_THROUGH_WALLS != NO) return true;
    if (VSTATE.ACTIVE == NO) return false;
    if (VSTATE.DAT.PASS_WALLS != NO) return true;
    const int32_t wallbyte = READBLOCK(PASS, HEROTX(rank), HEROTY(rank), READBLOCK_NO_DEFAULT);
    return mapmode::VEHPASS(VSTATE.DAT.OVERRIDE_WALLS, wallbyte, NO);
}

bool WANT_TO_CHECK_FOR_WALLS(int32_t rank) {
    const HEROWALKABOUT& w = HEROW[rank & 3];
    return (MOVDIVIS(w.XGO) || MOVDIVIS(w.YGO)) && !HERO_SHOULD_IGNORE_WALLS(rank);
}

bool VEHICLE_IS_ANIMATING() {
    return VSTATE.MOUNTING != NO || VSTATE.RISING != NO || VSTATE.FALLING != NO ||
           VSTATE.INIT_DISMOUNT != NO || VSTATE.AHEAD != NO || VSTATE.TRIGGER_CLEANUP != NO;
}
