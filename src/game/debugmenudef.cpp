// The walk of a debug-action table (debugmenudef.h).
#include "game/debugmenudef.h"

#include "backends/input.h"

void DEBUGMENUDEF::START_BUILDING_MENU() {
    MENU = std::make_unique<std::vector<std::string>>();
}

bool DEBUGMENUDEF::DEF(int32_t COMBINING_SCANCODE, int32_t SCANCODE, const char* MENUITEM) {
    if (!MENUITEM) MENUITEM = "";
    if (!MENU) {
        if (COMBINING_SCANCODE != 0 && KEYVAL(COMBINING_SCANCODE) == 0) return false;
        // A plain key never fires with Ctrl held; Shift and Alt are not asked.
        if (COMBINING_SCANCODE == 0 && KEYVAL(scCtrl) > 0) return false;
        if (SCANCODE == 0) return false;
        return KEYVAL(SCANCODE) > 1;
    }
    if (!SELECTED_ITEM.empty()) return SELECTED_ITEM == MENUITEM;
    if (*MENUITEM) MENU->push_back(MENUITEM);
    return false;
}
