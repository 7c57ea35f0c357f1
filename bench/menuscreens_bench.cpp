// The menu screens' per-tick work: one tick of the on-screen keyboard over a
// 358-slice collection with 40 keys in view (the key under the pointer and
// the keys' colours, drawing excluded) beside the same hit test and colour
// writes over a plain array; and the status screen's refresh of a 30-slice
// collection with 10 of the built-in stat planks beside a floor, copying the 45 texts it
// expands (the refresh also reads the hero, fills the planks and expands the
// codes: not the same work, only what no refresh can do without).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game/game_udts.h"
#include "game/menustuf_screens.h"
#include "gamedata/general.h"
#include "gamedata/heroes.h"
#include "gamedata/opengame.h"
#include "gamedata/uicolors.h"
#include "graphics/fonts.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/textslice.h"
#include "ui/plankmenu.h"

namespace {

Slice* key(Slice* parent, int32_t lookup, int x, int y, const std::string& text) {
    Slice* k = NewSliceOfType(slRectangle, parent, lookup);
    k->X = x;
    k->Y = y;
    k->Width = k->Height = 20;
    if (!text.empty())
        ChangeTextSlice(NewSliceOfType(slText, k, SL_VIRTUAL_KEYBOARD_BUTTONTEXT), text);
    return k;
}

// 358 slices: three pages of 36 letter keys, the four control keys, the
// entry text and 108 decorations; 40 keys in view.
Slice* keyboard_tree() {
    Slice* root = NewSliceOfType(slSpecial, nullptr, 0);
    root->Width = 320;
    root->Height = 200;
    ChangeTextSlice(NewSliceOfType(slText, root, SL_VIRTUAL_KEYBOARD_ENTRYTEXT), "typed");
    Slice* sel = NewSliceOfType(slSelect, root, SL_VIRTUAL_KEYBOARD_SELECT);
    sel->Y = 40;
    sel->Width = 320;
    sel->Height = 120;
    for (int page = 0; page < 3; page++) {
        Slice* p = NewSliceOfType(slContainer, sel, 0);
        p->Fill = YES;
        for (int i = 0; i < 36; i++)
            key(p, SL_VIRTUAL_KEYBOARD_BUTTON, 22 * (i % 12), 22 * (i / 12),
                std::string(1, 'a' + i % 26));
    }
    const int32_t controls[] = {SL_VIRTUAL_KEYBOARD_SHIFT, SL_VIRTUAL_KEYBOARD_SYMBOLS,
                                SL_VIRTUAL_KEYBOARD_DEL, SL_VIRTUAL_KEYBOARD_ENTER};
    for (int i = 0; i < 4; i++) key(root, controls[i], 30 * i, 170, "");
    for (int i = 0; i < 132; i++) NewSliceOfType(slContainer, root, 0);
    RefreshSliceTreeScreenPos(root);
    return root;
}

int count_slices(Slice* root) {
    int n = 1;
    for (Slice* sl = NextDescendent(root, root); sl; sl = NextDescendent(sl, root)) n++;
    return n;
}

void BM_KeyboardTick358Slices(benchmark::State& state) {
    SLICES_INIT();
    std::vector<int32_t> font(FONT_DATA_WORDS);
    GETDEFAULTFONT(font.data());
    SETFONT(font.data());
    VIRTUALKEYBOARDSCREENSTATE st;
    st.SL = keyboard_tree();
    st.ENTRY_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_ENTRYTEXT, st.SL, -1);
    st.SELECT_SL = LookupSlice(SL_VIRTUAL_KEYBOARD_SELECT, st.SL, -1);
    st.RESULT = "typed";
    VIRTUAL_KEYBOARD_REFRESH_ARRAY(st);
    if (count_slices(st.SL) != 358 || st.ARR.size() != 40) state.SkipWithError("wrong tree");
    int tick = 0;
    for (auto _ : state) {
        // The pointer between the keys half the time: the whole array is searched.
        const XYPAIR pos = tick++ % 2 ? XYPAIR{21, 61} : XYPAIR{250, 85};
        st.PUSHED_SL = VIRTUAL_KEYBOARD_BUTTON_AT_POS(st, pos);
        VIRTUAL_KEYBOARD_DISPLAY_REFRESH(st);
        benchmark::DoNotOptimize(st.PUSHED_SL);
    }
    DeleteSlice(st.SL);
}
BENCHMARK(BM_KeyboardTick358Slices)->Unit(benchmark::kMicrosecond);

// The baseline: the same 40 point tests and colour writes over plain records.
void BM_KeyboardTickPlainArray(benchmark::State& state) {
    struct Key {
        RECTTYPE r;
        int32_t bg;
    };
    std::vector<Key> keys(40);
    for (int i = 0; i < 40; i++) {
        keys[i].r.X = 22 * (i % 12);
        keys[i].r.Y = 40 + 22 * (i / 12);
        keys[i].r.WIDE = keys[i].r.HIGH = 20;
    }
    int tick = 0;
    for (auto _ : state) {
        const XYPAIR pos = tick++ % 2 ? XYPAIR{21, 61} : XYPAIR{250, 85};
        int pushed = -1;
        for (int i = 0; i < 40 && pushed < 0; i++)
            if (RECT_COLLIDE_POINT(keys[i].r, pos)) pushed = i;
        for (int i = 0; i < 40; i++) keys[i].bg = UILOOK[i == pushed ? 2 : 1];
        benchmark::DoNotOptimize(keys.data());
    }
}
BENCHMARK(BM_KeyboardTickPlainArray)->Unit(benchmark::kMicrosecond);

// ---- The status screen --------------------------------------------------------------------

// 30 slices: 25 texts with the hero's codes, the stat list and 4 hiding slices.
Slice* status_tree() {
    Slice* root = NewSliceOfType(slSpecial, nullptr, 0);
    const char* codes[] = {"${HERONAME}", "${LEVLABEL} ${LEV}", "${EXPCUR}/${EXPNEXT}",
                           "${HPCUR}/${HPMAX}", "${MPCUR}/${MPMAX}"};
    for (int i = 0; i < 25; i++) ChangeTextSlice(NewSliceOfType(slText, root, 0), codes[i % 5]);
    NewSliceOfType(slContainer, root, -102004);
    for (int32_t code : {-102005, -102006, -102007, -102028})
        NewSliceOfType(slRectangle, root, code);
    return root;
}

void BM_StatusScreenRefresh30Slices(benchmark::State& state) {
    SLICES_INIT();
    std::vector<int32_t> font(FONT_DATA_WORDS);
    GETDEFAULTFONT(font.data());
    SETFONT(font.data());
    // A game folder of one hero, written by the engine's own writer.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "qel_status_bench";
    std::filesystem::create_directories(dir);
    const std::string saved_dir = WORKINGDIR, saved_game = GAME;
    WORKINGDIR = dir.string();
    GAME = WORKINGDIR + "/bench";
    SETFIXBIT(fixHeroElementals, YES);
    HERODEF def(0);
    def.NAME = "Hero";
    SAVEHERODATA(def, 0);
    GAM.HERO[0].ID = 0;
    GAM.HERO[0].NAME = "Hero";
    STATUSSCREENSTATE st;
    st.SL = status_tree();
    st.SLOT = 0;
    STATUS_SCREEN_REFRESH(st);
    if (LookupSlice(-102004, st.SL, -1)->NumChildren != 10)
        state.SkipWithError("not 10 stat planks");
    for (auto _ : state) STATUS_SCREEN_REFRESH(st);
    DeleteSlice(st.SL);
    GAM.HERO[0] = HEROSTATE{};
    WORKINGDIR = saved_dir;
    GAME = saved_game;
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_StatusScreenRefresh30Slices)->Unit(benchmark::kMicrosecond);

// The floor: copying the 25 texts and 20 plank texts the refresh expands.
void BM_StatusScreenFloorCopy45Texts(benchmark::State& state) {
    std::vector<std::string> from(45, "${HPCUR}/${HPMAX}"), to(45);
    for (auto _ : state) {
        for (size_t i = 0; i < from.size(); i++) to[i] = from[i];
        benchmark::DoNotOptimize(to.data());
    }
}
BENCHMARK(BM_StatusScreenFloorCopy45Texts)->Unit(benchmark::kMicrosecond);

}  // namespace
