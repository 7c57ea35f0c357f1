// The data reload menu: its items, captions and tooltips from the reload
// state, and the screen itself driven by scripted keys over the striped
// backdrop, under test play with the editor's end of the channel.
#include <gtest/gtest.h>

#include "backends/input.h"
#include "foundation/folders.h"
#include "game/game_udts.h"
#include "game/yetmore2_mapstate.h"
#include "gamedata/opengame.h"
#include "gamedata/uiseams.h"
#include "gamedata/zonemap.h"
#include "support/fixtures.h"
#include "support/modal_sandbox.h"
#include "testplay_testing.h"
#include "tools/livepreviewmenu.h"
#include "ui/menus.h"

namespace {

using testplaytest::take_calls;

std::vector<std::string> captions(const MENUDEF& menu) {
    std::vector<std::string> out;
    for (const MENUDEFITEM* mi : menu.ITEMS) out.push_back(mi->CAPTION);
    return out;
}

class LpmItems : public testing::Test {
  protected:
    testplaytest::TestPlaySetup play_;
};

TEST_F(LpmItems, OutsideTestPlayNineItemsAndUnderItEighteen) {
    MENUDEF menu;
    MENUSTATE st;
    std::vector<std::string> tips;
    RUNNING_AS_SLAVE = false;
    testplay::LPM_UPDATE(menu, st, tips);
    EXPECT_EQ(captions(menu), (std::vector<std::string>{
                                  "Exit", "Reload map", "Force reload of general map data", "Force reload of tiles",
                                  "Force reload of wallmap", "Force reload of foemap", "Force reload of zones",
                                  "Force reload of npc instances", "Force reload of npc definitions"}));
    EXPECT_EQ(tips.size(), 9u);

    RUNNING_AS_SLAVE = true;
    LUMP_RELOADING.MAPTILES.MODE = 2;
    testplay::LPM_UPDATE(menu, st, tips);
    EXPECT_EQ(captions(menu),
              (std::vector<std::string>{
                  "Exit", "Reload map", "Reload gen. map data: Always", "Reload tilemap: If no in-game changes",
                  "Reload wallmap: Always", "Reload foemap: Always", "Reload zonemap: Always",
                  "Reload npc instances: Merge in-game changes", "Reload npc defs.: Always", "Reload scripts: Always",
                  "Force reload of general map data", "Force reload of tiles", "Force reload of wallmap",
                  "Force reload of foemap", "Force reload of zones", "Force reload of npc instances",
                  "Force reload of npc definitions", "Force reload of scripts"}));
    ASSERT_EQ(tips.size(), 18u);
    EXPECT_EQ(tips[0], "");
    EXPECT_EQ(tips[3], "");
    EXPECT_EQ(tips[9], " (Read Help file!)");
    EXPECT_EQ(tips[17], "No changes (Read Help file!)");
    const int32_t codes[] = {1, 2, 10, 11, 12, 13, 14, 15, 16, 17, 100, 101, 102, 103, 104, 105, 106, 110};
    for (size_t i = 0; i < 18; i++) EXPECT_EQ(menu.ITEMS[i]->EXTRA[0], codes[i]) << i;
}

TEST_F(LpmItems, TheForceItemsTellWhoChangedThePart) {
    struct Case {
        int32_t dirty, changed;
        bool ignore;
        const char* tip;
        bool disabled;
    } cases[] = {
        {NO, NO, false, "No changes", true},
        {YES, NO, false, "Modified by scripts", false},
        {NO, YES, false, "Modified by Velkor", false},
        {YES, YES, false, "Modified by scripts, by Velkor", false},
        {YES, YES, true, "Modified by Velkor", false},
        {YES, NO, true, "Modified by", false},
        {NO, NO, true, "No changes", true},
    };
    for (const Case& c : cases) {
        MENUDEF menu;
        std::vector<std::string> tips;
        LUMPRELOADSTATE info;
        info.DIRTY = c.dirty;
        info.CHANGED = c.changed;
        testplay::LPM_APPEND_RELOAD_MODE_ITEM(menu, tips, "tilemap", info, 11);
        testplay::LPM_APPEND_FORCE_RELOAD_ITEM(menu, tips, "tiles", info, 101, c.ignore);
        ASSERT_EQ(tips.size(), 2u);
        EXPECT_EQ(tips[1], c.tip) << c.dirty << c.changed << c.ignore;
        EXPECT_EQ(menu.ITEMS[1]->BASE.DISABLED != NO, c.disabled) << c.tip;
        EXPECT_EQ(menu.ITEMS[0]->BASE.DISABLED, NO);
        EXPECT_EQ(menu.ITEMS[0]->CAPTION, "Reload tilemap: Never");
    }
    // The npc-instances item of the menu never names scripts.
    LUMP_RELOADING.NPCL.DIRTY = YES;
    MENUDEF menu;
    MENUSTATE st;
    std::vector<std::string> tips;
    testplay::LPM_UPDATE(menu, st, tips);
    EXPECT_EQ(tips[15], "Modified by");
}

TEST(LpmModeNames, EachModeHasItsName) {
    const std::pair<int32_t, const char*> names[] = {{0, "Never"}, {1, "Always"}, {2, "If no in-game changes"},
                                                      {-1, "Merge in-game changes"}, {3, ""}, {-2, ""}};
    for (const auto& [mode, name] : names) EXPECT_EQ(testplay::LUMP_RELOAD_MODE_TO_STRING(mode), name) << mode;
}

// ---- The screen ------------------------------------------------------------------------------

// What the tooltip box showed, one entry per tick that drew one.
std::vector<std::string> TIPS;
// The tick at which the hook of the input update plays the editor, and what it sends.
int TICK = 0;
int SEND_AT = -1;
IPCChannel* EDITOR = nullptr;
std::string ZONE_LUMP;

class LiveMenuScreen : public qeltest::ModalScreenTest {
  protected:
    void SetUp() override {
        ModalScreenTest::SetUp();
        TIPS.clear();
        TICK = 0;
        SEND_AT = -1;
        EDITOR = &editor_.channel;
        saved_tmp_ = TMPDIR;
        saved_game_ = GAME;
        TMPDIR = dir_.path().string() + "/";
        GAME = dir_.file("fixture");
        ZONE_LUMP = GAME + ".z00";
        GAM.MAP.ID = 0;
        ui_hooks.basic_textbox = [](const std::string& msg, int32_t, int32_t, int32_t, int32_t, bool, bool) {
            TIPS.push_back(std::to_string(TICK) + " " + msg);
            return 0;
        };
        input_hooks.global_setkeys_hook = [] {
            if (++TICK != SEND_AT) return;
            qeltest::write_file(ZONE_LUMP, "a zone lump the editor wrote");
            channel_write_line(*EDITOR, "M fixture.z00");
        };
    }
    void TearDown() override {
        DELETEZONEMAP(ZMAP);
        TMPDIR = saved_tmp_;
        GAME = saved_game_;
    }
    // The tick of the state push, then the cursor to item n, one Down a tick.
    void to_item(int n) {
        m.quiet();
        for (int i = 0; i < n; i++) m.tick({scDown});
    }
    // The last key, and the tick of the state pop.
    void then_leave() {
        m.tick({scEsc});
        m.quiet();
    }

    testplaytest::TestPlaySetup play_;
    testplaytest::EditorEnd editor_;
    qeltest::TempDir dir_;
    std::string saved_tmp_, saved_game_;
};

TEST_F(LiveMenuScreen, RightAndLeftStepTheModesWithinTheirRanges) {
    LUMP_RELOADING.MAPTILES.MODE = 2;
    LUMP_RELOADING.FOEMAP.MODE = 1;
    LUMP_RELOADING.PASSMAP.MODE = 0;
    to_item(3);
    m.tick({scRight});  // tilemap: 2 wraps to -1
    m.tick({scDown});
    m.tick({scLeft});  // wallmap: 0 to -1
    m.tick({scDown});
    m.tick({scRight});  // foemap: 1 wraps to 0
    then_leave();
    testplay::LIVE_PREVIEW_MENU();
    EXPECT_EQ(LUMP_RELOADING.MAPTILES.MODE, -1);
    EXPECT_EQ(LUMP_RELOADING.PASSMAP.MODE, -1);
    EXPECT_EQ(LUMP_RELOADING.FOEMAP.MODE, 0);
    EXPECT_EQ(m.overruns(), 0);
    expect_screen_restored("cancel");
    EXPECT_EQ(take_calls(), std::vector<std::string>{});
}

TEST_F(LiveMenuScreen, ReloadMapForgetsTheRememberedStateAndEntersTheMapAgain) {
    const std::string state = MAPSTATETEMP(0, "map") + "_t.tmp";
    qeltest::write_file(state, "remembered tiles");
    to_item(1);
    m.tick({scEnter});
    then_leave();
    testplay::LIVE_PREVIEW_MENU();
    EXPECT_FALSE(qeltest::file_exists(state));
    EXPECT_EQ(take_calls(), std::vector<std::string>{"PREPARE_MAP NO YES"});
}

TEST_F(LiveMenuScreen, ADisabledItemStillReloadsAndAReportedLumpChangesTheTooltipNextTick) {
    LUMP_RELOADING.ZONEMAP.MODE = 0;  // kept, so the change shows
    to_item(14);  // "Force reload of zones", after the input updates 1 (the push) to 15
    // The hook of update 17 sends; the pass of that tick reads it.
    SEND_AT = 17;
    m.quiet(3);
    for (int i = 0; i < 3; i++) m.tick({scDown});  // to the scripts force item: no changes, disabled
    m.tick({scEnter});
    then_leave();
    testplay::LIVE_PREVIEW_MENU();
    EXPECT_EQ(LUMP_RELOADING.ZONEMAP.CHANGED, YES);
    // Before the message the zones read "No changes"; from the tick that read it on, "Modified by Velkor".
    EXPECT_NE(std::find(TIPS.begin(), TIPS.end(), "16 No changes"), TIPS.end());
    EXPECT_NE(std::find(TIPS.begin(), TIPS.end(), "17 Modified by Velkor"), TIPS.end());
    EXPECT_EQ(TIPS.back().substr(TIPS.back().find(' ') + 1), "No changes (Read Help file!)");
    EXPECT_EQ(take_calls(), std::vector<std::string>{"RELOAD_SCRIPTS YES"});
    EXPECT_EQ(m.overruns(), 0);
}

TEST_F(LiveMenuScreen, AForcedZoneReloadOfAnUnchangedPartLoadsIt) {
    LUMP_RELOADING.ZONEMAP.HASH = 77;
    to_item(14);
    m.tick({scEnter});
    then_leave();
    testplay::LIVE_PREVIEW_MENU();
    EXPECT_EQ(LUMP_RELOADING.ZONEMAP.HASH, 0u) << "no zone lump: an empty zone map";
    testplaytest::LogReader reader;
    const std::vector<std::string> lines = reader.new_lines(m.log.log());
    EXPECT_NE(std::find(lines.begin(), lines.end(), "RELOADMAP_ZONEMAP zonemap.dirty=0 zonemap.changed=0 zonemap.mode=1"),
              lines.end());
}

}  // namespace
