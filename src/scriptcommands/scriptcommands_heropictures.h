// The hero picture, palette and hand-position commands: the battle sprite
// (type 0), walkabout (1) and portrait (2) a party hero shows, each with its
// palette (-1 the sprite set's default), put back to the hero definition's on
// request, and the weapon's hand point in the two attack frames, which a
// script's override keeps from the definition. A walkabout change to an
// active hero shows on the map at once. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_heropictures_commands();
