// The slice commands of motion and hit tests: a velocity for some ticks or a
// glide to a target (which exclude each other), stopping and waiting for a
// slice, moving one over the map against its walls, the camera following a
// slice, and which slices lie under a point or overlap another. The per-tick
// motion is the slices' AdvanceSlice; the wait's end test is
// PROCESS_WAIT_CONDITIONS'. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_slicemotion_commands();
