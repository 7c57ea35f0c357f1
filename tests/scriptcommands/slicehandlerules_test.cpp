// The handle rules every slice command follows, over every id of the six
// slice families: a freed handle and one outside the table are reported in
// the command's name at the command's level, the result is 0 and nothing
// else is reported; the two-handle commands check their second handle too.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "scriptcommands/slicecommands_testing.h"

namespace cmdtest {
namespace {

struct HandleRule {
    int32_t id;
    int32_t at = 0;     // the argument that is a handle
    int32_t level = 5;  // of its report
};

// Every id of the slice families that takes a handle. The arguments around
// the handle are 0, 0, 1, 0, 0 (valid for every such command).
const HandleRule RULES[] = {
    // The tree.
    {361, 0, 2}, {362}, {363}, {365}, {366}, {369}, {402}, {403}, {404}, {405}, {406}, {407}, {408}, {409},
    {410}, {411}, {435}, {436}, {437, 1}, {446}, {447}, {448}, {464}, {465}, {587}, {605}, {652}, {655},
    {656}, {657}, {658},
    // Geometry.
    {324}, {325}, {348}, {349}, {350}, {351}, {352}, {353}, {354}, {355}, {356}, {357}, {367}, {368}, {372},
    {373}, {387}, {392}, {393}, {394}, {395}, {396}, {397}, {398}, {399}, {400}, {401}, {417}, {418}, {419},
    {420}, {444}, {451}, {452}, {462}, {463}, {579}, {580}, {581}, {582},
    // Motion and hit tests.
    {384}, {385}, {386}, {433}, {434}, {500}, {501}, {502}, {503}, {504}, {505}, {506}, {507}, {508}, {509},
    {569}, {625},
    // Sprites.
    {323, 0, 2}, {326}, {327}, {328}, {330}, {332}, {334}, {336}, {338}, {340}, {342}, {344}, {345}, {346},
    {347}, {359}, {388}, {389}, {390}, {391}, {412}, {413}, {414}, {494}, {495}, {496}, {558}, {559}, {572},
    {573}, {574}, {575},
    // Rectangles, texts, ellipses, lines.
    {371}, {374}, {375}, {376}, {377}, {378}, {379}, {380}, {381}, {382}, {383}, {422}, {423}, {424}, {425},
    {426}, {427}, {428}, {429}, {430}, {431}, {511}, {512}, {513}, {514}, {515}, {527}, {528}, {530, 1},
    {650}, {651}, {661}, {663}, {664},
    // Grids, selects, scrolls, panels.
    {454}, {455}, {456}, {457}, {458}, {459}, {460}, {583}, {584}, {586}, {589}, {590}, {591}, {592}, {593},
    {594}, {607}, {608}, {609}, {610}, {611}, {612}, {613}, {614}, {615}, {616}, {617},
};
// The two-handle commands whose second handle is checked once the first passed
// (setparent, checkparentage and findcollidingslice check both regardless).
const std::set<int32_t> SECOND_HANDLE = {365, 366, 385, 386, 387, 434, 446, 447, 594};
// The slice families' ids without a handle argument (or, for sliceisvalid,
// without a report), tested with their own Parts' tables.
const std::set<int32_t> NO_HANDLE = {360, 364, 439, 461, 519, 520, 322, 329, 331, 333, 335, 337, 339, 341, 343,
                                     493, 370, 421, 510, 662, 453, 585, 588, 606};
const std::set<std::string> SLICE_FAMILIES = {"slicetree",    "slicegeometry", "slicemotion",
                                              "spriteslices", "shapeslices",   "containerslices"};

// These check both handles whatever the first gave.
const std::set<int32_t> BOTH_HANDLES = {365, 366, 434};

std::vector<int32_t> args_with(int32_t at, int32_t handle, int32_t second = 0) {
    std::vector<int32_t> args = {0, 0, 0, 1, 0, 0};
    args[at] = handle;
    if (second) args[1] = second;
    return args;
}

class SliceHandleRules : public SliceCommandTest {};

TEST_F(SliceHandleRules, TheTableHoldsEverySliceCommand) {
    std::set<int32_t> listed(NO_HANDLE);
    for (const HandleRule& r : RULES) EXPECT_TRUE(listed.insert(r.id).second) << r.id << " twice";
    std::ifstream in(std::string(QEL_TEST_SOURCE_DIR) + "/scriptcommands/command_ids.txt");
    std::set<int32_t> family_ids;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream fields(line);
        int32_t id;
        std::string name, family;
        fields >> id >> name >> family;
        if (SLICE_FAMILIES.count(family)) family_ids.insert(id);
    }
    EXPECT_EQ(listed, family_ids);
}

TEST_F(SliceHandleRules, StaleAndUnknownHandlesAreReportedAndGiveZero) {
    Slice* doomed = make();
    const int32_t stale = h(doomed);
    DeleteSlice(doomed);
    const std::string s = std::to_string(stale);
    const int32_t valid = h(make(slScroll));
    for (const HandleRule& r : RULES) {
        SCOPED_TRACE(name(r.id));
        const int32_t second = BOTH_HANDLES.count(r.id) ? valid : 0;
        EXPECT_EQ(call(r.id, args_with(r.at, stale, second)), 0);
        expect_reports({{name(r.id) + ": slice handle " + s + " has already been deleted", r.level}});
        EXPECT_EQ(call(r.id, args_with(r.at, 99999, second)), 0);
        EXPECT_EQ(call(r.id, args_with(r.at, -1, second)), 0);
        expect_reports({{name(r.id) + ": invalid slice handle 99999", r.level},
                        {name(r.id) + ": invalid slice handle -1", r.level}});
    }
    EXPECT_EQ(layer()->NumChildren, 1) << "nothing was made";
}

TEST_F(SliceHandleRules, TheSecondHandleIsCheckedToo) {
    Slice* first = make(slScroll);
    Slice* doomed = make();
    const int32_t stale = h(doomed);
    DeleteSlice(doomed);
    for (int32_t id : SECOND_HANDLE) {
        SCOPED_TRACE(name(id));
        EXPECT_EQ(call(id, args_with(0, h(first), stale)), 0);
        expect_reports({{name(id) + ": slice handle " + std::to_string(stale) + " has already been deleted", 5}});
    }
    EXPECT_EQ(first->Parent, layer());
}

}  // namespace
}  // namespace cmdtest
