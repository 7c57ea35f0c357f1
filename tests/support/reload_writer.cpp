/*
 * Turns a tree of ReloadNode values into the bytes of a RELOAD file. reload_bytes numbers the
 * names first, because records refer to them by id, then writes the header, the nested records and
 * the name table, filling in the table's position once the records' length is known. Each record
 * is built from its children's finished records, so sizes are set from the inside out.
 * reload_bytes_damaged_at starts from such a file and spoils one type byte.
 */
#include "support/reload_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "support/fixtures.h"

namespace qeltest {

// A forced code is not checked against v: 300 with code 1 is stored as its low byte, 44.
ReloadNode& ReloadNode::integer(int64_t v, int code) {
    kind = Kind::Int;
    i = v;
    int_code = code;
    return *this;
}

ReloadNode& ReloadNode::real(double v) {
    kind = Kind::Float;
    f = v;
    return *this;
}

ReloadNode& ReloadNode::text(std::string v) {
    kind = Kind::String;
    s = std::move(v);
    return *this;
}

// Returns the parent, so chained calls add siblings. The child is held by value, and later changes
// to the caller's own node do not reach the tree.
ReloadNode& ReloadNode::add(ReloadNode child) {
    children.push_back(std::move(child));
    return *this;
}

// The first byte holds six bits of the value, the sign in 0x40 and a "more follows" flag in 0x80;
// later bytes hold seven bits and the flag. So 100 becomes A4 01. A negative value is stored as
// its complement, which makes -1 the single byte 40 and lets the smallest 64-bit value fit.
std::vector<uint8_t> reload_vli(int64_t v) {
    bool negative = v < 0;
    uint64_t m = negative ? ~static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
    std::vector<uint8_t> out;
    uint8_t first = static_cast<uint8_t>(m & 0x3F) | (negative ? 0x40 : 0x00);
    m >>= 6;
    out.push_back(first);
    while (m != 0) {
        out.back() |= 0x80;
        out.push_back(static_cast<uint8_t>(m & 0x7F));
        m >>= 7;
    }
    return out;
}

void put_le32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k) bytes[at + k] = static_cast<uint8_t>(v >> (8 * k));
}

uint32_t get_le32(const std::vector<uint8_t>& bytes, size_t at) {
    uint32_t v = 0;
    for (int k = 3; k >= 0; --k) v = (v << 8) | bytes[at + k];
    return v;
}

namespace {

using Ids = std::map<std::string, int64_t>;

// Ids are positions in order plus one, since 0 is what record writes for a node without a name.
void collect_names(const ReloadNode& n, Ids& ids, std::vector<std::string>& order) {
    if (!n.name.empty() && !ids.count(n.name)) {
        ids[n.name] = static_cast<int64_t>(order.size()) + 1;
        order.push_back(n.name);
    }
    for (const auto& c : n.children) collect_names(c, ids, order);
}

void append(std::vector<uint8_t>& out, const std::vector<uint8_t>& more) { out.insert(out.end(), more.begin(), more.end()); }

// The ranges are signed, so 127 takes code 1 and 200 takes code 2. Codes 1 to 4 stand for 1, 2, 4
// and 8 bytes.
int narrowest(int64_t v) {
    if (v >= -128 && v <= 127) return 1;
    if (v >= -32768 && v <= 32767) return 2;
    if (v >= -2147483648LL && v <= 2147483647LL) return 3;
    return 4;
}

std::vector<uint8_t> record(const ReloadNode& n, const Ids& ids) {
    std::vector<uint8_t> body;
    // at throws for a name without an id, so collect_names must have walked the same tree before.
    append(body, reload_vli(n.name.empty() ? 0 : ids.at(n.name)));
    switch (n.kind) {
        case ReloadNode::Kind::None: body.push_back(0); break;
        case ReloadNode::Kind::Int: {
            int code = n.int_code ? n.int_code : narrowest(n.i);
            static const int widths[] = {0, 1, 2, 4, 8};
            body.push_back(static_cast<uint8_t>(code));
            for (int k = 0; k < widths[code]; ++k) body.push_back(static_cast<uint8_t>(static_cast<uint64_t>(n.i) >> (8 * k)));
            break;
        }
        case ReloadNode::Kind::Float: {
            uint64_t bits;
            // Copying the bits and shifting them out gives little-endian bytes whatever the host's
            // own order.
            std::memcpy(&bits, &n.f, 8);
            body.push_back(5);
            for (int k = 0; k < 8; ++k) body.push_back(static_cast<uint8_t>(bits >> (8 * k)));
            break;
        }
        case ReloadNode::Kind::String:
            body.push_back(6);
            append(body, reload_vli(static_cast<int64_t>(n.s.size())));
            body.insert(body.end(), n.s.begin(), n.s.end());
            break;
    }
    append(body, reload_vli(static_cast<int64_t>(n.children.size())));
    for (const auto& c : n.children) append(body, record(c, ids));
    // The size leaves out its own four bytes, hence it is taken before they are inserted. A
    // nameless node without value or children has size 3 and takes 7 bytes.
    const auto size = static_cast<uint32_t>(body.size());
    body.insert(body.begin(), 4, 0);
    put_le32(body, 0, size);
    return body;
}

}  // namespace

std::vector<uint8_t> reload_bytes(const ReloadNode& root, const std::vector<std::string>& names) {
    Ids ids;
    std::vector<std::string> order;
    for (const auto& n : names) {
        // For the names a, a, b the ids are a = 1 and b = 3: the second a fills place 2 but no
        // node refers to it.
        if (!ids.count(n)) ids[n] = static_cast<int64_t>(order.size()) + 1;
        order.push_back(n);  // duplicates keep their own entries, as a file may
    }
    collect_names(root, ids, order);
    std::vector<uint8_t> out = {'R', 'E', 'L', 'D', 1};
    out.resize(13);
    // The header is 13 bytes: four letters, the version, this header size at 5 and the name
    // table's position at 9, patched after the root record.
    put_le32(out, 5, 13);
    append(out, record(root, ids));
    put_le32(out, 9, static_cast<uint32_t>(out.size()));
    append(out, reload_vli(static_cast<int64_t>(order.size())));
    for (const auto& n : order) {
        append(out, reload_vli(static_cast<int64_t>(n.size())));
        out.insert(out.end(), n.begin(), n.end());
    }
    return out;
}

void write_reload(const std::string& path, const ReloadNode& root, const std::vector<std::string>& names) {
    write_file(path, reload_bytes(root, names));
}

std::vector<uint8_t> reload_bytes_damaged_at(const ReloadNode& root, const std::string& text) {
    std::vector<uint8_t> b = reload_bytes(root);
    // Only texts of 1 to 63 bytes can pass the check below, as a longer one needs more than one
    // length byte and an empty one matches at the very start.
    const auto at = std::search(b.begin(), b.end(), text.begin(), text.end());
    // Type 6 (a string), its one-byte length, then the text.
    if (at - b.begin() < 2 || *(at - 2) != 6 || size_t{*(at - 1)} != text.size()) {
        ADD_FAILURE() << "no string node holds \"" << text << "\"";
        return b;
    }
    *(at - 2) = 9;
    return b;
}

}  // namespace qeltest
