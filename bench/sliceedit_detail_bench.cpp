// The property screen's rebuild of its longest list (a dissolving, paletted
// Sprite of eight frames in a privileged editor) beside building the same
// caption strings alone; the names of lookup codes saved and read again
// beside writing and reading the same bytes with plain file calls.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench_dir.h"
#include "foundation/util.h"
#include "gamedata/enemies.h"
#include "gamedata/gamestrings.h"
#include "gamedata/textformat.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/spritetype.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "tools/sliceedit.h"
#include "tools/sliceedit_detail.h"
#include "tools/slicelookup.h"

namespace {

// A parentless walkabout of eight frames, dissolving, in memory.
struct DissolvingSprite {
    // SLICES_INIT comes before the slice is made. The slice gets its Frame directly instead of
    // from a stored spriteset, so the timed work does not depend on game data.
    DissolvingSprite() {
        SLICES_INIT();
        sl = NewSliceOfType(slSprite, nullptr, 0);
        sl->Width = sl->Height = 20;
        SPRITESLICEDATA& d = *sl->SpriteData();
        d.SpriteType = SPRTYPEWALKABOUT;
        // Eight frames of 20 x 20, the same size as the slice. More than one frame is what the
        // Frame row in the plain caption list is tested on.
        d.Img.SPRITE = FRAME_NEW(20, 20, 8);
        // Set by hand because the Frame was put in place here and no load has run to set it.
        d.Loaded = YES;
        d.Rotate = 30;
        d.Dissolving = YES;
        // Must stay -1 for the two lists to agree: BM_SpriteCaptionsAlone writes the default tick
        // caption without looking at this field. For this slice that default is (20 + 20) / 10 = 4
        // ticks.
        d.D_Time = -1;
        ses.PRIVILEGED = true;
        ses.SLICELOOKUP = {"", ""};
        // Runs last, when the privilege flag and the lookup names are already in the state.
        INIT_SLICE_EDITOR_FOR_COLLECTION_GROUP(ses, 0);
    }
    // The slice has no parent whose deletion would take it along, so it is deleted here.
    ~DissolvingSprite() { DeleteSlice(sl); }
    SLICEEDITSTATE ses;
    Slice* sl = nullptr;
};

// The menu, its state and the rules live outside the loop, so every pass after the first rebuilds
// over the previous pass's result, as a refresh of an open screen would. Creating the sprite and
// the state is not timed.
void BM_SliceEditDetailRefreshDissolvingSprite(benchmark::State& state) {
    DissolvingSprite s;
    MENUSTATE menustate;
    MENUOPTIONS opts;
    StrArray menu(0, 0);
    std::vector<EDITRULE> rules(1);
    for (auto _ : state) {
        SLICE_EDIT_DETAIL_REFRESH(s.ses, menustate, menu, opts, s.sl, rules);
        benchmark::DoNotOptimize(rules.data());
    }
    // Read after the loop, so it is the size left by the last pass. Compare it with the counter of
    // the same name in BM_SpriteCaptionsAlone: if the two differ, the benchmarks no longer build
    // the same list and their times cannot be set side by side.
    state.counters["rows"] = static_cast<double>(rules.size());
}
BENCHMARK(BM_SliceEditDetailRefreshDissolvingSprite);

// The same list's captions, each made from the same helpers, without rules,
// menu state or cursor.
void BM_SpriteCaptionsAlone(benchmark::State& state) {
    // The same fixture as the rebuild uses, so both lists describe identical values. A change to
    // the fixture can add or drop rows there, while the list here is written out by hand and has
    // to be edited to follow.
    DissolvingSprite s;
    Slice* sl = s.sl;
    const SPRITESLICEDATA& d = *sl->SpriteData();
    std::vector<std::string> captions;
    const auto yn = [](int32_t v) { return YESORNO(v); };
    for (auto _ : state) {
        // Clearing keeps the vector's capacity, so growing it is paid for in the first pass only.
        // The strings themselves are built anew in every pass.
        captions.clear();
        captions.push_back("Previous Menu");
        captions.push_back("Slice type: " + SLICETYPENAME(sl->SliceType));
        captions.push_back("X: " + std::to_string(sl->X));
        captions.push_back("Y: " + std::to_string(sl->Y));
        captions.push_back("Width: " + std::to_string(sl->Width));
        captions.push_back("Height: " + std::to_string(sl->Height));
        captions.push_back("Cover Children: " + CAPTION_OR_INT(COVERMODECAPTIONS, sl->CoverChildren));
        captions.push_back("Fill Parent: " + yn(sl->Fill));
        captions.push_back("Lookup code: " + SLICE_LOOKUP_CODE_CAPTION(sl->Lookup, s.ses.SLICELOOKUP));
        captions.push_back("Script handle: " + DEFAULTINT(sl->TableSlot, "None", 0));
        captions.push_back("Protected: " + yn(sl->Protect));
        captions.push_back(FGTAG(113, "[Sprite settings]"));
        captions.push_back(" Type: " + SPRITE_SIZES[d.SpriteType].NAME);
        captions.push_back(" Spriteset: " + std::to_string(d.Record));
        captions.push_back(" Palette: " + DEFAULTINT(d.Pal, "default", -1));
        // The only conditional row. With it the list has 48 captions, without it 47.
        if (SpriteSliceNumFrames(sl) > 1) captions.push_back(" Frame: " + std::to_string(d.Frame));
        captions.push_back(" Transparent: " + yn(d.Trans));
        captions.push_back(" Rotation: " + std::to_string(d.Rotate) + " degrees");
        captions.push_back(" Zoom: " + FORMAT_PERCENT(d.Zoom, 5));
        captions.push_back("  Smoothing: " + SAFE_CAPTIONZ(SMOOTHCAPTS, d.Rz_Smooth, "value"));
        captions.push_back(" Flip horiz.: " + yn(d.FlipHoriz));
        captions.push_back(" Flip vert.: " + yn(d.FlipVert));
        captions.push_back(" Dissolving: " + yn(d.Dissolving));
        captions.push_back("  Type: " + DISSOLVE_TYPE_CAPTION(d.D_Type));
        // The caption for a D_Time of -1, written without a test. Integer division: 20 + 20 gives
        // 4.
        captions.push_back("  Over Num. ticks: Default (W+H)/10=" + std::to_string((sl->Width + sl->Height) / 10));
        captions.push_back("  Current tick: " + std::to_string(d.D_Tick));
        captions.push_back("  Backwards: " + yn(d.D_Back));
        captions.push_back(" Scaled: " + yn(d.Scaled));
        captions.push_back("Visible: " + yn(sl->Visible));
        captions.push_back("Clip Children: " + yn(sl->Clip));
        captions.push_back(FGTAG(113, "[Alignment]"));
        captions.push_back(" Align horiz. to: " + ALIGN_CAPTION(sl->AlignHoriz, false));
        captions.push_back(" Align vert.  to: " + ALIGN_CAPTION(sl->AlignVert, true));
        captions.push_back(" Anchor horiz. at: " + ALIGN_CAPTION(sl->AnchorHoriz, false));
        captions.push_back(" Anchor vert.  at: " + ALIGN_CAPTION(sl->AnchorVert, true));
        captions.push_back(" Clamp horiz.: " + CLAMP_CAPTION(sl->ClampHoriz, false));
        captions.push_back(" Clamp vert.: " + CLAMP_CAPTION(sl->ClampVert, true));
        captions.push_back(FGTAG(113, "[Padding]"));
        captions.push_back(" Top: " + std::to_string(sl->PaddingTop));
        captions.push_back(" Right: " + std::to_string(sl->PaddingRight));
        captions.push_back(" Bottom: " + std::to_string(sl->PaddingBottom));
        captions.push_back(" Left: " + std::to_string(sl->PaddingLeft));
        captions.push_back(FGTAG(113, "[Extra Data]"));
        // Three rows, extra0 to extra2.
        for (int n = 0; n < 3; n++) captions.push_back(" extra" + std::to_string(n) + ": " + std::to_string(sl->Extra[n]));
        captions.push_back("Auto-sort children: " + CAPTION_OR_INT(AUTOSORTCAPTIONS, sl->AutoSort));
        captions.push_back("Custom sort order (N/A): " + std::to_string(sl->Sorter));
        benchmark::DoNotOptimize(captions.data());
    }
    // Taken from the last pass. The vector is cleared at the start of a pass and not at its end,
    // so the captions are still there to count.
    state.counters["rows"] = static_cast<double>(captions.size());
}
BENCHMARK(BM_SpriteCaptionsAlone);

// 10000 names of 40 letters after the empty entry 0.
std::vector<std::string> many_names() {
    // One empty string stands at index 0, so the generated names start at index 1 and the list has
    // 10001 entries.
    std::vector<std::string> names(1);
    for (int i = 0; i < 10000; i++) {
        std::string name(40, 'a');
        // Writes i in base 26, lowest digit first, over the leading letters: 27 gives "bbaaaa" and
        // 9999 gives "puoaaa". Three digits already reach 17576, so all 10000 names differ and a
        // lost or swapped line shows up in the comparison.
        for (int k = 0, v = i; k < 6; k++, v /= 26) name[static_cast<size_t>(k)] = static_cast<char>('a' + v % 26);
        names.push_back(name);
    }
    return names;
}

// Saves and loads through one file that is overwritten in each pass. The names are made once,
// before timing.
void BM_SaveAndLoadStringList10000(benchmark::State& state) {
    BenchDir dir;
    const std::vector<std::string> names = many_names();
    const std::string file = dir.path + "/slicelookup.txt";
    std::vector<std::string> back;
    for (auto _ : state) {
        SAVE_STRING_LIST(names, file);
        LOAD_STRING_LIST(back, file);
        benchmark::DoNotOptimize(back.data());
    }
    // Checks the last pass only, outside the timed loop. As back is reused, a load that appended
    // to it instead of replacing its contents would also fail here after a second pass.
    if (back != names) state.SkipWithError("the names did not come back");
}
BENCHMARK(BM_SaveAndLoadStringList10000);

// The same bytes written with fwrite and read back with fread, split at each
// line feed.
void BM_PlainWriteAndReadLines10000(benchmark::State& state) {
    BenchDir dir;
    const std::vector<std::string> names = many_names();
    const std::string file = dir.path + "/plain.txt";
    std::vector<std::string> back;
    for (auto _ : state) {
        // Joining the names is part of the timed work, since saving a list has to do it too. The
        // empty first entry becomes a lone line feed, so the file has 10000 * 41 + 1 = 410001
        // bytes.
        std::string bytes;
        for (const std::string& n : names) {
            bytes += n;
            bytes += '\n';
        }
        std::FILE* out = std::fopen(file.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), out);
        std::fclose(out);
        std::FILE* in = std::fopen(file.c_str(), "rb");
        std::string read(bytes.size(), '\0');
        // The arguments of fread are evaluated before resize runs, so the full buffer is offered
        // and then cut to the number of bytes that arrived.
        read.resize(std::fread(read.data(), 1, read.size(), in));
        std::fclose(in);
        back.clear();
        size_t start = 0;
        // Start moves past the line feed before the next search uses it. For "a\nb\n" the pieces
        // are (0, 1) and (2, 1). Text after the last line feed would be dropped, but every name
        // was written with one, so none is lost.
        for (size_t nl = read.find('\n'); nl != std::string::npos; start = nl + 1, nl = read.find('\n', start))
            back.emplace_back(read, start, nl - start);
        benchmark::DoNotOptimize(back.data());
    }
    if (back != names) state.SkipWithError("the names did not come back");
}
BENCHMARK(BM_PlainWriteAndReadLines10000);

}  // namespace
