// What the slice command families share: the handle check that hands back
// the slice, where new slices go, the truth values and the 32-bit wrap of
// positions summed in 64 bits. Only the scriptcommands_slice* modules
// include it. Main thread only.
#pragma once

#include <cstdint>

#include "game/game_slices.h"
#include "scriptcommands/scriptcommands_slicehandles.h"
#include "slices/slices.h"

namespace slicecmd {

// The slice of a handle that passed VALID_PLOTSLICE at errlev, or null after
// its report.
inline Slice* plotslice(int32_t handle, int32_t errlev = 5) {
    return VALID_PLOTSLICE(handle, errlev) ? PLOTSLICES[handle] : nullptr;
}

// A new slice of that type as the script layer's last child, lookup code 0;
// null while no game tree exists (nothing to hold the slice).
inline Slice* new_script_slice(int32_t slicetype) {
    return SLICETABLE.SCRIPTSPRITE ? NewSliceOfType(slicetype, SLICETABLE.SCRIPTSPRITE, 0) : nullptr;
}

inline int32_t truth(bool b) {
    return b ? 1 : 0;
}
inline int32_t flag(int32_t script_value) {
    return script_value != 0 ? YES : NO;
}

// Positions and sizes are summed in 64 bits and stored with 32-bit wrap.
inline int32_t wrap32(int64_t v) {
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(v)));
}

}  // namespace slicecmd
