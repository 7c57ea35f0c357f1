// Drawing, moving and sorting slice trees, each beside the least work the same
// job can take: a plain pre-order walk over the same slices (calling the Draw
// hook, or adding the velocity), and std::stable_sort of the same pointers.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <deque>
#include <utility>
#include <vector>

#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "slices/slices.h"

namespace {

// Kept out of line so that a draw costs a real call through the hook, and the clobber keeps the
// body from being treated as having no effect. What remains in the timings is the walk and the
// call.
__attribute__((noinline)) void draw_nothing(Slice*, int32_t) {
    benchmark::ClobberMemory();
}

// 2000 Containers, five children to a slice, six levels deep; one in eight
// clips, every slice has a Draw hook. With moving, half move by velocity and
// half by a timed move that outlasts the run.
Slice* build_tree(bool moving) {
    Slice* top = NewSliceOfType(slContainer, nullptr, 0);
    top->Width = 320;
    top->Height = 200;
    // A queue makes the tree grow level by level. Depths 1 to 5 fill up with 1 + 5 + 25 + 125 +
    // 625 = 781 slices, and the other 1219 land at depth 6, where the count of 2000 ends the
    // building.
    std::deque<std::pair<Slice*, int>> open{{top, 1}};
    int made = 1;
    while (made < 2000 && !open.empty()) {
        auto [parent, depth] = open.front();
        open.pop_front();
        if (depth == 6) continue;
        for (int i = 0; i < 5 && made < 2000; i++, made++) {
            Slice* sl = NewSliceOfType(slContainer, parent, 0);
            // Positions and sizes derive from the running number, so two calls build equal trees
            // and the paired benchmarks work on the same shape.
            sl->X = (made * 37) % 40;
            sl->Y = (made * 53) % 30;
            sl->Width = 20 + made % 60;
            sl->Height = 10 + made % 40;
            sl->AlignHoriz = static_cast<ALIGNTYPE>(made % 3);
            sl->Clip = made % 8 == 0 ? YES : NO;
            sl->Draw = draw_nothing;
            if (moving && made % 2 == 0) {
                sl->Velocity = {1, -1};
                sl->VelTicks = {-1, -1};
            } else if (moving) {
                // The tick count has to fit in an int32_t, whose largest value is 2147483647.
                SetSliceTarg(sl, sl->X + 1000000, sl->Y - 1000000, 2000000000);
            }
            open.emplace_back(sl, depth + 1);
        }
    }
    // The loop gives hooks to the children only. The root needs one too, because walk_calling_draw
    // calls Draw without a null test.
    top->Draw = draw_nothing;
    return top;
}

int32_t register_page() {
    SLICES_INIT();
    return REGISTERPAGE(FRAME_NEW(320, 200, 1, true));
}

void release_page(int32_t page) {
    // The pointer is copied and the slot cleared first, so VPAGES does not go on pointing at a
    // Frame that has been unloaded.
    Frame* fr = VPAGES[page];
    VPAGES[page] = nullptr;
    FRAME_UNLOAD(&fr);
}

void walk_calling_draw(Slice* sl, int32_t page) {
    sl->Draw(sl, page);
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) walk_calling_draw(ch, page);
}

// Positions carry over from pass to pass and are never reset, so the additions wrap instead of
// running into signed overflow on a long run. Slices with a timed move are visited as well.
void walk_adding_velocity(Slice* sl) {
    sl->X = wrap_add(sl->X, sl->Velocity.X);
    sl->Y = wrap_add(sl->Y, sl->Velocity.Y);
    for (Slice* ch = sl->FirstChild; ch; ch = ch->NextSibling) walk_adding_velocity(ch);
}

void BM_WalkTree2000CallingDraw(benchmark::State& state) {
    const int32_t page = register_page();
    Slice* tree = build_tree(false);
    for (auto _ : state) walk_calling_draw(tree, page);
    DeleteSlice(tree, 0);
    release_page(page);
}
BENCHMARK(BM_WalkTree2000CallingDraw)->Unit(benchmark::kMicrosecond);

void BM_DrawSlice2000Containers(benchmark::State& state) {
    const int32_t page = register_page();
    Slice* tree = build_tree(false);
    for (auto _ : state) {
        DrawSlice(tree, page);
        benchmark::ClobberMemory();
    }
    DeleteSlice(tree, 0);
    release_page(page);
}
BENCHMARK(BM_DrawSlice2000Containers)->Unit(benchmark::kMicrosecond);

void BM_WalkTree2000AddingVelocity(benchmark::State& state) {
    Slice* tree = build_tree(true);
    for (auto _ : state) {
        walk_adding_velocity(tree);
        benchmark::ClobberMemory();
    }
    DeleteSlice(tree, 0);
}
BENCHMARK(BM_WalkTree2000AddingVelocity)->Unit(benchmark::kMicrosecond);

// The tree is not reset between passes: every pass advances from where the last one stopped.
void BM_AdvanceSlice2000Moving(benchmark::State& state) {
    Slice* tree = build_tree(true);
    for (auto _ : state) {
        AdvanceSlice(tree);
        benchmark::ClobberMemory();
    }
    DeleteSlice(tree, 0);
}
BENCHMARK(BM_AdvanceSlice2000Moving)->Unit(benchmark::kMicrosecond);

// Y is the creation number, so no two children tie and the sorted order is fully determined.
Slice* parent_of_sorted(int n) {
    Slice* parent = NewSliceOfType(slContainer, nullptr, 0);
    for (int i = 0; i < n; i++) NewSliceOfType(slContainer, parent, 0)->Y = i;
    return parent;
}

void BM_StableSort1000SortedPointers(benchmark::State& state) {
    Slice* parent = parent_of_sorted(1000);
    std::vector<Slice*> children;
    // Only this pointer array gets sorted. The sibling links stay as they were, and collecting the
    // pointers is not timed.
    for (Slice* ch = parent->FirstChild; ch; ch = ch->NextSibling) children.push_back(ch);
    for (auto _ : state) {
        std::stable_sort(children.begin(), children.end(),
                         [](const Slice* a, const Slice* b) { return a->Y < b->Y; });
        benchmark::DoNotOptimize(children.data());
        benchmark::ClobberMemory();
    }
    DeleteSlice(parent, 0);
}
BENCHMARK(BM_StableSort1000SortedPointers)->Unit(benchmark::kMicrosecond);

// The counterpart that works on the parent and its children themselves, built by the same helper
// with the same 1000 keys.
void BM_YSortChildSlices1000InOrder(benchmark::State& state) {
    Slice* parent = parent_of_sorted(1000);
    for (auto _ : state) {
        YSortChildSlices(parent);
        benchmark::ClobberMemory();
    }
    DeleteSlice(parent, 0);
}
BENCHMARK(BM_YSortChildSlices1000InOrder)->Unit(benchmark::kMicrosecond);

}  // namespace
