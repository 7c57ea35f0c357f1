// Slice motion and hit tests.
#include "scriptcommands/scriptcommands_slicemotion.h"

#include <cstdint>
#include <string>

#include "foundation/common.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/scripterr.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_slices_internal.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "slices/slices.h"

using namespace slicecmd;

namespace {

// The genCameraMode value for following a slice. It has to agree with what the camera update
// reads.
constexpr int32_t CAMERA_SLICE = 4;
// Used by moveslicewithwalls when the script leaves out argument 3; it is the top of the allowed 0
// to 100.
constexpr int32_t DEFAULT_FRICTION = 100;

// ---- Velocity and glides ----

void cmd_setslicevelocityx(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    sl->Velocity.X = RETVALS[1];
    sl->VelTicks.X = RETVALS[2];
    // Clearing TargTicks ends a glide, so it does not go on alongside the new velocity. The
    // counter is shared by both axes, so setting only X also ends the glide in Y.
    sl->TargTicks = 0;
}
void cmd_setslicevelocityy(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    sl->Velocity.Y = RETVALS[1];
    sl->VelTicks.Y = RETVALS[2];
    sl->TargTicks = 0;
}
void cmd_setslicevelocity(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    sl->Velocity = {RETVALS[1], RETVALS[2]};
    // Argument 3 is a single tick count given to both axes; the commands for one axis set that
    // axis's count alone.
    sl->VelTicks = {RETVALS[3], RETVALS[3]};
    sl->TargTicks = 0;
}
void cmd_getslicevelocityx(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Velocity.X;
}
void cmd_getslicevelocityy(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Velocity.Y;
}
void cmd_stopslice(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // Velocity and glide are separate states, so both are cleared. Afterwards cmd_sliceismoving
    // answers false.
    sl->Velocity = {0, 0};
    sl->VelTicks = {0, 0};
    sl->TargTicks = 0;
}

// movesliceto and movesliceby: the slice of argument 0 once the ticks of
// argument 3 passed too.
Slice* glide_slice() {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return nullptr;
    // A glide needs at least one tick, so 0 and negative counts are refused and the current
    // movement is left as it was.
    if (RETVALS[3] < 1) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": ticks arg " + std::to_string(RETVALS[3]) + " mustn't be < 1", 5);
        return nullptr;
    }
    return sl;
}
void cmd_movesliceto(int32_t) {
    if (Slice* sl = glide_slice()) SetSliceTarg(sl, RETVALS[1], RETVALS[2], RETVALS[3]);
}
void cmd_movesliceby(int32_t) {
    // SetSliceTarg takes a target position, so the offset is added to the current one: X 30 moved
    // by -10 glides to 20. The sum is made in 64 bits and then wrapped, because adding two large
    // int32_t values directly could overflow.
    if (Slice* sl = glide_slice())
        SetSliceTarg(sl, wrap32(int64_t{sl->X} + RETVALS[1]), wrap32(int64_t{sl->Y} + RETVALS[2]), RETVALS[3]);
}
void cmd_sliceismoving(int32_t) {
    // VelTicks is not consulted: a slice with ticks left but zero velocity and no glide counts as
    // still.
    if (Slice* sl = plotslice(RETVALS[0]))
        SCRIPTRET = truth(sl->Velocity.X != 0 || sl->Velocity.Y != 0 || sl->TargTicks > 0);
}
void cmd_waitforslice(int32_t) {
    // The handle is checked before the wait starts, so a bad one does not suspend the script. The
    // wait stores the handle number rather than a pointer.
    if (plotslice(RETVALS[0])) SCRIPT_START_WAITING(RETVALS[0], 0);
}

// ---- The map and the camera ----

void cmd_moveslicewithwalls(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // Out-of-range friction is clamped without a report: 150 becomes 100 and -5 becomes 0.
    const int32_t friction = BOUND(GET_OPTIONAL_ARG(3, DEFAULT_FRICTION), 0, 100);
    // The sweep starts from ScreenX and ScreenY, so they must be current; a stale position would
    // test the wrong walls.
    RefreshSliceScreenPos(sl);
    const auto held = held_for_wall_sweep;
    // The slice's rectangle as if it lay on the map under the camera.
    const XYPAIR start{held(int64_t{sl->ScreenX} + MAPX), held(int64_t{sl->ScreenY} + MAPY)};
    XYPAIR reached = start;
    SCRIPTRET = SLIDING_WALLMAP_COLLISION(start, reached, {held(sl->Width), held(sl->Height)},
                                          {held(RETVALS[1]), held(RETVALS[2])}, false, true, friction);
    // Only the distance travelled is applied, because start and reached are map positions while X
    // is relative to the parent. A sweep from 500 to 508 takes X from 20 to 28. Copying reached.X
    // itself would throw the slice far off.
    sl->X = wrap32(int64_t{sl->X} + (int64_t{reached.X} - start.X));
    sl->Y = wrap32(int64_t{sl->Y} + (int64_t{reached.Y} - start.Y));
}

void cmd_camerafollowsslice(int32_t) {
    if (!plotslice(RETVALS[0])) return;
    // The mode and its argument are written together after the handle has passed, so a bad handle
    // leaves the camera as it was. GEN holds the handle number, not a pointer.
    GEN[genCameraMode] = CAMERA_SLICE;
    GEN[genCameraArg1] = RETVALS[0];
}

// ---- Hit tests ----

void cmd_slicecollidepoint(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    RefreshSliceScreenPos(sl);
    SCRIPTRET = truth(SliceCollidePoint(sl, {RETVALS[1], RETVALS[2]}));
}

// The slice of argument 0, then that of argument 1, stopping at the first bad one.
bool two_slices(Slice*& a, Slice*& b) {
    a = plotslice(RETVALS[0]);
    b = a ? plotslice(RETVALS[1]) : nullptr;
    // Testing b is enough, because b is null when either lookup failed. Callers may use both
    // pointers only after a true result.
    return b != nullptr;
}

void cmd_slicecollide(int32_t) {
    Slice *a, *b;
    if (!two_slices(a, b)) return;
    // Either slice may have moved since its screen position was last worked out, so both are
    // refreshed before the comparison.
    RefreshSliceScreenPos(a);
    RefreshSliceScreenPos(b);
    SCRIPTRET = truth(SliceCollide(a, b));
}

void cmd_slicecontains(int32_t) {
    Slice *a, *b;
    if (two_slices(a, b)) SCRIPTRET = truth(SliceContains(a, b));
}

// A search's answer: with a number of 0 or more the match of that number,
// else the count of all matches. search(count) runs the slices' search.
template <typename Search>
void pick_or_count(int32_t number, Search search) {
    // In counting mode the search lowers count by one for each match, starting from -1. Three
    // matches leave -4, and -1 - (-4) gives 3; no match leaves -1 and gives 0. The slice the
    // search returns is ignored.
    if (number <= -1) {
        int32_t count = -1;
        search(count);
        SCRIPTRET = wrap32(-1 - int64_t{count});
    } else {
        // The search gets a local copy because it takes its counter by reference. Number 0 asks
        // for the first match. When there are too few matches the null result becomes handle 0,
        // and a slice found without a handle is given one.
        int32_t count = number;
        SCRIPTRET = FIND_PLOTSLICE_HANDLE(search(count));
    }
}

void cmd_sliceatpixel(int32_t) {
    const bool visible_only = GET_OPTIONAL_ARG(5, 0) != 0;
    Slice* parent = plotslice(RETVALS[0]);
    if (!parent) return;
    RefreshSliceScreenPos(parent);
    const XYPAIR point{RETVALS[1], RETVALS[2]};
    const bool descend = RETVALS[4] != 0;
    // The lambda captures locals by reference, which holds because pick_or_count runs it before
    // returning and does not keep it.
    pick_or_count(RETVALS[3], [&](int32_t& count) {
        return FindSliceAtPoint(parent, point, count, descend, visible_only);
    });
}

void cmd_findcollidingslice(int32_t) {
    // The arguments sit one place earlier than in cmd_sliceatpixel, since one slice handle
    // replaces the two coordinates: the number is argument 2, descend 3 and visible_only 4.
    const bool visible_only = GET_OPTIONAL_ARG(4, 0) != 0;
    // Both handles are reported.
    Slice* parent = plotslice(RETVALS[0]);
    Slice* sl = plotslice(RETVALS[1]);
    if (!parent || !sl) return;
    RefreshSliceScreenPos(parent);
    RefreshSliceScreenPos(sl);
    const bool descend = RETVALS[3] != 0;
    pick_or_count(RETVALS[2], [&](int32_t& count) {
        return FindSliceCollision(parent, sl, count, descend, visible_only);
    });
}

// Bodies read their arguments by position from RETVALS, so a row must pair a number with a body
// that expects that command's argument order.
constexpr ScriptCommandEntry SLICEMOTION_COMMANDS[] = {
    {384, cmd_slicecollidepoint},
    {385, cmd_slicecollide},
    {386, cmd_slicecontains},
    {433, cmd_sliceatpixel},
    {434, cmd_findcollidingslice},
    {500, cmd_setslicevelocityx},
    {501, cmd_setslicevelocityy},
    {502, cmd_getslicevelocityx},
    {503, cmd_getslicevelocityy},
    {504, cmd_setslicevelocity},
    {505, cmd_stopslice},
    {506, cmd_movesliceto},
    {507, cmd_movesliceby},
    {508, cmd_waitforslice},
    {509, cmd_sliceismoving},
    {569, cmd_camerafollowsslice},
    {625, cmd_moveslicewithwalls},
};

}  // namespace

// Hands over the one list of motion, camera and hit test commands; a body without a row above
// cannot be run by a script.
void register_slicemotion_commands() {
    REGISTER_SCRIPT_COMMANDS("slicemotion", SLICEMOTION_COMMANDS);
}
