// Shared by the tests of the slice types and of slice files: the slice
// fixture with the types' entries filled, the built-in 8-pixel font, known
// UI colours and box styles (put back afterwards), and pages composed from
// the graphics primitives to compare drawings with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gamedata/gamedata_testing.h"
#include "gamedata/gfxdata_testing.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "slices/slices_reload.h"
#include "slices/slices_testing.h"
#include "slices/slicetypes.h"

namespace slicetest {

// UI colour n is 100 + n; box style s has background 200 + s, edge 220 + s
// and no border sprite.
inline void known_ui_colours() {
    for (size_t i = 0; i < UILOOK.size(); i++) UILOOK[i] = static_cast<int32_t>(100 + i);
    for (size_t s = 0; s < BOXLOOK.size(); s++) {
        BOXLOOK[s].BGCOL = static_cast<int32_t>(200 + s);
        BOXLOOK[s].EDGECOL = static_cast<int32_t>(220 + s);
        BOXLOOK[s].BORDER = 0;
    }
}

class TypedSliceTest : public SliceTest {
  protected:
    void SetUp() override {
        SliceTest::SetUp();
        colours_ = std::make_unique<qeltest::ColourState>();
        font_ = std::make_unique<qeltest::DefaultFont>();
        SLICE_TYPES_INIT();
        known_ui_colours();
    }
    void TearDown() override {
        for (int p : pages_) FREEPAGE(p);
        pages_.clear();
        SliceTest::TearDown();
        font_.reset();
        colours_.reset();
    }

    // A page of the test's size filled with colour c, to compose the
    // expected drawing on; freed by the fixture.
    int expected_page(int32_t c = 0) {
        const int p = ALLOCATEPAGE(320, 200, 8);
        FRAME_CLEAR(VPAGES[p], c);
        pages_.push_back(p);
        return p;
    }
    // The pixels of the test's page and of page p that differ, as "x,y"
    // (at most 10 of them), for a readable failure.
    std::vector<std::string> differences(int p) const {
        std::vector<std::string> out;
        const Frame* a = page_frame();
        const Frame* b = VPAGES[p];
        for (int y = 0; y < a->h && out.size() < 10; y++)
            for (int x = 0; x < a->w && out.size() < 10; x++)
                if (a->image[y * a->pitch + x] != b->image[y * b->pitch + x])
                    out.push_back(std::to_string(x) + "," + std::to_string(y) + ": " +
                                  std::to_string(a->image[y * a->pitch + x]) + " not " +
                                  std::to_string(b->image[y * b->pitch + x]));
        return out;
    }
    // How many pixels of the test's page are not colour c.
    int count_not(int32_t c) const {
        int n = 0;
        const Frame* a = page_frame();
        for (int y = 0; y < a->h; y++)
            for (int x = 0; x < a->w; x++) n += a->image[y * a->pitch + x] != c;
        return n;
    }
  private:
    std::unique_ptr<qeltest::ColourState> colours_;
    std::unique_ptr<qeltest::DefaultFont> font_;
    std::vector<int> pages_;
};

}  // namespace slicetest
