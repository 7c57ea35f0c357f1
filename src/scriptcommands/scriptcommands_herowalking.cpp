// The commands for heroes walking on the map.
#include "scriptcommands/scriptcommands_herowalking.h"

#include <cstdint>
#include <cstdlib>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/numbers.h"
#include "game/collision.h"
#include "game/game_udts.h"
#include "game/pathfinding.h"
#include "game/walkabouts.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

constexpr int32_t TILE = 20;
constexpr int32_t MAX_HERO_SPEED = 20;

void cmd_walkhero(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    const int32_t direction = RETVALS[1];
    // A direction outside 0 to 3 is refused here, whereas cmd_setherodirection folds such a number
    // into range.
    if (direction < 0 || direction > 3) return;
    HERODIR(rank) = direction;
    // Only the axis of the direction is written: two tiles right sets XGO to -40 and leaves YGO as
    // it was.
    WALK_STEP(direction, RETVALS[2], HEROW[rank].XGO, HEROW[rank].YGO);
}

void cmd_setheroframe(int32_t) {
    // The frame is kept doubled, so frame 1 is stored as 2. The reader halves it with integer
    // division, which makes both 2 and 3 read as frame 1.
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) HEROW[RETVALS[0]].WTOG = BOUND(RETVALS[1], 0, 1) * 2;
}

void cmd_heroframe(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROW[RETVALS[0]].WTOG / 2;
}

void cmd_herox(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROTX(RETVALS[0]);
}

void cmd_heroy(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROTY(RETVALS[0]);
}

void cmd_heropixelx(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROX(RETVALS[0]);
}

void cmd_heropixely(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROY(RETVALS[0]);
}

void cmd_heroz(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROZ(RETVALS[0]);
}

void cmd_setheroz(int32_t) {
    // The rank is clamped instead of checked, so rank 9 sets the height of rank 3.
    HEROZ(BOUND(RETVALS[0], 0, 3)) = RETVALS[1];
}

void cmd_setherodirection(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) HERODIR(RETVALS[0]) = SCRIPT_DIRECTION(RETVALS[1]);
}

void cmd_herodirection(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HERODIR(RETVALS[0]);
}

void cmd_setherospeed(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) CHANGE_HERO_SPEED(RETVALS[0], BOUND(RETVALS[1], 0, MAX_HERO_SPEED));
}

void cmd_getherospeed(int32_t) {
    if (VALID_HERO_CATERPILLAR_RANK(RETVALS[0])) SCRIPTRET = HEROW[RETVALS[0]].SPEED;
}

void cmd_setheroposition(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    int32_t x = RETVALS[1], y = RETVALS[2];
    // The position is still in tiles here, so the crop uses a unit of 1, and only the cropped
    // result is scaled to pixels. cmd_puthero takes pixels and therefore crops with a unit of
    // TILE.
    CROPPOSITION(x, y, 1);
    RESETCATERPILLAR_FOR_ONE_HERO(rank, wrap_mul(x, TILE), wrap_mul(y, TILE));
}

void cmd_puthero(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    int32_t x = RETVALS[1], y = RETVALS[2];
    CROPPOSITION(x, y, TILE);
    // Assigns just this hero's coordinates, without the caterpillar reset that cmd_setheroposition
    // makes.
    HEROX(rank) = x;
    HEROY(rank) = y;
}

// A hero following a path counts as moving even at a moment when no distance is left on either
// axis.
bool hero_moves(int32_t rank) {
    return HEROW[rank].XGO != 0 || HEROW[rank].YGO != 0 || HERO_IS_PATHFINDING(rank);
}

void cmd_heroiswalking(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    bool moving = hero_moves(rank);
    // While the caterpillar is not suspended the other heroes follow the leader, so a moving
    // leader makes each rank count as walking. Once it is suspended only the hero's own movement
    // counts.
    if (READBIT(GEN, genSuspendBits, suspendCaterpillar) == 0) moving = moving || hero_moves(0);
    SCRIPTRET = moving ? 1 : 0;
}

void cmd_checkherowall(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    const int32_t direction = RETVALS[1];
    if (direction < 0 || direction > 3) return;
    // Both start at 0 because WALK_STEP writes one axis only. Using locals instead of the hero's
    // XGO and YGO lets the wall test try a step without starting a walk: direction 1 gives xgo -20
    // and ygo 0.
    int32_t xgo = 0, ygo = 0;
    WALK_STEP(direction, 1, xgo, ygo);
    SCRIPTRET = WRAPPASS(HEROTX(rank), HEROTY(rank), xgo, ygo, false, false) ? 1 : 0;
}

void set_suspend_bit(int32_t bit, int32_t value) {
    SETBIT(GEN, genSuspendBits, bit, value);
}

void cmd_suspendherowalls(int32_t) {
    set_suspend_bit(suspendHeroWalls, YES);
}

void cmd_resumeherowalls(int32_t) {
    set_suspend_bit(suspendHeroWalls, NO);
}

void cmd_suspendcaterpillar(int32_t) {
    set_suspend_bit(suspendCaterpillar, YES);
}

void cmd_resumecaterpillar(int32_t) {
    set_suspend_bit(suspendCaterpillar, NO);
    INTERPOLATECAT(-1);
}

void cmd_pathherototile(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    // The path in progress is dropped before the new one is set, so that the two do not compete
    // for the hero.
    CANCEL_HERO_PATHFINDING(rank, false);
    PATH_HERO_TO_TILE(rank, XYPAIR{RETVALS[1], RETVALS[2]}, RETVALS[3]);
}

void cmd_pathherotonpc(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    // The NPC is looked up before the old path is cancelled, so a bad reference leaves the hero on
    // the path already being followed.
    const int32_t npc = GET_VALID_NPC(RETVALS[1], 5);
    if (npc == -1) return;
    CANCEL_HERO_PATHFINDING(rank, false);
    PATH_HERO_TO_NPC(rank, npc, RETVALS[2] != 0, RETVALS[3]);
}

void cmd_cancelherowalk(int32_t) {
    const int32_t rank = RETVALS[0];
    if (!VALID_HERO_CATERPILLAR_RANK(rank)) return;
    // A path and a remaining walk are separate states, as hero_moves shows, so both are cancelled.
    // Clearing the walk alone would leave the path active.
    CANCEL_HERO_PATHFINDING(rank, false);
    CANCEL_HERO_WALK(rank);
}

// Suspending the caterpillar answers to both 57 and 118, and resuming it to both 58 and 119. A
// change to either body affects both numbers.
constexpr ScriptCommandEntry HEROWALKING_COMMANDS[] = {
    {10, cmd_walkhero},           {25, cmd_setheroframe},       {43, cmd_herox},
    {44, cmd_heroy},              {49, cmd_suspendherowalls},   {51, cmd_resumeherowalls},
    {53, cmd_setherodirection},   {57, cmd_suspendcaterpillar}, {58, cmd_resumecaterpillar},
    {81, cmd_setherospeed},       {87, cmd_setheroposition},    {96, cmd_setheroz},
    {102, cmd_herodirection},     {116, cmd_heroiswalking},     {118, cmd_suspendcaterpillar},
    {119, cmd_resumecaterpillar}, {135, cmd_puthero},           {138, cmd_heropixelx},
    {139, cmd_heropixely},        {191, cmd_heroframe},         {258, cmd_checkherowall},
    {321, cmd_getherospeed},      {544, cmd_heroz},             {668, cmd_pathherototile},
    {669, cmd_pathherotonpc},     {670, cmd_cancelherowalk},
};

}  // namespace

// Three tiles in direction 1 give xgo -60, and a negative count walks the opposite way. The axis
// not concerned is left alone, as are both for a direction outside 0 to 3, so a caller needing
// zeros must set them beforehand. The wrapping arithmetic keeps huge tile counts defined.
void WALK_STEP(int32_t direction, int32_t tiles, int32_t& xgo, int32_t& ygo) {
    const int32_t pixels = wrap_mul(tiles, TILE);
    switch (direction) {
        case 0: ygo = pixels; break;
        case 1: xgo = wrap_neg(pixels); break;
        case 2: ygo = wrap_neg(pixels); break;
        case 3: xgo = pixels; break;
        default: break;
    }
}

int32_t SCRIPT_DIRECTION(int32_t arg) {
    // The sign is dropped before the remainder, so -5 gives 1 and not a negative facing. The
    // 64-bit step is needed because the absolute value of the smallest 32-bit integer does not fit
    // in 32 bits; that one gives 0.
    return static_cast<int32_t>(std::llabs(static_cast<int64_t>(arg)) % 4);
}

void register_herowalking_commands() {
    REGISTER_SCRIPT_COMMANDS("herowalking", HEROWALKING_COMMANDS);
}
