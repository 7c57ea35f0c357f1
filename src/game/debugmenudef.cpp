// The walk of a debug-action table (debugmenudef.h).
#include "game/debugmenudef.h"

#include "backends/input.h"

void DEBUGMENUDEF::START_BUILDING_MENU() {
    MENU = std::make_unique<std::vector<std::string>>();
}

bool DEBUGMENUDEF::DEF(int32_t COMBINING_SCANCODE, int32_t SCANCODE, const char* MENUITEM) {
    if (!MENUITEM) MENUITEM = "";
    if (!MENU) {
        // The key first: on most ticks no key is down, and the answer is NO
        // whichever test fails first.
        if (SCANCODE == 0 || KEYVAL(SCANCODE) <= 1) return false;
        if (COMBINING_SCANCODE != 0) return KEYVAL(COMBINING_SCANCODE) != 0;
        // A plain key never fires with Ctrl held; Shift and Alt are not asked.
        return KEYVAL(scCtrl) == 0;
    }
    if (!SELECTED_ITEM.empty()) return SELECTED_ITEM == MENUITEM;
    if (*MENUITEM) MENU->push_back(MENUITEM);
    return false;
}
