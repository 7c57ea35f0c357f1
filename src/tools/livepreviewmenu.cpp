// The data reload menu (livepreviewmenu.h).
#include "tools/livepreviewmenu.h"

#include "backends/input.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/fades.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "tools/editorlink.h"
#include "tools/mapreload.h"
#include "ui/menus.h"
#include "ui/widgets.h"

namespace testplay {

namespace {

// Runs a modal menu that, in each tick, takes in the editor's changes, rebuilds its rows from
// LUMP_RELOADING, acts on the row under the cursor and redraws. Rows are told apart by a code in
// EXTRA[0], not by position, because some of them exist only under test play. The tooltips are a
// vector parallel to the rows. Mode rows edit LUMP_RELOADING in place, while force rows call the
// reload pass of their part.
constexpr const char* READ_HELP = " (Read Help file!)";

// A mode row's code is lpmModeFirst plus its index in MODE_ITEMS, so the eight entries fill 10 to
// 17. A new entry must move lpmModeScripts along, and the range must stay clear of the force codes
// from 100 up.
enum LpmCode : int32_t {
    lpmExit = 1,
    lpmReloadMap = 2,
    lpmModeFirst = 10,
    lpmModeScripts = 17,
    lpmForceGmap = 100,
    lpmForceTiles = 101,
    lpmForceWalls = 102,
    lpmForceFoes = 103,
    lpmForceZones = 104,
    lpmForceNpcl = 105,
    lpmForceNpcd = 106,
    lpmForceScripts = 110,
};

// The mode items in menu order: their name, part, and range.
struct ModeItem {
    const char* what;
    // A pointer to member lets one table entry serve both for reading the mode into a caption and
    // for changing it in the menu loop.
    LUMPRELOADSTATE LUMPRELOADOPTIONS::*part;
    int32_t min, max;
};
// The order fixes the codes: 13 is index 3, the foemap, whose range 0 to 1 offers just "Never" and
// "Always". A minimum of -1 appears only on the parts that offer merging. Scripts must stay last,
// since LPM_UPDATE adds the help note to the last mode row.
constexpr ModeItem MODE_ITEMS[] = {
    {"gen. map data", &LUMPRELOADOPTIONS::GMAP, 0, 2},  {"tilemap", &LUMPRELOADOPTIONS::MAPTILES, -1, 2},
    {"wallmap", &LUMPRELOADOPTIONS::PASSMAP, -1, 2},    {"foemap", &LUMPRELOADOPTIONS::FOEMAP, 0, 1},
    {"zonemap", &LUMPRELOADOPTIONS::ZONEMAP, 0, 2},     {"npc instances", &LUMPRELOADOPTIONS::NPCL, -1, 1},
    {"npc defs.", &LUMPRELOADOPTIONS::NPCD, 0, 2},      {"scripts", &LUMPRELOADOPTIONS::ZVP, 0, 1},
};

// Growing the tooltips with each row keeps the two in step, so right after this call
// tooltips.back() belongs to the new row.
void append_item(MENUDEF& menu, std::vector<std::string>& tooltips, const std::string& caption, int32_t code) {
    const int32_t at = APPEND_MENU_ITEM(menu, caption);
    menu.ITEMS[static_cast<size_t>(at)]->EXTRA[0] = code;
    tooltips.resize(static_cast<size_t>(menu.NUMITEMS()));
}

// The part's MODE is not consulted, so a part set to "Never" is reloaded too. A code without a
// case does nothing.
void force_reload(int32_t code) {
    switch (code) {
        case lpmForceGmap: RELOADMAP_GMAP_NO_TILESETS(); break;
        case lpmForceTiles: RELOADMAP_TILEMAP_AND_TILESETS(false); break;
        case lpmForceWalls: RELOADMAP_PASSMAP(false); break;
        case lpmForceFoes: RELOADMAP_FOEMAP(); break;
        case lpmForceZones: RELOADMAP_ZONEMAP(); break;
        case lpmForceNpcl: RELOADMAP_NPCL(false); break;
        case lpmForceNpcd: RELOADMAP_NPCD(); break;
        case lpmForceScripts: live_reload_services.reload_scripts(true); break;
        default: break;
    }
}

// A value of 1 is a key that is merely held, which does not count here.
bool pressed(int32_t key) {
    return KEYVAL(key) > 1;
}

}  // namespace

std::string LUMP_RELOAD_MODE_TO_STRING(int32_t mode) {
    switch (mode) {
        case 0: return "Never";
        case 1: return "Always";
        case 2: return "If no in-game changes";
        case -1: return "Merge in-game changes";
        default: return "";
    }
}

void LPM_APPEND_RELOAD_MODE_ITEM(MENUDEF& menu, std::vector<std::string>& tooltips, const std::string& what,
                                 const LUMPRELOADSTATE& info, int32_t extradata) {
    append_item(menu, tooltips, "Reload " + what + ": " + LUMP_RELOAD_MODE_TO_STRING(info.MODE), extradata);
}

void LPM_APPEND_FORCE_RELOAD_ITEM(MENUDEF& menu, std::vector<std::string>& tooltips, const std::string& what,
                                  const LUMPRELOADSTATE& info, int32_t extradata, bool ignore_dirtiness) {
    append_item(menu, tooltips, "Force reload of " + what, extradata);
    std::string& tip = tooltips.back();
    // The row stays in the menu, disabled, when neither the editor nor the running game has
    // changed the part.
    if (info.CHANGED == NO && info.DIRTY == NO) {
        tip = "No changes";
        menu.ITEMS.back()->BASE.DISABLED = YES;
        return;
    }
    tip = "Modified by";
    const bool by_scripts = info.DIRTY != NO && !ignore_dirtiness;
    if (by_scripts) tip += " scripts";
    // With both sources the tip reads "Modified by scripts, by Velkor"; with the editor alone,
    // "Modified by Velkor".
    if (by_scripts && info.CHANGED != NO) tip += ", by";
    if (info.CHANGED != NO) tip += " Velkor";
}

void LPM_UPDATE(MENUDEF& menu1, MENUSTATE& st1, std::vector<std::string>& tooltips) {
    DELETEMENUITEMS(menu1);
    // Drops the old texts. append_item only resizes, which keeps existing strings, so without this
    // last tick's tooltips would stick to the new rows.
    tooltips.assign(1, "");
    append_item(menu1, tooltips, "Exit", lpmExit);
    append_item(menu1, tooltips, "Reload map", lpmReloadMap);
    if (RUNNING_AS_SLAVE) {
        for (int32_t i = 0; i < static_cast<int32_t>(std::size(MODE_ITEMS)); i++)
            LPM_APPEND_RELOAD_MODE_ITEM(menu1, tooltips, MODE_ITEMS[i].what, LUMP_RELOADING.*MODE_ITEMS[i].part,
                                        lpmModeFirst + i);
        // This lands on the scripts row, the last one appended by the loop.
        tooltips.back() += READ_HELP;
    }
    const LUMPRELOADOPTIONS& lr = LUMP_RELOADING;
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "general map data", lr.GMAP, lpmForceGmap);
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "tiles", lr.MAPTILES, lpmForceTiles);
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "wallmap", lr.PASSMAP, lpmForceWalls);
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "foemap", lr.FOEMAP, lpmForceFoes);
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "zones", lr.ZONEMAP, lpmForceZones);
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "npc instances", lr.NPCL, lpmForceNpcl, true);
    LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "npc definitions", lr.NPCD, lpmForceNpcd);
    if (RUNNING_AS_SLAVE) {
        LPM_APPEND_FORCE_RELOAD_ITEM(menu1, tooltips, "scripts", lr.ZVP, lpmForceScripts);
        tooltips.back() += READ_HELP;
    }
    INIT_MENU_STATE(st1, menu1);
    tooltips.resize(static_cast<size_t>(menu1.NUMITEMS()));
}

void LIVE_PREVIEW_MENU() {
    const int32_t vpage = GETVISPAGE();
    const int32_t holdscreen = DUPLICATEPAGE(vpage);
    MENUSTATE st1;
    st1.ACTIVE = YES;
    MENUDEF menu1;
    menu1.BOXSTYLE = 3;
    menu1.TRANSLUCENT = YES;
    menu1.MIN_CHARS = 38;
    menu1.OFFSET.Y = -6;
    std::vector<std::string> tooltips;
    PUSH_AND_RESET_GFXIO_STATE();

    for (;;) {
        SETWAIT(55);
        SETKEYS();
        // Comes before LPM_UPDATE so that the captions and tooltips of this tick already show what
        // was just received or reloaded.
        if (RUNNING_AS_SLAVE) TRY_TO_RELOAD_LUMPS_ONMAP();
        if (pressed(ctlCancel)) break;
        if (pressed(scF1)) SHOW_HELP("game_live_preview_menu");
        LPM_UPDATE(menu1, st1, tooltips);
        USEMENU(st1, menu1);

        if (st1.PT_VALID()) {
            // Read after USEMENU, so the code belongs to the row the cursor has moved to.
            const int32_t code = menu1.ITEMS[static_cast<size_t>(st1.PT)]->EXTRA[0];
            if (code == lpmExit) {
                if (ENTER_SPACE_CLICK(st1)) break;
            } else if (code == lpmReloadMap) {
                if (ENTER_SPACE_CLICK(st1)) {
                    // The map's stored state is deleted first, so none is left for the preparation
                    // to pick up.
                    DELETEMAPSTATE(GAM.MAP.ID, -1, "map");
                    live_reload_services.prepare_map(false, true);
                }
            } else if (code >= lpmModeFirst && code <= lpmModeScripts) {
                // Codes 10 to 17 map to indexes 0 to 7; the range test above keeps the index
                // inside the table.
                const ModeItem& item = MODE_ITEMS[code - lpmModeFirst];
                // The rows were built earlier in this tick, so the caption follows the new mode at
                // the next rebuild.
                if (INTGRABBER((LUMP_RELOADING.*item.part).MODE, item.min, item.max)) st1.NEED_UPDATE = YES;
            } else if (ENTER_SPACE_CLICK(st1)) {
                force_reload(code);
            }
        }

        // The frozen copy is laid down first in each tick; otherwise the translucent menu would be
        // blended over its own previous image.
        COPYPAGE(holdscreen, vpage);
        DRAW_MENU(menu1, st1, vpage);
        if (st1.PT_VALID() && !tooltips[static_cast<size_t>(st1.PT)].empty())
            BASIC_TEXTBOX(tooltips[static_cast<size_t>(st1.PT)], -1, vpage, POS_END, -1, true, true);
        SETVISPAGE(vpage);
        DOWAIT();
    }
    // Pairs with the push before the loop. The loop is left by break alone, so this and the
    // release of the held page are reached on both ways out.
    POP_GFXIO_STATE();
    COPYPAGE(holdscreen, vpage);
    FREEPAGE(holdscreen);
}

}  // namespace testplay
