// The slice editor's lookup codes and their names (slicelookup.h).
#include "tools/slicelookup.h"

#include <algorithm>

#include "backends/input.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/util.h"
#include "foundation/vector.h"
#include "gamedata/gamestrings.h"
#include "gamedata/opengame.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "slices/slices.h"
#include "storage/filelayer.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_internal.h"
#include "tools/slicelookup_internal.h"
#include "ui/menus.h"
#include "ui/stredit.h"
#include "ui/widgets.h"

using sliceedit::held;
using sliceedit::pressed;

namespace {

// Names, captions, lists and stores the numeric lookup codes that slices carry. The names live in
// a vector indexed by code, filled by load_slice_lookup and written back by save_slice_lookup.
// They are edited on two paths: LOOKUP_CODE_GRABBER handles one tick of keys and saves each name
// change at once, while EDIT_SLICE_LOOKUP_CODES runs its own loop over the rows built by
// lookup_code_rows and saves once on leaving. Both paths call SHRINK_LOOKUP_LIST before saving, so
// the list keeps a free entry for the next name.
bool blank(const std::string& s) { return s.find_first_not_of(' ') == std::string::npos; }

// Signed, so an empty list gives -1 and the loops and range checks that start at code 1 find
// nothing.
int32_t last_index(const std::vector<std::string>& slicelookup) {
    return static_cast<int32_t>(slicelookup.size()) - 1;
}

// Every engine code, in the order the list offers them in group -1: runs of
// consecutive codes, each from `from` down to `to`.
struct CodeRun {
    // Both ends are included and the codes count downwards: -200 to -208 gives nine rows.
    int32_t from, to;
};
constexpr CodeRun ALL_ENGINE_CODES[] = {
    {-100, -100},         // the title menu
    {-200, -208},         // the thing browsers
    {-300, -301},         // the text prompt
    {-400, -411},         // the sprite set editor
    {-100000, -100004},   // the root and the text box's parts
    {-100016, -100019},   // the text box's boxes and root
    {-100005, -100009},   // map mode's layers
    {-100020, -100020},   // the map overlay
    {-100010, -100015},   // walkabouts and the backdrop
    {-101000, -101015},   // the map layers
    {-102000, -102028},   // the engine's screens
    {-102100, -102100},   // the pathfinding marker
};

// Milliseconds for one pass of the modal list's loop, about 18 passes a second.
constexpr int32_t TICK_MS = 55;

// A row of the list that is a heading, not a code.
void append_header(SIMPLEMENUITEM*& menu, const std::string& caption) {
    // A heading shares DAT 0 with the "None" row; only UNSELECTABLE tells the two apart.
    APPEND_SIMPLEMENU_ITEM(menu, caption, YES, -1 - UI_TEXT, 0);
}

}  // namespace

// ---- Names and captions --------------------------------------------------------------------

std::string SLICE_LOOKUP_CODE_CAPTION(int32_t code, const std::vector<std::string>& slicelookup) {
    if (code == 0) return "None";
    if (code < 0) return "[sl:" + SLICELOOKUPCODENAME(code) + "]";
    // The code is above 0 here, so the cast cannot wrap. A code past the end of the list is as
    // unnamed as one with an empty entry.
    const size_t at = static_cast<size_t>(code);
    if (at < slicelookup.size() && !slicelookup[at].empty()) return std::to_string(code) + " sli:" + slicelookup[at];
    return std::to_string(code) + " (Unnamed)";
}

bool SPECIAL_CODE_KINDLIMIT_CHECK(int32_t kindlimit, int32_t slicekind) {
    switch (kindlimit) {
        case kindNone: return false;
        case kindAny: return true;
        case kindGrid: return slicekind == slGrid;
        case kindSelect: return slicekind == slSelect;
        case kindSprite: return slicekind == slSprite;
        case kindPlank: return slicekind == slText || slicekind == slRectangle || slicekind == slSelect;
        case kindText: return slicekind == slText;
        case kindGridOrLayout: return slicekind == slGrid || slicekind == slLayout;
        default:
            DEBUG("Unknown slice lookup code kindlimit constant " + std::to_string(kindlimit));
            return false;
    }
}

void SHRINK_LOOKUP_LIST(std::vector<std::string>& slicelookup) {
    size_t last_named = 0;
    // The test comes before the decrement, so index 0 is still visited and the unsigned counter
    // does not wrap inside the body.
    for (size_t i = slicelookup.size(); i-- > 0;) {
        if (!blank(slicelookup[i])) {
            last_named = i;
            break;
        }
    }
    // Blank entries below the last name stay, because a position is a code and closing a gap would
    // renumber the names after it. With names at 1 and 4 the size becomes 6 and code 5 is free;
    // with no names last_named stays 0 and the size becomes 2.
    if (slicelookup.size() != last_named + 2) slicelookup.resize(last_named + 2);
}

// ---- The file ------------------------------------------------------------------------------

std::string sliceedit::slice_lookup_file() { return WORKINGDIR + "/slicelookup.txt"; }

void sliceedit::load_slice_lookup(std::vector<std::string>& slicelookup) {
    slicelookup.assign(11, "");
    LOAD_STRING_LIST(slicelookup, slice_lookup_file());
    // The rows and both editors start at code 1, so that entry must exist for a first name to have
    // somewhere to go.
    if (slicelookup.size() < 2) slicelookup.resize(2);
}

void sliceedit::save_slice_lookup(const std::vector<std::string>& slicelookup) {
    if (CAN_WRITE_TO_WORKINGDIR == NO) return;
    SAVE_STRING_LIST(slicelookup, slice_lookup_file());
}

// ---- Editing in place ----------------------------------------------------------------------

bool LOOKUP_CODE_GRABBER(int32_t& code, SLICEEDITSTATE& ses, int32_t lowerlimit, int32_t upperlimit) {
    std::vector<std::string>& names = ses.SLICELOOKUP;
    const bool arrow_down = held(ctlLeft) || held(ctlRight);
    if (!ses.EDITING_LOOKUP_NAME || arrow_down) {
        // The number is tried first and a change returns at once, so one tick changes the code or
        // a name but not both.
        if (INTGRABBER(code, lowerlimit, upperlimit, ctlLeft, ctlRight, false, true, false, WHEELRIGHTBUTTON)) {
            // Wrapped from the bottom: the first free code is more use than the top one.
            if (code == upperlimit && held(ctlLeft)) code = std::max(last_index(names), 1);
            ses.EDITING_LOOKUP_NAME = false;
            return true;
        }
    }
    if (code >= 1 && code <= last_index(names)) {
        // Typing works on a copy, so the list and the file are touched only when STRGRABBER
        // reports a change.
        std::string name = names[static_cast<size_t>(code)];
        if (STRGRABBER(name, LOOKUP_NAME_MAX_LENGTH)) {
            names[static_cast<size_t>(code)] = SANITIZE_SCRIPT_IDENTIFIER(name, true);
            // Naming the last entry makes the list grow: with entries 0 to 5, a name for code 5
            // adds entry 6. This runs before the save so that the file gets the adjusted list.
            SHRINK_LOOKUP_LIST(names);
            sliceedit::save_slice_lookup(names);
            ses.EDITING_LOOKUP_NAME = true;
            ses.LAST_LOOKUP_NAME_EDIT = allmodex_clock.now();
            return true;
        }
    }
    return false;
}

// ---- The list ------------------------------------------------------------------------------

SIMPLEMENUITEM* sliceedit::lookup_code_rows(const SLICEEDITSTATE& ses, const std::vector<std::string>& slicelookup,
                                            int32_t slicekind, int32_t& userdef_start) {
    SIMPLEMENUITEM* menu = nullptr;
    V_NEW(menu, 0, 2);
    // DAT -1 marks the row that leaves without choosing, while 0 on the next row is a real choice.
    APPEND_SIMPLEMENU_ITEM(menu, "Previous Menu...", NO, 0, -1);
    APPEND_SIMPLEMENU_ITEM(menu, "None", NO, 0, 0);
    bool special_header = false;
    for (const SPECIALLOOKUPCODE& special : ses.SPECIALCODES) {
        if (special.CODE == 0 || !SPECIAL_CODE_KINDLIMIT_CHECK(special.KINDLIMIT, slicekind)) continue;
        // The heading is added with the first code that passes the kind check, so a slice type
        // with no such codes gets no empty section.
        if (!special_header) append_header(menu, "Special Lookup Codes");
        special_header = true;
        APPEND_SIMPLEMENU_ITEM(menu, special.CAPTION, NO, 0, special.CODE);
    }
    // This section ignores the kind limits, so a code that also passed the check above can have
    // two rows.
    if (ses.COLLECTION_GROUP_NUMBER == -1) {
        append_header(menu, "All Special Lookup Codes");
        for (const CodeRun& run : ALL_ENGINE_CODES)
            for (int32_t code = run.from; code >= run.to; code--)
                APPEND_SIMPLEMENU_ITEM(menu, SLICELOOKUPCODENAME(code), NO, 0, code);
    }
    // Taken before the heading is appended, so it is the heading's own index and code n lands on
    // row userdef_start + n.
    userdef_start = array_length(menu);
    append_header(menu, "User Defined Lookup Codes");
    for (int32_t code = 1; code <= last_index(slicelookup); code++)
        APPEND_SIMPLEMENU_ITEM(menu, slicelookup[static_cast<size_t>(code)], NO, 0, code);
    return menu;
}

// Edits the names and the matching menu rows side by side until the user chooses or cancels. Both
// exits leave through the same cleanup, so the pages and the menu are freed and the names saved in
// either case.
int32_t EDIT_SLICE_LOOKUP_CODES(SLICEEDITSTATE& ses, std::vector<std::string>& slicelookup, int32_t start_at_code,
                                int32_t slicekind) {
    int32_t result = start_at_code;
    int32_t userdef_start = 0;
    SIMPLEMENUITEM* menu = sliceedit::lookup_code_rows(ses, slicelookup, slicekind, userdef_start);

    MENUSTATE state;
    state.AUTOSIZE = YES;
    MENUOPTIONS opts;
    opts.HIGHLIGHT = YES;
    INIT_MENU_STATE(state, menu, opts);
    for (int32_t i = 0; i < array_length(menu); i++) {
        // Stops at the first match, so a code listed in two sections puts the cursor on its upper
        // row. A code without a row leaves the cursor where INIT_MENU_STATE put it.
        if (!menu[i].UNSELECTABLE && menu[i].DAT == start_at_code) {
            state.PT = i;
            CORRECT_MENU_STATE(state);
            break;
        }
    }

    int32_t vis = ALLOCATEPAGE();
    int32_t dpage = ALLOCATEPAGE();
    SETKEYS(true);
    for (;;) {
        SETWAIT(TICK_MS);
        SETKEYS(true);
        USEMENU(state, menu);
        // An invalid cursor reads as -1, like the "Previous Menu..." row, so accepting it keeps
        // start_at_code.
        const int32_t curcode = state.PT_VALID() ? menu[state.PT].DAT : -1;
        if (pressed(ctlCancel)) break;
        if (pressed(scF1)) SHOW_HELP("slice_lookup_codes");
        // Space is left to the name typing below, so a held space bar does not accept a row.
        if (!held(scSpace) && ENTER_SPACE_CLICK(state)) {
            if (curcode != -1) result = curcode;
            break;
        }
        if (state.PT > userdef_start && curcode >= 1 && curcode <= last_index(slicelookup)) {
            // A reference into the vector: the emplace_back below may move the entries, so it must
            // not be used after that call.
            std::string& name = slicelookup[static_cast<size_t>(curcode)];
            if (STRGRABBER(name, LOOKUP_NAME_MAX_LENGTH)) {
                name = SANITIZE_SCRIPT_IDENTIFIER(name, true);
                menu[state.PT].TEXT = name;
            }
            // Typing into the last row always leaves a free one below it.
            if (state.PT == array_length(menu) - 1 && !blank(name)) {
                slicelookup.emplace_back();
                APPEND_SIMPLEMENU_ITEM(menu, "", NO, 0, last_index(slicelookup));
                // LAST has to follow the added row, or the cursor could not reach it.
                state.LAST = array_length(menu) - 1;
            }
        }
        CLEARPAGE(dpage);
        DRAW_FULLSCREEN_SCROLLBAR(state, 0, dpage, ALIGNRIGHT);
        STANDARDMENU(menu, state, 0, 0, dpage, opts);
        // Only the page numbers change places, so freeing vis and dpage after the loop releases
        // both pages whichever one is showing.
        std::swap(vis, dpage);
        SETVISPAGE(vis);
        DOWAIT();
    }
    FREEPAGE(vis);
    FREEPAGE(dpage);
    v_free(menu);

    // Names cleared during the loop keep their entries until here. The call also guarantees that
    // entry 0 exists for the next line.
    SHRINK_LOOKUP_LIST(slicelookup);
    slicelookup[0].clear();
    sliceedit::save_slice_lookup(slicelookup);
    return result;
}
