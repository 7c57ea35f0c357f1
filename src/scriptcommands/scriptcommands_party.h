// The party and hero slot commands: adding, deleting, moving, locking and
// finding heroes, party slots and caterpillar ranks, and the hero picker and
// name entry. Heroes are named by hero id (a hero definition), party slot
// (0..40, 0..3 active) or caterpillar rank (0..3 over the occupied active
// slots). Main thread only.
#pragma once

// Puts the family's bodies into the command table.
void register_party_commands();
