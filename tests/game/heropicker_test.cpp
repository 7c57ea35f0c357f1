// The hero picker, in-process over the test backend: keys, the mouse, the
// walking pose of the chosen hero and the frame it draws.
#include <gtest/gtest.h>

#include "gamedata/boxes.h"
#include "graphics/text.h"
#include "menuscreens_testing.h"
#include "slices/spriteslice.h"

namespace {

using namespace menutest;

class HeroPicker : public MenuScreenTest {
  protected:
    void SetUp() override {
        MenuScreenTest::SetUp();
        FixtureGame g;
        open(g);
        put_hero(0, 0, "Ann", 0);
        put_hero(2, 1, "Bea", 1);
        make_walkabouts();
    }
    static int32_t frame_of(int n) {
        return LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, HEROW[n].SL, -1)->SpriteData()->Frame;
    }
    // The picker's frame: the box, the heroes (the chosen one in walking frame f), the pointer.
    std::vector<uint8_t> composed(int who, int f, int tog) {
        const int32_t page = backdrop_page();
        CENTERBOX(160, 100, 140, 52, 1, page);
        int n = 0;
        for (int i = 0; i < 4; i++) {
            if (GAM.HERO[i].ID < 0) continue;
            SET_WALKABOUT_FRAME(HEROW[n].SL, 2, i == who ? f : 0);
            DrawSliceAt(LookupSlice(SL_WALKABOUT_SPRITE_COMPONENT, HEROW[n++].SL, -1), 100 + 30 * i,
                        100, 20, 20, page, true);
        }
        EDGEPRINT("\x19", 106 + 30 * who, 90, UILOOK[3 + tog], page);
        WRAPPRINT("Whose?", POS_CENTRE, 80, UILOOK[13], page, 320, true, 1);
        return take_page(page);
    }
};

TEST_F(HeroPicker, ALoneHeroIsChosenSilently) {
    for (HEROSTATE& h : GAM.HERO) h.ID = -1;
    put_hero(1, 0, "Ann");
    m.tick();
    EXPECT_EQ(ONWHO("Whose?", true), 1);
    EXPECT_TRUE(sounds().empty());
    EXPECT_TRUE(m.backend().presents.empty());
    EXPECT_EQ(m.input.ticks_played, 1);
}

TEST_F(HeroPicker, RightSkipsTheEmptySlotAndWrapsAndTheChosenHeroWalks) {
    m.tick();
    m.tick({SC_RIGHT});
    m.tick({SC_RIGHT});
    m.tick();
    m.tick();
    m.tick({SC_ENTER});
    m.quiet(1);
    EXPECT_EQ(ONWHO("Whose?", true), 0);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CURSOR, CURSOR}));
    EXPECT_EQ(frame_of(0), 4);  // the chosen hero's last pose: walking frame 0 facing down
    EXPECT_EQ(frame_of(1), 4);  // the other hero stood still
    const auto shown = frames();
    ASSERT_EQ(shown.size(), 4u);
    // Walking frames 0, 1, 1, 0 of the chosen hero (direction 2: sprite frames 4 and 5); the
    // pointer flashes from the first frame on.
    EXPECT_EQ(shown[0], composed(2, 0, 1)) << diff(shown[0], composed(2, 0, 1));
    EXPECT_EQ(shown[1], composed(0, 1, 0)) << diff(shown[1], composed(0, 1, 0));
    EXPECT_EQ(shown[2], composed(0, 1, 1));
    EXPECT_EQ(shown[3], composed(0, 0, 0));
    EXPECT_EQ(m.overruns(), 0);
    EXPECT_EQ(qeltest::ModalSandbox::pages_in_use(), pages);  // the view page is freed
}

TEST_F(HeroPicker, ThePointerChoosesWhileHeldAndAcceptsOnRelease) {
    m.tick();
    mouse_tick({160, 100}, MOUSELEFT);
    mouse_tick({160, 100}, 0);
    m.quiet(1);
    EXPECT_EQ(ONWHO("Whose?", false), 2);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CURSOR}));
}

TEST_F(HeroPicker, RightReleasesAndReleasesOutsideTheBoxCancel) {
    struct Case {
        XYPAIR at;
        int button;
    };
    for (const Case c :
         {Case{{160, 100}, MOUSERIGHT}, Case{{60, 100}, MOUSELEFT}, Case{{160, 130}, MOUSELEFT}}) {
        sounds().clear();
        m.input.schedule.clear();
        m.tick();
        mouse_tick(c.at, c.button);
        mouse_tick(c.at, 0);
        m.quiet(1);
        EXPECT_EQ(ONWHO("Whose?", true), -1) << c.at.X << "," << c.at.Y;
        EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL})) << c.at.X << "," << c.at.Y;
    }
    // Inside the box but over no slot: nothing happens.
    sounds().clear();
    m.tick();
    mouse_tick({95, 80}, MOUSELEFT);
    mouse_tick({95, 80}, 0);
    m.tick({SC_ENTER});
    m.quiet(1);
    EXPECT_EQ(ONWHO("Whose?", true), 0);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT}));
}

TEST_F(HeroPicker, AReleaseOverAnEmptySlotComplainsAndStays) {
    m.tick();
    mouse_tick({130, 100}, MOUSELEFT);
    mouse_tick({130, 100}, 0);
    m.tick({SC_ESC});
    m.quiet(1);
    EXPECT_EQ(ONWHO("Whose?", true), -1);
    EXPECT_EQ(sounds(), (std::vector<int32_t>{ACCEPT, CANCEL, CANCEL}));
}

}  // namespace
