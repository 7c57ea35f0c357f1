/*
 * Draws the overlays on a video page and measures the frame rates they show. install_overlay_hooks
 * hangs the functions into allmodex_hooks; the drawing hooks get a Frame, which is turned back
 * into a page number because the text calls need one. Mouse, keys and replay position are asked
 * for through overlay_hooks at each draw, and a null hook leaves its item out. UPDATE_FPS_COUNTER
 * sets the rates once per window, and the drawing code shows the latest ones.
 */
#include "graphics/overlays.h"

#include <cmath>
#include <cstdio>

#include "foundation/encoding.h"
#include "foundation/util.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/screenshot.h"
#include "graphics/text.h"

int32_t FPS_DRAW_FRAMES = 0;
int32_t FPS_REAL_FRAMES = 0;
double FPS_TIME_START = 0;
// Both rates stay 0 until the first window closes, then hold their value until the next one does.
double DRAW_FPS = 0;
double REAL_FPS = 0;
OverlayHooks overlay_hooks;

namespace {

// Relative-position codes: an item's right (or bottom) edge on the page's.
constexpr int32_t POS_RIGHT = 80800000;
// A small offset shifts the item by pixels: POS_BOTTOM - 7 puts its bottom edge 7 above the
// page's.
constexpr int32_t POS_BOTTOM = 80800000;

// UI colour slots.
constexpr int32_t UI_BACKGROUND = 0;
constexpr int32_t UI_SELECTED = 3;  // 4 is its flashing partner
constexpr int32_t UI_TEXT = 13;

double now() { return allmodex_clock.now(); }

int32_t uicolor(int32_t slot) { return primitive_hooks.uicolor ? primitive_hooks.uicolor(slot) : 0; }

// Null for a page out of range, including the -1 of page_of, so the drawing functions do nothing
// for an unknown Frame.
Frame* page_frame(int32_t page) {
    return page >= 0 && (size_t)page < VPAGES.size() ? VPAGES[page] : nullptr;
}

std::string one_decimal(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", v);
    return buf;
}

// A multiplier as few digits as it needs: "1", "6", "1.5".
std::string short_number(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

// The held keys' names, the modifier keys first; the merged codes are left
// out (the side's own key is named).
std::string held_keys_text() {
    int32_t keys[128] = {};
    // Called without a null check: the caller must have tested overlay_hooks.keys.
    overlay_hooks.keys(keys);
    auto is_in = [](int32_t k, std::initializer_list<int32_t> set) {
        for (int32_t s : set)
            if (s == k) return true;
        return false;
    };
    std::string mods, others;
    for (int32_t k = 1; k < 128; k++) {
        // Only bit 0 counts as held.
        if (!(keys[k] & 1)) continue;
        if (is_in(k, {97, 119, 56, 29, 120})) continue;  // Shift, Alt, UnfilteredAlt, Ctrl, Enter
        // Each list comes out in scancode order, and the modifiers are joined in front at the end.
        std::string& list = is_in(k, {42, 54, 98, 99, 100, 101}) ? mods : others;
        if (!list.empty()) list += ' ';
        list += SCANCODENAME(k);
    }
    if (mods.empty()) return others;
    return others.empty() ? mods : mods + " " + others;
}

std::string replay_notice(const ReplayPosition& r) {
    // The tick count is padded to 9 characters, so the text after "7/120" stands where it does
    // after "1200/3000".
    std::string msg = "Pos: " + MS_TO_STRING(r.play_position_ms) + "/" + MS_TO_STRING(r.length_ms) +
                      "  " +
                      RPAD(std::to_string(r.tick) + "/" + std::to_string(r.length_ticks), " ", 9);
    // repeats_done counts finished rounds: 0 of 3 reads "#1/3".
    if (r.repeat_count > 1)
        msg += '#' + std::to_string(r.repeats_done + 1) + '/' + std::to_string(r.repeat_count);
    return msg + "\nSpeed: " + RPAD(short_number(FPS_MULTIPLIER) + "x", " ", 5) + "FPS:" +
           one_decimal(DRAW_FPS) + " [F1 for help]";
}

}  // namespace

// ---- The frame-rate counter ----------------------------------------------------------------

void UPDATE_FPS_COUNTER(bool skipped) {
    // Skipped frames count here but not in FPS_REAL_FRAMES, so the presented rate cannot exceed
    // the draw rate.
    FPS_DRAW_FRAMES++;
    if (!skipped) FPS_REAL_FRAMES++;
    const double t = now();
    const double elapsed = t - FPS_TIME_START;
    // The window closes at the first frame past one second, hence the division by the real elapsed
    // time: 61 frames in 1.02 seconds give 59.8.
    if (elapsed > 1.0) {
        DRAW_FPS = FPS_DRAW_FRAMES / elapsed;
        REAL_FPS = FPS_REAL_FRAMES / elapsed;
        FPS_TIME_START = t;
        FPS_DRAW_FRAMES = FPS_REAL_FRAMES = 0;
    }
}

// Leaves DRAW_FPS and REAL_FPS at their last values.
void RESET_FPS_COUNTER() {
    FPS_TIME_START = now();
    FPS_DRAW_FRAMES = FPS_REAL_FRAMES = 0;
}

// ---- Notices -----------------------------------------------------------------------------------

void SHOW_REPLAY_OVERLAY() { OVERLAY_REPLAY_DISPLAY = true; }

void HIDE_OVERLAYS() {
    OVERLAY_MESSAGE.clear();
    OVERLAY_REPLAY_DISPLAY = false;
}

std::string MS_TO_STRING(int32_t ms) {
    // 3725400 ms become 3725 seconds, shown as "1:02:05". Halves go to the even second under the
    // default rounding mode: 500 ms show as 0, 1500 ms as 2.
    const int64_t sec = (int64_t)std::nearbyint(ms / 1000.0);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%lld:%02lld:%02lld", (long long)(sec / 3600),
                  (long long)(sec / 60 % 60), (long long)(sec % 60));
    return buf;
}

// ---- Drawing ------------------------------------------------------------------------------------

bool DRAW_ALLMODEX_RECORDABLE_OVERLAYS(int32_t page) {
    Frame* fr = page_frame(page);
    if (!fr) return false;
    bool drew = false;
    if (GIF_SHOW_MOUSE && overlay_hooks.mouse) {
        int32_t x = 0, y = 0, buttons = 0;
        overlay_hooks.mouse(x, y, buttons);
        // GLOBAL_TOG switches between the selected colour and its flashing partner.
        const int32_t col = uicolor(UI_SELECTED + GLOBAL_TOG);
        // A cross of 9 by 9 pixels centred on the pointer. A held left button fills 3 by 3 pixels
        // in its upper left corner, a right one the same in the upper right.
        RECTANGLE(fr, x - 4, y, 9, 1, col);
        RECTANGLE(fr, x, y - 4, 1, 9, col);
        if (buttons & 1) RECTANGLE(fr, x - 3, y - 3, 3, 3, col);
        if (buttons & 2) RECTANGLE(fr, x + 1, y - 3, 3, 3, col);
        drew = true;
    }
    // Keys appear only while a recording is active; the mouse cross does not depend on that.
    if (GIF_SHOW_KEYS && RECORDVID && RECORDVID->ACTIVE() && overlay_hooks.keys) {
        const std::string text = held_keys_text();
        if (!text.empty()) {
            // One spare pixel on either side of the text, which is why it is printed at POS_RIGHT
            // - 1. The box must be drawn first or it would cover the text.
            const int32_t w = TEXTWIDTH(text, 1, false, false) + 2;
            RECTANGLE(fr, fr->w - w, 0, w, 10, uicolor(UI_BACKGROUND));
            EDGEPRINT(text, POS_RIGHT - 1, 0, uicolor(UI_TEXT), page);
            drew = true;
        }
    }
    return drew;
}

bool DRAW_ALLMODEX_OVERLAYS(int32_t page) {
    if (!OVERLAYS_ENABLED || !page_frame(page)) return false;
    bool drew = false;
    if (OVERLAY_SHOWFPS != 0) {
        // 2 shows the rate of frames handled; any other nonzero value shows the rate of frames
        // presented.
        const std::string text = OVERLAY_SHOWFPS == 2 ? "Draw:" + one_decimal(DRAW_FPS) + " FPS"
                                                      : "Display:" + one_decimal(REAL_FPS) + " FPS";
        // Moves to the top while the replay notice takes the bottom of the page.
        EDGEPRINT(text, POS_RIGHT - 14, OVERLAY_REPLAY_DISPLAY ? 0 : POS_BOTTOM, uicolor(UI_TEXT),
                  page);
        drew = true;
    }
    // The replay text replaces any notice that was waiting in OVERLAY_MESSAGE.
    if (OVERLAY_REPLAY_DISPLAY) {
        // Rebuilt every frame; gone as soon as the display is turned off.
        OVERLAY_HIDE_TIME = 0;
        ReplayPosition replay;
        if (overlay_hooks.replay && overlay_hooks.replay(replay))
            OVERLAY_MESSAGE = replay_notice(replay);
    } else if (now() > OVERLAY_HIDE_TIME) {
        OVERLAY_MESSAGE.clear();
    }
    // Without a text box hook the message is kept but not drawn, and does not count as drawn.
    if (!OVERLAY_MESSAGE.empty() && overlay_hooks.basic_textbox) {
        // The box reaches 5 pixels below its text: its bottom 2 above the page's.
        overlay_hooks.basic_textbox(OVERLAY_MESSAGE, uicolor(UI_TEXT), page, POS_BOTTOM - 7, true);
        drew = true;
    }
    return drew;
}

// ---- Installation --------------------------------------------------------------------------------

namespace {

int32_t page_of(Frame* fr) {
    for (size_t i = 0; i < VPAGES.size(); i++)
        if (VPAGES[i] == fr) return (int32_t)i;
    return -1;
}

}  // namespace

void install_overlay_hooks() {
    allmodex_hooks.draw_recordable_overlays = [](Frame* fr) {
        DRAW_ALLMODEX_RECORDABLE_OVERLAYS(page_of(fr));
    };
    allmodex_hooks.draw_overlays = [](Frame* fr) { DRAW_ALLMODEX_OVERLAYS(page_of(fr)); };
    allmodex_hooks.snapshot_check = [](int32_t) { SNAPSHOT_CHECK(); };
    // The hook reports frames presented, the counter takes frames skipped, hence the negation.
    allmodex_hooks.fps_count = [](bool presented) { UPDATE_FPS_COUNTER(!presented); };
    allmodex_hooks.fps_reset = RESET_FPS_COUNTER;
}
