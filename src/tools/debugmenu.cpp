// The map mode's debug-action table (debugmenu.h).
#include "tools/debugmenu.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/polling.h"
#include "foundation/debuglog.h"
#include "foundation/paths.h"
#include "game/game.h"
#include "game/gameseams.h"
#include "game/savegame.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/translations.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/screenshot.h"
#include "script/oldzvinterpreter.h"
#include "script/scriptlog.h"
#include "script/scriptprofiler.h"
#include "scriptcommands/scriptcommands_system.h"
#include "slices/slices_reload.h"
#include "tools/common_menus.h"
#include "tools/formationtester.h"
#include "tools/livepreviewmenu.h"
#include "tools/teleporttool.h"
#include "ui/browse.h"
#include "ui/modalseams.h"

namespace {

// One table of rows drives both the debug keys and the debug menu. DEBUG_MENU_FUNCTIONS walks it
// and asks the DEBUGMENUDEF about each row whose condition holds, running the action on a yes. The
// key check does one walk on ticks when a listed key is active; DEBUG_MENU does two, the first to
// collect captions and the second to run the row whose caption was chosen. Actions mostly set
// state in GAM or open a modal tool. DEFAULT holds the last chosen position in the list of
// captions, so the menu reopens there.
int32_t DEFAULT = 0;

// The function keys the input layer does not name.
constexpr int32_t keyF2 = 60, keyF3 = 61, keyF5 = 63, keyF6 = 64, keyF7 = 65, keyF9 = 67;
constexpr int32_t CTRL = scCtrl;

// Durations of the message line, in frames.
constexpr int32_t SHORT_NOTE = 20, NOTE = 36, LONG_NOTE = 60, UNTIL_UNPAUSED = 2147483647;

// There is a single message line, so a new message replaces the current one along with its
// remaining time.
void say(const std::string& text, int32_t ticks) {
    GAM.SHOWTEXT = text;
    GAM.SHOWTEXT_TICKS = ticks;
}

// ---- Conditions ------------------------------------------------------------------------------

bool no_textbox(const DEBUGMENUDEF&) { return TXT.SHOWING == NO; }
// The opposite of no_textbox, which lets two rows share F1: the minimap without a text box, the
// text box information with one.
bool textbox_open(const DEBUGMENUDEF&) { return TXT.SHOWING != NO; }
bool always(const DEBUGMENUDEF&) { return true; }
// Ctrl with plus and minus belongs to the tag list while it shows.
bool tick_rate_keys(const DEBUGMENUDEF& dbg) { return dbg.MENU || GAM.DEBUG_SHOWTAGS == 0; }
// With debug_mode, this leaves one of the two mode-switching rows in the menu. Conditions are
// tested as the walk reaches each row, so an action can affect the rows after it.
bool release_mode(const DEBUGMENUDEF&) { return GEN[genDebugMode] == 0; }
bool debug_mode(const DEBUGMENUDEF&) { return GEN[genDebugMode] != 0; }

// ---- Actions ---------------------------------------------------------------------------------

void nothing() {}

void minimap() { MINIMAP(HEROPOS(0)); }

void teleport() {
    // The map is prepared again only when the tool reports true.
    if (TELEPORTTOOL()) PREPARE_MAP(false, false);
}

void quick_save() {
    // Slot 0 with the prefix "quick" is the same pair that quick_load tests, so the two must be
    // changed together.
    SAVEGAME(0, "quick");
    say("Quick-saved. Press F3 to quick-load", SHORT_NOTE);
}

void save_menu() {
    // Ctrl may still be held from the Ctrl-F2 that led here, so its state is cleared before the
    // picker runs.
    CLEARKEY(CTRL);
    int32_t slot = PICKSAVE();
    // A negative slot means that none was picked, and nothing is saved.
    if (slot >= 0) SAVEGAME(slot);
}

void quick_load() {
    if (!SAVE_SLOT_USED(0, "quick")) {
        say("Quick-save slot is empty", SHORT_NOTE);
        return;
    }
    if (YESNO("Load quick-saved game?", true, false)) {
        // This only records a request; no game is loaded inside the walk. The number is the slot
        // plus one, so slot 0 is requested as 1.
        GAM.WANT.LOADGAME = 1;
        GAM.WANT.LOADGAME_PREFIX = "quick";
    }
}

void load_menu() {
    CLEARKEY(CTRL);
    // The same slot plus one encoding as in quick_load: slot 2 is stored as 3, and a result of -1
    // as 0.
    GAM.WANT.LOADGAME = PICKLOAD(false, true) + 1;
}

void textbox_info() { GAM.DEBUG_TEXTBOX_INFO = GAM.DEBUG_TEXTBOX_INFO != NO ? NO : YES; }

// Steps through 0, 1, 2 and back to 0. The script display is switched off at the same time, and
// the script debugger actions do the reverse, so using one clears the other. While the value is
// not 0, the tick rate keys are disabled outside the menu.
void tag_debugger() {
    GAM.DEBUG_SHOWTAGS = (GAM.DEBUG_SHOWTAGS + 1) % 3;
    GAM.DEBUG_SCRIPTS = 0;
}

void slice_tree() { open_slice_editor(SLICETABLE.ROOT, 0, "", false, false); }

void data_reload_menu() { testplay::LIVE_PREVIEW_MENU(); }

void npc_info() { GAM.DEBUG_NPC_INFO = (GAM.DEBUG_NPC_INFO + 1) % 3; }

void camera() {
    // The text is chosen before the flag is flipped at the end, so a pan that is active now gets
    // the "restored" message.
    const char* text = GAM.DEBUG_CAMERA_PAN != NO ? "Normal camera restored"
                                                  : "Press arrow keys to pan the camera, SHIFT to go faster, F7 to stop";
    // The tick length rounded half to even, at least 1 so that no game's
    // setting can divide by zero.
    int32_t divisor = static_cast<int32_t>(std::nearbyint(SPEEDCONTROL));
    // Keeps the message up for about four seconds at any tick length: at 55 ms it lasts 4000 / 55
    // = 72 frames.
    say(text, 4000 / (divisor > 0 ? divisor : 1));
    GAM.DEBUG_CAMERA_PAN = GAM.DEBUG_CAMERA_PAN != NO ? NO : YES;
}

void debug_menu() { DEBUG_MENU(); }
void backend_menu() { GFX_BACKEND_MENU(); }

// The wording follows the current state, so it cannot be a fixed caption in the table. It must not
// change between the two walks of DEBUG_MENU, since the chosen row is identified by its text.
std::string profiling_caption() {
    return std::string(SCRIPTPROFILING ? "Stop" : "Start") + " script profiling (Ctrl-F9)";
}

void profiling() {
    // The flag is flipped first, so the branches below test the new state.
    SCRIPTPROFILING = !SCRIPTPROFILING;
    if (SCRIPTPROFILING) {
        say("Timings will be printed to g_debug.txt", NOTE);
    } else {
        // Printing must come before clearing, or there would be no timings left to report.
        PRINT_SCRIPT_PROFILING();
        CLEAR_PROFILING_STATS();
        say("Script timings printed to g_debug.txt", NOTE);
    }
}

// The F10 key steps through the three states, whereas the menu row uses script_debugger to go
// straight to state 2.
void script_debugger_step() {
    GAM.DEBUG_SCRIPTS = (GAM.DEBUG_SCRIPTS + 1) % 3;
    GAM.DEBUG_SHOWTAGS = 0;
}

void script_debugger() {
    GAM.DEBUG_SCRIPTS = 2;
    GAM.DEBUG_SHOWTAGS = 0;
}

void script_logging() {
    if (GAM.SCRIPT_LOG.ENABLED) {
        GAM.SCRIPT_LOG.ENABLED = false;
        say("Script logging disabled.", NOTE);
        return;
    }
    say("Logging to " + TRIMPATH(GAM.SCRIPT_LOG.FILENAME), NOTE);
    START_SCRIPT_TRIGGER_LOG();
}

void walls() {
    GAM.WALK_THROUGH_WALLS = GAM.WALK_THROUGH_WALLS != NO ? NO : YES;
    say(std::string("Walk through walls: ") + (GAM.WALK_THROUGH_WALLS != NO ? "YES" : "NO"), NOTE);
}

void macros() { MACRO_CONTROLS(); }
void screenshot() { SCREENSHOT(""); }
void gif() { TOGGLE_RECORDING_GIF(); }

void pause() {
    GAM.PAUSED = GAM.PAUSED != NO ? NO : YES;
    // The flag has already been flipped here. Pausing shows the message for the largest 32-bit
    // count of ticks, and unpausing sets 0 to end it.
    say("PAUSED", GAM.PAUSED != NO ? UNTIL_UNPAUSED : 0);
}

void faster() {
    // SPEEDCONTROL is the length of a tick in milliseconds, so going faster means lowering it. The
    // floor of 10 ms is 100 ticks a second.
    SPEEDCONTROL = std::max(SPEEDCONTROL - 1, 10.0);
    say(tick_length_message(SPEEDCONTROL), LONG_NOTE);
}

void slower() {
    // The ceiling of 160 ms is 6.25 ticks a second.
    SPEEDCONTROL = std::min(SPEEDCONTROL + 1, 160.0);
    say(tick_length_message(SPEEDCONTROL), LONG_NOTE);
}

void fps() { TOGGLE_FPS_DISPLAY(); }

void resizability() {
    if (RESOLUTION_UNLOCKED()) {
        APPLY_GAME_WINDOW_SETTINGS();
        LOCK_RESOLUTION();
    } else {
        UNLOCK_RESOLUTION(0, 0);
    }
    // Asks for the state again instead of assuming the switch worked, so the message reports the
    // actual result.
    say(std::string("Window resizable: ") + (RESOLUTION_UNLOCKED() ? "YES" : "NO"), LONG_NOTE);
}

// The scale is a template argument because a table action takes no parameters; each scale becomes
// a function of its own.
template <int N>
void zoom() {
    SET_SCALE_FACTOR(N, true);
}

void slice_dump() {
    DEBUG("----------------Slice Tree Dump---------------");
    SliceDebugDumpTree(SLICETABLE.ROOT, 0);
    NOTIFICATION("Dumped entire slice tree to g_debug.txt");
}

// Puts the leader back on the corner of its tile, 20 pixels to a tile: tile (3, 5) gives (60,
// 100). Clearing XGO and YGO drops the rest of a step in progress, which would otherwise carry the
// leader off the grid again.
void realign() {
    XYPAIR t = HEROTPOS(0);
    HEROX(0) = t.X * 20;
    HEROY(0) = t.Y * 20;
    HEROW[0].XGO = 0;
    HEROW[0].YGO = 0;
}

void translations() {
    std::string start;
    std::string path = BROWSE(BROWSEANY, start, "*.txt", "");
    // An empty path means no file was chosen, and the current translations stay.
    if (!path.empty()) LOAD_TRANSLATIONS(path);
}

void general_bits() { EDIT_GENERAL_BITSETS(); }
void backcompat_bits() { EDIT_BACKCOMPAT_BITSETS(); }
void formations_here() { BATTLE_FORMATION_TESTING_MENU(false); }
void any_formation() { BATTLE_FORMATION_TESTING_MENU(true); }
// The live array is passed, so each edit takes effect at once and cancelling the editor does not
// undo it.
void gen_array() { PATCHARRAY(GEN, "gen"); }
void gmap_array() { PATCHARRAY(GMAP, "gmap"); }
void to_debug_mode() { GEN[genDebugMode] = 1; }
void to_release_mode() { GEN[genDebugMode] = 0; }
void mouse_options() { EDIT_MOUSE_OPTIONS(); }

// ---- The table -------------------------------------------------------------------------------

struct DebugRow {
    // A key of 0 marks a row without a shortcut handled here, even where its caption names one.
    // Rows sharing a key are told apart by combining or by their conditions.
    int32_t combining, key;
    // Null only for a row that has caption_fn. An empty caption marks a row that exists for its
    // key, with the menu entry supplied by a neighbouring row.
    const char* caption;
    std::string (*caption_fn)();  // a caption built afresh on each walk
    bool (*exists)(const DEBUGMENUDEF&);
    void (*action)();
    // The row's answer is joined with the next row's, which runs the action
    // once for either key of the pair.
    bool joins_next = false;
};

// Walk order, which is also the menu's order.
const DebugRow TABLE[] = {
    {0, scF1, "Minimap (F1)", nullptr, no_textbox, minimap},
    {CTRL, scF1, "Teleport tool (Ctrl-F1)", nullptr, no_textbox, teleport},
    {0, keyF2, "Quick-save (F2)", nullptr, no_textbox, quick_save},
    {CTRL, keyF2, "Save menu (Ctrl-F2)", nullptr, no_textbox, save_menu},
    {0, keyF3, "Quick-load (F3)", nullptr, no_textbox, quick_load},
    {CTRL, keyF3, "Load menu (Ctrl-F3)", nullptr, no_textbox, load_menu},
    {0, scF1, "See textbox info (F1)", nullptr, textbox_open, textbox_info},
    {0, scF4, "Tag debugger (F4)", nullptr, always, tag_debugger},
    {CTRL, scF4, "View/edit slice tree (Ctrl-F4)", nullptr, always, slice_tree},
    {0, keyF5, "Data reload menu (F5)", nullptr, always, data_reload_menu},
    {0, keyF6, "NPC info overlay (F6)", nullptr, always, npc_info},
    {0, keyF7, "Move the camera (F7)", nullptr, always, camera},
    {0, scF8, "", nullptr, always, debug_menu},
    {0, 0, "Debug menu (F8)", nullptr, always, nothing},
    {0, 0, "Switch graphics backend (Ctrl-F8)", nullptr, always, backend_menu},
    {CTRL, keyF9, nullptr, profiling_caption, always, profiling},
    {0, scF10, "", nullptr, always, script_debugger_step},
    {0, 0, "Script debugger (F10)", nullptr, always, script_debugger},
    {CTRL, scF10, "Toggle script logging (Ctrl-F10)", nullptr, always, script_logging},
    {0, scF11, "Walk through walls (F11)", nullptr, always, walls},
    {0, 0, "Macro record/replay menu (Ctrl-F11)", nullptr, always, macros},
    {0, 0, "Screenshot (F12)", nullptr, always, screenshot},
    {0, 0, "Record .gif video (Ctrl-F12)", nullptr, always, gif},
    {0, scPause, "Pause game (Pause)", nullptr, always, pause},
    {CTRL, scEquals, "", nullptr, tick_rate_keys, faster, true},
    {CTRL, scNumpadPlus, "Increase tick rate (Ctrl +)", nullptr, tick_rate_keys, faster},
    {CTRL, scMinus, "", nullptr, tick_rate_keys, slower, true},
    {CTRL, scNumpadMinus, "Decrease tick rate (Ctrl -)", nullptr, tick_rate_keys, slower},
    {0, 0, "[Hold down to speed up:] (Shift+Tab)", nullptr, always, nothing},
    {0, 0, "Show frames-per-second (Ctrl ~)", nullptr, always, fps},
    {0, 0, "Toggle window resizability", nullptr, always, resizability},
    {0, 0, "Set zoom to 1x", nullptr, always, zoom<1>},
    {0, 0, "Set zoom to 2x", nullptr, always, zoom<2>},
    {0, 0, "Set zoom to 3x", nullptr, always, zoom<3>},
    {0, 0, "Set zoom to 4x", nullptr, always, zoom<4>},
    {0, 0, "List slices to g_debug.txt", nullptr, always, slice_dump},
    {0, 0, "Realign leader to grid", nullptr, always, realign},
    {0, 0, "(Experimental) Load translations", nullptr, always, translations},
    {0, 0, "Edit general preference bitsets", nullptr, always, general_bits},
    {0, 0, "Edit backcompat bitsets", nullptr, always, backcompat_bits},
    {0, 0, "Show/test battle formations here", nullptr, always, formations_here},
    {0, 0, "Show/test any battle formation", nullptr, always, any_formation},
    {0, 0, "(Advanced) Manipulate gen() array", nullptr, always, gen_array},
    {0, 0, "(Advanced) Manipulate gmap() array", nullptr, always, gmap_array},
    {0, 0, "Switch to debug mode (show errors)", nullptr, release_mode, to_debug_mode},
    {0, 0, "Switch to release mode (hide errors)", nullptr, debug_mode, to_release_mode},
    {0, 0, "Mouse Options", nullptr, always, mouse_options},
};

// The keys of the rows, each once: many rows share a key, with and without Ctrl.
const std::vector<int32_t>& row_keys() {
    // Built on the first call and kept; the table is constant, so the list cannot become outdated.
    static const std::vector<int32_t> keys = [] {
        std::vector<int32_t> k;
        for (const DebugRow& row : TABLE)
            if (row.key != 0 && std::find(k.begin(), k.end(), row.key) == k.end()) k.push_back(row.key);
        return k;
    }();
    return keys;
}

void check_debug_keys() {
    // In key mode a row answers only to its own key pressed or repeating this
    // tick (DEBUGMENUDEF::DEF), so on a tick without one the walk finds nothing.
    const std::vector<int32_t>& keys = row_keys();
    // Ctrl is not among these keys, so holding it alone does not start a walk.
    if (std::none_of(keys.begin(), keys.end(), [](int32_t k) { return KEYVAL(k) > 1; })) return;
    // A fresh object on which START_BUILDING_MENU is not called, so the walk is in key mode.
    DEBUGMENUDEF dbg;
    DEBUG_MENU_FUNCTIONS(dbg);
}

}  // namespace

// Walks the table in order and runs the action of each row that gets a yes. The mode lies entirely
// in dbg, so keys, menu building and menu selection share this code and cannot list different
// rows.
void DEBUG_MENU_FUNCTIONS(DEBUGMENUDEF& dbg) {
    bool joined = false;
    for (const DebugRow& row : TABLE) {
        // A skipped row leaves joined untouched, so both rows of a joined pair need the same
        // condition, as the tick rate rows have.
        if (!row.exists(dbg)) continue;
        // Key mode reads no caption, so the walk of every tick builds none.
        std::string built;
        if (row.caption_fn && dbg.MENU) built = row.caption_fn();
        // built lives until the end of this pass, which keeps the pointer valid during the call.
        // In key mode a row with caption_fn passes an empty string.
        const bool yes = dbg.DEF(row.combining, row.key, row.caption_fn ? built.c_str() : row.caption);
        if (row.joins_next) {
            // The answer is held for the next row instead of being acted on: Ctrl with equals is
            // remembered here, and the numpad plus row then runs faster once, even if both keys
            // are down.
            joined = yes;
            continue;
        }
        if (yes || joined) row.action();
        // Cleared after each ordinary row so that a yes from one pair cannot trigger a later row.
        joined = false;
    }
}

// Opens the menu and runs the chosen row. It uses its own DEBUGMENUDEF, so it can be started by an
// action inside a key walk, as F8 does, without disturbing that walk.
void DEBUG_MENU() {
    DEBUGMENUDEF dbg;
    dbg.START_BUILDING_MENU();
    DEBUG_MENU_FUNCTIONS(dbg);
    std::vector<std::string> choices = *dbg.MENU;
    int32_t result = MULTICHOICE("Debug Menu", choices, DEFAULT, -1, "game_debug_menu", true, "");
    // Covers a cancelled menu as well as an index out of range. DEFAULT is left as it was, so the
    // next opening starts at the earlier choice.
    if (result < 0 || result >= static_cast<int32_t>(choices.size())) return;
    DEFAULT = result;
    // The choice is handed over as text, not as an index, because hidden rows and rows without a
    // menu entry make positions in the list differ from those in TABLE. Captions in the menu
    // therefore have to be unique.
    dbg.SELECTED_ITEM = choices[result];
    DEBUG_MENU_FUNCTIONS(dbg);
}

int32_t debug_menu_default() { return DEFAULT; }
void set_debug_menu_default(int32_t n) { DEFAULT = n; }

std::string tick_length_message(double ms) {
    char buf[40];
    // The %g format drops trailing zeros, so 55.0 gives "55ms/frame" and 54.5 gives
    // "54.5ms/frame".
    std::snprintf(buf, sizeof buf, "%.16g", ms);
    return std::string(buf) + "ms/frame";
}

// check_debug_keys is local to this file, so the game can reach it only through the hook set here;
// this has to run before the debug keys can work.
void install_debug_menu_hooks() {
    game_service_hooks.check_debug_keys = check_debug_keys;
    // The script commands "debugmenu" and "emailsavegame".
    system_command_hooks.debug_menu = DEBUG_MENU;
    system_command_hooks.email_save_to_developer = EMAIL_SAVE_TO_DEVELOPER;
}
