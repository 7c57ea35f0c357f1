/*
 * Answers what kind of machine the engine runs on and forwards optional platform features to the
 * backend. The machine answers are constants, while the keyboard, gamepad, remapping and safe zone
 * calls go through backend function pointers that are tested at each call, so a backend may leave
 * them null. Margins are whole percentages on the engine's side and fractions on the backend's;
 * both directions convert them and hold them to 0..10.
 */
#include "graphics/platform.h"

#include <cmath>

#include "backends/backends.h"
#include "foundation/debuglog.h"

bool RUNNING_ON_DESKTOP() {
    return true;
}
bool RUNNING_ON_CONSOLE() {
    return false;
}
bool RUNNING_ON_OUYA() {
    return false;
}
bool RUNNING_ON_MOBILE() {
    return false;
}

void SHOW_VIRTUAL_KEYBOARD() {
    DEBUGINFO("show_virtual_keyboard");
    if (Io_show_virtual_keyboard) Io_show_virtual_keyboard();
}

void HIDE_VIRTUAL_KEYBOARD() {
    DEBUGINFO("hide_virtual_keyboard");
    if (Io_hide_virtual_keyboard) Io_hide_virtual_keyboard();
}

void SHOW_VIRTUAL_GAMEPAD() {
    if (Io_show_virtual_gamepad) Io_show_virtual_gamepad();
}

void HIDE_VIRTUAL_GAMEPAD() {
    if (Io_hide_virtual_gamepad) Io_hide_virtual_gamepad();
}

void REMAP_ANDROID_GAMEPAD(int32_t player, const GAMEPADMAP& gp) {
    if (Io_remap_android_gamepad) Io_remap_android_gamepad(player, &gp);
}

void REMAP_TOUCHSCREEN_BUTTON(int32_t button_id, int32_t ohr_scancode) {
    if (Io_remap_touchscreen_button) Io_remap_touchscreen_button(button_id, ohr_scancode);
}

int32_t GET_SAFE_ZONE_MARGIN() {
    if (!Gfx_get_safe_zone_margin) return 0;
    // In single precision, as the backend answers: 0.045 is 4.5 percent there
    // (and rounds to 4), but a little more in double precision.
    const float percent = std::nearbyintf(Gfx_get_safe_zone_margin() * 100.0f);
    // The negated test also turns a NaN from the backend into 0 instead of letting it reach the
    // integer cast.
    if (!(percent > 0.0f)) return 0;
    return percent > 10.0f ? 10 : (int32_t)percent;
}

void SET_SAFE_ZONE_MARGIN(int32_t margin) {
    // A margin of 12 is held to 10 and then handed over as 0.1.
    margin = margin < 0 ? 0 : (margin > 10 ? 10 : margin);
    if (Gfx_set_safe_zone_margin) Gfx_set_safe_zone_margin((float)margin / 100.0f);
}

bool SUPPORTS_SAFE_ZONE_MARGIN() {
    return Gfx_supports_safe_zone_margin && Gfx_supports_safe_zone_margin();
}

void EMAIL_FILES(const std::string& address, const std::string& subject,
                 const std::string& message, const std::string& file1, const std::string& file2,
                 const std::string& file3) {
    DEBUGINFO("Emailing " + file1 + " " + file2 + " " + file3 + " to " + address);
    DEBUGINFO(" subject: '" + subject + "' body: '" + message + "'");
    DEBUG("email_files only supported on Android");
}
