// The Grid slice: cell placement, clipped child drawing, the cell lines, and
// the type's record, constructor and change operation.
#include "slices/gridslice.h"

#include "foundation/debuglog.h"
#include "gamedata/uicolors.h"
#include "graphics/primitives.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes_internal.h"

using slicetypes::saturate32;
using slicetypes::wrap32;

namespace {

int32_t at_least_1(int32_t n) {
    return n < 1 ? 1 : n;
}

// The cell size: the slice's size divided by the cell count, truncated.
XYPAIR cell_size(const Slice* sl, const GRIDSLICEDATA& dat) {
    return {sl->Width / at_least_1(dat.Cols), sl->Height / at_least_1(dat.Rows)};
}

int64_t floor_div(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t ceil_div(int64_t a, int64_t b) {
    return -floor_div(-a, b);
}

// The cell indices 0..count-1 along one axis whose lines can touch the pixels
// lo..hi. Cell i starts at start + step * i; its top (or left) line covers
// step pixels from there and the crossing line its first pixel, so the pixels
// cell i can touch are start + step * i plus [0, step - 1] (or [step + 1, 0]
// for a negative step). With a step of 0 every cell draws the same pixels as
// cell 0, so cell 0 alone is visited.
struct IndexRange {
    int64_t first = 0, last = -1;
};

IndexRange cells_reaching(int64_t start, int64_t step, int64_t count, int64_t lo, int64_t hi) {
    IndexRange r;
    if (step == 0) {
        if (start >= lo && start <= hi) r.first = r.last = 0;
        return r;
    }
    const int64_t near_end = step > 0 ? 0 : step + 1;
    const int64_t far_end = step > 0 ? step - 1 : 0;
    // lo <= start + step * i + far_end and start + step * i + near_end <= hi.
    if (step > 0) {
        r.first = ceil_div(lo - start - far_end, step);
        r.last = floor_div(hi - start - near_end, step);
    } else {
        r.first = ceil_div(hi - start - near_end, step);
        r.last = floor_div(lo - start - far_end, step);
    }
    r.first = std::max<int64_t>(r.first, 0);
    r.last = std::min<int64_t>(r.last, count - 1);
    return r;
}

}  // namespace

void GRID_SLICE_INIT() {
    slice_type_hooks.types[slGrid] = {
        slicetypes::construct_from_defaults<GRIDSLICEDATA, NewGridSlice>,
        slicetypes::data_table<GRIDSLICEDATA>("GridSliceData")};
}

Slice* NewGridSlice(Slice* parent, const GRIDSLICEDATA& dat) {
    Slice* sl = slicetypes::new_typed_slice(parent, dat, slGrid);
    if (!sl) return nullptr;
    sl->GridData()->Cols = 1;
    sl->GridData()->Rows = 1;
    sl->Draw = DrawGridSlice;
    sl->Dispose = DisposeGridSlice;
    sl->Clone = CloneGridSlice;
    sl->Save = SaveGridSlice;
    sl->Load = LoadGridSlice;
    sl->ChildRefresh = GridChildRefresh;
    sl->ChildDraw = GridChildDraw;
    return sl;
}

GRIDSLICEDATA* GetGridSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetGridSliceData null ptr");
        return nullptr;
    }
    return sl->GridData();
}

void ChangeGridSlice(Slice* sl, int32_t rows, int32_t cols, int32_t show) {
    if (!sl) {
        DEBUG("ChangeGridSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slGrid, "a grid")) return;
    GRIDSLICEDATA* dat = sl->GridData();
    if (!dat) return;
    if (rows > 0) dat->Rows = rows;
    if (cols > 0) dat->Cols = cols;
    if (show > -2) dat->Show = show;
}

// ---- The hooks ------------------------------------------------------------------------

void GridChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly) {
    if (!ch) {
        DEBUG("GridChildRefresh null ptr");
        return;
    }
    if (visibleonly && ch->Visible == NO) return;
    const GRIDSLICEDATA* dat = par->GridData();
    if (!dat) return;
    const XYPAIR cell = cell_size(par, *dat);
    if (childindex < 0) childindex = SliceIndexAmongSiblings(ch);
    const int32_t cols = at_least_1(dat->Cols);
    const int64_t column = childindex % cols, row = childindex / cols;
    const RECTTYPE support{
        wrap32(par->ScreenX + cell.W * column + par->PaddingLeft),
        wrap32(par->ScreenY + cell.H * row + par->PaddingTop),
        wrap32(int64_t{cell.W} - par->PaddingLeft - par->PaddingRight),
        wrap32(int64_t{cell.H} - par->PaddingTop - par->PaddingBottom),
    };
    RefreshChild(ch, support);
}

void GridChildDraw(Slice* sl, int32_t page) {
    if (sl->SliceType != slGrid) {
        DEBUG("GridChildDraw illegal slice type");
        return;
    }
    const GRIDSLICEDATA* dat = sl->GridData();
    if (sl->Clip == NO || !dat) {
        DefaultChildDraw(sl, page);
        return;
    }
    const XYPAIR cell = cell_size(sl, *dat);
    const int32_t cols = at_least_1(dat->Cols);
    const int64_t cells = int64_t{at_least_1(dat->Rows)} * cols;
    Frame* fr = slicetypes::page_frame(page);
    int32_t index = 0;
    for (Slice* ch = sl->FirstChild; ch && index < cells; ch = ch->NextSibling, index++) {
        const int64_t x = sl->ScreenX + int64_t{cell.W} * (index % cols);
        const int64_t y = sl->ScreenY + int64_t{cell.H} * (index / cols);
        const CLIPSTATE saved = GET_CLIPRECT();
        SHRINKCLIP(saturate32(x + sl->PaddingLeft), saturate32(y + sl->PaddingTop),
                   saturate32(x + cell.W - sl->PaddingRight - 1),
                   saturate32(y + cell.H - sl->PaddingBottom - 1), fr);
        DrawSliceRecurse(ch, page, index);
        GET_CLIPRECT() = saved;
    }
}

void DrawGridSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->GridData() || sl->GridData()->Show == 0) return;
    Frame* fr = slicetypes::page_frame(page);
    if (!fr) return;
    const GRIDSLICEDATA& dat = *sl->GridData();
    const int32_t col = UILOOK[13];
    DRAWBOX(fr, sl->ScreenX, sl->ScreenY, sl->Width, sl->Height, col, 1);
    // A grid of many small cells covers far more cells than pixels: only the
    // cells whose lines can reach the clip rectangle draw anything.
    const CLIPSTATE& clip = GET_CLIPRECT(fr);
    const XYPAIR cell = cell_size(sl, dat);
    const IndexRange columns =
        cells_reaching(sl->ScreenX, cell.W, at_least_1(dat.Cols), std::max(clip.l, 0),
                       std::min<int64_t>(clip.r, int64_t{fr->w} - 1));
    const IndexRange rows =
        cells_reaching(sl->ScreenY, cell.H, at_least_1(dat.Rows), std::max(clip.t, 0),
                       std::min<int64_t>(clip.b, int64_t{fr->h} - 1));
    for (int64_t row = rows.first; row <= rows.last; row++) {
        const int32_t y = wrap32(sl->ScreenY + cell.H * row);
        for (int64_t column = columns.first; column <= columns.last; column++) {
            const int32_t x = wrap32(sl->ScreenX + cell.W * column);
            RECTANGLE(fr, x, y, cell.W, 1, col);
            RECTANGLE(fr, x, y, 1, cell.H, col);
        }
    }
}

void DisposeGridSlice(Slice* sl) {
    slicetypes::dispose<GRIDSLICEDATA>(sl);
}

void CloneGridSlice(Slice* src, Slice* clone) {
    if (!src || !clone || !src->GridData() || !clone->GridData()) {
        DEBUG("CloneGridSlice null ptr");
        return;
    }
    *clone->GridData() = *src->GridData();
}

void SaveGridSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->GridData()) {
        DEBUG("SaveGridSlice null ptr");
        return;
    }
    const GRIDSLICEDATA& dat = *sl->GridData();
    SAVEPROPALWAYS(node, "cols", dat.Cols);
    SAVEPROPALWAYS(node, "rows", dat.Rows);
    SAVEPROPALWAYS(node, "show", dat.Show);
}

void LoadGridSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->GridData()) {
        DEBUG("LoadGridSlice null ptr");
        return;
    }
    GRIDSLICEDATA& dat = *sl->GridData();
    dat.Cols = at_least_1(LoadProp(node, "cols", 1));
    dat.Rows = at_least_1(LoadProp(node, "rows", 1));
    dat.Show = LoadPropBool(node, "show");
}
