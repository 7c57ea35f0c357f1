// Plank menus: menus whose entries ("planks") are slice subtrees laid out
// anywhere in one slice tree. The cursor moves between planks by their screen
// geometry, so a tree must have been drawn or refreshed before it is
// navigated. plankmenu.cpp holds the geometry, the cursor's motion, the
// selection and the plank files; plankmenu_content.cpp the plank states and
// building planks from templates with their text insert codes. Main thread only.
//
// Ownership: a PLANKSTATE points into a tree it does not own. CUR and HOVER
// are plain pointers: a screen that deletes or rebuilds planks clears them or
// re-finds the cursor (SAVE_PLANK_SELECTION / RESTORE_PLANK_SELECTION).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/numbers.h"
#include "slices/slices.h"
#include "ui/embedcodes.h"

// The state a plank is shown in; SET_PLANK_STATE_DEFAULT_CALLBACK gives their looks.
enum PLANKITEMSTATE : int32_t {
    PLANKNORMAL = 0,
    PLANKSEL = 1,
    PLANKDISABLE = 2,
    PLANKSELDISABLE = 3,
    PLANKSPECIAL = 4,
    PLANKSELSPECIAL = 5,
    PLANKITEMSWAP = 6,  // 6 to 8 are left to a screen's own state callback
    PLANKITEMSWAPDISABLE = 7,
    PLANKITEMSWAPSPECIAL = 8,
    PLANKMOUSEHOVER = 9,
};

// The state of one plank menu, owned by the screen that runs it. It starts
// zeroed; the screen sets M (and the callbacks it wants).
struct PLANKSTATE {
    Slice* M = nullptr;      // planks are M's descendants
    Slice* CUR = nullptr;    // under the cursor; null: no cursor yet
    Slice* HOVER = nullptr;  // under the mouse
    // Which slices are planks; null: DEFAULT_IS_PLANK.
    bool (*IS_PLANK_CALLBACK)(Slice* sl) = nullptr;
    // Restyles one marked slice for a state; null: SET_PLANK_STATE_DEFAULT_CALLBACK.
    void (*STATE_CALLBACK)(Slice* sl, int32_t state) = nullptr;
    bool SELECTION_SAVED = false;
    XYPAIR _SAVED_POS{0, 0};  // the saved cursor plank's centre
};

// A position along the direction of travel (FWD, growing with the motion)
// and across it (SIDE).
struct FWDSIDE {
    int32_t FWD = 0;
    int32_t SIDE = 0;
};

// The plank the cursor leaves, seen along one axis (0 horizontal, 1
// vertical) and direction D (1 towards larger coordinates, -1 smaller).
struct PLANKVIEWPOINT {
    Slice* PREV = nullptr;
    int32_t AXIS = 0;
    int32_t D = 1;
    FWDSIDE PREV_CENTER;
    FWDSIDE PREV_FRONT;  // the front edge relative to PREV_CENTER
    int32_t PREV_EDGELEN = 1;

    PLANKVIEWPOINT(Slice* prev, int32_t axis, int32_t d);
    // Where pl lies for this move: the forward distance from the current
    // centre to pl's rear edge (at least 1) and the side offset of pl's side
    // extent from the current centre (0 when it covers it). False: pl is not
    // ahead (or its centre lies within the current plank without overlapping).
    bool PLANK_EFFECTIVE_POS(Slice* pl, FWDSIDE& pos) const;
};

// ---- Geometry (screen positions as last refreshed) -----------------------------------
// The centre (position + size \ 2) seen along axis in direction d.
FWDSIDE SLICE_FORWARD_CENTER(Slice* sl, int32_t axis, int32_t d);
// The edge facing the direction of travel, or the one facing back with
// rearedge; SIDE is the left or top end of its side extent, edgelen that
// extent's length (at least 1).
FWDSIDE SLICE_FORWARD_EDGE(Slice* sl, int32_t axis, int32_t d, bool rearedge, int32_t& edgelen);

// ---- Finding planks (start_parent null means M) ----------------------------------------
// Lookup code SL_PLANK_HOLDER on a slice that is not itself hidden or inside
// a hidden one.
bool DEFAULT_IS_PLANK(Slice* sl);
// Every plank among m's descendants (m left out) in pre-order, the order
// every search scans in; nested planks too. Null m leaves planks untouched.
void FIND_ALL_PLANKS(PLANKSTATE& ps, Slice* m, std::vector<Slice*>& planks);
// The first plank that is neither hidden nor clipped away and holds the point.
Slice* FIND_PLANK_AT_SCREEN_POS(PLANKSTATE& ps, XYPAIR targpos, Slice* start_parent = nullptr);
// The plank whose centre is nearest; the first found wins a tie.
Slice* FIND_PLANK_NEAREST_SCREEN_POS(PLANKSTATE& ps, XYPAIR targpos, Slice* start_parent = nullptr);
// The plank that no other lies left of and above (a later one at the same
// place wins), and the one no other lies right of and below; null without planks.
Slice* TOP_LEFT_PLANK(PLANKSTATE& ps);
Slice* BOTTOM_RIGHT_PLANK(PLANKSTATE& ps);

// ---- Cursor motion ---------------------------------------------------------------------
// Each answers whether CUR changed, unless noted. Without a cursor the first
// step only puts it on TOP_LEFT_PLANK.

// One geometric step: the plank with the lowest score FWD + (3 SIDE)^2 / FWD
// ahead; none scoring above 10000 is ever chosen. True, without a cursor,
// even when there are no planks.
bool PLANK_MENU_MOVE_CURSOR(PLANKSTATE& ps, int32_t axis, int32_t d, Slice* start_parent = nullptr);
// The plank nearest the cursor's centre moved one height of the menu's
// scroll slice up (scrolldir -1) or down (1). It does not scroll.
void PLANK_MENU_SCROLL_PAGE(PLANKSTATE& ps, int32_t scrolldir, Slice* start_parent = nullptr);
// The arrow controls, Page Up / Down (always true), Home and End (which
// search all of M) pressed this tick; anything that moved forgets a
// half-typed number (RESET_MENU_EDIT_STATE).
bool PLANK_MENU_ARROWS(PLANKSTATE& ps, Slice* start_parent = nullptr);
bool PLANK_MENU_HOME(PLANKSTATE& ps);
bool PLANK_MENU_END(PLANKSTATE& ps);
// HOVER = the plank under the mouse.
bool PLANK_MENU_UPDATE_HOVER(PLANKSTATE& ps);
// Moves the children of the menu's scroll slice by scroll_move pixels down,
// clamped so the contents never leave the top edge nor the bottom edge
// (contents shorter than the window stay). True when it scrolled, even by 0;
// false without a scroll slice or, if asked, with the mouse outside it.
bool PLANK_MENU_SCROLL(PLANKSTATE& ps, int32_t scroll_move, bool mouse_must_be_in_scroll);
// dist pixels per wheel notch (a positive wheel moves the contents up).
bool PLANK_MENU_MOUSE_WHEEL(PLANKSTATE& ps, int32_t dist);
// While which_button (MOUSELEFT, ...) drags further than min_threshold, the
// contents follow the pointer.
bool PLANK_MENU_DRAG_SCROLL(PLANKSTATE& ps, int32_t which_button = 1, int32_t min_threshold = 0);

// ---- Plank files -----------------------------------------------------------------------
// A new parentless copy of the plank template (the first SL_PLANK_HOLDER
// slice) of a slice file, which the caller owns; null, after a VISIBLE_DEBUG
// line, for a missing or unloadable file or one without a template.
Slice* LOAD_PLANK_FROM_FILE(const std::string& filename);

// ---- Plank states (plankmenu_content.cpp) -----------------------------------------------
// Restyles every SL_PLANK_MENU_SELECTABLE slice of sl's subtree, sl included.
void SET_PLANK_STATE(PLANKSTATE& ps, Slice* sl, int32_t state);
// A Text slice gets the state's text colour code; a Rectangle is hidden
// (normal, disabled, special, hover) or shown with background code -8
// (selected states) or shown as it is (swap states); other types are left alone.
void SET_PLANK_STATE_DEFAULT_CALLBACK(Slice* sl, int32_t state);

// ---- Building planks ----------------------------------------------------------------------
// Appends a copy of the template to the first slice under sl with lookup
// code lookup, then fills its texts: the collection's SL_PLANK_HOLDER
// subtree (made to fill its cell) when it has one, else the whole collection
// marked SL_PLANK_HOLDER. The new plank, or null (logged).
Slice* PLANK_MENU_APPEND(Slice* sl, int32_t lookup, Slice* collection,
                         EmbedCodeCallback callback = nullptr, void* arg0 = nullptr,
                         void* arg1 = nullptr, void* arg2 = nullptr);
// The same with the template from built-in collection collection_kind, id 0.
Slice* PLANK_MENU_APPEND(Slice* sl, int32_t lookup, int32_t collection_kind,
                         EmbedCodeCallback callback = nullptr, void* arg0 = nullptr,
                         void* arg1 = nullptr, void* arg2 = nullptr);
// A visible plank copied from a template that stays in the menu, inserted
// just before it (so copies keep their order, the template last).
Slice* PLANK_MENU_CLONE_TEMPLATE(Slice* templatesl);
// Deletes every child of the first slice (sl included) with the code.
void PLANK_MENU_CLEAR(Slice* sl, int32_t lookup);
// Each Text descendant of sl (not inside a nested plank) shows its template
// (S_Orig, set from its string the first time) with the insert codes
// expanded, so expanding again with new values works.
void EXPAND_SLICE_TEXT_INSERT_CODES(Slice* sl, EmbedCodeCallback callback = nullptr,
                                    void* arg0 = nullptr, void* arg1 = nullptr,
                                    void* arg2 = nullptr);
// Visible = not hide for every slice of sl's subtree with the code.
void HIDE_SLICES_BY_LOOKUP_CODE(Slice* sl, int32_t lookup, bool hide);
// Every Sprite slice of sl's subtree with the code shows that sprite
// (frame, flips and transparency kept).
void SET_SPRITES_BY_LOOKUP_CODE(Slice* sl, int32_t lookup, int32_t sprtype, int32_t picnum,
                                int32_t palnum);

// ---- Scrolling and selection --------------------------------------------------------------
// The first Scroll slice of sl's subtree in pre-order, sl included.
Slice* FIND_PLANK_SCROLL(Slice* sl);
// Scrolls the menu's scroll slice to the cursor, when the cursor lies inside it.
void UPDATE_PLANK_SCROLLING(PLANKSTATE& ps);
// Remembers the cursor plank's centre; RESTORE puts the cursor on the plank
// nearest it (always clearing it first: null when nothing was saved).
void SAVE_PLANK_SELECTION(PLANKSTATE& ps);
void RESTORE_PLANK_SELECTION(PLANKSTATE& ps);
// The first plank whose Extra(extra_idx) (0 to 2) is id.
Slice* FIND_PLANK_BY_EXTRA_ID(PLANKSTATE& ps, int32_t extra_idx, int32_t id,
                              Slice* start_parent = nullptr);
// Puts the cursor on it and scrolls to it; whether CUR changed.
bool FOCUS_PLANK_BY_EXTRA_ID(PLANKSTATE& ps, int32_t extra_idx, int32_t id,
                             Slice* start_parent = nullptr);
// Moves the cursor to the next plank (the current one first, then on,
// wrapping) with a text holding query, letters compared without case.
bool PLANK_SELECT_BY_STRING(PLANKSTATE& ps, const std::string& query);

