// NPC references resolved to instances and definitions.
#include "scriptcommands/scriptcommands_npcrefs.h"

#include <cstdlib>
#include <string>

#include "game/game_udts.h"
#include "gamedata/scripterr.h"
#include "script/scripterrors.h"

namespace {

// Turns the one integer a script uses for an NPC into an instance slot or a definition number.
// Negative references map straight to slot -seekid - 1, while references of 0 and up are scanned
// for among the enabled instances. GETNPCREF answers -1 silently; the two validating functions
// report through SCRIPTERR first. An instance stores its definition as ID = definition + 1,
// negated while disabled and 0 while the slot is free.
int32_t last_definition() {
    return static_cast<int32_t>(NPCS.size()) - 1;
}

// The slot at which the copynum-th enabled instance of definition id stands, or -1.
int32_t enabled_instance(int32_t id, int32_t copynum) {
    int32_t found = 0;
    for (int32_t slot = 0; slot < MAX_NPC_INSTANCES; slot++) {
        // Definition 4 matches only ID 5; a disabled copy holds -5, which gives -6 here and is
        // passed over.
        if (NPC[slot].ID - 1 != id) continue;
        if (found == copynum) return slot;
        found++;
    }
    return -1;
}

void report(const std::string& what, int32_t errlvl) {
    SCRIPTERR(CURRENT_COMMAND_NAME() + what, errlvl);
}

}  // namespace

int32_t GETNPCREF(int32_t seekid, int32_t copynum) {
    if (seekid >= -MAX_NPC_INSTANCES && seekid <= -1) return -seekid - 1;
    if (seekid >= 0 && seekid <= last_definition()) return enabled_instance(seekid, copynum);
    return -1;
}

int32_t GET_VALID_NPC(int32_t seekid, int32_t errlvl) {
    if (seekid < 0) {
        // Widened before negating, since INT32_MIN has no positive 32-bit counterpart; it becomes
        // 2147483647 and fails the range test.
        const int64_t slot = -static_cast<int64_t>(seekid) - 1;
        // The range test has to come first, as it keeps the read of NPC[slot] inside the array.
        if (slot >= MAX_NPC_INSTANCES || NPC[slot].ID == 0) {
            report(": invalid npc reference " + std::to_string(seekid) + " (maybe the NPC was deleted?)", errlvl);
            return -1;
        }
        return static_cast<int32_t>(slot);
    }
    const int32_t slot = enabled_instance(seekid, 0);
    if (slot == -1)
        report(": invalid npc reference; no NPCs of ID " + std::to_string(seekid) + " exist", errlvl);
    return slot;
}

int32_t GET_VALID_NPC_ID(int32_t seekid, int32_t errlvl) {
    if (seekid >= 0) {
        if (seekid > last_definition()) {
            report(": invalid NPC ID " + std::to_string(seekid), errlvl);
            return -1;
        }
        return seekid;
    }
    const int64_t slot = -static_cast<int64_t>(seekid) - 1;
    if (slot >= MAX_NPC_INSTANCES) {
        report(": invalid NPC reference " + std::to_string(seekid), errlvl);
        return -1;
    }
    const int32_t id = NPC[slot].ID;
    if (id == 0) {
        report(": invalid NPC reference " + std::to_string(seekid) + " (maybe the NPC was deleted?)", errlvl);
        return -1;
    }
    // The absolute value lets a disabled instance answer as well: ID 5 and ID -5 both give
    // definition 4.
    const int64_t definition = std::abs(static_cast<int64_t>(id)) - 1;
    if (definition > last_definition()) {
        report(": NPC reference " + std::to_string(seekid) + " is for a disabled NPC with invalid ID " +
                   std::to_string(id) + " (the map must be incompletely loaded)",
               errlvl);
        return -1;
    }
    return static_cast<int32_t>(definition);
}
