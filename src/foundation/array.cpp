/*
 * Provides the engine's integer stacks, bit arrays, list operations on growable arrays, index
 * sorts, a small string cache and byte packing. Most helpers check their bounds and answer a bad
 * index by reporting it, returning a default or doing nothing. The list operations are thin
 * overloads over shared templates: removal shuffles an element to the end and shrinks the array,
 * and insertion appends and swaps back. The sorts leave the keys where they are and return their
 * order in an index array. The global stack and the comparison pointer behind the qsort-based
 * sorts are shared state.
 */
#include "foundation/array.h"

#include <cstdlib>
#include <cstring>
#include <utility>

#include "foundation/errors.h"
#include "foundation/util.h"
#include "foundation/vector.h"

// ---- Stacks -----------------------------------------------------------------

static int32_t stack_depth(const STACK& st) {
    // Counted in entries, not bytes.
    return static_cast<int32_t>(st.POS - st.BOTTOM);
}

void CREATESTACK(STACK& st) {
    // 512 entries' worth, of which 508 are counted: CHECKOVERFLOW grows before the
    // block is actually full.
    st.BOTTOM = static_cast<int32_t*>(std::malloc(2048));
    st.POS = st.BOTTOM;
    // A failed allocation leaves BOTTOM null and SIZE at -1; CHECKOVERFLOW treats that size as 0
    // and can still allocate a block later.
    st.SIZE = st.BOTTOM ? 508 : -1;
}

void DESTROYSTACK(STACK& st) {
    // Makes a second call, or one on a stack whose allocation failed, do nothing.
    if (!st.BOTTOM) return;
    std::free(st.BOTTOM);
    st.BOTTOM = st.POS = nullptr;
    st.SIZE = -1;
}

void CHECKOVERFLOW(STACK& st, int32_t amount) {
    // Makes room for amount more entries but pushes nothing itself, so it has to run before the
    // pushes. The sum is taken in 64 bits, so a large amount cannot wrap round.
    const int64_t need = int64_t{stack_depth(st)} + amount;
    int64_t size = st.SIZE < 0 ? 0 : st.SIZE;
    if (need < size) return;
    // One growth step may not be enough for a large amount: keep growing.
    while (need >= size) {
        size += 512;
        // Steps are 512 entries up to 2048 and 1024 beyond. From 508 with 3000 needed, the size
        // goes 1020, 1532, 2044 and then 3068.
        if (size > 2048) size += 512;
    }
    if (size > INT32_MAX / 4) return;
    const ptrdiff_t depth = st.POS - st.BOTTOM;
    void* grown = std::realloc(st.BOTTOM, static_cast<size_t>(size) * 4);
    if (!grown) return;  // the stack keeps the block it had
    st.BOTTOM = static_cast<int32_t*>(grown);
    // realloc may move the block, so POS is rebuilt from the depth saved before the call; the old
    // pointer would be dangling.
    st.POS = st.BOTTOM + depth;
    st.SIZE = static_cast<int32_t>(size);
}

void SETSTACKPOSITION(STACK& st, int32_t position) {
    // Can just drop entries from the top: a position above the current depth would expose values
    // that were not pushed.
    if (position < 0 || position > stack_depth(st)) {
        _throw_error(errShowBug, nullptr, 0, "SETSTACKPOSITION: invalid, %d", position);
        return;
    }
    st.POS = st.BOTTOM + position;
}

int32_t* STACKBOTTOM = nullptr;
int32_t* STACKPTR = nullptr;
int32_t STACKSIZE = -1;

void SETUPSTACK() {
    // Frees any earlier block first, so calling this again starts over without a leak.
    RELEASESTACK();
    STACKBOTTOM = static_cast<int32_t*>(std::calloc(8192, sizeof(int32_t)));
    STACKPTR = STACKBOTTOM;
    if (!STACKBOTTOM) {
        _throw_error(errDebug, nullptr, 0, "Not enough memory for stack");
        STACKSIZE = -1;
        return;
    }
    STACKSIZE = 8192;
}

int32_t STACKPOS() {
    return static_cast<int32_t>(STACKPTR - STACKBOTTOM);
}

void PUSHDW(int32_t value) {
    const int32_t depth = STACKPOS();
    // A size of -1 counts as 0, and realloc of a null pointer allocates, so pushing works even
    // before SETUPSTACK.
    const int32_t size = STACKSIZE < 0 ? 0 : STACKSIZE;
    if (depth >= size) {
        void* grown =
            size <= INT32_MAX / 4 - 8192
                ? std::realloc(STACKBOTTOM, (static_cast<size_t>(size) + 8192) * sizeof(int32_t))
                : nullptr;
        if (!grown) {
            _throw_error(errDebug, nullptr, 0, "stack: out of memory");
            // The value is dropped, while the stack keeps its old block and contents.
            return;
        }
        STACKBOTTOM = static_cast<int32_t*>(grown);
        STACKPTR = STACKBOTTOM + depth;
        STACKSIZE = size + 8192;
    }
    *STACKPTR++ = value;
}

int32_t POPDW() {
    if (STACKPOS() < 1) {
        // An underflow yields 0, which the caller cannot tell from a pushed 0 except by the
        // reported error.
        _throw_error(errShowBug, nullptr, 0, "Stack underflow");
        return 0;
    }
    return *--STACKPTR;
}

int32_t READSTACKDW(int32_t offset) {
    const int64_t at = int64_t{STACKPOS()} + offset;
    // Offsets are negative and count from the top: -1 is the last value pushed. Anything else, or
    // a read below the bottom, gives 0 without an error.
    if (offset >= 0 || at < 0) return 0;
    return STACKBOTTOM[at];
}

void RELEASESTACK() {
    if (STACKSIZE > 0) std::free(STACKBOTTOM);
    STACKBOTTOM = STACKPTR = nullptr;
    STACKSIZE = -1;
}

// ---- Bit arrays -------------------------------------------------------------

void SETBITMASK(int32_t& word, int32_t mask, int32_t value) {
    word &= ~mask;
    // Any nonzero value sets the whole mask; the bits were cleared first, so 0 leaves them off.
    if (value) word |= mask;
}

// The integer and bit a bit number lands on, or false when outside the array.
static bool locate_bit(size_t count, int32_t wordnum, int32_t bitnum, size_t& word, int32_t& bit) {
    if (bitnum < 0) return false;
    // Each integer carries 16 bits, not 32. Bit 35 from word 2 lands in word 2 + 2 = 4 as bit 3. A
    // negative wordnum is accepted as long as the sum falls inside the array.
    const int64_t w = int64_t{wordnum} + bitnum / 16;
    if (w < 0 || w >= static_cast<int64_t>(count)) return false;
    word = static_cast<size_t>(w);
    bit = bitnum % 16;
    return true;
}

static int32_t last_index(size_t count) {
    // The upper bound for the error messages; -1 for an empty array.
    return static_cast<int32_t>(count) - 1;
}

void SETBIT(std::span<int32_t> bits, int32_t wordnum, int32_t bitnum, int32_t value) {
    size_t word;
    int32_t bit;
    if (!locate_bit(bits.size(), wordnum, bitnum, word, bit)) {
        _throw_error(errBug, nullptr, 0, "setbit overflow: ub %d, wordnum %d, bitnum %d, v %d",
                     last_index(bits.size()), wordnum, bitnum, value);
        return;
    }
    SETBITMASK(bits[word], 1 << bit, value);
}

int32_t READBIT(std::span<const int32_t> bits, int32_t wordnum, int32_t bitnum) {
    size_t word;
    int32_t bit;
    if (!locate_bit(bits.size(), wordnum, bitnum, word, bit)) {
        _throw_error(errBug, nullptr, 0, "readbit overflow: ub %d, wordnum %d, bitnum %d",
                     last_index(bits.size()), wordnum, bitnum);
        return 0;
    }
    return (bits[word] >> bit) & 1;
}

int32_t XREADBIT(std::span<const int32_t> bits, int32_t bitnum, int32_t wordoffset) {
    // Takes the bit number before the word offset, the reverse of READBIT.
    return READBIT(bits, wordoffset, bitnum) ? YES : NO;
}

// ---- Growable-array helpers -------------------------------------------------

void FLUSHARRAY(IntArray& arr, int32_t last, int32_t value) {
    // -1 stands for the whole array, and a larger bound is cut to the array's own.
    if (last == -1 || last > arr.ubound()) last = arr.ubound();
    for (int32_t i = arr.lbound(); i <= last; i++) arr[i] = value;
}

template <class T>
static void append_one(GrowArray<T>& arr, T value) {
    // The value was taken as a copy, so appending an element of the same array works even if the
    // resize moves the storage.
    arr.redim_preserve(arr.lbound(), arr.ubound() + 1);
    arr[arr.ubound()] = std::move(value);
}

void A_APPEND(IntArray& arr, int32_t value) {
    append_one(arr, value);
}
void A_APPEND(StrArray& arr, const std::string& value) {
    append_one(arr, value);
}
void A_APPEND(IntStrArray& arr, int32_t i, const std::string& s) {
    append_one(arr, INTSTRPAIR{i, s});
}

template <class T, class Match>
static int32_t find_first(const GrowArray<T>& arr, Match match, int32_t notfound) {
    // Searches upwards, so the lowest matching index wins among duplicates. Callers must choose a
    // notfound value that is not a possible index if they need to tell the cases apart.
    for (int32_t i = arr.lbound(); i <= arr.ubound(); i++)
        if (match(arr[i])) return i;
    return notfound;
}

int32_t A_FIND(const IntArray& arr, int32_t value, int32_t notfound) {
    return find_first(
        arr, [&](int32_t v) { return v == value; }, notfound);
}
int32_t A_FIND(const StrArray& arr, const std::string& value, int32_t notfound) {
    return find_first(
        arr, [&](const std::string& v) { return v == value; }, notfound);
}
int32_t A_FIND(const IntStrArray& arr, int32_t value, int32_t notfound) {
    return find_first(
        arr, [&](const INTSTRPAIR& p) { return p.I == value; }, notfound);
}
int32_t A_FIND(const IntStrArray& arr, const std::string& value, int32_t notfound) {
    return find_first(
        arr, [&](const INTSTRPAIR& p) { return p.S == value; }, notfound);
}

int32_t A_FINDCASEI(const StrArray& arr, const std::string& value, int32_t notfound) {
    // Folded once here rather than for each element.
    const std::string want = LCASE_ASCII(value);
    return find_first(
        arr, [&](const std::string& v) { return LCASE_ASCII(v) == want; }, notfound);
}

void A_COPY(const IntArray& from, IntArray& to) {
    to = from;
}
void A_COPY(const StrArray& from, StrArray& to) {
    to = from;
}

template <class T>
static void insert_at(GrowArray<T>& arr, int32_t pos, const T& value) {
    // One past the end is allowed and amounts to an append.
    if (pos < arr.lbound() || pos > arr.ubound() + 1) {
        _throw_error(errShowBug, nullptr, 0, "A_INSERT: out of bounds: %d", pos);
        return;
    }
    append_one(arr, value);
    // Swaps the new last element down to its place, keeping the others in order: x inserted at 1
    // into a, b, c passes through a, b, x, c to a, x, b, c.
    for (int32_t i = arr.ubound(); i > pos; i--) std::swap(arr[i], arr[i - 1]);
}

void A_INSERT(IntArray& arr, int32_t pos, int32_t value) {
    insert_at(arr, pos, value);
}
void A_INSERT(StrArray& arr, int32_t pos, const std::string& value) {
    insert_at(arr, pos, value);
}

template <class T>
static void shuffle_to_end(GrowArray<T>& arr, int32_t index) {
    // An index below the array would be read by the loop, so it is refused; one at or past the end
    // makes the loop do nothing.
    if (index < arr.lbound()) return;
    for (int32_t i = index; i < arr.ubound(); i++) std::swap(arr[i], arr[i + 1]);
}

void A_SHUFFLE_TO_END(IntArray& arr, int32_t index) {
    shuffle_to_end(arr, index);
}
void A_SHUFFLE_TO_END(StrArray& arr, int32_t index) {
    shuffle_to_end(arr, index);
}

template <class T>
static T pop_at(GrowArray<T>& arr, int32_t index) {
    // The empty list's unused element at -1 is not a list item.
    if (!arr.in_bounds(index) || (arr.lbound() == -1 && arr.ubound() == -1)) return T{};
    // Moving the element to the end first lets the array shrink by one while the rest keep their
    // order.
    shuffle_to_end(arr, index);
    T value = std::move(arr[arr.ubound()]);
    arr.redim_preserve(arr.lbound(), arr.ubound() - 1);
    return value;
}

int32_t A_POP(IntArray& arr) {
    return pop_at(arr, arr.ubound());
}
int32_t A_POP(IntArray& arr, int32_t index) {
    return pop_at(arr, index);
}
std::string A_POP(StrArray& arr) {
    return pop_at(arr, arr.ubound());
}
std::string A_POP(StrArray& arr, int32_t index) {
    return pop_at(arr, index);
}

template <class T>
static int32_t remove_value(GrowArray<T>& arr, const T& value) {
    // Removes the first match and leaves later duplicates in place; the result is the index it
    // had.
    const int32_t at = A_FIND(arr, value, -1);
    // -1 is also the empty list's unused slot: only a real list index is removed.
    if (at < 0) return -1;
    pop_at(arr, at);
    return at;
}

int32_t A_REMOVE(IntArray& arr, int32_t value) {
    return remove_value(arr, value);
}
int32_t A_REMOVE(StrArray& arr, const std::string& value) {
    return remove_value(arr, value);
}

void INVERT_PERMUTATION(const IntArray& in, IntArray& out) {
    for (int32_t i = std::max(0, in.lbound()); i <= in.ubound(); i++) {
        const int32_t v = in[i];
        // With 2, 0, 1 as input, the output is 1, 2, 0. Values outside the output's bounds are
        // ignored, a repeated value keeps its last position, and entries nothing points to stay as
        // they were, so the caller must size the output beforehand.
        if (v >= 0 && out.in_bounds(v)) out[v] = i;
    }
}

void INVERT_PERMUTATION(IntArray& arr) {
    // A separate array is needed because writing in place would overwrite values not yet read.
    IntArray temp(arr.lbound(), arr.ubound());
    INVERT_PERMUTATION(arr, temp);
    arr = std::move(temp);
}

// ---- Index sorting ----------------------------------------------------------

static int32_t key_at(const void* first, int32_t i, int32_t stride) {
    int32_t v;
    // Copying the bytes allows keys at any alignment, such as a field inside a larger record;
    // stride is the distance between keys in bytes.
    std::memcpy(&v, static_cast<const char*>(first) + int64_t{i} * stride, sizeof v);
    return v;
}

// Resolves number 0 and makes sure indices 0 .. number - 1 exist.
static int32_t prepare_indices(IntArray& indices, int32_t number) {
    // A number of 0 means as many keys as the index array already covers, so that array has to be
    // sized to match the keys. A negative number sorts nothing.
    if (number == 0) number = indices.ubound() + 1;
    if (number <= 0) return 0;
    // The array is just ever extended here; indices past the sorted ones keep their values.
    if (indices.lbound() > 0 || indices.ubound() < number - 1)
        indices.redim_preserve(std::min(indices.lbound(), 0),
                               std::max(indices.ubound(), number - 1));
    return number;
}

void SORT_INTEGERS_INDICES(IntArray& indices, const void* first_key, int32_t number,
                           int32_t stride) {
    number = prepare_indices(indices, number);
    if (number == 0) return;
    std::vector<int32_t> keys(static_cast<size_t>(number));
    // The sort shifts these copies, so the caller's keys are not changed.
    for (int32_t i = 0; i < number; i++) keys[i] = key_at(first_key, i, stride);
    indices[0] = 0;
    for (int32_t i = 1; i < number; i++) {
        const int32_t key = keys[i];
        int32_t j = i - 1;
        // An insertion sort; the strict comparison keeps equal keys in their original order. Keys
        // 30, 10, 20 give the indices 1, 2, 0. The time grows with the square of number for
        // unordered keys, and little is moved when they are nearly sorted.
        while (j >= 0 && keys[j] > key) {
            keys[j + 1] = keys[j];
            indices[j + 1] = indices[j];
            j--;
        }
        keys[j + 1] = key;
        indices[j + 1] = i;
    }
}

int INTEGERPTR_COMPARE(const void* a, const void* b) {
    int32_t x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return INTEGER_COMPARE(&x, &y);
}

int STRINGPTR_COMPARE(const void* a, const void* b) {
    return STRING_COMPARE(a, b);
}

namespace {
struct KeyRef {
    // Points into the caller's data, which must stay in place until the sort ends.
    const void* key;
    int32_t pos;
};
// std::qsort passes no context to its comparison, so the real one is handed over here. A compare
// function must therefore not start another of these sorts, and two threads must not sort at once.
FnCompare qsort_key_compare = nullptr;
int compare_keyrefs(const void* a, const void* b) {
    return qsort_key_compare(static_cast<const KeyRef*>(a)->key,
                             static_cast<const KeyRef*>(b)->key);
}
}  // namespace

// Sorts the keys' addresses (with their positions alongside) by compare.
static void QSORT_INDICES(IntArray& indices, const void* first_key, int32_t number, int32_t stride,
                          FnCompare compare) {
    number = prepare_indices(indices, number);
    if (number == 0) return;
    std::vector<KeyRef> refs(static_cast<size_t>(number));
    for (int32_t i = 0; i < number; i++)
        refs[i] = {static_cast<const char*>(first_key) + int64_t{i} * stride, i};
    qsort_key_compare = compare;
    // std::qsort does not promise to keep equal keys in order, unlike SORT_INTEGERS_INDICES.
    std::qsort(refs.data(), refs.size(), sizeof(KeyRef), compare_keyrefs);
    for (int32_t i = 0; i < number; i++) indices[i] = refs[i].pos;
}

void QSORT_INTEGERS_INDICES(IntArray& indices, const void* first_key, int32_t number,
                            int32_t stride) {
    QSORT_INDICES(indices, first_key, number, stride, INTEGERPTR_COMPARE);
}

void QSORT_STRINGS_INDICES(IntArray& indices, const void* first_key, int32_t number,
                           int32_t stride) {
    QSORT_INDICES(indices, first_key, number, stride, STRINGPTR_COMPARE);
}

// ---- String cache -----------------------------------------------------------

static bool cache_usable(const IntStrArray& cache) {
    // Element 0 is bookkeeping, with the context in S and the last replaced slot in I; the entries
    // begin at 1.
    return cache.lbound() <= 0 && cache.ubound() >= 0;
}

std::string SEARCH_STRING_CACHE(IntStrArray& cache, int32_t key, const std::string& context) {
    if (!cache_usable(cache)) return "";
    // A new context empties every slot, since the same key may mean a different text there.
    // ADD_STRING_CACHE does not check the context, so a search has to come first when it changes.
    if (cache[0].S != context) {
        cache[0].S = context;
        cache[0].I = 0;
        for (int32_t i = 1; i <= cache.ubound(); i++) cache[i] = INTSTRPAIR{STRING_CACHE_FREE, ""};
    }
    for (int32_t i = 1; i <= cache.ubound(); i++)
        if (cache[i].I == key) return cache[i].S;
    // A miss looks the same as a stored empty text.
    return "";
}

void ADD_STRING_CACHE(IntStrArray& cache, int32_t key, const std::string& text) {
    // Needs at least one slot besides element 0, which also keeps the division by slots below from
    // dividing by zero.
    if (!cache_usable(cache) || cache.ubound() < 1) return;
    const int32_t slots = cache.ubound();
    for (int32_t i = 1; i <= slots; i++) {
        // Does not look for an existing entry with the same key; a search returns the one in the
        // lowest slot.
        if (cache[i].I == STRING_CACHE_FREE) {
            cache[i] = INTSTRPAIR{key, text};
            return;
        }
    }
    // Full: replace the slots in turn.
    int32_t last = cache[0].I % slots;
    if (last < 0) last += slots;
    // With 3 slots, a last slot of 0 or 3 leads to slot 1, and 1 leads to slot 2. The negative
    // case above keeps a stray value in element 0 from giving an index below 1.
    const int32_t slot = last + 1;
    cache[slot] = INTSTRPAIR{key, text};
    cache[0].I = slot;
}

void REMOVE_STRING_CACHE(IntStrArray& cache, int32_t key) {
    for (int32_t i = 1; i <= cache.ubound(); i++) {
        if (cache[i].I == key) {
            // Frees the slot for the next ADD_STRING_CACHE, which fills free slots before
            // replacing any.
            cache[i] = INTSTRPAIR{STRING_CACHE_FREE, ""};
            return;
        }
    }
}

// ---- Bytes packed two to an integer ------------------------------------------

void ARRAY2STR(std::span<const int32_t> arr, int32_t offset, std::string& dest) {
    // The string's size on entry decides how many bytes are read, so the caller sets it first.
    for (size_t i = 0; i < dest.size(); i++) {
        const int64_t o = int64_t{offset} + static_cast<int64_t>(i);
        const int64_t w = o / 2;
        uint8_t byte = 0;
        if (o >= 0 && w < static_cast<int64_t>(arr.size())) {
            const uint32_t word = static_cast<uint32_t>(arr[static_cast<size_t>(w)]);
            // An even offset takes the low byte and an odd one the high byte, so 0x4241 reads as
            // A, then B. Bytes outside the array read as 0.
            byte = static_cast<uint8_t>(o % 2 == 0 ? word : word >> 8);
        }
        dest[i] = static_cast<char>(byte);
    }
}

void STR2ARRAY(const std::string& src, std::span<int32_t> arr, int32_t offset) {
    for (size_t i = 0; i < src.size(); i++) {
        const int64_t o = int64_t{offset} + static_cast<int64_t>(i);
        const int64_t w = o / 2;
        // Skips the byte rather than stopping, because with a negative offset later bytes can
        // still land inside the array.
        if (o < 0 || w >= static_cast<int64_t>(arr.size())) continue;
        int32_t& elem = arr[static_cast<size_t>(w)];
        const uint32_t byte = static_cast<uint8_t>(src[i]);
        if (o % 2 == 0) {
            // Writing the low byte replaces the whole integer, so a text that ends on an even
            // offset leaves the high byte 0.
            elem = static_cast<int32_t>(byte);
        } else {
            // Keeps the low byte already there, whether this call wrote it or an odd offset starts
            // in the middle of an integer. After 0x41, the byte 0x42 gives 0x4241, and 0x80 gives
            // 0x8041, which is stored as a negative number.
            uint32_t v = (static_cast<uint32_t>(elem) & 0xFFu) | (byte << 8);
            if (v & 0x8000u) v |= 0xFFFF0000u;  // the completed word, sign-extended
            elem = static_cast<int32_t>(v);
        }
    }
}
