// The screens that open the slice editor, with the real editor behind
// modal_hooks: in the editor the author deletes every slice the editor lets
// go and pastes a copy of the whole tree; afterwards each screen finds its
// parts again, draws, and works on.
#include <gtest/gtest.h>

#include <deque>

#include "game/itemscreen.h"
#include "game/menuscreens_testing.h"
#include "gamedata/udts.h"
#include "slices/textslice.h"
#include "support/item_collections.h"
#include "tools/tools.h"
#include "ui/dialogs.h"
#include "ui/helpviewer.h"
#include "ui/thingbrowser.h"

namespace {

using namespace menutest;
using qeltest::rect_node;
using qeltest::select_node;
using qeltest::slice_node;
using qeltest::text_node;
using qeltest::with_children;

constexpr int SC_DELETE = 83, SC_HOME = 71, SC_CTRL = 29, SC_C = 46, SC_V = 47, SC_F6 = 64;

// Every dialog of the editor answered at once: deleting yes, the rest cancelled.
std::vector<std::string> notices;
int deletions = 0;

class WithTheEditor : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        install_dialog_hooks();
        install_tool_hooks();
        notices.clear();
        deletions = 0;
        error_hooks.notification = [](const std::string& msg, bool) {
            notices.push_back(msg);
            return 0;
        };
        ui_hooks.yesno = [](const std::string&, bool, bool) {
            deletions++;
            return true;
        };
    }
    // The editor's ticks: every row from the first slice row on deleted
    // where the editor allows it, then the whole tree copied and pasted at
    // its end, then leaving.
    void vandal(int rows) {
        m.quiet();  // the editor's state push
        m.quiet();  // its rows are built
        for (int i = 0; i < rows; i++) {
            m.tick({scDown});
            m.tick({SC_DELETE});
        }
        m.tick({SC_HOME});
        m.tick({SC_C}, {SC_CTRL});
        m.tick({SC_V}, {SC_CTRL});
        m.tick({scEsc});
        m.quiet();  // its state pop
    }
    size_t presents() { return m.backend().presents.size(); }
};

// ---- The game's screens (group 0, not privileged) -------------------------------------------

ReloadNode status_collection() {
    ReloadNode root = slice_node("Container", 0, 0, 0, 320, 200);
    ReloadNode sel = select_node(-102003, 100, 50, 20, 20);
    with_children(sel, {rect_node(0, 0, 0, 20, 20, 31), rect_node(0, 0, 0, 20, 20, 32)});
    return with_children(root, {text_node(0, 8, 8, "${HERONAME}", 15), sel,
                                slice_node("Container", -102004, 200, 0, 100, 200), rect_node(7, 0, 150, 4, 4, 40)});
}

TEST_F(WithTheEditor, TheStatusScreenFindsItsPartsAgain) {
    FixtureGame g;
    g.put("slicetree_3_0.reld", qeltest::reload_bytes(status_collection()));
    ReloadNode plank = slice_node("Container", 0, 0, 0, 100, 10);
    g.put("slicetree_4_0.reld", qeltest::reload_bytes(with_children(plank, {text_node(0, 0, 0, "${LABEL}")})));
    ReloadNode doc("heroes");
    doc.add(ReloadNode("hero").integer(0));
    g.heroes_reld = doc;
    open(g);
    put_hero(0, 0, "Ann");
    m.tick();
    m.tick({SC_F8});
    vandal(8);
    m.tick({SC_ENTER});  // the next page, on the Select found again
    m.tick({SC_ESC});
    m.quiet(1);
    const size_t before = presents();
    STATUS_SCREEN(0);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_GT(presents(), before + 2) << "the screen drew on after the editor";
    EXPECT_FALSE(notices.empty()) << "the coded parts could not be deleted";
    EXPECT_GE(deletions, 3) << "the text, a page and the code 7 rectangle could";
}

ReloadNode key(int64_t lookup, int x, int y, const std::string& text = "") {
    ReloadNode k = rect_node(lookup, x, y, 20, 20, 5);
    if (!text.empty()) with_children(k, {text_node(SL_VIRTUAL_KEYBOARD_BUTTONTEXT, 2, 2, text)});
    return k;
}

TEST_F(WithTheEditor, TheOnScreenKeyboardFindsItsKeysAgain) {
    ReloadNode page = slice_node("Container", 0, 0, 0, 320, 40);
    with_children(page, {key(SL_VIRTUAL_KEYBOARD_BUTTON, 0, 0, "a")});
    ReloadNode sel = select_node(SL_VIRTUAL_KEYBOARD_SELECT, 0, 100, 320, 40);
    with_children(sel, {page});
    ReloadNode root = slice_node("Container", 0, 0, 0, 320, 200);
    with_children(root, {text_node(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, 10, 10, ""), text_node(5, 10, 30, "${PROMPT}"), sel,
                         key(SL_VIRTUAL_KEYBOARD_ENTER, 90, 150), rect_node(0, 200, 10, 30, 30, 9)});
    FixtureGame g;
    g.put("slicetree_21_0.reld", qeltest::reload_bytes(root));
    open(g);
    m.quiet(1);
    m.tick({SC_F8});
    vandal(10);
    tap({10, 110});   // the "a" key
    tap({100, 160});  // Enter
    EXPECT_EQ(TOUCH_VIRTUAL_KEYBOARD("", -1, ""), "a");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_GE(deletions, 2) << "the prompt's text and the rectangle went";
}

TEST_F(WithTheEditor, TheItemScreenFindsItsListAgain) {
    FixtureGame g;
    g.gen[genInventorySlots] = 5;
    g.gen[genLastItem] = 1;
    g.record(FixtureGame::Def::itm, 0).chars(0, "Potion");
    g.record(FixtureGame::Def::itm, 1).chars(0, "Rock");
    g.put("slicetree_1_0.reld", qeltest::reload_bytes(qeltest::item_screen_collection(6, true)));
    g.put("slicetree_2_0.reld", qeltest::reload_bytes(qeltest::item_plank_collection()));
    open(g);
    INVENTORY[0].ID = 1;
    INVENTORY[0].NUM = 1;
    UPDATE_INVENTORY_CAPTION(0);
    m.quiet(1);
    m.tick({SC_F8});
    vandal(40);
    m.tick({scRight});
    m.tick({SC_ESC});
    m.quiet(1);
    const size_t before = presents();
    EXPECT_EQ(ITEM_SCREEN(), 0);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_GT(presents(), before + 2) << "the screen drew on after the editor";
    EXPECT_GE(deletions, 1) << "the description's text went";
    INVENTORY[0] = INVENTSLOT{};
}

// ---- The menus' screens (group -1) ------------------------------------------------------------

class Things : public THINGBROWSER {
  public:
    int32_t HIGHEST_ID() override { return 4; }
    std::string THING_TEXT_FOR_ID(int32_t id) override { return "thing " + std::to_string(id); }
};

TEST_F(WithTheEditor, AThingBrowserRebuildsFromWhatIsLeftOfItsLayout) {
    // Privileged: the author may delete the browser's own parts.
    Things t;
    int32_t start = 2;
    m.tick({SC_F6});
    vandal(30);
    m.tick({SC_ENTER});
    m.quiet();
    const int32_t picked = t.BROWSE(start);
    EXPECT_GE(picked, 0) << "a thing of the list made again";
    EXPECT_LE(picked, 4);
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_TRUE(notices.empty()) << notices.front();
    EXPECT_GE(deletions, 5) << "the layout's own parts went";
}

TEST_F(WithTheEditor, ThePromptMakesTheTextItLostAgain) {
    std::string s;
    m.tick({SC_F6});
    vandal(6);
    m.tick({}, {}, "abc");
    m.tick({SC_ENTER});
    m.quiet();
    EXPECT_TRUE(PROMPT_FOR_STRING(s, "Name?", 10));
    EXPECT_EQ(s, "abc");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_GE(deletions, 1) << "the box holding the text and the caption went";
}

TEST_F(WithTheEditor, TheHelpViewerKeepsItsSlices) {
    m.quiet();                            // the state push
    for (int i = 0; i < 25; i++) m.quiet();  // its keys are dead while it slides in
    m.tick({SC_F6});
    vandal(10);
    m.tick({scEsc});
    m.quiet(2);
    SHOW_HELP("sliceedit_game");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_FALSE(notices.empty()) << "its slices are protected";
    for (const std::string& n : notices) EXPECT_EQ(n, "Can't delete special/protected slices!");
    EXPECT_EQ(deletions, 0);
}

}  // namespace
