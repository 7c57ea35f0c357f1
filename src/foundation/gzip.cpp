#include "foundation/gzip.h"

#include <lodepng.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint8_t kMagic1 = 0x1F, kMagic2 = 0x8B, kDeflate = 8;
constexpr size_t kHeader = 10, kTrailer = 8;
constexpr unsigned kLodeLimitError = 109;  // LodePNG: output above max_output_size

// Flag bits of the header.
constexpr uint8_t kFlagHeaderCrc = 2, kFlagExtra = 4, kFlagName = 8, kFlagComment = 16;
constexpr uint8_t kFlagsKnown = 31;

struct FreeDeleter {
    void operator()(unsigned char* p) const { std::free(p); }
};
using LodeBuffer = std::unique_ptr<unsigned char, FreeDeleter>;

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

}  // namespace

int compress_gzip(const void* input, size_t size, std::vector<uint8_t>& output) {
    output.clear();
    if (!input && size) return GZIP_BAD_PARAMETER;
    static const uint8_t empty = 0;
    const auto* in = size ? static_cast<const unsigned char*>(input) : &empty;
    LodePNGCompressSettings settings;
    lodepng_compress_settings_init(&settings);
    settings.btype = 2;
    settings.use_lz77 = 1;
    settings.windowsize = 16384;
    settings.minmatch = 3;
    settings.nicematch = 128;
    settings.lazymatching = 1;
    unsigned char* raw = nullptr;
    size_t rawsize = 0;
    const unsigned error = lodepng_deflate(&raw, &rawsize, in, size, &settings);
    LodeBuffer body(raw);
    if (error) return static_cast<int>(error);
    output.reserve(kHeader + rawsize + kTrailer);
    output = {kMagic1, kMagic2, kDeflate, 0, 0, 0, 0, 0, 2, 0xFF};
    output.insert(output.end(), raw, raw + rawsize);
    put_le32(output, lodepng_crc32(in, size));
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

    LodePNGDecompressSettings settings;
    lodepng_decompress_settings_init(&settings);
    settings.max_output_size = limit ? limit : 1;  // LodePNG reads 0 as no limit at all
    unsigned char* raw = nullptr;
    size_t rawsize = 0;
    unsigned error = lodepng_inflate(&raw, &rawsize, in + at, body_end - at, &settings);
    LodeBuffer body(raw);
    // The limit is a hint to LodePNG; it is a rule here.
    if (!error && rawsize > limit) error = kLodeLimitError;
    if (error) return static_cast<int>(error);
    if (lodepng_crc32(raw ? raw : in, rawsize) != get_le32(in + body_end)) return GZIP_CORRUPT;
    output.assign(raw, raw + rawsize);
    return 0;
}

std::string gzip_error_text(int code) {
    switch (code) {
        case GZIP_BAD_PARAMETER: return "bad function parameter";
        case GZIP_CORRUPT: return ".gz corrupt/too short";
        case GZIP_UNSUPPORTED: return "unsupport compression or flags";
        default: return code > 0 ? lodepng_error_text(static_cast<unsigned>(code)) : "unknown error";
    }
}
