// The slice editor's work on large trees, each beside the plainer route to
// the same result in the same run: rebuilding the tree menu against placing
// the tree and captioning every slice; the change test against loading the
// file and saving the tree into a document; the mouse picking against its
// loop of hit tests alone.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "backends/input.h"
#include "bench_dir.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "storage/reload.h"
#include "tools/sliceedit.h"

namespace {

// 200 chains of ten Containers and Rectangles under a 320 x 200 root: 2001
// slices, ten levels below the root. The chains stand in four columns, so a
// quarter of them lie under a point of the first.
Slice* deep_tree() {
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    root->Width = 320;
    root->Height = 200;
    for (int chain = 0; chain < 200; chain++) {
        Slice* at = root;
        for (int level = 0; level < 10; level++) {
            at = NewSliceOfType(level % 2 ? slRectangle : slContainer, at, level == 9 ? chain + 1 : 0);
            at->X = level == 0 ? chain % 4 * 60 : level % 2;
            at->Width = 40 + chain % 10;
            at->Height = 30 + level;
        }
    }
    return root;
}

// 358 slices: a root, 17 groups of 20 Rectangles and a Container each.
Slice* collection_tree() {
    Slice* root = NewSliceOfType(slContainer, nullptr, 0);
    root->Width = 320;
    root->Height = 200;
    for (int group = 0; group < 17; group++) {
        Slice* holder = NewSliceOfType(slContainer, root, 0);
        holder->X = group * 10;
        for (int i = 0; i < 20; i++) {
            Slice* sl = NewSliceOfType(slRectangle, holder, i);
            sl->X = i * 3;
            sl->Y = group;
            sl->Width = 10 + i;
            sl->Height = 5;
        }
    }
    return root;
}

// An editor's state over tree as its main loop has it.
struct Editor {
    explicit Editor(Slice* tree) : edslice(tree) {
        SLICES_INIT();
        ses.DRAW_ROOT = CREATE_DRAW_ROOT(ses);
        SetSliceParent(tree, ses.DRAW_ROOT);
        ses.SLICELOOKUP.assign(11, "");
        ses.SLICEMENU.assign(1, SLICEEDITMENUITEM{});
        RefreshSliceTreeScreenPos(ses.DRAW_ROOT);
        pointer = {tree->ScreenX + 10, tree->ScreenY + 10};
        READMOUSE().x = pointer.X;
        READMOUSE().y = pointer.Y;
    }
    ~Editor() { DeleteSlice(ses.DRAW_ROOT); }
    SLICEEDITSTATE ses;
    Slice* edslice;
    XYPAIR pointer;  // over the first column's chains
};

void BM_SliceEditorRefresh2000(benchmark::State& state) {
    Editor ed(deep_tree());
    for (auto _ : state) {
        Slice* seek = nullptr;
        SLICE_EDITOR_REFRESH(ed.ses, ed.edslice, seek);
        benchmark::DoNotOptimize(ed.ses.SLICEMENU.data());
    }
    state.counters["rows"] = static_cast<double>(ed.ses.SLICEMENU.size());
}
BENCHMARK(BM_SliceEditorRefresh2000);

void BM_PlaceAndCaption2000(benchmark::State& state) {
    Editor ed(deep_tree());
    std::string caption;
    for (auto _ : state) {
        RefreshSliceTreeScreenPos(ed.ses.DRAW_ROOT);
        for (Slice* sl = ed.edslice; sl; sl = NextDescendent(sl, ed.edslice)) {
            caption = SLICE_CAPTION(sl, ed.ses.SLICELOOKUP, ed.ses.DRAW_ROOT, ed.edslice);
            benchmark::DoNotOptimize(caption.data());
        }
    }
}
BENCHMARK(BM_PlaceAndCaption2000);

void BM_SliceCollectionHasChanged358(benchmark::State& state) {
    BenchDir dir;
    SLICES_INIT();
    Slice* tree = collection_tree();
    const std::string file = dir.path + "/c.slice";
    SliceSaveToFile(tree, file);
    for (auto _ : state) benchmark::DoNotOptimize(SLICE_COLLECTION_HAS_CHANGED(tree, file));
    DeleteSlice(tree);
}
BENCHMARK(BM_SliceCollectionHasChanged358);

void BM_LoadDocumentAndSaveToNode358(benchmark::State& state) {
    BenchDir dir;
    SLICES_INIT();
    Slice* tree = collection_tree();
    const std::string file = dir.path + "/c.slice";
    SliceSaveToFile(tree, file);
    for (auto _ : state) {
        RELOAD::DocPtr stored(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
        RELOAD::DocPtr current(RELOAD::CREATEDOCUMENT());
        RELOAD::NODE* root = RELOAD::CREATENODE(current.get(), "");
        RELOAD::SETROOTNODE(current.get(), root);
        SliceSaveToNode(tree, root);
        benchmark::DoNotOptimize(stored.get());
    }
    DeleteSlice(tree);
}
BENCHMARK(BM_LoadDocumentAndSaveToNode358);

void BM_SliceEditorMouseOver2000(benchmark::State& state) {
    Editor ed(deep_tree());
    Slice* seek = nullptr;
    SLICE_EDITOR_REFRESH(ed.ses, ed.edslice, seek);
    for (auto _ : state) benchmark::DoNotOptimize(SLICE_EDITOR_MOUSE_OVER(ed.edslice, ed.ses.SLICEMENU, ed.ses.SLICEMENUST));
}
BENCHMARK(BM_SliceEditorMouseOver2000);

// The hits under the pointer counted from the editor's search start, as the
// picking does.
void BM_FindSliceAtPointLoop2000(benchmark::State& state) {
    Editor ed(deep_tree());
    Slice* start = ed.edslice->Parent;
    const XYPAIR point = ed.pointer;
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (int32_t n = 0;; n++) {
            int32_t num = n;
            Slice* hit = FindSliceAtPoint(start, point, num, true, true);
            if (!hit) break;
            hits++;
        }
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hits"] = hits;
}
BENCHMARK(BM_FindSliceAtPointLoop2000);

}  // namespace
