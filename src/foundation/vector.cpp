/*
 * Implements type-erased growable arrays: a handle points at the first element, and a header just
 * before it records the type table, the length with a temporary flag, and the capacity. Operations
 * build, copy, move and destroy elements through that table, with zeroing or byte copies where an
 * entry is null. Those that change the length may move the block, so they take the handle by
 * pointer, and element pointers taken earlier go stale. A vector flagged temporary gives up its
 * contents when another is assigned or extended from it. The remaining code converts to and from
 * GrowArray, hashes bytes and supplies element functions and type tables.
 */
#include "foundation/vector.h"

#include <algorithm>
#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#include <vector>

#include "foundation/errors.h"

// Misuse that would corrupt memory: reported with the position of the check.
#define VECTOR_MISUSE(...) _throw_error(errFatalBug, __FILE__, __LINE__, __VA_ARGS__)

namespace {

// The top bit of len_temp is the temporary flag and the low 31 bits are the length, so a raw
// len_temp must be masked before it is used as a count.
constexpr uint32_t TEMP_BIT = 0x80000000u;
constexpr uint32_t LEN_MASK = 0x7FFFFFFFu;
// Limits both the capacity and the byte size of a block. With 4-byte elements the byte size is
// reached first, at somewhat under 536870912 elements.
constexpr int64_t MAX_BLOCK = INT32_MAX;

array_header* header(array_t v) {
    return static_cast<array_header*>(v) - 1;
}
uint32_t len_of(const array_header* h) {
    return h->len_temp & LEN_MASK;
}
// Replaces the length but keeps the temporary flag. The caller must pass a length below 2^31,
// since a higher bit would be merged into the flag.
void set_len(array_header* h, uint32_t len) {
    h->len_temp = (h->len_temp & TEMP_BIT) | len;
}
// The offset is computed in 64 bits from the element size in the header, so i may also equal the
// length or lie in spare capacity. No bounds are checked here.
char* elem_at(array_t v, int64_t i) {
    return static_cast<char*>(v) + i * static_cast<int64_t>(header(v)->typetbl->element_len);
}

// ---- Element lifetimes through the table ----------------------------------

void construct(const typetable* t, void* at) {
    // Without a constructor entry a new element is all zero bytes, so a type may leave the entry
    // null only if zero bytes form a valid value.
    if (t->ctor)
        t->ctor(at);
    else
        std::memset(at, 0, t->element_len);
}

void copy_construct(const typetable* t, void* dest, const void* src) {
    if (t->copyctor)
        t->copyctor(dest, src);
    else
        std::memcpy(dest, src, t->element_len);
}

void destroy(const typetable* t, void* at) {
    if (t->dtor) t->dtor(at);
}

// Moves n elements from src to dest (the areas may overlap); src is raw afterwards.
void relocate_n(const typetable* t, char* dest, char* src, int64_t n) {
    if (n <= 0 || dest == src) return;
    // A null relocate entry means the type can be moved as plain bytes, and memmove copes with
    // overlap in either direction.
    if (!t->relocate) {
        std::memmove(dest, src, static_cast<size_t>(n) * t->element_len);
        return;
    }
    const int64_t step = t->element_len;
    // The direction keeps an overlapping move from overwriting elements not yet moved. Shifting
    // three elements up by one place moves index 2 first, then 1, then 0; shifting down starts at
    // index 0.
    if (dest < src) {
        for (int64_t i = 0; i < n; i++) t->relocate(dest + i * step, src + i * step);
    } else {
        for (int64_t i = n - 1; i >= 0; i--) t->relocate(dest + i * step, src + i * step);
    }
}

// The bytes of a block of capacity cap. The handle points just past the
// header, so a block always has room for one element: an empty array's
// handle then still lies inside its block, where the leak checker looks for
// references to it.
int64_t block_bytes(const typetable* t, int64_t cap) {
    return static_cast<int64_t>(sizeof(array_header)) + std::max<int64_t>(cap, 1) * t->element_len;
}

// A fresh block of capacity cap holding no elements; null after a fatal report.
array_t mem_alloc(const typetable* t, int64_t cap, uint32_t temp_bit) {
    const int64_t bytes = block_bytes(t, cap);
    // Both limits are tested before the casts to size_t and int32_t below, so neither the
    // allocation size nor the stored capacity is truncated.
    if (cap > MAX_BLOCK || bytes > MAX_BLOCK) {
        _throw_error(errFatalError, nullptr, 0, "mem_alloc: overflow; vector alloc=%d",
                     static_cast<int32_t>(static_cast<uint32_t>(cap)));
        return nullptr;
    }
    auto* h = static_cast<array_header*>(std::malloc(static_cast<size_t>(bytes)));
    if (!h) {
        _throw_error(errFatalError, nullptr, 0, "mem_alloc: out of memory");
        return nullptr;
    }
    h->typetbl = t;
    // The length starts at zero, so callers must build the elements and then call set_len.
    h->len_temp = temp_bit;
    // Records the requested capacity, not the one-element minimum. A block made for 0 elements
    // stores 0, and the first append therefore goes through mem_resize.
    h->allocated = static_cast<int32_t>(cap);
    return h + 1;
}

// Moves the vector's elements into a block of capacity cap; false after a fatal report.
bool mem_resize(array_t* vec, int64_t cap) {
    array_header* h = header(*vec);
    const typetable* t = h->typetbl;
    const int64_t bytes = block_bytes(t, cap);
    if (cap > MAX_BLOCK || bytes > MAX_BLOCK) {
        _throw_error(errFatalError, nullptr, 0, "mem_resize: overflow; vector len=%d",
                     static_cast<int32_t>(static_cast<uint32_t>(cap)));
        return false;
    }
    array_header* moved;
    if (!t->relocate) {
        // When realloc fails it leaves the old block in place, so *vec stays valid and the callers
        // can return the unchanged vector.
        moved = static_cast<array_header*>(std::realloc(h, static_cast<size_t>(bytes)));
    } else {
        moved = static_cast<array_header*>(std::malloc(static_cast<size_t>(bytes)));
        if (moved) {
            *moved = *h;
            // Only the live elements are moved; spare capacity is raw. Afterwards the old block
            // holds no live elements, so it is freed without running destructors.
            relocate_n(t, reinterpret_cast<char*>(moved + 1), reinterpret_cast<char*>(h + 1),
                       len_of(h));
            std::free(h);
        }
    }
    if (!moved) {
        _throw_error(errFatalError, nullptr, 0, "out of memory");
        return false;
    }
    // The length and flag came across with the header, so only the capacity needs updating. The
    // caller's handle changes here, and other copies of the old handle no longer refer to a live
    // block.
    moved->allocated = static_cast<int32_t>(cap);
    *vec = moved + 1;
    return true;
}

// Grows or shrinks the block for a new length newlen (elements beyond it are
// already destroyed; new ones are not yet built).
bool apply_capacity(array_t* vec, int64_t newlen) {
    const int64_t cap = header(*vec)->allocated;
    // Grows by half plus 3 so that repeated appends rarely move the block. Going from capacity 0
    // to length 1 gives 1 + 0 + 3 = 4; reaching length 5 then gives 5 + 2 + 3 = 10.
    if (newlen > cap) return mem_resize(vec, newlen + newlen / 2 + 3);
    // Shrinks only when the new length is well under a quarter of the capacity, so alternating
    // adds and removes do not resize each time. With capacity 40, length 9 keeps the block (10 <
    // 10 is false) and length 8 cuts it to 8.
    if (newlen + 1 < cap / 4) return mem_resize(vec, newlen);
    return true;
}

// True only for addresses within the live elements; the end position and spare capacity do not
// count. Callers use it to detect a value argument that a move or shift of the vector would
// disturb.
bool inside(array_t vec, const void* p) {
    const char* base = static_cast<const char*>(vec);
    const char* at = static_cast<const char*>(p);
    return at >= base &&
           at < base + int64_t{len_of(header(vec))} * header(vec)->typetbl->element_len;
}

// A raw buffer for one element (for values that live inside the vector).
struct RawElement {
    // Length 0 means nothing is held, and callers test bytes.empty() for that. The buffer does not
    // run the element's destructor, so a held value must be relocated out or destroyed explicitly.
    explicit RawElement(uint32_t len) : bytes(len) {}
    std::vector<unsigned char> bytes;
    void* get() { return bytes.data(); }
};

}  // namespace

// ---- Operations --------------------------------------------------------------

constinit thread_local array_header vector_detail::null_header{nullptr, 0, 0};

void array_new(array_t* vec, int32_t len, int32_t reserve, const typetable* tbl) {
    // Arguments are checked before array_free, so a rejected call leaves the existing vector as it
    // was.
    if (len < 0) return (void)VECTOR_MISUSE("array_new: invalid length %d", len);
    if (reserve < 0) return (void)VECTOR_MISUSE("array_new: invalid reserve %d", reserve);
    if (!tbl || tbl->element_len == 0 || tbl->element_len > INT32_MAX)
        return (void)VECTOR_MISUSE("array_new: invalid element_len %d",
                                   tbl ? static_cast<int32_t>(tbl->element_len) : 0);
    // Whatever *vec holds is released first, so it must be null or a live handle, not
    // uninitialised memory. If the allocation below fails, *vec stays null.
    array_free(vec);
    // reserve is added to len: len 3 with reserve 2 gives a capacity of 5, of which three elements
    // are built.
    const int64_t alloc = int64_t{len} + reserve;
    if (alloc > INT32_MAX) {
        _throw_error(errFatalError, nullptr, 0, "mem_alloc: alloc == %d < len == %d",
                     static_cast<int32_t>(static_cast<uint32_t>(alloc)), len);
        return;
    }
    array_t v = mem_alloc(tbl, alloc, 0);
    if (!v) return;
    for (int32_t i = 0; i < len; i++) construct(tbl, elem_at(v, i));
    set_len(header(v), static_cast<uint32_t>(len));
    *vec = v;
}

// Destroys elements from last to first, frees the block and nulls the handle, so a second call
// through the same variable does nothing. The temporary flag plays no part.
void array_free(array_t* vec) {
    if (!*vec) return;
    array_header* h = header(*vec);
    const typetable* t = h->typetbl;
    if (t->dtor)
        for (int64_t i = int64_t{len_of(h)} - 1; i >= 0; i--) t->dtor(elem_at(*vec, i));
    std::free(h);
    *vec = nullptr;
}

array_t array_append(array_t* vec, const void* value) {
    if (!*vec) {
        VECTOR_MISUSE("array_append: array uninitialised");
        return nullptr;
    }
    const uint32_t len = len_of(header(*vec));
    // The value may move with the block: remember where it sits.
    const bool own = inside(*vec, value);
    // This offset is used only when the value is inside the vector; it lets the value be found
    // again after the block has moved.
    const ptrdiff_t offset = static_cast<const char*>(value) - static_cast<const char*>(*vec);
    // On failure the vector is unchanged and still returned, so the caller cannot tell from the
    // result that nothing was appended.
    if (!apply_capacity(vec, int64_t{len} + 1)) return *vec;
    const void* src = own ? static_cast<const char*>(*vec) + offset : value;
    copy_construct(header(*vec)->typetbl, elem_at(*vec, len), src);
    // The length is raised only after the copy is built, so the header does not count a raw
    // element.
    set_len(header(*vec), len + 1);
    return *vec;
}

// Moves the elements of src onto the end of dest, then frees the src block and nulls its handle.
// The early returns on misuse or failed growth leave src intact and still owned by the caller.
array_t array_extend_d(array_t* dest, array_t* src) {
    if (!*dest) {
        VECTOR_MISUSE("array_extend_d: dest array not initialised");
        return nullptr;
    }
    if (!*src) return *dest;
    if (*dest == *src) {
        VECTOR_MISUSE("array_extend_d: trying to destructively extend array onto itself!");
        return *dest;
    }
    const typetable* t = header(*dest)->typetbl;
    // Tables are compared by address, so both vectors must have been made with the same table
    // object, not merely similar ones.
    if (header(*src)->typetbl != t) {
        VECTOR_MISUSE("array_extend_d: these arrays have different types! %s and %s", t->name,
                      header(*src)->typetbl->name);
        return *dest;
    }
    const uint32_t len = len_of(header(*dest)), add = len_of(header(*src));
    if (!apply_capacity(dest, int64_t{len} + add)) return *dest;
    relocate_n(t, elem_at(*dest, len), static_cast<char*>(*src), add);
    set_len(header(*dest), len + add);
    std::free(header(*src));  // its elements now live in dest
    *src = nullptr;
    return *dest;
}

array_t array_extend(array_t* dest, array_t* src) {
    if (!*dest) {
        VECTOR_MISUSE("array_extend: array uninitialised");
        return nullptr;
    }
    if (!*src) return *dest;
    // A temporary source is emptied instead of copied, and its handle becomes null. Extending a
    // vector by itself is excluded, because array_extend_d rejects that.
    if (header(*src)->len_temp & TEMP_BIT && *src != *dest) return array_extend_d(dest, src);
    const bool self = *src == *dest;
    // add is fixed before anything is written, so extending a vector by itself doubles it once:
    // [1, 2] becomes [1, 2, 1, 2].
    const uint32_t len = len_of(header(*dest)), add = len_of(header(*src));
    if (!apply_capacity(dest, int64_t{len} + add)) return *dest;
    // Growth may have moved the block, so for a self-extension the source is read through the
    // updated *dest.
    const array_t from = self ? *dest : *src;
    const typetable* t = header(*dest)->typetbl;
    for (uint32_t i = 0; i < add; i++) copy_construct(t, elem_at(*dest, len + i), elem_at(from, i));
    set_len(header(*dest), len + add);
    return *dest;
}

// Hands the src block over to dest without touching the elements and nulls src. The old contents
// of dest are freed even when src turns out to be null, which leaves dest null.
void array_assign_d(array_t* dest, array_t* src) {
    if (*dest == *src && *dest) return;  // already holds it
    array_free(dest);
    if (!*src) {
        _throw_error(errBug, nullptr, 0, "array_assign: NULL src");
        return;
    }
    // Clears the flag so that the new owner holds an ordinary vector; left set, the next
    // array_assign from dest would empty it.
    header(*src)->len_temp &= ~TEMP_BIT;
    *dest = *src;
    *src = nullptr;
}

void array_assign(array_t* dest, array_t* src) {
    if (*dest == *src && *dest) return;  // freeing dest would free the source too
    // For a temporary source this is a move, so *src is null afterwards. Callers must not rely on
    // the source surviving.
    if (*src && header(*src)->len_temp & TEMP_BIT) return array_assign_d(dest, src);
    array_free(dest);
    if (!*src) {
        _throw_error(errBug, nullptr, 0, "array_assign: NULL src");
        return;
    }
    const typetable* t = header(*src)->typetbl;
    const uint32_t len = len_of(header(*src));
    // The copy gets a capacity of exactly len, without the flag or spare room of the source.
    array_t v = mem_alloc(t, len, 0);
    if (!v) return;
    for (uint32_t i = 0; i < len; i++) copy_construct(t, elem_at(v, i), elem_at(*src, i));
    set_len(header(v), len);
    *dest = v;
}

void array_resize(array_t* vec, int32_t len) {
    if (!*vec) return (void)VECTOR_MISUSE("array_resize: array uninitialised");
    if (len < 0) return (void)VECTOR_MISUSE("array_resize: invalid length %d", len);
    const typetable* t = header(*vec)->typetbl;
    const uint32_t old = len_of(header(*vec));
    const uint32_t want = static_cast<uint32_t>(len);
    if (want < old) {
        // The surplus elements are destroyed, last first, before apply_capacity can discard the
        // memory they occupy. The index is 64-bit and signed so that the loop ends properly when
        // want is 0.
        for (int64_t i = int64_t{old} - 1; i >= want; i--) destroy(t, elem_at(*vec, i));
        set_len(header(*vec), want);
        // The result is ignored because the length is already right; if the shrink fails, the
        // vector simply keeps its larger block.
        apply_capacity(vec, want);
    } else if (want > old) {
        // The block may move here, so elem_at is called afterwards with the updated handle. On
        // failure the old length and elements remain.
        if (!apply_capacity(vec, want)) return;
        for (uint32_t i = old; i < want; i++) construct(t, elem_at(*vec, i));
        set_len(header(*vec), want);
    }
}

// Adds amount default-built elements and returns the address of the first one, or null on failure.
// With amount 0 the result is the end position, which must not be dereferenced.
void* array_expand(array_t* vec, int32_t amount) {
    if (amount < 0) {
        VECTOR_MISUSE("array_expand: invalid amount %d. Use array_shrink instead", amount);
        return nullptr;
    }
    if (!*vec) {
        VECTOR_MISUSE("array_resize: array uninitialised");
        return nullptr;
    }
    const uint32_t old = len_of(header(*vec));
    const int64_t want = int64_t{old} + amount;
    if (want > INT32_MAX) {
        VECTOR_MISUSE("array_resize: invalid length %d",
                      static_cast<int32_t>(static_cast<uint32_t>(want)));
        return nullptr;
    }
    array_resize(vec, static_cast<int32_t>(want));
    // array_resize returns nothing, so the length is what shows whether the growth succeeded.
    if (len_of(header(*vec)) != want) return nullptr;
    return elem_at(*vec, old);
}

void array_shrink(array_t* vec, int32_t amount) {
    if (!*vec) return (void)VECTOR_MISUSE("array_resize: array uninitialised");
    // Computed in 64 bits and clamped to fit the parameter. Shrinking length 5 by 2 gives 3; by 7
    // gives -2, which array_resize reports while leaving the vector alone. A negative amount makes
    // the vector longer.
    array_resize(vec, static_cast<int32_t>(std::clamp<int64_t>(
                          int64_t{len_of(header(*vec))} - amount, INT32_MIN, INT32_MAX)));
}

void* array_index(array_t vec, int32_t n) {
    if (!vec) {
        VECTOR_MISUSE("array_index: array uninitialised");
        return nullptr;
    }
    const int32_t len = array_length(vec);
    if (n < 0 || n >= len) {
        _throw_error(errShowBug, nullptr, 0,
                     "array_index: out of bounds array access, index %d in length %d array of %s",
                     n, len, header(vec)->typetbl->name);
        return nullptr;
    }
    return elem_at(vec, n);
}

// Returns the position one past the last element, or null for a null handle. It is a loop bound
// and becomes stale once the block moves.
void* array_end(array_t vec) {
    return vec ? elem_at(vec, len_of(header(vec))) : nullptr;
}

const typetable* array_type(array_t vec) {
    return vec ? header(vec)->typetbl : nullptr;
}

// Marks the vector as disposable: the next array_assign or array_extend that reads from it takes
// its contents over. The flag is set on the block itself, so it is seen through each handle to
// that block.
array_t array_temp(array_t vec) {
    if (!vec) {
        VECTOR_MISUSE("array_temp: array uninitialised");
        return nullptr;
    }
    header(vec)->len_temp |= TEMP_BIT;
    return vec;
}

int32_t array_is_temp(array_t vec) {
    if (!vec) {
        VECTOR_MISUSE("array_is_temp: array uninitialised");
        return NO;
    }
    return header(vec)->len_temp & TEMP_BIT ? YES : NO;
}

// Sorts in place, so the handle stays valid. An explicit compare overrides the table's entry;
// without either, the vector is returned unsorted. Elements that compare equal may end up in any
// order.
array_t array_sort(array_t vec, FnCompare compare) {
    if (!vec) {
        VECTOR_MISUSE("array_sort: array uninitialised");
        return nullptr;
    }
    const typetable* t = header(vec)->typetbl;
    if (!compare) compare = t->comp;
    if (!compare) {
        VECTOR_MISUSE("array_sort: no comparison function for %s", t->name);
        return vec;
    }
    const uint32_t len = len_of(header(vec));
    if (!t->relocate) {
        // qsort swaps elements as plain bytes, which is allowed only because this type has no
        // relocate entry.
        std::qsort(vec, len, t->element_len, compare);
        return vec;
    }
    // Elements that cannot move bytewise: sort their order, then relocate once.
    std::vector<uint32_t> order(len);
    for (uint32_t i = 0; i < len; i++) order[i] = i;
    // Only indices are swapped here, and the elements stay put, so the comparisons see valid
    // objects throughout.
    std::sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
        return compare(elem_at(vec, a), elem_at(vec, b)) < 0;
    });
    std::vector<unsigned char> raw(size_t{len} * t->element_len);
    // order[i] is the old index of the element that belongs at place i. For values 30, 10, 20 the
    // order is 1, 2, 0, so raw receives 10, 20, 30.
    for (uint32_t i = 0; i < len; i++)
        t->relocate(raw.data() + size_t{i} * t->element_len, elem_at(vec, order[i]));
    // The elements must go back into the vector, because raw releases only bytes and would not
    // destroy them.
    relocate_n(t, static_cast<char*>(vec), reinterpret_cast<char*>(raw.data()), len);
    return vec;
}

namespace {
// Both kinds of function return 0 for equal elements, so callers can test for 0 whichever one they
// get. The result is null if the table has neither.
FnCompare equality_fn(const typetable* t) {
    return t->inequal ? t->inequal : t->comp;
}
}  // namespace

// Vectors are equal when they share the same table and length and each pair of elements matches. A
// null handle is reported and counts as not equal, so array_inequal then answers YES.
int32_t array_equal(array_t* a, array_t* b) {
    if (!*a || !*b) {
        VECTOR_MISUSE("array_equal: array uninitialised");
        return NO;
    }
    const typetable* t = header(*a)->typetbl;
    const uint32_t len = len_of(header(*a));
    if (len != len_of(header(*b)) || t != header(*b)->typetbl) return NO;
    const FnCompare eq = equality_fn(t);
    // With no comparison entry the elements are compared as raw bytes, unlike array_find, which
    // refuses such types.
    if (!eq) return std::memcmp(*a, *b, size_t{len} * t->element_len) == 0 ? YES : NO;
    for (uint32_t i = 0; i < len; i++)
        if (eq(elem_at(*a, i), elem_at(*b, i)) != 0) return NO;
    return YES;
}

int32_t array_inequal(array_t* a, array_t* b) {
    return array_equal(a, b) == YES ? NO : YES;
}

// Searches linearly from the front and returns the index of the first match, or -1. Errors give -1
// too, so the result alone does not tell them apart from a missing value.
int32_t array_find(array_t vec, const void* value) {
    if (!vec) {
        VECTOR_MISUSE("array_find: array uninitialised");
        return -1;
    }
    const typetable* t = header(vec)->typetbl;
    const FnCompare eq = equality_fn(t);
    if (!eq) {
        VECTOR_MISUSE("array_find: no comparison function for %s", t->name);
        return -1;
    }
    const int32_t len = array_length(vec);
    for (int32_t i = 0; i < len; i++)
        if (eq(elem_at(vec, i), value) == 0) return i;
    return -1;
}

array_t array_insert(array_t* vec, int32_t pos, const void* value) {
    if (!*vec) {
        VECTOR_MISUSE("array_insert: array uninitialised");
        return nullptr;
    }
    const int32_t len = array_length(*vec);
    // pos may equal len, in which case nothing is shifted and the value is appended.
    if (pos < 0 || pos > len) {
        _throw_error(errShowBug, nullptr, 0,
                     "array_insert: tried to insert at position %d of array of length %d", pos,
                     len);
        return *vec;
    }
    const typetable* t = header(*vec)->typetbl;
    // A value inside the vector is copied out first: the shift moves it.
    RawElement held(inside(*vec, value) ? t->element_len : 0);
    if (!held.bytes.empty()) copy_construct(t, held.get(), value);
    if (!apply_capacity(vec, int64_t{len} + 1)) {
        if (!held.bytes.empty()) destroy(t, held.get());
        return *vec;
    }
    // Opens a raw gap at pos. Inserting at 1 in a vector of length 4 moves three elements, indices
    // 1 to 3, up to 2 to 4.
    relocate_n(t, elem_at(*vec, pos + 1), elem_at(*vec, pos), len - pos);
    // The private copy is moved into the gap, not copied again, so it needs no destroy afterwards.
    if (!held.bytes.empty())
        relocate_n(t, elem_at(*vec, pos), static_cast<char*>(held.get()), 1);
    else
        copy_construct(t, elem_at(*vec, pos), value);
    set_len(header(*vec), static_cast<uint32_t>(len) + 1);
    return *vec;
}

array_t array_delete_slice(array_t* vec, int32_t from, int32_t to) {
    if (!*vec) {
        VECTOR_MISUSE("array_delete_slice: array uninitialised");
        return nullptr;
    }
    const int32_t len = array_length(*vec);
    // The slice includes from but not to, so to may equal the length. A bad range is reported and
    // the vector returned unchanged.
    if (from < 0 || from > to || to > len) {
        _throw_error(errShowBug, nullptr, 0,
                     "array_delete_slice: invalid slice [%d, %d) of array of length %d", from, to,
                     len);
        return *vec;
    }
    if (from == to) return *vec;
    const typetable* t = header(*vec)->typetbl;
    for (int32_t i = to - 1; i >= from; i--) destroy(t, elem_at(*vec, i));
    // Closes the gap over the destroyed elements. For length 6 and slice [1, 3), indices 3 to 5
    // move down to 1 to 3 and the new length is 6 - 2 = 4.
    relocate_n(t, elem_at(*vec, from), elem_at(*vec, to), len - to);
    const int32_t newlen = len - (to - from);
    set_len(header(*vec), static_cast<uint32_t>(newlen));
    apply_capacity(vec, newlen);
    return *vec;
}

int32_t array_remove(array_t* vec, const void* value) {
    if (!*vec) {
        VECTOR_MISUSE("array_delete_slice: array uninitialised");
        return -1;
    }
    // Removes only the first match. The search is finished before anything is destroyed, so value
    // may point into the vector itself.
    const int32_t at = array_find(*vec, value);
    if (at >= 0) array_delete_slice(vec, at, at + 1);
    return at;
}

array_t array_reverse(array_t* vec) {
    if (!*vec) {
        VECTOR_MISUSE("array_reverse: array uninitialised");
        return nullptr;
    }
    const typetable* t = header(*vec)->typetbl;
    const uint32_t len = len_of(header(*vec));
    // Elements are relocated into a second block, so both exist for a while. If the allocation
    // fails, the original comes back in its old order.
    array_t v = mem_alloc(t, len, 0);
    if (!v) return *vec;
    for (uint32_t i = 0; i < len; i++) relocate_n(t, elem_at(v, len - 1 - i), elem_at(*vec, i), 1);
    set_len(header(v), len);
    // Frees the bare block, since its elements have already moved out; array_free would destroy
    // them a second time.
    std::free(header(*vec));
    *vec = v;
    return v;
}

// Adds a value to a heap whose smallest element, by compare, sits at index 0, and returns the
// index where it lands, or -1. The vector must already be in heap order under the same compare.
int32_t array_heappush(array_t* vec, const void* value, FnCompare compare) {
    if (!*vec) {
        VECTOR_MISUSE("array_heappush: array uninitialised");
        return -1;
    }
    const typetable* t = header(*vec)->typetbl;
    if (!compare) compare = t->comp;
    if (!compare) {
        VECTOR_MISUSE("array_heappush: no comparison function defined for %s", t->name);
        return -1;
    }
    // A value from the heap itself is copied out: sifting moves the elements.
    RawElement held(inside(*vec, value) ? t->element_len : 0);
    if (!held.bytes.empty()) {
        copy_construct(t, held.get(), value);
        value = held.get();
    }
    const int32_t len = array_length(*vec);
    if (!apply_capacity(vec, int64_t{len} + 1)) {
        if (!held.bytes.empty()) destroy(t, held.get());
        return -1;
    }
    int32_t hole = len;
    // Moves a raw hole up instead of swapping. Pushing 2 onto [1, 5, 3] starts at index 3, moves
    // the parent 5 down from index 1, stops below 1 and returns 1. Equal values stop the climb.
    while (hole > 0) {
        const int32_t parent = (hole - 1) / 2;
        if (compare(elem_at(*vec, parent), value) <= 0) break;
        relocate_n(t, elem_at(*vec, hole), elem_at(*vec, parent), 1);
        hole = parent;
    }
    if (!held.bytes.empty())
        relocate_n(t, elem_at(*vec, hole), static_cast<char*>(held.get()), 1);
    else
        copy_construct(t, elem_at(*vec, hole), value);
    set_len(header(*vec), static_cast<uint32_t>(len) + 1);
    return hole;
}

// Destroys the smallest element without returning it, so callers must read index 0 first. It needs
// the same compare that built the heap.
void array_heappop(array_t* vec, FnCompare compare) {
    if (!*vec) return (void)VECTOR_MISUSE("array_heappop: array uninitialised");
    const typetable* t = header(*vec)->typetbl;
    if (!compare) compare = t->comp;
    if (!compare)
        return (void)VECTOR_MISUSE("array_heappop: no comparison function defined for %s", t->name);
    const int32_t len = array_length(*vec);
    if (len == 0) return (void)VECTOR_MISUSE("array_heappop: pop from empty queue");
    destroy(t, elem_at(*vec, 0));
    const int32_t n = len - 1;
    if (n > 0) {
        // The last element is compared from its old place while the hole sinks; it moves only once
        // the final position is known.
        char* last = elem_at(*vec, n);
        int32_t hole = 0;
        for (;;) {
            int32_t child = 2 * hole + 1;
            if (child >= n) break;
            // Picks the smaller child, the right one on a tie. Popping [1, 2, 3, 5] moves 2 to the
            // root, then index 1 has no child below n = 3, so 5 goes there and the result is [2,
            // 5, 3].
            if (child + 1 < n && compare(elem_at(*vec, child + 1), elem_at(*vec, child)) <= 0)
                child++;
            if (compare(last, elem_at(*vec, child)) <= 0) break;
            relocate_n(t, elem_at(*vec, hole), elem_at(*vec, child), 1);
            hole = child;
        }
        relocate_n(t, elem_at(*vec, hole), last, 1);
    }
    set_len(header(*vec), static_cast<uint32_t>(n));
    apply_capacity(vec, n);
}

// Formats the elements as "[1, 2, 3]". A null handle gives an empty string while an empty vector
// gives "[]", and types without a tostr entry show their type name in angle brackets.
std::string V_STR(array_t* vec) {
    if (!*vec) return "";
    const typetable* t = header(*vec)->typetbl;
    std::string out = "[";
    const int32_t len = array_length(*vec);
    for (int32_t i = 0; i < len; i++) {
        if (i) out += ", ";
        if (t->tostr) {
            out += t->tostr(elem_at(*vec, i));
        } else {
            out += '<';
            out += t->name;
            out += '>';
        }
    }
    return out + "]";
}

int32_t INTVEC_SUM(array_t vec) {
    // Summing in unsigned arithmetic makes overflow wrap modulo 2^32; signed overflow would be
    // undefined behaviour.
    uint32_t sum = 0;
    const int32_t len = array_length(vec);
    for (int32_t i = 0; i < len; i++) sum += static_cast<uint32_t>(static_cast<int32_t*>(vec)[i]);
    return static_cast<int32_t>(sum);
}

// ---- Growable arrays ---------------------------------------------------------

template <class T>
static void array_to_vector(array_t* vec, const GrowArray<T>& arr, const typetable* tbl) {
    // Only lower bounds -1 and 0 are accepted; anything else is reported and yields an empty
    // vector. Copying starts at index 0, so an upper bound of 4 gives five elements, and -1 gives
    // none.
    if (arr.lbound() != -1 && arr.lbound() != 0) {
        _throw_error(errShowBug, nullptr, 0, "array_to_vector: bad array size %d TO %d",
                     arr.lbound(), arr.ubound());
        array_new(vec, 0, 2, tbl);
        return;
    }
    const int32_t len = std::max(arr.ubound() + 1, 0);
    array_new(vec, len, 2, tbl);
    if (!*vec) return;
    // Plain assignment works because array_new has already built each element, strings included.
    for (int32_t i = 0; i < len; i++) static_cast<T*>(*vec)[i] = arr[i];
}

void ARRAY_TO_VECTOR(array_t* vec, const IntArray& arr) {
    array_to_vector(vec, arr, &type_tbl_integer);
}
void ARRAY_TO_VECTOR(array_t* vec, const StrArray& arr) {
    array_to_vector(vec, arr, &type_tbl_string);
}

template <class T>
static void vector_to_array(GrowArray<T>& arr, array_t vec) {
    if (!vec)
        _throw_error(errDebug, nullptr, 0, "vector_to_array: uninitialised vector is suspicious");
    const int32_t len = array_length(vec);
    if (len == 0) {
        // An empty vector is represented by the bounds -1 to -1, which array_to_vector turns back
        // into length 0.
        arr.redim(-1, -1);
        return;
    }
    arr.redim(0, len - 1);
    for (int32_t i = 0; i < len; i++) arr[i] = static_cast<const T*>(vec)[i];
}

void VECTOR_TO_ARRAY(IntArray& arr, array_t vec) {
    vector_to_array(arr, vec);
}
void VECTOR_TO_ARRAY(StrArray& arr, array_t vec) {
    vector_to_array(arr, vec);
}

// ---- stringhash --------------------------------------------------------------

namespace {
// n must be 1 to 31 here and in rotl, because shifting a 32-bit value by 32 is undefined.
constexpr uint32_t rotr(uint32_t v, int n) {
    return (v >> n) | (v << (32 - n));
}
constexpr uint32_t rotl(uint32_t v, int n) {
    return (v << n) | (v >> (32 - n));
}
// Folds one 32-bit word into the running hash. The arithmetic is unsigned, so overflow wraps and
// the result is well defined.
constexpr uint32_t mix(uint32_t h, uint32_t w) {
    h += w;
    h *= 31u;
    return h ^ rotr(h, 13);
}
}  // namespace

uint32_t stringhash(const void* data, int32_t len) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint32_t h = 0xBAAD1DEAu;
    int32_t i = 0;
    // Words are assembled byte by byte, lowest first, so the hash does not depend on the machine's
    // byte order or on the alignment of data.
    for (; i + 4 <= len; i += 4)
        h = mix(h, p[i] | uint32_t{p[i + 1]} << 8 | uint32_t{p[i + 2]} << 16 |
                       uint32_t{p[i + 3]} << 24);
    if (i < len) {
        uint32_t w = 0;
        // The one to three leftover bytes form a last word padded with zeros. The three bytes
        // "abc" give 0x00636261, so a short tail hashes the same as that tail with zero bytes
        // added up to the word boundary.
        for (int32_t k = 0; i + k < len; k++) w |= uint32_t{p[i + k]} << (8 * k);
        h = mix(h, w);
    }
    h += rotl(h, 2);
    h ^= rotr(h, 5);
    h += rotl(h, 16);
    return h;
}

// ---- Element functions -------------------------------------------------------

namespace {
// Reads a value through memcpy, so p needs no particular alignment.
template <class T>
T load(const void* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
// Returns a malloc'd byte copy, or null if memory runs out. It must be released with free, as the
// matching DELETE functions do.
template <class T>
void* box_of(const void* p) {
    void* box = std::malloc(sizeof(T));
    if (box) std::memcpy(box, p, sizeof(T));
    return box;
}
int sign_of(int64_t d) {
    return d < 0 ? -1 : (d > 0 ? 1 : 0);
}
const std::string& str_of(const void* p) {
    return *static_cast<const std::string*>(p);
}
const char* zstr_or_empty(const char* s) {
    return s ? s : "";
}
std::string quoted(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out += '"';
    out += text;
    out += '"';
    return out;
}
}  // namespace

int INTEGER_COMPARE(const void* a, const void* b) {
    // The difference is taken in 64 bits; in 32 bits, INT32_MIN minus 1 would overflow.
    return sign_of(int64_t{load<int32_t>(a)} - load<int32_t>(b));
}
std::string INTEGER_STR(const void* a) {
    return std::to_string(load<int32_t>(a));
}
void* INTEGER_COPY(const void* a) {
    return box_of<int32_t>(a);
}
void INTEGER_DELETE(void* box) {
    std::free(box);
}

int DOUBLE_COMPARE(const void* a, const void* b) {
    const double x = load<double>(a), y = load<double>(b);
    if (x < y) return -1;
    if (x > y) return 1;
    return 0;
}
int DOUBLE_INEQUAL(const void* a, const void* b) {
    const double x = load<double>(a), y = load<double>(b);
    const double scale = std::max({std::abs(x), std::abs(y), 1.0});
    // The tolerance is relative for large values and absolute below 1: near 1000 it is about
    // 1e-12, near 0.001 it is 1e-15. Equality lookups use this, while ordering goes through the
    // exact DOUBLE_COMPARE.
    return std::abs(x - y) > 1e-15 * scale ? YES : NO;
}
std::string DOUBLE_STR(const void* a) {
    char buf[64];
    // Sixteen significant digits hide rounding noise, so 0.1 + 0.2 prints as 0.3. Distinct doubles
    // can therefore print alike.
    std::snprintf(buf, sizeof buf, "%.16g", load<double>(a));
    std::string s = buf;
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
void* DOUBLE_COPY(const void* a) {
    return box_of<double>(a);
}
void DOUBLE_DELETE(void* box) {
    std::free(box);
}

int STRING_COMPARE(const void* a, const void* b) {
    const std::string& x = str_of(a);
    const std::string& y = str_of(b);
    if (x.empty() || y.empty()) return x.empty() ? (y.empty() ? 0 : -1) : 1;
    const auto* p = reinterpret_cast<const unsigned char*>(x.c_str());
    const auto* q = reinterpret_cast<const unsigned char*>(y.c_str());
    // Bytes are compared as unsigned, so values from 0x80 up sort after ASCII. The terminator that
    // c_str supplies ends the loop, and an embedded zero byte ends the comparison early.
    for (size_t i = 0;; i++) {
        if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
        if (p[i] == 0) return 0;
    }
}
uint32_t STRING_HASH(const void* a) {
    return stringhash(str_of(a));
}
std::string STRING_STR(const void* a) {
    return quoted(str_of(a));
}
void STRING_COPYCTOR(void* dest, const void* src) {
    record_copyctor<std::string>(dest, src);
}
void STRING_DTOR(void* a) {
    record_dtor<std::string>(a);
}
// Allocated with new, so the copy must go to STRING_DELETE and not to free.
void* STRING_COPY(const void* a) {
    return new std::string(str_of(a));
}
void STRING_DELETE(void* box) {
    delete static_cast<std::string*>(box);
}

// The argument is the text itself, not the address of a pointer; a null argument compares like an
// empty string. ZSTRINGP_COMPARE serves elements that hold the pointer.
int ZSTRING_COMPARE(const void* a, const void* b) {
    return std::strcmp(zstr_or_empty(static_cast<const char*>(a)),
                       zstr_or_empty(static_cast<const char*>(b)));
}
uint32_t ZSTRING_HASH(const void* a) {
    const char* s = zstr_or_empty(static_cast<const char*>(a));
    return stringhash(s, static_cast<int32_t>(std::strlen(s)));
}
std::string ZSTRING_STR(const void* a) {
    return quoted(zstr_or_empty(static_cast<const char*>(a)));
}
void* ZSTRING_COPY(const void* a) {
    // Null stays null here instead of becoming an empty string. Other copies include the
    // terminator and belong to the caller, to be released with free.
    if (!a) return nullptr;
    const size_t n = std::strlen(static_cast<const char*>(a)) + 1;
    void* copy = std::malloc(n);
    if (copy) std::memcpy(copy, a, n);
    return copy;
}
int ZSTRINGP_COMPARE(const void* a, const void* b) {
    return ZSTRING_COMPARE(load<const char*>(a), load<const char*>(b));
}
std::string ZSTRINGP_STR(const void* a) {
    return ZSTRING_STR(load<const char*>(a));
}
// Copies only the pointer, so the box shares the text with the original and ZSTRING_PTR_DELETE
// leaves that text alone.
void* ZSTRING_PTR_COPY(const void* a) {
    return box_of<const char*>(a);
}
void ZSTRING_PTR_DELETE(void* box) {
    std::free(box);
}

std::string PTR_STR(const void* a) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%" PRIXPTR, reinterpret_cast<uintptr_t>(load<void*>(a)));
    return buf;
}
void* ANY_PTR_COPY(const void* a) {
    return box_of<void*>(a);
}
void ANY_PTR_DELETE(void* box) {
    std::free(box);
}

// A new element is an empty integer vector, not a null handle, so array operations can be used on
// it straight away.
void INTEGER_VECTOR_CTOR(void* a) {
    array_t v = nullptr;
    array_new(&v, 0, 0, &type_tbl_integer);
    std::memcpy(a, &v, sizeof v);
}
void INTEGER_VECTOR_COPYCTOR(void* dest, const void* src) {
    array_t d = nullptr;
    array_t s = load<array_t>(src);
    // Works on a local copy of the handle: array_assign duplicates an ordinary vector, but takes
    // over a temporary one and nulls s.
    array_assign(&d, &s);
    std::memcpy(dest, &d, sizeof d);
    // A temporary source was taken over: its handle is null now.
    std::memcpy(const_cast<void*>(src), &s, sizeof s);
}
// Boxes the handle alone, so the box refers to the same vector as the source.
// INTEGER_VECTOR_DELETE accordingly frees the box and not the vector.
void* INTEGER_VECTOR_COPY(const void* a) {
    return box_of<array_t>(a);
}
void INTEGER_VECTOR_DELETE(void* box) {
    std::free(box);
}

void XYPAIR_COPYCONSTR_FUNC(void* dest, const void* src) {
    const XYPAIR& s = *static_cast<const XYPAIR*>(src);
    new (dest) XYPAIR(s.X, s.Y);
}
int XYPAIR_COMPARE_FUNC(const void* a, const void* b) {
    // Compares raw bytes, so the sign follows the layout in memory and not the numeric order of
    // the coordinates.
    return std::memcmp(a, b, sizeof(XYPAIR));
}
void* XYPAIR_COPY(const void* a) {
    return box_of<XYPAIR>(a);
}
void XYPAIR_DELETE(void* box) {
    std::free(box);
}

namespace {
// Pointers are compared whole (a 32-bit compare would call distinct pointers equal).
int any_ptr_compare(const void* a, const void* b) {
    const auto x = reinterpret_cast<intptr_t>(load<void*>(a));
    const auto y = reinterpret_cast<intptr_t>(load<void*>(b));
    return x < y ? -1 : (x > y ? 1 : 0);
}
void integer_vector_free(void* a) {
    array_free(static_cast<array_t*>(a));
}
int integer_vector_inequal(const void* a, const void* b) {
    return array_inequal(const_cast<array_t*>(static_cast<const array_t*>(a)),
                         const_cast<array_t*>(static_cast<const array_t*>(b)));
}
std::string integer_vector_str(const void* a) {
    return V_STR(const_cast<array_t*>(static_cast<const array_t*>(a)));
}
}  // namespace

// A std::string cannot be zeroed into existence or moved bytewise, so its table
// has a ctor and a relocate function.
const typetable type_tbl_integer = {sizeof(int32_t), PASS_BYVAL,   nullptr,        nullptr,
                                    nullptr,         INTEGER_COPY, INTEGER_DELETE, INTEGER_COMPARE,
                                    nullptr,         nullptr,      INTEGER_STR,    "integer"};
// Has separate entries for order and equality: array_sort uses the exact comparison, while
// array_find and array_equal prefer the tolerant one.
const typetable type_tbl_double = {sizeof(double), PASS_BYVAL,  nullptr,       nullptr,
                                   nullptr,        DOUBLE_COPY, DOUBLE_DELETE, DOUBLE_COMPARE,
                                   DOUBLE_INEQUAL, nullptr,     DOUBLE_STR,    "double"};
const typetable type_tbl_string = {sizeof(std::string),
                                   PASS_BYVAL,
                                   record_ctor<std::string>,
                                   STRING_COPYCTOR,
                                   STRING_DTOR,
                                   STRING_COPY,
                                   STRING_DELETE,
                                   STRING_COMPARE,
                                   nullptr,
                                   STRING_HASH,
                                   STRING_STR,
                                   "string",
                                   record_relocate<std::string>};
const typetable type_tbl_zstring_ptr = {
    sizeof(const char*), PASS_BYVAL,       nullptr, nullptr, nullptr,      ZSTRING_PTR_COPY,
    ZSTRING_PTR_DELETE,  ZSTRINGP_COMPARE, nullptr, nullptr, ZSTRINGP_STR, "zstring ptr"};
// Here the value is the characters themselves, so copying goes by the terminator and not by the
// element size of 1. std::free matches the malloc in ZSTRING_COPY.
const typetable type_tbl_zstring = {1,       PASS_BYVAL,   nullptr,     nullptr,
                                    nullptr, ZSTRING_COPY, std::free,   ZSTRING_COMPARE,
                                    nullptr, ZSTRING_HASH, ZSTRING_STR, "zstring"};
const typetable type_tbl_any_ptr = {sizeof(void*), PASS_BYVAL,   nullptr,        nullptr,
                                    nullptr,       ANY_PTR_COPY, ANY_PTR_DELETE, any_ptr_compare,
                                    nullptr,       nullptr,      PTR_STR,        "any ptr"};
// With no ordering entry, array_sort and the heap functions need an explicit compare for this
// type. Searching and equality work through integer_vector_inequal, which compares contents and
// not handles.
const typetable type_tbl_integer_vector = {sizeof(array_t),        PASS_BYVAL,
                                           INTEGER_VECTOR_CTOR,    INTEGER_VECTOR_COPYCTOR,
                                           integer_vector_free,    INTEGER_VECTOR_COPY,
                                           INTEGER_VECTOR_DELETE,  nullptr,
                                           integer_vector_inequal, nullptr,
                                           integer_vector_str,     "integer ptr"};
// There is no tostr entry, so V_STR prints each element as <XYPair>.
const typetable type_tbl_XYPair = {
    sizeof(XYPAIR), PASS_BYVAL,  nullptr,       XYPAIR_COPYCONSTR_FUNC,
    nullptr,        XYPAIR_COPY, XYPAIR_DELETE, XYPAIR_COMPARE_FUNC,
    nullptr,        nullptr,     nullptr,       "XYPair"};
