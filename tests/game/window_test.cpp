// The game's zoom and tick length.
#include <gtest/gtest.h>

#include "backends/backends.h"
#include "game/yetmore2.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "backends/input.h"
#include "foundation/cmdline.h"
#include "foundation/config.h"
#include "game/game_udts.h"
#include "support/log_sandbox.h"
#include "support/test_backend.h"

namespace {

int desktop_w = 0, desktop_h = 0;

class WindowSettings : public ::testing::Test {
  protected:
    void SetUp() override {
        saved_size_ = Gfx_get_screen_size;
        saved_vsync_ = Gfx_vsync_supported;
        Gfx_get_screen_size = [](int* w, int* h) {
            *w = desktop_w;
            *h = desktop_h;
        };
        GEN.fill(0);
    }
    void TearDown() override {
        Gfx_get_screen_size = saved_size_;
        Gfx_vsync_supported = saved_vsync_;
        GEN.fill(0);
        SPEEDCONTROL = 55;
    }
    void (*saved_size_)(int*, int*) = nullptr;
    bool (*saved_vsync_)() = nullptr;
    qeltest::LogSandbox log_;
};

TEST_F(WindowSettings, TheZoomFillsThePartOfTheDesktopAndStillFits) {
    struct Case {
        int w, h, tenths, want;
    };
    const Case cases[] = {
        {1920, 1080, 8, 4},   // min(4.32, 4.8) rounds to 4; 800 fits in 1060
        {1366, 768, 10, 3},   // min(3.84, 4.27) rounds to 4; 800 > 748, so 3
        {1600, 1000, 5, 2},   // min(2.5, 2.5): a half goes to the even 2
        {2240, 1400, 5, 4},   // min(3.5, 3.5): a half goes to the even 4
        {0, 0, 8, 2},         // no desktop size
        {100, 100, 10, 1},    // never below 1
    };
    for (const Case& c : cases) {
        desktop_w = c.w;
        desktop_h = c.h;
        GEN[genResolutionX] = 320;
        GEN[genResolutionY] = 200;
        EXPECT_EQ(AUTOMATIC_SCALE_FACTOR(c.tenths * 0.1), c.want) << c.w << "x" << c.h << " at " << c.tenths;
    }
}

TEST_F(WindowSettings, TickLengthIsHeldToItsRange) {
    struct Case {
        int ms;
        bool vsync;
        double want;
    };
    const Case cases[] = {{10, false, 16.666}, {10, true, 16}, {33, false, 33.333}, {33, true, 33},
                          {55, false, 55},     {500, false, 200}};
    for (const Case& c : cases) {
        GEN[genMillisecondsPerTick] = c.ms;
        Gfx_vsync_supported = c.vsync ? gfx_dummy_vsync_supported_true : gfx_dummy_vsync_supported_false;
        SET_SPEEDCONTROL();
        EXPECT_DOUBLE_EQ(SPEEDCONTROL, c.want) << c.ms << (c.vsync ? " with vsync" : "");
    }
}

// The windowed option keeps the window as it is when the game starts; only the
// player's own toggle during the game is written to the game's config file.
TEST(FullScreenState, TheWindowedOptionPreservesTheStateAndOnlyAToggleIsWritten) {
    qeltest::LogSandbox log;
    qeltest::TempDir dir;
    qeltest::GraphicsSandbox gfx;
    const bool saved_overrode = OVERRODE_DEFAULT_FULLSCREEN;
    GEN.fill(0);
    GEN[genResolutionX] = 320;
    GEN[genResolutionY] = 200;
    GEN[genFullscreen] = YES;
    OVERRODE_DEFAULT_FULLSCREEN = true;
    const std::string file = dir.file("gameconfig.ini");
    const std::string saved_config = CONFIG_FILE;
    CONFIG_FILE = file;  // the game's own config file, as the game start sets it
    APPLY_GAME_WINDOW_SETTINGS();
    EXPECT_EQ(GAM.FULLSCREEN_CONFIG_FILE, file);
    EXPECT_NE(log.log().find("Preserving fullscreen/windowed state"), std::string::npos) << log.log();

    USER_TOGGLED_FULLSCREEN = false;
    SAVE_GAME_CONFIG();
    EXPECT_FALSE(qeltest::file_exists(file));

    USER_TOGGLED_FULLSCREEN = true;
    gfx.backend().window.fullscreen = 1;
    SAVE_GAME_CONFIG();
    EXPECT_NE(log.log().find("write " + file + " : gfx.fullscreen = -1"), std::string::npos) << log.log();
    EXPECT_EQ(READ_INI_INT(file, "gfx.fullscreen", 5), -1);

    USER_TOGGLED_FULLSCREEN = false;
    OVERRODE_DEFAULT_FULLSCREEN = saved_overrode;
    CONFIG_FILE = saved_config;
    GAM.FULLSCREEN_CONFIG_FILE.clear();
    GEN.fill(0);
}

}  // namespace
