#include "gamedata/mapseams.h"

MapDataHooks mapdata_hooks;

void DELETE_NPC_SLICE(Slice*& sl) {
    if (!sl) return;
    if (mapdata_hooks.delete_slice)
        mapdata_hooks.delete_slice(sl);
    sl = nullptr;
}

bool MAP_ISTAG(int32_t tag, bool deflt) {
    if (tag == 0) return deflt;
    if (tag == 1) return false;
    if (tag == -1) return true;
    if (mapdata_hooks.istag) return mapdata_hooks.istag(tag);
    // With every tag off, only a "not" condition holds.
    return tag < 0;
}
