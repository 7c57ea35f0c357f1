/*
 * Lays out and draws text slices with one of two renderers, chosen per slice by Use_Render_Text.
 * The plain path splits or wraps S into lines, stores their number in Line_Count, derives the
 * height from it and prints line by line; the markup path leaves measuring and printing to the
 * graphics core. Both draw functions measure again before printing, so a draw also refreshes the
 * slice's size. The record belongs to its slice from creation until disposal. Loading and changing
 * the text end with a re-measure, while cloning does not.
 */
#include "slices/textslice.h"

#include <algorithm>
#include <new>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "gamedata/textformat.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/primitives.h"
#include "graphics/text.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes_internal.h"

const std::string TEXT_SLICE_KEEP = "\x01\xff";

namespace {

constexpr int32_t kCellWidth = 8;
constexpr int32_t kLineHeight = 10;
// The markup renderer's margin when nothing wraps.
constexpr int32_t kNoWrap = 999999999;
// The UI colours of the text and of the cursor's two blink phases.
constexpr int32_t kUiText = 13;
constexpr int32_t kUiHighlightA = 7;

int32_t text_font(const TextSliceData* dat) {
    return dat->Outline ? 1 : 0;
}

// Updating with the markup renderer: its measure gives the height, and
// unless the slice wraps, the width.
void NewUpdateTextSlice(Slice* sl, TextSliceData* dat) {
    // The margin is measured with offset 0 but drawn with ScreenX added, because it is an x
    // coordinate on the page. A wrapping slice of width 100 at ScreenX 40 is measured against 100
    // and printed against 140.
    const XYPAIR size =
        TEXTSIZE(dat->S, TextSliceRenderTextWide(sl, dat, 0), text_font(dat), true);
    sl->Height = size.H;
    if (!dat->Wrap) sl->Width = size.W;
}

// The cursor's colour in its current blink phase.
int32_t cursor_colour(const TextSliceData* dat) {
    // The two phases are neighbouring UI colours, 7 and 8.
    return UILOOK[kUiHighlightA + (dat->Insert_Tog ? 1 : 0)];
}

// The cursor is built from background tags in a copy of the text, so S never contains them.
// Measuring comes first, so a cursor cell added to the text does not change the slice's size.
void NewDrawTextSlice(Slice* sl, TextSliceData* dat, int32_t page, int32_t col) {
    NewUpdateTextSlice(sl, dat);
    std::string text = dat->S;
    const int32_t wide = TextSliceRenderTextWide(sl, dat, sl->ScreenX);
    dat->Insert_Tog ^= 1;
    // A negative offset shows no cursor, as with the plain renderer.
    if (dat->Show_Insert && dat->Insert >= 0) {
        // With S "abc", offset 1 highlights the "b" and offset 3 appends a highlighted space. On a
        // newline the space goes in front of it, so the line break survives.
        const size_t at = static_cast<size_t>(dat->Insert);
        if (at >= text.size())
            text += BGTAG(cursor_colour(dat), " ");
        else if (text[at] == '\n')
            text.insert(at, BGTAG(cursor_colour(dat), " "));
        else
            text.replace(at, 1, BGTAG(cursor_colour(dat), text.substr(at, 1)));
    }
    TEXTCOLOR(col, COLORINDEX(dat->BgCol));
    WRAPPRINT(text, sl->ScreenX, sl->ScreenY, -1, page, wide, true, text_font(dat));
}

}  // namespace

Slice* NewTextSlice(Slice* parent, const TextSliceData& dat) {
    // The record is made before the slice, so a failed allocation leaves no half-built slice under
    // parent. If NewSlice fails instead, the record is freed here.
    TextSliceData* own = new (std::nothrow) TextSliceData(dat);
    Slice* sl = own ? NewSlice(parent) : nullptr;
    if (!sl) {
        delete own;
        return nullptr;
    }
    sl->SliceType = slText;
    sl->SliceData = own;
    sl->Draw = DrawTextSlice;
    sl->Dispose = DisposeTextSlice;
    sl->Clone = CloneTextSlice;
    sl->Save = SaveTextSlice;
    sl->Load = LoadTextSlice;
    sl->Width = TEXTWIDTH(own->S, 0, true, true);
    return sl;
}

TextSliceData* GetTextSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetTextSliceData null ptr");
        return nullptr;
    }
    return sl->TextData();
}

std::string GetTextSliceString(Slice* sl) {
    if (!sl) {
        DEBUG("GetTextSliceString null ptr");
        return "";
    }
    if (!slicetypes::is_type_or_report(sl, slText, "text") || !sl->SliceData) return "";
    return sl->TextData()->S;
}

XYPAIR TextSliceCharPos(Slice* sl, int32_t charnum) {
    if (!sl || !sl->SliceData) return {0, 0};
    TextSliceData* dat = sl->TextData();
    STRINGCHARPOS pos;
    // Offset 0 matches the margin used for measuring, which makes the result relative to the slice
    // and not to the page.
    FIND_TEXT_CHAR_POSITION(pos, dat->S, charnum, TextSliceRenderTextWide(sl, dat, 0),
                            text_font(dat), true);
    return pos.POS;
}

void WrapTextSlice(Slice* sl, std::vector<std::string>& lines) {
    if (!sl || !sl->SliceData) return;
    TextSliceData* dat = sl->TextData();
    if (!dat->Wrap) {
        SPLIT(dat->S, lines);
    } else {
        // Only whole cells count: a width of 100 gives 12 characters.
        int64_t chars = sl->Width / kCellWidth;
        if (sl->Width <= 7) {
            // What is left of the page right of the slice; at or beyond the
            // page's edge one character a line still lays the text out.
            chars = (static_cast<int64_t>(GET_RESOLUTION().W) - sl->X) / kCellWidth;
            // On a 320-pixel page, X 300 leaves 2 characters, while X 400 gives -10 and is raised
            // to 1.
            chars = std::clamp<int64_t>(chars, 1, INT32_MAX);
        }
        SPLIT(WORDWRAP(dat->S, static_cast<int32_t>(chars)), lines);
    }
    dat->Line_Count = static_cast<int32_t>(lines.size());
}

int32_t TextSliceRenderTextWide(Slice* sl, const TextSliceData* dat, int32_t xoffset) {
    if (!dat->Wrap) return kNoWrap;
    if (sl->Width > 7) return wrap_add(sl->Width, xoffset);
    return GET_RESOLUTION().W;
}

// Works from Line_Count, so WrapTextSlice must have run on the current text first. Seven lines
// with a limit of 4 give 40 pixels; a negative limit gives all 70.
void UpdateTextSliceHeight(Slice* sl, const std::vector<std::string>&) {
    if (!sl || !sl->SliceData) return;
    const TextSliceData* dat = sl->TextData();
    int64_t lines = dat->Line_Count;
    if (dat->Line_Limit >= 0) lines = std::min<int64_t>(lines, dat->Line_Limit);
    sl->Height = static_cast<int32_t>(std::min<int64_t>(lines * kLineHeight, INT32_MAX));
}

void UpdateTextSlice(Slice* sl) {
    if (!sl || !sl->SliceData) return;
    TextSliceData* dat = sl->TextData();
    if (dat->Use_Render_Text) {
        NewUpdateTextSlice(sl, dat);
        return;
    }
    std::vector<std::string> lines;
    WrapTextSlice(sl, lines);
    UpdateTextSliceHeight(sl, lines);
    // A wrapping slice keeps its width, since that is what its layout was computed from.
    if (!dat->Wrap) sl->Width = TEXTWIDTH(dat->S, 0, true, true);
}

void DrawTextSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->SliceData) return;
    TextSliceData* dat = sl->TextData();
    // UI colours are coded as -1 minus their index, so the default text colour, index 13, becomes
    // -14.
    const int32_t col = COLORINDEX(dat->Col == 0 ? -1 - kUiText : dat->Col);
    if (dat->Use_Render_Text) {
        NewDrawTextSlice(sl, dat, page, col);
        return;
    }
    // Kept between draws so that drawing allocates nothing once warmed up;
    // the slices are drawn on the main thread only.
    static std::vector<std::string> lines;
    // The byte offset in S at which each line begins, needed to place the cursor.
    static std::vector<int32_t> starts;
    WrapTextSlice(sl, lines);
    SPLIT_LINE_POSITIONS(dat->S, lines, starts);
    UpdateTextSliceHeight(sl, lines);
    dat->Insert_Tog ^= 1;
    const int32_t cursor = dat->Outline ? 9 : 8;
    // The raised value is stored back. A negative one would index before the first line below.
    dat->First_Line = std::max(dat->First_Line, 0);
    int64_t last = static_cast<int64_t>(lines.size()) - 1;
    if (dat->Line_Limit != -1)
        last = std::min<int64_t>(last, static_cast<int64_t>(dat->First_Line) + dat->Line_Limit - 1);
    // A negative page turns into a huge unsigned number and fails the bounds test. Size and blink
    // phase have been updated by then even if there is no page to draw on.
    Frame* dest = static_cast<size_t>(page) < VPAGES.size() ? VPAGES[page] : nullptr;
    if (!dest) return;
    const int32_t bgcol = COLORINDEX(dat->BgCol);
    for (int64_t i = dat->First_Line; i <= last; ++i) {
        const int32_t y = static_cast<int32_t>(sl->ScreenY + (i - dat->First_Line) * kLineHeight);
        if (dat->Show_Insert) {
            // For "ab\ncd" the lines start at 0 and 3. Offset 2 falls in the first line at column
            // 2, just after "ab"; offset 5 falls in the second, also at column 2, because the
            // extra 1 in the end bound admits a cursor behind the last character.
            const int64_t column = static_cast<int64_t>(dat->Insert) - starts[i];
            const int64_t end = i < last ? starts[i + 1] : static_cast<int64_t>(dat->S.size()) + 1;
            if (column >= 0 && dat->Insert < end) {
                const int32_t x = static_cast<int32_t>(sl->ScreenX + column * kCellWidth);
                // Drawn before the text, so the character appears on top of the cursor block.
                RECTANGLE(dest, x, y, cursor, cursor, cursor_colour(dat));
            }
        }
        if (dat->Outline) {
            EDGEPRINT(lines[i], sl->ScreenX, y, col, page, false);
        } else {
            TEXTCOLOR(col, bgcol);
            PRINTSTR(lines[i], sl->ScreenX, y, page, false, 0);
        }
    }
}

void DisposeTextSlice(Slice* sl) {
    if (!sl) return;
    delete sl->TextData();
    // The null checks in the other functions rely on this to see that the record is gone.
    sl->SliceData = nullptr;
}

// The target must already have its own text record. Its cursor, line window and renderer choice
// stay as they were, and its size is not measured here.
void CloneTextSlice(Slice* sl, Slice* cl) {
    if (!sl || !cl || !sl->SliceData || !cl->SliceData) {
        DEBUG("CloneTextSlice null ptr");
        return;
    }
    const TextSliceData* src = sl->TextData();
    TextSliceData* dst = cl->TextData();
    dst->S = src->S;
    dst->Col = src->Col;
    dst->Outline = src->Outline;
    dst->Wrap = src->Wrap;
    dst->BgCol = src->BgCol;
}

void SaveTextSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("SaveTextSlice null ptr");
        return;
    }
    const TextSliceData* dat = sl->TextData();
    SAVEPROPALWAYS(node, "s", dat->S);
    SAVEPROP(node, "col", dat->Col);
    // Flags are reduced to YES or NO, so another non-zero value is saved as YES.
    SAVEPROP(node, "outline", dat->Outline != NO ? YES : NO);
    SAVEPROP(node, "wrap", dat->Wrap != NO ? YES : NO);
    SAVEPROP(node, "bgcol", dat->BgCol);
}

void LoadTextSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("LoadTextSlice null ptr");
        return;
    }
    TextSliceData* dat = sl->TextData();
    dat->S = LoadPropStr(node, "s");
    dat->Col = LoadProp(node, "col");
    dat->Outline = LoadPropBool(node, "outline");
    dat->Wrap = LoadPropBool(node, "wrap");
    dat->BgCol = LoadProp(node, "bgcol");
    // The measure depends on the text and flags just read, so it has to come last. The renderer
    // choice is not among them; the record's current one decides how to measure.
    UpdateTextSlice(sl);
}

void ChangeTextSlice(Slice* sl, const std::string& s, int32_t col, int32_t outline, int32_t wrap,
                     int32_t bgcol) {
    if (!sl) {
        DEBUG("ChangeTextSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slText, "text") || !sl->SliceData) return;
    TextSliceData* dat = sl->TextData();
    if (s != TEXT_SLICE_KEEP) dat->S = s;
    if (col >= -98) dat->Col = col;
    // 0 passes as a real value here and makes the background transparent.
    if (bgcol >= 0) dat->BgCol = bgcol;
    // -1 counts as true like other non-zero values; only 0 switches the flag off.
    if (outline >= -1) dat->Outline = outline != 0 ? YES : NO;
    if (wrap >= -1) dat->Wrap = wrap != 0 ? YES : NO;
    UpdateTextSlice(sl);
}

namespace slicetypes {

// The creation hook takes an untyped pointer that must point to a TextSliceData. The two text
// hooks read the record unchecked, so they may be called only for a Text slice that still has one.
void install_text_slice() {
    slice_type_hooks.types[slText] = {
        [](Slice* parent, const void* dat) {
            return NewTextSlice(parent, *static_cast<const TextSliceData*>(dat));
        },
        data_table<TextSliceData>("TextSliceData")};
    slice_type_hooks.text_wrap = [](Slice* sl) { return sl->TextData()->Wrap != NO; };
    slice_type_hooks.text_string = [](Slice* sl) { return sl->TextData()->S; };
}

}  // namespace slicetypes
