// A baseline JPEG decoder (libjpeg-turbo underneath) behind the handful of
// operations the image importer needs. Progressive files are not decoded
// here: they answer UJ_PROGRESSIVE (their size is still read), so that the
// importer can have them converted to baseline first. Files are read through
// the file layer.
#pragma once

#include <cstdint>
#include <string>

// Result codes. Codes from UJ_UNKNOWN_MARKER up name the unknown segment
// marker (UJ_UNKNOWN_MARKER | marker); every code not named here is a plain
// decoding error.
enum UjResult : int32_t {
    UJ_OK = 0,
    UJ_NO_CONTEXT = 1,   // no decoder object
    UJ_NOT_DECODED = 2,  // asked for a result before a decode
    UJ_INVALID_ARG = 3,
    UJ_IO_ERROR = 4,  // the file cannot be opened or read
    UJ_OUT_OF_MEM = 5,
    UJ_NO_JPEG = 6,
    UJ_PROGRESSIVE = 7,
    UJ_UNSUPPORTED = 8,  // a JPEG with a feature this decoder lacks
    UJ_SYNTAX_ERROR = 9,
    UJ_UNKNOWN_MARKER = 0xFF00,
};

struct UjImage;

// A new decoder; ujDestroy frees it.
UjImage* ujCreate();
// Header only from now on: the next decode reads size and kind, no pixels.
void ujDisableDecoding(UjImage* img);
// Refuses (UJ_UNSUPPORTED) images wider or higher than this; 0, the
// default, sets no limit. The size stays readable.
void ujSetSizeLimit(UjImage* img, int32_t limit);
// Decodes the file; the result code, which ujGetError also answers.
int32_t ujDecodeFile(UjImage* img, const std::string& filename);
// The result of the last decode in this process (one value for all decoders).
int32_t ujGetError();
bool ujIsValid(const UjImage* img);
int32_t ujGetWidth(const UjImage* img);
int32_t ujGetHeight(const UjImage* img);
// More than one component.
bool ujIsColor(const UjImage* img);
// Interleaved 8-bit RGB for a colour image, grey bytes otherwise, rows packed;
// null when nothing was decoded. Owned by the decoder.
const uint8_t* ujGetImage(UjImage* img);
void ujDestroy(UjImage*& img);
