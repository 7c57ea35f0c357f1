/*
 * Draws plain, textured and tinted triangles and quads onto small Surfaces and checks either which
 * pixels they cover or the arithmetic behind a colour. Some tests call g_rasterizer directly with
 * a clip rectangle; others use the gfx_render entries, which also take a null clip and return 0 or
 * -1. The tests release their Surfaces themselves, a view before its base. Expected colours follow
 * integer division, so the order of multiplying and dividing in them matters.
 */
#include "graphics/rasterizer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

namespace {

// A w*h 32-bit Surface filled with one colour; released by the test.
Surface* surface32(int w, int h, uint32_t fill = 0) {
    Surface* s = nullptr;
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
    // return a Surface.
    EXPECT_EQ(0, gfx_surfaceCreate(w, h, SF_32bit, SU_Source, &s));
    gfx_surfaceFill(fill, nullptr, s);
    return s;
}

Color argb(uint32_t dw) {
    Color c;
    // Alpha is the top byte, so 0x64FFFFFF is white with an alpha of 100.
    c.dw = dw;
    return c;
}

VertexPC pc(float x, float y, uint32_t col) { return {{x, y}, argb(col)}; }
VertexPT pt(float x, float y, float u, float v) { return {{x, y}, {u, v}}; }

// The pixels of s that differ from the fill colour.
std::set<std::pair<int, int>> drawn(Surface* s, uint32_t fill = 0) {
    // A pixel painted in exactly the fill colour does not count as drawn, so the tests need a fill
    // that differs from what they draw.
    std::set<std::pair<int, int>> out;
    for (int y = 0; y < s->height; y++)
        for (int x = 0; x < s->width; x++)
            if (s->pixel32(x, y).col != fill) out.insert({x, y});
    return out;
}

// The right triangle (0,0), (10,0), (0,10) by the span rules: row y runs from
// x = 0 to the hypotenuse at 10 - y, and a span covers start = (int)(least +
// 0.5) .. end = (int)(greatest - 0.5), truncated toward zero; so rows 0..9
// hold x = 0 .. 9 - y, and row 10 (where both ends meet at 0) holds x = 0.
std::set<std::pair<int, int>> right_triangle_pixels(int dx = 0, int dy = 0) {
    std::set<std::pair<int, int>> out;
    for (int y = 0; y <= 9; y++)
        for (int x = 0; x <= 9 - y; x++) out.insert({x + dx, y + dy});
    // At row 10 the end is (int)(0 - 0.5), which truncates to 0 and not to -1, so the span 0 .. 0
    // still holds one pixel.
    out.insert({dx, 10 + dy});
    return out;
}

// The right and bottom edges are included: 15 is the last pixel of a Surface 16 wide.
const SurfaceRect WHOLE16{0, 0, 15, 15};

}  // namespace

TEST(Rasterizer, ColourTriangleCoversTheSpansTheRulesGive) {
    Surface* dest = surface32(16, 16);
    VertexPC tri[3] = {pc(0, 0, 0xFFFFFFFF), pc(10, 0, 0xFFFFFFFF), pc(0, 10, 0xFFFFFFFF)};
    g_rasterizer.drawTriangleColor(tri, argb(0xFFFFFFFF), &WHOLE16, dest);
    EXPECT_EQ(drawn(dest), right_triangle_pixels());
    gfx_surfaceDestroy(&dest);
}

TEST(Rasterizer, ColoursInterpolateAlongTheSpan) {
    // Row 0 runs from vertex 0 (red) to vertex 1 (blue), 11 wide: pixel x
    // gets weight v = (int)((9 - x) * 255 / 11) of red.
    Surface* dest = surface32(16, 16);
    VertexPC tri[3] = {pc(0, 0, 0xFFFF0000), pc(10, 0, 0xFF0000FF), pc(0, 10, 0xFF00FF00)};
    g_rasterizer.drawTriangleColor(tri, argb(0xFFFFFFFF), &WHOLE16, dest);
    for (int x = 0; x <= 9; x++) {
        SCOPED_TRACE(x);
        // At x = 0 this is 9 * 255 / 11 = 208, so even the first pixel has 208 of red and 47 of
        // blue and not pure red.
        const int v = (9 - x) * 255 / 11;
        const RGBcolor px = dest->pixel32(x, 0);
        EXPECT_EQ(px.r, 255 * v / 255);
        EXPECT_EQ(px.b, 255 * (255 - v) / 255);
        EXPECT_EQ(px.g, 0);
        EXPECT_EQ(px.a, 255);
    }
    gfx_surfaceDestroy(&dest);
}

TEST(Rasterizer, ColourModeReplacesTheDestinationAlpha) {
    Surface* dest = surface32(16, 16, 0xFF808080);
    VertexPC tri[3] = {pc(0, 0, 0x0A112233), pc(10, 0, 0x0A112233), pc(0, 10, 0x0A112233)};
    g_rasterizer.drawTriangleColor(tri, argb(0xFFFFFFFF), &WHOLE16, dest);
    // The source alpha of 0x0A is stored as it is. Blending by it would have left the pixel close
    // to the grey fill.
    EXPECT_EQ(dest->pixel32(1, 1).col, 0x0A112233u);
    EXPECT_EQ(dest->pixel32(15, 15).col, 0xFF808080u);
    gfx_surfaceDestroy(&dest);
}

TEST(Rasterizer, ModifierScalesTheCallersVerticesButNotTheCallersQuad) {
    Surface* dest = surface32(16, 16);
    VertexPC tri[3] = {pc(0, 0, 0xFFFFFFFF), pc(10, 0, 0x64FFFFFF), pc(0, 10, 0xFFFFFFFF)};
    // The modifier is multiplied into the vertices that are passed in, so drawing the same array
    // again would apply it a second time.
    g_rasterizer.drawTriangleColor(tri, argb(0x80FFFFFF), &WHOLE16, dest);
    EXPECT_EQ(tri[0].col.dw, 0x80FFFFFFu);  // 255 * 128 / 255
    EXPECT_EQ(tri[1].col.dw, 0x32FFFFFFu);  // 100 * 128 / 255 = 50
    EXPECT_EQ(tri[2].col.a, 128);

    VertexPC quad[4] = {pc(0, 0, 0xFFFFFFFF), pc(10, 0, 0x64FFFFFF), pc(10, 10, 0xFF102030),
                        pc(0, 10, 0xFF405060)};
    // The quad call must leave its array alone, so the values from before the call are kept for
    // comparison.
    VertexPC before[4];
    std::copy(quad, quad + 4, before);
    g_rasterizer.drawQuadColor(quad, argb(0x80FFFFFF), &WHOLE16, dest);
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(quad[i].col.dw, before[i].col.dw) << i;
        EXPECT_EQ(quad[i].pos.x, before[i].pos.x) << i;
    }
    gfx_surfaceDestroy(&dest);
}

TEST(Rasterizer, TriangleOutsideTheClipDrawsNothingAndKeepsItsColours) {
    Surface* dest = surface32(16, 16);
    // The clip starts at column 8 and the triangle ends at 5, so they share no pixel.
    const SurfaceRect clip{8, 0, 15, 15};
    VertexPC tri[3] = {pc(0, 0, 0xFFFFFFFF), pc(5, 0, 0xFFFFFFFF), pc(0, 5, 0xFFFFFFFF)};
    g_rasterizer.drawTriangleColor(tri, argb(0x80808080), &clip, dest);
    EXPECT_TRUE(drawn(dest).empty());
    // A triangle rejected by the clip returns before the modifier is applied, unlike one that is
    // drawn.
    EXPECT_EQ(tri[0].col.dw, 0xFFFFFFFFu);
    gfx_surfaceDestroy(&dest);
}

TEST(Rasterizer, SpansAreCutAtTheDestinationAndTheClip) {
    // Row 0 runs from -10 to 30; the clip (held inside the destination) cuts
    // it to 0 .. 4, and a span ends at (int)(4 - 0.5): pixels 0 .. 3.
    Surface* narrow = surface32(5, 16);
    // Far larger than the Surface on each side, so only the destination's own bounds can stop the
    // spans.
    const SurfaceRect big{-100, -100, 1000, 1000};
    VertexPC wide[3] = {pc(-10, 0, 0xFFFFFFFF), pc(30, 0, 0xFFFFFFFF), pc(-10, 12, 0xFFFFFFFF)};
    g_rasterizer.drawTriangleColor(wide, argb(0xFFFFFFFF), &big, narrow);
    for (int x = 0; x < 4; x++) EXPECT_EQ(narrow->pixel32(x, 0).col, 0xFFFFFFFFu) << x;
    EXPECT_EQ(narrow->pixel32(4, 0).col, 0u);
    gfx_surfaceDestroy(&narrow);

    // A clip rectangle inside the destination keeps everything else untouched.
    Surface* dest = surface32(16, 16);
    const SurfaceRect clip{2, 1, 5, 4};
    VertexPC tri[3] = {pc(0, 0, 0xFFFFFFFF), pc(10, 0, 0xFFFFFFFF), pc(0, 10, 0xFFFFFFFF)};
    g_rasterizer.drawTriangleColor(tri, argb(0xFFFFFFFF), &clip, dest);
    for (const auto& [x, y] : drawn(dest)) {
        EXPECT_GE(x, 2);
        EXPECT_LE(x, 5);
        EXPECT_GE(y, 1);
        EXPECT_LE(y, 4);
    }
    // The loop above would also pass on an untouched Surface, so something must have been drawn.
    EXPECT_FALSE(drawn(dest).empty());
    gfx_surfaceDestroy(&dest);
}

TEST(Rasterizer, RowsOfViewsAreAddressedByTheirPitch) {
    Surface* base = surface32(24, 24, 0xFF000000);
    Surface* view = nullptr;
    // Rows of the view are 16 pixels wide but lie 24 pixels apart in the base. Stepping by width
    // would slant the triangle.
    ASSERT_EQ(0, gfx_surfaceCreateView(base, 3, 2, 16, 16, &view));
    VertexPC tri[3] = {pc(0, 0, 0xFFFFFFFF), pc(10, 0, 0xFFFFFFFF), pc(0, 10, 0xFFFFFFFF)};
    ASSERT_EQ(0, gfx_renderTriangleColor(tri, argb(0xFFFFFFFF), nullptr, view));
    // Looks at the whole base, so a pixel written outside the view would show as well.
    EXPECT_EQ(drawn(base, 0xFF000000), right_triangle_pixels(3, 2));
    gfx_surfaceDestroy(&view);
    gfx_surfaceDestroy(&base);
}

TEST(Rasterizer, SamplerWrapsJustShortOfTheNextTexel) {
    // On 4 texels: 0.25 * 65535/65536 lies just before column 1.
    Surface* tex = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(4, 1, SF_8bit, SU_Source, &tex));
    // The texels hold 10 .. 13, so a sample tells which column it came from.
    for (int x = 0; x < 4; x++) tex->pixel8(x, 0) = (uint8_t)(10 + x);
    struct Case {
        float u;
        int column;
    };
    // 0.5 would be the edge of column 2 but falls just short and gives 1, and 1.25 behaves like
    // 0.25. For -0.25 the factor moves the value toward 0, so it wraps to just above 0.75 and
    // gives column 3.
    const Case cases[] = {{0.25f, 0}, {1.25f, 0}, {0.5f, 1}, {-0.25f, 3}, {0.0f, 0}, {0.99f, 3}};
    Tex2DSampler sampler;
    for (const Case& c : cases) {
        FPInt u, v;
        // Fixed point with 16 fraction bits: 65536 stands for 1.0, so 0.25 becomes 16384.
        u.raw = (int32_t)(c.u * 65536);
        v.raw = 0;
        EXPECT_EQ(sampler.sample8bit(tex, u, v), 10 + c.column) << c.u;
    }
    gfx_surfaceDestroy(&tex);
}

TEST(Rasterizer, TexturesBlendByAlphaAndAddAlphaUpToFull) {
    Surface* tex = surface32(1, 1, 0x80C86400);  // a 128, r 200, g 100, b 0
    Surface* dest = surface32(16, 16, 0x64000064);  // a 100, b 100
    VertexPT tri[3] = {pt(0, 0, 0, 0), pt(10, 0, 0.5f, 0), pt(0, 10, 0, 0.5f)};
    g_rasterizer.drawTriangleTexture(tri, tex, nullptr, 0, &WHOLE16, dest);
    const RGBcolor once = dest->pixel32(1, 1);
    // The source counts with its alpha of 128 and the destination with the remaining 127: red 100,
    // green 50, blue 49.
    EXPECT_EQ(once.r, 200 * 128 / 255);
    EXPECT_EQ(once.g, 100 * 128 / 255);
    EXPECT_EQ(once.b, 100 * 127 / 255);
    // Alpha is added and not blended: 100 + 128.
    EXPECT_EQ(once.a, 228);
    g_rasterizer.drawTriangleTexture(tri, tex, nullptr, 0, &WHOLE16, dest);
    // 228 + 128 is 356, which is held at 255 instead of wrapping to 100.
    EXPECT_EQ(dest->pixel32(1, 1).a, 255);
    gfx_surfaceDestroy(&dest);
    gfx_surfaceDestroy(&tex);
}

TEST(Rasterizer, ColourKeySkipsIndexZeroOfEightBitTexturesOnly) {
    RGBPalette pal{};
    // Entry 0 is an opaque blue, so drawing index 0 and skipping it give different pixels.
    pal.col[0].col = 0xFF0000FF;
    Surface* tex8 = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(1, 1, SF_8bit, SU_Source, &tex8));
    tex8->pixel8(0, 0) = 0;
    Surface* tex32 = surface32(1, 1, 0xFF00FF00);
    VertexPT tri[3] = {pt(0, 0, 0, 0), pt(10, 0, 0, 0), pt(0, 10, 0, 0)};
    struct Case {
        Surface* tex;
        int key;
        uint32_t want;
    };
    // With the key on, index 0 leaves the fill showing; with it off, the palette colour appears.
    // The 32-bit texture is drawn despite the key.
    const Case cases[] = {{tex8, 1, 0xFF123456}, {tex8, 0, 0xFF0000FF}, {tex32, 1, 0xFF00FF00}};
    for (const Case& c : cases) {
        Surface* dest = surface32(16, 16, 0xFF123456);
        VertexPTC tc[3];
        // White vertices and a white modifier leave the texel unchanged, so both calls share one
        // expected colour.
        for (int i = 0; i < 3; i++) tc[i] = {tri[i].pos, tri[i].tex, argb(0xFFFFFFFF)};
        g_rasterizer.drawTriangleTexture(tri, c.tex, &pal, c.key, &WHOLE16, dest);
        EXPECT_EQ(dest->pixel32(1, 1).col, c.want) << c.key;
        // Puts the fill back, so that the second call is judged by its own pixels and not by those
        // of the first.
        gfx_surfaceFill(0xFF123456, nullptr, dest);
        g_rasterizer.drawTriangleTextureColor(tc, c.tex, &pal, c.key, argb(0xFFFFFFFF), &WHOLE16,
                                              dest);
        EXPECT_EQ(dest->pixel32(1, 1).col, c.want) << "with colour, key " << c.key;
        gfx_surfaceDestroy(&dest);
    }
    // No palette for an 8-bit texture: nothing is drawn.
    Surface* dest = surface32(16, 16, 0xFF123456);
    g_rasterizer.drawTriangleTexture(tri, tex8, nullptr, 0, &WHOLE16, dest);
    EXPECT_TRUE(drawn(dest, 0xFF123456).empty());
    gfx_surfaceDestroy(&dest);
    gfx_surfaceDestroy(&tex8);
    gfx_surfaceDestroy(&tex32);
}

TEST(Rasterizer, TextureTimesColourMultipliesEveryChannel) {
    Surface* tex = surface32(1, 1, 0xFFFFFFFF);
    Surface* dest = surface32(16, 16, 0xFF000000);
    VertexPTC tri[3];
    for (int i = 0; i < 3; i++)
        tri[i] = {{i == 1 ? 10.0f : 0.0f, i == 2 ? 10.0f : 0.0f}, {0, 0}, argb(0xFF336699)};
    g_rasterizer.drawTriangleTextureColor(tri, tex, nullptr, 0, argb(0xFFFFFFFF), &WHOLE16, dest);
    EXPECT_EQ(dest->pixel32(1, 1).col, 0xFF336699u);
    gfx_surfaceDestroy(&dest);
    gfx_surfaceDestroy(&tex);
}

TEST(Rasterizer, TexturesAreSampledThroughTheirPitch) {
    // A 2x2 view in the middle of a 4x4 texture: only its texels may show.
    Surface* base = surface32(4, 4, 0xFFFF0000);
    Surface* tex = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreateView(base, 1, 1, 2, 2, &tex));
    // Turns only the view's four texels green and leaves the red border of the base as a marker: a
    // sample taken with the wrong row step would bring red into the result.
    gfx_surfaceFill(0xFF00FF00, nullptr, tex);
    Surface* dest = surface32(16, 16, 0);
    // The coordinates stop at 0.99, inside the last texel.
    VertexPT quad[4] = {pt(0, 0, 0, 0), pt(15, 0, 0.99f, 0), pt(15, 15, 0.99f, 0.99f),
                        pt(0, 15, 0, 0.99f)};
    ASSERT_EQ(0, gfx_renderQuadTexture(quad, tex, nullptr, 0, nullptr, dest));
    for (const auto& [x, y] : drawn(dest)) EXPECT_EQ(dest->pixel32(x, y).col, 0xFF00FF00u);
    EXPECT_FALSE(drawn(dest).empty());
    gfx_surfaceDestroy(&dest);
    gfx_surfaceDestroy(&tex);
    gfx_surfaceDestroy(&base);
}

TEST(Rasterizer, RenderEntriesRefuseEightBitDestinations) {
    Surface* dest8 = nullptr;
    ASSERT_EQ(0, gfx_surfaceCreate(8, 8, SF_8bit, SU_Source, &dest8));
    Surface* tex = surface32(1, 1, 0xFFFFFFFF);
    VertexPC qc[4] = {pc(0, 0, 0), pc(4, 0, 0), pc(4, 4, 0), pc(0, 4, 0)};
    VertexPT qt[4] = {pt(0, 0, 0, 0), pt(4, 0, 0, 0), pt(4, 4, 0, 0), pt(0, 4, 0, 0)};
    VertexPTC qtc[4];
    for (int i = 0; i < 4; i++) qtc[i] = {qt[i].pos, qt[i].tex, argb(0)};
    EXPECT_EQ(-1, gfx_renderQuadColor(qc, argb(0), nullptr, dest8));
    EXPECT_EQ(-1, gfx_renderQuadTexture(qt, tex, nullptr, 0, nullptr, dest8));
    EXPECT_EQ(-1, gfx_renderQuadTextureColor(qtc, tex, nullptr, 0, argb(0), nullptr, dest8));
    // The triangle entries read three vertices, so the first three of each quad array will do.
    EXPECT_EQ(-1, gfx_renderTriangleColor(qc, argb(0), nullptr, dest8));
    EXPECT_EQ(-1, gfx_renderTriangleTexture(qt, tex, nullptr, 0, nullptr, dest8));
    EXPECT_EQ(-1, gfx_renderTriangleTextureColor(qtc, tex, nullptr, 0, argb(0), nullptr, dest8));
    // A null destination is refused with the same -1.
    EXPECT_EQ(-1, gfx_renderTriangleColor(qc, argb(0), nullptr, nullptr));
    gfx_surfaceDestroy(&dest8);
    gfx_surfaceDestroy(&tex);
}

TEST(Rasterizer, DamagedCoordinatesStayInsideTheDestination) {
    // Huge, tiny and non-finite positions draw what the rules give, never
    // outside the destination (ASan watches).
    const float odd[] = {-1e30f, 1e30f, -0.5f, 0.5f, 7.99f, 8.0f, 1e-30f, __builtin_nanf("")};
    Surface* dest = surface32(8, 8);
    Surface* tex = surface32(3, 3, 0xFFFFFFFF);
    // Tries all 64 pairs. 7.99 still lies in the last column and 8.0 is the first position past
    // it. The values also serve as texture coordinates, and dest is not cleared between rounds
    // because no pixel is compared.
    for (float a : odd)
        for (float b : odd) {
            VertexPC tri[3] = {pc(a, b, 0xFFFFFFFF), pc(b, 3, 0xFFFFFFFF), pc(4, a, 0xFFFFFFFF)};
            gfx_renderTriangleColor(tri, argb(0xFFFFFFFF), nullptr, dest);
            VertexPT t[4] = {pt(a, 0, a, b), pt(8, b, b, a), pt(a, 8, 0, 1), pt(0, a, 1, b)};
            gfx_renderQuadTexture(t, tex, nullptr, 1, nullptr, dest);
        }
    gfx_surfaceDestroy(&dest);
    gfx_surfaceDestroy(&tex);
}

TEST(Rasterizer, MatrixHelpers) {
    float3x3 m;
    matrixLocalTransform(&m, 0.0f, {2, 3}, {5, 7});
    const float3 in[2] = {{1, 1, 1}, {2, 0, 0}};
    float3 out[3];
    vec3Transform(out, 3, in, 2, m);
    // Scaling comes before moving: 1 * 2 + 5 is 7 and 1 * 3 + 7 is 10.
    EXPECT_FLOAT_EQ(out[0].x, 7);
    EXPECT_FLOAT_EQ(out[0].y, 10);
    EXPECT_FLOAT_EQ(out[0].w, 1);
    // This input has a third component of 0, so the move by 5 does not apply and only the scaling
    // 2 * 2 is left.
    EXPECT_FLOAT_EQ(out[1].x, 4);
    EXPECT_FLOAT_EQ(out[2].x, 0);  // zeroed, no input

    float3x3 client, both;
    matrixOldClientTransform(&client, 640, 400);
    // The client matrix for 640 by 400 doubles both axes. It acts after m, so m's move is doubled
    // as well, from (5, 7) to (10, 14); the other order would leave it at (5, 7).
    matrixMultiply(&both, m, client);
    EXPECT_FLOAT_EQ(both._11, 4);
    EXPECT_FLOAT_EQ(both._22, 6);
    EXPECT_FLOAT_EQ(both._31, 10);
    EXPECT_FLOAT_EQ(both._32, 14);

    float3 corners[4];
    // The corners are placed around the centre of the rectangle, not at its position: 10 .. 30 is
    // 20 wide and gives -10 and 10, and 20 .. 60 is 40 high and gives -20 and 20.
    vec3GenerateCorners(corners, 4, {10, 20, 30, 60});
    EXPECT_FLOAT_EQ(corners[0].x, -10);
    EXPECT_FLOAT_EQ(corners[0].y, -20);
    EXPECT_FLOAT_EQ(corners[2].x, 10);
    EXPECT_FLOAT_EQ(corners[2].y, 20);
    EXPECT_FLOAT_EQ(corners[3].w, 1);
}
