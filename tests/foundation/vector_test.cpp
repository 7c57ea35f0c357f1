/*
 * Drives typed growable vectors whose handle points at the first element, with the header (type
 * table, length word, capacity) directly in front of it. Vectors are made with V_NEW or array_new,
 * then changed through the typed v_ operations or through array_ functions that take the handle's
 * address, because an operation may move the block or set the handle to null. Misuse is checked
 * through ReportCapture, which records reports by level and text so that a test can go on after a
 * fatal one. Type tables defined here count, log or transform element copies, which shows when an
 * operation bypasses the table. Tests free what they build, so a leak checker can tell a lost
 * block from a live one.
 */
#include "foundation/vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "support/report_capture.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

using namespace qeltest;

namespace {

// Steps back one header from the handle to read the capacity. The handle must not be null, though
// an empty vector is fine because it still has a header.
int32_t capacity_of(array_t v) {
    return (static_cast<array_header*>(v) - 1)->allocated;
}

// Copies the elements out so that gtest can compare and print them. A null handle has length 0 and
// gives an empty result.
std::vector<int32_t> ints_of(int32_t* v) {
    return std::vector<int32_t>(v, v + array_length(v));
}

std::vector<std::string> strs_of(std::string* v) {
    return std::vector<std::string>(v, v + array_length(v));
}

// Starts with no reserve and appends one by one, so the capacity follows the growth rule rather
// than the list size: one to four values leave capacity 4, five leave 10. Tests below rely on that
// slack. The caller owns the result and has to free it.
int32_t* int_vector(std::initializer_list<int32_t> values) {
    int32_t* v = nullptr;
    V_NEW(v, 0, 0);
    for (int32_t x : values) v_append(v, x);
    return v;
}

}  // namespace

TEST(VectorCapacity, AppendsGrowByHalfPlusThree) {
    int32_t* v = nullptr;
    V_NEW(v);
    std::vector<int32_t> caps;
    for (int32_t i = 0; i < 5; i++) {
        v_append(v, i);
        caps.push_back(capacity_of(v));
    }
    // A growing append that needs length n allocates n + n/2 + 3 slots, with the division rounded
    // down: 1 + 0 + 3 = 4, then 5 + 2 + 3 = 10, and further on 11 + 5 + 3 = 19, 20 + 10 + 3 = 33
    // and 34 + 17 + 3 = 54.
    EXPECT_EQ(caps, (std::vector<int32_t>{4, 4, 4, 4, 10}));

    // Reallocation happens exactly at lengths 1, 5, 11, 20 and 34.
    v_free(v);
    V_NEW(v);
    std::vector<std::pair<int32_t, int32_t>> grew;  // (length, new capacity)
    int32_t last = capacity_of(v);
    for (int32_t i = 0; i < 40; i++) {
        v_append(v, i);
        // Records a step and updates last in the same expression, so the next append is compared
        // with the new capacity and each reallocation is listed once.
        if (capacity_of(v) != last) grew.push_back({array_length(v), last = capacity_of(v)});
    }
    EXPECT_EQ(grew, (std::vector<std::pair<int32_t, int32_t>>{
                        {1, 4}, {5, 10}, {11, 19}, {20, 33}, {34, 54}}));
    for (int32_t i = 0; i < 40; i++) EXPECT_EQ(v[i], i);
    v_free(v);
}

// Appending in place rewrites the length word: the temporary flag in its top
// bit must survive both the in-place and the growing path.
TEST(VectorCapacity, AppendKeepsTheTemporaryFlag) {
    int32_t* v = nullptr;
    // With two slots reserved the first two appends are in place and the third has to grow, so six
    // appends take both paths.
    V_NEW(v, 0, 2);
    array_temp(v);
    for (int32_t i = 0; i < 6; i++) {
        v_append(v, i * 10);
        EXPECT_EQ(array_is_temp(v), YES) << "after append " << i;
        EXPECT_EQ(array_length(v), i + 1);
    }
    EXPECT_EQ(ints_of(v), (std::vector<int32_t>{0, 10, 20, 30, 40, 50}));
    v_free(v);
}

// The typed append keeps the length word in a register across a caller's loop
// where it can; every way out of its growing path must still leave the word
// the operation defines, and reach the caller's handle.
namespace {

// Appends three times to a null handle, then fills a real vector of the same type. It is a
// template because the typed append is instantiated per element type, and each instance must take
// the reporting path.
template <class T>
void append_to_null_handle(ReportCapture& reports, T value) {
    T* v = nullptr;
    for (int32_t i = 0; i < 3; i++) {
        // Cleared on each pass so that the count of one below belongs to this append alone; a
        // report given just the first time would otherwise go unnoticed.
        reports.clear();
        EXPECT_EQ(v_append(v, value), nullptr);
        // Guards the [0] accesses that follow. A failing ASSERT leaves this helper only, so the
        // calling test still goes on to its next element type.
        ASSERT_EQ(reports.all().size(), 1u) << reports.text();
        EXPECT_EQ(reports.all()[0].level, errFatalBug);
        EXPECT_NE(reports.all()[0].msg.find("array_append: array uninitialised"), std::string::npos)
            << reports.text();
        EXPECT_EQ(v, nullptr);
        EXPECT_EQ(array_length(v), 0);
    }
    // The null appends leave nothing behind that a real vector could meet.
    reports.clear();
    V_NEW(v);
    for (int32_t i = 0; i < 12; i++) v_append(v, value);
    EXPECT_EQ(array_length(v), 12);
    // Twelve appends grow at lengths 1, 5 and 11, and the last growth gives 11 + 5 + 3 = 19.
    EXPECT_EQ(capacity_of(v), 19);
    for (int32_t i = 0; i < 12; i++) EXPECT_EQ(v[i], value);
    EXPECT_TRUE(reports.all().empty()) << reports.text();
    v_free(v);
}

}  // namespace

TEST(VectorTypedAppend, NullHandleIsReportedEveryTimeAndStaysNull) {
    ReportCapture reports;
    append_to_null_handle<int32_t>(reports, 7);
    append_to_null_handle<double>(reports, 2.5);
    // The address of reports merely serves as a non-null pointer value; the helper compares it and
    // does not follow it.
    append_to_null_handle<void*>(reports, &reports);
}

// A block whose next length no longer fits: the growth fails with a report and
// the word (temporary flag included) and the handle stay as they were, however
// often the caller's loop tries again.
TEST(VectorTypedAppend, FailedGrowthLeavesWordAndHandle) {
    ReportCapture reports;
    for (const uint32_t word : {400000000u, 400000000u | 0x80000000u}) {
        // Only a header is allocated, yet it claims 400000000 elements in a block of the same
        // capacity, so the next append must grow. That asks for 400000001 + 200000000 + 3 =
        // 600000004 elements, or 2400000016 bytes, more than INT32_MAX. No element memory exists
        // behind the header, so an append that went ahead would write outside the block.
        auto* block = static_cast<array_header*>(std::malloc(sizeof(array_header)));
        ASSERT_NE(block, nullptr);
        *block = {&type_tbl_integer, word, 400000000};
        // The same layout that capacity_of relies on: the handle is the address just past the
        // header.
        int32_t* const full = reinterpret_cast<int32_t*>(block + 1);
        int32_t* v = full;
        reports.clear();
        for (int32_t i = 0; i < 3; i++) v_append(v, i);
        EXPECT_EQ(v, full);
        // Compares the raw word, not array_length, so that a lost flag in the top bit shows up as
        // well as a changed length.
        EXPECT_EQ(block->len_temp, word);
        EXPECT_EQ(block->allocated, 400000000);
        // One report per attempt: the second and third appends must find the vector still full and
        // fail in the same way.
        ASSERT_EQ(reports.all().size(), 3u) << reports.text();
        for (const auto& r : reports.all()) {
            EXPECT_EQ(r.level, errFatalError);
            EXPECT_NE(r.msg.find("mem_resize: overflow"), std::string::npos) << r.msg;
        }
        // Freed through the pointer malloc returned, since the header describes elements that were
        // not allocated.
        std::free(block);
    }
}

namespace {
int32_t doubled_copies = 0;
// Doubles the value so that the result tells whether the table was used: storing the integer
// directly would leave 1 where the table leaves 2.
void doubling_copyctor(void* dest, const void* src) {
    *static_cast<int32_t*>(dest) = 2 * *static_cast<const int32_t*>(src);
    doubled_copies++;
}
const typetable type_tbl_doubling = {sizeof(int32_t), PASS_BYVAL, nullptr,     doubling_copyctor,
                                     nullptr,         nullptr,    nullptr,     INTEGER_COMPARE,
                                     nullptr,         nullptr,    INTEGER_STR, "doubling"};
}  // namespace

// Integer elements under a table of their own go through that table, also
// when the block has room.
TEST(VectorTypedAppend, AnotherTableIsHonouredWithRoom) {
    array_t h = nullptr;
    // Ten reserved slots let the values 1 to 10 go in place, while 11 forces a growth and 12
    // follows it, so both paths are held to the table.
    array_new(&h, 0, 10, &type_tbl_doubling);
    int32_t* v = static_cast<int32_t*>(h);
    doubled_copies = 0;
    for (int32_t i = 1; i <= 12; i++) v_append(v, i);
    // Exactly one copy per append. Moving the ten existing elements during the growth must not go
    // through the copy constructor, which would also double them again.
    EXPECT_EQ(doubled_copies, 12);
    EXPECT_EQ(v_str(v), "[2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22, 24]");
    v_free(v);
}

TEST(VectorCapacity, ShrinksOnlyBelowAQuarter) {
    struct Case {
        int32_t newlen, want_cap;
    };
    // For a block of 100 the boundary lies between 24 and 23: 24 elements keep all 100 slots,
    // while 23 reallocate to exactly 23. Shrinking to 0 gives capacity 0 but keeps the header,
    // which capacity_of still reads.
    const Case cases[] = {{24, 100}, {23, 23}, {50, 100}, {0, 0}};
    for (const auto& c : cases) {
        int32_t* v = nullptr;
        V_NEW(v, 100, 0);
        v_resize(v, c.newlen);
        EXPECT_EQ(capacity_of(v), c.want_cap) << "resize 100 -> " << c.newlen;
        EXPECT_EQ(array_length(v), c.newlen);
        v_free(v);
    }
}

TEST(VectorCapacity, NewAllocatesExactlyAndZeroes) {
    int32_t* v = nullptr;
    V_NEW(v, 3, 7);
    // Length plus reserve, 3 + 7, without the extra slots that a growing append adds.
    EXPECT_EQ(capacity_of(v), 10);
    EXPECT_EQ(ints_of(v), (std::vector<int32_t>{0, 0, 0}));
    // array_new over an existing vector frees the old one first (LSan would see a leak).
    V_NEW(v, 1, 0);
    EXPECT_EQ(array_length(v), 1);
    v_free(v);
    // Freeing also clears the caller's handle, so tests can reuse the variable with V_NEW straight
    // away.
    EXPECT_EQ(v, nullptr);
}

#if defined(__SANITIZE_ADDRESS__)
// An empty array kept alive, by a handle just past its header, is no leak to
// the leak checker, made empty or shrunk to nothing.
TEST(VectorCapacity, AnEmptyArrayIsReachableThroughItsHandle) {
    // Static storage makes the handles roots that the leak checker scans, so the result does not
    // depend on what happens to be left in registers or on the stack.
    static int32_t* fresh = nullptr;
    static int32_t* emptied = nullptr;
    V_NEW(fresh, 0, 0);
    V_NEW(emptied, 100, 0);
    // Reaches the empty state by reallocating down from 100 slots, whereas fresh was allocated
    // empty; both blocks must stay reachable.
    v_resize(emptied, 0);
    EXPECT_EQ(capacity_of(emptied), 0);
    // Runs the leak check at this point and returns 0 if nothing leaked, without ending the
    // process, so the handles can still be freed below.
    EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0);
    v_free(fresh);
    v_free(emptied);
}
#endif

TEST(VectorElements, AppendingOwnElementWhileGrowing) {
    int32_t* v = int_vector({10, 20, 30, 40});  // full: capacity 4
    ASSERT_EQ(capacity_of(v), 4);
    // The fifth element does not fit in capacity 4, so the block that holds v[2] is replaced
    // during this very append. The value has to be taken before the old block goes away.
    v_append(v, v[2]);
    EXPECT_EQ(ints_of(v), (std::vector<int32_t>{10, 20, 30, 40, 30}));

    // The same for strings, whose elements move through their table.
    std::string* s = nullptr;
    V_NEW(s);
    for (const char* t : {"a", "a long string that does not fit inline", "c", "d"})
        v_append(s, std::string(t));
    ASSERT_EQ(capacity_of(s), 4);
    // Element 1 is the long string, whose text lives on the heap, so using the source after its
    // old slot was given up would touch freed memory.
    v_append(s, s[1]);
    EXPECT_EQ(s[4], "a long string that does not fit inline");
    // The untyped functions take an array_t pointer, so the handle is copied out and back; s must
    // be reloaded because an insert may move the block.
    array_t h = s;
    // There is room here (5 of 10 slots), so nothing is reallocated, but the elements shift up by
    // one. The source "c" moves from index 2 to 3, and index 2 then holds the long string, which
    // would be inserted if the source were read after the shift.
    array_insert(&h, 0, &s[2]);
    s = static_cast<std::string*>(h);
    EXPECT_EQ(strs_of(s),
              (std::vector<std::string>{"c", "a", "a long string that does not fit inline", "c",
                                        "d", "a long string that does not fit inline"}));
    v_free(s);
    v_free(v);
}

TEST(VectorElements, InsertAndDeleteSlice) {
    ReportCapture reports;
    array_t v = int_vector({1, 2, 3});
    int32_t x = 9;
    array_insert(&v, 3, &x);  // at the length: appends
    array_insert(&v, 0, &x);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(v)), (std::vector<int32_t>{9, 1, 2, 3, 9}));
    EXPECT_TRUE(reports.all().empty()) << reports.text();

    // The last valid position equals the length, 5. Position 6 would leave a gap, so the insert is
    // reported and the vector stays as it was.
    array_insert(&v, 6, &x);
    EXPECT_TRUE(
        reports.has(errShowBug, "array_insert: tried to insert at position 6 of array of length 5"))
        << reports.text();
    EXPECT_EQ(array_length(v), 5);

    reports.clear();
    // An empty slice inside the array is valid and silent; nothing is removed.
    array_delete_slice(&v, 2, 2);
    EXPECT_TRUE(reports.all().empty()) << reports.text();
    // The end is exclusive: [1, 3) drops indices 1 and 2, which takes {9, 1, 2, 3, 9} to {9, 3,
    // 9}.
    array_delete_slice(&v, 1, 3);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(v)), (std::vector<int32_t>{9, 3, 9}));

    struct Bad {
        int32_t from, to;
    };
    // One case for each broken bound: a negative start, a start after the end, and an end beyond
    // the length of 3.
    for (const Bad& b : {Bad{-1, 1}, Bad{2, 1}, Bad{0, 4}}) {
        reports.clear();
        array_delete_slice(&v, b.from, b.to);
        EXPECT_TRUE(reports.has(errShowBug, "array_delete_slice: invalid slice [" +
                                                std::to_string(b.from) + ", " +
                                                std::to_string(b.to) + ") of array of length 3"))
            << reports.text();
        EXPECT_EQ(array_length(v), 3);
    }
    // Removes the first match only and returns the index it had: the first 9 at 0, then the other
    // at 1 of {3, 9}, and -1 once no 9 is left.
    EXPECT_EQ(array_remove(&v, &x), 0);
    EXPECT_EQ(array_remove(&v, &x), 1);
    EXPECT_EQ(array_remove(&v, &x), -1);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(v)), (std::vector<int32_t>{3}));
    array_free(&v);
}

TEST(VectorElements, IndexOutOfRangeIsReportedAndNull) {
    ReportCapture reports;
    int32_t* v = int_vector({1, 2});
    EXPECT_EQ(array_index(v, 1), &v[1]);
    EXPECT_EQ(array_index(v, 2), nullptr);
    EXPECT_TRUE(reports.has(
        errShowBug,
        "array_index: out of bounds array access, index 2 in length 2 array of integer"))
        << reports.text();
    EXPECT_EQ(array_index(v, -1), nullptr);
    // One past the last element is what array_end is for, although array_index refuses that same
    // position.
    EXPECT_EQ(array_end(v), &v[2]);
    v_free(v);
}

TEST(VectorElements, FindComparesByTableEquality) {
    XYPAIR* pairs = nullptr;
    V_NEW(pairs);
    for (XYPAIR p : {XYPAIR{1, 2}, XYPAIR{3, 4}, XYPAIR{1, 2}}) v_append(pairs, p);
    const XYPAIR want{3, 4}, missing{4, 3};
    EXPECT_EQ(array_find(pairs, &want), 1);
    EXPECT_EQ(array_find(pairs, &missing), -1);
    v_free(pairs);

    std::string* s = nullptr;
    V_NEW(s);
    for (const char* t : {"Apple", "apple", "b"}) v_append(s, std::string(t));
    const std::string lower = "apple", none = "APPLE";
    // Text is compared with case: "Apple" at index 0 is passed over for the exact match at 1.
    EXPECT_EQ(array_find(s, &lower), 1);
    EXPECT_EQ(array_find(s, &none), -1);
    v_free(s);

    double* d = nullptr;
    V_NEW(d);
    v_append(d, 1.0);
    const double close = 1.0000000000000004;  // equal through DOUBLE_INEQUAL
    // The two values differ in their bytes, so a bytewise search would return -1 here.
    EXPECT_EQ(array_find(d, &close), 0);
    v_free(d);
}

TEST(VectorHeap, PopsInOrderWithTiesStable) {
    int32_t* v = nullptr;
    V_NEW(v);
    std::vector<int32_t> rest;
    // The push returns the index where the new element settles. 5 goes to 0; 3 rises above 5 to 0;
    // 8 stays at 2 under the 3; the second 3 starts at 3, passes 5 at index 1 and stops below the
    // equal 3 at 0.
    for (int32_t x : {5, 3, 8, 3}) rest.push_back(v_heappush(v, x, INTEGER_COMPARE));
    EXPECT_EQ(rest, (std::vector<int32_t>{0, 0, 2, 1}));  // the equal 3 stays below its parent
    std::vector<int32_t> popped;
    while (array_length(v) > 0) {
        // The smallest element sits at index 0 and is read before the pop, which removes it.
        popped.push_back(v[0]);
        v_heappop(v);
    }
    EXPECT_EQ(popped, (std::vector<int32_t>{3, 3, 5, 8}));
    v_free(v);
}

TEST(VectorHeap, StringHeapMatchesSortedOrder) {
    // A fixed seed gives the same sequence on every run, so a failure can be repeated.
    std::mt19937 gen(7);
    std::string* h = nullptr;
    V_NEW(h);
    std::vector<std::string> want;
    for (int i = 0; i < 300; i++) {
        std::string s = std::to_string(gen() % 1000);
        if (i % 3 == 0) s += std::string(40, 'x');  // some too long for the inline buffer
        want.push_back(s);
        v_heappush(h, s);
        // Happens six times in 300 rounds. The pushed value lies in the heap's own block, which
        // the push may reallocate and whose elements it may move.
        if (i % 50 == 49) {  // an element of the heap itself
            // Noted before the push, because afterwards the length has changed and the last slot
            // may hold another string.
            want.push_back(h[array_length(h) - 1]);
            v_heappush(h, h[array_length(h) - 1]);
        }
    }
    // Sorted with the comparison the heap is expected to use, so the popped order must match
    // element by element. Strings that tie here are identical, since none contains a zero byte,
    // and their relative order cannot show.
    std::sort(want.begin(), want.end(), [](const std::string& a, const std::string& b) {
        return STRING_COMPARE(&a, &b) < 0;
    });
    std::vector<std::string> got;
    while (array_length(h) > 0) {
        got.push_back(h[0]);
        v_heappop(h);
    }
    EXPECT_EQ(got, want);
    v_free(h);
}

TEST(VectorText, StrForms) {
    int32_t* v = int_vector({1, -2, 3});
    EXPECT_EQ(v_str(v), "[1, -2, 3]");
    v_free(v);
    V_NEW(v);
    EXPECT_EQ(v_str(v), "[]");
    v_free(v);
    // v is null after the free and prints as nothing at all, which sets it apart from an empty
    // vector's "[]".
    EXPECT_EQ(v_str(v), "");

    double* d = nullptr;
    V_NEW(d);
    for (double x : {0.5, 1.0 / 3, 1e20, -2.0}) v_append(d, x);
    EXPECT_EQ(v_str(d), "[0.5, 0.3333333333333333, 1e+20, -2]");
    v_free(d);

    std::string* s = nullptr;
    V_NEW(s);
    v_append(s, std::string("a\"b"));
    v_append(s, std::string());
    // Quotes inside an element are not escaped, so this text is for reading and cannot be split
    // back into elements reliably.
    EXPECT_EQ(v_str(s), "[\"a\"b\", \"\"]");
    v_free(s);

    void** p = nullptr;
    V_NEW(p);
    v_append(p, reinterpret_cast<void*>(0xABC0));
    v_append(p, static_cast<void*>(nullptr));
    EXPECT_EQ(v_str(p), "[0xABC0, 0x0]");
    v_free(p);

    XYPAIR* xy = nullptr;
    V_NEW(xy, 2, 0);
    // XYPAIR elements print as their type name in angle brackets, without their coordinates.
    EXPECT_EQ(v_str(xy), "[<XYPair>, <XYPair>]");
    v_free(xy);

    int32_t** nested = nullptr;
    // Constructing the two slots gives each an empty inner vector, not a null handle, so nested[0]
    // can be appended to at once and the untouched one prints as "[]".
    V_NEW(nested, 2, 0);
    v_append(nested[0], 1);
    v_append(nested[0], 2);
    EXPECT_EQ(v_str(nested), "[[1, 2], []]");
    v_free(nested);
}

TEST(VectorHandOver, AssignTakesTemporariesAndCopiesOthers) {
    int32_t* src = int_vector({1, 2, 3, 4, 5});
    array_temp(src);
    EXPECT_EQ(array_is_temp(src), YES);
    // Remembered because the hand-over clears src; an equal address in dest proves that the block
    // moved and was not copied.
    int32_t* const block = src;
    int32_t* dest = int_vector({9});
    v_assign(dest, src);
    EXPECT_EQ(src, nullptr);
    EXPECT_EQ(dest, block);
    // The flag is dropped on arrival. If it stayed, a later assignment from dest would take its
    // block away instead of copying it.
    EXPECT_EQ(array_is_temp(dest), NO);

    src = int_vector({7, 8, 9, 10, 11});
    v_assign(dest, src);
    ASSERT_NE(src, nullptr);
    EXPECT_NE(dest, src);
    EXPECT_EQ(ints_of(dest), ints_of(src));
    // The copy is allocated for exactly 5 elements, while src keeps the 10 slots it got from
    // growing at its fifth append.
    EXPECT_EQ(capacity_of(dest), 5);
    EXPECT_EQ(capacity_of(src), 10);

    // Assigning a vector to itself keeps it (freeing the destination first would free the source).
    int32_t* same = src;
    v_assign(src, same);
    EXPECT_EQ(ints_of(src), (std::vector<int32_t>{7, 8, 9, 10, 11}));

    ReportCapture reports;
    int32_t* none = nullptr;
    // A null source is reported, and dest is still released and set to null, so there is nothing
    // left of it to free at the end.
    v_assign(dest, none);
    EXPECT_EQ(dest, nullptr);
    EXPECT_TRUE(reports.has(errBug, "array_assign: NULL src")) << reports.text();
    v_free(src);
}

TEST(VectorHandOver, ExtendCopiesOrTakesOver) {
    array_t a = int_vector({1, 2});
    array_t b = int_vector({3, 4});
    array_extend(&a, &b);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(a)), (std::vector<int32_t>{1, 2, 3, 4}));
    ASSERT_NE(b, nullptr);
    array_temp(b);
    // Now flagged temporary, b gives up its elements and its handle becomes null; the earlier
    // extend left b in place because the flag was not set.
    array_extend(&a, &b);
    EXPECT_EQ(b, nullptr);
    // Source and destination share one block that must grow from 6 to 12 elements, so the source
    // has to remain readable while the destination is enlarged.
    array_extend(&a, &a);  // onto itself, copying
    EXPECT_EQ(ints_of(static_cast<int32_t*>(a)),
              (std::vector<int32_t>{1, 2, 3, 4, 3, 4, 1, 2, 3, 4, 3, 4}));
    array_t none = nullptr;
    array_extend(&a, &none);
    EXPECT_EQ(array_length(a), 12);

    ReportCapture reports;
    // Refused because a destructive extend uses up its source, which here is also the destination.
    array_extend_d(&a, &a);
    EXPECT_TRUE(reports.has(errFatalBug,
                            "array_extend_d: trying to destructively extend array onto itself!"));
    std::string* s = nullptr;
    V_NEW(s, 1, 0);
    array_t sh = s;
    array_extend_d(&a, &sh);
    EXPECT_TRUE(reports.has(
        errFatalBug, "array_extend_d: these arrays have different types! integer and string"))
        << reports.text();
    // After the type mismatch the source is still intact and still owned by the caller, so it is
    // freed here.
    EXPECT_EQ(sh, s);
    array_free(&sh);
    array_free(&a);
}

TEST(VectorHandOver, ReverseAndSort) {
    array_t v = int_vector({3, 1, 2});
    array_temp(v);
    array_reverse(&v);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(v)), (std::vector<int32_t>{2, 1, 3}));
    EXPECT_EQ(array_is_temp(v), NO);
    // int_vector left capacity 4 for three elements; the exact 3 shows that the result was built
    // in a new block, which does not carry the temporary flag either.
    EXPECT_EQ(capacity_of(v), 3);
    array_sort(v);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(v)), (std::vector<int32_t>{1, 2, 3}));
    array_free(&v);

    std::string* s = nullptr;
    V_NEW(s);
    // The last word starts with byte 0xE9, which must sort after "pear" because bytes count as
    // unsigned; read as signed it would be negative and come before "apple".
    const std::vector<std::string> words = {"pear", "", "apple that is longer than inline", "fig",
                                            "\xE9t\xE9"};
    for (const auto& w : words) v_append(s, w);
    array_sort(s);
    EXPECT_EQ(strs_of(s), (std::vector<std::string>{"", "apple that is longer than inline", "fig",
                                                    "pear", "\xE9t\xE9"}));
    array_t sh = s;
    array_reverse(&sh);
    s = static_cast<std::string*>(sh);
    EXPECT_EQ(s[0], "\xE9t\xE9");
    EXPECT_EQ(s[4], "");
    v_free(s);
}

TEST(VectorMisuse, NullHandlesAreFatalBugsWithTheirPlace) {
    ReportCapture reports;
    array_t v = nullptr;
    int32_t x = 0;
    struct Case {
        const char* want;
        // Lambdas without captures convert to this plain function pointer, so operations with
        // different parameters fit one table; each uses only what it needs.
        void (*op)(array_t*, int32_t*);
    };
    // The expected name is that of the function that detects the null handle, which is not always
    // the one called: array_expand and array_shrink report as array_resize, array_inequal as
    // array_equal, and array_remove as array_delete_slice.
    const Case cases[] = {
        {"array_append: array uninitialised", [](array_t* h, int32_t* e) { array_append(h, e); }},
        {"array_extend: array uninitialised", [](array_t* h, int32_t*) { array_extend(h, h); }},
        {"array_extend_d: dest array not initialised",
         [](array_t* h, int32_t*) { array_extend_d(h, h); }},
        {"array_resize: array uninitialised", [](array_t* h, int32_t*) { array_resize(h, 1); }},
        {"array_resize: array uninitialised", [](array_t* h, int32_t*) { array_expand(h, 1); }},
        {"array_resize: array uninitialised", [](array_t* h, int32_t*) { array_shrink(h, 1); }},
        {"array_index: array uninitialised", [](array_t* h, int32_t*) { array_index(*h, 0); }},
        {"array_temp: array uninitialised", [](array_t* h, int32_t*) { array_temp(*h); }},
        {"array_is_temp: array uninitialised", [](array_t* h, int32_t*) { array_is_temp(*h); }},
        {"array_sort: array uninitialised", [](array_t* h, int32_t*) { array_sort(*h); }},
        {"array_equal: array uninitialised", [](array_t* h, int32_t*) { array_inequal(h, h); }},
        {"array_find: array uninitialised", [](array_t* h, int32_t* e) { array_find(*h, e); }},
        {"array_insert: array uninitialised",
         [](array_t* h, int32_t* e) { array_insert(h, 0, e); }},
        {"array_delete_slice: array uninitialised",
         [](array_t* h, int32_t* e) { array_remove(h, e); }},
        {"array_reverse: array uninitialised", [](array_t* h, int32_t*) { array_reverse(h); }},
        {"array_heappop: array uninitialised", [](array_t* h, int32_t*) { array_heappop(h); }},
        {"array_heappush: array uninitialised",
         [](array_t* h, int32_t* e) { array_heappush(h, e); }},
    };
    for (const auto& c : cases) {
        reports.clear();
        c.op(&v, &x);
        // Exactly one report, so an operation must stop after the first complaint and not run into
        // a second check further down.
        ASSERT_EQ(reports.all().size(), 1u) << c.want << "\n" << reports.text();
        EXPECT_EQ(reports.all()[0].level, errFatalBug) << c.want;
        EXPECT_NE(reports.all()[0].msg.find(c.want), std::string::npos) << reports.text();
        // rfind with position 0 matches at the very start only, so the message has to open with
        // its place.
        EXPECT_EQ(reports.all()[0].msg.rfind("On line ", 0), 0u) << reports.text();
        EXPECT_EQ(v, nullptr);
    }
    // Reads treat a null handle as empty.
    EXPECT_EQ(array_length(v), 0);
    EXPECT_EQ(array_type(v), nullptr);
    EXPECT_EQ(array_end(v), nullptr);
}

TEST(VectorMisuse, BadArgumentsAndMissingFunctions) {
    ReportCapture reports;
    array_t v = nullptr;
    array_new(&v, -1, 0, &type_tbl_integer);
    EXPECT_TRUE(reports.has(errFatalBug, "array_new: invalid length -1"));
    array_new(&v, 0, -2, &type_tbl_integer);
    EXPECT_TRUE(reports.has(errFatalBug, "array_new: invalid reserve -2"));
    EXPECT_EQ(v, nullptr);

    array_new(&v, 2, 0, &type_tbl_integer);
    array_resize(&v, -3);
    EXPECT_TRUE(reports.has(errFatalBug, "array_resize: invalid length -3"));
    // Shrinking 2 elements by 3 asks for length -1, which array_resize rejects; hence its name in
    // the message.
    array_shrink(&v, 3);
    EXPECT_TRUE(reports.has(errFatalBug, "array_resize: invalid length -1"));
    array_expand(&v, -1);
    EXPECT_TRUE(
        reports.has(errFatalBug, "array_expand: invalid amount -1. Use array_shrink instead"));
    // The three refused calls above left the length alone.
    EXPECT_EQ(array_length(v), 2);
    array_resize(&v, 0);
    array_heappop(&v);
    EXPECT_TRUE(reports.has(errFatalBug, "array_heappop: pop from empty queue"));
    array_free(&v);

    // A table with a size and a name but no functions, so each operation that needs an order or a
    // search has to notice the gap itself.
    const typetable plain = {4,       PASS_BYVAL, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr,    nullptr, nullptr, nullptr, "plain"};
    array_new(&v, 2, 0, &plain);
    int32_t x = 0;
    array_sort(v);
    EXPECT_TRUE(reports.has(errFatalBug, "array_sort: no comparison function for plain"));
    array_find(v, &x);
    EXPECT_TRUE(reports.has(errFatalBug, "array_find: no comparison function for plain"));
    array_heappush(&v, &x);
    EXPECT_TRUE(
        reports.has(errFatalBug, "array_heappush: no comparison function defined for plain"));
    array_heappop(&v);
    EXPECT_TRUE(
        reports.has(errFatalBug, "array_heappop: no comparison function defined for plain"));
    // Equality without functions compares the bytes.
    array_t w = nullptr;
    array_new(&w, 2, 0, &plain);
    // v still equals a fresh vector of two zeroed elements after the refused push and pop.
    EXPECT_EQ(array_equal(&v, &w), YES);
    static_cast<int32_t*>(w)[1] = 5;
    EXPECT_EQ(array_equal(&v, &w), NO);
    EXPECT_EQ(array_inequal(&v, &w), YES);
    array_free(&w);
    array_free(&v);
}

TEST(VectorMisuse, OversizedBlocksAreFatal) {
    ReportCapture reports;
    array_t v = nullptr;
    // INT32_MAX + 1 wraps to -2147483648 in 32 bits, and the request is caught because the
    // capacity then lies below the length.
    array_new(&v, INT32_MAX, 1, &type_tbl_integer);
    EXPECT_TRUE(reports.has(errFatalError, "mem_alloc: alloc == -2147483648 < len == 2147483647"))
        << reports.text();
    // The element count fits in 32 bits here, but 600000000 integers take 2400000000 bytes, which
    // is more than INT32_MAX.
    array_new(&v, 600000000, 0, &type_tbl_integer);
    EXPECT_TRUE(reports.has(errFatalError, "mem_alloc: overflow; vector alloc=600000000"))
        << reports.text();
    EXPECT_EQ(v, nullptr);
    array_new(&v, 0, 0, &type_tbl_double);
    // 200000000 doubles alone are 1600000000 bytes and would stay below INT32_MAX; with the slack
    // of half plus three it is 300000003 doubles, or 2400000024 bytes. The refused growth must
    // leave the empty vector usable.
    array_resize(&v, 200000000);
    EXPECT_TRUE(reports.has(errFatalError, "mem_resize: overflow")) << reports.text();
    EXPECT_EQ(array_length(v), 0);
    array_free(&v);
}

// ---- Element lifetimes ---------------------------------------------------------

namespace {

// Each element owns a heap cell, so LSan sees a missed destruction and ASan a
// double one; the log records the order of lifetimes.
struct Tracked {
    // Owned by the element and freed in tracked_dtor. As the cell lies outside the element, the
    // element's bytes can be moved to another slot without breaking it.
    int32_t* cell;
};
// Elements built minus elements destroyed. It is global, so each test resets it first and expects
// 0 at the end.
int live = 0;
std::vector<std::string> lifelog;

// calloc makes the starting value 0, which is why the log entry can be a constant.
void tracked_ctor(void* p) {
    static_cast<Tracked*>(p)->cell = static_cast<int32_t*>(std::calloc(1, sizeof(int32_t)));
    live++;
    lifelog.push_back("ctor 0");
}
// Gives the copy a cell of its own; sharing the pointer would free one cell twice.
void tracked_copy(void* d, const void* s) {
    const int32_t v = *static_cast<const Tracked*>(s)->cell;
    auto* cell = static_cast<int32_t*>(std::malloc(sizeof(int32_t)));
    *cell = v;
    static_cast<Tracked*>(d)->cell = cell;
    live++;
    lifelog.push_back("copy " + std::to_string(v));
}
void tracked_dtor(void* p) {
    // Logged first, since the value cannot be read once the cell is freed.
    lifelog.push_back("dtor " + std::to_string(*static_cast<Tracked*>(p)->cell));
    std::free(static_cast<Tracked*>(p)->cell);
    live--;
}
int tracked_comp(const void* a, const void* b) {
    const int32_t x = *static_cast<const Tracked*>(a)->cell,
                  y = *static_cast<const Tracked*>(b)->cell;
    // Yields -1, 0 or 1 without subtracting the values, which could overflow.
    return (x > y) - (x < y);
}
std::string tracked_str(const void* p) {
    return std::to_string(*static_cast<const Tracked*>(p)->cell);
}

const typetable type_tbl_tracked = {sizeof(Tracked), PASS_BYVAL, tracked_ctor, tracked_copy,
                                    tracked_dtor,    nullptr,    nullptr,      tracked_comp,
                                    nullptr,         nullptr,    tracked_str,  "tracked"};

// Writes through the cells directly, so numbering the elements adds nothing to the log and leaves
// the live count alone.
void set_values(array_t v, int32_t first) {
    for (int32_t i = 0; i < array_length(v); i++)
        *static_cast<Tracked*>(array_index(v, i))->cell = first + i;
}

}  // namespace

TEST(VectorLifetimes, EveryElementBuiltIsDestroyedOnce) {
    live = 0;
    lifelog.clear();
    array_t v = nullptr, w = nullptr, u = nullptr;
    array_new(&v, 3, 0, &type_tbl_tracked);
    set_values(v, 1);  // 1 2 3
    Tracked* t = static_cast<Tracked*>(array_index(v, 0));
    // array_new gave exactly 3 slots, so the fourth element forces a new block while t still
    // points into the old one.
    array_append(&v, t);  // grows the block; copy of its own element
    array_insert(&v, 1, array_index(v, 3));
    array_resize(&v, 10);  // constructs
    array_resize(&v, 2);   // destroys, shrinks
    array_expand(&v, 2);
    array_shrink(&v, 1);
    array_assign(&w, &v);  // copies
    array_temp(w);
    array_assign(&u, &w);  // takes over
    array_extend(&u, &v);  // copies
    array_temp(v);
    array_extend(&u, &v);  // takes over
    // Ascending values 10 to 18 already form a valid heap, which the pushes below require.
    set_values(u, 10);
    for (int32_t i = 0; i < 20; i++) {
        // A stack element built and destroyed by hand. The heap has to keep its own copy, because
        // this cell is freed in the same round.
        Tracked tmp;
        tracked_ctor(&tmp);
        *tmp.cell = (i * 7) % 13;
        array_heappush(&u, &tmp);
        tracked_dtor(&tmp);
    }
    for (int32_t i = 0; i < 5; i++) array_heappop(&u);
    array_sort(u);
    array_reverse(&u);
    array_delete_slice(&u, 2, 9);
    Tracked probe;
    // A 10 is still present: after five pops, the sort and the reverse, the slice removes 16, 15,
    // 14, 13, 12, 12 and 11, leaving 18, 17, 11, 10, 10 and the smaller values.
    tracked_ctor(&probe);
    *probe.cell = 10;
    array_remove(&u, &probe);
    tracked_dtor(&probe);
    EXPECT_GT(live, 0);
    array_free(&u);
    // w and v are null by now, as u took over their contents, so freeing them must be harmless.
    array_free(&w);
    array_free(&v);
    EXPECT_EQ(live, 0);
}

TEST(VectorLifetimes, BuiltFirstToLastDestroyedLastToFirst) {
    live = 0;
    array_t v = nullptr;
    array_new(&v, 3, 0, &type_tbl_tracked);
    set_values(v, 1);
    // Drops the entries from building the first three elements, so the expected log starts at the
    // resize.
    lifelog.clear();
    array_resize(&v, 5);
    set_values(v, 1);
    array_delete_slice(&v, 1, 3);  // destroys 3 then 2
    array_free(&v);                // destroys 5, 4, 1
    // There are no "copy" entries: growing from 3 to 5 and closing the gap after the delete both
    // move elements without building new ones.
    EXPECT_EQ(lifelog, (std::vector<std::string>{"ctor 0", "ctor 0", "dtor 3", "dtor 2", "dtor 5",
                                                 "dtor 4", "dtor 1"}));
    EXPECT_EQ(live, 0);
}

TEST(VectorLifetimes, NestedIntegerVectors) {
    int32_t** outer = nullptr;
    V_NEW(outer, 1, 0);
    v_append(outer[0], 4);
    // The copy constructor copies a plain inner vector ...
    v_append(outer, outer[0]);
    // Separate blocks are essential, because freeing outer destroys each inner vector and a shared
    // one would be freed twice.
    EXPECT_NE(outer[0], outer[1]);
    EXPECT_EQ(v_str(outer), "[[4], [4]]");
    // ... and takes a temporary one over.
    int32_t* temp = int_vector({5, 6});
    array_temp(temp);
    int32_t* block = temp;
    v_append(outer, temp);
    // The same address shows that outer now owns the block, so temp is not freed by this test.
    EXPECT_EQ(outer[2], block);
    EXPECT_EQ(v_str(outer), "[[4], [4], [5, 6]]");
    int32_t** copy = nullptr;
    v_assign(copy, outer);
    // Equality goes through the element type into the inner vectors; comparing the handles
    // themselves would say NO, as the copy has blocks of its own.
    EXPECT_EQ(array_equal(reinterpret_cast<array_t*>(&copy), reinterpret_cast<array_t*>(&outer)),
              YES);
    // Makes copy[1] {4, 0} while outer[1] stays {4}, which a shared inner block would not allow.
    v_append(copy[1], 0);
    EXPECT_EQ(array_equal(reinterpret_cast<array_t*>(&copy), reinterpret_cast<array_t*>(&outer)),
              NO);
    v_free(copy);
    v_free(outer);
}

// ---- Conversions, hashing, element functions -------------------------------------

TEST(VectorArrays, ToAndFromGrowableArrays) {
    ReportCapture reports;
    array_t v = nullptr;
    IntArray empty;  // -1 to -1
    ARRAY_TO_VECTOR(&v, empty);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(array_length(v), 0);

    // Bounds -1 to 2, of which indices 0 to 2 carry data, so the vector gets three elements.
    IntArray list(-1, 2);
    list[-1] = 99;  // the unused slot is not copied
    list[0] = 1, list[1] = 2, list[2] = 3;
    ARRAY_TO_VECTOR(&v, list);
    EXPECT_EQ(ints_of(static_cast<int32_t*>(v)), (std::vector<int32_t>{1, 2, 3}));

    // Only arrays starting at -1 or 0 are converted in this test. A lower bound of 1 is reported,
    // and v ends up as an empty vector: neither null nor still holding the earlier 1, 2, 3.
    IntArray bad(1, 3);
    ARRAY_TO_VECTOR(&v, bad);
    EXPECT_TRUE(reports.has(errShowBug, "array_to_vector: bad array size 1 TO 3"))
        << reports.text();
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(array_length(v), 0);

    StrArray names(0, 1);
    names[0] = "a", names[1] = "b";
    array_t s = nullptr;
    ARRAY_TO_VECTOR(&s, names);
    StrArray back;
    VECTOR_TO_ARRAY(back, s);
    EXPECT_EQ(back.lbound(), 0);
    EXPECT_EQ(back.ubound(), 1);
    EXPECT_EQ(back[1], "b");

    VECTOR_TO_ARRAY(back, v);  // empty
    EXPECT_EQ(back.lbound(), -1);
    EXPECT_EQ(back.ubound(), -1);
    reports.clear();
    IntArray out(0, 5);
    // A null vector gives the same bounds as an empty one, replacing the old 0 to 5, but is also
    // reported at debug level.
    VECTOR_TO_ARRAY(out, nullptr);
    EXPECT_TRUE(reports.has(errDebug, "vector_to_array: uninitialised vector is suspicious"));
    EXPECT_EQ(out.ubound(), -1);
    array_free(&s);
    array_free(&v);
}

TEST(VectorHash, StringHashValues) {
    // Checked against an independent implementation of the same hash.
    struct Case {
        // A std::string carries its length, so the last input keeps the zero byte in its middle;
        // the hash must run over all 5 bytes.
        std::string in;
        uint32_t want;
    };
    const Case cases[] = {
        {"", 0x99829982u},
        {"abc", 0x79E579E5u},
        {"a", 0x21F521F4u},
        {"ab", 0x0D150D14u},
        {"abcd", 0xA860A85Fu},
        {"abcde", 0xC158C158u},
        {"Hello, world", 0x8F478F47u},
        {std::string("\xFF\xFE\x00\x80\x01", 5), 0x709D709Du},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(stringhash(c.in), c.want) << c.in;
        EXPECT_EQ(STRING_HASH(&c.in), c.want) << c.in;
    }
    EXPECT_EQ(ZSTRING_HASH("abc"), 0x79E579E5u);
}

TEST(VectorElementFunctions, Comparisons) {
    struct StrCase {
        std::string a, b;
        int want;
    };
    const StrCase strs[] = {
        {"", "", 0},
        {"", "a", -1},
        {"a", "", 1},
        {"abc", "abd", -1},
        {"b", "abc", 1},
        {"ab", "abc", -1},
        {"\xE9", "z", 1},                                     // bytes compare unsigned
        {std::string("a\0x", 3), std::string("a\0y", 3), 0},  // a zero byte ends the text
    };
    for (const auto& c : strs)
        EXPECT_EQ(STRING_COMPARE(&c.a, &c.b), c.want) << c.a << " vs " << c.b;

    struct DoubleCase {
        double a, b;
        int want;
    };
    // The tolerance scales with size. Neighbouring doubles near 1e20 are 16384 apart, so 1e20 +
    // 1e4 rounds to the next one up and still counts as equal, whereas 0.001 next to 1.0 does not.
    const DoubleCase doubles[] = {
        {1.0, 1.0000000000000004, NO}, {1.0, 1.001, YES},   {0.0, 1e-16, NO},
        {1e20, 1e20 + 1e4, NO},        {1e20, 1.1e20, YES},
    };
    for (const auto& c : doubles)
        EXPECT_EQ(DOUBLE_INEQUAL(&c.a, &c.b), c.want) << c.a << " vs " << c.b;

    const int32_t lo = INT32_MIN, hi = INT32_MAX;
    EXPECT_EQ(INTEGER_COMPARE(&lo, &hi), -1);  // no overflow in the difference
    EXPECT_EQ(INTEGER_COMPARE(&hi, &lo), 1);
    // Both addresses have the same low 32 bits, so a comparison that cut them to int32_t would
    // call them equal.
    void* p1 = reinterpret_cast<void*>(uintptr_t{0x100000001});
    void* p2 = reinterpret_cast<void*>(uintptr_t{0x200000001});
    EXPECT_NE(type_tbl_any_ptr.comp(&p1, &p2), 0);  // pointers compare whole
}

TEST(VectorElementFunctions, BoxesCopyAndDelete) {
    const std::string s = "boxed";
    // The copy functions return a heap box owned by the caller, and each box goes back through the
    // delete function of its own type.
    void* sb = STRING_COPY(&s);
    EXPECT_EQ(*static_cast<std::string*>(sb), "boxed");
    STRING_DELETE(sb);
    void* zb = ZSTRING_COPY("zz");
    EXPECT_STREQ(static_cast<char*>(zb), "zz");
    type_tbl_zstring.delete_(zb);
    EXPECT_EQ(ZSTRING_COPY(nullptr), nullptr);
    const int32_t i = -5;
    void* ib = INTEGER_COPY(&i);
    EXPECT_EQ(*static_cast<int32_t*>(ib), -5);
    INTEGER_DELETE(ib);
    INTEGER_DELETE(nullptr);
    const char* z = "text";
    // Takes the address of the pointer, as for an element in a vector, while ZSTRING_COPY above
    // takes the text pointer itself.
    EXPECT_EQ(ZSTRINGP_STR(&z), "\"text\"");
    EXPECT_EQ(INTVEC_SUM(nullptr), 0);
    int32_t* v = int_vector({INT32_MAX, 1});
    EXPECT_EQ(INTVEC_SUM(v), INT32_MIN);  // wraps
    v_free(v);
}

namespace {
struct MenuLine {
    int32_t id = 0;
    std::string caption;
};
// Orders by id alone, so records with the same id tie whatever their captions are.
int menuline_comp(const void* a, const void* b) {
    return INTEGER_COMPARE(&static_cast<const MenuLine*>(a)->id,
                           &static_cast<const MenuLine*>(b)->id);
}
// Unlike the tables above, this one fills the final relocate entry, because a std::string may
// point into its own inline buffer and must be moved as an object.
const typetable type_tbl_menuline = {sizeof(MenuLine),
                                     PASS_BYVAL,
                                     record_ctor<MenuLine>,
                                     record_copyctor<MenuLine>,
                                     record_dtor<MenuLine>,
                                     nullptr,
                                     nullptr,
                                     menuline_comp,
                                     nullptr,
                                     nullptr,
                                     nullptr,
                                     "MenuLine",
                                     record_relocate<MenuLine>};
std::string captions(array_t v) {
    std::string out;
    for (int32_t i = 0; i < array_length(v); i++) out += static_cast<MenuLine*>(v)[i].caption + ";";
    return out;
}
}  // namespace

// Records holding strings move through their table on every reshuffle; a bytewise
// move would leave strings pointing into freed blocks (ASan reports it).
TEST(VectorRecords, RecordsWithStringsSurviveEveryMove) {
    array_t v = nullptr;
    array_new(&v, 0, 0, &type_tbl_menuline);
    for (int32_t i = 0; i < 12; i++) {
        // 5 and 12 share no factor, so the ids are 0 to 11, each once and out of order: 0, 5, 10,
        // 3 and so on.
        MenuLine m{(i * 5) % 12, "line " + std::to_string(i)};
        array_append(&v, &m);
    }
    MenuLine extra{99, "a caption long enough to live on the heap"};
    array_insert(&v, 0, &extra);
    // The source is the record just put at index 0, so the vector now holds two with id 99; both
    // outlive the delete of [1, 4), which drops ids 0, 5 and 10.
    array_insert(&v, 5, array_index(v, 0));
    array_delete_slice(&v, 1, 4);
    array_sort(v);
    array_reverse(&v);
    EXPECT_EQ(static_cast<MenuLine*>(v)[0].caption, "a caption long enough to live on the heap");
    array_t w = nullptr;
    array_new(&w, 0, 0, &type_tbl_menuline);
    // After the sort and reverse the ids run 99, 99, 11, 9 and on, so this pushes 9 and the next
    // two push both 99s. The pop then takes the 9 and leaves two long captions in w.
    array_heappush(&w, array_index(v, 3));
    array_heappush(&w, array_index(v, 0));
    array_heappush(&w, array_index(v, 1));
    array_heappop(&w);
    // Uses up w, which is why it is not freed below.
    array_extend_d(&v, &w);
    // Cuts 13 records to the first two, the long captions, and the strings of the other eleven
    // must be destroyed on the way.
    array_resize(&v, 2);
    EXPECT_EQ(
        captions(v),
        "a caption long enough to live on the heap;a caption long enough to live on the heap;");
    array_free(&v);
}
