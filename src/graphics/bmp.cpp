/*
 * Decodes BMP files into 8-bit frames or 32-bit surfaces, and writes the header of new ones.
 * Reading starts with one shared header check, which normalises both header families into a single
 * struct and leaves the handle just past the header, where a palette begins. The importers then
 * seek on to the pixels; the pixel readers consume the file from its current position, so that
 * seek has to come first. Indexed pixels and palette are fetched by separate openings of the same
 * file. Positions passed to the file layer count from 1, so byte offset n is position n + 1, while
 * -1 continues from the current position.
 */
#include "graphics/bmp.h"

#include <cstdio>
#include <cstring>
#include <vector>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "graphics/image.h"
#include "storage/filelayer.h"

namespace {

uint16_t le16(const uint8_t* p) {
    return (uint16_t)(p[0] | p[1] << 8);
}
uint32_t le32(const uint8_t* p) {
    // Each byte is widened to unsigned before shifting, because a high byte shifted by 24 as a
    // plain int would run into the sign bit.
    return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
void put16(uint8_t* p, uint32_t v) {
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

std::string hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

// Bytes of one stored row, padding included.
int64_t row_bytes(int64_t w, int bits) {
    // Rounds the row's bits up to whole 32-bit words. Five pixels at 24 bits are 120 bits: (120 +
    // 31) / 32 = 4 words, so 16 bytes, one of them padding. The 64-bit width keeps bits * w from
    // overflowing.
    return (bits * w + 31) / 32 * 4;
}

// Reads a stored row at a time from the file's current position; the part
// past the end of the file reads as zeros.
class RowReader {
  public:
    RowReader(int32_t bf, int64_t bytes) : bf_(bf), row_((size_t)bytes) {}
    // Hands out the same buffer on each call, so a row is valid only until the next one is read.
    const uint8_t* next() {
        file_get(bf_, -1, row_.data(), row_.size());
        return row_.data();
    }

  private:
    int32_t bf_;
    std::vector<uint8_t> row_;
};

// Byte by byte from the file's current position through a buffer; -1 at the end.
class ByteReader {
  public:
    explicit ByteReader(int32_t bf) : bf_(bf), buf_(65536) {}
    int next() {
        // Both counters start at 0, so the first call fills the buffer as well.
        if (at_ == len_) {
            if (ended_) return -1;
            len_ = file_get(bf_, -1, buf_.data(), buf_.size());
            at_ = 0;
            // A short read marks the end, but the bytes it did deliver are still handed out before
            // -1 is returned.
            if (len_ < buf_.size()) ended_ = true;
            if (len_ == 0) return -1;
        }
        return buf_[at_++];
    }

  private:
    int32_t bf_;
    std::vector<uint8_t> buf_;
    size_t at_ = 0, len_ = 0;
    bool ended_ = false;
};

// The shared decoder of both run-length codings; nibbles for RLE4.
void load_rle(int32_t bf, Frame* fr, bool nibbles) {
    ByteReader in(bf);
    // Position in the picture, starting at the bottom row. It is 64-bit and may lie outside the
    // frame, since the data alone decides how far it moves.
    int64_t x = 0, y = fr->h - 1;
    auto put = [&](int v) {
        // Pixels outside the frame are dropped, yet x still advances, so an overlong run cannot
        // spill into the neighbouring row and later codes keep their place.
        if (x >= 0 && x < fr->w && y >= 0 && y < fr->h) fr->image[y * fr->pitch + x] = (uint8_t)v;
        x++;
    };
    // Rows only ever move up, so once above the top nothing more can land.
    while (y >= 0) {
        const int count = in.next();
        const int value = in.next();
        if (count < 0 || value < 0) break;
        if (count > 0) {
            for (int i = 0; i < count; i++)
                put(nibbles ? (i % 2 == 0 ? value >> 4 : value & 15) : value);
            continue;
        }
        // Escapes: 0 ends the row, 1 ends the picture, 2 moves the position, and 3 to 255 announce
        // that many literal pixels.
        if (value == 0) {
            x = 0;
            y--;
        } else if (value == 1) {
            break;
        } else if (value == 2) {
            const int dx = in.next(), dy = in.next();
            if (dx < 0 || dy < 0) break;
            // Moves right and up without drawing; the pixels passed over keep what the frame
            // already held.
            x += dx;
            y -= dy;
        } else {
            // An absolute run of value pixels, padded to a 16-bit boundary.
            const int bytes = nibbles ? (value + 1) / 2 : value;
            bool cut = false;
            for (int i = 0; i < bytes && !cut; i++) {
                const int b = in.next();
                if (b < 0) {
                    cut = true;
                } else if (nibbles) {
                    put(b >> 4);
                    // With an odd number of nibbles the last low half is filler. For value 5 there
                    // are 3 bytes, and at i = 2 the test 5 < 5 fails, so only the high nibble is
                    // drawn.
                    if (2 * i + 1 < value) put(b & 15);
                } else {
                    put(b);
                }
            }
            if (cut) break;
            // The pad byte must be consumed, or the next pair would be read one byte off.
            if (bytes % 2 == 1 && in.next() < 0) break;
        }
    }
}

// Reads rows of packed indices of bits per pixel (1, 4 or 8).
void load_indexed(int32_t bf, Frame* fr, int bits) {
    RowReader rows(bf, row_bytes(fr->w, bits));
    const int per_byte = 8 / bits, mask = (1 << bits) - 1;
    // Rows are stored bottom first, so the file is read forwards while y counts down.
    for (int32_t y = fr->h - 1; y >= 0; y--) {
        const uint8_t* in = rows.next();
        uint8_t* out = fr->image + (intptr_t)y * fr->pitch;
        if (bits == 8) {
            memcpy(out, in, (size_t)fr->w);
            continue;
        }
        for (int32_t x = 0; x < fr->w; x++) {
            // The leftmost pixel sits in the highest bits. At 4 bits x = 0 gives shift 4 and x = 1
            // gives shift 0; at 1 bit x = 0 gives shift 7.
            const int shift = 8 - bits * (x % per_byte + 1);
            out[x] = (uint8_t)((in[x / per_byte] >> shift) & mask);
        }
    }
}

// Common exit for rejected files: closes the handle and zeroes the caller's copy, so it cannot be
// used or closed again, then stores and logs the reason.
void refuse(const std::string& filename, int32_t& fnum, std::string& errmsg,
            const std::string& msg) {
    if (fnum) file_close(fnum);
    fnum = 0;
    errmsg = msg;
    DEBUGINFO(filename + ": " + msg);
}

// Opens and checks, and seeks to the pixels; 0 on failure (already closed).
int32_t open_at_pixels(const std::string& filename, BITMAPFILEHEADER& fh, BITMAPV3INFOHEADER& info) {
    std::string errmsg;
    const int32_t bf = OPEN_BMP_AND_READ_HEADER(filename, fh, info, errmsg);
    if (bf <= 0) return 0;
    file_seek(bf, (int64_t)fh.bfOffBits + 1);
    return bf;
}

}  // namespace

// Returns the shift of a mask made of exactly eight adjacent bits, or -1. 0x00FF0000 gives 16. The
// second comparison rejects stray lower bits: 0x00FF8000 >> 16 is also 0xFF, but 0xFF << 16
// differs from the mask.
int32_t DECODE_BMP_BITMASK(uint32_t mask) {
    for (int32_t s = 0; s <= 24; s++)
        if (mask >> s == 0xFF && (0xFFu << s) == mask) return s;
    return -1;
}

// Returns an open handle that the caller must close, -1 when the file can't be opened or is
// invalid, or -2 when it uses a feature the loaders don't support. On both negative results
// nothing is left open.
int32_t OPEN_BMP_AND_READ_HEADER(const std::string& filename, BITMAPFILEHEADER& fh,
                                 BITMAPV3INFOHEADER& info, std::string& errmsg) {
    int32_t bf = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, bf) != 0) {
        DEBUG("open_bmp_and_read_header: couldn't open " + filename);
        errmsg = "Couldn't open file";
        return -1;
    }
    uint8_t b[56] = {};
    file_get(bf, 1, b, 14);
    fh = {le16(b), le32(b + 2), le16(b + 6), le16(b + 8), le32(b + 10)};
    if (fh.bfType != 0x4D42) {
        refuse(filename, bf, errmsg, "Is not a BMP file");
        return -1;
    }
    memset(b, 0, sizeof b);
    file_get(bf, 15, b, 4);
    const uint32_t size = le32(b);
    info = {};
    if (size == 12) {
        file_get(bf, 15, b, 12);
        // The 12-byte header has 16-bit dimensions; they are copied into the larger struct so that
        // later code handles one layout.
        const BITMAPCOREHEADER core = {le32(b), (int16_t)le16(b + 4), (int16_t)le16(b + 6),
                                       le16(b + 8), le16(b + 10)};
        info.biSize = 12;
        info.biWidth = core.bcWidth;
        info.biHeight = core.bcHeight;
        info.biPlanes = core.bcPlanes;
        info.biBitCount = core.bcBitCount;
        info.biCompression = BI_RGB;
    } else if (size < 40) {
        refuse(filename, bf, errmsg, "Unsupported DIB header size " + std::to_string(size));
        return -2;
    } else {
        file_get(bf, 15, b, 56);
        info = {le32(b),      (int32_t)le32(b + 4), (int32_t)le32(b + 8), le16(b + 12),
                le16(b + 14), le32(b + 16),         le32(b + 20),         (int32_t)le32(b + 24),
                (int32_t)le32(b + 28), le32(b + 32), le32(b + 36),         le32(b + 40),
                le32(b + 44), le32(b + 48),         le32(b + 52)};
        // What lies beyond a shorter header is not part of it.
        if (size < 56) {
            info.biAlphaMask = 0;
            // A 52-byte header holds the three colour masks but no alpha mask. For a 40-byte one
            // the last 16 bytes read are whatever follows it, such as palette entries.
            if (size != 52) info.biRedMask = info.biGreenMask = info.biBlueMask = 0;
        }
    }
    const uint32_t bits = info.biBitCount, comp = info.biCompression;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32) {
        refuse(filename, bf, errmsg, "Unsupported bitdepth " + std::to_string(bits));
        // Depths 2 and 16 count as unsupported, other unknown ones as invalid.
        return bits == 2 || bits == 16 ? -2 : -1;
    }
    if ((comp == BI_RLE4 && bits != 4) || (comp == BI_RLE8 && bits != 8)) {
        refuse(filename, bf, errmsg,
               "Invalid compression scheme " + std::to_string(comp) + " in " +
                   std::to_string(bits) + "bpp BMP");
        return -1;
    }
    if (comp == BI_BITFIELDS && bits == 32) {
        const uint32_t r = info.biRedMask, g = info.biGreenMask, bl = info.biBlueMask,
                       a = info.biAlphaMask;
        // Alpha may be absent, with a mask of 0, but the three colours must each be a whole byte,
        // because the pixel reader extracts them with a shift and a cast.
        if (DECODE_BMP_BITMASK(r) < 0 || DECODE_BMP_BITMASK(g) < 0 ||
            DECODE_BMP_BITMASK(bl) < 0 || (a != 0 && DECODE_BMP_BITMASK(a) < 0)) {
            refuse(filename, bf, errmsg,
                   "Unsupported BMP RGBA bitmasks " + hex(r) + " " + hex(g) + " " + hex(bl) +
                       " " + hex(a));
            return -2;
        }
    } else if (comp != BI_RGB && comp != BI_RLE8 && comp != BI_RLE4) {
        refuse(filename, bf, errmsg,
               "Unsupported compression scheme " + std::to_string(comp) + " in " +
                   std::to_string(bits) + "-bit BMP");
        return -2;
    }
    // A negative height means the rows are stored top first, while the readers here all start at
    // the bottom.
    if (info.biHeight < 0) {
        refuse(filename, bf, errmsg, "Unsupported non-flipped image");
        return -2;
    }
    // The reads above fetched a fixed 56 bytes whatever the header's size, so the position is set
    // again from biSize. LOADBMPPAL relies on this.
    file_seek(bf, 14 + (int64_t)info.biSize + 1);
    return bf;
}

// Translates the open result for callers that only want to know about the file: 0 unreadable or
// invalid, 1 unsupported, 2 loadable.
int32_t BMPINFO(const std::string& filename, BITMAPV3INFOHEADER& info, std::string& errmsg) {
    BITMAPFILEHEADER fh;
    const int32_t bf = OPEN_BMP_AND_READ_HEADER(filename, fh, info, errmsg);
    if (bf == -1) return 0;
    if (bf == -2) return 1;
    file_close(bf);
    return 2;
}

// ---- Pixel readers -----------------------------------------------------------------------

void LOADBMP32(int32_t bf, Surface* surf, const BITMAPV3INFOHEADER& infohd) {
    const bool fields = infohd.biCompression == BI_BITFIELDS;
    const int32_t rs = DECODE_BMP_BITMASK(infohd.biRedMask), gs = DECODE_BMP_BITMASK(infohd.biGreenMask),
                  bs = DECODE_BMP_BITMASK(infohd.biBlueMask),
                  as = DECODE_BMP_BITMASK(infohd.biAlphaMask);
    // Four bytes per pixel always fill whole 32-bit words, so these rows need no padding.
    RowReader rows(bf, (int64_t)surf->width * 4);
    for (int32_t y = surf->height - 1; y >= 0; y--) {
        const uint8_t* in = rows.next();
        RGBcolor* out = &surf->pixel32(0, y);
        for (int32_t x = 0; x < surf->width; x++, in += 4) {
            RGBcolor c;
            if (fields) {
                const uint32_t px = le32(in);
                c.r = (uint8_t)(px >> rs);
                c.g = (uint8_t)(px >> gs);
                c.b = (uint8_t)(px >> bs);
                // Without an alpha mask the pixel becomes opaque. The cast keeps just the low
                // eight bits after the shift, which is the whole channel.
                c.a = as < 0 ? 255 : (uint8_t)(px >> as);
            } else {
                c.b = in[0];
                c.g = in[1];
                c.r = in[2];
                c.a = in[3];
            }
            out[x] = c;
        }
    }
}

void LOADBMP24(int32_t bf, Surface* surf) {
    // The row size includes the padding, so each row starts aligned even though the loop stops
    // after width * 3 bytes.
    RowReader rows(bf, row_bytes(surf->width, 24));
    for (int32_t y = surf->height - 1; y >= 0; y--) {
        const uint8_t* in = rows.next();
        RGBcolor* out = &surf->pixel32(0, y);
        for (int32_t x = 0; x < surf->width; x++, in += 3) {
            RGBcolor c;
            c.b = in[0];
            c.g = in[1];
            c.r = in[2];
            c.a = 255;
            out[x] = c;
        }
    }
}

void LOADBMP8(int32_t bf, Frame* fr) {
    load_indexed(bf, fr, 8);
}
void LOADBMP4(int32_t bf, Frame* fr) {
    load_indexed(bf, fr, 4);
}
void LOADBMP1(int32_t bf, Frame* fr) {
    load_indexed(bf, fr, 1);
}
void LOADBMPRLE8(int32_t bf, Frame* fr) {
    load_rle(bf, fr, false);
}
void LOADBMPRLE4(int32_t bf, Frame* fr) {
    load_rle(bf, fr, true);
}

// ---- Importers ---------------------------------------------------------------------------------

Frame* FRAME_IMPORT_BMP_RAW(const std::string& filename) {
    BITMAPFILEHEADER fh;
    BITMAPV3INFOHEADER info;
    const int32_t bf = open_at_pixels(filename, fh, info);
    if (!bf) return nullptr;
    if (info.biBitCount > 8) {
        file_close(bf);
        showbug("frame_import_bmp_raw should not have been called!");
        return nullptr;
    }
    if (!image_size_importable(info.biWidth, info.biHeight, filename)) {
        file_close(bf);
        return nullptr;
    }
    Frame* ret = FRAME_NEW(info.biWidth, info.biHeight, 1, true);
    if (!ret) {
        file_close(bf);
        return nullptr;
    }
    const uint32_t comp = info.biCompression;
    // No compression test is needed here: the header check lets 1-bit files through only as
    // BI_RGB.
    if (info.biBitCount == 1) {
        LOADBMP1(bf, ret);
    } else if (info.biBitCount == 4 && comp == BI_RGB) {
        LOADBMP4(bf, ret);
    } else if (info.biBitCount == 4 && comp == BI_RLE4) {
        LOADBMPRLE4(bf, ret);
    } else if (info.biBitCount == 8 && comp == BI_RGB) {
        LOADBMP8(bf, ret);
    } else if (info.biBitCount == 8 && comp == BI_RLE8) {
        LOADBMPRLE8(bf, ret);
    } else {
        DEBUG(std::string("frame_import_bmp_raw should not have been called, bad ") +
              (info.biBitCount == 4 ? "4" : "8") + "-bit compression");
    }
    file_close(bf);
    return ret;
}

// Files of 24 or 32 bits become 32-bit surfaces regardless of always_32bit. Indexed ones stay
// 8-bit unless it is set, in which case the file's palette is applied. Returns nullptr on failure.
Surface* SURFACE_IMPORT_BMP(const std::string& filename, bool always_32bit) {
    BITMAPFILEHEADER fh;
    BITMAPV3INFOHEADER info;
    const int32_t bf = open_at_pixels(filename, fh, info);
    if (!bf) return nullptr;
    if (!image_size_importable(info.biWidth, info.biHeight, filename)) {
        file_close(bf);
        return nullptr;
    }
    Surface* ret = nullptr;
    if (info.biBitCount >= 24) {
        if (gfx_surfaceCreate(info.biWidth, info.biHeight, SF_32bit, SU_Staging, &ret) == 0) {
            if (info.biBitCount == 24)
                LOADBMP24(bf, ret);
            else
                LOADBMP32(bf, ret, info);
        } else {
            ret = nullptr;
        }
        file_close(bf);
        return ret;
    }
    // The indexed importers open the file again for themselves.
    file_close(bf);
    Frame* fr = FRAME_IMPORT_BMP_RAW(filename);
    if (!fr) return nullptr;
    if (always_32bit) {
        RGBcolor pal[256] = {};
        LOADBMPPAL(filename, pal);
        ret = FRAME_TO_SURFACE32(fr, pal, nullptr);
    } else if (gfx_surfaceCreateFrameView(fr, &ret) != 0) {
        ret = nullptr;
    }
    FRAME_UNLOAD(&fr);
    return ret;
}

// Returns the file's bit depth, or 0 with pal untouched when the header is refused. Otherwise all
// 256 colours are first set to black, so entries beyond a small palette stay black; alpha is not
// changed.
int32_t LOADBMPPAL(const std::string& filename, RGBcolor* pal) {
    BITMAPFILEHEADER fh;
    BITMAPV3INFOHEADER info;
    std::string errmsg;
    const int32_t bf = OPEN_BMP_AND_READ_HEADER(filename, fh, info, errmsg);
    if (bf <= 0) return 0;
    for (int i = 0; i < 256; i++) pal[i].r = pal[i].g = pal[i].b = 0;
    if (info.biBitCount <= 8) {
        // Entries after a 12-byte header are 3 bytes, otherwise 4 with the last one ignored. A
        // 4-bit file with the larger header thus reads 16 * 4 = 64 bytes.
        const int entries = 1 << info.biBitCount, size = info.biSize == 12 ? 3 : 4;
        uint8_t table[256 * 4];
        file_get(bf, -1, table, (size_t)entries * size);
        for (int i = 0; i < entries; i++) {
            pal[i].b = table[i * size];
            pal[i].g = table[i * size + 1];
            pal[i].r = table[i * size + 2];
        }
    } else {
        debugc(errBug, "loadbmppal shouldn't have been called!");
    }
    file_close(bf);
    return info.biBitCount;
}

// ---- Writing ------------------------------------------------------------------------------------

int32_t WRITE_BMP_HEADER(const std::string& filen, int32_t w, int32_t h, int32_t bitdepth) {
    int32_t bf = 0;
    if (OPENFILE(filen, FOR_BINARY | ACCESS_WRITE, bf) != 0) {
        DEBUGERROR("write_bmp_header: couldn't open " + filen);
        return -1;
    }
    const bool paletted = bitdepth <= 8;
    const uint32_t colours = paletted ? 1u << bitdepth : 0;
    // The pixels follow the 54 header bytes and the palette: 54 + 4 * 256 = 1078 at 8 bits, 54 at
    // 24 bits. For 100 by 50 pixels at 8 bits the file size field is then 5000 + 1078 = 6078.
    const uint32_t offbits = 54 + 4 * colours;
    const uint32_t imagesize = (uint32_t)(row_bytes(w, bitdepth) * h);
    uint8_t b[54] = {};
    put16(b, 0x4D42);
    put32(b + 2, imagesize + offbits);
    put32(b + 10, offbits);
    put32(b + 14, 40);
    put32(b + 18, (uint32_t)w);
    put32(b + 22, (uint32_t)h);
    put16(b + 26, 1);
    put16(b + 28, (uint32_t)bitdepth);
    put32(b + 30, BI_RGB);
    put32(b + 34, imagesize);
    put32(b + 38, 2834);
    put32(b + 42, 2834);
    put32(b + 46, colours);
    put32(b + 50, colours);
    file_put(bf, 1, b, sizeof b);
    return bf;
}
