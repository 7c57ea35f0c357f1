// The NPC reference, creation and property commands: finding the current
// map's NPC instances and handing out references to them (-1 - instance),
// creating, re-typing and destroying instances, the map's NPC definitions as
// the visit changes them, per-instance data and flags, and the suspension of
// NPC movement, obstruction and NPC walls. Main thread only.
#pragma once

#include <cstdint>

// A script's reference to instance slot i: -(i + 1).
constexpr int32_t NPC_HANDLE(int32_t instance) {
    return -instance - 1;
}

// Puts the family's bodies into the command table.
void register_npcs_commands();
