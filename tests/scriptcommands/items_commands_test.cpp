// The item, money, random-battle and cure commands: money sums that cannot
// wrap, inventory slots and their stacks, items used outside battle with the
// text boxes they ask for, cures through the battle's own damage rules.
#include <gtest/gtest.h>

#include <climits>

#include "game/menustuf.h"
#include "game/textbox.h"
#include "gamedata/genbits.h"
#include "partycommands_testing.h"
#include "support/battle_records.h"

namespace {

using namespace cmdtest;

// Fixture for the bag and money commands. Each test calls a command by its number through call(),
// then reads the globals it changed. expect_silent() and expect_reports() check what the commands
// reported along the way.
class ItemCommands : public PartyCommandTest {
  protected:
    void TearDown() override {
        // The box goes first, before the base fixture takes down what it set up: a test here may
        // leave a text box open, as the last use of NOTE does.
        CLEANUP_TEXT_BOX();
        PartyCommandTest::TearDown();
    }
    // Writes the slot directly, past the commands and their stack limit, so a test can start from
    // a state such as 25 swords in one slot. TEXT is not touched.
    static void put_stack(int32_t slot, int32_t item, int32_t count) {
        INVENTORY[slot].USED = YES;
        INVENTORY[slot].ID = item;
        INVENTORY[slot].NUM = count;
    }
};

// One row is one call: GOLD starts at gold, the command gets amount, and both the money left and
// the returned value are compared. Command 22 pays if it can: 10 gold cannot pay 11, so it stays
// 10 and the answer is 0. Command 21 takes money but stops at zero: 10 less 30 leaves 0. Command
// 20 adds and may go into debt: 20 with -50 gives -30. Command 250 sets the sum and ignores a
// negative one, and 249 reads it.
TEST_F(ItemCommands, MoneyNeverWraps) {
    const struct Row {
        int32_t id, gold, amount, want_gold, want_result;
    } rows[] = {
        {22, 10, 11, 10, 0},   {22, 10, 10, 0, 1},     {22, 10, -5, 15, 1},
        {21, 10, 30, 0, 0},    {21, 10, 4, 6, 0},      {20, 20, -50, -30, 0},
        {250, 7, -5, 7, 0},    {250, 7, 0, 0, 0},      {249, 123, 0, 123, 123},
        // Sums past 32 bits are held to the range.
        {20, 10, INT_MAX, INT_MAX, 0},  {20, -10, INT_MIN, INT_MIN, 0},
        {22, 10, INT_MIN, INT_MAX, 1},  {21, -5, INT_MAX, 0, 0}, {21, 10, INT_MIN, INT_MAX, 0},
    };
    for (const Row& r : rows) {
        // Set anew for each row, so no row depends on the one before it.
        GOLD = r.gold;
        EXPECT_EQ(call(r.id, {r.amount}), r.want_result) << r.id << " " << r.gold << " " << r.amount;
        EXPECT_EQ(GOLD, r.want_gold) << r.id << " " << r.gold << " " << r.amount;
    }
    expect_silent();
}

TEST_F(ItemCommands, GettingAndDeletingItems) {
    // A count of zero or less neither gives nor takes anything, and no report is made.
    for (int32_t count : {0, -3}) {
        call(17, {POTION, count});
        call(18, {POTION, count});
    }
    EXPECT_EQ(COUNTITEM(POTION), 0);
    // With ten to a stack, 25 potions fill slots 0 and 1 and leave 5 in slot 2.
    call(17, {POTION, 25});
    EXPECT_EQ(COUNTITEM(POTION), 25);
    EXPECT_EQ(INVENTORY[0].NUM, 10);  // stacks of ten
    EXPECT_EQ(INVENTORY[2].NUM, 5);
    // Deleting works across stacks: 12 is more than any one slot holds, and 25 less 12 leaves 13.
    call(18, {POTION, 12});
    EXPECT_EQ(COUNTITEM(POTION), 13);
    // POTION has a stack size of its own, ten; SWORD answers with the game-wide size kept in GEN.
    EXPECT_EQ(call(547, {POTION}), 10);
    EXPECT_EQ(call(547, {SWORD}), GEN[genItemStackSize]);
    expect_silent();
    // STAFF + 1 is 5, one of three IDs outside the item range. The silence check above comes first
    // so that the reports below belong to these three calls alone.
    call(17, {STAFF + 1, 1});
    call(18, {-1, 1});
    call(547, {99});
    expect_reports({{"getitem: invalid item ID 5", 4},
                    {"deleteitem: invalid item ID -1", 4},
                    {"getitemstacksize: invalid item ID 99", 4}});
}

TEST_F(ItemCommands, InventorySlots) {
    put_stack(4, SWORD, 25);
    call(441, {4, POTION});  // 10 stay, 15 go elsewhere
    EXPECT_EQ(INVENTORY[4].ID, POTION);
    EXPECT_EQ(INVENTORY[4].NUM, 10);
    EXPECT_EQ(COUNTITEM(POTION), 25);
    EXPECT_EQ(call(440, {4}), POTION);
    EXPECT_EQ(call(442, {4}), 10);
    // Naming an item for an empty slot puts one of it there; -1 as the item empties the slot
    // again.
    call(441, {7, SWORD});
    EXPECT_EQ(call(442, {7}), 1);
    call(441, {7, -1});
    EXPECT_EQ(call(440, {7}), -1);
    EXPECT_EQ(call(442, {7}), 0);
    EXPECT_EQ(INVENTORY[7].USED, NO);
    // Sets the count outright: 10 becomes 3, and a count of 0 frees the slot.
    call(443, {4, 3});
    EXPECT_EQ(INVENTORY[4].NUM, 3);
    call(443, {4, 0});
    EXPECT_EQ(INVENTORY[4].USED, NO);
    call(443, {4, 0});  // already empty: silent
    expect_silent();
    // Slot 7 was emptied above, so there is no item whose count could be set.
    call(443, {7, 3});
    put_stack(9, POTION, 2);
    // 11 is one more than a potion stack holds. The command refuses it and does not clamp, so the
    // slot still has its 2 potions afterwards.
    call(443, {9, 11});
    call(441, {9, 99});
    expect_reports({{"set item count in slot: can't set count for empty slot 7", 4},
                    {"setitemcountinslot: invalid item count 11", 4},
                    {"setiteminslot: invalid item ID 99", 4}});
    EXPECT_EQ(INVENTORY[9].NUM, 2);
    EXPECT_EQ(INVENTORY[9].ID, POTION);
    EXPECT_EQ(INVENTORY[9].TEXT.empty(), false);  // its caption was rebuilt
    // Slot 600 is one past the last, since 599 is still answered below. The second argument is
    // there for the commands that take an item or a count, and each report must begin with its own
    // command's name.
    for (int32_t id : {440, 441, 442, 443, 491}) {
        EXPECT_EQ(call(id, {600, 1}), 0) << id;
        expect_reports({{name(id) + ": invalid item slot 600", 4}}, name(id));
    }
    // A game's inventory size may claim more slots than there are.
    GEN[genInventorySlots] = 5000;
    // GEN now claims 5000 slots, yet 700 is refused: the real number of slots limits the index,
    // not just the game's setting.
    EXPECT_EQ(call(440, {700}), 0);
    expect_reports({{"iteminslot: invalid item slot 700", 4}});
    // The last real slot is empty, which reads as -1 with no report; a bad slot reads as 0 and is
    // reported.
    EXPECT_EQ(call(440, {599}), -1);
    expect_silent();
    // A damaged game's stack size at the range's bottom: what the slot held
    // beyond it is given as the bag takes it, with no overflow on the way.
    GEN[genItemStackSize] = INT32_MIN;
    // Three less INT32_MIN would be 2147483651, which does not fit in 32 bits.
    put_stack(4, POTION, 3);
    call(441, {4, SWORD});
    EXPECT_EQ(INVENTORY[4].ID, SWORD);
}

TEST_F(ItemCommands, RandomBattlesAndTheDeathScript) {
    for (int n = 0; n < 50; n++) {
        // Zero lies outside the range of 40 to 159 checked below, so a value inside it must have
        // been set by this call. The roll is random, hence fifty rounds, with 169 on even and 63
        // on odd ones.
        GAM.RANDOM_BATTLE_COUNTDOWN = 0;
        call(n % 2 ? 63 : 169);
        EXPECT_GE(GAM.RANDOM_BATTLE_COUNTDOWN, 40);
        EXPECT_LE(GAM.RANDOM_BATTLE_COUNTDOWN, 159);
    }
    call(62);
    EXPECT_NE(READBIT(GEN, genSuspendBits, suspendRandomEnemies), 0);
    // Besides rolling the countdown, 63 clears the suspend bit that 62 and 168 set.
    call(63);
    EXPECT_EQ(READBIT(GEN, genSuspendBits, suspendRandomEnemies), 0);
    call(168);
    EXPECT_NE(READBIT(GEN, genSuspendBits, suspendRandomEnemies), 0);
    // A negative script number is stored as 0, so the word never holds a negative ID from this
    // call.
    call(74, {-7});
    EXPECT_EQ(GEN[genGameoverScript], 0);
    call(74, {12});
    EXPECT_EQ(GEN[genGameoverScript], 12);
}

TEST_F(ItemCommands, UsingATextBoxItemOpensTheBoxAtOnceOnlyWhenTheGameSaysSo) {
    // The box's record has to be written before open_game(), which loads the game from the
    // records.
    game_.record(Def::say, NOTE_BOX).byte(0, 'H').byte(1, 'i');
    open_game();
    GETITEM(NOTE, 1);
    EXPECT_EQ(call(490, {NOTE}), 1);
    EXPECT_EQ(GAM.WANT.BOX, NOTE_BOX);  // for the main loop after the step
    EXPECT_EQ(TXT.SHOWING, NO);
    // Cleared so that the second use can be told from the first: with the preference on, the box
    // opens within the call and no request is left here.
    GAM.WANT.BOX = 0;
    SETPREFBIT(prefImmediateShowTextBox, YES);
    EXPECT_EQ(call(490, {NOTE}), 1);
    EXPECT_EQ(GAM.WANT.BOX, 0);
    EXPECT_EQ(TXT.SHOWING, YES);
    EXPECT_EQ(TXT.ID, NOTE_BOX);
    CLEANUP_TEXT_BOX();
    // 491 takes a slot where 490 takes an item. The one NOTE was given to an empty bag, so it sits
    // in slot 0.
    EXPECT_EQ(call(491, {0}), 1);
    EXPECT_EQ(TXT.ID, NOTE_BOX);
    EXPECT_EQ(COUNTITEM(NOTE), 1);  // not consumable
    EXPECT_EQ(call(490, {POTION}), 0);  // does nothing outside battle
    EXPECT_EQ(call(491, {5}), 0);       // an empty slot
    expect_silent();
}

TEST_F(ItemCommands, CuresOutsideBattle) {
    // Attack 1 is made a cure by its bits, so the normal damage path raises HP where it would
    // lower it.
    qeltest::JoinedAttack(game_, 1).bit(qeltest::atkword::SET_A, qeltest::atkword::CURE_INSTEAD_OF_HARM);
    qeltest::with_aim_and_damage_data(game_);
    open_game();
    join(0, 0);
    // Lowered so the cure has room to show; it is set back to 10 before the second command for the
    // same reason.
    GAM.HERO[0].STAT.CUR.HP = 10;
    EXPECT_EQ(call(304, {1, 0, -1}), YES);
    EXPECT_GT(GAM.HERO[0].STAT.CUR.HP, 10);
    // Slot 2 is a valid party slot with nobody in it: the answer is 0 and nothing is reported,
    // unlike slot 41 below.
    EXPECT_EQ(call(304, {1, 2, 0}), 0);  // no hero there
    GAM.HERO[0].STAT.CUR.HP = 10;
    EXPECT_EQ(call(467, {2, 0, 0}), 1);
    EXPECT_GT(GAM.HERO[0].STAT.CUR.HP, 10);
    expect_silent();
    // Each call has one bad argument: the attack, the second argument's hero slot, then the
    // third's. In the third place -1 is accepted, as the calls above show, but -2 is not.
    call(304, {10, 0, -1});
    call(304, {1, 41, -1});
    call(304, {1, 0, -2});
    expect_reports({{"outsidebattlecure: invalid attack ID 10", 4},
                    {"outsidebattlecure: invalid hero party slot 41", 4},
                    {"outsidebattlecure: invalid hero party slot -2", 4}});
}

}  // namespace
