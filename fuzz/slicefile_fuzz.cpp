// Slice files come from games and from the engine's data folders. The input
// is loaded as a slice file into a Container (no nesting deeper than the
// loader's bound may come out), the tree is drawn twice on an 8-bit page,
// dumped, saved and loaded again, then deleted.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_scratch.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"

namespace {

int32_t page = -1;
Frame* page_frame = nullptr;  // kept for the whole run, still reachable at exit

int32_t depth_of(Slice* sl) {
    int32_t deepest = 0;
    for (Slice* at = sl; at; at = NextDescendent(at, sl)) {
        int32_t d = 1;
        for (Slice* up = at; up != sl; up = up->Parent) d++;
        if (d > deepest) deepest = d;
    }
    return deepest;
}

}  // namespace

// Made once before the inputs, so that no input is blamed for keeping them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    SLICES_INIT();
    page_frame = FRAME_NEW(320, 200, 1, true);
    page = REGISTERPAGE(page_frame);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    error_hooks.showerror_internal = [](void*, const std::string&, bool, bool) {};
    const std::string input = fuzzscratch::write_input("in.slice", data, size);
    Slice* sl = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(sl, input, false);
    if (depth_of(sl) > SLICE_LOAD_MAX_DEPTH) __builtin_trap();
    DrawSlice(sl, page);
    DrawSlice(sl, page);
    SliceDebugDumpTree(sl, 0);
    const std::string output = fuzzscratch::folder() + "/out.slice";
    SliceSaveToFile(sl, output, true);
    Slice* again = NewSliceOfType(slContainer, nullptr, 0);
    SliceLoadFromFile(again, output, true);
    DeleteSlice(again, 0);
    DeleteSlice(sl, 0);
    return 0;
}
