// Slice collections: the slice trees engine screens are laid out by, each
// named by a collection kind (which screen) and number. A game's own
// collection file wins; otherwise the kind's built-in tree is built, through
// sourceslice_hooks until the built-in trees exist. Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "slices/slices.h"

// The kinds that have a built-in tree.
enum SliceCollectionKind : int32_t {
    SL_COLLECT_ITEMSCREEN = 1,
    SL_COLLECT_ITEMPLANK = 2,
    SL_COLLECT_STATUSSCREEN = 3,
    SL_COLLECT_STATUSSTATPLANK = 4,
    SL_COLLECT_SPELLSCREEN = 5,
    SL_COLLECT_SPELLLISTPLANK = 6,
    SL_COLLECT_SPELLSPELLPLANK = 7,
    SL_COLLECT_VIRTUALKEYBOARDSCREEN = 21,
};

// The builders of the built-in trees, one per kind; each turns the given
// slice into the root of its tree. A null builder is a kind without a tree.
struct SourceSliceHooks {
    void (*default_item_screen)(Slice* sl) = nullptr;
    void (*default_item_plank)(Slice* sl) = nullptr;
    void (*default_status_screen)(Slice* sl) = nullptr;
    void (*default_status_stat_plank)(Slice* sl) = nullptr;
    void (*default_spell_screen)(Slice* sl) = nullptr;
    void (*default_spell_list_plank)(Slice* sl) = nullptr;
    void (*default_spell_spell_plank)(Slice* sl) = nullptr;
    void (*default_virtual_keyboard_screen)(Slice* sl) = nullptr;
};
extern SourceSliceHooks sourceslice_hooks;

// WORKINGDIR + "/slicetree_<kind>_<number>.reld".
std::string SLICE_COLLECTION_FILENAME(int32_t kind, int32_t number);

// The plank menus reach this through their seam (ui/plankmenu.h).
namespace sourceslices {
// Fills sl from the game's collection file, else with the kind's built-in
// tree; false when neither loaded, and sl is then as it was. A file that
// opens but is no slice document does not fall back to the built-in tree.
bool LOAD_SLICE_COLLECTION(Slice* sl, int32_t kind, int32_t number);
}  // namespace sourceslices
