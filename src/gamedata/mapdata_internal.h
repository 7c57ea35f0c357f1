// What the map-data modules share among themselves and with their tests: the
// little-endian words of their lumps and the reports given once per run.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The signed 16-bit little-endian word at byte `at` of a buffer (0 past the
// end), and writing the low 16 bits of v there (the buffer grown as needed).
inline int32_t le16_at(const std::vector<uint8_t>& bytes, size_t at) {
    if (at + 1 >= bytes.size()) return 0;
    return static_cast<int16_t>(static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)));
}
inline void put_le16_at(std::vector<uint8_t>& bytes, size_t at, int32_t v) {
    if (bytes.size() < at + 2) bytes.resize(at + 2, 0);
    bytes[at] = static_cast<uint8_t>(static_cast<uint32_t>(v) & 0xFF);
    bytes[at + 1] = static_cast<uint8_t>((static_cast<uint32_t>(v) >> 8) & 0xFF);
}

// n bytes of the file from byte offset `offset` (what it lacks reads as 0);
// false when it cannot be opened. length gets the file's length.
bool read_lump_bytes(const std::string& file, int64_t offset, size_t n,
                     std::vector<uint8_t>& out, int64_t& length);
// Replaces the file with the bytes; false (shown as "Couldn't save " + file)
// when it cannot be written.
bool write_lump_bytes(const std::string& file, const std::vector<uint8_t>& bytes);

// Set once the report was given; tests clear them.
extern bool NPC_RECORD_LENGTH_REPORTED;
extern bool DOOR_UNKNOWN_BITS_REPORTED;
