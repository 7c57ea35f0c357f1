// The slice editor's tree menu, its reparenting moves and the marching ants
// (sliceedit.h).
#include <algorithm>
#include <cstdlib>

#include "foundation/paths.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/slices.h"
#include "tools/sliceedit.h"

namespace {

// The text colour's markup, which the rest of a caption is drawn in.
std::string text_colour_tag() { return "${K" + std::to_string(UILOOK[UI_TEXT]) + "}"; }

// An empty string counts as blank; a tab does not.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// The length of an ant line across a side of that size: never under 3.
int32_t ant_length(int32_t side) {
    // Widening first keeps the absolute value of the lowest 32-bit number from overflowing; it is
    // then cut to the highest. A side of -50 gives 50, and one of 0 gives 3.
    return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(std::llabs(int64_t{side}), 3), INT32_MAX));
}

// Calls draw(start + i * step) for each i from 1 to count - 1 that falls on
// 0 .. limit - 1, so that a grid of very many cells costs no more than the
// page's width; coinciding lines are drawn once.
template <class Draw>
void for_lines_on_page(int32_t start, int32_t step, int32_t count, int32_t limit, const Draw& draw) {
    // A row of count cells has count - 1 dividing lines, so fewer than two cells have none.
    if (count < 2) return;
    // More cells than pixels give a step of 0, as with 10 columns in a width of 5. All lines then
    // fall on start, and the divisions below would be by zero.
    if (step == 0) {
        if (start >= 0 && start < limit) draw(start);
        return;
    }
    // C++ division rounds toward zero, so one is taken off when there is a remainder and the signs
    // differ: -7 by 2 gives -4, not -3.
    const auto floor_div = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); };
    // The first line on the page, rounded up by negating a rounded-down quotient. From -25 in
    // steps of 10, -25 / 10 rounds down to -3, so lo is 3 and that line falls on 5. A negative
    // step enters the page from its far edge instead.
    int64_t lo = step > 0 ? -floor_div(start - 0, step) : -floor_div(start - (limit - 1), step);
    // The last line on the page: in the same example, with a limit of 320, 344 / 10 gives 34,
    // which falls on 315.
    int64_t hi = step > 0 ? floor_div(int64_t{limit} - 1 - start, step) : floor_div(int64_t{0} - start, step);
    lo = std::max<int64_t>(lo, 1);
    hi = std::min<int64_t>(hi, count - 1);
    for (int64_t i = lo; i <= hi; i++) draw(static_cast<int32_t>(start + i * step));
}

}  // namespace

// ---- Rows ----------------------------------------------------------------------------------

void SLICE_EDITOR_REFRESH(SLICEEDITSTATE& ses, Slice* edslice, Slice*& cursor_seek) {
    for (SLICEEDITMENUITEM& row : ses.SLICEMENU) row.S.clear();
    // SLICE_CAPTION() prints screen positions, so these must be current before the rows are made.
    RefreshSliceTreeScreenPos(ses.DRAW_ROOT);
    int32_t index = 0, indent = 0;
    SLICE_EDITOR_REFRESH_APPEND(index, ses.SLICEMENU, "Previous Menu", nullptr);
    if (ses.USE_INDEX) {
        SLICE_EDITOR_REFRESH_APPEND(index, ses.SLICEMENU,
                                    std::string(1, char(27)) + " Slice Collection " +
                                        std::to_string(ses.COLLECTION_NUMBER) + " " + std::string(1, char(26)),
                                    nullptr);
        // The index of the last heading row, which carries a null handle; slices are listed after
        // it. COLLECTION_NAME_PT is the row of the file name, or -1 when there is none.
        ses.LAST_NON_SLICE = 1;
        ses.COLLECTION_NAME_PT = -1;
    } else if (!ses.COLLECTION_FILE.empty()) {
        const bool instance = ses.EDITING_EXISTING && !ses.EXISTING_MATCHES_FILE;
        SLICE_EDITOR_REFRESH_APPEND(index, ses.SLICEMENU,
                                    std::string("Editing ") + (instance ? "instance of " : "") +
                                        SIMPLIFY_PATH_FURTHER(ses.COLLECTION_FILE, ""),
                                    nullptr);
        ses.LAST_NON_SLICE = 1;
        ses.COLLECTION_NAME_PT = 1;
    } else {
        ses.LAST_NON_SLICE = 0;
        ses.COLLECTION_NAME_PT = -1;
    }
    // With the root hidden, edslice is passed as the slice to leave out: its row is skipped but
    // its children are listed.
    SLICE_EDITOR_REFRESH_RECURSE(ses, index, indent, edslice, edslice, ses.SHOW_ROOT ? nullptr : edslice);
    // Appending grows the list in blocks, and an earlier tree may have been longer, so what lies
    // past index is cut off.
    ses.SLICEMENU.resize(static_cast<size_t>(index));
    // The request is cleared once its slice is found; if the slice is not listed, as under a
    // collapsed parent, the caller's pointer stays set.
    if (cursor_seek) {
        for (int32_t i = 0; i < index; i++) {
            if (ses.SLICEMENU[static_cast<size_t>(i)].HANDLE == cursor_seek) {
                ses.SLICEMENUST.PT = i;
                cursor_seek = nullptr;
                break;
            }
        }
    }
    ses.SLICEMENUST.LAST = index - 1;
    CORRECT_MENU_STATE(ses.SLICEMENUST);
}

// A pre-order walk with the depth of each slice: a tree as deep as the
// loader allows is listed without a call per level.
void SLICE_EDITOR_REFRESH_RECURSE(SLICEEDITSTATE& ses, int32_t& index, int32_t& indent, Slice* edslice,
                                  Slice* sl, Slice* hidden_slice) {
    if (!sl) return;
    // The indent at which each pending slice is listed.
    struct Pending {
        Slice* sl;
        int32_t indent;
    };
    std::vector<Pending> stack{{sl, indent}};
    std::vector<Slice*> children;
    while (!stack.empty()) {
        const Pending at = stack.back();
        stack.pop_back();
        Slice* s = at.sl;
        std::string caption(static_cast<size_t>(at.indent), ' ');
        // A collapsed slice shows its number of children, such as "+[3]", in place of their rows.
        if (s->EditorHideChildren)
            caption += text_colour_tag() + "+[" + std::to_string(s->NumChildren) + "]${K-1}";
        caption += SLICE_CAPTION(s, ses.SLICELOOKUP, ses.DRAW_ROOT, edslice);
        int32_t child_indent = at.indent;
        // Children of the hidden slice keep its indent, so the list does not start one step in.
        if (s != hidden_slice) {
            SLICE_EDITOR_REFRESH_APPEND(index, ses.SLICEMENU, caption, s);
            child_indent++;
        }
        if (s->EditorHideChildren) continue;
        children.clear();
        for (Slice* ch = s->FirstChild; ch; ch = ch->NextSibling) children.push_back(ch);
        // Pushed last to first, because the stack gives back the newest entry: for children A, B,
        // C, A is popped first and its whole subtree is listed before B.
        for (auto ch = children.rbegin(); ch != children.rend(); ++ch) stack.push_back({*ch, child_indent});
    }
}

void SLICE_EDITOR_REFRESH_APPEND(int32_t& index, std::vector<SLICEEDITMENUITEM>& slicemenu,
                                 const std::string& caption, Slice* sl) {
    // Rows are reused in place; index, not the size of the list, tells how many are in use.
    if (index >= static_cast<int32_t>(slicemenu.size())) slicemenu.resize(static_cast<size_t>(index) + 11);
    SLICEEDITMENUITEM& row = slicemenu[static_cast<size_t>(index)];
    row.S = caption;
    row.HANDLE = sl;
    index++;
}

// An index outside the list is ignored. Just this one row is removed, and the other rows keep
// their handles until SLICE_EDITOR_REFRESH() lists the tree anew.
void SLICE_EDITOR_REFRESH_DELETE(int32_t index, std::vector<SLICEEDITMENUITEM>& slicemenu) {
    if (index < 0 || index >= static_cast<int32_t>(slicemenu.size())) return;
    DeleteSlice(slicemenu[static_cast<size_t>(index)].HANDLE);
    slicemenu.erase(slicemenu.begin() + index);
}

std::string SLICE_CAPTION(Slice* sl, const std::vector<std::string>& slicelookup, Slice* rootsl, Slice* edslice) {
    // Positions are shown relative to rootsl, so a slice at 110 under a root at 100 reads 10;
    // without a root they are screen positions. The subtraction is done in 64 bits.
    const XYPAIR origin = rootsl ? rootsl->ScreenPos() : XYPAIR{0, 0};
    std::string caption = SLICETYPENAME(sl->SliceType) + " " + std::to_string(int64_t{sl->ScreenX} - origin.X) + "," +
                          std::to_string(int64_t{sl->ScreenY} - origin.Y) + "(" + std::to_string(sl->Width) + "x" +
                          std::to_string(sl->Height) + ")";
    if (sl == edslice && sl->Lookup != SL_ROOT) caption += " [root]";
    caption += text_colour_tag() + " ";
    if (sl->Context) caption += sl->Context->DESCRIPTION();
    const size_t code = static_cast<size_t>(sl->Lookup);
    // The sign is tested before the index is used, as a negative code turns into a huge one when
    // cast. A code outside the table or with a blank name falls back to SLICELOOKUPCODENAME().
    if (sl->Lookup > 0 && code < slicelookup.size() && !blank(slicelookup[code]))
        caption += slicelookup[code];
    else
        caption += SLICELOOKUPCODENAME(sl->Lookup);
    return caption;
}

// ---- Reparenting ---------------------------------------------------------------------------

void SLICEADOPTSISTER(Slice* sl) {
    // The slice moves under the sibling before it; a first child has none and stays put.
    Slice* newparent = sl ? sl->PrevSibling : nullptr;
    if (!newparent) return;
    SetSliceParent(sl, newparent);
    ADJUSTSLICEPOSTONEWPARENT(sl, newparent);
}

void SLICEADOPTNIECE(Slice* sl) {
    Slice* oldparent = sl ? sl->Parent : nullptr;
    // The slice moves up a level, to just after its old parent. Without a grandparent there is no
    // such place, and nothing changes.
    Slice* newparent = oldparent ? oldparent->Parent : nullptr;
    if (!newparent) return;
    InsertSliceAfter(oldparent, sl);
    ADJUSTSLICEPOSTONEWPARENT(sl, newparent);
}

// Call this after the slice has its new parent but before its screen position is refreshed, since
// the stored position is what tells where it was.
void ADJUSTSLICEPOSTONEWPARENT(Slice* sl, Slice* newparent) {
    // These parents lay out their children themselves, so an offset kept from the old parent would
    // shift the slice out of its place.
    if (newparent->SliceType == slGrid || newparent->SliceType == slPanel || newparent->SliceType == slLayout) {
        sl->X = 0;
        sl->Y = 0;
        return;
    }
    const XYPAIR before = sl->ScreenPos();
    RefreshSliceScreenPos(sl);
    // Moves the slice back by the distance the new parent shifted it: stored at 50 and now
    // computed at 80, X drops by 30. The wrapping helpers keep extreme positions from overflowing.
    sl->X = wrap_add(sl->X, wrap_sub(before.X, sl->ScreenX));
    sl->Y = wrap_add(sl->Y, wrap_sub(before.Y, sl->ScreenY));
}

// ---- Marching ants -------------------------------------------------------------------------

void DRAWSLICEANTS(Slice* sl, int32_t dpage) {
    if (!sl) return;
    Frame* page = VPAGES[dpage];
    const int32_t x = sl->ScreenX, y = sl->ScreenY, w = sl->Width, h = sl->Height;
    // A slice without area would be hard to see, so a 3 by 3 box is drawn around its point.
    if (w == 0 || h == 0) DRAWANTS(page, wrap_sub(x, 1), wrap_sub(y, 1), 3, 3);
    DRAWANTS(page, x, y, w, h);
    if (sl->SliceType == slGrid && sl->SliceData) {
        const GRIDSLICEDATA& grid = *sl->GridData();
        // The grid may have 0 rows or columns, hence the minimum of 1. The division drops the
        // remainder, so 100 pixels in 3 columns give cells of 33.
        const int32_t cw = w / std::max(1, grid.Cols), rh = h / std::max(1, grid.Rows);
        for_lines_on_page(x, cw, grid.Cols, page->w, [&](int32_t at) { DRAWANTS(page, at, y, 1, ant_length(h)); });
        for_lines_on_page(y, rh, grid.Rows, page->h, [&](int32_t at) { DRAWANTS(page, x, at, ant_length(w), 1); });
    }
    if (sl->SliceType == slPanel && sl->SliceData) {
        // A panel has two parts, 0 and 1, and the area of each is outlined.
        for (int32_t part = 0; part <= 1; part++) {
            RECTTYPE support;
            CalcPanelSupport(support, sl, part);
            DRAWANTS(page, support.X, support.Y, support.WIDE, support.HIGH);
        }
    }
}
