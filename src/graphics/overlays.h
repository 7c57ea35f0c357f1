// The engine's overlays over every presented frame, which are not part of the
// game's screen: the mouse cursor and the held keys (for recordings that show
// input), the frame-rate display, a short notice and the position of an
// input replay. SETVISPAGE draws them on its copy of the page: the
// recordable ones before the screenshot key and the video recorder see it,
// the others after (or before too, with "recordoverlays"). Also the
// frame-rate counter SETVISPAGE and the palette sends feed. The overlay state
// (OVERLAY_MESSAGE, OVERLAY_SHOWFPS, ...) is graphics/allmodex.h's. Main
// thread only.
#pragma once

#include <cstdint>
#include <string>

// ---- The frame-rate counter ----------------------------------------------------------------
// Frames handled and frames presented since FPS_TIME_START, and the rates of
// the last window of a little over a second.
extern int32_t FPS_DRAW_FRAMES;
extern int32_t FPS_REAL_FRAMES;
extern double FPS_TIME_START;
extern double DRAW_FPS;
extern double REAL_FPS;

// One frame handled: skipped is YES when it was dropped to keep under the
// display rate limit. Once more than a second has passed the rates are taken
// and the window starts again.
void UPDATE_FPS_COUNTER(bool skipped);
// A new measuring window from now (graphics start-up).
void RESET_FPS_COUNTER();

// ---- Notices -----------------------------------------------------------------------------------
void SHOW_REPLAY_OVERLAY();
// Empties the notice and ends the replay display.
void HIDE_OVERLAYS();
// Milliseconds rounded to whole seconds as "h:MM:SS".
std::string MS_TO_STRING(int32_t ms);

// ---- Drawing ------------------------------------------------------------------------------------
// Each answers whether it drew anything on video page `page`.
bool DRAW_ALLMODEX_RECORDABLE_OVERLAYS(int32_t page);
// Nothing at all while OVERLAYS_ENABLED is NO ("hideoverlays").
bool DRAW_ALLMODEX_OVERLAYS(int32_t page);

// Points the graphics core's overlay, screenshot-key and frame-rate hooks
// (allmodex_hooks) at this module and the screenshot module.
void install_overlay_hooks();

// ---- Seams to the layers above ---------------------------------------------------------------------
// What an input replay shows of itself.
struct ReplayPosition {
    int32_t tick = 0, length_ticks = 0;
    int32_t play_position_ms = 0, length_ms = 0;
    int32_t repeat_count = 0, repeats_done = 0;
};

// Null members: no mouse, no keys held, no replay, no text box.
struct OverlayHooks {
    // The mouse position on the page and its buttons (1 left, 2 right).
    void (*mouse)(int32_t& x, int32_t& y, int32_t& buttons) = nullptr;
    // The key bits of scancodes 0..127: of the replay while one runs, else
    // of the real keyboard.
    void (*keys)(int32_t* keybits) = nullptr;
    // The replay running now; false when none is.
    bool (*replay)(ReplayPosition& pos) = nullptr;
    // The menus' BASIC_TEXTBOX: msg in colour col (-1 the text colour) on
    // page, at ypos (a relative-position code), the default width, shrunk
    // to the text when shrink.
    void (*basic_textbox)(const std::string& msg, int32_t col, int32_t page, int32_t ypos,
                          bool shrink) = nullptr;
};
extern OverlayHooks overlay_hooks;
