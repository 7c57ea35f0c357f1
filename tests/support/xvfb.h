// A private X server for the tests that need a real window: Xvfb on a display
// number it picks itself, with a black root window, stopped at the end of the
// scope; and screenshots of its whole screen through ImageMagick's "import".
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

struct RgbImage {
    int w = 0, h = 0;
    std::vector<uint8_t> rgb;  // packed, 3 bytes a pixel
    bool is(int x, int y, uint8_t r, uint8_t g, uint8_t b) const {
        const uint8_t* p = &rgb[((size_t)y * w + x) * 3];
        return p[0] == r && p[1] == g && p[2] == b;
    }
};

// The bounding box of the pixels of one colour (x1 < x0 when there are none).
struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    int w() const { return x1 - x0 + 1; }
    int h() const { return y1 - y0 + 1; }
};
inline Box box_of(const RgbImage& img, uint8_t r, uint8_t g, uint8_t b) {
    Box box;
    for (int y = 0; y < img.h; y++)
        for (int x = 0; x < img.w; x++)
            if (img.is(x, y, r, g, b)) {
                if (x < box.x0) box.x0 = x;
                if (y < box.y0) box.y0 = y;
                if (x > box.x1) box.x1 = x;
                if (y > box.y1) box.y1 = y;
            }
    return box;
}

class Xvfb {
  public:
    Xvfb(int width = 1024, int height = 768);
    ~Xvfb();
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    // False when the server could not start; why() says why, for the
    // failure message (a test that needs the display fails without one).
    bool ok() const { return pid_ > 0 && !display_.empty(); }
    const std::string& why() const { return why_; }
    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }
    // The root window as it is now; false when "import" failed.
    bool screenshot(RgbImage& out, const std::string& scratch_dir) const;

    // As a window manager would, through a connection of the test's own:
    // the first top-level window that is mapped (0 for none), a click on a
    // window's close button (WM_DELETE_WINDOW), the pointer moved on the root.
    unsigned long mapped_window() const;
    bool close_window(unsigned long window) const;
    bool warp_pointer(int x, int y) const;
    // A window's name (WM_NAME) as the window manager reads it; "" for none.
    std::string window_name(unsigned long window) const;

  private:
    pid_t pid_ = -1;
    std::string display_, why_;
};

}  // namespace qeltest
