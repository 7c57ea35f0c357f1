// How an archive entry's head (its name and size) is read and judged. The
// unpacking scan, the lump index and the archive checks all read heads
// through this one reader, so that they accept and refuse the same archives;
// each words the damage in its own messages.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace lumpfile_detail {

// The name characters the readers accept after lower-casing. The checker of
// ISLUMPFILE has no tilde.
constexpr const char* kReadableNameChars = "abcdefghijklmnopqrstuvwxyz0123456789_-~. ";
constexpr const char* kCheckedNameChars = "abcdefghijklmnopqrstuvwxyz0123456789_-. ";

// Reads an open archive (a file-layer number) front to back from its current
// position, counting the bytes consumed.
struct LumpScan {
    int32_t fh = 0;
    int64_t maxsize = 0;  // the archive's length
    int64_t pos = 0;      // bytes consumed so far

    bool at_end() const { return pos >= maxsize; }
    uint8_t next_byte();  // a byte past the end reads as 0 (and still counts)
};

enum class HeadCheck {
    ok,
    name_at_end,      // a name with nothing after it: the archive's harmless end
    bad_name_length,  // 0 or more than 50 characters (at most 64 are collected)
    bad_name_chars,   // a character outside the allowed set
    size_cut_short,   // fewer than 4 bytes left for the size
    size_too_large,   // larger than the whole archive, or the top bit set
    size_past_end,    // larger than what remains after the head
};

struct LumpHead {
    std::string name;      // lower-cased
    std::string shown;     // as stored
    uint32_t size = 0;     // valid from size_too_large on
    int64_t data_pos = 0;  // 1-based archive position of the first data byte
};

// Reads one head. c holds the byte already read (the name's first character)
// and, after the name, the byte that ended it. With ok the scan stands at the
// first data byte; whatever the result, scan.pos says how far it read.
HeadCheck read_lump_head(LumpScan& scan, uint8_t& c, const char* allowed, LumpHead& head);

// Where a walk over an archive's heads ended: ok at the archive's end, or
// when the caller stopped it; otherwise the damage and the head it is in.
struct HeadWalk {
    HeadCheck check = HeadCheck::ok;
    LumpHead head;
    int64_t maxsize = 0;  // the archive's length
};
// Reads the heads of an open archive from its start, skipping each lump's
// data, and hands every good head to on_lump until it answers false.
HeadWalk walk_lump_heads(int32_t fh, const char* allowed,
                         const std::function<bool(const LumpHead&)>& on_lump);

// How the lump index and the archive checks word damage in a head: who
// ("indexlumpfile: ") + "corrupt lump file " + lumpfile + " : " + what, or
// lumpfile + ": corrupt lump size ... exceeds source size ..." for a size.
std::string head_damage_report(const char* who, HeadCheck check, const LumpHead& head,
                               const std::string& lumpfile, int64_t maxsize);

}  // namespace lumpfile_detail
