// Loading slice collections from the game's files or the built-in trees.
#include "slices/sourceslices.h"

#include <vector>

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "gamedata/opengame.h"
#include "slices/slices_reload.h"
#include "slices/sourceslices_internal.h"

// Read afresh on each load, so replacing a member takes effect at the next LOAD_SLICE_COLLECTION
// call.
SourceSliceHooks sourceslice_hooks;

namespace {

using Builder = void (*)(Slice*);

// Null comes back both for a kind outside the switch, such as 8, and for a listed kind whose hook
// member is null; the caller treats the two alike.
Builder builder_of(int32_t kind) {
    const SourceSliceHooks& h = sourceslice_hooks;
    switch (kind) {
        case SL_COLLECT_ITEMSCREEN: return h.default_item_screen;
        case SL_COLLECT_ITEMPLANK: return h.default_item_plank;
        case SL_COLLECT_STATUSSCREEN: return h.default_status_screen;
        case SL_COLLECT_STATUSSTATPLANK: return h.default_status_stat_plank;
        case SL_COLLECT_SPELLSCREEN: return h.default_spell_screen;
        case SL_COLLECT_SPELLLISTPLANK: return h.default_spell_list_plank;
        case SL_COLLECT_SPELLSPELLPLANK: return h.default_spell_spell_plank;
        case SL_COLLECT_VIRTUALKEYBOARDSCREEN: return h.default_virtual_keyboard_screen;
        default: return nullptr;
    }
}

}  // namespace

// Kind 21, number 0 gives "slicetree_21_0.reld" in WORKINGDIR.
std::string SLICE_COLLECTION_FILENAME(int32_t kind, int32_t number) {
    return WORKINGDIR + "/slicetree_" + std::to_string(kind) + "_" + std::to_string(number) + ".reld";
}

bool LOAD_SLICE_COLLECTION(Slice* sl, int32_t kind, int32_t number) {
    if (!sl) {
        DEBUG("load_slice_collection: null slice ptr");
        return false;
    }
    const std::string filename = SLICE_COLLECTION_FILENAME(kind, number);
    if (ISFILE(filename)) return SliceLoadFromFile(sl, filename);
    if (Builder build = builder_of(kind)) {
        build(sl);
        return true;
    }
    DEBUG("WARNING: no default slice collection for collection kind " + std::to_string(kind));
    return false;
}

// ---- What every builder does -----------------------------------------------------------------

void sourceslices::become_collection_root(Slice* sl) {
    // Parentless, so that making it adds no slice to sl's tree.
    Slice* container = NewSliceOfType(slContainer, nullptr, 0);
    ReplaceSliceType(sl, container);
    sl->Fill = YES;
}

Slice* sourceslices::append_row(Slice* parent, const TreeRow& row) {
    // Out of memory: the rest of the subtree is left out.
    Slice* sl = parent ? NewSliceOfType(row.type, nullptr, 0) : nullptr;
    // A null result becomes the parent of the row's own children, and the test above then turns
    // each of them to null as well, so a failure drops that branch and leaves its siblings to be
    // built.
    if (!sl) return nullptr;
    sl->Lookup = row.lookup;
    sl->X = row.pos.X;
    sl->Y = row.pos.Y;
    sl->Width = row.size.X;
    sl->Height = row.size.Y;
    sl->AlignHoriz = row.align_h;
    sl->AlignVert = row.align_v;
    sl->AnchorHoriz = row.anchor_h;
    sl->AnchorVert = row.anchor_v;
    sl->PaddingTop = row.padding.top;
    sl->PaddingLeft = row.padding.left;
    sl->PaddingRight = row.padding.right;
    sl->PaddingBottom = row.padding.bottom;
    // Both one-way fills set Fill as well as FillMode; plain yes leaves the new slice's own
    // FillMode.
    switch (row.fill) {
        case FillKind::no: break;
        case FillKind::yes: sl->Fill = YES; break;
        case FillKind::horiz:
            sl->Fill = YES;
            sl->FillMode = SLICEFILLHORIZ;
            break;
        case FillKind::vert:
            sl->Fill = YES;
            sl->FillMode = SLICEFILLVERT;
            break;
    }
    if (row.clip) sl->Clip = YES;
    // After the size: a text takes the size of its text here.
    if (row.type_props) row.type_props(sl);
    // Attached last, with its properties already set; since each slice goes behind its earlier
    // siblings, the order of the rows is the order of the children.
    SetSliceParent(sl, parent);
    return sl;
}

void sourceslices::build_collection(Slice* root, std::span<const TreeRow> rows) {
    become_collection_root(root);
    // Row n's slice, row 0 the root; parents always come first.
    std::vector<Slice*> made;
    made.reserve(rows.size() + 1);
    made.push_back(root);
    // A null is pushed too, which keeps index and row number equal: row 5 with parent 4 reads
    // made[4] even when row 3 failed.
    for (const TreeRow& row : rows) made.push_back(append_row(made[row.parent], row));
}
