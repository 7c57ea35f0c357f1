// Hero pathfinding in-process: clicks by the per-tick input schedule with
// "/mouse/move_hero" on, scripts' walks, the cancels and the marker.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game.h"
#include "game/npcmove.h"
#include "game/pathfinding.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general_reld.h"
#include "gamedata/npcs.h"
#include "gamedata/uicolors.h"
#include "slices/shapeslices.h"
#include "support/input_script.h"
#include "walking_testing.h"

namespace {

constexpr int SC_ESC = 1;

class HeroPathTest : public walktest::WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        for (NPCTYPE& d : NPCS) d.SCRIPT = walktest::NPC_SCRIPT;
        SETUPGAMESLICES();
        set_map(12, 10, 1);
        GET_GEN_BOOL("/mouse/move_hero");  // makes the general data
        SET_GEN_BOOL("/mouse/move_hero", true);
        GAM.MAP.ID = 0;
        for (HEROPATHING& p : GAM.HERO_PATHING) p = HEROPATHING{};
        leader_at(2, 4, 2);
        input_.play(qeltest::TickInput{});  // the window's focus: no click counts on the first tick
    }
    void TearDown() override {
        for (int32_t r = 0; r < 4; r++) CANCEL_HERO_PATHFINDING(r, false);
        for (HEROPATHING& p : GAM.HERO_PATHING) p = HEROPATHING{};
        SET_GEN_BOOL("/mouse/move_hero", false);
        SET_GEN_BOOL("/mouse/move_hero/display_dest", false);
        SET_GEN_INT("/mouse/move_hero/max_path_length", 0);
        CLEANNPCL(NPC);
        WalkingTest::TearDown();
    }
    // The map-mode steps of one tick that walks depend on, in the spine's
    // order: the mouse, each standing rank's walk, hero and NPC movement.
    void tick(std::optional<XYPAIR> click = {}) {
        qeltest::TickInput t;
        if (click) {
            t.mouse = *click;
            t.buttons = MOUSELEFT;
        }
        input_.play(t);
        if (GET_GEN_BOOL("/mouse/move_hero") && (READMOUSE().buttons & MOUSELEFT)) {
            CANCEL_HERO_PATHFINDING(0, false);
            USER_TRIGGER_HERO_PATHFINDING();
        }
        for (int32_t rank = 0; rank < 4; rank++) {
            if (HEROW[rank].XGO == 0 && HEROW[rank].YGO == 0) UPDATE_HERO_PATHFINDING(rank);
        }
        UPDATE_HEROES(false);
        UPDATE_NPCS();
    }
    // Ticks until the leader's walk ends (at most n); how many it took.
    int until_walk_ends(int n) {
        for (int i = 1; i <= n; i++) {
            tick();
            if (GAM.HERO_PATHING[0].MODE == HEROPATHINGMODE_NONE) return i;
        }
        return -1;
    }
    static XYPAIR leader_tile() { return HEROTPOS(0); }

    qeltest::ScriptedInput input_;
};

TEST_F(HeroPathTest, ClickingAnNpcTwoTilesAwayWalksNextToItAndUsesIt) {
    qeltest::FixtureGame g = walktest::box_game();
    walktest::say_box(g, 1, {"Hello"});
    qeltest::OpenFixtureGame open(g);
    SET_GEN_BOOL("/mouse/move_hero", true);
    NPCS[0].TEXTBOX = 1;
    npc_at(0, 0, 4, 4);
    tick(XYPAIR{85, 85});
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NPC);
    EXPECT_EQ(GAM.HERO_PATHING[0].BY_USER, YES);
    EXPECT_EQ(HEROW[0].XGO, -16);
    EXPECT_GT(until_walk_ends(10), 0);
    EXPECT_EQ(leader_tile(), (XYPAIR{3, 4}));
    EXPECT_EQ(HERODIR(0), 1);
    EXPECT_EQ(walktest::npcs_used(), std::vector<int32_t>{0});
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(HEROW[0].XGO, 0);
}

TEST_F(HeroPathTest, ClickingTheLeadersTileEndsAtTheNextUpdateWithoutAStep) {
    tick(XYPAIR{45, 85});
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    EXPECT_EQ(GAM.HERO_PATHING[0].ON_MAP, -1);
    EXPECT_EQ(HEROPOS(0), (XYPAIR{40, 80}));
}

TEST_F(HeroPathTest, AStepOnNpcIsWalkedOntoAndFiredByTheEndOfTheStep) {
    NPCS[0].ACTIVATION = 2;
    npc_at(0, 0, 4, 4);
    tick(XYPAIR{85, 85});
    for (int i = 0; i < 12; i++) tick();
    EXPECT_EQ(leader_tile(), (XYPAIR{4, 4}));
    EXPECT_EQ(walktest::npcs_used(), std::vector<int32_t>{0});
}

TEST_F(HeroPathTest, UnreachableAndTooLongWalksAreDroppedAfterTenStillTicks) {
    // Tile (8, 4) walled in: the leader walks to (7, 4), the nearest, and stands.
    WRITEBLOCK(PASS, 8, 4, 15);
    tick(XYPAIR{165, 85});
    EXPECT_EQ(GAM.HERO_PATHING[0].STOP_AFTER_STILLTICKS, 10);
    int ticks = 1;
    while (GAM.HERO_PATHING[0].MODE != HEROPATHINGMODE_NONE && ticks < 60) {
        tick();
        ticks++;
    }
    EXPECT_EQ(leader_tile(), (XYPAIR{7, 4}));
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    EXPECT_EQ(ticks, 5 * 5 + 1 + 10);  // five steps of five ticks, then ten standing

    SET_GEN_INT("/mouse/move_hero/max_path_length", 5);
    leader_at(2, 8, 2);
    tick(XYPAIR{205, 165});  // 8 steps away
    for (int i = 0; i < 9; i++) tick();
    EXPECT_EQ(HEROPOS(0), (XYPAIR{40, 160}));
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_POS);
    tick();
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    // A script's walk is not limited.
    PATH_HERO_TO_TILE(0, {10, 8}, 0);
    tick();
    EXPECT_EQ(HEROW[0].XGO, -16);
}

TEST_F(HeroPathTest, TheMenuKeyStopsThePlayersWalkAndQueuesTheMenu) {
    tick(XYPAIR{165, 85});
    tick();
    ASSERT_NE(HEROW[0].XGO, 0);
    input_.play(qeltest::pressing({SC_ESC}));  // the menu key, alone
    UPDATE_HERO_PATHFINDING_MENU_QUEUE();
    EXPECT_EQ(GAM.HERO_PATHING[0].QUEUED_MENU, YES);
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    EXPECT_NE(HEROW[0].XGO, 0);  // the step under way ends first
    // A script's walk stays, though the menu is queued all the same.
    GAM.HERO_PATHING[0].QUEUED_MENU = NO;
    PATH_HERO_TO_TILE(0, {8, 4}, 0);
    UPDATE_HERO_PATHFINDING_MENU_QUEUE();
    EXPECT_EQ(GAM.HERO_PATHING[0].QUEUED_MENU, YES);
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_POS);
    // Without a walk the key is the spine's alone.
    CANCEL_HERO_PATHFINDING(0, false);
    GAM.HERO_PATHING[0].QUEUED_MENU = NO;
    UPDATE_HERO_PATHFINDING_MENU_QUEUE();
    EXPECT_EQ(GAM.HERO_PATHING[0].QUEUED_MENU, NO);
}

TEST_F(HeroPathTest, FollowersWalkOnlyWithTheCaterpillarSuspended) {
    PATH_HERO_TO_TILE(2, {6, 6}, 0);
    EXPECT_FALSE(HERO_IS_PATHFINDING(2));
    UPDATE_HERO_PATHFINDING(2);
    EXPECT_EQ(GAM.HERO_PATHING[2].MODE, HEROPATHINGMODE_NONE);
    suspend(5);
    HEROX(2) = 40;
    HEROY(2) = 120;
    PATH_HERO_TO_TILE(2, {6, 6}, 0);
    EXPECT_TRUE(HERO_IS_PATHFINDING(2));
    UPDATE_HERO_PATHFINDING(2);
    EXPECT_NE(HEROW[2].XGO | HEROW[2].YGO, 0);
}

TEST_F(HeroPathTest, AWalkFromAnotherMapIsCancelledWithALogLine) {
    GAM.MAP.ID = 3;
    PATH_HERO_TO_TILE(0, {8, 4}, 0);
    GAM.MAP.ID = 4;
    take_reports();
    tick();
    EXPECT_EQ(HEROW[0].XGO, 0);
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    EXPECT_EQ(take("DEBUG"), (std::vector<std::string>{"Cancelled pathing for rank 0 because of changing from map 3 to map 4"}));
    // Preparing a map cancels such walks at once.
    GAM.MAP.ID = 3;
    PATH_HERO_TO_NPC(0, 5, true, 0);
    GAM.MAP.ID = 4;
    CHECK_PATHFINDING_FOR_MAP_CHANGE();
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    EXPECT_EQ(GAM.HERO_PATHING[0].DEST_NPC, 5);  // kept by the cancel
    // A destination NPC outside the instances counts as gone.
    PATH_HERO_TO_NPC(0, 300, false, 0);
    tick();
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
}

TEST_F(HeroPathTest, TheMarkerSitsOnTheDestinationAndFollowsAnNpc) {
    SET_GEN_BOOL("/mouse/move_hero/display_dest", true);
    GMAP[11] = -5;
    tick(XYPAIR{165, 80});  // map pixel (165, 85) after the offset: tile (8, 4)
    Slice* sl = GAM.HERO_PATHING[0].DEST_DISPLAY_SL;
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ(sl->Parent, SLICETABLE.MAPOVERLAY);
    EXPECT_EQ(sl->Lookup, SL_PATHFIND_DEST_DISPLAY);
    EXPECT_EQ(sl->SliceType, slEllipse);
    EXPECT_EQ(sl->Size(), (XYPAIR{25, 25}));
    EXPECT_EQ(sl->AnchorHoriz, ALIGNCENTER);
    EXPECT_EQ(sl->AnchorVert, ALIGNCENTER);
    EXPECT_EQ(sl->EllipseData()->BorderCol, UILOOK[7]);
    EXPECT_EQ((XYPAIR{sl->X, sl->Y}), (XYPAIR{8 * 20 + 10, 4 * 20 + 10 - 5}));

    // Toward an NPC with a walkabout: at the NPC, as it walks.
    NPCINST& n = npc_at(0, 0, 9, 7);
    n.SL = CREATE_WALKABOUT_SLICES(NPC_LAYER());
    tick(XYPAIR{185, 135});
    EXPECT_EQ(GAM.HERO_PATHING[0].DEST_DISPLAY_SL, nullptr);  // the new walk's first update waits for the step's end
    for (int i = 0; i < 6 && !GAM.HERO_PATHING[0].DEST_DISPLAY_SL; i++) tick();
    sl = GAM.HERO_PATHING[0].DEST_DISPLAY_SL;
    ASSERT_NE(sl, nullptr);
    EXPECT_EQ((XYPAIR{sl->X, sl->Y}), (XYPAIR{190, 140 - 5 + 10}));
    CANCEL_HERO_PATHFINDING(0, true);
    EXPECT_EQ(GAM.HERO_PATHING[0].DEST_DISPLAY_SL, nullptr);
    EXPECT_EQ(LookupSlice(SL_PATHFIND_DEST_DISPLAY, SLICETABLE.MAPOVERLAY, -1), nullptr);
}

}  // namespace

namespace {

// Through the spine's whole tick: the menu key in mid-walk drops the walk
// and the menu opens once the step under way has ended.
TEST_F(HeroPathTest, TheQueuedMenuOpensWhenTheStepEndsInTheTick) {
    GEN[genAcceptSound] = 9;  // the main menu opens with it
    PATH_HERO_TO_TILE(0, {8, 4}, 0);
    GAM.HERO_PATHING[0].BY_USER = YES;  // as a click leaves it
    input_.schedule.assign(8, qeltest::TickInput{});
    input_.schedule[1].press = {SC_ESC};  // the menu key, in the second tick
    ONE_TICK();
    ASSERT_EQ(HEROW[0].XGO, -16);
    ONE_TICK();
    EXPECT_EQ(GAM.HERO_PATHING[0].MODE, HEROPATHINGMODE_NONE);
    EXPECT_EQ(GAM.HERO_PATHING[0].QUEUED_MENU, YES);
    EXPECT_EQ(TOPMENU, -1);
    for (int i = 0; i < 3; i++) ONE_TICK();  // the step ends on the fifth tick
    EXPECT_EQ(TOPMENU, -1);
    ONE_TICK();
    EXPECT_EQ(TOPMENU, 0);  // the main menu, alone
    EXPECT_EQ(walktest::sounds, std::vector<int32_t>{9});
    EXPECT_EQ(GAM.HERO_PATHING[0].QUEUED_MENU, NO);
    EXPECT_EQ(HEROPOS(0), (XYPAIR{60, 80}));
}

}  // namespace
