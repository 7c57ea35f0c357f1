// The slice commands that treat slices as nodes of the tree: handles and
// lookup codes, the script layer, containers and the author's slice
// collections, parents, children and siblings, sorting, moving, cloning and
// freeing, and the three extra integers of a slice. Scripts may rearrange and
// free any slice that is not protected, except the few map mode holds
// (MAP_MODE_HELD_SLICES); no move or load may nest a slice more than
// SLICE_LOAD_MAX_DEPTH levels below its root, so drawing never runs out of
// stack. Main thread only.
#pragma once

#include <cstdint>

struct Slice;

// Puts the family's bodies into the command table.
void register_slicetree_commands();

// Whether sl (with its subtree) may become a child of newparent without any
// slice lying more than SLICE_LOAD_MAX_DEPTH levels below the root; else
// "<cmd>: slices may not be nested deeper than 1000 levels" at level 5. A
// newparent inside sl's subtree passes: the tree operation refuses that move.
bool NESTING_ALLOWED(Slice* sl, Slice* newparent);
// YES when sl is, or holds among its descendants, a slice map mode keeps a
// pointer to: a script may not delete it.
bool HOLDS_MAP_MODE_SLICE(Slice* sl);
