// The Text slice: measuring, wrapping, the plain renderer's window of lines
// and its cursor (compared with pages printed by PRINTSTR at the rules'
// offsets), the markup renderer's cursor, changes and stored nodes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/shapeslices.h"
#include "slices/slicetypes_testing.h"
#include "slices/textslice.h"
#include "storage/reload.h"

namespace {

using slicetest::TypedSliceTest;

// The helpers build a text slice and reach its TextSliceData, so a test can also write fields
// directly. A size that depends on such a field is stale until the slice is changed or drawn
// again.
class TextSlices : public TypedSliceTest {
  protected:
    // The string goes in through ChangeTextSlice and not straight into S, so the slice comes back
    // already measured.
    Slice* text(const std::string& s) {
        Slice* sl = root(slText);
        ChangeTextSlice(sl, s);
        return sl;
    }
    static TextSliceData* data(Slice* sl) { return GetTextSliceData(sl); }
};

// Lines "line 0" to "line 11".
std::string twelve_lines() {
    std::string s;
    // The separator goes before each line but the first. A newline at the end would add a
    // thirteenth line, and the window test counts on 12 lines of 10 pixels, a height of 120.
    for (int i = 0; i < 12; i++) s += (i ? "\n" : "") + std::string("line ") + std::to_string(i);
    return s;
}

TEST_F(TextSlices, MeasuredWhenMadeAndWhenChanged) {
    TextSliceData dat;
    dat.S = "Hello";
    Slice* sl = NewTextSlice(nullptr, dat);
    // A character cell is 8 pixels wide and a line is 10 high. Making the slice sets the width, 5
    // * 8 = 40, but the height stays 0 until ChangeTextSlice runs, here without a new string.
    EXPECT_EQ(sl->Width, 40);
    EXPECT_EQ(sl->Height, 0);
    ChangeTextSlice(sl);
    EXPECT_EQ(sl->Width, 40);
    EXPECT_EQ(sl->Height, 10);
    EXPECT_EQ(data(sl)->S, "Hello");
    ChangeTextSlice(sl, "ab\nabcdef");
    // The longest line decides the width, 6 * 8 = 48, and two lines give 20.
    EXPECT_EQ(sl->Width, 48);
    EXPECT_EQ(sl->Height, 20);
    DeleteSlice(sl);

    // The markup renderer measures with its own layout.
    Slice* markup = root(slText);
    // This must be set before the text, because ChangeTextSlice measures at once and the flag
    // decides which layout it uses.
    data(markup)->Use_Render_Text = YES;
    ChangeTextSlice(markup, "abc\nde");
    EXPECT_EQ(markup->Width, 24);
    EXPECT_EQ(markup->Height, 20);
    expect_quiet();
}

TEST_F(TextSlices, WrappingWidths) {
    const std::string letters(100, 'x');
    struct Case {
        const char* what;
        int32_t x, width;
        size_t first_line;
    };
    // The first line holds width / 8 characters, rounded down: 87 / 8 gives 10. A width below one
    // cell is replaced by what is left of the 320 pixel page: (320 - 30) / 8 = 36 at X 30, and 320
    // / 8 = 40 at X 0. At or past the right edge nothing is left, and a line still takes one
    // character, so wrapping always moves on.
    const Case cases[] = {
        {"width 80", 0, 80, 10},
        {"width 87", 0, 87, 10},
        {"width 8", 0, 8, 1},
        {"width 5 at 30: the page's rest", 30, 5, 36},
        {"width 0 at 0", 0, 0, 40},
        {"width 5 at the page's edge", 320, 5, 1},
        {"width 5 past the page", 1000, 5, 1},
    };
    for (const Case& c : cases) {
        Slice* sl = text(letters);
        sl->X = c.x;
        sl->Width = c.width;
        // The arguments before YES keep the string, the colour and the outline, so wrapping is the
        // one thing that changes. X and Width are set first because the line length is worked out
        // from both.
        ChangeTextSlice(sl, TEXT_SLICE_KEEP, -99, -2, YES);
        std::vector<std::string> lines;
        WrapTextSlice(sl, lines);
        ASSERT_FALSE(lines.empty()) << c.what;
        EXPECT_EQ(lines[0].size(), c.first_line) << c.what;
        EXPECT_EQ(data(sl)->Line_Count, static_cast<int32_t>(lines.size())) << c.what;
        EXPECT_EQ(sl->Width, c.width) << c.what << ": a wrapping slice keeps its width";
        EXPECT_EQ(sl->Height, 10 * static_cast<int32_t>(lines.size())) << c.what;
        DrawSlice(sl, page());  // draws, without reports
    }
    expect_quiet();
}

TEST_F(TextSlices, TheLineWindowDrawsLinesAtTheirOffsets) {
    Slice* sl = text(twelve_lines());
    sl->X = 10;
    sl->Y = 30;
    data(sl)->First_Line = 3;
    data(sl)->Line_Limit = 4;
    DrawSlice(sl, page());
    EXPECT_EQ(sl->Height, 40);
    // The same picture is made on a second page with PRINTSTR, and an empty list from differences
    // means that both pages agree. The colour has to be set before printing.
    const int want = expected_page();
    TEXTCOLOR(113, 0);
    for (int i = 3; i <= 6; i++) PRINTSTR("line " + std::to_string(i), 10, 30 + (i - 3) * 10, want);
    EXPECT_EQ(differences(want), std::vector<std::string>{});

    // A limit of 0 means no lines at all; -1, used further down, means no limit. The page is
    // cleared first because drawing leaves the old pixels in place.
    data(sl)->Line_Limit = 0;
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(sl->Height, 0);
    EXPECT_EQ(count_not(0), 0);

    // A negative first line is raised to 0 and kept.
    data(sl)->Line_Limit = -1;
    data(sl)->First_Line = -4;
    DrawSlice(sl, page());
    EXPECT_EQ(data(sl)->First_Line, 0);
    EXPECT_EQ(sl->Height, 120);
    expect_quiet();
}

TEST_F(TextSlices, ColoursOfTheText) {
    struct Case {
        int32_t col;
        int32_t drawn;
    };
    // Colour 15 is drawn as it stands, and 0 gives the default, 113. The two negative values fit
    // 99 - col: -1 gives 100 and -14 gives 113.
    const Case cases[] = {{0, 113}, {-14, 113}, {15, 15}, {-1, 100}};
    for (const Case& c : cases) {
        FRAME_CLEAR(page_frame(), 0);
        Slice* sl = text("W");
        ChangeTextSlice(sl, TEXT_SLICE_KEEP, c.col);
        DrawSlice(sl, page());
        const int want = expected_page();
        TEXTCOLOR(c.drawn, 0);
        PRINTSTR("W", 0, 0, want);
        EXPECT_EQ(differences(want), std::vector<std::string>{}) << c.col;
        // Two blank pages would also compare as equal, so something must really have been drawn.
        EXPECT_GT(count_not(0), 0) << c.col;
    }
    expect_quiet();
}

TEST_F(TextSlices, ThePlainCursorBlinksOneCellPastTheText) {
    Slice* sl = text("Hello");
    sl->X = 16;
    sl->Y = 20;
    data(sl)->Show_Insert = YES;
    data(sl)->Insert = 5;
    // Each draw flips the phase, so the cursor is colour 108 on the first draw and 107 on the
    // second.
    for (int32_t ui : {8, 7}) {  // the first draw flips the phase to 1
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sl, page());
        const int want = expected_page();
        // Offset 5 is one past the last letter, so the block starts at 16 + 5 * 8 = 56. It is
        // painted before the text because the letters go on top of it.
        RECTANGLE(VPAGES[want], 16 + 5 * 8, 20, 8, 8, 100 + ui);
        TEXTCOLOR(113, 0);
        PRINTSTR("Hello", 16, 20, want);
        EXPECT_EQ(differences(want), std::vector<std::string>{}) << ui;
    }
    // On the second line of two, from its own start.
    ChangeTextSlice(sl, "ab\ncd");
    // The newline counts as a character: a 0, b 1, newline 2, c 3, d 4. The d is in column 1 of
    // the second line, at x 24 and y 30. This is the third draw, so the colour is 108 again.
    data(sl)->Insert = 4;  // the "d"
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    const int want = expected_page();
    RECTANGLE(VPAGES[want], 16 + 8, 30, 8, 8, 108);
    TEXTCOLOR(113, 0);
    PRINTSTR("ab", 16, 20, want);
    PRINTSTR("cd", 16, 30, want);
    EXPECT_EQ(differences(want), std::vector<std::string>{});
    // A negative offset shows none.
    data(sl)->Insert = -1;
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(count_not(0) > 0, true);
    // The fourth draw would use 107 for the cursor, so that is the colour that must be missing
    // from both text lines.
    for (int y = 20; y < 40; y++)
        for (int x = 0; x < 320; x++) ASSERT_NE(pixel(x, y), 107) << x << "," << y;
    expect_quiet();
}

TEST_F(TextSlices, TheMarkupCursorIsAHighlightedCharacter) {
    struct Case {
        const char* s;
        int32_t insert;
        int cell;  // the cell that is highlighted, -1 none
    };
    // Offset 5 in "Hello" is the cell after the text, and offset 2 in "ab\ncd" is the newline,
    // shown as the cell after the b. With a negative offset no cell may be highlighted.
    const Case cases[] = {{"Hello", 5, 5}, {"Hello", 1, 1}, {"Hello", -3, -1}, {"ab\ncd", 2, 2}};
    for (const Case& c : cases) {
        // A new slice for each case starts the blink phase afresh, so its first draw is the one in
        // colour 108.
        Slice* sl = root(slText);
        data(sl)->Use_Render_Text = YES;
        data(sl)->Show_Insert = YES;
        data(sl)->Insert = c.insert;
        ChangeTextSlice(sl, c.s);
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sl, page());
        // The first draw's phase is 1: "Highlight B".
        int in_cell = 0, elsewhere = 0;
        // The area covers two lines of text. A highlighted pixel counts as right only in the top
        // line and in the expected column, x / 8; for cell -1 every such pixel is counted as
        // elsewhere.
        for (int y = 0; y < 20; y++)
            for (int x = 0; x < 100; x++)
                if (pixel(x, y) == 108) (c.cell >= 0 && y < 10 && x / 8 == c.cell ? in_cell : elsewhere)++;
        EXPECT_EQ(elsewhere, 0) << c.s << " " << c.insert;
        if (c.cell >= 0) {
            EXPECT_GT(in_cell, 0) << c.s << " " << c.insert;
        }
        EXPECT_EQ(data(sl)->Insert_Tog, 1);
    }
    expect_quiet();
}

TEST_F(TextSlices, ChangesKeepValuesAndStoredNodes) {
    Slice* sl = text("abc");
    TextSliceData* dat = data(sl);
    ChangeTextSlice(sl, TEXT_SLICE_KEEP, 5, YES, YES, 7);
    EXPECT_EQ(dat->Col, 5);
    EXPECT_EQ(dat->Outline, YES);
    EXPECT_EQ(dat->Wrap, YES);
    EXPECT_EQ(dat->BgCol, 7);
    // These are the keep values: TEXT_SLICE_KEEP for the string, -99 for the colour, -2 for
    // outline and wrap, and -1 for the background.
    ChangeTextSlice(sl, TEXT_SLICE_KEEP, -99, -2, -2, -1);
    EXPECT_EQ(dat->S, "abc");
    EXPECT_EQ(dat->Col, 5);
    EXPECT_EQ(dat->Outline, YES);
    EXPECT_EQ(dat->BgCol, 7);
    // Values next to the keep values behave differently. An empty string is a real text, -98 is
    // stored as a colour, and -1 is YES for the wrap. A background of -5 is ignored, so 7 stays.
    ChangeTextSlice(sl, "", -98, 0, -1, -5);
    EXPECT_EQ(dat->S, "");
    EXPECT_EQ(dat->Col, -98);
    EXPECT_EQ(dat->Outline, NO);
    EXPECT_EQ(dat->Wrap, YES);
    EXPECT_EQ(dat->BgCol, 7);

    RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
    RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
    RELOAD::SETROOTNODE(doc.get(), node);
    SliceSaveToNode(sl, node);
    // The string gets a node even when it is empty, while an outline of NO leaves none behind.
    RELOAD::NODE* s = RELOAD::GETCHILDBYNAME(node, "s");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(RELOAD::GETSTRING(s), "");
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(node, "wrap", 0), -1);
    EXPECT_EQ(RELOAD::GETCHILDNODEINT(node, "bgcol", 0), 7);
    EXPECT_EQ(RELOAD::GETCHILDBYNAME(node, "outline"), nullptr);
    Slice* back = root(slContainer);
    // Loading must cope with a missing string node and give an empty text. The container also has
    // to turn into a text slice, since the type comes from the node.
    RELOAD::FREENODE(s);
    SliceLoadFromNode(back, node);
    ASSERT_EQ(back->SliceType, slText);
    EXPECT_EQ(data(back)->S, "");
    EXPECT_EQ(data(back)->Col, -98);
    EXPECT_EQ(data(back)->Wrap, YES);

    // Clones take the text and its looks, not the cursor or the window.
    dat->S = "xy";
    dat->Show_Insert = YES;
    dat->Line_Limit = 1;
    Slice* copy = CloneSliceTree(sl, false, false);
    EXPECT_EQ(data(copy)->S, "xy");
    EXPECT_EQ(data(copy)->BgCol, 7);
    EXPECT_EQ(data(copy)->Show_Insert, NO);
    EXPECT_EQ(data(copy)->Line_Limit, -1);
    DeleteSlice(copy);
    expect_quiet();
}

TEST_F(TextSlices, WrongTypesAndNullSlices) {
    Slice* rect = root(slRectangle);
    ChangeTextSlice(rect, "x");
    EXPECT_EQ(GetTextSliceString(rect), "");
    const std::string addr = std::to_string(reinterpret_cast<uintptr_t>(rect));
    const std::vector<slicetest::Reported> got = take_reports();
    // Both calls report the wrong type once each, and neither one changes or reads the rectangle
    // as text.
    ASSERT_EQ(got.size(), 2u);
    for (const auto& r : got) {
        EXPECT_EQ(r.msg, "Attempt to use Rectangle slice " + addr + " as text");
        EXPECT_EQ(r.level, 5);
    }
    ChangeTextSlice(nullptr, "x");
    EXPECT_EQ(GetTextSliceString(nullptr), "");
    EXPECT_EQ(GetTextSliceData(nullptr), nullptr);
    // TextSliceCharPos answers (0, 0) without a debug line, which is why the list below has three
    // entries.
    EXPECT_EQ(TextSliceCharPos(nullptr, 1), XYPAIR(0, 0));
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"ChangeTextSlice null ptr", "GetTextSliceString null ptr",
                                                       "GetTextSliceData null ptr"}));
}

}  // namespace
