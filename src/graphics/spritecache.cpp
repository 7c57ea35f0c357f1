#include "graphics/spritecache.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/frame.h"
#include "graphics/spriteload.h"
#include "graphics/spriteset.h"
#include "graphics/spritetype.h"

HASHTABLE SPRCACHE;
DOUBLELIST SPRCACHEB;
int32_t SPRCACHEB_USED = 0;

namespace {

void report(ErrorLevel lvl, const std::string& msg) {
    _throw_error(lvl, nullptr, 0, "%s", msg.c_str());
}

// The cache is made on first use as well, so that tools and tests that
// never start the graphics core can load sprites.
void ensure_cache() {
    if (SPRCACHE.TABLESIZE != 0) return;
    SPRCACHE.CONSTRUCT(31);
    DLIST_CONSTRUCT(&SPRCACHEB, offsetof(SpriteCacheEntry, cacheb));
    SPRCACHEB_USED = 0;
}

int32_t cache_key(int32_t sprtype, int32_t record) {
    return wrap_add(wrap_mul(sprtype, SPRCACHE_TYPE_KEYS), record);
}

// The key range of one sprite type, held inside the 32-bit keys.
void type_range(int32_t sprtype, int32_t& minkey, int32_t& maxkey) {
    const int64_t lo = (int64_t)sprtype * SPRCACHE_TYPE_KEYS;
    minkey = (int32_t)std::clamp<int64_t>(lo, INT32_MIN, INT32_MAX);
    maxkey = (int32_t)std::clamp<int64_t>(lo + SPRCACHE_GLOBAL_ANIMATIONS, INT32_MIN, INT32_MAX);
}

SpriteCacheEntry* find_entry(int32_t key) {
    ensure_cache();
    return static_cast<SpriteCacheEntry*>(SPRCACHE.GET(key, nullptr, nullptr));
}

int32_t cost_of(const Frame* fr) {
    const int64_t pixels = (int64_t)fr->w * fr->h * fr->arraylen;
    return (int32_t)std::min<int64_t>(pixels / 4096 + 1, INT32_MAX);
}

// The keys in minkey..maxkey as they are now, in the table's order. Removing
// one sprite can free others (its default animations go idle and may push
// entries off the B list), so callers look every key up again.
std::vector<int32_t> keys_in_range(int32_t minkey, int32_t maxkey) {
    ensure_cache();
    std::vector<int32_t> keys;
    array_t all = SPRCACHE.KEYS();
    for (int32_t i = 0; i < array_length(all); i++) {
        const int32_t key = *static_cast<int32_t*>(array_index(all, i));
        if (key >= minkey && key <= maxkey) keys.push_back(key);
    }
    array_free(&all);
    return keys;
}

std::string entry_line(const SpriteCacheEntry* e) {
    return std::to_string(e->hash) + " cost=" + std::to_string(e->cost) + " : " +
           FRAME_DESCRIBE(e->p);
}

void free_frame_members(Frame& f) {
    free(f.image);
    f.image = nullptr;
    free(f.mask);
    f.mask = nullptr;
    if (f.surf) gfx_surfaceDestroy(&f.surf);
}

// A frame of the reloaded sprite's size with every pixel 0, standing in for
// an old frame the new sprite no longer has.
void make_cleared_frame(Frame& f, const Frame& like, int32_t frameid) {
    f = Frame{};
    f.w = like.w;
    f.h = like.h;
    f.pitch = like.w;
    f.refcount = 1;
    f.arrayelem = 1;
    f.frameid = frameid;
    if (like.surf && like.surf->format == SF_32bit) {
        Surface* surf = nullptr;
        if (gfx_surfaceCreate(f.w, f.h, SF_32bit, SU_Staging, &surf) != 0) return;
        gfx_surfaceFill(0, nullptr, surf);
        INIT_FRAME_WITH_SURFACE(&f, surf);
        gfx_surfaceDestroy(&surf);
    } else {
        f.image = static_cast<uint8_t*>(calloc((size_t)f.w * f.h + 1, 1));
    }
}

// Puts the pictures of fresh (a newly loaded array) into the cached block,
// whose address every holder keeps. The block keeps its number of frames.
void reload_in_place(SpriteCacheEntry* entry, Frame* fresh) {
    Frame* old = entry->p;
    const int32_t oldlen = old->arraylen, newlen = fresh->arraylen;
    if (oldlen != newlen)
        report(errShowBug,
               "sprite_update_cache: number of frames changed for sprite " +
                   std::to_string(entry->hash));
    const int32_t refcount = old->refcount;
    const bool hadmask = old->mask != nullptr;
    FRAME_DELETE_MEMBERS(old);
    const int32_t keep = std::min(oldlen, newlen);
    memcpy(static_cast<void*>(old), fresh, sizeof(Frame) * keep);
    for (int32_t i = keep; i < newlen; i++) free_frame_members(fresh[i]);
    for (int32_t i = keep; i < oldlen; i++) make_cleared_frame(old[i], old[0], old[i - 1].frameid + 1);
    for (int32_t i = 0; i < oldlen; i++) old[i].arraylen = oldlen;
    free(fresh);
    old->arrayelem = 0;
    old->cached = 1;
    old->refcount = refcount;
    old->cacheentry = entry;
    if (old->sprset) old->sprset->FRAMES = old;
    if (hadmask) FRAME_ADD_MASK(old);
    entry->cost = cost_of(old);
}

void remove_entry(SpriteCacheEntry* e) {
    SPRCACHE.REMOVE(e->hash, nullptr);
    delete e;
}

}  // namespace

// ---- The cache's own steps ------------------------------------------------------------------

void SPRITE_CACHE_CREATE() {
    ensure_cache();
}

void SPRITE_CACHE_FREE() {
    if (SPRCACHE.TABLESIZE == 0) return;
    for (int32_t key : keys_in_range(INT32_MIN, INT32_MAX)) {
        SpriteCacheEntry* e = find_entry(key);
        if (!e) continue;
        if (e->p->refcount == 1) {
            SPRITE_REMOVE_CACHE(e);
            continue;
        }
        // Still held: the cache lets go, and the holders' last unload frees it.
        Frame* fr = e->p;
        if (e->bcached) SPRITE_FROM_B_CACHE(e);
        remove_entry(e);
        fr->cacheentry = nullptr;
        fr->cached = 0;
        FRAME_UNLOAD(&fr);
    }
    SPRCACHE.DESTRUCT();
    SPRCACHEB = DOUBLELIST{};
    SPRCACHEB_USED = 0;
}

void SPRITE_ADD_CACHE(int32_t sprtype, int32_t record, Frame* fr) {
    if (!fr) return;
    ensure_cache();
    SpriteCacheEntry* e = new SpriteCacheEntry{};
    e->hash = cache_key(sprtype, record);
    e->p = fr;
    e->cost = cost_of(fr);
    fr->cached = 1;
    FRAME_REFERENCE(fr);
    fr->cacheentry = e;
    SPRCACHE.ADD(e->hash, e, nullptr);
}

Frame* SPRITE_FETCH_FROM_CACHE(int32_t sprtype, int32_t record) {
    SpriteCacheEntry* e = find_entry(cache_key(sprtype, record));
    if (!e) return nullptr;
    if (e->bcached) SPRITE_FROM_B_CACHE(e);
    return FRAME_REFERENCE(e->p);
}

void SPRITE_FROM_B_CACHE(SpriteCacheEntry* entry) {
    DLIST_REMOVE(&SPRCACHEB, entry);
    entry->bcached = false;
    SPRCACHEB_USED -= entry->cost;
}

bool SPRITE_CACHEB_SHRINK(int32_t amount) {
    // The last entry is read afresh each time: freeing one sprite can change the list.
    while ((int64_t)SPRCACHEB_USED + amount > SPRCACHEB_BUDGET && SPRCACHEB.LAST)
        SPRITE_REMOVE_CACHE(static_cast<SpriteCacheEntry*>(SPRCACHEB.LAST));
    return amount <= SPRCACHEB_BUDGET;
}

void SPRITE_TO_B_CACHE(SpriteCacheEntry* entry) {
    if (!entry) return;
    if (!SPRITE_CACHEB_SHRINK(entry->cost)) {
        SPRITE_REMOVE_CACHE(entry);
        return;
    }
    // After the leading entries that together cost less than this one.
    auto* before = static_cast<SpriteCacheEntry*>(SPRCACHEB.FIRST);
    int32_t tobepaid = entry->cost;
    while (before) {
        tobepaid -= before->cost;
        if (tobepaid < 1) break;
        before = static_cast<SpriteCacheEntry*>(before->cacheb.NEXT);
    }
    DLIST_INSERTAT(&SPRCACHEB, before, entry);
    entry->bcached = true;
    SPRCACHEB_USED += entry->cost;
}

void SPRITE_REMOVE_CACHE(SpriteCacheEntry* entry) {
    if (!entry) return;
    Frame* fr = entry->p;
    if (fr->refcount != 1)
        report(errBug, "invalidly uncaching sprite " + std::to_string(entry->hash) + " " +
                           FRAME_DESCRIBE(fr));
    // The entry leaves the list and the table before the array is freed:
    // freeing can hand other sprites to the B list.
    if (entry->bcached) SPRITE_FROM_B_CACHE(entry);
    remove_entry(entry);
    fr->cacheentry = nullptr;
    FRAME_FREEMEM(fr);
}

// ---- Loading through the cache ----------------------------------------------------------------

Frame* FRAME_LOAD(int32_t sprtype, int32_t record) {
    // A bad type or record never reaches the table (its key could be another sprite's).
    if (sprtype < 0 || sprtype > SPRTYPELASTLOADABLE || record < 0 ||
        record > SPRCACHE_GLOBAL_ANIMATIONS)
        return FRAME_LOAD_UNCACHED(sprtype, record);
    if (Frame* hit = SPRITE_FETCH_FROM_CACHE(sprtype, record)) return hit;
    Frame* fr = FRAME_LOAD_UNCACHED(sprtype, record);
    SPRITE_ADD_CACHE(sprtype, record, fr);
    return fr;
}

// ---- Refreshing, emptying, dumping ------------------------------------------------------------

void SPRITE_UPDATE_CACHE_RANGE(int32_t minkey, int32_t maxkey) {
    for (int32_t key : keys_in_range(minkey, maxkey)) {
        SpriteCacheEntry* e = find_entry(key);
        if (!e) continue;
        if (e->p->refcount == 1) {
            SPRITE_REMOVE_CACHE(e);
            continue;
        }
        const int32_t sprtype = key / SPRCACHE_TYPE_KEYS, record = key % SPRCACHE_TYPE_KEYS;
        if (record == SPRCACHE_GLOBAL_ANIMATIONS) {
            RELOAD_GLOBAL_ANIMATIONS(e->p->sprset, sprtype);
            continue;
        }
        Frame* fresh = FRAME_LOAD_UNCACHED(sprtype, record);
        // Loading may have let other sprites go; this one is still held.
        if (fresh && find_entry(key) == e) reload_in_place(e, fresh);
        else FRAME_UNLOAD(&fresh);
    }
}

void SPRITE_UPDATE_CACHE(int32_t sprtype) {
    int32_t minkey, maxkey;
    type_range(sprtype, minkey, maxkey);
    SPRITE_UPDATE_CACHE_RANGE(minkey, maxkey);
    if (sprtype == SPRTYPETILESET) SPRITE_UPDATE_CACHE(SPRTYPETILESETSTRIP);
}

void SPRITE_EMPTY_CACHE_RANGE(int32_t minkey, int32_t maxkey, const std::string& leakmsg,
                              bool freeleaks) {
    // In key order: a type's sprites come before its default animations
    // (record 999999), which they hold until they are freed.
    std::vector<int32_t> keys = keys_in_range(minkey, maxkey);
    std::sort(keys.begin(), keys.end());
    for (int32_t key : keys) {
        SpriteCacheEntry* e = find_entry(key);
        if (!e) continue;
        if (e->p->refcount != 1) {
            DEBUG("warning: " + leakmsg + std::to_string(key) + " with " +
                  std::to_string(e->p->refcount) + " references");
            if (!freeleaks) continue;
        }
        SPRITE_REMOVE_CACHE(e);
    }
}

void SPRITE_EMPTY_CACHE(int32_t sprtype, int32_t setnum) {
    if (sprtype == SPRTYPEINVALID) {
        SPRITE_EMPTY_CACHE_RANGE(INT32_MIN, INT32_MAX, "leaked sprite ", false);
        if (SPRCACHEB_USED != 0 || SPRCACHE.NUMITEMS != 0)
            DEBUG("sprite_empty_cache: corruption: sprcacheB_used=" +
                  std::to_string(SPRCACHEB_USED) + " items=" + std::to_string(SPRCACHE.NUMITEMS));
        return;
    }
    int32_t minkey, maxkey;
    type_range(sprtype, minkey, maxkey);
    if (setnum >= 0) minkey = maxkey = cache_key(sprtype, setnum);
    SPRITE_EMPTY_CACHE_RANGE(minkey, maxkey, "leaked sprite ", false);
}

void SPRITE_DEBUG_CACHE() {
    ensure_cache();
    DEBUGINFO("==sprcache==");
    for (int32_t key : keys_in_range(INT32_MIN, INT32_MAX))
        if (SpriteCacheEntry* e = find_entry(key)) DEBUGINFO(entry_line(e));
    DEBUGINFO("==sprcacheB== (used units = " + std::to_string(SPRCACHEB_USED) + "/" +
              std::to_string(SPRCACHEB_BUDGET) + ")");
    for (auto* e = static_cast<SpriteCacheEntry*>(SPRCACHEB.FIRST); e;
         e = static_cast<SpriteCacheEntry*>(e->cacheb.NEXT))
        DEBUGINFO(entry_line(e));
}
