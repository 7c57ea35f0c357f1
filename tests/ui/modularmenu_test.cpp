// The modular menu's rows, its loop's order (input, leaving, EACH_TICK, the
// rebuild, drawing) and the floating box's backdrop, through a test subclass.
#include <gtest/gtest.h>

#include "support/modal_sandbox.h"
#include "ui/modularmenu.h"

using namespace qeltest;

namespace {

// Records what the loop calls, in order: U(pdate), E(ach tick), D(raw).
class Recorder : public MODULARMENU {
  public:
    // One letter for each call, so a whole run can be compared as a single string.
    std::string calls;
    int32_t rows = 4;
    bool header = false;
    int32_t update_on_tick = -1;  // EACH_TICK raises NEED_UPDATE on this call
    // Row that UPDATE adds as unselectable from its second call on; -1 matches no row.
    int32_t unselectable_after_update = -1;
    int32_t updates = 0;
    void UPDATE() override {
        calls += "U";
        updates++;
        if (header) HEADER("Options");
        for (int32_t i = 0; i < rows; i++)
            ADD_ITEM(0, i, "Row " + std::to_string(i), !(updates > 1 && i == unselectable_after_update));
    }
    int32_t EACH_TICK() override {
        calls += "E";
        // The value is tested before it is lowered, so 2 raises the flag on the third call. The
        // default of -1 only moves further from 0.
        if (update_on_tick-- == 0) STATE.NEED_UPDATE = YES;
        return NO;
    }
    void DRAW() override {
        calls += "D";
        // Taken before the base class draws, so it holds the cursor as the input and any rebuild
        // left it.
        pt_at_draw.push_back(STATE.PT);
        MODULARMENU::DRAW();
    }
    std::vector<int32_t> pt_at_draw;
};

TEST(ModularMenu, HeaderAddsASpacerAndAnUnselectableHeading) {
    Recorder m;
    m.rows = 1;
    m.HEADER("Options");
    ASSERT_EQ(m.MENU.ubound(), 1);
    EXPECT_EQ(m.MENU[0], "");
    EXPECT_EQ(m.MENU[1], "Options");
    // Both the spacer and the heading carry the id -1 and are shaded, so neither can be picked or
    // mistaken for a real row.
    for (int32_t i : {0, 1}) {
        EXPECT_EQ(m.SELECTABLE[i], NO) << i;
        EXPECT_EQ(m.SHADED[i], YES) << i;
        EXPECT_EQ(m.ITEMIDS[i], -1) << i;
    }
    // Clearing has to bring LAST down along with the array, or the state would still point at rows
    // that are gone.
    m.CLEAR_MENU();
    EXPECT_EQ(m.MENU.ubound(), -1);
    EXPECT_EQ(m.STATE.LAST, -1);
}

TEST(ModularMenu, TheHeadingIsDrawnInTheDisabledColour) {
    ModalSandbox s;
    Recorder m;
    m.header = true;
    m.rows = 0;
    // One frame as RUN draws it.
    m.STATE.AUTOSIZE = YES;
    // A negative colour is an index into UILOOK, so -1 - 13 stands for entry 13, the one counted
    // below.
    m.MENUOPTS.DISABLED_COL = -1 - 13;
    // The rows must be built before DRAW, as nothing has filled the menu yet.
    m.UPDATE_WRAPPER();
    m.DRAW();
    const std::vector<uint8_t> px = ModalSandbox::pixels(GETVISPAGE());
    int heading = 0;
    for (int y = 12; y < 20; y++)
        for (int x = 0; x < 80; x++) heading += px[y * 320 + x] == UILOOK[13];
    // Asks for a fair number of coloured pixels instead of an exact count, which would tie the
    // test to the font.
    EXPECT_GT(heading, 10);
}

TEST(ModularMenu, EscapeLeavesBeforeThatTicksEachTick) {
    ModalSandbox s;
    Recorder m;
    s.tick();
    s.tick();
    s.tick({scEsc});
    s.quiet();  // text input off
    m.RUN();
    // One build, then two full ticks of E and D. The third tick reads Escape and leaves the loop
    // without another E.
    EXPECT_EQ(m.calls, "UEDED");
    EXPECT_EQ(m.RUNNING, NO);
    EXPECT_EQ(m.MENU.ubound(), -1);
    EXPECT_EQ(s.overruns(), 0);
}

TEST(ModularMenu, AnUpdateAskedForInEachTickComesBeforeTheNextDraw) {
    struct Case {
        bool use_selectable;
        int32_t want_pt;
    } cases[] = {{false, 2}, {true, 1}};
    for (const Case& c : cases) {
        ModalSandbox s;
        Recorder m;
        m.USE_SELECTABLE = c.use_selectable ? YES : NO;
        m.update_on_tick = 2;
        m.unselectable_after_update = 2;
        s.tick({scDown});
        s.tick({scDown});
        s.tick();
        s.tick({scEsc});
        s.quiet();
        m.RUN();
        EXPECT_EQ(m.calls, "UEDEDEUD") << c.use_selectable;
        // The two Down keys put the cursor on row 2 by the second draw. The third EACH_TICK asks
        // for the update, which makes that row unselectable. The cursor steps off it before the
        // third draw only if USE_SELECTABLE is set; otherwise it stays.
        ASSERT_EQ(m.pt_at_draw.size(), 3u);
        EXPECT_EQ(m.pt_at_draw[1], 2);
        EXPECT_EQ(m.pt_at_draw[2], c.want_pt) << c.use_selectable;
    }
}

TEST(ModularMenu, AFloatingMenuPutsBackThePageBehindIt) {
    ModalSandbox s;
    const int32_t vis = GETVISPAGE();
    ModalSandbox::paint_backdrop(vis);
    const std::vector<uint8_t> before = ModalSandbox::pixels(vis);
    // The count is taken before the run, so a page that the box keeps for the backdrop and does
    // not give back shows up as a difference.
    const size_t pages = ModalSandbox::pages_in_use();
    Recorder m;
    m.FLOATING = YES;
    m.TITLE = "Settings";
    m.TOOLTIP = "A tip";
    s.tick({scDown});
    s.tick({scEsc});
    s.quiet();
    m.RUN();
    EXPECT_NE(s.last_present(), before);  // the menu was shown over it
    EXPECT_EQ(ModalSandbox::pixels(vis), before);
    EXPECT_EQ(ModalSandbox::pages_in_use(), pages);
    EXPECT_EQ(m.HOLDSCREEN, 0);
}

TEST(ModularMenu, AnEmptyMenuSkippingUnselectableRowsRuns) {
    ModalSandbox s;
    Recorder m;
    m.rows = 0;
    m.USE_SELECTABLE = YES;
    // The cursor starts beyond the end of a menu without rows. The run must survive that along
    // with arrow keys and typed text.
    m.STATE.PT = 3;
    s.tick({scDown});
    s.tick({scUp}, {}, "a");
    s.tick({scEsc});
    s.quiet();
    m.RUN();
    EXPECT_EQ(m.calls, "UEDED");
}

TEST(ModularMenu, TypingALetterSelectsAWordButDigitsDoNothing) {
    ModalSandbox s;
    // This UPDATE replaces the recording one, so just the draws are looked at here.
    class Words : public Recorder {
        void UPDATE() override {
            for (const char* w : {"Volume", "Music pitch", "Sound"}) ADD_ITEM(0, 0, w);
        }
    } m;
    s.tick({}, {}, "p");
    s.tick();
    s.tick({}, {}, "2");
    s.tick();
    s.tick({scEsc});
    s.quiet();
    m.RUN();
    ASSERT_EQ(m.pt_at_draw.size(), 4u);
    // "p" starts the second word of "Music pitch", so the cursor goes to row 1. The digit typed
    // later must leave it there.
    EXPECT_EQ(m.pt_at_draw[0], 1);
    EXPECT_EQ(m.pt_at_draw[3], 1);
}

}  // namespace
