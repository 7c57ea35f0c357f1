// The game menu stack, its per-tick input, item activation and menu sounds.
#include "game/menustack.h"

#include <algorithm>
#include <string>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/herotext.h"
#include "game/itemscreen.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "game/savegame.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/gamestrings.h"
#include "gamedata/genbits.h"
#include "gamedata/general.h"
#include "gamedata/general_reld.h"
#include "gamedata/genwords.h"
#include "gamedata/scripterr.h"
#include "graphics/allmodex.h"
#include "graphics/platform.h"
#include "script/oldzvinterpreter.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "slices/sourceslices.h"
#include "ui/plankmenu.h"
#include "ui/widgets.h"

namespace {

// Item kinds (MENUDEFITEM T) and the built-ins (SUB_T of kind 1).
enum : int32_t { KIND_CAPTION = 0, KIND_BUILTIN = 1, KIND_MENU = 2, KIND_TEXTBOX = 3, KIND_SCRIPT = 4 };
// The two ALWAYS entries run the same screens as BI_MAP and BI_SAVE, but UPDATE_MENU_ITEM disables
// only the plain ones when the map forbids them.
enum : int32_t {
    BI_ITEMS = 0,
    BI_SPELLS = 1,
    BI_STATUS = 2,
    BI_EQUIP = 3,
    BI_ORDER = 4,
    BI_TEAM = 5,
    BI_ORDER_OR_TEAM = 6,
    BI_MAP = 7,
    BI_SAVE = 8,
    BI_LOAD = 9,
    BI_QUIT = 10,
    BI_VOLUME = 11,
    BI_MAP_ALWAYS = 12,
    BI_SAVE_ALWAYS = 13,
    BI_MARGINS = 14,
    BI_WINDOWED = 16,
    BI_FULLSCREEN = 17,
    BI_MUSIC = 18,
    BI_SOUND = 19,
};

// Both are indexes for gmap_word; a zero word there disables the matching built-in.
constexpr int32_t GMAP_MINIMAP_ALLOWED = 2;
constexpr int32_t GMAP_SAVE_ALLOWED = 3;
// A sixteenth of the 0 to 1 range, so sixteen steps go from silent to full. It is exact in binary,
// so repeated steps do not drift.
constexpr float VOLUME_STEP = 0.0625f;
constexpr int32_t MARGIN_MAX = 10;

bool pressed(int32_t control) {
    return KEYVAL(control) > 1;
}

// TOPMENU is -1 when no menu is open, so every slot then fails. Callers rely on this:
// valid_slot(TOPMENU) asks whether there is a top menu, and loops over the stack use it as their
// end condition, tested afresh on each pass.
bool valid_slot(int32_t slot) {
    return slot >= 0 && slot <= TOPMENU && slot < static_cast<int32_t>(MENUS.size()) &&
           slot < static_cast<int32_t>(MSTATES.size());
}

bool vehicle_is_animating() {
    return VSTATE.MOUNTING != NO || VSTATE.RISING != NO || VSTATE.FALLING != NO || VSTATE.INIT_DISMOUNT != NO ||
           VSTATE.AHEAD != NO || VSTATE.TRIGGER_CLEANUP != NO;
}

// The hero picker of "Spells", "Status" and "Equip", skipped for a lone hero.
int32_t pick_hero(int32_t string_index, const char* default_caption) {
    // A negative result means no hero was chosen, so callers test for 0 or more before opening a
    // screen.
    return ONWHO(READGLOBALSTRING(string_index, default_caption, 20), true);
}

// Runs a built-in item; the text box the item screen asked for, else 0.
int32_t run_builtin(int32_t sub_t) {
    switch (sub_t) {
        case BI_ITEMS: return ITEM_SCREEN();
        case BI_SPELLS: {
            const int32_t who = pick_hero(106, "Whose Spells?");
            if (who >= 0) OLD_SPELLS_MENU(who);
            break;
        }
        case BI_STATUS: {
            const int32_t who = pick_hero(104, "Whose Status?");
            if (who >= 0) STATUS_SCREEN(who);
            break;
        }
        case BI_EQUIP: {
            const int32_t who = pick_hero(108, "Equip Who?");
            if (who >= 0) EQUIP_MENU(who, true);
            break;
        }
        case BI_ORDER: HERO_SWAP_MENU(false); break;
        case BI_TEAM: HERO_SWAP_MENU(true); break;
        case BI_ORDER_OR_TEAM: HERO_SWAP_MENU(PREFBIT(prefTeamMenu) != NO); break;
        case BI_MAP:
        case BI_MAP_ALWAYS: MINIMAP(HEROPOS(0)); break;
        case BI_SAVE:
        case BI_SAVE_ALWAYS: {
            const int32_t slot = PICKSAVE();
            if (slot >= 0) SAVEGAME(slot, "");
            break;
        }
        case BI_LOAD: {
            const int32_t slot = PICKLOAD(false, true);
            // Only a request is stored here. Adding one keeps slot 0 (stored as 1) apart from a
            // plain 0.
            if (slot >= 0) GAM.WANT.LOADGAME = slot + 1;
            break;
        }
        case BI_QUIT:
            MENUSOUND(GEN[genAcceptSound]);
            VERIFY_QUIT();
            break;
        case BI_VOLUME: {
            // Record -1 gives an empty menu, and ADD_MENU builds its state while it is still
            // empty. The state has to be built again once the volume items are in.
            ADD_MENU(-1, false);
            CREATE_VOLUME_MENU(*MENUS[TOPMENU]);
            INIT_MENU_STATE(MSTATES[TOPMENU], *MENUS[TOPMENU]);
            break;
        }
        case BI_WINDOWED:
        case BI_FULLSCREEN:
            // Gfx_setwindowed is a function pointer that may be null, in which case no mode change
            // is asked for.
            if (Gfx_setwindowed) Gfx_setwindowed(sub_t == BI_WINDOWED ? YES : NO);
            USER_TOGGLED_FULLSCREEN = true;
            break;
        // The music, sound and margin items end up here: activating them does nothing, as
        // menu_sliders handles their left and right keys.
        default: break;
    }
    return 0;
}

void step_volume(float (*get)(), void (*set)(float), bool left, bool right) {
    // Clamping after the step keeps the ends fixed: from 0.0 a left press gives -0.0625, which is
    // set as 0.0 again.
    if (left) set(std::clamp(get() - VOLUME_STEP, 0.0f, 1.0f));
    if (right) set(std::clamp(get() + VOLUME_STEP, 0.0f, 1.0f));
}

void step_margin(bool left, bool right) {
    int32_t margin = GET_SAFE_ZONE_MARGIN();
    const int32_t before = margin;
    if (left) margin = std::max(margin - 1, 0);
    if (right) margin = std::min(margin + 1, MARGIN_MAX);
    // At an end of the range nothing has changed, so holding the key at 0 or MARGIN_MAX does not
    // rewrite the config file on each repeat.
    if (margin == before) return;
    SET_SAFE_ZONE_MARGIN(margin);
    DEBUGINFO("write " + CONFIG_FILE + " : gfx.margin = " + std::to_string(margin));
    WRITE_INI_VALUE(CONFIG_FILE, "gfx.margin", margin);
}

// Left and right on the built-in sliders of the item under the cursor.
void menu_sliders(const MENUDEFITEM& mi) {
    // SUB_T only names a built-in for this kind; for a menu, text box or script item the same
    // number is an id and could match a slider by chance.
    if (mi.T != KIND_BUILTIN) return;
    const bool left = pressed(ctlLeft), right = pressed(ctlRight);
    if (!left && !right) return;
    switch (mi.SUB_T) {
        case BI_MUSIC:
        case BI_VOLUME: step_volume(GET_MUSIC_VOLUME, SET_MUSIC_VOLUME, left, right); break;
        case BI_SOUND: step_volume(GET_GLOBAL_SFX_VOLUME, SET_GLOBAL_SFX_VOLUME, left, right); break;
        case BI_MARGINS: step_margin(left, right); break;
        default: break;
    }
}

}  // namespace

// ---- Stack operations -------------------------------------------------------------------------

int32_t ADD_MENU(int32_t record, bool allow_duplicate) {
    // An open copy is reused as it stands: its cursor and items are kept and the record is not
    // loaded again. Record -1 skips this search, so each such call makes a new menu.
    if (record >= 0 && !allow_duplicate) {
        const int32_t open = FIND_MENU_ID(record);
        if (open >= 0) {
            BRING_MENU_FORWARD(open);
            return MENUS[TOPMENU]->HANDLE;
        }
    }
    TOPMENU++;
    // Both vectors grow together, since slot i of one belongs to slot i of the other. Growing may
    // move the elements, so references into them are taken only afterwards.
    MENUS.resize(TOPMENU + 1);
    MSTATES.resize(TOPMENU + 1);
    MENUS[TOPMENU] = std::make_unique<MENUDEF>();
    MENUDEF& menu = *MENUS[TOPMENU];
    MENUSTATE& state = MSTATES[TOPMENU];
    state = MENUSTATE{};
    state.PT = 0;
    state.TOP = 0;
    // The remembered cursor has to be in place before INIT_MENU_STATE runs below, because that
    // call works out the rest of the state from it.
    if (record != -1) {
        LOADMENUDATA(MENU_SET, menu, record);
        if (menu.REMEMBER_SELECTION != NO && record >= 0 && record < static_cast<int32_t>(REMEMBERED_MENU_PTS.size()))
            state.PT = REMEMBERED_MENU_PTS[record];
    }
    INIT_MENU_STATE(state, menu);
    // Only the top menu is marked ACTIVE; REMOVE_MENU and BRING_MENU_FORWARD keep the same rule.
    if (TOPMENU > 0) MSTATES[TOPMENU - 1].ACTIVE = NO;
    state.ACTIVE = YES;
    // Applies the tag conditions to the new menu's items at once, so it does not start with items
    // enabled that should be disabled.
    UPDATE_MENU_ITEMS();
    if (GET_GEN_BOOL("/mouse/move_hero/cancel_on_menu")) CANCEL_HERO_PATHFINDING(0, true);
    return ASSIGN_MENU_HANDLES(*MENUS[TOPMENU]);
}

void REMOVE_MENU(int32_t slot, bool run_on_close) {
    if (!valid_slot(slot)) {
        debugc(errBug, "remove_menu: invalid slot " + std::to_string(slot));
        return;
    }
    // From here on the menu to close is the top one, so the rest can work on TOPMENU and simply
    // drop the last element.
    BRING_MENU_FORWARD(slot);
    if (MENUS[TOPMENU]->ADVANCE_TEXTBOX != NO) {
        // The handle is kept rather than the slot, because advancing the box can open, close or
        // reorder menus and leave a slot number pointing at another menu.
        const int32_t handle = MENUS[TOPMENU]->HANDLE;
        ADVANCE_TEXT_BOX();
        // What followed the box (a shop, an inn, a battle, a save picker) may
        // already have closed this menu; then nothing is left to do.
        const int32_t found = FIND_MENU_HANDLE(handle);
        if (found < 0) return;
        BRING_MENU_FORWARD(found);
    }
    MENUDEF& menu = *MENUS[TOPMENU];
    const MENUSTATE& state = MSTATES[TOPMENU];
    if (menu.RECORD >= 0 && menu.RECORD < static_cast<int32_t>(REMEMBERED_MENU_PTS.size()) && state.PT_VALID() &&
        state.PT < static_cast<int32_t>(menu.ITEMS.size())) {
        // What is remembered is the item's place in ITEMLIST, not its index in ITEMS. If the item
        // is not found there, the earlier memory stays.
        const int32_t stored = DLIST_FIND(&menu.ITEMLIST, menu.ITEMS[state.PT]);
        if (stored >= 0) REMEMBERED_MENU_PTS[menu.RECORD] = stored;
    }
    // The script is triggered while the menu still exists, as its ON_CLOSE and RECORD are read
    // through a reference that dies with the pop below.
    if (menu.ON_CLOSE != 0 && run_on_close)
        TRIGGER_SCRIPT(menu.ON_CLOSE, 0, true, "menu on-close", "menu " + std::to_string(menu.RECORD),
                       MAINFIBREGROUP, 0);
    TOPMENU--;
    if (TOPMENU < 0) {
        // Closing the last menu swaps in fresh vectors, which frees their storage as well as their
        // elements. TOPMENU is left at -1, the empty state valid_slot expects.
        std::vector<std::unique_ptr<MENUDEF>>().swap(MENUS);
        std::vector<MENUSTATE>().swap(MSTATES);
        return;
    }
    MENUS.pop_back();
    MSTATES.pop_back();
    // The menu now on top takes over the input.
    MSTATES[TOPMENU].ACTIVE = YES;
}

void BRING_MENU_FORWARD(int32_t slot) {
    if (!valid_slot(slot)) {
        SCRIPTERR("bring_menu_forward: invalid slot " + std::to_string(slot), 4);
        return;
    }
    MSTATES[TOPMENU].ACTIVE = NO;
    // Neighbour swaps move one menu to the end and keep the order of the others: with A B C D and
    // slot 1 the result is A C D B. MENUDEF objects stay at their addresses, but slot numbers and
    // MENUSTATE references held by a caller may now mean another menu.
    for (int32_t i = slot; i < TOPMENU; i++) {
        std::swap(MENUS[i], MENUS[i + 1]);
        std::swap(MSTATES[i], MSTATES[i + 1]);
    }
    MSTATES[TOPMENU].ACTIVE = YES;
}

void UPDATE_MENU_STATES() {
    for (int32_t i = 0; valid_slot(i); i++) {
        if (MSTATES[i].NEED_UPDATE == NO) continue;
        // Cleared before the rebuild, so a request raised during INIT_MENU_STATE is kept for the
        // next call instead of being wiped.
        MSTATES[i].NEED_UPDATE = NO;
        INIT_MENU_STATE(MSTATES[i], *MENUS[i]);
    }
}

// ---- Queries ----------------------------------------------------------------------------------

bool MENUS_ALLOW_GAMEPLAY() {
    // Only the top menu decides, and an empty stack allows gameplay. MENUS_ALLOW_PLAYER follows
    // the same pattern.
    return !valid_slot(TOPMENU) || MENUS[TOPMENU]->ALLOW_GAMEPLAY != NO;
}

bool MENUS_ALLOW_PLAYER() {
    return !valid_slot(TOPMENU) || MENUS[TOPMENU]->SUSPEND_PLAYER == NO;
}

bool TOP_MENU_ALLOWS_CONTROLS() {
    // Unlike the two queries above, this is false when no menu is open, as there is nothing to
    // control.
    return valid_slot(TOPMENU) && MENUS[TOPMENU]->NO_CONTROLS == NO;
}

bool NORMAL_CONTROLS_DISABLED() {
    return TXT.SHOWING != NO || GAM.NEED_FADE_IN != NO || GAM.DEBUG_CAMERA_PAN != 0 || READBIT(GEN, genSuspendBits, suspendPlayer) != 0 ||
           vehicle_is_animating();
}

bool ALLOWED_TO_OPEN_MAIN_MENU() {
    // Record 0 is the main menu, which is refused while a copy is open. Below, every open menu can
    // forbid it, not just the top one.
    if (FIND_MENU_ID(0) >= 0) return false;
    for (int32_t i = 0; valid_slot(i); i++)
        if (MENUS[i]->PREVENT_MAIN_MENU != NO) return false;
    return true;
}

bool USER_TRIGGERED_MAIN_MENU() {
    if (pressed(ctlCancel)) return true;
    // The right button counts when it is released, not when it goes down.
    return GET_GEN_BOOL("/mouse/menu_right_click") && (READMOUSE().release & MOUSERIGHT) != 0;
}

bool PLAYER_MENU_SHOULD_CLOSE() {
    if (!valid_slot(TOPMENU)) return false;
    const MENUDEF& menu = *MENUS[TOPMENU];
    // NO_CLOSE is tested first, so it blocks the cancel key and both mouse ways of closing.
    if (menu.NO_CLOSE != NO) return false;
    if (pressed(ctlCancel)) return true;
    return MENU_CLICK_OUTSIDE(menu) || MENU_RIGHT_CLICK_CLOSE(menu);
}

// ---- Input and activation ---------------------------------------------------------------------

bool GAME_USEMENU(MENUSTATE& state, MENUDEF& menu) {
    return USEMENU(state, menu, ctlUp, ctlDown);
}

void PLAYER_MENU_KEYS() {
    if (!valid_slot(TOPMENU) || MENUS[TOPMENU]->NO_CONTROLS != NO || GAM.DEBUG_CAMERA_PAN != 0) return;
    if (PLAYER_MENU_SHOULD_CLOSE()) {
        // Input is refreshed before the menu goes, so the press that closed it is not taken again
        // by whatever opens next, such as the menu named by ESC_MENU.
        SETKEYS();
        // Read before REMOVE_MENU frees the menu. The field holds the record plus one: 0 becomes
        // -1 and opens nothing, 3 opens record 2.
        const int32_t esc_menu = MENUS[TOPMENU]->ESC_MENU - 1;
        REMOVE_MENU(TOPMENU, true);
        MENUSOUND(GEN[genCancelSound]);
        if (esc_menu >= 0) ADD_MENU(esc_menu, false);
        return;
    }
    MENUDEF& menu = *MENUS[TOPMENU];
    MENUSTATE& state = MSTATES[TOPMENU];
    // A LAST of -1 means the list is empty, so there is no cursor to move and no item to activate.
    if (state.LAST == -1) return;
    if (GAME_USEMENU(state, menu)) MENUSOUND(GEN[genCursorSound]);
    if (GET_GEN_BOOL("/mouse/mouse_menus")) MOUSE_DRAG_MENU(state, MOUSERIGHT, 10, 1.0);
    // Checked after the cursor has moved, so the sliders and activation below act on the newly
    // selected item.
    if (!state.PT_VALID() || state.PT >= static_cast<int32_t>(menu.ITEMS.size())) return;
    // Activation may close the menu and free its items.
    const MENUDEFITEM mi = *menu.ITEMS[state.PT];
    // A disabled item can hold the cursor, but neither its slider nor its activation works.
    if (mi.BASE.DISABLED != NO) return;
    menu_sliders(mi);
    if (pressed(ctlUse) || MENU_CLICK(state)) ACTIVATE_MENU_ITEM(mi, TOPMENU);
}

// The switch starts the item's own action and notes what should follow; the follow-ups then run in
// a fixed order. Tags are set first, then the old menu closes, the next menu opens, the text box
// loads, and last the tag-dependent state is refreshed. Closing before opening keeps the new menu
// on top.
bool ACTIVATE_MENU_ITEM(const MENUDEFITEM& mi, int32_t menuslot) {
    int32_t open_menu = -1, textbox = 0;
    bool close = false, tags_changed = false;
    // Asked before the action runs, since a built-in screen may change the state this answer
    // depends on.
    const bool activatable = MENU_ITEM_IS_ACTIVATABLE(mi);
    switch (mi.T) {
        case KIND_BUILTIN:
            textbox = run_builtin(mi.SUB_T);
            // A text box asked for by the item screen closes the menu even when the item lacks
            // CLOSE_WHEN_ACTIVATED.
            if (textbox >= 1) close = true;
            break;
        case KIND_MENU: open_menu = mi.SUB_T; break;
        case KIND_TEXTBOX: textbox = mi.SUB_T; break;
        case KIND_SCRIPT: {
            const bool menu_known = valid_slot(menuslot);
            const std::string where = menu_known ? "item '" + GET_MENU_ITEM_CAPTION(mi, *MENUS[menuslot]) +
                                                       "' in menu " + std::to_string(MENUS[menuslot]->RECORD)
                                                 : "item in a closed menu";
            // The item handle is passed only if the top menu lets gameplay run. This shifts the
            // other arguments: extra0 is argument 1 with the handle and argument 0 without it.
            const bool with_handle = valid_slot(TOPMENU) && MENUS[TOPMENU]->ALLOW_GAMEPLAY != NO;
            TRIGGER_SCRIPT(mi.SUB_T, with_handle ? 4 : 3, true, "menuitem", where, MAINFIBREGROUP, 0);
            int32_t arg = 0;
            // An item that closes its menu passes 0, as its handle would name an item that is
            // about to be freed.
            if (with_handle) TRIGGER_SCRIPT_ARG(arg++, mi.CLOSE_WHEN_ACTIVATED != NO ? 0 : mi.HANDLE, "item handle");
            TRIGGER_SCRIPT_ARG(arg++, mi.EXTRA[0], "extra0");
            TRIGGER_SCRIPT_ARG(arg++, mi.EXTRA[1], "extra1");
            TRIGGER_SCRIPT_ARG(arg, mi.EXTRA[2], "extra2");
            break;
        }
        default: break;
    }
    if (activatable) {
        // Widened to 64 bits because the absolute value of the lowest 32-bit number does not fit
        // in 32 bits. Values -1, 0 and 1 change no tag, while -5 and 5 both pass.
        if (std::abs(static_cast<int64_t>(mi.SETTAG)) >= 2) {
            SETTAG(mi.SETTAG, 4444);
            tags_changed = true;
        }
        if (mi.TOGTAG >= 2) {
            SETTAG(mi.TOGTAG, ISTAG(mi.TOGTAG, 0) != NO ? NO : YES);
            tags_changed = true;
        }
        if (mi.CLOSE_WHEN_ACTIVATED != NO) close = true;
    }
    if (close) {
        REMOVE_MENU(menuslot, mi.SKIP_CLOSE_SCRIPT == NO);
        // Skipped when a script caused the activation, so the interpreter does not have its key
        // state changed in mid-run.
        if (!INSIDEINTERPRETER) SETKEYS();
    }
    if (open_menu >= 0) ADD_MENU(open_menu, false);
    if (textbox >= 1) LOADSAY(textbox);
    if (tags_changed) {
        // The automatic hero and item tags are worked out again because the item may have written
        // over one of them. TAG_UPDATES comes last so that NPCs and menus, including one just
        // opened, see the final tags.
        EVALHEROTAGS();
        EVALITEMTAGS();
        TAG_UPDATES(true);
    }
    return activatable;
}

bool UPDATE_MENU_ITEM(MENUDEFITEM& mi) {
    const int32_t old_disabled = mi.BASE.DISABLED, old_unselectable = mi.BASE.UNSELECTABLE;
    // Both flags are computed from scratch, so an item comes back once its condition holds again.
    // The old values are kept only to report a change.
    mi.BASE.DISABLED = NO;
    mi.BASE.UNSELECTABLE = NO;
    if (ISTAG(mi.TAG1, YES) == NO || ISTAG(mi.TAG2, YES) == NO) mi.BASE.DISABLED = YES;
    if (mi.T == KIND_CAPTION) {
        if (mi.SUB_T == 1) mi.BASE.DISABLED = YES;
        if (mi.SUB_T == 2) mi.BASE.UNSELECTABLE = YES;
    }
    if (mi.T == KIND_BUILTIN) {
        switch (mi.SUB_T) {
            case BI_MAP:
                if (gmap_word(GMAP_MINIMAP_ALLOWED) == 0) mi.BASE.DISABLED = YES;
                break;
            case BI_SAVE:
                if (gmap_word(GMAP_SAVE_ALLOWED) == 0) mi.BASE.DISABLED = YES;
                break;
            case BI_MARGINS:
                if (!SUPPORTS_SAFE_ZONE_MARGIN()) mi.BASE.DISABLED = YES;
                break;
            case BI_WINDOWED:
            case BI_FULLSCREEN: {
                // Starts disabled and is enabled only when the current mode is known and differs
                // from the one offered: "windowed" needs fullscreen to be true, "fullscreen" needs
                // it to be false.
                mi.BASE.DISABLED = YES;
                bool fullscreen = false;
                if (SUPPORTS_FULLSCREEN_WELL() && TRY_CHECK_FULLSCREEN(fullscreen) &&
                    fullscreen == (mi.SUB_T == BI_WINDOWED))
                    mi.BASE.DISABLED = NO;
                break;
            }
            default: break;
        }
    }
    return mi.BASE.DISABLED != old_disabled || mi.BASE.UNSELECTABLE != old_unselectable;
}

void UPDATE_MENU_ITEMS() {
    for (int32_t i = 0; valid_slot(i); i++) {
        bool changed = false;
        // The call stands before the "or" so that it runs for every item; the other way round,
        // items after the first change would be skipped.
        for (MENUDEFITEM* mi : MENUS[i]->ITEMS) changed = UPDATE_MENU_ITEM(*mi) || changed;
        if (changed) INIT_MENU_STATE(MSTATES[i], *MENUS[i]);
    }
    // Catches menus whose NEED_UPDATE was set for some other reason, even if no item changed here.
    UPDATE_MENU_STATES();
}

void TAG_UPDATES(bool npc_visibility) {
    if (npc_visibility) VISNPC();
    UPDATE_MENU_ITEMS();
}

// ---- Menu sounds ------------------------------------------------------------------------------

void MENUSOUND(int32_t s) {
    if (s == 0) return;
    // The sound words hold whatever a script wrote, the range's bottom too.
    const int32_t sfx = clamp_to_int32(int64_t{s} - 1);
    // Stopping first makes a quickly repeated sound start over rather than depend on how PLAYSFX
    // treats one that is still playing.
    STOPSFX(sfx);
    PLAYSFX(sfx, 0, 1.0f);
}

void install_menustack_hooks() {
    debugger_hooks.menus_allow_gameplay = MENUS_ALLOW_GAMEPLAY;
}
