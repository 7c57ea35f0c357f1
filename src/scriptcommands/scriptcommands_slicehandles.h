// Script slice handles: scripts name slices by positive integers that index
// PLOTSLICES (slices/slices.h, which also restores saved handles and frees a
// deleted slice's entry). A slice gets a handle the first time a script asks
// for it and keeps it until it is deleted; the number may later name another
// slice. Every slice command checks its handle here before it touches the
// slice. Reports go to SCRIPTERR with the running command's name in front.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

struct Slice;

// A new handle for sl: the first free entry from NEXT_SLICE_HANDLE up (from 1
// again once more than 5000 handles below it were freed), the table growing
// to 1.5 times its upper bound + 32 when none is free. A null slice or one
// that has a handle already is reported at level 8 and gets 0.
int32_t CREATE_PLOTSLICE_HANDLE(Slice* sl);
// The slice's handle, made on first use; 0 for a null slice. Every command
// that gives a script a slice gives it through this.
int32_t FIND_PLOTSLICE_HANDLE(Slice* sl);

// YES when the handle names a live slice; otherwise "<cmd>: invalid slice
// handle " + handle (outside the table) or "<cmd>: slice handle " + handle +
// " has already been deleted" at errlev (0 is silent).
bool VALID_PLOTSLICE(int32_t handle, int32_t errlev);
// VALID_PLOTSLICE, then the slice's type; a slice of another type is
// "<cmd>: slice handle " + handle + " is not a sprite" (" is not a rect",
// " is not text", ...) at the same level. Command bodies use level 5; the
// wait tests pass 2.
bool VALID_PLOTSPRITE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTRECT(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTTEXTSLICE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTELLIPSE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTLINESLICE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTGRIDSLICE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTSELECTSLICE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTSCROLLSLICE(int32_t handle, int32_t errlev = 5);
bool VALID_PLOTPANELSLICE(int32_t handle, int32_t errlev = 5);
// A slice with its type data; a null slice or missing data is level 8 (the
// message names the command's first argument).
bool VALID_SPRITESLICE_DAT(Slice* sl);

// Whether a command may set the slice's size: horiz_fill_ok / vert_fill_ok
// are YES when the command leaves the width / height alone. Refusals go
// through UNRESIZABLE_ERROR: a type that cannot be resized at level 5, a
// slice covering its children or filling its parent in a direction being set
// at level 2.
bool VALID_RESIZEABLE_SLICE(int32_t handle, bool horiz_fill_ok, bool vert_fill_ok);
// "<cmd>: <type> slice handle <handle> cannot be resized<reason>" at errlvl.
void UNRESIZABLE_ERROR(Slice* sl, int32_t handle, const std::string& reason, int32_t errlvl);

// A new Sprite slice of that picture under the script-sprite layer, and its
// handle; 0 after a bad record ("sprite record number", level 4). The sprite
// type is the caller's to check.
int32_t LOAD_SPRITE_PLOTSLICE(int32_t spritetype, int32_t record, int32_t pal);
// Another picture for the sprite slice of handle; frame, flips and
// transparency stay.
void REPLACE_SPRITE_PLOTSLICE(int32_t handle, int32_t spritetype, int32_t record, int32_t pal);
// ChangeRectangleSlice on the rectangle of handle (its leave-unchanged values
// let a command change any subset); another type is "<cmd>: <type> is not a
// rect" at level 5.
void CHANGE_RECT_PLOTSLICE(int32_t handle, int32_t style, int32_t bgcol, int32_t fgcol, int32_t border,
                           int32_t translucent, int32_t fuzzfactor, int32_t raw_box_border);
