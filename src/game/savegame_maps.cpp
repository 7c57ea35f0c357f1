// The groups "maps" (the current map's NPC instances), "tags" and "onetime"
// (the two bit sets).
#include <algorithm>
#include <span>
#include <vector>

#include "game/game_udts.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "game/savegame_internal.h"
#include "gamedata/levels.h"
#include "gamedata/npcs.h"
#include "gamedata/tilemaps.h"
#include "storage/reloadext.h"

using RELOAD::NODE;
using namespace savegame;

namespace {

// "onetime" always stores this many flags.
constexpr int32_t ONETIME_COUNT = 16000;

// Flags 0..count - 1 of bits as count + 15 div 16 words, the bits past count cleared.
void write_flags(NODE* group, std::span<const int32_t> bits, int32_t count) {
    // The count goes out beside the bits because the word array alone shows only multiples of 16:
    // 17 flags and 32 flags both take two words.
    RELOAD::APPENDCHILDNODE(group, "count", count);
    const int32_t words = (count + 15) / 16;
    std::vector<int32_t> out(static_cast<size_t>(words), 0);
    // Each source word gives its low 16 bits only. Words past the end of bits stay 0 from the
    // initialisation, so a short source is padded with cleared flags.
    for (int32_t w = 0; w < words && w < static_cast<int32_t>(bits.size()); w++) out[w] = bits[w] & 0xFFFF;
    // For count 17 the last word is masked with (1 << 1) - 1 = 1, which keeps flag 16 alone. A
    // count divisible by 16 fills its last word and needs no mask.
    if (count % 16 != 0 && words > 0) out[words - 1] &= (1 << (count % 16)) - 1;
    RELOAD::EXT::SAVEBITSETARRAY(RELOAD::APPENDCHILDNODE(group, "data"), out.data(), words - 1);
}

// The stored flags, count held to 0..limit; what says which set it is in the warnings.
void read_flags(NODE* group, std::span<int32_t> bits, bool tags, int32_t limit, const char* routine,
                const std::string& what) {
    int64_t count = RELOAD::GETCHILDNODEINT(group, "count");
    if (count < 0) {
        warn(routine, "invalid saved " + what + " count " + std::to_string(count));
        count = 0;
    }
    if (count > limit) {
        warn(routine, "too many saved " + what + " " + std::to_string(limit) + " < " + std::to_string(count));
        count = limit;
    }
    // One word more than count / 16 covers a partial last word and keeps the vector from being
    // empty: count 20 gives words 0 and 1, count 0 gives word 0.
    std::vector<int32_t> words(static_cast<size_t>(count / 16 + 1), 0);
    RELOAD::EXT::LOADBITSETARRAY(RELOAD::GETCHILDBYNAME(group, "data"), words.data(),
                                 static_cast<int32_t>(count / 16));
    // Flags from count upwards are not touched, so after reading a shorter set they keep the
    // values they had before.
    for (int32_t n = 0; n < count; n++) {
        const int32_t bit = (words[n / 16] >> (n % 16)) & 1;
        if (tags) {
            SETTAG(n, bit);
        } else {
            SETTAG(bits, n, bit);
        }
    }
}

}  // namespace

// ---- "maps" --------------------------------------------------------------------------------

void GAMESTATE_MAPS_TO_RELOAD(NODE* root) {
    NODE* maps = RELOAD::SETCHILDNODE(root, "maps");
    // The map ID is the node's own value, and the reader matches on it before it looks at the
    // children.
    GAMESTATE_NPCS_TO_RELOAD(RELOAD::APPENDCHILDNODE(maps, "map", GAM.MAP.ID), GAM.MAP.ID);
}

// The map's own state restores its NPCs when the map is prepared after a
// load, so none are written.
void GAMESTATE_NPCS_TO_RELOAD(NODE* mapnode, int32_t) { RELOAD::APPENDCHILDNODE(mapnode, "npcs"); }

void GAMESTATE_MAPS_FROM_RELOAD(NODE* node) {
    static const char* const routine = "gamestate_maps_from_reload";
    bool found = false;
    read_children(node, routine, "node:/", {
        {"map", Need::optional, [&](NODE* map) {
            // Data for another map is passed over without a message here; found stays false and
            // the warning after the walk reports it.
            if (RELOAD::GETINTEGER(map) != GAM.MAP.ID) return;
            GAMESTATE_NPCS_FROM_RELOAD(RELOAD::GETCHILDBYNAME(map, "npcs"), GAM.MAP.ID);
            found = true;
        }},
    });
    if (!found) warn(routine, "couldn't find saved data for current map " + std::to_string(GAM.MAP.ID));
}

void GAMESTATE_NPCS_FROM_RELOAD(NODE* node, int32_t map) {
    static const char* const routine = "gamestate_npcs_from_reload";
    const XYPAIR offset = LOAD_MAP_POS_SAVE_OFFSET(map);
    // Runs before the walk, because a reset afterwards would undo the instances just loaded.
    CLEANNPCL(NPC);
    read_children(node, routine, "node:/", {
        {"npc", Need::optional, [offset](NODE* n) {
            const int64_t i = RELOAD::GETINTEGER(n);
            if (i < 0 || i >= MAX_NPC_INSTANCES) {
                warn(routine, "invalid npc instance " + std::to_string(i));
                return;
            }
            LOAD_NPC_INSTANCE(n, NPC[i], offset);
        }},
    });
}

// ---- "tags" and "onetime" ------------------------------------------------------------------

void GAMESTATE_TAGS_TO_RELOAD(NODE* root) {
    // MAX_TAG() is the highest tag number and flags count from 0, hence the + 1;
    // GAMESTATE_TAGS_FROM_RELOAD uses the same figure as its limit.
    write_flags(RELOAD::SETCHILDNODE(root, "tags"), TAG, MAX_TAG() + 1);
}

void GAMESTATE_TAGS_FROM_RELOAD(NODE* node) {
    read_flags(node, TAG, true, MAX_TAG() + 1, "gamestate_tags_from_reload", "tags");
}

void GAMESTATE_ONETIME_TO_RELOAD(NODE* root) {
    write_flags(RELOAD::SETCHILDNODE(root, "onetime"), ONETIME, ONETIME_COUNT);
}

void GAMESTATE_ONETIME_FROM_RELOAD(NODE* node) {
    read_flags(node, ONETIME, false, ONETIME_COUNT, "gamestate_onetime_from_reload", "onetime tags");
}
