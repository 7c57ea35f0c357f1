// The slice record and the tree as a data structure: creating and deleting,
// parenting and sibling order, sorting, finding and walking, the script-handle
// table and the module's start-up state.
#include "slices/slices.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/mapseams.h"
#include "graphics/allmodex.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes.h"

SliceTypeHooks slice_type_hooks;

Slice* SCREENSLICE = nullptr;
SLICECONTEXT** CONTEXT_STACK = nullptr;
int32_t NumDrawnSlices = 0;

// One more element than the bound, because a handle indexes the table directly and entry 0 stays
// unused: 64 + 1 = 65 elements give the handles 1 to 64.
std::vector<Slice*> PLOTSLICES(PLOTSLICES_START_UBOUND + 1);
// SET_PLOTSLICE_HANDLE binds handles without moving this, so entries at or above it may already be
// taken.
int32_t NEXT_SLICE_HANDLE = 1;
int32_t NUM_REUSABLE_SLICE_HANDLES = 0;

namespace {

// Only the pointer's value is printed and nothing is read through it, so a null or stale pointer
// taken from the table can be reported too.
std::string address_of(const Slice* sl) {
    return std::to_string(reinterpret_cast<uintptr_t>(sl));
}

// The upper bound of PLOTSLICES (-1 while it is empty).
int64_t plotslices_ubound() {
    // The cast comes before the subtraction: size() is unsigned, and 0 - 1 would wrap to a huge
    // bound instead of giving -1.
    return static_cast<int64_t>(PLOTSLICES.size()) - 1;
}

}  // namespace

// ---- Null implementations -----------------------------------------------------------

void DisposeNullSlice(Slice*) {}
void CloneNullSlice(Slice*, Slice*) {}
void SaveNullSlice(Slice*, RELOAD::NODE*) {}
void LoadNullSlice(Slice*, RELOAD::NODE*) {}
void NullChildRefresh(Slice*, Slice*, int32_t, bool) {}

// ---- Start-up -----------------------------------------------------------------------

void SLICES_INIT() {
    // The live-slice debug table is left out: it never registers anything.
    if (!SCREENSLICE) SCREENSLICE = NewSlice(nullptr);
    // NewSlice gives null when memory runs out. The test also lets a repeated call reach the
    // resizing with the slice made earlier.
    if (SCREENSLICE) {
        SCREENSLICE->X = SCREENSLICE->Y = 0;
        SCREENSLICE->ScreenX = SCREENSLICE->ScreenY = 0;
        const XYPAIR res = GET_RESOLUTION();
        SCREENSLICE->Width = res.W;
        SCREENSLICE->Height = res.H;
    }
    // Passing false keeps the changed flag set, so code that later asks UpdateScreenSlice whether
    // the window size changed still gets its answer.
    allmodex_hooks.update_screen_slice = [] { UpdateScreenSlice(false); };
    mapdata_hooks.delete_slice = [](Slice*& sl) { DeleteSlice(sl); };
    SLICE_TYPES_INIT();
}

// ---- Script handles -----------------------------------------------------------------

void grow_plotslices(int64_t n) {
    // Growing by half again keeps repeated binding of rising handles from resizing each time. For
    // n = 65 the sum is 129.5, which rounds to 130, so the table gets 131 elements.
    const auto ubound = static_cast<size_t>(std::nearbyint(static_cast<double>(n) * 1.5 + 32.0));
    // A smaller bound is ignored, so the table does not shrink. The added entries are null, which
    // marks them as free handles.
    if (ubound + 1 > PLOTSLICES.size()) PLOTSLICES.resize(ubound + 1);
}

void SET_PLOTSLICE_HANDLE(Slice* sl, int32_t handle) {
    if (!sl) {
        showbug("set_plotslice_handle null ptr");
        return;
    }
    if (sl->TableSlot != 0) {
        // Storing it a second time would leave its old entry pointing at it
        // after it is deleted.
        showbug("set_plotslice_handle shouldn't be called on a slice with existing TableSlot");
        return;
    }
    // Checked before the table is touched: a handle below 1 would index entry 0 or convert to a
    // huge index, and a very large one would demand memory in proportion.
    if (handle < 1 || handle > MAX_RESTORED_SLICE_HANDLE) {
        DEBUG("Slice handle " + std::to_string(handle) + " of a saved slice not restored: outside 1 to " +
              std::to_string(MAX_RESTORED_SLICE_HANDLE));
        return;
    }
    // The new bound, handle * 1.5 + 32, lies above the handle itself, so the indexing below stays
    // inside the table.
    if (handle > plotslices_ubound()) grow_plotslices(handle);
    // A previous holder keeps its TableSlot after the overwrite. When it is deleted,
    // CheckTableSlotOK reports the mismatch and DeleteSlice leaves the entry to the new holder.
    if (PLOTSLICES[handle]) showbug("set_plotslice_handle: non-empty plotslices(" + std::to_string(handle) + ")");
    PLOTSLICES[handle] = sl;
    sl->TableSlot = handle;
}

// ---- Creating and deleting ----------------------------------------------------------

Slice* NewSlice(Slice* parent) {
    Slice* sl = new (std::nothrow) Slice;
    if (!sl) return nullptr;
    SliceDebugRemember(sl);
    // A fresh slice has no links, so this comes down to appending it. With a null parent it stays
    // a root, which the caller must delete or attach.
    SetSliceParent(sl, parent);
    return sl;
}

namespace {

// A slice of a type whose module filled its entry: the type's constructor gets
// a default data record built as the entry's table says. A record that fits
// the buffer on the stack, as every type's does, is made there: making a
// slice (hundreds of thousands when a list of large planks is copied) then
// allocates only what the slice keeps.
Slice* construct_typed_slice(const SliceTypeHooks::TypeEntry& entry, Slice* parent) {
    // The defaults live only for the length of this call: they are built, copied by the
    // constructor, then destroyed. The constructor must therefore not keep a pointer to them.
    const typetable* tbl = entry.data;
    if (!tbl || tbl->element_len == 0) return entry.construct(parent, nullptr);
    // The strictest fundamental alignment, since the record built here may be of any slice type. A
    // record of exactly 256 bytes still fits.
    alignas(std::max_align_t) unsigned char local[256];
    const bool on_stack = tbl->element_len <= sizeof local;
    void* defaults =
        on_stack ? local
                 : ::operator new (tbl->element_len, std::align_val_t{alignof(std::max_align_t)},
                                   std::nothrow);
    // Only the heap path can fail; nothing has been constructed yet, so there is nothing to undo.
    if (!defaults) return nullptr;
    // Without a constructor the record must still have defined contents, because the slice's
    // constructor copies from it.
    if (tbl->ctor)
        tbl->ctor(defaults);
    else
        std::memset(defaults, 0, tbl->element_len);
    Slice* sl = entry.construct(parent, defaults);
    // Runs even if construct gave null, since the defaults are owned here and may hold resources
    // of their own.
    if (tbl->dtor) tbl->dtor(defaults);
    // Memory from the aligned operator new must go back through the aligned operator delete with
    // the same alignment. The stack buffer needs no release.
    if (!on_stack) ::operator delete (defaults, std::align_val_t{alignof(std::max_align_t)});
    return sl;
}

}  // namespace

// Special and Container slices carry no type data, so a plain slice with its number set is enough.
// The other valid types go through their filled entry, or fall back to a plain slice with the type
// number.
Slice* NewSliceOfType(int32_t slicetype, Slice* parent, int32_t lookup) {
    Slice* sl = nullptr;
    if (slicetype == slSpecial || slicetype == slContainer) {
        sl = NewSlice(parent);
        if (sl) sl->SliceType = slicetype;
    } else if (slicetype > slContainer && slicetype <= slLastType) {
        const SliceTypeHooks::TypeEntry& entry = slice_type_hooks.types[slicetype];
        if (entry.construct) {
            sl = construct_typed_slice(entry, parent);
        } else {
            sl = NewSlice(parent);
            if (sl) sl->SliceType = slicetype;
        }
    } else {
        showbug("NewSliceByType: type " + std::to_string(slicetype) + " is invalid");
        sl = NewSlice(parent);
    }
    if (!sl) return nullptr;
    // This tests the requested number, not sl->SliceType. An invalid request such as 99 gives a
    // slice whose type is Special by default, yet it stays unprotected.
    if (slicetype == slSpecial || slicetype == slMap) sl->Protect = YES;
    sl->Lookup = lookup;
    return sl;
}

// The order matters: the handle goes first, then the type data, the links, the children, the
// context and last the record. The record must outlive its children, because each child unlinks
// itself from it through OrphanSlice.
void DeleteSlice(Slice*& sl, int32_t debugdepth) {
    if (!sl) return;
    // The caller's variable may itself be changed by a step below, so the work goes through a copy
    // and the variable is written only at the end.
    Slice* doomed = sl;
    if (debugdepth == -1) debugdepth = 1;
    if (debugdepth >= 1) {
        DEBUG(std::string(debugdepth - 1, ' ') + SLICETYPENAME(doomed) + " " +
              SLICELOOKUPCODENAME(doomed));
        debugdepth++;
    }
    // Clearing the entry before anything is freed means no handle leads to a half-deleted slice. A
    // slice without a handle fails this check silently.
    if (CheckTableSlotOK(doomed)) {
        PLOTSLICES[doomed->TableSlot] = nullptr;
        // Only handles the search has already gone past are counted. With NEXT_SLICE_HANDLE at 10,
        // freeing handle 4 counts, while freeing 12 does not, as the search still lies below it.
        if (doomed->TableSlot > 0 && doomed->TableSlot < NEXT_SLICE_HANDLE)
            NUM_REUSABLE_SLICE_HANDLES++;
    }
    // The slice is still linked to its parent, siblings and children here, so a Dispose hook can
    // read them.
    if (doomed->Dispose) doomed->Dispose(doomed);
    OrphanSlice(doomed);
    // The children go after their parent left its own parent and siblings.
    DeleteSliceChildren(doomed, debugdepth);
    delete doomed->Context;
    SliceDebugForget(doomed);
    delete doomed;
    sl = nullptr;
}

void DeleteSliceChildren(Slice* sl, int32_t debugdepth) {
    if (!sl) {
        DEBUG("DeleteSliceChildren null ptr");
        return;
    }
    // Each DeleteSlice orphans the first child, which moves FirstChild on to the next one; that is
    // what ends the loop.
    while (sl->FirstChild) {
        // A local copy is needed because DeleteSlice nulls the pointer it is given. Handed
        // sl->FirstChild itself, it would overwrite the link to the next sibling that OrphanSlice
        // had just stored, and the remaining children would be lost.
        Slice* ch = sl->FirstChild;
        DeleteSlice(ch, debugdepth);
    }
}

void ReplaceSliceType(Slice* sl, Slice*& newsl) {
    if (!sl) {
        DEBUG("ReplaceSliceType null ptr");
        return;
    }
    if (!newsl) {
        DEBUG("ReplaceSliceType newsl null ptr");
        return;
    }
    if (newsl->Parent) {
        DEBUG("ReplaceSliceType: Only works with orphaned slices");
        return;
    }
    // The old data must go through the old Dispose hook, before both are overwritten below.
    if (sl->SliceData && sl->Dispose) sl->Dispose(sl);
    sl->SliceType = newsl->SliceType;
    sl->Draw = newsl->Draw;
    sl->Dispose = newsl->Dispose;
    sl->Clone = newsl->Clone;
    sl->Save = newsl->Save;
    sl->Load = newsl->Load;
    sl->ChildRefresh = newsl->ChildRefresh;
    sl->ChildrenRefresh = newsl->ChildrenRefresh;
    sl->ChildDraw = newsl->ChildDraw;
    sl->SliceData = newsl->SliceData;
    // Ownership of the record has passed to sl. Without this, deleting newsl would dispose of the
    // data sl now uses.
    newsl->SliceData = nullptr;
    // Any children of newsl are deleted with it; only its type, data and hooks move over.
    DeleteSlice(newsl, 0);
}

bool CheckTableSlotOK(Slice* sl) {
    // Having no handle is the normal case and is not an error, so it gives false without a report.
    if (!sl || sl->TableSlot <= 0) return false;
    // The bound is tested before the table is indexed below.
    if (sl->TableSlot > plotslices_ubound()) {
        REPORTERR(
            "TableSlot for " + address_of(sl) + " is invalid: " + std::to_string(sl->TableSlot), 8);
        return false;
    }
    Slice* held = PLOTSLICES[sl->TableSlot];
    if (held != sl) {
        REPORTERR("TableSlot mismatch! Slice " + address_of(sl) + " slot is " +
                      std::to_string(sl->TableSlot) + " which has " + address_of(held),
                  8);
        return false;
    }
    return true;
}

// ---- Parenting and sibling order ----------------------------------------------------

void OrphanSlice(Slice* sl) {
    if (!sl) {
        DEBUG("OrphanSlice null ptr");
        return;
    }
    Slice* next = sl->NextSibling;
    Slice* prev = sl->PrevSibling;
    Slice* parent = sl->Parent;
    if (next) next->PrevSibling = prev;
    if (prev) prev->NextSibling = next;
    if (parent) {
        // At either end of the list the parent's link moves to the neighbour. For an only child
        // both neighbours are null, so both links become null.
        if (parent->FirstChild == sl) parent->FirstChild = next;
        if (parent->LastChild == sl) parent->LastChild = prev;
        parent->NumChildren--;
    }
    // Stale links would corrupt the next list the slice joins, since SetSliceParent leaves
    // NextSibling as it finds it.
    sl->NextSibling = nullptr;
    sl->PrevSibling = nullptr;
    sl->Parent = nullptr;
}

void SetSliceParent(Slice* sl, Slice* parent) {
    if (!sl) {
        DEBUG("SetSliceParent null ptr");
        return;
    }
    // Checked before anything is unlinked, so a refused move leaves the tree as it was. A cycle
    // would make the walks up and down the tree endless.
    if (parent && !VerifySliceLineage(sl, parent)) {
        REPORTERR("Attempted to parent a slice to itself or descendents!", 5);
        return;
    }
    // Unlinking first also makes a move within the same parent work. With children A, B, C, moving
    // A leaves B, C, and A is then appended after C; NumChildren goes from 3 to 2 and back to 3.
    OrphanSlice(sl);
    if (!parent) return;
    if (!parent->FirstChild) parent->FirstChild = sl;
    if (parent->LastChild) {
        parent->LastChild->NextSibling = sl;
        sl->PrevSibling = parent->LastChild;
    }
    parent->LastChild = sl;
    parent->NumChildren++;
    sl->Parent = parent;
}

void InsertSliceBefore(Slice* sl, Slice* newsl) {
    if (!sl) {
        DEBUG("InsertSliceBefore: null sl");
        return;
    }
    if (!newsl) {
        DEBUG("InsertSliceBefore: null newsl");
        return;
    }
    // Already in place, or asked to stand before itself: nothing to move.
    if (sl == newsl || sl->PrevSibling == newsl) return;
    Slice* parent = sl->Parent;
    if (!parent) {
        REPORTERR("InsertSliceBefore: Root shouldn't have siblings", 5);
        return;
    }
    if (!VerifySliceLineage(newsl, parent)) {
        REPORTERR("InsertSliceBefore: attempted to parent a slice to itself or descendents", 5);
        return;
    }
    // This must precede the reads of sl's and the parent's links, because newsl may be a sibling.
    // Moving C before A in A, B, C first leaves A, B, and then C becomes FirstChild. LastChild
    // needs no update below, as newsl lands in front of sl.
    if (newsl->Parent) OrphanSlice(newsl);
    newsl->Parent = parent;
    if (parent->FirstChild == sl) parent->FirstChild = newsl;
    if (sl->PrevSibling) sl->PrevSibling->NextSibling = newsl;
    newsl->PrevSibling = sl->PrevSibling;
    newsl->NextSibling = sl;
    sl->PrevSibling = newsl;
    parent->NumChildren++;
}

void InsertSliceAfter(Slice* sl, Slice* newsl) {
    if (!sl) {
        DEBUG("InsertSliceAfter: null sl");
        return;
    }
    if (!newsl) {
        DEBUG("InsertSliceAfter: null newsl");
        return;
    }
    if (sl == newsl || sl->NextSibling == newsl) return;
    if (!sl->Parent) {
        REPORTERR("InsertSliceAfter: Root shouldn't have siblings", 5);
        return;
    }
    // Placing after sl is the same as placing before its next sibling. When sl is last there is
    // none, and appending to the parent also moves LastChild. Both routes make the lineage check
    // themselves.
    if (sl->NextSibling)
        InsertSliceBefore(sl->NextSibling, newsl);
    else
        SetSliceParent(newsl, sl->Parent);
}

void SwapSiblingSlices(Slice* sl1, Slice* sl2) {
    if (!sl1 || !sl2 || sl1 == sl2) return;
    if (sl1->Parent != sl2->Parent || !sl1->Parent) {
        REPORTERR("SwapSiblingSlices: slices are not siblings", 5);
        return;
    }
    // Rebuilding the whole list from an array spares separate handling of adjacent slices and of
    // slices at the ends, at a cost linear in the number of children.
    Slice* parent = sl1->Parent;
    std::vector<Slice*> children(static_cast<size_t>(parent->NumChildren));
    UnlinkChildren(parent, children);
    // The loop variable is a reference so that the exchange lands in the array, and the else keeps
    // a slot just changed to sl2 from being changed back.
    for (Slice*& ch : children) {
        if (ch == sl1)
            ch = sl2;
        else if (ch == sl2)
            ch = sl1;
    }
    RelinkChildren(parent, children);
}

// The array needs a slot for each child: one past its end would keep its Parent link although the
// parent no longer lists it.
void UnlinkChildren(Slice* parent, std::vector<Slice*>& arr) {
    if (!parent) {
        DEBUG("UnlinkChildren: null ptr");
        return;
    }
    Slice* ch = parent->FirstChild;
    parent->FirstChild = nullptr;
    parent->LastChild = nullptr;
    parent->NumChildren = 0;
    for (Slice*& slot : arr) {
        slot = ch;
        if (!ch) continue;  // an array longer than the list: the rest stays null
        // The step to the next sibling must come before the line that clears this child's
        // NextSibling.
        ch = ch->NextSibling;
        slot->PrevSibling = nullptr;
        slot->NextSibling = nullptr;
        slot->Parent = nullptr;
    }
}

// The slices must arrive unlinked, as UnlinkChildren leaves them: the first one's PrevSibling and
// the last one's NextSibling are not written here. Null entries are not allowed.
void RelinkChildren(Slice* parent, std::vector<Slice*>& arr) {
    if (!parent) {
        debugc(errShowBug, "RELINKCHILDREN: null ptr");
        return;
    }
    if (parent->NumChildren != 0) {
        debugc(errShowBug, "RELINKCHILDREN: Already has children");
        return;
    }
    // front() and back() are undefined on an empty vector, and a childless parent already has the
    // right links.
    if (arr.empty()) return;
    parent->FirstChild = arr.front();
    parent->LastChild = arr.back();
    parent->NumChildren = static_cast<int32_t>(arr.size());
    arr[0]->Parent = parent;
    for (size_t i = 1; i < arr.size(); i++) {
        arr[i - 1]->NextSibling = arr[i];
        arr[i]->PrevSibling = arr[i - 1];
        arr[i]->Parent = parent;
    }
}

// ---- Sorting ------------------------------------------------------------------------

namespace {

// True when unlinking the children, sorting them and relinking them would
// write back exactly the links they have: keys in order and a well-formed
// list of NumChildren. Most draws find it so, and then build nothing.
template <class Key>
bool already_sorted(Slice* parent, Key key) {
    int32_t count = 0;
    int64_t last_key = 0;
    Slice* prev = nullptr;
    for (Slice* ch = parent->FirstChild; ch; prev = ch, ch = ch->NextSibling, count++) {
        // The count test also stops the walk on a list that runs longer than NumChildren or loops
        // back on itself.
        if (count == parent->NumChildren || ch->Parent != parent || ch->PrevSibling != prev) return false;
        const int64_t k = key(ch);
        // Equal keys count as ordered, matching the stable sort: 5, 5, 7 passes, while 5, 7, 6
        // fails at the 6.
        if (prev && last_key > k) return false;
        last_key = k;
    }
    // Catches a list shorter than NumChildren and a LastChild that does not name the final slice
    // reached.
    return count == parent->NumChildren && parent->LastChild == prev;
}

// The three sorts: an insertion sort over the unlinked children, linear when
// they are in order already (as on every draw after the first).
template <class Key>
void sort_children(Slice* parent, Key key, bool wipe_sorters = false) {
    if (!parent->FirstChild) return;
    if (already_sorted(parent, key)) {
        // Wiping is promised whether or not anything had to move.
        if (wipe_sorters)
            for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) ch->Sorter = 0;
        return;
    }
    std::vector<Slice*> children(static_cast<size_t>(parent->NumChildren));
    UnlinkChildren(parent, children);
    for (size_t i = 1; i < children.size(); i++) {
        Slice* taken = children[i];
        const int64_t k = key(taken);
        size_t gap = i;
        // The strict comparison stops at an equal key, which keeps the sort stable. For keys 3a,
        // 1, 3b the 1 moves in front of 3a, and 3b then stays behind it.
        while (gap > 0 && key(children[gap - 1]) > k) {
            children[gap] = children[gap - 1];
            gap--;
        }
        children[gap] = taken;
    }
    // Only now, because the sort may have been reading Sorter as its key.
    if (wipe_sorters)
        for (Slice* ch : children) ch->Sorter = 0;
    RelinkChildren(parent, children);
}

}  // namespace

void YSortChildSlices(Slice* parent) {
    if (!parent) {
        DEBUG("YSortChildSlices: null ptr");
        return;
    }
    sort_children(parent, [](const Slice* ch) { return static_cast<int64_t>(ch->Y); });
}

void CustomSortChildSlices(Slice* parent, bool wipevals) {
    if (!parent) {
        DEBUG("CustomSortChildSlices: null ptr");
        return;
    }
    sort_children(
        parent, [](const Slice* ch) { return static_cast<int64_t>(ch->Sorter); }, wipevals);
}

void EdgeYSortChildSlices(Slice* parent, int32_t edge) {
    if (!parent) {
        DEBUG("EdgeYSortChildSlices: null ptr");
        return;
    }
    // Y less the anchor offset is the slice's top, and the edge offset is added to it. With Y 100,
    // Height 40, a centre anchor and edge 2 the key is 100 - 20 + 40 = 120. The cast on the first
    // term makes the sum 64 bits wide.
    sort_children(parent, [edge](Slice* ch) {
        return static_cast<int64_t>(ch->Y) - SliceYAnchor(ch) + SliceEdgeY(ch, edge);
    });
}

void AutoSortChildren(Slice* sl) {
    if (!sl) {
        DEBUG("AutoSortChildren: null ptr");
        return;
    }
    // clang-format off
    switch (sl->AutoSort) {
        // The Sorter values are kept, since the next draw sorts by them again.
        case SLAUTOSORTCUSTOM: CustomSortChildSlices(sl, false); break;
        case SLAUTOSORTY: YSortChildSlices(sl); break;
        case SLAUTOSORTTOPY: EdgeYSortChildSlices(sl, 0); break;
        case SLAUTOSORTCENTERY: EdgeYSortChildSlices(sl, 1); break;
        case SLAUTOSORTBOTTOMY: EdgeYSortChildSlices(sl, 2); break;
        // SLAUTOSORTNONE, and any unknown number a script or saved tree stored, leaves the order
        // alone.
        default: break;
    }
    // clang-format on
}

// ---- Finding and walking ------------------------------------------------------------

Slice* LookupSlice(int32_t lookup, Slice* start, int32_t onlytype) {
    if (!start) {
        DEBUG("LookupSlice null root slice");
        return nullptr;
    }
    // Code 0 means that a slice has no code, so searching for it would match the first unlabelled
    // slice.
    if (lookup == 0) return nullptr;
    if (start->Lookup == lookup && (onlytype == -1 || start->SliceType == onlytype)) return start;
    for (Slice* ch = start->FirstChild; ch; ch = ch->NextSibling) {
        if (Slice* found = LookupSlice(lookup, ch, onlytype)) return found;
    }
    return nullptr;
}

// The slice made carries the lookup code, so the next call finds it instead of making another.
// Lookup 0 matches nothing and therefore makes a new slice on each call; a null start makes a
// parentless one.
Slice* LookupSliceSafe(int32_t lookup, Slice* start, int32_t onlytype) {
    if (Slice* found = LookupSlice(lookup, start, onlytype)) return found;
    DEBUG("Builtin slice collection missing " +
          (onlytype == -1 ? std::string("any") : SLICETYPENAME(onlytype)) +
          " slice with lookup code " + std::to_string(lookup));
    return NewSliceOfType(onlytype == -1 ? slContainer : onlytype, start, lookup);
}

Slice* FindRootSlice(Slice* sl) {
    if (!sl) return nullptr;
    while (sl->Parent) sl = sl->Parent;
    return sl;
}

// For a top with children A (holding a1) and B the walk gives A, a1, B, then null. It steps
// through the links of sl, so a caller that deletes or moves sl must fetch the next slice first.
Slice* NextDescendent(Slice* sl, Slice* top) {
    if (!sl) return nullptr;
    if (sl->FirstChild) return sl->FirstChild;
    // A childless top ends the walk here; going on would step to top's own sibling.
    if (sl == top) return nullptr;
    while (sl) {
        if (sl->NextSibling) return sl->NextSibling;
        sl = sl->Parent;
        // Coming back up to top means its subtree is done, so its siblings are not looked at.
        if (sl == top) return nullptr;
    }
    return nullptr;
}

bool IsAncestor(Slice* sl, Slice* ancestor) {
    if (!sl) {
        DEBUG("IsAncestor null slice");
        return false;
    }
    for (Slice* up = sl->Parent; up; up = up->Parent)
        if (up == ancestor) return true;
    return false;
}

bool VerifySliceLineage(Slice* sl, Slice* parent) {
    if (!sl) return false;
    // The walk begins at parent itself, which also refuses making a slice its own parent. A null
    // parent passes.
    for (Slice* up = parent; up; up = up->Parent)
        if (up == sl) return false;
    return true;
}

int32_t SliceIndexAmongSiblings(Slice* sl) {
    if (!sl || !sl->Parent) return 0;
    int32_t i = 0;
    // The count bound ends the walk even if the sibling links form a loop.
    for (Slice* ch = sl->Parent->FirstChild; ch && i < sl->Parent->NumChildren;
         ch = ch->NextSibling) {
        if (ch == sl) return i;
        i++;
    }
    // Reached when the parent's list does not hold sl within NumChildren steps. The 0 returned
    // then cannot be told from a genuine first place.
    showbug("slice not a child of its parent");
    return 0;
}

// ---- Plain field accessors ----------------------------------------------------------

// clang-format off
Slice* SliceGetParent(Slice* sl) { return sl->Parent; }
Slice* SliceGetFirstChild(Slice* sl) { return sl->FirstChild; }
Slice* SliceGetLastChild(Slice* sl) { return sl->LastChild; }
Slice* SliceGetNextSibling(Slice* sl) { return sl->NextSibling; }
Slice* SliceGetPrevSibling(Slice* sl) { return sl->PrevSibling; }
int32_t SliceGetNumChildren(Slice* sl) { return sl->NumChildren; }
int32_t SliceGetX(Slice* sl) { return sl->X; }
int32_t SliceGetY(Slice* sl) { return sl->Y; }
int32_t SliceGetScreenX(Slice* sl) { return sl->ScreenX; }
int32_t SliceGetScreenY(Slice* sl) { return sl->ScreenY; }
int32_t SliceGetWidth(Slice* sl) { return sl->Width; }
int32_t SliceGetHeight(Slice* sl) { return sl->Height; }
// The flags are integers that may hold other values than YES and NO; here any value but NO counts
// as set.
bool SliceIsVisible(Slice* sl) { return sl->Visible != NO; }
bool SliceIsPaused(Slice* sl) { return sl->Paused != NO; }
bool SliceIsClipping(Slice* sl) { return sl->Clip != NO; }
void SliceSetX(Slice* sl, int32_t val) { sl->X = val; }
void SliceSetY(Slice* sl, int32_t val) { sl->Y = val; }
void SliceSetWidth(Slice* sl, int32_t val) { sl->Width = val; }
void SliceSetHeight(Slice* sl, int32_t val) { sl->Height = val; }
void SliceSetVisibility(Slice* sl, bool val) { sl->Visible = to_flag(val); }
void SliceSetPaused(Slice* sl, bool val) { sl->Paused = to_flag(val); }
void SliceSetClipping(Slice* sl, bool val) { sl->Clip = to_flag(val); }
// clang-format on

// ---- Vectors of slice and context pointers ------------------------------------------

namespace {

template <class P>
void ptr_copyconstr(void* dest, const void* src) {
    // dest and src address cells that hold pointers. The pointer is copied and the slice or
    // context behind it stays shared.
    std::memcpy(dest, src, sizeof(P));
}
template <class P>
void* ptr_copy(const void* elem) {
    // Allocated with malloc because the matching delete functions use std::free; null when memory
    // runs out.
    void* box = std::malloc(sizeof(P));
    if (box) std::memcpy(box, elem, sizeof(P));
    return box;
}
// The whole pointer value: comparing only four of its bytes would call distinct
// slices equal.
template <class P>
int ptr_compare(const void* a, const void* b) {
    // Only zero or non-zero is meaningful: the bytes are compared in memory order, so the sign
    // need not follow the numeric order of the addresses.
    return std::memcmp(a, b, sizeof(P));
}

}  // namespace

// clang-format off
void SLICE_PTR_COPYCONSTR_FUNC(void* dest, const void* src) { ptr_copyconstr<Slice*>(dest, src); }
void* SLICE_PTR_COPY(const void* elem) { return ptr_copy<Slice*>(elem); }
// Frees the cell made by SLICE_PTR_COPY, not the slice it points to.
void SLICE_PTR_DELETE(void* box) { std::free(box); }
int SLICE_PTR_COMPARE_FUNC(const void* a, const void* b) { return ptr_compare<Slice*>(a, b); }
void SLICECONTEXT_PTR_COPYCONSTR_FUNC(void* dest, const void* src) {
    ptr_copyconstr<SLICECONTEXT*>(dest, src);
}
void* SLICECONTEXT_PTR_COPY(const void* elem) { return ptr_copy<SLICECONTEXT*>(elem); }
// The context itself belongs to its slice and is freed by DeleteSlice.
void SLICECONTEXT_PTR_DELETE(void* box) { std::free(box); }
int SLICECONTEXT_PTR_COMPARE_FUNC(const void* a, const void* b) {
    return ptr_compare<SLICECONTEXT*>(a, b);
}

// Filled by position, so the values must follow the member order of typetable.
const typetable TYPE_TBL_SLICE_PTR = {
    sizeof(Slice*), PASS_BYVAL,     nullptr,          SLICE_PTR_COPYCONSTR_FUNC,
    nullptr,        SLICE_PTR_COPY, SLICE_PTR_DELETE, SLICE_PTR_COMPARE_FUNC,
    nullptr,        nullptr,        nullptr,          "Slice ptr",
};
const typetable TYPE_TBL_SLICECONTEXT_PTR = {
    sizeof(SLICECONTEXT*),   PASS_BYVAL,
    nullptr,                 SLICECONTEXT_PTR_COPYCONSTR_FUNC,
    nullptr,                 SLICECONTEXT_PTR_COPY,
    SLICECONTEXT_PTR_DELETE, SLICECONTEXT_PTR_COMPARE_FUNC,
    nullptr,                 nullptr,
    nullptr,                 "SliceContext ptr",
};
// clang-format on
