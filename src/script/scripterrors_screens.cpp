// The script error screen and the stuck-script dialog (scripterrors.h).
#include <algorithm>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/util.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/scripterr.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "script/scripterrors_internal.h"
#include "script/scripting.h"
#include "script/scripting_internal.h"
#include "ui/dialogs.h"
#include "ui/helpviewer.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/modalseams.h"
#include "ui/widgets.h"

namespace {

constexpr double TICK_MS = 55;
constexpr int32_t PAGE_WIDTH_LESS_10 = 60599990;
constexpr int32_t PAGE_WIDTH = 60600000;
const char* const DEBUGGER_HINT =
    "The debugger is a usability train-wreck!\nPress F1 inside the debugger to see help";

}  // namespace

// Text is wrapped at 8 pixels a character with 16 pixels kept free: a page 320 wide gives 304 / 8
// = 38 characters. The floor of 80 keeps at least 10 characters a line on a very narrow page.
ScriptScreen::ScriptScreen(const std::string& title_, int32_t title_x_, const std::string& text_,
                           const std::vector<std::string>& items, int32_t cursor, int32_t hint_item_)
    : title(title_), title_x(title_x_), hint_item(hint_item_), text(text_) {
    // The page is picked once here; draw and the modal loops use this stored number, so drawing
    // and showing stay on the same page.
    page = menus_detail::vpage();
    const int32_t width = menus_detail::page_size(page).X;
    SPLIT(WORDWRAP(text, std::max(80, width - 16) / 8, "\n"), lines, "\n");
    menu.ANCHORVERT = ALIGNTOP;
    // Moves the menu down 10 pixels for each text line, the line spacing draw uses: 1 line gives
    // -62, 5 lines give -22. Change the spacing in both places or the menu will overlap the text.
    menu.OFFSET.Y = 10 * (static_cast<int32_t>(lines.size()) - 1) - 62;
    menu.BORDERSIZE = -4;
    for (const std::string& caption : items) APPEND_MENU_ITEM(menu, caption);
    state.ACTIVE = YES;
    state.PT = cursor;
    // Comes last because it needs the finished item list and the cursor already set.
    INIT_MENU_STATE(state, menu);
}

std::string ScriptScreen::item(int32_t i) const {
    return i >= 0 && i < item_count() ? menu.ITEMS[static_cast<size_t>(i)]->CAPTION : "";
}

int32_t ScriptScreen::item_count() const {
    return static_cast<int32_t>(menu.ITEMS.size());
}

// Repaints the whole page each tick, so nothing left by a help page or an editor remains. The hint
// is drawn last and lies over the text and menu.
void ScriptScreen::draw() {
    CLEARPAGE(page, UILOOK[UI_BACKGROUND]);
    CENTERBOX(POS_FROM_CENTRE, 12, PAGE_WIDTH_LESS_10, 15, 2, page);
    EDGEPRINT(title, title_x, 7, UILOOK[UI_TEXT], page);
    for (size_t i = 0; i < lines.size(); i++)
        EDGEPRINT(lines[i], 8, 25 + 10 * static_cast<int32_t>(i), UILOOK[UI_TEXT], page);
    DRAW_MENU(menu, state, page);
    if (state.PT == hint_item) WRAPPRINT(DEBUGGER_HINT, 0, POS_END, UILOOK[UI_SELECTED], page, PAGE_WIDTH, true);
}

namespace {

// The interpreter's next stuck-script check waits 1.1 s after a screen closes.
void postpone_stuck_check() {
    // The check time is an absolute clock value in seconds. After a long stay in a dialog it would
    // lie in the past, and the check would be due as soon as the scripts went on.
    NEXT_INTERPRETER_CHECK_TIME = allmodex_clock.now() + 1.1;
}

// The values are the positions of the items in script_error_screen's menu, so the list there and
// this enum must change together.
enum ErrorChoice : int32_t {
    choiceIgnore = 0,
    choiceSuppressAll = 1,
    choiceStopScript = 2,
    choiceSuppressSource = 3,
    choiceExit = 4,
    choiceSliceDebugger = 5,
    choiceScriptDebugger = 6,
    choiceReload = 7,
};

// Acts on a chosen item of the error screen: true when the screen closes.
bool act_on_error_choice(int32_t item, const ERROR_SOURCE& source) {
    switch (item) {
        case choiceIgnore:
            return true;
        case choiceSuppressAll:
            // Reports at or below this level are dropped, so engine bugs, level 8 and up, still
            // come through.
            ERR_SUPPRESS_LVL = 7;
            return true;
        case choiceStopScript:
            // Only a fibre the interpreter is running can be stopped.
            if (INSIDEINTERPRETER && NOWSCRIPT >= 0) KILLSCRIPTTHREAD();
            return true;
        case choiceSuppressSource:
            // The triple was taken before the screen opened, so it names the place of the report
            // even if the debugger was used since. One made with no script running has no effect,
            // as the lookup is skipped then.
            IGNORELIST.push_back(source);
            return true;
        case choiceExit:
            DEBUG("scripterr: User opted to quit");
            // Does not return, so control cannot run on into the next case.
            exit_program(false, 1);
        case choiceSliceDebugger: {
            Slice* root = game_slice_root();
            open_slice_editor(root, 0, "", false, false);
            return false;
        }
        case choiceScriptDebugger:
            // 2 is the interactive mode on a blank page. The word goes in by reference, so the
            // debugger can change it, and the false below brings the user back to the error screen
            // afterwards.
            debug_scripts_word() = 2;
            open_script_debugger(debug_scripts_word(), false);
            return false;
        case choiceReload:
            RELOAD_SCRIPTS(true);
            return true;
        default:
            return false;
    }
}

std::string level_prefix(int32_t errlvl) {
    if (errlvl >= 8) return "PLEASE REPORT THIS POSSIBLE ENGINE BUG\n";
    if (errlvl == 7) return "Script data may be corrupt or unsupported:\n";
    return "";
}

// What is done before the loop is undone after it: profiler timing, the nesting count and the
// graphics and input state. A new way out of the loop should use break, so that these steps still
// run.
void show_error_screen(const std::string& e, int32_t errlvl, const ERROR_SOURCE& source) {
    profiler_stop_fibre_timing();
    // Must come before the screen is built, since script_error_screen offers the debugger and
    // reload items just when the count is 1.
    RECURSIVECALL++;
    std::unique_ptr<ScriptScreen> screen = script_error_screen(e, errlvl);

    PUSH_AND_RESET_GFXIO_STATE();
    for (;;) {
        SETWAIT(TICK_MS);
        SETKEYS();
        if (KEYVAL(ctlCancel) > 1) break;
        if (KEYVAL(scF1) > 1) SHOW_HELP("game_scripterr");
        // The action runs only once an item is activated. When it returns false the loop goes on
        // and draws the screen again.
        if (ENTER_SPACE_CLICK(screen->state) && act_on_error_choice(screen->state.PT, source)) break;
        USEMENU(screen->state, screen->menu);
        screen->draw();
        SETVISPAGE(screen->page);
        // Nobody presses a key in an automatic test, so the first drawn frame is recorded and the
        // program ends.
        if (autotest_mode()) {
            write_checkpoint();
            exit_program(false, 1);
        }
        DOWAIT();
    }
    POP_GFXIO_STATE();
    RECURSIVECALL--;
    postpone_stuck_check();
    profiler_start_fibre_timing();
}

}  // namespace

std::unique_ptr<ScriptScreen> script_error_screen(const std::string& e, int32_t errlvl) {
    const std::string text =
        level_prefix(errlvl) + e + "\n\n  Call chain (current script last):\n" + SCRIPT_CALL_CHAIN(true);
    // The order must match ErrorChoice, because the cursor position is used directly as the
    // choice.
    std::vector<std::string> items = {"Ignore",
                                      "Don't display any more script errors",
                                      "Stop this script",
                                      "Suppress errors from this source",
                                      "Exit game (without saving)",
                                      "Enter slice debugger"};
    int32_t cursor = 0;
    // The debugger item is added on both paths, which keeps it at 6 and the reload item at 7. If
    // the debugger was already on, the cursor starts at 6, so confirming at once leads back to it.
    if (RECURSIVECALL == 1) {
        if (debug_scripts_word() != 0) {
            items.push_back("Return to script debugger");
            cursor = choiceScriptDebugger;
        } else {
            items.push_back("Enter script debugger");
        }
        if (running_as_slave()) items.push_back("Reload scripts");
    }
    return std::make_unique<ScriptScreen>(SCRIPTERR_TITLE(errlvl), POS_CENTRE, text, items, cursor,
                                          choiceScriptDebugger);
}

// SCRIPT_INTERRUPT switches on these positions as plain numbers, 0 to 4 and 5 for reload, so keep
// both in step; the last argument, 4, ties the hint to the debugger item. The title's 17
// characters at 8 pixels are 136 wide, and half of that is the 68 subtracted.
std::unique_ptr<ScriptScreen> script_interrupt_screen() {
    const std::string text =
        "A script may be stuck in an infinite loop. Press F1 for more help\n\n"
        "  Call chain (current script last):\n" +
        SCRIPT_CALL_CHAIN(true);
    std::vector<std::string> items = {"Continue running", "Stop the script fibre", "Stop all scripts", "Exit game",
                                      "Enter script debugger"};
    if (running_as_slave()) items.push_back("Reload scripts");
    // The title's 17 characters centred.
    return std::make_unique<ScriptScreen>("A script is stuck", POS_FROM_CENTRE - 68, text, items, 0, 4);
}

// The tests run in a fixed order: a level at or below ERR_SUPPRESS_LVL leaves no trace, while a
// report stopped by a later test has already been logged.
void report_script_error(const std::string& e, int32_t errlvl) {
    if (errlvl <= ERR_SUPPRESS_LVL) return;
    // The log gets the untrimmed chain. Outside the interpreter it is empty and the line reads
    // like "Scripterr(4): : message".
    const std::string chain = INSIDEINTERPRETER ? SCRIPT_CALL_CHAIN(false) : "";
    DEBUG("Scripterr(" + std::to_string(errlvl) + "): " + chain + ": " + e);
    if (!SHOULD_DISPLAY_ERROR_TO_USER(errlvl)) return;
    const ERROR_SOURCE source = CURRENT_ERROR_SOURCE();
    if (NOWSCRIPT >= 0 && std::find(IGNORELIST.begin(), IGNORELIST.end(), source) != IGNORELIST.end()) return;
    // RECURSIVECALL counts the open screens: with 5 open, a sixth report is just logged.
    if (RECURSIVECALL >= MAX_NESTED_ERROR_SCREENS) {
        DEBUG("scripterr: " + std::to_string(RECURSIVECALL) + " error screens are open already; not showing another");
        return;
    }
    show_error_screen(e, errlvl, source);
}

// ---- The stuck-script dialog -----------------------------------------------------------------

bool SCRIPT_INTERRUPT() {
    // Cancel, "Continue running" and "Reload scripts" leave the result false; stopping scripts or
    // entering the debugger makes it true.
    profiler_stop_fibre_timing();
    DEBUG("Script interrupted: " + SCRIPT_CALL_CHAIN(false));
    std::unique_ptr<ScriptScreen> screen = script_interrupt_screen();

    bool result = false;
    PUSH_AND_RESET_GFXIO_STATE();
    for (;;) {
        SETWAIT(TICK_MS);
        SETKEYS();
        if (KEYVAL(ctlCancel) > 1) break;
        if (KEYVAL(scF1) > 1) SHOW_HELP("game_script_interrupt");
        if (ENTER_SPACE_CLICK(screen->state)) {
            switch (screen->state.PT) {
                case 1:
                    KILLSCRIPTTHREAD();
                    result = true;
                    break;
                case 2:
                    KILLALLSCRIPTS();
                    result = true;
                    break;
                case 3:
                    DEBUG("script_interrupt: User opted to quit");
                    exit_program(false, 1);
                case 4:
                    debug_scripts_word() = 2;
                    open_script_debugger(debug_scripts_word(), false);
                    result = true;
                    break;
                case 5:
                    RELOAD_SCRIPTS(true);
                    break;
            }
            // The breaks inside the switch leave only the switch; this one leaves the loop, so any
            // chosen item closes the dialog, also item 0, which has no case.
            break;
        }
        USEMENU(screen->state, screen->menu);
        screen->draw();
        SETVISPAGE(screen->page);
        DOWAIT();
    }
    POP_GFXIO_STATE();
    // Wipes the dialog from the visible page, so it does not linger until the game draws its next
    // frame.
    CLEARPAGE(screen->page);
    SETVISPAGE(screen->page);
    postpone_stuck_check();
    profiler_start_fibre_timing();
    return result;
}

// These are plain assignments, so a repeated call does no harm. The lower layers reach the screens
// through these pointers and need not include this code.
void install_script_error_hooks() {
    error_hooks.scripterr = report_script_error;
    error_hooks.script_context_name = INTERPRETER_CONTEXT_NAME;
    error_hooks.error_level_shown = SHOULD_DISPLAY_ERROR_TO_USER;
    interpreter_hooks.script_interrupt = SCRIPT_INTERRUPT;
    interpreter_hooks.twochoice = TWOCHOICE;
}
