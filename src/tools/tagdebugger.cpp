// The tag debugger (tagdebugger.h).
#include "tools/tagdebugger.h"

#include <algorithm>

#include "game/game.h"
#include "game/game_udts.h"
#include "game/menustack.h"
#include "game/moresubs.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/levels.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/colormatch.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "tools/debugtools_internal.h"
#include "ui/menus.h"

using namespace debugtools;

namespace {
// Draws a scrolling list of tags over a page and lets keys change them, all in one call per frame.
// TAGDISPLAY refreshes the list's limits, then handles the keys, then draws, so a key press shows
// in the same frame. The cursor and scroll live in the static state behind tagdisplay_state, while
// tag values go straight through ISTAG and SETTAG with no copy kept here.
constexpr int32_t UI_TEXT_OUTLINE = 14;
constexpr int32_t LIST_WIDTH = 208;
const char* const HELP = "To scroll:\n+/-/pgup/down\nTAB to toggle\nF4 expand/quit";
}  // namespace

// Built on the first call and handed out by reference, so changes made by a caller last into later
// frames.
MENUSTATE& tagdisplay_state() {
    static MENUSTATE ST;
    return ST;
}

void TAGDISPLAY(int32_t PAGE) {
    MENUSTATE& ST = tagdisplay_state();
    const int32_t LINEH = LINEHEIGHT(1);
    // The limits are set anew on each call, so a change of display mode or resolution takes effect
    // at once.
    ST.FIRST = 0;
    ST.LAST = MAX_TAG();
    // SIZE is one less than the number of rows: 6 shows seven, and a 200 pixel screen with 10
    // pixel lines would give 20 - 1 = 19, so twenty rows.
    ST.SIZE = GAM.DEBUG_SHOWTAGS == 1 ? 6 : std::min(MAX_TAG(), GET_RESOLUTION().Y / LINEH - 1);
    const int32_t COL0 = NEARCOLOR(MASTER, 140, 140, 140);
    const int32_t COL1 = NEARCOLOR(MASTER, 230, 230, 230);

    // With Ctrl held, plus and minus write the tag; otherwise they move the cursor, so one press
    // does not do both.
    if (held(scCtrl)) {
        if (pressed(scMinus) || pressed(scNumpadMinus)) {
            SETTAG(ST.PT, NO);
            TAG_UPDATES(true);
        }
        if (pressed(scEquals) || pressed(scNumpadPlus)) {
            SETTAG(ST.PT, YES);
            TAG_UPDATES(true);
        }
    } else if (pressed(scEnd)) {
        // The stored number is clamped to the list before it becomes the cursor, and the scroll is
        // then corrected to match.
        ST.PT = std::clamp(GEN[genLastTagName], 0, ST.LAST);
        CORRECT_MENU_STATE(ST);
    } else if (!USEMENU(ST, scMinus, scEquals)) {
        // The keypad pair is tried only when the main pair returned false, so the two do not both
        // move the cursor in one frame.
        USEMENU(ST, scNumpadMinus, scNumpadPlus);
    }
    // Stands outside the chain above, so it toggles the tag the cursor is on after any move made
    // in this frame.
    if (pressed(scTab)) {
        SETTAG(ST.PT, ISTAG(ST.PT, 0) ? NO : YES);
        TAG_UPDATES(true);
    }

    Frame* page = VPAGES[PAGE];
    const XYPAIR help = TEXTSIZE(HELP, page->w, 1, true, PAGE);
    FUZZYRECT(page->w - help.X, 0, help.X, help.Y, UILOOK[UI_TEXT_OUTLINE], PAGE, 50);
    // Right-aligned line by line inside the help box.
    int32_t y = 0;
    std::string rest = HELP;
    while (!rest.empty()) {
        size_t nl = rest.find('\n');
        // On the last line nl is npos: substr then takes all that is left, and rest becomes empty,
        // which ends the loop.
        std::string line = rest.substr(0, nl);
        rest = nl == std::string::npos ? "" : rest.substr(nl + 1);
        WRAPPRINT(line, page->w - TEXTWIDTH(line, 1), y, UILOOK[UI_MENU_ITEM], PAGE, page->w, true, 1);
        y += LINEH;
    }
    FUZZYRECT(0, 0, LIST_WIDTH, (ST.SIZE + 1) * LINEH, UILOOK[UI_TEXT_OUTLINE], PAGE, 50);
    const int32_t last_named = GEN[genLastTagName];
    for (int32_t i = ST.TOP; i <= ST.TOP + ST.SIZE && i <= ST.LAST; i++) {
        const bool set = ISTAG(i, 0) != NO;
        std::string text = std::to_string(i) + (set ? " +" : " -");
        if (i < 2) {
            text += "Reserved Tag";
        } else {
            text += LOAD_TAG_NAME(i);
            if (TAG_IS_AUTOSET(i)) text += " [AUTOSET]";
            // With 12 as the last named tag, only tag 13 gets this marker.
            if (i == last_named + 1) text += "[NO MORE NAMED TAGS]";
        }
        const int32_t row_y = (i - ST.TOP) * LINEH;
        EDGEPRINT(text, 8, row_y, set ? COL1 : COL0, PAGE);
        // The cursor mark goes in the 8 pixels left free before the text.
        if (i == ST.PT) EDGEPRINT(std::string(1, static_cast<char>(26)), 0, row_y, UILOOK[UI_TEXT], PAGE);
    }
}
