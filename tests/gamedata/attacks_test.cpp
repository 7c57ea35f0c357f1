// Attack definitions: the joined record written from its table into ".dt6"
// (words 0-39) and "attack.bin" (words 40 on).
#include "gamedata/attacks.h"

#include <gtest/gtest.h>

#include "gamedata/definitions_testing.h"
#include "gamedata/loading.h"
#include "support/battle_records.h"
#include "support/reports.h"

using namespace qeltest;
using Def = FixtureGame::Def;

namespace {

// First words of the record's two bit sets. Bit n lies in word set + n / 16 at bit n % 16, so bit
// 63 of the first set is word 23 bit 15 and bit 83 of the second is word 70 bit 3.
constexpr int kSetA = 20, kSetB = 65;

// Lists fix bits 0 to 28 without 12, 23 and the one named by missing; the default -1 matches none.
// Bit 29 is past the loop, so it is set only when a test passes it in extra.
std::vector<uint8_t> fixbits_with(std::initializer_list<int> extra, int missing = -1) {
    std::vector<int> bits;
    for (int n = 0; n <= 28; ++n)
        if (n != 12 && n != 23 && n != missing) bits.push_back(n);
    bits.insert(bits.end(), extra);
    return fixbit_bytes(bits);
}

}  // namespace

// The stored values mostly follow their word number (word 7 holds 107, word 99 holds 199), so a
// field read from the wrong word fails with a value that tells which word it came from.
TEST(Attacks, TheJoinedRecordConvertsWordByWord) {
    FixtureGame g;
    JoinedAttack a(g, 3);
    for (int w = 0; w <= 19; ++w) a.word(w, 100 + w);
    g.record(Def::dt6, 3).chars(24, "Fireball", 1);
    a.word(36, 136);
    // The length takes word 37 and the six characters, two to a word, take 38 to 40. Word 40 is
    // the first one in "attack.bin", so the text comes back whole only if the two lumps are joined
    // before it is decoded.
    a.packed(37, "Burns!");  // words 37-40: across the two lumps
    a.word(57, 157).word(58, 158);
    // Two tag entries of three words: tag, condition, tag to check. TAGSET[1].TAGCHECK is
    // therefore word 64, which holds 9.
    a.word(59, 7).word(60, 2).word(61, -7).word(62, 8).word(63, 4).word(64, 9);
    a.packed(73, "A ball of fire");
    for (int w = 93; w <= 98; ++w) a.word(w, w);
    a.word(99, 199).word(100, 200);
    // Mode, two values and the option bits; this chain's attack and rate are back in words 12 and
    // 13. The else and instead chains below keep their six words together: attack, mode, rate, two
    // values, bits. Their bit words 2 and 16 set one option apiece, so a shifted bit shows.
    a.word(101, 3).word(102, 11).word(103, 12).word(104, 0x1F);  // chain
    a.word(105, 21).word(106, 22).word(107, 23).word(108, 24).word(109, 25).word(110, 2);
    a.word(111, 31).word(112, 32).word(113, 33).word(114, 34).word(115, 35).word(116, 16);
    // The enemy is stored plus one, so 5 is read as enemy 4.
    a.word(117, 217).word(118, 5).word(119, 1).word(120, 3);
    // The weapon picture is also stored plus one: 7 means picture 6 and switches the override on.
    // The palette in word 314 is taken as it stands, and two x, y pairs follow for the handles.
    a.word(313, 7).word(314, 8).word(315, 1).word(316, 2).word(317, 3).word(318, 4);
    a.word(319, 219).word(320, 220).word(323, 223).word(324, 224);
    // A single fills two words, hence the steps of two from 325 to 335.
    a.single(325, 1.5f).single(327, 2.5f).single(329, 3.5f).single(331, 4.5f);
    a.single(333, 5.5f).single(335, 6.5f);
    a.word(337, 37).word(338, 38).word(339, 2).word(340, 6);
    // Bit 5 + k is damage of element k, bit 37 is enemy slot 0 and bit 48 is hero slot 3. Bits for
    // the fields expected to be NO are left clear.
    a.bit(kSetA, 0).bit(kSetA, 4).bit(kSetA, 5).bit(kSetA, 37).bit(kSetA, 48).bit(kSetA, 63);
    a.bit(kSetB, 0).bit(kSetB, 12).bit(kSetB, 22).bit(kSetB, 24);
    // Without fix bit 29 the loader would ignore the stored multipliers and randomization and give
    // 1.0 and 20 instead.
    g.fixbits = fixbits_with({29});
    OpenFixtureGame game(g);

    ATTACKDATA atk;
    LOADATTACKDATA(atk, 3);
    EXPECT_EQ(atk.ID, 3);
    EXPECT_EQ(atk.NAME, "Fireball");
    EXPECT_EQ(atk.CAPTION, "Burns!");
    EXPECT_EQ(atk.DESCRIPTION, "A ball of fire");
    EXPECT_EQ(READATTACKNAME(3), "Fireball");
    // In spite of its name this call gives the description text, not the "Burns!" caption.
    EXPECT_EQ(READATTACKCAPTION(3), "A ball of fire");  // word 73
    EXPECT_EQ(atk.PICTURE, 100);
    EXPECT_EQ(atk.PAL, 101);
    EXPECT_EQ(atk.BASE_ATK_STAT, 107);
    EXPECT_EQ(atk.MP_COST, 108);
    EXPECT_EQ(atk.EXTRA_DAMAGE, 111);
    EXPECT_EQ(atk.CHAIN.ATK_ID, 112);
    EXPECT_EQ(atk.CHAIN.RATE, 113);
    EXPECT_EQ(atk.ATTACKER_ANIM, 114);
    EXPECT_EQ(atk.ATTACK_ANIM, 115);
    EXPECT_EQ(atk.ATTACK_DELAY, 116);
    EXPECT_EQ(atk.HITS, 117);
    EXPECT_EQ(atk.TARG_STAT, 118);
    EXPECT_EQ(atk.PREFER_TARG, 119);
    EXPECT_EQ(atk.CAPTION_TIME, 136);
    EXPECT_EQ(atk.CAPTION_DELAY, 157);
    EXPECT_EQ(atk.BASE_DEF_STAT, 158);
    EXPECT_EQ(atk.TAGSET[0].TAG, 7);
    EXPECT_EQ(atk.TAGSET[0].CONDITION, ATKTAGONHIT);
    EXPECT_EQ(atk.TAGSET[1].TAGCHECK, 9);
    EXPECT_EQ(atk.ITEM[0].ID, 93);
    EXPECT_EQ(atk.ITEM[2].NUMBER, 98);
    EXPECT_EQ(atk.SOUND_EFFECT, 199);
    EXPECT_EQ(atk.PREFER_TARG_STAT, 200);
    EXPECT_EQ(atk.CHAIN.MODE, 3);
    EXPECT_EQ(atk.CHAIN.VAL1, 11);
    EXPECT_EQ(atk.CHAIN.VAL2, 12);
    EXPECT_EQ(atk.CHAIN.MUST_KNOW, YES);
    EXPECT_EQ(atk.CHAIN.INVERT_CONDITION, YES);
    EXPECT_EQ(atk.ELSECHAIN.ATK_ID, 21);
    EXPECT_EQ(atk.ELSECHAIN.MODE, 22);
    EXPECT_EQ(atk.ELSECHAIN.RATE, 23);
    EXPECT_EQ(atk.ELSECHAIN.NO_DELAY, YES);
    EXPECT_EQ(atk.ELSECHAIN.MUST_KNOW, NO);
    EXPECT_EQ(atk.INSTEAD.ATK_ID, 31);
    EXPECT_EQ(atk.INSTEAD.RATE, 33);
    EXPECT_EQ(atk.INSTEAD.VAL2, 35);
    EXPECT_EQ(atk.INSTEAD.INVERT_CONDITION, YES);
    EXPECT_EQ(atk.LEARN_SOUND_EFFECT, 217);
    EXPECT_EQ(atk.TRANSMOG.ENEMY, 4);
    EXPECT_EQ(atk.TRANSMOG.HP_RULE, TRANSMOGUSENEWMAX);
    EXPECT_EQ(atk.TRANSMOG.OTHER_STATS_RULE, TRANSMOGKEEPCURRENTCROPMAX);
    EXPECT_EQ(atk.TRANSMOG.REWARDS_RULE, 2);
    EXPECT_EQ(atk.OVERRIDE_WEP_PIC, YES);
    EXPECT_EQ(atk.WEP_PICTURE, 6);
    EXPECT_EQ(atk.WEP_PAL, 8);
    EXPECT_EQ(atk.WEP_HANDLE[0], XYPAIR(1, 2));
    EXPECT_EQ(atk.WEP_HANDLE[1], XYPAIR(3, 4));
    EXPECT_EQ(atk.TURN_DELAY, 219);
    EXPECT_EQ(atk.DRAMATIC_PAUSE, 220);
    EXPECT_EQ(atk.BASE_ACC_STAT, 223);
    EXPECT_EQ(atk.BASE_DOG_STAT, 224);
    EXPECT_EQ(atk.ACC_MULT, 1.5f);
    EXPECT_EQ(atk.DOG_MULT, 2.5f);
    EXPECT_EQ(atk.ATK_MULT, 3.5f);
    EXPECT_EQ(atk.DEF_MULT, 4.5f);
    EXPECT_EQ(atk.AIM_EXTRA, 5.5f);
    EXPECT_EQ(atk.ABSORB_RATE, 6.5f);
    EXPECT_EQ(atk.RANDOMIZATION, 37);
    EXPECT_EQ(atk.DAMAGE_COLOR, 38);
    EXPECT_EQ(atk.COUNTERATTACK_PROVOKE, PROVOKEDIDNTHIT);
    EXPECT_EQ(atk.CURE_INSTEAD_OF_HARM, YES);
    EXPECT_EQ(atk.DIVIDE_SPREAD_DAMAGE, NO);
    EXPECT_EQ(atk.CAN_STEAL_ITEM, YES);
    EXPECT_EQ(atk.ELEMENTAL_DAMAGE[0], YES);
    EXPECT_EQ(atk.ELEMENTAL_DAMAGE[1], NO);
    EXPECT_EQ(atk.CANNOT_TARGET_ENEMY_SLOT[0], YES);
    EXPECT_EQ(atk.CANNOT_TARGET_HERO_SLOT[3], YES);
    EXPECT_EQ(atk.FORCE_RUN, YES);
    EXPECT_EQ(atk.DAMAGE_CAN_BE_ZERO, NO);
    EXPECT_EQ(atk.MUTABLE, YES);
    EXPECT_EQ(atk.CANCEL_TARGETS_ATTACK, YES);
    EXPECT_EQ(atk.FORCE_BATTLE_EXIT, YES);
    EXPECT_EQ(atk.POISON_IS_NEGATIVE_REGEN, YES);
    EXPECT_EQ(atk.NEVER_TRIGGER_ELEMENTAL_COUNTERATTACKS, NO);
}

// Loads one record under two element counts. The loader must write the entries below
// genNumElements and leave the rest of the caller's arrays alone.
TEST(Attacks, ElementsBeyondTheGamesCountKeepTheirValues) {
    FixtureGame g;
    JoinedAttack a(g, 0);
    // Elements 0 to 15 have their damage bits at 5 + k of the first set; from 16 on they are at 64
    // + k of the second, so bits 80, 83 and 84 are elements 16, 19 and 20.
    a.bit(kSetA, 5 + 2).bit(kSetA, 5 + 9).bit(kSetB, 80).bit(kSetB, 83).bit(kSetB, 84);
    // Fix bit 17: conditions stored at word 121 + 3k.
    a.word(121 + 3 * 1, 3).single(122 + 3 * 1, 0.5f).word(121 + 3 * 9, 5).single(122 + 3 * 9, 2.0f);
    OpenFixtureGame game(g);

    ATTACKDATA atk;
    // Marker values no load would produce here, so that an entry the loader skips can be told from
    // one it writes as NO or 0.
    atk.ELEMENTAL_DAMAGE.fill(7);
    for (ATTACKELEMENTCONDITION& c : atk.ELEMENTAL_FAIL_CONDS) c = {9, 9.0f};
    GEN[genNumElements] = 8;
    LOADATTACKDATA(atk, 0);
    EXPECT_EQ(atk.ELEMENTAL_DAMAGE[2], YES);
    EXPECT_EQ(atk.ELEMENTAL_DAMAGE[7], NO);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[1].COMP, 3);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[1].VALUE, 0.5f);
    // Element 9 is the telling one: the record holds a damage bit and a condition for it, yet with
    // a count of 8 both markers must survive.
    for (int k = 8; k < 64; ++k) {
        EXPECT_EQ(atk.ELEMENTAL_DAMAGE[k], 7) << k;
        EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[k].COMP, 9) << k;
        EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[k].VALUE, 9.0f) << k;
    }

    GEN[genNumElements] = 20;
    ATTACKDATA twenty;
    LOADATTACKDATA(twenty, 0);
    EXPECT_EQ(twenty.ELEMENTAL_DAMAGE[9], YES);
    EXPECT_EQ(twenty.ELEMENTAL_DAMAGE[16], YES);  // word 70 bit 0
    EXPECT_EQ(twenty.ELEMENTAL_DAMAGE[17], NO);
    EXPECT_EQ(twenty.ELEMENTAL_DAMAGE[19], YES);  // word 70 bit 3
    EXPECT_EQ(twenty.ELEMENTAL_DAMAGE[20], NO);   // bit 84: element 20, not in use
    EXPECT_EQ(twenty.ELEMENTAL_FAIL_CONDS[9].COMP, 5);
    EXPECT_EQ(twenty.ELEMENTAL_FAIL_CONDS[9].VALUE, 2.0f);
}

// With fix bit 17 clear, failure conditions come from single bits at 21 + k of the first set
// instead of the words from 121 on. With 29 clear, stored multipliers and randomization are
// replaced by fixed values.
TEST(Attacks, OldDataTakesTheOldFailureBitsAndMultipliers) {
    FixtureGame g;
    g.fixbits = fixbits_with({}, 17);  // and 29 clear, as ever
    JoinedAttack plain(g, 0);
    plain.bit(kSetA, 21).bit(kSetA, 21 + 9).bit(kSetA, 21 + 15);
    // Values that differ from the expected defaults, so 1.0 and 20 after the load prove that the
    // stored words were not used. Word 333 is the exception and must come through as 0.25.
    plain.single(325, 3.0f).single(327, 3.0f).single(329, 3.0f).single(331, 3.0f);
    plain.single(333, 0.25f).single(335, 3.0f).word(337, 55);
    JoinedAttack steady(g, 1);
    steady.bit(kSetA, 61).word(337, 55);  // DO_NOT_RANDOMIZE
    OpenFixtureGame game(g);

    ATTACKDATA atk;
    // Element 1 has no old failure bit. Its comparison must be cleared to 0, while the value is
    // not touched and keeps 0.75.
    atk.ELEMENTAL_FAIL_CONDS[1] = {3, 0.75f};
    LOADATTACKDATA(atk, 0);
    // A set old bit becomes a comparison against 1.0, but the comparison depends on the element: 3
    // for element 0, 5 for elements 9 and 15.
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[0].COMP, 3);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[0].VALUE, 1.0f);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[1].COMP, 0);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[1].VALUE, 0.75f);  // left as it was
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[9].COMP, 5);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[9].VALUE, 1.0f);
    EXPECT_EQ(atk.ELEMENTAL_FAIL_CONDS[15].COMP, 5);
    EXPECT_EQ(atk.RANDOMIZATION, 20);
    EXPECT_EQ(atk.ACC_MULT, 1.0f);
    EXPECT_EQ(atk.DOG_MULT, 1.0f);
    EXPECT_EQ(atk.ATK_MULT, 1.0f);
    EXPECT_EQ(atk.DEF_MULT, 1.0f);
    EXPECT_EQ(atk.ABSORB_RATE, 1.0f);
    EXPECT_EQ(atk.AIM_EXTRA, 0.25f);  // read as stored
    LOADATTACKDATA(atk, 1);
    EXPECT_EQ(atk.RANDOMIZATION, 0);

    // Element 16 and up have no old bit.
    std::vector<int32_t> buf(341, -1);
    // The buffer of -1 has every bit set, so a lookup at 21 + 16 would find a set bit and give a
    // nonzero comparison.
    ATTACKELEMENTCONDITION cond{4, 4.0f};
    LOADOLDATTACKELEMENTALFAIL(cond, buf, 16);
    EXPECT_EQ(cond.COMP, 0);
    EXPECT_EQ(cond.VALUE, 4.0f);
}

TEST(Attacks, TransmogAndWeaponPictureReferences) {
    FixtureGame g;
    // The records are written into g through temporaries. Here word 313 is 0, meaning no override,
    // so the palette 9 and the handle (5, 6) after it must be ignored.
    JoinedAttack(g, 0).word(118, 0).word(313, 0).word(314, 9).word(315, 5).word(316, 6);
    JoinedAttack(g, 1).word(118, 5).word(313, 1).word(314, -1);
    OpenFixtureGame game(g);
    ATTACKDATA atk;
    // The same struct serves both loads: attack 0 must leave this handle alone, and attack 1,
    // which has an override, must replace it with its stored (0, 0).
    atk.WEP_HANDLE[0] = XYPAIR(-7, -7);
    LOADATTACKDATA(atk, 0);
    EXPECT_EQ(atk.TRANSMOG.ENEMY, -1);
    EXPECT_EQ(atk.OVERRIDE_WEP_PIC, NO);
    EXPECT_EQ(atk.WEP_PICTURE, -1);
    EXPECT_EQ(atk.WEP_PAL, -1);
    EXPECT_EQ(atk.WEP_HANDLE[0], XYPAIR(-7, -7));
    LOADATTACKDATA(atk, 1);
    EXPECT_EQ(atk.TRANSMOG.ENEMY, 4);
    EXPECT_EQ(atk.OVERRIDE_WEP_PIC, YES);
    EXPECT_EQ(atk.WEP_PICTURE, 0);
    EXPECT_EQ(atk.WEP_PAL, -1);
    EXPECT_EQ(atk.WEP_HANDLE[0], XYPAIR(0, 0));
}

TEST(Attacks, TheBlankAttack) {
    FixtureGame g;
    g.fixbits = fixbits_with({29});
    OpenFixtureGame game(g);
    ATTACKDATA atk;
    atk.ID = 12;
    // Fills in the fields but keeps the ID the caller has set.
    INITATTACKDATA(atk);
    EXPECT_EQ(atk.ID, 12);
    EXPECT_EQ(atk.PAL, -1);
    EXPECT_EQ(atk.WEP_PAL, -1);
    EXPECT_EQ(atk.RANDOMIZATION, 20);
    EXPECT_EQ(atk.ACC_MULT, 1.0f);
    EXPECT_EQ(atk.DOG_MULT, 1.0f);
    EXPECT_EQ(atk.ATK_MULT, 1.0f);
    EXPECT_EQ(atk.DEF_MULT, 1.0f);
    EXPECT_EQ(atk.ABSORB_RATE, 1.0f);
    EXPECT_EQ(atk.AIM_EXTRA, 0.0f);
    EXPECT_EQ(atk.NAME, "");

    // The buffer itself, word by word.
    std::vector<int32_t> buf(341, 5);
    INITATTACKDATA(buf);
    std::vector<int16_t> want(341, 0);
    WordRecord r(want);
    r.word(1, -1).word(314, -1).word(337, 20);
    // Word 333, the extra aim, is left out because it is added rather than multiplied, and its
    // neutral value is 0.
    for (int f : {325, 327, 329, 331, 335}) r.single(f, 1.0f);
    EXPECT_EQ(buf, std::vector<int32_t>(want.begin(), want.end()));

    // Without fix bit 29 only the palettes.
    g.fixbits = fixbits_with({});
    // The changed fix bits take effect only once the game files are written again. The buffer
    // still holds the previous blank attack, so word 337 must go from 20 back to 0.
    game.rewrite(g);
    INITATTACKDATA(buf);
    std::vector<int32_t> pals(341, 0);
    pals[1] = pals[314] = -1;
    EXPECT_EQ(buf, pals);
}

TEST(Attacks, SavingSplitsTheRecordOverBothLumps) {
    FixtureGame g;
    OpenFixtureGame game(g);
    std::vector<int32_t> buf = attack_record_buffer();
    ASSERT_EQ(buf.size(), 341u);
    // Runs from -170 to 170, a different value in each word, with signs to check. The split falls
    // between word 39 (-131) and word 40 (-130).
    for (size_t i = 0; i < buf.size(); ++i) buf[i] = static_cast<int32_t>(i) - 170;
    SAVEATTACKDATA(buf, 2);
    // Saving number 2 into lumps that don't exist yet makes room for records 0 to 2: 40 words or
    // 80 bytes apiece here, 301 words or 602 bytes in the other lump.
    EXPECT_EQ(read_file(GAME + ".dt6").size(), 3u * 80);
    EXPECT_EQ(read_file(game.file("attack.bin")).size(), 3u * 602);
    const std::vector<int16_t> old = file_record(GAME + ".dt6", 40, 2);
    const std::vector<int16_t> ext = file_record(game.file("attack.bin"), 301, 2);
    EXPECT_EQ(old[0], -170);
    EXPECT_EQ(old[39], -131);
    EXPECT_EQ(ext[0], -130);
    EXPECT_EQ(ext[300], 170);
    std::vector<int32_t> back = attack_record_buffer();
    LOADATTACKDATA(back, 2);
    EXPECT_EQ(back, buf);

    ReportCatcher reports;
    SAVEATTACKDATA(buf, -1);
    LOADATTACKDATA(back, -1);
    // A refused load still clears the buffer, so the values from the load before are not left in
    // it.
    EXPECT_EQ(back, std::vector<int32_t>(341, 0));
    EXPECT_EQ(reports.logged("saveattackdata: invalid attack number -1"), 1) << reports.all();
    EXPECT_EQ(reports.logged("loadattackdata: invalid attack number -1"), 1) << reports.all();
}

TEST(Attacks, MissingLumpsAreLoggedAndReadAsZeros) {
    FixtureGame g;
    OpenFixtureGame game(g);
    ReportCatcher reports;
    ATTACKDATA atk;
    LOADATTACKDATA(atk, 4);
    // A blank attack would have palette -1; a missing file gives plain zeros.
    EXPECT_EQ(atk.PAL, 0);  // not the blank attack
    EXPECT_EQ(reports.logged("File not found loading record 4 from " + GAME + ".dt6"), 1)
        << reports.all();
    EXPECT_EQ(reports.logged("File not found loading record 4 from " + game.file("attack.bin")), 1)
        << reports.all();
    // A game whose attacks have no extension reads only ".dt6".
    g.binsize[0] = 0;
    game.rewrite(g);
    // Drops the messages of the first load, which named "attack.bin" and would spoil the count of
    // 0.
    reports.clear();
    LOADATTACKDATA(atk, 4);
    EXPECT_EQ(reports.logged("attack.bin"), 0) << reports.all();
}

// Flags go by the element's number, not its place in the list. Any nonzero value counts as YES
// (element 63 has -1), element 70 is outside the 64 flags and is passed over, and the 9s show that
// entries not listed are reset to NO.
TEST(Attacks, NonElementalElementsFromTheGeneralData) {
    FixtureGame g;
    g.general_reld = ReloadNode("general_data")
                         .add(ReloadNode("elementals")
                                  .add(ReloadNode("element").integer(3).add(
                                      ReloadNode("non_elemental").integer(1)))
                                  .add(ReloadNode("element").integer(4).add(
                                      ReloadNode("non_elemental").integer(0)))
                                  .add(ReloadNode("element").integer(70).add(
                                      ReloadNode("non_elemental").integer(1)))
                                  .add(ReloadNode("element").integer(63).add(
                                      ReloadNode("non_elemental").integer(-1)))
                                  .add(ReloadNode("elephant").integer(5)));
    OpenFixtureGame game(g);
    ReportCatcher reports;
    std::vector<int32_t> flags(64, 9);
    LOAD_NON_ELEMENTAL_ELEMENTS(flags);
    std::vector<int32_t> want(64, NO);
    want[3] = want[63] = YES;
    EXPECT_EQ(flags, want);
    EXPECT_EQ(reports.logged("load_non_elemental_elements: unexpected node "
                             "/general_data/elementals/elephant"),
              1)
        << reports.all();
}
