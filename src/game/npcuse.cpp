#include "game/npcuse.h"

#include <cstdlib>
#include <string>

#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/collision.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/textbox.h"
#include "game/walkabouts.h"
#include "script/scripting.h"

namespace {

int32_t sign(int32_t v) {
    return (v > 0) - (v < 0);
}

// Walking: between tiles on exactly one axis.
bool walking(const NPCINST& npc) {
    return (npc.X % 20 != 0) != (npc.Y % 20 != 0);
}

}  // namespace


int32_t FIND_USEABLE_NPC() {
    XYPAIR ahead = HEROPOS(0);
    WRAPAHEADXY(ahead, HERODIR(0), 20, 20);
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        NPCINST& npc = NPC[i];
        if (VSTATE.ACTIVE != NO && VSTATE.NPC == i) continue;
        if (npc.ID <= 0 || npc.SUSPEND_USE != NO) continue;
        const NPCTYPE* def = npc_definition(npc, "FIND_USEABLE_NPC");
        if (!def || def->ACTIVATION == 2) continue;
        if (npc.POS() == ahead) return i;
        if (!walking(npc)) continue;
        // Position and move may each lie anywhere in the 32-bit range (a
        // save, a script): the sums are held at its ends.
        XYPAIR dest{clamp_to_int32(int64_t{npc.X} - npc.XGO), clamp_to_int32(int64_t{npc.Y} - npc.YGO)};
        CROPPOSITION(dest.X, dest.Y, 20);
        if (dest == ahead) return i;
        const XYPAIR origin{clamp_to_int32(dest.X + int64_t{20} * sign(npc.XGO)),
                            clamp_to_int32(dest.Y + int64_t{20} * sign(npc.YGO))};
        if (origin == ahead) {
            const auto turned = [](int32_t go) { return clamp_to_int32(-sign(go) * (20 - std::llabs(go))); };
            npc.XGO = turned(npc.XGO);
            npc.YGO = turned(npc.YGO);
            return i;
        }
    }
    return -1;
}

void USENPC(int32_t cause, int32_t npcnum) {
    if (npcnum < 0 || npcnum >= MAX_NPC_INSTANCES) return;
    NPCINST& npc = NPC[npcnum];
    if (npc.SUSPEND_USE != NO && cause != USE_BY_SCRIPT) return;
    // A script may name an empty slot, and a lump or save an ID beyond the
    // definitions; a hidden instance keeps its definition.
    const NPCTYPE* found = npc_definition(npc, "USENPC");
    if (!found) return;
    const NPCTYPE def = *found;  // a script or box below may reload NPCS
    if (def.ITEM != 0) {
        GETITEM(def.ITEM - 1, 1);
        EVALITEMTAGS();
    }
    TXT.OLD_DIR = -1;
    if (cause != USE_BY_SCRIPT && def.FACETYPE != 2) {
        TXT.OLD_DIR = npc.DIR;
        npc.DIR = ((HERODIR(0) + 2) % 4 + 4) % 4;
    }
    if (def.USETAG > 0) SETTAG(ONETIME, def.USETAG, YES);
    if (def.SCRIPT > 0) {
        TRIGGER_SCRIPT(def.SCRIPT, 2, true, "NPC",
                       "NPC ID " + std::to_string(std::abs(npc.ID) - 1) + " at " + std::to_string(npc.X) + "," +
                           std::to_string(npc.Y),
                       MAINFIBREGROUP, 0);
        TRIGGER_SCRIPT_ARG(0, def.SCRIPTARG, "arg");
        TRIGGER_SCRIPT_ARG(1, -1 - npcnum, "npcref");
    }
    if (def.VEHICLE != 0) TRY_MOUNT_VEHICLE(def.VEHICLE - 1, npcnum, false);
    if (def.TEXTBOX > 0) {
        TXT.SAYER = npcnum;
        LOADSAY(def.TEXTBOX);
        TAG_UPDATES(false);
    } else {
        TAG_UPDATES(true);
    }
}

