/*
 * Keeps Surfaces, blocks of 8-bit or 32-bit pixels, in plain memory, and creates, views, fills,
 * copies and scales them. Callers go through the gfx_ function pointers, which start out at the
 * _SW functions; the helpers near the end, such as surface_scale, use them too. A Surface starts
 * with one reference and either owns its pixels or is a view that borrows them, usually holding a
 * reference on its source. A registry under a mutex lists surfaces and palettes, though not every
 * kind is entered. Rectangles include their right and bottom edges.
 */
#include "graphics/surface.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "foundation/errors.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"
#include "graphics/rasterizer.h"
#include "graphics/surface_internal.h"

namespace {

// The registries are kept alive past static destruction order issues by
// being function-local statics.
struct Registry {
    // Guards both lists, palettes included. The lists own nothing: the destroy functions take an
    // entry out before freeing what it points to.
    std::mutex surfaceMutex;
    std::vector<Surface*> g_surfaces;
    std::vector<RGBPalette*> g_palettes;
};

Registry& registry() {
    static Registry r;
    return r;
}

void register_surface(Surface* s) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.surfaceMutex);
    r.g_surfaces.push_back(s);
}

void unregister_surface(Surface* s) {
    Registry& r = registry();
    std::lock_guard<std::mutex> lock(r.surfaceMutex);
    // Erasing a pointer that is not listed does nothing, so unregistered Frame views can be
    // destroyed the same way as other surfaces.
    std::erase(r.g_surfaces, s);
}

int pixel_bytes(SurfaceFormat f) {
    return f == SF_8bit ? 1 : 4;
}

void showbug_msg(const char* msg) {
    _throw_error(errShowBug, nullptr, 0, "%s", msg);
}

}  // namespace

// Counts views as well as owners, except views of a Frame's own 8-bit image, which are not
// entered.
int surface_registry_count() {
    std::lock_guard<std::mutex> lock(registry().surfaceMutex);
    return (int)registry().g_surfaces.size();
}

int palette_registry_count() {
    std::lock_guard<std::mutex> lock(registry().surfaceMutex);
    return (int)registry().g_palettes.size();
}

int gfx_surfaceCreate_SW(int32_t width, int32_t height, SurfaceFormat format, SurfaceUsage usage,
                         Surface** ppSurfaceOut) {
    if (!ppSurfaceOut) {
        showbug_msg("surfaceCreate_SW: NULL out ptr");
        return -1;
    }
    // Every value but SF_8bit becomes SF_32bit, so the code below has just two formats to tell
    // apart.
    if (format != SF_8bit) format = SF_32bit;
    width = std::max(width, 0);
    height = std::max(height, 0);
    Surface* ret = new Surface{};
    ret->width = width;
    ret->height = height;
    ret->pitch = width;
    ret->refcount = 1;
    ret->format = format;
    ret->usage = usage;
    // The product is formed in size_t rather than int; 320x200 in 32-bit takes 256000 bytes. An
    // empty surface still asks for one byte, so a null result can only mean that memory ran out.
    // malloc does not clear the pixels, so they must be written before they are read.
    size_t bytes = (size_t)width * (size_t)height * pixel_bytes(format);
    ret->pRawData = malloc(bytes ? bytes : 1);
    if (!ret->pRawData) FATALERROR("surfaceCreate_SW: out of memory");
    register_surface(ret);
    *ppSurfaceOut = ret;
    return 0;
}

int gfx_surfaceCreateView_SW(Surface* pSurfaceIn, int x, int y, int width, int height,
                             Surface** ppSurfaceOut) {
    if (!ppSurfaceOut) {
        showbug_msg("surfaceCreateView_SW: NULL out ptr");
        return -1;
    }
    if (!pSurfaceIn) {
        showbug_msg("surfaceCreateView_SW: NULL in ptr");
        return -1;
    }
    // The part cut off at the left also comes off the width, which keeps the right edge in place:
    // x -5 with width 20 becomes x 0 with width 15.
    if (x < 0) {
        width += x;
        x = 0;
    }
    if (y < 0) {
        height += y;
        y = 0;
    }
    // A start beyond the source is pulled back to its edge, where no width or height is left. The
    // result is an empty view, not a failure.
    x = std::min(x, pSurfaceIn->width);
    y = std::min(y, pSurfaceIn->height);
    width = std::max(0, std::min(width, pSurfaceIn->width - x));
    height = std::max(0, std::min(height, pSurfaceIn->height - y));
    Surface* ret = new Surface{};
    ret->width = width;
    ret->height = height;
    // However narrow the view is, its rows lie as far apart as those of the source.
    ret->pitch = pSurfaceIn->pitch;
    ret->refcount = 1;
    ret->isview = 1;
    ret->format = pSurfaceIn->format;
    ret->usage = pSurfaceIn->usage;
    // Pitch counts pixels, not bytes, so the whole offset is scaled. With pitch 320, x 10 and y 2
    // in 32-bit, it is (10 + 640) * 4 = 2600 bytes.
    ret->pRawData = (uint8_t*)pSurfaceIn->pRawData +
                    ((intptr_t)x + (intptr_t)y * pSurfaceIn->pitch) * pixel_bytes(ret->format);
    // This reference keeps the pixels alive after the caller has destroyed its own pointer to the
    // source. A view of a view refers to that view, which forms a chain.
    ret->base_surf = gfx_surfaceReference_SW(pSurfaceIn);
    register_surface(ret);
    *ppSurfaceOut = ret;
    return 0;
}

int gfx_surfaceCreatePixelsView_SW(void* pixels, int32_t width, int32_t height, int32_t pitch,
                                   SurfaceFormat format, Surface** ppSurfaceOut) {
    if (!ppSurfaceOut) {
        showbug_msg("surfaceCreatePixelsView: NULL out ptr");
        return -1;
    }
    Surface* ret = new Surface{};
    ret->width = width;
    ret->height = height;
    ret->pitch = pitch;
    ret->refcount = 1;
    // Marked as a view but given no base, so destroying it frees only the Surface itself. The
    // pixels remain the caller's and must outlive it; size and pitch are taken as given.
    ret->isview = 1;
    ret->format = format == SF_8bit ? SF_8bit : SF_32bit;
    ret->usage = SU_Staging;
    ret->pRawData = pixels;
    register_surface(ret);
    *ppSurfaceOut = ret;
    return 0;
}

int gfx_surfaceCreateFrameView_SW(Frame* pFrameIn, Surface** ppSurfaceOut) {
    if (!ppSurfaceOut) {
        showbug_msg("surfaceCreateView_SW: NULL out ptr");
        return -1;
    }
    if (!pFrameIn) {
        showbug_msg("surfaceCreateFrameView_SW: NULL in ptr");
        return -1;
    }
    Surface* ret = new Surface{};
    ret->refcount = 1;
    ret->isview = 1;
    // Without a Surface behind it, the Frame's own image is viewed and the Frame is referenced.
    // Otherwise the view shares the Surface's pixels and format, and references that Surface
    // instead of the Frame.
    if (!pFrameIn->surf) {
        ret->width = pFrameIn->w;
        ret->height = pFrameIn->h;
        ret->pitch = pFrameIn->pitch;
        ret->format = SF_8bit;
        ret->usage = SU_Source;
        ret->pPaletteData = pFrameIn->image;
        ret->base_frame = FRAME_REFERENCE(pFrameIn);
        // Deliberately not registered: its lifetime follows the Frame's.
    } else {
        Surface* s = pFrameIn->surf;
        // Limiting the size to that of the Surface keeps the view from reaching past its pixels
        // when the Frame claims to be larger.
        ret->width = std::max(0, std::min(pFrameIn->w, s->width));
        ret->height = std::max(0, std::min(pFrameIn->h, s->height));
        ret->pitch = s->pitch;
        ret->format = s->format;
        ret->usage = s->usage;
        ret->pRawData = s->pRawData;
        ret->base_surf = gfx_surfaceReference_SW(s);
        register_surface(ret);
    }
    *ppSurfaceOut = ret;
    return 0;
}

int gfx_surfaceDestroy_SW(Surface** ppSurfaceIn) {
    if (!ppSurfaceIn) {
        showbug_msg("surfaceDestroy_SW: NULL in ptr");
        return -1;
    }
    // The caller's pointer is cleared even if other references remain: the call gives up one
    // reference, and only the last one frees anything.
    Surface* surf = *ppSurfaceIn;
    *ppSurfaceIn = nullptr;
    if (!surf) return 0;
    if (--surf->refcount > 0) return 0;
    // Only an owner frees pixels. A view gives back its reference on the Frame or Surface, and for
    // a view of a view the recursion can run down the chain to the owner. A view of bare pixels
    // has neither and falls through.
    if (!surf->isview) {
        free(surf->pRawData);
    } else if (surf->base_frame) {
        FRAME_UNLOAD(&surf->base_frame);
    } else if (surf->base_surf) {
        gfx_surfaceDestroy_SW(&surf->base_surf);
    }
    unregister_surface(surf);
    delete surf;
    return 0;
}

Surface* gfx_surfaceReference_SW(Surface* pSurfaceIn) {
    if (pSurfaceIn) pSurfaceIn->refcount++;
    return pSurfaceIn;
}

// The pixels sit in ordinary memory that callers reach directly, so there is nothing to transfer,
// here or in the function below.
int gfx_surfaceUpdate_SW(Surface*) {
    return 0;
}
int gfx_surfaceGetData_SW(Surface*) {
    return 0;
}

void clampRectToSurface(const SurfaceRect* inRect, SurfaceRect& outRect, const Surface* surf) {
    if (!inRect) {
        // Edges are inclusive, so a whole 320x200 surface is {0, 0, 319, 199}.
        outRect = {0, 0, surf->width - 1, surf->height - 1};
        return;
    }
    // A rectangle starting right of the last column or below the last row
    // would otherwise be clamped onto that column or row.
    if (inRect->left >= surf->width || inRect->top >= surf->height || surf->width < 1 ||
        surf->height < 1) {
        // A right edge below the left one means empty; loops from left to right and top to bottom
        // then do not run.
        outRect = {0, 0, -1, -1};
        return;
    }
    outRect.top = std::clamp(inRect->top, 0, surf->height - 1);
    outRect.left = std::clamp(inRect->left, 0, surf->width - 1);
    // Compared with the unclamped top on purpose: rows -5 to -3 give top 0 and bottom -3, which is
    // empty. With the clamped top, row 0 would be taken instead. A rectangle whose bottom is above
    // its top is read as the single row at its top.
    outRect.bottom = std::max(std::min(inRect->bottom, surf->height - 1), inRect->top);
    outRect.right = std::max(std::min(inRect->right, surf->width - 1), inRect->left);
}

int gfx_surfaceFill_SW(uint32_t fillColor, SurfaceRect* pRect, Surface* pSurfaceIn) {
    if (!pSurfaceIn) return -1;
    SurfaceRect r;
    clampRectToSurface(pRect, r, pSurfaceIn);
    // Filling nothing counts as success. The test also keeps len from being zero or negative,
    // which memset would take as a huge size.
    if (r.right < r.left || r.bottom < r.top) return 0;
    int len = r.right - r.left + 1;
    // Rows are filled one by one because a view's pitch can be larger than its width, and the
    // pixels between belong to the source.
    for (int y = r.top; y <= r.bottom; y++) {
        if (pSurfaceIn->format == SF_32bit) {
            // A 32-bit surface takes fillColor as a complete pixel, alpha included; an 8-bit one
            // takes just its low byte.
            std::fill_n(&pSurfaceIn->pixel32(r.left, y).col, len, fillColor);
        } else {
            memset(&pSurfaceIn->pixel8(r.left, y), (uint8_t)fillColor, len);
        }
    }
    return 0;
}

int gfx_surfaceFillAlpha_SW(RGBcolor fillColor, double alpha, SurfaceRect* pRect,
                            Surface* pSurfaceIn) {
    if (!pSurfaceIn || pSurfaceIn->format != SF_32bit) return -1;
    SurfaceRect r;
    clampRectToSurface(pRect, r, pSurfaceIn);
    // The weight runs from 0 to 256 for alpha 0 to 1, so that alpha 1 gives exactly fillColor. At
    // 0.5 it is 128, and 200 over 100 gives (200 * 128 + 128 * 100) >> 8 = 150.
    int d = (int)(alpha * 256);
    for (int y = r.top; y <= r.bottom; y++) {
        for (int x = r.left; x <= r.right; x++) {
            RGBcolor& p = pSurfaceIn->pixel32(x, y);
            p.r = (uint8_t)((fillColor.r * d + (256 - d) * p.r) >> 8);
            p.g = (uint8_t)((fillColor.g * d + (256 - d) * p.g) >> 8);
            p.b = (uint8_t)((fillColor.b * d + (256 - d) * p.b) >> 8);
            p.a = 255;
        }
    }
    return 0;
}

int gfx_surfaceStretch_SW(SurfaceRect*, Surface*, RGBPalette*, int, SurfaceRect*, Surface*) {
    return -1;
}

// Copies without scaling: the rectangles give a start and a limit on each side, and the smaller
// area decides. The source format then picks a raw copy or a palette lookup. The memcpy paths need
// source and destination pixels that do not overlap.
int gfx_surfaceCopy_SW(SurfaceRect* pRectSrc, Surface* pSurfaceSrc, RGBPalette* pPalette,
                       Palette16* pPal8, int bUseColorKey0, SurfaceRect* pRectDest,
                       Surface* pSurfaceDest) {
    if (!pSurfaceSrc || !pSurfaceDest) {
        _throw_error(errShowBug, nullptr, 0, "surfaceCopy_SW: NULL ptr %p %p", (void*)pSurfaceSrc,
                     (void*)pSurfaceDest);
        return -1;
    }
    if (pSurfaceSrc->format == SF_32bit && pSurfaceDest->format == SF_8bit) {
        showbug_msg("surfaceCopy_SW: can't copy from 32-bit to 8-bit Surface");
        return -1;
    }
    SurfaceRect src =
        pRectSrc ? *pRectSrc : SurfaceRect{0, 0, pSurfaceSrc->width - 1, pSurfaceSrc->height - 1};
    SurfaceRect dst = pRectDest
                          ? *pRectDest
                          : SurfaceRect{0, 0, pSurfaceDest->width - 1, pSurfaceDest->height - 1};
    // 64-bit so that far-off rectangles cannot overflow.
    int64_t srcX = src.left, srcY = src.top, destX = dst.left, destY = dst.top;
    // A start left of the destination skips as many source columns: destination left -10 with
    // source left 0 becomes 0 and 10. The three tests that follow do the same for the other edges;
    // each shift only raises the other side, so all four starts end up at 0 or more.
    if (destX < 0) {
        srcX -= destX;
        destX = 0;
    }
    if (destY < 0) {
        srcY -= destY;
        destY = 0;
    }
    if (srcX < 0) {
        destX -= srcX;
        srcX = 0;
    }
    if (srcY < 0) {
        destY -= srcY;
        srcY = 0;
    }
    // The smaller of the room left in the destination and the pixels left in the source. At destX
    // 300 on a 320-wide destination there is room for 20, so a 50-wide source copies 20 columns.
    int64_t width =
        std::min<int64_t>(std::min<int64_t>(dst.right, pSurfaceDest->width - 1) - destX + 1,
                          std::min<int64_t>(src.right, pSurfaceSrc->width - 1) + 1 - srcX);
    int64_t height =
        std::min<int64_t>(std::min<int64_t>(dst.bottom, pSurfaceDest->height - 1) - destY + 1,
                          std::min<int64_t>(src.bottom, pSurfaceSrc->height - 1) + 1 - srcY);
    // A copy that is clipped away completely succeeds, even where a missing palette would
    // otherwise be reported below.
    if (width < 1 || height < 1) return 0;
    int sx = (int)srcX, sy = (int)srcY, dx = (int)destX, dy = (int)destY;
    int w = (int)width, h = (int)height;

    // The destination must be 32-bit too, as the other case was refused above. Pixels are copied
    // whole, so the palettes and bUseColorKey0 have no effect.
    if (pSurfaceSrc->format == SF_32bit) {
        for (int y = 0; y < h; y++)
            memcpy(&pSurfaceDest->pixel32(dx, dy + y), &pSurfaceSrc->pixel32(sx, sy + y), w * 4);
        return 0;
    }
    if (pSurfaceDest->format == SF_8bit) {
        for (int y = 0; y < h; y++) {
            const uint8_t* s = &pSurfaceSrc->pixel8(sx, sy + y);
            uint8_t* d = &pSurfaceDest->pixel8(dx, dy + y);
            // The colour key looks at the source value before pPal8 is applied: a source 0 is
            // skipped whatever it maps to, while a nonzero value that maps to 0 is written.
            if (pPal8 && bUseColorKey0) {
                for (int x = 0; x < w; x++)
                    if (s[x]) d[x] = pPal8->col[s[x]];
            } else if (pPal8) {
                for (int x = 0; x < w; x++) d[x] = pPal8->col[s[x]];
            } else if (bUseColorKey0) {
                for (int x = 0; x < w; x++)
                    if (s[x]) d[x] = s[x];
            } else {
                memcpy(d, s, w);
            }
        }
        return 0;
    }
    // Only 8-bit to 32-bit needs real colours; for the other combinations pPalette may be null.
    if (!pPalette) {
        showbug_msg("surfaceCopy_SW: NULL palette");
        return -1;
    }
    // Every one of the 256 entries is filled, whatever the Palette16's colour
    // count, so that any source value finds an entry.
    RGBcolor table[256];
    // Joining the two lookups beforehand leaves one per pixel. If pPal8 maps 3 to 20, table[3] is
    // pPalette->col[20].
    if (pPal8) {
        for (int i = 0; i < 256; i++) table[i] = pPalette->col[pPal8->col[i]];
    } else {
        memcpy(table, pPalette->col, sizeof table);
    }
    for (int y = 0; y < h; y++) {
        const uint8_t* s = &pSurfaceSrc->pixel8(sx, sy + y);
        RGBcolor* d = &pSurfaceDest->pixel32(dx, dy + y);
        if (bUseColorKey0) {
            for (int x = 0; x < w; x++)
                if (s[x]) d[x] = table[s[x]];
        } else {
            for (int x = 0; x < w; x++) d[x] = table[s[x]];
        }
    }
    return 0;
}

int gfx_paletteCreate_SW(RGBPalette** ppPaletteOut) {
    if (!ppPaletteOut) return -1;
    RGBPalette* p = new RGBPalette{};
    {
        std::lock_guard<std::mutex> lock(registry().surfaceMutex);
        registry().g_palettes.push_back(p);
    }
    *ppPaletteOut = p;
    return 0;
}

int gfx_paletteFromRGB_SW(const RGBcolor* pColorsIn, RGBPalette** ppPaletteOut) {
    if (!ppPaletteOut || !pColorsIn) return -1;
    RGBPalette* p = new RGBPalette{};
    for (int i = 0; i < 256; i++) {
        p->col[i] = pColorsIn[i];
        // The input's own alpha is dropped. Copies to 32-bit take table entries whole, so this
        // value ends up in the destination pixels.
        p->col[i].a = 255;
    }
    *ppPaletteOut = p;
    return 0;
}

// Palettes have no reference count, so this deletes at once and no other user may still hold the
// pointer. Palettes from gfx_paletteFromRGB_SW are not in the list, and erasing them there does
// nothing.
int gfx_paletteDestroy_SW(RGBPalette** ppPaletteIn) {
    if (!ppPaletteIn) return -1;
    if (*ppPaletteIn) {
        {
            std::lock_guard<std::mutex> lock(registry().surfaceMutex);
            std::erase(registry().g_palettes, *ppPaletteIn);
        }
        delete *ppPaletteIn;
    }
    *ppPaletteIn = nullptr;
    return 0;
}

int gfx_paletteUpdate_SW(RGBPalette*) {
    return 0;
}

// These pointers have their values from program start, so calls work before
// surface_api_use_software has run.
int (*gfx_surfaceCreate)(int32_t, int32_t, SurfaceFormat, SurfaceUsage,
                         Surface**) = gfx_surfaceCreate_SW;
int (*gfx_surfaceCreatePixelsView)(void*, int32_t, int32_t, int32_t, SurfaceFormat,
                                   Surface**) = gfx_surfaceCreatePixelsView_SW;
int (*gfx_surfaceCreateFrameView)(Frame*, Surface**) = gfx_surfaceCreateFrameView_SW;
int (*gfx_surfaceCreateView)(Surface*, int, int, int, int, Surface**) = gfx_surfaceCreateView_SW;
int (*gfx_surfaceDestroy)(Surface**) = gfx_surfaceDestroy_SW;
Surface* (*gfx_surfaceReference)(Surface*) = gfx_surfaceReference_SW;
int (*gfx_surfaceUpdate)(Surface*) = gfx_surfaceUpdate_SW;
int (*gfx_surfaceGetData)(Surface*) = gfx_surfaceGetData_SW;
int (*gfx_surfaceFill)(uint32_t, SurfaceRect*, Surface*) = gfx_surfaceFill_SW;
int (*gfx_surfaceFillAlpha)(RGBcolor, double, SurfaceRect*, Surface*) = gfx_surfaceFillAlpha_SW;
int (*gfx_surfaceStretch)(SurfaceRect*, Surface*, RGBPalette*, int, SurfaceRect*,
                          Surface*) = gfx_surfaceStretch_SW;
int (*gfx_surfaceCopy)(SurfaceRect*, Surface*, RGBPalette*, Palette16*, int, SurfaceRect*,
                       Surface*) = gfx_surfaceCopy_SW;
int (*gfx_paletteCreate)(RGBPalette**) = gfx_paletteCreate_SW;
int (*gfx_paletteFromRGB)(const RGBcolor*, RGBPalette**) = gfx_paletteFromRGB_SW;
int (*gfx_paletteDestroy)(RGBPalette**) = gfx_paletteDestroy_SW;
int (*gfx_paletteUpdate)(RGBPalette*) = gfx_paletteUpdate_SW;
int (*gfx_renderQuadColor)(VertexPC*, Color, SurfaceRect*, Surface*) = gfx_renderQuadColor_SW;
int (*gfx_renderQuadTexture)(VertexPT*, Surface*, RGBPalette*, int, SurfaceRect*,
                             Surface*) = gfx_renderQuadTexture_SW;
int (*gfx_renderQuadTextureColor)(VertexPTC*, Surface*, RGBPalette*, int, Color, SurfaceRect*,
                                  Surface*) = gfx_renderQuadTextureColor_SW;
int (*gfx_renderTriangleColor)(VertexPC*, Color, SurfaceRect*,
                               Surface*) = gfx_renderTriangleColor_SW;
int (*gfx_renderTriangleTexture)(VertexPT*, Surface*, RGBPalette*, int, SurfaceRect*,
                                 Surface*) = gfx_renderTriangleTexture_SW;
int (*gfx_renderTriangleTextureColor)(VertexPTC*, Surface*, RGBPalette*, int, Color, SurfaceRect*,
                                      Surface*) = gfx_renderTriangleTextureColor_SW;

// Has to set every gfx_ pointer declared above. One left out would keep a function of another
// implementation, which would then be handed surfaces created by this one.
void surface_api_use_software() {
    gfx_surfaceCreate = gfx_surfaceCreate_SW;
    gfx_surfaceCreatePixelsView = gfx_surfaceCreatePixelsView_SW;
    gfx_surfaceCreateFrameView = gfx_surfaceCreateFrameView_SW;
    gfx_surfaceCreateView = gfx_surfaceCreateView_SW;
    gfx_surfaceDestroy = gfx_surfaceDestroy_SW;
    gfx_surfaceReference = gfx_surfaceReference_SW;
    gfx_surfaceUpdate = gfx_surfaceUpdate_SW;
    gfx_surfaceGetData = gfx_surfaceGetData_SW;
    gfx_surfaceFill = gfx_surfaceFill_SW;
    gfx_surfaceFillAlpha = gfx_surfaceFillAlpha_SW;
    gfx_surfaceStretch = gfx_surfaceStretch_SW;
    gfx_surfaceCopy = gfx_surfaceCopy_SW;
    gfx_paletteCreate = gfx_paletteCreate_SW;
    gfx_paletteFromRGB = gfx_paletteFromRGB_SW;
    gfx_paletteDestroy = gfx_paletteDestroy_SW;
    gfx_paletteUpdate = gfx_paletteUpdate_SW;
    gfx_renderQuadColor = gfx_renderQuadColor_SW;
    gfx_renderQuadTexture = gfx_renderQuadTexture_SW;
    gfx_renderQuadTextureColor = gfx_renderQuadTextureColor_SW;
    gfx_renderTriangleColor = gfx_renderTriangleColor_SW;
    gfx_renderTriangleTexture = gfx_renderTriangleTexture_SW;
    gfx_renderTriangleTextureColor = gfx_renderTriangleTextureColor_SW;
}

Surface* surface32_from_pixels(const uint8_t* input, int32_t w, int32_t h, PixelFormat format) {
    Surface* surf = nullptr;
    // The input is packed with no gap between rows: w * h bytes for PIXFMT_GREY, otherwise three
    // per pixel in the order red, green, blue, so 2x2 pixels take 12 bytes. The caller receives
    // the surface's one reference.
    if (!input || gfx_surfaceCreate(w, h, SF_32bit, SU_Staging, &surf) != 0) return nullptr;
    const uint8_t* in = input;
    for (int y = 0; y < h; y++) {
        RGBcolor* row = &surf->pixel32(0, y);
        for (int x = 0; x < w; x++) {
            RGBcolor c;
            if (format == PIXFMT_GREY) {
                c.r = c.g = c.b = *in++;
            } else {
                c.r = in[0];
                c.g = in[1];
                c.b = in[2];
                in += 3;
            }
            c.a = 255;
            row[x] = c;
        }
    }
    return surf;
}

uint8_t* surface32_to_pixels(Surface* surf, PixelFormat format) {
    if (!surf || surf->format != SF_32bit) return nullptr;
    size_t per = format == PIXFMT_GREY ? 1 : 3;
    // The extra byte keeps an empty surface from calling malloc(0), which may return null and look
    // like a failure. The caller releases the buffer with free.
    uint8_t* out = (uint8_t*)malloc((size_t)surf->width * surf->height * per + 1);
    if (!out) return nullptr;
    uint8_t* o = out;
    for (int y = 0; y < surf->height; y++) {
        // Starting each row through pixel32 leaves out any gap between width and pitch, so the
        // output is packed even for a view.
        const RGBcolor* row = &surf->pixel32(0, y);
        for (int x = 0; x < surf->width; x++) {
            // Grey output takes the red channel alone, which is exact where all three channels are
            // equal, as in surfaces made from grey input.
            if (format == PIXFMT_GREY) {
                *o++ = row[x].r;
            } else {
                *o++ = row[x].r;
                *o++ = row[x].g;
                *o++ = row[x].b;
            }
        }
    }
    return out;
}

Surface* surface_duplicate(Surface* surf) {
    if (!surf) return nullptr;
    Surface* ret = nullptr;
    if (gfx_surfaceCreate(surf->width, surf->height, surf->format, surf->usage, &ret) != 0)
        return nullptr;
    // Both formats are the same, so no palette is needed. The duplicate of a view owns its pixels
    // and has a pitch equal to its width.
    gfx_surfaceCopy(nullptr, surf, nullptr, nullptr, 0, nullptr, ret);
    return ret;
}

namespace {

// One box-filter pass over a line of len_in pixels (stride_in apart) into
// len_out pixels (stride_out apart), in 12-bit fixed point.
void scalerow(const RGBcolor* in, int len_in, int stride_in, RGBcolor* out, int len_out,
              int stride_out) {
    // The stretch of input behind one output pixel, in 1/4096 pixel. From 3 pixels to 2 it is
    // 6144: the first output takes all of pixel 0 and half of pixel 1, the second the other half
    // and all of pixel 2.
    const int64_t runlen = ((int64_t)len_in * 4096) / len_out;
    // This case must leave here, as a runlen of 0 would be the divisor further down.
    if (runlen < 1) {
        // More output than 4096 times the input: every output pixel falls in one source pixel.
        for (int i = 0; i < len_out; i++) {
            // Evaluated from left to right, so the index is rounded to a whole pixel before the
            // stride is applied.
            RGBcolor c = in[(int64_t)i * len_in / len_out * stride_in];
            c.a = 255;
            out[(intptr_t)i * stride_out] = c;
        }
        return;
    }
    int64_t pos = 0;
    int src = 0;
    // runlen is rounded down, so the runs together cover at most the input: 3 pixels to 7 gives 7
    // * 1755 = 12285 of 12288. The min also holds the index at the last pixel.
    auto at = [&](int i) { return in[(intptr_t)std::min(i, len_in - 1) * stride_in]; };
    for (int i = 0; i < len_out; i++) {
        int64_t sb = 0, sg = 0, sr = 0;
        auto take = [&](int64_t amount) {
            RGBcolor c = at(src);
            sb += amount * c.b;
            sg += amount * c.g;
            sr += amount * c.r;
        };
        // Uses up what the previous output pixel left of the current source pixel, or just runlen
        // if that is less. pos is the part of it already used, and src moves on only once it is
        // spent.
        int64_t e = std::min<int64_t>(runlen, 4096 - pos);
        take(e);
        pos = (pos + e) % 4096;
        if (pos == 0) src++;
        int64_t r = runlen - e;
        while (r >= 4096) {
            take(4096);
            src++;
            r -= 4096;
        }
        // The last source pixel is used in part; pos carries that part over to the next output
        // pixel, which begins with the rest.
        if (r > 0) {
            take(r);
            pos = r;
        }
        RGBcolor o;
        // The weights taken add up to exactly runlen, so each quotient is an average that fits in
        // a byte, rounded down.
        o.b = (uint8_t)(sb / runlen);
        o.g = (uint8_t)(sg / runlen);
        o.r = (uint8_t)(sr / runlen);
        o.a = 255;
        out[(intptr_t)i * stride_out] = o;
    }
}

}  // namespace

Surface* surface_scale(Surface* surf, int destWidth, int destHeight) {
    if (!surf || surf->format != SF_32bit) {
        showbug_msg("surface_scale: input must be 32-bit Surface");
        return nullptr;
    }
    if (destWidth < 1 || destHeight < 1) {
        _throw_error(errError, nullptr, 0,
                     "surface_scale: invalid dest size %d*%d (src size %d*%d)", destWidth,
                     destHeight, surf->width, surf->height);
        return nullptr;
    }
    // An empty source has no pixel to sample; null is returned without a report.
    if (surf->width < 1 || surf->height < 1) return nullptr;
    Surface* result = nullptr;
    Surface* temp = nullptr;
    if (gfx_surfaceCreate(destWidth, destHeight, SF_32bit, SU_Staging, &result) != 0)
        return nullptr;
    if (gfx_surfaceCreate(destWidth, surf->height, SF_32bit, SU_Staging, &temp) != 0) {
        gfx_surfaceDestroy(&result);
        return nullptr;
    }
    // Widths are scaled first, into temp, which keeps the source height. From 320x200 to 160x100,
    // temp is 160x200.
    for (int y = 0; y < surf->height; y++)
        scalerow(&surf->pixel32(0, y), surf->width, 1, &temp->pixel32(0, y), destWidth, 1);
    // Then each column of temp is scaled to the final height. The pitch serves as the stride, so
    // one step moves down a row.
    for (int x = 0; x < destWidth; x++)
        scalerow(&temp->pixel32(x, 0), surf->height, temp->pitch, &result->pixel32(x, 0),
                 destHeight, result->pitch);
    gfx_surfaceDestroy(&temp);
    return result;
}
