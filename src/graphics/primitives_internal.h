// Relative-position codes as the primitives and the text code resolve them.
// A private copy until the foundation's geometry module lands; then these
// become thin calls to RELPOS_DECODE and RELATIVE_POS.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "foundation/errors.h"

namespace gfxpos {

struct RelPos {
    int32_t offset, align, anchor, show;
};

inline RelPos decode(int32_t code) {
    const int64_t c = (int64_t)code + 50000;
    const int64_t h = c / 10100000;
    const int64_t l = c % 10100000 - 50000;
    if (h < 0 || h > 26 || l > 50000 || l < -50000) return {code, 0, 0, 1};
    return {(int32_t)l, (int32_t)((h % 9) / 3), (int32_t)(h % 3), h < 9 ? 1 : h < 18 ? 0 : 2};
}

// True when the code needs the object's size (not a plain left/top position).
inline bool needs_size(int32_t code) {
    const RelPos p = decode(code);
    return p.align != 0 || p.anchor != 0 || p.show != 1;
}

inline int32_t resolve(int32_t code, int32_t page, int32_t object) {
    const RelPos p = decode(code);
    int64_t off = p.offset;
    if (p.align == 1) off += page / 2;
    if (p.align == 2) off += page;
    if (p.anchor == 1) off -= object / 2;
    if (p.anchor == 2) off -= object;
    const int64_t room = (int64_t)page - object;
    if (p.show == 2) off = std::min<int64_t>(std::max<int64_t>(off, 0), room);
    if (p.show == 0) off = std::max<int64_t>(std::min<int64_t>(off, room), 0);
    return (int32_t)std::clamp<int64_t>(off, INT32_MIN, INT32_MAX);
}

}  // namespace gfxpos

// Reports through the installable hook of _throw_error, as the rest of the graphics core does.
inline void gfx_report(ErrorLevel lvl, const std::string& msg) { _throw_error(lvl, nullptr, 0, "%s", msg.c_str()); }
