/*
 * Checks the platform calls by putting lambdas into the backend's function-pointer slots and
 * looking at what reaches them or what comes back. The fixture saves five slots before a test and
 * restores them after it, so a test may overwrite or null them. The slots are plain function
 * pointers and their lambdas cannot capture, so values pass through globals.
 */
#include "graphics/platform.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "backends/backends.h"
#include "graphics_testing.h"

namespace {

using namespace gfxtest;

// The backend's platform slots, put back after each test.
class Platform : public ::testing::Test {
  protected:
    void SetUp() override {
        get_ = Gfx_get_safe_zone_margin;
        set_ = Gfx_set_safe_zone_margin;
        supports_ = Gfx_supports_safe_zone_margin;
        keyboard_ = Io_show_virtual_keyboard;
        gamepad_ = Io_remap_android_gamepad;
    }
    void TearDown() override {
        Gfx_get_safe_zone_margin = get_;
        Gfx_set_safe_zone_margin = set_;
        Gfx_supports_safe_zone_margin = supports_;
        Io_show_virtual_keyboard = keyboard_;
        Io_remap_android_gamepad = gamepad_;
    }

  private:
    float (*get_)() = nullptr;
    void (*set_)(float) = nullptr;
    bool (*supports_)() = nullptr;
    void (*keyboard_)() = nullptr;
    void (*gamepad_)(int, const void*) = nullptr;
};

std::vector<float> g_set;
float g_margin = 0;

TEST_F(Platform, TheSafeZoneMarginIsAPercentageUpToTen) {
    Gfx_set_safe_zone_margin = [](float m) { g_set.push_back(m); };
    // The vector outlives the test, so a repeated run in the same process would otherwise compare
    // old entries too.
    g_set.clear();
    for (int percent : {15, -3, 5, 10}) SET_SAFE_ZONE_MARGIN(percent);
    // Percentages are held to 0 .. 10 before the division by 100: 15 arrives as 0.1 and -3 as 0.
    EXPECT_EQ((std::vector<float>{0.1f, 0.0f, 0.05f, 0.1f}), g_set);

    Gfx_get_safe_zone_margin = [] { return g_margin; };
    struct Case {
        float margin;
        int want;
    };
    // Halves go to the even neighbour: 4.5 percent reads as 4 and 5.5 as 6. Results are held to 0
    // .. 10, and NaN reads as 0.
    const Case cases[] = {{0.125f, 10}, {0.045f, 4}, {0.055f, 6}, {0.05f, 5},
                          {-0.2f, 0},   {0.0f, 0},   {NAN, 0},    {1e30f, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.margin);
        g_margin = c.margin;
        EXPECT_EQ(c.want, GET_SAFE_ZONE_MARGIN());
    }
    Gfx_supports_safe_zone_margin = [] { return true; };
    EXPECT_TRUE(SUPPORTS_SAFE_ZONE_MARGIN());
    // A null slot has to read as "not supported" instead of being called.
    Gfx_supports_safe_zone_margin = nullptr;
    EXPECT_FALSE(SUPPORTS_SAFE_ZONE_MARGIN());
}

TEST_F(Platform, EmailingSendsNothingAndSaysSo) {
    Reports reports;
    EMAIL_FILES("me@example.org", "crash", "it broke", "a.txt", "b.txt", "c.txt");
    EXPECT_TRUE(reports.logged("Emailing a.txt b.txt c.txt to me@example.org"));
    EXPECT_TRUE(reports.logged(" subject: 'crash' body: 'it broke'"));
    EXPECT_TRUE(reports.logged("! email_files only supported on Android"));
}

int g_keyboard_shown = 0;
GAMEPADMAP g_remapped;

TEST_F(Platform, ADesktopWithVirtualControlsHandedToTheBackend) {
    EXPECT_TRUE(RUNNING_ON_DESKTOP());
    EXPECT_FALSE(RUNNING_ON_CONSOLE());
    EXPECT_FALSE(RUNNING_ON_OUYA());
    EXPECT_FALSE(RUNNING_ON_MOBILE());
    Io_show_virtual_keyboard = [] { g_keyboard_shown++; };
    Io_remap_android_gamepad = [](int, const void* map) {
        // Copied during the call, so the checks below need not rely on the pointer staying valid.
        g_remapped = *static_cast<const GAMEPADMAP*>(map);
    };
    Reports reports;
    SHOW_VIRTUAL_KEYBOARD();
    EXPECT_EQ(1, g_keyboard_shown);
    EXPECT_TRUE(reports.logged("show_virtual_keyboard"));
    GAMEPADMAP map;
    map.A = 57;
    map.R2 = 12;
    REMAP_ANDROID_GAMEPAD(0, map);
    EXPECT_EQ(57, g_remapped.A);
    EXPECT_EQ(12, g_remapped.R2);
    // Empty slots do nothing.
    Io_show_virtual_keyboard = nullptr;
    Io_remap_android_gamepad = nullptr;
    SHOW_VIRTUAL_KEYBOARD();
    HIDE_VIRTUAL_KEYBOARD();
    SHOW_VIRTUAL_GAMEPAD();
    HIDE_VIRTUAL_GAMEPAD();
    REMAP_ANDROID_GAMEPAD(0, map);
    REMAP_TOUCHSCREEN_BUTTON(1, 2);
    // The log entry is expected although this test installs no handler for hiding.
    EXPECT_TRUE(reports.logged("hide_virtual_keyboard"));
}

}  // namespace
