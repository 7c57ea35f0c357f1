// The sprite slice commands: making sprite slices of the game's sprite sets
// and re-pointing them, palettes, frames, flips and transparency, copying and
// freeing them, and dissolves (and waiting for one). The picture itself is
// the sprite slice's to load and draw. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_spriteslice_commands();
