// New games, resets and loading a save slot into play.
#include "game/moresubs_reset.h"

#include "backends/input.h"
#include "foundation/array.h"
#include "foundation/debuglog.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/game_slices.h"
#include "game/gameseams.h"
#include "game/menustuf.h"
#include "game/savegame.h"
#include "game/vehicles.h"
#include "game/walkabouts.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/npcs.h"
#include "gamedata/oldsave.h"
#include "gamedata/opengame.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "script/scripting.h"
#include "script/scriptlog.h"
#include "storage/records.h"
#include "storage/reload.h"

namespace {

// Touch buttons that REMAP_VIRTUAL_GAMEPAD has to set, whether or not the layout names that many.
constexpr int32_t VIRTUAL_GAMEPAD_BUTTONS = 6;
constexpr int32_t SC_ENTER = 28, SC_ESC = 1;

// Leaves the slot empty: an ID below 0 means no hero, and -1 in an equipment slot means nothing
// worn. The other fields are cleared too, so that nothing of the former hero shows up in the next
// one.
void clear_hero(HEROSTATE& h) {
    h.ID = -1;
    h.LOCKED = NO;
    h.STAT = HEROSTATS{};
    h.LEV = h.LEV_GAIN = 0;
    h.WEP_PIC = h.WEP_PAL = h.BATTLE_PIC = h.BATTLE_PAL = h.PIC = h.PAL = 0;
    h.DEF_WEP = 0;
    h.RENAME_ON_STATUS = NO;
    for (float& e : h.ELEMENTALS) e = 0.0f;
    h.HAND_POS[0] = h.HAND_POS[1] = XYPAIR{};
    h.HAND_POS_OVERRIDDEN = NO;
    for (auto& list : h.SPELLS)
        for (int32_t& s : list) s = 0;
    for (int32_t& m : h.LEVELMP) m = 0;
    h.EXP_CUR = h.EXP_NEXT = 0;
    h.NAME.clear();
    for (EQUIPSLOT& e : h.EQUIP) e.ID = -1;
}

// A missing node and a missing child both read as 0, so callers can pass on the result of a failed
// lookup.
int32_t child_int(RELOAD::NODE* node, const char* name) {
    RELOAD::NODE* ch = node ? RELOAD::GETCHILDBYNAME(node, name) : nullptr;
    return ch ? static_cast<int32_t>(RELOAD::GETINTEGER(ch)) : 0;
}

// Adds the child if it is missing, so even a mere question asked through it can change the general
// data's tree. The node passed in must exist.
RELOAD::NODE* child_made(RELOAD::NODE* node, const char* name) {
    RELOAD::NODE* ch = RELOAD::GETCHILDBYNAME(node, name);
    return ch ? ch : RELOAD::SETCHILDNODE(node, name);
}

void read_gamepads() {
    RELOAD::NODE* root = GET_GENERAL_RELD();
    // Without a root, or without a gamepad node, the buttons are read as 0 and still sent to all
    // four players, so no mapping of an earlier game stays in force.
    const GAMEPADMAP pad = GAMEPADMAP_FROM_RELOAD(root ? RELOAD::GETCHILDBYNAME(root, "gamepad") : nullptr, false);
    // The shared mapping goes to everyone first, and the loop below then replaces it for players
    // that have their own. The other order would wipe those out.
    for (int32_t player = 0; player < 4; player++) REMAP_ANDROID_GAMEPAD(player, pad);
    if (!root) return;
    RELOAD::NODE* multi = child_made(root, "multiplayer_gamepads");
    for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(multi); ch; ch = RELOAD::NEXTSIBLING(ch)) {
        if (RELOAD::NODENAME(ch) != "player") {
            // Named by the node's place in the settings, not in the document.
            DEBUG(std::string("moresubs_reset.cpp:") + std::to_string(__LINE__) +
                  ", in reset_game_state: unexpected node root:/multiplayer_gamepads/" + RELOAD::NODENAME(ch));
            continue;
        }
        const int64_t player = RELOAD::GETINTEGER(ch);
        // Player 0 has only the shared mapping; separate ones are accepted for players 1 to 3.
        if (player < 1 || player > 3) {
            DEBUG("Ignore invalid multiplayer_gamepads.player id of " + std::to_string(player));
            continue;
        }
        // A player's own mapping replaces the shared one as a whole and includes the directions. A
        // button missing from it becomes 0 and is not taken from the shared mapping.
        REMAP_ANDROID_GAMEPAD(static_cast<int32_t>(player), GAMEPADMAP_FROM_RELOAD(ch, true));
    }
}

}  // namespace

// Reads genStartMap, so GEN has to be loaded first. Only the map's state is set here; no map is
// loaded.
void RESET_MAP_STATE(MAPMODESTATE& map) {
    map.ID = GEN[genStartMap];
    map.LASTMAP = -1;
    map.SAME = NO;
    map.NAME.clear();
}

// Clears everything of the last play-through. The order matters: GEN is read afresh from the game
// before RESET_GAME_STATE takes the start map and the number of shops from it, and the slices are
// rebuilt before the hero walkabouts are hung into their layer.
void RESETGAME() {
    GAM.MAP.ID = 0;
    HEROX(0) = HEROY(0) = HEROZ(0) = HERODIR(0) = 0;
    GAM.GETINPUTTEXT_ENABLED = NO;
    SCRIPT_LOG_RESETGAME();
    MAPX = MAPY = 0;
    GOLD = 0;
    GAM.SHOWSTRING.clear();
    GAM.DEBUG_CAMERA_PAN = 0;
    GAM.PAUSED = NO;
    XBLOAD(GAME + ".gen", GEN, "General data is missing from " + SOURCERPG);
    CLEANNPCL(NPC);
    TAG.fill(0);
    ONETIME.fill(0);
    for (HEROSTATE& h : GAM.HERO) clear_hero(h);
    CLEANINVENTORY(INVENTORY);
    std::fill(std::begin(GLOBAL), std::end(GLOBAL), 0);
    RESET_VEHICLE();
    CLEANUP_TEXT_BOX();
    for (PLOTSTRING& ps : PLOTSTR) {
        // The colour is set after the rest of the string has been cleared; INITGAMEDEFAULTS sets
        // the same -1 once more.
        ps = PLOTSTRING{};
        ps.COL = -1;
    }
    MENUS.clear();
    MSTATES.clear();
    TOPMENU = -1;
    DELETETEMPS();
    // Running scripts are ended before a changed script file is loaded again, so none of them goes
    // on across the reload.
    KILLALLSCRIPTS();
    if (LUMP_RELOADING.ZVP.CHANGED != NO) RELOAD_SCRIPTS(true);
    for (PLOTTIMER& t : TIMERS) {
        t.COUNT = t.SPEED = t.TICKS = t.TRIGGER = t.FLAGS = t.ST = 0;
    }
    CLEANUP_GAME_SLICES();
    SETUPGAMESLICES();
    RESET_GAME_STATE();
}

void RESET_GAME_STATE() {
    RESET_MAP_STATE(GAM.MAP);
    GAM.WONBATTLE = NO;
    GAM.REMEMBERMUSIC = -1;
    GAM.RANDOM_BATTLE_COUNTDOWN = RANGE(100, 60);
    GAM.MOUSE_ENABLED = NO;
    DEFAULTMOUSECURSOR();
    GAM.PAD.BEING_SHOWN = NO;
    // genLastShop is the last id, so 3 makes 4 shops. LARGE stops anything below -1 at -1, which
    // gives 0 shops; a lower value would turn into a huge size in the cast.
    const size_t shops = static_cast<size_t>(LARGE(GEN[genLastShop], -1) + 1);
    // The fresh rows hold counts of 0, which INITIALIZE_STOCK takes as not begun, so each shop
    // fills its counts when they are first asked for.
    GAM.STOCK.assign(shops, {});
    GAM.ORIGINAL_STOCK.assign(shops, {});
    for (int32_t rank = 0; rank < 4; rank++) {
        // Gives each of the four ranks a new walkabout under the hero layer, which therefore has
        // to exist already. The context ties the slice to its rank in the party, not to a
        // particular hero.
        DeleteSlice(HEROW[rank].SL);
        HEROW[rank].SL = CREATE_WALKABOUT_SLICES(HERO_LAYER());
        auto* context = new HEROSLICECONTEXT;
        context->RANK = rank;
        HEROW[rank].SL->Context = context;
    }
    read_gamepads();
    REMAP_VIRTUAL_GAMEPAD("virtual_gamepad");
}

GAMEPADMAP GAMEPADMAP_FROM_RELOAD(RELOAD::NODE* node, bool use_dpad) {
    GAMEPADMAP m;
    // The directions are read only on request. Without it they keep whatever a fresh GAMEPADMAP
    // holds, and direction nodes in the data have no effect.
    if (use_dpad) {
        m.UD = child_int(node, "UP");
        m.RD = child_int(node, "RIGHT");
        m.DD = child_int(node, "DOWN");
        m.LD = child_int(node, "LEFT");
    }
    m.A = child_int(node, "A");
    m.B = child_int(node, "B");
    m.X = child_int(node, "X");
    m.Y = child_int(node, "Y");
    m.L1 = child_int(node, "L1");
    m.R1 = child_int(node, "R1");
    m.L2 = child_int(node, "L2");
    m.R2 = child_int(node, "R2");
    return m;
}

// The button number runs on from the first loop into the second. The default layout sets buttons 0
// and 1 to Enter and Esc, and 2 to 5 are then set to 0, so that no key of an earlier layout
// remains.
void REMAP_VIRTUAL_GAMEPAD(const std::string& nodename) {
    RELOAD::NODE* root = GET_GENERAL_RELD();
    int32_t button = 0;
    if (root) {
        RELOAD::NODE* mobile = child_made(root, "mobile_options");
        RELOAD::NODE* layout = RELOAD::GETCHILDBYNAME(mobile, nodename);
        // The default is written into the tree, not just used, so later calls find it there. A
        // layout that exists but is empty is left empty, and its buttons all become 0.
        if (!layout) {
            layout = RELOAD::SETCHILDNODE(mobile, nodename);
            RELOAD::APPENDCHILDNODE(layout, "button", SC_ENTER);
            RELOAD::APPENDCHILDNODE(layout, "button", SC_ESC);
        }
        for (RELOAD::NODE* ch = RELOAD::FIRSTCHILD(layout, "button"); ch; ch = RELOAD::NEXTSIBLING(ch, "button")) {
            REMAP_TOUCHSCREEN_BUTTON(button++, static_cast<int32_t>(RELOAD::GETINTEGER(ch)));
        }
    }
    for (; button < VIRTUAL_GAMEPAD_BUTTONS; button++) REMAP_TOUCHSCREEN_BUTTON(button, 0);
    UPDATE_VIRTUAL_GAMEPAD_DISPLAY();
}

int32_t SHOULD_DISABLE_VIRTUAL_GAMEPAD() {
    if (!RUNNING_ON_MOBILE()) return NO;
    RELOAD::NODE* root = GET_GENERAL_RELD();
    if (!root) return NO;
    // The mere presence of the node disables the gamepad, whatever its value. The function below
    // differs: there the value has to be other than 0.
    return RELOAD::GETCHILDBYNAME(child_made(root, "mobile_options"), "disable_virtual_gamepad") ? YES : NO;
}

int32_t SHOULD_HIDE_VIRTUAL_GAMEPAD_WHEN_SUSPENDPLAYER() {
    if (!RUNNING_ON_MOBILE()) return NO;
    RELOAD::NODE* root = GET_GENERAL_RELD();
    if (!root) return NO;
    return child_int(child_made(root, "mobile_options"), "hide_virtual_gamepad_when_suspendplayer") != 0 ? YES : NO;
}

int32_t USE_TOUCH_TEXTBOXES() {
    // On mobile either setting is enough, since a touch setting that is off still falls through to
    // the mouse setting. Elsewhere only the mouse setting counts.
    if (RUNNING_ON_MOBILE() && GET_GEN_BOOL("/mobile_options/touch_textboxes/enabled")) return YES;
    return GET_GEN_BOOL("/mouse/click_textboxes") ? YES : NO;
}

// Needs GEN of the game to be started, as money and start tile come from it. RESETGAME sets gold
// and position to 0, so this has to come after it in a new game.
void INITGAMEDEFAULTS() {
    LASTSAVESLOT = 0;
    CLEANINVENTORY(INVENTORY);
    GOLD = GEN[genStartingMoney];
    for (HEROWALKABOUT& w : HEROW) w.SPEED = 4;
    // The general data is a script's to write, so the start tile may be any number.
    HEROX(0) = wrap_mul(GEN[genStartX], 20);
    // Tiles are 20 pixels wide and high, so start tile 7 is pixel 140. A product too large for 32
    // bits wraps round instead of being undefined.
    HEROY(0) = wrap_mul(GEN[genStartY], 20);
    HERODIR(0) = 2;
    RESETCATERPILLAR();
    for (PLOTSTRING& ps : PLOTSTR) ps.COL = -1;
}

void DOLOADGAME(int32_t slot, const std::string& prefix) {
    // A slot that cannot be loaded ends the play-through, back to the title.
    if (!LOADGAME(slot, prefix)) {
        // Returns before any script is triggered or map prepared, so nothing below runs on a
        // half-loaded state.
        GAM.QUIT = YES;
        return;
    }
    INTERPOLATECAT(-1);
    if (GEN[genLoadgameScript] > 0) {
        // The arguments are taken out of the request and the request is emptied, so they can't be
        // passed a second time by a later load.
        const std::vector<int32_t> args = std::move(GAM.WANT.SCRIPT_ARGS);
        GAM.WANT.SCRIPT_ARGS.clear();
        // The slot takes place 0 and the caller's values follow, hence the 1 added to the count:
        // arguments 7 and 8 in slot 2 reach the script as 2, 7, 8.
        TRIGGER_SCRIPT(GEN[genLoadgameScript], 1 + static_cast<int32_t>(args.size()), true, "loadgame", "",
                       MAINFIBREGROUP);
        // A quick save has no slot number of its own to report, so the script gets -1.
        TRIGGER_SCRIPT_ARG(0, prefix == "quick" ? -1 : slot, "slot");
        for (size_t i = 0; i < args.size(); i++) TRIGGER_SCRIPT_ARG(static_cast<int32_t>(i + 1), args[i]);
    }
    GAM.MAP.SAME = YES;
    PREPARE_MAP(false, true);
    // The NPC index comes from the saved state and is checked against the array before use. The
    // test comes after PREPARE_MAP, so it sees the NPCs as the map has left them.
    if (VSTATE.ACTIVE != NO && VSTATE.NPC >= 0 && VSTATE.NPC < MAX_NPC_INSTANCES) {
        const NPCINST& npc = NPC[VSTATE.NPC];
        const std::string ref = std::to_string(-1 - VSTATE.NPC);
        // An ID of 0 is an empty place and a negative one is an NPC its tags have disabled. In
        // both cases there is nothing left to ride, so the party is set down.
        if (npc.ID == 0 || npc.ID < 0) {
            DEBUG("Vehicle NPC ref " + ref +
                  (npc.ID == 0 ? " in save state does not exist in game anymore" : " in save state is now disabled by tags"));
            VEHICLE_GRACEFUL_DISMOUNT();
        } else {
            const int32_t def = npc.ID - 1;
            // Both numbers are stored one higher than the index they mean: NPC ID 5 is definition
            // 4, and its VEHICLE 3 is vehicle 2. If the definition no longer exists, the saved
            // vehicle number stays.
            if (def < static_cast<int32_t>(NPCS.size())) VSTATE.ID = NPCS[def].VEHICLE - 1;
            CREATE_WALKABOUT_SHADOW(npc.SL);
        }
    }
    PARTY_CHANGE_UPDATES();
}
