/*
 * Matches colours to a 256-entry palette and turns 32-bit pictures into 8-bit ones. One weighted
 * distance serves both a plain scan and a grid search that has to give the same answers as the
 * scan. An import reads the file's info first: a paletted file has its indices remapped through a
 * table, while another supported file becomes a 32-bit Surface that is quantized and released. The
 * grid search is built once per picture and dropped with it.
 */
#include "graphics/colormatch.h"

#include <algorithm>
#include <vector>

#include "foundation/errors.h"
#include "graphics/gifpalette.h"
#include "graphics/image.h"
#include "graphics/primitives.h"

namespace {

inline int32_t distance(int32_t r1, int32_t g1, int32_t b1, int32_t rmean, int32_t r2, int32_t g2,
                        int32_t b2) {
    // With rmean in 0..255 the red and blue weights stay within 512..767, so even a difference of
    // one leaves 2 after the shift and only equal colours give 0. For dr = 10 and rmean = 95 the
    // red term is 607 * 100 >> 8 = 237.
    const int32_t dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return (((512 + rmean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rmean) * db * db) >> 8);
}

}  // namespace

int32_t NEARCOLOR(const RGBcolor* pal, int32_t RED, int32_t GREEN, int32_t BLUE,
                  int32_t FIRSTINDEX, int32_t INDEXHINT, int32_t AVOIDCOL) {
    // A hint below FIRSTINDEX is ignored, so a leftover 0 cannot bring back an index the caller
    // excluded. An inexact hint has no further effect on the scan.
    if (INDEXHINT >= 0 && INDEXHINT <= 255 && INDEXHINT >= FIRSTINDEX) {
        const RGBcolor h = pal[INDEXHINT];
        if (h.r == RED && h.g == GREEN && h.b == BLUE) return INDEXHINT;
    }
    // Only the mean uses this value. A red of 1279 against an entry's 255 would otherwise give a
    // mean of 767 and so a blue weight of 0.
    const int32_t cappedred = std::clamp(RED, 0, 255);
    // Scripts pass any integers. A component 708 or more outside 0..255 puts
    // every entry at least the starting best away, so the answer is 0 however
    // far out it lies; held to 1024 outside, the weighted squares stay in 32 bits.
    const int32_t red = std::clamp(RED, -1024, 1279), green = std::clamp(GREEN, -1024, 1279),
                  blue = std::clamp(BLUE, -1024, 1279);
    // Colours within 0..255 are at most about 585000 apart, so for them the first entry compared
    // replaces this start.
    int32_t best = 1000000, result = 0;
    for (int32_t i = std::max(FIRSTINDEX, 0); i <= 255; i++) {
        if (i == AVOIDCOL) continue;
        const RGBcolor c = pal[i];
        const int32_t d = distance(red, green, blue, (c.r + cappedred) >> 1, c.r, c.g, c.b);
        if (d == 0) return i;
        if (d < best) {
            best = d;
            result = i;
        }
    }
    return result;
}

int32_t NEARCOLOR(const RGBcolor* pal, int32_t INDEX, int32_t FIRSTINDEX) {
    const RGBcolor c = pal[std::clamp(INDEX, 0, 255)];
    // No hint is passed: with INDEX as the hint, it would be returned at once and a lower twin
    // never found.
    return NEARCOLOR(pal, c.r, c.g, c.b, FIRSTINDEX, -1, -1);
}

int32_t COLOR_DISTANCE(const RGBcolor* pal, int32_t INDEX1, int32_t INDEX2) {
    const RGBcolor a = pal[std::clamp(INDEX1, 0, 255)], b = pal[std::clamp(INDEX2, 0, 255)];
    return distance(a.r, a.g, a.b, (a.r + b.r) >> 1, b.r, b.g, b.b);
}

void FIND_PALETTE_MAPPING(const RGBcolor* inputpal, int32_t inputsize, const RGBcolor* masterpal,
                          int32_t* mapping, int32_t mappingsize, int32_t FIRSTINDEX) {
    const int32_t n = std::min(inputsize, mappingsize);
    for (int32_t i = 0; i < n; i++) {
        const RGBcolor c = inputpal[i];
        // The caller must have filled mapping beforehand, because each old value is read as the
        // hint before it is replaced.
        mapping[i] = NEARCOLOR(masterpal, c.r, c.g, c.b, FIRSTINDEX, mapping[i], -1);
    }
}

// ---- The grid search ---------------------------------------------------------------------

NearColorSearch::NearColorSearch(const RGBcolor* pal, int32_t firstindex)
    : first_(std::max(firstindex, 0)) {
    // A counting sort by cell: count the entries, turn the counts into start positions, then place
    // each entry. Entries of one cell stay in index order, and a firstindex above 255 leaves every
    // cell empty.
    constexpr int n = kCells * kCells * kCells;
    int count[n] = {};
    for (int32_t i = first_; i <= 255; i++) {
        by_index_[i] = {pal[i].r, pal[i].g, pal[i].b, i};
        count[cell_of(pal[i].r, pal[i].g, pal[i].b)]++;
    }
    int fill[n];
    cell_start_[0] = 0;
    for (int k = 0; k < n; k++) {
        fill[k] = cell_start_[k];
        // Cell k is the range from cell_start_[k] up to, not including, cell_start_[k + 1]; the
        // extra last element closes the final cell. The sum never passes 256, so 16 bits hold it.
        cell_start_[k + 1] = (int16_t)(cell_start_[k] + count[k]);
    }
    for (int32_t i = first_; i <= 255; i++)
        entries_[fill[cell_of(pal[i].r, pal[i].g, pal[i].b)]++] = by_index_[i];
}

int32_t NearColorSearch::find(uint8_t r, uint8_t g, uint8_t b, int32_t near) const {
    int32_t best = 1000000, result = 0;
    auto consider = [&](const Entry& e) {
        const int32_t d = distance(r, g, b, (e.r + r) >> 1, e.r, e.g, e.b);
        // Cells are not visited in index order, so ties are settled by index here to agree with
        // NEARCOLOR.
        if (d < best || (d == best && e.index < result)) {
            best = d;
            result = e.index;
        }
    };
    // Starting from a good candidate lowers best early and cuts off more cells. It passes the same
    // comparison as the others, so it cannot change the answer.
    if (near >= first_ && near <= 255) consider(by_index_[near]);
    // How far a value lies outside the range of cell k.
    auto gap = [](int v, int k) {
        // For example, v = 40 lies in cell 1 (32..63), is 9 away from cell 0 and 24 away from cell
        // 2.
        const int lo = k << kShift, hi = lo + (1 << kShift) - 1;
        return v < lo ? lo - v : v > hi ? v - hi : 0;
    };
    // Outward from the colour's own cell along one axis, both ways, while
    // cost(cell) stays within the best.
    auto outward = [&](int v, auto cost, auto visit) {
        const int k0 = v >> kShift;
        for (int k = k0; k < kCells; k++) {
            const int32_t c = cost(gap(v, k));
            // The cost only grows away from k0, so the first cell over best ends this direction. A
            // cell exactly at best is still visited, as it may hold an equally near entry with a
            // lower index.
            if (c > best) break;
            visit(k, c);
        }
        for (int k = k0 - 1; k >= 0; k--) {
            const int32_t c = cost(gap(v, k));
            if (c > best) break;
            visit(k, c);
        }
    };
    // Each level adds its own axis to the cost handed down, so a green layer that is too far away
    // rules out its 64 cells at once.
    outward(g, [](int d) { return 4 * d * d; }, [&](int gy, int32_t gcost) {
        outward(r, [&](int d) { return gcost + 2 * d * d; }, [&](int rx, int32_t rcost) {
            outward(b, [&](int d) { return rcost + 2 * d * d; }, [&](int bz, int32_t) {
                const int cell = (gy * kCells + rx) * kCells + bz;
                for (int i = cell_start_[cell]; i < cell_start_[cell + 1]; i++) consider(entries_[i]);
            });
        });
    });
    return result;
}

// ---- Surfaces to Frames ------------------------------------------------------------------

void QUANTIZE_SURFACE_THRESHOLD(Surface* surf, Frame* fr, const RGBcolor* pal,
                                const QUANTIZEOPTIONS& options, bool quantizing) {
    const uint32_t transparency = options.TRANSPARENCY.col;
    const NearColorSearch search(pal, quantizing ? options.FIRSTINDEX : 256);
    // Neighbouring pixels often share a colour: the last answer is kept.
    uint32_t last_rgb = 0xFFFFFFFFu;
    // last_rgb starts with its top byte set, which a masked colour never has, so the first pixel
    // to be matched always runs the search.
    uint8_t last_index = 0;
    for (int32_t y = 0; y < surf->height; y++) {
        const RGBcolor* in = &surf->pixel32(0, y);
        uint8_t* out = fr->image + (intptr_t)y * fr->pitch;
        for (int32_t x = 0; x < surf->width; x++) {
            const RGBcolor c = in[x];
            const uint32_t rgb = c.col & 0x00FFFFFFu;
            if (rgb == transparency || c.a == 0) {
                out[x] = 0;
            } else if (quantizing) {
                if (rgb != last_rgb) {
                    last_rgb = rgb;
                    last_index = (uint8_t)search.find(c.r, c.g, c.b, last_index);
                }
                out[x] = last_index;
            }
        }
    }
}

Frame* QUANTIZE_SURFACE(Surface*& surf, const RGBcolor* pal, const QUANTIZEOPTIONS& options) {
    if (!surf) return nullptr;
    if (surf->format != SF_32bit) {
        showbug("quantize_surface only works on 32 bit Surfaces (bad "
                "image_import_as_frame_quantized call?)");
        gfx_surfaceDestroy(&surf);
        surf = nullptr;
        return nullptr;
    }
    Frame* ret = FRAME_NEW(surf->width, surf->height);
    if (ret) {
        bool quantizing = true;
        if (options.DITHER) {
            // dither_image is given a width but no pitch, so the rows of both pictures must follow
            // each other without gaps.
            if (surf->width == surf->pitch && surf->width == ret->pitch) {
                dither_image(surf->pColorData, surf->width, surf->height, ret->image, pal, 8,
                             options.FIRSTINDEX);
                quantizing = false;
            } else {
                // Converted by nearest colour instead, so that no pixel is left unset.
                showbug("Can't call dither_image due to pitch mismatch");
            }
        }
        // dither_image is not told the transparency colour, so this pass has to come after it to
        // put index 0 into the transparent pixels.
        QUANTIZE_SURFACE_THRESHOLD(surf, ret, pal, options, quantizing);
    }
    // Also reached when no Frame could be made, so the caller never has surf left to release.
    gfx_surfaceDestroy(&surf);
    surf = nullptr;
    return ret;
}

// ---- Importing as 8 bits ------------------------------------------------------------------

Frame* IMAGE_IMPORT_AS_FRAME_QUANTIZED(const std::string& filename, const RGBcolor* pal,
                                       const QUANTIZEOPTIONS& options) {
    Surface* surf = IMAGE_IMPORT_AS_SURFACE(filename, true);
    if (!surf) return nullptr;
    return QUANTIZE_SURFACE(surf, pal, options);
}

Frame* IMAGE_IMPORT_AS_FRAME_8BIT(const std::string& filename, const RGBcolor* masterpal,
                                  bool KEEP_COL0, RGBcolor TRANSPARENCY) {
    const IMAGEFILEINFO info = IMAGE_READ_INFO(filename);
    if (!info.SUPPORTED) return nullptr;
    if (info.PALETTED) {
        RGBcolor filepal[256] = {};
        Frame* ret = IMAGE_IMPORT_AS_FRAME_PALETTED(filename, filepal);
        if (!ret) return nullptr;
        // The zeros act as hints below the first index of 1 and are therefore ignored.
        std::vector<int32_t> mapping(256, 0);
        FIND_PALETTE_MAPPING(filepal, 256, masterpal, mapping.data(), 256, 1);
        // Without this, index 0 would map to an entry from 1 up and transparent pixels would turn
        // visible. TRANSPARENCY plays no part for paletted files.
        if (KEEP_COL0) mapping[0] = 0;
        REMAP_TO_PALETTE(ret, mapping);
        return ret;
    }
    QUANTIZEOPTIONS options;
    options.FIRSTINDEX = 1;
    options.TRANSPARENCY = TRANSPARENCY;
    options.DITHER = false;
    return IMAGE_IMPORT_AS_FRAME_QUANTIZED(filename, masterpal, options);
}
