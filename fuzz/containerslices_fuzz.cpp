// Container slices take their sizes, cell counts, directions, shares and
// styles from slice files and scripts. The input builds a tree of up to 64
// Container, Grid, Layout, Scroll, Select, Panel and Map slices with any
// values, then places and draws it, moves a plank cursor over it, scrolls it,
// and saves it to a slice file that is loaded and drawn again.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "slices/gridslice.h"
#include "slices/layoutslice.h"
#include "slices/scrollslices.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "ui/plankmenu.h"

namespace {

// Hands out the input byte by byte. Past the end each read gives zero instead of failing, so
// callers need no length checks, and num() then returns 0.
struct Reader {
    const uint8_t* data;
    size_t size, at = 0;
    bool more() const { return at < size; }
    uint8_t byte() { return at < size ? data[at++] : 0; }
    int32_t s32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; i++) v |= (uint32_t)byte() << (8 * i);
        return (int32_t)v;
    }
    // Mostly small values, now and then any 32-bit one.
    int32_t num() { return byte() & 1 ? s32() : (int32_t)(int8_t)byte(); }
    // Any bit pattern can come out, including infinities and NaN. The copy through memcpy keeps
    // the reinterpretation well defined.
    double real() {
        uint64_t b = 0;
        for (int i = 0; i < 8; i++) b |= (uint64_t)byte() << (8 * i);
        double d;
        std::memcpy(&d, &b, sizeof d);
        return d;
    }
};

// build() picks an entry with a remainder of 7, so that divisor must change along with this list.
constexpr int32_t kTypes[] = {slContainer, slGrid, slLayout, slScroll, slSelect, slPanel, slMap};

// The number of bytes used depends on the slice type, and Container and Map take none. Grid and
// layout fields are written directly, while the other types go through their Change functions.
void set_type_data(Slice* sl, Reader& in) {
    switch (sl->SliceType) {
        case slGrid: {
            GRIDSLICEDATA& d = *sl->GridData();
            d.Rows = in.num();
            d.Cols = in.num();
            d.Show = in.byte() & 1 ? YES : NO;
            break;
        }
        case slLayout: {
            LayoutSliceData& d = *sl->LayoutData();
            d.Primary_Dir = in.num();
            d.Secondary_Dir = in.num();
            d.Primary_Padding = in.num();
            d.Secondary_Padding = in.num();
            d.Skip_Hidden = in.byte() & 1 ? YES : NO;
            d.Min_Row_Breadth = in.num();
            d.Justified = in.byte() & 1 ? YES : NO;
            d.Last_Row_Justified = in.byte() & 1 ? YES : NO;
            // The remainder keeps the cast value within 0 to 2, unlike the directions above, which
            // may be any number.
            d.Cell_Alignment = static_cast<ALIGNTYPE>(in.byte() % 3);
            d.Row_Alignment = static_cast<ALIGNTYPE>(in.byte() % 3);
            break;
        }
        case slScroll: ChangeScrollSlice(sl, in.num(), in.byte() % 4); break;
        case slSelect: ChangeSelectSlice(sl, in.num(), in.num()); break;
        case slPanel: ChangePanelSlice(sl, in.num(), in.num(), in.num(), in.real(), in.num()); break;
        default: break;
    }
}

// Returns a tree the caller must delete. The root keeps a fixed 320 by 200 size, matching the
// page; it counts towards the limit of 64, so at most 63 slices come from the input.
Slice* build(Reader& in) {
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    root->Width = 320;
    root->Height = 200;
    std::vector<Slice*> made{root};
    while (in.more() && made.size() < 64) {
        // The parent is a slice already made, so the tree can have any shape but no cycle. With
        // three slices made, byte 7 picks index 1.
        Slice* parent = made[in.byte() % made.size()];
        Slice* sl = NewSliceOfType(kTypes[in.byte() % 7], parent, in.byte() & 1 ? SL_PLANK_HOLDER : 0);
        if (!sl) break;
        sl->X = in.num();
        sl->Y = in.num();
        sl->Width = in.num();
        sl->Height = in.num();
        sl->PaddingLeft = in.num();
        sl->PaddingTop = in.num();
        sl->PaddingRight = in.num();
        sl->PaddingBottom = in.num();
        const uint8_t flags = in.byte();
        sl->Visible = flags & 1 ? NO : YES;
        sl->Clip = flags & 2 ? YES : NO;
        sl->Fill = flags & 4 ? YES : NO;
        // The two remainders share the upper bits of flags. For example, 40 gives fill mode 5 % 3
        // = 2 and alignment 1 % 3 = 1.
        sl->FillMode = static_cast<FILLMODES>((flags >> 3) % 3);
        sl->AlignHoriz = static_cast<ALIGNTYPE>((flags >> 5) % 3);
        set_type_data(sl, in);
        made.push_back(sl);
    }
    return root;
}

// Draws the tree, applies eight operations to one plank state, then draws again. Once the input
// runs out, every operation is 0, a cursor move by -1 on axis 0.
void exercise(Slice* root, int32_t page, Reader& in) {
    DrawSlice(root, page);
    PLANKSTATE ps;
    ps.M = root;
    for (int i = 0; i < 8; i++) {
        const uint8_t op = in.byte();
        switch (op % 6) {
            // One byte holds the operation, axis and direction: 78 gives 78 % 6 = 0, axis 13 % 2 =
            // 1 and, as bit 64 is set, a step of +1.
            case 0: PLANK_MENU_MOVE_CURSOR(ps, op / 6 % 2, op & 64 ? 1 : -1); break;
            case 1: PLANK_MENU_SCROLL_PAGE(ps, op & 64 ? 1 : -1); break;
            case 2: PLANK_MENU_SCROLL(ps, in.num(), false); break;
            case 3: UPDATE_PLANK_SCROLLING(ps); break;
            case 4: SAVE_PLANK_SELECTION(ps), RESTORE_PLANK_SELECTION(ps); break;
            case 5: PLANK_MENU_END(ps); break;
        }
        RefreshSliceTreeScreenPos(root);
    }
    DrawSlice(root, page);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Set up on the first input only; later runs draw on the same page.
    static const int32_t page = [] {
        fuzzscratch::folder();
        SLICES_INIT();
        return REGISTERPAGE(FRAME_NEW(320, 200, 1, true));
    }();
    Reader in{data, size};
    Slice* root = build(in);
    // Starts again at the first byte, so the operations have input even when build() has used all
    // of it. The second exercise() call carries on where the first stopped.
    Reader ops{data, size};
    exercise(root, page, ops);
    const std::string file = fuzzscratch::folder() + "/tree.slice";
    SliceSaveToFile(root, file);
    DeleteSlice(root);
    Slice* back = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(back, file);
    exercise(back, page, ops);
    DeleteSlice(back);
    return 0;
}
