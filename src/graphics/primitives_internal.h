// What the primitives, fonts and text share privately.
#pragma once

#include <string>

#include "foundation/errors.h"
#include "foundation/numbers.h"

// Reports through the installable hook of _throw_error, as the rest of the graphics core does.
inline void gfx_report(ErrorLevel lvl, const std::string& msg) { _throw_error(lvl, nullptr, 0, "%s", msg.c_str()); }

// True when a relative-position code needs the object's size (anything but a plain left/top position).
inline bool relpos_needs_size(int32_t code) {
    int32_t offset, align, anchor, show;
    RELPOS_DECODE(code, offset, align, anchor, show);
    return align != 0 || anchor != 0 || show != 1;
}
