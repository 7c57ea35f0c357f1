/*
 * Keeps a hash table with caller-chosen key and value types, and a doubly linked list whose links
 * live inside the caller's items. A table is an array of buckets, each created when its first item
 * arrives; an item's 32-bit hash picks the bucket, and lookups scan that bucket. CONSTRUCT must
 * run before items are added, and the copy and delete hooks it takes from the type tables decide
 * whether the table owns its keys and values. Lookup, replacement and removal share find_item,
 * while ITER walks the buckets through a state word held by the caller. The list functions reach
 * an item's links through the list's byte offset.
 */
#include "foundation/hashtable.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/errors.h"

// ---- HASHBUCKETITEM ------------------------------------------------------------

void HASHBUCKETITEM_COPYCONSTR_FUNC(void* dest, const void* src) {
    const auto& s = *static_cast<const HASHBUCKETITEM*>(src);
    // The copy is shallow: both records then point at the same key and value, so copying a record
    // never passes on ownership.
    auto* d = new (dest) HASHBUCKETITEM;
    d->HASH = s.HASH;
    d->KEY = s.KEY;
    d->VALUE = s.VALUE;
}

// Member by member: the record has padding, whose bytes mean nothing.
int HASHBUCKETITEM_COMPARE_FUNC(const void* a, const void* b) {
    const auto& x = *static_cast<const HASHBUCKETITEM*>(a);
    const auto& y = *static_cast<const HASHBUCKETITEM*>(b);
    if (x.HASH != y.HASH) return x.HASH < y.HASH ? -1 : 1;
    if (x.KEY != y.KEY)
        return reinterpret_cast<uintptr_t>(x.KEY) < reinterpret_cast<uintptr_t>(y.KEY) ? -1 : 1;
    if (x.VALUE != y.VALUE)
        return reinterpret_cast<uintptr_t>(x.VALUE) < reinterpret_cast<uintptr_t>(y.VALUE) ? -1 : 1;
    return 0;
}

// The box comes from malloc, so HASHBUCKETITEM_DELETE must release it with free. The result is
// null when memory runs out.
void* HASHBUCKETITEM_COPY(const void* a) {
    void* box = std::malloc(sizeof(HASHBUCKETITEM));
    if (box) HASHBUCKETITEM_COPYCONSTR_FUNC(box, a);
    return box;
}

void HASHBUCKETITEM_DELETE(void* box) {
    std::free(box);
}

// No hook here releases what KEY and VALUE point at; the table does that itself in free_item.
const typetable type_tbl_HashBucketItem = {sizeof(HASHBUCKETITEM),
                                           PASS_BYVAL,
                                           nullptr,
                                           HASHBUCKETITEM_COPYCONSTR_FUNC,
                                           nullptr,
                                           HASHBUCKETITEM_COPY,
                                           HASHBUCKETITEM_DELETE,
                                           HASHBUCKETITEM_COMPARE_FUNC,
                                           nullptr,
                                           nullptr,
                                           nullptr,
                                           "HashBucketItem"};

// Carries the key comparison to HASHBUCKETITEM_COMPARE, whose signature has no room for a table.
// All tables share it, so one ITEMS_SORTED must finish before another starts.
FnCompare HASHTABLE_KEY_COMPARE = nullptr;

// Without a key comparison, items are ordered by HASH as a signed number, so -1 comes before 0.
int HASHBUCKETITEM_COMPARE(const void* a, const void* b) {
    const auto& x = *static_cast<const HASHBUCKETITEM*>(a);
    const auto& y = *static_cast<const HASHBUCKETITEM*>(b);
    if (HASHTABLE_KEY_COMPARE) return HASHTABLE_KEY_COMPARE(x.KEY, y.KEY);
    return x.HASH < y.HASH ? -1 : (x.HASH > y.HASH ? 1 : 0);
}

// ---- HASHTABLE -------------------------------------------------------------------

namespace {
constexpr uint32_t MAX_BUCKETS = 4096;  // the iteration state keeps the bucket in 12 bits
// States are 0 before the first item, then bucket << 20 | position + 1, and this value once the
// walk has ended. The + 1 keeps bucket 0, position 0 apart from the starting state.
constexpr uint32_t ITER_DONE = 0xFFFFFFFFu;
// Passed as the default to GET so that a missing key can be told from a stored null value.
void* const GET_STR_SENTINEL = HASHTABLE::int_value(-1234);

int32_t bucket_length(const HASHBUCKETITEM* bucket) {
    return array_length(const_cast<HASHBUCKETITEM*>(bucket));
}
}  // namespace

void HASHTABLE::CONSTRUCT(int32_t tablesize) {
    // The old items must go first, while the hooks that know how to delete them are still set.
    DESTRUCT();
    // No owner asks for fewer than one bucket; one keeps the bucket choice defined.
    TABLESIZE = tablesize < 1
                    ? 1
                    : (static_cast<uint32_t>(tablesize) > MAX_BUCKETS ? MAX_BUCKETS : tablesize);
    TABLE.assign(TABLESIZE, nullptr);
    NUMITEMS = 0;
    KEY_COMPARE = nullptr;
    KEY_HASH = nullptr;
    KEY_COPY = nullptr;
    KEY_DELETE = nullptr;
    KEY_LENGTH = 0;
    KEY_IS_INTEGER = true;
    VALUE_COPY = nullptr;
    VALUE_DELETE = nullptr;
    VALUE_IS_STRING = false;
    VALUE_IS_ZSTRING = false;
}

void HASHTABLE::CONSTRUCT(int32_t tablesize, const typetable* key_tbl, bool copy_and_delete_keys,
                          const typetable* value_tbl, bool copy_and_delete_values) {
    CONSTRUCT(tablesize);
    // A null or integer key type keeps the defaults: the hash itself is the key, and KEY stays a
    // bare pointer that is neither compared by content nor freed.
    if (key_tbl && key_tbl != &type_tbl_integer) {
        KEY_COMPARE = key_tbl->comp;
        KEY_HASH = key_tbl->hash;
        KEY_LENGTH = static_cast<int32_t>(key_tbl->element_len);
        KEY_IS_INTEGER = false;
        if (copy_and_delete_keys) {
            KEY_COPY = key_tbl->copy;
            KEY_DELETE = key_tbl->delete_;
        }
    }
    if (value_tbl && value_tbl != &type_tbl_integer && copy_and_delete_values) {
        VALUE_COPY = value_tbl->copy;
        VALUE_DELETE = value_tbl->delete_;
    }
    // Recorded even when values are not copied, because GET_STR needs the type whoever owns the
    // value.
    VALUE_IS_STRING = value_tbl == &type_tbl_string;
    VALUE_IS_ZSTRING = value_tbl == &type_tbl_zstring;
}

void HASHTABLE::DESTRUCT() {
    CLEAR();
    TABLE.clear();
    TABLE.shrink_to_fit();
    TABLESIZE = 0;
}

// The type's own hash function wins, and it is also given null keys. Otherwise null hashes to 0
// and the key's KEY_LENGTH bytes are hashed.
uint32_t HASHTABLE::HASH_KEY(const void* key) const {
    if (KEY_HASH) return KEY_HASH(key);
    if (!key) return 0;
    if (KEY_LENGTH <= 0) {
        _throw_error(errShowBug, nullptr, 0,
                     "HashTable: can't hash ptr; use TypeTable constructor");
        return stringhash(nullptr, 0);
    }
    return stringhash(key, KEY_LENGTH);
}

// Does not look for an equal key, so adding one twice stores two items; SET is the call that
// replaces.
void HASHTABLE::ADD(int32_t hash, void* value, const void* key) {
    if (TABLESIZE == 0) {
        _throw_error(errShowBug, nullptr, 0, "HashTable: used before CONSTRUCT");
        return;
    }
    // The unsigned cast keeps negative hashes in range: with 256 buckets, -1 becomes 4294967295
    // and lands in bucket 255.
    HASHBUCKETITEM*& bucket = TABLE[static_cast<uint32_t>(hash) % TABLESIZE];
    HASHBUCKETITEM* item;
    if (!bucket) {
        V_NEW(bucket, 1, 2);
        if (!bucket) return;
        item = bucket;
    } else {
        array_t h = bucket;
        item = static_cast<HASHBUCKETITEM*>(array_expand(&h, 1));
        // Expanding may move the array, so the handle is stored back before anything else, even
        // the failure check.
        bucket = static_cast<HASHBUCKETITEM*>(h);
        if (!item) return;
    }
    item->HASH = hash;
    item->KEY = KEY_COPY ? KEY_COPY(key) : const_cast<void*>(key);
    item->VALUE = VALUE_COPY ? VALUE_COPY(value) : value;
    NUMITEMS++;
}

HASHBUCKETITEM* HASHTABLE::find_item(int32_t hash, const void* key) const {
    if (TABLESIZE == 0) return nullptr;
    HASHBUCKETITEM* bucket = TABLE[static_cast<uint32_t>(hash) % TABLESIZE];
    const int32_t len = bucket_length(bucket);
    for (int32_t i = 0; i < len; i++) {
        HASHBUCKETITEM& item = bucket[i];
        // Different hashes can share a bucket, so the full hash is compared before the key.
        if (item.HASH != hash) continue;
        // Integer tables match here, with both keys null. Other tables go on to compare contents,
        // but only when neither key is null.
        if (item.KEY == key) return &item;
        if (KEY_COMPARE && item.KEY && key && KEY_COMPARE(item.KEY, key) == 0) return &item;
    }
    return nullptr;
}

void HASHTABLE::free_item(HASHBUCKETITEM& item) {
    if (KEY_DELETE && item.KEY) KEY_DELETE(item.KEY);
    if (VALUE_DELETE && item.VALUE) VALUE_DELETE(item.VALUE);
    item.KEY = nullptr;
    item.VALUE = nullptr;
}

void HASHTABLE::SET(int32_t hash, void* value, const void* key) {
    HASHBUCKETITEM* item = find_item(hash, key);
    if (!item) return ADD(hash, value, key);
    // The stored key stays as it is; only the value is replaced.
    if (VALUE_DELETE && item->VALUE) VALUE_DELETE(item->VALUE);
    item->VALUE = VALUE_COPY ? VALUE_COPY(value) : value;
}

void* HASHTABLE::GET(int32_t hash, void* default_value, const void* key) const {
    const HASHBUCKETITEM* item = find_item(hash, key);
    // The stored pointer itself is returned, not a copy, so a table with VALUE_DELETE still owns
    // it.
    return item ? item->VALUE : default_value;
}

std::string HASHTABLE::GET_STR(int32_t hash, const std::string& default_value,
                               const void* key) const {
    void* v = GET(hash, GET_STR_SENTINEL, key);
    // A missing key gives the default whatever the value type; a stored null string gives "".
    if (v == GET_STR_SENTINEL) return default_value;
    if (VALUE_IS_STRING) return v ? *static_cast<const std::string*>(v) : std::string();
    if (VALUE_IS_ZSTRING) return v ? std::string(static_cast<const char*>(v)) : std::string();
    _throw_error(errShowBug, nullptr, 0, "HashTable.get_str shouldn't be called!");
    return "";
}

bool HASHTABLE::REMOVE(int32_t hash, const void* key) {
    HASHBUCKETITEM* item = find_item(hash, key);
    if (!item) return false;
    HASHBUCKETITEM*& bucket = TABLE[static_cast<uint32_t>(hash) % TABLESIZE];
    // The position is worked out before the slice is deleted, since the array may change and item
    // then no longer be valid.
    const int32_t at = static_cast<int32_t>(item - bucket);
    free_item(*item);
    array_t h = bucket;
    array_delete_slice(&h, at, at + 1);
    bucket = static_cast<HASHBUCKETITEM*>(h);
    NUMITEMS--;
    return true;
}

void HASHTABLE::CLEAR() {
    for (HASHBUCKETITEM*& bucket : TABLE) {
        if (!bucket) continue;
        const int32_t len = bucket_length(bucket);
        for (int32_t i = 0; i < len; i++) free_item(bucket[i]);
        v_free(bucket);
    }
    NUMITEMS = 0;
}

// Returns the next value and its key. A stored null value also returns null, so only the state
// shows that the walk is over.
void* HASHTABLE::ITER(uint32_t& state, void* previous_value, void*& key_out) const {
    key_out = nullptr;
    if (state == ITER_DONE || TABLESIZE == 0) {
        state = ITER_DONE;
        return nullptr;
    }
    uint32_t b = state >> 20;
    int32_t i = static_cast<int32_t>(state & 0xFFFFFu);
    if (state != 0) {
        // Find the previous item again by its value: items before it may have gone.
        const HASHBUCKETITEM* bucket = b < TABLESIZE ? TABLE[b] : nullptr;
        // The previous item can only have moved down, so the search starts at its old position, or
        // at the last item if the bucket shrank. For example, state 0x00300003 means bucket 3,
        // position 2; if an earlier item was removed and two remain, the search starts at 1 and
        // finds it there.
        i = std::min(i - 1, bucket_length(bucket) - 1);
        while (i >= 0 && bucket[i].VALUE != previous_value) i--;
        if (i < 0) {
            _throw_error(errShowBug, nullptr, 0,
                         "HashTable.iter: item has been deleted from the table");
            state = ITER_DONE;
            return nullptr;
        }
        i++;
    }
    // Passes over used-up and empty buckets; this relies on a null bucket having length 0.
    while (b < TABLESIZE && i >= bucket_length(TABLE[b])) {
        b++;
        i = 0;
    }
    if (b >= TABLESIZE) {
        state = ITER_DONE;
        return nullptr;
    }
    state = (b << 20) | static_cast<uint32_t>(i + 1);
    key_out = TABLE[b][i].KEY;
    return TABLE[b][i].VALUE;
}

// Items come in bucket order, not the order of adding, and their keys and values still belong to
// the table.
HASHBUCKETITEM* HASHTABLE::ITEMS() const {
    HASHBUCKETITEM* items = nullptr;
    V_NEW(items, 0, NUMITEMS);
    for (HASHBUCKETITEM* bucket : TABLE) {
        const int32_t len = bucket_length(bucket);
        for (int32_t i = 0; i < len; i++) v_append(items, bucket[i]);
    }
    return items;
}

HASHBUCKETITEM* HASHTABLE::ITEMS_SORTED() const {
    HASHBUCKETITEM* items = ITEMS();
    HASHTABLE_KEY_COMPARE = KEY_COMPARE;
    array_sort(items, HASHBUCKETITEM_COMPARE);
    HASHTABLE_KEY_COMPARE = nullptr;
    return items;
}

// Integer tables give the hashes themselves; others give the table's own key pointers, not copies.
array_t HASHTABLE::KEYS() const {
    array_t keys = nullptr;
    array_new(&keys, 0, NUMITEMS, KEY_IS_INTEGER ? &type_tbl_integer : &type_tbl_any_ptr);
    for (HASHBUCKETITEM* bucket : TABLE) {
        const int32_t len = bucket_length(bucket);
        for (int32_t i = 0; i < len; i++) {
            if (KEY_IS_INTEGER)
                array_append(&keys, &bucket[i].HASH);
            else
                array_append(&keys, &bucket[i].KEY);
        }
    }
    return keys;
}

void STRHASHTABLE::CONSTRUCT(int32_t tablesize, const typetable* value_tbl,
                             bool copy_and_delete_values) {
    HASHTABLE::CONSTRUCT(tablesize, &type_tbl_string, true, value_tbl, copy_and_delete_values);
}

// Values must be std::string objects: unlike the base GET_STR, this one does not consult
// VALUE_IS_STRING.
std::string STRHASHTABLE::GET_STR(const std::string& key, const std::string& default_value) const {
    void* v = GET(key, GET_STR_SENTINEL);
    if (v == GET_STR_SENTINEL) return default_value;
    return v ? *static_cast<const std::string*>(v) : std::string();
}

// ---- DOUBLELIST ------------------------------------------------------------------

namespace {
// NEXT and PREV point at whole items, so each step adds the offset again: with offset 16, the
// links of an item at 0x1000 are at 0x1010.
DLISTITEM* links(const DOUBLELIST* list, const void* item) {
    return reinterpret_cast<DLISTITEM*>(static_cast<char*>(const_cast<void*>(item)) +
                                        list->MEMBEROFFSET);
}
}  // namespace

void DLIST_CONSTRUCT(DOUBLELIST* list, int32_t memberoffset) {
    list->NUMITEMS = 0;
    list->FIRST = nullptr;
    list->LAST = nullptr;
    list->MEMBEROFFSET = memberoffset;
}

// A null before appends at the end. The item's old links are overwritten, so it must not be in a
// list already.
void DLIST_INSERTAT(DOUBLELIST* list, void* before, void* item) {
    DLISTITEM* l = links(list, item);
    l->NEXT = before;
    if (!before) {
        l->PREV = list->LAST;
        list->LAST = item;
    } else {
        l->PREV = links(list, before)->PREV;
        links(list, before)->PREV = item;
    }
    if (l->PREV)
        links(list, l->PREV)->NEXT = item;
    else
        list->FIRST = item;
    list->NUMITEMS++;
}

void DLIST_REMOVE(DOUBLELIST* list, void* item) {
    DLISTITEM* l = links(list, item);
    // Only an item without NEXT can be recognised as absent, so an item linked into another list
    // must not be passed here.
    if (!l->NEXT && list->LAST != item) return;  // not in the list
    if (l->PREV)
        links(list, l->PREV)->NEXT = l->NEXT;
    else
        list->FIRST = l->NEXT;
    if (l->NEXT)
        links(list, l->NEXT)->PREV = l->PREV;
    else
        list->LAST = l->PREV;
    // Cleared links make a second removal of the same item return early.
    l->NEXT = nullptr;
    l->PREV = nullptr;
    list->NUMITEMS--;
}

void DLIST_SWAP(DOUBLELIST* list1, void* item1, DOUBLELIST* list2, void* item2) {
    if (item1 == item2) return;
    // Remembered before removal clears it, as this is where item2 will go.
    void* after1 = links(list1, item1)->NEXT;
    DLIST_REMOVE(list1, item1);
    if (after1 == item2) {
        // When item2 directly follows item1, after1 is item2 and cannot mark its own new place.
        // Moving item1 behind it is enough: A, B, C becomes B, A, C.
        DLIST_INSERTAT(list2, links(list1, item2)->NEXT, item1);
    } else {
        DLIST_INSERTAT(list2, item2, item1);
        DLIST_REMOVE(list2, item2);
        DLIST_INSERTAT(list1, after1, item2);
    }
}

int32_t DLIST_FIND(const DOUBLELIST* list, const void* item) {
    int32_t at = 0;
    for (void* p = list->FIRST; p; p = links(list, p)->NEXT, at++)
        if (p == item) return at;
    return -1;
}

// A null item starts from the first one, so n = 2 gives the third. Stepping past either end gives
// null.
void* DLIST_WALK(const DOUBLELIST* list, void* item, int32_t n) {
    if (!item) item = list->FIRST;
    for (; item && n > 0; n--) item = links(list, item)->NEXT;
    for (; item && n < 0; n++) item = links(list, item)->PREV;
    return item;
}
