// The fixture toolkit: every test builds its own game data from byte layouts.
// Nothing here reads files from outside the test's own temporary folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qeltest {

// A fresh folder under the system's temporary base, removed (with all it
// holds) when the object goes out of scope.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Path of a name inside the folder, as text.
    std::string file(std::string_view name) const;

private:
    std::filesystem::path path_;
};

// Builds binary data byte by byte; all multi-byte values are little-endian.
class Bytes {
public:
    Bytes& u8(uint8_t v);
    Bytes& le16(uint16_t v);
    Bytes& le32(uint32_t v);
    Bytes& s16(int16_t v) { return le16(static_cast<uint16_t>(v)); }
    Bytes& s32(int32_t v) { return le32(static_cast<uint32_t>(v)); }
    // The bytes of the text, without a terminator.
    Bytes& str(std::string_view s);
    Bytes& bytes(const std::vector<uint8_t>& b);
    Bytes& zeros(size_t n);

    const std::vector<uint8_t>& data() const { return data_; }
    size_t size() const { return data_.size(); }
    std::string as_string() const { return std::string(data_.begin(), data_.end()); }

private:
    std::vector<uint8_t> data_;
};

void write_file(const std::string& path, const std::vector<uint8_t>& data);
void write_file(const std::string& path, std::string_view text);
std::vector<uint8_t> read_file(const std::string& path);
std::string read_text(const std::string& path);
bool file_exists(const std::string& path);

}  // namespace qeltest
