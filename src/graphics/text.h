// Text: line layout with inline markup, drawing in two layers, measuring and
// point lookup. Drawing, measuring and lookup all run the one line layout
// (LAYOUT_LINE_FRAGMENT) and replay its markers, so what is measured is what
// is drawn.
//
// Markup (only with tags on): "${" + 1..4 letters + an integer + "}":
//   F font slot (-1: the starting font), K text colour, KB background colour
//   (opaque; negative: back to the start), KP 16-colour palette, LM left
//   margin of wrapped lines, RM right margin. Character 8 + "{" .. "}" is a
//   hidden span, with tags on or off. Bad markup is drawn as text.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/fonts.h"
#include "foundation/numbers.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"

// Marker bytes of a laid-out line; every other byte is a character. Integers little-endian.
constexpr uint8_t TEXT_MARK_SET = 15;      // int16 field code, int32 value
constexpr uint8_t TEXT_MARK_PALETTE = 16;  // int32 palette number
constexpr uint8_t TEXT_MARK_COLOURS = 17;  // rebuild the text palette
constexpr uint8_t TEXT_MARK_FONT = 18;     // int32 font slot, -1 the starting font

// Field codes of TEXT_MARK_SET.
enum PrintStrField : int16_t {
    PSF_FGCOLOR = 4,
    PSF_BGCOLOR = 8,
    PSF_NOT_TRANSPARENT = 12,
    PSF_LEFTMARGIN = 20,
    PSF_RIGHTMARGIN = 24,
    PSF_X = 28,
    PSF_CHARNUM = 40,
};

// The renderer state. A copy takes one more reference to LOCALPAL;
// DUPLICATE_FROM gives the copy a palette of its own.
struct PRINTSTRSTATE {
    FONT* THEFONT = nullptr;
    int32_t FGCOLOR = 0;  // -1: the font's or a markup palette's own colour 1
    int32_t BGCOLOR = 0;
    bool NOT_TRANSPARENT = false;  // draw glyph background pixels in BGCOLOR
    FONT* INITIAL_FONT = nullptr;
    int32_t LEFTMARGIN = 0;   // indent of wrapped lines, from STARTX
    int32_t RIGHTMARGIN = 0;  // wrap limit, from STARTX
    int32_t X = 0;            // pen
    int32_t Y = 0;            // bottom of the current line
    int32_t STARTX = 0;
    int32_t CHARNUM = 0;  // next character to lay out, from 0
    Palette16* LOCALPAL = nullptr;  // counted: font colour index -> master index
    int32_t INITIAL_FGCOLOR = 0;
    int32_t INITIAL_BGCOLOR = 0;
    bool INITIAL_NOT_TRANS = false;

    PRINTSTRSTATE() = default;
    PRINTSTRSTATE(const PRINTSTRSTATE& o);
    PRINTSTRSTATE& operator=(const PRINTSTRSTATE& o);
    ~PRINTSTRSTATE();
    void DUPLICATE_FROM(const PRINTSTRSTATE& o);
};

// What text needs from the layers above, installed at start-up. Null entries do nothing.
struct TextHooks {
    // Gfx_printchar of a backend that draws text itself.
    void (*printchar)(int32_t ch, int32_t x, int32_t y, int32_t col) = nullptr;
    // The game's last 16-colour palette number (general-data word 38); null: no ${KP} tags.
    int32_t (*last_palette)() = nullptr;
    // VPAGE, the page that page -1 means.
    int (*vpage)() = nullptr;
};
extern TextHooks text_hooks;

// TEXTFG on TEXTBG (0: transparent), used by PRINTSTR and WRAPPRINT.
extern int32_t TEXTFG;
extern int32_t TEXTBG;

// ---- Layout --------------------------------------------------------------------------
// Lays out one line of z from state.CHARNUM and leaves state at the next
// line's start. Characters from endchar on are not laid out (the line is cut
// before character endchar - 1 when the text runs past endchar). The line
// always ends with markers setting X and CHARNUM; updatecharnum also marks
// CHARNUM after every tag and skipped span.
std::string LAYOUT_LINE_FRAGMENT(const std::string& z, int32_t endchar, PRINTSTRSTATE& state,
                                 int32_t& line_width, int32_t& line_height, int32_t wide, bool withtags,
                                 bool withnewlines, bool updatecharnum = false);
// Reads the tag whose name starts at offset (just after "${"); the index of
// its "}" or 0. action is the name in upper case.
int32_t PARSE_TAG(const std::string& z, int32_t offset, std::string& action, int32_t& arg);

// ---- Drawing -----------------------------------------------------------------------------
void BUILD_TEXT_PALETTE(PRINTSTRSTATE& state, const Palette16* srcpal);
// Applies one laid-out line to state; with reallydraw and a dest, draws its layer's glyphs.
void DRAW_LINE_FRAGMENT(Frame* dest, PRINTSTRSTATE& state, int layer, const std::string& parsed_line,
                        bool reallydraw);
// state comes with THEFONT, FGCOLOR, BGCOLOR and NOT_TRANSPARENT set.
// xpos, ypos and wide may be relative-position codes; 999999 wide means no wrapping.
void RENDER_TEXT(Frame* dest, PRINTSTRSTATE& state, const std::string& text, int32_t endchar, int32_t xpos,
                 int32_t ypos, int32_t wide, bool withtags, bool withnewlines);

void PRINTSTR(const std::string& text, int32_t x, int32_t y, int page, bool withtags = false,
              int32_t fontnum = 0);
// Outlined text (font 1) in col; also sets TEXTFG = col, TEXTBG = 0.
void EDGEPRINT(const std::string& text, int32_t x, int32_t y, int32_t col, int page, bool withtags = false,
               bool withnewlines = false);
// col -1 draws TEXTFG on TEXTBG; another colour draws on a transparent background.
void WRAPPRINT(const std::string& text, int32_t x, int32_t y, int32_t col, int page, int32_t wide,
               bool withtags = true, int32_t fontnum = 0);
void TEXTCOLOR(int32_t fg, int32_t bg);
std::string FGCOL_TEXT(const std::string& text, int32_t colour);
std::string BGCOL_TEXT(const std::string& text, int32_t colour);

// ---- Measuring ------------------------------------------------------------------------------
struct STRINGSIZE {
    int32_t H = 0;        // the font's OFFSET y plus every line's height
    int32_t W = 0;        // widest line
    int32_t ENDCHAR = 0;  // next character after the last laid-out line
    int32_t LASTW = 0;    // end position of the last line, from the origin
    int32_t LASTH = 0;
    int32_t LINES = 0;
    FONT* FINALFONT = nullptr;
};

struct STRINGCHARPOS {
    int32_t CHARNUM = 0;
    bool EXACTHIT = false;
    XYPAIR POS{0, 0};  // top-left of the character, in the text's coordinates
    int32_t H = 0;      // height of the font in force there
    int32_t LINEH = 0;
};

void TEXT_LAYOUT_DIMENSIONS(STRINGSIZE& retsize, const std::string& z, int32_t endchar, int32_t wide,
                            FONT* fontp, bool withtags, bool withnewlines);
int32_t TEXTWIDTH(const std::string& text, int32_t fontnum = 0, bool withtags = true, bool withnewlines = true);
// wide is resolved against the page's width (-1: VPAGE); newlines are honoured.
XYPAIR TEXTSIZE(const std::string& text, int32_t wide = 999999, int32_t fontnum = 0, bool withtags = true,
                 int page = -1);
int32_t LINEHEIGHT(int32_t fontnum = 0);
// The top-left corner of the charnum-th character, counting from 1.
void FIND_TEXT_CHAR_POSITION(STRINGCHARPOS& retsize, const std::string& text, int32_t charnum, int32_t wide,
                             int32_t fontnum = 0, bool withtags = true, int page = -1);
// The character under (seekx, seeky) of the text drawn at (xpos, ypos).
void FIND_POINT_IN_TEXT(STRINGCHARPOS& retsize, int32_t seekx, int32_t seeky, const std::string& z, int32_t wide,
                        int32_t xpos = 0, int32_t ypos = 0, int32_t fontnum = 0, bool withtags = true,
                        bool withnewlines = true);
