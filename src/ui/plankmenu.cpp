// Plank menus: the geometry of planks, finding them, every way the cursor
// moves (arrows, pages, Home and End, hover, the wheel and dragging),
// scrolling to the cursor, the selection kept across a rebuild or found by
// record id or typed text, and plank files.
//
// Screen positions are 32-bit values that scripts and saved trees can set to
// anything: distances are taken in 64 bits or in double, and scores and
// rounded centres in double, rounding halves to even as the FPU does.
#include "ui/plankmenu.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "backends/input.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "slices/scrollslices.h"
#include "slices/slices_reload.h"
#include "ui/widgets.h"

namespace {

// Narrows by clamping, so an out-of-range sum stays at its own end of the range: 3000000000
// becomes 2147483647, where a plain cast would wrap to a negative position and turn directions
// round.
int32_t saturate32(int64_t v) {
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

// Axis 0 reads X and any other value reads Y. The 64-bit result is what keeps the callers' sums
// and products from overflowing before they are saturated.
int64_t pos_on(const Slice* sl, int32_t axis) {
    return axis == 0 ? sl->ScreenX : sl->ScreenY;
}
int64_t size_on(const Slice* sl, int32_t axis) {
    return axis == 0 ? sl->Width : sl->Height;
}

// A FWDSIDE less another, saturating.
FWDSIDE relative_to(const FWDSIDE& p, const FWDSIDE& origin) {
    return {saturate32(int64_t{p.FWD} - origin.FWD), saturate32(int64_t{p.SIDE} - origin.SIDE)};
}

// A slice's centre with halves of its size kept, rounded to the nearest
// integer, halves to even.
double rounded_centre(int32_t pos, int32_t size) {
    // Position 10 with size 5 gives 12.5, which rounds to 12; position 11 gives 13.5, which rounds
    // to 14.
    return std::nearbyint(pos + size / 2.0);
}

// The same as a 32-bit integer, saturating.
int32_t rounded_int(int32_t pos, int32_t size) {
    // The centre of two 32-bit values always fits 64 bits, so the cast is well defined and only
    // the final narrowing has to clamp.
    return saturate32(static_cast<int64_t>(rounded_centre(pos, size)));
}

double squared(double v) {
    return v * v;
}

Slice* or_menu(const PLANKSTATE& ps, Slice* start_parent) {
    return start_parent ? start_parent : ps.M;
}

// The list starts empty, so a null m, which FIND_ALL_PLANKS answers by leaving its argument alone,
// yields no planks here.
std::vector<Slice*> all_planks(PLANKSTATE& ps, Slice* m) {
    std::vector<Slice*> planks;
    FIND_ALL_PLANKS(ps, m, planks);
    return planks;
}

// The page step's distance: from the unrounded centre, the sum rounded.
double page_distance(const Slice* sl, XYPAIR target) {
    // Squared distances order planks the same way as real ones, so no root is taken. Rounding the
    // sum means that a plank whose centre is half a pixel off the target on both axes (0.25 +
    // 0.25) still counts as distance 0.
    return std::nearbyint(squared(sl->ScreenX + sl->Width / 2.0 - target.X) +
                          squared(sl->ScreenY + sl->Height / 2.0 - target.Y));
}

bool pressed(int32_t key) {
    return KEYVAL(key) > 1;
}

}  // namespace

// ---- Geometry -------------------------------------------------------------------------

FWDSIDE SLICE_FORWARD_CENTER(Slice* sl, int32_t axis, int32_t d) {
    // The other axis is found by subtraction, so axis must be 0 or 1. Multiplying by d makes FWD
    // grow with the motion: a slice at X 100, 20 wide, has FWD 110 going right and -110 going
    // left. SIDE is never mirrored.
    const int32_t other = 1 - axis;
    const int64_t along = pos_on(sl, axis) + size_on(sl, axis) / 2;
    const int64_t across = pos_on(sl, other) + size_on(sl, other) / 2;
    return {saturate32(d * along), saturate32(across)};
}

FWDSIDE SLICE_FORWARD_EDGE(Slice* sl, int32_t axis, int32_t d, bool rearedge, int32_t& edgelen) {
    const int32_t other = 1 - axis;
    // Going right or down, the front edge is the far one and the rear edge the near one; going
    // left or up they swap. For X 100, width 20 and d -1, the rear edge is at 120 and its FWD is
    // -120.
    const bool far_edge = (d == 1) != rearedge;
    const int64_t along = pos_on(sl, axis) + (far_edge ? size_on(sl, axis) : 0);
    edgelen = saturate32(std::max<int64_t>(1, size_on(sl, other)));
    return {saturate32(d * along), saturate32(pos_on(sl, other))};
}

PLANKVIEWPOINT::PLANKVIEWPOINT(Slice* prev, int32_t axis, int32_t d)
    : PREV(prev), AXIS(axis), D(d) {
    // The centre has to be set first, because the front edge is stored relative to it. Both calls
    // read prev at once, so prev must not be null.
    PREV_CENTER = SLICE_FORWARD_CENTER(prev, axis, d);
    PREV_FRONT = relative_to(SLICE_FORWARD_EDGE(prev, axis, d, false, PREV_EDGELEN), PREV_CENTER);
}

// Example, moving right from a plank at (0,0) sized 20 by 10, centre (10,5): a plank at (30,20) of
// the same size has its rear edge 20 ahead and its side extent running from 15 to 25, so pos
// becomes FWD 20, SIDE 15.
bool PLANKVIEWPOINT::PLANK_EFFECTIVE_POS(Slice* pl, FWDSIDE& pos) const {
    int32_t edgelen = 1;
    const FWDSIDE front = relative_to(SLICE_FORWARD_EDGE(pl, AXIS, D, true, edgelen), PREV_CENTER);
    const FWDSIDE centre = relative_to(SLICE_FORWARD_CENTER(pl, AXIS, D), PREV_CENTER);
    // This also rules out the current plank itself, whose centre is at distance 0, so a move can
    // never pick the plank it starts from.
    if (centre.FWD <= 0) return false;
    // Its centre lies ahead but within the current plank: only an overlap counts.
    if (centre.FWD < PREV_FRONT.FWD && !SliceCollide(PREV, pl)) return false;
    // near and far are the two ends of pl's side extent as seen from the current centre. An extent
    // that spans 0 costs nothing sideways; otherwise the closer end counts, so -30 to -10 gives
    // -10.
    const int64_t near = front.SIDE, far = int64_t{front.SIDE} + edgelen;
    int64_t side = 0;
    if (!(near <= 0 && far >= 0)) side = std::llabs(far) < std::llabs(near) ? far : near;
    // The rear edge of an overlapping plank can lie at or behind the current centre. Raising FWD
    // to 1 keeps it a valid divisor for the score in PLANK_MENU_MOVE_CURSOR.
    pos = {std::max(1, front.FWD), saturate32(side)};
    return true;
}

// ---- Finding planks -------------------------------------------------------------------

bool DEFAULT_IS_PLANK(Slice* sl) {
    if (!sl) {
        DEBUG("default_is_plank: null slice ptr");
        return false;
    }
    return sl->Lookup == SL_PLANK_HOLDER && !SliceIsInvisible(sl);
}

void FIND_ALL_PLANKS(PLANKSTATE& ps, Slice* m, std::vector<Slice*>& planks) {
    if (!m) {
        DEBUG("find_all_planks: null m ptr");
        return;
    }
    planks.clear();
    if (ps.IS_PLANK_CALLBACK) {
        // With a callback, its answer alone decides. No visibility test is made here, so a
        // callback that wants hidden slices left out has to check for that itself.
        for (Slice* sl = NextDescendent(m, m); sl; sl = NextDescendent(sl, m))
            if (ps.IS_PLANK_CALLBACK(sl)) planks.push_back(sl);
        return;
    }
    // DEFAULT_IS_PLANK, walked once: a hidden slice hides its whole subtree,
    // so hidden subtrees are stepped over instead of walking up from every
    // candidate (every cursor step scans the whole menu).
    if (SliceIsInvisible(m)) return;
    // The walk goes down to the first child, then on to the next sibling, climbing when there is
    // none. A plank is recorded before its children are entered, so an outer plank comes before
    // the planks nested in it.
    Slice* sl = m->FirstChild;
    while (sl) {
        if (sl->Visible != NO) {
            if (sl->Lookup == SL_PLANK_HOLDER) planks.push_back(sl);
            if (sl->FirstChild) {
                sl = sl->FirstChild;
                continue;
            }
        }
        while (sl != m && !sl->NextSibling) sl = sl->Parent;
        // Having climbed back to m means that every branch is done. m's own siblings are never
        // visited.
        sl = sl == m ? nullptr : sl->NextSibling;
    }
}

// The first match in pre-order wins, so where a plank is nested inside another and both hold the
// point, the outer one is returned.
Slice* FIND_PLANK_AT_SCREEN_POS(PLANKSTATE& ps, XYPAIR targpos, Slice* start_parent) {
    for (Slice* pl : all_planks(ps, or_menu(ps, start_parent)))
        if (!SliceIsInvisibleOrClipped(pl) && SliceCollidePoint(pl, targpos)) return pl;
    return nullptr;
}

Slice* FIND_PLANK_NEAREST_SCREEN_POS(PLANKSTATE& ps, XYPAIR targpos, Slice* start_parent) {
    Slice* found = nullptr;
    // The starting value is also a limit: a squared distance has to be below it, so a plank some
    // 46341 pixels or more away is not found and the result can be null even when planks exist.
    double best = 2147483647.0;
    for (Slice* pl : all_planks(ps, or_menu(ps, start_parent))) {
        const double dist =
            std::nearbyint(squared(targpos.X - rounded_centre(pl->ScreenX, pl->Width)) +
                           squared(targpos.Y - rounded_centre(pl->ScreenY, pl->Height)));
        if (dist < best) {
            best = dist;
            found = pl;
        }
    }
    return found;
}

Slice* TOP_LEFT_PLANK(PLANKSTATE& ps) {
    const std::vector<Slice*> planks = all_planks(ps, ps.M);
    if (planks.empty()) return nullptr;
    // A candidate replaces the best only if it is neither further right nor further down. From
    // (10,10), a plank at (0,20) is passed over and one at (0,0) is taken, so among planks that
    // beat each other on one axis only, scan order decides.
    Slice* best = planks.front();
    for (Slice* pl : planks)
        if (best->ScreenX >= pl->ScreenX && best->ScreenY >= pl->ScreenY) best = pl;
    return best;
}

Slice* BOTTOM_RIGHT_PLANK(PLANKSTATE& ps) {
    const std::vector<Slice*> planks = all_planks(ps, ps.M);
    if (planks.empty()) return nullptr;
    // Mirrors TOP_LEFT_PLANK from the end of the list, so of several planks at the same place the
    // earliest in pre-order wins. Top left corners are compared, not the far edges.
    Slice* best = planks.back();
    for (auto it = planks.rbegin(); it != planks.rend(); ++it)
        if ((*it)->ScreenX >= best->ScreenX && (*it)->ScreenY >= best->ScreenY) best = *it;
    return best;
}

// ---- Cursor motion --------------------------------------------------------------------

bool PLANK_MENU_MOVE_CURSOR(PLANKSTATE& ps, int32_t axis, int32_t d, Slice* start_parent) {
    if (!ps.CUR) {
        ps.CUR = TOP_LEFT_PLANK(ps);
        return true;
    }
    constexpr double DIRECTEDNESS = 3.0;
    const std::vector<Slice*> planks = all_planks(ps, or_menu(ps, start_parent));
    // The view is fixed before the loop because ps.CUR is overwritten as better planks turn up;
    // every candidate must be measured from the plank the cursor started on.
    const PLANKVIEWPOINT view(ps.CUR, axis, d);
    Slice* const old = ps.CUR;
    double best = DBL_MAX;
    for (Slice* pl : planks) {
        FWDSIDE pos;
        if (!view.PLANK_EFFECTIVE_POS(pl, pos)) continue;
        // Sideways offset is weighed against forward distance: FWD 20 with SIDE 15 scores 20 + 45
        // * 45 / 20 = 121.25, so a plank straight ahead at FWD 100 beats it.
        const double score = pos.FWD + squared(pos.SIDE * DIRECTEDNESS) / pos.FWD;
        // FWD 20 with SIDE 150 scores 20 + 202500 / 20 = 10145 and is skipped, which stops a key
        // press from jumping to a plank almost at right angles to it.
        if (score > 10000.0) continue;
        if (score < best) {
            best = score;
            ps.CUR = pl;
        }
    }
    return ps.CUR != old;
}

void PLANK_MENU_SCROLL_PAGE(PLANKSTATE& ps, int32_t scrolldir, Slice* start_parent) {
    if (!ps.CUR) ps.CUR = TOP_LEFT_PLANK(ps);
    if (!ps.CUR) {
        DEBUG("plank_menu_scroll_page: No cursor, and can't find one");
        return;
    }
    XYPAIR target{rounded_int(ps.CUR->ScreenX, ps.CUR->Width),
                  rounded_int(ps.CUR->ScreenY, ps.CUR->Height)};
    // With the cursor's centre at Y 50 and a scroll slice 200 high, paging down aims at Y 250.
    // Without a scroll slice the target stays on the cursor's own centre, so the cursor does not
    // move.
    if (Slice* scroll = FIND_PLANK_SCROLL(ps.M))
        target.Y = saturate32(target.Y + int64_t{scrolldir} * scroll->Height);
    const std::vector<Slice*> planks = all_planks(ps, or_menu(ps, start_parent));
    if (planks.empty()) return;
    Slice* choice = ps.CUR;
    // The current plank is the one to beat, and only a strictly smaller distance replaces it, so
    // paging past the last plank leaves the cursor there.
    double best = page_distance(ps.CUR, target);
    for (Slice* pl : planks) {
        const double dist = page_distance(pl, target);
        if (dist < best) {
            best = dist;
            choice = pl;
        }
    }
    ps.CUR = choice;
}

bool PLANK_MENU_HOME(PLANKSTATE& ps) {
    Slice* const old = ps.CUR;
    // Without planks this sets the cursor to null, which counts as a change if there was one
    // before.
    ps.CUR = TOP_LEFT_PLANK(ps);
    return ps.CUR != old;
}

bool PLANK_MENU_END(PLANKSTATE& ps) {
    Slice* const old = ps.CUR;
    ps.CUR = BOTTOM_RIGHT_PLANK(ps);
    return ps.CUR != old;
}

bool PLANK_MENU_ARROWS(PLANKSTATE& ps, Slice* start_parent) {
    // The keys are handled one after another, each from where the previous one left the cursor, so
    // Right and Down in the same tick make two steps.
    bool moved = false;
    if (pressed(ctlLeft)) moved |= PLANK_MENU_MOVE_CURSOR(ps, 0, -1, start_parent);
    if (pressed(ctlRight)) moved |= PLANK_MENU_MOVE_CURSOR(ps, 0, 1, start_parent);
    if (pressed(ctlUp)) moved |= PLANK_MENU_MOVE_CURSOR(ps, 1, -1, start_parent);
    if (pressed(ctlDown)) moved |= PLANK_MENU_MOVE_CURSOR(ps, 1, 1, start_parent);
    if (pressed(scPageUp)) {
        PLANK_MENU_SCROLL_PAGE(ps, -1, start_parent);
        moved = true;
    }
    if (pressed(scPageDown)) {
        PLANK_MENU_SCROLL_PAGE(ps, 1, start_parent);
        moved = true;
    }
    if (pressed(scHome)) moved |= PLANK_MENU_HOME(ps);
    if (pressed(scEnd)) moved |= PLANK_MENU_END(ps);
    // A half-typed number belongs to the plank the cursor left.
    if (moved) RESET_MENU_EDIT_STATE();
    return moved;
}

bool PLANK_MENU_UPDATE_HOVER(PLANKSTATE& ps) {
    Slice* const old = ps.HOVER;
    ps.HOVER = FIND_PLANK_AT_SCREEN_POS(ps, READMOUSE().pos(), ps.M);
    // Moving off a plank onto empty space also counts as a change, as HOVER then becomes null.
    return ps.HOVER != old;
}

bool PLANK_MENU_SCROLL(PLANKSTATE& ps, int32_t scroll_move, bool mouse_must_be_in_scroll) {
    Slice* scroll = FIND_PLANK_SCROLL(ps.M);
    if (!scroll) return false;
    if (mouse_must_be_in_scroll && !SliceCollidePoint(scroll, READMOUSE().pos())) return false;
    const int64_t topy = scroll->ScreenY, boty = topy + scroll->Height;
    XYPAIR min, max;
    CalcSliceContentsSize(scroll, min, max, 0, 0);
    // The contents stop at the top edge, then at the bottom edge, as a step
    // of one pixel at a time would; taken in one step.
    int64_t move = scroll_move;
    // With the window's top at 100 and the contents starting at 80, a move of 50 would leave a gap
    // above them (100 < 130), so it is cut to 20.
    if (topy < move + min.Y) move = topy - min.Y;
    if (move + max.Y < boty) move = boty - max.Y;
    ScrollAllChildren(scroll, 0, saturate32(move));
    return true;
}

bool PLANK_MENU_MOUSE_WHEEL(PLANKSTATE& ps, int32_t dist) {
    // A notch is 120 units of wheel_delta. With dist 10, one notch forward gives -10, and half a
    // notch with dist 5 gives -2.5, rounded to -2. Multiplying in double avoids a 32-bit overflow.
    const double move = -(static_cast<double>(dist) * READMOUSE().wheel_delta) / 120.0;
    return PLANK_MENU_SCROLL(ps, saturate32(static_cast<int64_t>(std::nearbyint(move))), true);
}

bool PLANK_MENU_DRAG_SCROLL(PLANKSTATE& ps, int32_t which_button, int32_t min_threshold) {
    const MOUSEINFO& mouse = READMOUSE();
    // which_button is a bit mask tested against the buttons being dragged. The distance has to
    // exceed the threshold, so a small slip during a click does not scroll.
    if (!(mouse.dragging & which_button) || mouse.drag_dist <= min_threshold) return false;
    // Only the motion since lastpos is applied, not the whole drag, so this has to be called every
    // tick for the contents to keep up. It pauses while the pointer is outside the scroll slice.
    return PLANK_MENU_SCROLL(ps, saturate32(int64_t{mouse.y} - mouse.lastpos.Y), true);
}

// ---- Plank files ------------------------------------------------------------------------

Slice* LOAD_PLANK_FROM_FILE(const std::string& filename) {
    if (!ISFILE(filename)) {
        VISIBLE_DEBUG("load_plank_from_file: unable to open file \"" + filename + "\"");
        return nullptr;
    }
    Slice* loaded = NewSliceOfType(slSpecial, nullptr, 0);
    if (!loaded) {
        VISIBLE_DEBUG("load_plank_from_file: unable to load slices from \"" + filename + "\"");
        return nullptr;
    }
    SliceLoadFromFile(loaded, filename);
    Slice* plank = nullptr;
    // The holder lives inside the loaded tree, so it has to be copied before that tree is deleted
    // below.
    if (Slice* holder = LookupSlice(SL_PLANK_HOLDER, loaded, -1))
        plank = CloneSliceTree(holder, true, true);
    else
        VISIBLE_DEBUG("load_plank_from_file: could not find plank holder");
    // The loaded tree goes on every path, the copy alone is the caller's.
    DeleteSlice(loaded);
    return plank;
}

// ---- Scrolling and selection ------------------------------------------------------------

Slice* FIND_PLANK_SCROLL(Slice* sl) {
    if (!sl) {
        DEBUG("find_plank_scroll: null slice ptr");
        return nullptr;
    }
    // The search starts with sl itself, so a menu whose root is the Scroll slice works. Visibility
    // is not considered: a hidden Scroll slice is found too.
    for (Slice* at = sl; at; at = NextDescendent(at, sl))
        if (at->SliceType == slScroll) return at;
    return nullptr;
}

void UPDATE_PLANK_SCROLLING(PLANKSTATE& ps) {
    if (!ps.M) {
        DEBUG("update_plank_scrolling: null m slice ptr");
        return;
    }
    Slice* scroll = FIND_PLANK_SCROLL(ps.M);
    // A cursor outside the scrolled list (a button beside it) scrolls nothing.
    if (scroll && ps.CUR && IsAncestor(ps.CUR, scroll)) ScrollToChild(scroll, ps.CUR);
}

void SAVE_PLANK_SELECTION(PLANKSTATE& ps) {
    // Cleared first, so that saving without a cursor cannot leave an older position to be
    // restored. Call this while CUR's plank still exists, since its position is read here.
    ps.SELECTION_SAVED = false;
    if (!ps.CUR) return;
    ps._SAVED_POS = {rounded_int(ps.CUR->ScreenX, ps.CUR->Width),
                     rounded_int(ps.CUR->ScreenY, ps.CUR->Height)};
    ps.SELECTION_SAVED = true;
}

void RESTORE_PLANK_SELECTION(PLANKSTATE& ps) {
    // Overwritten without being read, because the plank it pointed to may be gone after a rebuild.
    ps.CUR = nullptr;
    if (!ps.SELECTION_SAVED) return;
    // The search compares screen positions, so the rebuilt tree must be laid out by now. It rounds
    // centres just as the save did, so a plank that has not moved is at distance 0.
    ps.CUR = FIND_PLANK_NEAREST_SCREEN_POS(ps, ps._SAVED_POS, ps.M);
    RESET_MENU_EDIT_STATE();
    ps.SELECTION_SAVED = false;
}

Slice* FIND_PLANK_BY_EXTRA_ID(PLANKSTATE& ps, int32_t extra_idx, int32_t id, Slice* start_parent) {
    // Guards the index into Extra; an index out of range finds nothing.
    if (extra_idx < 0 || extra_idx > 2) return nullptr;
    std::vector<Slice*> planks;
    FIND_ALL_PLANKS(ps, start_parent ? start_parent : ps.M, planks);
    for (Slice* pl : planks)
        if (pl->Extra[extra_idx] == id) return pl;
    return nullptr;
}

bool FOCUS_PLANK_BY_EXTRA_ID(PLANKSTATE& ps, int32_t extra_idx, int32_t id, Slice* start_parent) {
    Slice* found = FIND_PLANK_BY_EXTRA_ID(ps, extra_idx, id, start_parent);
    if (!found) return false;
    Slice* const old = ps.CUR;
    ps.CUR = found;
    RESET_MENU_EDIT_STATE();
    // Has to follow the assignment to CUR, which it reads. It runs even if the cursor was already
    // on that plank, so the plank is scrolled into view although the result is false.
    UPDATE_PLANK_SCROLLING(ps);
    return ps.CUR != old;
}

bool PLANK_SELECT_BY_STRING(PLANKSTATE& ps, const std::string& query) {
    if (!ps.CUR) ps.CUR = TOP_LEFT_PLANK(ps);
    // Taken after the fallback above, so merely placing a missing cursor is not reported as a
    // move.
    Slice* const old = ps.CUR;
    std::vector<Slice*> planks;
    FIND_ALL_PLANKS(ps, ps.M, planks);
    // A cursor that is not in the list leaves the search starting at the first plank.
    size_t start = 0;
    for (size_t i = 0; i < planks.size(); i++)
        if (planks[i] == ps.CUR) start = i;
    // The current plank is tried first, so a longer query that still matches
    // keeps the cursor where it is.
    for (size_t n = 0; n < planks.size(); n++) {
        // With 5 planks and the cursor on index 3, the order tried is 3, 4, 0, 1, 2.
        Slice* pl = planks[(start + n) % planks.size()];
        if (FindTextSliceStringRecursively(pl, query)) {
            ps.CUR = pl;
            break;
        }
    }
    if (ps.CUR == old) return false;
    RESET_MENU_EDIT_STATE();
    return true;
}

