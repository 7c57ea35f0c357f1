// Builds RELOAD files byte by byte from the file layout, for tests that need
// game data, save games or damaged documents. It shares no code with the
// engine's reader and writer, so each can be checked against the other.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qeltest {

// One node as the file stores it.
struct ReloadNode {
    enum class Kind { None, Int, Float, String };

    std::string name;
    Kind kind = Kind::None;
    int64_t i = 0;
    int int_code = 0;  // 1 to 4 forces that integer width; 0 takes the narrowest
    double f = 0.0;
    std::string s;
    std::vector<ReloadNode> children;

    explicit ReloadNode(std::string n) : name(std::move(n)) {}
    ReloadNode& integer(int64_t v, int code = 0);
    ReloadNode& real(double v);
    ReloadNode& text(std::string v);
    ReloadNode& add(ReloadNode child);
};

// The variable-length coding of a signed 64-bit value.
std::vector<uint8_t> reload_vli(int64_t v);

// A whole file. Names take ids from 1 in the order of `names` first, then in
// the order they first appear walking the tree (parents before children),
// which is the order a document built from the root down enters them.
std::vector<uint8_t> reload_bytes(const ReloadNode& root, const std::vector<std::string>& names = {});
void write_reload(const std::string& path, const ReloadNode& root, const std::vector<std::string>& names = {});
// The file of root with the type of the string node holding text (its first
// appearance in the file) changed to one no reader knows: the levels above
// that node still read, the node's own record does not. A test failure when
// no string node holds the text.
std::vector<uint8_t> reload_bytes_damaged_at(const ReloadNode& root, const std::string& text);

// Little-endian helpers for patching fixtures.
void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t v);
uint32_t get_le32(const std::vector<uint8_t>& bytes, size_t at);

}  // namespace qeltest
