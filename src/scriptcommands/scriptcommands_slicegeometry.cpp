// Slice geometry.
#include "scriptcommands/scriptcommands_slicegeometry.h"

#include <cstdint>

#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_slices_internal.h"
#include "slices/slices.h"

using namespace slicecmd;

namespace {

// ---- Position and size ----

void cmd_slicex(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->X;
}
void cmd_slicey(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Y;
}
// Position has no counterpart to the resize check used for width and height: X is written even
// when the slice fills its parent.
void cmd_setslicex(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) sl->X = RETVALS[1];
}
void cmd_setslicey(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) sl->Y = RETVALS[1];
}
// Moves a slice of whatever type, unlike cmd_putsprite, which takes the same arguments but insists
// on a sprite.
void cmd_placesprite(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) {
        sl->X = RETVALS[1];
        sl->Y = RETVALS[2];
    }
}
void cmd_putsprite(int32_t) {
    // This check covers the range, a deleted entry, the type and missing sprite data, so the table
    // can be indexed directly below.
    if (!VALID_PLOTSPRITE(RETVALS[0])) return;
    PLOTSLICES[RETVALS[0]]->X = RETVALS[1];
    PLOTSLICES[RETVALS[0]]->Y = RETVALS[2];
}
void cmd_slicewidth(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Width;
}
void cmd_sliceheight(int32_t) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->Height;
}
void cmd_setslicewidth(int32_t) {
    // The false says that the width is about to be set, the true that the height is left alone. A
    // slice that fills its parent only vertically therefore passes, while one that fills it
    // horizontally or fully is refused.
    if (VALID_RESIZEABLE_SLICE(RETVALS[0], false, true)) PLOTSLICES[RETVALS[0]]->Width = RETVALS[1];
}
void cmd_setsliceheight(int32_t) {
    // The flags are the reverse of those for the width: here a horizontal fill or cover is
    // acceptable and a vertical one is not.
    if (VALID_RESIZEABLE_SLICE(RETVALS[0], true, false)) PLOTSLICES[RETVALS[0]]->Height = RETVALS[1];
}

// ---- Alignment and anchors ----

// The handle, then the edge; the field changes only when both pass.
void set_alignment(ALIGNTYPE Slice::*field) {
    Slice* sl = plotslice(RETVALS[0]);
    // The range check must precede the cast, so that no number outside 0 to 2 is stored as an
    // ALIGNTYPE. The member pointer selects which of the four alignment and anchor fields is
    // written.
    if (sl && BOUND_ARG(RETVALS[1], 0, 2, "edge:... constant", nullptr, 5))
        sl->*field = static_cast<ALIGNTYPE>(RETVALS[1]);
}
// The enum converts back to the same 0 to 2 that set_alignment accepts, so a script can pass the
// result straight to a setter.
void get_alignment(ALIGNTYPE Slice::*field) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->*field;
}

void cmd_sethorizalign(int32_t) {
    set_alignment(&Slice::AlignHoriz);
}
void cmd_setvertalign(int32_t) {
    set_alignment(&Slice::AlignVert);
}
void cmd_sethorizanchor(int32_t) {
    set_alignment(&Slice::AnchorHoriz);
}
void cmd_setvertanchor(int32_t) {
    set_alignment(&Slice::AnchorVert);
}
void cmd_gethorizalign(int32_t) {
    get_alignment(&Slice::AlignHoriz);
}
void cmd_getvertalign(int32_t) {
    get_alignment(&Slice::AlignVert);
}
void cmd_gethorizanchor(int32_t) {
    get_alignment(&Slice::AnchorHoriz);
}
void cmd_getvertanchor(int32_t) {
    get_alignment(&Slice::AnchorVert);
}

// ---- Edges ----

// The slice of argument 0 once the edge of argument 1 passed too.
Slice* edge_slice() {
    Slice* sl = plotslice(RETVALS[0]);
    // Callers pass argument 1 on to SliceEdgeX or SliceEdgeY unchecked, so they rely on a non-null
    // result meaning that the edge is 0 to 2.
    return sl && BOUND_ARG(RETVALS[1], 0, 2, "edge", nullptr, 4) ? sl : nullptr;
}

void cmd_sliceedgex(int32_t) {
    // X places the anchor point, so taking off the anchor's offset gives the slice's own origin,
    // and adding the edge's offset gives the edge. With X 100, an anchor offset of 20 and an edge
    // offset of 40 the result is 120. Widening the first operand makes the whole sum 64-bit, so it
    // cannot overflow before wrap32 narrows it.
    if (Slice* sl = edge_slice())
        SCRIPTRET = wrap32(int64_t{sl->X} - SliceXAnchor(sl) + SliceEdgeX(sl, RETVALS[1]));
}
void cmd_sliceedgey(int32_t) {
    if (Slice* sl = edge_slice())
        SCRIPTRET = wrap32(int64_t{sl->Y} - SliceYAnchor(sl) + SliceEdgeY(sl, RETVALS[1]));
}
void cmd_setsliceedgex(int32_t) {
    // The formula of cmd_sliceedgex solved for X. To bring the edge with offset 40 to 120 when the
    // anchor offset is 20, X becomes 20 + 120 - 40 = 100. The two must change together, or a value
    // that was set would not read back.
    if (Slice* sl = edge_slice()) sl->X = wrap32(int64_t{SliceXAnchor(sl)} + RETVALS[2] - SliceEdgeX(sl, RETVALS[1]));
}
void cmd_setsliceedgey(int32_t) {
    if (Slice* sl = edge_slice()) sl->Y = wrap32(int64_t{SliceYAnchor(sl)} + RETVALS[2] - SliceEdgeY(sl, RETVALS[1]));
}

void cmd_slicescreenx(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // ScreenX is a stored result that may predate a move made earlier in the script, so it is
    // refreshed before it is read. The answer is the anchor point and not the left side: ScreenX
    // 50 with an anchor offset of 20 gives 70.
    RefreshSliceScreenPos(sl);
    SCRIPTRET = wrap32(int64_t{sl->ScreenX} + SliceXAnchor(sl));
}
void cmd_slicescreeny(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    RefreshSliceScreenPos(sl);
    SCRIPTRET = wrap32(int64_t{sl->ScreenY} + SliceYAnchor(sl));
}

// ---- Padding ----

void set_field(int32_t Slice::*field) {
    // The value goes in unchecked, negative padding included; the member pointer names the side.
    if (Slice* sl = plotslice(RETVALS[0])) sl->*field = RETVALS[1];
}
void get_field(int32_t Slice::*field) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = sl->*field;
}

void cmd_settoppadding(int32_t) {
    set_field(&Slice::PaddingTop);
}
void cmd_gettoppadding(int32_t) {
    get_field(&Slice::PaddingTop);
}
void cmd_setleftpadding(int32_t) {
    set_field(&Slice::PaddingLeft);
}
void cmd_getleftpadding(int32_t) {
    get_field(&Slice::PaddingLeft);
}
void cmd_setbottompadding(int32_t) {
    set_field(&Slice::PaddingBottom);
}
void cmd_getbottompadding(int32_t) {
    get_field(&Slice::PaddingBottom);
}
void cmd_setrightpadding(int32_t) {
    set_field(&Slice::PaddingRight);
}
void cmd_getrightpadding(int32_t) {
    get_field(&Slice::PaddingRight);
}

// ---- Flags ----

void set_flag(int32_t Slice::*field) {
    // Unlike set_field, this passes the argument through flag first, so the raw script number is
    // not what gets stored.
    if (Slice* sl = plotslice(RETVALS[0])) sl->*field = flag(RETVALS[1]);
}
// Whatever nonzero value the field holds counts as true, so the result does not depend on how the
// flag was written.
void get_flag(int32_t Slice::*field) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->*field != 0);
}

void cmd_fillparent(int32_t) {
    // Both directions are passed as acceptable because this command sets no size itself. Covering
    // children is then no obstacle, nor is a fill already on in one of the three modes, so filling
    // can be switched off again. A type that cannot be resized is still refused.
    if (VALID_RESIZEABLE_SLICE(RETVALS[0], true, true)) PLOTSLICES[RETVALS[0]]->Fill = flag(RETVALS[1]);
}
void cmd_isfillingparent(int32_t) {
    get_flag(&Slice::Fill);
}
// setslicevisible and setspritevisible.
void cmd_setslicevisible(int32_t) {
    set_flag(&Slice::Visible);
}
void cmd_getslicevisible(int32_t) {
    get_flag(&Slice::Visible);
}
void cmd_setsliceclipping(int32_t) {
    set_flag(&Slice::Clip);
}
void cmd_getsliceclipping(int32_t) {
    get_flag(&Slice::Clip);
}

void cmd_clampslice(int32_t) {
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    // The script names the slice to move first and the bounds second, but SliceClamp takes the
    // bounds first. Swapped arguments would move the container instead.
    if (Slice* bounds = plotslice(RETVALS[1])) SliceClamp(bounds, sl);
}

// The numbers 325 and 417 share one body, so a change to cmd_setslicevisible affects both. The
// alignment getters at 579 to 582 put vertical before horizontal, the reverse of the setters at
// 354 to 357, so the two groups do not run in parallel.
constexpr ScriptCommandEntry SLICEGEOMETRY_COMMANDS[] = {
    {324, cmd_placesprite},
    {325, cmd_setslicevisible},
    {348, cmd_slicex},
    {349, cmd_slicey},
    {350, cmd_setslicex},
    {351, cmd_setslicey},
    {352, cmd_slicewidth},
    {353, cmd_sliceheight},
    {354, cmd_sethorizalign},
    {355, cmd_setvertalign},
    {356, cmd_sethorizanchor},
    {357, cmd_setvertanchor},
    {367, cmd_slicescreenx},
    {368, cmd_slicescreeny},
    {372, cmd_setslicewidth},
    {373, cmd_setsliceheight},
    {387, cmd_clampslice},
    {392, cmd_settoppadding},
    {393, cmd_gettoppadding},
    {394, cmd_setleftpadding},
    {395, cmd_getleftpadding},
    {396, cmd_setbottompadding},
    {397, cmd_getbottompadding},
    {398, cmd_setrightpadding},
    {399, cmd_getrightpadding},
    {400, cmd_fillparent},
    {401, cmd_isfillingparent},
    {417, cmd_setslicevisible},
    {418, cmd_getslicevisible},
    {419, cmd_sliceedgex},
    {420, cmd_sliceedgey},
    {444, cmd_putsprite},
    {451, cmd_setsliceclipping},
    {452, cmd_getsliceclipping},
    {462, cmd_setsliceedgex},
    {463, cmd_setsliceedgey},
    {579, cmd_getvertalign},
    {580, cmd_gethorizalign},
    {581, cmd_getvertanchor},
    {582, cmd_gethorizanchor},
};

}  // namespace

// The array is passed whole, so a new geometry command needs a body and a row above but no change
// here.
void register_slicegeometry_commands() {
    REGISTER_SCRIPT_COMMANDS("slicegeometry", SLICEGEOMETRY_COMMANDS);
}
