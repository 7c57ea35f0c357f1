// The NPC reference, creation and property commands.
#include "scriptcommands/scriptcommands_npcs.h"

#include <cstdint>
#include <cstdlib>
#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/collision.h"
#include "game/game_maps.h"
#include "game/game_udts.h"
#include "game/npcmove.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/npcs.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_herowalking.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// Runs script commands that take their arguments from RETVALS, work on the NPC instances or the
// NPCS definitions, and answer through SCRIPTRET. An instance is reached either through GETNPCREF,
// which is silent on a miss, or through valid_npc, which reports at level 5. Several handlers
// return early on bad input and then leave SCRIPTRET as it stood before they ran. NPCS_COMMANDS
// ties the handlers to their command numbers, and register_npcs_commands passes that table on.
constexpr int32_t TILE = 20;
// Highest field number that readnpc and alternpc accept; definition_field turns down others before
// GETNPCD or SETNPCD is reached.
constexpr int32_t LAST_NPC_FIELD = 18;
constexpr int32_t NPC_FIELD_PICTURE = 0, NPC_FIELD_PALETTE = 1;
// The general data word of the last walkabout sprite set.
constexpr int32_t GEN_LAST_WALKABOUT_SET = 30;

int32_t last_definition() {
    return static_cast<int32_t>(NPCS.size()) - 1;
}

bool is_definition(int32_t id) {
    // With NPCS empty the last definition is -1, so no id passes.
    return id >= 0 && id <= last_definition();
}

// Shared by the three suspend and resume pairs below. It changes a single bit, so suspending NPC
// movement leaves obstruction and NPC walls as they were.
void set_suspend_bit(int32_t bit, int32_t value) {
    SETBIT(GEN, genSuspendBits, bit, value);
}

void cmd_suspendnpcs(int32_t) {
    set_suspend_bit(suspendNpcs, YES);
}

void cmd_resumenpcs(int32_t) {
    set_suspend_bit(suspendNpcs, NO);
}

void cmd_suspendobstruction(int32_t) {
    set_suspend_bit(suspendObstruction, YES);
}

void cmd_resumeobstruction(int32_t) {
    set_suspend_bit(suspendObstruction, NO);
}

void cmd_suspendnpcwalls(int32_t) {
    set_suspend_bit(suspendNpcWalls, YES);
}

void cmd_resumenpcwalls(int32_t) {
    set_suspend_bit(suspendNpcWalls, NO);
}

void cmd_npcreference(int32_t) {
    const int32_t id = RETVALS[0];
    if (!is_definition(id)) return;
    const bool include_hidden = GET_OPTIONAL_ARG(2, 0) != 0;
    int32_t copies = 0;
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        // Hidden instances have a negative ID; when the third argument asks for them, the absolute
        // value makes them match and count towards the copy number.
        const int32_t npc_id = include_hidden ? std::abs(NPC[i].ID) : NPC[i].ID;
        if (npc_id - 1 != id) continue;
        // Copies count from 0 in slot order. Asking for copy 2 when only two match runs off the
        // end of the loop and leaves SCRIPTRET alone.
        if (copies == RETVALS[1]) {
            SCRIPTRET = NPC_HANDLE(i);
            return;
        }
        copies++;
    }
}

void cmd_npcatspot(int32_t) {
    const XYPAIR tile{RETVALS[0], RETVALS[1]};
    const int32_t copy = RETVALS[2];
    // A copy of -1 asks how many NPCs stand on the tile instead of for a reference to one;
    // anything lower does nothing.
    if (copy == -1) {
        SCRIPTRET = COUNT_NPCS_AT_SPOT(tile);
    } else if (copy >= 0) {
        const int32_t found = NPC_AT_SPOT(tile, copy);
        if (found >= 0) SCRIPTRET = NPC_HANDLE(found);
    }
}

void cmd_npcatpixel(int32_t) {
    const int64_t x = RETVALS[0], y = RETVALS[1];
    const int32_t copy = RETVALS[2];
    int32_t found = 0;
    for (int32_t i = 0; i < MAX_NPC_INSTANCES; i++) {
        const NPCINST& npc = NPC[i];
        if (npc.ID <= 0) continue;
        // Each NPC covers a half-open square of 20 by 20 pixels: one at X 40 is hit by pixels 40
        // to 59 but not 60. The sums are made in 64 bits so that an X near the top of the range
        // cannot overflow.
        if (x < npc.X || x >= int64_t{npc.X} + TILE || y < npc.Y || y >= int64_t{npc.Y} + TILE) continue;
        if (found == copy) {
            SCRIPTRET = NPC_HANDLE(i);
            return;
        }
        found++;
    }
    // A copy of -1 never equals found, so the loop has run to its end and found is the total of
    // enabled NPCs under the pixel.
    if (copy == -1) SCRIPTRET = found;
}

void cmd_getnpcid(int32_t) {
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    // A disabled NPC still answers with its definition: ID -5 gives 4. A free slot gives -1.
    SCRIPTRET = i == -1 || NPC[i].ID == 0 ? -1 : std::abs(NPC[i].ID) - 1;
}

void cmd_npccopycount(int32_t) {
    const int32_t id = RETVALS[0];
    if (!is_definition(id)) return;
    // Counts directly in SCRIPTRET, so the total is right only if SCRIPTRET starts at 0. Disabled
    // copies have a negative ID and are left out.
    for (const NPCINST& npc : NPC)
        if (npc.ID - 1 == id) SCRIPTRET++;
}

void cmd_npcisdisabled(int32_t) {
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    // A reference that finds nothing, a free slot and a hidden NPC all answer 1. A definition
    // number resolves to enabled instances only, so it answers 0 as long as one exists.
    SCRIPTRET = i == -1 || NPC[i].ID <= 0 ? 1 : 0;
}

// An instance for a new NPC: a free one from the top, else the highest
// hidden one (after a warning); -1 after the failure's report.
int32_t instance_for_new_npc(int32_t id, int32_t x, int32_t y) {
    for (int32_t i = MAX_NPC_INSTANCES - 1; i >= 0; i--)
        if (NPC[i].ID == 0) return i;
    int32_t hidden = -1;
    // No ID is 0 by now, so ID < 1 picks out the disabled instances; the test of hidden in the
    // condition ends the loop at the first hit.
    for (int32_t i = MAX_NPC_INSTANCES - 1; i >= 0 && hidden == -1; i--)
        if (NPC[i].ID < 1) hidden = i;
    // Gives the position the script asked for, in pixels and before any cropping, so it can differ
    // from where the NPC ends up.
    std::string msg = "create NPC: trying to create NPC id " + std::to_string(id) + " at " +
                      std::to_string(wrap_mul(x, TILE)) + "," + std::to_string(wrap_mul(y, TILE));
    if (hidden == -1) {
        SCRIPTERR(msg + "; failed: too many NPCs exist", 5);
        return -1;
    }
    // Read here, before the caller cleans the slot, while the old ID and position are still there.
    // An ID of -5 is reported as definition 4.
    const NPCINST& old = NPC[hidden];
    SCRIPTERR(msg + "; warning: had to overwrite tag-disabled NPC id " + std::to_string(-old.ID - 1) + " at " +
                  std::to_string(old.X) + "," + std::to_string(old.Y) + ": too many NPCs exist",
              2);
    return hidden;
}

void cmd_createnpc(int32_t) {
    const int32_t id = RETVALS[0];
    if (!is_definition(id)) return;
    int32_t x = RETVALS[1], y = RETVALS[2];
    const int32_t i = instance_for_new_npc(id, x, y);
    if (i == -1) return;
    NPCINST& npc = NPC[i];
    // Comes before the assignments below because the slot may have belonged to a hidden NPC, whose
    // old state must not carry over into the new one.
    CLEANNPCINST(npc);
    npc.ID = id + 1;
    // The crop is done while x and y are still tiles; the multiplication after it turns tile 3
    // into pixel 60.
    CROPPOSITION(x, y, 1);
    npc.X = wrap_mul(x, TILE);
    npc.Y = wrap_mul(y, TILE);
    npc.DIR = SCRIPT_DIRECTION(RETVALS[3]);
    npc.SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
    auto* context = new NPCSLICECONTEXT;
    // The slice carries its slot number, so the instance can be found again from the slice alone.
    context->NPCINDEX = i;
    npc.SL->Context = context;
    SET_WALKABOUT_SPRITE(npc.SL, NPCS[id].PICTURE, NPCS[id].PALETTE);
    // Shown whatever its definition's tags say, until they are next applied.
    SET_WALKABOUT_VIS(npc.SL, YES);
    // Depends on where the NPC stands, so it follows the setting of X and Y.
    UPDATE_NPC_ZONES(i);
    SCRIPTRET = NPC_HANDLE(i);
}

void cmd_destroynpc(int32_t) {
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    // A definition number destroys just its first enabled copy, not all of them.
    if (i >= 0) CLEANNPCINST(NPC[i]);
}

void cmd_changenpcid(int32_t) {
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    const int32_t id = RETVALS[1];
    if (i == -1 || NPC[i].ID == 0 || !is_definition(id)) return;
    // Stored positive even if the NPC was disabled before; VISNPC runs last, once the new ID is in
    // place.
    NPC[i].ID = id + 1;
    SET_WALKABOUT_SPRITE(NPC[i].SL, NPCS[id].PICTURE, NPCS[id].PALETTE);
    VISNPC();
}

// The definition a readnpc or alternpc names, or -1 after a report.
int32_t definition_field(int32_t field) {
    // The field is checked before the reference, so a call with both wrong gives one report, about
    // the field.
    if (!BOUND_ARG(field, 0, LAST_NPC_FIELD, "NPCstat: constant", nullptr, 4)) return -1;
    return GET_VALID_NPC_ID(RETVALS[0], 4);
}

void cmd_readnpc(int32_t) {
    const int32_t field = RETVALS[1];
    const int32_t id = definition_field(field);
    if (id >= 0) SCRIPTRET = GETNPCD(NPCS[id], field);
}

void cmd_alternpc(int32_t) {
    const int32_t field = RETVALS[1];
    const int32_t value = RETVALS[2];
    const int32_t id = definition_field(field);
    if (id < 0) return;
    // Only a picture outside 0 to the last walkabout set is held back from the definition; a
    // palette or other field is stored as given.
    bool store = true;
    if (field == NPC_FIELD_PICTURE) {
        store = value >= 0 && value <= GEN[GEN_LAST_WALKABOUT_SET];
        if (store) CHANGE_NPC_DEF_SPRITE(id, value);
    } else if (field == NPC_FIELD_PALETTE) {
        CHANGE_NPC_DEF_PAL(id, value);
    }
    if (store) SETNPCD(NPCS[id], field, value);
    LUMP_RELOADING.NPCD.DIRTY = YES;
}

// The instance of a silent reference and an extra-data index, or null.
NPCINST* npc_with_extra(int32_t index) {
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    // The usable extra indexes are 0 to 2. A handle is accepted even when its slot is free,
    // because GETNPCREF does not look at that.
    if (i == -1 || index < 0 || index > 2) return nullptr;
    return &NPC[i];
}

void cmd_npcextra(int32_t) {
    if (NPCINST* npc = npc_with_extra(RETVALS[1])) SCRIPTRET = npc->EXTRA[RETVALS[1]];
}

void cmd_setnpcextra(int32_t) {
    if (NPCINST* npc = npc_with_extra(RETVALS[1])) npc->EXTRA[RETVALS[1]] = RETVALS[2];
}

// The instance of a reference checked at level 5, or null.
NPCINST* valid_npc() {
    const int32_t i = GET_VALID_NPC(RETVALS[0], 5);
    return i == -1 ? nullptr : &NPC[i];
}

void cmd_npcz(int32_t) {
    if (NPCINST* npc = valid_npc()) SCRIPTRET = npc->Z;
}

void cmd_setnpcz(int32_t) {
    if (NPCINST* npc = valid_npc()) npc->Z = RETVALS[1];
}

void cmd_setnpcignoreswalls(int32_t) {
    if (NPCINST* npc = valid_npc()) npc->IGNORE_WALLS = to_flag(RETVALS[1] != 0);
}

void cmd_npcignoreswalls(int32_t) {
    if (NPCINST* npc = valid_npc()) SCRIPTRET = npc->IGNORE_WALLS != NO ? 1 : 0;
}

void cmd_setnpcobstructs(int32_t) {
    // The field holds the opposite of what the script says: an argument of 0 sets NOT_OBSTRUCTION,
    // and npcobstructs turns it back when reading.
    if (NPCINST* npc = valid_npc()) npc->NOT_OBSTRUCTION = to_flag(RETVALS[1] == 0);
}

void cmd_npcobstructs(int32_t) {
    if (NPCINST* npc = valid_npc()) SCRIPTRET = npc->NOT_OBSTRUCTION == NO ? 1 : 0;
}

void cmd_setnpcusable(int32_t) {
    if (NPCINST* npc = valid_npc()) npc->SUSPEND_USE = to_flag(RETVALS[1] == 0);
}

void cmd_npcusable(int32_t) {
    if (NPCINST* npc = valid_npc()) SCRIPTRET = npc->SUSPEND_USE == NO ? 1 : 0;
}

void cmd_setnpcmoves(int32_t) {
    // An argument of 0 sets the suspension and any other value clears it; npcmoves reads it the
    // other way round.
    if (NPCINST* npc = valid_npc()) npc->SUSPEND_AI = to_flag(RETVALS[1] == 0);
}

void cmd_npcmoves(int32_t) {
    if (NPCINST* npc = valid_npc()) SCRIPTRET = npc->SUSPEND_AI == NO ? 1 : 0;
}

constexpr ScriptCommandEntry NPCS_COMMANDS[] = {
    {5, cmd_suspendnpcs},          {7, cmd_resumenpcs},          {47, cmd_suspendobstruction},
    {48, cmd_resumeobstruction},   {50, cmd_suspendnpcwalls},    {78, cmd_alternpc},
    {95, cmd_resumenpcwalls},      {120, cmd_npcreference},      {121, cmd_npcatspot},
    {122, cmd_getnpcid},           {123, cmd_npccopycount},      {124, cmd_changenpcid},
    {125, cmd_createnpc},          {126, cmd_destroynpc},        {165, cmd_npcatpixel},
    {182, cmd_readnpc},            {193, cmd_npcextra},          {194, cmd_setnpcextra},
    {472, cmd_setnpcignoreswalls}, {473, cmd_npcignoreswalls},   {474, cmd_setnpcobstructs},
    {475, cmd_npcobstructs},       {476, cmd_setnpcusable},      {477, cmd_npcusable},
    {478, cmd_setnpcmoves},        {479, cmd_npcmoves},          {548, cmd_npcz},
    {549, cmd_setnpcz},            {560, cmd_npcisdisabled},
};

}  // namespace

void register_npcs_commands() {
    REGISTER_SCRIPT_COMMANDS("npcs", NPCS_COMMANDS);
}
