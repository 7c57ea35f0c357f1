// What the map data asks of the floors above it: deleting an NPC's walkabout
// slice (the slices) and the tag conditions of tile animations (map mode's
// tags). The slices fill delete_slice when they start (SLICES_INIT); map mode
// fills istag when it has tags. Main thread only.
#pragma once

#include <cstdint>

struct Slice;

struct MapDataHooks {
    // DeleteSlice: frees the slice with its subtree and nulls the pointer.
    // Null: the pointer is only nulled; the slice stays in the tree that owns it.
    void (*delete_slice)(Slice*& sl) = nullptr;
    // ISTAG for tags other than 0, 1 and -1 (which MAP_ISTAG answers itself):
    // a positive tag reads that tag, a negative one the opposite of tag -n.
    // Null: every tag is off, so only the negative conditions hold.
    bool (*istag)(int32_t tag) = nullptr;
};
extern MapDataHooks mapdata_hooks;

// Deletes sl through the hook (or only nulls it); null does nothing.
void DELETE_NPC_SLICE(Slice*& sl);
// Whether a tag condition holds: 0 gives deflt, 1 is always off, -1 always on,
// anything else is asked of mapdata_hooks.istag.
bool MAP_ISTAG(int32_t tag, bool deflt);
