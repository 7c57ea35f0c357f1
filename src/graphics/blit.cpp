#include "graphics/blit.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#include "foundation/errors.h"
#include "graphics/frame.h"
#include "graphics/palette16.h"

namespace {

// Reports each 32-bit Frame; true when either was.
bool refuse_32bit(const Frame* spr, const Frame* destspr) {
    bool bad = false;
    for (const Frame* f : {spr, destspr}) {
        if (f->surf && f->surf->format == SF_32bit) {
            _throw_error(errShowBug, nullptr, 0, "blitqel[scaled]: 32bit sprite!");
            bad = true;
        }
    }
    return bad;
}

uint8_t* pixel_memory(const Frame* f) {
    return f->surf ? f->surf->pPaletteData : f->image;
}
uint8_t* opacity_memory(const Frame* f) {
    return f->mask ? f->mask : pixel_memory(f);
}

}  // namespace

void blitqel(Frame* spr, Frame* destspr, Palette16* pal, int32_t startoffset, int32_t startx,
             int32_t starty, int32_t endx, int32_t endy, int trans, int write_mask) {
    if (refuse_32bit(spr, destspr)) return;
    const int len = endx - startx + 1;
    if (len < 1 || endy < starty) return;
    const intptr_t spitch = spr->pitch, dpitch = destspr->pitch;
    const uint8_t* srcp = pixel_memory(spr) + startoffset;
    const uint8_t* maskp = opacity_memory(spr) + startoffset;
    uint8_t* destp = pixel_memory(destspr) + starty * dpitch + startx;
    const int rows = endy - starty + 1;

    // One loop per mode so that nothing but the pixel test runs per pixel.
    if (trans && pal) {
        const uint8_t* col = pal->col;
        for (int row = 0; row < rows; row++) {
            for (int i = 0; i < len; i++)
                if (maskp[i]) destp[i] = col[srcp[i]];
            srcp += spitch;
            maskp += spitch;
            destp += dpitch;
        }
    } else if (trans) {
        for (int row = 0; row < rows; row++) {
            for (int i = 0; i < len; i++)
                if (maskp[i]) destp[i] = srcp[i];
            srcp += spitch;
            maskp += spitch;
            destp += dpitch;
        }
    } else if (pal) {
        const uint8_t* col = pal->col;
        for (int row = 0; row < rows; row++) {
            for (int i = 0; i < len; i++) destp[i] = col[srcp[i]];
            srcp += spitch;
            destp += dpitch;
        }
    } else {
        for (int row = 0; row < rows; row++) {
            memcpy(destp, srcp, len);
            srcp += spitch;
            destp += dpitch;
        }
    }

    if (write_mask && destspr->mask) {
        const uint8_t* m = opacity_memory(spr) + startoffset;
        uint8_t* dm = destspr->mask + starty * dpitch + startx;
        for (int row = 0; row < rows; row++) {
            memcpy(dm, m, len);
            m += spitch;
            dm += dpitch;
        }
    }
}

void blitqelscaled(Frame* spr, Frame* destspr, Palette16* pal, int32_t x, int32_t y, int32_t startx,
                   int32_t starty, int32_t endx, int32_t endy, int trans, int write_mask,
                   int32_t scale) {
    if (refuse_32bit(spr, destspr)) return;
    if (endx < startx || endy < starty || scale < 1) return;
    const uint8_t* src = pixel_memory(spr);
    const uint8_t* opac = opacity_memory(spr);
    uint8_t* dest = pixel_memory(destspr);
    uint8_t* dmask = write_mask ? destspr->mask : nullptr;
    const intptr_t spitch = spr->pitch, dpitch = destspr->pitch;
    const int len = endx - startx + 1;
    for (int32_t ty = starty; ty <= endy; ty++) {
        const intptr_t rowbase = (intptr_t)(((int64_t)ty - y) / scale) * spitch;
        uint8_t* d = dest + ty * dpitch + startx;
        // The source column advances every scale pixels; start part-way into
        // the first block when the rectangle was clipped on the left.
        const int64_t skip = (int64_t)startx - x;
        int32_t sx = (int32_t)(skip / scale);
        int32_t run = (int32_t)(scale - skip % scale);
        const uint8_t* s = src + rowbase;
        const uint8_t* m = opac + rowbase;
        for (int i = 0; i < len;) {
            int n = run < len - i ? run : len - i;
            uint8_t v = pal ? pal->col[s[sx]] : s[sx];
            if (!trans || m[sx]) memset(d + i, v, n);
            i += n;
            sx++;
            run = scale;
        }
        if (dmask) {
            uint8_t* dm = dmask + ty * dpitch + startx;
            sx = (int32_t)(skip / scale);
            run = (int32_t)(scale - skip % scale);
            for (int i = 0; i < len;) {
                int n = run < len - i ? run : len - i;
                memset(dm + i, m[sx], n);
                i += n;
                sx++;
                run = scale;
            }
        }
    }
}

// ---- Enlargers ------------------------------------------------------------------

namespace {

// Replicate each pixel of source rows j0 .. j1 - 1 zoom times along the row
// and copy each enlarged row zoom - 1 times below itself. Z > 0 fixes the
// zoom at compile time, which lets the compiler widen the loops.
template <int Z, typename S, typename D, typename Conv>
void plain_rows_z(const S* src, D* dest, int w, int j0, int j1, int pitch, int zoom, Conv conv) {
    const int z = Z > 0 ? Z : zoom;
    const int wide = w * z;
    for (int j = j0; j < j1; j++) {
        D* row = dest + (intptr_t)j * z * pitch;
        const S* s = src + (intptr_t)j * w;
        D* d = row;
        for (int i = 0; i < w; i++) {
            D v = conv(s[i]);
            for (int k = 0; k < z; k++) d[k] = v;
            d += z;
        }
        for (int k = 1; k < z; k++) memcpy(row + (intptr_t)k * pitch, row, wide * sizeof(D));
    }
}

template <typename S, typename D, typename Conv>
void plain_rows(const S* src, D* dest, int w, int j0, int j1, int pitch, int zoom, Conv conv) {
    using Fn = void (*)(const S*, D*, int, int, int, int, int, Conv);
    static constexpr Fn by_zoom[] = {plain_rows_z<0, S, D, Conv>, plain_rows_z<1, S, D, Conv>,
                                     plain_rows_z<2, S, D, Conv>, plain_rows_z<3, S, D, Conv>,
                                     plain_rows_z<4, S, D, Conv>};
    by_zoom[zoom >= 1 && zoom <= 4 ? zoom : 0](src, dest, w, j0, j1, pitch, zoom, conv);
}

// Above zoom 4 the 8-bit enlargement writes whole words of four copies of a
// pixel and lets the next pixel overwrite the overhang; the last three pixels
// of a row get exact fills so that nothing lands past the row's end.
void plain_rows_8(const uint8_t* src, uint8_t* dest, int w, int j0, int j1, int pitch, int zoom) {
    if (zoom <= 4) {
        plain_rows(src, dest, w, j0, j1, pitch, zoom, [](uint8_t v) { return v; });
        return;
    }
    const int wide = w * zoom;
    const int words = (zoom + 3) / 4;
    const int wordpart = w > 3 ? w - 3 : 0;
    for (int j = j0; j < j1; j++) {
        uint8_t* row = dest + (intptr_t)j * zoom * pitch;
        const uint8_t* s = src + (intptr_t)j * w;
        uint8_t* d = row;
        for (int i = 0; i < wordpart; i++) {
            uint32_t v = s[i] * 0x01010101u;
            for (int k = 0; k < words; k++) memcpy(d + 4 * k, &v, 4);
            d += zoom;
        }
        for (int i = wordpart; i < w; i++) {
            memset(d, s[i], zoom);
            d += zoom;
        }
        for (int k = 1; k < zoom; k++) memcpy(row + (intptr_t)k * pitch, row, wide);
    }
}

// Rows above and below are read, never the row itself, so the row can be
// written in any order; written without branches so that it vectorises.
// 32-bit pixels compare as whole words.
template <typename W>
void smooth_words(const W* __restrict a, const W* __restrict b, W* __restrict p, int wide) {
    for (int x = 1; x < wide - 1; x++) {
        const W up_right = a[x + 1], up_left = a[x - 1];
        const W other = up_left == b[x + 1] ? up_left : p[x];
        p[x] = up_right == b[x - 1] ? up_right : other;
    }
}

template <typename P>
void smooth_row(P* buf, int pitch, int wide, int y) {
    using W = std::conditional_t<sizeof(P) == 4, uint32_t, uint8_t>;
    W* words = reinterpret_cast<W*>(buf);
    smooth_words<W>(words + (intptr_t)(y - 1) * pitch, words + (intptr_t)(y + 1) * pitch,
                    words + (intptr_t)y * pitch, wide);
}

// Enlarges source row by source row (rows(j0, j1) does the plain part) and
// smooths each treated row as soon as the row below it exists, in increasing
// order, so the result is that of one pass over the finished picture while
// the rows involved are still in the cache. Which rows are treated depends
// on the destination depth.
template <typename P, typename Rows>
void enlarge(P* dest, int w, int h, int pitch, int zoom, int smooth, bool dest8, Rows rows) {
    const int wide = w * zoom, H = h * zoom;
    if (zoom <= 1 || smooth != 1 || wide <= 2 || H <= 2) {
        rows(0, h);
        return;
    }
    auto treated = [&](int y) {
        if (dest8 && zoom != 3) return y % zoom == zoom - 1;
        if (!dest8 && zoom == 2) return (y & 1) == 1;
        return true;
    };
    int next = 1;
    for (int j = 0; j < h; j++) {
        rows(j, j + 1);
        const int ready = std::min((j + 1) * zoom - 2, H - 2);
        for (; next <= ready; next++)
            if (treated(next)) smooth_row(dest, pitch, wide, next);
    }
}

RGBcolor identity32(RGBcolor c) {
    return c;
}

void enlarge_8_to_8(const uint8_t* src, uint8_t* dest, int w, int h, int pitch, int zoom,
                    int smooth) {
    if (zoom == 1) {
        for (int j = 0; j < h; j++) memcpy(dest + (intptr_t)j * pitch, src + (intptr_t)j * w, w);
        return;
    }
    enlarge(dest, w, h, pitch, zoom, smooth, true,
            [=](int j0, int j1) { plain_rows_8(src, dest, w, j0, j1, pitch, zoom); });
}

void enlarge_8_to_32(const uint8_t* src, RGBcolor* dest, int w, int h, int pitch, int zoom,
                     int smooth, const RGBcolor* pal) {
    enlarge(dest, w, h, pitch, zoom, smooth, false, [=](int j0, int j1) {
        plain_rows(src, dest, w, j0, j1, pitch, zoom, [pal](uint8_t v) { return pal[v]; });
    });
}

void enlarge_32_to_32(const RGBcolor* src, RGBcolor* dest, int w, int h, int pitch, int zoom,
                      int smooth) {
    enlarge(dest, w, h, pitch, zoom, smooth, false,
            [=](int j0, int j1) { plain_rows(src, dest, w, j0, j1, pitch, zoom, identity32); });
}

// One stage at the source depth: packed in, packed or pitched out.
void stage(int srcbitdepth, const void* in, void* out, int w, int h, int pitch, int zoom,
           int smooth) {
    if (srcbitdepth == 8)
        enlarge_8_to_8((const uint8_t*)in, (uint8_t*)out, w, h, pitch, zoom, smooth);
    else
        enlarge_32_to_32((const RGBcolor*)in, (RGBcolor*)out, w, h, pitch, zoom, smooth);
}

void final_stage(int srcbitdepth, int destbitdepth, const void* in, void* out, int w, int h,
                 int pitch, int zoom, int smooth, const RGBcolor* pal) {
    if (srcbitdepth == 8 && destbitdepth == 32)
        enlarge_8_to_32((const uint8_t*)in, (RGBcolor*)out, w, h, pitch, zoom, smooth, pal);
    else
        stage(srcbitdepth, in, out, w, h, pitch, zoom, smooth);
}

struct MultiStage {
    int zoom;
    bool scratch;  // a first x2 into the destination buffer as scratch
    int first;     // the stage into the intermediate
    int a;         // intermediate side factor
    int last;      // the final stage's zoom
    int last_smooth;
};

const MultiStage kStages[] = {
    {4, false, 2, 2, 2, 1}, {6, false, 3, 3, 2, 1}, {9, false, 3, 3, 3, 1},
    {8, true, 2, 4, 2, 1},  {12, true, 3, 6, 2, 1}, {16, true, 2, 4, 4, 0},
};

int multistage(int srcbitdepth, int destbitdepth, const void* src, void* dest, int w, int h,
               int pitch, int zoom, const RGBcolor* pal) {
    const MultiStage* st = nullptr;
    for (const MultiStage& s : kStages)
        if (s.zoom == zoom) st = &s;
    if (!st) return 0;
    const size_t bytes = (size_t)w * h * st->a * st->a * (srcbitdepth / 8);
    // Presents run every tick: the intermediate picture is kept between calls and only grows.
    struct Scratch {
        void* p = nullptr;
        size_t size = 0;
        ~Scratch() { free(p); }
    };
    thread_local Scratch scratch;
    if (scratch.size < bytes || !scratch.p) {
        void* grown = realloc(scratch.p, bytes ? bytes : 1);
        if (!grown) {
            _throw_error(errFatalError, nullptr, 0, "multismoothblit: malloc failed");
            return 0;
        }
        scratch.p = grown;
        scratch.size = bytes;
    }
    void* mid = scratch.p;
    const void* in = src;
    int inw = w, inh = h;
    if (st->scratch) {
        stage(srcbitdepth, src, dest, w, h, 2 * w, 2, 1);
        in = dest;
        inw = 2 * w;
        inh = 2 * h;
    }
    stage(srcbitdepth, in, mid, inw, inh, inw * st->first, st->first, 1);
    final_stage(srcbitdepth, destbitdepth, mid, dest, w * st->a, h * st->a, pitch, st->last,
                st->last_smooth, pal);
    return 1;
}

}  // namespace

int multismoothblit(int srcbitdepth, int destbitdepth, const void* srcbuffer, void* destbuffer,
                    int w, int h, int pitch, int zoom, int* smooth, const RGBcolor* pal) {
    if (zoom < 4 || !smooth || *smooth == 0) return 0;
    if (srcbitdepth != 8 && srcbitdepth != 32) return 0;
    if (destbitdepth != 8 && destbitdepth != 32) return 0;
    if (srcbitdepth == 32 && destbitdepth != 32) return 0;
    return multistage(srcbitdepth, destbitdepth, srcbuffer, destbuffer, w, h, pitch, zoom, pal);
}

void smoothzoomblit_8_to_8bit(const uint8_t* srcbuffer, uint8_t* destbuffer, int w, int h,
                              int pitch, int zoom, int smooth, const RGBcolor*) {
    if (zoom > 3 && smooth != 0 &&
        multistage(8, 8, srcbuffer, destbuffer, w, h, pitch, zoom, nullptr))
        return;
    enlarge_8_to_8(srcbuffer, destbuffer, w, h, pitch, zoom, smooth);
}

void smoothzoomblit_8_to_32bit(const uint8_t* srcbuffer, RGBcolor* destbuffer, int w, int h,
                               int pitch, int zoom, int smooth, const RGBcolor* pal) {
    if (zoom > 3 && smooth != 0 && multistage(8, 32, srcbuffer, destbuffer, w, h, pitch, zoom, pal))
        return;
    enlarge_8_to_32(srcbuffer, destbuffer, w, h, pitch, zoom, smooth, pal);
}

void smoothzoomblit_32_to_32bit(const RGBcolor* srcbuffer, RGBcolor* destbuffer, int w, int h,
                                int pitch, int zoom, int smooth, const RGBcolor*) {
    if (zoom > 3 && smooth != 0 &&
        multistage(32, 32, srcbuffer, destbuffer, w, h, pitch, zoom, nullptr))
        return;
    enlarge_32_to_32(srcbuffer, destbuffer, w, h, pitch, zoom, smooth);
}
