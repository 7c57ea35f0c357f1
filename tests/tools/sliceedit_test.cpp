// The slice editor's main loop over the per-tick input schedule: entering and
// leaving, the draw root, the keys in their order, the mouse, Select
// ancestors, deleting, copying and pasting, the nested editor, and the
// frames it draws against pages composed from the editor's rules.
#include <gtest/gtest.h>

#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/spriteslice.h"
#include "sliceedit_testing.h"
#include "ui/menus.h"

using namespace tooltest;

namespace {

constexpr int scF5 = 63, scF6 = 64, scF7 = 65;

class SliceEditor : public SliceEditorTest {
  protected:
    // The first tick builds the rows, so input starts with the second.
    void opens_and_rows_built() {
        opens();
        m.quiet();
    }
    void down(int n) {
        for (int i = 0; i < n; i++) tick({scDown});
    }
    void edit(Slice* root, int32_t group = 0, const std::string& file = "", bool privileged = false) {
        Slice* edited = root;
        SLICE_EDITOR(edited, group, file, false, privileged);
        EXPECT_EQ(edited, root) << "the caller's tree is handed back";
        EXPECT_EQ(root->Parent, nullptr) << "and is parentless again";
        EXPECT_EQ(m.overruns(), 0) << "the schedule ran out inside the editor";
    }
};

// ---- Entering and leaving ----------------------------------------------------------------------

TEST_F(SliceEditor, LeavingAtOnceGivesBackTheTreeUnchangedAndFreesEverything) {
    ScreenTree t = screen_tree();
    const Saved before = saved(t.root);
    const size_t pages = qeltest::ModalSandbox::pages_in_use();
    opens();
    leaves();
    edit(t.root);
    const Saved after = saved(t.root);
    EXPECT_TRUE(RELOAD::EXT::COMPARENODES(before.root, after.root, true, false));
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
    EXPECT_FALSE(VPAGES_ARE_32BIT());
    EXPECT_TRUE(asked.empty()) << all_asked();
    // Under ASan the draw root and the rows would show as leaks.
    EXPECT_EQ(m.input.ticks_played, 3);
}

TEST_F(SliceEditor, ConfirmingPreviousMenuLeavesAndF1ShowsHelp) {
    ScreenTree t = screen_tree();
    opens_and_rows_built();
    tick({scF1});
    tick({scEnter});
    m.quiet();  // the state pop
    edit(t.root);
    EXPECT_EQ(asked, std::vector<std::string>{"help: sliceedit_game"});
    EXPECT_EQ(m.input.ticks_played, 5);
}

TEST_F(SliceEditor, ANullTreeOpensNothing) {
    Slice* none = nullptr;
    SLICE_EDITOR(none, 0, "", false, false);
    EXPECT_EQ(m.input.ticks_played, 0);
}

TEST_F(SliceEditor, TheDrawRootMovedWithF6StaysWhereItWasLeftForTheNextEditor) {
    ScreenTree t = screen_tree();
    SLICEEDITSTATE probe;
    Slice* first = CREATE_DRAW_ROOT(probe);
    const int32_t first_x = first->ScreenX;
    DeleteSlice(first);
    opens_and_rows_built();
    tick({scF6});
    m.quiet();  // the coordinate editor's first reading of the keys
    for (int i = 0; i < 5; i++) tick({}, {scRight});
    tick({scEnter});
    leaves();
    edit(t.root);
    EXPECT_EQ(REMEMBER_DRAW_ROOT_POS.X, 5);
    EXPECT_EQ(REMEMBER_DRAW_ROOT_POS.Y, 0);
    Slice* next = CREATE_DRAW_ROOT(probe);
    EXPECT_EQ(next->ScreenX, first_x + 5);
    DeleteSlice(next);
}

TEST_F(SliceEditor, TheDrawRootTakesTheGamesScreenSizeOrTheWindows) {
    struct Case {
        int32_t group, word194, word195;
        int32_t w, h, screen_x, screen_y;
    };
    const Case cases[] = {
        {0, 400, 300, 400, 300, 0, 0},   // wider and taller than the window: at its top left
        {1, 200, 100, 200, 100, 120, 50},  // right edge, centred vertically
        {-1, 400, 300, 320, 200, 0, 0},  // the engine's own layouts: the window
        {0, 0, 300, 320, 200, 0, 0},     // no game size
    };
    for (const Case& c : cases) {
        GEN[194] = c.word194;
        GEN[195] = c.word195;
        SLICEEDITSTATE ses;
        ses.COLLECTION_GROUP_NUMBER = c.group;
        Slice* root = CREATE_DRAW_ROOT(ses);
        RefreshSliceScreenPos(root);
        const std::string what = "group " + std::to_string(c.group) + " word 194 " + std::to_string(c.word194);
        EXPECT_EQ(root->SliceType, slRectangle) << what;
        EXPECT_EQ(root->Parent, nullptr) << what;
        EXPECT_EQ(root->Width, c.w) << what;
        EXPECT_EQ(root->Height, c.h) << what;
        EXPECT_EQ(root->ScreenX, c.screen_x) << what;
        EXPECT_EQ(root->ScreenY, c.screen_y) << what;
        EXPECT_EQ(root->RectData()->BgCol, -1) << what << ": UI colour 0";
        EXPECT_EQ(root->RectData()->Border, BORDERNONE) << what;
        DeleteSlice(root);
    }
}

TEST_F(SliceEditor, CancelWithSomethingHiddenOnlyShowsItAgain) {
    for (int f4s : {1, 2}) {
        ScreenTree t = screen_tree();
        m.input.ticks_played = 0;
        opens();
        for (int i = 0; i < f4s; i++) tick({scF4});
        tick({scEsc});  // shows everything again
        leaves();
        edit(t.root);
        EXPECT_EQ(m.input.ticks_played, 3 + f4s + 1) << f4s << " F4";
    }
}

TEST_F(SliceEditor, AnEditorOfItsOwnCollectionStartsWithAnEmptyContainer) {
    choices = {3};  // Rectangle
    opens_and_rows_built();
    tick({scEquals});
    leaves();
    SLICE_EDITOR(1, "", false);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_TRUE(asked_for(
        "choice: What type of slice? | Container Sprite Text Rectangle Line Ellipse Scroll Select Grid Panel "
        "| default 0 esc -1 help sliceedit_browse_slicetype"))
        << all_asked();
    // Leaving saved the collection: the empty Container it started as, now
    // holding the Rectangle.
    Slice* loaded = keep(NewSlice(nullptr));
    ASSERT_TRUE(SliceLoadFromFile(loaded, work("slicetree_1_0.reld")));
    EXPECT_EQ(loaded->SliceType, slContainer);
    EXPECT_NE(loaded->Fill, NO);
    ASSERT_EQ(loaded->NumChildren, 1);
    EXPECT_EQ(loaded->FirstChild->SliceType, slRectangle);
    EXPECT_EQ(loaded->FirstChild->Lookup, 0);
}

// ---- Keys ------------------------------------------------------------------------------------------

TEST_F(SliceEditor, VHidesTheSliceAndRResetsItsPlacement) {
    ScreenTree t = screen_tree();
    t.text->Fill = YES;
    t.text->FillMode = SLICEFILLHORIZ;
    t.text->CoverChildren = COVERFULL;
    RealignSlice(t.text, ALIGNRIGHT, ALIGNBOTTOM, ALIGNRIGHT, ALIGNMIDDLE);
    t.text->X = 7;
    t.text->Y = 9;
    opens_and_rows_built();
    down(1);
    tick({scV});
    down(1);
    tick({scR});
    tick({scV}, {scCtrl});  // with Ctrl, V is not the visibility key
    leaves();
    edit(t.root);
    EXPECT_EQ(t.rect->Visible, NO);
    EXPECT_EQ(t.text->Visible, YES);
    EXPECT_EQ(t.text->Fill, NO);
    EXPECT_EQ(t.text->FillMode, SLICEFILLFULL);
    EXPECT_EQ(t.text->Pos(), (XYPAIR{0, 0}));
    EXPECT_EQ(t.text->AlignHoriz, ALIGNLEFT);
    EXPECT_EQ(t.text->AlignVert, ALIGNTOP);
    EXPECT_EQ(t.text->AnchorHoriz, ALIGNLEFT);
    EXPECT_EQ(t.text->AnchorVert, ALIGNTOP);
    EXPECT_EQ(t.text->CoverChildren & ~SliceLegalCoverModes(t.text), 0) << "cover modes the slice allows";
}

TEST_F(SliceEditor, PlusAddsTheChosenTypeAtTheEndOrBeforeTheCurrentSlice) {
    struct Case {
        int downs;          // from "Previous Menu"
        bool privileged;
        size_t expect_at;   // the new slice's place among the root's children
    };
    const Case cases[] = {{0, false, 4}, {2, false, 1}, {2, true, 1}};
    for (const Case& c : cases) {
        ScreenTree t = screen_tree();
        asked.clear();
        choices = {3};  // Rectangle
        m.input.ticks_played = 0;
        opens_and_rows_built();
        down(c.downs);
        tick({scEquals});
        tick({scV});  // the cursor holds the new slice
        leaves();
        edit(t.root, c.privileged ? -1 : 0, "", c.privileged);
        const std::vector<Slice*> kids = children(t.root);
        ASSERT_EQ(kids.size(), 5u) << c.downs;
        Slice* added = kids[c.expect_at];
        EXPECT_EQ(added->SliceType, slRectangle) << c.downs;
        EXPECT_EQ(added->Lookup, 0) << c.downs;
        EXPECT_EQ(added->Visible, NO) << c.downs << ": the cursor was on it";
        EXPECT_EQ(t.text->Visible, YES) << c.downs;
        const std::string types = c.privileged ? "Container Sprite Text Rectangle Line Ellipse Scroll Select Grid "
                                                 "Panel Layout"
                                               : "Container Sprite Text Rectangle Line Ellipse Scroll Select Grid "
                                                 "Panel";
        EXPECT_TRUE(asked_for("choice: What type of slice? | " + types +
                              " | default 0 esc -1 help sliceedit_browse_slicetype"))
            << all_asked();
    }
    EXPECT_EQ(EDITABLE_SLICE_TYPES.size(), 10u) << "a privileged editor leaves the list as it found it";
}

TEST_F(SliceEditor, CtrlArrowsAndLeftMoveTheCursorToRelatives) {
    struct Case {
        int downs;
        std::vector<int> press, hold;
        const char* hidden;  // the slice V hides afterwards
    };
    const Case cases[] = {
        {1, {scDown}, {scCtrl}, "text"},   {3, {scRight}, {scCtrl}, "cell0"}, {5, {scLeft}, {scCtrl}, "grid"},
        {5, {scLeft}, {}, "grid"},          {2, {scUp}, {scCtrl}, "rect"},     {1, {scUp}, {scCtrl}, "rect"},
        {1, {scLeft}, {}, "rect"},  // the root has no row: the cursor stays
    };
    for (const Case& c : cases) {
        ScreenTree t = screen_tree();
        const std::pair<const char*, Slice*> named[] = {{"rect", t.rect}, {"text", t.text}, {"grid", t.grid},
                                                        {"cell0", t.cell0}, {"cell1", t.cell1}};
        m.input.ticks_played = 0;
        opens_and_rows_built();
        down(c.downs);
        tick(c.press, c.hold);
        tick({scV});
        leaves();
        edit(t.root);
        for (const auto& [name, sl] : named)
            EXPECT_EQ(sl->Visible == NO, std::string(name) == c.hidden) << "row " << c.downs << ": " << name;
    }
}

TEST_F(SliceEditor, ShiftArrowsSortAndReparent) {
    ScreenTree t = screen_tree();
    Slice* holder = add(t.root, slContainer, 50, 40, 100, 100);
    Slice* mover = add(t.root, slContainer, 60, 70, 5, 5);
    // Rows: 1 rect, 2 text, 3 grid, 4 cell0, 5 cell1, 6 panel, 7 sprite, 8 holder, 9 mover.
    opens_and_rows_built();
    down(1);
    tick({scUp}, {scLeftShift});    // the first child: nothing
    tick({scDown}, {scLeftShift});  // rect and text change places; the cursor follows rect
    tick({scLeft}, {scLeftShift});  // a child of the root: nothing
    down(5);                    // from row 2 to row 7, the sprite
    tick({scLeft}, {scLeftShift});  // out of the panel, just after it
    down(2);                    // row 9: the mover
    tick({scDown}, {scLeftShift});  // the last child: nothing
    tick({scRight}, {scLeftShift});  // into the holder
    leaves();
    edit(t.root);
    EXPECT_EQ(children(t.root),
              (std::vector<Slice*>{t.text, t.rect, t.grid, t.panel, t.sprite, holder}));
    EXPECT_EQ(t.rect->Pos(), (XYPAIR{10, 20})) << "sorting keeps X and Y";
    EXPECT_EQ(t.sprite->Pos(), (XYPAIR{205, 105})) << "the sprite stays where the panel showed it";
    EXPECT_EQ(mover->Parent, holder);
    EXPECT_EQ(mover->Pos(), (XYPAIR{10, 30}));
}

TEST_F(SliceEditor, ShiftRightIntoAGridPutsTheSliceAtItsOrigin) {
    ScreenTree t = screen_tree();
    opens_and_rows_built();
    down(6);  // the panel, whose previous sibling is the grid
    tick({scRight}, {scLeftShift});
    leaves();
    edit(t.root);
    EXPECT_EQ(t.panel->Parent, t.grid);
    EXPECT_EQ(t.panel->Pos(), (XYPAIR{0, 0}));
    EXPECT_EQ(children(t.grid).back(), t.panel);
}

TEST_F(SliceEditor, F8DissolvesASpriteF7AndCtrl3SwitchTheirStates) {
    ScreenTree t = screen_tree();
    opens_and_rows_built();
    down(7);
    tick({scF8});
    tick({sc3}, {scCtrl});  // frame 9: the rows' frame, seven moves and F8 came before
    tick({sc3}, {scCtrl});
    leaves();
    edit(t.root);
    const SPRITESLICEDATA& dat = *t.sprite->SpriteData();
    EXPECT_NE(dat.Dissolving, NO);
    EXPECT_EQ(dat.D_Type, 5);
    EXPECT_EQ(dat.D_Time, 36);
    EXPECT_NE(dat.D_Auto, NO);
    EXPECT_EQ(dat.D_Back, NO);
    const auto& presents = m.backend().presents;
    ASSERT_EQ(presents.size(), 11u);
    EXPECT_FALSE(presents[8].is32);
    EXPECT_TRUE(presents[9].is32) << "after the first Ctrl+3";
    EXPECT_FALSE(presents[10].is32) << "after the second";
    EXPECT_EQ(OVERLAY_MESSAGE, "Switched to 8-bit color");
    EXPECT_FALSE(VPAGES_ARE_32BIT());
}

TEST_F(SliceEditor, ReleasingTheButtonOverSlicesPicksTheLastOneShowingContent) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    root->Width = 320;
    root->Height = 200;
    Slice* box = add(root, slContainer, 0, 120, 200, 80);
    Slice* rect = add(box, slRectangle, 10, 10, 40, 40);
    Slice* text = add(box, slText, 20, 20, 0, 0);
    ChangeTextSlice(text, "Hi");
    Slice* other = add(root, slRectangle, 250, 10, 20, 20);
    opens_and_rows_built();
    qeltest::TickInput& press = m.tick();
    press.mouse = XYPAIR{25, 145};
    press.buttons = MOUSELEFT;
    m.tick();  // released
    leaves();
    SLICEEDITSTATE ses;
    Slice* edited = root;
    SLICE_EDITOR(ses, edited, 0, "", false, false);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(ses.CURSLICE(), text) << "the Text, drawn over the Rectangle, was picked";
    EXPECT_EQ(box->EditorColor, UILOOK[13]);
    EXPECT_EQ(rect->EditorColor, UILOOK[13]);
    EXPECT_EQ(text->EditorColor, UILOOK[15]);
    EXPECT_EQ(other->EditorColor, UILOOK[1]);
}

TEST_F(SliceEditor, ASelectShowsTheBranchOfTheCurrentSlice) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    Slice* select = add(root, slSelect, 0, 0, 100, 100);
    add(select, slContainer, 0, 0, 10, 10);
    Slice* second = add(select, slContainer, 0, 0, 10, 10);
    add(second, slRectangle, 0, 0, 5, 5);
    opens_and_rows_built();
    down(4);  // select, first, second, the rectangle in the second
    m.quiet();
    leaves();
    edit(root);
    EXPECT_EQ(select->SelectData()->Override, 1);
    EXPECT_EQ(select->SelectData()->Index, 0);
}

TEST_F(SliceEditor, NoKeyReachesForASliceOnAHeaderRow) {
    // On "Previous Menu" and on the file row there is no current slice.
    for (int downs : {0, 1}) {
        ScreenTree t = screen_tree();
        DrawSlice(t.root, GETVISPAGE());  // the sprite takes its picture's size when first drawn
        const Saved before = saved(t.root);
        asked.clear();
        m.input.ticks_played = 0;
        opens_and_rows_built();
        down(downs);
        // Up and down, with Shift or Ctrl too, move the cursor as the menu does.
        const std::vector<std::pair<std::vector<int>, std::vector<int>>> keys = {
            {{scV}, {}},        {{scH}, {}},          {{scR}, {}},
            {{scF8}, {}},       {{scDelete}, {}},     {{scDelete}, {scLeftShift}},
            {{scLeft}, {scLeftShift}}, {{scRight}, {scLeftShift}}, {{scLeft}, {}},
            {{scRight}, {}},    {{scLeft}, {scCtrl}}, {{scRight}, {scCtrl}},
            {{scF}, {scCtrl}},  {{scC}, {scCtrl}},    {{scEquals}, {}},
            {{scNumpadPlus}, {}},
        };
        for (const auto& [press, hold] : keys) tick(press, hold);
        leaves();
        edit(t.root, -1, "thingbrowser.slice", false);
        const Saved after = saved(t.root);
        EXPECT_TRUE(RELOAD::EXT::COMPARENODES(before.root, after.root, true, false)) << "row " << downs;
        // Only the type picker asked (twice), and was cancelled.
        EXPECT_EQ(asked.size(), 2u) << all_asked();
    }
}

// ---- Deleting ------------------------------------------------------------------------------------

TEST_F(SliceEditor, DeleteRefusesSpecialSlicesAndTheRootAndAsksForTheRest) {
    struct Case {
        const char* what;
        bool privileged;
        bool special;  // the tree holds a protected slice and an engine code
        int downs;     // with the root's row shown (F5): row 1 is the root
        std::deque<bool> answers;
        const char* asked;
        bool deleted;
    };
    const Case cases[] = {
        {"a protected slice", false, true, 2, {}, "notice: Can't delete special/protected slices!", false},
        {"a container of an engine code", false, true, 3, {}, "notice: Can't delete special/protected slices!",
         false},
        {"the root", false, false, 1, {}, "notice: Can't delete the root slice!", false},
        {"the root", true, true, 1, {}, "notice: Can't delete the root slice!", false},
        {"a rectangle, no", false, true, 5, {false}, "yesno: Delete this Rectangle slice? [no] esc no", false},
        {"a rectangle, yes", false, true, 5, {true}, "yesno: Delete this Rectangle slice? [no] esc no", true},
        {"a protected slice", true, true, 2, {true}, "yesno: Delete this Rectangle slice? [no] esc no", true},
    };
    for (const Case& c : cases) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        Slice* targets[6] = {nullptr, root, nullptr, nullptr, nullptr, nullptr};
        if (c.special) {
            targets[2] = add(root, slRectangle, 0, 0, 5, 5);
            targets[2]->Protect = YES;
            targets[3] = add(root, slContainer, 0, 0, 5, 5);
            targets[4] = add(targets[3], slGrid, 0, 0, 5, 5, -102010);
        }
        Slice* plain = add(root, slRectangle, 0, 0, 5, 5);
        add(plain, slContainer, 0, 0, 1, 1);
        targets[5] = plain;
        Slice* target = targets[c.downs];
        const std::string what = std::string(c.what) + (c.privileged ? " (privileged)" : "");
        asked.clear();
        yes = c.answers;
        m.input.ticks_played = 0;
        opens_and_rows_built();
        tick({scF5});
        down(c.downs);
        tick({scDelete});
        leaves();
        const int32_t before = root->NumChildren;
        edit(root, c.privileged ? -1 : 0, "", c.privileged);
        EXPECT_EQ(asked, std::vector<std::string>{c.asked}) << what;
        const std::vector<Slice*> kids = children(root);
        const bool gone = std::find(kids.begin(), kids.end(), target) == kids.end() && target != root;
        EXPECT_EQ(gone, c.deleted) << what;
        if (!c.deleted) {
            EXPECT_EQ(root->NumChildren, before) << what;
        }
    }
}

// ---- Copy and paste ------------------------------------------------------------------------------

class CopyPaste : public SliceEditor {
  protected:
    // The root holds a Container (with a Special slice of an engine code and
    // a protected Rectangle), the Text, then a Map slice.
    void SetUp() override {
        SliceEditor::SetUp();
        root = keep(NewSliceOfType(slContainer, nullptr, 0));
        holder = add(root, slContainer, 0, 0, 50, 50);
        special = add(holder, slSpecial, 0, 0, 10, 10, -102004);
        guarded = add(holder, slRectangle, 10, 10, 10, 10);
        guarded->Protect = YES;
        text = add(root, slText, 100, 0, 0, 0);
        ChangeTextSlice(text, "T");
        map = add(root, slMap, 0, 0, 10, 10);
    }
    static void expect_cleaned(Slice* copy, const std::string& what) {
        ASSERT_NE(copy, nullptr) << what;
        EXPECT_EQ(copy->SliceType, slContainer) << what;
        const std::vector<Slice*> kids = children(copy);
        ASSERT_EQ(kids.size(), 2u) << what;
        EXPECT_EQ(kids[0]->SliceType, slContainer) << what << ": the Special slice";
        EXPECT_EQ(kids[0]->Lookup, 0) << what;
        EXPECT_EQ(kids[0]->Protect, NO) << what;
        EXPECT_EQ(kids[1]->SliceType, slRectangle) << what;
        EXPECT_EQ(kids[1]->Protect, NO) << what;
    }
    static void expect_whole(Slice* copy, const std::string& what) {
        ASSERT_NE(copy, nullptr) << what;
        const std::vector<Slice*> kids = children(copy);
        ASSERT_EQ(kids.size(), 2u) << what;
        EXPECT_EQ(kids[0]->SliceType, slSpecial) << what;
        EXPECT_EQ(kids[0]->Lookup, -102004) << what;
        EXPECT_NE(kids[1]->Protect, NO) << what;
    }
    void ctrl(int key) { tick({key}, {scCtrl}); }

    Slice *root = nullptr, *holder = nullptr, *special = nullptr, *guarded = nullptr, *text = nullptr,
          *map = nullptr;
};

TEST_F(CopyPaste, ACopyOfSpecialSlicesLosesWhatMakesThemSpecialUnlessPrivileged) {
    for (bool privileged : {false, true}) {
        SetUp();
        m.input.ticks_played = 0;
        opens_and_rows_built();
        down(1);  // the holder
        ctrl(scC);
        down(3);  // the Text
        ctrl(scV);
        ctrl(scV);  // the clipboard stays for more pastes
        leaves();
        edit(root, privileged ? -1 : 0, "", privileged);
        const std::vector<Slice*> kids = children(root);
        ASSERT_EQ(kids.size(), 5u) << privileged;
        EXPECT_EQ(kids[0], holder);
        EXPECT_EQ(kids[3], text) << "pasted just before the Text";
        for (int i : {1, 2}) {
            if (privileged)
                expect_whole(kids[i], "privileged");
            else
                expect_cleaned(kids[i], "not privileged");
        }
    }
}

TEST_F(CopyPaste, ACopyOnAHeaderRowTakesTheWholeCollectionLikewiseCleaned) {
    for (bool privileged : {false, true}) {
        SetUp();
        m.input.ticks_played = 0;
        opens_and_rows_built();
        ctrl(scC);
        ctrl(scV);
        leaves();
        edit(root, privileged ? -1 : 0, "", privileged);
        const std::vector<Slice*> kids = children(root);
        ASSERT_EQ(kids.size(), 5u) << privileged << ": the Map slice is never copied";
        EXPECT_EQ(kids[2], map);
        EXPECT_EQ(kids[4]->SliceType, slText) << "in the collection's order, at its end";
        if (privileged)
            expect_whole(kids[3], "privileged");
        else
            expect_cleaned(kids[3], "not privileged");
    }
}

TEST_F(CopyPaste, ShiftDeleteCopiesAndThenAsks) {
    yes = {false};
    opens_and_rows_built();
    down(4);  // the Text
    tick({scDelete}, {scLeftShift});
    m.quiet();  // Shift and Delete up again
    down(1);    // the Map slice
    ctrl(scV);
    leaves();
    edit(root);
    EXPECT_EQ(asked, std::vector<std::string>{"yesno: Delete this Text slice? [no] esc no"});
    const std::vector<Slice*> kids = children(root);
    ASSERT_EQ(kids.size(), 4u);
    EXPECT_EQ(kids[1], text);
    EXPECT_EQ(kids[2]->SliceType, slText);
    EXPECT_EQ(kids[3], map);
}

TEST_F(CopyPaste, AMapSliceCopiesToNothing) {
    opens_and_rows_built();
    down(5);
    ctrl(scC);
    ctrl(scV);
    leaves();
    edit(root, -1, "", true);
    EXPECT_EQ(root->NumChildren, 3);
}

// ---- The nested editor -----------------------------------------------------------------------------

TEST_F(SliceEditor, CtrlFEditsASubtreeInAnEditorOfItsOwn) {
    ScreenTree t = screen_tree();
    Slice* marker = add(t.root, slRectangle, 250, 150, 40, 30);
    ChangeRectangleSlice(marker, -2, 77, -99, BORDERNONE);
    choices = {0};  // a Container
    opens_and_rows_built();
    down(3);  // the grid
    tick({scF}, {scCtrl});
    // The nested editor: its rows are "Previous Menu", the grid, cell0, cell1.
    opens_and_rows_built();
    down(1);
    tick({scDelete});  // the grid is its root
    down(2);
    tick({scEquals});  // the cursor is on cell1: a Container before it
    leaves();
    leaves();
    SLICEEDITSTATE ses;
    Slice* edited = t.root;
    SLICE_EDITOR(ses, edited, 0, "", false, true);
    EXPECT_EQ(m.overruns(), 0);
    ASSERT_EQ(asked.size(), 2u) << all_asked();
    EXPECT_EQ(asked[0], "notice: Can't delete the root slice!");
    EXPECT_TRUE(asked[1].find("Grid Panel |") != std::string::npos) << asked[1] << ": no Layout when nested";
    ASSERT_EQ(t.grid->NumChildren, 3);
    Slice* added = children(t.grid)[1];
    EXPECT_EQ(added->SliceType, slContainer);
    // The outer rows were rebuilt after the nested editor closed.
    bool listed = false;
    for (const SLICEEDITMENUITEM& row : ses.SLICEMENU) listed = listed || row.HANDLE == added;
    EXPECT_TRUE(listed);
    // The nested editor drew only the grid: the marker shows in the outer
    // editor's frames and not in the nested one's.
    const auto& presents = m.backend().presents;
    const auto at = [](const qeltest::PresentedFrame& f) { return f.pixels8[160 * 320 + 260]; };
    ASSERT_EQ(presents.size(), 11u) << "4 of the outer editor, 6 of the nested one, 1 more";
    EXPECT_EQ(at(presents[1]), 77) << "the outer editor";
    EXPECT_NE(at(presents[5]), 77) << "the nested editor";
    EXPECT_EQ(at(presents[10]), 77) << "the outer editor again";
}

// ---- The frame -------------------------------------------------------------------------------------

class EditorFrame : public SliceEditor {
  protected:
    // What the editor shows in its frame number `frame`: the chequer, the
    // tree on the draw root, ants around the current slice, the rows, and the
    // footer. The cursor row's colours flash with the frames (the menu's
    // phase) and with the ticks (GLOBAL_TOG and the tick count, tog0 and
    // tick0 at the first frame).
    int32_t compose(Slice* root, const std::vector<std::string>& rows, int32_t pt, size_t frame, Slice* ants_on) {
        const int32_t page = ALLOCATEPAGE(320, 200, 8);
        pages_.push_back(page);
        const int32_t saved_tog = GLOBAL_TOG, saved_ticks = TICKCOUNT;
        GLOBAL_TOG = tick_tog(frame);
        TICKCOUNT = tick0 + static_cast<int32_t>(frame);
        int32_t chequer = 0;
        DRAW_BACKGROUND(VPAGES[page], BGCHEQUER, chequer);
        RECTANGLE(VPAGES[page], 0, 0, 320, 200, UILOOK[0]);  // the draw root, as large as the window
        Slice* copy = CloneSliceTree(root, true, true);
        DrawSlice(copy, page);
        DeleteSlice(copy);
        if (ants_on) DRAWANTS(VPAGES[page], ants_on->ScreenX, ants_on->ScreenY, ants_on->Width, ants_on->Height);
        StrArray menu(0, static_cast<int32_t>(rows.size()) - 1);
        for (size_t i = 0; i < rows.size(); i++) menu[static_cast<int32_t>(i)] = rows[i];
        MENUSTATE st;
        st.AUTOSIZE = YES;
        st.AUTOSIZE_IGNORE_PIXELS = 14;
        st.LAST = static_cast<int32_t>(rows.size()) - 1;
        st.PT = pt;
        st.HOVER = -1;  // the mouse, at (0, 0), is left of the rows
        st.TOG = static_cast<int32_t>(frame % 2);
        MENUOPTIONS opts;
        opts.EDGED = YES;
        opts.HIGHLIGHT = YES;
        opts.ITEMSPACING = -1;
        STANDARDMENU(menu, st, 8, 0, page, opts);
        DRAW_FULLSCREEN_SCROLLBAR(st, 0, page, ALIGNLEFT);
        EDGEPRINT("+ to add a slice. SHIFT+arrows to sort", 8, POS_END, UILOOK[13], page);
        GLOBAL_TOG = saved_tog;
        TICKCOUNT = saved_ticks;
        return page;
    }
    int32_t tick_tog(size_t frame) const { return tog0 ^ static_cast<int32_t>(frame % 2); }
    static std::string first_difference(const std::vector<uint8_t>& shown, int32_t page) {
        const Frame* f = VPAGES[page];
        for (int y = 0; y < 200; y++)
            for (int x = 0; x < 320; x++)
                if (shown[y * 320 + x] != f->image[y * f->pitch + x])
                    return std::to_string(x) + "," + std::to_string(y) + ": " + std::to_string(shown[y * 320 + x]) +
                           " not " + std::to_string(f->image[y * f->pitch + x]);
        return "";
    }
    void TearDown() override {
        for (int32_t p : pages_) FREEPAGE(p);
        SliceEditor::TearDown();
    }
    std::vector<int32_t> pages_;
    int32_t tog0 = 0, tick0 = 0;
};

TEST_F(EditorFrame, RowsOverTheTreeOnTheChequerWithTheirColours) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    root->Width = 320;
    root->Height = 200;
    Slice* rect = add(root, slRectangle, 200, 120, 30, 20);
    ChangeRectangleSlice(rect, -2, 40, -99, BORDERNONE);
    Slice* hidden = add(root, slRectangle, 240, 150, 30, 20);
    ChangeRectangleSlice(hidden, -2, 41, -99, BORDERNONE);
    hidden->Visible = NO;
    opens();
    m.quiet();     // frame 0: the rows built, the cursor on "Previous Menu"
    down(2);       // frames 1 and 2: on the hidden rectangle
    m.quiet();     // frame 3
    tick({scF7});  // frame 4: no ants
    leaves();
    tog0 = GLOBAL_TOG;
    tick0 = TICKCOUNT;
    edit(root);
    const std::string text = "${K113} ";
    const std::string rect_row = "Rectangle 200,120(30x20)" + text;
    const std::string hidden_row = "Rectangle 240,150(30x20)" + text;
    const auto& presents = m.backend().presents;
    ASSERT_EQ(presents.size(), 5u);
    // Before any mouse picking a visible slice's row has the menu's own
    // colours; a hidden slice's row is in UI colour 5.
    EXPECT_EQ(first_difference(presents[0].pixels8,
                               compose(root, {"Previous Menu", rect_row, FGCOL_TEXT(hidden_row, 105)}, 0, 0, nullptr)),
              "");
    // The mouse (over nothing but the root) gives every listed slice UI
    // colour 1; on the cursor a hidden slice's row is in UI colours 5 and 6
    // by turns.
    for (size_t f : {2u, 3u, 4u}) {
        EXPECT_EQ(first_difference(presents[f].pixels8,
                                   compose(root,
                                           {"Previous Menu", FGCOL_TEXT(rect_row, 101),
                                            FGCOL_TEXT(hidden_row, 105 + tick_tog(f))},
                                           2, f, f == 4 ? nullptr : hidden)),
                  "")
            << "frame " << f << (f == 4 ? ", after F7: no ants" : "");
    }
}

TEST_F(EditorFrame, ManyRowsGetAScrollbarAlongTheLeftEdge) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    root->Width = 320;
    root->Height = 200;
    std::vector<std::string> rows = {"Previous Menu"};
    for (int i = 0; i < 40; i++) {
        add(root, slContainer, i, 0, 1, 1);
        rows.push_back("Container " + std::to_string(i) + ",0(1x1)${K113} ");
    }
    opens();
    m.quiet();
    leaves();
    tog0 = GLOBAL_TOG;
    tick0 = TICKCOUNT;
    edit(root);
    const auto& presents = m.backend().presents;
    ASSERT_EQ(presents.size(), 1u);
    const int32_t expected = compose(root, rows, 0, 0, nullptr);
    EXPECT_EQ(first_difference(presents[0].pixels8, expected), "");
    // The bar itself is there: a column of the left edge not in the chequer's colours.
    int32_t chequer = 0;
    const int32_t plain = ALLOCATEPAGE(320, 200, 8);
    pages_.push_back(plain);
    DRAW_BACKGROUND(VPAGES[plain], BGCHEQUER, chequer);
    RECTANGLE(VPAGES[plain], 0, 0, 320, 200, UILOOK[0]);
    int bar = 0;
    for (int y = 0; y < 200; y++) bar += presents[0].pixels8[y * 320 + 3] != VPAGES[plain]->image[y * VPAGES[plain]->pitch + 3];
    EXPECT_GT(bar, 100);
}

}  // namespace
