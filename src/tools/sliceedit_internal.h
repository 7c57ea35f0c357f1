// What the slice editor's modules share: the keys they read and the export
// of the main loop's F2.
#pragma once

#include <cstdint>

#include "backends/input.h"

struct Slice;
struct SLICEEDITSTATE;

namespace sliceedit {

// Function keys the input layer's table does not name.
constexpr int32_t scF2 = 60;
constexpr int32_t scF5 = 63;
constexpr int32_t scF6 = 64;
constexpr int32_t scF7 = 65;

// Newly pressed or repeating this tick; down this tick.
inline bool pressed(int32_t key) { return KEYVAL(key) > 1; }
inline bool held(int32_t key) { return KEYVAL(key) > 0; }

// F2: with ctrl over COLLECTION_FILE (after a question), else into a new
// ".slice" file named by the user. A file that cannot be written is reported.
void export_collection(SLICEEDITSTATE& ses, Slice* edslice, bool ctrl);

}  // namespace sliceedit
