// A list of debug actions that serves two ways. In key mode each DEF answers
// whether its key chord was pressed this tick. In menu mode the DEFs collect
// their captions into MENU; once the user has chosen one, SELECTED_ITEM holds
// it and running the same list again lets exactly that action answer YES.
// The list's code reads the same in both modes: `if (dbg.DEF(...)) act;`.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct DEBUGMENUDEF {
    bool MENU_MODE = false;
    std::vector<std::string> MENU;  // captions collected in menu mode
    std::string SELECTED_ITEM;      // the caption chosen, "" while collecting

    // Menu mode, collecting afresh.
    void START_BUILDING_MENU();
    // Key mode: modifier 0 fires only while Ctrl is not held, another
    // modifier only while it is held; the key must be newly pressed, and key
    // 0 never fires. Menu mode: a non-empty caption is collected, or answers
    // whether it is the one chosen.
    bool DEF(int32_t modifier, int32_t scancode, const std::string& caption = "");
};
