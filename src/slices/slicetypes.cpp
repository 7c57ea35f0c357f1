#include "slices/slicetypes.h"

#include "slices/slicetypes_internal.h"

void SLICE_TYPES_INIT() {
    slicetypes::install_shape_slices();
    slicetypes::install_text_slice();
    slicetypes::install_sprite_slice();
}
