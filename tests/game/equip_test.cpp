// The equip screen: equipping and unequipping with the inventory, the lists
// of candidates, the controls of both modes and their frames, run in process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/bmodsubs.h"
#include "game/menustuf_equip.h"
#include "game/moresubs.h"
#include "gamedata/boxes.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/textboxes.h"
#include "graphics/allmodex.h"
#include "graphics/text.h"
#include "shop_testing.h"

namespace {

using shoptest::Def;
using shoptest::FixtureGame;
using qeltest::WordRecord;

// The three sound numbers differ so that a test can tell from the list of played sounds how the
// screen answered.
constexpr int SND_ACCEPT = 1, SND_CANCEL = 2, SND_CURSOR = 3;
constexpr int SC_ENTER = 28, SC_ESC = 1, SC_DOWN = 80, SC_RIGHT = 77;
constexpr int CLUB = 0, SWORD = 1, HELM = 2, ODD = 3, JUNK = 4, CAP = 5;

// Word 49 holds the equip slot plus one, so 1 is the weapon slot. The record is returned for the
// caller to chain further fields.
WordRecord equippable(FixtureGame& g, int n, const std::string& name, int slot_plus1) {
    return g.record(Def::itm, n).chars(0, name).word(49, slot_plus1).bit(66, 0);  // hero 0 may wear it
}

// Builds one item for each case the lists must tell apart: two weapons, two pieces for the same
// armour slot, one whose slot number is out of range, and one that is no equipment at all.
FixtureGame equip_game() {
    FixtureGame g = shoptest::ShopTest::shop_game();
    g.gen[173] = SND_ACCEPT;
    g.gen[174] = SND_CANCEL;
    g.gen[175] = SND_CURSOR;
    g.gen[genLevelCap] = g.gen[genMaxLevel] = 99;
    // Words 52 and 53 are the weapon's picture and palette, which show up in the hero's WEP_PIC
    // and WEP_PAL.
    equippable(g, CLUB, "Club", 1).word(52, 7).word(53, 8).chars(9, "A stick");
    // The stat bonuses start at word 54, one word per stat: this is +5 on stat 0 (HP), and the
    // helm's word 56 is +2 on stat 2.
    equippable(g, SWORD, "Sword", 1).word(54, 5).word(52, 3).word(53, 4);
    equippable(g, HELM, "Helm", 2).word(56, 2);
    equippable(g, ODD, "Odd", 7);
    g.record(Def::itm, JUNK).chars(0, "Junk");
    equippable(g, CAP, "Cap", 2);
    // Word 22 makes the club Ann's default weapon, and her HP are 20 before any bonus.
    g.record(Def::dt0, 0).chars(0, "Ann").word(22, CLUB).word(23, 20).word(24, 20);
    return g;
}

class EquipTest : public shoptest::ShopScreenTest {
  protected:
    // Sounds played while opening are dropped, so a test sees only those it causes itself.
    void open_game(const FixtureGame& g) {
        open(g);
        GETSTATNAMES(STATNAMES);
        sounds().clear();
    }
    // Ann joins slot `slot` at level 0 with the club, as the party code adds her.
    static void add_ann(int slot) { ADDHERO(0, slot, 0); }
    // Writes the slot directly and leaves its TEXT empty; a test that reads or draws a caption has
    // to set TEXT itself.
    static void put(int slot, int item, int num = 1) { INVENTORY[slot] = {YES, item, num, "", 0}; }
    // Queues one tick without keys and then one tick for each inner list; an empty list is another
    // idle tick. The input is used up when the menu runs later.
    void keys(std::vector<std::vector<int>> presses) {
        m.tick();
        for (auto& p : presses) m.tick(p);
    }
};

TEST_F(EquipTest, TheDefaultWeaponComesFromNowhereAndGoesNowhere) {
    open_game(equip_game());
    add_ann(0);
    HEROSTATE& h = GAM.HERO[0];
    ASSERT_EQ(h.EQUIP[0].ID, CLUB);
    put(0, SWORD);
    // The club was never in the inventory: equipping the sword uses up the sword and drops the
    // club without storing it.
    EXPECT_TRUE(DOEQUIP(SWORD, 0, 0));
    EXPECT_EQ(COUNTITEM(SWORD), 0);
    EXPECT_EQ(COUNTITEM(CLUB), 0) << "the default weapon is not returned";
    EXPECT_EQ(h.WEP_PIC, 3);
    EXPECT_EQ(h.STAT.MAX.HP, 25);
    // Succeeds although no club is held, because a default weapon needs no inventory item. The
    // sword goes back, and the maximum HP return from 20 + 5 to 20.
    EXPECT_TRUE(DOEQUIP(CLUB, 0, 0));
    EXPECT_EQ(COUNTITEM(SWORD), 1);
    EXPECT_EQ(COUNTITEM(CLUB), 0) << "and not taken";
    EXPECT_EQ(h.WEP_PIC, 7);
    EXPECT_EQ(h.WEP_PAL, 8);
    EXPECT_EQ(h.STAT.MAX.HP, 20);
}

TEST_F(EquipTest, RemovingEverythingKeepsTheDefaultWeapon) {
    open_game(equip_game());
    add_ann(0);
    put(0, SWORD);
    put(1, HELM);
    DOEQUIP(SWORD, 0, 0);
    DOEQUIP(HELM, 0, 1);
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, true);
    EXPECT_EQ(st.MENU[5], "-REMOVE-");
    EXPECT_EQ(st.MENU[6], "-EXIT-  ");
    // Rows 0 to 4 are the equip slots, row 5 removes everything and row 6 leaves.
    st.SLOT = 5;
    // Feeds a single tick straight to the input, so that one call of the controls can be tested
    // without running the whole menu.
    m.input.play(qeltest::TickInput{{SC_ENTER}, {}, "", {}, 0, 0});
    EQUIP_MENU_CONTROLS_SLOT_PICKER(st);
    EXPECT_EQ(GAM.HERO[0].EQUIP[0].ID, CLUB);
    EXPECT_EQ(GAM.HERO[0].EQUIP[1].ID, -1);
    EXPECT_EQ(COUNTITEM(SWORD), 1);
    EXPECT_EQ(COUNTITEM(HELM), 1);
    EXPECT_EQ(COUNTITEM(CLUB), 0);
    EXPECT_EQ(st.MENU[0], "Club    ");
    EXPECT_EQ(st.MENU[1], "        ");
    // One cancel sound covers the whole removal, however many items come off.
    EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CANCEL});
}

TEST_F(EquipTest, TheCandidateListsAndTheirLastEntries) {
    FixtureGame g = equip_game();
    g.record(Def::itm, 6).chars(0, "Foreign").word(49, 2);  // no equip bit for Ann
    open_game(g);
    add_ann(0);
    put(0, HELM);
    put(1, ODD);
    put(2, 6);
    put(3, SWORD);
    put(4, CAP);
    INVENTORY[0].TEXT = "Helm";
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, false);
    // EQ has one list per equip slot, and OFFSET holds inventory slots, not item numbers: the
    // sword lies in inventory slot 3.
    EXPECT_EQ(st.EQ[0].COUNT, 1);
    EXPECT_EQ(st.EQ[0].OFFSET[0], 3);
    ASSERT_EQ(st.EQ[1].COUNT, 2) << "word 49 = 7 is no slot; a foreign item is not offered";
    EXPECT_EQ(st.EQ[1].OFFSET[0], 0);
    EXPECT_EQ(st.EQ[1].OFFSET[1], 4);
    for (int s = 2; s < 5; ++s) EXPECT_EQ(st.EQ[s].COUNT, 0);
    st.SLOT = 1;
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_CAPTION(st, 0), "Helm");
    // The entry at index COUNT follows the real candidates and stands for taking the item off. For
    // armour it reads "Nothing" and its item is -1.
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_CAPTION(st, 2), "Nothing    ");
    st.EQ_CURSOR.PT = 2;
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_ID(st), -1);
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_INFO(st), "");
    st.SLOT = 0;
    st.EQ_CURSOR.PT = 1;
    // On the weapon row the same last entry is the default weapon, with its own item number and
    // description.
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_CAPTION(st, 1), "Club       ");
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_ID(st), CLUB);
    EXPECT_EQ(EQUIP_MENU_AVAILABLE_ITEM_INFO(st), "A stick");
    EXPECT_EQ(EQUIP_MENU_EQUIPPED_ITEM_INFO(st), "A stick");
}

TEST_F(EquipTest, ChoosingNothingReturnsTheArmour) {
    open_game(equip_game());
    add_ann(0);
    put(0, HELM);
    DOEQUIP(HELM, 0, 1);
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, false);
    st.SLOT = 1;
    // Enter opens the list (its only entry "Nothing"), Enter chooses it.
    m.input.play(qeltest::TickInput{{SC_ENTER}, {}, "", {}, 0, 0});
    EQUIP_MENU_CONTROLS_SLOT_PICKER(st);
    ASSERT_EQ(st.MODE, 1);
    // LAST equals the number of candidates, here 0, because the extra last entry is always there.
    EXPECT_EQ(st.EQ_CURSOR.LAST, 0);
    // The bonus is the change against what is worn now: giving up the helm costs its 2 points of
    // stat 2.
    EXPECT_EQ(st.STAT_BONUS[2], -2);
    m.input.play(qeltest::TickInput{{SC_ENTER}, {}, "", {}, 0, 0});
    EQUIP_MENU_CONTROLS_EQUIP_CHANGE(st);
    EXPECT_EQ(st.MODE, 0);
    EXPECT_EQ(GAM.HERO[0].EQUIP[1].ID, -1);
    EXPECT_EQ(COUNTITEM(HELM), 1);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{SND_ACCEPT, SND_CANCEL}));
}

TEST_F(EquipTest, AnEmptySlotWithoutCandidatesDoesNothingSilently) {
    open_game(equip_game());
    add_ann(0);
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, false);
    // Nothing is worn in slot 3 and nothing fits it, so Enter has no list to open. A worn item
    // alone is enough to open one, as in the test before.
    st.SLOT = 3;
    m.input.play(qeltest::TickInput{{SC_ENTER}, {}, "", {}, 0, 0});
    EQUIP_MENU_CONTROLS_SLOT_PICKER(st);
    EXPECT_EQ(st.MODE, 0);
    EXPECT_TRUE(sounds().empty());
}

TEST_F(EquipTest, SwitchingHeroesKeepsTheRow) {
    open_game(equip_game());
    add_ann(0);
    // Slot 1 stays empty, so a single press of Right has to step over it from 0 to 2.
    add_ann(2);
    GAM.HERO[2].NAME = "Two";
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, true);
    st.SLOT = 4;
    m.input.play(qeltest::TickInput{{SC_RIGHT}, {}, "", {}, 0, 0});
    EQUIP_MENU_CONTROLS_SLOT_PICKER(st);
    EXPECT_EQ(st.WHO, 2);
    EXPECT_EQ(st.SLOT, 4);
    EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CURSOR});
    EQUIPMENUSTATE fixed;
    // The last argument decides whether the screen may change heroes.
    EQUIP_MENU_INIT(fixed, 0, false);
    m.input.play(qeltest::TickInput{{SC_RIGHT}, {}, "", {}, 0, 0});
    EQUIP_MENU_CONTROLS_SLOT_PICKER(fixed);
    EXPECT_EQ(fixed.WHO, 0) << "without ALLOW_SWITCH";
}

TEST_F(EquipTest, AFullInventorySwapKeepsTheOldItem) {
    FixtureGame g = equip_game();
    g.gen[genInventorySlots] = 2;  // slots 0..2
    open_game(g);
    add_ann(0);
    put(0, HELM);
    DOEQUIP(HELM, 0, 1);
    put(0, CAP);
    put(1, JUNK, 99);
    put(2, JUNK, 99);
    // Checks the setup: the cap and two full stacks of 99 leave no place for the helm before the
    // swap starts. The swap works only because removing the single cap frees its slot.
    ASSERT_NE(ROOM_FOR_ITEM(HELM, 1), YES);
    EXPECT_TRUE(DOEQUIP(CAP, 0, 1));
    EXPECT_EQ(GAM.HERO[0].EQUIP[1].ID, CAP);
    EXPECT_EQ(COUNTITEM(HELM), 1) << "the helm took the cap's place";
    EXPECT_EQ(COUNTITEM(CAP), 0);

    // Two caps: taking one out frees nothing, so nothing changes.
    put(0, HELM, 2);
    const auto before = INVENTORY;
    // Empties the log, so that the comparison below sees only the refusal.
    take_log();
    EXPECT_FALSE(DOEQUIP(HELM, 0, 1));
    EXPECT_EQ(GAM.HERO[0].EQUIP[1].ID, CAP);
    // A refused swap must leave the inventory as it was, including the helm that was to be taken
    // out.
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(INVENTORY[s].ID, before[s].ID) << s;
        EXPECT_EQ(INVENTORY[s].NUM, before[s].NUM) << s;
    }
    EXPECT_EQ(take_log(), std::vector<std::string>{"doequip: no room for item 5, equip of 2 refused"});
    // The screen answers a refusal with the cancel sound.
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, false);
    st.SLOT = 1;
    EQUIP_MENU_DO_EQUIP(st, HELM);
    EXPECT_EQ(sounds(), std::vector<int32_t>{SND_CANCEL});
}

// The parts every frame shares, composed from the primitives at the screen's coordinates.
void compose_common(int p, const std::string& name) {
    CENTERFUZ(160, 100, 304, 184, 1, p);
    CENTERBOX(84, 18, 140, 16, 4, p);
    // Characters are 8 pixels wide, so 4 per character is half the width: "Ann" starts at 84 - 12
    // = 72, centred in its box.
    EDGEPRINT(name, 84 - 4 * static_cast<int>(name.size()), 13, UILOOK[13], p);
    CENTERBOX(84, 102, 140, 130, 4, p);
}
void compose_info(int p, const std::string& info) {
    // The box is drawn even when there is no description.
    CENTERBOX(160, 192, 312, 16, 4, p);
    EDGEPRINT(info, 160 - 4 * static_cast<int>(info.size()), 187, UILOOK[13], p);
}

TEST_F(EquipTest, TheFramesOfBothModes) {
    FixtureGame g = equip_game();
    g.gen[65] = 22;  // HP capped at 22
    open_game(g);
    add_ann(0);
    put(0, SWORD);
    // The candidate list shows the slot's TEXT, which put() leaves empty.
    INVENTORY[0].TEXT = "Sword";
    CLEARPAGE(VPAGE, 0);
    // Frame 0: mode 0 on the weapon row; frame 1: the list, the sword highlighted.
    keys({{}, {SC_ENTER}, {SC_ESC}, {SC_ESC}});
    EQUIP_MENU(0, true);
    // One frame each for the idle tick, for Enter opening the list and for the first Esc closing
    // it; the second Esc leaves without drawing another.
    ASSERT_EQ(m.backend().presents.size(), 3u);

    const HEROSTATE& h = GAM.HERO[0];
    auto stat_rows = [&](int p, int mode, int tog) {
        for (int s = 0; s < 12; ++s) {
            const int y = 42 + 10 * s;
            std::string label = STATNAMES[s], value = std::to_string(h.STAT.MAX.STA(s));
            int col = UILOOK[1];
            // Only HP changes with the highlighted sword, and only while the list is open.
            if (mode == 1 && s == 0) {
                label += FGCOL_TEXT("+5", UILOOK[5]);
                value = "22";  // 20 + 5 over the cap of 22
                // A total held at the cap blinks between UILOOK[5] and UILOOK[6].
                col = UILOOK[5 + tog];
            }
            EDGEPRINT(label, 20, y, UILOOK[1], p, true);
            // Values are right-aligned to x = 148, so "22" starts at 132.
            EDGEPRINT(value, 148 - 8 * static_cast<int>(value.size()), y, col, p);
        }
        CENTERBOX(236, 75, 80, 78, 4, p);
    };
    // Mode 0, the first tick: tog 1.
    const int p0 = expected_page(0);
    compose_common(p0, "Ann");
    stat_rows(p0, 0, 1);
    const std::vector<std::string> rows = {"Club    ", "        ", "        ", "        ", "        ", "-REMOVE-",
                                           "-EXIT-  "};
    for (int i = 0; i < 7; ++i) {
        // Filled slots and the two commands get the background UILOOK[7], while empty slots keep
        // that of the box. The selected row overrides both.
        int fg = UILOOK[1], bg = i == 0 ? UILOOK[7] : BOXLOOK[0].BGCOL;
        if (i >= 5) bg = UILOOK[7];
        if (i == 0) {
            // The selected row's text is UILOOK[3 + tog], here 4 with tog 1; the list in the
            // second frame has tog 0 and so uses 3.
            fg = UILOOK[4];
            bg = UILOOK[8];
        }
        TEXTCOLOR(fg, bg);
        PRINTSTR(rows[i], 204, 45 + 9 * i, p0);
    }
    // The title box is the text's width plus 16: "Weapon" makes 6 * 8 + 16 = 64.
    CENTERBOX(236, 22, 6 * 8 + 16, 16, 4, p0);
    EDGEPRINT("Weapon", 236 - 24, 17, UILOOK[13], p0);
    compose_info(p0, "A stick");
    EXPECT_EQ(differences(0, p0), 0);

    // Mode 1, the second tick: tog 0.
    const int p1 = expected_page(0);
    compose_common(p1, "Ann");
    stat_rows(p1, 1, 0);
    // The candidate list is drawn over the slot box, so it has to come after stat_rows.
    CENTERBOX(236, 100, 96, 152, 4, p1);
    TEXTCOLOR(UILOOK[3], UILOOK[8]);
    PRINTSTR("Sword", 192, 28, p1);
    TEXTCOLOR(UILOOK[1], 0);
    PRINTSTR("Club       ", 192, 36, p1);
    compose_info(p1, "");
    EXPECT_EQ(differences(1, p1), 0);
}

TEST_F(EquipTest, AHiddenStatLeavesNoGap) {
    open_game(equip_game());
    add_ann(0);
    EQUIPMENUSTATE st;
    EQUIP_MENU_INIT(st, 0, false);
    RELOAD::NODE* options = RELOAD::GETCHILDBYNAME(static_cast<RELOAD::NODE*>(st.HERO.RELD), "stat_options");
    ASSERT_NE(options, nullptr);
    // Marks stat 1 as hidden in the hero's loaded definition; the check below makes sure the mark
    // is understood before the drawing is judged.
    RELOAD::SETCHILDNODE(RELOAD::APPENDCHILDNODE(options, "stat", 1), "hide");
    ASSERT_TRUE(SHOULD_HIDE_HERO_STAT(st.HERO, 1));
    const int p = expected_page(0);
    EQUIP_MENU_DRAW(st, p);
    // Row 1 (y 52) holds stat 2; eleven rows end at y 150, the twelfth (y 152) stays empty.
    const int q = expected_page(0);
    const std::string atk = STATNAMES[2];
    // This page holds nothing but the expected label, so its non-zero pixels are the ones to
    // compare.
    EDGEPRINT(atk, 20, 52, UILOOK[1], q, true);
    const Frame* a = VPAGES[p];
    const Frame* b = VPAGES[q];
    int differ = 0, below = 0;
    for (int y = 52; y < 60; ++y)
        for (int x = 20; x < 20 + 8 * static_cast<int>(atk.size()); ++x)
            differ += a->image[y * a->pitch + x] != b->image[y * b->pitch + x] && b->image[y * b->pitch + x] != 0;
    const Frame* bg = VPAGES[p];
    for (int y = 152; y < 160; ++y)
        for (int x = 20; x < 148; ++x) below += bg->image[y * bg->pitch + x] == UILOOK[1];
    EXPECT_EQ(differ, 0);
    EXPECT_EQ(below, 0) << "no twelfth row";
}

}  // namespace

namespace {

// Without a cap the new total of a +5 candidate blinks between "Selected"
// and its flash, beside the stat name and "+5". The total stops at the top
// of the range: a script may have set the base there.
TEST_F(EquipTest, APlusFiveCandidateBlinks) {
    struct Case {
        int32_t base_hp;
        std::string total;
    };
    // INT32_MAX - 2 plus 5 would pass the top of the range by 3, so the total must stop at
    // 2147483647 and not wrap to a negative number.
    for (const Case& c : {Case{20, "25"}, Case{INT32_MAX - 2, "2147483647"}}) {
        SCOPED_TRACE(c.total);
        open_game(equip_game());
        add_ann(0);
        put(0, SWORD);
        GAM.HERO[0].STAT.BASE.HP = c.base_hp;
        EQUIPMENUSTATE st;
        EQUIP_MENU_INIT(st, 0, false);
        st.SLOT = 0;
        // Sets up the open list by hand instead of through Enter; the bonuses then have to be
        // computed by the call below.
        st.MODE = 1;
        st.EQ_CURSOR.LAST = st.EQ[0].COUNT;
        EQUIP_MENU_STAT_BONUS(st);
        ASSERT_EQ(st.STAT_BONUS[0], 5);
        // The bonus stays 5 in both cases: the limit applies to the total shown, not to the bonus.
        EXPECT_EQ(st.STAT_TOTAL_BONUS[0], 5);
        const int right = 148 - 8 * static_cast<int>(c.total.size());
        for (int tog : {0, 1}) {
            st.TOG = tog;
            const int got = expected_page(0);
            EQUIP_MENU_DRAW(st, got);
            const int want = expected_page(0);
            // Both pages get the same drawing and the expected text is printed over one of them.
            // If the screen already shows that text, printing it again changes nothing.
            EQUIP_MENU_DRAW(st, want);
            // The first row as it should read, printed over the drawn screen.
            EDGEPRINT(STATNAMES[0] + "+5", 20, 42, UILOOK[1], want, true);
            EDGEPRINT(c.total, right, 42, UILOOK[3 + tog], want);
            const Frame* a = VPAGES[got];
            const Frame* b = VPAGES[want];
            int differ = 0, before = 0;
            for (int y = 42; y < 52; y++) {
                for (int x = 0; x < 160; x++) differ += a->image[y * a->pitch + x] != b->image[y * b->pitch + x];
                // The character cell left of the total (where a minus sign would stand) is background.
                for (int x = right - 8; x < right; x++)
                    before += a->image[y * a->pitch + x] != a->image[y * a->pitch + right - 9];
            }
            EXPECT_EQ(differ, 0) << "tog " << tog;
            EXPECT_EQ(before, 0) << "tog " << tog;
        }
    }
}

}  // namespace

namespace {

TEST_F(EquipTest, TheMouseOnTheSlotList) {
    open_game(equip_game());
    SET_GEN_BOOL("/mouse/mouse_menus", true);
    add_ann(0);
    // A release on row 6 ("-EXIT-", y 99..107) moves the cursor there and
    // leaves at once; one outside both boxes just leaves.
    struct Case {
        XYPAIR at;
        std::vector<int32_t> sounds;
    };
    // Both cases start with the accept sound and end with the cancel sound of leaving; the cursor
    // sound appears only where the click moves the selection.
    for (const Case& c : {Case{{210, 100}, {SND_ACCEPT, SND_CURSOR, SND_CANCEL}},
                          Case{{300, 190}, {SND_ACCEPT, SND_CANCEL}}}) {
        // Both cases run in one test, so the sounds, the queued input and the overrun count of the
        // first must not reach the second.
        sounds().clear();
        m.input.schedule.clear();
        m.input.overruns = 0;
        m.tick();
        click(c.at);
        m.quiet(1);  // the flush on leaving
        EQUIP_MENU(0, true);
        // An overrun would mean the menu asked for more ticks than were queued, so it did not
        // leave at once.
        EXPECT_EQ(m.overruns(), 0) << c.at.X;
        EXPECT_EQ(sounds(), c.sounds) << c.at.X;
    }
}

}  // namespace
