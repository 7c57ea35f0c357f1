// The hero stat, level and experience commands: a party hero's current,
// maximum and base stats, its level, experience and level MP, the game's stat
// caps, its elemental multipliers (scripts speak in whole percent), and an
// attack applied to a hero outside battle. Heroes are named by party slot.
// The level and experience rules themselves are the party's (game/bmodsubs)
// and the battle's; these bodies call them in the order the commands state.
// Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_herostats_commands();
