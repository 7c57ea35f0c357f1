// What the tree menu uses of the property screen: the editable types, the
// fill and cover-children rules, the arrow-key coordinate editor and the
// slice-type picker.
#include <gtest/gtest.h>

#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/shapeslices.h"
#include "sliceedit_testing.h"

using namespace tooltest;

namespace {

// Checks the property-screen functions that the tree menu calls, partly by calling them directly
// and partly by running the editor on queued key ticks. Direct calls compare a slice's fields, or
// a variable passed by reference, with tables of expected values. Runs of the editor need their
// ticks queued before the call, because the call returns only once the script reaches a key that
// leaves. Questions and help pages asked for on the way are recorded in the fixture's list and
// compared as text.
constexpr int scF7 = 65;

class Detail : public SliceEditorTest {};

TEST_F(Detail, TheTenEditableTypesInTheirOrder) {
    EXPECT_EQ(EDITABLE_SLICE_TYPES,
              (std::vector<int32_t>{slContainer, slSprite, slText, slRectangle, slLine, slEllipse, slScroll, slSelect,
                                    slGrid, slPanel}));
    // An editor whose list was left longer cuts it back, and puts it back as it was.
    EDITABLE_SLICE_TYPES.push_back(slLayout);
    // The list now holds twelve entries. The size check at the end expects twelve again, so the
    // cut to ten lasts only while the editor runs.
    EDITABLE_SLICE_TYPES.push_back(slMap);
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    opens();
    m.quiet();
    // This key leads to one recorded question. Its text is the only view the test has of the type
    // list in use while the editor is open.
    tick({scEquals});
    leaves();
    Slice* edited = root;
    SLICE_EDITOR(edited, 0, "", false, false);
    EXPECT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].find("Layout"), std::string::npos) << asked[0];
    EXPECT_EQ(EDITABLE_SLICE_TYPES.size(), 12u);
}

// Each case sets up one slice, reports one field as changed and compares fill, position and cover
// mode afterwards. A change to one axis ends the fill and the covering along that axis only, and
// the position on an axis whose fill ended becomes 0.
TEST_F(Detail, FillAndCoverRulesByTheChangedProperty) {
    struct Case {
        const char* what;
        int32_t type;
        int32_t fill;
        FILLMODES mode;
        int32_t cover;
        int field;  // 0 Width, 1 Height, 2 Fill, 3 FillMode, 4 CoverChildren, 5 SliceType, 6 X
        int32_t want_fill;
        FILLMODES want_mode;
        int32_t want_x, want_y;
        int32_t want_cover;  // before the legal modes' mask, which every case but 0, 1 and 6 applies
    };
    // The slice starts at (7, 9), so a 0 in the expected position marks an axis whose fill was
    // ended. Covering both axes of a full fill shows the steps: ending the horizontal part leaves
    // SLICEFILLVERT, then ending the vertical part sets Fill to NO and leaves the mode at
    // SLICEFILLVERT, with X and Y both 0.
    const Case cases[] = {
        {"width of a full fill", slContainer, YES, SLICEFILLFULL, COVERFULL, 0, YES, SLICEFILLVERT, 0, 9, COVERVERT},
        {"width of a horizontal fill", slContainer, YES, SLICEFILLHORIZ, COVERHORIZ, 0, NO, SLICEFILLHORIZ, 0, 9,
         COVERNONE},
        {"width of a vertical fill", slContainer, YES, SLICEFILLVERT, COVERNONE, 0, YES, SLICEFILLVERT, 7, 9,
         COVERNONE},
        {"width without fill", slContainer, NO, SLICEFILLFULL, COVERFULL, 0, NO, SLICEFILLFULL, 7, 9, COVERVERT},
        {"height of a full fill", slContainer, YES, SLICEFILLFULL, COVERFULL, 1, YES, SLICEFILLHORIZ, 7, 0,
         COVERHORIZ},
        {"height of a vertical fill", slContainer, YES, SLICEFILLVERT, COVERNONE, 1, NO, SLICEFILLVERT, 7, 0,
         COVERNONE},
        {"height of a horizontal fill", slContainer, YES, SLICEFILLHORIZ, COVERNONE, 1, YES, SLICEFILLHORIZ, 7, 9,
         COVERNONE},
        {"fill", slContainer, NO, SLICEFILLFULL, COVERFULL, 2, NO, SLICEFILLFULL, 7, 9, COVERFULL},
        {"fill mode", slContainer, YES, SLICEFILLHORIZ, COVERFULL, 3, YES, SLICEFILLHORIZ, 7, 9, COVERFULL},
        {"cover horizontally a full fill", slContainer, YES, SLICEFILLFULL, COVERHORIZ, 4, YES, SLICEFILLVERT, 0,
         9, COVERHORIZ},
        {"cover both of a full fill", slContainer, YES, SLICEFILLFULL, COVERFULL, 4, NO, SLICEFILLVERT, 0, 0,
         COVERFULL},
        {"cover of a grid", slGrid, NO, SLICEFILLFULL, COVERFULL, 4, NO, SLICEFILLFULL, 7, 9, COVERFULL},
        {"type", slGrid, NO, SLICEFILLFULL, COVERFULL, 5, NO, SLICEFILLFULL, 7, 9, COVERFULL},
        {"another property", slGrid, YES, SLICEFILLFULL, COVERFULL, 6, YES, SLICEFILLFULL, 7, 9, COVERFULL},
    };
    for (const Case& c : cases) {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        Slice* sl = add(root, c.type, 7, 9, 10, 10);
        sl->Fill = c.fill;
        sl->FillMode = c.mode;
        sl->CoverChildren = static_cast<COVERMODES>(c.cover);
        // The index in Case::field picks from this array, so its order must match the numbering
        // given there.
        const void* fields[] = {&sl->Width, &sl->Height, &sl->Fill, &sl->FillMode, &sl->CoverChildren,
                                &sl->SliceType, &sl->X};
        // The changed property is identified by the address of the field, not by a name or number,
        // so the pointer has to point into this very slice.
        SLICE_EDIT_UPDATES(sl, fields[c.field]);
        EXPECT_EQ(sl->Fill, c.want_fill) << c.what;
        EXPECT_EQ(sl->FillMode, c.want_mode) << c.what;
        EXPECT_EQ(sl->X, c.want_x) << c.what;
        EXPECT_EQ(sl->Y, c.want_y) << c.what;
        // Fields 2 to 5 are fill, fill mode, cover and type. For these the expected cover mode is
        // cut down to what the slice's type and fill allow after the update, so the mask is
        // computed from the updated slice.
        const bool masked = c.field >= 2 && c.field <= 5;
        EXPECT_EQ(sl->CoverChildren, masked ? (c.want_cover & SliceLegalCoverModes(sl)) : c.want_cover) << c.what;
    }
    // Null for both arguments must be accepted; returning is all that is checked.
    SLICE_EDIT_UPDATES(nullptr, nullptr);
}

// Steps a size by keys and checks that the fill rules run during the editing, not just at its end.
// A plain step is 1 and a step with Shift is 10.
TEST_F(Detail, TheCoordinateEditorStepsWhileKeysAreHeld) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    root->Width = 320;
    root->Height = 200;
    Slice* sl = add(root, slRectangle, 0, 0, 20, 30);
    sl->Fill = YES;  // a full fill, whose width the editor ends
    bool ants = true;
    m.quiet();  // the first reading of the keys
    // The first list of a tick is newly pressed keys, the second is held ones. This held Right and
    // the pressed Right after it add 1 each, which gives the + 2 in the expected width.
    tick({}, {scRight});
    tick({scRight});
    tick({}, {scDown, scLeftShift});
    tick({}, {scUp, scLeft});
    for (int i = 0; i < 30; i++) tick({}, {scLeft});
    tick({scF7});
    tick({scF1});
    tick({scEnter});
    // The slice's own fields are passed by reference, so each step is seen at once by the layout
    // and by the fill rules. The first width step turns the full fill into a vertical one, the
    // height becomes 200, and the later height steps then end the fill.
    SLICE_EDITOR_XY(sl->Width, sl->Height, sl, root, ants);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(sl->Width, 20 + 2 - 1 - 30) << "no bounds: below zero";
    EXPECT_EQ(sl->Height, 200 + 10 - 1) << "filling vertically after the first step, it took the root's height";
    EXPECT_EQ(sl->Fill, NO) << "the width and then the height ended the fill";
    EXPECT_FALSE(ants);
    EXPECT_EQ(asked, std::vector<std::string>{"help: sliceedit_xy"});

    // Space and the cancel control leave too.
    for (int key : {scSpace, scEsc}) {
        // These are plain variables outside the slice, so only the stepping itself is checked
        // here: x goes from 5 to 6 and y stays.
        int32_t x = 5, y = 6;
        m.quiet();
        tick({}, {scRight});
        tick({key});
        // The count is cleared so that it covers this run alone.
        m.input.overruns = 0;
        SLICE_EDITOR_XY(x, y, sl, root, ants);
        EXPECT_EQ(m.overruns(), 0) << key;
        EXPECT_EQ(x, 6) << key;
        EXPECT_EQ(y, 6) << key;
    }
}

// Compares the one presented frame, pixel by pixel, with a page drawn by hand in the same order.
TEST_F(Detail, TheCoordinateEditorsFrame) {
    Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
    root->Width = 320;
    root->Height = 200;
    Slice* sl = add(root, slRectangle, 40, 50, 20, 30);
    ChangeRectangleSlice(sl, -2, 33, -99, BORDERNONE);
    bool ants = true;
    m.quiet();
    tick({}, {scRight});
    // Leaving presents nothing more, which is why one frame is expected for two ticks.
    tick({scEnter});
    SLICE_EDITOR_XY(sl->X, sl->Y, sl, root, ants);
    const auto& presents = m.backend().presents;
    ASSERT_EQ(presents.size(), 1u);
    // The chequer, the tree, the ants around the moved slice and the line of help.
    const int32_t page = ALLOCATEPAGE(320, 200, 8);
    int32_t chequer = 0;
    DRAW_BACKGROUND(VPAGES[page], BGCHEQUER, chequer);
    // X is 41 and not 40, because the frame is drawn after the step of its own tick.
    RECTANGLE(VPAGES[page], 41, 50, 20, 30, 33);
    DRAWANTS(VPAGES[page], 41, 50, 20, 30);
    EDGEPRINT("Arrow keys to edit, SHIFT for speed", 0, POS_END, UILOOK[13], page);
    int diffs = 0;
    // The presented pixels are packed 320 to a row, while the page's rows lie pitch bytes apart,
    // so the two need different index formulas.
    for (int y = 0; y < 200; y++)
        for (int x = 0; x < 320; x++) diffs += presents[0].pixels8[y * 320 + x] != VPAGES[page]->image[y * VPAGES[page]->pitch + x];
    FREEPAGE(page);
    EXPECT_EQ(diffs, 0);
}

// The picker returns whether a type was chosen and changes its argument only then.
TEST_F(Detail, TheTypePickerOffersTheGivenTypesByName) {
    struct Case {
        std::vector<int32_t> allowed;
        int32_t start;
        std::deque<int32_t> answer;
        bool chosen;
        int32_t type;
        const char* asked;
    };
    // The default is the index of the current type within the allowed ones: slText is number 1 of
    // Container, Text, Grid, and answer 2 gives slGrid. slMap is not among the allowed types, so
    // the default falls to 0. With an empty list nothing is asked, even though an answer is
    // waiting.
    const Case cases[] = {
        {{slContainer, slText, slGrid}, slText, {2}, true, slGrid,
         "choice: What type of slice? | Container Text Grid | default 1 esc -1 help sliceedit_browse_slicetype"},
        {{slContainer, slText}, slMap, {}, false, slMap,
         "choice: What type of slice? | Container Text | default 0 esc -1 help sliceedit_browse_slicetype"},
        {{slRectangle}, slRectangle, {0}, true, slRectangle,
         "choice: What type of slice? | Rectangle | default 0 esc -1 help sliceedit_browse_slicetype"},
        {{}, slText, {0}, false, slText, nullptr},
    };
    for (const Case& c : cases) {
        asked.clear();
        // Assigning replaces the whole queue, so an answer left unused by one case cannot reach
        // the next.
        choices = c.answer;
        int32_t type = c.start;
        EXPECT_EQ(SLICE_EDIT_DETAIL_BROWSE_SLICETYPE(type, c.allowed), c.chosen);
        EXPECT_EQ(type, c.type);
        EXPECT_EQ(asked, c.asked ? std::vector<std::string>{c.asked} : std::vector<std::string>{});
    }
}

}  // namespace
