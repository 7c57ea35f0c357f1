// What the slice type modules share: the type table that lets NewSliceOfType
// build a type's default data record, the wrong-type report of the type
// operations, and the address form their messages use.
#pragma once

#include <cstdint>
#include <new>
#include <string>

#include "foundation/errors.h"
#include "foundation/vector.h"
#include "slices/slices.h"

namespace slicetypes {

// A slice's address as an unsigned decimal number, as messages name slices.
inline std::string address_of(const Slice* sl) {
    return std::to_string(reinterpret_cast<uintptr_t>(sl));
}

// The table of a data record T that its default constructor initialises.
template <typename T>
const typetable* data_table(const char* name) {
    static const typetable table = {
        sizeof(T),
        PassConvention{},
        [](void* p) { new (p) T(); },
        nullptr,
        [](void* p) { static_cast<T*>(p)->~T(); },
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        nullptr,
        name,
    };
    return &table;
}

// Whether sl is of the type; if not, "Attempt to use <type name> slice
// <address> as <what>" at level 5 (what: "a rectangle", "text", ...).
inline bool is_type_or_report(Slice* sl, int32_t slicetype, const char* what) {
    if (sl->SliceType == slicetype) return true;
    REPORTERR("Attempt to use " + SLICETYPENAME(sl) + " slice " + address_of(sl) + " as " + what, 5);
    return false;
}

}  // namespace slicetypes

// ---- Shared by the container and map slice modules -----------------------------------
#include <algorithm>
#include <cmath>

#include "graphics/allmodex.h"

namespace slicetypes {

// Sums that scripts and saved trees can push past 32 bits, stored back.
inline int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(v));
}

inline int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// A double from floating-point arithmetic on stored values as an integer: NaN
// counts as 0, and what lies beyond 32 bits saturates.
inline int32_t double_to_int32(double d) {
    if (std::isnan(d)) return 0;
    if (d <= static_cast<double>(INT32_MIN)) return INT32_MIN;
    if (d >= static_cast<double>(INT32_MAX)) return INT32_MAX;
    return static_cast<int32_t>(d);
}

// The Frame of a video page, or null for a page that does not exist.
inline Frame* page_frame(int32_t page) {
    if (page < 0 || page >= static_cast<int32_t>(VPAGES.size())) return nullptr;
    return VPAGES[page];
}

// The constructor entry of slice_type_hooks for a type's NewXxxSlice.
template <class T, Slice* (*make)(Slice*, const T&)>
Slice* construct_from_defaults(Slice* parent, const void* defaults) {
    return make(parent, *static_cast<const T*>(defaults));
}

// A new plain slice under parent, of the type, holding its own copy of dat;
// null when memory runs out.
template <class T>
Slice* new_typed_slice(Slice* parent, const T& dat, int32_t slicetype) {
    Slice* sl = NewSlice(parent);
    if (!sl) return nullptr;
    T* own = new (std::nothrow) T(dat);
    if (!own) {
        DeleteSlice(sl);
        return nullptr;
    }
    sl->SliceType = slicetype;
    sl->SliceData = own;
    return sl;
}

// The Dispose hooks: the record is freed and SliceData left null.
template <class T>
void dispose(Slice* sl) {
    if (!sl) return;
    delete static_cast<T*>(sl->SliceData);
    sl->SliceData = nullptr;
}

// The type modules' part of SLICE_TYPES_INIT.
void install_shape_slices();
void install_text_slice();
void install_sprite_slice();

}  // namespace slicetypes
