// The author's battle debug tools (the key chords, the debug menu with its
// remembered choice, the slot dump, the enemy overlay), the cost captions
// of attacks in and out of battle, and the one-line formation descriptions
// with the formation browser that shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "battle_attack_testing.h"
#include "foundation/files.h"
#include "gamedata/enemies.h"
#include "gamedata/gamestrings.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "support/input_script.h"
#include "ui/modalseams.h"
#include "ui/thingbrowser.h"

namespace battletest {
namespace {

using Def = FixtureGame::Def;

// These are keyboard scancodes, not characters. F4 to F10 run on without a gap from 62 to 68, but
// F11 is 87, so it cannot be had by adding one to F10.
constexpr int SC_F4 = 62, SC_F5 = 63, SC_F6 = 64, SC_F7 = 65, SC_F8 = 66, SC_F10 = 68, SC_F11 = 87;
constexpr int32_t PREF_NO_DEBUG_KEYS = 8;

// One call of the multiple-choice hook. SetUp fills it by position, so the member order counts:
// swapping caption and helpkey would still compile, both being strings.
struct Asked {
    std::string caption, helpkey;
    std::vector<std::string> choices;
    int32_t defaultval;
};

// Replaces the choice box, the slice editor and the notification with recorders, so that a debug
// key's effect can be read back without any interface. The hook lambdas capture nothing and write
// to function-local statics. Those outlive a test, which is why SetUp empties the three lists.
// answer() is not reset there, so a test that opens the menu sets it first.
class BattleDebug : public AttackTest {
  protected:
    void SetUp() override {
        // The base goes first, so the hooks assigned below are the ones in force when the test
        // body runs.
        AttackTest::SetUp();
        asked().clear();
        edited().clear();
        notices().clear();
        ui_hooks.multichoice = [](const std::string& capt, const std::vector<std::string>& choices,
                                  int32_t defaultval, int32_t, const std::string& helpkey, bool,
                                  const std::string&) {
            asked().push_back({capt, helpkey, choices, defaultval});
            return answer();
        };
        // Just the root pointer is kept, for comparing with the battle's own root; no editor opens
        // and the tree is left as it was.
        modal_hooks.slice_editor = [](Slice*& root, int32_t, const std::string&, bool, bool) {
            edited().push_back(root);
        };
        error_hooks.notification = [](const std::string& msg, bool) {
            notices().push_back(msg);
            return 0;
        };
    }
    void TearDown() override {
        // Both switches are globals, and the last case of TheKeysOnlyWhereTheGameAllows leaves
        // both on, so they are put back here for the next test.
        SETPREFBIT(PREF_NO_DEBUG_KEYS, NO);
        ALWAYS_ENABLE_DEBUG_KEYS = false;
        AttackTest::TearDown();
    }
    // The slot fixture; enemy 1 (in formation slot 1, battle slot 5) cannot be aimed at by heroes.
    Records& battle() {
        // Heroes hold battle slots 0 to 3 and enemies start at 4, so formation slot 0 becomes
        // battle slot 4 and formation slot 1 becomes battle slot 5. The enemy and formation
        // records have to be written before open_slot_game opens the game.
        FixtureGame g = slot_game();
        FixtureEnemy e;
        e.name = "Ghost";
        e.pal = 0;
        e.stats[0] = 50;
        e.flags = {qeltest::EnemyFlag::hero_untargetable};
        qeltest::put_enemy(g, 1, e);
        FixtureFormation f;
        f.slots[0] = {0, ENEMY4_AT.X, ENEMY4_AT.Y};
        f.slots[1] = {1, ENEMY5_AT.X, ENEMY5_AT.Y};
        f.music = -2;
        qeltest::put_formation(g, 0, f);
        open_slot_game(g);
        GETSTATNAMES(STATNAMES);
        return slot_battle();
    }
    // Plays one tick of input and then calls the key check directly, without the battle loop. Each
    // call is a tick of its own, so pressing the same key in two calls counts as two presses.
    // Modifiers such as Ctrl go in hold, the key that triggers goes in press.
    void keys(Records& r, std::vector<int> press, std::vector<int> hold = {}) {
        qeltest::TickInput in;
        in.press = std::move(press);
        in.hold = std::move(hold);
        m.input.play(in);
        CHECK_BATTLE_DEBUG_KEYS(r.bat, r.bslot, r.formdata);
    }
    static std::vector<Asked>& asked() {
        static std::vector<Asked> a;
        return a;
    }
    static int32_t& answer() {
        // Index of the caption that the fake choice box returns; -1 picks none of them.
        static int32_t n = -1;
        return n;
    }
    static std::vector<Slice*>& edited() {
        static std::vector<Slice*> e;
        return e;
    }
    static std::vector<std::string>& notices() {
        static std::vector<std::string> n;
        return n;
    }
    // Members are constructed before SetUp and destroyed after TearDown, so these scopes enclose
    // every hook change a test makes.
    qeltest::ScopedHooks<ModalHooks> modal_{modal_hooks};
    qeltest::ScopedHooks<ThingBrowserHooks> browser_{thingbrowser_hooks};
};

TEST_F(BattleDebug, TheKeys) {
    Records& r = battle();
    keys(r, {SC_F10});
    EXPECT_EQ(r.bat.SHOW_INFO_MODE, 1);
    keys(r, {SC_F10});
    EXPECT_EQ(r.bat.SHOW_INFO_MODE, 0);
    // Mode 1 is switched on again first, so the 2 that follows shows that F11 replaces the mode;
    // adding or combining bits would give 3.
    keys(r, {SC_F10});
    keys(r, {SC_F11});
    EXPECT_EQ(r.bat.SHOW_INFO_MODE, 2);
    keys(r, {SC_F5});
    EXPECT_EQ(r.bat.REW.EXPER, 1000000);
    // The tag display cycles 0, 1, 2 and back to 0. Ending on 0 matters for the next step, where a
    // plain F4 would have moved it to 1.
    for (int32_t want : {1, 2, 0}) {
        keys(r, {SC_F4});
        EXPECT_EQ(GAM.DEBUG_SHOWTAGS, want);
    }
    // F4 with Ctrl held: only the slice editor, on the battle's root.
    keys(r, {SC_F4}, {scCtrl});
    EXPECT_EQ(GAM.DEBUG_SHOWTAGS, 0);
    EXPECT_EQ(edited(), std::vector<Slice*>{r.bat.ROOT_SL});
    // Ctrl+F5: the run-off is over at the next tick.
    keys(r, {SC_F5}, {scCtrl});
    // Still one million: had Ctrl+F5 also counted as F5, a second million would have been added.
    EXPECT_EQ(r.bat.REW.EXPER, 1000000);
    EXPECT_TRUE(BATTLE_RUN_AWAY(r.bat, r.bslot));
    // F6 flips the time mode and says so.
    r.bat.AWAY = 0;
    keys(r, {SC_F6});
    EXPECT_EQ(r.bat.TURN.MODE, turnTURN);
    keys(r, {SC_F6});
    EXPECT_EQ(r.bat.TURN.MODE, turnACTIVE);
    // Comparing the whole list also shows that none of the earlier keys raised a notification.
    EXPECT_EQ(notices(), (std::vector<std::string>{"bat.turn.mode=1", "bat.turn.mode=0"}));
    // F7: every enemy the heroes may aim at dies.
    keys(r, {SC_F7});
    EXPECT_EQ(r.bslot[4].STAT.CUR.HP, 0);
    EXPECT_GT(r.bslot[4].DISSOLVE, 0);
    // The Ghost keeps its 50 HP because it is flagged as untargetable by heroes.
    EXPECT_EQ(r.bslot[5].STAT.CUR.HP, 50);
    EXPECT_TRUE(asked().empty());
}

TEST_F(BattleDebug, TheMenuRemembersItsChoice) {
    Records& r = battle();
    answer() = -1;
    keys(r, {SC_F8});
    ASSERT_EQ(asked().size(), 1u);
    // This reference points into a vector that grows with each menu, and growth may move its
    // elements, so it must not be used after the next F8.
    const Asked& a = asked()[0];
    EXPECT_EQ(a.caption, "Battle Debug Menu");
    EXPECT_EQ(a.helpkey, "game_battle_debug_menu");
    // The order is part of the check, since answers are indexes into this list: 2 gives the
    // experience and 4 switches the time mode. Caption 4 names the mode to switch to, not the
    // current one.
    const std::vector<std::string> captions = {"Tag debugger (F4)",
                                               "View/edit slice tree (Ctrl-F4)",
                                               "Give million experience (F5)",
                                               "Run instantly (Ctrl-F5)",
                                               "Switch to turn-based battles (F6)",
                                               "Kill all targetable enemies (F7)",
                                               "Debug menu (F8)",
                                               "Show enemy meters (F10)",
                                               "Show attack queue (F11)",
                                               "Pause battle (Pause)",
                                               "Dump battle slots info"};
    EXPECT_EQ(a.choices, captions);
    // Choosing the mode switch runs it, and the next menu opens on it with
    // its caption following the mode.
    answer() = 4;
    keys(r, {SC_F8});
    EXPECT_EQ(r.bat.TURN.MODE, turnTURN);
    answer() = 2;
    keys(r, {SC_F8});
    ASSERT_EQ(asked().size(), 3u);
    // The third menu opens on 4, picked in the second. Its own answer, 2, shows up as the default
    // of the fourth.
    EXPECT_EQ(asked()[2].defaultval, 4);
    EXPECT_EQ(asked()[2].choices[4], "Switch to active-time battles (F6)");
    EXPECT_EQ(r.bat.REW.EXPER, 1000000);
    answer() = -1;
    keys(r, {SC_F8});
    EXPECT_EQ(asked()[3].defaultval, 2);
}

TEST_F(BattleDebug, TheSlotDump) {
    Records& r = battle();
    // The slot is made invisible, dead and not dissolving, all three, before the dump is expected
    // to skip it.
    r.bslot[5].VIS = NO;
    r.bslot[5].STAT.CUR.HP = 0;
    r.bslot[5].DISSOLVE = 0;
    const double now = qeltest::FakeClock::now();
    DUMP_BSLOT(r.bat, r.bslot, r.formdata);
    std::string dump;
    for (const qeltest::ChannelReport& rep : take_reports())
        if (rep.msg.rfind("----Dumping", 0) == 0) dump = rep.msg;
    ASSERT_FALSE(dump.empty());
    const std::string text = log_.log();
    // Searching starts at the dump's header, so earlier log text cannot satisfy the checks below.
    const size_t at = text.find("----Dumping heroes & enemies bslot state----");
    ASSERT_NE(at, std::string::npos);
    std::vector<std::string> lines;
    std::string line;
    // Either line-end character closes a line and empty lines are dropped, so a CR LF pair yields
    // one line. Collecting stops at 60 lines, and a last line without a line end is not collected.
    for (size_t i = at; i < text.size() && lines.size() < 60; i++) {
        if (text[i] == '\n' || text[i] == '\r') {
            if (!line.empty()) lines.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // Matches whole lines, leading space included, but not the slot they belong to: " ready = 0"
    // may come from any dumped slot.
    auto has = [&](const std::string& l) { return std::find(lines.begin(), lines.end(), l) != lines.end(); };
    for (const char* l : {"Slot 0 (hero)", " name = Ava", "Slot 4 (enemy)", " orig. formation enemy = 0",
                                 " name = Imp", " attack = -1", " bequesting = NO", " ready = 0"})
        EXPECT_TRUE(has(l)) << l;
    EXPECT_FALSE(has("Slot 5 (enemy)")) << "an invisible dead slot is left out";
    bool stats = false;
    // A prefix test, because the MP figures after it are not fixed by this test.
    for (const std::string& l : lines) stats = stats || l.rfind(" Stats:  HP:100/100  MP:", 0) == 0;
    EXPECT_TRUE(stats);
    EXPECT_EQ(OVERLAY_MESSAGE, "Wrote debug info to g_debug.txt");
    EXPECT_NEAR(OVERLAY_HIDE_TIME - now, 3.0, 0.01);
}

TEST_F(BattleDebug, TheEnemyMeters) {
    Records& r = battle();
    r.bslot[4].STAT.CUR.HP = 10;
    // A full meter of 1000 draws 100 pixels, so 455 comes to 45.5 and is expected as 46. Cutting
    // off the fraction would give 45.
    r.bslot[4].READY_METER = 455;
    r.bslot[0].READY_METER = 1000;
    CLEARPAGE(vis, 0);
    SHOW_ENEMY_METERS(r.bat, r.bslot, r.formdata, vis);
    const int32_t want = ALLOCATEPAGE(320, 200);
    CLEARPAGE(want, 0);
    EDGEPRINT("0 -1 -1", 10, 70, UILOOK[13], want);
    // One row for each of the 12 battle slots. Only the eight enemy rows end in fm, the enemy id
    // in that formation slot, with -1 for an empty one.
    const char* rows[] = {"hp100 tm0 sr0 dz0 a0 r0",      "hp0 tm0 sr0 dz0 a0 r0",         "hp0 tm0 sr0 dz0 a0 r0",
                          "hp0 tm0 sr0 dz0 a0 r0",        "hp10 tm0 sr0 dz0 a0 r0 fm0",    "hp50 tm0 sr0 dz0 a0 r0 fm1",
                          "hp0 tm0 sr0 dz0 a0 r0 fm-1",   "hp0 tm0 sr0 dz0 a0 r0 fm-1",    "hp0 tm0 sr0 dz0 a0 r0 fm-1",
                          "hp0 tm0 sr0 dz0 a0 r0 fm-1",   "hp0 tm0 sr0 dz0 a0 r0 fm-1",    "hp0 tm0 sr0 dz0 a0 r0 fm-1"};
    const int32_t lengths[] = {100, 0, 0, 0, 46, 0, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 12; i++) {
        const int32_t col = UILOOK[i < 4 ? 3 : 5];
        // The bar comes before the text because they overlap from x 10 on; the other order would
        // paint over the text's outline and change the pixels. Rows are 10 apart, so slot 11 lands
        // at y 190.
        RECTANGLE(0, 80 + 10 * i, lengths[i], 4, col, want);
        EDGEPRINT(rows[i], 10, 80 + 10 * i, col, want);
    }
    EXPECT_EQ(qeltest::ModalSandbox::pixels(vis), qeltest::ModalSandbox::pixels(want));
    FREEPAGE(want);
}

TEST_F(BattleDebug, TheKeysOnlyWhereTheGameAllows) {
    struct Case {
        bool no_keys_bit, always;
        int32_t exper;
    };
    // The preference bit turns the keys off, and the always flag overrides it.
    for (const Case& c : {Case{false, false, 1000000}, Case{true, false, 0}, Case{true, true, 1000000}}) {
        battle();
        SETPREFBIT(PREF_NO_DEBUG_KEYS, c.no_keys_bit ? YES : NO);
        ALWAYS_ENABLE_DEBUG_KEYS = c.always;
        static int32_t seen = 0;
        // The initialiser of a static runs once, so the value is reset for each case. -1 also
        // tells a probe that never ran from an experience of 0.
        seen = -1;
        // The lambda captures nothing, which is why seen is static. Setting VICEXIT lets BATTLE(0)
        // return without a fight to the end.
        probe_each_tick([](BATTLESTATE& bat, BattleSlots&) {
            seen = bat.REW.EXPER;
            bat.VIC.STATE = VICEXIT;
        });
        // The input is scripted ahead, before BATTLE(0) runs and consumes it.
        m.quiet(1);
        m.tick({SC_F5});
        m.quiet(5);
        BATTLE(0);
        EXPECT_EQ(seen, c.exper) << c.no_keys_bit << c.always;
    }
}

TEST_F(BattleDebug, CostCaptions) {
    FixtureGame g = slot_game();
    // The cases name this item as 3: an attack stores the item id plus one, so 0 can mean no item.
    g.record(Def::itm, 2).chars(0, "Potion");
    open_slot_game(g);
    GETSTATNAMES(STATNAMES);
    struct Case {
        const char* what;
        int32_t mp, hp, money, item, number;
        int32_t focus, spclass, lmplev, lmp;
        std::string want;
    };
    // Focus 30 takes 30 percent off the MP cost, 10 to 7. A negative cost is a gain and gets a
    // plus sign. The string after \x01 is split because a hex escape takes in every hex digit that
    // follows, so "\x012" would be a single character.
    const Case cases[] = {
        {"MP after focus", 10, 0, 0, 0, 0, 30, 0, 0, 0, "7 MP 20/30"},
        {"money given", 0, 0, -50, 0, 0, 0, 0, 0, 0, "+$50"},
        {"HP", 0, 5, 0, 0, 0, 0, 0, 0, 0, "5 HP"},
        {"items", 0, 0, 0, 3, 2, 0, 0, 0, 0, "Potion\x01" "2"},
        {"items given", 0, 0, 0, 3, -1, 0, 0, 0, 0, "+Potion\x01" "1"},
        {"all in order", 10, 5, 7, 3, 2, 0, 0, 0, 0, "Potion\x01" "2 $7 5 HP 10 MP 20/30"},
        {"MP given back", -4, 0, 0, 0, 0, 0, 0, 0, 0, "+4 MP 20/30"},
        {"a level-MP list at level 0", 0, 0, 0, 0, 0, 0, 1, 0, 3, "Level MP 1: 3"},
        {"no level for a normal list", 0, 0, 0, 0, 0, 0, 0, 0, 3, ""},
        {"nothing", 0, 0, 0, 0, 0, 0, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        // A fresh attack for each case, so no cost carries over from the one before.
        ATTACKDATA atk;
        atk.MP_COST = c.mp;
        atk.HP_COST = c.hp;
        atk.MONEY_COST = c.money;
        atk.ITEM[1].ID = c.item;
        atk.ITEM[1].NUMBER = c.number;
        EXPECT_EQ(ATTACK_COST_INFO(atk, c.focus, 20, 30, c.spclass, c.lmplev, c.lmp), c.want) << c.what;
    }
    // Out of battle from the party hero, in battle from the slot.
    ATTACKDATA atk;
    atk.MP_COST = 10;
    HEROSTATE& ava = GAM.HERO[0];
    ava.STAT.CUR.MP = 20;
    ava.STAT.MAX.MP = 30;
    ava.STAT.CUR.FOCUS = 30;
    ava.LEVELMP[2] = 4;
    // Level index 2 is shown as 3, and its 4 comes from LEVELMP[2].
    EXPECT_EQ(HERO_ATTACK_COST_INFO(atk, 0, 1, 2), "7 MP 20/30 Level MP 3: 4");
    Records& r = records();
    r.bslot[0].STAT.CUR.MP = 5;
    r.bslot[0].STAT.MAX.MP = 9;
    // The slot has its own MP and no focus, so the full 10 is charged, while the level MP still
    // comes from the party hero.
    EXPECT_EQ(BSLOT_ATTACK_COST_INFO(r.bslot, atk, 0, 1, 2), "10 MP 5/9 Level MP 3: 4");
    // Slot 4 is not a hero, so there is no level MP to look up and the count is 0.
    EXPECT_EQ(BSLOT_ATTACK_COST_INFO(r.bslot, atk, 4, 1, 2), "10 MP 0/0 Level MP 3: 0");
}

TEST_F(BattleDebug, FormationDescriptions) {
    FixtureGame g = slot_game();
    // Spaces are dropped from names, and a name of nothing but spaces falls back to "Enemy" and
    // the id.
    for (const auto& [n, name] : std::vector<std::pair<int, std::string>>{{1, "Green Slime"}, {2, "Bat"}, {5, "   "}}) {
        FixtureEnemy e;
        e.name = name;
        qeltest::put_enemy(g, n, e);
    }
    // The two slimes stand on either side of the bat, so the expected "GreenSlime*2 Bat" shows
    // that equal enemies are counted together, in order of first appearance, and not just when
    // adjacent.
    FixtureFormation slimes;
    slimes.slots[1] = {1, 10, 10};
    slimes.slots[3] = {2, 10, 10};
    slimes.slots[6] = {1, 10, 10};
    qeltest::put_formation(g, 3, slimes);
    FixtureFormation odd;
    odd.slots[0] = {5, 10, 10};
    qeltest::put_formation(g, 4, odd);
    qeltest::put_formation(g, 5, FixtureFormation{});
    open_slot_game(g);
    struct Case {
        int32_t form;
        std::string want;
    };
    for (const Case& c : {Case{3, "GreenSlime*2 Bat"}, Case{4, "Enemy5"}, Case{5, ""}}) {
        FORMATION f;
        LOADFORMATION(f, c.form);
        EXPECT_EQ(battle::DESCRIBE_FORMATION(f), c.want) << c.form;
        EXPECT_EQ(DESCRIBE_FORMATION_BY_ID(c.form), c.want) << c.form;
    }
    // The game's own lump, not the run's copy.
    FORMATION empty;
    SAVEFORMATION(empty, 3);
    FORMATION changed;
    LOADFORMATION(changed, 3);
    // Proves that the empty formation was really saved; without it, the unchanged description
    // below would say nothing about which copy was read.
    EXPECT_EQ(battle::DESCRIBE_FORMATION(changed), "");
    EXPECT_EQ(DESCRIBE_FORMATION_BY_ID(3), "GreenSlime*2 Bat");
    // The formation browser's line.
    install_battle_hooks();
    MAKEBACKUPS();
    FORMATIONBROWSER browser;
    // Looks for the description inside the line, since the browser may put other text around it.
    EXPECT_NE(browser.THING_TEXT_FOR_ID(3).find("GreenSlime*2 Bat"), std::string::npos)
        << browser.THING_TEXT_FOR_ID(3);
}

}  // namespace
}  // namespace battletest
