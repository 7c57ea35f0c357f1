// The play state as map mode finds it before any game is loaded.
#include <gtest/gtest.h>

#include "game/game_udts.h"

namespace {

// Nothing is set up first: the test reads the globals as it finds them, so a value left behind by
// an earlier test in the same process would fail here. EXPECT rather than ASSERT lets one run list
// all the defaults that differ.
TEST(PlayState, StartsEmptyWithItsStatedDefaults) {
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(VSTATE.ID, -1);
    EXPECT_EQ(GAM.REMEMBERMUSIC, 0);
    EXPECT_EQ(GAM.CURRENT_MASTER_PALETTE, -1);
    EXPECT_EQ(GAM.WANT.BOX, 0);
    EXPECT_EQ(GAM.WANT.DOOR, 0);
    EXPECT_EQ(GAM.WANT.BATTLE, 0);
    EXPECT_EQ(GAM.WANT.TELEPORT, NO);
    EXPECT_EQ(GAM.WANT.USENPC, 0);
    EXPECT_EQ(GAM.WANT.LOADGAME, 0);
    EXPECT_EQ(GAM.WANT.RESETGAME, NO);
    EXPECT_TRUE(GAM.WANT.RUNGAME.empty());
    EXPECT_TRUE(GAM.WANT.SCRIPT_ARGS.empty());
    EXPECT_EQ(TOPMENU, -1);
    EXPECT_TRUE(MENUS.empty());
    EXPECT_EQ(TXT.ID, -1);
    EXPECT_EQ(TXT.SAYER, -1);
    EXPECT_EQ(TXT.SHOWING, NO);
    // An empty slot and an empty equipment place both read -1, since 0 is a valid id: hero 0 is a
    // real hero.
    for (const HEROSTATE& h : GAM.HERO) {
        EXPECT_EQ(h.ID, -1);
        for (const EQUIPSLOT& e : h.EQUIP) EXPECT_EQ(e.ID, -1);
    }
    for (const PLOTSTRING& s : PLOTSTR) {
        EXPECT_TRUE(s.S.empty());
        EXPECT_EQ(s.COL, -1);
        EXPECT_EQ(s.BITS, 0);
    }
    // This type is checked on a fresh value, so its own member default is what counts.
    EXPECT_EQ(ORIGINALSTOCK{}.THINGTYPE, -1);
    EXPECT_EQ(LASTFORMATION, -1);
    EXPECT_EQ(PRESENTSONG, -1);
    // The trigger log's state is the interpreter's one record.
    EXPECT_EQ(&GAM.SCRIPT_LOG, &SCRIPT_LOG);
    // Sized as start-up leaves them.
    EXPECT_EQ(TAG.size(), 1001u);
    EXPECT_EQ(ONETIME.size(), 1001u);
    EXPECT_EQ(CATS.size(), 61u);
    EXPECT_EQ(NPC.size(), 300u);
    EXPECT_EQ(INVENTORY.size(), 600u);
    // 41 elements are slots 0 to 40.
    EXPECT_EQ(GAM.HERO.size(), 41u);
    EXPECT_EQ(std::size(PLOTSTR), 100u);
    EXPECT_EQ(TIMERS.size(), 16u);
}

}  // namespace
