// The sprite cache: every sprite loaded by type and record is shared through
// one hash table, and a sprite nobody uses any more waits on the B list
// until the 4096-unit budget pushes it out or it is wanted again.
//
// Reference counts: a cached array counts the cache's own reference, so
// refcount 1 means only the cache holds it (it is then on the B list).
// Main thread only; there is no lock.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/hashtable.h"

struct Frame;

// The cache key: sprite type * 1000000 + record. Record 999999 of a type
// holds the type's default animations.
constexpr int32_t SPRCACHE_TYPE_KEYS = 1000000;
constexpr int32_t SPRCACHE_GLOBAL_ANIMATIONS = 999999;
// The B list's budget in cost units.
constexpr int32_t SPRCACHEB_BUDGET = 4096;

struct SpriteCacheEntry {
    DLISTITEM cacheb;  // B-list links, both null when not on it
    int32_t hash;      // the key
    Frame* p;          // element 0 of the cached array
    int32_t cost;      // w * h * arraylen / 4096 + 1
    bool bcached;      // on the B list
};

// Key -> SpriteCacheEntry*, 31 buckets. Every cached array, used or idle.
extern HASHTABLE SPRCACHE;
// The idle entries; the first is kept longest, eviction takes the last.
extern DOUBLELIST SPRCACHEB;
// The cost of the B list; at most 4096 after each insertion.
extern int32_t SPRCACHEB_USED;

// Made empty by MODEX_INIT and freed by MODEX_QUIT. Freeing first empties
// the cache; an array still held by a user is then let go by the cache (it
// keeps working and is freed by its last FRAME_UNLOAD).
void SPRITE_CACHE_CREATE();
void SPRITE_CACHE_FREE();

// ---- Loading through the cache ----------------------------------------------------
// Element 0 of the sprite's array with one reference for the caller, or null.
Frame* FRAME_LOAD(int32_t sprtype, int32_t record);

// ---- Refreshing, emptying, dumping ------------------------------------------------
// Reloads every cached sprite of the type in place (after tilesets also the
// tileset strips): holders keep their Frame pointers and see the new pixels.
void SPRITE_UPDATE_CACHE(int32_t sprtype);
void SPRITE_UPDATE_CACHE_RANGE(int32_t minkey, int32_t maxkey);
// sprtype -2: everything; setnum < 0: every sprite of the type; else one.
// A sprite still held by a user is logged and kept.
void SPRITE_EMPTY_CACHE(int32_t sprtype = -2, int32_t setnum = -1);
// Held sprites are logged as "warning: " + leakmsg + key and freed only with freeleaks.
void SPRITE_EMPTY_CACHE_RANGE(int32_t minkey, int32_t maxkey, const std::string& leakmsg,
                              bool freeleaks);
void SPRITE_DEBUG_CACHE();

// ---- The cache's own steps ------------------------------------------------------------
// Adds fr (element 0 of an array) under the key, with one reference for the cache.
void SPRITE_ADD_CACHE(int32_t sprtype, int32_t record, Frame* fr);
// The cached array with one more reference (taken off the B list), or null.
Frame* SPRITE_FETCH_FROM_CACHE(int32_t sprtype, int32_t record);
// FRAME_UNLOAD's hand-back when only the cache holds the array.
void SPRITE_TO_B_CACHE(SpriteCacheEntry* entry);
void SPRITE_FROM_B_CACHE(SpriteCacheEntry* entry);
// Evicts from the end until amount fits; false when amount alone is over the budget.
bool SPRITE_CACHEB_SHRINK(int32_t amount);
// Forgets the entry and frees its array, whatever the count (reported unless 1).
void SPRITE_REMOVE_CACHE(SpriteCacheEntry* entry);
