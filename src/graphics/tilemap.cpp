/*
 * Draws tile map layers through a scrolling camera and converts 320x200 planar page files to and
 * from Frames. CALCBLOCK turns a map position into a tile number or -1 for nothing,
 * TRANSLATE_ANIMATED_TILE turns animated numbers into real ones, and a TileView picks that tile
 * out of a vertical strip for the blitter. ANIM1, ANIM2 and BORDERTILE are globals that every
 * layer shares, so SETANIM and SETOUTSIDE have to run before the drawing that depends on them. The
 * page functions reorder bytes between the four-plane file layout and row-by-row pixels.
 */
#include "graphics/tilemap.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/allmodex.h"
#include "graphics/frame.h"
#include "graphics/primitives.h"
#include "storage/filelayer.h"

// Offsets added to animated tile numbers; they keep the values of the last SETANIM, whichever
// tileset those came from.
int32_t ANIM1 = 0;
int32_t ANIM2 = 0;
// Tile shown beyond the map's edges by layer 0, or -1 to make every layer repeat endlessly.
int32_t BORDERTILE = 0;

namespace {

void report(ErrorLevel lvl, const std::string& msg) {
    // The message goes through "%s" so that a percent sign in a file name is not read as a format
    // code.
    _throw_error(lvl, nullptr, 0, "%s", msg.c_str());
}

// Division and remainder rounding toward minus infinity (b > 0).
int32_t floor_div(int32_t a, int32_t b) {
    // Plain division rounds toward zero, which would give tile 0 on both sides of the map's
    // origin. With b = 20, -1 and -20 give -1, and -21 gives -2. The 64-bit step keeps the lowest
    // int32 value from overflowing.
    return (int32_t)(a >= 0 ? a / b : -1 - (-1 - (int64_t)a) / b);
}
int32_t floor_mod(int32_t a, int32_t b) {
    // The remainder takes the sign of a, so -5 % 20 is -5 and becomes 15.
    const int32_t m = a % b;
    return m < 0 ? m + b : m;
}

// Also checks the length of DATA, so a map whose data is shorter than WIDE * HIGH is not read past
// its end. The sign tests come first because negative values would turn huge in the unsigned
// arithmetic.
bool inside(const TILEMAP& map, int32_t x, int32_t y) {
    return x >= 0 && y >= 0 && x < map.WIDE && y < map.HIGH &&
           (uint64_t)map.WIDE * (uint64_t)y + (uint64_t)x < map.DATA.size();
}

// Does no bounds check; call it only after inside() has accepted the position.
uint8_t tile_at(const TILEMAP& map, int32_t x, int32_t y) {
    return map.DATA[(size_t)map.WIDE * (size_t)y + (size_t)x];
}

std::string xy_text(int32_t x, int32_t y) {
    return std::to_string(x) + " " + std::to_string(y);
}

// The 8-bit pixels of a tileset strip, or null (with a report) when it has none.
const uint8_t* strip_pixels(const Frame* strip) {
    if (strip && !strip->surf && strip->image) return strip->image;
    if (strip && strip->surf && strip->surf->format == SF_8bit) return strip->surf->pPaletteData;
    report(errShowBug, "DRAWMAP: the tileset is not an 8-bit Frame");
    return nullptr;
}

bool is32bit(const Frame* f) {
    return f->surf && f->surf->format == SF_32bit;
}

// One tile of a strip as a Frame record that owns nothing.
struct TileView {
    Frame frame{};
    const uint8_t* pixels;
    const uint8_t* mask;
    int32_t count;  // tiles in the strip
    intptr_t stride;

    TileView(Frame* strip, const uint8_t* px) : pixels(px) {
        mask = strip->surf ? nullptr : strip->mask;
        // Tiles are stacked one above the other, and an incomplete tile at the bottom is not
        // counted.
        count = strip->h / TILE_SIZE;
        stride = (intptr_t)TILE_SIZE * strip->pitch;
        frame.w = frame.h = TILE_SIZE;
        frame.pitch = strip->pitch;
        frame.refcount = FRAME_UNCOUNTED;
        frame.arraylen = 1;
    }
    // False for a tile the strip does not hold.
    bool select(int32_t tile) {
        // This is also where the -1 of CALCBLOCK ends up, so callers can pass it on without a test
        // of their own.
        if (tile < 0 || tile >= count) return false;
        frame.image = const_cast<uint8_t*>(pixels) + stride * tile;
        frame.mask = mask ? const_cast<uint8_t*>(mask) + stride * tile : nullptr;
        return true;
    }
};

}  // namespace

// ---- Tile maps -----------------------------------------------------------------------------

int32_t READBLOCK(const TILEMAP& map, int32_t x, int32_t y, int32_t deflt) {
    if (inside(map, x, y)) return tile_at(map, x, y);
    // Callers passing READBLOCK_NO_DEFAULT promise a position inside the map; any other default
    // makes reading outside it a normal, silent case.
    if (deflt == READBLOCK_NO_DEFAULT) {
        report(errShowBug, "illegal readblock call " + xy_text(x, y));
        return 0;
    }
    return deflt;
}

void WRITEBLOCK(TILEMAP& map, int32_t x, int32_t y, int32_t v) {
    if (!inside(map, x, y)) {
        report(errShowBug, "illegal writeblock call " + xy_text(x, y));
        return;
    }
    // Only the low 8 bits of v are kept: 257 is stored as 1.
    map.DATA[(size_t)map.WIDE * (size_t)y + (size_t)x] = (uint8_t)v;
}

// Numbers below 160, including -1, are returned unchanged. 160 to 207 run on ANIM1 and the rest on
// ANIM2, both wrapping within the first 160 tiles. With ANIM1 = 3, tile 165 becomes 168 % 160 = 8;
// with ANIM2 = 7, tile 210 becomes 7 + 162 = 169, then 9.
int32_t TRANSLATE_ANIMATED_TILE(int32_t todraw) {
    if (todraw < 160) return todraw;
    if (todraw < 208) return wrap_add(ANIM1, todraw) % 160;
    return wrap_add(ANIM2, todraw - 48) % 160;
}

void SETANIM(int32_t cycle1, int32_t cycle2) {
    ANIM1 = cycle1;
    ANIM2 = cycle2;
}

void SETANIM(const TILESETDATA& tileset) {
    ANIM1 = wrap_add(tileset.TASTUF[0], tileset.ANIM[0].CYCLE);
    ANIM2 = wrap_add(tileset.TASTUF[20], tileset.ANIM[1].CYCLE);
}

void SETOUTSIDE(int32_t defaulttile) {
    BORDERTILE = defaulttile;
}

int32_t CALCBLOCK(const TILEMAP& tmap, int32_t x, int32_t y, int32_t overheadmode,
                  const TILEMAP* pmapptr) {
    if (BORDERTILE == -1) {
        // A wrapping map repeats; far positions come back in one step.
        if (tmap.WIDE < 1 || tmap.HIGH < 1) return -1;
        // The wrapped position is used for the pass map lookup below as well. On a map 30 wide, x
        // = -1 reads column 29.
        x = floor_mod(x, tmap.WIDE);
        y = floor_mod(y, tmap.HIGH);
    } else if (x < 0 || y < 0 || x >= tmap.WIDE || y >= tmap.HIGH) {
        // Only the bottom layer fills the outside, and not in the overhead pass (mode 2), or the
        // border would be drawn twice and cover what lies between the passes.
        return tmap.LAYERNUM == 0 && (overheadmode == 0 || overheadmode == 1) ? BORDERTILE : -1;
    }
    const int32_t block = READBLOCK(tmap, x, y);
    // Tile 0 means empty on upper layers but is an ordinary tile on layer 0.
    if (block == 0 && tmap.LAYERNUM > 0) return -1;
    // Mode 1 keeps the tiles whose pass map bit 128 is clear and mode 2 those where it is set, so
    // the two passes split a layer without overlap. A position the pass map does not cover counts
    // as not overhead.
    if (overheadmode > 0) {
        if (!pmapptr) {
            report(errShowBug, "calcblock: overheadmode but passmap ptr is NULL");
            return -1;
        }
        if (inside(*pmapptr, x, y)) {
            const bool overhead = tile_at(*pmapptr, x, y) & 128;
            if (overhead != (overheadmode == 2)) return -1;
        } else if (overheadmode == 2) {
            return -1;
        }
    }
    return block;
}

// ---- Drawing ---------------------------------------------------------------------------------

void DRAWMAP(const TILEMAP& tmap, int32_t x, int32_t y, Frame* tilesetsprite, Frame* dest,
             bool trans, int32_t overheadmode, const TILEMAP* pmapptr, bool largetileset,
             Palette16* pal) {
    if (!dest) {
        report(errShowBug, "DRAWMAP: NULL destination");
        return;
    }
    const uint8_t* pixels = strip_pixels(tilesetsprite);
    if (!pixels) return;
    GET_CLIPRECT(dest);
    // Every tile would give -1; one report for the whole layer.
    if (overheadmode > 0 && !pmapptr) {
        report(errShowBug, "calcblock: overheadmode but passmap ptr is NULL");
        return;
    }
    TileView tile(tilesetsprite, pixels);
    const bool to32 = is32bit(dest);
    const int32_t tx0 = floor_div(x, TILE_SIZE), ty0 = floor_div(y, TILE_SIZE);
    int32_t ty = ty0;
    // Starts at or before the top edge so that a partly visible row is drawn. With 20-pixel tiles
    // and y = -5, map row -1 starts at -15 and row 0 at 5; with y = 45, row 2 starts at -5.
    for (int32_t dy = -floor_mod(y, TILE_SIZE); dy < dest->h; dy += TILE_SIZE, ty++) {
        int32_t tx = tx0;
        for (int32_t dx = -floor_mod(x, TILE_SIZE); dx < dest->w; dx += TILE_SIZE, tx++) {
            int32_t todraw = CALCBLOCK(tmap, tx, ty, overheadmode, pmapptr);
            // Translation comes after CALCBLOCK, whose empty test applies to the number stored in
            // the map. Tile 160 with ANIM1 = 0 becomes tile 0 and is still drawn on an upper
            // layer.
            if (!largetileset) todraw = TRANSLATE_ANIMATED_TILE(todraw);
            if (!tile.select(todraw)) continue;
            if (to32)
                FRAME_DRAW(&tile.frame, pal, dx, dy, 1, trans, dest);
            else
                DRAW_CLIPPED(&tile.frame, pal, dx, dy, trans, dest, false);
        }
    }
}

void DRAWMAP(const TILEMAP& tmap, int32_t x, int32_t y, Frame* tilesetsprite, int32_t p,
             bool trans, int32_t overheadmode, const TILEMAP* pmapptr, int32_t ystart,
             int32_t yheight, bool largetileset, Palette16* pal) {
    Frame* page = p >= 0 && (size_t)p < VPAGES.size() ? VPAGES[p] : nullptr;
    if (!page) {
        report(errShowBug, "DRAWMAP: invalid page " + std::to_string(p));
        return;
    }
    // Copied before the calls below can change the shared clip state; the last line of the
    // function puts it back.
    const CLIPSTATE saved = GET_CLIPRECT();
    const CLIPSTATE pageclip = GET_CLIPRECT(page);
    if (yheight == -1) yheight = page->h;
    // The band: the page's rows from ystart, so that camera row y lands on it.
    // A plain page is viewed through a record on the stack; a Surface-backed
    // one needs a Surface view.
    Frame band{};
    Frame* view = nullptr;
    const int64_t top = std::max<int64_t>(0, ystart);
    // The sum is 64-bit so that a large yheight cannot overflow. With ystart 20 and yheight 50 the
    // band covers page rows 20 to 69; a band wholly off the page leaves view null and draws
    // nothing.
    const int64_t bottom = std::min<int64_t>(page->h, (int64_t)ystart + yheight);
    if (bottom > top) {
        if (page->surf) {
            view = FRAME_NEW_VIEW(page, 0, ystart, page->w, yheight);
        } else {
            band.w = page->w;
            band.h = (int32_t)(bottom - top);
            band.pitch = page->pitch;
            band.image = page->image + top * page->pitch;
            band.mask = page->mask ? page->mask + top * page->pitch : nullptr;
            band.refcount = FRAME_UNCOUNTED;
            band.arraylen = 1;
            band.isview = 1;
            band.base = page;
            view = &band;
        }
    }
    if (view) {
        const int32_t shift = (int32_t)top;
        // The clip edges are moved from page rows to band rows: with ystart 20, a clip starting at
        // page row 30 starts at band row 10.
        SETCLIP(pageclip.l, wrap_sub(pageclip.t, shift), pageclip.r, wrap_sub(pageclip.b, shift),
                view);
        DRAWMAP(tmap, x, y, tilesetsprite, view, trans, overheadmode, pmapptr, largetileset, pal);
        // Only a view from FRAME_NEW_VIEW is released; band lives on the stack.
        if (view != &band) FRAME_UNLOAD(&view);
    }
    GET_CLIPRECT() = saved;
}

void DRAWMAP(const TILEMAP& tmap, int32_t x, int32_t y, const TILESETDATA& tileset, int32_t p,
             bool trans, int32_t overheadmode, const TILEMAP* pmapptr, int32_t ystart,
             int32_t yheight, Palette16* pal) {
    // ANIM1 and ANIM2 keep this tileset's values after the call.
    SETANIM(tileset);
    DRAWMAP(tmap, x, y, tileset.SPR, p, trans, overheadmode, pmapptr, ystart, yheight, false, pal);
}

// Composes one map position into composed_tile at 0, 0, in span order, pairing tiles[i] with
// tilesets[i] and stopping at the shorter span. A null tileset skips its layer.
void DRAW_LAYERS_AT_TILE(Frame* composed_tile, std::span<const TILEMAP> tiles,
                         std::span<TILESETDATA* const> tilesets, int32_t tx, int32_t ty,
                         const TILEMAP* pmapptr) {
    if (!composed_tile) return;
    for (size_t i = 0; i < tiles.size() && i < tilesets.size(); i++) {
        const TILESETDATA* tileset = tilesets[i];
        if (!tileset) continue;
        // Set for each layer because each tileset may be at a different point of its animation.
        SETANIM(*tileset);
        int32_t todraw = CALCBLOCK(tiles[i], tx, ty, 0, nullptr);
        if (todraw >= 0) {
            const uint8_t* pixels = strip_pixels(tileset->SPR);
            TileView tile(tileset->SPR, pixels);
            if (pixels && tile.select(TRANSLATE_ANIMATED_TILE(todraw)))
                FRAME_DRAW(&tile.frame, nullptr, 0, 0, 1, tiles[i].LAYERNUM > 0, composed_tile);
        }
        // When layer 0 is marked overhead here, the layers after it are left out. The default of 0
        // makes a position outside the pass map count as unmarked, without a report.
        if (tiles[i].LAYERNUM == 0 && pmapptr && (READBLOCK(*pmapptr, tx, ty, 0) & 128)) break;
    }
}

// ---- MXS pages ---------------------------------------------------------------------------------

namespace {

// MXS_ROW is the bytes one plane holds for one row: 80, for every fourth pixel of 320.
constexpr int32_t MXS_W = 320, MXS_H = 200, MXS_ROW = MXS_W / 4;

void log_if_slow(double start, const std::string& what) {
    // The clock counts in seconds; anything up to a tenth of a second goes unlogged.
    const double took = allmodex_clock.now() - start;
    if (took > 0.1)
        DEBUGINFO(what + " took " + std::to_string((int64_t)std::nearbyint(took * 1000)) + "ms");
}

}  // namespace

// Null is returned only when the Frame cannot be allocated. Other failures are reported and still
// give a 320x200 page, which the caller has to unload either way.
Frame* FRAME_LOAD_MXS(const std::string& filen, int32_t record) {
    const double start = allmodex_clock.now();
    Frame* page = FRAME_NEW(MXS_W, MXS_H, 1, true);
    if (!page) return nullptr;
    if (record < 0) {
        report(errBug,
               "frame_load_mxs: attempted to read a negative record number " +
                   std::to_string(record));
        return page;
    }
    int32_t fh = 0;
    if (OPENFILE(filen, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUGERROR("frame_load_mxs: Couldn't open " + filen);
        return page;
    }
    const int64_t size = file_lof(fh);
    // The whole record has to be present: record 2 needs a file of at least three pages.
    if (size < ((int64_t)record + 1) * MXS_PAGE_BYTES) {
        DEBUGERROR("frame_load_mxs: wanted page " + std::to_string(record) + "; " + filen +
                   " is only " + std::to_string(size) + " bytes");
        file_close(fh);
        return page;
    }
    std::vector<uint8_t> planes(MXS_PAGE_BYTES);
    // File positions count from 1, hence the + 1.
    file_get(fh, (int64_t)record * MXS_PAGE_BYTES + 1, planes.data(), planes.size());
    file_close(fh);
    const uint8_t* in = planes.data();
    for (int p = 0; p < 4; p++)
        for (int y = 0; y < MXS_H; y++) {
            // Plane p holds columns p, p + 4, p + 8 and so on, so byte 2 of a row in plane 1 is
            // pixel x = 9. The loops use up 4 * 200 * 80 = 64000 bytes in file order.
            uint8_t* row = page->image + (intptr_t)y * page->pitch + p;
            for (int i = 0; i < MXS_ROW; i++) row[4 * i] = *in++;
        }
    log_if_slow(start, "FRAME_LOAD_MXS(" + filen + ")");
    return page;
}

void LOADMXS(const std::string& filen, int32_t record, Frame* dest) {
    if (!dest) return;
    // Clearing first leaves colour 0 wherever the page does not reach.
    FRAME_CLEAR(dest, 0);
    Frame* page = FRAME_LOAD_MXS(filen, record);
    if (!page) return;
    FRAME_DRAW(page, nullptr, 0, 0, 1, false, dest);
    FRAME_UNLOAD(&page);
}

// The reverse of FRAME_LOAD_MXS, in the same plane order. Pixels beyond 320x200 are dropped, and
// only the bytes of the given record are written.
void STOREMXS(const std::string& fil, int32_t record, Frame* fr) {
    if (!fr || !fr->image) {
        report(errError, "STOREMXS:  NULL Frame.image");
        return;
    }
    if (record < 0) {
        report(errBug,
               "storemxs: attempted to write a negative record number " + std::to_string(record));
        return;
    }
    // Pixels beyond a smaller Frame are stored as colour 0.
    std::vector<uint8_t> planes(MXS_PAGE_BYTES);
    uint8_t* out = planes.data();
    for (int p = 0; p < 4; p++)
        for (int y = 0; y < MXS_H; y++)
            for (int i = 0; i < MXS_ROW; i++) {
                const int x = 4 * i + p;
                *out++ = x < fr->w && y < fr->h ? fr->image[(intptr_t)y * fr->pitch + x] : 0;
            }
    int32_t fh = 0;
    if (OPENFILE(fil, FOR_BINARY | ACCESS_READ_WRITE, fh) != 0) return;
    file_put(fh, (int64_t)record * MXS_PAGE_BYTES + 1, planes.data(), planes.size());
    file_close(fh);
}

// Returns a new strip one tile wide that the caller owns; spr is only read.
Frame* MXS_FRAME_TO_TILESET(Frame* spr) {
    if (!spr || !spr->image) {
        report(errError, "MXS_FRAME_TO_TILESET:  NULL Frame.image");
        return nullptr;
    }
    Frame* strip = FRAME_NEW(TILE_SIZE, TILE_SIZE * TILESET_STRIP_TILES, 1, true);
    if (!strip) return nullptr;
    // The page is 16 tiles across and 10 down; a smaller Frame gives colour 0 beyond its edges.
    for (int t = 0; t < TILESET_STRIP_TILES; t++) {
        // Tile 17 is taken from column 1 of tile row 1, pixel 20, 20, and starts at row 340 of the
        // strip.
        const int px = (t % 16) * TILE_SIZE, py = (t / 16) * TILE_SIZE;
        for (int row = 0; row < TILE_SIZE && py + row < spr->h; row++) {
            // On a Frame 310 wide, tile 15 starts at 300 and gets only 10 pixels a row; a tile
            // wholly past the right edge is left as allocated.
            const int n = std::min(TILE_SIZE, spr->w - px);
            if (n <= 0) break;
            memcpy(strip->image + (intptr_t)(t * TILE_SIZE + row) * strip->pitch,
                   spr->image + (intptr_t)(py + row) * spr->pitch + px, n);
        }
    }
    return strip;
}
