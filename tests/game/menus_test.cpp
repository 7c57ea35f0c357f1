// The game menu stack (code-built menus), item activation, the built-ins
// against their screens run directly, hero and item texts, the automatic sort, slice
// collections and out-of-battle targeting and cures; in-process over the
// test backend, the fake clock and the per-tick input schedule, effects
// recorded at the audio front end.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "backends/audiofile.h"
#include "backends/backends.h"
#include "backends/input.h"
#include "foundation/config.h"
#include "foundation/debuglog.h"
#include "game/bmodsubs.h"
#include "game/game.h"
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
#include "gamedata/boxes.h"
#include "gamedata/textboxes.h"
#include "gamedata/uicolors.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "graphics/platform.h"
#include "script/scriptdebugger.h"
#include "script/scripting.h"
#include "slices/shapeslices.h"
#include "slices/slices_reload.h"
#include "slices/textslice.h"
#include "slices/sourceslices.h"
#include "support/battle_records.h"
#include "savegame_testing.h"
#include "support/fixture_game.h"
#include "support/item_collections.h"
#include "support/reload_writer.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "support/scoped.h"
#include "ui/modalseams.h"
#include "ui/plankmenu.h"
#include "walking_testing.h"

namespace {

using namespace qeltest;
using qeltest::ReloadNode;

std::vector<std::string> g_events;
std::vector<std::string> g_log;

void record(const std::string& s) { g_events.push_back(s); }

class GameMenus : public ModalScreenTest {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        install_menu_hooks();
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
        // Item use asks for a death test, which a later tick would make of an empty party.
        CHECKFATAL = false;
        external_log_sink = nullptr;
        GEN.fill(0);
    }

    // A code-built menu on top standing for menu record id, with one caption
    // item per name; the top menu's handle.
    static int32_t open(int32_t id, std::vector<std::string> items = {"A", "B", "C"}) {
        const int32_t handle = ADD_MENU(-1, false);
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
        m.input.schedule.clear();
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
    ScopedHooks<GameServiceHooks> service_{game_service_hooks};
    ScopedHooks<MapScreenHooks> screen_{mapscreen_hooks};
    ScopedHooks<DebuggerHooks> debugger_{debugger_hooks};
    ScopedHooks<AudiofileHooks> audio_{audiofile_hooks};
};

// ---- The stack ----------------------------------------------------------------------------------

TEST_F(GameMenus, OpeningAnOpenMenuBringsItForwardUnlessDuplicatesAreAllowed) {
    const int32_t five = open(5);
    open(2);
    ASSERT_EQ(TOPMENU, 1);
    EXPECT_EQ(ADD_MENU(5, false), five);
    EXPECT_EQ(TOPMENU, 1);
    EXPECT_EQ(MENUS[1]->RECORD, 5);
    EXPECT_EQ(MENUS[0]->RECORD, 2);
    EXPECT_EQ(MSTATES[0].ACTIVE, NO);
    EXPECT_EQ(MSTATES[1].ACTIVE, YES);

    const int32_t copy = ADD_MENU(5, true);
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
    PLAYER_MENU_KEYS();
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
    UPDATE_MENU_ITEMS();
    MSTATES[TOPMENU].PT = 1;  // shows "C"
    REMOVE_MENU(TOPMENU, true);
    EXPECT_EQ(REMEMBERED_MENU_PTS[5], 2);
}

TEST_F(GameMenus, AdvancingTheTextBoxOnCloseCopesWithMenusItOpensOrCloses) {
    // Box 1's next box, 2, opens menu 9; box 3 asks the save picker.
    FixtureGame g = walktest::box_game();
    g.gen[genLastMenu] = 10;
    g.record(FixtureGame::Def::menus, 9).packed(0, "Nine");
    walktest::say_box(g, 1, {"One"}).s16_at(walktest::sayAfterTag, walktest::ALWAYS).s16_at(walktest::sayAfter, 2);
    walktest::say_box(g, 2, {"Two"}).s16_at(walktest::sayMenuTag, walktest::ALWAYS).s16_at(walktest::sayMenu, 9);
    walktest::say_box(g, 3, {"Save?"})
        .s16_at(walktest::sayGameTag, walktest::ALWAYS)
        .s16_at(walktest::sayGameSave, -2);
    OpenFixtureGame game(g);
    MENU_SET = {game.file("menus.bin"), game.file("menuitem.bin")};

    // The box's next box opens a menu over this one: the menu still closes.
    LOADSAY(1);
    open(1);
    open(2);
    MENUS[TOPMENU]->ADVANCE_TEXTBOX = YES;
    REMOVE_MENU(TOPMENU, true);
    ASSERT_EQ(TOPMENU, 1);
    EXPECT_EQ(MENUS[0]->RECORD, 1);
    EXPECT_EQ(MENUS[1]->RECORD, 9);
    EXPECT_EQ(TXT.ID, 2) << "advanced once";

    // Something after the box closes this very menu (here at the save
    // picker's first reading of the keys, which Esc then cancels): every
    // other menu stays open.
    static int32_t closing;
    ScopedHooks<InputHooks> keys{input_hooks};
    input_hooks.global_setkeys_hook = [] {
        const int32_t slot = FIND_MENU_HANDLE(closing);
        if (slot < 0) return;
        MENUS[slot]->ADVANCE_TEXTBOX = NO;
        REMOVE_MENU(slot, false);
    };
    savetest::SaveFolder saves;
    LOADSAY(3);
    m.quiet(1);  // the picker's first reading
    m.tick({scEsc});
    m.quiet(1);  // the end of the box's chain reads the keys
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

// Menu records written from the menus.bin and menuitem.bin word tables: the
// name at word 0, the bit word at 14 (bit 10 remembers the selection), the
// on-close script at 23, the escape menu + 1 at 24; an item's menu + 1 at
// word 0, caption at 1, position at 21, type at 22, argument at 23.
struct MenuFiles {
    explicit MenuFiles(FixtureGame& g) : g_(g) {
        g.gen[genLastMenu] = 5;
        g.gen[genLastMenuItem] = -1;
    }
    WordRecord menu(int n, const std::string& name, int bits = 0) {
        return g_.record(FixtureGame::Def::menus, n).packed(0, name).word(14, bits);
    }
    WordRecord item(int menu, int position, const std::string& caption, int type = 0, int sub_t = 0) {
        const int n = ++g_.gen[genLastMenuItem];
        return g_.record(FixtureGame::Def::menuitem, n)
            .word(0, menu + 1)
            .packed(1, caption)
            .word(21, position)
            .word(22, type)
            .word(23, sub_t);
    }
    FixtureGame& g_;
};

TEST_F(GameMenus, RecordsReopenWhereTheyClosedOnlyWhenTheyRememberAndCancelOpensTheEscMenu) {
    FixtureGame g;
    MenuFiles files(g);
    files.menu(1, "Remembers", 1 << 10).word(24, 3);
    files.menu(2, "Forgets");
    for (int i = 0; i < 4; i++) {
        files.item(1, i, "R" + std::to_string(i));
        files.item(2, i, "F" + std::to_string(i));
    }
    OpenFixtureGame game(g);
    GEN[genCancelSound] = 12;
    MENU_SET = {game.file("menus.bin"), game.file("menuitem.bin")};
    REMEMBERED_MENU_PTS.assign(GEN[genLastMenu] + 1, 0);
    for (int id : {1, 2}) {
        ADD_MENU(id, false);
        ASSERT_EQ(MENUS[TOPMENU]->NUMITEMS(), 4);
        EXPECT_EQ(MSTATES[TOPMENU].PT, 0);
        MSTATES[TOPMENU].PT = 2;
        REMOVE_MENU(TOPMENU, true);
        EXPECT_EQ(REMEMBERED_MENU_PTS[id], 2);
        ADD_MENU(id, false);
        EXPECT_EQ(MSTATES[TOPMENU].PT, id == 1 ? 2 : 0) << id;
        if (id == 2) REMOVE_MENU(TOPMENU, false);
    }
    // Menu 1 escapes to menu 2 when cancelled.
    press(scEsc);
    m.quiet(2);
    PLAYER_MENU_KEYS();
    ASSERT_EQ(TOPMENU, 0);
    EXPECT_EQ(MENUS[0]->RECORD, 2);
    EXPECT_EQ(MENUS[0]->NAME, "Forgets");
    EXPECT_EQ(MSTATES[0].ACTIVE, YES);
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
    // Box 4 gives way to script 30 at once: the queue shows whether the
    // menu's on-close script came first.
    FixtureGame g = walktest::box_game();
    walktest::say_box(g, 4, {"Hi"}).s16_at(walktest::sayInsteadTag, walktest::ALWAYS).s16_at(walktest::sayInstead, -30);
    OpenFixtureGame game(g);
    open(1, {"X"});
    MENUS[TOPMENU]->ON_CLOSE = 7;
    item(0).T = 3;
    item(0).SUB_T = 4;
    item(0).CLOSE_WHEN_ACTIVATED = YES;
    m.quiet(2);
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, 7);
    EXPECT_EQ(MAINFIBREGROUP[0]->SCRIPTTYPE, "menu on-close");
    EXPECT_EQ(MAINFIBREGROUP[1]->ID, 30);
    EXPECT_EQ(MAINFIBREGROUP[1]->SCRIPTTYPE, "textbox instead");
    EXPECT_EQ(TOPMENU, -1);
    EXPECT_EQ(m.input.ticks_played, 1);  // the closing item read the input again
    DEQUEUE_SCRIPTS();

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

// Each built-in shows what its Part says it opens: the frames of its run
// are those of a run of the picker (with its caption) and the screen for the
// chosen hero, called directly with the same keys.
class BuiltIns : public GameMenus {
  protected:
    void SetUp() override {
        GameMenus::SetUp();
        game_.open(FixtureGame{});
        hero(0, 0, "Ann");
        hero(2, 1, "Bea");
        hero(5, 2, "Cid");  // in reserve: only the team screen shows her
    }
    static void hero(int32_t slot, int32_t id, const std::string& name) {
        GAM.HERO[slot].ID = id;
        GAM.HERO[slot].NAME = name;
        GAM.HERO[slot].STAT.CUR.HP = GAM.HERO[slot].STAT.MAX.HP = 10;
    }
    // Every frame presented while run ran, from the striped screen, with
    // these keys (one entry a tick) scheduled.
    std::vector<std::vector<uint8_t>> shown_by(const std::function<void()>& run, const std::vector<std::vector<int>>& keys) {
        ModalSandbox::paint_backdrop(vis);
        m.input.schedule.clear();
        for (const std::vector<int>& k : keys) m.tick(k);
        const size_t before = m.backend().presents.size();
        run();
        std::vector<std::vector<uint8_t>> out;
        for (size_t i = before; i < m.backend().presents.size(); i++) out.push_back(m.backend().presents[i].pixels8);
        return out;
    }
    // The built-in sub run from a menu of its own, which closes afterwards.
    std::function<void()> builtin(int32_t sub) {
        return [sub] {
            open(1, {""});
            item(0).T = 1;
            item(0).SUB_T = sub;
            ACTIVATE_MENU_ITEM(item(0), TOPMENU);
            REMOVE_MENU(TOPMENU, false);
        };
    }

    OpenFixtureGame game_;
};

TEST_F(BuiltIns, EachOpensThePickerWithItsCaptionAndThenItsScreen) {
    const std::vector<std::vector<int>> pick_second = {{}, {scRight}, {scEnter}, {}, {scEsc}, {}, {scEsc}, {}};
    const std::vector<std::vector<int>> cancel = {{}, {}, {scEsc}, {}, {}, {scEsc}, {}};
    static int32_t chosen;
    struct Case {
        const char* what;
        int32_t sub;
        std::function<void()> direct;
        const std::vector<std::vector<int>>& keys;
        int32_t want_chosen;
    };
    const Case cases[] = {
        {"spells", 1, [] { if ((chosen = ONWHO("Whose Spells?", true)) >= 0) OLD_SPELLS_MENU(chosen); }, pick_second, 2},
        {"status, cancelled", 2, [] { if ((chosen = ONWHO("Whose Status?", true)) >= 0) STATUS_SCREEN(chosen); },
         cancel, -1},
        {"equip", 3, [] { if ((chosen = ONWHO("Equip Who?", true)) >= 0) EQUIP_MENU(chosen, true); }, pick_second, 2},
        {"order", 4, [] { HERO_SWAP_MENU(false); }, cancel, 0},
        {"team", 5, [] { HERO_SWAP_MENU(true); }, cancel, 0},
        {"order or team: order", 6, [] { HERO_SWAP_MENU(false); }, cancel, 0},
    };
    for (const Case& c : cases) {
        chosen = 0;
        const auto want = shown_by(c.direct, c.keys);
        EXPECT_EQ(chosen, c.want_chosen) << c.what;
        EXPECT_FALSE(want.empty()) << c.what;
        EXPECT_TRUE(shown_by(builtin(c.sub), c.keys) == want) << c.what;
    }
    // The cases tell the screens apart: the team screen shows the reserve.
    EXPECT_FALSE(shown_by([] { HERO_SWAP_MENU(false); }, cancel) == shown_by([] { HERO_SWAP_MENU(true); }, cancel));
    SETPREFBIT(5, YES);
    EXPECT_TRUE(shown_by(builtin(6), cancel) == shown_by([] { HERO_SWAP_MENU(true); }, cancel)) << "order or team: team";

    // The load menu over a game saved in slot 2: down twice and use; its
    // sounds: accepted as it opens, the cursor twice, the slot accepted.
    savetest::SaveFolder saves;
    write_reload(saves.slot(2), ReloadNode("rsav").add(ReloadNode("ver").integer(3)));
    GEN[genAcceptSound] = 11;
    GEN[genCursorSound] = 13;
    g_events.clear();
    shown_by(builtin(9), {{}, {scDown}, {scDown}, {scEnter}});
    const std::string accept = "sfx " + std::to_string(GEN[genAcceptSound] - 1);
    const std::string cursor = "sfx " + std::to_string(GEN[genCursorSound] - 1);
    EXPECT_EQ(g_events, (std::vector<std::string>{accept, cursor, cursor, accept}));
    EXPECT_EQ(GAM.WANT.LOADGAME, 3);
    EXPECT_TRUE(m.input.schedule.empty());
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(BuiltIns, ALoneHeroIsPickedSilently) {
    GAM.HERO[2] = HEROSTATE{};
    const std::vector<std::vector<int>> keys = {{}, {}, {}, {scEsc}, {}};
    const auto want = shown_by([] { OLD_SPELLS_MENU(ONWHO("Whose Spells?", true)); }, keys);
    EXPECT_FALSE(want.empty());
    EXPECT_TRUE(shown_by(builtin(1), keys) == want);
}

TEST_F(GameMenus, TheItemsBuiltInWithoutCollectionsShowsTheBuiltInScreenAndClosesOnCancel) {
    // No collections of the game's: the built-in trees, and the cancel key closes the screen.
    m.quiet(1);
    m.tick({scEsc});
    m.quiet(3);
    open(1, {""});
    item(0).T = 1;
    item(0).SUB_T = 0;
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    EXPECT_EQ(TOPMENU, 0);
    EXPECT_FALSE(logged("WARNING: no default slice collection for collection kind 1"));
    EXPECT_FALSE(logged("WARNING: no default slice collection for collection kind 2"));
    EXPECT_FALSE(logged("item_screen_refresh: plank collection not found"));
}

TEST_F(GameMenus, SlidersOnTheVolumeItems) {
    open(1, {""});
    item(0).T = 1;
    item(0).SUB_T = 19;
    SET_GLOBAL_SFX_VOLUME(0.5f);
    press(scLeft);
    PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_GLOBAL_SFX_VOLUME(), 0.4375f);
    SET_GLOBAL_SFX_VOLUME(1.0f);
    press(scRight);
    PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_GLOBAL_SFX_VOLUME(), 1.0f);
    // Disabled: its keys are dead.
    item(0).TAG1 = 1;
    UPDATE_MENU_ITEMS();
    SET_GLOBAL_SFX_VOLUME(0.5f);
    press(scLeft);
    PLAYER_MENU_KEYS();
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

namespace {
float g_margin = 0.05f;
}  // namespace

TEST_F(GameMenus, TheMarginsItemWritesOnlyAChangedMargin) {
    TempDir dir;
    const std::string saved_config = CONFIG_FILE;
    CONFIG_FILE = dir.file("gameconfig.ini");
    auto* saved_get = Gfx_get_safe_zone_margin;
    auto* saved_set = Gfx_set_safe_zone_margin;
    auto* saved_supports = Gfx_supports_safe_zone_margin;
    Gfx_get_safe_zone_margin = [] { return g_margin; };
    Gfx_set_safe_zone_margin = [](float margin) { g_margin = margin; };
    Gfx_supports_safe_zone_margin = [] { return true; };
    open(1, {""});
    item(0).T = 1;
    item(0).SUB_T = 14;
    UPDATE_MENU_ITEMS();
    EXPECT_EQ(item(0).BASE.DISABLED, NO);
    press(scRight);
    PLAYER_MENU_KEYS();
    EXPECT_EQ(GET_SAFE_ZONE_MARGIN(), 6);
    EXPECT_EQ(READ_INI_INT(CONFIG_FILE, "gfx.margin", -1), 6);
    g_margin = 0.10f;
    write_file(CONFIG_FILE, std::string_view(""));
    press(scRight);
    PLAYER_MENU_KEYS();
    EXPECT_EQ(GET_SAFE_ZONE_MARGIN(), 10);
    EXPECT_EQ(read_text(CONFIG_FILE), "");
    // Without margins the item is disabled and its keys are dead.
    Gfx_supports_safe_zone_margin = [] { return false; };
    UPDATE_MENU_ITEMS();
    EXPECT_EQ(item(0).BASE.DISABLED, YES);
    press(scLeft);
    PLAYER_MENU_KEYS();
    EXPECT_EQ(GET_SAFE_ZONE_MARGIN(), 10);
    EXPECT_EQ(read_text(CONFIG_FILE), "");
    Gfx_get_safe_zone_margin = saved_get;
    Gfx_set_safe_zone_margin = saved_set;
    Gfx_supports_safe_zone_margin = saved_supports;
    CONFIG_FILE = saved_config;
}

TEST_F(GameMenus, WindowedAndFullscreenFollowTheBackend) {
    open(1, {"", ""});
    item(0).T = 1;
    item(0).SUB_T = 16;
    item(1).T = 1;
    item(1).SUB_T = 17;
    for (int32_t full : {0, 1}) {
        m.input.window.fullscreen = full;
        UPDATE_MENU_ITEMS();
        EXPECT_EQ(item(0).BASE.DISABLED, full ? NO : YES) << "Windowed, full screen " << full;
        EXPECT_EQ(item(1).BASE.DISABLED, full ? YES : NO) << "Fullscreen, full screen " << full;
    }
    m.input.window.fullscreen = 0;
}

// ---- The main menu and the top menu's input -------------------------------------------------------

TEST_F(GameMenus, WhenTheMainMenuMayOpen) {
    EXPECT_TRUE(ALLOWED_TO_OPEN_MAIN_MENU());
    open(0);
    open(4);
    EXPECT_FALSE(ALLOWED_TO_OPEN_MAIN_MENU());
    REMOVE_MENU(0, false);
    EXPECT_TRUE(ALLOWED_TO_OPEN_MAIN_MENU());
    open(5);
    BRING_MENU_FORWARD(0);
    MENUS[1]->PREVENT_MAIN_MENU = YES;
    BRING_MENU_FORWARD(0);  // the flag counts in any position
    EXPECT_FALSE(ALLOWED_TO_OPEN_MAIN_MENU());

    EXPECT_FALSE(NORMAL_CONTROLS_DISABLED());
    TXT.SHOWING = YES;
    EXPECT_TRUE(NORMAL_CONTROLS_DISABLED());
    TXT.SHOWING = NO;
    GAM.NEED_FADE_IN = YES;
    EXPECT_TRUE(NORMAL_CONTROLS_DISABLED());
    GAM.NEED_FADE_IN = NO;
}

TEST_F(GameMenus, NoCloseAndNoControls) {
    open(1);
    MENUS[TOPMENU]->NO_CLOSE = YES;
    press(scEsc);
    EXPECT_FALSE(PLAYER_MENU_SHOULD_CLOSE());
    PLAYER_MENU_KEYS();
    EXPECT_EQ(TOPMENU, 0);
    MENUS[TOPMENU]->NO_CLOSE = NO;
    MENUS[TOPMENU]->NO_CONTROLS = YES;
    press(scEsc);
    PLAYER_MENU_KEYS();
    EXPECT_EQ(TOPMENU, 0);
    EXPECT_FALSE(TOP_MENU_ALLOWS_CONTROLS());
    EXPECT_TRUE(g_events.empty());
    // With controls the cursor moves, with its sound.
    MENUS[TOPMENU]->NO_CONTROLS = NO;
    press(scDown);
    PLAYER_MENU_KEYS();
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
    // A sound word holds whatever a script wrote: 0 is silence, and the lowest
    // number plays the lowest effect there is a number for.
    struct Case {
        int32_t word;
        std::vector<std::string> want;
    };
    const Case cases[] = {{0, {}}, {1, {"sfx 0"}}, {INT32_MIN, {"sfx -2147483648"}}};
    for (const Case& c : cases) {
        g_events.clear();
        MENUSOUND(c.word);
        EXPECT_EQ(g_events, c.want) << c.word;
    }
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
    {
        ScopedHooks<SourceSliceHooks> plank{sourceslice_hooks};
        sourceslice_hooks.default_item_plank = [](Slice* s) { s->Extra[1] = 99; };
        EXPECT_FALSE(LOAD_SLICE_COLLECTION(sl, 2, 0));
        EXPECT_EQ(sl->Extra[1], 0);
        EXPECT_TRUE(LOAD_SLICE_COLLECTION(sl, 2, 3));
        EXPECT_EQ(sl->Extra[1], 99);
    }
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

// Attack 0 cures 25 times the attacker's current HP.
FixtureGame cure_game() {
    FixtureGame g;
    g.gen[genLastAttack] = 3;
    with_aim_and_damage_data(g);
    JoinedAttack(g, 0)
        .word(atkword::DAMAGE_MATH, 7)
        .word(atkword::BASE_ATK_STAT, 2)
        .single(atkword::ATK_MULT, 25.0f)
        .bit(atkword::SET_A, atkword::CURE_INSTEAD_OF_HARM);
    return g;
}

TEST_F(GameMenus, TargetsCuresAndLearning) {
    OpenFixtureGame game(cure_game());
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

    // The averaged attacker of HP 3 and 4 is 4 (3.5 to even): it cures 100.
    for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
    GAM.HERO[0].ID = GAM.HERO[1].ID = 0;
    GAM.HERO[0].STAT.CUR.HP = 3;
    GAM.HERO[0].STAT.BASE.HP = GAM.HERO[0].STAT.MAX.HP = 500;
    GAM.HERO[1].STAT.CUR.HP = GAM.HERO[1].STAT.MAX.HP = 4;
    OOBCURE(-1, 0, 0, 1);
    EXPECT_EQ(GAM.HERO[0].STAT.CUR.HP, 103);
    GAM.HERO[0].STAT.CUR.HP = 3;
    GEN[65] = 50;  // the HP cap
    OOBCURE(-1, 0, 0, 1);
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

// A cure moves the base of the other stats by current - maximum; a script may
// have put those at opposite ends of the range.
TEST_F(GameMenus, ACureKeepsStatsAScriptPutAtTheEndsOfTheRange) {
    OpenFixtureGame game(cure_game());
    for (HEROSTATE& h : GAM.HERO) h = HEROSTATE{};
    HEROSTATE& h = GAM.HERO[0];
    h.ID = 0;
    h.STAT.CUR.HP = 3;
    h.STAT.BASE.HP = h.STAT.MAX.HP = 500;
    h.STAT.CUR.CTR = INT32_MAX;
    h.STAT.MAX.CTR = INT32_MIN;
    h.STAT.BASE.CTR = 0;
    OOBCURE(-1, 0, 0, 1);
    EXPECT_EQ(h.STAT.CUR.HP, 3 + 25 * 3);
    // 0 + 2147483647 - -2147483648 is past the top: the base, and so the new
    // maximum and current value, stop there.
    EXPECT_EQ(h.STAT.BASE.CTR, INT32_MAX);
    EXPECT_EQ(h.STAT.MAX.CTR, INT32_MAX);
    EXPECT_EQ(h.STAT.CUR.CTR, INT32_MAX);
}

}  // namespace

// ---- The item screen over collections of the game's own ---------------------------------------------

class ItemScreen : public GameMenus {
  protected:
    void SetUp() override {
        GameMenus::SetUp();
        saved_vpage_ = VPAGE;
        VPAGE = vis;
    }
    void TearDown() override {
        if (st.PS.M) DeleteSlice(st.PS.M);
        VPAGE = saved_vpage_;
        GameMenus::TearDown();
    }
    // Items: 0 "Potion" cures with attack 0 and is used up, 1 "Rock" does
    // nothing, 2 "Key" cannot be dropped, 3 "Note" shows text box 7.
    void write_game(bool with_list = true) {
        g.gen[genInventorySlots] = 5;
        g.gen[genLastItem] = 3;
        g.gen[genLastAttack] = 0;
        g.record(FixtureGame::Def::itm, 0).chars(0, "Potion").word(51, 1).word(73, 1);
        g.record(FixtureGame::Def::itm, 1).chars(0, "Rock");
        g.record(FixtureGame::Def::itm, 2).chars(0, "Key").word(73, 2);
        g.record(FixtureGame::Def::itm, 3).chars(0, "Note").word(51, -7);
        g.put("slicetree_1_0.reld", qeltest::reload_bytes(item_screen_collection(6, with_list)));
        g.put("slicetree_2_0.reld", qeltest::reload_bytes(item_plank_collection()));
        game.open(g);
        GEN[genAcceptSound] = 11;
        GEN[genCancelSound] = 12;
        GEN[genCursorSound] = 13;
    }
    void bag(std::vector<std::pair<int32_t, int32_t>> slots) {
        for (size_t i = 0; i < slots.size(); i++) {
            if (slots[i].first >= 0) INVENTORY[i] = slot_of(slots[i].first, slots[i].second);
            UPDATE_INVENTORY_CAPTION(static_cast<int32_t>(i));
        }
    }
    // The screen's tree as ITEM_SCREEN builds it, without its loop.
    void build() {
        st.PS.M = NewSliceOfType(slSpecial, nullptr, 0);
        st.PS.M->Fill = YES;
        RefreshSliceScreenPos(st.PS.M);
        st.PS.IS_PLANK_CALLBACK = IS_ITEM_PLANK;
        st.PS.STATE_CALLBACK = SET_ITEM_PLANK_STATE;
        LOAD_SLICE_COLLECTION(st.PS.M, 1, 0);
        ITEM_SCREEN_REFRESH(st);
    }
    Slice* plank(int32_t slot) {
        Slice* list = LookupSlice(SL_ITEM_ITEMLIST, st.PS.M, -1);
        for (Slice* p = list ? list->FirstChild : nullptr; p; p = p->NextSibling)
            if (p->Extra[0] == slot) return p;
        return nullptr;
    }
    static Slice* rect_of(Slice* pl) { return pl->FirstChild; }
    static Slice* text_of(Slice* pl) { return pl->FirstChild->NextSibling; }
    void refresh_if_needed() {
        if (st.NEED_UPDATE) ITEM_SCREEN_REFRESH(st);
        st.NEED_UPDATE = false;
    }

    FixtureGame g;
    OpenFixtureGame game;
    ITEMSCREENSTATE st;

  private:
    int32_t saved_vpage_ = 0;
};

TEST_F(ItemScreen, OnePlankPerSlotAndTheButtons) {
    write_game();
    bag({{0, 3}, {-1, 0}, {2, 1}});
    build();
    Slice* list = LookupSlice(SL_ITEM_ITEMLIST, st.PS.M, -1);
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->NumChildren, LAST_INV_SLOT() + 1);
    int32_t n = 0;
    for (Slice* p = list->FirstChild; p; p = p->NextSibling, n++) {
        EXPECT_EQ(p->Extra[0], n);
        EXPECT_EQ(p->Lookup, SL_PLANK_HOLDER);
    }
    for (int32_t b : {SL_ITEM_EXITBUTTON, SL_ITEM_SORTBUTTON, SL_ITEM_TRASHBUTTON})
        EXPECT_EQ(LookupSlice(b, st.PS.M, -1)->Extra[0], -1) << b;
    EXPECT_EQ(text_of(plank(0))->TextData()->S, "Potion\x01 3");
    EXPECT_EQ(text_of(plank(1))->TextData()->S, "");
    EXPECT_EQ(st.PS.CUR, plank(0));
    EXPECT_EQ(text_of(LookupSlice(SL_ITEM_EXITBUTTON, st.PS.M, -1))->TextData()->S, "DONE");
}

TEST_F(ItemScreen, PlankStatesAndColours) {
    write_game();
    bag({{0, 3}, {1, 1}, {2, 1}});
    build();
    struct Row {
        Slice* pl;
        int32_t text_col;
        bool rect_shown;
        int32_t rect_bg;
    };
    // Cursor on the usable Potion; Rock unusable, Key undroppable.
    Row rows[] = {{plank(0), -29, true, -35}, {plank(1), -26, false, 0}, {plank(2), -27, false, 0},
                  {plank(3), -26, false, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(text_of(r.pl)->TextData()->Col, r.text_col) << r.pl->Extra[0];
        EXPECT_EQ(rect_of(r.pl)->Visible != NO, r.rect_shown) << r.pl->Extra[0];
        if (r.rect_shown) {
            EXPECT_EQ(rect_of(r.pl)->RectData()->BgCol, r.rect_bg);
        }
    }
    struct StateRow {
        int32_t cur, swap;  // slots
        int32_t slot, text_col, rect_bg;  // rect_bg 0: hidden
    };
    const StateRow states[] = {
        {1, -1, 0, -25, 0},  {1, -1, 1, -31, -35}, {2, -1, 2, -33, -35}, {0, 0, 0, -22, -37},
        {0, 1, 1, -23, -37}, {0, 2, 2, -24, -37},
    };
    for (const StateRow& s : states) {
        st.PS.CUR = plank(s.cur);
        st.SWAPCUR = s.swap >= 0 ? plank(s.swap) : nullptr;
        UPDATE_ITEM_PLANK(plank(s.slot), st);
        EXPECT_EQ(text_of(plank(s.slot))->TextData()->Col, s.text_col) << s.cur << " " << s.swap << " " << s.slot;
        EXPECT_EQ(rect_of(plank(s.slot))->Visible != NO, s.rect_bg != 0) << s.slot;
        if (s.rect_bg) {
            EXPECT_EQ(rect_of(plank(s.slot))->RectData()->BgCol, s.rect_bg) << s.slot;
        }
    }
    st.SWAPCUR = nullptr;
    // Hover changes no colour and shows the rectangle as it is.
    Slice* r = rect_of(plank(1));
    r->Visible = NO;
    SET_ITEM_PLANK_STATE(r, PLANKMOUSEHOVER);
    EXPECT_EQ(r->Visible, YES);
    EXPECT_FALSE(IS_ITEM_PLANK(nullptr));
    EXPECT_TRUE(logged("is_item_plank: null slice ptr"));
}

TEST_F(ItemScreen, PickingUpMovingTrashingAndSorting) {
    write_game();
    bag({{1, 4}, {-1, 0}, {2, 1}, {1, 2}});
    build();
    // Use on the empty slot picks it up; on a filled slot then moves that item there.
    st.PS.CUR = plank(1);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(st.SWAPCUR, plank(1));
    st.PS.CUR = plank(0);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(INVENTORY[1].ID, 1);
    EXPECT_EQ(INVENTORY[1].NUM, 4);
    EXPECT_EQ(INVENTORY[0].USED, NO);
    EXPECT_EQ(st.SWAPCUR, nullptr);
    EXPECT_TRUE(st.NEED_UPDATE && st.REFOCUS);
    refresh_if_needed();

    // Trash with nothing picked up does nothing.
    g_events.clear();
    st.PS.CUR = LookupSlice(SL_ITEM_TRASHBUTTON, st.PS.M, -1);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_FALSE(st.NEED_UPDATE);
    // The undroppable Key picked up: nothing removed, no sound, a rebuild.
    st.SWAPCUR = plank(2);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(INVENTORY[2].USED, YES);
    EXPECT_TRUE(g_events.empty());
    EXPECT_TRUE(st.NEED_UPDATE);
    refresh_if_needed();
    EXPECT_EQ(st.SWAPCUR, nullptr);
    // A droppable one goes, with the accept sound.
    st.PS.CUR = LookupSlice(SL_ITEM_TRASHBUTTON, st.PS.M, -1);
    st.SWAPCUR = plank(3);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(INVENTORY[3].USED, NO);
    EXPECT_EQ(INVENTORY[3].TEXT, std::string(11, ' '));
    EXPECT_EQ(g_events, std::vector<std::string>{"sfx 10"});
    refresh_if_needed();

    // Sort while something is picked up only puts it down.
    st.SWAPCUR = plank(2);
    st.PS.CUR = LookupSlice(SL_ITEM_SORTBUTTON, st.PS.M, -1);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(st.SWAPCUR, nullptr);
    EXPECT_EQ(INVENTORY[0].USED, NO);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(INVENTORY[0].ID, 2);  // compacted, then by kind: the undroppable Key first
    EXPECT_EQ(INVENTORY[1].ID, 1);
    // Cancel puts a pick-up down before it quits.
    st.SWAPCUR = plank(0);
    ITEM_SCREEN_CANCEL_ACTION(st);
    EXPECT_FALSE(st.QUIT);
    ITEM_SCREEN_CANCEL_ACTION(st);
    EXPECT_TRUE(st.QUIT);
}

TEST_F(ItemScreen, UsingTwiceOpensThePickerAndATextBoxItemClosesTheScreen) {
    write_game();
    GAM.HERO[0].ID = 0;
    GAM.HERO[0].STAT.CUR.HP = 5;
    GAM.HERO[0].STAT.MAX.HP = 10;
    bag({{3, 1}, {0, 2}});
    // The screen: open, use twice on the Note (slot 0, top left) shows box 7.
    m.quiet(1);
    m.tick({scEnter});
    m.tick({scEnter});
    m.quiet(2);
    EXPECT_EQ(ITEM_SCREEN(), 7);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(INVENTORY[0].USED, YES);  // a Note is not used up
    EXPECT_EQ(ModalSandbox::pages_in_use(), pages);

    // Twice on the Potion: the picker opens (accept sound), cancelled there (cancel sound).
    build();
    st.PS.CUR = plank(1);
    ITEM_SCREEN_USE_ACTION(st);
    g_events.clear();
    m.quiet(1);
    m.tick({scEsc});
    m.quiet(1);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_EQ(g_events, (std::vector<std::string>{"sfx 10", "sfx 11"}));
    EXPECT_FALSE(st.RE_USE);
    EXPECT_EQ(INVENTORY[1].NUM, 2);
}

TEST_F(ItemScreen, ACollectionWithoutTheListHasWorkingButtons) {
    write_game(false);
    bag({{1, 1}});
    build();
    EXPECT_TRUE(logged("Failed to load item plank for slot 0"));
    EXPECT_TRUE(logged("plank_menu_append: menu not found -102010"));
    ASSERT_NE(st.PS.CUR, nullptr);
    EXPECT_EQ(st.PS.CUR->Lookup, SL_ITEM_EXITBUTTON);
    ITEM_SCREEN_USE_ACTION(st);
    EXPECT_TRUE(st.QUIT);
}

// ---- Using items and attacks outside battle ------------------------------------------------------------

class ItemUse : public ItemScreen {
  protected:
    void SetUp() override {
        ItemScreen::SetUp();
        oobtarg::TARG = -1;
        oobtarg::SPREAD = false;
    }
    // Heroes in slots 0..3 with the given HP (-1 empty), each of 50 max HP
    // and ATK 10.
    static void party(std::vector<int32_t> hp) {
        for (size_t i = 0; i < hp.size(); i++) {
            HEROSTATE& h = GAM.HERO[i];
            h = HEROSTATE{};
            if (hp[i] < 0) continue;
            h.ID = 0;
            h.NAME = "Hero" + std::to_string(i);
            h.STAT.CUR.HP = hp[i];
            h.STAT.BASE.HP = h.STAT.MAX.HP = 50;
            h.STAT.BASE.STR = h.STAT.MAX.STR = h.STAT.CUR.STR = 10;
        }
    }
    // The HP of the four party slots (-1 empty).
    static std::vector<int32_t> party_hp() {
        std::vector<int32_t> hp;
        for (int32_t i = 0; i < 4; i++) hp.push_back(GAM.HERO[i].ID >= 0 ? GAM.HERO[i].STAT.CUR.HP : -1);
        return hp;
    }
    // Items: 0 a cure of 10 HP (attack 0), 1 a party cure (attack 1, target
    // set 2), 2 an all-party cure (attack 2, target set 1), 3 teaches attack
    // 3, 4 shows box 7, 5 nothing, 6 a revival (attack 4, target class 10).
    // The party cures share 20 HP among their targets. Attack 5 raises STR
    // by 5, attack 6 harms 7 HP.
    void write_use_game() {
        g.gen[genLastItem] = 6;
        g.gen[genLastAttack] = 6;
        with_aim_and_damage_data(g);
        // Each a fixed amount: 100 times the multiplier.
        auto fixed = [this](int n, float times_100, bool cure) {
            JoinedAttack a(g, n);
            a.word(atkword::DAMAGE_MATH, 7).word(atkword::BASE_ATK_STAT, 5).single(atkword::ATK_MULT, times_100);
            if (cure) a.bit(atkword::SET_A, atkword::CURE_INSTEAD_OF_HARM);
            return a;
        };
        fixed(0, 0.1f, true);
        fixed(1, 0.2f, true).bit(atkword::SET_A, atkword::DIVIDE_SPREAD_DAMAGE);
        fixed(2, 0.2f, true).bit(atkword::SET_A, atkword::DIVIDE_SPREAD_DAMAGE);
        fixed(4, 0.1f, true);
        fixed(5, 0.05f, true).word(atkword::TARG_STAT, 2);
        fixed(6, 0.07f, false);
        g.record(FixtureGame::Def::itm, 0).chars(0, "Potion").word(51, 1).word(73, 1);
        g.record(FixtureGame::Def::itm, 1).chars(0, "Mist").word(51, 2);
        g.record(FixtureGame::Def::itm, 2).chars(0, "Rain").word(51, 3);
        g.record(FixtureGame::Def::itm, 3).chars(0, "Book").word(50, 4);
        g.record(FixtureGame::Def::itm, 4).chars(0, "Note").word(51, -7);
        g.record(FixtureGame::Def::itm, 5).chars(0, "Rock");
        g.record(FixtureGame::Def::itm, 6).chars(0, "Feather").word(51, 5);
        g.record(FixtureGame::Def::dt6, 1).word(attack_targ_set_word, 2);
        g.record(FixtureGame::Def::dt6, 2).word(attack_targ_set_word, 1);
        g.record(FixtureGame::Def::dt6, 4).word(attack_targ_class_word, 10);
        // Hero definition 0 can learn attack 3 from an item in list 0 slot 2
        // and list 2 slot 5 (learn level 0), and at level 4 in list 1 slot 0.
        auto spell = [](int list, int slot) { return 47 + 2 * (24 * list + slot); };
        g.record(FixtureGame::Def::dt0, 0).word(spell(0, 2), 4).word(spell(2, 5), 4).word(spell(1, 0), 4).word(
            spell(1, 0) + 1, 5);
        g.gen[genInventorySlots] = 5;
        game.open(g);
        GEN[genAcceptSound] = 11;
        GEN[genCancelSound] = 12;
        GEN[genCursorSound] = 13;
        GEN[179] = 21;  // learned
        GEN[180] = 22;  // cannot learn
    }
    static constexpr int attack_targ_class_word = 3, attack_targ_set_word = 4;
};

TEST_F(ItemUse, WhatAnItemDoes) {
    write_use_game();
    party({30, 40});
    int32_t box = 0;
    EXPECT_TRUE(USE_ITEM_BY_ID(4, box, ""));
    EXPECT_EQ(box, 7);
    box = 0;
    EXPECT_FALSE(USE_ITEM_BY_ID(5, box, ""));
    EXPECT_EQ(box, 0);
    // The attack picker: use on the first hero.
    m.quiet(1);
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_TRUE(USE_ITEM_BY_ID(0, box, ""));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{40, 40, -1, -1}));
    EXPECT_TRUE(CHECKFATAL);
    // The learning picker: the spell goes into both entries an item can teach.
    g_events.clear();
    m.quiet(1);
    m.tick({scEnter});
    m.tick({scEnter});  // the "learned" notice waits for a key
    m.quiet(1);
    EXPECT_TRUE(USE_ITEM_BY_ID(3, box, ""));
    EXPECT_EQ(GAM.HERO[0].SPELLS[0][2], 4);
    EXPECT_EQ(GAM.HERO[0].SPELLS[2][5], 4);
    EXPECT_EQ(GAM.HERO[0].SPELLS[1][0], 0);
    EXPECT_EQ(g_events, (std::vector<std::string>{"sfx 10", "sfx 20"}));
    // A second time nothing is left to learn.
    g_events.clear();
    m.quiet(1);
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_FALSE(USE_ITEM_BY_ID(3, box, ""));
    EXPECT_EQ(g_events, (std::vector<std::string>{"sfx 10", "sfx 21"}));
}

TEST_F(ItemUse, TheLastOfAStackIsShownOnceMoreWithACountOfZero) {
    write_use_game();
    party({30});
    INVENTORY[0] = slot_of(0, 1);
    UPDATE_INVENTORY_CAPTION(0);
    m.quiet(1);
    m.tick({scEnter});  // use on the hero
    m.quiet(1);
    m.quiet(1);
    m.tick({scEsc});  // the picker shown once more
    m.quiet(1);
    int32_t box = 0;
    bool consumed = false;
    EXPECT_TRUE(USE_ITEM_IN_SLOT(0, box, consumed));
    EXPECT_TRUE(consumed);
    EXPECT_EQ(INVENTORY[0].USED, NO);
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{40, -1, -1, -1}));
    EXPECT_EQ(g_events, (std::vector<std::string>{"sfx 10", "sfx 11", "sfx 11"}));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(ItemUse, ValidTargets) {
    write_use_game();
    party({30, 0, -1, 20});
    EXPECT_FALSE(CHKOOBTARG(41, 0));
    EXPECT_FALSE(CHKOOBTARG(2, 0));
    EXPECT_FALSE(CHKOOBTARG(0, -2));
    EXPECT_FALSE(CHKOOBTARG(0, GEN[genLastAttack] + 1));
    EXPECT_TRUE(CHKOOBTARG(0, 0));
    EXPECT_FALSE(CHKOOBTARG(1, 0));  // dead, and the cure cannot reach the dead
    EXPECT_TRUE(CHKOOBTARG(1, 4));   // the revival can
    EXPECT_FALSE(CHKOOBTARG(0, 4));  // ... and only the dead
    int32_t t = 3;
    EXPECT_TRUE(GETOOBTARG(1, t, 0, false));
    EXPECT_EQ(t, 0);
    EXPECT_TRUE(GETOOBTARG(1, t, 0, false));
    EXPECT_EQ(t, 3);
    EXPECT_TRUE(GETOOBTARG(1, t, 0, true));  // stays when still valid
    EXPECT_EQ(t, 3);
}

TEST_F(ItemUse, ARememberedTargetStaysOrMovesOnWhenItDied) {
    write_use_game();
    party({30, 40, 20});
    oobtarg::TARG = 2;
    m.quiet(1);
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_TRUE(MENU_ATTACK_TARG_PICKER(0, -1, -1, "Potion", 0, true));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{30, 40, 30, -1}));
    GAM.HERO[2].STAT.CUR.HP = 0;
    m.quiet(1);
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_TRUE(MENU_ATTACK_TARG_PICKER(0, -1, -1, "Potion", 0, true));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{40, 40, 0, -1}));
    EXPECT_EQ(oobtarg::TARG, 0);
}

TEST_F(ItemUse, SpreadingOverTheParty) {
    write_use_game();
    party({30, 0, 20});
    // Target set 2: right spreads; each valid hero is treated, counting them.
    m.quiet(1);
    m.tick({scRight});
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_TRUE(MENU_ATTACK_TARG_PICKER(1, -1, -1, "Mist", 0, true));
    // 20 shared by the two living heroes.
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{40, 0, 30, -1}));
    EXPECT_TRUE(oobtarg::SPREAD);
    // Target set 1 always spreads; the cure alone never does.
    oobtarg::SPREAD = false;
    party({30, 0, 20});
    m.quiet(1);
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_TRUE(MENU_ATTACK_TARG_PICKER(2, -1, -1, "Rain", 0, true));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{40, 0, 30, -1}));
    party({30, 0, 20});
    m.quiet(1);
    m.tick({scRight});
    m.tick({scEnter});
    m.quiet(1);
    EXPECT_TRUE(MENU_ATTACK_TARG_PICKER(0, -1, -1, "Potion", 0, true));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{40, 0, 20, -1}));
    EXPECT_FALSE(oobtarg::SPREAD);
}

TEST_F(ItemUse, ACureHealsAndAnAttackHarms) {
    write_use_game();
    party({30, 45});
    int32_t t = 1;
    EXPECT_TRUE(OUTSIDE_BATTLE_CURE(0, t, -1, false));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{30, 50, -1, -1}));  // not above the maximum
    t = 0;
    EXPECT_TRUE(OUTSIDE_BATTLE_CURE(6, t, -1, false));
    EXPECT_EQ(party_hp(), (std::vector<int32_t>{23, 50, -1, -1}));
}

TEST_F(ItemUse, RaisedStatsRaiseBaseMaximumAndCurrentUnlessTheBitIsSet) {
    write_use_game();
    party({30});
    int32_t t = 0;
    EXPECT_TRUE(OUTSIDE_BATTLE_CURE(5, t, -1, false));
    const HEROSTATE& h = GAM.HERO[0];
    EXPECT_EQ(h.STAT.BASE.STR, 15);
    EXPECT_EQ(h.STAT.MAX.STR, 15);
    EXPECT_EQ(h.STAT.CUR.STR, 15);
    EXPECT_EQ(h.STAT.CUR.HP, 30);
    party({30});
    SETPREFBIT(31, YES);
    GEN[65 + 2] = 12;  // the ATK cap
    EXPECT_TRUE(OUTSIDE_BATTLE_CURE(5, t, -1, false));
    EXPECT_EQ(h.STAT.BASE.STR, 10);
    EXPECT_EQ(h.STAT.MAX.STR, 10);
    EXPECT_EQ(h.STAT.CUR.STR, 12);
    EXPECT_EQ(h.STAT.CUR.HP, 30);
    // Nothing valid: nothing done.
    party({0});
    t = 0;
    EXPECT_FALSE(OUTSIDE_BATTLE_CURE(0, t, -1, false));
}

// The picker's frame, composed from the primitives at the picker's
// coordinates: box style 1 centred at (160, 47), 160 x 88; the target's row
// (84, 8 + 20 TARG) 152 x 20 in UI colour 8, or the whole party's (84, 8)
// 152 x 80; each hero's "HP cur/max" outlined at (119, 16 + 20 i) in "Menu
// item", the target in "Selected (Flash)" on the first tick; the caption's
// fuzzy box style 3 centred at (160, 100), 16 high, the caption at y 95.
TEST_F(ItemUse, ThePickersFrame) {
    write_use_game();
    party({30, 40});
    for (bool spread : {false, true}) {
        oobtarg::TARG = 1;
        oobtarg::SPREAD = spread;
        const int32_t want = DUPLICATEPAGE(vis);
        m.quiet(2);
        m.tick({scEsc});
        m.quiet(1);
        EXPECT_FALSE(MENU_ATTACK_TARG_PICKER(spread ? 1 : 0, -1, -1, "Potion", 0, true));
        // The first tick: the flash toggle is 1.
        CENTERBOX(160, 47, 160, 88, 2, want);
        if (spread) RECTANGLE(84, 8, 152, 80, UILOOK[UI_HIGHLIGHT_B], want);
        else RECTANGLE(84, 28, 152, 20, UILOOK[UI_HIGHLIGHT_B], want);
        const std::string hp = STATNAMES.empty() ? "" : STATNAMES[0];
        EDGEPRINT(hp + " 30/50", 119, 16, UILOOK[UI_MENU_ITEM], want);
        EDGEPRINT(hp + " 40/50", 119, 36, UILOOK[UI_SELECTED + 1], want);
        CENTERFUZ(160, 100, 6 * 8 + 32, 16, 4, want);
        TEXTCOLOR(UILOOK[UI_TEXT], 0);
        PRINTSTR("Potion", POS_CENTRE, 95, want);
        EXPECT_EQ(m.last_present(), ModalSandbox::pixels(want)) << (spread ? "spread" : "one");
        FREEPAGE(want);
        EXPECT_EQ(ModalSandbox::pages_in_use(), pages);
    }
}

// ---- The main menu from the map, through the tick --------------------------------------------------------

class MainMenu : public ItemScreen {
  protected:
    void SetUp() override {
        ItemScreen::SetUp();
        saved_dpage_ = DPAGE;
        DPAGE = ALLOCATEPAGE();
        GAM.QUIT = NO;
        GAM.PAUSED = NO;
        GAM.NEED_FADE_IN = NO;
        HEROW[0] = HEROWALKABOUT{};
        VSTATE = decltype(VSTATE){};
        FATAL = false;
    }
    void TearDown() override {
        FREEPAGE(DPAGE);
        DPAGE = saved_dpage_;
        TXT.SHOWING = NO;
        HEROW[0] = HEROWALKABOUT{};
        ItemScreen::TearDown();
    }
    // Menu 0 "Main" and menu 1 "Other" (no controls, gameplay allowed).
    void write_menus(bool right_click = false) {
        MenuFiles files(g);
        files.menu(0, "Main");
        files.item(0, 0, "Apple");
        files.menu(1, "Other", (1 << 2) | (1 << 6));
        files.item(1, 0, "Pear");
        if (right_click)
            g.general_reld = ReloadNode("general_data").add(ReloadNode("mouse").add(ReloadNode("menu_right_click").integer(1)));
        game.open(g);
        GEN[genAcceptSound] = 11;
        MENU_SET = {game.file("menus.bin"), game.file("menuitem.bin")};
        REMEMBERED_MENU_PTS.assign(GEN[genLastMenu] + 1, 0);
    }
    // One tick with Esc newly pressed; whether menu 0 is open afterwards.
    bool esc_tick() {
        m.input.schedule.clear();
        m.tick({scEsc});
        m.quiet(2);
        ONE_TICK();
        return FIND_MENU_ID(0) >= 0;
    }

  private:
    int32_t saved_dpage_ = 1;
};

TEST_F(MainMenu, EscOpensItWithTheAcceptSoundUnlessSomethingForbids) {
    write_menus();
    EXPECT_TRUE(esc_tick());
    EXPECT_EQ(g_events, std::vector<std::string>{"sfx 10"});
    // Esc in it closes it, and the same press does not open it again.
    EXPECT_FALSE(esc_tick());
    EXPECT_EQ(TOPMENU, -1);

    TXT.SHOWING = YES;
    EXPECT_FALSE(esc_tick());
    TXT.SHOWING = NO;
    GAM.NEED_FADE_IN = YES;
    EXPECT_FALSE(esc_tick());
    GAM.NEED_FADE_IN = NO;
    HEROW[0].XGO = 5;
    EXPECT_FALSE(esc_tick());
    HEROW[0].XGO = 0;
    // A menu that lets play and the key through, over menu 0 or preventing it.
    ADD_MENU(0, false);
    ADD_MENU(1, false);
    EXPECT_FALSE(esc_tick() && TOPMENU > 1);
    EXPECT_EQ(TOPMENU, 1);
    REMOVE_MENU(0, false);
    MENUS[TOPMENU]->PREVENT_MAIN_MENU = YES;
    EXPECT_FALSE(esc_tick());
    MENUS[TOPMENU]->PREVENT_MAIN_MENU = NO;
    EXPECT_TRUE(esc_tick());
    while (TOPMENU >= 0) REMOVE_MENU(TOPMENU, false);

    // The game's replacement script instead of the menu.
    GEN[genEscMenuScript] = 4;
    DEQUEUE_SCRIPTS();
    EXPECT_FALSE(esc_tick());
    ASSERT_GE(queued(), 1);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, 4);
}

TEST_F(MainMenu, ARightReleaseOpensItWhenTheGameSaysSo) {
    write_menus(true);
    EXPECT_TRUE(GET_GEN_BOOL("/mouse/menu_right_click"));
    m.quiet(1);  // the window's focus first: the click that gives it is not the game's
    ONE_TICK();
    TickInput hold;
    hold.buttons = MOUSERIGHT;
    m.input.schedule.push_back(hold);
    ONE_TICK();
    EXPECT_EQ(TOPMENU, -1);
    m.input.schedule.push_back(TickInput());
    m.quiet(2);
    ONE_TICK();  // released
    EXPECT_EQ(FIND_MENU_ID(0), 0);
}

TEST_F(ItemScreen, TheItemsBuiltInClosesTheMenuAndShowsTheBoxAnItemAsked) {
    g.gen[genLastTextBox] = 7;
    walktest::say_box(g, 7, {"Note"}).s16_at(walktest::sayInsteadTag, walktest::ALWAYS).s16_at(walktest::sayInstead, -31);
    write_game();
    bag({{3, 1}});
    open(1, {""});
    MENUS[TOPMENU]->ON_CLOSE = 8;
    item(0).T = 1;
    item(0).SUB_T = 0;
    m.quiet(1);
    m.tick({scEnter});
    m.tick({scEnter});
    m.quiet(3);
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    EXPECT_EQ(TOPMENU, -1);
    // Box 7 gives way to script 31: queued after the menu's on-close script.
    ASSERT_EQ(queued(), 2);
    EXPECT_EQ(MAINFIBREGROUP[0]->ID, 8);
    EXPECT_EQ(MAINFIBREGROUP[1]->ID, 31);
    EXPECT_EQ(MAINFIBREGROUP[1]->SCRIPTTYPE, "textbox instead");
}

TEST_F(GameMenus, QuitVolumeAndMusic) {
    // Quit: the accept sound, then the quit dialog (cancelled here).
    open(1, {"", "", ""});
    item(0).T = 1;
    item(0).SUB_T = 10;
    m.quiet(1);
    m.tick({scEsc});
    m.quiet(2);
    ACTIVATE_MENU_ITEM(item(0), TOPMENU);
    ASSERT_FALSE(g_events.empty());
    EXPECT_EQ(g_events.front(), "sfx 10");
    EXPECT_EQ(GAM.QUIT, NO);
    // Volume: a new menu of the two sliders on top.
    item(1).T = 1;
    item(1).SUB_T = 11;
    ACTIVATE_MENU_ITEM(item(1), 0);
    ASSERT_EQ(TOPMENU, 1);
    ASSERT_EQ(MENUS[1]->NUMITEMS(), 2);
    EXPECT_EQ(MENUS[1]->ITEMS[0]->SUB_T, 18);
    EXPECT_EQ(MENUS[1]->ITEMS[1]->SUB_T, 19);
    EXPECT_EQ(MSTATES[1].LAST, 1);
    // Music: left from 0.5, right at 1.0.
    const float saved = GET_MUSIC_VOLUME();
    MSTATES[1].PT = 0;
    SET_MUSIC_VOLUME(0.5f);
    press(scLeft);
    PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_MUSIC_VOLUME(), 0.4375f);
    SET_MUSIC_VOLUME(1.0f);
    press(scRight);
    PLAYER_MENU_KEYS();
    EXPECT_FLOAT_EQ(GET_MUSIC_VOLUME(), 1.0f);
    SET_MUSIC_VOLUME(saved);
}

TEST_F(ItemScreen, TheMouse) {
    write_game();
    bag({{1, 1}, {2, 1}, {0, 2}});
    build();
    m.input.play(TickInput());  // the window's focus first
    // A press and a release at a place (the planks are 80 x 20 cells from (0, 0);
    // the buttons at y 170, x 0, 80 and 160).
    auto click = [&](XYPAIR at, int button) {
        TickInput down;
        down.mouse = at;
        down.buttons = button;
        m.input.play(down);
        ITEM_SCREEN_MOUSE_HANDLER(st);
        TickInput up;
        up.mouse = at;
        m.input.play(up);
        ITEM_SCREEN_MOUSE_HANDLER(st);
    };
    ASSERT_EQ(st.PS.CUR, plank(0));
    click({90, 5}, MOUSELEFT);  // another plank: only the cursor moves
    EXPECT_EQ(st.PS.CUR, plank(1));
    EXPECT_EQ(st.SWAPCUR, nullptr);
    click({90, 5}, MOUSELEFT);  // again: activated, picked up
    EXPECT_EQ(st.SWAPCUR, plank(1));
    click({170, 5}, MOUSELEFT);  // a release on another slot swaps at once
    EXPECT_EQ(INVENTORY[1].ID, 0);
    EXPECT_EQ(INVENTORY[2].ID, 2);
    refresh_if_needed();

    // A right click moves the cursor without activating; holding it drops a pick-up.
    st.PS.CUR = plank(0);
    st.SWAPCUR = plank(0);
    click({10, 25}, MOUSERIGHT);
    EXPECT_EQ(st.PS.CUR, plank(3));
    EXPECT_EQ(st.SWAPCUR, nullptr);
    EXPECT_FALSE(st.NEED_UPDATE);

    // The sort and exit buttons act at once.
    click({90, 175}, MOUSELEFT);
    EXPECT_TRUE(st.NEED_UPDATE);
    refresh_if_needed();
    click({10, 175}, MOUSELEFT);
    EXPECT_TRUE(st.QUIT);
}

TEST_F(GameMenus, ResistancePatternsOfTheGameAndHiddenStats) {
    FixtureGame g;
    g.global_strings = {{171, "$E $A"}, {165, "$E $R"}, {302, "Effects:"}, {130, "None"}, {162, "Weak to $E"}};
    g.heroes_reld = ReloadNode("heroes").add(ReloadNode("hero").integer(0).add(
        ReloadNode("stat_options").add(ReloadNode("stat").integer(2).add(ReloadNode("hide")))));
    g.gen[genNumElements] = 1;
    OpenFixtureGame game(g);
    const std::string saved_strings = GLOBAL_STRINGS_BUFFER;
    LOADGLOBALSTRINGS();
    EXPECT_EQ(HERO_ELEMENTAL_RESIST_MSG("Fire", -0.5f), "Fire 50%");
    EXPECT_EQ(HERO_ELEMENTAL_RESIST_MSG("Fire", 0.5f), "Fire 50%");
    GAM.HERO[0].ID = 0;
    GAM.HERO[0].STAT.CUR.STR = 7;
    GAM.HERO[0].STAT.CUR.MAG = 8;
    std::fill(std::begin(GAM.HERO[0].ELEMENTALS), std::end(GAM.HERO[0].ELEMENTALS), 1.0f);
    EXPECT_EQ(GET_ELEMENTAL_INFO_TEXT(0), "None");
    GAM.HERO[0].ELEMENTALS[0] = 2.0f;
    std::vector<std::string> names;
    GETELEMENTNAMES(names);
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(GET_ELEMENTAL_INFO_TEXT(0), "Effects:\nWeak to " + names[0] + "\n");
    int32_t slot = 0;
    EXPECT_EQ(EMBED_TEXT_CODES("${ATKCUR} ${MAGICCUR}", -1, EXPANDTEXTHEROSLOT, &slot), "${ATKCUR} 8");
    GLOBAL_STRINGS_BUFFER = saved_strings;
}

TEST_F(GameMenus, AFullInventoryIsSortedToItsLastSlot) {
    FixtureGame g;
    g.gen[genInventorySlots] = 5;  // slots 0..5
    g.gen[genLastItem] = 5;
    for (int i = 0; i <= 5; i++) g.record(FixtureGame::Def::itm, i).chars(0, std::string(1, char('A' + i)));
    OpenFixtureGame game(g);
    GEN[genAcceptSound] = 11;
    for (int32_t slot = 0; slot <= 5; slot++) {
        INVENTORY[slot] = slot_of(5 - slot, 1);
        UPDATE_INVENTORY_CAPTION(slot);
    }
    for (int32_t mode : {2, 3}) {
        GEN[190] = mode;
        for (int32_t slot = 0; slot <= 5; slot++) {
            INVENTORY[slot] = slot_of(5 - slot, 1);
            UPDATE_INVENTORY_CAPTION(slot);
        }
        INVENTORY_AUTOSORT();
        for (int32_t slot = 0; slot <= 5; slot++) EXPECT_EQ(INVENTORY[slot].ID, slot) << "mode " << mode;
    }
}

TEST_F(ItemScreen, F8OpensTheSliceEditorOnTheScreensTreeAndRebuilds) {
    write_game();
    bag({{1, 1}});
    ScopedHooks<ModalHooks> saved{modal_hooks};
    static std::vector<std::string> opened;
    opened.clear();
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        Slice* list = root ? LookupSlice(SL_ITEM_ITEMLIST, root, -1) : nullptr;
        opened.push_back("group " + std::to_string(group) + " file '" + file + "' planks " +
                         std::to_string(list ? list->NumChildren : -1) + (recursive ? " recursive" : "") +
                         (privileged ? " privileged" : ""));
        if (list) DeleteSliceChildren(list);  // the author's edit; the screen rebuilds its planks
    };
    m.quiet(1);
    m.tick({scF8});
    m.tick({scF8});
    m.tick({scEsc});
    m.quiet(1);
    EXPECT_EQ(ITEM_SCREEN(), 0);
    EXPECT_EQ(opened, (std::vector<std::string>{"group 0 file '' planks 6", "group 0 file '' planks 6"}));
}
