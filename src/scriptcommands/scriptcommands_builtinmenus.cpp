// The engine's own screens opened from a script. Every one but the main menu
// is modal: the command returns once the player has left it.
#include <string>

#include "foundation/common.h"
#include "game/game_udts.h"
#include "game/itemscreen.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/menustuf_equip.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_shop.h"
#include "game/savegame.h"
#include "game/textbox.h"
#include "game/walkabouts.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "script/oldzvinterpreter.h"
#include "script/scripting.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"
#include "scriptcommands/scriptcommands_world.h"

namespace {

constexpr int32_t LAST_ACTIVE_SLOT = 3;

// Both bounds are tested before GAM.HERO is indexed, so a script's slot number can be passed in as
// it stands. An empty slot, whose ID is negative, counts as no hero.
bool active_hero(int32_t slot) {
    return slot >= 0 && slot <= LAST_ACTIVE_SLOT && GAM.HERO[slot].ID >= 0;
}

void cmd_useshop(int32_t) {
    if (RETVALS[0] < 0 || RETVALS[0] > GEN[genLastShop]) return;
    ModalScreenTiming timing;
    SHOP(RETVALS[0]);
}

void cmd_statusscreen(int32_t cmdid) {
    if (!active_hero(RETVALS[0])) return;
    // Built only after the check, so a refused slot leaves the profiler's clocks running; its
    // destructor restarts them when the body returns.
    ModalScreenTiming timing;
    if (cmdid == 150) {
        STATUS_SCREEN(RETVALS[0]);
    } else {
        OLD_SPELLS_MENU(RETVALS[0]);
    }
}

// The inner block ends the timing before the text box is handled. A box that cannot be shown at
// once stays requested in GAM.WANT.BOX; one loaded here is cleared, or the request would still
// stand afterwards.
void cmd_itemsmenu(int32_t) {
    {
        ModalScreenTiming timing;
        GAM.WANT.BOX = ITEM_SCREEN();
    }
    if (GAM.WANT.BOX != 0 && IMMEDIATE_SHOWTEXTBOX()) {
        LOADSAY(GAM.WANT.BOX);
        GAM.WANT.BOX = 0;
    }
}

void cmd_equipmenu(int32_t) {
    const bool allow_switch = GET_OPTIONAL_ARG(1, 1) != 0;
    int32_t slot = RETVALS[0];
    // -1 asks for the hero of rank 0, wherever in the party that hero stands; only a slot the
    // script named itself goes through active_hero.
    if (slot == -1) {
        slot = RANK_TO_PARTY_SLOT(0);
    } else if (!active_hero(slot)) {
        return;
    }
    ModalScreenTiming timing;
    EQUIP_MENU(slot, allow_switch);
}

void cmd_heroswapmenu(int32_t cmdid) {
    ModalScreenTiming timing;
    HERO_SWAP_MENU(cmdid == 158);
}

void cmd_showminimap(int32_t) {
    ModalScreenTiming timing;
    MINIMAP(HEROPOS(0));
}

// savemenu and oldsavemenu: the second always saves. A save that failed
// answers 0, as a cancel does, so that no script takes it for a save.
void cmd_savemenu(int32_t cmdid) {
    {
        ModalScreenTiming timing;
        // The result counts slots from 1: slot 2 answers 3 and is saved below as 3 - 1 = 2, while
        // a cancel answers 0.
        SCRIPTRET = PICKSAVE() + 1;
    }
    // With id 170 a zero argument only asks for a slot and answers it; id 155 never looks at
    // RETVALS[0].
    if (SCRIPTRET < 1 || (cmdid == 170 && RETVALS[0] == 0)) return;
    if (!SAVEGAME(SCRIPTRET - 1, "")) SCRIPTRET = 0;
}

void cmd_loadmenu(int32_t) {
    const bool new_game_entry = GET_OPTIONAL_ARG(1, 1) != 0;
    {
        ModalScreenTiming timing;
        SCRIPTRET = PICKLOAD(new_game_entry, false) + 1;
    }
    // A zero first argument reports the choice without acting on it: slot + 1, 0 for a cancel, or
    // a negative number for a new game.
    if (RETVALS[0] == 0 || SCRIPTRET == 0) return;
    if (SCRIPTRET < 0) {
        GAM.QUIT = YES;
        GAM.WANT.DONT_QUIT_TO_LOADMENU = YES;
        FADEOUT(UILOOK[UI_FADE_NEW_GAME]);
        SCRIPT_START_WAITING(0, 0);
        return;
    }
    GAM.WANT.LOADGAME = SCRIPTRET;
    SCRIPT_START_WAITING(0, 0);
}

void cmd_mainmenu(int32_t) {
    SCRIPTRET = ADD_MENU(0, false);
}

// Ids that share a body are told apart by comparisons inside it (150, 158, 170), so an id changed
// here must be changed there too.
constexpr ScriptCommandEntry BUILTINMENU_COMMANDS[] = {
    {37, cmd_useshop},
    {150, cmd_statusscreen},
    {151, cmd_showminimap},
    {152, cmd_statusscreen},
    {153, cmd_itemsmenu},
    {154, cmd_equipmenu},
    {155, cmd_savemenu},
    {157, cmd_heroswapmenu},
    {158, cmd_heroswapmenu},
    {170, cmd_savemenu},
    {234, cmd_loadmenu},
    {267, cmd_mainmenu},
};

}  // namespace

void register_builtinmenu_commands() {
    REGISTER_SCRIPT_COMMANDS("builtinmenus", BUILTINMENU_COMMANDS);
}
