// Vehicles in-process: mounting, rising, riding, the buttons and both
// dismounts, tick by tick with hero movement walking the scrambles.
#include <gtest/gtest.h>

#include <climits>

#include <string>
#include <vector>

#include "game/vehicles.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general_reld.h"
#include "gamedata/vehicles.h"
#include "support/input_script.h"
#include "walking_testing.h"

namespace {

using qeltest::FixtureGame;
using walktest::Queued;
using walktest::sounds;

constexpr int32_t RIDING_TAG = 7;
// The vehicle record's words (".veh", 40 words) and flag bits of word 9.
enum VehWord : int { vehSpeed = 8, vehFlags = 9, vehUseButton = 12, vehMenuButton = 13, vehRidingTag = 14,
                     vehOnMount = 15, vehOnDismount = 16, vehMountFrom = 19, vehDismountTo = 20, vehElevation = 21 };
enum VehFlag : int { vehPassWalls = 0, vehDismountAhead = 6, vehPassWallsWhileDismounting = 7 };

class VehicleTest : public walktest::WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        set_map(10, 10, 1);
        NPCS[0].VEHICLE = 1;  // vehicle record 0
        HEROW[0].SPEED = 4;
    }
    // A game whose vehicle 0 is as the test sets it, with the boxes its
    // actions load: box n (4 or 6) gives way to box 10 + n while the riding
    // tag holds, and each plays its own sound, so that the sounds heard tell
    // which boxes opened, and whether the riding tag held then.
    static FixtureGame vehicle_game(std::initializer_list<std::pair<int, int32_t>> words) {
        FixtureGame g = walktest::box_game();
        qeltest::WordRecord r = g.record(FixtureGame::Def::veh, 0);
        r.word(vehRidingTag, RIDING_TAG);
        for (const auto& [w, v] : words) r.word(w, v);
        for (int n : {4, 6}) {
            walktest::say_box(g, n, {"Off"})
                .s16_at(walktest::sayInsteadTag, RIDING_TAG)
                .s16_at(walktest::sayInstead, 10 + n)
                .s16_at(walktest::saySound, sound_of(n, false));
            walktest::say_box(g, 10 + n, {"On"}).s16_at(walktest::saySound, sound_of(n, true));
        }
        return g;
    }
    // The sound (as MENUSOUND numbers it) that says box n opened with the
    // riding tag on or off.
    static int32_t sound_of(int32_t n, bool tag_on) { return 30 + 2 * n + (tag_on ? 1 : 0); }
    struct Said {
        int32_t box;
        bool tag_on;
        bool operator==(const Said&) const = default;
    };
    // The boxes opened since the last call, as their sounds tell.
    static std::vector<Said> said() {
        std::vector<Said> out;
        for (int32_t s : sounds) {
            for (int32_t n : {4, 6})
                for (bool on : {false, true})
                    if (s == sound_of(n, on)) out.push_back({n, on});
        }
        sounds.clear();
        return out;
    }
    // The records of the open menus, bottom first; the stack is emptied.
    static std::vector<int32_t> menus() {
        std::vector<int32_t> out;
        for (int32_t i = 0; i <= TOPMENU; i++) out.push_back(MENUS[i]->RECORD);
        while (TOPMENU >= 0) REMOVE_MENU(TOPMENU, false);
        return out;
    }
    // Riding already: as mounting and rising leave it.
    static void riding(const VEHICLEDATA& dat, int32_t npc = 1) {
        VSTATE.ACTIVE = YES;
        VSTATE.ID = 0;
        VSTATE.DAT = dat;
        VSTATE.NPC = npc;
        VSTATE.OLD_SPEED = 4;
        SETTAG(dat.RIDING_TAG, YES);
        for (int32_t r = 0; r < 4; r++) HEROZ(r) = dat.ELEVATION;
        HEROW[0].SPEED = dat.SPEED == 3 ? 10 : dat.SPEED;
    }
    static VEHICLEDATA data(int32_t elevation) {
        VEHICLEDATA d;
        d.SPEED = 3;
        d.RIDING_TAG = RIDING_TAG;
        d.ELEVATION = elevation;
        d.USE_BUTTON = 0;
        d.MENU_BUTTON = -1;
        return d;
    }
    static void tick() {
        if (VSTATE.ACTIVE != NO) UPDATE_VEHICLE_STATE();
        UPDATE_HEROES(false);
    }
    static bool riding_tag() { return ISTAG(RIDING_TAG, NO) != NO; }
};

TEST_F(VehicleTest, MountingScramblesAtTenAndRisesByHalvesThenRidesAtTheVehiclesSpeed) {
    FixtureGame g = vehicle_game({{vehSpeed, 3}, {vehElevation, 16}, {vehOnMount, 4}});
    qeltest::OpenFixtureGame open(g);
    leader_at(2, 4, 2);
    npc_at(1, 0, 2, 5);
    USENPC(0, 1);
    ASSERT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(VSTATE.MOUNTING, YES);
    EXPECT_EQ(VSTATE.NPC, 1);
    EXPECT_EQ(HEROW[0].SPEED, 10);
    EXPECT_TRUE(riding_tag());
    // Each call runs the stages in order: the tick that ends the scramble
    // also takes the first rise.
    std::vector<int32_t> ys, zs;
    while ((VSTATE.MOUNTING != NO || VSTATE.RISING != NO) && ys.size() < 12) {
        tick();
        ys.push_back(HEROY(0));
        zs.push_back(HEROZ(0));
    }
    EXPECT_EQ(ys, (std::vector<int32_t>{90, 100, 100, 100, 100, 100, 100, 100}));
    EXPECT_EQ(zs, (std::vector<int32_t>{0, 0, 4, 8, 12, 14, 15, 16}));  // rises of 4, 4, 4, 2, 1, 1
    EXPECT_EQ(said(), (std::vector<Said>{{4, true}}));  // the on-mount box, once
    EXPECT_EQ(HEROW[0].SPEED, 10);  // speed 3 means 10
    // Riding: the leader walks 10 a tick, the vehicle's NPC under it.
    HEROW[0].XGO = -20;
    tick();
    EXPECT_EQ(HEROX(0), 50);
    EXPECT_EQ(NPC[1].Z, 16);
}

TEST_F(VehicleTest, SinkingTakesSmallStepsFirst) {
    VEHICLEDATA d = data(16);
    riding(d);
    npc_at(1, 0, 2, 4);
    leader_at(2, 4, 2);
    for (int32_t r = 0; r < 4; r++) HEROZ(r) = 16;
    VEHICLE_GRACEFUL_DISMOUNT();
    EXPECT_EQ(VSTATE.FALLING, YES);
    std::vector<int32_t> steps;
    while (VSTATE.FALLING != NO && steps.size() < 12) {
        const int32_t before = HEROZ(0);
        UPDATE_VEHICLE_STATE();
        steps.push_back(before - HEROZ(0));
    }
    EXPECT_EQ(steps, (std::vector<int32_t>{1, 1, 1, 2, 3, 4, 4}));
    // At the ground the dismount check ran in the same call: a ground tile, no dismount ahead.
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_FALSE(riding_tag());
    EXPECT_EQ(HEROW[0].SPEED, 4);
}

TEST_F(VehicleTest, ARefusedMountLeavesTheVehicleLoadedButUnused) {
    FixtureGame g = vehicle_game({{vehSpeed, 6}, {vehMountFrom, 1}});  // only from tiles with bit A
    qeltest::OpenFixtureGame open(g);
    leader_at(2, 4, 2);
    npc_at(1, 0, 2, 5);
    TRY_MOUNT_VEHICLE(0, 1, false);
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(VSTATE.ID, 0);
    EXPECT_EQ(VSTATE.DAT.SPEED, 6);
    EXPECT_FALSE(riding_tag());
    EXPECT_EQ(HEROW[0].SPEED, 4);
    EXPECT_FALSE(HERO_SHOULD_IGNORE_WALLS(0));
    wall(2, 4, 16);
    TRY_MOUNT_VEHICLE(0, 1, false);
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    // Forced mounts skip the ground check; a hidden or empty instance mounts nothing.
    RESET_VEHICLE();
    NPC[1].ID = -1;
    FORCEMOUNTVEHICLE(1);
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    NPC[1].ID = 0;
    FORCEMOUNTVEHICLE(1);
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(VSTATE.ID, -1);
    NPC[1].ID = 1;
    PASS.DATA.assign(PASS.DATA.size(), 0);
    FORCEMOUNTVEHICLE(1);
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(VSTATE.MOUNTING, YES);
}

TEST_F(VehicleTest, TheButtons) {
    struct Case {
        int32_t use_button;
        bool dismounting;
        std::vector<int32_t> menus;
        std::vector<std::string> scripts;
    };
    const Case cases[] = {
        {-2, false, {}, {}},
        {-1, false, {0}, {}},
        {0, true, {}, {}},
        {5, false, {}, {"vehicle button 0"}},
    };
    FixtureGame g = walktest::box_game();
    g.record(FixtureGame::Def::menus, 0).packed(0, "Main");
    qeltest::OpenFixtureGame open(g);
    MENU_SET = {open.file("menus.bin"), open.file("menuitem.bin")};
    GEN[genAcceptSound] = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE("use button " + std::to_string(c.use_button));
        RESET_VEHICLE();
        VEHICLEDATA d = data(0);
        d.USE_BUTTON = c.use_button;
        riding(d);
        leader_at(2, 4, 2);
        sounds.clear();
        qeltest::ScriptedInput input;
        qeltest::TickInput enter;
        enter.press = {scEnter};
        input.play(enter);
        UPDATE_VEHICLE_STATE();
        EXPECT_EQ(menus(), c.menus);
        EXPECT_EQ(sounds, c.menus.empty() ? std::vector<int32_t>{} : std::vector<int32_t>{GEN[genAcceptSound]});
        std::vector<std::string> scripts;
        for (const Queued& q : queued()) scripts.push_back(q.type);
        EXPECT_EQ(scripts, c.scripts);
        EXPECT_EQ(VSTATE.ACTIVE == NO || VSTATE.INIT_DISMOUNT != NO, c.dismounting);
    }
}

}  // namespace

namespace {

TEST_F(VehicleTest, DismountingAheadWithoutPassWallsStepsAsAnyStep) {
    VEHICLEDATA d = data(0);
    d.DISMOUNT_AHEAD = YES;
    d.DISMOUNT_TO = 1;  // onto tiles with bit A only
    riding(d);
    npc_at(1, 0, 3, 4);
    leader_at(3, 4, 1);
    wall(3, 4, 16);        // the leader's own tile allows it
    wall(3, 4, 2);         // a wall on its right side
    VEHICLE_GRACEFUL_DISMOUNT();
    UPDATE_VEHICLE_STATE();  // the check, then the scramble onto its own tile
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(VSTATE.TRIGGER_CLEANUP, YES);
    UPDATE_VEHICLE_STATE();  // the cleanup
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_FALSE(riding_tag());
    EXPECT_EQ(HEROW[0].XGO, -20);  // the ordinary step ahead...
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROX(0), 60);  // ...which the wall stops
    EXPECT_EQ(HEROW[0].XGO, 0);
}

TEST_F(VehicleTest, DismountingAheadWithPassWallsScramblesOverTheWall) {
    VEHICLEDATA d = data(0);
    d.DISMOUNT_AHEAD = YES;
    d.PASS_WALLS_WHILE_DISMOUNTING = YES;
    d.DISMOUNT_TO = 1;
    riding(d);
    npc_at(1, 0, 3, 4);
    leader_at(3, 4, 1);
    wall(3, 4, 2);
    // The tile ahead does not allow it: refused, a ground vehicle stays mounted.
    VEHICLE_GRACEFUL_DISMOUNT();
    UPDATE_VEHICLE_STATE();
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_EQ(VSTATE.RISING, NO);
    EXPECT_FALSE(VEHICLE_IS_ANIMATING());
    wall(4, 4, 16);
    VEHICLE_GRACEFUL_DISMOUNT();
    std::vector<int32_t> xs;
    while (VSTATE.ACTIVE != NO && xs.size() < 10) {
        tick();
        xs.push_back(HEROX(0));
    }
    EXPECT_EQ(xs, (std::vector<int32_t>{70, 80, 80, 80}));
    EXPECT_EQ(HEROW[0].XGO, 0);  // no ordinary step after a scramble over walls
    EXPECT_EQ(HEROW[0].SPEED, 4);
}

TEST_F(VehicleTest, ARefusedDismountOfAnElevatedVehicleRisesAgain) {
    VEHICLEDATA d = data(8);
    d.DISMOUNT_TO = 2;  // bit B, which no tile has
    riding(d);
    npc_at(1, 0, 3, 4);
    leader_at(3, 4, 1);
    VEHICLE_GRACEFUL_DISMOUNT();
    for (int i = 0; i < 10 && VSTATE.FALLING != NO; i++) UPDATE_VEHICLE_STATE();
    EXPECT_EQ(HEROZ(0), 0);
    EXPECT_EQ(VSTATE.RISING, YES);
    for (int i = 0; i < 10 && VSTATE.RISING != NO; i++) UPDATE_VEHICLE_STATE();
    EXPECT_EQ(HEROZ(0), 8);
    EXPECT_EQ(VSTATE.ACTIVE, YES);
    EXPECT_TRUE(riding_tag());
}

TEST_F(VehicleTest, TheDismountActionRunsWhileTheRidingTagHolds) {
    struct Case {
        const char* what;
        bool forced;
        int32_t on_dismount;
    };
    const Case cases[] = {{"graceful, box", false, 6}, {"forced, box", true, 6}, {"graceful, script", false, -9},
                          {"forced, script", true, -9}};
    FixtureGame g = vehicle_game({});
    qeltest::OpenFixtureGame open(g);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds.clear();
        VEHICLEDATA d = data(4);
        d.ON_DISMOUNT = c.on_dismount;
        riding(d);
        npc_at(1, 0, 3, 4);
        NPC[1].Z = 4;
        leader_at(3, 4, 1);
        if (c.forced) {
            FORCEDISMOUNT();
            EXPECT_EQ(NPC[1].Z, 4);  // the NPC is left as it was
        } else {
            VEHICLE_GRACEFUL_DISMOUNT();
            for (int i = 0; i < 10 && VSTATE.ACTIVE != NO; i++) UPDATE_VEHICLE_STATE();
            EXPECT_EQ(NPC[1].Z, 0);
        }
        EXPECT_EQ(VSTATE.ACTIVE, NO);
        EXPECT_FALSE(riding_tag());
        if (c.on_dismount > 0) {
            EXPECT_EQ(said(), (std::vector<Said>{{6, true}}));
        } else {
            const std::vector<Queued> q = queued();
            ASSERT_EQ(q.size(), 1u);
            EXPECT_EQ(q[0].id, 9);
            EXPECT_EQ(q[0].type, "vehicle dismount");
        }
        EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
        EXPECT_LE(GAM.RANDOM_BATTLE_COUNTDOWN, 160);
    }
    sounds.clear();
    FORCEDISMOUNT();  // no vehicle: nothing
    EXPECT_TRUE(said().empty());
}

// A vehicle's data from a damaged game or an older save may name a riding
// tag past the game's (999 here), or a set of random battles past the 255 a
// game can have: the tag is none and the set fights nothing, and neither is
// an engine fault.
TEST_F(VehicleTest, ARidingTagOrBattleSetPastTheGamesIsNone) {
    FixtureGame g = vehicle_game({});
    qeltest::OpenFixtureGame open(g);
    for (const int32_t tag : {32767, -32768, INT32_MAX, INT32_MIN}) {
        riding(data(4));
        SETTAG(RIDING_TAG, NO);
        VSTATE.DAT.RIDING_TAG = tag;
        VSTATE.DAT.RANDOM_BATTLES = tag;
        take_reports();
        npc_at(1, 0, 3, 4);
        leader_at(3, 4, 1);
        HEROW[0].XGO = -20;
        for (int i = 0; i < 5; i++) UPDATE_HEROES(false);
        FORCEDISMOUNT();
        EXPECT_EQ(VSTATE.ACTIVE, NO) << tag;
        for (const qeltest::ChannelReport& r : take_reports())
            EXPECT_TRUE(r.channel != "showbug" && r.msg.find("(BUG)") == std::string::npos)
                << tag << ": " << r.channel << " " << r.msg;
    }
}

TEST_F(VehicleTest, AScrambleTakesTheShorterWayAcrossAWrappingEdge) {
    set_map(10, 10, 1);
    GMAP[5] = 1;
    VEHICLEDATA d = data(0);
    riding(d);
    VSTATE.MOUNTING = YES;
    HEROW[0].SPEED = 10;
    struct Case {
        int32_t from, to;
        std::vector<int32_t> xs;
    };
    const Case cases[] = {
        {190, 10, {0, 10}},
        // Far enough that a step turned round every tick would rock back and forth.
        {150, 10, {160, 170, 180, 190, 0, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.from);
        npc_at(1, 0, 0, 2);
        NPC[1].X = c.to;
        VSTATE.MOUNTING = YES;
        HEROX(0) = c.from;
        HEROY(0) = 40;
        HEROW[0].XGO = HEROW[0].YGO = 0;
        std::vector<int32_t> xs;
        while (VSTATE.MOUNTING != NO && xs.size() < 12) {
            tick();
            xs.push_back(HEROX(0));
        }
        xs.pop_back();  // the tick that ends the scramble moves no one
        EXPECT_EQ(xs, c.xs);
    }
}

TEST_F(VehicleTest, ALoadedDismountAheadFinishesAtOnce) {
    VEHICLEDATA d = data(0);
    d.DISMOUNT_AHEAD = YES;
    d.PASS_WALLS_WHILE_DISMOUNTING = YES;
    riding(d);
    npc_at(1, 0, 3, 4);
    leader_at(3, 4, 1);
    RESET_VEHICLE();  // what a new game leaves of the module's target: none
    riding(d);
    VSTATE.AHEAD = YES;  // as a save game stores it
    UPDATE_VEHICLE_STATE();
    EXPECT_EQ(VSTATE.ACTIVE, NO);
    EXPECT_EQ(HEROPOS(0), (XYPAIR{60, 80}));
}

TEST_F(VehicleTest, TheMenuButtonAndTheMouse) {
    VEHICLEDATA d = data(0);
    d.USE_BUTTON = -2;
    d.MENU_BUTTON = 12;
    riding(d);
    leader_at(3, 4, 1);
    qeltest::ScriptedInput input;
    input.play(qeltest::pressing({scEsc}));  // the menu key
    UPDATE_VEHICLE_STATE();
    const std::vector<Queued> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, 12);
    EXPECT_EQ(q[0].type, "vehicle button 1");
    // Walking, the buttons wait.
    HEROW[0].XGO = 10;
    UPDATE_VEHICLE_STATE();
    EXPECT_TRUE(queued().empty());
    HEROW[0].XGO = 0;

    // A release over the leader counts as the use control with "/mouse/move_hero".
    qeltest::TickInput press, release;
    press.mouse = XYPAIR{65, 85};
    press.buttons = MOUSELEFT;
    release.mouse = XYPAIR{65, 85};
    input.play(qeltest::TickInput{});  // the window's focus: no click counts on the first tick
    input.play(press);
    input.play(release);
    EXPECT_FALSE(USER_TRIGGERED_VEHICLE_USE_ACTION());  // the setting is off
    GET_GEN_BOOL("/mouse/move_hero");  // makes the general data
    SET_GEN_BOOL("/mouse/move_hero", true);
    EXPECT_TRUE(USER_TRIGGERED_VEHICLE_USE_ACTION());
    press.mouse = release.mouse = XYPAIR{105, 85};  // two tiles right of the leader
    input.play(press);
    input.play(release);
    EXPECT_FALSE(USER_TRIGGERED_VEHICLE_USE_ACTION());
    SET_GEN_BOOL("/mouse/move_hero", false);
}

}  // namespace

namespace {

TEST_F(VehicleTest, AnInsteadBoxOnTheRidingTagShowsInBothDismounts) {
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced ? "forced" : "graceful");
        qeltest::FixtureGame g = walktest::box_game();
        walktest::say_box(g, 6, {"Bye"}).s16_at(walktest::sayInsteadTag, RIDING_TAG).s16_at(walktest::sayInstead, 8);
        walktest::say_box(g, 8, {"Still aboard"});
        qeltest::OpenFixtureGame open(g);
        VEHICLEDATA d = data(0);
        d.ON_DISMOUNT = 6;
        riding(d);
        npc_at(1, 0, 3, 4);
        leader_at(3, 4, 1);
        if (forced) {
            FORCEDISMOUNT();
        } else {
            VEHICLE_GRACEFUL_DISMOUNT();
            UPDATE_VEHICLE_STATE();
        }
        EXPECT_EQ(VSTATE.ACTIVE, NO);
        EXPECT_EQ(TXT.ID, 8);
        CLEANUP_TEXT_BOX();
    }
}

TEST_F(VehicleTest, ReloadingTheVehicleMovesTheRidingTagAndTheHeight) {
    FixtureGame g = vehicle_game({{vehSpeed, 6}, {vehElevation, 12}, {vehRidingTag, 9}});
    qeltest::OpenFixtureGame open(g);
    riding(data(4));
    UPDATE_VEHICLE_STATE();
    RELOAD_VEHICLE();
    EXPECT_FALSE(riding_tag());
    EXPECT_NE(ISTAG(9, NO), NO);
    EXPECT_EQ(HEROW[0].SPEED, 6);
    for (int32_t r = 0; r < 4; r++) EXPECT_EQ(HEROZ(r), 12);
    // While mounting the speed stays the scramble's and the height its own.
    VSTATE.MOUNTING = YES;
    HEROW[0].SPEED = 10;
    HEROZ(0) = 0;
    RELOAD_VEHICLE();
    EXPECT_EQ(HEROW[0].SPEED, 10);
    EXPECT_EQ(HEROZ(0), 0);
    SETTAG(9, NO);
}

}  // namespace
