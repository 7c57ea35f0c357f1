// What the graphics core asks of game data: the open game's folders, the
// sprite-set documents, default palettes and the UI colours. The main program
// (and tests of the floors above) call this once at start-up.
#pragma once

// Fills spriteload_hooks, spriteset_hooks, palette16_hooks, the primitives'
// UI colour, the pages' background colour and the game's display name.
void install_gamedata_gfx_hooks();
