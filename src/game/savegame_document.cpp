// The save document's frame (root, version, engine record, the groups in
// writer order) and its first group, "state": map, caterpillar, camera,
// money, play time, status marks and caps.
#include <algorithm>

#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game_udts.h"
#include "game/savegame.h"
#include "game/savegame_internal.h"
#include "game/walkabouts.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/repair.h"
#include "gamedata/tilemaps.h"
#include "gamedata/uiseams.h"

using RELOAD::NODE;
using namespace savegame;

namespace {

// Map offsets are counted in tiles and hero positions in finer units, 20 to a tile, so writer and
// reader both multiply an offset by this before applying it.
constexpr int32_t TILE = 20;
// A save without "level_cap" gets the usual highest level.
constexpr int32_t DEFAULT_LEVEL_CAP = 99;

// The gen words a node of "state" travels in, in writer order.
struct GenNode {
    const char* name;
    int32_t word;
};
// The writer loops over these tables, but the reader spells out the same names and words again in
// its rules. A node added or renamed here must be changed there too, or it is saved and then
// warned about as unknown on loading.
constexpr GenNode CAMERA_WORDS[] = {{"mode", genCameraMode}, {"arg1", genCameraArg1}, {"arg2", genCameraArg2},
                                    {"arg3", genCameraArg3}, {"arg4", genCameraArg4}};
constexpr GenNode PLAYTIME_WORDS[] = {{"days", genDays}, {"hours", genHours}, {"minutes", genMinutes},
                                      {"seconds", genSeconds}};
constexpr GenNode STATUS_WORDS[] = {{"poison", genPoisonIcon}, {"stun", genStunIcon}, {"mute", genMuteIcon},
                                    {"regen", genRegenIcon}};

// A missing defaulted child still gets here, with no node, so the word is overwritten rather than
// kept. A rule that wants to keep the old value has to test the node first, as "regen" does.
void gen_from(NODE* node, int32_t word) { GEN[word] = int_of(node); }

// Positions are stored relative to the map's offset, and this adds back the offset of the map
// being loaded. With offset.X = 3, a hero at x 500 is saved as 500 - 60 = 440 and read as 440 + 60
// = 500. A rank without a "hero" node keeps the position it has.
void read_caterpillar(NODE* cat, XYPAIR offset) {
    static const char* const routine = "gamestate_state_from_reload";
    read_children(cat, routine, "_ch1://", {
        {"hero", Need::optional, [offset](NODE* hero) {
            // The rank is checked at its full 64 bits before it is narrowed; 4294967296 would
            // otherwise become 0 and move the hero of rank 0.
            const int64_t rank = RELOAD::GETINTEGER(hero);
            if (rank < 0 || rank > 3) {
                warn(routine, "invalid caterpillar hero index " + std::to_string(rank));
                return;
            }
            const int32_t r = static_cast<int32_t>(rank);
            read_children(hero, routine, "n:/", {
                // Wrapping gives back exactly what the writer's 64-bit difference stored.
                {"x", Need::defaulted, [&](NODE* n) { HEROX(r) = wrap_add(int_of(n), offset.X * TILE); }},
                {"y", Need::defaulted, [&](NODE* n) { HEROY(r) = wrap_add(int_of(n), offset.Y * TILE); }},
                {"d", Need::defaulted, [&](NODE* n) { HERODIR(r) = int_of(n); }},
            });
        }},
    });
}

// The caps lie in consecutive words, so stat 2 goes to genStatCaps + 2, and the index check keeps
// a bad number from overwriting neighbouring words. A stat without a node keeps its cap, while a
// "stat" node without "cap" sets it to 0.
void read_stat_caps(NODE* stats) {
    static const char* const routine = "gamestate_state_from_reload";
    read_children(stats, routine, "_ch1://", {
        {"stat", Need::optional, [](NODE* stat) {
            const int64_t j = RELOAD::GETINTEGER(stat);
            if (j < 0 || j >= STAT_COUNT) {
                warn(routine, "invalid stat cap index " + std::to_string(j));
                return;
            }
            GEN[genStatCaps + j] = child_int(stat, "cap");
        }},
    });
}

// Ends in "from " because the website is appended where the warning is shown.
const std::string NEWER_SAVE_WARNING =
    "This save file was created with a more recent version of the QELMARIN, and some things will not "
    "load correctly. Please download the latest version from ";

}  // namespace

// ---- The document --------------------------------------------------------------------------

void GAMESTATE_TO_RELOAD(NODE* root) {
    RELOAD::SETCHILDNODE(root, "ver", SAVE_FORMAT_VERSION);
    WRITE_ENGINE_VERSION_NODE(root, "game_client");
    GAMESTATE_STATE_TO_RELOAD(root);
    GAMESTATE_SCRIPT_TO_RELOAD(root);
    GAMESTATE_SLICES_TO_RELOAD(root);
    GAMESTATE_MAPS_TO_RELOAD(root);
    GAMESTATE_TAGS_TO_RELOAD(root);
    GAMESTATE_ONETIME_TO_RELOAD(root);
    GAMESTATE_PARTY_TO_RELOAD(root);
    GAMESTATE_INVENTORY_TO_RELOAD(root);
    GAMESTATE_SHOPS_TO_RELOAD(root);
    GAMESTATE_VEHICLE_TO_RELOAD(root);
}

// A wrong root name or a newer version only warns, and reading goes on. The groups run in the
// order the document holds them, not in the order of the table; the table's order counts only for
// missing groups, which are handled after those present. So "slices", written third, is normally
// read third as well, and only its no-node call comes last.
void GAMESTATE_FROM_RELOAD(NODE* root) {
    static const char* const routine = "gamestate_from_reload";
    if (RELOAD::NODENAME(root) != "rsav") warn(routine, "root node is not rsav");
    // With format version 3, a save marked 4 brings up the warning, while 3, a lower number or a
    // missing "ver" (read as 0) passes without a word.
    if (child_int(root, "ver") > SAVE_FORMAT_VERSION) {
        warn(routine, "new save file on old game player. Some data might get lost");
        // The screen is faded in so that the message can be seen, then back to black for the rest
        // of the load.
        FADEIN();
        POP_WARNING(NEWER_SAVE_WARNING + QELMARIN_WEBSITE());
        FADEOUT(0, 0, 0);
    }
    read_children(root, routine, "node:/", {
        {"ver", Need::ignored, nullptr},
        {"game_client", Need::ignored, nullptr},
        {"state", Need::required, GAMESTATE_STATE_FROM_RELOAD},
        {"script", Need::required, GAMESTATE_SCRIPT_FROM_RELOAD},
        {"maps", Need::required, GAMESTATE_MAPS_FROM_RELOAD},
        {"tags", Need::required, GAMESTATE_TAGS_FROM_RELOAD},
        {"onetime", Need::required, GAMESTATE_ONETIME_FROM_RELOAD},
        {"party", Need::required, GAMESTATE_PARTY_FROM_RELOAD},
        {"inventory", Need::required, GAMESTATE_INVENTORY_FROM_RELOAD},
        {"shops", Need::required, GAMESTATE_SHOPS_FROM_RELOAD},
        {"vehicle", Need::required, GAMESTATE_VEHICLE_FROM_RELOAD},
        {"slices", Need::defaulted, GAMESTATE_SLICES_FROM_RELOAD},
    });
}

// ---- "state" -------------------------------------------------------------------------------

void GAMESTATE_STATE_TO_RELOAD(NODE* root) {
    NODE* state = RELOAD::SETCHILDNODE(root, "state");
    RELOAD::APPENDCHILDNODE(state, "current_map", GAM.MAP.ID);
    const XYPAIR offset = LOAD_MAP_POS_SAVE_OFFSET(GAM.MAP.ID);
    NODE* cat = RELOAD::APPENDCHILDNODE(state, "caterpillar");
    for (int32_t rank = 0; rank < 4; rank++) {
        NODE* hero = RELOAD::APPENDCHILDNODE(cat, "hero", rank);
        // Widening the offset to 64 bits makes both the product and the difference 64-bit, so
        // extreme positions do not overflow here; the reader cuts the result back to 32 bits.
        RELOAD::APPENDCHILDNODE(hero, "x", HEROX(rank) - int64_t{offset.X} * TILE);
        RELOAD::APPENDCHILDNODE(hero, "y", HEROY(rank) - int64_t{offset.Y} * TILE);
        RELOAD::APPENDCHILDNODE(hero, "d", HERODIR(rank));
    }
    RELOAD::APPENDCHILDNODE(state, "random_battle_countdown", GAM.RANDOM_BATTLE_COUNTDOWN);
    NODE* camera = RELOAD::APPENDCHILDNODE(state, "camera");
    RELOAD::APPENDCHILDNODE(camera, "x", MAPX);
    RELOAD::APPENDCHILDNODE(camera, "y", MAPY);
    for (const GenNode& g : CAMERA_WORDS) RELOAD::APPENDCHILDNODE(camera, g.name, GEN[g.word]);
    RELOAD::APPENDCHILDNODE(state, "gold", GOLD);
    NODE* playtime = RELOAD::APPENDCHILDNODE(state, "playtime");
    for (const GenNode& g : PLAYTIME_WORDS) RELOAD::APPENDCHILDNODE(playtime, g.name, GEN[g.word]);
    RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(state, "textbox"), "backdrop", GEN[genTextBoxBackdrop]);
    NODE* status = RELOAD::APPENDCHILDNODE(state, "status_char");
    for (const GenNode& g : STATUS_WORDS) RELOAD::APPENDCHILDNODE(status, g.name, GEN[g.word]);
    RELOAD::APPENDCHILDNODE(state, "damage_cap", GEN[genDamageCap]);
    RELOAD::APPENDCHILDNODE(state, "level_cap", GEN[genLevelCap]);
    NODE* stats = RELOAD::APPENDCHILDNODE(state, "stats");
    for (int32_t i = 0; i < STAT_COUNT; i++)
        RELOAD::APPENDCHILDNODE(RELOAD::APPENDCHILDNODE(stats, "stat", i), "cap", GEN[genStatCaps + i]);
}

void GAMESTATE_STATE_FROM_RELOAD(NODE* node) {
    static const char* const routine = "gamestate_state_from_reload";
    // Looked up by name ahead of the other children, wherever it stands in the document, because
    // the hero positions cannot be converted before the map is known. That is why the rules below
    // list it as ignored.
    NODE* map = RELOAD::GETCHILDBYNAME(node, "current_map");
    if (!map) warn(routine, "Expected node node:/current_map missing");
    GAM.MAP.ID = int_of(map);
    // A negative map is as impossible as one past the last.
    if (GAM.MAP.ID > GEN[genLastMap] || GAM.MAP.ID < 0) {
        VISIBLE_DEBUG("This save file is corrupt: it is saved on nonexistent map " + std::to_string(GAM.MAP.ID));
        // The load carries on with map 0 instead of failing. If the last map is 12 and the save
        // says 15, the heroes keep their saved coordinates, converted with the offset of map 0.
        GAM.MAP.ID = 0;
    }
    // Has to follow the correction above, since the offset must belong to the map that will really
    // be used and not to one that does not exist.
    const XYPAIR offset = LOAD_MAP_POS_SAVE_OFFSET(GAM.MAP.ID);

    read_children(node, routine, "node:/", {
        {"current_map", Need::ignored, nullptr},
        {"caterpillar", Need::required, [offset](NODE* n) { read_caterpillar(n, offset); }},
        {"random_battle_countdown", Need::defaulted, [](NODE* n) { GAM.RANDOM_BATTLE_COUNTDOWN = int_of(n); }},
        {"camera", Need::required, [](NODE* cam) {
            // When "camera" itself is missing, this runs with no node and finds no children, so
            // each field's handler is called with no node. The log gets one line for the group and
            // none for the fields, as they are only defaulted.
            read_children(cam, routine, "_ch1://", {
                {"x", Need::defaulted, [](NODE* n) { MAPX = int_of(n); }},
                {"y", Need::defaulted, [](NODE* n) { MAPY = int_of(n); }},
                {"mode", Need::defaulted, [](NODE* n) { gen_from(n, genCameraMode); }},
                {"arg1", Need::defaulted, [](NODE* n) { gen_from(n, genCameraArg1); }},
                {"arg2", Need::defaulted, [](NODE* n) { gen_from(n, genCameraArg2); }},
                {"arg3", Need::defaulted, [](NODE* n) { gen_from(n, genCameraArg3); }},
                {"arg4", Need::defaulted, [](NODE* n) { gen_from(n, genCameraArg4); }},
            });
        }},
        {"gold", Need::defaulted, [](NODE* n) { GOLD = int_of(n); }},
        {"playtime", Need::required, [](NODE* pt) {
            read_children(pt, routine, "_ch1://", {
                {"days", Need::defaulted, [](NODE* n) { gen_from(n, genDays); }},
                {"hours", Need::defaulted, [](NODE* n) { gen_from(n, genHours); }},
                {"minutes", Need::defaulted, [](NODE* n) { gen_from(n, genMinutes); }},
                {"seconds", Need::defaulted, [](NODE* n) { gen_from(n, genSeconds); }},
            });
        }},
        {"textbox", Need::defaulted, [](NODE* n) { GEN[genTextBoxBackdrop] = child_int(n, "backdrop"); }},
        {"status_char", Need::defaulted, [](NODE* sc) {
            read_children(sc, routine, "_ch1://", {
                {"poison", Need::defaulted, [](NODE* n) { gen_from(n, genPoisonIcon); }},
                {"stun", Need::defaulted, [](NODE* n) { gen_from(n, genStunIcon); }},
                {"mute", Need::defaulted, [](NODE* n) { gen_from(n, genMuteIcon); }},
                // A save without it keeps the game's own mark.
                {"regen", Need::defaulted, [](NODE* n) { if (n) gen_from(n, genRegenIcon); }},
            });
        }},
        {"damage_cap", Need::defaulted, [](NODE* n) { gen_from(n, genDamageCap); }},
        {"level_cap", Need::defaulted, [](NODE* n) {
            // The game's own maximum limits both the saved cap and the default. With genMaxLevel
            // at 50, a save without the node gets min(99, 50) = 50, and a saved cap of 30 stays
            // 30.
            GEN[genLevelCap] = std::min(n ? int_of(n) : DEFAULT_LEVEL_CAP, GEN[genMaxLevel]);
        }},
        {"stats", Need::required, read_stat_caps},
    });
}

// ---- Script trigger nodes ------------------------------------------------------------------

void SCRIPT_TRIGGER_TO_RELOAD(NODE* parent, const std::string& name, int32_t id) {
    RELOAD::SETCHILDNODE(RELOAD::SETCHILDNODE(parent, name), "id", id);
}

// No node means no trigger was stored and is not worth a warning. "name" is tested before "id", so
// a node holding both still gives 0: a script named by text cannot be resolved here, and its id is
// not used in its place.
int32_t SCRIPT_TRIGGER_FROM_RELOAD(NODE* node) {
    static const char* const routine = "script_trigger_from_reload";
    if (!node) return 0;
    if (RELOAD::GETCHILDBYNAME(node, "name")) {
        warn(routine, "still don't have code to lookup a script id by string!");
        return 0;
    }
    if (NODE* id = RELOAD::GETCHILDBYNAME(node, "id")) return int_of(id);
    warn(routine, "neither 'id' nor 'name' found in script trigger node");
    return 0;
}
