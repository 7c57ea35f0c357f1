// The item and status screens over their built-in trees (a game without
// collection files), at 320 x 200, each looked at from inside its loop
// through the slice editor's key (F8), which hands over the live tree. The
// expected places come from the layout tables' paddings and sizes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/itemscreen.h"
#include "gamedata/gamestrings.h"
#include "menuscreens_testing.h"
#include "slices/scrollslices.h"
#include "slices/textslice.h"

namespace {

using namespace menutest;

// What the stand-in slice editor saw, each time it was opened.
struct Seen {
    std::vector<std::string> lines;  // what the test wrote down about the tree
};
std::vector<Seen>& seen() {
    static std::vector<Seen> s;
    return s;
}

class BuiltInScreens : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        seen().clear();
    }
};

// ---- The item screen ---------------------------------------------------------------------------

constexpr int32_t SL_PLANK_HOLDER_CODE = -102008;

// The box: 8 pixels in from either side and 5 from the top, and 6 more of
// the rectangle's padding; the buttons' row is 8 high, so the item grid
// starts 8 below the scroll area's top. Three columns share its width.
constexpr int32_t LIST_X = 8 + 6, LIST_Y = 5 + 6 + 8, LIST_W = 320 - 2 * 8 - 2 * 6,
                  CELL_W = LIST_W / 3;

std::string text_of(Slice* sl) {
    return sl && sl->SliceType == slText ? GetTextSliceString(sl) : "<none>";
}

// A button plank's text: the second child, after its selection rectangle.
std::string button_text(Slice* root, int32_t code) {
    Slice* b = LookupSlice(code, root, -1);
    return b && b->FirstChild ? text_of(b->FirstChild->NextSibling) : "<no button>";
}

void look_at_item_screen(Slice*& root, int32_t, const std::string&, bool, bool) {
    Seen s;
    Slice* list = LookupSlice(SL_ITEM_ITEMLIST, root, -1);
    if (!list) {
        s.lines.push_back("no item list");
        seen().push_back(s);
        return;
    }
    s.lines.push_back("list " + std::to_string(list->ScreenX) + "," +
                      std::to_string(list->ScreenY) + " " + std::to_string(list->Width) + "x" +
                      std::to_string(list->Height) + " planks " +
                      std::to_string(list->NumChildren));
    int32_t n = 0, misplaced = 0;
    for (Slice* p = list->FirstChild; p; p = p->NextSibling, n++) {
        const bool in_cell = p->Lookup == SL_PLANK_HOLDER_CODE && p->Extra[0] == n &&
                             p->Width == CELL_W && p->Height == 8 &&
                             p->ScreenX == LIST_X + CELL_W * (n % 3) &&
                             p->ScreenY == LIST_Y + 8 * (n / 3);
        misplaced += !in_cell;
    }
    s.lines.push_back("misplaced " + std::to_string(misplaced));
    // Only the cursor's selection rectangle shows (the first child of a plank or button).
    std::string cursor;
    auto note_cursor = [&](Slice* p, const std::string& name) {
        if (p && p->FirstChild && p->FirstChild->Visible != NO) cursor += " " + name;
    };
    note_cursor(LookupSlice(SL_ITEM_EXITBUTTON, root, -1), "exit");
    for (Slice* p = list->FirstChild; p; p = p->NextSibling)
        note_cursor(p, "slot " + std::to_string(p->Extra[0]));
    s.lines.push_back("cursor" + cursor);
    Slice* slot4 = SliceChildByIndex(list, 4);
    s.lines.push_back("slot 4 " + std::to_string(slot4->ScreenX) + "," +
                      std::to_string(slot4->ScreenY));
    s.lines.push_back("buttons " + button_text(root, SL_ITEM_EXITBUTTON) + " " +
                      button_text(root, SL_ITEM_SORTBUTTON) + " " +
                      button_text(root, SL_ITEM_TRASHBUTTON));
    // The bar's box is the first child of the root's last child; it holds the description.
    Slice* bar = root->LastChild->FirstChild;
    s.lines.push_back("bar " + std::to_string(bar->ScreenX) + "," + std::to_string(bar->ScreenY) +
                      " " + std::to_string(bar->Width) + "x" + std::to_string(bar->Height) + " \"" +
                      text_of(bar->FirstChild) + "\"");
    seen().push_back(s);
}

class BuiltInItemScreen : public BuiltInScreens {
  protected:
    void open_game(bool own_texts) {
        FixtureGame g;
        g.gen[genInventorySlots] = 11;  // slots 0 to 11: four rows
        g.gen[genLastItem] = 1;
        g.record(FixtureGame::Def::itm, 0).chars(0, "Potion").chars(9, "Heals a little");
        g.record(FixtureGame::Def::itm, 1).chars(0, "Rock").chars(9, "Just a rock");
        if (own_texts) {
            g.global_strings[35] = "Fin";
            g.global_strings[36] = "Tidy";
            g.global_strings[37] = "Bin";
        }
        open(g);
        GLOBAL_STRINGS_BUFFER.clear();  // a game without a ".stt" keeps the texts before it
        LOADGLOBALSTRINGS();
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        put(0, 0, 3);
        put(4, 1, 1);
        modal_hooks.slice_editor = look_at_item_screen;
        take_reports();
    }
    static void put(int32_t slot, int32_t id, int32_t num) {
        INVENTORY[slot].USED = YES;
        INVENTORY[slot].ID = id;
        INVENTORY[slot].NUM = num;
        UPDATE_INVENTORY_CAPTION(slot);
    }
    void SetUp() override {
        BuiltInScreens::SetUp();
        saved_strings_ = GLOBAL_STRINGS_BUFFER;
    }
    void TearDown() override {
        for (INVENTSLOT& s : INVENTORY) s = INVENTSLOT{};
        GLOBAL_STRINGS_BUFFER = saved_strings_;
        BuiltInScreens::TearDown();
    }

  private:
    std::string saved_strings_;
};

TEST_F(BuiltInItemScreen, OnePlankACellTheButtonsAndTheDescriptionBar) {
    for (bool own_texts : {false, true}) {
        SCOPED_TRACE(own_texts ? "the game's texts" : "the default texts");
        open_game(own_texts);
        seen().clear();
        m.input.schedule.clear();
        m.quiet(1);
        // The cursor starts on the top-left plank, the exit button, and
        // goes back there when the screen is rebuilt after the slice editor.
        m.tick({SC_F8});
        m.tick({SC_DOWN});  // slot 0
        m.tick({SC_F8});
        for (int key : {SC_DOWN, SC_DOWN, SC_RIGHT}) m.tick({key});  // slots 0, 3 and 4
        m.tick({SC_F8});
        m.tick({SC_ESC});
        m.quiet(1);
        ITEM_SCREEN();
        EXPECT_EQ(m.overruns(), 0);
        const std::string list = "list 14,19 292x8 planks 12";
        const std::string slot4 =
            "slot 4 " + std::to_string(LIST_X + CELL_W) + "," + std::to_string(LIST_Y + 8);
        const std::string buttons =
            own_texts ? "buttons Fin Tidy Bin" : "buttons DONE AUTOSORT TRASH";
        // 16 high at the bottom, 2 in from either side.
        const std::string bar = "bar 2,184 316x16 ";
        ASSERT_EQ(seen().size(), 3u);
        const std::vector<std::vector<std::string>> want = {
            {list, "misplaced 0", "cursor exit", slot4, buttons, bar + "\"\""},
            {list, "misplaced 0", "cursor slot 0", slot4, buttons, bar + "\"Heals a little\""},
            {list, "misplaced 0", "cursor slot 4", slot4, buttons, bar + "\"Just a rock\""},
        };
        for (size_t i = 0; i < want.size(); i++) EXPECT_EQ(seen()[i].lines, want[i]) << i;
    }
}

// ---- The status screen --------------------------------------------------------------------------

constexpr int32_t SL_STATUS_PORTRAIT_BOX = -102009, SL_STATUS_HIDE_IF_NO_MP = -102005,
                  SL_STATUS_HIDE_IF_NO_HP = -102028, SL_STATUS_STATLIST = -102004,
                  SL_STATUS_PAGE_SELECT = -102003;

// The stat list: the fuzzy box 8 in from the screen's edges, the panel's
// padding of 8 (12 at the bottom); its first part 42 high and a gap of 8;
// page 0's left half of what is left beside a 12-pixel gap; the scroll's
// padding of 2 at the top and 4 at the sides.
constexpr int32_t INNER_X = 8 + 8, INNER_W = 320 - 2 * 8 - 2 * 8, PAGES_Y = 8 + 8 + 42 + 8;
constexpr int32_t STATLIST_X = INNER_X + 4, STATLIST_Y = PAGES_Y + 2,
                  STATLIST_W = (INNER_W - 12) / 2 - 2 * 4;

void look_at_status_screen(Slice*& root, int32_t, const std::string&, bool, bool) {
    Seen s;
    // Each slice of the code in tree order.
    auto shown = [&](int32_t code) {
        std::string out;
        std::vector<Slice*> stack{root};
        while (!stack.empty()) {
            Slice* sl = stack.back();
            stack.pop_back();
            if (sl->Lookup == code) out += sl->Visible != NO ? "shown " : "hidden ";
            for (Slice* ch = sl->LastChild; ch; ch = ch->PrevSibling) stack.push_back(ch);
        }
        return out;
    };
    Slice* pages = LookupSlice(SL_STATUS_PAGE_SELECT, root, slSelect);
    s.lines.push_back("page " + std::to_string(pages->SelectData()->Index) + " " +
                      (pages->FirstChild->Visible != NO ? "0 shown" : "0 hidden") + " " +
                      (pages->LastChild->Visible != NO ? "1 shown" : "1 hidden"));
    s.lines.push_back("portrait box " + shown(SL_STATUS_PORTRAIT_BOX));
    s.lines.push_back("hp " + shown(SL_STATUS_HIDE_IF_NO_HP));
    s.lines.push_back("mp " + shown(SL_STATUS_HIDE_IF_NO_MP));
    Slice* list = LookupSlice(SL_STATUS_STATLIST, root, -1);
    s.lines.push_back("list " + std::to_string(list->ScreenX) + "," +
                      std::to_string(list->ScreenY) + " " + std::to_string(list->Width) +
                      " planks " + std::to_string(list->NumChildren));
    int32_t n = 0, misplaced = 0;
    for (Slice* p = list->FirstChild; p; p = p->NextSibling, n++)
        misplaced += !(p->ScreenX == STATLIST_X && p->ScreenY == STATLIST_Y + 10 * n &&
                       p->Width == STATLIST_W && p->Height == 10);
    s.lines.push_back("misplaced " + std::to_string(misplaced));
    seen().push_back(s);
}

TEST_F(BuiltInScreens, TheStatusScreenHidesWhatTheHeroLacksAndTurnsToTheElements) {
    FixtureGame g;
    ReloadNode doc("heroes");
    doc.add(ReloadNode("hero").integer(0));
    g.heroes_reld = doc;
    g.gen[genLastHero] = 0;
    open(g);
    put_hero(0, 0, "Ann");
    GAM.HERO[0].STAT.MAX.MP = 0;
    GAM.HERO[0].PORTRAIT_PIC = -1;
    modal_hooks.slice_editor = look_at_status_screen;
    take_reports();
    m.tick();  // taken before the first frame
    m.tick();
    m.tick({SC_F8});
    m.tick({SC_ENTER});  // the use key: the next page
    m.tick({SC_F8});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    EXPECT_EQ(m.overruns(), 0);
    const std::string list = "list " + std::to_string(STATLIST_X) + "," +
                             std::to_string(STATLIST_Y) + " " + std::to_string(STATLIST_W) +
                             " planks 10";
    ASSERT_EQ(seen().size(), 2u);
    EXPECT_EQ(seen()[0].lines, (std::vector<std::string>{
                                   "page 0 0 shown 1 hidden", "portrait box hidden ",
                                   "hp shown shown ", "mp hidden hidden ", list, "misplaced 0"}));
    EXPECT_EQ(seen()[1].lines[0], "page 1 0 hidden 1 shown");
}

// ---- A game's damaged collection file ---------------------------------------------------------

TEST_F(BuiltInScreens, AGamesFileThatIsNoDocumentLeavesTheScreenEmptyButWorking) {
    struct Case {
        const char* file;
        bool item_screen;  // else the status screen
    };
    for (const Case& c : {Case{"slicetree_1_0.reld", true}, Case{"slicetree_2_0.reld", true},
                          Case{"slicetree_3_0.reld", false}, Case{"slicetree_4_0.reld", false}}) {
        SCOPED_TRACE(c.file);
        FixtureGame g;
        g.put(c.file, std::vector<uint8_t>(64, 0x5a));
        open(g);
        put_hero(0, 0, "Ann");
        take_reports();
        m.input.schedule.clear();
        m.quiet(2);
        m.tick({SC_ESC});
        m.quiet(1);
        if (c.item_screen)
            ITEM_SCREEN();
        else
            STATUS_SCREEN(0);
        EXPECT_EQ(m.overruns(), 0);
        bool refused = false, fell_back = false;
        for (const qeltest::ChannelReport& r : take_reports()) {
            refused = refused || r.msg == "Reload.LoadDocument failed in SliceLoadFromFile";
            fell_back = fell_back || r.msg.starts_with("WARNING: no default slice collection");
        }
        EXPECT_TRUE(refused);
        EXPECT_FALSE(fell_back);
    }
}

}  // namespace
