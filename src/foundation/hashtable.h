// Hash tables with a fixed number of buckets (each a vector of HASHBUCKETITEM),
// string-keyed tables, and the intrusive doubly linked list DOUBLELIST.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/vector.h"

struct HASHBUCKETITEM {
    int32_t HASH = 0;     // for integer keys, the key itself
    void* KEY = nullptr;  // null for integer keys
    union {               // integer values are stored in the low 32 bits, rest zero
        void* VALUE = nullptr;
        int32_t VALUE_INT;
    };
};

extern const typetable type_tbl_HashBucketItem;
void HASHBUCKETITEM_COPYCONSTR_FUNC(void* dest, const void* src);
int HASHBUCKETITEM_COMPARE_FUNC(const void* a, const void* b);
void* HASHBUCKETITEM_COPY(const void* a);
void HASHBUCKETITEM_DELETE(void* box);
// Orders items by key through HASHTABLE_KEY_COMPARE when set, else by HASH.
int HASHBUCKETITEM_COMPARE(const void* a, const void* b);
extern FnCompare HASHTABLE_KEY_COMPARE;

template <>
struct vector_type_table<HASHBUCKETITEM> {
    static const typetable* get() { return &type_tbl_HashBucketItem; }
};

// Maps keys to pointer-sized values. Keys are plain integers that are their own
// hash, or pointers to keys described by a type table. The bucket count is fixed
// at construction (at most 4096) and the table is never rehashed. Items keep
// their insertion order within a bucket; a repeated key is a second item and
// searches find the older one first.
//
// Ownership: the table owns its buckets; it owns keys and values only when built
// with copy_and_delete for them (it stores copies made by the table's copy and
// frees them with its delete).
struct HASHTABLE {
    int32_t NUMITEMS = 0;
    FnCompare KEY_COMPARE = nullptr;
    FnHash KEY_HASH = nullptr;
    FnCopy KEY_COPY = nullptr;
    FnDelete KEY_DELETE = nullptr;
    int32_t KEY_LENGTH = 0;
    bool KEY_IS_INTEGER = false;
    FnCopy VALUE_COPY = nullptr;
    FnDelete VALUE_DELETE = nullptr;
    bool VALUE_IS_STRING = false;
    bool VALUE_IS_ZSTRING = false;
    uint32_t TABLESIZE = 0;
    std::vector<HASHBUCKETITEM*> TABLE;  // bucket vectors, null until first used

    HASHTABLE() = default;
    HASHTABLE(const HASHTABLE&) = delete;
    HASHTABLE& operator=(const HASHTABLE&) = delete;
    ~HASHTABLE() { DESTRUCT(); }

    // Integer keys, untyped values. tablesize is cut to 4096.
    void CONSTRUCT(int32_t tablesize);
    void CONSTRUCT(int32_t tablesize, const typetable* key_tbl, bool copy_and_delete_keys,
                   const typetable* value_tbl, bool copy_and_delete_values);
    void DESTRUCT();

    uint32_t HASH_KEY(const void* key) const;
    // Never looks for an existing key.
    void ADD(int32_t hash, void* value, const void* key);
    void SET(int32_t hash, void* value, const void* key);
    void* GET(int32_t hash, void* default_value, const void* key) const;
    std::string GET_STR(int32_t hash, const std::string& default_value, const void* key) const;
    bool REMOVE(int32_t hash, const void* key);
    void CLEAR();
    // Start with state 0 and previous value null; returns null (key null) at the
    // end. The caller may remove items before the last one returned, and add items.
    void* ITER(uint32_t& state, void* previous_value, void*& key_out) const;
    // Copies of every item, bucket by bucket (a new vector owned by the caller).
    HASHBUCKETITEM* ITEMS() const;
    HASHBUCKETITEM* ITEMS_SORTED() const;
    // Integer vector of the keys, or for pointer keys a vector of type_tbl_any_ptr.
    array_t KEYS() const;

    // Integer keys: the key is the hash.
    void ADD(int32_t key, int32_t value) { ADD(key, int_value(value), nullptr); }
    void SET(int32_t key, int32_t value) { SET(key, int_value(value), nullptr); }
    int32_t GET_INT(int32_t key, int32_t default_value) const {
        return int_of(GET(key, int_value(default_value), nullptr));
    }
    // Keys by pointer.
    void ADD(const void* key, void* value) { ADD(static_cast<int32_t>(HASH_KEY(key)), value, key); }
    void ADD(const void* key, int32_t value) { ADD(key, int_value(value)); }
    void SET(const void* key, void* value) { SET(static_cast<int32_t>(HASH_KEY(key)), value, key); }
    void SET(const void* key, int32_t value) { SET(key, int_value(value)); }
    void* GET(const void* key, void* default_value) const {
        return GET(static_cast<int32_t>(HASH_KEY(key)), default_value, key);
    }
    int32_t GET_INT(const void* key, int32_t default_value) const {
        return int_of(GET(key, int_value(default_value)));
    }
    std::string GET_STR(const void* key, const std::string& default_value) const {
        return GET_STR(static_cast<int32_t>(HASH_KEY(key)), default_value, key);
    }
    bool REMOVE(const void* key) { return REMOVE(static_cast<int32_t>(HASH_KEY(key)), key); }

    static void* int_value(int32_t v) {
        return reinterpret_cast<void*>(uintptr_t{static_cast<uint32_t>(v)});
    }
    static int32_t int_of(void* p) { return static_cast<int32_t>(reinterpret_cast<uintptr_t>(p)); }

  private:
    HASHBUCKETITEM* find_item(int32_t hash, const void* key) const;
    void free_item(HASHBUCKETITEM& item);
};

// A HASHTABLE keyed by engine strings (copied and owned), hashed with stringhash.
struct STRHASHTABLE : HASHTABLE {
    void CONSTRUCT(int32_t tablesize, const typetable* value_tbl = nullptr,
                   bool copy_and_delete_values = false);
    void ADD(const std::string& key, void* value) { HASHTABLE::ADD(shash(key), value, &key); }
    void ADD(const std::string& key, int32_t value) { ADD(key, int_value(value)); }
    void SET(const std::string& key, void* value) { HASHTABLE::SET(shash(key), value, &key); }
    void SET(const std::string& key, int32_t value) { SET(key, int_value(value)); }
    void* GET(const std::string& key, void* default_value) const {
        return HASHTABLE::GET(shash(key), default_value, &key);
    }
    int32_t GET_INT(const std::string& key, int32_t default_value) const {
        return int_of(GET(key, int_value(default_value)));
    }
    // Reads the value as an engine string.
    std::string GET_STR(const std::string& key, const std::string& default_value) const;
    bool REMOVE(const std::string& key) { return HASHTABLE::REMOVE(shash(key), &key); }

  private:
    static int32_t shash(const std::string& key) { return static_cast<int32_t>(stringhash(key)); }
};

// ---- DOUBLELIST ----------------------------------------------------------------
// An intrusive list: each item embeds a DLISTITEM at MEMBEROFFSET. Links point to
// items, not to the link fields. The list does not own its items.
struct DLISTITEM {
    void* NEXT = nullptr;
    void* PREV = nullptr;
};

struct DOUBLELIST {
    int32_t NUMITEMS = 0;
    void* FIRST = nullptr;
    void* LAST = nullptr;
    int32_t MEMBEROFFSET = 0;
};
using DOUBLELIST__ANY = DOUBLELIST;
using DLISTITEM__ANY = DLISTITEM;

void DLIST_CONSTRUCT(DOUBLELIST* list, int32_t memberoffset);
// Before `before` (null: at the end).
void DLIST_INSERTAT(DOUBLELIST* list, void* before, void* item);
// An item that is not in the list is ignored.
void DLIST_REMOVE(DOUBLELIST* list, void* item);
// The two items may be in different lists.
void DLIST_SWAP(DOUBLELIST* list1, void* item1, DOUBLELIST* list2, void* item2);
// Position from 0, or -1.
int32_t DLIST_FIND(const DOUBLELIST* list, const void* item);
// n steps after (n > 0) or before (n < 0) item (null: the first); null past the ends.
void* DLIST_WALK(const DOUBLELIST* list, void* item, int32_t n);
