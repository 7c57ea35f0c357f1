// Helpers shared by the image file tests: capturing what reaches the error
// screen, and pixels of Surfaces and Frames as plain RGBA images for
// comparison with what outside tools read.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "graphics/frame.h"
#include "graphics/surface.h"
#include "graphics_testing.h"
#include "support/images.h"

namespace imgtest {

// Reports and the log as gfxtest::Reports, plus every text sent to the error
// screen (showerror, showbug) while alive.
class Reports : public gfxtest::Reports {
  public:
    Reports() {
        screens().clear();
        error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool) {
            screens().push_back(msg);
        };
    }
    bool shown(const std::string& text) const {
        for (const auto& s : screens())
            if (s.find(text) != std::string::npos) return true;
        return false;
    }
    const std::vector<std::string>& screen_texts() const { return screens(); }

  private:
    static std::vector<std::string>& screens() {
        static std::vector<std::string> list;
        return list;
    }
};

// A 32-bit Surface's pixels, alpha included.
inline qeltest::RGBAImage surface_rgba(Surface* s) {
    qeltest::RGBAImage img{s->width, s->height, std::vector<uint8_t>((size_t)s->width * s->height * 4)};
    for (int y = 0; y < s->height; y++)
        for (int x = 0; x < s->width; x++) {
            const RGBcolor c = s->pixel32(x, y);
            uint8_t* p = &img.rgba[((size_t)y * s->width + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = c.a;
        }
    return img;
}

// An 8-bit Frame's pixels through a palette, opaque.
inline qeltest::RGBAImage frame_rgba(const Frame* f, const RGBcolor* pal) {
    qeltest::RGBAImage img{f->w, f->h, std::vector<uint8_t>((size_t)f->w * f->h * 4)};
    for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++) {
            const RGBcolor c = pal[f->image[y * f->pitch + x]];
            uint8_t* p = &img.rgba[((size_t)y * f->w + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 255;
        }
    return img;
}

// The first differing pixel of two images as "x,y: ours r,g,b,a vs r,g,b,a",
// or "" when they are equal (or "size" when their sizes differ).
inline std::string first_difference(const qeltest::RGBAImage& ours,
                                    const qeltest::RGBAImage& theirs, bool with_alpha = true) {
    if (ours.w != theirs.w || ours.h != theirs.h)
        return "size " + std::to_string(ours.w) + "x" + std::to_string(ours.h) + " vs " +
               std::to_string(theirs.w) + "x" + std::to_string(theirs.h);
    for (size_t i = 0; i < ours.rgba.size(); i += 4)
        for (int c = 0; c < (with_alpha ? 4 : 3); c++)
            if (ours.rgba[i + c] != theirs.rgba[i + c]) {
                auto px = [&](const qeltest::RGBAImage& m) {
                    return std::to_string(m.rgba[i]) + "," + std::to_string(m.rgba[i + 1]) + "," +
                           std::to_string(m.rgba[i + 2]) + "," + std::to_string(m.rgba[i + 3]);
                };
                const size_t n = i / 4;
                return std::to_string(n % ours.w) + "," + std::to_string(n / ours.w) + ": ours " +
                       px(ours) + " vs " + px(theirs);
            }
    return "";
}

}  // namespace imgtest
