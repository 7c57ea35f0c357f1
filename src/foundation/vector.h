// Typed vectors: one heap block holding a hidden header and the elements, reached
// through a handle that points at element 0. What an element is (size, how it is
// built, copied, destroyed, compared, hashed and printed) is described once per
// type by a typetable, and every operation works through it.
//
// Ownership: whoever holds the handle owns the vector and frees it with
// array_free. A function that builds a vector only to return it marks it with
// array_temp; receivers that copy (array_assign, array_extend) then take its
// block over instead of copying it and null the source handle.
//
// Elements move bytewise (reallocation, insert, delete, heap moves, reverse),
// except for types whose table has a `relocate` function (std::string elements
// keep a pointer into themselves, so they are moved through it).
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <type_traits>
#include <utility>

#include "foundation/array.h"
#include "foundation/common.h"
#include "foundation/numbers.h"

using array_t = void*;

enum PassConvention : int32_t { PASS_BYVAL = 0, PASS_BYREF = 1, PASS_ZSTRING = 2 };

// Every element argument is a pointer to the element.
using FnCtor = void (*)(void* elem);                       // default element in raw memory
using FnCopyCtor = void (*)(void* dest, const void* src);  // copy into raw memory
using FnDtor = void (*)(void* elem);                       // destroy in place
using FnCopy = void* (*)(const void* elem);                // a new box holding a copy
using FnDelete = void (*)(void* box);                      // free a box; null is ignored
using FnCompare = int (*)(const void* a, const void* b);   // <0, 0, >0
using FnHash = uint32_t (*)(const void* elem);
using FnStr = std::string (*)(const void* elem);
// Moves an element into raw memory; the source is raw memory afterwards.
using FnRelocate = void (*)(void* dest, void* src);

// A field that is absent holds null. `delete_` is the table's delete function
// (the plain name is a keyword).
struct typetable {
    uint32_t element_len;  // bytes per element, > 0
    PassConvention passtype;
    FnCtor ctor;          // absent: bytes zeroed
    FnCopyCtor copyctor;  // absent: bytewise copy
    FnDtor dtor;          // absent: nothing
    FnCopy copy;
    FnDelete delete_;
    FnCompare comp;
    FnCompare inequal;  // when present, used for equality instead of comp
    FnHash hash;
    FnStr tostr;
    const char* name;
    FnRelocate relocate = nullptr;  // absent: bytewise move
};

// The hidden header in front of element 0.
struct array_header {
    const typetable* typetbl;
    uint32_t len_temp;  // low 31 bits: length; top bit: temporary
    int32_t allocated;  // capacity in elements
};

// ---- Built-in tables ----------------------------------------------------------
extern const typetable type_tbl_integer;         // int32_t
extern const typetable type_tbl_double;          // double
extern const typetable type_tbl_string;          // std::string
extern const typetable type_tbl_zstring_ptr;     // const char*
extern const typetable type_tbl_zstring;         // zero-terminated text by address; element_len 1
extern const typetable type_tbl_any_ptr;         // void*
extern const typetable type_tbl_integer_vector;  // int32_t* (an integer vector handle)
extern const typetable type_tbl_XYPair;          // XYPAIR

// Element functions of the built-in tables.
int INTEGER_COMPARE(const void* a, const void* b);
std::string INTEGER_STR(const void* a);
void* INTEGER_COPY(const void* a);
void INTEGER_DELETE(void* box);
int DOUBLE_COMPARE(const void* a, const void* b);
int DOUBLE_INEQUAL(const void* a, const void* b);
std::string DOUBLE_STR(const void* a);
void* DOUBLE_COPY(const void* a);
void DOUBLE_DELETE(void* box);
// Empty strings sort first; bytes compare unsigned and a zero byte ends the comparison.
int STRING_COMPARE(const void* a, const void* b);
uint32_t STRING_HASH(const void* a);
std::string STRING_STR(const void* a);
void STRING_COPYCTOR(void* dest, const void* src);
void STRING_DTOR(void* a);
void* STRING_COPY(const void* a);  // a new std::string
void STRING_DELETE(void* box);
int ZSTRING_COMPARE(const void* a, const void* b);
uint32_t ZSTRING_HASH(const void* a);
std::string ZSTRING_STR(const void* a);
void* ZSTRING_COPY(const void* a);  // malloc'd copy, freed with free
int ZSTRINGP_COMPARE(const void* a, const void* b);
std::string ZSTRINGP_STR(const void* a);
void* ZSTRING_PTR_COPY(const void* a);
void ZSTRING_PTR_DELETE(void* box);
std::string PTR_STR(const void* a);
void* ANY_PTR_COPY(const void* a);
void ANY_PTR_DELETE(void* box);
void INTEGER_VECTOR_CTOR(void* a);
void INTEGER_VECTOR_COPYCTOR(void* dest, const void* src);
void* INTEGER_VECTOR_COPY(const void* a);
void INTEGER_VECTOR_DELETE(void* box);
void XYPAIR_COPYCONSTR_FUNC(void* dest, const void* src);
int XYPAIR_COMPARE_FUNC(const void* a, const void* b);
void* XYPAIR_COPY(const void* a);
void XYPAIR_DELETE(void* box);

// ---- Operations ---------------------------------------------------------------
// Read-only operations take the handle; changing ones take its address and
// store the (possibly moved) handle back. A null handle reads as empty; changing
// it is reported at errFatalBug.

// Frees what *vec held, then makes len default elements with capacity len + reserve.
void array_new(array_t* vec, int32_t len, int32_t reserve, const typetable* tbl);
void array_free(array_t* vec);
// The element may lie inside the same vector.
array_t array_append(array_t* vec, const void* value);
// Appends copies of src's elements; a temporary src is taken over instead.
array_t array_extend(array_t* dest, array_t* src);
// Moves src's elements onto dest and frees src (handle nulled).
array_t array_extend_d(array_t* dest, array_t* src);
// Frees dest; then takes a temporary src over or copies it (capacity = length).
void array_assign(array_t* dest, array_t* src);
// Frees dest; then always takes src over.
void array_assign_d(array_t* dest, array_t* src);
void array_resize(array_t* vec, int32_t len);
// The address of the first new element.
void* array_expand(array_t* vec, int32_t amount = 1);
void array_shrink(array_t* vec, int32_t amount = 1);
// Inline so that a loop asking it in its test reads the header once.
inline int32_t array_length(array_t vec) {
    return vec ? static_cast<int32_t>(static_cast<const array_header*>(vec)[-1].len_temp &
                                      0x7FFFFFFFu)
               : 0;
}
// Null (after a report) when n is out of range.
void* array_index(array_t vec, int32_t n);
void* array_end(array_t vec);
const typetable* array_type(array_t vec);
array_t array_temp(array_t vec);
int32_t array_is_temp(array_t vec);  // YES or NO
array_t array_sort(array_t vec, FnCompare compare = nullptr);
int32_t array_equal(array_t* a, array_t* b);    // YES or NO
int32_t array_inequal(array_t* a, array_t* b);  // YES or NO
int32_t array_find(array_t vec, const void* value);
array_t array_insert(array_t* vec, int32_t pos, const void* value);
// Removes [from, to).
array_t array_delete_slice(array_t* vec, int32_t from, int32_t to);
int32_t array_remove(array_t* vec, const void* value);
array_t array_reverse(array_t* vec);
// A binary min-heap in the vector; compare null means the table's comp.
int32_t array_heappush(array_t* vec, const void* value, FnCompare compare = nullptr);
// Destroys element 0 (read it first) and restores the heap.
void array_heappop(array_t* vec, FnCompare compare = nullptr);
// "[a, b, c]"; "" for a null handle.
std::string V_STR(array_t* vec);
int32_t INTVEC_SUM(array_t vec);

void ARRAY_TO_VECTOR(array_t* vec, const IntArray& arr);
void ARRAY_TO_VECTOR(array_t* vec, const StrArray& arr);
void VECTOR_TO_ARRAY(IntArray& arr, array_t vec);
void VECTOR_TO_ARRAY(StrArray& arr, array_t vec);

// The 32-bit string hash.
uint32_t stringhash(const void* data, int32_t len);
inline uint32_t stringhash(const std::string& s) {
    return stringhash(s.data(), static_cast<int32_t>(s.size()));
}

// ---- Element functions for C++ record types ---------------------------------------
// A table for a record that is not plain bytes (it holds a std::string, say)
// takes these, so that its elements are built, copied, destroyed and moved as
// C++ objects: {sizeof(T), PASS_BYVAL, record_ctor<T>, record_copyctor<T>,
// record_dtor<T>, ..., "name", record_relocate<T>}.
template <class T>
void record_ctor(void* at) {
    new (at) T();
}
template <class T>
void record_copyctor(void* dest, const void* src) {
    new (dest) T(*static_cast<const T*>(src));
}
template <class T>
void record_dtor(void* at) {
    static_cast<T*>(at)->~T();
}
template <class T>
void record_relocate(void* dest, void* src) {
    T* from = static_cast<T*>(src);
    new (dest) T(std::move(*from));
    from->~T();
}

// ---- Typed forms ----------------------------------------------------------------
// The table of an element type, for the typed wrappers below.
template <class T>
struct vector_type_table;
template <>
struct vector_type_table<int32_t> {
    static const typetable* get() { return &type_tbl_integer; }
};
template <>
struct vector_type_table<double> {
    static const typetable* get() { return &type_tbl_double; }
};
template <>
struct vector_type_table<std::string> {
    static const typetable* get() { return &type_tbl_string; }
};
template <>
struct vector_type_table<const char*> {
    static const typetable* get() { return &type_tbl_zstring_ptr; }
};
template <>
struct vector_type_table<void*> {
    static const typetable* get() { return &type_tbl_any_ptr; }
};
template <>
struct vector_type_table<int32_t*> {
    static const typetable* get() { return &type_tbl_integer_vector; }
};
template <>
struct vector_type_table<XYPAIR> {
    static const typetable* get() { return &type_tbl_XYPair; }
};

// Typed handles (T* pointing at element 0) pass through these.
template <class T>
void V_NEW(T*& vec, int32_t len = 0, int32_t reserve = 0) {
    array_t h = vec;
    array_new(&h, len, reserve, vector_type_table<T>::get());
    vec = static_cast<T*>(h);
}
template <class T>
void v_free(T*& vec) {
    array_t h = vec;
    array_free(&h);
    vec = nullptr;
}

namespace vector_detail {
// Element types whose built-in table copies bytewise: appending them when there
// is room needs no call.
template <class T>
constexpr bool bytewise_table = std::is_same_v<T, int32_t> || std::is_same_v<T, double> ||
                                std::is_same_v<T, void*> || std::is_same_v<T, const char*>;

// What the growing path leaves: the handle (null when it was null) and its
// length word as the growth left it (unchanged when the growth failed).
struct appended {
    void* vec;
    uint32_t word;
};

// The growing path of v_append, out of line so that the caller's loop keeps
// only the room test and two stores. The handle comes and goes by value, so
// that a caller's own handle variable never has its address taken. The value
// comes by copy: it may be an element of the vector, which the growth moves.
template <class T>
[[gnu::noinline]] appended append_grow(T* vec, T value) {
    array_t h = vec;
    array_append(&h, &value);
    return {h, h ? (static_cast<array_header*>(h) - 1)->len_temp : 0u};
}

// Stands in for the header of a null handle: capacity 0, so the room test
// sends the append to the growing path, which reports it. The growing path
// writes its word (0) back here, so each thread has its own.
extern constinit thread_local array_header null_header;

// The handle's header, or the stand-in for a null handle, computed without a
// branch: where v_append reads the length word and where it writes it back,
// the compiler then sees one address on every path, and keeps the word in a
// register across the caller's loop instead of reading back each time the
// word the previous append stored.
inline array_header* header_or_stand_in(const void* vec) {
    const uintptr_t at = reinterpret_cast<uintptr_t>(vec);
    const uintptr_t stand_in = reinterpret_cast<uintptr_t>(&null_header + 1);
    return reinterpret_cast<array_header*>(at - sizeof(array_header) +
                                           (stand_in & (0 - static_cast<uintptr_t>(at == 0))));
}
inline const array_header* header_of(const void* vec) {
    return static_cast<const array_header*>(vec) - 1;
}
}  // namespace vector_detail

// The length word is read once, at the header or its stand-in, and written
// back once on each path, from the value read or from what the growing path
// left: the element store cannot reach the header.
// The room test asks for a non-null handle first, although the stand-in's
// capacity alone would send a null one to the growing path: past that test
// the compiler knows the handle is real, reads capacity and table at plain
// offsets from it and drops the stand-in's choice from the write, so a
// caller's loop of appends holds only the three tests, the two stores and its
// own count. Without it the choice is recomputed at every append.
// A temporary vector's word (top bit set) is never below the capacity, so it
// takes the growing path, which keeps the bit; the room test needs no mask.
template <class T>
T* v_append(T*& vec, const T& value) {
    if constexpr (vector_detail::bytewise_table<T>) {
        T* v = vec;
        const uint32_t len = vector_detail::header_or_stand_in(v)->len_temp;
        if (v != nullptr && len < static_cast<uint32_t>(vector_detail::header_of(v)->allocated) &&
            vector_detail::header_of(v)->typetbl == vector_type_table<T>::get()) [[likely]] {
            v[len] = value;
            // Written as the read was: through the plain header the compiler
            // no longer matches the write with the next append's read.
            vector_detail::header_or_stand_in(v)->len_temp = len + 1;
            return v;
        }
        const vector_detail::appended grown = vector_detail::append_grow(v, value);
        v = static_cast<T*>(grown.vec);
        vec = v;
        vector_detail::header_or_stand_in(v)->len_temp = grown.word;
        return v;
    } else {
        array_t h = vec;
        array_append(&h, &value);
        vec = static_cast<T*>(h);
        return vec;
    }
}
template <class T>
void v_resize(T*& vec, int32_t len) {
    array_t h = vec;
    array_resize(&h, len);
    vec = static_cast<T*>(h);
}
template <class T>
int32_t v_heappush(T*& vec, const T& value, FnCompare compare = nullptr) {
    array_t h = vec;
    const int32_t at = array_heappush(&h, &value, compare);
    vec = static_cast<T*>(h);
    return at;
}
template <class T>
void v_heappop(T*& vec, FnCompare compare = nullptr) {
    array_t h = vec;
    array_heappop(&h, compare);
    vec = static_cast<T*>(h);
}
template <class T>
void v_assign(T*& dest, T*& src) {
    array_t d = dest, s = src;
    array_assign(&d, &s);
    dest = static_cast<T*>(d);
    src = static_cast<T*>(s);
}
template <class T>
std::string v_str(T* vec) {
    array_t h = vec;
    return V_STR(&h);
}
