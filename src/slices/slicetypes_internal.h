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

// The type modules' part of SLICE_TYPES_INIT.
void install_shape_slices();
void install_text_slice();
void install_sprite_slice();

}  // namespace slicetypes
