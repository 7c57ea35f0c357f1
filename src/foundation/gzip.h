// One gzip member (RFC 1952) made or read with the deflate and inflate of
// LodePNG. Results are 0 on success, one of the codes below, or LodePNG's own
// error number; gzip_error_text says which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int GZIP_BAD_PARAMETER = -1;  // no input where some is needed
constexpr int GZIP_CORRUPT = -2;        // too short, a field past the end, or a bad CRC
constexpr int GZIP_UNSUPPORTED = -3;    // not deflate, or flag bits above 31
// decompress_gzip's default limit on its output.
constexpr size_t GZIP_DEFAULT_LIMIT = size_t{256} << 20;

// Replaces output with one member holding the size bytes of input: the header
// 1F 8B 08 00 00 00 00 00 02 FF, the deflate data (dynamic Huffman blocks,
// window 16384, lazy matching) and the CRC-32 and size of the input.
int compress_gzip(const void* input, size_t size, std::vector<uint8_t>& output);
// Replaces output with the contents of the member in input (the optional
// extra field, name, comment and header CRC are skipped; the CRC-32 is
// checked, the size field is not). Output beyond limit bytes is refused with
// LodePNG's "larger than desired max_output_size" error; output is empty
// after any failure.
int decompress_gzip(const void* input, size_t size, std::vector<uint8_t>& output,
                    size_t limit = GZIP_DEFAULT_LIMIT);
std::string gzip_error_text(int code);
