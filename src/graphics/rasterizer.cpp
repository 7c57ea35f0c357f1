/*
 * Fills triangles and quads on a 32-bit Surface, one row at a time. A render entry picks the clip
 * rectangle, a quad is split into four triangles, and a triangle is tested against the clip, cut
 * into one span per row and painted span by span. The span code is written once as templates;
 * overloads chosen by vertex type mix whatever colours or texture coordinates that type carries.
 * Spans live in a vector local to each triangle call, so nothing carries over from one shape to
 * the next. The matrix and vector helpers at the end stand apart, and the drawing code does not
 * call them.
 */
#include "graphics/rasterizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

QuadRasterizer g_rasterizer;

namespace {

// Float to integer toward zero, as a C cast does, but defined for every
// input: NaN gives 0 and values beyond the range saturate.
int32_t trunc_int(float f) {
    // NaN is the one value that differs from itself, so this test catches it before the cast,
    // which would be undefined for it.
    if (f != f) return 0;
    if (f <= -2147483648.0f) return INT32_MIN;
    // The bound is 2^31 because INT32_MAX has no exact float; the largest float below 2^31 still
    // fits the cast.
    if (f >= 2147483648.0f) return INT32_MAX;
    return (int32_t)f;
}

// The 8-bit weight of a fraction t: (int)(t * 255), low 8 bits.
int weight_of(float t) { return (int)((uint32_t)trunc_int(t * 255.0f) & 0xff); }

// Weight 255 returns a exactly and weight 0 returns b exactly. The division rounds down: a = 200,
// b = 100, w = 127 gives 38200 / 255 = 149. With w in 0 .. 255 the result lies between a and b, so
// the cast loses nothing.
uint8_t mix_channel(int a, int b, int w) { return (uint8_t)((a * w + b * (255 - w)) / 255); }

// a weighted w / 255 against b, channel by channel.
Color mix_color(Color a, Color b, int w) {
    Color out;
    out.b = mix_channel(a.b, b.b, w);
    out.g = mix_channel(a.g, b.g, w);
    out.r = mix_channel(a.r, b.r, w);
    out.a = mix_channel(a.a, b.a, w);
    return out;
}

// Channel by channel product where 255 means 1.0: a white, opaque m leaves c as it is, and 128 by
// 128 gives 64. Alpha is multiplied like the colours.
Color modulate(Color c, Color m) {
    Color out;
    out.b = (uint8_t)(c.b * m.b / 255);
    out.g = (uint8_t)(c.g * m.g / 255);
    out.r = (uint8_t)(c.r * m.r / 255);
    out.a = (uint8_t)(c.a * m.a / 255);
    return out;
}

TexCoord mix_tex(const TexCoord& a, const TexCoord& b, float t) {
    return {a.u * t + b.u * (1 - t), a.v * t + b.v * (1 - t)};
}

// The attributes of a point t of the way from b to a (t = 1 is a).
void mix_attributes(VertexPC& out, const VertexPC& a, const VertexPC& b, float t) {
    // Only the attributes are written; the position stays for the caller to set. The mix is
    // finished before it is stored, so out may be the same vertex as a or b, which the clipping of
    // spans relies on.
    out.col = mix_color(a.col, b.col, weight_of(t));
}
void mix_attributes(VertexPT& out, const VertexPT& a, const VertexPT& b, float t) {
    out.tex = mix_tex(a.tex, b.tex, t);
}
void mix_attributes(VertexPTC& out, const VertexPTC& a, const VertexPTC& b, float t) {
    out.tex = mix_tex(a.tex, b.tex, t);
    out.col = mix_color(a.col, b.col, weight_of(t));
}

// The clip rectangle held inside the destination.
ClippingRectF clip_in(const SurfaceRect* rect, const Surface* dest) {
    ClippingRectF c{(float)rect->left, (float)rect->top, (float)rect->right, (float)rect->bottom};
    if (c.left < 0) c.left = 0;
    if (c.top < 0) c.top = 0;
    // The sides are inclusive, so the last column is width - 1. A rectangle wholly to the right of
    // the destination ends up with left greater than right; span_pixels then finds no pixels for
    // it.
    if (c.right >= dest->width) c.right = (float)(dest->width - 1);
    if (c.bottom >= dest->height) c.bottom = (float)(dest->height - 1);
    return c;
}

// Boxes that merely touch are not outside, because both have inclusive sides.
bool outside(const ClippingRectF& clip, const ClippingRectF& tri) {
    return clip.right < tri.left || tri.right < clip.left || clip.bottom < tri.top ||
           tri.bottom < clip.top;
}

// A texture in any format but 32-bit is looked up through the palette and is refused without one;
// a 32-bit texture may come with a null palette.
bool usable_texture(const Surface* tex, const RGBPalette* pal) {
    return tex && tex->pRawData && tex->width > 0 && tex->height > 0 &&
           (tex->format == SF_32bit || pal);
}

bool usable_destination(const Surface* dest) {
    return dest && dest->pRawData && dest->format == SF_32bit && dest->width > 0 &&
           dest->height > 0;
}

// The pixels of one span's row that lie in the destination, as the span
// routines pick them; false when there are none.
struct SpanPixels {
    // Points at column 0 of the row, so it is indexed with destination columns from start to end,
    // both inclusive.
    RGBcolor* row;
    int32_t start, end;
};
// Rounds the two ends so that neighbouring spans share no pixel. Ends 2.3 and 5.8 give columns 2
// to 5, and a span that begins at 5.8 starts at column 6. A whole-numbered right end is left out:
// 2.0 to 6.0 gives 2 to 5. From 0.5 upward, spans meeting at one x leave neither a gap nor a
// column that is blended twice.
template <typename Vertex>
bool span_pixels(const DrawingRange<Vertex>& span, Surface* dest, SpanPixels& out) {
    const int32_t y = trunc_int(span.least.pos.y);
    if (y < 0 || y >= dest->height) return false;
    int32_t start = span.least.pos.x < 0 ? 0 : trunc_int(span.least.pos.x + 0.5f);
    int32_t end = span.greatest.pos.x >= (float)dest->width
                      ? dest->width - 1
                      : trunc_int(span.greatest.pos.x - 0.5f);
    // Spans are clipped to the destination already; this only keeps damaged
    // coordinates from reaching past it.
    start = std::max(start, 0);
    end = std::min(end, dest->width - 1);
    // A span narrower than a pixel can round to nothing; ends 5.0 and 5.0 give start 5 and end 4.
    if (end < start) return false;
    // The pitch counts pixels here, not bytes, since it steps an RGBcolor pointer. Widening y
    // first keeps the product out of 32-bit arithmetic on 64-bit targets.
    out = {dest->pColorData + (intptr_t)y * dest->pitch, start, end};
    return true;
}

// The texel's colour over the pixel by the texel's alpha; alpha adds up.
void blend_over(RGBcolor& px, Color c) {
    // Alpha 255 replaces the pixel's colour and alpha 0 leaves it unchanged. The destination alpha
    // is a capped sum, so 100 over 200 stores 255.
    const int a = c.a;
    px.r = mix_channel(c.r, px.r, a);
    px.g = mix_channel(c.g, px.g, a);
    px.b = mix_channel(c.b, px.b, a);
    px.a = (uint8_t)std::min(255, a + px.a);
}

// 0.25 becomes 16384. Values beyond the 16.16 range, about -32768 to 32768, saturate in trunc_int
// instead of overflowing.
FPInt fixed_of(float f) {
    FPInt p;
    p.raw = trunc_int(f * 65536.0f);
    return p;
}

// A texture coordinate scaled by 65535/65536 with its whole part dropped
// (rounding toward minus infinity), so that coordinates wrap modulo 1.
uint32_t wrapped(FPInt t) {
    // The slight scaling makes 1.0 land on 65535, the end of the texture, instead of wrapping to
    // 0, so a shape mapped from 0 to 1 does not show the first texel again at its far side.
    // Negative values wrap upward: -0.25 gives 49152, which is 0.75. The product needs 64 bits.
    return (uint32_t)(((int64_t)t.raw * 65535) >> 16) & 0xffff;
}

}  // namespace

// ---- Edges --------------------------------------------------------------------------------

void LineSegment::calculateLineSegment(const Position& a, const Position& b) {
    m_dx = a.x - b.x;
    m_dy = a.y - b.y;
    // The edge is solved along its longer axis, so the divisor is the larger difference and the
    // slope stays within -1 .. 1. From (0, 0) to (10, 5) y is a function of x with slope 0.5; a
    // vertical edge takes the other branch and has slope 0.
    m_isFunctionOfX = std::fabs(m_dx) > std::fabs(m_dy);
    if (m_isFunctionOfX) {
        m_slope = m_dy / m_dx;
        m_yIntercept = a.y - a.x * m_slope;
    } else {
        // An edge of zero length also comes here and gets 0 / 0, a NaN slope. Its x is then NaN
        // too, and calculateRasterPixels discards it with its range test.
        m_slope = m_dx / m_dy;
        m_xIntercept() = a.x - a.y * m_slope;
    }
    m_leastX = std::min(a.x, b.x);
    m_greatestX = std::max(a.x, b.x);
    m_leastY = std::min(a.y, b.y);
    m_greatestY = std::max(a.y, b.y);
}

bool LineSegment::intersects(float& x, float y) const {
    // Both ends count as part of the edge, so a row that passes exactly through a vertex meets
    // both edges joined there.
    if (y > m_greatestY || y < m_leastY) return false;
    // A level edge covers many x on its one row, and dividing by its slope would fail, so its left
    // end is reported. The right end of that row comes from the neighbouring edge that meets it
    // there.
    if (m_isFunctionOfX)
        x = m_slope == 0 ? m_leastX : (y - m_yIntercept) / m_slope;
    else
        x = y * m_slope + m_xIntercept();
    return true;
}

// ---- Sampling -----------------------------------------------------------------------------

uint8_t Tex2DSampler::sample8bit(const Surface* texture, FPInt u, FPInt v) const {
    // The nearest texel is taken, without filtering. wrapped stays below 65536, so the product
    // shifted down is at most width - 1 and the index cannot leave the row.
    const uint32_t col = (wrapped(u) * (uint32_t)texture->width) >> 16;
    const uint32_t row = (wrapped(v) * (uint32_t)texture->height) >> 16;
    return texture->pPaletteData[(intptr_t)row * texture->pitch + col];
}

Color Tex2DSampler::sample32bit(const Surface* texture, FPInt u, FPInt v) const {
    const uint32_t col = (wrapped(u) * (uint32_t)texture->width) >> 16;
    const uint32_t row = (wrapped(v) * (uint32_t)texture->height) >> 16;
    Color c;
    c.dw = texture->pColorData[(intptr_t)row * texture->pitch + col].col;
    return c;
}

// ---- Spans -----------------------------------------------------------------------------------

template <typename Vertex>
void TriRasterizer::calculateTriangleRect(const Vertex* pTriangle, ClippingRectF& rect) {
    // Gives the triangle's bounding box, which serves both the early test against the clip and the
    // limits on x and rows in calculateRasterPixels.
    rect.left = rect.right = pTriangle[0].pos.x;
    rect.top = rect.bottom = pTriangle[0].pos.y;
    for (int i = 1; i < 3; i++) {
        rect.left = std::min(rect.left, pTriangle[i].pos.x);
        rect.right = std::max(rect.right, pTriangle[i].pos.x);
        rect.top = std::min(rect.top, pTriangle[i].pos.y);
        rect.bottom = std::max(rect.bottom, pTriangle[i].pos.y);
    }
}

// Finds, for each row, the leftmost and rightmost edge crossings and turns them into a span with
// mixed attributes, cut to the clip on both sides. The smallest and largest x are used whichever
// edge they come from, so the triangle may wind either way.
template <typename Vertex>
void TriRasterizer::calculateRasterPixels(const Vertex* pTriangle, const ClippingRectF& clip,
                                          const ClippingRectF& tri,
                                          std::vector<DrawingRange<Vertex>>& spans) {
    LineSegment edges[3];
    for (int i = 0; i < 3; i++) edges[i].calculateLineSegment(pTriangle[i].pos, pTriangle[(i + 1) % 3].pos);

    // The end of a span on edge i, from A = vertex i to B = the next vertex.
    auto end_on_edge = [&](int i, float x, float y) {
        const Vertex& a = pTriangle[i];
        const Vertex& b = pTriangle[(i + 1) % 3];
        const LineSegment& e = edges[i];
        // The share is measured along the axis the edge was solved on, where the difference is
        // largest. With a.y = 0, b.y = 10 and y = 4 it is (4 - 10) / -10 = 0.6, so a counts for 60
        // percent.
        const float divisor = e.m_isFunctionOfX ? e.m_dx : e.m_dy;
        const float t = divisor == 0 ? 1.0f : ((e.m_isFunctionOfX ? x - b.pos.x : y - b.pos.y) / divisor);
        Vertex v = a;
        v.pos = {x, y};
        mix_attributes(v, a, b, t);
        return v;
    };

    // Truncating can start one row above the triangle: a top of 2.4 gives row 2, which meets no
    // edge and is skipped below. Limiting rows to the clip here also bounds the loop for very
    // large coordinates.
    const int32_t first = trunc_int(std::max(tri.top, clip.top));
    const int32_t last = trunc_int(std::min(tri.bottom, clip.bottom));
    for (int32_t row = first; row <= last; row++) {
        const float y = (float)row;
        // Both start beyond the opposite side of the box, so the first accepted crossing sets both
        // ends.
        float least = tri.right + 1, greatest = tri.left - 1;
        int least_edge = -1, greatest_edge = -1;
        for (int i = 0; i < 3; i++) {
            float x;
            if (!edges[i].intersects(x, y)) continue;
            // Written as a negated range test so that NaN, for which both comparisons are false,
            // is rejected as well. The half pixel of slack allows for rounding in the edge
            // equation.
            if (!(x >= tri.left - 0.5f && x <= tri.right + 0.5f)) continue;
            if (x < least) {
                least = x;
                least_edge = i;
            }
            if (x > greatest) {
                greatest = x;
                greatest_edge = i;
            }
        }
        if (least_edge < 0 || greatest_edge < 0) continue;
        // Skips a row whose span lies wholly beside the clip. It also ensures that an end moved
        // below belongs to a span reaching the clip, which keeps the divisor from being zero.
        if (!(least <= clip.right && clip.left <= greatest)) continue;

        DrawingRange<Vertex> span{end_on_edge(least_edge, least, y),
                                  end_on_edge(greatest_edge, greatest, y)};
        if (span.least.pos.x < clip.left) {
            // The share of the old left end that remains at the clip side. From -10 to 30 with
            // clip.left 0 it is 1 - 10 / 40 = 0.75. The attributes must move together with x, or
            // the colours and texture would shift as the shape crosses the clip.
            const float f = 1 - (clip.left - span.least.pos.x) /
                                    (span.greatest.pos.x - span.least.pos.x);
            mix_attributes(span.least, span.least, span.greatest, f);
            span.least.pos.x = clip.left;
        }
        if (span.greatest.pos.x > clip.right) {
            // Works from the left end as it now stands, position and attributes both already
            // moved, so the two still describe the same straight ramp.
            const float f = 1 - (clip.right - span.greatest.pos.x) /
                                    (span.least.pos.x - span.greatest.pos.x);
            mix_attributes(span.greatest, span.greatest, span.least, f);
            span.greatest.pos.x = clip.right;
        }
        span.least.pos.y = span.greatest.pos.y = y;
        spans.push_back(span);
    }
}

// Stores the mixed colour outright, alpha included, with no blending against what is there; only
// the textured modes blend.
void TriRasterizer::rasterColor(const DrawingRange<VertexPC>& span, Surface* dest) {
    SpanPixels px;
    if (!span_pixels(span, dest, px)) return;
    const float width = span.greatest.pos.x - span.least.pos.x + 1;
    for (int32_t x = px.start; x <= px.end; x++) {
        // The weight of the left colour, counted from the last pixel, which therefore gets the
        // right colour exactly. For a span from 0 to 4 the pixels are 0 to 3 and the width is 5:
        // pixel 0 has weight 3 * 255 / 5 = 153 and pixel 3 has 0.
        const int v = (int)((uint32_t)trunc_int((float)((px.end - x) * 255) / width) & 0xff);
        px.row[x].col = mix_color(span.least.col, span.greatest.col, v).dw;
    }
}

namespace {

// The texture modes share one loop; the texel and its key test differ.
template <bool key0, bool with_color, typename Vertex>
void raster_textured(const DrawingRange<Vertex>& span, const Tex2DSampler& sampler,
                     const Surface* tex, const RGBPalette* pal, Surface* dest) {
    SpanPixels px;
    if (!span_pixels(span, dest, px)) return;
    const float width = span.greatest.pos.x - span.least.pos.x + 1;
    const bool is8 = tex->format == SF_8bit;
    for (int32_t x = px.start; x <= px.end; x++) {
        // The share of the left end at this pixel. For a span from 0 to 4 it runs from 0.8 at
        // pixel 0 to 0.2 at pixel 3. The texture coordinates follow it linearly, with no
        // perspective correction.
        const float l = (span.greatest.pos.x - (float)x) / width;
        const FPInt u = fixed_of(span.least.tex.u * l + span.greatest.tex.u * (1 - l));
        const FPInt v = fixed_of(span.least.tex.v * l + span.greatest.tex.v * (1 - l));
        Color texel;
        if (is8) {
            const uint8_t index = sampler.sample8bit(tex, u, v);
            // The key is tested on the index, before the palette is applied, so another index with
            // the same colour is still drawn. 32-bit textures have no index and ignore the key.
            if (key0 && index == 0) continue;
            texel.dw = pal->col[index].col;
        } else {
            texel = sampler.sample32bit(tex, u, v);
        }
        // Multiplying comes before blending so that the vertex alpha scales the texel's alpha: an
        // opaque texel under vertex alpha 128 is blended at about half strength.
        if constexpr (with_color) {
            const Color c = mix_color(span.least.col, span.greatest.col, weight_of(l));
            texel = modulate(c, texel);
        }
        blend_over(px.row[x], texel);
    }
}

}  // namespace

void TriRasterizer::rasterTexture(const DrawingRange<VertexPT>& span, const Surface* tex,
                                  const RGBPalette* pal, Surface* dest) const {
    // In the four wrappers the first flag skips index 0 and the second multiplies by the vertex
    // colours. Being template arguments, they are settled at compile time, not per pixel.
    raster_textured<false, false>(span, m_sampler, tex, pal, dest);
}

void TriRasterizer::rasterTextureWithColorKey0(const DrawingRange<VertexPT>& span,
                                               const Surface* tex, const RGBPalette* pal,
                                               Surface* dest) const {
    raster_textured<true, false>(span, m_sampler, tex, pal, dest);
}

void TriRasterizer::rasterTextureColor(const DrawingRange<VertexPTC>& span, const Surface* tex,
                                       const RGBPalette* pal, Surface* dest) const {
    raster_textured<false, true>(span, m_sampler, tex, pal, dest);
}

void TriRasterizer::rasterTextureColorWithColorKey0(const DrawingRange<VertexPTC>& span,
                                                    const Surface* tex, const RGBPalette* pal,
                                                    Surface* dest) const {
    raster_textured<true, true>(span, m_sampler, tex, pal, dest);
}

// ---- Triangles ---------------------------------------------------------------------------------

void TriRasterizer::drawTriangleColor(VertexPC* pTriangle, Color argbModifier,
                                      const SurfaceRect* clip, Surface* pSurfaceDest) {
    if (!pTriangle || !clip || !usable_destination(pSurfaceDest)) return;
    const ClippingRectF cliprect = clip_in(clip, pSurfaceDest);
    ClippingRectF tri;
    calculateTriangleRect(pTriangle, tri);
    if (outside(cliprect, tri)) return;
    // Done before the edges are mixed, so spans interpolate the modified colours. The caller's
    // array keeps the change: drawing it twice with a modifier of 128 takes a channel from 255 to
    // 128 and then to 64.
    for (int i = 0; i < 3; i++) pTriangle[i].col = modulate(pTriangle[i].col, argbModifier);
    std::vector<DrawingRange<VertexPC>> spans;
    calculateRasterPixels(pTriangle, cliprect, tri, spans);
    for (const auto& span : spans) rasterColor(span, pSurfaceDest);
}

void TriRasterizer::drawTriangleTexture(const VertexPT* pTriangle, const Surface* pTexture,
                                        const RGBPalette* pPalette, int bUseColorKey0,
                                        const SurfaceRect* clip, Surface* pSurfaceDest) {
    if (!pTriangle || !clip || !usable_destination(pSurfaceDest)) return;
    if (!usable_texture(pTexture, pPalette)) return;
    const ClippingRectF cliprect = clip_in(clip, pSurfaceDest);
    ClippingRectF tri;
    calculateTriangleRect(pTriangle, tri);
    if (outside(cliprect, tri)) return;
    std::vector<DrawingRange<VertexPT>> spans;
    calculateRasterPixels(pTriangle, cliprect, tri, spans);
    for (const auto& span : spans) {
        if (bUseColorKey0)
            rasterTextureWithColorKey0(span, pTexture, pPalette, pSurfaceDest);
        else
            rasterTexture(span, pTexture, pPalette, pSurfaceDest);
    }
}

void TriRasterizer::drawTriangleTextureColor(VertexPTC* pTriangle, const Surface* pTexture,
                                             const RGBPalette* pPalette, int bUseColorKey0,
                                             Color argbModifier, const SurfaceRect* clip,
                                             Surface* pSurfaceDest) {
    if (!pTriangle || !clip || !usable_destination(pSurfaceDest)) return;
    if (!usable_texture(pTexture, pPalette)) return;
    const ClippingRectF cliprect = clip_in(clip, pSurfaceDest);
    ClippingRectF tri;
    calculateTriangleRect(pTriangle, tri);
    if (outside(cliprect, tri)) return;
    // Comes after every early return, so a triangle that is refused or lies outside the clip keeps
    // its colours.
    for (int i = 0; i < 3; i++) pTriangle[i].col = modulate(pTriangle[i].col, argbModifier);
    std::vector<DrawingRange<VertexPTC>> spans;
    calculateRasterPixels(pTriangle, cliprect, tri, spans);
    for (const auto& span : spans) {
        if (bUseColorKey0)
            rasterTextureColorWithColorKey0(span, pTexture, pPalette, pSurfaceDest);
        else
            rasterTextureColor(span, pTexture, pPalette, pSurfaceDest);
    }
}

// ---- Quads ---------------------------------------------------------------------------------------

namespace {

// The plain average of four values; each is halved before it is added, which keeps the sums from
// growing past the range of the inputs.
float centre_of(float p0, float p1, float p2, float p3) {
    return ((p0 / 2 + p1 / 2) / 2) + ((p3 / 2 + p2 / 2) / 2);
}

// The centre colour leans toward P1 and P3 (weights 128 against 127).
uint8_t centre_channel(int c0, int c1, int c2, int c3) {
    // Each pair of weights adds up to 255, so four equal channels come out unchanged. A lone 255
    // gives 63 from the first corner and 64 from the last.
    const int m01 = (c0 * 127 + c1 * 128) / 255;
    const int m23 = (c2 * 127 + c3 * 128) / 255;
    return (uint8_t)((m01 * 127 + m23 * 128) / 255);
}

Color centre_color(Color c0, Color c1, Color c2, Color c3) {
    Color out;
    out.b = centre_channel(c0.b, c1.b, c2.b, c3.b);
    out.g = centre_channel(c0.g, c1.g, c2.g, c3.g);
    out.r = centre_channel(c0.r, c1.r, c2.r, c3.r);
    out.a = centre_channel(c0.a, c1.a, c2.a, c3.a);
    return out;
}

void centre_attributes(VertexPC& c, const VertexPC* q) {
    c.col = centre_color(q[0].col, q[1].col, q[2].col, q[3].col);
}
void centre_attributes(VertexPT& c, const VertexPT* q) {
    c.tex.u = centre_of(q[0].tex.u, q[1].tex.u, q[2].tex.u, q[3].tex.u);
    c.tex.v = centre_of(q[0].tex.v, q[1].tex.v, q[2].tex.v, q[3].tex.v);
}
void centre_attributes(VertexPTC& c, const VertexPTC* q) {
    c.tex.u = centre_of(q[0].tex.u, q[1].tex.u, q[2].tex.u, q[3].tex.u);
    c.tex.v = centre_of(q[0].tex.v, q[1].tex.v, q[2].tex.v, q[3].tex.v);
    c.col = centre_color(q[0].col, q[1].col, q[2].col, q[3].col);
}

}  // namespace

template <typename Vertex>
void QuadRasterizer::generateTriangles(const Vertex* pQuad, Vertex* pTriangles) {
    // Copying a corner gives the centre a complete vertex, whose position and attributes are then
    // replaced. Corners must run around the outline in order, since each triangle joins a corner
    // to the next one. Splitting around a centre means the shading does not hinge on which
    // diagonal divides the quad.
    Vertex centre = pQuad[0];
    centre.pos.x = centre_of(pQuad[0].pos.x, pQuad[1].pos.x, pQuad[2].pos.x, pQuad[3].pos.x);
    centre.pos.y = centre_of(pQuad[0].pos.y, pQuad[1].pos.y, pQuad[2].pos.y, pQuad[3].pos.y);
    centre_attributes(centre, pQuad);
    for (int i = 0; i < 4; i++) {
        pTriangles[i * 3] = pQuad[i];
        pTriangles[i * 3 + 1] = pQuad[(i + 1) % 4];
        pTriangles[i * 3 + 2] = centre;
    }
}

void QuadRasterizer::drawQuadColor(const VertexPC* pQuad, Color argbModifier,
                                   const SurfaceRect* clip, Surface* pSurfaceDest) {
    if (!pQuad) return;
    // Twelve separate vertices, not shared ones: drawTriangleColor multiplies colours in place, so
    // every corner and every copy of the centre must be multiplied just once, and the caller's
    // quad must not be touched.
    VertexPC tris[12];
    generateTriangles(pQuad, tris);
    for (int i = 0; i < 4; i++) drawTriangleColor(tris + i * 3, argbModifier, clip, pSurfaceDest);
}

void QuadRasterizer::drawQuadTexture(const VertexPT* pQuad, const Surface* pTexture,
                                     const RGBPalette* pPalette, int bUseColorKey0,
                                     const SurfaceRect* clip, Surface* pSurfaceDest) {
    if (!pQuad) return;
    VertexPT tris[12];
    generateTriangles(pQuad, tris);
    for (int i = 0; i < 4; i++)
        drawTriangleTexture(tris + i * 3, pTexture, pPalette, bUseColorKey0, clip, pSurfaceDest);
}

void QuadRasterizer::drawQuadTextureColor(const VertexPTC* pQuad, const Surface* pTexture,
                                          const RGBPalette* pPalette, int bUseColorKey0,
                                          Color argbModifier, const SurfaceRect* clip,
                                          Surface* pSurfaceDest) {
    if (!pQuad) return;
    VertexPTC tris[12];
    generateTriangles(pQuad, tris);
    for (int i = 0; i < 4; i++)
        drawTriangleTextureColor(tris + i * 3, pTexture, pPalette, bUseColorKey0, argbModifier,
                                 clip, pSurfaceDest);
}

// ---- The render entries ---------------------------------------------------------------------------

namespace {

// A render entry: -1 for an 8-bit (or no) destination; otherwise draw(clip)
// with the rectangle, or the whole destination for none.
template <typename Draw>
int render(const SurfaceRect* rect, const Surface* dest, Draw&& draw) {
    // The answer 0 means only that the shape was passed on. A null shape or a missing palette for
    // an 8-bit texture draws nothing and still returns 0.
    if (!dest || dest->format == SF_8bit) return -1;
    // The rectangle is inclusive, hence the - 1. It lives only for the length of this call, so
    // draw must not keep the pointer.
    const SurfaceRect whole{0, 0, dest->width - 1, dest->height - 1};
    draw(rect ? rect : &whole);
    return 0;
}

}  // namespace

int gfx_renderQuadColor_SW(VertexPC* pQuad, Color argbModifier, SurfaceRect* pRectDest,
                           Surface* pSurfaceDest) {
    return render(pRectDest, pSurfaceDest, [&](const SurfaceRect* clip) {
        g_rasterizer.drawQuadColor(pQuad, argbModifier, clip, pSurfaceDest);
    });
}

int gfx_renderQuadTexture_SW(VertexPT* pQuad, Surface* pTexture, RGBPalette* pPalette,
                             int bUseColorKey0, SurfaceRect* pRectDest, Surface* pSurfaceDest) {
    return render(pRectDest, pSurfaceDest, [&](const SurfaceRect* clip) {
        g_rasterizer.drawQuadTexture(pQuad, pTexture, pPalette, bUseColorKey0, clip, pSurfaceDest);
    });
}

int gfx_renderQuadTextureColor_SW(VertexPTC* pQuad, Surface* pTexture, RGBPalette* pPalette,
                                  int bUseColorKey0, Color argbModifier, SurfaceRect* pRectDest,
                                  Surface* pSurfaceDest) {
    return render(pRectDest, pSurfaceDest, [&](const SurfaceRect* clip) {
        g_rasterizer.drawQuadTextureColor(pQuad, pTexture, pPalette, bUseColorKey0, argbModifier,
                                          clip, pSurfaceDest);
    });
}

// Unlike the quad entries, which work on a copy, this passes the caller's vertices straight on,
// and their colours may come back multiplied by argbModifier. The same holds for
// gfx_renderTriangleTextureColor_SW.
int gfx_renderTriangleColor_SW(VertexPC* pTriangle, Color argbModifier, SurfaceRect* pRectDest,
                               Surface* pSurfaceDest) {
    return render(pRectDest, pSurfaceDest, [&](const SurfaceRect* clip) {
        g_rasterizer.drawTriangleColor(pTriangle, argbModifier, clip, pSurfaceDest);
    });
}

int gfx_renderTriangleTexture_SW(VertexPT* pTriangle, Surface* pTexture, RGBPalette* pPalette,
                                 int bUseColorKey0, SurfaceRect* pRectDest, Surface* pSurfaceDest) {
    return render(pRectDest, pSurfaceDest, [&](const SurfaceRect* clip) {
        g_rasterizer.drawTriangleTexture(pTriangle, pTexture, pPalette, bUseColorKey0, clip,
                                         pSurfaceDest);
    });
}

int gfx_renderTriangleTextureColor_SW(VertexPTC* pTriangle, Surface* pTexture,
                                      RGBPalette* pPalette, int bUseColorKey0, Color argbModifier,
                                      SurfaceRect* pRectDest, Surface* pSurfaceDest) {
    return render(pRectDest, pSurfaceDest, [&](const SurfaceRect* clip) {
        g_rasterizer.drawTriangleTextureColor(pTriangle, pTexture, pPalette, bUseColorKey0,
                                              argbModifier, clip, pSurfaceDest);
    });
}

// ---- Matrices ----------------------------------------------------------------------------------------

void matrixLocalTransform(float3x3* pMatrixOut, float angle, const float2& scale,
                          const float2& position) {
    if (!pMatrixOut) return;
    *pMatrixOut = {};
    // The scale multiplies whole rows, so with row vectors it acts along the shape's own axes
    // before the rotation turns them. With angle 0, scale (2, 3) and position (10, 20), the point
    // (1, 1) goes to (12, 23).
    pMatrixOut->_11 = std::cos(angle) * scale.x;
    pMatrixOut->_12 = std::sin(angle) * scale.x;
    pMatrixOut->_21 = -std::sin(angle) * scale.y;
    pMatrixOut->_22 = std::cos(angle) * scale.y;
    pMatrixOut->_31 = position.x;
    pMatrixOut->_32 = position.y;
    pMatrixOut->_33 = 1;
}

void matrixOldClientTransform(float3x3* pMatrixOut, float clientWidth, float clientHeight) {
    if (!pMatrixOut) return;
    *pMatrixOut = {};
    // A client area of 640 x 400 gives factors of 2 and 2, so (160, 100) maps to (320, 200).
    pMatrixOut->_11 = clientWidth / 320;
    pMatrixOut->_22 = clientHeight / 200;
    pMatrixOut->_33 = 1;
}

void matrixMultiply(float3x3* pMatrixOut, const float3x3& A, const float3x3& B) {
    if (!pMatrixOut) return;
    // Both inputs are copied before anything is written, which is what lets the output be one of
    // them. With row vectors the product applies A first and then B.
    const float a[3][3] = {{A._11, A._12, A._13}, {A._21, A._22, A._23}, {A._31, A._32, A._33}};
    const float b[3][3] = {{B._11, B._12, B._13}, {B._21, B._22, B._23}, {B._31, B._32, B._33}};
    float r[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
    *pMatrixOut = {r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2]};
}

void vec3Transform(float3* pVec3ArrayOut, int32_t destSize, const float3* pVec3ArrayIn,
                   int32_t srcSize, const float3x3& m) {
    if (!pVec3ArrayOut || !pVec3ArrayIn) return;
    // The outputs are cleared before any input is read, so the two arrays must not overlap.
    // Outputs beyond srcSize stay zero.
    for (int32_t i = 0; i < destSize; i++) pVec3ArrayOut[i] = {};
    const int32_t n = std::min(srcSize, destSize);
    for (int32_t i = 0; i < n; i++) {
        const float3 in = pVec3ArrayIn[i];
        // A w of 1 picks up the translation in the third row and a w of 0 ignores it. The result
        // is not divided by w.
        pVec3ArrayOut[i] = {m._11 * in.x + m._21 * in.y + m._31 * in.w,
                            m._12 * in.x + m._22 * in.y + m._32 * in.w,
                            m._13 * in.x + m._23 * in.y + m._33 * in.w};
    }
}

void vec3GenerateCorners(float3* pVecArrayOut, int32_t destSize, const SURFACE_RECT& r) {
    // With room for fewer than four corners the array is left untouched, not even cleared.
    if (!pVecArrayOut || destSize < 4) return;
    for (int32_t i = 0; i < destSize; i++) pVecArrayOut[i] = {};
    // Subtracting in 64 bits keeps far-apart sides from overflowing.
    const float halfw = (float)((int64_t)r.right - r.left) / 2;
    const float up = (float)((int64_t)r.top - r.bottom) / 2;
    // The corners run around the outline, the order generateTriangles needs. A rectangle 0, 0, 64,
    // 32 has halfw 32 and up -16, giving (-32, -16), (32, -16), (32, 16) and (-32, 16). Each w is
    // 1, so a later translation takes effect.
    pVecArrayOut[0] = {-halfw, up, 1};
    pVecArrayOut[1] = {halfw, up, 1};
    pVecArrayOut[2] = {halfw, -up, 1};
    pVecArrayOut[3] = {-halfw, -up, 1};
}
