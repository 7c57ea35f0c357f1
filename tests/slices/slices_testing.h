// Shared by the slice tests: the module started over the test backend and the
// fake clock, the reports it makes sorted by channel, a Draw hook that fills a
// slice's screen rectangle with its own colour, and slice builders.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/errors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "slices/slices.h"
#include "support/log_sandbox.h"
#include "support/test_backend.h"

namespace slicetest {

// What the code under test reported, by channel: REPORTERR (delivered to the
// script error hook, as while a script command runs, so that its level shows),
// the error screen (showbug, debugc at errShowBug) and the important lines of
// the debug log (DEBUG and DEBUGERROR).
struct Reported {
    std::string channel;  // "REPORTERR", "showbug" or "DEBUG"
    std::string msg;
    int32_t level = 0;  // REPORTERR only
};

class SliceTest : public ::testing::Test {
  protected:
    void SetUp() override {
        reported_.clear();
        error_hooks.script_running = [] { return true; };
        error_hooks.scripterr = [](const std::string& msg, int32_t lvl) {
            reported_.push_back({"REPORTERR", msg, lvl});
        };
        error_hooks.showerror_internal = [](void*, const std::string& msg, bool, bool isbug) {
            reported_.push_back({isbug ? "showbug" : "showerror", msg, 0});
        };
        SLICES_INIT();
        PLOTSLICES.clear();
        NEXT_SLICE_HANDLE = 1;
        NUM_REUSABLE_SLICE_HANDLES = 0;
        slice_type_hooks = SliceTypeHooks{};
        UpdateScreenSlice(true);
        page_ = ALLOCATEPAGE(320, 200, 8);
        FRAME_CLEAR(VPAGES[page_], 0);
        log_lines_seen_ = 0;
    }
    void TearDown() override {
        for (Slice*& root : roots_) DeleteSlice(root, 0);
        FREEPAGE(page_);
        PLOTSLICES.clear();
        slice_type_hooks = SliceTypeHooks{};
    }

    // A root that the fixture deletes at the end.
    Slice* root(int32_t slicetype = slContainer) {
        roots_.push_back(NewSliceOfType(slicetype, nullptr, 0));
        return roots_.back();
    }

  public:
    static Slice* child(Slice* parent, int32_t x, int32_t y, int32_t w, int32_t h,
                        int32_t slicetype = slContainer) {
        Slice* sl = NewSliceOfType(slicetype, parent, 0);
        sl->X = x;
        sl->Y = y;
        sl->Width = w;
        sl->Height = h;
        return sl;
    }

  protected:
    // Everything reported since the last call, the debug log's important lines included.
    std::vector<Reported> take_reports() {
        const std::vector<std::string> lines = qeltest::log_lines(log_.log());
        for (size_t i = log_lines_seen_; i < lines.size(); i++) {
            const size_t at = lines[i].find("! ");
            if (at != std::string::npos) reported_.push_back({"DEBUG", lines[i].substr(at + 2), 0});
        }
        log_lines_seen_ = lines.size();
        std::vector<Reported> out;
        out.swap(reported_);
        return out;
    }
    // The messages of one channel since the last call, nothing else expected.
    std::vector<std::string> take(const std::string& channel) {
        std::vector<std::string> out;
        for (const Reported& r : take_reports()) {
            EXPECT_EQ(r.channel, channel) << r.msg;
            out.push_back(r.msg);
        }
        return out;
    }
    // Nothing reported since the last call.
    void expect_quiet() {
        for (const Reported& r : take_reports()) ADD_FAILURE() << r.channel << ": " << r.msg;
    }

    int page() const { return page_; }
    Frame* page_frame() const { return VPAGES[page_]; }
    int pixel(int x, int y) const { return page_frame()->image[y * page_frame()->pitch + x]; }

    static inline std::vector<Reported> reported_;

  private:
    qeltest::LogSandbox log_;       // also puts error_hooks back
    qeltest::GraphicsSandbox gfx_;  // also puts allmodex_hooks back
    std::vector<Slice*> roots_;
    int page_ = -1;
    size_t log_lines_seen_ = 0;
};

// The tests' Draw hook: the slice's screen rectangle in colour Extra[0].
inline void fill_own_colour(Slice* sl, int32_t page) {
    RECTANGLE(sl->ScreenX, sl->ScreenY, sl->Width, sl->Height, sl->Extra[0], page);
}

inline Slice* coloured(Slice* sl, int32_t colour) {
    sl->Draw = fill_own_colour;
    sl->Extra[0] = colour;
    return sl;
}

// The children of a slice in sibling order, checked against the links.
inline std::vector<Slice*> children_of(Slice* parent) {
    std::vector<Slice*> out;
    Slice* prev = nullptr;
    for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) {
        EXPECT_EQ(ch->Parent, parent);
        EXPECT_EQ(ch->PrevSibling, prev);
        prev = ch;
        out.push_back(ch);
    }
    EXPECT_EQ(parent->LastChild, prev);
    EXPECT_EQ(parent->NumChildren, static_cast<int32_t>(out.size()));
    return out;
}

}  // namespace slicetest
