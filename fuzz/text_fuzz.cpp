// Game texts reach the text code straight from game data: lay out, draw,
// measure and look points up in any bytes, with markup on. The first bytes
// choose the options and positions; the rest is the text.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/surface.h"
#include "graphics/text.h"

namespace {

constexpr size_t HEADER = 8;

struct World {
    Frame* page = nullptr;
    Frame* page32 = nullptr;
    Surface* surf32 = nullptr;
    std::vector<RGBcolor> master = std::vector<RGBcolor>(256);

    World() {
        fuzzscratch::folder();  // installs the quiet error hook
        std::vector<int32_t> data(FONT_DATA_WORDS);
        GETDEFAULTFONT(data.data());
        SETFONT(data.data());
        page = FRAME_NEW(96, 48, 1, true);
        if (gfx_surfaceCreate_SW(40, 24, SF_32bit, SU_Source, &surf32) == 0) page32 = FRAME_WITH_SURFACE(surf32);
        for (int i = 0; i < 256; i++) master[i].col = 0xFF000000u | (uint32_t)i * 0x010101u;
        frame_hooks.vpage = [](int p) { return p == 0 ? world().page : nullptr; };
        frame_hooks.intpal = [] { return (const RGBcolor*)world().master.data(); };
        text_hooks.vpage = [] { return 0; };
        text_hooks.last_palette = [] { return 3; };
        text_hooks.printchar = [](int32_t, int32_t, int32_t, int32_t) {};
        primitive_hooks.uicolor = [](int32_t slot) { return slot; };
    }
    static World& world();
};

World& World::world() {
    // Never destroyed: libFuzzer may exit from any thread at any time.
    static World& w = *new World;
    return w;
}

int32_t signed16(const uint8_t* d, size_t at) { return (int16_t)(uint16_t)(d[at] | d[at + 1] << 8); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    World& w = World::world();
    if (size < HEADER) return 0;
    const uint8_t flags = data[0];
    const bool withnewlines = flags & 1;
    const int32_t fontnum = (flags >> 1) & 3;
    // Widths from 1 to a few hundred, or no wrapping at all.
    const int32_t wide = (flags & 0x80) ? 999999 : 1 + data[1] * 2;
    const int32_t x = signed16(data, 2) % 200, y = signed16(data, 4) % 100;
    const int32_t endchar = signed16(data, 6);
    const std::string text((const char*)data + HEADER, size - HEADER);

    // Drawing, on the whole page and under a clip set by the caller.
    TEXTCOLOR(data[1], flags & 8 ? 5 : 0);
    PRINTSTR(text, x, y, 0, true, fontnum);
    EDGEPRINT(text, x, y, 7, 0, true, withnewlines);
    WRAPPRINT(text, x, y, -1, 0, wide, true, fontnum);
    SETCLIP(8, 4, 60, 30, w.page);
    PRINTSTRSTATE st;
    st.THEFONT = GET_FONT(fontnum);
    st.FGCOLOR = flags & 0x10 ? -1 : 15;
    st.BGCOLOR = 2;
    st.NOT_TRANSPARENT = flags & 0x20;
    RENDER_TEXT(w.page, st, text, endchar, x, y, wide, true, withnewlines);
    if (w.page32) {
        PRINTSTRSTATE st32;
        st32.THEFONT = GET_FONT(fontnum);
        st32.FGCOLOR = 15;
        st32.NOT_TRANSPARENT = flags & 0x40;
        RENDER_TEXT(w.page32, st32, text, endchar, x / 4, y / 4, wide, true, withnewlines);
    }

    // Measuring and lookup must agree with one layout, whatever the bytes.
    STRINGSIZE size_out;
    TEXT_LAYOUT_DIMENSIONS(size_out, text, endchar, wide, GET_FONT(fontnum), true, withnewlines);
    TEXTWIDTH(text, fontnum, true, withnewlines);
    TEXTSIZE(text, wide, fontnum, true, 0);
    STRINGCHARPOS pos;
    FIND_TEXT_CHAR_POSITION(pos, text, endchar, wide, fontnum, true, 0);
    FIND_POINT_IN_TEXT(pos, x, y, text, wide, 0, 0, fontnum, true, withnewlines);
    FIND_POINT_IN_TEXT(pos, data[1], data[2], text, wide, x, y, fontnum, true, withnewlines);

    // One line on its own, with character numbers, replayed into a state.
    PRINTSTRSTATE lay;
    lay.THEFONT = lay.INITIAL_FONT = GET_FONT(fontnum);
    lay.RIGHTMARGIN = wide;
    for (int lines = 0; lines < 64 && lay.CHARNUM >= 0 && lay.CHARNUM < (int32_t)text.size(); lines++) {
        PRINTSTRSTATE copy = lay;
        int32_t lw = 0, lh = 0;
        const std::string line = LAYOUT_LINE_FRAGMENT(text, (int32_t)text.size(), copy, lw, lh, wide, true,
                                                      withnewlines, true);
        DRAW_LINE_FRAGMENT(nullptr, lay, 0, line, false);
    }
    return 0;
}
