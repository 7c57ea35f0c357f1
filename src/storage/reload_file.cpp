// The RELOAD file: a 13-byte header, the root record with every descendant
// nested inside it, and the string table at the end. Loading may leave the
// children of each node in the file until something asks for them; saving
// goes through a ".tmp" file renamed over the target.
//
// Every count, length and size read from a file is checked against the bytes
// that can hold it before it is used, and the readers work with an explicit
// stack, so no file (however damaged or deeply nested) can make them read out
// of bounds, allocate without limit or overflow the call stack.
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <vector>

#include "foundation/folders.h"
#include "storage/filelayer.h"
#include "storage/reload.h"
#include "storage/reload_internal.h"

namespace RELOAD {

using namespace detail;

namespace {

constexpr uint32_t kReadWindow = 65536;
// After a jump (a skipped subtree, delayed children) only a record head or two
// is wanted: a short read, and the full window once reading goes on in order.
constexpr uint32_t kJumpRead = 4096;
constexpr int32_t kHeaderSize = 13;
constexpr int64_t kStringTableField = 9;
// The smallest record: size field, one-byte name id, type byte, one-byte count.
constexpr int64_t kMinRecord = 7;
constexpr double kSlowSeconds = 0.1;

using Clock = std::chrono::steady_clock;

std::string millis_since(Clock::time_point t0, double* seconds) {
    *seconds = std::chrono::duration<double>(Clock::now() - t0).count();
    return std::to_string(std::llround(*seconds * 1000.0)) + "ms";
}

// ---- Reading ------------------------------------------------------------------

bool refill(ReloadFile* f) {
    if (f->pos < 0 || f->pos >= f->size) return false;
    bool in_order = f->buflen > 0 && f->pos == f->bufstart + f->buflen;
    // In order, the stream already stands where the last read ended.
    if (!in_order && std::fseek(f->fp, static_cast<long>(f->pos), SEEK_SET) != 0) return false;
    size_t got = std::fread(f->buf.get(), 1, in_order ? kReadWindow : kJumpRead, f->fp);
    f->bufstart = f->pos;
    f->buflen = static_cast<uint32_t>(got);
    return got > 0;
}

inline int read_byte(ReloadFile* f) {
    if (f->pos >= f->limit) {
        f->overrun = true;
        return -1;
    }
    int64_t off = f->pos - f->bufstart;
    if (off < 0 || off >= f->buflen) {
        if (!refill(f)) {
            f->overrun = true;
            return -1;
        }
        off = 0;
    }
    f->pos++;
    return f->buf[off];
}

// Exactly n bytes, or false (with `overrun`) when fewer remain before `limit`.
bool read_bytes(ReloadFile* f, void* dst, int64_t n) {
    if (n < 0 || n > f->limit - f->pos) {
        f->overrun = true;
        return false;
    }
    auto* out = static_cast<uint8_t*>(dst);
    while (n > 0) {
        int64_t off = f->pos - f->bufstart;
        if (off < 0 || off >= f->buflen) {
            if (!refill(f)) {
                f->overrun = true;
                return false;
            }
            off = 0;
        }
        int64_t take = std::min<int64_t>(n, f->buflen - off);
        std::memcpy(out, f->buf.get() + off, static_cast<size_t>(take));
        out += take;
        f->pos += take;
        n -= take;
    }
    return true;
}

// Whether n bytes at the position lie both before `limit` and in the window.
inline bool in_window(const ReloadFile* f, int64_t n) {
    return f->pos + n <= f->limit && f->pos >= f->bufstart && f->pos + n <= f->bufstart + f->buflen;
}

// Little-endian fixed-width integer of `width` bytes, sign-extended.
inline bool read_signed(ReloadFile* f, int width, int64_t* v) {
    uint8_t tmp[8];
    const uint8_t* b = tmp;
    if (in_window(f, width)) {
        b = f->buf.get() + (f->pos - f->bufstart);
        f->pos += width;
    } else if (!read_bytes(f, tmp, width)) {
        return false;
    }
    if constexpr (std::endian::native == std::endian::little) {
        // One load of the field's own width, sign-extended by its type.
        switch (width) {
            case 1: *v = static_cast<int8_t>(b[0]); return true;
            case 2: { int16_t x; std::memcpy(&x, b, 2); *v = x; return true; }
            case 4: { int32_t x; std::memcpy(&x, b, 4); *v = x; return true; }
            default: { int64_t x; std::memcpy(&x, b, 8); *v = x; return true; }
        }
    }
    uint64_t u = 0;
    for (int i = width - 1; i >= 0; --i) u = (u << 8) | b[i];
    if (width < 8 && (b[width - 1] & 0x80)) u |= ~uint64_t{0} << (8 * width);
    *v = static_cast<int64_t>(u);
    return true;
}

inline int64_t read_vli(ReloadFile* f) {
    // Most ids, counts and lengths fit the first byte.
    if (in_window(f, 1)) {
        uint8_t b = f->buf[f->pos - f->bufstart];
        if (!(b & 0x80)) {
            f->pos++;
            return (b & 0x40) ? ~static_cast<int64_t>(b & 0x3F) : static_cast<int64_t>(b & 0x3F);
        }
    }
    return decode_vli([f] { return read_byte(f); });
}

struct RecordHead {
    int64_t at;     // where the size field is
    int64_t start;  // just after the size field
    int64_t end;    // start + size
    int32_t count;  // children stored in the file
};

std::string gosh(int64_t read, int64_t size) {
    return "GOSH-diddly-DARN-it! Why did we read " + std::to_string(read) + " bytes instead of " +
           std::to_string(size) + "!?";
}

// Reads the fields of one record, up to but not including its children; the
// record must end by outer_end. Null (logged) when the record is damaged.
NODE* read_head(ReloadFile* f, DOC* doc, int64_t outer_end, RecordHead& h) {
    f->limit = outer_end;
    f->overrun = false;
    h.at = f->pos;
    int64_t size;
    if (!read_signed(f, 4, &size)) {
        log_debug("LoadNode: node @" + std::to_string(h.at) + " is cut short");
        return nullptr;
    }
    h.start = f->pos;
    if (size < 0 || size > outer_end - h.start) {
        log_debug("LoadNode: node @" + std::to_string(h.start) + " claims " + std::to_string(size) +
                  " bytes where " + std::to_string(outer_end - h.start) + " remain");
        return nullptr;
    }
    h.end = h.start + size;
    f->limit = h.end;

    NODE* node = new_node(doc);
    if (!node) return nullptr;
    auto fail = [&](const std::string& msg) -> NODE* {
        log_debug(msg);
        FREENODE(node);
        return nullptr;
    };
    auto overrun = [&]() { return fail(gosh(f->pos - h.start + 1, size)); };

    auto id = static_cast<int16_t>(static_cast<uint16_t>(read_vli(f) & 0xFFFF));
    if (f->overrun) return overrun();
    if (id < 0 || id >= doc->NUMSTRINGS) log_debug("Node has invalid name: #" + std::to_string(id));
    else set_node_name(node, id);

    int code = read_byte(f);
    if (code < 0) code = 255;
    int64_t num;
    switch (code) {
        case 0: break;
        case 1: case 2: case 3: case 4: {
            static constexpr int widths[] = {0, 1, 2, 4, 8};
            if (!read_signed(f, widths[code], &num)) return fail(gosh(f->pos - h.start + widths[code], size));
            node->NODETYPE = RLTINT;
            node->NUM = num;
            break;
        }
        case 5: {
            if (!read_signed(f, 8, &num)) return fail(gosh(f->pos - h.start + 8, size));
            node->NODETYPE = RLTFLOAT;
            std::memcpy(&node->FLO, &num, sizeof(double));
            break;
        }
        case 6: {
            int64_t len = read_vli(f);
            if (f->overrun) return overrun();
            if (len < 0 || len > f->limit - f->pos) return fail(gosh(f->pos - h.start + len, size));
            char* buf = static_cast<char*>(RCALLOCATE(static_cast<size_t>(len) + 1, doc));
            if (!buf) return fail("LoadNode: no memory for a string of " + std::to_string(len) + " bytes");
            node->NODETYPE = RLTSTRING;
            node->STR = buf;
            node->STRSIZE = static_cast<int32_t>(len);
            read_bytes(f, buf, len);
            break;
        }
        default: return fail("unknown node type " + std::to_string(code));
    }

    auto count = static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(read_vli(f))));
    if (f->overrun) return overrun();
    if (count < 0 || count > (h.end - f->pos) / kMinRecord)
        return fail("LoadNode: node @" + std::to_string(h.start) + " claims " + std::to_string(count) +
                    " children, more than its " + std::to_string(size) + " bytes can hold");
    node->NUMCHILDREN = count;
    h.count = count;
    return node;
}

void leave_children_in_file(ReloadFile* f, NODE* node, const RecordHead& h) {
    node->FILELOC = static_cast<int32_t>(f->pos);
    node->FLAGS |= NODE_CHILDREN_IN_FILE;
    seek_reload_file(f, h.end);
}

// Reads `total` child records of `top` from the file's position: one level
// when the document delays loading and `force` is off, otherwise whole
// subtrees. `top_at` is the position the failure messages name for `top`;
// with `check_end`, `top`'s record must end exactly at `top_end`. On failure
// everything read stays attached under `top` for the caller to drop.
bool read_children(ReloadFile* f, DOC* doc, NODE* top, int32_t total, int64_t top_at, int64_t top_end,
                   bool check_end, bool force) {
    struct Level {
        NODE* node;
        int64_t at;
        int64_t end;
        int32_t total;
        int32_t done;
        bool check;
    };
    const bool one_level = doc->DELAYLOADING && !force;
    std::vector<Level> stack{{top, top_at, top_end, total, 0, check_end}};
    // Each level from `from` down names the child it was reading; the child
    // being read at `from` is index done, the others had already counted theirs.
    auto log_failure = [&](size_t from, bool reading_at_from) {
        for (size_t i = from + 1; i-- > 0;) {
            int32_t index = stack[i].done - ((i == from && reading_at_from) ? 0 : 1);
            log_debug("LoadNode: node @" + std::to_string(stack[i].at) + " child " + std::to_string(index) +
                      " node load failed");
        }
    };
    top->NUMCHILDREN = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.done < level.total) {
            RecordHead h;
            NODE* child = read_head(f, doc, level.end, h);
            if (!child) {
                log_failure(stack.size() - 1, true);
                return false;
            }
            link_last_child(level.node, child);
            level.done++;
            if (one_level) {
                leave_children_in_file(f, child, h);
                continue;
            }
            if (h.count == 0) {
                // A leaf ends here; no level of its own needed.
                if (f->pos != h.end) {
                    log_debug(gosh(f->pos - h.start, h.end - h.start));
                    log_failure(stack.size() - 1, false);
                    return false;
                }
                continue;
            }
            child->NUMCHILDREN = 0;
            stack.push_back({child, h.start, h.end, h.count, 0, true});
        } else {
            if (level.check && f->pos != level.end) {
                log_debug(gosh(f->pos - level.at, level.end - level.at));
                if (stack.size() > 1) log_failure(stack.size() - 2, false);
                return false;
            }
            stack.pop_back();
        }
    }
    return true;
}

// ---- Writing --------------------------------------------------------------------

bool write_at(BUFFEREDFILE* bf, uint32_t pos, const void* data, size_t n) {
    if (n == 0) return true;
    // The file layer counts positions from 1.
    if (!bf->FH || !file_put(bf->FH, int64_t{pos} + 1, data, n)) {
        bf->FAILED = true;
        return false;
    }
    return true;
}

// In 64 bits: near the end of the 32-bit range the sum would wrap.
inline uint64_t window_end(const BUFFEREDFILE* bf) { return uint64_t{bf->BUFSTART} + BUFFEREDFILE_SIZE; }

void flush_buffer(BUFFEREDFILE* bf) {
    if (bf->LEN > bf->BUFSTART) write_at(bf, bf->BUFSTART, bf->BUF.get(), bf->LEN - bf->BUFSTART);
    bf->BUFSTART = bf->LEN;
}

// The buffer may hold stale bytes between LEN and a POS that a seek moved past it.
inline void zero_gap(BUFFEREDFILE* bf) {
    if (bf->POS > bf->LEN && bf->LEN >= bf->BUFSTART)
        std::memset(bf->BUF.get() + (bf->LEN - bf->BUFSTART), 0, bf->POS - bf->LEN);
}

inline void put(BUFFEREDFILE* bf, const void* data, uint32_t n) {
    if (bf->POS >= bf->BUFSTART && bf->POS <= bf->LEN && uint64_t{bf->POS} - bf->BUFSTART + n <= BUFFEREDFILE_SIZE &&
        bf->POS <= UINT32_MAX - n) {
        std::memcpy(bf->BUF.get() + (bf->POS - bf->BUFSTART), data, n);
        bf->POS += n;
        if (bf->POS > bf->LEN) bf->LEN = bf->POS;
        return;
    }
    BUFFERED_WRITE(bf, data, n);
}

inline void put32(BUFFEREDFILE* bf, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    put(bf, b, 4);
}

inline void put_vli(BUFFEREDFILE* bf, int64_t value) {
    uint8_t b[10];
    put(bf, b, encode_vli(value, b));
}

// The low `width` bytes of v, least significant first, into b. Where the
// machine stores that way all 8 bytes are written (b must have room for
// them); only `width` of them count.
inline uint32_t le_into(uint8_t* b, uint64_t v, int width) {
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(b, &v, 8);
    } else {
        for (int i = 0; i < width; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
    }
    return static_cast<uint32_t>(width);
}

// Room for n bytes appended at the end of the data, inside the buffer; null
// when a put must make room (or the position is elsewhere).
inline uint8_t* tail_room(BUFFEREDFILE* bf, uint32_t n) {
    if (bf->POS != bf->LEN || bf->POS < bf->BUFSTART ||
        uint64_t{bf->POS} - bf->BUFSTART + n > BUFFEREDFILE_SIZE || bf->POS > UINT32_MAX - n)
        return nullptr;
    return bf->BUF.get() + (bf->POS - bf->BUFSTART);
}

// Bytes made at tail_room's pointer, or in `local` when it gave none, go out.
inline void commit(BUFFEREDFILE* bf, const uint8_t* made, const uint8_t* local, uint32_t n) {
    if (made == local) {
        put(bf, local, n);
        return;
    }
    bf->POS += n;
    bf->LEN = bf->POS;
}

[[gnu::noinline]] void patch32_in_file(BUFFEREDFILE* bf, uint32_t at, uint32_t v) {
    const uint32_t end = bf->POS;
    BUFFERED_SEEK(bf, at);
    put32(bf, v);
    BUFFERED_SEEK(bf, end);
}

// A finished record's size field: rewritten in the buffer while it is still
// there, else in the file.
inline void patch32(BUFFEREDFILE* bf, uint32_t at, uint32_t v) {
    if (at < bf->BUFSTART || uint64_t{at} + 4 > bf->LEN) return patch32_in_file(bf, at, v);
    const uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::memcpy(bf->BUF.get() + (at - bf->BUFSTART), b, 4);
}

void finish_record(BUFFEREDFILE* bf, uint32_t sizepos) {
    const uint32_t end = bf->POS;
    const uint32_t start = sizepos + 4;
    if (end - start > static_cast<uint32_t>(INT32_MAX)) bf->FAILED = true;
    patch32(bf, sizepos, end - start);
}

constexpr size_t kPrefetchAhead = 4096;

inline bool name_writable(const NODE* n) { return n->NAMENUM >= 0; }

NODE* next_writable(NODE* n) {
    while (n && !name_writable(n)) n = n->NEXTSIB;
    return n;
}

// The children a record of n will hold. With sweep, provisional children are
// swept on the way: each loses the flag and goes if it has no children (the
// same decisions as a separate pre-order sweep, each resting only on the
// child's own child count, made in the one walk over the children that
// counting needs anyway). Children whose names the table could not take are
// left out (and reported), so the count always matches the records that follow.
int64_t count_children(NODE* n, bool sweep) {
    int64_t count = 0;
    for (NODE* c = n->CHILDREN; c;) {
        NODE* next = c->NEXTSIB;
        // This walk is the first touch of each node, one link at a time.
        // Loading and appending lay siblings out one after another in the
        // heap, so asking early for memory a page ahead hides most of the
        // wait; where they lie elsewhere the hint costs nothing.
        __builtin_prefetch(reinterpret_cast<const char*>(c) + kPrefetchAhead);
        if (sweep && (c->FLAGS & NODE_PROVISIONAL)) {
            c->FLAGS &= ~NODE_PROVISIONAL;
            if (c->NUMCHILDREN == 0) {
                FREENODE(c);
                c = next;
                continue;
            }
        }
        if (name_writable(c)) ++count;
        else report(errShowBug, "RELOAD.SERIALIZEBIN: node without valid name index");
        c = next;
    }
    return count;
}

// Writes one record with its subtree, sweeping provisional nodes on the way
// when asked; false when a delayed subtree could not be read from the source
// file (what it has is written, the save must not stand). The fields of a
// record go out in one piece; a leaf's size is filled in at once.
bool write_tree(NODE* top, BUFFEREDFILE* bf, bool sweep) {
    struct Open {
        NODE* node;
        uint32_t sizepos;
        NODE* next;
    };
    bool loads_ok = true;
    std::vector<Open> stack;
    auto begin = [&](NODE* n) {
        if ((n->FLAGS & NODE_CHILDREN_IN_FILE) && !LOADNODE(n, true)) loads_ok = false;
        const uint32_t sizepos = bf->POS;
        // Size (filled in later), name id, type, value or string length, child
        // count: at most 4 + 10 + 1 + 10 + 10 bytes, made in the buffer itself
        // when it has the room.
        constexpr uint32_t kMostHead = 40;
        uint8_t local[kMostHead];
        uint8_t* head = tail_room(bf, kMostHead);
        if (!head) head = local;
        std::memset(head, 0, 4);
        uint32_t len = 4;
        int32_t id = n->NAMENUM;
        if (id < 0) {
            report(errShowBug, "RELOAD.SERIALIZEBIN: node without valid name index");
            id = 0;
        }
        len += encode_vli(id, head + len);
        switch (n->NODETYPE) {
            case RLTINT: {
                int64_t v = n->NUM;
                int code = v >= -128 && v <= 127 ? 1 : v >= -32768 && v <= 32767 ? 2 : v >= INT32_MIN && v <= INT32_MAX ? 3 : 4;
                static constexpr int widths[] = {0, 1, 2, 4, 8};
                head[len++] = static_cast<uint8_t>(code);
                len += le_into(head + len, static_cast<uint64_t>(v), widths[code]);
                break;
            }
            case RLTFLOAT: {
                uint64_t bits;
                std::memcpy(&bits, &n->FLO, sizeof bits);
                head[len++] = 5;
                len += le_into(head + len, bits, 8);
                break;
            }
            case RLTSTRING: {
                head[len++] = 6;
                len += encode_vli(n->STRSIZE, head + len);
                commit(bf, head, local, len);
                put(bf, n->STR, static_cast<uint32_t>(n->STRSIZE));
                head = tail_room(bf, kMostHead);
                if (!head) head = local;
                len = 0;
                break;
            }
            default: head[len++] = 0;
        }
        const int64_t count = count_children(n, sweep);
        len += encode_vli(count, head + len);
        commit(bf, head, local, len);
        if (count == 0) finish_record(bf, sizepos);
        else stack.push_back({n, sizepos, next_writable(n->CHILDREN)});
    };
    begin(top);
    while (!stack.empty()) {
        Open& o = stack.back();
        if (NODE* c = o.next) {
            o.next = next_writable(c->NEXTSIB);
            begin(c);
            continue;
        }
        finish_record(bf, o.sizepos);
        stack.pop_back();
    }
    return loads_ok;
}

}  // namespace

// ---- The source file ----------------------------------------------------------

std::unique_ptr<ReloadFile> open_reload_file(const std::string& filename) {
    std::FILE* fp = std::fopen(filename.c_str(), "rb");
    if (!fp) return nullptr;
    // Our own window does the buffering; stdio's would only add a copy.
    std::setvbuf(fp, nullptr, _IONBF, 0);
    auto f = std::make_unique<ReloadFile>();
    f->fp = fp;
    f->name = filename;
    f->buf = std::make_unique_for_overwrite<uint8_t[]>(kReadWindow);
    if (std::fseek(fp, 0, SEEK_END) == 0) {
        long end = std::ftell(fp);
        f->size = end > 0 ? end : 0;
    }
    f->limit = f->size;
    return f;
}

void seek_reload_file(ReloadFile* f, int64_t position) { f->pos = position; }

int64_t READVLI(ReloadFile* f) { return read_vli(f); }

bool LOADSTRINGTABLE(ReloadFile* f, DOC* doc) {
    f->limit = f->size;
    f->overrun = false;
    auto damaged = [&](const std::string& what) {
        log_debug("Failed to load " + f->name + ": " + what);
        return false;
    };
    // A table too short to hold its own count is damage, not an empty table.
    const int64_t n = READVLI(f);
    if (f->overrun) return damaged("its string table is cut short");
    if (n == 0) return true;
    // Every entry takes at least its length byte.
    const int64_t remain = f->size - f->pos;
    if (n < 0 || n > remain || n >= INT32_MAX)
        return damaged("its string table claims " + std::to_string(n) + " names where " + std::to_string(remain) +
                       " bytes remain");
    // Start from a table that holds only the empty name.
    for (int32_t j = 1; j < doc->NUMSTRINGS; ++j) RDEALLOCATE(doc->STRINGS[j].STR, doc);
    doc->NUMSTRINGS = 1;
    DESTROYHASHTABLE(doc->STRINGHASH);
    doc->STRINGHASH = CREATEHASHTABLE(doc, HASHZSTRING, 65);
    ADDITEM(doc->STRINGHASH, doc->STRINGS[0].STR, 0);
    auto* strings = static_cast<STRINGTABLEENTRY*>(RREALLOCATE(doc->STRINGS, doc, sizeof(STRINGTABLEENTRY) * static_cast<size_t>(n + 1)));
    if (!strings) return damaged("no memory for " + std::to_string(n) + " names");
    doc->STRINGS = strings;
    doc->NUMALLOCSTRINGS = static_cast<int32_t>(n + 1);
    for (int32_t j = 1; j <= static_cast<int32_t>(n); ++j) {
        int64_t len = READVLI(f);
        char* buf = nullptr;
        if (!f->overrun && len >= 0 && len <= f->size - f->pos)
            buf = static_cast<char*>(RCALLOCATE(static_cast<size_t>(len) + 1, doc));
        if (!buf || !read_bytes(f, buf, len)) {
            RDEALLOCATE(buf, doc);
            return damaged("name " + std::to_string(j) + " of its string table does not fit the file");
        }
        // A name ends at its first zero byte, as it does in memory.
        doc->STRINGS[j] = {buf, static_cast<int32_t>(strnlen(buf, static_cast<size_t>(len)))};
        doc->NUMSTRINGS = j + 1;
        ADDITEM(doc->STRINGHASH, buf, j);
    }
    return true;
}

NODE* LOADNODE(ReloadFile* f, DOC* doc, bool force) {
    if (!f || !doc) return nullptr;
    RecordHead h;
    NODE* node = read_head(f, doc, f->size, h);
    if (!node) return nullptr;
    if (!force && doc->DELAYLOADING) {
        leave_children_in_file(f, node, h);
        return node;
    }
    if (!read_children(f, doc, node, h.count, h.start, h.end, true, force)) {
        FREENODE(node);
        return nullptr;
    }
    return node;
}

bool LOADNODE(NODE* node, bool recursive) {
    if (!node) return false;
    if (!(node->FLAGS & NODE_CHILDREN_IN_FILE)) return true;
    int32_t total = node->NUMCHILDREN;
    if (total == 0) {
        node->FLAGS &= ~NODE_CHILDREN_IN_FILE;
        return true;
    }
    ReloadFile* f = node->DOC->FILEHANDLE;
    if (!f) {
        log_debug("LoadNode: node @" + std::to_string(node->FILELOC) + " has its children in a file no longer open");
        return false;
    }
    seek_reload_file(f, node->FILELOC);
    if (!read_children(f, node->DOC, node, total, node->FILELOC, f->size, false, recursive)) {
        // Back to the state before the attempt: no child nodes, the stored count.
        release_descendants(node);
        node->NUMCHILDREN = total;
        return false;
    }
    node->FLAGS &= ~NODE_CHILDREN_IN_FILE;
    return true;
}

DOC* LOADDOCUMENT(const std::string& filename, int32_t options) {
    Clock::time_point t0 = Clock::now();
    std::unique_ptr<ReloadFile> f = open_reload_file(filename);
    if (!f) {
        if (!(options & OPTIGNOREMISSING)) log_debug("failed to open file " + filename);
        return nullptr;
    }
    char magic[4];
    if (!read_bytes(f.get(), magic, 4) || std::memcmp(magic, "RELD", 4) != 0) {
        log_debug("Failed to load " + filename + ": No magic RELD signature");
        return nullptr;
    }
    int version = read_byte(f.get());
    if (version != 1) {
        log_debug("Failed to load " + filename + ": Reload version " + std::to_string(version) + " not supported");
        return nullptr;
    }
    int64_t header = 0, table = 0;
    read_signed(f.get(), 4, &header);
    if (header != kHeaderSize) {
        log_debug("Failed to load " + filename + ": Reload header is " + std::to_string(header) + "instead of 13");
        return nullptr;
    }
    read_signed(f.get(), 4, &table);
    // Node positions are kept in 32 bits.
    if (f->size > INT32_MAX) {
        log_debug("Failed to load " + filename + ": " + std::to_string(f->size) + " bytes is too large");
        return nullptr;
    }

    DOC* doc = CREATEDOCUMENT();
    if (!doc) return nullptr;
    doc->VERSION = version;
    doc->DELAYLOADING = !(options & OPTNODELAY);
    ReloadFile* src = f.get();
    if (doc->DELAYLOADING) doc->FILEHANDLE = f.release();
    else heap_reserve_for_file(doc, src->size);

    // Without its names a document would load as a different one, and saving
    // it would lose them for good: a damaged table fails the whole load. The
    // table follows the root record, so it can neither start inside the
    // header nor at or past the end of the file.
    bool names_ok = table > kHeaderSize && table < src->size;
    if (!names_ok) {
        log_debug("Failed to load " + filename + ": string table offset " + std::to_string(table) +
                  " lies outside the file");
    } else {
        seek_reload_file(src, table);
        names_ok = LOADSTRINGTABLE(src, doc);
    }
    if (names_ok) {
        seek_reload_file(src, kHeaderSize);
        doc->ROOT = LOADNODE(src, doc, false);
    }
    if (!doc->ROOT) {
        FREEDOCUMENT(doc);
        return nullptr;
    }
    double secs;
    std::string took = millis_since(t0, &secs);
    if (secs > kSlowSeconds) log_info("RELOAD.LOADDOCUMENT(" + filename + ") took " + took);
    return doc;
}

// ---- Saving -------------------------------------------------------------------

BUFFEREDFILE::~BUFFEREDFILE() {
    if (FH) file_close(FH);
}

std::unique_ptr<BUFFEREDFILE> BUFFERED_OPEN(const std::string& filename, bool create_new) {
    int32_t fnum = 0;
    if (OPENFILE(filename, FOR_BINARY | ACCESS_WRITE | (create_new ? CREATE_NEW : 0), fnum) != 0) {
        log_debug("BufferedFile: Could not open " + filename);
        return nullptr;
    }
    auto bf = std::make_unique<BUFFEREDFILE>();
    bf->FH = fnum;
    bf->POS = bf->LEN = bf->BUFSTART = 0;
    bf->BUF = std::make_unique_for_overwrite<uint8_t[]>(BUFFEREDFILE_SIZE);
    bf->FILENAME = filename;
    bf->FAILED = false;
    return bf;
}

void BUFFERED_WRITE(BUFFEREDFILE* bf, const void* data, uint32_t count) {
    if (!bf || count == 0) return;
    if (bf->POS > UINT32_MAX - count) {
        bf->FAILED = true;
        return;
    }
    if (bf->POS < bf->BUFSTART) {
        // Into data already in the file.
        if (bf->POS + count > bf->BUFSTART) {
            flush_buffer(bf);
            bf->BUFSTART = std::max(bf->LEN, bf->POS + count);
        }
        write_at(bf, bf->POS, data, count);
    } else if (uint64_t{bf->POS} + count > window_end(bf)) {
        zero_gap(bf);
        if (bf->POS > bf->BUFSTART) write_at(bf, bf->BUFSTART, bf->BUF.get(), bf->POS - bf->BUFSTART);
        bf->BUFSTART = bf->POS;
        if (count < BUFFEREDFILE_SIZE) {
            std::memcpy(bf->BUF.get(), data, count);
        } else {
            write_at(bf, bf->POS, data, count);
            bf->BUFSTART = bf->POS + count;
        }
    } else {
        zero_gap(bf);
        std::memcpy(bf->BUF.get() + (bf->POS - bf->BUFSTART), data, count);
    }
    bf->POS += count;
    bf->LEN = std::max(bf->LEN, bf->POS);
}

void BUFFERED_PUTC(BUFFEREDFILE* bf, uint8_t byte) { BUFFERED_WRITE(bf, &byte, 1); }

void BUFFERED_SEEK(BUFFEREDFILE* bf, uint32_t position) {
    if (!bf) return;
    if (position > window_end(bf)) {
        flush_buffer(bf);
        bf->BUFSTART = bf->POS = bf->LEN = position;
        return;
    }
    bf->POS = position;
}

uint32_t BUFFERED_TELL(BUFFEREDFILE* bf) { return bf ? bf->POS : 0; }

bool BUFFERED_CLOSE(std::unique_ptr<BUFFEREDFILE> bf) {
    if (!bf) return false;
    flush_buffer(bf.get());
    if (file_close(bf->FH) != 0) bf->FAILED = true;
    bf->FH = 0;
    return !bf->FAILED;
}

void WRITEVLI(BUFFEREDFILE* bf, int64_t value) {
    if (bf) put_vli(bf, value);
}

int64_t READVLI(int32_t fh) {
    // Past the end the file reads as zeros, which end the number.
    return decode_vli([fh] {
        uint8_t b = 0;
        file_get(fh, -1, &b, 1);
        return static_cast<int>(b);
    });
}

void WRITEVLI(int32_t fh, int64_t value) {
    uint8_t b[10];
    file_put(fh, -1, b, encode_vli(value, b));
}

void SERIALIZEBIN(NODE* node, BUFFEREDFILE* bf, DOC*) {
    if (!node) {
        report(errShowBug, "RELOAD.SERIALIZEBIN: null node ptr");
        return;
    }
    if (bf && !write_tree(node, bf, false)) bf->FAILED = true;
}

namespace {

// Every run writes its temporaries into a folder of its own, and no later run
// reads them: a crash loses them whatever reached the disk. So they skip the
// syncs, which cost each map change milliseconds of waiting on the disk.
bool outlives_the_run(const std::string& filename) {
    return TMPDIR.empty() || filename.compare(0, TMPDIR.size(), TMPDIR) != 0;
}

}  // namespace

bool SERIALIZEBIN(const std::string& filename, DOC* doc) {
    Clock::time_point t0 = Clock::now();
    if (!doc) {
        report(errShowBug, "RELOAD.SERIALIZEBIN: null doc");
        return false;
    }
    if (!doc->ROOT) {
        report(errShowBug, "RELOAD.SERIALIZEBIN: null root");
        return false;
    }
    // No name (a file asked of a folder that is not there) would leave the
    // data in ".tmp" in whatever folder the program runs in.
    if (filename.empty()) {
        report(errShowBug, "RELOAD.SERIALIZEBIN: no file name");
        return false;
    }
    // The root stays whatever it holds (the document would lose it); the
    // rest of the sweep happens while writing.
    doc->ROOT->FLAGS &= ~NODE_PROVISIONAL;
    const std::string tmp = filename + ".tmp";
    // A ".tmp" left by a save that never finished goes first, as a name (a
    // link is not followed). The open then creates the file anew and fails
    // rather than follow a link or reuse a file put there in the meantime.
    std::remove(tmp.c_str());
    std::unique_ptr<BUFFEREDFILE> bf = BUFFERED_OPEN(tmp, true);
    if (!bf) {
        report(errShowError, "RELOAD.SERIALIZEBIN: Unable to open " + tmp);
        return false;
    }
    put(bf.get(), "RELD", 4);
    uint8_t version = 1;
    put(bf.get(), &version, 1);
    put32(bf.get(), kHeaderSize);
    put32(bf.get(), 0);
    bool loaded = write_tree(doc->ROOT, bf.get(), true);
    uint32_t table = bf->POS;
    BUFFERED_SEEK(bf.get(), kStringTableField);
    put32(bf.get(), table);
    BUFFERED_SEEK(bf.get(), table);
    put_vli(bf.get(), doc->NUMSTRINGS - 1);
    for (int32_t j = 1; j < doc->NUMSTRINGS; ++j) {
        put_vli(bf.get(), doc->STRINGS[j].LEN);
        put(bf.get(), doc->STRINGS[j].STR, static_cast<uint32_t>(doc->STRINGS[j].LEN));
    }
    // On the disk before the rename: otherwise a crash soon after it could
    // leave the target name on a file whose data never arrived.
    const bool durable = outlives_the_run(filename);
    flush_buffer(bf.get());
    if (durable && !bf->FAILED && !file_sync(bf->FH)) bf->FAILED = true;
    bool written = BUFFERED_CLOSE(std::move(bf));

    // A save that lacks part of the tree, or did not reach the disk whole, must
    // not replace what is there: the old file stays, the failure is shown.
    if (!loaded) {
        std::remove(tmp.c_str());
        show_error("RELOAD.SERIALIZEBIN: could not read all of " + filename +
                   " from its source file; the old file is kept");
        return false;
    }
    if (!written) {
        std::remove(tmp.c_str());
        show_error("RELOAD.SERIALIZEBIN: could not write " + tmp + "; the old file is kept");
        return false;
    }
    // Every delayed subtree has been read while writing.
    if (doc->FILEHANDLE) {
        std::unique_ptr<ReloadFile> src(doc->FILEHANDLE);
        doc->FILEHANDLE = nullptr;
    }
    // The rename replaces the target in one step: until it succeeds the old
    // file is untouched, so a failure can never leave neither file in place.
    // It goes through the file layer, whose filter guards the game's files
    // during test play and tells the editor about a changed hooked file.
    if (!renamefile(tmp, filename)) {
        show_error("SerializeBin: could not rename " + tmp + " to " + filename);
        return false;
    }
    // Until the folder's new entry is on the disk, a power cut could bring
    // back the old name or none at all.
    if (durable && !sync_folder_of(filename)) log_debug("RELOAD.SERIALIZEBIN: could not sync the folder of " + filename);
    double secs;
    std::string took = millis_since(t0, &secs);
    if (secs > kSlowSeconds) log_info("RELOAD.SERIALIZEBIN(" + filename + ") took " + took);
    return true;
}

}  // namespace RELOAD
