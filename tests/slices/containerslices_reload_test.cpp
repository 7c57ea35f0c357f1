// The container, map and class slices in slice files: the nodes each type
// writes (read back by the independent decoder and compared with lists
// written from the types' tables) and what files made by the toolkit's own
// RELOAD writer load as, bounds and defaults included.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "slices/classslice.h"
#include "slices/gridslice.h"
#include "slices/layoutslice.h"
#include "slices/mapslice.h"
#include "slices/scrollslices.h"
#include "slices/slicetypes_testing.h"
#include "support/reload_writer.h"

namespace {

using qeltest::ReloadNode;
using qeltest::TempDir;

// Tests both directions of slice files for the container, map and class types. For saving,
// own_nodes() writes a slice, decodes the file independently and returns the lines of the type's
// own nodes, to be compared with literal lists. For loading, loaded() builds a file from chosen
// nodes, bad values included, and reads it into a Container root, which must take on the stored
// type. The two helpers use different file names in one temporary directory, and each call
// overwrites the file of the call before.
class ContainerFiles : public slicetest::TypedSliceTest {
  protected:
    // The decoder's lines of sl's own nodes: those after "type", before "children".
    std::vector<std::string> own_nodes(Slice* sl) {
        const std::string file = dir_.file("saved.slice");
        SliceSaveToFile(sl, file);
        const std::vector<std::string> all = qeltest::decoded_tree(file, dir_);
        std::vector<std::string> out;
        // Nodes directly under the root have lines starting with "1 ", and deeper ones are
        // skipped. The flag is set after the push, so the type line itself isn't collected. For
        // example "1 cols I 1" is returned as "cols I 1".
        bool after_type = false;
        for (const std::string& line : all) {
            if (line.rfind("1 children", 0) == 0) break;
            if (after_type && line.rfind("1 ", 0) == 0) out.push_back(line.substr(2));
            if (line.rfind("1 type ", 0) == 0) after_type = true;
        }
        return out;
    }
    // A new Container root loaded from a slice node of that type and those own nodes.
    Slice* loaded(const std::string& type, std::vector<ReloadNode> own) {
        ReloadNode doc("");
        doc.add(ReloadNode("type").text(type));
        // The nodes arrive by value, so they can be moved into the document without touching the
        // caller's own.
        for (ReloadNode& n : own) doc.add(std::move(n));
        const std::string file = dir_.file("load.slice");
        qeltest::write_reload(file, doc);
        Slice* sl = root(slContainer);
        SliceLoadFromFile(sl, file);
        EXPECT_EQ(sl->SliceType, SliceTypeByName(type)) << type;
        return sl;
    }
    static ReloadNode integer(const char* name, int64_t v) { return ReloadNode(name).integer(v); }
    // Gives the 64 bits of a double as a decimal integer, so that percents are compared exactly
    // and not through rounded text: 0.5 becomes 4602678819172646912. Copying with memcpy avoids
    // reading a double through an integer pointer, which the language leaves undefined.
    static std::string bits_of(double d) {
        uint64_t b = 0;
        std::memcpy(&b, &d, sizeof b);
        return std::to_string(b);
    }
    TempDir dir_;
};

TEST_F(ContainerFiles, GridNodesAndTheirBounds) {
    Slice* grid = NewSliceOfType(slGrid, root(), 0);
    EXPECT_EQ(own_nodes(grid), (std::vector<std::string>{"cols I 1", "rows I 1", "show I 0"}));
    // The call takes rows before columns, while the file lists cols first: 4, 3 is written as cols
    // 3 and rows 4. Show is written as held, here 1; it is on loading that it becomes YES or NO.
    ChangeGridSlice(grid, 4, 3, 1);
    EXPECT_EQ(own_nodes(grid), (std::vector<std::string>{"cols I 3", "rows I 4", "show I 1"}));

    struct Case {
        int64_t cols, rows, show;
        int32_t want_cols, want_rows, want_show;
    };
    // Column and row counts below 1 load as 1, and any nonzero show, such as 7, loads as YES.
    const Case cases[] = {
        {0, -3, 1, 1, 1, YES}, {-3, 0, 0, 1, 1, NO}, {5, 2, 7, 5, 2, YES}};
    for (const Case& c : cases) {
        Slice* sl = loaded("Grid", {integer("cols", c.cols), integer("rows", c.rows),
                                    integer("show", c.show)});
        EXPECT_EQ(sl->GridData()->Cols, c.want_cols) << c.cols;
        EXPECT_EQ(sl->GridData()->Rows, c.want_rows) << c.rows;
        EXPECT_EQ(sl->GridData()->Show, c.want_show) << c.show;
    }
    // With no nodes stored, the grid must fall back to one cell.
    Slice* bare = loaded("Grid", {});
    EXPECT_EQ(bare->GridData()->Cols, 1);
    EXPECT_EQ(bare->GridData()->Rows, 1);
    EXPECT_EQ(bare->Save, SaveGridSlice);
    expect_quiet();
}

TEST_F(ContainerFiles, LayoutWritesOnlyTheSettingsInForce) {
    Slice* lay = NewSliceOfType(slLayout, root(), 0);
    EXPECT_EQ(own_nodes(lay), (std::vector<std::string>{"dir0 I 1", "dir1 I 2"}));
    LayoutSliceData& d = *lay->LayoutData();
    d.Primary_Padding = 2;
    d.Secondary_Padding = -3;
    d.Skip_Hidden = YES;
    d.Min_Row_Breadth = 30;
    d.Row_Alignment = ALIGNRIGHT;
    d.Last_Row_Justified = YES;
    d.Cell_Alignment = ALIGNMIDDLE;
    // Last_Row_Justified is set but not written, because it means nothing while Justified is off;
    // the row alignment is written instead.
    EXPECT_EQ(own_nodes(lay), (std::vector<std::string>{"dir0 I 1", "dir1 I 2", "padding0 I 2",
                                                        "padding1 I -3", "skip_hidden I -1",
                                                        "min_breadth I 30", "row_align I 2",
                                                        "cell_align I 1"}));
    // Turning Justified on swaps the two: last_row_justified appears and row_align goes, although
    // neither field was changed. The cell alignment is written either way.
    d.Justified = YES;
    EXPECT_EQ(own_nodes(lay), (std::vector<std::string>{"dir0 I 1", "dir1 I 2", "padding0 I 2",
                                                        "padding1 I -3", "skip_hidden I -1",
                                                        "min_breadth I 30", "justified I -1",
                                                        "last_row_justified I -1",
                                                        "cell_align I 1"}));

    // Neither direction stored: up and, corrected away from its axis, right.
    const LayoutSliceData& bare = *loaded("Layout", {})->LayoutData();
    EXPECT_EQ(bare.Primary_Dir, 0);
    EXPECT_EQ(bare.Secondary_Dir, 1);
    EXPECT_EQ(bare.Justified, NO);
    // The reference points into the loaded slice's data, so it stays usable after this statement
    // for as long as the slice lives. Direction 3 with 1 puts both on one axis, so the secondary
    // one becomes 0, and the stored justified value of 9 is read as YES.
    const LayoutSliceData& full =
        *loaded("Layout", {integer("dir0", 3), integer("dir1", 1), integer("padding0", 4),
                           integer("justified", 9), integer("last_row_justified", 1),
                           integer("row_align", 2), integer("cell_align", 1),
                           integer("skip_hidden", 1), integer("min_breadth", 12)})
             ->LayoutData();
    EXPECT_EQ(full.Primary_Dir, 3);
    EXPECT_EQ(full.Secondary_Dir, 0) << "left and right share an axis";
    EXPECT_EQ(full.Primary_Padding, 4);
    EXPECT_EQ(full.Justified, YES);
    EXPECT_EQ(full.Last_Row_Justified, YES);
    EXPECT_EQ(full.Row_Alignment, ALIGNRIGHT);
    EXPECT_EQ(full.Cell_Alignment, ALIGNMIDDLE);
    EXPECT_EQ(full.Skip_Hidden, YES);
    EXPECT_EQ(full.Min_Row_Breadth, 12);
    expect_quiet();
}

TEST_F(ContainerFiles, ScrollSelectAndPanelNodes) {
    Slice* scroll = NewSliceOfType(slScroll, root(), 0);
    // A check depth of zero is left out of the file; it appears once it is set to 2 below.
    EXPECT_EQ(own_nodes(scroll), std::vector<std::string>{"style I 0"});
    ChangeScrollSlice(scroll, 20, 2);
    EXPECT_EQ(own_nodes(scroll), (std::vector<std::string>{"style I 20", "check_depth I 2"}));
    Slice* ls = loaded("Scroll", {integer("style", 99), integer("check_depth", 3)});
    EXPECT_EQ(ls->ScrollData()->Style, 99) << "kept as stored; the bars bound it";
    EXPECT_EQ(ls->ScrollData()->Check_Depth, 3);

    Slice* select = NewSliceOfType(slSelect, root(), 0);
    ChangeSelectSlice(select, 2, 1);
    EXPECT_EQ(own_nodes(select), std::vector<std::string>{"index I 2"});
    // The file carries an override of 1 on purpose: loading must ignore it and leave -1, the value
    // for no override.
    Slice* lsel = loaded("Select", {integer("index", 2), integer("override", 1)});
    EXPECT_EQ(lsel->SelectData()->Index, 2);
    EXPECT_EQ(lsel->SelectData()->Override, -1) << "an override is never stored";

    Slice* panel = NewSliceOfType(slPanel, root(), 0);
    // Pixels and padding are missing here because they are zero, while the percent is written even
    // at its starting value.
    EXPECT_EQ(own_nodes(panel), (std::vector<std::string>{"vertical I 0", "primary I 0",
                                                          "percent F " + bits_of(0.5)}));
    ChangePanelSlice(panel, 1, 1, 5, 0.25, 10);
    EXPECT_EQ(own_nodes(panel),
              (std::vector<std::string>{"vertical I -1", "primary I 1", "pixels I 5",
                                        "percent F " + bits_of(0.25), "padding I 10"}));
    // A missing percent loads as 0.0, not as the 0.5 that a newly made panel has.
    const PANELSLICEDATA& bare = *loaded("Panel", {})->PanelData();
    EXPECT_EQ(bare.Percent, 0.0);
    EXPECT_EQ(bare.Primary, 0);
    EXPECT_EQ(bare.Vertical, NO);
    for (int64_t primary : {int64_t{5}, int64_t{-4}}) {
        // Primary picks one of two children, so it is bounded to 0 or 1: 5 loads as 1 and -4 as 0.
        const int32_t want = primary > 0 ? 1 : 0;
        EXPECT_EQ(loaded("Panel", {integer("primary", primary)})->PanelData()->Primary, want);
    }
    expect_quiet();
}

// Damaged percents meet no undefined conversion while the panel places and
// draws its children (the sanitizers watch).
TEST_F(ContainerFiles, PanelsWithDamagedPercentsPlaceTheirChildren) {
    struct Case {
        double percent;
        int32_t want_first_width;
    };
    // Converting a NaN or an out-of-range double to a 32-bit integer is undefined in C++, so the
    // panel must bound the product first. 1e300 of a width of 200 ends at INT32_MAX, its negative
    // at INT32_MIN, and NaN at 0.
    const Case cases[] = {{std::numeric_limits<double>::quiet_NaN(), 0},
                          {1e300, INT32_MAX},
                          {-1e300, INT32_MIN},
                          {std::numeric_limits<double>::infinity(), INT32_MAX}};
    for (const Case& c : cases) {
        Slice* panel = loaded("Panel", {ReloadNode("percent").real(c.percent)});
        panel->Width = 200;
        panel->Height = 100;
        panel->Visible = YES;
        Slice* a = SliceTest::child(panel, 0, 0, 1, 1);
        Slice* b = SliceTest::child(panel, 0, 0, 1, 1);
        // Filling makes the children take their size from the panel, so the first child's width
        // shows the bounded result. The second is there so that the remaining space is computed
        // and drawn too.
        a->Fill = b->Fill = YES;
        DrawSlice(panel, page());
        EXPECT_EQ(a->Width, c.want_first_width) << c.percent;
    }
    expect_quiet();
}

TEST_F(ContainerFiles, MapAndClassSlicesInFiles) {
    // A Map slice stores nothing of its own and loads empty.
    Slice* holder = root();
    Slice* map = NewSliceOfType(slMap, holder, 0);
    TILEMAP tiles;
    tiles.WIDE = 2;
    tiles.HIGH = 3;
    ChangeMapSlice(map, &tiles, nullptr, 1, 2);
    EXPECT_TRUE(own_nodes(map).empty());
    // The stored transparent node must have no effect, as the check for NO below shows.
    Slice* lmap = loaded("Map", {integer("transparent", 1)});
    const MAPSLICEDATA& d = *lmap->MapData();
    EXPECT_EQ(d.Tiles, nullptr);
    EXPECT_EQ(d.Tileset, nullptr);
    EXPECT_EQ(d.Pass, nullptr);
    EXPECT_EQ(d.Transparent, NO);
    EXPECT_EQ(d.Overlay, 0);
    // The slice was given the address of tiles, a local variable, so it is pointed at nothing
    // before the test goes on.
    ChangeMapSlice(map, nullptr, nullptr);
    expect_quiet();

    // A tree holding a base-class slice: the error screen speaks, the save
    // goes on with the other slices.
    Slice* top = root();
    // The class slice comes first, so the plain child after it is saved only if the save carries
    // on past the error.
    NewClassSlice(top, std::make_unique<CLASSSLICE>());
    SliceTest::child(top, 4, 0, 1, 1);
    const std::string file = dir_.file("classes.slice");
    SliceSaveToFile(top, file);
    EXPECT_EQ(take("showerror"), std::vector<std::string>{"This ClassSlice can't be saved"});
    Slice* back = root();
    SliceLoadFromFile(back, file);
    // An ASSERT, because the lines below follow the child pointers. The class slice still comes
    // back as a slSpecial node, even though its own data couldn't be saved.
    ASSERT_EQ(back->NumChildren, 2);
    EXPECT_EQ(back->FirstChild->SliceType, slSpecial);
    EXPECT_EQ(back->LastChild->X, 4);
    expect_quiet();
}

}  // namespace
