// The modal dialogs and notices: so far the text box drawn on a page
// (BASIC_TEXTBOX) and the notice that waits for a key (NOTIFICATION). Every
// floor reaches them through their names in gamedata/uiseams.h; this module
// serves those names (ui_hooks, error_hooks.notification), and draws for the
// lower floors that show text boxes: the error screen, the engine's notices
// and the wait box of helper programs. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// BASIC_TEXTBOX: msg laid out at width (-1: the smaller of the page's width
// - 20 and 450) in font 1 with markup, at ypos (a y or relative-position
// code, at least 6), in a box of style 2 centred across the page; shrink
// fits the box to the text, suppress_borders draws a plain edge. col -1 is
// UI colour 13. The y just below the box.
int32_t basic_textbox(const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                      int32_t width = -1, bool shrink = false, bool suppress_borders = false);
// NOTIFICATION: msg in a text box over a copy of the visible page, in the
// game's normal palette, until a key is pressed: its scancode. A sixth
// notice inside five open ones is refused as an engine bug (0); without
// graphics the notice is only logged (0).
int32_t notification(const std::string& msg, bool shrink = false);

// Serves BASIC_TEXTBOX and NOTIFICATION, and installs the error screen
// (error_hooks.showerror_internal and its drawing), the overlays' text box,
// the helper programs' wait screen and the screenshot module's game name and
// master palette. The main program calls it once at start-up.
void install_dialog_hooks();

// ---- Questions (dialogs_questions.cpp) --------------------------------------------------------
// MULTICHOICE: a menu of choices under the caption, over a copy of the visible
// page: the chosen index, or escval for the cancel control, a right click, or
// a left click outside the menu. F1 opens help page helpkey (none when empty);
// extra_message is printed at the bottom. centerlines has no effect.
int32_t multichoice(const std::string& capt, const std::vector<std::string>& choices, int32_t defaultval,
                    int32_t escval, const std::string& helpkey = "", bool centerlines = true,
                    const std::string& extra_message = "");
// 0 for stra, 1 for strb, or escval.
int32_t TWOCHOICE(const std::string& capt, const std::string& stra, const std::string& strb, int32_t defaultval,
                  int32_t escval, const std::string& helpkey = "");
// YESNO: "Yes" or "No"; the cursor starts on "Yes" when defaultval.
bool yesno(const std::string& capt, bool defaultval = true, bool escval = false);
// INPUTFILENAME: the chosen folder + "/" + the name typed (without ext), or
// "" when cancelled. directory is the folder shown and, after Tab, the one
// picked; an existing name is refused (allow_overwrite NO) or confirmed.
// Text input stays on after a name was chosen.
std::string inputfilename(const std::string& query, const std::string& ext, std::string& directory,
                          const std::string& helpkey, const std::string& default_name = "",
                          bool allow_overwrite = true);

// ---- Slice dialogs (dialogs_slices.cpp) -------------------------------------------------------
// POP_WARNING: msg in a box that slides up from below the screen, scrolled by
// the up and down controls; keys do nothing for its first 15 ticks. With
// autoquit it also closes when the window loses the focus.
void pop_warning(const std::string& msg, bool autoquit = false);
// PROMPT_FOR_STRING: edits a copy of retstring (at most limit characters)
// under caption in the layout "prompt_for_string.slice" (codes -301 caption,
// -300 text); Enter stores it into retstring (true), cancel leaves it (false).
bool prompt_for_string(std::string& retstring, const std::string& caption, int32_t limit);

// What the modal screens drawn from slices share: a copy of the visible page
// as it was, drawn under the slices every tick and put back when the screen
// ends (the copy is freed then).
struct MENUSTATE;
struct Slice;
class SlidingScreen {
  public:
    SlidingScreen();
    ~SlidingScreen();
    SlidingScreen(const SlidingScreen&) = delete;
    SlidingScreen& operator=(const SlidingScreen&) = delete;
    // The backdrop, root's tree and (when given) a full-screen scroll bar, shown.
    void show(Slice* root, const MENUSTATE* scrollbar = nullptr);
    int32_t page_height() const;
    int32_t vis = 0;
    int32_t backdrop = -1;
};

// Serves MULTICHOICE, YESNO, POP_WARNING, PROMPT_FOR_STRING, INPUTFILENAME and
// SHOW_HELP (ui_hooks) and the replay menu's choice box and help page
// (replay_hooks); install_dialog_hooks calls it.
void install_question_hooks();
