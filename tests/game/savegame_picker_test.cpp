// The save and load picker in process over the test backend, the fake clock
// and the per-tick input schedule: the slots it offers, its buttons, the
// question before an overwrite, the mouse and the wheel, its sounds, and two
// frames against pages composed by hand at the layout's coordinates.
#include <gtest/gtest.h>

#include <climits>

#include "game/menustack.h"
#include "game/savegame.h"
#include "gamedata/boxes.h"
#include "gamedata/defaultpals.h"
#include "gamedata/general.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"
#include "savegame_testing.h"
#include "ui/menus.h"

namespace {

using namespace menutest;
using savetest::SaveFolder;

constexpr int UI = 100;  // UI colour n is 100 + n in these tests

class SavePicker : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FixtureGame g;
        qeltest::FixtureMap town;
        town.name = "Town";
        town.layers.assign(1, std::vector<uint8_t>(16 * 10, 0));
        qeltest::put_maps(g, {town});
        g.put("heroes.rgfx", qeltest::reload_bytes(qeltest::rgfx_document({qeltest::fixture_pattern_set(0, 8, 32, 40)})));
        open(g);
        LASTSAVESLOT = 0;
        PICKSAVE_TOG = PICKSAVE_WALK = 0;
    }
    void TearDown() override {
        SETPREFBIT(44, NO);
        MenuScreenTest::TearDown();
    }
    // A saved game in the slot: the leader Bob (level 5, battle sprite 0 in
    // palette 1) on map 0 after one hour.
    void save_in(int slot, const std::string& name = "Bob", int64_t picture = 0) {
        ReloadNode party("party");
        party.add(ReloadNode("slot").integer(0).add(ReloadNode("id").integer(0)).add(ReloadNode("name").text(name))
                      .add(ReloadNode("lev").integer(5))
                      .add(ReloadNode("in_battle").add(ReloadNode("pic").integer(picture)).add(ReloadNode("pal").integer(1))));
        ReloadNode state("state");
        state.add(ReloadNode("current_map").integer(0)).add(ReloadNode("playtime").add(ReloadNode("hours").integer(1)));
        qeltest::write_reload(saves_.slot(slot), ReloadNode("rsav").add(ReloadNode("ver").integer(3)).add(state).add(party));
    }
    // The schedule: the picker's first reading, then one key a tick.
    void keys(std::initializer_list<int> presses) {
        m.quiet(1);
        for (int k : presses) m.tick({k});
    }
    void expect_schedule_used() {
        EXPECT_TRUE(m.input.schedule.empty());
        EXPECT_EQ(m.overruns(), 0);
    }

    SaveFolder saves_;
};

TEST_F(SavePicker, TheSlotsOffered) {
    struct Case {
        const char* what;
        int32_t slots;  // gen 197
        bool hide_empty;
        std::vector<int> saved;
        bool loading;
        int32_t last;  // the slot above CANCEL: the last offered
    };
    const Case cases[] = {
        {"gen 197 = 0: four slots", 0, false, {}, false, 3},
        {"gen 197 at the bottom of the range: four slots", INT32_MIN, false, {}, false, 3},
        {"gen 197 = 1500: up to 999", 1500, false, {}, false, 999},
        {"twenty slots, the empty ones hidden, saving", 20, true, {0, 6}, false, 7},
        {"twenty slots, the empty ones hidden, loading", 20, true, {0, 6}, true, 6},
        {"no saves, the empty ones hidden, saving", 20, true, {}, false, 4},
        {"twenty slots, saving", 20, false, {0, 6}, false, 19},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(SAVEDIR);
        std::filesystem::create_directory(SAVEDIR);
        for (int s : c.saved) save_in(s);
        GEN[genSaveSlotCount] = c.slots;
        SETPREFBIT(44, c.hide_empty ? YES : NO);
        take_reports();
        m.input.schedule.clear();
        int32_t got = -9;
        if (c.loading) {
            keys({SC_UP, SC_UP, SC_ENTER});  // from slot 0 to CANCEL, then round to the last
            got = PICKLOAD(false, false);
        } else {
            keys({SC_UP, SC_ENTER});  // from CANCEL round to the last, an empty slot: taken
            got = PICKSAVE();
        }
        EXPECT_EQ(got, c.last);
        expect_schedule_used();
        if (c.slots == 1500) {
            EXPECT_EQ(take("DEBUG"), std::vector<std::string>{"Can't allow last save slot to be 1499, 999 is the max."});
        }
    }
}

TEST_F(SavePicker, LoadingWithoutAnySaveAnswersNewGameAtOnce) {
    for (bool beep : {true, false}) {
        sounds().clear();
        const size_t shown = m.backend().presents.size();
        EXPECT_EQ(PICKLOAD(true, beep), -1);
        EXPECT_EQ(sounds(), beep ? std::vector<int32_t>{CANCEL} : std::vector<int32_t>{});
        EXPECT_EQ(m.backend().presents.size(), shown);
        EXPECT_EQ(m.input.ticks_played, 0);
    }
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
}

TEST_F(SavePicker, TheTitlesButtons) {
    save_in(0);
    struct Case {
        std::initializer_list<int> presses;
        int32_t want;
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        {{SC_UP, SC_ENTER}, -1, {ACCEPT, CURSOR, ACCEPT}},
        {{SC_UP, SC_RIGHT, SC_ENTER}, -2, {ACCEPT, CURSOR, CURSOR, CANCEL}},
        {{SC_UP, SC_RIGHT, SC_LEFT, SC_ENTER}, -1, {ACCEPT, CURSOR, CURSOR, CURSOR, ACCEPT}},
        {{SC_ESC}, -2, {ACCEPT, CANCEL}},
        {{SC_ENTER}, 0, {ACCEPT, ACCEPT}},
    };
    for (const Case& c : cases) {
        sounds().clear();
        m.input.schedule.clear();
        keys(c.presses);
        EXPECT_EQ(PICKLOAD(true, false), c.want);
        EXPECT_EQ(sounds(), c.sounds) << c.want;
        expect_schedule_used();
    }
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
}

TEST_F(SavePicker, SavingStartsOnTheLastSlotSavedOrOnCancel) {
    struct Case {
        int32_t lastsaveslot;
        int32_t want;  // Enter at once
    };
    for (const Case c : {Case{3, 2}, Case{0, -1}, Case{13, -1}, Case{-4, -1}}) {
        LASTSAVESLOT = c.lastsaveslot;
        sounds().clear();
        m.input.schedule.clear();
        keys({SC_ENTER});
        EXPECT_EQ(PICKSAVE(), c.want) << c.lastsaveslot;
        EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, c.want >= 0 ? ACCEPT : CANCEL})) << c.lastsaveslot;
        expect_schedule_used();
    }
}

// A damaged slot may name any battle picture: the preview shows the last
// of the game's for one past them and none for one below 0, as a sprite
// slice would, and asks nothing impossible of the sprite loader.
TEST_F(SavePicker, APreviewOfAnyPictureNumberIsNoEngineFault) {
    save_in(0, "Bob", -1);
    save_in(1, "Bob", INT32_MAX);
    save_in(2, "Bob", 999999);
    save_in(3, "Bob", INT32_MIN);
    take_reports();
    keys({SC_ESC});
    EXPECT_EQ(PICKLOAD(false, false), -2);
    for (const qeltest::ChannelReport& r : take_reports()) EXPECT_EQ(r.msg.find("(BUG)"), std::string::npos) << r.msg;
}

TEST_F(SavePicker, AnEmptySlotIsRefusedWhileLoading) {
    save_in(2);
    keys({SC_ENTER, SC_DOWN, SC_DOWN, SC_ENTER});
    EXPECT_EQ(PICKLOAD(false, false), 2);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL, CURSOR, CURSOR, ACCEPT}));
    expect_schedule_used();
}

TEST_F(SavePicker, AUsedSlotIsReplacedOnlyWhenTheAnswerIsYes) {
    save_in(1);
    LASTSAVESLOT = 2;
    struct Case {
        const char* what;
        std::initializer_list<int> presses;  // after the picker's first reading
        int32_t want;
        std::vector<int32_t> sounds;
    };
    const Case cases[] = {
        // The question reads the keys once too; "No" is preselected.
        {"no", {SC_ENTER, 0, SC_ENTER, SC_ESC}, -1, {ACCEPT, ACCEPT, CANCEL, CANCEL}},
        {"cancelled", {SC_ENTER, 0, SC_ESC, SC_ESC}, -1, {ACCEPT, ACCEPT, CANCEL, CANCEL, CANCEL}},
        {"yes", {SC_ENTER, 0, SC_UP, SC_ENTER}, 1, {ACCEPT, ACCEPT, CURSOR, ACCEPT}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        sounds().clear();
        m.input.schedule.clear();
        m.quiet(1);
        for (int k : c.presses) {
            if (k) {
                m.tick({k});
            } else {
                m.quiet(1);
            }
        }
        EXPECT_EQ(PICKSAVE(), c.want);
        EXPECT_EQ(sounds(), c.sounds);
        expect_schedule_used();
    }
}

TEST_F(SavePicker, TheWheelMovesFourRowsAndARightDragOne) {
    GEN[genSaveSlotCount] = 20;
    LASTSAVESLOT = 1;  // the cursor on slot 0, the top row 0
    m.quiet(1);
    mouse_tick({160, 100}, 0).wheel = 120;
    m.tick({SC_ENTER});
    EXPECT_EQ(PICKSAVE(), 4) << "four rows down, the cursor held on the first shown";
    expect_schedule_used();

    // Dragged with the right button from outside the rows: 44 pixels up, one row.
    m.quiet(1);
    mouse_tick({2, 150}, MOUSERIGHT);
    mouse_tick({2, 128}, MOUSERIGHT);
    mouse_tick({2, 106}, MOUSERIGHT);
    mouse_tick({2, 106}, 0);
    m.tick({SC_ENTER});
    EXPECT_EQ(PICKSAVE(), 1);
    expect_schedule_used();
}

TEST_F(SavePicker, TheMouseHoversFollowsAndChooses) {
    // A left press on slot 2's row moves the cursor there; its release takes it.
    m.quiet(1);
    mouse_tick({160, 44 * 2 + 30}, MOUSELEFT);
    mouse_tick({160, 44 * 2 + 30}, 0);
    EXPECT_EQ(PICKSAVE(), 2);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, ACCEPT}));
    expect_schedule_used();
}

// ---- Frames ---------------------------------------------------------------------------------

class PickerFrames : public SavePicker {
  protected:
    // The saving picker with slot 1 used and the cursor on it, in its first
    // frame (TOG 1, WALK 1): boxes, highlight, texts, the sprite, no scrollbar for four slots.
    void picker_page(int32_t page) {
        CENTERBOX(50, 11, 80, 14, 14 + 1, page);
        for (int r = 0; r < 4; r++) CENTERBOX(160, 44 * r + 44, 310, 42, 14 + 1, page);
        CENTERBOX(160, 88, 312, 44, 0 + 1, page);
        GRAPHICPAIR sprite;
        LOAD_SPRITE_AND_PAL(sprite, 0, 0, 1);
        SETCLIP(5, 66, 315, 107, VPAGES[page]);
        FRAME_DRAW(&sprite.SPRITE[1], sprite.PAL, 140, 68, 1, true, page);
        SETCLIP(0, 0, 999999, 999999, VPAGES[page]);
        UNLOAD_SPRITE_AND_PAL(sprite);
        const int32_t selected = UI + 4;  // "Selected (Flash)" in the first frame
        EDGEPRINT("Bob", 14, 69, selected, page);
        EDGEPRINT("Level 5", 14, 78, selected, page);
        EDGEPRINT("1 hour ", 14, 87, selected, page);
        EDGEPRINT("Town", 14, 96, selected, page);
        for (int r = 0; r < 4; r++)
            EDGEPRINT(std::to_string(r + 1), 304, 44 * r + 25, r == 1 ? selected : UI + 1, page);
        EDGEPRINT("CANCEL", 50 - 24, 6, UI + 1, page);
    }
};

TEST_F(PickerFrames, ASavingFrameIsThePageComposedByHand) {
    save_in(1);
    LASTSAVESLOT = 2;
    m.quiet(2);  // the first reading and the first frame
    m.tick({SC_ESC});
    EXPECT_EQ(PICKSAVE(), -1);
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 1u);
    const int32_t page = backdrop_page();
    picker_page(page);
    const std::vector<uint8_t> want = take_page(page);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);
}

TEST_F(PickerFrames, TheQuestionIsDrawnOverThePicker) {
    save_in(1);
    LASTSAVESLOT = 2;
    m.quiet(1);
    m.tick({SC_ENTER});  // the picker's first frame is not drawn: the question opens
    m.quiet(1);          // the question's first reading
    m.quiet(1);          // its first frame
    m.tick({SC_ESC});
    m.tick({SC_ESC});
    EXPECT_EQ(PICKSAVE(), -1);
    const auto shown = frames();
    ASSERT_GE(shown.size(), 1u);
    // The question's first frame: the picker drawn once (TOG 1, WALK 1), then
    // the box of style 2, the question in "Text" and the answers, "No" under
    // the cursor in "Selected (Flash)".
    const int32_t page = backdrop_page();
    picker_page(page);
    CENTERBOX(160, 58, 200, 24, 2 + 1, page);
    EDGEPRINT("Replace Old Data?", 64, 53, UI + 13, page);
    EDGEPRINT("Yes", 216, 49, UI + 1, page);
    EDGEPRINT("No", 216, 58, UI + 4, page);
    const std::vector<uint8_t> want = take_page(page);
    EXPECT_EQ(shown[0], want) << diff(shown[0], want);
}

}  // namespace
