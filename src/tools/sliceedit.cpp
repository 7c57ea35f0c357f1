// The slice editor's entries, main loop, mouse picking, copy and paste
// (sliceedit.h).
#include "tools/sliceedit.h"

#include "backends/input.h"
#include "foundation/array.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "gamedata/gamestrings.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "tools/sliceedit_detail.h"
#include "tools/sliceedit_internal.h"
#include "tools/slicelookup.h"
#include "ui/modalseams.h"
#include "ui/widgets.h"

using sliceedit::held;
using sliceedit::pressed;

// Edits a slice tree in place in a modal loop. The entries fill a SLICEEDITSTATE, hang the tree
// under a draw root (or use a subtree as its own) and hand both to SLICE_EDITOR_MAIN, which works
// tick by tick until leaving is agreed. A tick reads keys and mouse, changes the tree, then either
// rebuilds the rows or lets the menu move, and draws. Rows hold plain pointers into the tree, so
// changes to it set NEED_UPDATE, and steps guarded by Tick::stale() wait for SLICE_EDITOR_REFRESH.
// The position below outlives the editors and places the next draw root.
XYPAIR REMEMBER_DRAW_ROOT_POS;

// A cursor outside the rows, such as PT 5 with five rows, gives null just like a header row, so
// callers need a single test.
Slice* SLICEEDITSTATE::CURSLICE() const {
    const int32_t pt = SLICEMENUST.PT;
    if (pt < 0 || pt >= static_cast<int32_t>(SLICEMENU.size())) return nullptr;
    return SLICEMENU[static_cast<size_t>(pt)].HANDLE;
}

// ---- Entries -------------------------------------------------------------------------------

void SLICE_EDITOR(Slice*& edslice, int32_t group, const std::string& filename, bool recursive, bool privileged) {
    SLICEEDITSTATE ses;
    SLICE_EDITOR(ses, edslice, group, filename, recursive, privileged);
}

void SLICE_EDITOR(SLICEEDITSTATE& ses, Slice*& edslice, int32_t group, const std::string& filename, bool recursive,
                  bool privileged) {
    if (!edslice) return;
    ses.COLLECTION_GROUP_NUMBER = group;
    ses.COLLECTION_FILE = filename;
    ses.USE_INDEX = false;
    ses.EDITING_EXISTING = true;
    ses.RECURSIVE = recursive;
    ses.PRIVILEGED = privileged;
    // The comparison has to run before the loop, while the tree is still as the caller handed it
    // over. With no filename the flag keeps its value from ses.
    if (!filename.empty()) ses.EXISTING_MATCHES_FILE = !SLICE_COLLECTION_HAS_CHANGED(edslice, filename);
    Slice* top = nullptr;
    if (recursive) {
        // The subtree stays attached where it is and serves as its own draw root, so there is
        // nothing to build here or to undo afterwards.
        ses.DRAW_ROOT = edslice;
        ses.SHOW_ROOT = true;
    } else {
        // edslice may sit deep inside its tree. The topmost ancestor is moved, so the preview
        // shows the whole tree while the rows cover edslice.
        top = FindRootSlice(edslice);
        ses.DRAW_ROOT = CREATE_DRAW_ROOT(ses);
        SetSliceParent(top, ses.DRAW_ROOT);
    }
    SLICE_EDITOR_MAIN(ses, edslice);
    if (!recursive) {
        // The caller's tree has to leave the draw root before that is deleted, because deleting a
        // slice takes its descendants along.
        OrphanSlice(top);
        REMEMBER_DRAW_ROOT_POS = ses.DRAW_ROOT->Pos();
        DeleteSlice(ses.DRAW_ROOT);
    }
}

void install_slice_editor_hooks() {
    // The lambda selects the overload that borrows a live root by reference; the caller's pointer
    // passes straight through.
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& filename, bool recursive,
                                  bool privileged) { SLICE_EDITOR(root, group, filename, recursive, privileged); };
}

void SLICE_EDITOR(int32_t group, const std::string& filename, bool privileged) {
    SLICEEDITSTATE ses;
    ses.COLLECTION_GROUP_NUMBER = group;
    ses.COLLECTION_FILE = filename;
    // Without a filename the file follows from the group and COLLECTION_NUMBER, which is still 0
    // in a new state.
    ses.USE_INDEX = filename.empty();
    ses.PRIVILEGED = privileged;
    Slice* edslice = nullptr;
    // A collection of forbidden slices was only shown in a viewer: there is
    // nothing here to edit.
    if (!SLICE_EDITOR_LOAD(ses, edslice, SLICE_EDITOR_FILENAME(ses), false)) return;
    SLICE_EDITOR_MAIN(ses, edslice);
    // The draw root is read from ses again because loading another collection during the loop
    // replaces it. The edited tree is its child and goes with it.
    REMEMBER_DRAW_ROOT_POS = ses.DRAW_ROOT->Pos();
    DeleteSlice(ses.DRAW_ROOT);
}

Slice* CREATE_DRAW_ROOT(SLICEEDITSTATE& ses) {
    Slice* root = NewSliceOfType(slRectangle, nullptr, 0);
    // Colour code -1 is UI colour 0, the background.
    ChangeRectangleSlice(root, -2, -1, -99, BORDERNONE);
    root->X = REMEMBER_DRAW_ROOT_POS.X;
    root->Y = REMEMBER_DRAW_ROOT_POS.Y;
    // The preview takes the game's resolution if one is set; the engine's own layouts (group -1)
    // and games without one get the window's size.
    if (ses.COLLECTION_GROUP_NUMBER != -1 && GEN[genResolutionX] >= 1) {
        root->Width = GEN[genResolutionX];
        root->Height = GEN[genResolutionY];
    } else {
        const XYPAIR window = GET_RESOLUTION();
        root->Width = window.X;
        root->Height = window.Y;
    }
    RealignSlice(root, ALIGNRIGHT, ALIGNMIDDLE, ALIGNRIGHT, ALIGNMIDDLE);
    // The screen position must be computed before the two tests below read it. They pull back a
    // root lying beyond the left or top edge: X 10 with ScreenX -30 becomes 40, which puts the
    // left edge at 0.
    RefreshSliceScreenPos(root);
    if (root->ScreenX < 0) root->X = wrap_sub(root->X, root->ScreenX);
    if (root->ScreenY < 0) root->Y = wrap_sub(root->Y, root->ScreenY);
    return root;
}

// ---- Function keys, mouse, Select slices ---------------------------------------------------

void SLICE_EDITOR_COMMON_FUNCTION_KEYS(SLICEEDITSTATE& ses, Slice* edslice, MENUSTATE& state) {
    // The 3 is the number of HIDEMODE values and must follow the enum: from hideMenu, (2 + 1) % 3
    // leads back to hideNothing.
    if (pressed(scF4)) ses.HIDE_MODE = static_cast<HIDEMODE>((ses.HIDE_MODE + 1) % 3);
    if (pressed(sliceedit::scF6)) {
        // FindRootSlice climbs past edslice, so the keys move the topmost slice: the draw root, or
        // for a subtree still attached to an outer tree, the top of that tree.
        Slice* top = FindRootSlice(edslice);
        SLICE_EDITOR_XY(top->X, top->Y, ses.DRAW_ROOT, edslice, ses.SHOW_ANTS);
        state.NEED_UPDATE = YES;
    }
    if (pressed(sliceedit::scF7)) ses.SHOW_ANTS = !ses.SHOW_ANTS;
    if (held(scCtrl) && pressed(sc3)) {
        if (VPAGES_ARE_32BIT()) {
            SWITCH_TO_8BIT_VPAGES();
            SHOW_OVERLAY_MESSAGE("Switched to 8-bit color", 3);
        } else {
            SWITCH_TO_32BIT_VPAGES();
            SHOW_OVERLAY_MESSAGE("Switched to 32-bit color", 3);
        }
        state.NEED_UPDATE = YES;
    }
}

namespace {

// The types whose slices show something of their own, which the mouse picks.
bool shows_content(Slice* sl) {
    switch (sl->SliceType) {
        case slRectangle:
        case slSprite:
        case slText:
        case slEllipse:
        case slScroll:
        case slLine:
            return true;
        case slGrid:
            // A grid has nothing of its own to click unless Show is on; SliceData is tested first
            // because GridData() is about to be read.
            return sl->SliceData && sl->GridData()->Show != NO;
        default:
            return false;
    }
}

}  // namespace

Slice* SLICE_EDITOR_MOUSE_OVER(Slice* edslice, std::vector<SLICEEDITMENUITEM>& slicemenu, MENUSTATE&) {
    // All row colours are reset first, otherwise a slice the mouse has left would keep its
    // highlight.
    for (SLICEEDITMENUITEM& row : slicemenu)
        if (row.HANDLE) row.HANDLE->EditorColor = UILOOK[UI_MENU_ITEM];
    Slice* start = edslice->Parent ? edslice->Parent : edslice;
    const XYPAIR mouse = READMOUSE().pos();
    Slice* picked = nullptr;
    for (int32_t n = 0;; n++) {
        // The search gets a copy, so n counts the hits 0, 1, 2 and so on whatever the call does to
        // its argument.
        int32_t num = n;
        Slice* hit = FindSliceAtPoint(start, mouse, num, true, true);
        if (!hit) break;
        hit->EditorColor = UILOOK[UI_TEXT];
        // Later hits replace earlier ones, but only if they show something: for hits Rectangle,
        // Text, Container the pick is the Text.
        if (shows_content(hit)) picked = hit;
    }
    if (picked) picked->EditorColor = UILOOK[UI_DESCRIPTION];
    return picked;
}

void PREVIEW_SELECTSLICE_PARENTS(Slice* sl) {
    if (!sl) return;
    // The walk goes on to the top, so nested Selects all switch: at each one, child is the branch
    // through which sl is reached.
    for (Slice* child = sl; child->Parent; child = child->Parent)
        if (child->Parent->SliceType == slSelect) ChangeSelectSlice(child->Parent, -2, SliceIndexAmongSiblings(child));
}

// ---- Copy and paste ------------------------------------------------------------------------

void SLICE_EDITOR_COPY(SLICEEDITSTATE& ses, Slice* tocopy, Slice* edslice) {
    DeleteSlice(ses.CLIPBOARD);
    // The permission search has to cover exactly what will be cloned, which is the whole edited
    // tree when no slice is given.
    Slice* from = tocopy ? tocopy : edslice;
    // Copies never carry what this editor could not make itself.
    const bool keep_special = ses.PRIVILEGED || !SLICE_EDITOR_FORBIDDEN_SEARCH(from, ses.SPECIALCODES);
    if (tocopy) {
        // Paste inserts the children of the clipboard, so a single slice needs a Container around
        // it to be pasted itself. If cloning fails, the Container stays empty and a paste adds
        // nothing.
        ses.CLIPBOARD = NewSliceOfType(slContainer, nullptr, 0);
        if (Slice* clone = CloneSliceTree(tocopy, true, keep_special)) SetSliceParent(clone, ses.CLIPBOARD);
    } else {
        // Here the cloned root takes the Container's part: a later paste brings its children, not
        // the root itself.
        ses.CLIPBOARD = CloneSliceTree(edslice, true, keep_special);
    }
}

void SLICE_EDITOR_PASTE(SLICEEDITSTATE& ses, Slice* putbefore, Slice* edslice) {
    if (!ses.CLIPBOARD) return;
    // Going backwards and inserting each clone before the previous one keeps the order: A, B, C
    // pasted before X puts C before X, B before C and A before B. Without a target C becomes the
    // last child of edslice and the others line up before it. Fresh clones leave the clipboard
    // ready for another paste.
    for (Slice* from = ses.CLIPBOARD->LastChild; from; from = from->PrevSibling) {
        Slice* clone = CloneSliceTree(from, true, true);
        if (!clone) continue;
        if (putbefore && putbefore != edslice)
            InsertSliceBefore(putbefore, clone);
        else
            SetSliceParent(clone, edslice);
        putbefore = clone;
    }
}

// ---- The main loop -------------------------------------------------------------------------

namespace {

// Milliseconds per tick, about 18 ticks a second.
constexpr int32_t TICK_MS = 55;

// What one tick of the loop works with besides the state.
struct Tick {
    SLICEEDITSTATE& ses;
    // A reference to the caller's pointer, so a collection loaded during the tick is seen here at
    // once.
    Slice*& edslice;
    Slice* seek = nullptr;    // the slice the next rebuild puts the cursor on
    Slice* picked = nullptr;  // under the mouse this tick
    bool stale() const { return ses.SLICEMENUST.NEED_UPDATE != NO; }
    void make_stale() { ses.SLICEMENUST.NEED_UPDATE = YES; }
    void seek_to(Slice* sl) {
        seek = sl;
        make_stale();
    }
    // After slices may have been deleted: the mouse's pick may be one of
    // them, and the rows are rebuilt before any is read again.
    void forget_slices() {
        picked = nullptr;
        make_stale();
    }
};

void delete_current(Tick& t, Slice* cur) {
    SLICEEDITSTATE& ses = t.ses;
    // PRIVILEGED lifts this check only; the root check below holds for everyone, since the loop
    // and the caller go on using edslice.
    if (!ses.PRIVILEGED && SLICE_EDITOR_FORBIDDEN_SEARCH(cur, ses.SPECIALCODES)) {
        NOTIFICATION("Can't delete special/protected slices!");
        return;
    }
    if (cur == t.edslice) {
        NOTIFICATION("Can't delete the root slice!");
        return;
    }
    if (YESNO("Delete this " + SLICETYPENAME(cur->SliceType) + " slice?", false, false)) {
        // PT is still cur's row, as the rows have not been rebuilt since cur was read from them.
        SLICE_EDITOR_REFRESH_DELETE(ses.SLICEMENUST.PT, ses.SLICEMENU);
        t.forget_slices();
    }
}

// Shift with an arrow: sorting among the siblings and reparenting.
void move_current(Tick& t, Slice* cur) {
    bool moved = true;
    if (pressed(ctlUp)) {
        if (cur->PrevSibling) SwapSiblingSlices(cur, cur->PrevSibling);
    } else if (pressed(ctlDown)) {
        if (cur->NextSibling) SwapSiblingSlices(cur, cur->NextSibling);
    } else if (pressed(ctlRight)) {
        SLICEADOPTSISTER(cur);
    } else if (pressed(ctlLeft)) {
        // A direct child of edslice may not move out, as it would land beside the root and leave
        // the edited tree.
        if (cur->Parent != t.edslice) SLICEADOPTNIECE(cur);
    } else {
        moved = false;
    }
    // The slice's row number changes with the move, so the cursor has to follow the slice. A swap
    // at either end changes nothing but still counts as a move.
    if (moved) t.seek_to(cur);
}

// Ctrl with an arrow: the cursor to a relative.
void seek_relative(Tick& t, Slice* cur) {
    // A missing relative makes the target null: the rows are rebuilt and the cursor keeps its row
    // number.
    if (pressed(ctlUp))
        t.seek_to(cur->PrevSibling);
    else if (pressed(ctlDown))
        t.seek_to(cur->NextSibling);
    else if (pressed(ctlLeft))
        t.seek_to(cur->Parent);
    else if (pressed(ctlRight))
        t.seek_to(cur->FirstChild);
}

void add_slice(Tick& t, Slice* cur) {
    int32_t type = slContainer;
    // Cancelling returns before a slice exists, so there is nothing to free.
    if (!SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(type, EDITABLE_SLICE_TYPES)) return;
    Slice* sl = NewSliceOfType(type, nullptr, 0);
    if (cur && cur != t.edslice) {
        // The new slice takes the current row number, so the cursor holds it.
        InsertSliceBefore(cur, sl);
        t.make_stale();
    } else {
        // On a header row or the root, the new slice goes to the end of edslice, so the cursor
        // must be sent there.
        SetSliceParent(sl, t.edslice);
        t.seek_to(sl);
    }
}

// The row captions as drawn: hidden slices in the disabled colours, the
// mouse's colours on the other rows.
StrArray row_captions(const SLICEEDITSTATE& ses) {
    const MENUSTATE& st = ses.SLICEMENUST;
    StrArray rows(0, st.LAST);
    // Both limits are needed: LAST sizes the captions, while SLICEMENU may hold fewer rows.
    for (int32_t i = 0; i <= st.LAST && i < static_cast<int32_t>(ses.SLICEMENU.size()); i++) {
        const SLICEEDITMENUITEM& row = ses.SLICEMENU[static_cast<size_t>(i)];
        rows[i] = row.S;
        const Slice* sl = row.HANDLE;
        if (!sl) continue;
        if (sl->Visible == NO) {
            // On the cursor's row the slot alternates with GLOBAL_TOG, so a hidden slice still
            // blinks when selected.
            const int32_t slot = i == st.PT && GLOBAL_TOG ? UI_SELECTED_DISABLED + 1 : UI_SELECTED_DISABLED;
            rows[i] = FGCOL_TEXT(row.S, UILOOK[static_cast<size_t>(slot)]);
        } else if (sl->EditorColor != 0 && i != st.PT) {
            // The cursor's row is left out so that the menu's own highlight shows there; an
            // EditorColor of 0 means none was given.
            rows[i] = FGCOL_TEXT(row.S, sl->EditorColor);
        }
    }
    return rows;
}

void draw_frame(const Tick& t, const MENUOPTIONS& opts, int32_t dpage) {
    const SLICEEDITSTATE& ses = t.ses;
    int32_t chequer = 0;
    DRAW_BACKGROUND(VPAGES[dpage], BGCHEQUER, chequer);
    if (ses.HIDE_MODE != hideSlices) DrawSlice(ses.DRAW_ROOT, dpage);
    // The loop rebuilds stale rows before it draws, so CURSLICE() reads a handle of the current
    // tree here.
    if (ses.SHOW_ANTS) {
        DRAWSLICEANTS(ses.CURSLICE(), dpage);
        DRAWSLICEANTS(t.picked, dpage);
    }
    if (ses.HIDE_MODE != hideMenu) {
        MENUSTATE& st = t.ses.SLICEMENUST;
        STANDARDMENU(row_captions(ses), st, 8, 0, dpage, opts);
        DRAW_FULLSCREEN_SCROLLBAR(st, 0, dpage, ALIGNLEFT);
        EDGEPRINT("+ to add a slice. SHIFT+arrows to sort", 8, POS_END, UILOOK[UI_TEXT], dpage);
    }
}

}  // namespace

void SLICE_EDITOR_MAIN(SLICEEDITSTATE& ses, Slice*& edslice) {
    INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, ses.COLLECTION_GROUP_NUMBER);
    // The type list is global and editors nest, so it is saved here and put back at the end. An
    // outer privileged editor has 11 entries; the cut to 10 drops its slLayout, and only a
    // privileged inner editor adds it again.
    const std::vector<int32_t> outer_types = EDITABLE_SLICE_TYPES;
    if (EDITABLE_SLICE_TYPES.size() > 10) EDITABLE_SLICE_TYPES.resize(10);
    if (ses.PRIVILEGED) EDITABLE_SLICE_TYPES.push_back(slLayout);
    sliceedit::load_slice_lookup(ses.SLICELOOKUP);
    // One blank row gives PT 0 something to point at until the first tick builds the real rows,
    // which NEED_UPDATE below forces.
    ses.SLICEMENU.assign(1, SLICEEDITMENUITEM{});
    MENUSTATE& st = ses.SLICEMENUST;
    st.NEED_UPDATE = YES;
    st.AUTOSIZE = YES;
    st.AUTOSIZE_IGNORE_PIXELS = 14;
    MENUOPTIONS opts;
    opts.EDGED = YES;
    opts.HIGHLIGHT = YES;
    opts.ITEMSPACING = -1;
    Tick t{ses, edslice};
    RefreshSliceTreeScreenPos(ses.DRAW_ROOT);
    PUSH_AND_RESET_GFXIO_STATE();
    int32_t vis = ALLOCATEPAGE();
    int32_t dpage = ALLOCATEPAGE();

    for (;;) {
        SETWAIT(TICK_MS);
        SETKEYS(false);
        t.picked = nullptr;
        if (pressed(ctlCancel)) {
            // The first Cancel only brings hidden parts back. Leaving takes another, and a
            // cancelled save question keeps the loop running.
            if (ses.HIDE_MODE != hideNothing)
                ses.HIDE_MODE = hideNothing;
            else if (SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, edslice))
                break;
        }
        SLICE_EDITOR_COMMON_FUNCTION_KEYS(ses, edslice, st);
        if (pressed(scF1)) SHOW_HELP("sliceedit_game");
        if (pressed(sliceedit::scF5)) {
            ses.SHOW_ROOT = !ses.SHOW_ROOT;
            // Showing or hiding the root's row shifts the others by one, so the cursor is tied to
            // its slice, not its number.
            t.seek_to(ses.CURSLICE());
        }
        if (!t.stale()) {
            if (Slice* cur = ses.CURSLICE()) {
                // Ctrl+V is paste and must not toggle as well. No rebuild is needed, since
                // row_captions reads Visible anew each frame.
                if (pressed(scV) && !held(scCtrl)) cur->Visible = cur->Visible ? NO : YES;
                if (pressed(scH)) {
                    // A slice without children can't be collapsed, and its flag is cleared if it
                    // was set.
                    cur->EditorHideChildren = cur->FirstChild && !cur->EditorHideChildren ? YES : NO;
                    t.make_stale();
                }
                if (pressed(scR)) {
                    cur->Fill = NO;
                    cur->FillMode = SLICEFILLFULL;
                    cur->X = cur->Y = 0;
                    RealignSlice(cur, ALIGNLEFT, ALIGNTOP, ALIGNLEFT, ALIGNTOP);
                    SLICE_EDIT_UPDATES(cur, &cur->Fill);
                    SLICE_EDIT_UPDATES(cur, &cur->CoverChildren);
                }
            }
        }
        if (pressed(scF8)) {
            Slice* cur = ses.CURSLICE();
            if (cur && cur->SliceType == slSprite) DissolveSpriteSlice(cur, 5, 36, 0, false, true);
        }
        if (!t.stale()) {
            t.picked = SLICE_EDITOR_MOUSE_OVER(edslice, ses.SLICEMENU, st);
            if (t.picked && (READMOUSE().release & MOUSELEFT)) t.seek_to(t.picked);
        }
        // A click that picked a slice above has made the rows stale, so it does not also activate
        // a row here.
        if (!t.stale() && ENTER_SPACE_CLICK(st)) {
            if (st.PT == 0) {
                if (SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, edslice)) break;
            } else if (st.PT == ses.COLLECTION_NAME_PT) {
                SLICE_EDITOR_IMPORT_FILE(ses, edslice, true);
                t.forget_slices();
            } else {
                // The target is noted before the detail screen runs, so the rebuild puts the
                // cursor back on the slice that was edited.
                t.seek = ses.CURSLICE();
                SLICE_EDIT_DETAIL(ses, edslice, ses.CURSLICE());
                t.make_stale();
            }
        }
        if (ses.USE_INDEX && st.PT == 1) {
            // The grabber changes a local copy, so the save question still concerns the old
            // number. COLLECTION_NUMBER changes only once leaving is agreed.
            int32_t number = ses.COLLECTION_NUMBER;
            if (INTGRABBER(number, 0, 32767, ctlLeft, ctlRight, false, false, true, WHEELRIGHTBUTTON) &&
                SLICE_EDITOR_SAVE_WHEN_LEAVING(ses, edslice)) {
                const int32_t old_number = ses.COLLECTION_NUMBER;
                // A filename left here would win over group and number, so it is cleared before
                // the new name is derived.
                ses.COLLECTION_FILE.clear();
                ses.COLLECTION_NUMBER = number;
                // A refused collection leaves the old one, which keeps its number.
                if (!SLICE_EDITOR_LOAD(ses, edslice, SLICE_EDITOR_FILENAME(ses), false))
                    ses.COLLECTION_NUMBER = old_number;
                t.forget_slices();
            }
        }
        if (pressed(sliceedit::scF2)) sliceedit::export_collection(ses, edslice, held(scCtrl));
        if (!t.stale() && (pressed(scEquals) || pressed(scNumpadPlus))) add_slice(t, ses.CURSLICE());
        if (!t.stale()) {
            if (COPY_KEYCHORD()) {
                // On a header row CURSLICE() is null, which copies the whole tree. Copying leaves
                // the tree alone, so the rows stay valid.
                SLICE_EDITOR_COPY(ses, ses.CURSLICE(), edslice);
            } else if (PASTE_KEYCHORD()) {
                SLICE_EDITOR_PASTE(ses, ses.CURSLICE(), edslice);
                t.make_stale();
            }
        }
        // Runs each tick, so a slice in a Select's hidden branch becomes visible when the cursor
        // reaches it.
        PREVIEW_SELECTSLICE_PARENTS(ses.CURSLICE());
        if (!t.stale()) {
            if (Slice* cur = ses.CURSLICE()) {
                if (held(scCtrl) && pressed(scF)) {
                    // The inner editor gets a pointer variable of its own and runs without
                    // privileges, even inside a privileged editor.
                    Slice* sub = cur;
                    SLICE_EDITOR(sub, ses.COLLECTION_GROUP_NUMBER, ses.COLLECTION_FILE, true, false);
                    t.forget_slices();
                }
                // Delete is tested first, then Shift, then Ctrl, so one tick takes a single path;
                // Left without either modifier goes to the parent.
                if (pressed(scDelete))
                    delete_current(t, cur);
                else if (held(scShift))
                    move_current(t, cur);
                else if (held(scCtrl))
                    seek_relative(t, cur);
                else if (pressed(ctlLeft))
                    t.seek_to(cur->Parent);
            }
        }
        if (UpdateScreenSlice(true)) t.make_stale();
        // On a rebuild tick the menu gets no input, so the arrow key that moved a slice or sought
        // a relative does not move the cursor a second time.
        if (t.stale()) {
            SLICE_EDITOR_REFRESH(ses, edslice, t.seek);
            st.NEED_UPDATE = NO;
            t.seek = nullptr;
        } else if (!(t.picked && (READMOUSE().buttons & MOUSELEFT))) {
            // Skipped while the left button is held over a picked slice, so that the press does
            // not work the menu lying over the preview.
            USEMENU(st);
        }
        draw_frame(t, opts, dpage);
        // The finished frame becomes the visible page, and the page shown until now is drawn on
        // next.
        std::swap(vis, dpage);
        SETVISPAGE(vis);
        DOWAIT();
    }

    // The clipboard has no parent, so deleting the draw root would not free it.
    DeleteSlice(ses.CLIPBOARD);
    FREEPAGE(vis);
    FREEPAGE(dpage);
    // Ctrl+3 may have switched the pages to 32-bit; the editor leaves them at 8-bit.
    SWITCH_TO_8BIT_VPAGES();
    POP_GFXIO_STATE();
    EDITABLE_SLICE_TYPES = outer_types;
}
