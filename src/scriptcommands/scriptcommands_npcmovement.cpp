// The NPC movement and position commands.
#include "scriptcommands/scriptcommands_npcmovement.h"

#include <cstdint>

#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/collision.h"
#include "game/game_udts.h"
#include "game/npcmove.h"
#include "game/walkabouts.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_herowalking.h"
#include "scriptcommands/scriptcommands_npcrefs.h"

namespace {

// Pixels per tile side. NPC positions are held in pixels, so tile commands divide or multiply by
// this: pixel 65 lies in tile 3.
constexpr int32_t TILE = 20;

// The instance a silent reference names, or null.
NPCINST* npc_ref() {
    // Takes the reference from the first argument. When nothing is found the commands using this
    // do nothing, and SCRIPTRET keeps its value.
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    return i == -1 ? nullptr : &NPC[i];
}

void cmd_walknpc(int32_t) {
    NPCINST* npc = npc_ref();
    const int32_t direction = RETVALS[1];
    // A direction outside 0 to 3 cancels the whole command, whereas cmd_setnpcdirection passes its
    // value through SCRIPT_DIRECTION.
    if (!npc || direction < 0 || direction > 3) return;
    npc->DIR = direction;
    // Sets only the distance still to go in XGO and YGO. The NPC's position does not change here.
    WALK_STEP(direction, RETVALS[2], npc->XGO, npc->YGO);
}

void cmd_setnpcdirection(int32_t) {
    if (NPCINST* npc = npc_ref()) npc->DIR = SCRIPT_DIRECTION(RETVALS[1]);
}

void cmd_npcdirection(int32_t) {
    if (NPCINST* npc = npc_ref()) SCRIPTRET = npc->DIR;
}

void cmd_setnpcframe(int32_t) {
    // Scripts count frames 0 and 1, stored as 0 and 2. An argument of 5 is held to 1 and stored as
    // 2.
    if (NPCINST* npc = npc_ref()) npc->FRAME = BOUND(RETVALS[1], 0, 1) * 2;
}

void cmd_npcframe(int32_t) {
    // Integer division undoes the doubling and also folds an odd stored frame into its pair: 2 and
    // 3 both read as 1.
    if (NPCINST* npc = npc_ref()) SCRIPTRET = npc->FRAME / 2;
}

void cmd_npcx(int32_t) {
    if (NPCINST* npc = npc_ref()) SCRIPTRET = npc->X / TILE;
}

void cmd_npcy(int32_t) {
    if (NPCINST* npc = npc_ref()) SCRIPTRET = npc->Y / TILE;
}

void cmd_npcpixelx(int32_t) {
    if (NPCINST* npc = npc_ref()) SCRIPTRET = npc->X;
}

void cmd_npcpixely(int32_t) {
    if (NPCINST* npc = npc_ref()) SCRIPTRET = npc->Y;
}

void cmd_setnpcposition(int32_t) {
    NPCINST* npc = npc_ref();
    if (!npc) return;
    int32_t x = RETVALS[1], y = RETVALS[2];
    // The arguments are tiles here, so the unit is 1 and the crop must come before the scaling.
    // cmd_putnpc takes pixels and crops with TILE.
    CROPPOSITION(x, y, 1);
    npc->X = wrap_mul(x, TILE);
    npc->Y = wrap_mul(y, TILE);
}

void cmd_putnpc(int32_t) {
    NPCINST* npc = npc_ref();
    if (!npc) return;
    int32_t x = RETVALS[1], y = RETVALS[2];
    CROPPOSITION(x, y, TILE);
    npc->X = x;
    npc->Y = y;
}

// npciswalking (177) and its opposite npcisnotwalking (117).
void cmd_npciswalking(int32_t cmdid) {
    const NPCINST* npc = npc_ref();
    if (!npc) return;
    // An NPC under a path override counts as walking even when it has no distance left to go at
    // this moment.
    const bool walking = npc->XGO != 0 || npc->YGO != 0 || npc->PATHOVER.OVERRIDE != NPCOVERRIDEMOVE::NONE;
    // One comparison serves both commands. For a walking NPC, 177 compares true with true and
    // gives 1, while 117 compares true with false and gives 0.
    SCRIPTRET = walking == (cmdid == 177) ? 1 : 0;
}

void cmd_checknpcwall(int32_t) {
    const NPCINST* npc = npc_ref();
    const int32_t direction = RETVALS[1];
    if (!npc || direction < 0 || direction > 3) return;
    // The trial step goes into local variables, so asking about a wall does not disturb the NPC's
    // real movement.
    int32_t xgo = 0, ygo = 0;
    WALK_STEP(direction, 1, xgo, ygo);
    SCRIPTRET = WRAPPASS(npc->X / TILE, npc->Y / TILE, xgo, ygo, false, false) ? 1 : 0;
}

void cmd_usenpc(int32_t) {
    const int32_t i = GETNPCREF(RETVALS[0], 0);
    if (i == -1 || NPC[i].ID == 0) return;
    // Stored as the index plus one, so the NPC at index 0 is requested as 1. The script then waits
    // for the request to be handled.
    GAM.WANT.USENPC = i + 1;
    SCRIPT_START_WAITING(0, 0);
}

// Starts an override after cancelling the old one; a still-ticks limit
// counts from now.
void start_override(NPCINST& npc, NPCOVERRIDEMOVE kind, int32_t stop_after_stillticks) {
    // Must come first, so that clearing the old override cannot undo the new settings. Callers
    // fill in the destination after this function for the same reason.
    CANCEL_NPC_MOVEMENT_OVERRIDE(npc);
    npc.PATHOVER.OVERRIDE = kind;
    npc.PATHOVER.STOP_AFTER_STILLTICKS = stop_after_stillticks;
    // Without the reset, ticks the NPC had already stood still would count against the new limit.
    // A limit of 0 leaves the counter alone.
    if (stop_after_stillticks != 0) npc.STILLTICKS = 0;
}

void cmd_pathnpctotile(int32_t) {
    const int32_t i = GET_VALID_NPC(RETVALS[0], 5);
    if (i == -1) return;
    start_override(NPC[i], NPCOVERRIDEMOVE::POS, RETVALS[3]);
    NPC[i].PATHOVER.DEST_POS = XYPAIR{RETVALS[1], RETVALS[2]};
}

void cmd_pathnpctonpc(int32_t) {
    const int32_t i = GET_VALID_NPC(RETVALS[0], 5);
    // Both references are looked up before either is tested, so two bad ones can each be reported.
    const int32_t target = GET_VALID_NPC(RETVALS[1], 5);
    if (i == -1 || target == -1) return;
    start_override(NPC[i], NPCOVERRIDEMOVE::NPC, RETVALS[3]);
    // Holds the target's index in NPC, not the reference the script passed.
    NPC[i].PATHOVER.DEST_NPC = target;
    NPC[i].PATHOVER.STOP_WHEN_NPC_REACHED = to_flag(RETVALS[2] != 0);
}

void cmd_cancelnpcwalk(int32_t) {
    const int32_t i = GET_VALID_NPC(RETVALS[0], 5);
    if (i == -1) return;
    // Walking has two parts, as cmd_npciswalking tests them: the path override and the step under
    // way. Each is ended by its own call.
    CANCEL_NPC_MOVEMENT_OVERRIDE(NPC[i]);
    CANCEL_NPC_WALK(NPC[i]);
}

constexpr ScriptCommandEntry NPCMOVEMENT_COMMANDS[] = {
    {26, cmd_setnpcframe},     {35, cmd_usenpc},          {45, cmd_npcx},
    {46, cmd_npcy},            {52, cmd_walknpc},         {54, cmd_setnpcdirection},
    {88, cmd_setnpcposition},  {101, cmd_npcdirection},   {117, cmd_npciswalking},
    {136, cmd_putnpc},         {140, cmd_npcpixelx},      {141, cmd_npcpixely},
    {177, cmd_npciswalking},   {192, cmd_npcframe},       {259, cmd_checknpcwall},
    {628, cmd_pathnpctotile},  {629, cmd_pathnpctonpc},   {630, cmd_cancelnpcwalk},
};

}  // namespace

void register_npcmovement_commands() {
    REGISTER_SCRIPT_COMMANDS("npcmovement", NPCMOVEMENT_COMMANDS);
}
