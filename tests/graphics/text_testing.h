// Shared pieces of the text tests: the built-in fonts in the slots, a page
// to draw on, and the visible characters of laid-out lines.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/fonts.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "support/scoped_hooks.h"

namespace texttest {

// Puts back the shown-palette hooks a test replaces: allmodex installs its own
// for the whole program, and later tests draw through it.
class IntpalGuard {
public:
    IntpalGuard() : frame_(frame_hooks.intpal), mix_(palette16_hooks.intpal) {}
    ~IntpalGuard() {
        frame_hooks.intpal = frame_;
        palette16_hooks.intpal = mix_;
    }
    IntpalGuard(const IntpalGuard&) = delete;
    IntpalGuard& operator=(const IntpalGuard&) = delete;

private:
    const RGBcolor* (*frame_)();
    const RGBcolor* (*mix_)();
};

constexpr int OUTLINE = 14;  // UI colour 14 is the text outline colour; here it is master index 14

inline Frame*& test_page() {
    static Frame* page = nullptr;
    return page;
}

// Fonts from the built-in data (or the given data) in slots 0..2, page 0 a
// fresh w*h Frame, UI colour n = n. Everything is put back at the end.
class TextWorld {
public:
    explicit TextWorld(int w = 320, int h = 200, const int32_t* font_data = nullptr) {
        std::vector<int32_t> data(FONT_DATA_WORDS);
        if (font_data)
            data.assign(font_data, font_data + FONT_DATA_WORDS);
        else
            GETDEFAULTFONT(data.data());
        SETFONT(data.data());
        test_page() = FRAME_NEW(w, h, 1, true);
        frame_hooks.vpage = [](int page) { return page == 0 ? test_page() : nullptr; };
        text_hooks.vpage = [] { return 0; };
        primitive_hooks.uicolor = [](int32_t slot) { return slot; };
        TEXTCOLOR(0, 0);
    }
    ~TextWorld() {
        for (FONT*& f : FONTS) FONT_UNLOAD(&f);
        FRAME_UNLOAD(&test_page());
        TEXTCOLOR(0, 0);
    }
    Frame* page() const { return test_page(); }
    int px(int x, int y) const { return test_page()->image[y * test_page()->pitch + x]; }

  private:
    qeltest::ScopedHooks<FrameHooks> frame_{frame_hooks};
    qeltest::ScopedHooks<TextHooks> text_{text_hooks};
    qeltest::ScopedHooks<PrimitiveHooks> prim_{primitive_hooks};
};

// The characters of a laid-out line, markers left out.
inline std::string visible_chars(const std::string& line) {
    std::string out;
    for (size_t i = 0; i < line.size(); i++) {
        const uint8_t c = (uint8_t)line[i];
        if (c == TEXT_MARK_SET)
            i += 6;
        else if (c == TEXT_MARK_PALETTE || c == TEXT_MARK_FONT)
            i += 4;
        else if (c != TEXT_MARK_COLOURS)
            out += (char)c;
    }
    return out;
}

struct LaidLine {
    std::string chars;
    int32_t startx, width, height;
};

// Lays the whole text out line by line as the measuring code does.
inline std::vector<LaidLine> lay_out(const std::string& z, int32_t wide, bool withtags = true,
                                     bool withnewlines = true, int32_t fontnum = 0) {
    PRINTSTRSTATE st;
    st.THEFONT = st.INITIAL_FONT = GET_FONT(fontnum);
    st.RIGHTMARGIN = wide;
    std::vector<LaidLine> out;
    while (st.CHARNUM < (int32_t)z.size() && out.size() < 100) {
        PRINTSTRSTATE copy = st;
        int32_t w = 0, h = 0;
        const int32_t startx = st.X;
        const std::string line = LAYOUT_LINE_FRAGMENT(z, (int32_t)z.size(), copy, w, h, wide, withtags, withnewlines);
        out.push_back({visible_chars(line), startx, w, h});
        DRAW_LINE_FRAGMENT(nullptr, st, 0, line, false);
    }
    return out;
}

}  // namespace texttest
