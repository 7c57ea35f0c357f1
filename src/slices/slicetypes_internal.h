// What the container, map and class slice modules share: the wrong-type
// report, the page a hook draws on, and the 64-bit to 32-bit conversions of
// sums that scripts and saved trees can push past 32 bits.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include <new>

#include "foundation/errors.h"
#include "foundation/vector.h"
#include "graphics/allmodex.h"
#include "slices/slices.h"

namespace slicetypes {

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

// The check of every change operation: a slice of another type is reported at
// level 5 ("Attempt to use Text slice 1234 as a grid") and false comes back.
inline bool is_type_or_report(Slice* sl, int32_t slicetype, const char* as_kind) {
    if (sl->SliceType == slicetype) return true;
    REPORTERR("Attempt to use " + SLICETYPENAME(sl) + " slice " +
                  std::to_string(reinterpret_cast<uintptr_t>(sl)) + " as " + as_kind,
              5);
    return false;
}

// ---- A type's data record ----------------------------------------------------------

// The table slice_type_hooks holds for a record type: NewSliceOfType builds
// the defaults with T's default constructor.
template <class T>
constexpr typetable data_table(const char* name) {
    return {sizeof(T),      PASS_BYVAL, record_ctor<T>, record_copyctor<T>,
            record_dtor<T>, nullptr,    nullptr,        nullptr,
            nullptr,        nullptr,    nullptr,        name};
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

}  // namespace slicetypes
