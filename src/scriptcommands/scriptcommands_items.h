// The item, money, random-battle and cure commands: giving and taking items
// and money, single inventory slots, using an item outside battle as the item
// screen does, attacks applied to a hero outside battle, switching random
// battles and the party's death script. Money sums are taken in 64 bits and
// held to the 32-bit range, so no amount a script passes wraps GOLD.
// Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_items_commands();
