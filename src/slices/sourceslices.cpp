// Loading slice collections from the game's files or the built-in trees.
#include "slices/sourceslices.h"

#include "foundation/debuglog.h"
#include "foundation/files.h"
#include "gamedata/opengame.h"
#include "slices/slices_reload.h"

SourceSliceHooks sourceslice_hooks;

namespace {

using Builder = void (*)(Slice*);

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

std::string SLICE_COLLECTION_FILENAME(int32_t kind, int32_t number) {
    return WORKINGDIR + "/slicetree_" + std::to_string(kind) + "_" + std::to_string(number) + ".reld";
}

bool sourceslices::LOAD_SLICE_COLLECTION(Slice* sl, int32_t kind, int32_t number) {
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
