// The script error screen and the stuck-script dialog as they open: their
// title, wrapped text and menu. SCRIPTERR and SCRIPT_INTERRUPT build one and
// run it; tests read what they built.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ui/menus.h"

struct ScriptScreen {
    std::string title;
    int32_t title_x = 0;    // a relative-position code
    int32_t hint_item = 0;  // the debugger hint shows while the cursor is here
    std::string text;       // before wrapping
    std::vector<std::string> lines;
    MENUDEF menu;
    MENUSTATE state;
    int32_t page = 0;

    // text is wrapped for the drawing page; the cursor starts on item cursor.
    ScriptScreen(const std::string& title, int32_t title_x, const std::string& text,
                 const std::vector<std::string>& items, int32_t cursor, int32_t hint_item);
    std::string item(int32_t i) const;
    int32_t item_count() const;
    void draw();
};

// The error screen for a report of e at errlvl, with the items its nesting
// (RECURSIVECALL, already counting it) and the debugger's state allow.
std::unique_ptr<ScriptScreen> script_error_screen(const std::string& e, int32_t errlvl);
// The stuck-script dialog.
std::unique_ptr<ScriptScreen> script_interrupt_screen();
