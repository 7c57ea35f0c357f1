// Scroll, Select and Panel slices: scrollbars painted by hand from the bar
// rules, scrolling, showing one child, and the two panel parts.
#include "slices/scrollslices.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "container_slices_testing.h"

namespace {

using slicetest::coloured;
using slicetest::Painting;
using slicetest::SliceTest;

// Gives the address in decimal, the form in which the error reports name a slice.
std::string address(const Slice* sl) {
    return std::to_string(reinterpret_cast<uintptr_t>(sl));
}

// Fixture shared by the Scroll, Select and Panel tests; the two aliases further down give the same
// class other suite names. The Scroll tests build a slice, draw it, and compare the page with
// rectangles worked out by hand from the bar rules, while the others mostly check stored data,
// visibility and child rectangles.
class ScrollSlice : public slicetest::ContainerSliceTest {
  protected:
    // At (10, 10), 100 x 50, in box style 3 (edge 61, background 62), with one
    // 80 x 204 child spanning y 10 to 214.
    Slice* window(Slice*& content) {
        // The two colours differ from each other and from the child's 90, so the page tells thumb,
        // track and content apart.
        BOXLOOK[3].EDGECOL = 61;
        BOXLOOK[3].BGCOL = 62;
        Slice* scroll = NewSliceOfType(slScroll, root(), 0);
        scroll->X = scroll->Y = 10;
        scroll->Width = 100;
        scroll->Height = 50;
        // The -1 keeps the check depth as it was, so only the style changes.
        ChangeScrollSlice(scroll, 3, -1);
        // The child is 80 wide in a window of 100, so it overflows downwards only and no
        // horizontal bar appears in these tests.
        content = coloured(SliceTest::child(scroll, 0, 0, 80, 204), 90);
        return scroll;
    }
};

TEST_F(ScrollSlice, NewScrollClipsWithStyle0AndDrawsNoBarForContentInside) {
    Slice* scroll = NewSliceOfType(slScroll, root(), 0);
    EXPECT_EQ(scroll->Clip, YES);
    EXPECT_EQ(GetScrollSliceData(scroll)->Style, 0);
    EXPECT_EQ(GetScrollSliceData(scroll)->Check_Depth, 0);
    scroll->Width = 100;
    scroll->Height = 50;
    // Style 0 gets a visible colour, so a bar or a box drawn by mistake would show up on the page.
    BOXLOOK[0].BGCOL = BOXLOOK[0].EDGECOL = 33;
    coloured(SliceTest::child(scroll, 10, 10, 20, 20), 7);
    DrawSlice(scroll, page());
    Painting want;
    want.rect(10, 10, 20, 20, 7);
    slicetest::expect_page(page_frame(), want, "content inside");
    expect_quiet();
}

TEST_F(ScrollSlice, VerticalBarFollowsTheContent) {
    Slice* content = nullptr;
    Slice* scroll = window(content);
    DrawSlice(scroll, page());
    // Total 204, off 0: the thumb at y 10, 50 / 204 x 51 = 12.5 long, rounded to 12.
    Painting want;
    // Clipping cuts the 204 high child to the window's 50. The bar itself lies outside the clipped
    // area, 4 wide from the right edge at 10 + 100 = 110.
    want.rect(10, 10, 80, 50, 90);
    want.rect(110, 10, 4, 50, 62);
    want.rect(110, 10, 4, 12, 61);
    slicetest::expect_page(page_frame(), want, "at the top");

    // Scrolling changes the children's own Y, not an offset kept in the scroll slice. The bar is
    // worked out from where the children then lie.
    ScrollAllChildren(scroll, 0, -100);
    EXPECT_EQ(content->Y, -100);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(scroll, page());
    // The child spans -90 to 114: off 100, the thumb at 10 + 50 / 204 x 100 = 34.51.
    Painting moved;
    moved.rect(10, 10, 80, 50, 90);
    moved.rect(110, 10, 4, 50, 62);
    // The start 34.51 is rounded to 35. The length stays 12, because the total is still 204.
    moved.rect(110, 35, 4, 12, 61);
    slicetest::expect_page(page_frame(), moved, "moved up 100");
    expect_quiet();
}

TEST_F(ScrollSlice, HorizontalBarLiesUnderTheSliceAndDepthLimitsTheContent) {
    BOXLOOK[0].EDGECOL = 21;
    BOXLOOK[0].BGCOL = 22;
    Slice* scroll = NewSliceOfType(slScroll, root(), 0);
    scroll->X = 20;
    scroll->Y = 30;
    scroll->Width = 100;
    scroll->Height = 40;
    // Exactly as large as the window, so this child alone needs no bar.
    Slice* box = SliceTest::child(scroll, 0, 0, 100, 40);
    Slice* wide = SliceTest::child(box, -100, 0, 300, 10);  // grandchild from x -80 to 220
    DrawSlice(scroll, page());
    // Total 300, off 100: the thumb at 20 + 100 / 300 x 100 = 53.33, 100 / 300 x 101 = 33.67 long.
    Painting want;
    // The bar hangs below the slice, from y 30 + 40 = 70. The children are uncoloured containers,
    // so nothing else is painted.
    want.rect(20, 70, 100, 4, 22);
    want.rect(53, 70, 34, 4, 21);
    slicetest::expect_page(page_frame(), want, "horizontal bar");

    // At depth 1 only the box counts, and its 100 x 40 fits, so the bar goes. The depth of 0 used
    // before sets no limit.
    ChangeScrollSlice(scroll, -1, 1);
    EXPECT_EQ(GetScrollSliceData(scroll)->Check_Depth, 1);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(scroll, page());
    slicetest::expect_page(page_frame(), Painting{}, "grandchildren do not count at depth 1");

    wide->Visible = NO;
    XYPAIR min, max;
    // Depth 0 would reach the wide grandchild, so only its hidden state keeps it out. What remains
    // is the box, from (20, 30) to (120, 70).
    CalcSliceContentsSize(scroll, min, max, 0);
    EXPECT_EQ(min, XYPAIR(20, 30)) << "hidden slices never count";
    EXPECT_EQ(max, XYPAIR(120, 70));
    expect_quiet();
}

TEST_F(ScrollSlice, AStyleBeyondTheTableDrawsInTheLastStyle) {
    Slice* content = nullptr;
    Slice* scroll = window(content);
    BOXLOOK[14].EDGECOL = 141;
    BOXLOOK[14].BGCOL = 142;
    // The table's last entry is 14. A larger style is held to it when the bar is drawn, not when
    // it is stored.
    ChangeScrollSlice(scroll, 20, -1);
    EXPECT_EQ(GetScrollSliceData(scroll)->Style, 20) << "the stored value is kept";
    DrawSlice(scroll, page());
    Painting want;
    want.rect(10, 10, 80, 50, 90);
    want.rect(110, 10, 4, 50, 142);
    want.rect(110, 10, 4, 12, 141);
    slicetest::expect_page(page_frame(), want, "style 20");
    expect_quiet();
}

TEST_F(ScrollSlice, ScrollToChildMovesJustFarEnough) {
    Slice* scroll = NewSliceOfType(slScroll, root(), 0);
    // With the window away from the origin, a mix-up of screen positions and child offsets would
    // give wrong numbers.
    scroll->X = scroll->Y = 10;
    scroll->Width = 100;
    scroll->Height = 50;
    Slice* top = SliceTest::child(scroll, 0, 0, 10, 10);
    Slice* below = SliceTest::child(scroll, 5, 60, 10, 10);  // bottom at 80, 20 below the window
    Slice* grandchild = SliceTest::child(below, 0, 0, 4, 4);
    // The window ends at y 60 and the child at 80, so everything moves up by 20: 0 becomes -20 and
    // 60 becomes 40.
    ScrollToChild(scroll, below);
    EXPECT_EQ(top->Y, -20);
    EXPECT_EQ(below->Y, 40);
    EXPECT_EQ(grandchild->Y, 0) << "only the children move";
    // A deeper descendant is a valid target too. This one spans y 50 to 54 on screen, inside the
    // window, so nothing moves.
    ScrollToChild(scroll, grandchild);
    EXPECT_EQ(below->Y, 40) << "already in view";

    Slice* tall = SliceTest::child(scroll, 0, 100, 10, 200);
    // At 200 high it can't fit into 50, so its top is lined up with the window's. That is a move
    // of -100, which takes the first child from -20 to -120.
    ScrollToChild(scroll, tall);
    EXPECT_EQ(tall->Y, 0) << "a descendant taller than the window meets its top";
    EXPECT_EQ(top->Y, -120);
    Slice* left = SliceTest::child(scroll, -30, 0, 10, 10);
    // The child sticks out 30 to the left, so all children move 30 right and the second goes from
    // 5 to 35.
    ScrollToChild(scroll, left);
    EXPECT_EQ(left->X, 0);
    EXPECT_EQ(below->X, 35);
    expect_quiet();

    Slice* stranger = NewSliceOfType(slContainer, root(), 0);
    ScrollToChild(scroll, stranger);
    // A scroll slice does not count as its own descendant, so this is refused like the stranger
    // and nothing moves.
    ScrollToChild(scroll, scroll);
    EXPECT_EQ(take("REPORTERR"),
              (std::vector<std::string>{
                  "ScrollToChild: can't scroll to a slice that's not a descendant",
                  "ScrollToChild: can't scroll to a slice that's not a descendant"}));
    EXPECT_EQ(top->Y, -120);
    ScrollToChild(nullptr, top);
    ScrollToChild(scroll, nullptr);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"ScrollToChild: null scroll slice ptr",
                                                       "ScrollToChild: null child slice ptr"}));
}

TEST_F(ScrollSlice, ScrollAllChildrenSkipsFilledAxesAndRefusesGrids) {
    Slice* box = root();
    Slice* plain = SliceTest::child(box, 1, 2, 5, 5);
    Slice* full = SliceTest::child(box, 1, 2, 5, 5);
    // FillMode is left at its default, which fills both axes, so this child moves on neither. The
    // next two fill one axis each and move only along the other.
    full->Fill = YES;
    Slice* horiz = SliceTest::child(box, 1, 2, 5, 5);
    horiz->Fill = YES;
    horiz->FillMode = SLICEFILLHORIZ;
    Slice* vert = SliceTest::child(box, 1, 2, 5, 5);
    vert->Fill = YES;
    vert->FillMode = SLICEFILLVERT;
    ScrollAllChildren(box, 10, 20);
    EXPECT_EQ(plain->Pos(), XYPAIR(11, 22));
    EXPECT_EQ(full->Pos(), XYPAIR(1, 2));
    EXPECT_EQ(horiz->Pos(), XYPAIR(1, 22));
    EXPECT_EQ(vert->Pos(), XYPAIR(11, 2));
    // One more than the largest value has to wrap to the smallest instead of being held at the
    // limit.
    plain->X = INT32_MAX;
    ScrollAllChildren(box, 1, 0);
    EXPECT_EQ(plain->X, INT32_MIN) << "wraps";
    expect_quiet();

    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    Slice* cell = SliceTest::child(grid, 3, 3, 1, 1);
    ScrollAllChildren(grid, 5, 5);
    EXPECT_EQ(cell->Pos(), XYPAIR(3, 3));
    // take_reports() also gives the level, which is checked here along with the text.
    const auto reports = take_reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].msg, "ScrollAllChildren: can't scroll a Grid slice");
    EXPECT_EQ(reports[0].level, 5);
}

TEST_F(ScrollSlice, ChangeScrollKeepsNegativesAndRefusesOtherTypes) {
    Slice* scroll = NewSliceOfType(slScroll, root(), 0);
    ChangeScrollSlice(scroll, 4, 2);
    // Any negative value means keep, not only -1.
    ChangeScrollSlice(scroll, -1, -5);
    EXPECT_EQ(GetScrollSliceData(scroll)->Style, 4);
    EXPECT_EQ(GetScrollSliceData(scroll)->Check_Depth, 2);
    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    ChangeScrollSlice(grid, 1, 1);
    EXPECT_EQ(take("REPORTERR"), std::vector<std::string>{"Attempt to use Grid slice " +
                                                          address(grid) + " as a scroll"});
    ChangeScrollSlice(nullptr);
    // This getter reports a null slice as well as returning null, which is why two messages are
    // expected below.
    EXPECT_EQ(GetScrollSliceData(nullptr), nullptr);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"ChangeScrollSlice null ptr",
                                                       "GetScrollSliceData null ptr"}));
}

using SelectSlice = ScrollSlice;

TEST_F(SelectSlice, OnlyTheChosenChildShows) {
    Slice* sel = NewSliceOfType(slSelect, root(), 0);
    EXPECT_EQ(GetSelectSliceData(sel)->Override, -1);
    // In this call -2 means keep for both values, because -1 is a real setting: as an override it
    // means that none is in force.
    ChangeSelectSlice(sel, 1, -2);
    std::vector<Slice*> kids;
    for (int i = 0; i < 3; i++)
        kids.push_back(coloured(SliceTest::child(sel, 0, 0, 10, 10), 40 + i));
    // The children lie on top of each other, so pixel (5, 5) tells which one was drawn. The flags
    // are read after the draw because drawing is what sets them; without the clear, a hidden
    // child's old colour would remain.
    auto shown = [&] {
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sel, page());
        std::vector<int32_t> vis;
        for (Slice* k : kids) vis.push_back(k->Visible);
        return std::make_pair(vis, pixel(5, 5));
    };
    EXPECT_EQ(shown(), std::make_pair(std::vector<int32_t>{NO, YES, NO}, 41));
    // An override wins over the index without changing it, so setting it back to -1 below shows
    // child 1 again.
    ChangeSelectSlice(sel, -2, 2);
    EXPECT_EQ(shown(), std::make_pair(std::vector<int32_t>{NO, NO, YES}, 42));
    ChangeSelectSlice(sel, -2, -1);
    EXPECT_EQ(shown(), std::make_pair(std::vector<int32_t>{NO, YES, NO}, 41));
    ChangeSelectSlice(sel, 7, -2);
    EXPECT_EQ(shown(), std::make_pair(std::vector<int32_t>{NO, NO, NO}, 0))
        << "an index no child has hides them all";

    // The index is still 7, so the refresh has to undo this flag set by hand.
    kids[0]->Visible = YES;
    RefreshSliceTreeScreenPos(sel);
    EXPECT_EQ(kids[0]->Visible, NO) << "the select slice owns the flags";

    // Index and override differ here, so the clone shows which of the two was copied.
    ChangeSelectSlice(sel, 0, 2);
    Slice* clone = CloneSliceTree(sel, true, false);
    EXPECT_EQ(GetSelectSliceData(clone)->Index, 0);
    EXPECT_EQ(GetSelectSliceData(clone)->Override, -1) << "the override is not copied";
    DeleteSlice(clone);
    expect_quiet();
}

TEST_F(SelectSlice, NextWrapsOrStays) {
    Slice* sel = NewSliceOfType(slSelect, root(), 0);
    for (int i = 0; i < 3; i++) SliceTest::child(sel, 0, 0, 1, 1);
    ChangeSelectSlice(sel, 2, 1);
    // From 2, the last of three children, wrapping goes to 0. The override of 1 stays in force all
    // the while.
    SelectSliceNext(sel, true);
    EXPECT_EQ(GetSelectSliceData(sel)->Index, 0);
    EXPECT_EQ(GetSelectSliceData(sel)->Override, 1) << "not touched";
    SelectSliceNext(sel, false);
    EXPECT_EQ(GetSelectSliceData(sel)->Index, 1);
    ChangeSelectSlice(sel, 2, -2);
    // Without wrapping, the index stops at the last child.
    SelectSliceNext(sel, false);
    EXPECT_EQ(GetSelectSliceData(sel)->Index, 2);

    Slice* empty = NewSliceOfType(slSelect, root(), 0);
    // With no children the last index is 0 - 1 = -1, so the index stops there. Wrapping then gives
    // 0.
    SelectSliceNext(empty, false);
    EXPECT_EQ(GetSelectSliceData(empty)->Index, -1);
    SelectSliceNext(empty, true);
    EXPECT_EQ(GetSelectSliceData(empty)->Index, 0);
    // Adding 1 to this index would overflow, so it has to be wrapped without that step.
    ChangeSelectSlice(empty, INT32_MAX, -2);
    SelectSliceNext(empty, true);
    EXPECT_EQ(GetSelectSliceData(empty)->Index, 0) << "no overflow";
    expect_quiet();

    Slice* box = NewSliceOfType(slContainer, root(), 0);
    SelectSliceNext(box, true);
    ChangeSelectSlice(box, 1, 1);
    EXPECT_EQ(take("REPORTERR"),
              (std::vector<std::string>{
                  "Attempt to use Container slice " + address(box) + " as a select",
                  "Attempt to use Container slice " + address(box) + " as a select"}));
    SelectSliceNext(nullptr, true);
    ChangeSelectSlice(nullptr, 1, 1);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{"SelectSliceNext null ptr", "ChangeSelectSlice null ptr"}));
}

using PanelSlice = ScrollSlice;

TEST_F(PanelSlice, ThePrimaryShareAndTheRest) {
    Slice* panel = NewSliceOfType(slPanel, root(), 0);
    EXPECT_EQ(GetPanelSliceData(panel)->Percent, 0.5);
    panel->Width = 200;
    panel->Height = 100;
    // The -2 keeps the direction, which is horizontal by default. The values after it are the
    // primary part, its extra pixels, its fraction and the padding between the parts.
    ChangePanelSlice(panel, -2, 0, 5, 0.25, 10);
    std::vector<Slice*> kids;
    for (int i = 0; i < 3; i++) {
        kids.push_back(coloured(SliceTest::child(panel, 0, 0, 1, 1), 70 + i));
        kids.back()->Fill = YES;
    }
    // A panel has two parts, so this marker has to survive the refresh.
    kids[2]->ScreenX = 777;
    RefreshSliceTreeScreenPos(panel);
    // Inner width 190, primary share floor(0.25 x 190) + 5 = 52.
    EXPECT_EQ(kids[0]->ScreenPos(), XYPAIR(0, 0));
    EXPECT_EQ(kids[0]->Size(), XYPAIR(52, 100));
    EXPECT_EQ(kids[1]->ScreenPos(), XYPAIR(62, 0));
    EXPECT_EQ(kids[1]->Size(), XYPAIR(138, 100));
    EXPECT_EQ(kids[2]->ScreenX, 777) << "the third child is not placed";

    // The arguments left out keep their values. The share of 52 now belongs to the second child,
    // so the first takes 138 and the second starts at 138 + 10 = 148.
    ChangePanelSlice(panel, -2, 1);
    RefreshSliceTreeScreenPos(panel);
    EXPECT_EQ(kids[0]->ScreenPos(), XYPAIR(0, 0));
    EXPECT_EQ(kids[0]->Size(), XYPAIR(138, 100));
    EXPECT_EQ(kids[1]->ScreenPos(), XYPAIR(148, 0));
    EXPECT_EQ(kids[1]->Size(), XYPAIR(52, 100));

    DrawSlice(panel, page());
    Painting want;
    want.rect(0, 0, 138, 100, 70);
    want.rect(148, 0, 52, 100, 71);
    slicetest::expect_page(page_frame(), want, "the third child is not drawn");

    // Vertical, padded: the split runs along y within the padding.
    panel->PaddingTop = 4;
    panel->PaddingLeft = 6;
    panel->PaddingBottom = 6;
    panel->PaddingRight = 2;
    // The inner height is 100 - 4 - 6 = 90, so each part gets 45 and the second starts at 4 + 45 =
    // 49. Across the split both have the inner width, 200 - 6 - 2 = 192.
    ChangePanelSlice(panel, 1, 0, 0, 0.5, 0);
    RefreshSliceTreeScreenPos(panel);
    EXPECT_EQ(kids[0]->ScreenPos(), XYPAIR(6, 4));
    EXPECT_EQ(kids[0]->Size(), XYPAIR(192, 45));
    EXPECT_EQ(kids[1]->ScreenPos(), XYPAIR(6, 49));
    EXPECT_EQ(kids[1]->Size(), XYPAIR(192, 45));
    // The rectangle starts with other values, so the zeros show that an index past the second part
    // is answered with an empty rectangle.
    RECTTYPE r{1, 2, 3, 4};
    CalcPanelSupport(r, panel, 2);
    EXPECT_EQ(r.X, 0);
    EXPECT_EQ(r.WIDE, 0);
    expect_quiet();
}

TEST_F(PanelSlice, ClippingCutsEachChildToItsPart) {
    Slice* panel = NewSliceOfType(slPanel, root(), 0);
    panel->Width = 100;
    panel->Height = 50;
    panel->Clip = YES;
    ChangePanelSlice(panel, -2, -1, -1, 0.3, 4);
    // Neither child fills, so each keeps its own size and only the clipping can cut it.
    coloured(SliceTest::child(panel, 0, 0, 80, 80), 11);
    // It runs from x 32 - 20 = 12 to 112, so it is cut on both sides, to 32 and to 100.
    coloured(SliceTest::child(panel, -20, 0, 100, 80), 12);
    DrawSlice(panel, page());
    // Inner 96: share floor(28.8) = 28; part 1 from x 32, 68 wide.
    Painting want;
    want.rect(0, 0, 28, 50, 11);
    want.rect(32, 0, 68, 50, 12);
    slicetest::expect_page(page_frame(), want, "clipped parts");
    expect_quiet();
}

TEST_F(PanelSlice, ChangeStoresAndKeepsAndBadPercentsStayDefined) {
    Slice* panel = NewSliceOfType(slPanel, root(), 0);
    PANELSLICEDATA* dat = GetPanelSliceData(panel);
    // Any nonzero direction but the keep value is stored as YES, and a primary of 5 becomes 1. A
    // fraction of -0.5 is stored as it is.
    ChangePanelSlice(panel, 3, 5, 7, -0.5, 9);
    EXPECT_EQ(dat->Vertical, YES);
    EXPECT_EQ(dat->Primary, 1);
    EXPECT_EQ(dat->Pixels, 7);
    EXPECT_EQ(dat->Percent, -0.5);
    EXPECT_EQ(dat->Padding, 9);
    // These are the keep values: -2 for the direction, -1 for the whole numbers and exactly -1.0
    // for the fraction.
    ChangePanelSlice(panel, -2, -1, -1, -1.0, -1);
    EXPECT_EQ(dat->Vertical, YES);
    EXPECT_EQ(dat->Primary, 1);
    EXPECT_EQ(dat->Pixels, 7);
    EXPECT_EQ(dat->Percent, -0.5);
    EXPECT_EQ(dat->Padding, 9);
    ChangePanelSlice(panel, 0);
    EXPECT_EQ(dat->Vertical, NO);

    panel->Width = 200;
    panel->Height = 100;
    Slice* a = SliceTest::child(panel, 0, 0, 1, 1);
    Slice* b = SliceTest::child(panel, 0, 0, 1, 1);
    a->Fill = b->Fill = YES;
    ChangePanelSlice(panel, 0, 0, 5, -1.0, 0);
    const double percents[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                               -std::numeric_limits<double>::infinity(), 1e300, -1e300};
    for (const double p : percents) {
        // Written straight into the data, so the value reaches the layout without passing through
        // ChangePanelSlice.
        dat->Percent = p;
        RefreshSliceTreeScreenPos(panel);
        if (std::isnan(p)) {
            EXPECT_EQ(a->Width, 5) << "NaN counts as 0";
            EXPECT_EQ(b->Width, 195);
        } else {
            // The limits have to hold with the 5 extra pixels added as well, so a share at
            // INT32_MAX must not wrap round.
            EXPECT_EQ(a->Width, p > 0 ? INT32_MAX : INT32_MIN) << p << ": the share saturates";
        }
    }
    // Infinity times a width of 0 is NaN, so the product has to be checked and not just the
    // fraction. Only the 5 pixels remain.
    panel->Width = 0;
    dat->Percent = std::numeric_limits<double>::infinity();
    RefreshSliceTreeScreenPos(panel);
    EXPECT_EQ(a->Width, 5) << "infinity times 0 counts as 0";
    expect_quiet();

    Slice* box = NewSliceOfType(slContainer, root(), 0);
    ChangePanelSlice(box, 1);
    EXPECT_EQ(take("REPORTERR"), std::vector<std::string>{"Attempt to use Container slice " +
                                                          address(box) + " as a panel"});
    // A null panel leaves the caller's rectangle as it was, unlike an index with no part, which
    // clears it.
    RECTTYPE untouched{1, 2, 3, 4};
    ChangePanelSlice(nullptr);
    CalcPanelSupport(untouched, nullptr, 0);
    EXPECT_EQ(untouched.X, 1);
    EXPECT_EQ(untouched.HIGH, 4);
    EXPECT_EQ(GetPanelSliceData(nullptr), nullptr);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{"ChangePanelSlice null ptr", "CalcPanelArea null par ptr",
                                        "GetPanelSliceData null ptr"}));
}

}  // namespace
