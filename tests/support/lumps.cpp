/*
 * Puts together lump archives, record files and BSAVE data in memory with Bytes, and writes them
 * out through write_file(). The functions that return data work without touching the disk, so a
 * test can alter the bytes before saving them.
 */
#include "support/lumps.h"

#include <filesystem>

namespace qeltest {

Bytes lump_size_bytes(uint32_t size) {
    Bytes b;
    // A size of 0x00012345 is stored as 01 00 45 23.
    b.le16(static_cast<uint16_t>(size >> 16)).le16(static_cast<uint16_t>(size & 0xFFFF));
    return b;
}

Bytes lump_entry(const std::string& name, const std::vector<uint8_t>& data) {
    Bytes b;
    b.str(name).u8(0).bytes(lump_size_bytes(static_cast<uint32_t>(data.size())).data()).bytes(data);
    return b;
}

Bytes lump_archive(const std::vector<Lump>& lumps) {
    Bytes b;
    for (const Lump& l : lumps) b.bytes(lump_entry(l.name, l.data).data());
    return b;
}

void write_lump_archive(const std::string& path, const std::vector<Lump>& lumps) {
    write_file(path, lump_archive(lumps).data());
}

void write_lump_folder(const std::string& folder, const std::vector<Lump>& lumps) {
    // An existing folder is accepted, and files in it that no lump names stay there.
    std::filesystem::create_directories(folder);
    for (const Lump& l : lumps) write_file(folder + "/" + l.name, l.data);
}

std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed) {
    std::vector<uint8_t> out(n);
    // The 1 keeps seed 0 from starting at zero, a state the shifts below would never leave. A
    // shorter run is a prefix of a longer one with the same seed.
    uint32_t x = seed * 2654435761u + 1;
    for (auto& b : out) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = static_cast<uint8_t>(x);
    }
    return out;
}

Bytes record_file(int32_t recordsize, const std::vector<std::vector<int16_t>>& records) {
    Bytes b;
    for (const auto& rec : records)
        for (int32_t i = 0; i < recordsize; ++i)
            b.s16(i < static_cast<int32_t>(rec.size()) ? rec[i] : 0);
    return b;
}

void write_record_file(const std::string& path, int32_t recordsize,
                       const std::vector<std::vector<int16_t>>& records) {
    write_file(path, record_file(recordsize, records).data());
}

Bytes bsave_file(const std::vector<int16_t>& words) {
    Bytes b;
    // The length counts bytes in a 16-bit field, so 3 words store 6 and at most 32767 words fit.
    b.u8(0xFD).le16(0x9999).le16(0).le16(static_cast<uint16_t>(words.size() * 2));
    for (int16_t w : words) b.s16(w);
    return b;
}

}  // namespace qeltest
