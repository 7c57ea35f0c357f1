// The formation tester and the feedback save (formationtester.h).
#include "tools/formationtester.h"

#include <algorithm>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/paths.h"
#include "game/bmod.h"
#include "game/game.h"
#include "game/game_maps.h"
#include "game/savegame.h"
#include "game/walkabouts.h"
#include "gamedata/enemies.h"
#include "gamedata/general_reld.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/platform.h"
#include "graphics/text.h"
#include "graphics/tilemap.h"
#include "tools/debugtools_internal.h"
#include "ui/menus.h"
#include "ui/thingbrowser.h"
#include "ui/widgets.h"

using namespace debugtools;

namespace {
// Shows formations as a modal menu over a frozen copy of the screen, fights the chosen one and
// prepares the map again afterwards; a separate routine gathers a save file and logs for a
// feedback mail. Each menu row carries its formation number in EXTRA[0], with -1 on the set
// headers, and the choice is made from that number alone. The cursor row and the last set shown
// are held in function statics, so they outlast a call.
constexpr double TESTER_TICK_MS = 55;
constexpr size_t DESCRIPTION_CHARS = 35;

// A caption item (type 0) of subtype sub_t; every row stays visible, so
// display order is true order.
MENUDEFITEM& caption_row(MENUDEF& menu, const std::string& text, int32_t sub_t) {
    return *menu.ITEMS[APPEND_MENU_ITEM(menu, text, 0, sub_t)];
}
}  // namespace

int32_t& formation_tester_defaultval() {
    static int32_t DEFAULTVAL = 0;
    return DEFAULTVAL;
}

int32_t& formation_tester_prev_set() {
    static int32_t PREV_FORMATION_SET = 0;
    return PREV_FORMATION_SET;
}

void BATTLE_FORMATION_TESTING_MENU_ADD(MENUDEF& MENU, int32_t FORM_NUM) {
    // Negative entries of a set make no row, so the rows below the header need not line up with
    // the set's slots.
    if (FORM_NUM < 0) return;
    FORMATION form;
    LOADFORMATION(form, FORM_NUM);
    std::string text = DESCRIBE_FORMATION(form).substr(0, DESCRIPTION_CHARS);
    caption_row(MENU, std::to_string(FORM_NUM) + ": " + text, 0).EXTRA[0] = FORM_NUM;
}

void BATTLE_FORMATION_TESTING_MENU(bool ALL_FORMATIONS) {
    int32_t& DEFAULTVAL = formation_tester_defaultval();
    int32_t& PREV_FORMATION_SET = formation_tester_prev_set();
    MENUDEF menu;
    // Stays 0 for the list of all formations, so going from a set to that list also counts as a
    // change of set below.
    int32_t BATTLE_FORMATION_SET = 0;
    if (ALL_FORMATIONS) {
        for (int32_t n = 0; n <= GEN[genLastFormation]; n++) BATTLE_FORMATION_TESTING_MENU_ADD(menu, n);
    } else {
        const XYPAIR tile = HEROTPOS(0);
        BATTLE_FORMATION_SET = READBLOCK(FOEMAP, tile.X, tile.Y);
        if (BATTLE_FORMATION_SET == 0) {
            MENUDEFITEM& header = caption_row(menu, "Formation set: None", 1);
            header.BASE.DISABLED = YES;
            header.EXTRA[0] = -1;
        } else {
            FORMATIONSET set;
            LOADFORMATIONSET(set, BATTLE_FORMATION_SET);
            MENUDEFITEM& header = caption_row(
                menu, "Formation set: " + std::to_string(BATTLE_FORMATION_SET) + " freq=" + std::to_string(set.FREQUENCY),
                0);
            header.BASE.DISABLED = YES;
            header.EXTRA[0] = -1;
            for (int32_t f : set.FORMATIONS) BATTLE_FORMATION_TESTING_MENU_ADD(menu, f);
        }
    }
    // The remembered cursor is kept only while the set is the same. Going from set 3 to set 5
    // moves it to row 1, just under the header; going from set 5 to all formations moves it to row
    // 0.
    if (BATTLE_FORMATION_SET != PREV_FORMATION_SET) {
        DEFAULTVAL = BATTLE_FORMATION_SET != 0 ? 1 : 0;
        PREV_FORMATION_SET = BATTLE_FORMATION_SET;
    }
    menu.MAXROWS = 16;
    menu.TEXTALIGN = 0;
    menu.ANCHORVERT = 0;
    menu.ALIGNVERT = 0;
    menu.OFFSET.Y = 10;
    SORTMENUITEMS(menu);
    MENUSTATE state;
    state.ACTIVE = YES;
    INIT_MENU_STATE(state, menu);
    // The remembered row may lie beyond a list that is now shorter. The inner max keeps the upper
    // bound from falling below the lower one, which std::clamp requires.
    state.PT = std::clamp(DEFAULTVAL, state.FIRST, std::max(state.FIRST, state.LAST));

    const int32_t holdscreen = DUPLICATEPAGE(VPAGE);
    // This update and the one at the head of the loop both come before the first key test, so the
    // press that opened the tester is no longer new there.
    SETKEYS();
    for (;;) {
        SETWAIT(TESTER_TICK_MS);
        SETKEYS();
        if (pressed(ctlCancel)) break;
        if (pressed(scF1)) SHOW_HELP(ALL_FORMATIONS ? "game_all_formations_testing" : "game_formation_testing");
        // Tested before USEMENU moves the cursor, so the choice applies to the row the player saw
        // in the last drawn tick.
        if (ENTER_SPACE_CLICK(state)) {
            const int32_t form =
                state.PT_VALID() && state.PT < static_cast<int32_t>(menu.ITEMS.size()) ? menu.ITEMS[state.PT]->EXTRA[0] : -1;
            // A header or an invalid cursor gives -1: the tester then closes without a battle.
            if (form >= 0) {
                FATAL = false;
                GAM.WONBATTLE = BATTLE(form) ? YES : NO;
                // The map is prepared again only after the battle has returned and its result is
                // stored; the fade in is queued last.
                PREPARE_MAP(true, false);
                QUEUE_FADE_IN(1, false);
            }
            break;
        }
        USEMENU(state, menu);
        COPYPAGE(holdscreen, VPAGE);
        DRAW_MENU(menu, state, VPAGE);
        EDGEPRINT("F1 Help", 0, VPAGES[VPAGE]->h - LINEHEIGHT(1), UILOOK[UI_TEXT], VPAGE);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    // Runs on cancel as well as after a choice, since both leave the loop by break.
    DEFAULTVAL = state.PT;
    SETKEYS();
    FREEPAGE(holdscreen);
}

void EMAIL_SAVE_TO_DEVELOPER(int32_t SAVE_SLOT, const std::string& PREFIX, const std::string& SUBJECT,
                             const std::string& BODY) {
    std::string savefile, log1, log2;
    if (SAVE_SLOT >= 0) {
        // TRIMPATH drops the folder part, so a prefix such as "a/b" differs from its trimmed form
        // and is refused before it can reach the save path. With a negative slot the prefix is not
        // looked at.
        if (PREFIX != TRIMPATH(PREFIX)) {
            REPORTERR("EMAIL_SAVE_TO_DEVELOPER: save slot prefix may not include path", errShowBug);
            return;
        }
        const std::string path = SAVEDIR + "/" + PREFIX + std::to_string(SAVE_SLOT) + ".rsav";
        // If the file does not exist, savefile stays empty and the request goes on without it.
        if (ISFILE(path)) savefile = path;
    }
    // Logs accompany a save file only; without one both names stay empty. The archived log is
    // added only when it exists.
    if (!savefile.empty()) {
        log1 = LOG_DIR + "g_debug.txt";
        if (ISFILE(LOG_DIR + "g_debug_archive.txt")) log2 = LOG_DIR + "g_debug_archive.txt";
    }
    const std::string subject = SUBJECT.empty() ? GETDISPLAYNAME(TRIMPATH(SOURCERPG)) + " feedback" : SUBJECT;
    const std::string body = BODY.empty() ? "(Please include a helpful description of the problem here)" : BODY;
    DISTRIBSTATE distinfo;
    LOAD_DISTRIB_STATE(distinfo);
    EMAIL_FILES(distinfo.EMAIL, subject, body, savefile, log1, log2);
}
