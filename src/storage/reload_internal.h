// What the RELOAD modules share among themselves and with their tests: the
// source-file reader, the per-record readers and the funnel every message goes
// through.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

#include "foundation/errors.h"
#include "storage/reload.h"

namespace RELOAD {

// A RELOAD source file read through stdio with a 64 KiB window of its own, so
// that small reads cost no library call and a skip is a cheap seek.
// Reads at or beyond `limit` behave as the end of the file: the record readers
// set it to the end of the record they are inside, so a damaged size or length
// can never make them read another record's bytes.
struct ReloadFile {
    std::FILE* fp = nullptr;
    std::string name;
    int64_t size = 0;   // bytes in the file when it was opened
    int64_t pos = 0;    // logical position
    int64_t limit = 0;  // see above
    std::unique_ptr<uint8_t[]> buf;
    int64_t bufstart = 0;
    uint32_t buflen = 0;
    bool overrun = false;  // a read hit `limit`

    ReloadFile() = default;
    ReloadFile(const ReloadFile&) = delete;
    ReloadFile& operator=(const ReloadFile&) = delete;
    ~ReloadFile() {
        if (fp) std::fclose(fp);
    }
};

// Opens a file for reading; null when it cannot be opened.
std::unique_ptr<ReloadFile> open_reload_file(const std::string& filename);
void seek_reload_file(ReloadFile* f, int64_t position);

// One VLI at the file's position; the end of the file (or of `limit`) at any
// of its bytes gives 0.
int64_t READVLI(ReloadFile* f);

// The VLI coding, shared by every reader and writer of it. encode_vli writes
// the value's shortest form (1 to 10 bytes) to out and gives its length.
inline uint32_t encode_vli(int64_t value, uint8_t out[10]) {
    uint64_t m = value < 0 ? ~static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    out[0] = static_cast<uint8_t>((m & 0x3F) | (value < 0 ? 0x40 : 0));
    m >>= 6;
    uint32_t n = 1;
    while (m) {
        out[n - 1] |= 0x80;
        out[n++] = static_cast<uint8_t>(m & 0x7F);
        m >>= 7;
    }
    return n;
}
// Rebuilds a value from bytes taken one by one from next_byte, which gives -1
// at the end; an end at any byte gives 0. Groups beyond 64 bits are read and
// dropped.
template <class NextByte>
int64_t decode_vli(NextByte next_byte) {
    int b = next_byte();
    if (b < 0) return 0;
    const bool negative = b & 0x40;
    uint64_t m = static_cast<uint64_t>(b & 0x3F);
    int shift = 6;
    while (b & 0x80) {
        b = next_byte();
        if (b < 0) return 0;
        if (shift < 64) {
            m |= static_cast<uint64_t>(b & 0x7F) << shift;
            shift += 7;
        }
    }
    return static_cast<int64_t>(negative ? ~m : m);
}
// Reads the string table at the file's position into the document; false
// (logged with the file's name and the damage) when it does not fit the file.
bool LOADSTRINGTABLE(ReloadFile* f, DOC* doc);
// Reads one node record at the file's position; with force, or without delayed
// loading, the whole subtree. Null (logged) for a damaged record.
NODE* LOADNODE(ReloadFile* f, DOC* doc, bool force);

namespace detail {

// Sees every message the RELOAD modules give before it is reported (tests
// install one); the level says how it was reported: errInfo for DEBUGINFO,
// errDebug for DEBUG, errShowError for showerror, errShowBug for showbug,
// otherwise the debugc level.
using ReportObserver = void (*)(ErrorLevel level, const std::string& msg);
extern ReportObserver report_observer;

void report(ErrorLevel level, const std::string& msg);  // debugc
void log_debug(const std::string& msg);                 // DEBUG
void log_info(const std::string& msg);                  // DEBUGINFO
void show_error(const std::string& msg);                // showerror
void show_bug(const std::string& msg);                  // showbug

// Before a whole load: sizes the document's heap for everything a file of
// this many bytes can hold, so the nodes go into one region in file order.
void heap_reserve_for_file(DOC* doc, int64_t file_bytes);
// Node blocks of the document's heap (zero-filled).
NODE* heap_node(DOC* doc);
void heap_release_node(DOC* doc, NODE* node);
// A node of the document with the empty name, detached, all fields zero.
NODE* new_node(DOC* doc);
// Points the node at string id `id`, which must be a valid id of its document.
void set_node_name(NODE* node, int32_t id);
// Appends a fresh node as the last child without the lineage checks of ADDCHILD.
void link_last_child(NODE* parent, NODE* child);
// Releases every descendant of the node (not the node) without recursion.
void release_descendants(NODE* node);
// "/" + name for every node from the topmost ancestor down to the node.
std::string node_path(NODE* node);

}  // namespace detail
}  // namespace RELOAD
