// The slice types and slice files, each beside the least work the same job
// can take in the same run: loading a 3000-slice collection beside loading
// its RELOAD document alone; an unchanged Ellipse or Sprite slice beside
// FRAME_DRAW of an equal Frame; twenty plain Text slices beside PRINTSTR of
// the same lines.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>

#include "graphics/allmodex.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/text.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/slices_reload.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "storage/reload.h"

namespace {

struct World {
    // Sets up what drawing needs: the slice system, the default font for text, and a 320 x 200
    // page as the target.
    World() {
        SLICES_INIT();
        std::vector<int32_t> data(FONT_DATA_WORDS);
        GETDEFAULTFONT(data.data());
        SETFONT(data.data());
        page = REGISTERPAGE(FRAME_NEW(320, 200, 1, true));
    }
    // Runs after the benchmark's own cleanup, because each benchmark declares its World first and
    // deletes its slices before returning. Keep that order, so that slices go while the page and
    // fonts still exist.
    ~World() {
        Frame* fr = VPAGES[page];
        VPAGES[page] = nullptr;
        FRAME_UNLOAD(&fr);
        // The loop variable is a reference, so FONT_UNLOAD gets the address of the table's own
        // entry and not of a copy.
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
    }
    int32_t page = -1;
};

// 30 Rectangles under a Container, each holding 33 slices of each of Text,
// Line and Ellipse with a few properties set: 3000 slices below the root.
std::string collection_file() {
    // The count is 30 * (1 + 99) = 3000, without the root.
    Slice* top = NewSliceOfType(slContainer, nullptr, 0);
    for (int r = 0; r < 30; r++) {
        Slice* rect = NewSliceOfType(slRectangle, top, 0);
        rect->Width = 100;
        rect->Height = 40;
        ChangeRectangleSlice(rect, r % 15);
        for (int i = 0; i < 99; i++) {
            // The types alternate by i % 3: 0 is Text, 1 is Line and 2 is Ellipse, which makes 33
            // of each among the 99.
            const int32_t type = i % 3 == 0 ? slText : i % 3 == 1 ? slLine : slEllipse;
            Slice* sl = NewSliceOfType(type, rect, 0);
            sl->X = i;
            sl->Y = r;
            sl->Width = 20 + i % 7;
            sl->Height = 10;
            if (type == slText) ChangeTextSlice(sl, "Caption " + std::to_string(i), 5 + i % 3);
            // Ellipses stand at i = 2, 5, 8, 11 and so on, so i % 4 runs through 2, 1, 0, 3 and
            // all four values occur in the file.
            if (type == slEllipse) ChangeEllipseSlice(sl, 3, i % 4);
            if (type == slLine) GetLineSliceData(sl)->SetColor(-3);
        }
    }
    // The process id keeps two runs at the same time from writing to one file. Within a process
    // the name repeats, so each benchmark removes its file when done. The caller owns that
    // removal.
    const std::string file = "/tmp/qel_slicetypes_bench_" + std::to_string(getpid()) + ".slice";
    SliceSaveToFile(top, file, false);
    DeleteSlice(top, 0);
    return file;
}

// A fresh Container is made, filled and deleted in every pass, so the time includes tearing down
// the 3000 slices as well as building them.
void BM_SliceLoadFromFile3000(benchmark::State& state) {
    World world;
    const std::string file = collection_file();
    for (auto _ : state) {
        Slice* sl = NewSliceOfType(slContainer, nullptr, 0);
        SliceLoadFromFile(sl, file, false);
        benchmark::DoNotOptimize(sl->FirstChild);
        DeleteSlice(sl, 0);
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_SliceLoadFromFile3000)->Unit(benchmark::kMillisecond);

void BM_ReloadLoadDocumentOfTheSame3000(benchmark::State& state) {
    World world;
    const std::string file = collection_file();
    for (auto _ : state) {
        // DocPtr releases the document at the end of each pass, so freeing it is timed here just
        // as deleting the tree is in the slice benchmark.
        RELOAD::DocPtr doc(RELOAD::LOADDOCUMENT(file, RELOAD::OPTNODELAY));
        benchmark::DoNotOptimize(doc.get());
    }
    std::remove(file.c_str());
}
BENCHMARK(BM_ReloadLoadDocumentOfTheSame3000)->Unit(benchmark::kMillisecond);

// Shared by the ellipses and the picture, so all the single-image benchmarks draw 64 x 48 = 3072
// pixels.
constexpr int kPicW = 64, kPicH = 48;

void BM_DrawUnchangedEllipseSlice(benchmark::State& state) {
    World world;
    Slice* sl = NewSliceOfType(slEllipse, nullptr, 0);
    sl->X = 100;
    sl->Y = 60;
    sl->Width = kPicW;
    sl->Height = kPicH;
    ChangeEllipseSlice(sl, 7, 9);
    DrawSlice(sl, world.page);  // renders once
    for (auto _ : state) {
        DrawSlice(sl, world.page);
        benchmark::ClobberMemory();
    }
    DeleteSlice(sl, 0);
}
BENCHMARK(BM_DrawUnchangedEllipseSlice)->Unit(benchmark::kMicrosecond);

// The same through its Draw hook alone, without the tree walk around it.
void BM_DrawEllipseSliceHook(benchmark::State& state) {
    World world;
    Slice* sl = NewSliceOfType(slEllipse, nullptr, 0);
    sl->Width = kPicW;
    sl->Height = kPicH;
    ChangeEllipseSlice(sl, 7, 9);
    // The hook is called directly and no tree walk places the slice, so its screen position is
    // written by hand. It equals the X and Y used in the DrawSlice benchmark.
    sl->ScreenX = 100;
    sl->ScreenY = 60;
    for (auto _ : state) {
        DrawEllipseSlice(sl, world.page);
        benchmark::ClobberMemory();
    }
    DeleteSlice(sl, 0);
}
BENCHMARK(BM_DrawEllipseSliceHook)->Unit(benchmark::kMicrosecond);

// FRAME_DRAW of a Frame equal to the ellipse's rendering.
void BM_FrameDrawOfTheEllipsesRendering(benchmark::State& state) {
    World world;
    Slice* sl = NewSliceOfType(slEllipse, nullptr, 0);
    sl->Width = kPicW;
    sl->Height = kPicH;
    ChangeEllipseSlice(sl, 7, 9);
    // One draw makes the slice render its ellipse. Without it there would be no finished rendering
    // to duplicate below.
    DrawSlice(sl, world.page);
    // Copied before the slice is deleted, so the loop draws a Frame that no longer depends on the
    // slice and is unloaded separately at the end.
    Frame* fr = FRAME_DUPLICATE(sl->EllipseData()->Frame);
    DeleteSlice(sl, 0);
    for (auto _ : state) {
        FRAME_DRAW(fr, nullptr, 100, 60, 1, true, world.page);
        benchmark::ClobberMemory();
    }
    FRAME_UNLOAD(&fr);
}
BENCHMARK(BM_FrameDrawOfTheEllipsesRendering)->Unit(benchmark::kMicrosecond);

// A picture of the size with colour 0 here and there.
Frame* picture() {
    Frame* fr = FRAME_NEW(kPicW, kPicH, 1, true);
    // Rows are addressed through pitch, which need not equal the width. Colours follow (x + 3 * y)
    // % 9: row 0 starts at 0, row 1 at 3, row 2 at 6 and row 3 at 0 again, so about one pixel in
    // nine is colour 0.
    for (int y = 0; y < kPicH; y++)
        for (int x = 0; x < kPicW; x++) fr->image[y * fr->pitch + x] = static_cast<uint8_t>((x + 3 * y) % 9);
    return fr;
}

void BM_DrawUnchangedSpriteSlice(benchmark::State& state) {
    World world;
    Slice* sl = NewSliceOfType(slSprite, nullptr, 0);
    sl->X = 100;
    sl->Y = 60;
    // The picture is handed to the slice and no pointer to it is kept here, unlike in
    // BM_FrameDrawOfAnEqualFrame, which unloads its own Frame.
    SetSpriteToFrame(sl, picture(), nullptr, -2);
    for (auto _ : state) {
        DrawSlice(sl, world.page);
        benchmark::ClobberMemory();
    }
    DeleteSlice(sl, 0);
}
BENCHMARK(BM_DrawUnchangedSpriteSlice)->Unit(benchmark::kMicrosecond);

void BM_DrawSpriteSliceHook(benchmark::State& state) {
    World world;
    Slice* sl = NewSliceOfType(slSprite, nullptr, 0);
    SetSpriteToFrame(sl, picture(), nullptr, -2);
    // Set by hand for the same reason as in the ellipse hook benchmark: nothing else places the
    // slice.
    sl->ScreenX = 100;
    sl->ScreenY = 60;
    for (auto _ : state) {
        DrawSpriteSlice(sl, world.page);
        benchmark::ClobberMemory();
    }
    DeleteSlice(sl, 0);
}
BENCHMARK(BM_DrawSpriteSliceHook)->Unit(benchmark::kMicrosecond);

void BM_FrameDrawOfAnEqualFrame(benchmark::State& state) {
    World world;
    Frame* fr = picture();
    for (auto _ : state) {
        FRAME_DRAW(fr, nullptr, 100, 60, 1, true, world.page);
        benchmark::ClobberMemory();
    }
    FRAME_UNLOAD(&fr);
}
BENCHMARK(BM_FrameDrawOfAnEqualFrame)->Unit(benchmark::kMicrosecond);

std::vector<std::string> forty_character_lines() {
    std::vector<std::string> lines;
    for (int i = 0; i < 20; i++) {
        std::string line;
        for (int c = 0; c < 40; c++) line += static_cast<char>('A' + (i * 7 + c) % 58);
        lines.push_back(line);
    }
    return lines;
}

void BM_DrawTwentyPlainTextSlices(benchmark::State& state) {
    World world;
    Slice* top = NewSliceOfType(slContainer, nullptr, 0);
    top->Width = 320;
    top->Height = 200;
    const std::vector<std::string> lines = forty_character_lines();
    for (int i = 0; i < 20; i++) {
        Slice* sl = NewSliceOfType(slText, top, 0);
        // Ten pixels apart, so the last of the twenty starts at 190 on the 200-pixel page.
        // PRINTSTR below uses the same spacing.
        sl->Y = i * 10;
        ChangeTextSlice(sl, lines[i], 15);
    }
    for (auto _ : state) {
        DrawSlice(top, world.page);
        benchmark::ClobberMemory();
    }
    DeleteSlice(top, 0);
}
BENCHMARK(BM_DrawTwentyPlainTextSlices)->Unit(benchmark::kMicrosecond);

void BM_PrintstrOfTheSameTwentyLines(benchmark::State& state) {
    World world;
    const std::vector<std::string> lines = forty_character_lines();
    for (auto _ : state) {
        for (int i = 0; i < 20; i++) {
            // Set again for every line, matching the slices, which each carry their own colour 15.
            TEXTCOLOR(15, 0);
            PRINTSTR(lines[i], 0, i * 10, world.page, false, 0);
        }
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PrintstrOfTheSameTwentyLines)->Unit(benchmark::kMicrosecond);

}  // namespace
