// Rectangle, text, ellipse and line slices, and the grid, select, scroll and
// panel slices: what each setter changes, what it keeps, and the order of the
// checks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/uicolors.h"
#include "script/plotdata.h"
#include "scriptcommands/slicecommands_testing.h"
#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/textslice.h"

namespace cmdtest {
namespace {

// The tests create slices through commands or make(), change them through setters, and read them
// back through getters or through the slice data that PLOTSLICES gives for a handle. SetUp fills
// the box styles with values derived from their index, so an expected colour shows which style it
// came from. Steps within a test build on each other: a refused setter is proved harmless by
// reading the value an earlier line stored. Whether a bad value is reported, silently ignored or
// stored differs from command to command, and the tests pin this down together with the report's
// level.
class ShapeSlices : public SliceCommandTest {
  protected:
    void SetUp() override {
        SliceCommandTest::SetUp();
        // Every third style gets 0 in its last field, which makes style 3 the borderless one that
        // the border test relies on.
        for (int32_t i = 0; i < BOXSTYLE_COUNT; i++) BOXLOOK[i] = {10 + i, 40 + i, i % 3 == 0 ? 0 : 20 + i};
        // This is the highest raw border accepted: 9 is taken in the border test, and 10 is
        // refused in the rectangle test.
        GEN[genLastBoxBorder] = 9;
    }
    RectangleSliceData* rect(int32_t handle) { return PLOTSLICES[handle]->RectData(); }
};

TEST_F(ShapeSlices, Rectangles) {
    // The ASSERT matters because the handle is used as an index right after; a failed create must
    // end the test there.
    const int32_t hr = call(370, {30, 20, 3});
    ASSERT_GT(hr, 0);
    EXPECT_EQ(PLOTSLICES[hr]->Size(), (XYPAIR{30, 20}));
    EXPECT_EQ(call(371, {hr}), 1);
    EXPECT_EQ(call(374, {hr}), 3);
    EXPECT_EQ(call(378, {hr}), BOXLOOK[3].BGCOL);
    // A colour ends the style and keeps the style's other colour.
    call(377, {hr, 77});
    EXPECT_EQ(call(374, {hr}), -1);
    EXPECT_EQ(call(376, {hr}), 77);
    EXPECT_EQ(call(378, {hr}), BOXLOOK[3].BGCOL);
    call(379, {hr, 78});
    EXPECT_EQ(call(378, {hr}), 78);
    // -1 is a legal value that means no style, so it is set without a report, unlike 15 below.
    call(375, {hr, -1});
    EXPECT_EQ(call(374, {hr}), -1);
    expect_silent();

    // A bad value is reported before the handle is looked at.
    call(375, {hr, 15});
    expect_reports({{"setrectstyle: invalid style 15", 4}});
    EXPECT_EQ(rect(hr)->Style, -1);
    call(375, {9999, 15});
    expect_reports({{"setrectstyle: invalid style 15", 4}});
    struct Bad {
        int32_t id, value;
        const char* what;
    };
    // These values lie just outside their ranges: 255 is the top colour, 14 the last style and -2
    // the lowest border. Transparency 3 is refused by the setter, although the getter can return
    // it for a loaded rectangle.
    for (const Bad& b : {Bad{377, 256, "fgcol"}, Bad{379, -1, "bgcol"}, Bad{381, 15, "border"}, Bad{381, -3, "border"},
                         Bad{650, 10, "raw border"}, Bad{650, -3, "raw border"}, Bad{383, 3, "transparency"}}) {
        call(b.id, {hr, b.value});
        expect_reports({{name(b.id) + ": invalid " + b.what + " " + std::to_string(b.value), 4}});
    }
    EXPECT_EQ(rect(hr)->FgCol, 77);
    EXPECT_EQ(rect(hr)->BgCol, 78);
    const int32_t text = h(make(slText));
    // The setter's report names the slice's type and the getter's names the handle. The texts are
    // compared exactly, so the two wordings can't be merged.
    call(377, {text, 5});
    call(377, {9999, 5});
    expect_reports({{"setrectfgcol: Text is not a rect", 5}, {"setrectfgcol: invalid slice handle 9999", 5}});
    call(376, {text});
    expect_reports({{"getrectfgcol: slice handle " + std::to_string(text) + " is not a rect", 5}});

    // A bad style is reported but doesn't stop the creation; the rectangle simply has no style.
    // Creating a line with a bad colour returns 0 instead.
    const int32_t bad = call(370, {5, 5, 20});
    expect_reports({{"createrect: invalid style 20", 4}});
    ASSERT_GT(bad, 0) << "made all the same";
    EXPECT_EQ(rect(bad)->Style, -1);
}

TEST_F(ShapeSlices, RectangleBorders) {
    const int32_t hr = call(370, {10, 10, -1});
    struct Case {
        int32_t id, value;
        int32_t border, raw;  // getrectborder, getrectrawborder
    };
    // The cases run in order on one rectangle, so every row also has to replace what the row
    // before left. BORDER is one more than the raw sprite number, so 0 in style 3 reads as raw -1.
    // A raw border of 0 or more reads as -99 through getrectborder, while -1 and -2 read the same
    // through both getters.
    const Case cases[] = {
        {381, 2, 2, BOXLOOK[2].BORDER - 1},
        {381, 3, 3, BOXLOOK[3].BORDER - 1},  // a style without a border sprite
        {650, 5, -99, 5},
        {650, -1, -1, -1},
        {381, -2, -2, -2},
        {650, 9, -99, 9},
        {381, -1, -1, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(name(c.id) + " " + std::to_string(c.value));
        call(c.id, {hr, c.value});
        EXPECT_EQ(call(380, {hr}), c.border);
        EXPECT_EQ(call(651, {hr}), c.raw);
        EXPECT_EQ(call(374, {hr}), -1);
    }
    expect_silent();
}

TEST_F(ShapeSlices, TranslucencyAndFuzziness) {
    const int32_t hr = call(370, {10, 10, -1});
    struct Case {
        int32_t percent, trans;
    };
    // A percentage is turned into a mode: 0 gives 2, 100 gives 0, and what lies between gives 1.
    // Only mode 1 keeps the number in FuzzFactor; the two ends put it back to 50, and the getter
    // works out their percentage from the mode.
    for (const Case& c : {Case{30, 1}, Case{0, 2}, Case{100, 0}, Case{1, 1}, Case{99, 1}}) {
        SCOPED_TRACE(c.percent);
        call(528, {hr, c.percent});
        EXPECT_EQ(call(527, {hr}), c.percent);
        EXPECT_EQ(call(382, {hr}), c.trans);
        EXPECT_EQ(rect(hr)->FuzzFactor, c.trans == 1 ? c.percent : 50);
    }
    // Setting the mode directly moves the percentage along with it: mode 2 reads as 0.
    call(383, {hr, 2});
    EXPECT_EQ(call(382, {hr}), 2);
    EXPECT_EQ(call(527, {hr}), 0);
    expect_silent();
    call(528, {hr, 101});
    expect_reports({{"setrectfuzziness: invalid fuzziness percentage 101", 5}});
    EXPECT_EQ(call(382, {hr}), 2);
    // With both arguments bad only the handle is reported, the reverse of setrectstyle, which
    // looks at the value first.
    call(528, {9999, 101});
    expect_reports({{"setrectfuzziness: invalid slice handle 9999", 5}}, "the handle first");
    // A rectangle loaded with translucency 3 reads it, and its fuzz factor.
    rect(hr)->Translucent = TRANSTRANS;
    // The data is written directly because the setter refuses 3. In this mode the percentage
    // getter returns FuzzFactor itself, as it does in mode 1.
    rect(hr)->FuzzFactor = 35;
    EXPECT_EQ(call(382, {hr}), 3);
    EXPECT_EQ(call(527, {hr}), 35);
}

TEST_F(ShapeSlices, Texts) {
    const int32_t ht = call(421);
    ASSERT_GT(ht, 0);
    Slice* sl = PLOTSLICES[ht];
    EXPECT_EQ(call(427, {ht}), 1);
    EXPECT_EQ(sl->TextData()->S, "");
    PLOTSTR[4].S = "Hello";
    call(422, {ht, 4});
    PLOTSTR[4].S = "changed";
    EXPECT_EQ(sl->TextData()->S, "Hello") << "a copy";
    // The string ID comes first here and the handle second, the other way round from setslicetext.
    call(530, {5, ht});
    EXPECT_EQ(PLOTSTR[5].S, "Hello");

    struct Flag {
        int32_t setter, getter;
        int32_t TextSliceData::*field;
    };
    // Any non-zero argument switches a flag on: 3 is stored as YES and reads back as 1. The member
    // pointer lets one loop check the stored field for both setters.
    for (const Flag& f : {Flag{431, 430, &TextSliceData::Outline}, Flag{426, 425, &TextSliceData::Wrap}}) {
        call(f.setter, {ht, 3});
        EXPECT_EQ(sl->TextData()->*f.field, YES);
        EXPECT_EQ(call(f.getter, {ht}), 1);
        call(f.setter, {ht, 0});
        EXPECT_EQ(call(f.getter, {ht}), 0);
    }
    call(424, {ht, 15});
    call(429, {ht, 200});
    EXPECT_EQ(call(423, {ht}), 15);
    EXPECT_EQ(call(428, {ht}), 200);
    expect_silent();

    // Text colours have to be 0 to 255. Negative UI colours, which lines accept, are refused, and
    // the old colours stay.
    call(424, {ht, -1});
    call(429, {ht, 256});
    expect_reports({{"settextcolor: invalid color -1", 4}, {"settextbg: invalid color 256", 4}});
    EXPECT_EQ(call(423, {ht}), 15);
    call(422, {ht, 100});
    expect_reports({{"setslicetext: invalid string ID 100", 4}});
    call(530, {100, ht});
    expect_reports({{"stringfromtextslice: invalid string ID 100", 5}});
    const int32_t hr = h(make(slRectangle));
    // The handle first for setslicetext, the string first for stringfromtextslice.
    call(422, {hr, 100});
    call(530, {100, hr});
    // String 3 is valid, so this call gets past the string check and reaches the check of the
    // slice's type.
    call(530, {3, hr});
    expect_reports({{"setslicetext: slice handle " + std::to_string(hr) + " is not text", 5},
                    {"stringfromtextslice: invalid string ID 100", 5},
                    {"stringfromtextslice: slice handle " + std::to_string(hr) + " is not text", 5}});
}

TEST_F(ShapeSlices, Ellipses) {
    // A border colour of -1 is accepted silently and leaves the default. The bad fill colour is
    // reported and also falls back to its default, and the ellipse is still made.
    const int32_t he = call(510, {10, 10, -1, 300});
    expect_reports({{"createellipse: invalid fillcol 300", 4}});
    ASSERT_GT(he, 0);
    const ELLIPSESLICEDATA defaults;
    EXPECT_EQ(call(514, {he}), defaults.BorderCol);
    EXPECT_EQ(call(515, {he}), defaults.FillCol);
    const int32_t he2 = call(510, {12, 8, 33, 44});
    EXPECT_EQ(PLOTSLICES[he2]->Size(), (XYPAIR{12, 8}));
    EXPECT_EQ(call(514, {he2}), 33);
    EXPECT_EQ(call(515, {he2}), 44);
    call(512, {he2, 1});
    EXPECT_EQ(call(514, {he2}), 1);
    EXPECT_EQ(call(515, {he2}), 44);
    call(513, {he2, 2});
    EXPECT_EQ(call(515, {he2}), 2);
    EXPECT_EQ(call(511, {he2}), 1);
    expect_silent();
    // The setter refuses -1, although the create command takes it as a request for the default;
    // below that, at -2, the create command refuses too.
    call(512, {he2, -1});
    call(513, {he2, 256});
    call(510, {1, 1, -2, 0});
    expect_reports({{"setellipsebordercol: invalid bordercol -1", 4},
                    {"setellipsefillcol: invalid fillcol 256", 4},
                    {"createellipse: invalid bordercol -2", 4}});
    EXPECT_EQ(call(514, {he2}), 1);
}

TEST_F(ShapeSlices, Lines) {
    // Unlike rectangles and ellipses, a line with a bad colour isn't made at all, and the result
    // is 0.
    EXPECT_EQ(call(662, {5, 5, 300}), 0);
    expect_reports({{"createline: invalid color index (0-255) or UI color constant 300", 5}});
    // A line's height may be negative. -54 is the lowest UI colour accepted, as the refusal of -55
    // below shows.
    const int32_t hl = call(662, {5, -7, -54});
    ASSERT_GT(hl, 0);
    EXPECT_EQ(PLOTSLICES[hl]->Size(), (XYPAIR{5, -7}));
    EXPECT_EQ(call(663, {hl}), -54);
    call(664, {hl, -1});
    EXPECT_EQ(call(663, {hl}), -1) << "a UI colour";
    EXPECT_EQ(call(661, {hl}), -1);
    EXPECT_EQ(call(371, {h(make(slRectangle))}), 1);
    EXPECT_EQ(call(661, {h(make(slRectangle))}), 0);
    expect_silent();
    call(664, {hl, -55});
    expect_reports({{"setlinecolor: invalid color index (0-255) or UI color constant -55", 5}});
    EXPECT_EQ(call(663, {hl}), -1);
}

TEST_F(ShapeSlices, TypeTestsAndTypedChecks) {
    struct Case {
        int32_t type, is_id;
        std::vector<int32_t> typed_ids;  // each refuses the other types
        const char* noun;
    };
    const Case cases[] = {
        {slRectangle, 371, {374, 376, 378, 380, 382, 527, 528, 651}, " is not a rect"},
        {slText, 427, {423, 424, 425, 426, 428, 429, 430, 431, 422}, " is not text"},
        {slEllipse, 511, {512, 513, 514, 515}, " is not an ellipse"},
        {slLine, 661, {663, 664}, " is not a line"},
        {slGrid, 454, {455, 456, 457, 458, 459, 460}, " is not a grid"},
        {slSelect, 586, {583, 584}, " is not a select"},
        {slScroll, 589, {590, 591, 592, 593}, " is not a scroll"},
        {slPanel, 607, {608, 609, 610, 611, 612, 613, 614, 615, 616, 617}, " is not a panel"},
    };
    Slice* container = make();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.noun);
        Slice* sl = make(c.type);
        // The line test answers yes with -1 and the others with 1, so a script that compares the
        // result with 1 gets a different answer for lines.
        EXPECT_EQ(call(c.is_id, {h(sl)}), c.type == slLine ? -1 : 1);
        EXPECT_EQ(call(c.is_id, {h(container)}), 0);
        expect_silent();
        for (int32_t id : c.typed_ids) {
            // The argument 1 is surplus for getters and in range for setters, so one call form
            // serves both and the slice's type is the only thing left to report. A refused command
            // returns 0.
            EXPECT_EQ(call(id, {h(container), 1}), 0);
            expect_reports({{name(id) + ": slice handle " + std::to_string(h(container)) + c.noun, 5}}, name(id));
        }
    }
}

// ---- Grid, select, scroll and panel slices ----

TEST_F(ShapeSlices, Grids) {
    // The arguments are width, height, rows and columns. Zero or negative counts are dropped
    // without a report, here and in the two setters below.
    const int32_t hg = call(453, {40, 10, 0, 2});
    ASSERT_GT(hg, 0);
    EXPECT_EQ(PLOTSLICES[hg]->Size(), (XYPAIR{40, 10}));
    EXPECT_EQ(call(458, {hg}), 1) << "rows 0 keep the default";
    EXPECT_EQ(call(456, {hg}), 2);
    call(455, {hg, 0});
    call(457, {hg, -3});
    EXPECT_EQ(call(456, {hg}), 2);
    EXPECT_EQ(call(458, {hg}), 1);
    call(457, {hg, 4});
    call(455, {hg, 5});
    EXPECT_EQ(call(458, {hg}), 4);
    EXPECT_EQ(call(456, {hg}), 5);
    EXPECT_EQ(call(460, {hg}), 0);
    call(459, {hg, 9});
    EXPECT_EQ(PLOTSLICES[hg]->GridData()->Show, YES);
    EXPECT_EQ(call(460, {hg}), 1);
    call(459, {hg, 0});
    EXPECT_EQ(call(460, {hg}), 0);
    expect_silent();
}

TEST_F(ShapeSlices, SelectAndScrollSlices) {
    const int32_t hs = call(585, {20, 30});
    ASSERT_GT(hs, 0);
    EXPECT_EQ(PLOTSLICES[hs]->Size(), (XYPAIR{20, 30}));
    // Three children make 7 and -4 invalid positions, yet the select slice stores and returns
    // both.
    for (int32_t i = 0; i < 3; i++) make(slContainer, PLOTSLICES[hs]);
    call(583, {hs, 7});
    EXPECT_EQ(call(584, {hs}), 7) << "stored unchecked";
    call(583, {hs, -4});
    EXPECT_EQ(call(584, {hs}), -4);

    const int32_t hc = call(588, {50, 40});
    ASSERT_GT(hc, 0);
    EXPECT_EQ(PLOTSLICES[hc]->Size(), (XYPAIR{50, 40}));
    call(590, {hc, 14});
    EXPECT_EQ(call(591, {hc}), 14);
    call(592, {hc, 3});
    EXPECT_EQ(call(593, {hc}), 3);
    // A negative value is ignored silently by this setter, while the bar style setter below
    // reports one.
    call(592, {hc, -1});
    EXPECT_EQ(call(593, {hc}), 3);
    expect_silent();
    call(590, {hc, 15});
    call(590, {hc, -1});
    expect_reports({{"setscrollbarstyle: invalid box style 15", 4}, {"setscrollbarstyle: invalid box style -1", 4}});
    EXPECT_EQ(call(591, {hc}), 14);

    // Scrolling a descendant into view moves the children.
    Slice* scroll = PLOTSLICES[hc];
    Slice* inner = make(slContainer, scroll);
    inner->Width = inner->Height = 10;
    // At 80 and 10 wide, the child ends at 90 in a scroll slice 50 wide, so it can come into view
    // only if the children are shifted.
    inner->X = 80;
    call(594, {hc, h(inner)});
    expect_silent();
    // Screen positions are stored, not worked out on reading, so both slices are refreshed after
    // the scroll and before they are compared.
    RefreshSliceScreenPos(inner);
    RefreshSliceScreenPos(scroll);
    EXPECT_LE(inner->ScreenX + inner->Width, scroll->ScreenX + scroll->Width);
    EXPECT_GE(inner->ScreenX, scroll->ScreenX);
    Slice* elsewhere = make();
    const int32_t x = inner->X;
    call(594, {hc, h(elsewhere)});
    expect_reports({{"scrolltochild: ScrollToChild: can't scroll to a slice that's not a descendant", 5}});
    EXPECT_EQ(inner->X, x);
    // With two bad handles only the first is reported; the second call has a good scroll slice and
    // so reaches the child.
    call(594, {8001, 8002});
    call(594, {hc, 8002});
    expect_reports({{"scrolltochild: invalid slice handle 8001", 5}, {"scrolltochild: invalid slice handle 8002", 5}});
}

TEST_F(ShapeSlices, Panels) {
    const int32_t hp = call(606, {100, 20});
    ASSERT_GT(hp, 0);
    Slice* panel = PLOTSLICES[hp];
    EXPECT_EQ(call(612, {hp}), 50);
    Slice* first = make(slContainer, panel);
    make(slContainer, panel);
    // Fill makes the child take the size of its share of the panel, so the share can be read from
    // its width.
    first->Fill = YES;
    call(613, {hp, 30});
    EXPECT_EQ(call(612, {hp}), 30);
    call(615, {hp, 4});
    EXPECT_EQ(call(614, {hp}), 4);
    panel->PaddingLeft = panel->PaddingRight = 5;  // an inner length of 90
    // The layout is worked out during drawing, so the width can't be checked before this. The
    // inner length is 100 - 5 - 5 = 90, and 0.3 x 90 = 27, plus the 4 extra pixels, makes 31.
    DrawSlice(root(), DPAGE);
    EXPECT_EQ(first->Width, 31) << "0.3 x 90 + 4";
    call(611, {hp, 1});
    EXPECT_EQ(call(610, {hp}), 1);
    call(609, {hp, 2});
    EXPECT_EQ(call(608, {hp}), 1);
    EXPECT_EQ(panel->PanelData()->Vertical, YES);
    call(609, {hp, 0});
    EXPECT_EQ(call(608, {hp}), 0);
    call(617, {hp, 6});
    EXPECT_EQ(call(616, {hp}), 6);
    // Negative padding and pixel values are ignored without a report, whereas a bad child index or
    // percentage is reported; in both cases the old value stays.
    call(617, {hp, -1});
    call(615, {hp, -1});
    EXPECT_EQ(call(616, {hp}), 6);
    EXPECT_EQ(call(614, {hp}), 4);
    expect_silent();
    call(611, {hp, 2});
    call(613, {hp, 101});
    call(613, {hp, -1});
    expect_reports({{"setpanelprimaryindex: invalid panel child index 2", 4},
                    {"setpanelpercent: invalid percent 101", 4},
                    {"setpanelpercent: invalid percent -1", 4}});
    EXPECT_EQ(call(610, {hp}), 1);
    EXPECT_EQ(call(612, {hp}), 30);

    // Halves go to the even neighbour; a damaged fraction saturates.
    struct Case {
        double percent;
        int32_t want;
    };
    // 0.125 x 100 is 12.5 and goes to 12, while 0.135 gives about 13.5 and goes to 14. 1e12 is far
    // outside 32 bits and ends at the limit. The lowest value is written as a subtraction because
    // 2147483648 doesn't fit an int.
    for (const Case& c : {Case{0.125, 12}, Case{0.135, 14}, Case{0.0, 0}, Case{1e12, 2147483647},
                          Case{-1e12, -2147483647 - 1}}) {
        panel->PanelData()->Percent = c.percent;
        EXPECT_EQ(call(612, {hp}), c.want) << c.percent;
    }
}

}  // namespace
}  // namespace cmdtest
