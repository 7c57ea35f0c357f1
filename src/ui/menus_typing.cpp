// Select by typing: the query built from typed text, the searches over a
// menu's captions, and the marked match in the cursor row.
#include <algorithm>

#include "backends/textinput.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/widgets.h"

using namespace menus_detail;

namespace {

// Typing that pauses longer than this starts a new query.
constexpr double QUERY_PAUSE_SECONDS = 0.7;

// The public searches differ just in what they put into the searcher. SELECT_MENUITEM reads
// FINDFUNC and hands the searcher on to it, so both fields are set before the call.
void select_with(MENUSEARCHER& searcher, int32_t (*findfunc)(MENUSEARCHER&, const std::string&,
                                                              const std::string&),
                 const std::string& excludeword, SELECTTYPESTATE& selectst, MENUSTATE& state) {
    searcher.FINDFUNC = findfunc;
    searcher.EXCLUDEWORD = excludeword;
    SELECT_MENUITEM(searcher, selectst, state);
}

}  // namespace

// MENU_ARRAY wins over MENU_VECTOR when it is set. An index outside the menu gives an empty
// caption instead of a bad read.
std::string MENUSEARCHER::TEXT(int32_t index) const {
    if (MENU_ARRAY) return MENU_ARRAY->in_bounds(index) ? (*MENU_ARRAY)[index] : std::string();
    if (index < 0 || index >= array_length(MENU_VECTOR)) return "";
    return menu_item_at(MENU_VECTOR, index).TEXT;
}

bool MENUSEARCHER::SELECTABLE(int32_t index) const {
    if (MENU_ARRAY) return true;
    if (index < 0 || index >= array_length(MENU_VECTOR)) return false;
    return !menu_item_at(MENU_VECTOR, index).UNSELECTABLE;
}

// Returns true when new text entered the query, which tells the caller to run a search. The pause
// is checked before the input is read, so an old query is dropped even on a call that brings no
// text.
bool SELECT_BY_TYPING(SELECTTYPESTATE& selectst, bool allow_numbers) {
    const double now = allmodex_clock.now();
    if (now - selectst.LAST_INPUT_TIME > QUERY_PAUSE_SECONDS) SELECT_CLEAR(selectst);
    const std::string intext = GETINPUTTEXT();
    if (intext.empty()) return false;
    // The first character decides for the whole text. A refused text changes neither the buffer
    // nor the time of the last input.
    if (!allow_numbers && ((intext[0] >= '0' && intext[0] <= '9') || intext[0] == '-'))
        return false;
    selectst.LAST_INPUT_TIME = now;
    selectst.BUFFER += LCASE_ASCII(intext);
    const std::string& buffer = selectst.BUFFER;
    // Digits are tested first so that "11" stays "11" and does not shrink to "1" as a repeated
    // letter would. With letters, "ss" gives "s" but "ssa" gives "ssa", since BUFFER keeps all
    // that was typed.
    if (buffer[0] >= '0' && buffer[0] <= '9') {
        selectst.QUERY = buffer;
    } else if (buffer.find_first_not_of(buffer[0]) == std::string::npos) {
        // One letter typed again and again steps through the items it starts.
        selectst.QUERY = buffer.substr(0, 1);
    } else {
        selectst.QUERY = buffer;
    }
    return true;
}

// QUERY_AT stays as it was; the empty QUERY is what makes the highlight return the caption
// unmarked.
void SELECT_CLEAR(SELECTTYPESTATE& selectst) {
    selectst.BUFFER.clear();
    selectst.QUERY.clear();
    selectst.HIGHLIGHT_AT = 1;
}

int32_t MENUSEARCHER_FIND_WORD_BOUNDARY(MENUSEARCHER& searcher, const std::string& itemtext,
                                        const std::string& query) {
    // SELECT_BY_TYPING has already put the query in lower case, so lowering the caption is enough
    // to ignore case.
    return FIND_ON_WORD_BOUNDARY_EXCLUDING(LCASE_ASCII(itemtext), query, searcher.EXCLUDEWORD);
}

// Gives a position counted from 1, which leaves 0 for no match: "ga" in "Save Game" is found at
// offset 5 and returned as 6.
int32_t MENUSEARCHER_FIND_INSTR(MENUSEARCHER&, const std::string& itemtext,
                                const std::string& query) {
    const size_t at = LCASE_ASCII(itemtext).find(query);
    return at == std::string::npos ? 0 : static_cast<int32_t>(at) + 1;
}

void SELECT_ON_WORD_BOUNDARY(const StrArray& menu, SELECTTYPESTATE& selectst, MENUSTATE& state) {
    SELECT_ON_WORD_BOUNDARY_EXCLUDING(menu, selectst, state, "");
}

void SELECT_ON_WORD_BOUNDARY(BASICMENUITEM* menu, SELECTTYPESTATE& selectst, MENUSTATE& state) {
    SELECT_ON_WORD_BOUNDARY_EXCLUDING(menu, selectst, state, "");
}

void SELECT_ON_WORD_BOUNDARY_EXCLUDING(const StrArray& menu, SELECTTYPESTATE& selectst,
                                       MENUSTATE& state, const std::string& excludeword) {
    MENUSEARCHER searcher(menu);
    select_with(searcher, MENUSEARCHER_FIND_WORD_BOUNDARY, excludeword, selectst, state);
}

void SELECT_ON_WORD_BOUNDARY_EXCLUDING(BASICMENUITEM* menu, SELECTTYPESTATE& selectst,
                                       MENUSTATE& state, const std::string& excludeword) {
    MENUSEARCHER searcher(menu);
    select_with(searcher, MENUSEARCHER_FIND_WORD_BOUNDARY, excludeword, selectst, state);
}

void SELECT_INSTR(const StrArray& menu, SELECTTYPESTATE& selectst, MENUSTATE& state) {
    MENUSEARCHER searcher(menu);
    select_with(searcher, MENUSEARCHER_FIND_INSTR, "", selectst, state);
}

// Moves PT to the first row that matches. When none does, PT stays where it is and QUERY_AT ends
// as 0.
void SELECT_MENUITEM(MENUSEARCHER& searcher, SELECTTYPESTATE& selectst, MENUSTATE& state) {
    selectst.QUERY_AT = 0;
    if (!searcher.FINDFUNC || state.LAST < state.FIRST) return;
    int32_t index = state.PT;
    // A single letter starts at the row after the cursor, so repeating it steps on; a longer query
    // starts at the cursor's own row, which may still match. With rows 0 to 4 and PT 2, "s" tries
    // 3, 4, 0, 1, 2.
    if (selectst.QUERY.size() == 1) LOOPVAR(index, state.FIRST, state.LAST, 1);
    const int64_t count = int64_t{state.LAST} - state.FIRST + 1;
    for (int64_t tries = 0; tries < count; tries++) {
        selectst.QUERY_AT = searcher.FINDFUNC(searcher, searcher.TEXT(index), selectst.QUERY);
        if (selectst.QUERY_AT != 0) {
            state.PT = index;
            RESET_MENU_EDIT_STATE();
            // Records the move as one made by typing; otherwise the highlight functions would see
            // a changed cursor and clear the query.
            selectst.REMEMBER_PT = state.PT;
            return;
        }
        LOOPVAR(index, state.FIRST, state.LAST, 1);
    }
}

void HIGHLIGHT_MENU_TYPING_SELECTION(const StrArray& menu, StrArray& menu_display,
                                     SELECTTYPESTATE& selectst, MENUSTATE& state) {
    if (selectst.REMEMBER_PT != state.PT) SELECT_CLEAR(selectst);
    selectst.REMEMBER_PT = state.PT;
    menu_display = menu;
    if (menu.in_bounds(state.PT))
        menu_display[state.PT] = HIGHLIGHT_MENU_TYPING_SELECTION_STRING(menu[state.PT], selectst);
}

void HIGHLIGHT_MENU_TYPING_SELECTION(BASICMENUITEM* menu, BASICMENUITEM*& menu_display,
                                     SELECTTYPESTATE& selectst, MENUSTATE& state) {
    // PT is used below as an index into the vector from 0, so the state must span exactly the
    // whole menu.
    if (state.FIRST != 0 || state.LAST != array_length(menu) - 1)
        showbug("highlight_menu_typing_selection: bad MenuState");
    if (selectst.REMEMBER_PT != state.PT) SELECT_CLEAR(selectst);
    selectst.REMEMBER_PT = state.PT;
    array_t dest = menu_display, src = menu;
    array_assign(&dest, &src);  // a copy of the same element type
    menu_display = static_cast<BASICMENUITEM*>(dest);
    if (state.PT >= 0 && state.PT < array_length(menu_display)) {
        std::string& caption = menu_item_at(menu_display, state.PT).TEXT;
        caption = HIGHLIGHT_MENU_TYPING_SELECTION_STRING(caption, selectst);
    }
}

std::string HIGHLIGHT_MENU_TYPING_SELECTION_STRING(const std::string& z,
                                                   SELECTTYPESTATE& selectst) {
    if (selectst.HIGHLIGHT_AT == 0) selectst.HIGHLIGHT_AT = 1;
    // The last found position is kept in HIGHLIGHT_AT, so a query that no longer matches still
    // marks the place where it last did, in the other colour: on "Save Game", "ga" followed by a
    // failing "gax" leaves "Ga" marked.
    if (selectst.QUERY_AT != 0) selectst.HIGHLIGHT_AT = selectst.QUERY_AT;
    if (selectst.HIGHLIGHT_AT < 1 || selectst.QUERY.empty()) return z;
    const size_t start = std::min(size_t(selectst.HIGHLIGHT_AT) - 1, z.size());
    size_t match_len = 0;
    while (start + match_len < z.size() && match_len < selectst.QUERY.size() &&
           LCASE_ASCII(z.substr(start + match_len, 1)) ==
               LCASE_ASCII(selectst.QUERY.substr(match_len, 1)))
        match_len++;
    // With nothing in common, one character is still marked, except in a caption that opens with
    // "${". The next line takes it back when start is at the end of the caption.
    if (match_len == 0 && !STARTS_WITH(z, "${")) match_len = 1;
    match_len = std::min(match_len, z.size() - start);
    const int32_t colour =
        UILOOK[size_t(selectst.QUERY_AT != 0 ? UI_HIGHLIGHT_B : UI_SELECTED_DISABLED)];
    return z.substr(0, start) + BGCOL_TEXT(z.substr(start, match_len), colour) +
           z.substr(start + match_len);
}
