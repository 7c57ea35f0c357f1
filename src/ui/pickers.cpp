// The colour picker, arrow sets, virtual keyboard and spinner (pickers.h).
#include "ui/pickers.h"

#include <cmath>
#include <cstdlib>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/util.h"
#include "gamedata/general_reld.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "storage/reloadext.h"
#include "ui/menus_internal.h"
#include "ui/widgets.h"

namespace {

using menus_detail::pressed;
using menus_detail::ui_code;
using menus_detail::vpage;


// ---- Slices of the keyboard and spinner ----------------------------------------------------

void align(Slice* sl, ALIGNTYPE h, ALIGNTYPE v, ALIGNTYPE hanchor, ALIGNTYPE vanchor) {
    // h and v choose the point of the parent, hanchor and vanchor the point of the slice itself
    // that is laid on it; X and Y then shift it from there.
    sl->AlignHoriz = h, sl->AlignVert = v, sl->AnchorHoriz = hanchor, sl->AnchorVert = vanchor;
}

Slice* sized(Slice* sl, int32_t x, int32_t y, int32_t w, int32_t h) {
    sl->X = x, sl->Y = y, sl->Width = w, sl->Height = h;
    return sl;
}

// The root has no parent, so whoever calls this must delete it, and its children with it, through
// DeleteSlice.
Slice* screen_root() {
    const XYPAIR res = GET_RESOLUTION();
    return sized(NewSliceOfType(slSpecial, nullptr, 0), 0, 0, res.X, res.Y);
}

Slice* box_style_rect(Slice* parent, int32_t style) {
    Slice* sl = NewSliceOfType(slRectangle, parent, 0);
    ChangeRectangleSlice(sl, style);
    return sl;
}

// A plain rectangle in UI colour `bg`, without a border.
Slice* plain_rect(Slice* parent, int32_t bg) {
    Slice* sl = NewSliceOfType(slRectangle, parent, 0);
    ChangeRectangleSlice(sl, -1, ui_code(bg), ui_code(bg), BORDERNONE);
    return sl;
}

Slice* outlined_text(Slice* parent, const std::string& s, int32_t col) {
    Slice* sl = NewSliceOfType(slText, parent, 0);
    ChangeTextSlice(sl, s, ui_code(col), YES, NO);
    return sl;
}

void set_bg(Slice* rect, int32_t uicol) { ChangeRectangleSlice(rect, -2, ui_code(uicol)); }

// ---- The virtual keyboard's state ----------------------------------------------------------

const std::string ALPHABET =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz 1234567890',.;:?!@#$%^&*~_+-=()[]{}<>/";
// The grid and ALPHABET must match: 13 * 7 = 91 is exactly the number of characters, so each cell,
// up to index 6 * 13 + 12 = 90, holds one. A shorter alphabet would let the cursor index past its
// end.
constexpr int32_t COLS = 13, ROWS = 7;

// Owns the slice tree under root; the other pointers are parts of that tree and end with it.
// Copying is deleted because two owners would delete the same root.
struct Keyboard {
    Slice* root = nullptr;
    Slice* curs = nullptr;
    Slice* del = nullptr;
    Slice* done = nullptr;
    Slice* typing = nullptr;

    Keyboard(int32_t max_length) {
        root = screen_root();
        Slice* box = sized(box_style_rect(root, 0), 0, 10, 210, 80);
        align(box, ALIGNCENTER, ALIGNMIDDLE, ALIGNCENTER, ALIGNTOP);
        Slice* keybox = sized(plain_rect(box, UI_BACKGROUND), 20, 5, 130, 70);
        curs = sized(plain_rect(keybox, UI_HIGHLIGHT_A), 0, 0, 10, 10);
        for (int32_t i = 0; i < static_cast<int32_t>(ALPHABET.size()); i++) {
            Slice* t = outlined_text(keybox, ALPHABET.substr(i, 1), UI_MENU_ITEM);
            // Cells are 10 pixels square: index 27, "b", goes to column 1 of row 2, so X is 10 and
            // Y is 20.
            t->X = (i % COLS) * 10, t->Y = (i / COLS) * 10;
        }
        Slice* buttons = sized(NewSliceOfType(slContainer, box, 0), -10, 15, 48, 32);
        align(buttons, ALIGNRIGHT, ALIGNTOP, ALIGNRIGHT, ALIGNTOP);
        del = button(buttons, 0, "DEL");
        done = button(buttons, 20, "DONE");
        // Eight pixels a character plus 20, at most 320: a limit of 10 gives 100, while 38 would
        // give 324 and is cut. A negative limit takes the full width. The product is 64-bit so
        // that a huge limit cannot overflow.
        const int32_t wide = max_length >= 0 ? std::min<int64_t>(320, int64_t{max_length} * 8 + 20) : 320;
        Slice* typingbox = sized(box_style_rect(root, 0), 0, -4, wide, 20);
        align(typingbox, ALIGNCENTER, ALIGNMIDDLE, ALIGNCENTER, ALIGNBOTTOM);
        typing = outlined_text(typingbox, "", UI_MENU_ITEM);
        align(typing, ALIGNCENTER, ALIGNMIDDLE, ALIGNCENTER, ALIGNMIDDLE);
    }
    ~Keyboard() { DeleteSlice(root); }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    static Slice* button(Slice* parent, int32_t y, const char* caption) {
        Slice* b = sized(plain_rect(parent, UI_BACKGROUND), 0, y, 40, 12);
        align(b, ALIGNCENTER, ALIGNTOP, ALIGNCENTER, ALIGNTOP);
        Slice* t = outlined_text(b, caption, UI_MENU_ITEM);
        align(t, ALIGNCENTER, ALIGNMIDDLE, ALIGNCENTER, ALIGNMIDDLE);
        return b;
    }
};

std::string arrowset_text(const ARROWSET& a) {
    return "ArrowSet " + std::to_string(a.U) + "," + std::to_string(a.R) + "," + std::to_string(a.D) + "," +
           std::to_string(a.L) + " confirm=" + std::to_string(a.CONFIRM) + " cancel=" + std::to_string(a.CANCEL);
}

int32_t yesno(bool b) { return b ? YES : NO; }

}  // namespace

// ---- Arrow sets ------------------------------------------------------------------------------

ARROWSET DEFAULT_ARROWSET() { return {72, 77, 80, 75, 28, 57, 29, 1, 119}; }

int32_t KEYVAL_ARROWSET_UP(const ARROWSET& arr) { return yesno(pressed(arr.U)); }
int32_t KEYVAL_ARROWSET_RIGHT(const ARROWSET& arr) { return yesno(pressed(arr.R)); }
int32_t KEYVAL_ARROWSET_DOWN(const ARROWSET& arr) { return yesno(pressed(arr.D)); }
int32_t KEYVAL_ARROWSET_LEFT(const ARROWSET& arr) { return yesno(pressed(arr.L)); }
int32_t KEYVAL_ARROWSET_CONFIRM(const ARROWSET& arr) {
    return yesno(pressed(arr.CONFIRM) || pressed(arr.CONFIRM2) || pressed(arr.CONFIRM3));
}
int32_t KEYVAL_ARROWSET_CANCEL(const ARROWSET& arr) { return yesno(pressed(arr.CANCEL) || pressed(arr.CANCEL2)); }

// Starts from the defaults and overwrites them. A direction missing from the node keeps its
// default, but one that is present is taken as it is, even 0. The buttons are read with 0 for
// missing, so 0 and absent are treated alike.
ARROWSET ARROWSET_FROM_RELOAD(RELOAD::NODE* gamepad) {
    ARROWSET a = DEFAULT_ARROWSET();
    const auto direction = [&](const char* name, int32_t& field) {
        if (RELOAD::GETCHILDNODEEXISTS(gamepad, name))
            field = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(gamepad, name, 0));
    };
    direction("UP", a.U);
    direction("RIGHT", a.R);
    direction("DOWN", a.D);
    direction("LEFT", a.L);
    a.CONFIRM = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(gamepad, "A", 0));
    if (a.CONFIRM == 0) {
        DEBUG("WARNING: gamepad node has no confirm, using default");
        a.CONFIRM = DEFAULT_ARROWSET().CONFIRM;
    }
    a.CANCEL = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(gamepad, "B", 0));
    a.CANCEL2 = static_cast<int32_t>(RELOAD::GETCHILDNODEINT(gamepad, "X", 0));
    // One cancel button is enough: with B at 0 and X set, CANCEL stays 0 and CANCEL2 holds the
    // button. When both are 0, the default goes into CANCEL.
    if (a.CANCEL == 0 && a.CANCEL2 == 0) {
        DEBUG("WARNING: gamepad node has no cancel, using default");
        a.CANCEL = DEFAULT_ARROWSET().CANCEL;
    }
    a.CONFIRM2 = a.CONFIRM3 = 0;
    return a;
}

// Player 0 reads the "gamepad" node, players 1 to 3 an entry of a shared list. Another number
// leaves node null and ends with the default set, as a node that is not found does.
ARROWSET ARROWSET_FOR_MULTIPLAYER_GAMEPAD(int32_t player) {
    RELOAD::NODE* node = nullptr;
    if (player == 0) {
        node = RELOAD::GETCHILDBYNAME(GET_GENERAL_RELD(), "gamepad");
    } else if (player >= 1 && player <= 3) {
        node = RELOAD::EXT::NODEBYPATH(GET_GENERAL_RELD(),
                                  "/multiplayer_gamepads/player[" + std::to_string(player) + "]", true);
    }
    if (!node) {
        DEBUG("arrowset_for_multiplayer_gamepad: failed to find node for player " + std::to_string(player) +
              ". using default arrowset instead");
        return DEFAULT_ARROWSET();
    }
    return ARROWSET_FROM_RELOAD(node);
}

// ---- The virtual keyboard --------------------------------------------------------------------

std::string GAMEPAD_VIRTUAL_KEYBOARD(const std::string& default_str, int32_t max_length, int32_t multi_player) {
    ARROWSET arr = DEFAULT_ARROWSET();
    // -1 asks for the default set and is accepted quietly; other numbers outside 0 to 3 get the
    // same set plus a warning in the log.
    if (multi_player >= 0 && multi_player <= 3) {
        arr = ARROWSET_FOR_MULTIPLAYER_GAMEPAD(multi_player);
    } else if (multi_player != -1) {
        DEBUG("WARNING: gamepad_virtual_keyboard: can't get arrowset for multi_player " +
              std::to_string(multi_player));
    }
    DEBUGINFO("gamepad_virtual_keyboard player=" + std::to_string(multi_player));
    return GAMEPAD_VIRTUAL_KEYBOARD(arr, default_str, max_length);
}

// Edits a copy of default_str until DONE is confirmed or the program is asked to quit; the cancel
// button deletes a character and does not leave. A default_str longer than max_length is kept
// whole, it just cannot grow.
std::string GAMEPAD_VIRTUAL_KEYBOARD(const ARROWSET& arr, const std::string& default_str, int32_t max_length) {
    DEBUGINFO(arrowset_text(arr));
    std::string result = default_str;
    int32_t draw = vpage();
    const int32_t backdrop = DUPLICATEPAGE(draw);
    Keyboard kb(max_length);
    XYPAIR p(0, 0);  // column -1 is the buttons
    int32_t pt = 0;  // 0 DEL, 1 DONE
    int32_t tog = 0, delflash = 0;
    bool changed = true;
    for (;;) {
        SETWAIT(17);
        // Asked before reading the keys: SETKEYS itself ends the program on a
        // quit request, and the text typed so far goes back to the caller first.
        if (GETQUITFLAG()) break;
        SETKEYS(false);
        tog ^= 1;
        if (KEYVAL_ARROWSET_CANCEL(arr)) {
            delflash = 5;
            if (!result.empty()) result.pop_back();
            changed = true;
        }
        if (KEYVAL_ARROWSET_CONFIRM(arr)) {
            if (p.X == -1) {
                if (pt == 1) break;
                if (!result.empty()) result.pop_back();
            } else if (max_length == -1 || static_cast<int64_t>(result.size()) < max_length) {
                // A max_length of -1 means no limit. The size is compared as a signed 64-bit
                // number, so another negative limit admits nothing instead of turning into a huge
                // one.
                result += ALPHABET[p.Y * COLS + p.X];
            }
            changed = true;
        }
        const bool up = KEYVAL_ARROWSET_UP(arr), down = KEYVAL_ARROWSET_DOWN(arr);
        const bool left = KEYVAL_ARROWSET_LEFT(arr), right = KEYVAL_ARROWSET_RIGHT(arr);
        if (up || down || left || right) changed = true;
        // From the buttons, right enters column 0 and left enters column 12. p.Y is untouched, so
        // the cursor comes back to the row it left.
        if (p.X == -1) {
            if (up || down) pt = 1 - pt;
            if (right) p.X = 0;
            if (left) p.X = COLS - 1;
        } else {
            if (up) p.Y = (p.Y + ROWS - 1) % ROWS;
            if (down) p.Y = (p.Y + 1) % ROWS;
            // Columns -1 .. 12: both ends lead to the buttons.
            if (left) p.X = (p.X + 1 + COLS) % (COLS + 1) - 1;
            // Columns are shifted by one for the remainder: right from 5 gives 7 % 14 - 1 = 6, and
            // from 12 gives 14 % 14 - 1 = -1.
            if (right) p.X = (p.X + 2) % (COLS + 1) - 1;
        }
        if (changed) {
            SliceSetVisibility(kb.curs, p.X != -1);
            kb.curs->X = p.X * 10, kb.curs->Y = p.Y * 10;
            set_bg(kb.del, UI_BACKGROUND);
            set_bg(kb.done, UI_BACKGROUND);
            ChangeTextSlice(kb.typing, result);
            changed = false;
        }
        // tog flips between 0 and 1 on each pass, so the cell blinks between UI_HIGHLIGHT_A and
        // the code after it; the two must stay neighbours.
        set_bg(kb.curs, UI_HIGHLIGHT_A + tog);
        if (p.X == -1) set_bg(pt == 0 ? kb.del : kb.done, UI_HIGHLIGHT_A + tog);
        if (delflash > 0) {
            delflash--;
            set_bg(kb.del, UI_HIGHLIGHT_A + tog);
        }
        DrawSlice(kb.root, draw);
        SETVISPAGE(draw);
        // The page is restored right after it is shown. Both exits of the loop lie before the
        // drawing, so the caller gets the page back without the keyboard on it.
        COPYPAGE(backdrop, draw);
        DOWAIT();
    }
    FREEPAGE(backdrop);
    return result;
}

// ---- The colour picker -----------------------------------------------------------------------

int32_t COLOR_BROWSER_256(int32_t start_color) {
    const XYPAIR gridpos(64, 0), tilesize(12, 12);
    XYPAIR cursor = XY_FROM_INT(start_color, 16, 16);
    int32_t tog = 0;
    bool mouse_active = false;
    const int32_t cursor_was = GETCURSORVISIBILITY();
    HIDEMOUSECURSOR();
    int32_t result = start_color;
    const int32_t page = vpage();
    for (;;) {
        SETWAIT(17, 55);
        SETKEYS(false);
        const MOUSEINFO& mouse = READMOUSE();
        if (mouse.moved) mouse_active = true;
        if (pressed(scF1)) SHOW_HELP("color_browser");
        // Turns mouse pixels into a cell: x 100, y 30 gives column 3, row 2, which is colour 35.
        // hover_col has a meaning just while over_grid holds, and each use of it is behind that
        // test.
        const XYPAIR mousecursor((mouse.x - gridpos.X) / tilesize.X, (mouse.y - gridpos.Y) / tilesize.Y);
        const bool over_grid = mousecursor.X >= 0 && mousecursor.X <= 15 && mousecursor.Y >= 0 && mousecursor.Y <= 15;
        const int32_t hover_col = INT_FROM_XY(mousecursor, 16, 16);
        // The added 16 makes -1 wrap to 15. A key press also takes the display back from the mouse
        // until the mouse next moves.
        const auto step = [&](int32_t key, int32_t& axis, int32_t d) {
            if (!pressed(key)) return;
            mouse_active = false;
            axis = (axis + d + 16) % 16;
        };
        step(ctlUp, cursor.Y, -1);
        step(ctlDown, cursor.Y, 1);
        step(ctlLeft, cursor.X, -1);
        step(ctlRight, cursor.X, 1);
        const int32_t ret = INT_FROM_XY(cursor, 16, 16);
        // Holding a button drags the cursor along; the choice is made when the left one is
        // released, so the user can still slide to another cell.
        if (over_grid) {
            if (mouse.buttons) cursor = mousecursor;
            if (mouse.release & MOUSELEFT) {
                result = hover_col;
                break;
            }
        }
        if (ENTER_OR_SPACE()) {
            result = ret;
            break;
        }
        const int32_t showcol = mouse_active && over_grid ? hover_col : ret;
        if (pressed(ctlCancel) || ((mouse.release & MOUSERIGHT) && !over_grid)) {
            result = start_color;
            break;
        }

        CLEARPAGE(page);
        for (int32_t i = 0; i < 256; i++)
            RECTANGLE(gridpos.X + (i % 16) * 12, gridpos.Y + (i / 16) * 12, 12, 12, i, page);
        const XYPAIR show = XY_FROM_INT(showcol, 16, 16);
        DRAWBOX(gridpos.X + show.X * 12, gridpos.Y + show.Y * 12, 12, 12, tog, 1, page);
        // The box marks the colour described in the text; the ants show the keyboard cursor when
        // that is elsewhere.
        if (INT_FROM_XY(cursor, 16, 16) != showcol)
            DRAWANTS(VPAGES[page], gridpos.X + cursor.X * 12, gridpos.Y + cursor.Y * 12, 12, 12, tog);
        TEXTCOLOR(tog, 0);
        PRINTSTR(std::string(1, '\x02'), mouse.x - 2, mouse.y - 2, page);
        const RGBcolor c = MASTER[showcol];
        EDGEPRINT("Color " + std::to_string(showcol), 20200320, 192, UILOOK[UI_MENU_ITEM], page);
        EDGEPRINT("RGB" + LPAD(std::to_string(c.r), " ", 4) + LPAD(std::to_string(c.g), " ", 4) +
                      LPAD(std::to_string(c.b), " ", 4),
                  0, 192, UILOOK[UI_MENU_ITEM], page);
        SETVISPAGE(page);
        // tog is a palette index here, so the markers run through all 256 colours and do not stay
        // hidden against one swatch.
        if (DOWAIT()) tog = (tog + 1) % 256;
    }
    SETCURSORVISIBILITY(cursor_was);
    return result;
}

// ---- The spinner -----------------------------------------------------------------------------

int32_t PROGRESS_SPINNER(SpinnerConditionFn exit_condition, const std::string& caption, double timeout_seconds) {
    const double start = allmodex_clock.now();
    const int32_t page = vpage();
    int32_t backdrop = -1;
    Slice* root = nullptr;
    Slice* bubbles[8] = {};
    int32_t result = NO;
    int32_t oscil = 0;
    for (;;) {
        // The condition is asked before the timeout, so if both are met on the same pass the
        // result is YES. With no condition given, the timeout alone ends the loop, with NO.
        if (exit_condition && exit_condition() == YES) {
            result = YES;
            break;
        }
        if (allmodex_clock.now() - start > timeout_seconds) break;
        if (!root) {
            // Built on the first frame, so a condition met at once draws nothing.
            backdrop = DUPLICATEPAGE(page);
            root = screen_root();
            Slice* rect = sized(box_style_rect(root, 0), 0, 0, 280, 50);
            align(rect, ALIGNCENTER, ALIGNMIDDLE, ALIGNCENTER, ALIGNMIDDLE);
            Slice* text = sized(outlined_text(rect, caption, UI_TEXT), 0, 8, 264, 10);
            ChangeTextSlice(text, TEXT_SLICE_KEEP, -99, -2, YES);
            align(text, ALIGNCENTER, ALIGNTOP, ALIGNCENTER, ALIGNTOP);
            for (int32_t i = 0; i < 8; i++) {
                Slice* b = NewSliceOfType(slEllipse, rect, 0);
                ChangeEllipseSlice(b, UILOOK[UI_HEALTH], UILOOK[UI_HEALTH_OVER]);
                // Nine equal gaps spread the eight centres over the 280 pixels: 31, 62, 93, 124,
                // 156, 187, 218 and 249.
                sized(b, static_cast<int32_t>(std::nearbyint(280.0 / 9 * (i + 1))), -23, 10, 10);
                align(b, ALIGNLEFT, ALIGNBOTTOM, ALIGNCENTER, ALIGNMIDDLE);
                bubbles[i] = b;
            }
            RefreshSliceTreeScreenPos(root);
            // The height of 50 was provisional; the box now follows the caption, a text height of
            // 10 giving 64.
            rect->Height = SliceGetHeight(text) + 54;
        }
        SETWAIT(55);
        SETKEYS(true);
        oscil = (oscil + 1) % 30;
        for (int32_t i = 0; i < 8; i++) {
            // A triangle wave from 20 down to 5 and back over 30 passes; i puts each bubble one
            // step ahead of its left neighbour. Bubble 0 is 19 at oscil 1, 5 at 15 and 19 again at
            // 29.
            const int32_t size = std::abs((i + oscil) % 30 - 15) + 5;
            bubbles[i]->Width = bubbles[i]->Height = size;
        }
        COPYPAGE(backdrop, page);
        DrawSlice(root, page);
        SETVISPAGE(page);
        DOWAIT();
    }
    // A null root means that no frame was drawn: backdrop is still -1 and there is nothing to
    // free.
    if (root) {
        COPYPAGE(backdrop, page);
        FREEPAGE(backdrop);
        DeleteSlice(root);
    }
    return result;
}
