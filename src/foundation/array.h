// Stacks, bit arrays and the helpers on growable arrays: lists, index sorts,
// a small integer-keyed string cache, and bytes packed two to an integer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// ---- Growable arrays --------------------------------------------------------
// A one-dimensional array with inclusive lower and upper bounds, re-dimensioned
// in place. By convention bounds -1 to -1 are the empty list (its one element
// is unused) and a list's elements run from index 0 to the upper bound.
// A new array is that empty list.
template <class T>
class GrowArray {
  public:
    GrowArray() : items_(1) {}
    GrowArray(int32_t lb, int32_t ub) { redim(lb, ub); }

    int32_t lbound() const { return lb_; }
    int32_t ubound() const { return lb_ + static_cast<int32_t>(items_.size()) - 1; }
    // Number of elements including an unused index -1.
    int32_t count() const { return static_cast<int32_t>(items_.size()); }

    // New bounds with default elements (ub < lb gives no elements).
    void redim(int32_t lb, int32_t ub) {
        items_.assign(ub >= lb ? size_t(int64_t{ub} - lb + 1) : 0, T{});
        lb_ = lb;
    }
    // New bounds keeping each element that stays inside them at its index.
    void redim_preserve(int32_t lb, int32_t ub) {
        std::vector<T> next(ub >= lb ? size_t(int64_t{ub} - lb + 1) : 0);
        for (int64_t i = std::max(lb, lb_); i <= std::min(ub, ubound()); i++)
            next[size_t(i - lb)] = std::move(items_[size_t(i - lb_)]);
        items_ = std::move(next);
        lb_ = lb;
    }
    bool in_bounds(int64_t i) const { return i >= lb_ && i <= ubound(); }

    // Indexed by the array's own bounds; the index must lie inside them.
    T& operator[](int32_t i) { return items_[size_t(int64_t{i} - lb_)]; }
    const T& operator[](int32_t i) const { return items_[size_t(int64_t{i} - lb_)]; }

    T* begin() { return items_.data(); }
    T* end() { return items_.data() + items_.size(); }
    const T* begin() const { return items_.data(); }
    const T* end() const { return items_.data() + items_.size(); }

  private:
    int32_t lb_ = -1;
    std::vector<T> items_;
};

using IntArray = GrowArray<int32_t>;
using StrArray = GrowArray<std::string>;

struct INTSTRPAIR {
    int32_t I = 0;
    std::string S;
};
using IntStrArray = GrowArray<INTSTRPAIR>;

// ---- Stacks -----------------------------------------------------------------
// Entries are 32-bit integers; the depth is POS - BOTTOM.
struct STACK {
    int32_t* POS = nullptr;     // the next free entry
    int32_t* BOTTOM = nullptr;  // the first entry
    int32_t SIZE = 0;           // capacity in entries; -1 once destroyed
};

void CREATESTACK(STACK& st);
void DESTROYSTACK(STACK& st);
// Makes room for amount more entries, growing as often as needed. If the
// block cannot grow, the stack keeps the block and size it had.
void CHECKOVERFLOW(STACK& st, int32_t amount = 1);
void SETSTACKPOSITION(STACK& st, int32_t position);

// The global integer stack of the battle and animation code.
extern int32_t* STACKBOTTOM;
extern int32_t* STACKPTR;
extern int32_t STACKSIZE;  // 8192 after SETUPSTACK; -1 when not set up

void SETUPSTACK();
void PUSHDW(int32_t value);
// 0 (after a "Stack underflow" report) when empty.
int32_t POPDW();
int32_t STACKPOS();
// The entry offset entries from the top (-1 the top); 0 outside the stack.
int32_t READSTACKDW(int32_t offset);
void RELEASESTACK();

// ---- Bit arrays -------------------------------------------------------------
// Bit n from word w is bit (n mod 16) of integer w + n div 16: 16 bits are used
// per integer, like the 16-bit words of the game's records.
void SETBITMASK(int32_t& word, int32_t mask, int32_t value);
void SETBIT(std::span<int32_t> bits, int32_t wordnum, int32_t bitnum, int32_t value);
int32_t READBIT(std::span<const int32_t> bits, int32_t wordnum, int32_t bitnum);
// YES or NO.
int32_t XREADBIT(std::span<const int32_t> bits, int32_t bitnum, int32_t wordoffset = 0);

// ---- Growable-array helpers -------------------------------------------------
// Sets lower bound .. last (-1 = the upper bound) to value.
void FLUSHARRAY(IntArray& arr, int32_t last = -1, int32_t value = 0);
void A_APPEND(IntArray& arr, int32_t value);
void A_APPEND(StrArray& arr, const std::string& value);
void A_APPEND(IntStrArray& arr, int32_t i, const std::string& s);
int32_t A_FIND(const IntArray& arr, int32_t value, int32_t notfound = -1);
int32_t A_FIND(const StrArray& arr, const std::string& value, int32_t notfound = -1);
int32_t A_FIND(const IntStrArray& arr, int32_t value, int32_t notfound = -1);
int32_t A_FIND(const IntStrArray& arr, const std::string& value, int32_t notfound = -1);
// ASCII letters compared without case.
int32_t A_FINDCASEI(const StrArray& arr, const std::string& value, int32_t notfound = -1);
void A_COPY(const IntArray& from, IntArray& to);
void A_COPY(const StrArray& from, StrArray& to);
// Inserts at lower bound .. upper bound + 1.
void A_INSERT(IntArray& arr, int32_t pos, int32_t value);
void A_INSERT(StrArray& arr, int32_t pos, const std::string& value);
// Moves the element at index to the top, keeping the others' order.
void A_SHUFFLE_TO_END(IntArray& arr, int32_t index);
void A_SHUFFLE_TO_END(StrArray& arr, int32_t index);
// Removes the element at index (the last by default) and returns it; an index
// outside the bounds changes nothing and gives the default value.
int32_t A_POP(IntArray& arr);
int32_t A_POP(IntArray& arr, int32_t index);
std::string A_POP(StrArray& arr);
std::string A_POP(StrArray& arr, int32_t index);
// Removes the first equal element; its former index, or -1.
int32_t A_REMOVE(IntArray& arr, int32_t value);
int32_t A_REMOVE(StrArray& arr, const std::string& value);
// out(in(i)) = i for every value of in inside out's bounds.
void INVERT_PERMUTATION(const IntArray& in, IntArray& out);
void INVERT_PERMUTATION(IntArray& arr);

// ---- Index sorting ----------------------------------------------------------
// Reads number keys, the first at first_key and each next stride bytes further,
// and fills indices(0 .. number - 1) with their positions in ascending key
// order; number 0 means indices' upper bound + 1. The index array is grown
// when it is too short.
// Stable (equal keys keep their input order).
void SORT_INTEGERS_INDICES(IntArray& indices, const void* first_key, int32_t number,
                           int32_t stride);
// Through qsort: equal keys may come out in any order.
void QSORT_INTEGERS_INDICES(IntArray& indices, const void* first_key, int32_t number,
                            int32_t stride);
// Keys are std::string engine strings.
void QSORT_STRINGS_INDICES(IntArray& indices, const void* first_key, int32_t number,
                           int32_t stride);
// Compares two addresses of keys.
int INTEGERPTR_COMPARE(const void* a, const void* b);
int STRINGPTR_COMPARE(const void* a, const void* b);

// ---- String cache -----------------------------------------------------------
// Entry 0 holds the context string (S) and the slot last replaced (I); entries
// 1 .. ubound are slots, free ones holding STRING_CACHE_FREE and an empty text.
constexpr int32_t STRING_CACHE_FREE = -1099999876;
// Empties the cache when context differs from its own; the key's text or "".
std::string SEARCH_STRING_CACHE(IntStrArray& cache, int32_t key, const std::string& context);
void ADD_STRING_CACHE(IntStrArray& cache, int32_t key, const std::string& text);
void REMOVE_STRING_CACHE(IntStrArray& cache, int32_t key);

// ---- Bytes packed two to an integer ------------------------------------------
// Byte offset o lies in integer o div 2, the low byte when o is even. Bytes
// beyond the array read as 0 and are not written.
void ARRAY2STR(std::span<const int32_t> arr, int32_t offset, std::string& dest);
void STR2ARRAY(const std::string& src, std::span<int32_t> arr, int32_t offset);
