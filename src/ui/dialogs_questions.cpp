// The questions of the dialogs module (dialogs.h): the choice menu and its
// two-choice and yes/no forms, and the file-name prompt.
#include <algorithm>
#include <vector>

#include "backends/input.h"
#include "backends/replay.h"
#include "foundation/encoding.h"
#include "foundation/files.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "gamedata/fades.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "ui/dialogs.h"
#include "ui/helpviewer.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/stredit.h"
#include "ui/widgets.h"

namespace {

// The file browser's kind for picking a folder.
constexpr int32_t BROWSE_FOLDER = 10;

using menus_detail::page_frame;
using menus_detail::pressed;

// Strips only the space character, so tabs stay. A string of nothing but spaces leaves early,
// because find_first_not_of then gives npos, which substr cannot take as a start. For "  ab "
// first is 2 and the last kept index is 3, so 2 characters are copied.
std::string trim_spaces(const std::string& s) {
    const size_t first = s.find_first_not_of(' ');
    if (first == std::string::npos) return "";
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

// The right and bottom edges lie outside: with X 10 and WIDE 5 the columns 10 to 14 count and 15
// does not, so rectangles that touch never share a point.
bool inside(const RECTTYPE& r, const XYPAIR& p) {
    return p.X >= r.X && p.X < r.X + r.WIDE && p.Y >= r.Y && p.Y < r.Y + r.HIGH;
}

}  // namespace

// ---- Choices ---------------------------------------------------------------------------------

int32_t multichoice(const std::string& capt, const std::vector<std::string>& choices, int32_t defaultval,
                    int32_t escval, const std::string& helpkey, bool /*centerlines*/,
                    const std::string& extra_message) {
    MENUDEF menu;
    for (const std::string& choice : choices) APPEND_MENU_ITEM(menu, choice);
    menu.ANCHORVERT = ALIGNTOP;
    menu.ALIGNVERT = ALIGNTOP;
    menu.WITHTAGS = YES;
    MENUSTATE state;
    state.ACTIVE = YES;
    state.PT = defaultval;
    INIT_MENU_STATE(state, menu);

    const int32_t vis = GETVISPAGE();
    const int32_t backdrop = DUPLICATEPAGE(vis);
    // Paired with POP_GFXIO_STATE after the loop. The loop is left only by its break, so a new way
    // out must also reach the pop, the page restore and the FREEPAGE.
    PUSH_AND_RESET_GFXIO_STATE();
    const int32_t nchoices = static_cast<int32_t>(choices.size());
    int32_t result = escval;
    for (;;) {
        SETWAIT(55);
        SETKEYS();
        const MOUSEINFO& mouse = READMOUSE();
        bool done = false;
        // The click is judged against menu.RECT as it stood before this tick's layout, which is
        // the menu the player was looking at.
        if (pressed(ctlCancel) || (mouse.release & MOUSERIGHT) ||
            ((mouse.release & MOUSELEFT) && !inside(menu.RECT, mouse.pos()))) {
            result = escval;
            done = true;
        }
        if (pressed(scF1) && !helpkey.empty()) SHOW_HELP(helpkey);
        // Tested after the cancel controls, so when both come in one tick the chosen index
        // replaces escval.
        if (ENTER_SPACE_CLICK(state)) {
            result = state.PT;
            done = true;
        }
        if (done) break;
        USEMENU(state, menu);

        Frame* fr = page_frame(vis);
        const int32_t page_w = fr ? fr->w : 320, page_h = fr ? fr->h : 200;
        // Starting from the untouched copy each tick keeps the previous box and menu from showing
        // through.
        COPYPAGE(backdrop, vis);
        // The caption moves up 5 pixels for each choice after the first, making room for the
        // 10-pixel rows below: 2 choices raise it by 15, 5 choices by 30. The return value is the
        // y just below the box, where the menu goes.
        const int32_t bottom = basic_textbox(capt, -1, vis, POS_CENTRE_CLAMPED - 10 - 5 * (nchoices - 1));
        menu.OFFSET.Y = bottom + 2;
        // A caption taller than the page still leaves a row for the choices.
        menu.MAXROWS = std::max((page_h - menu.OFFSET.Y - 10) / 10, 1);
        menu.MAX_CHARS = page_w / 8 - 2;
        // Run again because the offset and the row and character limits were just set; it has to
        // come before DRAW_MENU.
        INIT_MENU_STATE(state, menu);
        DRAW_MENU(menu, state, vis);
        if (!helpkey.empty()) EDGEPRINT("F1 Help", POS_END, POS_END, UILOOK[UI_MENU_ITEM], vis);
        if (!extra_message.empty())
            WRAPPRINT(extra_message, 0, POS_END, UILOOK[UI_MENU_ITEM], vis, page_w, true, 1);
        SETVISPAGE(vis);
        DOWAIT();
    }
    POP_GFXIO_STATE();
    COPYPAGE(backdrop, vis);
    FREEPAGE(backdrop);
    return result;
}

int32_t TWOCHOICE(const std::string& capt, const std::string& stra, const std::string& strb, int32_t defaultval,
                  int32_t escval, const std::string& helpkey) {
    // Through the seam, so that a test (or a replay) can answer it.
    return MULTICHOICE(capt, {stra, strb}, defaultval, escval, helpkey, true, "");
}

// "Yes" is index 0, so each bool is turned into an index and back: with escval false, cancelling
// gives 1, which compares unequal to 0 and returns false.
bool yesno(const std::string& capt, bool defaultval, bool escval) {
    return TWOCHOICE(capt, "Yes", "No", defaultval ? 0 : 1, escval ? 0 : 1, "") == 0;
}

// ---- The file-name prompt ----------------------------------------------------------------------

std::string inputfilename(const std::string& query, const std::string& ext, std::string& directory,
                          const std::string& helpkey, const std::string& default_name, bool allow_overwrite) {
    std::string filename = default_name;
    int32_t tog = 0;
    bool foldermode = false;
    // The emptiness test comes second so that it also catches a path that trimming left empty.
    // directory is the caller's own string, so these changes remain even when the prompt is
    // cancelled.
    if (REAL_ISFILE(directory)) directory = TRIMFILENAME(directory);
    if (directory.empty()) directory = TRIM_TRAILING_SLASHES(ABSOLUTE_PATH(""));
    // Text input goes on with the first tick's input.
    for (;;) {
        SETWAIT(55);
        SETKEYS(true);
        tog = 1 - tog;
        if (pressed(ctlCancel)) {
            SETKEYS(false);
            return "";
        }
        if (pressed(scF1)) SHOW_HELP(helpkey);
        // With just two fields, up and down do the same thing: either one switches to the other
        // field.
        if (pressed(ctlUp) || pressed(ctlDown)) foldermode = !foldermode;
        if (pressed(scTab) || (foldermode && ENTER_OR_SPACE())) {
            // BROWSE works on a copy, so directory changes only once the picked folder is known to
            // exist and be writable.
            std::string start = directory;
            const std::string folder = BROWSE(BROWSE_FOLDER, start, "", "browse_for_folder");
            if (ISDIR(folder) && DIRISWRITEABLE(folder)) {
                directory = TRIM_TRAILING_SLASHES(folder);
                foldermode = false;
            }
        }
        if (!foldermode) {
            STRGRABBER(filename, 40);
            filename = FIXFILENAME(filename);
            if (pressed(scAnyEnter)) {
                // Trimmed only on Enter; doing it every tick would eat a space typed between two
                // words before the next letter arrived.
                filename = trim_spaces(filename);
                if (!filename.empty()) {
                    // ext is added for the existence test but not to the result: "/games", "hero"
                    // and ".rpg" test "/games/hero.rpg" and return "/games/hero".
                    const std::string path = JOIN_PATH(directory, filename);
                    if (IS_NOT_FILE(path + ext)) return path;
                    // After a refusal or a "No" the loop goes on with the typed name kept, ready
                    // for editing.
                    if (!allow_overwrite)
                        NOTIFICATION(filename + ext + " already exists");
                    else if (YESNO("That already exists, overwrite?", true, false))
                        return path;
                }
            }
        }

        const int32_t page = GETVISPAGE();
        CLEARPAGE(page);
        const int32_t text_col = UILOOK[UI_TEXT];
        EDGEPRINT(query, POS_CENTRE, 20, text_col, page);
        EDGEPRINT("Output directory (TAB to select):", POS_CENTRE, 35, text_col, page);
        // tog swaps between 0 and 1 each tick, so the active field alternates between two
        // neighbouring UI colours while the other stays plain.
        const int32_t flash = UILOOK[UI_SELECTED + tog], plain = UILOOK[UI_MENU_ITEM];
        TEXTCOLOR(foldermode ? flash : plain, UILOOK[UI_HIGHLIGHT_A]);
        PRINTSTR(DECODE_FILENAME(directory), POS_CENTRE_SHOWN, 45, page);
        TEXTCOLOR(foldermode ? plain : flash, UILOOK[UI_HIGHLIGHT_A]);
        // The placeholder is only drawn; filename itself stays empty, so Enter is still ignored.
        PRINTSTR((filename.empty() ? "<type filename>" : filename) + FGTAG(text_col, ext), POS_CENTRE_SHOWN, 60, page,
                 true);
        SETVISPAGE(page);
        DOWAIT();
    }
}

void install_question_hooks() {
    ui_hooks.multichoice = multichoice;
    ui_hooks.yesno = yesno;
    ui_hooks.inputfilename = inputfilename;
    ui_hooks.pop_warning = pop_warning;
    ui_hooks.prompt_for_string = prompt_for_string;
    ui_hooks.show_help = show_help;
    replay_hooks.show_help = show_help;
    // The replay hook passes four arguments, and default arguments do not carry over through a
    // function pointer, so this wrapper lets multichoice fill in the rest: no help key and no
    // extra message.
    replay_hooks.multichoice = [](const std::string& caption, const std::vector<std::string>& choices,
                                  int defaultchoice, int escchoice) -> int {
        return multichoice(caption, choices, defaultchoice, escchoice);
    };
}
