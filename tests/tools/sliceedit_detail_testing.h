// Shared by the property screen's tests: the screen run on one slice with
// its cursor on a named row and a per-tick schedule, over recording fakes of
// the colour grid, the sprite and box-border browsers and the multi-line
// editor (each answering from the fixture's fields).
#pragma once

#include <string>
#include <vector>

#include "sliceedit_testing.h"
#include "support/input_script.h"
#include "tools/sliceedit_detail.h"

namespace tooltest {

using qeltest::TickInput;

// A tick on which sc is newly pressed.
inline TickInput key(int sc) {
    TickInput t;
    t.press = {sc};
    return t;
}

class PropertyScreenTest : public SliceEditorTest {
  protected:
    void SetUp() override {
        SliceEditorTest::SetUp();
        REMEMBER_PT = 0;
        ses.SLICELOOKUP = {"", ""};
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 0);
        color_answer = 91;
        sprite_answer = 1;
        screens_asked.clear();
        slice_detail_screens.color_browser = [](int32_t start) {
            screens_asked.push_back("colours at " + std::to_string(start));
            return color_answer;
        };
        slice_detail_screens.sprite_browser = [](int32_t start, int32_t sprtype) {
            screens_asked.push_back("sprites of type " + std::to_string(sprtype) + " at " + std::to_string(start));
            return sprite_answer;
        };
        slice_detail_screens.box_border_browser = [](int32_t start) {
            screens_asked.push_back("borders at " + std::to_string(start));
            return start + 2;
        };
        slice_detail_screens.multiline_editor = [](const std::string& text, const std::string& helpkey,
                                                   bool prompt) {
            screens_asked.push_back("text '" + text + "' help " + helpkey + (prompt ? " prompt" : ""));
            if (on_text) on_text();
            return text;
        };
        on_text = nullptr;
    }
    void TearDown() override {
        slice_detail_screens = saved_screens_;
        REMEMBER_PT = 0;
        SliceEditorTest::TearDown();
    }

    // The row whose caption begins with prefix, as the screen lists sl's rows now (-1 none).
    int32_t row_of(Slice* sl, const std::string& prefix) {
        MENUSTATE st;
        StrArray menu(0, 0);
        std::vector<EDITRULE> rules(1);
        SLICE_EDIT_DETAIL_REFRESH(ses, st, menu, MENUOPTIONS(), sl, rules);
        for (int32_t i = 0; i <= menu.ubound(); i++)
            if (menu[i].rfind(prefix, 0) == 0) return i;
        return -1;
    }
    // The screen on sl with the cursor on the row that begins with prefix:
    // the ticks, then the cancel key.
    void edit(Slice* root, Slice* sl, const std::string& prefix, const std::vector<TickInput>& ticks) {
        const int32_t at = row_of(sl, prefix);
        ASSERT_GE(at, 0) << prefix;
        REMEMBER_PT = at;
        run(root, sl, ticks);
    }
    void run(Slice* root, Slice* sl, const std::vector<TickInput>& ticks, bool leave = true) {
        ses.DRAW_ROOT = root;
        m.quiet();  // the first reading of the keys
        for (const TickInput& t : ticks) m.input.schedule.push_back(t);
        if (leave) m.tick({scEsc});
        m.input.overruns = 0;
        SLICE_EDIT_DETAIL(ses, root, sl);
        EXPECT_EQ(m.overruns(), 0) << "the screen was still open";
        m.input.schedule.clear();
    }
    Slice* screen_root() {
        Slice* root = keep(NewSliceOfType(slContainer, nullptr, 0));
        root->Width = 320;
        root->Height = 200;
        return root;
    }

    SLICEEDITSTATE ses;
    static inline std::vector<std::string> screens_asked;
    static inline int32_t color_answer = 0, sprite_answer = 0;
    static inline void (*on_text)() = nullptr;

  private:
    SliceDetailScreens saved_screens_ = slice_detail_screens;
};

}  // namespace tooltest
