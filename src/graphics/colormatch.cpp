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
    const int32_t dr = r1 - r2, dg = g1 - g2, db = b1 - b2;
    return (((512 + rmean) * dr * dr) >> 8) + 4 * dg * dg + (((767 - rmean) * db * db) >> 8);
}

}  // namespace

int32_t NEARCOLOR(const RGBcolor* pal, int32_t RED, int32_t GREEN, int32_t BLUE,
                  int32_t FIRSTINDEX, int32_t INDEXHINT, int32_t AVOIDCOL) {
    if (INDEXHINT >= 0 && INDEXHINT <= 255 && INDEXHINT >= FIRSTINDEX) {
        const RGBcolor h = pal[INDEXHINT];
        if (h.r == RED && h.g == GREEN && h.b == BLUE) return INDEXHINT;
    }
    const int32_t cappedred = std::clamp(RED, 0, 255);
    int32_t best = 1000000, result = 0;
    for (int32_t i = std::max(FIRSTINDEX, 0); i <= 255; i++) {
        if (i == AVOIDCOL) continue;
        const RGBcolor c = pal[i];
        const int32_t d =
            distance(RED, GREEN, BLUE, (c.r + cappedred) >> 1, c.r, c.g, c.b);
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
        mapping[i] = NEARCOLOR(masterpal, c.r, c.g, c.b, FIRSTINDEX, mapping[i], -1);
    }
}

// ---- The sorted search ----------------------------------------------------------------

NearColorSearch::NearColorSearch(const RGBcolor* pal, int32_t firstindex) {
    for (int32_t i = std::max(firstindex, 0); i <= 255; i++)
        entries_[count_++] = {pal[i].r, pal[i].g, pal[i].b, i};
    std::stable_sort(entries_, entries_ + count_,
                     [](const Entry& a, const Entry& b) { return a.g < b.g; });
    int at = 0;
    for (int g = 0; g <= 256; g++) {
        while (at < count_ && entries_[at].g < g) at++;
        by_green_[g] = at;
    }
}

int32_t NearColorSearch::find(uint8_t r, uint8_t g, uint8_t b) const {
    // 4 * dg * dg never exceeds the distance, so past the entry whose green
    // alone costs more than the best so far nothing can match or tie it.
    int32_t best = 1000000, result = 0;
    auto consider = [&](const Entry& e) {
        const int32_t d = distance(r, g, b, (e.r + r) >> 1, e.r, e.g, e.b);
        if (d < best || (d == best && e.index < result)) {
            best = d;
            result = e.index;
        }
    };
    int up = by_green_[g], down = up - 1;
    bool up_open = up < count_, down_open = down >= 0;
    while (up_open || down_open) {
        if (up_open) {
            const int32_t dg = entries_[up].g - g;
            if (4 * dg * dg > best) {
                up_open = false;
            } else {
                consider(entries_[up]);
                up_open = ++up < count_;
            }
        }
        if (down_open) {
            const int32_t dg = g - entries_[down].g;
            if (4 * dg * dg > best) {
                down_open = false;
            } else {
                consider(entries_[down]);
                down_open = --down >= 0;
            }
        }
    }
    return result;
}

// ---- Surfaces to Frames ------------------------------------------------------------------

void QUANTIZE_SURFACE_THRESHOLD(Surface* surf, Frame* fr, const RGBcolor* pal,
                                const QUANTIZEOPTIONS& options, bool quantizing) {
    const uint32_t transparency = options.TRANSPARENCY.col;
    const NearColorSearch search(pal, quantizing ? options.FIRSTINDEX : 256);
    // Neighbouring pixels often share a colour: the last answer is kept.
    uint32_t last_rgb = 0xFFFFFFFFu;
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
                    last_index = (uint8_t)search.find(c.r, c.g, c.b);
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
            if (surf->width == surf->pitch && surf->width == ret->pitch) {
                dither_image(surf->pColorData, surf->width, surf->height, ret->image, pal, 8,
                             options.FIRSTINDEX);
                quantizing = false;
            } else {
                // Converted by nearest colour instead, so that no pixel is left unset.
                showbug("Can't call dither_image due to pitch mismatch");
            }
        }
        QUANTIZE_SURFACE_THRESHOLD(surf, ret, pal, options, quantizing);
    }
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
        std::vector<int32_t> mapping(256, 0);
        FIND_PALETTE_MAPPING(filepal, 256, masterpal, mapping.data(), 256, 1);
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
