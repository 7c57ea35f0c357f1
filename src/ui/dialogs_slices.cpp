// The dialogs of dialogs.h that are laid out with slices: the warning that
// slides in from below, and the one-line prompt whose layout is the engine
// data file "prompt_for_string.slice".
#include <algorithm>

#include "backends/backends.h"
#include "backends/input.h"
#include "backends/textinput.h"
#include "foundation/folders.h"
#include "foundation/numbers.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "slices/textslice.h"
#include "ui/dialogs.h"
#include "ui/menus.h"
#include "ui/menus_internal.h"
#include "ui/modalseams.h"
#include "ui/stredit.h"
#include "ui/widgets.h"

using menus_detail::pressed;

// ---- Sliding screens --------------------------------------------------------------------------

SlidingScreen::SlidingScreen() {
    // Drawing goes straight onto the visible page, so a copy of it is kept: show() starts its
    // frames from the copy, and the destructor puts it back.
    vis = GETVISPAGE();
    backdrop = DUPLICATEPAGE(vis);
}

SlidingScreen::~SlidingScreen() {
    if (backdrop >= 0) {
        COPYPAGE(backdrop, vis);
        FREEPAGE(backdrop);
    }
}

void SlidingScreen::show(Slice* root, const MENUSTATE* scrollbar) {
    // Putting the backdrop back first wipes the previous frame; without it a moving slice would
    // leave a trail.
    if (backdrop >= 0) COPYPAGE(backdrop, vis);
    DrawSlice(root, vis);
    if (scrollbar) DRAW_FULLSCREEN_SCROLLBAR(*scrollbar, 0, vis);
    SETVISPAGE(vis);
}

int32_t SlidingScreen::page_height() const {
    return menus_detail::page_size(vis).Y;
}

// ---- POP_WARNING ------------------------------------------------------------------------------

namespace {

constexpr int32_t TEXTBOX_STYLE = 2;

// With no window-state call, or a null result from it, the window counts as focused, so autoquit
// does not close the warning.
bool window_unfocused() {
    const WINDOWSTATE* state = Gfx_getwindowstate ? Gfx_getwindowstate() : nullptr;
    return state && !state->focused;
}

// The scroll bar's view of a text slice's window of lines.
MENUSTATE text_scrollbar(const TextSliceData& text, int32_t size) {
    MENUSTATE state;
    state.SIZE = size;
    state.FIRST = 0;
    state.TOP = text.First_Line;
    state.LAST = text.Line_Count - 1;
    return state;
}

}  // namespace

void pop_warning(const std::string& msg, bool autoquit) {
    const XYPAIR res = GET_RESOLUTION();
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    root->Width = res.W;
    root->Height = res.H;
    Slice* animate = NewSliceOfType(slContainer, root, 0);
    RealignSlice(animate, ALIGNCENTER, ALIGNCENTER, ALIGNCENTER, ALIGNCENTER);
    animate->Width = std::min(280, res.W);
    animate->Height = std::min(160, res.H);
    // This is an offset from the centred position: the first loop brings it down to 0 and the last
    // one raises it past 200 again.
    animate->Y = 200;
    Slice* box = NewSliceOfType(slRectangle, animate, 0);
    box->Fill = YES;
    box->PaddingTop = box->PaddingLeft = box->PaddingRight = box->PaddingBottom = 8;
    ChangeRectangleSlice(box, TEXTBOX_STYLE);
    Slice* text = NewSliceOfType(slText, box, 0);
    text->Fill = YES;
    ChangeTextSlice(text, msg, -99, -2, YES);
    TextSliceData* dat = GetTextSliceData(text);
    dat->Line_Limit = 15;

    SlidingScreen screen;
    // A fifteenth of the page per tick, and at least 1 so that the slide out comes to an end. On a
    // page 200 high the step is 13, and the box arrives after 16 ticks.
    const int32_t step = std::max(screen.page_height() / 15, 1);
    // Keys and clicks have no effect during the first 15 ticks, so a key still down from the
    // previous screen does not dismiss the warning unread. The autoquit test is not held back by
    // this.
    for (int32_t deadkeys = 15;; deadkeys = std::max(deadkeys - 1, 0)) {
        SETWAIT(17);
        SETKEYS();
        if (autoquit && window_unfocused()) break;
        if (deadkeys == 0) {
            if (pressed(ctlCancel) || ENTER_OR_SPACE() || CLICK_DISMISS()) break;
            if (pressed(ctlUp)) dat->First_Line--;
            if (pressed(ctlDown)) dat->First_Line++;
            // Scrolling stops where the last lines fill the box: 40 lines with a limit of 15 allow
            // 0 to 25, and 15 lines or fewer stay at 0.
            dat->First_Line = BOUND(dat->First_Line, 0, std::max(0, dat->Line_Count - dat->Line_Limit));
        }
        animate->Y = std::max(animate->Y - step, 0);
        const MENUSTATE bar = text_scrollbar(*dat, 16);
        screen.show(root, &bar);
        DOWAIT();
    }
    while (animate->Y <= 200) {
        SETWAIT(17);
        animate->Y += step;
        const MENUSTATE bar = text_scrollbar(*dat, 16);
        screen.show(root, &bar);
        DOWAIT();
    }
    // The tree owns the text slice, so dat must not be used after this.
    DeleteSlice(root);
}

// ---- PROMPT_FOR_STRING ------------------------------------------------------------------------

namespace {

constexpr int32_t scF6 = 64;
constexpr int32_t PROMPT_CAPTION = -301;
constexpr int32_t PROMPT_TEXT = -300;
const char* const PROMPT_LAYOUT = "prompt_for_string.slice";

}  // namespace

bool prompt_for_string(std::string& retstring, const std::string& caption, int32_t limit) {
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    const std::string layout = FINDDATAFILE(PROMPT_LAYOUT);
    if (!layout.empty()) SliceLoadFromFile(root, layout);
    Slice* caption_sl = LookupSliceSafe(PROMPT_CAPTION, root, -1);
    Slice* text_sl = LookupSliceSafe(PROMPT_TEXT, root, slText);
    // The caption is looked up without asking for a text slice, so its type is checked before it
    // is given text.
    if (caption_sl->SliceType == slText) ChangeTextSlice(caption_sl, caption);
    // Editing works on a copy, which leaves retstring untouched when the prompt is cancelled.
    std::string editstr = retstring;

    SlidingScreen screen;
    bool result = false;
    for (;;) {
        SETWAIT(40);
        SETKEYS(true);
        // Eight pixels for each character plus 58, held between 300 and the screen width: 40
        // characters give 378, while 20 give 218 and so 300. Capping the length at 1 << 24 before
        // the cast keeps the product within int32_t.
        root->Width = BOUND(static_cast<int32_t>(std::min<size_t>(editstr.size(), 1 << 24)) * 8 + 58, 300,
                            GET_RESOLUTION().W);
        if (pressed(scF6)) {
            open_slice_editor(root, -1, layout.empty() ? PROMPT_LAYOUT : layout, false, true);
            // The editor may have replaced any slice of the layout.
            caption_sl = LookupSliceSafe(PROMPT_CAPTION, root, -1);
            text_sl = LookupSliceSafe(PROMPT_TEXT, root, slText);
        }
        if (pressed(ctlCancel)) break;
        if (pressed(scAnyEnter)) {
            retstring = GetTextSliceString(text_sl);
            result = true;
            break;
        }
        STRGRABBER(editstr, limit);
        ChangeTextSlice(text_sl, editstr);
        screen.show(root);
        DOWAIT();
    }
    // The loop polled with SETKEYS(true); both ways out pass through this call, so the caller does
    // not go on in that mode.
    SETKEYS(false);
    DeleteSlice(root);
    return result;
}
