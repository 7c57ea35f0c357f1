// One walk over a table of debug actions, in key mode or in menu mode. The
// map mode's debug actions (tools/debugmenu) and the battle's own are tables
// walked with it: each row asks DEF whether it runs now. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct DEBUGMENUDEF {
    // Null: key mode (rows answer to their keys this tick). A vector: menu
    // mode; while SELECTED_ITEM is empty the walk appends the captions here.
    std::unique_ptr<std::vector<std::string>> MENU;
    // The caption picked from the menu; only the row with exactly this
    // caption (byte for byte) answers YES.
    std::string SELECTED_ITEM;

    // Switches to menu mode with an empty caption list.
    void START_BUILDING_MENU();
    // The test of one row: its key chord (a modifier scancode or 0, the key
    // or 0) and its caption ("" for a key-only row).
    bool DEF(int32_t COMBINING_SCANCODE, int32_t SCANCODE, const char* MENUITEM);
};
