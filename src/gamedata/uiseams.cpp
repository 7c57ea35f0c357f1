/*
 * Dispatches each request through a function pointer that is tested at the moment of the call, so
 * hooks can be installed one at a time and a partly filled table works. A wrapper whose pointer is
 * null falls back to a fixed answer and leaves the caller's data as it was. NOTIFICATION looks in
 * error_hooks instead of ui_hooks. Three fallbacks write no log line: INTGRABBER, menu_field and
 * the deleter of MenuDefPtr. Arguments are passed on unchecked, so ranges and special codes are
 * the business of the installed function.
 */
#include "gamedata/uiseams.h"

#include "foundation/debuglog.h"
#include "foundation/errors.h"

int32_t FORCE_USE_MOUSE = 0;
// Every pointer starts null through its member initialiser, so calls made before start-up has
// installed anything take the fallbacks.
UiHooks ui_hooks;

namespace {

// What an unattended widget was asked, so that a run without menus still
// shows in its log which questions went unanswered.
void unattended(const char* widget, const std::string& what, const std::string& answer) {
    // YESNO("Quit?") with its default arguments logs: YESNO (no menus to show it): "Quit?" ->
    // cancelled, no.
    DEBUGINFO(std::string(widget) + " (no menus to show it): \"" + what + "\" -> " + answer);
}

}  // namespace

int32_t MULTICHOICE(const std::string& capt, const std::vector<std::string>& choices,
                    int32_t defaultval, int32_t escval, const std::string& helpkey,
                    bool centerlines, const std::string& extra_message) {
    if (ui_hooks.multichoice)
        return ui_hooks.multichoice(capt, choices, defaultval, escval, helpkey, centerlines,
                                    extra_message);
    // escval is not checked against choices, so a caller may pass -1 to tell a cancel from a
    // choice.
    unattended("MULTICHOICE", capt, "cancelled, " + std::to_string(escval));
    return escval;
}

bool YESNO(const std::string& capt, bool defaultval, bool escval) {
    if (ui_hooks.yesno) return ui_hooks.yesno(capt, defaultval, escval);
    // The answer is escval and not defaultval: with defaultval true and escval false this logs
    // "cancelled, no" and returns false.
    unattended("YESNO", capt, escval ? "cancelled, yes" : "cancelled, no");
    return escval;
}

int32_t NOTIFICATION(const std::string& msg, bool shrink) {
    // Filling ui_hooks alone leaves this call on its fallback.
    if (error_hooks.notification) return error_hooks.notification(msg, shrink);
    unattended("NOTIFICATION", msg, "0");
    return 0;
}

void POP_WARNING(const std::string& msg, bool autoquit) {
    if (ui_hooks.pop_warning) {
        ui_hooks.pop_warning(msg, autoquit);
        return;
    }
    unattended("POP_WARNING", msg, "closed");
}

bool PROMPT_FOR_STRING(std::string& retstring, const std::string& caption, int32_t limit) {
    if (ui_hooks.prompt_for_string) return ui_hooks.prompt_for_string(retstring, caption, limit);
    // The log carries the caption, not the text being edited.
    unattended("PROMPT_FOR_STRING", caption, "cancelled");
    return false;
}

std::string BROWSE(int32_t filetype, std::string& default_path, const std::string& mask,
                   const std::string& helpkey, bool needf) {
    if (ui_hooks.browse) return ui_hooks.browse(filetype, default_path, mask, helpkey, needf);
    // A browse has no caption, so the starting path is logged in its place.
    unattended("BROWSE", default_path, "cancelled");
    return "";
}

std::string INPUTFILENAME(const std::string& query, const std::string& ext, std::string& directory,
                          const std::string& helpkey, const std::string& default_name,
                          bool allow_overwrite) {
    if (ui_hooks.inputfilename)
        return ui_hooks.inputfilename(query, ext, directory, helpkey, default_name,
                                      allow_overwrite);
    unattended("INPUTFILENAME", query, "cancelled");
    return "";
}

void SHOW_HELP(const std::string& helpkey) {
    if (ui_hooks.show_help) {
        ui_hooks.show_help(helpkey);
        return;
    }
    unattended("SHOW_HELP", helpkey, "closed");
}

int32_t BASIC_TEXTBOX(const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                      int32_t width, bool shrink, bool suppress_borders) {
    if (ui_hooks.basic_textbox)
        return ui_hooks.basic_textbox(msg, col, page, ypos, width, shrink, suppress_borders);
    unattended("BASIC_TEXTBOX", msg, "not drawn");
    return 0;
}

namespace menu_seam {

bool INTGRABBER(int32_t& n, int32_t min, int32_t max, int32_t less, int32_t more, bool returninput,
                bool use_clipboard, bool autoclamp, WHEELHANDLINGENUM scrollwheel) {
    // Called every tick by a menu, so the unattended form stays silent.
    if (!ui_hooks.intgrabber) return false;
    return ui_hooks.intgrabber(n, min, max, less, more, returninput, use_clipboard, autoclamp,
                               scrollwheel);
}

void LOADMENUDATA(MENUSET& menu_set, MENUDEF& dat, int32_t record, bool ignore_items) {
    if (ui_hooks.loadmenudata) {
        ui_hooks.loadmenudata(menu_set, dat, record, ignore_items);
        return;
    }
    // dat keeps what the caller passed in. The log names the file and the record, for example a
    // path ending in menus.bin, then "record 0".
    unattended("LOADMENUDATA", menu_set.MENUFILE + " record " + std::to_string(record), "not read");
}

void SAVEMENUDATA(MENUSET& menu_set, MENUDEF& dat, int32_t record) {
    if (ui_hooks.savemenudata) {
        ui_hooks.savemenudata(menu_set, dat, record);
        return;
    }
    unattended("SAVEMENUDATA", menu_set.MENUFILE + " record " + std::to_string(record),
               "not written");
}

void CLEARMENUDATA(MENUDEF& dat) {
    if (ui_hooks.clearmenudata) {
        ui_hooks.clearmenudata(dat);
        return;
    }
    unattended("CLEARMENUDATA", "", "left alone");
}

int32_t APPEND_MENU_ITEM(MENUDEF& menu, const std::string& caption, int32_t t, int32_t sub_t,
                         void* dataptr) {
    if (ui_hooks.append_menu_item)
        return ui_hooks.append_menu_item(menu, caption, t, sub_t, dataptr);
    unattended("APPEND_MENU_ITEM", caption, "-1");
    // Positions count from 0, so -1 tells the caller that no item was added.
    return -1;
}

}  // namespace menu_seam

// ---- Menu record fields ------------------------------------------------------------

void MenuDefDeleter::operator()(MENUDEF* menu) const {
    // MENUDEF is only declared on this floor and cannot be deleted here, so new_menudef and
    // free_menudef must be installed as a pair that allocates and frees the same way.
    if (menu && ui_hooks.free_menudef) ui_hooks.free_menudef(menu);
}

MenuDefPtr new_menudef() {
    // The returned pointer owns the record. It may be empty, so callers test it before they use
    // it.
    if (ui_hooks.new_menudef) return MenuDefPtr(ui_hooks.new_menudef());
    unattended("new_menudef", "", "no menu");
    return nullptr;
}

int32_t menu_field(const MENUDEF& menu, MenuField field) {
    // A caller cannot tell the fallback from a field that really holds 0.
    return ui_hooks.menu_field ? ui_hooks.menu_field(menu, field) : 0;
}

void set_menu_field(MENUDEF& menu, MenuField field, int32_t value) {
    if (ui_hooks.set_menu_field) {
        ui_hooks.set_menu_field(menu, field, value);
        return;
    }
    // The log shows the field's number, for example 3 for TEXTCOLOR.
    unattended("set_menu_field", std::to_string(static_cast<int32_t>(field)), "left alone");
}

void set_menu_item_caption(MENUDEF& menu, int32_t item, const std::string& caption) {
    if (ui_hooks.set_menu_item_caption) {
        ui_hooks.set_menu_item_caption(menu, item, caption);
        return;
    }
    unattended("set_menu_item_caption", caption, "left alone");
}

void set_menu_item_hide_if_disabled(MENUDEF& menu, int32_t item, bool hide) {
    if (ui_hooks.set_menu_item_hide_if_disabled) {
        ui_hooks.set_menu_item_hide_if_disabled(menu, item, hide);
        return;
    }
    unattended("set_menu_item_hide_if_disabled", std::to_string(item), "left alone");
}
