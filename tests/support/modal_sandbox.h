// The modal screens' set-up for one test: graphics started on the test
// backend (320 x 200, the fake clock), scripted input with its per-tick
// schedule, the default master palette, UI colours and fonts, and every hook
// struct the screens read or fill put back afterwards; the slice types are
// installed. Pages are compared
// pixel for pixel. Header-only, for the test programs of the floors that
// have modal screens (it needs their libraries, not the toolkit's).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backends/input.h"
#include "backends/replay.h"
#include "foundation/errors.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "gamedata/uiseams.h"
#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "slices/slices.h"
#include "support/input_script.h"
#include "support/log_sandbox.h"
#include "support/scoped_hooks.h"
#include "support/test_backend.h"

namespace qeltest {

class ModalSandbox {
  public:
    ModalSandbox() {
        LOAD_DEFAULT_MASTER_PALETTE(MASTER);
        DEFAULTUICOLORS(UILOOK, BOXLOOK);
        SETPAL(MASTER);
        std::vector<int32_t> font(FONT_DATA_WORDS);
        GETDEFAULTFONT(font.data());
        SETFONT(font.data());
        // The screen slice at the test backend's resolution, and the slice types.
        SLICES_INIT();
    }
    ~ModalSandbox() {
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    ModalSandbox(const ModalSandbox&) = delete;
    ModalSandbox& operator=(const ModalSandbox&) = delete;

    TestBackendState& backend() { return gfx.backend(); }

    // ---- The schedule
    TickInput& tick(std::vector<int> press = {}, std::vector<int> hold = {}, std::string text = "") {
        TickInput t;
        t.press = std::move(press);
        t.hold = std::move(hold);
        t.text = std::move(text);
        input.schedule.push_back(t);
        return input.schedule.back();
    }
    void quiet(int n = 1) { input.quiet(n); }
    // The schedule ran out while a screen was still open.
    int overruns() const { return input.overruns; }

    // ---- Pages
    // A copy of a page's pixels.
    static std::vector<uint8_t> pixels(int32_t page) {
        const Frame* f = VPAGES[page];
        std::vector<uint8_t> out;
        for (int y = 0; y < f->h; y++) out.insert(out.end(), f->image + y * f->pitch, f->image + y * f->pitch + f->w);
        return out;
    }
    // The last frame presented, packed.
    std::vector<uint8_t> last_present() {
        return backend().presents.empty() ? std::vector<uint8_t>() : backend().presents.back().pixels8;
    }
    // A screen to tell apart from anything a dialog draws: stripes of two colours.
    static void paint_backdrop(int32_t page) {
        Frame* f = VPAGES[page];
        for (int y = 0; y < f->h; y++)
            for (int x = 0; x < f->w; x++) f->image[y * f->pitch + x] = (x / 7 + y / 5) % 2 ? 251 : 252;
    }
    static size_t pages_in_use() {
        size_t used = 0;
        for (Frame* f : VPAGES) used += f != nullptr;
        return used;
    }

    GraphicsSandbox gfx;
    ScriptedInput input;
    LogSandbox log;  // also puts error_hooks back

  private:
    qeltest::ScopedHooks<UiHooks> saved_ui_{ui_hooks};
    qeltest::ScopedHooks<ReplayHooks> saved_replay_{replay_hooks};
    qeltest::ScopedHooks<InputHooks> saved_input_{input_hooks};
};

// A test of a modal screen over the striped backdrop. SetUp (after a derived
// fixture has installed its hooks) remembers the screen and the pages in use,
// so that the test can check that the screen put everything back.
class ModalScreenTest : public testing::Test {
  protected:
    void SetUp() override {
        vis = GETVISPAGE();
        ModalSandbox::paint_backdrop(vis);
        backdrop = ModalSandbox::pixels(vis);
        pages = ModalSandbox::pages_in_use();
    }
    // The screen is what it was before the dialog, and its pages are freed.
    void expect_screen_restored(const std::string& what) {
        EXPECT_EQ(ModalSandbox::pixels(vis), backdrop) << what;
        EXPECT_EQ(ModalSandbox::pages_in_use(), pages) << what;
    }

    ModalSandbox m;
    int32_t vis = 0;
    std::vector<uint8_t> backdrop;
    size_t pages = 0;
};

}  // namespace qeltest
