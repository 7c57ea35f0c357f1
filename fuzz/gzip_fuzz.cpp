// decompress_gzip over any bytes, with a small output limit; and every input
// compressed and decompressed again comes back unchanged.
#include <cstdint>
#include <vector>

#include "foundation/gzip.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> out;
    const int code = decompress_gzip(data, size, out, size_t{4} << 20);
    if (code != 0 && !out.empty()) __builtin_trap();
    if (out.size() > (size_t{4} << 20)) __builtin_trap();
    gzip_error_text(code);

    std::vector<uint8_t> member, back;
    if (compress_gzip(data, size, member) != 0) __builtin_trap();
    if (decompress_gzip(member.data(), member.size(), back) != 0) __builtin_trap();
    if (back != std::vector<uint8_t>(data, data + size)) __builtin_trap();
    return 0;
}
