/*
 * Builds bitmap fonts and keeps the slot table that text drawing picks from. Plain glyphs come
 * from packed 1-bit data or from image files fetched through font_hooks; the edged and shadowed
 * builders then put a layer 0 beneath a plain font's layer 1. Layer 1 is shared by reference count
 * rather than copied, so fonts derived from one base can be freed in any order. SETFONT runs the
 * whole chain and must build slot 0 first, because the other two derive from it.
 */
#include "graphics/fonts.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/paths.h"
#include "graphics/primitives_internal.h"

FONT* FONTS[FONT_SLOTS] = {};
// Both hooks start null, and the loaders test each pointer before calling it, so a hook that is
// not set counts as a file that is not there.
FontHooks font_hooks;

namespace {

#include "graphics/data/glyphs.inc"

// The braces zero the layer, so SPR stays null until a builder assigns it and FONTLAYER_UNLOAD can
// take a layer that never got pixels.
FONTLAYER* new_layer() {
    FONTLAYER* l = new FONTLAYER{};
    l->REFCOUNT = 1;
    return l;
}

// Null layers and a null PAL let FONT_UNLOAD run on a half-built font.
FONT* new_font() { return new FONT{}; }

FONTLAYER* layer_reference(FONTLAYER* l) {
    if (l) l->REFCOUNT++;
    return l;
}

// The font's own colours for a second font: counted palettes are shared,
// uncounted ones (a single owner) are copied.
Palette16* palette_reference(Palette16* p) {
    if (!p) return nullptr;
    if (p->refcount == PAL16_UNCOUNTED) return PALETTE16_DUPLICATE(p);
    p->refcount++;
    return p;
}

// The refusals shared by the edged and shadowed builders.
bool usable_base(const FONT* basefont, const char* what) {
    const std::string name = what;
    if (!basefont) {
        gfx_report(errShowBug, name + ": NULL font");
        return false;
    }
    if (!basefont->LAYERS[1]) {
        gfx_report(errShowBug, name + ": blank font");
        return false;
    }
    // Both builders read SPR->image straight after this check. Layer 0 is not tested, since
    // neither takes pixels from it.
    if (!basefont->LAYERS[1]->SPR || !basefont->LAYERS[1]->SPR->image) {
        gfx_report(errError, name + ":  NULL Frame.image");
        return false;
    }
    return true;
}

// Packs glyph images (w*h each) one after another into a one-row Frame.
struct GlyphPacker {
    std::vector<uint8_t> pixels;
    // Returns the glyph's start, for use as FONTCHAR::OFFSET. Source padding is dropped, so two
    // 8*8 glyphs start at 0 and 64 whatever their pitch was.
    int32_t add(const uint8_t* src, int w, int h, int pitch) {
        const int32_t at = (int32_t)pixels.size();
        for (int y = 0; y < h; y++) pixels.insert(pixels.end(), src + (intptr_t)y * pitch, src + (intptr_t)y * pitch + w);
        return at;
    }
    // With a single row an OFFSET indexes the image directly. FRAME_NEW refuses a width below 1,
    // hence the one spare pixel when nothing was packed.
    Frame* frame() const {
        Frame* f = FRAME_NEW(std::max<int>((int)pixels.size(), 1), 1, 1, true);
        if (!pixels.empty()) std::memcpy(f->image, pixels.data(), pixels.size());
        return f;
    }
};

}  // namespace

// ---- Slots -------------------------------------------------------------------------------

void SETFONT(const int32_t* font) {
    // Slots 1 and 2 may still hold references to slot 0's glyph layer; it goes with the last of
    // them.
    for (int i = 0; i < 3; i++) FONT_UNLOAD(&FONTS[i]);
    FONTS[0] = FONT_LOADOLD1BIT(font);
    FONTS[1] = FONT_CREATE_EDGED(FONTS[0]);
    FONTS[2] = FONT_CREATE_SHADOWED(FONTS[0], 1, 2);
}

FONT* GET_FONT(int32_t fontnum, bool show_err) {
    // The range test must come before the index. The fallback is slot 0 as it stands, which is
    // null before the first SETFONT.
    if (fontnum >= 0 && fontnum < FONT_SLOTS && FONTS[fontnum]) return FONTS[fontnum];
    if (show_err) gfx_report(errShowBug, "invalid font num " + std::to_string(fontnum));
    return FONTS[0];
}

FONTTYPEENUM GET_FONT_TYPE(const int32_t* font) {
    const int32_t ty = font[0];
    if (ty == FTYPEASCII || ty == FTYPELATIN1) return (FONTTYPEENUM)ty;
    gfx_report(errShowError, "Unknown font type ID " + std::to_string(ty));
    return FTYPEASCII;
}

void SET_FONT_TYPE(int32_t* font, int32_t ty) {
    if (ty != FTYPEASCII && ty != FTYPELATIN1) {
        gfx_report(errShowBug, "SET_FONT_TYPE: bad type " + std::to_string(ty));
        return;
    }
    font[0] = ty;
}

void GETDEFAULTFONT(int32_t* fnt) {
    for (int i = 0; i < FONT_DATA_WORDS; i++) fnt[i] = DEFAULT_FONT_WORDS[i];
}

void GETBROWSERFONT(int32_t* fnt) {
    GETDEFAULTFONT(fnt);
    // Each row is a character code followed by its four words: code 65 overwrites words 260 to
    // 263. Characters without a row keep the default shape.
    for (const auto& g : BROWSER_FONT_GLYPHS)
        for (int k = 0; k < 4; k++) fnt[4 * g[0] + k] = g[1 + k];
}

// ---- Building fonts -----------------------------------------------------------------------

FONT* FONT_LOADOLD1BIT(const int32_t* fnt) {
    FONT* font = new_font();
    FONTLAYER* layer = new_layer();
    font->LAYERS[1] = layer;
    // The glyphs are stacked eight rows each in an 8-wide Frame, so glyph c starts at pixel c *
    // 64.
    layer->SPR = FRAME_NEW(8, 256 * 8);
    font->H = 10;
    font->OFFSET = {0, 0};
    font->COLS = 1;
    uint8_t* px = layer->SPR->image;
    for (int c = 0; c < 256; c++) {
        font->W[c] = 8;
        layer->CHDATA[c] = FONTCHAR{c * 64, 0, 0, 8, 8};
        for (int x = 0; x < 8; x++) {
            const uint32_t word = (uint32_t)fnt[4 * c + x / 2];
            // For glyph 65 and x = 5 this takes word 262 and, x being odd, its high byte; bit 2 of
            // that lands in px[4160 + 16 + 5].
            const uint32_t column = (x % 2 ? word >> 8 : word) & 0xFF;
            for (int y = 0; y < 8; y++) px[c * 64 + y * 8 + x] = (column >> y) & 1;
        }
    }
    return font;
}

FONT* FONT_CREATE_EDGED(const FONT* basefont) {
    if (!usable_base(basefont, "FONT_CREATE_EDGED")) return nullptr;
    const FONTLAYER* glyphs = basefont->LAYERS[1];
    FONT* font = new_font();
    font->LAYERS[1] = layer_reference(basefont->LAYERS[1]);
    FONTLAYER* outline = font->LAYERS[0] = new_layer();
    int32_t total = 0;
    for (int c = 0; c < 256; c++) {
        font->W[c] = basefont->W[c];
        const FONTCHAR& g = glyphs->CHDATA[c];
        // An outline cell is one pixel larger on each side and starts one pixel up and left. For
        // 8*8 glyphs the cells are 10*10, and glyph c starts at 100 * c.
        outline->CHDATA[c] = FONTCHAR{total, (int8_t)(g.OFFX - 1), (int8_t)(g.OFFY - 1), (int8_t)(g.W + 2),
                                      (int8_t)(g.H + 2)};
        total += (g.W + 2) * (g.H + 2);
    }
    outline->SPR = FRAME_NEW(std::max(total, 1), 1, 1, true);
    font->H = basefont->H;
    font->COLS = basefont->COLS;
    // A 1-bit base with COLS 1 gives COLS 2 and outline colour 2. A base that already has an
    // outline colour keeps both values.
    if (basefont->OUTLINE_COL == 0) {
        font->COLS++;
        font->OUTLINE_COL = font->COLS;
    } else {
        font->OUTLINE_COL = basefont->OUTLINE_COL;
    }
    // Shifts the pen's start to make up for the outline's offset of -1.
    font->OFFSET = {1, 1};
    font->PAL = palette_reference(basefont->PAL);

    const uint8_t* src = glyphs->SPR->image;
    uint8_t* dst = outline->SPR->image;
    const uint8_t ink = (uint8_t)font->OUTLINE_COL;
    for (int c = 0; c < 256; c++) {
        const FONTCHAR& g = glyphs->CHDATA[c];
        const FONTCHAR& o = outline->CHDATA[c];
        for (int y = 0; y < g.H; y++)
            for (int x = 0; x < g.W; x++) {
                if (!src[g.OFFSET + y * g.W + x]) continue;
                // For an 8-wide glyph o.W is 10, so ink at (0, 0) has its centre at 11 and marks
                // 10, 12, 1 and 21. The border keeps all four inside the cell; marks that fall
                // under ink are covered when layer 1 is drawn.
                uint8_t* centre = dst + o.OFFSET + (y + 1) * o.W + (x + 1);
                centre[-1] = centre[1] = centre[-o.W] = centre[o.W] = ink;
            }
    }
    return font;
}

FONT* FONT_CREATE_SHADOWED(const FONT* basefont, int32_t xdrop, int32_t ydrop) {
    if (!usable_base(basefont, "FONT_CREATE_SHADOWED")) return nullptr;
    FONT* font = new_font();
    *font = *basefont;
    // The struct copy brought pointers without references, so layer 1 and PAL each get one here.
    // LAYERS[0] is overwritten below and not unloaded, as the old layer still belongs to basefont.
    layer_reference(font->LAYERS[1]);
    font->PAL = palette_reference(basefont->PAL);
    // Layer 0 becomes a copy of the glyphs, moved and recoloured.
    const FONTLAYER* glyphs = basefont->LAYERS[1];
    FONTLAYER* shadow = new_layer();
    std::memcpy(shadow->CHDATA, glyphs->CHDATA, sizeof shadow->CHDATA);
    shadow->SPR = FRAME_DUPLICATE(glyphs->SPR);
    font->LAYERS[0] = shadow;
    if (font->OUTLINE_COL == 0) {
        font->COLS++;
        font->OUTLINE_COL = font->COLS;
    }
    for (FONTCHAR& g : shadow->CHDATA) {
        g.OFFX = (int8_t)(g.OFFX + xdrop);
        g.OFFY = (int8_t)(g.OFFY + ydrop);
    }
    Frame* spr = shadow->SPR;
    for (int y = 0; y < spr->h; y++)
        for (int x = 0; x < spr->w; x++) {
            uint8_t& p = spr->image[(intptr_t)y * spr->pitch + x];
            // Zero pixels stay zero, so only the ink takes the shadow colour.
            if (p) p = (uint8_t)font->OUTLINE_COL;
        }
    return font;
}

FONT* FONT_LOADBMPS(const std::string& directory, const FONT* fallback) {
    FONT* font = new_font();
    FONTLAYER* layer = font->LAYERS[1] = new_layer();
    const FONTLAYER* fb = fallback ? fallback->LAYERS[1] : nullptr;
    GlyphPacker pack;
    int32_t tallest = fallback ? fallback->H : 0;
    for (int c = 0; c < 256; c++) {
        const std::string name = JOIN_PATH(directory, std::to_string(c) + ".bmp");
        const std::string path = font_hooks.finddatafile ? font_hooks.finddatafile(name) : "";
        Frame* img = !path.empty() && font_hooks.load_image_8bit ? font_hooks.load_image_8bit(path) : nullptr;
        FONTCHAR& g = layer->CHDATA[c];
        if (img && img->image) {
            g = FONTCHAR{pack.add(img->image, img->w, img->h, img->pitch), 0, 0, (int8_t)img->w, (int8_t)img->h};
        } else if (fb && fb->SPR && fb->SPR->image) {
            const FONTCHAR& f = fb->CHDATA[c];
            g = f;
            // The fallback glyph keeps its size and offsets but needs a new OFFSET, because its
            // pixels move into this font's own pack. Its row pitch is its own width.
            g.OFFSET = pack.add(fb->SPR->image + f.OFFSET, f.W, f.H, f.W);
        } else {
            if (img) FRAME_UNLOAD(&img);
            DEBUG("font_loadbmps: " + std::to_string(c) + ".bmp missing and fallback font not provided");
            // The layer has no SPR yet, which FONTLAYER_UNLOAD allows for.
            FONT_UNLOAD(&font);
            return nullptr;
        }
        if (img) FRAME_UNLOAD(&img);
        font->W[c] = g.W;
        tallest = std::max<int32_t>(tallest, g.H);
    }
    // The Frame can be made only now that the total is known. OFFSETs are indexes, so they
    // survived each growth of the vector.
    layer->SPR = pack.frame();
    font->H = tallest;
    font->OFFSET = fallback ? fallback->OFFSET : XYPAIR{0, 0};
    font->COLS = fallback ? fallback->COLS : 1;
    return font;
}

FONT* FONT_LOAD_16X16(const std::string& filename) {
    Frame* img = font_hooks.load_image_8bit ? font_hooks.load_image_8bit(filename) : nullptr;
    if (!img || !img->image) {
        if (img) FRAME_UNLOAD(&img);
        gfx_report(errError, "FONT_LOAD_16X16: couldn't load file");
        return nullptr;
    }
    if (img->w % 16 || img->h % 16) {
        DEBUG("font_load_16x16: " + filename + ": bad dimensions " + std::to_string(img->w) + "," +
              std::to_string(img->h));
        FRAME_UNLOAD(&img);
        return nullptr;
    }
    const int cw = img->w / 16, ch = img->h / 16;
    FONT* font = new_font();
    FONTLAYER* layer = font->LAYERS[1] = new_layer();
    GlyphPacker pack;
    for (int c = 0; c < 256; c++) {
        // Character 35 is row 2, column 3 of the grid: with 8*8 cells it starts 16 rows down and
        // 24 pixels across.
        const uint8_t* cell = img->image + (intptr_t)(c / 16) * ch * img->pitch + (c % 16) * cw;
        layer->CHDATA[c] = FONTCHAR{pack.add(cell, cw, ch, img->pitch), 0, 0, (int8_t)cw, (int8_t)ch};
        font->W[c] = cw;
    }
    layer->SPR = pack.frame();
    font->H = ch;
    // Pixel values are palette indexes, so the highest one gives the colour count.
    font->COLS = pack.pixels.empty() ? 0 : *std::max_element(pack.pixels.begin(), pack.pixels.end());
    FRAME_UNLOAD(&img);
    return font;
}

// ---- Freeing -------------------------------------------------------------------------------

void FONT_UNLOAD(FONT** fontpp) {
    if (!fontpp) {
        gfx_report(errShowBug, "FONT_UNLOAD: NULL font");
        return;
    }
    FONT* font = *fontpp;
    if (!font) return;
    FONTLAYER_UNLOAD(&font->LAYERS[0]);
    FONTLAYER_UNLOAD(&font->LAYERS[1]);
    if (font->PAL) PALETTE16_UNLOAD(&font->PAL);
    delete font;
    *fontpp = nullptr;
}

void FONTLAYER_UNLOAD(FONTLAYER** layerpp) {
    if (!layerpp) {
        gfx_report(errShowBug, "FONTLAYER_UNLOAD: NULL ptr");
        return;
    }
    FONTLAYER* layer = *layerpp;
    if (!layer) return;
    // The caller's pointer is cleared even when other fonts keep the layer alive, because this
    // reference is gone either way.
    if (--layer->REFCOUNT <= 0) {
        if (layer->SPR) FRAME_UNLOAD(&layer->SPR);
        delete layer;
    }
    *layerpp = nullptr;
}
