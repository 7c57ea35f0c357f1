/*
 * Builds, draws, copies, saves and loads the rectangle, line and ellipse slices.
 * install_shape_slices puts a constructor for each type into slice_type_hooks, and each
 * constructor goes through new_shape_slice, which gives the slice its own record and function
 * pointers. Work on a live slice then arrives through those pointers, and the draw functions turn
 * a page number into a Frame and colour codes into palette indexes at every draw. Two results are
 * kept in the record between draws: a rectangle's applied box style and an ellipse's rendered
 * picture. The change and load functions alter the record, and the next draw shows the result.
 */
#include "slices/shapeslices.h"

#include <algorithm>
#include <new>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes_internal.h"

using slicetypes::is_type_or_report;

namespace {

// The page's Frame, or null for a page that does not exist.
Frame* page_frame(int32_t page) {
    // A bad page number is not logged; the draw functions test the result and return without
    // drawing.
    if (page < 0 || static_cast<size_t>(page) >= VPAGES.size()) return nullptr;
    return VPAGES[page];
}

// A new slice under parent with its own copy of dat and the type's hooks.
template <typename Data>
Slice* new_shape_slice(Slice* parent, const Data& dat, int32_t slicetype, SliceDrawFn draw,
                       SliceDisposeFn dispose, SliceCloneFn clone, SliceSaveFn save,
                       SliceLoadFn load) {
    // The record is allocated before the slice, so running out of memory here leaves no half-made
    // child under parent. If NewSlice fails instead, the record still belongs to this function and
    // is freed.
    Data* own = new (std::nothrow) Data(dat);
    Slice* sl = own ? NewSlice(parent) : nullptr;
    if (!sl) {
        delete own;
        return nullptr;
    }
    // Type, record and hooks must agree: the hooks read SliceData as their own record type without
    // checking SliceType.
    sl->SliceType = slicetype;
    sl->SliceData = own;
    sl->Draw = draw;
    sl->Dispose = dispose;
    sl->Clone = clone;
    sl->Save = save;
    sl->Load = load;
    return sl;
}

}  // namespace

// ---- Rectangle ---------------------------------------------------------------------

Slice* NewRectangleSlice(Slice* parent, const RectangleSliceData& dat) {
    return new_shape_slice(parent, dat, slRectangle, DrawRectangleSlice, DisposeRectangleSlice,
                           CloneRectangleSlice, SaveRectangleSlice, LoadRectangleSlice);
}

RectangleSliceData* GetRectangleSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetRectangleSliceData null ptr");
        return nullptr;
    }
    return sl->RectData();
}

void UpdateRectangleSliceStyle(RectangleSliceData* dat) {
    // The range test guards the BOXLOOK index.
    if (dat->Style >= 0 && dat->Style < BOXSTYLE_COUNT) {
        const BOXSTYLE& style = BOXLOOK[dat->Style];
        dat->BgCol = style.BGCOL;
        dat->FgCol = style.EDGECOL;
        // The style number doubles as the border code: style 3 stores Border 3, which the draw
        // function passes to LOOKUP_BOX_BORDER. The raw flag has to be cleared as well, or
        // Raw_Box_Border would still be drawn in its place.
        dat->Border = dat->Style;
        dat->Use_Raw_Box_Border = NO;
    } else {
        DEBUG("bad rect style " + std::to_string(dat->Style));
    }
    dat->Style_Loaded = YES;
}

void DrawRectangleSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->SliceData) return;
    Frame* dest = page_frame(page);
    if (!dest) return;
    RectangleSliceData* dat = sl->RectData();
    // Catches a record that was constructed with a style, since changing and loading apply theirs
    // at once. It must run before the border is chosen, because applying a style rewrites Border
    // and the raw flag.
    if (dat->Style >= 0 && !dat->Style_Loaded) UpdateRectangleSliceStyle(dat);
    const int32_t border = dat->Use_Raw_Box_Border ? dat->Raw_Box_Border : LOOKUP_BOX_BORDER(dat->Border);
    // The background goes first so that the border lies on top of it.
    DRAW_BOX_BACK(dest, sl->ScreenPos(), sl->Size(), COLORINDEX(dat->BgCol), dat->Translucent,
                  dat->FuzzFactor, dat->Fuzz_Stationary != NO, dat->Fuzz_Zoom);
    DRAW_BOX_BORDER(dest, sl->ScreenPos(), sl->Size(), COLORINDEX(dat->FgCol), border, dat->Translucent);
}

void DisposeRectangleSlice(Slice* sl) {
    if (!sl) return;
    delete sl->RectData();
    // The draw, clone, save and load functions test SliceData, so clearing it keeps them off the
    // freed record.
    sl->SliceData = nullptr;
}

// Copies the whole record into the one the clone already owns. Style_Loaded comes along, so a
// style not yet applied is applied at the clone's own first draw.
void CloneRectangleSlice(Slice* sl, Slice* cl) {
    if (!sl || !cl || !sl->SliceData || !cl->SliceData) {
        DEBUG("CloneRectangleSlice null ptr");
        return;
    }
    *cl->RectData() = *sl->RectData();
}

void SaveRectangleSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("SaveRectangleSlice null ptr");
        return;
    }
    const RectangleSliceData* dat = sl->RectData();
    // A styled rectangle stores just the style number, because loading takes colours and border
    // from the box style again. Style 0 has to be written too, since a missing property loads as
    // -1, no style.
    if (dat->Style >= 0) {
        SAVEPROPALWAYS(node, "style", dat->Style);
    } else {
        // One border property is written, never both: loading treats a raw_box_border of 0 or more
        // as the sign that the raw border is in use.
        SAVEPROP(node, "fg", dat->FgCol);
        SAVEPROP(node, "bg", dat->BgCol);
        if (dat->Use_Raw_Box_Border)
            SAVEPROPALWAYS(node, "raw_box_border", dat->Raw_Box_Border);
        else
            SAVEPROPALWAYS(node, "border", dat->Border);
    }
    SAVEPROP(node, "trans", dat->Translucent);
    // The value left out must equal the default in LoadRectangleSlice, 50 here and 1 for fz_zoom;
    // changing one side alone would alter saved slices.
    if (dat->FuzzFactor != 50) SAVEPROPALWAYS(node, "fuzzfactor", dat->FuzzFactor);
    SAVEPROP(node, "fz_stationary", dat->Fuzz_Stationary != NO ? YES : NO);
    if (dat->Fuzz_Zoom != 1) SAVEPROPALWAYS(node, "fz_zoom", dat->Fuzz_Zoom);
}

void LoadRectangleSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("LoadRectangleSlice null ptr");
        return;
    }
    RectangleSliceData* dat = sl->RectData();
    dat->Translucent = LoadProp(node, "trans", TRANSOPAQUE);
    dat->FuzzFactor = LoadProp(node, "fuzzfactor", 50);
    dat->Fuzz_Stationary = LoadPropBool(node, "fz_stationary");
    dat->Fuzz_Zoom = LoadProp(node, "fz_zoom", 1);
    dat->Style = LoadProp(node, "style", -1);
    // The colour and border properties are not read for a styled rectangle, which matches what
    // SaveRectangleSlice leaves out.
    if (dat->Style >= 0) {
        dat->Style_Loaded = NO;
        UpdateRectangleSliceStyle(dat);
        return;
    }
    dat->FgCol = LoadProp(node, "fg");
    dat->BgCol = LoadProp(node, "bg");
    dat->Border = LoadProp(node, "border", BORDERLINE);
    // Sprite set 0 is valid, so -1 stands for a missing property.
    const int32_t raw = LoadProp(node, "raw_box_border", -1);
    dat->Use_Raw_Box_Border = raw > -1 ? YES : NO;
    dat->Raw_Box_Border = raw == -1 ? 0 : raw;
}

void ChangeRectangleSlice(Slice* sl, int32_t style, int32_t bgcol, int32_t fgcol, int32_t border,
                          int32_t translucent, int32_t fuzzfactor, int32_t raw_box_border) {
    if (!sl) {
        DEBUG("ChangeRectangleSlice null ptr");
        return;
    }
    // The type is checked before the record is touched, as SliceData would otherwise be read as
    // the wrong structure.
    if (!is_type_or_report(sl, slRectangle, "a rectangle") || !sl->SliceData) return;
    RectangleSliceData* dat = sl->RectData();
    if (style >= -1 && border >= BORDERNONE)
        DEBUG("WARNING: attempted to simultaneously set style and border on a rectangle slice");
    // A colour, border or raw border of its own ends the style.
    auto drop_style = [dat] {
        dat->Style = -1;
        dat->Style_Loaded = NO;
    };
    // The order of these steps decides which argument wins. With bgcol 5 and style 2, BgCol
    // becomes 5 and the old style ends, then style 2 is stored and its background colour replaces
    // the 5.
    if (bgcol >= -98) {
        dat->BgCol = bgcol;
        drop_style();
    }
    if (fgcol >= -98) {
        dat->FgCol = fgcol;
        drop_style();
    }
    if (raw_box_border >= 0) {
        dat->Use_Raw_Box_Border = YES;
        dat->Raw_Box_Border = raw_box_border;
        drop_style();
    } else if (raw_box_border >= BORDERNONE) {
        // This has to come before the border test, which then handles the value: raw_box_border -1
        // with border 4 stores Border -1.
        border = raw_box_border;
    }
    // Border also wins over a raw border given in the same call: raw 3 with border 4 clears the
    // raw flag again and draws border 4.
    if (border >= BORDERNONE) {
        dat->Use_Raw_Box_Border = NO;
        dat->Border = border;
        drop_style();
    }
    // Comes after every drop_style call, which would otherwise erase the new style. Style -1 also
    // switches the raw border off, so Border is drawn again.
    if (style >= -1) {
        dat->Use_Raw_Box_Border = NO;
        dat->Style = style;
        dat->Style_Loaded = NO;
    }
    if (translucent != TRANSUNDEF) dat->Translucent = translucent;
    if (fuzzfactor >= 1) dat->FuzzFactor = fuzzfactor;
    // Applied now rather than at the next draw, so the record shows the new colours as soon as the
    // call returns.
    if (dat->Style >= 0 && !dat->Style_Loaded) UpdateRectangleSliceStyle(dat);
}

// ---- Line --------------------------------------------------------------------------

Slice* NewLineSlice(Slice* parent, const LineSliceData& dat) {
    return new_shape_slice(parent, dat, slLine, DrawLineSlice, DisposeLineSlice, CloneLineSlice,
                           SaveLineSlice, LoadLineSlice);
}

LineSliceData* GetLineSliceData(Slice* sl) {
    return sl ? sl->LineData() : nullptr;
}

void DrawLineSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->SliceData) return;
    Frame* dest = page_frame(page);
    if (!dest) return;
    // The end point is position plus size, not size minus one: x 10 with width 5 runs from 10 to
    // 15, six columns.
    DRAWLINE(dest, sl->ScreenX, sl->ScreenY, wrap_add(sl->ScreenX, sl->Width),
             wrap_add(sl->ScreenY, sl->Height), COLORINDEX(sl->LineData()->Col));
}

void DisposeLineSlice(Slice* sl) {
    if (!sl) return;
    delete sl->LineData();
    sl->SliceData = nullptr;
}

void CloneLineSlice(Slice* sl, Slice* cl) {
    if (!sl || !cl || !sl->SliceData || !cl->SliceData) {
        DEBUG("CloneLineSlice null ptr");
        return;
    }
    cl->LineData()->Col = sl->LineData()->Col;
}

void SaveLineSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("SaveLineSlice null ptr");
        return;
    }
    SAVEPROPALWAYS(node, "col", sl->LineData()->Col);
}

void LoadLineSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("LoadLineSlice null ptr");
        return;
    }
    sl->LineData()->Col = LoadProp(node, "col");
}

// ---- Ellipse -----------------------------------------------------------------------

namespace {

// 128 MiB of rendering, one byte a pixel.
constexpr int64_t kEllipseMaxPixels = int64_t{1} << 27;

}  // namespace

Slice* NewEllipseSlice(Slice* parent, const ELLIPSESLICEDATA& dat) {
    // Copying dat also copies its Frame pointer. Without the reset below, two records could own
    // one picture and both would unload it.
    Slice* sl = new_shape_slice(parent, dat, slEllipse, DrawEllipseSlice, DisposeEllipseSlice,
                                CloneEllipseSlice, SaveEllipseSlice, LoadEllipseSlice);
    // The rendering is the slice's own, made at its first draw.
    if (sl) sl->EllipseData()->Frame = nullptr;
    return sl;
}

void DrawEllipseSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->SliceData) return;
    Frame* dest = page_frame(page);
    if (!dest) return;
    ELLIPSESLICEDATA* dat = sl->EllipseData();
    const auto magnitude = [](int32_t n) { return n < 0 ? wrap_neg(n) : n; };
    // The area of these sizes is computed in 64 bits, because a product such as 65536 x 65536 does
    // not fit in 32. For scale, 12000 x 12000 is 144,000,000 pixels, above the bound of
    // 134,217,728.
    const int32_t w = magnitude(sl->Width), h = magnitude(sl->Height);
    // The rendering is a whole picture of the ellipse, so its area is memory
    // and work: a size from a damaged save can ask for exabytes. The largest
    // the slice editor makes, 9999 x 9999, is within the bound.
    const bool too_large = int64_t{w} * h > kEllipseMaxPixels;
    // A refused size is logged once: its missing rendering is not asked for again.
    if ((!dat->Frame && !too_large) || w != dat->Last_Draw_Size.W || h != dat->Last_Draw_Size.H ||
        dat->BorderCol != dat->Last_Draw_BorderCol || dat->FillCol != dat->Last_Draw_FillCol) {
        // -2147483648 has no magnitude in 32 bits: nothing to draw either.
        if (w <= 0 || h <= 0) return;
        // The old picture goes even when the new size is refused; the null test further down
        // relies on that, or the slice would keep showing a picture of the wrong size.
        FRAME_UNLOAD(&dat->Frame);
        if (too_large)
            DEBUG("ellipse slice " + slicetypes::address_of(sl) +
                  " too large to draw: " + std::to_string(w) + "x" + std::to_string(h));
        else
            dat->Frame = FRAME_NEW(w, h, 1, true, false);
        if (dat->Frame) {
            // The same numbers serve as centre and radii: width 10 gives rx 4.5, so the ellipse
            // spans columns 0 to 9 and fills the frame exactly.
            const double rx = w / 2.0 - 0.5, ry = h / 2.0 - 0.5;
            ELLIPSE(dat->Frame, rx, ry, rx, COLORINDEX(dat->BorderCol),
                    dat->FillCol == 0 ? -1 : COLORINDEX(dat->FillCol), ry, 0.0);
        }
        // Recorded even without a picture. A refused size then matches at the next draw and is not
        // logged again, while a failed allocation is tried again because Frame is still null.
        dat->Last_Draw_Size = XYPAIR(w, h);
        dat->Last_Draw_BorderCol = dat->BorderCol;
        dat->Last_Draw_FillCol = dat->FillCol;
    }
    if (!dat->Frame) {
        if (!too_large)
            REPORTERR("null frame ptr for ellipse slice " + slicetypes::address_of(sl), 8);
        return;
    }
    // The picture is drawn from its top-left corner, which for a negative size is the far end: x
    // 50 with width -20 starts at 30 and covers 30 to 49.
    const int32_t x = std::min(sl->ScreenX, wrap_add(sl->ScreenX, sl->Width));
    const int32_t y = std::min(sl->ScreenY, wrap_add(sl->ScreenY, sl->Height));
    FRAME_DRAW(dat->Frame, nullptr, x, y, 1, true, dest);
}

void DisposeEllipseSlice(Slice* sl) {
    if (!sl) return;
    // The picture must be unloaded before the record is deleted, since the record holds the
    // pointer to it.
    if (ELLIPSESLICEDATA* dat = sl->EllipseData()) FRAME_UNLOAD(&dat->Frame);
    delete sl->EllipseData();
    sl->SliceData = nullptr;
}

void CloneEllipseSlice(Slice* sl, Slice* cl) {
    if (!sl || !cl || !sl->SliceData || !cl->SliceData) {
        DEBUG("CloneEllipseSlice null ptr");
        return;
    }
    // Assigning the whole record, as the rectangle does, would make both slices own the same
    // Frame.
    cl->EllipseData()->BorderCol = sl->EllipseData()->BorderCol;
    cl->EllipseData()->FillCol = sl->EllipseData()->FillCol;
}

void SaveEllipseSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("SaveEllipseSlice null ptr");
        return;
    }
    SAVEPROPALWAYS(node, "bordercol", sl->EllipseData()->BorderCol);
    SAVEPROPALWAYS(node, "fillcol", sl->EllipseData()->FillCol);
}

void LoadEllipseSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("LoadEllipseSlice null ptr");
        return;
    }
    // The kept picture needs no reset here: the next draw compares these colours with the last
    // drawn ones and renders again if they differ.
    sl->EllipseData()->BorderCol = LoadProp(node, "bordercol");
    sl->EllipseData()->FillCol = LoadProp(node, "fillcol");
}

void ChangeEllipseSlice(Slice* sl, int32_t bordercol, int32_t fillcol) {
    if (!sl) {
        DEBUG("ChangeEllipseSlice null ptr");
        return;
    }
    if (!is_type_or_report(sl, slEllipse, "an ellipse") || !sl->SliceData) return;
    if (bordercol >= 0) sl->EllipseData()->BorderCol = bordercol;
    if (fillcol >= 0) sl->EllipseData()->FillCol = fillcol;
}

namespace slicetypes {

// Each constructor entry casts dat to its own record type and dereferences it, so a caller must
// pass a non-null pointer to the record that belongs to that slice type.
void install_shape_slices() {
    slice_type_hooks.types[slRectangle] = {
        [](Slice* parent, const void* dat) {
            return NewRectangleSlice(parent, *static_cast<const RectangleSliceData*>(dat));
        },
        data_table<RectangleSliceData>("RectangleSliceData")};
    slice_type_hooks.types[slLine] = {
        [](Slice* parent, const void* dat) {
            return NewLineSlice(parent, *static_cast<const LineSliceData*>(dat));
        },
        data_table<LineSliceData>("LineSliceData")};
    slice_type_hooks.types[slEllipse] = {
        [](Slice* parent, const void* dat) {
            return NewEllipseSlice(parent, *static_cast<const ELLIPSESLICEDATA*>(dat));
        },
        data_table<ELLIPSESLICEDATA>("EllipseSliceData")};
}

}  // namespace slicetypes
