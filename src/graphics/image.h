// Image files: telling a file's kind from its extension, inspecting a file
// without decoding it (size, depth, palette, validity and a one-line
// description for the file browser), and importing BMP, PNG and JPEG files
// as a 32-bit Surface or as an 8-bit Frame of the file's own colour indices.
// GIF files are recognised by name but cannot be read. The BMP reading itself
// is graphics/bmp.h; matching to the master palette graphics/colormatch.h.
//
// Every importer refuses images below 1 or above 4096 pixels in either
// direction before it allocates anything. Palette arrays are 256 entries,
// passed in cleared. Results are new references (null on failure, logged).
#pragma once

#include <cstdint>
#include <string>

#include "foundation/numbers.h"
#include "graphics/frame.h"
#include "graphics/surface.h"

enum IMAGEFILETYPES : int32_t {
    IMUNKNOWN = 0,
    IMBMP = 1,
    IMGIF = 2,
    IMPNG = 3,
    IMJPEG = 4,
};
// "Invalid", "BMP", "GIF", "PNG", "JPEG", by kind.
extern const char* const IMAGETYPE_NAMES[5];

// The largest width and height anything imports.
constexpr int32_t IMAGE_MAX_SIZE = 4096;

struct IMAGEFILEINFO {
    IMAGEFILETYPES IMAGETYPE = IMUNKNOWN;
    std::string IMAGETYPE_NAME;
    bool SUPPORTED = false;  // it can be imported
    bool VALID = false;      // an image of its kind, perhaps one that cannot be imported
    bool PALETTED = false;
    bool ALPHA = false;
    std::string INFO;   // the one-line description
    std::string ERROR;  // why invalid or unsupported, else empty
    XYPAIR SIZE;
    int32_t BPP = 0;
};

// ---- Inspection -------------------------------------------------------------------
// The kind by the lower-cased extension only.
IMAGEFILETYPES IMAGE_FILE_TYPE(const std::string& filename);
// Reads only the headers. A size above 4096 either way is "Too large!" and
// not supported.
IMAGEFILEINFO IMAGE_READ_INFO(const std::string& filename);
// The inspectors behind it; each sets IMAGETYPE first.
void BMPINFO(const std::string& filename, IMAGEFILEINFO& info);
void PNGINFO(const std::string& filename, IMAGEFILEINFO& info);
void JPEGINFO(const std::string& filename, IMAGEFILEINFO& info);

// ---- PNG -----------------------------------------------------------------------------
// A paletted PNG as a Frame of its indices; pal gets the PNG's palette
// (red, green, blue, alpha) and zeros after its last entry.
Frame* FRAME_IMPORT_PALETTED_PNG(const std::string& filename, RGBcolor* pal);
// A paletted PNG becomes an 8-bit Surface viewing a Frame of its indices
// unless always_32bit; anything else a 32-bit Surface, its alpha dropped.
Surface* SURFACE_IMPORT_PNG(const std::string& filename, bool always_32bit);
// Logs funcname + ": error N " + LodePNG's text when error is not 0; gives error.
uint32_t LODEPNGERR(uint32_t error, const std::string& funcname);

// ---- JPEG ----------------------------------------------------------------------------
// The jpegtran program, or "": looked for once per run. The first failed look
// tells the user that progressive files need it.
std::string GET_JPEGTRAN();
// A baseline copy of a progressive file in the temporary folder (TMPDIR +
// "jpegtran_" + the file's name), or "" when that failed. The caller deletes it.
std::string JPEG_CONVERT_TO_BASELINE(const std::string& filename);
// A 32-bit Surface (alpha 255); a progressive file goes through jpegtran.
Surface* SURFACE_IMPORT_JPEG(const std::string& filename);

// ---- Import by kind ---------------------------------------------------------------------
Surface* IMAGE_IMPORT_AS_SURFACE(const std::string& filename, bool always_32bit);
// A paletted BMP or PNG with its own indices, its palette into pal.
Frame* IMAGE_IMPORT_AS_FRAME_PALETTED(const std::string& filename, RGBcolor* pal);
Frame* IMAGE_IMPORT_AS_FRAME_RAW(const std::string& filename);
// Any importable file as a Frame backed by a 32-bit Surface.
Frame* IMAGE_IMPORT_AS_FRAME_32BIT(const std::string& filename);
// The palette of a BMP or PNG into pal: the BMP's bit depth, 8 for a PNG, 0
// when there is none.
int32_t IMAGE_LOAD_PALETTE(const std::string& filename, RGBcolor* pal);

// ---- Shared by the importers --------------------------------------------------------------
// True for 1..IMAGE_MAX_SIZE both ways; otherwise logs why the file is refused.
bool image_size_importable(int64_t w, int64_t h, const std::string& filename);
