// A slice tree as lines in the columns of the screens' layout tables, for
// comparing built trees with node lists typed by hand. One line per slice in
// pre-order: "<row> <parent row> <type> [<lookup name>] | <properties> |
// <type data>". Row 0 is the root, whose parent is "-". The slice properties
// are written only where they differ from a new slice's (so a line holds
// what a table row fills in; an empty column leaves "|" alone): "at X,Y", "size WxH", "align H,V",
// "anchor H,V" (left/centre/right, top/middle/bottom), "pad T,L,R,B", "fill", "fill horiz", "fill
// vert", "hidden", "clip". The type data is written whole for the fields the tables name.
// Header-only.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "slices/gridslice.h"
#include "slices/scrollslices.h"
#include "slices/shapeslices.h"
#include "slices/slices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"

namespace slicetest {

inline std::string align_words(ALIGNTYPE h, ALIGNTYPE v) {
    static const char* const hw[] = {"left", "centre", "right"};
    static const char* const vw[] = {"top", "middle", "bottom"};
    auto word = [](const char* const* words, ALIGNTYPE a) {
        return a >= 0 && a <= 2 ? std::string(words[a]) : std::to_string(a);
    };
    return word(hw, h) + "," + word(vw, v);
}

inline std::string slice_properties(const Slice* sl) {
    std::vector<std::string> parts;
    auto pair = [](int32_t a, int32_t b, const char* sep) {
        return std::to_string(a) + sep + std::to_string(b);
    };
    if (sl->X || sl->Y) parts.push_back("at " + pair(sl->X, sl->Y, ","));
    if (sl->Width || sl->Height) parts.push_back("size " + pair(sl->Width, sl->Height, "x"));
    if (sl->AlignHoriz != ALIGNLEFT || sl->AlignVert != ALIGNTOP)
        parts.push_back("align " + align_words(sl->AlignHoriz, sl->AlignVert));
    if (sl->AnchorHoriz != ALIGNLEFT || sl->AnchorVert != ALIGNTOP)
        parts.push_back("anchor " + align_words(sl->AnchorHoriz, sl->AnchorVert));
    if (sl->PaddingTop || sl->PaddingLeft || sl->PaddingRight || sl->PaddingBottom)
        parts.push_back("pad " + pair(sl->PaddingTop, sl->PaddingLeft, ",") + "," +
                        pair(sl->PaddingRight, sl->PaddingBottom, ","));
    if (sl->Fill != NO)
        parts.push_back(sl->FillMode == SLICEFILLHORIZ  ? "fill horiz"
                        : sl->FillMode == SLICEFILLVERT ? "fill vert"
                                                        : "fill");
    if (sl->Visible == NO) parts.push_back("hidden");
    if (sl->Clip != NO) parts.push_back("clip");
    std::string out;
    for (const std::string& p : parts) out += (out.empty() ? "" : " ") + p;
    return out;
}

inline std::string type_data(Slice* sl) {
    auto n = [](int64_t v) { return std::to_string(v); };
    switch (sl->SliceType) {
        case slRectangle: {
            const RectangleSliceData* d = sl->RectData();
            return "style " + n(d->Style) + " bg " + n(d->BgCol) + " fg " + n(d->FgCol) +
                   " border " + n(d->Border) + " trans " + n(d->Translucent) + " fuzz " +
                   n(d->FuzzFactor);
        }
        case slText: {
            const TextSliceData* d = sl->TextData();
            std::string text;  // a line break as the two characters \n
            for (char c : d->S) text += c == '\n' ? std::string("\\n") : std::string(1, c);
            return "\"" + text + "\" col " + n(d->Col) + " outline " + n(d->Outline != NO) +
                   " wrap " + n(d->Wrap != NO) + " bg " + n(d->BgCol);
        }
        case slSprite: {
            const SPRITESLICEDATA* d = sl->SpriteData();
            return "sprite " + n(d->SpriteType) + " record " + n(d->Record);
        }
        case slGrid: {
            const GRIDSLICEDATA* d = sl->GridData();
            return "rows " + n(d->Rows) + " cols " + n(d->Cols) + " lines " + n(d->Show != NO);
        }
        case slSelect: {
            const SELECTSLICEDATA* d = sl->SelectData();
            return "index " + n(d->Index) + " override " + n(d->Override);
        }
        case slScroll: {
            const SCROLLSLICEDATA* d = sl->ScrollData();
            return "style " + n(d->Style) + " depth " + n(d->Check_Depth);
        }
        case slPanel: {
            const PANELSLICEDATA* d = sl->PanelData();
            char percent[32];
            std::snprintf(percent, sizeof percent, "%g", d->Percent);
            return std::string(d->Vertical != NO ? "vertical" : "horizontal") + " primary " +
                   n(d->Primary) + " pixels " + n(d->Pixels) + " percent " + percent + " padding " +
                   n(d->Padding);
        }
        default:
            return "";
    }
}

// The lines of the tree under root, root included.
inline std::vector<std::string> dump_tree(Slice* root) {
    std::vector<std::string> out;
    struct Item {
        Slice* sl;
        int parent;
    };
    std::vector<Item> stack{{root, -1}};
    while (!stack.empty()) {
        const Item it = stack.back();
        stack.pop_back();
        const int row = static_cast<int>(out.size());
        std::string line = std::to_string(row) + " " +
                           (it.parent < 0 ? "-" : std::to_string(it.parent)) + " " +
                           SLICETYPENAME(it.sl);
        if (it.sl->Lookup) line += " " + SLICELOOKUPCODENAME(it.sl->Lookup);
        const std::string props = slice_properties(it.sl), data = type_data(it.sl);
        line += " |" + (props.empty() ? "" : " " + props) + " |" + (data.empty() ? "" : " " + data);
        out.push_back(line);
        std::vector<Slice*> kids;
        for (Slice* ch = it.sl->FirstChild; ch; ch = ch->NextSibling) kids.push_back(ch);
        for (auto k = kids.rbegin(); k != kids.rend(); ++k) stack.push_back({*k, row});
    }
    return out;
}

}  // namespace slicetest
