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
#include "support/channel_reports.h"
#include "support/scoped_hooks.h"
#include "support/test_backend.h"

namespace slicetest {

using Reported = qeltest::ChannelReport;

class SliceTest : public ::testing::Test, protected qeltest::ChannelReports {
  protected:
    void SetUp() override {
        SLICES_INIT();
        PLOTSLICES.clear();
        NEXT_SLICE_HANDLE = 1;
        NUM_REUSABLE_SLICE_HANDLES = 0;
        slice_type_hooks = SliceTypeHooks{};
        UpdateScreenSlice(true);
        page_ = ALLOCATEPAGE(320, 200, 8);
        FRAME_CLEAR(VPAGES[page_], 0);
    }
    void TearDown() override {
        for (Slice*& root : roots_) DeleteSlice(root, 0);
        FREEPAGE(page_);
        PLOTSLICES.clear();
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
    int page() const { return page_; }
    Frame* page_frame() const { return VPAGES[page_]; }
    int pixel(int x, int y) const { return page_frame()->image[y * page_frame()->pitch + x]; }

  private:
    qeltest::GraphicsSandbox gfx_;  // also puts allmodex_hooks back
    qeltest::ScopedHooks<SliceTypeHooks> types_{slice_type_hooks};
    std::vector<Slice*> roots_;
    int page_ = -1;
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
