// The team order screen: both forms, every refusal, scrolling, the mouse and
// the frame.
#include <gtest/gtest.h>

#include "gamedata/boxes.h"
#include "gamedata/general.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"

namespace {

using namespace menutest;

// Plays scripted input through HERO_SWAP_MENU and checks the party, the sounds and the drawn
// frames. The ticks are queued first, because the call returns only when the screen closes. Slots
// 0 to 3 are the party and slots from 4 up the reserve; passing false opens the Order form with
// the party alone, true adds the reserve list ending in "REMOVE". TeamFrame redraws an expected
// frame from a short description and compares it with the real one pixel by pixel.
class TeamOrder : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FixtureGame g;
        open(g);
        SETPREFBIT(20, NO);
    }
    void TearDown() override {
        SETPREFBIT(20, NO);
        MenuScreenTest::TearDown();
    }
    // Runs the screen over the keys given, one a tick, then the closing flush.
    void run(bool reserve, std::vector<int> keys) {
        make_walkabouts_once();
        m.tick();
        // A key of 0 queues a tick with nothing pressed, which lets the screen draw a frame
        // unchanged.
        for (int k : keys) m.tick(k ? std::vector<int>{k} : std::vector<int>{});
        m.quiet(1);
        HERO_SWAP_MENU(reserve);
        EXPECT_EQ(m.overruns(), 0);
    }
    void make_walkabouts_once() {
        // Some tests make the walkabouts themselves; the check keeps a second call from making
        // them again.
        if (!HEROW[0].SL) make_walkabouts();
    }
    static std::vector<std::string> listed() {
        ORDERTEAMSTATE st;
        // A fresh state built from the heroes as they are now, so the list can be compared before
        // and after a run.
        HERO_SWAP_MENU_INIT(st);
        std::vector<std::string> out;
        for (int l = 0; l <= st.RESERVE.LAST; l++) out.push_back(st.SWNAME[l]);
        return out;
    }
    static std::string at(int slot) { return GAM.HERO[slot].ID >= 0 ? GAM.HERO[slot].NAME : "-"; }
};

TEST_F(TeamOrder, TheOrderFormMovesTheLeaderIntoAnEmptySlot) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    // Up and down do nothing in this form and make no sound. Enter picks Ann, left wraps from slot
    // 0 to slot 3, and enter moves her there.
    run(false, {SC_UP, SC_DOWN, SC_ENTER, SC_LEFT, SC_ENTER, SC_ESC});
    EXPECT_EQ(at(0), "-");
    EXPECT_EQ(at(3), "Ann");
    EXPECT_EQ(at(1), "Bob");
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, ACCEPT, CURSOR, ACCEPT, CANCEL}));
}

TEST_F(TeamOrder, RemovingTheLastHeroIsRefusedAndThePickKept) {
    put_hero(0, 0, "Ann");
    put_hero(4, 0, "Cid");
    // Slot 0, up to "REMOVE": refused, the pick stays; the cancel drops it, the second leaves.
    run(true, {SC_ENTER, SC_UP, SC_ENTER, SC_ESC, SC_ESC});
    EXPECT_EQ(at(0), "Ann");
    EXPECT_EQ(at(4), "Cid");
    // The refused enter still sounds ACCEPT. The two CANCELs show that the pick was kept: one
    // drops it and the other leaves.
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, ACCEPT, CURSOR, ACCEPT, CANCEL, CANCEL}));
}

TEST_F(TeamOrder, WithTwoHeroesOneGoesToTheLowestEmptyReserveSlot) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    put_hero(4, 0, "Cid");
    put_hero(7, 0, "Dee");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Cid", "Dee", "REMOVE"}));
    // Up lands on "REMOVE", down from it returns to the party row: pick it, then slot 0.
    run(true, {SC_UP, SC_ENTER, SC_DOWN, SC_ENTER, SC_ESC});
    EXPECT_EQ(at(0), "-");
    // Slots 4 and 7 are taken, so 5 is the lowest free one. Slot 0 is left empty.
    EXPECT_EQ(at(5), "Ann");
    EXPECT_EQ(listed(), (std::vector<std::string>{"Cid", "Ann", "Dee", "REMOVE"}));
}

TEST_F(TeamOrder, LockedHeroesStayInTheParty) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    put_hero(4, 0, "Cid");
    put_hero(5, 0, "Lok");
    GAM.HERO[0].LOCKED = YES;
    GAM.HERO[5].LOCKED = YES;
    // A locked hero in the reserve is left out of the list altogether, so "Lok" can't be reached.
    EXPECT_EQ(listed(), (std::vector<std::string>{"Cid", "REMOVE"}));
    // Ann with Cid: refused; then Ann with slot 1: exchanged within the party.
    run(true, {SC_ENTER, SC_DOWN, SC_ENTER, SC_UP, SC_RIGHT, SC_ENTER, SC_ESC});
    EXPECT_EQ(at(0), "Bob");
    EXPECT_EQ(at(1), "Ann");
    EXPECT_EQ(at(4), "Cid");
}

TEST_F(TeamOrder, UnderPreferenceBit20ALockedHeroCannotBePicked) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    GAM.HERO[0].LOCKED = YES;
    SETPREFBIT(20, YES);
    run(true, {SC_ENTER, SC_ESC});
    // Opening, the refused pick, then leaving. With no pick held, a single escape closes the
    // screen.
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL, CANCEL}));
}

TEST_F(TeamOrder, AFullReserveLeavesTheRemovalEntryNowhereToGo) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    // Fills every reserve slot, so a removed hero has nowhere to go even though the party would
    // keep Bob.
    for (int s = 4; s < PARTY_SLOTS; s++) put_hero(s, 0, "R" + std::to_string(s));
    run(true, {SC_ENTER, SC_UP, SC_ENTER, SC_ESC, SC_ESC});
    EXPECT_EQ(at(0), "Ann");
    EXPECT_EQ(at(40), "R40");
}

TEST_F(TeamOrder, RightClicksDropThePickThenLeave) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    make_walkabouts_once();
    m.tick();
    m.tick({SC_ENTER});
    for (int i = 0; i < 2; i++) {
        // A press and its release take a tick each. The point lies outside both the party row and
        // the list, so only the button matters.
        mouse_tick({300, 190}, MOUSERIGHT);
        mouse_tick({300, 190}, 0);
    }
    m.quiet(1);
    HERO_SWAP_MENU(true);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, ACCEPT, CANCEL, CANCEL}));
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(TeamOrder, ClicksOnTheRowAndTheListPickAndExchange) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    put_hero(4, 0, "Cid");
    make_walkabouts_once();
    m.tick();
    tap({115, 70});   // slot 0, already the cursor: picked
    tap({160, 101});  // Cid's row (entry 0 at y = cy): with a pick, exchanged
    m.tick({SC_ESC});
    m.quiet(1);
    HERO_SWAP_MENU(true);
    EXPECT_EQ(at(0), "Cid");
    EXPECT_EQ(at(4), "Ann");
    EXPECT_EQ(m.overruns(), 0);
}

// The frame, from the table of its elements.
class TeamFrame : public TeamOrder {
  protected:
    struct Look {
        // The defaults describe the Order form as it opens: -1 in swapme means no pick, and -1 in
        // reserve_pt puts the cursor on the party row. tog is the blink phase, which changes with
        // each frame.
        int swapme = -1, party_pt = 0, reserve_pt = -1, top = 0, tog = 1;
        std::vector<std::string>
            names;  // the reserve entries, "REMOVE" last; empty: the Order form
        std::vector<int> refused;
        std::string info;
    };
    // Draws in the screen's own order, since later elements may cover earlier ones.
    std::vector<uint8_t> composed(const Look& k) {
        const int32_t page = backdrop_page();
        CENTERBOX(160, 66, 130, 38, 1, page);
        int n = 0;
        for (int i = 0; i < 4; i++) {
            const bool occupied = GAM.HERO[i].ID >= 0;
            // A picked slot gets its square even when it is empty.
            if (occupied || k.swapme == i) RECTANGLE(105 + 30 * i, 60, 20, 20, 200, page);
            if (!occupied) continue;
            // Walkabouts are packed, one for each occupied slot: with heroes in slots 0 and 2,
            // slot 2 uses HEROW[1]. n therefore advances only past occupied slots.
            Slice* w = HEROW[n++].SL;
            SET_WALKABOUT_FRAME(w, 2, 0);
            DrawSliceAt(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, w, -1), 105 + 30 * i,
                        60 - (k.swapme == i ? 6 : 0), 20, 20, page, true);
        }
        if (k.reserve_pt == -1)
            EDGEPRINT("\x18", 111 + 30 * k.party_pt, 52, UILOOK[3 + k.tog], page);
        if (!k.names.empty()) {
            // Seven characters is the least width. "Cid" and "REMOVE" need only six, so the box is
            // 8 * 7 + 16 = 72 wide and starts at x = 124.
            int width = 7;
            for (const std::string& s : k.names) width = std::max<int>(width, s.size());
            const int last = static_cast<int>(k.names.size()) - 1;
            RECTTYPE box;
            box.WIDE = 8 * width + 16;
            // Room for at most eight rows: two entries give a height of 30, ten give 90.
            box.HIGH = 10 * std::min(8, last + 1) + 10;
            box.X = 160 - box.WIDE / 2;
            box.Y = 95;
            EDGEBOXSTYLE(box, 0, page);
            MENUSTATE ms;
            ms.PT = k.reserve_pt;
            ms.TOP = k.top;
            ms.LAST = last;
            // One less than the rows shown, as the last visible entry is TOP + SIZE.
            ms.SIZE = std::min(7, last);
            ms.SPACING = 10;
            DRAW_SCROLLBAR(ms, box, 0, page);
            for (int l = k.top; l <= std::min(k.top + 7, last); l++) {
                int col = 1;
                if (l == k.reserve_pt) col = 3 + k.tog;
                // A refused entry keeps its own pair of colours, even under the cursor: 8 in one
                // blink phase there, 9 otherwise.
                if (std::find(k.refused.begin(), k.refused.end(), l) != k.refused.end())
                    col = l == k.reserve_pt && k.tog ? 8 : 9;
                EDGEPRINT(k.names[l], 160 - TEXTWIDTH(k.names[l], 1) / 2, 100 + 10 * (l - k.top),
                          UILOOK[col], page);
            }
        }
        if (!k.info.empty()) {
            CENTERBOX(160, 44, 8 * static_cast<int>(k.info.size()) + 16, 14, 1, page);
            EDGEPRINT(k.info, 160 - TEXTWIDTH(k.info, 1) / 2, 39, UILOOK[13], page);
        }
        return take_page(page);
    }
};

TEST_F(TeamFrame, ThePickIsRaisedAndRefusedEntriesAreGreyed) {
    put_hero(0, 0, "Ann");
    put_hero(4, 0, "Cid");
    run(true, {SC_ENTER, SC_UP, SC_ESC, SC_ESC});
    const auto shown = frames();
    // One frame each for the pick, the move and the dropped pick; the final escape leaves without
    // drawing.
    ASSERT_EQ(shown.size(), 3u);
    const std::vector<std::string> names{"Cid", "REMOVE"};
    Look first;
    first.names = names;
    first.swapme = 0;
    first.tog = 1;
    // Entry 1 is "REMOVE". Exchanging Ann with Cid would keep one hero in the party, so entry 0
    // isn't greyed.
    first.refused = {1};  // the party would be emptied
    first.info = "Ann";
    auto want = composed(first);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
    Look second = first;
    second.reserve_pt = 1;
    second.tog = 0;
    // The name strip belongs to the party cursor and goes away when the cursor is in the list.
    second.info = "";
    want = composed(second);
    EXPECT_EQ(shown[1], want) << diff(shown[1], want);
}

TEST_F(TeamFrame, TheListScrollsToKeepTheCursorInView) {
    put_hero(0, 0, "Ann");
    put_hero(1, 0, "Bob");
    for (int s = 4; s < 13; s++) put_hero(s, 0, "R" + std::to_string(s));
    // The first press goes from the party row to entry 0, so the ninth reaches entry 8.
    std::vector<int> keys(9, SC_DOWN);  // to entry 8
    keys.push_back(SC_ESC);
    run(true, keys);
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 9u);
    Look k;
    for (int s = 4; s < 13; s++) k.names.push_back("R" + std::to_string(s));
    k.names.push_back("REMOVE");
    k.reserve_pt = 8;
    // Eight rows fit, so showing entry 8 scrolls the list by one, to entries 1 to 8.
    k.top = 1;
    // The phase is 1 on the first frame and alternates, so it is 1 again on the ninth.
    k.tog = 1;
    const auto want = composed(k);
    EXPECT_EQ(shown.back(), want) << diff(shown.back(), want);
}

TEST_F(TeamFrame, TheOrderFormShowsOnlyTheParty) {
    put_hero(0, 0, "Ann");
    // Leaves slot 1 empty, so Bea's slot number differs from the number of her walkabout.
    put_hero(2, 0, "Bea", 1);
    run(false, {0, SC_ESC});
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 1u);  // the cancel leaves before drawing
    Look k;
    k.info = "Ann";
    const auto want = composed(k);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
}

}  // namespace
