// The Grid slice: cells and supports, clipped drawing, the cell lines (painted
// by hand from the cell rules, and against the every-cell walk the rules
// describe), the constructor and the change operation.
#include "slices/gridslice.h"

#include <cstdint>
#include <string>

#include "graphics/primitives.h"
#include "container_slices_testing.h"

namespace {

using slicetest::coloured;
using slicetest::Painting;
using slicetest::SliceTest;

// Tests how a grid places, clips and outlines its cells, and how its settings change. Most tests
// build a grid, draw it and compare the page with a Painting worked out from the cell rules: a
// cell is the grid's size divided by its columns and rows in whole pixels, and child i goes to
// column i % columns, row i / columns. The line drawing is also checked against a plain walk over
// every cell. three_by_two() supplies the padded grid for the placement and clipping tests, and
// the base fixture restores the UI colours that tests change.
class GridSlice : public slicetest::ContainerSliceTest {
  protected:
    // A 100 x 50 grid of 3 columns and 2 rows at (10, 20), padded 2, 3, 1, 4
    // (left, top, right, bottom): cells 33 x 25, supports 30 x 18.
    Slice* three_by_two() {
        Slice* grid = NewSliceOfType(slGrid, root(), 0);
        grid->X = 10;
        grid->Y = 20;
        grid->Width = 100;
        grid->Height = 50;
        grid->PaddingLeft = 2;
        grid->PaddingTop = 3;
        grid->PaddingRight = 1;
        grid->PaddingBottom = 4;
        // Rows come before columns in this call, and a show of -2 leaves that setting alone. The
        // width of 100 gives cells of 33, so one pixel column at the right belongs to no cell.
        ChangeGridSlice(grid, 2, 3, -2);
        return grid;
    }
};

TEST_F(GridSlice, ChildrenTakeCellsRowByRowBeyondTheRows) {
    Slice* grid = three_by_two();
    // Eight children for six cells, so children 6 and 7 fall into a third row that the grid
    // doesn't have.
    for (int i = 0; i < 8; i++) SliceTest::child(grid, 0, 0, 1, 1)->Fill = YES;
    RefreshSliceTreeScreenPos(grid);
    Slice* ch4 = SliceChildByIndex(grid, 4);
    EXPECT_EQ(ch4->ScreenPos(), XYPAIR(10 + 33 + 2, 20 + 25 + 3)) << "column 1, row 1";
    EXPECT_EQ(ch4->Size(), XYPAIR(33 - 2 - 1, 25 - 3 - 4)) << "the cell less the padding";
    EXPECT_EQ(SliceChildByIndex(grid, 7)->ScreenPos(), XYPAIR(10 + 33 + 2, 20 + 50 + 3))
        << "child 7 lies in row 2, below the grid";

    // A hidden child keeps its cell; refreshing with visible-only leaves it be.
    Slice* ch2 = SliceChildByIndex(grid, 2);
    ch2->Visible = NO;
    // A position that no layout would give, so any refresh of the hidden child would show.
    ch2->ScreenX = -555;
    GridChildRefresh(grid, ch2, 2, true);
    EXPECT_EQ(ch2->ScreenX, -555);
    // With index -1 the refresh has to find the child's place itself: child 3 belongs in column 0
    // of row 1, at (12, 48).
    GridChildRefresh(grid, SliceChildByIndex(grid, 3), -1, true);
    EXPECT_EQ(SliceChildByIndex(grid, 3)->ScreenPos(), XYPAIR(10 + 2, 20 + 25 + 3));
    expect_quiet();
}

TEST_F(GridSlice, ClippingDrawsEachChildInsideItsOwnCellAndNoneBeyondTheCells) {
    for (const bool clip : {false, true}) {
        SCOPED_TRACE(clip ? "Clip YES" : "Clip NO");
        FRAME_CLEAR(page_frame(), 0);
        Slice* grid = three_by_two();
        grid->Clip = clip ? YES : NO;
        // Children larger than their cells, so the clip shows.
        for (int i = 0; i < 8; i++) coloured(SliceTest::child(grid, 0, 0, 40, 30), 100 + i);
        DrawSlice(grid, page());
        Painting want;
        for (int i = 0; i < 8; i++) {
            // Child 5, for example, is in column 2, row 1, and so starts at 10 + 66 + 2 = 78
            // across and 20 + 25 + 3 = 48 down. Unclipped children are 40 wide in cells of 33 and
            // overlap, so they must be painted in the same order as the grid draws them. When
            // clipping, children 6 and 7 have no cell and aren't drawn.
            const int x = 10 + 33 * (i % 3) + 2, y = 20 + 25 * (i / 3) + 3;
            if (!clip)
                want.rect(x, y, 40, 30, 100 + i);
            else if (i < 6)
                want.rect(x, y, 33 - 2 - 1, 25 - 3 - 4, 100 + i);
        }
        slicetest::expect_page(page_frame(), want, "grid children");
    }
    expect_quiet();
}

TEST_F(GridSlice, NewGridIsOneByOneAndKeepsOnlyShowFromItsRecord) {
    // The record's fields are show, rows, columns; the 4 x 4 asked for here is dropped.
    Slice* made = NewGridSlice(root(), GRIDSLICEDATA{YES, 4, 4});
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->SliceType, slGrid);
    EXPECT_EQ(made->GridData()->Rows, 1);
    EXPECT_EQ(made->GridData()->Cols, 1);
    EXPECT_EQ(made->GridData()->Show, YES);

    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    EXPECT_EQ(GetGridSliceData(grid)->Show, NO);
    EXPECT_EQ(grid->Protect, NO);
    grid->Width = 50;
    grid->Height = 40;
    grid->PaddingLeft = 5;
    Slice* only = SliceTest::child(grid, 0, 0, 1, 1);
    only->Fill = YES;
    RefreshSliceTreeScreenPos(grid);
    EXPECT_EQ(only->Size(), XYPAIR(45, 40)) << "one cell the size of the grid less its padding";

    Slice* clone = CloneSliceTree(made, true, false);
    EXPECT_EQ(clone->GridData()->Show, YES);
    // Changes the size after the first clone was made, so that the second clone shows whether rows
    // and columns are copied as well.
    ChangeGridSlice(made, 3, 2, -2);
    DeleteSlice(clone);
    clone = CloneSliceTree(made, true, false);
    EXPECT_EQ(clone->GridData()->Rows, 3);
    EXPECT_EQ(clone->GridData()->Cols, 2);
    DeleteSlice(clone);
    expect_quiet();
}

TEST_F(GridSlice, ChangeKeepsWhatItIsToldToKeepAndRefusesOtherTypes) {
    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    ChangeGridSlice(grid, 4, 5, 7);
    struct Case {
        int32_t rows, cols, show;
        GRIDSLICEDATA want;
    };
    // The cases run on one grid and build on each other. Rows or columns below 1 keep the old
    // value, as does a show below -1, while -1 itself is stored. After {2, 0, -1} the grid has 2
    // rows and still 5 columns; {0, 9, 0} then keeps the 2 rows and sets 9 columns.
    const Case cases[] = {
        {0, 0, -2, {7, 4, 5}}, {-3, -1, -9, {7, 4, 5}}, {2, 0, -1, {-1, 2, 5}},
        {0, 9, 0, {0, 2, 9}},  {1, 1, 1, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        ChangeGridSlice(grid, c.rows, c.cols, c.show);
        const GRIDSLICEDATA& got = *grid->GridData();
        EXPECT_EQ(got.Rows, c.want.Rows) << c.rows << " " << c.cols << " " << c.show;
        EXPECT_EQ(got.Cols, c.want.Cols) << c.rows << " " << c.cols << " " << c.show;
        EXPECT_EQ(got.Show, c.want.Show) << c.rows << " " << c.cols << " " << c.show;
    }
    expect_quiet();

    Slice* box = NewSliceOfType(slContainer, root(), 0);
    ChangeGridSlice(box, 3, 3, 1);
    const auto reports = take_reports();
    ASSERT_EQ(reports.size(), 1u);
    // The message holds the slice's address in decimal, so the expected text has to be built at
    // run time.
    EXPECT_EQ(reports[0].msg, "Attempt to use Container slice " +
                                  std::to_string(reinterpret_cast<uintptr_t>(box)) + " as a grid");
    EXPECT_EQ(reports[0].level, 5);
    EXPECT_EQ(box->SliceData, nullptr);

    // A null slice is only logged for debugging, unlike a slice of the wrong type, which gives a
    // level 5 report.
    ChangeGridSlice(nullptr, 1, 1, 1);
    EXPECT_EQ(GetGridSliceData(nullptr), nullptr);
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{"ChangeGridSlice null ptr", "GetGridSliceData null ptr"}));
}

TEST_F(GridSlice, ShownLinesAreTheOutlineAndEachCellsTopAndLeftInUiColour13) {
    UILOOK[13] = 77;
    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    grid->X = 30;
    grid->Y = 40;
    grid->Width = 40;
    grid->Height = 20;
    ChangeGridSlice(grid, 2, 2, 1);
    DrawSlice(grid, page());
    Painting want;
    // Cells are 20 x 10, so the lines of the first row and column coincide with the outline,
    // leaving just the two middle lines to add.
    want.outline(30, 40, 40, 20, 77);
    want.rect(30, 40 + 10, 40, 1, 77);  // the middle row line
    want.rect(30 + 20, 40, 1, 20, 77);  // the middle column line
    slicetest::expect_page(page_frame(), want, "2 x 2 lines");

    FRAME_CLEAR(page_frame(), 0);
    // Zeros keep the 2 x 2 size, so it is Show alone that removes the lines.
    ChangeGridSlice(grid, 0, 0, 0);
    DrawSlice(grid, page());
    slicetest::expect_page(page_frame(), Painting{}, "Show 0 draws nothing");
    expect_quiet();
}

TEST_F(GridSlice, HugeGridsDrawOnlyWhatReachesThePage) {
    UILOOK[13] = 9;
    // 100000 x 100000 cells of 0 x 0 pixels: only the outline shows. Walking
    // every cell would take hours.
    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    grid->Width = 320;
    grid->Height = 200;
    // In whole pixels, 320 / 100000 and 200 / 100000 are both 0, so the cells have no size and
    // dividing by it to find the visible ones must be avoided.
    ChangeGridSlice(grid, 100000, 100000, YES);
    DrawSlice(grid, page());
    Painting outline_only;
    outline_only.outline(0, 0, 320, 200, 9);
    slicetest::expect_page(page_frame(), outline_only, "cells of 0 x 0");

    // Cells of one pixel: every pixel of the page is the top of some cell.
    grid->X = -50;
    // The page's top left pixel is now in column 50, row 30, and the page is covered without
    // either edge of the grid being reached.
    grid->Y = -30;
    grid->Width = 100000;
    grid->Height = 100000;
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(grid, page());
    Painting full;
    full.rect(0, 0, 320, 200, 9);
    slicetest::expect_page(page_frame(), full, "cells of 1 x 1");
    expect_quiet();
}

// The lines as the rules walk them: the outline, then every cell's top and
// left line, drawn with the landed primitives under the same clip.
void every_cell_walk(Frame* fr, int32_t x, int32_t y, int32_t w, int32_t h, int32_t rows,
                     int32_t cols, int32_t col) {
    DRAWBOX(fr, x, y, w, h, col, 1);
    // Whole-number division leaves a remainder at the far edge and rounds towards zero for
    // negative sizes: -90 / 3 is -30 and -70 / 4 is -17.
    const int32_t cw = w / cols, ch = h / rows;
    for (int32_t r = 0; r < rows; r++)
        for (int32_t c = 0; c < cols; c++) {
            RECTANGLE(fr, x + cw * c, y + ch * r, cw, 1, col);
            RECTANGLE(fr, x + cw * c, y + ch * r, 1, ch, col);
        }
}

TEST_F(GridSlice, VisitingOnlyReachableCellsGivesTheSamePixelsAsEveryCell) {
    UILOOK[13] = 200;
    struct Case {
        int32_t x, y, w, h, rows, cols;
        bool clipping_parent;  // under a clipping container at (40, 30), 100 x 80
    };
    // Covers grids that start off the page, negative sizes, and cells with one side of 0: 300 /
    // 500 makes rows 0 high and 50 / 200 makes columns 0 wide.
    const Case cases[] = {
        {5, 7, 100, 60, 7, 9, false},         {-13, -9, 350, 230, 13, 11, false},
        {200, 150, -90, -70, 4, 3, false},    {10, 10, 300, 180, 45, 60, true},
        {3, 3, 3, 300, 500, 2, false},        {20, 20, 50, 50, 3, 200, false},
        {-400, -300, 900, 700, 31, 17, true},
    };
    for (const Case& c : cases) {
        const std::string what = std::to_string(c.x) + "," + std::to_string(c.y) + " " +
                                 std::to_string(c.w) + "x" + std::to_string(c.h) + " " +
                                 std::to_string(c.rows) + "x" + std::to_string(c.cols);
        Slice* parent = root();
        if (c.clipping_parent) {
            parent->X = 40;
            parent->Y = 30;
            parent->Width = 100;
            parent->Height = 80;
            parent->Clip = YES;
        }
        Slice* grid = NewSliceOfType(slGrid, parent, 0);
        // A child's position is relative to its parent, so 10 under the parent at 40 becomes -30,
        // and c.x stays a page coordinate.
        grid->X = c.x - parent->X;
        grid->Y = c.y - parent->Y;
        grid->Width = c.w;
        grid->Height = c.h;
        ChangeGridSlice(grid, c.rows, c.cols, YES);
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(parent, page());
        const Painting drawn = slicetest::snapshot(page_frame());

        FRAME_CLEAR(page_frame(), 0);
        SETCLIP(0, 0, 319, 199, page_frame());
        // Clip edges are inclusive: the parent covers 40 to 40 + 100 - 1 = 139 across and 30 to
        // 109 down.
        if (c.clipping_parent) SHRINKCLIP(40, 30, 139, 109, page_frame());
        every_cell_walk(page_frame(), c.x, c.y, c.w, c.h, c.rows, c.cols, 200);
        // Opens the clip to the whole page again, so that the narrow one doesn't carry over into
        // the next case.
        SETCLIP(0, 0, 319, 199, page_frame());
        // The page now holds the walk and the painting holds the grid's drawing, so in a failure
        // message the value after "want" is what the grid drew.
        slicetest::expect_page(page_frame(), drawn, what);
    }
    expect_quiet();
}

}  // namespace
