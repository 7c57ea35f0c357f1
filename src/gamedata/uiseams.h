// What game data asks of the menus and widgets, which stand on higher floors:
// modal questions and notices, the value editor, the file prompts and the
// author-defined menu records. Each call goes through ui_hooks, which the
// menus fill at start-up (ui/menus.h install_menu_hooks, ui/dialogs.h
// install_dialog_hooks). Until they do, every call logs what was asked and
// gets the answer of a cancelled widget, so nothing waits for a key and no
// question is answered "yes" by itself. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The author-defined menu and its items; declared with the menus.
struct MENUDEF;
struct MENUDEFITEM;

// The pair of files an author-defined menu is read from and written to.
struct MENUSET {
    std::string MENUFILE;  // WORKINGDIR + "/menus.bin"
    std::string ITEMFILE;  // WORKINGDIR + "/menuitem.bin"
};

// How the integer editor uses the mouse wheel.
enum WHEELHANDLINGENUM : int32_t { WHEELNEVER = 0, WHEELALWAYS = 1, WHEELRIGHTBUTTON = 2 };

// While above 0, menus take the mouse even when the game's "/mouse/mouse_menus"
// setting is off. The list menus' (ui/menus.h); here so that game data's
// graphics-state push and pop can raise and lower it.
extern int32_t FORCE_USE_MOUSE;

// The fields of MENUDEF that game data sets: the menu's TRANSLUCENT (YES/NO),
// MIN_CHARS, BOXSTYLE, TEXTCOLOR, BORDERSIZE and TEXTALIGN.
enum class MenuField : int32_t { TRANSLUCENT, MIN_CHARS, BOXSTYLE, TEXTCOLOR, BORDERSIZE, TEXTALIGN };

// Null members take the cancelled answer described beside the wrapper below.
struct UiHooks {
    int32_t (*multichoice)(const std::string& capt, const std::vector<std::string>& choices,
                           int32_t defaultval, int32_t escval, const std::string& helpkey,
                           bool centerlines, const std::string& extra_message) = nullptr;
    bool (*yesno)(const std::string& capt, bool defaultval, bool escval) = nullptr;
    void (*pop_warning)(const std::string& msg, bool autoquit) = nullptr;
    bool (*prompt_for_string)(std::string& retstring, const std::string& caption,
                              int32_t limit) = nullptr;
    std::string (*browse)(int32_t filetype, std::string& default_path, const std::string& mask,
                          const std::string& helpkey, bool needf) = nullptr;
    std::string (*inputfilename)(const std::string& query, const std::string& ext,
                                 std::string& directory, const std::string& helpkey,
                                 const std::string& default_name, bool allow_overwrite) = nullptr;
    bool (*intgrabber)(int32_t& n, int32_t min, int32_t max, int32_t less, int32_t more,
                       bool returninput, bool use_clipboard, bool autoclamp,
                       WHEELHANDLINGENUM scrollwheel) = nullptr;
    void (*show_help)(const std::string& helpkey) = nullptr;
    int32_t (*basic_textbox)(const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                             int32_t width, bool shrink, bool suppress_borders) = nullptr;
    void (*loadmenudata)(MENUSET& menu_set, MENUDEF& dat, int32_t record,
                         bool ignore_items) = nullptr;
    void (*savemenudata)(MENUSET& menu_set, MENUDEF& dat, int32_t record) = nullptr;
    void (*clearmenudata)(MENUDEF& dat) = nullptr;
    int32_t (*append_menu_item)(MENUDEF& menu, const std::string& caption, int32_t t, int32_t sub_t,
                                void* dataptr) = nullptr;

    // The menu record's fields that the default menus (gamedata/gamestrings.h) set.
    MENUDEF* (*new_menudef)() = nullptr;
    void (*free_menudef)(MENUDEF* menu) = nullptr;
    int32_t (*menu_field)(const MENUDEF& menu, MenuField field) = nullptr;
    void (*set_menu_field)(MENUDEF& menu, MenuField field, int32_t value) = nullptr;
    void (*set_menu_item_caption)(MENUDEF& menu, int32_t item, const std::string& caption) = nullptr;
    void (*set_menu_item_hide_if_disabled)(MENUDEF& menu, int32_t item, bool hide) = nullptr;
};
extern UiHooks ui_hooks;

// A modal menu of choices: the index chosen, or escval when cancelled
// (unattended: escval).
int32_t MULTICHOICE(const std::string& capt, const std::vector<std::string>& choices,
                    int32_t defaultval, int32_t escval, const std::string& helpkey = "",
                    bool centerlines = true, const std::string& extra_message = "");
// A modal yes/no question (unattended: escval).
bool YESNO(const std::string& capt, bool defaultval = true, bool escval = false);
// A notice that waits for any key: the scancode that closed it (unattended: 0).
// It is the error reporting's notification box (error_hooks.notification).
int32_t NOTIFICATION(const std::string& msg, bool shrink = false);
// A scrollable warning; without autoquit it stays until closed (unattended: logged).
void POP_WARNING(const std::string& msg, bool autoquit = false);
// Edits retstring, at most limit characters: true when confirmed (unattended:
// false, retstring unchanged).
bool PROMPT_FOR_STRING(std::string& retstring, const std::string& caption, int32_t limit);
// The chosen file's path, or "" when cancelled (unattended: ""). default_path
// is where browsing starts and afterwards the path chosen or last shown.
std::string BROWSE(int32_t filetype, std::string& default_path, const std::string& mask,
                   const std::string& helpkey = "", bool needf = false);
// The chosen folder + "/" + a name without ext, or "" when cancelled
// (unattended: ""). directory is the folder shown, and the one chosen after.
std::string INPUTFILENAME(const std::string& query, const std::string& ext, std::string& directory,
                          const std::string& helpkey, const std::string& default_name = "",
                          bool allow_overwrite = true);
// The help page of that name (unattended: logged).
void SHOW_HELP(const std::string& helpkey);
// Word-wrapped text in a box on a page: the y just below the box (unattended:
// logged, 0). ypos may be a relative-position code; col -1 is UI colour 13;
// width -1 takes the default.
int32_t BASIC_TEXTBOX(const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                      int32_t width = -1, bool shrink = false, bool suppress_borders = false);

// ---- The menus' own operations ----------------------------------------------------
// LOADMENUDATA, SAVEMENUDATA, CLEARMENUDATA, APPEND_MENU_ITEM (ui/menus.h)
// and INTGRABBER (ui/widgets.h), as the floors below the menus reach them.
namespace menu_seam {
// Edits n in place with the less/more controls, typed digits, the clipboard and
// the wheel; true when it changed (unattended: false, n unchanged).
bool INTGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less = -4, int32_t more = -5,
                bool returninput = false, bool use_clipboard = true, bool autoclamp = true,
                WHEELHANDLINGENUM scrollwheel = WHEELRIGHTBUTTON);
// The author-defined menu records (unattended: logged, nothing read or written;
// APPEND_MENU_ITEM gives -1).
void LOADMENUDATA(MENUSET& menu_set, MENUDEF& dat, int32_t record, bool ignore_items = false);
void SAVEMENUDATA(MENUSET& menu_set, MENUDEF& dat, int32_t record);
void CLEARMENUDATA(MENUDEF& dat);
// The new item's position in true order (the menu's last item).
int32_t APPEND_MENU_ITEM(MENUDEF& menu, const std::string& caption, int32_t t = 0,
                         int32_t sub_t = 0, void* dataptr = nullptr);
}  // namespace menu_seam

// ---- Menu record fields ------------------------------------------------------------
// A new empty menu record, freed by its deleter (unattended: null, logged).
struct MenuDefDeleter {
    void operator()(MENUDEF* menu) const;
};
using MenuDefPtr = std::unique_ptr<MENUDEF, MenuDefDeleter>;
MenuDefPtr new_menudef();
// A field of the menu (unattended: 0).
int32_t menu_field(const MENUDEF& menu, MenuField field);
// Sets a field of the menu, or the caption or HIDE_IF_DISABLED of its item
// number item (unattended: logged, nothing changes).
void set_menu_field(MENUDEF& menu, MenuField field, int32_t value);
void set_menu_item_caption(MENUDEF& menu, int32_t item, const std::string& caption);
void set_menu_item_hide_if_disabled(MENUDEF& menu, int32_t item, bool hide);
