// The thing browsers' base: the loop, the list and the default planks
// (thingbrowser.h).
#include "ui/thingbrowser.h"

#include <cmath>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "slices/gridslice.h"
#include "slices/shapeslices.h"
#include "slices/slices_reload.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "ui/menus_internal.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"
#include "ui/widgets.h"

ThingBrowserHooks thingbrowser_hooks;

// A hook that was not set gives an empty description instead of a call to nothing.
std::string DESCRIBE_FORMATION(const FORMATION& formation) {
    return thingbrowser_hooks.describe_formation ? thingbrowser_hooks.describe_formation(formation) : "";
}

namespace {

using menus_detail::held;
using menus_detail::pressed;
using menus_detail::vpage;

constexpr int32_t scF6 = 64;

// A null on either side counts as outside, so a holder the layout lacks simply never matches.
bool inside(Slice* sl, Slice* container) { return sl && container && IsAncestor(sl, container); }

// Reads the id that BUILD_THING_LIST stored in the plank. The -1 for a missing plank can also be
// the id of the "none" entry, see LOWEST_ID.
int32_t plank_id(Slice* plank) { return plank ? plank->Extra[0] : -1; }

void set_state(PLANKSTATE& ps, Slice* sl, int32_t state) {
    // The cursor, the hovered plank and the original one may each be null, and SET_PLANK_STATE
    // would log that on every tick.
    if (sl) SET_PLANK_STATE(ps, sl, state);
}

// A part the layout lacks is a plain slice made in its place: it shows no text.
void set_text(Slice* sl, const std::string& s) {
    if (sl && sl->SliceType == slText) ChangeTextSlice(sl, s);
}

}  // namespace

// ---- Defaults ---------------------------------------------------------------------------------

std::string THINGBROWSER::THING_KIND_NAME_SINGULAR() {
    // Only a plural in s is handled: "attacks" gives "attack".
    std::string name = THING_KIND_NAME();
    while (!name.empty() && name.back() == 's') name.pop_back();
    return name;
}

// The "none" entry takes the place just below the first real id: -1 normally, or 0 with SKIP_ZERO.
// Without OR_NONE the list starts at 0 or 1.
int32_t THINGBROWSER::LOWEST_ID() { return (SKIP_ZERO ? 1 : 0) - (OR_NONE ? 1 : 0); }

// Without a "none" entry the result is a number far below what LOWEST_ID gives, so comparing an id
// with it fails.
int32_t THINGBROWSER::NONE_ID() { return OR_NONE ? LOWEST_ID() : INT32_MIN; }

void THINGBROWSER::HANDLE_CROPAFTER(int32_t) {
    VISIBLE_DEBUG("No support for deleting " + THING_KIND_NAME() + " after the selected one.");
}

// Builds a plank without a parent, which the caller must attach or delete. Box and text both carry
// the selectable code, so the default state callback shows the box behind a selected plank and
// recolours the text.
Slice* THINGBROWSER::CREATE_THING_PLANK(int32_t id) {
    Slice* plank = NewSliceOfType(slContainer, nullptr, SL_PLANK_HOLDER);
    Slice* box = NewSliceOfType(slRectangle, plank, SL_PLANK_MENU_SELECTABLE);
    box->Fill = YES;
    SliceSetVisibility(box, false);
    ChangeRectangleSlice(box, -2, -99, -99, BORDERNONE);
    Slice* text = NewSliceOfType(slText, plank, SL_PLANK_MENU_SELECTABLE);
    ChangeTextSlice(text, THING_TEXT_FOR_ID(id), UILOOK[UI_MENU_ITEM], YES);
    // Read after ChangeTextSlice has set the text, since the plank takes its size from it.
    plank->Width = text->Width + 2;
    plank->Height = text->Height;
    return plank;
}

bool THINGBROWSER::CONFIRM_PLANK_CLICK(Slice* plank) {
    // A plank outside the list, such as a button, has no thing behind it and passes INT32_MIN to
    // the handler.
    const int32_t id = inside(plank, THINGLIST) ? plank->Extra[0] : INT32_MIN;
    const XYPAIR mouse = READMOUSE().pos();
    for (int32_t code : SUB_BUTTONS) {
        if (code == 0) continue;
        Slice* button = LookupSlice(code, plank, -1);
        // The first sub-button under the mouse decides: the handler's result tells BROWSE whether
        // the click also activates the plank. A click beside the buttons does activate it.
        if (button && SliceCollidePoint(button, mouse)) return ON_SUB_BUTTON_CLICK(code, id, plank);
    }
    return true;
}

bool THINGBROWSER::CHECK_PLANK_FILTER(Slice* sl) {
    // Matches against the texts the plank shows, which is why the plank has to be built before it
    // can be rejected.
    return FILTER_TEXT.empty() || (sl && FindTextSliceStringRecursively(sl, FILTER_TEXT));
}

void THINGBROWSER::LOOP_SPRITE_HELPER(Slice* plank, int32_t min, int32_t max, int32_t delay) {
    Slice* spr = plank ? LookupSlice(SL_EDITOR_THINGBROWSER_PLANK_SPRITE, plank, slSprite) : nullptr;
    if (!spr) return;
    // The sprite's own Extra[1] is the tick counter, so each plank keeps its own pace. The frame
    // moves on only when the counter is back at 0; a larger delay slows the animation.
    LOOPVAR(spr->Extra[1], 0, delay, 1);
    if (spr->Extra[1] != 0) return;
    int32_t frame = spr->SpriteData()->Frame;
    LOOPVAR(frame, min, max, 1);
    ChangeSpriteSlice(spr, SPRTYPEINVALID, -1, -2, frame);
}

// ---- The list ---------------------------------------------------------------------------------

void THINGBROWSER::BUILD_THING_LIST() {
    const double start = real_timer();
    // Deletes the old planks, so pointers to them are invalid from here on; BROWSE saves its
    // selection before the call and restores it afterwards.
    PLANK_MENU_CLEAR(ROOT, SL_EDITOR_THINGBROWSER_THINGLIST);
    THINGLIST = LookupSliceSafe(SL_EDITOR_THINGBROWSER_THINGLIST, ROOT, -1);
    // Starting at 1 by 1 keeps the divisions by PLANK_SIZE.X valid when the filter lets no plank
    // through.
    PLANK_SIZE = XYPAIR(1, 1);
    const int32_t highest = HIGHEST_ID();
    for (int32_t id = LOWEST_ID(); id <= highest; id++) {
        Slice* plank = CREATE_THING_PLANK(id);
        if (!plank) {
            showbug("create_thing_plank returned NULL!");
            break;
        }
        if (!CHECK_PLANK_FILTER(plank)) {
            // A rejected plank has no parent yet, so nothing else would free it.
            DeleteSlice(plank);
            continue;
        }
        SetSliceParent(plank, THINGLIST);
        // Set here for whatever CREATE_THING_PLANK built: the code makes it a plank for the menu
        // functions, and the id in Extra[0] is what plank_id and the searches by id read.
        plank->Lookup = SL_PLANK_HOLDER;
        plank->Extra[0] = id;
        PLANK_SIZE.X = std::max(PLANK_SIZE.X, plank->Width);
        PLANK_SIZE.Y = std::max(PLANK_SIZE.Y, plank->Height);
        // Raising id once more would overflow a signed integer, and the loop condition could never
        // end the loop at this value.
        if (id == INT32_MAX) break;
    }
    THINGLIST->Height = PLANK_SIZE.Y;
    // As many columns as the widest plank allows: a list 320 wide with planks of 50 gets 6. When
    // not even one fits, the grid keeps its columns.
    if (THINGLIST->SliceType == slGrid && THINGLIST->Width / PLANK_SIZE.X > 0)
        ChangeGridSlice(THINGLIST, 0, THINGLIST->Width / PLANK_SIZE.X);
    DrawSlice(ROOT, vpage());
    const double took = real_timer() - start;
    if (took > 0.2)
        DEBUGINFO(THING_KIND_NAME() + ": build_thing_list() took " +
                  std::to_string(static_cast<int64_t>(std::nearbyint(took * 1000))) + "ms");
}

// ---- The loop ---------------------------------------------------------------------------------

int32_t THINGBROWSER::BROWSE(int32_t& start_id, bool or_none, ThingEditorFn editor_func, bool edit_by_default,
                             bool skip_zero) {
    int32_t result = start_id;
    OR_NONE = or_none;
    SKIP_ZERO = skip_zero;
    const int32_t page = vpage();
    const int32_t holdscreen = ALLOCATEPAGE();
    // Keeps the screen as it was on entry; it is the background of each frame and is put back at
    // the end.
    COPYPAGE(page, holdscreen);

    ROOT = NewSliceOfType(slContainer, nullptr, 0);
    const std::string layout = FINDDATAFILE("thingbrowser.slice");
    SliceLoadFromFile(ROOT, layout);
    CAN_EDIT = editor_func != nullptr;
    HELPKEY = INIT_HELPKEY();
    SET_UP_SUB_BUTTONS();
    ENTER_BROWSER();

    Slice *noscroll = nullptr, *back_holder = nullptr, *new_holder = nullptr, *filter_holder = nullptr,
          *type_query = nullptr, *filter_text = nullptr;
    // Collected in one place because the slice editor can replace parts, after which these
    // pointers have to be looked up again. Some may be null when the layout lacks the part; inside
    // and set_text accept that.
    const auto find_parts = [&] {
        Slice* mode = LookupSliceSafe(SL_EDITOR_THINGBROWSER_MODE_INDICATOR, ROOT, -1);
        set_text(mode, (CAN_EDIT && edit_by_default ? "Editing " : "Browsing ") + THING_KIND_NAME());
        noscroll = LookupSlice(SL_EDITOR_THINGBROWSER_NOSCROLL_AREA, ROOT, -1);
        back_holder = LookupSlice(SL_EDITOR_THINGBROWSER_BACK_HOLDER, ROOT, -1);
        new_holder = LookupSliceSafe(SL_EDITOR_THINGBROWSER_NEW_HOLDER, ROOT, -1);
        SliceSetVisibility(new_holder, CAN_EDIT);
        filter_holder = LookupSlice(SL_EDITOR_THINGBROWSER_FILTER_HOLDER, ROOT, -1);
        type_query = LookupSlice(SL_EDITOR_THINGBROWSER_TYPE_QUERY, ROOT, slText);
        filter_text = LookupSlice(SL_EDITOR_THINGBROWSER_FILTER_TEXT, ROOT, slText);
        THINGLIST = LookupSliceSafe(SL_EDITOR_THINGBROWSER_THINGLIST, ROOT, -1);
        // Done before the list is built, which works out its columns from THINGLIST's width.
        RefreshSliceScreenPos(THINGLIST);
    };
    find_parts();
    BUILD_THING_LIST();

    PLANKSTATE ps;
    ps.M = ROOT;
    ps.CUR = TOP_LEFT_PLANK(ps);
    FOCUS_PLANK_BY_EXTRA_ID(ps, 0, start_id, THINGLIST);
    // The plank of the value the browser was opened with. It keeps a special look while the cursor
    // is elsewhere.
    Slice* orig_cur = FIND_PLANK_BY_EXTRA_ID(ps, 0, start_id, THINGLIST);
    DrawSlice(ROOT, page);
    UPDATE_PLANK_SCROLLING(ps);
    Slice* hover = nullptr;
    bool cursor_moved = true;
    SELECTTYPESTATE selectst;
    bool do_add = false, do_edit = false, do_filter = false;
    int32_t edit_record = 0;
    // An id past the last one is a request for a new thing, so the first tick goes straight to
    // adding it.
    if (CAN_EDIT && start_id > HIGHEST_ID()) do_add = true;

    // The planks are made anew, so the selection is saved and restored around the build. Other
    // pointers to old planks do not survive this call.
    const auto rebuild = [&] {
        SAVE_PLANK_SELECTION(ps);
        BUILD_THING_LIST();
        RESTORE_PLANK_SELECTION(ps);
    };
    const auto refind_orig = [&] { orig_cur = FIND_PLANK_BY_EXTRA_ID(ps, 0, start_id, THINGLIST); };

    for (;;) {
        SETWAIT(55);
        SETKEYS(true);
        if (pressed(ctlCancel)) {
            result = start_id;
            break;
        }
        if (pressed(scF6)) {
            // The author may have deleted or replaced any part, planks included.
            SAVE_PLANK_SELECTION(ps);
            open_slice_editor(ROOT, -1, layout.empty() ? "thingbrowser.slice" : layout, false, true);
            ps.M = ROOT;
            find_parts();
            BUILD_THING_LIST();
            RESTORE_PLANK_SELECTION(ps);
            hover = nullptr;
            refind_orig();
            cursor_moved = true;
        }
        if (held(scCtrl) && pressed(scF)) do_filter = true;
        if (!HELPKEY.empty() && pressed(scF1)) SHOW_HELP(HELPKEY);
        // The marks of the last tick come off before the cursor can move; the new ones go on near
        // the end of the loop.
        set_state(ps, ps.CUR, PLANKNORMAL);
        set_state(ps, hover, PLANKNORMAL);
        set_state(ps, orig_cur, PLANKNORMAL);

        // Navigation: inside the list, inside the buttons, then anywhere.
        bool moved = false;
        if (inside(ps.CUR, THINGLIST)) {
            if (pressed(scHome)) {
                // Home works in two steps: first to the plank with the lowest id, then, from the
                // list's first plank, to the top left plank of the whole screen. If the filter
                // hides the lowest id, the cursor stays.
                if (!SliceGetPrevSibling(ps.CUR)) {
                    ps.CUR = TOP_LEFT_PLANK(ps);
                } else if (Slice* first = FIND_PLANK_BY_EXTRA_ID(ps, 0, LOWEST_ID(), THINGLIST)) {
                    ps.CUR = first;
                }
                moved = true;
            } else {
                moved = PLANK_MENU_ARROWS(ps, THINGLIST);
            }
            if (!moved && CROPAFTER_KEYCOMBO(false)) {
                HANDLE_CROPAFTER(plank_id(ps.CUR));
                // Done whatever the handler did, since it may have deleted things; hover and
                // orig_cur pointed at the old planks and are renewed.
                rebuild();
                hover = nullptr;
                refind_orig();
                moved = true;
            }
        } else if (inside(ps.CUR, noscroll)) {
            // From the fixed buttons the page keys act on the list, while the arrows stay among
            // the buttons.
            moved = PLANK_MENU_ARROWS(ps, pressed(scPageUp) || pressed(scPageDown) ? THINGLIST : noscroll);
        }
        // When the narrower moves found nothing, the whole screen is tried, which lets the cursor
        // cross between list and buttons.
        if (!moved) moved = PLANK_MENU_ARROWS(ps);
        cursor_moved = cursor_moved || moved;

        PLANK_MENU_MOUSE_WHEEL(ps, 30);
        // A lone space is not taken as a search, because Space also activates the plank under the
        // cursor.
        if (SELECT_BY_TYPING(selectst, true) && selectst.QUERY != " " && PLANK_SELECT_BY_STRING(ps, selectst.QUERY))
            cursor_moved = true;

        const MOUSEINFO& mouse = READMOUSE();
        hover = FIND_PLANK_AT_SCREEN_POS(ps, mouse.pos());
        // The left button selects on the click, the right one for as long as it is held, so the
        // cursor then follows the mouse.
        if (hover && ((mouse.clicks & MOUSELEFT) || (mouse.buttons & MOUSERIGHT))) {
            if (ps.CUR != hover) cursor_moved = true;
            ps.CUR = hover;
        }

        // Offered only where a normal click picks, to give the mouse a way to the editor as well;
        // Ctrl+E is the one on the keyboard.
        if ((mouse.release & MOUSERIGHT) && ps.CUR && CAN_EDIT && !edit_by_default) {
            const int32_t id = plank_id(ps.CUR);
            const std::string thing_and_id = THING_KIND_NAME_SINGULAR() + " " + std::to_string(id);
            const int32_t choice = MULTICHOICE("", {"Pick " + thing_and_id, "Edit " + thing_and_id}, 0, -1);
            if (choice == 0) {
                result = id;
                break;
            }
            if (choice == 1) {
                edit_record = id;
                do_edit = true;
            }
        }

        // A click counts on release, and only over the plank that has the cursor.
        // CONFIRM_PLANK_CLICK stands last because it can run a sub-button's action, which must not
        // happen for other releases.
        const bool activated = (ENTER_OR_SPACE() && ps.CUR) ||
                               ((mouse.release & MOUSELEFT) && hover && hover == ps.CUR && CONFIRM_PLANK_CLICK(hover));
        if (activated) {
            if (inside(ps.CUR, THINGLIST)) {
                // Picking ends the browser with the plank's id; with an editor and
                // edit_by_default, the same key or click opens the editor instead.
                if (!CAN_EDIT || !edit_by_default) {
                    result = plank_id(ps.CUR);
                    break;
                }
                edit_record = plank_id(ps.CUR);
                do_edit = true;
            } else if (inside(ps.CUR, back_holder)) {
                result = start_id;
                break;
            } else if (inside(ps.CUR, filter_holder)) {
                do_filter = true;
            } else if (CAN_EDIT && inside(ps.CUR, new_holder)) {
                do_add = true;
            }
        }
        if (CAN_EDIT) {
            if (held(scCtrl) && pressed(scE) && inside(ps.CUR, THINGLIST)) {
                edit_record = plank_id(ps.CUR);
                do_edit = true;
            }
            if (held(scCtrl) && pressed(scN)) do_add = true;
        }
        if (do_add) {
            do_add = false;
            // Adding is editing the record after the last: with a highest id of 9, the editor is
            // called for 10, unless that passes the limit.
            const int32_t next = HIGHEST_ID() + 1;
            if (next <= HIGHEST_POSSIBLE_ID()) {
                edit_record = next;
                do_edit = true;
            } else {
                VISIBLE_DEBUG("There are already " + std::to_string(HIGHEST_POSSIBLE_ID()) + " " + THING_KIND_NAME() +
                              ", which is the most " + THING_KIND_NAME() + " you can have.");
            }
        }
        if (do_edit) {
            do_edit = false;
            const int32_t ed_ret = editor_func ? editor_func(edit_record) : -1;
            // Rebuilt even when the editor returns a negative number, as the record's text may
            // have changed; the cursor then stays on the restored selection.
            rebuild();
            if (ed_ret >= 0) FOCUS_PLANK_BY_EXTRA_ID(ps, 0, ed_ret, THINGLIST);
            hover = nullptr;
            refind_orig();
        } else if (do_filter) {
            // Cleared only in this branch, so a filter request from a tick that also edits waits
            // for the next tick.
            do_filter = false;
            if (PROMPT_FOR_STRING(FILTER_TEXT, "Find/Filter " + THING_KIND_NAME(), 40)) {
                rebuild();
                refind_orig();
                cursor_moved = true;
            }
        }

        // The order decides when the same plank has several roles: hover covers the special look
        // and the cursor covers both, with a look of its own when it stands on the original plank.
        set_state(ps, orig_cur, PLANKSPECIAL);
        set_state(ps, hover, PLANKMOUSEHOVER);
        set_state(ps, ps.CUR, ps.CUR && ps.CUR == orig_cur ? PLANKSELSPECIAL : PLANKSEL);
        std::vector<Slice*> planks;
        FIND_ALL_PLANKS(ps, ROOT, planks);
        // Runs after the states are set, so a handler can still change the look for this frame.
        for (Slice* plank : planks) EACH_TICK_EACH_PLANK(plank);
        if (ps.CUR) EACH_TICK_SELECTED_PLANK(ps.CUR);
        // Repeated on each tick, so the columns follow a change of the list's width.
        if (THINGLIST->SliceType == slGrid && THINGLIST->Width / PLANK_SIZE.X > 0)
            ChangeGridSlice(THINGLIST, 0, THINGLIST->Width / PLANK_SIZE.X);
        if (cursor_moved) {
            UPDATE_PLANK_SCROLLING(ps);
            // Called once per tick however many things moved the cursor, and on the first tick
            // too. A cursor outside the list is reported as -1.
            ON_CURSOR_MOVED(inside(ps.CUR, THINGLIST) ? plank_id(ps.CUR) : -1, ps.CUR);
            cursor_moved = false;
        }
        set_text(filter_text, FILTER_TEXT.empty() ? "" : "Showing Only: *" + FILTER_TEXT + "*");
        set_text(type_query, selectst.QUERY);
        // Restoring the background first removes the last frame, so slices that moved or vanished
        // leave no traces.
        COPYPAGE(holdscreen, page);
        DrawSlice(ROOT, page);
        SETVISPAGE(page);
        DOWAIT();
    }
    // Comes before ROOT is deleted, so the handler still finds the slices.
    LEAVE_BROWSER();
    SETKEYS(false);
    COPYPAGE(holdscreen, page);
    FREEPAGE(holdscreen);
    DeleteSlice(ROOT);
    // The list went with ROOT, so the member must not keep pointing at it.
    THINGLIST = nullptr;
    return result;
}
