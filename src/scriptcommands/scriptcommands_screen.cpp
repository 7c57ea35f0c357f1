// The camera, screen and palette commands.
#include "scriptcommands/scriptcommands_screen.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "foundation/common.h"
#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "foundation/paths.h"
#include "game/game_slices.h"
#include "game/game_udts.h"
#include "game/walkabouts.h"
#include "game/yetmore2.h"
#include "gamedata/fades.h"
#include "gamedata/general.h"
#include "gamedata/genwords.h"
#include "gamedata/masterpal.h"
#include "gamedata/scripterr.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/colormatch.h"
#include "graphics/screenshot.h"
#include "script/oldzvinterpreter.h"
#include "script/scripterrors.h"
#include "scriptcommands/scriptcommands.h"
#include "scriptcommands/scriptcommands_npcrefs.h"
#include "scriptcommands/scriptcommands_palette.h"
#include "scriptcommands/scriptcommands_validators.h"

namespace {

// Steers the camera, backdrop, fades, resolution and palette from the script arguments in RETVALS.
// The follow, pan and focus commands do not move the view themselves: they store a mode from this
// enum in GEN together with genCameraArg words, whose meaning depends on that mode. Only putcamera
// writes MAPX and MAPY at once. Palette commands edit MASTER in memory, and updatepalette hands it
// to SETPAL. Script values can be any 32-bit number, so sums that could overflow are made in a
// wider type and bounded before they are stored.
enum CameraMode : int32_t { CAMERA_STOPPED = -1, CAMERA_HERO = 0, CAMERA_NPC = 1, CAMERA_PAN = 2, CAMERA_FOCUS = 3 };
constexpr int32_t TILE = 20;
constexpr XYPAIR MIN_RESOLUTION{10, 10}, MAX_RESOLUTION{1280, 960};

// A value computed wider than a script's 32 bits, stored clamped.
int32_t clamp32(double v) {
    // The bounding must come before the cast, because converting a double outside the range of
    // int32_t is undefined.
    return static_cast<int32_t>(BOUND(v, static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}
int32_t clamp32(int64_t v) {
    return static_cast<int32_t>(BOUND(v, int64_t{INT32_MIN}, int64_t{INT32_MAX}));
}
int32_t round32(double v) {
    // In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
    return clamp32(std::nearbyint(v));
}

// A 0-63 script component as a palette byte: 0 stays 0, v becomes 4v + 3.
uint8_t component_byte(int32_t v) {
    // Without the separate case for 0, black would turn into 3. A value of 1 gives 7 and 63 gives
    // 255; negative values end at 0 and those above 63 at 255.
    return v == 0 ? 0 : static_cast<uint8_t>(BOUND(4 * static_cast<int64_t>(v) + 3, int64_t{0}, int64_t{255}));
}

uint8_t* component(RGBcolor& c, int32_t which) {
    // A number other than 0, 1 or 2 gives null, which readcolor and writecolor take as nothing to
    // do.
    switch (which) {
        case 0: return &c.r;
        case 1: return &c.g;
        case 2: return &c.b;
        default: return nullptr;
    }
}

bool palette_index(int32_t i) {
    return i >= 0 && i <= 255;
}

// ---- Camera ----

void cmd_camerafollowshero(int32_t) {
    GEN[genCameraMode] = CAMERA_HERO;
    GEN[genCameraArg1] = BOUND(RETVALS[0], 0, 3);
}

void cmd_camerafollowsnpc(int32_t) {
    const int32_t npc = GETNPCREF(RETVALS[0], 0);
    if (npc < 0) return;
    GEN[genCameraMode] = CAMERA_NPC;
    // Stores the slot, not the reference: handle -3 becomes 2. A definition number is resolved
    // once, here, so the camera keeps to that slot even if another copy later comes first.
    GEN[genCameraArg1] = npc;
}

void cmd_pancamera(int32_t) {
    GEN[genCameraMode] = CAMERA_PAN;
    GEN[genCameraArg1] = BOUND(RETVALS[0], 0, 3);
    // Kept at 1 or more and set before the next line, which divides by it.
    GEN[genCameraArg3] = LARGE(RETVALS[2], 1);
    // The distance in pixels shared over the count in genCameraArg3: 5 tiles over 20 is 100 / 20 =
    // 5, and 1 tile over 8 is 2.5, rounded to 2. A negative distance counts as 0.
    GEN[genCameraArg2] = round32(LARGE(RETVALS[1], 0) * static_cast<double>(TILE) / GEN[genCameraArg3]);
}

// Aims the focus at camera position target (x, y) at speed pixels a tick.
void focus_on(double x, double y, int32_t speed) {
    GEN[genCameraMode] = CAMERA_FOCUS;
    GEN[genCameraArg1] = round32(x);
    GEN[genCameraArg2] = round32(y);
    // Made positive in 64 bits, since the absolute value of INT32_MIN does not fit in 32; the
    // clamp then gives 2147483647.
    GEN[genCameraArg3] = GEN[genCameraArg4] = clamp32(std::abs(static_cast<int64_t>(speed)));
    // Applied to the stored target, so that the camera is not sent to a place beyond its limits.
    LIMITCAMERA(GEN[genCameraArg1], GEN[genCameraArg2]);
}

void cmd_focuscamera(int32_t) {
    const XYPAIR res = GET_RESOLUTION();
    // The target is the view's top left corner, so half of what the screen has beyond one tile is
    // taken off to centre the tile. Tile 10 on a screen 320 wide gives 200 - 150 = 50. Dividing by
    // 2.0 keeps the half pixel of an odd size until round32.
    focus_on(RETVALS[0] * static_cast<double>(TILE) - (res.W - TILE) / 2.0,
             RETVALS[1] * static_cast<double>(TILE) - (res.H - TILE) / 2.0, RETVALS[2]);
}

void cmd_focuscameraonpixel(int32_t) {
    const XYPAIR res = GET_RESOLUTION();
    // Centres a single pixel, so the full half screen is taken off: pixel 200 on a screen 320 wide
    // gives 40.
    focus_on(RETVALS[0] - res.W / 2.0, RETVALS[1] - res.H / 2.0, RETVALS[2]);
}

void cmd_putcamera(int32_t) {
    // Ends any follow, pan or focus in progress, which would otherwise go on moving the view away
    // from the position set here.
    GEN[genCameraMode] = CAMERA_STOPPED;
    MAPX = RETVALS[0];
    MAPY = RETVALS[1];
    LIMITCAMERA(MAPX, MAPY);
}

void cmd_camerapixelx(int32_t) {
    SCRIPTRET = MAPX;
}

void cmd_camerapixely(int32_t) {
    SCRIPTRET = MAPY;
}

// ---- Screen ----

void cmd_showbackdrop(int32_t) {
    // The word holds the backdrop number plus 1, and 0 stands for none, which is why showmap
    // stores 0. An argument of -1 or lower therefore shows the map. The sum is made in 64 bits so
    // that 2147483647 does not overflow.
    GEN[genScriptBackdrop] = clamp32(BOUND(RETVALS[0] + int64_t{1}, int64_t{0}, int64_t{GEN[genNumBackdrops]}));
}

void cmd_showmap(int32_t) {
    GEN[genScriptBackdrop] = 0;
}

void cmd_fadescreenout(int32_t) {
    stop_fibre_timing();
    FADEOUT(component_byte(RETVALS[0]), component_byte(RETVALS[1]), component_byte(RETVALS[2]));
    start_fibre_timing();
    // Drops a waiting fade-in that scripts may override, so that it does not undo the fade-out
    // just made.
    if (GAM.NEED_FADE_IN != NO && GAM.FADE_IN_SCRIPT_OVERRIDABLE != NO) GAM.NEED_FADE_IN = NO;
}

void cmd_fadescreenin(int32_t) {
    stop_fibre_timing();
    FADEIN();
    start_fibre_timing();
    // The fade-in that was waiting has now been done by the script, so it is cancelled; one whose
    // delay is still running is kept.
    if (GAM.NEED_FADE_IN != NO && GAM.FADE_IN_DELAY <= 0) GAM.NEED_FADE_IN = NO;
}

void cmd_setscreenresolution(int32_t) {
    const int32_t w = RETVALS[0], h = RETVALS[1];
    // Both ends are allowed: 10 by 10 and 1280 by 960 pass. Anything outside is reported and
    // leaves the stored resolution as it was.
    if (w < MIN_RESOLUTION.W || w > MAX_RESOLUTION.W || h < MIN_RESOLUTION.H || h > MAX_RESOLUTION.H) {
        SCRIPTERR(INTERPRETER_CONTEXT_NAME() + "invalid resolution " + std::to_string(w) + "," + std::to_string(h) +
                      " should be in the range of " + std::to_string(MIN_RESOLUTION.W) + "," +
                      std::to_string(MIN_RESOLUTION.H) + " to " + std::to_string(MAX_RESOLUTION.W) + "," +
                      std::to_string(MAX_RESOLUTION.H),
                  4);
        return;
    }
    GEN[genResolutionX] = w;
    GEN[genResolutionY] = h;
    APPLY_GAME_WINDOW_SETTINGS();
}

void cmd_takescreenshot(int32_t) {
    const std::string file = SCREENSHOT("");
    // A screenshot that could not be written is reported where it failed.
    if (!file.empty()) SHOW_OVERLAY_MESSAGE("Saved screenshot " + TRIMPATH(file), 1.5);
}

void cmd_wallcollision(int32_t cmdid) {
    // Applied to all six arguments before use, so the distance at the end is measured from the
    // same start the sweep was given.
    const auto held = held_for_wall_sweep;
    const XYPAIR start{held(RETVALS[0]), held(RETVALS[1])}, size{held(RETVALS[2]), held(RETVALS[3])},
        go{held(RETVALS[4]), held(RETVALS[5])};
    if (size.W < 0 || size.H < 0) {
        SCRIPTERR(CURRENT_COMMAND_NAME() + ": negative width or height not allowed", 5);
        return;
    }
    // A separate copy that the sweep moves, while start is kept to work out the distance.
    XYPAIR pos = start;
    SLIDING_WALLMAP_COLLISION(start, pos, size, go, false, true, BOUND(GET_OPTIONAL_ARG(6, 100), 0, 100));
    // Two commands share this body: 623 answers with the horizontal distance moved and 624 with
    // the vertical one. A start at x 40 and an end at 52 give 12.
    SCRIPTRET = cmdid == 623 ? clamp32(int64_t{pos.X} - start.X) : clamp32(int64_t{pos.Y} - start.Y);
}

// ---- Palette ----

void reload_palette(int32_t palnum) {
    LOADPALETTE(MASTER, palnum);
    // Loaded under the same number as the palette, so that the interface colours belong to it.
    LOADUICOLORS(UILOOK, BOXLOOK, palnum);
}

void cmd_resetpalette(int32_t) {
    reload_palette(GAM.CURRENT_MASTER_PALETTE);
}

void cmd_loadpalette(int32_t) {
    if (RETVALS[0] >= 0 && RETVALS[0] <= GEN[genLastMasterPal]) reload_palette(RETVALS[0]);
}

void cmd_tweakpalette(int32_t) {
    const int32_t first = GET_OPTIONAL_ARG(3, 0), last = GET_OPTIONAL_ARG(4, 255);
    // Checked here because TWEAKPALETTE leaves the indexes to its caller. When left out, they
    // default to the whole palette.
    if (!BOUND_ARG(first, 0, 255, "start pal index", nullptr, 4) ||
        !BOUND_ARG(last, 0, 255, "end pal index", nullptr, 4))
        return;
    TWEAKPALETTE(RETVALS[0], RETVALS[1], RETVALS[2], first, last);
}

void cmd_greyscalepalette(int32_t) {
    GREYSCALEPAL();
}

void cmd_readcolor(int32_t) {
    if (!palette_index(RETVALS[0])) return;
    // Brings the byte back to the script's smaller scale: 7 is 1.75 and reads as 2, and 10 is 2.5
    // and also reads as 2.
    if (const uint8_t* c = component(MASTER[RETVALS[0]], RETVALS[1]))
        SCRIPTRET = static_cast<int32_t>(std::nearbyint(*c / 4.0));
}

void cmd_writecolor(int32_t) {
    if (!palette_index(RETVALS[0])) return;
    // The value is bounded to 0..63 before scaling, so 100 is written as 255 and -1 as 0.
    if (uint8_t* c = component(MASTER[RETVALS[0]], RETVALS[1])) *c = component_byte(BOUND(RETVALS[2], 0, 63));
}

void cmd_updatepalette(int32_t) {
    SETPAL(MASTER);
}

void cmd_getcolor(int32_t) {
    if (palette_index(RETVALS[0])) SCRIPTRET = static_cast<int32_t>(MASTER[RETVALS[0]].col);
}

void cmd_setcolor(int32_t) {
    // The top byte is forced to 255, so whatever the script passes there has no effect.
    if (palette_index(RETVALS[0])) MASTER[RETVALS[0]].col = static_cast<uint32_t>(RETVALS[1]) | 0xFF000000u;
}

void cmd_rgb(int32_t) {
    const uint32_t r = BOUND(RETVALS[0], 0, 255), g = BOUND(RETVALS[1], 0, 255), b = BOUND(RETVALS[2], 0, 255);
    // The top byte is always 255, so the script sees a negative number: black is -16777216.
    SCRIPTRET = static_cast<int32_t>(0xFF000000u | r << 16 | g << 8 | b);
}

void cmd_extractcolor(int32_t) {
    // Taken as unsigned so that the shifts work on plain bits, although the packed colour is
    // usually negative. A component other than 0, 1 or 2 leaves SCRIPTRET unchanged.
    const auto c = static_cast<uint32_t>(RETVALS[0]);
    switch (RETVALS[1]) {
        case 0: SCRIPTRET = (c >> 16) & 255; break;
        case 1: SCRIPTRET = (c >> 8) & 255; break;
        case 2: SCRIPTRET = c & 255; break;
        default: break;
    }
}

void cmd_nearestcolor(int32_t) {
    // The mask keeps the answer within the 256 palette entries.
    SCRIPTRET = NEARCOLOR(MASTER, RETVALS[0], RETVALS[1], RETVALS[2], RETVALS[3], -1, -1) & 255;
}

constexpr ScriptCommandEntry SCREEN_COMMANDS[] = {
    {32, cmd_showbackdrop},        {33, cmd_showmap},
    {38, cmd_camerafollowshero},   {39, cmd_camerafollowsnpc},
    {40, cmd_pancamera},           {41, cmd_focuscamera},
    {75, cmd_fadescreenout},       {76, cmd_fadescreenin},
    {103, cmd_resetpalette},       {104, cmd_tweakpalette},
    {105, cmd_readcolor},          {106, cmd_writecolor},
    {107, cmd_updatepalette},      {109, cmd_greyscalepalette},
    {137, cmd_putcamera},          {142, cmd_camerapixelx},
    {143, cmd_camerapixely},       {263, cmd_getcolor},
    {264, cmd_setcolor},           {265, cmd_rgb},
    {266, cmd_extractcolor},       {268, cmd_loadpalette},
    {603, cmd_focuscameraonpixel}, {623, cmd_wallcollision},
    {624, cmd_wallcollision},      {645, cmd_setscreenresolution},
    {660, cmd_takescreenshot},     {682, cmd_nearestcolor},
};

}  // namespace

void register_screen_commands() {
    REGISTER_SCRIPT_COMMANDS("screen", SCREEN_COMMANDS);
}
