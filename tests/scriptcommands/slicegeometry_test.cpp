// Slice geometry: position, size and the resizing check, alignment, edges,
// screen positions, padding, the flags and clamping.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "scriptcommands/slicecommands_testing.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"

namespace cmdtest {
namespace {

// Drives the geometry commands by number through the fixture's call and compares the outcome with
// the fields of the Slice itself, so a setter and a getter that share a mistake cannot cover for
// each other. Tables of cases do much of the work, and some tests write fields directly to reach a
// state without passing a command's own checks. Reports pile up until expect_reports or
// expect_silent compares them in order and clears them. Each such check therefore covers the calls
// since the one before it, and a call added in between has to account for its own reports.
enum : int32_t {
    cmdPlaceSprite = 324,
    cmdSetSpriteVisible = 325,
    cmdSliceX = 348,
    cmdSliceY = 349,
    cmdSetSliceX = 350,
    cmdSetSliceY = 351,
    cmdSliceWidth = 352,
    cmdSliceHeight = 353,
    cmdSetHorizAlign = 354,
    cmdSetVertAlign = 355,
    cmdSetHorizAnchor = 356,
    cmdSetVertAnchor = 357,
    cmdSliceScreenX = 367,
    cmdSliceScreenY = 368,
    cmdSetSliceWidth = 372,
    cmdSetSliceHeight = 373,
    cmdClampSlice = 387,
    cmdFillParent = 400,
    cmdIsFillingParent = 401,
    cmdSetSliceVisible = 417,
    cmdGetSliceVisible = 418,
    cmdSliceEdgeX = 419,
    cmdSliceEdgeY = 420,
    cmdPutSprite = 444,
    cmdSetSliceClipping = 451,
    cmdGetSliceClipping = 452,
    cmdSetSliceEdgeX = 462,
    cmdSetSliceEdgeY = 463,
    cmdGetVertAlign = 579,
    cmdGetHorizAlign = 580,
    cmdGetVertAnchor = 581,
    cmdGetHorizAnchor = 582,
};

class SliceGeometry : public SliceCommandTest {};

// Each row pairs a setter and a getter with the member both must use. The values include negative
// numbers and the largest 32-bit one, which have to come back unchanged.
TEST_F(SliceGeometry, FieldsReadBackWhatWasSet) {
    struct Case {
        int32_t setter, getter, value;
        int32_t Slice::*field;
    };
    const Case cases[] = {
        {cmdSetSliceX, cmdSliceX, -77, &Slice::X},
        {cmdSetSliceY, cmdSliceY, 2147483647, &Slice::Y},
        {392, 393, 3, &Slice::PaddingTop},
        {394, 395, -4, &Slice::PaddingLeft},
        {396, 397, 5, &Slice::PaddingBottom},
        {398, 399, 6, &Slice::PaddingRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.setter));
        Slice* sl = make();
        EXPECT_EQ(call(c.setter, {h(sl), c.value}), 0);
        EXPECT_EQ(sl->*c.field, c.value);
        EXPECT_EQ(call(c.getter, {h(sl)}), c.value);
    }
    Slice* sl = make();
    // Written directly because this part tests the readers; the width and height setters have a
    // resizing check with a test of its own.
    sl->Width = 30;
    sl->Height = 12;
    EXPECT_EQ(call(cmdSliceWidth, {h(sl)}), 30);
    EXPECT_EQ(call(cmdSliceHeight, {h(sl)}), 12);
    call(cmdPlaceSprite, {h(sl), 8, 9});
    EXPECT_EQ(sl->Pos(), (XYPAIR{8, 9})) << "placesprite takes any slice";
    // Closes the silent part, so that the next check sees putsprite's report alone. The refused
    // call must also leave the slice at 8, 9, where placesprite put it.
    expect_silent();
    call(cmdPutSprite, {h(sl), 1, 2});
    expect_reports({{"putsprite: slice handle " + std::to_string(h(sl)) + " is not a sprite", 5}});
    EXPECT_EQ(sl->Pos(), (XYPAIR{8, 9}));
    // The same command moves a sprite slice, which shows that the refusal above rests on the
    // slice's type.
    Slice* sprite = make(slSprite);
    call(cmdPutSprite, {h(sprite), 1, 2});
    EXPECT_EQ(sprite->Pos(), (XYPAIR{1, 2}));
    expect_silent();
}

TEST_F(SliceGeometry, AlignmentAndAnchors) {
    struct Case {
        int32_t setter, getter;
        ALIGNTYPE Slice::*field;
    };
    const Case cases[] = {
        {cmdSetHorizAlign, cmdGetHorizAlign, &Slice::AlignHoriz},
        {cmdSetVertAlign, cmdGetVertAlign, &Slice::AlignVert},
        {cmdSetHorizAnchor, cmdGetHorizAnchor, &Slice::AnchorHoriz},
        {cmdSetVertAnchor, cmdGetVertAnchor, &Slice::AnchorVert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.setter));
        Slice* sl = make();
        call(c.setter, {h(sl), 2});
        EXPECT_EQ(call(c.getter, {h(sl)}), 2);
        expect_silent();
        // 3 and -1 lie just outside the accepted range of 0 to 2. The member must still hold the 2
        // set before, which is ALIGNRIGHT for the vertical members as well.
        for (int32_t bad : {3, -1}) {
            call(c.setter, {h(sl), bad});
            expect_reports({{name(c.setter) + ": invalid edge:... constant " + std::to_string(bad), 5}});
            EXPECT_EQ(sl->*c.field, ALIGNRIGHT);
        }
    }
}

TEST_F(SliceGeometry, Edges) {
    Slice* sl = make();
    sl->Width = 30;
    sl->Height = 10;
    // Edge 2 is the far one: 100 - 30 puts X at 70. The middle, edge 1, is then 70 + 15 = 85.
    call(cmdSetSliceEdgeX, {h(sl), 2, 100});
    EXPECT_EQ(call(cmdSliceX, {h(sl)}), 70);
    EXPECT_EQ(call(cmdSliceEdgeX, {h(sl), 2}), 100);
    EXPECT_EQ(call(cmdSliceEdgeX, {h(sl), 1}), 85);
    expect_silent();

    // An edge lies at X, minus the anchor's offset, plus the edge's own offset. Width 11 anchored
    // in the centre has edge 2 at 0 - 5 + 11 = 6, and width 7 at X 3 has its middle at 3 + 3 = 6.
    // For -9 the half is -4, rounded towards zero; rounding down would give -5.
    struct Case {
        int32_t w, anchor, x, edge, want;
    };
    // Half a width is width div 2.
    const Case cases[] = {
        {10, ALIGNCENTER, 0, 2, 5}, {11, ALIGNCENTER, 0, 2, 6}, {11, ALIGNCENTER, 0, 1, 0},
        {10, ALIGNRIGHT, 0, 0, -10}, {7, ALIGNLEFT, 3, 1, 6},  {-9, ALIGNLEFT, 0, 1, -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.w * 100 + c.anchor * 10 + c.edge);
        Slice* s = make();
        s->Width = c.w;
        // With equal sizes, anchors and positions on both axes, one wanted value serves for X and
        // Y.
        s->Height = c.w;
        s->AnchorHoriz = s->AnchorVert = static_cast<ALIGNTYPE>(c.anchor);
        s->X = s->Y = c.x;
        EXPECT_EQ(call(cmdSliceEdgeX, {h(s), c.edge}), c.want);
        EXPECT_EQ(call(cmdSliceEdgeY, {h(s), c.edge}), c.want);
        // The opposite signs expose a command that writes the other axis. Reading the edge back
        // checks that the setter reverses the getter's sum for the same anchor and width.
        call(cmdSetSliceEdgeX, {h(s), c.edge, 40});
        call(cmdSetSliceEdgeY, {h(s), c.edge, -40});
        EXPECT_EQ(call(cmdSliceEdgeX, {h(s), c.edge}), 40);
        EXPECT_EQ(call(cmdSliceEdgeY, {h(s), c.edge}), -40);
    }
    expect_silent();

    // A bad edge is reported at level 4, not the 5 of a bad alignment. All four commands get the
    // same arguments; the 5 is the position meant for the setters, and it must not reach X.
    for (int32_t id : {cmdSliceEdgeX, cmdSliceEdgeY, cmdSetSliceEdgeX, cmdSetSliceEdgeY}) {
        const int32_t before = sl->X;
        EXPECT_EQ(call(id, {h(sl), 3, 5}), 0);
        expect_reports({{name(id) + ": invalid edge 3", 4}});
        EXPECT_EQ(sl->X, before);
    }
    // Past 32 bits the position wraps.
    sl->X = 2147483647;
    // A left anchor makes the offset 0, and sl is still 30 wide, so edge 2 is 2147483647 + 30,
    // which wraps to -2147483648 + 29.
    sl->AnchorHoriz = ALIGNLEFT;
    EXPECT_EQ(call(cmdSliceEdgeX, {h(sl), 2}), -2147483648 + 29);
    call(cmdSetSliceEdgeX, {h(sl), 0, -2147483648});
    EXPECT_EQ(sl->X, -2147483648);
    // The setter wraps the other way: -2147483648 - 30 becomes 2147483647 - 29.
    call(cmdSetSliceEdgeX, {h(sl), 2, -2147483648});
    EXPECT_EQ(sl->X, 2147483647 - 29);
}

// Two kinds of refusal are told apart by their level: 5 when the slice's type rules resizing out,
// 2 when filling the parent or covering the children governs the size.
TEST_F(SliceGeometry, TheResizingCheck) {
    Slice* sprite = make(slSprite);
    Slice* text = make(slText);
    Slice* layer0 = map_layer(0);
    struct Refusal {
        Slice* sl;
        const char* type;
        const char* reason;
    };
    for (const Refusal& r : {Refusal{sprite, "Sprite", ", due to its type"},
                             Refusal{text, "Text", ", unless wrap is enabled"},
                             Refusal{layer0, "Map", ", due to its type"}}) {
        const int32_t width = r.sl->Width;
        const std::string hs = std::to_string(h(r.sl));
        call(cmdSetSliceWidth, {h(r.sl), 99});
        call(cmdSetSliceHeight, {h(r.sl), 99});
        expect_reports({{std::string("setslicewidth: ") + r.type + " slice handle " + hs + " cannot be resized" + r.reason, 5},
                        {std::string("setsliceheight: ") + r.type + " slice handle " + hs + " cannot be resized" + r.reason, 5}});
        EXPECT_EQ(r.sl->Width, width);
    }
    // The last argument turns wrapping on, which lifts the refusal for the very slice that was
    // refused above.
    ChangeTextSlice(text, TEXT_SLICE_KEEP, -99, -2, YES);
    call(cmdSetSliceWidth, {h(text), 99});
    EXPECT_EQ(text->Width, 99) << "a wrapping text";
    // Scaled likewise lifts the refusal by type for the sprite refused above.
    sprite->SpriteData()->Scaled = YES;
    call(cmdSetSliceHeight, {h(sprite), 55});
    EXPECT_EQ(sprite->Height, 55) << "a scaled sprite";
    expect_silent();

    // A mode blocks the axis it governs: SLICEFILLVERT and COVERVERT block the height and leave
    // the width free. The rows with fill NO still carry SLICEFILLFULL, which shows that the mode
    // has no effect while Fill is off.
    struct Case {
        int32_t fill;
        FILLMODES mode;
        COVERMODES cover;
        bool width_ok, height_ok;
        const char* reason;  // of the refused one
    };
    const Case cases[] = {
        {YES, SLICEFILLFULL, COVERNONE, false, false, " while Filling Parent"},
        {YES, SLICEFILLVERT, COVERNONE, true, false, " while Filling Parent"},
        {YES, SLICEFILLHORIZ, COVERNONE, false, true, " while Filling Parent"},
        {NO, SLICEFILLFULL, COVERVERT, true, false, " while Covering Children"},
        {NO, SLICEFILLFULL, COVERHORIZ, false, true, " while Covering Children"},
        {NO, SLICEFILLFULL, COVERNONE, true, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.cover));
        Slice* sl = make();
        sl->Fill = c.fill;
        sl->FillMode = c.mode;
        sl->CoverChildren = c.cover;
        const std::string hs = std::to_string(h(sl));
        call(cmdSetSliceWidth, {h(sl), 40});
        call(cmdSetSliceHeight, {h(sl), 50});
        // A new container is 0 by 0, so a 0 here means that the refused call changed nothing.
        EXPECT_EQ(sl->Width, c.width_ok ? 40 : 0);
        EXPECT_EQ(sl->Height, c.height_ok ? 50 : 0);
        // Width comes before height, as in the calls, because the reports are compared in order.
        std::vector<Report> want;
        if (!c.width_ok) want.push_back({"setslicewidth: Container slice handle " + hs + " cannot be resized" + c.reason, 2});
        if (!c.height_ok) want.push_back({"setsliceheight: Container slice handle " + hs + " cannot be resized" + c.reason, 2});
        expect_reports(want);
        // fillparent refuses only by type.
        call(cmdFillParent, {h(sl), 0});
        EXPECT_EQ(sl->Fill, NO);
        // 5 counts as yes and is stored as YES. Turning Fill off and on again must keep the mode
        // the row chose.
        call(cmdFillParent, {h(sl), 5});
        EXPECT_EQ(sl->Fill, YES);
        EXPECT_EQ(sl->FillMode, c.mode);
        EXPECT_EQ(call(cmdIsFillingParent, {h(sl)}), 1);
        expect_silent();
    }
    // The refusal must leave Fill at NO. The containers above accepted the same command even while
    // covering their children.
    Slice* unscaled = make(slSprite);
    call(cmdFillParent, {h(unscaled), 1});
    expect_reports({{"fillparent: Sprite slice handle " + std::to_string(h(unscaled)) + " cannot be resized, due to its type", 5}});
    EXPECT_EQ(unscaled->Fill, NO);
    EXPECT_EQ(call(cmdIsFillingParent, {h(unscaled)}), 0);
}

TEST_F(SliceGeometry, ScreenPositionsAreRefreshedFirst) {
    Slice* parent = make();
    parent->X = 10;
    parent->Y = 3;
    Slice* sl = make(slContainer, parent);
    sl->X = 5;
    sl->Y = 4;
    sl->Width = 8;
    sl->Height = 6;
    // Brings the layer up to date so that base can be read. No refresh is asked for sl itself, so
    // the commands have to see to it: 10 + 5 = 15 and 3 + 4 = 7 from the base.
    RefreshSliceScreenPos(layer());
    const XYPAIR base = layer()->ScreenPos();
    EXPECT_EQ(call(cmdSliceScreenX, {h(sl)}), base.X + 15);
    EXPECT_EQ(call(cmdSliceScreenY, {h(sl)}), base.Y + 7);
    // Changed after the first readings, so that positions left over from them would be noticed.
    sl->AnchorHoriz = ALIGNRIGHT;
    sl->AnchorVert = ALIGNCENTER;
    EXPECT_EQ(call(cmdSliceScreenX, {h(sl)}), base.X + 15) << "the anchor point stays";
    // ScreenX is the left edge: 15 - 8 = 7 for a slice 8 wide. The command just before has
    // refreshed the field, so this check has to come after it.
    EXPECT_EQ(sl->ScreenX, base.X + 7);
    EXPECT_EQ(call(cmdSliceScreenY, {h(sl)}), base.Y + 7);
    expect_silent();
}

TEST_F(SliceGeometry, FlagsAreOneOrZero) {
    struct Case {
        int32_t setter, getter;
        int32_t Slice::*field;
    };
    // setspritevisible is read back with getslicevisible, as both setters write the same member.
    const Case cases[] = {
        {cmdSetSliceVisible, cmdGetSliceVisible, &Slice::Visible},
        {cmdSetSpriteVisible, cmdGetSliceVisible, &Slice::Visible},
        {cmdSetSliceClipping, cmdGetSliceClipping, &Slice::Clip},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.setter));
        Slice* sl = make();
        // 7 is nonzero but not 1: the member has to become YES and the getter has to give 1, not
        // the number passed in.
        call(c.setter, {h(sl), 7});
        EXPECT_EQ(sl->*c.field, YES);
        EXPECT_EQ(call(c.getter, {h(sl)}), 1);
        call(c.setter, {h(sl), 0});
        EXPECT_EQ(sl->*c.field, NO);
        EXPECT_EQ(call(c.getter, {h(sl)}), 0);
    }
    Slice* hidden = make();
    call(cmdSetSpriteVisible, {h(hidden), 0});
    EXPECT_EQ(hidden->Visible, NO) << "setspritevisible hides a container";
    expect_silent();
}

TEST_F(SliceGeometry, Clamping) {
    // Spans x 100 to 129. The 50-wide slices below cannot fit, so clamping has to choose which
    // edges meet.
    Slice* bounds = make();
    bounds->X = 100;
    bounds->Width = 30;
    bounds->Height = 30;
    struct Case {
        int32_t x;   // of the 50-wide slice
        int32_t want;
    };
    // 5 px outside on the left: the left edges meet; 5 px inside: the right edges.
    for (const Case& c : {Case{95, 100}, Case{105, 80}}) {
        SCOPED_TRACE(c.x);
        Slice* sl = make();
        sl->X = c.x;
        sl->Width = 50;
        sl->Height = 10;
        // From 95 the slice moves to 100 and sticks out on the right. From 105 its right edge is
        // brought to 130, and 130 - 50 = 80.
        call(cmdClampSlice, {h(sl), h(bounds)});
        EXPECT_EQ(sl->X, c.want);
    }
    // A filling slice is refused with a report, and its X must stay as it was.
    Slice* filling = make();
    filling->Fill = YES;
    filling->X = 500;
    call(cmdClampSlice, {h(filling), h(bounds)});
    expect_reports({{"clampslice: SliceClamp cannot move slices with .Fill=ON", 5}});
    EXPECT_EQ(filling->X, 500);
    call(cmdClampSlice, {h(filling), 4444});
    // Both handles are unknown, yet just the first, 4445, is reported. In the call above, the bad
    // second handle is reported and the refusal over Fill is not, so handles are checked before
    // the slice's state.
    call(cmdClampSlice, {4445, 4444});
    expect_reports({{"clampslice: invalid slice handle 4444", 5}, {"clampslice: invalid slice handle 4445", 5}});
}

}  // namespace
}  // namespace cmdtest
