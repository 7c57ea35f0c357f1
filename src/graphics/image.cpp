/*
 * Recognises an image file by its extension, inspects it without a full decode, and imports it as
 * a Surface or a Frame. The IMAGE_ functions switch on the kind and hand over to a BMP, PNG or
 * JPEG function; PNG pixels come through decode_png and LodePNG, JPEG pixels through the uj
 * decoder, after jpegtran has rewritten a progressive file. Failures are reported and come back as
 * null, an empty string, 0, or flags left false in IMAGEFILEINFO. The outcome of the jpegtran
 * search is kept between calls in two file-level variables.
 */
#include "graphics/image.h"

#include <lodepng.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/debuglog.h"
#include "foundation/errors.h"
#include "foundation/files.h"
#include "foundation/folders.h"
#include "foundation/os_posix.h"
#include "foundation/paths.h"
#include "foundation/util.h"
#include "graphics/bmp.h"
#include "graphics/image_internal.h"
#include "graphics/jpegdecoder.h"
#include "storage/filelayer.h"

// Indexed directly by an IMAGEFILETYPES value in IMAGE_READ_INFO, so the order has to follow the
// enum: IMPNG is 3 and picks "PNG".
const char* const IMAGETYPE_NAMES[5] = {"Invalid", "BMP", "GIF", "PNG", "JPEG"};

namespace {

// The remembered answer of GET_JPEGTRAN.
bool jpegtran_searched = false;
// Empty while jpegtran_searched is set means that the search failed, which differs from not having
// looked yet.
std::string jpegtran_path;

// Upper-case hexadecimal with no prefix or leading zeros: 26 gives "1A". A 32-bit value needs at
// most eight digits, so the buffer can't overflow.
std::string hex(uint32_t v) {
    char buf[16];
    snprintf(buf, sizeof buf, "%X", v);
    return buf;
}

// LodePNG allocates with malloc by default, so its buffers have to go back through free, not
// delete.
struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};
using MallocBytes = std::unique_ptr<unsigned char, FreeDeleter>;

// Decodes the whole file to raw pixels of the asked colour type at 8 bits;
// null after a report. state gets the file's own colour mode and palette.
MallocBytes decode_png(const std::string& filename, LodePNGColorType want, PngState& state,
                       unsigned& w, unsigned& h, const char* funcname) {
    // in points into this string, which therefore has to live until the decode is done.
    const std::string file = READ_FILE(filename);
    const auto* in = reinterpret_cast<const unsigned char*>(file.data());
    // Reads just the header, so that the size can be refused before lodepng_decode allocates room
    // for the pixels.
    if (LODEPNGERR(lodepng_inspect(&w, &h, &state.s, in, file.size()), funcname)) return nullptr;
    if (!image_size_importable(w, h, filename)) return nullptr;
    // info_raw is the layout wanted, while info_png goes on describing the file itself. So a 4-bit
    // paletted file comes out as one byte per pixel, with its palette still readable from state.
    state.s.info_raw.colortype = want;
    state.s.info_raw.bitdepth = 8;
    unsigned char* out = nullptr;
    const unsigned err = lodepng_decode(&out, &w, &h, &state.s, in, file.size());
    // Takes ownership before the error test, so that the early return frees whatever was
    // allocated.
    MallocBytes pixels(out);
    if (LODEPNGERR(err, funcname)) return nullptr;
    return pixels;
}

}  // namespace

void image_forget_jpegtran() {
    jpegtran_searched = false;
    jpegtran_path.clear();
}

// The 64-bit parameters hold LodePNG's unsigned sizes without wrapping to negative. Both limits
// are inclusive: 4096*1 passes, while 4097*1 and 0*10 are refused.
bool image_size_importable(int64_t w, int64_t h, const std::string& filename) {
    if (w >= 1 && h >= 1 && w <= IMAGE_MAX_SIZE && h <= IMAGE_MAX_SIZE) return true;
    DEBUG(filename + ": can't import an image of " + std::to_string(w) + "*" + std::to_string(h) +
          " pixels");
    return false;
}

// Handing the error back lets a caller log and test it in one condition, as decode_png does.
uint32_t LODEPNGERR(uint32_t error, const std::string& funcname) {
    if (error) {
        DEBUGINFO(funcname + ": error " + std::to_string(error) + " " +
                  lodepng_error_text(error));
    }
    return error;
}

// ---- Inspection ----------------------------------------------------------------------

IMAGEFILETYPES IMAGE_FILE_TYPE(const std::string& filename) {
    struct Kind {
        const char* ext;
        IMAGEFILETYPES type;
    };
    static const Kind kinds[] = {
        {"bmp", IMBMP}, {"gif", IMGIF}, {"png", IMPNG}, {"jpg", IMJPEG}, {"jpeg", IMJPEG},
    };
    // The table is in lower case, so the extension is folded first: "Photo.JPEG" becomes "jpeg"
    // and gives IMJPEG.
    const std::string ext = LCASE_ASCII(JUSTEXTENSION(filename));
    for (const Kind& k : kinds)
        if (ext == k.ext) return k.type;
    return IMUNKNOWN;
}

void BMPINFO(const std::string& filename, IMAGEFILEINFO& info) {
    info.IMAGETYPE = IMBMP;
    BITMAPV3INFOHEADER header = {};
    const int32_t support = BMPINFO(filename, header, info.ERROR);
    // The inspection's answer is graded: 2 is a BMP that can be imported, 1 a valid one that
    // can't, and anything lower isn't valid.
    info.SUPPORTED = support == 2;
    info.VALID = support >= 1;
    info.SIZE = XYPAIR(header.biWidth, header.biHeight);
    info.BPP = header.biBitCount;
    info.PALETTED = info.BPP <= 8;
    info.ALPHA = info.BPP == 32;
}

void PNGINFO(const std::string& filename, IMAGEFILEINFO& info) {
    info.IMAGETYPE = IMPNG;
    int32_t fh = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fh) != 0) {
        DEBUG("Couldn't open " + filename);
        return;
    }
    // Room for the 8-byte PNG signature and the 25-byte IHDR chunk, which is what lodepng_inspect
    // needs. A shorter file gives a smaller got and ends as a LodePNG error.
    unsigned char header[33];
    const size_t got = file_get(fh, 1, header, sizeof header);
    file_close(fh);
    PngState state;
    unsigned w = 0, h = 0;
    const unsigned err = lodepng_inspect(&w, &h, &state.s, header, got);
    if (LODEPNGERR(err, "PNGINFO")) {
        info.ERROR = lodepng_error_text(err);
        return;
    }
    // The size limit isn't applied here: IMAGE_READ_INFO does that for the description and
    // decode_png for an import.
    info.VALID = info.SUPPORTED = true;
    info.SIZE = XYPAIR((int32_t)w, (int32_t)h);
    info.BPP = (int32_t)lodepng_get_bpp(&state.s.info_png.color);
    info.PALETTED = state.s.info_png.color.colortype == LCT_PALETTE;
    // With just the header read, the answer rests on the colour type; palette entries and their
    // alpha aren't loaded at this point.
    info.ALPHA = lodepng_can_have_alpha(&state.s.info_png.color);
}

void JPEGINFO(const std::string& filename, IMAGEFILEINFO& info) {
    info.IMAGETYPE = IMJPEG;
    UjImage* jpeg = ujCreate();
    // Has to come before ujDecodeFile, since the size and colour are needed here but not the
    // pixels.
    ujDisableDecoding(jpeg);
    ujDecodeFile(jpeg, filename);
    const int32_t code = ujGetError();
    const bool progressive = code == UJ_PROGRESSIVE;
    // A progressive file counts as good when jpegtran is there to convert it. The order of the
    // tests means that GET_JPEGTRAN, which may show the user a message, runs just for progressive
    // files.
    const bool bad = !ujIsValid(jpeg) && !(progressive && !GET_JPEGTRAN().empty());
    if (bad) {
        if (code == UJ_NO_JPEG) {
            info.ERROR = "Not a JPEG file";
        } else if (code == UJ_IO_ERROR) {
            info.ERROR = "Could not read file, IO error";
        } else if (progressive) {
            // The file itself is fine and just can't be imported here, so it is described as
            // "Unsupported" and not as "Invalid".
            info.VALID = true;
            info.ERROR = "Progressive, jpegtran not installed";
        } else {
            info.ERROR = "Error code " + hex((uint32_t)code);
            info.VALID = code == UJ_UNSUPPORTED || code >= UJ_UNKNOWN_MARKER;
        }
    } else {
        if (progressive) info.INFO = "Progressive";
        info.VALID = info.SUPPORTED = true;
        info.SIZE = XYPAIR(ujGetWidth(jpeg), ujGetHeight(jpeg));
        info.BPP = ujIsColor(jpeg) ? 24 : 8;
    }
    ujDestroy(jpeg);
}

IMAGEFILEINFO IMAGE_READ_INFO(const std::string& filename) {
    IMAGEFILEINFO info;
    info.IMAGETYPE = IMAGE_FILE_TYPE(filename);
    switch (info.IMAGETYPE) {
        case IMBMP:
            BMPINFO(filename, info);
            break;
        case IMPNG:
            PNGINFO(filename, info);
            break;
        case IMJPEG:
            JPEGINFO(filename, info);
            break;
        default:
            info.ERROR = "File extension not recognised";
            break;
    }
    info.IMAGETYPE_NAME = IMAGETYPE_NAMES[info.IMAGETYPE];
    // The prefix is chosen before the size test, so a file found too large
    // keeps the form of a supported one.
    std::string text = !info.VALID ? "Invalid " : !info.SUPPORTED ? "Unsupported " : "";
    text += info.IMAGETYPE_NAME;
    // An unsupported file still gets its size shown when the inspector found one.
    if (info.SUPPORTED || info.SIZE.W > 0) {
        text += ", " + std::to_string(info.SIZE.W) + "*" + std::to_string(info.SIZE.H) +
                " pixels, " + std::to_string(info.BPP) + "-bit color";
        if (info.SIZE.W > IMAGE_MAX_SIZE || info.SIZE.H > IMAGE_MAX_SIZE) {
            // A 5000*100 BMP at 24 bits that was supported until now reads "BMP, 5000*100 pixels,
            // 24-bit color", with the refusal visible in SUPPORTED and ERROR.
            info.SUPPORTED = false;
            info.ERROR = "Too large!";
        }
    }
    if (info.ALPHA) text += ", alpha";
    if (info.PALETTED) text += ", paletted";
    // INFO still holds the inspector's own note, such as "Progressive", so it has to be appended
    // before the finished text replaces it.
    if (!info.INFO.empty()) text += ", " + info.INFO;
    info.INFO = text;
    return info;
}

// ---- PNG ------------------------------------------------------------------------------

Frame* FRAME_IMPORT_PALETTED_PNG(const std::string& filename, RGBcolor* pal) {
    PngState state;
    unsigned w = 0, h = 0;
    MallocBytes pixels = decode_png(filename, LCT_PALETTE, state, w, h, "FRAME_IMPORT_PALETTED_PNG");
    if (!pixels) return nullptr;
    Frame* ret = FRAME_NEW((int)w, (int)h);
    if (!ret) return nullptr;
    // Copied row by row because the decoded rows are exactly w bytes apart, while the Frame's are
    // pitch bytes apart.
    for (unsigned y = 0; y < h; y++)
        memcpy(ret->image + (size_t)y * ret->pitch, pixels.get() + (size_t)y * w, w);
    const LodePNGColorMode& mode = state.s.info_png.color;
    // The loop below runs over all 256 entries whatever n is, so a 16-colour file overwrites
    // entries 16 to 255 of pal with zeros.
    const size_t n = mode.palettesize < 256 ? mode.palettesize : 256;
    for (size_t i = 0; i < 256; i++) {
        RGBcolor c{};
        if (i < n) {
            c.r = mode.palette[i * 4];
            c.g = mode.palette[i * 4 + 1];
            c.b = mode.palette[i * 4 + 2];
            c.a = mode.palette[i * 4 + 3];
        }
        pal[i] = c;
    }
    return ret;
}

Surface* SURFACE_IMPORT_PNG(const std::string& filename, bool always_32bit) {
    IMAGEFILEINFO info;
    PNGINFO(filename, info);
    if (!info.SUPPORTED) return nullptr;
    // Decoding to LCT_RGB expands palette indices to colours and drops alpha, so one path serves
    // true-colour files and paletted ones that are wanted in 32 bits.
    if (!info.PALETTED || always_32bit) {
        PngState state;
        unsigned w = 0, h = 0;
        MallocBytes rgb = decode_png(filename, LCT_RGB, state, w, h, "SURFACE_IMPORT_PNG");
        if (!rgb) return nullptr;
        return surface32_from_pixels(rgb.get(), (int32_t)w, (int32_t)h, PIXFMT_RGB);
    }
    // The importer has to be given a palette to fill, but the 8-bit Surface takes just the
    // indices, so the colours are discarded.
    RGBcolor scratch[256] = {};
    Frame* fr = FRAME_IMPORT_PALETTED_PNG(filename, scratch);
    if (!fr) return nullptr;
    Surface* ret = nullptr;
    if (gfx_surfaceCreateFrameView(fr, &ret) != 0) ret = nullptr;
    // The local hold on the Frame is given up whether or not the view was made; the view is what
    // the caller gets.
    FRAME_UNLOAD(&fr);
    return ret;
}

// ---- JPEG -----------------------------------------------------------------------------

std::string GET_JPEGTRAN() {
    if (!jpegtran_searched) {
        // Set before looking, so that a failed search is remembered too and the message isn't
        // repeated for the next file.
        jpegtran_searched = true;
        jpegtran_path = FIND_HELPER_APP("jpegtran", false);
        if (jpegtran_path.empty()) {
            VISIBLE_DEBUG(
                "Can only read progressive JPEGs when the jpegtran program is installed (part "
                "of libjpeg-progs)");
            // Nothing is downloaded on this system: the second look only
            // finds a jpegtran installed meanwhile.
            jpegtran_path = FIND_HELPER_APP("jpegtran", true);
        }
    }
    return jpegtran_path;
}

std::string JPEG_CONVERT_TO_BASELINE(const std::string& filename) {
    DEBUGINFO("jpeg_convert_to_baseline");
    const std::string jpegtran = GET_JPEGTRAN();
    if (jpegtran.empty()) return "";
    if (TMPDIR.empty()) {
        DEBUG("jpegtran failed: no temporary folder");
        return "";
    }
    // The folder part is dropped from the name: "art/cat.jpg" is written as "jpegtran_cat.jpg" in
    // TMPDIR.
    const std::string output = TMPDIR + "jpegtran_" + TRIMPATH(filename);
    // A relative name starting with "-" would be read as an option.
    const std::string input = !filename.empty() && filename[0] == '-' ? "./" + filename : filename;
    // Without a -progressive option jpegtran writes a sequential file, and it rearranges the
    // coefficients without recompressing the picture.
    SAFE_SHELL({jpegtran, "-outfile", output, input}, 5.0, true);
    if (!ISFILE(output)) {
        DEBUG("jpegtran failed");
        return "";
    }
    return output;
}

Surface* SURFACE_IMPORT_JPEG(const std::string& filename) {
    UjImage* jpeg = ujCreate();
    // Set before decoding, so that the decoder itself can turn down an oversized file.
    ujSetSizeLimit(jpeg, IMAGE_MAX_SIZE);
    std::string decoded = filename;
    ujDecodeFile(jpeg, filename);
    // The first attempt doubles as the test for a progressive file; the same decoder object then
    // reads the converted copy.
    if (ujGetError() == UJ_PROGRESSIVE) {
        decoded = JPEG_CONVERT_TO_BASELINE(filename);
        if (decoded.empty()) {
            ujDestroy(jpeg);
            return nullptr;
        }
        ujDecodeFile(jpeg, decoded);
        // The decode is over by now, so the temporary copy goes at once, whether or not it could
        // be read.
        KILLFILE(decoded);
    }
    Surface* ret = nullptr;
    const int32_t code = ujGetError();
    if (code != UJ_OK || !ujIsValid(jpeg)) {
        // Called for the log line it writes when the size is out of range; the result isn't
        // needed.
        if (code == UJ_UNSUPPORTED) image_size_importable(ujGetWidth(jpeg), ujGetHeight(jpeg), filename);
        DEBUG("ujDecodeFile error " + std::to_string(code) + " in " + decoded);
    } else if (const uint8_t* px = ujGetImage(jpeg)) {
        // The pixels are obtained from the decoder object, so the Surface is built before
        // ujDestroy.
        ret = surface32_from_pixels(px, ujGetWidth(jpeg), ujGetHeight(jpeg),
                                    ujIsColor(jpeg) ? PIXFMT_RGB : PIXFMT_GREY);
    } else {
        DEBUG("ujGetImage error " + std::to_string(ujGetError()) + " importing " + filename);
    }
    ujDestroy(jpeg);
    return ret;
}

// ---- Import by kind --------------------------------------------------------------------

Surface* IMAGE_IMPORT_AS_SURFACE(const std::string& filename, bool always_32bit) {
    switch (IMAGE_FILE_TYPE(filename)) {
        case IMBMP:
            return SURFACE_IMPORT_BMP(filename, always_32bit);
        case IMPNG:
            return SURFACE_IMPORT_PNG(filename, always_32bit);
        case IMJPEG:
            // always_32bit isn't passed on because a JPEG gives a 32-bit Surface in any case.
            return SURFACE_IMPORT_JPEG(filename);
        default:
            DEBUG("image_import_as_surface: Unrecognised: " + filename);
            return nullptr;
    }
}

Frame* IMAGE_IMPORT_AS_FRAME_PALETTED(const std::string& filename, RGBcolor* pal) {
    switch (IMAGE_FILE_TYPE(filename)) {
        case IMBMP: {
            // Pixels and palette are read in two separate passes over the file; pal stays
            // untouched when the pixels can't be read.
            Frame* ret = FRAME_IMPORT_BMP_RAW(filename);
            if (ret) LOADBMPPAL(filename, pal);
            return ret;
        }
        case IMPNG:
            return FRAME_IMPORT_PALETTED_PNG(filename, pal);
        default:
            showerror("image_import_as_frame_paletted: invalid image type " + filename);
            return nullptr;
    }
}

Frame* IMAGE_IMPORT_AS_FRAME_RAW(const std::string& filename) {
    RGBcolor scratch[256] = {};
    return IMAGE_IMPORT_AS_FRAME_PALETTED(filename, scratch);
}

Frame* IMAGE_IMPORT_AS_FRAME_32BIT(const std::string& filename) {
    Surface* surf = IMAGE_IMPORT_AS_SURFACE(filename, true);
    if (!surf) return nullptr;
    // The Frame is built around the Surface first, and then the local reference to it is dropped.
    Frame* ret = FRAME_WITH_SURFACE(surf);
    gfx_surfaceDestroy(&surf);
    return ret;
}

int32_t IMAGE_LOAD_PALETTE(const std::string& filename, RGBcolor* pal) {
    switch (IMAGE_FILE_TYPE(filename)) {
        case IMBMP:
            return LOADBMPPAL(filename, pal);
        case IMPNG: {
            Frame* fr = FRAME_IMPORT_PALETTED_PNG(filename, pal);
            // Noted before FRAME_UNLOAD, which is given the address of fr. The whole picture is
            // decoded just to reach its palette.
            const bool loaded = fr != nullptr;
            FRAME_UNLOAD(&fr);
            return loaded ? 8 : 0;
        }
        default:
            DEBUG("load_image_palette: Unrecognised: " + filename);
            return 0;
    }
}
