// Laying out the children of a Layout slice beside placing the same children
// one by one as a plain Container does (DefaultChildRefresh), in the same run.
#include <benchmark/benchmark.h>

#include "slices/layoutslice.h"
#include "slices/slices.h"

namespace {

// 1000 children of mixed sizes under a 320-wide parent of the type, visible,
// some filling nothing; the layout justifies its rows.
Slice* build(int32_t slicetype) {
    SLICES_INIT();
    Slice* par = NewSliceOfType(slicetype, nullptr, 0);
    par->Width = 320;
    par->Height = 200;
    par->PaddingLeft = par->PaddingTop = 2;
    for (int i = 0; i < 1000; i++) {
        Slice* ch = NewSliceOfType(slContainer, par, 0);
        ch->Width = 10 + (i * 37) % 50;
        ch->Height = 5 + (i * 53) % 20;
        ch->AlignHoriz = static_cast<ALIGNTYPE>(i % 3);
    }
    if (LayoutSliceData* dat = GetLayoutSliceData(par)) {
        dat->Justified = YES;
        dat->Primary_Padding = 2;
        dat->Secondary_Padding = 1;
        dat->Cell_Alignment = ALIGNMIDDLE;
    }
    return par;
}

void BM_DefaultChildRefresh1000(benchmark::State& state) {
    Slice* par = build(slContainer);
    for (auto _ : state) {
        int32_t i = 0;
        for (Slice* ch = par->FirstChild; ch; ch = ch->NextSibling) DefaultChildRefresh(par, ch, i++, true);
        benchmark::DoNotOptimize(par->LastChild->ScreenX);
    }
    DeleteSlice(par);
}
BENCHMARK(BM_DefaultChildRefresh1000);

void BM_LayoutChildrenRefresh1000Justified(benchmark::State& state) {
    Slice* par = build(slLayout);
    for (auto _ : state) {
        LayoutChildrenRefresh(par);
        benchmark::DoNotOptimize(par->LastChild->ScreenX);
    }
    DeleteSlice(par);
}
BENCHMARK(BM_LayoutChildrenRefresh1000Justified);

}  // namespace
