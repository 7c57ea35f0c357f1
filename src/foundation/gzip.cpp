#include "foundation/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

constexpr uint8_t kMagic1 = 0x1F, kMagic2 = 0x8B, kDeflate = 8;
constexpr size_t kHeader = 10, kTrailer = 8;

// Flag bits of the header.
constexpr uint8_t kFlagHeaderCrc = 2, kFlagExtra = 4, kFlagName = 8, kFlagComment = 16;
constexpr uint8_t kFlagsKnown = 31;

// Raw deflate streams (negative window bits): the member's header and
// trailer are written and checked here, not by zlib.
constexpr int kWriteWindowBits = -14;  // a 16384-byte window
constexpr int kReadWindowBits = -15;   // whatever window the writer chose
// zlib's level-9 search with a nice match of 128 instead of 258.
constexpr int kGoodLength = 32, kMaxLazy = 258, kNiceLength = 128, kMaxChain = 4096;

// zlib counts its buffers in uInt; larger buffers go through in pieces.
constexpr size_t kMaxPiece = UINT_MAX;
constexpr size_t kMaxRatio = 1032;
constexpr size_t kCrcSlice = 256 << 10;

int zlib_failure(int zcode) {
    return GZIP_ZLIB_ERROR - zcode;
}

void put_le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

uint32_t get_le32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}

// Steps over a zero-terminated field; false when no terminator lies before end.
bool skip_zstring(const uint8_t* in, size_t end, size_t& at) {
    const void* zero = std::memchr(in + at, 0, end - at);
    if (!zero) return false;
    at = static_cast<size_t>(static_cast<const uint8_t*>(zero) - in) + 1;
    return true;
}

uint32_t crc_of(const uint8_t* data, size_t size) {
    return static_cast<uint32_t>(crc32_z(crc32_z(0, Z_NULL, 0), data, size));
}

// Hands zlib the next piece of input when it has used up the last one.
void feed(z_stream& zs, const uint8_t*& next, size_t& left) {
    if (zs.avail_in != 0 || left == 0) return;
    const size_t piece = std::min(left, kMaxPiece);
    zs.next_in = const_cast<Bytef*>(next);
    zs.avail_in = static_cast<uInt>(piece);
    next += piece;
    left -= piece;
}

// Deflates size bytes of in onto the end of out.
int deflate_raw(const uint8_t* in, size_t size, std::vector<uint8_t>& out) {
    z_stream zs = {};
    int z = deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, kWriteWindowBits, 8, Z_DEFAULT_STRATEGY);
    if (z != Z_OK) return zlib_failure(z);
    deflateTune(&zs, kGoodLength, kMaxLazy, kNiceLength, kMaxChain);
    const size_t start = out.size();
    out.resize(start + std::min<size_t>(deflateBound(&zs, size), kMaxPiece));
    size_t used = start;
    size_t left = size;
    do {
        feed(zs, in, left);
        if (used == out.size()) out.resize(used + std::min(std::max<size_t>(used, 1 << 16), kMaxPiece));
        zs.next_out = out.data() + used;
        zs.avail_out = static_cast<uInt>(std::min(out.size() - used, kMaxPiece));
        const uInt room = zs.avail_out;
        z = deflate(&zs, left == 0 ? Z_FINISH : Z_NO_FLUSH);
        used += room - zs.avail_out;
    } while (z == Z_OK || z == Z_BUF_ERROR);
    deflateEnd(&zs);
    out.resize(used);
    return z == Z_STREAM_END ? 0 : zlib_failure(z);
}

// Inflates the raw deflate stream of size bytes at in into out, refusing
// more than limit bytes, and gives the CRC-32 of what it made; expected
// (the member's own size field, which may lie) only sizes the first buffer.
int inflate_raw(const uint8_t* in, size_t size, std::vector<uint8_t>& out, size_t limit, size_t expected,
                uint32_t& crc) {
    z_stream zs = {};
    int z = inflateInit2(&zs, kReadWindowBits);
    if (z != Z_OK) return zlib_failure(z);
    // Room for one byte beyond the limit tells a stream that passes it from
    // one that ends exactly there.
    const size_t most = limit == SIZE_MAX ? limit : limit + 1;
    // Deflate packs at most 1032 bytes into one, so a lying size field
    // cannot make a short member ask for much.
    const size_t most_from_input = size > (SIZE_MAX - 64) / kMaxRatio ? SIZE_MAX : size * kMaxRatio + 64;
    out.resize(std::min({expected, most, most_from_input}));
    size_t used = 0;
    size_t left = size;
    int result = 0;
    for (;;) {
        feed(zs, in, left);
        if (used == out.size()) {
            if (used == most) {
                result = GZIP_TOO_LARGE;
                break;
            }
            out.resize(std::min(most, used + std::min(std::max<size_t>({used, size, 1 << 16}), kMaxPiece)));
        }
        // Output in slices that stay in the cache for their CRC.
        zs.next_out = out.data() + used;
        zs.avail_out = static_cast<uInt>(std::min(out.size() - used, kCrcSlice));
        const uInt room = zs.avail_out;
        z = inflate(&zs, Z_NO_FLUSH);
        crc = static_cast<uint32_t>(crc32_z(crc, out.data() + used, room - zs.avail_out));
        used += room - zs.avail_out;
        if (z == Z_STREAM_END) break;
        // No progress with input left to give means the stream stops short.
        if (z == Z_BUF_ERROR && zs.avail_in == 0 && left == 0) z = Z_DATA_ERROR;
        if (z != Z_OK && z != Z_BUF_ERROR) {
            result = zlib_failure(z);
            break;
        }
    }
    inflateEnd(&zs);
    if (!result && used > limit) result = GZIP_TOO_LARGE;
    out.resize(result ? 0 : used);
    return result;
}

}  // namespace

int compress_gzip(const void* input, size_t size, std::vector<uint8_t>& output) {
    output.clear();
    if (!input && size) return GZIP_BAD_PARAMETER;
    static const uint8_t empty = 0;
    const auto* in = size ? static_cast<const uint8_t*>(input) : &empty;
    output = {kMagic1, kMagic2, kDeflate, 0, 0, 0, 0, 0, 2, 0xFF};
    if (const int error = deflate_raw(in, size, output)) {
        output.clear();
        return error;
    }
    put_le32(output, crc_of(in, size));
    put_le32(output, static_cast<uint32_t>(size));
    return 0;
}

int decompress_gzip(const void* input, size_t size, std::vector<uint8_t>& output, size_t limit) {
    output.clear();
    if (!input && size) return GZIP_BAD_PARAMETER;
    const auto* in = static_cast<const uint8_t*>(input);
    if (size < kHeader + kTrailer || in[0] != kMagic1 || in[1] != kMagic2) return GZIP_CORRUPT;
    const uint8_t flags = in[3];
    if (in[2] != kDeflate || (flags & ~kFlagsKnown)) return GZIP_UNSUPPORTED;

    // Every optional field must end before the trailer.
    const size_t body_end = size - kTrailer;
    size_t at = kHeader;
    if (flags & kFlagExtra) {
        if (body_end - at < 2) return GZIP_CORRUPT;
        const size_t xlen = in[at] | (in[at + 1] << 8);
        at += 2;
        if (body_end - at < xlen) return GZIP_CORRUPT;
        at += xlen;
    }
    if ((flags & kFlagName) && !skip_zstring(in, body_end, at)) return GZIP_CORRUPT;
    if ((flags & kFlagComment) && !skip_zstring(in, body_end, at)) return GZIP_CORRUPT;
    if (flags & kFlagHeaderCrc) {
        if (body_end - at < 2) return GZIP_CORRUPT;
        at += 2;
    }

    uint32_t crc = 0;
    if (const int error = inflate_raw(in + at, body_end - at, output, limit, get_le32(in + size - 4), crc))
        return error;
    if (crc != get_le32(in + body_end)) {
        output.clear();
        return GZIP_CORRUPT;
    }
    return 0;
}

std::string gzip_error_text(int code) {
    switch (code) {
        case GZIP_BAD_PARAMETER: return "bad function parameter";
        case GZIP_CORRUPT: return ".gz corrupt/too short";
        case GZIP_UNSUPPORTED: return "unsupport compression or flags";
        case GZIP_TOO_LARGE: return "output larger than the limit";
    }
    if (code > GZIP_ZLIB_ERROR - Z_ERRNO - 1 && code <= GZIP_ZLIB_ERROR - Z_VERSION_ERROR)
        return zError(GZIP_ZLIB_ERROR - code);
    return "unknown error";
}
