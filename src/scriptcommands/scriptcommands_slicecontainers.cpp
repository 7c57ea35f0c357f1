// Grid, select, scroll and panel slices.
#include "scriptcommands/scriptcommands_slicecontainers.h"

#include <cmath>
#include <cstdint>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "gamedata/uicolors.h"
#include "script/oldzvinterpreter.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_slices_internal.h"
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/slices.h"

using namespace slicecmd;

namespace {

// The change operations' values that keep a field.
constexpr int32_t KEEP_GRID_SIZE = 0, KEEP_SCROLL = -1, KEEP_VERTICAL = -2, KEEP_PANEL = -1;
// The value is negative because 0.0 is a real fraction. cmd_setpanelpercent admits 0 to 100 before
// dividing, so what it passes on cannot collide with this one.
constexpr double KEEP_PERCENT = -1.0;

// The creating commands: a slice of the type with the size of arguments 0 and 1.
Slice* new_sized(int32_t slicetype) {
    Slice* sl = new_script_slice(slicetype);
    // On a null slice SCRIPTRET stays as it was, and the null result tells cmd_creategrid to skip
    // its grid setup.
    if (!sl) return nullptr;
    // CREATE_PLOTSLICE_HANDLE needs a slice whose TableSlot is still 0; one that already had a
    // handle would be reported and the script would get 0.
    SCRIPTRET = CREATE_PLOTSLICE_HANDLE(sl);
    sl->Width = RETVALS[0];
    sl->Height = RETVALS[1];
    return sl;
}

// Looks the handle up without a type check, so a live slice of another type answers false instead
// of raising the "is not a grid" kind of error. A refused handle leaves SCRIPTRET alone.
void is_type(int32_t slicetype) {
    if (Slice* sl = plotslice(RETVALS[0])) SCRIPTRET = truth(sl->SliceType == slicetype);
}

// ---- Grids ----

Slice* grid(int32_t handle) {
    // The check comes first because it proves that the handle lies inside the table and that its
    // entry is filled; PLOTSLICES must not be indexed before that. Null makes the calling command
    // do nothing.
    return VALID_PLOTGRIDSLICE(handle) ? PLOTSLICES[handle] : nullptr;
}

// Arguments 2 and 3 are rows, then columns, the order ChangeGridSlice takes them in. Swapping them
// would transpose the grid.
void cmd_creategrid(int32_t) {
    if (Slice* sl = new_sized(slGrid)) ChangeGridSlice(sl, RETVALS[2], RETVALS[3]);
}
void cmd_sliceisgrid(int32_t) {
    is_type(slGrid);
}
// The keep value stands in the rows place and the new count goes last. A count of 0 equals
// KEEP_GRID_SIZE, so it leaves the columns as they were.
void cmd_setgridcolumns(int32_t) {
    if (Slice* sl = grid(RETVALS[0])) ChangeGridSlice(sl, KEEP_GRID_SIZE, RETVALS[1]);
}
void cmd_getgridcolumns(int32_t) {
    if (Slice* sl = grid(RETVALS[0])) SCRIPTRET = sl->GridData()->Cols;
}
void cmd_setgridrows(int32_t) {
    if (Slice* sl = grid(RETVALS[0])) ChangeGridSlice(sl, RETVALS[1], KEEP_GRID_SIZE);
}
void cmd_getgridrows(int32_t) {
    if (Slice* sl = grid(RETVALS[0])) SCRIPTRET = sl->GridData()->Rows;
}
void cmd_showgridlines(int32_t) {
    if (Slice* sl = grid(RETVALS[0])) sl->GridData()->Show = flag(RETVALS[1]);
}
void cmd_gridlinesareshown(int32_t) {
    if (Slice* sl = grid(RETVALS[0])) SCRIPTRET = truth(sl->GridData()->Show != 0);
}

// ---- Select slices ----

SELECTSLICEDATA* select(int32_t handle) {
    // Hands back the type data rather than the slice, since the two index commands touch nothing
    // else. The type check must pass first, because SelectData is meant for select slices.
    return VALID_PLOTSELECTSLICE(handle) ? PLOTSLICES[handle]->SelectData() : nullptr;
}

void cmd_createselect(int32_t) {
    new_sized(slSelect);
}
void cmd_sliceisselect(int32_t) {
    is_type(slSelect);
}
// The index is stored as given, with no comparison against the number of children, so
// getselectsliceindex reads back the same number.
void cmd_setselectsliceindex(int32_t) {
    if (SELECTSLICEDATA* dat = select(RETVALS[0])) dat->Index = RETVALS[1];
}
void cmd_getselectsliceindex(int32_t) {
    if (SELECTSLICEDATA* dat = select(RETVALS[0])) SCRIPTRET = dat->Index;
}

// ---- Scroll slices ----

Slice* scroll(int32_t handle) {
    return VALID_PLOTSCROLLSLICE(handle) ? PLOTSLICES[handle] : nullptr;
}

void cmd_createscroll(int32_t) {
    new_sized(slScroll);
}
void cmd_sliceisscroll(int32_t) {
    is_type(slScroll);
}
void cmd_setscrollbarstyle(int32_t) {
    Slice* sl = scroll(RETVALS[0]);
    // The handle is tested first, so a bad handle stops the command before the style is looked at.
    // Valid styles run from 0 to BOXSTYLE_COUNT - 1; BOXSTYLE_COUNT itself is refused.
    if (sl && BOUND_ARG(RETVALS[1], 0, BOXSTYLE_COUNT - 1, "box style", nullptr, 4))
        ChangeScrollSlice(sl, RETVALS[1], KEEP_SCROLL);
}
void cmd_getscrollbarstyle(int32_t) {
    if (Slice* sl = scroll(RETVALS[0])) SCRIPTRET = sl->ScrollData()->Style;
}
// The depth is not range checked here. A depth of -1 equals KEEP_SCROLL and so changes nothing.
void cmd_setscrollcheckdepth(int32_t) {
    if (Slice* sl = scroll(RETVALS[0])) ChangeScrollSlice(sl, KEEP_SCROLL, RETVALS[1]);
}
void cmd_getscrollcheckdepth(int32_t) {
    if (Slice* sl = scroll(RETVALS[0])) SCRIPTRET = sl->ScrollData()->Check_Depth;
}
void cmd_scrolltochild(int32_t) {
    // Uses the untyped lookup, so this command does not insist on a scroll slice as its first
    // argument. The second handle is looked up only once the first has passed.
    Slice* sl = plotslice(RETVALS[0]);
    if (!sl) return;
    if (Slice* desc = plotslice(RETVALS[1])) ScrollToChild(sl, desc);
}

// ---- Panels ----

Slice* panel(int32_t handle) {
    return VALID_PLOTPANELSLICE(handle) ? PLOTSLICES[handle] : nullptr;
}

void cmd_createpanel(int32_t) {
    new_sized(slPanel);
}
void cmd_sliceispanel(int32_t) {
    is_type(slPanel);
}
void cmd_getpanelisvertical(int32_t) {
    if (Slice* sl = panel(RETVALS[0])) SCRIPTRET = truth(sl->PanelData()->Vertical != 0);
}
void cmd_setpanelisvertical(int32_t) {
    if (Slice* sl = panel(RETVALS[0])) ChangePanelSlice(sl, flag(RETVALS[1]));
}
void cmd_getpanelprimaryindex(int32_t) {
    if (Slice* sl = panel(RETVALS[0])) SCRIPTRET = sl->PanelData()->Primary;
}
void cmd_setpanelprimaryindex(int32_t) {
    Slice* sl = panel(RETVALS[0]);
    // A panel has two children, so the index is 0 or 1; a 2 is refused and the panel keeps its
    // primary child.
    if (sl && BOUND_ARG(RETVALS[1], 0, 1, "panel child index", nullptr, 4))
        ChangePanelSlice(sl, KEEP_VERTICAL, RETVALS[1]);
}
void cmd_getpanelpercent(int32_t) {
    Slice* sl = panel(RETVALS[0]);
    if (!sl) return;
    // Halves to even; a stored fraction far out of range saturates, NaN reads 0.
    const double percent = std::nearbyint(sl->PanelData()->Percent * 100.0);
    // The clamp has to come before the cast, because converting a double outside the int32_t range
    // is undefined in C++. For the rounding, a stored 0.125 gives 12.5 and reads as 12, while
    // 0.375 gives 37.5 and reads as 38.
    SCRIPTRET = std::isnan(percent) ? 0 : static_cast<int32_t>(BOUND(percent, double{INT32_MIN}, double{INT32_MAX}));
}
void cmd_setpanelpercent(int32_t) {
    Slice* sl = panel(RETVALS[0]);
    // The divisor is a double on purpose: integer division would turn each value from 0 to 99 into
    // 0. An argument of 25 is stored as 0.25. Fractions such as 0.29 have no exact binary form,
    // which is why getpanelpercent rounds instead of cutting off, where 29 could come back as 28.
    if (sl && BOUND_ARG(RETVALS[1], 0, 100, "percent", nullptr, 4))
        ChangePanelSlice(sl, KEEP_VERTICAL, KEEP_PANEL, KEEP_PANEL, RETVALS[1] / 100.0);
}
void cmd_getpanelpixels(int32_t) {
    if (Slice* sl = panel(RETVALS[0])) SCRIPTRET = sl->PanelData()->Pixels;
}
void cmd_setpanelpixels(int32_t) {
    if (Slice* sl = panel(RETVALS[0])) ChangePanelSlice(sl, KEEP_VERTICAL, KEEP_PANEL, RETVALS[1]);
}
void cmd_getpanelpadding(int32_t) {
    if (Slice* sl = panel(RETVALS[0])) SCRIPTRET = sl->PanelData()->Padding;
}
// Padding is the last parameter, so the four before it all need their keep values, and the
// fraction has its own as a double. A value put one place off would change another field without
// an error.
void cmd_setpanelpadding(int32_t) {
    if (Slice* sl = panel(RETVALS[0]))
        ChangePanelSlice(sl, KEEP_VERTICAL, KEEP_PANEL, KEEP_PANEL, KEEP_PERCENT, RETVALS[1]);
}

// Each row ties a command number to the body that runs for it. The body's name plays no part in
// the lookup, so a row with the wrong number would run the wrong body. The number 587 is not in
// this table.
constexpr ScriptCommandEntry CONTAINERSLICE_COMMANDS[] = {
    {453, cmd_creategrid},
    {454, cmd_sliceisgrid},
    {455, cmd_setgridcolumns},
    {456, cmd_getgridcolumns},
    {457, cmd_setgridrows},
    {458, cmd_getgridrows},
    {459, cmd_showgridlines},
    {460, cmd_gridlinesareshown},
    {583, cmd_setselectsliceindex},
    {584, cmd_getselectsliceindex},
    {585, cmd_createselect},
    {586, cmd_sliceisselect},
    {588, cmd_createscroll},
    {589, cmd_sliceisscroll},
    {590, cmd_setscrollbarstyle},
    {591, cmd_getscrollbarstyle},
    {592, cmd_setscrollcheckdepth},
    {593, cmd_getscrollcheckdepth},
    {594, cmd_scrolltochild},
    {606, cmd_createpanel},
    {607, cmd_sliceispanel},
    {608, cmd_getpanelisvertical},
    {609, cmd_setpanelisvertical},
    {610, cmd_getpanelprimaryindex},
    {611, cmd_setpanelprimaryindex},
    {612, cmd_getpanelpercent},
    {613, cmd_setpanelpercent},
    {614, cmd_getpanelpixels},
    {615, cmd_setpanelpixels},
    {616, cmd_getpanelpadding},
    {617, cmd_setpanelpadding},
};

}  // namespace

// The bodies have internal linkage, so the table passed on here is how code elsewhere reaches
// them.
void register_containerslice_commands() {
    REGISTER_SCRIPT_COMMANDS("containerslices", CONTAINERSLICE_COMMANDS);
}
