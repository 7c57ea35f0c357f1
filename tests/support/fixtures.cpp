/*
 * Gives tests a temporary folder that is removed with its object, a byte buffer whose calls chain
 * to build little-endian files, and helpers that read and write whole files. Failed writes are
 * reported as test failures, while failed reads give empty results.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>

namespace qeltest {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    // create_directory returns false for a folder that already exists, so a name that is taken
    // leads to another try. After 100 tries path_ stays empty and the test is marked as failed.
    for (int tries = 0; tries < 100; ++tries) {
        auto candidate = base / ("qeltest-" + std::to_string(rd()) + std::to_string(rd()));
        std::error_code ec;
        if (std::filesystem::create_directory(candidate, ec)) {
            path_ = candidate;
            return;
        }
    }
    ADD_FAILURE() << "could not make a temporary folder under " << base;
}

// The error code keeps a folder that can't be removed from throwing out of the destructor.
TempDir::~TempDir() {
    std::error_code ec;
    if (!path_.empty()) std::filesystem::remove_all(path_, ec);
}

std::string TempDir::file(std::string_view name) const { return (path_ / name).string(); }

Bytes& Bytes::u8(uint8_t v) {
    data_.push_back(v);
    return *this;
}
Bytes& Bytes::le16(uint16_t v) {
    data_.push_back(v & 0xFF);
    data_.push_back(v >> 8);
    return *this;
}
Bytes& Bytes::le32(uint32_t v) {
    // Lowest byte first: 0x12345678 becomes 78 56 34 12.
    for (int i = 0; i < 4; ++i) data_.push_back((v >> (8 * i)) & 0xFF);
    return *this;
}
Bytes& Bytes::str(std::string_view s) {
    data_.insert(data_.end(), s.begin(), s.end());
    return *this;
}
Bytes& Bytes::bytes(const std::vector<uint8_t>& b) {
    data_.insert(data_.end(), b.begin(), b.end());
    return *this;
}
Bytes& Bytes::zeros(size_t n) {
    data_.insert(data_.end(), n, 0);
    return *this;
}

void write_file(const std::string& path, const std::vector<uint8_t>& data) {
    // Binary mode keeps line ends as given, and an existing file is replaced.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    if (!out) ADD_FAILURE() << "could not write " << path;
}

void write_file(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    if (!out) ADD_FAILURE() << "could not write " << path;
}

// A missing file gives an empty vector, the same as an empty file; file_exists tells them apart.
std::vector<uint8_t> read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An error while checking counts as not there.
bool file_exists(const std::string& path) {
    std::error_code ec;
    return std::filesystem::exists(path, ec);
}

}  // namespace qeltest
