// What the tests read of the list of lookup codes: its rows, as the list
// shows them before any name is typed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SIMPLEMENUITEM;
struct SLICEEDITSTATE;

namespace sliceedit {

// A new vector (the caller frees it with v_free) of the rows offered to a
// slice of type slicekind: each row's caption, its code in DAT, and
// unselectable headings (DAT 0). userdef_start is the row of the heading
// above the author's codes.
SIMPLEMENUITEM* lookup_code_rows(const SLICEEDITSTATE& ses, const std::vector<std::string>& slicelookup,
                                 int32_t slicekind, int32_t& userdef_start);

}  // namespace sliceedit
