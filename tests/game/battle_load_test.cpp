// Loading a battle and the enemy slots: the heroes' places and frames, music,
// ready meters, spawning, transmogrifying, the death check and its rewards,
// from fixture games whose enemies come from the run's "dt1.tmp".
#include <gtest/gtest.h>

#include "backends/audiofile.h"
#include "battle_testing.h"
#include "foundation/files.h"
#include "gamedata/attacks.h"
#include "graphics/spriteset.h"
#include "support/fixtures.h"

namespace battletest {
namespace {

using qeltest::EnemyFlag;

constexpr int32_t PREF_NO_RANDOM_READY = 22;

// A formation of the given enemies, each in its slot at (10 n, 20).
FixtureFormation formation(std::vector<int> enemies) {
    FixtureFormation f;
    f.music = -2;
    for (size_t n = 0; n < enemies.size(); n++) f.slots[n] = {enemies[n], static_cast<int>(10 * n), 20};
    return f;
}

FixtureEnemy enemy(const std::string& name, int hp, std::vector<EnemyFlag> flags = {}) {
    FixtureEnemy e;
    e.name = name;
    e.pal = 0;
    e.stats[0] = hp;
    e.flags = std::move(flags);
    return e;
}

class Loading : public BattleTest {
  protected:
    void TearDown() override {
        SETPREFBIT(PREF_NO_RANDOM_READY, NO);
        PRESENTSONG = -1;
        BattleTest::TearDown();
    }
    // Heroes in slots 0, 1 and 3 (slot 2 empty), one alive enemy "Imp" (0) in
    // formation 0; the test adds to the game before it opens.
    FixtureGame party_game() {
        FixtureGame g;
        qeltest::put_enemy(g, 0, enemy("Imp", 10));
        qeltest::put_formation(g, 0, formation({0}));
        for (int slot : {0, 1, 3}) put_hero(slot, "Hero" + std::to_string(slot), 20, 20);
        return g;
    }
};

TEST_F(Loading, HeroesStandAtTheirFormationPlaces) {
    FixtureGame g = party_game();
    GAM.HERO[1].STAT.CUR.HP = 0;  // dead at the start
    GAM.HERO[3].STAT.MAX.HP = 0;  // no maximum
    GAM.HERO[3].STAT.CUR.HP = 0;
    GAM.HERO[0].STAT.CUR.HP = 10;
    GAM.HERO[0].STAT.CUR.STR = 7;
    GAM.HERO[0].STAT.MAX.STR = 9;
    open(g);
    Records& r = loaded(0);
    // The built-in hero formation: position i at (16 + 8 i, 40 + 20 i) names
    // the point below the middle of the 32 x 40 sprite, from (240, 82).
    struct Place {
        int slot;
        XYPAIR pos;
    };
    for (const Place& p : {Place{0, {240, 82}}, Place{1, {248, 102}}, Place{3, {264, 142}}}) {
        const BATTLESPRITE& b = r.bslot[p.slot];
        EXPECT_EQ(b.POS(), p.pos) << p.slot;
        EXPECT_EQ(b.BASEPOS, p.pos) << p.slot;
        EXPECT_EQ(b.SIZE(), XYPAIR(32, 40)) << p.slot;
        EXPECT_EQ(b.VIS, p.slot == 0 ? YES : NO) << "the dead are hidden, " << p.slot;
        EXPECT_EQ(b.NAME, "Hero" + std::to_string(p.slot));
        EXPECT_EQ(b.CURSORPOS, XYPAIR(0, -6));
        EXPECT_EQ(b.DEATH_SFX, -1);
    }
    EXPECT_EQ(r.bslot[2].SL, nullptr);
    EXPECT_EQ(r.bslot[2].VIS, NO);
    EXPECT_EQ(r.bslot[0].STAT.CUR.STR, 7);
    EXPECT_EQ(r.bslot[0].STAT.MAX.STR, 9);
    EXPECT_EQ(r.bslot[0].STAT.CUR.POISON, 1000);
    // Frames and bars: the living hero stands, the dead ones show frame 7 and empty bars.
    EXPECT_EQ(r.bslot[0].FRAME(), 0);
    EXPECT_DOUBLE_EQ(r.bslot[0].LIFEMETER, 87.0 * 10 / 20);
    for (int slot : {1, 3}) {
        EXPECT_EQ(r.bslot[slot].FRAME(), 7) << slot;
        EXPECT_EQ(r.bslot[slot].DISSOLVE, 1) << slot;
        EXPECT_DOUBLE_EQ(r.bslot[slot].LIFEMETER, 0.0) << slot;
    }
    // The enemy at its formation place, with its definition's stats.
    EXPECT_EQ(r.bslot[4].NAME, "Imp");
    EXPECT_EQ(r.bslot[4].POS(), XYPAIR(0, 20));
    EXPECT_EQ(r.bslot[4].SIZE(), XYPAIR(34, 34));
    EXPECT_EQ(r.bslot[4].STAT.CUR.HP, 10);
    EXPECT_EQ(r.bslot[4].REVENGE, -1);
    EXPECT_EQ(r.bslot[5].SL, nullptr);
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHNOBODY);
    EXPECT_EQ(r.bat.CURBG, 0);
}

TEST_F(Loading, MusicByTheFormation) {
    struct Case {
        int music, playing, after;
    };
    const Case cases[] = {{-2, 5, 5}, {-1, 5, -1}, {3, 5, 3}, {3, 3, 3}};
    for (const Case& c : cases) {
        FixtureGame g = party_game();
        FixtureFormation f = formation({0});
        f.music = c.music;
        qeltest::put_formation(g, 0, f);
        open(g);
        PRESENTSONG = c.playing;
        loaded(0);
        EXPECT_EQ(PRESENTSONG, c.after) << c.music;
    }
}

TEST_F(Loading, ReadyMetersStartRandomUnlessBit22) {
    FixtureGame g = party_game();
    open(g);
    RESEED_PRNG(5);
    Records& r = loaded(0);
    int32_t above_zero = 0;
    for (int i = 0; i < UNIT_COUNT; i++) {
        EXPECT_GE(r.bslot[i].READY_METER, 0);
        EXPECT_LT(r.bslot[i].READY_METER, 500);
        above_zero += r.bslot[i].READY_METER > 0;
    }
    EXPECT_GT(above_zero, 6);
    SETPREFBIT(PREF_NO_RANDOM_READY, YES);
    Records& again = loaded(0);
    for (int i = 0; i < UNIT_COUNT; i++) EXPECT_EQ(again.bslot[i].READY_METER, 0) << i;
}

TEST_F(Loading, TheOutcomeOfTheDeathCheck) {
    struct Case {
        const char* what;
        std::vector<FixtureEnemy> enemies;
        int hero_hp;
        int want;
    };
    const Case cases[] = {
        {"a living enemy", {enemy("A", 5)}, 20, DEATHNOBODY},
        {"no living enemy: won before the first tick", {enemy("A", 0)}, 20, DEATHENEMIES},
        {"hero-untargetable and death-unneeded enemies count as defeated",
         {enemy("A", 5, {EnemyFlag::hero_untargetable}), enemy("B", 5, {EnemyFlag::death_unneeded})}, 20,
         DEATHENEMIES},
        {"both sides dead: the heroes' death wins", {enemy("A", 0)}, 0, DEATHHEROES},
        {"the party dead", {enemy("A", 5)}, 0, DEATHHEROES},
    };
    for (const Case& c : cases) {
        FixtureGame g;
        std::vector<int> slots;
        for (size_t n = 0; n < c.enemies.size(); n++) {
            qeltest::put_enemy(g, static_cast<int>(n), c.enemies[n]);
            slots.push_back(static_cast<int>(n));
        }
        qeltest::put_formation(g, 0, formation(slots));
        put_hero(0, "Ava", c.hero_hp, 20);
        open(g);
        EXPECT_EQ(loaded(0).bat.DEATH_MODE, c.want) << c.what;
    }
}

// A slot id below -1 (a stored word below 0) is an empty slot too.
TEST_F(Loading, ASlotBelowMinusOneIsEmpty) {
    FixtureGame g = party_game();
    FixtureFormation f = formation({-6, 0});
    qeltest::put_formation(g, 0, f);
    open(g);
    Records& r = loaded(0);
    EXPECT_EQ(r.formdata.SLOTS[0].ID, -6);
    EXPECT_EQ(r.bslot[4].SL, nullptr);
    EXPECT_EQ(r.bslot[4].VIS, NO);
    EXPECT_EQ(FIND_EMPTY_ENEMY_SLOT(r.formdata), 0);
    EXPECT_EQ(r.bslot[5].NAME, "Imp");
    r.bslot[5].STAT.CUR.HP = 0;
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHENEMIES);
}

TEST_F(Loading, ABadFormationNumberFightsNobody) {
    FixtureGame g = party_game();
    open(g);
    take_reports();
    Records& r = loaded(-3);
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHENEMIES);
    for (int i = 4; i < UNIT_COUNT; i++) EXPECT_EQ(r.bslot[i].SL, nullptr);
    bool logged = false;
    for (const qeltest::ChannelReport& rep : take_reports())
        logged = logged || rep.msg.find("LoadFormation: invalid index -3") != std::string::npos;
    EXPECT_TRUE(logged);
}

// The run's working copies follow the lumps the game has. A game without
// enemies or formations lacks both: that is a detail of the log, not a problem
// worth keeping the log for after a clean exit.
TEST_F(Loading, WorkingCopiesAreMadeOfTheLumpsTheGameHas) {
    FixtureGame bare;
    open(bare);
    take_reports();
    for (const char* ext : {"dt1", "for"}) SAFEKILL(TMPDIR + ext + ".tmp");
    MAKEBACKUPS();
    expect_quiet();
    for (const char* ext : {"dt1", "for"}) {
        EXPECT_FALSE(qeltest::file_exists(TMPDIR + ext + ".tmp")) << ext;
        EXPECT_NE(log_.log().find("makebackups: the game has no " + GAME + "." + ext), std::string::npos)
            << log_.log();
    }

    FixtureGame g = party_game();
    open(g);
    take_reports();
    MAKEBACKUPS();
    expect_quiet();
    for (const char* ext : {"dt1", "for"}) {
        ASSERT_TRUE(qeltest::file_exists(GAME + "." + ext)) << ext;
        EXPECT_EQ(qeltest::read_file(TMPDIR + ext + ".tmp"), qeltest::read_file(GAME + "." + ext)) << ext;
    }
}

class EnemySlots : public Loading {};

TEST_F(EnemySlots, SpawnsFillFreeSlotsOnly) {
    FixtureGame g;
    FixtureEnemy parent = enemy("Parent", 5);
    parent.spawn_on_death = 2;  // enemy 1
    parent.spawn_how_many = 3;
    qeltest::put_enemy(g, 0, parent);
    qeltest::put_enemy(g, 1, enemy("Child", 4));
    qeltest::put_formation(g, 0, formation({0, 1, 1, 1, 1, 1, 1}));  // one slot free
    qeltest::put_formation(g, 1, formation({0, 1, 1, 1, 1, 1, 1, 1}));  // full
    put_hero(0, "Ava", 20, 20);
    open(g);
    Records& r = loaded(0);
    SPAWN_ON_DEATH(4, -1, r.bat, r.formdata, r.bslot);
    EXPECT_EQ(r.formdata.SLOTS[7].ID, 1);
    EXPECT_EQ(r.bslot[11].NAME, "Child");
    EXPECT_EQ(r.bslot[11].VIS, YES);
    EXPECT_EQ(r.bslot[4].ENEMY.SPAWN.ON_DEATH, 0);  // once only
    Records& full = loaded(1);
    take_reports();
    SPAWN_ON_DEATH(4, -1, full.bat, full.formdata, full.bslot);
    EXPECT_TRUE(take_reports().empty());
    for (int n = 1; n < 8; n++) EXPECT_EQ(full.formdata.SLOTS[n].ID, 1);
    // Only enemies spawn.
    EXPECT_EQ(FIND_EMPTY_ENEMY_SLOT(full.formdata), -1);
}

TEST_F(EnemySlots, ASpawnThatDiesWithoutABossPaysAndSpawnsButNeverAppears) {
    FixtureGame g;
    FixtureEnemy parent = enemy("Parent", 0);
    parent.spawn_on_death = 2;
    qeltest::put_enemy(g, 0, parent);
    FixtureEnemy minion = enemy("Minion", 9, {EnemyFlag::die_without_boss});
    minion.gold = 7;
    minion.spawn_on_death = 3;  // enemy 2
    qeltest::put_enemy(g, 1, minion);
    qeltest::put_enemy(g, 2, enemy("Grandchild", 3));
    qeltest::put_formation(g, 0, formation({0}));
    put_hero(0, "Ava", 20, 20);
    open(g);
    // The parent starts dead: the death check at the battle's start spawns
    // the minion into slot 1, which dies at once (no boss), pays and spawns
    // into slot 2.
    Records& r = loaded(0);
    EXPECT_EQ(r.formdata.SLOTS[1].ID, -1);
    EXPECT_EQ(r.bslot[5].VIS, NO);
    EXPECT_EQ(r.bslot[5].SL, nullptr);
    EXPECT_EQ(r.bat.REW.PLUNDER, 7);
    EXPECT_EQ(r.formdata.SLOTS[2].ID, 2);
    EXPECT_EQ(r.bslot[6].NAME, "Grandchild");
}

TEST_F(EnemySlots, TransmogrifyingKeepsTheCentreAndTheFeet) {
    extra_enemy_sets = {qeltest::marked_set(1, 32, 40, 12, 11), qeltest::marked_set(2, 48, 20, 13, 11)};
    FixtureGame g;
    FixtureEnemy from = enemy("Small", 40);
    from.pic = 1;
    from.gold = 11;
    from.stats[2] = 8;
    qeltest::put_enemy(g, 0, from);
    FixtureEnemy to = enemy("Wide", 100);
    to.pic = 2;
    to.stats[2] = 20;
    qeltest::put_enemy(g, 1, to);
    qeltest::put_formation(g, 0, formation({-1, 0}));
    put_hero(0, "Ava", 20, 20);
    open(g);
    Records& r = loaded(0);
    BATTLESPRITE& b = r.bslot[5];
    ASSERT_EQ(b.SIZE(), XYPAIR(32, 40));
    b.STAT.CUR.HP = 30;
    b.STAT.CUR.STR = 2;
    TRANSMOGDATA t;
    t.ENEMY = 1;
    t.HP_RULE = TRANSMOGKEEPCURRENTPERCENT;
    t.OTHER_STATS_RULE = TRANSMOGKEEPCURRENTCROPMAX;
    t.REWARDS_RULE = 1;
    CHANGEFOE(r.bat, 1, t, r.formdata, r.bslot);
    EXPECT_EQ(r.formdata.SLOTS[1].ID, 1);
    EXPECT_EQ(b.NAME, "Wide");
    EXPECT_EQ(b.SIZE(), XYPAIR(48, 20));
    EXPECT_EQ(b.POS(), XYPAIR(10 - 8, 20 + 20));
    EXPECT_EQ(b.BASEPOS, XYPAIR(2, 40));
    EXPECT_EQ(b.STAT.CUR.HP, 75);  // 30 of 40 kept as 75 of 100
    EXPECT_EQ(b.STAT.MAX.HP, 100);
    EXPECT_EQ(b.STAT.CUR.STR, 2);
    EXPECT_EQ(b.STAT.MAX.STR, 20);
    EXPECT_EQ(r.bat.REW.PLUNDER, 11);  // the old enemy's rewards
}

TEST_F(EnemySlots, TheStatRules) {
    struct Case {
        int32_t rule, cur, max, new_max, want;
    };
    const Case cases[] = {
        {TRANSMOGKEEPCURRENT, 30, 40, 100, 30},        {TRANSMOGUSENEWMAX, 30, 40, 100, 100},
        {TRANSMOGKEEPCURRENTPERCENT, 30, 40, 100, 75}, {TRANSMOGKEEPCURRENTPERCENT, 30, 0, 100, 100},
        {TRANSMOGKEEPCURRENTPERCENT, 1, 8, 12, 2},     // 1.5 to even
        {TRANSMOGKEEPCURRENTPERCENT, 2000000000, 1, 2000000000, 2147483647},  // held at the top
        {TRANSMOGKEEPCURRENTPERCENT, -2000000000, 1, 2000000000, -2147483647 - 1},
        {TRANSMOGKEEPCURRENTCROPMAX, 130, 140, 100, 100}, {TRANSMOGKEEPCURRENTCROPMAX, 30, 40, 100, 30},
        {9, 30, 40, 100, 30},
    };
    for (const Case& c : cases) {
        BATTLESPRITE b;
        b.STAT.CUR.HP = c.cur;
        b.STAT.MAX.HP = c.max;
        CHANGE_FOE_STAT(b, 0, c.new_max, c.rule);
        EXPECT_EQ(b.STAT.CUR.HP, c.want) << c.rule << " " << c.cur << "/" << c.max;
        EXPECT_EQ(b.STAT.MAX.HP, c.new_max);
    }
}

TEST_F(EnemySlots, TransmogrifyingAnEmptyOrUnloadedSlotChangesNothing) {
    FixtureGame g;
    qeltest::put_enemy(g, 0, enemy("Imp", 10));
    qeltest::put_formation(g, 0, formation({0, -1, -1, -1, 0}));
    put_hero(0, "Ava", 20, 20);
    open(g);
    Records& r = loaded(0);
    take_reports();
    TRANSMOGDATA t;
    t.ENEMY = 7;
    t.REWARDS_RULE = 1;
    CHANGEFOE(r.bat, 3, t, r.formdata, r.bslot);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"changefoe doesn't work on empty slot 3 (enemy 7)"});
    // Mended: a slot without a sprite neither pays nor takes the new enemy.
    r.bslot[8].ENEMY.REWARD.GOLD = 9;
    DeleteSlice(r.bslot[8].SL);
    r.bslot[8].SPRITE = nullptr;
    CHANGEFOE(r.bat, 4, t, r.formdata, r.bslot);
    EXPECT_EQ(take("showbug"), std::vector<std::string>{"CHANGEFOE: foe not loaded"});
    EXPECT_EQ(r.formdata.SLOTS[4].ID, 0);
    EXPECT_EQ(r.bat.REW.PLUNDER, 0);
    EXPECT_EQ(r.bslot[8].NAME, "Imp");
}

TEST_F(EnemySlots, DyingPaysRewardsAndSoundsAndEmptiesTheSlot) {
    FixtureGame g;
    FixtureEnemy rich = enemy("Rich", 5);
    rich.gold = 30;
    rich.exper = 20000;
    rich.item = 3;
    rich.item_rate = 100;
    rich.rare_item = 4;
    rich.rare_item_rate = 100;
    rich.death_sound = 6;  // sound 5
    qeltest::put_enemy(g, 0, rich);
    FixtureEnemy rare = rich;
    rare.item_rate = 0;
    rare.death_sound = 0;  // the game's default
    qeltest::put_enemy(g, 1, rare);
    qeltest::put_formation(g, 0, formation({0, 1, 0}));
    put_hero(0, "Ava", 20, 20);
    g.gen[genDefaultEnemyDeathSound] = 9;  // sound 8
    open(g);
    static std::vector<int32_t> sounds;
    sounds.clear();
    qeltest::ScopedHooks<AudiofileHooks> saved{audiofile_hooks};
    audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) { sounds.push_back(num); };
    Records& r = loaded(0);
    for (int slot : {4, 5, 6}) {
        r.bslot[slot].STAT.CUR.HP = 0;
        TRIGGERFADE(slot, r.bslot);  // as the blow that killed them does
    }
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(sounds, (std::vector<int32_t>{5, 8, 5}));
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHENEMIES);
    EXPECT_EQ(r.bat.REW.PLUNDER, 90);
    EXPECT_EQ(r.bat.REW.EXPER, 60000);
    // The item first, else the rare one, never both; one kind is one entry.
    EXPECT_EQ(r.bat.REW.FOUND[0].ID, 3);
    EXPECT_EQ(r.bat.REW.FOUND[0].NUM, 2);
    EXPECT_EQ(r.bat.REW.FOUND[1].ID, 4);
    EXPECT_EQ(r.bat.REW.FOUND[1].NUM, 1);
    EXPECT_EQ(r.bat.REW.FOUND[2].NUM, 0);
    for (int n = 0; n < 3; n++) EXPECT_EQ(r.formdata.SLOTS[n].ID, -1) << n;
    for (int slot : {4, 5, 6}) {
        EXPECT_EQ(r.bslot[slot].VIS, NO);
        EXPECT_GT(r.bslot[slot].DISSOLVE, 0) << "fading";
    }
    // A second check pays nothing more.
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bat.REW.PLUNDER, 90);
}

TEST_F(EnemySlots, ABequestWithoutATargetStaysUnpaidAndFinished) {
    FixtureGame g;
    g.gen[genLastAttack] = 2;
    JoinedAttack(g, 1).word(qeltest::atkword::TARG_CLASS, 6);  // the avenger, whom nobody is
    FixtureEnemy ghost = enemy("Ghost", 5);
    ghost.bequest_attack = 2;
    ghost.gold = 50;
    qeltest::put_enemy(g, 0, ghost);
    qeltest::put_formation(g, 0, formation({0}));
    put_hero(0, "Ava", 20, 20);
    open(g);
    Records& r = loaded(0);
    r.bslot[4].STAT.CUR.HP = 0;
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bslot[4].VIS, NO);
    EXPECT_EQ(r.bslot[4].BEQUESTING, NO);
    EXPECT_EQ(r.bat.REW.PLUNDER, 0);
    EXPECT_EQ(r.formdata.SLOTS[0].ID, 0);  // tried again at the next check
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHENEMIES);
    // With a target the bequest is queued and the enemy stays to perform it.
    r.bslot[4].REVENGE = 0;
    r.bslot[0].VIS = YES;
    r.bat.DEATH_MODE = DEATHNOBODY;
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bslot[4].BEQUESTING, YES);
    EXPECT_EQ(r.bslot[4].VIS, YES);
    EXPECT_TRUE(HAS_QUEUED_ATTACKS(4));
    EXPECT_EQ(COUNT_DISSOLVING_ENEMIES(r.bslot), 1);
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHNOBODY);
}

// A bequest the enemy aims at itself outlasts the death check that ends it:
// the attack is out of the queue while it still plays on the enemy. It is
// made once all the same, and the enemy dies at the check after it.
class SelfBequest : public EnemySlots {
  protected:
    // Attack 1 "Mend", a cure of the caster's own STR on itself; enemy 0
    // "Phoenix" (HP 5, STR 3, 40 gold) bequeaths it, enemy 1 "Ember" too.
    // Formation 0: a Phoenix in slots 0 and 1.
    void SetUp() override {
        EnemySlots::SetUp();
        FixtureGame g;
        qeltest::with_aim_and_damage_data(g);  // no randomisation
        g.gen[genLastAttack] = 2;
        JoinedAttack(g, 1)
            .name("Mend")
            .word(atkword::TARG_CLASS, 2)
            .word(atkword::TARG_SET, 0)
            .word(atkword::AIM_MATH, 3)
            .word(atkword::DAMAGE_MATH, 3)
            .bit(atkword::SET_A, atkword::CURE_INSTEAD_OF_HARM);
        for (const char* name : {"Phoenix", "Ember"}) {
            FixtureEnemy e = enemy(name, 5);
            e.stats[2] = 3;
            e.gold = 40;
            e.bequest_attack = 2;
            qeltest::put_enemy(g, name[0] == 'P' ? 0 : 1, e);
        }
        qeltest::put_formation(g, 0, formation({0, 0}));
        put_hero(0, "Ava", 20, 20);
        open(g);
    }
    // The death check that finds slot at 0 HP queues its bequest on itself.
    static void bequeaths(Records& r, int slot) {
        r.bslot[slot].STAT.CUR.HP = 0;
        FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
        EXPECT_EQ(r.bslot[slot].BEQUESTING, YES) << slot;
        EXPECT_EQ(r.bslot[slot].SELF_BEQUESTING, YES) << slot;
        EXPECT_TRUE(HAS_QUEUED_ATTACKS(slot)) << slot;
    }
    // The queue hands the bequest over, a death check runs while it plays
    // (it ends the bequest but stops at the enemy's own attack), the cure
    // lands on the enemy or (an animation without a hit) does not, and the
    // attack ends.
    static void performs(Records& r, int slot, bool lands) {
        BATTLE_CHECK_DELAYS(r.bat, r.bslot);
        EXPECT_EQ(r.bat.ATK.ID, 1);
        EXPECT_EQ(r.bat.ACTING, slot);
        EXPECT_FALSE(HAS_QUEUED_ATTACKS(slot));
        FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
        EXPECT_EQ(r.bslot[slot].BEQUESTING, NO);
        EXPECT_EQ(r.bslot[slot].SELF_BEQUESTING, YES);
        EXPECT_EQ(r.formdata.SLOTS[slot - 4].ID, 0) << "still there while its attack plays";
        LOADATTACKDATA(r.attack, 1);
        if (lands) {
            BATTLE_ATTACK_DO_INFLICT(slot, 1, r.attack, r.bat, r.bslot, r.formdata);
            EXPECT_EQ(r.bslot[slot].STAT.CUR.HP, 3) << "cured by its STR";
        }
        BATTLE_ATTACK_ANIM_CLEANUP(r.attack, r.bat, r.bslot, r.formdata);
    }
};

TEST_F(SelfBequest, AnEnemyLeftAtZeroDiesWhenItsBequestEnds) {
    Records& r = loaded(0);
    bequeaths(r, 4);
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHNOBODY);
    performs(r, 4, false);
    EXPECT_EQ(r.bslot[4].BEQUESTING, NO);
    EXPECT_FALSE(HAS_QUEUED_ATTACKS(4)) << "no second bequest";
    EXPECT_EQ(r.formdata.SLOTS[0].ID, -1);
    EXPECT_EQ(r.bat.REW.PLUNDER, 40);
    EXPECT_EQ(r.bslot[4].VIS, NO);
    EXPECT_GT(r.bslot[4].DISSOLVE, 0) << "fading";
    // The other Phoenix still stands; once it is gone too the battle is won.
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHNOBODY);
    r.bslot[5].ENEMY.BEQUEST_ATTACK = 0;
    r.bslot[5].STAT.CUR.HP = 0;
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bat.DEATH_MODE, DEATHENEMIES);
    EXPECT_EQ(r.bat.REW.PLUNDER, 80);
}

TEST_F(SelfBequest, AnEnemyThatCuredItselfDiesWithoutASecondBequest) {
    Records& r = loaded(0);
    bequeaths(r, 4);
    performs(r, 4, true);
    EXPECT_EQ(r.formdata.SLOTS[0].ID, 0) << "alive again";
    EXPECT_EQ(r.bat.REW.PLUNDER, 0);
    r.bslot[4].STAT.CUR.HP = 0;
    FULLDEATHCHECK(-1, r.bat, r.bslot, r.formdata);
    EXPECT_EQ(r.bslot[4].BEQUESTING, NO);
    EXPECT_FALSE(HAS_QUEUED_ATTACKS(4));
    EXPECT_EQ(r.formdata.SLOTS[0].ID, -1);
    EXPECT_EQ(r.bat.REW.PLUNDER, 40);
}

// Another enemy in the slot has a bequest of its own to make: one spawned
// into the emptied slot, and one the slot's enemy is transmogrified into.
TEST_F(SelfBequest, ANewEnemyInTheSlotBequeathsAfresh) {
    Records& r = loaded(0);
    for (int slot : {4, 5}) {
        bequeaths(r, slot);
        performs(r, slot, slot == 5);
    }
    ASSERT_EQ(r.formdata.SLOTS[0].ID, -1);
    ASSERT_EQ(r.formdata.SLOTS[1].ID, 0);
    r.formdata.SLOTS[0].ID = 0;
    LOADFOE(0, r.formdata, r.bat, r.bslot, false);
    bequeaths(r, 4);
    TRANSMOGDATA t;
    t.ENEMY = 1;
    CHANGEFOE(r.bat, 1, t, r.formdata, r.bslot);
    EXPECT_EQ(r.bslot[5].NAME, "Ember");
    bequeaths(r, 5);
}

TEST_F(EnemySlots, FadesAndFlights) {
    FixtureGame g;
    qeltest::put_enemy(g, 0, enemy("Runner", 5, {EnemyFlag::flee_instead_of_die}));
    FixtureEnemy slow = enemy("Slow", 5);
    slow.dissolve = 3;  // style 2
    slow.dissolve_length = 12;
    qeltest::put_enemy(g, 1, slow);
    FixtureFormation f = formation({0, 1});
    f.slots[0].x = 40;
    qeltest::put_formation(g, 0, f);
    put_hero(0, "Ava", 20, 20);
    open(g);
    Records& r = loaded(0);
    r.bslot[4].STAT.CUR.HP = 0;
    r.bslot[5].STAT.CUR.HP = 0;
    TRIGGERFADE(4, r.bslot);
    TRIGGERFADE(5, r.bslot);
    EXPECT_EQ(r.bslot[4].FLEE, 1);
    EXPECT_EQ(r.bslot[4].DISSOLVE, 7);  // (34 + 40) / 10
    EXPECT_EQ(r.bslot[5].FLEE, 0);
    EXPECT_EQ(r.bslot[5].DISSOLVE, 12);
    EXPECT_EQ(r.bslot[5].DEATHTYPE, 2);
    // Not again while fading, and not at all above 0 HP.
    r.bslot[5].DISSOLVE = 4;
    TRIGGERFADE(5, r.bslot);
    EXPECT_EQ(r.bslot[5].DISSOLVE, 4);
    r.bslot[4].DISSOLVE = 0;
    r.bslot[4].STAT.CUR.HP = 1;
    TRIGGERFADE(4, r.bslot);
    EXPECT_EQ(r.bslot[4].DISSOLVE, 0);
    EXPECT_EQ(COUNT_DISSOLVING_ENEMIES(r.bslot), 1);
}

TEST_F(EnemySlots, TheFoundItems) {
    REWARDSSTATE rew;
    rew.ADD_ITEM(5, 1);
    rew.ADD_ITEM(6, 2);
    rew.ADD_ITEM(5, 3);
    EXPECT_EQ(rew.FOUND[0].ID, 5);
    EXPECT_EQ(rew.FOUND[0].NUM, 4);
    EXPECT_EQ(rew.FOUND[1].NUM, 2);
    for (int kind = 10; kind < 25; kind++) rew.ADD_ITEM(kind, 1);
    take_reports();
    rew.ADD_ITEM(30, 1);  // an eighteenth kind
    EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"Found items array full!"});
    rew.ADD_ITEM(5, 1);  // a kind already found still counts
    EXPECT_EQ(rew.FOUND[0].NUM, 5);
    EXPECT_EQ(rew.FOUND[16].ID, 24);
}

TEST_F(EnemySlots, GoldIsHeldAtTheTopAndExperienceAtAMillion) {
    BATTLESTATE bat;
    BATTLESPRITE b;
    b.ENEMY.REWARD.GOLD = 2000000000;
    b.ENEMY.REWARD.EXPER = 700000;
    ENEMY_DEATH_REWARDS(bat, b);
    ENEMY_DEATH_REWARDS(bat, b);
    EXPECT_EQ(bat.REW.PLUNDER, 2147483647);
    EXPECT_EQ(bat.REW.EXPER, 1000000);
}

}  // namespace
}  // namespace battletest
