// A fixed scene drawn with every sprite path, enlarged with smoothing, and
// checked against the pictures that golden/make_sprite_scene.py draws from
// the drawing and enlarging rules alone (looked at by eye once). The checked-in
// pictures are the maker's; QEL_UPDATE_GOLDEN=1 writes them anew, but only
// when our pictures agree with the maker's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/blit.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "support/child_process.h"
#include "support/fixtures.h"
#include "support/images.h"

namespace {

constexpr int kW = 64, kH = 48;

// A small master palette: 0 dark blue background, then bright colours.
const RGBcolor* scene_master() {
    static RGBcolor pal[256];
    const uint32_t cols[] = {0xFF101830, 0xFFFFFFFF, 0xFFE02020, 0xFF20C040, 0xFF3060F0,
                             0xFFF0D020, 0xFF000000, 0xFFF080C0, 0xFF40E0E0, 0xFF804010};
    for (int i = 0; i < 256; i++) pal[i].col = 0xFF000000u | (uint32_t)(i * 0x010101u);
    for (size_t i = 0; i < sizeof cols / sizeof cols[0]; i++) pal[i].col = cols[i];
    return pal;
}

// A filled disc of colour c with a one-pixel ring of colour edge, on colour 0.
Frame* disc(int size, int c, int edge) {
    Frame* f = FRAME_NEW(size, size, 1, true);
    const double r = size / 2.0 - 0.5;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const double dx = x - r, dy = y - r, d = dx * dx + dy * dy;
            if (d <= r * r)
                f->image[y * size + x] = (uint8_t)(d >= (r - 1.2) * (r - 1.2) ? edge : c);
        }
    return f;
}

// A diamond drawn with colour 0 inside: visible only through its mask.
Frame* masked_diamond(int size) {
    Frame* f = FRAME_NEW(size, size, 1, true, true);
    const int m = size / 2;
    for (int y = 0; y < size; y++)
        for (int x = 0; x < size; x++) {
            const int d = abs(x - m) + abs(y - m);
            if (d <= m) {
                f->image[y * size + x] = (uint8_t)(d < m / 2 ? 0 : 5);
                f->mask[y * size + x] = 1;
            }
        }
    return f;
}

Frame* draw_scene() {
    Frame* page = FRAME_NEW(kW, kH, 1, true);
    // A checked floor (not colour 0) so that opaque and transparent pixels are told apart.
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++) page->image[y * kW + x] = ((x / 8) + (y / 8)) % 2 ? 9 : 4;
    Frame* ball = disc(14, 2, 1);
    Frame* diamond = masked_diamond(15);
    Palette16* green = PALETTE16_NEW_IDENTITY(16);
    green->col[2] = 3;
    green->col[1] = 6;
    Palette16* blue = PALETTE16_NEW_IDENTITY(16);
    blue->col[7] = 4;
    blue->col[1] = 8;
    blue->col[5] = 3;
    FRAME_DRAW(diamond, nullptr, -5, -4, 1, true, page);  // masked, clipped left and top
    FRAME_DRAW(ball, nullptr, 56, 6, 1, true, page);      // transparent, clipped right
    FRAME_DRAW(ball, green, 20, 40, 1, true, page);       // remapped, clipped bottom
    FRAME_DRAW(ball, nullptr, 26, 14, 1, false, page);    // opaque: its corners show colour 0
    Frame* small = disc(6, 7, 1);
    FRAME_DRAW(small, blue, 50, 36, 3, true, page);          // scaled, clipped right and bottom
    FRAME_DRAW(small, nullptr, -4, 26, 2, true, page);       // scaled, clipped left
    FRAME_DRAW(diamond, blue, 40, -6, 1, true, page, true);  // masked and remapped, clipped top
    for (Frame** f : {&ball, &diamond, &small}) FRAME_UNLOAD(f);
    PALETTE16_UNLOAD(&green);
    PALETTE16_UNLOAD(&blue);
    return page;
}

qeltest::RGBAImage enlarge(const Frame* page, int zoom) {
    std::vector<RGBcolor> out((size_t)kW * zoom * kH * zoom);
    smoothzoomblit_8_to_32bit(page->image, out.data(), kW, kH, kW * zoom, zoom, 1, scene_master());
    return qeltest::image_from_argb(reinterpret_cast<const uint32_t*>(out.data()), kW * zoom,
                                    kH * zoom, kW * zoom);
}

TEST(GoldenScene, SpritesEnlargedWithSmoothingMatchTheirMaker) {
    Frame* page = draw_scene();
    qeltest::TempDir dir;
    const std::string golden_dir = std::string(QEL_TEST_SOURCE_DIR) + "/graphics/golden/";
    ASSERT_EQ(qeltest::run_program({"/usr/bin/python3", golden_dir + "make_sprite_scene.py", dir.path().string()},
                                   dir.path().string()),
              0)
        << "the maker needs python3";
    const bool update = getenv("QEL_UPDATE_GOLDEN") != nullptr;
    for (int zoom : {2, 3}) {
        SCOPED_TRACE(zoom);
        const std::string name = "sprite_scene_zoom" + std::to_string(zoom) + ".png";
        const std::string made_file = dir.file(name);
        qeltest::RGBAImage made;
        ASSERT_TRUE(qeltest::read_png(made_file, made)) << made_file;
        const qeltest::RGBAImage got = enlarge(page, zoom);
        const long differing = qeltest::count_differing_pixels(got, made);
        EXPECT_EQ(0, differing) << "our enlargement differs from the maker's";
        // ImageMagick judges the two pictures too, from the files.
        const std::string mine = dir.file("ours_" + name);
        ASSERT_TRUE(qeltest::write_png(mine, got));
        const long ae = qeltest::imagemagick_ae(mine, made_file);
        ASSERT_GE(ae, 0) << "ImageMagick's compare is missing (scripts/packages.sh installs imagemagick)";
        EXPECT_EQ(0, ae);

        const std::string golden = golden_dir + name;
        if (update) {
            ASSERT_EQ(0, differing) << "not writing " << golden << ": its maker disagrees with our picture";
            ASSERT_TRUE(qeltest::write_png(golden, made));
        }
        qeltest::RGBAImage want;
        ASSERT_TRUE(qeltest::read_png(golden, want)) << golden;
        EXPECT_EQ(0, qeltest::count_differing_pixels(want, made)) << golden << " is not its maker's picture";
        EXPECT_EQ(0, qeltest::count_differing_pixels(got, want));
    }
    FRAME_UNLOAD(&page);
}

}  // namespace
