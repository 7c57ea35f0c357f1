/*
 * Draws a new Surface by walking the destination's pixels and working out which source position
 * each one shows. rotozoomSurface computes the size, creates and clears the result, then passes it
 * to a _transformSurface step when there is an angle or to a _zoomSurface step when there is none.
 * Both paths handle 32-bit and one-byte pixels, but only 32-bit ones are blended, through
 * mix_pixel, which has an SSE2 and a plain form. rotateSurface90Degrees stands apart: it moves
 * whole pixels and needs no fixed-point positions.
 */
#include "graphics/rotozoom.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/errors.h"

namespace {

constexpr double NO_ROTATION = 0.001;
constexpr double MIN_ZOOM = 0.001;

// A double to int toward zero that cannot overflow: sizes this large cannot
// be allocated anyway, so saturating only keeps the arithmetic defined.
int to_int(double d) {
    // NaN fails every ordered comparison, so the negated test brings it here, where d != d tells
    // it from a very negative value. Casting either to int would be undefined.
    if (!(d > INT_MIN)) return d != d ? 0 : INT_MIN;
    if (d >= INT_MAX) return INT_MAX;
    return (int)d;
}

#if defined(__SSE2__)

// The four bytes of a colour, one per 32-bit lane.
inline __m128i lanes_of(RGBcolor c) {
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128((int)c.col), zero), zero);
}

// a + ((b - a) * f >> 16) in each lane, kept to 8 bits, exactly as the
// integer formula: f (0..65535) comes as f - 32768 in the low 16 bits of
// each lane, and d * f = d * (f - 32768) + d * 32768, whose first product
// madd forms from d's low 16 bits (d is -255..255, so its high half is only
// its sign, multiplied by 0).
inline __m128i lerp_lanes(__m128i a, __m128i b, __m128i f_less_half) {
    // With a = 10, b = 20 and f = 32768, f_less_half is 0 and p is 10 << 15 = 327680; shifted
    // right by 16 that is 5, so the lane becomes 15.
    const __m128i d = _mm_sub_epi32(b, a);
    const __m128i p = _mm_add_epi32(_mm_madd_epi16(d, f_less_half), _mm_slli_epi32(d, 15));
    return _mm_and_si128(_mm_add_epi32(a, _mm_srai_epi32(p, 16)), _mm_set1_epi32(0xff));
}

inline RGBcolor mix_pixel(RGBcolor c00, RGBcolor c01, RGBcolor c10, RGBcolor c11, int ex,
                          int ey) {
    // Subtracting 32768 brings 0..65535 into the signed 16-bit range madd works on. The mask
    // clears each lane's upper half, which madd would otherwise multiply by the sign half of d and
    // add in.
    const __m128i fx = _mm_set1_epi32((ex - 32768) & 0xffff);
    const __m128i fy = _mm_set1_epi32((ey - 32768) & 0xffff);
    const __m128i t1 = lerp_lanes(lanes_of(c00), lanes_of(c01), fx);
    const __m128i t2 = lerp_lanes(lanes_of(c10), lanes_of(c11), fx);
    const __m128i v = lerp_lanes(t1, t2, fy);
    const __m128i packed = _mm_packus_epi16(_mm_packs_epi32(v, v), _mm_setzero_si128());
    RGBcolor out;
    out.col = (uint32_t)_mm_cvtsi128_si32(packed);
    return out;
}

#else

// Bilinear mix of one byte of four neighbours; ex, ey are 16-bit fractions.
inline uint8_t mix_byte(int c00, int c01, int c10, int c11, int ex, int ey) {
    // The shift rounds down for negative products too: from 255 to 0 with ex = 1, -255 >> 16 is -1
    // and the result 254. Going up from 0 to 255, even ex = 65535 gives only 254.
    const int t1 = (c00 + (((c01 - c00) * ex) >> 16)) & 0xff;
    const int t2 = (c10 + (((c11 - c10) * ex) >> 16)) & 0xff;
    return (uint8_t)(t1 + (((t2 - t1) * ey) >> 16));
}

inline RGBcolor mix_pixel(RGBcolor c00, RGBcolor c01, RGBcolor c10, RGBcolor c11, int ex,
                          int ey) {
    RGBcolor out;
    out.b = mix_byte(c00.b, c01.b, c10.b, c11.b, ex, ey);
    out.g = mix_byte(c00.g, c01.g, c10.g, c11.g, ex, ey);
    out.r = mix_byte(c00.r, c01.r, c10.r, c11.r, ex, ey);
    out.a = mix_byte(c00.a, c01.a, c10.a, c11.a, ex, ey);
    return out;
}

#endif

size_t pixel_bytes(const Surface* s) { return s->format == SF_32bit ? 4 : 1; }

// Clears dst's rows (height of them, pitch pixels wide).
void clear_rows(Surface* dst, int32_t rows) {
    if (dst->pRawData && rows > 0)
        std::memset(dst->pRawData, 0, (size_t)rows * (size_t)dst->pitch * pixel_bytes(dst));
}

// A table that may fail to allocate: the zooms then answer -1.
template <typename T>
std::unique_ptr<T[]> try_table(size_t n) {
    return std::unique_ptr<T[]>(new (std::nothrow) T[n]);
}

}  // namespace

void _normaliseZoom(double& zoomx, double& zoomy) {
    zoomx = std::max(std::fabs(zoomx), MIN_ZOOM);
    zoomy = std::max(std::fabs(zoomy), MIN_ZOOM);
}

void _rotozoomSurfaceSizeTrig(int width, int height, double angle, double zoomx, double zoomy,
                              int* dstwidth, int* dstheight, double* canglezoom,
                              double* sanglezoom) {
    _normaliseZoom(zoomx, zoomy);
    if (std::fabs(angle) <= NO_ROTATION) {
        *dstwidth = std::max(1, to_int(std::floor(zoomx * width + 0.5)));
        *dstheight = std::max(1, to_int(std::floor(zoomy * height + 0.5)));
        return;
    }
    const double rad = angle * 0.017453292519943295;
    *sanglezoom = std::sin(rad) * zoomx;
    *canglezoom = std::cos(rad) * zoomy;
    const double x = width / 2, y = height / 2;
    const double cx = *canglezoom * x, cy = *canglezoom * y;
    const double sx = *sanglezoom * x, sy = *sanglezoom * y;
    // The turned corners lie at plus or minus these sums, so the largest magnitude is half the
    // bounding box. A 100 x 50 source at 30 degrees and zoom 1 has halves of about 55.8 and 46.7,
    // rounded up to 56 and 47, giving 112 x 94.
    const double halfw = std::max({std::fabs(cx + sy), std::fabs(cx - sy), std::fabs(-cx + sy),
                                   std::fabs(-cx - sy)});
    const double halfh = std::max({std::fabs(sx + cy), std::fabs(sx - cy), std::fabs(-sx + cy),
                                   std::fabs(-sx - cy)});
    // Halves beyond a quarter of the integer range could not be doubled.
    *dstwidth = 2 * std::clamp(to_int(std::ceil(halfw)), 1, INT_MAX / 4);
    *dstheight = 2 * std::clamp(to_int(std::ceil(halfh)), 1, INT_MAX / 4);
}

void rotozoomSurfaceSize(int width, int height, double angle, double zoomx, double zoomy,
                         int* dstwidth, int* dstheight) {
    double c, s;
    _rotozoomSurfaceSizeTrig(width, height, angle, zoomx, zoomy, dstwidth, dstheight, &c, &s);
}

Surface* rotozoomSurface(Surface* src, double angle, double zoomx, double zoomy, int smooth) {
    if (!src) return nullptr;
    int dw = 0, dh = 0;
    double canglezoom = 0, sanglezoom = 0;
    _rotozoomSurfaceSizeTrig(src->width, src->height, angle, zoomx, zoomy, &dw, &dh, &canglezoom,
                             &sanglezoom);
    Surface* dst = nullptr;
    // Without rotation dh can be as large as INT_MAX, where dh + 2 would overflow, so that is
    // tested before the sum is formed.
    if (dh > INT_MAX - 2 || gfx_surfaceCreate(dw, dh + 2, src->format, SU_Staging, &dst) != 0 ||
        !dst)
        return nullptr;
    // Cleared first, so that a zoom whose tables could not be allocated
    // leaves a blank picture rather than whatever the memory held.
    clear_rows(dst, dh + 2);
    // Lowered only after the spare rows have been cleared; the drawing steps take their bounds
    // from dst->height and so stay out of those rows.
    dst->height = dh;

    // Read from the original factors, because _normaliseZoom discards the sign: a zoomx of -2
    // gives flipx = 1 and zx = 2.
    const int flipx = zoomx < 0, flipy = zoomy < 0;
    double zx = zoomx, zy = zoomy;
    _normaliseZoom(zx, zy);
    const bool is32 = src->format == SF_32bit;
    if (std::fabs(angle) > NO_ROTATION) {
        // _normaliseZoom has ruled out a zero divisor. With both factors 2 and an angle of 90
        // degrees, zoominv is 16384 and isin is 32768: half a source pixel per destination pixel,
        // which doubles the picture.
        const double zoominv = 65536.0 / (zx * zx);
        const int isin = to_int(zoominv * sanglezoom);
        const int icos = to_int(zoominv * canglezoom);
        if (is32)
            _transformSurfaceRGBA(src, dst, dw / 2, dh / 2, isin, icos, flipx, flipy, smooth);
        else
            _transformSurfaceY(src, dst, dw / 2, dh / 2, isin, icos, flipx, flipy);
    } else if (is32) {
        _zoomSurfaceRGBA(src, dst, flipx, flipy, smooth);
    } else {
        _zoomSurfaceY(src, dst, flipx, flipy);
    }
    return dst;
}

// ---- Rotation ---------------------------------------------------------------------------------

namespace {

// The source position of the destination's first pixel in each row, and the
// step per pixel, as the rotation walks them.
struct RotationWalk {
    // The products outgrow int: an isin of 65536, one whole pixel, times a dy of 32768 is already
    // 2^31.
    int64_t ax, ay, xd, yd;
    int64_t isin, icos, cy;
    RotationWalk(const Surface* src, const Surface* dst, int cx, int cy_, int isin_, int icos_)
        : isin(isin_), icos(icos_), cy(cy_) {
        // Half the size difference in 16.16 makes the two centres coincide. At x = cx, y = cy the
        // icos and isin terms cancel and X is cx * 65536 + xd; with cx = dst->width / 2 and an
        // even width that is src->width * 32768, the middle of the source.
        xd = ((int64_t)src->width - dst->width) * 32768;
        yd = ((int64_t)src->height - dst->height) * 32768;
        ax = (int64_t)cx * 65536 - icos * cx;
        ay = (int64_t)cy * 65536 - isin * cx;
    }
    void row_start(int y, int64_t& X, int64_t& Y) const {
        const int64_t dy = cy - y;
        X = ax + isin * dy + xd;
        Y = ay - icos * dy + yd;
    }
};

// The rotation over either pixel type; smoothing only for 32 bits.
template <typename Pixel>
void transform(Surface* src, Surface* dst, int cx, int cy, int isin, int icos, int flipx,
               int flipy, int smooth) {
    if (!src || !dst || !src->pRawData || !dst->pRawData) return;
    clear_rows(dst, dst->height);
    const RotationWalk walk(src, dst, cx, cy, isin, icos);
    const int sw = src->width, sh = src->height;
    const Pixel* sp = (const Pixel*)src->pRawData;
    const intptr_t spitch = src->pitch;
    for (int y = 0; y < dst->height; y++) {
        int64_t X, Y;
        walk.row_start(y, X, Y);
        Pixel* out = (Pixel*)dst->pRawData + (intptr_t)y * dst->pitch;
        // X and Y step in the loop header so that a continue still moves them on; otherwise one
        // skipped pixel would shift the rest of the row.
        for (int x = 0; x < dst->width; x++, X += walk.icos, Y += walk.isin) {
            // The shift rounds toward minus infinity, so a position just left of the source, such
            // as X = -1, gives px = -1 and fails the bounds test instead of showing column 0.
            int64_t px = X >> 16, py = Y >> 16;
            if (flipx) px = sw - 1 - px;
            if (flipy) py = sh - 1 - py;
            // Decided at compile time, because the one-byte instance could not assign an RGBcolor
            // to its pixels.
            if constexpr (std::is_same_v<Pixel, RGBcolor>) {
                if (smooth) {
                    // The last column and row never start a sample.
                    if (px < 0 || px >= sw - 1 || py < 0 || py >= sh - 1) continue;
                    const RGBcolor* p = sp + py * spitch + px;
                    RGBcolor c00 = p[0], c01 = p[1], c10 = p[spitch], c11 = p[spitch + 1];
                    // px now runs against X, while the fraction used below still comes from the
                    // unmirrored X. Swapping the pairs makes a growing fraction lean toward the
                    // lower column, the way px moves.
                    if (flipx) {
                        std::swap(c00, c01);
                        std::swap(c10, c11);
                    }
                    if (flipy) {
                        std::swap(c00, c10);
                        std::swap(c01, c11);
                    }
                    out[x] = mix_pixel(c00, c01, c10, c11, (int)(X & 0xffff), (int)(Y & 0xffff));
                    continue;
                }
            }
            if (px >= 0 && px < sw && py >= 0 && py < sh) out[x] = sp[py * spitch + px];
        }
    }
}

}  // namespace

void _transformSurfaceRGBA(Surface* src, Surface* dst, int cx, int cy, int isin, int icos,
                           int flipx, int flipy, int smooth) {
    transform<RGBcolor>(src, dst, cx, cy, isin, icos, flipx, flipy, smooth);
}

void _transformSurfaceY(Surface* src, Surface* dst, int cx, int cy, int isin, int icos, int flipx,
                        int flipy) {
    transform<uint8_t>(src, dst, cx, cy, isin, icos, flipx, flipy, 0);
}

// ---- Zoom without rotation -------------------------------------------------------------------

namespace {

// Positions of each destination column (or row) in the source, 16.16: the
// first at 0, then stepping by step but never past the source's last pixel.
std::unique_ptr<int64_t[]> position_table(int dlen, int slen, int64_t step) {
    auto table = try_table<int64_t>((size_t)dlen + 1);
    if (!table) return table;
    // The largest position that still shifts down to slen - 1. For slen = 2, dlen = 4 and a step
    // of 32768 the entries are 0, 32768, 65536, 98304 and then 131071 instead of 131072, so the
    // columns drawn are 0, 0, 1, 1.
    const int64_t limit = (int64_t)slen * 65536 - 1;
    table[0] = 0;
    for (int k = 0; k < dlen; k++) table[k + 1] = std::min(table[k] + step, limit);
    return table;
}

// Smoothing ties the first and last destination pixels to the first and last source pixels, hence
// the lengths less one: 2 pixels onto 4 step by 65536 / 3 = 21845. A single destination pixel
// would divide by zero there, so it stays at position 0.
int64_t zoom_step(int slen, int dlen, bool smooth) {
    if (smooth) return dlen > 1 ? (int64_t)((slen - 1) * 65536.0 / (dlen - 1)) : 0;
    return (int64_t)(slen * 65536.0 / dlen);
}

}  // namespace

int _zoomSurfaceRGBA(Surface* src, Surface* dst, int flipx, int flipy, int smooth) {
    if (!src || !dst || !src->pRawData || !dst->pRawData) return -1;
    const int sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1) return 0;
    auto posx = position_table(dw, sw, zoom_step(sw, dw, smooth));
    auto posy = position_table(dh, sh, zoom_step(sh, dh, smooth));
    if (!posx || !posy) return -1;

    const intptr_t spitch = src->pitch;
    // Along the direction of travel: the next column and row of the source.
    const intptr_t dx = flipx ? -1 : 1, dy = flipy ? -spitch : spitch;
    for (int y = 0; y < dh; y++) {
        const int64_t row = posy[y] >> 16;
        const RGBcolor* srow = src->pColorData + (flipy ? sh - 1 - row : row) * spitch;
        // row counts along the direction of travel, before mirroring, so comparing it with sh - 1
        // finds the last row either way. An offset of 0 then blends that row with itself instead
        // of reading outside the source; across does the same for columns.
        const intptr_t down = row < sh - 1 ? dy : 0;
        const int ey = (int)(posy[y] & 0xffff);
        RGBcolor* out = dst->pColorData + (intptr_t)y * dst->pitch;
        for (int x = 0; x < dw; x++) {
            const int64_t col = posx[x] >> 16;
            const RGBcolor* p = srow + (flipx ? sw - 1 - col : col);
            if (!smooth) {
                out[x] = *p;
                continue;
            }
            const intptr_t across = col < sw - 1 ? dx : 0;
            out[x] = mix_pixel(p[0], p[across], p[down], p[down + across],
                               (int)(posx[x] & 0xffff), ey);
        }
    }
    return 0;
}

int _zoomSurfaceY(Surface* src, Surface* dst, int flipx, int flipy) {
    if (!src || !dst || !src->pRawData || !dst->pRawData) return -1;
    const int sw = src->width, sh = src->height, dw = dst->width, dh = dst->height;
    if (sw < 1 || sh < 1 || dw < 1 || dh < 1) return 0;
    auto cols = try_table<int32_t>((size_t)dw);
    auto rows = try_table<int32_t>((size_t)dh);
    if (!cols || !rows) return -1;
    // floor(k * slen / dlen) by error terms: no division per pixel.
    auto fill = [](int32_t* table, int dlen, int slen, bool flip) {
        // With slen = 3 and dlen = 2 the entries are 0 and 1: after the first, err is 3, which
        // leaves 1 and moves at to 1. at reaches slen only after the last entry is stored, so each
        // index stays inside the source.
        int64_t err = 0;
        int32_t at = 0;
        for (int k = 0; k < dlen; k++) {
            table[k] = flip ? slen - 1 - at : at;
            err += slen;
            while (err >= dlen) {
                err -= dlen;
                at++;
            }
        }
    };
    fill(cols.get(), dw, sw, flipx);
    fill(rows.get(), dh, sh, flipy);
    for (int y = 0; y < dh; y++) {
        const uint8_t* srow = src->pPaletteData + (intptr_t)rows[y] * src->pitch;
        uint8_t* out = dst->pPaletteData + (intptr_t)y * dst->pitch;
        for (int x = 0; x < dw; x++) out[x] = srow[cols[x]];
    }
    return 0;
}

// ---- Quarter turns ------------------------------------------------------------------------------

Surface* rotateSurface90Degrees(Surface* src, int numClockwiseTurns) {
    if (!src) {
        _throw_error(errShowBug, nullptr, 0, "%s", "rotateSurface90Degrees: NULL source surface");
        return nullptr;
    }
    // The remainder of a negative count is negative or zero, so 4 is added before the second
    // remainder: -1 becomes 3, and 5 becomes 1.
    const int n = ((numClockwiseTurns % 4) + 4) % 4;
    const int sw = src->width, sh = src->height;
    const int dw = n % 2 ? sh : sw, dh = n % 2 ? sw : sh;
    Surface* dst = nullptr;
    if (gfx_surfaceCreate(dw, dh, src->format, SU_Staging, &dst) != 0 || !dst) return nullptr;
    const size_t px = pixel_bytes(src);
    const uint8_t* from = (const uint8_t*)src->pRawData;
    uint8_t* to = (uint8_t*)dst->pRawData;
    if (n == 0) {
        if (src->pitch == dst->pitch) {
            // Equal pitches allow one copy of the whole block, padding included; otherwise each
            // row is copied alone, only sw pixels wide.
            std::memcpy(to, from, (size_t)sh * (size_t)src->pitch * px);
        } else {
            for (int row = 0; row < sh; row++)
                std::memcpy(to + (size_t)row * dst->pitch * px, from + (size_t)row * src->pitch * px,
                            (size_t)sw * px);
        }
        return dst;
    }
    for (int row = 0; row < sh; row++) {
        for (int col = 0; col < sw; col++) {
            int x, y;
            // Following the source's top-left pixel: one turn puts it at the top right (dw - 1,
            // 0), two at the bottom right (dw - 1, dh - 1), three at the bottom left (0, dh - 1).
            if (n == 1) {
                x = dw - 1 - row;
                y = col;
            } else if (n == 2) {
                x = dw - 1 - col;
                y = dh - 1 - row;
            } else {
                x = row;
                y = dh - 1 - col;
            }
            std::memcpy(to + ((size_t)y * dst->pitch + x) * px,
                        from + ((size_t)row * src->pitch + col) * px, px);
        }
    }
    return dst;
}
