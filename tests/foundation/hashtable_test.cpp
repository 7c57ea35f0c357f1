/*
 * Exercises the hash tables with integer, pointer and string keys, then the doubly linked list
 * whose links are embedded in its items. A table must be CONSTRUCTed before use, with a bucket
 * count and type tables that settle how keys and values are hashed, compared, copied and freed.
 * Iteration keeps its place in a number held by the caller, so several tests check that number,
 * and what happens when items are removed on the way. Misuse is expected to produce a captured
 * report and a harmless result. The list tests use nodes on the stack, which the list links but
 * does not own.
 */
#include "foundation/hashtable.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/report_capture.h"

using namespace qeltest;

namespace {

void* ptr(intptr_t v) {
    // Such values are only stored and compared, never dereferenced. Zero is avoided for items
    // because a null would look like the end of an iteration.
    return reinterpret_cast<void*>(v);
}

// The bucket an item went to, found by looking at the buckets.
int32_t bucket_holding(const HASHTABLE& t, int32_t hash) {
    // For integer keys HASH is the key itself, before it is reduced to a bucket, so callers pass
    // the key: with 31 buckets, 36 is found in bucket 5. The result is -1 when no bucket holds it.
    for (uint32_t b = 0; b < t.TABLESIZE; b++)
        for (int32_t i = 0; i < array_length(t.TABLE[b]); i++)
            if (t.TABLE[b][i].HASH == hash) return static_cast<int32_t>(b);
    return -1;
}

}  // namespace

TEST(HashTable, BucketCountIsCutTo4096) {
    struct Case {
        int32_t asked;
        uint32_t want;
    };
    // The upper bound fits the iteration state, which keeps the bucket number from bit 20 upward:
    // the remaining 12 bits hold 0 to 4095. Zero and negative requests become one bucket, so there
    // is always a bucket to reduce a hash to.
    for (const Case& c :
         {Case{5000, 4096}, Case{4096, 4096}, Case{31, 31}, Case{0, 1}, Case{-5, 1}}) {
        HASHTABLE t;
        t.CONSTRUCT(c.asked);
        EXPECT_EQ(t.TABLESIZE, c.want) << c.asked;
        EXPECT_EQ(t.TABLE.size(), c.want);
        EXPECT_TRUE(t.KEY_IS_INTEGER);
        t.ADD(7, 1);  // usable whatever was asked
        EXPECT_EQ(t.GET_INT(7, 0), 1);
    }
}

TEST(HashTable, UseBeforeConstructIsReportedNotACrash) {
    ReportCapture reports;
    HASHTABLE t;
    t.ADD(1, 2);
    EXPECT_TRUE(reports.has(errShowBug, "HashTable: used before CONSTRUCT"));
    // After the rejected ADD, lookups give the caller's default, removal reports false and
    // iteration ends at once.
    EXPECT_EQ(t.GET_INT(1, -9), -9);
    EXPECT_FALSE(t.REMOVE(1, nullptr));
    uint32_t state = 0;
    void* key = nullptr;
    EXPECT_EQ(t.ITER(state, nullptr, key), nullptr);
    EXPECT_EQ(t.NUMITEMS, 0);
}

TEST(HashTable, IntegerKeysSharingABucket) {
    HASHTABLE t;
    t.CONSTRUCT(31);
    t.ADD(5, ptr(50), nullptr);
    // 36 mod 31 is 5, so both keys share bucket 5 and only the stored hash tells them apart.
    // Removing one must leave the other reachable.
    t.ADD(36, ptr(360), nullptr);
    EXPECT_EQ(bucket_holding(t, 5), 5);
    EXPECT_EQ(bucket_holding(t, 36), 5);
    EXPECT_EQ(t.GET(5, nullptr, nullptr), ptr(50));
    EXPECT_EQ(t.GET(36, nullptr, nullptr), ptr(360));
    EXPECT_TRUE(t.REMOVE(5, nullptr));
    EXPECT_EQ(t.GET(5, ptr(-1), nullptr), ptr(-1));
    EXPECT_EQ(t.GET(36, nullptr, nullptr), ptr(360));
    EXPECT_FALSE(t.REMOVE(5, nullptr));
    EXPECT_EQ(t.NUMITEMS, 1);

    // A negative key is placed by its unsigned value: 4294967295 mod 31 = 3.
    t.ADD(-1, 9);
    EXPECT_EQ(bucket_holding(t, -1), 3);
    EXPECT_EQ(t.GET_INT(-1, 0), 9);
    t.ADD(8, -7);
    EXPECT_EQ(t.GET_INT(8, 0), -7);
}

TEST(HashTable, DuplicateKeysFoundOldestFirstAndRemovedInOrder) {
    HASHTABLE t;
    t.CONSTRUCT(31);
    t.ADD(7, ptr(0xA), nullptr);
    // ADD does not look for an existing key, unlike SET. The second entry stays hidden behind the
    // first until that one is removed.
    t.ADD(7, ptr(0xB), nullptr);
    EXPECT_EQ(t.NUMITEMS, 2);
    EXPECT_EQ(t.GET(7, nullptr, nullptr), ptr(0xA));
    EXPECT_TRUE(t.REMOVE(7, nullptr));
    EXPECT_EQ(t.GET(7, nullptr, nullptr), ptr(0xB));
    EXPECT_TRUE(t.REMOVE(7, nullptr));
    EXPECT_EQ(t.GET(7, ptr(0xD), nullptr), ptr(0xD));
    EXPECT_EQ(t.NUMITEMS, 0);
}

TEST(HashTable, SetAddsOrReplacesAndFreesOwnedValues) {
    // Owned string values: LSan reports the old value if SET forgets to free it.
    HASHTABLE t;
    // Each flag belongs to the type before it: integer keys are not copied, while string values
    // are copied and later freed by the table.
    t.CONSTRUCT(8, &type_tbl_integer, false, &type_tbl_string, true);
    std::string one = "one", uno = "uno";
    t.SET(1, &one, nullptr);
    EXPECT_EQ(t.NUMITEMS, 1);
    EXPECT_NE(t.GET(1, nullptr, nullptr), &one);  // the table holds its own copy
    EXPECT_EQ(t.GET_STR(1, "none", nullptr), "one");
    t.SET(1, &uno, nullptr);
    EXPECT_EQ(t.NUMITEMS, 1);
    // Changes the caller's string after the table has replaced it, so any link back to the
    // caller's variables would show.
    one = "changed";
    EXPECT_EQ(t.GET_STR(1, "none", nullptr), "uno");
    EXPECT_EQ(t.GET_STR(2, "none", nullptr), "none");
    t.ADD(2, &one, nullptr);
    // Frees the copies under both keys at once; the table stays usable for lookups.
    t.CLEAR();
    EXPECT_EQ(t.NUMITEMS, 0);
    EXPECT_EQ(t.GET_STR(1, "gone", nullptr), "gone");
}

TEST(HashTable, PointerKeysThroughTheirTable) {
    HASHTABLE t;
    t.CONSTRUCT(16, &type_tbl_XYPair, true, &type_tbl_any_ptr, false);
    EXPECT_FALSE(t.KEY_IS_INTEGER);
    XYPAIR k1{1, 2}, k2{3, 4};
    t.ADD(&k1, ptr(12));
    t.SET(&k2, 34);
    // Lies at another address than k1, so finding the entry shows that keys are hashed and
    // compared by content.
    XYPAIR probe{1, 2};  // another key with the same bytes
    EXPECT_EQ(t.GET(&probe, nullptr), ptr(12));
    EXPECT_EQ(t.GET_INT(&k2, 0), 34);
    EXPECT_TRUE(t.REMOVE(&probe));
    EXPECT_EQ(t.GET(&k1, ptr(-1)), ptr(-1));

    ReportCapture reports;
    // These values are plain pointers, not strings, so the result is the empty text plus a report,
    // and not the default "x".
    EXPECT_EQ(t.GET_STR(&k2, "x"), "");
    EXPECT_TRUE(reports.has(errShowBug, "HashTable.get_str shouldn't be called!"))
        << reports.text();

    // Pointer keys on an integer-key table cannot be hashed.
    HASHTABLE plain;
    plain.CONSTRUCT(4);
    reports.clear();
    // A table without a key type cannot read the key, so it reports that and returns a fixed
    // value. A null key hashes to 0 instead.
    EXPECT_EQ(plain.HASH_KEY(&k1), 0x99829982u);
    EXPECT_TRUE(reports.has(errShowBug, "HashTable: can't hash ptr; use TypeTable constructor"));
    EXPECT_EQ(plain.HASH_KEY(nullptr), 0u);
}

TEST(HashTable, ZeroTerminatedTextValues) {
    HASHTABLE t;
    t.CONSTRUCT(4, &type_tbl_integer, false, &type_tbl_zstring, true);
    EXPECT_TRUE(t.VALUE_IS_ZSTRING);
    char text[] = "hello";
    t.ADD(1, text, nullptr);
    // Alters the caller's buffer to show that the table copied the characters and not just the
    // pointer.
    text[0] = 'J';
    EXPECT_EQ(t.GET_STR(1, "", nullptr), "hello");
}

TEST(HashTableIter, VisitsBucketsInOrderThenEnds) {
    HASHTABLE t;
    t.CONSTRUCT(4);
    t.ADD(0, ptr(100), nullptr);
    t.ADD(4, ptr(104), nullptr);
    t.ADD(2, ptr(102), nullptr);
    uint32_t state = 0;
    // Starts non-null so that the check after the loop shows that the end of the iteration resets
    // it.
    void* key = ptr(1);
    std::vector<std::pair<void*, uint32_t>> seen;
    void* v = nullptr;
    while ((v = t.ITER(state, v, key))) seen.push_back({v, state});
    // The state holds the bucket from bit 20 upward and the next position in it below. Keys 0 and
    // 4 share bucket 0 and leave positions 1 and 2; key 2 gives (2 << 20) | 1 = 2097153.
    EXPECT_EQ(seen, (std::vector<std::pair<void*, uint32_t>>{{ptr(100), (0u << 20) | 1},
                                                             {ptr(104), (0u << 20) | 2},
                                                             {ptr(102), (2u << 20) | 1}}));
    // All bits set marks the end, and a further call with this state keeps returning null.
    EXPECT_EQ(state, 0xFFFFFFFFu);
    EXPECT_EQ(key, nullptr);
    EXPECT_EQ(t.ITER(state, ptr(102), key), nullptr);

    HASHTABLE empty;
    empty.CONSTRUCT(8);
    state = 0;
    EXPECT_EQ(empty.ITER(state, nullptr, key), nullptr);
    EXPECT_EQ(state, 0xFFFFFFFFu);
}

TEST(HashTableIter, FetchNextThenRemoveCurrentVisitsEveryItemOnce) {
    HASHTABLE t;
    t.CONSTRUCT(31);
    for (int32_t k = 1; k <= 300; k++) t.ADD(k, ptr(k * 10), nullptr);
    std::multiset<intptr_t> visited;
    uint32_t state = 0;
    void* key = nullptr;
    void* cur = t.ITER(state, nullptr, key);
    while (cur) {
        // The next item must be fetched before the current one is removed. The removal disturbs
        // positions in a bucket that the state has already moved past, and the item handed back in
        // lets ITER find its place again.
        void* next = t.ITER(state, cur, key);
        visited.insert(reinterpret_cast<intptr_t>(cur));
        // Values are ten times their key, so dividing recovers it: 420 belongs to key 42.
        EXPECT_TRUE(t.REMOVE(static_cast<int32_t>(reinterpret_cast<intptr_t>(cur) / 10), nullptr));
        cur = next;
    }
    EXPECT_EQ(visited.size(), 300u);
    // The multiset's size shows that no visit is missing or extra, the set's that none is a
    // repeat.
    EXPECT_EQ(std::set<intptr_t>(visited.begin(), visited.end()).size(), 300u);
    EXPECT_EQ(t.NUMITEMS, 0);
}

TEST(HashTableIter, RemovingTheReturnedItemEndsIteration) {
    ReportCapture reports;
    HASHTABLE t;
    t.CONSTRUCT(4);
    t.ADD(1, ptr(11), nullptr);
    // 1 and 5 both fall into bucket 1 of 4, so an item is still left there when the walk stops.
    // Once the returned item is gone, ITER has lost its place and does not go on to 15.
    t.ADD(5, ptr(15), nullptr);
    uint32_t state = 0;
    void* key = nullptr;
    void* v = t.ITER(state, nullptr, key);
    ASSERT_EQ(v, ptr(11));
    t.REMOVE(1, nullptr);
    EXPECT_EQ(t.ITER(state, v, key), nullptr);
    EXPECT_EQ(state, 0xFFFFFFFFu);
    EXPECT_TRUE(reports.has(errShowBug, "HashTable.iter: item has been deleted from the table"));
}

TEST(HashTable, ItemsKeysAndSortedItems) {
    STRHASHTABLE t;
    t.CONSTRUCT(3);
    const char* words[] = {"pear", "apple", "fig", "kiwi"};
    for (intptr_t i = 0; i < 4; i++) t.ADD(words[i], ptr(i + 1));
    HASHBUCKETITEM* items = t.ITEMS_SORTED();
    ASSERT_EQ(array_length(items), 4);
    std::vector<std::string> order;
    for (int32_t i = 0; i < 4; i++) order.push_back(*static_cast<std::string*>(items[i].KEY));
    EXPECT_EQ(order, (std::vector<std::string>{"apple", "fig", "kiwi", "pear"}));
    // The comparison function is passed to the sort through a global, which must be null again
    // afterwards.
    EXPECT_EQ(HASHTABLE_KEY_COMPARE, nullptr);
    // The sorted items come in an array that the caller has to free; the array from KEYS is
    // likewise released with array_free.
    v_free(items);

    array_t keys = t.KEYS();
    EXPECT_EQ(array_type(keys), &type_tbl_any_ptr);
    EXPECT_EQ(array_length(keys), 4);
    array_free(&keys);

    HASHTABLE ints;
    ints.CONSTRUCT(2);
    for (int32_t k : {9, 4, 7}) ints.ADD(k, k * 2);
    keys = ints.KEYS();
    EXPECT_EQ(array_type(keys), &type_tbl_integer);
    EXPECT_EQ(INTVEC_SUM(keys), 20);
    array_free(&keys);
    items = ints.ITEMS_SORTED();  // by hash
    EXPECT_EQ(items[0].HASH, 4);
    EXPECT_EQ(items[1].HASH, 7);
    // Sorted by hash the keys are 4, 7, 9, so the last item is key 9 with the value 18.
    EXPECT_EQ(items[2].VALUE_INT, 18);
    v_free(items);
}

TEST(StrHashTable, KeysMatchByBytesAndCase) {
    STRHASHTABLE t;
    t.CONSTRUCT(64, &type_tbl_any_ptr, false);
    std::string key = "Hello";
    t.ADD(key, ptr(1));
    key = "changed";  // the table keeps its own copy of the key
    const std::string same = std::string("Hel") + "lo";
    EXPECT_EQ(t.GET(same, nullptr), ptr(1));
    EXPECT_EQ(t.GET("hello", ptr(-1)), ptr(-1));
    t.SET("Hello", ptr(2));
    EXPECT_EQ(t.NUMITEMS, 1);
    EXPECT_EQ(t.GET(same, nullptr), ptr(2));
    // The explicit length keeps the zero inside the key, so a table that stopped at the first zero
    // would store it as "a".
    t.ADD(std::string("a\0b", 3), 5);
    EXPECT_EQ(t.GET_INT(std::string("a\0b", 3), 0), 5);
    EXPECT_TRUE(t.REMOVE("Hello"));
    EXPECT_EQ(t.NUMITEMS, 1);
}

TEST(StrHashTable, OwnedStringValues) {
    STRHASHTABLE t;
    t.CONSTRUCT(8, &type_tbl_string, true);
    std::string v = "value";
    t.ADD("k", &v);
    t.SET("k", &v);
    EXPECT_EQ(t.GET_STR("k", "none"), "value");
    EXPECT_EQ(t.GET_STR("other", "none"), "none");
    // A second CONSTRUCT frees everything first (LSan checks).
    t.CONSTRUCT(8, &type_tbl_string, true);
    EXPECT_EQ(t.NUMITEMS, 0);
    // Left in the table on purpose, so that its destructor has an owned value to free.
    t.ADD("again", &v);
}

// ---- DOUBLELIST -----------------------------------------------------------------

namespace {

// The links do not lie at the start of the node, so the list needs their offset to reach them.
// FIRST, LAST, NEXT and PREV all point to whole nodes, not to their links.
struct Node {
    int32_t id = 0;
    DLISTITEM links;
};

DOUBLELIST make_list() {
    DOUBLELIST l;
    DLIST_CONSTRUCT(&l, offsetof(Node, links));
    return l;
}

// Ids front to back, checked against the walk back to front.
std::vector<int32_t> ids(const DOUBLELIST& l) {
    std::vector<int32_t> fwd, back;
    for (void* p = l.FIRST; p; p = static_cast<Node*>(p)->links.NEXT)
        fwd.push_back(static_cast<Node*>(p)->id);
    for (void* p = l.LAST; p; p = static_cast<Node*>(p)->links.PREV)
        back.insert(back.begin(), static_cast<Node*>(p)->id);
    // A link set in one direction only would make the two walks differ.
    EXPECT_EQ(fwd, back);
    EXPECT_EQ(static_cast<int32_t>(fwd.size()), l.NUMITEMS);
    return fwd;
}

}  // namespace

TEST(DoubleList, InsertRemoveFindWalk) {
    DOUBLELIST l = make_list();
    Node n[5];
    for (int i = 0; i < 5; i++) n[i].id = i;
    // A null position appends; otherwise the new node goes before the one given. The list grows as
    // 1, then 1 3, then 0 1 3, then 0 1 2 3.
    DLIST_INSERTAT(&l, nullptr, &n[1]);
    EXPECT_EQ(l.FIRST, &n[1]);
    EXPECT_EQ(l.LAST, &n[1]);
    DLIST_INSERTAT(&l, nullptr, &n[3]);
    DLIST_INSERTAT(&l, &n[1], &n[0]);
    DLIST_INSERTAT(&l, &n[3], &n[2]);
    EXPECT_EQ(ids(l), (std::vector<int32_t>{0, 1, 2, 3}));

    // A null start means the first item, negative steps walk backward, and walking off the end
    // gives null.
    EXPECT_EQ(DLIST_WALK(&l, nullptr, 0), &n[0]);
    EXPECT_EQ(DLIST_WALK(&l, &n[1], 2), &n[3]);
    EXPECT_EQ(DLIST_WALK(&l, &n[2], -2), &n[0]);
    EXPECT_EQ(DLIST_WALK(&l, &n[2], 2), nullptr);
    EXPECT_EQ(DLIST_FIND(&l, &n[2]), 2);
    EXPECT_EQ(DLIST_FIND(&l, &n[4]), -1);

    DLIST_REMOVE(&l, &n[4]);  // not in the list: ignored
    EXPECT_EQ(ids(l), (std::vector<int32_t>{0, 1, 2, 3}));
    DLIST_REMOVE(&l, &n[0]);
    DLIST_REMOVE(&l, &n[3]);
    EXPECT_EQ(ids(l), (std::vector<int32_t>{1, 2}));
    // Removal clears the node's own links, so it keeps no pointers to its former neighbours.
    EXPECT_EQ(n[3].links.NEXT, nullptr);
    EXPECT_EQ(n[3].links.PREV, nullptr);
    DLIST_REMOVE(&l, &n[3]);  // a second time: ignored
    EXPECT_EQ(l.NUMITEMS, 2);
}

TEST(DoubleList, SwapCases) {
    struct Case {
        const char* name;
        int32_t a, b;  // ids in the one list 0..4
        std::vector<int32_t> want;
    };
    // Neighbours are the delicate case: they point at each other, so simply exchanging their links
    // would make a node point to itself. Both argument orders are tried for that reason.
    const Case cases[] = {
        {"adjacent", 1, 2, {0, 2, 1, 3, 4}}, {"adjacent reversed", 2, 1, {0, 2, 1, 3, 4}},
        {"ends", 0, 4, {4, 1, 2, 3, 0}},     {"apart", 1, 3, {0, 3, 2, 1, 4}},
        {"last two", 3, 4, {0, 1, 2, 4, 3}}, {"same", 2, 2, {0, 1, 2, 3, 4}},
    };
    for (const auto& c : cases) {
        DOUBLELIST l = make_list();
        Node n[5];
        for (int i = 0; i < 5; i++) {
            n[i].id = i;
            DLIST_INSERTAT(&l, nullptr, &n[i]);
        }
        DLIST_SWAP(&l, &n[c.a], &l, &n[c.b]);
        EXPECT_EQ(ids(l), c.want) << c.name;
    }

    // Items of two lists each take the other's place.
    DOUBLELIST l1 = make_list(), l2 = make_list();
    Node a[3], b[2];
    for (int i = 0; i < 3; i++) {
        a[i].id = i;
        DLIST_INSERTAT(&l1, nullptr, &a[i]);
    }
    for (int i = 0; i < 2; i++) {
        b[i].id = 10 + i;
        DLIST_INSERTAT(&l2, nullptr, &b[i]);
    }
    // Swaps the tail of one list with the head of the other, so LAST of the first and FIRST of the
    // second must change too. The next swap does the reverse, with the head of the first and the
    // tail of the second.
    DLIST_SWAP(&l1, &a[2], &l2, &b[0]);
    EXPECT_EQ(ids(l1), (std::vector<int32_t>{0, 1, 10}));
    EXPECT_EQ(ids(l2), (std::vector<int32_t>{2, 11}));
    DLIST_SWAP(&l1, &a[0], &l2, &b[1]);
    EXPECT_EQ(ids(l1), (std::vector<int32_t>{11, 1, 10}));
    EXPECT_EQ(ids(l2), (std::vector<int32_t>{2, 0}));
}
