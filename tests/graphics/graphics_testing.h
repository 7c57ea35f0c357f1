// Helpers shared by the graphics tests: capturing reports, building Frames
// from rows of pixel values, reading pixels back.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "graphics/frame.h"
#include "support/log_sandbox.h"
#include "support/report_capture.h"

namespace gfxtest {

using Rows = std::vector<std::vector<int>>;

// Collects everything reported through _throw_error while alive, and keeps
// the debug log of the meantime apart for logged().
class Reports {
  public:
    const std::vector<qeltest::Report>& all() const { return capture_.all(); }
    bool saw(const std::string& text) const {
        for (const auto& r : all())
            if (r.msg.find(text) != std::string::npos) return true;
        return false;
    }
    int levels(ErrorLevel lvl) const {
        int n = 0;
        for (const auto& r : all()) n += r.level == lvl;
        return n;
    }
    // True when a line of the debug log contains the text.
    bool logged(const std::string& text) const {
        return log_.log().find(text) != std::string::npos;
    }

  private:
    qeltest::LogSandbox log_;
    qeltest::ReportCapture capture_;
};

// A w*h 8-bit Frame whose pixels are rows[y][x] (all rows the same length).
inline Frame* frame_from_rows(const std::vector<std::vector<int>>& rows, bool withmask = false) {
    Frame* f = FRAME_NEW((int)rows[0].size(), (int)rows.size(), 1, true, withmask);
    for (size_t y = 0; y < rows.size(); y++)
        for (size_t x = 0; x < rows[y].size(); x++)
            f->image[y * f->pitch + x] = (uint8_t)rows[y][x];
    return f;
}

inline std::vector<std::vector<int>> rows_of(const uint8_t* px, int w, int h, int pitch) {
    std::vector<std::vector<int>> out(h, std::vector<int>(w));
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) out[y][x] = px[y * pitch + x];
    return out;
}

inline std::vector<std::vector<int>> rows_of(const Frame* f) {
    return rows_of(f->image, f->w, f->h, f->pitch);
}
inline std::vector<std::vector<int>> mask_rows_of(const Frame* f) {
    return rows_of(f->mask, f->w, f->h, f->pitch);
}

// Fills with a pattern where every pixel value differs from its neighbours.
inline void fill_pattern(Frame* f, int seed = 1) {
    for (int y = 0; y < f->h; y++)
        for (int x = 0; x < f->w; x++)
            f->image[y * f->pitch + x] = (uint8_t)(1 + (x * 7 + y * 13 + seed) % 250);
}

}  // namespace gfxtest
