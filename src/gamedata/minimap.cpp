/*
 * Draws a map as a small picture, each tile becoming a zoom by zoom square. CREATEMINIMAP settles
 * the algorithm and zoom, then composes the layers of one tile at a time on a reused work frame
 * and reduces that frame into its cell of the result. Reduction is by smooth scaling through
 * 32-bit surfaces, by random sampling, or by picking a dominant colour; the last two write palette
 * indexes straight into the result. The caller owns the returned frame, and null means it could
 * not be made.
 */
#include "gamedata/minimap.h"

#include <algorithm>
#include <cmath>

#include "foundation/errors.h"
#include "foundation/numbers.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "graphics/surface.h"

namespace {

// The page the current screen is drawn on, or the window's size without one.
XYPAIR current_page_size() {
    // Without the hook page 0 is tried. A number outside VPAGES or an empty entry falls back to
    // the window's resolution.
    const int32_t page = allmodex_hooks.vpage ? allmodex_hooks.vpage() : 0;
    if (page >= 0 && page < static_cast<int64_t>(VPAGES.size()) && VPAGES[page])
        return {VPAGES[page]->w, VPAGES[page]->h};
    return GET_RESOLUTION();
}

int32_t ui_background() {
    return primitive_hooks.uicolor ? primitive_hooks.uicolor(0) : 0;
}

// Rows are pitch bytes apart, which need not equal the width. There is no bounds check, so callers
// keep x and y inside the tile.
uint8_t tile_pixel(const Frame* tile, int32_t x, int32_t y) {
    return tile->image[static_cast<size_t>(y) * tile->pitch + x];
}

}  // namespace

// Takes the largest whole zoom at which both dimensions fit, before the upper cap. A 320 by 200
// page without margins and a 50 by 40 map give 6 across and 5 down, so 5. A map too big for the
// page still gets 1, and the inner max prevents division by zero.
int32_t MINIMAP_ZOOM_AMOUNT(XYPAIR mapsize, XYPAIR margin) {
    const XYPAIR page = current_page_size();
    const int64_t zx = (int64_t{page.W} - margin.W) / std::max(mapsize.W, 1);
    const int64_t zy = (int64_t{page.H} - margin.H) / std::max(mapsize.H, 1);
    return static_cast<int32_t>(std::clamp<int64_t>(std::min(zx, zy), 1, MINIMAP_MAX_ZOOM));
}

Frame* MINIMAP_TILE_SCALED(Frame* composed_tile, int32_t zoom) {
    // INTPAL is the master palette the game shows.
    Surface* full = FRAME_TO_SURFACE32(composed_tile, INTPAL, nullptr);
    if (!full) return nullptr;
    Surface* scaled = surface_scale(full, zoom, zoom);
    gfx_surfaceDestroy(&full);
    if (!scaled) return nullptr;
    Frame* fr = FRAME_WITH_SURFACE(scaled);
    gfx_surfaceDestroy(&scaled);
    return fr;
}

// Picks a random source pixel from the block that output pixel (x, y) covers. With fraction 4, x =
// 2 samples columns 8 to 11. Each call advances prng_state by two draws, so the picture depends on
// the order of calls.
int32_t MINIMAP_PIXEL_SCATTER(int32_t x, int32_t y, float fraction, uint32_t& prng_state,
                              Frame* composed_tile) {
    const double r1 = SIMPLE_RAND(prng_state);
    const double r2 = SIMPLE_RAND(prng_state);
    // A draw of exactly 1.0 would reach one pixel past the tile.
    const int32_t limit = TILE_SIZE - 1;
    const int32_t sx = std::min(static_cast<int32_t>(std::floor((x + r1) * fraction)), limit);
    const int32_t sy = std::min(static_cast<int32_t>(std::floor((y + r2) * fraction)), limit);
    return tile_pixel(composed_tile, std::max(sx, 0), std::max(sy, 0));
}

// Estimates the commonest colour of the block in one pass with three candidate slots instead of a
// full histogram. The counts are not exact totals, because unmatched colours wear them down.
int32_t MINIMAP_PIXEL_RESERVOIR(int32_t x, int32_t y, int32_t zoom, Frame* composed_tile) {
    zoom = std::clamp(zoom, 1, MINIMAP_MAX_ZOOM);
    const int32_t x0 = x * TILE_SIZE / zoom, x1 = std::min((x * TILE_SIZE + TILE_SIZE) / zoom, TILE_SIZE);
    const int32_t y0 = y * TILE_SIZE / zoom, y1 = std::min((y * TILE_SIZE + TILE_SIZE) / zoom, TILE_SIZE);
    int32_t colour[3] = {0, 0, 0}, count[3] = {0, 0, 0};
    int32_t rotate = 0, last = 0;
    for (int32_t sx = x0; sx < x1; ++sx)
        for (int32_t sy = y0; sy < y1; ++sy) {
            const int32_t c = tile_pixel(composed_tile, sx, sy);
            last = c;
            int32_t s = 0;
            while (s < 3 && colour[s] != c) ++s;
            if (s < 3) {
                ++count[s];
                continue;
            }
            // A colour in no slot weakens one slot, and takes it over when the count runs out.
            // Slots take turns at this. For pixels 5, 5, 7, 5 the first 5 takes slot 0, the 7
            // takes slot 1, and 5 wins by 3 to 1.
            if (--count[rotate] <= 0) {
                colour[rotate] = c;
                count[rotate] = 1;
            }
            rotate = (rotate + 1) % 3;
        }
    // The strict comparison gives ties to the lower slot. An empty block has no counts and returns
    // 0.
    int32_t best = 0, answer = last;
    for (int32_t s = 0; s < 3; ++s)
        if (count[s] > best) {
            best = count[s];
            answer = colour[s];
        }
    return answer;
}

Frame* CREATEMINIMAP(std::span<const TILEMAP> tiles, std::span<TILESETDATA* const> tilesets,
                     const TILEMAP* pmapptr, int32_t& zoom, int32_t algorithm) {
    if (tiles.empty()) {
        showbug("createminimap: no tile layers");
        return nullptr;
    }
    // The scaled method produces 32-bit pixels, so with palette-based pages it gives way to the
    // majority method.
    if (!VPAGES_ARE_32BIT() && algorithm == MINIMAPSCALED) algorithm = MINIMAPMAJORITY;
    const TILEMAP& base = tiles[0];
    // zoom is also an output: the caller gets back the automatic or clamped value actually used.
    zoom = zoom == -1 ? MINIMAP_ZOOM_AMOUNT(base.SIZE()) : std::clamp(zoom, 1, MINIMAP_MAX_ZOOM);
    // Sizes are computed in 64 bits so that the limit check below sees the true product rather
    // than an overflowed one.
    const int64_t w = int64_t{std::max(base.WIDE, 0)} * zoom, h = int64_t{std::max(base.HIGH, 0)} * zoom;
    if (w < 1 || h < 1 || w * h > INT32_MAX) {
        showbug("createminimap: a minimap of " + std::to_string(w) + "*" + std::to_string(h) +
                " pixels cannot be made");
        return nullptr;
    }
    const float fraction = static_cast<float>(TILE_SIZE) / static_cast<float>(zoom);
    Frame* result = FRAME_NEW(static_cast<int>(w), static_cast<int>(h), 1, false, false,
                              algorithm == MINIMAPSCALED);
    Frame* work = FRAME_NEW(TILE_SIZE, TILE_SIZE, 1, true);
    if (!result || !work) {
        FRAME_UNLOAD(&result);
        FRAME_UNLOAD(&work);
        return nullptr;
    }
    // A fixed starting state makes the scatter method repeat the same picture for the same input.
    uint32_t prng = 0;
    const bool upper_alone = base.LAYERNUM != 0;
    for (int32_t ty = 0; ty < base.HIGH; ++ty)
        for (int32_t tx = 0; tx < base.WIDE; ++tx) {
            // The work frame still holds the previous tile. Clearing it keeps those pixels from
            // showing wherever an upper layer drawn alone leaves gaps.
            if (upper_alone) FRAME_CLEAR(work, ui_background());
            DRAW_LAYERS_AT_TILE(work, tiles, tilesets, tx, ty, pmapptr);
            if (algorithm == MINIMAPSCALED) {
                Frame* scaled = MINIMAP_TILE_SCALED(work, zoom);
                if (scaled) FRAME_DRAW(scaled, INTPAL, nullptr, tx * zoom, ty * zoom, 1, false, result);
                FRAME_UNLOAD(&scaled);
                continue;
            }
            // Points at the top left pixel of this tile's cell; the loops below add y rows and x
            // columns to it.
            uint8_t* out = result->image + static_cast<size_t>(ty) * zoom * result->pitch +
                           static_cast<size_t>(tx) * zoom;
            for (int32_t x = 0; x < zoom; ++x)
                for (int32_t y = 0; y < zoom; ++y) {
                    const int32_t c = algorithm == MINIMAPSCATTER
                                          ? MINIMAP_PIXEL_SCATTER(x, y, fraction, prng, work)
                                          : MINIMAP_PIXEL_RESERVOIR(x, y, zoom, work);
                    out[static_cast<size_t>(y) * result->pitch + x] = static_cast<uint8_t>(c);
                }
        }
    FRAME_UNLOAD(&work);
    return result;
}

// Wraps the layer and its tileset as one-element spans, without copying the layer, and passes no
// pass map.
Frame* CREATEMINIMAP(const TILEMAP& layer, TILESETDATA* tileset, int32_t& zoom, int32_t algorithm) {
    TILESETDATA* const sets[1] = {tileset};
    return CREATEMINIMAP(std::span<const TILEMAP>(&layer, 1), sets, nullptr, zoom, algorithm);
}
