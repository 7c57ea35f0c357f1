// The spell and equipment commands: a party hero's four spell lists of 24
// slots (values attack + 1, 0 empty), the spells the last level-based
// learning marked, and the equipment slots, which scripts number 1 to 5
// (1 the weapon) with the default weapon that comes back to an emptied
// weapon slot. Heroes are named by party slot. Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_spellsequip_commands();
