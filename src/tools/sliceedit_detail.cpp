// The slice editor's property screen and its helpers (sliceedit_detail.h).
#include "tools/sliceedit_detail.h"

#include <algorithm>

#include "backends/input.h"
#include "foundation/numbers.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/slices.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_internal.h"
#include "ui/widgets.h"

std::vector<int32_t> EDITABLE_SLICE_TYPES = {slContainer, slSprite, slText,   slRectangle, slLine,
                                             slEllipse,   slScroll, slSelect, slGrid,      slPanel};

void SLICE_EDIT_DETAIL(SLICEEDITSTATE&, Slice*, Slice*) {}

// ---- Fill and cover-children ---------------------------------------------------------------

void DISABLE_HORIZ_FILL(Slice* sl) {
    if (!sl->Fill) return;
    if (sl->FillMode == SLICEFILLHORIZ) {
        sl->Fill = NO;
        sl->X = 0;
    } else if (sl->FillMode == SLICEFILLFULL) {
        sl->FillMode = SLICEFILLVERT;
        sl->X = 0;
    }
}

void DISABLE_VERT_FILL(Slice* sl) {
    if (!sl->Fill) return;
    if (sl->FillMode == SLICEFILLVERT) {
        sl->Fill = NO;
        sl->Y = 0;
    } else if (sl->FillMode == SLICEFILLFULL) {
        sl->FillMode = SLICEFILLHORIZ;
        sl->Y = 0;
    }
}

namespace {

void mask_cover(Slice* sl) {
    sl->CoverChildren = static_cast<COVERMODES>(sl->CoverChildren & SliceLegalCoverModes(sl));
}

}  // namespace

void SLICE_EDIT_UPDATES(Slice* sl, const void* dataptr) {
    if (!sl) return;
    if (dataptr == &sl->Width) {
        DISABLE_HORIZ_FILL(sl);
        sl->CoverChildren = static_cast<COVERMODES>(sl->CoverChildren & ~COVERHORIZ);
    }
    if (dataptr == &sl->Height) {
        DISABLE_VERT_FILL(sl);
        sl->CoverChildren = static_cast<COVERMODES>(sl->CoverChildren & ~COVERVERT);
    }
    if (dataptr == &sl->Fill || dataptr == &sl->FillMode) mask_cover(sl);
    if (dataptr == &sl->CoverChildren) {
        if (sl->CoverChildren & COVERHORIZ) DISABLE_HORIZ_FILL(sl);
        if (sl->CoverChildren & COVERVERT) DISABLE_VERT_FILL(sl);
        mask_cover(sl);
    }
    if (dataptr == &sl->SliceType) mask_cover(sl);
}

// ---- The coordinate editor -------------------------------------------------------------------

using sliceedit::held;
using sliceedit::pressed;

void SLICE_EDITOR_XY(int32_t& x, int32_t& y, Slice* focussl, Slice* rootsl, bool& show_ants) {
    int32_t shown = ALLOCATEPAGE();
    int32_t dpage = ALLOCATEPAGE();
    int32_t chequer = 0;
    // Each arrow moves one value, in this order; a change is checked like an
    // edit of that value.
    struct Move {
        int32_t control;
        int32_t* value;
        int32_t sign;
    };
    const Move moves[] = {{ctlUp, &y, -1}, {ctlRight, &x, 1}, {ctlDown, &y, 1}, {ctlLeft, &x, -1}};
    SETKEYS(false);
    for (;;) {
        SETWAIT(55);
        SETKEYS(false);
        if (pressed(ctlCancel) || ENTER_OR_SPACE()) break;
        if (pressed(scF1)) SHOW_HELP("sliceedit_xy");
        if (pressed(sliceedit::scF7)) show_ants = !show_ants;
        const int32_t step = held(scShift) ? 10 : 1;
        for (const Move& m : moves) {
            if (!held(m.control)) continue;
            *m.value = static_cast<int32_t>(static_cast<uint32_t>(*m.value) + static_cast<uint32_t>(m.sign * step));
            SLICE_EDIT_UPDATES(focussl, m.value);
        }
        DRAW_BACKGROUND(VPAGES[dpage], BGCHEQUER, chequer);
        if (focussl) RefreshSliceTreeScreenPos(focussl);
        if (rootsl) DrawSlice(rootsl, dpage);
        if (show_ants && focussl) DRAWSLICEANTS(focussl, dpage);
        EDGEPRINT("Arrow keys to edit, SHIFT for speed", 0, POS_END, UILOOK[UI_TEXT], dpage);
        std::swap(shown, dpage);
        SETVISPAGE(shown);
        DOWAIT();
    }
    FREEPAGE(shown);
    FREEPAGE(dpage);
}

// ---- The type picker -------------------------------------------------------------------------

bool SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(int32_t& slice_type, const std::vector<int32_t>& allowed_types) {
    if (allowed_types.empty()) return false;
    std::vector<std::string> choices;
    for (int32_t type : allowed_types) choices.push_back(SLICETYPENAME(type));
    const auto found = std::find(allowed_types.begin(), allowed_types.end(), slice_type);
    const int32_t preselect = found == allowed_types.end() ? 0 : static_cast<int32_t>(found - allowed_types.begin());
    const int32_t choice = MULTICHOICE("What type of slice?", choices, preselect, -1, "sliceedit_browse_slicetype", true, "");
    if (choice < 0 || choice >= static_cast<int32_t>(allowed_types.size())) return false;
    slice_type = allowed_types[static_cast<size_t>(choice)];
    return true;
}
