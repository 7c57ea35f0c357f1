// The camera, screen and palette commands: steering the map camera (its mode
// in genCameraMode, the arguments in the four words after it, which the
// camera update reads each tick), the script backdrop, fades, the game's
// screen size, screenshots, the master palette on the scripts' 0-63 scale
// and as packed 32-bit colours, and how far a rectangle moves against the
// map's walls. Palette changes reach the screen only when updatepalette or a
// fade sends MASTER. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_screen_commands();
