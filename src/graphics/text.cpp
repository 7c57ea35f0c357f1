/*
 * Lays out strings with optional markup tags into lines, draws them glyph by glyph and measures
 * them. Layout turns one line of source text into a byte string that mixes characters with binary
 * markers; a replay of that string then moves the pen, switches fonts and colours and, when asked,
 * draws. Layout runs on a throwaway copy of the state, and the replay brings the real state to
 * where the next line starts, so the two must agree on the marker format. Measuring uses the same
 * layout and replay without a destination, which keeps sizes in step with what is drawn. Copies of
 * a state share one counted text palette unless they are made with DUPLICATE_FROM.
 */
#include "graphics/text.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "foundation/debuglog.h"
#include "graphics/primitives.h"
#include "graphics/primitives_internal.h"

TextHooks text_hooks;
// The current text colours: TEXTCOLOR and EDGEPRINT set them, PRINTSTR reads them, and so does
// WRAPPRINT when its colour is -1.
int32_t TEXTFG = 0;
int32_t TEXTBG = 0;

// ---- Renderer state ---------------------------------------------------------------------

namespace {

Palette16* pal_ref(Palette16* p) {
    if (p) p->refcount++;
    return p;
}

// The text palette is counted by the states that share it; the last one deletes it.
void pal_release(Palette16*& p) {
    if (p && --p->refcount < 1) PALETTE16_DELETE(&p);
    p = nullptr;
}

}  // namespace

// The default constructor runs first because the assignment releases whatever LOCALPAL held
// before, so that pointer must already have a defined value.
PRINTSTRSTATE::PRINTSTRSTATE(const PRINTSTRSTATE& o) : PRINTSTRSTATE() { *this = o; }

PRINTSTRSTATE& PRINTSTRSTATE::operator=(const PRINTSTRSTATE& o) {
    if (this == &o) return *this;
    // The old palette is released only after the new one has gained its reference. If both states
    // share one palette with a count of 1 per holder, releasing first could delete it while it is
    // still being copied.
    Palette16* keep = LOCALPAL;
    THEFONT = o.THEFONT;
    FGCOLOR = o.FGCOLOR;
    BGCOLOR = o.BGCOLOR;
    NOT_TRANSPARENT = o.NOT_TRANSPARENT;
    INITIAL_FONT = o.INITIAL_FONT;
    LEFTMARGIN = o.LEFTMARGIN;
    RIGHTMARGIN = o.RIGHTMARGIN;
    X = o.X;
    Y = o.Y;
    STARTX = o.STARTX;
    CHARNUM = o.CHARNUM;
    LOCALPAL = pal_ref(o.LOCALPAL);
    INITIAL_FGCOLOR = o.INITIAL_FGCOLOR;
    INITIAL_BGCOLOR = o.INITIAL_BGCOLOR;
    INITIAL_NOT_TRANS = o.INITIAL_NOT_TRANS;
    pal_release(keep);
    return *this;
}

PRINTSTRSTATE::~PRINTSTRSTATE() { pal_release(LOCALPAL); }

// A plain assignment shares the palette, and BUILD_TEXT_PALETTE writes into it in place, so a
// colour change in one state would show in the other. This gives the state its own palette.
// RENDER_TEXT needs that because its two layers stand on different lines at the same moment.
void PRINTSTRSTATE::DUPLICATE_FROM(const PRINTSTRSTATE& o) {
    *this = o;
    if (!LOCALPAL) return;
    Palette16* own = PALETTE16_DUPLICATE(LOCALPAL);
    // The duplicate has exactly one holder at this point, whatever the count of its source.
    own->refcount = 1;
    pal_release(LOCALPAL);
    LOCALPAL = own;
}

// ---- Layout -------------------------------------------------------------------------------

namespace {

// Low byte first; get16 extends the sign again, so -1 is stored as FF FF and read back as -1.
void put16(std::string& out, int32_t v) {
    const uint16_t u = (uint16_t)v;
    out += (char)(u & 0xFF);
    out += (char)(u >> 8);
}

// Low byte first, so 300 becomes 2C 01 00 00. The bytes may equal a marker code or a printable
// character, hence a laid-out line can only be walked with read_item and not searched byte by
// byte.
void put32(std::string& out, int32_t v) {
    const uint32_t u = (uint32_t)v;
    for (int i = 0; i < 4; i++) out += (char)((u >> (8 * i)) & 0xFF);
}

int32_t get16(const std::string& s, size_t at) {
    return (int16_t)(uint16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8);
}

int32_t get32(const std::string& s, size_t at) {
    uint32_t u = 0;
    for (int i = 0; i < 4; i++) u |= (uint32_t)(uint8_t)s[at + i] << (8 * i);
    return (int32_t)u;
}

// Shared by the layout, which applies a value as it writes the marker, and by the replay, which
// applies it as it reads the marker. A code without a case here is ignored.
void set_field(PRINTSTRSTATE& st, int32_t code, int32_t value) {
    switch (code) {
        case PSF_FGCOLOR: st.FGCOLOR = value; break;
        case PSF_BGCOLOR: st.BGCOLOR = value; break;
        case PSF_NOT_TRANSPARENT: st.NOT_TRANSPARENT = value != 0; break;
        case PSF_LEFTMARGIN: st.LEFTMARGIN = value; break;
        case PSF_RIGHTMARGIN: st.RIGHTMARGIN = value; break;
        case PSF_X: st.X = value; break;
        case PSF_CHARNUM: st.CHARNUM = value; break;
        default: break;
    }
}

// One item of a laid-out line: a character or a marker with its arguments.
struct LineItem {
    enum Kind { CHAR, SET, PALETTE, COLOURS, FONT, END } kind;
    uint8_t ch;     // CHAR
    int32_t a, b;   // SET: code, value; PALETTE and FONT: the number
    size_t len;     // bytes taken
};

// A marker cut short by the end of the line ends the line.
LineItem read_item(const std::string& s, size_t i) {
    const uint8_t c = (uint8_t)s[i];
    const size_t left = s.size() - i;
    switch (c) {
        case TEXT_MARK_SET:
            // One marker byte, two for the field code and four for the value make seven.
            if (left < 7) break;
            return {LineItem::SET, 0, get16(s, i + 1), get32(s, i + 3), 7};
        case TEXT_MARK_PALETTE:
        case TEXT_MARK_FONT:
            if (left < 5) break;
            return {c == TEXT_MARK_FONT ? LineItem::FONT : LineItem::PALETTE, 0, get32(s, i + 1), 0, 5};
        case TEXT_MARK_COLOURS: return {LineItem::COLOURS, 0, 0, 0, 1};
        default: return {LineItem::CHAR, c, 0, 0, 1};
    }
    // The item takes all the bytes that are left, so a loop that advances by len stops here.
    return {LineItem::END, 0, 0, 0, left};
}

// Appends a set item and applies it to the layout's own state.
void set_item(std::string& out, PRINTSTRSTATE& st, PrintStrField code, int32_t value) {
    out += (char)TEXT_MARK_SET;
    put16(out, code);
    put32(out, value);
    set_field(st, code, value);
}

// The markers of a valid tag (applied to st), or false when the tag is not markup.
bool encode_tag(const std::string& action, int32_t arg, int32_t wide, PRINTSTRSTATE& st, std::string& out,
                int32_t& line_height) {
    // -1 goes back to the font the text started with. An empty slot or a number out of range
    // refuses the tag, and its text is then shown as it stands.
    if (action == "F") {
        FONT* f = nullptr;
        if (arg == -1)
            f = st.INITIAL_FONT;
        else if (arg >= 0 && arg < FONT_SLOTS)
            f = FONTS[arg];
        if (!f) return false;
        out += (char)TEXT_MARK_FONT;
        put32(out, arg);
        st.THEFONT = f;
        // A taller font raises the whole line; a smaller one does not lower it again.
        line_height = std::max(line_height, f->H);
    } else if (action == "K") {
        // A negative number restores the starting colour. The marker carries the resolved colour
        // and not the tag's number, and the COLOURS marker after it makes the replay rebuild its
        // palette.
        if (arg > 255) return false;
        set_item(out, st, PSF_FGCOLOR, arg < 0 ? st.INITIAL_FGCOLOR : arg);
        out += (char)TEXT_MARK_COLOURS;
    } else if (action == "KB") {
        if (arg > 255) return false;
        // Choosing a background colour also makes the text opaque, and a negative number restores
        // both the starting background and the starting transparency. The flag is written only
        // when it changes; -1 stands for true, as set_field tests for non-zero.
        const bool opaque = arg >= 0 ? true : st.INITIAL_NOT_TRANS;
        if (opaque != st.NOT_TRANSPARENT) set_item(out, st, PSF_NOT_TRANSPARENT, opaque ? -1 : 0);
        set_item(out, st, PSF_BGCOLOR, arg >= 0 ? arg : st.INITIAL_BGCOLOR);
        out += (char)TEXT_MARK_COLOURS;
    } else if (action == "KP") {
        // Without the hook there is no known upper bound, so the tag is refused. The palette does
        // not affect widths, so st stays unchanged and the marker alone carries the number to the
        // replay.
        if (!text_hooks.last_palette || arg < 0 || arg > text_hooks.last_palette()) return false;
        out += (char)TEXT_MARK_PALETTE;
        put32(out, arg);
    } else if (action == "LM") {
        set_item(out, st, PSF_LEFTMARGIN, arg);
    } else if (action == "RM") {
        // The argument is a distance from the right edge: with wide 320 and arg 20 the margin
        // becomes 300. The unsigned subtraction wraps on extreme arguments, where a signed one
        // would be undefined.
        set_item(out, st, PSF_RIGHTMARGIN, (int32_t)((uint32_t)wide - (uint32_t)arg));
    } else {
        return false;
    }
    return true;
}

}  // namespace

// offset is the first character after the opening "${", and the result is the index of the closing
// brace. 0 can mean "not a tag" because a real brace is at least two past offset. For "${K-1}"
// with offset 2 this gives action K, arg -1 and returns 5. arg is written only on success, but
// action may be overwritten on failure too.
int32_t PARSE_TAG(const std::string& z, int32_t offset, std::string& action, int32_t& arg) {
    if (offset < 0) return 0;
    const size_t close = z.find('}', (size_t)offset + 2);
    if (close == std::string::npos) return 0;
    size_t p = (size_t)offset;
    action.clear();
    // Four letters at most are taken; a fifth falls through to the digit loop and rejects the tag.
    while (p < close && action.size() < 4 && std::isalpha((unsigned char)z[p]))
        action += (char)std::toupper((unsigned char)z[p++]);
    if (action.empty()) return 0;
    // The rest must be a whole integer: an optional minus and digits, in range.
    bool neg = false;
    if (p < close && z[p] == '-') {
        neg = true;
        p++;
    }
    // A tag needs a number, so a name alone or a name with only a minus is rejected.
    if (p == close) return 0;
    int64_t v = 0;
    for (; p < close; p++) {
        if (!std::isdigit((unsigned char)z[p])) return 0;
        v = v * 10 + (z[p] - '0');
        // Checked after each digit, so v cannot overflow 64 bits however long the number is. One
        // more than INT32_MAX passes here because -2147483648 is valid; without the minus it is
        // rejected below.
        if (v > (int64_t)INT32_MAX + 1) return 0;
    }
    if (neg) v = -v;
    if (v > INT32_MAX || v < INT32_MIN) return 0;
    arg = (int32_t)v;
    return (int32_t)close;
}

// Pen and margin arithmetic wraps (wrap_add): margins and positions come
// from game texts and may be anything.
std::string LAYOUT_LINE_FRAGMENT(const std::string& z, int32_t endchar, PRINTSTRSTATE& st, int32_t& line_width,
                                 int32_t& line_height, int32_t wide, bool withtags, bool withnewlines,
                                 bool updatecharnum) {
    std::string out;
    // st must have a font. Both output values are set on all paths; line_width is the pen position
    // at the line's end, so it counts from zero and not from STARTX.
    line_height = st.THEFONT->H;
    const int32_t len = (int32_t)z.size();
    // The last space on the line: where it is and how the line stood just before it.
    bool have_space = false;
    int32_t space_pos = 0, space_penx = 0, space_height = 0;
    size_t space_outlen = 0;
    // The cut point: the line as it stood before character endchar - 1 (or
    // before whatever skipped over it; the line's start when that lies before it).
    int32_t cut_penx = st.X;
    size_t cut_outlen = 0;
    // When the cut lies before this line, cut_outlen stays 0 and the whole line is trimmed away
    // below. RENDER_TEXT relies on this for the line it lays out beyond the last one shown.
    bool cut_taken = endchar - 1 < st.CHARNUM;
    // Characters put on the line so far; when there are none, an overlong character is accepted
    // anyway.
    int32_t visible = 0;
    std::string action;
    // Tracked character numbers always name the next character to lay out,
    // so a lookup walking the line counts on from the right place.
    int32_t p = st.CHARNUM;

    while (p < len) {
        // The loop goes on past the cut, so wrapping and height are worked out from the full line
        // and words do not jump to another line as endchar grows. For "hello" on one line with
        // endchar 3, the cut is taken at p = 2, and the output is later trimmed to "he".
        if (!cut_taken && p >= endchar - 1) {
            cut_penx = st.X;
            cut_outlen = out.size();
            cut_taken = true;
        }
        const uint8_t ch = (uint8_t)z[p];
        // The newline is consumed but not written out. The next line then begins at STARTX, while
        // a wrapped line begins at STARTX plus LEFTMARGIN.
        if (ch == 10 && withnewlines) {
            p++;
            if (p < endchar) {
                line_width = st.X;
                set_item(out, st, PSF_X, st.STARTX);
            } else {
                out.resize(cut_outlen);
                line_width = cut_penx;
                set_item(out, st, PSF_X, cut_penx);
            }
            set_item(out, st, PSF_CHARNUM, p);
            return out;
        }
        // Byte 8 followed by a braced span is skipped whole and takes no width. If no closing
        // brace follows, the byte is handled by the checks below like other input.
        if (ch == 8 && p + 1 < len && z[p + 1] == '{') {
            const size_t close = z.find('}', (size_t)p + 2);
            if (close != std::string::npos) {
                // A replay that counts one source character per CHAR item would fall behind after
                // a skipped span, so the marker sets the count right.
                if (updatecharnum) set_item(out, st, PSF_CHARNUM, (int32_t)close + 1);
                p = (int32_t)close + 1;
                continue;
            }
        }
        if (ch >= TEXT_MARK_SET && ch <= TEXT_MARK_FONT) {
            // A raw marker byte must never reach the laid-out line; the byte
            // after it goes too, so that a marker's argument is not shown either.
            p = std::min(p + 2, len);
            if (updatecharnum) set_item(out, st, PSF_CHARNUM, p);
            continue;
        }
        if (ch == '$' && withtags && p + 1 < len && z[p + 1] == '{') {
            int32_t arg = 0;
            const int32_t close = PARSE_TAG(z, p + 2, action, arg);
            if (close) {
                const size_t before = out.size();
                // The tag is tried on a copy. If it is refused, st, the height and the output are
                // as before, and the dollar sign is laid out as an ordinary character, with the
                // rest of the tag following it.
                PRINTSTRSTATE trial = st;
                int32_t h = line_height;
                if (encode_tag(action, arg, wide, trial, out, h)) {
                    st = trial;
                    line_height = h;
                    if (updatecharnum) set_item(out, st, PSF_CHARNUM, close + 1);
                    p = close + 1;
                    continue;
                }
                out.resize(before);
            }
        }
        // Recorded before the space is added, so a break here leaves the space out of both the
        // output and the width. The height is kept as well, so that a taller font chosen after the
        // space does not stretch this line.
        if (ch == ' ') {
            have_space = true;
            space_pos = p;
            space_outlen = out.size();
            space_penx = st.X;
            space_height = line_height;
        }
        const int32_t advance = st.THEFONT->W[ch];
        st.X = wrap_add(st.X, advance);
        // Ending exactly on the margin still fits. RIGHTMARGIN counts from STARTX and not from
        // LEFTMARGIN.
        if (st.X <= wrap_add(st.STARTX, st.RIGHTMARGIN)) {
            out += (char)ch;
            visible++;
            p++;
            continue;
        }
        // The line is full.
        const int32_t room = (int32_t)(((int64_t)st.RIGHTMARGIN - st.LEFTMARGIN) * 3 / 5);
        if (have_space && (int64_t)st.X - space_penx < room) {
            // Tags after the space are dropped from the output here, but st has already applied
            // them. A caller must therefore throw st away and replay the output; the next line
            // starts after the space and meets those tags again.
            out.resize(cut_taken ? std::min(cut_outlen, space_outlen) : space_outlen);
            if (space_pos < endchar) {
                line_width = space_penx;
                set_item(out, st, PSF_X, wrap_add(st.STARTX, st.LEFTMARGIN));
            } else {
                line_width = cut_penx;
            }
            line_height = space_height;
            // One past the space, so the space that caused the break is not carried to the next
            // line.
            set_item(out, st, PSF_CHARNUM, space_pos + 1);
            return out;
        }
        // A character wider than the whole line is taken regardless. Otherwise CHARNUM would not
        // advance and callers would lay out the same line forever.
        if (visible == 0) {
            out += (char)ch;
            p++;
        } else {
            st.X = wrap_add(st.X, -advance);  // the character moves to the next line
        }
        break;
    }
    if (!cut_taken) {  // a tag or span at the end jumped over endchar - 1
        cut_penx = st.X;
        cut_outlen = out.size();
    }
    // The line went beyond endchar, so it is trimmed to the cut and the pen is left there. With p
    // equal to endchar nothing is cut, and the pen goes to the start of the next line.
    if (p > endchar) {
        out.resize(cut_outlen);
        line_width = cut_penx;
        set_item(out, st, PSF_X, cut_penx);
    } else {
        line_width = st.X;
        set_item(out, st, PSF_X, wrap_add(st.STARTX, st.LEFTMARGIN));
    }
    // Each return path ends with this marker, since it is how the replay tells the caller where
    // the next line begins.
    set_item(out, st, PSF_CHARNUM, p);
    return out;
}

// ---- Drawing ----------------------------------------------------------------------------------

namespace {

int32_t uicolor(int32_t slot) { return primitive_hooks.uicolor ? primitive_hooks.uicolor(slot) : 0; }

// -1 stands for the current page. The result is null when the frame hook is not set, which callers
// have to expect.
Frame* page_frame(int page) {
    if (page == -1 && text_hooks.vpage) page = text_hooks.vpage();
    return frame_hooks.vpage ? frame_hooks.vpage(page) : nullptr;
}

// One glyph of a layer through the text palette, clipped; colour 0 is skipped unless opaque.
void draw_glyph(Frame* dest, const CLIPSTATE& clip, const FONTLAYER* layer, const FONTCHAR& g, int64_t x64,
                int64_t y64, const Palette16* pal, bool opaque) {
    // Both the clip and the glyph edges are inclusive, hence the -1. The work is in 64 bits
    // because wrapped pen positions can lie near the 32-bit limits, where adding the glyph size
    // would overflow.
    const int64_t x0 = std::max<int64_t>(x64, clip.l), x1 = std::min<int64_t>(x64 + g.W - 1, clip.r);
    const int64_t y0 = std::max<int64_t>(y64, clip.t), y1 = std::min<int64_t>(y64 + g.H - 1, clip.b);
    if (x0 > x1 || y0 > y1 || !layer->SPR || !layer->SPR->image) return;
    // Inside the clip now, so the glyph's corner is within reach of 32 bits.
    const int32_t x = (int32_t)x64, y = (int32_t)y64;
    const uint8_t* src = layer->SPR->image + g.OFFSET;
    if (dest->image) {
        const uint8_t* map = pal->col;
        for (int32_t row = y0; row <= y1; row++) {
            // Shifted by -x, so the destination column indexes the glyph row and the frame row
            // alike.
            const uint8_t* s = src + (row - y) * g.W - x;
            uint8_t* d = dest->image + (intptr_t)row * dest->pitch;
            if (opaque) {
                for (int32_t col = x0; col <= x1; col++) d[col] = map[s[col]];
            } else {
                // Eight pixels at a time without a branch per pixel: map all
                // eight, then blend them in where the glyph has ink. A row that
                // is not a multiple of eight ends with a chunk overlapping the
                // one before; blending the same pixels twice changes nothing.
                const int32_t n = x1 - x0 + 1;
                if (n < 8) {
                    for (int32_t col = x0; col <= x1; col++)
                        if (const uint8_t v = s[col]) d[col] = map[v];
                    continue;
                }
                for (int32_t col = x0;; col += 8) {
                    // The last chunk is pulled back to end at x1, so nothing past the clip is read
                    // or written. A row of 11 pixels is done as columns 0 to 7 and then 3 to 10.
                    if (col > x1 - 7) col = x1 - 7;
                    uint64_t eight;
                    std::memcpy(&eight, s + col, 8);
                    // Wholly blank chunks are skipped, and the bit scan below needs this test, as
                    // __builtin_ctzll is undefined for zero.
                    if (eight) {
                        constexpr uint64_t low7 = 0x7F7F7F7F7F7F7F7Full;
                        // Gives 1 in each byte that is not zero. Adding 7F to the low seven bits
                        // sets the top bit unless they are all zero: 03 gives 82, 00 gives 7F. The
                        // largest sum is FE, so no carry reaches the next byte, and the OR with
                        // eight catches bytes such as 80.
                        const uint64_t ink = ((eight | ((eight & low7) + low7)) & ~low7) >> 7;
                        // Spreads each 1 to FF, a mask of the bytes to replace.
                        const uint64_t keep = ink * 0xFF;
                        // Glyphs of one colour (every 1-bit font and its outline) take one lookup.
                        const uint8_t first = (uint8_t)(eight >> (__builtin_ctzll(ink) & ~7));
                        uint64_t mapped = 0x0101010101010101ull * map[first];
                        // ink * first rebuilds the chunk as if all its ink had the first colour; a
                        // difference means several colours, and then each byte is looked up by
                        // itself.
                        if (eight != ink * first) {
                            mapped = 0;
                            for (int i = 0; i < 8; i++) mapped |= (uint64_t)map[(eight >> (8 * i)) & 0xFF] << (8 * i);
                        }
                        uint64_t cur;
                        std::memcpy(&cur, d + col, 8);
                        cur = (cur & ~keep) | (mapped & keep);
                        std::memcpy(d + col, &cur, 8);
                    }
                    if (col == x1 - 7) break;
                }
            }
        }
    } else if (dest->surf && dest->surf->format == SF_32bit) {
        // The text palette gives an index into the master palette here, not a colour. Without a
        // master palette the pixels come out as opaque black.
        const RGBcolor* master = frame_hooks.intpal ? frame_hooks.intpal() : nullptr;
        for (int32_t row = y0; row <= y1; row++) {
            const uint8_t* s = src + (row - y) * g.W - x;
            for (int32_t col = x0; col <= x1; col++) {
                const uint8_t v = s[col];
                if (v || opaque) dest->surf->pixel32(col, row).col = master ? master[pal->col[v]].col : 0xFF000000u;
            }
        }
    } else if (dest->surf) {
        for (int32_t row = y0; row <= y1; row++) {
            const uint8_t* s = src + (row - y) * g.W - x;
            for (int32_t col = x0; col <= x1; col++) {
                const uint8_t v = s[col];
                if (v || opaque) dest->surf->pixel8(col, row) = pal->col[v];
            }
        }
    }
}

}  // namespace

// The order of the writes matters: the source palette first, then background in entry 0 and
// foreground in entry 1, then the outline colour, which therefore wins if it names one of those
// entries. A foreground of -1 keeps the source's own entry 1.
void BUILD_TEXT_PALETTE(PRINTSTRSTATE& state, const Palette16* srcpal) {
    if (!state.LOCALPAL) {
        state.LOCALPAL = PALETTE16_NEW(16);
        state.LOCALPAL->refcount = 1;
    }
    Palette16* pal = state.LOCALPAL;
    if (srcpal) {
        const int32_t n = std::clamp(srcpal->numcolors, 0, 256);
        std::memcpy(pal->col, srcpal->col, (size_t)n);
        pal->numcolors = srcpal->numcolors;
    }
    pal->col[0] = (uint8_t)state.BGCOLOR;
    if (state.FGCOLOR >= 0) pal->col[1] = (uint8_t)state.FGCOLOR;
    if (!srcpal && state.FGCOLOR == -1) DEBUG("render_text: Drawing a font without a palette or foreground colour!");
    if (state.THEFONT && state.THEFONT->OUTLINE_COL >= 1 && state.THEFONT->OUTLINE_COL < 256)
        pal->col[state.THEFONT->OUTLINE_COL] = (uint8_t)uicolor(14);
}

// Replays a laid-out line into state: with reallydraw false or no destination it draws nothing,
// but pen, font, margins and CHARNUM still move. That is what makes it usable for measuring and
// for lines outside the clip.
void DRAW_LINE_FRAGMENT(Frame* dest, PRINTSTRSTATE& state, int layer, const std::string& parsed_line,
                        bool reallydraw) {
    reallydraw = reallydraw && dest;
    const CLIPSTATE* clip = dest ? &GET_CLIPRECT(dest) : nullptr;
    for (size_t i = 0; i < parsed_line.size();) {
        const LineItem it = read_item(parsed_line, i);
        i += it.len;
        switch (it.kind) {
            case LineItem::SET: set_field(state, it.a, it.b); break;
            case LineItem::FONT: {
                if (it.a < -1 || it.a >= FONT_SLOTS) {
                    gfx_report(errShowBug, "draw_line_fragment: invalid font!");
                    break;
                }
                FONT* f = it.a == -1 ? state.INITIAL_FONT : FONTS[it.a];
                if (!f) {
                    gfx_report(errShowBug, "draw_line_fragment: NULL font!");
                    break;
                }
                state.THEFONT = f;
                if (reallydraw) {
                    // A palette tag leaves FGCOLOR at -1; changing the font afterwards goes back
                    // to the starting colour.
                    if (state.FGCOLOR == -1) state.FGCOLOR = state.INITIAL_FGCOLOR;
                    BUILD_TEXT_PALETTE(state, f->PAL);
                }
                break;
            }
            case LineItem::PALETTE:
                if (reallydraw) {
                    Palette16* pal = PALETTE16_LOAD(it.a, SPRTYPEINVALID, 0, true);
                    // -1 lets the loaded palette's own entry 1 show. The palette can be unloaded
                    // right after the build, since its colours have been copied.
                    state.FGCOLOR = -1;
                    BUILD_TEXT_PALETTE(state, pal);
                    PALETTE16_UNLOAD(&pal);
                }
                break;
            case LineItem::COLOURS:
                if (reallydraw) BUILD_TEXT_PALETTE(state, state.THEFONT->PAL);
                break;
            case LineItem::CHAR: {
                FONT* font = state.THEFONT;
                const uint8_t c = it.ch;
                // Only layer 1 reports characters, so a line replayed once per layer reports each
                // of them once. It happens for lines that are not drawn too.
                if (layer == 1 && text_hooks.printchar) text_hooks.printchar(c, state.X, state.Y, state.FGCOLOR);
                const FONTLAYER* fl = font->LAYERS[layer];
                // Glyphs starting right of the clip are skipped, but the pen below still moves, so
                // later items and both layers keep the same positions.
                if (reallydraw && fl && state.X <= clip->r) {
                    // A caller that draws a line itself may not have built the text palette yet.
                    if (!state.LOCALPAL) BUILD_TEXT_PALETTE(state, font->PAL);
                    const FONTCHAR& g = fl->CHDATA[c];
                    // Y is the bottom of the line, so the glyph's top lies font->H above it. With
                    // Y 16, an 8 pixel font starts at 8 and a 16 pixel font at 0, and mixed fonts
                    // share a bottom edge.
                    draw_glyph(dest, *clip, fl, g, (int64_t)state.X + g.OFFX, (int64_t)state.Y + g.OFFY - font->H, state.LOCALPAL,
                               layer == 1 && state.NOT_TRANSPARENT);
                }
                state.X = wrap_add(state.X, font->W[c]);
                break;
            }
            case LineItem::END: break;
        }
    }
}

void RENDER_TEXT(Frame* dest, PRINTSTRSTATE& state, const std::string& text, int32_t endchar, int32_t xpos,
                 int32_t ypos, int32_t wide, bool withtags, bool withnewlines) {
    if (!dest) {
        gfx_report(errShowBug, "RENDER_TEXT: NULL dest");
        return;
    }
    if (!state.THEFONT) {
        gfx_report(errShowBug, "RENDER_TEXT: NULL font");
        return;
    }
    // Switching to dest resets the clip to the whole of it; a clip the caller
    // set on dest itself stays, as it does for every other drawing call.
    const CLIPSTATE& clip = GET_CLIPRECT(dest);
    // The width is resolved before the position, because a position that depends on the text's
    // size needs the wrapped layout, and that depends on the width.
    wide = RELATIVE_POS(wide, dest->w, 0);
    XYPAIR size{0, 0};
    if (relpos_needs_size(xpos) || relpos_needs_size(ypos)) {
        STRINGSIZE s;
        TEXT_LAYOUT_DIMENSIONS(s, text, endchar, wide, state.THEFONT, withtags, withnewlines);
        size = {s.W, s.H};
    }
    xpos = RELATIVE_POS(xpos, dest->w, size.X);
    ypos = RELATIVE_POS(ypos, dest->h, size.Y);

    BUILD_TEXT_PALETTE(state, state.THEFONT->PAL);
    // The starting values must be stored before the first layout, as tags with -1 return to them.
    state.INITIAL_FONT = state.THEFONT;
    state.INITIAL_FGCOLOR = state.FGCOLOR;
    state.INITIAL_BGCOLOR = state.BGCOLOR;
    state.INITIAL_NOT_TRANS = state.NOT_TRANSPARENT;
    state.CHARNUM = 0;
    state.X = wrap_add(xpos, state.THEFONT->OFFSET.X);
    state.Y = wrap_add(ypos, state.THEFONT->OFFSET.Y);
    state.STARTX = state.X;
    state.LEFTMARGIN = 0;
    state.RIGHTMARGIN = wide;
    PRINTSTRSTATE upper;
    // Copied only once the state is complete: upper replays the same lines from the same start,
    // one line behind state.
    upper.DUPLICATE_FROM(state);
    // The callers pass 999999 for the whole text; without this limit CHARNUM would not reach
    // endchar and the loop could run on past the end.
    endchar = std::min<int32_t>(endchar, (int32_t)text.size());

    // Layer 0 of each line goes down before layer 1 of the line above it, so
    // outlines and shadows never cover the previous line's glyphs.
    std::string pending;
    bool have_pending = false, pending_visible = false;
    for (;;) {
        PRINTSTRSTATE layout = state;
        int32_t lw = 0, lh = 0;
        std::string line = LAYOUT_LINE_FRAGMENT(text, endchar, layout, lw, lh, wide, withtags, withnewlines);
        const int32_t fh = state.THEFONT->H;
        // Y is still the top of the line here. One font height of slack on both sides allows for
        // glyphs that reach outside their line.
        const bool visible = (int64_t)state.Y + lh > (int64_t)clip.t - fh && (int64_t)state.Y < (int64_t)clip.b + fh;
        state.Y = wrap_add(state.Y, lh);
        DRAW_LINE_FRAGMENT(dest, state, 0, line, visible);
        if (have_pending) {
            // For "hi" the first pass draws only layer 0. The second lays out an empty line, draws
            // layer 1 of "hi" and stops, as upper.CHARNUM is then 2. The loop also ends once upper
            // is more than a font height below the clip.
            DRAW_LINE_FRAGMENT(dest, upper, 1, pending, pending_visible);
            if (upper.CHARNUM >= endchar || (int64_t)upper.Y > (int64_t)clip.b + upper.THEFONT->H) break;
        }
        pending.swap(line);
        have_pending = true;
        pending_visible = visible;
        // Moves upper to the bottom of the line now pending, ready for the next pass.
        upper.Y = wrap_add(upper.Y, lh);
    }
}

namespace {

// Whether RENDER_TEXT, given a text without markup or newlines at (x, y) in
// font and no width limit, would draw nothing because its line lies wholly
// above or below dest's clip by the test RENDER_TEXT makes of every line. The
// texts of a long list outside its scrolled window are then passed over
// without being laid out. Anything that might lay out as more than one line,
// or whose layout is seen elsewhere (a backend printing characters itself,
// the report of a font without colours), is left to RENDER_TEXT.
bool plain_line_unseen(Frame* dest, const FONT* font, const std::string& text, int32_t x, int32_t y,
                       int32_t fgcolor) {
    // A null destination or font is passed on as well, so that RENDER_TEXT reports it.
    if (!dest || !font || text_hooks.printchar || (!font->PAL && fgcolor == -1)) return false;
    if (relpos_needs_size(x) || relpos_needs_size(y) || font->H < 0) return false;
    // One line for certain: no advance, summed, comes near the 999999
    // pixels at which a line is full, nor near wrapping in 32 bits.
    const int32_t startx = wrap_add(x, font->OFFSET.X);
    if (startx < -(1 << 30) || startx > (1 << 30)) return false;
    int64_t reach = 0;
    for (const char c : text) {
        // Absolute values, so negative advances cannot cancel out a pen that has gone far in
        // between.
        reach += std::abs(int64_t{font->W[static_cast<uint8_t>(c)]});
        if (reach > 999999) return false;
    }
    const CLIPSTATE& clip = GET_CLIPRECT(dest);
    const int64_t top = wrap_add(y, font->OFFSET.Y), h = font->H;
    // With H 8 and a clip from 0 to 199, a line is seen for tops from -15 to 206, so -16 and 207
    // are the first ones skipped. Keep this in step with the visible test in RENDER_TEXT.
    return !(top + h > int64_t{clip.t} - h && top < int64_t{clip.b} + h);
}

}  // namespace

void PRINTSTR(const std::string& text, int32_t x, int32_t y, int page, bool withtags, int32_t fontnum) {
    PRINTSTRSTATE st;
    st.THEFONT = GET_FONT(fontnum);
    st.FGCOLOR = TEXTFG;
    st.BGCOLOR = TEXTBG;
    // Background 0 means a transparent background here, not one filled with colour 0.
    st.NOT_TRANSPARENT = TEXTBG != 0;
    Frame* dest = page_frame(page);
    if (!withtags && plain_line_unseen(dest, st.THEFONT, text, x, y, st.FGCOLOR)) return;
    RENDER_TEXT(dest, st, text, 999999, x, y, 999999, withtags, false);
}

void EDGEPRINT(const std::string& text, int32_t x, int32_t y, int32_t col, int page, bool withtags,
               bool withnewlines) {
    // The colours outlast the call: a later PRINTSTR, or WRAPPRINT with colour -1, uses them.
    TEXTFG = col;
    TEXTBG = 0;
    PRINTSTRSTATE st;
    st.THEFONT = GET_FONT(1);
    st.FGCOLOR = col;
    st.BGCOLOR = 0;
    st.NOT_TRANSPARENT = false;
    Frame* dest = page_frame(page);
    if (!withtags && !withnewlines && plain_line_unseen(dest, st.THEFONT, text, x, y, st.FGCOLOR))
        return;
    RENDER_TEXT(dest, st, text, 999999, x, y, 999999, withtags, withnewlines);
}

void WRAPPRINT(const std::string& text, int32_t x, int32_t y, int32_t col, int page, int32_t wide, bool withtags,
               int32_t fontnum) {
    PRINTSTRSTATE st;
    // A slot out of range or empty gives a null font, which RENDER_TEXT reports before it draws
    // anything.
    st.THEFONT = fontnum >= 0 && fontnum < FONT_SLOTS ? FONTS[fontnum] : nullptr;
    if (col == -1) {
        st.FGCOLOR = TEXTFG;
        st.BGCOLOR = TEXTBG;
        st.NOT_TRANSPARENT = TEXTBG != 0;
    } else {
        st.FGCOLOR = col;
        st.BGCOLOR = 0;
    }
    RENDER_TEXT(page_frame(page), st, text, 999999, x, y, wide, withtags, true);
}

void TEXTCOLOR(int32_t fg, int32_t bg) {
    TEXTFG = fg;
    TEXTBG = bg;
}

// The closing tag restores the colour the whole text started with, not that of an enclosing tag,
// so after a nested call the outer colour is gone. FGCOL_TEXT("hi", 12) gives "${K12}hi${K-1}",
// which needs withtags when drawn.
std::string FGCOL_TEXT(const std::string& text, int32_t colour) {
    return "${K" + std::to_string(colour) + "}" + text + "${K-1}";
}

std::string BGCOL_TEXT(const std::string& text, int32_t colour) {
    return "${KB" + std::to_string(colour) + "}" + text + "${KB-1}";
}

// ---- Measuring -----------------------------------------------------------------------------------

namespace {

PRINTSTRSTATE measuring_state(FONT* font, int32_t x, int32_t y, int32_t wide) {
    PRINTSTRSTATE st;
    st.THEFONT = st.INITIAL_FONT = font;
    st.X = wrap_add(font->OFFSET.X, x);
    st.Y = wrap_add(font->OFFSET.Y, y);
    st.RIGHTMARGIN = wide;
    return st;
}

int32_t page_width(int page) {
    Frame* fr = page_frame(page);
    return fr ? fr->w : 320;
}

}  // namespace

// Lays out and replays line by line without a destination. With 8 pixel advances, a font height of
// 10 and no font offset, "ab\ncd" gives 2 lines, W 16 and H 20. A newline at the very end adds no
// line, and an empty text has 0 lines.
void TEXT_LAYOUT_DIMENSIONS(STRINGSIZE& retsize, const std::string& z, int32_t endchar, int32_t wide, FONT* fontp,
                            bool withtags, bool withnewlines) {
    retsize = STRINGSIZE{};
    if (!fontp) return;
    PRINTSTRSTATE st = measuring_state(fontp, 0, 0, wide);
    const int32_t len = (int32_t)z.size();
    endchar = std::min(endchar, len);
    int32_t widest = 0, lw = 0, lh = 0;
    while (st.CHARNUM < len && st.CHARNUM <= endchar) {
        // A line that starts exactly at endchar is still measured, so a position at the start of a
        // line is reported on that line and not at the end of the one before.
        const bool last = st.CHARNUM == endchar;
        PRINTSTRSTATE layout = st;
        const std::string line = LAYOUT_LINE_FRAGMENT(z, endchar, layout, lw, lh, wide, withtags, withnewlines);
        retsize.LINES++;
        widest = std::max(widest, lw);
        st.Y = wrap_add(st.Y, lh);
        DRAW_LINE_FRAGMENT(nullptr, st, 0, line, false);
        if (last) break;
    }
    retsize.ENDCHAR = st.CHARNUM;
    retsize.W = widest;
    retsize.H = st.Y;
    retsize.LASTW = lw;
    retsize.LASTH = lh;
    retsize.FINALFONT = st.THEFONT;
}

int32_t TEXTWIDTH(const std::string& text, int32_t fontnum, bool withtags, bool withnewlines) {
    STRINGSIZE s;
    TEXT_LAYOUT_DIMENSIONS(s, text, (int32_t)text.size(), 999999, GET_FONT(fontnum), withtags, withnewlines);
    return s.W;
}

XYPAIR TEXTSIZE(const std::string& text, int32_t wide, int32_t fontnum, bool withtags, int page) {
    STRINGSIZE s;
    wide = RELATIVE_POS(wide, page_width(page), 0);
    TEXT_LAYOUT_DIMENSIONS(s, text, (int32_t)text.size(), wide, GET_FONT(fontnum), withtags, true);
    return {s.W, s.H};
}

int32_t LINEHEIGHT(int32_t fontnum) {
    FONT* f = GET_FONT(fontnum, true);
    return f ? f->H : 0;
}

// Measures the text with charnum as endchar and takes the place from the last line measured: its
// pen position gives x, and the total height less that line gives y, so H 20 with LASTH 10 puts
// the top at 10.
void FIND_TEXT_CHAR_POSITION(STRINGCHARPOS& retsize, const std::string& text, int32_t charnum, int32_t wide,
                             int32_t fontnum, bool withtags, int page) {
    STRINGSIZE s;
    wide = RELATIVE_POS(wide, page_width(page), 0);
    TEXT_LAYOUT_DIMENSIONS(s, text, charnum, wide, GET_FONT(fontnum), withtags, true);
    retsize.CHARNUM = charnum;
    retsize.EXACTHIT = true;
    retsize.POS = {s.LASTW, wrap_add(s.H, -s.LASTH)};
    retsize.H = s.FINALFONT ? s.FINALFONT->H : 0;
    retsize.LINEH = s.LASTH;
}

void FIND_POINT_IN_TEXT(STRINGCHARPOS& retsize, int32_t seekx, int32_t seeky, const std::string& z, int32_t wide,
                        int32_t xpos, int32_t ypos, int32_t fontnum, bool withtags, bool withnewlines) {
    retsize = STRINGCHARPOS{};
    FONT* font = GET_FONT(fontnum);
    if (!font) return;
    PRINTSTRSTATE st = measuring_state(font, xpos, ypos, wide);
    const int32_t len = (int32_t)z.size();
    bool pending = false, found = false;
    int32_t lw = 0, lh = 0;
    while (st.CHARNUM < len && !found) {
        PRINTSTRSTATE layout = st;
        // The last argument asks for a CHARNUM marker after each tag or skipped span, since the
        // loop below counts characters itself and has to stay in step with the source text.
        const std::string line = LAYOUT_LINE_FRAGMENT(z, len, layout, lw, lh, wide, withtags, withnewlines, true);
        // Y is now the bottom of the line, so seeky < st.Y means the point is on this line, or
        // above the first one.
        st.Y = wrap_add(st.Y, lh);
        for (size_t i = 0; i < line.size() && !found;) {
            const LineItem it = read_item(line, i);
            i += it.len;
            if (it.kind == LineItem::SET) {
                set_field(st, it.a, it.b);
            } else if (it.kind == LineItem::FONT) {
                FONT* f = it.a == -1 ? st.INITIAL_FONT : it.a >= 0 && it.a < FONT_SLOTS ? FONTS[it.a] : nullptr;
                if (f) st.THEFONT = f;
            } else if (it.kind != LineItem::CHAR) {
                // Colours and palettes take no width.
            } else if (pending) {
                // The point was past the end of the line before, which broke inside a word, so the
                // answer is this first character of the next line, without an exact hit.
                found = true;
            } else {
                st.X = wrap_add(st.X, st.THEFONT->W[it.ch]);
                // The pen has already passed the character, so the test is against its right edge
                // and the advance is taken back on a hit. With 8 pixel advances and seekx 12,
                // character 0 ends at 8 and is passed; character 1 ends at 16 and is found, with X
                // back at 8.
                if (seeky < st.Y && seekx < st.X) {
                    retsize.EXACTHIT = true;
                    st.X = wrap_add(st.X, -st.THEFONT->W[it.ch]);
                    found = true;
                } else {
                    st.CHARNUM++;
                }
            }
        }
        if (found || seeky >= st.Y) continue;
        // Level with this line but right of its end: the space or newline that ended it, else the next line's start.
        const bool ender = st.CHARNUM >= 1 && st.CHARNUM <= len &&
                           (z[st.CHARNUM - 1] == ' ' || (withnewlines && z[st.CHARNUM - 1] == '\n'));
        if (ender) {
            retsize.EXACTHIT = true;
            // The replay has already moved X to the start of the next line, so the line's end
            // comes from lw; CHARNUM likewise steps back from the next line to the space or
            // newline.
            st.X = lw;
            st.CHARNUM--;
            found = true;
        } else {
            pending = true;
        }
    }
    // A point below or beyond all the text gives the text's length, without an exact hit.
    retsize.CHARNUM = found ? st.CHARNUM : std::min(st.CHARNUM, len);
    if (!found) retsize.EXACTHIT = false;
    retsize.POS = {st.X, wrap_add(st.Y, -st.THEFONT->H)};
    retsize.H = st.THEFONT->H;
    retsize.LINEH = lh;
}
