// Hero movement: steps at a speed, walls, pushes, touch and step-on NPCs,
// harm tiles, random battles and the each-step script, one UPDATE_HEROES a tick.
#include <gtest/gtest.h>

#include <climits>

#include "game/vehicles.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/general.h"
#include "gamedata/tilesets.h"
#include "support/fixture_game.h"
#include "support/reports.h"
#include "walking_testing.h"

namespace {

using walktest::Queued;

// The leader stands at tile (2, 4), pixel (40, 80), on a 16 by 10 map of 20-pixel tiles. XGO and
// YGO hold the pixels still to walk with the sign reversed, so a step right starts at XGO -20 and
// climbs to 0 while HEROX grows.
class HeroMoveTest : public walktest::WalkingTest {
  protected:
    void SetUp() override {
        WalkingTest::SetUp();
        set_map(16, 10, 1);
        leader_at(2, 4, 1);
        for (NPCTYPE& d : NPCS) d.SCRIPT = walktest::NPC_SCRIPT;
    }
    // One tick with Right held: a new step whenever the leader stands.
    static void tick_right() {
        // A new step is asked for only at a standstill. Writing -20 in mid-step would lengthen the
        // walk and leave the leader off the tile grid.
        if (HEROW[0].XGO == 0 && HEROW[0].YGO == 0) {
            HEROW[0].XGO = -20;
            HERODIR(0) = 1;
        }
        UPDATE_HEROES(false);
    }
    // Only sets the distance and the facing; nothing moves until UPDATE_HEROES runs. Positive ygo
    // goes up, negative goes down.
    static void step(int32_t xgo, int32_t ygo, int32_t dir) {
        HEROW[0].XGO = xgo;
        HEROW[0].YGO = ygo;
        HERODIR(0) = dir;
    }
    // Each call gives the uses since the call before it, so a test can check one event after
    // another without clearing anything between.
    static std::vector<int32_t> used() { return walktest::npcs_used(); }
};

TEST_F(HeroMoveTest, ASpeedFourStepTakesFiveTicksAndEndsOnTheFifth) {
    GEN[genDefaultEachStepScript] = 4;
    GAM.MAP.ID = 0;
    step(-20, 0, 1);
    const int32_t want[] = {44, 48, 52, 56, 60};
    for (int32_t t = 0; t < 5; t++) {
        UPDATE_HEROES(false);
        EXPECT_EQ(HEROX(0), want[t]) << "tick " << t + 1;
        const std::vector<Queued> q = queued();
        // The script belongs to the end of the step, so the four ticks inside it must queue
        // nothing.
        if (t < 4) {
            EXPECT_TRUE(q.empty()) << "tick " << t + 1;
            continue;
        }
        ASSERT_EQ(q.size(), 1u);
        EXPECT_EQ(q[0].id, 4);
        EXPECT_EQ(q[0].type, "eachstep");
        EXPECT_EQ(q[0].loc, "map 0");
        // Tile and facing at the end of the step: x 60 / 20 = 3, y 80 / 20 = 4, facing 1 (right).
        EXPECT_EQ(q[0].args, (std::vector<int32_t>{3, 4, 1}));
    }
}

TEST_F(HeroMoveTest, ARightWallStopsTheLeaderAndItsStillTicksCount) {
    wall(4, 4, 2);  // the right side of tile (4, 4)
    // Ten ticks are two whole steps of five, 40 to 60 to 80. The wall is first met on the eleventh
    // tick, which is the first still one.
    for (int32_t t = 0; t < 10; t++) tick_right();
    EXPECT_EQ(HEROX(0), 80);
    tick_right();
    EXPECT_EQ(GAM.STILLTICKS[0], 1);
    tick_right();
    EXPECT_EQ(GAM.STILLTICKS[0], 2);
    EXPECT_EQ(HEROX(0), 80);
}

TEST_F(HeroMoveTest, SpeedZeroDropsAStepAndOddSpeedsEndExactlyOnTheTile) {
    // With speed 0 the step could never finish, so it is dropped: XGO must return to 0, or the
    // leader would count as walking for good.
    HEROW[0].SPEED = 0;
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROW[0].XGO, 0);
    EXPECT_EQ(HEROX(0), 40);
    HEROW[0].SPEED = -3;  // counts as 0
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROX(0), 40);
    EXPECT_EQ(HEROW[0].XGO, 0);

    struct Case { int32_t speed, ticks; };
    // The last tick moves only what is left. Speed 3 walks 18 pixels in six ticks and 2 in the
    // seventh; speed 7 walks 7, 7 and 6; speed 30 is cut to 20.
    for (const Case c : {Case{3, 7}, Case{7, 3}, Case{30, 1}}) {
        leader_at(2, 4, 1);
        HEROW[0].SPEED = c.speed;
        step(-20, 0, 1);
        int32_t ticks = 0;
        // The limit of 50 turns a step that never ends into a failed check instead of a hang.
        while (HEROW[0].XGO != 0 && ticks < 50) {
            UPDATE_HEROES(false);
            ticks++;
        }
        EXPECT_EQ(ticks, c.ticks) << "speed " << c.speed;
        EXPECT_EQ(HEROX(0), 60) << "speed " << c.speed;
    }
}

TEST_F(HeroMoveTest, WalkingThroughWallsPassesWallsAndNpcsFiringNone) {
    GAM.WALK_THROUGH_WALLS = YES;
    wall(2, 4, 2);
    // The NPC ahead could be both pushed and touched, so its zero XGO and the empty list of uses
    // show that it was ignored, not merely passed.
    NPCS[0].PUSHTYPE = 1;
    NPCS[0].ACTIVATION = 1;
    npc_at(0, 0, 3, 4);
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROW[0].XGO, -16);
    EXPECT_EQ(NPC[0].XGO, 0);
    EXPECT_TRUE(used().empty());
}

TEST_F(HeroMoveTest, WithTheCaterpillarAFollowerOnAHarmTileIsHurtWhenTheLeadersStepEnds) {
    SETPREFBIT(1, YES);
    // GMAP[9] is the damage of a harm tile: 20 - 3 = 17, taken once on the fifth tick and not on
    // each tick spent there.
    GMAP[9] = 3;
    for (int32_t s = 0; s < 4; s++) {
        GAM.HERO[s].ID = s;
        GAM.HERO[s].STAT.CUR.HP = GAM.HERO[s].STAT.MAX.HP = 20;
    }
    wall(2, 4, 64);  // the harm bit under everyone at the start
    step(-20, 0, 1);
    for (int32_t t = 1; t <= 5; t++) {
        UPDATE_HEROES(false);
        for (int32_t s = 1; s < 4; s++)
            EXPECT_EQ(GAM.HERO[s].STAT.CUR.HP, t < 5 ? 20 : 17) << "tick " << t << " slot " << s;
    }
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 20);  // the leader walked off it
    // The check for a fallen party is asked for after harm even though everyone still has hit
    // points.
    EXPECT_TRUE(CHECKFATAL);
}

// ---- Pushes and NPCs at the leader's step ---------------------------------------------------

TEST_F(HeroMoveTest, ThePushTableDecidesWhichFacingsPush) {
    // Which of the facings up, right, down, left push.
    const bool table[8][4] = {{0, 0, 0, 0}, {1, 1, 1, 1}, {1, 0, 1, 0}, {0, 1, 0, 1},
                              {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    // Rows follow the facing numbers 0 to 3, the same order as the columns of the table.
    const int32_t go[4][2] = {{0, 20}, {-20, 0}, {0, -20}, {20, 0}};  // the hero's step, as XGO, YGO
    for (int32_t type = 0; type < 8; type++) {
        for (int32_t dir = 0; dir < 4; dir++) {
            leader_at(5, 5, dir);
            NPCS[0].PUSHTYPE = type;
            XYPAIR tile{5, 5};
            XYPAIR_MOVE(tile, dir, 1);
            NPCINST& n = npc_at(0, 0, tile.X, tile.Y);
            step(go[dir][0], go[dir][1], dir);
            UPDATE_HEROES(false);
            // The hero stays put on this tick even when the push succeeds, since the NPC has only
            // just been given its step and still fills the tile.
            EXPECT_EQ(HEROPOS(0), (XYPAIR{100, 100})) << "type " << type << " dir " << dir;
            // A pushed NPC takes over the hero's whole step, sign included. Type 2 facing up gives
            // YGO 20; type 2 facing right gives 0 on both axes.
            const int32_t want_x = table[type][dir] ? go[dir][0] : 0, want_y = table[type][dir] ? go[dir][1] : 0;
            EXPECT_EQ(n.XGO, want_x) << "type " << type << " dir " << dir;
            EXPECT_EQ(n.YGO, want_y) << "type " << type << " dir " << dir;
        }
    }
}

TEST_F(HeroMoveTest, APushTowardAWallLeavesBothStandingUnlessTheBugIsSimulated) {
    NPCS[0].PUSHTYPE = 1;
    wall(3, 4, 2);  // right of the NPC's tile
    NPCINST& n = npc_at(0, 0, 3, 4);
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROX(0), 40);
    EXPECT_EQ(n.XGO, 0);
    // With this bit on, the wall no longer stops the push: the NPC gets its step of -20 while the
    // leader is still held at 40.
    SETPREFBIT(16, YES);
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROX(0), 40);
    EXPECT_EQ(n.XGO, -20);
}

TEST_F(HeroMoveTest, ATouchNpcIsUsedByTheLeaderStartingAStepIntoItNotByAFollower) {
    NPCS[0].ACTIVATION = 1;
    npc_at(0, 0, 3, 4);
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(used(), std::vector<int32_t>{0});
    // The leader is moved away and stands, so only the follower at (40, 80) can touch the NPC at
    // (60, 80).
    leader_at(0, 0, 2);
    HEROX(1) = 40;  // a follower next to it, bumping in
    HEROY(1) = 80;
    // Written directly because step() sets slot 0 only.
    HEROW[1].XGO = -20;
    UPDATE_HEROES(false);
    EXPECT_TRUE(used().empty());
    EXPECT_EQ(HEROW[1].XGO, 0);  // it is stopped all the same
}

TEST_F(HeroMoveTest, AStepOnNpcNeverBlocksAndFiresAtEachStepEndingOnIt) {
    NPCS[1].ACTIVATION = 2;
    // Instance 0 of definition 1. The 0 expected from used() is therefore the instance and not the
    // definition.
    npc_at(0, 1, 3, 4);
    step(-20, 0, 1);
    for (int32_t t = 0; t < 5; t++) UPDATE_HEROES(false);
    EXPECT_EQ(HEROX(0), 60);
    EXPECT_EQ(used(), std::vector<int32_t>{0});

    // The leader has not moved since the last check, so only the forced flag can make the NPC fire
    // again.
    UPDATE_HEROES(true);  // the forced check at play start: no door then
    EXPECT_EQ(used(), std::vector<int32_t>{0});

    VSTATE.ACTIVE = YES;
    UPDATE_HEROES(true);
    EXPECT_TRUE(used().empty()) << "a vehicle without NPC activation";
    // From here the vehicle permits activation, so the two checks below differ only in VSTATE.NPC:
    // 0 is the instance stood on and is skipped, 5 is another one and lets it fire.
    VSTATE.DAT.ENABLE_NPC_ACTIVATION = YES;
    VSTATE.NPC = 0;
    UPDATE_HEROES(true);
    EXPECT_TRUE(used().empty()) << "the vehicle's own NPC";
    VSTATE.NPC = 5;
    UPDATE_HEROES(true);
    EXPECT_EQ(used(), std::vector<int32_t>{0});
}

TEST_F(HeroMoveTest, ADoorIsTakenAtAStepsEndButNotByTheForcedCheck) {
    qeltest::FixtureGame g;
    qeltest::put_maps(g, qeltest::two_maps_joined_by_a_door());
    qeltest::OpenFixtureGame open(g);
    SETUPGAMESLICES();
    GAM.MAP.LASTMAP = -1;
    // The map number must be set before PREPARE_MAP, which loads the map it names.
    GAM.MAP.ID = 0;
    PREPARE_MAP(false, false);
    for (NPCINST& n : NPC) n.ID = 0;  // nobody in the way
    leader_at(3, 4, 1);               // on door 0
    UPDATE_HEROES(true);
    EXPECT_EQ(GAM.MAP.ID, 0);
    // The same door tile is now reached by walking, from x 40 to 60, and the map changes within
    // the fifth tick.
    leader_at(2, 4, 1);
    step(-20, 0, 1);
    for (int32_t t = 0; t < 5; t++) UPDATE_HEROES(false);
    EXPECT_EQ(GAM.MAP.ID, 1);
    // PREPARE_MAP loaded these tilesets, so the test has to release them itself.
    UNLOADMAPTILESETS(TILESETS);
}

TEST_F(HeroMoveTest, AnNpcSlotNamingNoDefinitionIsSkipped) {
    qeltest::ReportCatcher reports;
    NPC[0].ID = 40;  // beyond the four definitions
    // Pixel (60, 80) is the tile the leader steps to, so a valid blocking NPC here would stop the
    // step. XGO reaching -16 shows that the slot was passed over.
    NPC[0].X = 60;
    NPC[0].Y = 80;
    step(-20, 0, 1);
    UPDATE_HEROES(false);
    EXPECT_EQ(HEROW[0].XGO, -16);
    EXPECT_GE(reports.logged("names no loaded NPC definition"), 1) << reports.all();
}

// ---- Harm tiles -----------------------------------------------------------------------------

TEST_F(HeroMoveTest, HarmTileDamageHealingAndThePartyRule) {
    struct Case { int32_t damage; bool cap; int32_t want; };
    // Negative damage heals. 30 + 5 gives 35 when bit 46 is off and stays at the maximum of 30
    // when it is on; 30 - 40 is held at 0 instead of -10.
    for (const Case c : {Case{-5, false, 35}, Case{-5, true, 30}, Case{40, false, 0}}) {
        SETPREFBIT(46, c.cap ? YES : NO);
        GMAP[9] = c.damage;
        HEROSTATE h;
        h.STAT.CUR.HP = h.STAT.MAX.HP = 30;
        APPLY_HARMTILE_TO(h);
        EXPECT_EQ(h.STAT.CUR.HP, c.want) << c.damage << " cap " << c.cap;
    }
    HEROSTATE big;
    // Healing 1000 from the largest 32-bit value must stay there; a plain addition would overflow.
    big.STAT.CUR.HP = 2147483647;
    big.STAT.MAX.HP = 2147483647;
    GMAP[9] = -1000;
    // The cap stays off for the rest of the test, which is why heroes with a maximum of 10 can end
    // at 15 below.
    SETPREFBIT(46, NO);
    APPLY_HARMTILE_TO(big);
    EXPECT_EQ(big.STAT.CUR.HP, 2147483647);

    // Caterpillar off and bit 28: every active id >= 0, a dead one included.
    SETPREFBIT(28, YES);
    GMAP[9] = -5;
    GMAP[10] = 7;
    for (int32_t s = 0; s < 4; s++) {
        GAM.HERO[s].ID = s;
        // Slot 2 starts at 0 and ends at 5: the healing reaches a dead hero too.
        GAM.HERO[s].STAT.CUR.HP = s == 2 ? 0 : 10;
        GAM.HERO[s].STAT.MAX.HP = 10;
    }
    // A negative id marks an empty slot, so its 10 hit points must stay as they are.
    GAM.HERO[3].ID = -1;
    wall(3, 4, 64);
    step(-20, 0, 1);
    for (int32_t t = 0; t < 5; t++) UPDATE_HEROES(false);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 15);
    EXPECT_EQ(GAM.HERO[1].STAT.CUR.HP, 15);
    EXPECT_EQ(GAM.HERO[2].STAT.CUR.HP, 5);
    EXPECT_EQ(GAM.HERO[3].STAT.CUR.HP, 10);
    EXPECT_EQ(HARMTILEFLASH, YES);
    EXPECT_TRUE(CHECKFATAL);
}

// ---- Random battles -------------------------------------------------------------------------

class RandomBattleTest : public HeroMoveTest {
  protected:
    void SetUp() override {
        HeroMoveTest::SetUp();
        // The list is static, because the probe captures nothing and walk_steps is static, so it
        // outlives each test and must be emptied here.
        battles_.clear();
        // A formation without enemies is won at once by a living party; the
        // victory says which one was fought.
        GAM.HERO[0].STAT.CUR.HP = GAM.HERO[0].STAT.MAX.HP = 10;
        GAM.HERO[0].EXP_NEXT = 1000000;  // no level from the victory's share of nothing
        battletest::probe_each_tick([](BATTLESTATE& bat, BattleSlots&) {
            if (bat.VIC.STATE == VICGOLDEXP) battles_.push_back(LASTFORMATION);
        });
        // One cell for each tile of the 16 by 10 map, indexed y * 16 + x. Row 4, where the leader
        // walks, is cells 64 to 79 and names formation set 1.
        FOEMAP.WIDE = 16;
        FOEMAP.HIGH = 10;
        FOEMAP.DATA.assign(160, 0);
        for (int32_t x = 0; x < 16; x++) FOEMAP.DATA[4 * 16 + x] = 1;
    }
    void TearDown() override {
        // Has to run before the base class takes down the rest of the fixture.
        UNLOADMAPTILESETS(TILESETS);  // what preparing the map again after a battle loaded
        HeroMoveTest::TearDown();
    }
    // Formation sets 1..3: frequency, formations (as stored, + 1), tag; map
    // 0 is the plain map with formation set 1 on row 4, as SetUp makes it,
    // since the map is prepared again after a battle.
    static qeltest::FixtureGame game(int32_t frequency, int32_t tag = 0, int16_t afterbattle_script = 0) {
        qeltest::FixtureGame g;
        g.gen[genLastFormation] = 10;
        for (int32_t set = 0; set < 3; set++) {
            // Word 0 is the frequency, word 1 the first formation plus one, word 21 the tag. Set 1
            // stores 5 and fights formation 4; set 3 stores 7 and fights formation 6.
            g.record(qeltest::FixtureGame::Def::efs, set).word(0, frequency).word(1, 5 + set).word(21, tag);
        }
        qeltest::FixtureMap map = qeltest::put_plain_start_map(g);
        map.foe.assign(160, 0);
        for (int32_t x = 0; x < 16; x++) map.foe[4 * 16 + x] = 1;
        map.gmap[GMAP_AFTERBATTLE_SCRIPT] = afterbattle_script;
        qeltest::put_maps(g, {map});
        return g;
    }
    static constexpr int GMAP_AFTERBATTLE_SCRIPT = 12;
    // Returns the battles fought since SetUp, not just those of this call. The five ticks per step
    // assume speed 4, and the facing is whatever the test left.
    static int32_t walk_steps(int32_t steps) {
        for (int32_t s = 0; s < steps; s++) {
            HEROW[0].XGO = -20;
            for (int32_t t = 0; t < 5; t++) UPDATE_HEROES(false);
        }
        return static_cast<int32_t>(battles_.size());
    }
    static inline std::vector<int32_t> battles_;
};

TEST_F(RandomBattleTest, TheCountdownFightsOnTheThirdStepAndStartsAgain) {
    qeltest::OpenFixtureGame open(game(25, 0, 8));
    // Each step takes 25 off: 60, 35, 10, then -15, which starts the battle on the third step.
    GAM.RANDOM_BATTLE_COUNTDOWN = 60;
    EXPECT_EQ(walk_steps(2), 0);
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 10);
    EXPECT_EQ(walk_steps(1), 1);
    EXPECT_EQ(battles_[0], 4);
    // The map prepared again after the battle: its after-battle script, won.
    const std::vector<Queued> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, 8);
    EXPECT_EQ(q[0].type, "afterbattle");
    EXPECT_EQ(q[0].args, std::vector<int32_t>{1});
    EXPECT_EQ(GAM.NEED_FADE_IN, YES);
    EXPECT_EQ(GAM.FADE_IN_DELAY, 1);
    // The battle draws a new countdown, so only its range of 40 to 159 can be checked.
    EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
    EXPECT_LE(GAM.RANDOM_BATTLE_COUNTDOWN, 159);
}

// A save may hold any countdown and a damaged formation set any frequency:
// the count stops at the range's ends.
TEST_F(RandomBattleTest, ACountdownAtTheEndsOfTheRangeStopsThere) {
    {
        qeltest::OpenFixtureGame open(game(25));
        // Subtracting 25 here must not wrap round to a large positive count, which would put the
        // battle off instead of starting it.
        GAM.RANDOM_BATTLE_COUNTDOWN = INT32_MIN;
        EXPECT_EQ(walk_steps(1), 1);
        EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
    }
    // A negative frequency raises the count. INT32_MAX - 10 + 25 would overflow to a negative
    // number and start a battle; it has to stop at INT32_MAX.
    qeltest::OpenFixtureGame open(game(-25));
    GAM.NEED_FADE_IN = NO;  // the battle's fade-in, which holds the count
    GAM.RANDOM_BATTLE_COUNTDOWN = INT32_MAX - 10;
    // The one battle counted is the one from the block above.
    EXPECT_EQ(walk_steps(2), 1) << "no second battle";
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, INT32_MAX);
}

TEST_F(RandomBattleTest, NothingCountsWithoutFrequencyTagFadeOrWhileSuspended) {
    {
        qeltest::OpenFixtureGame open(game(0));
        GAM.RANDOM_BATTLE_COUNTDOWN = 60;
        walk_steps(3);
        EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 60) << "frequency 0";
    }
    qeltest::OpenFixtureGame open(game(25, 55));  // tag 55 is off
    GAM.RANDOM_BATTLE_COUNTDOWN = 60;
    walk_steps(3);
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 60) << "failing tag";
    // Tag 55 is bit 7 of word 3 (55 = 3 * 16 + 7). Turning it on leaves the pending fade-in as the
    // only reason not to count.
    TAG[55 / 16] |= 1 << (55 % 16);
    GAM.NEED_FADE_IN = YES;
    walk_steps(3);
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 60) << "pending fade-in";
    // The fade-in is cleared first, so that the suspension alone holds the count at 60.
    GAM.NEED_FADE_IN = NO;
    suspend(6);
    walk_steps(3);
    EXPECT_EQ(GAM.RANDOM_BATTLE_COUNTDOWN, 60) << "suspended";
    EXPECT_TRUE(battles_.empty());
}

TEST_F(RandomBattleTest, AnInsteadOfBattleScriptReplacesTheFight) {
    qeltest::OpenFixtureGame open(game(25));
    GMAP[13] = 7;
    GAM.RANDOM_BATTLE_COUNTDOWN = 10;
    // From tile (4, 4) the step ends on (5, 4), the place the script's report names. 10 - 25 is
    // below zero, so the battle is due on this very step.
    leader_at(4, 4, 1);
    EXPECT_EQ(walk_steps(1), 0);
    const std::vector<Queued> q = queued();
    ASSERT_EQ(q.size(), 1u);
    EXPECT_EQ(q[0].id, 7);
    EXPECT_EQ(q[0].type, "instead-of-battle");
    EXPECT_EQ(q[0].loc, "triggered at 5,4");
    // Formation 4 and formation set 1, the fight that the script replaces.
    EXPECT_EQ(q[0].args, (std::vector<int32_t>{4, 1}));

    GMAP[13] = -1;  // no script, even with a default
    GEN[genDefaultInsteadOfBattleScript] = 9;
    GAM.RANDOM_BATTLE_COUNTDOWN = 10;
    EXPECT_EQ(walk_steps(1), 1);
    // This game has no after-battle script, so any entry here would be the default script 9
    // running despite the -1.
    EXPECT_TRUE(queued().empty());
}

TEST_F(RandomBattleTest, AVehicleChoosesTheSetOrNone) {
    qeltest::OpenFixtureGame open(game(200));
    VSTATE.ACTIVE = YES;
    VSTATE.NPC = 299;
    // With -1 the vehicle turns battles off. At 200 a step the countdown of 10 would otherwise be
    // used up at once.
    VSTATE.DAT.RANDOM_BATTLES = -1;
    GAM.RANDOM_BATTLE_COUNTDOWN = 10;
    EXPECT_EQ(walk_steps(1), 0);
    // The map's row still names set 1, so formation 6 instead of 4 shows that the vehicle's set
    // takes its place.
    VSTATE.DAT.RANDOM_BATTLES = 3;
    EXPECT_EQ(walk_steps(1), 1);
    EXPECT_EQ(battles_[0], 6);  // set 3's formation (stored + 1)
}

// ---- Vehicle questions ----------------------------------------------------------------------

TEST(VehiclePass, TheWallRulesJudgeTheVehicleBits) {
    // Tiles: no bits, A, B, both. Rules 0 and 9 give the default.
    const int32_t tiles[4] = {0, 16, 32, 48};
    // Row by row from rule 1: A, B, both, either, not A, not B, neither, and rule 8 passes
    // everywhere.
    const bool want[10][4] = {{1, 1, 1, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {0, 0, 0, 1}, {0, 1, 1, 1},
                              {1, 0, 1, 0}, {1, 1, 0, 0}, {1, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 1, 1}};
    for (int32_t rule = 0; rule < 10; rule++) {
        for (int32_t t = 0; t < 4; t++) {
            EXPECT_EQ(VEHPASS(rule, tiles[t], YES), want[rule][t]) << "rule " << rule << " tile " << tiles[t];
        }
    }
    // With a default of YES, rule 0 looks just like rule 8. A default of NO tells them apart, even
    // on a tile that has both bits.
    EXPECT_FALSE(VEHPASS(0, 48, NO));
}

TEST_F(HeroMoveTest, VehiclesAnimateAndPassWalls) {
    EXPECT_FALSE(VEHICLE_IS_ANIMATING());
    VSTATE.AHEAD = YES;
    EXPECT_TRUE(VEHICLE_IS_ANIMATING());
    VSTATE.AHEAD = NO;
    // A whole tile still to go marks the start of a step, which is when walls matter.
    HEROW[0].XGO = -20;
    EXPECT_TRUE(WANT_TO_CHECK_FOR_WALLS(0));
    VSTATE.ACTIVE = YES;
    VSTATE.DAT.OVERRIDE_WALLS = 1;
    // Bit 16 under the leader satisfies wall rule 1, so the vehicle ignores walls and no check is
    // wanted.
    wall(2, 4, 16);
    EXPECT_TRUE(HERO_SHOULD_IGNORE_WALLS(0));
    EXPECT_FALSE(WANT_TO_CHECK_FOR_WALLS(0));
    // In mid-step no wall check is wanted. The vehicle is switched off as well, so that the answer
    // can come only from the distance left.
    HEROW[0].XGO = -7;
    VSTATE.ACTIVE = NO;
    EXPECT_FALSE(WANT_TO_CHECK_FOR_WALLS(0));
}

}  // namespace
