// The Scroll, Select and Panel slices: scrollbars and scrolling, showing one
// child, splitting in two; and the three records, constructors and change
// operations.
#include "slices/scrollslices.h"

#include <cmath>

#include "foundation/debuglog.h"
#include "gamedata/uicolors.h"
#include "graphics/primitives.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes_internal.h"

using slicetypes::double_to_int32;
using slicetypes::saturate32;
using slicetypes::wrap32;

namespace {

// Axis 0 is x, 1 is y.
int32_t screen_on(const Slice* sl, int32_t axis) {
    return axis == 0 ? sl->ScreenX : sl->ScreenY;
}
int32_t size_on(const Slice* sl, int32_t axis) {
    return axis == 0 ? sl->Width : sl->Height;
}
int32_t& on(XYPAIR& p, int32_t axis) {
    return axis == 0 ? p.X : p.Y;
}

// A rectangle given along an axis and across it.
RECTTYPE rect_on(int32_t axis, int64_t along_pos, int64_t across_pos, int64_t along_size,
                 int64_t across_size) {
    if (axis == 0)
        return {wrap32(along_pos), wrap32(across_pos), wrap32(along_size), wrap32(across_size)};
    // On axis 1 the pairs swap, so callers can work along and across without asking which axis
    // they are on.
    return {wrap32(across_pos), wrap32(along_pos), wrap32(across_size), wrap32(along_size)};
}

// One scrollbar of a Scroll slice, along axis, when the content reaches
// beyond the slice on it: the track just outside the slice's far edge across
// the axis, and the thumb on it.
void draw_scrollbar(Slice* sl, int32_t axis, XYPAIR min, XYPAIR max, const BOXSTYLE& look,
                    Frame* fr) {
    const int32_t across = 1 - axis;
    // How far the content begins before the slice's near edge. The content box includes the slice
    // itself, so min does not lie after that edge.
    const int64_t off = int64_t{screen_on(sl, axis)} - on(min, axis);
    const int64_t total = int64_t{on(max, axis)} - on(min, axis);
    const int64_t length = size_on(sl, axis);
    // Content that fits gets neither track nor thumb on this axis.
    if (total <= length) return;
    const int64_t track_pos = screen_on(sl, axis);
    const int64_t across_pos = int64_t{screen_on(sl, across)} + size_on(sl, across);
    const RECTTYPE track = rect_on(axis, track_pos, across_pos, length, 4);
    RECTANGLE(fr, track.X, track.Y, track.WIDE, track.HIGH, look.BGCOL);
    // Scale from content to track. With a length of 100, content of 400 and off 100 it is 0.25:
    // the thumb starts 25 pixels along the track and is 25 long (25.25 rounded). At the end of the
    // scroll, off 300, it starts at 75 and reaches the end of the track.
    const double per_pixel = static_cast<double>(length) / static_cast<double>(total);
    const int32_t thumb_pos =
        double_to_int32(std::nearbyint(static_cast<double>(track_pos) + per_pixel * off));
    const int32_t thumb_len = double_to_int32(std::nearbyint(per_pixel * (length + 1)));
    const RECTTYPE thumb = rect_on(axis, thumb_pos, across_pos, thumb_len, 4);
    RECTANGLE(fr, thumb.X, thumb.Y, thumb.WIDE, thumb.HIGH, look.EDGECOL);
}

}  // namespace

void SCROLL_SLICES_INIT() {
    using slicetypes::construct_from_defaults;
    slice_type_hooks.types[slScroll] = {construct_from_defaults<SCROLLSLICEDATA, NewScrollSlice>,
                                        slicetypes::data_table<SCROLLSLICEDATA>("ScrollSliceData")};
    slice_type_hooks.types[slSelect] = {construct_from_defaults<SELECTSLICEDATA, NewSelectSlice>,
                                        slicetypes::data_table<SELECTSLICEDATA>("SelectSliceData")};
    slice_type_hooks.types[slPanel] = {construct_from_defaults<PANELSLICEDATA, NewPanelSlice>,
                                       slicetypes::data_table<PANELSLICEDATA>("PanelSliceData")};
}

// ---- Constructors, accessors, change operations --------------------------------------

Slice* NewScrollSlice(Slice* parent, const SCROLLSLICEDATA& dat) {
    Slice* sl = slicetypes::new_typed_slice(parent, dat, slScroll);
    if (!sl) return nullptr;
    // Clipping is on from the start, since the content of a Scroll slice is expected to reach
    // beyond it.
    sl->Clip = YES;
    sl->Dispose = DisposeScrollSlice;
    sl->Clone = CloneScrollSlice;
    sl->Save = SaveScrollSlice;
    sl->Load = LoadScrollSlice;
    sl->ChildDraw = ScrollChildDraw;
    return sl;
}

Slice* NewSelectSlice(Slice* parent, const SELECTSLICEDATA& dat) {
    Slice* sl = slicetypes::new_typed_slice(parent, dat, slSelect);
    if (!sl) return nullptr;
    // Whatever dat holds, a new slice starts without an override, so Index decides which child
    // shows.
    sl->SelectData()->Override = -1;
    sl->Dispose = DisposeSelectSlice;
    sl->Clone = CloneSelectSlice;
    sl->Save = SaveSelectSlice;
    sl->Load = LoadSelectSlice;
    sl->ChildRefresh = SelectChildRefresh;
    return sl;
}

Slice* NewPanelSlice(Slice* parent, const PANELSLICEDATA& dat) {
    Slice* sl = slicetypes::new_typed_slice(parent, dat, slPanel);
    if (!sl) return nullptr;
    // This replaces the Percent given in dat; another share has to be set afterwards, through
    // ChangePanelSlice or by loading.
    sl->PanelData()->Percent = 0.5;
    sl->Dispose = DisposePanelSlice;
    sl->Clone = ClonePanelSlice;
    sl->Save = SavePanelSlice;
    sl->Load = LoadPanelSlice;
    sl->ChildRefresh = PanelChildRefresh;
    sl->ChildDraw = PanelChildDraw;
    return sl;
}

SCROLLSLICEDATA* GetScrollSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetScrollSliceData null ptr");
        return nullptr;
    }
    return sl->ScrollData();
}

SELECTSLICEDATA* GetSelectSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetSelectSliceData null ptr");
        return nullptr;
    }
    return sl->SelectData();
}

PANELSLICEDATA* GetPanelSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetPanelSliceData null ptr");
        return nullptr;
    }
    return sl->PanelData();
}

void ChangeScrollSlice(Slice* sl, int32_t style, int32_t check_depth) {
    if (!sl) {
        DEBUG("ChangeScrollSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slScroll, "a scroll")) return;
    SCROLLSLICEDATA* dat = sl->ScrollData();
    if (!dat) return;
    // There is no upper limit on the stored style; ScrollChildDraw limits it when it picks the
    // look.
    if (style >= 0) dat->Style = style;
    // 0 is a real setting here, meaning no depth limit; only negative values keep the old one.
    if (check_depth >= 0) dat->Check_Depth = check_depth;
}

void ChangeSelectSlice(Slice* sl, int32_t index, int32_t override_) {
    if (!sl) {
        DEBUG("ChangeSelectSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slSelect, "a select")) return;
    SELECTSLICEDATA* dat = sl->SelectData();
    if (!dat) return;
    // -1 is stored as well: as Index it matches no child and hides them all, as Override it hands
    // the choice back to Index.
    if (index >= -1) dat->Index = index;
    if (override_ >= -1) dat->Override = override_;
}

void ChangePanelSlice(Slice* sl, int32_t vertical, int32_t primary, int32_t pixels, double percent,
                      int32_t padding) {
    if (!sl) {
        DEBUG("ChangePanelSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slPanel, "a panel")) return;
    PANELSLICEDATA* dat = sl->PanelData();
    if (!dat) return;
    // Only -2 keeps the old value; -1 counts as non-zero and stores YES.
    if (vertical != -2) dat->Vertical = vertical != 0 ? YES : NO;
    // Larger values become 1, because CalcPanelSupport knows only children 0 and 1.
    if (primary >= 0) dat->Primary = std::min(primary, 1);
    if (pixels >= 0) dat->Pixels = pixels;
    // Only exactly -1.0 keeps the old share. Other values are stored unchecked, and
    // CalcPanelSupport copes with NaN and very large ones.
    if (percent != -1.0) dat->Percent = percent;
    if (padding >= 0) dat->Padding = padding;
}

// ---- Scroll -------------------------------------------------------------------------

void CalcSliceContentsSize(Slice* sl, XYPAIR& min, XYPAIR& max, int32_t check_depth,
                           int32_t depth) {
    // The far corner is held at the 32-bit limit instead of wrapping, because a wrapped corner
    // would come out small and drop out of the maximum.
    const XYPAIR far{saturate32(int64_t{sl->ScreenX} + sl->Width),
                     saturate32(int64_t{sl->ScreenY} + sl->Height)};
    // The outermost call starts the box with the slice itself, overwriting whatever min and max
    // held; deeper calls only widen it. Callers therefore leave depth at 0.
    if (depth == 0) {
        min = sl->ScreenPos();
        max = far;
    } else {
        min = {std::min(min.X, sl->ScreenX), std::min(min.Y, sl->ScreenY)};
        max = {std::max(max.X, far.X), std::max(max.Y, far.Y)};
    }
    // A check_depth of 1 measures the slice and its direct children, 2 also their children; 0 goes
    // all the way down.
    if (check_depth != 0 && depth >= check_depth) return;
    // A hidden child is left out with everything below it. The box is built from stored screen
    // positions, so these must be up to date.
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling)
        if (ch->Visible != NO) CalcSliceContentsSize(ch, min, max, check_depth, depth + 1);
}

void ScrollChildDraw(Slice* sl, int32_t page) {
    // The children are drawn first so that the scrollbars come out on top of them.
    DefaultChildDraw(sl, page);
    const SCROLLSLICEDATA* dat = sl->ScrollData();
    Frame* fr = slicetypes::page_frame(page);
    if (!dat || !fr) return;
    XYPAIR min, max;
    CalcSliceContentsSize(sl, min, max, dat->Check_Depth);
    // The stored style may be anything; the bars stay within the 15 styles.
    const BOXSTYLE& look = BOXLOOK[std::clamp(dat->Style, 0, BOXSTYLE_COUNT - 1)];
    for (int32_t axis = 0; axis < 2; axis++) draw_scrollbar(sl, axis, min, max, look, fr);
}

// Moves the children's own X and Y, not their screen positions, so the effect shows at the next
// refresh. Hidden children move too and stay in line with the rest when they are shown again.
void ScrollAllChildren(Slice* sl, int32_t xmove, int32_t ymove) {
    if (!sl) {
        DEBUG("ScrollAllChildren: null scroll slice ptr");
        return;
    }
    if (sl->SliceType == slGrid) {
        REPORTERR("ScrollAllChildren: can't scroll a Grid slice", 5);
        return;
    }
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
        // A child that fills an axis keeps its position on it; the two axes are tested separately,
        // so one filling only the width still scrolls up and down.
        if (!ch->FillHoriz()) ch->X = wrap_add(ch->X, xmove);
        if (!ch->FillVert()) ch->Y = wrap_add(ch->Y, ymove);
    }
}

// Works out the smallest move that brings desc into view on each axis, then moves all of sl's
// direct children by it; desc is carried along by the child it sits in.
void ScrollToChild(Slice* sl, Slice* desc) {
    if (!sl) {
        DEBUG("ScrollToChild: null scroll slice ptr");
        return;
    }
    if (!desc) {
        DEBUG("ScrollToChild: null child slice ptr");
        return;
    }
    if (!IsAncestor(desc, sl)) {
        REPORTERR("ScrollToChild: can't scroll to a slice that's not a descendant", 5);
        return;
    }
    // The distances below are taken from screen positions, which may be out of date after earlier
    // moves.
    RefreshSliceScreenPos(desc);
    // Bring the far edge in first; the near edge wins for a descendant larger
    // than the window.
    int64_t move[2] = {0, 0};
    // In a window from 0 to 100, a descendant from 120 to 150 moves by -50 and ends at the far
    // edge. One from 20 to 200 would first get -100, which puts its start at -80, so the second
    // test replaces that with -20 and its start meets the near edge.
    for (int32_t axis = 0; axis < 2; axis++) {
        const int64_t near = screen_on(sl, axis), d_near = screen_on(desc, axis);
        const int64_t far = near + size_on(sl, axis), d_far = d_near + size_on(desc, axis);
        if (d_far > far) move[axis] = far - d_far;
        if (d_near + move[axis] < near) move[axis] = near - d_near;
    }
    // A descendant already in view causes no move at all.
    if (move[0] != 0 || move[1] != 0)
        ScrollAllChildren(sl, saturate32(move[0]), saturate32(move[1]));
}

void DisposeScrollSlice(Slice* sl) {
    slicetypes::dispose<SCROLLSLICEDATA>(sl);
}

void CloneScrollSlice(Slice* src, Slice* clone) {
    if (!src || !clone || !src->ScrollData() || !clone->ScrollData()) {
        DEBUG("CloneScrollSlice null ptr");
        return;
    }
    clone->ScrollData()->Style = src->ScrollData()->Style;
    clone->ScrollData()->Check_Depth = src->ScrollData()->Check_Depth;
}

void SaveScrollSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->ScrollData()) {
        DEBUG("SaveScrollSlice null ptr");
        return;
    }
    SAVEPROPALWAYS(node, "style", sl->ScrollData()->Style);
    SAVEPROP(node, "check_depth", sl->ScrollData()->Check_Depth);
}

void LoadScrollSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->ScrollData()) {
        DEBUG("LoadScrollSlice null ptr");
        return;
    }
    sl->ScrollData()->Style = LoadProp(node, "style");
    sl->ScrollData()->Check_Depth = LoadProp(node, "check_depth");
}

// ---- Select -------------------------------------------------------------------------

void SelectChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly) {
    if (!ch) {
        DEBUG("SelectChildRefresh null ptr");
        return;
    }
    const SELECTSLICEDATA* dat = par->SelectData();
    if (!dat) return;
    // A negative index means that the caller does not know it, so it is counted from the sibling
    // chain.
    if (childindex < 0) childindex = SliceIndexAmongSiblings(ch);
    // An Override of 0 or more wins without changing Index, so setting it back to -1 returns to
    // the earlier child.
    const int32_t shown = dat->Override >= 0 ? dat->Override : dat->Index;
    // Visible is rewritten on each refresh, so a value set on a child from elsewhere does not
    // last. An index past the last child hides them all. This comes before DefaultChildRefresh,
    // which is passed visibleonly and should find the new state.
    ch->Visible = childindex == shown ? YES : NO;
    DefaultChildRefresh(par, ch, childindex, visibleonly);
}

// Only Index moves; while an Override is in force the child shown stays the same.
void SelectSliceNext(Slice* sl, bool can_loop) {
    if (!sl) {
        DEBUG("SelectSliceNext null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slSelect, "a select")) return;
    SELECTSLICEDATA* dat = sl->SelectData();
    if (!dat) return;
    // Adding in 64 bits keeps the largest Index from overflowing. With three children and Index 2,
    // next is 3, which becomes 0 when looping and 2 otherwise. Without children the results are 0
    // and -1.
    const int64_t next = int64_t{dat->Index} + 1;
    if (next >= sl->NumChildren)
        dat->Index = can_loop ? 0 : sl->NumChildren - 1;
    else
        dat->Index = static_cast<int32_t>(next);
}

void DisposeSelectSlice(Slice* sl) {
    slicetypes::dispose<SELECTSLICEDATA>(sl);
}

void CloneSelectSlice(Slice* src, Slice* clone) {
    if (!src || !clone || !src->SelectData() || !clone->SelectData()) {
        DEBUG("CloneSelectSlice null ptr");
        return;
    }
    // Override is left out here and in SaveSelectSlice, so a temporary choice does not spread to
    // copies or saved trees.
    clone->SelectData()->Index = src->SelectData()->Index;
}

void SaveSelectSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->SelectData()) {
        DEBUG("SaveSelectSlice null ptr");
        return;
    }
    SAVEPROPALWAYS(node, "index", sl->SelectData()->Index);
}

void LoadSelectSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->SelectData()) {
        DEBUG("LoadSelectSlice null ptr");
        return;
    }
    sl->SelectData()->Index = LoadProp(node, "index");
    sl->SelectData()->Override = -1;
}

// ---- Panel --------------------------------------------------------------------------

void CalcPanelSupport(RECTTYPE& support, Slice* par, int32_t index) {
    if (!par) {
        DEBUG("CalcPanelArea null par ptr");
        return;
    }
    const PANELSLICEDATA* dat = par->PanelData();
    // A child beyond the second gets an empty rectangle at the parent's corner.
    if (index > 1 || !dat) {
        support = {par->ScreenX, par->ScreenY, 0, 0};
        return;
    }
    const int32_t axis = dat->Vertical != NO ? 1 : 0, across = 1 - axis;
    int64_t inner[2] = {int64_t{par->Width} - par->PaddingLeft - par->PaddingRight,
                        int64_t{par->Height} - par->PaddingTop - par->PaddingBottom};
    const int64_t lead[2] = {par->PaddingLeft, par->PaddingTop};
    // The gap between the two parts is taken off first, so that the shares divide only the room
    // the children can use.
    inner[axis] -= dat->Padding;
    // The primary share is worked out in floating point, so damaged or
    // script-made values can make it NaN or far larger than 32 bits.
    const double share_d = std::floor(dat->Percent * static_cast<double>(inner[axis]));
    // Percent and Pixels add up: with 200 of room, 0.5 and 20 give a share of 120. A NaN product
    // leaves Pixels alone as the share, and the conversion brings the result into 32 bits.
    const int64_t share =
        double_to_int32(std::isnan(share_d) ? dat->Pixels : share_d + dat->Pixels);
    // Take a width of 210 without edge paddings, Padding 10 and a share of 120. With Primary 0,
    // child 0 covers 0 to 120 and child 1 starts at 130 with 80. With Primary 1, child 0 has 80
    // and child 1 starts at 200 - 120 + 10 = 90, ending at 210.
    int64_t along_pos;
    if (index == 0)
        along_pos = lead[axis];
    else if (index == dat->Primary)
        along_pos = lead[axis] + inner[axis] - share + dat->Padding;
    else
        along_pos = lead[axis] + share + dat->Padding;
    const int64_t along_size = index == dat->Primary ? share : inner[axis] - share;
    // Across the split both children get the parent's full inner extent.
    support = rect_on(axis, along_pos + screen_on(par, axis), lead[across] + screen_on(par, across),
                      along_size, inner[across]);
}

void PanelChildRefresh(Slice* par, Slice* ch, int32_t childindex, bool visibleonly) {
    if (!ch) {
        DEBUG("PanelChildRefresh null ptr");
        return;
    }
    if (visibleonly && ch->Visible == NO) return;
    if (childindex < 0) childindex = SliceIndexAmongSiblings(ch);
    // Children after the second are not placed, and PanelChildDraw does not draw them either.
    if (childindex > 1) return;
    RECTTYPE support{};
    CalcPanelSupport(support, par, childindex);
    RefreshChild(ch, support);
}

void PanelChildDraw(Slice* sl, int32_t page) {
    Frame* fr = slicetypes::page_frame(page);
    int32_t index = 0;
    // Hidden children are counted too, so hiding the first does not move the second into its part.
    for (Slice* ch = sl->FirstChild; ch && index < 2; ch = ch->NextSibling, index++) {
        const bool clips = sl->Clip != NO;
        CLIPSTATE saved{};
        if (clips) {
            // The clip is saved and restored around each child; otherwise the second would be cut
            // to the first one's part as well.
            saved = GET_CLIPRECT();
            RECTTYPE r{};
            CalcPanelSupport(r, sl, index);
            // The right and bottom limits are inclusive, hence the -1: a part at 10 with a width
            // of 100 ends at 109.
            SHRINKCLIP(r.X, r.Y, saturate32(int64_t{r.X} + r.WIDE - 1),
                       saturate32(int64_t{r.Y} + r.HIGH - 1), fr);
        }
        DrawSliceRecurse(ch, page, index);
        if (clips) GET_CLIPRECT() = saved;
    }
}

void DisposePanelSlice(Slice* sl) {
    slicetypes::dispose<PANELSLICEDATA>(sl);
}

// The whole record is copied at once, so a field added to PANELSLICEDATA is cloned without a
// change here, but saving and loading need their own lines.
void ClonePanelSlice(Slice* src, Slice* clone) {
    if (!src || !clone || !src->PanelData() || !clone->PanelData()) {
        DEBUG("ClonePanelSlice null ptr");
        return;
    }
    *clone->PanelData() = *src->PanelData();
}

void SavePanelSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->PanelData()) {
        DEBUG("SavePanelSlice null ptr");
        return;
    }
    const PANELSLICEDATA& dat = *sl->PanelData();
    SAVEPROPALWAYS(node, "vertical", dat.Vertical);
    SAVEPROPALWAYS(node, "primary", dat.Primary);
    SAVEPROP(node, "pixels", dat.Pixels);
    SAVEPROPALWAYS(node, "percent", dat.Percent);
    SAVEPROP(node, "padding", dat.Padding);
}

void LoadPanelSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->PanelData()) {
        DEBUG("LoadPanelSlice null ptr");
        return;
    }
    PANELSLICEDATA& dat = *sl->PanelData();
    dat.Vertical = LoadPropBool(node, "vertical");
    // A Primary other than 0 or 1 would match neither child in CalcPanelSupport, and both would
    // get the secondary share.
    dat.Primary = std::clamp(LoadProp(node, "primary"), 0, 1);
    dat.Pixels = LoadProp(node, "pixels");
    dat.Percent = LoadPropFloat(node, "percent");
    dat.Padding = LoadProp(node, "padding");
}
