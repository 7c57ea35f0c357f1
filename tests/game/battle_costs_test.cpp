// Attack costs in battle and on the spells screen's side, and stealing:
// focus, mute, level MP, items, HP and money, the theft chances and the
// captions and sounds of each outcome.
#include <gtest/gtest.h>

#include <climits>

#include "battle_attack_testing.h"
#include "gamedata/textboxes.h"

namespace battletest {
namespace {

constexpr int POTION = 1, ETHER = 2;

class Costs : public AttackTest {
  protected:
    Records& battle() {
        FixtureGame g = slot_game();
        g.record(FixtureGame::Def::itm, POTION).chars(0, "Potion");
        g.record(FixtureGame::Def::itm, ETHER).chars(0, "Ether");
        g.gen[genStealSuccessSound] = 8;
        g.gen[genStealFailSound] = 9;
        g.gen[genStealNoItemSound] = 10;
        open_slot_game(g);
        GEN[genDamageDisplayTicks] = 12;
        Records& r = slot_battle();
        r.bslot[0].STAT.CUR.MP = r.bslot[0].STAT.MAX.MP = 20;
        r.bslot[4].STAT.CUR.MP = r.bslot[4].STAT.MAX.MP = 20;
        return r;
    }
};

TEST(FocusCost, TheCostAfterFocus) {
    struct Case {
        int32_t cost, focus, want;
    };
    const Case cases[] = {{10, 25, 8}, {10, 0, 10}, {10, -30, 10}, {10, 100, 0}, {10, 200, -10}, {7, 50, 4}, {0, 50, 0}};
    for (const Case& c : cases) EXPECT_EQ(FOCUSCOST(c.cost, c.focus), c.want) << c.cost << " at focus " << c.focus;
}

// Who may pay in battle: mute, MP after focus, a level-MP pool and the
// item costs (heroes only); HP and money are never checked.
TEST_F(Costs, WhoMayPayInBattle) {
    Records& r = battle();
    GETITEM(POTION, 1);
    struct Case {
        const char* what;
        int32_t slot;
        int32_t mp, focus;
        bool muted, mutable_;
        int32_t spclass, pool_charges;
        int32_t items_needed;
        bool want;
    };
    const Case cases[] = {
        {"MP enough", 0, 10, 0, false, false, 0, 1, 0, true},
        {"MP short", 0, 9, 0, false, false, 0, 1, 0, false},
        {"MP short but focused", 0, 8, 25, false, false, 0, 1, 0, true},
        {"focus 200 pays from nothing", 0, 0, 200, false, false, 0, 1, 0, true},
        {"a negative MP counts as none", 0, -5, 100, false, false, 0, 1, 0, true},
        {"muted, a mutable attack", 0, 20, 0, true, true, 0, 1, 0, false},
        {"muted, an attack that ignores mute", 0, 20, 0, true, false, 0, 1, 0, true},
        {"a level-MP list with its pool empty", 0, 20, 0, false, false, 1, 0, 0, false},
        {"a level-MP list with a charge", 0, 20, 0, false, false, 1, 1, 0, true},
        {"a hero without the items", 0, 20, 0, false, false, 0, 1, 2, false},
        {"a hero with the items", 0, 20, 0, false, false, 0, 1, 1, true},
        {"an enemy without the items", 4, 20, 0, false, false, 0, 1, 2, true},
        {"an enemy's level-MP list is no matter", 4, 20, 0, false, false, 1, 0, 0, true},
        {"an enemy short of MP", 4, 9, 0, false, false, 0, 1, 0, false},
    };
    for (const Case& c : cases) {
        BATTLESPRITE& a = r.bslot[c.slot];
        a.STAT.CUR.MP = c.mp;
        a.STAT.CUR.FOCUS = c.focus;
        a.STAT.MAX.MUTE = 10;
        a.STAT.CUR.MUTE = c.muted ? 3 : 10;
        GAM.HERO[0].LEVELMP[2] = c.pool_charges;
        ATTACKDATA atk;
        atk.MP_COST = 10;
        atk.MUTABLE = c.mutable_ ? YES : NO;
        if (c.items_needed) atk.ITEM[1] = {POTION + 1, c.items_needed};
        EXPECT_EQ(ATKALLOWED(atk, c.slot, c.spclass, 2, r.bslot), c.want) << c.what;
    }
}

// What SUBTRACT_ATTACK_COSTS takes from a battle slot, and the harm text it shows.
TEST_F(Costs, WhatABattleSlotPays) {
    struct Case {
        const char* what;
        int32_t slot;
        int32_t mp_cost, focus, hp_cost, money_cost, gold;
        int32_t want_mp, want_hp, want_gold;
        const char* text;
    };
    const Case cases[] = {
        {"MP", 0, 7, 0, 0, 0, 100, 13, 100, 100, ""},
        {"MP never below 0", 0, 30, 0, 0, 0, 100, 0, 100, 100, ""},
        {"focus 200: MP rises", 0, 10, 200, 0, 0, 100, 30, 100, 100, ""},
        {"a negative MP cost gives nothing in battle", 0, -10, 0, 0, 0, 100, 20, 100, 100, ""},
        {"HP", 0, 0, 0, 7, 0, 100, 20, 93, 100, "7"},
        {"HP never below 0", 4, 0, 0, 150, 0, 100, 20, 0, 100, "150"},
        {"money", 0, 0, 0, 0, 50, 100, 20, 100, 50, "50$"},
        {"money given", 0, 0, 0, 0, -50, 100, 20, 100, 150, "50$+"},
        {"money short", 0, 0, 0, 0, 50, 10, 20, 100, 0, "50$"},
        // Mended: the purse once wrapped near the 32-bit limits.
        {"the most money given to a full purse", 0, 0, 0, 0, INT32_MIN, 1999999999, 20, 100, 2000000000,
         "2147483648$+"},
        {"the most money taken from a full purse", 0, 0, 0, 0, INT32_MAX, INT32_MAX, 20, 100, 0, "2147483647$"},
        {"an enemy's money cost is the party's", 4, 0, 0, 0, 30, 100, 20, 100, 70, "30$"},
    };
    Records& r = battle();
    for (const Case& c : cases) {
        BATTLESPRITE& a = r.bslot[c.slot];
        a.STAT.CUR.MP = 20;
        a.STAT.CUR.HP = a.STAT.MAX.HP = 100;
        a.STAT.CUR.FOCUS = c.focus;
        a.HARM = {};
        GOLD = c.gold;
        ATTACKDATA atk;
        atk.MP_COST = c.mp_cost;
        atk.HP_COST = c.hp_cost;
        atk.MONEY_COST = c.money_cost;
        SUBTRACT_ATTACK_COSTS(atk, c.slot, r.bat, r.bslot);
        EXPECT_EQ(a.STAT.CUR.MP, c.want_mp) << c.what;
        EXPECT_EQ(a.STAT.CUR.HP, c.want_hp) << c.what;
        EXPECT_EQ(GOLD, c.want_gold) << c.what;
        EXPECT_EQ(a.HARM.TEXT, c.text) << c.what;
        if (*c.text) {
            EXPECT_EQ(a.HARM.TICKS, 12) << c.what;
            EXPECT_EQ(a.HARM.POS, XYPAIR(a.X() + a.W() / 2, a.Y() + a.H() / 2)) << c.what;
        }
    }
    GOLD = 0;
}

TEST_F(Costs, ItemsAndLevelMp) {
    Records& r = battle();
    ATTACKDATA atk;
    atk.ITEM[0] = {POTION + 1, 2};
    atk.ITEM[2] = {ETHER + 1, -3};
    // An enemy may use it without the items; its use still takes those the party has.
    GETITEM(POTION, 1);
    EXPECT_TRUE(ATKALLOWED(atk, 4, 0, 0, r.bslot));
    SUBTRACT_ATTACK_COSTS(atk, 4, r.bat, r.bslot);
    EXPECT_EQ(COUNTITEM(POTION), 0);
    EXPECT_EQ(COUNTITEM(ETHER), 3) << "a negative number gives items";
    GETITEM(POTION, 5);
    SUBTRACT_ATTACK_COSTS(atk, 0, r.bat, r.bslot);
    EXPECT_EQ(COUNTITEM(POTION), 3);
    EXPECT_EQ(COUNTITEM(ETHER), 6);
    // The chosen level-MP charge is taken once.
    GAM.HERO[0].LEVELMP[3] = 4;
    r.bslot[0].CONSUME_LMP = 3;
    ATTACKDATA plain;
    SUBTRACT_ATTACK_COSTS(plain, 0, r.bat, r.bslot);
    SUBTRACT_ATTACK_COSTS(plain, 0, r.bat, r.bslot);
    EXPECT_EQ(GAM.HERO[0].LEVELMP[3], 3);
    EXPECT_EQ(r.bslot[0].CONSUME_LMP, -1);
    // An enemy has no pools to charge.
    r.bslot[4].CONSUME_LMP = 3;
    SUBTRACT_ATTACK_COSTS(plain, 4, r.bat, r.bslot);
    EXPECT_EQ(GAM.HERO[0].LEVELMP[3], 3);
}

// The party's forms, for the spells screen: only MP and level MP.
TEST_F(Costs, APartyHeroOutsideBattle) {
    battle();
    struct Case {
        const char* what;
        int32_t hp, mp, maxmp, focus, charges;
        int32_t mp_cost, spclass;
        bool allowed;
        int32_t mp_after, charges_after;
    };
    const Case cases[] = {
        {"MP enough", 10, 10, 30, 0, 0, 10, 0, true, 0, 0},
        {"MP short", 10, 9, 30, 0, 0, 10, 0, false, 0, 0},
        {"MP short but focused", 10, 8, 30, 25, 0, 10, 0, true, 0, 0},
        {"a negative cost restores up to the maximum", 10, 25, 30, 0, 0, -10, 0, true, 30, 0},
        {"a negative cost above the maximum keeps the MP", 10, 40, 30, 0, 0, -10, 0, true, 40, 0},
        {"a level-MP list with a charge", 10, 0, 30, 0, 2, 10, 1, true, 0, 1},
        {"a level-MP list with its pool empty", 10, 50, 30, 0, 0, 10, 1, false, 0, 0},
        {"another list checks neither", 10, 0, 30, 0, 0, 10, 2, true, 0, 0},
        {"a hero at HP 0 casts nothing", 0, 50, 50, 0, 5, 0, 0, false, 0, 0},
        {"a hero at HP 0 casts nothing from a level-MP list", 0, 50, 50, 0, 5, 0, 1, false, 0, 0},
        // Only an empty pool refuses; a count a save or a script left below
        // it stops at the range's end.
        {"a level-MP pool at the range's end", 10, 0, 30, 0, INT32_MIN, 10, 1, true, 0, INT32_MIN},
    };
    for (const Case& c : cases) {
        HEROSTATE& h = GAM.HERO[1];
        h = HEROSTATE{};
        h.STAT.CUR.HP = c.hp;
        h.STAT.CUR.MP = c.mp;
        h.STAT.MAX.MP = c.maxmp;
        h.STAT.CUR.FOCUS = c.focus;
        h.LEVELMP[5] = c.charges;
        ATTACKDATA atk;
        atk.MP_COST = c.mp_cost;
        EXPECT_EQ(ATKALLOWED(atk, 1, c.spclass, 5), c.allowed) << c.what;
        if (!c.allowed) continue;
        SUBTRACT_ATTACK_COSTS(atk, 1, c.spclass, 5);
        EXPECT_EQ(h.STAT.CUR.MP, c.mp_after) << c.what;
        EXPECT_EQ(h.LEVELMP[5], c.charges_after) << c.what;
    }
    ATTACKDATA free;
    EXPECT_FALSE(ATKALLOWED(free, 4, 0, 0)) << "no party slot";
    EXPECT_FALSE(ATKALLOWED(free, 1, 1, 8)) << "no such pool";
}

TEST_F(Costs, Theft) {
    Records& r = battle();
    ATTACKDATA steal;
    steal.CAN_STEAL_ITEM = YES;
    ENEMYSTEALDEF& s = r.bslot[4].ENEMY.STEAL;
    s = {};
    s.ITEM = POTION;
    s.ITEM_RATE = 100;
    s.RARE_ITEM = ETHER;
    s.THIEVABILITY = 0;
    // Whether it stole, and the sound it played (-1 none).
    auto attempt = [&](int32_t who, int32_t targ, const ATTACKDATA& atk) {
        sounds().clear();
        r.bat.CAPTION = "";
        r.bat.CAPTION_TIME = 0;
        const bool stolen = TRYTHEFT(r.bat, who, targ, atk, r.bslot);
        return std::make_pair(stolen, sounds().empty() ? -1 : sounds().back().num);
    };
    // Rate 100 and one theft only: the potion, then nothing more.
    EXPECT_EQ(attempt(0, 4, steal), std::make_pair(true, 7));
    EXPECT_EQ(r.bat.CAPTION, "Stole Potion");
    EXPECT_EQ(r.bat.CAPTION_TIME, 40);
    EXPECT_EQ(COUNTITEM(POTION), 1);
    EXPECT_EQ(s.THIEVABILITY, -1);
    EXPECT_EQ(attempt(0, 4, steal), std::make_pair(false, 9));
    EXPECT_EQ(r.bat.CAPTION, "Has Nothing");
    EXPECT_EQ(r.bat.CAPTION_TIME, 40);
    EXPECT_EQ(COUNTITEM(POTION), 1);
    // Unlimited thefts stay unlimited.
    s.THIEVABILITY = 1;
    EXPECT_EQ(attempt(0, 4, steal), std::make_pair(true, 7));
    EXPECT_EQ(s.THIEVABILITY, 1);
    EXPECT_EQ(COUNTITEM(POTION), 2);
    // Both chances 0: nothing to steal, whatever the enemy allows.
    s.ITEM_RATE = 0;
    s.RARE_ITEM_RATE = 0;
    EXPECT_EQ(attempt(0, 4, steal), std::make_pair(false, 9));
    EXPECT_EQ(r.bat.CAPTION, "Has Nothing");
    // The rare item on the second roll; a failed roll.
    s.RARE_ITEM_RATE = 100;
    EXPECT_EQ(attempt(0, 4, steal), std::make_pair(true, 7));
    EXPECT_EQ(r.bat.CAPTION, "Stole Ether");
    EXPECT_EQ(COUNTITEM(ETHER), 1);
    s.ITEM_RATE = 1;
    s.RARE_ITEM_RATE = 1;
    int failed = 0;
    for (int seed = 1; seed <= 20; seed++) {
        RESEED_PRNG(seed);
        if (attempt(0, 4, steal) == std::make_pair(false, 8)) {
            failed++;
            EXPECT_EQ(r.bat.CAPTION, "Cannot Steal");
            EXPECT_EQ(r.bat.CAPTION_TIME, 40);
        }
    }
    EXPECT_GE(failed, 15) << "two rolls of 1 in 100 mostly fail";
    // Only a hero's stealing attack on an enemy tries at all.
    ATTACKDATA plain;
    s.ITEM_RATE = 100;
    EXPECT_EQ(attempt(0, 4, plain), std::make_pair(false, -1));
    EXPECT_EQ(attempt(4, 5, steal), std::make_pair(false, -1));
    EXPECT_EQ(attempt(4, 0, steal), std::make_pair(false, -1));
    EXPECT_EQ(r.bat.CAPTION, "");
}

TEST_F(Costs, TheTwoTheftRolls) {
    battle();
    struct Case {
        int32_t itemp, rareitemp, want;
    };
    // Item 3, rare item 6: the result is the id + 1.
    const Case cases[] = {{100, 0, 4}, {100, 100, 4}, {0, 100, 7}, {0, 0, 0}, {-5, -5, 0}};
    for (const Case& c : cases) EXPECT_EQ(CHECKTHEFTCHANCE(3, c.itemp, 6, c.rareitemp), c.want) << c.itemp << " " << c.rareitemp;
    // A damaged record's negative item is never stolen nor put into the inventory.
    for (const Case& c : {Case{100, 0, 0}, Case{0, 100, 0}}) {
        EXPECT_EQ(CHECKTHEFTCHANCE(-1, c.itemp, -7, c.rareitemp), c.want) << c.itemp << " " << c.rareitemp;
    }
    for (int32_t i = 0; i <= LAST_INV_SLOT(); i++) EXPECT_FALSE(INVENTORY[i].USED != NO && INVENTORY[i].ID < 0) << i;
}

}  // namespace
}  // namespace battletest
