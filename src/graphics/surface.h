// Software images: 8-bit and 32-bit Surfaces, owning or views, reference
// counted; the palette object of the Surface API; conversions, duplication
// and box-filter scaling.
#pragma once

#include <cstdint>

struct Frame;
struct Palette16;
// The rasterizer's vertex types (graphics/rasterizer.h).
struct VertexPC;
struct VertexPT;
struct VertexPTC;
union Color;

// One 32-bit colour; in memory blue, green, red, alpha, so col is 0xAARRGGBB.
union RGBcolor {
    uint32_t col;
    struct {
        uint8_t b, g, r, a;
    };
};
static_assert(sizeof(RGBcolor) == 4);
inline bool operator==(RGBcolor a, RGBcolor b) {
    return a.col == b.col;
}

enum SurfaceFormat : int32_t { SF_8bit = 0, SF_32bit = 1 };
enum SurfaceUsage : int32_t { SU_Source = 0, SU_RenderTarget = 1, SU_Staging = 2 };
enum PixelFormat : int32_t { PIXFMT_RGB = 0, PIXFMT_GREY = 1 };

// pitch counts pixels, not bytes. An owning Surface has pitch == width and
// frees its pixels; a view never frees pixels and holds one reference on
// whichever of base_frame / base_surf it shows (never both).
struct Surface {
    int32_t width;
    int32_t height;
    int32_t pitch;
    int refcount;
    int isview;
    SurfaceFormat format;
    SurfaceUsage usage;
    Frame* base_frame;
    Surface* base_surf;
    void* handle;  // a backend's own object; the software code never touches it
    union {
        void* pRawData;
        RGBcolor* pColorData;
        uint8_t* pPaletteData;
    };

    uint8_t& pixel8(int x, int y) { return pPaletteData[x + (intptr_t)y * pitch]; }
    RGBcolor& pixel32(int x, int y) { return pColorData[x + (intptr_t)y * pitch]; }
};

// Used to draw 8-bit Surfaces onto 32-bit ones. Not reference counted.
struct RGBPalette {
    void* handle;
    RGBcolor col[256];
};

// Inclusive on all four sides.
struct SurfaceRect {
    int32_t left, top, right, bottom;
};

// ---- Software implementations of the Surface API ---------------------------
// All give 0 on success and -1 on failure unless noted.

// New owning Surface with uninitialised pixels; the caller holds the one reference.
int gfx_surfaceCreate_SW(int32_t width, int32_t height, SurfaceFormat format, SurfaceUsage usage,
                         Surface** ppSurfaceOut);
// View of a caller's buffer, which the caller keeps alive and frees.
int gfx_surfaceCreatePixelsView_SW(void* pixels, int32_t width, int32_t height, int32_t pitch,
                                   SurfaceFormat format, Surface** ppSurfaceOut);
// View of a Frame's pixels (holding a Frame reference) or of its Surface.
int gfx_surfaceCreateFrameView_SW(Frame* pFrameIn, Surface** ppSurfaceOut);
// View of a rectangle of a Surface, clipped to it; holds a reference on the base.
int gfx_surfaceCreateView_SW(Surface* pSurfaceIn, int x, int y, int width, int height,
                             Surface** ppSurfaceOut);
// Drops one reference and nulls the pointer; the last one frees (and releases the base).
int gfx_surfaceDestroy_SW(Surface** ppSurfaceIn);
// Adds a reference; returns the Surface.
Surface* gfx_surfaceReference_SW(Surface* pSurfaceIn);
int gfx_surfaceUpdate_SW(Surface* pSurfaceIn);
int gfx_surfaceGetData_SW(Surface* pSurfaceIn);
// A null rectangle means the whole Surface. 8-bit Surfaces take the low byte.
int gfx_surfaceFill_SW(uint32_t fillColor, SurfaceRect* pRect, Surface* pSurfaceIn);
// Translucent fill of a 32-bit Surface; alpha 0.0 .. 1.0.
int gfx_surfaceFillAlpha_SW(RGBcolor fillColor, double alpha, SurfaceRect* pRect,
                            Surface* pSurfaceIn);
int gfx_surfaceStretch_SW(SurfaceRect* pRectSrc, Surface* pSurfaceSrc, RGBPalette* pPalette,
                          int bUseColorKey0, SurfaceRect* pRectDest, Surface* pSurfaceDest);
// Unscaled copy. The destination rectangle only places and clips; the size
// comes from the source rectangle. An 8-bit source into a 32-bit destination
// needs pPalette; pPal8 remaps 8-bit values first.
int gfx_surfaceCopy_SW(SurfaceRect* pRectSrc, Surface* pSurfaceSrc, RGBPalette* pPalette,
                       Palette16* pPal8, int bUseColorKey0, SurfaceRect* pRectDest,
                       Surface* pSurfaceDest);
int gfx_paletteCreate_SW(RGBPalette** ppPaletteOut);
// Alpha is forced to 255. The result is not registered.
int gfx_paletteFromRGB_SW(const RGBcolor* pColorsIn, RGBPalette** ppPaletteOut);
int gfx_paletteDestroy_SW(RGBPalette** ppPaletteIn);
int gfx_paletteUpdate_SW(RGBPalette* pPaletteIn);

// ---- The Surface API table ---------------------------------------------------
// Everything outside this module calls Surfaces through these entries, which
// start as the software implementations above; a graphics backend may point
// any of them at its own. The backend table uses these very variables.
extern int (*gfx_surfaceCreate)(int32_t, int32_t, SurfaceFormat, SurfaceUsage, Surface**);
extern int (*gfx_surfaceCreatePixelsView)(void*, int32_t, int32_t, int32_t, SurfaceFormat,
                                          Surface**);
extern int (*gfx_surfaceCreateFrameView)(Frame*, Surface**);
extern int (*gfx_surfaceCreateView)(Surface*, int, int, int, int, Surface**);
extern int (*gfx_surfaceDestroy)(Surface**);
extern Surface* (*gfx_surfaceReference)(Surface*);
extern int (*gfx_surfaceUpdate)(Surface*);
extern int (*gfx_surfaceGetData)(Surface*);
extern int (*gfx_surfaceFill)(uint32_t, SurfaceRect*, Surface*);
extern int (*gfx_surfaceFillAlpha)(RGBcolor, double, SurfaceRect*, Surface*);
extern int (*gfx_surfaceStretch)(SurfaceRect*, Surface*, RGBPalette*, int, SurfaceRect*, Surface*);
extern int (*gfx_surfaceCopy)(SurfaceRect*, Surface*, RGBPalette*, Palette16*, int, SurfaceRect*,
                              Surface*);
extern int (*gfx_paletteCreate)(RGBPalette**);
extern int (*gfx_paletteFromRGB)(const RGBcolor*, RGBPalette**);
extern int (*gfx_paletteDestroy)(RGBPalette**);
extern int (*gfx_paletteUpdate)(RGBPalette*);
// The render entries (software: graphics/rasterizer.h): quads of 4 vertices,
// triangles of 3, into a 32-bit destination.
extern int (*gfx_renderQuadColor)(VertexPC*, Color, SurfaceRect*, Surface*);
extern int (*gfx_renderQuadTexture)(VertexPT*, Surface*, RGBPalette*, int, SurfaceRect*, Surface*);
extern int (*gfx_renderQuadTextureColor)(VertexPTC*, Surface*, RGBPalette*, int, Color,
                                         SurfaceRect*, Surface*);
extern int (*gfx_renderTriangleColor)(VertexPC*, Color, SurfaceRect*, Surface*);
extern int (*gfx_renderTriangleTexture)(VertexPT*, Surface*, RGBPalette*, int, SurfaceRect*,
                                        Surface*);
extern int (*gfx_renderTriangleTextureColor)(VertexPTC*, Surface*, RGBPalette*, int, Color,
                                             SurfaceRect*, Surface*);

// Points every entry above back at the software implementation.
void surface_api_use_software();

// ---- Routines beside the API ---------------------------------------------------

// A w*h 32-bit Staging Surface from packed pixels, or null.
Surface* surface32_from_pixels(const uint8_t* input, int32_t w, int32_t h, PixelFormat format);
// Packed pixels of a 32-bit Surface, allocated with malloc (the caller frees), or null.
uint8_t* surface32_to_pixels(Surface* surf, PixelFormat format);
// A new Surface with the same size, format, usage and pixels, or null.
Surface* surface_duplicate(Surface* surf);
// A new 32-bit Staging Surface: surf box-filtered to destWidth*destHeight, or null.
Surface* surface_scale(Surface* surf, int destWidth, int destHeight);
// The fill rectangle: inRect (null = whole) clipped to surf. An empty result
// has right < left or bottom < top.
void clampRectToSurface(const SurfaceRect* inRect, SurfaceRect& outRect, const Surface* surf);
