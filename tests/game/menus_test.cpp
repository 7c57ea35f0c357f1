// The game menu stack (code-built menus), item activation, the built-ins
// through recording hooks, hero and item texts, the automatic sort, slice
// collections and out-of-battle targeting and cures; in-process over the
// test backend, the fake clock and the per-tick input schedule, effects
// recorded at the audio front end.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "backends/input.h"
#include "foundation/debuglog.h"
#include "game/bmodsubs.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/gameseams.h"
#include "game/herotext.h"
#include "game/itemscreen.h"
#include "game/itemuse.h"
#include "game/menusounds.h"
#include "game/menustack.h"
#include "game/menustuf.h"
#include "game/moresubs.h"
#include "gamedata/gamedata_testing.h"
#include "gamedata/gamestrings.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/opengame.h"
#include "gamedata/scripterr.h"
#include "gamedata/textboxes.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "slices/slices_reload.h"
#include "slices/sourceslices.h"
#include "support/fixture_game.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "ui/plankmenu.h"

namespace {

using namespace qeltest;

std::vector<std::string> g_events;
std::vector<std::string> g_log;

void record(const std::string& s) { g_events.push_back(s); }

class GameMenus : public ModalScreenTest {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        saved_map_ = mapmode_hooks;
        saved_service_ = game_service_hooks;
        saved_party_ = party_hooks;
        saved_screen_ = mapscreen_hooks;
        saved_debugger_ = debugger_hooks;
        saved_plank_ = plankmenu_hooks;
        saved_audio_ = audiofile_hooks;
        install_menustack_hooks();
        SCRIPTING_INIT();
        DEQUEUE_SCRIPTS();
        CLEAR_SCRIPTERR_REPORTS();
        g_events.clear();
        g_log.clear();
        external_log_sink = [](const std::string& msg) { g_log.push_back(msg); };
        audiofile_hooks.sfx_played = [](int32_t num, int32_t, float) { record("sfx " + std::to_string(num)); };
        GEN.fill(0);
        GEN[genAcceptSound] = 11;
        GEN[genCancelSound] = 12;
        GEN[genCursorSound] = 13;
        TAG.fill(0);
        TOPMENU = -1;
        MENUS.clear();
        MSTATES.clear();
        REMEMBERED_MENU_PTS.assign(10, 0);
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        GAM.WANT = SCRIPTWANTSIGNALS{};
        TXT.SHOWING = NO;
    }
    void TearDown() override {
        while (TOPMENU >= 0) REMOVE_MENU(TOPMENU, false);
        DEQUEUE_SCRIPTS();
        for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        external_log_sink = nullptr;
        mapmode_hooks = saved_map_;
        game_service_hooks = saved_service_;
        party_hooks = saved_party_;
        mapscreen_hooks = saved_screen_;
        debugger_hooks = saved_debugger_;
        plankmenu_hooks = saved_plank_;
        audiofile_hooks = saved_audio_;
        GEN.fill(0);
    }

    // A code-built menu on top standing for menu record id, with one caption
    // item per name; the top menu's handle.
    static int32_t open(int32_t id, std::vector<std::string> items = {"A", "B", "C"}) {
        const int32_t handle = mapmode::ADD_MENU(-1, false);
        MENUDEF& menu = *MENUS[TOPMENU];
        menu.RECORD = id;
        for (const std::string& cap : items) APPEND_MENU_ITEM(menu, cap);
        MSTATES[TOPMENU].PT = 0;  // as a loaded menu starts
        INIT_MENU_STATE(MSTATES[TOPMENU], menu);
        ASSIGN_MENU_HANDLES(menu);
        return menu.HANDLE ? menu.HANDLE : handle;
    }
    static MENUDEFITEM& item(int32_t n, int32_t slot = -2) {
        return *MENUS[slot == -2 ? TOPMENU : slot]->ITEMS[n];
    }
    static bool logged(const std::string& text) {
        for (const std::string& l : g_log)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    static int32_t queued() { return array_length(MAINFIBREGROUP); }
    // One tick outside a modal loop with key newly pressed.
    void press(int key) {
        TickInput t;
        t.press = {key};
        m.input.play(t);
    }
    static INVENTSLOT slot_of(int32_t id, int32_t num) {
        INVENTSLOT s;
        s.USED = YES;
        s.ID = id;
        s.NUM = num;
        return s;
    }

  private:
    MapModeHooks saved_map_;
    GameServiceHooks saved_service_;
    PartyHooks saved_party_;
    MapScreenHooks saved_screen_;
    DebuggerHooks saved_debugger_;
    PlankMenuHooks saved_plank_;
    AudiofileHooks saved_audio_;
};

// ---- The stack ----------------------------------------------------------------------------------

TEST_F(GameMenus, OpeningAnOpenMenuBringsItForwardUnlessDuplicatesAreAllowed) {
    const int32_t five = open(5);
    open(2);
    ASSERT_EQ(TOPMENU, 1);
    EXPECT_EQ(mapmode::ADD_MENU(5, false), five);
    EXPECT_EQ(TOPMENU, 1);
    EXPECT_EQ(MENUS[1]->RECORD, 5);
    EXPECT_EQ(MENUS[0]->RECORD, 2);
    EXPECT_EQ(MSTATES[0].ACTIVE, NO);
    EXPECT_EQ(MSTATES[1].ACTIVE, YES);

    const int32_t copy = mapmode::ADD_MENU(5, true);
    EXPECT_EQ(TOPMENU, 2);
    EXPECT_NE(copy, five);
    EXPECT_EQ(MENUS[2]->HANDLE, copy);
    for (int32_t i = 0; i <= TOPMENU; i++) EXPECT_EQ(MSTATES[i].ACTIVE, i == TOPMENU ? YES : NO) << i;

    BRING_MENU_FORWARD(0);
    EXPECT_EQ(MENUS[2]->RECORD, 2);
    EXPECT_EQ(MENUS[0]->RECORD, 5);
    EXPECT_EQ(MENUS[0]->HANDLE, five);
}

TEST_F(GameMenus, BadSlotsAreReportedAndMoveNothing) {
    open(4);
    open(6);
    BRING_MENU_FORWARD(3);
    ASSERT_FALSE(SCRIPTERR_REPORTS().empty());
    EXPECT_EQ(SCRIPTERR_REPORTS().back().MESSAGE, "bring_menu_forward: invalid slot 3");
    EXPECT_EQ(SCRIPTERR_REPORTS().back().LEVEL, 4);
    EXPECT_EQ(MENUS[1]->RECORD, 6);
    REMOVE_MENU(1, false);
    REMOVE_MENU(7, false);
    EXPECT_TRUE(logged("remove_menu: invalid slot 7"));
    EXPECT_EQ(TOPMENU, 0);
    REMOVE_MENU(0, false);
    EXPECT_EQ(TOPMENU, -1);
    EXPECT_TRUE(MENUS.empty());
    EXPECT_TRUE(MSTATES.empty());
    EXPECT_EQ(MENUS.capacity(), 0u);
}

TEST_F(GameMenus, CancelRunsTheOnCloseScriptAndOpensTheEscMenuAScriptCloseDoesNeither) {
    open(1);
    MENUS[TOPMENU]->ESC_MENU = 3;
    MENUS[TOPMENU]->ON_CLOSE = 40;
    press(scEsc);
    m.quiet(2);
    mapmode::PLAYER_MENU_KEYS();
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, 40);
    EXPECT_EQ(MAINFIBREGROUP[0]->SCRIPTTYPE, "menu on-close");
    EXPECT_EQ(MAINFIBREGROUP[0]->TRIGGER_LOC, "menu 1");
    EXPECT_EQ(TOPMENU, 0);  // menu 2 opened after the close
    EXPECT_EQ(g_events, std::vector<std::string>{"sfx 11"});
    DEQUEUE_SCRIPTS();
    REMOVE_MENU(0, false);

    open(1);
    MENUS[TOPMENU]->ESC_MENU = 3;
    MENUS[TOPMENU]->ON_CLOSE = 40;
    REMOVE_MENU(TOPMENU, false);
    EXPECT_EQ(TOPMENU, -1);
    EXPECT_EQ(queued(), 0);
}

TEST_F(GameMenus, ClosingRemembersTheItemInStoredOrder) {
    open(4, {"A", "B", "C", "D"});
    MSTATES[TOPMENU].PT = 2;
    REMOVE_MENU(TOPMENU, true);
    EXPECT_EQ(REMEMBERED_MENU_PTS[4], 2);
    // A hidden item goes last in display order; the remembered place is its stored one.
    open(5, {"A", "B", "C"});
    item(0).HIDE_IF_DISABLED = YES;
    item(0).TAG1 = 1;  // never true
    mapmode::UPDATE_MENU_ITEMS();
    MSTATES[TOPMENU].PT = 1;  // shows "C"
    REMOVE_MENU(TOPMENU, true);
    EXPECT_EQ(REMEMBERED_MENU_PTS[5], 2);
}

TEST_F(GameMenus, AdvancingTheTextBoxOnCloseCopesWithMenusItOpensOrCloses) {
    // The box's next box opens a menu over this one: the menu still closes.
    mapmode_hooks.advance_text_box = [] {
        record("ADVANCE_TEXT_BOX");
        open(9);
    };
    open(1);
    open(2);
    MENUS[TOPMENU]->ADVANCE_TEXTBOX = YES;
    REMOVE_MENU(TOPMENU, true);
    ASSERT_EQ(TOPMENU, 1);
    EXPECT_EQ(MENUS[0]->RECORD, 1);
    EXPECT_EQ(MENUS[1]->RECORD, 9);
    EXPECT_EQ(g_events, std::vector<std::string>{"ADVANCE_TEXT_BOX"});

    // A shop after the box closes this very menu: every other menu stays open.
    static int32_t closing;
    mapmode_hooks.advance_text_box = [] {
        const int32_t slot = FIND_MENU_HANDLE(closing);
        MENUS[slot]->ADVANCE_TEXTBOX = NO;
        REMOVE_MENU(slot, false);
    };
    closing = open(3);
    MENUS[TOPMENU]->ADVANCE_TEXTBOX = YES;
    MENUS[TOPMENU]->ON_CLOSE = 7;
    BRING_MENU_FORWARD(0);
    REMOVE_MENU(FIND_MENU_HANDLE(closing), true);
    ASSERT_EQ(TOPMENU, 1);
    EXPECT_EQ(MENUS[0]->RECORD, 9);
    EXPECT_EQ(MENUS[1]->RECORD, 1);
    EXPECT_EQ(queued(), 0);
    EXPECT_TRUE(SCRIPTERR_REPORTS().empty());
}

// ---- Activation ---------------------------------------------------------------------------------

TEST_F(GameMenus, TagEffectsOfActivatableItems) {
    struct Case {
        int32_t settag, togtag, tag, before, after;
    };
    const Case cases[] = {
        {-7, 0, 7, YES, NO}, {7, 0, 7, NO, YES}, {1, 0, 1, NO, NO}, {-1, 0, 1, NO, NO},
        {0, 9, 9, NO, YES},  {0, 9, 9, YES, NO}, {0, 1, 1, NO, NO},
    };
    for (const Case& c : cases) {
        TAG.fill(0);
        SETTAG(c.tag, c.before);
        open(1, {"X"});
        item(0).SETTAG = c.settag;
        item(0).TOGTAG = c.togtag;
        EXPECT_TRUE(ACTIVATE_MENU_ITEM(item(0), TOPMENU));
        EXPECT_EQ(ISTAG(c.tag, 0), c.after) << c.settag << " " << c.togtag;
        REMOVE_MENU(TOPMENU, false);
    }
    // Captions 1 and 2 and the built-in sliders are not activatable: no tag effect, no close.
    const std::pair<int32_t, int32_t> inert[] = {{0, 1}, {0, 2}, {1, 14}, {1, 18}, {1, 19}};
    for (auto [t, sub] : inert) {
        TAG.fill(0);
        open(1, {"X"});
        item(0).T = t;
        item(0).SUB_T = sub;
        item(0).SETTAG = 5;
        item(0).CLOSE_WHEN_ACTIVATED = YES;
        EXPECT_FALSE(ACTIVATE_MENU_ITEM(item(0), TOPMENU)) << t << "/" << sub;
        EXPECT_EQ(ISTAG(5, 0), NO);
        EXPECT_EQ(TOPMENU, 0);
        REMOVE_MENU(TOPMENU, false);
    }
}

TEST_F(GameMenus, AScriptItemQueuesWithTheHandleOnlyUnderGameplay) {
    open(3, {"Potion"});
    MENUS[TOPMENU]->ALLOW_GAMEPLAY = YES;
    MENUS[TOPMENU]->ON_CLOSE = 50;
    MENUDEFITEM& mi = item(0);
    mi.T = 4;
    mi.SUB_T = 21;
    mi.EXTRA[0] = 5;
    mi.EXTRA[1] = 6;
    mi.EXTRA[2] = 7;
    const int32_t handle = mi.HANDLE;
    ASSERT_NE(handle, 0);
    EXPECT_TRUE(ACTIVATE_MENU_ITEM(mi, TOPMENU));
    ASSERT_EQ(queued(), 1);
    const SCRIPTFIBRE& f = *MAINFIBREGROUP[0];
    EXPECT_EQ(f.ID, 21);
    EXPECT_EQ(f.SCRIPTTYPE, "menuitem");
    EXPECT_EQ(f.TRIGGER_LOC, "item 'Potion' in menu 3");
    ASSERT_EQ(f.ARGC, 4);
    EXPECT_EQ(std::vector<int32_t>(f.ARGS, f.ARGS + 4), (std::vector<int32_t>{handle, 5, 6, 7}));
    DEQUEUE_SCRIPTS();

    // Closing: handle 0, and the item's script before the on-close script.
    MENUDEFITEM copy = item(0);
    copy.CLOSE_WHEN_ACTIVATED = YES;
    m.quiet(2);
    ACTIVATE_MENU_ITEM(copy, TOPMENU);
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(MAINFIBREGROUP[0]->ARGS[0], 0);
    EXPECT_EQ(MAINFIBREGROUP[1]->ID, 50);
    EXPECT_EQ(TOPMENU, -1);
    DEQUEUE_SCRIPTS();

    open(3, {"Potion"});
    item(0).T = 4;
    item(0).SUB_T = 21;
    item(0).EXTRA[0] = 5;
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    ASSERT_EQ(queued(), 1);
    EXPECT_EQ(MAINFIBREGROUP[0]->ARGC, 3);
    EXPECT_EQ(MAINFIBREGROUP[0]->ARGS[0], 5);
}

TEST_F(GameMenus, MenuAndTextBoxItemsCloseFirstThenOpen) {
    mapmode_hooks.loadsay = [](int32_t box) {
        record("LOADSAY " + std::to_string(box) + " over " + std::to_string(TOPMENU + 1) + " menus");
    };
    open(1, {"X"});
    item(0).T = 3;
    item(0).SUB_T = 4;
    item(0).CLOSE_WHEN_ACTIVATED = YES;
    m.quiet(2);
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    EXPECT_EQ(g_events, std::vector<std::string>{"LOADSAY 4 over 0 menus"});
    EXPECT_EQ(m.input.ticks_played, 1);  // the closing item read the input again

    // Inside a script command the input is not read again.
    open(1, {"X"});
    item(0).T = 2;
    item(0).SUB_T = 6;
    item(0).CLOSE_WHEN_ACTIVATED = YES;
    INSIDEINTERPRETER = true;
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    INSIDEINTERPRETER = false;
    EXPECT_EQ(m.input.ticks_played, 1);
    EXPECT_EQ(TOPMENU, 0);  // closed, then menu 6 opened
}

// ---- Built-ins ----------------------------------------------------------------------------------

TEST_F(GameMenus, BuiltInsAskTheirHooks) {
    mapmode_hooks.onwho = [](const std::string& caption, bool skip) {
        record("ONWHO " + caption + (skip ? " skip" : ""));
        return caption == "Whose Status?" ? -1 : 2;
    };
    mapmode_hooks.old_spells_menu = [](int32_t who) { record("SPELLS " + std::to_string(who)); };
    mapmode_hooks.status_screen = [](int32_t who) { record("STATUS " + std::to_string(who)); };
    mapmode_hooks.equip_menu = [](int32_t who, bool sw) { record("EQUIP " + std::to_string(who) + (sw ? " switch" : "")); };
    mapmode_hooks.hero_swap_menu = [](bool reserve) { record(reserve ? "TEAM" : "ORDER"); };
    game_service_hooks.pickload = [](bool newgame, bool beep) {
        record(std::string("PICKLOAD") + (newgame ? " new" : "") + (beep ? " beep" : ""));
        return 2;
    };
    const int32_t subs[] = {1, 2, 3, 4, 5, 6, 9};
    for (int32_t sub : subs) {
        open(1, {""});
        item(0).T = 1;
        item(0).SUB_T = sub;
        ACTIVATE_MENU_ITEM(item(0), TOPMENU);
        REMOVE_MENU(TOPMENU, false);
    }
    SETPREFBIT(5, YES);
    open(1, {""});
    item(0).T = 1;
    item(0).SUB_T = 6;
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    EXPECT_EQ(g_events, (std::vector<std::string>{"ONWHO Whose Spells? skip", "SPELLS 2", "ONWHO Whose Status? skip",
                                                  "ONWHO Equip Who? skip", "EQUIP 2 switch", "ORDER", "TEAM",
                                                  "ORDER", "PICKLOAD beep", "TEAM"}));
    EXPECT_EQ(GAM.WANT.LOADGAME, 3);
}

TEST_F(GameMenus, TheItemsBuiltInWithoutCollectionsShowsNoPlanksAndClosesOnCancel) {
    // No collections: the screen has no planks and closes on the cancel key.
    m.quiet(1);
    m.tick({scEsc});
    m.quiet(3);
    open(1, {""});
    item(0).T = 1;
    item(0).SUB_T = 0;
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    EXPECT_EQ(TOPMENU, 0);
    EXPECT_TRUE(logged("WARNING: no default slice collection for collection kind 1"));
    EXPECT_TRUE(logged("WARNING: no default slice collection for collection kind 2"));
    EXPECT_TRUE(logged("item_screen_refresh: plank collection not found"));
}

TEST_F(GameMenus, SlidersOnTheVolumeItems) {
    open(1, {""});
    item(0).T = 1;
    item(0).SUB_T = 19;
    SET_GLOBAL_SFX_VOLUME(0.5f);
    press(scLeft);
    mapmode::PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_GLOBAL_SFX_VOLUME(), 0.4375f);
    SET_GLOBAL_SFX_VOLUME(1.0f);
    press(scRight);
    mapmode::PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_GLOBAL_SFX_VOLUME(), 1.0f);
    // Disabled: its keys are dead.
    item(0).TAG1 = 1;
    mapmode::UPDATE_MENU_ITEMS();
    SET_GLOBAL_SFX_VOLUME(0.5f);
    press(scLeft);
    mapmode::PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_GLOBAL_SFX_VOLUME(), 0.5f);
    SET_GLOBAL_SFX_VOLUME(1.0f);
}

TEST_F(GameMenus, EnabledStateOfBuiltIns) {
    GMAP.assign(30, 0);
    open(1, {"", "", ""});
    item(0).T = 1;
    item(0).SUB_T = 7;
    item(1).T = 1;
    item(1).SUB_T = 8;
    item(2).T = 1;
    item(2).SUB_T = 12;
    for (int32_t i = 0; i < 3; i++) UPDATE_MENU_ITEM(item(i));
    EXPECT_EQ(item(0).BASE.DISABLED, YES);
    EXPECT_EQ(item(1).BASE.DISABLED, YES);
    EXPECT_EQ(item(2).BASE.DISABLED, NO);
    GMAP[2] = 1;
    EXPECT_TRUE(UPDATE_MENU_ITEM(item(0)));
    EXPECT_EQ(item(0).BASE.DISABLED, NO);
    EXPECT_FALSE(UPDATE_MENU_ITEM(item(0)));
    GMAP.clear();
}

// ---- The main menu and the top menu's input -------------------------------------------------------

TEST_F(GameMenus, WhenTheMainMenuMayOpen) {
    EXPECT_TRUE(mapmode::ALLOWED_TO_OPEN_MAIN_MENU());
    open(0);
    open(4);
    EXPECT_FALSE(mapmode::ALLOWED_TO_OPEN_MAIN_MENU());
    REMOVE_MENU(0, false);
    EXPECT_TRUE(mapmode::ALLOWED_TO_OPEN_MAIN_MENU());
    open(5);
    BRING_MENU_FORWARD(0);
    MENUS[1]->PREVENT_MAIN_MENU = YES;
    BRING_MENU_FORWARD(0);  // the flag counts in any position
    EXPECT_FALSE(mapmode::ALLOWED_TO_OPEN_MAIN_MENU());

    EXPECT_FALSE(mapmode::NORMAL_CONTROLS_DISABLED());
    TXT.SHOWING = YES;
    EXPECT_TRUE(mapmode::NORMAL_CONTROLS_DISABLED());
    TXT.SHOWING = NO;
    GAM.NEED_FADE_IN = YES;
    EXPECT_TRUE(mapmode::NORMAL_CONTROLS_DISABLED());
    GAM.NEED_FADE_IN = NO;
}

TEST_F(GameMenus, NoCloseAndNoControls) {
    open(1);
    MENUS[TOPMENU]->NO_CLOSE = YES;
    press(scEsc);
    EXPECT_FALSE(PLAYER_MENU_SHOULD_CLOSE());
    mapmode::PLAYER_MENU_KEYS();
    EXPECT_EQ(TOPMENU, 0);
    MENUS[TOPMENU]->NO_CLOSE = NO;
    MENUS[TOPMENU]->NO_CONTROLS = YES;
    press(scEsc);
    mapmode::PLAYER_MENU_KEYS();
    EXPECT_EQ(TOPMENU, 0);
    EXPECT_FALSE(TOP_MENU_ALLOWS_CONTROLS());
    EXPECT_TRUE(g_events.empty());
    // With controls the cursor moves, with its sound.
    MENUS[TOPMENU]->NO_CONTROLS = NO;
    press(scDown);
    mapmode::PLAYER_MENU_KEYS();
    EXPECT_EQ(MSTATES[TOPMENU].PT, 1);
    EXPECT_EQ(g_events, std::vector<std::string>{"sfx 12"});
}

TEST_F(GameMenus, MenuSoundsOfTheCursorKeys) {
    for (int key : {int(scUp), int(scDown), int(scPageUp), int(scPageDown), int(scHome), int(scEnd)}) {
        g_events.clear();
        press(key);
        USEMENUSOUNDS();
        EXPECT_EQ(g_events, std::vector<std::string>{"sfx 12"}) << key;
    }
    g_events.clear();
    press(scLeft);
    USEMENUSOUNDS();
    EXPECT_TRUE(g_events.empty());
    mapmode::MENUSOUND(0);
    EXPECT_TRUE(g_events.empty());
}

// ---- Texts --------------------------------------------------------------------------------------

TEST_F(GameMenus, StatCodesAndTheirCase) {
    GAM.HERO[0].ID = 0;
    GAM.HERO[0].NAME = "Ann";
    GAM.HERO[0].STAT.CUR.HP = 25;
    GAM.HERO[0].STAT.MAX.HP = 30;
    GAM.HERO[0].LEVELMP[0] = 4;
    int32_t slot = 0;
    struct Case {
        const char* text;
        const char* want;
    };
    const Case cases[] = {
        {"${HPCUR}", "25"},     {"${hpcur}", "25"},     {"${HpCur}/${HPMAX}", "25/30"},
        {"${LMP1}", "4"},       {"${lmp1}", "${lmp1}"}, {"${LMP0}", "${LMP0}"},
        {"${LMP9}", "${LMP9}"}, {"${HERONAME}", "Ann"}, {"${NOSUCH}", "${NOSUCH}"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EMBED_TEXT_CODES(c.text, -1, EXPANDTEXTHEROSLOT, &slot), c.want) << c.text;
    EXPECT_EQ(STATCODENAME(11), "HITX");
    EXPECT_EQ(STATCODENAME(12), "???");
    EXPECT_TRUE(logged("StatCodeName: invalid stat number 12"));
    EXPECT_FALSE(HERO_USES_LMP(7));
    EXPECT_TRUE(logged("hero_uses_lmp: empty hero slot 7"));
}

TEST_F(GameMenus, ResistanceLines) {
    struct Case {
        float m;
        const char* want;
    };
    const Case cases[] = {
        {1.0f, ""}, {0.000004f, "Immune to Fire"}, {-0.5f, "Absorb Fire"}, {2.0f, "Weak to Fire"}, {0.5f, "Strong to Fire"},
    };
    for (const Case& c : cases) EXPECT_EQ(HERO_ELEMENTAL_RESIST_MSG("Fire", c.m), c.want) << c.m;
}

TEST_F(GameMenus, CountTextsAndCaptions) {
    FixtureGame g;
    g.record(FixtureGame::Def::itm, 0).chars(0, "Potion");
    g.record(FixtureGame::Def::itm, 1).chars(0, "Longswrd");
    g.gen[genLastItem] = 3;
    g.record(FixtureGame::Def::itm, 2).chars(0, "Key").word(73, 2);
    OpenFixtureGame game(g);
    INVENTSLOT five = slot_of(0, 5);
    EXPECT_EQ(INVENTORY_SLOT_NUMBER_STR(five), "\x01 5");
    INVENTSLOT one = slot_of(0, 1);
    EXPECT_EQ(INVENTORY_SLOT_NUMBER_STR(one), "\x01 1");
    GEN[227] = 1;
    EXPECT_EQ(INVENTORY_SLOT_NUMBER_STR(one), "   ");
    GEN[227] = 0;
    INVENTORY[4] = slot_of(1, 12);
    UPDATE_INVENTORY_CAPTION(4);
    EXPECT_EQ(INVENTORY[4].TEXT, "Longswrd\x01" "12");
    UPDATE_INVENTORY_CAPTION(5);
    EXPECT_EQ(INVENTORY[5].TEXT, std::string(11, ' '));

    // The trash button's question for the picked-up slot.
    Slice* trash = NewSliceOfType(slContainer, nullptr, SL_ITEM_TRASHBUTTON);
    Slice* picked = NewSliceOfType(slContainer, nullptr, 0);
    trash->Extra[0] = -1;
    INVENTORY[2] = slot_of(0, 3);
    picked->Extra[0] = 2;
    EXPECT_EQ(EMBED_TEXT_CODES("${DESC}", -1, EXPANDTEXTITEMSCREEN, trash, picked), "Discard Potion\x01 3");
    INVENTORY[2] = slot_of(2, 3);
    EXPECT_EQ(EMBED_TEXT_CODES("${DESC}", -1, EXPANDTEXTITEMSCREEN, trash, picked), "Cannot Discard Key\x01 3!");
    EXPECT_EQ(EMBED_TEXT_CODES("${EXIT} ${Sort}", -1, EXPANDTEXTITEMSCREEN, trash, picked), "DONE AUTOSORT");
    DeleteSlice(trash);
    DeleteSlice(picked);
}

// ---- The automatic sort ---------------------------------------------------------------------------

TEST_F(GameMenus, AutosortOrdersByEachMode) {
    FixtureGame g;
    // Items: 0 "Tent" a text box, 1 "Elixir" a cure usable in and out of
    // battle, 2 "Bomb" battle only, 3 "Amulet" armour, undroppable.
    g.record(FixtureGame::Def::itm, 0).chars(0, "Tent").word(51, -3);
    g.record(FixtureGame::Def::itm, 1).chars(0, "Elixir").word(47, 2).word(51, 2).word(73, 1);
    g.record(FixtureGame::Def::itm, 2).chars(0, "Bomb").word(47, 3);
    g.record(FixtureGame::Def::itm, 3).chars(0, "Amulet").word(49, 2).word(73, 2);
    g.gen[genInventorySlots] = 5;  // slots 0..5
    g.gen[genLastItem] = 3;
    OpenFixtureGame game(g);
    GEN[genAcceptSound] = 11;
    GEN[genCancelSound] = 12;
    auto fill = [] {
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        // slot: item, count; slot 1 empty
        const int32_t items[][2] = {{0, 1}, {-1, 0}, {3, 1}, {1, 5}, {2, 1}, {1, 2}};
        for (int32_t i = 0; i < 6; i++) {
            if (items[i][0] >= 0) INVENTORY[i] = slot_of(items[i][0], items[i][1]);
            UPDATE_INVENTORY_CAPTION(i);
        }
    };
    auto order = [] {
        std::vector<std::string> out;
        for (int32_t i = 0; i <= LAST_INV_SLOT(); i++)
            out.push_back(INVENTORY[i].USED ? std::to_string(INVENTORY[i].ID) + "x" + std::to_string(INVENTORY[i].NUM)
                                            : "-");
        return out;
    };
    struct Case {
        int32_t mode;
        std::vector<std::string> want;
    };
    // By hand from the keys: mode 0 keys Tent 22, Amulet 42, Elixir 1, Bomb 2;
    // mode 1 keys Tent 1, Amulet 3, Elixir 0, Bomb 2; mode 2 by caption
    // "Amulet  \1 1" < "Bomb    \1 1" < "Elixir  \1 2" < "Elixir  \1 5" < "Tent    \1 1".
    const Case cases[] = {
        {0, {"1x5", "1x2", "2x1", "0x1", "3x1", "-"}}, {1, {"1x5", "1x2", "0x1", "2x1", "3x1", "-"}},
        {2, {"3x1", "2x1", "1x2", "1x5", "0x1", "-"}}, {3, {"0x1", "1x5", "1x2", "2x1", "3x1", "-"}},
        {4, {"0x1", "3x1", "1x5", "2x1", "1x2", "-"}},
    };
    ASSERT_EQ(LAST_INV_SLOT(), 5);
    for (const Case& c : cases) {
        fill();
        GEN[190] = c.mode;
        g_events.clear();
        INVENTORY_AUTOSORT();
        EXPECT_EQ(order(), c.want) << "mode " << c.mode;
        EXPECT_EQ(g_events, std::vector<std::string>{"sfx 10"}) << c.mode;
        g_events.clear();
        INVENTORY_AUTOSORT();
        EXPECT_EQ(g_events, std::vector<std::string>{"sfx 11"}) << c.mode;
    }
}

// ---- Slice collections --------------------------------------------------------------------------

TEST_F(GameMenus, CollectionsFromTheGamesFolder) {
    TempDir dir;
    const std::string saved = WORKINGDIR;
    WORKINGDIR = dir.path().string();
    EXPECT_EQ(SLICE_COLLECTION_FILENAME(1, 5), WORKINGDIR + "/slicetree_1_5.reld");
    Slice* sl = NewSliceOfType(slSpecial, nullptr, 0);
    EXPECT_FALSE(LOAD_SLICE_COLLECTION(sl, 8, 0));
    EXPECT_TRUE(logged("WARNING: no default slice collection for collection kind 8"));
    EXPECT_EQ(sl->SliceType, slSpecial);
    // A file that opens but is no document: no fallback to the built-in tree.
    write_file(dir.file("slicetree_2_0.reld"), "not a document");
    sourceslice_hooks.default_item_plank = [](Slice* s) { s->Extra[1] = 99; };
    EXPECT_FALSE(LOAD_SLICE_COLLECTION(sl, 2, 0));
    EXPECT_EQ(sl->Extra[1], 0);
    EXPECT_TRUE(LOAD_SLICE_COLLECTION(sl, 2, 3));
    EXPECT_EQ(sl->Extra[1], 99);
    sourceslice_hooks = SourceSliceHooks{};
    // A collection written as a slice document is loaded from the file of its kind and number.
    Slice* tree = NewSliceOfType(slContainer, nullptr, SL_ITEM_ITEMLIST);
    tree->Extra[2] = 42;
    SliceSaveToFile(tree, dir.file("slicetree_1_5.reld"));
    Slice* loaded = NewSliceOfType(slSpecial, nullptr, 0);
    EXPECT_TRUE(LOAD_SLICE_COLLECTION(loaded, 1, 5));
    EXPECT_EQ(loaded->Extra[2], 42);
    DeleteSlice(tree);
    DeleteSlice(loaded);
    DeleteSlice(sl);
    WORKINGDIR = saved;
}

// ---- Targets and cures --------------------------------------------------------------------------

TEST_F(GameMenus, TargetsCuresAndLearning) {
    FixtureGame g;
    g.gen[genLastAttack] = 3;
    OpenFixtureGame game(g);
    for (int32_t slot : {0, 1, 3}) {
        GAM.HERO[slot].ID = 0;
        GAM.HERO[slot].STAT.CUR.HP = GAM.HERO[slot].STAT.MAX.HP = 10;
    }
    GAM.HERO[3].STAT.CUR.HP = 0;
    EXPECT_FALSE(CHKOOBTARG(41, -1));
    EXPECT_FALSE(CHKOOBTARG(2, -1));
    EXPECT_FALSE(CHKOOBTARG(0, -2));
    EXPECT_FALSE(CHKOOBTARG(0, 4));
    EXPECT_TRUE(CHKOOBTARG(0, -1));
    EXPECT_FALSE(CHKOOBTARG(3, -1));
    int32_t t = 3;
    EXPECT_TRUE(GETOOBTARG(1, t, -1, false));
    EXPECT_EQ(t, 0);
    for (HEROSTATE& h : GAM.HERO) h.STAT.CUR.HP = 0;
    EXPECT_FALSE(GETOOBTARG(1, t, -1, true));
    EXPECT_EQ(t, -1);

    // The averaged attacker of HP 3 and 4 is 4 (3.5 to even).
    for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
    GAM.HERO[0].ID = GAM.HERO[1].ID = 0;
    GAM.HERO[0].STAT.CUR.HP = GAM.HERO[0].STAT.MAX.HP = 3;
    GAM.HERO[1].STAT.CUR.HP = GAM.HERO[1].STAT.MAX.HP = 4;
    static int32_t attacker_hp;
    game_service_hooks.inflict = [](int32_t&, int32_t&, int32_t, int32_t, BATTLESPRITE& a, BATTLESPRITE& target,
                                    const ATTACKDATA&, int32_t) {
        attacker_hp = a.STAT.CUR.HP;
        target.STAT.CUR.HP += 100;
    };
    GEN[65] = 50;  // the HP cap
    OOBCURE(-1, 0, 0, 1);
    EXPECT_EQ(attacker_hp, 4);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 50);
    // Mended: a bad attacker does nothing.
    OOBCURE(7, 0, 0, 1);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 50);
    EXPECT_FALSE(TRYLEARN(41, 1));
    EXPECT_TRUE(logged("trylearn fail on empty party slot 41"));
    EXPECT_EQ(COUNT_AVAILABLE_SPELLS(0, 4), 0);
    EXPECT_EQ(COUNT_AVAILABLE_SPELLS(-1, 0), 0);
    GAM.HERO[0].SPELLS[1][3] = 2;
    GAM.HERO[0].SPELLS[1][9] = 5;
    EXPECT_EQ(COUNT_AVAILABLE_SPELLS(0, 1), 2);
}

}  // namespace
