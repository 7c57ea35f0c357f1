// Enemies, formations and formation sets: records written from their tables.
#include "gamedata/enemies.h"

#include <gtest/gtest.h>

#include "gamedata/definitions_testing.h"
#include "gamedata/loading.h"
#include "support/lumps.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

// Builds a fix-bit set from bits 0 to 28 that leaves out 12 and 23 in every case, plus the ones
// listed as missing. {18} therefore gives 29 - 3 = 26 set bits, so a test can turn off one fix and
// keep the rest.
std::vector<uint8_t> fixbits_without(std::initializer_list<int> missing) {
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 12 && n != 23 && std::find(missing.begin(), missing.end(), n) == missing.end())
            bits.push_back(n);
    return fixbit_bytes(bits);
}

// Every field of an enemy record at the words of its table.
void fill_enemy_record(WordRecord r) {
    // Most words hold their own index, so a field read from the wrong offset shows up as a wrong
    // number that names the word it came from.
    r.chars(0, "Slime King");
    for (int w = 17; w <= 26; ++w) r.word(w, w);
    for (int w = 53; w <= 73; ++w) r.word(w, w);
    r.bit(74, 54).bit(74, 58).bit(74, 64);
    for (int w = 79; w <= 126; ++w) r.word(w, w);
    for (int w = 127; w <= 238; ++w) r.word(w, w);
    // A single takes two words, so element k sits at 239 + 2k. Element 63 starts at 365 and ends
    // at 366, just before the plain words from 367 on.
    for (int k = 0; k < 64; ++k) r.single(239 + 2 * k, 0.5f + k);
    r.word(367, 367).word(368, 368).word(369, 369).word(370, 370).word(371, 1);
}

}  // namespace

// The first half loads with the fixture's own element count, where entry 15 is read and entry 16
// is not. The second half raises the count to 64 so that a load and save covers the whole record.
TEST(Enemies, TheRecordConvertsWordByWord) {
    FixtureGame g;
    fill_enemy_record(g.record(Def::dt1, 1));
    OpenFixtureGame game(g);
    ENEMYDEF e;
    LOADENEMYDATA(e, 1);
    EXPECT_EQ(e.NAME, "Slime King");
    EXPECT_EQ(e.STEAL.THIEVABILITY, 17);
    EXPECT_EQ(e.STEAL.ITEM, 18);
    EXPECT_EQ(e.STEAL.RARE_ITEM_RATE, 21);
    EXPECT_EQ(e.DISSOLVE, 22);
    EXPECT_EQ(e.DISSOLVE_LENGTH, 23);
    EXPECT_EQ(e.DEATH_SOUND, 24);
    EXPECT_EQ(e.CURSOR_OFFSET, XYPAIR(25, 26));
    EXPECT_EQ(e.PIC, 53);
    EXPECT_EQ(e.PAL, 54);
    EXPECT_EQ(e.SIZE, 55);
    EXPECT_EQ(e.REWARD.GOLD, 56);
    EXPECT_EQ(e.REWARD.EXPER, 57);
    EXPECT_EQ(e.REWARD.ITEM, 58);
    EXPECT_EQ(e.REWARD.RARE_ITEM_RATE, 61);
    EXPECT_EQ(e.STAT.HP, 62);
    EXPECT_EQ(e.STAT.HITS, 73);
    EXPECT_EQ(e.HARMED_BY_CURE, YES);
    EXPECT_EQ(e.MP_IDIOT, NO);
    EXPECT_EQ(e.DIE_WITHOUT_BOSS, YES);
    EXPECT_EQ(e.IGNORE_FOR_ALONE, YES);
    EXPECT_EQ(e.SPAWN.ON_DEATH, 79);
    EXPECT_EQ(e.SPAWN.NON_ELEMENTAL_HIT, 82);
    EXPECT_EQ(e.SPAWN.ELEMENTAL_HIT[0], 83);
    EXPECT_EQ(e.SPAWN.ELEMENTAL_HIT[7], 90);
    // The per-element lists are split in the record. Elements 0 to 7 are at words 83 to 90 and
    // element 8 continues at 183, so element 15 is at 183 + 7 = 190. The counterattacks split the
    // same way, at 107 and 127.
    EXPECT_EQ(e.SPAWN.ELEMENTAL_HIT[8], 183);
    EXPECT_EQ(e.SPAWN.ELEMENTAL_HIT[15], 190);
    EXPECT_EQ(e.SPAWN.HOW_MANY, 91);
    EXPECT_EQ(e.SPAWN.ALL_ELEMENTS_ON_HIT, YES);
    EXPECT_EQ(e.REGULAR_AI[0], 92);
    EXPECT_EQ(e.DESPERATION_AI[4], 101);
    EXPECT_EQ(e.ALONE_AI[4], 106);
    EXPECT_EQ(e.ELEM_COUNTER_ATTACK[0], 107);
    EXPECT_EQ(e.ELEM_COUNTER_ATTACK[7], 114);
    EXPECT_EQ(e.ELEM_COUNTER_ATTACK[8], 127);
    EXPECT_EQ(e.ELEM_COUNTER_ATTACK[15], 134);
    EXPECT_EQ(e.STAT_COUNTER_ATTACK[0], 115);
    EXPECT_EQ(e.STAT_COUNTER_ATTACK[11], 126);
    EXPECT_EQ(e.ELEMENTALS[0], 0.5f);
    EXPECT_EQ(e.ELEMENTALS[15], 15.5f);
    EXPECT_EQ(e.ELEMENTALS[16], 1.0f);  // not in use: as before
    EXPECT_EQ(e.ELEM_COUNTER_ATTACK[16], 0);
    EXPECT_EQ(e.BEQUEST_ATTACK, 367);
    EXPECT_EQ(e.NON_ELEM_COUNTER_ATTACK, 368);
    EXPECT_EQ(e.DISSOLVE_IN, 369);
    EXPECT_EQ(e.DISSOLVE_IN_LENGTH, 370);
    EXPECT_EQ(READENEMYNAME(1), "Slime King");

    // With all 64 elements in use, saving gives the record back word for word
    // (but for the old resistance bits, which are never written).
    g.gen[genNumElements] = 64;
    WordRecord(g.record(Def::dt1, 1)).word(74, 0).word(75, 0);
    // Changes to g reach the game only when its folder is written again. This also reloads GEN,
    // which is where the new element count takes effect.
    game.rewrite(g);
    LOADENEMYDATA(e, 1);
    SAVEENEMYDATA(e, 2);
    // Record 2 was written from what was loaded out of record 1, so any field lost or moved on
    // either path makes the 372 words differ.
    EXPECT_EQ(file_record(GAME + ".dt1", 372, 2), file_record(GAME + ".dt1", 372, 1));
}

TEST(Enemies, OldResistanceBitsUntilFixBit18) {
    FixtureGame g;
    g.fixbits = fixbits_without({18});
    g.gen[genNumElements] = 20;
    // Without fix bit 18 the old bits decide and the stored singles are ignored: element 0 has 7.0
    // in the record but loads as 0.12 from bit 8.
    g.record(Def::dt1, 0).bit(74, 2).bit(74, 18).bit(74, 25).bit(74, 8).single(239, 7.0f);
    OpenFixtureGame game(g);
    ENEMYDEF e;
    // A value that no conversion here produces, so that an entry the loader leaves alone can be
    // told from one it sets.
    e.ELEMENTALS.fill(3.0f);
    LOADENEMYDATA(e, 0);
    EXPECT_EQ(e.ELEMENTALS[0], 0.12f);  // bit 8: strong
    EXPECT_EQ(e.ELEMENTALS[2], -2.0f);  // bits 2 and 18: weak and absorbs
    EXPECT_EQ(e.ELEMENTALS[9], 1.8f);   // bit 25: the old enemy type 1
    EXPECT_EQ(e.ELEMENTALS[10], 1.0f);
    // The old bits do not reach elements 16 to 19. They are in use, so they get the neutral 1.0
    // and not the zeros stored in the record.
    for (int k = 16; k < 20; ++k) EXPECT_EQ(e.ELEMENTALS[k], 1.0f) << k;
    EXPECT_EQ(e.ELEMENTALS[20], 3.0f);  // not in use
    EXPECT_EQ(e.PAL, 0);                // a record says 0, not the default -1
}

TEST(Enemies, SavingZeroesTheListsOfElementsNotInUse) {
    FixtureGame g;
    g.gen[genNumElements] = 8;
    OpenFixtureGame game(g);
    ENEMYDEF e;
    e.NAME = "A name longer than sixteen";
    e.SPAWN.ELEMENTAL_HIT.fill(4);
    e.ELEM_COUNTER_ATTACK.fill(5);
    e.ELEMENTALS.fill(2.0f);
    e.DISSOLVE = 3;
    SAVEENEMYDATA(e, 0);
    // Saving also changes the caller's e: entries from the element count (8) up to 63 are zeroed
    // in memory as well as in the file.
    for (int k = 0; k < 64; ++k) {
        EXPECT_EQ(e.SPAWN.ELEMENTAL_HIT[k], k < 8 ? 4 : 0) << k;
        EXPECT_EQ(e.ELEM_COUNTER_ATTACK[k], k < 8 ? 5 : 0) << k;
    }
    const std::vector<int16_t> rec = file_record(GAME + ".dt1", 372, 0);
    std::vector<int16_t> want(372, 0);
    WordRecord w(want);
    // The name is cut to its first 16 characters.
    w.chars(0, "A name longer th");
    // Besides the DISSOLVE set above, a new ENEMYDEF has two defaults that are not zero: palette
    // -1 and a spawn count of 1.
    w.word(22, 3).word(54, -1).word(91, 1);
    for (int k = 0; k < 8; ++k) w.word(83 + k, 4).word(107 + k, 5);
    // Elements not in use are written as 1.0, not zero and not the 2.0 held in memory, so they are
    // neutral if the element count is raised later.
    for (int k = 0; k < 64; ++k) w.single(239 + 2 * k, k < 8 ? 2.0f : 1.0f);
    EXPECT_EQ(rec, want);

    ReportCatcher reports;
    SAVEENEMYDATA(e, -1);
    LOADENEMYDATA(e, -1);
    EXPECT_EQ(reports.logged("saveenemydata: invalid enemy number -1"), 1) << reports.all();
    EXPECT_EQ(reports.logged("loadenemydata: invalid enemy number -1"), 1) << reports.all();
}

// The fix bit matters only for loading: words 22 and 23 hold 6 and 40, yet both fields come back
// 0. Loading and then saving such an enemy thus writes zeros over them.
TEST(Enemies, DeathFadeOnlyWithFixBit4) {
    FixtureGame g;
    g.fixbits = fixbits_without({4});
    g.record(Def::dt1, 0).word(22, 6).word(23, 40);
    OpenFixtureGame game(g);
    ENEMYDEF e;
    LOADENEMYDATA(e, 0);
    EXPECT_EQ(e.DISSOLVE, 0);
    EXPECT_EQ(e.DISSOLVE_LENGTH, 0);
    e.DISSOLVE = 2;
    SAVEENEMYDATA(e, 0);
    EXPECT_EQ(file_record(GAME + ".dt1", 372, 0)[22], 2);  // written as it is in memory
}

TEST(Enemies, TheWorkingCopyInTheTemporaryFolder) {
    FixtureGame g;
    g.record(Def::dt1, 0).chars(0, "Original");
    OpenFixtureGame game(g);
    ENEMYDEF e;
    LOADENEMYDATA(e, 0);
    e.NAME = "Changed";
    // The third argument selects dt1.tmp in the temporary folder instead of the game's .dt1, which
    // is why the plain load below still finds the original name.
    SAVEENEMYDATA(e, 0, true);
    ENEMYDEF back;
    LOADENEMYDATA(back, 0, true);
    EXPECT_EQ(back.NAME, "Changed");
    LOADENEMYDATA(back, 0);
    EXPECT_EQ(back.NAME, "Original");
    EXPECT_TRUE(file_exists(game.tmpfile("dt1.tmp")));
}

TEST(Enemies, ClearedRecordsAndBuffers) {
    ENEMYDEF e;
    e.PAL = 4;
    e.SPAWN.HOW_MANY = 9;
    e.ELEMENTALS[3] = 0.0f;
    CLEARENEMYDATA(e);
    EXPECT_EQ(e.PAL, -1);
    EXPECT_EQ(e.SPAWN.HOW_MANY, 1);
    EXPECT_EQ(e.ELEMENTALS[3], 1.0f);
    // Filled with 8 so that any word the clearing skips is noticed. The buffer form must give the
    // same 372 words as a default record, with one word in each 32-bit entry.
    std::vector<int32_t> buf(372, 8);
    CLEARENEMYDATA(buf);
    std::vector<int16_t> want(372, 0);
    WordRecord w(want);
    w.word(54, -1).word(91, 1);
    for (int k = 0; k < 64; ++k) w.single(239 + 2 * k, 1.0f);
    EXPECT_EQ(buf, std::vector<int32_t>(want.begin(), want.end()));
}

// ---- Formations ---------------------------------------------------------------------------

TEST(Formations, SlotsMusicAndBackdropFrames) {
    FixtureGame g;
    g.gen[genNumBackdrops] = 3;
    WordRecord r = g.record(Def::for_, 2);
    // Slot i starts at word 4i and stores its enemy number plus one, so 0 means empty and 5 means
    // enemy 4. The slot's fourth word belongs to no field: the 99 here is gone when the formation
    // is saved below.
    r.word(0, 0).word(1, 11).word(2, 12).word(3, 99);  // slot 0: empty
    r.word(4, 5).word(5, 21).word(6, 22);              // slot 1: enemy 4
    // Music is stored plus one (0 loads as -1, none) but the frame count is stored minus one (7
    // means 8).
    r.word(32, 6).word(33, 0).word(34, 7).word(35, 8).word(36, 9).word(37, 10).word(38, 1);
    // A stored -5 would mean -4 frames and is raised to 1.
    g.record(Def::for_, 3).word(34, -5).word(33, 4);
    g.record(Def::for_, 4).word(34, 1);
    OpenFixtureGame game(g);
    FORMATION f;
    LOADFORMATION(f, GAME + ".for", 2);
    EXPECT_EQ(f.SLOTS[0].ID, -1);
    EXPECT_EQ(f.SLOTS[0].POS, XYPAIR(11, 12));
    EXPECT_EQ(f.SLOTS[1].ID, 4);
    EXPECT_EQ(f.SLOTS[1].POS, XYPAIR(21, 22));
    EXPECT_EQ(f.SLOTS[7].ID, -1);
    EXPECT_EQ(f.BACKGROUND, 6);
    EXPECT_EQ(f.MUSIC, -1);
    EXPECT_EQ(f.BACKGROUND_FRAMES, 3);  // stored 7 + 1, held to 3 backdrops
    EXPECT_EQ(f.BACKGROUND_TICKS, 8);
    EXPECT_EQ(f.VICTORY_TAG, 9);
    EXPECT_EQ(f.DEATH_ACTION, 10);
    EXPECT_EQ(f.HERO_FORM, 1);
    LOADFORMATION(f, GAME + ".for", 3);
    EXPECT_EQ(f.BACKGROUND_FRAMES, 1);
    EXPECT_EQ(f.MUSIC, 3);
    LOADFORMATION(f, GAME + ".for", 4);
    EXPECT_EQ(f.BACKGROUND_FRAMES, 2);

    // A game without backdrops.
    GEN[genNumBackdrops] = 0;
    // With no backdrops the upper limit would be 0, but the lower limit of 1 frame wins.
    LOADFORMATION(f, GAME + ".for", 4);
    EXPECT_EQ(f.BACKGROUND_FRAMES, 1);
    // Must be put back before the next load, or the frame count would be held to 1 and word 34
    // saved as 0.
    GEN[genNumBackdrops] = 3;

    // Saved to the working copy: the stored forms of the table.
    LOADFORMATION(f, GAME + ".for", 2);
    SAVEFORMATION(f, 0);
    std::vector<int16_t> want(40, 0);
    WordRecord w(want);
    w.word(1, 11).word(2, 12).word(4, 5).word(5, 21).word(6, 22);
    // Word 34 is 2 and not the original 7, because the count was already held to 3 when loaded and
    // is saved as 3 - 1.
    w.word(32, 6).word(33, 0).word(34, 2).word(35, 8).word(36, 9).word(37, 10).word(38, 1);
    EXPECT_EQ(file_record(game.tmpfile("for.tmp"), 40, 0), want);
    FORMATION back;
    LOADFORMATION(back, 0);
    EXPECT_EQ(back.SLOTS[1].ID, 4);
    EXPECT_EQ(back.BACKGROUND_FRAMES, 3);
}

TEST(Formations, UnreadableRecordsAreLoggedAndCleared) {
    FixtureGame g;
    g.record(Def::for_, 0).word(32, 5);
    OpenFixtureGame game(g);
    ReportCatcher reports;
    FORMATION f;
    // Stale values, to show that a failed load resets the formation instead of leaving the
    // previous one in it.
    f.BACKGROUND = 9;
    f.SLOTS[2].ID = 3;
    LOADFORMATION(f, GAME + ".for", 1);
    EXPECT_EQ(f.BACKGROUND, 0);
    EXPECT_EQ(f.SLOTS[2].ID, -1);
    EXPECT_EQ(f.MUSIC, -1);
    EXPECT_EQ(f.BACKGROUND_FRAMES, 1);
    EXPECT_EQ(reports.logged("LoadFormation: invalid index 1"), 1) << reports.all();
    f.BACKGROUND = 9;
    // Record 0 has background 5, so a negative index taken as 0 would show here.
    LOADFORMATION(f, GAME + ".for", -1);
    EXPECT_EQ(f.BACKGROUND, 0);  // not record 0
    EXPECT_EQ(reports.logged("LoadFormation: invalid index -1"), 1) << reports.all();
    LOADFORMATION(f, 0);  // no working copy yet
    EXPECT_EQ(reports.logged("File not found loading record 0 from " + game.tmpfile("for.tmp")), 1)
        << reports.all();
}

TEST(FormationSets, NumberedFrom1To255) {
    FixtureGame g;
    WordRecord r = g.record(Def::efs, 0);
    // Set n is record n - 1. Its words are the frequency, twenty formations stored plus one (5
    // means formation 4, 0 means none) and the tag at word 21; word 22 is not part of any field.
    r.word(0, 30).word(1, 0).word(2, 5).word(20, 8).word(21, -7).word(22, 99);
    OpenFixtureGame game(g);
    FORMATIONSET set;
    LOADFORMATIONSET(set, 1);
    EXPECT_EQ(set.FREQUENCY, 30);
    EXPECT_EQ(set.FORMATIONS[0], -1);
    EXPECT_EQ(set.FORMATIONS[1], 4);
    EXPECT_EQ(set.FORMATIONS[19], 7);
    EXPECT_EQ(set.TAG, -7);

    ReportCatcher reports;
    for (int bad : {0, 256, -1}) {
        // Unlike LOADFORMATION, which clears its target, a bad set number must leave the caller's
        // set as it was.
        FORMATIONSET before = set;
        LOADFORMATIONSET(set, bad);
        EXPECT_EQ(set.FREQUENCY, before.FREQUENCY) << bad;
        EXPECT_EQ(set.FORMATIONS, before.FORMATIONS) << bad;
        // errShowBug: the engine-bug screen.
        EXPECT_EQ(reports.logged("(BUG) ERROR: LOADFORMATIONSET: invalid formation set " +
                                 std::to_string(bad)),
                  1)
            << bad << reports.all();
        SAVEFORMATIONSET(set, bad);
        EXPECT_EQ(reports.logged("(BUG) ERROR: SAVEFORMATIONSET: invalid formation set " +
                                 std::to_string(bad)),
                  1)
            << bad;
    }
    // One record of 25 words is 50 bytes, so neither a bad save nor a padded record has lengthened
    // the lump.
    EXPECT_EQ(read_file(GAME + ".efs").size(), 50u);  // nothing written

    // A set past the end of the lump reads as zeros, quietly.
    reports.clear();
    // Zeros decode like any other record, so each formation becomes 0 - 1 = -1.
    LOADFORMATIONSET(set, 200);
    EXPECT_EQ(set.FREQUENCY, 0);
    EXPECT_EQ(set.FORMATIONS[1], -1);
    EXPECT_TRUE(reports.quiet()) << reports.all();

    set.FREQUENCY = 12;
    set.FORMATIONS.fill(-1);
    set.FORMATIONS[3] = 0;
    set.TAG = 44;
    SAVEFORMATIONSET(set, 255);
    std::vector<int16_t> want(25, 0);
    // Only formation 0 leaves a mark, as 1 in word 1 + 3 = 4, because the entries of -1 are stored
    // as 0. Set 255, the highest allowed, goes to record 254.
    WordRecord(want).word(0, 12).word(4, 1).word(21, 44);
    EXPECT_EQ(file_record(GAME + ".efs", 25, 254), want);
}

TEST(FadeCaptions, DeathAndAppearanceNames) {
    struct Case {
        int type;
        const char* death;
        const char* appear;
    };
    // Both functions share the type numbers but not the wording. Type 10 is still valid, while 11
    // and -1 lie just outside the range and give the number followed by "Invalid!".
    const Case cases[] = {
        {0, "Random scatter", "Random scatter"},
        {2, "Diagonal Vanish", "Diagonal Appear"},
        {3, "Sink into Ground", "Rise from Ground"},
        {7, "Phase out", "Phase In"},
        {10, "Flicker", "Flicker"},
        {11, "11 Invalid!", "11 Invalid!"},
        {-1, "-1 Invalid!", "-1 Invalid!"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DISSOLVE_TYPE_CAPTION(c.type), c.death) << c.type;
        EXPECT_EQ(APPEAR_TYPE_CAPTION(c.type), c.appear) << c.type;
    }
}
