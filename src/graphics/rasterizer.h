// The software rasterizer: triangles and quads filled on a 32-bit Surface
// with interpolated vertex colours, a texture, or a texture multiplied by the
// colours; texture modes can skip colour 0 of 8-bit textures. It keeps no
// state between calls, so the one shared g_rasterizer serves every caller.
// Also a few 3 x 3 matrix helpers for 2-D transforms.
//
// Rows of the destination and of textures are addressed by their pitch, so
// Surface views draw and sample where they lie in their base.
#pragma once

#include <cstdint>
#include <vector>

#include "graphics/surface.h"

// ---- Vertices ---------------------------------------------------------------------------
struct Position {
    float x, y;
};
// 1.0 is the texture's full width or height; coordinates wrap modulo 1.
struct TexCoord {
    float u, v;
};
// The RGBcolor layout: b, g, r, a from the lowest byte up.
union Color {
    uint32_t dw;
    struct {
        uint8_t b, g, r, a;
    };
};
struct VertexPC {
    Position pos;
    Color col;
};
struct VertexPT {
    Position pos;
    TexCoord tex;
};
struct VertexPTC {
    Position pos;
    TexCoord tex;
    Color col;
};

// 16.16 fixed point.
union FPInt {
    int32_t raw;
    struct {
        uint16_t fraction;
        int16_t whole;
    };
};

// Inclusive on all sides.
struct ClippingRectF {
    float left, top, right, bottom;
};

// One triangle edge, from point A to point B.
class LineSegment {
  public:
    float m_slope = 0, m_dx = 0, m_dy = 0;
    bool m_isFunctionOfX = false;
    // Read as the x intercept when the edge is not a function of x.
    float m_yIntercept = 0;
    float m_leastX = 0, m_leastY = 0, m_greatestX = 0, m_greatestY = 0;

    void calculateLineSegment(const Position& a, const Position& b);
    // The edge's x on row y; false when y lies outside the edge.
    bool intersects(float& x, float y) const;
    float& m_xIntercept() { return m_yIntercept; }
    float m_xIntercept() const { return m_yIntercept; }
};

// The two ends of one span of one row, with their attributes.
template <typename Vertex>
struct DrawingRange {
    Vertex least, greatest;
};

class Tex2DSampler {
  public:
    // The texel under u, v (wrapping; see the .cpp for the exact rounding).
    uint8_t sample8bit(const Surface* texture, FPInt u, FPInt v) const;
    Color sample32bit(const Surface* texture, FPInt u, FPInt v) const;
};

class TriRasterizer {
  public:
    // Colours of the vertices are multiplied by argbModifier in place (unless
    // nothing is drawn). clip is inclusive and cut to the destination.
    void drawTriangleColor(VertexPC* pTriangle, Color argbModifier, const SurfaceRect* clip,
                           Surface* pSurfaceDest);
    // An 8-bit texture needs pPalette; bUseColorKey0 skips its index 0.
    void drawTriangleTexture(const VertexPT* pTriangle, const Surface* pTexture,
                             const RGBPalette* pPalette, int bUseColorKey0, const SurfaceRect* clip,
                             Surface* pSurfaceDest);
    void drawTriangleTextureColor(VertexPTC* pTriangle, const Surface* pTexture,
                                  const RGBPalette* pPalette, int bUseColorKey0, Color argbModifier,
                                  const SurfaceRect* clip, Surface* pSurfaceDest);

  protected:
    Tex2DSampler m_sampler;

    template <typename Vertex>
    static void calculateTriangleRect(const Vertex* pTriangle, ClippingRectF& rect);
    // Appends the triangle's spans, first row first (the queue is read in order).
    template <typename Vertex>
    static void calculateRasterPixels(const Vertex* pTriangle, const ClippingRectF& clip,
                                      const ClippingRectF& tri,
                                      std::vector<DrawingRange<Vertex>>& spans);
    static void rasterColor(const DrawingRange<VertexPC>& span, Surface* dest);
    void rasterTexture(const DrawingRange<VertexPT>& span, const Surface* tex,
                       const RGBPalette* pal, Surface* dest) const;
    void rasterTextureWithColorKey0(const DrawingRange<VertexPT>& span, const Surface* tex,
                                    const RGBPalette* pal, Surface* dest) const;
    void rasterTextureColor(const DrawingRange<VertexPTC>& span, const Surface* tex,
                            const RGBPalette* pal, Surface* dest) const;
    void rasterTextureColorWithColorKey0(const DrawingRange<VertexPTC>& span, const Surface* tex,
                                         const RGBPalette* pal, Surface* dest) const;
};

// A quad is four triangles around its averaged centre: (P0, P1, C), (P1, P2,
// C), (P2, P3, C), (P3, P0, C). The caller's quad is never changed.
class QuadRasterizer : public TriRasterizer {
  public:
    void drawQuadColor(const VertexPC* pQuad, Color argbModifier, const SurfaceRect* clip,
                       Surface* pSurfaceDest);
    void drawQuadTexture(const VertexPT* pQuad, const Surface* pTexture,
                         const RGBPalette* pPalette, int bUseColorKey0, const SurfaceRect* clip,
                         Surface* pSurfaceDest);
    void drawQuadTextureColor(const VertexPTC* pQuad, const Surface* pTexture,
                              const RGBPalette* pPalette, int bUseColorKey0, Color argbModifier,
                              const SurfaceRect* clip, Surface* pSurfaceDest);

  protected:
    // The four triangles of a quad, 3 vertices each.
    template <typename Vertex>
    static void generateTriangles(const Vertex* pQuad, Vertex* pTriangles);
};

extern QuadRasterizer g_rasterizer;

// ---- The Surface API's render entries ----------------------------------------------------
// -1 for an 8-bit destination (or none); a null rectangle is the whole
// destination; otherwise the shape goes to g_rasterizer and the answer is 0.
int gfx_renderQuadColor_SW(VertexPC* pQuad, Color argbModifier, SurfaceRect* pRectDest,
                           Surface* pSurfaceDest);
int gfx_renderQuadTexture_SW(VertexPT* pQuad, Surface* pTexture, RGBPalette* pPalette,
                             int bUseColorKey0, SurfaceRect* pRectDest, Surface* pSurfaceDest);
int gfx_renderQuadTextureColor_SW(VertexPTC* pQuad, Surface* pTexture, RGBPalette* pPalette,
                                  int bUseColorKey0, Color argbModifier, SurfaceRect* pRectDest,
                                  Surface* pSurfaceDest);
int gfx_renderTriangleColor_SW(VertexPC* pTriangle, Color argbModifier, SurfaceRect* pRectDest,
                               Surface* pSurfaceDest);
int gfx_renderTriangleTexture_SW(VertexPT* pTriangle, Surface* pTexture, RGBPalette* pPalette,
                                 int bUseColorKey0, SurfaceRect* pRectDest, Surface* pSurfaceDest);
int gfx_renderTriangleTextureColor_SW(VertexPTC* pTriangle, Surface* pTexture,
                                      RGBPalette* pPalette, int bUseColorKey0, Color argbModifier,
                                      SurfaceRect* pRectDest, Surface* pSurfaceDest);

// ---- 2-D transforms on row vectors -----------------------------------------------------------
struct float2 {
    float x, y;
};
struct float3 {
    float x, y, w;
};
// Row-major.
struct float3x3 {
    float _11, _12, _13, _21, _22, _23, _31, _32, _33;
};
struct SURFACE_RECT {
    int32_t left, top, right, bottom;
};

// Rotation by angle (radians) and scale, then translation to position.
void matrixLocalTransform(float3x3* pMatrixOut, float angle, const float2& scale,
                          const float2& position);
// Maps a 320 x 200 screen onto a client area.
void matrixOldClientTransform(float3x3* pMatrixOut, float clientWidth, float clientHeight);
// pMatrixOut = A x B; pMatrixOut may be A or B.
void matrixMultiply(float3x3* pMatrixOut, const float3x3& A, const float3x3& B);
// Zeroes destSize outputs and transforms the first min(srcSize, destSize) inputs.
void vec3Transform(float3* pVec3ArrayOut, int32_t destSize, const float3* pVec3ArrayIn,
                   int32_t srcSize, const float3x3& transformMatrix);
// The four corners of surfaceRect centred on the origin; needs destSize >= 4.
void vec3GenerateCorners(float3* pVecArrayOut, int32_t destSize, const SURFACE_RECT& surfaceRect);
