// Attack chains and counterattacks: the conditions of every mode, the
// knowledge a chain may ask for, how a chained attack starts or is queued,
// the chain and else-chain after a play, and who strikes back.
#include <gtest/gtest.h>

#include "battle_attack_testing.h"
#include "game/moresubs.h"
#include "gamedata/attacks.h"
#include "ui/menus.h"

namespace battletest {
namespace {

// The game's attacks: the owner, chained ones of each kind, counterattacks.
enum : int32_t {
    FIRE = 0,   // plain, targets a foe
    EMBER = 1,  // delayed 3 ticks
    BLAZE = 2,  // targets an ally
    SPARK = 3,  // random targets
    FLARE = 4,  // prefers targets
    QUICK = 5,  // plain, no delay
    CLAW = 6, FANG = 7, SPITE = 8, GRUDGE = 9,
};

// Stat numbers, used for the values of a chain condition and for the stat an attack harms.
constexpr int STR = 2, MP = 1, HP = 0, ACC = 3;

// A used queue entry: attack, attacker, first target, blocking.
struct Queued {
    // Only the first target is kept, which is enough to tell reused targets from new ones. The
    // defaulted comparison lets whole vectors be compared.
    int32_t attack, attacker, target;
    bool blocking;
    bool operator==(const Queued&) const = default;
};
// GoogleTest finds this by its name and argument type and uses it to print entries when a
// comparison fails.
void PrintTo(const Queued& q, std::ostream* os) {
    *os << "{" << q.attack << " by " << q.attacker << " at " << q.target << (q.blocking ? ", blocking}" : "}");
}

class Chains : public AttackTest {
  protected:
    // Leaves the battle as if hero 0 were in the middle of Fire against both Imps, the state from
    // which chains and counterattacks start. Each call builds a new game, so cases do not affect
    // one another.
    Records& battle() {
        FixtureGame g = slot_game();
        const char* names[] = {"Fire", "Ember", "Blaze", "Spark", "Flare", "Quick", "Claw", "Fang", "Spite", "Grudge"};
        // Every attack starts without a turn delay. The lines below then give one attack each the
        // single property that matters when it is chained.
        for (int n = 0; n < 10; n++) JoinedAttack(g, n).name(names[n]).word(atkword::TURN_DELAY, 0);
        JoinedAttack(g, EMBER).word(atkword::ATTACK_DELAY, 3);
        JoinedAttack(g, BLAZE).word(atkword::TARG_CLASS, 1);
        JoinedAttack(g, SPARK).word(atkword::TARG_SET, 3);
        JoinedAttack(g, FLARE).word(atkword::PREFER_TARG, 1);
        open_slot_game(g);
        Records& r = slot_battle();
        LOADATTACKDATA(r.attack, FIRE);
        r.bat.ACTING = 0;
        r.bat.ATK.ID = FIRE;
        r.bat.ANIM_T = {4, 5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        CLEAR_ATTACK_QUEUE();
        return r;
    }
    // The attack is stored plus one, so a default chain with 0 is empty. A rate of 100 leaves the
    // outcome to the condition alone.
    static ATTACKDATACHAIN chain(int32_t atk, int32_t mode = 0, int32_t v1 = 0, int32_t v2 = 0) {
        ATTACKDATACHAIN ch;
        ch.ATK_ID = atk + 1;
        ch.RATE = 100;
        ch.MODE = mode;
        ch.VAL1 = v1;
        ch.VAL2 = v2;
        return ch;
    }
    static std::vector<Queued> queued() {
        std::vector<Queued> out;
        for (const ATTACKQUEUE& q : ATKQ)
            if (q.USED != NO) out.push_back({q.ATTACK, q.ATTACKER, q.T[0], q.BLOCKING != NO});
        return out;
    }
};

TEST_F(Chains, TheConditionModes) {
    Records& r = battle();
    // Cleared here so that expect_quiet() at the end judges only the condition checks.
    take_reports();  // the loading's own (the fixture has no hero definitions)
    // The attacker: HP 100, MP 20, STR 50 of 100, ACC -5; the targets' STR
    // 30 and 70 of 100.
    BATTLESPRITE& a = r.bslot[0];
    a.STAT.CUR.HP = 100;
    a.STAT.CUR.MP = 20;
    a.STAT.CUR.STA(STR) = 50;
    // With a maximum of 100, a stat's value and its percentage are the same number, so the
    // thresholds are easy to compare.
    a.STAT.MAX.STA(STR) = 100;
    a.STAT.CUR.STA(ACC) = -5;
    r.bslot[4].STAT.CUR.STA(STR) = 30;
    r.bslot[5].STAT.CUR.STA(STR) = 70;
    r.bslot[4].STAT.MAX.STA(STR) = r.bslot[5].STAT.MAX.STA(STR) = 100;
    r.bslot[4].STAT.CUR.STA(ACC) = 5;
    r.bslot[5].STAT.CUR.STA(ACC) = -5;
    struct Case {
        int32_t mode, v1, v2;
        bool targets, want;
    };
    // Thresholds sit on the boundary to show strict comparison: the attacker's STR 50 is above 40
    // but not above 50. Modes 6 to 9 need one matching target, so 70 is enough to pass 60. Modes
    // 10 to 13 need both: 30 and 70 pass 20, but 30 fails 40.
    const Case cases[] = {
        {0, 0, 0, true, true},       {0, 0, 0, false, true},
        {2, STR, 40, true, true},    {2, STR, 50, true, false},   {3, STR, 60, true, true},    {3, STR, 50, true, false},
        {4, STR, 40, true, true},    {4, STR, 50, true, false},   {5, STR, 60, true, true},    {5, STR, 50, true, false},
        {6, STR, 60, true, true},    {6, STR, 70, true, false},   {7, STR, 40, true, true},    {7, STR, 30, true, false},
        {8, STR, 65, true, true},    {8, STR, 70, true, false},   {9, STR, 35, true, true},    {9, STR, 30, true, false},
        {10, STR, 20, true, true},   {10, STR, 40, true, false},  {11, STR, 80, true, true},   {11, STR, 60, true, false},
        {12, STR, 20, true, true},   {12, STR, 40, true, false},  {13, STR, 80, true, true},   {13, STR, 60, true, false},
        {14, STR, MP, true, true},   {14, STR, STR, true, false}, {15, STR, HP, true, true},   {15, STR, MP, true, false},
        {16, MP, STR, true, true},   {16, STR, MP, true, false},  {17, STR, 25, true, true},   {17, STR, -1, true, false},
        {18, STR, 10, true, true},   {18, STR, -10, true, false}, {19, STR, 10, true, true},   {19, STR, -10, true, false},
        // A ratio over 0 (mended: it divided by 0): true exactly when the stat is not negative.
        {17, STR, 0, true, true},    {17, ACC, 0, true, false},   {18, ACC, 0, true, true},    {19, ACC, 0, true, false},
        // No targets left.
        {6, STR, 0, false, false},   {10, STR, 20, false, false}, {11, STR, 80, false, false}, {12, STR, 20, false, false},
        {13, STR, 80, false, false}, {14, STR, MP, false, false}, {15, STR, HP, false, false}, {19, STR, 10, false, false},
        {18, STR, 10, false, false},
    };
    for (const Case& c : cases) {
        r.bat.ANIM_T.fill(-1);
        // The targets go in entries 0 and 3 with -1 between them. Mode 6 with 60 passes only
        // through slot 5, so the check has to skip gaps and not stop at the first one. Without
        // targets even the modes that need all of them are false.
        if (c.targets) r.bat.ANIM_T[0] = 4, r.bat.ANIM_T[3] = 5;
        ATTACKDATACHAIN ch = chain(QUICK, c.mode, c.v1, c.v2);
        // The same seed for each case keeps its result independent of the cases before it.
        RESEED_PRNG(3);
        EXPECT_EQ(CHECK_ATTACK_CHAIN(ch, r.bat, r.bslot), c.want)
            << "mode " << c.mode << " (" << c.v1 << ", " << c.v2 << ")" << (c.targets ? "" : " without targets");
        ch.INVERT_CONDITION = YES;
        // Inversion also turns the false of a missing target into true.
        EXPECT_EQ(CHECK_ATTACK_CHAIN(ch, r.bat, r.bslot), !c.want) << "inverted mode " << c.mode;
    }
    // The rate.
    ATTACKDATACHAIN never = chain(QUICK);
    // Mode 0 always holds, so only the rate can stop this chain.
    never.RATE = 0;
    EXPECT_FALSE(CHECK_ATTACK_CHAIN(never, r.bat, r.bslot));
    int fired = 0;
    never.RATE = 50;
    for (int i = 0; i < 200; i++) fired += CHECK_ATTACK_CHAIN(never, r.bat, r.bslot);
    // About 100 of 200 are expected, with a standard deviation near 7, so the bounds of 60 and 140
    // test the rate without being tight.
    EXPECT_GT(fired, 60);
    EXPECT_LT(fired, 140);
    expect_quiet();
}

TEST_F(Chains, BadConditionsAreReportedAndFalse) {
    Records& r = battle();
    // Tag 5 is on and tag 6 stays off: a check of 5 alone passes, and one of 5 and 6 fails. A 0 as
    // the second tag asks for nothing.
    SETTAG(5, 4444);
    struct Case {
        ATTACKDATACHAIN ch;
        bool want;
        std::vector<qeltest::ChannelReport> reports;
    };
    // Bad data must give false along with its exact report. In mode 2 only VAL1 names a stat, but
    // in mode 14 VAL2 does too, so 16 is refused there as well.
    const Case cases[] = {
        {chain(QUICK, 1, 5, 0), true, {}},
        {chain(QUICK, 1, 5, 6), false, {}},
        {chain(QUICK, 1, 20000, 0), false, {{"DEBUG", "chain: invalid tag check 20000 0"}}},
        {chain(QUICK, 1, 5, -20000), false, {{"DEBUG", "chain: invalid tag check 5 -20000"}}},
        {chain(QUICK, 2, 16, 0), false,
         {{"REPORTERR", "check_attack_chain() attacker [>n]: invalid stat number 16", 7}}},
        {chain(QUICK, 11, -1, 0), false,
         {{"REPORTERR", "check_attack_chain() all target [<n]: invalid stat number -1", 7}}},
        {chain(QUICK, 14, STR, 16), false, {{"REPORTERR", "check_attack_chain(): invalid stat number 16", 7}}},
        {chain(QUICK, 25), false, {{"DEBUG", "attack chain mode 25 unsupported"}}},
        {chain(QUICK, -1), false, {{"DEBUG", "attack chain mode -1 unsupported"}}},
    };
    // Discards what loading reported, or the first case would be blamed for it.
    take_reports();
    for (const Case& c : cases) {
        EXPECT_EQ(CHECK_ATTACK_CHAIN(c.ch, r.bat, r.bslot), c.want) << "mode " << c.ch.MODE;
        const std::vector<qeltest::ChannelReport> got = take_reports();
        // This must be an ASSERT, since the loop below indexes both lists by the size of one.
        ASSERT_EQ(got.size(), c.reports.size()) << "mode " << c.ch.MODE;
        for (size_t i = 0; i < got.size(); i++) {
            EXPECT_EQ(got[i].channel, c.reports[i].channel);
            EXPECT_EQ(got[i].msg, c.reports[i].msg);
            EXPECT_EQ(got[i].level, c.reports[i].level);
        }
    }
}

TEST_F(Chains, KnowingAnAttack) {
    Records& r = battle();
    // Item type 5 names an attack directly, without the plus one, while type 6 below names a spell
    // list. The type 1 item carries Spark's number but teaches nothing.
    APPEND_MENU_ITEM(r.bslot[0].BATMENU, "Fight", 5, QUICK);
    APPEND_MENU_ITEM(r.bslot[0].BATMENU, "Magic", 6, 1);
    APPEND_MENU_ITEM(r.bslot[0].BATMENU, "Items", 1, SPARK);
    // List 1 is opened by the Magic item, so its attack is known, even far down in entry 23. Spell
    // entries hold the attack plus one.
    GAM.HERO[0].SPELLS[1][23] = BLAZE + 1;
    GAM.HERO[0].SPELLS[2][0] = FLARE + 1;  // a list no menu item opens
    // One attack goes in each of the three AI lists, at different positions, so a search that left
    // out a list or stopped at an empty entry would fail.
    r.bslot[4].ENEMY.REGULAR_AI = {0, 0, 0, 0, CLAW + 1};
    r.bslot[4].ENEMY.DESPERATION_AI[0] = FANG + 1;
    r.bslot[4].ENEMY.ALONE_AI[2] = SPITE + 1;
    struct Case {
        int32_t who, atk;
        bool want;
    };
    // Knowledge is looked up for the slot: enemy 5 is also an Imp, but only slot 4 was given Claw.
    // Slot 1 has no hero and knows nothing.
    const Case cases[] = {
        {0, QUICK, true}, {0, BLAZE, true}, {0, FLARE, false}, {0, SPARK, false}, {0, EMBER, false},
        {4, CLAW, true},  {4, FANG, true},  {4, SPITE, true},  {4, GRUDGE, false}, {5, CLAW, false},
        {1, QUICK, false},
    };
    for (const Case& c : cases) EXPECT_EQ(KNOWS_ATTACK(c.who, c.atk, r.bslot), c.want) << c.who << " " << c.atk;
    // A chain that asks for knowledge follows it.
    ATTACKDATACHAIN ch = chain(BLAZE);
    ch.MUST_KNOW = YES;
    EXPECT_TRUE(CHECK_ATTACK_CHAIN(ch, r.bat, r.bslot));
    ch = chain(FLARE);
    ch.MUST_KNOW = YES;
    EXPECT_FALSE(CHECK_ATTACK_CHAIN(ch, r.bat, r.bslot));
    // The same chain passes once the demand is dropped, so the missing knowledge was all that held
    // it back.
    ch.MUST_KNOW = NO;
    EXPECT_TRUE(CHECK_ATTACK_CHAIN(ch, r.bat, r.bslot));
}

TEST_F(Chains, HowAChainedAttackStarts) {
    struct Case {
        const char* what;
        int32_t atk;
        bool no_delay;
        int32_t want_id;  // ATK.ID afterwards
        bool queued, same_targets;
    };
    // A chained attack starts at once only if it can keep the present targets and has no delay, or
    // its delay is ignored. New targeting outweighs NO_DELAY, as Spark shows: it is queued
    // although the flag is set.
    const Case cases[] = {
        {"no delay: at once, on the same targets", QUICK, false, QUICK, false, true},
        {"a delay ignored: at once", EMBER, true, EMBER, false, true},
        {"a delay: queued on the same targets", EMBER, false, -1, true, true},
        {"another target class: queued afresh", BLAZE, false, -1, true, false},
        {"random targets: queued afresh", SPARK, true, -1, true, false},
        {"preferred targets: queued afresh", FLARE, false, -1, true, false},
    };
    for (const Case& c : cases) {
        Records& r = battle();
        // Target 5 differs from the 4 that battle() puts first, so a reused target can be
        // recognised.
        r.bat.ANIM_T = {5, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        // Left over from the previous attack on purpose: both values must be reset, whether the
        // chained attack starts or is queued.
        r.bat.ANIM_READY = YES;
        r.bat.WAIT_FRAMES = 4;
        ATTACKDATACHAIN ch = chain(c.atk);
        ch.NO_DELAY = c.no_delay ? YES : NO;
        EXPECT_TRUE(SPAWN_CHAINED_ATTACK(ch, false, r.attack, r.bat, r.bslot)) << c.what;
        // A queued attack leaves -1 here, as nothing is playing until the queue starts it.
        EXPECT_EQ(r.bat.ATK.ID, c.want_id) << c.what;
        EXPECT_EQ(r.bat.ANIM_READY, NO) << c.what;
        EXPECT_EQ(r.bat.WAIT_FRAMES, 0) << c.what;
        // Queuing afresh picks targets for the new entry only, and the current ones stay as they
        // were.
        EXPECT_EQ(r.bat.ANIM_T[0], 5) << c.what;
        const std::vector<Queued> q = queued();
        ASSERT_EQ(q.size(), c.queued ? 1u : 0u) << c.what;
        if (!c.queued) continue;
        EXPECT_EQ(q[0].attack, c.atk) << c.what;
        EXPECT_EQ(q[0].attacker, 0) << c.what;
        // For Spark and Flare no target is checked, since the pick depends on chance or
        // preference.
        if (c.same_targets) {
            EXPECT_EQ(q[0].target, 5) << c.what;
        } else if (c.atk == BLAZE) {
            EXPECT_EQ(q[0].target, 0) << c.what << ": an ally";
        }
    }
    // Nothing from a dead attacker or an empty chain.
    Records& r = battle();
    EXPECT_FALSE(SPAWN_CHAINED_ATTACK(ATTACKDATACHAIN{}, false, r.attack, r.bat, r.bslot));
    r.bslot[0].STAT.CUR.HP = 0;
    EXPECT_FALSE(SPAWN_CHAINED_ATTACK(chain(QUICK), false, r.attack, r.bat, r.bslot));
    // A refused chain leaves the current attack in place.
    EXPECT_EQ(r.bat.ATK.ID, FIRE);
}

// After a play: the chain, or failing that the else-chain; a failed attack
// with NO_CHAIN_ON_FAILURE follows neither, though its instead chain works.
TEST_F(Chains, TheChainOrTheElseChainAfterAPlay) {
    // The failure rule is looked at before either chain. Otherwise a chain that is empty or does
    // not fire hands over to the else-chain.
    struct Case {
        const char* what;
        bool has_chain;
        int32_t chain_rate;
        bool no_chain_on_failure, succeeded;
        int32_t want_id;
    };
    const Case cases[] = {
        {"no chain: the else-chain", false, 0, false, true, EMBER},
        {"a chain that fires", true, 100, false, true, QUICK},
        {"a chain that does not fire: the else-chain", true, 0, false, true, EMBER},
        {"a failure without the rule still chains", true, 100, false, false, QUICK},
        {"a failure with the rule: neither", true, 100, true, false, -1},
        {"a failure with the rule, no chain: no else-chain", false, 0, true, false, -1},
        {"a success with the rule", true, 100, true, true, QUICK},
    };
    for (const Case& c : cases) {
        Records& r = battle();
        r.attack.CHAIN = c.has_chain ? chain(QUICK) : ATTACKDATACHAIN{};
        // A rate of 0 keeps a chain from ever firing, which tests the else-chain without relying
        // on a seed.
        r.attack.CHAIN.RATE = c.chain_rate;
        r.attack.ELSECHAIN = chain(EMBER);
        // Ember has a delay of 3 and would otherwise be queued, leaving ATK.ID at -1, the same as
        // no chain at all.
        r.attack.ELSECHAIN.NO_DELAY = YES;
        r.attack.NO_CHAIN_ON_FAILURE = c.no_chain_on_failure ? YES : NO;
        // The result is read from the attacker's slot, not from the attack.
        r.bslot[0].ATTACK_SUCCEEDED = c.succeeded ? YES : NO;
        r.bat.ATK.ID = -1;  // as the playback leaves it
        BATTLE_ATTACK_ANIM_CLEANUP(r.attack, r.bat, r.bslot, r.formdata);
        EXPECT_EQ(r.bat.ATK.ID, c.want_id) << c.what;
        if (c.no_chain_on_failure && !c.succeeded) {
            // The second argument marks an instead chain, which still starts where the cleanup
            // above has just refused both others.
            EXPECT_TRUE(SPAWN_CHAINED_ATTACK(chain(SPARK), true, r.attack, r.bat, r.bslot))
                << c.what << ": the instead chain ignores the rule";
        }
    }
}

TEST_F(Chains, Counterattacks) {
    // Enemy 4 answers element 2 with Claw, element 5 with Fang, a
    // non-elemental attack with Spite and harm to HP with Grudge.
    auto prepare = [this]() -> Records& {
        Records& r = battle();
        // Must follow battle(), whose fixture sets 16 elements when the game is opened.
        GEN[genNumElements] = 8;
        BATTLESPRITE& e = r.bslot[4];
        // Cleared first so that only the counters named here can answer. Each is stored as the
        // attack plus one, with 0 for none.
        e.ELEM_COUNTER_ATTACK.fill(0);
        e.ELEM_COUNTER_ATTACK[2] = CLAW + 1;
        e.ELEM_COUNTER_ATTACK[5] = FANG + 1;
        e.NON_ELEM_COUNTER_ATTACK = SPITE + 1;
        e.STAT_COUNTER_ATTACK.fill(0);
        e.STAT_COUNTER_ATTACK[HP] = GRUDGE + 1;
        return r;
    };
    // The provoke rules, by result: which results are answered.
    struct Rule {
        int32_t provoke;
        bool hit, miss, fail;
    };
    // Each rule is tried with all three results, 24 combinations in all.
    const Rule rules[] = {
        {PROVOKEALWAYS, true, true, true},     {PROVOKENEVER, false, false, false},
        {PROVOKEHIT, true, false, false},      {PROVOKEFAIL, false, false, true},
        {PROVOKEMISS, false, true, false},     {PROVOKEDIDNTHIT, false, true, true},
        {PROVOKEDIDNTFAIL, true, true, false}, {PROVOKEDIDNTMISS, true, false, true},
    };
    for (const Rule& rule : rules) {
        for (ATTACKRESULT res : {ATKHIT, ATKMISS, ATKFAIL}) {
            Records& r = prepare();
            r.attack.COUNTERATTACK_PROVOKE = static_cast<COUNTERPROKEENUM>(rule.provoke);
            // Spite can answer every one of these attacks, so an empty queue can only come from
            // the rule. The harm to HP would suit Grudge as well, yet one entry at most is
            // expected.
            r.bat.ATK.NON_ELEMENTAL = YES;
            BATTLE_COUNTERATTACKS(r.bat, 10, HP, 4, r.attack, r.bslot, res);
            const bool want = res == ATKHIT ? rule.hit : res == ATKMISS ? rule.miss : rule.fail;
            EXPECT_EQ(queued().size(), want ? 1u : 0u) << "provoke " << rule.provoke << ", result " << res;
        }
    }
    // The default rule, and a bad value: reported, then as always.
    {
        Records& r = prepare();
        // The attack keeps its loaded rule, which defers to this general setting. Under PROVOKEHIT
        // a miss therefore goes unanswered.
        GEN[genDefaultCounterProvoke] = PROVOKEHIT;
        r.bat.ATK.NON_ELEMENTAL = YES;
        BATTLE_COUNTERATTACKS(r.bat, 10, HP, 4, r.attack, r.bslot, ATKMISS);
        EXPECT_TRUE(queued().empty()) << "the default: only a hit";
        GEN[genDefaultCounterProvoke] = 0;
        // 9 is no rule. The report names it together with the general setting, which is 0 at this
        // point, and the miss is then answered as under PROVOKEALWAYS.
        r.attack.COUNTERATTACK_PROVOKE = static_cast<COUNTERPROKEENUM>(9);
        take_reports();
        BATTLE_COUNTERATTACKS(r.bat, 10, HP, 4, r.attack, r.bslot, ATKMISS);
        EXPECT_EQ(take("showbug"), std::vector<std::string>{"Invalid counterattack_provoke 9, def: 0"});
        EXPECT_EQ(queued().size(), 1u);
    }
    // Which counterattack answers.
    struct Case {
        const char* what;
        std::vector<int> elements;
        bool non_elemental, never_elemental;
        int32_t harm, stat;
        int32_t turn_mode;
        std::vector<Queued> want;
    };
    // One counter at most is queued. Elements come first, the lowest number with a counter
    // winning, then the non-elemental counter, then the stat's. The stat counter needs harm above
    // 0, so neither 0 nor a cure of -10 sets it off.
    const Case cases[] = {
        {"elements 2 and 5: the element-2 counter only", {2, 5}, false, false, 10, HP, turnACTIVE, {{CLAW, 4, 0, false}}},
        {"element 5", {5, 7}, false, false, 10, HP, turnACTIVE, {{FANG, 4, 0, false}}},
        {"an element without its counter: the stat's", {3}, false, false, 10, HP, turnACTIVE, {{GRUDGE, 4, 0, false}}},
        {"elemental counters never triggered", {2}, true, true, 10, HP, turnACTIVE, {{SPITE, 4, 0, false}}},
        {"non-elemental", {}, true, false, 10, HP, turnACTIVE, {{SPITE, 4, 0, false}}},
        {"harm to HP", {}, false, false, 1, HP, turnACTIVE, {{GRUDGE, 4, 0, false}}},
        {"no harm: no stat counter", {}, false, false, 0, HP, turnACTIVE, {}},
        {"a cure: no stat counter", {}, false, false, -10, HP, turnACTIVE, {}},
        {"harm to another stat", {}, false, false, 10, MP, turnACTIVE, {}},
        {"turn-based counters block", {2}, false, false, 10, HP, turnTURN, {{CLAW, 4, 0, true}}},
    };
    for (const Case& c : cases) {
        Records& r = prepare();
        r.attack.COUNTERATTACK_PROVOKE = PROVOKEALWAYS;
        // Clears all elements so that just the case's own remain. Element 7 beside 5 has no
        // counter and must not get in the way.
        r.attack.ELEMENTAL_DAMAGE.fill(NO);
        for (int e : c.elements) r.attack.ELEMENTAL_DAMAGE[e] = YES;
        r.attack.NEVER_TRIGGER_ELEMENTAL_COUNTERATTACKS = c.never_elemental ? YES : NO;
        r.bat.ATK.NON_ELEMENTAL = c.non_elemental ? YES : NO;
        r.bat.TURN.MODE = static_cast<TURNMODE>(c.turn_mode);
        BATTLE_COUNTERATTACKS(r.bat, c.harm, c.stat, 4, r.attack, r.bslot, ATKHIT);
        // Compares whole entries: enemy 4 strikes back at hero 0, who is acting, and the entry
        // blocks only in turn mode.
        EXPECT_EQ(queued(), c.want) << c.what;
    }
}

}  // namespace
}  // namespace battletest
