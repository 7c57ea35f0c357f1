// The mouse, joystick and on-screen gamepad commands over the scripted input
// devices and the test backend, which records what the mouse was told.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "backends/input.h"
#include "scriptcommands/scriptcommands_testing.h"

namespace cmdtest {
namespace {

// The numbers under which scripts call these commands. The enum is unscoped with a fixed type, so
// its values go into call() and the case tables without casts.
enum : int32_t {
    cmdInitMouse = 159,
    cmdMouseX = 160,
    cmdMouseY = 161,
    cmdMouseButton = 162,
    cmdPutMouse = 163,
    cmdMouseRegion = 164,
    cmdJoystickButton = 242,
    cmdJoystickAxis = 243,
    cmdMouseClick = 492,
    cmdHidePad = 576,
    cmdShowPad = 577,
    cmdAutoPad = 578,
    cmdUnhideCursor = 601,
    cmdHideCursor = 602,
    cmdMouseRelease = 646,
    cmdJoystickName = 678,
    cmdButtonCount = 679,
    cmdAxisCount = 680,
    cmdHatCount = 681,
};

class InputCommands : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        CompiledScripts scripts;
        // Reports by these two commands begin with the name from the script's own table, so the
        // names have to be installed for the expected texts to match.
        scripts.command_names = {{cmdJoystickName, "joystickname"}, {cmdButtonCount, "joystickbuttoncount"}};
        install(scripts);
        tick(TickInput{});  // the window's first click only focuses it
    }
    // GAM outlives a test, so the mouse and gamepad state is put back before the base class takes
    // down the rest.
    void TearDown() override {
        GAM.MOUSE_ENABLED = NO;
        GAM.PAD = VIRTUALGAMEPADSTATE{};
        CommandTest::TearDown();
    }
    int32_t value_during(const TickInput& input, int32_t id, std::vector<int32_t> args) {
        m.input.play(input);
        return call(id, args);
    }
};

TEST_F(InputCommands, MouseButtonsByNumber) {
    TickInput down;
    // Button 31 is the sign bit of the int, hence the unsigned literal and the cast.
    down.buttons = static_cast<int>(0x80000001u);  // buttons 0 and 31
    down.mouse = XYPAIR{37, 41};
    m.input.play(down);
    struct Case {
        int32_t id, button, want;
    };
    // Buttons outside 0 to 31 give 0 without a report, even INT_MIN, so the number must be checked
    // before it is used as a shift. A release is not seen while the button is still down.
    const Case cases[] = {
        {cmdMouseButton, 31, 1}, {cmdMouseButton, 0, 1},  {cmdMouseButton, 1, 0},  {cmdMouseButton, 32, 0},
        {cmdMouseButton, -1, 0}, {cmdMouseButton, INT_MIN, 0}, {cmdMouseClick, 0, 1}, {cmdMouseClick, 1, 0},
        {cmdMouseClick, 5, 0},   {cmdMouseClick, -1, 0},  {cmdMouseRelease, 0, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(call(c.id, {c.button}), c.want) << c.id << " of " << c.button;
    EXPECT_EQ(call(cmdMouseX), 37);
    EXPECT_EQ(call(cmdMouseY), 41);

    // A tick with nothing pressed turns button 0 from down to released. Button 5 was not down
    // before, so its release stays 0.
    m.input.play(TickInput{});
    EXPECT_EQ(call(cmdMouseRelease, {0}), 1);
    EXPECT_EQ(call(cmdMouseRelease, {5}), 0);
    EXPECT_EQ(call(cmdMouseButton, {31}), 0);
    EXPECT_EQ(call(cmdMouseClick, {0}), 0);
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(InputCommands, PlacingAndConfiningThePointer) {
    // The pointer is held to the 320 x 200 screen, so (-5, 999) becomes (0, 199).
    call(cmdPutMouse, {-5, 999});
    call(cmdPutMouse, {100, 50});
    EXPECT_EQ(m.backend().mouse_moves, (std::vector<std::array<int, 2>>{{0, 199}, {100, 50}}));

    struct Case {
        std::array<int32_t, 4> args, rect;
    };
    // The order is left, right, top, bottom. Each value is clamped to the screen, then a maximum
    // below its minimum is raised to it: {300, 999, 150, 20} gives right 319 and bottom 150. Only
    // four times -1 passes through unchanged, which frees the pointer; with any other value among
    // them, -1 is clamped to 0.
    const Case cases[] = {
        {{50, 10, 0, 199}, {50, 50, 0, 199}},
        {{-1, -1, -1, 5}, {0, 0, 0, 5}},
        {{-1, -1, -1, -1}, {-1, -1, -1, -1}},
        {{300, 999, 150, 20}, {300, 319, 150, 150}},
        {{INT_MIN, INT_MAX, INT_MAX, INT_MIN}, {0, 319, 199, 199}},
    };
    for (const Case& c : cases) {
        // Cleared for each case, so the comparison also proves that one call sets exactly one
        // rectangle.
        m.backend().mouse_rects.clear();
        call(cmdMouseRegion, {c.args[0], c.args[1], c.args[2], c.args[3]});
        EXPECT_EQ(m.backend().mouse_rects, (std::vector<std::array<int, 4>>{c.rect}))
            << testing::PrintToString(c.args);
    }
}

TEST_F(InputCommands, TheCursor) {
    // Drops what was recorded before the test, so the list below holds one entry for each of the
    // three calls: 0 hides the cursor and -1 shows it.
    m.backend().mouse_visibility.clear();
    EXPECT_EQ(call(cmdInitMouse), 1);
    EXPECT_EQ(GAM.MOUSE_ENABLED, YES);
    call(cmdUnhideCursor);
    call(cmdHideCursor);
    EXPECT_EQ(m.backend().mouse_visibility, (std::vector<int>{0, -1, 0}));
    EXPECT_EQ(m.backend().mouse_rects, (std::vector<std::array<int, 4>>{{-1, -1, -1, -1}}))
        << "showing the cursor frees the pointer";
}

TEST_F(InputCommands, Joysticks) {
    m.input.joystick.axes[0] = 500;
    m.input.joystick.axes[1] = -1000;
    // Scripts count joystick buttons from 1, so bit 1 is button 2.
    m.input.joystick.buttons_down = 1u << 1;  // button 2
    std::strcpy(m.input.joystick.info.name, "Test pad");
    m.input.play(TickInput{});
    struct Case {
        int32_t id;
        std::vector<int32_t> args;
        int32_t want;
    };
    // An axis gives position x multiplier / 1000, rounded with halves to the even number: 500 x 5
    // is 2.5 and gives 2, 500 x 7 is 3.5 and gives 4. The product needs more than 32 bits, and
    // -1000 x INT_MIN, one past the top, stops at INT_MAX. A missing axis, or joystick 5 that is
    // not plugged in, reads 0 without a report.
    const Case cases[] = {
        {cmdJoystickAxis, {0, 3, 0}, 2},         {cmdJoystickAxis, {0, 5, 0}, 2},
        {cmdJoystickAxis, {0, 7, 0}, 4},         {cmdJoystickAxis, {1, INT_MIN, 0}, INT_MAX},
        {cmdJoystickAxis, {1, INT_MAX, 0}, -INT_MAX}, {cmdJoystickAxis, {5, 3, 0}, 0},
        {cmdJoystickButton, {2, 0}, 1},          {cmdJoystickButton, {1, 0}, 0},
        {cmdJoystickButton, {32, 0}, 0},         {cmdButtonCount, {0}, 4},
        {cmdAxisCount, {0}, 2},                  {cmdHatCount, {0}, 0},
        {cmdButtonCount, {5}, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(call(c.id, c.args), c.want) << c.id << testing::PrintToString(c.args);
    EXPECT_TRUE(reports_.empty()) << all_reports();

    // The marker shows that a valid number with no joystick behind it leaves the string as it was,
    // rather than emptying it.
    PLOTSTR[3].S = "before";
    call(cmdJoystickName, {3, 5});
    EXPECT_EQ(PLOTSTR[3].S, "before") << "no such joystick";
    call(cmdJoystickName, {3, 0});
    EXPECT_EQ(PLOTSTR[3].S, "Test pad");
    // The plot strings are shared by all tests, so this one is put back.
    PLOTSTR[3] = PLOTSTRING{};
    EXPECT_TRUE(reports_.empty()) << all_reports();
}

TEST_F(InputCommands, BadJoystickArguments) {
    struct Case {
        int32_t id;
        std::vector<int32_t> args;
        int32_t level;
        std::string report;
    };
    // Joysticks are numbered 0 to 15, so 16 and -1 are errors, unlike the merely absent 5 above. A
    // bad button number is reported at level 4, a bad joystick or string at level 5.
    const Case cases[] = {
        {cmdJoystickButton, {0, 0}, 4, "joystickbutton: invalid button number 1-32 0"},
        {cmdJoystickButton, {33, 0}, 4, "joystickbutton: invalid button number 1-32 33"},
        {cmdJoystickButton, {1, 16}, 5, "joystickbutton: invalid joystick 16"},
        {cmdJoystickAxis, {0, 1, -1}, 5, "joystickaxis: invalid joystick -1"},
        {cmdButtonCount, {16}, 5, "joystickbuttoncount: invalid joystick 16"},
        {cmdJoystickName, {100, 0}, 5, "joystickname: invalid string ID 100"},
        {cmdJoystickName, {0, 16}, 5, "joystickname: invalid joystick 16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        reports_.clear();
        EXPECT_EQ(call(c.id, c.args), 0);
        // Must stop the test on failure, because the checks after it read reports_[0].
        ASSERT_EQ(reports_.size(), 1u) << all_reports();
        EXPECT_EQ(reports_[0].text, c.report);
        EXPECT_EQ(reports_[0].level, c.level);
    }
}

TEST_F(InputCommands, TheOnScreenGamepadOverride) {
    struct Case {
        int32_t id;
        int32_t hide, show;
    };
    // The order matters: each command has to clear the flag the one before it set. Show must undo
    // hide, and the automatic mode must undo show.
    for (const Case& c : {Case{cmdHidePad, YES, NO}, Case{cmdShowPad, NO, YES}, Case{cmdAutoPad, NO, NO}}) {
        SCOPED_TRACE(c.id);
        call(c.id);
        EXPECT_EQ(GAM.PAD.SCRIPT_HIDE_VIRTUAL_GAMEPAD, c.hide);
        EXPECT_EQ(GAM.PAD.SCRIPT_SHOW_VIRTUAL_GAMEPAD, c.show);
        EXPECT_EQ(GAM.PAD.BEING_SHOWN, NO) << "a desktop shows none";
    }
}

}  // namespace
}  // namespace cmdtest
