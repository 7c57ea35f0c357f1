/*
 * Gives sprite slices their picture: making the data record, loading, drawing, dissolving, cloning
 * and saving. Loading is on demand: LoadSpriteSliceImage, which drawing calls first, fetches the
 * picture when Loaded is NO, by type and record or by file name for SPRTYPEFRAME, and fits the
 * slice to the picture or, when Scaled, the picture to the slice. SetSpriteToFrame instead hands
 * in a finished picture. Drawing flips, turns and dissolves private copies, so the held picture
 * stays as loaded. install_sprite_slice registers the type in slice_type_hooks.
 */
#include "slices/spriteslice.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/folders.h"
#include "gamedata/masterpal.h"
#include "gamedata/uicolors.h"
#include "graphics/allmodex.h"
#include "graphics/colormatch.h"
#include "graphics/dissolve.h"
#include "graphics/frame.h"
#include "graphics/image.h"
#include "graphics/palette16.h"
#include "graphics/primitives.h"
#include "graphics/rotozoom.h"
#include "graphics/spriteload.h"
#include "graphics/surface.h"
#include "slices/slices_reload.h"
#include "slices/slicetypes_internal.h"

using slicetypes::address_of;

namespace {

constexpr int32_t kUiSelected = 3;

// The image's size, except along the sides in which the slice fills its parent.
void take_image_size(Slice* sl, const Frame* img) {
    if (!sl->FillHoriz()) sl->Width = img->w;
    if (!sl->FillVert()) sl->Height = img->h;
}

// The asset name as a path under the engine's data folders, or "" for a name
// that could reach outside them: names come from game data, so only a
// relative path without ".." pieces is looked for.
std::string asset_search_name(const std::string& assetfile) {
    std::string name = assetfile;
    // Must come before the split below, which knows just the forward slash; otherwise a ".."
    // followed by a backslash would pass as part of a longer name.
    std::replace(name.begin(), name.end(), '\\', '/');
    if (name.empty() || name.front() == '/' || name.find('\0') != std::string::npos) return "";
    size_t start = 0;
    // For a/../b the pieces start at 0, 2 and 5, and the second gives the empty result; a..b is
    // one piece and passes. For the last piece find gives npos, which min turns into the length,
    // so start ends one past it and the loop stops.
    while (start <= name.size()) {
        const size_t end = std::min(name.find('/', start), name.size());
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return "";
        start = end + 1;
    }
    return name;
}

// The length of the slice's dissolve in steps.
int32_t dissolve_length(const Slice* sl, const SPRITESLICEDATA* dat) {
    // -1 asks for a length from the slice's size: 32 by 40 gives 72 / 10, rounded to 7. Other
    // values are used as they are, and one below 1 makes DrawSpriteSlice show the picture
    // undissolved.
    if (dat->D_Time != -1) return dat->D_Time;
    const double size = (static_cast<double>(sl->Width) + sl->Height) / 10.0;
    return std::min(static_cast<int32_t>(std::nearbyint(size)), MAX_DISSOLVE_TICKS);
}

// Holds the private picture of one draw and releases it on every way out.
class DrawCopy {
  public:
    DrawCopy() = default;
    // A copy would hold the same reference, and both destructors would release it.
    DrawCopy(const DrawCopy&) = delete;
    DrawCopy& operator=(const DrawCopy&) = delete;
    ~DrawCopy() { FRAME_UNLOAD(&own_); }
    // Replaces the picture by a new one whose reference this takes.
    void replace(Frame* fr) {
        // The old picture is released first, so fr must be neither that picture nor dependent on
        // it. DrawSpriteSlice finishes each new picture from the old one before it calls this.
        FRAME_UNLOAD(&own_);
        own_ = fr;
    }
    Frame* own() const { return own_; }

  private:
    Frame* own_ = nullptr;
};

// Step 6 of drawing: the rotated or zoomed picture, or null after a report.
Frame* rotozoomed(const SPRITESLICEDATA* dat, Frame* spr) {
    const bool pages32 = VPAGES_ARE_32BIT();
    Surface* surf = nullptr;
    // Smoothing mixes colours, which palette indices can't do, so the picture is first turned into
    // real colours through its palette. On 8-bit pages, or without smoothing, a view of the frame
    // itself is used.
    if (dat->Rz_Smooth >= 1 && pages32) {
        surf = FRAME_TO_SURFACE32(spr, MASTER, dat->Img.PAL);
    } else if (gfx_surfaceCreateFrameView(spr, &surf) != 0) {
        surf = nullptr;
    }
    if (!surf) return nullptr;
    Surface* result = nullptr;
    if (dat->Rz_Smooth == 2 && pages32) {
        const auto side = [&](int32_t n) {
            // Keeps a strongly shrunk side at 1 pixel or more: 50 at zoom 0.01 would round to 0.
            return static_cast<int>(std::max(1.0, std::nearbyint(n * static_cast<double>(dat->Zoom))));
        };
        result = surface_scale(surf, side(spr->w), side(spr->h));
    } else {
        result = rotozoomSurface(surf, -static_cast<double>(dat->Rotate), dat->Zoom, dat->Zoom,
                                 dat->Rz_Smooth);
    }
    gfx_surfaceDestroy(&surf);
    if (!result) {
        debugc(errShowBug, "DRAWSPRITESLICE: rotozoom returned NULL");
        return nullptr;
    }
    // An 8-bit result becomes a Frame with pixels of its own, so that a
    // dissolve can work on it as on any 8-bit picture.
    Frame* wrapped = nullptr;
    if (result->format == SF_8bit) {
        // Rows are copied one at a time because the frame's pitch may differ from the surface's
        // width. If no frame can be made, the surface is still destroyed below and the caller gets
        // null.
        wrapped = FRAME_NEW(result->width, result->height, 1);
        if (wrapped)
            for (int32_t y = 0; y < result->height; y++)
                std::memcpy(wrapped->image + static_cast<ptrdiff_t>(y) * wrapped->pitch,
                            &result->pixel8(0, y), static_cast<size_t>(result->width));
    } else {
        wrapped = FRAME_WITH_SURFACE(result);
    }
    gfx_surfaceDestroy(&result);
    return wrapped;
}

}  // namespace

Slice* NewSpriteSlice(Slice* parent, const SPRITESLICEDATA& dat) {
    // The record is made before the slice, so that a failed allocation leaves no slice without
    // data under the parent.
    SPRITESLICEDATA* own = new (std::nothrow) SPRITESLICEDATA(dat);
    Slice* sl = own ? NewSlice(parent) : nullptr;
    if (!sl) {
        delete own;
        return nullptr;
    }
    // The picture is loaded afresh: the given record's references stay its own.
    own->Img = GRAPHICPAIR{};
    own->Loaded = NO;
    // These fields are set whatever the given record says, while sprite type, record number and
    // asset name come from it. A caller that wants another palette or zoom has to set it after the
    // slice is made.
    own->Pal = -1;
    own->Trans = YES;
    own->Paletted = YES;
    own->Zoom = 1.0f;
    sl->SliceType = slSprite;
    sl->SliceData = own;
    sl->Draw = DrawSpriteSlice;
    sl->Dispose = DisposeSpriteSlice;
    sl->Clone = CloneSpriteSlice;
    sl->Save = SaveSpriteSlice;
    sl->Load = LoadSpriteSlice;
    return sl;
}

SPRITESLICEDATA* GetSpriteSliceData(Slice* sl) {
    if (!sl) {
        DEBUG("GetSpriteSliceData null ptr");
        return nullptr;
    }
    return sl->SpriteData();
}

// ---- Loading -------------------------------------------------------------------------

void LoadSpriteSliceImage(Slice* sl, bool warn_if_missing) {
    if (!sl || !sl->SliceData) return;
    SPRITESLICEDATA* dat = sl->SpriteData();
    // Checks a picture already held. Unscaled, the slice goes back to the picture's size, so a
    // Width set elsewhere doesn't last unless that side fills the parent. Scaled, a size that no
    // longer matches forces a reload, so that the new size is made from the source and not from a
    // copy already stretched.
    if (Frame* img = dat->Img.SPRITE) {
        if (!dat->Scaled)
            take_image_size(sl, img);
        else if (img->w != sl->Width || img->h != sl->Height)
            dat->Loaded = NO;
    }
    if (dat->Loaded) return;
    if (dat->SpriteType == SPRTYPEFRAME)
        LoadAssetSprite(sl, warn_if_missing);
    else
        LOAD_SPRITE_AND_PAL(dat->Img, dat->SpriteType, dat->Record, dat->Pal);
    // Set even when nothing was loaded, so a missing picture isn't looked for again on each draw.
    dat->Loaded = YES;
    Frame* img = dat->Img.SPRITE;
    if (!img) return;
    if (!dat->Scaled) {
        take_image_size(sl, img);
    } else if (!VPAGES_ARE_32BIT()) {
        VISIBLE_DEBUG("Disabled sprite 'Scaled': unsupported in 8-bit mode");
        dat->Scaled = NO;
    } else if (img->w != sl->Width || img->h != sl->Height) {
        // The stretched copy carries the colours, so the palette goes.
        Frame* stretched = FRAME_SCALED32(img, sl->Width, sl->Height, MASTER, dat->Img.PAL);
        FRAME_ASSIGN(&dat->Img.SPRITE, stretched);
        PALETTE16_UNLOAD(&dat->Img.PAL);
    }
}

void LoadAssetSprite(Slice* sl, bool warn_if_missing) {
    if (!sl || !sl->SliceData) {
        debugc(errShowBug, "LOADASSETSPRITE: null ptr");
        return;
    }
    SPRITESLICEDATA* dat = sl->SpriteData();
    UNLOAD_SPRITE_AND_PAL(dat->Img);
    // An asset has no record, palette number or choice of frame, so the fields for them are reset,
    // and values set before this call are lost.
    dat->Record = 0;
    dat->Pal = -1;
    dat->Paletted = NO;
    dat->Frame = 0;
    dat->Loaded = YES;
    const std::string assetfile = dat->AssetFile.value_or("");
    const std::string search = asset_search_name(assetfile);
    const std::string filename = search.empty() ? "" : FINDDATAFILE(search, false);
    const bool found = !filename.empty();
    if (found) {
        if (dat->Load_Asset_As_32bit && !VPAGES_ARE_32BIT()) {
            VISIBLE_DEBUG("Disabled load_asset_as_32bit: unsupported in 8-bit mode");
            dat->Load_Asset_As_32bit = NO;
        } else if (dat->Load_Asset_As_32bit) {
            dat->Img.SPRITE = IMAGE_IMPORT_AS_FRAME_32BIT(filename);
        } else {
            dat->Img.SPRITE = IMAGE_IMPORT_AS_FRAME_8BIT(filename, MASTER, true);
        }
    }
    if (dat->Img.SPRITE) {
        if (!dat->Scaled) take_image_size(sl, dat->Img.SPRITE);
        return;
    }
    if (warn_if_missing && !assetfile.empty())
        VISIBLE_DEBUG(std::string("Data file ") + (found ? "corrupt" : "missing") + ":\ndata/" +
                      assetfile +
                      "\nThe QELMARIN apparently isn't installed properly. Try reinstalling, or "
                      "report this error.");
    // A cross of the slice's size stands in for the picture; a saved size
    // may be any, and the stand-in is at most a few pages across.
    constexpr int32_t kLargestCross = 4096;
    Frame* cross = FRAME_NEW(std::min(sl->Width, kLargestCross), std::min(sl->Height, kLargestCross), 1, true);
    if (cross) {
        const int32_t x2 = cross->w - 1, y2 = cross->h - 1;
        DRAWLINE(cross, 0, 0, x2, y2, UILOOK[kUiSelected]);
        DRAWLINE(cross, x2, 0, 0, y2, UILOOK[kUiSelected]);
    }
    dat->Img.SPRITE = cross;
}

void UnloadSpriteSlice(Slice* sl) {
    if (!sl || !sl->SliceData) return;
    SPRITESLICEDATA* dat = sl->SpriteData();
    UNLOAD_SPRITE_AND_PAL(dat->Img);
    // The name goes with the picture, so a caller that still needs it must keep a copy, as
    // SetSpriteToAsset does, or unload just Img, as ChangeSpriteSlice does.
    dat->AssetFile.reset();
    dat->Loaded = NO;
}

void SetSpriteToAsset(Slice* sl, const std::string& assetfile, bool warn_if_missing) {
    if (!sl || !sl->SliceData) {
        debugc(errShowBug, "SETSPRITETOASSET: null ptr");
        return;
    }
    const std::string name = assetfile;  // it may be the slice's own, unloaded next
    UnloadSpriteSlice(sl);
    SPRITESLICEDATA* dat = sl->SpriteData();
    dat->SpriteType = SPRTYPEFRAME;
    dat->AssetFile = name;
    LoadSpriteSliceImage(sl, warn_if_missing);
}

// Takes over the caller's references to fr and palette16, which are released when the slice is
// unloaded. A given palette16 wins over pal; otherwise -2 means no palette and other numbers are
// loaded as a record, with -1 reported and replaced by 0. As AssetFile is left unset,
// SaveSpriteSlice refuses a slice filled this way.
void SetSpriteToFrame(Slice* sl, Frame* fr, Palette16* palette16, int32_t pal) {
    if (!sl || !sl->SliceData) {
        DEBUG("SetSpriteToFrame null ptr");
        return;
    }
    if (pal == -1) {
        showbug("SetSpriteToFrame: a default palette can't be used");
        pal = 0;
    }
    UnloadSpriteSlice(sl);
    SPRITESLICEDATA* dat = sl->SpriteData();
    dat->SpriteType = SPRTYPEFRAME;
    dat->Img.SPRITE = fr;
    dat->Record = -1;
    dat->Frame = 0;
    dat->Trans = YES;
    if (palette16) {
        dat->Img.PAL = palette16;
        dat->Paletted = YES;
    } else if (pal == -2) {
        dat->Paletted = NO;
    } else {
        dat->Img.PAL = PALETTE16_LOAD(pal, SPRTYPEINVALID, 0, true);
        dat->Paletted = YES;
    }
    dat->Pal = pal;
    // Sets both sides even where the slice fills its parent, unlike take_image_size. With a null
    // fr, Loaded stays NO and the next load makes the cross, as there is no file name.
    if (fr) {
        sl->Width = fr->w;
        sl->Height = fr->h;
        dat->Loaded = YES;
    }
}

void ScaleSpriteSlice(Slice* sl, XYPAIR size) {
    if (!sl) {
        DEBUG("ScaleSpriteSlice null ptr");
        return;
    }
    if (sl->SliceType != slSprite) {
        REPORTERR("ScaleSpriteSlice: only works on sprites, not " + SLICETYPENAME(sl), 5);
        return;
    }
    if (!sl->SliceData) return;
    SPRITESLICEDATA* dat = sl->SpriteData();
    dat->Loaded = NO;
    // The held copy may already be stretched, so it is dropped and fetched anew. Scaled and the
    // new size must be set before the load, which stretches to Width and Height.
    UNLOAD_SPRITE_AND_PAL(dat->Img);
    dat->Scaled = YES;
    sl->Width = size.W;
    sl->Height = size.H;
    LoadSpriteSliceImage(sl, false);
}

// With a last record of 7, 12 becomes 7 and -1 becomes 0. The inner clamp keeps the upper bound
// from falling below 0, because std::clamp needs its bounds in order.
int32_t HeldSpriteRecord(int32_t sprtype, int32_t record) {
    // A count a script wrote may lie past any record the loaders read.
    return std::clamp(record, 0, std::clamp(LASTREC(SPRITE_SIZES[sprtype]), 0, LAST_SPRITE_RECORD));
}

void SpriteSliceUpdate(Slice* sl) {
    if (!sl || !sl->SliceData || sl->SliceType != slSprite) {
        DEBUG("SpriteSliceUpdate: invalid ptr");
        return;
    }
    SPRITESLICEDATA* dat = sl->SpriteData();
    dat->Paletted = dat->SpriteType == SPRTYPEBACKDROP ? NO : YES;
    if (dat->SpriteType >= 0) {
        dat->Record = HeldSpriteRecord(dat->SpriteType, dat->Record);
        dat->Loaded = NO;
        LoadSpriteSliceImage(sl, false);
        // The number of frames is known only after loading. With 4 frames a Frame of 6 becomes 3;
        // with no picture it stays.
        const int32_t frames = dat->Img.SPRITE ? dat->Img.SPRITE->arraylen : 0;
        if (frames > 0 && dat->Frame > frames - 1) dat->Frame = frames - 1;
    } else if (dat->SpriteType == SPRTYPEFRAME) {
        SetSpriteToAsset(sl, dat->AssetFile.value_or(""), false);
        // 32-bit pictures support none of these.
        if (dat->Load_Asset_As_32bit || dat->Scaled) {
            dat->Trans = NO;
            dat->Dissolving = NO;
            dat->FlipHoriz = 0;
            dat->FlipVert = 0;
        }
    }
}

// ---- Drawing and changing --------------------------------------------------------------

void DrawSpriteSlice(Slice* sl, int32_t page) {
    if (!sl || !sl->SliceData) return;
    SPRITESLICEDATA* dat = sl->SpriteData();
    LoadSpriteSliceImage(sl, false);
    if (!dat->Img.SPRITE) {
        // A type no sprite has was reported when it was loaded.
        if (dat->SpriteType >= SPRTYPEFRAME && dat->SpriteType <= SPRTYPELAST)
            REPORTERR("null sprite ptr for slice", 8);
        // Hiding the slice keeps the report from coming back at each draw.
        sl->Visible = NO;
        return;
    }
    if (dat->Frame < 0 || dat->Frame >= dat->Img.SPRITE->arraylen) {
        REPORTERR("out of range frame " + std::to_string(dat->Frame) + " for slice " + address_of(sl), 8);
        dat->Frame = 0;
    }
    Frame* spr = &dat->Img.SPRITE[dat->Frame];
    DrawCopy copy;
    // Without image there are no 8-bit pixels to flip or dissolve. The settings are cleared in the
    // slice's own record, so they stay off afterwards.
    if (!spr->image) {
        dat->FlipHoriz = dat->FlipVert = 0;
        dat->Dissolving = NO;
    }
    if (dat->FlipHoriz || dat->FlipVert) {
        // The held picture is used again at the next draw, and flipping it in place would turn it
        // back and forth. Both flips act on the same copy.
        copy.replace(FRAME_DUPLICATE(spr));
        if (!copy.own()) return;
        spr = copy.own();
        if (dat->FlipHoriz) FRAME_FLIP_HORIZ(spr);
        if (dat->FlipVert) FRAME_FLIP_VERT(spr);
    }
    if (dat->Rotate != 0 || dat->Zoom != 1.0f) {
        Frame* turned = rotozoomed(dat, spr);
        if (!turned) return;
        copy.replace(turned);
        spr = turned;
    }
    if (dat->Dissolving) {
        const int32_t length = dissolve_length(sl, dat);
        if (length >= 1) {
            // Every step past the length looks the same, as does every one below 1.
            const int32_t step =
                dat->D_Back ? clamp_to_int32(int64_t{length} - dat->D_Tick) : dat->D_Tick;
            // Backwards, the step is length less tick: of 7 steps, tick 2 shows step 5. The
            // difference is taken in 64 bits because a very low tick could overflow 32. If no
            // dissolved picture can be made, the undissolved one is drawn.
            if (Frame* dissolved = FRAME_DISSOLVED(spr, length, step, dat->D_Type)) {
                copy.replace(dissolved);
                spr = dissolved;
            }
        }
        if (dat->D_Auto) {
            // With length 7 and a start at 0, ticks 0 to 7 are drawn, eight draws in all; then the
            // dissolve ends and the whole picture shows again, in either direction. The tick
            // advances per draw, so a slice that isn't drawn stands still.
            dat->D_Tick = wrap_add(dat->D_Tick, 1);
            if (dat->D_Tick > length) dat->Dissolving = dat->D_Auto = NO;
        }
    }
    FRAME_DRAW(spr, dat->Img.PAL, sl->ScreenX, sl->ScreenY, 1, dat->Trans != NO, page);
}

void ChangeSpriteSlice(Slice* sl, int32_t spritetype, int32_t record, int32_t pal, int32_t frame,
                       int32_t fliph, int32_t flipv, int32_t trans) {
    if (!sl) {
        DEBUG("ChangeSpriteSlice null ptr");
        return;
    }
    if (!slicetypes::is_type_or_report(sl, slSprite, "a sprite") || !sl->SliceData) return;
    SPRITESLICEDATA* dat = sl->SpriteData();
    bool reload = false;
    if (spritetype != SPRTYPEINVALID) {
        // SPRTYPEFRAME is negative too, so an asset can't be chosen here; SetSpriteToAsset does
        // that. Returning now leaves the slice unchanged.
        if (spritetype < 0) {
            REPORTERR("Invalid sprite type " + std::to_string(spritetype), 8);
            return;
        }
        dat->SpriteType = spritetype;
        reload = true;
    }
    if (record >= 0) {
        dat->Record = record;
        reload = true;
    }
    if (pal >= -1) {
        if (!dat->Paletted) {
            REPORTERR("Attempt to set a palette (" + std::to_string(pal) + ") on an unpaletted " +
                          SPRITE_SIZES[dat->SpriteType].NAME + " sprite slice",
                      5);
        } else {
            dat->Pal = pal;
            reload = true;
        }
    }
    if (frame >= 0) dat->Frame = frame;
    // For these three settings -1 counts as yes, like other non-zero values, and anything below -1
    // leaves the setting alone. They act at drawing, so they need no reload.
    if (fliph >= -1) dat->FlipHoriz = fliph != 0 ? YES : NO;
    if (flipv >= -1) dat->FlipVert = flipv != 0 ? YES : NO;
    if (trans >= -1) dat->Trans = trans != 0 ? YES : NO;
    if (reload) {
        // Drops the picture but not AssetFile, because SpriteSliceUpdate loads an asset slice
        // again by that name.
        UNLOAD_SPRITE_AND_PAL(dat->Img);
        dat->Loaded = NO;
        SpriteSliceUpdate(sl);
    }
}

// ---- Dissolves -------------------------------------------------------------------------

void DissolveSpriteSlice(Slice* sl, int32_t dissolve_type, int32_t over_ticks, int32_t start_tick,
                         bool backwards, bool auto_animate) {
    if (!sl) {
        DEBUG("DissolveSpriteSlice null ptr");
        return;
    }
    if (sl->SliceType != slSprite) {
        REPORTERR("Attempt to dissolve " + SLICETYPENAME(sl) + " slice " + address_of(sl) +
                      " as a sprite",
                  5);
        return;
    }
    if (!sl->SliceData) return;
    SPRITESLICEDATA* dat = sl->SpriteData();
    dat->Dissolving = YES;
    dat->D_Type = std::clamp(dissolve_type, 0, DISSOLVE_STYLES - 1);
    dat->D_Time = std::min(over_ticks, MAX_DISSOLVE_TICKS);
    // One tick past the length is allowed, so that a finished dissolve can be held: for D_Time 20
    // the range is -1 to 21. The floor of 0 keeps the bounds in order when D_Time is far below
    // zero.
    const int64_t last = std::max<int64_t>(static_cast<int64_t>(dat->D_Time) + 1, 0);
    dat->D_Tick = static_cast<int32_t>(std::clamp<int64_t>(start_tick, -1, last));
    dat->D_Back = backwards ? YES : NO;
    dat->D_Auto = auto_animate ? YES : NO;
}

void CancelSpriteSliceDissolve(Slice* sl) {
    if (!sl) {
        DEBUG("CancelSpriteSliceDissolve null ptr");
        return;
    }
    if (sl->SliceType != slSprite) {
        REPORTERR("CancelSpriteSliceDissolve: bad slice type", 5);
        return;
    }
    if (!sl->SliceData) return;
    sl->SpriteData()->Dissolving = NO;
    // DrawSpriteSlice clears D_Auto only within a running dissolve, so it has to be cleared here
    // too.
    sl->SpriteData()->D_Auto = NO;
}

bool SpriteSliceIsDissolving(Slice* sl, bool only_auto) {
    if (!sl) {
        DEBUG("SpriteSliceIsDissolving null ptr");
        return false;
    }
    if (sl->SliceType != slSprite || !sl->SliceData) return false;
    const SPRITESLICEDATA* dat = sl->SpriteData();
    if (only_auto && !dat->D_Auto) return false;
    return dat->Dissolving != NO;
}

int32_t SpriteSliceNumFrames(Slice* sl) {
    if (!sl || !sl->SliceData || sl->SliceType != slSprite) {
        DEBUG("SpriteSliceNumFrames: invalid ptr");
        return 0;
    }
    // The count comes from the picture, so asking for it may load one and change the slice's size.
    LoadSpriteSliceImage(sl, false);
    const Frame* img = sl->SpriteData()->Img.SPRITE;
    return img ? img->arraylen : 0;
}

// ---- Lifetime and storage ----------------------------------------------------------------

void DisposeSpriteSlice(Slice* sl) {
    if (!sl || !sl->SliceData) return;
    // The references must go before the record that holds them is deleted. Clearing SliceData then
    // makes a second call return at the check above.
    UnloadSpriteSlice(sl);
    delete sl->SpriteData();
    sl->SliceData = nullptr;
}

void CloneSpriteSlice(Slice* sl, Slice* cl) {
    if (!sl || !cl || !sl->SliceData || !cl->SliceData) {
        DEBUG("CloneSpriteSlice null ptr");
        return;
    }
    const SPRITESLICEDATA* src = sl->SpriteData();
    SPRITESLICEDATA* dst = cl->SpriteData();
    dst->SpriteType = src->SpriteType;
    dst->AssetFile = src->AssetFile;
    dst->Load_Asset_As_32bit = src->Load_Asset_As_32bit;
    dst->Record = src->Record;
    dst->Paletted = src->Paletted;
    dst->Pal = src->Pal;
    dst->Frame = src->Frame;
    dst->FlipHoriz = src->FlipHoriz;
    dst->FlipVert = src->FlipVert;
    dst->Scaled = src->Scaled;
    dst->Trans = src->Trans;
    dst->Dissolving = src->Dissolving;
    dst->D_Time = src->D_Time;
    dst->D_Tick = src->D_Tick;
    dst->D_Type = src->D_Type;
    dst->D_Back = src->D_Back;
    dst->D_Auto = src->D_Auto;
    // Settings are copied but no picture: what the clone held is released and Loaded cleared, so
    // the clone loads one for itself when first needed.
    UNLOAD_SPRITE_AND_PAL(dst->Img);
    dst->Loaded = NO;
}

void SaveSpriteSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("SaveSpriteSlice null ptr");
        return;
    }
    const SPRITESLICEDATA* dat = sl->SpriteData();
    const auto flag = [](int32_t v) { return v != NO ? YES : NO; };
    SAVEPROPALWAYS(node, "sprtype", dat->SpriteType);
    if (dat->SpriteType == SPRTYPEFRAME) {
        // A picture handed in by SetSpriteToFrame has no name to load it by again. At this point
        // sprtype is the one property written.
        if (!dat->AssetFile) {
            REPORTERR("SaveSpriteSlice: tried to save Frame sprite", 8);
            return;
        }
        SAVEPROPALWAYS(node, "asset", *dat->AssetFile);
        SAVEPROP(node, "32bit_asset", flag(dat->Load_Asset_As_32bit));
    } else {
        SAVEPROPALWAYS(node, "rec", dat->Record);
        if (dat->Paletted) SAVEPROPALWAYS(node, "pal", dat->Pal);
    }
    SAVEPROP(node, "frame", dat->Frame);
    SAVEPROP(node, "fliph", dat->FlipHoriz);
    SAVEPROP(node, "flipv", dat->FlipVert);
    SAVEPROP(node, "scaled", flag(dat->Scaled));
    // Written even when NO, because LoadSpriteSlice reads a missing trans as YES.
    SAVEPROPALWAYS(node, "trans", flag(dat->Trans));
    SAVEPROP(node, "dissolving", flag(dat->Dissolving));
    SAVEPROP(node, "d_type", dat->D_Type);
    SAVEPROP(node, "d_time", dat->D_Time);
    SAVEPROP(node, "d_tick", dat->D_Tick);
    SAVEPROP(node, "d_back", flag(dat->D_Back));
    SAVEPROP(node, "d_auto", flag(dat->D_Auto));
}

void LoadSpriteSlice(Slice* sl, RELOAD::NODE* node) {
    if (!sl || !sl->SliceData || !node) {
        DEBUG("LoadSpriteSlice null ptr");
        return;
    }
    SPRITESLICEDATA* dat = sl->SpriteData();
    dat->SpriteType = LoadProp(node, "sprtype", SPRTYPEHERO);
    if (dat->SpriteType < SPRTYPEFRAME || dat->SpriteType > SPRTYPELAST)
        REPORTERR("LoadSpriteSlice: Unknown type " + std::to_string(dat->SpriteType), 7);
    dat->Paletted = dat->SpriteType == SPRTYPEBACKDROP ? NO : YES;
    dat->Record = HeldSpriteRecord(dat->SpriteType, LoadProp(node, "rec"));
    dat->Pal = LoadProp(node, "pal", -1);
    dat->Frame = LoadProp(node, "frame");
    dat->FlipHoriz = LoadProp(node, "fliph");
    dat->FlipVert = LoadProp(node, "flipv");
    dat->Scaled = LoadPropBool(node, "scaled");
    dat->Trans = LoadPropBool(node, "trans", YES);
    dat->Dissolving = LoadPropBool(node, "dissolving");
    dat->D_Type = std::clamp(LoadProp(node, "d_type"), 0, DISSOLVE_STYLES - 1);
    dat->D_Time = std::min(LoadProp(node, "d_time"), MAX_DISSOLVE_TICKS);
    // The bound of DissolveSpriteSlice, so every tick a dissolve can hold survives.
    const int64_t last = std::max<int64_t>(static_cast<int64_t>(dat->D_Time) + 1, 0);
    dat->D_Tick = static_cast<int32_t>(std::clamp<int64_t>(LoadProp(node, "d_tick"), -1, last));
    dat->D_Back = LoadPropBool(node, "d_back");
    dat->D_Auto = LoadPropBool(node, "d_auto");
    if (dat->SpriteType == SPRTYPEFRAME) {
        // Must be read before SetSpriteToAsset, which loads at once and depends on it. That load
        // also resets Frame, Pal, Record and Paletted, so the values read above for them don't
        // apply to an asset.
        dat->Load_Asset_As_32bit = LoadPropBool(node, "32bit_asset");
        SetSpriteToAsset(sl, LoadPropStr(node, "asset"), true);
    }
    // Numbered sprites are loaded here because the saved frame can be checked only against a
    // picture: a saved 9 with 8 frames becomes 7. Without a picture the number stays as read.
    LoadSpriteSliceImage(sl, false);
    if (const Frame* img = dat->Img.SPRITE)
        dat->Frame = std::clamp(dat->Frame, 0, std::max(img->arraylen - 1, 0));
}

namespace slicetypes {

void install_sprite_slice() {
    // The factory gets its record as an untyped pointer, so a caller must pass a SPRITESLICEDATA
    // for slSprite.
    slice_type_hooks.types[slSprite] = {
        [](Slice* parent, const void* dat) {
            return NewSpriteSlice(parent, *static_cast<const SPRITESLICEDATA*>(dat));
        },
        data_table<SPRITESLICEDATA>("SpriteSliceData")};
    // Reads the record without a check, so it may be called only for a sprite slice that has its
    // data.
    slice_type_hooks.sprite_scaled = [](Slice* sl) { return sl->SpriteData()->Scaled != NO; };
}

}  // namespace slicetypes
