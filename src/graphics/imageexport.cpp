/*
 * Writes Frames and Surfaces to BMP, PNG and GIF files. The two _EXPORT_IMAGE functions choose a
 * format from the extension, and the BMP and GIF functions choose again by whether the picture is
 * backed by a Surface and by its pixel format. BMP rows are built in memory and go out through
 * write_bmp; PNG is encoded in memory by LodePNG and then saved by save_bytes; GIF is streamed by
 * the GifWriter into a file opened here. A Palette16 maps pixel values to entries of the master
 * palette. Just the PNG functions return success; the others report problems through the log.
 */
#include "graphics/imageexport.h"

#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/allmodex.h"
#include "graphics/bmp.h"
#include "graphics/gif.h"
#include "graphics/image.h"
#include "graphics/image_internal.h"
#include "storage/filelayer.h"

namespace {

// A stored BMP row of w pixels at bits per pixel, padding included.
size_t bmp_row_bytes(int32_t w, int bits) {
    // Rounds up to whole 32-bit words, as BMP requires. Five pixels at 24 bits are 120 bits: (120
    // + 31) / 32 = 4 words, so 16 bytes, of which the last is padding.
    return ((size_t)bits * (size_t)w + 31) / 32 * 4;
}

// Writes the colour table and the rows (bottom row first) after the header.
void write_bmp(const std::string& filename, int32_t w, int32_t h, int bits,
               const std::vector<RGBcolor>& table, const std::vector<uint8_t>& rows) {
    // Gives back an open file positioned after the header, or a negative number when there is
    // nothing to write to. From here on this function has to close it.
    const int32_t bf = WRITE_BMP_HEADER(filename, w, h, bits);
    if (bf < 0) return;
    std::vector<uint8_t> entries;
    entries.reserve(table.size() * 4);
    // BMP stores a table entry as blue, green, red and a reserved zero. A 24-bit picture passes an
    // empty table, and its rows follow the header directly.
    for (const RGBcolor c : table) entries.insert(entries.end(), {c.b, c.g, c.r, 0});
    if (!entries.empty()) file_put(bf, -1, entries.data(), entries.size());
    file_put(bf, -1, rows.data(), rows.size());
    file_close(bf);
}

// Guards the exporters that read fr->image directly; who names the caller in the report.
bool frame_has_pixels(Frame* fr, const char* who) {
    if (fr && fr->image) return true;
    debugc(errError, std::string(who) + ":  NULL Frame.image");
    return false;
}

// Writes the bytes through the file layer; LodePNG's error number for a file
// that cannot be written, else 0.
uint32_t save_bytes(const std::string& filename, const unsigned char* data, size_t size) {
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE, fh) != 0) return 79;
    const bool written = file_put(fh, 1, data, size);
    // Closed even after a failed write, and the result counts too, because buffered data may fail
    // to reach the disk until then.
    const bool closed = file_close(fh) == 0;
    return written && closed ? 0 : 79;
}

}  // namespace

// ---- By extension ----------------------------------------------------------------------

void FRAME_EXPORT_IMAGE(Frame* fr, const std::string& filename, const RGBcolor* masterpal,
                        Palette16* pal) {
    // The frame's own palette is passed along, and the PNG and GIF exports are asked for without
    // the fast and transparent options.
    switch (IMAGE_FILE_TYPE(filename)) {
        case IMBMP:
            FRAME_EXPORT_BMP(filename, fr, masterpal, pal);
            break;
        case IMPNG:
            FRAME_EXPORT_PNG(fr, filename, masterpal, pal, false);
            break;
        case IMGIF:
            FRAME_EXPORT_GIF(fr, filename, masterpal, pal, false);
            break;
        default:
            DEBUG("Can't write image: unknown or unsupported file extension: " + filename);
            break;
    }
}

void SURFACE_EXPORT_IMAGE(Surface* surf, const std::string& filename) {
    switch (IMAGE_FILE_TYPE(filename)) {
        case IMBMP:
            // A Surface brings no palette of its own, so INTPAL supplies the colours if it turns
            // out to be 8-bit.
            SURFACE_EXPORT_BMP(filename, surf, INTPAL);
            break;
        case IMPNG:
            SURFACE_EXPORT_PNG(surf, filename, INTPAL, nullptr, false);
            break;
        case IMGIF:
            SURFACE_EXPORT_GIF(surf, filename, false);
            break;
        default:
            DEBUG("Can't write image: unknown or unsupported file extension: " + filename);
            break;
    }
}

// ---- BMP ---------------------------------------------------------------------------------

void FRAME_EXPORT_BMP(const std::string& filename, Frame* fr, const RGBcolor* masterpal,
                      Palette16* pal) {
    // The palette is tested first: with one given, the result is a 4-bit file even if the Frame is
    // backed by a Surface. A null Frame ends up in a function that reports it.
    if (pal)
        FRAME_EXPORT_BMP4(filename, fr, masterpal, pal);
    else if (fr && fr->surf)
        SURFACE_EXPORT_BMP(filename, fr->surf, masterpal);
    else
        FRAME_EXPORT_BMP8(filename, fr, masterpal);
}

void SURFACE_EXPORT_BMP(const std::string& filename, Surface* surf, const RGBcolor* masterpal) {
    if (!surf) return;
    // An 8-bit Surface is written through the Frame it views, since the 8-bit writer takes a
    // Frame; without a base_frame there is nothing to hand over.
    if (surf->format == SF_32bit)
        SURFACE_EXPORT_BMP24(filename, surf);
    else if (surf->base_frame)
        FRAME_EXPORT_BMP8(filename, surf->base_frame, masterpal);
    else
        showbug("surface_export_bmp: SF_8bit not supported");
}

void SURFACE_EXPORT_BMP24(const std::string& filename, Surface* surf) {
    if (!surf) return;
    if (surf->format == SF_8bit) {
        showbug("surface_export_bmp24 got 8bit Surface");
        return;
    }
    const size_t stride = bmp_row_bytes(surf->width, 24);
    // Filled with zeros, which is what the padding bytes at the end of each row keep.
    std::vector<uint8_t> rows(stride * (size_t)std::max(surf->height, 0), 0);
    for (int32_t y = 0; y < surf->height; y++) {
        // Rows are stored bottom first: with a height of 3, y = 0 lands in stored row 2 and y = 2
        // in stored row 0.
        uint8_t* out = &rows[stride * (size_t)(surf->height - 1 - y)];
        const RGBcolor* in = &surf->pixel32(0, y);
        for (int32_t x = 0; x < surf->width; x++) {
            *out++ = in[x].b;
            *out++ = in[x].g;
            *out++ = in[x].r;
        }
    }
    write_bmp(filename, surf->width, surf->height, 24, {}, rows);
}

void FRAME_EXPORT_BMP8(const std::string& filename, Frame* fr, const RGBcolor* masterpal) {
    if (!frame_has_pixels(fr, "FRAME_EXPORT_BMP8")) return;
    const size_t stride = bmp_row_bytes(fr->w, 8);
    std::vector<uint8_t> rows(stride * (size_t)fr->h, 0);
    // The Frame's rows are pitch bytes apart and the file's stride bytes apart, so just the w
    // pixels of each row are copied and the padding stays zero.
    for (int32_t y = 0; y < fr->h; y++)
        memcpy(&rows[stride * (size_t)(fr->h - 1 - y)], fr->image + (intptr_t)y * fr->pitch,
               (size_t)fr->w);
    // The whole table is written, so masterpal has to have 256 entries.
    write_bmp(filename, fr->w, fr->h, 8, std::vector<RGBcolor>(masterpal, masterpal + 256), rows);
}

void FRAME_EXPORT_BMP4(const std::string& filename, Frame* fr, const RGBcolor* masterpal,
                       Palette16* pal) {
    if (!frame_has_pixels(fr, "FRAME_EXPORT_BMP4")) return;
    std::vector<RGBcolor> table(16);
    // Pixel value i means master colour pal->col[i]. All 16 entries are read whatever numcolors
    // says.
    for (int i = 0; i < 16; i++) table[i] = masterpal[pal->col[i]];
    const size_t stride = bmp_row_bytes(fr->w, 4);
    // Has to start as zeros because the pixels are ORed in two to a byte. Pixels 3 and 10 side by
    // side become 0x3A, and a value above 15 keeps just its low four bits.
    std::vector<uint8_t> rows(stride * (size_t)fr->h, 0);
    for (int32_t y = 0; y < fr->h; y++) {
        uint8_t* out = &rows[stride * (size_t)(fr->h - 1 - y)];
        const uint8_t* in = fr->image + (intptr_t)y * fr->pitch;
        // Left pixel in the high nibble; an odd width leaves the last low nibble 0.
        for (int32_t x = 0; x < fr->w; x++)
            out[x / 2] |= (uint8_t)((in[x] & 15) << (x % 2 ? 0 : 4));
    }
    write_bmp(filename, fr->w, fr->h, 4, table, rows);
}

// ---- PNG ---------------------------------------------------------------------------------

bool FRAME_EXPORT_PNG(Frame* fr, const std::string& filename, const RGBcolor* masterpal,
                      Palette16* pal, bool fast) {
    // Wraps the Frame in a temporary Surface so that one encoder serves both kinds; the view is
    // destroyed again whether or not the export worked.
    Surface* view = nullptr;
    if (!fr || gfx_surfaceCreateFrameView(fr, &view) != 0 || !view) return false;
    const bool ok = SURFACE_EXPORT_PNG(view, filename, masterpal, pal, fast);
    gfx_surfaceDestroy(&view);
    return ok;
}

bool SURFACE_EXPORT_PNG(Surface* surf, const std::string& filename, const RGBcolor* masterpal,
                        Palette16* pal, bool fast) {
    if (!surf) return false;
    PngState state;
    LodePNGState& s = state.s;
    s.info_raw.bitdepth = 8;
    s.info_png.color.bitdepth = 8;
    // A smaller search window makes compression quicker and usually the file larger. LodePNG
    // accepts just powers of two here.
    s.encoder.zlibsettings.windowsize = fast ? 512 : 4096;
    const size_t w = (size_t)std::max(surf->width, 0), h = (size_t)std::max(surf->height, 0);
    std::vector<uint8_t> raw;
    if (surf->format == SF_32bit) {
        // Alpha is left out. The PNG side stays on LodePNG's automatic choice, which may pick a
        // smaller colour type that holds the same colours.
        s.info_raw.colortype = LCT_RGB;
        uint8_t* px = surface32_to_pixels(surf, PIXFMT_RGB);
        // LODEPNGERR gives back the 83 it was passed, so this logs the error and returns false.
        if (!px) return LODEPNGERR(83, "SURFACE_EXPORT_PNG") == 0;  // out of memory
        raw.assign(px, px + w * h * 3);
        free(px);
    } else {
        s.info_raw.colortype = LCT_PALETTE;
        s.info_png.color.colortype = LCT_PALETTE;
        // Otherwise LodePNG would choose the file's colour type and depth by itself, and the
        // palette set up below might not be kept.
        s.encoder.auto_convert = 0;
        const int n = pal ? std::clamp(pal->numcolors, 0, 256) : 256;
        for (int i = 0; i < n; i++) {
            // With a palette, index i goes through pal->col to a master colour; without one it is
            // the master index itself. The entries are added to both colour modes so that the two
            // palettes are identical.
            const RGBcolor c = masterpal[pal ? pal->col[i] : i];
            lodepng_palette_add(&s.info_png.color, c.r, c.g, c.b, 255);
            lodepng_palette_add(&s.info_raw, c.r, c.g, c.b, 255);
        }
        // Both sides at the file's depth, so that LodePNG copies the indices
        // as they are instead of matching colours (twins would swap).
        const unsigned bits = n <= 16 ? 4 : 8;
        s.info_raw.bitdepth = s.info_png.color.bitdepth = bits;
        const size_t stride = bits == 4 ? (w + 1) / 2 : w;
        // Zeroed because the 4-bit branch ORs its pixels into the bytes.
        raw.assign(stride * h, 0);
        for (size_t y = 0; y < h; y++) {
            const uint8_t* in = surf->pPaletteData + y * (size_t)surf->pitch;
            uint8_t* out = &raw[y * stride];
            if (bits == 8)
                memcpy(out, in, w);
            else
                for (size_t x = 0; x < w; x++)
                    out[x / 2] |= (uint8_t)((in[x] & 15) << (x % 2 ? 0 : 4));
        }
    }
    unsigned char* encoded = nullptr;
    size_t encoded_size = 0;
    uint32_t error = lodepng_encode(&encoded, &encoded_size, raw.data(), (unsigned)w, (unsigned)h, &s);
    // Saved just after a successful encode, so a failed one doesn't touch the file and its own
    // error number is the one logged.
    if (!error) error = save_bytes(filename, encoded, encoded_size);
    // encoded began as null, so this is also right when the encoder produced nothing.
    free(encoded);
    LODEPNGERR(error, "SURFACE_EXPORT_PNG");
    return error == 0;
}

// ---- GIF ---------------------------------------------------------------------------------

int32_t BITDEPTH_NEEDED(int32_t n) {
    // Counts the bits of the highest index, n - 1: 16 colours need 4 bits (index 15), 17 need 5
    // (index 16), and 1 or fewer need 0.
    int32_t bits = 0;
    for (uint32_t m = (uint32_t)std::max(n - 1, 0); m > 0; m >>= 1) bits++;
    return bits;
}

void GIFPALETTE_FROM_PAL(GIFPALETTE& gpal, const RGBcolor* masterpal, const Palette16* pal) {
    // Entries past the ones filled below stay zero.
    memset(gpal.colors, 0, sizeof gpal.colors);
    if (!pal) {
        gpal.bitDepth = 8;
        for (int i = 0; i < 256; i++) gpal.colors[i] = masterpal[i];
        return;
    }
    const int numcolors = std::clamp(pal->numcolors, 0, 256);
    // One entry is added after the palette's own unless it is already full, and it repeats the
    // colour of entry 0. With numcolors 16, n is 17, the depth becomes 5 and colors[16] equals
    // colors[0].
    const int n = numcolors < 256 ? numcolors + 1 : 256;
    // The GIF format has no palette of one entry.
    gpal.bitDepth = std::max(BITDEPTH_NEEDED(n), 1);
    for (int i = 0; i < n; i++) gpal.colors[i] = masterpal[pal->col[i == numcolors ? 0 : i]];
}

void FRAME_EXPORT_GIF(Frame* fr, const std::string& filename, const RGBcolor* masterpal,
                      Palette16* pal, bool transparent) {
    // A Surface-backed Frame takes the 32-bit route, where masterpal, pal and transparent play no
    // part.
    if (fr && fr->surf) {
        SURFACE_EXPORT_GIF(fr->surf, filename, false);
        return;
    }
    if (!frame_has_pixels(fr, "FRAME_EXPORT_GIF")) return;
    // GifWriteFrame8 is told the width but no pitch, so the rows have to lie directly one after
    // another.
    if (fr->pitch != fr->w) {
        debugc(errShowBug, "FRAME_EXPORT_GIF: pitch doesn't match width");
        return;
    }
    GIFPALETTE gpal;
    GIFPALETTE_FROM_PAL(gpal, masterpal, pal);
    GifWriter writer;
    FILE* f = fopen(filename.c_str(), "wb");
    // A failed fopen isn't tested separately; this branch handles it together with a failed
    // GifBegin, hence the null check before fclose.
    if (!GifBegin(&writer, f, (uint32_t)fr->w, (uint32_t)fr->h, 0, transparent, &gpal)) {
        DEBUG("GifWriter(" + filename + ") failed");
        if (f) fclose(f);
        return;
    }
    // A failed frame is logged and GifEnd still runs, since nothing else here finishes the file
    // once GifBegin has succeeded.
    if (!GifWriteFrame8(&writer, fr->image, (uint32_t)fr->w, (uint32_t)fr->h, 0, nullptr))
        DEBUG("GifWriteFrame8 failed");
    if (!GifEnd(&writer)) DEBUG("GifEnd failed");
}

void SURFACE_EXPORT_GIF(Surface* surf, const std::string& filename, bool dither) {
    if (!surf) {
        debugc(errError, "SURFACE_EXPORT_GIF: NULL Surface");
        return;
    }
    // There is no palette parameter to give 8-bit indices their colours, so just 32-bit Surfaces
    // go further.
    if (surf->format == SF_8bit) {
        debugc(errError, "SURFACE_EXPORT_GIF: 8bit Surface");
        return;
    }
    // Pitch is compared with the width directly, so it counts pixels here. The writer receives no
    // pitch and would read padded rows out of step.
    if (surf->pitch != surf->width) {
        debugc(errError, "SURFACE_EXPORT_GIF: pitch doesn't match width");
        return;
    }
    GifWriter writer;
    FILE* f = fopen(filename.c_str(), "wb");
    // No palette is passed, unlike in FRAME_EXPORT_GIF: the writer has to reduce the 32-bit
    // colours itself, and dither is handed to it with the frame.
    if (!GifBegin(&writer, f, (uint32_t)surf->width, (uint32_t)surf->height, 0, false, nullptr)) {
        DEBUG("GifWriter(" + filename + ") failed");
        if (f) fclose(f);
        return;
    }
    if (!GifWriteFrame(&writer, surf->pColorData, (uint32_t)surf->width, (uint32_t)surf->height,
                       0, 8, dither))
        DEBUG("GifWriteFrame failed");
    if (!GifEnd(&writer)) DEBUG("GifEnd failed");
}
