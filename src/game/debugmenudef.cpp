#include "game/debugmenudef.h"

#include "backends/input.h"

void DEBUGMENUDEF::START_BUILDING_MENU() {
    MENU_MODE = true;
    MENU.clear();
    SELECTED_ITEM.clear();
}

bool DEBUGMENUDEF::DEF(int32_t modifier, int32_t scancode, const std::string& caption) {
    if (MENU_MODE) {
        if (caption.empty()) return false;
        if (SELECTED_ITEM.empty()) {
            MENU.push_back(caption);
            return false;
        }
        return caption == SELECTED_ITEM;
    }
    if (scancode == 0 || KEYVAL(scancode) <= 1) return false;
    if (modifier == 0) return KEYVAL(scCtrl) <= 0;
    return KEYVAL(modifier) > 0;
}
