/*
 * Checks integer stacks, bit arrays, growable-array helpers, index sorts, a string cache and byte
 * packing on small inputs with results worked out by hand. Tests build their own data, apart from
 * the global stack, which is set up and released inside one test. Where a bad argument must be
 * reported, a ReportCapture is created first, and the contents are compared afterwards to show
 * that nothing changed.
 */
#include "foundation/array.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/common.h"
#include "support/report_capture.h"

using namespace qeltest;

namespace {

template <class T>
std::vector<T> items(const GrowArray<T>& a) {
    // Walks the real bounds, so a list built by appending shows its unused slot -1 as the first
    // item, and an empty one, with bounds -1 to -1, yields that slot alone.
    std::vector<T> out;
    for (int32_t i = a.lbound(); i <= a.ubound(); i++) out.push_back(a[i]);
    return out;
}

IntArray int_list(std::initializer_list<int32_t> values) {
    IntArray a;
    for (int32_t v : values) A_APPEND(a, v);
    return a;
}

}  // namespace

// ---- Stacks ----------------------------------------------------------------------

TEST(Stack, CheckOverflowGrowsUntilThereIsRoom) {
    struct Case {
        int32_t depth, amount, min_size;
    };
    // One growth step (512, or 1024 past 2048) is not enough for these amounts.
    const Case cases[] = {{0, 1, 508}, {500, 100, 601}, {0, 5000, 5001}, {3000, 1, 3001}};
    // For 500 + 100 the block must hold 600 integers, so 508 has to grow. POS points one past the
    // last value and has to follow if the block moves; POS - BOTTOM is compared for that reason.
    for (const auto& c : cases) {
        STACK st;
        CREATESTACK(st);
        ASSERT_EQ(st.SIZE, 508);
        CHECKOVERFLOW(st, c.depth);
        for (int32_t i = 0; i < c.depth; i++) *st.POS++ = i;
        CHECKOVERFLOW(st, c.amount);
        EXPECT_GT(st.SIZE, c.depth + c.amount - 1) << c.depth << "+" << c.amount;
        EXPECT_GE(st.SIZE, c.min_size);
        // Fill all the room that was promised: ASan catches a short block.
        for (int32_t i = 0; i < c.amount; i++) *st.POS++ = -i;
        EXPECT_EQ(st.POS - st.BOTTOM, c.depth + c.amount);
        if (c.depth > 0) {
            EXPECT_EQ(st.BOTTOM[c.depth - 1], c.depth - 1);  // contents kept
        }
        DESTROYSTACK(st);
        EXPECT_EQ(st.SIZE, -1);
        DESTROYSTACK(st);  // nothing left to free
    }
}

TEST(Stack, GrowthSteps) {
    STACK st;
    CREATESTACK(st);
    CHECKOVERFLOW(st, 508);  // 508 >= 508: one step of 512
    EXPECT_EQ(st.SIZE, 1020);
    // Marks the stack full without writing to it. With 1020 in use, 1100 more need 2120, so 2044
    // is still too small and a third step is taken.
    st.POS = st.BOTTOM + 1020;
    CHECKOVERFLOW(st, 1100);  // 1532, then 2044, then 2556 > 2048 gets another 512
    EXPECT_EQ(st.SIZE, 3068);
    DESTROYSTACK(st);
}

TEST(Stack, SetStackPosition) {
    ReportCapture reports;
    STACK st;
    CREATESTACK(st);
    for (int32_t i = 0; i < 4; i++) *st.POS++ = i;
    // The position can be lowered but not raised: with 2 values left, 3 is refused although that
    // slot was filled before.
    SETSTACKPOSITION(st, 2);
    EXPECT_EQ(st.POS - st.BOTTOM, 2);
    for (int32_t bad : {-1, 3}) {
        reports.clear();
        SETSTACKPOSITION(st, bad);
        EXPECT_TRUE(reports.has(errShowBug, "SETSTACKPOSITION: invalid, " + std::to_string(bad)))
            << reports.text();
        EXPECT_EQ(st.POS - st.BOTTOM, 2);
    }
    DESTROYSTACK(st);
}

TEST(GlobalStack, PushPopAndRead) {
    ReportCapture reports;
    SETUPSTACK();
    EXPECT_EQ(STACKSIZE, 8192);
    EXPECT_EQ(POPDW(), 0);
    EXPECT_TRUE(reports.has(errShowBug, "Stack underflow"));
    PUSHDW(5);
    PUSHDW(7);
    // Offsets count back from the top, -1 being the last value pushed. A read below the bottom, as
    // -3 is with two values, gives 0.
    EXPECT_EQ(READSTACKDW(-1), 7);
    EXPECT_EQ(READSTACKDW(-2), 5);
    EXPECT_EQ(READSTACKDW(-3), 0);
    EXPECT_EQ(READSTACKDW(0), 0);  // above the top
    EXPECT_EQ(STACKPOS(), 2);
    EXPECT_EQ(POPDW(), 7);
    EXPECT_EQ(POPDW(), 5);
    EXPECT_EQ(STACKPOS(), 0);

    // 8192 values fit exactly; the next push doubles the stack. With 8193 values on it, offset
    // -8193 is the bottom one, the 0 pushed first.
    for (int32_t i = 0; i < 8192; i++) PUSHDW(i);
    EXPECT_EQ(STACKSIZE, 8192);
    PUSHDW(8192);
    EXPECT_EQ(STACKSIZE, 16384);
    EXPECT_EQ(READSTACKDW(-8193), 0);
    EXPECT_EQ(READSTACKDW(-1), 8192);
    RELEASESTACK();
    EXPECT_EQ(STACKSIZE, -1);
    EXPECT_EQ(STACKPOS(), 0);
}

// ---- Bit arrays --------------------------------------------------------------------

TEST(Bits, SixteenBitsPerInteger) {
    std::vector<int32_t> bits(3, 0);
    // Bit 17 counted from integer 0 is bit 1 of integer 1 (17 = 16 + 1), hence the value 2.
    SETBIT(bits, 0, 17, 1);
    EXPECT_EQ(bits, (std::vector<int32_t>{0, 2, 0}));
    SETBIT(bits, 1, 15, YES);  // the 16-bit sign bit; bits 16..31 stay clear
    EXPECT_EQ(bits[1], 0x8002);
    bits[2] = 1;
    EXPECT_EQ(READBIT(bits, 0, 32), 1);
    EXPECT_EQ(READBIT(bits, 0, 16), 0);
    EXPECT_EQ(READBIT(bits, 1, 1), 1);
    EXPECT_EQ(XREADBIT(bits, 17), YES);
    EXPECT_EQ(XREADBIT(bits, 18), NO);
    EXPECT_EQ(XREADBIT(bits, 1, 1), YES);
    SETBIT(bits, 0, 17, 0);
    EXPECT_EQ(bits[1], 0x8000);

    int32_t w = 0x0F0F;
    SETBITMASK(w, 0x00FF, 0);
    EXPECT_EQ(w, 0x0F00);
    // A value of 0 clears the bits of the mask and -1 sets them; the bits outside the mask stay.
    SETBITMASK(w, 0x00F0, -1);
    EXPECT_EQ(w, 0x0FF0);
}

TEST(Bits, BeyondTheArrayIsLoggedAndIgnored) {
    ReportCapture reports;
    std::vector<int32_t> bits(10, 0);
    // Bit 160 falls in integer 160 / 16 = 10, one past the upper bound 9. The write below reaches
    // 10 as well, as 9 + 16 / 16.
    EXPECT_EQ(READBIT(bits, 0, 160), 0);
    EXPECT_TRUE(reports.has(errBug, "readbit overflow: ub 9, wordnum 0, bitnum 160"))
        << reports.text();
    SETBIT(bits, 9, 16, 1);
    EXPECT_TRUE(reports.has(errBug, "setbit overflow: ub 9, wordnum 9, bitnum 16, v 1"))
        << reports.text();
    EXPECT_EQ(bits, std::vector<int32_t>(10, 0));
    reports.clear();
    SETBIT(bits, -1, 3, 1);  // below the array
    EXPECT_EQ(reports.all().size(), 1u);
    EXPECT_EQ(bits, std::vector<int32_t>(10, 0));
}

// ---- Growable-array helpers -----------------------------------------------------------

TEST(GrowableArrays, AppendFindCopy) {
    IntArray a;
    EXPECT_EQ(a.lbound(), -1);
    EXPECT_EQ(a.ubound(), -1);
    A_APPEND(a, 42);
    EXPECT_EQ(a.lbound(), -1);
    EXPECT_EQ(a.ubound(), 0);
    EXPECT_EQ(a[0], 42);
    A_APPEND(a, 43);
    EXPECT_EQ(A_FIND(a, 43), 1);
    EXPECT_EQ(A_FIND(a, 7, -99), -99);

    StrArray s;
    A_APPEND(s, "Alpha");
    A_APPEND(s, "beta");
    EXPECT_EQ(A_FIND(s, std::string("alpha"), -2), -2);
    EXPECT_EQ(A_FINDCASEI(s, "ALPHA", -2), 0);
    EXPECT_EQ(A_FINDCASEI(s, "BETA", -2), 1);
    EXPECT_EQ(A_FINDCASEI(s, "\xC9", -2), -2);  // only ASCII letters fold

    IntStrArray p;
    A_APPEND(p, 5, "five");
    A_APPEND(p, 6, "six");
    EXPECT_EQ(A_FIND(p, 6), 1);
    EXPECT_EQ(A_FIND(p, std::string("five")), 0);
    EXPECT_EQ(A_FIND(p, 7, -5), -5);

    IntArray from(2, 4), to;
    from[2] = 1, from[3] = 2, from[4] = 3;
    // The bounds travel with the contents: the copy runs from 2 to 4 as its source does.
    A_COPY(from, to);
    EXPECT_EQ(to.lbound(), 2);
    EXPECT_EQ(items(to), (std::vector<int32_t>{1, 2, 3}));

    FLUSHARRAY(to, 3, 9);
    EXPECT_EQ(items(to), (std::vector<int32_t>{9, 9, 3}));
    FLUSHARRAY(to, -1, 0);
    EXPECT_EQ(items(to), (std::vector<int32_t>{0, 0, 0}));
}

TEST(GrowableArrays, InsertRemovePop) {
    ReportCapture reports;
    IntArray a(0, 2);
    a[0] = 1, a[1] = 2, a[2] = 3;
    A_INSERT(a, 0, 0);
    // After the first insertion the bounds are 0 to 3, so 4 is one past the end and appends.
    // Position 7 further down is two past the upper bound 5 and is refused.
    A_INSERT(a, 4, 4);
    A_INSERT(a, 2, 9);
    EXPECT_EQ(items(a), (std::vector<int32_t>{0, 1, 9, 2, 3, 4}));
    A_INSERT(a, 7, 5);
    EXPECT_TRUE(reports.has(errShowBug, "A_INSERT: out of bounds: 7"));
    EXPECT_EQ(a.ubound(), 5);

    EXPECT_EQ(A_REMOVE(a, 9), 2);
    EXPECT_EQ(A_REMOVE(a, 9), -1);
    EXPECT_EQ(A_POP(a), 4);
    EXPECT_EQ(A_POP(a, 0), 0);
    EXPECT_EQ(items(a), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(A_POP(a, 9), 0);  // outside: nothing changes
    EXPECT_EQ(a.ubound(), 2);
    A_SHUFFLE_TO_END(a, 0);
    EXPECT_EQ(items(a), (std::vector<int32_t>{2, 3, 1}));

    StrArray s;
    A_APPEND(s, "x");
    A_INSERT(s, 0, "w");
    EXPECT_EQ(A_POP(s), "x");
    EXPECT_EQ(A_POP(s), "w");
    EXPECT_EQ(s.ubound(), -1);
    EXPECT_EQ(A_POP(s), "");  // the empty list stays the empty list
    EXPECT_EQ(s.lbound(), -1);
    EXPECT_EQ(s.ubound(), -1);
}

TEST(GrowableArrays, InvertPermutation) {
    IntArray p = int_list({2, 0, 3, 1});
    IntArray out(0, 3);
    // Each value becomes a position and each position a value: p[0] is 2, so out[2] becomes 0;
    // p[1] is 0, so out[0] becomes 1.
    INVERT_PERMUTATION(p, out);
    EXPECT_EQ(items(out), (std::vector<int32_t>{1, 3, 0, 2}));
    INVERT_PERMUTATION(p);
    EXPECT_EQ(items(p), (std::vector<int32_t>{0 /* the unused slot -1 */, 1, 3, 0, 2}));
    IntArray wild = int_list({7, -1, 0});  // values outside the output are skipped
    IntArray small(0, 1);
    INVERT_PERMUTATION(wild, small);
    EXPECT_EQ(items(small), (std::vector<int32_t>{2, 0}));
}

TEST(IndexSort, StableInsertionSort) {
    const int32_t keys[] = {30, 10, 20, 10};
    IntArray idx(0, 3);
    SORT_INTEGERS_INDICES(idx, keys, 4, sizeof(int32_t));
    EXPECT_EQ(items(idx), (std::vector<int32_t>{1, 3, 2, 0}));

    // Keys inside records, count taken from the index array.
    struct Rec {
        char tag;
        int32_t key;
        double pad;
    };
    const Rec recs[] = {{'a', 5, 0}, {'b', -3, 0}, {'c', 5, 0}, {'d', 0, 0}, {'e', -3, 0}};
    IntArray ri(0, 4);
    // The sort is given the address of the first key and the distance to the next one, here a
    // whole Rec. A count of 0 takes the number from the index array, 5.
    SORT_INTEGERS_INDICES(ri, &recs[0].key, 0, sizeof(Rec));
    EXPECT_EQ(items(ri), (std::vector<int32_t>{1, 4, 3, 0, 2}));

    IntArray grown;  // too short: grown to hold the positions
    SORT_INTEGERS_INDICES(grown, keys, 4, sizeof(int32_t));
    EXPECT_EQ(grown[0], 1);
    EXPECT_EQ(grown[3], 0);

    IntArray q(0, 4);
    // Checked by key rather than by position, so equal keys may come out in either order here.
    QSORT_INTEGERS_INDICES(q, &recs[0].key, 5, sizeof(Rec));
    std::vector<int32_t> sorted;
    for (int32_t i = 0; i <= 4; i++) sorted.push_back(recs[q[i]].key);
    EXPECT_EQ(sorted, (std::vector<int32_t>{-3, -3, 0, 5, 5}));

    const std::string names[] = {"pear", "", "apple", "fig"};
    IntArray n(0, 3);
    QSORT_STRINGS_INDICES(n, names, 4, sizeof(std::string));
    EXPECT_EQ(items(n), (std::vector<int32_t>{1, 2, 3, 0}));
}

TEST(StringCache, FillsThenReplacesInTurn) {
    IntStrArray cache(0, 3);
    EXPECT_EQ(SEARCH_STRING_CACHE(cache, 1, "lang-en"), "");
    for (int32_t k : {1, 2, 3}) ADD_STRING_CACHE(cache, k, "text" + std::to_string(k));
    EXPECT_EQ(cache[3].I, 3);
    EXPECT_EQ(SEARCH_STRING_CACHE(cache, 2, "lang-en"), "text2");
    // The entries are 1 to 3; slot 0 keeps the number of the entry last replaced. With the cache
    // full, key 4 overwrites entry 1 and key 5 entry 2, leaving 2 in slot 0.
    ADD_STRING_CACHE(cache, 4, "text4");
    EXPECT_EQ(cache[1].I, 4);
    ADD_STRING_CACHE(cache, 5, "text5");
    EXPECT_EQ(cache[2].I, 5);
    EXPECT_EQ(cache[0].I, 2);
    EXPECT_EQ(SEARCH_STRING_CACHE(cache, 1, "lang-en"), "");
    EXPECT_EQ(SEARCH_STRING_CACHE(cache, 5, "lang-en"), "text5");

    REMOVE_STRING_CACHE(cache, 5);
    EXPECT_EQ(cache[2].I, STRING_CACHE_FREE);
    // A freed entry is used before the turn moves on to entry 3.
    ADD_STRING_CACHE(cache, 6, "text6");
    EXPECT_EQ(cache[2].I, 6);

    // A new context empties it.
    EXPECT_EQ(SEARCH_STRING_CACHE(cache, 6, "lang-fr"), "");
    for (int32_t i = 1; i <= 3; i++) {
        EXPECT_EQ(cache[i].I, STRING_CACHE_FREE);
        EXPECT_EQ(cache[i].S, "");
    }
}

TEST(Packing, BytesTwoToAnInteger) {
    std::vector<int32_t> arr(3, 0);
    // The first byte is the low one: 0x34 and 0x92 make 0x9234, kept as a signed 16-bit value,
    // 37428 - 65536 = -28108.
    STR2ARRAY(std::string("\x34\x92", 2), arr, 0);
    EXPECT_EQ(arr[0], -28108);
    std::string back(2, '\0');
    ARRAY2STR(arr, 0, back);
    EXPECT_EQ(back, std::string("\x34\x92", 2));

    // An odd offset starts in a high byte and keeps the low one.
    arr[1] = 0x0041;
    STR2ARRAY("BCD", arr, 3);
    EXPECT_EQ(arr[1], 0x4241);
    EXPECT_EQ(arr[2], 0x43 | 0x44 << 8);
    std::string mid(4, '?');
    // The length of the string passed in sets how many bytes are read. Byte 1 is the high half of
    // arr[0]. The expected literal is split because A, B and C would otherwise be read as hex
    // digits of the escape.
    ARRAY2STR(arr, 1, mid);
    EXPECT_EQ(mid, std::string("\x92"
                               "ABC",
                               4));

    // Past the end nothing is written, and reads give zero bytes.
    STR2ARRAY("xyz", arr, 5);
    EXPECT_EQ(arr[2], 0x7843);
    std::string tail(3, '?');
    ARRAY2STR(arr, 5, tail);
    EXPECT_EQ(tail, std::string("x\0\0", 3));
}
