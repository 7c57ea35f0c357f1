// The SDL backend's graphics half: start-up, the video mode and its zoom,
// presents of 8- and 32-bit pages, the palette, fullscreen, resizing, the
// window state, the backend's own options and shut-down.
#include "backends/gfx_sdl.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "backends/gfx_sdl_internal.h"
#include "foundation/common.h"
#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/util.h"
#include "graphics/blit.h"

GfxSdlHooks gfx_sdl_hooks;

namespace sdlbackend {

int ZOOM = 2;
int REMEMBER_ZOOM = -1;
int SMOOTH = 0;
bool WINDOWEDMODE = true;
int SCREEN_WIDTH = 0, SCREEN_HEIGHT = 0;
SDL_Surface* SCREENSURFACE = nullptr;
SDL_Surface* SCREENBUFFER = nullptr;
XYPAIR FRAMESIZE{320, 200};
SDL_Rect DEST_RECT{0, 0, 0, 0};
XYPAIR LASTWINDOWSIZE{0, 0};
bool RESIZABLE = false;
bool RESIZE_REQUESTED = false;
XYPAIR RESIZE_REQUEST{0, 0};
bool FORCE_VIDEO_RESET = false;
bool ALWAYS_FORCE_VIDEO_RESET = false;
std::string REMEMBER_WINDOWTITLE;
int MOUSE_VISIBILITY = -2;
bool DEBUGGING_IO = false;
SDL_Color SDLPALETTE[256];
float SAFE_ZONE_MARGIN = 0.0f;
SDL_SysWMinfo WMINFO;
WINDOWSTATE STATE;
Uint8 (*sdl_get_app_state)() = SDL_GetAppState;
SDL_Surface* (*sdl_set_video_mode)(int, int, int, Uint32) = SDL_SetVideoMode;

namespace {

// putenv keeps the very string it is given, so these must outlive the process.
char env_centered_on[] = "SDL_VIDEO_CENTERED=1";
char env_centered_off[] = "SDL_VIDEO_CENTERED=";
char env_pos_slave[] = "SDL_VIDEO_WINDOW_POS=5,5";
char env_pos_off[] = "SDL_VIDEO_WINDOW_POS=";

std::string sdl_error() { return SDL_GetError(); }

std::string hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%x", v);
    return buf;
}

// Writes text at the start of buf, cut to what the buffer holds.
void write_info(char* buf, int bufsize, const std::string& text) {
    if (!buf || bufsize <= 0) return;
    const size_t n = std::min(text.size(), (size_t)bufsize - 1);
    memcpy(buf, text.data(), n);
    buf[n] = '\0';
}

// Page pixels that are not packed are copied into this reused buffer first,
// since the enlargers read a packed image.
std::vector<uint8_t> packed_page;

const void* packed_pixels(const Surface* surf, int bytes_per_pixel) {
    if (surf->pitch == surf->width) return surf->pRawData;
    const size_t row = (size_t)surf->width * bytes_per_pixel;
    packed_page.resize(row * surf->height);
    const auto* src = static_cast<const uint8_t*>(surf->pRawData);
    for (int y = 0; y < surf->height; y++)
        memcpy(packed_page.data() + row * y, src + (size_t)surf->pitch * bytes_per_pixel * y, row);
    return packed_page.data();
}

// 8-bit pages reach a window that allows it without SDL's blit: the page as
// last presented (packed; a new palette shows it again) and whether the window
// shows it now.
std::vector<uint8_t> shown_page;
XYPAIR shown_size{0, 0};
bool page_shown_directly = false;
// Smoothing compares palette indices, so a smoothed page is enlarged at 8 bits
// into this reused buffer before its one pass through the palette.
std::vector<uint8_t> zoomed_page;

// A window of 32 bits per pixel without alpha: a palette colour mapped once to
// the window's format is what SDL's 8-to-32-bit blit writes for it.
bool window_takes_8bit_directly(int w, int h) {
    const SDL_Surface* s = SCREENSURFACE;
    return s && s->format->BytesPerPixel == 4 && s->format->Amask == 0 && s->w >= ZOOM * w &&
           s->h >= ZOOM * h;
}

#if defined(__SSE2__)
inline __m128i bytes_at(const void* p) {
    return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
// Four palette colours in one 16-byte group, each index loaded by itself: the
// loads run side by side, and one wide store takes the place of four.
inline __m128i four_colours(const RGBcolor* colours, uint32_t w) {
    const __m128i a = _mm_cvtsi32_si128((int)colours[w & 255].col);
    const __m128i b = _mm_cvtsi32_si128((int)colours[(w >> 8) & 255].col);
    const __m128i c = _mm_cvtsi32_si128((int)colours[(w >> 16) & 255].col);
    const __m128i d = _mm_cvtsi32_si128((int)colours[w >> 24].col);
    return _mm_unpacklo_epi64(_mm_unpacklo_epi32(a, b), _mm_unpacklo_epi32(c, d));
}
#endif

// One row of n pixels through the palette.
void row_through_palette(const uint8_t* __restrict s, RGBcolor* __restrict d, int n,
                         const RGBcolor* colours) {
    int x = 0;
#if defined(__SSE2__)
    // Sixteen indices in one load: the loop is bound by its loads.
    for (; x + 16 <= n; x += 16) {
        const __m128i sixteen = bytes_at(s + x);
        const auto lo = (uint64_t)_mm_cvtsi128_si64(sixteen);
        const auto hi = (uint64_t)_mm_cvtsi128_si64(_mm_unpackhi_epi64(sixteen, sixteen));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), four_colours(colours, (uint32_t)lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4),
                         four_colours(colours, (uint32_t)(lo >> 32)));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 8),
                         four_colours(colours, (uint32_t)hi));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 12),
                         four_colours(colours, (uint32_t)(hi >> 32)));
    }
    for (; x + 8 <= n; x += 8) {
        uint32_t lo, hi;
        memcpy(&lo, s + x, 4);
        memcpy(&hi, s + x + 4, 4);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x), four_colours(colours, lo));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + x + 4), four_colours(colours, hi));
    }
#endif
    for (; x < n; x++) d[x] = colours[s[x]];
}

// The enlargers' smoothing at zoom 2 of the window row between source rows
// s0 and s1 (w pixels each), worked out from the two rows themselves: the
// pixel left of a source pixel's middle takes its left neighbour where that
// meets the row below diagonally and the pixel itself does not, the one right
// of it takes its right neighbour where that does; the window row's two ends
// stay.
inline bool takes_left(const uint8_t* s0, const uint8_t* s1, int i) {
    return i >= 1 && s0[i - 1] == s1[i] && s0[i] != s1[i - 1];
}
inline bool takes_right(const uint8_t* s0, const uint8_t* s1, int w, int i) {
    return i <= w - 2 && s0[i + 1] == s1[i];
}

#if defined(__SSE2__)
// One 16-byte group of colours into the window; streamed, past the cache (at
// on the 16-byte grid).
template <bool streamed>
inline void put(RGBcolor* at, __m128i v) {
    if constexpr (streamed)
        _mm_stream_si128(reinterpret_cast<__m128i*>(at), v);
    else
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), v);
}
inline __m128i pick(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
// The same rule for the 16 source pixels from i (i >= 1, i + 17 <= w): a
// byte of all ones where the pixel takes its neighbour.
struct SmoothingMasks {
    __m128i left, right;
};
inline SmoothingMasks smoothing_masks(const uint8_t* s0, const uint8_t* s1, int i) {
    const __m128i a = bytes_at(s0 + i), b = bytes_at(s1 + i);
    return {_mm_andnot_si128(_mm_cmpeq_epi8(a, bytes_at(s1 + i - 1)),
                             _mm_cmpeq_epi8(bytes_at(s0 + i - 1), b)),
            _mm_cmpeq_epi8(bytes_at(s0 + i + 1), b)};
}
#endif

// That row as 2 * w indices into o.
void smoothed_row_between(const uint8_t* __restrict s0, const uint8_t* __restrict s1, int w,
                          uint8_t* __restrict o) {
    auto one = [&](int i) {
        o[2 * i] = takes_left(s0, s1, i) ? s0[i - 1] : s0[i];
        o[2 * i + 1] = takes_right(s0, s1, w, i) ? s0[i + 1] : s0[i];
    };
    int i = 0;
    if (w > 0) one(i++);
#if defined(__SSE2__)
    for (; i + 17 <= w; i += 16) {
        const SmoothingMasks m = smoothing_masks(s0, s1, i);
        const __m128i a = bytes_at(s0 + i);
        const __m128i l = pick(m.left, bytes_at(s0 + i - 1), a);
        const __m128i r = pick(m.right, bytes_at(s0 + i + 1), a);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * i), _mm_unpacklo_epi8(l, r));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 2 * i + 16), _mm_unpackhi_epi8(l, r));
    }
#endif
    for (; i < w; i++) one(i);
}

// A row copied to the window past the cache.
void stream_row(const RGBcolor* from, RGBcolor* d, int wide) {
#if defined(__SSE2__)
    int x = 0;
    for (; x < wide && (reinterpret_cast<uintptr_t>(d + x) & 15) != 0; x++) d[x] = from[x];
    for (; x + 4 <= wide; x += 4) put<true>(d + x, bytes_at(from + x));
    for (; x < wide; x++) d[x] = from[x];
#else
    memcpy(d, from, (size_t)wide * sizeof(RGBcolor));
#endif
}

// The same row in colours: each of its pixels is the colour of the source
// pixel above it or of that pixel's left or right neighbour, so c0 (the
// colours of s0) gives it without looking anything up again. Streamed, d is
// on the 16-byte grid and the row goes past the cache: the first two source
// pixels make its first group, so that every group after starts on the grid.
template <bool streamed = false>
void smoothed_colours_between(const uint8_t* __restrict s0, const uint8_t* __restrict s1,
                              const RGBcolor* __restrict c0, int w, RGBcolor* __restrict d) {
    auto one = [&](int i, RGBcolor* out) {
        out[0] = takes_left(s0, s1, i) ? c0[i - 1] : c0[i];
        out[1] = takes_right(s0, s1, w, i) ? c0[i + 1] : c0[i];
    };
    int i = 0;
    if constexpr (streamed) {
        // Pixels built outside the window, then streamed with their group.
        RGBcolor ends[4];
        if (w < 2) {
            for (; i < w; i++) one(i, ends + 2 * i);
            return stream_row(ends, d, 2 * w);
        }
        one(0, ends);
        one(1, ends + 2);
        stream_row(ends, d, 4);
        i = 2;
    } else if (w > 0) {
        one(i, d);
        i++;
    }
#if defined(__SSE2__)
    for (; i + 17 <= w; i += 16) {
        const SmoothingMasks m = smoothing_masks(s0, s1, i);
        // One byte of a mask a pixel, spread to four: a mask a colour.
        const __m128i left_words[2] = {_mm_unpacklo_epi8(m.left, m.left),
                                       _mm_unpackhi_epi8(m.left, m.left)};
        const __m128i right_words[2] = {_mm_unpacklo_epi8(m.right, m.right),
                                        _mm_unpackhi_epi8(m.right, m.right)};
        for (int q = 0; q < 4; q++) {
            const __m128i lw = left_words[q / 2], rw = right_words[q / 2];
            const __m128i lm = q % 2 ? _mm_unpackhi_epi16(lw, lw) : _mm_unpacklo_epi16(lw, lw);
            const __m128i rm = q % 2 ? _mm_unpackhi_epi16(rw, rw) : _mm_unpacklo_epi16(rw, rw);
            const RGBcolor* c = c0 + i + 4 * q;
            const __m128i here = bytes_at(c);
            const __m128i l = pick(lm, bytes_at(c - 1), here), r = pick(rm, bytes_at(c + 1), here);
            put<streamed>(d + 2 * (i + 4 * q), _mm_unpacklo_epi32(l, r));
            put<streamed>(d + 2 * (i + 4 * q) + 4, _mm_unpackhi_epi32(l, r));
        }
    }
#endif
    if constexpr (streamed) {
        // Sixteen pixels at a time, so that each piece starts on the grid.
        RGBcolor ends[2 * 16];
        while (i < w) {
            const int from = i, to = std::min(w, i + 16);
            for (; i < to; i++) one(i, ends + 2 * (i - from));
            stream_row(ends, d + 2 * from, 2 * (to - from));
        }
    } else {
        for (; i < w; i++) one(i, d + 2 * i);
    }
}

// Each of n colours written as a pair of pixels; streamed, past the cache
// (d on the 16-byte grid).
template <bool streamed = false>
void colour_pairs(const RGBcolor* __restrict c, int n, RGBcolor* __restrict d) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        const __m128i four = bytes_at(c + i);
        put<streamed>(d + 2 * i, _mm_unpacklo_epi32(four, four));
        put<streamed>(d + 2 * i + 4, _mm_unpackhi_epi32(four, four));
    }
#endif
    for (; i < n; i++) d[2 * i] = d[2 * i + 1] = c[i];
}

// Each of n indices looked up once and written as a pair of pixels into d,
// and into also when that is not null; keep, when not null, gets the n
// colours themselves.
void pairs_through_palette(const uint8_t* __restrict s, int n, const RGBcolor* colours,
                           RGBcolor* __restrict d, RGBcolor* __restrict also,
                           RGBcolor* __restrict keep = nullptr) {
    int i = 0;
#if defined(__SSE2__)
    for (; i + 4 <= n; i += 4) {
        uint32_t four;
        memcpy(&four, s + i, 4);
        const __m128i c = four_colours(colours, four);
        const __m128i lo = _mm_unpacklo_epi32(c, c), hi = _mm_unpackhi_epi32(c, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i), lo);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 2 * i + 4), hi);
        if (also) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(also + 2 * i), lo);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(also + 2 * i + 4), hi);
        }
        if (keep) _mm_storeu_si128(reinterpret_cast<__m128i*>(keep + i), c);
    }
#endif
    for (; i < n; i++) {
        const RGBcolor c = colours[s[i]];
        d[2 * i] = d[2 * i + 1] = c;
        if (also) also[2 * i] = also[2 * i + 1] = c;
        if (keep) keep[i] = c;
    }
}

// Zoom 2 into a window in the cache: each source pixel's colour is looked up
// once and written as a pair to both window rows; smoothed, the second row
// (where a row below exists) is instead worked out from the two source rows
// and the upper one's colours. The picture is the 8-bit enlargement's
// through the palette (a picture one pixel wide comes out of the smoothing
// unchanged, as the enlargers leave it).
std::vector<RGBcolor> row_colours;

void zoom2_rows(const uint8_t* src, int w, int h, const RGBcolor* colours, RGBcolor* dest,
                int pitch, bool smooth) {
    row_colours.resize((size_t)w);
    for (int j = 0; j < h; j++) {
        const uint8_t* s = src + (intptr_t)j * w;
        RGBcolor* d0 = dest + (intptr_t)2 * j * pitch;
        RGBcolor* d1 = d0 + pitch;
        const bool pairs_below = !smooth || j == h - 1;
        pairs_through_palette(s, w, colours, d0, pairs_below ? d1 : nullptr,
                              pairs_below ? nullptr : row_colours.data());
        if (!pairs_below) smoothed_colours_between(s, s + w, row_colours.data(), w, d1);
    }
}

// A window larger than this is written past the cache: its pixels would not
// stay cached until the flip reads them anyway, and a streamed write does not
// first read each line in. Smaller windows are better written in the cache.
constexpr size_t STREAMED_WINDOW_BYTES = 3u << 20;

// Rows of a large window are built in this buffer, which stays in the cache.
std::vector<RGBcolor> window_row;

void end_streaming() {
#if defined(__SSE2__)
    _mm_sfence();
#endif
}

// The plain enlargement of a large window: each enlarged row once into the
// buffer, then streamed to its zoom rows.
void stream_plain_rows(const uint8_t* src, int w, int h, const RGBcolor* colours, RGBcolor* dest,
                       int pitch, int zoom) {
#if defined(__SSE2__)
    // A zoom of whole 16-byte groups on rows that start on the grid: every
    // window row is streamed straight from the palette, each colour looked up
    // making whole groups, with no row built first and read again. Rows go
    // one after another, each line filled whole before the next; writing the
    // zoom rows of one source row side by side was slower.
    if (zoom % 4 == 0 && reinterpret_cast<uintptr_t>(dest) % 16 == 0 && pitch % 4 == 0) {
        for (int y = 0; y < h * zoom; y++) {
            const uint8_t* s = src + (intptr_t)(y / zoom) * w;
            RGBcolor* d = dest + (intptr_t)y * pitch;
            for (int i = 0; i < w; i++) {
                const __m128i c = _mm_set1_epi32((int)colours[s[i]].col);
                for (int q = 0; q < zoom; q += 4, d += 4)
                    put<true>(d, c);
            }
        }
        end_streaming();
        return;
    }
#endif
    const int wide = w * zoom;
    window_row.resize((size_t)wide);
    for (int j = 0; j < h; j++) {
        RGBcolor* r = window_row.data();
        const uint8_t* s = src + (intptr_t)j * w;
        for (int i = 0; i < w; i++)
            for (int k = 0; k < zoom; k++) *r++ = colours[s[i]];
        for (int k = 0; k < zoom; k++)
            stream_row(window_row.data(), dest + ((intptr_t)j * zoom + k) * pitch, wide);
    }
    end_streaming();
}

// Zoom 4 smoothed into a streamed window: the enlargers' two smoothed zoom-2
// stages, row by row. The middle picture's rows (a source row doubled, or the
// smoothed row between two) are worked out as they are needed and never
// stored whole, nor is the enlarged picture. Each source row is looked up
// once and the middle rows' colours come from it; a window row of a middle
// row's doubled colours is streamed straight from them, and so is the
// smoothed row below it (the window's rows start on the 16-byte grid).
std::vector<uint8_t> middle_rows;
std::vector<RGBcolor> source_colours;

void stream_smoothed_zoom4_rows(const uint8_t* src, int w, int h, const RGBcolor* colours,
                                RGBcolor* dest, int pitch) {
    const int mw = 2 * w, mh = 2 * h;
    middle_rows.resize((size_t)mw * 2);
    row_colours.resize((size_t)mw);
    source_colours.resize((size_t)w);
    RGBcolor* middle_colours = row_colours.data();
    // Middle row k is a source row doubled, or the smoothed row between two.
    auto smoothed = [&](int k) { return k % 2 == 1 && k / 2 < h - 1; };
    auto middle_indices = [&](int k, uint8_t* out) {
        const uint8_t* s = src + (intptr_t)(k / 2) * w;
        if (smoothed(k))
            smoothed_row_between(s, s + w, w, out);
        else
            for (int i = 0; i < w; i++) out[2 * i] = out[2 * i + 1] = s[i];
    };
    // Its colours: a doubled row's looked up (and the source row's kept), a
    // smoothed row's taken from the source row above it.
    auto middle_colours_of = [&](int k) {
        const uint8_t* s = src + (intptr_t)(k / 2) * w;
        if (smoothed(k))
            smoothed_colours_between(s, s + w, source_colours.data(), w, middle_colours);
        else
            pairs_through_palette(s, w, colours, middle_colours, nullptr, source_colours.data());
    };
    middle_indices(0, middle_rows.data());
    middle_colours_of(0);
    for (int k = 0; k < mh; k++) {
        const uint8_t* here = middle_rows.data() + (k % 2) * mw;
        uint8_t* next = middle_rows.data() + ((k + 1) % 2) * mw;
        // A row of doubled colours goes to the window straight from them.
        auto stream_pairs = [&](RGBcolor* row) { colour_pairs<true>(middle_colours, mw, row); };
        stream_pairs(dest + (intptr_t)2 * k * pitch);
        if (k + 1 < mh) {
            // The row between needs this middle row's colours: the next
            // one's are looked up after it.
            middle_indices(k + 1, next);
            smoothed_colours_between<true>(here, next, middle_colours, mw,
                                           dest + ((intptr_t)2 * k + 1) * pitch);
            middle_colours_of(k + 1);
        } else {
            stream_pairs(dest + ((intptr_t)2 * k + 1) * pitch);
        }
    }
    end_streaming();
}

// The enlarged picture through the palette into the window. Rows of an
// enlargement mostly repeat the row above, in whole or in runs: each group of
// eight pixels equal to the group above it is copied in the window's format
// instead of being looked up again. A streamed window's rows are built in
// window_row, which still holds the row above, so such a group needs nothing.
void rows_through_palette(const uint8_t* src, int wide, int high, const RGBcolor* colours,
                          RGBcolor* dest, int pitch, bool streamed) {
    if (streamed) window_row.resize((size_t)wide);
    for (int y = 0; y < high; y++) {
        const uint8_t* __restrict s = src + (intptr_t)y * wide;
        RGBcolor* __restrict d = streamed ? window_row.data() : dest + (intptr_t)y * pitch;
        const RGBcolor* above = streamed ? d : d - pitch;
        int x = 0;
        if (y > 0) {
            for (; x + 8 <= wide; x += 8) {
                uint64_t here, over;
                memcpy(&here, s + x, 8);
                memcpy(&over, s - wide + x, 8);
                if (here != over)
                    for (int k = 0; k < 8; k++) d[x + k] = colours[s[x + k]];
                else if (!streamed)
                    memcpy(d + x, above + x, 8 * sizeof(RGBcolor));
            }
        }
        for (; x < wide; x++) d[x] = colours[s[x]];
        if (streamed) stream_row(d, dest + (intptr_t)y * pitch, wide);
    }
    if (streamed) end_streaming();
}

// Enlarges the shown page straight into the window's pixels through
// SDLPALETTE and flips.
void show_page_directly() {
    SDL_Surface* s = SCREENSURFACE;
    RGBcolor colours[256];
    map_window_colours(s->format, SDLPALETTE, colours);
    const int w = shown_size.W, h = shown_size.H;
    const int wide = ZOOM * w, high = ZOOM * h;
    const bool streamed = (size_t)wide * high * sizeof(RGBcolor) > STREAMED_WINDOW_BYTES;
    if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) {
        DEBUG("gfx_sdl_8bit_update_screen: SDL_LockSurface failed: " + sdl_error());
        return;
    }
    auto* dest = static_cast<RGBcolor*>(s->pixels);
    const int pitch = s->pitch / 4;
    if (ZOOM == 2 && !streamed) {
        zoom2_rows(shown_page.data(), w, h, colours, dest, pitch, SMOOTH == 1);
    } else if (ZOOM == 4 && SMOOTH == 1 && streamed &&
               reinterpret_cast<uintptr_t>(dest) % 16 == 0 && pitch % 4 == 0) {
        stream_smoothed_zoom4_rows(shown_page.data(), w, h, colours, dest, pitch);
    } else if (SMOOTH != 0 && ZOOM > 1) {
        zoomed_page.resize((size_t)wide * high);
        smoothzoomblit_8_to_8bit(shown_page.data(), zoomed_page.data(), w, h, wide, ZOOM, SMOOTH);
        rows_through_palette(zoomed_page.data(), wide, high, colours, dest, pitch, streamed);
    } else if (streamed) {
        stream_plain_rows(shown_page.data(), w, h, colours, dest, pitch, ZOOM);
    } else if (ZOOM == 1) {
        for (int y = 0; y < h; y++)
            row_through_palette(shown_page.data() + (intptr_t)y * w, dest + (intptr_t)y * pitch, w,
                                colours);
    } else {
        smoothzoomblit_8_to_32bit(shown_page.data(), dest, w, h, pitch, ZOOM, 0, colours);
    }
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    if (SDL_Flip(s) != 0) DEBUG("gfx_sdl_8bit_update_screen: SDL_Flip failed: " + sdl_error());
    update_state();
}

}  // namespace

// SDL_MapRGB's rule, worked out here (an alpha channel comes out opaque): a
// call per colour costs more than the whole mapping.
void map_window_colours(const SDL_PixelFormat* f, const SDL_Color* palette, RGBcolor* colours) {
    for (int i = 0; i < 256; i++)
        colours[i].col = (uint32_t)(palette[i].r >> f->Rloss) << f->Rshift |
                         (uint32_t)(palette[i].g >> f->Gloss) << f->Gshift |
                         (uint32_t)(palette[i].b >> f->Bloss) << f->Bshift | f->Amask;
}

int gfx_sdl_set_screen_mode(int bitdepth, bool quiet) {
    Uint32 flags = SDL_SWSURFACE;
    if (RESIZABLE) flags |= SDL_RESIZABLE;
    if (!WINDOWEDMODE) flags |= SDL_FULLSCREEN;

    if (FORCE_VIDEO_RESET || ALWAYS_FORCE_VIDEO_RESET) {
        FORCE_VIDEO_RESET = false;
        if (SDL_WasInit(SDL_INIT_VIDEO)) {
            quit_video_subsystem();
            if (SDL_InitSubSystem(SDL_INIT_VIDEO) < 0)
                DEBUG("Can't start SDL video subsys (resize): " + sdl_error());
        }
    }

    const bool had_window = SCREENSURFACE != nullptr;
    while (true) {
        const int w = ZOOM * FRAMESIZE.W, h = ZOOM * FRAMESIZE.H;
        DEST_RECT = SDL_Rect{0, 0, (Uint16)w, (Uint16)h};
        if (!quiet)
            DEBUGINFO("setvideomode zoom=" + std::to_string(ZOOM) + " w*h = " + std::to_string(w) +
                      "*" + std::to_string(h));
        SCREENSURFACE = sdl_set_video_mode(w, h, bitdepth, flags);
        if (SCREENSURFACE) break;
        const std::string err = sdl_error();
        if (ZOOM >= 2 && err.find("No video mode large enough") != std::string::npos) {
            DEBUG("Failed to open display (windowed = " + std::to_string(WINDOWEDMODE ? YES : NO) +
                  ") (retrying with smaller zoom): " + err);
            if (REMEMBER_ZOOM == -1) REMEMBER_ZOOM = ZOOM;
            ZOOM--;
            continue;
        }
        DEBUG("Failed to open display (windowed = " + std::to_string(WINDOWEDMODE ? YES : NO) +
              "): " + err);
        return 0;
    }

    SDL_putenv(env_centered_off);
    SDL_putenv(env_pos_off);
    LASTWINDOWSIZE = XYPAIR{SCREENSURFACE->w, SCREENSURFACE->h};
    if (!quiet) {
        const SDL_PixelFormat* fmt = SCREENSURFACE->format;
        DEBUGINFO("gfx_sdl: created screensurface size=" + std::to_string(SCREENSURFACE->w) + "*" +
                  std::to_string(SCREENSURFACE->h) + " depth=" + std::to_string(fmt->BitsPerPixel) +
                  " flags=0x" + hex(SCREENSURFACE->flags) + " R=0x" + hex(fmt->Rmask) + " G=0x" +
                  hex(fmt->Gmask) + " B=0x" + hex(fmt->Bmask));
    }
    if (!had_window)
        SDL_WM_SetCaption(REMEMBER_WINDOWTITLE.c_str(), REMEMBER_WINDOWTITLE.c_str());
    update_mouse_visibility();
    return 1;
}

void gfx_sdl_8bit_update_screen() {
    if (page_shown_directly && window_takes_8bit_directly(shown_size.W, shown_size.H))
        return show_page_directly();
    if (!SCREENBUFFER || !SCREENSURFACE) return;
    if (SDL_SetColors(SCREENBUFFER, SDLPALETTE, 0, 256) == 0)
        DEBUG("gfx_sdl_8bit_update_screen: SDL_SetColors failed: " + sdl_error());
    if (SDL_BlitSurface(SCREENBUFFER, nullptr, SCREENSURFACE, &DEST_RECT) != 0)
        DEBUG("gfx_sdl_8bit_update_screen: SDL_BlitSurface failed: " + sdl_error());
    if (SDL_Flip(SCREENSURFACE) != 0) DEBUG("gfx_sdl_8bit_update_screen: SDL_Flip failed: " + sdl_error());
    update_state();
}

void gfx_sdl_present_internal(const void* pixels, int w, int h, int bitdepth) {
    const bool window_changed =
        SCREENSURFACE && (SCREENSURFACE->w != LASTWINDOWSIZE.W || SCREENSURFACE->h != LASTWINDOWSIZE.H);
    if (w != FRAMESIZE.W || h != FRAMESIZE.H || window_changed) {
        FRAMESIZE = XYPAIR{w, h};
        gfx_sdl_set_screen_mode(bitdepth == 8 ? 0 : bitdepth, true);
        if (SCREENBUFFER) SDL_FreeSurface(SCREENBUFFER);
        SCREENBUFFER = nullptr;
        page_shown_directly = false;
    }

    if (bitdepth == 8) {
        if (window_takes_8bit_directly(w, h)) {
            if (SCREENBUFFER) SDL_FreeSurface(SCREENBUFFER);
            SCREENBUFFER = nullptr;
            const auto* px = static_cast<const uint8_t*>(pixels);
            shown_page.assign(px, px + (size_t)w * h);
            shown_size = XYPAIR{w, h};
            page_shown_directly = true;
            show_page_directly();
            return;
        }
        page_shown_directly = false;
        if (SCREENBUFFER && (SCREENBUFFER->w != ZOOM * w || SCREENBUFFER->h != ZOOM * h)) {
            SDL_FreeSurface(SCREENBUFFER);
            SCREENBUFFER = nullptr;
        }
        if (!SCREENBUFFER) {
            SCREENBUFFER = SDL_CreateRGBSurface(SDL_SWSURFACE, ZOOM * w, ZOOM * h, 8, 0, 0, 0, 0);
            if (!SCREENBUFFER) {
                debugc(errDie,
                       ("gfx_sdl_present_internal: Failed to allocate page wrapping surface, " +
                        sdl_error())
                           .c_str());
                return;
            }
        }
        smoothzoomblit_8_to_8bit(static_cast<const uint8_t*>(pixels),
                                 static_cast<uint8_t*>(SCREENBUFFER->pixels), w, h,
                                 SCREENBUFFER->pitch, ZOOM, SMOOTH);
        gfx_sdl_8bit_update_screen();
        return;
    }

    if (SCREENSURFACE && SCREENSURFACE->format->BitsPerPixel != 32) gfx_sdl_set_screen_mode(32, false);
    if (!SCREENSURFACE) {
        DEBUG("gfx_sdl_present_internal: no screen!");
        return;
    }
    if (SDL_MUSTLOCK(SCREENSURFACE)) SDL_LockSurface(SCREENSURFACE);
    smoothzoomblit_32_to_32bit(static_cast<const RGBcolor*>(pixels),
                               static_cast<RGBcolor*>(SCREENSURFACE->pixels), w, h,
                               SCREENSURFACE->pitch / 4, ZOOM, SMOOTH);
    if (SDL_MUSTLOCK(SCREENSURFACE)) SDL_UnlockSurface(SCREENSURFACE);
    if (SDL_Flip(SCREENSURFACE) != 0) DEBUG("gfx_sdl_present_internal: SDL_Flip failed: " + sdl_error());
    update_state();
}

void gfx_sdl_set_zoom(int value, bool change_windowsize) {
    if (value < 1 || value > 16 || value == ZOOM) return;
    ZOOM = value;
    std::string msg = "set_zoom change_windowsize=" + std::to_string(change_windowsize ? YES : NO) +
                      ", zoom=" + std::to_string(value);
    if (SCREENSURFACE)
        msg += " old size = " + std::to_string(SCREENSURFACE->w) + "," + std::to_string(SCREENSURFACE->h);
    DEBUGINFO(msg);
    if (!change_windowsize && !SCREENSURFACE) {
        DEBUG("...but window hasn't been created yet, doesn't make sense!");
        change_windowsize = true;
    }
    if (!change_windowsize) {
        RESIZE_REQUEST = XYPAIR{SCREENSURFACE->w / ZOOM, SCREENSURFACE->h / ZOOM};
        RESIZE_REQUESTED = true;
        return;
    }
    gfx_sdl_recenter_window_hint();
    if (SDL_WasInit(SDL_INIT_VIDEO)) gfx_sdl_set_screen_mode(0, false);
    if (REMEMBER_MOUSERECT_P1.X != -1)
        internal_set_mouserect(REMEMBER_MOUSERECT_P1.X, REMEMBER_MOUSERECT_P2.X,
                               REMEMBER_MOUSERECT_P1.Y, REMEMBER_MOUSERECT_P2.Y);
}

void quit_video_subsystem() {
    if (SCREENBUFFER) SDL_FreeSurface(SCREENBUFFER);
    SCREENBUFFER = nullptr;
    page_shown_directly = false;
    SCREENSURFACE = nullptr;  // owned by SDL
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool load_wminfo() {
    WMINFO.version.major = 1;
    WMINFO.version.minor = 2;
    WMINFO.version.patch = 15;
    return SDL_GetWMInfo(&WMINFO) == 1;
}

}  // namespace sdlbackend

using namespace sdlbackend;

int gfx_sdl_init(void (*)(), const char*, char* info_buffer, int info_buffer_size) {
    gfx_sdl_recenter_window_hint();
    const SDL_version* ver = SDL_Linked_Version();
    const std::string version = "SDL " + std::to_string(ver->major) + "." +
                                std::to_string(ver->minor) + "." + std::to_string(ver->patch);
    write_info(info_buffer, info_buffer_size, version);

    const bool video_already_on = SDL_WasInit(SDL_INIT_VIDEO) != 0;
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_JOYSTICK) < 0) {
        write_info(info_buffer, info_buffer_size,
                   "Can't start SDL (video): " + sdl_error() + "\r\n" + version);
        return 0;
    }
    if (!video_already_on) {
        const SDL_VideoInfo* info = SDL_GetVideoInfo();
        if (info) {
            SCREEN_WIDTH = info->current_w;
            SCREEN_HEIGHT = info->current_h;
            DEBUGINFO("SDL: screen size " + std::to_string(SCREEN_WIDTH) + "x" +
                      std::to_string(SCREEN_HEIGHT));
        } else {
            DEBUG("SDL_GetVideoInfo failed: " + sdl_error());
        }
    }

    SDL_EnableKeyRepeat(400, 50);
    clear_input_state();
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);

    char driver[64] = "";
    SDL_VideoDriverName(driver, sizeof driver);
    write_info(info_buffer, info_buffer_size,
               version + " (" + std::to_string(SDL_NumJoysticks()) + " joysticks) Driver:" + driver);

    FRAMESIZE = XYPAIR{320, 200};
    return gfx_sdl_set_screen_mode(0, false);
}

void gfx_sdl_close() {
    if (SDL_WasInit(SDL_INIT_JOYSTICK)) quit_joystick_subsystem();
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        quit_video_subsystem();
        if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
    }
}

int gfx_sdl_getversion() { return 1; }

namespace {

// The 256 colours into SDLPALETTE. Built field by field, the compiler took
// each colour apart through the stack: as whole words (b, g, r, a in memory
// becoming r, g, b, 0) the loop costs next to nothing beside a present.
void take_palette(const RGBcolor* pal) {
    static_assert(sizeof(SDL_Color) == 4);
    if constexpr (std::endian::native == std::endian::little) {
        for (int i = 0; i < 256; i++) {
            const uint32_t c = pal[i].col;
            const uint32_t rgb = (c >> 16 & 0xff) | (c & 0xff00) | (c & 0xff) << 16;
            memcpy(&SDLPALETTE[i], &rgb, sizeof rgb);
        }
    } else {
        for (int i = 0; i < 256; i++) SDLPALETTE[i] = SDL_Color{pal[i].r, pal[i].g, pal[i].b, 0};
    }
}

}  // namespace

int gfx_sdl_present(Surface* surface, RGBPalette* pal) {
    if (surface->format == SF_8bit) {
        if (pal) take_palette(pal->col);
        gfx_sdl_present_internal(packed_pixels(surface, 1), surface->width, surface->height, 8);
        return 0;
    }
    gfx_sdl_present_internal(packed_pixels(surface, 4), surface->width, surface->height, 32);
    return SCREENSURFACE ? 0 : 1;
}

void gfx_sdl_setpal(const RGBcolor* pal) {
    take_palette(pal);
    gfx_sdl_8bit_update_screen();
}

int gfx_sdl_screenshot(const char*) { return 0; }

void gfx_sdl_setwindowed(int iswindow) {
    WINDOWEDMODE = iswindow != 0;
    gfx_sdl_set_screen_mode(0, false);
    if (SCREENSURFACE) return;
    DEBUGINFO("setwindowed: fallback to previous zoom");
    WINDOWEDMODE = !WINDOWEDMODE;
    if (REMEMBER_ZOOM != -1) ZOOM = REMEMBER_ZOOM;
    const std::string err = sdl_error();
    gfx_sdl_set_screen_mode(0, false);
    if (!SCREENSURFACE) {
        debugc(errDie, "gfx_sdl: Could not recover after toggling fullscreen mode failed");
        return;
    }
    if (error_hooks.notification) error_hooks.notification("Could not toggle fullscreen mode: " + err, false);
}

void gfx_sdl_windowtitle(const char* title) {
    REMEMBER_WINDOWTITLE = title ? title : "";
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_WM_SetCaption(REMEMBER_WINDOWTITLE.c_str(), REMEMBER_WINDOWTITLE.c_str());
}

WINDOWSTATE* gfx_sdl_getwindowstate() {
    const Uint8 app = sdl_get_app_state();
    STATE.structsize = 8;
    STATE.focused = (app & SDL_APPINPUTFOCUS) != 0;
    STATE.minimised = (app & SDL_APPACTIVE) == 0;
    STATE.fullscreen = !WINDOWEDMODE;
    STATE.mouse_over = (app & SDL_APPMOUSEFOCUS) != 0;
    // No window after a mode failed for good: report a zero size rather than
    // reading through a null surface.
    STATE.windowsize = SCREENSURFACE ? XYPAIR{SCREENSURFACE->w, SCREENSURFACE->h} : XYPAIR{0, 0};
    STATE.zoom = ZOOM;
    return &STATE;
}

void gfx_sdl_get_screen_size(int* width, int* height) {
    *width = SCREEN_WIDTH;
    *height = SCREEN_HEIGHT;
}

bool gfx_sdl_supports_variable_resolution() { return true; }
bool gfx_sdl_vsync_supported() { return false; }

bool gfx_sdl_get_resize(XYPAIR* newsize) {
    if (!RESIZE_REQUESTED) return false;
    *newsize = RESIZE_REQUEST;
    RESIZE_REQUESTED = false;
    return true;
}

bool gfx_sdl_set_resizable(bool enable, int, int) {
    RESIZABLE = enable;
    gfx_sdl_set_screen_mode(0, false);
    return SCREENSURFACE && (SCREENSURFACE->flags & SDL_RESIZABLE);
}

void gfx_sdl_recenter_window_hint() {
    DEBUGINFO("recenter_window_hint()");
    if (gfx_sdl_hooks.running_as_slave && gfx_sdl_hooks.running_as_slave())
        SDL_putenv(env_pos_slave);
    else
        SDL_putenv(env_centered_on);
    FORCE_VIDEO_RESET = true;
}

int gfx_sdl_setoption(const char* opt, const char* arg) {
    const std::string name = opt ? opt : "";
    int32_t value = -1;
    const bool value_ok = arg && *arg && PARSE_INT(arg, &value);
    if (name == "zoomonly") {
        gfx_sdl_set_zoom(value, false);
    } else if (name == "zoom" || name == "z") {
        gfx_sdl_set_zoom(value, true);
    } else if (name == "smooth" || name == "s") {
        SMOOTH = (value == 1 || value == -1) ? 1 : 0;
    } else if (name == "input-debug") {
        DEBUGGING_IO = true;
    } else if (name == "reset-videomode") {
        ALWAYS_FORCE_VIDEO_RESET = true;
    } else {
        return 0;
    }
    return value_ok ? 2 : 1;
}

const char* gfx_sdl_describe_options() {
    return "-z -zoom [1...16]   Scale screen to 1,2, ... up to 16x normal size (2x default)\r\n"
           "-s -smooth          Enable smoothing filter for zoom modes (default off)\r\n"
           "-input-debug        Print extra debug info to v/g_debug.txt related to keyboard, "
           "mouse, etc. input\r\n"
           "-reset-videomode    Reset SDL video subsys when changing video mode; may work around "
           "problems";
}

float gfx_sdl_get_safe_zone_margin() { return SAFE_ZONE_MARGIN; }

void gfx_sdl_set_safe_zone_margin(float margin) {
    SAFE_ZONE_MARGIN = margin;
    gfx_sdl_set_screen_mode(0, false);
}

bool gfx_sdl_supports_safe_zone_margin() { return false; }

int gfx_sdl_setprocptrs() {
    init_scantrans();
    Gfx_init = gfx_sdl_init;
    Gfx_close = gfx_sdl_close;
    Gfx_getversion = gfx_sdl_getversion;
    Gfx_present = gfx_sdl_present;
    Gfx_setpal = gfx_sdl_setpal;
    Gfx_screenshot = gfx_sdl_screenshot;
    Gfx_setwindowed = gfx_sdl_setwindowed;
    Gfx_windowtitle = gfx_sdl_windowtitle;
    Gfx_getwindowstate = gfx_sdl_getwindowstate;
    Gfx_get_screen_size = gfx_sdl_get_screen_size;
    Gfx_supports_variable_resolution = gfx_sdl_supports_variable_resolution;
    Gfx_vsync_supported = gfx_sdl_vsync_supported;
    Gfx_get_resize = gfx_sdl_get_resize;
    Gfx_set_resizable = gfx_sdl_set_resizable;
    Gfx_recenter_window_hint = gfx_sdl_recenter_window_hint;
    Gfx_setoption = gfx_sdl_setoption;
    Gfx_describe_options = gfx_sdl_describe_options;
    Gfx_get_safe_zone_margin = gfx_sdl_get_safe_zone_margin;
    Gfx_set_safe_zone_margin = gfx_sdl_set_safe_zone_margin;
    Gfx_supports_safe_zone_margin = gfx_sdl_supports_safe_zone_margin;

    Io_init = io_sdl_init;
    Io_pollkeyevents = io_sdl_pollkeyevents;
    Io_waitprocessing = io_sdl_waitprocessing;
    Io_keybits = io_sdl_keybits;
    Io_updatekeys = io_sdl_updatekeys;
    Io_enable_textinput = io_sdl_enable_textinput;
    Io_textinput = io_sdl_textinput;
    Io_get_clipboard_text = io_sdl_get_clipboard_text;
    Io_set_clipboard_text = io_sdl_set_clipboard_text;
    Io_show_virtual_keyboard = io_sdl_show_virtual_keyboard;
    Io_hide_virtual_keyboard = io_sdl_hide_virtual_keyboard;
    Io_show_virtual_gamepad = io_sdl_show_virtual_gamepad;
    Io_hide_virtual_gamepad = io_sdl_hide_virtual_gamepad;
    Io_remap_android_gamepad = io_sdl_remap_android_gamepad;
    Io_remap_touchscreen_button = io_sdl_remap_touchscreen_button;
    Io_running_on_console = io_sdl_running_on_console;
    Io_running_on_ouya = io_sdl_running_on_ouya;
    Io_setmousevisibility = io_sdl_setmousevisibility;
    Io_mousebits = io_sdl_mousebits;
    Io_getmouse = io_sdl_getmouse;
    Io_setmouse = io_sdl_setmouse;
    Io_mouserect = io_sdl_mouserect;
    Io_get_joystick_state = io_sdl_get_joystick_state;
    return 1;
}

void gfx_sdl_register() { SDL_STUFF.load = gfx_sdl_setprocptrs; }
