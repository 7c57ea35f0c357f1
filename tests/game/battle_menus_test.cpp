// The hero's battle menus: the menu built from the hero definition's
// "battle_menus" node, which entries are disabled, one tick of the hero menu,
// the spell menu and the item menu by keys and mouse, and which inventory
// slots are usable. Battles are loaded from the slot fixture; the sounds are
// recorded at the audio front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "battle_attack_testing.h"
#include "foundation/array.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general_reld.h"
#include "gamedata/items.h"
#include "game/moresubs.h"
#include "ui/menus.h"
#include "support/input_script.h"

namespace battletest {
namespace {

using qeltest::ReloadNode;
using Def = FixtureGame::Def;

constexpr int ACCEPT = 21, CANCEL = 22, CURSOR = 23;  // menu sounds + 1
constexpr int32_t PREF_NO_ESC_CHANGES_ATTACK = 48;
constexpr int32_t SC_HOME = 71, SC_END = 79, SC_PAGE_UP = 73, SC_PAGE_DOWN = 81;
constexpr int SLASH = 1, BOLT = 3, FIRE = 4, DEAR = 5;  // attacks
constexpr int CHECK_COSTS_AS_WEAPON = 6, CHECK_COSTS_AS_ITEM = 16;  // bits of set B

ReloadNode menu(ReloadNode kind) {
    return ReloadNode("menu").add(ReloadNode("kind").add(std::move(kind)));
}

// A "list" node of the hero's spell lists: type 1 level MP, 2 random.
ReloadNode spell_list(int list, const std::string& name, int type = 0) {
    ReloadNode l("list");
    l.integer(list);
    l.add(ReloadNode("name").text(name));
    if (type == 1) l.add(ReloadNode("use_lmp"));
    if (type == 2) l.add(ReloadNode("random"));
    return l;
}

class BattleMenus : public AttackTest {
  protected:
    void TearDown() override {
        SETPREFBIT(PREF_NO_ESC_CHANGES_ATTACK, NO);
        BattleTest::TearDown();
    }
    // Hero 0's definition holds battle_menus (when given) and four spell
    // lists: 0 "Magic" (MP), 1 "Skills" (level MP), 2 "Luck" (random),
    // 3 "Odd" (MP). Attacks: 1 "Slash", 3 "Bolt",
    // 4 "Fire" (MP 5), 5 "Dear" (MP 50, weapon costs checked); item 0 the
    // weapon (no attack), 1 "Potion" (attack 4 in battle, used up), 2 "Rock"
    // (attack 1, kept), 3 "Junk" (no attack), 4 "Elixir" (attack 5, item
    // costs checked).
    Records& battle(std::optional<ReloadNode> battle_menus, bool hide_empty = false, bool mouse = false,
                    int inventory_slots = 0) {
        FixtureGame g = slot_game();
        ReloadNode hero("hero");
        hero.integer(0);
        hero.add(ReloadNode("name").text("Ava"));
        if (battle_menus) hero.add(*battle_menus);
        hero.add(ReloadNode("spell_lists")
                     .add(spell_list(0, "Magic"))
                     .add(spell_list(1, "Skills", 1))
                     .add(spell_list(2, "Luck", 2))
                     .add(spell_list(3, "Odd")));
        if (hide_empty) hero.add(ReloadNode("hide_empty_lists"));
        g.heroes_reld = ReloadNode("heroes").add(hero);
        JoinedAttack(g, SLASH).name("Slash");
        JoinedAttack(g, BOLT).name("Bolt");
        JoinedAttack(g, FIRE).name("Fire").word(atkword::MP_COST, 5);
        JoinedAttack(g, DEAR)
            .name("Dear")
            .word(atkword::MP_COST, 50)
            .bit(atkword::SET_B, CHECK_COSTS_AS_WEAPON)
            .bit(atkword::SET_B, CHECK_COSTS_AS_ITEM);
        g.record(Def::itm, 0).word(48, weapon_attack);
        g.record(Def::itm, 1).chars(0, "Potion").word(47, FIRE + 1).word(73, 1);
        g.record(Def::itm, 2).chars(0, "Rock").word(47, SLASH + 1);
        g.record(Def::itm, 3).chars(0, "Junk");
        g.record(Def::itm, 4).chars(0, "Elixir").word(47, DEAR + 1);
        g.gen[genAcceptSound] = ACCEPT;
        g.gen[genCancelSound] = CANCEL;
        g.gen[genCursorSound] = CURSOR;
        g.gen[genInventorySlots] = static_cast<int16_t>(inventory_slots);
        if (mouse)
            g.general_reld =
                ReloadNode("general_data").add(ReloadNode("mouse").add(ReloadNode("mouse_battles").integer(1)));
        open_slot_game(g);
        GETSTATNAMES(STATNAMES);
        GAM.HERO[0].STAT.CUR.MP = GAM.HERO[0].STAT.MAX.MP = 20;
        Records& r = slot_battle();
        r.bat.HERO_TURN = 0;
        r.bat.MENU_MODE = BATMENUHERO;
        sounds().clear();
        return r;
    }
    int weapon_attack = 0;  // word 48 of the weapon: attack + 1
    // One tick of input, then the handler of the menu mode as the loop calls it.
    void tick(Records& r, qeltest::TickInput in = {}) {
        // The screen of the tick before refreshed the hero's menu.
        UPDATE_BATTLE_MENU(r.bat, r.bslot);
        m.input.play(in);
        if (r.bat.MENU_MODE == BATMENUITEM)
            ITEMMENU(r.bat, r.bslot);
        else if (r.bat.MENU_MODE == BATMENUSPELL)
            SPELLMENU(r.bat, r.st, r.bslot);
        else
            HEROMENU(r.bat, r.bslot, r.st);
    }
    void press(Records& r, int key) { tick(r, qeltest::pressing({key})); }
    static std::vector<int> heard() {
        std::vector<int> out;
        for (const Sound& s : sounds()) out.push_back(s.num + 1);
        sounds().clear();
        return out;
    }
    std::vector<std::string> debug_lines() {
        std::vector<std::string> out;
        for (const qeltest::ChannelReport& rep : take_reports())
            if (rep.channel == "DEBUG") out.push_back(rep.msg);
        return out;
    }
    static std::vector<std::string> captions(const MENUDEF& menu) {
        std::vector<std::string> out;
        for (const MENUDEFITEM* mi : menu.ITEMS) out.push_back(mi->CAPTION);
        return out;
    }
};

TEST_F(BattleMenus, TheMenuIsBuiltFromTheHeroNode) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("weapon")));
    nodes.add(menu(ReloadNode("attack").integer(BOLT))
                  .add(ReloadNode("caption").text("Zap!"))
                  .add(ReloadNode("color").integer(5))
                  .add(ReloadNode("enable_tag1").integer(7))
                  .add(ReloadNode("enable_tag2").integer(-8))
                  .add(ReloadNode("hide_disabled").integer(1)));
    nodes.add(menu(ReloadNode("spells").integer(0)).add(ReloadNode("caption").text("")));
    nodes.add(ReloadNode("foo"));
    nodes.add(menu(ReloadNode("bar")));
    nodes.add(menu(ReloadNode("spells").integer(7)));
    nodes.add(menu(ReloadNode("items")).add(ReloadNode("hide_disabled").integer(0)));
    Records& r = battle(nodes);
    const MENUDEF& m0 = r.bslot[0].BATMENU;
    struct Want {
        std::string caption;
        int32_t t, sub_t, col, tag1, tag2, hide;
    };
    // The weapon's word 48 is 0: attack 0, whose name is "".
    const Want want[] = {
        {"", 5, 0, 0, 0, 0, NO},
        {"Zap!", 5, BOLT, 5, 7, -8, YES},
        {"Magic", 6, 0, 0, 0, 0, NO},
        {"Item", 7, 0, 0, 0, 0, NO},
    };
    ASSERT_EQ(m0.ITEMS.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); i++) {
        const MENUDEFITEM& mi = *m0.ITEMS[i];
        EXPECT_EQ(mi.CAPTION, want[i].caption) << i;
        EXPECT_EQ(mi.T, want[i].t) << i;
        EXPECT_EQ(mi.SUB_T, want[i].sub_t) << i;
        EXPECT_EQ(mi.BASE.COL, want[i].col) << i;
        EXPECT_EQ(mi.TAG1, want[i].tag1) << i;
        EXPECT_EQ(mi.TAG2, want[i].tag2) << i;
        EXPECT_EQ(mi.HIDE_IF_DISABLED, want[i].hide) << i;
    }
    EXPECT_EQ(m0.OFFSET.X, 152);
    EXPECT_EQ(m0.OFFSET.Y, -95);
    EXPECT_EQ(m0.ANCHORHORIZ, 2);
    EXPECT_EQ(m0.ANCHORVERT, 0);
    EXPECT_EQ(m0.TEXTALIGN, 0);
    EXPECT_EQ(m0.BORDERSIZE, -5);
    EXPECT_EQ(m0.ITEMSPACING, -2);
    EXPECT_EQ(m0.HIGHLIGHT_SELECTION, YES);
    EXPECT_EQ(m0.MIN_CHARS, 10);
    EXPECT_EQ(m0.MAXROWS, 23);
    const std::vector<std::string> lines = debug_lines();
    for (const char* line : {"in populate_battle_menu_menudef: unexpected node hero_node:/battle_menus/foo",
                                    "Unknown battle menu item kind", "populate_battle_menu_menudef: bad spell list 7"})
        EXPECT_EQ(std::count(lines.begin(), lines.end(), line), 1) << line;
}

TEST_F(BattleMenus, AWeaponsAttackAndTheListsLeftOut) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("weapon")));
    nodes.add(menu(ReloadNode("spells").integer(0)));
    nodes.add(menu(ReloadNode("spells").integer(1)));
    struct Case {
        const char* what;
        bool hide_empty;
        int weapon_attack;  // word 48 of the weapon
        std::vector<std::string> want;
    };
    const Case cases[] = {
        {"empty lists shown", false, BOLT + 1, {"Bolt", "Magic", "Skills"}},
        {"empty lists hidden, list 0 holds Fire", true, 0, {"", "Magic"}},
    };
    for (const Case& c : cases) {
        weapon_attack = c.weapon_attack;
        Records& r = battle(nodes, c.hide_empty);
        GAM.HERO[0].SPELLS[0][4] = FIRE + 1;
        POPULATE_BATTLE_MENU_MENUDEF(0, r.bslot[0].BATMENU, r.st[0]);
        EXPECT_EQ(captions(r.bslot[0].BATMENU), c.want) << c.what;
    }
}

TEST_F(BattleMenus, AHeroWithoutTheNodeGetsAnEmptyMenu) {
    Records& r = battle(std::nullopt);
    EXPECT_TRUE(r.bslot[0].BATMENU.ITEMS.empty());
    // Its turn: nothing to pick, nothing breaks.
    press(r, scEnter);
    EXPECT_EQ(r.bslot[0].ATTACK, 0);
    EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
}

TEST_F(BattleMenus, DisabledEntries) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("attack").integer(BOLT)).add(ReloadNode("enable_tag1").integer(7)));
    nodes.add(menu(ReloadNode("attack").integer(DEAR)));
    nodes.add(menu(ReloadNode("attack").integer(FIRE)));
    Records& r = battle(nodes);
    MENUDEF& menu0 = r.bslot[0].BATMENU;
    UPDATE_BATTLE_MENU(r.bat, r.bslot);
    // Tag 7 is off; Dear's 50 MP is more than Ava has; Fire is costed only when cast.
    EXPECT_EQ(menu0.ITEMS[0]->BASE.DISABLED, YES);
    EXPECT_EQ(menu0.ITEMS[1]->BASE.DISABLED, YES);
    EXPECT_EQ(menu0.ITEMS[2]->BASE.DISABLED, NO);
    SETTAG(7, YES);
    r.bslot[0].STAT.CUR.MP = 50;
    UPDATE_BATTLE_MENU(r.bat, r.bslot);
    EXPECT_EQ(menu0.ITEMS[0]->BASE.DISABLED, NO);
    EXPECT_EQ(menu0.ITEMS[1]->BASE.DISABLED, NO);
    // Choosing a disabled entry: the accept sound and nothing else.
    SETTAG(7, NO);
    UPDATE_BATTLE_MENU(r.bat, r.bslot);
    press(r, scEnter);
    EXPECT_EQ(heard(), std::vector<int>{ACCEPT});
    EXPECT_EQ(r.bslot[0].ATTACK, 0);
    EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
    // An enabled one starts targeting.
    press(r, scDown);
    press(r, scEnter);
    EXPECT_EQ(r.bslot[0].ATTACK, DEAR + 1);
    EXPECT_EQ(r.bat.TARG.MODE, TARGSETUP);
}

TEST_F(BattleMenus, TheHeroMenuPassesClosesAndOpens) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("spells").integer(0)));
    nodes.add(menu(ReloadNode("items")));
    {
        // A stunned hero's turn passes at once.
        Records& r = battle(nodes);
        r.bslot[0].STAT.CUR.STUN = 500;
        press(r, scEnter);
        EXPECT_EQ(r.bat.HERO_TURN, -1);
        EXPECT_EQ(r.bat.NEXT_HERO, 0);
        EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO);
        EXPECT_TRUE(heard().empty());
    }
    struct Case {
        const char* what;
        int32_t mode;
        bool bit48;
        int32_t reverse;
    };
    const Case cases[] = {
        {"active time", turnACTIVE, false, NO},
        {"turn-based: back to the previous hero", turnTURN, false, YES},
        {"turn-based with bit 48: nothing goes back", turnTURN, true, NO},
    };
    for (const Case& c : cases) {
        Records& r = battle(nodes);
        r.bat.TURN.MODE = c.mode;
        SETPREFBIT(PREF_NO_ESC_CHANGES_ATTACK, c.bit48 ? YES : NO);
        press(r, scEsc);
        EXPECT_EQ(r.bat.HERO_TURN, -1) << c.what;
        EXPECT_EQ(r.bat.NEXT_HERO, 0) << c.what;
        EXPECT_EQ(r.bat.TURN.REVERSE, c.reverse) << c.what;
        EXPECT_EQ(heard(), std::vector<int>{CANCEL}) << c.what;
    }
    // Only a new press of cancel sounds: a key-repeat closes silently.
    Records& r = battle(nodes);
    for (int t = 0; t < 30 && r.bat.HERO_TURN >= 0; t++) {
        qeltest::TickInput held;
        held.hold = {scEsc};
        tick(r, held);
    }
    EXPECT_EQ(r.bat.HERO_TURN, -1);
    EXPECT_TRUE(heard().empty());
    // The spell list opens the spell menu, the items the item menu with slot 0's description.
    Records& s = battle(nodes);
    GAM.HERO[0].SPELLS[0][0] = FIRE + 1;
    press(s, scEnter);
    EXPECT_EQ(s.bat.MENU_MODE, BATMENUSPELL);
    EXPECT_EQ(s.bat.LISTSLOT, 0);
    EXPECT_EQ(s.bat.SPELL[0].NAME, "Fire      ");
    Records& i = battle(nodes);
    GETITEM(1, 2);
    press(i, scDown);
    press(i, scEnter);
    EXPECT_EQ(i.bat.MENU_MODE, BATMENUITEM);
    EXPECT_EQ(i.bat.ITEM.PT, 0);
    EXPECT_EQ(READBIT(i.bat.IUSE, 0, 0), 1);
}

// The spell menu's 24 cells in rows of 3 and the cancel entry 24.
TEST_F(BattleMenus, TheSpellCursor) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("spells").integer(0)));
    Records& r = battle(nodes);
    GAM.HERO[0].SPELLS[0][0] = FIRE + 1;
    press(r, scEnter);
    ASSERT_EQ(r.bat.MENU_MODE, BATMENUSPELL);
    struct Case {
        int32_t from;
        int key;
        int32_t to;
        bool cursor_sound;
    };
    const Case cases[] = {
        {1, scUp, 24, true},       {0, scUp, 24, true},      {7, scUp, 4, true},       {24, scDown, 0, true},
        {22, scDown, 24, true},    {4, scDown, 7, true},     {23, scRight, 24, true},  {5, scRight, 6, true},
        {0, scLeft, 0, false},     {6, scLeft, 5, true},     {4, SC_PAGE_DOWN, 22, true}, {17, SC_PAGE_UP, 2, true},
        {24, SC_PAGE_UP, 0, true}, {24, SC_PAGE_DOWN, 24, true}, {13, SC_HOME, 0, true}, {13, SC_END, 24, true},
        {24, scLeft, 24, false},
    };
    for (const Case& c : cases) {
        r.bat.SPTR = c.from;
        press(r, c.key);
        EXPECT_EQ(r.bat.SPTR, c.to) << c.from << " key " << c.key;
        const std::vector<int> sounds_heard = heard();
        EXPECT_EQ(!sounds_heard.empty(), c.cursor_sound) << c.from << " key " << c.key;
        EXPECT_EQ(r.bat.MENU_MODE, BATMENUSPELL);
    }
}

TEST_F(BattleMenus, PickingASpell) {
    ReloadNode nodes("battle_menus");
    for (int l = 0; l < 4; l++) nodes.add(menu(ReloadNode("spells").integer(l)));
    Records& r = battle(nodes);
    HEROSTATE& ava = GAM.HERO[0];
    ava.SPELLS[0][0] = FIRE + 1;
    ava.SPELLS[0][1] = DEAR + 1;
    ava.SPELLS[1][7] = FIRE + 1;  // level 2 of the level-MP list
    ava.LEVELMP[2] = 3;
    // An empty slot and an unaffordable spell: the cancel sound, still choosing.
    press(r, scEnter);
    ASSERT_EQ(r.bat.MENU_MODE, BATMENUSPELL);
    EXPECT_EQ(r.bat.SPELL[1].ENABLE, NO);
    EXPECT_EQ(r.bat.SPELL[0].ENABLE, YES);
    EXPECT_EQ(r.bat.SPELL[0].COST, "5 MP 20/20");
    EXPECT_EQ(r.bat.SPELL[2].NAME, std::string(10, ' '));
    heard();
    for (int32_t at : {2, 1}) {
        r.bat.SPTR = at;
        press(r, scEnter);
        EXPECT_EQ(heard(), std::vector<int>{CANCEL}) << at;
        EXPECT_EQ(r.bat.MENU_MODE, BATMENUSPELL) << at;
        EXPECT_EQ(r.bslot[0].ATTACK, 0) << at;
    }
    // Fire: targeting, back in the hero menu, no level MP.
    r.bat.SPTR = 0;
    press(r, scEnter);
    EXPECT_EQ(heard(), std::vector<int>{ACCEPT});
    EXPECT_EQ(r.bslot[0].ATTACK, FIRE + 1);
    EXPECT_EQ(r.bslot[0].CONSUME_LMP, -1);
    EXPECT_EQ(r.bat.TARG.MODE, TARGSETUP);
    EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO);
    // The level-MP list: its row is the pool the spell spends.
    r.bat.TARG.MODE = TARGNONE;
    r.bslot[0].ATTACK = 0;
    r.bslot[0].MENUST.PT = 1;
    press(r, scEnter);
    ASSERT_EQ(r.bat.MENU_MODE, BATMENUSPELL);
    EXPECT_EQ(r.bat.SPELL[7].COST, "5 MP 20/20 Level MP 3: 3");
    r.bat.SPTR = 7;
    press(r, scEnter);
    EXPECT_EQ(r.bslot[0].CONSUME_LMP, 2);
    EXPECT_EQ(r.bslot[0].ATTACK, FIRE + 1);
    // Cancel and the cancel entry go back to the hero menu.
    for (int key : {scEsc, scEnter}) {
        r.bat.TARG.MODE = TARGNONE;
        r.bslot[0].MENUST.PT = 0;
        press(r, scEnter);
        ASSERT_EQ(r.bat.MENU_MODE, BATMENUSPELL);
        r.bat.SPTR = 24;
        heard();
        press(r, key);
        EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO) << key;
        EXPECT_EQ(heard(), std::vector<int>{CANCEL}) << key;
    }
    // A list of a type above 2 opens nothing.
    r.st[0].LIST_TYPE[3] = 3;
    r.bslot[0].MENUST.PT = 3;
    press(r, scEnter);
    EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO);
}

TEST_F(BattleMenus, ARandomListAimsOneOfItsSpellsAtOnce) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("spells").integer(2)));
    Records& r = battle(nodes);
    // Empty: nothing happens.
    press(r, scEnter);
    EXPECT_EQ(r.bat.TARG.MODE, TARGNONE);
    EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO);
    GAM.HERO[0].SPELLS[2][3] = BOLT + 1;
    GAM.HERO[0].SPELLS[2][10] = FIRE + 1;
    std::set<int32_t> picked;
    for (int n = 0; n < 40; n++) {
        r.bat.TARG.MODE = TARGNONE;
        r.bslot[0].ATTACK = 0;
        press(r, scEnter);
        EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO);
        EXPECT_EQ(r.bat.TARG.MODE, TARGSETUP);
        picked.insert(r.bslot[0].ATTACK);
    }
    EXPECT_EQ(picked, (std::set<int32_t>{BOLT + 1, FIRE + 1}));
}

TEST_F(BattleMenus, TheItemCursorOverSixHundredSlots) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("items")));
    Records& r = battle(nodes);
    r.bat.MENU_MODE = BATMENUITEM;
    struct Case {
        int32_t from;
        int key;
        int32_t to, top;
    };
    const Case cases[] = {
        {599, SC_PAGE_UP, 575, 573}, {575, SC_PAGE_DOWN, 599, 573}, {1, SC_PAGE_UP, 1, 0}, {0, scLeft, 0, 0},
        {599, scRight, 599, 573},    {598, scDown, 598, 573},       {2, scUp, 2, 0},        {5, scUp, 2, 0},
        {40, SC_HOME, 0, 0},         {40, SC_END, 599, 573},
    };
    for (const Case& c : cases) {
        r.bat.ITEM.PT = c.from;
        r.bat.ITEM.TOP = c.from / 3 * 3 > 573 ? 573 : c.from / 3 * 3;
        press(r, c.key);
        EXPECT_EQ(r.bat.ITEM.PT, c.to) << c.from << " key " << c.key;
        EXPECT_EQ(r.bat.ITEM.TOP, c.top) << c.from << " key " << c.key;
    }
    // A cursor beyond the last slot is logged and clamped.
    r.bat.ITEM.PT = 650;
    r.bat.ITEM.TOP = 573;
    tick(r);
    EXPECT_EQ(r.bat.ITEM.PT, 599);
    EXPECT_NE(log_.log().find("battle item cursor out of range 650 > 599"), std::string::npos);
}

TEST_F(BattleMenus, UsingAnItem) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("items")));
    Records& r = battle(nodes);
    GETITEM(1, 2);  // Potion in slot 0
    GETITEM(2, 1);  // Rock in slot 1
    GETITEM(3, 1);  // Junk in slot 2
    press(r, scEnter);
    ASSERT_EQ(r.bat.MENU_MODE, BATMENUITEM);
    // Junk has no attack: picking it does nothing at all.
    r.bat.ITEM.PT = 2;
    tick(r);
    heard();
    press(r, scEnter);
    EXPECT_TRUE(heard().empty());
    EXPECT_EQ(r.bat.MENU_MODE, BATMENUITEM);
    // The Rock is kept (word 73 is 0), the Potion used up.
    struct Case {
        int32_t slot, attack, consume;
    };
    for (const Case& c : {Case{1, SLASH + 1, -1}, Case{0, FIRE + 1, 0}}) {
        r.bat.MENU_MODE = BATMENUITEM;
        r.bat.ITEM.PT = c.slot;
        tick(r);
        heard();
        press(r, scEnter);
        EXPECT_EQ(heard(), std::vector<int>{ACCEPT}) << c.slot;
        EXPECT_EQ(r.bslot[0].ATTACK, c.attack) << c.slot;
        EXPECT_EQ(r.bslot[0].CONSUME_ITEM, c.consume) << c.slot;
        EXPECT_EQ(r.bat.TARG.MODE, TARGSETUP) << c.slot;
        EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO) << c.slot;
    }
    // Cancel: back, nothing to consume.
    r.bat.MENU_MODE = BATMENUITEM;
    r.bslot[0].CONSUME_ITEM = 0;
    press(r, scEsc);
    EXPECT_EQ(r.bat.MENU_MODE, BATMENUHERO);
    EXPECT_EQ(r.bslot[0].CONSUME_ITEM, -1);
}

TEST_F(BattleMenus, WhichSlotsAreUsable) {
    Records& r = battle(std::nullopt);
    GETITEM(1, 1);  // slot 0 Potion: its attack has no cost check
    GETITEM(3, 1);  // slot 1 Junk: no attack
    GETITEM(4, 1);  // slot 2 Elixir: Dear's 50 MP checked as an item's
    INVENTORY[599] = INVENTORY[0];
    r.bat.IUSE.fill(-1);
    CHECKITEMUSABILITY(r.bat.IUSE, r.bslot, 0);
    std::vector<int32_t> usable;
    for (int32_t s = 0; s < INVENTORY_SLOTS; s++)
        if (READBIT(r.bat.IUSE, 0, s)) usable.push_back(s);
    EXPECT_EQ(usable, (std::vector<int32_t>{0, 599}));
    r.bslot[0].STAT.CUR.MP = 50;
    CHECKITEMUSABILITY(r.bat.IUSE, r.bslot, 0);
    EXPECT_EQ(READBIT(r.bat.IUSE, 0, 2), 1);
}

TEST_F(BattleMenus, TheMouse) {
    ReloadNode nodes("battle_menus");
    nodes.add(menu(ReloadNode("attack").integer(BOLT)));
    nodes.add(menu(ReloadNode("items")));
    {
        // The wheel over an inventory of 9 slots: nothing to scroll.
        Records& r = battle(nodes, false, true, 8);
        r.bat.MENU_MODE = BATMENUITEM;
        qeltest::TickInput wheel;
        wheel.mouse = XYPAIR{100, 20};
        wheel.wheel = -120;
        tick(r, wheel);
        wheel.wheel = 120;
        tick(r, wheel);
        EXPECT_EQ(r.bat.ITEM.TOP, 0);
        EXPECT_EQ(r.bat.ITEM.PT, 0);
    }
    // The menu's rows as drawn: find the first one's middle.
    Records& r = battle(nodes, false, true);
    UPDATE_BATTLE_MENU(r.bat, r.bslot);
    DRAW_MENU(r.bslot[0].BATMENU, r.bslot[0].MENUST, vis);
    const RECTTYPE rows = r.bslot[0].MENUST.RECT;
    const XYPAIR first_row{rows.X + 8, rows.Y + 2};
    // A press and release on the entry under the cursor picks it.
    qeltest::TickInput down;
    down.mouse = first_row;
    down.buttons = MOUSELEFT;
    tick(r, down);
    EXPECT_EQ(r.bat.TARG.MODE, TARGNONE) << "the press alone picks nothing over the menu";
    qeltest::TickInput up;
    up.mouse = first_row;
    tick(r, up);
    EXPECT_EQ(r.bslot[0].ATTACK, BOLT + 1);
    EXPECT_EQ(r.bat.TARG.MODE, TARGSETUP);
    EXPECT_EQ(r.bat.TARG.MUST_HOVER_VALID_TARGET, NO);
    // A press on the battlefield with the attack under the cursor picks it
    // and leaves the target to the click.
    r.bat.TARG.MODE = TARGNONE;
    r.bslot[0].ATTACK = 0;
    qeltest::TickInput field;
    field.mouse = XYPAIR{50, 110};
    tick(r, field);
    field.buttons = MOUSELEFT;
    tick(r, field);
    EXPECT_EQ(r.bslot[0].ATTACK, BOLT + 1);
    EXPECT_EQ(r.bat.TARG.MUST_HOVER_VALID_TARGET, YES);
    // A right click closes.
    r.bat.TARG.MODE = TARGNONE;
    qeltest::TickInput right;
    right.mouse = XYPAIR{50, 110};
    tick(r, right);
    right.buttons = MOUSERIGHT;
    tick(r, right);
    right.buttons = 0;
    tick(r, right);
    EXPECT_EQ(r.bat.HERO_TURN, -1);
}

}  // namespace
}  // namespace battletest
