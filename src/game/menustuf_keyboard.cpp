// The on-screen keyboard: text typed with the pointer on the keys of slice
// collection 21. A key acts when the button is released over it.
#include <string>
#include <vector>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "game/game.h"
#include "game/menustuf_screens.h"
#include "game/menustuf_screens_internal.h"
#include "game/yetmore2.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/sourceslices.h"
#include "slices/textslice.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"

using namespace menuscreens;

namespace {

// Only slices with these lookup codes are gathered into ARR, so only they can be hit, recoloured
// or pushed. A new kind of key needs a case here and one in VIRTUAL_KEYBOARD_PUSH_BUTTON.
bool is_key(int32_t lookup) {
    switch (lookup) {
        case SL_VIRTUAL_KEYBOARD_BUTTON:
        case SL_VIRTUAL_KEYBOARD_ENTER:
        case SL_VIRTUAL_KEYBOARD_DEL:
        case SL_VIRTUAL_KEYBOARD_SHIFT:
        case SL_VIRTUAL_KEYBOARD_SYMBOLS:
            return true;
        default:
            return false;
    }
}

// The key's UI colour, not pressed and pressed.
void key_colours(int32_t lookup, int32_t& normal, int32_t& pressed) {
    if (lookup == SL_VIRTUAL_KEYBOARD_ENTER) {
        normal = UI_HIGHLIGHT_B;
        pressed = UI_HIGHLIGHT_A;
    } else if (lookup == SL_VIRTUAL_KEYBOARD_BUTTON) {
        normal = UI_MENU_ITEM;
        pressed = UI_DISABLED;
    } else {
        // Delete, shift and symbols share these colours.
        normal = UI_SELECTED_DISABLED;
        pressed = UI_DISABLED;
    }
}

void colour_key(Slice* sl, bool pressed) {
    // A key that isn't a rectangle keeps its own look but can still be pushed.
    if (!sl || sl->SliceType != slRectangle) return;
    int32_t normal = 0, down = 0;
    key_colours(sl->Lookup, normal, down);
    ChangeRectangleSlice(sl, -2, UILOOK[pressed ? down : normal]);
}

// Shows page 0, 1 (shifted) or 2 (symbols) after shift or symbols toggled.
void show_page(VIRTUALKEYBOARDSCREENSTATE& st) {
    // Shift and symbols are never both on, as turning one on clears the other. The key array is
    // gathered again because it holds only the keys of the page being shown.
    ChangeSelectSlice(st.SELECT_SL, st.SHIFT ? 1 : st.SYMBOLS ? 2 : 0);
    VIRTUAL_KEYBOARD_REFRESH_ARRAY(st);
}

// The slices the screen works with, found again after the tree changed.
void find_parts(VIRTUALKEYBOARDSCREENSTATE& st) {
    VIRTUAL_KEYBOARD_REFRESH_ARRAY(st);
    st.ENTRY_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, st.SL, -1);
    st.SELECT_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, st.SL, -1);
    st.NO_ENTER = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTER, st.SL, -1) == nullptr;
    // The key held down may no longer exist in the changed tree, so the pointer is dropped rather
    // than kept.
    st.PUSHED_SL = nullptr;
}

}  // namespace

// Appends the keys below sl in tree order, without sl itself and without clearing arr, which lets
// the recursion add to one list. Nothing inside a key is searched.
void GET_VIRTUAL_KEYBOARD_BUTTONS(Slice* sl, std::vector<Slice*>& arr) {
    if (!sl) {
        DEBUG("get_virtual_keyboard_buttons null ptr");
        return;
    }
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) {
        if (is_key(ch->Lookup)) {
            arr.push_back(ch);
        } else if (ch->Lookup == SL_VIRTUAL_KEYBOARD_SELECT && ch->SliceType == slSelect &&
                   ch->SelectData()) {
            const SELECTSLICEDATA* d = ch->SelectData();
            // Only the page on show is searched, so keys on the other pages can't be hit. An
            // Override of 0 or more wins over Index: Index 1 with Override 2 gives child 2. A
            // missing page adds nothing.
            if (Slice* page = SliceChildByIndex(ch, d->Override >= 0 ? d->Override : d->Index))
                GET_VIRTUAL_KEYBOARD_BUTTONS(page, arr);
        } else if (ch->FirstChild) {
            GET_VIRTUAL_KEYBOARD_BUTTONS(ch, arr);
        }
    }
}

// ARR holds plain pointers into the slice tree, so it must be refreshed whenever the tree or the
// shown page changes.
void VIRTUAL_KEYBOARD_REFRESH_ARRAY(VIRTUALKEYBOARDSCREENSTATE& st) {
    st.ARR.clear();
    GET_VIRTUAL_KEYBOARD_BUTTONS(st.SL, st.ARR);
}

void VIRTUAL_KEYBOARD_BUTTON_FOCUS(Slice* sl) {
    colour_key(sl, true);
}
void VIRTUAL_KEYBOARD_BUTTON_DEFOCUS(Slice* sl) {
    colour_key(sl, false);
}

Slice* VIRTUAL_KEYBOARD_BUTTON_AT_POS(VIRTUALKEYBOARDSCREENSTATE& st, XYPAIR pos) {
    // Where keys overlap, the first in tree order wins.
    for (Slice* key : st.ARR)
        if (SliceCollidePoint(key, pos)) return key;
    return nullptr;
}

void VIRTUAL_KEYBOARD_PUSH_BUTTON(VIRTUALKEYBOARDSCREENSTATE& st, Slice* sl) {
    if (!sl) return;
    cursor_sound();
    switch (sl->Lookup) {
        case SL_VIRTUAL_KEYBOARD_BUTTON:
            // The limit is tested before a key of several characters appends them all.
            if (st.MAX_LENGTH == -1 || static_cast<int32_t>(st.RESULT.size()) < st.MAX_LENGTH)
                if (Slice* text = LookupSlice(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, sl, slText))
                    st.RESULT += GetTextSliceString(text);
            break;
        case SL_VIRTUAL_KEYBOARD_DEL:
            // The test is needed because pop_back on an empty string is undefined.
            if (!st.RESULT.empty()) st.RESULT.pop_back();
            break;
        case SL_VIRTUAL_KEYBOARD_ENTER:
            // Only a flag; the loop in TOUCH_VIRTUAL_KEYBOARD leaves once this push has returned.
            st.DONE = true;
            break;
        case SL_VIRTUAL_KEYBOARD_SHIFT:
            // Without a select slice there are no pages to turn, so the flags stay as they are.
            if (!st.SELECT_SL) break;
            // Shift stays on until it or symbols is pushed again; typing a character doesn't
            // release it.
            st.SHIFT = !st.SHIFT;
            if (st.SHIFT) st.SYMBOLS = false;
            show_page(st);
            break;
        case SL_VIRTUAL_KEYBOARD_SYMBOLS:
            if (!st.SELECT_SL) break;
            st.SYMBOLS = !st.SYMBOLS;
            if (st.SYMBOLS) st.SHIFT = false;
            show_page(st);
            break;
        default:
            break;
    }
}

void VIRTUAL_KEYBOARD_DISPLAY_REFRESH(VIRTUALKEYBOARDSCREENSTATE& st) {
    if (st.ENTRY_SL && st.ENTRY_SL->SliceType == slText) ChangeTextSlice(st.ENTRY_SL, st.RESULT);
    // Recolouring the whole array each tick means a key that was let go returns to normal without
    // being tracked.
    for (Slice* key : st.ARR) colour_key(key, key == st.PUSHED_SL);
}

std::string TOUCH_VIRTUAL_KEYBOARD(const std::string& default_str, int32_t max_length,
                                   const std::string& prompt) {
    VIRTUALKEYBOARDSCREENSTATE st;
    st.SL = NewSliceOfType(slSpecial, nullptr, 0);
    st.SL->Fill = YES;
    RefreshSliceScreenPos(st.SL);
    st.RESULT = default_str;
    st.MAX_LENGTH = max_length;
    st.PROMPT = prompt;
    LOAD_SLICE_COLLECTION(st.SL, 21, 0);
    // The expansion is handed the state itself, so RESULT, MAX_LENGTH and PROMPT are filled in
    // before it.
    EXPAND_SLICE_TEXT_INSERT_CODES(st.SL, EXPANDTEXTVIRTUALKEYBOARD, &st);
    find_parts(st);
    if (!st.ENTRY_SL)
        VISIBLE_DEBUG(
            "touch_virtual_keyboard: no text slice has SL_VIRTUAL_KEYBOARD_ENTRYTEXT lookup code");
    // Without an enter key the screen could never end: the cancel control ends it instead.
    if (st.NO_ENTER)
        DEBUG(
            "touch_virtual_keyboard: no virtual_keyboard_enter slice; cancel leaves with the "
            "default text");
    accept_sound();
    CLEARKEYS();
    bool cancelled = false;
    for (;;) {
        SETWAIT(SPEEDCONTROL);
        SETKEYS();
        const MOUSEINFO& m = READMOUSE();
        // A key is picked while the button is down and acts on release. Sliding off it drops it
        // and sets DRAG_OFF, so no other key is picked until the button comes up. A press that
        // starts between keys leaves DRAG_OFF clear and can still slide onto one.
        if (m.buttons & MOUSELEFT) {
            if (!st.PUSHED_SL && !st.DRAG_OFF) {
                st.PUSHED_SL = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, m.pos());
            } else if (st.PUSHED_SL &&
                       VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, m.pos()) != st.PUSHED_SL) {
                st.PUSHED_SL = nullptr;
                st.DRAG_OFF = true;
            }
        } else {
            st.DRAG_OFF = false;
            if (st.PUSHED_SL) {
                VIRTUAL_KEYBOARD_PUSH_BUTTON(st, st.PUSHED_SL);
                st.PUSHED_SL = nullptr;
                // Leaves before the tree is drawn again; RESULT already holds the finished text.
                if (st.DONE) break;
            }
            st.PUSHED_SL = nullptr;
        }
        // When there is an enter key, cancel does nothing here.
        if (st.NO_ENTER && KEYVAL(ctlCancel) > 1) {
            cancelled = true;
            break;
        }
        if (KEYVAL(scF8) > 1) {
            open_slice_editor(st.SL, 0, "", false, false);
            // The editor may have replaced or deleted slices, so the stored pointers are looked up
            // again before the refresh below uses them.
            find_parts(st);
        }
        VIRTUAL_KEYBOARD_DISPLAY_REFRESH(st);
        CLEARPAGE(VPAGE, UILOOK[UI_BACKGROUND]);
        DrawSlice(st.SL, VPAGE);
        SETVISPAGE(VPAGE);
        DOWAIT();
    }
    if (cancelled)
        cancel_sound();
    else
        accept_sound();
    // The array's pointers are dropped before the tree they point into is deleted. RESULT is a
    // string of its own and outlives it.
    st.ARR.clear();
    DeleteSlice(st.SL);
    return cancelled ? default_str : st.RESULT;
}
