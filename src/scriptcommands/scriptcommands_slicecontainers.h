// The slice commands of the four types that arrange their children: grids,
// select slices (one child shown by index), scroll slices and panels (two
// children sharing the length by a percentage plus pixels). Each setter
// changes one field and keeps the rest. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_containerslice_commands();
