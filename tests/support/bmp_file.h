// BMP files for tests, written from the format's byte layout: a file header,
// a DIB header of the chosen size (12-byte core header, or 40, 52, 56, 108 or
// 124 bytes), an optional colour table and the pixel bytes exactly as the
// test gives them (rows bottom first, padded, or run-length codes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

struct BmpLayout {
    uint32_t header_size = 40;
    int32_t width = 1, height = 1;
    uint16_t bits = 8;
    uint32_t compression = 0;
    uint32_t masks[4] = {0, 0, 0, 0};  // red, green, blue, alpha, where the header has room
    // Colour table entries as 0x00RRGGBB; written as 3 bytes after a 12-byte
    // header, else 4 (blue, green, red, 0).
    std::vector<uint32_t> palette;
    std::vector<uint8_t> pixels;
    // Bytes between the DIB header and the colour table (bit fields after a
    // 40-byte header, say).
    std::vector<uint8_t> extra;
};

std::vector<uint8_t> bmp_bytes(const BmpLayout& layout);
void write_bmp(const std::string& path, const BmpLayout& layout);

// Stored rows of 1, 4 or 8 bits per pixel from rows of indices given top row
// first: packed high bits first, bottom row first, each padded to 4 bytes.
std::vector<uint8_t> bmp_indexed_rows(const std::vector<std::vector<int>>& top_down, int bits);

}  // namespace qeltest
