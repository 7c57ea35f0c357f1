// The status screen over test collections 3 and 4: paging heroes and pages,
// renaming at the wrap, the hiding lookups, the stat planks, F8 and the frame.
#include <gtest/gtest.h>

#include "gamedata/gamestrings.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"
#include "slices/scrollslices.h"
#include "slices/textslice.h"

namespace {

using namespace menutest;
using qeltest::rect_node;
using qeltest::select_node;
using qeltest::slice_node;
using qeltest::text_node;
using qeltest::with_children;

constexpr int HIDE_IF_NO_MP = -102005, HIDE_IF_MAX_LEV = -102007, HIDE_IF_NO_HP = -102028,
              HIDE_IF_NO_PORTRAIT = -102009, STATLIST = -102004, PAGE_SELECT = -102003;

// The status collection: the hero's name at (8, 8), three pages (a square of
// colour 31, 32 or 33 at (100, 50)), the stat list and the hiding slices.
ReloadNode status_collection(bool pages = true) {
    ReloadNode root = slice_node("Container", 0, 0, 0, 320, 200);
    std::vector<ReloadNode> parts;
    parts.push_back(text_node(0, 8, 8, "${HERONAME}", 15));
    if (pages) {
        ReloadNode sel = select_node(PAGE_SELECT, 100, 50, 20, 20);
        std::vector<ReloadNode> kids;
        for (int p = 0; p < 3; p++) kids.push_back(rect_node(0, 0, 0, 20, 20, 31 + p));
        with_children(sel, std::move(kids));
        parts.push_back(sel);
    }
    parts.push_back(slice_node("Container", STATLIST, 200, 0, 100, 200));
    for (int code : {HIDE_IF_NO_MP, HIDE_IF_MAX_LEV, HIDE_IF_NO_HP, HIDE_IF_NO_PORTRAIT})
        parts.push_back(rect_node(code, 0, 150, 4, 4, 40));
    return with_children(root, std::move(parts));
}

// A stat plank: the stat's label.
ReloadNode stat_plank() {
    ReloadNode root = slice_node("Container", 0, 0, 0, 100, 10);
    return with_children(root, {text_node(0, 0, 0, "${LABEL}")});
}

class StatusScreen : public MenuScreenTest {
  protected:
    void open_with(bool collection = true, bool pages = true, std::vector<ReloadNode> heroes = {}) {
        FixtureGame g;
        if (collection) {
            g.put("slicetree_3_0.reld", qeltest::reload_bytes(status_collection(pages)));
            g.put("slicetree_4_0.reld", qeltest::reload_bytes(stat_plank()));
        }
        ReloadNode doc("heroes");
        if (heroes.empty()) heroes.push_back(ReloadNode("hero").integer(0));
        for (ReloadNode& h : heroes) doc.add(h);
        g.heroes_reld = doc;
        g.gen[genLastHero] = static_cast<int16_t>(heroes.size() - 1);
        open(g);
        // As a game's start does: the labels are this game's, not those an
        // earlier test's game left behind.
        GETSTATNAMES(STATNAMES);
        GEN[genLevelCap] = 99;
        GEN[genMaxLevel] = 99;
        put_hero(0, 0, "Ann");
        GAM.HERO[0].STAT.MAX.MP = 10;
        take_reports();
    }
    // The colour of the page square in a frame.
    static int page_colour(const std::vector<uint8_t>& frame) { return frame[60 * 320 + 110]; }
    static int64_t count_children(Slice* sl) { return sl ? sl->NumChildren : -1; }
};

TEST_F(StatusScreen, UseShowsTheNextPagesAndRenamingComesAtTheWrap) {
    open_with();
    GAM.HERO[0].RENAME_ON_STATUS = YES;
    m.tick();
    m.tick({SC_ENTER});
    m.tick({SC_ENTER});
    m.tick({SC_ENTER});   // back to page 0: the prompt
    m.tick({}, {}, "Z");  // typed into the prompt
    m.tick({SC_ENTER});   // accepted
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    EXPECT_EQ(GAM.HERO[0].NAME, "AnnZ");
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 4u);  // three status frames and one of the prompt
    EXPECT_EQ(page_colour(shown[0]), 32);
    EXPECT_EQ(page_colour(shown[1]), 33);
    EXPECT_EQ(page_colour(shown[3]), 31);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CURSOR, CURSOR, CURSOR, ACCEPT, CANCEL}));
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
}

TEST_F(StatusScreen, EscapingTheRenamePromptClosesTheScreen) {
    open_with();
    GAM.HERO[0].RENAME_ON_STATUS = YES;
    m.tick();
    for (int i = 0; i < 3; i++) m.tick({SC_ENTER});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    EXPECT_EQ(GAM.HERO[0].NAME, "Ann");
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(m.input.ticks_played, 6);
}

TEST_F(StatusScreen, LeftAndRightPageThroughTheActivePartyOnly) {
    open_with();
    put_hero(3, 0, "Dan");
    m.tick();
    m.tick({SC_RIGHT});
    m.tick({SC_RIGHT});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    auto shown = frames();
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_NE(shown[0], shown[1]);
    m.backend().presents.clear();
    qeltest::ModalSandbox::paint_backdrop(
        vis);  // the screen opens over the last one's frame otherwise
    m.tick();
    m.tick();
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(3);
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_EQ(frames()[0], shown[0])
        << diff(frames()[0], shown[0]);  // slot 3's screen is what right showed

    // Opened for a reserve hero: left and right do nothing.
    put_hero(5, 0, "Eve");
    sounds().clear();
    m.backend().presents.clear();
    m.tick();
    m.tick();
    m.tick({SC_LEFT});
    m.tick({SC_RIGHT});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(5);
    shown = frames();
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[1], shown[0]);
    EXPECT_EQ(shown[2], shown[0]);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL}));
}

TEST_F(StatusScreen, HiddenStatsGetNoPlanksAndTheHidingLookupsFollowTheHero) {
    ReloadNode options("stat_options");
    for (int s : {0, 4, 5}) options.add(ReloadNode("stat").integer(s).add(ReloadNode("hide")));
    open_with(true, true, {ReloadNode("hero").integer(0).add(options)});
    STATUSSCREENSTATE st;
    st.SL = NewSliceOfType(slSpecial, nullptr, 0);
    LOAD_SLICE_COLLECTION(st.SL, 3, 0);
    STATUS_SCREEN_REFRESH(st);
    EXPECT_EQ(count_children(LookupSlice(STATLIST, st.SL, -1)), 8);
    auto visible = [&](int code) { return LookupSlice(code, st.SL, -1)->Visible != NO; };
    EXPECT_FALSE(visible(HIDE_IF_NO_HP));
    EXPECT_TRUE(visible(HIDE_IF_NO_MP));
    EXPECT_TRUE(visible(HIDE_IF_MAX_LEV));
    EXPECT_TRUE(visible(HIDE_IF_NO_PORTRAIT));
    GAM.HERO[0].LEV = 99;
    GAM.HERO[0].STAT.MAX.MP = 0;
    GAM.HERO[0].PORTRAIT_PIC = -1;
    STATUS_SCREEN_REFRESH(st);
    EXPECT_FALSE(visible(HIDE_IF_MAX_LEV));
    EXPECT_FALSE(visible(HIDE_IF_NO_MP));
    EXPECT_FALSE(visible(HIDE_IF_NO_PORTRAIT));
    EXPECT_EQ(count_children(LookupSlice(STATLIST, st.SL, -1)), 8);  // rebuilt, not added to
    DeleteSlice(st.SL);
}

TEST_F(StatusScreen, WithoutAPageSelectUseGoesStraightToRenaming) {
    open_with(true, false);
    GAM.HERO[0].RENAME_ON_STATUS = YES;
    m.tick();
    m.tick({SC_ENTER});
    m.tick({}, {}, "!");
    m.tick({SC_ENTER});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    EXPECT_EQ(GAM.HERO[0].NAME, "Ann!");
}

TEST_F(StatusScreen, WithoutTheGamesCollectionTheBuiltInScreenWorks) {
    open_with(false);
    put_hero(1, 0, "Bea");
    m.tick();
    m.tick({SC_RIGHT});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    bool warned = false;
    for (const qeltest::ChannelReport& r : take_reports())
        warned = warned || r.msg.starts_with("WARNING: no default slice collection");
    EXPECT_FALSE(warned);
    ASSERT_EQ(frames().size(), 1u);
    EXPECT_NE(frames()[0], backdrop);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CURSOR, CANCEL}));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(StatusScreen, F8OpensTheSliceEditorOnTheTreeAndRefreshes) {
    open_with();
    static Slice* edited = nullptr;
    modal_hooks.slice_editor = [](Slice*& root, int32_t group, const std::string& file, bool recursive,
                                  bool privileged) {
        edited = root;
        EXPECT_EQ(group, 0);
        EXPECT_EQ(file, "");
        EXPECT_FALSE(recursive);
        EXPECT_FALSE(privileged);
        // The author adds a text with a code, which the refresh fills in.
        Slice* t = NewSliceOfType(slText, root, 77);
        ChangeTextSlice(t, "${HERONAME}");
    };
    m.tick();
    m.tick({SC_F8});
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    ASSERT_NE(edited, nullptr);
    ASSERT_EQ(frames().size(), 1u);
    // The added text (at 0, 0) was expanded before the frame was drawn: it
    // shows "Ann", not the code.
    auto lit = [&](int x0, int x1) {
        int n = 0;
        for (int x = x0; x < x1; x++)
            for (int y = 0; y < 8; y++) n += frames()[0][y * 320 + x] != backdrop[y * 320 + x];
        return n;
    };
    EXPECT_GT(lit(0, 24), 0);
    EXPECT_EQ(lit(24, 88), 0);  // nothing drawn past the three letters of "Ann"
}

TEST_F(StatusScreen, TheFrameIsTheTreeOverTheHeldScreen) {
    open_with();
    // Blank stat names: the frame below draws no plank label.
    STATNAMES.assign(STATNAMES.size(), "");
    m.tick();
    m.tick();
    m.tick({SC_ESC});
    m.quiet(1);
    STATUS_SCREEN(0);
    ASSERT_EQ(frames().size(), 1u);
    const int32_t page = backdrop_page();
    TEXTCOLOR(15, 0);
    PRINTSTR("Ann", 8, 8, page);
    RECTANGLE(100, 50, 20, 20, 31, page);
    for (int i = 0; i < 4; i++) RECTANGLE(0, 150, 4, 4, 40, page);
    const auto want = take_page(page);
    EXPECT_EQ(frames()[0], want) << diff(frames()[0], want);
}

}  // namespace
