// The groups that carry what scripts built up: "script" (globals, strings,
// the game-over and load-game scripts, suspend flags, backdrop) and "slices"
// (the script layer).
#include <algorithm>
#include <array>
#include <vector>

#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "game/game_slices.h"
#include "game/savegame.h"
#include "game/savegame_internal.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "storage/reloadext.h"

using RELOAD::NODE;
using namespace savegame;

namespace {

// The suspend bits 0..9 by their node names.
constexpr std::array<const char*, 10> SUSPEND_NAMES = {"npcs",     "player",      "obstruction",  "herowalls",
                                                       "npcwalls", "caterpillar", "randomenemies", "boxadvance",
                                                       "overlay",  "ambientmusic"};

// Both ends are included. It takes 64-bit values so that an id from a save is tested before it is
// narrowed or used as an index.
bool in_range(int64_t v, int64_t lo, int64_t hi) { return v >= lo && v <= hi; }

// Names each field that GAMESTATE_STRINGS_TO_RELOAD writes. A field added there belongs here too,
// or a string that differs only in it would not be saved. The default colour is -1, not 0.
bool default_string(const PLOTSTRING& ps) {
    return ps.S.empty() && ps.COL == -1 && ps.X == 0 && ps.Y == 0 && ps.BGCOL == 0 && ps.BITS == 0;
}

// Builds one rule per name, and the name's place in the table is its bit number, so reordering the
// table would change what saves mean. The handler copies bit because it runs after the loop has
// ended. A missing node arrives as null and clears the bit.
void read_suspend(NODE* node) {
    std::vector<Rule> rules;
    for (size_t bit = 0; bit < SUSPEND_NAMES.size(); bit++) {
        rules.push_back({SUSPEND_NAMES[bit], Need::defaulted, [bit](NODE* n) {
            SETBIT(GEN, genSuspendBits, static_cast<int32_t>(bit), n ? YES : NO);
        }});
    }
    read_children(node, "gamestate_script_from_reload", "_ch1://", rules);
}

// Reads one string over what PLOTSTR already holds: a field without a node keeps its value, and
// BITS only gains bits. A bad id is reported and skipped before it can index the array.
void read_string(NODE* node) {
    static const char* const routine = "gamestate_strings_from_reload";
    const int64_t id = RELOAD::GETINTEGER(node);
    if (!in_range(id, 0, PLOTSTR_COUNT - 1)) {
        warn(routine, "invalid plotstring id " + std::to_string(id));
        return;
    }
    PLOTSTRING& ps = PLOTSTR[id];
    // Collected here and judged after all children are read. Styles 0 and 1 are the known ones,
    // and 1 becomes bit value 2, so BITS 3 is stored as visible 1 with style 1 and comes back as 1
    // | 2. Another style is reported and sets nothing.
    int64_t style = 0;
    read_children(node, routine, "n:/", {
        {"str", Need::optional, [&](NODE* n) { ps.S = RELOAD::GETSTRING(n); }},
        {"x", Need::optional, [&](NODE* n) { ps.X = int_of(n); }},
        {"y", Need::optional, [&](NODE* n) { ps.Y = int_of(n); }},
        {"col", Need::optional, [&](NODE* n) { ps.COL = int_of(n); }},
        {"bgcol", Need::optional, [&](NODE* n) { ps.BGCOL = int_of(n); }},
        {"visible", Need::optional, [&](NODE* n) { if (RELOAD::GETINTEGER(n) != 0) ps.BITS |= 1; }},
        {"style", Need::optional, [&](NODE* n) { style = RELOAD::GETINTEGER(n); }},
    });
    if (style < 0 || style > 1) warn(routine, "invalid plotstr style " + std::to_string(style));
    if (style == 1) ps.BITS |= 2;
}

}  // namespace

namespace savegame {

// The node's mere presence in the game's general data switches a part on; its value is not looked
// at. Writers and readers both ask, so a part switched off is neither stored nor restored.
bool game_saves(const char* what) {
    return RELOAD::EXT::NODEBYPATH(GET_GENERAL_RELD(), std::string("/saved_games/") + what) != nullptr;
}

}  // namespace savegame

// ---- "script" ------------------------------------------------------------------------------

void GAMESTATE_SCRIPT_TO_RELOAD(NODE* root) {
    NODE* script = RELOAD::SETCHILDNODE(root, "script");
    GAMESTATE_GLOBALS_TO_RELOAD(script, 0, MAX_GLOBAL);
    GAMESTATE_STRINGS_TO_RELOAD(script);
    SCRIPT_TRIGGER_TO_RELOAD(script, "gameover_script", GEN[genGameoverScript]);
    SCRIPT_TRIGGER_TO_RELOAD(script, "loadgame_script", GEN[genLoadgameScript]);
    // Appended even when no bit is set, since the reader marks it as required. Each set bit
    // becomes an empty child, and a missing child means the bit is off.
    NODE* suspend = RELOAD::APPENDCHILDNODE(script, "suspend");
    for (size_t bit = 0; bit < SUSPEND_NAMES.size(); bit++)
        if (READBIT(GEN, genSuspendBits, static_cast<int32_t>(bit))) RELOAD::APPENDCHILDNODE(suspend, SUSPEND_NAMES[bit]);
    RELOAD::APPENDCHILDNODE(script, "backdrop", GEN[genScriptBackdrop]);
}

void GAMESTATE_SCRIPT_FROM_RELOAD(NODE* node) {
    // Globals are read directly because their reader takes a range and finds its own node. The
    // table below therefore lists "globals" as ignored.
    GAMESTATE_GLOBALS_FROM_RELOAD(node, 0, MAX_GLOBAL);
    // With the preference on, the two script triggers already in GEN stay as they are and the
    // saved ones are passed over.
    const bool apply_scripts = PREFBIT(prefKeepGameScripts) == NO;
    read_children(node, "gamestate_script_from_reload", "node:/", {
        {"globals", Need::ignored, nullptr},
        {"strings", Need::defaulted, GAMESTATE_STRINGS_FROM_RELOAD},
        {"gameover_script", Need::defaulted, [=](NODE* n) {
            if (apply_scripts) GEN[genGameoverScript] = SCRIPT_TRIGGER_FROM_RELOAD(n);
        }},
        {"loadgame_script", Need::defaulted, [=](NODE* n) {
            if (apply_scripts) GEN[genLoadgameScript] = SCRIPT_TRIGGER_FROM_RELOAD(n);
        }},
        {"suspend", Need::required, read_suspend},
        {"backdrop", Need::defaulted, [](NODE* n) { GEN[genScriptBackdrop] = int_of(n); }},
    });
}

// ---- Globals -------------------------------------------------------------------------------

void GAMESTATE_GLOBALS_TO_RELOAD(NODE* parent, int32_t first, int32_t last) {
    NODE* globals = RELOAD::GETORCREATECHILD(parent, "globals");
    if (!globals) return;
    for (NODE* ch = RELOAD::FIRSTCHILD(globals, "global"); ch;) {
        // Fetched before the node may be freed, as ch cannot be followed afterwards.
        NODE* next = RELOAD::NEXTSIBLING(ch, "global");
        if (in_range(RELOAD::GETINTEGER(ch), first, last)) RELOAD::FREENODE(ch);
        ch = next;
    }
    // Every stored global is the same two nodes: copies of one pair spare
    // looking their names up once for each of fifty thousand globals.
    NODE* pair = RELOAD::CREATENODE(globals, "global");
    // The 0 is a placeholder that gets replaced in each copy.
    RELOAD::APPENDCHILDNODE(pair, "int", 0);
    for (int32_t id = std::max(first, 0); id <= std::min(last, MAX_GLOBAL); id++) {
        // Zeros are left out to keep saves small, which works because the reader zeroes its range
        // before it fills it.
        if (GLOBAL[id] == 0) continue;
        NODE* g = RELOAD::CLONENODETREE(pair);
        RELOAD::SETCONTENT(g, id);
        RELOAD::SETCONTENT(RELOAD::FIRSTCHILD(g), GLOBAL[id]);
        RELOAD::ADDCHILD(globals, g);
    }
    // The pattern itself was never added under globals, so it has to be freed separately.
    RELOAD::FREENODE(pair);
}

void GAMESTATE_GLOBALS_FROM_RELOAD(NODE* parent, int32_t first, int32_t last) {
    static const char* const routine = "gamestate_globals_from_reload";
    // Cleared before the node is looked up, so globals absent from the save become 0, and so does
    // the whole range when the node is missing.
    for (int32_t id = std::max(first, 0); id <= std::min(last, MAX_GLOBAL); id++) GLOBAL[id] = 0;
    NODE* globals = RELOAD::GETCHILDBYNAME(parent, "globals");
    if (!globals) {
        warn(routine, "Expected node parent:/globals missing");
        return;
    }
    read_children(globals, routine, "parent:/globals/", {
        {"global", Need::optional, [=](NODE* g) {
            const int64_t id = RELOAD::GETINTEGER(g);
            // An id that is valid but outside the wanted range is passed over silently: reading 0
            // to 99 ignores global 150. Only an id that GLOBAL cannot hold, such as -1, gives a
            // warning.
            if (in_range(id, first, last) && in_range(id, 0, MAX_GLOBAL)) {
                GLOBAL[id] = child_int(g, "int");
            } else if (!in_range(id, 0, MAX_GLOBAL)) {
                warn(routine, "invalid global id " + std::to_string(id));
            }
        }},
    });
}

// ---- Strings -------------------------------------------------------------------------------

void GAMESTATE_STRINGS_TO_RELOAD(NODE* script) {
    if (!game_saves("strings")) return;
    NODE* strings = RELOAD::APPENDCHILDNODE(script, "strings");
    for (int32_t id = 0; id < PLOTSTR_COUNT; id++) {
        const PLOTSTRING& ps = PLOTSTR[id];
        // Strings at their defaults are not written, and the reader does not reset them, so after
        // loading they hold whatever PLOTSTR held before.
        if (default_string(ps)) continue;
        NODE* s = RELOAD::APPENDCHILDNODE(strings, "string", id);
        RELOAD::APPENDCHILDNODE(s, "str", ps.S);
        RELOAD::APPENDCHILDNODE(s, "x", ps.X);
        RELOAD::APPENDCHILDNODE(s, "y", ps.Y);
        RELOAD::APPENDCHILDNODE(s, "col", ps.COL);
        RELOAD::APPENDCHILDNODE(s, "bgcol", ps.BGCOL);
        RELOAD::APPENDCHILDNODE(s, "visible", ps.BITS & 1);
        RELOAD::APPENDCHILDNODE(s, "style", (ps.BITS & 2) ? 1 : 0);
    }
}

void GAMESTATE_STRINGS_FROM_RELOAD(NODE* node) {
    if (!game_saves("strings")) return;
    read_children(node, "gamestate_strings_from_reload", "stringsnode:/", {
        {"string", Need::optional, read_string},
    });
}

// ---- "slices" ------------------------------------------------------------------------------

void GAMESTATE_SLICES_TO_RELOAD(NODE* root) {
    NODE* slices = RELOAD::SETCHILDNODE(root, "slices");
    // The "slices" node is made in any case, but the layer inside it needs both the game's consent
    // and an existing layer.
    if (game_saves("sprite_layer") && SLICETABLE.SCRIPTSPRITE)
        SliceSaveToNode(SLICETABLE.SCRIPTSPRITE, RELOAD::SETCHILDNODE(slices, "sprite_layer"), true);
}

// Swaps the script layer for the saved one. The checks come before anything is deleted, so a save
// without a layer, a game that does not save it or a missing root leaves the present layer as it
// is.
void GAMESTATE_SLICES_FROM_RELOAD(NODE* node) {
    NODE* saved = RELOAD::GETCHILDBYNAME(node, "sprite_layer");
    if (!saved) return;
    if (!game_saves("sprite_layer")) {
        DEBUGINFO("RSAV: Ignoring saved spritelayer");
        return;
    }
    if (!SLICETABLE.ROOT) {
        DEBUGERROR("RSAV: no slice tree to restore the sprite_layer into");
        return;
    }
    // This only reports; the old layer and its children are deleted all the same.
    if (SLICETABLE.SCRIPTSPRITE && SLICETABLE.SCRIPTSPRITE->FirstChild)
        showbug("RSAV: old sprite_layer meant to be empty");
    if (SLICETABLE.SCRIPTSPRITE) DeleteSlice(SLICETABLE.SCRIPTSPRITE);
    Slice* layer = NewSliceOfType(slSpecial, SLICETABLE.ROOT, SL_SCRIPT_LAYER);
    // Set at once, so that the table does not go on pointing at the deleted layer.
    SLICETABLE.SCRIPTSPRITE = layer;
    // Places the layer ahead of the text box among its siblings, where creation alone would not
    // ensure that order.
    if (SLICETABLE.TEXTBOX) InsertSliceBefore(SLICETABLE.TEXTBOX, layer);
    // The layer fills its parent and has its screen position worked out before the saved slices
    // are loaded into it.
    layer->Fill = YES;
    RefreshSliceScreenPos(layer);
    SliceLoadFromNode(layer, saved, true);
    // Loading can overwrite the layer's own Lookup from the save. A different code is reported and
    // put right, so the slice in SCRIPTSPRITE still carries the script layer's code.
    if (layer->Lookup != SL_SCRIPT_LAYER) {
        DEBUGERROR("RSAV: sprite_layer has unexpected lookup code " + std::to_string(layer->Lookup));
        layer->Lookup = SL_SCRIPT_LAYER;
    }
}
