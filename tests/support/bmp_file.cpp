/*
 * Builds a BMP in memory from a layout, with sizes and offsets computed from the parts given.
 * Pixel bytes are copied unchecked, so a test can describe an image that disagrees with its
 * header; bmp_indexed_rows prepares uncompressed ones.
 */
#include "support/bmp_file.h"

#include "support/fixtures.h"

namespace qeltest {

std::vector<uint8_t> bmp_bytes(const BmpLayout& l) {
    const bool core = l.header_size == 12;
    const size_t entry = core ? 3 : 4;
    // With a 40-byte header, two colours and no extra bytes the pixels start at 14 + 40 + 8 = 62.
    const uint32_t offbits =
        14 + l.header_size + (uint32_t)l.extra.size() + (uint32_t)(l.palette.size() * entry);
    Bytes b;
    b.str("BM").le32(offbits + (uint32_t)l.pixels.size()).le16(0).le16(0).le32(offbits);
    if (core) {
        b.le32(12).s16((int16_t)l.width).s16((int16_t)l.height).le16(1).le16(l.bits);
    } else {
        Bytes dib;
        dib.le32(l.header_size).s32(l.width).s32(l.height).le16(1).le16(l.bits);
        dib.le32(l.compression).le32((uint32_t)l.pixels.size()).le32(2834).le32(2834);
        dib.le32((uint32_t)l.palette.size()).le32(0);
        // All four masks are added here; the resize below drops them for a 40-byte header and only
        // the alpha mask for 52.
        for (uint32_t m : l.masks) dib.le32(m);
        // Cut or padded to the header's own size (a 108- or 124-byte header
        // goes on with colour space fields, left zero here).
        std::vector<uint8_t> bytes = dib.data();
        bytes.resize(l.header_size, 0);
        b.bytes(bytes);
    }
    b.bytes(l.extra);
    for (uint32_t c : l.palette) {
        b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF);
        if (!core) b.u8(0);
    }
    b.bytes(l.pixels);
    return b.data();
}

void write_bmp(const std::string& path, const BmpLayout& layout) {
    write_file(path, bmp_bytes(layout));
}

std::vector<uint8_t> bmp_indexed_rows(const std::vector<std::vector<int>>& top_down, int bits) {
    std::vector<uint8_t> out;
    for (size_t r = top_down.size(); r-- > 0;) {
        const auto& row = top_down[r];
        // Rounds up to whole 32-bit units: five pixels of 4 bits take 4 bytes, five of 8 bits take
        // 8.
        const size_t bytes = (row.size() * bits + 31) / 32 * 4;
        std::vector<uint8_t> stored(bytes, 0);
        for (size_t x = 0; x < row.size(); x++) {
            const size_t bit = x * bits;
            // At 4 bits pixel 0 shifts by 4 and pixel 1 by 0. An index too large for its bits
            // would spill into its neighbour.
            stored[bit / 8] |= (uint8_t)(row[x] << (8 - bits - bit % 8));
        }
        out.insert(out.end(), stored.begin(), stored.end());
    }
    return out;
}

}  // namespace qeltest
