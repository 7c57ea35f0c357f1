// Victory: the gold paid, the experience shared among the party, and the
// pages of the victory display, each compared with the page composed from
// the display's boxes and lines; what advances a page; the items found.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle_attack_testing.h"
#include "game/menustuf.h"
#include "gamedata/boxes.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "support/input_script.h"

namespace battletest {
namespace {

using Def = FixtureGame::Def;

// The two preference bits the sharing cases switch: with the first set a hero at 0 HP takes a
// share, with the second set everyone gets the full amount.
constexpr int32_t PREF_DEAD_GAIN = 19, PREF_NO_DIVIDE = 30;
// The x codes the expected lines are drawn with: the gold and experience page uses the first, the
// level-up, spell and item pages the second.
constexpr int32_t CENTRED = 40400000, CENTRED_KEPT = 131300000;
constexpr int FIRE = 2;

// Fixture that runs the victory display without the battle loop. A test either calls
// TRIGGER_VICTORY, which pays and shares the rewards, or sets VIC.STATE to start at a chosen page;
// then it ticks and compares the pixels of vis.
class Victory : public AttackTest {
  protected:
    void SetUp() override {
        AttackTest::SetUp();
        FixtureGame g = slot_game();
        JoinedAttack(g, FIRE).name("Fire").word(117, 5);  // learned with sound 4
        g.record(Def::itm, 1).chars(0, "Potion");
        for (int i = 2; i <= 19; i++) g.record(Def::itm, i).chars(0, "Thing" + std::to_string(i));
        // Items 2 to 19 make 18 kinds, one more than the rewards can hold.
        g.gen[genLastItem] = 19;
        open_slot_game(g);
        // Slot 0 is emptied so that the party holds only the heroes a test puts there.
        GAM.HERO[0] = HEROSTATE{};
    }
    void TearDown() override {
        // Preference bits, GEN words and GOLD are globals that would otherwise carry over into the
        // next test.
        for (int32_t bit : {PREF_DEAD_GAIN, PREF_NO_DIVIDE}) SETPREFBIT(bit, NO);
        for (int32_t w : {genVictorySong, genReserveExpPercent, genLockedReserveExpPercent, genVictoryAdvanceTicks})
            GEN[w] = 0;
        GOLD = 0;
        AttackTest::TearDown();
    }
    // Returns the hero by reference, so a test can set LEV_GAIN or the spells on the record in the
    // party itself.
    static HEROSTATE& hero(int slot, const std::string& name, int hp = 10) {
        HEROSTATE& h = put_hero(slot, name, hp, 10);
        return h;
    }
    // One tick of the display as the loop runs it, on a cleared page; true
    // while the battle goes on.
    bool tick(Records& r, const qeltest::TickInput& in = {}) {
        m.input.play(in);
        CLEARPAGE(vis, 0);
        // The delay ends before anything is drawn: the tick after VICEXITDELAY is reached skips
        // the display and returns false.
        if (r.bat.VIC.STATE == VICEXITDELAY) r.bat.VIC.STATE = VICEXIT;
        if (r.bat.VIC.STATE > 0) SHOW_VICTORY(r.bat, r.bslot, vis);
        return r.bat.VIC.STATE != VICEXIT;
    }
    bool use(Records& r) { return tick(r, qeltest::pressing({scEnter})); }
    // A cleared page with the standard box and the lines (text, y) centred
    // as the display centres them.
    static std::vector<uint8_t> composed(std::vector<std::pair<std::string, int>> lines, int x_code,
                                         bool box = true) {
        // Drawn on a page of its own, box first and text over it, so vis stays untouched for the
        // comparison. An empty list of lines gives the bare box.
        const int32_t page = ALLOCATEPAGE(320, 200);
        CLEARPAGE(page, 0);
        if (box) CENTERFUZ(160, 30, 280, 50, 1, page);
        for (const auto& [text, y] : lines) EDGEPRINT(text, x_code, y, UILOOK[13], page);
        std::vector<uint8_t> out = qeltest::ModalSandbox::pixels(page);
        FREEPAGE(page);
        return out;
    }
    std::vector<uint8_t> shown() const { return qeltest::ModalSandbox::pixels(vis); }
    static std::vector<uint8_t> blank() {
        const int32_t page = ALLOCATEPAGE(320, 200);
        CLEARPAGE(page, 0);
        std::vector<uint8_t> out = qeltest::ModalSandbox::pixels(page);
        FREEPAGE(page);
        return out;
    }
};

TEST_F(Victory, NothingToShowTakesFourSilentTicks) {
    hero(0, "Ava");
    Records& r = records();
    TRIGGER_VICTORY(r.bat, r.bslot);
    EXPECT_EQ(r.bat.VIC.STATE, VICGOLDEXP);
    int calls = 0;
    while (true) {
        // Read before the tick, which changes the state. The last tick only turns the delay into
        // the exit, so it is not counted.
        const bool shows = r.bat.VIC.STATE > 0 && r.bat.VIC.STATE != VICEXITDELAY;
        if (!tick(r)) break;
        calls += shows;
        EXPECT_EQ(shown(), blank()) << calls;
        ASSERT_LT(calls, 10);
    }
    EXPECT_EQ(calls, 4);
}

TEST_F(Victory, TheExperienceShares) {
    // Slots 0 to 3 are the active party, slot 5 a reserve; want is the experience this hero should
    // end with.
    struct Hero {
        int slot, hp;
        bool locked;
        int32_t want;
    };
    // exper is the whole reward, and share is what TRIGGER_VICTORY leaves in REW.EXPER, one active
    // hero's part.
    struct Case {
        const char* what;
        std::vector<Hero> heroes;
        int32_t exper, reserve, locked_reserve;
        bool dead_gain, no_divide;
        int32_t share;
    };
    // An active hero weighs 1 and a reserve hero its percentage. With a reserve at 50, 90 / 1.5
    // gives 60 to the active hero and half of that, 30, to the reserve. A locked hero goes by the
    // locked percentage instead: at 100, 90 / 2 gives 45 each. A dead hero left out does not count
    // in the divisor either.
    const Case cases[] = {
        {"two active heroes", {{0, 10, false, 50}, {1, 10, false, 50}}, 100, 0, 0, false, false, 50},
        {"undivided", {{0, 10, false, 100}, {1, 10, false, 100}}, 100, 0, 0, false, true, 100},
        {"a reserve at half", {{0, 10, false, 60}, {5, 10, false, 30}}, 90, 50, 90, false, false, 60},
        {"a locked reserve", {{0, 10, false, 45}, {5, 10, true, 45}}, 90, 50, 100, false, false, 45},
        {"the dead get none", {{0, 10, false, 100}, {1, 0, false, 0}}, 100, 0, 0, false, false, 100},
        {"unless bit 19", {{0, 10, false, 50}, {1, 0, false, 50}}, 100, 0, 0, true, false, 50},
    };
    for (const Case& c : cases) {
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (const Hero& h : c.heroes) {
            HEROSTATE& s = hero(h.slot, "H" + std::to_string(h.slot), h.hp);
            s.LOCKED = h.locked ? YES : NO;
        }
        GEN[genReserveExpPercent] = c.reserve;
        GEN[genLockedReserveExpPercent] = c.locked_reserve;
        SETPREFBIT(PREF_DEAD_GAIN, c.dead_gain ? YES : NO);
        SETPREFBIT(PREF_NO_DIVIDE, c.no_divide ? YES : NO);
        Records& r = records();
        // Only the active slots have a battle record, and its HP has to agree with the party's for
        // a hero to be dead or alive in both.
        for (const Hero& h : c.heroes)
            if (h.slot < 4) {
                r.bslot[h.slot].STAT.CUR.HP = h.hp;
                r.bslot[h.slot].STAT.MAX.HP = 10;
            }
        r.bat.REW.EXPER = c.exper;
        TRIGGER_VICTORY(r.bat, r.bslot);
        EXPECT_EQ(r.bat.REW.EXPER, c.share) << c.what;
        for (const Hero& h : c.heroes) EXPECT_EQ(GAM.HERO[h.slot].EXP_CUR, h.want) << c.what << " " << h.slot;
        // The display names the share.
        tick(r);
        // No gold was found, yet the experience line keeps its place at y 28 instead of moving up
        // to 16.
        EXPECT_EQ(shown(), composed({{"Gained " + std::to_string(c.share) + " Experience!", 28}}, CENTRED))
            << c.what;
    }
    // Without heroes the amount stays whole.
    for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
    EXPECT_EQ(DISTRIBUTE_PARTY_EXPERIENCE(77), 77);
}

TEST_F(Victory, TheGoldIsPaid) {
    struct Case {
        int32_t gold, plunder, want;
    };
    // The first sum, 2000000020, is cut to the cap of 2000000000. The third, 4000000000, does not
    // fit in 32 signed bits, so it must not wrap before the cap applies. A debt stays negative.
    const Case cases[] = {{1999999990, 30, 2000000000}, {-100, 30, -70}, {2000000000, 2000000000, 2000000000},
                          {5, 30, 35}};
    hero(0, "Ava");
    for (const Case& c : cases) {
        Records& r = records();
        GOLD = c.gold;
        r.bat.REW.PLUNDER = c.plunder;
        TRIGGER_VICTORY(r.bat, r.bslot);
        EXPECT_EQ(GOLD, c.want) << c.gold << " + " << c.plunder;
    }
    // The page with both lines, until the player goes on.
    Records& r = records();
    r.bat.REW.PLUNDER = 30;
    r.bat.REW.EXPER = 20;
    // Set directly, so nothing is paid or shared and the page shows the amounts as given.
    r.bat.VIC.STATE = VICGOLDEXP;
    const std::vector<uint8_t> want = composed({{"Found 30 $!", 16}, {"Gained 20 Experience!", 28}}, CENTRED);
    // Guards the comparisons below: if the text drew nothing, two bare boxes would match.
    ASSERT_NE(want, composed({}, CENTRED)) << "the lines show";
    for (int t = 0; t < 3; t++) {
        tick(r);
        EXPECT_EQ(shown(), want) << t;
        EXPECT_EQ(r.bat.VIC.STATE, VICGOLDEXP);
    }
    use(r);
    EXPECT_EQ(r.bat.VIC.STATE, VICLEVELUP);
    // The box stays on the next pages.
    tick(r);
    EXPECT_EQ(shown(), composed({}, CENTRED));
}

TEST_F(Victory, TheLevelUpPage) {
    hero(0, "Ava").LEV_GAIN = 1;
    // Bob is in slot 2 but takes the second line, as heroes without a gain leave no gap.
    hero(2, "Bob").LEV_GAIN = 2;
    Records& r = records();
    r.bat.VIC.STATE = VICLEVELUP;
    tick(r);
    // Fewer than four heroes still take the four-line box: centred on y 30, 50 high.
    EXPECT_EQ(shown(), composed({{"Level up for Ava", 12}, {"2 levels for Bob", 22}}, CENTRED_KEPT));
    use(r);
    EXPECT_EQ(r.bat.VIC.STATE, VICSPELLS);
    // Six heroes: a box centred on y 40, 70 high.
    const char* names[] = {"A", "B", "C", "D", "E", "F"};
    // Slots 0 to 3, then 6 and 7: active and reserve heroes share one list.
    for (int i = 0; i < 6; i++) hero(i < 4 ? i : i + 2, names[i]).LEV_GAIN = 1;
    r.bat.VIC.STATE = VICLEVELUP;
    // The box flag carries over from page to page; clearing it makes this scene start afresh.
    r.bat.VIC.BOX = NO;
    tick(r);
    const int32_t page = ALLOCATEPAGE(320, 200);
    CLEARPAGE(page, 0);
    // The top stays at y 5 (40 - 35, as 30 - 25 before); two more lines add 20 to the height.
    CENTERFUZ(160, 40, 280, 70, 1, page);
    for (int i = 0; i < 6; i++) EDGEPRINT(std::string("Level up for ") + names[i], CENTRED_KEPT, 12 + 10 * i, UILOOK[13], page);
    EXPECT_EQ(shown(), qeltest::ModalSandbox::pixels(page));
    FREEPAGE(page);
}

TEST_F(Victory, ALearnedSpellAndTheFoundItems) {
    HEROSTATE& ava = hero(0, "Ava");
    // A spell place holds the attack's number plus one, here 3. The learn bit is list * 24 +
    // place, 26 for list 1, place 2; the two lines must name the same place.
    ava.SPELLS[1][2] = FIRE + 1;
    SETBIT(ava.LEARNMASK, 0, 1 * 24 + 2, 1);
    Records& r = records();
    r.bat.REW.ADD_ITEM(1, 1);
    r.bat.REW.ADD_ITEM(2, 2);
    // A kind added again joins its earlier entry, so item 2 gets one page with 3.
    r.bat.REW.ADD_ITEM(2, 1);
    r.bat.VIC.STATE = VICLEVELUP;
    tick(r);  // no level-ups: on at once
    sounds().clear();
    tick(r);  // the scan finds the spell and plays its sound
    ASSERT_EQ(sounds().size(), 1u);
    EXPECT_EQ(sounds()[0].num, 4);
    tick(r);
    EXPECT_EQ(shown(), composed({{"Ava learned Fire", 22}}, CENTRED_KEPT));
    use(r);
    tick(r);  // the scan runs on to the end and the items begin
    EXPECT_EQ(r.bat.VIC.STATE, VICITEMS);
    EXPECT_EQ(COUNTITEM(1), 0);
    tick(r);
    EXPECT_EQ(shown(), composed({{"Found a Potion", 22}}, CENTRED_KEPT));
    EXPECT_EQ(COUNTITEM(1), 1) << "given when its page shows";
    EXPECT_EQ(COUNTITEM(2), 0);
    use(r);
    tick(r);
    EXPECT_EQ(shown(), composed({{"Found 3 Thing2", 22}}, CENTRED_KEPT));
    EXPECT_EQ(COUNTITEM(2), 3);
    use(r);
    tick(r);
    EXPECT_EQ(r.bat.VIC.STATE, VICEXITDELAY);
    EXPECT_FALSE(tick(r));
}

TEST_F(Victory, SeventeenKindsAtMost) {
    REWARDSSTATE rew;
    // Items 2 to 18 fill FOUND[0] to FOUND[16]; item 19 is dropped with one report.
    for (int i = 2; i <= 19; i++) rew.ADD_ITEM(i, 1);
    int lines = 0;
    for (const qeltest::ChannelReport& rep : take_reports()) lines += rep.msg == "Found items array full!";
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(rew.FOUND[16].ID, 18);
    // A full list still takes more of a kind it holds: item 5 is at index 3, and 1 + 2 makes 3.
    rew.ADD_ITEM(5, 2);
    EXPECT_EQ(rew.FOUND[3].NUM, 3);
}

TEST_F(Victory, WhatAdvancesAPage) {
    hero(0, "Ava");
    struct Case {
        const char* what;
        qeltest::TickInput in;
        int32_t auto_ticks;
        // Counts the tick that leaves the page, so a wait of 5 shows it five times and goes on in
        // the sixth.
        int ticks_to_advance;
    };
    qeltest::TickInput release_left;
    release_left.mouse = XYPAIR{100, 100};
    qeltest::TickInput press_left = release_left;
    press_left.buttons = MOUSELEFT;
    const Case cases[] = {
        {"use", qeltest::pressing({scEnter}), 0, 1},
        {"cancel", qeltest::pressing({scEsc}), 0, 1},
        {"by itself after 5 ticks", {}, 5, 6},
    };
    for (const Case& c : cases) {
        Records& r = records();
        GEN[genVictoryAdvanceTicks] = c.auto_ticks;
        r.bat.REW.PLUNDER = 1;
        r.bat.VIC.STATE = VICGOLDEXP;
        int t = 0;
        // The limit of 20 ends the loop if the page never advances, and the count then fails the
        // check.
        while (r.bat.VIC.STATE == VICGOLDEXP && t < 20) {
            tick(r, c.in);
            t++;
        }
        EXPECT_EQ(t, c.ticks_to_advance) << c.what;
    }
    // A left release.
    GEN[genVictoryAdvanceTicks] = 0;
    Records& r = records();
    r.bat.REW.PLUNDER = 1;
    r.bat.VIC.STATE = VICGOLDEXP;
    // The press alone must not advance the page; only the tick where the button is up again does.
    tick(r, press_left);
    EXPECT_EQ(r.bat.VIC.STATE, VICGOLDEXP);
    tick(r, release_left);
    EXPECT_EQ(r.bat.VIC.STATE, VICLEVELUP);
}

TEST_F(Victory, TheVictorySong) {
    hero(0, "Ava");
    // The song is stored plus one: 4 plays song 3, which leaves 0 free to mean no change.
    GEN[genVictorySong] = 4;
    PRESENTSONG = -1;
    Records& r = records();
    TRIGGER_VICTORY(r.bat, r.bslot);
    EXPECT_EQ(PRESENTSONG, 3);
    GEN[genVictorySong] = 0;
    PRESENTSONG = 7;
    TRIGGER_VICTORY(r.bat, r.bslot);
    EXPECT_EQ(PRESENTSONG, 7) << "0 keeps the music";
}

}  // namespace
}  // namespace battletest
