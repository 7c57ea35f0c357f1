// NPC references: the one integer by which a script names an NPC of the
// current map. -1 to -300 name the instance slots 0 to 299 (-1 is slot 0);
// 0 and up name an NPC definition, standing for its enabled instances (the
// first, unless a copy number says otherwise). Main thread only.
#pragma once

#include <cstdint>

// The instance slot, or -1; never reports. A handle gives its slot whether or
// not it is in use; a definition gives its copynum-th enabled instance.
int32_t GETNPCREF(int32_t seekid, int32_t copynum);
// The instance slot, or -1 after a report at errlvl: a handle must name a slot
// in use (a disabled NPC counts), a definition an enabled instance.
int32_t GET_VALID_NPC(int32_t seekid, int32_t errlvl = 5);
// The definition number, or -1 after a report at errlvl: a definition must
// exist on the map; a handle gives its instance's definition, disabled or not.
int32_t GET_VALID_NPC_ID(int32_t seekid, int32_t errlvl = 4);
