// One gzip member (RFC 1952) made or read with zlib's deflate and inflate.
// Results are 0 on success, one of the codes below, or a zlib failure as
// GZIP_ZLIB_ERROR minus zlib's own (negative) code; gzip_error_text says which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int GZIP_BAD_PARAMETER = -1;  // no input where some is needed
constexpr int GZIP_CORRUPT = -2;        // too short, a field past the end, or a bad CRC
constexpr int GZIP_UNSUPPORTED = -3;    // not deflate, or flag bits above 31
constexpr int GZIP_TOO_LARGE = -4;      // the output would pass decompress_gzip's limit
// Z_DATA_ERROR (-3), a damaged or unfinished deflate stream, is 103.
constexpr int GZIP_ZLIB_ERROR = 100;
// decompress_gzip's default limit on its output.
constexpr size_t GZIP_DEFAULT_LIMIT = size_t{256} << 20;

// Replaces output with one member holding the size bytes of input: the header
// 1F 8B 08 00 00 00 00 00 02 FF, the deflate data (zlib's best compression
// with a 16384-byte window, minimum match 3, nice match 128, lazy matching;
// zlib picks each block's kind, dynamic Huffman codes unless another is
// smaller) and the CRC-32 and size of the input.
int compress_gzip(const void* input, size_t size, std::vector<uint8_t>& output);
// Replaces output with the contents of the member in input (the optional
// extra field, name, comment and header CRC are skipped; the CRC-32 is
// checked, the size field is not). Output beyond limit bytes is refused
// with GZIP_TOO_LARGE; output is empty after any failure.
int decompress_gzip(const void* input, size_t size, std::vector<uint8_t>& output,
                    size_t limit = GZIP_DEFAULT_LIMIT);
std::string gzip_error_text(int code);
