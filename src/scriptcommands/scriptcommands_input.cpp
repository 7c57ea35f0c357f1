// The keyboard, mouse, joystick and on-screen gamepad commands.
#include "scriptcommands/scriptcommands_input.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "backends/input.h"
#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "game/game.h"
#include "game/game_udts.h"
#include "graphics/allmodex.h"
#include "script/oldzvinterpreter.h"
#include "script/plotdata.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

constexpr int32_t LAST_MOUSE_BUTTON = 31;
// Clicks and releases are reported for buttons 0 to 4 only, while held buttons are read up to 31.
constexpr int32_t LAST_CLICK_BUTTON = 4;

// ---- Keyboard ----

int32_t script_key_state() {
    A_SCRIPT_WANTS_KEYS();
    return SCRIPT_KEYVAL(RETVALS[0], RETVALS[1]);
}

void cmd_keyval(int32_t) {
    A_SCRIPT_WANTS_KEYS();
    // The mask drops the bit worth 4, which cmd_newkeypress is there to report: a state of 7 reads
    // as 3. The second argument may be left out here and then counts as 0.
    SCRIPTRET = SCRIPT_KEYVAL(RETVALS[0], GET_OPTIONAL_ARG(1, 0)) & 3;
}

void cmd_keyispressed(int32_t) {
    SCRIPTRET = script_key_state() != 0 ? 1 : 0;
}

void cmd_keywaspressed(int32_t) {
    // Needs a bit above the lowest one: a state of 1 gives 0, while 2 or more gives 1.
    // cmd_keyispressed, by contrast, accepts any nonzero state.
    SCRIPTRET = script_key_state() > 1 ? 1 : 0;
}

void cmd_newkeypress(int32_t) {
    SCRIPTRET = (script_key_state() & 4) != 0 ? 1 : 0;
}

// ---- Mouse ----

// Whether the bit of button b is set in bits; a negative button selects no
// bit, and button 31 the sign bit.
int32_t button_bit(int32_t bits, int32_t b, int32_t last) {
    // The range test must come first, because shifting a 32-bit value by a negative number or by
    // 32 and more is undefined.
    if (b < 0 || b > last) return 0;
    return (static_cast<uint32_t>(bits) >> b) & 1u;
}

void cmd_initmouse(int32_t) {
    // Only the result depends on whether a mouse is there; the cursor is hidden and the mouse
    // enabled either way.
    SCRIPTRET = HAVEMOUSE() ? 1 : 0;
    HIDEMOUSECURSOR();
    GAM.MOUSE_ENABLED = YES;
}

void cmd_mousepixelx(int32_t) {
    SCRIPTRET = READMOUSE().x;
}

void cmd_mousepixely(int32_t) {
    SCRIPTRET = READMOUSE().y;
}

void cmd_mousebutton(int32_t) {
    SCRIPTRET = button_bit(READMOUSE().buttons, RETVALS[0], LAST_MOUSE_BUTTON);
}

void cmd_mouseclick(int32_t) {
    SCRIPTRET = button_bit(READMOUSE().clicks, RETVALS[0], LAST_CLICK_BUTTON);
}

void cmd_mouserelease(int32_t) {
    SCRIPTRET = button_bit(READMOUSE().release, RETVALS[0], LAST_CLICK_BUTTON);
}

void cmd_putmouse(int32_t) {
    const XYPAIR res = GET_RESOLUTION();
    // The point is kept on the screen: at a width of 320, x 400 becomes 319.
    MOVEMOUSE(BOUND(RETVALS[0], 0, res.W - 1), BOUND(RETVALS[1], 0, res.H - 1));
}

void free_mouse() {
    // Four times -1 lifts the confinement, the same convention that scripts use in
    // cmd_mouseregion.
    MOUSERECT(-1, -1, -1, -1);
}

void cmd_mouseregion(int32_t) {
    int32_t xmin = RETVALS[0], xmax = RETVALS[1], ymin = RETVALS[2], ymax = RETVALS[3];
    // All four must be -1 to free the mouse. A single -1 among other values is an ordinary
    // coordinate and is clamped below.
    if (xmin == -1 && xmax == -1 && ymin == -1 && ymax == -1) {
        free_mouse();
        return;
    }
    const XYPAIR res = GET_RESOLUTION();
    xmin = BOUND(xmin, 0, res.W - 1);
    // The lower limit is the already clamped xmin, so the region cannot turn inside out: at a
    // width of 320, xmin 200 with xmax 100 gives 200 to 200. This is why each minimum is settled
    // before its maximum.
    xmax = BOUND(xmax, xmin, res.W - 1);
    ymin = BOUND(ymin, 0, res.H - 1);
    ymax = BOUND(ymax, ymin, res.H - 1);
    MOUSERECT(xmin, xmax, ymin, ymax);
}

void cmd_unhidemousecursor(int32_t) {
    SHOWMOUSECURSOR();
    // Showing the cursor also ends any confinement; hiding it leaves the region in force.
    free_mouse();
}

void cmd_hidemousecursor(int32_t) {
    HIDEMOUSECURSOR();
}

// ---- Joysticks ----

void cmd_joystickbutton(int32_t) {
    if (!BOUND_ARG(RETVALS[0], 1, 32, "button number 1-32", nullptr, 4) || !VALID_JOYSTICK(RETVALS[1])) return;
    // Scripts number the buttons 1 to 32, and the lookup counts from 0.
    SCRIPTRET = JOYKEYVAL(RETVALS[0] - 1, RETVALS[1], 0, 0, false) > 0 ? 1 : 0;
}

// The reading is divided by 1000 and scaled by the script's multiplier: 500 with a multiplier of
// 100 gives 50.
void cmd_joystickaxis(int32_t) {
    if (!VALID_JOYSTICK(RETVALS[2])) return;
    // In double: the axis times a script's multiplier passes 32 bits.
    const double v = std::nearbyint(JOYSTICK_AXIS(RETVALS[0], RETVALS[2]) / 1000.0 * RETVALS[1]);
    // Clamped while still a double, because converting a double beyond the 32-bit range to an
    // integer is undefined.
    SCRIPTRET = static_cast<int32_t>(BOUND(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

void cmd_joystickname(int32_t) {
    if (!VALID_PLOTSTR(RETVALS[0], 5) || !VALID_JOYSTICK(RETVALS[1])) return;
    // The length is limited to the size of the name field, so a name filling it without a
    // terminator is not read past its end. Without joystick information the plot string keeps its
    // old text.
    if (const JOYSTICKINFO* info = JOYSTICK_INFO(RETVALS[1]))
        PLOTSTR[RETVALS[0]].S.assign(info->name, strnlen(info->name, sizeof(info->name)));
}

// joystickbuttoncount, joystickaxiscount, joystickhatcount.
void cmd_joystickcount(int32_t cmdid) {
    if (!VALID_JOYSTICK(RETVALS[0])) return;
    const JOYSTICKINFO* info = JOYSTICK_INFO(RETVALS[0]);
    if (!info) return;
    // The command's own number picks the count: 679 buttons, 680 axes, and any other number the
    // hats. A further number given to this body in the table would therefore report hats.
    SCRIPTRET = cmdid == 679 ? info->num_buttons : cmdid == 680 ? info->num_axes : info->num_hats;
}

// ---- The on-screen gamepad ----

void set_gamepad_override(bool hide, bool show) {
    // Both flags are written each time, so a new choice replaces the previous one. With both off
    // neither override is in force, which is what cmd_autovirtualgamepad asks for. The display is
    // updated only after both are set.
    GAM.PAD.SCRIPT_HIDE_VIRTUAL_GAMEPAD = hide ? YES : NO;
    GAM.PAD.SCRIPT_SHOW_VIRTUAL_GAMEPAD = show ? YES : NO;
    UPDATE_VIRTUAL_GAMEPAD_DISPLAY();
}

void cmd_hidevirtualgamepad(int32_t) {
    set_gamepad_override(true, false);
}

void cmd_showvirtualgamepad(int32_t) {
    set_gamepad_override(false, true);
}

void cmd_autovirtualgamepad(int32_t) {
    set_gamepad_override(false, false);
}

constexpr ScriptCommandEntry INPUT_COMMANDS[] = {
    {30, cmd_keyval},
    {159, cmd_initmouse},
    {160, cmd_mousepixelx},
    {161, cmd_mousepixely},
    {162, cmd_mousebutton},
    {163, cmd_putmouse},
    {164, cmd_mouseregion},
    {235, cmd_keyispressed},
    {242, cmd_joystickbutton},
    {243, cmd_joystickaxis},
    {492, cmd_mouseclick},
    {576, cmd_hidevirtualgamepad},
    {577, cmd_showvirtualgamepad},
    {578, cmd_autovirtualgamepad},
    {601, cmd_unhidemousecursor},
    {602, cmd_hidemousecursor},
    {646, cmd_mouserelease},
    {676, cmd_keywaspressed},
    {677, cmd_newkeypress},
    {678, cmd_joystickname},
    {679, cmd_joystickcount},
    {680, cmd_joystickcount},
    {681, cmd_joystickcount},
};

}  // namespace

void register_input_commands() {
    REGISTER_SCRIPT_COMMANDS("input", INPUT_COMMANDS);
}
