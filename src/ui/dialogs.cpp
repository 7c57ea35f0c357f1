#include "ui/dialogs.h"

#include <algorithm>
#include <vector>

#include "backends/backends.h"
#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/errorscreen.h"
#include "foundation/numbers.h"
#include "foundation/os_posix.h"
#include "foundation/util.h"
#include "gamedata/boxes.h"
#include "gamedata/fades.h"
#include "gamedata/masterpal.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/overlays.h"
#include "graphics/screenshot.h"
#include "graphics/text.h"

namespace {

// Relative-position codes: centred on the page, and an object's left edge at
// the page's centre.

constexpr int32_t TEXTBOX_STYLE = 2;
constexpr int32_t MAX_NESTED_NOTICES = 5;

int32_t vpage() { return allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0; }

Frame* page_frame(int32_t page) {
    return page >= 0 && (size_t)page < VPAGES.size() ? VPAGES[page] : nullptr;
}

// The default width of a text box on fr: the smaller of its width less 20 and 450.
int32_t default_textbox_width(const Frame* fr) {
    return RELATIVE_POS(std::min(fr->w - 20, 450), fr->w, 0);
}

// ---- The error screen's drawing -------------------------------------------------------------

// The text's last two paragraphs (after its second-last blank line) tell
// the player whom to tell and which key does what, so they always stay on
// the page: a text too tall for the unshrunk box loses the end of what comes
// before them, marked "...".
std::string fit_error_text(const std::string& text, int32_t page) {
    const Frame* fr = page_frame(page);
    const size_t last = text.rfind("\n\n");
    if (!fr || last == std::string::npos) return text;
    const size_t split = last == 0 ? 0 : std::min(last, text.rfind("\n\n", last - 1));
    const int32_t width = default_textbox_width(fr);
    // The box's border lies 5 pixels around the text, which starts 6 down.
    const int32_t room = fr->h - 12;
    auto fits = [&](const std::string& t) { return TEXTSIZE(t, width, 1, true, page).Y <= room; };
    if (fits(text)) return text;
    const std::string keys = text.substr(split);
    size_t lo = 0, hi = split;  // the longest fitting head is in [lo, hi)
    while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (fits(text.substr(0, mid) + "..." + keys)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return text.substr(0, lo) + "..." + keys;
}

int32_t show_error_screen(const std::string& text) {
    // A report before any font was loaded must still be readable (and must
    // not report a missing font from inside the screen).
    if (!FONTS[1]) {
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
    }
    MasterPal pal;
    LOAD_DEFAULT_MASTER_PALETTE(pal);
    SETPAL(pal);
    DEFAULTUICOLORS(UILOOK, BOXLOOK);
    const int32_t page = vpage();
    CLEARPAGE(page);
    basic_textbox(fit_error_text(text, page), UILOOK[UI_TEXT], page, POS_CENTRE, -1, false, true);
    SETVISPAGE(page, false);
    // A close request while the screen waits ends the program as the
    // screen's own rule does after the wait, with the fatal shutdown's exit
    // code 1; the input layer's quit (exit code 0) would otherwise take it.
    void (*const graceful_exit)() = input_hooks.graceful_exit;
    input_hooks.graceful_exit = FATAL_ERROR_SHUTDOWN;
    const int32_t key = WAITFORANYKEY();
    input_hooks.graceful_exit = graceful_exit;
    return key;
}

void restore_game_look() {
    const bool ingame = playstate_hooks.ingame && playstate_hooks.ingame();
    const int32_t palnum = ingame && playstate_hooks.current_master_palette
                               ? playstate_hooks.current_master_palette()
                               : -1;
    if (palnum >= 0) {
        LOADPALETTE(MASTER, palnum);
        LOADUICOLORS(UILOOK, BOXLOOK, palnum);
    }
    SETPAL(MASTER);
}

// ---- The helper programs' wait box ---------------------------------------------------------------

// Before graphics start (and after they stop) there is nothing to draw on.
bool have_display() { return MODEX_INITIALISED && page_frame(vpage()); }

void draw_wait(const std::string& app, int dots) {
    if (!have_display()) return;
    const std::string text = "Please wait, running " + app +
                             RPAD(std::string((size_t)std::max(dots, 0), '.'), " ", 5) +
                             FGCOL_TEXT("\nPress ESC to cancel", UILOOK[UI_MENU_ITEM]);
    const int32_t page = vpage();
    basic_textbox(text, UILOOK[UI_TEXT], page, POS_CENTRE);
    SETVISPAGE(page);
}

bool begin_wait_tick(int ms) {
    SETWAIT(ms);
    SETKEYS();
    return KEYVAL(ctlCancel) > 1;
}

void show_cleared_page() {
    if (!have_display()) return;
    const int32_t page = vpage();
    CLEARPAGE(page, -1);
    SETVISPAGE(page);
}

}  // namespace

// ---- The dialogs ------------------------------------------------------------------------------------

int32_t basic_textbox(const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                      int32_t width, bool shrink, bool suppress_borders) {
    Frame* fr = page_frame(page);
    if (!fr) return 0;
    if (col == -1) col = UILOOK[UI_TEXT];
    width = width == -1 ? default_textbox_width(fr) : RELATIVE_POS(width, fr->w, 0);
    XYPAIR size = TEXTSIZE(msg, width, 1, true, page);
    const int32_t y = std::max(6, RELATIVE_POS(ypos, fr->h, size.Y));
    int32_t x;
    if (shrink) {
        x = RELATIVE_POS(POS_CENTRE, fr->w, size.X);
    } else {
        size.X = width;
        x = RELATIVE_POS(POS_FROM_CENTRE - width / 2, fr->w, width);
    }
    EDGEBOXSTYLE(POS_CENTRE, y - 5, size.X + 10, size.Y + 10, TEXTBOX_STYLE, page, false,
                 suppress_borders);
    WRAPPRINT(msg, x, y, col, page, width, true, 1);
    return y + size.Y + 10;
}

int32_t notification(const std::string& msg, bool shrink) {
    static int entered = 0;
    if (entered >= MAX_NESTED_NOTICES) {
        showbug("notification() reentered excessively, with message:\n" + msg);
        return 0;
    }
    // Without a display nobody could see the notice or press a key for it.
    if (!have_display()) {
        DEBUGINFO("notification without a display: " + msg);
        return 0;
    }
    entered++;
    ENSURE_NORMAL_PALETTE();
    const int32_t cursor = GETCURSORVISIBILITY();
    DEFAULTMOUSECURSOR();
    const int32_t page = DUPLICATEPAGE(GETVISPAGE());
    basic_textbox(msg, UILOOK[UI_TEXT], page, POS_CENTRE, -1, shrink);
    SETVISPAGE(page, false);
    const int32_t key = WAITFORANYKEY();
    if (page >= 0) FREEPAGE(page);
    RESTORE_PREVIOUS_PALETTE();
    SETCURSORVISIBILITY(cursor);
    entered--;
    return key;
}

void install_dialog_hooks() {
    install_question_hooks();
    ui_hooks.basic_textbox = [](const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                                int32_t width, bool shrink, bool suppress_borders) {
        return basic_textbox(msg, col, page, ypos, width, shrink, suppress_borders);
    };
    error_hooks.notification = [](const std::string& msg, bool shrink) {
        return notification(msg, shrink);
    };

    error_hooks.showerror_internal = showerror_internal;
    errorscreen_hooks.display_ready = [] { return MODEX_INITIALISED && !GFXBACKEND.empty(); };
    errorscreen_hooks.in_gfx_backend = [] { return MAIN_THREAD_IN_GFX_BACKEND; };
    errorscreen_hooks.show_and_wait = show_error_screen;
    errorscreen_hooks.quit_requested = GETQUITFLAG;
    errorscreen_hooks.restore_look = restore_game_look;

    overlay_hooks.basic_textbox = [](const std::string& msg, int32_t col, int32_t page,
                                     int32_t ypos, bool shrink) {
        basic_textbox(msg, col, page, ypos, -1, shrink);
    };

    helperapp_hooks.gfx_backend_name = [] { return GFXBACKEND; };
    helperapp_hooks.show_cleared_page = show_cleared_page;
    helperapp_hooks.wait_for_key_release = WAITFORKEYRELEASE;
    helperapp_hooks.begin_tick = begin_wait_tick;
    helperapp_hooks.read_input = [] { SETKEYS(); };
    helperapp_hooks.draw_wait = draw_wait;
    helperapp_hooks.end_tick = [] { DOWAIT(); };

    screenshot_hooks.game_file = [] { return SOURCERPG; };
    screenshot_hooks.master_palette = []() -> const RGBcolor* { return MASTER; };
}
