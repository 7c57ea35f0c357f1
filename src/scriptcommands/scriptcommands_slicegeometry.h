// The slice commands of place and size: a slice's position relative to its
// parent, its size, alignment and anchor, the position of any edge, its
// position on the screen, padding, filling the parent, visibility, clipping,
// and clamping one slice inside another. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_slicegeometry_commands();
