/*
 * Decodes a JPEG file into pixels held by a UjImage, with libjpeg drawing its bytes from the file
 * layer. ujDecodeFile clears the old results, opens the file and runs decode, which reads the
 * header, refuses what it does not handle and then reads the rows. A library error jumps back into
 * decode, which turns it into a result code. Switches such as the size limit must be set before
 * ujDecodeFile; size, kind and pixels are read after it. The last result code is one value shared
 * by all decoders.
 */
#include "graphics/jpegdecoder.h"

// jpeglib.h needs FILE and size_t declared before it.
#include <cstddef>
#include <cstdio>

#include <jerror.h>
#include <jpeglib.h>

#include <atomic>
#include <csetjmp>
#include <memory>
#include <vector>

#include "storage/filelayer.h"

// decode and limit are settings that outlast a decode; ujDecodeFile resets the other members each
// time.
struct UjImage {
    bool decode = true;
    int32_t limit = 0;
    bool decoded = false;  // a decode ran
    // Also true after a successful header-only read, when pixels is empty.
    bool valid = false;
    int32_t width = 0, height = 0;
    bool color = false;
    std::vector<uint8_t> pixels;
};

namespace {

std::atomic<int32_t> last_result{UJ_NOT_DECODED};

// ---- libjpeg's source and error managers ----------------------------------------------

// Reads the open file through the file layer; its end reads as an end-of-image
// marker, as libjpeg's own file source does.
struct FileSource {
    // Must stay the first member: libjpeg knows only this part, and fill_input_buffer casts its
    // address back to FileSource.
    jpeg_source_mgr pub;
    int32_t fnum;
    JOCTET buf[16384];
};

void init_source(j_decompress_ptr) {}
void term_source(j_decompress_ptr) {}

// Always supplies at least two bytes and answers TRUE, so the library never suspends waiting for
// data.
boolean fill_input_buffer(j_decompress_ptr cinfo) {
    FileSource* src = reinterpret_cast<FileSource*>(cinfo->src);
    size_t n = file_get(src->fnum, -1, src->buf, sizeof src->buf);
    if (n == 0) {
        // A truncated file thus ends with a warning and keeps the rows it has. An empty file
        // yields FF D9 where a start marker is due, which ends as UJ_NO_JPEG.
        WARNMS(cinfo, JWRN_JPEG_EOF);
        src->buf[0] = 0xFF;
        src->buf[1] = JPEG_EOI;
        n = 2;
    }
    src->pub.next_input_byte = src->buf;
    src->pub.bytes_in_buffer = n;
    return TRUE;
}

void skip_input_data(j_decompress_ptr cinfo, long num_bytes) {
    jpeg_source_mgr* src = cinfo->src;
    if (num_bytes <= 0) return;
    // Skipping 20000 bytes with 5000 buffered leaves 15000 to go; after a full refill of 16384,
    // 1384 stay unread.
    while (num_bytes > (long)src->bytes_in_buffer) {
        num_bytes -= (long)src->bytes_in_buffer;
        fill_input_buffer(cinfo);
    }
    src->next_input_byte += num_bytes;
    src->bytes_in_buffer -= (size_t)num_bytes;
}

struct ErrorManager {
    // First member for the same reason as in FileSource: error_exit casts back to reach jump.
    jpeg_error_mgr pub;
    jmp_buf jump;
};

// libjpeg requires that this does not return; control resumes at the setjmp in decode.
[[noreturn]] void error_exit(j_common_ptr cinfo) {
    longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}
// Warnings and traces are not printed: damaged data is decoded as far as it goes.
void output_message(j_common_ptr) {}

int32_t result_of_error(const jpeg_error_mgr& err) {
    switch (err.msg_code) {
        case JERR_NO_SOI:
            return UJ_NO_JPEG;
        case JERR_UNKNOWN_MARKER:
            // Marker 0x02 gives 0xFF02.
            return UJ_UNKNOWN_MARKER | (err.msg_parm.i[0] & 0xFF);
        case JERR_OUT_OF_MEMORY:
            return UJ_OUT_OF_MEM;
        case JERR_FILE_READ:
        case JERR_INPUT_EOF:
            return UJ_IO_ERROR;
        case JERR_SOF_UNSUPPORTED:
        case JERR_BAD_PRECISION:
        case JERR_CONVERSION_NOTIMPL:
        case JERR_NOT_COMPILED:
        case JERR_NOTIMPL:
        case JERR_CCIR601_NOTIMPL:
        case JERR_ARITH_NOTIMPL:
            return UJ_UNSUPPORTED;
        default:
            return UJ_SYNTAX_ERROR;
    }
}

// Everything between setjmp and the library calls lives in cinfo, src or img,
// so a longjmp out of the library skips no destructor.
int32_t decode(UjImage* img, FileSource* src, jpeg_decompress_struct* cinfo, ErrorManager* err) {
    cinfo->err = jpeg_std_error(&err->pub);
    err->pub.error_exit = error_exit;
    err->pub.output_message = output_message;
    // Set before jpeg_create_decompress, since that call can already fail.
    if (setjmp(err->jump)) {
        const int32_t result = result_of_error(err->pub);
        jpeg_destroy_decompress(cinfo);
        return result;
    }
    // Clears cinfo except for its error manager, so the source has to be attached afterwards.
    jpeg_create_decompress(cinfo);
    src->pub.init_source = init_source;
    src->pub.fill_input_buffer = fill_input_buffer;
    src->pub.skip_input_data = skip_input_data;
    src->pub.resync_to_restart = jpeg_resync_to_restart;
    src->pub.term_source = term_source;
    // An empty buffer makes the library call fill_input_buffer at its first read.
    src->pub.bytes_in_buffer = 0;
    src->pub.next_input_byte = nullptr;
    cinfo->src = &src->pub;

    jpeg_read_header(cinfo, TRUE);
    // Stored before the refusals below, so a refused image still reports its size.
    img->width = (int32_t)cinfo->image_width;
    img->height = (int32_t)cinfo->image_height;
    img->color = cinfo->num_components > 1;
    int32_t result = UJ_OK;
    // Tested first: a progressive file answers UJ_PROGRESSIVE even when it is also CMYK or over
    // the limit.
    if (cinfo->progressive_mode) {
        result = UJ_PROGRESSIVE;
    } else if (cinfo->jpeg_color_space != JCS_GRAYSCALE && cinfo->jpeg_color_space != JCS_YCbCr &&
               cinfo->jpeg_color_space != JCS_RGB) {
        result = UJ_UNSUPPORTED;  // CMYK and YCCK
    } else if (img->limit > 0 && (img->width > img->limit || img->height > img->limit)) {
        result = UJ_UNSUPPORTED;
    }
    if (result != UJ_OK || !img->decode) {
        jpeg_destroy_decompress(cinfo);
        return result;
    }
    // Takes effect only between reading the header and starting the decompression.
    cinfo->out_color_space = img->color ? JCS_RGB : JCS_GRAYSCALE;
    jpeg_start_decompress(cinfo);
    // A colour image 5 pixels wide has rows of 15 bytes, without padding.
    const size_t stride = (size_t)cinfo->output_width * (size_t)cinfo->output_components;
    img->pixels.assign(stride * cinfo->output_height, 0);
    while (cinfo->output_scanline < cinfo->output_height) {
        JSAMPROW row = img->pixels.data() + stride * cinfo->output_scanline;
        jpeg_read_scanlines(cinfo, &row, 1);
    }
    jpeg_finish_decompress(cinfo);
    jpeg_destroy_decompress(cinfo);
    return UJ_OK;
}

}  // namespace

UjImage* ujCreate() {
    return new UjImage;
}

void ujDisableDecoding(UjImage* img) {
    if (img) img->decode = false;
}

void ujSetSizeLimit(UjImage* img, int32_t limit) {
    if (img) img->limit = limit;
}

int32_t ujDecodeFile(UjImage* img, const std::string& filename) {
    if (!img) return last_result = UJ_NO_CONTEXT;
    // Set even if the open fails, so ujGetImage then leaves the error code as it is.
    img->decoded = true;
    img->valid = false;
    img->width = img->height = 0;
    img->color = false;
    img->pixels.clear();
    int32_t fnum = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_READ, fnum) != 0) return last_result = UJ_IO_ERROR;
    auto src = std::make_unique<FileSource>();
    src->fnum = fnum;
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    const int32_t result = decode(img, src.get(), &cinfo, &err);
    // Reached after library errors too, because decode returns normally from them.
    file_close(fnum);
    img->valid = result == UJ_OK;
    // Drops the rows read before an error.
    if (!img->valid) img->pixels.clear();
    return last_result = result;
}

int32_t ujGetError() {
    return last_result;
}

bool ujIsValid(const UjImage* img) {
    return img && img->valid;
}

int32_t ujGetWidth(const UjImage* img) {
    return img ? img->width : 0;
}

int32_t ujGetHeight(const UjImage* img) {
    return img ? img->height : 0;
}

bool ujIsColor(const UjImage* img) {
    return img && img->color;
}

// The pointer holds until the next ujDecodeFile or ujDestroy on this decoder.
const uint8_t* ujGetImage(UjImage* img) {
    if (!img || !img->decoded) {
        last_result = img ? UJ_NOT_DECODED : UJ_NO_CONTEXT;
        return nullptr;
    }
    if (!img->valid || img->pixels.empty()) return nullptr;
    return img->pixels.data();
}

void ujDestroy(UjImage*& img) {
    delete img;
    img = nullptr;
}
