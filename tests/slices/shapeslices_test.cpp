// Rectangle, Line and Ellipse slices: their change operations, stored nodes
// and drawings, compared with pages composed from the primitives at the
// coordinates the rules give.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "gamedata/boxes.h"
#include "gamedata/masterpal.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "slices/shapeslices.h"
#include "slices/slicetypes_testing.h"
#include "slices/textslice.h"
#include "storage/reload.h"

namespace {

using slicetest::TypedSliceTest;

class Shapes : public TypedSliceTest {
  protected:
    // The names of the nodes the slice's Save hook writes.
    static std::vector<std::string> saved_names(Slice* sl) {
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
        sl->Save(sl, node);
        std::vector<std::string> names;
        for (RELOAD::NODE* c = node->CHILDREN; c; c = c->NEXTSIB)
            names.push_back(std::string(c->NAME) + "=" + std::to_string(RELOAD::GETINTEGER(c)));
        return names;
    }
    // A new root slice of the type at (x, y), w by h.
    Slice* placed(int32_t slicetype, int32_t x, int32_t y, int32_t w, int32_t h) {
        Slice* sl = root(slicetype);
        sl->X = x;
        sl->Y = y;
        sl->Width = w;
        sl->Height = h;
        return sl;
    }
    // Loads a node holding the given integer properties into a new slice of the type.
    Slice* loaded(int32_t slicetype, const std::vector<std::pair<std::string, int64_t>>& props) {
        RELOAD::DocPtr doc(RELOAD::CREATEDOCUMENT());
        RELOAD::NODE* node = RELOAD::CREATENODE(doc.get(), "");
        RELOAD::SETROOTNODE(doc.get(), node);
        RELOAD::SETCHILDNODE(node, "type", SLICETYPENAME(slicetype));
        for (const auto& [name, v] : props) RELOAD::SETCHILDNODE(node, name, v);
        Slice* sl = root(slContainer);
        SliceLoadFromNode(sl, node, false);
        return sl;
    }
};

TEST_F(Shapes, ANewRectangleIsAColourZeroBoxWithALineBorder) {
    FRAME_CLEAR(page_frame(), 7);
    Slice* sl = root(slRectangle);
    sl->X = 30;
    sl->Y = 40;
    sl->Width = 20;
    sl->Height = 10;
    DrawSlice(sl, page());
    const int want = expected_page(7);
    RECTANGLE(VPAGES[want], 30, 40, 20, 10, 0);
    EXPECT_EQ(differences(want), std::vector<std::string>{});
    const RectangleSliceData* dat = GetRectangleSliceData(sl);
    EXPECT_EQ(dat->Border, BORDERLINE);
    EXPECT_EQ(dat->Style, -1);
    EXPECT_EQ(dat->FuzzFactor, 50);
    expect_quiet();
}

TEST_F(Shapes, RectangleChangesAndTheirKeepValues) {
    Slice* sl = root(slRectangle);
    RectangleSliceData* dat = GetRectangleSliceData(sl);
    dat->Use_Raw_Box_Border = YES;
    ChangeRectangleSlice(sl, 2);
    EXPECT_EQ(dat->BgCol, 202);
    EXPECT_EQ(dat->FgCol, 222);
    EXPECT_EQ(dat->Border, 2);
    EXPECT_EQ(dat->Use_Raw_Box_Border, NO);
    EXPECT_EQ(dat->Style_Loaded, YES);
    EXPECT_EQ(saved_names(sl), std::vector<std::string>{"style=2"});

    // A colour of its own ends the style; the other colour stays.
    ChangeRectangleSlice(sl, -2, -5);
    EXPECT_EQ(dat->Style, -1);
    EXPECT_EQ(dat->BgCol, -5);
    EXPECT_EQ(dat->FgCol, 222);
    EXPECT_EQ(dat->Border, 2);
    ChangeRectangleSlice(sl, -2, -99, -99);
    EXPECT_EQ(dat->BgCol, -5);
    EXPECT_EQ(dat->FgCol, 222);
    EXPECT_EQ(saved_names(sl), (std::vector<std::string>{"fg=222", "bg=-5", "border=2"}));

    // raw_box_border -2 stands for the border argument: no border.
    ChangeRectangleSlice(sl, -2, -99, -99, BORDERUNDEF, TRANSUNDEF, 0, 4);
    EXPECT_EQ(dat->Use_Raw_Box_Border, YES);
    EXPECT_EQ(dat->Raw_Box_Border, 4);
    ChangeRectangleSlice(sl, -2, -99, -99, BORDERUNDEF, TRANSUNDEF, 0, -2);
    EXPECT_EQ(dat->Use_Raw_Box_Border, NO);
    EXPECT_EQ(dat->Border, BORDERNONE);
    ChangeRectangleSlice(sl, -2, -99, -99, BORDERUNDEF, TRANSFUZZY, 30);
    EXPECT_EQ(dat->Translucent, TRANSFUZZY);
    EXPECT_EQ(dat->FuzzFactor, 30);
    ChangeRectangleSlice(sl, -2, -99, -99, BORDERUNDEF, TRANSUNDEF, 0);
    EXPECT_EQ(dat->Translucent, TRANSFUZZY);
    EXPECT_EQ(dat->FuzzFactor, 30);
    expect_quiet();

    // A style given with a border: warned about, and the style's colours win.
    ChangeRectangleSlice(sl, 3, 17, 18, BORDERLINE);
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{
                                 "WARNING: attempted to simultaneously set style and border on a rectangle slice"});
    EXPECT_EQ(dat->Style, 3);
    EXPECT_EQ(dat->BgCol, 203);
    EXPECT_EQ(dat->FgCol, 223);
    EXPECT_EQ(dat->Border, 3);
    // -1 removes the style and keeps its colours.
    ChangeRectangleSlice(sl, -1);
    EXPECT_EQ(dat->Style, -1);
    EXPECT_EQ(dat->BgCol, 203);
    expect_quiet();
}

TEST_F(Shapes, ABadStyleIsLoggedOnceOverManyDraws) {
    Slice* sl = root(slRectangle);
    sl->Width = 10;
    sl->Height = 10;
    RectangleSliceData* dat = GetRectangleSliceData(sl);
    dat->BgCol = 9;
    dat->Style = 99;
    for (int i = 0; i < 10; i++) DrawSlice(sl, page());
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"bad rect style 99"});
    EXPECT_EQ(dat->BgCol, 9);
    EXPECT_EQ(pixel(5, 5), 9);
}

TEST_F(Shapes, RectangleNodesLoad) {
    struct Case {
        const char* what;
        std::vector<std::pair<std::string, int64_t>> props;
        int32_t use_raw, raw, border, bg, style;
    };
    const Case cases[] = {
        {"raw border 0", {{"raw_box_border", 0}}, YES, 0, BORDERLINE, 0, -1},
        {"no raw border", {{"bg", 6}}, NO, 0, BORDERLINE, 6, -1},
        {"border", {{"border", 1}, {"raw_box_border", -1}}, NO, 0, 1, 0, -1},
        // A style reads nothing more: its colours replace the stored ones.
        {"style", {{"style", 4}, {"bg", 6}, {"raw_box_border", 3}}, NO, 0, 4, 204, 4},
    };
    for (const Case& c : cases) {
        Slice* sl = loaded(slRectangle, c.props);
        ASSERT_EQ(sl->SliceType, slRectangle) << c.what;
        const RectangleSliceData* dat = GetRectangleSliceData(sl);
        EXPECT_EQ(dat->Use_Raw_Box_Border, c.use_raw) << c.what;
        EXPECT_EQ(dat->Raw_Box_Border, c.raw) << c.what;
        EXPECT_EQ(dat->Border, c.border) << c.what;
        EXPECT_EQ(dat->BgCol, c.bg) << c.what;
        EXPECT_EQ(dat->Style, c.style) << c.what;
        EXPECT_EQ(dat->FuzzFactor, 50) << c.what;
        EXPECT_EQ(dat->Fuzz_Zoom, 1) << c.what;
    }
    Slice* fuzzy = loaded(slRectangle, {{"trans", 1}, {"fuzzfactor", 20}, {"fz_stationary", 5}, {"fz_zoom", 3}});
    const RectangleSliceData* dat = GetRectangleSliceData(fuzzy);
    EXPECT_EQ(dat->Translucent, TRANSFUZZY);
    EXPECT_EQ(dat->FuzzFactor, 20);
    EXPECT_EQ(dat->Fuzz_Stationary, YES);
    EXPECT_EQ(dat->Fuzz_Zoom, 3);
    EXPECT_EQ(saved_names(fuzzy), (std::vector<std::string>{"border=-1", "trans=1", "fuzzfactor=20",
                                                            "fz_stationary=-1", "fz_zoom=3"}));
    expect_quiet();
}

TEST_F(Shapes, ALineGoesFromTheCornerByItsSize) {
    Slice* sl = root(slLine);
    sl->X = 20;
    sl->Y = 20;
    sl->Width = -10;
    sl->Height = 5;
    GetLineSliceData(sl)->SetColor(-4);  // UI colour 3
    DrawSlice(sl, page());
    const int want = expected_page();
    DRAWLINE(VPAGES[want], 20, 20, 10, 25, 103);
    EXPECT_EQ(differences(want), std::vector<std::string>{});
    EXPECT_EQ(saved_names(sl), std::vector<std::string>{"col=-4"});
    EXPECT_EQ(GetLineSliceData(loaded(slLine, {{"col", 12}}))->Col, 12);
    expect_quiet();
}

TEST_F(Shapes, AnEllipseFillsItsRectangleFromACachedRendering) {
    Slice* flat = root(slEllipse);
    flat->Width = 0;
    flat->Height = 8;
    ChangeEllipseSlice(flat, 5, 6);
    DrawSlice(flat, page());
    EXPECT_EQ(count_not(0), 0);
    expect_quiet();

    Slice* sl = root(slEllipse);
    sl->X = 100;
    sl->Y = 50;
    sl->Width = -16;
    sl->Height = 8;
    ChangeEllipseSlice(sl, 4, -3);  // a UI colour fill cannot be set this way
    ELLIPSESLICEDATA* dat = sl->EllipseData();
    EXPECT_EQ(dat->FillCol, 0);
    dat->FillCol = -3;  // but can be loaded
    DrawSlice(sl, page());
    Frame* expect_fr = FRAME_NEW(16, 8, 1, true);
    ELLIPSE(expect_fr, 7.5, 3.5, 7.5, 4, 102, 3.5, 0.0);
    const int want = expected_page();
    FRAME_DRAW(expect_fr, nullptr, 100 - 16, 50, 1, true, VPAGES[want]);
    FRAME_UNLOAD(&expect_fr);
    EXPECT_EQ(differences(want), std::vector<std::string>{});
    EXPECT_GT(count_not(0), 20);

    // The rendering is kept: a mark in it survives ten draws, and a change of
    // colour renders afresh.
    ASSERT_NE(dat->Frame, nullptr);
    dat->Frame->image[0] = 77;
    for (int i = 0; i < 10; i++) DrawSlice(sl, page());
    EXPECT_EQ(pixel(84, 50), 77);
    ChangeEllipseSlice(sl, 5, -1);
    FRAME_CLEAR(page_frame(), 0);
    DrawSlice(sl, page());
    EXPECT_EQ(pixel(84, 50), 0);
    EXPECT_EQ(dat->Last_Draw_BorderCol, 5);
    EXPECT_EQ(dat->FillCol, -3);
    EXPECT_EQ(saved_names(sl), (std::vector<std::string>{"bordercol=5", "fillcol=-3"}));
    expect_quiet();
}

// A damaged save can give a slice any size. A line's far end wraps as a
// 32-bit sum, so these lines run from (10, 20) off the page to the left or
// up, or both alike; each is drawn at once though it is 2^31 pixels long.
TEST_F(Shapes, LinesAcrossTheWholeRangeDrawTheirPartOnThePage) {
    struct Case {
        int32_t w, h;
        int dx, dy;  // the page's pixels are (10 + k * dx, 20 + k * dy)
    };
    const Case cases[] = {{INT32_MAX, 0, -1, 0}, {INT32_MIN, 0, -1, 0}, {0, INT32_MAX, 0, -1},
                          {INT32_MAX, INT32_MAX, -1, -1}, {INT32_MIN, INT32_MIN, -1, -1}};
    const auto start = std::chrono::steady_clock::now();
    for (const Case& c : cases) {
        Slice* sl = placed(slLine, 10, 20, c.w, c.h);
        GetLineSliceData(sl)->Col = 7;
        FRAME_CLEAR(page_frame(), 0);
        DrawSlice(sl, page());
        const int want = expected_page();
        for (int k = 0; 10 + k * c.dx >= 0 && 20 + k * c.dy >= 0; k++)
            PUTPIXEL(VPAGES[want], 10 + k * c.dx, 20 + k * c.dy, 7);
        EXPECT_EQ(differences(want), std::vector<std::string>{}) << c.w << "x" << c.h;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    expect_quiet();
}

// An ellipse is rendered whole into a picture of its size, kept between
// draws. A size with no 32-bit magnitude draws nothing; one of more than
// 2^27 pixels (the slice editor's largest, 9999 x 9999, is 10^8) is refused
// with one log line however many frames draw it, and a sane size draws again.
TEST_F(Shapes, EllipsesTooLargeToRenderDrawNothingAndSaySoOnce) {
    struct Case {
        int32_t w, h;
        bool logged;
    };
    const Case cases[] = {{INT32_MIN, 10, false},       {10, INT32_MIN, false}, {INT32_MIN, INT32_MIN, false},
                          {INT32_MAX, INT32_MAX, true}, {INT32_MAX, 3, true},   {-INT32_MAX, -2, true},
                          {16385, 8192, true}};
    for (const Case& c : cases) {
        Slice* sl = placed(slEllipse, 5, 5, c.w, c.h);
        ChangeEllipseSlice(sl, 5, 6);
        for (int i = 0; i < 3; i++) DrawSlice(sl, page());
        EXPECT_EQ(count_not(0), 0) << c.w << "x" << c.h;
        std::vector<std::string> want;
        if (c.logged)
            want.push_back("ellipse slice " + std::to_string(reinterpret_cast<uintptr_t>(sl)) +
                           " too large to draw: " + std::to_string(c.w < 0 ? -int64_t{c.w} : c.w) + "x" +
                           std::to_string(c.h < 0 ? -int64_t{c.h} : c.h));
        EXPECT_EQ(take("DEBUG"), want) << c.w << "x" << c.h;
        sl->Width = 16;
        sl->Height = 8;
        DrawSlice(sl, page());
        EXPECT_GT(count_not(0), 20) << c.w << "x" << c.h;
        FRAME_CLEAR(page_frame(), 0);
    }
    expect_quiet();
}

// A blended rectangle's fuzz factor is its opacity in percent; a saved one
// beyond 0..100 blends as 100.
TEST_F(Shapes, ABlendedRectangleHoldsItsOpacityToAHundredPercent) {
    // Greys, shown as they are (the sandbox clears the shown palette again).
    for (uint32_t i = 0; i < 256; i++) MASTER[i].col = INTPAL[i].col = 0xff000000u | i * 0x010101u;
    FRAME_CLEAR(page_frame(), 7);
    Slice* sl = loaded(slRectangle, {{"x", 30}, {"y", 40}, {"w", 20}, {"h", 10}, {"vis", 1},
                                     {"trans", TRANSTRANS}, {"fuzzfactor", INT32_MAX}, {"bg", 9},
                                     {"border", BORDERNONE}});
    DrawSlice(sl, page());
    const int want = expected_page(7);
    TRANS_RECTANGLE(VPAGES[want], {30, 40, 20, 10}, MASTER[9], 1.0);
    EXPECT_EQ(differences(want), std::vector<std::string>{});
    EXPECT_EQ(pixel(30, 40), 9);
    expect_quiet();
}

TEST_F(Shapes, WrongTypesNullSlicesAndClones) {
    Slice* text = root(slText);
    ChangeRectangleSlice(text, 2);
    ChangeEllipseSlice(text, 2, 2);
    const std::string addr = std::to_string(reinterpret_cast<uintptr_t>(text));
    const std::vector<slicetest::Reported> got = take_reports();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].msg, "Attempt to use Text slice " + addr + " as a rectangle");
    EXPECT_EQ(got[0].level, 5);
    EXPECT_EQ(got[1].msg, "Attempt to use Text slice " + addr + " as an ellipse");

    ChangeRectangleSlice(nullptr, 2);
    ChangeEllipseSlice(nullptr, 2, 2);
    EXPECT_EQ(GetRectangleSliceData(nullptr), nullptr);
    EXPECT_EQ(GetLineSliceData(nullptr), nullptr);
    CloneRectangleSlice(nullptr, text);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"ChangeRectangleSlice null ptr", "ChangeEllipseSlice null ptr",
                                                       "GetRectangleSliceData null ptr",
                                                       "CloneRectangleSlice null ptr"}));

    Slice* rect = root(slRectangle);
    ChangeRectangleSlice(rect, -2, 8, 9, BORDERNONE, TRANSHOLLOW, 20, -3);
    Slice* copy = CloneSliceTree(rect, false, false);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->RectData()->BgCol, 8);
    EXPECT_EQ(copy->RectData()->Border, BORDERNONE);
    EXPECT_EQ(copy->RectData()->Translucent, TRANSHOLLOW);
    DeleteSlice(copy);
    Slice* ell = root(slEllipse);
    ell->Width = ell->Height = 6;
    ChangeEllipseSlice(ell, 3, 4);
    DrawSlice(ell, page());
    Slice* ellcopy = CloneSliceTree(ell, false, false);
    EXPECT_EQ(ellcopy->EllipseData()->FillCol, 4);
    EXPECT_EQ(ellcopy->EllipseData()->Frame, nullptr);
    DeleteSlice(ellcopy);
    expect_quiet();
}

}  // namespace
