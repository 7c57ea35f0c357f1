// MODULARMENU: the base class of code-built settings menus. A derived class
// fills the rows in UPDATE and reacts to the cursor in EACH_TICK; RUN is the
// modal loop (cursor, select-by-typing, help, drawing full screen or as a
// box floating over the screen that was showing). Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "foundation/array.h"
#include "foundation/common.h"
#include "ui/menus.h"

class MODULARMENU {
  public:
    MODULARMENU();
    virtual ~MODULARMENU() = default;

    int32_t RUNNING = NO;
    // Parallel lists from index 0; empty between runs.
    StrArray MENU;
    IntArray SELECTABLE;  // nonzero: the cursor may rest on the row
    IntArray SHADED;      // nonzero: drawn disabled (headings)
    IntArray ITEMTYPES;   // the derived class's kind numbers
    IntArray ITEMIDS;     // the derived class's ids
    std::string TOOLTIP;  // at the bottom of the screen when not empty
    std::string TITLE;    // above the menu when not empty
    MENUSTATE STATE;
    SELECTTYPESTATE SELECTST;
    // Set before each EACH_TICK: no typed query is pending.
    int32_t CAN_USE_STRGRABBER = NO;
    // Cleared before each EACH_TICK; a derived class that took the typed text
    // sets it, which keeps select-by-typing off for that tick.
    int32_t USING_STRGRABBER = NO;
    MENUOPTIONS MENUOPTS;
    int32_t FLOATING = NO;
    int32_t USE_SELECTABLE = NO;  // the cursor skips rows whose SELECTABLE is 0
    std::string HELPKEY;          // F1's topic; empty: none
    int32_t HOLDSCREEN = 0;       // the page behind a floating menu during RUN; 0 none

    virtual void ADD_ITEM(int32_t itemtype, int32_t id, const std::string& text, bool canselect = true,
                          bool heading = false);
    virtual void UPDATE() {}
    // After each tick's input; YES leaves the menu.
    virtual int32_t EACH_TICK() { return NO; }
    virtual void DRAW_UNDERLAYS() {}
    virtual void DRAW();

    void ADD_SPACER();
    // An empty row, then the heading; both unselectable and drawn disabled.
    void HEADER(const std::string& text);
    void CLEAR_MENU();
    void UPDATE_WRAPPER();
    void RUN();
};
