// Levels, automatic tags and hero battle formations.
#include "gamedata/levels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>

#include "gamedata/definitions_testing.h"
#include "gamedata/heroes.h"
#include "support/reload_writer.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

// ---- Levels --------------------------------------------------------------------------------

TEST(Levels, ExperienceCurve) {
    // Level 0 costs nothing, while a negative level is charged the same 30 as level 1.
    EXPECT_EQ(EXPTOLEVEL(0, 0.2), 0);
    EXPECT_EQ(EXPTOLEVEL(1, 0.2), 30);
    EXPECT_EQ(EXPTOLEVEL(-3, 0.2), 30);
    // A cost follows from the one before it: multiply by 1 + curve, add 5, round. At 0.2, 30
    // becomes 30 * 1.2 + 5 = 41, then 54.2 rounds to 54 and 69.8 to 70.
    const int want[] = {0, 30, 41, 54, 70, 89, 112, 139};
    for (int level = 0; level <= 7; ++level)
        EXPECT_EQ(EXPTOLEVEL(level, 0.2), want[level]) << level;
    // The total adds the costs from level 1 upwards: 30 + 41 + 54 + 70 + 89 = 284. A level of 0 or
    // less leaves nothing to add.
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(5, 0.2), 284);
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(0, 0.2), 0);
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(-4, 0.2), 0);
    // At this curve 54 is the last level below the limit of 1000000. Testing both neighbours
    // catches a limit that sets in one level early or late.
    EXPECT_LT(EXPTOLEVEL(54, 0.2), 1000000);
    EXPECT_EQ(EXPTOLEVEL(55, 0.2), 1000000);
    EXPECT_EQ(EXPTOLEVEL(99, 0.2), 1000000);
    // Far levels cost the limit and the sum saturates instead of wrapping.
    EXPECT_EQ(EXPTOLEVEL(2000000000, 0.2), 1000000);
    // The reference sum is kept in 64 bits so that it cannot wrap itself. Level 60 lies past the
    // point where the limit sets in, so the total is checked over both the growing and the flat
    // part of the curve.
    int64_t sum = 0;
    for (int level = 1; level <= 60; ++level) sum += EXPTOLEVEL(level, 0.2);
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(60, 0.2), sum);
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(100000, 0.2), 2147483647);
    // An increment of 0: 30 then 5 more a level, without end.
    EXPECT_EQ(EXPTOLEVEL(3, 0.0), 40);
    // A curve that settles below the limit, and one that swings.
    EXPECT_EQ(EXPTOLEVEL(1000000, -0.5), 10);
    // With -2.0 the factor is -1, so 30 becomes -30 + 5 = -25 and -25 becomes 25 + 5 = 30. The
    // limit holds costs down from above but does not lift a negative one.
    EXPECT_EQ(EXPTOLEVEL(2, -2.0), -25);
    EXPECT_EQ(EXPTOLEVEL(3, -2.0), 30);
    // Odd levels cost 30 and even ones -25, however far out, so a shortcut for distant levels has
    // to keep the parity. Levels 1 to 1001 hold 501 odd and 500 even ones, and the negative costs
    // are subtracted from the total.
    EXPECT_EQ(EXPTOLEVEL(1000001, -2.0), 30);
    EXPECT_EQ(EXPTOLEVEL(1000000, -2.0), -25);
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(1001, -2.0), 501 * 30 + 500 * -25);
}

// A hero record's curve may be NaN or infinite, or absurdly large: each step
// rounds as the battle does (NaN as 0, the rest held to the 32-bit range)
// before the limit, so NaN settles at 0, and a curve past the range costs
// the limit where it grows (and swings between the ends where it is -inf).
TEST(Levels, ExperienceCurveOfADamagedRecord) {
    constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double INF = std::numeric_limits<double>::infinity();
    struct Case {
        int32_t level;
        double curve;
        int32_t want;
    };
    // Level 1 takes no step, so even NaN leaves it at 30. For -INF, 30 * -INF is held to INT32_MIN
    // at level 2; that times -INF is +INF, which the limit brings to 1000000 at level 3; level 4
    // is negative again.
    const Case cases[] = {
        {1, NaN, 30},       {2, NaN, 0},        {9, NaN, 0},       {2, INF, 1000000},
        {9, INF, 1000000},  {2, 1e10, 1000000}, {2, -INF, INT32_MIN}, {3, -INF, 1000000},
        {4, -INF, INT32_MIN},
    };
    for (const Case& c : cases) EXPECT_EQ(EXPTOLEVEL(c.level, c.curve), c.want) << c.level << " at " << c.curve;
    // The totals use the same damaged costs: 30 and four zeros for NaN, and 30 + 1000000 + 1000000
    // for INF.
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(5, NaN), 30);
    EXPECT_EQ(TOTAL_EXP_TO_LEVEL(3, INF), 2000030);
}

TEST(Levels, StatCurve) {
    const int levels[] = {0, 1, 50, 99};
    // The curve runs from the first value at level 0 to the second at level 99 and bows below the
    // straight line: level 50 gives 334, where a straight line from 10 to 1000 would give 510.
    const int want[] = {10, 13, 334, 1000};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(ATLEVEL(levels[i], 10, 1000), want[i]) << levels[i];
    // A negative level yields 0 instead of the starting value, whereas level 0 hands back the
    // starting value even when that is negative.
    EXPECT_EQ(ATLEVEL(-1, 10, 1000), 0);
    EXPECT_EQ(ATLEVEL(0, -7, 50), -7);
    EXPECT_EQ(ATLEVEL(99, 500, 20), 20);
    EXPECT_LT(ATLEVEL(50, 500, 20), 500);
    // Level 99 is where the second value is reached, not a ceiling: beyond it the curve keeps
    // climbing.
    EXPECT_GT(ATLEVEL(120, 10, 1000), 1000);
    // A script's huge level puts the curve at the ends of the 32-bit range,
    // never past them.
    EXPECT_EQ(ATLEVEL(1000000, 10, 1000), 2147483647);
    // The minimum is spelled as a subtraction because 2147483648 does not fit a 32-bit int, so its
    // negation would be an expression of a wider type.
    EXPECT_EQ(ATLEVEL(1000000, 1000, 10), -2147483647 - 1);
    EXPECT_EQ(ATLEVEL(2147483647, 0, 1), 2147483647);
}

// The limits and the quadratic curve read the general data, so a game has to be open before GEN is
// set. The lower of genMaxLevel and genLevelCap is the current maximum: 60 of 100 and 60, then 100
// of 100 and 120.
TEST(Levels, QuadraticCurveAndLimits) {
    TempDir dir;
    OpenGame game(dir.path().string(), "quest");
    GEN[genMaxLevel] = 100;
    GEN[genLevelCap] = 60;
    EXPECT_EQ(CURRENT_MAX_LEVEL(), 60);
    GEN[genLevelCap] = 120;
    EXPECT_EQ(CURRENT_MAX_LEVEL(), 100);
    // The last argument is the share of the rise reached at half of genMaxLevel. With a maximum of
    // 100, level 50 between 0 and 100 gives 50 for 0.5 and 80 for 0.8, and the result lies 0.1
    // above that.
    EXPECT_NEAR(ATLEVEL_QUADRATIC(50, 0, 100, 0.5), 50.1, 1e-9);
    EXPECT_NEAR(ATLEVEL_QUADRATIC(50, 0, 100, 0.8), 80.1, 1e-9);
    EXPECT_NEAR(ATLEVEL_QUADRATIC(100, 10, 20, 0.3), 20.1, 1e-9);
    EXPECT_DOUBLE_EQ(ATLEVEL_QUADRATIC(-1, 10, 20, 0.3), 0.0);
    // A maximum level of 0 leaves no range to spread the curve over, so the final value comes back
    // as it is, without the extra 0.1.
    GEN[genMaxLevel] = 0;
    EXPECT_DOUBLE_EQ(ATLEVEL_QUADRATIC(5, 10, 20, 0.3), 20.0);

    // The highest tag depends on a preference bit of the open game, so the same call answers
    // differently before and after bit 32 is set.
    EXPECT_EQ(MAX_TAG(), 999);
    SETPREFBIT(32, YES);
    EXPECT_EQ(MAX_TAG(), 15999);
    EXPECT_DOUBLE_EQ(IDEAL_TICKS_PER_SECOND(), 18.3);
}

// ---- Automatic tags -------------------------------------------------------------------------

namespace {

// Builds a game that sets tags by both routes, binary records and the heroes tree. Tag 57 is used
// by hero 0, hero 2 and item 1 on purpose, so that a lookup has several places to list; hero 1 is
// given no tags at all.
FixtureGame tagged_game() {
    FixtureGame g;
    g.gen[genLastHero] = 2;
    g.gen[genLastItem] = 1;
    // Hero 0 from its record, hero 2 from the tree with range checks.
    g.record(Def::dt0, 0).word(292, 57).word(295, 1);
    g.heroes_reld = ReloadNode("heroes").add(ReloadNode("hero").integer(2).add(
        ReloadNode("tags")
            .add(ReloadNode("is_leader").integer(57))
            .add(ReloadNode("checks")
                     .add(ReloadNode("range")
                              .add(ReloadNode("kind").text("level"))
                              .add(ReloadNode("tag").integer(60)))
                     .add(ReloadNode("range")
                              .add(ReloadNode("kind").text("level"))
                              .add(ReloadNode("tag").integer(57))))));
    // Word 75 ends up as the in-inventory tag and word 77 as the actively-equipped tag. Words 74
    // and 76 are 0, which stands for no tag.
    g.record(Def::itm, 1).word(74, 0).word(75, 57).word(77, 61).word(76, 0);
    return g;
}

}  // namespace

TEST(AutoTags, TheCachesHoldWhatDefinitionsSet) {
    OpenFixtureGame game(tagged_game());
    // The caches are filled from the open game and hold one entry per definition, counting from 0:
    // a last hero of 2 makes three entries, a last item of 1 makes two.
    LOAD_SPECIAL_TAG_CACHES();
    ASSERT_EQ(HEROTAGS.size(), 3u);
    ASSERT_EQ(ITEMTAGS.size(), 2u);
    EXPECT_EQ(HEROTAGS[0].HAVE_TAG, 57);
    EXPECT_EQ(HEROTAGS[0].ACTIVE_TAG, 1);
    EXPECT_EQ(HEROTAGS[2].LEADER_TAG, 57);
    ASSERT_EQ(array_length(HEROTAGS[2].CHECKS), 2);
    EXPECT_EQ(HEROTAGS[2].CHECKS[0].TAG, 60);
    EXPECT_EQ(ITEMTAGS[1].IN_INVENTORY_TAG, 57);
    EXPECT_EQ(ITEMTAGS[1].IS_ACTIVELY_EQUIPPED_TAG, 61);

    // A tag's sign is ignored in the lookup, so -57 finds what 57 finds. Tag 60 is set by nothing
    // but a range check, which proves that the checks are searched as well.
    EXPECT_TRUE(TAG_IS_AUTOSET(57));
    EXPECT_TRUE(TAG_IS_AUTOSET(-57));
    EXPECT_TRUE(TAG_IS_AUTOSET(60));
    EXPECT_TRUE(TAG_IS_AUTOSET(61));
    EXPECT_FALSE(TAG_IS_AUTOSET(58));
    // 1 is set by hero 0's active tag, but tags 0, 1 and -1 are never "set".
    for (int t : {0, 1, -1}) EXPECT_FALSE(TAG_IS_AUTOSET(t)) << t;
    EXPECT_EQ(DESCRIBE_TAG_AUTOSET_PLACES(1), "");
    // Places are listed heroes first, then items, and checks are numbered from 0. Hero 2's check 0
    // sets tag 60, so the one reported for 57 is check 1.
    EXPECT_EQ(DESCRIBE_TAG_AUTOSET_PLACES(-57),
              "Hero 0 in party tag\n"
              "Hero 2 is leader tag\n"
              "Hero 2 level check 1\n"
              "Item 1 in inventory tag\n");
    // INT32_MIN has no positive counterpart in 32 bits, so dropping its sign is an edge case of
    // its own; the answer has to be a plain no.
    EXPECT_FALSE(TAG_IS_AUTOSET(INT32_MIN));

    // Only definitions up to the game's last ones count.
    GEN[genLastHero] = 1;
    // The caches are not reloaded here and still hold all three heroes and both items. The search
    // is bounded by the GEN values instead, so hero 2 and item 1 vanish from the answers.
    GEN[genLastItem] = 0;
    EXPECT_EQ(DESCRIBE_TAG_AUTOSET_PLACES(57), "Hero 0 in party tag\n");
    EXPECT_FALSE(TAG_IS_AUTOSET(61));
}

// CHECKS is a vector handle, so copying the cache struct has to duplicate the vector behind it. If
// the handle were shared, appending through b would also change a, or leave it with a stale
// pointer.
TEST(AutoTags, CachesCopyTheirChecks) {
    HEROTAGSCACHE a;
    v_append(a.CHECKS, TAGRANGECHECK{LEVEL, 9, 1, 2});
    HEROTAGSCACHE b = a;
    v_append(b.CHECKS, TAGRANGECHECK{LEVEL, 10, 1, 2});
    EXPECT_EQ(array_length(a.CHECKS), 1);
    EXPECT_EQ(array_length(b.CHECKS), 2);
    // Assignment replaces a list that already has an element. The sizes must then agree while the
    // two handles differ.
    a = b;
    EXPECT_EQ(array_length(a.CHECKS), 2);
    EXPECT_NE(a.CHECKS, b.CHECKS);
    EXPECT_EQ(array_type(a.CHECKS)->name, std::string("TagRangeCheck"));
    EXPECT_EQ(type_tbl_TagRangeCheck.element_len, 16u);
    // The two values differ in the last field alone, so a comparison that stops short of MAX would
    // call them equal.
    TAGRANGECHECK x{LEVEL, 1, 2, 3}, y{LEVEL, 1, 2, 4};
    EXPECT_EQ(TAGRANGECHECK_COMPARE_FUNC(&x, &x), 0);
    EXPECT_NE(TAGRANGECHECK_COMPARE_FUNC(&x, &y), 0);
    // The copy is a separate box that the caller owns and must hand to the delete function, which
    // also accepts null.
    void* box = TAGRANGECHECK_COPY(&y);
    EXPECT_EQ(static_cast<TAGRANGECHECK*>(box)->MAX, 4);
    TAGRANGECHECK_DELETE(box);
    TAGRANGECHECK_DELETE(nullptr);
}

// ---- Hero formations ---------------------------------------------------------------------------

namespace {

// Builds one slot node in the stored layout: slot number, a stance below it, and the coordinates
// below the stance. Leaving a coordinate out of the list leaves its node out too, which is how the
// tests store only "x" or only "y".
ReloadNode slot(int s, std::initializer_list<std::pair<const char*, int>> coords, int stance = 0) {
    ReloadNode st = ReloadNode("stance").integer(stance);
    for (const auto& [name, v] : coords) st.add(ReloadNode(name).integer(v));
    return ReloadNode("slot").integer(s).add(st);
}

// The default places run in steps of (8, 20) from (16, 40), and a slot that was not stored carries
// its own index as ID.
void expect_default_formation(const HEROFORMATION& f) {
    const XYPAIR want[] = {{16, 40}, {24, 60}, {32, 80}, {40, 100}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(f.SLOTS[i].ID, i) << i;
        EXPECT_EQ(f.SLOTS[i].POS, want[i]) << i;
    }
}

}  // namespace

TEST(HeroFormations, StoredPositionsOverTheDefaults) {
    FixtureGame g;
    g.heroform_reld =
        ReloadNode("heroforms")
            .add(ReloadNode("form")
                     .integer(1)
                     .add(slot(0, {{"x", 100}, {"y", 50}}))
                     .add(slot(2, {{"x", 70}})))
            .add(ReloadNode("form").integer(3).add(slot(1, {{"y", 9}})))
            .add(ReloadNode("form").integer(1).add(slot(4, {{"x", 1}})).add(slot(3, {{"x", 5}}, 2)))
            .add(ReloadNode("note").text("hello"));
    OpenFixtureGame game(g);
    ReportCatcher reports;
    HEROFORMATION f;
    // No form 7 is stored, so the load falls back to the defaults without failing.
    LOAD_HERO_FORMATION(f, 7);
    expect_default_formation(f);
    LOAD_HERO_FORMATION(f, 1);
    // An ID of -1 marks a slot whose position came from the file. Slot 1 keeps its index because
    // form 1 does not store it; the "y" of 9 belongs to form 3. Slot 3 has an "x" of 5, but its
    // nonzero stance gets it refused, so the default stays.
    EXPECT_EQ(f.SLOTS[0].ID, -1);
    EXPECT_EQ(f.SLOTS[0].POS, XYPAIR(100, 50));
    EXPECT_EQ(f.SLOTS[1].ID, 1);
    EXPECT_EQ(f.SLOTS[1].POS, XYPAIR(24, 60));
    EXPECT_EQ(f.SLOTS[2].ID, -1);
    EXPECT_EQ(f.SLOTS[2].POS, XYPAIR(70, 80));  // only "x": y stays
    EXPECT_EQ(f.SLOTS[3].ID, 3);
    EXPECT_EQ(f.SLOTS[3].POS, XYPAIR(40, 100));
    // The slots of form 1 were read once; the root's children on both loads.
    EXPECT_EQ(reports.logged("form 1 slot 4 is invalid"), 1) << reports.all();
    EXPECT_EQ(reports.logged("form 1 slot 3 nonzero stance is not allowed (2)"), 1);
    EXPECT_EQ(reports.logged("load_hero_formation: unexpected node /heroforms/note"), 2);
}

TEST(HeroFormations, MissingOrDamagedFileGivesTheDefaults) {
    FixtureGame g;
    OpenFixtureGame game(g);
    ReportCatcher reports;
    HEROFORMATION f;
    LOAD_HERO_FORMATION(f, 0);
    expect_default_formation(f);
    EXPECT_TRUE(reports.quiet()) << reports.all();
    EXPECT_EQ(LAST_HERO_FORMATION_ID(), 0);
    write_file(game.file("heroform.reld"), "not a document");
    // The wrong ID shows that the second load really resets the struct, instead of leaving the
    // defaults from the first one in place.
    f.SLOTS[0].ID = 9;
    LOAD_HERO_FORMATION(f, 0);
    expect_default_formation(f);
    EXPECT_EQ(reports.logged("heroform.reld could not be openend, return defaults"), 1)
        << reports.all();
    EXPECT_EQ(LAST_HERO_FORMATION_ID(), 0);
    EXPECT_EQ(reports.logged("Unable to load heroform.reld document"), 1) << reports.all();
}

TEST(HeroFormations, SavingRewritesTheFormAndKeepsTheRest) {
    FixtureGame g;
    g.heroform_reld = ReloadNode("heroforms")
                          .add(ReloadNode("form").integer(2).add(slot(0, {{"x", 1}, {"y", 2}})))
                          .add(ReloadNode("form").integer(5).add(slot(1, {{"x", 3}, {"y", 4}})));
    OpenFixtureGame game(g);
    EXPECT_EQ(LAST_HERO_FORMATION_ID(), 5);
    HEROFORMATION f;
    DEFAULT_HERO_FORMATION(f);
    // A position with a negative x, outside the defaults, has to survive the round trip unchanged.
    f.SLOTS[3].POS = XYPAIR(-10, 200);
    SAVE_HERO_FORMATION(f, 2);
    SAVE_HERO_FORMATION(f, 9);
    EXPECT_EQ(LAST_HERO_FORMATION_ID(), 9);
    const std::vector<std::string> tree = decoded_tree(game.file("heroform.reld"), game.dir());
    // Entries read as depth, name, type letter and value. All four slots are written with both
    // coordinates, including the three still at their defaults, so a form takes 1 + 4 * 4 = 17
    // entries.
    const std::vector<std::string> form2 = {
        "1 form I 2",   "2 slot I 0", "3 stance I 0", "4 x I 16",   "4 y I 40",     "2 slot I 1",
        "3 stance I 0", "4 x I 24",   "4 y I 60",     "2 slot I 2", "3 stance I 0", "4 x I 32",
        "4 y I 80",     "2 slot I 3", "3 stance I 0", "4 x I -10",  "4 y I 200",
    };
    ASSERT_GE(tree.size(), 1 + form2.size() + 5);
    EXPECT_EQ(tree[0], "0 heroforms N");
    EXPECT_EQ(std::vector<std::string>(tree.begin() + 1, tree.begin() + 1 + form2.size()), form2);
    // Form 2 is replaced where it stood, so form 5 follows it with its 5 entries untouched (form,
    // slot, stance, x, y). The new form 9 is appended after that.
    EXPECT_EQ(tree[1 + form2.size()], "1 form I 5");
    EXPECT_EQ(tree[1 + form2.size() + 5], "1 form I 9");
    HEROFORMATION back;
    LOAD_HERO_FORMATION(back, 9);
    EXPECT_EQ(back.SLOTS[3].POS, XYPAIR(-10, 200));
    // The IDs are not stored. Slot 3 had ID 3 from the defaults when saved, yet it loads as -1
    // because its position now comes from the file.
    EXPECT_EQ(back.SLOTS[3].ID, -1);

    // Without the document one is made.
    std::remove(game.file("heroform.reld").c_str());
    // The catcher is created only now, so the two messages counted below come from this one save.
    // Saving reports the missing document and then creates it, with the saved form as the first
    // child of the root.
    ReportCatcher reports;
    SAVE_HERO_FORMATION(f, 0);
    EXPECT_EQ(reports.logged("failed to open file " + game.file("heroform.reld")), 1) << reports.all();
    EXPECT_EQ(reports.logged("heroform doc not found, create it"), 1) << reports.all();
    EXPECT_EQ(decoded_tree(game.file("heroform.reld"), game.dir())[1], "1 form I 0");
}
