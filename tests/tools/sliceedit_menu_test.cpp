// The slice editor's tree menu: the header rows, the captions and their
// indentation, hidden children, the cursor seek, row storage and deletion,
// the reparenting moves with their position correction, the marching ants,
// and trees as deep as the loader allows.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "foundation/paths.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "sliceedit_testing.h"
#include "support/scoped.h"

using namespace tooltest;

namespace {

// Checks how the slice editor turns a slice tree into menu rows and how its keys change that tree.
// Many tests build an editor state by hand, call the rebuild or caption functions on it and
// compare row texts and slice pointers. Others queue key ticks and run the whole editor, then look
// at the state it leaves behind, so the script must be complete before the call. The reparenting
// tests call the move functions directly, and the ant tests compare drawn pages byte by byte.
constexpr int scF5 = 63;

// Rows are compared as two parallel lists, their texts and their slice pointers, where a header
// row has a null pointer. Slices are registered with the base fixture through keep, and the state
// holds plain pointers to them.
class TreeMenu : public SliceEditorTest {
  protected:
    // A state as the main loop has it when it first rebuilds: the tree
    // under a draw root at (0, 0), the names of codes 1 and 2.
    SLICEEDITSTATE state_for(Slice* edslice) {
        // The draw root is made from this state, and the edited tree is then hung under it, so
        // anything that sets the draw root's size must be set before this call.
        SLICEEDITSTATE ses;
        ses.DRAW_ROOT = keep(CREATE_DRAW_ROOT(ses));
        SetSliceParent(edslice, ses.DRAW_ROOT);
        // The index is the lookup code: 1 is named, 2 is blank, 3 and 4 are empty, and codes from
        // 5 on lie past the end.
        ses.SLICELOOKUP = {"", "hp bar", " ", "", ""};
        ses.SLICEMENU.assign(1, SLICEEDITMENUITEM{});
        return ses;
    }
    static std::vector<std::string> captions(const SLICEEDITSTATE& ses) {
        std::vector<std::string> out;
        for (const SLICEEDITMENUITEM& row : ses.SLICEMENU) out.push_back(row.S);
        return out;
    }
    static std::vector<Slice*> handles(const SLICEEDITSTATE& ses) {
        std::vector<Slice*> out;
        for (const SLICEEDITMENUITEM& row : ses.SLICEMENU) out.push_back(row.HANDLE);
        return out;
    }
    // The rebuild takes seek by reference and sets it to null once it has found the row. The
    // parameter here is a copy, so its final value is kept in last_seek for the test to read.
    void refresh(SLICEEDITSTATE& ses, Slice* edslice, Slice* seek = nullptr) {
        SLICE_EDITOR_REFRESH(ses, edslice, seek);
        last_seek = seek;
    }
    Slice* last_seek = nullptr;
    static constexpr const char* kText = "${K113} ";  // the text colour's markup, UI colour 13
};

// The edited root is childless and not shown, so the rebuilt menu consists of header rows alone.
TEST_F(TreeMenu, HeaderRowsByKindOfEditor) {
    // The file's row shows its path relative to the current folder, so the current folder has to
    // be the work folder for the expected texts to hold.
    qeltest::InFolder here(workdir.path());
    std::filesystem::create_directories(work("sub"));
    const std::string file = work("sub/thingbrowser.slice");
    // The content is no slice tree. The wording of the row depends on the flags in the state, as
    // the two live cases with the same file show.
    qeltest::write_file(file, std::string_view("x"));
    // last_non_slice is the index of the last header row, and name_pt is the row that names the
    // file, or -1 where no file is named. A numbered collection has a second header but still
    // gives -1.
    struct Case {
        const char* what;
        bool use_index, existing, matches;
        std::string file;
        std::vector<std::string> headers;
        int32_t last_non_slice, name_pt;
    };
    const Case cases[] = {
        {"a screen's tree", false, true, false, "", {"Previous Menu"}, 0, -1},
        {"a collection by number", true, false, false, "",
         {"Previous Menu", std::string(1, char(27)) + " Slice Collection 7 " + std::string(1, char(26))}, 1, -1},
        {"a live instance of its file", false, true, false, file,
         {"Previous Menu", "Editing instance of sub/thingbrowser.slice"}, 1, 1},
        {"a live tree equal to its file", false, true, true, file,
         {"Previous Menu", "Editing sub/thingbrowser.slice"}, 1, 1},
        {"a file of its own", false, false, false, file, {"Previous Menu", "Editing sub/thingbrowser.slice"}, 1, 1},
    };
    for (const Case& c : cases) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        SLICEEDITSTATE ses = state_for(root);
        ses.USE_INDEX = c.use_index;
        // Set in all cases, yet it may show only in the one with USE_INDEX.
        ses.COLLECTION_NUMBER = 7;
        ses.EDITING_EXISTING = c.existing;
        ses.EXISTING_MATCHES_FILE = c.matches;
        ses.COLLECTION_FILE = c.file;
        refresh(ses, root);
        EXPECT_EQ(captions(ses), c.headers) << c.what;
        EXPECT_EQ(ses.LAST_NON_SLICE, c.last_non_slice) << c.what;
        EXPECT_EQ(ses.COLLECTION_NAME_PT, c.name_pt) << c.what;
        EXPECT_EQ(ses.SLICEMENUST.LAST, static_cast<int32_t>(c.headers.size()) - 1) << c.what;
        for (Slice* h : handles(ses)) EXPECT_EQ(h, nullptr) << c.what;
    }
}

TEST_F(TreeMenu, ALiveTreeComparedWithItsFileAtEntry) {
    // The thing browser's case: a live tree and the file it came from, equal
    // or not; the row names the file relative to the current folder.
    qeltest::InFolder here(workdir.path());
    for (bool equal : {true, false}) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        add(root, slRectangle, 1, 2, 3, 4);
        ASSERT_TRUE(SliceSaveToFile(root, work("thingbrowser.slice")));
        // The change comes after saving, so the file still says X is 1 while the live tree says 9.
        // That single difference must turn the row into "Editing instance of".
        if (!equal) root->FirstChild->X = 9;
        opens();
        m.quiet();
        leaves();
        SLICEEDITSTATE ses;
        Slice* edited = root;
        SLICE_EDITOR(ses, edited, -1, work("thingbrowser.slice"), false, true);
        // Stops the test here if the row is missing, since the next line indexes it.
        ASSERT_GE(ses.SLICEMENU.size(), 2u);
        EXPECT_EQ(ses.SLICEMENU[1].S, equal ? "Editing thingbrowser.slice" : "Editing instance of thingbrowser.slice");
        EXPECT_EQ(ses.EXISTING_MATCHES_FILE, equal);
    }
}

// A caption is the type, the position, the size, the text markup and then the code's name.
// Positive codes are looked up in the state's names and negative ones among the engine's; a code
// without a usable name is shown as its number, and code 0 adds nothing. The second case gives
// "Rectangle 10,20(30x40)${K113} hp bar".
TEST_F(TreeMenu, CaptionsNameTypePlaceSizeAndLookupCode) {
    struct Case {
        int32_t type, lookup;
        const char* name;
    };
    const Case cases[] = {
        {slRectangle, 0, ""},
        {slRectangle, 1, "hp bar"},       // named in "slicelookup.txt"
        {slContainer, 2, "2"},            // a blank name counts as none
        {slContainer, 3, "3"},            // unnamed
        {slContainer, 99, "99"},          // past the names
        {slGrid, -102010, "item_itemlist"},  // the engine's name
        {slEllipse, -7, "-7"},
    };
    for (const Case& c : cases) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        SLICEEDITSTATE ses = state_for(root);
        Slice* sl = add(root, c.type, 10, 20, 30, 40, c.lookup);
        // Captions are worked out from screen positions, so these must be computed after the slice
        // is added.
        RefreshSliceTreeScreenPos(ses.DRAW_ROOT);
        EXPECT_EQ(SLICE_CAPTION(sl, ses.SLICELOOKUP, ses.DRAW_ROOT, root),
                  SLICETYPENAME(c.type) + " 10,20(30x40)" + kText + c.name)
            << c.lookup;
    }
}

TEST_F(TreeMenu, PositionsCountFromTheDrawRootAndTheRootSaysSo) {
    // Both values must be in place before state_for, which creates the draw root from them. The
    // root is centred on a 320 x 200 screen: (320 - 200) / 2 = 120 and (200 - 100) / 2 = 50.
    GEN[194] = 200;
    GEN[195] = 100;
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    SLICEEDITSTATE ses = state_for(root);  // a 200 x 100 draw root at (120, 50)
    root->Width = 50;
    root->Height = 60;
    // On screen this lies at (115, 57). Taking off the draw root's (120, 50) gives the -5,7 of the
    // caption, so negative positions must survive.
    Slice* child = add(root, slRectangle, -5, 7, 1, 2);
    RefreshSliceTreeScreenPos(ses.DRAW_ROOT);
    ASSERT_EQ(ses.DRAW_ROOT->ScreenPos(), (XYPAIR{120, 50}));
    EXPECT_EQ(SLICE_CAPTION(child, ses.SLICELOOKUP, ses.DRAW_ROOT, root), std::string("Rectangle -5,7(1x2)") + kText);
    EXPECT_EQ(SLICE_CAPTION(root, ses.SLICELOOKUP, ses.DRAW_ROOT, root),
              std::string("Container 0,0(50x60) [root]") + kText);
    // With a code of its own the root is shown by that code's name, and the "[root]" mark goes
    // away.
    root->Lookup = -100000;
    EXPECT_EQ(SLICE_CAPTION(root, ses.SLICELOOKUP, ses.DRAW_ROOT, root), std::string("Container 0,0(50x60)") + kText + "root");
}

TEST_F(TreeMenu, AContextDescribesItsSlice) {
    struct Named : SLICECONTEXT {
        // The trailing space matters: the description is put directly in front of the lookup name,
        // with nothing added between them.
        std::string DESCRIPTION() override { return "Hero 3 "; }
    };
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    SLICEEDITSTATE ses = state_for(root);
    Slice* sl = add(root, slSprite, 0, 0, 0, 0, 1);
    sl->Context = new Named;
    RefreshSliceTreeScreenPos(ses.DRAW_ROOT);
    EXPECT_EQ(SLICE_CAPTION(sl, ses.SLICELOOKUP, ses.DRAW_ROOT, root), std::string("Sprite 0,0(0x0)") + kText + "Hero 3 hp bar");
}

// One space is added for each ancestor that has a row. The root counts only while it is shown, so
// the rectangle is indented by one space at first and by two once the root's row is there.
TEST_F(TreeMenu, RowsAreIndentedByListedAncestors) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    Slice* a = add(root, slContainer, 0, 0, 10, 10);
    Slice* b = add(a, slRectangle, 1, 1, 2, 2);
    Slice* c = add(root, slContainer, 0, 0, 5, 5);
    SLICEEDITSTATE ses = state_for(root);
    refresh(ses, root);
    EXPECT_EQ(captions(ses), (std::vector<std::string>{"Previous Menu", std::string("Container 0,0(10x10)") + kText,
                                                       std::string(" Rectangle 1,1(2x2)") + kText,
                                                       std::string("Container 0,0(5x5)") + kText}));
    EXPECT_EQ(handles(ses), (std::vector<Slice*>{nullptr, a, b, c}));
    // The root's row comes directly after the header rows and shifts the slice rows down by one.
    ses.SHOW_ROOT = true;
    refresh(ses, root);
    EXPECT_EQ(handles(ses), (std::vector<Slice*>{nullptr, root, a, b, c}));
    EXPECT_EQ(ses.SLICEMENU[1].S, std::string("Container 0,0(0x0) [root]") + kText);
    EXPECT_EQ(ses.SLICEMENU[3].S, std::string("  Rectangle 1,1(2x2)") + kText);
}

TEST_F(TreeMenu, HiddenChildrenAreCountedAndLeftOut) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    Slice* holder = add(root, slContainer, 0, 0, 10, 10);
    Slice* inner = add(holder, slContainer, 0, 0, 1, 1);
    add(holder, slContainer, 0, 0, 1, 1);
    add(holder, slContainer, 0, 0, 1, 1);
    // A grandchild, there to tell two ways of counting apart: the caption must say 3, the holder's
    // direct children, and not 4, all its descendants.
    add(inner, slContainer, 0, 0, 1, 1);
    Slice* after = add(root, slText, 0, 0, 0, 0);
    SLICEEDITSTATE ses = state_for(root);
    holder->EditorHideChildren = YES;
    refresh(ses, root);
    EXPECT_EQ(handles(ses), (std::vector<Slice*>{nullptr, holder, after}));
    EXPECT_EQ(ses.SLICEMENU[1].S, std::string("${K113}+[3]${K-1}Container 0,0(10x10)") + kText);
    // A seek into the hidden subtree finds no row: the cursor keeps its number.
    ses.SLICEMENUST.PT = 2;
    refresh(ses, root, inner);
    EXPECT_EQ(ses.SLICEMENUST.PT, 2);
    EXPECT_EQ(last_seek, inner) << "a seek that found no row is not consumed";
    // The holder itself is still listed, so this seek moves the cursor from row 2 to row 1 and is
    // consumed.
    refresh(ses, root, holder);
    EXPECT_EQ(ses.SLICEMENUST.PT, 1);
    EXPECT_EQ(last_seek, nullptr);
    // The root hidden and its children too: no slice rows at all.
    root->EditorHideChildren = YES;
    refresh(ses, root);
    EXPECT_EQ(handles(ses), std::vector<Slice*>{nullptr});
    EXPECT_EQ(ses.SLICEMENUST.PT, 0) << "held to the rows";
}

// On a childless slice the key only clears the flag; on one with children it flips it. The grid
// gets three presses, set, cleared and set, so its children are missing from the final rows.
TEST_F(TreeMenu, HTogglesHidingOnlyWhereThereAreChildren) {
    ScreenTree t = screen_tree();
    t.rect->EditorHideChildren = YES;  // childless, yet marked
    opens();
    m.quiet();
    // The cursor starts on "Previous Menu", so one Down reaches the rectangle in row 1 and two
    // more reach the grid in row 3.
    tick({scDown});
    tick({scH});  // the rectangle: cleared
    tick({scDown});
    tick({scDown});
    tick({scH});  // the grid: set
    tick({scH});  // and cleared again
    tick({scH});  // and set
    leaves();
    SLICEEDITSTATE ses;
    Slice* edited = t.root;
    SLICE_EDITOR(ses, edited, 0, "", false, false);
    EXPECT_EQ(t.rect->EditorHideChildren, NO);
    EXPECT_NE(t.grid->EditorHideChildren, NO);
    EXPECT_EQ(handles(ses), (std::vector<Slice*>{nullptr, t.rect, t.text, t.grid, t.panel, t.sprite}));
}

TEST_F(TreeMenu, F5ShowsTheRootRowAndKeepsTheCursorOnItsSlice) {
    ScreenTree t = screen_tree();
    opens();
    m.quiet();
    tick({scDown});
    tick({scDown});  // the Text, row 2
    tick({scF5});    // the root's row comes first: the Text is row 3
    // Hides the slice under the cursor, which shows where the cursor really is. Had it kept number
    // 2, the rectangle would be hidden and not the Text.
    tick({scV});
    leaves();
    SLICEEDITSTATE ses;
    Slice* edited = t.root;
    SLICE_EDITOR(ses, edited, 0, "", false, false);
    EXPECT_EQ(t.text->Visible, NO);
    EXPECT_EQ(t.rect->Visible, YES);
    EXPECT_EQ(ses.SLICEMENUST.PT, 3);
    EXPECT_EQ(ses.SLICEMENU[1].HANDLE, t.root);
}

// Appending writes at index, moves index on by one and enlarges the storage in steps of eleven, so
// the vector can be longer than the rows in use and index is what counts them.
TEST_F(TreeMenu, RowsGrowByElevenAndADeletedRowTakesItsSliceAlong) {
    std::vector<SLICEEDITMENUITEM> rows;
    int32_t index = 0;
    SLICE_EDITOR_REFRESH_APPEND(index, rows, "a", nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(rows.size(), 11u);
    // Index 11 is the first place past the eleven stored rows, so this append has to grow the
    // storage to 22 and keep what row 0 holds.
    index = 11;
    SLICE_EDITOR_REFRESH_APPEND(index, rows, "b", nullptr);
    EXPECT_EQ(rows.size(), 22u);
    EXPECT_EQ(rows[0].S, "a");
    EXPECT_EQ(rows[11].S, "b");

    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    Slice* doomed = add(root, slContainer, 0, 0, 1, 1);
    add(doomed, slRectangle, 0, 0, 1, 1);
    Slice* kept = add(root, slText, 0, 0, 0, 0);
    std::vector<SLICEEDITMENUITEM> menu = {{"Previous Menu", nullptr}, {"d", doomed}, {"c", doomed->FirstChild}, {"k", kept}};
    // Deletes the slice with its whole subtree but removes just this one row, so four rows become
    // three. The row "c" still holds a pointer to a rectangle that is gone; until a rebuild only
    // its text may be read.
    SLICE_EDITOR_REFRESH_DELETE(1, menu);
    EXPECT_EQ(children(root), std::vector<Slice*>{kept});
    ASSERT_EQ(menu.size(), 3u);
    EXPECT_EQ(menu[1].S, "c") << "the descendants' rows wait for the rebuild";
    EXPECT_EQ(menu[2].HANDLE, kept);
}

// ---- Reparenting ---------------------------------------------------------------------------

TEST_F(TreeMenu, AMovedSliceKeepsItsPlaceOnScreen) {
    struct Case {
        const char* what;
        int32_t parent_type;
        int32_t padding;
        ALIGNTYPE align;
        bool keeps_place;  // else it goes to (0, 0)
    };
    const Case cases[] = {
        {"a plain container", slContainer, 0, ALIGNLEFT, true},
        {"padded and centred", slContainer, 7, ALIGNCENTER, true},
        {"a rectangle, right-aligned", slRectangle, 3, ALIGNRIGHT, true},
        {"a grid", slGrid, 0, ALIGNLEFT, false},
        {"a panel", slPanel, 0, ALIGNLEFT, false},
        {"a layout", slLayout, 0, ALIGNLEFT, false},
    };
    for (const Case& c : cases) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        root->Width = 320;
        root->Height = 200;
        Slice* sister = add(root, c.parent_type, 50, 40, 100, 80);
        // Only the left and top are padded here, so the middle of the inner area shifts as well
        // and the centred case cannot pass by ignoring padding.
        sister->PaddingLeft = sister->PaddingTop = c.padding;
        Slice* sl = add(root, slRectangle, 60, 70, 10, 10);
        sl->AlignHoriz = sl->AlignVert = c.align;
        // The position to be kept is read on the next line, so it must first be computed with the
        // final alignment.
        RefreshSliceTreeScreenPos(root);
        const XYPAIR screen = sl->ScreenPos();
        SLICEADOPTSISTER(sl);
        EXPECT_EQ(sl->Parent, sister) << c.what;
        // The move changes parent and offset, so screen positions are computed again before they
        // are compared.
        RefreshSliceTreeScreenPos(root);
        if (c.keeps_place)
            EXPECT_EQ(sl->ScreenPos(), screen) << c.what;
        else
            EXPECT_EQ(sl->Pos(), (XYPAIR{0, 0})) << c.what;
        // And out again, beside its parent, to the same place.
        if (!c.keeps_place) continue;
        // The order of the children is checked too: the slice must come directly after its old
        // parent.
        SLICEADOPTNIECE(sl);
        EXPECT_EQ(children(root), (std::vector<Slice*>{sister, sl})) << c.what;
        RefreshSliceTreeScreenPos(root);
        EXPECT_EQ(sl->ScreenPos(), screen) << c.what;
    }
}

// A first child has no sibling before it, a child of the root has no grandparent, and the root has
// no parent. Each of these calls, like those with null, must leave tree and positions as they
// were.
TEST_F(TreeMenu, NoMoveWithoutASisterOrAGrandparent) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    Slice* first = add(root, slContainer, 5, 5, 1, 1);
    SLICEADOPTSISTER(first);
    EXPECT_EQ(first->Parent, root);
    SLICEADOPTNIECE(first);
    EXPECT_EQ(first->Parent, root);
    SLICEADOPTNIECE(root);
    EXPECT_EQ(root->Parent, nullptr);
    SLICEADOPTSISTER(nullptr);
    SLICEADOPTNIECE(nullptr);
    EXPECT_EQ(first->Pos(), (XYPAIR{5, 5}));
}

// ---- Marching ants -------------------------------------------------------------------------

class Ants : public TreeMenu {
  protected:
    int32_t page(int32_t fill = 0) {
        const int32_t p = ALLOCATEPAGE(320, 200, 8);
        FRAME_CLEAR(VPAGES[p], fill);
        pages_.push_back(p);
        return p;
    }
    // Compares row by row through each frame's own pitch and stops at 320 bytes, so padding after
    // a row cannot make equal pictures differ.
    static bool same(int32_t a, int32_t b) {
        const Frame* fa = VPAGES[a];
        const Frame* fb = VPAGES[b];
        for (int y = 0; y < 200; y++)
            if (std::memcmp(fa->image + y * fa->pitch, fb->image + y * fb->pitch, 320) != 0) return false;
        return true;
    }
    void TearDown() override {
        for (int32_t p : pages_) FREEPAGE(p);
        TreeMenu::TearDown();
    }
    std::vector<int32_t> pages_;
};

TEST_F(Ants, OutlinesWithCellLinesPanelPartsAndABoxForEmptySlices) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    root->Width = 320;
    root->Height = 200;
    struct Case {
        const char* what;
        int32_t type, x, y, w, h, rows, cols;
        // The ant rectangles a script of the rules gives: {x, y, w, h}.
        std::vector<RECTTYPE> ants;
    };
    // Grid lines are one pixel thick and stand at multiples of the whole-number cell size. Three
    // columns in 100 pixels give cells of 100 / 3 = 33, so the lines are at 10 + 33 = 43 and 10 +
    // 66 = 76. A million columns give cells of 0 pixels, so the only line expected is on the left
    // edge. A slice with no width also gets a 3 x 3 box starting one pixel up and left of it, so
    // that it can be seen at all.
    const Case cases[] = {
        {"a plain slice", slContainer, 10, 20, 30, 40, 0, 0, {{10, 20, 30, 40}}},
        {"an empty slice", slContainer, 10, 20, 0, 5, 0, 0, {{9, 19, 3, 3}, {10, 20, 0, 5}}},
        {"a grid of one cell", slGrid, 10, 20, 100, 50, 1, 1, {{10, 20, 100, 50}}},
        {"three columns in 100 pixels", slGrid, 10, 20, 100, 50, 1, 3,
         {{10, 20, 100, 50}, {43, 20, 1, 50}, {76, 20, 1, 50}}},
        {"two rows, a flat grid", slGrid, 10, 20, 100, 2, 2, 1, {{10, 20, 100, 2}, {10, 21, 100, 1}}},
        {"a grid of a million columns", slGrid, 10, 20, 100, 50, 1, 1000000, {{10, 20, 100, 50}, {10, 20, 1, 50}}},
        {"a panel", slPanel, 10, 20, 100, 50, 0, 0, {{10, 20, 100, 50}, {10, 20, 50, 50}, {60, 20, 50, 50}}},
    };
    for (const Case& c : cases) {
        Slice* sl = add(root, c.type, c.x, c.y, c.w, c.h);
        if (c.type == slGrid) ChangeGridSlice(sl, c.rows, c.cols);
        // The outline is drawn from screen positions, so the new slice needs them computed before
        // the call.
        RefreshSliceTreeScreenPos(root);
        const int32_t drawn = page(), expected = page();
        DRAWSLICEANTS(sl, drawn);
        for (const RECTTYPE& r : c.ants) DRAWANTS(VPAGES[expected], r.X, r.Y, r.WIDE, r.HIGH);
        EXPECT_TRUE(same(drawn, expected)) << c.what;
        DeleteSlice(sl);
    }
    const int32_t untouched = page(), blank = page();
    // Null must draw nothing, so the page has to equal a freshly cleared one.
    DRAWSLICEANTS(nullptr, untouched);
    EXPECT_TRUE(same(untouched, blank));
}

// ---- Depth ---------------------------------------------------------------------------------

TEST_F(TreeMenu, TheDeepestLoadableTreeIsListedCopiedPastedAndDeleted) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    Slice* top = add(root, slContainer, 0, 0, 1, 1);
    Slice* at = top;
    // Starts at 1 because top is already the first container of the chain.
    for (int i = 1; i < SLICE_LOAD_MAX_DEPTH; i++) at = add(at, slContainer, 0, 0, 1, 1);
    add(at, slContainer, 0, 0, 1, 1, -102010);  // forbidden, a thousand levels down
    // One answer is enough, because the first deletion is refused before any question. Only the
    // copy, which lacks the protected code, gets as far as being asked about.
    yes = {true};
    opens();
    m.quiet();
    tick({scDown});
    tick({scDelete});       // refused: the engine code a thousand levels down
    tick({scC}, {scCtrl});  // the whole chain, which loses the code
    tick({scV}, {scCtrl});  // a copy before it, under the cursor
    tick({scDelete});       // the copy goes, asked
    leaves();
    SLICEEDITSTATE ses;
    Slice* edited = root;
    SLICE_EDITOR(ses, edited, 0, "", false, false);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(asked, (std::vector<std::string>{"notice: Can't delete special/protected slices!",
                                                "yesno: Delete this Container slice? [no] esc no"}));
    // What remains is the original chain, so the last deletion took the pasted copy that had the
    // cursor.
    EXPECT_EQ(children(root), std::vector<Slice*>{top});
    // The header, the containers of the chain and the coded slice make SLICE_LOAD_MAX_DEPTH + 2.
    // The root is not listed, so the last row is indented by exactly SLICE_LOAD_MAX_DEPTH spaces.
    // The exact size also shows that a finished rebuild keeps no spare rows.
    EXPECT_EQ(ses.SLICEMENU.size(), static_cast<size_t>(SLICE_LOAD_MAX_DEPTH) + 2);
    EXPECT_EQ(ses.SLICEMENU.back().S.substr(0, SLICE_LOAD_MAX_DEPTH), std::string(SLICE_LOAD_MAX_DEPTH, ' '));
}

}  // namespace
