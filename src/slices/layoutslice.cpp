// The Layout slice: the flow of children into rows, and the type's record and
// constructor. Sizes and paddings may hold any 32-bit value, so the flow works
// in 64 bits and stores screen positions wrapped.
#include "slices/layoutslice.h"

#include <cmath>

#include "foundation/debuglog.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes_internal.h"

using slicetypes::wrap32;

namespace {

// Axis 0 is x, 1 is y.
int64_t size_on(const Slice* sl, int32_t axis) {
    return axis == 0 ? sl->Width : sl->Height;
}

// The first term is widened so that the sum is made in 64 bits; two large 32-bit paddings cannot
// overflow.
int64_t padding_on(const Slice* sl, int32_t axis) {
    return axis == 0 ? int64_t{sl->PaddingLeft} + sl->PaddingRight
                     : int64_t{sl->PaddingTop} + sl->PaddingBottom;
}

// Only the low bit counts, so this holds for a stored direction outside 0..3 too: 5 is horizontal,
// like 1.
bool horizontal(int32_t dir) {
    return (dir & 1) == 1;
}

// Left (3) and up (0) run towards smaller coordinates.
int32_t sign_of(int32_t dir) {
    return (dir & 3) == 3 || (dir & 3) == 0 ? -1 : 1;
}

// 0 nothing, 1 half the room (truncated toward zero), 2 all of it.
int64_t aligned_share(ALIGNTYPE align, int64_t room) {
    // A negative room is shared out too: a child of 130 alone in a row of 100 has room -30, so the
    // middle moves it by -15 and it sticks out evenly on both sides.
    if (align == ALIGNMIDDLE) return room / 2;
    if (align == ALIGNRIGHT) return room;
    return 0;
}

}  // namespace

// Only Secondary_Dir ever changes, so the primary direction wins a conflict: 3 with 1 becomes 3
// with 0. A second call changes nothing.
void LayoutSliceData::Validate() {
    if ((Primary_Dir & 1) == (Secondary_Dir & 1)) Secondary_Dir = horizontal(Primary_Dir) ? 0 : 1;
}

Slice* LayoutSliceData::SkipForward(Slice* sl) const {
    // Without Skip_Hidden a hidden child is returned like any other and so keeps its place in the
    // row.
    if (Skip_Hidden == NO) return sl;
    while (sl && sl->Visible == NO) sl = sl->NextSibling;
    return sl;
}

// Offsets are first measured inside the padding, then spread or aligned, and last moved by the
// leading padding. Nothing is written to the children: LayoutChildrenRefresh pairs the offsets
// with them by walking the chain again.
void LayoutSliceData::SpaceRow(Slice* par, Slice* first, int32_t axis, int32_t sign,
                               std::vector<int64_t>& offsets, int64_t& breadth) {
    // The caller reuses one vector for all rows, so the previous row's offsets must go first; the
    // fit test below also relies on it being empty for the first child.
    offsets.clear();
    const int64_t available = size_on(par, axis) - padding_on(par, axis);
    int64_t pos = 0;
    // Min_Row_Breadth is the floor from which the widest child raises the breadth.
    breadth = Min_Row_Breadth;
    Slice* ch = SkipForward(first);
    while (ch) {
        const int64_t size = size_on(ch, axis);
        // The first child of a row is always taken, even when it does not fit.
        if (!offsets.empty() && size + pos > available) break;
        // Towards smaller coordinates the row is built from the far end: with 100 available and
        // padding 5, children of 30 and 20 get offsets 70 and 45.
        offsets.push_back(sign == -1 ? available - pos - size : pos);
        pos += size + Primary_Padding;
        breadth = std::max(breadth, size_on(ch, 1 - axis));
        ch = SkipForward(ch->NextSibling);
    }
    // The loop ends with ch null only when the chain ran out; a child that did not fit is still
    // held in ch and starts the next row.
    const bool last_row = !ch;
    // pos counts a padding after the last child as well, which is taken off here. For children of
    // 30 and 20 with padding 5, pos is 60 and 100 available leave 45.
    const int64_t extra = available - (pos - Primary_Padding);
    int64_t shift = 0;
    const size_t count = offsets.size();
    if (count > 1 && Justified != NO) {
        // The extra room is divided over the gaps, one fewer than the children. An extra of 7 over
        // three children gives 3.5, which moves the second by 3 and the third by 7, so rounding
        // never builds up and the last one meets the edge.
        double spacing = static_cast<double>(extra) / static_cast<double>(count - 1);
        // A lone last row (or one after unjustified rows) spreads no wider
        // than the row before it.
        if (last_row && Last_Row_Justified == NO)
            spacing = std::min(spacing, _Previous_Row_Spacing);
        // Kept for the next row, which may be a last row limited by it. It starts at 0 in each
        // refresh, so a layout with a single row is not spread unless Last_Row_Justified is set.
        _Previous_Row_Spacing = spacing;
        // The first child stays at the edge where the row begins.
        for (size_t i = 1; i < count; i++)
            offsets[i] += sign * static_cast<int64_t>(std::floor(static_cast<double>(i) * spacing));
    } else {
        // A row built from the far end is first brought to the near end, so that Row_Alignment
        // means the same for both signs. Offsets 70 and 45 with extra 45 become 25 and 0 before
        // the alignment is added.
        if (sign == -1) shift = -extra;
        shift += aligned_share(Row_Alignment, extra);
    }
    shift += horizontal(Primary_Dir) ? par->PaddingLeft : par->PaddingTop;
    if (shift != 0)
        for (int64_t& offset : offsets) offset += shift;
}

void LAYOUT_SLICE_INIT() {
    slice_type_hooks.types[slLayout] = {
        slicetypes::construct_from_defaults<LayoutSliceData, NewLayoutSlice>,
        slicetypes::data_table<LayoutSliceData>("LayoutSliceData")};
}

Slice* NewLayoutSlice(Slice* parent, const LayoutSliceData& dat) {
    Slice* sl = slicetypes::new_typed_slice(parent, dat, slLayout);
    if (!sl) return nullptr;
    sl->Draw = nullptr;
    sl->Dispose = DisposeLayoutSlice;
    sl->Clone = CloneLayoutSlice;
    sl->Save = SaveLayoutSlice;
    sl->Load = LoadLayoutSlice;
    // A child's place depends on the siblings before it, so it is worked out for all of them
    // together in ChildrenRefresh and not child by child.
    sl->ChildRefresh = NullChildRefresh;
    sl->ChildrenRefresh = LayoutChildrenRefresh;
    return sl;
}

LayoutSliceData* GetLayoutSliceData(Slice* sl) {
    return sl ? sl->LayoutData() : nullptr;
}

void LayoutChildrenRefresh(Slice* par) {
    if (!par) {
        DEBUG("LayoutChildRefresh null ptr");
        return;
    }
    LayoutSliceData* dat = par->LayoutData();
    if (!dat) return;
    // This must come before the directions are read: the switch below sets the cursor across the
    // rows and would use the wrong edge if both directions lay on one axis.
    dat->Validate();
    const int32_t primary = dat->Primary_Dir & 3, secondary = dat->Secondary_Dir & 3;
    const int32_t a0 = horizontal(primary) ? 0 : 1, a1 = 1 - a0;
    const int32_t d0 = sign_of(primary), d1 = sign_of(secondary);

    int64_t cursor[2] = {0, 0};
    // clang-format off
    switch (secondary) {
        // Running up or left, the cursor starts at the far inner edge and marks the far side of
        // the next row.
        case 0: cursor[a1] = int64_t{par->Height} - par->PaddingBottom; break;
        case 1: cursor[a1] = par->PaddingLeft; break;
        case 2: cursor[a1] = par->PaddingTop; break;
        case 3: cursor[a1] = int64_t{par->Width} - par->PaddingRight; break;
    }
    // clang-format on
    dat->_Previous_Row_Spacing = 0.0;

    const int32_t inner_w = wrap32(int64_t{par->Width} - par->PaddingLeft - par->PaddingRight);
    const int32_t inner_h = wrap32(int64_t{par->Height} - par->PaddingTop - par->PaddingBottom);
    // Filling children get their size before the flow starts, because SpaceRow reads the sizes to
    // break the rows. Hidden ones keep their old size, even when they still take a place.
    for (Slice* ch = par->FirstChild; ch; ch = ch->NextSibling) {
        if (ch->Visible == NO || ch->Fill == NO) continue;
        if (ch->FillMode == SLICEFILLFULL || ch->FillMode == SLICEFILLHORIZ) ch->Width = inner_w;
        if (ch->FillMode == SLICEFILLFULL || ch->FillMode == SLICEFILLVERT) ch->Height = inner_h;
    }

    std::vector<int64_t> offsets;
    int64_t breadth = 0;
    Slice* ch = dat->SkipForward(par->FirstChild);
    // SpaceRow takes at least one child from a non-null start, so each pass moves ch on and the
    // loop ends.
    while (ch) {
        dat->SpaceRow(par, ch, a0, d0, offsets, breadth);
        for (const int64_t offset : offsets) {
            cursor[a0] = offset;
            // The child's own X and Y are added on top of its flow position; they shift it without
            // moving its neighbours.
            int64_t at[2] = {par->ScreenX + cursor[0] + ch->X, par->ScreenY + cursor[1] + ch->Y};
            const int64_t room = breadth - size_on(ch, a1);
            // With the cursor at 190 and a breadth of 30, the row covers 160 to 190; with a
            // Secondary_Padding of 5 the cursor then goes to 155.
            if (d1 == -1) at[a1] -= breadth;
            at[a1] += aligned_share(dat->Cell_Alignment, room);
            ch->ScreenX = wrap32(at[0]);
            ch->ScreenY = wrap32(at[1]);
            // This has to step exactly as SpaceRow does, or offsets and children would fall out of
            // step. After the last offset ch is the first child of the next row.
            ch = dat->SkipForward(ch->NextSibling);
        }
        cursor[a1] += d1 * (breadth + dat->Secondary_Padding);
    }
}

void DisposeLayoutSlice(Slice* sl) {
    slicetypes::dispose<LayoutSliceData>(sl);
}

// The whole record is copied, including the working value _Previous_Row_Spacing, which the next
// refresh resets.
void CloneLayoutSlice(Slice* src, Slice* clone) {
    if (!src || !clone || !src->LayoutData() || !clone->LayoutData()) {
        DEBUG("CloneLayoutSlice null ptr");
        return;
    }
    *clone->LayoutData() = *src->LayoutData();
}

void SaveLayoutSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->LayoutData()) {
        DEBUG("SaveLayoutSlice null ptr");
        return;
    }
    const LayoutSliceData& dat = *sl->LayoutData();
    SAVEPROPALWAYS(node, "dir0", dat.Primary_Dir);
    SAVEPROPALWAYS(node, "dir1", dat.Secondary_Dir);
    SAVEPROP(node, "padding0", dat.Primary_Padding);
    SAVEPROP(node, "padding1", dat.Secondary_Padding);
    SAVEPROP(node, "skip_hidden", dat.Skip_Hidden);
    SAVEPROP(node, "min_breadth", dat.Min_Row_Breadth);
    SAVEPROP(node, "justified", dat.Justified);
    // A justified row ignores its alignment and an unjustified layout has no
    // last justified row, so only the setting in force is kept.
    if (dat.Justified != NO)
        SAVEPROP(node, "last_row_justified", dat.Last_Row_Justified);
    else
        SAVEPROP(node, "row_align", static_cast<int32_t>(dat.Row_Alignment));
    SAVEPROP(node, "cell_align", static_cast<int32_t>(dat.Cell_Alignment));
}

void LoadLayoutSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !node || !sl->LayoutData()) {
        DEBUG("LoadLayoutSlice null ptr");
        return;
    }
    LayoutSliceData& dat = *sl->LayoutData();
    dat.Primary_Dir = LoadProp(node, "dir0");
    dat.Secondary_Dir = LoadProp(node, "dir1");
    dat.Primary_Padding = LoadProp(node, "padding0");
    dat.Secondary_Padding = LoadProp(node, "padding1");
    dat.Skip_Hidden = LoadPropBool(node, "skip_hidden");
    dat.Min_Row_Breadth = LoadProp(node, "min_breadth");
    dat.Justified = LoadPropBool(node, "justified");
    // SaveLayoutSlice writes only one of last_row_justified and row_align, so the setting not in
    // force when saving does not survive a save and load.
    dat.Last_Row_Justified = LoadPropBool(node, "last_row_justified");
    dat.Row_Alignment = static_cast<ALIGNTYPE>(LoadProp(node, "row_align"));
    dat.Cell_Alignment = static_cast<ALIGNTYPE>(LoadProp(node, "cell_align"));
    // Stored directions may share an axis; 0 with 0 becomes 0 with 1 here.
    dat.Validate();
}
