// One cursor step of a plank menu of 2000 planks (a Container holding a
// Rectangle and a Text each) in a grid, beside the least a step must do: one
// pre-order walk over the same tree.
#include <benchmark/benchmark.h>

#include "slices/gridslice.h"
#include "slices/slices.h"
#include "ui/plankmenu.h"

namespace {

Slice* build_menu() {
    SLICES_INIT();
    Slice* menu = NewSliceOfType(slContainer, nullptr, 0);
    menu->Width = 320;
    menu->Height = 200;
    Slice* grid = NewSliceOfType(slGrid, menu, 0);
    grid->Width = 320;
    grid->Height = 2000;
    ChangeGridSlice(grid, 200, 10);
    for (int i = 0; i < 2000; i++) {
        Slice* pl = NewSliceOfType(slContainer, grid, SL_PLANK_HOLDER);
        pl->Fill = YES;
        NewSliceOfType(slRectangle, pl, SL_PLANK_MENU_SELECTABLE)->Fill = YES;
        NewSliceOfType(slText, pl, SL_PLANK_MENU_SELECTABLE);
    }
    RefreshSliceTreeScreenPos(menu);
    return menu;
}

void BM_PreOrderWalk2000Planks(benchmark::State& state) {
    Slice* menu = build_menu();
    for (auto _ : state) {
        int n = 0;
        for (Slice* sl = NextDescendent(menu, menu); sl; sl = NextDescendent(sl, menu))
            n += sl->Lookup == SL_PLANK_HOLDER;
        benchmark::DoNotOptimize(n);
    }
    DeleteSlice(menu);
}
BENCHMARK(BM_PreOrderWalk2000Planks)->Unit(benchmark::kMicrosecond);

// Alternately right and left from a plank in the middle of the grid.
void BM_PlankMenuMoveCursor2000(benchmark::State& state) {
    Slice* menu = build_menu();
    PLANKSTATE ps;
    ps.M = menu;
    ps.CUR = menu->FirstChild->FirstChild;
    for (int i = 0; i < 1005; i++) ps.CUR = ps.CUR->NextSibling;
    int32_t d = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(PLANK_MENU_MOVE_CURSOR(ps, 0, d));
        d = -d;
    }
    DeleteSlice(menu);
}
BENCHMARK(BM_PlankMenuMoveCursor2000)->Unit(benchmark::kMicrosecond);

}  // namespace
