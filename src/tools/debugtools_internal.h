// Shared by the debug tools' modules: the key tests of their loops.
#pragma once

#include <cstdint>

#include "backends/input.h"

namespace debugtools {

// Newly pressed or repeating this tick.
inline bool pressed(int32_t key) { return KEYVAL(key) > 1; }
inline bool held(int32_t key) { return KEYVAL(key) > 0; }

constexpr int32_t TILE = 20;  // pixels of a map tile

}  // namespace debugtools
