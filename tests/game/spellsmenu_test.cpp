// The spells screen: lists built from the hero's battle menus, the cursor's
// moves, casting again while the hero can pay (the healing spell costs 5 MP;
// the battle's own cost rules, a fake cost caption, the real target picker),
// and the frames of both modes.
#include <gtest/gtest.h>

#include "gamedata/boxes.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"

namespace {

using namespace menutest;
using qeltest::WordRecord;
using Def = FixtureGame::Def;

struct ListSpec {
    int list;
    std::string name;
    int type = 0;  // 1 level MP, 2 random
};

// A "hero" node: battle menus naming the spell lists `menus` (in that order)
// and the lists' names and types.
ReloadNode hero_node(int index, const std::vector<int>& menus, const std::vector<ListSpec>& lists,
                     bool hide_empty = false, const std::vector<std::string>& odd_menus = {}) {
    ReloadNode hero("hero");
    hero.integer(index);
    hero.add(ReloadNode("name").text("Hero"));
    ReloadNode battle("battle_menus");
    for (const std::string& odd : odd_menus) battle.add(ReloadNode(odd));
    battle.add(ReloadNode("menu").add(ReloadNode("kind").add(ReloadNode("weapon"))));
    for (int l : menus)
        battle.add(ReloadNode("menu").add(ReloadNode("kind").add(ReloadNode("spells").integer(l))));
    hero.add(battle);
    ReloadNode spell_lists("spell_lists");
    for (const ListSpec& s : lists) {
        ReloadNode list("list");
        list.integer(s.list);
        list.add(ReloadNode("name").text(s.name));
        if (s.type == 1) list.add(ReloadNode("use_lmp"));
        if (s.type == 2) list.add(ReloadNode("random"));
        spell_lists.add(list);
    }
    hero.add(spell_lists);
    if (hide_empty) hero.add(ReloadNode("hide_empty_lists"));
    return hero;
}

class SpellsMenu : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        accept_times.clear();
        game_service_hooks.hero_attack_cost_info = [](const ATTACKDATA&, int32_t hero, int32_t,
                                                      int32_t) {
            return std::to_string(GAM.HERO[hero].STAT.CUR.MP) + "/5 MP";
        };
    }
    // Heroes 0..n-1 of the given nodes; attack 0 "Heal", usable outside battle.
    void open_with(std::vector<ReloadNode> heroes) {
        FixtureGame g;
        ReloadNode doc("heroes");
        for (ReloadNode& h : heroes) doc.add(h);
        g.heroes_reld = doc;
        g.gen[genLastHero] = static_cast<int16_t>(heroes.size() - 1);
        g.gen[genLastAttack] = 1;
        // MP cost 5; bit 59 of the set at word 20: usable outside battle.
        g.record(Def::dt6, 0).chars(24, "Heal", 1).word(8, 5).bit(23, 11);
        std::vector<int16_t> desc;
        WordRecord(desc).packed(73, "Mends one ally");
        for (size_t w = 73; w < desc.size(); w++)
            g.record(Def::attack_bin, 0).word(static_cast<int>(w) - 40, desc[w]);
        g.record(Def::dt6, 1).chars(24, "Zap", 1);  // not usable outside battle
        open(g);
        // The picker's accept sound comes just before each cast.
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) {
            sounds().push_back(num + 1);
            if (num + 1 == ACCEPT) accept_times.push_back(real_timer());
        };
        put_hero(0, 0, "Ann");
        GAM.HERO[0].STAT.CUR.MP = 10;
        GAM.HERO[0].STAT.CUR.HP = 5;
        GAM.HERO[0].STAT.MAX.HP = 10;
    }
    SPELLSMENUSTATE state_for(int hero) {
        SPELLSMENUSTATE sp;
        sp.HERO = hero;
        sp.PAGE = vis;
        SPELLS_MENU_REFRESH_HERO(sp);
        return sp;
    }
    static std::vector<std::string> names(const SPELLSMENUSTATE& sp) {
        std::vector<std::string> out;
        for (int l = 0; l <= sp.LAST; l++) out.push_back(sp.LISTS[l].NAME);
        return out;
    }
    void press(std::vector<int> keys) {
        qeltest::TickInput t;
        t.press = std::move(keys);
        m.input.play(t);
    }
    static inline std::vector<double> accept_times;
};

TEST_F(SpellsMenu, OnlyNormalAndLevelMpListsWithNamesAreListedThenTheExit) {
    open_with({hero_node(0, {0, 1, 2, 3},
                         {{0, "Magic", 0}, {1, "Chance", 2}, {2, "", 0}, {3, "Lmp", 1}})});
    SPELLSMENUSTATE sp = state_for(0);
    EXPECT_EQ(names(sp), (std::vector<std::string>{"Magic     ", "Lmp       ", "EXIT      "}));
    EXPECT_EQ(sp.LISTS[1].MENU_INDEX, 3);
    EXPECT_EQ(sp.LISTS[1].MAGIC_TYPE, 1);
    EXPECT_EQ(sp.LISTS[2].MENU_INDEX, -1);
}

TEST_F(SpellsMenu, HidingEmptyListsCountsTheHerosSpells) {
    open_with({hero_node(0, {0, 1}, {{0, "Magic"}, {1, "Empty"}}, true)});
    GAM.HERO[0].SPELLS[0][5] = 1;
    EXPECT_EQ(names(state_for(0)), (std::vector<std::string>{"Magic     ", "EXIT      "}));
}

TEST_F(SpellsMenu, StrangeMenusAndBadListNumbersAreLoggedAndSkipped) {
    open_with({hero_node(0, {7, 0}, {{0, "Magic"}}, false, {"foo"})});
    take_reports();
    SPELLSMENUSTATE sp = state_for(0);
    EXPECT_EQ(names(sp), (std::vector<std::string>{"Magic     ", "EXIT      "}));
    EXPECT_EQ(take("DEBUG"),
              (std::vector<std::string>{
                  "spells_menu_refresh_hero: unexpected node hero_node:/battle_menus/foo",
                  "spells_menu_refresh_hero: bad spell list 7"}));
}

TEST_F(SpellsMenu, TheCursorWrapsThroughTheCancelEntry) {
    open_with({hero_node(0, {0}, {{0, "Magic"}})});
    SPELLSMENUSTATE sp = state_for(0);
    sp.MSET = 1;
    struct Case {
        int from;
        int key;
        int to;
    };
    const Case cases[] = {{22, SC_DOWN, 24}, {24, SC_DOWN, 0}, {1, SC_UP, 24},   {4, SC_PGDN, 22},
                          {22, SC_PGUP, 1},  {3, SC_LEFT, 5},  {5, SC_RIGHT, 3}, {24, SC_LEFT, 24}};
    for (const Case& c : cases) {
        sp.CURSOR = c.from;
        press({c.key});
        SPELLS_MENU_CONTROL(sp);
        EXPECT_EQ(sp.CURSOR, c.to) << c.from << " key " << c.key;
    }
}

TEST_F(SpellsMenu, ChangingHeroKeepsTheChoiceWithinTheNewHerosLists) {
    open_with(
        {hero_node(0, {0, 1, 2}, {{0, "A"}, {1, "B"}, {2, "C"}}), hero_node(1, {0}, {{0, "D"}})});
    put_hero(1, 1, "Bob");
    SPELLSMENUSTATE sp = state_for(0);
    sp.LISTNUM = 2;
    press({SC_RIGHT});
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(sp.HERO, 1);
    EXPECT_EQ(sp.LAST, 1);
    EXPECT_EQ(sp.LISTNUM, 1);  // the exit entry
    EXPECT_EQ(sounds(), std::vector<int32_t>{CURSOR});
}

TEST_F(SpellsMenu, AHeroCastsWhileHeCanPayWithoutWaitingBetweenCasts) {
    open_with({hero_node(0, {0}, {{0, "Magic"}})});
    GAM.HERO[0].SPELLS[0][0] = 1;
    // The target picker reads the input once on opening and once on closing.
    const auto picker = [this] {
        m.tick();
        m.tick({SC_ENTER});
        m.tick();
    };
    m.tick();
    m.tick({SC_ENTER});  // the list
    m.tick({SC_ENTER});  // Heal, 10 MP: the picker
    picker();
    m.tick();  // picked again at once, 5 MP: the picker
    picker();
    m.tick();  // 0 MP: refused
    m.tick({SC_ESC});
    m.tick({SC_ESC});
    m.quiet(1);
    OLD_SPELLS_MENU(0);
    ASSERT_EQ(accept_times.size(), 2u);
    EXPECT_LT(accept_times[1] - accept_times[0], 10.0);  // no tick of 55 ms waited between the casts
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.MP, 0);  // two casts paid
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, ACCEPT, CANCEL, CANCEL, CANCEL}));
    EXPECT_TRUE(CHECKFATAL);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
}

TEST_F(SpellsMenu, TheRefusedPickKeepsTheCursorOnTheSpell) {
    open_with({hero_node(0, {0}, {{0, "Magic"}})});
    GAM.HERO[0].SPELLS[0][4] = 1;
    GAM.HERO[0].STAT.CUR.MP = 3;
    SPELLSMENUSTATE sp = state_for(0);
    sp.MSET = 1;
    sp.CURSOR = 4;
    press({SC_ENTER});
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.MP, 3);  // not cast
    EXPECT_EQ(sp.CURSOR, 4);
    EXPECT_EQ(sp.MSET, 1);
    EXPECT_EQ(sounds(), std::vector<int32_t>{CANCEL});
}

TEST_F(SpellsMenu, ThePointerChoosesListsAndSpells) {
    open_with({hero_node(0, {0, 1}, {{0, "Magic"}, {1, "Other"}})});
    GAM.HERO[0].SPELLS[0][0] = 1;  // Heal
    GAM.HERO[0].SPELLS[1][0] = 2;  // Zap
    SPELLSMENUSTATE sp = state_for(0);
    auto mouse = [this](XYPAIR p, int buttons) {
        qeltest::TickInput t;
        t.mouse = p;
        t.buttons = buttons;
        m.input.play(t);
    };
    m.input.play(qeltest::TickInput{});  // the window's focus is known from the second tick on
    // Held over the second list's row: its spells show at once.
    mouse({30, 37}, MOUSELEFT);
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(sp.LISTNUM, 1);
    EXPECT_EQ(sp.SPELL[0].NAME, "Zap       ");
    EXPECT_EQ(sounds(), std::vector<int32_t>{CURSOR});
    mouse({30, 37}, 0);  // released over the chosen list: it is activated
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(sp.MSET, 1);
    EXPECT_EQ(sp.CURSOR, 0);
    // A right click over no slot goes back to the lists; a release in the
    // spell area picks the slot under the pointer.
    mouse({300, 10}, MOUSERIGHT);
    mouse({300, 10}, 0);
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(sp.MSET, 0);
    mouse({225, 92}, MOUSELEFT);
    mouse({225, 92}, 0);
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(sp.MSET, 1);
    EXPECT_EQ(sp.CURSOR, 2);
    // A left release outside every area leaves the screen.
    mouse({300, 10}, MOUSELEFT);
    mouse({300, 10}, 0);
    SPELLS_MENU_CONTROL(sp);
    EXPECT_EQ(sp.QUIT, YES);
}

// The frame of the screen, from the table of its elements.
class SpellsFrame : public SpellsMenu {
  protected:
    std::vector<uint8_t> composed(bool picking, int tog, const std::string& name, bool no_lists) {
        const int32_t page = backdrop_page();
        auto print = [&](const std::string& s, int x, int y, int fg, int bg) {
            TEXTCOLOR(fg, bg);
            PRINTSTR(s, x, y, page);
        };
        CENTERFUZ(160, 100, 312, 184, 1, page);
        CENTERBOX(206, 36, 200, 17, 2, page);
        CENTERBOX(56, 50, 84, 60, 2, page);
        CENTERBOX(160, 134, 308, 96, 2, page);
        RECTANGLE(6, 168, 308, 1, 221, page);
        if (no_lists) {
            print("EXIT      ", 16, 25, UILOOK[3 + tog], UILOOK[8]);
            EDGEPRINT(name + " has no spells", POS_CENTRE, 120, UILOOK[13], page);
        } else {
            print("Magic     ", 16, 25, UILOOK[picking ? 1 : 3 + tog], UILOOK[8]);
            print("EXIT      ", 16, 35, UILOOK[1], 0);
            for (int i = 0; i < 24; i++) {
                const bool heal = i == 0;
                int fg = UILOOK[heal ? 1 : 2], bg = 0;
                if (picking && i == 0) {
                    fg = UILOOK[3 + tog];
                    bg = UILOOK[7];
                }
                print(heal     ? "Heal      "
                      : i == 1 ? "Zap       "
                               : "          ",
                      12 + 104 * (i % 3), 90 + 8 * (i / 3), fg, bg);
            }
        }
        if (picking) {
            print("(CANCEL)", 9, 171, UILOOK[1], 0);
            RECTANGLE(6, 155, 308, 1, 222, page);
            print("10/5 MP", 312 - 7 * 8, 171, UILOOK[15], 0);
            print("Mends one ally", 9, 158, UILOOK[15], 0);
        }
        EDGEPRINT(name, 206 - TEXTWIDTH(name, 1) / 2, 31, UILOOK[13], page);
        return take_page(page);
    }
};

TEST_F(SpellsFrame, BothModesDrawTheirElements) {
    open_with({hero_node(0, {0}, {{0, "Magic"}})});
    GAM.HERO[0].SPELLS[0][0] = 1;
    GAM.HERO[0].SPELLS[0][1] = 2;  // Zap: not usable here
    m.tick();
    m.tick();
    m.tick({SC_ENTER});
    m.tick({SC_ESC});
    m.tick({SC_ESC});
    m.quiet(1);
    OLD_SPELLS_MENU(0);
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 3u);
    const auto choosing = composed(false, 1, "Ann", false);
    EXPECT_EQ(shown[0], choosing) << diff(shown[0], choosing);
    const auto picking = composed(true, 0, "Ann", false);
    EXPECT_EQ(shown[1], picking) << diff(shown[1], picking);
}

TEST_F(SpellsFrame, AHeroWithoutListsHasOnlyTheExit) {
    open_with({hero_node(0, {}, {})});
    m.tick();
    m.tick();
    m.tick({SC_ENTER});
    m.quiet(1);
    OLD_SPELLS_MENU(0);
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 1u);
    const auto want = composed(false, 1, "Ann", true);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL}));
}

}  // namespace
