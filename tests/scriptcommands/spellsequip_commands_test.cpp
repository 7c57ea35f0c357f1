// The spell and equipment commands over a hero definition's spell lists and
// the party's own equipping: teaching, forgetting, the last level-up's
// spells, the default weapon and who may equip what.
#include <gtest/gtest.h>

#include "game/menustuf.h"
#include "partycommands_testing.h"

namespace {

using namespace cmdtest;

class SpellEquipCommands : public PartyCommandTest {
  protected:
    // Attack ids + 1 as the lists store them.
    static constexpr int32_t TAUGHT = 4, LATE = 6, FIRST = 8, SECOND = 9;
    void SetUp() override {
        PartyCommandTest::SetUp();
        const auto offer = [&](int list, int slot, int attack, int learned) {
            hero(0).word(heroword::spell(list, slot), attack).word(heroword::spell(list, slot) + 1, learned);
        };
        offer(0, 0, TAUGHT, 0);
        offer(1, 5, TAUGHT, 0);
        offer(0, 1, LATE, 6);
        offer(2, 0, FIRST, 2);
        offer(3, 3, SECOND, 2);
        open_game();
        join(0, 0);
    }
    static int32_t inventory_count(int32_t item) { return COUNTITEM(item); }
};

TEST_F(SpellEquipCommands, TeachingForgettingAndReading) {
    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(call(127, {0, LATE}), 0);
    EXPECT_EQ(h.SPELLS[0][1], 0);
    EXPECT_EQ(call(127, {0, TAUGHT}), YES);
    EXPECT_EQ(h.SPELLS[0][0], TAUGHT);
    EXPECT_EQ(h.SPELLS[1][5], TAUGHT);
    EXPECT_EQ(call(131, {0, TAUGHT}), 1);
    EXPECT_EQ(call(129, {0, 1, 5}), TAUGHT);
    struct Row {
        int32_t id;
        std::vector<int32_t> args;
        int32_t want;
    } reads[] = {{129, {0, 4, 0}, 0}, {129, {0, 0, 24}, 0}, {129, {0, -1, 0}, 0},
                 {131, {0, 0}, 0},    {131, {0, LATE}, 0},  {131, {99, TAUGHT}, 0}};
    for (const Row& r : reads) EXPECT_EQ(call(r.id, r.args), r.want) << r.id;
    EXPECT_EQ(call(128, {0, TAUGHT}), 1);
    EXPECT_EQ(h.SPELLS[0][0], 0);
    EXPECT_EQ(h.SPELLS[1][5], 0);
    EXPECT_EQ(call(128, {0, TAUGHT}), 0);
    call(130, {0, 2, 23, 77});
    call(130, {0, 2, 24, 5});
    call(130, {0, 2, 22, -1});
    EXPECT_EQ(h.SPELLS[2][23], 77);
    EXPECT_EQ(h.SPELLS[2][22], 0);
    expect_silent();
    call(129, {41, 0, 0});
    call(130, {-1, 0, 0, 1});
    expect_reports({{"readspell: invalid hero party slot 41", 4}, {"writespell: invalid hero party slot -1", 4}});
    EXPECT_EQ(call(127, {5, TAUGHT}), 0);  // an empty slot is only logged
    expect_silent();
}

TEST_F(SpellEquipCommands, TheLastLevelUpsSpells) {
    call(183, {0, 1, 0});
    EXPECT_EQ(call(186, {0, -1}), 2);
    EXPECT_EQ(call(186, {0, 0}), FIRST - 1);
    EXPECT_EQ(call(469, {0, 0}), FIRST);
    EXPECT_EQ(call(186, {0, 1}), SECOND - 1);
    EXPECT_EQ(call(469, {0, 2}), 0);
    // What level 1 can still learn: the slots it filled no longer count.
    EXPECT_EQ(call(132, {0, LATE, 6}), 1);
    EXPECT_EQ(call(132, {0, LATE, 5}), 0);
    EXPECT_EQ(call(132, {0, FIRST, 2}), 0);
    EXPECT_EQ(call(132, {0, 0, 0}), 0);
    // Forgotten and learned again for the level: marked again.
    call(128, {0, FIRST});
    call(445, {0, 0});
    EXPECT_EQ(call(186, {0, -1}), 1);
    EXPECT_EQ(call(469, {0, 0}), FIRST);
    expect_silent();
    call(132, {5, LATE, 6});
    call(186, {41, 0});
    call(445, {41, 0});
    expect_reports({{"can learn spell: fail on empty party slot 5", 4},
                    {"spellslearnt: invalid hero party slot 41", 4},
                    {"learnspellsforlevel: invalid hero party slot 41", 4}});
}

TEST_F(SpellEquipCommands, EquippingAndTheDefaultWeapon) {
    const HEROSTATE& h = GAM.HERO[0];
    ASSERT_EQ(h.EQUIP[0].ID, FIST);
    EXPECT_EQ(call(55, {0}), FIST);
    GETITEM(SWORD, 1);
    call(24, {0, 1, SWORD});
    EXPECT_EQ(h.EQUIP[0].ID, SWORD);
    EXPECT_EQ(h.WEP_PIC, 6);
    EXPECT_EQ(inventory_count(SWORD), 0);
    EXPECT_EQ(inventory_count(FIST), 0);  // the default weapon never enters the inventory
    EXPECT_EQ(call(91, {0, 0}), SWORD);   // slot 0 reads slot 1
    EXPECT_EQ(call(91, {0, 2}), -1);
    call(23, {0, 1});
    EXPECT_EQ(inventory_count(SWORD), 1);
    EXPECT_EQ(h.EQUIP[0].ID, FIST);
    call(23, {0, -3});  // clamped to the weapon slot: the default weapon adds nothing
    EXPECT_EQ(inventory_count(FIST), 0);
    EXPECT_EQ(h.EQUIP[0].ID, FIST);

    // A new default while wielding the old one: the new one is wielded, the
    // old one becomes an ordinary item.
    call(56, {0, STAFF});
    EXPECT_EQ(call(55, {0}), STAFF);
    EXPECT_EQ(h.EQUIP[0].ID, STAFF);
    EXPECT_EQ(inventory_count(FIST), 1);
    // While wielding another weapon, that one stays (the default it replaced
    // left no item behind).
    call(24, {0, 1, SWORD});
    call(56, {0, FIST});
    EXPECT_EQ(h.EQUIP[0].ID, SWORD);
    EXPECT_EQ(h.WEP_PIC, 6);
    EXPECT_EQ(inventory_count(SWORD), 0);
    EXPECT_EQ(inventory_count(STAFF), 0);

    EXPECT_EQ(call(60, {0, SWORD}), 1);
    EXPECT_EQ(call(60, {0, STAFF}), 0);  // not for this hero
    EXPECT_EQ(call(60, {0, POTION}), 0);
    EXPECT_EQ(call(60, {3, SWORD}), 0);  // an empty slot
    expect_silent();
    call(60, {0, 99});
    call(24, {0, 1, -1});
    call(56, {41, SWORD});
    call(91, {41, 1});
    call(23, {-1, 1});
    expect_reports({{"equipwhere: invalid item ID 99", 4},
                    {"forceequip: invalid item ID -1", 4},
                    {"setdefaultweapon: invalid hero party slot 41", 4},
                    {"checkequipment: invalid hero party slot 41", 4},
                    {"unequip: invalid hero party slot -1", 4}});
}

}  // namespace
