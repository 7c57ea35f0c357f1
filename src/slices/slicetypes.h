// The slice types' entries of slice_type_hooks: each type module fills its
// own (constructor, default data record, and the reads placement makes of
// its data). Types without a module yet keep their empty entries.
#pragma once

// Fills the entries of the Rectangle, Sprite, Text, Ellipse and Line types,
// then the Map, Grid, Scroll, Select, Panel and Layout types'.
// SLICES_INIT calls it; running it again fills them again.
void SLICE_TYPES_INIT();
