// Script menu commands.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/menustack.h"
#include "scriptcommands/scriptcommands_menuhandles.h"
#include "gamedata/genwords.h"
#include "scriptcommands/world_testing.h"

namespace cmdtest {
namespace {

// Drives the script menu commands by number through call() and checks three things: the answer,
// the engine's own MENUS and MSTATES entries, and the reports collected in reports_. Commands pass
// menus and items as handles, while the engine's arrays are indexed by slot, so slot_of() bridges
// the two. Tests that need captioned items build them with menu_with(), which updates the menu
// states once the last item is in. reports_ gathers across calls, so a test clears it before it
// reads one particular report.
constexpr int32_t OPENMENU = 274, READMENUINT = 275, WRITEMENUINT = 276, READMENUITEMINT = 277,
                  WRITEMENUITEMINT = 278, CREATEMENU = 279, CLOSEMENU = 280, TOPMENU_ = 281,
                  BRINGMENUFORWARD = 282, ADDMENUITEM = 283, DELETEMENUITEM = 284, GETMENUITEMCAPTION = 285,
                  SETMENUITEMCAPTION = 286, BOTTOMMENU = 289, PREVIOUSMENU = 290, NEXTMENU = 291,
                  MENUITEMBYSLOT = 292, PREVIOUSMENUITEM = 293, NEXTMENUITEM = 294, SELECTEDMENUITEM = 295,
                  SELECTMENUITEM = 296, PARENTMENU = 297, GETMENUID = 298, SWAPMENUITEMS = 299,
                  FINDMENUITEMCAPTION = 300, FINDMENUID = 301, MENUISOPEN = 302, MENUITEMSLOT = 303,
                  USEMENUITEM = 432, MENUITEMBYTRUESLOT = 517, MENUITEMTRUESLOT = 518, MENUITEMATPIXEL = 619,
                  MENUITEMSELECTABLE = 671, MENUITEMDISABLED = 672, MENUITEMVISIBLE = 673;
// Item settings by file word.
constexpr int32_t ITEM_SUBTYPE = 23, ITEM_TAG1 = 24, ITEM_BITS = 28;

class MenuCommands : public WorldTest {
  protected:
    void SetUp() override {
        WorldTest::SetUp();
        // Menu IDs 0 to 3 are valid with this, so the IDs 4 and -1 tried in BadHandlesAndMenuIds
        // lie just outside the range on either side.
        GEN[genLastMenu] = 3;
    }
    // A script-built menu with captions, and its item handles.
    int32_t menu_with(const std::vector<std::string>& captions, std::vector<int32_t>& items) {
        const int32_t menu = call(CREATEMENU);
        for (const std::string& c : captions) {
            // Handles are appended in caption order, so with an empty vector passed in, items[i]
            // belongs to captions[i].
            items.push_back(call(ADDMENUITEM, {menu}));
            // The caption command takes a string ID, not text, so each caption travels through
            // script string 9. That string is overwritten on every pass, which is why tests keep
            // their own texts in other strings.
            PLOTSTR[9].S = c;
            call(SETMENUITEMCAPTION, {items.back(), 9});
        }
        // What the main loop does before the menu is next drawn.
        UPDATE_MENU_STATES();
        return menu;
    }
    // Gives the present index of a menu in MSTATES. It is looked up at each use because the handle
    // stays with the menu, while its place in the stack can change.
    static int32_t slot_of(int32_t handle) { return scriptcommands::FIND_MENU_HANDLE(handle); }
};

TEST_F(MenuCommands, TheStackOfOpenMenus) {
    EXPECT_EQ(call(TOPMENU_), 0);
    EXPECT_EQ(call(BOTTOMMENU), 0);
    const int32_t a = call(CREATEMENU);
    ASSERT_GT(a, 0);
    // A menu built by script starts out letting gameplay go on beneath it.
    EXPECT_NE(MENUS[TOPMENU]->ALLOW_GAMEPLAY, NO);
    EXPECT_EQ(call(TOPMENU_), a);
    EXPECT_EQ(call(BOTTOMMENU), a);
    const int32_t b = call(CREATEMENU);
    // With a at the bottom and b on top, "next" goes towards the top and "previous" towards the
    // bottom, and stepping off either end answers 0. A script-built menu has no menu ID, hence -1.
    // Asking whether 999 is open is a plain question: it answers 0 without a report.
    const struct {
        int32_t id, arg, result;
    } walks[] = {
        {TOPMENU_, 0, b},     {BOTTOMMENU, 0, a}, {PREVIOUSMENU, a, 0}, {NEXTMENU, a, b}, {PREVIOUSMENU, b, a},
        {NEXTMENU, b, 0},     {GETMENUID, a, -1}, {MENUISOPEN, a, 1},   {MENUISOPEN, 999, 0},
    };
    for (const auto& w : walks) EXPECT_EQ(call(w.id, {w.arg}), w.result) << w.id << " " << w.arg;
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // The order turns from a, b into b, a, so closing a afterwards leaves b as both top and
    // bottom.
    call(BRINGMENUFORWARD, {a});
    EXPECT_EQ(call(TOPMENU_), a);
    call(CLOSEMENU, {a});
    EXPECT_EQ(call(MENUISOPEN, {a}), 0);
    EXPECT_EQ(call(TOPMENU_), b);
    EXPECT_EQ(call(BOTTOMMENU), b);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MenuCommands, BadHandlesAndMenuIds) {
    // The number in brackets is the report's level: 4 for a bad menu ID, 5 for a bad handle. The
    // answers are not uniform: for item handle 0, the disabled and visible queries answer 1, the
    // selectable query 0. SELECTEDMENUITEM with -1 names no particular menu, so with none open it
    // answers 0 silently.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
        std::string report;
    } cases[] = {
        {OPENMENU, {4, 0}, 0, "[4] openmenu: invalid menu ID 4"},
        {OPENMENU, {-1, 0}, 0, "[4] openmenu: invalid menu ID -1"},
        {FINDMENUID, {4}, 0, "[4] findmenuid: invalid menu ID 4"},
        {CLOSEMENU, {77}, 0, "[5] closemenu: Invalid menu handle 77"},
        {NEXTMENU, {77}, 0, "[5] nextmenu: Invalid menu handle 77"},
        {READMENUINT, {77, 12}, 0, "[5] readmenuint: Invalid menu handle 77"},
        {ADDMENUITEM, {77}, 0, "[5] addmenuitem: Invalid menu handle 77"},
        {MENUITEMDISABLED, {0}, 1, "[5] menuitemdisabled: invalid menu item handle 0"},
        {MENUITEMVISIBLE, {0}, 1, "[5] menuitemvisible: invalid menu item handle 0"},
        {MENUITEMSELECTABLE, {0}, 0, "[5] menuitemselectable: invalid menu item handle 0"},
        {PARENTMENU, {0}, 0, "[5] parentmenu: invalid menu item handle 0"},
        {SELECTEDMENUITEM, {-1}, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        // Cleared for each row, so that only_report() sees this row's report alone.
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), c.result);
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
        // TOPMENU is -1 while the stack is empty. No row may leave a menu open, since the -1 row
        // at the end relies on there being none.
        EXPECT_EQ(TOPMENU, -1);
    }
}

TEST_F(MenuCommands, ItemsByHandlePositionAndTrueOrder) {
    std::vector<int32_t> items;
    const int32_t menu = menu_with({"Alpha", "Beta", "Gamma"}, items);
    ASSERT_EQ(items.size(), 3u);
    // Picks an item other than the first, so the SELECTEDMENUITEM rows below can tell a real
    // selection from a default of slot 0.
    ASSERT_EQ(call(SELECTMENUITEM, {items[1]}), 1);
    // Slots count from 0, so three items fill 0 to 2. Slot 3, true slot -1 and a step past either
    // end all answer 0 without a report.
    const struct {
        int32_t id;
        std::vector<int32_t> args;
        int32_t result;
    } cases[] = {
        {MENUITEMSLOT, {items[2]}, 2},
        {PARENTMENU, {items[1]}, menu},
        {MENUITEMBYSLOT, {menu, 1, 0}, items[1]},
        {MENUITEMBYSLOT, {menu, 3, 0}, 0},
        {PREVIOUSMENUITEM, {items[0], 0}, 0},
        {NEXTMENUITEM, {items[0], 0}, items[1]},
        {NEXTMENUITEM, {items[2], 0}, 0},
        {MENUITEMBYTRUESLOT, {menu, 2}, items[2]},
        {MENUITEMBYTRUESLOT, {menu, 3}, 0},
        {MENUITEMBYTRUESLOT, {menu, -1}, 0},
        {MENUITEMTRUESLOT, {items[1]}, 1},
        {SELECTEDMENUITEM, {menu}, items[1]},
        {SELECTEDMENUITEM, {-1}, items[1]},
    };
    for (const auto& c : cases) EXPECT_EQ(call(c.id, c.args), c.result) << c.id << " " << c.args[0];
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // Swapping changes display and true order alike.
    call(SWAPMENUITEMS, {items[0], items[2]});
    // The order is now Gamma, Beta, Alpha: items[2] stands in slot 0 and items[0] in true slot 2.
    EXPECT_EQ(call(MENUITEMBYSLOT, {menu, 0, 0}), items[2]);
    EXPECT_EQ(call(MENUITEMTRUESLOT, {items[0]}), 2);
    // Deleting Beta closes the gap, which moves Alpha from slot 2 to slot 1. The deleted item's
    // handle is refused from then on.
    call(DELETEMENUITEM, {items[1]});
    EXPECT_EQ(call(MENUITEMBYSLOT, {menu, 1, 0}), items[0]);
    EXPECT_EQ(call(PARENTMENU, {items[1]}), 0);
    EXPECT_TRUE(reported(5, "parentmenu: invalid menu item handle " + std::to_string(items[1]))) << all_reports();
}

TEST_F(MenuCommands, CaptionsAndTheUpdateMark) {
    std::vector<int32_t> items;
    const int32_t menu = menu_with({"Alpha", "Beta"}, items);
    // Building the menu may have set the mark, so it is cleared by hand to show what the next
    // command does to it. Renaming leaves it clear, while writing an item's or a menu's integer
    // sets it.
    MSTATES[slot_of(menu)].NEED_UPDATE = NO;
    PLOTSTR[1].S = "Renamed";
    call(SETMENUITEMCAPTION, {items[0], 1});
    EXPECT_EQ(MSTATES[slot_of(menu)].NEED_UPDATE, NO);
    call(GETMENUITEMCAPTION, {items[0], 2});
    EXPECT_EQ(PLOTSTR[2].S, "Renamed");
    call(WRITEMENUITEMINT, {items[0], ITEM_TAG1, 0});
    EXPECT_NE(MSTATES[slot_of(menu)].NEED_UPDATE, NO);
    MSTATES[slot_of(menu)].NEED_UPDATE = NO;
    call(WRITEMENUINT, {menu, 13, 4});
    EXPECT_NE(MSTATES[slot_of(menu)].NEED_UPDATE, NO);
    EXPECT_EQ(call(READMENUINT, {menu, 13}), 4);
    EXPECT_EQ(call(READMENUITEMINT, {items[1], ITEM_SUBTYPE}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
    // The answer 0 could also be a stored value, so the report is what tells a refused offset from
    // a real 0.
    EXPECT_EQ(call(READMENUINT, {menu, 26}), 0);
    EXPECT_EQ(only_report(), "[5] readmenuint: read_menu_int: 26 is an invalid integer offset");
    reports_.clear();
    call(GETMENUITEMCAPTION, {items[0], 100});
    EXPECT_EQ(only_report(), "[4] getmenuitemcaption: invalid string ID 100");
}

TEST_F(MenuCommands, FindingACaption) {
    std::vector<int32_t> items, others;
    const int32_t menu = menu_with({"Same", "Other", "Same"}, items);
    // The second menu lies on top and has the same caption, so the search must go by the menu
    // handle it is given and not by the topmost menu.
    menu_with({"Same"}, others);
    PLOTSTR[1].S = "Same";
    // The search begins behind the "after" item, or at the first item when that is 0. After
    // items[0] it passes over "Other" to items[2], and after items[2] it does not wrap round. An
    // "after" item from another menu is refused even though its caption matches.
    const struct {
        int32_t after, result;
        std::string report;
    } cases[] = {
        {0, items[0], ""},
        {items[0], items[2], ""},
        {items[2], 0, ""},
        {others[0], 0, "[5] find menu item caption: 'search after' menu item doesn't belong to the same menu"},
        {999, 0, "[5] findmenuitemcaption: invalid menu item handle 999"},
    };
    for (const auto& c : cases) {
        reports_.clear();
        EXPECT_EQ(call(FINDMENUITEMCAPTION, {menu, 1, c.after, 0}), c.result) << c.after;
        EXPECT_EQ(reports_.empty() ? std::string() : only_report(), c.report);
    }
}

TEST_F(MenuCommands, SelectingAndTheItemQueriesAfterAnUpdate) {
    std::vector<int32_t> items;
    const int32_t menu = menu_with({"Plain", "Unselectable", "Disabled", "Hidden"}, items);
    // One word at a time makes each state. Subtype 2 alone takes away selectability, and the tag
    // condition 5 disables an item. Bit 1 on top of that condition hides the disabled item as
    // well. The test does not call UPDATE_MENU_STATES() after these writes, yet expects answers
    // that fit them.
    call(WRITEMENUITEMINT, {items[1], ITEM_SUBTYPE, 2});
    call(WRITEMENUITEMINT, {items[2], ITEM_TAG1, 5});
    call(WRITEMENUITEMINT, {items[3], ITEM_TAG1, 5});
    call(WRITEMENUITEMINT, {items[3], ITEM_BITS, 1});
    // Disabled and selectable are separate: items[2] is disabled but can still be selected, while
    // the hidden items[3] cannot.
    const struct {
        int32_t item, selectable, disabled, visible;
    } rows[] = {
        {items[0], 1, 0, 1},
        {items[1], 0, 0, 1},
        {items[2], 1, 1, 1},
        {items[3], 0, 1, 0},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.item);
        EXPECT_EQ(call(MENUITEMSELECTABLE, {r.item}), r.selectable);
        EXPECT_EQ(call(MENUITEMDISABLED, {r.item}), r.disabled);
        EXPECT_EQ(call(MENUITEMVISIBLE, {r.item}), r.visible);
    }
    ASSERT_EQ(call(SELECTMENUITEM, {items[0]}), 1);
    // Cleared so the refused selection can be seen to change nothing: PT stays at slot 0 and no
    // update is asked for. Selecting the disabled item then moves PT to 2 and sets the mark.
    MSTATES[slot_of(menu)].NEED_UPDATE = NO;
    EXPECT_EQ(call(SELECTMENUITEM, {items[1]}), 0);
    EXPECT_EQ(MSTATES[slot_of(menu)].PT, 0);
    EXPECT_EQ(MSTATES[slot_of(menu)].NEED_UPDATE, NO);
    EXPECT_EQ(call(SELECTMENUITEM, {items[2]}), 1);
    EXPECT_EQ(MSTATES[slot_of(menu)].PT, 2);
    EXPECT_NE(MSTATES[slot_of(menu)].NEED_UPDATE, NO);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(MenuCommands, TheItemAtAPixelIsTheUpperMenus) {
    std::vector<int32_t> lower, upper;
    const int32_t a = menu_with({"a0", "a1", "a2"}, lower);
    const int32_t b = menu_with({"b0", "b1"}, upper);
    // The layouts the last drawing left: rows of 10 pixels.
    const auto lay_out = [](int32_t slot, RECTTYPE rect, int32_t rows) {
        MENUSTATE& st = MSTATES[slot];
        st.HAS_BEEN_DRAWN = YES;
        st.SPACING = 10;
        st.RECT = rect;
        st.TOP = 0;
        st.FIRST = 0;
        // LAST and SIZE hold the index of the last row, not a count: three rows give 2.
        st.LAST = rows - 1;
        st.SIZE = rows - 1;
    };
    // Menu a covers y 50 to 79 in three rows and b covers y 60 to 79 in two, so they overlap from
    // y 60 down.
    lay_out(slot_of(a), RECTTYPE{100, 50, 80, 30}, 3);
    lay_out(slot_of(b), RECTTYPE{100, 60, 80, 20}, 2);
    EXPECT_EQ(call(MENUITEMATPIXEL, {120, 55}), lower[0]);
    // At y 65 menu a has its row 1, (65 - 50) / 10, but b lies above it and answers with its row
    // (65 - 60) / 10 = 0.
    EXPECT_EQ(call(MENUITEMATPIXEL, {120, 65}), upper[0]);
    EXPECT_EQ(call(MENUITEMATPIXEL, {120, 75}), upper[1]);
    EXPECT_EQ(call(MENUITEMATPIXEL, {10, 10}), 0);
}

TEST_F(MenuCommands, UsingAnItemRunsItAsIfChosen) {
    std::vector<int32_t> items;
    const int32_t menu = menu_with({"Close"}, items);
    // Close when activated.
    call(WRITEMENUITEMINT, {items[0], ITEM_BITS, 2});
    call(USEMENUITEM, {items[0]});
    // The menu is gone by the time the command has returned. A handle that is no longer open gives
    // 0 here without a report, so the check below stays valid.
    EXPECT_EQ(call(MENUISOPEN, {menu}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

}  // namespace
}  // namespace cmdtest
