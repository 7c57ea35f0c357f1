// The lump index over any bytes: indexing stops at damage, and every read of
// every lump, whole or through a FileWrapper with seeks from the input, stays
// inside the lump and the buffer.
#include <cstdint>
#include <cstdio>
#include <vector>

#include "fuzz/fuzz_scratch.h"
#include "storage/lumpcheck.h"
#include "storage/lumpindex.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string archive = fuzzscratch::write_input("in.rpg", data, size);
    const bool keepopen = size && (data[0] & 1);
    auto index = INDEXLUMPFILE(archive, keepopen);
    if (!index) return 0;
    ISLUMPFILE(archive, "*.gen");

    std::vector<uint8_t> buf;
    size_t step = 0;
    for (auto* lump = static_cast<LUMP*>(index->LUMPS.FIRST); lump;
         lump = static_cast<LUMP*>(lump->SEQ.NEXT)) {
        if (LUMPINDEX_FINDLUMP(*index, lump->LUMPNAME) == nullptr) __builtin_trap();
        if (lump->LENGTH < 0 || lump->LENGTH > static_cast<int64_t>(size)) __builtin_trap();
        buf.assign(static_cast<size_t>(lump->LENGTH) + 16, 0);
        if (LUMP_READ(lump, 0, buf.data(), lump->LENGTH + 16) > lump->LENGTH) __builtin_trap();

        auto fw = FileWrapper_open(lump);
        const uint8_t b = size ? data[step++ % size] : 0;
        FileWrapper_seek(*fw, static_cast<int8_t>(b) * 3, b % 3 == 0 ? SEEK_SET : b % 3 == 1 ? SEEK_CUR : SEEK_END);
        if (fw->POS < 0 || fw->POS > lump->LENGTH) __builtin_trap();
        const size_t item = 1 + b % 7;
        const size_t items = FileWrapper_read(*fw, buf.data(), item, buf.size() / item);
        if (items * item > static_cast<size_t>(lump->LENGTH)) __builtin_trap();
        FileWrapper_close(std::move(fw));
    }
    LUMPINDEX_DEBUG(*index);
    return 0;
}
