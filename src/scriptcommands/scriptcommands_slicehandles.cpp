// Script slice handles: giving them out, checking them, and the sprite and
// rectangle slices scripts make.
#include "scriptcommands/scriptcommands_slicehandles.h"

#include <cstdint>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/fbstring.h"
#include "game/game_slices.h"
#include "gamedata/defaultpals.h"
#include "gamedata/scripterr.h"
#include "graphics/spritetype.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"

namespace {

// Frees counted since the search last restarted, past which it restarts.
constexpr int32_t REUSABLE_HANDLES_BEFORE_RESTART = 5000;

// Gives the address as a decimal number, for the mismatch report in CREATE_PLOTSLICE_HANDLE.
std::string address_of(const void* p) {
    return std::to_string(reinterpret_cast<uintptr_t>(p));
}

// The cast comes before the subtraction, so an empty table gives -1; in unsigned arithmetic it
// would wrap to a huge bound and let handles through. A table of 101 entries gives 100.
int64_t ubound() {
    return static_cast<int64_t>(PLOTSLICES.size()) - 1;
}

// The typed checks: the handle, then the slice's type.
bool valid_typed(int32_t handle, int32_t errlev, int32_t slicetype, const char* mismatch) {
    // Must run before the type test, which reads through the table entry.
    if (!VALID_PLOTSLICE(handle, errlev)) return false;
    if (PLOTSLICES[handle]->SliceType != slicetype) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": slice handle " + std::to_string(handle) + mismatch, errlev);
        return false;
    }
    return true;
}

// The sprite type indexes SPRITE_SIZES directly, which is why callers must have checked it. Record
// 0 is valid, and so is the last record.
bool valid_record(int32_t spritetype, int32_t record) {
    return BOUND_ARG(record, 0, LASTREC(SPRITE_SIZES[spritetype]), "sprite record number", nullptr, 4);
}

}  // namespace

int32_t CREATE_PLOTSLICE_HANDLE(Slice* sl) {
    if (!sl) {
        SCRIPTERR("create_plotslice_handle null ptr", 8);
        return 0;
    }
    // A nonzero TableSlot means the slice is already in the table. A second entry would give one
    // slice two handles, with TableSlot able to name just one of them.
    if (sl->TableSlot != 0) {
        // The slot is bounds checked even for the report, since a wrong TableSlot could point
        // outside the table. Printing both addresses shows whether the entry and the slice agree.
        const Slice* held =
            sl->TableSlot > 0 && sl->TableSlot <= ubound() ? PLOTSLICES[sl->TableSlot] : nullptr;
        SCRIPTERR("Error: " + SLICETYPENAME(sl) + " " + address_of(sl) + " references plotslices(" +
                      std::to_string(sl->TableSlot) + ") which has " + address_of(held),
                  8);
        return 0;
    }
    // The search below runs upward only, so freed entries under NEXT_SLICE_HANDLE are passed over
    // until this restart. A count of 5000 does not trigger it, 5001 does. Restarting after each
    // free would mean walking the occupied low entries again and again.
    if (NUM_REUSABLE_SLICE_HANDLES > REUSABLE_HANDLES_BEFORE_RESTART) {
        NEXT_SLICE_HANDLE = 1;
        NUM_REUSABLE_SLICE_HANDLES = 0;
    }
    // The floor of 1 keeps entry 0 out of use, because 0 is what scripts get for no slice.
    int64_t h = LARGE(NEXT_SLICE_HANDLE, 1);
    while (h <= ubound() && PLOTSLICES[h]) h++;
    // No entry from the search start to the end is free. The old bound is saved before growing,
    // and the first new entry is last + 1: with a bound of 100 the slice gets 101. This also pulls
    // back a search start that lay beyond the end. The second call covers a first growth that did
    // not reach h.
    if (h > ubound()) {
        const int64_t last = ubound();
        h = last + 1;
        grow_plotslices(last);
        if (h > ubound()) grow_plotslices(h);
    }
    // The entry and TableSlot must be set together, because FIND_PLOTSLICE_HANDLE trusts TableSlot
    // without looking at the table. NEXT_SLICE_HANDLE may now lie just past the end; the next
    // creation then grows the table.
    PLOTSLICES[h] = sl;
    sl->TableSlot = static_cast<int32_t>(h);
    NEXT_SLICE_HANDLE = static_cast<int32_t>(h + 1);
    return sl->TableSlot;
}

// Null is silent here, whereas CREATE_PLOTSLICE_HANDLE reports it at level 8. A search that found
// nothing can thus pass its result straight in and give the script 0.
int32_t FIND_PLOTSLICE_HANDLE(Slice* sl) {
    if (!sl) return 0;
    if (sl->TableSlot != 0) return sl->TableSlot;
    return CREATE_PLOTSLICE_HANDLE(sl);
}

bool VALID_PLOTSLICE(int32_t handle, int32_t errlev) {
    // The range test comes first, since the next test indexes the table. An entry inside the range
    // but null is one whose slice is gone.
    if (handle < 1 || handle > ubound()) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": invalid slice handle " + std::to_string(handle), errlev);
        return false;
    }
    if (!PLOTSLICES[handle]) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": slice handle " + std::to_string(handle) + " has already been deleted",
                  errlev);
        return false;
    }
    return true;
}

bool VALID_PLOTSPRITE(int32_t handle, int32_t errlev) {
    // The data check runs only after the type check has passed, since it reads through the table
    // entry.
    return valid_typed(handle, errlev, slSprite, " is not a sprite") && VALID_SPRITESLICE_DAT(PLOTSLICES[handle]);
}

bool VALID_PLOTRECT(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slRectangle, " is not a rect");
}

bool VALID_PLOTTEXTSLICE(int32_t handle, int32_t errlev) {
    if (!valid_typed(handle, errlev, slText, " is not text")) return false;
    // Missing data is reported at level 8 whatever errlev the caller chose, so a caller that
    // passes 2 still gets the higher level here.
    if (!PLOTSLICES[handle]->SliceData) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": text slice handle " + std::to_string(handle) + " has null data", 8);
        return false;
    }
    return true;
}

bool VALID_PLOTELLIPSE(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slEllipse, " is not an ellipse");
}

bool VALID_PLOTLINESLICE(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slLine, " is not a line");
}

bool VALID_PLOTGRIDSLICE(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slGrid, " is not a grid");
}

bool VALID_PLOTSELECTSLICE(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slSelect, " is not a select");
}

bool VALID_PLOTSCROLLSLICE(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slScroll, " is not a scroll");
}

bool VALID_PLOTPANELSLICE(int32_t handle, int32_t errlev) {
    return valid_typed(handle, errlev, slPanel, " is not a panel");
}

bool VALID_SPRITESLICE_DAT(Slice* sl) {
    if (!sl) {
        SCRIPTERR("null slice ptr in valid_spriteslice_dat", 8);
        return false;
    }
    if (!sl->SliceData) {
        SCRIPTERR(SLICETYPENAME(sl) + " handle " + std::to_string(RETVALS[0]) + " has null dat pointer", 8);
        return false;
    }
    return true;
}

bool VALID_RESIZEABLE_SLICE(int32_t handle, bool horiz_fill_ok, bool vert_fill_ok) {
    if (!VALID_PLOTSLICE(handle, 5)) return false;
    Slice* sl = PLOTSLICES[handle];
    // Text slices get their own reason, because for them wrapping decides whether a size can be
    // set, not the type alone.
    if (!SlicePossiblyResizable(sl)) {
        UNRESIZABLE_ERROR(sl, handle, sl->SliceType == slText ? ", unless wrap is enabled" : ", due to its type", 5);
        return false;
    }
    // The two cover bits are tested separately. A slice covering its children only horizontally
    // can still have its height set, because cmd_setsliceheight passes horiz_fill_ok as true.
    if (((sl->CoverChildren & COVERHORIZ) && !horiz_fill_ok) || ((sl->CoverChildren & COVERVERT) && !vert_fill_ok)) {
        UNRESIZABLE_ERROR(sl, handle, " while Covering Children", 2);
        return false;
    }
    // FillMode counts only while Fill is on, so it is not looked at before this.
    if (sl->Fill == NO) return true;
    // A full fill governs both directions, so it needs both flags. For cmd_setslicewidth, which
    // passes false and true, only SLICEFILLVERT is acceptable.
    const bool acceptable = (sl->FillMode == SLICEFILLFULL && horiz_fill_ok && vert_fill_ok) ||
                            (sl->FillMode == SLICEFILLHORIZ && horiz_fill_ok) ||
                            (sl->FillMode == SLICEFILLVERT && vert_fill_ok);
    if (acceptable) return true;
    UNRESIZABLE_ERROR(sl, handle, " while Filling Parent", 2);
    return false;
}

void UNRESIZABLE_ERROR(Slice* sl, int32_t handle, const std::string& reason, int32_t errlvl) {
    // Nothing is put between "resized" and the reason, so each reason must bring its own leading
    // space or comma.
    SCRIPTERR(CURRENT_COMMAND_NAME() + ": " + SLICETYPENAME(sl) + " slice handle " + std::to_string(handle) +
                  " cannot be resized" + reason,
              errlvl);
}

int32_t LOAD_SPRITE_PLOTSLICE(int32_t spritetype, int32_t record, int32_t pal) {
    // Checked before the slice is made, so a refused record leaves no slice behind without a
    // handle.
    if (!valid_record(spritetype, record)) return 0;
    Slice* sl = NewSliceOfType(slSprite, SLICETABLE.SCRIPTSPRITE, 0);
    if (!sl) return 0;
    ChangeSpriteSlice(sl, spritetype, record, pal);
    return CREATE_PLOTSLICE_HANDLE(sl);
}

void REPLACE_SPRITE_PLOTSLICE(int32_t handle, int32_t spritetype, int32_t record, int32_t pal) {
    // Stops at the first problem: a bad handle keeps the record from being checked, and either one
    // leaves the picture as it was.
    if (!VALID_PLOTSPRITE(handle) || !valid_record(spritetype, record)) return;
    ChangeSpriteSlice(PLOTSLICES[handle], spritetype, record, pal);
}

void CHANGE_RECT_PLOTSLICE(int32_t handle, int32_t style, int32_t bgcol, int32_t fgcol, int32_t border,
                           int32_t translucent, int32_t fuzzfactor, int32_t raw_box_border) {
    if (!VALID_PLOTSLICE(handle, 5)) return;
    Slice* sl = PLOTSLICES[handle];
    // Tested here rather than through VALID_PLOTRECT, because this message names the slice's
    // actual type and the other names its handle.
    if (sl->SliceType != slRectangle) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": " + SLICETYPENAME(sl) + " is not a rect", 5);
        return;
    }
    ChangeRectangleSlice(sl, style, bgcol, fgcol, border, translucent, fuzzfactor, raw_box_border);
}
