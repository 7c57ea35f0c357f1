// The Layout slice's flow: the worked example of the rules as one table, then
// hidden, filling, oversized and breadth cases and the directions.
#include "slices/layoutslice.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "container_slices_testing.h"

namespace {

using slicetest::SliceTest;

// Fixture for the flow tests: example() builds one known layout, a test changes its
// LayoutSliceData or its children, a refresh or a draw runs the flow, and positions() reads back
// where the children landed. The layout lies at screen (0, 0), so the expected numbers are also
// offsets within it.
class LayoutSlice : public slicetest::ContainerSliceTest {
  protected:
    // A layout 100 x 60 at screen (0, 0), rows right and down, paddings 2 and
    // 3, with children of 30x10, 40x20, 50x15 and 10x10.
    Slice* example(std::vector<Slice*>& kids) {
        Slice* lay = NewSliceOfType(slLayout, root(), 0);
        lay->Width = 100;
        lay->Height = 60;
        LayoutSliceData* dat = GetLayoutSliceData(lay);
        dat->Primary_Padding = 2;
        dat->Secondary_Padding = 3;
        const XYPAIR sizes[] = {{30, 10}, {40, 20}, {50, 15}, {10, 10}};
        // Clearing first lets a caller pass a used vector. The children are pushed in the order
        // they flow, so kids[i] is child i + 1 of the layout.
        kids.clear();
        for (const XYPAIR& s : sizes) kids.push_back(SliceTest::child(lay, 0, 0, s.W, s.H));
        return lay;
    }
    // Reads the stored screen positions and refreshes nothing, so a caller has to refresh or draw
    // the layout first.
    static std::vector<XYPAIR> positions(const std::vector<Slice*>& kids) {
        std::vector<XYPAIR> out;
        for (Slice* k : kids) out.push_back(k->ScreenPos());
        return out;
    }
};

TEST_F(LayoutSlice, TheWorkedExample) {
    struct Case {
        const char* name;
        std::function<void(LayoutSliceData&)> set;
        std::vector<XYPAIR> want;
    };
    // By default 30 + 2 + 40 = 72 fits in 100 but 50 more does not, so row 2 starts at y 20 + 3 =
    // 23. Cell alignment middle puts the first child at (20 - 10) / 2 = 5, and row alignment
    // middle puts row 1 at (100 - 72) / 2 = 14. Justified adds the spare 28 to the gap, 32 + 28 =
    // 60, and the last row takes over that gap of 30: 50 + 30 = 80.
    const Case cases[] = {
        {"default", [](LayoutSliceData&) {}, {{0, 0}, {32, 0}, {0, 23}, {52, 23}}},
        {"cell alignment middle",
         [](LayoutSliceData& d) { d.Cell_Alignment = ALIGNMIDDLE; },
         {{0, 5}, {32, 0}, {0, 23}, {52, 25}}},
        {"row alignment middle",
         [](LayoutSliceData& d) { d.Row_Alignment = ALIGNMIDDLE; },
         {{14, 0}, {46, 0}, {19, 23}, {71, 23}}},
        {"justified",
         [](LayoutSliceData& d) { d.Justified = YES; },
         {{0, 0}, {60, 0}, {0, 23}, {80, 23}}},
        {"justified with the last row",
         [](LayoutSliceData& d) {
             // Spread by itself, the last row has 100 - 62 = 38 to spare, so its second child
             // moves from 52 to 90 and ends at the far edge.
             d.Justified = YES;
             d.Last_Row_Justified = YES;
         },
         {{0, 0}, {60, 0}, {0, 23}, {90, 23}}},
        {"primary left",
         [](LayoutSliceData& d) { d.Primary_Dir = 3; },
         {{42, 0}, {0, 0}, {12, 23}, {0, 23}}},
        {"secondary up",
         [](LayoutSliceData& d) { d.Secondary_Dir = 0; },
         {{0, 40}, {32, 40}, {0, 22}, {52, 22}}},
        {"primary right, secondary left runs as up",
         [](LayoutSliceData& d) { d.Secondary_Dir = 3; },
         {{0, 40}, {32, 40}, {0, 22}, {52, 22}}},
        {"primary 5 is right by its low bits",
         [](LayoutSliceData& d) { d.Primary_Dir = 5; },
         {{0, 0}, {32, 0}, {0, 23}, {52, 23}}},
    };
    for (const Case& c : cases) {
        std::vector<Slice*> kids;
        Slice* lay = example(kids);
        c.set(*GetLayoutSliceData(lay));
        RefreshSliceTreeScreenPos(lay);
        // Running left mirrors the children within the row's own width, 72 - 30 = 42, not within
        // the layout's 100. Running up measures from the bottom: 60 - 20 = 40, then 40 - 3 - 15 =
        // 22.
        EXPECT_EQ(positions(kids), c.want) << c.name;
    }
    expect_quiet();
}

TEST_F(LayoutSlice, ValidateSeparatesTheAxesAndKeepsOutOfRangeDirections) {
    std::vector<Slice*> kids;
    Slice* lay = example(kids);
    LayoutSliceData* dat = GetLayoutSliceData(lay);
    // The default primary direction is right, so left would put both on one axis. The refresh
    // writes the corrected direction back into the data.
    dat->Secondary_Dir = 3;
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(dat->Secondary_Dir, 0) << "horizontal rows stack upward";
    dat->Primary_Dir = 2;
    dat->Secondary_Dir = 0;
    dat->Validate();
    EXPECT_EQ(dat->Secondary_Dir, 1) << "vertical rows follow to the right";
    // The low two bits make 5 right and 6 down. These axes already differ, so neither value is
    // rewritten and the flow equals the default one.
    dat->Primary_Dir = 5;
    dat->Secondary_Dir = 6;
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(dat->Primary_Dir, 5) << "the stored value stays";
    EXPECT_EQ(dat->Secondary_Dir, 6);
    EXPECT_EQ(positions(kids), (std::vector<XYPAIR>{{0, 0}, {32, 0}, {0, 23}, {52, 23}}));
    expect_quiet();
}

TEST_F(LayoutSlice, HiddenChildrenTakePlaceUnlessSkipped) {
    std::vector<Slice*> kids;
    Slice* lay = example(kids);
    kids[1]->Visible = NO;
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(positions(kids), (std::vector<XYPAIR>{{0, 0}, {32, 0}, {0, 23}, {52, 23}}));

    GetLayoutSliceData(lay)->Skip_Hidden = YES;
    // The flow gives no child a position of -7 here, so finding it afterwards proves that the
    // skipped child was left alone.
    kids[1]->ScreenX = kids[1]->ScreenY = -7;
    RefreshSliceTreeScreenPos(lay);
    // Row 1 is now 30 + 2 + 50 = 82 wide; child 4 fits after it.
    EXPECT_EQ(kids[0]->ScreenPos(), XYPAIR(0, 0));
    EXPECT_EQ(kids[1]->ScreenPos(), XYPAIR(-7, -7)) << "not positioned";
    EXPECT_EQ(kids[2]->ScreenPos(), XYPAIR(32, 0));
    EXPECT_EQ(kids[3]->ScreenPos(), XYPAIR(84, 0));

    // Skip_Hidden is still on, so no child is left to flow, and the refresh has to manage that
    // without a report.
    kids[0]->Visible = kids[1]->Visible = kids[2]->Visible = kids[3]->Visible = NO;
    RefreshSliceTreeScreenPos(lay);
    expect_quiet();
}

TEST_F(LayoutSlice, FillingWideAndBroadRows) {
    Slice* lay = NewSliceOfType(slLayout, root(), 0);
    lay->X = 5;
    lay->Y = 6;
    lay->Width = 100;
    lay->Height = 80;
    lay->PaddingLeft = 4;
    lay->PaddingRight = 6;
    lay->PaddingTop = 1;
    lay->PaddingBottom = 9;
    // The children are at most 10 high, so this minimum sets the breadth of each row: rows start
    // at 0, 30, 60 and 90 below the top padding.
    GetLayoutSliceData(lay)->Min_Row_Breadth = 30;
    Slice* a = SliceTest::child(lay, 0, 0, 10, 10);
    Slice* filled = SliceTest::child(lay, 0, 0, 1, 1);
    filled->Fill = YES;
    filled->FillMode = SLICEFILLHORIZ;
    // Wider than the inner 100 - 4 - 6 = 90, so it fits in no row and still gets one to itself.
    Slice* wide = SliceTest::child(lay, 0, 0, 150, 10);
    Slice* b = SliceTest::child(lay, 3, 4, 10, 10);
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(filled->Width, 90) << "the inner width";
    EXPECT_EQ(filled->Height, 1);
    EXPECT_EQ(a->ScreenPos(), XYPAIR(5 + 4, 6 + 1));
    EXPECT_EQ(filled->ScreenPos(), XYPAIR(5 + 4, 6 + 1 + 30)) << "a row of its own, 30 broad";
    EXPECT_EQ(wide->ScreenPos(), XYPAIR(5 + 4, 6 + 1 + 60)) << "overhangs the far edge";
    EXPECT_EQ(b->ScreenPos(), XYPAIR(5 + 4 + 3, 6 + 1 + 90 + 4)) << "X and Y are extra offsets";

    GetLayoutSliceData(lay)->Row_Alignment = ALIGNRIGHT;
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(wide->ScreenX, 5 + 4 + 90 - 150) << "ends at the far inner edge";
    GetLayoutSliceData(lay)->Row_Alignment = ALIGNLEFT;
    GetLayoutSliceData(lay)->Primary_Dir = 3;
    GetLayoutSliceData(lay)->Secondary_Dir = 2;
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(wide->ScreenX, 5 + 4) << "starts at the near inner edge whatever the direction";
    expect_quiet();
}

TEST_F(LayoutSlice, VerticalRowsAndALoneJustifiedRow) {
    std::vector<Slice*> kids;
    Slice* lay = example(kids);
    LayoutSliceData* dat = GetLayoutSliceData(lay);
    dat->Primary_Dir = 2;
    dat->Secondary_Dir = 1;
    RefreshSliceTreeScreenPos(lay);
    // Columns 60 high: 10 + 2 + 20 + 2 + 15 = 49 fit, then 10 does not (61).
    EXPECT_EQ(positions(kids), (std::vector<XYPAIR>{{0, 0}, {0, 12}, {0, 34}, {53, 0}}));

    // All four need 30 + 40 + 50 + 10 + 3 x 2 = 136 of the 1000. A last row only borrows the gap
    // of a row before it, and here there is none.
    dat->Primary_Dir = 1;
    dat->Secondary_Dir = 2;
    dat->Justified = YES;
    lay->Width = 1000;
    RefreshSliceTreeScreenPos(lay);
    EXPECT_EQ(positions(kids), (std::vector<XYPAIR>{{0, 0}, {32, 0}, {74, 0}, {126, 0}}))
        << "one row is the last row: not spread";
    expect_quiet();
}

TEST_F(LayoutSlice, DrawingRefreshesTheFlowAndAnyChildRefreshesItAll) {
    std::vector<Slice*> kids;
    Slice* lay = example(kids);
    for (size_t i = 0; i < kids.size(); i++) slicetest::coloured(kids[i], 50 + i);
    // No refresh comes before this, so the right pixels show that drawing runs the flow itself.
    DrawSlice(lay, page());
    EXPECT_EQ(pixel(52, 23), 53);
    EXPECT_EQ(pixel(31, 0), 0) << "the padding gap";
    // Child 2 should now start at 45 + 2 = 47, although the refresh is asked for child 4.
    kids[0]->Width = 45;
    RefreshSliceScreenPos(kids[3]);
    EXPECT_EQ(kids[1]->ScreenPos(), XYPAIR(47, 0)) << "one child's refresh lays out the row";
    LayoutChildrenRefresh(nullptr);
    EXPECT_EQ(GetLayoutSliceData(nullptr), nullptr);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"LayoutChildRefresh null ptr"});
}

}  // namespace
