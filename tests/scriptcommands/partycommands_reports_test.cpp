// The bad-argument rows of the party, hero, NPC and item commands that the
// families' own tests do not reach on their way: each reports its row's text
// at its level, answers 0 and changes nothing of the hero in slot 0.
#include <gtest/gtest.h>

#include "partycommands_testing.h"

namespace {

using namespace cmdtest;

class PartyCommandReports : public PartyCommandTest {};

TEST_F(PartyCommandReports, EachBadArgumentGetsItsRowsText) {
    join(0, 0);
    const HEROSTATE before = GAM.HERO[0];
    const struct Row {
        int32_t id;
        std::vector<int32_t> args;
        std::string text;
        int32_t level;
    } rows[] = {
        {83, {0, 12, 1, 2}, "setherostat: invalid stat ID 12", 5},
        {24, {41, 1, SWORD}, "forceequip: invalid hero party slot 41", 4},
        {55, {41}, "getdefaultweapon: invalid hero party slot 41", 4},
        {56, {0, 99}, "setdefaultweapon: invalid item ID 99", 4},
        {60, {41, SWORD}, "equipwhere: invalid hero party slot 41", 4},
        {535, {41, 0, 1}, "setherohandy: invalid hero party slot 41", 4},
        {536, {0, 5}, "herohandx: invalid attack frame 5", 5},
        {539, {0, 2}, "defaultherohandy: invalid attack frame 2", 5},
        {497, {3, 0, 10}, "setherobaseelemental: Party hero slot 3 is empty", 5},
        {499, {41, 0}, "heroelemental: invalid hero party slot 41", 5},
        {288, {41, 0, 1}, "setlevelmp: invalid hero party slot 41", 4},
        {287, {-1, 0}, "getlevelmp: invalid hero party slot -1", 4},
        {490, {-1}, "useitem: invalid item ID -1", 4},
        {441, {-1, SWORD}, "setiteminslot: invalid item slot -1", 4},
        {669, {0, 7, 0, 0}, "pathherotonpc: invalid npc reference; no NPCs of ID 7 exist", 5},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(call(r.id, r.args), 0) << r.text;
        expect_reports({{r.text, r.level}}, r.text);
    }
    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(h.STAT.BASE.HP, before.STAT.BASE.HP);
    EXPECT_EQ(h.EQUIP[0].ID, before.EQUIP[0].ID);
    EXPECT_EQ(h.DEF_WEP, before.DEF_WEP);
    EXPECT_EQ(h.HAND_POS_OVERRIDDEN, NO);
    EXPECT_EQ(h.ELEMENTALS[0], before.ELEMENTALS[0]);
    EXPECT_EQ(GAM.WANT.BOX, 0);
}

}  // namespace
