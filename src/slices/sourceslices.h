// Slice collections: the slice trees engine screens are laid out by, each
// named by a collection kind (which screen) and number. A game's own
// collection file wins; otherwise the kind's built-in tree is built. Main
// thread only; nothing here keeps state between calls.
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

// The built-in trees, one builder per kind (sourceslices_item.cpp, _status,
// _spell and _keyboard). Each turns the existing slice SL1 into the root of
// its tree: SL1 becomes a Container that fills its parent and keeps
// everything else (position, size, lookup code, visibility, and its children,
// which stay in front of the built ones). Only LOAD_SLICE_COLLECTION calls
// them, through sourceslice_hooks.
void DEFAULT_ITEM_SCREEN(Slice* SL1);
void DEFAULT_ITEM_PLANK(Slice* SL1);
void DEFAULT_STATUS_SCREEN(Slice* SL1);
void DEFAULT_STATUS_STAT_PLANK(Slice* SL1);
void DEFAULT_SPELL_SCREEN(Slice* SL1);
void DEFAULT_SPELL_LIST_PLANK(Slice* SL1);
void DEFAULT_SPELL_SPELL_PLANK(Slice* SL1);
void DEFAULT_VIRTUAL_KEYBOARD_SCREEN(Slice* SL1);

// The builder the loader calls for each kind that has a built-in tree; a
// test may stand in for one (a null member: the kind has no tree). Defaults:
// the builders above.
struct SourceSliceHooks {
    void (*default_item_screen)(Slice* sl) = DEFAULT_ITEM_SCREEN;
    void (*default_item_plank)(Slice* sl) = DEFAULT_ITEM_PLANK;
    void (*default_status_screen)(Slice* sl) = DEFAULT_STATUS_SCREEN;
    void (*default_status_stat_plank)(Slice* sl) = DEFAULT_STATUS_STAT_PLANK;
    void (*default_spell_screen)(Slice* sl) = DEFAULT_SPELL_SCREEN;
    void (*default_spell_list_plank)(Slice* sl) = DEFAULT_SPELL_LIST_PLANK;
    void (*default_spell_spell_plank)(Slice* sl) = DEFAULT_SPELL_SPELL_PLANK;
    void (*default_virtual_keyboard_screen)(Slice* sl) = DEFAULT_VIRTUAL_KEYBOARD_SCREEN;
};
extern SourceSliceHooks sourceslice_hooks;

// WORKINGDIR + "/slicetree_<kind>_<number>.reld".
std::string SLICE_COLLECTION_FILENAME(int32_t kind, int32_t number);

// Fills sl (never null) from the game's collection file when ISFILE finds
// it (an unreadable one counts as absent), else with the kind's built-in
// tree; false when neither loaded, and sl is then as it was. A file that
// opens but is no slice document does not fall back to the built-in tree.
// The number only chooses the file: a kind's built-in tree is the same for
// every number.
bool LOAD_SLICE_COLLECTION(Slice* sl, int32_t kind, int32_t number);
