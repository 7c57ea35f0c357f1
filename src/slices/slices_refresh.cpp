// The slice tree's geometry and life on screen: placing a child in its
// parent, drawing a tree with clipping, refreshing screen positions without
// drawing, per-tick motion, hit tests and cloning.
//
// Positions, sizes and paddings come from scripts and saved trees and may hold
// any 32-bit value: sums are taken in 64 bits and stored back wrapped.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "slices/slices.h"

namespace {

int32_t wrap32(int64_t v) {
    // The cast through uint32_t drops everything above the low 32 bits, so 2147483648 comes back
    // as -2147483648. Screen coordinates and computed sizes are stored this way.
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

int32_t saturate32(int64_t v) {
    // Used where an edge has to stay on its own side of the screen: 2147483648 becomes 2147483647
    // here, while wrap32 would turn it into the most negative value.
    return static_cast<int32_t>(BOUND(v, int64_t{INT32_MIN}, int64_t{INT32_MAX}));
}

// An integral double of any size, reduced to 32 bits as an integer sum would
// be; 0 for infinities and NaN (a saved residue can hold anything).
int64_t integral_to_int64(double d) {
    if (!std::isfinite(d)) return 0;
    // Casting a double outside the int64 range is undefined, so fmod first brings the magnitude
    // below 2^32. The remainder keeps the sign of d and differs from it by a multiple of 2^32, so
    // the caller's wrap32 ends on the same 32 bits.
    return static_cast<int64_t>(std::fmod(d, 4294967296.0));
}

// The half of a size, rounded toward zero.
int32_t half(int32_t n) {
    return n / 2;
}

// 0, half or all of size for 0, 1, 2; 0 otherwise.
int32_t point_offset(int32_t which, int32_t size) {
    // clang-format off
    switch (which) {
        case 0: return 0;
        case 1: return half(size);
        case 2: return size;
        default: return 0;
    }
    // clang-format on
}

}  // namespace

// ---- Placement ----------------------------------------------------------------------

namespace {

// The tree walks ask it of every slice they visit, none of them null.
Slice* attach_parent(const Slice* sl) {
    // Any Attach mode other than SLSLICE means the screen. For SLSLICE an explicit Attached slice
    // wins over the tree parent, and a slice with neither falls back to the screen. The result is
    // null only when SCREENSLICE is, which is why the walks still test it.
    if (sl->Attach != SLSLICE) return SCREENSLICE;
    if (sl->Attached) return sl->Attached;
    if (sl->Parent) return sl->Parent;
    return SCREENSLICE;
}

}  // namespace

Slice* GetSliceRefreshAttachParent(Slice* sl) {
    if (!sl) {
        DEBUG("GetSliceRefreshAttachParent null ptr");
        return nullptr;
    }
    return attach_parent(sl);
}

int32_t SliceXAlign(Slice* sl, int32_t supportw) {
    if (!sl) {
        DEBUG("SliceXAlign null ptr");
        return 0;
    }
    // The align offset is a point inside the support, the anchor offset a point inside the slice.
    // Placement adds the first and subtracts the second, so the two points meet when X is 0.
    return point_offset(sl->AlignHoriz, supportw);
}

int32_t SliceYAlign(Slice* sl, int32_t supporth) {
    if (!sl) {
        DEBUG("SliceYAlign null ptr");
        return 0;
    }
    return point_offset(sl->AlignVert, supporth);
}

int32_t SliceXAnchor(Slice* sl) {
    if (!sl) {
        DEBUG("SliceXAnchor null ptr");
        return 0;
    }
    return point_offset(sl->AnchorHoriz, sl->Width);
}

int32_t SliceYAnchor(Slice* sl) {
    if (!sl) {
        DEBUG("SliceYAnchor null ptr");
        return 0;
    }
    return point_offset(sl->AnchorVert, sl->Height);
}

int32_t SliceEdgeX(Slice* sl, int32_t edge) {
    if (!sl) {
        DEBUG("SliceEdgeX null ptr");
        return 0;
    }
    // The result is relative to the slice's own left side; ScreenX is not added.
    return point_offset(edge, sl->Width);
}

int32_t SliceEdgeY(Slice* sl, int32_t edge) {
    if (!sl) {
        DEBUG("SliceEdgeY null ptr");
        return 0;
    }
    return point_offset(edge, sl->Height);
}

void RealignSlice(Slice* sl, int32_t halign, int32_t valign, int32_t hanchor, int32_t vanchor) {
    if (!sl) {
        DEBUG("SliceRealign null ptr");
        return;
    }
    // -1 leaves a setting as it is. Other values are stored unchecked, and point_offset treats
    // those outside 0 to 2 as 0.
    if (halign != -1) sl->AlignHoriz = static_cast<ALIGNTYPE>(halign);
    if (valign != -1) sl->AlignVert = static_cast<ALIGNTYPE>(valign);
    if (hanchor != -1) sl->AnchorHoriz = static_cast<ALIGNTYPE>(hanchor);
    if (vanchor != -1) sl->AnchorVert = static_cast<ALIGNTYPE>(vanchor);
}

void CenterSlice(Slice* sl) {
    RealignSlice(sl, ALIGNMIDDLE, ALIGNMIDDLE, ALIGNMIDDLE, ALIGNMIDDLE);
}

void DefaultChildRefresh(Slice* par, Slice* ch, int32_t, bool visibleonly) {
    if (!ch) {
        DEBUG("DefaultChildRefresh null ptr");
        return;
    }
    // A hidden child keeps the screen position and size of its last refresh. Callers that need it
    // placed anyway, such as the hit tests and RefreshSliceScreenPos, pass false.
    if (visibleonly && ch->Visible == NO) return;
    // A support narrower than the padding keeps its negative size.
    const RECTTYPE support{
        wrap32(int64_t{par->ScreenX} + par->PaddingLeft),
        wrap32(int64_t{par->ScreenY} + par->PaddingTop),
        wrap32(int64_t{par->Width} - par->PaddingLeft - par->PaddingRight),
        wrap32(int64_t{par->Height} - par->PaddingTop - par->PaddingBottom),
    };
    // The child is placed in the padded area, not the full parent: a parent at 50, 100 wide with
    // 10 of padding on both sides, gives a support at 60 that is 80 wide.
    RefreshChild(ch, support);
}

namespace {

// One axis of RefreshChild: the screen coordinate of the child's start edge,
// and with a fill of this axis its size.
int32_t place_on_axis(int32_t support_pos, int32_t support_size, int32_t pos, int32_t align_offset,
                      int32_t anchor_offset, ALIGNTYPE clamp, bool fill, int32_t& size) {
    // With a support at 0 of size 100, a child of size 20 with pos 5 and middle align and anchor
    // starts at 0 + 5 + 50 - 10 = 45.
    int64_t at = int64_t{support_pos} + pos + align_offset - anchor_offset;
    // ALIGNLEFT keeps the start edge from going before the support, ALIGNRIGHT keeps the end edge
    // from going past it. Only one side is held, so a child larger than the support still sticks
    // out at the other.
    if (clamp == ALIGNLEFT)
        at = std::max<int64_t>(at, support_pos);
    else if (clamp == ALIGNRIGHT)
        at = std::min<int64_t>(at, int64_t{support_pos} + support_size - size);
    // Fill comes last and overrides position, anchor and clamp alike. The size is written back
    // into the child's own Width or Height, so the size it had before is lost.
    if (fill) {
        at = support_pos;
        size = support_size;
    }
    return wrap32(at);
}

}  // namespace

void RefreshChild(Slice* ch, const RECTTYPE& support) {
    const bool fills = ch->Fill != NO;
    // Fill switches filling on at all and FillMode picks the axes, so a FillMode without Fill
    // changes nothing. An axis that is not filled keeps its own size and position.
    const bool fillh = fills && (ch->FillMode == SLICEFILLFULL || ch->FillMode == SLICEFILLHORIZ);
    const bool fillv = fills && (ch->FillMode == SLICEFILLFULL || ch->FillMode == SLICEFILLVERT);
    ch->ScreenX = place_on_axis(support.X, support.WIDE, ch->X, point_offset(ch->AlignHoriz, support.WIDE),
                                point_offset(ch->AnchorHoriz, ch->Width), ch->ClampHoriz, fillh, ch->Width);
    ch->ScreenY = place_on_axis(support.Y, support.HIGH, ch->Y, point_offset(ch->AlignVert, support.HIGH),
                                point_offset(ch->AnchorVert, ch->Height), ch->ClampVert, fillv, ch->Height);
}

// Smallest parent size on one axis that holds a child, where position is the child's start
// relative to the align point. A middle-aligned child of size 10 at -2 gives max(4, 2 * 8) = 16:
// the centre is then at 8 and the child spans 6 to 16.
int64_t SliceExtent(int64_t position, int64_t size, int32_t align) {
    // clang-format off
    switch (align) {
        case ALIGNLEFT: return position + size;
        // The child starts at parent size + position, which must not be negative, so its own size
        // plays no part: position -13 needs a parent of 13.
        case ALIGNRIGHT: return -position;
        default: return std::max(-2 * position, 2 * (position + size));
    }
    // clang-format on
}

void UpdateCoverSize(Slice* sl) {
    // These types are left alone even when CoverChildren is set on them; none of the sums below
    // apply to their children.
    if (sl->SliceType == slPanel || sl->SliceType == slGrid || sl->SliceType == slLayout) return;
    int64_t needw = 0, needh = 0;
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
        // Hidden children take no room, so showing or hiding a child can change the size at the
        // next update.
        if (ch->Visible == NO) continue;
        const int64_t posx = int64_t{ch->X} - SliceXAnchor(ch);
        const int64_t posy = int64_t{ch->Y} - SliceYAnchor(ch);
        // A child that fills an axis takes its size from this slice, so counting it would make the
        // two sizes depend on each other and keep the slice from shrinking.
        if (!ch->FillHoriz()) needw = std::max(needw, SliceExtent(posx, ch->Width, ch->AlignHoriz));
        if (!ch->FillVert()) needh = std::max(needh, SliceExtent(posy, ch->Height, ch->AlignVert));
    }
    // The extents are measured inside the padding, which is therefore added on both sides. With no
    // child to count the size is the padding alone, and negative padding cannot take it below 0.
    if (sl->CoverChildren & COVERHORIZ)
        sl->Width = wrap32(std::max<int64_t>(0, sl->PaddingLeft + needw + sl->PaddingRight));
    if (sl->CoverChildren & COVERVERT)
        sl->Height = wrap32(std::max<int64_t>(0, sl->PaddingTop + needh + sl->PaddingBottom));
}

COVERMODES SliceLegalCoverModes(Slice* sl) {
    if (sl->SliceType == slPanel || sl->SliceType == slGrid || sl->SliceType == slScroll)
        return COVERNONE;
    if (!SlicePossiblyResizable(sl)) return COVERNONE;
    // An axis that fills its parent cannot also follow its children. Filling horizontally leaves
    // COVERVERT, filling vertically takes COVERVERT away, and filling both ways does both and
    // leaves no mode.
    int32_t modes = COVERFULL;
    if (sl->FillHoriz()) modes = COVERVERT;
    if (sl->FillVert()) modes -= COVERVERT;
    return static_cast<COVERMODES>(modes);
}

bool SlicePossiblyResizable(Slice* sl) {
    if (!sl) return false;
    switch (sl->SliceType) {
        case slSpecial:
        case slContainer:
        case slRectangle:
        case slLine:
        case slGrid:
        case slEllipse:
        case slSelect:
        case slScroll:
        case slPanel:
        case slLayout:
            return true;
        case slText:
            // Text can be resized only while it wraps and a sprite only while it is scaled. The
            // type's own code answers through the hook; without slice data or a hook the answer is
            // no.
            return sl->SliceData && slice_type_hooks.text_wrap && slice_type_hooks.text_wrap(sl);
        case slSprite:
            return sl->SliceData && slice_type_hooks.sprite_scaled &&
                   slice_type_hooks.sprite_scaled(sl);
        case slMap:
            return false;
        default:
            // A slice type added later needs a case above, otherwise it is reported as a bug and
            // treated as having a fixed size.
            showbug("SliceResizable needs to be updated for type " + std::to_string(sl->SliceType));
            return false;
    }
}

// ---- Drawing ------------------------------------------------------------------------

namespace {

// The emptied block of a finished draw, taken by the next: map mode draws its
// tree every tick, and a block of its own each time is a malloc and a free.
SLICECONTEXT** spare_context_stack = nullptr;

// CONTEXT_STACK belongs to one top-level draw. A Draw hook that starts another
// gets a stack of its own, and the outer one is back afterwards.
class ContextStackScope {
  public:
    ContextStackScope() : outer_(CONTEXT_STACK) {
        // Taking the spare block also clears the pointer, so a nested draw finds none and
        // allocates its own instead of writing into the stack in use.
        CONTEXT_STACK = std::exchange(spare_context_stack, nullptr);
        if (!CONTEXT_STACK) V_NEW(CONTEXT_STACK, 0, 2);
    }
    ~ContextStackScope() {
        // At most one block is kept. In a nested draw the inner scope ends first and leaves its
        // block as the spare; the outer one then finds the place taken and frees its own.
        if (CONTEXT_STACK && !spare_context_stack) {
            if (array_length(CONTEXT_STACK) != 0) v_resize(CONTEXT_STACK, 0);
            spare_context_stack = CONTEXT_STACK;
        } else {
            v_free(CONTEXT_STACK);
        }
        CONTEXT_STACK = outer_;
    }
    ContextStackScope(const ContextStackScope&) = delete;
    ContextStackScope& operator=(const ContextStackScope&) = delete;

  private:
    SLICECONTEXT** outer_;
};

// True when the slice's context went on CONTEXT_STACK, to come off again after its subtree.
bool push_context(Slice* sl) {
    // The caller must pop only when this returned true. A slice without a context, or a
    // DrawSliceRecurse outside any ContextStackScope, adds nothing to the stack.
    if (!sl->Context || !CONTEXT_STACK) return false;
    v_append(CONTEXT_STACK, sl->Context);
    return true;
}

void pop_context() {
    array_t stack = CONTEXT_STACK;
    if (array_length(stack) > 0) array_shrink(&stack, 1);
    // array_shrink works on the handle through its address, so the handle it leaves is stored back
    // in CONTEXT_STACK.
    CONTEXT_STACK = static_cast<SLICECONTEXT**>(stack);
}

Frame* page_frame(int32_t page) {
    if (page < 0 || page >= static_cast<int32_t>(VPAGES.size())) return nullptr;
    return VPAGES[page];
}

void draw_own_content(Slice* sl, int32_t page) {
    if (!sl->Draw) return;
    // Only slices with a Draw hook are counted; a visible slice without one still has its children
    // drawn.
    NumDrawnSlices = wrap_add(NumDrawnSlices, 1);
    sl->Draw(sl, page);
}

}  // namespace

void DrawSlice(Slice* sl, int32_t page) {
    ContextStackScope contexts;
    // The top slice is drawn on its own and not from a sibling walk, so it has no child index and
    // gets -1.
    DrawSliceRecurse(sl, page, -1);
}

void DrawSliceRecurse(Slice* sl, int32_t page, int32_t childindex) {
    if (!sl) {
        DEBUG("DrawSliceRecurse null ptr");
        return;
    }
    const bool pushed = push_context(sl);
    // Placement comes first because drawing and the placing of children start from this slice's
    // screen position. It is done by the attach parent's hook, which need not belong to the slice
    // whose children are being drawn.
    if (Slice* attach = attach_parent(sl)) attach->ChildRefresh(attach, sl, childindex, true);
    if (sl->Visible != NO) {
        // The order matters: the covering size is settled before the slice draws itself and before
        // its children align to its Width and Height, and sorting comes before ChildDraw, which
        // walks the siblings in list order.
        if (sl->CoverChildren != COVERNONE) UpdateCoverSize(sl);
        draw_own_content(sl, page);
        if (sl->AutoSort != SLAUTOSORTNONE) AutoSortChildren(sl);
        sl->ChildDraw(sl, page);
    }
    // The pop is outside the visibility test because the push is too; an invisible slice has to
    // leave the stack as it found it.
    if (pushed) pop_context();
}

void DefaultChildDraw(Slice* sl, int32_t page) {
    // Runs once before the loop, so a parent that works on its children as a group is done before
    // the first of them is placed.
    if (sl->ChildrenRefresh) sl->ChildrenRefresh(sl);
    const bool clips = sl->Clip != NO;
    CLIPSTATE saved{};
    if (clips) {
        saved = GET_CLIPRECT();
        // Inclusive edges of the padded rectangle; clipping only ever narrows.
        SHRINKCLIP(saturate32(int64_t{sl->ScreenX} + sl->PaddingLeft),
                   saturate32(int64_t{sl->ScreenY} + sl->PaddingTop),
                   saturate32(int64_t{sl->ScreenX} + sl->Width - sl->PaddingRight - 1),
                   saturate32(int64_t{sl->ScreenY} + sl->Height - sl->PaddingBottom - 1),
                   page_frame(page));
    }
    int32_t childindex = 0;
    // Hidden children use up an index too. SliceRefreshRecurse and find_hit count the same way, so
    // a ChildRefresh hook sees the same number for a child in all three walks.
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling)
        DrawSliceRecurse(ch, page, childindex++);
    // The clip rectangle is shared state; without this the narrowing would carry over to the
    // slice's siblings and whatever is drawn next.
    if (clips) GET_CLIPRECT() = saved;
}

void DrawSliceAt(Slice* sl, int32_t x, int32_t y, int32_t w, int32_t h, int32_t page,
                 bool ignore_offset) {
    if (!sl) {
        DEBUG("DrawSliceAt null ptr");
        return;
    }
    if (sl->Visible == NO) return;
    ContextStackScope contexts;
    // The rectangle stands in for the parent: a container of no padding, in no tree.
    Slice holder;
    holder.SliceType = slContainer;
    holder.ScreenX = x;
    holder.ScreenY = y;
    holder.Width = w;
    holder.Height = h;
    const XYPAIR kept = sl->Pos();
    // X and Y are zeroed only for this draw and put back at the end. Align, anchor, clamp and fill
    // still apply within the rectangle.
    if (ignore_offset) sl->X = sl->Y = 0;
    // The attach parent is bypassed, so ScreenX and ScreenY afterwards describe this rectangle
    // until the next refresh. A filling slice also keeps the size it was given here.
    DefaultChildRefresh(&holder, sl, -1, true);
    draw_own_content(sl, page);
    AutoSortChildren(sl);
    sl->ChildDraw(sl, page);
    if (ignore_offset) {
        sl->X = kept.X;
        sl->Y = kept.Y;
    }
}

SLICECONTEXT** CalcContextStack(Slice* sl) {
    SLICECONTEXT** stack = nullptr;
    V_NEW(stack, 0, 2);
    // Contexts are gathered from the slice upward and then reversed, which gives the order in
    // which a draw pushes them, outermost first. The array is a new one that belongs to the
    // caller, and is empty when no slice on the way has a context.
    for (Slice* up = sl; up; up = up->Parent)
        if (up->Context) v_append(stack, up->Context);
    array_t h = stack;
    array_reverse(&h);
    return static_cast<SLICECONTEXT**>(h);
}

// ---- The screen slice ---------------------------------------------------------------

namespace {
bool screen_size_changed = false;
}

bool UpdateRootSliceSize(Slice* sl) {
    if (!sl) return false;
    const XYPAIR res = GET_RESOLUTION();
    const bool changed = res.W != sl->Width || res.H != sl->Height;
    sl->Width = res.W;
    sl->Height = res.H;
    return changed;
}

bool UpdateScreenSlice(bool clear_changed_flag) {
    // The flag remembers a change across calls. If a call with false sees a resize, later calls
    // keep returning true, even at a steady size, until one passes true and clears it.
    if (UpdateRootSliceSize(SCREENSLICE)) screen_size_changed = true;
    const bool result = screen_size_changed;
    if (clear_changed_flag) screen_size_changed = false;
    return result;
}

// ---- Refreshing without drawing -----------------------------------------------------

void RefreshSliceScreenPos(Slice* sl) {
    if (!sl) return;
    Slice* attach = GetSliceRefreshAttachParent(sl);
    if (!attach) return;
    // Positions are built from the top down: the attach parent's own chain is refreshed first,
    // since its ChildRefresh starts from its screen position. The recursion ends at the screen
    // slice.
    if (attach != SCREENSLICE) RefreshSliceScreenPos(attach);
    // The tree parent's hook runs even when the slice is attached elsewhere. The index passed
    // below is -1 because no sibling walk has counted the slice.
    if (sl->Parent && sl->Parent->ChildrenRefresh) sl->Parent->ChildrenRefresh(sl->Parent);
    attach->ChildRefresh(attach, sl, -1, false);
}

// Places the descendants but not sl itself, whose screen position must already be current.
// RefreshSliceTreeScreenPos does both in that order.
void SliceRefreshRecurse(Slice* sl) {
    if (sl->ChildrenRefresh) sl->ChildrenRefresh(sl);
    int32_t childindex = 0;
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
        if (Slice* attach = attach_parent(ch)) attach->ChildRefresh(attach, ch, childindex, false);
        SliceRefreshRecurse(ch);
        childindex++;
    }
}

void RefreshSliceTreeScreenPos(Slice* sl) {
    if (!sl) return;
    RefreshSliceScreenPos(sl);
    SliceRefreshRecurse(sl);
}

// ---- Motion -------------------------------------------------------------------------

void SetSliceTarg(Slice* sl, int32_t x, int32_t y, int32_t ticks) {
    if (!sl) {
        DEBUG("SetSliceTarg null ptr");
        return;
    }
    // A fraction left from an earlier move would shift the first steps of this one. Any velocity
    // is cancelled as well, and ticks of 0 or less start no movement.
    sl->TargResidue_X = 0.0;
    sl->TargResidue_Y = 0.0;
    sl->Targ = {x, y};
    sl->TargTicks = ticks;
    sl->Velocity = {0, 0};
    sl->VelTicks = {0, 0};
}

namespace {

// Map mode advances its whole tree every tick, and mostly nothing in it
// moves: a slice without target ticks or velocity ticks is only looked at.
void advance_tree(Slice* sl) {
    // Pausing stops the whole subtree, not just this slice, and the tick counts stay where they
    // are until it resumes.
    if (sl->Paused != NO) return;
    if (sl->TargTicks > 0) SeekSliceTarg(sl);
    if (sl->VelTicks.X != 0 || sl->VelTicks.Y != 0) ApplySliceVelocity(sl);
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) advance_tree(ch);
}

}  // namespace

void AdvanceSlice(Slice* sl) {
    if (!sl) {
        DEBUG("AdvanceSlice null ptr");
        return;
    }
    advance_tree(sl);
}

namespace {

// One axis of a timed move: the remaining distance over the remaining ticks,
// with the fraction carried to the next tick. Halves round to even.
void seek_axis(int32_t& pos, int32_t targ, double& residue, int32_t ticks) {
    // ticks still includes the current one, so the last step divides by 1. From 0 to 10 in 4
    // ticks, t is 2.5, 3.17, 2.67 and 1.67, the steps are 2, 3, 3 and 2, and the positions 2, 5, 8
    // and 10.
    const double t = static_cast<double>(int64_t{targ} - pos) / ticks + residue;
    const double step = std::nearbyint(t);
    // An infinite or NaN fraction is dropped here; carried on, it would spoil each later tick of
    // the move.
    residue = std::isfinite(t - step) ? t - step : 0.0;
    pos = wrap32(pos + integral_to_int64(step));
}

void velocity_axis(int32_t& pos, int32_t& velocity, int32_t& velticks) {
    if (velticks != 0) pos = wrap_add(pos, velocity);
    // A positive count moves that many times and then clears the velocity: 3 with 2 ticks moves 6
    // in all. A negative count is never lowered, so the slice keeps moving until something else
    // changes it.
    if (velticks > 0 && --velticks == 0) velocity = 0;
}

}  // namespace

void SeekSliceTarg(Slice* sl) {
    if (sl->TargTicks <= 0) return;
    seek_axis(sl->X, sl->Targ.X, sl->TargResidue_X, sl->TargTicks);
    seek_axis(sl->Y, sl->Targ.Y, sl->TargResidue_Y, sl->TargTicks);
    // The last tick sets the target outright, so the move ends exactly there whatever residue or
    // wrapping did on the way.
    if (--sl->TargTicks == 0) {
        sl->X = sl->Targ.X;
        sl->Y = sl->Targ.Y;
    }
}

void ApplySliceVelocity(Slice* sl) {
    velocity_axis(sl->X, sl->Velocity.X, sl->VelTicks.X);
    velocity_axis(sl->Y, sl->Velocity.Y, sl->VelTicks.Y);
}

// ---- Hit tests and searches ---------------------------------------------------------

namespace {

// Twice the distance between the centres against the sum of the sizes.
bool spans_overlap(int32_t pos1, int32_t size1, int32_t pos2, int32_t size2) {
    const int64_t twice_apart = (2 * int64_t{pos1} + size1) - (2 * int64_t{pos2} + size2);
    // Spans that only touch do not overlap: 0 to 10 against 10 to 20 gives 20 < 20, which is
    // false, while a start of 9 gives 18 < 20. A span of size 0 strictly inside another does
    // count.
    return std::llabs(twice_apart) < int64_t{size1} + size2;
}

bool rect_holds(const Slice* sl, int64_t x, int64_t y) {
    return sl->ScreenX <= x && x < int64_t{sl->ScreenX} + sl->Width && sl->ScreenY <= y &&
           y < int64_t{sl->ScreenY} + sl->Height;
}

// The walk of FindSliceCollision and FindSliceAtPoint: each child is placed by
// the searched parent's own hook, matches are counted in pre-order, Special
// slices are searched into but never returned, and a clipping child that
// misses hides its descendants. skip's whole subtree is left out.
template <class Hit>
Slice* find_hit(Slice* parent, Slice* skip, const Hit& hit, int32_t& num, bool descend,
                bool visibleonly) {
    int32_t childindex = 0;
    for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling, childindex++) {
        if (ch == skip) continue;
        // The child is placed before it is tested, and before its own children are, since they are
        // placed from it. The position of the slice first searched is used as it stands, so it has
        // to be current.
        parent->ChildRefresh(parent, ch, childindex, false);
        if (visibleonly && ch->Visible == NO) continue;
        bool recurse = descend;
        if (hit(ch)) {
            if (ch->SliceType != slSpecial) {
                // num is the caller's variable and says how many matches to pass over: 0 returns
                // the first, 2 the third. When the search fails it has gone down by the matches
                // met, so 5 with three matches ends at 2.
                if (num == 0) return ch;
                num = wrap_sub(num, 1);
            }
        } else if (ch->Clip != NO) {
            recurse = false;
        }
        if (recurse) {
            if (Slice* found = find_hit(ch, skip, hit, num, true, visibleonly)) return found;
        }
    }
    return nullptr;
}

}  // namespace

bool SliceCollide(Slice* sl1, Slice* sl2) {
    if (!sl1 || !sl2) return false;
    return spans_overlap(sl1->ScreenX, sl1->Width, sl2->ScreenX, sl2->Width) &&
           spans_overlap(sl1->ScreenY, sl1->Height, sl2->ScreenY, sl2->Height);
}

bool SliceCollidePoint(Slice* sl, XYPAIR point) {
    if (!sl) return false;
    return rect_holds(sl, point.X, point.Y);
}

bool SliceContains(Slice* sl1, Slice* sl2) {
    if (!sl1 || !sl2) return false;
    RefreshSliceScreenPos(sl1);
    RefreshSliceScreenPos(sl2);
    // Tests the first and the last pixel of sl2, hence the - 1: a slice 10 wide at 0 ends at pixel
    // 9 and so fits in a parent of the same size.
    return rect_holds(sl1, sl2->ScreenX, sl2->ScreenY) &&
           rect_holds(sl1, int64_t{sl2->ScreenX} + sl2->Width - 1,
                      int64_t{sl2->ScreenY} + sl2->Height - 1);
}

Slice* FindSliceCollision(Slice* parent, Slice* sl, int32_t& num, bool descend, bool visibleonly) {
    if (!parent || !sl) {
        DEBUG("FindSliceCollision null ptr");
        return nullptr;
    }
    return find_hit(
        parent, sl, [sl](Slice* ch) { return SliceCollide(ch, sl); }, num, descend, visibleonly);
}

Slice* FindSliceAtPoint(Slice* parent, XYPAIR point, int32_t& num, bool descend, bool visibleonly) {
    if (!parent) {
        DEBUG("FindSliceAtPoint null ptr");
        return nullptr;
    }
    return find_hit(
        parent, nullptr, [point](Slice* ch) { return SliceCollidePoint(ch, point); }, num, descend,
        visibleonly);
}

bool SliceIsInvisible(Slice* sl) {
    if (!sl) {
        DEBUG("SliceIsInvisible: null slice");
        return true;
    }
    for (Slice* up = sl; up; up = up->Parent)
        if (up->Visible == NO) return true;
    return false;
}

bool SliceIsInvisibleOrClipped(Slice* sl) {
    // A null slice counts as invisible, so sl is not null past this line.
    if (SliceIsInvisible(sl)) return true;
    // Uses the screen positions as last refreshed. Only the Parent chain is checked, each clipping
    // ancestor on its own and by its full rectangle without padding.
    for (Slice* up = sl->Parent; up; up = up->Parent)
        if (up->Clip != NO && !SliceCollide(up, sl)) return true;
    return false;
}

namespace {

// Moves pos so that the span starting at screen2 lies inside the one at
// screen1: its start edge when it starts before, otherwise its end edge.
void clamp_axis(int32_t& pos, int32_t screen1, int32_t size1, int32_t screen2, int32_t size2) {
    int64_t d = int64_t{screen2} - screen1;
    if (d < 0) {
        pos = wrap32(pos - d);
        return;
    }
    // With a container at 0 of size 100, a span at 95 of size 10 ends 5 too far and pos drops by
    // 5. A span larger than the container gets one edge lined up and sticks out at the other.
    d = (int64_t{screen2} + size2) - (int64_t{screen1} + size1);
    if (d > 0) pos = wrap32(pos - d);
}

}  // namespace

void SliceClamp(Slice* sl1, Slice* sl2) {
    if (!sl1 || !sl2) return;
    // RefreshChild ignores X or Y on a filled axis, so moving them would have no effect there.
    // Fill on one axis alone is refused as well.
    if (sl2->Fill != NO) {
        REPORTERR("SliceClamp cannot move slices with .Fill=ON", 5);
        return;
    }
    RefreshSliceScreenPos(sl1);
    RefreshSliceScreenPos(sl2);
    // Only X and Y change; sl2's screen position stays at its old value until the next refresh.
    clamp_axis(sl2->X, sl1->ScreenX, sl1->Width, sl2->ScreenX, sl2->Width);
    clamp_axis(sl2->Y, sl1->ScreenY, sl1->Height, sl2->ScreenY, sl2->Height);
}

Slice* SliceChildByIndex(Slice* sl, int32_t index) {
    if (!sl) {
        DEBUG("SliceChildByIndex null ptr");
        return nullptr;
    }
    if (index < 0) return nullptr;
    Slice* ch = sl->FirstChild;
    // An index past the last child runs off the list and gives null.
    for (int32_t i = 0; ch && i < index; i++) ch = ch->NextSibling;
    return ch;
}

namespace {

Slice* find_text(Slice* sl, const std::string& lowered_query) {
    if (sl->SliceType == slText && sl->SliceData && slice_type_hooks.text_string) {
        if (LCASE_ASCII(slice_type_hooks.text_string(sl)).find(lowered_query) != std::string::npos)
            return sl;
    }
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling)
        if (Slice* found = find_text(ch, lowered_query)) return found;
    return nullptr;
}

}  // namespace

Slice* FindTextSliceStringRecursively(Slice* sl, const std::string& query) {
    // An empty string is found in every text, so it would match the first text slice. The query is
    // lowered once here, and each text as it is visited.
    if (query.empty()) return nullptr;
    return find_text(sl, LCASE_ASCII(query));
}

// ---- Cloning ------------------------------------------------------------------------

Slice* CloneSliceTree(Slice* sl, bool recurse, bool copy_special) {
    // A map slice is not cloned, and inside a tree it is left out together with its children while
    // its siblings are still copied.
    if (!sl || sl->SliceType == slMap) return nullptr;
    int32_t slicetype = sl->SliceType;
    // Without copy_special the copy is an ordinary slice: Special becomes Container, Protect is
    // not carried over, and negative lookup codes, the range of the engine's own, become 0. Codes
    // of 0 and above are kept.
    if (!copy_special && slicetype == slSpecial) slicetype = slContainer;
    Slice* clone = NewSliceOfType(slicetype, nullptr, 0);
    if (!clone) return nullptr;
    if (copy_special) clone->Protect = sl->Protect;
    clone->Lookup = !copy_special && sl->Lookup < 0 ? 0 : sl->Lookup;
    clone->X = sl->X;
    clone->Y = sl->Y;
    clone->Width = sl->Width;
    clone->Height = sl->Height;
    clone->Visible = sl->Visible;
    clone->Paused = sl->Paused;
    clone->EditorHideChildren = sl->EditorHideChildren;
    clone->Clip = sl->Clip;
    clone->Velocity = sl->Velocity;
    clone->VelTicks = sl->VelTicks;
    clone->Targ = sl->Targ;
    clone->TargResidue_X = sl->TargResidue_X;
    clone->TargResidue_Y = sl->TargResidue_Y;
    clone->TargTicks = sl->TargTicks;
    clone->AlignHoriz = sl->AlignHoriz;
    clone->AlignVert = sl->AlignVert;
    clone->AnchorHoriz = sl->AnchorHoriz;
    clone->AnchorVert = sl->AnchorVert;
    clone->PaddingTop = sl->PaddingTop;
    clone->PaddingLeft = sl->PaddingLeft;
    clone->PaddingRight = sl->PaddingRight;
    clone->PaddingBottom = sl->PaddingBottom;
    clone->CoverChildren = sl->CoverChildren;
    clone->Fill = sl->Fill;
    clone->FillMode = sl->FillMode;
    clone->AutoSort = sl->AutoSort;
    clone->Sorter = sl->Sorter;
    for (int i = 0; i < 3; i++) clone->Extra[i] = sl->Extra[i];
    // The type's own hook copies what the shared fields do not cover. It runs once those are set
    // and before any child is attached.
    if (sl->Clone) sl->Clone(sl, clone);
    if (recurse) {
        for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
            if (Slice* copy = CloneSliceTree(ch, true, copy_special)) SetSliceParent(copy, clone);
        }
    }
    return clone;
}
