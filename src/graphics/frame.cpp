/*
 * Creates, copies, draws, saves and frees Frames, whose pixels live either in 8-bit image and mask
 * buffers or in a Surface. Lifetime runs on reference counts: a creator hands out one reference,
 * FRAME_REFERENCE adds one and FRAME_UNLOAD drops one, ending in FRAME_FREEMEM, in the sprite
 * cache or, for a view, in the release of its base. Drawing goes from FRAME_DRAW through
 * FRAME_DRAW_INTERNAL, which picks the 8-bit blitters or the Surface copy. The clip state is
 * shared between calls, so GET_CLIPRECT must be called for the destination before
 * FRAME_DRAW_INTERNAL.
 */
#include "graphics/frame.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/blit.h"
#include "graphics/primitives.h"
#include "graphics/spritecache.h"
#include "graphics/spriteset.h"
#include "storage/reload.h"

// Either hook may be null: without intpal the shown palette is all black, and without vpage
// drawing to a page ends in FRAME_DRAW's null report.
FrameHooks frame_hooks;

namespace {

void report(ErrorLevel lvl, const std::string& msg) {
    // The message goes through "%s" so that a percent sign in it is not read as a format.
    _throw_error(lvl, nullptr, 0, "%s", msg.c_str());
}

// Never returns null, so callers index the result without a check.
const RGBcolor* shown_palette() {
    static const RGBcolor black[256] = {};
    const RGBcolor* p = frame_hooks.intpal ? frame_hooks.intpal() : nullptr;
    return p ? p : black;
}

// False both for a Frame with plain pixel buffers and for one with an 8-bit Surface; those two
// share the 8-bit drawing path.
bool is32bit(const Frame* f) {
    return f->surf && f->surf->format == SF_32bit;
}

uint8_t* alloc_pixels(size_t bytes, bool clr) {
    // malloc(0) may return null; asking for at least one byte makes null mean failure alone. The
    // buffers are released with free, so they must come from this family.
    if (bytes == 0) bytes = 1;
    return (uint8_t*)(clr ? calloc(bytes, 1) : malloc(bytes));
}

// Writes each source pixel (x, y) of a w*h image to destorigin + d1stride*y + d2stride*x.
void TRANSFORM_IMAGE(const Frame* src, const uint8_t* srcpixels, uint8_t* destorigin,
                     intptr_t d1stride, intptr_t d2stride) {
    for (int y = 0; y < src->h; y++) {
        // The mask is read at the same pitch, as it shares the image's row layout.
        const uint8_t* row = srcpixels + (intptr_t)y * src->pitch;
        uint8_t* d = destorigin + d1stride * y;
        for (int x = 0; x < src->w; x++) d[d2stride * x] = row[x];
    }
}

}  // namespace

std::string HEXPTR(const void* p) {
    char buf[32];
    snprintf(buf, sizeof buf, "%llX", (unsigned long long)(uintptr_t)p);
    return buf;
}

// ---- Creation and references -------------------------------------------------------

Frame* FRAME_NEW(int w, int h, int frames, bool clr, bool wantmask, bool with_surface32,
                 bool no_alloc) {
    if (w < 1 || h < 1 || frames < 1) {
        report(errShowBug, "frame_new: bad size " + std::to_string(w) + "*" + std::to_string(h) +
                               "*" + std::to_string(frames));
        return nullptr;
    }
    // Only the mask request is dropped here; the Frame is still made with its Surface.
    if (with_surface32 && wantmask) {
        report(errShowBug, "frame_new: mask and backing surface mututally exclusive");
        wantmask = false;
    }
    // The frames are one zeroed block owned by element 0. Later elements are marked arrayelem,
    // which stops FRAME_FREEMEM and FRAME_UNLOAD from freeing them on their own.
    Frame* ret = (Frame*)calloc(frames, sizeof(Frame));
    if (!ret) {
        DEBUG("Could not create sprite frames, no memory");
        return nullptr;
    }
    const size_t bytes = (size_t)w * (size_t)h;
    for (int i = 0; i < frames; i++) {
        Frame& f = ret[i];
        f.refcount = 1;
        f.arraylen = frames;
        f.frameid = i;
        f.arrayelem = i >= 1;
        f.w = w;
        f.h = h;
        f.pitch = w;
        // The Frame then has a size but neither image nor Surface; FRAME_WITH_SURFACE uses this to
        // attach its own.
        if (no_alloc) continue;
        if (with_surface32) {
            if (gfx_surfaceCreate(w, h, SF_32bit, SU_Staging, &f.surf) != 0) {
                f.surf = nullptr;
                // Element 0 already has its arraylen, and elements not reached yet are still zero,
                // so the cleanup can walk the whole array.
                FRAME_FREEMEM(ret);
                return nullptr;
            }
            // A 32-bit Surface holds colours and not indexes, so clearing means filling with shown
            // colour 0.
            if (clr) gfx_surfaceFill(shown_palette()[0].col, nullptr, f.surf);
        } else {
            f.image = alloc_pixels(bytes, clr);
            if (wantmask) f.mask = alloc_pixels(bytes, clr);
            if (!f.image || (wantmask && !f.mask)) {
                DEBUG("Could not allocate sprite frames/surfaces");
                FRAME_FREEMEM(ret);
                return nullptr;
            }
        }
    }
    return ret;
}

// Makes a Frame that looks into a rectangle of spr without copying pixels. The rectangle is cut to
// spr's bounds, and the view keeps the owning Frame alive through one reference.
Frame* FRAME_NEW_VIEW(Frame* spr, int x, int y, int w, int h) {
    if (!spr) return nullptr;
    Frame* ret = (Frame*)calloc(1, sizeof(Frame));
    if (!ret) {
        DEBUG("Could not create sprite view, no memory");
        return nullptr;
    }
    // A negative start takes its overhang off the size: x = -3 with w = 10 becomes x = 0 with w =
    // 7.
    if (x < 0) {
        w = wrap_add(w, x);
        x = 0;
    }
    if (y < 0) {
        h = wrap_add(h, y);
        y = 0;
    }
    // With spr->w = 20 and x = 15, a requested width of 10 becomes 5. A negative width becomes 0,
    // and the 64-bit difference cannot overflow.
    ret->w = (int32_t)std::clamp<int64_t>(w, 0, std::max<int64_t>(0, (int64_t)spr->w - x));
    ret->h = (int32_t)std::clamp<int64_t>(h, 0, std::max<int64_t>(0, (int64_t)spr->h - y));
    const bool empty = x >= spr->w || y >= spr->h || ret->w == 0 || ret->h == 0;
    if (empty) {
        ret->w = ret->h = 0;
        // An empty view points at the parent's first pixel, so no pointer is formed outside its
        // buffer.
        x = y = 0;
    }
    // Rows are still the parent's distance apart, so code that walks a view must step by pitch and
    // not by w.
    ret->pitch = spr->pitch;
    if (!spr->surf) {
        ret->image = spr->image ? spr->image + (intptr_t)y * spr->pitch + x : nullptr;
        if (spr->mask) ret->mask = spr->mask + (intptr_t)y * spr->pitch + x;
    } else if (gfx_surfaceCreateView(spr->surf, x, y, ret->w, ret->h, &ret->surf) != 0) {
        free(ret);
        return nullptr;
    }
    ret->refcount = 1;
    ret->arraylen = 1;
    ret->isview = 1;
    // A view of a view refers to the owning Frame directly, so bases are one level deep and the
    // middle view can be freed first.
    ret->base = spr->isview ? spr->base : spr;
    FRAME_REFERENCE(ret->base);
    return ret;
}

void INIT_FRAME_WITH_SURFACE(Frame* ret, Surface* surf) {
    // Takes a reference of its own, so the caller still has to destroy the one it holds. A Surface
    // already in ret is not released here; the caller must do that first.
    ret->surf = gfx_surfaceReference(surf);
    ret->w = surf->width;
    ret->h = surf->height;
    ret->pitch = surf->pitch;
}

Frame* FRAME_WITH_SURFACE(Surface* surf) {
    if (!surf) return nullptr;
    // The 1*1 size only gets past FRAME_NEW's size check; the Surface's dimensions replace it.
    Frame* ret = FRAME_NEW(1, 1, 1, false, false, false, true);
    if (!ret) return nullptr;
    INIT_FRAME_WITH_SURFACE(ret, surf);
    return ret;
}

Frame* FRAME_REFERENCE(Frame* p) {
    // FRAME_UNCOUNTED is a marker and not a number, so it must not be incremented; FRAME_UNLOAD
    // leaves such a Frame alone in the same way.
    if (p && p->refcount != FRAME_UNCOUNTED) p->refcount++;
    return p;
}

// Releases the contents of a whole array but not the block itself. Image and mask are freed as
// owned buffers, so a view must go through FRAME_UNLOAD instead.
void FRAME_DELETE_MEMBERS(Frame* f) {
    if (!f) return;
    if (f->arrayelem) {
        DEBUG("can't free arrayelem!");
        return;
    }
    for (int i = 0; i < f->arraylen; i++) {
        Frame& e = f[i];
        free(e.image);
        e.image = nullptr;
        free(e.mask);
        e.mask = nullptr;
        if (e.surf) gfx_surfaceDestroy(&e.surf);
        // The marker lets FRAME_UNLOAD recognise a Frame whose contents are gone while its struct
        // still exists.
        e.refcount = FRAME_FREED;
    }
    // Unlinked before it goes: destroying the set releases its default
    // animations, which can free other sprites.
    if (SpriteSet* ss = f->sprset) {
        f->sprset = nullptr;
        SPRITESET_DELETE(ss);
    }
}

void FRAME_FREEMEM(Frame* f) {
    if (!f) return;
    if (f->arrayelem) {
        DEBUG("can't free arrayelem!");
        return;
    }
    FRAME_DELETE_MEMBERS(f);
    free(f);
}

void FRAME_UNLOAD(Frame** p) {
    if (!p) return;
    Frame* f = *p;
    *p = nullptr;
    if (!f) return;
    // The clip state holds a plain pointer without a reference, so it is cleared before the Frame
    // can go. This happens even if other references remain.
    if (CLIPSTATE& clip = GET_CLIPRECT(); clip.frame == f) clip.frame = nullptr;
    if (f->refcount == FRAME_FREED) {
        DEBUG(FRAME_DESCRIBE(f) + " already freed!");
        return;
    }
    if (f->refcount == FRAME_UNCOUNTED) return;
    f->refcount--;
    if (f->refcount < 0)
        report(errBug, FRAME_DESCRIBE(f) + " has refcount " + std::to_string(f->refcount));
    // The cache counts as one holder: an uncached Frame ends at count 0, while one with cached set
    // to 1 is finished with at count 1. Other counts mean that someone still uses it.
    if (f->refcount != (int32_t)f->cached) return;
    if (f->arrayelem) {
        DEBUG("arrayelem with refcount = " + std::to_string(f->refcount));
        return;
    }
    // The view's image and mask point into the base's buffers and are not freed. The base
    // reference goes last but one, and may itself free the base.
    if (f->isview) {
        if (f->surf) gfx_surfaceDestroy(&f->surf);
        FRAME_UNLOAD(&f->base);
        free(f);
        return;
    }
    for (int i = 1; i < f->arraylen; i++)
        if (f[i].refcount != 1)
            DEBUG(FRAME_DESCRIBE(&f[i]) + " array elem freed with bad refcount");
    if (f->cached) {
        // The cache keeps the Frame and its remaining reference, so nothing is freed here.
        SPRITE_TO_B_CACHE(f->cacheentry);
    } else {
        FRAME_FREEMEM(f);
    }
}

void FRAME_ASSIGN(Frame** p, Frame* new_value) {
    // Takes over the caller's reference and adds none. The old Frame is released first, so passing
    // the Frame already held in p needs an extra reference.
    FRAME_UNLOAD(p);
    *p = new_value;
}

void SURFACE_ASSIGN(Surface** s, Surface* new_value) {
    // As in FRAME_ASSIGN, the new reference is taken over and not counted again.
    if (*s) gfx_surfaceDestroy(s);
    *s = new_value;
}

// ---- Surfaces --------------------------------------------------------------------------

Surface* FRAME_TO_SURFACE32(Frame* fr, const RGBcolor* masterpal, Palette16* pal) {
    if (!fr) return nullptr;
    if (fr->surf) {
        DEBUG("frame_to_surface32 called on a Surface-backed Frame");
        if (fr->surf->format == SF_8bit) {
            report(errShowBug, "Converting Frame w/ 8bit Surface to 32bit Surface unimplemented");
            return nullptr;
        }
        return gfx_surfaceReference(fr->surf);
    }
    Surface* surf = nullptr;
    if (gfx_surfaceCreate(fr->w, fr->h, SF_32bit, SU_Staging, &surf) != 0) return nullptr;
    Frame* wrapper = FRAME_WITH_SURFACE(surf);
    if (wrapper) {
        // Drawing into a Surface reads the clip state without naming a Frame, so it has to be
        // pointed at the wrapper first.
        GET_CLIPRECT(wrapper);
        FRAME_DRAW_INTERNAL(fr, masterpal, pal, 0, 0, 1, false, wrapper, false);
        // The wrapper held its own reference; surf keeps the one made by gfx_surfaceCreate.
        FRAME_UNLOAD(&wrapper);
    }
    return surf;
}

void FRAME_CONVERT_TO_32BIT(Frame* fr, const RGBcolor* masterpal, Palette16* pal) {
    if (!fr || fr->surf) return;
    // Other users of the cached sprite would otherwise find its 8-bit pixels gone.
    if (fr->cached) {
        report(errShowBug, "FRAME_CONVERT_TO_32BIT: refusing to clobber cached Frame");
        return;
    }
    Surface* surf = FRAME_TO_SURFACE32(fr, masterpal, pal);
    if (!surf) return;
    fr->surf = surf;
    // The conversion has read the pixels by now. A view's buffers belong to its base, so a view
    // only forgets the pointers.
    if (!fr->isview) {
        free(fr->image);
        free(fr->mask);
    }
    fr->image = nullptr;
    fr->mask = nullptr;
    fr->pitch = surf->pitch;
}

void FRAME_DROP_SURFACE(Frame* fr) {
    if (!fr || !fr->surf) return;
    if (!fr->image) {
        const size_t bytes = (size_t)fr->pitch * fr->h;
        // The buffer starts cleared because just 8-bit contents are copied: a 32-bit Surface holds
        // no palette indexes, so such a Frame ends up with zero pixels.
        fr->image = alloc_pixels(bytes, true);
        const Surface* s = fr->surf;
        if (fr->image && s->format == SF_8bit) {
            // Row by row at the Surface's own pitch: a view's last row ends
            // well before pitch * h bytes from its first pixel.
            const int rows = std::min(fr->h, s->height);
            const int len = std::max(0, std::min({fr->w, fr->pitch, s->width}));
            for (int y = 0; y < rows; y++)
                memcpy(fr->image + (intptr_t)y * fr->pitch, s->pPaletteData + (intptr_t)y * s->pitch,
                       len);
        }
    }
    // The pixels must be copied before this, since it may be the last reference to the Surface.
    gfx_surfaceDestroy(&fr->surf);
}

// ---- Copies, checks, transforms --------------------------------------------------------

namespace {

void copy_rows(uint8_t* dest, const uint8_t* src, int w, int h, int srcpitch) {
    // dest is packed, w bytes to a row. If the source is packed too, a single copy covers it;
    // otherwise the padding of each row is skipped.
    if (srcpitch == w) {
        memcpy(dest, src, (size_t)w * h);
        return;
    }
    for (int y = 0; y < h; y++) memcpy(dest + (size_t)y * w, src + (intptr_t)y * srcpitch, w);
}

}  // namespace

// Copies a single frame, even out of an array: the result has arraylen 1 and no arrayelem mark, so
// it can be freed by itself. It shares no pixels with p, and its pitch shrinks to w.
Frame* FRAME_DUPLICATE(Frame* p, bool clr, bool addmask) {
    if (!p) return nullptr;
    if (p->surf) {
        if (clr || addmask) {
            report(errShowBug, "FRAME_DUPLICATE: clr/addmask unimplemented for Surfaces");
            return nullptr;
        }
        Surface* dup = surface_duplicate(p->surf);
        if (!dup) return nullptr;
        Frame* ret = FRAME_WITH_SURFACE(dup);
        // FRAME_WITH_SURFACE took its own reference, so dropping this one leaves the new Frame as
        // the owner, or frees the Surface if no Frame was made.
        gfx_surfaceDestroy(&dup);
        if (ret) ret->offset = p->offset;
        return ret;
    }
    Frame* ret = (Frame*)calloc(1, sizeof(Frame));
    if (!ret) return nullptr;
    ret->w = p->w;
    ret->h = p->h;
    ret->offset = p->offset;
    ret->pitch = p->w;
    ret->refcount = 1;
    ret->arraylen = 1;
    ret->frameid = p->frameid;
    const size_t bytes = (size_t)p->w * p->h;
    if (p->image) {
        ret->image = alloc_pixels(bytes, clr);
        if (ret->image && !clr) copy_rows(ret->image, p->image, p->w, p->h, p->pitch);
    }
    if (p->mask) {
        ret->mask = alloc_pixels(bytes, clr);
        if (ret->mask && !clr) copy_rows(ret->mask, p->mask, p->w, p->h, p->pitch);
    } else if (addmask && ret->image) {
        ret->mask = alloc_pixels(bytes, clr);
        if (ret->mask && !clr) memcpy(ret->mask, ret->image, bytes);
    }
    // A source without an image is not a failure; only a buffer that was asked for and not
    // obtained is.
    if ((p->image && !ret->image) || ((p->mask || addmask) && ret->image && !ret->mask)) {
        FRAME_FREEMEM(ret);
        return nullptr;
    }
    return ret;
}

bool FRAME_IS_VALID(Frame* p) {
    if (!p) return false;
    const uintptr_t bad1 = 0xBAADF00Du, bad2 = 0xFEEEFEEEu;
    const uintptr_t img = (uintptr_t)p->image, msk = (uintptr_t)p->mask;
    // Tests the rules that hold for a live Frame: a positive count or FRAME_UNCOUNTED, a pitch of
    // at least w, and pixels in exactly one place, either image or Surface.
    bool invalid = (p->refcount <= 0 && p->refcount != FRAME_UNCOUNTED) || p->refcount > 100000 ||
                   p->w < 0 || p->h < 0 || p->pitch < p->w;
    if (!p->surf)
        invalid |= p->image == nullptr;
    else
        invalid |= p->image != nullptr || p->mask != nullptr;
    invalid |= img == bad1 || img == bad2 || msk == bad1 || msk == bad2;
    if (!invalid) return true;
    report(errShowBug, "Invalid sprite " + FRAME_DESCRIBE(p));
    // The bad sprite leaves the cache so that later lookups do not find it there.
    if (p->cacheentry) SPRITE_REMOVE_CACHE(p->cacheentry);
    return false;
}

std::string FRAME_DESCRIBE(Frame* p) {
    if (!p) return "'(null)'";
    std::string s =
        "'(0x" + HEXPTR(p) + ") " + std::to_string(p->arraylen) + "x" + std::to_string(p->w) + "x" +
        std::to_string(p->h) + " offset=" + std::to_string(p->offset.X) + "," +
        std::to_string(p->offset.Y) + " img=0x" + HEXPTR(p->image) + " msk=0x" + HEXPTR(p->mask) +
        " pitch=" + std::to_string(p->pitch) + " cached=" + std::to_string(p->cached) +
        " aelem=" + std::to_string(p->arrayelem) + " view=" + std::to_string(p->isview) +
        " base=0x" + HEXPTR(p->base) + " refc=" + std::to_string(p->refcount) + "' ";
    if (p->sprset) s += p->sprset->DESCRIBE();
    return s;
}

void FLIP_IMAGE(uint8_t* pixels, int d1len, int d1stride, int d2len, int d2stride) {
    // Reverses each of d1len lines in place by swapping from both ends inwards. With d2len 5 it
    // swaps 0 with 4 and 1 with 3, and the middle pixel stays.
    for (int i = 0; i < d1len; i++) {
        uint8_t* line = pixels + (intptr_t)i * d1stride;
        for (int a = 0, b = d2len - 1; a < b; a++, b--)
            std::swap(line[(intptr_t)a * d2stride], line[(intptr_t)b * d2stride]);
    }
}

namespace {

// Shared checks of the flips: name is the operation's own name in the messages.
bool flip_allowed(Frame* spr, const char* name) {
    if (!spr) return false;
    if (!spr->image) {
        report(errError, std::string(name) + ":  NULL Frame.image");
        return false;
    }
    // A flip changes the pixels in place, so the other holders of the Frame would see it flipped
    // as well.
    if (spr->refcount > 1) {
        report(errShowBug, std::string(name) + ": illegal when refc>1");
        return false;
    }
    return true;
}

Frame* rotated(Frame* spr, bool quarter_anticlockwise) {
    if (!spr) return nullptr;
    if (!spr->image) {
        report(errError, quarter_anticlockwise ? "FRAME_ROTATED_90:  NULL Frame.image"
                                               : "FRAME_ROTATED_270:  NULL Frame.image");
        return nullptr;
    }
    Frame* ret = FRAME_NEW(spr->h, spr->w, 1, false, spr->mask != nullptr);
    if (!ret) return nullptr;
    // The result is h wide: (x, y) lands at (y, w-1-x) or at (h-1-y, x).
    const intptr_t W = ret->w;
    intptr_t origin, d1, d2;
    if (quarter_anticlockwise) {
        // For a 3*2 image W is 2 and origin is 4: pixel (0, 0) goes to index 4, the bottom left of
        // the 2*3 result, and (2, 0) to index 0.
        origin = (intptr_t)(spr->w - 1) * W;
        d1 = 1;
        d2 = -W;
    } else {
        // For the same 3*2 image origin is 1: pixel (0, 0) goes to index 1, the top right, and (2,
        // 1) to index 4, the bottom left.
        origin = spr->h - 1;
        d1 = -1;
        d2 = W;
    }
    TRANSFORM_IMAGE(spr, spr->image, ret->image + origin, d1, d2);
    if (spr->mask) TRANSFORM_IMAGE(spr, spr->mask, ret->mask + origin, d1, d2);
    return ret;
}

}  // namespace

void FRAME_FLIP_HORIZ(Frame* spr) {
    if (!flip_allowed(spr, "FRAME_FLIP_HORIZ")) return;
    FLIP_IMAGE(spr->image, spr->h, spr->pitch, spr->w, 1);
    if (spr->mask) FLIP_IMAGE(spr->mask, spr->h, spr->pitch, spr->w, 1);
}

void FRAME_FLIP_VERT(Frame* spr) {
    if (!flip_allowed(spr, "FRAME_FLIP_VERT")) return;
    // The lines are columns here: w of them, one pixel apart, each stepping by pitch.
    FLIP_IMAGE(spr->image, spr->w, 1, spr->h, spr->pitch);
    if (spr->mask) FLIP_IMAGE(spr->mask, spr->w, 1, spr->h, spr->pitch);
}

Frame* FRAME_ROTATED_90(Frame* spr) {
    return rotated(spr, true);
}
Frame* FRAME_ROTATED_270(Frame* spr) {
    return rotated(spr, false);
}

// Changes the canvas and not the scale: the old picture is drawn at (shiftx, shifty) and clipped
// to the new size. A shiftx of -4 cuts four columns from the left; uncovered pixels keep bgcol.
Frame* FRAME_RESIZED(Frame* spr, int wide, int high, int shiftx, int shifty, int bgcol) {
    if (!spr) return nullptr;
    const bool s32 = is32bit(spr);
    Frame* ret = FRAME_NEW(wide, high, 1, false, spr->mask != nullptr && !s32, s32);
    if (!ret) return nullptr;
    // Must come before the drawing, because the pixels of ret were not cleared when it was made.
    FRAME_CLEAR(ret, bgcol);
    GET_CLIPRECT(ret);
    // The mask is carried over for plain frames alone, as the 32-bit path refuses write_mask.
    FRAME_DRAW_INTERNAL(spr, shown_palette(), nullptr, shiftx, shifty, 1, false, ret,
                        spr->surf == nullptr);
    return ret;
}

Frame* FRAME_SCALED32(Frame* src, int wide, int high, const RGBcolor* masterpal, Palette16* pal) {
    if (!src) return nullptr;
    Surface* temp = nullptr;
    Surface* source = src->surf;
    // temp is set only when a Surface was made here; one that belongs to src is borrowed and must
    // not be destroyed below.
    if (!source) source = temp = FRAME_TO_SURFACE32(src, masterpal, pal);
    if (!source) return nullptr;
    Surface* scaled = surface_scale(source, wide, high);
    if (temp) gfx_surfaceDestroy(&temp);
    if (!scaled) return nullptr;
    Frame* ret = FRAME_WITH_SURFACE(scaled);
    gfx_surfaceDestroy(&scaled);
    return ret;
}

void FRAME_CLEAR(Frame* spr, int colour) {
    if (!spr) return;
    if (spr->surf) {
        uint32_t c =
            spr->surf->format == SF_32bit ? shown_palette()[colour & 255].col : (uint32_t)colour;
        gfx_surfaceFill(c, nullptr, spr->surf);
        return;
    }
    if (!spr->image) return;
    if (spr->pitch == spr->w) {
        memset(spr->image, colour, (size_t)spr->w * spr->h);
        // The mask is set to 0 whatever the colour is.
        if (spr->mask) memset(spr->mask, 0, (size_t)spr->w * spr->h);
        return;
    }
    // Rows are written w bytes at a time, because in a view the bytes between w and pitch belong
    // to the rest of the base picture.
    for (int y = 0; y < spr->h; y++) {
        memset(spr->image + (intptr_t)y * spr->pitch, colour, spr->w);
        if (spr->mask) memset(spr->mask + (intptr_t)y * spr->pitch, 0, spr->w);
    }
}

// ---- Drawing ------------------------------------------------------------------------------

namespace {

// The clip rectangle, kept inside dest whatever a caller wrote into it.
CLIPSTATE clip_within(Frame* dest) {
    CLIPSTATE c = GET_CLIPRECT(dest);
    c.l = std::max(c.l, 0);
    c.t = std::max(c.t, 0);
    // The right and bottom edges are inclusive, hence the -1.
    c.r = std::min(c.r, dest->w - 1);
    c.b = std::min(c.b, dest->h - 1);
    return c;
}

}  // namespace

void DRAW_CLIPPED(Frame* src, Palette16* pal, int x, int y, bool trans, Frame* dest,
                  bool write_mask) {
    const CLIPSTATE clip = clip_within(dest);
    // The end coordinates are inclusive, and 64 bits keep x + w from overflowing for far-off
    // positions.
    int64_t sx = x, sy = y, ex = (int64_t)x + src->w - 1, ey = (int64_t)y + src->h - 1;
    int64_t offset = 0;
    if (sx < clip.l) {
        // offset is where reading starts in the source. With x = -3, y = -2, a pitch of 10 and the
        // clip at 0, it is 3 + 20 = 23.
        offset += clip.l - sx;
        sx = clip.l;
    }
    if (sy < clip.t) {
        offset += (clip.t - sy) * src->pitch;
        sy = clip.t;
    }
    ex = std::min<int64_t>(ex, clip.r);
    ey = std::min<int64_t>(ey, clip.b);
    if (sx > ex || sy > ey) return;
    blitqel(src, dest, pal, (int32_t)offset, (int32_t)sx, (int32_t)sy, (int32_t)ex, (int32_t)ey,
            trans, write_mask);
}

void DRAW_CLIPPED_SCALED(Frame* src, Palette16* pal, int x, int y, int scale, bool trans,
                         Frame* dest, bool write_mask) {
    const CLIPSTATE clip = clip_within(dest);
    int64_t sx = std::max<int64_t>(clip.l, x);
    // Four source pixels at scale 3 and x = 10 cover 10 to 21. A scale of 0 or less puts the end
    // before the start, so nothing is drawn.
    int64_t ex = std::min<int64_t>(clip.r, (int64_t)x + (int64_t)scale * src->w - 1);
    int64_t sy = std::max<int64_t>(clip.t, y);
    int64_t ey = std::min<int64_t>(clip.b, (int64_t)y + (int64_t)scale * src->h - 1);
    if (sx > ex || sy > ey) return;
    // x and y go in unclipped beside the clipped rectangle, since the source pixel for a screen
    // position depends on the picture's true origin.
    blitqelscaled(src, dest, pal, x, y, (int32_t)sx, (int32_t)sy, (int32_t)ex, (int32_t)ey, trans,
                  write_mask, scale);
}

void DRAW_CLIPPED_SURF(Surface* src, RGBPalette* master_pal, Palette16* pal, int x, int y,
                       bool trans, Surface* dest) {
    // Reads the clip state as the last GET_CLIPRECT call left it, so the caller must have set it
    // for dest beforehand.
    const CLIPSTATE& clip = GET_CLIPRECT();
    auto to32 = [](int64_t v) { return (int32_t)std::clamp<int64_t>(v, INT32_MIN, INT32_MAX); };
    SurfaceRect srcr = {0, 0, src->width - 1, src->height - 1};
    int64_t X = x, Y = y;
    if (X < clip.l) {
        srcr.left = to32(srcr.left + (clip.l - X));
        X = clip.l;
    }
    if (Y < clip.t) {
        srcr.top = to32(srcr.top + (clip.t - Y));
        Y = clip.t;
    }
    // The right and bottom come from the clip and not from the picture, so this rectangle need not
    // be the size of srcr.
    SurfaceRect destr = {to32(X), to32(Y), clip.r, clip.b};
    if (gfx_surfaceCopy(&srcr, src, master_pal, pal, trans, &destr, dest) != 0)
        DEBUG("gfx_surfaceCopy error");
}

void FRAME_DRAW_INTERNAL(Frame* src, const RGBcolor* masterpal, Palette16* pal, int x, int y,
                         int scale, bool trans, Frame* dest, bool write_mask) {
    // A Frame made without pixels and not yet given any has nothing to read
    // or write; the blitters check no pointers.
    for (const Frame* f : {src, dest}) {
        if (!f->surf && !f->image) {
            report(errError, "FRAME_DRAW:  NULL Frame.image");
            return;
        }
    }
    // The blitters handle plain frames and 8-bit Surfaces alike at scale 1, but scaling needs
    // plain pixel buffers on both sides.
    if (!is32bit(src) && !is32bit(dest)) {
        if (scale == 1)
            DRAW_CLIPPED(src, pal, x, y, trans, dest, write_mask);
        else if (!src->surf && !dest->surf)
            DRAW_CLIPPED_SCALED(src, pal, x, y, scale, trans, dest, write_mask);
        else
            report(errShowBug, "FRAME_DRAW_INTERNAL: 32-bit Frames don't support scale<>1");
        return;
    }
    if (!dest->surf) {
        report(errShowBug, "FRAME_DRAW_INTERNAL: trying to draw a 32-bit Frame to a regular Frame");
        return;
    }
    if (write_mask || scale != 1) {
        report(errShowBug,
               "FRAME_DRAW_INTERNAL: write_mask and scale not supported with 32-bit Frames");
        return;
    }
    Surface* view = nullptr;
    Surface* srcsurf = src->surf;
    if (!srcsurf) {
        // A plain source is wrapped in a temporary Surface so that one copy routine serves both
        // kinds; the exits below must destroy it.
        if (gfx_surfaceCreateFrameView(src, &view) != 0 || !view) return;
        srcsurf = view;
    }
    RGBPalette* backpal = nullptr;
    // Palette indexes need colours to become 32-bit pixels. A null masterpal means the shown
    // palette.
    if (srcsurf->format == SF_8bit) {
        if (gfx_paletteFromRGB(masterpal ? masterpal : shown_palette(), &backpal) != 0 ||
            !backpal) {
            DEBUG("gfx_paletteFromRGB failed");
            if (view) gfx_surfaceDestroy(&view);
            return;
        }
    }
    DRAW_CLIPPED_SURF(srcsurf, backpal, pal, x, y, trans, dest->surf);
    if (backpal) gfx_paletteDestroy(&backpal);
    if (view) gfx_surfaceDestroy(&view);
}

void FRAME_DRAW(Frame* src, const RGBcolor* masterpal, Palette16* pal, int x, int y, int scale,
                bool trans, Frame* dest, bool write_mask) {
    if (!src || !dest) {
        report(errShowBug, "FRAME_DRAW: trying to draw from/to null frame");
        return;
    }
    GET_CLIPRECT(dest);
    // The sprite's own offset grows with the scale: an offset of 4 drawn at scale 2 moves the
    // picture by 8.
    x = wrap_add(RELATIVE_POS(x, dest->w, src->w), wrap_mul(scale, src->offset.X));
    y = wrap_add(RELATIVE_POS(y, dest->h, src->h), wrap_mul(scale, src->offset.Y));
    FRAME_DRAW_INTERNAL(src, masterpal, pal, x, y, scale, trans, dest, write_mask);
}

void FRAME_DRAW(Frame* src, Palette16* pal, int x, int y, int scale, bool trans, Frame* dest,
                bool write_mask) {
    FRAME_DRAW(src, shown_palette(), pal, x, y, scale, trans, dest, write_mask);
}

void FRAME_DRAW(Frame* src, Palette16* pal, int x, int y, int scale, bool trans, int page,
                bool write_mask) {
    // An unset hook leaves dest null, which the general FRAME_DRAW reports.
    Frame* dest = frame_hooks.vpage ? frame_hooks.vpage(page) : nullptr;
    FRAME_DRAW(src, shown_palette(), pal, x, y, scale, trans, dest, write_mask);
}

void FRAME_ADD_MASK(Frame* fr, bool clr) {
    if (!fr) return;
    if (!fr->image) {
        report(errError, "FRAME_ADD_MASK:  NULL Frame.image");
        return;
    }
    if (fr->mask) return;
    if (fr->isview) {
        // A view owns no buffers: the mask would never be freed, and it
        // would be read at the base's pitch.
        report(errShowBug, "FRAME_ADD_MASK: can't add a mask to a view");
        return;
    }
    // The mask shares the image's row layout, which is wider than w after a
    // Surface was dropped from a Frame with a wider pitch.
    if (fr->w < 1 || fr->h < 1) return;
    // The last row counts only w bytes: pitch 10, w 8 and h 3 give 28. This is also as much as can
    // be copied from the image.
    const size_t bytes = (size_t)fr->pitch * (fr->h - 1) + fr->w;
    fr->mask = alloc_pixels(bytes, clr);
    if (fr->mask && !clr) memcpy(fr->mask, fr->image, bytes);
}

// ---- Vectors of Frame pointers ------------------------------------------------------------

void _FRAME_COPYCTOR(void* dest, const void* src) {
    *static_cast<Frame**>(dest) = FRAME_REFERENCE(*static_cast<Frame* const*>(src));
}

namespace {

// The counterpart of _FRAME_COPYCTOR: each vector cell holds one reference, taken on copy and
// dropped here.
void frame_ptr_dtor(void* elem) {
    FRAME_UNLOAD(static_cast<Frame**>(elem));
}

}  // namespace

// Boxes the bare pointer without taking a reference, so FRAME_PTR_DELETE frees the box and leaves
// the Frame alone.
void* FRAME_PTR_COPY(const void* elem) {
    Frame** cell = static_cast<Frame**>(malloc(sizeof(Frame*)));
    if (cell) *cell = *static_cast<Frame* const*>(elem);
    return cell;
}

void FRAME_PTR_DELETE(void* box) {
    free(box);
}

int FRAME_PTR_COMPARE_FUNC(const void* a, const void* b) {
    // Compares the bytes of the pointers themselves, so two Frames with identical pixels still
    // count as different.
    return memcmp(a, b, sizeof(Frame*));
}

const typetable type_tbl_Frame_ptr = {
    sizeof(Frame*), PASS_BYVAL,     nullptr,          _FRAME_COPYCTOR,
    frame_ptr_dtor, FRAME_PTR_COPY, FRAME_PTR_DELETE, FRAME_PTR_COMPARE_FUNC,
    nullptr,        nullptr,        nullptr,          "Frame ptr",
};

array_t FRAME_ARRAY_TO_VECTOR(Frame* frames) {
    array_t vec = nullptr;
    array_new(&vec, 0, 2, &type_tbl_Frame_ptr);
    if (!frames) return vec;
    for (int i = 0; i < frames->arraylen; i++) {
        // Array elements cannot be freed one by one, so the vector gets separate copies. The
        // original array stays with the caller.
        Frame* dup = FRAME_DUPLICATE(&frames[i]);
        array_append(&vec, &dup);  // the vector takes its own reference
        FRAME_UNLOAD(&dup);
    }
    return vec;
}

Frame* FRAME_VECTOR_TO_ARRAY(array_t frames) {
    const int32_t n = array_length(frames);
    if (!frames || n < 1) return nullptr;
    Frame* first = *static_cast<Frame**>(array_index(frames, 0));
    if (!first) return nullptr;
    // Cleared, so that a smaller element leaves zeros rather than unset pixels.
    Frame* ret = FRAME_NEW(first->w, first->h, n, true, first->mask != nullptr);
    if (!ret) return nullptr;
    for (int32_t i = 0; i < n; i++) {
        Frame* e = *static_cast<Frame**>(array_index(frames, i));
        // A null cell leaves its frame cleared, with its position in the array as frameid.
        if (!e) continue;
        GET_CLIPRECT(&ret[i]);
        // The size comes from the first element; larger ones are clipped to it.
        FRAME_DRAW_INTERNAL(e, shown_palette(), nullptr, 0, 0, 1, false, &ret[i], true);
        ret[i].frameid = e->frameid;
    }
    return ret;
}

// ---- The "frame" node ---------------------------------------------------------------

void WRITE_FRAME_NODE(Frame* fr, RELOAD::NODE* fs_node, int bits) {
    if (!fr || !fs_node) return;
    RELOAD::NODE* node = RELOAD::APPENDCHILDNODE(fs_node, "frame");
    RELOAD::APPENDCHILDNODE(node, "id", fr->frameid);
    RELOAD::NODE* image = RELOAD::APPENDCHILDNODE(node, "image");
    const int32_t bytes = fr->w * fr->h * (bits / 8);
    // Sets the node's size first; the pixels are then written straight into its buffer.
    RELOAD::SETCONTENT(image, nullptr, bytes);
    uint8_t* out = reinterpret_cast<uint8_t*>(RELOAD::GETZSTRING(image));
    if (!out) return;
    if (!fr->surf) {
        if (!fr->image) return;
        for (int y = 0; y < fr->h; y++)
            memcpy(out + (size_t)y * fr->w, fr->image + (intptr_t)y * fr->pitch, fr->w);
        return;
    }
    // Rows of the Surface at its own pitch, as many bytes as the node holds.
    // The stride and the bytes read come from the Surface's own format, so a
    // depth that does not match it never reads past the pixels.
    const Surface* s = fr->surf;
    if (s->width < 1 || s->height < 1) return;
    const size_t pixbytes = s->format == SF_8bit ? 1 : 4;
    const size_t rowbytes = (size_t)s->width * bits / 8;
    const size_t readbytes = std::min(rowbytes, (size_t)s->width * pixbytes);
    // pitch counts pixels, so a 32-bit Surface with pitch 12 has rows 48 bytes apart, of which a
    // width of 10 uses 40.
    const size_t pitchbytes = (size_t)s->pitch * pixbytes;
    // Bounded by both the Surface's height and the node's size; the zero test avoids a division by
    // zero.
    const size_t rows = std::min<size_t>(s->height, rowbytes ? bytes / rowbytes : 0);
    for (size_t y = 0; y < rows; y++)
        memcpy(out + y * rowbytes, (const uint8_t*)s->pRawData + y * pitchbytes, readbytes);
}

namespace {

// A frame whose node is damaged gets a defined picture before the report:
// 8-bit pixels cleared, or a cleared 32-bit Surface.
void clear_unread_frame(Frame* fr, int bitdepth) {
    if (bitdepth == 32 && !fr->surf && !fr->image) {
        Surface* surf = nullptr;
        if (gfx_surfaceCreate(fr->w, fr->h, SF_32bit, SU_Staging, &surf) != 0) return;
        gfx_surfaceFill(0, nullptr, surf);
        INIT_FRAME_WITH_SURFACE(fr, surf);
        // INIT_FRAME_WITH_SURFACE added the Frame's reference, so the local one is dropped.
        gfx_surfaceDestroy(&surf);
        return;
    }
    FRAME_CLEAR(fr, 0);
}

}  // namespace

void READ_FRAME_NODE(Frame* fr, RELOAD::NODE* fr_node, int bitdepth, int& lastid) {
    if (!fr || !fr_node) return;
    fr->frameid = (int32_t)RELOAD::GETCHILDNODEINT(fr_node, "id", fr->frameid);
    // lastid carries the previous id from call to call, and ids must strictly rise: after 5,
    // another 5 is refused. A node without an id is judged by the frameid that fr already has.
    if (fr->frameid <= lastid) {
        clear_unread_frame(fr, bitdepth);
        report(errShowError, "READ_FRAME_NODE: corrupt .rgfx file; frameids not in order: " +
                                 std::to_string(fr->frameid) + " follows " +
                                 std::to_string(lastid));
        return;
    }
    // Set before the image is checked, so a frame with bad pixels still takes part in the order
    // test of the next one.
    lastid = fr->frameid;
    RELOAD::NODE* image = RELOAD::GETCHILDBYNAME(fr_node, "image");
    const int64_t want = (int64_t)fr->w * fr->h * (bitdepth / 8);
    const int64_t length =
        image && RELOAD::NODETYPE(image) == RELOAD::RLTSTRING ? RELOAD::GETZSTRINGSIZE(image) : 0;
    // The copies below rely on this exact match: a 20*10 frame at 32 bits must have 800 bytes.
    if (!image || length != want) {
        clear_unread_frame(fr, bitdepth);
        report(errShowError, "frame_from_node: Couldn't load image; data missing or bad length (" +
                                 std::to_string(length) + " for " + std::to_string(fr->w) + "," +
                                 std::to_string(fr->h) + ", bitdepth=" + std::to_string(bitdepth) +
                                 ")");
        return;
    }
    const uint8_t* data = reinterpret_cast<const uint8_t*>(RELOAD::GETZSTRING(image));
    if (bitdepth == 8) {
        if (!fr->image) return;
        for (int y = 0; y < fr->h; y++)
            memcpy(fr->image + (intptr_t)y * fr->pitch, data + (size_t)y * fr->w, fr->w);
    } else if (bitdepth == 32) {
        Surface* surf = nullptr;
        if (gfx_surfaceCreate(fr->w, fr->h, SF_32bit, SU_Staging, &surf) != 0) return;
        memcpy(surf->pRawData, data, (size_t)want);
        // The old Surface goes only after the new one exists, so a failed creation leaves the
        // Frame as it was.
        if (fr->surf) gfx_surfaceDestroy(&fr->surf);
        INIT_FRAME_WITH_SURFACE(fr, surf);
        gfx_surfaceDestroy(&surf);
    }
}
