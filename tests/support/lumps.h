// Fixture writers for lump archives, unpacked game folders, record files and
// BSAVE files, built from the byte layouts (not through the engine's writers),
// so that a test can make well-formed and damaged game data alike.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/fixtures.h"

namespace qeltest {

struct Lump {
    std::string name;  // stored exactly as given: tests may use bad names on purpose
    std::vector<uint8_t> data;
};

// The 4 size bytes of a lump: the high 16-bit half first, each half little-endian.
Bytes lump_size_bytes(uint32_t size);
// One archive entry: name, 0, size, data.
Bytes lump_entry(const std::string& name, const std::vector<uint8_t>& data);
// A whole archive of the entries in order.
Bytes lump_archive(const std::vector<Lump>& lumps);
void write_lump_archive(const std::string& path, const std::vector<Lump>& lumps);
// An unpacked game folder: each lump as a file of its name (in its case).
void write_lump_folder(const std::string& folder, const std::vector<Lump>& lumps);

// Deterministic filler bytes for lump contents.
std::vector<uint8_t> pattern_bytes(size_t n, uint32_t seed);

// A record file: each record is recordsize words, padded with zeros or cut.
Bytes record_file(int32_t recordsize, const std::vector<std::vector<int16_t>>& records);
void write_record_file(const std::string& path, int32_t recordsize,
                       const std::vector<std::vector<int16_t>>& records);

// A BSAVE file of 16-bit words: 0xFD, segment 0x9999, offset 0, byte length.
Bytes bsave_file(const std::vector<int16_t>& words);

}  // namespace qeltest
