// Windows bitmap files: the headers and their checks, the pixel readers for
// every depth and both run-length codings, the importers built on them, and
// the header writer of the BMP exporters (graphics/imageexport.h).
//
// Pixel rows are stored bottom row first, each padded to a multiple of 4
// bytes (none at 32 bits). The readers trust the header checks of
// OPEN_BMP_AND_READ_HEADER and read zeros past the end of a short file; the
// run-length readers stop there.
#pragma once

#include <cstdint>
#include <string>

#include "graphics/frame.h"
#include "graphics/surface.h"

// The records as stored (little-endian). Every file, whatever its header
// version, is described by a BITMAPV3INFOHEADER.
struct BITMAPFILEHEADER {
    uint16_t bfType;  // 0x4D42, "BM"
    uint32_t bfSize;
    uint16_t bfReserved1, bfReserved2;
    uint32_t bfOffBits;  // where the pixels start, from the start of the file
};
struct BITMAPCOREHEADER {
    uint32_t bcSize;  // 12
    int16_t bcWidth, bcHeight;
    uint16_t bcPlanes, bcBitCount;
};
struct BITMAPV3INFOHEADER {
    uint32_t biSize;
    int32_t biWidth, biHeight;  // a negative height is a top-down file
    uint16_t biPlanes, biBitCount;
    uint32_t biCompression;  // BI_RGB, BI_RLE8, BI_RLE4, BI_BITFIELDS
    uint32_t biSizeImage;
    int32_t biXPelsPerMeter, biYPelsPerMeter;
    uint32_t biClrUsed, biClrImportant;
    uint32_t biRedMask, biGreenMask, biBlueMask, biAlphaMask;
};

constexpr uint32_t BI_RGB = 0, BI_RLE8 = 1, BI_RLE4 = 2, BI_BITFIELDS = 3;

// ---- Reading ------------------------------------------------------------------------
// Opens the file through the file layer and checks both headers: the open file
// number, positioned at the colour table; -1 (not a usable BMP, or it cannot
// be opened) or -2 (valid but unsupported), the file closed and errmsg saying why.
int32_t OPEN_BMP_AND_READ_HEADER(const std::string& filename, BITMAPFILEHEADER& fh,
                                 BITMAPV3INFOHEADER& info, std::string& errmsg);
// 0 not a usable BMP, 1 valid but not importable, 2 importable; info filled
// as far as it was read. The file is closed again.
int32_t BMPINFO(const std::string& filename, BITMAPV3INFOHEADER& info, std::string& errmsg);

// 24 and 32 bits: a new 32-bit Surface. 1, 4 and 8 bits: an 8-bit Surface
// viewing a Frame of the indices, or with always_32bit a 32-bit Surface
// through the file's own colours.
Surface* SURFACE_IMPORT_BMP(const std::string& filename, bool always_32bit);
// A 1-, 4- or 8-bit file as a Frame of its colour indices.
Frame* FRAME_IMPORT_BMP_RAW(const std::string& filename);
// The colour table of a 1-, 4- or 8-bit file into pal (red, green and blue of
// every entry cleared first, alpha left alone): the bit depth, 0 on failure.
int32_t LOADBMPPAL(const std::string& filename, RGBcolor* pal);

// The pixel readers, from the open file's current position into a
// destination of the header's size.
void LOADBMP32(int32_t bf, Surface* surf, const BITMAPV3INFOHEADER& infohd);
void LOADBMP24(int32_t bf, Surface* surf);
void LOADBMP8(int32_t bf, Frame* fr);
void LOADBMP4(int32_t bf, Frame* fr);
void LOADBMP1(int32_t bf, Frame* fr);
// Into a Frame the caller cleared; pixels falling outside it are dropped.
void LOADBMPRLE8(int32_t bf, Frame* fr);
void LOADBMPRLE4(int32_t bf, Frame* fr);

// The shift s (0 to 24) for which mask >> s is exactly 0xFF, else -1.
int32_t DECODE_BMP_BITMASK(uint32_t mask);

// ---- Writing ------------------------------------------------------------------------
// Creates the file through the file layer and writes the 54 header bytes for
// a bottom-up, uncompressed image (colour table space counted for depths up
// to 8): the open file number, or -1 after a log line.
int32_t WRITE_BMP_HEADER(const std::string& filen, int32_t w, int32_t h, int32_t bitdepth);
