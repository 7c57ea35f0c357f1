// The slices' side of the map data: an NPC instance's walkabout slice is
// deleted with the real DeleteSlice once SLICES_INIT has run.
#include <gtest/gtest.h>

#include "gamedata/mapseams.h"
#include "gamedata/npcs.h"
#include "slices/slices_testing.h"

namespace {

using slicetest::SliceTest;

TEST_F(SliceTest, CleaningAnNpcDeletesItsWalkaboutSliceFromTheTree) {
    Slice* layer = root();
    Slice* walkabout = child(layer, 0, 0, 20, 20);
    child(walkabout, 0, 0, 20, 20);  // the sprite under it goes too
    child(layer, 0, 0, 20, 20);
    NPCINST npc;
    npc.ID = 1;
    npc.SL = walkabout;
    CLEANNPCINST(npc);
    EXPECT_EQ(npc.SL, nullptr);
    EXPECT_EQ(layer->NumChildren, 1);
    EXPECT_NE(layer->FirstChild, walkabout);
    expect_quiet();
}

}  // namespace
