// Shared by the tests of the container, map and class slices: the slice
// fixture with the types' entries filled (UI colours and box styles put back
// afterwards), and a page painted by hand
// pixel by pixel to compare a drawn page with.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "gamedata/uicolors.h"
#include "graphics/frame.h"
#include "slices/gridslice.h"
#include "slices/layoutslice.h"
#include "slices/mapslice.h"
#include "slices/scrollslices.h"
#include "slices/slicetypes.h"
#include "slices_testing.h"

namespace slicetest {

class ContainerSliceTest : public SliceTest {
  protected:
    void SetUp() override {
        SliceTest::SetUp();
        SLICE_TYPES_INIT();
        saved_ui_ = UILOOK;
        saved_box_ = BOXLOOK;
    }
    void TearDown() override {
        UILOOK = saved_ui_;
        BOXLOOK = saved_box_;
        SliceTest::TearDown();
    }

  private:
    UiColors saved_ui_;
    BoxStyles saved_box_;
};

// A 320 x 200 page of colour indices that a test paints from the Parts'
// coordinates; everything outside the page is cut off.
struct Painting {
    static constexpr int W = 320, H = 200;
    std::vector<uint8_t> px = std::vector<uint8_t>(W * H, 0);

    void put(int64_t x, int64_t y, int c) {
        if (x >= 0 && y >= 0 && x < W && y < H) px[y * W + x] = static_cast<uint8_t>(c);
    }
    void rect(int64_t x, int64_t y, int64_t w, int64_t h, int c) {
        for (int64_t yy = std::max<int64_t>(y, 0); yy < std::min<int64_t>(y + h, H); yy++)
            for (int64_t xx = std::max<int64_t>(x, 0); xx < std::min<int64_t>(x + w, W); xx++)
                put(xx, yy, c);
    }
    void outline(int64_t x, int64_t y, int64_t w, int64_t h, int c) {
        rect(x, y, w, 1, c);
        rect(x, y + h - 1, w, 1, c);
        rect(x, y, 1, h, c);
        rect(x + w - 1, y, 1, h, c);
    }
};

// What a page shows now, as a painting to compare a later page with.
inline Painting snapshot(const Frame* page) {
    Painting shot;
    for (int y = 0; y < Painting::H; y++)
        for (int x = 0; x < Painting::W; x++)
            shot.px[y * Painting::W + x] = page->image[y * page->pitch + x];
    return shot;
}

// The page equals the painting; the first few differing pixels are named.
inline void expect_page(const Frame* page, const Painting& want, const std::string& what) {
    int shown = 0, differing = 0;
    for (int y = 0; y < Painting::H; y++)
        for (int x = 0; x < Painting::W; x++) {
            const int got = page->image[y * page->pitch + x],
                      expected = want.px[y * Painting::W + x];
            if (got == expected) continue;
            differing++;
            if (shown++ < 5)
                ADD_FAILURE() << what << ": pixel (" << x << ", " << y << ") is " << got
                              << ", want " << expected;
        }
    EXPECT_EQ(differing, 0) << what;
}

}  // namespace slicetest
