// Plank menus: moving between planks by their screen geometry (scores worked
// out by hand from the motion rule), keys through the scripted input over
// the fake clock, the wheel and dragging, the scroll window, the selection,
// and planks made from templates, collections and plank files written by the
// toolkit's own RELOAD writer.
#include "ui/plankmenu.h"

#include <string>
#include <vector>

#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/sourceslices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "support/reload_writer.h"
#include "support/scoped_hooks.h"
#include "ui_testing.h"

namespace {

using qeltest::ReloadNode;
using qeltest::TickInput;

// Each test gets a fresh fixture, so `ps` begins with no cursor, no hover and no saved selection.
// Tests hang their planks under `menu_`, which the fixture owns and deletes. A slice made with a
// null parent belongs to the test that made it, which must delete it itself.
class PlankMenu : public uitest::MenuTest {
  protected:
    void SetUp() override {
        MenuTest::SetUp();
        SLICES_INIT();
        menu_ = NewSliceOfType(slContainer, nullptr, 0);
        menu_->Width = 320;
        menu_->Height = 200;
        // The plank functions search from `ps.M`, so a state without it finds no planks; the last
        // test uses such a state on purpose.
        ps.M = menu_;
    }
    void TearDown() override {
        // The slices go first, while whatever the base class set up is still in place.
        DeleteSlice(menu_);
        MenuTest::TearDown();
    }

    // A plank (a Container marked as one) at x, y, w x h under parent.
    static Slice* plank(Slice* parent, int32_t x, int32_t y, int32_t w = 10, int32_t h = 10) {
        // The lookup code is the whole marking: no other field is set to make this a plank.
        Slice* sl = NewSliceOfType(slContainer, parent, SL_PLANK_HOLDER);
        sl->X = x;
        sl->Y = y;
        sl->Width = w;
        sl->Height = h;
        return sl;
    }
    static Slice* text(Slice* parent, const std::string& s, int32_t lookup = 0) {
        Slice* sl = NewSliceOfType(slText, parent, lookup);
        ChangeTextSlice(sl, s);
        return sl;
    }
    static std::vector<Slice*> children_of(Slice* sl) {
        std::vector<Slice*> out;
        // Follows the sibling chain, so the result is in tree order, which is what the order
        // checks compare against.
        for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) out.push_back(ch);
        return out;
    }
    // Screen positions as the menus need them: the tree refreshed.
    void refresh() { RefreshSliceTreeScreenPos(menu_); }
    void tick(TickInput t) { input.play(t); }

    Slice* menu_ = nullptr;
    PLANKSTATE ps;

  private:
};

// ---- Geometry and motion --------------------------------------------------------------

TEST_F(PlankMenu, ScoresPreferTheNearestPlankInLine) {
    // The cursor plank's centre is (5, 5) and its front edge 5 below it.
    Slice* cur = plank(menu_, 0, 0);
    // Rear edge 20 ahead, side extent starting 10 to the right: 20 + 30² / 20 = 65.
    Slice* aside = plank(menu_, 15, 25);
    // Rear edge 60 ahead, covering the centre: 60.
    Slice* in_line = plank(menu_, 0, 65);
    // X and Y were written straight into the slices, so the screen positions must be recomputed
    // before anything measures distances.
    refresh();
    ps.CUR = cur;
    // The second argument is the axis (0 across, 1 down) and the third the direction along it. A
    // score is the distance ahead plus the square of three times the sideways gap, divided by the
    // distance ahead. The aside plank starts at x 15, 10 right of the centre, hence the 30 in its
    // score.
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, 1));
    EXPECT_EQ(ps.CUR, in_line);
    EXPECT_NE(ps.CUR, aside);

    // Back up: the first plank is 60 ahead in line, the aside one's rear
    // edge 35 ahead: 35 + 900 / 35 = 60.7 loses.
    ps.CUR = in_line;
    // Measured from the lower plank's centre at (5, 70): the first plank's bottom edge is at 10,
    // 60 away, and the aside one's at 35, 35 away. The scores are less than one apart, so a small
    // change to the weighting would flip this check.
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, -1));
    EXPECT_EQ(ps.CUR, cur);
    expect_quiet();
}

// The cutoff applies to the score, not to the distance. The first candidate is close but far to
// the side and gets rejected, while the second is over ten times further ahead yet scores only 145
// because it has no sideways gap.
TEST_F(PlankMenu, ACandidateScoringAbove10000IsNeverChosen) {
    Slice* cur = plank(menu_, 0, 0);
    plank(menu_, 115, 15);  // 10 ahead, 110 aside: 10 + 330² / 10 = 10900
    refresh();
    ps.CUR = cur;
    // With no acceptable candidate the move returns false and the cursor stays where it was.
    EXPECT_FALSE(PLANK_MENU_MOVE_CURSOR(ps, 1, 1));
    EXPECT_EQ(ps.CUR, cur);
    Slice* far_in_line = plank(menu_, 0, 150);  // 145 ahead, in line
    refresh();
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, 1));
    EXPECT_EQ(ps.CUR, far_in_line);
}

TEST_F(PlankMenu, InAGridRightStopsAtTheRowsEndAndDownGoesStraightDown) {
    Slice* grid = NewSliceOfType(slGrid, menu_, 0);
    grid->Width = 90;
    grid->Height = 40;
    // Two rows of three columns in a 90 x 40 grid make cells of 30 x 20, numbered along the rows,
    // so index 2 ends the first row and index 5 is right below it.
    ChangeGridSlice(grid, 2, 3);
    std::vector<Slice*> cells;
    for (int i = 0; i < 6; i++) {
        cells.push_back(plank(grid, 0, 0));
        // With Fill on, the plank takes its cell's size and place, so the 10 x 10 it was created
        // with has no bearing on the geometry.
        cells.back()->Fill = YES;
    }
    refresh();
    ps.CUR = cells[2];
    EXPECT_FALSE(PLANK_MENU_MOVE_CURSOR(ps, 0, 1)) << "the next row's first lies behind";
    EXPECT_EQ(ps.CUR, cells[2]);
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, 1));
    EXPECT_EQ(ps.CUR, cells[5]);
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 0, -1));
    EXPECT_EQ(ps.CUR, cells[4]);
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, -1));
    EXPECT_EQ(ps.CUR, cells[1]);
}

TEST_F(PlankMenu, CornersAndTheFirstMove) {
    // With no planks at all both corner searches return null, and the first move below therefore
    // leaves the cursor null as well.
    EXPECT_EQ(TOP_LEFT_PLANK(ps), nullptr);
    EXPECT_EQ(BOTTOM_RIGHT_PLANK(ps), nullptr);
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 0, 1)) << "no cursor: true even without planks";
    EXPECT_EQ(ps.CUR, nullptr);

    Slice* a = plank(menu_, 0, 10);
    Slice* b = plank(menu_, 10, 0);
    refresh();
    // A plank replaces the best so far only if it is at least as far up and as far left. Here `a`
    // is further left and `b` further up, so neither displaces the other and the starting plank
    // decides.
    EXPECT_EQ(TOP_LEFT_PLANK(ps), a) << "neither dominates: the first stays";
    EXPECT_EQ(BOTTOM_RIGHT_PLANK(ps), b) << "from the last, neither dominates";
    Slice* c = plank(menu_, 0, 0);
    Slice* d = plank(menu_, 0, 0);  // same place, later: wins the top left
    Slice* e = plank(menu_, 40, 40);
    refresh();
    // The comparison lets equals through, so scanning c and then d at the same spot ends on d.
    EXPECT_EQ(TOP_LEFT_PLANK(ps), d);
    EXPECT_EQ(BOTTOM_RIGHT_PLANK(ps), e);
    // The cursor is still null, so the direction asked for is ignored and the move just lands on
    // the top left plank.
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, 1));
    EXPECT_EQ(ps.CUR, d);
    EXPECT_NE(c, d);
}

TEST_F(PlankMenu, HiddenPlanksAreNeverChosen) {
    Slice* cur = plank(menu_, 0, 0);
    Slice* hidden = plank(menu_, 0, 20);
    hidden->Visible = NO;
    Slice* box = NewSliceOfType(slContainer, menu_, 0);
    box->Visible = NO;
    // This plank's own Visible is left alone; it is the hidden parent that rules it out.
    Slice* inside_hidden = plank(box, 0, 40);
    Slice* shown = plank(menu_, 0, 80);
    refresh();
    ps.CUR = cur;
    // The two planks at 20 and 40 lie nearer in the same line, so reaching the one at 80 proves
    // they were skipped and not merely outscored.
    EXPECT_TRUE(PLANK_MENU_MOVE_CURSOR(ps, 1, 1));
    EXPECT_EQ(ps.CUR, shown);
    EXPECT_FALSE(DEFAULT_IS_PLANK(hidden));
    EXPECT_FALSE(DEFAULT_IS_PLANK(inside_hidden));
    std::vector<Slice*> planks;
    // The result comes in tree order, a parent before its children. The calls below reuse the same
    // vector without clearing it, so they also show that a search replaces the old contents.
    FIND_ALL_PLANKS(ps, menu_, planks);
    EXPECT_EQ(planks, (std::vector<Slice*>{cur, shown}));

    // Nested planks count; a menu inside a hidden slice has none.
    Slice* nested = plank(shown, 0, 0, 5, 5);
    FIND_ALL_PLANKS(ps, menu_, planks);
    EXPECT_EQ(planks, (std::vector<Slice*>{cur, shown, nested}));
    FIND_ALL_PLANKS(ps, box, planks);
    EXPECT_TRUE(planks.empty());

    // A screen's own test decides instead.
    ps.IS_PLANK_CALLBACK = [](Slice* sl) { return sl->Lookup == SL_PLANK_HOLDER; };
    // The callback replaces the default test entirely, visibility included, which is why the
    // hidden plank and the one in the hidden box now appear.
    FIND_ALL_PLANKS(ps, menu_, planks);
    EXPECT_EQ(planks, (std::vector<Slice*>{cur, hidden, inside_hidden, shown, nested}));
}

TEST_F(PlankMenu, ArrowsPagesHomeAndEndThroughTheKeys) {
    Slice* scroll = NewSliceOfType(slScroll, menu_, 0);
    scroll->Width = 100;
    scroll->Height = 100;
    std::vector<Slice*> column;
    // Twenty planks, each 20 high and as wide as the window, so exactly five fit in the 100 pixels
    // of the scroll slice. That makes a page five planks.
    for (int i = 0; i < 20; i++) column.push_back(plank(scroll, 0, 20 * i, 100, 20));
    refresh();
    ps.CUR = column[0];

    struct Step {
        int key;
        int want;  // index of the plank under the cursor after it
    };
    // The steps run on from each other: page down goes 0 to 5, down to 6, page up back to 1, then
    // End to 19 and Home to 0.
    const Step steps[] = {{scPageDown, 5}, {scDown, 6}, {scPageUp, 1}, {scEnd, 19}, {scHome, 0}};
    for (const Step& s : steps) {
        // Set again on each pass, because a successful move clears it.
        NEGATIVE_ZERO = YES;  // a half-typed "-" on the plank the cursor leaves
        press({s.key});
        EXPECT_TRUE(PLANK_MENU_ARROWS(ps)) << s.key;
        EXPECT_EQ(ps.CUR, column[s.want]) << s.key;
        EXPECT_EQ(NEGATIVE_ZERO, NO) << s.key;
    }
    // Held without a repeat this tick: nothing moves, the half-typed sign stays.
    NEGATIVE_ZERO = YES;
    TickInput held;
    held.hold = {scDown};
    tick(held);
    EXPECT_FALSE(PLANK_MENU_ARROWS(ps));
    EXPECT_EQ(NEGATIVE_ZERO, YES);
    // This is a global, so it is put back before the remaining checks and later tests.
    NEGATIVE_ZERO = NO;

    // Up from the first plank finds nothing; Home on it changes nothing.
    press({scUp});
    // The return value reports whether the cursor changed, so a key that was handled but led
    // nowhere gives false.
    EXPECT_FALSE(PLANK_MENU_ARROWS(ps));
    press({scHome});
    EXPECT_FALSE(PLANK_MENU_ARROWS(ps));
}

TEST_F(PlankMenu, WheelAndDragMoveTheScrolledContents) {
    Slice* scroll = NewSliceOfType(slScroll, menu_, 0);
    scroll->Width = 100;
    scroll->Height = 100;
    Slice* list = NewSliceOfType(slContainer, scroll, 0);
    list->Width = 100;
    list->Height = 1000;
    // A list of 1000 in a window of 100 can have its Y anywhere from -900 to 0. Starting at -400
    // leaves room both ways, so none of the wheel cases below runs into a limit.
    list->Y = -400;
    refresh();

    struct Case {
        int wheel;
        int32_t want_move;
    };
    // The wheel counts 120 to a notch and the call passes 30 pixels per notch: 60 is half a notch
    // and gives 15, 180 is one and a half and gives 45. A positive wheel value lowers Y, moving
    // the contents up.
    const Case cases[] = {{120, -30}, {60, -15}, {180, -45}, {-120, 30}};
    for (const Case& c : cases) {
        TickInput t;
        t.mouse = XYPAIR(50, 50);
        t.wheel = c.wheel;
        tick(t);
        const int32_t before = list->Y;
        EXPECT_TRUE(PLANK_MENU_MOUSE_WHEEL(ps, 30)) << c.wheel;
        EXPECT_EQ(list->Y - before, c.want_move) << c.wheel;
        // The list has moved, so its screen position is brought up to date before the next case
        // scrolls from it.
        refresh();
    }
    // Outside the window the wheel does nothing.
    TickInput outside;
    // Inside the 320 x 200 menu but outside the 100 x 100 scroll window, so it is the window that
    // counts.
    outside.mouse = XYPAIR(200, 150);
    outside.wheel = 120;
    tick(outside);
    const int32_t before = list->Y;
    EXPECT_FALSE(PLANK_MENU_MOUSE_WHEEL(ps, 30));
    EXPECT_EQ(list->Y, before);

    // The bottom meets the window's bottom: it moves up no further, but
    // down as asked; the top stops at the window's top.
    list->Y = -900;
    refresh();
    // True here does not mean that something moved: the list already stands at its limit and Y
    // stays the same.
    EXPECT_TRUE(PLANK_MENU_SCROLL(ps, -50, false));
    EXPECT_EQ(list->Y, -900);
    refresh();
    // From -900 a move of 2000 would end at 1100; it is cut off at 0, where the list's top meets
    // the window's.
    EXPECT_TRUE(PLANK_MENU_SCROLL(ps, 2000, false));
    EXPECT_EQ(list->Y, 0);
    refresh();
    // Far beyond 32 bits' worth of one-pixel steps, at once.
    EXPECT_TRUE(PLANK_MENU_SCROLL(ps, INT32_MIN, false));
    EXPECT_EQ(list->Y, -900);
    refresh();

    // Dragging with the right button past the threshold: the contents follow.
    TickInput grab;
    // The drag takes three ticks: the button goes down at y 20, stays down for a tick without
    // moving, and then the pointer is at y 45.
    grab.mouse = XYPAIR(50, 20);
    grab.buttons = MOUSERIGHT;
    tick(grab);
    // With no position given the pointer stays where the last tick put it, so the drag still
    // begins at y 20.
    grab.mouse.reset();
    tick(grab);  // held: the drag starts
    TickInput pull = grab;
    pull.mouse = XYPAIR(50, 45);
    tick(pull);
    // The two refusals come before the drag that succeeds, since that one moves the list. The pull
    // is 25 pixels, which lies between the thresholds of 10 and 30.
    EXPECT_FALSE(PLANK_MENU_DRAG_SCROLL(ps, MOUSELEFT, 10)) << "not that button";
    EXPECT_FALSE(PLANK_MENU_DRAG_SCROLL(ps, MOUSERIGHT, 30)) << "not that far";
    EXPECT_TRUE(PLANK_MENU_DRAG_SCROLL(ps, MOUSERIGHT, 10));
    EXPECT_EQ(list->Y, -900 + 25);
    expect_quiet();
}

TEST_F(PlankMenu, HoverFollowsThePointerOverVisibleUnclippedPlanks) {
    Slice* a = plank(menu_, 0, 0, 50, 20);
    Slice* scroll = NewSliceOfType(slScroll, menu_, 0);
    scroll->Y = 100;
    scroll->Width = 50;
    scroll->Height = 20;
    // On screen this plank spans y 130 to 150, while its scroll window shows only 100 to 120. The
    // pointer at y 135 is thus over the plank's rectangle but not over any visible part of it.
    plank(scroll, 0, 30, 50, 20);  // clipped away below the window
    refresh();
    TickInput t;
    t.mouse = XYPAIR(10, 10);
    tick(t);
    EXPECT_TRUE(PLANK_MENU_UPDATE_HOVER(ps));
    EXPECT_EQ(ps.HOVER, a);
    // The result says whether the hover changed, not whether there is one: a second look at the
    // same plank gives false, and leaving it for nothing gives true.
    EXPECT_FALSE(PLANK_MENU_UPDATE_HOVER(ps));
    t.mouse = XYPAIR(10, 135);
    tick(t);
    EXPECT_TRUE(PLANK_MENU_UPDATE_HOVER(ps));
    EXPECT_EQ(ps.HOVER, nullptr);
}

TEST_F(PlankMenu, SelectionAcrossARebuildAndByRecordId) {
    // Restoring without an earlier save must leave the cursor alone, not jump to some plank.
    RESTORE_PLANK_SELECTION(ps);
    EXPECT_EQ(ps.CUR, nullptr) << "nothing saved";
    std::vector<Slice*> old;
    for (int i = 0; i < 3; i++) old.push_back(plank(menu_, 0, 30 * i, 40, 20));
    refresh();
    ps.CUR = old[1];
    SAVE_PLANK_SELECTION(ps);
    EXPECT_TRUE(ps.SELECTION_SAVED);
    // The saved position is the plank's centre: x 0 + 40 / 2 and y 30 + 20 / 2.
    EXPECT_EQ(ps._SAVED_POS, XYPAIR(20, 40));
    // The old planks are gone after this, so only the saved position can tell which new plank to
    // pick.
    DeleteSliceChildren(menu_);
    std::vector<Slice*> rebuilt;
    for (int i = 0; i < 3; i++) rebuilt.push_back(plank(menu_, 0, 30 * i + 8, 40, 20));
    refresh();
    RESTORE_PLANK_SELECTION(ps);
    // The new centres lie at y 18, 48 and 78, that is 22, 8 and 38 from the saved 40, so the
    // middle one is nearest although no plank is exactly there.
    EXPECT_EQ(ps.CUR, rebuilt[1]);
    // A restore uses up the saved selection, so another save is needed before the next rebuild.
    EXPECT_FALSE(ps.SELECTION_SAVED);

    rebuilt[0]->Extra[1] = 7;
    rebuilt[2]->Extra[1] = 7;
    EXPECT_EQ(FIND_PLANK_BY_EXTRA_ID(ps, 1, 7), rebuilt[0]) << "the first in tree order";
    EXPECT_EQ(FIND_PLANK_BY_EXTRA_ID(ps, 1, 8), nullptr);
    // Index 3 finds nothing, even for the value 0.
    EXPECT_EQ(FIND_PLANK_BY_EXTRA_ID(ps, 3, 0), nullptr);
    EXPECT_TRUE(FOCUS_PLANK_BY_EXTRA_ID(ps, 1, 7));
    EXPECT_EQ(ps.CUR, rebuilt[0]);
    // The cursor is already on that plank, so nothing moves and the result is false, the same as
    // for an id that is not found.
    EXPECT_FALSE(FOCUS_PLANK_BY_EXTRA_ID(ps, 1, 7));
    expect_quiet();
}

TEST_F(PlankMenu, ScrollingFollowsACursorInsideTheWindowOnly) {
    Slice* button = plank(menu_, 200, 0, 40, 20);
    Slice* scroll = NewSliceOfType(slScroll, menu_, 0);
    scroll->Width = 100;
    scroll->Height = 100;
    std::vector<Slice*> column;
    for (int i = 0; i < 10; i++) column.push_back(plank(scroll, 0, 20 * i, 100, 20));
    refresh();
    // The search goes down from the slice it is given, so the menu's root is enough to find the
    // scroll slice.
    EXPECT_EQ(FIND_PLANK_SCROLL(menu_), scroll);
    ps.CUR = column[6];  // 120..140: 40 below the bottom
    UPDATE_PLANK_SCROLLING(ps);
    // The planks are direct children of the scroll slice, so scrolling shifts each plank's own Y.
    // Plank 6 ends at 140, 40 past the window, and the first plank shows that shift.
    EXPECT_EQ(column[0]->Y, -40);
    ps.CUR = button;
    UPDATE_PLANK_SCROLLING(ps);
    EXPECT_EQ(column[0]->Y, -40) << "a button beside the list scrolls nothing";
    expect_quiet();
}

TEST_F(PlankMenu, SelectByTypedText) {
    std::vector<Slice*> fruit;
    for (const char* name : {"Apple", "Banana", "Avocado"}) {
        // The size is read before the new plank is added, so the planks land at y 0, 20 and 40.
        fruit.push_back(plank(menu_, 0, 20 * static_cast<int>(fruit.size()), 60, 20));
        text(fruit.back(), name);
    }
    refresh();
    ps.CUR = fruit[1];
    struct Case {
        const char* query;
        int want;
        bool moved;
    };
    // The cases run on from each other, starting at Banana. "a" moves nothing although Apple and
    // Avocado begin with it, because the plank under the cursor contains an "a" too. "zz" matches
    // nothing and leaves the cursor on Apple.
    const Case cases[] = {{"a", 1, false}, {"av", 2, true}, {"ap", 0, true}, {"zz", 0, false}};
    for (const Case& c : cases) {
        NEGATIVE_ZERO = YES;
        EXPECT_EQ(PLANK_SELECT_BY_STRING(ps, c.query), c.moved) << c.query;
        EXPECT_EQ(ps.CUR, fruit[c.want]) << c.query;
        // The half-typed sign is dropped only when the cursor really leaves its plank.
        EXPECT_EQ(NEGATIVE_ZERO, c.moved ? NO : YES) << c.query;
    }
    NEGATIVE_ZERO = NO;
    ps.CUR = nullptr;
    // Works without a cursor as well, and upper case finds the mixed-case name.
    EXPECT_TRUE(PLANK_SELECT_BY_STRING(ps, "BAN"));
    EXPECT_EQ(ps.CUR, fruit[1]);
}

// ---- Content --------------------------------------------------------------------------

TEST_F(PlankMenu, StatesRestyleTheMarkedSlices) {
    Slice* pl = plank(menu_, 0, 0, 100, 20);
    Slice* box = NewSliceOfType(slRectangle, pl, SL_PLANK_MENU_SELECTABLE);
    ChangeRectangleSlice(box, 3);
    Slice* label = text(pl, "Sword", SL_PLANK_MENU_SELECTABLE);
    Slice* plain_text = text(pl, "x");
    // Changes only the colour and keeps the text, so this unmarked slice has a known value that no
    // state may touch.
    ChangeTextSlice(plain_text, TEXT_SLICE_KEEP, 40);

    struct Case {
        int32_t state;
        int32_t want_visible;
        int32_t want_text_col;
        int32_t want_bg;   // the rectangle's background code
        int32_t want_style;
    };
    // The order matters, as the slices are not reset between rows. A rectangle value that a state
    // does not set carries over, so -8 and -1 stay from the PLANKSEL row onward, and the last row
    // still shows the text colour -38 of the row before it. A background of 0 stands for the one
    // the rectangle started with.
    const Case cases[] = {
        {PLANKITEMSWAP, YES, 0, 0, 3},  // nothing changes but the rectangle shows
        {PLANKNORMAL, NO, -2, 0, 3},
        {PLANKSEL, YES, -5, -8, -1},
        {PLANKDISABLE, NO, -3, -8, -1},
        {PLANKSELDISABLE, YES, -7, -8, -1},
        {PLANKSPECIAL, NO, -19, -8, -1},
        {PLANKSELSPECIAL, YES, -21, -8, -1},
        {PLANKMOUSEHOVER, NO, -38, -8, -1},
        {PLANKITEMSWAPSPECIAL, YES, -38, -8, -1},
    };
    label->TextData()->Col = 0;
    // Read after the rectangle was given style 3, so it holds that style's own background.
    const int32_t style_bg = box->RectData()->BgCol;
    for (const Case& c : cases) {
        SET_PLANK_STATE(ps, pl, c.state);
        EXPECT_EQ(box->Visible, c.want_visible) << c.state;
        EXPECT_EQ(label->TextData()->Col, c.want_text_col) << c.state;
        EXPECT_EQ(box->RectData()->BgCol, c.want_bg == 0 ? style_bg : c.want_bg) << c.state;
        EXPECT_EQ(box->RectData()->Style, c.want_style) << c.state;
        EXPECT_EQ(plain_text->TextData()->Col, 40) << "not marked";
    }

    // A screen's own look takes over.
    static std::vector<int32_t> seen;
    // The vector is static so that a lambda without captures can reach it; it therefore outlives
    // the test and must be emptied first.
    seen.clear();
    ps.STATE_CALLBACK = [](Slice* sl, int32_t state) { seen.push_back(sl->SliceType * 100 + state); };
    SET_PLANK_STATE(ps, pl, 6);
    // The callback runs once for each marked slice in tree order, and neither for the plank itself
    // nor for the unmarked text.
    EXPECT_EQ(seen, (std::vector<int32_t>{slRectangle * 100 + 6, slText * 100 + 6}));
    SET_PLANK_STATE(ps, nullptr, 1);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"set_plank_state: null slice ptr"});
}

// A slice document's node of the given type (and lookup code).
ReloadNode slice_node(const std::string& type, int64_t lookup = 0) {
    ReloadNode n("");
    n.add(ReloadNode("vis").integer(-1));
    // A lookup of 0 means no code, so the node is left out of the document.
    if (lookup) n.add(ReloadNode("lookup").integer(lookup));
    n.add(ReloadNode("type").text(type));
    return n;
}

TEST_F(PlankMenu, AppendingFromACollection) {
    // The code -7 is how the append calls below find this list: they are given the menu and search
    // it for that code.
    Slice* list = NewSliceOfType(slGrid, menu_, -7);
    // Without a plank holder: the whole collection is copied and marked.
    Slice* whole = NewSliceOfType(slContainer, nullptr, 0);
    int three = 3;
    whole->Width = 33;
    text(whole, "${NUM} left");
    // The address of `three` comes back to the callback as its first pointer argument, and the
    // codes are filled in while the plank is being appended.
    Slice* a = PLANK_MENU_APPEND(menu_, -7, whole, [](const std::string& code, std::string& ins,
                                                     void* n, void*, void*) {
        if (code == "NUM") ins = std::to_string(*static_cast<int*>(n));
    }, &three);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->Parent, list);
    EXPECT_EQ(a->Lookup, SL_PLANK_HOLDER);
    EXPECT_EQ(a->Width, 33);
    // A copy of the whole collection keeps its own width of 33 instead of stretching to its grid
    // cell.
    EXPECT_EQ(a->Fill, NO);
    EXPECT_EQ(a->FirstChild->TextData()->S, "3 left");

    // With one: only that subtree, filling its cell.
    Slice* holder = NewSliceOfType(slContainer, whole, SL_PLANK_HOLDER);
    holder->Width = 12;
    text(holder, "inner");
    Slice* b = PLANK_MENU_APPEND(menu_, -7, whole);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->Width, 12);
    EXPECT_EQ(b->Fill, YES);
    // The single child is the "inner" text; the "${NUM} left" text beside the holder was not
    // copied.
    EXPECT_EQ(b->NumChildren, 1);
    EXPECT_EQ(list->LastChild, b);
    // The planks are copies, so the collection can go while `a` and `b` stay in the list.
    DeleteSlice(whole);
    expect_quiet();

    EXPECT_EQ(PLANK_MENU_APPEND(nullptr, -7, menu_), nullptr);
    EXPECT_EQ(PLANK_MENU_APPEND(menu_, -8, menu_), nullptr);
    // The cast picks the overload that takes a slice; a bare nullptr does not name its type.
    EXPECT_EQ(PLANK_MENU_APPEND(menu_, -7, static_cast<Slice*>(nullptr)), nullptr);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"plank_menu_append: null slice ptr",
                                                       "plank_menu_append: menu not found -8",
                                                       "plank_menu_append: plank collection null ptr"}));

    // From a collection kind: a kind with no built-in tree gives an empty plank
    // and says so; a built-in kind its built plank; a game's own file wins.
    qeltest::TempDir game;
    const std::string saved_dir = WORKINGDIR;
    // Collection files are looked up under this global folder. Pointing it at an empty one makes
    // the first two kinds fall back on what is built in, until a file is written there for the
    // third.
    WORKINGDIR = game.path().string();
    Slice* c = PLANK_MENU_APPEND(menu_, -7, 8);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->NumChildren, 0);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"WARNING: no default slice collection for collection kind 8"}));
    Slice* built = PLANK_MENU_APPEND(menu_, -7, SL_COLLECT_STATUSSTATPLANK);
    ASSERT_NE(built, nullptr);
    EXPECT_EQ(built->Lookup, SL_PLANK_HOLDER);
    EXPECT_GT(built->NumChildren, 0);
    ReloadNode file_holder = slice_node("Container", SL_PLANK_HOLDER);
    file_holder.add(ReloadNode("w").integer(77));
    qeltest::write_reload(SLICE_COLLECTION_FILENAME(SL_COLLECT_SPELLLISTPLANK, 0),
                          slice_node("Container").add(ReloadNode("children").add(file_holder)));
    Slice* d = PLANK_MENU_APPEND(menu_, -7, SL_COLLECT_SPELLLISTPLANK);
    WORKINGDIR = saved_dir;
    ASSERT_NE(d, nullptr);
    // The width of 77 exists only in the file, so it proves where the plank came from.
    EXPECT_EQ(d->Width, 77);
    // The planks a, b, c, built and d; the three refused calls added nothing.
    EXPECT_EQ(list->NumChildren, 5);
    expect_quiet();
}

TEST_F(PlankMenu, TemplatesAndInsertCodes) {
    Slice* list = NewSliceOfType(slContainer, menu_, 0);
    Slice* tmpl = NewSliceOfType(slContainer, list, 0);
    tmpl->Visible = NO;
    text(tmpl, "${NUM} x ${ITEM}");
    Slice* nested = NewSliceOfType(slContainer, tmpl, SL_PLANK_HOLDER);
    Slice* inner = text(nested, "${NUM} inside");
    std::vector<Slice*> made;
    for (int i = 0; i < 3; i++) {
        // Each copy goes in directly before the template, so the copies stay in the order they
        // were made and the template stays last.
        made.push_back(PLANK_MENU_CLONE_TEMPLATE(tmpl));
        ASSERT_NE(made.back(), nullptr);
        made.back()->Extra[0] = i;
    }
    EXPECT_EQ(children_of(list), (std::vector<Slice*>{made[0], made[1], made[2], tmpl}));
    for (Slice* p : made) {
        // The template is hidden and has no lookup code; the copy is shown and marked, which makes
        // it count as a plank.
        EXPECT_EQ(p->Visible, YES);
        EXPECT_EQ(p->Lookup, SL_PLANK_HOLDER);
    }
    std::vector<Slice*> planks;
    FIND_ALL_PLANKS(ps, menu_, planks);
    // The template's own nested plank is not among them, since its parent is hidden.
    EXPECT_EQ(planks.size(), 6u) << "three planks and their nested ones";

    struct Count {
        int n;
    } count{3};
    const EmbedCodeCallback fill = [](const std::string& code, std::string& ins, void* a, void*, void*) {
        // For a code it does not know the callback leaves `ins` alone, and the code then stays in
        // the text as written.
        if (code == "NUM") ins = std::to_string(static_cast<Count*>(a)->n);
    };
    EXPAND_SLICE_TEXT_INSERT_CODES(made[0], fill, &count);
    Slice* shown = made[0]->FirstChild;
    EXPECT_EQ(shown->TextData()->S, "3 x ${ITEM}") << "a code nobody fills stays";
    count.n = 4;
    EXPAND_SLICE_TEXT_INSERT_CODES(made[0], fill, &count);
    // The second pass starts from S_Orig, not from the text shown. Had it worked on "3 x ${ITEM}",
    // there would be no ${NUM} left to turn into 4.
    EXPECT_EQ(shown->TextData()->S, "4 x ${ITEM}");
    EXPECT_EQ(shown->TextData()->S_Orig, "${NUM} x ${ITEM}");
    // Expansion stops at a plank inside the plank, so the nested one can be filled later from data
    // of its own.
    EXPECT_EQ(made[0]->LastChild->FirstChild->TextData()->S, "${NUM} inside")
        << "a nested plank keeps its text";
    EXPECT_EQ(inner->TextData()->S, "${NUM} inside");

    // A map slice cannot be copied.
    Slice* map = NewSliceOfType(slMap, list, 0);
    EXPECT_EQ(PLANK_MENU_CLONE_TEMPLATE(map), nullptr);
    EXPECT_EQ(PLANK_MENU_CLONE_TEMPLATE(nullptr), nullptr);
    EXPAND_SLICE_TEXT_INSERT_CODES(nullptr);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"plank_menu_clone_template: unclonable",
                                                       "plank_menu_clone_template: null template",
                                                       "expand_slice_text_insert_codes: null slice ptr"}));

    PLANK_MENU_CLEAR(menu_, 0);
    // The list itself has lookup 0 at this point, yet it is neither matched nor emptied.
    EXPECT_EQ(menu_->NumChildren, 1) << "lookup 0 finds nothing";
    list->Lookup = -3;
    PLANK_MENU_CLEAR(menu_, -3);
    // Clearing removes everything in the list, the template included, so the pointers in `made`
    // must not be used after this; the list itself stays.
    EXPECT_EQ(list->NumChildren, 0);
    expect_quiet();
}

TEST_F(PlankMenu, HidingAndSpritesByLookupCode) {
    Slice* a = NewSliceOfType(slRectangle, menu_, -5);
    Slice* holder = NewSliceOfType(slContainer, menu_, -5);
    Slice* b = NewSliceOfType(slSprite, holder, -5);
    Slice* other = NewSliceOfType(slSprite, holder, -6);
    ChangeSpriteSlice(b, 0, 0, -1, 0, YES, NO, YES);
    // A copy of the data, not a pointer to it, so it still holds the old values after the calls
    // below.
    const SPRITESLICEDATA before = *other->SpriteData();
    HIDE_SLICES_BY_LOOKUP_CODE(menu_, -5, true);
    EXPECT_EQ(a->Visible, NO);
    EXPECT_EQ(holder->Visible, NO);
    EXPECT_EQ(b->Visible, NO);
    // Hiding sets the flag on the matching slices alone: this one is inside a hidden parent, but
    // its own Visible is unchanged.
    EXPECT_EQ(other->Visible, YES);
    HIDE_SLICES_BY_LOOKUP_CODE(holder, -5, false);
    EXPECT_EQ(a->Visible, NO) << "outside the subtree";
    EXPECT_EQ(b->Visible, YES);

    // The rectangle and the container share the code -5 but have no sprite data; only the sprite
    // among the matches is changed.
    SET_SPRITES_BY_LOOKUP_CODE(menu_, -5, 4, 0, -1);
    EXPECT_EQ(b->SpriteData()->SpriteType, 4);
    EXPECT_EQ(b->SpriteData()->FlipHoriz, YES) << "flips kept";
    EXPECT_EQ(other->SpriteData()->SpriteType, before.SpriteType);
    take_reports();  // the fixture game has no sprites to load
    HIDE_SLICES_BY_LOOKUP_CODE(nullptr, -5, true);
    SET_SPRITES_BY_LOOKUP_CODE(nullptr, -5, 0, 0, 0);
    EXPECT_EQ(FIND_PLANK_SCROLL(nullptr), nullptr);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"hide_slices_by_lookup_code: null slice ptr",
                                                       "set_sprites_by_lookup_code: null slice ptr",
                                                       "find_plank_scroll: null slice ptr"}));
}

// ---- Plank files ----------------------------------------------------------------------

TEST_F(PlankMenu, PlankFiles) {
    qeltest::TempDir dir;
    const std::string missing = dir.file("nowhere.slice");
    EXPECT_EQ(LOAD_PLANK_FROM_FILE(missing), nullptr);

    const std::string without = dir.file("without.slice");
    qeltest::write_reload(without, slice_node("Container").add(ReloadNode("children").add(
                                       slice_node("Rectangle", -3))));
    // The file itself loads, but without a slice marked as plank holder there is nothing to
    // return, and the message differs from the one for a missing file.
    EXPECT_EQ(LOAD_PLANK_FROM_FILE(without), nullptr);
    const std::vector<std::string> shown = take("DEBUG");
    EXPECT_EQ(shown, (std::vector<std::string>{
                         "load_plank_from_file: unable to open file \"" + missing + "\"",
                         "load_plank_from_file: could not find plank holder"}));

    const std::string with = dir.file("with.slice");
    ReloadNode holder = slice_node("Container", SL_PLANK_HOLDER);
    holder.add(ReloadNode("w").integer(80));
    holder.add(ReloadNode("children").add(
        slice_node("Text").add(ReloadNode("s").text("${NAME}"))));
    qeltest::write_reload(with, slice_node("Container").add(ReloadNode("children").add(
                                    slice_node("Rectangle")).add(holder)));
    Slice* pl = LOAD_PLANK_FROM_FILE(with);
    ASSERT_NE(pl, nullptr);
    // The plank is cut loose from the rest of the file's tree, so it has no parent and the caller
    // must delete it. Its Rectangle sibling does not come along.
    EXPECT_EQ(pl->Parent, nullptr);
    EXPECT_EQ(pl->Lookup, SL_PLANK_HOLDER);
    EXPECT_EQ(pl->Width, 80);
    ASSERT_EQ(pl->NumChildren, 1);
    // Loading leaves insert codes as they are; filling them is a separate step.
    EXPECT_EQ(pl->FirstChild->TextData()->S, "${NAME}");
    DeleteSlice(pl);
    expect_quiet();
}

TEST_F(PlankMenu, NullMenusAreLogged) {
    // The vector starts with one entry to show that a null menu returns before the old contents
    // are cleared, unlike a search that merely finds nothing.
    std::vector<Slice*> planks{menu_};
    FIND_ALL_PLANKS(ps, nullptr, planks);
    EXPECT_EQ(planks.size(), 1u) << "left untouched";
    EXPECT_FALSE(DEFAULT_IS_PLANK(nullptr));
    // This state does have a menu, but one without planks, so there is neither a cursor nor a
    // plank to put it on.
    PLANK_MENU_SCROLL_PAGE(ps, 1);
    PLANKSTATE none;
    UPDATE_PLANK_SCROLLING(none);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{
                                 "find_all_planks: null m ptr", "default_is_plank: null slice ptr",
                                 "plank_menu_scroll_page: No cursor, and can't find one",
                                 "update_plank_scrolling: null m slice ptr"}));
}

}  // namespace
