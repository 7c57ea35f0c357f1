/*
 * Fills slice_type_hooks by calling each type module's installer in turn: shapes, text and sprites
 * first, then map, grid, scroll and layout.
 */
#include "slices/slicetypes.h"

#include "slices/gridslice.h"
#include "slices/layoutslice.h"
#include "slices/mapslice.h"
#include "slices/scrollslices.h"
#include "slices/slicetypes_internal.h"

void SLICE_TYPES_INIT() {
    slicetypes::install_shape_slices();
    slicetypes::install_text_slice();
    slicetypes::install_sprite_slice();
    MAP_SLICE_INIT();
    GRID_SLICE_INIT();
    SCROLL_SLICES_INIT();
    LAYOUT_SLICE_INIT();
}
